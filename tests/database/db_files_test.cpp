/*
 * Tests backing up and encrypting SQLite files and creating empty databases, on real files and
 * real servers. The SQLite tests judge a file by opening it again with and without a key.
 * Questions and passwords go through ScriptedSeams: a test queues its answers in the order they
 * will be asked for, makes the call, then looks at the prompts, dialogs and log lines that were
 * recorded.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include "database/custom_ze_database.h"
#include "database/dataaccess/db_errors.h"
#include "database/dataaccess/sqlite_backup.h"
#include "database/db_engines.h"
#include "database/db_files.h"
#include "foundation/settings/configuration.h"
#include "foundation/ze_error.h"
#include "tests/database/dataaccess_support.h"
#include "tests/support/scripted_seams.h"
#include "tests/support/server_settings.h"

namespace zv {
namespace {

class TestDatabase : public TCustomZeDatabase {};

// Whether a SQLite file opens with the key (empty: as a plain file) and holds the row.
bool opensWith(const QString& file, const QString& key)
{
    // A connection of its own, so that the answer depends on the file and the key and not on what
    // the tested database holds open.
    TFDConnection c;
    c.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
    c.Params().SetValue(QStringLiteral("Database"), file);
    if (!key.isEmpty())
        c.Params().SetValue(QStringLiteral("Password"), key);
    // SQLite may not notice a wrong key until a statement reads the file, so the query belongs
    // inside the try as well. A missing table or another text also gives false.
    try {
        c.Open();
        return c.ExecSQLScalar(QStringLiteral("SELECT txt FROM t")).toString() == u"Grüße";
    } catch (const EDatabaseError&) {
        return false;
    }
}

// A SQLite database with one row and an options table, in a common files folder of its own.
class SqliteFile : public ::testing::Test {
protected:
    // The order matters: the configuration is swapped before the database is used, and creation
    // has to be allowed before Connect because x.zesl does not exist yet. The option table comes
    // last; the LastBackup date is kept there.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        oldConfig = SetConfiguration(&config);
        config.CommonFilesPath = dir.filePath(QStringLiteral("Gemeinsam")) + u'/';
        file = dir.filePath(QStringLiteral("x.zesl"));
        db.SetDBFileName(file);
        db.AllowFileCreationOnNextConnect();
        db.Connect(false);
        db.Connection().ExecSQL(QStringLiteral("CREATE TABLE t (txt VARCHAR(20))"));
        db.Connection().ExecSQL(QStringLiteral("INSERT INTO t VALUES ('Grüße')"));
        db.CreateOptionTable(false);
    }
    // config is a member and dies with the fixture, so the former configuration must be back in
    // place before that.
    void TearDown() override { SetConfiguration(oldConfig); }

    QString backupName(int n) const
    {
        return config.DataPathArchives() + QStringLiteral("Backup/x.zesl.backup") + QString::number(n);
    }
    // Moves the stored date into the past in place of waiting: 24 * 3600 seconds puts it exactly
    // one day back.
    void lastBackupAgo(qint64 seconds)
    {
        db.WriteOptionDT(QStringLiteral("LastBackup"), QDateTime::currentDateTime().addSecs(-seconds));
    }

    // Members are destroyed in reverse order, so db goes before the configuration it was used with
    // and before dir, which removes the folder with the file.
    test::ScriptedSeams ui;
    QTemporaryDir dir;
    TConfiguration config;
    TConfiguration* oldConfig = nullptr;
    QString file;
    TestDatabase db;
};

TEST_F(SqliteFile, BackupOnlyAfterADayIntoTheFreeOrOlderFile)
{
    // One backup object serves the successive calls; whether a backup is due depends on the date
    // in the option table.
    TFDSQLiteBackup backup;
    // Never backed up: the first call writes.
    AutoBackup(db, backup);
    EXPECT_TRUE(opensWith(backupName(1), {}));
    EXPECT_FALSE(QFileInfo::exists(backupName(2)));

    // 86340 seconds, one minute short of the 86400 of a full day: not due yet.
    lastBackupAgo(23 * 3600 + 59 * 60);
    AutoBackup(db, backup);
    EXPECT_FALSE(QFileInfo::exists(backupName(2)));

    // Exactly a day is enough. The first file is taken, so the free second name is used.
    lastBackupAgo(24 * 3600);
    AutoBackup(db, backup);
    EXPECT_TRUE(opensWith(backupName(2), {}));
    // A successful backup stores the present time; without that the next call would be due again
    // at once.
    EXPECT_LT(db.ReadOptionDT(QStringLiteral("LastBackup")).secsTo(QDateTime::currentDateTime()), 60);

    // Both present: the older one is written over.
    QFile(backupName(1)).setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime);
    QFile(backupName(2)).setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime);
    lastBackupAgo(48 * 3600);
    AutoBackup(db, backup);
    // Before the call backup1 was three days old and backup2 one day. Just a write to backup1 can
    // turn that order round.
    EXPECT_GT(QFileInfo(backupName(1)).lastModified(), QFileInfo(backupName(2)).lastModified());
}

TEST_F(SqliteFile, FailedBackupKeepsTheDateForTheNextTry)
{
    // A folder where the backup folder should be made.
    QDir().mkpath(config.DataPathArchives());
    // A plain file that already has the folder's name keeps the folder from being made, which
    // makes the backup fail on every platform alike.
    QFile blocker(config.DataPathArchives() + QStringLiteral("Backup"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TFDSQLiteBackup backup;
    lastBackupAgo(30 * 3600);
    // Read after lastBackupAgo and compared as stored text, so that even a rewrite with a slightly
    // different time would show.
    const QString before = db.ReadOption(QStringLiteral("LastBackup"));
    EXPECT_THROW(AutoBackup(db, backup), EZeError);
    EXPECT_EQ(db.ReadOption(QStringLiteral("LastBackup")), before);
}

TEST_F(SqliteFile, EncryptAsksTwiceAndTheBackupKeepsTheKey)
{
    // Cancelled at the question, or entries that differ: the file stays plain.
    ui.answer(mrCancel);
    // Cancelling ends the call before a password is asked for, so no password answer is queued for
    // this round.
    EXPECT_FALSE(EncryptSQLite(db));
    ui.answer(mrOk);
    ui.answerPassword(QStringLiteral("geheim"));
    ui.answerPassword(QStringLiteral("geheim2"));
    try {
        EncryptSQLite(db);
        ADD_FAILURE() << "different entries were accepted";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Passwortwiederholung ist ungültig."));
    }
    EXPECT_TRUE(opensWith(file, {}));

    // A password passed in is only repeated.
    ui.answer(mrOk);
    ui.answerPassword(QStringLiteral("geheim"));
    EXPECT_TRUE(EncryptSQLite(db, QStringLiteral("geheim")));
    // Two prompts come from the round with different entries and one from this round; the
    // cancelled question asked for none.
    ASSERT_EQ(ui.passwordPrompts().size(), 3u);
    EXPECT_EQ(ui.passwordPrompts().back(),
              std::make_pair(QStringLiteral("Verschlüsseln"), QStringLiteral("Neues Passwort wiederholen:")));
    EXPECT_EQ(ui.dialogs().back().helpContext, kEncryptHelpContext);
    EXPECT_TRUE(ui.dialogs().back().text.contains(u"im folgenden Dialog erneut ein."));
    // The caller gets the database back connected, although the file now needs the key.
    EXPECT_TRUE(db.Connection().Connected());
    EXPECT_FALSE(opensWith(file, {}));
    EXPECT_TRUE(opensWith(file, QStringLiteral("geheim")));

    TFDSQLiteBackup backup;
    AutoBackup(db, backup);
    // No date has been stored in this test, so the backup is due and goes to the first name. Both
    // checks are needed: the first alone would also pass if no usable file had been written.
    EXPECT_FALSE(opensWith(backupName(1), {})) << "a backup of an encrypted file must not be plain";
    EXPECT_TRUE(opensWith(backupName(1), QStringLiteral("geheim")));
}

TEST(DbFiles, EncryptRefusesOtherEnginesBeforeAsking)
{
    test::ScriptedSeams ui;
    TestDatabase db;
    // The driver name is enough for the refusal; the connection is never opened and no server is
    // needed.
    db.Connection().Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("MySQL"));
    try {
        EncryptSQLite(db, QStringLiteral("x"));
        ADD_FAILURE() << "encrypted a server database";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Verschlüsseln ist nur in SQLite-Datenbanken möglich"));
    }
    EXPECT_TRUE(ui.dialogs().empty());
}

TEST(DbFiles, CreateEmptySqliteTouchesNothingAndUnknownKindsRaise)
{
    QTemporaryDir dir;
    TestDatabase db;
    db.SetDBFileName(dir.filePath(QStringLiteral("neu.zesl")));
    // Success here does not mean that a file exists: for SQLite the call leaves the folder as it
    // was.
    EXPECT_TRUE(CreateEmptyDatabase(db));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("neu.zesl"))));
    // The folder and the base name stay the same, so the ending alone makes the difference to the
    // case above.
    for (const char* name : {"neu.txt", "neu.rir"}) {
        TestDatabase other;
        other.SetDBFileName(dir.filePath(QString::fromLatin1(name)));
        EXPECT_THROW(CreateEmptyDatabase(other), EZeError) << name;
    }
}

// A server database named by an access file that does not exist yet.
class CreateOnServer : public ::testing::TestWithParam<test::Engine> {
protected:
    // Leaves an access file that names a database nobody has made yet. The name is derived from
    // the unique one of setUpConnection, with "_neu" added, so parallel runs do not meet here
    // either.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(test::setUpConnection(GetParam(), dir, server));
        if (GetParam() == test::Engine::MariaDB) {
            // setUpConnection made a database; this test makes its own.
            server.Open();
            // Dropping needs the open connection. The parameters still hold the old name
            // afterwards, and the new one is built from it.
            test::cleanUp(GetParam(), server);
            server.Close();
            name = server.Params().Database() + QStringLiteral("_neu");
        } else {
            // The Firebird connection was never opened, so there is no file to remove first.
            name = server.Params().Database().replace(QStringLiteral(".fdb"), QStringLiteral("_neu.fdb"));
        }
        params.SetText(server.Params().Text());
        // With OpenOrCreate in the access file a plain connect could make the database by itself,
        // and the test would not show what CreateEmptyDatabase does.
        params.Remove(QStringLiteral("OpenMode"));
        params.SetValue(QStringLiteral("Database"), name);
        access = dir.filePath(QStringLiteral("Neu.zecs"));
        WriteAccessFile(access, QStringLiteral("Neu"), false, params);
    }
    // Connects without a database name, because the named one may not exist: the test with the
    // cancelled login makes none. IF EXISTS covers the same case.
    void TearDown() override
    {
        if (GetParam() != test::Engine::MariaDB)
            return;
        TFDConnection c;
        c.Params().SetText(params.Text());
        c.Params().SetValue(QStringLiteral("Database"), QString());
        c.Open();
        c.ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
    }

    test::ScriptedSeams ui;
    QTemporaryDir dir;
    TFDConnection server;
    TFDConnectionParams params;
    QString name;
    QString access;
};

TEST_P(CreateOnServer, MakesTheDatabaseOnceAndRestoresTheParameters)
{
    TestDatabase db;
    db.SetDBFileName(access);
    EXPECT_TRUE(CreateEmptyDatabase(db));
    // Making the database needs other parameters for a while; the name from the access file has to
    // be back afterwards.
    EXPECT_EQ(db.Connection().Params().Database(), name);
    // OpenOrCreate must not stay behind, or a later connect could quietly make a lost database
    // anew.
    EXPECT_FALSE(db.Connection().Params().Contains(QStringLiteral("OpenMode")) &&
                 db.Connection().Params().Value(QStringLiteral("OpenMode")) == u"OpenOrCreate");
    db.Connect(true);
    if (GetParam() == test::Engine::MariaDB) {
        EXPECT_EQ(db.Connection()
                      .ExecSQLScalar(QStringLiteral("SELECT DEFAULT_CHARACTER_SET_NAME FROM information_schema.SCHEMATA "
                                                    "WHERE SCHEMA_NAME=:p"),
                                     {name})
                      .toString(),
                  QStringLiteral("utf8mb4"));
    }
    // Disconnected first, so that the second call has to find the database by connecting anew.
    db.Disconnect();
    // Existing now: the first connect succeeds and nothing is created.
    EXPECT_TRUE(CreateEmptyDatabase(db));
    EXPECT_TRUE(ui.dialogs().empty());
}

// The login for the creation is cancelled (EAbort): false, nothing shown, the parameters as they were.
TEST_P(CreateOnServer, CancelledLoginIsSilent)
{
    // Written again with the third argument true, which makes the login ask for the password.
    WriteAccessFile(access, QStringLiteral("Neu"), true, params);
    TestDatabase db;
    db.SetDBFileName(access);
    // The first answer serves the trial connect, which fails because the database is missing. The
    // second, a null string, cancels the login for the creation. Servers without a password still
    // need some entry, hence "x".
    ui.answerPassword(params.Password().isEmpty() ? QStringLiteral("x") : params.Password());
    ui.answerPassword(QString());
    EXPECT_FALSE(CreateEmptyDatabase(db));
    EXPECT_EQ(ui.passwordPrompts().size(), 2u);
    EXPECT_TRUE(ui.dialogs().empty());
    EXPECT_TRUE(ui.errorLogLines().isEmpty());
    EXPECT_EQ(db.Connection().Params().Database(), name);
}

INSTANTIATE_TEST_SUITE_P(Engines, CreateOnServer, ::testing::Values(test::Engine::MariaDB, test::Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

TEST(DbFilesOnServer, MariaDBNameThatIsNoIdentifierIsRefused)
{
    ZV_REQUIRE_SERVER(s, "MARIADB");
    test::ScriptedSeams ui;
    // The error dialog has no queued answer, so dialogs without a script have to be allowed here.
    ui.allowUnscripted();
    QTemporaryDir dir;
    TFDConnectionParams params;
    params.SetValue(QStringLiteral("DriverID"), QStringLiteral("MySQL"));
    params.SetValue(QStringLiteral("Server"), s.host);
    params.SetValue(QStringLiteral("Port"), QString::number(s.port));
    params.SetValue(QStringLiteral("User_Name"), s.user);
    params.SetValue(QStringLiteral("Password"), s.password);
    // Spaces and semicolons make this no identifier. Put into a CREATE DATABASE text as it stands,
    // it would end that statement and begin another.
    params.SetValue(QStringLiteral("Database"), QStringLiteral("x; DROP DATABASE mysql; --"));
    const QString access = dir.filePath(QStringLiteral("Boese.zecs"));
    WriteAccessFile(access, QStringLiteral("Böse"), false, params);
    TestDatabase db;
    db.SetDBFileName(access);
    // The refusal comes as false plus a dialog, not as an exception, and the parameters keep the
    // name as it was given.
    EXPECT_FALSE(CreateEmptyDatabase(db));
    ASSERT_FALSE(ui.dialogs().empty());
    EXPECT_TRUE(ui.dialogs().back().text.startsWith(u"Datenbank konnte nicht erstellt werden."));
    EXPECT_EQ(db.Connection().Params().Database(), QStringLiteral("x; DROP DATABASE mysql; --"));
}

}  // namespace
}  // namespace zv
