// Units: db_engines (drivers), custom_ze_database (connect), db_metadata (rows), letter_codes (fields).
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "database/custom_ze_database.h"
#include "database/dataaccess/db_errors.h"
#include "database/db_engines.h"
#include "database/letter_codes.h"
#include "foundation/files/ciphers.h"
#include "foundation/settings/configuration.h"
#include "foundation/exceptions.h"
#include "foundation/settings/ini_file.h"
#include "foundation/settings/ze_registry.h"
#include "tests/database/base_support.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

// ---------------------------------------------------------------- names and file kinds

TEST(BaseEngineNames, DriverIdsAndDisplayNames)
{
    struct Case {
        TDBDriver driver;
        const char* id;
        const char* name;
    };
    const Case cases[] = {{dbdAccess, "MSAcc", "Microsoft Access"},
                          {dbdSQLite, "SQLite", "SQLite"},
                          {dbdFBSrv, "FB", "Firebird Server"},
                          {dbdMSSQL, "MSSQL", "Microsoft SQL Server"},
                          {dbdMySQL, "MySQL", "MySQL"}};
    for (const Case& c : cases) {
        // The lookups run with true here, so a driver that lost its entry would throw instead of
        // returning a placeholder that merely compares unequal.
        EXPECT_EQ(FireDACDriverID(c.driver, true), QString::fromLatin1(c.id));
        EXPECT_EQ(FriendlyDriverName(c.driver, true), QString::fromLatin1(c.name));
    }
    // dbdOther has a display name but no driver ID; dbdUnknown has neither.
    EXPECT_EQ(FriendlyDriverName(dbdOther, true), u"Anderer");
    // The second argument decides what a miss does: false returns "Unbekannt", true throws
    // EZeError. The same driver, dbdOther, goes through both paths here and two lines below.
    EXPECT_EQ(FireDACDriverID(dbdOther, false), u"Unbekannt");
    EXPECT_EQ(FriendlyDriverName(dbdUnknown, false), u"Unbekannt");
    EXPECT_THROW(FireDACDriverID(dbdOther, true), EZeError);
    EXPECT_THROW(FriendlyDriverName(dbdUnknown, true), EZeError);

    // This lookup starts from the ID text and ignores case, so "mysql" and "IBLITE" are both
    // found. Its wording is separate from FriendlyDriverName, which says plain "MySQL" for the
    // same engine.
    EXPECT_EQ(FireDACFriendlyDriverName(QStringLiteral("mysql"), true), u"MySQL oder MariaDB");
    EXPECT_EQ(FireDACFriendlyDriverName(QStringLiteral("IBLITE"), true), u"InterBase lite");
    // A miss with false hands the given ID back unchanged. That differs from the driver-based
    // lookups above, which answer "Unbekannt".
    EXPECT_EQ(FireDACFriendlyDriverName(QStringLiteral("Xyz"), false), u"Xyz");
    EXPECT_THROW(FireDACFriendlyDriverName(QStringLiteral("Xyz"), true), EZeError);
}

