// Units: archive_db_import_archive (copying another archive into a new one).

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QUuid>

#include "archive/archive_db.h"
#include "archive/fulltext_retrieval.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "tests/archive/archive_support.h"
#include "tests/archive/fake_server_statements.h"

namespace zv {
namespace {

using test::ArchivePlace;
using test::DocIDsIn;
using test::Engine;

const QString kIndexNote = QStringLiteral(
    "Der Volltextindex wurde nicht kopiert. Erstellen Sie den Index der neuen Datenbank bitte neu.\r\n"
    "Siehe Menü \"Datei | Optionen | Einstellungen\", Seite \"Volltextindex\".");
const QString kTableLine = QStringLiteral("Daten übernehmen, Tabelle ");

// The rowguid of protocol row number n of the large table.
QString rowGuid(int n)
{
    return QStringLiteral("{%1-0000-0000-0000-000000000000}").arg(n, 8, 16, QLatin1Char('0')).toUpper();
}

void addDocument(TFDConnection& c, const char* table, int docID, const char* name)
{
    c.ExecSQL(QStringLiteral("INSERT INTO %1 (docid, applname, doctype, name) VALUES (:parID, 'Datei', 'D', :parName)")
                  .arg(QLatin1String(table)),
              {docID, QString::fromUtf8(name)});
}

int count(TFDConnection& c, const QString& sqlFromWhere)
{
    return c.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM ") + sqlFromWhere).toInt();
}

// The tables in the order the log names them.
QStringList tablesCopied(const QStringList& log)
{
    QStringList tables;
    for (const QString& line : log) {
        if (line.startsWith(kTableLine))
            tables << line.mid(kTableLine.size()).chopped(3);
    }
    return tables;
}

// A new archive created and opened, with documents 5, 17 and 23, document 40 in the trash, a
// version and a combination of document 5 and the pick list "category".
void fillSource(TArchiveDB& source)
{
    ASSERT_TRUE(source.CreateNewDatabase(nullptr));
    source.Open();
    TFDConnection& c = source.Connection();
    addDocument(c, "document", 5, "Angebot");
    addDocument(c, "document", 17, "Rechnung");
    addDocument(c, "document", 23, "Vertrag");
    addDocument(c, "doctrash", 40, "Entwurf");
    c.ExecSQL(QStringLiteral("INSERT INTO docvers (docid, docvers, name) VALUES (5, 1, 'Angebot v1')"));
    c.ExecSQL(QStringLiteral("INSERT INTO doccombin (docid, linkid) VALUES (5, 'Mappe')"));
    c.ExecSQL(QStringLiteral("DELETE FROM itemlists WHERE itmname='category'"));
    c.ExecSQL(QStringLiteral("INSERT INTO itemlists (itmname, itmlist) VALUES ('category', 'Eingang')"));
}

bool isIndexNote(const TaskDialogRequest& d)
{
    return d.title == QStringLiteral("Bitte beachten");
}

// Replaces the progress window of every import while it lives; `onStep` sees the text below
// the bar each time the position moves on, and may raise as a failing read would.
class ProgressHook {
public:
    explicit ProgressHook(std::function<void(const QString& bottomText)> onStep)
    {
        InstallProgressWindowFactory([f = std::move(onStep)](const ProgressWindowRequest&) {
            return std::unique_ptr<IProgressWindow>(std::make_unique<Window>(f));
        });
    }

private:
    class Window : public BasicProgressWindow {
    public:
        explicit Window(std::function<void(const QString&)> f) : m_f(std::move(f)) {}
        void SetPosition(int position) override
        {
            BasicProgressWindow::SetPosition(position);
            m_f(LabelBottom());
        }

