// Units: appl_database_regist (types from file types), appl_database (default types).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

#include "database/application/appl_database.h"
#include "database/application/appl_templates.h"
#include "database/auto_registration.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui/image_lists.h"
#include "tests/database/applx_support.h"
#include "tests/database/fake_file_types.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

using test::FakeFileTypes;

// One flat colour, so that a single pixel tells later which picture was stored.
QIcon colourIcon(Qt::GlobalColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// Runs a real database file in a temporary directory, with the desktop's file types, the dialogs
// and the configuration replaced by test objects. The members are destroyed in reverse order, so
// db goes before the images it points to and before the directory its file lies in.
class ApplRegistration : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Picture 88 (the PDF type's) is red, every other one blue.
        for (int i = 0; i < 100; ++i)
            images.Add(colourIcon(i == 88 ? Qt::red : Qt::blue));
        auto provider = std::make_unique<FakeFileTypes>();
        // The plain pointer is taken before the ownership moves to the database. Through it the
        // tests can still change the fake's data, as long as db keeps this provider.
        types = provider.get();
        db.SetFileTypeProvider(std::move(provider));
        db.SetDocImages(&images);
        db.SetDBFileName(dir.filePath(QStringLiteral("appl.aplsl")));
    }
    void TearDown() override
    {
        // Closes the database file before the temporary directory is removed.
        db.Close();
    }
    void createAndOpen()
    {
        // With false the database starts without document types, so the counts in the tests begin
        // at 0.
        ASSERT_TRUE(db.CreateNewDatabase(false));
        db.Open();
        ASSERT_TRUE(db.GetConnected());
    }
    // A program file the desktop names for an extension.
    QString program(const QString& name)
    {
        const QString fileName = dir.filePath(name);
        QFile file(fileName);
        // Creates an empty file; a path to a file that exists is all a test needs as program.
        file.open(QIODevice::WriteOnly);
        return fileName;
    }
    // Fills three separate sets: the desktop's name, whether it knows the suffix, and the program.
    // Tests that need an extension with a name but nothing else write to types->names directly.
    void knownType(const QString& ext, const QString& name, const QString& programFile = {})
    {
        types->names.insert(ext, name);
        types->known.insert(ext);
        if (!programFile.isEmpty())
            types->programs.insert(ext, programFile);
    }
    // Returns the first field of each row as text, in the order of the query. Tests that compare
    // several rows therefore need an ORDER BY or a list that does not depend on it.
    QStringList column(const QString& sql)
    {
        QStringList values;
        const auto query = db.CreateFDQuery();
        query->Open(sql);
        for (query->First(); !query->Eof(); query->Next())
            values << query->Fields(0).AsString();
        return values;
    }
    int count(const QString& sql) { return db.Connection().ExecSQLScalar(sql).toInt(); }

    test::ScriptedSeams ui;
    QTemporaryDir dir;
    // Built from dir.path(), so it must be declared after dir. config refers into it, so a change
    // there holds for the next call on db.
    test::ScopedCommonFiles common{dir.path()};
    TConfiguration& config = common.config;
    TSvgImageList images{16};
    FakeFileTypes* types = nullptr;
    TApplDatabase db;
};