TEST(BaseEngineNames, FileKindsByExtensionWithoutCase)
{
    struct Case {
        const char* file;
        bool archive, appl, contact, accessFile, sqlite, encrypted, msAccess;
    };
    // The first ten rows set exactly one kind (archive, appl, contact) and exactly one format
    // (accessFile, sqlite, msAccess). The encrypted flag comes on top of sqlite and does not
    // replace it, as in the zeen row. The last two rows match nothing: "zesl" has no dot before
    // it, and in "Archiv.zesl.bak" the last extension is what counts.
    const Case cases[] = {
        {"/d/Archiv.ZESL", true, false, false, false, true, false, false},
        {"/d/Archiv.zeen", true, false, false, false, true, true, false},
        {"/d/Archiv.zecs", true, false, false, true, false, false, false},
        {"/d/Archiv.rir", true, false, false, false, false, false, true},
        {"/d/Zevara.aplsl", false, true, false, false, true, false, false},
        {"/d/Zevara.APLCS", false, true, false, true, false, false, false},
        {"/d/Zevara.apl", false, true, false, false, false, false, true},
        {"/d/Kontakte.crmen", false, false, true, false, true, true, false},
        {"/d/Kontakte.crmcs", false, false, true, true, false, false, false},
        {"/d/Kontakte.crmac", false, false, true, false, false, false, true},
        {"/d/zesl", false, false, false, false, false, false, false},
        {"/d/Archiv.zesl.bak", false, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        const QString f = QString::fromLatin1(c.file);
        // Names the row in a failure message, since all rows share the same seven expectations.
        SCOPED_TRACE(c.file);
        EXPECT_EQ(IsArchiveFileName(f), c.archive);
        EXPECT_EQ(IsApplDBFileName(f), c.appl);
        EXPECT_EQ(IsContactDBFileName(f), c.contact);
        EXPECT_EQ(IsAccessFileName(f), c.accessFile);
        EXPECT_EQ(TCustomZeDatabase::IsSQLiteFileName(f), c.sqlite);
        EXPECT_EQ(IsEncryptedFileName(f), c.encrypted);
        EXPECT_EQ(IsMSAccessFileName(f), c.msAccess);
    }
}

// ---------------------------------------------------------------- default parameter sets

using test::DBSettingsScope;

TEST(BaseEngineDefaults, ParameterSetsPerDriver)
{
    // One parameter object goes through all the calls on purpose. The exact list expected for
    // SQLite further down would fail if OSAuthent or MetaDefSchema were left over from the SQL
    // Server call before it.
    TFDConnectionParams p;
    ASSERT_TRUE(SetDefaultConnectionParams(QStringLiteral("mysql"), QStringLiteral("db1"), QStringLiteral("zearchiv"), p));
    // Text() is compared as a whole, so an additional entry or a changed order fails as well as a
    // wrong value.
    EXPECT_EQ(p.Text(), QStringList({"DriverID=MySQL", "Server=db1", "Database=zearchiv", "Port=3306",
                                     "CharacterSet=utf8"}));

    ASSERT_TRUE(SetDefaultConnectionParams(QStringLiteral("MSSQL"), QStringLiteral("srv"), QStringLiteral("za"), p));
    EXPECT_EQ(p.Value(QStringLiteral("OSAuthent")), u"Yes");
    EXPECT_EQ(p.Value(QStringLiteral("MetaDefSchema")), u"dbo");
    EXPECT_EQ(p.Value(QStringLiteral("ApplicationName")), u"Zevara");

    // SQLite has no server: the empty server argument leaves no "Server=" entry in the list, not
    // even an empty one.
    ASSERT_TRUE(SetDefaultConnectionParams(QStringLiteral("SQLite"), {}, QStringLiteral("/a.zesl"), p));
    EXPECT_EQ(p.Text(), QStringList({"DriverID=SQLite", "Database=/a.zesl", "GUIDFormat=String"}));

    // An unsupported driver ID is reported by the return value and not by an exception. The object
    // still held the SQLite set at this point, so a count of 0 shows that the failing call empties
    // it too.
    EXPECT_FALSE(SetDefaultConnectionParams(QStringLiteral("Ora"), {}, {}, p));
    EXPECT_EQ(p.Count(), 0);
}

TEST(BaseEngineDefaults, FirebirdPasswordComesFromTheComputerSetting)
{
    // Declared before the registry scope that uses its path. Locals are destroyed in reverse
    // order, so the folder is still there when the scope ends.
    QTemporaryDir dir;
    test::RegistryScope registry(dir.path());
    TFDConnectionParams p;
    ASSERT_TRUE(SetDefaultConnectionParams(QStringLiteral("FB"), QStringLiteral("fbsrv"), QStringLiteral("/db/a.fdb"), p));
    EXPECT_EQ(p.Value(QStringLiteral("User_Name")), u"sysdba");
    EXPECT_EQ(p.Value(QStringLiteral("Port")), u"3050");
    // Contains and the empty value are checked separately: without a stored setting the Password
    // entry is present but blank.
    EXPECT_TRUE(p.Contains(QStringLiteral("Password")));
    EXPECT_TRUE(p.Password().isEmpty()) << "no password may be built into the program";

    TRegistry machine;
    machine.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(machine.OpenKey(SettingsKey, true));
    // The setting is stored enciphered under the machine-wide root key, while the expectation
    // below reads plain text. SetDefaultConnectionParams therefore has to decipher it while
    // filling the parameters.
    machine.WriteString(QStringLiteral("FirebirdPassword"), EncryptText(QStringLiteral("s3cret")));
    // The lower-case ID reaches the same Firebird set, and the setting is read anew on this call:
    // the same object had a blank password a moment ago.
    SetDefaultConnectionParams(QStringLiteral("fb"), QStringLiteral("fbsrv"), QStringLiteral("/db/a.fdb"), p);
    EXPECT_EQ(p.Password(), u"s3cret");
}

TEST(BaseEngineDefaults, SettingsFollowTheConfiguration)
{
    QTemporaryDir dir;
    test::RegistryScope registry(dir.path());
    // Baseline before the configuration below is installed, so the true value further down has to
    // come from TerminalServerMode.
    EXPECT_FALSE(DBConnectSettings().MultiUserForced);
    TConfiguration config;
    config.TerminalServerMode = true;
    config.CommonFilesPath = QStringLiteral("/gemeinsam/");
    config.SysChar2WildCard = true;
    config.ErrorMessageEx = QStringLiteral("Bitte die IT anrufen");
    // The configuration is a local object installed by pointer. The settings are taken as a value
    // and the previous pointer is put back before the expectations, so nothing refers to the local
    // once the test ends.
    TConfiguration* previous = SetConfiguration(&config);
    const TDBConnectSettings settings = DBConnectSettings();
    SetConfiguration(previous);
    EXPECT_TRUE(settings.MultiUserForced);
    EXPECT_EQ(settings.CommonFilesPath, u"/gemeinsam/");
    EXPECT_TRUE(settings.SysChar2WildCard);
    EXPECT_EQ(settings.ErrorMessageEx, u"Bitte die IT anrufen");
}

// ---------------------------------------------------------------- connection parameters of files

// Exposes the settings a derived class makes and the caption an access file hands over.
class TestDatabase : public TCustomZeDatabase {
public:
    using TCustomZeDatabase::SetDatabaseCategory;
    using TCustomZeDatabase::SetForceExclusive;
    QString caption;

protected:
    // Keeps the caption so a test can read it. In the access file test it arrives even though the
    // connect fails, so the hand-over does not depend on a successful connection.
    void SetCaptionFromAccessFile(const QString& c) override { caption = c; }
};

// Builds a real SQLite file through a bare TFDConnection, so the file name rules of
// TCustomZeDatabase do not apply. That is how a test can get a valid database called "notiz.txt".
// An empty key gives an unencrypted file; the result is the full path.
QString makeSqliteFile(const QTemporaryDir& dir, const QString& name, const QString& key = {})
{
    const QString file = dir.filePath(name);
    TFDConnection c;
    c.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
    c.Params().SetValue(QStringLiteral("Database"), file);
    if (!key.isEmpty()) {
        // Both entries must be in place before Open, because they determine how the file is opened
        // and written.
        c.Params().SetValue(QStringLiteral("Encrypt"), QStringLiteral("aes-256"));
        c.Params().SetValue(QStringLiteral("Password"), key);
    }
    c.Open();
    // SQLite leaves a new file empty until the first write. The table gives it real content, which
    // a keyed file needs for a wrong key to be noticed, and which the encrypted test later
    // queries.
    c.ExecSQL(QStringLiteral("CREATE TABLE t (a INTEGER)"));
    c.Close();
    return file;
}

TEST(BaseConnectParams, SqliteSettingsByUseAndKind)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        TDatabaseCategory category;
        bool multiUserForced;
        bool forceExclusive;
        bool sharedSettings;  // busy timeout, normal locking, snapshot, lock wait
        bool pessimistic;
    };
    // An application database gets the shared settings even without MultiUserForced; an archive
    // gets them only with it. Pessimistic locking appears just for the shared archive. In the last
    // row forceExclusive outweighs both the category and MultiUserForced, and the connection falls
    // back to the plain settings.
    const Case cases[] = {
        {"archive local", dbcatDocument, false, false, false, false},
        {"application database local", dbcatAppl, false, false, true, false},
        {"archive shared", dbcatDocument, true, false, true, true},
        {"application database created", dbcatAppl, true, true, false, false},
    };
    const QString file = makeSqliteFile(dir, QStringLiteral("Archiv.ZESL"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDBConnectSettings settings;
        settings.MultiUserForced = c.multiUserForced;
        // The settings must be in force before Connect reads them. The database is declared after
        // the scope and so is destroyed before the settings are released.
        DBSettingsScope scope(settings);
        TestDatabase db;
        db.SetDatabaseCategory(c.category);
        db.SetForceExclusive(c.forceExclusive);
        db.SetDBFileName(file);
        db.Connect(true);
        TFDConnection& conn = db.Connection();
        EXPECT_EQ(db.DBDriver(), dbdSQLite);
        EXPECT_EQ(conn.Params().Value(QStringLiteral("GUIDFormat")), u"String");
        EXPECT_EQ(conn.Params().Database(), file);
        // An entry that was not set reads as an empty string, so the unshared rows also prove that
        // no busy timeout or locking mode was written.
        EXPECT_EQ(conn.Params().Value(QStringLiteral("BusyTimeout")), c.sharedSettings ? u"20000" : u"");
        EXPECT_EQ(conn.Params().Value(QStringLiteral("LockingMode")), c.sharedSettings ? u"Normal" : u"");
        EXPECT_EQ(conn.UpdateOptions().LockWait, c.sharedSettings);
        EXPECT_EQ(conn.TxOptions().Isolation, c.sharedSettings ? xiSnapshot : xiReadCommitted);
        EXPECT_EQ(conn.UpdateOptions().LockMode, c.pessimistic ? lmPessimistic : lmNone);
        EXPECT_FALSE(conn.LoginPrompt());
        // Files on network shares need the rollback journal.
        EXPECT_EQ(conn.ExecSQLScalar(QStringLiteral("PRAGMA journal_mode")).toString(), u"delete");
        // SQLite reports a real GUID type although GUIDFormat is "String". The MySQL access file
        // test expects ftString instead, so code handling GUID columns has to ask the database.
        EXPECT_EQ(db.GuidType(), ftGuid);
        db.Disconnect();
    }
}

