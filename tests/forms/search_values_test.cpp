/*
 * Writes the values of search fields with StoreSearchValues and reads them back through
 * TSearchValueReader, from an INI file or from the registry. The fixture keeps the files in a
 * temporary directory, points the XDG configuration variables there and fixes the locale to
 * German, because dates are stored as text. One test follows the contents of a shared file for two
 * databases, the other checks which store is chosen for each combination of file, database,
 * registry key and terminal server.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include "forms/search_values.h"
#include "foundation/settings/ini_file.h"
#include "foundation/settings/ze_registry.h"
#include "tests/foundation/ini_test_util.h"
#include "tests/support/scoped_env.h"

namespace zv {
namespace {

using test::readBytes;
using test::writeBytes;

class SearchValuesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // TearDown runs even when the assertion above ends SetUp early. savedLocale was then
        // default-constructed from the unchanged default locale, so restoring it does no harm.
        savedLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override { QLocale::setDefault(savedLocale); }

    static TSearchValue value(const char* component, const char* field, TSearchValueKind kind)
    {
        TSearchValue v;
        v.componentName = QString::fromUtf8(component);
        v.fieldName = QString::fromUtf8(field);
        v.kind = kind;
        return v;
    }

    // Overwrites text, check mark and date with marker values before reading. A value that Restore
    // leaves alone comes back as "vorher", checked or 2000-01-01 and fails the comparison; only
    // the names and the kind of the argument matter.
    static TSearchValue restored(const TSearchValueLocation& location, TSearchValue v)
    {
        v.text = QStringLiteral("vorher");
        v.checked = true;
        v.date = QDate(2000, 1, 1);
        TSearchValueReader(location).Restore(v);
        return v;
    }

    // Must stay declared before the two environment members: members are initialised in
    // declaration order, and both initialisers call dir.filePath.
    QTemporaryDir dir;
    test::ScopedEnv configHome{"XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config"))};
    test::ScopedEnv configDirs{"XDG_CONFIG_DIRS", dir.filePath(QStringLiteral("etc"))};
    QLocale savedLocale;
};

// A search survives closing and reopening the same database; another database file keeps its own
// values. The file is UTF-8 afterwards, whatever it was before.
TEST_F(SearchValuesTest, ValuesSurvivePerDatabase)
{
    const QString ini = dir.filePath(QLatin1String(kSearchValuesFileName));
    // The byte E4 is ä in Latin-1 and is not valid UTF-8 here, so the file starts out in the old
    // encoding. The name entry in the Archiv1 section is there to be removed.
    writeBytes(ini, "[Archiv2.zvdb]\r\nproject_SearchFields_10_1=Alt\xE4\r\n"
                    "[Archiv1.zvdb]\r\nname_SearchFields_10_2=alt\r\n");
    // The database is given with its path, but the section is named after the file alone:
    // /daten/Archiv1.zvdb uses [Archiv1.zvdb]. A registry key is given too, and the file still
    // takes precedence.
    const TSearchValueLocation first{ini, QStringLiteral("/daten/Archiv1.zvdb"), QStringLiteral("Software\\Zevara"), false};
    const TSearchValueLocation second{ini, QStringLiteral("/anders/Archiv2.zvdb"), QString(), false};

    TSearchValue project = value("ZeLayCompo_SearchFields_10_1", "project", TSearchValueKind::Text);
    project.text = QStringLiteral("Bau Süd");
    // Left empty on purpose of the check below: storing an empty text removes the entry "alt" from
    // the section.
    TSearchValue name = value("ZeLayCompo_SearchFields_10_2", "name", TSearchValueKind::Text);
    TSearchValue favorite = value("ZeLayCompo_SearchFields_70_1", "favorite", TSearchValueKind::CheckBox);
    favorite.checked = true;
    TSearchValue receipt = value("ZeLayCompo_SearchFields_90_1", "receiptdate", TSearchValueKind::DatePicker);
    receipt.date = QDate(2024, 3, 5);
    receipt.checked = true;
    // The component name lacks the ZeLayCompo_SearchFields_ form of the others, and no entry for
    // it may appear in the section.
    TSearchValue foreign = value("EditProject", "project", TSearchValueKind::Text);
    foreign.text = QStringLiteral("fremd");
    // A text the file cannot hold is left out; the others are written all the same.
    TSearchValue notes = value("ZeLayCompo_SearchFields_20_1", "notes", TSearchValueKind::Text);
    notes.text = QStringLiteral("zwei\nZeilen");
    StoreSearchValues(first, {project, name, favorite, receipt, foreign, notes});

    EXPECT_TRUE(readBytes(ini).startsWith("\xEF\xBB\xBF"));
    const TMemIniFile file(ini);
    // A key is the field name followed by the component name without ZeLayCompo, so project and
    // ZeLayCompo_SearchFields_10_1 give project_SearchFields_10_1. The entries stand in the
    // reverse order of the values passed in, and a date takes a second key for its check mark.
    EXPECT_EQ(file.ReadSectionValues(QStringLiteral("Archiv1.zvdb")),
              QStringList({"receiptdate_SearchFields_90_1=05.03.2024", "receiptdate_SearchFields_90_1.Checked=1",
                           "favorite_SearchFields_70_1=1", "project_SearchFields_10_1=Bau Süd"}));

    // Restoring sets all three members whatever the kind: what has no entry becomes an empty text,
    // unchecked and today's date. The refused two-line note therefore reads back as empty.
    const struct {
        TSearchValue value;
        const char* text;
        bool checked;
        QDate date;
    } expected[] = {
        {project, "Bau Süd", false, QDate::currentDate()},
        {name, "", false, QDate::currentDate()},
        {favorite, "", true, QDate::currentDate()},
        {receipt, "", true, QDate(2024, 3, 5)},
        {notes, "", false, QDate::currentDate()},
    };
    for (const auto& e : expected) {
        const TSearchValue back = restored(first, e.value);
        EXPECT_EQ(back.text, QString::fromUtf8(e.text)) << e.value.componentName.toStdString();
        EXPECT_EQ(back.checked, e.checked) << e.value.componentName.toStdString();
        EXPECT_EQ(back.date, e.date) << e.value.componentName.toStdString();
    }

    // This section was not stored to, yet its ä must survive the rewriting of the whole file as
    // UTF-8.
    EXPECT_EQ(restored(second, project).text, QStringLiteral("Altä"));
    const TSearchValue otherDate = restored(second, receipt);
    EXPECT_EQ(otherDate.date, QDate::currentDate());
    EXPECT_FALSE(otherDate.checked);
}

// The file when it and the database are named, else the user's registry unless the panel was
// loaded for a terminal server; reading takes the file whenever it is named.
TEST_F(SearchValuesTest, WhichStore)
{
    enum class Where { File, Registry, Nowhere };
    // In the row "no database" writing and reading part ways: the value goes to the registry
    // because no section can be named, but reading goes to the named file and finds nothing. In
    // the row "terminal server" the key is given and still neither written nor read.
    const struct {
        const char* name;
        bool file;
        bool database;
        bool registry;
        bool terminalServer;
        Where written;
        bool readBack;
    } cases[] = {
        {"all", true, true, true, false, Where::File, true},
        {"no database", true, false, true, false, Where::Registry, false},
        {"registry", false, true, true, false, Where::Registry, true},
        {"terminal server", false, true, true, true, Where::Nowhere, false},
        {"none", false, true, false, false, Where::Nowhere, false},
    };
    int row = 0;
    for (const auto& c : cases) {
        // Gives each case a file and a registry key of its own, so a value stored by an earlier
        // row cannot satisfy a later one.
        ++row;
        const QString ini = dir.filePath(QStringLiteral("status%1.ini").arg(row));
        const QString key = QStringLiteral("Software\\Brevant\\Zevara\\Edit.Text\\Suche%1").arg(row);
        const TSearchValueLocation location{c.file ? ini : QString(), c.database ? QStringLiteral("A.zvdb") : QString(),
                                            c.registry ? key : QString(), c.terminalServer};
        TSearchValue text = value("ZeLayCompo_SearchFields_10_1", "project", TSearchValueKind::Text);
        text.text = QStringLiteral("Wert");
        TSearchValue date = value("ZeLayCompo_SearchFields_90_1", "receiptdate", TSearchValueKind::DatePicker);
        date.date = QDate(2023, 12, 24);
        date.checked = true;
        StoreSearchValues(location, {text, date});

        // The checks use ini and key themselves, not the location, so a write to a store that the
        // row did not name would also be noticed.
        EXPECT_EQ(QFile::exists(ini), c.written == Where::File) << c.name;
        TZeRegistry reg(HKEY_CURRENT_USER, false);
        const bool inRegistry = reg.OpenKeyReadOnly(key) && reg.ValueExists(QStringLiteral("project_SearchFields_10_1"));
        EXPECT_EQ(inRegistry, c.written == Where::Registry) << c.name;

        const TSearchValue textBack = restored(location, text);
        const TSearchValue dateBack = restored(location, date);
        EXPECT_EQ(textBack.text, c.readBack ? QStringLiteral("Wert") : QString()) << c.name;
        EXPECT_EQ(dateBack.date, c.readBack ? QDate(2023, 12, 24) : QDate::currentDate()) << c.name;
        EXPECT_EQ(dateBack.checked, c.readBack) << c.name;
    }
}

}  // namespace
}  // namespace zv
