#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include "database/application/appl_database.h"
#include "database/application/appl_scheduler.h"
#include "database/application/appl_upgrade.h"
#include "database/dataaccess/fd_connection.h"
#include "database/db_engines.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui_seams.h"
#include "tests/database/dataaccess_support.h"
#include "tests/database/applx_support.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

QByteArray fileHash(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Opening an application database of an old version: the question, the refusal, the backup,
// the conversion and the reopening.
class ApplUpgradeOpen : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        fileName = dir.filePath(QStringLiteral("alt.aplsl"));
        db.SetDBFileName(fileName);
        ASSERT_TRUE(db.CreateNewDatabase(false));
    }
    void TearDown() override
    {
        db.Close();
    }

    // Turns the new file into one of an old version: the tables that version lacks go, and its
    // options say what the version said. Version 10 keeps its old to-do table with three rows.
    void makeOldVersion(int version)
    {
        TFDConnection c;
        test::openSqliteFile(c, fileName);
        for (const char* table : {"scheduler", "resource"})
            c.ExecSQL(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
        const QString setOption = QStringLiteral("UPDATE dboption SET optvalue=:parValue WHERE optname=:parName");
        if (version <= 9)
            c.ExecSQL(QStringLiteral("DROP TABLE dblist"));
        if (version >= 9) {
            c.ExecSQL(setOption, {QString::number(version), QStringLiteral("DBVersion")});
        } else {
            c.ExecSQL(QStringLiteral("DELETE FROM dboption WHERE optname='DBVersion'"));
            c.ExecSQL(setOption, {QStringLiteral("12.3"), QStringLiteral("VersionLong")});
        }
        if (version == 10) {
            c.ExecSQL(QStringLiteral("CREATE TABLE todo (state INTEGER, docid INTEGER, period VARCHAR(30), "
                                     "todotype VARCHAR(30), priority VARCHAR(30), todoname VARCHAR(80), "
                                     "notes VARCHAR(250), username VARCHAR(60), tododate TIMESTAMP, "
                                     "hintdate TIMESTAMP, hintpopup VARCHAR(1))"));
            for (int state : {0, 1, 2})
                c.ExecSQL(QStringLiteral("INSERT INTO todo VALUES (:parState, 17, '30', 'Anruf', '', :parName, '', "
                                         "'meier', '2026-03-02 10:00:00', '2026-03-02 09:45:00', 'T')"),
                          {state, QStringLiteral("Aufgabe %1").arg(state)});
        }
        c.Close();
    }
    void execOnFile(const QString& sql)
    {
        TFDConnection c;
        test::openSqliteFile(c, fileName);
        c.ExecSQL(sql);
    }
    int count(const QString& sql) { return db.Connection().ExecSQLScalar(sql).toInt(); }

    test::ScriptedSeams ui;
    QTemporaryDir dir;
    test::ScopedCommonFiles common{dir.path()};
    TConfiguration& config = common.config;
    QString fileName;
    TApplDatabase db;
};

TEST_F(ApplUpgradeOpen, RefusedConversionLeavesTheFileAndTheDatabaseClosed)
{
    makeOldVersion(10);
    const QByteArray before = fileHash(fileName);
    ui.answer(mrCancel);
    ui.answer(mrOk);
    db.Open();

    EXPECT_FALSE(db.GetConnected());
    ASSERT_EQ(ui.dialogs().size(), 2u);
    const TaskDialogRequest& question = ui.dialogs()[0];
    EXPECT_EQ(question.title, QStringLiteral("Neues Datenbankformat."));
    EXPECT_TRUE(question.text.contains(fileName));
    EXPECT_EQ(question.type, TMsgDlgType::mtWarning);
    EXPECT_EQ(question.defaultButton, TMsgDlgBtn::mbCancel);
    EXPECT_EQ(question.helpContext, kConvertOldDBHelpContext);
    EXPECT_EQ(question.customCaptions, QStringList{QStringLiteral("Update")});
    EXPECT_EQ(ui.dialogs()[1].text, QStringLiteral("Datenbank \"%1\" hat veraltetes Format.").arg(fileName));
    EXPECT_EQ(fileHash(fileName), before);
    EXPECT_FALSE(QFile::exists(ApplUpgradeBackupName(fileName)));
}

