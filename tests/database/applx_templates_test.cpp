/*
 * Runs the template folder scan against real files in a temporary directory. A scan for one
 * extension reports the Default file apart and lists the other files of that extension as
 * templates.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "database/appl_templates.h"

namespace zv {
namespace {

// ASSERT_TRUE leaves only this helper, not the calling test, and needs a function that returns
// void.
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
    for (const char* name : {"Default.docx", "Brief.docx", "Brief.doc", "Fax.docx.bak"})
        touch(folder + QLatin1Char('/') + QLatin1String(name));
    // A folder can bear the extension too; the size check of 1 below fails if the scan takes it
    // for a file.
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("Ordner.docx")));

    const TTemplateFolderScan scan = ScanTemplateFolder(folder, QStringLiteral("docx"));
    EXPECT_EQ(scan.defaultFile, folder + QStringLiteral("/Default.docx"));
    ASSERT_EQ(scan.templates.size(), 1);
    EXPECT_EQ(scan.templates.at(0).baseName, QStringLiteral("Brief"));
    EXPECT_EQ(scan.templates.at(0).fullName, folder + QStringLiteral("/Brief.docx"));

    // The trailing slash must not show up doubled in the full names, and "doc" must not match
    // Brief.docx by its beginning.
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
    EXPECT_EQ(scan.defaultFile, dir.filePath(QStringLiteral("DEFAULT.odt")));
    EXPECT_TRUE(scan.templates.isEmpty());
    EXPECT_EQ(TemplateFolderOf(QStringLiteral("/c/Gemeinsame Dateien/")), QStringLiteral("/c/Gemeinsame Dateien/Template"));
}

}  // namespace
}  // namespace zv
