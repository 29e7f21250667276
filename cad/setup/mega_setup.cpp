/*
 * Backs the MegaCAD wizard: rules for leaving its pages, a test that finds the DDE service, the
 * macro texts, and the writing of the document types. The choices collected by the wizard,
 * including the DDE service, are passed in as TMegaSetupChoices. MegaMacro turns them into command
 * macros, and CreateMegaCADDocTypes writes these with the row writers. For each type the type row
 * must come first, since the commands, extensions and templates that follow attach to the current
 * type.
 */
#include "cad/setup/mega_setup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include "archive/archive_db.h"
#include "cad/setup/cad_setup_texts.h"
#include "database/application/appl_database.h"
#include "database/auto_registration.h"
#include "database/document_templates.h"
#include "foundation/comma_text.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/dde_client.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// withFile("PrtLoad") gives PrtLoad "{CurrDocFileName}". The placeholder is stored as it stands,
// and the quotes keep a path with spaces together.
QString withFile(const char* command)
{
    return QLatin1String(command) + QStringLiteral(" \"{CurrDocFileName}\"");
}

QString sendLine(const QString& command)
{
    return QStringLiteral("{DDESendLine:") + command + u'}';
}

// Puts several commands into one macro step as a comma text; sendLine is the form for a single
// command.
QString sendMacro(const QStringList& commands)
{
    return QStringLiteral("{DDESendMacro:") + JoinCommaText(commands) + u'}';
}

// Gives an empty list when the running program is to be used, so callers can stream the result in
// without a test of their own.
QStringList startLines(bool newWindow)
{
    if (!newWindow)
        return {};
    return {QStringLiteral("{ShellExecute:{CurrApplExe},,3,WaitForInputIdle}"), QStringLiteral("{Wait:400}")};
}

}  // namespace

// ---------------------------------------------------------------- page rules

bool MegaNamesPageNext(bool drawing, const QString& drawingName, bool part, const QString& partName)
{
    // At least one type has to be chosen, and each chosen type needs a name. A name left empty for
    // a type that is not chosen does not block the page.
    if (!drawing && !part)
        return false;
    return !(drawing && drawingName.isEmpty()) && !(part && partName.isEmpty());
}

bool MegaProgramPageNext(const QString& programFile, const QString& plotFile)
{
    // isFile turns down folders, so a path that merely exists is not enough.
    const auto exists = [](const QString& f) { return !f.isEmpty() && QFileInfo(f).isFile(); };
    return exists(programFile) && exists(plotFile);
}

QString MegaProgramFolder(const QString& programFile)
{
    if (programFile.isEmpty())
        return {};
    // "C:/Mega/mega.exe" gives "C:/Mega/". The slash lets callers append a relative name directly;
    // whether the folder exists is not checked.
    return WithTrailingSlash(QFileInfo(programFile).absolutePath());
}

QString MegaPlotProgramFor(const QString& programFile, const QString& plotFile)
{
    // A plot program already entered is kept, even if its file does not exist; the page rule deals
    // with that.
    if (!plotFile.isEmpty() || programFile.isEmpty())
        return plotFile;
    // For "C:/Mega/mega.exe" the candidate is "C:/Mega/plot/wplot32.exe". It is proposed only if
    // the file is there; otherwise the result stays empty.
    const QString candidate = MegaProgramFolder(programFile) + QStringLiteral("plot/wplot32.exe");
    return QFileInfo(candidate).isFile() ? candidate : plotFile;
}

// ---------------------------------------------------------------- the DDE test

TMegaDdeTest::TMegaDdeTest()
{
    // The probe and the program start are held as callables, so the flow in Run does not depend on
    // a real DDE link or shell. The client is local to the probe; only the yes or no of OpenLink
    // leaves it.
    tryService = [](const QString& service) {
        TMyDdeClient client;
        return client.OpenLink(service, QStringLiteral("System"));
    };
    startProgram = [](const QString& programFile) {
        ShellExecuteShowError(QStringLiteral("open"), programFile, QString(), SW_SHOW, true);
    };
}

