/*
 * Checks the file and path helpers mostly against real files: unique names within length limits,
 * copies and backups, path comparison, dates, attributes, listings, dialog filters and the folder
 * icon file. Tests that need the disk share a fixture that gives them a temporary folder, lay out
 * a small tree there, call the function and then look at its result, its changed argument or the
 * state left on disk. Tests on plain text do without the folder and often run a table of cases
 * through one call. Many tests build up state step by step, so statements can't be moved freely: a
 * file made, dated or locked by one line decides what the next call returns.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include "foundation/files/file_paths.h"
#include "foundation/settings/ini_file.h"
#include "foundation/ze_error.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

// A temporary folder with helpers to lay out small file trees.
class FilesPaths : public ::testing::Test {
protected:
    // Only joins text and creates nothing, so it also serves for names that must be missing. An
    // empty argument gives the temporary folder with a trailing slash, which several tests use as
    // a prefix.
    QString path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

    // Creates missing parent folders first, then the file. Opening for writing only empties a file
    // that is already there, so a second call on the same name replaces its contents and gives it
    // a fresh modification time. The file is closed on return, so the code under test finds the
    // bytes on disk.
    QString touch(const QString& relative, const QByteArray& contents = {}) const
    {
        const QString name = path(relative);
        QDir().mkpath(QFileInfo(name).path());
        QFile file(name);
        // EXPECT and not ASSERT, as a fatal check returns without a value and so can't stand in a
        // function that returns a string.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write(contents);
        return name;
    }

    QString mkdir(const QString& relative) const
    {
        QDir().mkpath(path(relative));
        return path(relative);
    }

    // A fatal failure here leaves only this helper; the calling test goes on with the old time.
    static void setModified(const QString& name, const QDateTime& time)
    {
        // The time can be set only on an open file. ReadWrite keeps the contents, where WriteOnly
        // alone would empty the file and spoil later size checks.
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    }

    // GoogleTest builds a new fixture object for each test, so a test starts with an empty folder;
    // the destructor removes the folder with all that is in it.
    QTemporaryDir m_dir;
};

// The name is changed in place, and a free one stays as it is. Otherwise the number goes between
// base name and extension and counts up from 1: with Brief.docx and Brief1.docx taken, the result
// is Brief2.docx. Names without extension and folders follow the same rule.
TEST_F(FilesPaths, MakeFileNameUniqueNumbersTakenNames)
{
    touch(QStringLiteral("Brief.docx"));
    touch(QStringLiteral("Brief1.docx"));
    touch(QStringLiteral("Bericht"));
    touch(QStringLiteral("Bericht1"));
    mkdir(QStringLiteral("Neu"));
    // The link's target is missing, so a plain existence test, which follows links, would call the
    // name free. The link itself has to count as taking it.
    QFile::link(path(QStringLiteral("fehlt")), path(QStringLiteral("Link.pdf")));

    struct Case {
        QString name;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("Frei.pdf"), QStringLiteral("Frei.pdf")},
        {QStringLiteral("Brief.docx"), QStringLiteral("Brief2.docx")},
        {QStringLiteral("Bericht"), QStringLiteral("Bericht2")},
        {QStringLiteral("Neu"), QStringLiteral("Neu1")},
        {QStringLiteral("Link.pdf"), QStringLiteral("Link1.pdf")},  // a dangling link takes its name
    };
    for (const Case& c : cases) {
        QString name = path(c.name);
        MakeFileNameUnique(name);
        EXPECT_EQ(name, path(c.expected)) << c.name.toStdString();
    }
}

TEST_F(FilesPaths, MakeFileNameUniqueKeepsPathAndNameLimits)
{
    // A free name beyond 248 characters is cut and numbered 1.
    const QString folder = path(QString());
    // The number of letters makes up for the folder and the four characters of ".pdf", so the path
    // is 300 characters long wherever the temporary folder lies.
    const QString longName = folder + QString(300 - folder.size() - 4, QLatin1Char('x')) + QLatin1String(".pdf");
    QString result = longName;
    MakeFileNameUnique(result);
    EXPECT_LE(result.size(), kMaxPathLength);
    EXPECT_TRUE(result.endsWith(QLatin1String("1.pdf")));
    EXPECT_TRUE(result.startsWith(folder));

    // With 1 to 9 taken at the limit, number 10 costs the base one more character.
    const QString atLimit = folder + QString(kMaxPathLength - folder.size() - 5, QLatin1Char('a')) + QLatin1String(".pdf");
    ASSERT_EQ(atLimit.size(), kMaxPathLength - 1);
    // Opening is enough to create the file; the unnamed object closes it again at the end of the
    // statement.
    QFile(atLimit).open(QIODevice::WriteOnly);
    QString previous;
    // Each round takes the name it was given, so the next round has to move on by one number. The
    // starting name is one character below the limit: the numbers 1 to 9 just fill it, while 10
    // would go one over, so the base loses a letter and the length stays at the limit.
    for (int n = 1; n <= 10; ++n) {
        QString candidate = atLimit;
        MakeFileNameUnique(candidate);
        EXPECT_LE(candidate.size(), kMaxPathLength);
        EXPECT_TRUE(candidate.endsWith(QString::number(n) + QLatin1String(".pdf"))) << candidate.toStdString();
        if (n == 10) {
            EXPECT_EQ(candidate.size(), kMaxPathLength);
        }
        QFile(candidate).open(QIODevice::WriteOnly);
    }

    // A name within 248 characters but beyond 255 bytes of UTF-8 is cut by bytes.
    QString umlauts = folder + QString(130, QChar(0x00E4)) + QLatin1String(".txt");
    // The 130 umlauts take two bytes each, so with ".txt" the name has 264 bytes in only 134
    // characters. Once "1.txt" is added, 250 of the 255 bytes remain for the base, which is 125
    // umlauts.
    MakeFileNameUnique(umlauts);
    EXPECT_LE(QFileInfo(umlauts).fileName().toUtf8().size(), kMaxNameBytes);
    EXPECT_TRUE(umlauts.endsWith(QLatin1String("1.txt")));
    // The real file system has the last word: a name counted in the wrong unit would fail to open
    // here.
    QFile file(umlauts);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << "the file system refused the name";
}

// A long folder is never cut: the base name shrinks, and where not even a number fits beside the
// folder, the error names the folder.
TEST_F(FilesPaths, MakeFileNameUniqueNeverCutsIntoTheFolder)
{
    // A folder whose path leaves `room` characters for a name within the limit.
    const auto folderWithRoom = [this](int room) {
        QString folder = path(QString());
        qsizetype remaining = kMaxPathLength - room - folder.size();  // up to and with the last "/"
        while (remaining > 0) {
            qsizetype part = std::min<qsizetype>(100, remaining - 1);
            // A single remaining character would hold only a slash and no folder name. With 102
            // left, a part of 100 plus its slash would leave 1; cut to 99 it leaves 2, enough for
            // one letter and a slash.
            if (remaining - part - 1 == 1)
                --part;  // never leave room for an empty part only
            folder += QString(part, QLatin1Char('o')) + u'/';
            remaining -= part + 1;
        }
        // The last slash was counted in the length but is added again by the callers, so `room` is
        // what remains for the bare file name.
        folder.chop(1);
        QDir().mkpath(folder);
        return folder;
    };
    struct Case {
        int room;
        const char* name;
        const char* expected;  // empty: no name fits
    };
    // With room for 8, "1.pdf" needs 5 and leaves 3 letters of the base, hence "Bri1.pdf". With
    // room for 5 the base is gone entirely, and with 4 not even "1.pdf" fits. Without an extension
    // "ab1" still does.
    const Case cases[] = {
        {8, "Brief.pdf", "Bri1.pdf"},  // the base gives way, the folder stays
        {5, "Brief.pdf", "1.pdf"},
        {4, "Brief.pdf", ""},
        {4, "ab", "ab1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(c.room));
        const QString folder = folderWithRoom(c.room);
        // The wanted name must be taken, or no number would be needed. In the first case its path
        // is one character over the limit; the file system still accepts it, as the limit belongs
        // to the functions under test.
        QFile(folder + u'/' + QString::fromUtf8(c.name)).open(QIODevice::WriteOnly);
        QString name = folder + u'/' + QString::fromUtf8(c.name);
        if (*c.expected) {
            MakeFileNameUnique(name);
            EXPECT_EQ(name, folder + u'/' + QString::fromUtf8(c.expected));
            continue;
        }
        try {
            MakeFileNameUnique(name);
            // Reached only when the call returns without throwing, which would otherwise let the
            // case pass unnoticed.
            ADD_FAILURE() << "no error: " << name.toStdString();
        } catch (const EZeError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Im Ordner \"%1\" ist kein freier Dateiname möglich, der in %2 "
                                                  "Zeichen passt.")
                                       .arg(folder)
                                       .arg(kMaxPathLength));
        }
    }
}

TEST_F(FilesPaths, PickFreeOrOldestFile)
{
    const QString a = touch(QStringLiteral("a.bak"));
    const QString b = touch(QStringLiteral("b.bak"));
    const QString c = touch(QStringLiteral("c.bak"));
    const QDateTime now = QDateTime::currentDateTime();
    setModified(a, now.addDays(-1));
    setModified(b, now.addDays(-3));
    setModified(c, now.addDays(-3));
    EXPECT_EQ(PickFreeOrOldestFile({a, b, c}), b);  // a tie keeps the earlier candidate
    // A candidate that doesn't exist yet wins over existing ones, however old they are. Only when
    // all are taken does age decide.
    EXPECT_EQ(PickFreeOrOldestFile({a, b, path(QStringLiteral("d.bak"))}), path(QStringLiteral("d.bak")));
    setModified(a, now.addDays(2));
    EXPECT_EQ(PickFreeOrOldestFile({a, c}), c);  // one in the future is never chosen over the past
    EXPECT_EQ(PickFreeOrOldestFile({}), QString());
}

TEST_F(FilesPaths, CopiesAndTildeBackups)
{
    const QString brief = touch(QStringLiteral("Brief.pdf"), "eins");
    EXPECT_EQ(CreateFileCopy(brief, false), path(QStringLiteral("Brief_Copy.pdf")));
    EXPECT_EQ(CreateFileCopy(brief, false), path(QStringLiteral("Brief_Copy1.pdf")));
    // With true as the second argument the original is gone afterwards, so the call moves the
    // file. The size of 4 bytes shows that "eins" came along. The copy names count up like other
    // taken names.
    EXPECT_EQ(CreateFileCopy(brief, true), path(QStringLiteral("Brief_Copy2.pdf")));
    EXPECT_FALSE(QFileInfo::exists(brief));
    EXPECT_EQ(QFileInfo(path(QStringLiteral("Brief_Copy2.pdf"))).size(), 4);

    const QString liste = touch(QStringLiteral("Liste.itm"), "neu");
    touch(QStringLiteral("Liste.~itm"), "alte Sicherung");
    // The backup puts a tilde before the extension and replaces an older backup: its size falls
    // from the 14 bytes of the old text to the 3 of "neu". With true the original is moved away,
    // so the last call finds no source and returns false.
    EXPECT_TRUE(MakeTildeBackup(liste, false));
    EXPECT_EQ(QFileInfo(path(QStringLiteral("Liste.~itm"))).size(), 3);
    EXPECT_TRUE(QFileInfo::exists(liste));
    EXPECT_TRUE(MakeTildeBackup(liste, true));
    EXPECT_FALSE(QFileInfo::exists(liste));
    EXPECT_FALSE(MakeTildeBackup(liste, false));

    const QString source = touch(QStringLiteral("quelle.ini"), "neu");
    const QString target = touch(QStringLiteral("ziel.ini"), "alt");
    const QDateTime now = QDateTime::currentDateTime();
    setModified(target, now.addDays(-1));
    EXPECT_TRUE(CopyFileIfNewer(source, target, false));
    EXPECT_EQ(QFileInfo(target).size(), 3);
    setModified(source, now.addDays(-2));
    // Writing the target again also gives it the present time, so the source, now dated two days
    // back, is the older one. The 6 bytes of "anders" show that the target was left alone.
    touch(QStringLiteral("ziel.ini"), "anders");
    EXPECT_FALSE(CopyFileIfNewer(source, target, false));
    EXPECT_EQ(QFileInfo(target).size(), 6);
    // A missing target counts as older and is filled; a missing source copies nothing and gives
    // false.
    EXPECT_TRUE(CopyFileIfNewer(source, path(QStringLiteral("neu.ini")), false));
    EXPECT_FALSE(CopyFileIfNewer(path(QStringLiteral("fehlt.ini")), target, false));
}

TEST_F(FilesPaths, RemoveFolderIfEmptyIgnoresOnlyShellClutter)
{
    const QString clutter = mkdir(QStringLiteral("clutter"));
    touch(QStringLiteral("clutter/Thumbs.db"));
    touch(QStringLiteral("clutter/desktop.ini"));
    touch(QStringLiteral("clutter/a.~pdf"));
    // Thumbnail cache, folder settings and tilde backups don't make a folder count as full; they
    // are deleted together with it.
    EXPECT_TRUE(RemoveFolderIfEmpty(clutter + QLatin1Char('/')));
    EXPECT_FALSE(QFileInfo::exists(clutter));

    mkdir(QStringLiteral("nested/sub"));
    // A subfolder counts as content even when it is itself empty, so nothing below the folder is
    // lost.
    EXPECT_FALSE(RemoveFolderIfEmpty(path(QStringLiteral("nested/"))));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("nested/sub"))));

    touch(QStringLiteral("busy/Thumbs.db"));
    touch(QStringLiteral("busy/Brief.pdf"));
    EXPECT_FALSE(RemoveFolderIfEmpty(path(QStringLiteral("busy/"))));
    // One real file keeps the clutter in place too: the whole folder has to be looked through
    // before the first deletion.
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("busy/Thumbs.db"))));
}

TEST_F(FilesPaths, TestFolderWriteAccessLeavesNoTestFile)
{
    const QString folder = mkdir(QStringLiteral("ziel"));
    EXPECT_TRUE(TestFolderWriteAccess(folder, true, QStringLiteral("test.tmp")));
    EXPECT_FALSE(QFileInfo::exists(folder + QLatin1String("/test.tmp")));

    // A test file left from an earlier run fails once and is cleared for the next test.
    touch(QStringLiteral("ziel/test.tmp"));
    EXPECT_FALSE(TestFolderWriteAccess(folder, false, QStringLiteral("test.tmp")));
    EXPECT_TRUE(TestFolderWriteAccess(folder, false, QStringLiteral("test.tmp")));

    // A missing folder counts as not writable.
    EXPECT_FALSE(TestFolderWriteAccess(path(QStringLiteral("fehlt")), false, QStringLiteral("test.tmp")));
}

TEST_F(FilesPaths, PathComparisonsUseCanonicalForms)
{
    const QString daten = mkdir(QStringLiteral("Daten"));
    mkdir(QStringLiteral("A/B"));
    const QString file = touch(QStringLiteral("A/B/x.pdf"));
    QFile::link(daten, path(QStringLiteral("Verweis")));

    EXPECT_TRUE(SamePath(daten + QLatin1Char('/'), daten));
    EXPECT_TRUE(SamePath(path(QStringLiteral("Verweis")), daten));
    // The file neu.txt doesn't exist, and Qt gives no canonical path for missing files. The
    // comparison must therefore resolve the folder, here through ".." on one side and the link on
    // the other, and add the name.
    EXPECT_TRUE(SamePath(path(QStringLiteral("A/../Daten/neu.txt")), path(QStringLiteral("Verweis/neu.txt"))));
    EXPECT_FALSE(SamePath(daten, path(QStringLiteral("daten"))));  // names compare with case

    // The last argument decides whether subfolders count: x.pdf lies in A/B, so it is in A only
    // when that is true.
    EXPECT_FALSE(IsFileInFolder(file, path(QStringLiteral("A")), false));
    EXPECT_TRUE(IsFileInFolder(file, path(QStringLiteral("A")), true));
    EXPECT_TRUE(IsFileInFolder(file, path(QStringLiteral("A/B/")), false));
    // As text, the path of AB begins with the path of A. The match must end at a folder boundary,
    // or files in neighbouring folders would be taken for contents.
    EXPECT_FALSE(IsFileInFolder(path(QStringLiteral("AB/x.pdf")), path(QStringLiteral("A")), true));
    EXPECT_TRUE(IsFileInFolder(path(QStringLiteral("Verweis/neu.txt")), daten, false));

    EXPECT_TRUE(IsSameFileOrNumbered(path(QStringLiteral("A/B/Scan001.pdf")), path(QStringLiteral("A/B/Scan7.pdf"))));
    // Leaving out the number is not enough for a match here; the folders have to be the same as
    // well.
    EXPECT_FALSE(IsSameFileOrNumbered(path(QStringLiteral("A/Scan001.pdf")), path(QStringLiteral("A/B/Scan7.pdf"))));
    EXPECT_TRUE(IsSameFileOrNumbered(file, path(QStringLiteral("A/./B/x.pdf"))));
}

// Compares the bare file name without regard to folder, case and a number at the end of the base,
// while the extension has to agree. "Rechnung 2024" and "Rechnung" remain different, as a blank
// separates them besides the number.
TEST(FilesPathTexts, SameNameExceptNumber)
{
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"/x/Scan.pdf", "/y/Scan12.pdf", true},   {"SCAN001.PDF", "scan7.pdf", true},
        {"Scan1.pdf", "Scan1.tif", false},        {"Brief.pdf", "Briefe.pdf", false},
        {"Rechnung 2024.pdf", "Rechnung.pdf", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SameNameExceptNumber(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.same) << c.a << " " << c.b;
}

// Looks at the text alone; no file has to exist. Besides empty and blank text it refuses doubled
// slashes, control characters and the characters that Windows forbids in names, so a drive letter
// fails because of its colon. Umlauts pass, while the separate diaeresis sign U+00A8 does not.
TEST(FilesPathTexts, IsValidFullPath)
{
    struct Case {
        QString text;
        bool valid;
    };
    const Case cases[] = {
        {QStringLiteral("/home/anna/Dokumente/Brief.pdf"), true},
        {QStringLiteral("Unterordner/Brief.pdf"), true},  // relative paths pass
        {QStringLiteral("/home/anna/Grüße & Co (2).pdf"), true},
        {QString(), false},
        {QStringLiteral("   "), false},
        {QStringLiteral("/home//anna.pdf"), false},
        {QStringLiteral("C:/Daten/a.pdf"), false},
        {QStringLiteral("/a/b:c.pdf"), false},
        {QStringLiteral("/a\\b.pdf"), false},
        {QStringLiteral("/a/b?.pdf"), false},
        {QStringLiteral("/a/b*.pdf"), false},
        {QStringLiteral("/a/\"b\".pdf"), false},
        {QStringLiteral("/a/<b>.pdf"), false},
        {QStringLiteral("/a/b|c.pdf"), false},
        {QStringLiteral("/a/b\tc.pdf"), false},
        {QStringLiteral("/a/b") + QChar(0x00A8) + QStringLiteral("c.pdf"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidFullPath(c.text), c.valid) << c.text.toStdString();
}

TEST(FilesPathTexts, SmallPathFormHelpers)
{
    // Full here means both absolute and with an extension; a lone dot at the end doesn't count as
    // one.
    EXPECT_TRUE(IsFullFileName(QStringLiteral("/a.pdf")));
    EXPECT_FALSE(IsFullFileName(QStringLiteral("a/b.pdf")));
    EXPECT_FALSE(IsFullFileName(QStringLiteral("/home/anna/Brief")));
    EXPECT_FALSE(IsFullFileName(QStringLiteral("/home/anna/Brief.")));

    // The runs collapsed here are forward slashes, of whatever length, including the pair at the
    // start: "//srv///a" becomes "/srv/a".
    EXPECT_EQ(RemoveDoubleBackslashes(QStringLiteral("//srv///a//b.pdf")), QStringLiteral("/srv/a/b.pdf"));
    EXPECT_EQ(QuoteIfBlanks(QStringLiteral("/a b/c")), QStringLiteral("\"/a b/c\""));
    // Text that already starts with a quoted part stays as it is, since another pair of quotes
    // would break up the quoting.
    EXPECT_EQ(QuoteIfBlanks(QStringLiteral("\"/a b\" x")), QStringLiteral("\"/a b\" x"));
    EXPECT_EQ(QuoteIfBlanks(QStringLiteral("/ab")), QStringLiteral("/ab"));
    EXPECT_EQ(ExtractFileExtNoDot(QStringLiteral("/a.b/c.tar.gz")), QStringLiteral("gz"));
    // The dot belongs to the folder name, so it gives no extension.
    EXPECT_EQ(ExtractFileExtNoDot(QStringLiteral("/a.b/c")), QString());
    EXPECT_EQ(UrlFileName(QStringLiteral("https://x.de/pfad/datei.pdf")), QStringLiteral("datei.pdf"));
    EXPECT_EQ(UrlFileName(QStringLiteral("datei.pdf")), QStringLiteral("datei.pdf"));
    EXPECT_TRUE(HasWildcards(QStringLiteral("a?")));
    EXPECT_FALSE(HasWildcards(QStringLiteral("a.pdf")));
}

TEST(FilesPathTexts, ShortenLongPath)
{
    const QString shortPath = QStringLiteral("/a/b.pdf");
    EXPECT_EQ(ShortenLongPath(shortPath), shortPath);

    // Only the base name is cut when the folder leaves room.
    const QString folder = QStringLiteral("/daten/");
    // The path has 7 + 300 + 4 = 311 characters. Folder and extension are kept, so only the base
    // gives way, and unlike a name made unique it gets no number.
    const QString longBase = folder + QString(300, QLatin1Char('n')) + QLatin1String(".pdf");
    const QString cut = ShortenLongPath(longBase);
    EXPECT_EQ(cut.size(), kMaxPathLength);
    EXPECT_TRUE(cut.startsWith(folder));
    EXPECT_TRUE(cut.endsWith(QLatin1String("n.pdf")));

    // Folders are dropped from the inside while folder and extension are too long.
    const QString deep = QStringLiteral("/r/") + QString(150, QLatin1Char('x')) + QLatin1Char('/')
                         + QString(150, QLatin1Char('y')) + QLatin1String("/Brief.pdf");
    // The two long folders with their slashes make 304 characters, too many even without a file
    // name. Dropping the inner one leaves 154, so the base name can stay whole.
    EXPECT_EQ(ShortenLongPath(deep), QStringLiteral("/r/") + QString(150, QLatin1Char('x')) + QLatin1String("/Brief.pdf"));
}

TEST_F(FilesPaths, AttributesAndOwner)
{
    const QString file = touch(QStringLiteral("a.txt"));
    const QString missing = path(QStringLiteral("fehlt.txt"));
    EXPECT_FALSE(IsFileReadOnly(file));
    SetFileReadOnly(file, true, false);
    EXPECT_TRUE(IsFileReadOnly(file));
    SetFileReadOnly(file, false, false);
    EXPECT_FALSE(IsFileReadOnly(file));
    EXPECT_FALSE(IsFileReadOnly(missing));
    SetFileReadOnly(missing, true, true);  // left alone, no message
    EXPECT_FALSE(IsFileCompressed(missing));
    EXPECT_FALSE(IsFileCompressed(file));
    EXPECT_FALSE(VolumeSupportsCompression(file));
    // Neither this file nor its two folders exist, and the question must still be answered without
    // an error.
    EXPECT_FALSE(VolumeSupportsCompression(path(QStringLiteral("neu/unter/a.txt"))));
    // On a volume without compression a read-only file stays as it was.
    SetFileReadOnly(file, true, false);
    // The file was made read-only just before, so this shows that an attempt without effect
    // doesn't cost it that attribute.
    SetFileCompressed(file, true);
    EXPECT_TRUE(IsFileReadOnly(file));
    EXPECT_FALSE(IsFileCompressed(file));
    SetFileReadOnly(file, false, false);
    // The owner's name is given in capitals to show that case doesn't matter here.
    EXPECT_TRUE(IsFileOwner(file, QFileInfo(file).owner().toUpper()));
    EXPECT_FALSE(IsFileOwner(file, QStringLiteral("niemand-hier")));

    EXPECT_NO_THROW(CheckFileExists(file));
    try {
        CheckFileExists(missing);
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(missing));
    }

    SetFileReadOnly(file, true, false);
    // Deletion must get past the read-only attribute set just above. A missing file gives false
    // and no exception.
    EXPECT_TRUE(ForceDeleteFile(file));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(ForceDeleteFile(missing));
}

TEST_F(FilesPaths, NetworkDriveIsFalseOnLocalFolders)
{
    // Holds only while the system's temporary folder lies on a local disk. A path that doesn't
    // exist yet and an empty one must also give false.
    EXPECT_FALSE(IsNetworkDrive(path(QString())));
    EXPECT_FALSE(IsNetworkDrive(path(QStringLiteral("noch/nicht/da.pdf"))));
    EXPECT_FALSE(IsNetworkDrive(QString()));
}

TEST_F(FilesPaths, TemporaryFiles)
{
    // Two separate reasons make a file temporary: a name starting with "~$" in whatever folder, or
    // a place at any depth below the system's temporary folder. The files themselves needn't
    // exist.
    EXPECT_TRUE(IsTemporaryFile(QStringLiteral("/home/anna/~$Brief.docx")));
    EXPECT_TRUE(IsTemporaryFile(QDir::tempPath() + QLatin1String("/x/Brief.pdf")));
    EXPECT_FALSE(IsTemporaryFile(QStringLiteral("/srv/archiv/Brief.pdf")));
}

TEST(FilesPathTexts, FileSizeText)
{
    // A QLocale made without arguments takes the current default. It is kept here and put back at
    // the end, as the default holds for the whole process and would change number texts in other
    // tests.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Case {
        int count;
        qint64 size;
        const char* text;
    };
    // A count of 0 leaves out the part about files, and 1 takes the singular. The change to KB
    // comes at 1023 bytes, one before a full kilobyte: 1023 / 1024 = 0.999 rounds to "1,00 KB",
    // while 1022 is still shown in bytes.
    const Case cases[] = {
        {0, 1022, "1022 Byte"},
        {0, 1023, "1,00 KB"},
        {0, 1536, "1,50 KB"},
        {0, 1048576, "1,00 MB"},
        {0, 1073741824LL * 3 / 2, "1,50 GB"},
        {1, 10, "1 Datei / 10 Byte"},
        {2, 1048576, "2 Dateien / 1,00 MB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileSizeText(c.count, c.size), QString::fromUtf8(c.text));
    QLocale::setDefault(before);
}

TEST_F(FilesPaths, FileDatesWithToleranceAndSummerTime)
{
    const QString file = touch(QStringLiteral("a.pdf"));
    const QDateTime stamp = QDateTime::currentDateTime().addDays(-1);
    setModified(file, stamp);
    struct Case {
        int offsetSeconds;
        bool matches;
    };
    // A difference matches within 2 seconds of zero or of one full hour either way, which absorbs
    // a summer time shift. So 3601 and -3599 match, being 1 second off the hour; 3603 is 3 off,
    // and 1800 is close to neither.
    const Case cases[] = {{0, true}, {2, true}, {-2, true}, {3, false}, {1800, false},
                          {3601, true}, {-3599, true}, {3603, false}};
    for (const Case& c : cases)
        EXPECT_EQ(FileDateMatches(file, stamp.addSecs(c.offsetSeconds), 2, false), c.matches) << c.offsetSeconds;
    EXPECT_FALSE(FileDateMatches(path(QStringLiteral("fehlt")), stamp, 2, false));
    EXPECT_FALSE(FileDateMatches(file, QDateTime(), 2, false)) << "an empty date matches no file";

    test::ScriptedSeams ui;
    // The answer has to be scripted before the call that opens the dialog. True as the last
    // argument reports a mismatch, with difference and tolerance in the first line.
    ui.answer(mrOk);
    EXPECT_FALSE(FileDateMatches(file, stamp.addSecs(1800), 2, true));
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_TRUE(ui.dialogs()[0].text.startsWith(QLatin1String("1800 / 2\nDB: ")));
    EXPECT_TRUE(ui.dialogs()[0].text.contains(QLatin1String("\nFile: ")));

    const QString other = touch(QStringLiteral("b.pdf"));
    setModified(other, stamp.addSecs(3600));
    EXPECT_TRUE(FileDatesMatch(file, other, 2, false));
    EXPECT_FALSE(FileDatesMatch(file, path(QStringLiteral("fehlt")), 2, false));
    // The same two files were just found to match in date, an hour apart. The test for newer makes
    // no such allowance.
    EXPECT_TRUE(IsFileNewer(other, file));
    EXPECT_FALSE(IsFileNewer(file, other));
    EXPECT_FALSE(IsFileNewer(other, path(QStringLiteral("fehlt"))));

    EXPECT_FALSE(GetFileDateText(file).isEmpty());
    EXPECT_TRUE(GetFileDateText(path(QStringLiteral("fehlt"))).isEmpty());
    EXPECT_TRUE(GetFileLastAccessTime(file).isValid());
    EXPECT_FALSE(GetFileLastAccessTime(path(QStringLiteral("fehlt"))).isValid());
    // This file time falls on the start of 1970 in UTC, where Qt counts 0 milliseconds. A negative
    // one gives an invalid date.
    EXPECT_EQ(FileTimeToLocalDateTime(116444736000000000LL).toMSecsSinceEpoch(), 0);
    EXPECT_FALSE(FileTimeToLocalDateTime(-1).isValid());
}

// The last-access time is stored to the millisecond, also far ahead and before 1970, and the
// modification time stays as it was.
TEST_F(FilesPaths, LastAccessTimeSetToTheMillisecond)
{
    const QString file = touch(QStringLiteral("a.pdf"));
    const QDateTime modified(QDate(2020, 5, 4), QTime(3, 2, 1, 0));
    setModified(file, modified);
    // The first two dates lie on either side of 2038, where a signed 32-bit count of seconds ends.
    // The third is 500 milliseconds before 1970, or -500: stored as seconds and a fraction, it has
    // to be -1 second plus 500 milliseconds, as rounding towards zero would leave a negative
    // fraction.
    for (const QDateTime& stamp : {QDateTime(QDate(2037, 12, 31), QTime(23, 59, 58, 987)),
                                   QDateTime(QDate(2120, 1, 2), QTime(8, 0, 0, 1)),
                                   QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 500), Qt::UTC)}) {
        SCOPED_TRACE(stamp.toString(Qt::ISODateWithMs).toStdString());
        ASSERT_TRUE(SetFileLastAccessTime(file, stamp));
        EXPECT_EQ(GetFileLastAccessTime(file).toMSecsSinceEpoch(), stamp.toMSecsSinceEpoch());
        // Access and modification time are separate entries; setting the first must not touch the
        // second, even after several rounds on the same file.
        EXPECT_EQ(QFileInfo(file).lastModified(), modified);
    }
    EXPECT_FALSE(SetFileLastAccessTime(path(QStringLiteral("fehlt")), modified));
    EXPECT_FALSE(SetFileLastAccessTime(file, QDateTime()));
}

TEST(FilesPathTexts, DialogFilters)
{
    const QString filter = QStringLiteral("PDF-Dateien|*.pdf;*.fdf|Alle Dateien|*.*");
    // Entries count from 1, a pair of description and masks being one entry. Only the first of
    // several masks gives the extension, and an index past the end gives empty text.
    EXPECT_EQ(GetFilterExt(filter, 1), QStringLiteral("pdf"));
    EXPECT_EQ(GetFilterExt(filter, 2), QStringLiteral("*"));
    EXPECT_EQ(GetFilterExt(filter, 3), QString());
    // The search ignores case and also finds an extension that isn't first in its entry. Empty
    // text finds nothing, although it is part of any mask.
    EXPECT_EQ(FindFilterIndex(filter, QStringLiteral("FDF")), 1);
    EXPECT_EQ(FindFilterIndex(filter, QString()), -1);
    EXPECT_EQ(FindFilterIndex(filter, QStringLiteral("doc")), -1);
    // The extension also stands in the description of entry 2. The result must be the number of
    // the pair, not the position of a piece between the bars.
    EXPECT_EQ(FindFilterIndex(QStringLiteral("Bilder|*.png|Text .txt hier|*.txt"), QStringLiteral("txt")), 2);
    EXPECT_EQ(FindFilterIndex(QStringLiteral("X|*.pdfx"), QStringLiteral("pdf")), 1);  // a substring test
    EXPECT_EQ(toQtFileFilter(filter), QStringLiteral("PDF-Dateien (*.pdf *.fdf);;Alle Dateien (*.*)"));
    // A description that already ends with its masks in brackets doesn't get them a second time.
    EXPECT_EQ(toQtFileFilter(QStringLiteral("Rich Text Format (*.rtf)|*.rtf|Text (*.txt)|*.txt")),
              QStringLiteral("Rich Text Format (*.rtf);;Text (*.txt)"));
}

TEST_F(FilesPaths, ListingFollowsTheAttributeFilter)
{
    touch(QStringLiteral("b.pdf"), "12345");
    touch(QStringLiteral("a.txt"));
    touch(QStringLiteral(".versteckt.pdf"));
    mkdir(QStringLiteral("ordner.pdf"));
    mkdir(QStringLiteral(".git"));
    touch(QStringLiteral("ordner.pdf/c.pdf"));
    touch(QStringLiteral("ordner.pdf/tief/d.pdf"));
    touch(QStringLiteral(".git/e.pdf"));

    QStringList files;
    // Hidden files are listed, while the folder ordner.pdf is left out though its name fits the
    // mask. With false as the last argument the names come without a path; they are sorted first,
    // as the check shouldn't depend on the order on disk.
    ListFiles(path(QStringLiteral("*.pdf")), faAnyFileNoFolders, files, false);
    files.sort();
    EXPECT_EQ(files, (QStringList{QStringLiteral(".versteckt.pdf"), QStringLiteral("b.pdf")}));

    QStringList withFolders;
    // This attribute adds folders to the ordinary files instead of listing folders alone, and
    // hidden entries drop out.
    ListFiles(path(QStringLiteral("*.pdf")), faDirectory, withFolders, true);
    withFolders.sort();
    EXPECT_EQ(withFolders, (QStringList{path(QStringLiteral("b.pdf")), path(QStringLiteral("ordner.pdf"))}));

    QStringList all;
    ListFiles(path(QStringLiteral("*.*")), faAnyFileNoFolders, all, false);
    EXPECT_EQ(all.size(), 3);

    QStringList tree;
    // With true, folders are listed too, the starting one included, and are marked by a trailing
    // slash. The result isn't sorted here, so the order counts: a folder stands before its
    // contents.
    ListFilesRecursive(path(QStringLiteral("ordner.pdf/")), tree, true);
    EXPECT_EQ(tree, (QStringList{path(QStringLiteral("ordner.pdf/")), path(QStringLiteral("ordner.pdf/c.pdf")),
                                 path(QStringLiteral("ordner.pdf/tief/")), path(QStringLiteral("ordner.pdf/tief/d.pdf"))}));
    QStringList everything;
    ListFilesRecursive(path(QString()), everything, false);
    EXPECT_FALSE(everything.contains(path(QStringLiteral(".git/e.pdf"))));
    EXPECT_TRUE(everything.contains(path(QStringLiteral(".versteckt.pdf"))));
    // The five are a.txt, b.pdf, .versteckt.pdf and the two files below ordner.pdf. A hidden
    // folder is skipped with its contents, whereas a hidden file is listed.
    EXPECT_EQ(everything.size(), 5);

    EXPECT_EQ(FindFirstFileName(path(QStringLiteral("b.*"))), QStringLiteral("b.pdf"));
    EXPECT_EQ(FindFirstFileName(path(QStringLiteral("*.doc"))), QString());
    EXPECT_EQ(FileSizeOf(path(QStringLiteral("b.pdf"))), 5);
    // The name may hold wildcards and then stands for a file that fits. With none found the size
    // is -1, which keeps a missing file apart from an empty one.
    EXPECT_EQ(FileSizeOf(path(QStringLiteral("b.p?f"))), 5);
    EXPECT_EQ(FileSizeOf(path(QStringLiteral("*.doc"))), -1);
}

// The mask has to cover the whole text, with "?" for exactly one character and "*" for none or
// more. For "abcbc" and "a*bc", the first "bc" leaves two letters over, so the star must be
// widened to take "bc" itself and let the mask end on the second one.
TEST(FilesPathTexts, MatchesWildcard)
{
    struct Case {
        const char* text;
        const char* mask;
        bool caseSensitive;
        bool matches;
    };
    const Case cases[] = {
        {"Brief.pdf", "*.pdf", true, true},   {"Brief.PDF", "*.pdf", true, false},
        {"Brief.PDF", "*.pdf", false, true},  {"Brief.pdf", "B?ief.*", true, true},
        {"Brief.pdf", "B?f.*", true, false},  {"", "*", true, true},
        {"abc", "a*b*c", true, true},         {"abcbc", "a*bc", true, true},
        {"abcbd", "a*bc", true, false},       {"a", "?", true, true},
        {"ab", "?", true, false},             {"Scan01.tif", "Scan*.tif", true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesWildcard(QString::fromUtf8(c.text), QString::fromUtf8(c.mask), c.caseSensitive), c.matches)
            << c.text << " ~ " << c.mask;
}

TEST_F(FilesPaths, ShortcutsAreNotFollowed)
{
    const QString lnk = touch(QStringLiteral("Brief.pdf.lnk"));
    // A shortcut file gives no target, and a plain name comes back unchanged even though only its
    // .lnk file is there.
    EXPECT_EQ(ResolveShellLink(lnk), QString());
    EXPECT_EQ(ResolveLinkedFileName(path(QStringLiteral("Brief.pdf"))), path(QStringLiteral("Brief.pdf")));
}

// The folder's desktop.ini names the icon and tip; the picture section only when the picture is there.
TEST_F(FilesPaths, FolderIconFileHasThePictureSectionOnlyWithThePicture)
{
    const QString view = QStringLiteral("{BE098140-A513-11D0-A3A4-00C04FD706EC}");
    const QString picture = path(QStringLiteral("logo.jpg"));
    // The round without the picture must come first: the picture lies outside both folders and
    // stays on disk once the second round has made it.
    for (const bool withPicture : {false, true}) {
        SCOPED_TRACE(withPicture);
        const QString folder = path(withPicture ? QStringLiteral("mit") : QStringLiteral("ohne"));
        // The folder has to be there before the call, which returns false for a missing one, as
        // the end of this test shows.
        QDir().mkpath(folder);
        if (withPicture)
            touch(QStringLiteral("logo.jpg"), "jpg");
        EXPECT_TRUE(SetFolderIcon(folder, QStringLiteral("/prog/ixaFolder.ico"), QStringLiteral("Zevara: Tipp"), picture));
        const TMemIniFile ini(folder + QStringLiteral("/desktop.ini"));
        EXPECT_EQ(ini.ReadString(".ShellClassInfo", "IconFile", {}), "/prog/ixaFolder.ico");
        EXPECT_EQ(ini.ReadString(".ShellClassInfo", "IconIndex", {}), "0");
        EXPECT_EQ(ini.ReadString(".ShellClassInfo", "InfoTip", {}), "Zevara: Tipp");
        EXPECT_EQ(ini.SectionExists(view), withPicture);
        if (withPicture) {
            EXPECT_EQ(ini.ReadString(view, "Attributes", {}), "1");
            EXPECT_EQ(ini.ReadString(view, "IconArea_Image", {}), picture);
            EXPECT_EQ(ini.ReadString(view, "IconArea_Text", {}), "0x00000000");
            EXPECT_EQ(ini.ReadString(view, "IconArea_TextBackground", {}), "0xFFFFFFFF");
        }
        EXPECT_EQ(ini.Encoding(), TIniEncoding::Utf16LE) << "as the Windows shell reads it";
    }

    // A present file keeps its other entries and is written also when it was read-only.
    const QString existing = touch(QStringLiteral("alt/desktop.ini"), "[Eigen]\r\nWert=1\r\n");
    SetFileReadOnly(existing, true, false);
    // The file is locked just before, so the entries can get in only if the attribute is dealt
    // with on the way. The old section is read back to show that the file was extended and not
    // replaced.
    EXPECT_TRUE(SetFolderIcon(path(QStringLiteral("alt")), QStringLiteral("/i.ico"), QStringLiteral("Tipp"), {}));
    EXPECT_EQ(TMemIniFile(existing).ReadString("Eigen", "Wert", {}), "1");
    EXPECT_EQ(TMemIniFile(existing).ReadString(".ShellClassInfo", "IconFile", {}), "/i.ico");

    EXPECT_FALSE(SetFolderIcon(path(QStringLiteral("fehlt/tief")), QStringLiteral("/i.ico"), QStringLiteral("Tipp"), {}));
    EXPECT_FALSE(SetFolderIcon(QString(), QStringLiteral("/i.ico"), QStringLiteral("Tipp"), {}));
}

}  // namespace
}  // namespace zv