    private:
        std::function<void(const QString&)> m_f;
    };
    test::RestoreInstallPoints m_restore{"ProgressWindowFactory"};
};

// Lets `onTable` see the two copying queries of each table of an import while it lives.
class TableHook {
public:
    explicit TableHook(TArchiveDB::TImportTableHook onTable)
    {
        TArchiveDB::InstallImportTableHook(std::move(onTable));
    }

private:
    test::RestoreInstallPoints m_restore{"ImportTableHook"};
};

// SQLite keeps its index in its own full-text tables, a Firebird archive in the word tables:
// the document tables go over field by field into the target's columns ("contenttext" stays
// behind), the index is not copied and the user is asked to build it anew. Documents the
// target already holds are refused, listed by their docids (those of both tables in one list)
// and never overwritten; "docarch" of a source without archived documents is left alone. The
// protocol, 2,500 rows, is read while it is copied, one row set of 1,000 at a time.
TEST(ImportDocArchive, SqliteIntoFirebirdCopiesFieldByFieldAndReadsRowSetsOnDemand)
{
    ArchivePlace place(Engine::Firebird);
    ASSERT_TRUE(place.ready());
    auto source = place.sqliteArchive(QStringLiteral("Quelle.zesl"));
    fillSource(*source);
    TFDConnection& src = source->Connection();
    src.ExecSQL(QStringLiteral("DELETE FROM history"));
    src.StartTransaction();
    for (int n = 1; n <= 2500; ++n) {
        src.ExecSQL(QStringLiteral("INSERT INTO history (fkguid, rowguid, protocol) VALUES (:parFk, :parRow, :parText)"),
                    {QUuid().toString(QUuid::WithBraces), rowGuid(n), QStringLiteral("Eintrag %1").arg(n)},
                    {source->GuidType(), source->GuidType(), ftWideString});
    }
    src.Commit();

    auto target = place.archive();
    ASSERT_TRUE(target->CreateNewDatabase(source.get()));
    target->Connect(true);
    addDocument(target->Connection(), "document", 17, "Eigenes");
    addDocument(target->Connection(), "docarch", 99, "Archiviert");
    addDocument(target->Connection(), "doctrash", 40, "Eigener Entwurf");
    const int targetOwnHistory = count(target->Connection(), QStringLiteral("history"));
    target->Disconnect();

    // The rows fetched from the protocol when each of its rows has been copied.
    TFDQuery* historySource = nullptr;
    TableHook tables([&](const QString& table, TFDQuery& sourceQuery, TFDQuery&) {
        historySource = table == QStringLiteral("history") ? &sourceQuery : nullptr;
    });
    std::vector<int> fetchedAtRow;
    ProgressHook hook([&](const QString&) {
        if (historySource)
            fetchedAtRow.push_back(historySource->RecordCount());
    });
    place.ui.answer(mrOk);
    place.ui.answer(mrOk);
    QStringList log;
    target->ImportDocArchive(*source, &log);

    EXPECT_FALSE(target->GetConnected());
    EXPECT_FALSE(target->DBImportRunning());
    EXPECT_EQ(tablesCopied(log), (QStringList{"document", "doctrash", "docvers", "doccombin", "history", "itemlists",
                                              "fldtempl", "layout", "dboption", "identno"}));
    EXPECT_EQ(log.mid(0, 9), (QStringList{"Daten übernehmen, Tabelle document...",
                                          "Tabelle document. Datensätze, die nicht übernommen wurden: (docid)", "17",
                                          "2 Datensätze bearbeitet", "Daten übernehmen, Tabelle doctrash...",
                                          "Tabelle doctrash. Datensätze, die nicht übernommen wurden: (docid)", "40",
                                          "0 Datensätze bearbeitet", "Daten übernehmen, Tabelle docvers..."}));
    EXPECT_TRUE(log.contains(QStringLiteral("2500 Datensätze bearbeitet")));
    ASSERT_EQ(fetchedAtRow.size(), 2500u);
    for (const auto& [row, fetched] : {std::pair{1, 1000}, {1000, 1000}, {1001, 2000}, {2000, 2000}, {2001, 2500}})
        EXPECT_EQ(fetchedAtRow[row - 1], fetched) << "row " << row;

    ASSERT_EQ(place.ui.dialogs().size(), 2u);
    const TaskDialogRequest& missing = place.ui.dialogs()[0];
    EXPECT_EQ(missing.title, QStringLiteral("Fehlende Daten"));
    EXPECT_EQ(missing.text, QStringLiteral("Folgende Dokumentdatensätze konnten nicht kopiert werden (docid): 17,40"));
    EXPECT_EQ(missing.type, TMsgDlgType::mtWarning);
    EXPECT_EQ(missing.buttons, (TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}));
    EXPECT_EQ(missing.helpContext, 90023);
    const TaskDialogRequest& note = place.ui.dialogs()[1];
    EXPECT_TRUE(isIndexNote(note));
    EXPECT_EQ(note.text, kIndexNote);
    EXPECT_EQ(note.type, TMsgDlgType::mtInformation);
    EXPECT_EQ(note.buttons, (TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}));
    EXPECT_EQ(note.helpContext, 4528);