// Asks for the 2D service first, so 2D is the result when both would answer.
std::optional<QString> TMegaDdeTest::tryBoth()
{
    for (const char* service : {kMegaService2D, kMegaService3D}) {
        if (tryService(QLatin1String(service)))
            return QString::fromLatin1(service);
    }
    return std::nullopt;
}

// Looks for a service that already answers, and starts the program only if there is none. The
// result is the service found or chosen by the user, or nullopt after Cancel.
std::optional<QString> TMegaDdeTest::Run(const QString& programFile)
{
    const bool german = TConfiguration::CurrUsingGermanResources();
    QString info = LoadResString(rsMegaSetupTestInfo);
    if (german)
        info += kCrLf + QStringLiteral("Falls MegaCAD gestartet ist, stellen Sie bitte unbedingt sicher, ")
                + QStringLiteral("dass nur die Version \"") + programFile + QStringLiteral("\" gestartet ist.") + kCrLf
                + QStringLiteral("Schließen Sie ggf. alle MegaCAD-Fenster, bevor Sie auf OK klicken!");
    MessageDlgText(nullptr, info, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});

    std::optional<QString> service = tryBoth();
    if (!service) {
        WaitCursor wait;
        startProgram(programFile);
        // A negative wait is raised to 0 first, because converted to unsigned it would become an
        // enormous one. The sleep blocks the main thread, hence the processEvents call afterwards
        // to let the windows catch up.
        QThread::msleep(static_cast<unsigned long>(std::max(0, startWaitMs)));
        BringMainFormToFront();
        QCoreApplication::processEvents();
        QString question = SafeFormat(LoadResString(rsMegaSetupNotDetermined), {QStringLiteral("DDE Topic")}) + kCrLf
                           + LoadResString(rsMegaSetupAsk2D);
        if (german)
            question += kCrLf + QStringLiteral("  Klicken Sie auf \"Ja\", wenn Sie 2D-MegaCAD verwenden,") + kCrLf
                        + QStringLiteral("  klicken Sie auf \"Nein\", wenn Sie 3D-MegaCAD verwenden.") + kCrLf
                        + QStringLiteral("Oder klicken Sie auf \"Wiederholen\", um erneut zu testen.");
        // Each round probes before it asks, so the first round already sees the program just
        // started and the question is skipped if it answers. Retry has no branch of its own: it
        // matches none of the tests below and falls through to the next round.
        for (;;) {
            service = tryBoth();
            if (service)
                break;
            const int answer =
                MessageDlgText(nullptr, question, TMsgDlgType::mtConfirmation,
                               {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbRetry}, 0,
                               TMsgDlgBtn::mbYes);
            // Yes and No settle the service by the user's word, without another probe.
            if (answer == mrYes) {
                service = QString::fromLatin1(kMegaService2D);
                break;
            }
            if (answer == mrNo) {
                service = QString::fromLatin1(kMegaService3D);
                break;
            }
            // Leaves the service unset, which ends in nullopt below.
            if (answer == mrCancel)
                break;
        }
    }
    if (!service)
        return std::nullopt;
    // Also shown when the user named the service, so it reports the choice that will be used and
    // not necessarily a link that answered.
    MessageDlgText(nullptr,
                   LoadResString(rsMegaSetupTestDone) + kCrLf + QStringLiteral("DDE-Service=\"") + *service
                       + QStringLiteral("\", DDE-Topic=\"System\"."),
                   TMsgDlgType::mtCustom, {TMsgDlgBtn::mbOK});
    return service;
}

// ---------------------------------------------------------------- texts

