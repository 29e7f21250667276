/*
 * Turns the choices of the AutoCAD wizard into archive fields, an acad.ini, full-text settings and
 * document types, and supplies the wizard's page rules and texts. TAcadSetup runs four steps on
 * one context and one set of choices. The first may add the title-block field; the ini file and
 * the macro for new drawings are then worded by whether that field exists, so it has to come
 * first. An exception ends the run, and nothing here takes back the steps already done. Layout
 * lines go through one process-wide inserter that can be replaced.
 */
#include "cad/setup/acad_setup.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "archive/archive_db.h"
#include "cad/setup/cad_setup_texts.h"
#include "capture/text/drawing_text.h"
#include "database/application/appl_database.h"
#include "database/application/appl_upgrade.h"
#include "database/auto_registration.h"
#include "database/field_attr.h"
#include "database/field_attrs.h"
#include "forms/form_db_edit.h"
#include "forms/layout_line.h"
#include "forms/layout_panel.h"
#include "foundation/ansi_codec.h"
#include "foundation/comma_text.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_paths.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// Used when a line is written straight to the layout file. It has to be the section the dialog's
// drawing panel reads, or the new controls would not appear there.
constexpr char kDrawingLayoutSection[] = "FormDBEdit.TabShDrawing";

// Created on first use, so it can be installed at any time. The reference lets
// InstallDrawingLayoutInserter exchange the content; an empty function tests false and leaves
// insertLayoutLine to its own two routes.
TDrawingLayoutInserter& inserter()
{
    static TDrawingLayoutInserter installed;
    return installed;
}

// Without the run's properties dialog the lines go where its panel would store them.
void insertLayoutLine(TArchiveDB& archive, const QString& key, const QString& line)
{
    // An installed inserter takes over completely: neither the dialog nor the layout file is
    // touched here.
    if (inserter()) {
        inserter()(archive, key, line);
        return;
    }
    TFormDBEdit* form = FormDBEdit();
    if (form && form->LayoutPanelDrawing) {
        TLayoutPanel& panel = *form->LayoutPanelDrawing;
        // A dialog not shown yet has not learnt its layout file.
        if (panel.LayoutFileName.isEmpty())
            panel.LayoutFileName = archive.LayoutFileName();
        panel.InsertNewComponent(key, line);
        return;
    }
    // An archive without a layout file has no place for the line, so it is dropped without an
    // error.
    if (archive.LayoutFileName().isEmpty())
        return;
    // The change is made in memory and reaches the disk with UpdateFile.
    TMemIniFile ini(archive.LayoutFileName());
    ini.WriteString(QLatin1String(kDrawingLayoutSection), key, line);
    ini.UpdateFile();
}

// Turns a missing archive into a message for the user before anything is changed. The reference is
// to the context's archive, which this code does not own.
TArchiveDB& requireArchive(const TCadSetupContext& context)
{
    if (!context.archive)
        throw EZeError(LoadResString(rsNoArchiveOpen));
    return *context.archive;
}

TApplDatabase& requireApplDB(const TCadSetupContext& context)
{
    if (!context.applDB)
        throw EZeError(LoadResString(rsCadSetupNoApplDB));
    return *context.applDB;
}

// The context's configuration goes before the global path. Callers append a bare file name to the
// result, so it must end with a separator.
QString commonFiles(const TCadSetupContext& context)
{
    return context.config ? context.config->CommonFilesPath : CurrentCommonFilesPath();
}

// The first drawing of the frame folder, or empty (also for no folder).
QString firstFrameDrawing(const QString& framePath)
{
    const QString folder = WithTrailingSlash(framePath);
    // The result is a bare file name without its folder, which is why AcadNewDrawingMacro can
    // append it to the path. The test for an empty folder keeps the search from running as plain
    // "*.dwg" in the current directory.
    return folder.isEmpty() ? QString() : FindFirstFileName(folder + QStringLiteral("*.dwg"));
}