    const QRegularExpression logLine(
        QStringLiteral("^TArchiveDB\\.ImportDocArchive \\(.+ bis .+\\): Quelle \"%1\", Ziel \"%2\"$")
            .arg(QRegularExpression::escape(source->DBFileName()), QRegularExpression::escape(target->DBFileName())));
    bool logged = false;
    for (const QString& line : place.ui.errorLogLines())
        logged = logged || logLine.match(line).hasMatch();
    EXPECT_TRUE(logged) << place.ui.errorLogLines().join(u'\n').toStdString();

    target->Connect(true);
    TFDConnection& t = target->Connection();
    EXPECT_EQ(DocIDsIn(t, "document"), (QList<int>{5, 17, 23}));
    EXPECT_EQ(t.ExecSQLScalar(QStringLiteral("SELECT name FROM document WHERE docid=17")).toString(),
              QStringLiteral("Eigenes"));
    EXPECT_EQ(t.ExecSQLScalar(QStringLiteral("SELECT name FROM document WHERE docid=23")).toString(),
              QStringLiteral("Vertrag"));
    EXPECT_EQ(DocIDsIn(t, "docarch"), (QList<int>{99}));
    EXPECT_EQ(DocIDsIn(t, "doctrash"), (QList<int>{40}));
    EXPECT_EQ(t.ExecSQLScalar(QStringLiteral("SELECT name FROM doctrash WHERE docid=40")).toString(),
              QStringLiteral("Eigener Entwurf"));
    EXPECT_EQ(count(t, QStringLiteral("docvers WHERE docid=5")), 1);
    EXPECT_EQ(count(t, QStringLiteral("doccombin WHERE docid=5")), 1);
    EXPECT_EQ(count(t, QStringLiteral("ftiword")), 0);
    EXPECT_EQ(count(t, QStringLiteral("history")), targetOwnHistory + 2500);
    // Firebird keeps GUIDs as text.
    EXPECT_EQ(t.ExecSQLScalar(QStringLiteral("SELECT protocol FROM history WHERE rowguid=:parRow"), {rowGuid(2500)})
                  .toString(),
              QStringLiteral("Eintrag 2500"));
    EXPECT_EQ(t.ExecSQLScalar(QStringLiteral("SELECT nextid FROM identno WHERE idname='docid'")).toInt(), 100);
    target->Disconnect();
}

// Both archives keep their own word tables. With a target word id that the engine does not
// number, the words and links follow the protocol and the counter "ftiwordid" ends above the
// copied ids; with an engine-numbered word id they stay behind and the user is asked to build
// the index. An audit-proof target receives the audit trail and archived documents, and stays
// audit-proof whatever the source's options say. The progress bar runs over the source's rows
// of every table copied, the word tables only when they are copied, once each.
struct WordTableCase {
    const char* label;
    bool targetAutoInc;
    bool wordsCopied;
};

class ImportFromMariaDB : public ::testing::TestWithParam<WordTableCase> {};