QString MegaFrameTemplateName(const QString& commonFilesPath)
{
    // The fallback name is returned without checking that its file exists. The path needs its
    // trailing slash, as "Template/" is appended directly.
    return QFileInfo::exists(commonFilesPath + QStringLiteral("Template/Schriftkopf.cdl")) ? QStringLiteral("Schriftkopf.cdl")
                                                                                          : QStringLiteral("ZngKopf.cdl");
}

QString MegaMacro(TMegaMacro macro, const TMegaSetupChoices& choices, const QString& frameTemplate)
{
    // Every macro opens the link before it sends and closes it as the last step. A service "ABC"
    // gives {DDEOpenLink:ABC,System,Synchron}.
    const QString open = SafeFormat(QStringLiteral("{DDEOpenLink:%s,System,Synchron}"), {choices.ddeService});
    const QString close = QStringLiteral("{DDECloseLink}");
    const bool newWindow = choices.openNewWindow;
    QStringList lines;
    switch (macro) {
    case TMegaMacro::NewDrawing:
        // With a new window this makes five lines: two to start the program and wait, then open,
        // send and close. Without one, only the last three remain.
        lines << startLines(newWindow) << open
              << sendMacro({withFile("PrtLoad"),
                            QStringLiteral("CDLRead \"{MegaCreateFrame:") + frameTemplate + QStringLiteral("}\"")})
              << close;
        break;
    case TMegaMacro::OpenDrawing:
        // No start lines even for a new window: in that case the "open" command is written as a
        // program start with the file as parameter and not as a macro.
        lines << open << sendLine(withFile("PrtLoad")) << close;
        break;
    case TMegaMacro::InsertDrawing:
        lines << open << sendLine(withFile("PrtMIns")) << close;
        break;
    case TMegaMacro::PrintDrawing:
        lines << startLines(newWindow) << open << sendMacro({withFile("PrtLoad"), QStringLiteral("PrtPrint")}) << close;
        break;
    case TMegaMacro::SendTo:
        // Starts the program with the document in every case, whatever the window choice, so no
        // load command is sent afterwards; the macro ends the program with Exit. The "#" lines are
        // a hint for the reader of the macro.
        lines << QStringLiteral("# Wichtig: für diese Funktion muss in MegaCAD die Option \"Attribute zeigen\"")
              << QStringLiteral("# deaktiviert sein. Siehe Menü Datei - Export - DWG/DXF Setup, Seite Export")
              << QStringLiteral("{ShellExecute:{CurrApplExe},{CurrDocFileName:Quote},3,WaitForInputIdle}") << open
              << sendMacro({QStringLiteral("CallDll .\\convert\\dwgdxf.dll /SaveAs \"{SaveDlg:FileName}\""),
                            QStringLiteral("Exit")})
              << close;
        break;
    case TMegaMacro::LoadPart:
        // Serves both "new" and "open" of the part type.
        lines << open << sendLine(withFile("MacLoad")) << close;
        break;
    case TMegaMacro::PrintPart:
        lines << startLines(newWindow) << open << sendMacro({withFile("MacLoad"), QStringLiteral("MacPrint")}) << close;
        break;
    case TMegaMacro::InsertPart:
        lines << open << sendLine(withFile("MacIns")) << close;
        break;
    }
    return CrLfText(lines);
}

QString MegaServiceFromDescription(const QString& fileDescription)
{
    // Case counts, and whatever lacks "2D", an empty description included, is taken as 3D.
    return QString::fromLatin1(fileDescription.contains(QStringLiteral("2D")) ? kMegaService2D : kMegaService3D);
}

QString MegaAutomaticSetupQuestion()
{
    const QString program = QStringLiteral("MegaCAD");
    return SafeFormat(LoadResString(rsCadSetupLocated), {program}) + kCrLf
           + SafeFormat(LoadResString(rsCadSetupAskSetup), {program}) + kCrLf + LoadResString(rsMegaSetupFeatures);
}

// ---------------------------------------------------------------- the set-up

