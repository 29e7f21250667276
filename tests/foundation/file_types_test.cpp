/*
 * Runs version lookup, file type names, icons, folder listings and the default program lookup
 * against files made on the spot. The tests share no state: those that need files build them in
 * their own temporary folder with touch, and several pass bare names of files that do not exist.
 * The version test takes the running test program as its one file with a version. The default
 * program test runs its body twice, first to build a small desktop setup and then, in a child
 * process, to query it.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "foundation/platform/file_types.h"
#include "foundation/version.h"
#include "foundation/ze_error.h"

namespace zv {
namespace {

// Creates the file or empties an existing one, then writes content; the QFile destructor flushes
// and closes it on return. ASSERT_TRUE leaves just this helper, so after a failed open the calling
// test is marked failed but goes on.
void touch(const QString& file, const QByteArray& content = {})
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

TEST(SysFileTypesTest, VersionComparison)
{
    // One table serves both outcomes: expected tells whether the pair is compared or must raise.
    struct Case {
        const char* a;
        const char* b;
        int expected;  // 1 greater, 0 not greater, -1 raises
    };
    // Parts compare as numbers: 1.10 beats 1.9 because 10 > 9, and 23.1 beats 23.0.9 at the second
    // part. A shorter first version is accepted (1.2 against 1.2.3), while a longer first one
    // (1.2.3 against 1.2), a letter or an empty part must raise.
    const Case cases[] = {
        {"1.10", "1.9", 1}, {"2.0", "2.0", 0}, {"1.2", "1.2.3", 0}, {"1.9", "1.10", 0},
        {"23.1", "23.0.9", 1}, {"1.2.3", "1.2", -1}, {"1.a", "1.0", -1}, {"1..2", "1.0.2", -1},
    };
    for (const Case& c : cases) {
        const QString a = QString::fromUtf8(c.a);
        const QString b = QString::fromUtf8(c.b);
        if (c.expected < 0) {
            // A catch block is used instead of EXPECT_THROW so that the message can be compared
            // too. ADD_FAILURE is reached just when nothing was thrown.
            try {
                IsVersionGreater(a, b);
                ADD_FAILURE() << c.a << " vs " << c.b << " must raise";
            } catch (const EZeError& error) {
                EXPECT_EQ(error.message(), QStringLiteral("Invalid File Version"));
            }
        } else {
            EXPECT_EQ(IsVersionGreater(a, b), c.expected == 1) << c.a << " vs " << c.b;
        }
    }
}

TEST(SysFileTypesTest, OnlyTheProgramItselfHasAVersion)
{
    // The expected values are the constants compiled into this very program, so the test needs no
    // edit when the version changes.
    const QString self = QCoreApplication::applicationFilePath();
    EXPECT_EQ(GetFileVersionText(self, false), QStringLiteral("%1.%2").arg(kVersionMajor).arg(kVersionMinor));
    EXPECT_EQ(GetFileVersionText(self, true), ProgramVersionText());
    EXPECT_EQ(GetFileMajorVersion(self), kVersionMajor);
    EXPECT_EQ(GetFileVersionInfoValue(self, QStringLiteral("FileVersion")), ProgramVersionText());

    QTemporaryDir dir;
    const QString other = dir.filePath(QStringLiteral("setup.exe"));
    // The name and first two bytes look like a Windows program, yet every lookup below must come
    // back empty, false or 0.
    touch(other, "MZ");
    std::array<quint16, 4> numbers{1, 2, 3, 4};
    // The return value alone is checked; what numbers holds after a false is left open here.
    EXPECT_FALSE(GetFileVersionNumbers(other, numbers));
    EXPECT_TRUE(GetFileVersionText(other, false).isEmpty());
    EXPECT_TRUE(GetFileVersionText(other, true).isEmpty());
    EXPECT_EQ(GetFileMajorVersion(other), 0);
    EXPECT_TRUE(GetFileVersionInfoValue(other, QStringLiteral("CompanyName")).isEmpty());
    // A missing file gives the same empty text as one without a version; an exception would fail
    // the test.
    EXPECT_TRUE(GetFileVersionText(dir.filePath(QStringLiteral("missing.exe")), true).isEmpty());
}

TEST(SysFileTypesTest, TypeNamesAndIconsComeFromTheMimeDatabase)
{
    // None of these files exist, so the answer has to come from the name. The upper-case extension
    // must give the same type name as the lower-case one.
    EXPECT_FALSE(GetFileTypeName(QStringLiteral("scan.PDF")).isEmpty());
    EXPECT_EQ(GetFileTypeName(QStringLiteral("scan.PDF")), GetFileTypeName(QStringLiteral("b.pdf")));
    // An unknown extension gives an empty name, not a general description such as that of plain
    // binary data.
    EXPECT_TRUE(GetFileTypeName(QStringLiteral("notes.zvxyz")).isEmpty());
    EXPECT_TRUE(GetFileTypeName(QString()).isEmpty());
    EXPECT_TRUE(GetAssociatedProgram(QStringLiteral("notes.zvxyz")).isEmpty());
    EXPECT_TRUE(GetAssociatedProgram(QString()).isEmpty());

    QPixmap bitmap;
    EXPECT_FALSE(GetFileTypeIconBitmap(QStringLiteral("abc"), true, bitmap));
    EXPECT_TRUE(GetAssociatedIcon(QStringLiteral("/nonexistent/a.pdf")).isNull());
}

TEST(SysFileTypesTest, ListFilesMaskByMask)
{
    QTemporaryDir dir;
    // b.pdf is made before a.pdf so that the sorted result below differs from the order of
    // creation.
    for (const char* name : {"b.pdf", "a.pdf", "c.doc", "d.txt"})
        touch(dir.filePath(QString::fromUtf8(name)));
    // A folder whose name fits *.pdf, to show that folders are listed along with files.
    QDir(dir.path()).mkdir(QStringLiteral("sub.pdf"));

    QList<TNamedIcon> list;
    ListFilesWithIcons(dir.path(), QStringLiteral("*.doc;*.pdf;a.*"), false, false, false, list);
    QStringList names;
    for (const TNamedIcon& item : list)
        names.append(item.name);
    // Masks are worked off from left to right, with names sorted within a mask: *.doc gives c,
    // *.pdf gives a, b and sub, a.* gives a again. A file that fits two masks therefore appears
    // twice, and d.txt fits none.
    EXPECT_EQ(names, (QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b"),
                                  QStringLiteral("sub"), QStringLiteral("a")}));

    // Emptied before each further call, so the checks hold whether the function appends or
    // replaces.
    list.clear();
    ListFilesWithIcons(dir.path(), QStringLiteral("*.txt"), true, true, false, list);
    ASSERT_EQ(list.size(), 1);
    // With the first two flags set, the name is the absolute path including the extension instead
    // of the bare name.
    EXPECT_EQ(list.first().name, QDir(dir.path()).absoluteFilePath(QStringLiteral("d.txt")));

    list.clear();
    ListFilesWithIcons(dir.filePath(QStringLiteral("missing")), QStringLiteral("*"), false, false, true, list);
    EXPECT_TRUE(list.isEmpty());
}

// The desktop's default program is asked from GIO. GLib reads the XDG folders once per
// process, so the lookup runs in a child process of this test program with its own folders.
TEST(SysFileTypesTest, AssociatedProgramIsTheDesktopDefault)
{
    // The variable decides the role of this run: empty in the parent, set by it for the child. The
    // return below keeps the child from starting a child of its own.
    const QByteArray expected = qgetenv("ZV_SYS_EXPECTED_VIEWER");
    if (!expected.isEmpty()) {
        // The upper-case extension must still meet the lower-case *.zvt pattern registered by the
        // parent.
        EXPECT_EQ(GetAssociatedProgram(QStringLiteral("scan.ZVT")), QString::fromLocal8Bit(expected));
        EXPECT_EQ(QueryAssociation(QStringLiteral("application/x-zevara-test"), TAssocKind::Executable),
                  QString::fromLocal8Bit(expected));
        return;
    }
    QTemporaryDir dir;
    QDir root(dir.path());
    for (const char* folder : {"data/applications", "data/mime/packages", "config", "bin"})
        root.mkpath(QString::fromUtf8(folder));
    const QString viewer = root.filePath(QStringLiteral("bin/zvtestviewer"));
    // GIO ignores a desktop entry whose Exec program is not found as an executable in PATH, so the
    // viewer must exist and carry the execute bit.
    touch(viewer, "#!/bin/true\n");
    QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    touch(root.filePath(QStringLiteral("data/mime/packages/zvtest.xml")),
          "<?xml version=\"1.0\"?>\n<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
          "<mime-type type=\"application/x-zevara-test\"><comment>Zevara test</comment>"
          "<glob pattern=\"*.zvt\"/></mime-type>\n</mime-info>\n");
    // Exec holds a bare name while the test expects the full path, so the lookup has to resolve it
    // through PATH.
    touch(root.filePath(QStringLiteral("data/applications/zvtest.desktop")),
          "[Desktop Entry]\nType=Application\nName=Viewer\nExec=zvtestviewer %f\n"
          "MimeType=application/x-zevara-test;\n");
    touch(root.filePath(QStringLiteral("config/mimeapps.list")),
          "[Default Applications]\napplication/x-zevara-test=zvtest.desktop\n");
    // GLib reads the compiled MIME files, not the XML package, so this must finish before the
    // child starts.
    QProcess update;
    update.start(QStringLiteral("update-mime-database"), {root.filePath(QStringLiteral("data/mime"))});
    // Also false when the tool cannot be started at all, which ends the test here.
    ASSERT_TRUE(update.waitForFinished(30000));
    ASSERT_EQ(update.exitCode(), 0) << update.readAllStandardError().toStdString();

    QProcess child;
    // A copy for the child; the environment of this process stays as it is.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    // The test's folder goes in front so its viewer is found first; the rest of PATH is kept.
    env.insert(QStringLiteral("PATH"), root.filePath(QStringLiteral("bin")) + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("ZV_SYS_EXPECTED_VIEWER"), viewer);
    child.setProcessEnvironment(env);
    // The filter limits the child to this one test.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SysFileTypesTest.AssociatedProgramIsTheDesktopDefault")});
    ASSERT_TRUE(child.waitForFinished(60000));
    // Exit code 0 means the child's checks passed; otherwise its output, with the failed checks,
    // becomes the message.
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
}

}  // namespace
}  // namespace zv
