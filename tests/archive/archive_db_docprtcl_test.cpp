// Unit: archive_db_docprtcl (copying the old protocol table into "history", and its repair)

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QDateTime>
#include <QUuid>

#include "archive/archive_db.h"
#include "database/column_types.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "database/history_writer.h"
#include "foundation/common_helpers.h"
#include "foundation/date_text.h"
#include "foundation/settings/configuration.h"
#include "foundation/ze_error.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

using test::Engine;

const QString kCrLf = QStringLiteral("\r\n");
// Lies after every date in kOldEntries, the latest being 2 January 2011, so all three copied rows
// count as entries from before the upgrade.
const QDateTime kUpgraded(QDate(2020, 6, 1), QTime(12, 0, 0));
// The repair searches for this text, version numbers included: an entry that says "13 -> 15" does
// not count as a match.
const QString kUpgradeEntry = QStringLiteral("Neues Datenbankformat. DBVersion 14 -> 16");
// The message carries the statement with its parameter names, not their values. The test compares
// it whole, so a change to the wording or the line break of the repair's SELECT has to be made
// here too.
const QString kNotFound = QStringLiteral("Update-Datensatz in history nicht gefunden, SQL:\r\n"
                                         "SELECT * FROM history WHERE prtcltype=:parType AND fkguid=:parGuid AND "
                                         "protocol LIKE :parText");

// One row of the old protocol table.
struct OldEntry {
    // Number of the document in the old table. DocIDToGuid turns it into the key under which the
    // history entry is found.
    int docID;
    const char* text;
    TJournalType type;
    // May be empty. entriesOf does not read it back as a column, so a wrong hash shows up only in
    // the digest that copiedEntry computes.
    const char* fileHash;
    QDateTime date;
    const char* version;
    const char* user;
};

// Two rows share document 7, in date order, so that the order within one record can be checked.
// The quotes, the semicolon and the "--" in the third text must arrive unchanged, which they do
// only if the text is passed as a value and not pasted into SQL. Two of the times lie one second
// from midnight, where a lost or shifted time would also change the day.
const OldEntry kOldEntries[] = {
    {7, "Dokument erstellt", jtCreated, "0CC175B9C0F1B6A831C399E269772661",
     QDateTime(QDate(2009, 4, 1), QTime(10, 15, 30)), "8.1.2", "meier@PC1"},
    {7, "Datei geändert", jtFileModified, "", QDateTime(QDate(2010, 11, 30), QTime(23, 59, 59)), "9.0.1",
     "huber@PC2"},
    {12, "Notiz: 'Rückruf'; --", jtComment, "", QDateTime(QDate(2011, 1, 2), QTime(0, 0, 1)), "9.2", "meier@PC1"},
};

