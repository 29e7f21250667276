// Units: archive_db_exchange (the exchange package of the current result).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include "archive/archive_db.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dataaccess/saved_dataset.h"
#include "foundation/date_text.h"
#include "foundation/exceptions.h"
#include "foundation/files/zip_archive.h"
#include "foundation/platform/accounts.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/registry.h"
#include "foundation/ui_seams.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

using test::bytesOf;
using test::Engine;
using test::filesBelow;

// The UTF-8 byte-order mark that Export.ini, Error.log and Readme.txt are expected to begin with.
const QByteArray kBom("\xEF\xBB\xBF");
// The fixed order lets tests compare the rows of a package as a plain list.
const QString kAllDocuments = QStringLiteral("SELECT * FROM document ORDER BY docid");

// A document row; fileName is relative to the place's folder unless it is an address or empty.
struct Doc {
    int docID;
    const char* docType;
    const char* project;
    const char* name;
    const char* fileName;
    const char* content;  // null: the file does not exist
};

// An open new archive on the engine, with its work folder and a folder for the packages.
class ExchangeFixture {
protected:
    // The engine comes in as an argument and no gtest class is a base here, so both the
    // parameterised and the SQLite fixture can inherit this one.
    explicit ExchangeFixture(Engine engine) : place(engine) {}

    // Returns void because ASSERT_TRUE needs it; the derived fixtures call it from SetUp, where a
    // fatal failure skips the test body.
    void open()
    {
        ASSERT_TRUE(place.ready());
        // WorkFolder is shared state outside the fixture. It carries its closing slash because
        // folder names are appended to it directly, as in "<WorkFolder>zeexc/".
        WorkFolder = place.dir.filePath(QStringLiteral("Arbeit")) + u'/';
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
    }

    // Inserts the rows, writes the files that are to exist, and then runs the query, since the
    // package is made from the archive's current result and not from the table.
    void addDocuments(const std::vector<Doc>& docs)
    {
        for (const Doc& d : docs) {
            QString fileName = QString::fromUtf8(d.fileName);
            if (!fileName.isEmpty() && !fileName.contains(QStringLiteral("://")))
                fileName = place.dir.filePath(fileName);
            // With null content the row still gets its full path, which gives a document whose
            // file is missing.
            if (d.content) {
                QDir().mkpath(QFileInfo(fileName).absolutePath());
                QFile f(fileName);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(d.content);
            }
            // The values follow the order of the placeholders, where name comes before project; in
            // Doc the project comes first. Swapping them would compile and fill the wrong columns.
            archive->Connection().ExecSQL(
                QStringLiteral("INSERT INTO document (docid, applname, doctype, name, project, filename) "
                               "VALUES (:parID, 'Datei', :parType, :parName, :parProject, :parFile)"),
                {d.docID, QString::fromUtf8(d.docType), QString::fromUtf8(d.name), QString::fromUtf8(d.project),
                 fileName});
        }
        archive->ExecuteQueryDoc(kAllDocuments, semOpen);
    }

    QString target(const QString& name = QStringLiteral("Paket.zeexc")) const
    {
        return place.dir.filePath(QStringLiteral("Ausgabe/") + name);
    }

    // Unpacks the package into a new folder and returns that folder.
    QString unpack(const QString& package)
    {
        // The counter gives each call a folder of its own (Entpackt1, Entpackt2), so files from an
        // earlier package cannot hide that a later one lacks them.
        const QString folder = place.dir.filePath(QStringLiteral("Entpackt%1").arg(++m_unpacked));
        UnzipFiles(package, folder, QStringLiteral("*.*"), true, true, nullptr);
        return folder + u'/';
    }

    // "docid|filename" of every row of a saved dataset.
    static QStringList rowsOf(const QString& adbFile)
    {
        // A memory table reads the saved file without the archive's connection, so the rows can
        // come from nowhere but the package.
        TFDMemTable table;
        table.LoadFromFile(adbFile);
        QStringList rows;
        for (table.First(); !table.Eof(); table.Next())
            rows << table.FieldByName(QStringLiteral("docid")).AsString() + u'|' +
                        table.FieldByName(QStringLiteral("filename")).AsString();
        return rows;
    }

