/*
 * Sets up the Inventor document type in one pass: ask the user, find the program, provide the
 * template drawing, then write the rows, the option and the configuration flag. The checks that
 * can end the run quietly all come before the first database write, so declining or cancelling
 * leaves the database as it was. The type row comes before the commands and extensions, which
 * attach themselves to the current type.
 */
#include "cad/setup/inventor_setup.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "cad/cad_macro_commands.h"
#include "cad/setup/cad_setup_texts.h"
#include "capture/automation/automation_object.h"
#include "database/application/appl_database.h"
#include "database/application/appl_scheduler.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/image_lists.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

const QString kInventor = QStringLiteral("Inventor");

// Returns an empty array when there is no image list or no picture at the index; WriteDocTypeRow
// takes that as "leave the stored image alone".
QByteArray docImagePng(const TApplDatabase& applDB, int index)
{
    const TSvgImageList* images = applDB.DocImages();
    if (!images)
        return {};
    const QPixmap pixmap = images->Pixmap(index);
    if (pixmap.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pixmap.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

QString InventorPrintMacro()
{
    // The braces are stored as plain text; nothing is replaced here. The lines starting with "#"
    // carry notes and alternatives for whoever edits the macro later.
    return CrLfText({
        QStringLiteral("{IF:AlreadyRunning}[open(\"{CurrDocFileName}\")]{ENDIF}"),
        QStringLiteral("{wait:2000}"),
        QStringLiteral("_PLOT "),
        QStringLiteral("{ShowApplication:}"),
        QStringLiteral("#Alternativ:"),
        QStringLiteral("#_fileopen \"{CurrDocFileName}\"{Chr:13}_PLOT "),
        QStringLiteral("#Integer-Datenfeld \"PlotCount\" um 1 erhöhen:"),
        QStringLiteral("#{SetField:document,PlotCount,{Calculate:{Doc:PlotCount}+1}}"),
    });
}

void CreateInventorDocType(const TCadSetupContext& context, const QString& inventorExe)
{
    // 1.
    if (MessageDlgTitled(nullptr, LoadResString(rsCadSetupAssistant),
                         SafeFormat(LoadResString(rsCadSetupAskSetup), {QStringLiteral("Autodesk-Inventor")}),
                         TMsgDlgType::mtInformation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp}, 3200,
                         TMsgDlgBtn::mbYes)
        != mrYes)
        return;
    // 2.
    QString exe = inventorExe;
    // A given path wins only if it names an existing file; a folder or an outdated path falls back
    // to the program associated with ".idw".
    if (exe.isEmpty() || !QFileInfo(exe).isFile())
        exe = CadAssociatedProgram(QStringLiteral(".idw"));
    // Tested again because the fallback may also be empty or name a file that is gone.
    if (exe.isEmpty() || !QFileInfo(exe).isFile()) {
        ShowErrorMessageFmt(LoadResString(rsCadSetupNotFound), {kInventor});
        return;
    }
    if (!context.applDB)
        throw EZeError(LoadResString(rsCadSetupNoApplDB));
    TApplDatabase& applDB = *context.applDB;
    // 3.
    const QString commonFiles = context.config ? context.config->CommonFilesPath : CurrentCommonFilesPath();
    // Appended without a separator, so the common files' path has to end with a slash.
    const QString templateFile = commonFiles + QStringLiteral("Template/Inventor.idw");
    if (!QFileInfo::exists(templateFile)) {
        // With the program folder "/opt/app/bin/" this gives "/opt/app/Templates/Norm.idw".
        const QString source =
            QDir::cleanPath(context.programFolder + QStringLiteral("../Templates/Norm.idw"));
        if (QFileInfo::exists(source)) {
            QDir().mkpath(QFileInfo(templateFile).absolutePath());
            CopyFileShowError(source, templateFile, false, true);
        }
    }
    // Checked anew, since the source may be missing or the copy may have failed. OK goes on even
    // if the drawing does not exist yet, because only its path is stored in the type row; any
    // other answer ends the set-up.
    if (!QFileInfo::exists(templateFile)
        && MessageDlgText(nullptr, SafeFormat(LoadResString(rsInventorSetupCreateTemplate), {templateFile}),
                          TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel})
               != mrOk)
        return;
    // 4.
    const QString typeName = LoadResString(rsInventorSetupDocType);
    {
        // The inner block puts the handler back as soon as the type row is posted, before the
        // commands are written.
        const TApplBeforePostDetached detached(applDB);
        TDocTypeRow row;
        row.applName = typeName;
        row.applIntern = QLatin1String(kInventorIntern);
        row.applImage = docImagePng(applDB, kInventorImageIndex);
        row.fileExt = QStringLiteral("ipj");
        row.shellNewValue = QStringLiteral("FileName");
        row.shellNewData = templateFile;
        row.iconFile = exe;
        WriteDocTypeRow(applDB, row, true);
    }
    const auto command = [&](const char* name, const QString& caption, bool visible, const char* type,
                             const char* macroLang, bool fileAsParam, const std::optional<QString>& macro) {
        // The optionals not set here (confirmMsg, params, execEvent) leave their columns
        // untouched, so values entered by the user survive another run.
        TCommandRow row;
        row.cmdName = QLatin1String(name);
        row.cmdCaption = caption;
        row.changeDir = false;
        row.visible = visible;
        row.swShow = 3;
        row.cmdType = QLatin1String(type);
        row.applExe = exe;
        row.termWait = false;
        row.fileAsParam = fileAsParam;
        row.macroLang = QLatin1String(macroLang);
        row.zeMacro = macro;
        WriteCommandRow(applDB, row);
    };
    command("new", LoadResString(rsApplCmdNew), true, "D", "ZeAPI", true, std::nullopt);
    command("open", LoadResString(rsApplCmdOpen), true, "D", "ZeAPI", true, std::nullopt);
    command("print", LoadResString(rsApplCmdPrint), true, "D", "ZeAPI", true, InventorPrintMacro());
    command("ListAssociatedFiles", LoadResString(rsInventorListFiles), false, "D", "ZeAPI", true, std::nullopt);
    // Starts the program by itself: type "C", no macro language and no file passed, and not
    // visible.
    command("ExecuteCad", SafeFormat(LoadResString(rsCadSetupRunProgram), {kInventor}), false, "C", "", false,
            std::nullopt);
    // Holds pointers to the text resources, so each text is loaded only when its row is written.
    const std::pair<const char*, const ResText*> extensions[] = {
        {"idw", &rsInventorDrawing}, {"iam", &rsInventorAssembly}, {"ipf", &rsInventorPart},
        {"ipt", &rsInventorPart},    {"ipn", &rsInventorPresentation}};
    for (const auto& [ext, name] : extensions)
        WriteFileExtRow(applDB, QLatin1String(ext), LoadResString(*name));
    WriteFileExtRow(applDB, QStringLiteral("ide"), QStringLiteral("iFeature"));
    // 5.
    applDB.WriteOption(QStringLiteral("InventorSubDir"), QStringLiteral("Arbeitsgruppe"));
    // Acts only while the flag is off, so a repeated set-up does not write the menu setting again.
    if (context.config && !context.config->Inventor) {
        context.config->Inventor = true;
        context.config->SaveToAdminIni(QStringLiteral("View"), QStringLiteral("MenuAssociateFiles"), QStringLiteral("1"));
    }
}

void CreateInventorDocType(const QString& inventorExe)
{
    CreateInventorDocType(CurrentCadSetupContext(), inventorExe);
}

}  // namespace zv