// The document query learns of a field added here only when the archive is reloaded (after the
// wizard closed); the field definitions hold it at once, also for a second try in the same wizard.
bool archiveHasField(TArchiveDB& archive, const QString& fieldName)
{
    return archive.HasDocField(fieldName) || (archive.FieldAttrs() && archive.FieldAttrs()->GetDBFieldByName(fieldName));
}

// Replaces the file in one piece; raises when it cannot.
void saveAnsiLines(const QStringList& lines, const QString& fileName)
{
    QSaveFile file(fileName);
    // The chain stops at the first failure. Until commit succeeds the text is in a temporary file
    // that QSaveFile discards, so a full disk leaves the previous file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(toAnsi(CrLfText(lines))) < 0 || !file.commit())
        throw EZeError(SafeFormat(LoadResString(rserrNotSaved), {fileName}) + u' ' + file.errorString());
}

}  // namespace

// ---------------------------------------------------------------- page rules

bool AcadNamesPageNext(bool drawing, const QString& drawingName, bool block, const QString& blockName)
{
    if (!drawing && !block)
        return false;
    if ((drawing && drawingName.isEmpty()) || (block && blockName.isEmpty()))
        return false;
    // The names are compared only when both types are chosen: "DWG" for both is refused, but "DWG"
    // with the block type unticked passes, whatever its name field still holds.
    return !(drawing && block && drawingName == blockName);
}

bool AcadProgramPageNext(const QString& programFile)
{
    // isFile is false for a folder as well as for a missing path, so choosing the program's
    // directory does not suffice.
    return !programFile.isEmpty() && QFileInfo(programFile).isFile();
}

bool AcadTemplatePageNext(const QString& framePath, const QString& templateFile)
{
    // Empty entries pass because the later steps cope with them: no frame folder gives an empty
    // title-block default and a macro without a path, and no template leaves the type without a
    // file for new drawings.
    const bool frameOk = framePath.isEmpty() || QFileInfo(framePath).isDir();
    const bool templateOk = templateFile.isEmpty() || QFileInfo(templateFile).isFile();
    return frameOk && templateOk;
}

// ---------------------------------------------------------------- texts

QString AcadIniDescriptionAddress()
{
    return ProductWebAddress() + QStringLiteral("/hilfe/acad-ini");
}