TEST(BaseConnectParams, FiredacIniOverridesBuiltInValues)
{
    QTemporaryDir dir;
    const QString file = makeSqliteFile(dir, QStringLiteral("Zevara.aplsl"));
    TMemIniFile ini(dir.filePath(QStringLiteral("firedac.ini")));
    // The section is the driver ID plus ".Params". The MySQL section sets the same key to 1 as a
    // decoy: reading the wrong section would give 1, ignoring the file would give the built-in
    // 20000, and the expected result is 60000.
    ini.WriteString(QStringLiteral("SQLite.Params"), QStringLiteral("BusyTimeout"), QStringLiteral("60000"));
    ini.WriteString(QStringLiteral("MySQL.Params"), QStringLiteral("BusyTimeout"), QStringLiteral("1"));
    // TMemIniFile keeps changes in memory until UpdateFile, so without this call the connect would
    // find no file on disk.
    ini.UpdateFile();
    TDBConnectSettings settings;
    settings.CommonFilesPath = dir.path() + u'/';
    DBSettingsScope scope(settings);

    TestDatabase db;
    // This category is chosen because it has a built-in BusyTimeout for a local file, as the table
    // in the previous test shows. Otherwise the test would show an added value and not an
    // override.
    db.SetDatabaseCategory(dbcatAppl);
    db.SetDBFileName(file);
    db.Connect(true);
    EXPECT_EQ(db.Connection().Params().Value(QStringLiteral("BusyTimeout")), u"60000");
}

