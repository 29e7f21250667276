// Units: custom_ze_database (opening), db_options (options table), db_metadata (metadata).
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "database/column_types.h"
#include "database/custom_ze_database.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "database/db_engines.h"
#include "database/db_files.h"
#include "foundation/settings/cfg_params.h"
#include "foundation/settings/ini_file.h"
#include "tests/database/base_support.h"
#include "tests/database/dataaccess_support.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

using test::Engine;

// Has to be the key that test::setUpConnection gives an encrypted file, because that connection
// creates the file and the database object then opens it with this one.
const QString kKey = QStringLiteral("geheim");

// The using declaration makes the setter for the kind of database public, so that a test can
// switch the kind on an existing object.
class TestDatabase : public TCustomZeDatabase {
public:
    using TCustomZeDatabase::SetDatabaseCategory;
};

// One database per test on each engine: a SQLite file, an encrypted SQLite file, or a server
// database reached through an access file. Each starts with an empty options table.
class BaseDatabase : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The database object is given nothing but this file name, so the name has to lead it to
        // the right engine: directly for the two SQLite kinds, through an access file for the
        // servers.
        switch (GetParam()) {
        case Engine::SQLite: fileName = dir.filePath(QStringLiteral("Archiv.zesl")); break;
        case Engine::SQLiteEncrypted: fileName = dir.filePath(QStringLiteral("Archiv.zeen")); break;
        case Engine::MariaDB: case Engine::Firebird: fileName = dir.filePath(QStringLiteral("Archiv.zecs")); break;
        }
        // For a server, the test connection's parameters are written to the access file, so both
        // connections reach the same database.
        if (isServer()) {
            ASSERT_TRUE(test::setUpConnection(GetParam(), dir, server));
            // The three-byte character set a new-database wizard writes: connections still
            // carry every character (the options test writes one outside the basic plane).
            TFDConnectionParams params = server.Params();
            params.SetValue(QStringLiteral("CharacterSet"), QStringLiteral("utf8"));
            WriteAccessFile(fileName, QStringLiteral("Testarchiv"), false, params);
        } else {
            // The layer creates the file; the database object opens it as an existing one.
            ASSERT_TRUE(test::setUpConnection(GetParam(), dir, server));
            // Replaces the database name chosen by setUpConnection with the test's own file.
            // Opening creates it, and closing at once leaves it free for the database object.
            server.Params().SetValue(QStringLiteral("Database"), fileName);
            server.Open();
            server.Close();
        }
        db = std::make_unique<TestDatabase>();
        db->SetDBFileName(fileName);
        // Connecting is enough to create the options table and to read and write options. Tests
        // that need the effects of opening, such as the GUID or the message, call open() or
        // reopen() themselves.
        connect();
        db->CreateOptionTable(false);
    }

    void TearDown() override
    {
        // The database object goes first, so its connection is closed before the server database
        // is cleaned up.
        db.reset();
        if (GetParam() == Engine::MariaDB) {
            // SetUp only prepared this connection for a server and never opened it; the cleanup
            // needs it open.
            server.Open();
            test::cleanUp(GetParam(), server);
        }
    }

    bool isServer() const { return GetParam() == Engine::MariaDB || GetParam() == Engine::Firebird; }

    // Connects or opens, giving the key of an encrypted file when it is asked for.
    void connect()
    {
        // The key is asked for inside the call, so the answer has to be ready before it. Each
        // connect or open of an encrypted file needs its own answer.
        if (GetParam() == Engine::SQLiteEncrypted)
            ui.answerPassword(kKey);
        db->Connect(true);
    }
    void open()
    {
        if (GetParam() == Engine::SQLiteEncrypted)
            ui.answerPassword(kKey);
        db->Open();
    }
    void reopen()
    {
        // Closing first makes the next open read the options again, which is how the tests let a
        // changed option take effect.
        db->Close();
        open();
    }

    QTemporaryDir dir;
    test::ScriptedSeams ui;
    TFDConnection server;
    QString fileName;
    std::unique_ptr<TestDatabase> db;
};