QStringList AcadIniDefaultLines(bool hasFrameField, const std::optional<QStringList>& mappings)
{
    // [Attribute2Field] must stay the last section of this list, because the mapping lines are
    // appended at the end and would otherwise land in another section.
    QStringList lines{
        QStringLiteral("; Siehe auch ") + AcadIniDescriptionAddress(),
        QString(),
        QStringLiteral("[Options]"),
        QStringLiteral("GetIgnoreEmpty=1"),
        QStringLiteral("SetIgnoreEmpty=0"),
        QStringLiteral("; FrameDest ist das Ziel für den Schriftkopf: *MODEL_SPACE oder *PAPER_SPACE"),
        QStringLiteral("FrameDest=*PAPER_SPACE"),
        QStringLiteral("; Beschreibung, wo nach den Attributen gesucht werden soll:"),
        QStringLiteral("; Blockname ist der Blockname oder *MODEL_SPACE, *PAPER_SPACE oder"),
        QStringLiteral("; Makro-Variablen des Zevaras, wie {Doc:DwngFrame}"),
        QStringLiteral("; Sie können auch mehrere Blocknamen angeben, bitte mit Komma trennen"),
        hasFrameField ? QStringLiteral("BlockName={Doc:dwngframe}") : QStringLiteral("BlockName=*PAPER_SPACE"),
        QStringLiteral("; MatchesMask=1 erlaubt Blocknamen mit Jokerzeichen * und ?"),
        QStringLiteral(";               es werden dann alle passenden synchronisiert"),
        QStringLiteral("MatchesMask=0"),
        QStringLiteral("; EntityName z.B.: AcDbBlockReference wenn Blockname angegeben,"),
        QStringLiteral(";                  AcDbAttributeDefinition bei *MODEL_SPACE/*PAPER_SPACE"),
        QStringLiteral("EntityName=AcDbBlockReference"),
        QStringLiteral("; weitere mögliche Optionen:"),
        QStringLiteral(";UseMDI=1"),
        QStringLiteral(";Visible=1"),
        QStringLiteral(";ShowProgressBar=1"),
        QString(),
        QStringLiteral("[SendCommand]"),
        QStringLiteral("; Beispiel: (load \"C:/Autodesk/Meine Skripte/Dateiname.lsp\")#13MYFUNCTION#13"),
        QStringLiteral("BeforeGetAttributes="),
        QStringLiteral("AfterGetAttributes="),
        QStringLiteral("BeforeSetAttributes="),
        QStringLiteral("AfterSetAttributes="),
        QString(),
        QStringLiteral("[Attribute2Field]"),
        QStringLiteral("; Zuordnungstabelle: AutoCAD-Attribut = Zevara-Attribut"),
    };
    // An old section that exists but is empty arrives as an empty list, not as a missing one. It
    // then stays empty, and the defaults are not put back.
    if (mappings)
        lines << *mappings;
    else
        lines << QStringLiteral("NAME=USERNAME") << QStringLiteral("ZEICHNUNGSNUMMER=DOCNO")
              << QStringLiteral("BEARBEIT.=CREATEDATE") << QStringLiteral("GEPRÜFT=ZCHNGGEPRUEFT")
              << QStringLiteral("BENENNUNG=NAME") << QStringLiteral("MAßSTAB=ZCHNGMST");
    return lines;
}

// With the folder "D:/Rahmen" holding A3.dwg the macro is
// "{AcadComNewDwg:D:/Rahmen/{Doc:dwngframe}.dwg,0,0,0,1}" when the field exists, and names
// "D:/Rahmen/A3.dwg" when it does not. A folder without drawings leaves just "D:/Rahmen/" in that
// place.
QString AcadNewDrawingMacro(const QString& framePath, bool hasFrameField)
{
    QString frame = WithTrailingSlash(framePath);
    const QString first = firstFrameDrawing(framePath);
    if (!first.isEmpty())
        frame += hasFrameField ? QStringLiteral("{Doc:dwngframe}.dwg") : first;
    return QStringLiteral("{AcadComNewDwg:") + frame + QStringLiteral(",0,0,0,1}");
}

QString AcadOpenExampleMacro()
{
    // All lines but the blank one begin with "#", so the text is a sample and none of its commands
    // is active until that sign is removed.
    return CrLfText({
        QStringLiteral("#Beispiel für AutoCAD und Mechanical Desktop"),
        QStringLiteral("#Das AutoCAD-Profill wird vor dem Start festgelegt:"),
        QStringLiteral("#{RegistryWriteStr:HCU,Software\\Autodesk\\AutoCAD\\R16.0\\ACAD-203:407\\Profiles,,<<ACADMPP>>}"),
        QStringLiteral("#oder das MDT-Profill wird vor dem Start festgelegt:"),
        QStringLiteral("#{RegistryWriteStr:HCU,Software\\Autodesk\\AutoCAD\\R16.0\\ACAD-203:407\\Profiles,,<<MCADPP>>}"),
        QStringLiteral("#Zeichnung (dwg) öffnen:"),
        QStringLiteral("#{ShellExecute:{CurrDocFileName}}"),
        QString(),
        QStringLiteral("# Beispiel für AutoCAD DDE-Steuerung,"),
        QStringLiteral("# beim Start wird die Mechanicaldesktop-Umgebung geladen:"),
        QStringLiteral("#{DDESetExeParam:/p \"C:\\Programme\\Autodesk\\MDT\\Desktop\\mdtpp.arg\"}"),
        QStringLiteral("# ggf. müssen Sie die DDE-Kennung \"AutoCAD.R16.DDE\" angepassen:"),
        QStringLiteral("#{DDEOpenLink:AutoCAD.R16.DDE,System}"),
        QStringLiteral("#{DDESendLine:[open(\"{CurrDocFileName}\")]}"),
        QStringLiteral("#{DDECloseLink}"),
    });
}