// A new, open archive with an old protocol table "docprtcl" of three rows, and protocolling off.
class Docprtcl : public ::testing::TestWithParam<Engine> {
public:
    // A failed ASSERT here ends SetUp and keeps the test body from running. The archive has to be
    // created and opened before its driver and connection are used.
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        // Entries that still appear in history are therefore written regardless of this setting,
        // both the copied rows and the repair's own entry.
        place.config.CreateProtocol = false;
        const TDBDriver driver = archive->DBDriver();
        struct Column {
            const char* name;
            TFieldType type;
            int size;
        };
        // The column types are turned into SQL for the driver in use, so one list serves all
        // engines. The INSERT below gives no value for groupguid and revision, so these columns
        // have to accept rows without one.
        const Column columns[] = {
            {"docid", ftInteger, 0},        {"protocol", ftWideString, 254}, {"prtcltype", ftSmallint, 0},
            {"filehashmd5", ftWideString, 32}, {"createdate", ftDateTime, 0}, {"ixavers", ftWideString, 20},
            {"username", ftWideString, 60}, {"groupguid", ftWideString, 38}, {"revision", ftWideString, 32},
        };
        QStringList definitions;
        for (const Column& c : columns)
            definitions << SqlColumnDefinition(QString::fromLatin1(c.name), c.type, c.size, true, driver);
        connection().ExecSQL(QStringLiteral("CREATE TABLE docprtcl (") + definitions.join(u',') + u')');
        // Values and field types are two parallel lists in the order of the parameters; a new
        // column has to be added at the same place in both.
        for (const OldEntry& e : kOldEntries)
            connection().ExecSQL(QStringLiteral("INSERT INTO docprtcl (docid,protocol,prtcltype,filehashmd5,createdate,"
                                                "ixavers,username) VALUES (:parDocID,:parText,:parType,:parHash,"
                                                ":parDate,:parVersion,:parUser)"),
                                 {e.docID, QString::fromUtf8(e.text), int(e.type), QString::fromLatin1(e.fileHash),
                                  e.date, QString::fromLatin1(e.version), QString::fromLatin1(e.user)},
                                 {ftInteger, ftWideString, ftSmallint, ftWideString, ftDateTime, ftWideString,
                                  ftWideString});
    }

    // AdminActive outlives the fixture, and RepairRefusedChangesNothing sets it to false. Without
    // the reset, later tests would start with that value.
    void TearDown() override { AdminActive = m_adminActive; }

    TFDConnection& connection() { return archive->Connection(); }

    // "text|type|date|version|user|revision" of the record's entries, oldest first.
    QStringList entriesOf(const QUuid& key)
    {
        // Has to come first: it selects the record whose entries QueryHistory then delivers.
        archive->SelectProtocol(key);
        QStringList entries;
        TFDQuery& history = archive->QueryHistory();
        for (history.First(); !history.Eof(); history.Next()) {
            QStringList parts;
            for (const char* column : {"protocol", "prtcltype", "createdate", "ixavers", "username", "revision"}) {
                const TField& field = history.FieldByName(QString::fromLatin1(column));
                // Dates go through the same DateTimeToText as in copiedEntry, so the comparison
                // does not depend on how an engine turns a date into text.
                parts << (field.DataType() == ftDateTime ? DateTimeToText(field.AsDateTime()) : field.AsString());
            }
            // Prepending reverses the order of the query, which delivers the newest entry first.
            entries.prepend(parts.join(u'|'));
        }
        return entries;
    }

    // The entry a copied row must give.
    static QString copiedEntry(const OldEntry& e)
    {
        // The parts stand in the order of the column list in entriesOf. The last one is the digest
        // expected in "revision", recomputed from the date, the document's key, the file hash, the
        // user, the text and the type. The program version is not part of it and is checked only
        // through its own column.
        const QString text = QString::fromUtf8(e.text);
        const QString user = QString::fromLatin1(e.user);
        return QStringList{text,
                           QString::number(int(e.type)),
                           DateTimeToText(e.date),
                           QString::fromLatin1(e.version),
                           user,
                           THistoryWriter::ComputeAuditHash(e.date, GuidToText(DocIDToGuid(e.docID)),
                                                            QString::fromLatin1(e.fileHash), user, text, e.type,
                                                            false)}
            .join(u'|');
    }

    // Every history entry as "text|date", sorted.
    QStringList allHistory()
    {
        // A separate query without a key, so it sees the entries of all records and leaves the
        // archive's own history query alone. Sorting makes two snapshots comparable whatever order
        // the engine returns. Duplicates are kept, so a row copied twice changes the result.
        TFDQuery q(&connection());
        q.Open(QStringLiteral("SELECT protocol, createdate FROM history"));
        QStringList entries;
        for (; !q.Eof(); q.Next())
            entries << q.Fields(0).AsString() + u'|' + DateTimeToText(q.Fields(1).AsDateTime());
        entries.sort();
        return entries;
    }

    // A protocol entry of the record at the date, as important ones are written.
    void writeEntry(const QUuid& key, const QString& text, TJournalType type, const QDateTime& date)
    {
        // The fourth argument marks the entry as important, which gets it written although SetUp
        // switches protocolling off. A null key stands for the archive itself.
        archive->HistoryWriter().WriteProtocol(key, text, type, true, {}, date);
    }

    // Has to be declared before archive, which is made from it: members are initialised in this
    // order and destroyed in reverse, so the archive is gone before its place.
    test::ArchivePlace place{GetParam()};
    std::unique_ptr<TArchiveDB> archive = place.archive();

private:
    // Taken when the fixture is constructed, before SetUp and the test body can change the value.
    bool m_adminActive = AdminActive;
};