TEST_P(BaseDatabase, GuidIsCreatedOnceAndKeptAcrossOpens)
{
    // The first open creates the GUID and stores it as an option, so it is there to be read right
    // after.
    open();
    const QUuid guid = db->DBGuid();
    ASSERT_FALSE(guid.isNull());
    const QString stored = db->ReadOption(QStringLiteral("GUID"));
    EXPECT_EQ(stored, GuidToText(guid));
    // 38 characters are 32 hex digits, 4 hyphens and 2 braces.
    EXPECT_EQ(stored.size(), 38);
    EXPECT_EQ(stored, stored.toUpper());
    reopen();
    EXPECT_EQ(db->DBGuid(), guid);
    db->Close();

    // The static function opens the file on its own, without the object closed above, so an
    // encrypted file asks for the key once more.
    if (GetParam() == Engine::SQLiteEncrypted)
        ui.answerPassword(kKey);
    EXPECT_EQ(TCustomZeDatabase::GetDBGuid(fileName), guid);
}

TEST_P(BaseDatabase, ReadOnlyIsExactlyUpperTOrAuditorMode)
{
    struct Case {
        const char* option;
        bool auditor;
        bool readOnly;
    };
    // Lower-case "t" and an empty text do not count as read-only, and auditor mode makes the
    // database read-only even with "F". "T" stands first on purpose of the check after it: the
    // next option is written while the database is still in read-only mode, so that mode must not
    // block WriteOption.
    const Case cases[] = {{"T", false, true}, {"t", false, false}, {"", false, false}, {"F", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        db->WriteOption(QStringLiteral("ReadOnly"), QString::fromLatin1(c.option));
        TCfgParams params(c.auditor ? QStringList{QStringLiteral("/audit")} : QStringList{});
        // The parameters are a local of this pass, so the previous ones are put back before it
        // ends. The mode is checked after that, which shows it is fixed at opening and does not
        // follow later changes of the parameters.
        TCfgParams* previous = SetCfgParams(&params);
        reopen();
        SetCfgParams(previous);
        EXPECT_EQ(db->ReadOnlyMode(), c.readOnly);
    }
}

TEST_P(BaseDatabase, OpenMessageIsShownUntilSwitchedOff)
{
    test::RegistryScope registry(dir.path());
    // A message of blanks only counts as none, so no dialog appears.
    db->WriteOption(QStringLiteral("OnOpenMsg"), QStringLiteral("   "));
    reopen();
    EXPECT_TRUE(ui.dialogs().empty());

    db->WriteOption(QStringLiteral("OnOpenMsg"), QStringLiteral("  Bitte nur lesen. "));
    // The answer has to be queued before the open that shows the dialog.
    ui.answer(mrOk);
    reopen();
    ASSERT_EQ(ui.dialogs().size(), 1u);
    const TaskDialogRequest& dlg = ui.dialogs()[0];
    const QString name = QFileInfo(fileName).fileName();
    // Blanks around the message are trimmed for display, though stored as written.
    EXPECT_EQ(dlg.text, u"Bitte nur lesen.");
    EXPECT_EQ(dlg.title, name);
    // The dialog's name contains the file name, so switching the message off for one database does
    // not silence it for a database with another file name.
    EXPECT_EQ(dlg.dialogName, QStringLiteral("TCustomZeDatabase.Open-") + name);
    EXPECT_TRUE(dlg.persistent);
    EXPECT_EQ(dlg.helpContext, 5800);

    // The first open after this shows the second dialog and takes the tick; the next one stays
    // silent. That leaves the total at 2, not 3.
    ui.answer(mrOk, true);  // "don't show again"
    reopen();
    reopen();
    EXPECT_EQ(ui.dialogs().size(), 2u);
}

TEST_P(BaseDatabase, OptionsAreOneRowPerNameWithLongNamesCut)
{
    EXPECT_TRUE(db->ReadOption(QStringLiteral("Fehlt")).isEmpty());
    // Quotes, a backslash before a quote and characters outside the basic plane stay as written.
    const QString hostile = QStringLiteral("O'Neil \\' --; Grüße 😀");
    db->WriteOption(QStringLiteral("Sync.Source"), QStringLiteral("alt"));
    // A second write under the same name replaces the value. The count of 1 below proves that no
    // second row was added.
    db->WriteOption(QStringLiteral("Sync.Source"), hostile);
    EXPECT_EQ(db->ReadOption(QStringLiteral("Sync.Source")), hostile);
    EXPECT_EQ(db->GetRecordCountForValue(QStringLiteral("dboption"), QStringLiteral("optname"),
                                         QStringLiteral("Sync.Source"), ftWideString),
              1);

    // 110 letters and 10 digits make 120 characters. Cut to 100, only letters remain, so the
    // digits must be gone from the stored name.
    const QString longName = QString(110, u'n') + QStringLiteral("0123456789");
    auto query = db->CreateFDQuery();
    // The caller may lend its own query for both calls. Reading with the uncut name still finds
    // the row, so names are cut the same way on reading, and the query has to come back closed for
    // further use.
    db->WriteOption(longName, QStringLiteral("lang"), query.get());
    EXPECT_EQ(db->ReadOption(longName, query.get()), u"lang");
    EXPECT_FALSE(query->Active());
    QStringList names;
    db->GetColumnValues(QStringLiteral("dboption"), QStringLiteral("optname"), names);
    EXPECT_TRUE(names.contains(longName.left(100)));
    EXPECT_EQ(db->GetFieldMaxLength(QStringLiteral("dboption"), QStringLiteral("optname")), 100);
}

TEST_P(BaseDatabase, TooLongValueIsReportedAndCut)
{
    // Queued in advance, because the write itself reports the problem. The text is not refused:
    // the first 254 of 300 characters are stored.
    ui.answer(mrOk);
    db->WriteOption(QStringLiteral("Lang"), QString(300, u'x'));
    EXPECT_EQ(db->ReadOption(QStringLiteral("Lang")), QString(254, u'x'));
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_TRUE(ui.dialogs()[0].text.contains(u"Das Datenfeld optvalue kann maximal 254 Zeichen aufnehmen."));
}

TEST_P(BaseDatabase, DateOptionsUseTheLocaleTextForm)
{
    // Keeps a copy of the current default locale. The default holds for the whole process, so it
    // is put back at the end for the tests that follow.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QDateTime when(QDate(2026, 3, 5), QTime(14, 7, 9));
    db->WriteOptionDT(QStringLiteral("LastBackup"), when);
    EXPECT_EQ(db->ReadOption(QStringLiteral("LastBackup")), u"05.03.2026 14:07:09");
    EXPECT_EQ(db->ReadOptionDT(QStringLiteral("LastBackup")), when);

    // At midnight the time is left out of the text, so the stored value is the date alone.
    db->WriteOptionDT(QStringLiteral("Mitternacht"), QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
    EXPECT_EQ(db->ReadOption(QStringLiteral("Mitternacht")), u"05.03.2026");
    // The short form is read as well, and a two-digit year 26 means 2026.
    db->WriteOption(QStringLiteral("Kurz"), QStringLiteral("5.3.26"));
    EXPECT_EQ(db->ReadOptionDT(QStringLiteral("Kurz")).date(), QDate(2026, 3, 5));

    // A missing option is the zero date, older than any backup.
    EXPECT_EQ(db->ReadOptionDT(QStringLiteral("Nie")).date(), QDate(1899, 12, 30));
    // Text that is no date raises an error. It is not treated like a missing option, so a damaged
    // value cannot pass as a very old date.
    db->WriteOption(QStringLiteral("Kaputt"), QStringLiteral("31.02.x"));
    EXPECT_THROW(db->ReadOptionDT(QStringLiteral("Kaputt")), EZeError);
    QLocale::setDefault(previous);
}

TEST_P(BaseDatabase, InfoRowsDependOnTheKindOfDatabase)
{
    // No kind has been set yet, so there is no database version to store, but the general rows are
    // written.
    db->WriteDBInfoOptions(true);
    EXPECT_TRUE(db->ReadOption(QStringLiteral("DBVersion")).isEmpty());
    EXPECT_EQ(db->ReadOption(QStringLiteral("IsRIR")), u"T");
    EXPECT_EQ(db->ReadOption(QStringLiteral("ProgramName")), u"Zevara");
    // Three dots mean a version of four parts.
    EXPECT_EQ(db->ReadOption(QStringLiteral("VersionLong")).count(u'.'), 3);
    EXPECT_TRUE(db->ReadOption(QStringLiteral("TableCreated")).startsWith(u'['));
    const QString guid = db->ReadOption(QStringLiteral("GUID"));
    EXPECT_FALSE(QUuid::fromString(guid).isNull());

    // The second call runs on rows that already exist: it adds the version of a document database
    // and must leave the GUID alone, which identifies the database.
    db->SetDatabaseCategory(dbcatDocument);
    db->WriteDBInfoOptions(false);
    EXPECT_EQ(db->ReadOption(QStringLiteral("DBVersion")), u"16");
    EXPECT_EQ(db->ReadOption(QStringLiteral("GUID")), guid) << "an existing GUID is kept";
}

TEST_P(BaseDatabase, MetadataOfTablesAndFields)
{
    // Table and field names are found in any letter case, whatever case the engine reports.
    EXPECT_TRUE(db->TableExists(QStringLiteral("DBOPTION")));
    EXPECT_TRUE(db->FieldExists(QStringLiteral("dboption"), QStringLiteral("OptValueEx")));
    EXPECT_FALSE(db->FieldExists(QStringLiteral("dboption"), QStringLiteral("nix")));
    // Dropping a table that does not exist returns false and does not throw.
    EXPECT_FALSE(db->DropTable(QStringLiteral("gibtesnicht")));

    QStringList info;
    db->GetTableAndFieldInfo(info);
    // Firebird names its tables in capitals.
    const int at = static_cast<int>(info.indexOf(QRegularExpression(QStringLiteral("^dboption:$"),
                                                                    QRegularExpression::CaseInsensitiveOption)));
    // The heading cannot be the first line, since a rule of 40 dashes stands before it. This has
    // to hold before info[at - 1] is read.
    ASSERT_GT(at, 0);
    EXPECT_EQ(info[at - 1], QString(40, u'-'));
    // The first field stands two lines below the heading. Its line starts with the name and ends
    // with ")*".
    EXPECT_TRUE(info[at + 2].startsWith(u"optname: ", Qt::CaseInsensitive) && info[at + 2].endsWith(u")*"))
        << info[at + 2].toStdString();

    // The only row with a value, so the longest optvalue is 5 characters. The list reports the
    // longest content, not the declared 254, and 0 for a column without content.
    db->WriteOption(QStringLiteral("abc"), QStringLiteral("12345"));
    const QStringList sizes = db->GetFieldMaxSizeList(QStringLiteral("dboption"));
    EXPECT_EQ(sizes.mid(0, 3), QStringList({fileName, QStringLiteral("Tabelle: dboption"), QString(43, u'-')}));
    EXPECT_TRUE(sizes.contains(QStringLiteral("optvalue = 5"), Qt::CaseInsensitive));
    EXPECT_TRUE(sizes.contains(QStringLiteral("optvalueex = 0"), Qt::CaseInsensitive));
    // For a missing table the same three head lines come back with a note in the second, and no
    // field lines.
    EXPECT_EQ(db->GetFieldMaxSizeList(QStringLiteral("fehlt")),
              QStringList({fileName, QStringLiteral("Tabelle: fehlt nicht vorhanden"), QString(43, u'-')}));

    // On a closed database the answer is false even for a table that exists, because the question
    // must not open a connection by itself.
    db->Close();
    EXPECT_FALSE(db->TableExists(QStringLiteral("dboption")));
    EXPECT_FALSE(db->GetConnected()) << "the test does not connect";
}

TEST_P(BaseDatabase, StoredProceduresOfTheServer)
{
    // SQLite has no stored procedures, so its list has to be empty and the test ends there. The
    // servers need different syntax for an empty procedure.
    switch (GetParam()) {
    case Engine::SQLite: case Engine::SQLiteEncrypted:
        EXPECT_TRUE(db->GetStoredProcedureNames().isEmpty());
        return;
    case Engine::MariaDB:
        db->Connection().ExecSQL(QStringLiteral("CREATE PROCEDURE zvproc() BEGIN SELECT 1; END"));
        break;
    case Engine::Firebird:
        db->Connection().ExecSQL(QStringLiteral("CREATE PROCEDURE zvproc AS BEGIN END"));
        break;
    }
    EXPECT_TRUE(db->GetStoredProcedureNames().contains(QStringLiteral("zvproc"), Qt::CaseInsensitive));
}

TEST_P(BaseDatabase, GuidLiteralsFindTheRowAndRefuseOtherText)
{
    // The column type for a GUID differs by engine, so the definition comes from
    // SqlColumnDefinition for the current driver.
    db->Connection().ExecSQL(QStringLiteral("CREATE TABLE zvguid (id INTEGER NOT NULL, ") +
                             SqlColumnDefinition(QStringLiteral("g"), ftGuid, 0, true, db->DBDriver()) +
                             QStringLiteral(", PRIMARY KEY (id))"));
    const QUuid guid = QUuid::createUuid();
    // The GUID is written as a typed field value, so it is stored in the engine's own form. The
    // search below then has to match that form from text.
    auto table = db->CreateFDTable(QStringLiteral("zvguid"));
    table->Open();
    table->Append();
    table->FieldByName(QStringLiteral("id")).SetAsInteger(1);
    table->FieldByName(QStringLiteral("g")).SetAsGuid(guid);
    table->Post();
    table->Close();

    // Lower case and without braces as a user might type it.
    const QString bare = guid.toString(QUuid::WithoutBraces).toLower();
    const QString condition = db->FormatGuidSearchStr(QStringLiteral("g"), bare);
    // The input is brought to capitals with braces on all engines. SQLite gets it inside an {id
    // ...} escape, the servers as an ordinary quoted text.
    switch (GetParam()) {
    case Engine::SQLite: case Engine::SQLiteEncrypted:
        EXPECT_EQ(condition, QStringLiteral("g={id {") + bare.toUpper() + QStringLiteral("}}"));
        break;
    case Engine::MariaDB: case Engine::Firebird:
        EXPECT_EQ(condition, QStringLiteral("g='{") + bare.toUpper() + QStringLiteral("}'"));
        break;
    }
    // Runs the condition for real: the expected text alone would not prove that it finds the
    // stored row.
    EXPECT_EQ(db->Connection().ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM zvguid WHERE ") + condition).toInt(), 1);
    // The text becomes part of the SQL and is not bound as a parameter, so whatever does not parse
    // as a GUID has to raise an error before a condition is built.
    EXPECT_THROW(db->FormatGuidSearchStr(QStringLiteral("g"), QStringLiteral("x' OR '1'='1")), EZeError);
}

// The options table of an old database: a shorter name column and no companion column.
const char* oldOptionTable(Engine engine, bool withNullName)
{
    // Without NOT NULL and without a key, so that a row with an empty name can be inserted for the
    // failure test.
    if (withNullName)
        return "CREATE TABLE dboption (optname VARCHAR(50), optvalue VARCHAR(254))";
    return engine == Engine::Firebird ? "CREATE TABLE dboption (optname VARCHAR(50) NOT NULL PRIMARY KEY, "
                                        "optvalue VARCHAR(254))"
                                      : "CREATE TABLE dboption (optname VARCHAR(50) NOT NULL, optvalue VARCHAR(254), "
                                        "PRIMARY KEY (optname))";
}

TEST_P(BaseDatabase, OldOptionTableIsWidened)
{
    // SetUp has already made a table in the current layout; it has to go before the old one can
    // take its name.
    db->Connection().ExecSQL(QStringLiteral("DROP TABLE dboption"));
    db->Connection().ExecSQL(QString::fromLatin1(oldOptionTable(GetParam(), false)));
    db->Connection().ExecSQL(QStringLiteral("INSERT INTO dboption (optname, optvalue) VALUES ('DBVersion', '9')"));
    BasicProgressWindow progress;
    db->UpgradeOptionTable(&progress);
    // Firebird widens in place and takes 2 progress steps. The others rename the table, create a
    // new one and copy the rows, which takes 5.
    EXPECT_EQ(progress.Position(), GetParam() == Engine::Firebird ? 2 : 5);
    EXPECT_TRUE(ui.dialogs().empty()) << ui.errorLogLines().join(u'\n').toStdString();
    // The renamed original must not be left over once its rows are copied.
    EXPECT_FALSE(db->TableExists(QStringLiteral("olddboption")));
    EXPECT_TRUE(db->FieldExists(QStringLiteral("dboption"), QStringLiteral("optvalueex")));
    EXPECT_EQ(db->ReadOption(QStringLiteral("DBVersion")), u"9");
    // 100 characters do not fit the old column of 50, so reading the value back by this name
    // proves the new width.
    const QString name = QString(100, u'w');
    db->WriteOption(name, QStringLiteral("breit"));
    EXPECT_EQ(db->ReadOption(name), u"breit");
}

// Engines that widen the name column by renaming the table and copying its rows (Firebird
// widens the column in place).
class BaseDatabaseRenamingUpgrade : public BaseDatabase {};

TEST_P(BaseDatabaseRenamingUpgrade, FailedUpgradeKeepsTheOptionTable)
{
    db->Connection().ExecSQL(QStringLiteral("DROP TABLE dboption"));
    db->Connection().ExecSQL(QString::fromLatin1(oldOptionTable(GetParam(), true)));
    // A row without a name cannot move into the new table, whose key must not be empty.
    db->Connection().ExecSQL(QStringLiteral("INSERT INTO dboption (optname, optvalue) VALUES ('GUID', 'g'), "
                                            "(NULL, 'ohne Namen')"));
    // The failure is reported in a dialog and not thrown, so an answer has to be waiting. A null
    // progress window is allowed.
    ui.answer(mrOk);
    db->UpgradeOptionTable(nullptr);
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_TRUE(ui.dialogs()[0].text.startsWith(u"Fehler bei Änderung der Feldlänge."));
    EXPECT_TRUE(ui.dialogs()[0].text.contains(u"\"optname\" in Tabelle \"dboption\" auf 100 Zeichen"));
    // After the failed copy the table is back under its own name and the renamed one is gone, so
    // the rows are still readable.
    EXPECT_TRUE(db->TableExists(QStringLiteral("dboption")));
    EXPECT_FALSE(db->TableExists(QStringLiteral("olddboption")));
    EXPECT_EQ(db->ReadOption(QStringLiteral("GUID")), u"g");
}

// An access file whose enciphered password is damaged stops the connection with an error that
// names the file and the key, not the cipher's own words.
TEST(BaseDatabaseAccessFile, DamagedPasswordNamesFileAndKey)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("Archiv.zecs"));
    {
        // The block makes sure the access file is written and its object gone before the database
        // reads it.
        TMemIniFile access(fileName);
        access.WriteString(QStringLiteral("ConnectionParams"), QStringLiteral("DriverID"), QStringLiteral("MySQL"));
        access.WriteString(QStringLiteral("ConnectionParams"), QStringLiteral("Database"), QStringLiteral("archiv"));
        access.WriteString(QStringLiteral("ConnectionParams"), QStringLiteral("Password"), QStringLiteral("7Beu Sfnm"));
        access.UpdateFile();
    }
    TCustomZeDatabase db;
    db.SetDBFileName(fileName);
    try {
        db.Connect(false);
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Der verschlüsselte Wert \"Password\" in \"%1\"").arg(fileName)))
            << e.message().toStdString();
    }
}

