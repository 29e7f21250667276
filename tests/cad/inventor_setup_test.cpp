#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "cad/cad_macro_commands.h"
#include "cad/cad_macro_commands.h"
#include "cad/setup/inventor_setup.h"
#include "database/application/appl_database.h"
#include "database/sql_helpers.h"
#include "foundation/settings/ini_file.h"
#include "tests/cad/cad_setup_support.h"
#include "tests/support/error_message.h"

namespace zv {
namespace {

class InventorSetupTest : public test::CadSetupTest {
protected:
    InventorSetupTest()
    {
        exe = file(QStringLiteral("Inventor/Inventor.exe"));
        norm = file(QStringLiteral("Programm/Templates/Norm.idw"), "norm");
    }
    QString templateFile() const { return common() + QStringLiteral("Template/Inventor.idw"); }

    QString exe;
    QString norm;
};

// The type with its template copied from the program's templates, its commands and extensions,
// the option and the flag; a second run updates the same rows.
TEST_F(InventorSetupTest, WritesTheRows)
{
    for (int run = 0; run < 2; ++run) {
        place.ui.answer(mrYes);
        CreateInventorDocType(context, exe);
    }
    EXPECT_EQ(test::bytesOf(templateFile()), QByteArray("norm"));
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM appl"),
                   {"applname", "applintern", "doctype", "fileext", "docpreview", "shellnewvalue", "shellnewdata", "iconfile"}),
              QStringList{QStringLiteral("applname=Inventor-Zeichnung|applintern=Inventor.DrawingDocument|doctype=D|fileext=ipj|"
                                         "docpreview=A|shellnewvalue=FileName|shellnewdata=%1|iconfile=%2")
                              .arg(templateFile(), exe)});
    EXPECT_EQ(commands(QStringLiteral("Inventor-Zeichnung"),
                       {"cmdname", "cmdcaption", "changedir", "visible", "swshow", "cmdtype", "applexe", "termwait",
                        "fileasparam", "macrolang"}),
              (QStringList{
                  QStringLiteral("cmdname=ExecuteCad|cmdcaption=Inventor ausführen|changedir=F|visible=F|swshow=3|cmdtype=C|"
                                 "applexe=%1|termwait=F|fileasparam=F|macrolang=").arg(exe),
                  QStringLiteral("cmdname=ListAssociatedFiles|cmdcaption=Detaildokumente|changedir=F|visible=F|swshow=3|"
                                 "cmdtype=D|applexe=%1|termwait=F|fileasparam=T|macrolang=ZeAPI").arg(exe),
                  QStringLiteral("cmdname=new|cmdcaption=Neu...|changedir=F|visible=T|swshow=3|cmdtype=D|applexe=%1|"
                                 "termwait=F|fileasparam=T|macrolang=ZeAPI").arg(exe),
                  QStringLiteral("cmdname=open|cmdcaption=Öffnen|changedir=F|visible=T|swshow=3|cmdtype=D|applexe=%1|"
                                 "termwait=F|fileasparam=T|macrolang=ZeAPI").arg(exe),
                  QStringLiteral("cmdname=print|cmdcaption=Drucken...|changedir=F|visible=T|swshow=3|cmdtype=D|applexe=%1|"
                                 "termwait=F|fileasparam=T|macrolang=ZeAPI").arg(exe)}));
    EXPECT_EQ(commands(QStringLiteral("Inventor-Zeichnung"), {"cmdname", "zemacro"}).filter(QStringLiteral("cmdname=print")),
              QStringList{QStringLiteral(
                  "cmdname=print|zemacro={IF:AlreadyRunning}[open(\"{CurrDocFileName}\")]{ENDIF}\r\n{wait:2000}\r\n_PLOT \r\n"
                  "{ShowApplication:}\r\n#Alternativ:\r\n#_fileopen \"{CurrDocFileName}\"{Chr:13}_PLOT \r\n"
                  "#Integer-Datenfeld \"PlotCount\" um 1 erhöhen:\r\n#{SetField:document,PlotCount,{Calculate:{Doc:PlotCount}+1}}\r\n")});
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM fileext ORDER BY dlgfiltername, fileext"), {"fileext", "dlgfiltername"}),
              (QStringList{QStringLiteral("fileext=iam|dlgfiltername=Baugruppe"), QStringLiteral("fileext=ipf|dlgfiltername=Bauteil"),
                           QStringLiteral("fileext=ipt|dlgfiltername=Bauteil"), QStringLiteral("fileext=ipn|dlgfiltername=Präsentation"),
                           QStringLiteral("fileext=idw|dlgfiltername=Zeichnung"), QStringLiteral("fileext=ide|dlgfiltername=iFeature")}));
    EXPECT_EQ(place.applDB.ReadOption(QStringLiteral("InventorSubDir")), QStringLiteral("Arbeitsgruppe"));
    EXPECT_TRUE(place.config.Inventor);
    EXPECT_EQ(TMemIniFile(place.config.CurrAdminIniFileName).ReadString(QStringLiteral("View"), QStringLiteral("MenuAssociateFiles"), {}),
              QStringLiteral("1"));
    const TaskDialogRequest& question = place.ui.dialogs().at(0);
    EXPECT_EQ(question.title, QStringLiteral("Assistent"));
    EXPECT_EQ(question.text, QStringLiteral("Möchten Sie jetzt die erweiterten Funktionen für Autodesk-Inventor einrichten?"));
    EXPECT_EQ(question.helpContext, 3200);
}

