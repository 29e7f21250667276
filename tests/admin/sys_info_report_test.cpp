/*
 * Checks the system information report from its single lines up to the dialog that shows it. A
 * Report pairs a text document with the writer filling it; a test calls one writer method or page
 * function and compares the plain text, in which a tab parts label and value and a label-less
 * value starts with the tab. The database pages run against a fresh archive per engine, which the
 * fixture creates and opens before the test body. Connection lists come from a registry that spans
 * threads and tests, so a test looks up its own entry by tag or kind, or compares counts before
 * and after. The dialog tests drive the real form with key events and redirect its folders to
 * temporary ones first.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QCoreApplication>
#include <QTextEdit>
#include <QTreeWidget>
#include <QUdpSocket>

#include "admin/form_sys_info.h"
#include "admin/sys_info_archive_page.h"
#include "admin/sys_info_environment_pages.h"
#include "admin/sys_info_report.h"
#include "database/dataaccess/connection_registry.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dataaccess/fd_params.h"
#include "foundation/form_environment.h"
#include "foundation/settings/ini_file.h"
#include "foundation/ui/form_settings.h"
#include "tests/archive/archive_support.h"
#include "tests/archive/contact_support.h"
#include "tests/support/line_order.h"
#include "tests/support/scoped_env.h"
#include <optional>
#include "archive/fulltext_retrieval.h"
#include "archive/fti_update_queue.h"
#include "archive/systask_thread.h"
#include "archive/systask_worker.h"
#include "archive/update_fti_thread.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "database/history_writer.h"
#include "database/application/appl_database.h"
#include "foundation/common_helpers.h"
#include "foundation/platform/accounts.h"

namespace zv {
namespace {

using test::Engine;
using test::LinesInOrder;

// Point size of ordinary text. Headings are expected as offsets from it, and RTF writes it in
// half-points, so 10 appears as \fs20.
constexpr int kBase = 10;
// Tab stop in pixels. RTF wants twips, 1440 to the inch, so 150 pixels become 150 * 1440 / 96 =
// 2250 at 96 dpi and 150 * 1440 / 120 = 1800 at 120 dpi; both numbers are expected in the RTF
// test.
constexpr int kTab = 150;

// The document is declared before the writer because the writer is built with its address, and
// members are destroyed in reverse order, so the document also outlives it. A test that needs a
// second page creates a second Report instead of appending to the first.
struct Report {
    QTextDocument document;
    TSysInfoReport report{&document, kBase, kTab};

    // Splitting keeps empty parts, so a blank paragraph is an empty entry and the index of a line
    // is its paragraph number. A cleared report therefore gives one empty string, not an empty
    // list.
    QStringList lines() const { return report.PlainText().split(QLatin1Char('\n')); }
    // The fragments of the paragraph holding `text`.
    QList<QTextFragment> fragmentsOf(const QString& text) const
    {
        // Stays empty when no paragraph holds the text, so a caller using first() relies on the
        // text being there.
        QList<QTextFragment> result;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            if (!block.text().contains(text))
                continue;
            // A fragment is a run of characters with one format, so a bold label followed by a
            // plain value comes back as two entries, in reading order.
            for (auto it = block.begin(); !it.atEnd(); ++it)
                result << it.fragment();
            // Stops at the first matching paragraph; a later one holding the same text is not
            // mixed in.
            break;
        }
        return result;
    }
};

// ---------------------------------------------------------------- line kinds

TEST(SysInfoReport, HeadingsAreBoldLargerBetweenBlankParagraphs)
{
    Report r;
    // The titles are passed in lower case on purpose: the writer has to raise the first letter and
    // put a space in front, giving " Allgemein".
    r.report.AddHeading(QStringLiteral("allgemein"), 1);
    r.report.AddHeading(QStringLiteral("signatur-Datei"), 3);
    // Each heading brings its own blank paragraph before and after. Two headings in a row thus
    // give six lines with two blanks in the middle; they are not merged into one.
    EXPECT_EQ(r.lines(), QStringList({QString(), QStringLiteral(" Allgemein"), QString(), QString(),
                                      QStringLiteral(" Signatur-Datei"), QString()}));
    const QTextCharFormat h1 = r.fragmentsOf(QStringLiteral("Allgemein")).first().charFormat();
    const QTextCharFormat h3 = r.fragmentsOf(QStringLiteral("Signatur")).first().charFormat();
    EXPECT_EQ(h1.fontWeight(), QFont::Bold);
    // The deeper the level, the smaller the addition: level 1 gives 13 points, level 3 gives 11.
    EXPECT_EQ(h1.fontPointSize(), kBase + 3);
    EXPECT_EQ(h3.fontPointSize(), kBase + 1);
}

TEST(SysInfoReport, InfoLinesHaveABoldLabelATabStopAndTheFileCheck)
{
    QTemporaryDir dir;
    const QString present = dir.filePath(QStringLiteral("admin.ini"));
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement. It stays empty, so the check may depend on existence alone.
    QFile(present).open(QIODevice::WriteOnly);
    Report r;
    r.report.AddInfoLine(QStringLiteral("Version"), QStringLiteral("23.0"));
    // With an empty label the line begins directly with the tab, without the leading space a label
    // gets, so the value still lands in the value column.
    r.report.AddInfoLine({}, QStringLiteral("64 Bit"));
    r.report.AddInfoLine(QStringLiteral("Programmeinstellungen"), present, true);
    // Asked before the missing file is added, to show that a checked file which exists leaves the
    // flag down. The next line raises it.
    EXPECT_FALSE(r.report.FileNotFound());
    r.report.AddInfoLine(QStringLiteral("Layout"), dir.filePath(QStringLiteral("fehlt.lay")), true);
    EXPECT_TRUE(r.report.FileNotFound());
    r.report.AddLine(QStringLiteral("  CanModify: ja"));
    r.report.AddBlankLine();

    // A missing file keeps its path and gets the notice appended, while a present one stays
    // unmarked. AddLine text is taken over as given, so its two leading spaces come from the
    // caller.
    EXPECT_EQ(r.lines(), QStringList({QStringLiteral(" Version\t23.0"), QStringLiteral("\t64 Bit"),
                                      QStringLiteral(" Programmeinstellungen\t") + present,
                                      QStringLiteral(" Layout\t") + dir.filePath(QStringLiteral("fehlt.lay")) +
                                          QStringLiteral(" ** NICHT VORHANDEN **"),
                                      QStringLiteral("  CanModify: ja"), QString()}));
    const QList<QTextFragment> parts = r.fragmentsOf(QStringLiteral("Version"));
    // Two runs: the bold label and the plain value. A third would mean the format changes
    // somewhere inside the label or the value.
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].charFormat().fontWeight(), QFont::Bold);
    EXPECT_NE(parts[1].charFormat().fontWeight(), QFont::Bold);
    const QTextBlock block = r.document.begin();
    ASSERT_EQ(block.blockFormat().tabPositions().size(), 1);
    EXPECT_EQ(block.blockFormat().tabPositions().first().position, kTab);

    // Clearing must reset the missing-file flag along with the text; otherwise the next page shown
    // would inherit the notice of the previous one.
    r.report.Clear();
    EXPECT_FALSE(r.report.FileNotFound());
    EXPECT_EQ(r.report.PlainText(), QString());
}

TEST(SysInfoReport, EveryPasswordParameterIsMasked)
{
    TFDConnectionParams params;
    // The names differ in prefix and in case, so masking has to look for the word inside the name
    // regardless of case. User_Name shows that other parameters pass unchanged.
    params.SetText({QStringLiteral("DriverID=MySQL"), QStringLiteral("Password=geheim1"),
                    QStringLiteral("ProxyPassword=geheim2"), QStringLiteral("SSL_PASSWORD=geheim3"),
                    QStringLiteral("User_Name=archiv")});
    Report r;
    r.report.AddConnectionParams(params);
    // The mask has six stars while the values have seven characters, so it does not give away the
    // length. The parameters keep their order and get two leading spaces.
    EXPECT_EQ(r.lines(), QStringList({QStringLiteral("  DriverID=MySQL"), QStringLiteral("  Password=******"),
                                      QStringLiteral("  ProxyPassword=******"), QStringLiteral("  SSL_PASSWORD=******"),
                                      QStringLiteral("  User_Name=archiv")}));
}

TEST(SysInfoReport, ZoomTextsGivePercentsAndOtherTexts100)
{
    // The percent sign is optional, so "125" counts as 125. Words, the empty text, zero and
    // negative numbers all fall back to 100, which keeps a scale factor of zero or below from
    // reaching the view.
    const struct {
        const char* text;
        int percent;
    } cases[] = {{"70%", 70}, {"300%", 300}, {"125", 125}, {"groß", 100}, {"", 100},
                 {"0", 100},   {"-50%", 100}};
    for (const auto& c : cases)
        EXPECT_EQ(SysInfoZoomPercent(QString::fromUtf8(c.text)), c.percent) << c.text;
}

// ---------------------------------------------------------------- RTF

// The saved file read back: the heading's run bold at base + 3 points (half-points in RTF),
// the label bold, the value plain, the tab stop on the paragraph, umlauts as \uN.
TEST(SysInfoReport, TheSavedRtfKeepsBoldLargerHeadingsTabsAndUmlauts)
{
    Report r;
    r.report.AddHeading(QStringLiteral("geöffnete Datenbanken"), 1);
    // The value contains a backslash and braces, the characters RTF uses for its own syntax, so
    // they must come out escaped or the group structure would break.
    r.report.AddInfoLine(QStringLiteral("Temporäre Dateien"), QStringLiteral("C:\\{tmp}"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("info.rtf"));
    SaveSysInfoRtf(r.document, file);
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray rtf = in.readAll();
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_TRUE(rtf.trimmed().endsWith('}'));
    EXPECT_TRUE(rtf.contains("{\\f0\\fs26\\b  Ge\\u246?ffnete Datenbanken}")) << rtf.constData();
    // The tab belongs to the bold label run, so the value's run starts with the value itself.
    // \tx2250 is the 150 pixel stop at 96 dpi, and ä is code point 228.
    EXPECT_TRUE(rtf.contains("\\pard\\tx2250\\fs20 {\\f0\\fs20\\b  Tempor\\u228?re Dateien\\tab }{\\f0\\fs20 C:\\\\\\{tmp\\}}"))
        << rtf.constData();
    // A blank paragraph keeps the report's size, so a reader does not give it its own.
    EXPECT_TRUE(rtf.contains("\\pard\\fs20 \\par")) << rtf.constData();
    // The tab stop's pixels are converted at the resolution they were measured at.
    EXPECT_TRUE(SysInfoRtfText(r.document, 120).contains("\\pard\\tx1800\\fs20 {"));
    // Braces balance, so a reader sees one group.
    EXPECT_EQ(rtf.count('{') - rtf.count("\\{"), rtf.count('}') - rtf.count("\\}"));
}

TEST(SysInfoReport, SavingIntoAMissingFolderFailsWithTheFileName)
{
    Report r;
    r.report.AddLine(QStringLiteral("x"));
    QTemporaryDir dir;
    // The subfolder is not created, so the file cannot be opened for writing. Saving has to report
    // that with an exception, not return silently.
    const QString file = dir.filePath(QStringLiteral("fehlt/info.rtf"));
    try {
        SaveSysInfoRtf(r.document, file);
        // FAIL records the failure and returns from the test without throwing, so the handler
        // below does not catch it.
        FAIL() << "no error";
    } catch (const EZeError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("info.rtf"))) << error.message().toStdString();
    }
}

// ---------------------------------------------------------------- connection list

TEST(SysInfoReport, TheConnectionListNamesKindsAndPutsSqlOnOneLine)
{
    // The snapshots are filled by hand, so this checks the formatting alone, without the registry
    // or a live connection.
    TConnectionSnapshot archive;
    archive.tag = 3;
    archive.driverID = QStringLiteral("SQLite");
    archive.dataSetCount = 2;
    archive.refCount = 1;
    archive.connected = true;
    archive.lastUsed = QDateTime(QDate(2026, 3, 1), QTime(9, 30));
    // The statement mixes both kinds of line break and has blanks at its ends. The expected line
    // has one space per break and no outer blanks, so a dataset takes exactly one line.
    archive.dataSets.push_back({QStringLiteral("TFDQuery"), TDataSetSnapshot::Query, true, {},
                                QStringLiteral("  SELECT *\r\nFROM document\nWHERE docid > 0 \r\n")});
    archive.dataSets.push_back({QStringLiteral("TFDTable"), TDataSetSnapshot::Table, false, QStringLiteral("identno"), {}});
    // Tag 7 has no kind name in the list. The entry must still be numbered and shown, with nothing
    // between the number and the colon, and the missing datasets add no lines.
    TConnectionSnapshot unknown;
    unknown.tag = 7;
    unknown.driverID = QStringLiteral("FB");
    const QStringList lines = ConnectionListLines({archive, unknown});
    // One line for the first connection, two for its datasets and one for the second connection.
    // Asserted because the checks below index into the list.
    ASSERT_EQ(lines.size(), 4);
    // The date and time text is left out of the comparison: this check ends right before it, and
    // the next one starts after it.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("  1. Dokumentenarchiv: Driver ID \"SQLite\", Dataset count 2, Last used ")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(", Ref. count 1, Connected True")));
    EXPECT_EQ(lines[1], QStringLiteral("    TFDQuery: Active True, SQL=\"SELECT * FROM document WHERE docid > 0\""));
    EXPECT_EQ(lines[2], QStringLiteral("    TFDTable: Active False, Tabelle identno"));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("  2. : Driver ID \"FB\", Dataset count 0")));
}

// A connection made and used on a worker thread shows in the main thread's snapshot with its
// kind, while the worker keeps it.
TEST(SysInfoReport, AWorkersConnectionIsListedAsFtiThread)
{
    QTemporaryDir dir;
    std::mutex mutex;
    std::condition_variable changed;
    bool ready = false;
    bool done = false;
    // Connection and query live on the worker's stack, so they exist exactly until the lambda
    // returns. The two flags hold the worker in place while the main thread looks.
    std::thread worker([&] {
        TFDConnection connection;
        connection.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        connection.Params().SetValue(QStringLiteral("Database"), dir.filePath(QStringLiteral("fti.zesl")));
        // Tag 11 is what the list shows as "FTI Thread". The tag alone picks the name; the thread
        // the connection runs on does not matter to the text.
        connection.SetTag(11);
        connection.Open();
        TFDQuery query(&connection);
        query.Open(QStringLiteral("SELECT 1 AS a"));
        {
            std::unique_lock lock(mutex);
            ready = true;
            changed.notify_all();
            // Waiting releases the mutex, which lets the main thread read ready and later set
            // done. The predicate covers wake-ups without cause and a notification sent before the
            // wait began.
            changed.wait(lock, [&] { return done; });
        }
    });
    {
        std::unique_lock lock(mutex);
        // Returns only once the query is open. If the worker was faster, the predicate is already
        // true and no notification is needed.
        changed.wait(lock, [&] { return ready; });
    }
    // Taken while the worker is held, so the connection is still open and its query active. The
    // text is checked later, from this copy.
    const QStringList lines = ConnectionListLines(ConnectionRegistrySnapshot());
    {
        std::lock_guard lock(mutex);
        done = true;
        changed.notify_all();
    }
    // Joining guarantees that the worker's query and connection are destroyed, which the final
    // loop depends on. A std::thread destroyed while still joinable would end the program.
    worker.join();
    const QString text = lines.join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("FTI Thread: Driver ID \"SQLite\", Dataset count 1, Last used "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Connected True\n    TFDQuery: Active True, SQL=\"SELECT 1 AS a\""))) << text.toStdString();
    for (const TConnectionSnapshot& entry : ConnectionRegistrySnapshot())
        EXPECT_NE(entry.tag, 11) << "the worker's connection is still registered";
}

// ---------------------------------------------------------------- database pages

class SysInfoDatabasePages : public ::testing::TestWithParam<Engine> {
protected:
    // A failed assertion here makes gtest skip the test body, so the tests may rely on a created
    // and opened archive.
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        place.keepProgramFoldersInside();
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
    }
    // Must stay declared before the archive: the archive's initializer calls into it, and reverse
    // destruction releases the archive first.
    test::ArchivePlace place{GetParam()};
    std::unique_ptr<TArchiveDB> archive = place.archive();
    Report r;
};

TEST_P(SysInfoDatabasePages, TheArchivePageNamesTheDatabaseAndMasksPasswords)
{
    // The title is passed in lower case; the heading raises its first letter, as the line at index
    // 1 shows. Index 0 is the blank paragraph in front of the heading.
    ShowDatabaseInfo(r.report, *archive, QStringLiteral("geöffnetes Archiv"));
    const QString text = r.report.PlainText();
    const QStringList lines = r.lines();
    EXPECT_EQ(lines.value(1), QStringLiteral(" Geöffnetes Archiv"));
    EXPECT_TRUE(lines.contains(QStringLiteral(" Treiber\t") + archive->DriverInfo()));
    EXPECT_TRUE(lines.contains(QStringLiteral(" Datenbankdatei\t") + archive->DBFileName()));
    // A label with nothing behind its tab introduces a block, here the connection parameters that
    // follow as indented lines.
    EXPECT_TRUE(lines.contains(QStringLiteral(" Datenverbindung (Connection.Params)\t")));
    EXPECT_TRUE(lines.contains(QStringLiteral(" Tabelle dboption\t")));
    EXPECT_TRUE(text.contains(QStringLiteral("\n  DriverID=")));
    EXPECT_FALSE(text.contains(QStringLiteral("Die Datenbank ist nicht verbunden.")));
    // The password may be empty, depending on how the engine is reached, so masking is checked
    // when there is something to mask. The leading equals sign keeps a match elsewhere, such as in
    // a path, from failing the test.
    const QString password = archive->Connection().Params().Password();
    if (!password.isEmpty()) {
        EXPECT_TRUE(lines.contains(QStringLiteral("  Password=******")));
        EXPECT_FALSE(text.contains(QStringLiteral("=") + password));
    }
}

// The page of an archive by engine: no size line (only MS Access files have one), no WORM line in
// wormNone, stored procedures only on the servers, the MySQL lines only on MariaDB.
TEST_P(SysInfoDatabasePages, TheArchivePageFollowsTheEngine)
{
    // Every parameter holding a password is masked, whatever its name.
    TFDConnectionParams& params = archive->Connection().Params();
    // A made-up name containing "Password" goes through the real parameter list of the archive, so
    // the page is checked for masking by name and not for the standard parameter alone.
    params.SetValue(QStringLiteral("SSL_Password"), QStringLiteral("tls-geheim"));
    // Gives an engine that connects without a password one to hide, so the masking checks below
    // mean something on all three engines.
    if (params.Password().isEmpty())
        params.SetValue(QStringLiteral("Password"), QStringLiteral("nie-zeigen"));
    const QString password = params.Password();
    ASSERT_TRUE(archive->QueryDoc().Active());
    ShowArchiveInfo(r.report, *archive, place.config);
    const QStringList lines = r.lines();
    const QString text = r.report.PlainText();
    EXPECT_EQ(lines.value(1), QStringLiteral(" Geöffnetes Archiv"));
    EXPECT_FALSE(text.contains(QStringLiteral(" MB\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("Revisionssicherheit")));
    EXPECT_TRUE(lines.contains(QStringLiteral(" Aufbewahrungsfristen\tdeaktiviert")));
    // The label stands on the first figure and the others follow with an empty label. A new
    // archive has no documents, so the four figures are zero.
    EXPECT_TRUE(LinesInOrder(lines, {QStringLiteral(" Statistik\t0 aktive Dokumente"), QStringLiteral("\t0 Dokumentversionen"),
                                     QStringLiteral("\t0 archivierte Dokumente"), QStringLiteral("\t0 Dokumente im Papierkorb")}));
    // Either order is accepted, because the place of the two parameters in the list depends on
    // whether Password was there before SSL_Password was added.
    EXPECT_TRUE(LinesInOrder(lines, {QStringLiteral("  SSL_Password=******"), QStringLiteral("  Password=******")}) ||
                LinesInOrder(lines, {QStringLiteral("  Password=******"), QStringLiteral("  SSL_Password=******")}));
    EXPECT_FALSE(text.contains(QStringLiteral("tls-geheim")));
    EXPECT_FALSE(text.contains(QStringLiteral("=") + password));
    // Comparing two booleans checks both directions at once: the line must be there on MariaDB and
    // Firebird and must be absent on SQLite.
    EXPECT_EQ(text.contains(QStringLiteral(" Gespeicherte Prozeduren\t")), GetParam() != Engine::SQLite);
    EXPECT_EQ(text.contains(QStringLiteral(" MySQL Version\t")), GetParam() == Engine::MariaDB);
    EXPECT_FALSE(text.contains(QStringLiteral("MySQL Version\tError")));
    EXPECT_FALSE(text.contains(QStringLiteral("Aktive Verbindungen")));
    // The layout file may or may not exist where the test runs, so the expected notice is worked
    // out from the disk instead of being fixed.
    const QString layout = archive->LayoutFileName();
    EXPECT_TRUE(lines.contains(QStringLiteral(" Layout\t") + layout +
                               (QFileInfo(layout).isFile() ? QString() : QStringLiteral(" ** NICHT VORHANDEN **"))));
}

TEST_P(SysInfoDatabasePages, TheSystemPageNamesTheLayerAndTheAccessRights)
{
    // With both switches off the page treats them differently: CompareAccessRights is still listed
    // as disabled, while DBRowAccessRights gets no line.
    place.config.CompareAccessRights = false;
    place.config.DBRowAccessRights = false;
    ShowDataAccessInfo(r.report, archive.get(), place.config);
    const QStringList lines = r.lines();
    EXPECT_EQ(lines.value(1), QStringLiteral(" Datenverbindung"));
    // The version line describes the data access layer, so it must look the same whichever engine
    // the archive uses. The numbers are matched by pattern to survive library updates.
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^ Version\tSQLCipher \\d+\\.\\d+\\.\\d+.* \\(SQLite 3\\.\\d+\\.\\d+\\), Qt 6\\."))).size(), 1)
        << r.report.PlainText().toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral(" CompareAccessRights\tdeaktiviert")));
    EXPECT_TRUE(lines.filter(QStringLiteral("DBRowAccessRights")).isEmpty());
}

// The counter table is closed afterwards, also when it was open before.
TEST_P(SysInfoDatabasePages, TheKeyValuesListTheCountersAndCloseTheTable)
{
    // Opened beforehand on purpose. The page has to cope with an open table and still leave it
    // closed; the second call further down starts from a closed one.
    archive->TableID().Open();
    ShowKeyValues(r.report, *archive);
    const QStringList lines = r.lines();
    EXPECT_EQ(lines.value(1), QStringLiteral(" Schlüsselwerte"));
    EXPECT_EQ(lines.value(3).toLower(), QStringLiteral(" aufzählungsvariablen identno\t"));
    // Counters appear as " NAME = number". At least one must be listed, but which names exist and
    // their values are left open.
    EXPECT_FALSE(lines.filter(QRegularExpression(QStringLiteral("^ \\S+ = \\d+$"))).isEmpty()) << r.report.PlainText().toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("  CanModify: ja")) || lines.contains(QStringLiteral("  CanModify: nein")));
    EXPECT_FALSE(archive->TableID().Active());
    Report again;
    ShowKeyValues(again.report, *archive);
    // Identical output on the second run shows that the starting state of the table makes no
    // difference and that reading the counters does not advance them.
    EXPECT_EQ(again.lines(), lines);
    EXPECT_FALSE(archive->TableID().Active());
}

TEST_P(SysInfoDatabasePages, AnEmptyProtocolShowsLeer)
{
    // Empties the table first, so entries written while the archive was set up cannot appear on
    // the page.
    archive->Connection().ExecSQL(QStringLiteral("DELETE FROM history"));
    ShowProtocolInfo(r.report, *archive);
    EXPECT_EQ(r.lines(), QStringList({QString(), QStringLiteral(" Protokoll"), QString(), QStringLiteral(" leer")}));
}

// Only the database-level entries (the empty GUID), newest first, each with its date, user,
// program version, text and type.
TEST_P(SysInfoDatabasePages, TheProtocolListsTheDatabaseEntriesNewestFirst)
{
    // Clears earlier entries so that the expected lines are the complete page.
    archive->Connection().ExecSQL(QStringLiteral("DELETE FROM history"));
    THistoryWriter& writer = archive->HistoryWriter();
    const QDateTime older(QDate(2026, 1, 2), QTime(8, 15));
    const QDateTime newer(QDate(2026, 3, 4), QTime(17, 45));
    writer.WriteProtocolOrRaise(QUuid(), QStringLiteral("Archiv angelegt"), jtCreated, {}, older, QStringLiteral("5.1"), {},
                                QStringLiteral("meier"));
    // This entry belongs to a document and is dated one day after the newest database entry, 5
    // March against 4 March. Without the filter on the empty GUID it would head the list.
    writer.WriteProtocolOrRaise(QUuid::createUuid(), QStringLiteral("Dokument geändert"), jtDataModified, {},
                                newer.addDays(1), QStringLiteral("5.2"), {}, QStringLiteral("schulz"));
    writer.WriteProtocolOrRaise(QUuid(), QStringLiteral("Archiv geprüft"), jtInfo, {}, newer, QStringLiteral("5.2"), {},
                                QStringLiteral("meier"));
    ShowProtocolInfo(r.report, *archive);
    // Builds an expected line with two spaces before the user and before the type. The four texts
    // are inserted in one call, so a percent sign in one of them would not be taken as a
    // placeholder.
    const auto line = [](const QDateTime& date, const char* user, const char* version, const char* text, int type) {
        return QStringLiteral(" %1  %2, %3: %4  (%5)")
            .arg(DateTimeDisplayText(date, ftDateTime), QLatin1String(user), QLatin1String(version), QString::fromUtf8(text))
            .arg(type);
    };
    // The entries were written oldest first, so this order proves sorting by date and not by
    // insertion.
    EXPECT_EQ(r.lines(), QStringList({QString(), QStringLiteral(" Protokoll"), QString(),
                                      line(newer, "meier", "5.2", "Archiv geprüft", jtInfo),
                                      line(older, "meier", "5.1", "Archiv angelegt", jtCreated)}));
}

// The open files, every registered connection with its datasets under their own classes, and
// the known databases from the application database's list; without the application
// database, no list.
TEST_P(SysInfoDatabasePages, TheDatabasesPageListsFilesConnectionsAndKnownDatabases)
{
    place.openApplDB();
    TFDConnection& appl = place.applDB.Connection();
    // Leaves the row inserted below as the only known database, so the end of the page can be
    // compared exactly.
    appl.ExecSQL(QStringLiteral("DELETE FROM dblist"));
    const QString guid = GuidToText(archive->DBGuid());
    appl.ExecSQL(QStringLiteral("INSERT INTO dblist (dbguid, dbcategory, dbversion, filename) VALUES (:parGuid, 1, 16, :parFile)"),
                 {guid, archive->DBFileName()});
    // The null pointer stands for no contact database; its label still appears, with an empty
    // value.
    ShowOpenDatabases(r.report, place.applDB, archive.get(), nullptr);
    const QStringList lines = r.lines();
    EXPECT_TRUE(LinesInOrder(lines, {QString(), QStringLiteral(" Geöffnete Datenbanken"), QString(),
                                     QStringLiteral(" Anwendungsdatenbank\t") + place.applDB.DBFileName(),
                                     QStringLiteral(" Dokumentenarchiv\t") + archive->DBFileName(),
                                     QStringLiteral(" CRM - Kontakte\t"), QString(), QStringLiteral(" Datenverbindungen\t")}));
    // The number in front depends on how many connections the process has registered, so it is
    // matched by pattern. The rest is escaped because it holds dots, quotes and possibly other
    // characters with a meaning in expressions.
    const QString archiveConnection = QStringLiteral(". Dokumentenarchiv: Driver ID \"%1\", ").arg(archive->Connection().DriverName());
    const QRegularExpression numbered(QStringLiteral("^  \\d+") + QRegularExpression::escape(archiveConnection));
    qsizetype at = 0;
    while (at < lines.size() && !numbered.match(lines[at]).hasMatch())
        ++at;
    // Ends the test when nothing matched; at would then equal the size and the access below would
    // be out of range.
    ASSERT_LT(at, lines.size()) << r.report.PlainText().toStdString();
    EXPECT_TRUE(lines[at].endsWith(QStringLiteral("Connected True")));
    QStringList datasets;
    // Dataset lines are indented by four spaces and connection lines by two, so the run ends at
    // the next connection or at the blank line after the list.
    for (qsizetype i = at + 1; i < lines.size() && lines[i].startsWith(QStringLiteral("    ")); ++i)
        datasets << lines[i];
    // The document query appears under its own class name, not as a plain TFDQuery, which lets a
    // reader tell the archive's queries apart.
    EXPECT_EQ(datasets.filter(QStringLiteral("    TFDQueryDocument: Active True, SQL=\"")).size(), 1) << datasets.join(u'\n').toStdString();
    EXPECT_EQ(lines.mid(lines.size() - 5), QStringList({QString(), QStringLiteral(" Bekannte Datenbanken"), QString(),
                                                        QStringLiteral("  Typ, Version, GUID, Dateiname"),
                                                        QStringLiteral("  1, 16, %1, %2").arg(guid, archive->DBFileName())}));

    Report broken;
    // Makes the read of the list fail while the database stays connected. The page must keep its
    // heading and column line and add the error text instead of throwing.
    appl.ExecSQL(QStringLiteral("DROP TABLE dblist"));
    ShowOpenDatabases(broken.report, place.applDB, archive.get(), nullptr);
    EXPECT_EQ(broken.lines().value(broken.lines().size() - 2), QStringLiteral("  Typ, Version, GUID, Dateiname"));
    EXPECT_TRUE(broken.lines().last().startsWith(u'\t')) << "the error as an unlabelled line";

    Report closed;
    // The list depends on the connection: once it is closed the whole section disappears, heading
    // included, and building the page must not open it again.
    place.applDB.Disconnect();
    ShowOpenDatabases(closed.report, place.applDB, archive.get(), nullptr);
    EXPECT_FALSE(closed.lines().contains(QStringLiteral(" Bekannte Datenbanken")));
    EXPECT_FALSE(place.applDB.GetConnected());
}

// An open contact database: its files, one contact counted, its query on one line and its
// tables, the layout lines; a closed one or none says only that it is not connected.
TEST_P(SysInfoDatabasePages, TheContactPageOpenAndClosed)
{
    test::ContactPlace contacts{GetParam()};
    ASSERT_TRUE(contacts.ready());
    std::unique_ptr<TContactDB> contactDB = contacts.contactDB();
    // Shared by the two cases below, because a contact database that is not open and a null
    // pointer must give the same page.
    const QStringList notConnected = {QString(), QStringLiteral(" CRM - Kontakte"), QString(),
                                      QStringLiteral("** Die Datenbank ist nicht verbunden. **")};
    ShowContactDBInfo(r.report, contactDB.get());
    EXPECT_EQ(r.lines(), notConnected);
    Report none;
    ShowContactDBInfo(none.report, nullptr);
    EXPECT_EQ(none.lines(), notConnected);

    ASSERT_TRUE(contactDB->CreateNewDatabase(nullptr, false));
    contacts.open(*contactDB);
    // Exactly one contact, so the statistic has to use the singular, "1 Kontakt".
    contacts.insertContact(*contactDB, QStringLiteral("Muster"));
    ASSERT_TRUE(contactDB->QueryContact().Active());
    Report open;
    ShowContactDBInfo(open.report, contactDB.get());
    const QStringList tables = contactDB->GetTableNames();
    // The expected lines use the first two table names, so fewer would index out of range.
    ASSERT_GE(tables.size(), 2);
    const QString layout = contactDB->LayoutFileName();
    // The expected query text replaces the two-character line break before the single one. The
    // other way round would leave a stray carriage return in the line. Later tables have an empty
    // label, like the second one here.
    EXPECT_TRUE(LinesInOrder(open.lines(),
                             {QStringLiteral(" CRM - Kontakte"), QStringLiteral(" Treiber\t") + contactDB->DriverInfo(),
                              QStringLiteral(" Datenbankdatei\t") + contactDB->DBFileName(),
                              QStringLiteral(" GUID\t") + contactDB->DBGuid().toString(QUuid::WithBraces).toUpper(), QString(),
                              QStringLiteral(" Statistik\t1 Kontakt"), QString(),
                              QStringLiteral(" SQL-Abfrage\t") + QString(contactDB->QueryContact().SQL()).replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' '), QString(),
                              QStringLiteral(" Tabellen\t") + tables[0], QStringLiteral("\t") + tables[1], QString(),
                              QStringLiteral(" Layout\t") + layout +
                                  (QFileInfo(layout).isFile() ? QString() : QStringLiteral(" ** NICHT VORHANDEN **")),
                              QStringLiteral(" Tabelleneinstellungen\t")}));
    EXPECT_FALSE(open.report.PlainText().contains(QStringLiteral("nicht verbunden")));
}

// The archive's workers tag their own connections: each is listed under its kind for as long
// as the worker exists.
TEST(SysInfoReport, TheArchiveWorkersConnectionsAreListedByKind)
{
    test::ArchivePlace place(Engine::SQLite);
    ASSERT_TRUE(place.ready());
    place.keepProgramFoldersInside();
    std::unique_ptr<TArchiveDB> archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Open();
    // Passed by reference to the worker, so it is declared outside the loop and outlives the
    // workers built there.
    TFtiWorkerShared shared;
    // Counts the entries of one kind in a fresh snapshot. The pattern is tied to the start of the
    // line, so dataset lines and SQL texts cannot match.
    const auto listed = [](const char* kind) {
        return ConnectionListLines(ConnectionRegistrySnapshot())
            .filter(QRegularExpression(QStringLiteral("^  \\d+\\. %1: Driver ID ").arg(QLatin1String(kind))))
            .size();
    };
    // A shared_ptr<void> can hold both worker types and still destroys each through the deleter of
    // its real type, so one loop serves both.
    const struct {
        const char* kind;
        std::function<std::shared_ptr<void>()> make;
    } cases[] = {{"FTI Thread", [&] { return std::shared_ptr<void>(std::make_unique<TUpdateFtiThread>(*archive, shared)); }},
                 {"SysTask Thread", [&] { return std::shared_ptr<void>(CreateArchiveSysTaskThread(*archive)); }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const qsizetype before = listed(c.kind);
        std::shared_ptr<void> worker = c.make();
        // Compared with the count before, since other connections of this kind may exist. The
        // worker is not started here, so its connection must be registered and tagged on
        // construction.
        EXPECT_EQ(listed(c.kind), before + 1);
        // Destroys the worker, and with it the connection. The count has to drop back at once.
        worker.reset();
        EXPECT_EQ(listed(c.kind), before);
    }
}

TEST_P(SysInfoDatabasePages, AClosedDatabaseSaysSo)
{
    archive->Disconnect();
    ShowDatabaseInfo(r.report, *archive, QStringLiteral("geöffnetes Archiv"));
    // The notice must be the last line: nothing that needs a connection, such as the dboption
    // section, may follow it.
    EXPECT_EQ(r.lines().last(), QStringLiteral("** Die Datenbank ist nicht verbunden. **"));
    EXPECT_FALSE(r.report.PlainText().contains(QStringLiteral("dboption")));
}

// Runs the suite three times and uses the engine's name as the test suffix, so a failure shows its
// engine.
INSTANTIATE_TEST_SUITE_P(Engines, SysInfoDatabasePages, ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// ---------------------------------------------------------------- operating system

// The time server is asked only with retention periods; one that does not answer is reported.
TEST(SysInfoReport, TheTimeServerLineFollowsTheRetentionPeriods)
{
    // Bound to a free port chosen by the system but never read from. Requests arrive and get no
    // reply, so the query has to time out without touching the network outside.
    QUdpSocket silent;
    ASSERT_TRUE(silent.bind(QHostAddress::LocalHost, 0));
    TConfiguration config;
    config.TimeServer = QStringLiteral("127.0.0.1:%1").arg(silent.localPort());
    const struct {
        bool retention;
        const char* expected;  // the line's value; null: no line
    } cases[] = {{false, nullptr}, {true, "Verbindung zu Zeitserver konnte nicht hergestellt werden."}};
    for (const auto& c : cases) {
        Report r;
        config.RetentionPeriod = c.retention;
        ShowOperatingSystemInfo(r.report, config, 96);
        const QStringList lines = r.lines();
        EXPECT_EQ(lines.value(1), QStringLiteral(" Betriebssystem"));
        QStringList labels;
        // Collects the labels in page order. Continuation lines have an empty label, and the IP
        // lines are left out because their number depends on the machine.
        for (const QString& line : lines) {
            const QString label = line.section(QLatin1Char('\t'), 0, 0);
            if (line.contains(QLatin1Char('\t')) && !label.isEmpty() && label != QStringLiteral(" IP"))
                labels << label;
        }
        // Compared as a whole list, so a missing, added or moved line is noticed. The values
        // depend on the machine and are mostly left open.
        QStringList expected = {QStringLiteral(" Windows-Version"), QStringLiteral(" Windows-Verzeichnis"),
                                QStringLiteral(" System-Verzeichnis"), QStringLiteral(" Eigene Dateien"),
                                QStringLiteral(" Aktuelles Verzeichnis"), QStringLiteral(" Domäne"),
                                QStringLiteral(" Benutzer"), QStringLiteral(" Computer"),
                                QStringLiteral(" Prozessor"), QStringLiteral(" Bildschirm"),
                                QStringLiteral(" Uhrzeit")};
        if (c.retention)
            expected << QStringLiteral(" Zeitserver");
        EXPECT_EQ(labels, expected);
        const QString documents = lines.filter(QStringLiteral(" Eigene Dateien\t")).value(0);
        EXPECT_TRUE(documents.endsWith(QLatin1Char('/'))) << documents.toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral(" Bildschirm\t96 dpi")));
        const QStringList timeServer = lines.filter(QStringLiteral(" Zeitserver\t"));
        // Without retention periods no line may appear, not even an error, and there is nothing
        // further to compare in this case.
        if (!c.expected) {
            EXPECT_TRUE(timeServer.isEmpty()) << c.retention;
            continue;
        }
        EXPECT_EQ(timeServer, QStringList({QStringLiteral(" Zeitserver\t") + QString::fromUtf8(c.expected)}));
        EXPECT_EQ(lines.last(), timeServer.first()) << "the time server line ends the page";
    }
}

// ---------------------------------------------------------------- the dialog

TEST(FormZeSysInfo, TheTreeHasThirteenNodesAndCtrlBAddsTheDeveloperOnce)
{
    TFormZeSysInfo form;
    int count = 0;
    // NodeAt gives null past the last node, which ends the count. Thirteen nodes have the indexes
    // 0 to 12.
    while (form.NodeAt(count))
        ++count;
    EXPECT_EQ(count, 13);
    EXPECT_EQ(form.NodeAt(2)->text(0), QStringLiteral("Archiv"));
    EXPECT_EQ(form.NodeAt(11)->text(0), QStringLiteral("Warteliste"));
    for (int i = 0; i < 2; ++i) {
        // Ctrl+B carries the control character 2 as its text, as a real key press would. It is
        // sent twice to show that the second press adds nothing.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_B, Qt::ControlModifier, QString(QChar(2)));
        QCoreApplication::sendEvent(form.TreeViewCategory, &press);
    }
    // Six top-level items against fourteen nodes in total: NodeAt also counts the children. The
    // new node has index 13, right behind the former last one.
    EXPECT_EQ(form.TreeViewCategory->topLevelItemCount(), 6);
    EXPECT_EQ(form.NodeAt(13)->text(0), QStringLiteral("Entwickler"));
    EXPECT_EQ(form.NodeAt(14), nullptr);
}

// The view's first block holding `text`.
QTextBlock viewBlockOf(const TFormZeSysInfo& form, const QString& text)
{
    for (QTextBlock block = form.InfoMemo->document()->begin(); block.isValid(); block = block.next()) {
        if (block.text().contains(text))
            return block;
    }
    // An invalid block means not found; the caller asserts isValid before using the result.
    return {};
}

TEST(FormZeSysInfo, TheGeneralPageIsShownAndZoomScalesOnlyTheView)
{
    QTemporaryDir cache;
    // Points the cache folder to a temporary directory while the form lives. The directory is
    // declared first, so it is removed after the variable has been restored.
    test::ScopedEnv cacheHome("XDG_CACHE_HOME", cache.path());
    test::RestoreInstallPoints workFolder{"WorkFolder"};
    TFormZeSysInfo form;
    form.ShowPage(0);
    EXPECT_TRUE(form.Report().PlainText().contains(QStringLiteral(" Allgemein")));
    EXPECT_TRUE(form.Report().PlainText().contains(QStringLiteral("\t64 Bit")));
    EXPECT_TRUE(form.InfoMemo->toPlainText().contains(QStringLiteral(" Allgemein")));
    form.dxBarComboRtfZoom->setCurrentIndex(5);  // 200%
    EXPECT_EQ(form.ZoomPercent(), 200);

    // The value column moves with the text: the tab stop and the blank paragraphs scale too,
    // while the report keeps its own sizes.
    const QTextBlock info = viewBlockOf(form, QStringLiteral(" Programm-Name\t"));
    ASSERT_TRUE(info.isValid());
    ASSERT_EQ(info.blockFormat().tabPositions().size(), 1);
    EXPECT_DOUBLE_EQ(info.blockFormat().tabPositions().first().position, 2.0 * form.FirstTabPos());
    // Walks on from the info line to the next empty paragraph. Its height comes from its own
    // character size, so it has to be scaled although it shows no text.
    QTextBlock blank = info;
    while (blank.isValid() && !blank.text().isEmpty())
        blank = blank.next();
    ASSERT_TRUE(blank.isValid());
    // View and report have the same paragraphs in the same order, so the block number finds the
    // unscaled counterpart.
    const qreal blankSize = form.Report().Document()->findBlockByNumber(blank.blockNumber()).charFormat().fontPointSize();
    // An unset size would read as 0, and the comparison below would then hold without any scaling.
    ASSERT_GT(blankSize, 0);
    EXPECT_DOUBLE_EQ(blank.charFormat().fontPointSize(), 2.0 * blankSize);
    // The report is what gets saved, so its tab stops must still be at the unscaled position after
    // zooming.
    for (QTextBlock block = form.Report().Document()->begin(); block.isValid(); block = block.next()) {
        for (const QTextOption::Tab& tab : block.blockFormat().tabPositions())
            EXPECT_EQ(tab.position, form.FirstTabPos());
    }

    // A typed zoom is applied but does not join the list; a text that is no positive number is 100 %.
    form.dxBarComboRtfZoom->setEditText(QStringLiteral("125"));
    // Return in the edit field applies the typed text. The list must stay at seven items, or each
    // typed value would shift what a stored item index means.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(form.dxBarComboRtfZoom->lineEdit(), &enter);
    EXPECT_EQ(form.ZoomPercent(), 125);
    EXPECT_EQ(form.dxBarComboRtfZoom->count(), 7);
    // No Return is sent here: ZoomPercent reads the text as it stands in the field, so it must be
    // right even before the input is confirmed.
    for (const char* text : {"riesig", "0", "-20"}) {
        form.dxBarComboRtfZoom->setEditText(QString::fromLatin1(text));
        EXPECT_EQ(form.ZoomPercent(), 100) << text;
    }
}

// Opening shows "Allgemein" at the zoom kept last time; closing keeps the chosen zoom item.
TEST(FormZeSysInfo, OpeningAppliesTheKeptZoomAndClosingKeepsTheChosenOne)
{
    QTemporaryDir cache;
    test::ScopedEnv cacheHome("XDG_CACHE_HOME", cache.path());
    test::RestoreInstallPoints workFolder{"WorkFolder"};
    QTemporaryDir user;
    // Redirects the user settings to the temporary folder. The call returns the provider that was
    // active before, which the guard below puts back even when an assertion leaves the test early.
    const FormEnvironmentProvider previous = InstallFormEnvironmentProvider([&] {
        TFormEnvironment env;
        env.userSettingsPath = user.path() + QLatin1Char('/');
        return std::optional<TFormEnvironment>(env);
    });
    // Declared after the folder, so it runs first and the provider referring to that folder is
    // gone before the folder is.
    const auto restore = qScopeGuard([&] { InstallFormEnvironmentProvider(previous); });
    const QString settings = user.filePath(QStringLiteral("FormZeSysInfo.ini"));
    {
        // The inner block closes the file, so its content is written out before the first form
        // reads it.
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Options]\r\nZoomItmIdx=4\r\n");
    }
    // Each showing opens with what the one before kept.
    const struct {
        const char* opens;
        int chosen;
        const char* typed;  // typed after choosing; null: nothing typed
        int kept;
    } cases[] = {{"150%", 5, nullptr, 5}, {"200%", 1, "125", 1}};
    for (const auto& c : cases) {
        TFormZeSysInfo form;
        // Makes sure the form uses the file prepared above; otherwise the test would read and
        // write the real user's settings.
        ASSERT_EQ(GetFormSettingsFileName(&form), settings);
        form.show();
        EXPECT_EQ(form.dxBarComboRtfZoom->currentText(), QString::fromLatin1(c.opens));
        EXPECT_EQ(form.TreeViewCategory->currentItem(), form.NodeAt(0));
        EXPECT_TRUE(form.InfoMemo->toPlainText().contains(QStringLiteral(" Allgemein")));
        form.dxBarComboRtfZoom->setCurrentIndex(c.chosen);
        if (c.typed) {
            form.dxBarComboRtfZoom->setEditText(QString::fromLatin1(c.typed));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(form.dxBarComboRtfZoom->lineEdit(), &enter);
        }
        // Closing through reject must store the zoom as well, since it is not an input that
        // cancelling would discard.
        form.reject();
        // The default of -1 is no valid item index, so a missing entry cannot pass as a kept
        // value.
        EXPECT_EQ(TMemIniFile(settings).ReadInteger(QStringLiteral("Options"), QStringLiteral("ZoomItmIdx"), -1), c.kept)
            << c.chosen;
    }
}

}  // namespace
}  // namespace zv

// ---------------------------------------------------------------- full text, application database, registry

namespace zv {
namespace {

// Full-text mode off says so alone; SQLite's own full-text tables give one line; the program's
// word tables give the statistic, the word list by kind, the file types only when files are
// indexed, and the WORDID numbering of the setting against the open archive.
TEST_P(SysInfoDatabasePages, TheFullTextPageFollowsModeAndEngine)
{
    // Registered after the suite's instantiation, yet still run for each engine, because gtest
    // expands the parameters when it starts up.
    place.config.FtiMode = fcmNone;
    ShowFullTextInfo(r.report, *archive, place.config);
    EXPECT_EQ(r.lines(), QStringList({QString(), QStringLiteral(" Volltextindex"), QString(), QStringLiteral(" deaktiviert")}));

    struct Case {
        TFtiCreateMode mode;
        bool searchWords;
        const char* wordListLabel;
        bool fileTypes;
    };
    // The first case indexes files and uses a list of words to ignore, the second indexes without
    // files and uses a list of words to search for. Between them they cover both labels and both
    // states of the file type line.
    for (const Case& c : {Case{fcmDbFile, false, " Ignorierte Wörter\t", true}, Case{fcmDB, true, " Suchwortliste\t", false}}) {
        Report page;
        place.config.FtiMode = c.mode;
        place.config.FtiUseSearchwords = c.searchWords;
        ShowFullTextInfo(page.report, *archive, place.config);
        const QStringList lines = page.lines();
        const QString text = page.report.PlainText();
        // SQLite gives the same single line in both modes, taken from the retrieval object. The
        // word table checks below do not apply to it.
        if (GetParam() == Engine::SQLite) {
            ASSERT_EQ(lines.size(), 4) << text.toStdString();
            EXPECT_EQ(lines[3], QStringLiteral(" ") + archive->FullTextRetrieval().GetInfo());
            continue;
        }
        EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^ Statistik\\t.+"))).size(), 1) << text.toStdString();
        EXPECT_EQ(lines.filter(QString::fromUtf8(c.wordListLabel)).size(), 1) << text.toStdString();
        // Both directions in one check: the line with the configured types in the first case, no
        // such line in the second.
        EXPECT_EQ(lines.contains(QStringLiteral(" Indexierte Dateien\t") + place.config.FtiFileTypes), c.fileTypes);
        EXPECT_TRUE(lines.contains(QStringLiteral(" WORDID AutoInc-Feld\t")));
        // Setting and archive are shown separately because they can differ: the setting is what
        // the configuration asks for, the other line what the archive's table has.
        EXPECT_TRUE(lines.contains(QStringLiteral("   -Einstellung\t") + YesNoText(place.config.FtiUseAutoInc)));
        EXPECT_TRUE(lines.contains(QStringLiteral("   -geöffnetes Archiv\t") + YesNoText(archive->FullTextRetrieval().HasAutoIncFTIWORD())));
    }
}

class SysInfoApplPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        place.keepProgramFoldersInside();
        place.openApplDB();
    }
    // One engine is enough here, so these tests use a plain fixture without parameters. The
    // archive is not created; the application database is what they need.
    test::ArchivePlace place{Engine::SQLite};
    Report r;
};

// The open application database: user with the resource GUID, the scheduler's statistic, its
// tables, the scheduler layout line, the document-type query's settings and the connection.
TEST_F(SysInfoApplPage, TheOpenDatabaseShowsUserTablesAndScheduler)
{
    TApplDatabase& appl = place.applDB;
    // Opened only when needed, since it may already be active after the database was opened.
    if (!appl.TableAppl().Active())
        appl.TableAppl().Open();
    // Activates the scheduler query. Without it the page has no statistic, as the next test shows
    // with the query closed.
    appl.SearchScheduler();
    ASSERT_TRUE(appl.QueryScheduler().Active());
    ShowApplDatabaseInfo(r.report, appl);
    const QStringList lines = r.lines();
    const QString text = r.report.PlainText();
    EXPECT_EQ(lines.value(1), QStringLiteral(" Geöffnete Anwendungsdatenbank"));
    EXPECT_TRUE(lines.contains(QStringLiteral(" Anwender\t") + GetWinUserName() + QLatin1Char(' ') +
                               appl.CurrUserResourceGuid().toString(QUuid::WithBraces).toUpper()))
        << text.toStdString();
    // No tasks have been added, so the count is zero and takes the plural.
    EXPECT_TRUE(lines.contains(QStringLiteral(" Statistik\t0 Aufgaben"))) << text.toStdString();
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^ Tabellen\\t\\w+"))).size(), 1);
    EXPECT_TRUE(lines.contains(QStringLiteral(" Scheduler\t")));
    EXPECT_TRUE(lines.contains(QStringLiteral(" Einstellungen der Datenmengenkomponente\t")));
    EXPECT_TRUE(lines.contains(QStringLiteral(" Datenverbindung (Connection.Params)\t")));
    EXPECT_FALSE(text.contains(QStringLiteral("ist geschlossen")));
    EXPECT_FALSE(text.contains(QStringLiteral("nicht verbunden")));
}

// Closed queries and a closed connection: the closed-table line, no statistic, the
// not-connected line and no connection parameters.
TEST_F(SysInfoApplPage, ClosedQueriesAndAClosedDatabaseSaySo)
{
    TApplDatabase& appl = place.applDB;
    // The queries are closed while the connection stays open, to separate the closed-table notice
    // from the not-connected one tested after it.
    appl.TableAppl().Close();
    appl.QueryScheduler().Close();
    ShowApplDatabaseInfo(r.report, appl);
    EXPECT_TRUE(r.lines().contains(QStringLiteral("** Die Tabelle \"appl\" ist geschlossen. **")));
    EXPECT_FALSE(r.report.PlainText().contains(QStringLiteral("Statistik")));

    Report closed;
    appl.Disconnect();
    ShowApplDatabaseInfo(closed.report, appl);
    const QString text = closed.report.PlainText();
    EXPECT_TRUE(closed.lines().contains(QStringLiteral("** Die Datenbank ist nicht verbunden. **")));
    EXPECT_FALSE(text.contains(QStringLiteral("Connection.Params")));
    EXPECT_FALSE(appl.GetConnected()) << "the page must not reopen the database";
}

// Each dataset keeps its own record under its connection: a table named after it was attached,
// a query's text changed while closed, the active ones counted, a freed dataset gone and the
// entry gone with its connection.
TEST(ConnectionRegistry, DatasetsKeepTheirOwnRecords)
{
    QTemporaryDir dir;
    // Returns a copy from a fresh snapshot, or nothing when the tag is not registered. A later
    // change to the connection shows only after asking again.
    const auto entryOf = [](int tag) {
        for (const TConnectionSnapshot& entry : ConnectionRegistrySnapshot())
            if (entry.tag == tag)
                return std::optional<TConnectionSnapshot>(entry);
        return std::optional<TConnectionSnapshot>();
    };
    {
        TFDConnection connection;
        connection.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        connection.Params().SetValue(QStringLiteral("Database"), dir.filePath(QStringLiteral("r.zesl")));
        connection.SetTag(77);
        connection.Open();
        connection.ExecSQL(QStringLiteral("CREATE TABLE t (a INTEGER)"));
        // Attached first and named afterwards. The record has to follow the later name, not keep
        // the empty one it had when it was created.
        TFDTable table(&connection);
        table.SetTableName(QStringLiteral("t"));
        table.Open();
        // Held by pointer so that it can be freed before the connection, which shows that a
        // dataset removes its own record.
        auto query = std::make_unique<TFDQuery>(&connection);
        query->SetSQL(QStringLiteral("SELECT 2 AS b"));
        auto entry = entryOf(77);
        ASSERT_TRUE(entry.has_value());
        EXPECT_TRUE(entry->connected);
        // Two datasets are attached but one is open: dataSetCount counts both, refCount only the
        // active table. The records stand in the order of attachment.
        EXPECT_EQ(entry->dataSetCount, 2);
        EXPECT_EQ(entry->refCount, 1);
        ASSERT_EQ(entry->dataSets.size(), 2u);
        EXPECT_EQ(entry->dataSets[0].tableName, QStringLiteral("t"));
        EXPECT_TRUE(entry->dataSets[0].active);
        EXPECT_EQ(entry->dataSets[1].sql, QStringLiteral("SELECT 2 AS b"));
        EXPECT_FALSE(entry->dataSets[1].active);

        query.reset();
        // Closing the connection also deactivates the table but does not detach it, so its record
        // stays and the count is 1 with no active dataset.
        connection.Close();
        entry = entryOf(77);
        ASSERT_TRUE(entry.has_value());
        EXPECT_FALSE(entry->connected);
        EXPECT_EQ(entry->dataSetCount, 1);
        EXPECT_EQ(entry->refCount, 0);
        ASSERT_EQ(entry->dataSets.size(), 1u);
        EXPECT_FALSE(entry->dataSets[0].active);
    }
    // The block above has ended, so the table and then the connection are destroyed. The entry
    // must vanish with the connection, not merely read as disconnected.
    EXPECT_FALSE(entryOf(77).has_value());
}

}  // namespace
}  // namespace zv