TEST(BaseConnectParams, BadFilesEndInTheirMessages)
{
    QTemporaryDir dir;
    test::ScriptedSeams ui;
    // Opens one file with a fresh database object and returns the error text. An open that
    // succeeds returns "no error", which matches none of the expected messages, so it fails the
    // comparison too.
    auto messageOf = [](const QString& file) {
        TestDatabase db;
        db.SetDBFileName(file);
        try {
            db.Open();
        } catch (const EZeError& e) {
            EXPECT_FALSE(db.GetConnected());
            return e.message();
        }
        return QStringLiteral("no error");
    };
    const QString missing = dir.filePath(QStringLiteral("fehlt.zesl"));
    EXPECT_EQ(messageOf(missing), QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(missing));
    EXPECT_FALSE(QFile::exists(missing)) << "a missing file is never created by opening it";

    // The content is a valid SQLite database. The refusal therefore rests on the extension and not
    // on what is in the file.
    const QString text = makeSqliteFile(dir, QStringLiteral("notiz.txt"));
    EXPECT_EQ(messageOf(text), u"Interner Fehler. SetConnectionParams: unkown DB format");

    // The file is created empty: it has to exist to get past the "nicht gefunden" check, and its
    // extension is enough for the Microsoft Access message.
    QFile access(dir.filePath(QStringLiteral("Alt.rir")));
    ASSERT_TRUE(access.open(QIODevice::WriteOnly));
    access.close();
    EXPECT_TRUE(messageOf(access.fileName()).startsWith(u"Microsoft-Access-Datenbanken"));
}

TEST(BaseConnectParams, EncryptedFileAsksAgainAfterAWrongKeyAndCancels)
{
    QTemporaryDir dir;
    const QString file = makeSqliteFile(dir, QStringLiteral("Geheim.zeen"), QStringLiteral("geheim"));
    test::ScriptedSeams ui;
    TestDatabase db;
    db.SetDBFileName(file);

    // Answers are queued before the connect and used in order. One Connect call asks twice:
    // "falsch" is refused, "geheim" opens the file, which is why two prompts are expected below.
    ui.answerPassword(QStringLiteral("falsch"));
    ui.answerPassword(QStringLiteral("geheim"));
    db.Connect(true);
    EXPECT_TRUE(db.GetConnected());
    EXPECT_EQ(db.LoginPassword(), u"geheim");
    // No one set Encrypt on this object; it follows from the encrypted file kind of ".zeen".
    EXPECT_EQ(db.Connection().Params().Value(QStringLiteral("Encrypt")), u"aes-256");
    ASSERT_EQ(ui.passwordPrompts().size(), 2u);
    EXPECT_EQ(ui.passwordPrompts()[0].first, u"Datenbank-Anmeldung");
    // Reading the table proves that the key fits the content, which a connected flag alone would
    // not. The helper inserts no rows, hence 0.
    EXPECT_EQ(db.Connection().ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 0);
    db.Close();
    // Close forgets the key, so the next Connect on the same object has to prompt again. The
    // second half of the test depends on that.
    EXPECT_TRUE(db.LoginPassword().isEmpty());

    ui.answerPassword(QStringLiteral("falsch"));
    // A null string stands for the cancelled prompt. It ends the retry loop with EAbort and leaves
    // the database disconnected, even after an earlier wrong key.
    ui.answerPassword(QString());  // cancelled
    EXPECT_THROW(db.Connect(true), EAbort);
    EXPECT_FALSE(db.GetConnected());
}

TEST(BaseConnectParams, ConnectedSwitchAndFileNameWhileOpen)
{
    QTemporaryDir dir;
    const QString file = makeSqliteFile(dir, QStringLiteral("a.zesl"));
    TestDatabase db;
    int connects = 0;
    int closes = 0;
    db.AfterConnect = [&](TCustomZeDatabase*) { ++connects; };
    db.AfterCloseConnection = [&](TCustomZeDatabase*) { ++closes; };
    db.SetDBFileName(file);
    EXPECT_EQ(db.DBFilePath(), dir.path() + u'/');
    // Setting the state it already has does nothing: two calls give one AfterConnect, and the two
    // calls with false below give one AfterCloseConnection.
    db.SetConnected(true);
    db.SetConnected(true);
    EXPECT_EQ(connects, 1);
    db.SetDBFileName(file);  // the same name is no change
    // A different name is refused while connected, because the open connection belongs to the old
    // file.
    EXPECT_THROW(db.SetDBFileName(dir.filePath(QStringLiteral("b.zesl"))), EDatabaseError);
    db.SetConnected(false);
    db.SetConnected(false);
    EXPECT_EQ(closes, 1);
    // Once closed, the new name is accepted although b.zesl does not exist. A missing file is
    // reported on opening, not when the name is set.
    EXPECT_NO_THROW(db.SetDBFileName(dir.filePath(QStringLiteral("b.zesl"))));
}

