/*
 * Checks how an application database handles its registered databases, its to-dos and its
 * templates. Databases are first registered in its list; AddTodo then resolves a category number
 * or a GUID to one of them and writes a scheduler row, which the count, refresh and delete calls
 * must find again under the same database and document keys. Posting an application record also
 * registers the files of the template folder. ApplMembers runs this on local files, and
 * ApplMembersOnServer repeats the part that depends on GUID columns on MariaDB and Firebird.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "database/application/appl_database.h"
#include "database/application/appl_scheduler.h"
#include "database/application/appl_templates.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "database/db_engines.h"
#include "foundation/common_helpers.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"
#include "tests/database/applx_support.h"
#include "tests/database/dataaccess_support.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

// An application database with two more databases standing in for the open archive and contact
// database (only their GUIDs count), both registered in its list of databases.
class ApplMembers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        int n = 0;
        // The counter numbers the files in the order of this list, so contacts becomes db3.aplsl,
        // the name that RegisteredDatabaseProperties expects.
        for (TApplDatabase* d : {&db, &archive, &contacts}) {
            d->SetDBFileName(dir.filePath(QStringLiteral("db%1.aplsl").arg(++n)));
            ASSERT_TRUE(d->CreateNewDatabase(false));
            d->Open();
            ASSERT_TRUE(d->GetConnected());
        }
        // These two links are what AddTodo uses when a macro names the database by category: "2"
        // leads to the archive and "3" to the contact database.
        db.SetDocArchiveDB(&archive);
        db.SetContactDB(&contacts);
        RegisterDatabaseRow(db, {archive.DBGuid(), dbcatDocument, 5, archive.DBFileName()});
        RegisterDatabaseRow(db, {contacts.DBGuid(), dbcatContact, 3, contacts.DBFileName()});
    }

    QVariant value(const QString& sql) { return db.Connection().ExecSQLScalar(sql); }
    // A null result counts as 0, because toInt of a null value gives 0.
    int count(const QString& sql) { return value(sql).toInt(); }

    test::ScriptedSeams ui;
    // Members are destroyed in reverse order, so the databases declared below go first and the
    // directory with their files is removed after them. common also needs dir to exist already
    // when it takes its path.
    QTemporaryDir dir;
    test::ScopedCommonFiles common{dir.path()};
    TConfiguration& config = common.config;
    TApplDatabase db;
    TApplDatabase archive;
    TApplDatabase contacts;
};

TEST_F(ApplMembers, MacroTodosForADocumentAndAContactAreCountedAndDeleted)
{
    int before = 0;
    int after = 0;
    // The hooks see every data set of the database. The comparison counts just the opening of the
    // scheduler query, adding 1 when it holds and 0 otherwise.
    db.BeforeExecuteQuery = [&](TCustomZeDatabase*, TDataSet* ds, TSqlExecuteMode mode) {
        before += ds == &db.QueryScheduler() && mode == semOpen;
    };
    db.AfterExecuteQuery = [&](TCustomZeDatabase*, TDataSet* ds, TSqlExecuteMode mode) {
        after += ds == &db.QueryScheduler() && mode == semOpen;
    };
    db.SearchScheduler();
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(db.QueryScheduler().IsEmpty());

    // The parameters follow the command name: database, document, caption, resource, start,
    // duration in minutes, message, colour, and a last flag. The finish is start plus duration, so
    // 10:00 and 30 minutes are stored as 10:30.
    db.AddTodo(QStringList{QStringLiteral("AddTodo"), QStringLiteral("2"), QStringLiteral("17"),
                           QStringLiteral("Anrufen"), QStringLiteral("meier"), QStringLiteral("02.03.2026 10:00"),
                           QStringLiteral("30"), QStringLiteral("Nachricht"), QStringLiteral("255"),
                           QStringLiteral("-1")});
    const QUuid contact = QUuid::createUuid();
    QString contactText = GuidToText(contact);
    // In a macro argument the braces of a GUID are written as the macro brace constants. AddTodo
    // has to turn them back, or the count by the plain contact GUID below would be 0.
    contactText.replace(u'{', QLatin1String(kMacroBraceBegin)).replace(u'}', QLatin1String(kMacroBraceEnd));
    // Only the first four arguments are given. Colour and message that are left out must be stored
    // as NULL, and options as 0.
    db.AddTodo(QStringList{QStringLiteral("AddTodo"), QStringLiteral("3"), contactText, QStringLiteral("Besuch"),
                           QStringLiteral("meier")});

    const QUuid doc = DocIDToGuid(17);
    EXPECT_EQ(db.GetActiveTodoCount(archive.DBGuid(), doc), 1);
    EXPECT_EQ(db.GetActiveTodoCount(contacts.DBGuid(), contact), 1);
    // The document key exists, but under the archive. Both database and key have to match for a
    // to-do to count.
    EXPECT_EQ(db.GetActiveTodoCount(contacts.DBGuid(), doc), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM scheduler WHERE caption='Anrufen' AND dbcategory=2 AND "
                                   "labelcolor=255 AND message='Nachricht' AND options=4 AND reminderminbs=1440")),
              1);
    EXPECT_EQ(value(QStringLiteral("SELECT finish FROM scheduler WHERE caption='Anrufen'")).toDateTime(),
              QDateTime(QDate(2026, 3, 2), QTime(10, 30)));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM scheduler WHERE caption='Besuch' AND dbcategory=3 AND "
                                   "labelcolor IS NULL AND message IS NULL AND options=0")),
              1);
    // With false the call only looks the name up, so an id that is not null shows that AddTodo
    // created the resource itself.
    const QUuid meier = db.AddUserResource(QStringLiteral("meier"), false);
    ASSERT_FALSE(meier.isNull());
    // The column returns the id in its stored form, which has to be converted before it can be
    // compared with a QUuid.
    EXPECT_EQ(ResourceIdFromStored(value(QStringLiteral("SELECT resourceguid FROM scheduler WHERE caption='Besuch'"))
                                       .toByteArray()),
              meier);

    db.RefreshScheduler();
    EXPECT_EQ(db.QueryScheduler().RecordCount(), 2);
    db.DeleteTodos(archive.DBGuid(), doc);
    EXPECT_EQ(db.GetActiveTodoCount(archive.DBGuid(), doc), 0);
    // There is no refresh between the deletion and this check, so DeleteTodos has to bring the
    // open scheduler query up to date itself.
    EXPECT_EQ(db.QueryScheduler().RecordCount(), 1);
}

// Bad arguments fail the command before anything is written, the resource row included.
TEST_F(ApplMembers, BadMacroArgumentsWriteNothing)
{
    const QString unregistered = GuidToText(QUuid::createUuid());
    // After the call without arguments, each case has one bad value: document number, database,
    // contact GUID, duration, colour or the last flag. The later the bad value stands, the more
    // valid ones come before it, so a command that wrote while still parsing would be caught.
    const QStringList cases[] = {
        {QStringLiteral("AddTodo")},
        {QStringLiteral("AddTodo"), QStringLiteral("2"), QStringLiteral("siebzehn"), QStringLiteral("c"),
         QStringLiteral("neu")},
        {QStringLiteral("AddTodo"), unregistered, QStringLiteral("17"), QStringLiteral("c"), QStringLiteral("neu")},
        {QStringLiteral("AddTodo"), QStringLiteral("3"), QStringLiteral("kein-guid"), QStringLiteral("c"),
         QStringLiteral("neu")},
        {QStringLiteral("AddTodo"), QStringLiteral("2"), QStringLiteral("17"), QStringLiteral("c"),
         QStringLiteral("neu"), QString(), QStringLiteral("zehn")},
        {QStringLiteral("AddTodo"), QStringLiteral("2"), QStringLiteral("17"), QStringLiteral("c"),
         QStringLiteral("neu"), QString(), QStringLiteral("10"), QString(), QStringLiteral("rot")},
        {QStringLiteral("AddTodo"), QStringLiteral("2"), QStringLiteral("17"), QStringLiteral("c"),
         QStringLiteral("neu"), QString(), QStringLiteral("10"), QString(), QStringLiteral("1"),
         QStringLiteral("morgen")},
    };
    for (const QStringList& params : cases) {
        EXPECT_THROW(db.AddTodo(params), EZeError) << params.join(u'|').toStdString();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM scheduler")), 0);
        // The name "neu" is used nowhere else. If the resource were created before the arguments
        // are checked, this lookup would find it.
        EXPECT_TRUE(db.AddUserResource(QStringLiteral("neu"), false).isNull());
    }
}

// Default.docx becomes the type's file for new documents, Brief.docx its one template;
// Brief.doc has another extension. Registering again adds nothing.
TEST_F(ApplMembers, TemplateFolderIsRegisteredForANewType)
{
    const QString folder = TemplateFolderOf(config.CommonFilesPath);
    // The folder has to be filled before the record is posted, because posting is what reads it.
    ASSERT_TRUE(QDir().mkpath(folder));
    // Empty files are enough, as the checks concern only their names and extensions.
    for (const char* name : {"Default.docx", "Brief.docx", "Brief.doc"}) {
        QFile file(QDir(folder).filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    TFDQuery& t = db.TableAppl();
    t.Append();
    t.FieldByName(QStringLiteral("applname")).SetAsString(QStringLiteral("Word"));
    t.FieldByName(QStringLiteral("fileext")).SetAsString(QStringLiteral("docx"));
    // Registration is triggered by this Post: the checks below find the template before
    // AutoRegistTemplates is called directly.
    t.Post();

    // Makes the Word row current again, so that the fields read through t belong to it.
    ASSERT_TRUE(db.LocateApplication(QStringLiteral("Word")));
    EXPECT_EQ(t.FieldByName(QStringLiteral("shellnewvalue")).AsString(), QStringLiteral("FileName"));
    EXPECT_EQ(t.FieldByName(QStringLiteral("shellnewdata")).AsString(),
              QDir(folder).filePath(QStringLiteral("Default.docx")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM template WHERE applname='Word' AND templatename='Brief' "
                                   "AND templateactive='T'")),
              1);
    // The total over all rows shows that neither Default.docx nor Brief.doc became a template.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM template")), 1);
    EXPECT_EQ(db.TemplateList(), QStringList{QStringLiteral("Brief")});
    // Found although it is stored as "Brief", so template names match without regard to case.
    EXPECT_TRUE(db.LocateTemplate(QStringLiteral("brief")));
    EXPECT_FALSE(db.LocateTemplate(QStringLiteral("Default")));

    // A second run over the same folder must recognise the existing template and leave the count
    // at 1.
    db.AutoRegistTemplates(QStringLiteral("Word"), folder);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM template")), 1);

    // The table has one row, so Delete removes Brief, and TemplateList must reflect that at once.
    db.TableTemplate().Delete();
    EXPECT_TRUE(db.TemplateList().isEmpty());
}

TEST_F(ApplMembers, RegisteredDatabaseProperties)
{
    // Properties are returned as text, so the category dbcatDocument reads "2". The name is the
    // file name without its directory, and an unknown GUID gives an empty text instead of an
    // error.
    EXPECT_EQ(db.GetRegisteredDBProperty(archive.DBGuid(), QStringLiteral("dbcategory")), QStringLiteral("2"));
    EXPECT_EQ(db.GetRegisteredDBProperty(contacts.DBGuid(), QStringLiteral("name")), QStringLiteral("db3.aplsl"));
    EXPECT_TRUE(db.GetRegisteredDBProperty(QUuid::createUuid(), QStringLiteral("name")).isEmpty());
}

// On a server the GUID columns have the server's own type: the list of databases, a to-do
// added by macro for a database named by its GUID, its count and its deletion all meet the
// same rows.
class ApplMembersOnServer : public ::testing::TestWithParam<test::Engine> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(test::setUpConnection(GetParam(), dir, server));
        const QString fileName = dir.filePath(QStringLiteral("appl.aplcs"));
        // The access file passes the parameters of the prepared server connection on to the
        // application database, which reaches the server through this file. It must therefore be
        // written before the database is created.
        WriteAccessFile(fileName, QStringLiteral("Test"), false, server.Params());
        db.SetDBFileName(fileName);
        ASSERT_TRUE(db.CreateNewDatabase(false));
        db.Open();
        ASSERT_TRUE(db.GetConnected());
    }
    // GoogleTest calls TearDown even after a failed assertion in SetUp, so Close may meet a
    // database that was never opened. The database is closed before the clean-up so that its own
    // connection no longer uses the tables.
    void TearDown() override
    {
        db.Close();
        if (GetParam() == test::Engine::MariaDB) {
            server.Open();
            test::cleanUp(GetParam(), server);
        }
    }

    test::ScriptedSeams ui;
    QTemporaryDir dir;
    test::ScopedCommonFiles common{dir.path()};
    TFDConnection server;
    TApplDatabase db;
};

TEST_P(ApplMembersOnServer, RegisteredArchiveGetsMacroTodosCountedAndDeleted)
{
    const QUuid archive = QUuid::createUuid();
    RegisterDatabaseRow(db, {archive, dbcatDocument, 16, QStringLiteral("/a/Archiv.zesl")});
    // The same GUID with another path must update the existing row: the list keeps one row, and
    // the path /b/Archiv.zesl replaces /a/Archiv.zesl.
    RegisterDatabaseRow(db, {archive, dbcatDocument, 16, QStringLiteral("/b/Archiv.zesl")});
    EXPECT_EQ(db.Connection().ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM dblist")).toInt(), 1);
    EXPECT_EQ(db.GetRegisteredDBProperty(archive, QStringLiteral("filename")), QStringLiteral("/b/Archiv.zesl"));
    EXPECT_EQ(db.GetRegisteredDBProperty(archive, QStringLiteral("dbcategory")), QStringLiteral("2"));
    EXPECT_TRUE(db.GetRegisteredDBProperty(QUuid::createUuid(), QStringLiteral("name")).isEmpty());

    // No archive is linked here, so the database can be found only by its GUID in the list of
    // databases.
    db.AddTodo(QStringList{QStringLiteral("AddTodo"), GuidToText(archive), QStringLiteral("17"),
                           QStringLiteral("Anrufen"), QStringLiteral("meier")});
    const QUuid doc = DocIDToGuid(17);
    EXPECT_EQ(db.GetActiveTodoCount(archive, doc), 1);
    // Document 18 has no to-do, which shows that the count compares the document key and not just
    // the database.
    EXPECT_EQ(db.GetActiveTodoCount(archive, DocIDToGuid(18)), 0);
    db.SearchScheduler();
    EXPECT_EQ(db.QueryScheduler().RecordCount(), 1);
    db.DeleteTodos(archive, doc);
    EXPECT_EQ(db.GetActiveTodoCount(archive, doc), 0);
    // As on local files, the open query must lose the row without a refresh. This works only if
    // the deletion binds its keys in the form the server's GUID columns store.
    EXPECT_EQ(db.QueryScheduler().RecordCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Servers, ApplMembersOnServer, ::testing::Values(test::Engine::MariaDB, test::Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

}  // namespace
}  // namespace zv