// Version 10: the file is copied first, converted in one go, its to-dos of state 1 copied and
// the database reopened in the current version.
TEST_F(ApplUpgradeOpen, AgreedConversionCopiesConvertsAndReopens)
{
    makeOldVersion(10);
    const QByteArray before = fileHash(fileName);
    ui.answer(mrOk);
    db.Open();

    ASSERT_TRUE(db.GetConnected());
    EXPECT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(fileHash(ApplUpgradeBackupName(fileName)).isEmpty(), false);
    EXPECT_NE(fileHash(fileName), before);
    EXPECT_EQ(db.DBVersion(), kApplDBVersion);
    EXPECT_EQ(db.ReadOption(QStringLiteral("DBVersion")), QStringLiteral("11"));
    EXPECT_TRUE(db.TableAppl().Active());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM todo")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM scheduler")), 1);
    EXPECT_EQ(db.Connection().ExecSQLScalar(QStringLiteral("SELECT caption FROM scheduler")).toString(),
              QStringLiteral("Aufgabe 1"));
    EXPECT_EQ(db.Connection().ExecSQLScalar(QStringLiteral("SELECT labelcolor FROM scheduler")).toInt(),
              kTodoColorCall);
    EXPECT_FALSE(db.AddUserResource(QStringLiteral("meier"), false).isNull());
    EXPECT_FALSE(db.CurrUserResourceGuid().isNull());

    ASSERT_EQ(ui.progressWindows().size(), 1u);
    const auto& progress = *ui.progressWindows()[0];
    EXPECT_EQ(progress.request.maximum, 7);
    EXPECT_EQ(progress.positions.back(), 7);
    EXPECT_EQ(progress.topLabels, QStringList{QStringLiteral("Aktualisiere")});
    EXPECT_EQ(progress.bottomLabels, QStringList{QStringLiteral("alt.aplsl")});
    EXPECT_EQ(progress.captions, QStringList{QStringLiteral("Update: aktualisiere Anwendungsdatenbank...")});

    // Converted once: the next opening asks nothing.
    db.Close();
    db.Open();
    EXPECT_EQ(ui.dialogs().size(), 1u);
}

// With an administrator password the question carries the shield and the password must match
// after OK: a wrong one refuses the conversion, the right one lets it run.
TEST_F(ApplUpgradeOpen, AdministratorPasswordGuardsTheConversion)
{
    makeOldVersion(10);
    config.SetAdminPass(QStringLiteral("Chef1"));
    const QByteArray before = fileHash(fileName);
    ui.answer(mrOk);
    ui.answerPassword(QStringLiteral("falsch"));
    ui.answer(mrOk);  // access denied
    ui.answer(mrOk);  // outdated format
    db.Open();
    EXPECT_FALSE(db.GetConnected());
    ASSERT_EQ(ui.dialogs().size(), 3u);
    EXPECT_EQ(ui.dialogs()[0].type, TMsgDlgType::mtCustom);
    EXPECT_TRUE(ui.dialogs()[0].text.endsWith(QStringLiteral("\nFür diese Funktion benötigen Sie Administrator-Rechte.")));
    EXPECT_TRUE(ui.dialogs()[2].text.endsWith(QStringLiteral("hat veraltetes Format.")));
    EXPECT_EQ(fileHash(fileName), before);

    ui.answer(mrOk);
    ui.answerPassword(QStringLiteral("chef1"));
    db.Open();
    EXPECT_TRUE(db.GetConnected());
    EXPECT_EQ(db.DBVersion(), kApplDBVersion);
}

