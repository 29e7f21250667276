/*
 * Tests two helpers of the application database: the scan of a template folder, and the dblist
 * table that records known databases. The scans run on real files in a temporary folder. The
 * ApplDbList tests write rows with RegisterDatabaseRow and read them back by guid with
 * RegisteredDBProperty, through one connected TCustomZeDatabase whose file SetUp prepares.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "database/application/appl_templates.h"
#include "database/custom_ze_database.h"
#include "database/dataaccess/fd_connection.h"
#include "applx_support.h"
#include "foundation/ze_error.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

// Creates an empty file. A failing ASSERT leaves only this function, so the calling test goes on.
void touch(const QString& fileName)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(ApplTemplateFolder, DefaultFileAndTemplatesOfOneExtension)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    // Only Brief.docx is left as a template: Default.docx is returned apart, Brief.doc has another
    // extension and Fax.docx.bak ends in bak. The folder Ordner.docx, made below, has the right
    // ending but is no file.
    for (const char* name : {"Default.docx", "Brief.docx", "Brief.doc", "Fax.docx.bak"})
        touch(folder + QLatin1Char('/') + QLatin1String(name));
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("Ordner.docx")));

    const TTemplateFolderScan scan = ScanTemplateFolder(folder, QStringLiteral("docx"));
    EXPECT_EQ(scan.defaultFile, folder + QStringLiteral("/Default.docx"));
    ASSERT_EQ(scan.templates.size(), 1);
    EXPECT_EQ(scan.templates.at(0).baseName, QStringLiteral("Brief"));
    EXPECT_EQ(scan.templates.at(0).fullName, folder + QStringLiteral("/Brief.docx"));

    // The trailing slash must not be doubled in the result, and doc must not match Brief.docx.
    const TTemplateFolderScan doc = ScanTemplateFolder(folder + QLatin1Char('/'), QStringLiteral("doc"));
    EXPECT_TRUE(doc.defaultFile.isEmpty());
    ASSERT_EQ(doc.templates.size(), 1);
    EXPECT_EQ(doc.templates.at(0).fullName, folder + QStringLiteral("/Brief.doc"));

    // A missing folder and an empty extension both give an empty list, not an error.
    EXPECT_TRUE(ScanTemplateFolder(folder + QStringLiteral("/fehlt"), QStringLiteral("docx")).templates.isEmpty());
    EXPECT_TRUE(ScanTemplateFolder(folder, QString()).templates.isEmpty());
}

TEST(ApplTemplateFolder, DefaultNameComparesWithoutCase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    touch(dir.filePath(QStringLiteral("DEFAULT.odt")));
    const TTemplateFolderScan scan = ScanTemplateFolder(dir.path(), QStringLiteral("odt"));
    // The path keeps the spelling found on disk, and the file does not appear among the templates
    // as well.
    EXPECT_EQ(scan.defaultFile, dir.filePath(QStringLiteral("DEFAULT.odt")));
    EXPECT_TRUE(scan.templates.isEmpty());
    EXPECT_EQ(TemplateFolderOf(QStringLiteral("/c/Gemeinsame Dateien/")), QStringLiteral("/c/Gemeinsame Dateien/Template"));
}

// An application database with an empty list of databases.
class ApplDbList : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("Anwendungen.aplsl"));
        TFDConnection c;
        test::openSqliteFile(c, file);
        c.ExecSQL(QStringLiteral("CREATE TABLE dblist (dbguid GUID PRIMARY KEY, dbcategory SMALLINT, "
                                 "dbversion INTEGER, name VARCHAR(254), filename VARCHAR(254))"));
        c.Close();
        appl.SetDBFileName(file);
        appl.Connect(true);
    }

    QString property(const QUuid& guid, const char* column)
    {
        return RegisteredDBProperty(appl, guid, QString::fromLatin1(column));
    }

    int rows() { return appl.Connection().ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM dblist")).toInt(); }

    QTemporaryDir dir;
    test::ScriptedSeams ui;
    TCustomZeDatabase appl;
};

TEST_F(ApplDbList, DatabasesAreRegisteredAndUpdated)
{
    TRegisteredDB archive{QUuid::createUuid(), dbcatDocument, 16, QStringLiteral("/a/Archiv.zesl")};
    RegisterDatabaseRow(appl, archive);
    EXPECT_EQ(property(archive.guid, "dbcategory"), QStringLiteral("2"));
    // The name is the last part of the path: /a/Archiv.zesl gives Archiv.zesl.
    EXPECT_EQ(property(archive.guid, "name"), QStringLiteral("Archiv.zesl"));

    // The same archive opened from another folder, then after an upgrade.
    archive.fileName = QStringLiteral("/b/Archiv.zesl");
    // The guid identifies the row, so the new path replaces the old one instead of adding a second
    // row.
    RegisterDatabaseRow(appl, archive);
    EXPECT_EQ(property(archive.guid, "filename"), QStringLiteral("/b/Archiv.zesl"));
    archive.version = 17;
    RegisterDatabaseRow(appl, archive);
    EXPECT_EQ(property(archive.guid, "dbversion"), QStringLiteral("17"));
    RegisterDatabaseRow(appl, archive);
    EXPECT_EQ(rows(), 1);

    const TRegisteredDB contacts{QUuid::createUuid(), dbcatContact, 1, QStringLiteral("/a/Kontakte.crmsl")};
    RegisterDatabaseRow(appl, contacts);
    EXPECT_EQ(property(contacts.guid, "dbcategory"), QStringLiteral("3"));
    // An application database is not listed, so the count stays at two, the archive and the
    // contacts.
    RegisterDatabaseRow(appl, {QUuid::createUuid(), dbcatAppl, 11, QStringLiteral("/a/x.aplsl")});
    EXPECT_EQ(rows(), 2);

    appl.Close();
    // With the list closed the call adds no row and raises nothing; the reconnect is needed
    // because rows() reads through appl's connection.
    RegisterDatabaseRow(appl, {QUuid::createUuid(), dbcatDocument, 16, QStringLiteral("/a/y.zesl")});
    appl.Connect(true);
    EXPECT_EQ(rows(), 2);
}

TEST_F(ApplDbList, UnknownGuidAndBadColumn)
{
    EXPECT_TRUE(property(QUuid::createUuid(), "dbcategory").isEmpty());
    // Text that is more than a column name is refused even though no row has this guid.
    EXPECT_THROW(property(QUuid::createUuid(), "name FROM dblist; --"), EZeError);
}

}  // namespace
}  // namespace zv
