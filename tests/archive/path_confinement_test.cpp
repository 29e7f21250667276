// Units: path_confinement

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "archive/path_confinement.h"
#include "foundation/ze_error.h"

namespace zv {
namespace {

// What a path from field values becomes beside its folder: "." and ".." levels and empty levels
// vanish, a path outside (or beside, sharing the folder's name as a prefix) is refused, and a
// link inside the folder is taken by its text.
TEST(PathConfinement, KeepsPathsInsideTheirFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("Akte"));
    const QString elsewhere = dir.filePath(QStringLiteral("Woanders"));
    ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, folder + QStringLiteral("/Verknüpft")));

    struct Case {
        const char* label;
        QString path;
        QString folder;
        QString expected;  // empty: refused
    };
    const Case cases[] = {
        {"plain level below", "/d/A/Kunden/brief.pdf", "/d/A", "/d/A/Kunden/brief.pdf"},
        {"folder with its delimiter", "/d/A/x", "/d/A/", "/d/A/x"},
        {"dot levels", "/d/A/./x/.", "/d/A", "/d/A/x"},
        {"dot-dot levels cannot climb", "/d/A/../../etc/passwd", "/d/A", "/d/A/etc/passwd"},
        {"dot-dot at the start", "../../d/A/x", "/d/A", ""},
        {"empty levels", "/d//A///x//", "/d/A", "/d/A/x"},
        {"equal to its folder", "/d/A/", "/d/A", "/d/A"},
        {"equal after dot levels", "/d/A/x/..", "/d/A/.", "/d/A/x"},
        {"beside, name begins with the folder's", "/d/Akte/x", "/d/A", ""},
        {"a parent of the folder", "/d", "/d/A", ""},
        {"elsewhere", "/etc", "/d/A", ""},
        {"relative beside absolute", "d/A/x", "/d/A", ""},
        {"relative inside relative", "d/A/x", "d/A", "d/A/x"},
        {"the root holds every absolute path", "/etc/x", "/", "/etc/x"},
        {"an empty folder holds nothing", "/d/A/x", "", ""},
        {"an empty path", "", "/d/A", ""},
        {"a link inside is taken by its text", folder + "/Verknüpft/x.pdf", folder, folder + "/Verknüpft/x.pdf"},
        {"a link's target named directly is outside", elsewhere + "/x.pdf", folder + "/Verknüpft", ""},
        {"case counts", "/d/a/x", "/d/A", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.expected.isEmpty()) {
            EXPECT_THROW(ConfinePathToFolder(c.path, c.folder), EZeError);
        } else {
            EXPECT_EQ(ConfinePathToFolder(c.path, c.folder), c.expected);
        }
    }
}

// The refusal names the path and the folder as they were compared.
TEST(PathConfinement, RefusalNamesPathAndFolder)
{
    try {
        ConfinePathToFolder(QStringLiteral("/etc//"), QStringLiteral("/home/u/Dokumente/Zevara/"));
        FAIL() << "no refusal";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Der Pfad \"/etc\" liegt außerhalb des Ordners \"/home/u/Dokumente/Zevara\"."));
    }
}

}  // namespace
}  // namespace zv