// Every row arrives under its document's key with its text, type, date, program version and user,
// sealed with a digest over its file hash, although protocolling is off; the old table stays.
TEST_P(Docprtcl, CopiesEveryRowAsItWas)
{
    // Counted as a difference, because a new archive may already hold entries of its own.
    const QStringList before = allHistory();
    archive->CopyDocprtclToHistory(false);

    // Comparing whole lists also fails on a surplus entry, not just on a missing or altered one.
    EXPECT_EQ(entriesOf(DocIDToGuid(7)), (QStringList{copiedEntry(kOldEntries[0]), copiedEntry(kOldEntries[1])}));
    EXPECT_EQ(entriesOf(DocIDToGuid(12)), QStringList{copiedEntry(kOldEntries[2])});
    EXPECT_EQ(allHistory().size(), before.size() + 3);
    EXPECT_EQ(connection().ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM docprtcl")).toInt(), 3);
    EXPECT_TRUE(place.ui.dialogs().empty());

    ASSERT_EQ(place.ui.progressWindows().size(), 1u);
    const test::ProgressRecord& progress = *place.ui.progressWindows()[0];
    EXPECT_EQ(progress.request.topText, "Protokoll verschieben");
    EXPECT_EQ(progress.request.bottomText, "docprtcl => history");
    EXPECT_EQ(progress.maximum, 3);
    // One step for each row, ending exactly at the maximum.
    EXPECT_EQ(progress.positions, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(progress.shown);
}

// The repair finds its upgrade entry among the archive's own entries of type jtDataModified:
// without exactly one it raises with the statement before asking or deleting anything.
TEST_P(Docprtcl, RepairWithoutOneUpgradeEntryChangesNothing)
{
    struct Case {
        const char* label;
        std::function<void(Docprtcl&)> arrange;
    };
    // The cases run one after the other on the same archive, so their entries add up. The
    // look-alikes come first and are still there in the second case, where exactly two real
    // matches join them. In reverse order the first case would no longer be one without a match.
    const Case cases[] = {
        {"none, only look-alikes",
         [](Docprtcl& t) {
             // Each look-alike misses in a single respect: this one belongs to a document, the
             // next has another type, the third names other versions.
             t.writeEntry(DocIDToGuid(7), kUpgradeEntry, jtDataModified, kUpgraded);
             t.writeEntry(QUuid(), kUpgradeEntry, jtInfo, kUpgraded);
             t.writeEntry(QUuid(), QStringLiteral("Neues Datenbankformat. DBVersion 13 -> 15"), jtDataModified,
                          kUpgraded);
         }},
        {"two",
         [](Docprtcl& t) {
             t.writeEntry(QUuid(), kUpgradeEntry, jtDataModified, kUpgraded);
             t.writeEntry(QUuid(), kUpgradeEntry, jtDataModified, kUpgraded.addDays(1));
         }},
    };
    // Gives the repair something it could delete; with no copied rows, an early deletion would go
    // unnoticed.
    archive->CopyDocprtclToHistory(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.arrange(*this);
        const QStringList before = allHistory();
        EXPECT_EQ(test::errorOf([&] { archive->CopyDocprtclToHistory(true); }), kNotFound);
        EXPECT_EQ(allHistory(), before);
        EXPECT_TRUE(place.ui.dialogs().empty());
    }
}

// Ends without a change: a wrong or cancelled administrator password, or "No" to the question.
TEST_P(Docprtcl, RepairRefusedChangesNothing)
{
    struct Case {
        const char* label;
        std::function<void(test::ScriptedSeams&)> script;
        QStringList dialogTexts;
    };
    // A wrong password brings up a refusal that must be answered, while a cancelled one, given as
    // a null string, ends silently. "geheim" gets through although "Geheim" is set below, so case
    // does not matter here. The 3 after "history bis" are the copied rows from 2009 to 2011; the
    // upgrade entry itself is not counted. The "no" case has to stay last, because the checks
    // after the loop take the last dialog for its question.
    const Case cases[] = {
        {"wrong password",
         [](test::ScriptedSeams& ui) {
             ui.answerPassword(QStringLiteral("falsch"));
             ui.answer(mrOk);
         },
         {QStringLiteral("Zugriff auf die Administrator-Ebene verweigert!")}},
        {"cancelled password", [](test::ScriptedSeams& ui) { ui.answerPassword(QString()); }, {}},
        {"no",
         [](test::ScriptedSeams& ui) {
             ui.answerPassword(QStringLiteral("geheim"));
             ui.answer(mrNo);
         },
         {QStringLiteral("Alle Protokoll-Datensätze in histrory bis zum Datenbankupdate vom ") +
          DateTimeToText(kUpgraded) +
          QStringLiteral(" werden gelöscht und aus der alten Tabelle docprtcl neu eingelesen.\r\n"
                         "Haben Sie eine Sicherung der geöffneten Archivdatenbank erstellt und sind Sie wirklich "
                         "sicher,dass Sie fortfahren möchten?\r\n\r\nDatensatzanzahl\r\ndocprtcl gesamt: 3\r\n"
                         "history bis ") +
          DateTimeToText(kUpgraded) + QStringLiteral(": 3")}},
    };
    archive->CopyDocprtclToHistory(false);
    writeEntry(QUuid(), kUpgradeEntry, jtDataModified, kUpgraded);
    place.config.SetAdminPass(QStringLiteral("Geheim"));
    AdminActive = false;
    const QStringList before = allHistory();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The list of dialogs grows over all cases, so only those from this position on belong to
        // the current one.
        const size_t shown = place.ui.dialogs().size();
        c.script(place.ui);
        archive->CopyDocprtclToHistory(true);
        QStringList texts;
        for (size_t i = shown; i < place.ui.dialogs().size(); ++i)
            texts << place.ui.dialogs()[i].text;
        EXPECT_EQ(texts, c.dialogTexts);
        EXPECT_EQ(allHistory(), before);
    }
    const TaskDialogRequest& question = place.ui.dialogs().back();
    EXPECT_EQ(question.type, TMsgDlgType::mtWarning);
    EXPECT_EQ(question.buttons, (TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}));
    // Pressing Enter without reading must not start the deletion.
    EXPECT_EQ(question.defaultButton, TMsgDlgBtn::mbNo);
}