QList<QPair<QString, QString>> AcadFrameLayoutLines()
{
    const QString caption = LoadResString(rsAcadSetupFrameCaption);
    const auto line = [&](const char* cls, const char* tag, const char* left, const char* top, const char* width,
                          const char* height, const char* last) {
        // The twelve values are positional, and the two empty ones hold their places. Leaving one
        // out would shift the values behind it.
        return JoinLayoutValues({QLatin1String(cls), QLatin1String(tag), QLatin1String(left), QLatin1String(top),
                                 QLatin1String(width), QLatin1String(height), caption, QStringLiteral("Doc"),
                                 QLatin1String(kAcadFrameField), QString(), QString(), QLatin1String(last)});
    };
    // The label begins at 12 and is 16 high, so it ends at 28, just where the combo box begins.
    // Changing one of these numbers means adjusting the other control.
    return {{QStringLiteral("ZeLayCompo_DwngFrame_1"), line("TLabel", "1", "12", "12", "60", "16", "1")},
            {QStringLiteral("ZeLayCompo_DwngFrame_2"), line("TDBComboBox", "131", "8", "28", "124", "24", "0")}};
}

QString AcadAutomaticSetupQuestion()
{
    const QString program = QStringLiteral("AutoCAD");
    return SafeFormat(LoadResString(rsCadSetupLocated), {program}) + QStringLiteral("\r\n")
           + SafeFormat(LoadResString(rsCadSetupAskSetup), {program}) + QStringLiteral("\r\n")
           + LoadResString(rsAcadSetupFeatures);
}

QString CadSetupDoneText(const QString& program)
{
    return SafeFormat(LoadResString(rsCadSetupDoneText), {program});
}

TDrawingLayoutInserter InstallDrawingLayoutInserter(TDrawingLayoutInserter installed)
{
    // The old function is handed back so that a caller can install it again afterwards. Installing
    // an empty one returns insertLayoutLine to the dialog and the layout file.
    TDrawingLayoutInserter previous = std::move(inserter());
    inserter() = std::move(installed);
    return previous;
}

// ---------------------------------------------------------------- the set-up

TAcadSetup::TAcadSetup(const TCadSetupContext& context, const TAcadSetupChoices& choices)
    : m_context(context), m_choices(choices)
{
}

void TAcadSetup::ExecuteSetup()
{
    CreateFrameField();
    WriteDefaultAcadIni();
    SetupFullTextForDrawings();
    CreateAutoCADDocTypes();
}

// The steps after the first count a field added by the first as there at once.
bool TAcadSetup::hasFrameField() const
{
    // Without an archive the answer is false instead of an exception, so WriteDefaultAcadIni can
    // also run without one and then uses *PAPER_SPACE as the block name.
    return m_frameFieldAdded || (m_context.archive && archiveHasField(*m_context.archive, QLatin1String(kAcadFrameField)));
}

