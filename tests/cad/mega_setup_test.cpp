#include <QDir>
#include <QRegularExpression>
#include <QFile>

#include <gtest/gtest.h>

#include "cad/setup/mega_setup.h"
#include "database/application/appl_database.h"
#include "database/document_templates.h"
#include "tests/cad/cad_setup_support.h"

namespace zv {
namespace {

// MegaCAD's program with its plot program, and a document type for its drawings.
class MegaSetupTest : public test::CadSetupTest {
protected:
    MegaSetupTest()
    {
        exe = file(QStringLiteral("MegaCAD/megacad.exe"));
        plot = file(QStringLiteral("MegaCAD/plot/wplot32.exe"));
        choices.drawingTypeName = QStringLiteral("MegaCAD Zeichnung");
        choices.partTypeName = QStringLiteral("MegaCAD Zeichnungsbauteil");
        choices.programFile = exe;
        choices.plotFile = plot;
    }
    QStringList cmdRows(const QString& type) { return commands(type, {"cmdname", "cmdtype", "params"}); }

    QString exe;
    QString plot;
    TMegaSetupChoices choices;
};

TEST_F(MegaSetupTest, PageRulesAndPlotProgram)
{
    const struct {
        bool drawing;
        const char* drawingName;
        bool part;
        const char* partName;
        bool next;
    } names[] = {{false, "A", false, "B", false}, {true, "A", false, "", true}, {true, "", true, "B", false},
                 {true, "A", true, "A", true},    {false, "", true, "B", true}};
    for (const auto& c : names)
        EXPECT_EQ(MegaNamesPageNext(c.drawing, QString::fromUtf8(c.drawingName), c.part, QString::fromUtf8(c.partName)),
                  c.next)
            << c.drawingName << "/" << c.partName;
    EXPECT_TRUE(MegaProgramPageNext(exe, plot));
    EXPECT_FALSE(MegaProgramPageNext(exe, QString()));
    EXPECT_FALSE(MegaProgramPageNext(exe + QStringLiteral("x"), plot));

    EXPECT_EQ(MegaPlotProgramFor(exe, QString()), plot);
    EXPECT_EQ(MegaPlotProgramFor(exe, QStringLiteral("/anderes/plot")), QStringLiteral("/anderes/plot"))
        << "an entered plot program stays";
    const QString elsewhere = file(QStringLiteral("Woanders/megacad.exe"));
    EXPECT_EQ(MegaPlotProgramFor(elsewhere, QString()), QString());
}

// No conversation ever opens here: after starting the program the user's answer settles the
// service (Retry asks again, Cancel gives up).
TEST_F(MegaSetupTest, DdeTestAnswers)
{
    const struct {
        const char* label;
        std::vector<int> answers;
        const char* service;
    } cases[] = {
        {"Yes", {mrYes}, "MegaCAD"},
        {"No", {mrNo}, "MegaCAD_3D"},
        {"Retry then Yes", {mrRetry, mrYes}, "MegaCAD"},
        {"Cancel", {mrCancel}, nullptr},
    };
    for (const auto& c : cases) {
        test::ScriptedSeams ui;
        TMegaDdeTest test;
        QStringList tried;
        QStringList started;
        test.tryService = [&](const QString& service) {
            tried << service;
            return false;
        };
        test.startProgram = [&](const QString& program) { started << program; };
        test.startWaitMs = 0;
        ui.answer(mrOk);
        for (int answer : c.answers)
            ui.answer(answer);
        if (c.service)
            ui.answer(mrOk);
        const std::optional<QString> service = test.Run(exe);
        EXPECT_EQ(service.value_or(QStringLiteral("-")), c.service ? QString::fromUtf8(c.service) : QStringLiteral("-"))
            << c.label;
        EXPECT_EQ(started, QStringList{exe}) << c.label;
        EXPECT_EQ(tried.size(), 2 * (1 + int(c.answers.size()))) << c.label;
        const auto& dialogs = ui.dialogs();
        ASSERT_EQ(dialogs.size(), 1 + c.answers.size() + (c.service ? 1 : 0)) << c.label;
        EXPECT_EQ(dialogs.front().text,
                  QStringLiteral("Test der MegaCAD-Version und Ermittlung der DDE-Kennung.\r\nFalls MegaCAD gestartet ist, "
                                 "stellen Sie bitte unbedingt sicher, dass nur die Version \"%1\" gestartet ist.\r\n"
                                 "Schließen Sie ggf. alle MegaCAD-Fenster, bevor Sie auf OK klicken!")
                      .arg(exe));
        EXPECT_EQ(dialogs.at(1).text,
                  QStringLiteral("DDE Topic konnte nicht ermittelt werden.\r\nVerwenden Sie eine 2D-Version von MegaCAD?\r\n"
                                 "  Klicken Sie auf \"Ja\", wenn Sie 2D-MegaCAD verwenden,\r\n"
                                 "  klicken Sie auf \"Nein\", wenn Sie 3D-MegaCAD verwenden.\r\n"
                                 "Oder klicken Sie auf \"Wiederholen\", um erneut zu testen."));
        if (c.service) {
            EXPECT_EQ(dialogs.back().text, QStringLiteral("Test abgeschlossen.\r\nDDE-Service=\"%1\", DDE-Topic=\"System\".")
                                               .arg(QString::fromUtf8(c.service)));
        }
    }
}

// A service that answers at once settles it without starting the program.
TEST_F(MegaSetupTest, DdeServiceAnswering)
{
    TMegaDdeTest test;
    QStringList started;
    test.tryService = [](const QString& service) { return service == QStringLiteral("MegaCAD_3D"); };
    test.startProgram = [&](const QString& program) { started << program; };
    place.ui.answer(mrOk);
    place.ui.answer(mrOk);
    EXPECT_EQ(test.Run(exe).value_or(QString()), QStringLiteral("MegaCAD_3D"));
    EXPECT_TRUE(started.isEmpty());
}

// The macros byte for byte, with and without the new window; the service and the title-block
// template are put in.
TEST_F(MegaSetupTest, Macros)
{
    const QString open = QStringLiteral("{DDEOpenLink:MegaCAD,System,Synchron}\r\n");
    const QString close = QStringLiteral("{DDECloseLink}\r\n");
    const QString start = QStringLiteral("{ShellExecute:{CurrApplExe},,3,WaitForInputIdle}\r\n{Wait:400}\r\n");
    const QString prtLoad = QStringLiteral("\"PrtLoad \"\"{CurrDocFileName}\"\"\"");
    const QString macLoad = QStringLiteral("\"MacLoad \"\"{CurrDocFileName}\"\"\"");
    const struct {
        TMegaMacro macro;
        QString plain;
        bool startsInNewWindow;
    } cases[] = {
        {TMegaMacro::NewDrawing,
         open + QStringLiteral("{DDESendMacro:") + prtLoad
             + QStringLiteral(",\"CDLRead \"\"{MegaCreateFrame:Schriftkopf.cdl}\"\"\"}\r\n") + close,
         true},
        {TMegaMacro::OpenDrawing, open + QStringLiteral("{DDESendLine:PrtLoad \"{CurrDocFileName}\"}\r\n") + close, false},
        {TMegaMacro::InsertDrawing, open + QStringLiteral("{DDESendLine:PrtMIns \"{CurrDocFileName}\"}\r\n") + close, false},
        {TMegaMacro::PrintDrawing, open + QStringLiteral("{DDESendMacro:") + prtLoad + QStringLiteral(",PrtPrint}\r\n") + close,
         true},
        {TMegaMacro::SendTo,
         QStringLiteral("# Wichtig: für diese Funktion muss in MegaCAD die Option \"Attribute zeigen\"\r\n"
                        "# deaktiviert sein. Siehe Menü Datei - Export - DWG/DXF Setup, Seite Export\r\n"
                        "{ShellExecute:{CurrApplExe},{CurrDocFileName:Quote},3,WaitForInputIdle}\r\n")
             + open
             + QStringLiteral("{DDESendMacro:\"CallDll .\\convert\\dwgdxf.dll /SaveAs \"\"{SaveDlg:FileName}\"\"\",Exit}\r\n")
             + close,
         false},
        {TMegaMacro::LoadPart, open + QStringLiteral("{DDESendLine:MacLoad \"{CurrDocFileName}\"}\r\n") + close, false},
        {TMegaMacro::PrintPart, open + QStringLiteral("{DDESendMacro:") + macLoad + QStringLiteral(",MacPrint}\r\n") + close,
         true},
        {TMegaMacro::InsertPart, open + QStringLiteral("{DDESendLine:MacIns \"{CurrDocFileName}\"}\r\n") + close, false},
    };
    for (const auto& c : cases) {
        choices.openNewWindow = false;
        EXPECT_EQ(MegaMacro(c.macro, choices, QStringLiteral("Schriftkopf.cdl")), c.plain) << int(c.macro);
        choices.openNewWindow = true;
        EXPECT_EQ(MegaMacro(c.macro, choices, QStringLiteral("Schriftkopf.cdl")), (c.startsInNewWindow ? start : QString()) + c.plain)
            << int(c.macro);
    }
    choices.openNewWindow = false;
    choices.ddeService = QStringLiteral("MegaCAD_3D");
    EXPECT_TRUE(MegaMacro(TMegaMacro::OpenDrawing, choices, {}).startsWith(QStringLiteral("{DDEOpenLink:MegaCAD_3D,System,Synchron}\r\n")));

    EXPECT_EQ(MegaFrameTemplateName(common()), QStringLiteral("ZngKopf.cdl"));
    file(QStringLiteral("Gemeinsam/Template/ZngKopf.cdl"));
    EXPECT_EQ(MegaFrameTemplateName(common()), QStringLiteral("ZngKopf.cdl"));
    file(QStringLiteral("Gemeinsam/Template/Schriftkopf.cdl"));
    EXPECT_EQ(MegaFrameTemplateName(common()), QStringLiteral("Schriftkopf.cdl"));
}

// Every row written: types, the twelve commands, extensions, the flag and the bar; the commands'
// kinds follow the options, and a rerun without the new window keeps the parameters as they were.
TEST_F(MegaSetupTest, WritesTheRows)
{
    CreateMegaCADDocTypes(context, choices);
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM appl ORDER BY applname"),
                   {"applname", "applintern", "doctype", "fileext", "visiblecmds", "hasexecevent", "docpreview", "iconfile",
                    "editrights"}),
              (QStringList{QStringLiteral("applname=MegaCAD Zeichnung|applintern=MegaCAD Prt|doctype=D|fileext=prt|visiblecmds=NOP|"
                                          "hasexecevent=F|docpreview=A|iconfile=%1|editrights=T")
                               .arg(exe),
                           QStringLiteral("applname=MegaCAD Zeichnungsbauteil|applintern=MegaCAD Mac|doctype=D|fileext=mac|"
                                          "visiblecmds=NOP|hasexecevent=F|docpreview=A|iconfile=%1|editrights=T")
                               .arg(exe)}));
    const QStringList columns{"cmdname", "cmdcaption", "changedir", "visible", "swshow", "cmdtype", "applexe",
                              "termwait", "fileasparam", "params", "macrolang", "execevent"};
    const auto cmd = [&](const char* name, const char* caption, const char* visible, const char* type, const QString& program,
                         const char* params, const char* lang) {
        return QStringLiteral("cmdname=%1|cmdcaption=%2|changedir=T|visible=%3|swshow=3|cmdtype=%4|applexe=%5|termwait=F|"
                              "fileasparam=F|params=%6|macrolang=%7|execevent=")
            .arg(QString::fromUtf8(name), QString::fromUtf8(caption), QLatin1String(visible), QLatin1String(type), program,
                 QString::fromUtf8(params), QLatin1String(lang));
    };
    EXPECT_EQ(commands(QStringLiteral("MegaCAD Zeichnung"), columns),
              (QStringList{cmd("ExecuteCad", "MegaCAD", "F", "C", exe, "", ""),
                           cmd("ExecutePlot", "Plotprogramm", "F", "C", plot, "", ""),
                           cmd("PrtMInsert", "Z. als Bauteil einfügen", "T", "M", exe, "", "ZeAPI"),
                           cmd("SendTo", "SendTo", "F", "M", exe, "", "ZeAPI"),
                           cmd("new", "Neu...", "T", "M", exe, "{CurrDocFileName:Quote}", "ZeAPI"),
                           cmd("open", "Öffnen", "T", "M", exe, "", "ZeAPI"),
                           cmd("plot", "Plotten", "T", "C", plot, "{CurrDocFileName:Quote}", ""),
                           cmd("print", "Drucken...", "T", "M", exe, "", "ZeAPI")}));
    EXPECT_EQ(commands(QStringLiteral("MegaCAD Zeichnungsbauteil"), columns),
              (QStringList{cmd("MacInsert", "Bauteil einfügen", "T", "M", exe, "", "ZeAPI"),
                           cmd("new", "Neu...", "T", "M", exe, "", "ZeAPI"), cmd("open", "Öffnen", "T", "M", exe, "", "ZeAPI"),
                           cmd("print", "Drucken...", "T", "M", exe, "", "ZeAPI")}));
    EXPECT_EQ(commands(QStringLiteral("MegaCAD Zeichnung"), {"cmdname", "zemacro"}).filter(QStringLiteral("cmdname=new")),
              QStringList{QStringLiteral("cmdname=new|zemacro=") + MegaMacro(TMegaMacro::NewDrawing, choices, QStringLiteral("ZngKopf.cdl"))});
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM fileext ORDER BY fileext"), {"applname", "fileext", "dlgfiltername"}),
              (QStringList{QStringLiteral("applname=MegaCAD Zeichnung|fileext=dwg|dlgfiltername=DWG-Datei"),
                           QStringLiteral("applname=MegaCAD Zeichnung|fileext=dxf|dlgfiltername=DXF-Datei")}));
    EXPECT_TRUE(place.config.MegaCAD);
    EXPECT_EQ(window.calls, QStringList{QStringLiteral("ShowCadToolbar(MegaCAD)")});

    // New window on, no title block: starts with the file.
    choices.openNewWindow = true;
    choices.createFrame = false;
    CreateMegaCADDocTypes(context, choices);
    EXPECT_EQ(cmdRows(QStringLiteral("MegaCAD Zeichnung")).filter(QRegularExpression(QStringLiteral("=(new|open|print)\\|"))),
              (QStringList{QStringLiteral("cmdname=new|cmdtype=C|params={CurrDocFileName:Quote}"),
                           QStringLiteral("cmdname=open|cmdtype=C|params={CurrDocFileName:Quote}"),
                           QStringLiteral("cmdname=print|cmdtype=M|params=")}));
    EXPECT_EQ(cmdRows(QStringLiteral("MegaCAD Zeichnungsbauteil")).filter(QRegularExpression(QStringLiteral("=(new|open)\\|"))),
              (QStringList{QStringLiteral("cmdname=new|cmdtype=C|params={CurrDocFileName:Quote}"),
                           QStringLiteral("cmdname=open|cmdtype=C|params={CurrDocFileName:Quote}")}));
    EXPECT_TRUE(commands(QStringLiteral("MegaCAD Zeichnung"), {"cmdname", "zemacro"})
                    .filter(QStringLiteral("cmdname=print"))
                    .value(0)
                    .contains(QStringLiteral("zemacro={ShellExecute:{CurrApplExe},,3,WaitForInputIdle}\r\n{Wait:400}\r\n")));

    // Rerun with the new window off: back to macros, the parameters as they were.
    choices.openNewWindow = false;
    CreateMegaCADDocTypes(context, choices);
    EXPECT_EQ(cmdRows(QStringLiteral("MegaCAD Zeichnungsbauteil")).filter(QRegularExpression(QStringLiteral("=(new|open)\\|"))),
              (QStringList{QStringLiteral("cmdname=new|cmdtype=M|params={CurrDocFileName:Quote}"),
                           QStringLiteral("cmdname=open|cmdtype=M|params={CurrDocFileName:Quote}")}));
    EXPECT_EQ(commands(QStringLiteral("MegaCAD Zeichnung"), {"cmdname"}).size(), 8) << "no row added twice";
}

