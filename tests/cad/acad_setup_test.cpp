/*
 * Runs the AutoCAD set-up against a throwaway archive, configuration and set of files, then
 * compares what it leaves in the database tables, acad.ini, the layout file and the settings with
 * expected text. A shared fixture fills one set of choices; a test alters it, builds a TAcadSetup
 * from it and calls either the whole run or a single step. Dialog answers are queued before the
 * call that asks, and window calls and layout lines are recorded so that a test can check them or
 * clear them between runs. Table contents are compared as "column=value" strings, so column lists
 * and value lists must keep the same order.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include "cad/setup/acad_setup.h"
#include "forms/form_db_edit.h"
#include "forms/layout_panel.h"
#include "database/application/appl_database.h"
#include "database/field_attr.h"
#include "database/field_attrs.h"
#include "foundation/ansi_codec.h"
#include "foundation/settings/ini_file.h"
#include "tests/cad/cad_setup_support.h"

namespace zv {
namespace {

// The order is a contract with row(): the value at position i belongs to the column at position i.
// In the first run's expected row the sixth value "T" is therefore hasexecevent and the ninth,
// "FileName", is shellnewvalue. A column inserted here shifts the meaning of each value after it.
const QStringList kTypeColumns{"applname",   "applintern",    "doctype",      "fileext",  "visiblecmds",
                               "hasexecevent", "template",    "docpreview",   "shellnewvalue", "shellnewdata",
                               "iconfile",   "accessrights",  "editrights"};
// Paired by position like the type columns. The macro text, zemacro, is left out and checked by
// queries of its own, because the "open" macro alone runs over fifteen lines.
const QStringList kCmdColumns{"cmdname",  "cmdcaption", "changedir",   "visible", "swshow",   "confirmmsg", "cmdtype",
                              "applexe",  "termwait",   "fileasparam", "params",  "macrolang", "execevent"};

// acad.ini's default text as written (Windows-1252, CR LF): lines 1 to 11, then line 12 (which
// depends on the title-block field), then lines 13 to 32, then the six default mappings.
const QByteArray kIniBeforeBlockName =
    "; Siehe auch https://www.zevara.de/hilfe/acad-ini\r\n"
    "\r\n"
    "[Options]\r\n"
    "GetIgnoreEmpty=1\r\n"
    "SetIgnoreEmpty=0\r\n"
    "; FrameDest ist das Ziel f\xfcr den Schriftkopf: *MODEL_SPACE oder *PAPER_SPACE\r\n"
    "FrameDest=*PAPER_SPACE\r\n"
    "; Beschreibung, wo nach den Attributen gesucht werden soll:\r\n"
    "; Blockname ist der Blockname oder *MODEL_SPACE, *PAPER_SPACE oder\r\n"
    "; Makro-Variablen des Zevaras, wie {Doc:DwngFrame}\r\n"
    "; Sie k\xf6nnen auch mehrere Blocknamen angeben, bitte mit Komma trennen\r\n";
// Starts right after the BlockName line, so a test puts the whole file together as first part +
// its own BlockName line + this part + mappings. The last line here is a comment inside
// [Attribute2Field], which a later reset must not take for a mapping.
const QByteArray kIniAfterBlockName =
    "; MatchesMask=1 erlaubt Blocknamen mit Jokerzeichen * und ?\r\n"
    ";               es werden dann alle passenden synchronisiert\r\n"
    "MatchesMask=0\r\n"
    "; EntityName z.B.: AcDbBlockReference wenn Blockname angegeben,\r\n"
    ";                  AcDbAttributeDefinition bei *MODEL_SPACE/*PAPER_SPACE\r\n"
    "EntityName=AcDbBlockReference\r\n"
    "; weitere m\xf6gliche Optionen:\r\n"
    ";UseMDI=1\r\n"
    ";Visible=1\r\n"
    ";ShowProgressBar=1\r\n"
    "\r\n"
    "[SendCommand]\r\n"
    "; Beispiel: (load \"C:/Autodesk/Meine Skripte/Dateiname.lsp\")#13MYFUNCTION#13\r\n"
    "BeforeGetAttributes=\r\n"
    "AfterGetAttributes=\r\n"
    "BeforeSetAttributes=\r\n"
    "AfterSetAttributes=\r\n"
    "\r\n"
    "[Attribute2Field]\r\n"
    "; Zuordnungstabelle: AutoCAD-Attribut = Zevara-Attribut\r\n";
// The literal is split after \xdc because a hex escape takes in as many hex digits as follow, and
// the F of "FT" is one. Joined, it would no longer be the single byte for Ü.
const QByteArray kIniDefaultMappings =
    "NAME=USERNAME\r\n"
    "ZEICHNUNGSNUMMER=DOCNO\r\n"
    "BEARBEIT.=CREATEDATE\r\n"
    "GEPR\xdc" "FT=ZCHNGGEPRUEFT\r\n"
    "BENENNUNG=NAME\r\n"
    "MA\xdf" "STAB=ZCHNGMST\r\n";

// The drawing type's "open" macro as stored.
const QString kOpenExampleMacro = QStringLiteral(
    "#Beispiel für AutoCAD und Mechanical Desktop\r\n"
    "#Das AutoCAD-Profill wird vor dem Start festgelegt:\r\n"
    "#{RegistryWriteStr:HCU,Software\\Autodesk\\AutoCAD\\R16.0\\ACAD-203:407\\Profiles,,<<ACADMPP>>}\r\n"
    "#oder das MDT-Profill wird vor dem Start festgelegt:\r\n"
    "#{RegistryWriteStr:HCU,Software\\Autodesk\\AutoCAD\\R16.0\\ACAD-203:407\\Profiles,,<<MCADPP>>}\r\n"
    "#Zeichnung (dwg) öffnen:\r\n"
    "#{ShellExecute:{CurrDocFileName}}\r\n"
    "\r\n"
    "# Beispiel für AutoCAD DDE-Steuerung,\r\n"
    "# beim Start wird die Mechanicaldesktop-Umgebung geladen:\r\n"
    "#{DDESetExeParam:/p \"C:\\Programme\\Autodesk\\MDT\\Desktop\\mdtpp.arg\"}\r\n"
    "# ggf. müssen Sie die DDE-Kennung \"AutoCAD.R16.DDE\" angepassen:\r\n"
    "#{DDEOpenLink:AutoCAD.R16.DDE,System}\r\n"
    "#{DDESendLine:[open(\"{CurrDocFileName}\")]}\r\n"
    "#{DDECloseLink}\r\n");

// Builds the expected form of one table row, to be compared with the strings from rows() and
// commands().
QString row(const QStringList& columns, const QStringList& values)
{
    QStringList parts;
    // The loop runs over the columns, and value(i) gives an empty string past the end of the list.
    // Columns a, b with the single value x give "a=x|b=", so a list that is too short shows up as
    // a failed comparison and not as a crash.
    for (int i = 0; i < columns.size(); ++i)
        parts << columns.at(i) + u'=' + values.value(i);
    return parts.join(u'|');
}

// A frame folder "Rahmen/" with one drawing, the template drawing, the AutoCAD program and a
// document template of the drawing type.
class AcadSetupTest : public test::CadSetupTest {
protected:
    // Leaves dynamicInterface, executedFromSetupAssist and createBlockType at their defaults;
    // tests that depend on another value set it before they build the TAcadSetup.
    AcadSetupTest()
    {
        // Kept with its trailing slash, since the expected macros and pick list syntax append the
        // file part directly: folder + "A3 quer.dwg", folder + ",*.dwg,name".
        frameFolder = place.dir.filePath(QStringLiteral("Rahmen")) + u'/';
        // The only drawing in the folder, which makes "the first drawing" unambiguous. The space
        // in its name also has to survive in the macro and in the stored default.
        file(QStringLiteral("Rahmen/A3 quer.dwg"));
        templateFile = file(QStringLiteral("Vorlagen/leer.dwg"));
        exe = file(QStringLiteral("acad/acad.exe"));
        // The applname equals the drawing type's name chosen below. The first run later finds the
        // frame default in this row's dwngframe column, which does not exist until the set-up has
        // added the field.
        archive->Connection().ExecSQL(QStringLiteral(
            "INSERT INTO fldtempl (templatename, templatetype, applname) VALUES ('Zeichnung A', 'DOC', 'AutoCAD Zeichnung')"));
        choices.drawingTypeName = QStringLiteral("AutoCAD Zeichnung");
        choices.blockTypeName = QStringLiteral("AutoCAD Zeichnungsbauteil");
        // Real files stand behind the program and the template, because a template that does not
        // exist is treated differently: its "FileName" entry is then left empty.
        choices.programFile = exe;
        choices.templateFile = templateFile;
        choices.framePath = frameFolder;
    }
    // Reads the file anew on each call and returns raw bytes, so that encoding and line ends are
    // compared too, and a value saved before a run can be held against the one after it.
    QByteArray acadIni() const { return test::bytesOf(common() + QStringLiteral("acad.ini")); }
    // Gives a test its own acad.ini content in the form the program writes: each line, the last
    // included, ends in CR LF, and the text goes through the ANSI codec, so the ß of "MAßSTAB"
    // becomes one byte.
    static QByteArray iniBytes(const QStringList& lines)
    {
        QString text;
        for (const QString& line : lines)
            text += line + QStringLiteral("\r\n");
        return toAnsi(text);
    }

    QString frameFolder;
    QString templateFile;
    QString exe;
    // Changed by tests before the TAcadSetup is built. When a test needs other choices later on,
    // it builds a new TAcadSetup instead of going on with the old one.
    TAcadSetupChoices choices;
};

TEST(AcadSetupPages, NextButtonRules)
{
    QTemporaryDir dir;
    const QString existingFile = dir.filePath(QStringLiteral("acad.exe"));
    // Opening for writing creates the empty file; the temporary QFile closes it at the end of the
    // statement. Existence is all that the page rules look at here.
    QFile(existingFile).open(QIODevice::WriteOnly);
    const QString missing = dir.filePath(QStringLiteral("fehlt.exe"));
    // Only the names of ticked types count. With one type ticked, the other's empty name does no
    // harm, but with both ticked each needs a name and the two must differ. The comparison is
    // case-sensitive: "A" with "A" blocks the button, "A" with "a" does not.
    const struct {
        bool dwg;
        const char* dwgName;
        bool block;
        const char* blockName;
        bool next;
    } names[] = {
        {false, "A", false, "B", false}, {true, "A", false, "", true},   {false, "", true, "B", true},
        {true, "", false, "B", false},   {true, "A", true, "A", false},  {true, "A", true, "a", true},
        {true, "A", true, "", false},
    };
    for (const auto& c : names)
        EXPECT_EQ(AcadNamesPageNext(c.dwg, QString::fromUtf8(c.dwgName), c.block, QString::fromUtf8(c.blockName)), c.next)
            << c.dwgName << "/" << c.blockName;
    EXPECT_TRUE(AcadProgramPageNext(existingFile));
    EXPECT_FALSE(AcadProgramPageNext(missing));
    EXPECT_FALSE(AcadProgramPageNext(QString()));
    EXPECT_FALSE(AcadProgramPageNext(dir.path())) << "a folder is no program";
    // Both entries of this page are optional, but one that is filled in must exist: the first as a
    // folder, the second as a file. Each of the last two checks leaves the other entry empty, so
    // that just one rule can fail.
    EXPECT_TRUE(AcadTemplatePageNext(QString(), QString()));
    EXPECT_TRUE(AcadTemplatePageNext(dir.path(), existingFile));
    EXPECT_FALSE(AcadTemplatePageNext(dir.filePath(QStringLiteral("fehlt")), QString()));
    EXPECT_FALSE(AcadTemplatePageNext(QString(), missing));
}

// The "new" macro names the frame folder and, when it holds a drawing, the title-block field or
// the first drawing.
TEST_F(AcadSetupTest, NewDrawingMacro)
{
    const QString empty = place.dir.filePath(QStringLiteral("Leer"));
    QDir().mkpath(empty);
    // With the flag set the file name stays a placeholder, filled from the document's field when
    // the macro runs; without it the folder's first drawing is written in as fixed text.
    EXPECT_EQ(AcadNewDrawingMacro(frameFolder, true), QStringLiteral("{AcadComNewDwg:%1{Doc:dwngframe}.dwg,0,0,0,1}").arg(frameFolder));
    // The folder is passed without its slash and the expected text still has it, so the macro adds
    // a missing one.
    EXPECT_EQ(AcadNewDrawingMacro(frameFolder.chopped(1), false),
              QStringLiteral("{AcadComNewDwg:%1A3 quer.dwg,0,0,0,1}").arg(frameFolder));
    // A folder without drawings yields only the folder and a slash, even though the flag asks for
    // the field.
    EXPECT_EQ(AcadNewDrawingMacro(empty, true), QStringLiteral("{AcadComNewDwg:%1/,0,0,0,1}").arg(empty));
}

// The first run adds both fields with the frame's layout lines and template default, brings the
// pick list up to date, writes acad.ini, the full-text settings and every row.
TEST_F(AcadSetupTest, FirstRunWritesEverything)
{
    choices.dynamicInterface = true;
    // Starts with another type, so the result shows that "dwg." is appended and the existing entry
    // kept: ".pdf." becomes ".pdf.dwg.".
    place.config.FtiFileTypes = QStringLiteral(".pdf.");
    TAcadSetup setup(context, choices);
    setup.ExecuteSetup();

    EXPECT_TRUE(setup.MustReloadArchive());
    // The field is looked up in the archive's own attribute list, and its Syntax is then compared
    // with the stored docfld row: memory and database must agree without a reload.
    TFieldAttr* frame = archive->FieldAttrs()->GetDBFieldByName(QStringLiteral("dwngframe"));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->EditStyle, dbesMacroFileList);
    EXPECT_EQ(frame->Syntax, frameFolder + QStringLiteral(",*.dwg,name"));
    EXPECT_EQ(archive->Connection()
                  .ExecSQLScalar(QStringLiteral("SELECT filepath FROM docfld WHERE fieldname='dwngframe'"))
                  .toString(),
              frame->Syntax);
    EXPECT_NE(archive->FieldAttrs()->GetDBFieldByName(QStringLiteral("acadlay")), nullptr);
    // The default is the drawing's name without folder and extension, which fits the macro, where
    // ".dwg" follows the placeholder.
    EXPECT_EQ(archive->Connection()
                  .ExecSQLScalar(QStringLiteral("SELECT dwngframe FROM fldtempl WHERE templatename='Zeichnung A'"))
                  .toString(),
              QStringLiteral("A3 quer"));
    // Two controls are expected, a label and a combo box. These are the lines handed to the
    // recording inserter; the path to a real layout file has its own test at the end.
    EXPECT_EQ(layoutLines, (QStringList{QStringLiteral("ZeLayCompo_DwngFrame_1=TLabel,1,12,12,60,16,Schriftkopf,Doc,dwngframe,,,1"),
                                        QStringLiteral("ZeLayCompo_DwngFrame_2=TDBComboBox,131,8,28,124,24,Schriftkopf,Doc,dwngframe,,,0")}));
    // The list is exact and ordered: one pick list change, then the toolbar, and no further call
    // on the window.
    EXPECT_EQ(window.calls, (QStringList{QStringLiteral("PickListChanged(dwngframe)"), QStringLiteral("ShowCadToolbar(AutoCAD)")}));

    EXPECT_TRUE(acadIni().contains("\r\nBlockName={Doc:dwngframe}\r\n")) << "the field added counts at once";
    EXPECT_EQ(acadIni(), kIniBeforeBlockName + "BlockName={Doc:dwngframe}\r\n" + kIniAfterBlockName + kIniDefaultMappings);
    EXPECT_EQ(place.config.FtiMode, fcmDbFile);
    EXPECT_EQ(place.config.FtiFileTypes, QStringLiteral(".pdf.dwg."));
    EXPECT_TRUE(QFileInfo::exists(place.config.CurrAdminIniFileName)) << "admin.ini saved";

    // Both types share extension, template and icon, and differ in applintern and hasexecevent.
    // The latter is "T" only for the drawing type, the one whose attribute commands carry an
    // event.
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM appl ORDER BY applname"), kTypeColumns),
              (QStringList{row(kTypeColumns, {"AutoCAD Zeichnung", "AutoCAD.Drawing", "D", "dwg", "NOP", "T", "", "A",
                                              "FileName", templateFile, exe, "", "T"}),
                           row(kTypeColumns, {"AutoCAD Zeichnungsbauteil", "AutoCAD.Block", "D", "dwg", "NOP", "F", "",
                                              "A", "FileName", templateFile, exe, "", "T"})}));
    const QString newMacro = QStringLiteral("{AcadComNewDwg:%1{Doc:dwngframe}.dwg,0,0,0,1}").arg(frameFolder);
    // The execevent values of the two attribute commands depend on the dynamic interface switched
    // on above; the second-run test shows them empty without it. "open" and "print" are the two
    // that take the file as parameter.
    EXPECT_EQ(commands(QStringLiteral("AutoCAD Zeichnung"), kCmdColumns),
              (QStringList{
                  row(kCmdColumns, {"AcadGetAttributes", "Attribute aus Zeichnung lesen", "F", "T", "3", "", "M", exe,
                                    "F", "F", "", "ZeAPI", "OnFtiReadFile"}),
                  row(kCmdColumns, {"AcadSetAttributes", "Attribute in Zeichnung speichern", "F", "T", "3", "", "M", exe,
                                    "F", "F", "", "ZeAPI", "AfterEditDBFields"}),
                  row(kCmdColumns, {"ExecuteCad", "AutoCAD ausführen", "F", "F", "3", "", "D", exe, "F", "F", "", "", ""}),
                  row(kCmdColumns, {"new", "Neu...", "F", "T", "3", "", "M", exe, "F", "F", "", "ZeAPI", ""}),
                  row(kCmdColumns, {"open", "Öffnen", "F", "T", "3", "", "D", exe, "F", "T", "", "ZeAPI", ""}),
                  row(kCmdColumns, {"print", "Plotten...", "F", "T", "3", "", "D", exe, "F", "T", "", "", ""}),
              }));
    // The six macros come in the same order as the commands above, so the empty ones belong to
    // ExecuteCad and print.
    EXPECT_EQ(commands(QStringLiteral("AutoCAD Zeichnung"), {QStringLiteral("zemacro")}),
              (QStringList{QStringLiteral("zemacro={AcadGetAttributes}"), QStringLiteral("zemacro={AcadSetAttributes}"),
                           QStringLiteral("zemacro="), QStringLiteral("zemacro=") + newMacro,
                           QStringLiteral("zemacro=") + kOpenExampleMacro, QStringLiteral("zemacro=")}));
    // The block type gets three commands and none for attributes. Its "new" macro starts a plain
    // document and does not refer to the frame folder.
    EXPECT_EQ(commands(QStringLiteral("AutoCAD Zeichnungsbauteil"), {"cmdname", "cmdtype", "macrolang", "fileasparam", "zemacro"}),
              (QStringList{QStringLiteral("cmdname=new|cmdtype=M|macrolang=ZeAPI|fileasparam=F|zemacro={ComCreateNewDocument:AutoCAD.Application}"),
                           QStringLiteral("cmdname=open|cmdtype=D|macrolang=|fileasparam=T|zemacro="),
                           QStringLiteral("cmdname=print|cmdtype=D|macrolang=|fileasparam=T|zemacro=")}));
    // dwg is absent because it already stands in the type's own fileext column; this table takes
    // the further extensions, and only for the drawing type.
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM fileext ORDER BY applname, fileext"), {"applname", "fileext", "dlgfiltername"}),
              (QStringList{QStringLiteral("applname=AutoCAD Zeichnung|fileext=dwt|dlgfiltername=DWT-Zeichnungsvorlage"),
                           QStringLiteral("applname=AutoCAD Zeichnung|fileext=dxf|dlgfiltername=DXF-Datei")}));
    EXPECT_TRUE(place.config.AutoCAD);
    EXPECT_TRUE(test::bytesOf(place.dir.filePath(QStringLiteral("Konfiguration/Brevant/Zevara/registry-machine.ini")))
                    .contains("AutoCAD"))
        << "saved to the registry";
}

// The "open" example text: fifteen lines, each ended by CR LF, all commented but the eighth.
TEST(AcadSetupTexts, OpenExampleMacro)
{
    EXPECT_EQ(AcadOpenExampleMacro(), kOpenExampleMacro);
    // Splitting at the line ends gives one part more than there are lines: fifteen ended lines
    // plus the empty rest make 16. The size is asserted before the parts are read by index.
    const QStringList lines = AcadOpenExampleMacro().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 16);
    EXPECT_TRUE(lines.last().isEmpty());
    // Index 7 is the blank line between the two examples. With each other line commented out, the
    // stored macro performs nothing until someone removes a "#".
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(lines.at(i).startsWith(u'#'), i != 7) << i;
    EXPECT_EQ(lines.at(10), QStringLiteral("#{DDESetExeParam:/p \"C:\\Programme\\Autodesk\\MDT\\Desktop\\mdtpp.arg\"}"));
    EXPECT_EQ(lines.at(11), QStringLiteral("# ggf. müssen Sie die DDE-Kennung \"AutoCAD.R16.DDE\" angepassen:"));
    EXPECT_EQ(lines.at(13), QStringLiteral("#{DDESendLine:[open(\"{CurrDocFileName}\")]}"));
}

// acad.ini: the default text byte for byte; an old file's mappings survive after a Yes, with its
// backup and the log line; No leaves it untouched.
TEST_F(AcadSetupTest, AcadIniDefaultText)
{
    const QString iniFile = common() + QStringLiteral("acad.ini");
    // The flag false stands for an archive without the title-block field, so the twelfth line,
    // index 11, falls back to *PAPER_SPACE. The cut at 32 drops the mappings, which are compared
    // separately.
    const QStringList head = AcadIniDefaultLines(false, QStringList{}).mid(0, 32);
    ASSERT_EQ(head.size(), 32);
    EXPECT_EQ(head.at(11), QStringLiteral("BlockName=*PAPER_SPACE"));
    EXPECT_EQ(head.at(13), QStringLiteral(";               es werden dann alle passenden synchronisiert"));
    EXPECT_EQ(head.at(16), QStringLiteral(";                  AcDbAttributeDefinition bei *MODEL_SPACE/*PAPER_SPACE"));
    EXPECT_EQ(head.at(24), QStringLiteral("; Beispiel: (load \"C:/Autodesk/Meine Skripte/Dateiname.lsp\")#13MYFUNCTION#13"));

    // No archive field in this archive yet; no file: written without a question.
    TAcadSetup(context, choices).WriteDefaultAcadIni();
    const QByteArray withoutField = kIniBeforeBlockName + "BlockName=*PAPER_SPACE\r\n" + kIniAfterBlockName;
    EXPECT_EQ(acadIni(), withoutField + kIniDefaultMappings);
    EXPECT_TRUE(place.ui.dialogs().empty());

    // An old file with three mappings: rewritten with them, the old one kept as acad.~ini.
    const QByteArray old = iniBytes({"[Options]", "BlockName=RAHMEN", "[Attribute2Field]", "TITEL=name", "NR=docno",
                                     "MAßSTAB=zchngmst"});
    {
        // The inner block closes the file before the set-up runs; otherwise the bytes could still
        // sit in the buffer and the set-up would find an incomplete file.
        QFile f(iniFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    place.ui.answer(mrYes);
    TAcadSetup(context, choices).WriteDefaultAcadIni();
    // Only the mappings are carried over. The old BlockName=RAHMEN gives way to the default, and
    // the three old mappings replace the six default ones instead of joining them.
    EXPECT_EQ(acadIni(), withoutField + "TITEL=name\r\nNR=docno\r\nMA\xdf" "STAB=zchngmst\r\n");
    EXPECT_EQ(test::bytesOf(common() + QStringLiteral("acad.~ini")), old);
    EXPECT_EQ(place.ui.errorLogLines(),
              QStringList{QStringLiteral("Die Datei \"%1\" war bereits vorhanden. Sicherungskopie erstellt.").arg(iniFile)});
    // Exactly one dialog so far: the first write found no file and had nothing to ask. The size is
    // asserted because the next line takes the first element.
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    const TaskDialogRequest& question = place.ui.dialogs().at(0);
    EXPECT_EQ(question.defaultButton, TMsgDlgBtn::mbNo);
    EXPECT_TRUE(question.text.startsWith(QStringLiteral("\"%1\" ist bereits vorhanden. Auf Standard zurücksetzen?\r\n\r\n<a href=\"%1\">acad.ini öffnen</a>   <a href=\"").arg(iniFile)))
        << question.text.toStdString();

    // A reset of a file written here keeps its mappings and nothing more (the comment of the
    // section is no mapping).
    const QByteArray current = acadIni();
    place.ui.answer(mrYes);
    TAcadSetup(context, choices).WriteDefaultAcadIni();
    // Byte equality shows that a reset can be repeated: if the section's comment were carried
    // over, the file would grow by one line each time.
    EXPECT_EQ(acadIni(), current);

    // No: untouched.
    place.ui.answer(mrNo);
    TAcadSetup(context, choices).WriteDefaultAcadIni();
    EXPECT_EQ(acadIni(), current);
}

// A second run updates the rows found: the drawing type by its exact name (another spelling is a
// new type), the commands without case; the fields are not added again, and the pick list is
// rewritten only when the frame folder changed.
TEST_F(AcadSetupTest, SecondRunUpdatesTheRows)
{
    // Brings the archive into the state after a first run. The recordings are cleared afterwards,
    // so what they hold later comes from the second run alone.
    TAcadSetup(context, choices).CreateFrameField();
    test::showDocumentRow(*archive, dtsDocument, 1);
    layoutLines.clear();
    window.calls.clear();
    // Differs from the chosen name only in case. It must stay as it is while a new row "AutoCAD
    // Zeichnung" appears beside it.
    place.applDB.Connection().ExecSQL(QStringLiteral(
        "INSERT INTO appl (applname, applintern, fileext) VALUES ('autocad zeichnung', 'AutoCAD.Drawing', 'dwg')"));
    // Has the exact name but a foreign applintern, so the update is visible when 'x' turns into
    // "AutoCAD.Block".
    place.applDB.Connection().ExecSQL(QStringLiteral(
        "INSERT INTO appl (applname, applintern, fileext) VALUES ('AutoCAD Zeichnungsbauteil', 'x', 'dwg')"));
    // "NEW" must be recognised as the command "new": a single row is expected afterwards, with the
    // name respelled, the caption "Alt" replaced and the parameter "p" emptied.
    place.applDB.Connection().ExecSQL(QStringLiteral(
        "INSERT INTO applcmd (applname, cmdname, cmdcaption, params) VALUES ('AutoCAD Zeichnungsbauteil', 'NEW', 'Alt', 'p')"));
    // The rows went in by direct SQL, past the table object, so it has to read them again before
    // the set-up searches it.
    place.applDB.TableAppl().Refresh();

    TAcadSetup second(context, choices);
    second.CreateFrameField();
    EXPECT_FALSE(second.MustReloadArchive());
    EXPECT_TRUE(layoutLines.isEmpty());
    EXPECT_TRUE(window.calls.isEmpty()) << "the pick list was current";
    second.CreateAutoCADDocTypes();
    // The ordering is case-sensitive, capitals first, which puts the lower-case spelling last and
    // not next to its twin.
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM appl ORDER BY applname"), {"applname", "applintern"}),
              (QStringList{QStringLiteral("applname=AutoCAD Zeichnung|applintern=AutoCAD.Drawing"),
                           QStringLiteral("applname=AutoCAD Zeichnungsbauteil|applintern=AutoCAD.Block"),
                           QStringLiteral("applname=autocad zeichnung|applintern=AutoCAD.Drawing")}));
    EXPECT_EQ(commands(QStringLiteral("AutoCAD Zeichnungsbauteil"), {"cmdname", "cmdcaption", "params"}),
              (QStringList{QStringLiteral("cmdname=new|cmdcaption=Neu...|params="),
                           QStringLiteral("cmdname=open|cmdcaption=Öffnen|params="),
                           QStringLiteral("cmdname=print|cmdcaption=Plotten...|params=")}));
    EXPECT_EQ(commands(QStringLiteral("AutoCAD Zeichnung"), {"cmdname", "execevent"}).filter(QStringLiteral("Attributes")),
              (QStringList{QStringLiteral("cmdname=AcadGetAttributes|execevent="),
                           QStringLiteral("cmdname=AcadSetAttributes|execevent=")}))
        << "without the dynamic interface the attribute commands run on no event";

    // Another frame folder: only the pick list follows.
    const QString other = place.dir.filePath(QStringLiteral("Andere")) + u'/';
    QDir().mkpath(other);
    // Both fields exist by now, so the new folder changes just the pick list: one call is expected
    // and no layout line.
    choices.framePath = other;
    window.calls.clear();
    TAcadSetup third(context, choices);
    third.CreateFrameField();
    EXPECT_EQ(archive->FieldAttrs()->GetDBFieldByName(QStringLiteral("dwngframe"))->Syntax, other + QStringLiteral(",*.dwg,name"));
    EXPECT_EQ(window.calls, QStringList{QStringLiteral("PickListChanged(dwngframe)")});
    EXPECT_TRUE(layoutLines.isEmpty());
}

// A template that does not exist: no "FileName" and the stored template stays; run from the
// program's set-up, the flag is set but not saved; without the dynamic interface the full-text
// settings stay, and an existing ".dwg." is never added twice.
TEST_F(AcadSetupTest, TemplateFlagAndFullText)
{
    // Holds an older template, so that the two columns can be told apart afterwards: shellnewvalue
    // is cleared, shellnewdata keeps "/alt.dwg".
    place.applDB.Connection().ExecSQL(QStringLiteral(
        "INSERT INTO appl (applname, fileext, shellnewvalue, shellnewdata) VALUES ('AutoCAD Zeichnung', 'dwg', 'FileName', '/alt.dwg')"));
    place.applDB.TableAppl().Refresh();
    choices.templateFile = place.dir.filePath(QStringLiteral("fehlt.dwg"));
    choices.executedFromSetupAssist = true;
    // Leaves a single row in appl, so the query below needs no ordering.
    choices.createBlockType = false;
    place.config.FtiFileTypes = QStringLiteral(".pdf.dwg.");
    // A mode other than the one the set-up would choose, so that "unchanged" can be told from
    // "set". The same value turns into fcmDbFile once the dynamic interface is on.
    place.config.FtiMode = fcmDB;
    TAcadSetup setup(context, choices);
    setup.SetupFullTextForDrawings();
    setup.CreateAutoCADDocTypes();
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM appl"), {"applname", "shellnewvalue", "shellnewdata"}),
              QStringList{QStringLiteral("applname=AutoCAD Zeichnung|shellnewvalue=|shellnewdata=/alt.dwg")});
    EXPECT_EQ(place.config.FtiMode, fcmDB);
    EXPECT_TRUE(place.config.AutoCAD);
    EXPECT_FALSE(QFileInfo::exists(place.dir.filePath(QStringLiteral("Konfiguration/Brevant/Zevara/registry-machine.ini"))));

    choices.dynamicInterface = true;
    TAcadSetup(context, choices).SetupFullTextForDrawings();
    EXPECT_EQ(place.config.FtiFileTypes, QStringLiteral(".pdf.dwg."));
    EXPECT_EQ(place.config.FtiMode, fcmDbFile);
}

// A failing post raises to the caller; the rows before it stay and the table's before-post
// handler is back.
TEST_F(AcadSetupTest, FailingPostKeepsRowsAndHandler)
{
    // Without a handler at the start, finding one after the failure would prove nothing, so the
    // test stops here if there is none.
    ASSERT_TRUE(bool(place.applDB.TableAppl().BeforePost));
    // The trigger makes SQLite reject an insert into fileext only. The type and command rows are
    // posted before that, which is why six commands are found after the failure.
    place.applDB.Connection().ExecSQL(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON fileext BEGIN SELECT RAISE(ABORT, 'abgelehnt'); END"));
    EXPECT_ANY_THROW(TAcadSetup(context, choices).CreateAutoCADDocTypes());
    EXPECT_TRUE(bool(place.applDB.TableAppl().BeforePost));
    EXPECT_EQ(commands(QStringLiteral("AutoCAD Zeichnung"), {"cmdname"}).size(), 6);
}

// After a failing step 4 the wizard stays open; finishing again goes through: the fields the
// first try added count as there (the archive is reloaded only when the wizard closes), so they
// are neither added again nor get their layout lines twice.
TEST_F(AcadSetupTest, FinishAgainAfterAFailure)
{
    place.applDB.Connection().ExecSQL(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON fileext BEGIN SELECT RAISE(ABORT, 'abgelehnt'); END"));
    TAcadSetup first(context, choices);
    EXPECT_ANY_THROW(first.ExecuteSetup());
    // The flag is already set although the run failed, since the fields were added before the
    // failing step. The caller still has to learn that a reload is due.
    EXPECT_TRUE(first.MustReloadArchive());
    ASSERT_FALSE(archive->HasDocField(QStringLiteral("dwngframe"))) << "the document query was not reloaded";
    place.applDB.Connection().ExecSQL(QStringLiteral("DROP TRIGGER refuse"));
    layoutLines.clear();

    // The first try got as far as writing acad.ini, so the second one asks whether to reset it.
    // Without a queued answer the run would meet an unexpected question.
    place.ui.answer(mrYes);  // acad.ini of the first try is reset
    TAcadSetup second(context, choices);
    EXPECT_NO_THROW(second.ExecuteSetup());
    // The flag speaks for its own run only: this one added no field, although the reload for the
    // first run's fields is still outstanding.
    EXPECT_FALSE(second.MustReloadArchive());
    EXPECT_TRUE(layoutLines.isEmpty());
    // Had the field counted as missing, the line would read BlockName=*PAPER_SPACE. This ties
    // acad.ini to the same knowledge of the fields that prevents adding them twice.
    EXPECT_TRUE(acadIni().contains("\r\nBlockName={Doc:dwngframe}\r\n"));
    // Still six commands and, below, two extensions: rows left by the failed try are found and
    // updated, not doubled.
    EXPECT_EQ(commands(QStringLiteral("AutoCAD Zeichnung"), {QStringLiteral("cmdname")}).size(), 6);
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM fileext ORDER BY fileext"), {"fileext"}),
              (QStringList{QStringLiteral("fileext=dwt"), QStringLiteral("fileext=dxf")}));
}

// When the backup copy cannot be made, the old acad.ini stays as it was and no backup is logged.
TEST_F(AcadSetupTest, AcadIniKeptWhenTheBackupFails)
{
    const QByteArray old = iniBytes({"[Options]", "BlockName=RAHMEN"});
    const QString iniFile = file(QStringLiteral("Gemeinsam/acad.ini"), old);
    // The path is built by hand from the folder name. If it were not the common files folder, the
    // set-up would see no old file and the test would pass by another road.
    ASSERT_EQ(iniFile, common() + QStringLiteral("acad.ini"));
    // An older backup that cannot be deleted: a folder with a file in it.
    file(QStringLiteral("Gemeinsam/acad.~ini/fest.txt"));
    // The reset is accepted, so the file survives because of the failed backup and not because of
    // a refusal. The backup thus has to come before any change to acad.ini.
    place.ui.answer(mrYes);
    try {
        TAcadSetup(context, choices).WriteDefaultAcadIni();
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(ErrorMessageOf(e), QStringLiteral("%1acad.~ini konnte nicht gespeichert werden.").arg(common()));
    }
    EXPECT_EQ(acadIni(), old);
    EXPECT_TRUE(place.ui.errorLogLines().filter(QStringLiteral("Sicherungskopie")).isEmpty());
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

// Without the installed inserter the layout lines reach the archive's layout file: through the
// run's properties dialog, which makes the controls at once (also before its first showing), or
// straight into the file when there is no dialog.
TEST_F(AcadSetupTest, LayoutLinesReachTheLayoutFile)
{
    const QString layout = file(QStringLiteral("Gemeinsam/Layouts/Layout.lay"), "[FormDBEdit.TabShMain]\r\n");
    // The search runs once the file exists; the assertion after it makes sure that the archive
    // writes to this very file.
    archive->SearchLayoutFile();
    ASSERT_EQ(archive->LayoutFileName(), layout);
    // Installing nothing switches to the real path and hands back the recording inserter. The
    // guard puts it back on leaving the test, also when an ASSERT returns early, so other tests
    // keep their recorder.
    const TDrawingLayoutInserter recording = InstallDrawingLayoutInserter(nullptr);
    const auto restore = qScopeGuard([&] { InstallDrawingLayoutInserter(recording); });
    const QString section = QStringLiteral("FormDBEdit.TabShDrawing");

    TAcadSetup(context, choices).CreateFrameField();
    // A new object reads the file from disk, so the line must really have been saved. The name
    // before "=" is the key, so the value starts with the control's class.
    TMemIniFile written(layout);
    EXPECT_EQ(written.ReadString(section, QStringLiteral("ZeLayCompo_DwngFrame_2"), QString()),
              QStringLiteral("TDBComboBox,131,8,28,124,24,Schriftkopf,Doc,dwngframe,,,0"));

    // Again on an archive without the field, now with the run's dialog.
    std::unique_ptr<TArchiveDB> other = place.sqliteArchive(QStringLiteral("Zweites.zesl"));
    ASSERT_TRUE(other->CreateNewDatabase(nullptr));
    other->Open();
    // A document with id 1 must exist before the next line can show it; a new database is given
    // one by plain SQL.
    other->Connection().ExecSQL(QStringLiteral("INSERT INTO document (docid, applname, doctype) VALUES (1, 'x', 'D')"));
    test::showDocumentRow(*other, dtsDocument, 1);
    other->SearchLayoutFile();
    // The layout file is made afresh, so that the line found at the end can come only from the run
    // with the dialog and not from the first part of the test.
    QFile::remove(layout);
    file(QStringLiteral("Gemeinsam/Layouts/Layout.lay"), "[FormDBEdit.TabShMain]\r\n");
    TFormDBEdit dialog(TFormDBEditDatabases{other.get(), &place.applDB, nullptr});
    TFormDBEdit* previous = SetFormDBEdit(&dialog);
    // Declared after the dialog and therefore run before the dialog is destroyed: the global
    // pointer never outlives the object it points to.
    const auto unset = qScopeGuard([&] { SetFormDBEdit(previous); });
    // A copy in which only the archive is exchanged; the fixture's own context stays as it was.
    TCadSetupContext second = context;
    second.archive = other.get();
    TAcadSetup(second, choices).CreateFrameField();
    EXPECT_EQ(TMemIniFile(layout).ReadString(section, QStringLiteral("ZeLayCompo_DwngFrame_1"), QString()),
              QStringLiteral("TLabel,1,12,12,60,16,Schriftkopf,Doc,dwngframe,,,1"));
    // Shows that the lines went through the dialog, whose drawing panel now knows the file,
    // although the dialog was never shown.
    EXPECT_EQ(dialog.LayoutPanelDrawing->LayoutFileName, layout);
}

}  // namespace
}  // namespace zv