// ---------------------------------------------------------------- access files

// An access file of a server on a loopback port where nothing listens: the connect fails, but
// the parameters it was tried with stay readable.
TEST(BaseAccessFile, WrittenPasswordReadsBackDecipheredAndOptionsApply)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Server.zecs"));
    TFDConnectionParams params;
    SetDefaultConnectionParams(QStringLiteral("MySQL"), QStringLiteral("127.0.0.1"), QStringLiteral("zearchiv"), params);
    // Has to follow the defaults, which set port 3306 and would overwrite it.
    params.SetValue(QStringLiteral("Port"), QStringLiteral("1"));
    params.SetValue(QStringLiteral("User_Name"), QStringLiteral("ze"));
    // The equals sign, semicolon and quote all have a meaning in key=value lists and connection
    // strings. The password must come back unchanged at the end, so none of them may split or
    // shorten it.
    params.SetValue(QStringLiteral("Password"), QStringLiteral("ge=heim;'x"));
    WriteAccessFile(file, QStringLiteral("Rechnungen"), false, params);

    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_FALSE(raw.readAll().contains("ge=heim")) << "the password is stored enciphered";
    {
        // The options are added in a block of their own and written by UpdateFile, so they are on
        // disk before the database reads the file.
        TMemIniFile ini(file);
        ini.WriteInteger(QStringLiteral("ConnectionOptions"), QStringLiteral("CommandTimeout"), 30);
        ini.WriteInteger(QStringLiteral("ConnectionOptions"), QStringLiteral("SetUpdateCriteria"), 0);
        ini.UpdateFile();
        EXPECT_EQ(ini.ReadString(QStringLiteral("Info"), QStringLiteral("Description"), {}),
                  u"https://www.zevara.de/handbuch/formatcsfile.html");
    }

    TestDatabase db;
    db.SetDBFileName(file);
    // Known from the file name alone, before any connect has read the server type from the file.
    EXPECT_TRUE(db.IsSqlServerBased());
    EXPECT_THROW(db.Connect(true), EDatabaseError);
    // Separates the two kinds of failure: the driver was found and the server did not answer. The
    // test therefore needs the MySQL driver installed.
    EXPECT_FALSE(db.FiredacDriverMissing());
    const TFDConnection& c = db.Connection();
    EXPECT_EQ(c.Params().Password(), u"ge=heim;'x");
    EXPECT_EQ(c.Params().UserName(), u"ze");
    EXPECT_EQ(c.Params().Value(QStringLiteral("CharacterSet")), u"utf8");
    // The file gives seconds and the connection takes milliseconds: 30 becomes 30000. A value of 0
    // further down becomes -1, meaning no time-out is set, and not a time-out of zero.
    EXPECT_EQ(db.Connection().ResourceOptions().CmdExecTimeout, 30000);
    // SetUpdateCriteria=0 selects upWhereAll, while a missing key leaves upWhereKeyOnly. Zero is
    // thus not the default, which is why the second part deletes the key and does not write
    // another number.
    EXPECT_EQ(c.UpdateOptions().UpdateMode, upWhereAll);
    EXPECT_EQ(db.DBDriver(), dbdMySQL);
    EXPECT_EQ(db.GuidType(), ftString);
    EXPECT_EQ(db.caption, u"Rechnungen");

    // Without the options the time-out stays unset and the key-only update mode holds.
    TMemIniFile ini(file);
    ini.WriteInteger(QStringLiteral("ConnectionOptions"), QStringLiteral("CommandTimeout"), 0);
    ini.DeleteKey(QStringLiteral("ConnectionOptions"), QStringLiteral("SetUpdateCriteria"));
    ini.UpdateFile();
    // Connecting again on the same object rereads the file. Both options must fall back to their
    // defaults and not keep the values of the first attempt.
    EXPECT_THROW(db.Connect(true), EDatabaseError);
    EXPECT_EQ(db.Connection().ResourceOptions().CmdExecTimeout, -1);
    EXPECT_EQ(db.Connection().UpdateOptions().UpdateMode, upWhereKeyOnly);
}

// Writes a file that has just the old [AdoConnection] section. The lack of [ConnectionParams] is
// what leads Connect to the conversion.
void writeOldAccessFile(const QString& file, const QString& connectionString)
{
    TMemIniFile ini(file);
    ini.WriteString(QStringLiteral("AdoConnection"), QStringLiteral("ConnectionString"), connectionString);
    ini.UpdateFile();
}