// The drawing type is found by its exact name, the part type without case (and takes the name's
// spelling, its commands with it).
TEST_F(MegaSetupTest, TypeNameCase)
{
    place.applDB.Connection().ExecSQL(
        QStringLiteral("INSERT INTO appl (applname, fileext) VALUES ('megacad zeichnung', 'prt')"));
    place.applDB.Connection().ExecSQL(
        QStringLiteral("INSERT INTO appl (applname, fileext) VALUES ('megacad zeichnungsbauteil', 'mac')"));
    place.applDB.Connection().ExecSQL(QStringLiteral(
        "INSERT INTO applcmd (applname, cmdname, cmdcaption) VALUES ('megacad zeichnungsbauteil', 'PRINT', 'Alt')"));
    place.applDB.TableAppl().Refresh();
    CreateMegaCADDocTypes(context, choices);
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM appl ORDER BY applname"), {"applname"}),
              (QStringList{QStringLiteral("applname=MegaCAD Zeichnung"), QStringLiteral("applname=MegaCAD Zeichnungsbauteil"),
                           QStringLiteral("applname=megacad zeichnung")}));
    EXPECT_EQ(commands(QStringLiteral("MegaCAD Zeichnungsbauteil"), {"cmdname", "cmdcaption"}).size(), 4);
    EXPECT_TRUE(commands(QStringLiteral("megacad zeichnungsbauteil"), {"cmdname"}).isEmpty());
}

// The building-services templates of the program folder: one type template and one document
// template each; a rerun replaces them.
TEST_F(MegaSetupTest, BuildingServicesTemplates)
{
    const QString heating = file(QStringLiteral("MegaCAD/HTVorlagen/Heizung.prt"));
    file(QStringLiteral("MegaCAD/HTVorlagen/liesmich.txt"));
    choices.createPartType = false;
    for (int run = 0; run < 2; ++run)
        CreateMegaCADDocTypes(context, choices);
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM template"), {"applname", "templatename", "templatefile", "templateactive"}),
              QStringList{QStringLiteral("applname=MegaCAD Zeichnung|templatename=Heizung|templatefile=%1|templateactive=T")
                              .arg(heating)});
    EXPECT_EQ(archive->Connection()
                  .ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM fldtempl WHERE templatetype='DOC' AND "
                                                "templatename='MegaHaustechnik Heizung' AND applname='MegaCAD Zeichnung' "
                                                "AND template='Heizung'"))
                  .toInt(),
              1);
}

}  // namespace
}  // namespace zv
