// Units: archive_db_comma_import (a comma text imported as new documents through its map file).

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QMap>

#include "archive/archive_db.h"
#include "database/dataaccess/dataset.h"
#include "foundation/date_text.h"
#include "foundation/exceptions.h"
#include "foundation/ui_seams.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

using test::Engine;

const QString kCheckText = QStringLiteral("überprüfe: fehlen Felder, sind Felder groß genug?");

// An archive that notes, each time its import mark ends, whether the mark was on.
class MarkedArchive : public TArchiveDB {
public:
    void EndDBImport() override
    {
        importEnds << DBImportRunning();
        TArchiveDB::EndDBImport();
    }

    QList<bool> importEnds;
};

// An open new archive on the engine with a stand-in for the macro language: private variables
// are kept by name and "{GetPrivVar:<name>}" reads them back; every text handed to the
// expander (the field defaults' too) is recorded, so a test sees what would have run.
class CommaPlace {
public:
    explicit CommaPlace(Engine engine) : place(engine)
    {
        if (!place.ready())
            return;
        archive = std::make_unique<MarkedArchive>();
        place.attach(*archive);
        EXPECT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        archive->OnSetPrivVar = [this](TCustomZeDatabase*, const QString& name, const QString& value, bool& stored) {
            EXPECT_TRUE(archive->DBImportRunning());
            privVars[name] = value;
            stored = true;
        };
        archive->OnConvertCmdStr = [this](TCustomZeDatabase*, const QString& src, QString& value) {
            macroTexts << src;
            if (src.contains(QStringLiteral("{Fehler}")))
                throw EZeError(QStringLiteral("Ausdruck nicht lesbar"));
            value = src;
            // The default of the receipt date.
            value.replace(QLatin1String("{Doc:CreateDate}"), DateToText(QDate(2024, 3, 5)));
            for (auto it = privVars.cbegin(); it != privVars.cend(); ++it)
                value.replace(QStringLiteral("{GetPrivVar:%1}").arg(it.key()), it.value());
        };
    }