TEST(BaseAccessFile, OldSqlServerSectionIsConvertedOnce)
{
    QTemporaryDir dir;
    test::ScriptedSeams ui;
    const QString file = dir.filePath(QStringLiteral("Alt.zecs"));
    writeOldAccessFile(file, QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security "
                                            "Info=False;Initial Catalog=zearchiv;Data Source=127.0.0.1"));
    TestDatabase db;
    db.SetDBFileName(file);
    // The conversion shows a dialog, so its answer must be queued before Connect.
    ui.answer(mrOk);
    try {
        db.Connect(true);
        FAIL() << "no SQL Server listens on loopback";
    } catch (const EDatabaseError& e) {
        // Windows authentication needs Kerberos through FreeTDS: the failure says so.
        EXPECT_TRUE(e.message().contains(u"Kerberos")) << e.message().toStdString();
    }
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].title, u"Update");
    EXPECT_EQ(ui.dialogs()[0].helpContext, 1921);
    EXPECT_TRUE(ui.dialogs()[0].text.startsWith(u"Die Zugriffsdatei für SQL-Server"));

    // The old keys map as follows: Data Source to Server, Initial Catalog to Database, and
    // Integrated Security=SSPI to OSAuthent=Yes.
    const TFDConnectionParams& p = db.Connection().Params();
    EXPECT_EQ(p.DriverID(), u"MSSQL");
    EXPECT_EQ(p.Value(QStringLiteral("Server")), u"127.0.0.1");
    EXPECT_EQ(p.Database(), u"zearchiv");
    EXPECT_EQ(p.Value(QStringLiteral("OSAuthent")), u"Yes");
    // With Windows authentication the login entries must be absent altogether, so Contains is
    // checked and not an empty value.
    EXPECT_FALSE(p.Contains(QStringLiteral("User_Name")));
    EXPECT_FALSE(p.Contains(QStringLiteral("Password")));
    EXPECT_TRUE(p.Contains(QStringLiteral("Workstation")));

    // The file is read again from disk to show that the conversion was saved. The old section
    // stays in place with a note; [ConnectionParams] is what later connects go by.
    TMemIniFile ini(file);
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("ConnectionParams")));
    EXPECT_FALSE(ini.ReadString(QStringLiteral("Info"), QStringLiteral("Upgrade"), {}).isEmpty());
    EXPECT_EQ(ini.ReadString(QStringLiteral("AdoConnection"), QStringLiteral("(info)"), {}),
              u"Section is deprecated and no longer used since version 14.0");

    // No further answer is queued. The dialog count staying at 1 shows that the converted file is
    // not converted a second time.
    EXPECT_THROW(db.Connect(true), EDatabaseError);
    EXPECT_EQ(ui.dialogs().size(), 1u) << "the second connect reads the new format";
}