// Versions 6 to 8 drop columns, which SQLite refuses: the conversion is rolled back, the file
// is as it was and the database stays closed. Version 7 first rebuilds its option table, which
// the rollback takes back as well.
TEST_F(ApplUpgradeOpen, SqliteRefusesTheDropsOfVersions7And8Unchanged)
{
    const struct {
        int version;
        const char* versionLong;
    } cases[] = {{7, "10.2"}, {8, "12.3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        db.Close();
        ASSERT_TRUE(QFile::remove(fileName));
        ASSERT_TRUE(db.CreateNewDatabase(false));
        makeOldVersion(8);
        execOnFile(QStringLiteral("UPDATE dboption SET optvalue='%1' WHERE optname='VersionLong'")
                       .arg(QLatin1String(c.versionLong)));
        if (c.version == 7) {
            // The option table of that time had no long values.
            execOnFile(QStringLiteral("CREATE TABLE opt7 AS SELECT optname, optvalue FROM dboption"));
            execOnFile(QStringLiteral("DROP TABLE dboption"));
            execOnFile(QStringLiteral("ALTER TABLE opt7 RENAME TO dboption"));
        }
        const QByteArray before = fileHash(fileName);
        const size_t shown = ui.dialogs().size();
        ui.answer(mrOk);
        ui.answer(mrOk);
        db.Open();

        EXPECT_FALSE(db.GetConnected());
        ASSERT_EQ(ui.dialogs().size(), shown + 2);
        EXPECT_EQ(ui.dialogs()[shown + 1].type, TMsgDlgType::mtError);
        EXPECT_EQ(ui.dialogs()[shown + 1].text,
                  QStringLiteral("In SQLite können keine Felder gelöscht werden (SQL \"DROP COLUMN\")."));
        EXPECT_EQ(fileHash(fileName), before);
    }
}

// A file written by an unknown newer program is warned about; the question follows and the
// version cannot be converted.
TEST_F(ApplUpgradeOpen, UnknownVersionIsWarnedAboutAndNotConverted)
{
    makeOldVersion(8);
    execOnFile(QStringLiteral("UPDATE dboption SET optvalue='15.0' WHERE optname='VersionLong'"));
    ui.answer(mrOk);  // the warning
    ui.answer(mrOk);  // the question
    ui.answer(mrOk);  // the error
    db.Open();

    EXPECT_FALSE(db.GetConnected());
    ASSERT_EQ(ui.dialogs().size(), 3u);
    EXPECT_EQ(ui.dialogs()[0].type, TMsgDlgType::mtWarning);
    EXPECT_TRUE(ui.dialogs()[0].text.endsWith(u'\n' + fileName));
    EXPECT_EQ(ui.dialogs()[2].text, QStringLiteral("TApplDatabase.ConvertOldDB invalid OldDBVersion"));
    EXPECT_FALSE(QFile::exists(ApplUpgradeBackupName(fileName)));
}

// VersionLong 13 without DBVersion is version 9, written back while reading.
TEST_F(ApplUpgradeOpen, Version9FromTheLayoutIsWrittenBackAndConverted)
{
    makeOldVersion(8);
    execOnFile(QStringLiteral("UPDATE dboption SET optvalue='13.0' WHERE optname='VersionLong'"));
    ui.answer(mrOk);
    db.Open();
    ASSERT_TRUE(db.GetConnected());
    EXPECT_EQ(db.DBVersion(), kApplDBVersion);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM dblist")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM scheduler")), 0);
    ASSERT_EQ(ui.progressWindows().size(), 1u);
    EXPECT_EQ(ui.progressWindows()[0]->request.maximum, 7);
}

// users.itm in the common files folder gives every user listed a resource row.
TEST_F(ApplUpgradeOpen, UsersOfTheItemFileGetResourceRows)
{
    makeOldVersion(9);
    QFile users(dir.filePath(QStringLiteral("users.itm")));
    ASSERT_TRUE(users.open(QIODevice::WriteOnly));
    users.write("anna\r\n\r\nbernd\r\n");
    users.close();
    ui.answer(mrOk);
    db.Open();
    ASSERT_TRUE(db.GetConnected());
    EXPECT_FALSE(db.AddUserResource(QStringLiteral("anna"), false).isNull());
    EXPECT_FALSE(db.AddUserResource(QStringLiteral("bernd"), false).isNull());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM resource")), 3);
}