// Can be run again on the same archive: both fields are added only when missing, while the pick
// list is compared with the chosen folder on each run.
void TAcadSetup::CreateFrameField()
{
    TArchiveDB& archive = requireArchive(m_context);
    const QString frameField = QLatin1String(kAcadFrameField);
    if (!archiveHasField(archive, frameField)) {
        archive.AddDocumentField(frameField, LoadResString(rsAcadSetupFrameCaption), ftWideString, 20,
                                 dbesMacroFileList, QString(), QString(), false);
        // Set as soon as the field is there, before the statements below that can still raise.
        m_frameFieldAdded = true;
        const QString first = firstFrameDrawing(m_choices.framePath);
        // The name is stored without its extension because the macro for new drawings adds ".dwg"
        // itself. Only the last suffix goes: "A3.quer.dwg" becomes "A3.quer".
        const QString frame = first.isEmpty() ? QString() : QFileInfo(first).completeBaseName();
        // Affects just the template rows under the drawing type's name; when there are none yet,
        // the statement changes nothing.
        archive.Connection().ExecSQL(
            QStringLiteral("UPDATE fldtempl SET dwngframe=:parFrame WHERE applname=:parAllName"),
            {frame, m_choices.drawingTypeName});
        // Done only together with adding the field, so a later run does not undo changes made to
        // the layout since.
        for (const auto& [key, line] : AcadFrameLayoutLines())
            insertLayoutLine(archive, key, line);
        m_mustReloadArchive = true;
    }

    // Applies to a field just added and to one from an earlier run. Without a definition for it
    // there is no pick list to update, and the block is skipped.
    if (TFieldAttr* field = archive.FieldAttrs() ? archive.FieldAttrs()->GetDBFieldByName(frameField) : nullptr) {
        const QString syntax = JoinCommaText({m_choices.framePath, QStringLiteral("*.dwg"), QStringLiteral("name")});
        // With an unchanged folder the definition is equal, so the database, the items and the
        // main window are left alone.
        if (syntax != field->Syntax) {
            field->Syntax = syntax;
            archive.Connection().ExecSQL(
                QStringLiteral("UPDATE docfld SET filepath=:parFilePath WHERE fieldname=:parFieldName"),
                {syntax, field->FieldName});
            // The items are loaded after Syntax has its new value, so that they match the new
            // folder. The main window, if there is one, hears of it last, when the list is
            // complete.
            field->LoadPickItems();
            if (IMainWindowOps* window = MainWindowOps())
                window->PickListChanged(field);
        }
    }

    // Checked separately, since an archive can have the title-block field and still lack this one.
    // Either addition makes the reload due.
    const QString layoutsField = QLatin1String(kAcadLayoutsField);
    if (!archiveHasField(archive, layoutsField)) {
        archive.AddDocumentField(layoutsField, QStringLiteral("Layouts"), ftWideMemo, 0, dbesMemo, QString(), QString(),
                                 false);
        m_mustReloadArchive = true;
    }
}

void TAcadSetup::WriteDefaultAcadIni()
{
    const QString fileName = commonFiles(m_context) + QStringLiteral("acad.ini");
    // Looked up once and used three times: for the question, for rescuing the mappings and for the
    // backup. All three therefore act on the same answer.
    const bool exists = QFileInfo::exists(fileName);
    if (exists) {
        const QString link = LoadResString(rsAcadSetupLink);
        const QString text =
            SafeFormat(LoadResString(rsFileAlreadyExists), {fileName}) + u' ' + LoadResString(rsAcadSetupIniReset)
            + QStringLiteral("\r\n\r\n")
            + SafeFormat(link, {fileName, SafeFormat(LoadResString(rsAcadSetupOpenFmt), {QStringLiteral("acad.ini")})})
            + QStringLiteral("   ")
            + SafeFormat(link, {AcadIniDescriptionAddress(), LoadResString(rsAcadSetupDescription)});
        // No is the default button, and any answer but Yes leaves the old file untouched. That is
        // not an error: ExecuteSetup goes on with its next step.
        if (MessageDlgText(nullptr, text, TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0,
                           TMsgDlgBtn::mbNo)
            != mrYes)
            return;
    }
    // Stays unset both for a new file and for an old one without the section, and either way the
    // default mappings are written. The old file has to be read before it is backed up and
    // replaced.
    std::optional<QStringList> mappings;
    if (exists) {
        const TMemIniFile old(fileName);
        if (old.SectionExists(QStringLiteral("Attribute2Field")))
            mappings = old.ReadSectionValues(QStringLiteral("Attribute2Field"));
    }
    const QStringList lines = AcadIniDefaultLines(hasFrameField(), mappings);
    if (exists) {
        // Without its backup the old file is not replaced.
        if (!MakeTildeBackup(fileName, false))
            throw EZeError(SafeFormat(LoadResString(rserrNotSaved), {TildeBackupName(fileName)}));
        // Logged only once the backup exists, so the entry never reports one that failed.
        WriteErrorLog(SafeFormat(LoadResString(rsAcadSetupBackupMade), {fileName}));
    }
    saveAnsiLines(lines, fileName);
}