TEST_P(ImportFromMariaDB, IntoAuditProofFirebird)
{
    const WordTableCase& c = GetParam();
    ArchivePlace sourcePlace(Engine::MariaDB);
    ArchivePlace targetPlace(Engine::Firebird);
    ASSERT_TRUE(sourcePlace.ready() && targetPlace.ready());
    auto source = sourcePlace.archive();
    fillSource(*source);
    ASSERT_EQ(source->FullTextRetrieval().FtiEngine(), ftieClient);
    TFDConnection& src = source->Connection();
    addDocument(src, "docarch", 31, "Altakte");
    src.ExecSQL(QStringLiteral("INSERT INTO ftiword (word, wordid) VALUES ('angebot', 7), ('rechnung', 9)"));
    src.ExecSQL(QStringLiteral("INSERT INTO ftiwid (wordid, docid) VALUES (7, 5), (9, 17)"));
    src.ExecSQL(QStringLiteral("INSERT INTO docaudit (docid, revid, docvers, revtype, createdate, username, ixavers, "
                               "filehashmd5, filehashprev, attrhashmd5, audithash, filename, fileinfo) "
                               "VALUES (5, 1, 0, 1, :parDate, 'meier', '23.0', 'a', 'b', 'c', 'd', 'angebot.pdf', 'e')"),
                {QDateTime(QDate(2026, 3, 2), QTime(9, 30))});
    source->WriteOption(QStringLiteral("WORM-Mode"), QStringLiteral("RdxRetention"));

    targetPlace.config.FtiUseAutoInc = c.targetAutoInc;
    auto target = targetPlace.archive();
    ASSERT_TRUE(target->CreateNewDatabase(source.get()));
    target->Connect(true);
    target->WriteOption(QStringLiteral("WORM-Mode"), QStringLiteral("AuditProof"));
    target->Disconnect();

    int sourceRows = 0;
    for (const char* table : {"document", "docarch", "doctrash", "docvers", "doccombin", "docaudit", "history",
                              "itemlists", "fldtempl", "layout", "dboption", "identno"})
        sourceRows += count(src, QString::fromUtf8(table));
    if (c.wordsCopied)
        sourceRows += count(src, QStringLiteral("ftiword")) + count(src, QStringLiteral("ftiwid"));

    if (!c.wordsCopied)
        targetPlace.ui.answer(mrOk);
    const size_t windowsBefore = targetPlace.ui.progressWindows().size();
    QStringList log;
    target->ImportDocArchive(*source, &log);

    ASSERT_EQ(targetPlace.ui.progressWindows().size(), windowsBefore + 1);
    const test::ProgressRecord& progress = *targetPlace.ui.progressWindows().back();
    EXPECT_EQ(progress.maximum, sourceRows);
    ASSERT_FALSE(progress.positions.empty());
    EXPECT_EQ(progress.positions.back(), sourceRows);

    QStringList expected{"document", "docarch", "doctrash", "docvers", "doccombin", "docaudit", "history"};
    if (c.wordsCopied)
        expected << "ftiword" << "ftiwid";
    expected << "itemlists" << "fldtempl" << "layout" << "dboption" << "identno";
    EXPECT_EQ(tablesCopied(log), expected);
    const auto& dialogs = targetPlace.ui.dialogs();
    EXPECT_EQ(std::count_if(dialogs.begin(), dialogs.end(), isIndexNote), c.wordsCopied ? 0 : 1);
    EXPECT_EQ(target->WormMode(), wormAuditProof);

    target->Connect(true);
    TFDConnection& t = target->Connection();
    EXPECT_EQ(DocIDsIn(t, "document"), (QList<int>{5, 17, 23}));
    EXPECT_EQ(DocIDsIn(t, "docarch"), (QList<int>{31}));
    EXPECT_EQ(count(t, QStringLiteral("docaudit WHERE docid=5")), 1);
    EXPECT_EQ(target->ReadOption(QStringLiteral("WORM-Mode")), QStringLiteral("AuditProof"));
    EXPECT_EQ(count(t, QStringLiteral("ftiword")), c.wordsCopied ? 2 : 0);
    EXPECT_EQ(count(t, QStringLiteral("ftiwid")), c.wordsCopied ? 2 : 0);
    EXPECT_EQ(t.ExecSQLScalar(QStringLiteral("SELECT nextid FROM identno WHERE idname='ftiwordid'")).toInt(),
              c.wordsCopied ? 10 : 1);
    EXPECT_EQ(t.ExecSQLScalar(QStringLiteral("SELECT itmlist FROM itemlists WHERE itmname='category'")).toString(),
              QStringLiteral("Eingang"));
    target->Disconnect();
}