// A new type from the desktop's data: its name, program, commands, template file and the
// further extensions of an office type; then the same program's other extensions join it.
TEST_F(ApplRegistration, NewTypeWithProgramCommandsAndFurtherExtensions)
{
    createAndOpen();
    // Both extensions get the same program file. That is what lets "dot" join the type made for
    // "docx" further down instead of becoming a type of its own.
    const QString word = program(QStringLiteral("word"));
    knownType(QStringLiteral("docx"), QStringLiteral("Word-Dokument"), word);
    knownType(QStringLiteral("dot"), QStringLiteral("Word-Vorlage"), word);
    const QString folder = TemplateFolderOf(config.CommonFilesPath);
    ASSERT_TRUE(QDir().mkpath(folder));
    // The template has to be there before the registration runs, which is then expected to store
    // 'FileName' in shellnewvalue.
    QFile(QDir(folder).filePath(QStringLiteral("Default.docx"))).open(QIODevice::WriteOnly);

    // The answer is queued first, because the next call asks the question itself when its second
    // argument is true.
    ui.answer(mrYes);
    // A full path with an upper-case extension is accepted; the dialog text below shows the
    // reduced form "docx".
    EXPECT_TRUE(db.AutoRegistDocType(QStringLiteral("/x/Brief.DOCX"), true, QString()));
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].title, QStringLiteral("\"Word-Dokument\" registrieren?"));
    EXPECT_EQ(ui.dialogs()[0].text,
              QStringLiteral("Für den Dateityp \"docx\" ist keine Anwendung registriert.\nSoll die "
                             "Windows-Standardanwendung \"Word-Dokument\" jetzt für diesen Dateityp registriert werden?"));
    EXPECT_EQ(ui.dialogs()[0].helpContext, 1117);
    EXPECT_EQ(ui.dialogs()[0].defaultButton, TMsgDlgBtn::mbYes);

    EXPECT_EQ(db.CurrApplName(), QStringLiteral("Word-Dokument"));
    // The program path is put in as a quoted literal, as count passes no parameters. All
    // conditions must hold for the same row, so 1 confirms the whole set of values at once.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM appl WHERE fileext='docx' AND doctype='D' AND "
                                   "docpreview='A' AND shellnewvalue='FileName' AND iconfile=:p")
                        .replace(QStringLiteral(":p"), u'\'' + word + u'\'')),
              1);
    EXPECT_EQ(column(QStringLiteral("SELECT cmdname FROM applcmd WHERE applexe='%1' ORDER BY cmdname").arg(word)),
              (QStringList{QStringLiteral("new"), QStringLiteral("open"), QStringLiteral("print")}));
    // "docx" is not among the rows: the main extension stands in the appl row, and the table
    // fileext holds the additional ones.
    EXPECT_EQ(column(QStringLiteral("SELECT fileext || '=' || dlgfiltername FROM fileext ORDER BY fileext")),
              (QStringList{QStringLiteral("doc=Word"), QStringLiteral("docm=Word XML mit Makros"),
                           QStringLiteral("rtf=Rich Text Format")}));

    // Another extension of the same program joins the type; its main extension is no news.
    EXPECT_TRUE(db.AutoRegistDocType(QStringLiteral("dot"), false, QString()));
    // The filter text of the joined extension is the desktop's name for "dot", not the name of the
    // type it joins.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM fileext WHERE fileext='dot' AND applname='Word-Dokument' "
                                   "AND dlgfiltername='Word-Vorlage'")),
              1);
    // The result tells whether something was registered, not whether a type exists, so a known
    // extension gives false.
    EXPECT_FALSE(db.AutoRegistDocType(QStringLiteral("docx"), false, QString()));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM appl")), 1);
    // Still the one dialog from the start: the two later calls pass false and ask nothing.
    EXPECT_EQ(ui.dialogs().size(), 1u);
}

// Without a program each registration makes a new type, numbered from 1; a type without an
// icon takes the PDF picture of the image list.
TEST_F(ApplRegistration, TypesOfTheSameNameAreNumbered)
{
    createAndOpen();
    knownType(QStringLiteral("pdf"), QStringLiteral("PDF-Dokument"));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(db.AutoRegistDocType(QStringLiteral("pdf"), false, QString()));
    EXPECT_EQ(db.ApplNameList(), (QStringList{QStringLiteral("PDF-Dokument"), QStringLiteral("PDF-Dokument1"),
                                              QStringLiteral("PDF-Dokument2")}));
    // Moves the table to the row of the first type; the field read next belongs to that row.
    ASSERT_TRUE(db.LocateApplication(QStringLiteral("PDF-Dokument")));
    // The field holds an encoded image, which fromData recognises by its content. The result is
    // null if the bytes cannot be decoded.
    const QImage picture = QImage::fromData(db.TableAppl().FieldByName(QStringLiteral("applimage")).AsBytes());
    ASSERT_FALSE(picture.isNull());
    // The middle of the 16x16 picture. Red can only come from picture 88, as SetUp made all others
    // blue.
    EXPECT_EQ(picture.pixelColor(8, 8), QColor(Qt::red));
}

// Nothing is registered for an unknown extension, a protected action or a refused question.
TEST_F(ApplRegistration, NothingRegisteredWhenUnknownProtectedOrRefused)
{
    createAndOpen();
    knownType(QStringLiteral("pdf"), QStringLiteral("PDF-Dokument"));
    // An entry with an empty name plays an extension the desktop can't name; "pdf" is known, so
    // its refusals below have other reasons.
    types->names.insert(QStringLiteral("zzq"), QString());
    EXPECT_FALSE(db.AutoRegistDocType(QStringLiteral("datei.zzq"), false, QString()));
    // Nothing follows the last dot, so there is no extension to register.
    EXPECT_FALSE(db.AutoRegistDocType(QStringLiteral("ohne-endung."), false, QString()));

    ui.answer(mrNo);
    EXPECT_FALSE(db.AutoRegistDocType(QStringLiteral("pdf"), true, QString()));

    QString asked;
    // Setting value to true marks the action as protected. The handler is installed only now, so
    // the calls above were turned down for their own reasons.
    db.OnGetActionProtect = [&](TCustomZeDatabase*, const QString& action, bool& value) {
        asked = action;
        value = true;
    };
    // The three ways to register are tried in turn, and each must stop at the protection. asked is
    // overwritten on every question, so the check below sees the last action name.
    EXPECT_FALSE(db.AutoRegistDocType(QStringLiteral("pdf"), false, QString()));
    EXPECT_FALSE(db.AutoRegistSpecialDocType(dctNote, false, QString()));
    EXPECT_FALSE(db.AutoRegistFileExt(QStringLiteral("pdf"), QString(), QStringLiteral("x"), false));
    EXPECT_EQ(asked, QStringLiteral("ActOptionsApplication"));
    // Checked at the end, so that it covers all the refused calls: none of them may leave a row
    // behind, neither a type nor an extension.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM appl")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM fileext")), 0);
}