// "Yes" deletes the entries older than ten seconds before the upgrade, reads the old table again,
// shows the counts after the deletion and at the end, and writes its own protocol entry.
TEST_P(Docprtcl, RepairReadsTheOldProtocolAgain)
{
    archive->CopyDocprtclToHistory(false);
    const QUuid doc7 = DocIDToGuid(7);
    // The two entries straddle the limit: 11:59:49 is deleted, while 11:59:50, exactly ten seconds
    // before the upgrade at 12:00:00, stays.
    writeEntry(doc7, QStringLiteral("vorher"), jtInfo, kUpgraded.addSecs(-11));
    writeEntry(doc7, QStringLiteral("kurz vorher"), jtInfo, kUpgraded.addSecs(-10));
    writeEntry(QUuid(), kUpgradeEntry, jtDataModified, kUpgraded);
    writeEntry(doc7, QStringLiteral("nachher"), jtInfo, kUpgraded.addSecs(5));
    const QString upgraded = DateTimeToText(kUpgraded);

    // The answers are used in the order of the dialogs: the question, the counts after the
    // deletion, the counts at the end.
    place.ui.answer(mrYes);
    place.ui.answer(mrOk);
    place.ui.answer(mrOk);
    archive->CopyDocprtclToHistory(true);

    ASSERT_EQ(place.ui.dialogs().size(), 3u);
    // The 4 equals the number of entries about to go: the three copied rows and "vorher". "kurz
    // vorher" survives and is not among them.
    EXPECT_TRUE(place.ui.dialogs()[0].text.endsWith(QStringLiteral("docprtcl gesamt: 3\r\nhistory bis ") + upgraded +
                                                    QStringLiteral(": 4")));
    // Of the entries made here, only "kurz vorher" is left with a date before the upgrade. Reading
    // the three old rows again then gives the 4 of the last dialog.
    EXPECT_EQ(place.ui.dialogs()[1].text, QStringLiteral("Datensatzanzahl nach dem Löschen\r\ndocprtcl gesamt: 3\r\n"
                                                         "history bis ") +
                                              upgraded + QStringLiteral(": 1"));
    EXPECT_EQ(place.ui.dialogs()[2].text,
              QStringLiteral("Fertig. Datensatzanzahl\r\ndocprtcl gesamt: 3\r\nhistory bis ") + upgraded +
                  QStringLiteral(": 4"));
    for (int i : {1, 2})
        EXPECT_EQ(place.ui.dialogs()[i].type, TMsgDlgType::mtInformation);

    const QStringList doc7Entries = entriesOf(doc7);
    // Two copied rows, "kurz vorher" and "nachher". A fifth entry would mean that "vorher" had
    // survived or that a row had been copied twice.
    ASSERT_EQ(doc7Entries.size(), 4);
    EXPECT_EQ(doc7Entries[0], copiedEntry(kOldEntries[0]));
    EXPECT_EQ(doc7Entries[1], copiedEntry(kOldEntries[1]));
    EXPECT_TRUE(doc7Entries[2].startsWith(QStringLiteral("kurz vorher|"))) << doc7Entries[2].toStdString();
    EXPECT_TRUE(doc7Entries[3].startsWith(QStringLiteral("nachher|"))) << doc7Entries[3].toStdString();
    EXPECT_EQ(entriesOf(DocIDToGuid(12)), QStringList{copiedEntry(kOldEntries[2])});

    // The archive's own entries: the upgrade's stays, the repair's is new.
    const QStringList ownEntries = entriesOf(QUuid());
    // Looks for a prefix among all of the archive's own entries, since there may be others besides
    // these two.
    const auto hasEntry = [&](const QString& prefix) {
        return std::any_of(ownEntries.begin(), ownEntries.end(),
                           [&](const QString& entry) { return entry.startsWith(prefix); });
    };
    const QString modified = QString::number(int(jtDataModified));
    EXPECT_TRUE(hasEntry(kUpgradeEntry + u'|' + modified + u'|' + upgraded + u'|')) << ownEntries.join(u'\n').toStdString();
    // The date is left out of the prefix because the repair's entry, unlike those from writeEntry,
    // is not given one by the test.
    EXPECT_TRUE(hasEntry(QStringLiteral("RepairHistoryFromDocprtcl: 3 Protokolleinträge erneut aus docprtcl gelesen|") +
                         modified + u'|'))
        << ownEntries.join(u'\n').toStdString();
}