TEST(BaseAccessFile, OldSectionWithLoginAndOtherProviders)
{
    QTemporaryDir dir;
    test::ScriptedSeams ui;
    const QString file = dir.filePath(QStringLiteral("Login.aplcs"));
    writeOldAccessFile(file, QStringLiteral("Provider=SQLOLEDB.1;Password=pw;User ID=sa;Initial Catalog=za;"
                                            "Data Source=127.0.0.1"));
    TestDatabase db;
    db.SetDBFileName(file);
    ui.answer(mrOk);
    EXPECT_THROW(db.Connect(true), EDatabaseError);
    // A connection string with User ID and Password but no Integrated Security gives OSAuthent=No,
    // and both login values are carried over.
    EXPECT_EQ(db.Connection().Params().Value(QStringLiteral("OSAuthent")), u"No");
    EXPECT_EQ(db.Connection().Params().UserName(), u"sa");
    EXPECT_EQ(db.Connection().Params().Password(), u"pw");
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_FALSE(raw.readAll().contains("Password=pw\r\n"));

    struct Case {
        const char* connectionString;  // empty: no [AdoConnection] either
        const char* message;
    };
    const Case cases[] = {
        {"Provider=OraOLEDB.Oracle;Password=x;Data Source=orcl",
         "Für das verwendete Datenbankformat kann die Zugriffsdatei nicht automatisch konvertiert werden. "
         "Erstellen Sie diese bitte mit der Funktion \"Datei | Neues Archiv\"."},
        {"", "\"[ConnectionParams]+[AdoConnection]\" wurde nicht gefunden."},
    };
    for (const Case& c : cases) {
        const QString other = dir.filePath(QStringLiteral("Anders.zecs"));
        // Both rows use the same file name. Without the removal, the second row would load the
        // first row's [AdoConnection] section and get the wrong message.
        QFile::remove(other);
        TMemIniFile ini(other);
        // An unrelated entry, so that the file exists with content even in the row that has
        // neither connection section.
        ini.WriteString(QStringLiteral("Database"), QStringLiteral("Caption"), QStringLiteral("x"));
        if (*c.connectionString)
            ini.WriteString(QStringLiteral("AdoConnection"), QStringLiteral("ConnectionString"),
                            QString::fromLatin1(c.connectionString));
        ini.UpdateFile();
        TestDatabase otherDb;
        otherDb.SetDBFileName(other);
        try {
            otherDb.Connect(true);
            ADD_FAILURE() << "no conversion for " << c.connectionString;
        } catch (const EZeError& e) {
            // The messages contain umlauts and are decoded as UTF-8; the connection strings are
            // plain ASCII, for which Latin-1 is enough.
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}

// ---------------------------------------------------------------- missing driver

TEST(BaseMissingDriver, DialogNamesThePackageAndRaises)
{
    test::ScriptedSeams ui;
    // EDriverMissing carries the low-level text and the engine. The handler turns it into
    // EDBDriverMissing, which has a readable message and keeps the low-level text as
    // OriErrorMessage.
    const EDriverMissing missing(QStringLiteral("QIBASE fehlt"), TFDEngine::Firebird);
    ui.answer(mrOk);
    try {
        // The third argument chooses the ending: with true the handler shows the dialog and
        // throws, with false, as further down, it shows the dialog and returns true.
        HandleMissingDriverError(missing, dbdFBSrv, true, QStringLiteral("/srv/Archiv.zecs"));
        FAIL() << "EDBDriverMissing expected";
    } catch (const EDBDriverMissing& e) {
        // The folder is dropped from the message: "/srv/Archiv.zecs" appears as "Archiv.zecs".
        EXPECT_TRUE(e.message().startsWith(u"Datenbank \"Archiv.zecs\" konnte nicht geöffnet werden. Vermutlich"));
        EXPECT_EQ(e.OriErrorMessage(), u"QIBASE fehlt");
        // "FB" is the driver ID that FireDACDriverID gives for dbdFBSrv, not the display name.
        EXPECT_TRUE(e.SupportURL().contains(u"DBDriver=FB&"));
        EXPECT_TRUE(e.SupportURL().contains(u"&Language=DEU"));
    }
    ASSERT_EQ(ui.dialogs().size(), 1u);
    const TaskDialogRequest& dlg = ui.dialogs()[0];
    EXPECT_EQ(dlg.title, u"Fehlender Treiber");
    EXPECT_TRUE(dlg.text.contains(u"libqt6sql6-ibase"));
    EXPECT_TRUE(dlg.text.contains(u"Zur Download- und Supportseite</a>"));
    EXPECT_EQ(dlg.expandedText, u"QIBASE fehlt");
    EXPECT_EQ(dlg.expandButtonCaption, u"Fehlermeldung");
    EXPECT_EQ(dlg.helpContext, 90022);
    EXPECT_EQ(dlg.type, TMsgDlgType::mtWarning);

    // Without a file the heading names the engine; other errors are not a missing driver.
    ui.answer(mrOk);
    EXPECT_TRUE(HandleMissingDriverError(EDriverMissing(QString(), TFDEngine::MSSQL), dbdMSSQL, false, {}));
    EXPECT_TRUE(ui.dialogs()[1].text.startsWith(u"Verbindung zu Microsoft SQL Server konnte nicht"));
    EXPECT_TRUE(ui.dialogs()[1].text.contains(u"tdsodbc"));
    // For any other exception the handler returns false without a dialog, and does not throw even
    // though true is passed. The caller still has to deal with the original error.
    EXPECT_FALSE(HandleMissingDriverError(EDatabaseError(QStringLiteral("x")), dbdMySQL, true, {}));
    EXPECT_EQ(ui.dialogs().size(), 2u);
}


// ---------------------------------------------------------------- records

// A document-like table on a SQLite file, opened through the database object.
class BaseRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.SetDBFileName(dir.filePath(QStringLiteral("Archiv.zesl")));
        // Opening does not create a missing file, so the new database needs this permission before
        // Connect.
        db.AllowFileCreationOnNextConnect();
        db.Connect(false);
        // SQLite does not enforce the lengths in TEXT(1) or TEXT(10). They matter as declared
        // sizes that the field code goes by, for example when a name is cut to 10 characters. The
        // columns cover a short text, a GUID, an unlimited text, a flag and a number.
        db.Connection().ExecSQL(QStringLiteral(
            "CREATE TABLE docs (docid INTEGER PRIMARY KEY, doctype TEXT(1), name TEXT(10), docguid TEXT(38), "
            "notes TEXT, flag TEXT(1))"));
        db.Connection().ExecSQL(QStringLiteral("INSERT INTO docs (docid, doctype, name) VALUES (1, 'Datei', 'a'), "
                                               "(2, NULL, 'b')"));
        // Ordering by docid puts the query on row 1 ('Datei', 'a') at the start of each test; row
        // 2 has a NULL doctype.
        query = db.CreateFDQuery();
        query->Open(QStringLiteral("SELECT * FROM docs ORDER BY docid"));
    }

    // The order of these members matters: they are destroyed from the bottom up, so the query goes
    // before its connection, and the file is closed before its folder is removed.
    QTemporaryDir dir;
    TestDatabase db;
    std::unique_ptr<TFDQuery> query;
};