    // Nothing of a package run is left: no work folder, no half-written package beside the target.
    void expectNoLeftovers()
    {
        // The pattern also catches work folders with a suffix after "zeexc". The half-written
        // package has a name starting with a dot, which Unix treats as hidden, so the listing
        // below needs QDir::Hidden to see it.
        EXPECT_EQ(QDir(WorkFolder).entryList({QStringLiteral("zeexc*")}, QDir::AllEntries), QStringList());
        EXPECT_EQ(QDir(place.dir.filePath(QStringLiteral("Ausgabe")))
                      .entryList({QStringLiteral(".~*")}, QDir::AllEntries | QDir::Hidden),
                  QStringList());
    }

    // Comes before archive, which is built from it and has to be destroyed first.
    test::ArchivePlace place;
    std::unique_ptr<TArchiveDB> archive = place.archive();

private:
    int m_unpacked = 0;
};

// A file of a project tree, a note, a web address, a file that is missing and a file already
// named after its docid.
const std::vector<Doc> kMixedDocuments = {
    {1, "D", "Kunden\\Meier", "Brief an Meier", "quellen/Brief.pdf", "brief"},
    {2, "O", "", "Notiz", "", nullptr},
    {3, "W", "", "Netz", "https://example.org/seite", nullptr},
    {4, "D", "", "Verloren", "quellen/fehlt.pdf", nullptr},
    {5, "D", "", "Rechnung", "quellen/5-Rechnung.pdf", "rechnung"},
};

class ExchangeOnEngine : public ExchangeFixture, public ::testing::TestWithParam<Engine> {
protected:
    // GetParam is static in gtest and its value is set before the fixture is built, so it can be
    // read here although the TestWithParam base is constructed after ExchangeFixture.
    ExchangeOnEngine() : ExchangeFixture(GetParam()) {}
    void SetUp() override { open(); }
};

// The result's rows with their columns reach Document.adb; the file names point into the package,
// a missing file's is empty, those of documents without a file stay; every document gets its
// protocol entry.
TEST_P(ExchangeOnEngine, ResultRowsGoIntoTheDatasetFile)
{
    // Needed for the history rows counted at the end of the test.
    place.config.CreateProtocol = true;
    addDocuments(kMixedDocuments);
    // The target's folder has to exist beforehand, because making a package does not create it.
    QDir().mkpath(place.dir.filePath(QStringLiteral("Ausgabe")));
    // Answers the question raised by document 4, whose file is missing; without a Yes no package
    // would be written.
    place.ui.answer(mrYes);
    archive->CreateArchiveExchange(target(), QStringLiteral("Übergabe"));

    const QString root = unpack(target());
    // Document 1 gets its project as folders and its docid as prefix. Document 5 keeps
    // "5-Rechnung.pdf", which already starts with its number. The empty name of 4 marks the
    // missing file, that of 2 was empty from the start.
    EXPECT_EQ(rowsOf(root + QStringLiteral("Document.adb")),
              QStringList({QStringLiteral("1|{temppath}/Kunden/Meier/1-Brief.pdf"), QStringLiteral("2|"),
                           QStringLiteral("3|https://example.org/seite"), QStringLiteral("4|"),
                           QStringLiteral("5|{temppath}/5-Rechnung.pdf")}));
    TFDMemTable table;
    table.LoadFromFile(root + QStringLiteral("Document.adb"));
    ASSERT_EQ(table.FieldCount(), archive->QueryDoc().FieldCount());
    // Compared in lower case, since engines differ in how they report column names; Firebird, for
    // one, gives unquoted names in capitals.
    for (int i = 0; i < table.FieldCount(); ++i)
        EXPECT_EQ(table.Fields(i).FieldName().toLower(), archive->QueryDoc().Fields(i).FieldName().toLower());
    table.First();
    EXPECT_EQ(table.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("Brief an Meier"));
    EXPECT_EQ(table.FieldByName(QStringLiteral("project")).AsString(), QStringLiteral("Kunden\\Meier"));

    // The archive's own rows keep their file names.
    EXPECT_EQ(archive->Connection().ExecSQLScalar(QStringLiteral("SELECT filename FROM document WHERE docid=1")).toString(),
              place.dir.filePath(QStringLiteral("quellen/Brief.pdf")));
    // Five entries for five documents: those without a file and the one whose file is missing are
    // recorded too.
    EXPECT_EQ(archive->Connection()
                  .ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM history WHERE protocol=:parText"),
                                 {QStringLiteral("Dokument in Austauschdatei \"Paket.zeexc\" kopiert")})
                  .toInt(),
              5);
    expectNoLeftovers();
}