// An extension the desktop names but neither knows by suffix nor has a program for goes to the
// configured import type, when there is one.
TEST_F(ApplRegistration, ExtensionWithoutProgramGoesToTheImportType)
{
    createAndOpen();
    knownType(QStringLiteral("pdf"), QStringLiteral("PDF-Dokument"));
    // Creates the type that later serves as import type. It is the only row in appl, which the
    // last check relies on.
    ASSERT_TRUE(db.AutoRegistDocType(QStringLiteral("pdf"), false, QString()));
    // Just a name: neither known by suffix nor with a program. This is what leads to the import
    // type instead of a new type.
    types->names.insert(QStringLiteral("xyz"), QStringLiteral("XYZ-Daten"));

    // No import type is configured yet, so nothing is registered.
    EXPECT_FALSE(db.AutoRegistDocType(QStringLiteral("xyz"), false, QString()));
    // A configured name without a type of that name counts like no import type.
    config.ImpDefaultAppl = QStringLiteral("Fehlt");
    EXPECT_FALSE(db.AutoRegistDocType(QStringLiteral("xyz"), false, QString()));
    config.ImpDefaultAppl = QStringLiteral("PDF-Dokument");
    ui.answer(mrYes);
    EXPECT_TRUE(db.AutoRegistDocType(QStringLiteral("xyz"), true, QString()));
    ASSERT_EQ(ui.dialogs().size(), 1u);
    // The question names the import type, not the desktop's "XYZ-Daten".
    EXPECT_TRUE(ui.dialogs()[0].text.endsWith(QStringLiteral("\"PDF-Dokument\" jetzt für diesen Dateityp registriert werden?")));
    // The filter text is made from the extension, "xyz" giving "XYZ-Datei"; the desktop's
    // "XYZ-Daten" is not used.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM fileext WHERE applname='PDF-Dokument' AND fileext='xyz' "
                                   "AND dlgfiltername='XYZ-Datei'")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM appl")), 1);
}

// "eml" makes the built-in e-mail type with the viewer macro on "open" and a hidden "new"; with
// an Outlook type present it leaves "msg" to that type.
TEST_F(ApplRegistration, EMailTypeWithAndWithoutOutlook)
{
    createAndOpen();
    knownType(QStringLiteral("eml"), QStringLiteral("E-Mail-Nachricht"));
    EXPECT_TRUE(db.AutoRegistDocType(QStringLiteral("post.eml"), false, QString()));
    // The type carries its built-in name, not the desktop's "E-Mail-Nachricht".
    EXPECT_EQ(db.CurrApplName(), QStringLiteral("E-Mail"));
    EXPECT_EQ(db.CurrDocType(), dctEMail);
    // Here the extension that led to the type is itself a row in fileext, unlike "docx" in the
    // Word type.
    EXPECT_EQ(column(QStringLiteral("SELECT fileext FROM fileext WHERE applname='E-Mail' ORDER BY fileext")),
              (QStringList{QStringLiteral("eml"), QStringLiteral("msg"), QStringLiteral("nws")}));
    EXPECT_EQ(column(QStringLiteral("SELECT zemacro FROM applcmd WHERE applname='E-Mail' AND cmdname='open'")),
              QStringList{QStringLiteral("# interner Mail-Betrachter:\r\n{ViewEMail:{CurrDocFileName}}")});
    // The command row exists but is switched off; the boolean column is read as the text 'F'.
    EXPECT_EQ(column(QStringLiteral("SELECT visible FROM applcmd WHERE applname='E-Mail' AND cmdname='new'")),
              QStringList{QStringLiteral("F")});

    TFDQuery& t = db.TableAppl();
    // Writes the Outlook type straight into the table, past the registration. It must be posted
    // before the next call, whose result depends on it.
    t.Append();
    t.FieldByName(QStringLiteral("applname")).SetAsString(QStringLiteral("Outlook"));
    t.FieldByName(QStringLiteral("applintern")).SetAsString(QStringLiteral("Outlook.Application"));
    t.FieldByName(QStringLiteral("fileext")).SetAsString(QStringLiteral("pst"));
    t.Post();
    QString hint;
    db.OnShowHintPopup = [&](TCustomZeDatabase*, const QString& text) { hint = text; };
    // "E-Mail" is taken by the first type, so the new one becomes "E-Mail1". No answer is queued
    // here: the user is told by the hint text checked below.
    EXPECT_TRUE(db.AutoRegistSpecialDocType(dctEMail, true, QString()));
    EXPECT_EQ(db.CurrApplName(), QStringLiteral("E-Mail1"));
    EXPECT_EQ(column(QStringLiteral("SELECT fileext FROM fileext WHERE applname='E-Mail1' ORDER BY fileext")),
              (QStringList{QStringLiteral("eml"), QStringLiteral("nws")}));
    EXPECT_EQ(hint, QStringLiteral("Der Dokumenttyp \"E-Mail1\" wurde für die Verwaltung von E-Mails erstellt."));
}

