// Units: archive_db_templates_fields (field-template rows and the layout file search).

#include <gtest/gtest.h>

#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "archive/archive_db.h"
#include "database/dataaccess/dataset.h"
#include "foundation/platform/accounts.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

using test::Engine;

const QString kMissing = QStringLiteral("Datensatz %1 konnte in fldtempl nicht erstellt werden.");

// An open new archive on the engine.
class FieldTemplates : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
    }

    // The number of "fldtempl" rows under the stored name, read past QueryFldTempl.
    int rowsNamed(const QString& storedName)
    {
        auto query = archive->CreateFDQuery();
        query->SetSQL(QStringLiteral("SELECT COUNT(*) FROM fldtempl WHERE templatename=:parName"));
        query->ParamByName(QStringLiteral("parName")).SetValue(storedName);
        query->Open();
        return query->Fields(0).AsInteger();
    }

    test::ArchivePlace place{GetParam()};
    std::unique_ptr<TArchiveDB> archive = place.archive();
};

struct NameCase {
    const char* type;
    QString name;
    QString stored;
};

// The kind's prefix is chosen without case and the stored name is cut to 40 characters, so that
// a second call with the same arguments finds the one row again; names are values, never SQL.
TEST_P(FieldTemplates, CreatesTheRowOnceAndFindsItAgain)
{
    const QString longName = QStringLiteral("meier.mit.einem.sehr.langen.benutzernamen");
    const NameCase cases[] = {
        {"SEARCHEX", QStringLiteral("meier"), QStringLiteral("SearchEx.meier")},
        {"replace", QStringLiteral("meier"), QStringLiteral("ReplaceValues.meier")},
        {"MailMerge", QStringLiteral("Brief"), QStringLiteral("MailMerge.Brief")},
        {"OTHER", QStringLiteral("O'Brien"), QStringLiteral("O'Brien")},
        {"SEARCHEX", longName, (QStringLiteral("SearchEx.") + longName).left(40)},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        const QString type = QString::fromLatin1(c.type);
        archive->SelectFieldTemplate(type, c.name, true);
        archive->SelectFieldTemplate(type, c.name, false);
        TFDQuery& query = archive->QueryFldTempl();
        EXPECT_EQ(query.FieldByName(QStringLiteral("templatename")).AsString(), c.stored);
        EXPECT_EQ(query.FieldByName(QStringLiteral("templatetype")).AsString(), type);
        archive->SelectFieldTemplate(type, c.name, true);
        EXPECT_EQ(rowsNamed(c.stored), 1);
    }
    // The same name under another kind is another row.
    EXPECT_EQ(test::errorOf([&] { archive->SelectFieldTemplate(QStringLiteral("REPLACE"), QStringLiteral("Brief"), false); }),
              kMissing.arg(QStringLiteral("ReplaceValues.Brief")));
}

TEST_P(FieldTemplates, MissingRowWithoutCreateRaisesAndWritesNothing)
{
    EXPECT_EQ(test::errorOf([&] { archive->SelectFieldTemplate(QStringLiteral("SEARCHEX"), QStringLiteral("x"), false); }),
              kMissing.arg(QStringLiteral("SearchEx.x")));
    EXPECT_EQ(rowsNamed(QStringLiteral("SearchEx.x")), 0);
}

// Clearing keeps the name, the kind and the template-only columns and empties every other field.
TEST_P(FieldTemplates, ClearKeepsTheTemplateColumns)
{
    archive->SelectFieldTemplate(QStringLiteral("REPLACE"), QStringLiteral("meier"), true);
    TFDQuery& query = archive->QueryFldTempl();
    const char* kept[] = {"showdlg", "secvisible", "mcbeforeappend", "mcafterappend", "mcbeforepost", "mcafterpost"};
    const char* cleared[] = {"project", "name", "category", "notes"};
    query.Edit();
    for (const char* column : kept)
        query.FieldByName(QString::fromLatin1(column)).SetValue(QStringLiteral("1"));
    for (const char* column : cleared)
        query.FieldByName(QString::fromLatin1(column)).SetValue(QStringLiteral("Wert"));
    query.Post();

    query.Edit();
    archive->ClearFieldTemplate();
    query.Post();
    archive->SelectFieldTemplate(QStringLiteral("REPLACE"), QStringLiteral("meier"), false);
    for (const char* column : kept)
        EXPECT_EQ(query.FieldByName(QString::fromLatin1(column)).AsString(), QStringLiteral("1")) << column;
    for (const char* column : cleared)
        EXPECT_TRUE(query.FieldByName(QString::fromLatin1(column)).IsNull()) << column;
    EXPECT_EQ(query.FieldByName(QStringLiteral("templatename")).AsString(), QStringLiteral("ReplaceValues.meier"));
    EXPECT_EQ(query.FieldByName(QStringLiteral("templatetype")).AsString(), QStringLiteral("REPLACE"));
}

INSTANTIATE_TEST_SUITE_P(Engines, FieldTemplates,
                         ::testing::Values(Engine::SQLite, Engine::SQLiteEncrypted, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// ---------------------------------------------------------------- layout file

void touch(const QString& fileName)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << fileName.toStdString();
}

// The eight candidates in order: each case makes the files of all later candidates too, so the
// expected one must win over every one after it.
TEST(ArchiveLayoutFile, FirstExistingCandidateWins)
{
    test::ArchivePlace place(Engine::SQLite);
    ASSERT_TRUE(place.ready());
    auto archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Open();
    const QString own = place.dir.filePath(QStringLiteral("eigen/Panel.lay"));
    const QString optionFile = place.dir.filePath(QStringLiteral("option/Option.lay"));
    const QString beside = QFileInfo(place.fileName).absolutePath() + u'/' +
                           QFileInfo(place.fileName).completeBaseName() + QStringLiteral(".lay");
    const QString candidates[] = {
        own,
        optionFile,
        place.layoutFile(QStringLiteral("Option.lay")),
        beside,
        place.layoutFile(QFileInfo(place.fileName).completeBaseName() + QStringLiteral(".lay")),
        place.layoutFile(QStringLiteral("Layout_DEU.lay")),
        place.layoutFile(QStringLiteral("Layout.lay")),
    };
    place.config.LayoutFile = own;
    archive->WriteOption(QStringLiteral("LayoutFile"), optionFile);
    for (const QString& candidate : candidates)
        touch(candidate);
    for (const QString& expected : candidates) {
        archive->SearchLayoutFile();
        EXPECT_EQ(archive->LayoutFileName(), expected);
        QFile::remove(expected);
    }
    archive->SearchLayoutFile();
    EXPECT_EQ(archive->LayoutFileName(), ProcessIdentity().ProgramPath + QStringLiteral("default.lay"));
}

// The automatic marker names no file, even when a file of that name exists.
TEST(ArchiveLayoutFile, AutomaticMarkerIsNoFileName)
{
    test::ArchivePlace place(Engine::SQLite);
    ASSERT_TRUE(place.ready());
    auto archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Open();
    place.config.LayoutFile = QStringLiteral("[automatisch]");
    touch(QDir::current().filePath(place.config.LayoutFile));
    touch(place.layoutFile(QStringLiteral("Layout.lay")));
    archive->SearchLayoutFile();
    QFile::remove(QDir::current().filePath(place.config.LayoutFile));
    EXPECT_EQ(archive->LayoutFileName(), place.layoutFile(QStringLiteral("Layout.lay")));
}

}  // namespace
}  // namespace zv