// An application database of version 10 on a server, reached through its access file.
class ApplUpgradeOnServer : public ::testing::TestWithParam<test::Engine> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(test::setUpConnection(GetParam(), dir, server));
        fileName = dir.filePath(QStringLiteral("appl.aplcs"));
        WriteAccessFile(fileName, QStringLiteral("Test"), false, server.Params());
        db.SetDBFileName(fileName);
        ASSERT_TRUE(db.CreateNewDatabase(false));
    }
    void TearDown() override
    {
        db.Close();
        if (GetParam() == test::Engine::MariaDB) {
            server.Open();
            test::cleanUp(GetParam(), server);
        }
    }
    // Version 10 lacks the scheduler and, unless kept, the resources; it has the old to-dos.
    void makeVersion10(bool keepResources)
    {
        server.Open();
        server.ExecSQL(QStringLiteral("DROP TABLE scheduler"));
        if (!keepResources)
            server.ExecSQL(QStringLiteral("DROP TABLE resource"));
        server.ExecSQL(QStringLiteral("UPDATE dboption SET optvalue='10' WHERE optname='DBVersion'"));
        server.ExecSQL(QStringLiteral("CREATE TABLE todo (state INTEGER, docid INTEGER, period VARCHAR(30), "
                                      "todotype VARCHAR(30), priority VARCHAR(30), todoname VARCHAR(80), "
                                      "notes VARCHAR(250), username VARCHAR(60), tododate TIMESTAMP, "
                                      "hintdate TIMESTAMP, hintpopup VARCHAR(1))"));
        for (int state : {1, 2})
            server.ExecSQL(QStringLiteral("INSERT INTO todo VALUES (:parState, 17, '30', 'Anruf', '', 'Termin', '', "
                                          "'meier', '2026-03-02 10:00:00', '2026-03-02 09:45:00', 'T')"),
                           {state});
        server.Close();
    }

    test::ScriptedSeams ui;
    QTemporaryDir dir;
    test::ScopedCommonFiles common{dir.path()};
    TConfiguration& config = common.config;
    TFDConnection server;
    QString fileName;
    TApplDatabase db;
};

TEST_P(ApplUpgradeOnServer, AgreedConversionWithoutCopy)
{
    makeVersion10(false);
    ui.answer(mrOk);
    db.Open();
    ASSERT_TRUE(db.GetConnected());
    EXPECT_EQ(db.DBVersion(), kApplDBVersion);
    EXPECT_EQ(db.Connection().ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM scheduler")).toInt(), 1);
    EXPECT_FALSE(db.AddUserResource(QStringLiteral("meier"), false).isNull());
    EXPECT_FALSE(QFile::exists(ApplUpgradeBackupName(fileName)));
    EXPECT_TRUE(ui.dialogs()[0].text.contains(QStringLiteral("Sicherungskopie")));
}

// The resource table is there already: creating it fails, and the message says that the
// database may be partly converted and in which step.
TEST_P(ApplUpgradeOnServer, FailedStepSaysPartlyConverted)
{
    makeVersion10(true);
    ui.answer(mrOk);
    ui.answer(mrOk);
    db.Open();
    EXPECT_FALSE(db.GetConnected());
    ASSERT_EQ(ui.dialogs().size(), 2u);
    EXPECT_TRUE(ui.dialogs()[1].text.contains(QStringLiteral("möglicherweise teilweise konvertiert")));
    EXPECT_TRUE(ui.dialogs()[1].text.contains(QStringLiteral("CREATE resource")));
}

INSTANTIATE_TEST_SUITE_P(Servers, ApplUpgradeOnServer, ::testing::Values(test::Engine::MariaDB, test::Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

}  // namespace
}  // namespace zv
