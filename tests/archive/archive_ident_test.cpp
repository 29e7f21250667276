// Units: archive_db_ident

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include <QElapsedTimer>

#include "archive/archive_db.h"
#include "database/dataaccess/db_errors.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/settings/ini_file.h"
#include "tests/archive/archive_support.h"
#include "tests/database/base_support.h"

namespace zv {
namespace {

using test::Engine;

const QString kDocID = QStringLiteral("docid");

// A new archive on the engine, open.
class IdentOnEngine : public ::testing::TestWithParam<Engine> {
protected:
    // A failed ASSERT here keeps gtest from running the test body, so the tests may take an open
    // archive with one counter row, docid at 1, for granted.
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
    }

    TFDConnection& connection() { return archive->Connection(); }
    // The stored value of the counter (exact name); -1 when it has no row.
    int stored(const QString& name)
    {
        // nextid is the number the next draw hands out, not the last one given: after GetNextIdent
        // returned 2 it holds 3.
        const QVariant v =
            connection().ExecSQLScalar(QStringLiteral("SELECT nextid FROM identno WHERE idname=:parName"), {name});
        return v.isNull() ? -1 : v.toInt();
    }
    int counterRows()
    {
        return connection().ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM identno")).toInt();
    }

    test::ArchivePlace place{GetParam()};
    // Made from place, so it has to be declared after it; members are destroyed in reverse, which
    // ends the archive before the place it lives in.
    std::unique_ptr<TArchiveDB> archive = place.archive();
};

TEST_P(IdentOnEngine, GetNextIdentHandsOutAndAdvances)
{
    // A missing counter hands out 1 and stores 2; names fold to lower case.
    EXPECT_EQ(archive->GetNextIdent(QStringLiteral("Rechnung")), 1);
    EXPECT_EQ(stored(QStringLiteral("rechnung")), 2);
    EXPECT_EQ(archive->GetNextIdent(QStringLiteral("RECHNUNG")), 2);
    EXPECT_EQ(stored(QStringLiteral("rechnung")), 3);
    // The counter the new archive starts with.
    EXPECT_EQ(archive->GetNextIdent(QStringLiteral("DocID")), 1);
    EXPECT_EQ(stored(kDocID), 2);
    EXPECT_EQ(counterRows(), 2);
    EXPECT_TRUE(place.ui.errorLogLines().isEmpty());
}

TEST_P(IdentOnEngine, WriteIdentValueUpdatesOrAppends)
{
    // Inserted by SQL because the archive would append the name in lower case. With the docid row
    // there are now 2 counters.
    connection().ExecSQL(QStringLiteral("INSERT INTO identno (idname, nextid) VALUES ('Beleg', 5)"));
    // The cases build on one another: the row count stays 2 while stored names are found and
    // becomes 3 once neuer is appended, where the last case finds it again.
    const struct {
        const char* name;
        int value;
        const char* row;  // the row that holds the value afterwards
        int rows;
    } cases[] = {
        {"DocID", 101, "docid", 2},   // located without case
        {"beleg", 7, "Beleg", 2},     // a stored name keeps its spelling
        {"Neuer", 40, "neuer", 3},    // appended in lower case
        {"neuer", 41, "neuer", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(archive->WriteIdentValue(QString::fromUtf8(c.name), c.value));
        EXPECT_EQ(stored(QString::fromUtf8(c.row)), c.value);
        EXPECT_EQ(counterRows(), c.rows);
        EXPECT_EQ(archive->TableID().State(), dsBrowse);
        EXPECT_FALSE(connection().InTransaction()) << "the row lock is released";
    }
    // The written value is the next to be handed out, so this draw returns the 101 of the first
    // case itself and not 102.
    EXPECT_EQ(archive->GetNextIdent(kDocID), 101);
    EXPECT_TRUE(place.ui.errorLogLines().isEmpty());
    EXPECT_TRUE(place.ui.dialogs().empty());
}

TEST_P(IdentOnEngine, UpdateIdentTableRepairsBothCounters)
{
    // A repaired counter is the highest number in use plus one, taken over all three document
    // tables: the largest of 5, 40 and 57 gives 58, and word 12 gives 13. With nothing in use it
    // is 1. The cases share the archive, so emptying the trash and the word table in the last one
    // leaves 40 as the highest docid and lowers the counters to 41 and 1.
    const struct {
        const char* name;
        QStringList statements;
        int docID;
        int wordID;
        int rows;
    } cases[] = {
        {"no documents, no words, no word counter", {}, 1, 1, 2},
        {"highest docid in the trash, a word counter spelt otherwise",
         {QStringLiteral("INSERT INTO document (docid, applname) VALUES (5, 'Brief')"),
          QStringLiteral("INSERT INTO docarch (docid, applname) VALUES (40, 'Brief')"),
          QStringLiteral("INSERT INTO doctrash (docid, applname) VALUES (57, 'Brief')"),
          QStringLiteral("INSERT INTO ftiword (word, wordid) VALUES ('rechnung', 12)"),
          QStringLiteral("INSERT INTO ftiword (word, wordid) VALUES ('mahnung', 3)"),
          QStringLiteral("UPDATE identno SET idname='FtiWordID', nextid=2 WHERE idname='ftiwordid'"),
          QStringLiteral("UPDATE identno SET nextid=3 WHERE idname='docid'")},
         58, 13, 2},
        {"highest docid in the archive table",
         {QStringLiteral("DELETE FROM doctrash"), QStringLiteral("DELETE FROM ftiword")}, 41, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& sql : c.statements)
            connection().ExecSQL(sql);
        archive->UpdateIdentTable();
        EXPECT_EQ(stored(kDocID), c.docID);
        // Both spellings are asked for because the second case renames the row. With the row count
        // still at 2, this shows that the renamed counter was found and no second one appended.
        EXPECT_EQ(connection()
                      .ExecSQLScalar(QStringLiteral("SELECT nextid FROM identno WHERE idname IN ('ftiwordid', 'FtiWordID')"))
                      .toInt(),
                  c.wordID);
        EXPECT_EQ(counterRows(), c.rows);
    }
    EXPECT_EQ(archive->GetNextIdent(kDocID), 41);

    // Firebird refuses to drop a table its counter procedure uses.
    if (GetParam() != Engine::Firebird) {
        // A missing counter table is not repaired; the database error reaches the caller.
        connection().ExecSQL(QStringLiteral("DROP TABLE identno"));
        EXPECT_THROW(archive->UpdateIdentTable(), EDatabaseError);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, IdentOnEngine, ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// The counter table of an archive given failing handlers; the rules do not depend on the engine.
class IdentRetries : public IdentOnEngine {};
// A suite of its own name carries just the tests written for it, so those of IdentOnEngine do not
// run a second time.
INSTANTIATE_TEST_SUITE_P(Rules, IdentRetries, ::testing::Values(Engine::SQLite),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// The retries of WriteIdentValue, counted with edits that fail as a locked row does.
TEST_P(IdentRetries, CountsLogsAndAsks)
{
    // One failure means 2 attempts, and at the eleventh failure the question comes. Retry allows
    // ten more attempts before it comes again, hence 11 + 10 = 21, with one log line for each
    // round.
    const struct {
        const char* name;
        int failures;  // edits that fail before one succeeds (40: more than the answers let through)
        std::vector<int> answers;
        int attempts;
        int logLines;
        bool raises;
    } cases[] = {
        {"the first failure retries silently", 1, {}, 2, 0, false},
        {"the second failure is logged", 2, {}, 3, 1, false},
        {"the eleventh failure asks; Cancel raises", 40, {mrCancel}, 11, 1, true},
        {"Retry starts the count again", 40, {mrRetry, mrCancel}, 21, 2, true},
    };
    TFDTable& table = archive->TableID();
    const QString locked = QStringLiteral("Der Datensatz ist gesperrt.");
    int attempts = 0;
    int failures = 0;
    // Runs whenever the table is about to go into edit, successful attempts included. The error
    // has the LockFailed kind, like that of a row locked elsewhere; a plain runtime_error gets no
    // retry, as OtherErrorsPassOnAtOnce shows.
    table.BeforeEdit = [&](TDataSet&) {
        ++attempts;
        if (attempts <= failures)
            throw EDatabaseError(locked, EDatabaseError::Kind::LockFailed);
    };
    int value = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        attempts = 0;
        failures = c.failures;
        // A fresh number per case, 101 to 104, so a successful write cannot be mistaken for a
        // leftover of the case before.
        ++value;
        // Log and dialogs pile up over the cases; the sizes taken here mark where this case's
        // entries begin.
        const int logBefore = place.ui.errorLogLines().size();
        const size_t dialogsBefore = place.ui.dialogs().size();
        // The answers have to be queued beforehand, since the question is put and answered inside
        // WriteIdentValue.
        for (int answer : c.answers)
            place.ui.answer(answer);
        const int before = stored(kDocID);
        QElapsedTimer timer;
        timer.start();
        bool raised = false;
        try {
            EXPECT_TRUE(archive->WriteIdentValue(QStringLiteral("DocID"), value));
        } catch (const EDatabaseError& e) {
            raised = true;
            EXPECT_EQ(e.message(), locked);
        }
        // Attempts are 150 ms apart.
        EXPECT_GE(timer.elapsed(), 150 * (attempts - 1));
        EXPECT_EQ(raised, c.raises);
        EXPECT_EQ(attempts, c.attempts);
        const QStringList log = place.ui.errorLogLines().mid(logBefore);
        // A list of logLines copies of the one text, so it also covers the cases that expect no
        // line.
        EXPECT_EQ(log, QStringList(c.logLines, QStringLiteral("Fehler beim 1. Versuch, die ID für \"docid\" zu ändern.")));
        ASSERT_EQ(place.ui.dialogs().size(), dialogsBefore + c.answers.size());
        for (size_t i = dialogsBefore; i < place.ui.dialogs().size(); ++i) {
            const TaskDialogRequest& question = place.ui.dialogs()[i];
            EXPECT_EQ(question.text, QStringLiteral("Der Schlüsselwert für \"docid\" konnte nicht ermittelt werden."));
            EXPECT_EQ(question.expandedText, locked);
            EXPECT_EQ(question.helpContext, 90011);
        }
        EXPECT_EQ(stored(kDocID),
                  c.raises ? before : value);
        EXPECT_EQ(table.State(), dsBrowse);
    }
}

// A post the database refuses: the change is dropped, the error shown, the answer false.
TEST_P(IdentRetries, AFailedPostShowsTheErrorAndReleasesTheLock)
{
    TFDConnection& c = archive->Connection();
    // Two triggers, because the two names take different ways: docid exists and is updated, neuer
    // is missing and is inserted. RAISE(ABORT) fails the statement with the given text.
    for (const char* event : {"INSERT", "UPDATE"})
        c.ExecSQL(QStringLiteral("CREATE TRIGGER refuse%1 BEFORE %1 ON identno BEGIN SELECT RAISE(ABORT, 'abgelehnt'); END")
                      .arg(QString::fromLatin1(event)));
    for (const char* name : {"DocID", "Neuer"}) {
        SCOPED_TRACE(name);
        place.ui.answer(mrOk);
        // Unlike a lock that is given up, a refused post does not raise; the caller learns of it
        // by the false result.
        EXPECT_FALSE(archive->WriteIdentValue(QString::fromLatin1(name), 9));
        ASSERT_FALSE(place.ui.dialogs().empty());
        const TaskDialogRequest& shown = place.ui.dialogs().back();
        const QString lower = QString::fromLatin1(name).toLower();
        EXPECT_TRUE(shown.text.startsWith(QStringLiteral("Fehler beim Speichern von \"%1\" in Tabelle \"identno\".(Pos 6):\r\n")
                                              .arg(lower)))
            << shown.text.toStdString();
        EXPECT_TRUE(shown.text.contains(u"abgelehnt"));
        EXPECT_EQ(shown.type, TMsgDlgType::mtError);
        EXPECT_EQ(archive->TableID().State(), dsBrowse);
        EXPECT_FALSE(c.InTransaction()) << "the row lock is released";
    }
    // Neuer was not appended and docid still has its first value, so neither refused change was
    // left behind.
    EXPECT_EQ(counterRows(), 1);
    EXPECT_EQ(stored(kDocID), 1);
}

// Errors that are not the program's own pass on at once, without retries, and leave no lock.
TEST_P(IdentRetries, OtherErrorsPassOnAtOnce)
{
    TFDTable& table = archive->TableID();
    int edits = 0;
    // The first call fails on edit. The second gets past it, since the count is then 2, and fails
    // on post instead; thus each loop step meets its expected error.
    table.BeforeEdit = [&edits](TDataSet&) {
        if (++edits == 1)
            throw std::runtime_error("edit");
    };
    table.BeforePost = [](TDataSet&) { throw std::runtime_error("post"); };
    for (const char* expected : {"edit", "post"}) {
        SCOPED_TRACE(expected);
        try {
            archive->WriteIdentValue(kDocID, 3);
            ADD_FAILURE() << "nothing raised";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), expected);
        }
        EXPECT_EQ(table.State(), dsBrowse);
        EXPECT_FALSE(archive->Connection().InTransaction()) << "the row lock is released";
    }
    // One edit per call: a retry would have raised the count.
    EXPECT_EQ(edits, 2);
    EXPECT_TRUE(place.ui.errorLogLines().isEmpty());
    EXPECT_EQ(stored(kDocID), 1);
}

// Two workstations on one archive: one holds the counter's row lock while the other writes the
// counter or draws from it. Lock waits are kept short.
class IdentLockedOnEngine : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        // Written before the first connection is made, so that it is there for both archives.
        // SQLite counts its busy timeout in milliseconds.
        if (GetParam() == Engine::SQLite) {
            TMemIniFile ini(place.config.CommonFilesPath + QStringLiteral("firedac.ini"));
            ini.WriteString(QStringLiteral("SQLite.Params"), QStringLiteral("BusyTimeout"), QStringLiteral("10"));
            ini.UpdateFile();
        }
        ASSERT_TRUE(holder->CreateNewDatabase(nullptr));
        holder->Open();
        writer->Open();
        // The server gives up waiting for a row lock at once.
        if (GetParam() == Engine::MariaDB)
            writer->Connection().ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 0"));
    }

