/*
 * Exercises the wizard rules behind creating a new database and then the creator itself, on SQLite
 * and on two server engines. The first group calls free functions with fixed inputs and expected
 * texts, without building a database. The creation tests share a fixture that supplies a temporary
 * place, a source archive and scripted dialogs; a creator is filled with options, run, and judged
 * by its return value, its CreatedDBType and CreatedDBFile, the files on disk and the recorded
 * dialogs. Dialog answers, registry values and the source's document query have to be in place
 * before the creator runs, because it works from them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include "admin/db_new.h"
#include "database/db_files.h"
#include "archive/archive_db.h"
#include "archive/contact_db.h"
#include "capture/import/importer.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/settings/registry.h"
#include "tests/archive/archive_support.h"
#include "tests/database/base_support.h"

namespace zv {
namespace {

// The extension depends on kind, driver and, for SQLite, encryption: an archive gives .zesl plain
// and .zeen encrypted. The three server drivers in the table lead to an extension ending in "cs",
// and an unknown driver gives an empty string instead of a default.
TEST(DbNewRules, FileExtensionsByKindAndEngine)
{
    struct Case {
        int kind;
        TDBDriver driver;
        bool encrypted;
        const char* ext;
    };
    const Case cases[] = {
        {dnkArchive, dbdAccess, false, ".rir"},      {dnkArchive, dbdSQLite, false, ".zesl"},
        {dnkArchive, dbdSQLite, true, ".zeen"},      {dnkSynchronArchive, dbdMySQL, false, ".zecs"},
        {dnkApplDB, dbdSQLite, true, ".aplsl"},      {dnkApplDB, dbdFBSrv, false, ".aplcs"},
        {dnkContactDB, dbdSQLite, true, ".crmen"},   {dnkContactDB, dbdAccess, false, ".crmac"},
        {dnkContactDB, dbdMSSQL, false, ".crmcs"},   {dnkArchive, dbdUnknown, false, ""},
    };
    // Kind and driver are streamed into the message because one assertion serves the whole table;
    // without them a failure would not say which row broke.
    for (const Case& c : cases)
        EXPECT_EQ(DbNewFileExt(c.kind, c.driver, c.encrypted), QLatin1String(c.ext)) << c.kind << " " << c.driver;
    // The extension is passed with its dot and turns up twice, once in the readable label and once
    // behind the bar as the pattern, so both halves have to change together.
    EXPECT_EQ(DbNewSaveFilter(dnkContactDB, QStringLiteral(".crmen")),
              QStringLiteral("Kontaktdatenbanken (*.crmen)|*.crmen"));
}

TEST(DbNewRules, ServerDatabaseNames)
{
    // Dot and space are dropped while hyphen and digits stay. The result is still not a plain
    // name, as the first row of the table below shows, so removing characters does not replace the
    // plain-name check.
    EXPECT_EQ(DbNewRemoveInvalidServerChars(QStringLiteral("Mein-Archiv.1 2")), QStringLiteral("Mein-Archiv12"));
    struct Case {
        const char* name;
        bool plain;
    };
    // The refused rows stand for one reason each: a hyphen, a leading digit, an underscore, an
    // empty name and a letter outside ASCII. Digits are accepted after letters, as in
    // MeinArchiv12.
    const Case cases[] = {{"Mein-Archiv12", false}, {"2024archiv", false}, {"Archiv_1", false},
                          {"MeinArchiv12", true},   {"", false},           {"Ärger", false}};
    // The names are read as UTF-8 because of the umlaut; read as Latin-1 it would become two
    // characters and the row would test another name.
    for (const Case& c : cases)
        EXPECT_EQ(DbNewIsPlainServerDatabaseName(QString::fromUtf8(c.name)), c.plain) << c.name;
    // A bare file name does not count as a full path. Both the drive-letter form and the leading
    // slash do, whatever platform the test runs on, since the path may belong to a server on
    // another system.
    EXPECT_FALSE(DbNewIsFirebirdFullPath(QStringLiteral("archive.fdb")));
    EXPECT_TRUE(DbNewIsFirebirdFullPath(QStringLiteral("D:\\db\\archive.fdb")));
    EXPECT_TRUE(DbNewIsFirebirdFullPath(QStringLiteral("/var/db/archive.fdb")));
}

// The missing driver is marked in the item's text itself, and DbNewDriverItemMissing recognises it
// from that text. Changing the wording in one of the two functions alone would break the
// recognition.
TEST(DbNewRules, DriverItemsAndTheNotFoundMark)
{
    EXPECT_EQ(DbNewDriverItemText(0, true), QStringLiteral("SQLite"));
    EXPECT_EQ(DbNewDriverItemText(4, true), QStringLiteral("MySQL oder MariaDB"));
    const QString access = DbNewDriverItemText(1, false);
    EXPECT_EQ(access, QStringLiteral("Treiber wurde nicht gefunden.: Microsoft Access"));
    EXPECT_TRUE(DbNewDriverItemMissing(access));
    EXPECT_FALSE(DbNewDriverItemMissing(DbNewDriverItemText(1, true)));
    // Being listed is a separate question from being found: index 1 has an item text in both
    // states, yet it is not listed here, while index 0 is.
    EXPECT_FALSE(DbNewDriverListed(1));
    EXPECT_TRUE(DbNewDriverListed(0));
}

TEST(DbNewRules, ConnectionParameters)
{
    TDbNewConnection c;
    // Index 4 is the MySQL or MariaDB item of the driver list, so the index links this test to the
    // item texts above.
    c.driverIndex = 4;
    c.server = QStringLiteral("db1");
    c.database = QStringLiteral("Archiv");
    c.port = QStringLiteral("3307");
    // osAuth itself is not set here, so the login fields count and OSAuthent comes out as "No".
    c.osAuthVisible = true;
    c.user = QStringLiteral("meier");
    c.password = QStringLiteral("pw");
    TFDConnectionParams params;
    DbNewBuildConnectionParams(c, params);
    EXPECT_EQ(params.Value(QStringLiteral("OSAuthent")), QStringLiteral("No"));
    EXPECT_EQ(params.Value(QStringLiteral("Port")), QStringLiteral("3307"));
    EXPECT_EQ(params.Database(), QStringLiteral("Archiv"));
    EXPECT_EQ(params.UserName(), QStringLiteral("meier"));
    EXPECT_EQ(params.Password(), QStringLiteral("pw"));
    // With integrated security no login goes into the parameters.
    c.driverIndex = 3;
    c.osAuth = true;
    // The same params object is filled a second time on purpose. The port 3307 is still in c and
    // was in params after the first call, so its absence now shows that old entries do not survive
    // a rebuild.
    DbNewBuildConnectionParams(c, params);
    EXPECT_EQ(params.Value(QStringLiteral("OSAuthent")), QStringLiteral("Yes"));
    EXPECT_FALSE(params.Contains(QStringLiteral("Port")));
    // Two outcomes are accepted, a missing Password key or one with an empty value; what must not
    // happen is that "pw" is still there.
    EXPECT_FALSE(params.Contains(QStringLiteral("Password")) && !params.Password().isEmpty());
    // An index without parameters of its own yields an empty list, although c still carries
    // server, database and login from before.
    c.driverIndex = 7;
    DbNewBuildConnectionParams(c, params);
    EXPECT_EQ(params.Count(), 0);
}

// Walks one wizard run through the page lists. Pages() holds what lies ahead, PrevPages() what has
// been passed, and Next and Prev move the current page between the two.
TEST(DbNewRules, TheParameterPageInBackAndOut)
{
    TDbNewPages pages;
    pages.SetPages({dnpDriver});
    EXPECT_EQ(pages.Next(), dnpDriver);
    // SetPages replaces the pages ahead and leaves the current page and the way back alone, so the
    // driver page is still reachable afterwards.
    pages.SetPages({dnpFileName, dnpFinish});
    EXPECT_EQ(pages.Next(), dnpFileName);
    // The parameter page is put in front of the pages ahead, therefore it comes before dnpFinish.
    pages.SetParamsPage(true);
    EXPECT_EQ(pages.Next(), dnpParams);
    // Back to the file page and forward again: the parameter page comes once more, once.
    EXPECT_EQ(pages.Prev(), dnpFileName);
    // After Prev the parameter page is already back in the list ahead. Asking for it again must
    // not add a second one, so the list is {dnpParams, dnpFinish} and not three entries long.
    pages.SetParamsPage(true);
    EXPECT_EQ(pages.Pages(), (QList<int>{dnpParams, dnpFinish}));
    EXPECT_EQ(pages.Next(), dnpParams);
    EXPECT_EQ(pages.Prev(), dnpFileName);
    // Switching the page off takes it out of the list ahead, so the step from the file page goes
    // straight to dnpFinish.
    pages.SetParamsPage(false);
    EXPECT_EQ(pages.Next(), dnpFinish);
    // The way back is ordered with the nearest page first and ends at dnpMain, where the run
    // began. The parameter page is missing because it was left through Prev and then removed.
    EXPECT_EQ(pages.PrevPages(), (QList<int>{dnpFileName, dnpDriver, dnpMain}));
    // With nothing left ahead Next returns -1 rather than repeating the last page, so a caller
    // must test for it.
    EXPECT_EQ(pages.Next(), -1);
    // After the reset a single step back leads to dnpMain, although the list before it held three
    // pages.
    pages.ResetForNextDatabase();
    EXPECT_EQ(pages.Prev(), dnpMain);
}

TEST(DbNewRules, TheFilePage)
{
    QTemporaryDir dir;
    const QString root = dir.path() + u'/';
    // The typed extension is replaced, not kept: Kunden.txt becomes Kunden.crmen. A name without a
    // folder is placed under the given root.
    auto check = DbNewCheckFile(dnkContactDB, QStringLiteral(".crmen"), QStringLiteral("Kunden.txt"), {}, root);
    EXPECT_TRUE(check.ok);
    EXPECT_EQ(check.fileName, root + QStringLiteral("Kunden.crmen"));
    // A contact database gets no caption proposal, whereas the archive below takes its caption
    // from the file's base name.
    EXPECT_TRUE(check.caption.isEmpty());
    check = DbNewCheckFile(dnkArchive, QStringLiteral(".zeen"), root + QStringLiteral("Belege"), {}, root);
    EXPECT_EQ(check.fileName, root + QStringLiteral("Belege.zeen"));
    EXPECT_EQ(check.caption, QStringLiteral("Belege"));
    // The temporary QFile creates an empty file and closes it at the end of the statement.
    // Existence is enough for the check, the content plays no part.
    QFile(root + QStringLiteral("Belege.zeen")).open(QIODevice::WriteOnly);
    check = DbNewCheckFile(dnkArchive, QStringLiteral(".zeen"), root + QStringLiteral("Belege.zeen"), {}, root);
    EXPECT_FALSE(check.ok);
    EXPECT_EQ(check.error, QStringLiteral("\"%1Belege.zeen\" ist bereits vorhanden.\nGeben Sie bitte einen anderen "
                                          "Dateinamen ein.").arg(root));
    // A synchronous archive is also refused when a folder with its base name exists next to it:
    // Notebook.zesl collides with Notebook even though no such file is there. This refusal is
    // flagged as a warning through errorIsWarning.
    QDir(root).mkdir(QStringLiteral("Notebook"));
    check = DbNewCheckFile(dnkSynchronArchive, QStringLiteral(".zesl"), root + QStringLiteral("Notebook.zesl"), {}, root);
    EXPECT_FALSE(check.ok);
    EXPECT_TRUE(check.errorIsWarning);
    EXPECT_TRUE(check.error.startsWith(QStringLiteral("Das Verzeichnis \"%1Notebook\" ist bereits vorhanden.").arg(root)));
    // The caption goes into the file name unchanged, including its blank, and the extension is
    // appended.
    EXPECT_EQ(DbNewFileFromCaption(root, QStringLiteral("Rechnungen 2024"), QStringLiteral(".zesl")),
              root + QStringLiteral("Rechnungen 2024.zesl"));
}

// The desktop link's Exec value: arguments quoted where needed, with "%" doubled, and the
// backslashes of the quoting escaped once more for the value.
TEST(DbNewRules, AuditorExecLines)
{
    struct Case {
        const char* archive;
        const char* exec;
    };
    // Two layers of escaping add up. A dollar sign gets one backslash from the quoting, which the
    // value layer doubles, so two stand before it. A backslash in the path becomes two by quoting
    // and four in the value. A percent sign is doubled but forces no quotes, so that row stays
    // bare.
    const Case cases[] = {
        {"/home/a/Archiv.zesl", "/p/zv /home/a/Archiv.zesl /audit /uselocalfilesnomsg"},
        {"/a/b c$d", "/p/zv \"/a/b c\\\\$d\" /audit /uselocalfilesnomsg"},
        {"/a/\"x\"", "/p/zv \"/a/\\\\\"x\\\\\"\" /audit /uselocalfilesnomsg"},
        {"/a/`b`", "/p/zv \"/a/\\\\`b\\\\`\" /audit /uselocalfilesnomsg"},
        {"/a/50%", "/p/zv /a/50%% /audit /uselocalfilesnomsg"},
        {"/a\\b", "/p/zv \"/a\\\\\\\\b\" /audit /uselocalfilesnomsg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DbNewAuditorExecLine(QStringLiteral("/p/zv"), QString::fromUtf8(c.archive)), QString::fromUtf8(c.exec))
            << c.archive;
}

// Masking goes by the key, so SSLPassword is covered as well as Password. The mask has a fixed
// length, six stars for both "geheim" and "auch", and an empty value stays visibly empty. On the
// way back the lines decide which entries exist: DriverID takes its edited value, NoPassword is
// left out and does not return, and params serves to look up what a mask stands for.
TEST(DbNewRules, PasswordsMaskedOnTheParameterPage)
{
    TFDConnectionParams params;
    params.SetValue(QStringLiteral("DriverID"), QStringLiteral("FB"));
    params.SetValue(QStringLiteral("Password"), QStringLiteral("geheim"));
    params.SetValue(QStringLiteral("SSLPassword"), QStringLiteral("auch"));
    params.SetValue(QStringLiteral("NoPassword"), QString());
    EXPECT_EQ(DbNewMaskedParamLines(params), QStringList({QStringLiteral("DriverID=FB"), QStringLiteral("Password=******"),
                                                          QStringLiteral("SSLPassword=******"), QStringLiteral("NoPassword=")}));
    // The mask keeps the value; a typed value replaces it.
    EXPECT_EQ(DbNewUnmaskedParamLines({QStringLiteral("DriverID=MySQL"), QStringLiteral("Password=******"),
                                       QStringLiteral("SSLPassword=neu")},
                                      params),
              QStringList({QStringLiteral("DriverID=MySQL"), QStringLiteral("Password=geheim"), QStringLiteral("SSLPassword=neu")}));
}

// ---------------------------------------------------------------- creation on SQLite

class DbNewCreation : public ::testing::Test {
public:
    // A fatal assertion here keeps the test body from running, so the tests can rely on a ready
    // place. root ends with a slash, which lets them append names directly.
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        place.keepProgramFoldersInside();
        root = place.dir.path() + u'/';
    }
    // Describes a plain SQLite database under root; tests add encryption, copying or server
    // parameters themselves. The caption is the base name without folders, so
    // "Lokal/Archive/Notebook.zesl" gives "Notebook".
    TDbNewOptions options(const QString& name)
    {
        TDbNewOptions o;
        o.driver = dbdSQLite;
        o.fileName = root + name;
        o.caption = QFileInfo(name).completeBaseName();
        return o;
    }
    // Gives the source archive its schema and exactly one document, docid 1, without a file name.
    // Copy tests count this row, and tests that add documents start at docid 2.
    void openSource()
    {
        ASSERT_TRUE(source->CreateNewDatabase(nullptr));
        source->Open();
        source->Connection().ExecSQL(QStringLiteral("INSERT INTO document (docid, applname, doctype, name) "
                                                    "VALUES (1, 'Datei', 'D', 'Beleg')"));
    }

    // Both sources may be null, which means there is nothing to copy from. The creator receives
    // the addresses of the fixture's application databases, so it belongs inside a test body,
    // where the fixture is still alive.
    TDbNewCreator creatorFor(TArchiveDB* archive, TContactDB* contactDB)
    {
        TDbNewCreator creator(archive, nullptr, contactDB);
        creator.SetApplDatabases(&place.appl, &place.applDB);
        return creator;
    }

    // Order matters: source is initialised from place, so place has to be declared first.
    // Destruction runs the other way round, and the archive goes before the place it lies in.
    test::ArchivePlace place{test::Engine::SQLite};
    std::unique_ptr<TArchiveDB> source = place.archive();
    QString root;
};

TEST_F(DbNewCreation, AnEncryptedArchiveIsBuiltPlainAndMovedToItsName)
{
    place.ui.allowUnscripted();
    // The encryption asks for the password again; the same answer as in the options lets it
    // succeed.
    place.ui.answerEveryPassword(QStringLiteral("geheim"));
    TDbNewCreator creator = creatorFor(nullptr, nullptr);
    auto o = options(QStringLiteral("archive.zeen"));
    o.encrypt = true;
    o.password = QStringLiteral("geheim");
    // The archive is first built plain under a working name with a tilde and the extension .zesl,
    // then encrypted and renamed. Hence both tilde names are checked for leftovers below.
    ASSERT_TRUE(creator.CreateNewArchive(o));
    EXPECT_EQ(creator.CreatedDBType, dbtZeArchive);
    EXPECT_EQ(creator.CreatedDBFile, root + QStringLiteral("archive.zeen"));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("archive.zeen")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("~archive.zesl")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("~archive.zeen")));
    // A plain SQLite file begins with this header text. Its absence shows that the content was
    // really encrypted and not merely given the other extension.
    EXPECT_FALSE(test::bytesOf(root + QStringLiteral("archive.zeen")).startsWith("SQLite format 3"));
    EXPECT_EQ(place.ui.dialogs().back().text, QStringLiteral("Archivdatenbank \"%1archive.zeen\" erstellt.").arg(root));
}

// A failed encryption does not fail the creation. The call still returns true, but the file keeps
// the plain format and gets the plain extension, so callers must go by CreatedDBFile and not by
// the name they asked for.
TEST_F(DbNewCreation, AFailedEncryptionLeavesAPlainArchive)
{
    place.ui.allowUnscripted();
    place.ui.answerEveryPassword(QStringLiteral("anders"));  // the repetition differs
    TDbNewCreator creator = creatorFor(nullptr, nullptr);
    auto o = options(QStringLiteral("archive.zeen"));
    o.encrypt = true;
    o.password = QStringLiteral("geheim");
    ASSERT_TRUE(creator.CreateNewArchive(o));
    EXPECT_EQ(creator.CreatedDBFile, root + QStringLiteral("archive.zesl"));
    EXPECT_TRUE(test::bytesOf(creator.CreatedDBFile).startsWith("SQLite format 3"));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("archive.zeen")));
}

TEST_F(DbNewCreation, ATargetThatAppearedMeanwhileGetsAUniqueName)
{
    place.ui.allowUnscripted();
    TDbNewCreator creator = creatorFor(nullptr, nullptr);
    const auto o = options(QStringLiteral("archive.zesl"));
    // The file appears while the archive is being built under its working name.
    QFile(o.fileName).open(QIODevice::WriteOnly);
    ASSERT_TRUE(creator.CreateNewArchive(o));
    // A taken name is resolved by appending a number to the base name, archive to archive1, and
    // the user is told in the first dialog.
    EXPECT_EQ(creator.CreatedDBFile, root + QStringLiteral("archive1.zesl"));
    EXPECT_EQ(place.ui.dialogs().at(0).text,
              QStringLiteral("\"%1archive.zesl\" ist bereits vorhanden.\nDatenbank wurde in \"%1archive1.zesl\" umbenannt.")
                  .arg(root));
    // The file that was already there must stay untouched; it was created empty, so a size of 0
    // proves it was not overwritten.
    EXPECT_EQ(QFileInfo(o.fileName).size(), 0);
    // Opening the result shows that the renamed file holds a complete archive and not just
    // something under the right name.
    TArchiveDB created;
    place.attach(created);
    created.SetDatabaseName(creator.CreatedDBFile);
    EXPECT_NO_THROW(created.Open());
}

TEST_F(DbNewCreation, CopyWithIdentityTransfer)
{
    openSource();
    // The identifier has to be read before the creation, because the transfer gives the source a
    // new one.
    const QUuid former = source->DBGuid();
    // This answer is consumed by the first dialog, the question about a full copy; the dialogs
    // after it run unscripted.
    place.ui.answer(mrYes);  // the file-copy hint
    place.ui.allowUnscripted();
    TDbNewCreator creator = creatorFor(source.get(), nullptr);
    auto o = options(QStringLiteral("Kopie.zesl"));
    o.copyData = true;
    o.transferDBGuid = true;
    o.showLog = true;  // debug mode
    ASSERT_TRUE(creator.CreateNewArchive(o));
    EXPECT_TRUE(place.ui.dialogs().at(0).text.startsWith(
        QStringLiteral("Sie beabsichtigen, eine komplette Kopie des Archivs \"%1\"").arg(source->DBFileName())));
    // Guards the access to the second dialog, which holds the log. The check after it wants text
    // beyond the heading, so an empty log would fail.
    ASSERT_GE(place.ui.dialogs().size(), 2u);
    EXPECT_TRUE(place.ui.dialogs().at(1).text.startsWith(QStringLiteral("Entwickler-Log:\n")));
    EXPECT_GT(place.ui.dialogs().at(1).text.size(), QStringLiteral("Entwickler-Log:\n").size());
    TArchiveDB copy;
    place.attach(copy);
    copy.SetDatabaseName(creator.CreatedDBFile);
    copy.Open();
    // The copy takes over the former identifier while the source moves to a new one, so the two
    // never end up sharing it.
    EXPECT_EQ(copy.ReadOption(QStringLiteral("GUID")), GuidToText(former));
    EXPECT_EQ(copy.Connection().ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM document")).toInt(), 1);
    // The new identifier is read from the stored option and then compared with the one held in
    // memory, since the source stays open during the transfer and both have to agree.
    const QString now = source->ReadOption(QStringLiteral("GUID"));
    EXPECT_NE(now, GuidToText(former));
    EXPECT_EQ(GuidToText(source->DBGuid()), now);  // the open archive works under its new identity
    // The change must be logged exactly once in the source's history, with the old and the new
    // identifier in this order.
    EXPECT_EQ(source->Connection()
                  .ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM history WHERE protocol = :t"),
                                 {QStringLiteral("DBGuid geändert: %1 => %2").arg(GuidToText(former), now)})
                  .toInt(),
              1);
}

TEST_F(DbNewCreation, NoToTheCopyQuestionCreatesNothing)
{
    openSource();
    // The refusal answers the first question, before anything is built.
    place.ui.answer(mrNo);
    TDbNewCreator creator = creatorFor(source.get(), nullptr);
    auto o = options(QStringLiteral("Kopie.zesl"));
    o.copyData = true;
    EXPECT_FALSE(creator.CreateNewArchive(o));
    EXPECT_EQ(creator.CreatedDBType, dbtNone);
    // Looks for the name anywhere in the paths below root, so a leftover under the working name
    // ~Kopie would be caught too.
    EXPECT_EQ(test::filesBelow(root).filter(QStringLiteral("Kopie")), QStringList());
}

TEST_F(DbNewCreation, ContactDatabaseExamplesOnlyWithoutCopy)
{
    place.ui.allowUnscripted();
    TDbNewCreator creator = creatorFor(nullptr, nullptr);
    ASSERT_TRUE(creator.CreateContactDatabase(options(QStringLiteral("Kontakte.crmsl"))));
    EXPECT_EQ(creator.CreatedDBType, dbtContactDB);
    TContactDB fresh;
    // The contact database gets both application databases before it is opened; the copy further
    // down is prepared in the same order.
    fresh.SetApplDatabase(&place.appl);
    fresh.SetApplDB(&place.applDB);
    fresh.SetDatabaseName(creator.CreatedDBFile);
    fresh.Open();
    // A record of its own tells a copy of the records from a copy with examples of its own.
    fresh.Connection().ExecSQL(QStringLiteral("UPDATE contact SET lastname = 'Eigen'"));
    // The number of examples is read rather than fixed, so the test keeps working when the
    // examples change.
    const int examples = fresh.Connection().ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM contact")).toInt();
    EXPECT_GT(examples, 0);
    // A copy of it gets its records and no examples of its own.
    TDbNewCreator copier = creatorFor(nullptr, &fresh);
    // The source fresh stays open while it is copied.
    auto o = options(QStringLiteral("Kopie.crmsl"));
    o.copyData = true;
    ASSERT_TRUE(copier.CreateContactDatabase(o));
    TContactDB copy;
    copy.SetApplDatabase(&place.appl);
    copy.SetApplDB(&place.applDB);
    copy.SetDatabaseName(copier.CreatedDBFile);
    copy.Open();
    // Equal totals rule out examples added on top of the copied records. The count of 'Eigen'
    // below rules out the other case, in which the records were replaced by the same number of new
    // examples.
    EXPECT_EQ(copy.Connection().ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM contact")).toInt(), examples);
    EXPECT_EQ(copy.Connection().ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM contact WHERE lastname = 'Eigen'")).toInt(),
              examples);
}

// A database that cannot be made leaves nothing under its name: here the access file of a
// server database whose connection fails.
TEST_F(DbNewCreation, AFailedCreationLeavesNoFile)
{
    place.ui.allowUnscripted();
    TFDConnectionParams params;
    params.SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
    // SQLite creates a missing file but not the folders above it, so this path makes the
    // connection fail reliably and without a server.
    params.SetValue(QStringLiteral("Database"), root + QStringLiteral("fehlt/nicht/da.db"));
    for (const char* name : {"Anwendung.aplcs", "Kontakte.crmcs"}) {
        // Names the current file in failure messages, as the loop runs the same checks for both
        // databases.
        SCOPED_TRACE(name);
        TDbNewCreator creator = creatorFor(nullptr, nullptr);
        auto o = options(QLatin1String(name));
        o.params = params;
        bool created = true;
        try {
            // The first letter of the file name selects the method to call. A false result and an
            // exception both count as a failed creation; the checks that follow are the same for
            // either.
            created = QLatin1String(name).startsWith(u'A') ? creator.CreateApplDatabase(o) : creator.CreateContactDatabase(o);
        } catch (const std::exception&) {
            created = false;
        }
        EXPECT_FALSE(created);
        EXPECT_FALSE(QFileInfo::exists(o.fileName));
        EXPECT_EQ(creator.CreatedDBType, dbtNone);
        EXPECT_TRUE(creator.CreatedDBFile.isEmpty());
    }
}

// The application database needs no source, and opening it afterwards proves the schema is usable.
TEST_F(DbNewCreation, ApplicationDatabase)
{
    place.ui.allowUnscripted();
    TDbNewCreator creator = creatorFor(nullptr, nullptr);
    ASSERT_TRUE(creator.CreateApplDatabase(options(QStringLiteral("Anwendung.aplsl"))));
    EXPECT_EQ(creator.CreatedDBType, dbtApplDB);
    TApplDatabase created;
    created.SetDatabaseName(creator.CreatedDBFile);
    EXPECT_NO_THROW(created.Open());
}

TEST_F(DbNewCreation, SynchronousArchivesIntoAFreshAndAnExistingLocalCopy)
{
    // The restart of the background import makes the program-wide importer and its profiles.
    test::RestoreInstallPoints importPoints{"ImportProfiles", "Importer"};
    // Keeps the registry writes of this test inside the temporary place, so the machine's own
    // settings are not touched.
    test::RegistryScope registry(place.dir.path());
    const QString local = root + QStringLiteral("Lokal/");
    {
        // The block ends the key's use before the creator reads the value. The path written here
        // is where the local copy with its admin.ini, Layouts and Archive folders is expected.
        TRegistry machine;
        machine.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(machine.OpenKey(SettingsKey, true));
        machine.WriteString(QStringLiteral("SyncCommonFilesPath"), local);
    }
    openSource();
    // The source needs an open document query, since the synchronous archive is filled from its
    // result.
    source->ExecuteQueryDoc(QStringLiteral("SELECT * FROM document"), semOpen);
    const QString base = QFileInfo(source->DBFileName()).completeBaseName();
    // An empty layout file named after the source is enough; the test later checks that it arrives
    // under the new archive's name.
    QFile(place.layoutFile(base + QStringLiteral(".lay"))).open(QIODevice::WriteOnly);
    place.ui.allowUnscripted();
    TDbNewCreator creator = creatorFor(source.get(), nullptr);
    // The result is a number of missing files, so zero or more means success and a comparison with
    // true would be wrong.
    ASSERT_GE(creator.CreateSynchronArchive(options(QStringLiteral("Lokal/Archive/Notebook.zesl")), false, false), 0);
    EXPECT_TRUE(QFileInfo::exists(local + QStringLiteral("Archive/Notebook.zesl")));
    // The placeholders in braces are expected literally in the ini file; they are not resolved
    // while the copy is made.
    const QString docPath = local + QStringLiteral("Dokumente/{Self:DocDB,Name}/{Doc:Project}");
    {
        TMemIniFile admin(local + QStringLiteral("admin.ini"));
        EXPECT_EQ(admin.ReadString(QStringLiteral("Document"), QStringLiteral("DefaultFilePath"), {}), docPath);
        EXPECT_EQ(admin.ReadString(QStringLiteral("ArchDoc"), QStringLiteral("FilePath"), {}), docPath);
    }
    EXPECT_EQ(place.config.SyncDocDatabase, local + QStringLiteral("Archive/Notebook.zesl"));
    // Opens the key anew for each query, so it sees what is stored and not a cached value. A
    // missing value becomes an empty string and fails the comparison instead of ending the test.
    const auto machineValue = [](const char* name) {
        TRegistry machine;
        machine.SetRootKey(HKEY_LOCAL_MACHINE);
        machine.OpenKeyReadOnly(SettingsKey);
        return machine.ReadValue(QLatin1String(name)).value_or(QString());
    };
    EXPECT_EQ(machineValue("SyncDocDatabase"), local + QStringLiteral("Archive/Notebook.zesl"));
    // A second copy into the existing local copy brings its layout only.
    {
        // Puts a recognisable value into the existing admin.ini. If the second creation wrote its
        // defaults again, "eigen" would be gone. UpdateFile brings it to disk before the creator
        // runs.
        TIniFile admin(local + QStringLiteral("admin.ini"));
        admin.WriteString(QStringLiteral("Document"), QStringLiteral("DefaultFilePath"), QStringLiteral("eigen"));
        admin.UpdateFile();
    }
    ASSERT_GE(creator.CreateSynchronArchive(options(QStringLiteral("Lokal/Archive/Zweites.zesl")), false, false), 0);
    EXPECT_TRUE(QFileInfo::exists(local + QStringLiteral("Layouts/Zweites.lay")));
    EXPECT_EQ(TMemIniFile(local + QStringLiteral("admin.ini"))
                  .ReadString(QStringLiteral("Document"), QStringLiteral("DefaultFilePath"), {}),
              QStringLiteral("eigen"));
    // The first archive stays the configured one, in memory and in the registry; a second archive
    // beside it does not take its place.
    EXPECT_EQ(place.config.SyncDocDatabase, local + QStringLiteral("Archive/Notebook.zesl"));
    EXPECT_EQ(machineValue("SyncDocDatabase"), local + QStringLiteral("Archive/Notebook.zesl"));
}

// A common file that cannot be copied into the local copy stops before any setting is written.
TEST_F(DbNewCreation, ACommonFileThatCannotBeCopiedStopsTheLocalCopy)
{
    // The restart of the background import makes the program-wide importer and its profiles.
    test::RestoreInstallPoints importPoints{"ImportProfiles", "Importer"};
    test::RegistryScope registry(place.dir.path());
    const QString local = root + QStringLiteral("Lokal/");
    {
        TRegistry machine;
        machine.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(machine.OpenKey(SettingsKey, true));
        machine.WriteString(QStringLiteral("SyncCommonFilesPath"), local);
    }
    // The file lies among the common files, so it is part of what the local copy has to take
    // along.
    const QString blocked = place.config.CommonFilesPath + QStringLiteral("Sperre.txt");
    QFile(blocked).open(QIODevice::WriteOnly);
    QDir().mkpath(local + QStringLiteral("Sperre.txt"));  // a folder where the file should go
    openSource();
    source->ExecuteQueryDoc(QStringLiteral("SELECT * FROM document"), semOpen);
    place.ui.allowUnscripted();
    TDbNewCreator creator = creatorFor(source.get(), nullptr);
    // The test wants this exception with this text. Returning normally reaches ADD_FAILURE, and an
    // exception of another type is reported by the framework as a failure.
    try {
        creator.CreateSynchronArchive(options(QStringLiteral("Lokal/Archive/Notebook.zesl")), false, false);
        ADD_FAILURE() << "the local copy did not fail";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("\"%1\" konnte nicht kopiert werden.").arg(blocked));
    }
    // The three checks cover the traces a half-finished run could leave: the archive file, the
    // document path in admin.ini and the configured archive.
    EXPECT_FALSE(QFileInfo::exists(local + QStringLiteral("Archive/Notebook.zesl")));
    EXPECT_NE(TMemIniFile(local + QStringLiteral("admin.ini"))
                  .ReadString(QStringLiteral("ArchDoc"), QStringLiteral("FilePath"), {}),
              local + QStringLiteral("Dokumente/{Self:DocDB,Name}/{Doc:Project}"));
    EXPECT_TRUE(place.config.SyncDocDatabase.isEmpty());
}

// An auditor archive whose documents' files are missing reports how many, and gets the desktop
// link that opens it with the auditor's switches.
TEST_F(DbNewCreation, AuditorArchiveMissingThreeFiles)
{
    // The restart of the background import makes the program-wide importer and its profiles.
    test::RestoreInstallPoints importPoints{"ImportProfiles", "Importer"};
    test::RegistryScope registry(place.dir.path());
    const QString local = root + QStringLiteral("Lokal/");
    {
        TRegistry machine;
        machine.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(machine.OpenKey(SettingsKey, true));
        machine.WriteString(QStringLiteral("SyncCommonFilesPath"), local);
    }
    openSource();
    source->WriteOption(QStringLiteral("WORM-Mode"), QStringLiteral("AuditProof"));
    // The mode was written as an option into the database. The archive is closed and opened again
    // so that WormMode() works from the stored value, which the assertion confirms before the test
    // builds on it.
    source->Close();
    source->Open();
    ASSERT_EQ(source->WormMode(), wormAuditProof);
    for (int docID : {2, 3, 4})
        source->Connection().ExecSQL(QStringLiteral("INSERT INTO document (docid, applname, doctype, name, filename) "
                                                    "VALUES (:id, 'Datei', 'D', 'Beleg', :file)"),
                                     {docID, root + QStringLiteral("fehlt%1.pdf").arg(docID)});
    // Selects docid 2 to 4, whose files fehlt2.pdf to fehlt4.pdf are not created anywhere, hence
    // the result 3 below. The document from openSource has no file name and stays outside the
    // query.
    source->ExecuteQueryDoc(QStringLiteral("SELECT * FROM document WHERE docid > 1"), semOpen);
    place.ui.allowUnscripted();
    TDbNewCreator creator = creatorFor(source.get(), nullptr);
    // Redirects the link into the temporary place, so the test leaves nothing on the user's
    // desktop. The folder is made here, while the second half of the test points to one that does
    // not exist.
    creator.DesktopFolder = root + QStringLiteral("Desktop");
    QDir().mkpath(creator.DesktopFolder);
    const QString file = local + QStringLiteral("Archive/Prüfung.zesl");
    EXPECT_EQ(creator.CreateSynchronArchive(options(QStringLiteral("Lokal/Archive/Prüfung.zesl")), true, true), 3);
    const TaskDialogRequest& done = place.ui.dialogs().back();
    EXPECT_EQ(done.title, QStringLiteral("Fertig"));
    EXPECT_TRUE(done.text.startsWith(QStringLiteral("Synchronarchiv \"%1\" erstellt.\n\n3 Dateien wurden nicht "
                                                    "kopiert, weil die Datei nicht gefunden wurde.\n(siehe Menü \"")
                                         .arg(file)))
        << done.text.toStdString();
    const QString link = creator.DesktopFolder + QStringLiteral("/Prüfung (Lokal).desktop");
    const QString entry = QString::fromUtf8(test::bytesOf(link));
    // The blank in front and the line break at the end pin the argument down: the path stands
    // unquoted and the switches close the line.
    EXPECT_TRUE(entry.contains(u' ' + file + QStringLiteral(" /audit /uselocalfilesnomsg\n"))) << entry.toStdString();
    EXPECT_TRUE(entry.contains(QStringLiteral("Comment=Zevara Ixa - Prüfungsarchiv\n")));

    // A link that cannot be written is a warning: the archive is made all the same.
    creator.DesktopFolder = root + QStringLiteral("Fehlt/Desktop");
    // The dialogs of the first run are still recorded, so the second run is measured by the
    // difference: one warning and one final message, in this order.
    const auto before = place.ui.dialogs().size();
    EXPECT_EQ(creator.CreateSynchronArchive(options(QStringLiteral("Lokal/Archive/Prüfung2.zesl")), true, true), 3);
    const auto& shown = place.ui.dialogs();
    ASSERT_EQ(shown.size(), before + 2);
    const TaskDialogRequest& warning = shown[shown.size() - 2];
    EXPECT_EQ(warning.type, TMsgDlgType::mtWarning);
    EXPECT_EQ(warning.text, QStringLiteral("Die Datei \"%1/Prüfung2 (Lokal).desktop\" konnte nicht geschrieben werden.")
                                .arg(creator.DesktopFolder));
    EXPECT_EQ(shown.back().title, QStringLiteral("Fertig"));
    EXPECT_TRUE(QFileInfo::exists(local + QStringLiteral("Archive/Prüfung2.zesl")));
}

// The notice that the directory watch stops during the creation can be switched off for good;
// the watch runs again afterwards.
TEST_F(DbNewCreation, TheDirectoryWatchNoticeCanBeSwitchedOff)
{
    // The restart of the background import makes the program-wide importer and its profiles.
    test::RestoreInstallPoints importPoints{"ImportProfiles", "Importer"};
    test::RegistryScope registry(place.dir.path());
    {
        TRegistry machine;
        machine.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(machine.OpenKey(SettingsKey, true));
        machine.WriteString(QStringLiteral("SyncCommonFilesPath"), root + QStringLiteral("Lokal/"));
    }
    // The watch is given a real folder of its own, and DwMyFiles is turned off so that this folder
    // is the one configured here.
    QDir().mkpath(root + QStringLiteral("Beobachtet"));
    place.config.DirWatch = true;
    place.config.DwMyFiles = false;
    place.config.DwPathCmd = root + QStringLiteral("Beobachtet");
    // Runs on each way out, including a failed assertion, and before the registry scope and the
    // install points declared above are undone. The importer is removed while the watched folder's
    // place still exists.
    const auto watchOff = qScopeGuard([&] {
        SetImporter(nullptr);
        place.config.DirWatch = false;
    });
    // Makes the importer take over the settings just changed; the assertion after it ensures that
    // there is a running watch to stop.
    Importer().ConfigurationChanged(true);
    ASSERT_TRUE(Importer().DirWatchActive());
    openSource();
    source->ExecuteQueryDoc(QStringLiteral("SELECT * FROM document"), semOpen);
    TDbNewCreator creator = creatorFor(source.get(), nullptr);
    const QString name = QStringLiteral("TFormDbNew.CreateSynchronArchive-DirWatchStop");
    // Counts by dialog name, because the creation records other dialogs as well. The comparison
    // yields 0 or 1 and is added up.
    const auto notices = [&] {
        int count = 0;
        for (const TaskDialogRequest& r : place.ui.dialogs())
            count += r.dialogName == name;
        return count;
    };
    // Scripted for the first dialog, which is the notice. The second argument sets the check box,
    // and that is what has to silence the next run.
    place.ui.answer(mrOk, true);  // "don't show again" ticked
    place.ui.allowUnscripted();
    ASSERT_GE(creator.CreateSynchronArchive(options(QStringLiteral("Lokal/Archive/Erstes.zesl")), false, false), 0);
    // Also guards the access to the first dialog below. The notice must offer the check box text
    // and be marked persistent, or the choice could not be kept.
    ASSERT_EQ(notices(), 1);
    const TaskDialogRequest& notice = place.ui.dialogs().front();
    EXPECT_EQ(notice.dialogName, name);
    EXPECT_TRUE(notice.persistent);
    EXPECT_FALSE(notice.verificationText.isEmpty());
    EXPECT_TRUE(Importer().DirWatchActive());
    ASSERT_GE(creator.CreateSynchronArchive(options(QStringLiteral("Lokal/Archive/Zweites.zesl")), false, false), 0);
    // The second creation stops the watch as well but adds no notice, so the count stays at 1.
    EXPECT_EQ(notices(), 1);
}

// A new archive on a server: the access file is written under the working name and renamed, the
// tables land in the server database its parameters name.
class DbNewServerCreation : public ::testing::TestWithParam<test::Engine> {};

TEST_P(DbNewServerCreation, AnArchiveThroughItsAccessFile)
{
    test::ArchivePlace place(GetParam());
    ASSERT_TRUE(place.ready());
    place.keepProgramFoldersInside();
    place.ui.allowUnscripted();
    TFDConnectionParams params;
    {
        // A probe archive creates the empty server database and yields its parameters, which are
        // kept beyond the block. It is disconnected before the creator connects to the same
        // database.
        auto probe = place.archive();
        ASSERT_TRUE(CreateEmptyDatabase(*probe));
        probe->Connect(false);
        params = probe->Connection().Params();
        probe->Disconnect();
    }
    TDbNewCreator creator(nullptr, nullptr, nullptr);
    creator.SetApplDatabases(&place.appl, &place.applDB);
    TDbNewOptions o;
    o.driver = place.driver();
    // The extension .zecs belongs to archives on a server; the local file holds the access data,
    // not the tables.
    o.fileName = place.dir.path() + QStringLiteral("/Server.zecs");
    o.caption = QStringLiteral("Server-Archiv");
    o.params = params;
    ASSERT_TRUE(creator.CreateNewArchive(o));
    EXPECT_EQ(creator.CreatedDBFile, o.fileName);
    // The access file must not remain under its working name after the renaming.
    EXPECT_FALSE(QFileInfo::exists(place.dir.path() + QStringLiteral("/~Server.zecs")));
    // Connects through the access file alone, so finding the table shows that the file leads to
    // the right server database.
    TArchiveDB created;
    place.attach(created);
    created.SetDatabaseName(creator.CreatedDBFile);
    created.Open();
    EXPECT_TRUE(created.TableExists(QStringLiteral("document")));
    created.Close();
}

// The application and contact databases on a server: each in its own server database through
// its access file; the contact database gets its examples.
TEST_P(DbNewServerCreation, ApplicationAndContactDatabasesThroughTheirAccessFiles)
{
    test::ArchivePlace place(GetParam());
    ASSERT_TRUE(place.ready());
    place.keepProgramFoldersInside();
    place.ui.allowUnscripted();
    TFDConnection applServer;
    TFDConnection contactServer;
    ASSERT_TRUE(test::setUpConnection(GetParam(), place.dir, applServer));
    ASSERT_TRUE(test::setUpConnection(GetParam(), place.dir, contactServer));
    // Declared after the connections and the place, so it runs before they are destroyed, and also
    // when an assertion ends the test early.
    const auto cleanUp = qScopeGuard([&] {
        test::cleanUp(GetParam(), applServer);
        test::cleanUp(GetParam(), contactServer);
    });
    for (TFDConnection* c : {&applServer, &contactServer}) {
        c->Open();  // a Firebird database comes into being here
        c->Close();
    }
    TDbNewCreator creator(nullptr, nullptr, nullptr);
    creator.SetApplDatabases(&place.appl, &place.applDB);
    // One options object serves both creations: file name and parameters are exchanged for the
    // second, the driver stays.
    TDbNewOptions o;
    o.driver = place.driver();
    o.fileName = place.dir.path() + QStringLiteral("/Anwendung.aplcs");
    o.params = applServer.Params();
    ASSERT_TRUE(creator.CreateApplDatabase(o));
    EXPECT_EQ(creator.CreatedDBType, dbtApplDB);
    {
        TApplDatabase created;
        created.SetDatabaseName(creator.CreatedDBFile);
        created.Open();
        EXPECT_TRUE(created.GetConnected());
        created.Close();
    }
    o.fileName = place.dir.path() + QStringLiteral("/Kontakte.crmcs");
    o.params = contactServer.Params();
    ASSERT_TRUE(creator.CreateContactDatabase(o));
    EXPECT_EQ(creator.CreatedDBType, dbtContactDB);
    TContactDB contacts;
    contacts.SetApplDatabase(&place.appl);
    contacts.SetApplDB(&place.applDB);
    contacts.SetDatabaseName(creator.CreatedDBFile);
    contacts.Open();
    // No contact source was given to the creator, so the records found here are the examples.
    EXPECT_GT(contacts.Connection().ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM contact")).toInt(), 0);
    contacts.Close();
    if (GetParam() == test::Engine::MariaDB)
        for (TFDConnection* c : {&applServer, &contactServer})
            c->Open();  // the server databases are dropped over an open connection
}

// Runs both server tests once per engine, four runs in total. The engine's name becomes part of
// the test name, where the framework accepts only letters, digits and underscores and wants it to
// be unique.
INSTANTIATE_TEST_SUITE_P(Engines, DbNewServerCreation, ::testing::Values(test::Engine::MariaDB, test::Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

}  // namespace
}  // namespace zv