INSTANTIATE_TEST_SUITE_P(WordIds, ImportFromMariaDB,
                         ::testing::Values(WordTableCase{"numbered_by_counter", false, true},
                                           WordTableCase{"numbered_by_engine", true, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// A SQLite source filled by fillSource, in a SQLite place for the targets.
class ImportFromSqlite : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        source = place.sqliteArchive(QStringLiteral("Quelle.zesl"));
        fillSource(*source);
    }

    ArchivePlace place{Engine::SQLite};
    std::unique_ptr<TArchiveDB> source;
};

// On SQL Server the target's index technique follows its "document" table: with "contenttext"
// the server indexes and the SQLite source's rows go over by INSERT without a note; without it
// the target keeps word tables, the rows go field by field and the index must be built anew.
TEST_F(ImportFromSqlite, SqlServerTargetIndexesByContentText)
{
    struct Case {
        const char* label;
        bool contentText;
        bool indexNote;
    };
    const Case cases[] = {{"with contenttext", true, false}, {"without contenttext", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto target = place.sqliteArchive(QString::fromUtf8(c.label) + QStringLiteral(".zesl"));
        ASSERT_TRUE(target->CreateNewDatabase(source.get()));
        if (!c.contentText) {
            target->Connect(true);
            TFDConnection& t = target->Connection();
            QStringList columns = t.GetFieldNames(QStringLiteral("document"));
            columns.removeIf([](const QString& n) { return n.compare(u"contenttext", Qt::CaseInsensitive) == 0; });
            t.ExecSQL(QStringLiteral("CREATE TABLE docneu AS SELECT %1 FROM document").arg(columns.join(u',')));
            t.ExecSQL(QStringLiteral("DROP TABLE document"));
            t.ExecSQL(QStringLiteral("ALTER TABLE docneu RENAME TO document"));
            target->Disconnect();
        }
        test::FakeServerInstalled fake;
        const size_t shown = place.ui.dialogs().size();
        if (c.indexNote)
            place.ui.answer(mrOk);
        target->ImportDocArchive(*source, nullptr);

        EXPECT_TRUE(fake.server->log.contains(QStringLiteral("columns: SELECT * FROM document WHERE docid=0")));
        EXPECT_EQ(place.ui.dialogs().size(), shown + (c.indexNote ? 1 : 0));
        target->Connect(true);
        EXPECT_EQ(DocIDsIn(target->Connection(), "document"), (QList<int>{5, 17, 23}));
        target->Disconnect();
    }
}

// The target ends with the source's options by name, its GUID among them, so that what names
// the source by its GUID finds the documents here; the information options and "WORM-Mode"
// are the target's own, and an option only the target has stays. Options the target holds in
// another order than the source are found by name all the same. A table missing in the source
// is shown with its name and skipped; the tables after it are still copied.
TEST_F(ImportFromSqlite, TargetTakesSourceOptionsButKeepsInformationAndWormMode)
{
    auto target = place.archive();
    ASSERT_TRUE(target->CreateNewDatabase(source.get()));
    target->Connect(true);
    target->WriteOption(QStringLiteral("Nur im Ziel"), QStringLiteral("bleibt"));
    target->WriteOption(QStringLiteral("Zweite"), QStringLiteral("aus dem Ziel"));
    target->WriteOption(QStringLiteral("Erste"), QStringLiteral("aus dem Ziel"));
    target->Disconnect();
    const QUuid sourceGuid = TCustomZeDatabase::GetDBGuid(source->DBFileName());
    ASSERT_NE(TCustomZeDatabase::GetDBGuid(target->DBFileName()), sourceGuid);
    const struct {
        const char* name;
        const char* value;
    } sourceOptions[] = {{"Doc-Opt", "aus der Quelle"},
                         {"Erste", "aus der Quelle"},
                         {"Zweite", "aus der Quelle"},
                         {"ProgramName", "Altprogramm"},
                         {"VersionLong", "1.0"},
                         {"TableCreated", "01.02.2001 08:00:00"},
                         {"DBVersion", "15"},
                         {"WORM-Mode", "AuditProof"}};
    for (const auto& o : sourceOptions)
        source->WriteOption(QString::fromUtf8(o.name), QString::fromUtf8(o.value));
    source->Connection().ExecSQL(QStringLiteral("DROP TABLE layout"));

    place.ui.answer(mrOk);
    QStringList log;
    target->ImportDocArchive(*source, &log);

    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_TRUE(place.ui.dialogs()[0].text.contains(QStringLiteral("\r\nTabelle: layout")))
        << place.ui.dialogs()[0].text.toStdString();
    const qsizetype layoutLine = log.indexOf(QStringLiteral("Daten übernehmen, Tabelle layout..."));
    ASSERT_GE(layoutLine, 0);
    EXPECT_EQ(log.value(layoutLine + 1), QStringLiteral("0 Datensätze bearbeitet"));
    EXPECT_EQ(tablesCopied(log).mid(tablesCopied(log).indexOf(QStringLiteral("layout"))),
              (QStringList{"layout", "dboption", "identno"}));

    EXPECT_EQ(TCustomZeDatabase::GetDBGuid(target->DBFileName()), sourceGuid);
    target->Connect(true);
    for (const char* name : {"Doc-Opt", "Erste", "Zweite"})
        EXPECT_EQ(target->ReadOption(QString::fromUtf8(name)), QStringLiteral("aus der Quelle")) << name;
    EXPECT_EQ(target->ReadOption(QStringLiteral("Nur im Ziel")), QStringLiteral("bleibt"));
    EXPECT_EQ(target->ReadOption(QStringLiteral("ProgramName")), QStringLiteral("Zevara"));
    EXPECT_NE(target->ReadOption(QStringLiteral("VersionLong")), QStringLiteral("1.0"));
    EXPECT_NE(target->ReadOption(QStringLiteral("TableCreated")), QStringLiteral("01.02.2001 08:00:00"));
    EXPECT_EQ(target->ReadOption(QStringLiteral("DBVersion")), QStringLiteral("16"));
    EXPECT_EQ(target->ReadOption(QStringLiteral("WORM-Mode")), QString());
    EXPECT_EQ(count(target->Connection(), QStringLiteral("docaudit")), 0);
    target->Disconnect();
}

// The tables up to the protocol are read forward only, so that a table of any size keeps one
// row set of 1,000 in memory, fetched on demand and counted as fetched; from the pick lists on
// the keyed copies look their rows up in the target, and both queries may move back.
TEST_F(ImportFromSqlite, TablesAreReadForwardOnlyUntilTheKeyedCopies)
{
    auto target = place.archive();
    ASSERT_TRUE(target->CreateNewDatabase(source.get()));
    QStringList forwardOnly;
    QStringList scrollable;
    TableHook tables([&](const QString& table, TFDQuery& sourceQuery, TFDQuery& targetQuery) {
        for (TFDQuery* query : {&sourceQuery, &targetQuery}) {
            const TFDFetchOptions& fetch = query->FetchOptions();
            EXPECT_EQ(fetch.Mode, fmOnDemand) << table.toStdString();
            EXPECT_EQ(fetch.RowsetSize, 1000) << table.toStdString();
            EXPECT_EQ(fetch.RecordCountMode, cmFetched) << table.toStdString();
            EXPECT_TRUE(fetch.Blobs) << table.toStdString();
        }
        EXPECT_EQ(sourceQuery.FetchOptions().Unidirectional, targetQuery.FetchOptions().Unidirectional)
            << table.toStdString();
        (sourceQuery.FetchOptions().Unidirectional ? forwardOnly : scrollable) << table;
    });

    target->ImportDocArchive(*source, nullptr);

    EXPECT_EQ(forwardOnly, (QStringList{"document", "doctrash", "docvers", "doccombin", "history"}));
    EXPECT_EQ(scrollable, (QStringList{"itemlists", "fldtempl", "layout", "dboption", "identno"}));
}

// A table that fails part-way is shown with its name and skipped, and the log counts the rows
// it wrote until then, not those refused: the target already holds document 5, and reading on
// after document 23 fails.
TEST_F(ImportFromSqlite, ATableFailingPartWayLogsTheRowsWrittenSoFar)
{
    auto target = place.archive();
    ASSERT_TRUE(target->CreateNewDatabase(source.get()));
    target->Connect(true);
    addDocument(target->Connection(), "document", 5, "Eigenes");
    target->Disconnect();
    int documentRows = 0;
    ProgressHook hook([&](const QString& bottomText) {
        if (bottomText == QStringLiteral("Tabelle: document") && ++documentRows == 3)
            throw EZeError(QStringLiteral("Lesefehler"));
    });

    place.ui.answer(mrOk);
    QStringList log;
    target->ImportDocArchive(*source, &log);

    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_EQ(place.ui.dialogs()[0].text, QStringLiteral("Lesefehler\r\nTabelle: document"));
    EXPECT_EQ(log.mid(0, 3), (QStringList{"Daten übernehmen, Tabelle document...", "2 Datensätze bearbeitet",
                                          "Daten übernehmen, Tabelle doctrash..."}));
    target->Connect(true);
    EXPECT_EQ(DocIDsIn(target->Connection(), "document"), (QList<int>{5, 17, 23}));
    EXPECT_EQ(DocIDsIn(target->Connection(), "doctrash"), (QList<int>{40}));
    target->Disconnect();
}

// A confirmed cancel stops the copy by fields after its current row, and every later copy by
// fields too, each noted in the log where rows were left behind (not for the one counter row of
// a SQLite archive); the tables inserted row by row before are whole.
TEST_F(ImportFromSqlite, ACancelStopsEachLaterFieldCopyWithALogLine)
{
    source->Connection().ExecSQL(QStringLiteral("INSERT INTO itemlists (itmname, itmlist) VALUES ('status', 'offen')"));
    auto target = place.archive();
    ASSERT_TRUE(target->CreateNewDatabase(source.get()));

    place.ui.cancelProgressAtCheck(1);
    QStringList log;
    target->ImportDocArchive(*source, &log);

    const qsizetype pickLists = log.indexOf(QStringLiteral("Daten übernehmen, Tabelle itemlists..."));
    ASSERT_GE(pickLists, 0);
    EXPECT_EQ(log.mid(pickLists, 3),
              (QStringList{"Daten übernehmen, Tabelle itemlists...", "Kopieren der Tabelle itemlists abgebrochen.",
                           "1 Datensätze bearbeitet"}));
    QStringList cancelled;
    for (const QString& line : log) {
        if (line.endsWith(QStringLiteral(" abgebrochen.")))
            cancelled << line;
    }
    EXPECT_EQ(cancelled, (QStringList{"Kopieren der Tabelle itemlists abgebrochen.",
                                      "Kopieren der Tabelle dboption abgebrochen."}))
        << log.join(u'\n').toStdString();
    EXPECT_EQ(log.mid(0, 2), (QStringList{"Daten übernehmen, Tabelle document...", "3 Datensätze bearbeitet"}));
    EXPECT_EQ(log.mid(log.size() - 2),
              (QStringList{"Daten übernehmen, Tabelle identno...", "1 Datensätze bearbeitet"}));
    target->Connect(true);
    EXPECT_EQ(DocIDsIn(target->Connection(), "document"), (QList<int>{5, 17, 23}));
    target->Disconnect();
}

// An error outside the copying of one table ends the run: it reaches the caller after the
// import mark and the connection are undone, and the rows already copied stay. Here the
// target's counter table is gone, so its copy is shown and skipped and the repair of the
// counters fails.
TEST_F(ImportFromSqlite, AnErrorAfterTheTablesPassesOnAfterTheCleanUp)
{
    auto target = place.archive();
    ASSERT_TRUE(target->CreateNewDatabase(source.get()));
    target->Connect(true);
    target->Connection().ExecSQL(QStringLiteral("DROP TABLE identno"));
    target->Disconnect();

    place.ui.answer(mrOk);
    const QString error = test::errorOf([&] { target->ImportDocArchive(*source, nullptr); });

    EXPECT_FALSE(error.isEmpty());
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_TRUE(place.ui.dialogs()[0].text.endsWith(QStringLiteral("\r\nTabelle: identno")));
    EXPECT_FALSE(target->GetConnected());
    EXPECT_FALSE(target->DBImportRunning());
    target->Connect(true);
    EXPECT_EQ(DocIDsIn(target->Connection(), "document"), (QList<int>{5, 17, 23}));
    target->Disconnect();
}

// A target whose file does not exist raises the connection's error before anything is copied:
// no file is made, no progress shown, nothing logged, and no import mark is left behind.
TEST_F(ImportFromSqlite, MissingTargetFileRaisesBeforeCopying)
{
    auto target = place.sqliteArchive(QStringLiteral("Fehlt.zesl"));

    QStringList log;
    const QString error = test::errorOf([&] { target->ImportDocArchive(*source, &log); });

    EXPECT_TRUE(error.contains(QStringLiteral("wurde nicht gefunden"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target->DBFileName()));
    EXPECT_FALSE(target->GetConnected());
    EXPECT_FALSE(target->DBImportRunning());
    EXPECT_TRUE(log.isEmpty());
    for (const auto& window : place.ui.progressWindows())
        EXPECT_FALSE(window->shown);
    EXPECT_TRUE(place.ui.dialogs().empty());
}

}  // namespace
}  // namespace zv