// An empty program name takes the program of ".idw" files; without one nothing is written.
TEST_F(InventorSetupTest, ProgramOfDrawings)
{
    place.ui.answer(mrYes);
    place.ui.answer(mrOk);
    CreateInventorDocType(context, QString());
    EXPECT_EQ(place.ui.dialogs().at(1).text, QStringLiteral("Inventor wurde nicht gefunden."));
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM appl"), {"applname"}).isEmpty());

    programs.insert(QStringLiteral(".idw"), exe);
    place.ui.answer(mrYes);
    CreateInventorDocType(context, QString());
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM appl"), {"iconfile"}), QStringList{QStringLiteral("iconfile=") + exe});

    // No: nothing.
    place.applDB.Connection().ExecSQL(QStringLiteral("DELETE FROM appl"));
    place.ui.answer(mrNo);
    CreateInventorDocType(context, exe);
    EXPECT_EQ(GetTableRecordCount(QStringLiteral("appl"), QString(), place.applDB.Connection()), 0);
}

// Without a template anywhere the user is asked to make one: Cancel ends, OK goes on without it.
TEST_F(InventorSetupTest, MissingTemplate)
{
    QFile::remove(norm);
    place.ui.answer(mrYes);
    place.ui.answer(mrCancel);
    CreateInventorDocType(context, exe);
    EXPECT_EQ(place.ui.dialogs().at(1).text,
              QStringLiteral("Erstellen Sie bitte eine neue, leere Inventor-Zeichnung und speichern Sie diese unter \"%1\".")
                  .arg(templateFile()));
    EXPECT_EQ(GetTableRecordCount(QStringLiteral("appl"), QString(), place.applDB.Connection()), 0);
    place.ui.answer(mrYes);
    place.ui.answer(mrOk);
    CreateInventorDocType(context, exe);
    EXPECT_EQ(GetTableRecordCount(QStringLiteral("appl"), QString(), place.applDB.Connection()), 1);
}

// The property command checks the file (markers turned back; none: the current document's) and
// then reports that Inventor is not available here.
TEST_F(InventorSetupTest, PropertyCommand)
{
    const QString drawing = file(QStringLiteral("Zeichnungen/Welle{1}.idw"));
    archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET filename=:parFileName WHERE docid=1"), {drawing});
    test::showDocumentRow(*archive, dtsDocument, 1);
    const auto run = [](const QStringList& params) {
        return test::errorOf([&] { MacroInventorIProperty(params, params.value(params.size() - 1)); });
    };
    QString marked = drawing;
    marked.replace(u'{', QStringLiteral("ZIZedVarBraceBegin")).replace(u'}', QStringLiteral("ZIZedVarBraceEnd"));
    EXPECT_EQ(run({QStringLiteral("Summary Information"), QStringLiteral("Title"), marked}),
              QStringLiteral("Inventor ist auf diesem System nicht verfügbar."));
    EXPECT_EQ(run({QStringLiteral("Summary Information"), QStringLiteral("Title")}),
              QStringLiteral("Inventor ist auf diesem System nicht verfügbar."));
    EXPECT_EQ(run({QStringLiteral("Summary Information"), QStringLiteral("Title"), QStringLiteral("/fehlt.idw")}),
              QStringLiteral("Die Datei \"/fehlt.idw\" wurde nicht gefunden."));
    EXPECT_EQ(RestoreMacroMarkers(QStringLiteral("aZIZedVarCommabZIZedVarBraceBegincZIZedVarBraceEnd")), QStringLiteral("a,b{c}"));
    const auto& table = CadMacroCommands();
    EXPECT_TRUE(std::any_of(table.begin(), table.end(), [](const TCadMacroCommand& c) {
        return QLatin1String(c.name) == QLatin1String("inventoriproperty") && c.run == &MacroInventorIProperty;
    }));
}

}  // namespace
}  // namespace zv