void CreateMegaCADDocTypes(const TCadSetupContext& context, const TMegaSetupChoices& choices)
{
    // Must come before the next line, which dereferences the pointer.
    if (!context.applDB)
        throw EZeError(LoadResString(rsCadSetupNoApplDB));
    TApplDatabase& applDB = *context.applDB;
    // Lives until the function ends, so both type rows are posted without the handler, and it is
    // put back even if a later row raises.
    const TApplBeforePostDetached detached(applDB);
    const QString exe = choices.programFile;
    const QString plot = choices.plotFile;
    const bool newWindow = choices.openNewWindow;
    const QString quotedFile = QStringLiteral("{CurrDocFileName:Quote}");
    const QString frameTemplate =
        MegaFrameTemplateName(context.config ? context.config->CommonFilesPath : CurrentCommonFilesPath());

    const auto typeRow = [&](const QString& name, const char* intern, const char* ext, const QByteArray& image) {
        // QString() in an optional is not the same as leaving it unset: it writes an empty text.
        // Another run therefore clears the template name, the access rights and the
        // "shellnewvalue" column, while "shellnewdata", never set here, keeps its content.
        TDocTypeRow row;
        row.applName = name;
        row.applIntern = QLatin1String(intern);
        row.applImage = image;
        row.fileExt = QLatin1String(ext);
        row.visibleCmds = QStringLiteral("NOP");
        row.hasExecEvent = false;
        row.templateName = QString();
        row.shellNewValue = QString();
        row.iconFile = exe;
        row.accessRights = QString();
        row.editRights = true;
        return row;
    };
    const auto command = [&](const char* name, const QString& caption, bool visible, bool macroType,
                             const QString& program, bool zeApi, const std::optional<QString>& params,
                             const QString& macro) {
        // confirmMsg and execEvent are emptied on each run, whereas params keeps its stored value
        // if nullopt is passed. The macro text is stored for type "C" as well.
        TCommandRow row;
        row.cmdName = QLatin1String(name);
        row.cmdCaption = caption;
        row.changeDir = true;
        row.visible = visible;
        row.swShow = 3;
        row.confirmMsg = QString();
        row.cmdType = macroType ? QStringLiteral("M") : QStringLiteral("C");
        row.applExe = program;
        row.termWait = false;
        row.fileAsParam = false;
        row.params = params;
        row.macroLang = zeApi ? QStringLiteral("ZeAPI") : QString();
        row.zeMacro = macro;
        row.execEvent = QString();
        WriteCommandRow(applDB, row);
    };
    const auto text = [&](TMegaMacro macro) { return MegaMacro(macro, choices, frameTemplate); };
    // With a new window the program is started with the file; without, the macro loads it into
    // the running one and the parameters stay as they were.
    const std::optional<QString> windowParams = newWindow ? std::optional<QString>(quotedFile) : std::nullopt;

    if (choices.createDrawingType) {
        // Searched with exact case, unlike the part type below: a drawing type that differs only
        // in case is left alone and a new one is added.
        WriteDocTypeRow(applDB, typeRow(choices.drawingTypeName, kMegaDrawingIntern, "prt", choices.drawingImage), true);
        // Depends on the frame choice and not on the window choice: only with a frame is "new" a
        // macro, since the frame has to be read in over DDE. Otherwise the program is started with
        // the quoted file.
        command("new", LoadResString(rsApplCmdNew), true, choices.createFrame, exe, true, quotedFile,
                text(TMegaMacro::NewDrawing));
        // With a new window this becomes type "C" with the quoted file as parameter; without one,
        // type "M" with the parameters left as they are.
        command("open", LoadResString(rsApplCmdOpen), true, !newWindow, exe, true, windowParams,
                text(TMegaMacro::OpenDrawing));
        command("PrtMInsert", LoadResString(rsMegaSetupInsertAsPart), true, true, exe, true, QString(),
                text(TMegaMacro::InsertDrawing));
        command("print", LoadResString(rsApplCmdPrint), true, true, exe, true, QString(), text(TMegaMacro::PrintDrawing));
        // Runs the plot program, not the drawing program, and needs no macro.
        command("plot", LoadResString(rsMegaSetupPlotCmd), true, false, plot, false, quotedFile, QString());
        command("ExecuteCad", QStringLiteral("MegaCAD"), false, false, exe, false, QString(), QString());
        command("ExecutePlot", LoadResString(rsMegaSetupPlotProgram), false, false, plot, false, QString(), QString());
        command("SendTo", QStringLiteral("SendTo"), false, true, exe, true, QString(), text(TMegaMacro::SendTo));
        const QString pattern = LoadResString(rsExtDefaultName);
        WriteFileExtRow(applDB, QStringLiteral("dxf"), SafeFormat(pattern, {QStringLiteral("DXF")}));
        WriteFileExtRow(applDB, QStringLiteral("dwg"), SafeFormat(pattern, {QStringLiteral("DWG")}));

        const QString templateFolder = MegaProgramFolder(exe) + QStringLiteral("HTVorlagen/");
        // The test for an empty program matters: MegaProgramFolder would return an empty text, and
        // "HTVorlagen/" would then be looked up relative to the working directory.
        if (!exe.isEmpty() && QFileInfo(templateFolder).isDir()) {
            QStringList files;
            ListFiles(templateFolder + QStringLiteral("*.prt"), faAnyFileNoFolders, files, true);
            // Without an open archive the files still become templates of the type; only the
            // archive's document templates are left out.
            TDocumentTemplates* documentTemplates =
                context.archive ? context.archive->DocumentTemplates() : nullptr;
            for (const QString& file : files) {
                // Drops just the last extension: "Plan.v2.prt" gives "Plan.v2".
                const QString name = QFileInfo(file).completeBaseName();
                WriteTemplateRow(applDB, name, file, true);
                if (!documentTemplates)
                    continue;
                const QString templateName = QStringLiteral("MegaHaustechnik ") + name;
                // "applname" and "template" refer to the type and to the template row just
                // written, so name has to be the same text in both places.
                documentTemplates->StoreItem(templateName, templateName, QString(), QString(), QString(), QString(),
                                             QString(), true,
                                             {QStringLiteral("applname=") + choices.drawingTypeName,
                                              QStringLiteral("template=") + name});
            }
        }
    }
    if (choices.createPartType) {
        // Searched without case: an existing part type under another spelling is renamed, and its
        // commands move with it.
        WriteDocTypeRow(applDB, typeRow(choices.partTypeName, kMegaPartIntern, "mac", choices.partImage), false);
        // Unlike "new" of the drawing type this follows the window choice, because a part has no
        // frame to read in.
        command("new", LoadResString(rsApplCmdNew), true, !newWindow, exe, true, windowParams, text(TMegaMacro::LoadPart));
        command("open", LoadResString(rsApplCmdOpen), true, !newWindow, exe, true, windowParams,
                text(TMegaMacro::LoadPart));
        command("print", LoadResString(rsApplCmdPrint), true, true, exe, true, QString(), text(TMegaMacro::PrintPart));
        command("MacInsert", LoadResString(rsMegaSetupInsertPart), true, true, exe, true, QString(),
                text(TMegaMacro::InsertPart));
    }

    // Once the flag is on, later runs skip this block. When called from the set-up assistant the
    // flag changes in memory only, and nothing is written to the registry here.
    if (context.config && !context.config->MegaCAD) {
        context.config->MegaCAD = true;
        if (!choices.executedFromSetupAssist)
            context.config->SaveLocalCfgToRegistry();
    }
    // Reached only if no row failed, but also when neither type was chosen.
    ShowCadRibbonBar(TCadToolbar::MegaCAD);
}

}  // namespace zv