// A copy that fails after the deletion (an old table without "ixavers") raises and gives back
// the deleted entries.
TEST_P(Docprtcl, FailedRepairKeepsTheDeletedEntries)
{
    archive->CopyDocprtclToHistory(false);
    writeEntry(QUuid(), kUpgradeEntry, jtDataModified, kUpgraded);
    // The replacement is empty but still has the table name, so the rows can be counted and the
    // repair gets past its question and the deletion. It fails only when the copy asks for a
    // column that is missing.
    connection().ExecSQL(QStringLiteral("DROP TABLE docprtcl"));
    connection().ExecSQL(QStringLiteral("CREATE TABLE docprtcl (") +
                         SqlColumnDefinition(QStringLiteral("docid"), ftInteger, 0, true, archive->DBDriver()) + u',' +
                         SqlColumnDefinition(QStringLiteral("protocol"), ftWideString, 254, true, archive->DBDriver()) +
                         u')');
    const QStringList before = allHistory();

    place.ui.answer(mrYes);
    place.ui.answer(mrOk);
    EXPECT_THROW(archive->CopyDocprtclToHistory(true), EZeError);
    // Two dialogs, the question and the counts after the deletion, prove that the error came after
    // the entries were deleted. Otherwise the unchanged history below would say nothing about
    // giving them back.
    EXPECT_EQ(place.ui.dialogs().size(), 2u);
    EXPECT_EQ(allHistory(), before);
}

// A row that cannot be written half-way through a repair gives back every deleted entry.
TEST_P(Docprtcl, RowThatCannotBeWrittenTakesTheRepairBack)
{
    if (GetParam() != Engine::SQLite)
        GTEST_SKIP() << "the failing row is made by an SQLite trigger";
    archive->CopyDocprtclToHistory(false);
    writeEntry(QUuid(), kUpgradeEntry, jtDataModified, kUpgraded);
    // Created only after the first copy, which it would otherwise stop as well. It hits the second
    // of the three old rows. In SQLite, ABORT undoes just the failing statement and leaves the
    // transaction open, so the deletion and any row already written come back only if the repair
    // itself rolls back.
    connection().ExecSQL(QStringLiteral("CREATE TRIGGER stopcopy BEFORE INSERT ON history "
                                        "WHEN new.protocol='Datei geändert' BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"));
    const QStringList before = allHistory();

    place.ui.answer(mrYes);
    place.ui.answer(mrOk);
    EXPECT_THROW(archive->CopyDocprtclToHistory(true), std::exception);
    EXPECT_EQ(allHistory(), before);
}

// Runs every test once for each engine. The last argument puts the engine's name into the test
// name instead of an index; GoogleTest requires these names to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Engines, Docprtcl,
                         ::testing::Values(Engine::SQLite, Engine::SQLiteEncrypted, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

}  // namespace
}  // namespace zv