// A document record finds its type by kind or extension, and creates it when allowed.
TEST_F(ApplRegistration, TypeOfADocumentRecord)
{
    createAndOpen();
    knownType(QStringLiteral("pdf"), QStringLiteral("PDF-Dokument"));
    // Makes a one-row result from constants with the two fields doctype and filename, so no
    // document table is needed.
    const auto record = [&](const char* docType, const char* fileName) {
        auto query = db.CreateFDQuery();
        query->Open(QStringLiteral("SELECT '%1' AS doctype, '%2' AS filename")
                        .arg(QLatin1String(docType), QLatin1String(fileName)));
        return query;
    };
    QString hint;
    db.OnShowHintPopup = [&](TCustomZeDatabase*, const QString& text) { hint = text; };

    // The note type is created with the second argument false and the third true. For the files
    // below it is the second argument that allows a new type.
    EXPECT_EQ(db.LocateApplicationForDocument(*record("O", ""), false, true), extDefault);
    EXPECT_EQ(db.CurrApplName(), QStringLiteral("Notiz"));
    EXPECT_EQ(hint, QStringLiteral("Der Dokumenttyp \"Notiz\" wurde für die Verwaltung von Notizen erstellt."));
    // The same kind again finds the type made before; the count stays at 1.
    EXPECT_EQ(db.LocateApplicationForDocument(*record("O", ""), true, true), extDefault);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM appl")), 1);

    // The same record twice, with just the second argument changed: false finds nothing and
    // creates nothing, true makes the type.
    EXPECT_EQ(db.LocateApplicationForDocument(*record("D", "/a/b.pdf"), false, false), extNone);
    EXPECT_EQ(db.LocateApplicationForDocument(*record("D", "/a/b.pdf"), true, false), extDefault);
    EXPECT_EQ(db.CurrApplName(), QStringLiteral("PDF-Dokument"));
    // Creating is allowed, but the fake desktop has no data for "zzq", so there is still no type.
    EXPECT_EQ(db.LocateApplicationForDocument(*record("D", "/a/b.zzq"), true, false), extNone);
}

// A new database with default types: PDF, e-mail, Word and Excel with their extensions.
TEST_F(ApplRegistration, NewDatabaseWithDefaultTypes)
{
    // The desktop's data must be complete before CreateNewDatabase, which makes the default types.
    // Its names differ on purpose from the expected ones: "Adobe PDF" becomes the type
    // "PDF-Dokument". The PDF type needs no program.
    knownType(QStringLiteral("pdf"), QStringLiteral("Adobe PDF"));
    knownType(QStringLiteral("docx"), QStringLiteral("Word 2007"), program(QStringLiteral("writer")));
    knownType(QStringLiteral("xlsx"), QStringLiteral("Excel 2007"), program(QStringLiteral("calc")));
    ASSERT_TRUE(db.CreateNewDatabase(true));
    db.Open();
    ASSERT_TRUE(db.GetConnected());
    QStringList names = db.ApplNameList();
    // Sorted, so that the check does not depend on the order in which the types were made.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("E-Mail"), QStringLiteral("Excel-Tabelle"),
                                  QStringLiteral("PDF-Dokument"), QStringLiteral("Word-Dokument")}));
    EXPECT_EQ(column(QStringLiteral("SELECT fileext FROM fileext WHERE applname='Excel-Tabelle' ORDER BY fileext")),
              (QStringList{QStringLiteral("csv"), QStringLiteral("xls"), QStringLiteral("xlsm")}));
}

}  // namespace
}  // namespace zv