void TAcadSetup::SetupFullTextForDrawings()
{
    if (!m_choices.dynamicInterface || !m_context.config)
        return;
    TConfiguration& config = *m_context.config;
    config.FtiMode = fcmDbFile;
    // The dots on both sides make this a match of the whole type, so ".dwgx." does not count as
    // "dwg". The closing dot of the list also opens the next entry: ".dxf." becomes ".dxf.dwg.",
    // and an empty list becomes ".dwg.".
    if (!config.FtiFileTypes.contains(QStringLiteral(".dwg."))) {
        // The list begins with "."; an empty one gets its first.
        if (config.FtiFileTypes.isEmpty())
            config.FtiFileTypes = QStringLiteral(".");
        config.FtiFileTypes += QStringLiteral("dwg.");
    }
    // Saved even when the list already had the type, because the mode above may have changed.
    config.SaveGlobalCfgToIni();
}

void TAcadSetup::CreateAutoCADDocTypes()
{
    TApplDatabase& applDB = requireApplDB(m_context);
    // Must remain a named variable: its lifetime covers all the rows written below, and its
    // destructor also runs when one of them raises. An unnamed temporary would end at this line.
    const TApplBeforePostDetached detached(applDB);
    const QString exe = m_choices.programFile;
    // Tested again here although the template page has a rule for it, since the file can have gone
    // in the meantime and the choices need not come from that page.
    const bool templateExists = !m_choices.templateFile.isEmpty() && QFileInfo(m_choices.templateFile).isFile();

    // Shared by both types, which therefore have the same extension, template and icon. They
    // differ in name, internal name, picture and the event flag, which is true for the drawing
    // type because its attribute commands can carry events.
    const auto typeRow = [&](const QString& name, const char* intern, const QByteArray& image, bool execEvents) {
        TDocTypeRow row;
        row.applName = name;
        row.applIntern = QLatin1String(intern);
        row.applImage = image;
        row.fileExt = QStringLiteral("dwg");
        row.visibleCmds = QStringLiteral("NOP");
        row.hasExecEvent = execEvents;
        row.templateName = QString();
        // The pair follows the Windows ShellNew convention: the value name "FileName" with the
        // path of the file to copy. Without a template the value name is empty and the path is not
        // set.
        row.shellNewValue = templateExists ? QStringLiteral("FileName") : QString();
        if (templateExists)
            row.shellNewData = m_choices.templateFile;
        row.iconFile = exe;
        row.accessRights = QString();
        row.editRights = true;
        return row;
    };
    // Writes its row at once. The row does not say which document type it belongs to, so the calls
    // have to stay behind the WriteDocTypeRow of their own type and must not be moved into the
    // other block.
    const auto command = [&](const QString& name, const QString& caption, bool visible, const char* type,
                             const char* macroLang, bool fileAsParam, const QString& macro, const QString& event) {
        TCommandRow row;
        row.cmdName = name;
        row.cmdCaption = caption;
        row.changeDir = false;
        row.visible = visible;
        row.swShow = 3;
        row.confirmMsg = QString();
        row.cmdType = QLatin1String(type);
        row.applExe = exe;
        row.termWait = false;
        row.fileAsParam = fileAsParam;
        row.params = QString();
        row.macroLang = QLatin1String(macroLang);
        row.zeMacro = macro;
        row.execEvent = event;
        WriteCommandRow(applDB, row);
    };
    const QString newCaption = LoadResString(rsApplCmdNew);
    const QString openCaption = LoadResString(rsApplCmdOpen);
    const QString plotCaption = LoadResString(rsCadSetupPlot);

    if (m_choices.createDrawingType) {
        WriteDocTypeRow(applDB, typeRow(m_choices.drawingTypeName, kAcadDrawingIntern, m_choices.drawingImage, true),
                        true);
        const bool dynamic = m_choices.dynamicInterface;
        // The macro text is fixed at this moment. A frame folder chosen later reaches it only when
        // the set-up runs again.
        command(QStringLiteral("new"), newCaption, true, "M", "ZeAPI", false,
                AcadNewDrawingMacro(m_choices.framePath, hasFrameField()), QString());
        command(QStringLiteral("open"), openCaption, true, "D", "ZeAPI", true, AcadOpenExampleMacro(), QString());
        command(QStringLiteral("print"), plotCaption, true, "D", "", true, QString(), QString());
        // The one command written as not visible. It has the program but neither a file nor a
        // macro.
        command(QStringLiteral("ExecuteCad"), SafeFormat(LoadResString(rsCadSetupRunProgram), {QStringLiteral("AutoCAD")}),
                false, "D", "", false, QString(), QString());
        // The dynamic interface decides only about the event. Without it the command is still
        // there to be called by hand, but is not tied to the editing of the fields.
        command(QStringLiteral("AcadSetAttributes"), LoadResString(rsAcadSetupSetAttributes), true, "M", "ZeAPI", false,
                QStringLiteral("{AcadSetAttributes}"), dynamic ? QStringLiteral("AfterEditDBFields") : QString());
        // The counterpart for reading. Its event belongs with SetupFullTextForDrawings, which
        // turns on the indexing of drawing contents under the same choice.
        command(QStringLiteral("AcadGetAttributes"), LoadResString(rsAcadSetupGetAttributes), true, "M", "ZeAPI", false,
                QStringLiteral("{AcadGetAttributes}"), dynamic ? QStringLiteral("OnFtiReadFile") : QString());
        // These extra extensions belong to the drawing type, so they are written before the block
        // type's row follows.
        WriteFileExtRow(applDB, QStringLiteral("dxf"), SafeFormat(LoadResString(rsExtDefaultName), {QStringLiteral("DXF")}));
        WriteFileExtRow(applDB, QStringLiteral("dwt"), LoadResString(rsAcadSetupDwt));
    }
    // The block type gets three commands and no attribute exchange, which is why its rows carry no
    // events.
    if (m_choices.createBlockType) {
        WriteDocTypeRow(applDB, typeRow(m_choices.blockTypeName, kAcadBlockIntern, m_choices.blockImage, false), true);
        // The COM name is looked up now and stored as plain text in the macro, so it does not
        // follow a later change of the installed program.
        command(QStringLiteral("new"), newCaption, true, "M", "ZeAPI", false,
                SafeFormat(QStringLiteral("{ComCreateNewDocument:%s}"), {GetAcadComName()}), QString());
        command(QStringLiteral("open"), openCaption, true, "D", "", true, QString(), QString());
        command(QStringLiteral("print"), plotCaption, true, "D", "", true, QString(), QString());
    }

    if (m_context.config && !m_context.config->AutoCAD) {
        m_context.config->AutoCAD = true;
        // When the set-up assistant runs this wizard, the flag is set in memory and not stored
        // here.
        if (!m_choices.executedFromSetupAssist)
            m_context.config->SaveLocalCfgToRegistry();
    }
    // Comes after the rows are written, and also when the flag was already set, so a repeated
    // set-up shows the ribbon again.
    ShowCadRibbonBar(TCadToolbar::AutoCAD);
}

}  // namespace zv