TEST_F(BaseRecords, DocTypeAndFullTextFields)
{
    EXPECT_EQ(DocTypeFromField(&query->FieldByName(QStringLiteral("doctype"))), dctFile);
    query->Next();
    // A NULL value and a null field pointer both give dctUnknown, so callers may pass a field they
    // did not find.
    EXPECT_EQ(DocTypeFromField(&query->FieldByName(QStringLiteral("doctype"))), dctUnknown);
    EXPECT_EQ(DocTypeFromField(nullptr), dctUnknown);

    struct Case {
        const char* field;
        bool fullText;
    };
    // Being a text column is not enough: the GUID column and the one-character flag are excluded
    // as well as the integer key. "DocGuid" is written in mixed case although the column is
    // docguid, so case must not matter.
    const Case cases[] = {{"name", true}, {"notes", true}, {"DocGuid", false}, {"flag", false}, {"docid", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsFullTextField(query->FieldByName(QString::fromLatin1(c.field))), c.fullText) << c.field;
}

TEST_F(BaseRecords, NormalizeTrimsTextsAndFlags)
{
    struct Case {
        const char* flag;
        const char* expected;
    };
    // "1" and "t" become "T", "0" and "f" become "F", and "F" stays. An unrecognised value such as
    // "x" is emptied and not turned into "F".
    const Case cases[] = {{"1", "T"}, {"t", "T"}, {"0", "F"}, {"f", "F"}, {"F", "F"}, {"x", ""}};
    for (const Case& c : cases) {
        query->Edit();
        query->FieldByName(QStringLiteral("flag")).SetAsString(QString::fromLatin1(c.flag));
        query->FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("  b  "));
        db.NormalizeRecordValues(*query, true, true);
        EXPECT_EQ(query->FieldByName(QStringLiteral("flag")).AsString(), QString::fromLatin1(c.expected)) << c.flag;
        EXPECT_EQ(query->FieldByName(QStringLiteral("name")).AsString(), u"b");
        // Discards the edit, so each round starts from the stored row and nothing reaches the
        // table.
        query->Cancel();
    }
    // Outside edit state nothing changes.
    db.NormalizeRecordValues(*query, true, true);
    EXPECT_EQ(query->FieldByName(QStringLiteral("name")).AsString(), u"a");
}

TEST_F(BaseRecords, ColumnValuesKeepTheCurrentRowAndFilteredQueries)
{
    // Moves off the first row on purpose. Collecting the names visits both rows, and the docid of
    // 2 below shows that the cursor is put back afterwards.
    query->Last();
    QStringList names;
    db.GetColumnValues(*query, QStringLiteral("name"), names);
    EXPECT_EQ(names, QStringList({"a", "b"}));
    EXPECT_EQ(query->FieldByName(QStringLiteral("docid")).AsInteger(), 2);

    // This overload takes a table name and a clause that includes the word WHERE itself. The list
    // still holds "a" and "b" from above, so the expected single "b" shows it is replaced and not
    // extended.
    db.GetColumnValues(QStringLiteral("docs"), QStringLiteral("name"), names, QStringLiteral("WHERE docid > 1"));
    EXPECT_EQ(names, QStringList({"b"}));
    EXPECT_FALSE(TCustomZeDatabase::QueryIsFiltered(*query));
    // This query has no connection and is never opened, so the answer can come from its SQL text
    // alone. The open query above has an ORDER BY but no WHERE and does not count as filtered.
    TFDQuery filtered;
    filtered.SetSQL(QStringLiteral("SELECT * FROM docs WHERE docid = 1 ORDER BY name"));
    EXPECT_TRUE(TCustomZeDatabase::QueryIsFiltered(filtered));
}

TEST_F(BaseRecords, PostErrorRetriesWithCutTextsAndLogs)
{
    test::ScriptedSeams ui;
    query->SetName(QStringLiteral("qryDocs"));
    query->Edit();
    // The text has 21 characters and the column is declared with 10, so the handler has something
    // to shorten: "viel zu la" is exactly the first 10.
    query->FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("viel zu lang für zehn"));
    EDatabaseError error(QStringLiteral("zu lang"));
    // Starts as daFail so that daRetry can come from nowhere but the handler.
    TDataAction action = daFail;
    db.DefaultOnPostError(*query, error, action);
    EXPECT_EQ(action, daRetry);
    EXPECT_EQ(query->FieldByName(QStringLiteral("name")).AsString(), u"viel zu la");
    ASSERT_FALSE(ui.errorLogLines().isEmpty());
    // The log line joins query name, error text and SQL with " , ". The name was set at the start
    // of the test for this purpose.
    EXPECT_EQ(ui.errorLogLines().last(), u"TCustomZeDatabase.DefaultOnPostError: qryDocs , zu lang , "
                                         u"SELECT * FROM docs ORDER BY docid");

    // The text now fits its column, so the handler changes nothing and leaves the action at
    // daFail. This keeps a post that fails for another reason from being retried for ever.
    action = daFail;
    db.DefaultOnPostError(*query, error, action);
    EXPECT_EQ(action, daFail) << "nothing left to cut";
    query->Cancel();
}

}  // namespace
}  // namespace zv