    void lockCounterRow()
    {
        // Edit takes the row lock and keeps it until the edit ends, here by Cancel. A failed
        // ASSERT leaves just this helper, so a caller that depends on the lock has to check the
        // table's state.
        TFDTable& table = holder->TableID();
        table.Open();
        ASSERT_TRUE(table.Locate(QStringLiteral("idname"), kDocID));
        table.Edit();
    }

    test::ArchivePlace place{GetParam()};
    // Both share the file, as workstations of a network share do.
    test::DBSettingsScope shared{[this] {
        // Built after place, whose folder it reads, and before the archives, so that the shared
        // settings hold when those are made.
        TDBConnectSettings settings;
        settings.MultiUserForced = true;
        settings.CommonFilesPath = place.config.CommonFilesPath;
        return settings;
    }()};
    std::unique_ptr<TArchiveDB> holder = place.archive();
    std::unique_ptr<TArchiveDB> writer = place.archive();
};

TEST_P(IdentLockedOnEngine, TheSecondWriterCountsAsksAndCancels)
{
    lockCounterRow();
    place.ui.answer(mrCancel);
    try {
        writer->WriteIdentValue(QStringLiteral("DocID"), 500);
        ADD_FAILURE() << "a locked counter was written";
    } catch (const EDatabaseError& e) {
        // Cancel lets the lock error itself through, with its kind intact.
        EXPECT_EQ(e.kind(), EDatabaseError::Kind::LockFailed);
    }
    EXPECT_EQ(place.ui.errorLogLines(),
              QStringList{QStringLiteral("Fehler beim 1. Versuch, die ID für \"docid\" zu ändern.")});
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_EQ(place.ui.dialogs()[0].text, QStringLiteral("Der Schlüsselwert für \"docid\" konnte nicht ermittelt werden."));
    EXPECT_EQ(place.ui.dialogs()[0].helpContext, 90011);
    // The engines word this text differently, so just its presence is checked.
    EXPECT_FALSE(place.ui.dialogs()[0].expandedText.isEmpty());
    EXPECT_EQ(writer->TableID().State(), dsBrowse);
    EXPECT_FALSE(writer->Connection().InTransaction());

    // Drawing a number gives up too, after its own attempts.
    EXPECT_THROW(writer->GetNextIdent(kDocID), EZeError);
    // The draw logs a text of its own, which comes after the line the write has left.
    EXPECT_EQ(place.ui.errorLogLines().last(), QStringLiteral("Fehler beim Speichern von \"docid\" in Tabelle \"identno\"."));

    // Free again, the write goes through and leaves the row unlocked for the other.
    holder->TableID().Cancel();
    EXPECT_TRUE(writer->WriteIdentValue(QStringLiteral("DocID"), 500));
    // Taking the lock again from the holder's side is the proof that the writer left none. The
    // state is checked because the helper can return without having edited.
    lockCounterRow();
    EXPECT_EQ(holder->TableID().State(), dsEdit);
    holder->TableID().Cancel();
    EXPECT_EQ(holder->GetNextIdent(kDocID), 500);
}

INSTANTIATE_TEST_SUITE_P(Engines, IdentLockedOnEngine, ::testing::Values(Engine::SQLite, Engine::MariaDB),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

}  // namespace
}  // namespace zv