// Only the command that creates a database makes a missing SQLite file, and only at the next
// connect; opening a mistyped or vanished file is an error that leaves nothing behind.
TEST(BaseDatabaseFile, OpeningNeverCreatesAMissingSqliteFile)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("Fehlt.zesl"));
    const QString notFound = QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(fileName);
    TCustomZeDatabase db;
    db.SetDBFileName(fileName);
    // The first pass tries Connect, the second Open. Both have to refuse with the same message,
    // and neither may leave an empty file that would let the next attempt succeed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            attempt == 0 ? db.Connect(false) : db.Open();
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.message(), notFound);
        }
        EXPECT_FALSE(QFileInfo::exists(fileName));
    }

    // This call only gives permission to create; the file itself comes into being with the Connect
    // after it.
    ASSERT_TRUE(CreateEmptyDatabase(db));
    db.Connect(false);
    EXPECT_TRUE(db.Connection().Connected());
    EXPECT_TRUE(QFileInfo::exists(fileName));
    // Releases the file, since Windows does not allow an open file to be removed.
    db.Disconnect();

    // The permission is used up by that connect.
    ASSERT_TRUE(QFile::remove(fileName));
    EXPECT_THROW(db.Connect(false), EDatabaseError);
    EXPECT_FALSE(QFileInfo::exists(fileName));

    // An access file naming a missing SQLite file, even with a creating open mode, creates nothing.
    const QString accessName = dir.filePath(QStringLiteral("Archiv.zecs"));
    {
        TMemIniFile access(accessName);
        access.WriteString(QStringLiteral("ConnectionParams"), QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        access.WriteString(QStringLiteral("ConnectionParams"), QStringLiteral("Database"), fileName);
        access.WriteString(QStringLiteral("ConnectionParams"), QStringLiteral("OpenMode"), QStringLiteral("Create"));
        access.UpdateFile();
    }
    TCustomZeDatabase viaAccess;
    viaAccess.SetDBFileName(accessName);
    // The open mode in the access file must not stand in for that permission, so the missing
    // target is an error here as well.
    EXPECT_THROW(viaAccess.Connect(false), EDatabaseError);
    EXPECT_FALSE(QFileInfo::exists(fileName));
}

INSTANTIATE_TEST_SUITE_P(Engines, BaseDatabase,
                         ::testing::Values(Engine::SQLite, Engine::SQLiteEncrypted, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });
// A derived fixture has its own list of engines, so the failure test runs without Firebird, which
// never renames the table. Tests of the base fixture are not repeated for it.
INSTANTIATE_TEST_SUITE_P(Engines, BaseDatabaseRenamingUpgrade,
                         ::testing::Values(Engine::SQLite, Engine::SQLiteEncrypted, Engine::MariaDB),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

}  // namespace
}  // namespace zv