// The engine's name becomes part of the test name, so engineName has to return letters, digits and
// underscores only, and a different text for each engine, as gtest demands.
INSTANTIATE_TEST_SUITE_P(Engines, ExchangeOnEngine,
                         ::testing::Values(Engine::SQLite, Engine::SQLiteEncrypted, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

class ExchangeOnSQLite : public ExchangeFixture, public ::testing::Test {
protected:
    ExchangeOnSQLite() : ExchangeFixture(Engine::SQLite) {}
    void SetUp() override
    {
        open();
        // Made for each test here, so that tests can name a target at once; the parameterised
        // fixture leaves this to its test.
        QDir().mkpath(place.dir.filePath(QStringLiteral("Ausgabe")));
    }

    // The lines of Export.ini after its byte-order mark.
    static QStringList iniLines(const QString& root)
    {
        const QByteArray bytes = bytesOf(root + QStringLiteral("Export.ini"));
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(bytes.startsWith(kBom));
        // The mark is cut off by its length of three bytes before decoding, otherwise it would
        // stick to "[Info]". Skipping empty parts drops the piece after the last line break.
        return QString::fromUtf8(bytes.mid(kBom.size())).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    static QString iniValue(const QStringList& lines, const QString& key)
    {
        for (const QString& line : lines) {
            // The equals sign belongs to the match: without it "FileCreate" would also fit the
            // line of "FileCreateF", and which one was found would depend on their order.
            if (line.startsWith(key + u'='))
                return line.mid(key.size() + 1);
        }
        // Keeps a key that is absent apart from one with an empty value, which is a valid result
        // for Comment.
        return QStringLiteral("<fehlt>");
    }
};

// The package's entries, files, information and texts, with a German locale.
TEST_F(ExchangeOnSQLite, PackageHoldsFilesInformationAndTexts)
{
    struct GermanLocale {
        // A default-constructed QLocale is a copy of the current default, and members are
        // initialized before the constructor's body runs, so this holds the locale from before the
        // switch.
        QLocale previous;
        GermanLocale() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
        // Runs on every way out of the test, including a failed ASSERT, so later tests do not
        // inherit the German locale.
        ~GermanLocale() { QLocale::setDefault(previous); }
    } german;
    place.config.MakerWebAddress = QStringLiteral("https://www.example.org");
    place.config.MakerReadMeNotice = QStringLiteral("Alle Rechte vorbehalten.");
    addDocuments(kMixedDocuments);
    place.ui.answer(mrYes);
    // A second of slack on either side allows for a creation time that is stored with less
    // precision than the clock gives.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    archive->CreateArchiveExchange(target(), QStringLiteral("Für den\r\nSteuerberater"));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    const QString root = unpack(target());
    // Five documents give two document files: 2 and 3 have none to copy and the file of 4 is
    // missing.
    EXPECT_EQ(filesBelow(root), QStringList({QStringLiteral("Document.adb"), QStringLiteral("Document/5-Rechnung.pdf"),
                                             QStringLiteral("Document/Kunden/Meier/1-Brief.pdf"),
                                             QStringLiteral("Error.log"), QStringLiteral("Export.ini"),
                                             QStringLiteral("Readme.txt")}));
    EXPECT_EQ(bytesOf(root + QStringLiteral("Document/Kunden/Meier/1-Brief.pdf")), "brief");
    EXPECT_EQ(bytesOf(root + QStringLiteral("Document/5-Rechnung.pdf")), "rechnung");

    const QStringList lines = iniLines(root);
    QStringList keys;
    // The keys are collected in file order, so the comparison checks their sequence too. "[Info]"
    // has no equals sign, and section then returns the whole line.
    for (const QString& line : lines)
        keys << line.section(u'=', 0, 0);
    EXPECT_EQ(keys, QStringList({QStringLiteral("[Info]"), QStringLiteral("ProgramName"), QStringLiteral("Version"),
                                 QStringLiteral("SourceTable"), QStringLiteral("DocRecCnt"), QStringLiteral("CopyError"),
                                 QStringLiteral("DocErrCnt"), QStringLiteral("FileCreate"), QStringLiteral("FileCreateF"),
                                 QStringLiteral("UserName"), QStringLiteral("Info"), QStringLiteral("SourceFile"),
                                 QStringLiteral("Comment"), QStringLiteral("WebSite")}));
    // The missing file of document 4 counts in DocErrCnt and leaves CopyError at 0; that one is
    // set when a copy itself fails.
    const struct {
        const char* key;
        QString value;
    } values[] = {
        {"ProgramName", QStringLiteral("Zevara")},
        {"Version", ProcessIdentity().ProgramVersion},
        {"SourceTable", QStringLiteral("document")},
        {"DocRecCnt", QStringLiteral("5")},
        {"CopyError", QStringLiteral("0")},
        {"DocErrCnt", QStringLiteral("1")},
        {"UserName", GetWinUserName()},
        {"SourceFile", place.fileName},
        {"Comment", QStringLiteral("Für den Steuerberater")},  // its line break becomes a blank
        {"WebSite", QStringLiteral("https://www.example.org")},
    };
    for (const auto& v : values)
        EXPECT_EQ(iniValue(lines, QLatin1String(v.key)), v.value) << v.key;
    // If both were empty, the comparison of Version above would pass without proving anything.
    EXPECT_FALSE(ProcessIdentity().ProgramVersion.isEmpty());

    const QString created = iniValue(lines, QStringLiteral("FileCreate"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$")).match(created).hasMatch())
        << created.toStdString();
    const QString createdF = iniValue(lines, QStringLiteral("FileCreateF"));
    EXPECT_FALSE(createdF.contains(u',')) << createdF.toStdString();
    bool isNumber = false;
    const double dayNumber = createdF.toDouble(&isNumber);
    EXPECT_TRUE(isNumber) << createdF.toStdString();
    // The day number has to lie between the two times taken around the call, which ties the value
    // to this run and not merely to a valid format.
    EXPECT_GE(dayNumber, DateTimeToDayNumber(before));
    EXPECT_LE(dayNumber, DateTimeToDayNumber(after));
    const QString stamp = iniValue(lines, QStringLiteral("Info"));
    EXPECT_TRUE(stamp.startsWith(u'[') && stamp.endsWith(u']') && !stamp.contains(QStringLiteral(", ZE ")))
        << stamp.toStdString();

    // One line for document 4, with the full path from the archive row rather than a path inside
    // the package. Documents 2 and 3 are no errors and do not appear.
    EXPECT_EQ(bytesOf(root + QStringLiteral("Error.log")),
              kBom + QStringLiteral("\"%1\" wurde nicht gefunden.\r\n")
                         .arg(place.dir.filePath(QStringLiteral("quellen/fehlt.pdf")))
                         .toUtf8());
    EXPECT_EQ(bytesOf(root + QStringLiteral("Readme.txt")),
              kBom + QByteArray("Zevara https://www.example.org\r\nAlle Rechte vorbehalten.\r\n"
                                "Archiv mit Dokumentdateien *.zeexc\r\nSiehe auch Export.ini\r\n"
                                "Beschreibung https://www.example.org\r\n"));

    // The missing file is asked about, with the link to its help page; no comment prompt.
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    const TaskDialogRequest& question = place.ui.dialogs().front();
    EXPECT_EQ(question.title, QStringLiteral("Fortfahren?"));
    EXPECT_EQ(question.text, QStringLiteral("Der Kopiervorgang wurde abgebrochen oder ist unvollständig.\n"
                                            "<a href=\"helpcontext:506\">1 Dokument(e) ohne verknüpfte Datei</a>.\n"
                                            "Möchten Sie trotzdem fortfahren?"));
    EXPECT_EQ(question.type, TMsgDlgType::mtWarning);
    EXPECT_EQ(question.buttons, (TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}));
    EXPECT_EQ(question.defaultButton, TMsgDlgBtn::mbNo);
    EXPECT_TRUE(place.ui.inputRequests().empty());

    // One window for the package, one for the batch copy.
    ASSERT_EQ(place.ui.progressWindows().size(), 2u);
    const test::ProgressRecord& progress = *place.ui.progressWindows().at(0);
    EXPECT_EQ(progress.captions.value(0), QStringLiteral("Archiv mit Dokumentdateien"));
    EXPECT_EQ(progress.request.maximum, 20);
    EXPECT_TRUE(progress.request.showCancelButton);
    EXPECT_TRUE(progress.shown);
    // Skips the label at index 0 and compares the next seven: one per document, then the two
    // stages that follow the row loop.
    EXPECT_EQ(progress.topLabels.mid(1, 7),
              QStringList({QStringLiteral("1 von 5"), QStringLiteral("2 von 5"), QStringLiteral("3 von 5"),
                           QStringLiteral("4 von 5"), QStringLiteral("5 von 5"), QStringLiteral("Dateien kopieren"),
                           QStringLiteral("Komprimieren")}));
    EXPECT_TRUE(progress.bottomLabels.contains(QStringLiteral("(Hinweis: Fortschrittsbalken bewegt sich länger nicht)")));
    EXPECT_EQ(place.ui.progressWindows().at(1)->request.topText, QStringLiteral("Dokumentdateien kopieren"));
    expectNoLeftovers();
}

// Files go to "<docid>-<name>" below their project's folders; values that would climb out of the
// package's document folder, or break a name into levels, stay inside it.
TEST_F(ExchangeOnSQLite, FileNamesStayInsideTheDocumentFolder)
{
    // Levels made of dots and a leading slash are dropped and colons removed: "..\..\etc" leaves
    // "etc", "C:\Ablage" leaves "C/Ablage". A separator inside a file name goes too, so
    // "a\..\b.pdf" becomes "a..b.pdf". The docid is put in front unless the name starts with that
    // same number: "9-fertig.pdf" stays as it is for document 9 and becomes "10-9-fertig.pdf" for
    // 10. The files with a colon or a backslash in their name need a file system that permits
    // these.
    const struct {
        Doc doc;
        const char* entry;  // below "Document/"
    } cases[] = {
        {{1, "D", "Kunden\\Meier", "Baum", "q1/Brief.pdf", "1"}, "Kunden/Meier/1-Brief.pdf"},
        {{2, "D", "Kunden\\Meier", "Gleicher Name", "q2/Brief.pdf", "2"}, "Kunden/Meier/2-Brief.pdf"},
        {{3, "D", "..\\..\\etc", "Aufstieg", "q3/passwd", "3"}, "etc/3-passwd"},
        {{4, "D", "../../oben", "Aufstieg", "q4/a.pdf", "4"}, "oben/4-a.pdf"},
        {{5, "D", "/absolut/pfad", "Absolut", "q5/a.pdf", "5"}, "absolut/pfad/5-a.pdf"},
        {{6, "D", "..", "Nur hinauf", "q6/a.pdf", "6"}, "6-a.pdf"},
        {{7, "D", "C:\\Ablage", "Laufwerk", "q7/x:y.pdf", "7"}, "C/Ablage/7-xy.pdf"},
        {{8, "D", "", "Rückstrich", "q8/a\\..\\b.pdf", "8"}, "8-a..b.pdf"},
        {{9, "D", "", "Schon benannt", "q9/9-fertig.pdf", "9"}, "9-fertig.pdf"},
        {{10, "D", "", "Fremde Nummer", "q10/9-fertig.pdf", "10"}, "10-9-fertig.pdf"},
    };
    // All cases go into one package, so that documents 1 and 2, with the same project and the same
    // file name, would overwrite each other if the docid were not in front.
    std::vector<Doc> docs;
    for (const auto& c : cases)
        docs.push_back(c.doc);
    addDocuments(docs);
    archive->CreateArchiveExchange(target(), QStringLiteral("x"));

    const QString root = unpack(target());
    QStringList expected{QStringLiteral("Document.adb"), QStringLiteral("Error.log"), QStringLiteral("Export.ini"),
                         QStringLiteral("Readme.txt")};
    QStringList expectedRows;
    for (const auto& c : cases) {
        const QString entry = QLatin1String(c.entry);
        expected << QStringLiteral("Document/") + entry;
        expectedRows << QStringLiteral("%1|{temppath}/%2").arg(c.doc.docID).arg(entry);
        // The content of a file is its docid, so two files swapped under the right names would be
        // noticed.
        EXPECT_EQ(bytesOf(root + QStringLiteral("Document/") + entry), QByteArray(c.doc.content)) << c.entry;
    }
    // Entries were added in document order, while the list they are compared with is sorted by
    // path.
    expected.sort();
    EXPECT_EQ(filesBelow(root), expected);
    EXPECT_EQ(rowsOf(root + QStringLiteral("Document.adb")), expectedRows);
    // Where the climbing or absolute projects would have landed: beside the archive, in the work
    // folder, or at the root. filePath returns "/absolut" unchanged because it is absolute
    // already.
    for (const char* outside : {"etc", "oben", "Arbeit/etc", "Arbeit/oben", "/absolut"})
        EXPECT_FALSE(QFileInfo::exists(place.dir.filePath(QLatin1String(outside)))) << outside;
    // No file is missing and none failed to copy, so there is nothing to ask.
    EXPECT_TRUE(place.ui.dialogs().empty());
    expectNoLeftovers();
}

// An empty result of the archive table: an empty dataset, no document folder, an empty error log
// and no question; the comment is asked for, and a cancelled prompt leaves it empty. A second
// package replaces the first.
TEST_F(ExchangeOnSQLite, EmptyResultOfTheArchiveTable)
{
    // The new archive has no row in docarch, so asking for document 1 there gives an empty result.
    test::showDocumentRow(*archive, dtsDocArchive, 1);
    // A nullopt answer is a cancelled prompt. The prompt appears because the comment passed below
    // is empty; the tests that pass a text see none.
    place.ui.answerInput(std::nullopt);
    archive->CreateArchiveExchange(target(), QString());

    QString root = unpack(target());
    EXPECT_EQ(filesBelow(root), QStringList({QStringLiteral("Document.adb"), QStringLiteral("Error.log"),
                                             QStringLiteral("Export.ini"), QStringLiteral("Readme.txt")}));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("Document")));
    EXPECT_EQ(rowsOf(root + QStringLiteral("Document.adb")), QStringList());
    // The log is written even without errors and then holds nothing but the mark.
    EXPECT_EQ(bytesOf(root + QStringLiteral("Error.log")), kBom);
    QStringList lines = iniLines(root);
    EXPECT_EQ(iniValue(lines, QStringLiteral("SourceTable")), QStringLiteral("docarch"));
    EXPECT_EQ(iniValue(lines, QStringLiteral("DocRecCnt")), QStringLiteral("0"));
    EXPECT_EQ(iniValue(lines, QStringLiteral("DocErrCnt")), QStringLiteral("0"));
    EXPECT_EQ(iniValue(lines, QStringLiteral("Comment")), QString());
    EXPECT_TRUE(place.ui.dialogs().empty());
    ASSERT_EQ(place.ui.inputRequests().size(), 1u);
    EXPECT_EQ(place.ui.inputRequests().at(0).caption, QStringLiteral("Optionale Information"));
    EXPECT_EQ(place.ui.inputRequests().at(0).prompt, QStringLiteral("Kommentar"));
    EXPECT_EQ(place.ui.inputRequests().at(0).text, QString());

    place.ui.answerInput(QStringLiteral("Zweiter Lauf"));
    archive->CreateArchiveExchange(target(), QString());
    // Unpacked into a new folder, so the comment read next comes from the second package; the
    // first one would have shown an empty comment.
    root = unpack(target());
    lines = iniLines(root);
    EXPECT_EQ(iniValue(lines, QStringLiteral("Comment")), QStringLiteral("Zweiter Lauf"));
    expectNoLeftovers();
}

// A copy that fails (here a project folder named like a file already packed) is asked about and
// recorded as CopyError; the files that could be copied are in the package.
TEST_F(ExchangeOnSQLite, CopyErrorIsAskedAboutAndRecorded)
{
    // Document 5 has no project and is copied to "Document/5-foo". Document 6 needs a folder of
    // that very name for "6-bar", but the name is taken by a file, so its copy fails.
    addDocuments({{5, "D", "", "Datei", "q5/foo", "fuenf"}, {6, "D", "5-foo", "Im Ordner", "q6/bar", "sechs"}});
    // The answers are queued in the order in which the two dialogs appear.
    place.ui.answer(mrOk);   // the copy's error message
    place.ui.answer(mrYes);  // go on
    archive->CreateArchiveExchange(target(), QStringLiteral("x"));

    ASSERT_EQ(place.ui.dialogs().size(), 2u);
    // The line about documents without a linked file is left out, because both source files exist;
    // DocErrCnt stays 0 for the same reason.
    EXPECT_EQ(place.ui.dialogs().at(1).text, QStringLiteral("Der Kopiervorgang wurde abgebrochen oder ist unvollständig.\n"
                                                            "Möchten Sie trotzdem fortfahren?"));
    const QString root = unpack(target());
    EXPECT_EQ(bytesOf(root + QStringLiteral("Document/5-foo")), "fuenf");
    const QStringList lines = iniLines(root);
    EXPECT_EQ(iniValue(lines, QStringLiteral("CopyError")), QStringLiteral("1"));
    EXPECT_EQ(iniValue(lines, QStringLiteral("DocErrCnt")), QStringLiteral("0"));
    expectNoLeftovers();
}

// Cancels and failures: the work folder goes, a package file this call made goes, a file that
// was there before stays as it was.
TEST_F(ExchangeOnSQLite, CancelAndFailuresLeaveNoPackageBehind)
{
    // Document 2 has no file on disk, so a run that gets through the rows stops at the question
    // whether to go on. Document 1 gives the row loop a second row.
    addDocuments({{1, "O", "", "Notiz", "", nullptr}, {2, "D", "", "Verloren", "quellen/fehlt.pdf", nullptr}});
    // A plain file, closed again at the end of the block. Used as the parent of a work folder, it
    // makes creating that folder fail.
    const QString blocked = place.dir.filePath(QStringLiteral("Sperre"));
    {
        QFile f(blocked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A folder with the package's name can be neither removed as a file nor overwritten by one.
    const QString folderTarget = target(QStringLiteral("Ordner.zeexc"));
    QDir().mkpath(folderTarget);
    // Its parent folder does not exist, so the package file cannot be created there.
    const QString unmakeable = place.dir.filePath(QStringLiteral("fehlt/Paket.zeexc"));
    const QString goodWorkFolder = WorkFolder;

    const struct Case {
        const char* name;
        bool targetExists;
        QString targetFile;
        // Run right before the package is made, not when the table is built, so the answers and
        // cancel points of one case do not reach the cases before it.
        std::function<void()> arrange;
        std::optional<QString> error;  // nullopt: EUserCancel
        size_t dialogs;                // shown on the way
    } cases[] = {
        {"Abbruch in der Zeilenschleife", false, target(), [&] { place.ui.cancelProgressAtCheck(1); }, std::nullopt, 0},
        {"Abbruch in der Zeilenschleife, altes Paket", true, target(), [&] { place.ui.cancelProgressAtCheck(1); },
         std::nullopt, 0},
        {"Nein auf die Frage", false, target(), [&] { place.ui.answer(mrNo); }, std::nullopt, 1},
        {"Nein auf die Frage, altes Paket", true, target(), [&] { place.ui.answer(mrNo); }, std::nullopt, 1},
        {"Abbruch beim Packen, altes Paket", true, target(),
         [&] {
             // Yes lets the run pass the question, so the third check for a cancel falls in the
             // stage after it; the one dialog expected confirms that the question came first.
             place.ui.answer(mrYes);
             place.ui.cancelProgressAtCheck(3);
         },
         std::nullopt, 1},
        {"Abbruch beim Packen", false, target(),
         [&] {
             place.ui.answer(mrYes);
             place.ui.cancelProgressAtCheck(3);
         },
         std::nullopt, 1},
        {"Ziel ist ein Ordner", false, folderTarget, [&] { place.ui.answer(mrYes); },
         QStringLiteral("\"%1\" konnte nicht überschrieben werden.").arg(folderTarget), 1},
        {"Ziel nicht anlegbar", false, unmakeable, [&] { place.ui.answer(mrOk); },
         QStringLiteral("Datei \"%1\" konnte nicht erstellt werden.").arg(unmakeable), 1},
        {"Arbeitsordner nicht anlegbar", false, target(),
         [&] {
             // The folder "zeexc" would have to be made below a plain file. This changes shared
             // state, which the loop puts back after the case.
             WorkFolder = blocked + u'/';
             place.ui.answer(mrOk);
         },
         QStringLiteral("Verzeichnis \"%1/zeexc/\" konnte nicht erstellt werden.").arg(blocked), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left. For the folder target the call fails without effect,
        // so the folder is still there when the case runs.
        QFile::remove(c.targetFile);
        if (c.targetExists) {
            QFile f(c.targetFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // No valid package, so finding exactly these bytes afterwards proves that the old file
            // was neither replaced nor written to.
            f.write("altes Paket");
        }
        // The list of dialogs grows over all cases, so each case compares against the count before
        // it started.
        const size_t dialogs = place.ui.dialogs().size();
        c.arrange();
        QString error;
        bool cancelled = false;
        // The first handler that fits is taken, so with EUserCancel in front a cancel is not
        // recorded as an error text. Other exception types pass through and fail the test.
        try {
            archive->CreateArchiveExchange(c.targetFile, QStringLiteral("x"));
        } catch (const EUserCancel&) {
            cancelled = true;
        } catch (const EZeError& e) {
            error = e.message();
        }
        if (c.error) {
            EXPECT_EQ(error, *c.error);
        } else {
            // If an error came instead of the expected cancel, its text is printed here.
            EXPECT_TRUE(cancelled) << error.toStdString();
        }
        EXPECT_EQ(place.ui.dialogs().size(), dialogs + c.dialogs);
        if (c.targetFile == folderTarget)
            EXPECT_TRUE(QFileInfo(folderTarget).isDir());
        else if (c.targetExists)
            EXPECT_EQ(bytesOf(c.targetFile), "altes Paket");
        else
            EXPECT_FALSE(QFileInfo::exists(c.targetFile));
        // Has to come before the check for leftovers, which looks into WorkFolder and would
        // otherwise search below the blocking file.
        WorkFolder = goodWorkFolder;
        // Disarms the cancel point, which would otherwise hit the next case's progress checks.
        place.ui.cancelProgressAtCheck(0);
        expectNoLeftovers();
    }
    // The failed run must not have created the missing parent folder on its way.
    EXPECT_FALSE(QFileInfo::exists(place.dir.filePath(QStringLiteral("fehlt"))));
}

}  // namespace
}  // namespace zv