    // Writes the comma text "<name>.csv" (bytes as given) and its map file; returns the comma text.
    QString files(const QString& name, const QByteArray& commaText, const QByteArray& mapText)
    {
        const QString csv = place.dir.filePath(name + QStringLiteral(".csv"));
        write(csv, commaText);
        write(place.dir.filePath(name + QStringLiteral(".map")), mapText);
        return csv;
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // The columns of the stored documents joined by "|", ordered by docid.
    QStringList documents(const QString& columns = QStringLiteral("applname, name, project, notes, doctype"))
    {
        auto q = archive->CreateFDQuery();
        q->Open(QStringLiteral("SELECT %1 FROM document ORDER BY docid").arg(columns));
        QStringList rows;
        for (; !q->Eof(); q->Next()) {
            QStringList values;
            for (int i = 0; i < q->FieldCount(); ++i)
                values << q->Fields(i).AsString();
            rows << values.join(u'|');
        }
        return rows;
    }

    // The texts of the dialogs shown, in order.
    QStringList dialogTexts() const
    {
        QStringList texts;
        for (const TaskDialogRequest& r : place.ui.dialogs())
            texts << r.text;
        return texts;
    }

    // Queues n answers.
    void answer(int modalResult, int n = 1)
    {
        for (int i = 0; i < n; ++i)
            place.ui.answer(modalResult);
    }

    test::ArchivePlace place;
    std::unique_ptr<MarkedArchive> archive;
    QMap<QString, QString> privVars;
    QStringList macroTexts;
};

class CommaImport : public ::testing::TestWithParam<Engine> {};

// Every line becomes a new document of type "D": columns by number, expressions of the map file
// over the values as private variables, OEM umlauts repaired, an empty value leaving the field
// alone. A value that holds "}" and a token is stored as it stands and never reaches the
// expander, whose only texts are the map file's expressions.
TEST_P(CommaImport, ImportsEveryLineThroughTheMap)
{
    CommaPlace p(GetParam());
    ASSERT_TRUE(p.archive);
    const QByteArray hostile = "x}{Exec:rm -rf ~}{y";
    const QString csv = p.files(QStringLiteral("daten"),
                                "\"Rechnung\",\"M\x81ller\",\"K\x94ln\",\"" + hostile + "\"\r\n"
                                "\"Brief\",\"\",\"Lieferanten\",\"Notiz\"\r\n",
                                "applname=0\r\nname=1\r\nproject={GetPrivVar:2}/{GetPrivVar:3}\r\nnotes=3\r\n");
    p.archive->ImportCommaText(csv);

    const QString stored = QString::fromLatin1(hostile);
    EXPECT_EQ(p.documents(), QStringList({QStringLiteral("Rechnung|Müller|Köln/%1|%1|D").arg(stored),
                                          QStringLiteral("Brief||Lieferanten/Notiz|Notiz|D")}));
    EXPECT_EQ(p.macroTexts.filter(QStringLiteral("GetPrivVar")),
              QStringList(2, QStringLiteral("{GetPrivVar:2}/{GetPrivVar:3}")));
    EXPECT_TRUE(p.macroTexts.filter(QStringLiteral("Exec")).isEmpty());
    EXPECT_TRUE(p.dialogTexts().isEmpty());
    EXPECT_FALSE(p.archive->DBImportRunning());
    EXPECT_NE(p.archive->QueryDoc().State(), dsInsert);
}

// A failing line is reported with its number and left out; Cancel in a warning or in the
// progress window stops at once, the records posted before stay and the pending one is dropped.
TEST_P(CommaImport, FailedLinesAndCancelKeepWhatWasPosted)
{
    CommaPlace p(GetParam());
    ASSERT_TRUE(p.archive);
    const QByteArray map = "applname=0\r\nname={Fehler}{GetPrivVar:1}\r\n";
    const QString failing = p.files(QStringLiteral("fehler"), "\"A\",\"eins\"\r\n\"B\",\"zwei\"\r\n", map);
    // Only the second line's expression fails.
    p.archive->OnConvertCmdStr = [&p](TCustomZeDatabase*, const QString& src, QString& value) {
        value = src;
        value.replace(QStringLiteral("{Fehler}"), QString());
        value.replace(QLatin1String("{Doc:CreateDate}"), DateToText(QDate(2024, 3, 5)));
        value.replace(QStringLiteral("{GetPrivVar:1}"), p.privVars.value(QStringLiteral("1")));
        if (value == u"zwei")
            throw EZeError(QStringLiteral("Ausdruck nicht lesbar"));
    };
    p.answer(mrOk);
    p.archive->ImportCommaText(failing);
    EXPECT_EQ(p.documents(QStringLiteral("applname, name")), QStringList{QStringLiteral("A|eins")});
    ASSERT_EQ(p.place.ui.dialogs().size(), 1u);
    EXPECT_EQ(p.place.ui.dialogs()[0].text, QStringLiteral("Datensatz 2 konnte nicht importiert werden."));
    EXPECT_EQ(p.place.ui.dialogs()[0].type, TMsgDlgType::mtError);

    // The second line lacks the mapped column: the import pass warns, Cancel ends it there.
    const QString shortLine = p.files(QStringLiteral("kurz"), "\"C\",\"drei\"\r\n\"D\"\r\n\"E\",\"fünf\"\r\n",
                                      "applname=0\r\nname=1\r\n");
    p.answer(mrCancel);
    p.archive->ImportCommaText(shortLine);
    EXPECT_EQ(p.dialogTexts().mid(1), QStringList{QStringLiteral("Daten in Quelle nicht gefunden.")});
    EXPECT_EQ(p.documents(QStringLiteral("applname, name")),
              QStringList({QStringLiteral("A|eins"), QStringLiteral("C|drei")}));
    EXPECT_NE(p.archive->QueryDoc().State(), dsInsert);
    EXPECT_FALSE(p.archive->DBImportRunning());

    // The cancel button is tested once per line in each pass: the fifth test is the second line
    // of the import pass of three lines.
    const QString three = p.files(QStringLiteral("drei"), "\"F\",\"x\"\r\n\"G\",\"y\"\r\n\"H\",\"z\"\r\n",
                                  "applname=0\r\nname=1\r\n");
    p.place.ui.cancelProgressAtCheck(5);
    p.archive->ImportCommaText(three);
    EXPECT_EQ(p.documents(QStringLiteral("applname")),
              QStringList({QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("F")}));
    EXPECT_EQ(p.place.ui.progressWindows().back()->cancelChecks, 5);
    EXPECT_FALSE(p.archive->DBImportRunning());
}

INSTANTIATE_TEST_SUITE_P(Engines, CommaImport,
                         ::testing::Values(Engine::SQLite, Engine::SQLiteEncrypted, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

struct WarningCase {
    const char* what;
    QByteArray commaText;
    QByteArray mapText;
    QStringList warnings;  // in order, each answered with OK
    QStringList names;     // "name" of the stored documents
};

// The check pass compares a column with the map values as text and passes over empty values and
// columns a map expression reads; the import pass still reads a column written "03".
TEST(CommaImportWarnings, CheckAndImportPassWarnAsTheMapSays)
{
    const QString notTaken = QStringLiteral("Feld %1=%2 wird nicht übernommen, keine Zuordnung in .map oder "
                                            "Datenfeld im Archiv nicht vorhanden.\r\nDatensatz-Nr.: %3");
    const QString longValue(31, u'k');
    const std::vector<WarningCase> cases = {
        {"unmapped columns", "\"A\",\"M\xfcller\",\"x\"", "name=1",
         {notTaken.arg(0).arg("A").arg(1), notTaken.arg(2).arg("x").arg(1)}, {QStringLiteral("Müller")}},
        {"a leading zero maps only in the import pass", "\"a\",\"\",\"\",\"Zahl\"", "name=03",
         {notTaken.arg(0).arg("a").arg(1), notTaken.arg(3).arg("Zahl").arg(1)}, {QStringLiteral("Zahl")}},
        {"columns read by expressions", "\"P\",\"Q\",\"R\"", "name={GetPrivVar:0}{GetPrivVar:1}\r\nproject={Fmt:2,x}",
         {}, {QStringLiteral("PQ")}},
        {"too long for the field; memo fields take any length",
         "\"Name\",\"kurz\",\"\"\r\n\"Name\",\"" + longValue.toLatin1() + "\",\"" + QByteArray(300, 'n') + "\"",
         "name=0\r\ncategory=1\r\nnotes=2",
         {QStringLiteral("Datenfeld zu kurz: category\r\nDaten aus Quelle: \"%1\"\r\nFeldlänge: 30\r\nDatensatz-Nr.: 2")
              .arg(longValue)},
         {QStringLiteral("Name"), QStringLiteral("Name")}},
        {"a map line for a field the archive lacks", "\"Name\",\"wert\"", "name=0\r\nnosuchfield=1",
         {notTaken.arg(1).arg("wert").arg(1)}, {QStringLiteral("Name")}},
        {"a mapped column beyond the values", "\"\",\"\"", "name=5",
         {QStringLiteral("Daten in Quelle nicht gefunden.")}, {QString()}},
        {"the first map line of a name decides its column", "\"a\",\"b\"", "name=5\r\nname=1",
         {notTaken.arg(0).arg("a").arg(1), QStringLiteral("Daten in Quelle nicht gefunden.\r\nDatensatz-Nr.: 1"),
          QStringLiteral("Daten in Quelle nicht gefunden."), QStringLiteral("Daten in Quelle nicht gefunden.")},
         {QString()}},
        {"the first map line with the column's number decides, even one without a name", "\"a\",\"b\"",
         "=1\r\nname=1", {notTaken.arg(0).arg("a").arg(1), notTaken.arg(1).arg("b").arg(1)}, {QStringLiteral("b")}},
        {"blanks around a column number make it no column in either pass", "\"a\",\"b\"", "applname=0 \r\nname= 1",
         {notTaken.arg(0).arg("a").arg(1), notTaken.arg(1).arg("b").arg(1),
          QStringLiteral("Daten in Quelle nicht gefunden."), QStringLiteral("Daten in Quelle nicht gefunden.")},
         {QString()}},
    };
    for (const WarningCase& c : cases) {
        SCOPED_TRACE(c.what);
        CommaPlace p(Engine::SQLite);
        ASSERT_TRUE(p.archive);
        p.answer(mrOk, static_cast<int>(c.warnings.size()));
        p.archive->ImportCommaText(p.files(QStringLiteral("warnungen"), c.commaText, c.mapText));
        EXPECT_EQ(p.dialogTexts(), c.warnings);
        for (const TaskDialogRequest& r : p.place.ui.dialogs()) {
            EXPECT_EQ(r.type, TMsgDlgType::mtWarning);
            EXPECT_EQ(r.buttons, TMsgDlgButtons({TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}));
            EXPECT_EQ(r.helpContext, 0);
        }
        EXPECT_EQ(p.documents(QStringLiteral("name")), c.names);
    }
}

// Cancel in a warning of the check pass stops before anything is stored.
TEST(CommaImportWarnings, CancelInTheCheckPassImportsNothing)
{
    CommaPlace p(Engine::SQLite);
    ASSERT_TRUE(p.archive);
    p.answer(mrCancel);
    p.archive->ImportCommaText(p.files(QStringLiteral("abbruch"), "\"A\",\"B\"\r\n\"C\",\"D\"", "name=1"));
    EXPECT_EQ(p.place.ui.dialogs().size(), 1u);
    EXPECT_TRUE(p.documents().isEmpty());
    EXPECT_EQ(p.place.ui.progressWindows().back()->cancelChecks, 1);
    EXPECT_FALSE(p.archive->DBImportRunning());
}

struct ReadingCase {
    const char* what;
    QByteArray commaText;
    QStringList names;
};

// A byte-order mark chooses the encoding, else Windows-1252; OEM umlauts arrive as the German
// letters; quotes and commas inside a value stay part of it; any line break ends a line.
TEST(CommaImportReading, EncodingsSplittingAndLineBreaks)
{
    const std::vector<ReadingCase> cases = {
        {"Windows-1252", "\"Gr\xfc\xdf" "e\",\"x\"", {QStringLiteral("Grüße|x")}},
        {"UTF-8 without mark is read as Windows-1252", "\"Gr\xc3\xbc\",\"x\"", {QStringLiteral("GrÃ¼|x")}},
        {"OEM umlauts", "\"M\x81ller \x84\x94\xe1 \x8e\x99\x9a\",\"x\"", {QStringLiteral("Müller äöß ÄÖÜ|x")}},
        {"UTF-8 with mark", "\xef\xbb\xbf\"Gr\xc3\xbc\xc3\x9f" "e\",\"x\"", {QStringLiteral("Grüße|x")}},
        {"UTF-16 with mark",
         QByteArray("\xff\xfe", 2) + QByteArray(reinterpret_cast<const char*>(u"\"Grüße\",\"x\""), 22),
         {QStringLiteral("Grüße|x")}},
        {"quotes and commas in values", "\"Sag \"Hallo\"\",\"a,b\"", {QStringLiteral("Sag \"Hallo\"|a,b")}},
        {"line breaks of every kind", "\"a\",\"1\"\r\"b\",\"2\"\n\"c\",\"3\"\r\n\"d\",\"4\"",
         {QStringLiteral("a|1"), QStringLiteral("b|2"), QStringLiteral("c|3"), QStringLiteral("d|4")}},
    };
    for (const ReadingCase& c : cases) {
        SCOPED_TRACE(c.what);
        CommaPlace p(Engine::SQLite);
        ASSERT_TRUE(p.archive);
        p.archive->ImportCommaText(p.files(QStringLiteral("lesen"), c.commaText, "name=0\r\nproject=1"));
        EXPECT_EQ(p.documents(QStringLiteral("name, project")), c.names);
        EXPECT_TRUE(p.dialogTexts().isEmpty());
    }
}

// One step per line in each pass, the top text naming the pass, the file name below; the map
// file may fill doctype.
TEST(CommaImportProgress, TwoStepsPerLineAndTheMapsDocType)
{
    CommaPlace p(Engine::SQLite);
    ASSERT_TRUE(p.archive);
    QByteArray lines;
    for (int i = 1; i <= 10; ++i)
        lines += "\"Notiz " + QByteArray::number(i) + "\",\"N\"\r\n";
    const QString csv = p.files(QStringLiteral("zehn"), lines, "name=0\r\ndoctype=1");
    p.archive->ImportCommaText(csv);

    EXPECT_EQ(p.documents(QStringLiteral("doctype")), QStringList(10, QStringLiteral("N")));
    ASSERT_EQ(p.place.ui.progressWindows().size(), 1u);
    const test::ProgressRecord& progress = *p.place.ui.progressWindows().front();
    EXPECT_TRUE(progress.request.showCancelButton);
    EXPECT_FALSE(progress.request.showNow);
    EXPECT_TRUE(progress.shown);
    EXPECT_EQ(progress.maximum, 20);
    std::vector<int> steps(20);
    for (int i = 0; i < 20; ++i)
        steps[i] = i + 1;
    EXPECT_EQ(progress.positions, steps);
    EXPECT_EQ(progress.topLabels, QStringList({kCheckText, QStringLiteral("Importiere Daten...")}));
    EXPECT_EQ(progress.bottomLabels, QStringList{csv});
}

// Without the macro expander, or without a setter of private variables (none assigned, or one
// that has nowhere to store the value), a map expression shows the internal error and stops
// before it runs over values never stored; the record of the line is dropped and nothing is
// stored.
TEST(CommaImportErrors, MissingHandlersStopTheImport)
{
    enum class Setter { Stores, Missing, CannotStore };
    const struct {
        bool expander;
        Setter setter;
        const char* text;
    } cases[] = {
        {false, Setter::Stores, "Interner Fehler. FOnConvertCmdStr = nil"},
        {true, Setter::Missing, "Interner Fehler. FOnSetPrivVar = nil"},
        {true, Setter::CannotStore, "Interner Fehler. FOnSetPrivVar = nil"},
        {false, Setter::Missing, "Interner Fehler. FOnConvertCmdStr = nil"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CommaPlace p(Engine::SQLite);
        ASSERT_TRUE(p.archive);
        if (!c.expander)
            p.archive->OnConvertCmdStr = nullptr;
        if (c.setter == Setter::Missing)
            p.archive->OnSetPrivVar = nullptr;
        if (c.setter == Setter::CannotStore)
            p.archive->OnSetPrivVar = [](TCustomZeDatabase*, const QString&, const QString&, bool& stored) {
                stored = false;
            };
        p.answer(mrOk);
        p.archive->ImportCommaText(
            p.files(QStringLiteral("ohne"), "\"A\",\"B\"\r\n\"C\",\"D\"", "applname=0\r\nname={GetPrivVar:1}"));
        EXPECT_EQ(p.dialogTexts(), QStringList{QString::fromUtf8(c.text)});
        EXPECT_EQ(p.place.ui.dialogs()[0].type, TMsgDlgType::mtError);
        EXPECT_TRUE(p.macroTexts.filter(QStringLiteral("GetPrivVar")).isEmpty());
        EXPECT_TRUE(p.documents().isEmpty());
        EXPECT_NE(p.archive->QueryDoc().State(), dsInsert);
        EXPECT_FALSE(p.archive->DBImportRunning());
    }
}

// A comma text or map file that is missing or cannot be read raises the file error after the
// import mark ended, the mark having been set before the files were read; nothing is imported
// and nothing is asked.
TEST(CommaImportErrors, UnreadableFilesRaise)
{
    CommaPlace p(Engine::SQLite);
    ASSERT_TRUE(p.archive);
    const QString noMap = p.place.dir.filePath(QStringLiteral("ohnemap.csv"));
    CommaPlace::write(noMap, "\"A\"");
    const QString folderMap = p.place.dir.filePath(QStringLiteral("ordner.csv"));
    CommaPlace::write(folderMap, "\"A\"");
    ASSERT_TRUE(QDir(p.place.dir.path()).mkdir(QStringLiteral("ordner.map")));
    const QString missing = p.place.dir.filePath(QStringLiteral("fehlt.csv"));
    const struct {
        QString file;
        QString error;
    } cases[] = {
        {missing, QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(missing)},
        {noMap, QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(p.place.dir.filePath("ohnemap.map"))},
        {folderMap,
         QStringLiteral("Die Datei \"%1\" konnte nicht gelesen werden.").arg(p.place.dir.filePath("ordner.map"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        p.archive->importEnds.clear();
        EXPECT_EQ(test::errorOf([&] { p.archive->ImportCommaText(c.file); }), c.error);
        EXPECT_EQ(p.archive->importEnds, QList<bool>{true});
        EXPECT_FALSE(p.archive->DBImportRunning());
    }
    EXPECT_TRUE(p.documents().isEmpty());
    EXPECT_TRUE(p.place.ui.dialogs().empty());
}

}  // namespace
}  // namespace zv
