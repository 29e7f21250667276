// Units: zip_archive (packing, unpacking, passwords, limits), file_kinds (archive detection).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <iostream>
#include <memory>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>
#include <zip.h>

#include "foundation/settings/configuration.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_kinds.h"
#include "foundation/files/zip_archive.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

// A plain aggregate, so the tables below can name just the leading fields: {"x.txt", "Inhalt"} is
// a regular file. The pointers refer to string literals and are not owned.
struct TarEntry {
    const char* name;
    QByteArray contents;
    const char* linkTarget = nullptr;  // a symbolic link when set
    unsigned fileType = AE_IFREG;      // AE_IFIFO, AE_IFCHR, ... for an entry without contents
};

// Holds one temporary folder per test and the helpers to fill it, to build archives without the
// code under test, and to look into finished ones. Building with libarchive allows entries that
// ZipFiles would not produce, such as links, pipes or names that climb upwards.
class FilesZip : public ::testing::Test {
protected:
    // Names a place below the temporary folder without creating anything; relative may contain
    // folders.
    QString path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

    // Creates the missing folders first, since QFile does not, and returns the full path for
    // direct use as an argument.
    QString write(const QString& relative, const QByteArray& contents) const
    {
        const QString name = path(relative);
        QDir().mkpath(QFileInfo(name).path());
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return name;
    }

    // A file that cannot be opened gives a marker text rather than empty bytes, so a missing file
    // is not mistaken for an empty one.
    static QByteArray read(const QString& name)
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<fehlt>");
    }

    // Writes an archive with libarchive's writer in the given format and compression.
    QString makeArchive(const QString& relative, int format, int filter, std::initializer_list<TarEntry> entries) const
    {
        const QString name = path(relative);
        // libarchive wants this order: format and filter before opening, then for each entry its
        // header before its data, and closing before freeing.
        archive* writer = archive_write_new();
        archive_write_set_format(writer, format);
        // Without a filter the archive stays uncompressed.
        if (filter != ARCHIVE_FILTER_NONE)
            archive_write_add_filter(writer, filter);
        EXPECT_EQ(archive_write_open_filename(writer, QFile::encodeName(name).constData()), ARCHIVE_OK);
        for (const TarEntry& e : entries) {
            archive_entry* entry = archive_entry_new();
            archive_entry_set_pathname(entry, e.name);
            archive_entry_set_perm(entry, 0644);
            // A link carries its target in the header and has neither size nor data.
            if (e.linkTarget) {
                archive_entry_set_filetype(entry, AE_IFLNK);
                archive_entry_set_symlink(entry, e.linkTarget);
            } else {
                archive_entry_set_filetype(entry, e.fileType);
                // Tar stores the size in the header, ahead of the data, so it must be known before
                // the header is written.
                archive_entry_set_size(entry, e.contents.size());
            }
            archive_write_header(writer, entry);
            if (!e.linkTarget)
                archive_write_data(writer, e.contents.constData(), e.contents.size());
            archive_entry_free(entry);
        }
        // Closing writes the end of the archive; the file is complete only after that.
        archive_write_close(writer);
        archive_write_free(writer);
        return name;
    }

    // The entry names of a ZIP archive and whether each is enciphered with AES-256.
    static QStringList zipEntries(const QString& archiveFile, bool* allAes = nullptr)
    {
        // Names are collected in the order of the archive, which is why tests that depend on a
        // folder walk sort them first.
        QStringList names;
        int error = 0;
        zip_t* z = zip_open(QFile::encodeName(archiveFile).constData(), ZIP_RDONLY, &error);
        // The marker makes a comparison of names fail with a readable reason. allAes is left as it
        // was, so callers set it to false beforehand.
        if (!z)
            return {QStringLiteral("<kein Archiv>")};
        // Starts as true just when there are entries, so an empty archive does not count as
        // enciphered; one entry with another method turns it to false.
        if (allAes)
            *allAes = zip_get_num_entries(z, 0) > 0;
        for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
            zip_stat_t st;
            zip_stat_index(z, zip_uint64_t(i), 0, &st);
            names.append(QString::fromUtf8(st.name));
            if (allAes && st.encryption_method != ZIP_EM_AES_256)
                *allAes = false;
        }
        // Closes the archive without writing and frees it. The names were copied before, since
        // st.name belongs to libzip.
        zip_discard(z);
        return names;
    }

    QTemporaryDir m_dir;
};

TEST_F(FilesZip, ZipFilesAndUnzipRoundTrip)
{
    const QString a = write(QStringLiteral("quelle/Brief.txt"), "Hallo");
    const QString b = write(QStringLiteral("quelle/sub/Bild.png"), QByteArray(5000, 'b'));
    const QString archiveFile = path(QStringLiteral("paket.zip"));
    // The files come from two folders but have different names, so they are stored without
    // folders.
    ZipFiles(archiveFile, {a, b}, 1, false, QString());
    EXPECT_EQ(zipEntries(archiveFile), (QStringList{QStringLiteral("Brief.txt"), QStringLiteral("Bild.png")}));

    // Neither ziel nor ziel/neu exists yet; the call has to create both.
    UnzipFiles(archiveFile, path(QStringLiteral("ziel/neu")), QStringLiteral("*.*"), true, false, nullptr);
    EXPECT_EQ(read(path(QStringLiteral("ziel/neu/Brief.txt"))), QByteArray("Hallo"));
    EXPECT_EQ(read(path(QStringLiteral("ziel/neu/Bild.png"))), QByteArray(5000, 'b'));

    // Files are added to an existing archive; an entry of the same name is skipped with a warning.
    const QString c = write(QStringLiteral("andere/Brief.txt"), "Zweiter");
    const QString d = write(QStringLiteral("andere/Neu.txt"), "neu");
    // Takes the place of the user: answers are queued before the call that asks, and the dialogs
    // shown can be read afterwards.
    test::ScriptedSeams ui;
    ui.answer(mrOk);
    ZipFiles(archiveFile, {c, d}, 0, false, QString());
    // One dialog for two files: the clash of Brief.txt asks, Neu.txt is added without a word. That
    // leaves 2 + 1 = 3 entries.
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].type, TMsgDlgType::mtWarning);
    EXPECT_EQ(ui.dialogs()[0].text, QStringLiteral("\"Brief.txt\" ist in \"%1\" bereits vorhanden.").arg(archiveFile));
    EXPECT_EQ(zipEntries(archiveFile).size(), 3);
}

TEST_F(FilesZip, SameNamesInFolderModeOneKeepTheirFolders)
{
    const QString a = write(QStringLiteral("eins/Brief.txt"), "1");
    const QString b = write(QStringLiteral("zwei/Brief.txt"), "2");
    const QString archiveFile = path(QStringLiteral("paket.zip"));
    // The same mode as in the round trip test, but here the bare names would collide, so both
    // files are stored with their whole path.
    ZipFiles(archiveFile, {a, b}, 1, false, QString());
    // Entry names do not start with a slash: a folder /tmp/abc is stored as tmp/abc.
    const QString stored = QDir::cleanPath(m_dir.path()).mid(1);  // without the leading "/"
    EXPECT_EQ(zipEntries(archiveFile),
              (QStringList{stored + QLatin1String("/eins/Brief.txt"), stored + QLatin1String("/zwei/Brief.txt")}));

    // The fourth argument keeps the stored folders, so the file lands below ziel under its
    // complete former path.
    UnzipFiles(archiveFile, path(QStringLiteral("ziel")), QStringLiteral("*.*"), true, true, nullptr);
    EXPECT_EQ(read(path(QStringLiteral("ziel/") + stored + QLatin1String("/zwei/Brief.txt"))), QByteArray("2"));
}

TEST_F(FilesZip, MissingFileRaisesAndLeavesTheArchive)
{
    const QString archiveFile = path(QStringLiteral("paket.zip"));
    ZipFiles(archiveFile, {write(QStringLiteral("a.txt"), "a")}, 0, false, QString());
    // The bytes are compared, not the list of entries, so even a rewrite with the same contents
    // would be noticed.
    const QByteArray before = read(archiveFile);
    const QString missing = path(QStringLiteral("fehlt.txt"));
    try {
        // The file that exists comes first. It must not have been added when the missing one is
        // met.
        ZipFiles(archiveFile, {write(QStringLiteral("b.txt"), "b"), missing}, 0, false, QString());
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_TRUE(e.message().contains(missing)) << e.message().toStdString();
    }
    EXPECT_EQ(read(archiveFile), before);
}

TEST_F(FilesZip, ProtectedArchivesUseAesAndAskForThePassword)
{
    const QString a = write(QStringLiteral("geheim.txt"), "vertraulich");
    const QString archiveFile = path(QStringLiteral("geheim.zip"));
    // With a password handed in there is no question to answer, so no scripted user is needed yet.
    ZipFiles(archiveFile, {a}, 0, true, QStringLiteral("Kennwort1"));
    bool aes = false;
    zipEntries(archiveFile, &aes);
    EXPECT_TRUE(aes);

    test::ScriptedSeams ui;
    // A wrong password leads to a second prompt rather than an error, and both prompts are counted
    // below.
    ui.answerPassword(QStringLiteral("falsch"));
    ui.answerPassword(QStringLiteral("Kennwort1"));
    UnzipFiles(archiveFile, path(QStringLiteral("ziel")), QStringLiteral("*.*"), false, false, nullptr);
    EXPECT_EQ(read(path(QStringLiteral("ziel/geheim.txt"))), QByteArray("vertraulich"));
    EXPECT_EQ(ui.passwordPrompts().size(), 2u);
}

TEST_F(FilesZip, TraditionalEncryptionIsStillRead)
{
    const QString archiveFile = path(QStringLiteral("alt.zip"));
    int error = 0;
    // Built with libzip directly, because the protected archives ZipFiles makes use AES.
    zip_t* z = zip_open(QFile::encodeName(archiveFile).constData(), ZIP_CREATE, &error);
    ASSERT_NE(z, nullptr);
    static const char text[] = "alte Verschluesselung";
    // libzip does not copy this buffer and reads it as late as zip_close, so it must live until
    // then. The length leaves out the closing zero byte.
    zip_source_t* source = zip_source_buffer(z, text, sizeof text - 1, 0);
    const zip_int64_t index = zip_file_add(z, "alt.txt", source, 0);
    ASSERT_EQ(zip_file_set_encryption(z, zip_uint64_t(index), ZIP_EM_TRAD_PKWARE, "pw"), 0);
    // This is where the archive is written; it also frees z, which must not be used afterwards.
    ASSERT_EQ(zip_close(z), 0);

    test::ScriptedSeams ui;
    ui.answerPassword(QStringLiteral("pw"));
    UnzipFiles(archiveFile, path(QStringLiteral("ziel")), QStringLiteral("*.*"), false, true, nullptr);
    EXPECT_EQ(read(path(QStringLiteral("ziel/alt.txt"))), QByteArray(text));
}

TEST_F(FilesZip, EmptyPasswordAsksTheUser)
{
    const QString a = write(QStringLiteral("a.txt"), "a");
    // passwords holds the replies in the order of the prompts. error is null where the call must
    // return without an exception.
    struct Case {
        const char* name;
        int answer;
        QStringList passwords;
        bool written;
        bool encrypted;
        const char* error;
    };
    // Answering no writes a plain archive and asks for no password. After yes, two equal entries
    // encipher it and two different ones raise. An empty entry at either prompt ends the call
    // quietly, with no archive and no error.
    const Case cases[] = {
        {"no", mrNo, {}, true, false, nullptr},
        {"yes", mrYes, {QStringLiteral("pw"), QStringLiteral("pw")}, true, true, nullptr},
        {"mistyped", mrYes, {QStringLiteral("pw"), QStringLiteral("wp")}, false, false,
         "Passwortwiederholung ist ungültig."},
        {"cancelled", mrYes, {QString()}, false, false, nullptr},
        {"cancelled-second", mrYes, {QStringLiteral("pw"), QString()}, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString archiveFile = path(QString::fromUtf8(c.name) + QLatin1String(".zip"));
        // New for each case, so the dialogs and prompts counted below belong to this case alone.
        test::ScriptedSeams ui;
        ui.answer(c.answer);
        for (const QString& p : c.passwords)
            ui.answerPassword(p);
        try {
            ZipFiles(archiveFile, {a}, 0, true, QString());
            // Reached when nothing was thrown, so a case that expects an error fails here.
            EXPECT_EQ(c.error, nullptr);
        } catch (const EZeError& e) {
            // An exception in a case that expects none is compared with an empty text, and the
            // failure then shows its message.
            EXPECT_EQ(e.message(), QString::fromUtf8(c.error ? c.error : ""));
        }
        EXPECT_EQ(QFileInfo::exists(archiveFile), c.written);
        if (c.written) {
            bool aes = false;
            zipEntries(archiveFile, &aes);
            EXPECT_EQ(aes, c.encrypted);
        }
        // The question comes exactly once in every case, whatever happens at the password prompts.
        ASSERT_EQ(ui.dialogs().size(), 1u);
        const TaskDialogRequest& question = ui.dialogs()[0];
        EXPECT_EQ(question.title, QStringLiteral("Verschlüsseln?"));
        EXPECT_EQ(question.text, QStringLiteral("Möchten Sie die Datei mit einem Passwort schützen?\n(Wenn Sie das "
                                                "Kennwort vergessen, können Sie nicht mehr auf die Daten zugreifen. "
                                                "Das Inhaltsverzeichnis der ZIP ist ohne Kennwort sichtbar.)"));
        // The path of the archive stands in the expandable part, not in the question itself.
        EXPECT_EQ(question.expandedText, archiveFile);
        EXPECT_EQ(question.expandButtonCaption, QStringLiteral("Datei"));
        EXPECT_EQ(question.type, TMsgDlgType::mtConfirmation);
        EXPECT_EQ(question.defaultButton, TMsgDlgBtn::mbNo);
        EXPECT_EQ(question.helpContext, 1523);
        // After a no there is no prompt whose first entry could be read.
        if (c.answer == mrYes) {
            EXPECT_EQ(ui.passwordPrompts().at(0),
                      std::make_pair(QStringLiteral("Verschlüsseln"), QStringLiteral("Neues Passwort eingeben:")));
        }
    }
}

TEST_F(FilesZip, ZipDirectoryStoresRelativePaths)
{
    write(QStringLiteral("quelle/a.txt"), "a");
    write(QStringLiteral("quelle/unter/b.txt"), "b");
    write(QStringLiteral("quelle/.versteckt"), "v");
    const QString archiveFile = path(QStringLiteral("ordner.zip"));
    // Names are stored relative to the folder that is packed, without its own name:
    // quelle/unter/b.txt becomes unter/b.txt. Hidden files are packed as well.
    ZipDirectory(path(QStringLiteral("quelle")), archiveFile, false);
    QStringList entries = zipEntries(archiveFile);
    // Sorted because the order of a folder walk is not fixed; the dot comes before the letters.
    entries.sort();
    EXPECT_EQ(entries, (QStringList{QStringLiteral(".versteckt"), QStringLiteral("a.txt"), QStringLiteral("unter/b.txt")}));

    try {
        // The last argument permits an existing archive. Without it the call must raise instead of
        // adding to or replacing the file.
        ZipDirectory(path(QStringLiteral("quelle")), archiveFile, false);
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("\"%1\" ist bereits vorhanden.").arg(archiveFile));
    }
    write(QStringLiteral("quelle/c.txt"), "c");
    ZipDirectory(path(QStringLiteral("quelle")), archiveFile, true);
    // The three files from before and c.txt.
    EXPECT_EQ(zipEntries(archiveFile).size(), 4);

    // Cancelling through the progress event leaves no archive behind.
    const QString cancelled = path(QStringLiteral("abbruch.zip"));
    // A progress function that returns true asks to stop; this one does so at its first call.
    EXPECT_THROW(ZipDirectory(path(QStringLiteral("quelle")), cancelled, false, [](int) { return true; }), EUserCancel);
    EXPECT_FALSE(QFileInfo::exists(cancelled));
}

TEST_F(FilesZip, UnzipChoosesEntriesByMasks)
{
    const QString archiveFile = makeArchive(QStringLiteral("daten.tgz"), ARCHIVE_FORMAT_TAR_PAX_RESTRICTED,
                                            ARCHIVE_FILTER_GZIP,
                                            {{"Export/Document.adb", "db"}, {"Export/Export.ini", "ini"},
                                             {"Export/Bilder/a.png", "png"}, {"Liesmich.txt", "txt"}});
    // Masks are separated by semicolons and compared with the file name alone, so Document.adb
    // finds Export/Document.adb. With the fourth argument false the folder is dropped and both
    // files lie directly in the target.
    UnzipFiles(archiveFile, path(QStringLiteral("nur")), QStringLiteral("Document.adb;Export.ini"), false, false, nullptr);
    QStringList got = QDir(path(QStringLiteral("nur"))).entryList(QDir::Files);
    got.sort();
    EXPECT_EQ(got, (QStringList{QStringLiteral("Document.adb"), QStringLiteral("Export.ini")}));

    std::vector<int> percents;
    // Here the folders are kept. The mask after the settings leaves entries out, so a.png is
    // missing although *.* chose it.
    UnzipFiles(archiveFile, path(QStringLiteral("ohne")), QStringLiteral("*.*"), true, false, nullptr, QStringLiteral("*.png"),
               [&percents](int p) { percents.push_back(p); return false; });
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("ohne/Export/Export.ini"))));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("ohne/Liesmich.txt"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("ohne/Export/Bilder/a.png"))));
    // Ends the test if the function was never called, since back() needs at least one value.
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100);

    // Stopping reaches the caller as EUserCancel, a different type from the errors of a broken
    // archive.
    EXPECT_THROW(UnzipFiles(archiveFile, path(QStringLiteral("abbruch")), QStringLiteral("*.*"), true, false, nullptr, {},
                            [](int) { return true; }),
                 EUserCancel);

    // A plain gzip file unpacks to the file it holds.
    const QString gz = makeArchive(QStringLiteral("bericht.txt.gz"), ARCHIVE_FORMAT_RAW, ARCHIVE_FILTER_GZIP,
                                   {{"bericht.txt", "Inhalt"}});
    UnzipFiles(gz, path(QStringLiteral("gz")), QStringLiteral("*.*"), false, false, nullptr);
    EXPECT_EQ(read(path(QStringLiteral("gz/bericht.txt"))), QByteArray("Inhalt"));

    try {
        // Plain text under a .zip name: the error must tell which file could not be read.
        UnzipFiles(write(QStringLiteral("kaputt.zip"), "kein Archiv"), path(QStringLiteral("k")), QStringLiteral("*.*"),
                   false, false, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_TRUE(e.message().contains(path(QStringLiteral("kaputt.zip"))));
    }
}

// Pipes and devices are skipped; a chosen file of the same name gets its own contents, not the
// empty ones of the skipped entry before it.
TEST_F(FilesZip, SkippedEntriesNeverTakeAChosenFilesPlace)
{
    struct Case {
        const char* name;
        unsigned skippedType;
    };
    // Both kinds have no contents and lie in the archive before a regular file of the same name.
    const Case cases[] = {{"pipe", AE_IFIFO}, {"geraet", AE_IFCHR}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order carries the test: if the skipped x.txt took part in matching entries to files,
        // the regular x.txt would get its empty contents. y.txt behind them shows that later files
        // are not shifted either.
        const QString archiveFile =
            makeArchive(QString::fromUtf8(c.name) + QLatin1String(".tar"), ARCHIVE_FORMAT_TAR_PAX_RESTRICTED,
                        ARCHIVE_FILTER_NONE,
                        {{"x.txt", {}, nullptr, c.skippedType}, {"x.txt", "Inhalt"}, {"y.txt", "y"}});
        const QString target = path(QStringLiteral("ziel-") + QString::fromUtf8(c.name));
        UnzipFiles(archiveFile, target, QStringLiteral("*.*"), true, false, nullptr);
        EXPECT_EQ(read(target + QLatin1String("/x.txt")), QByteArray("Inhalt"));
        EXPECT_EQ(read(target + QLatin1String("/y.txt")), QByteArray("y"));
    }
}

TEST_F(FilesZip, UnsafeEntriesStopBeforeAnythingIsWritten)
{
    struct Case {
        const char* archive;
        TarEntry unsafe;
    };
    // The first name goes into sub, back to the target and once more up, so it would land beside
    // the target as boese.txt, which is looked for after the loop. The second is absolute, the
    // third is a link that points out.
    const Case cases[] = {
        {"aufwaerts.tar", {"sub/../../boese.txt", "x"}},
        {"absolut.tar", {"/tmp/boese.txt", "x"}},
        {"verweis.tar", {"verweis", {}, "/etc/passwd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        // The harmless entry comes first. It would already be on disk if entries were checked one
        // by one while unpacking.
        const QString archiveFile = makeArchive(QString::fromUtf8(c.archive), ARCHIVE_FORMAT_TAR_PAX_RESTRICTED,
                                                ARCHIVE_FILTER_NONE, {{"harmlos.txt", "ok"}, c.unsafe});
        const QString target = path(QStringLiteral("ziel-") + QString::fromUtf8(c.archive));
        try {
            UnzipFiles(archiveFile, target, QStringLiteral("*.*"), true, false, nullptr);
            ADD_FAILURE() << "no error";
        } catch (const EZeError& e) {
            // The message must name the entry that was refused.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.unsafe.name))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String("Es wurde nichts entpackt.")));
        }
        EXPECT_FALSE(QFileInfo::exists(target + QLatin1String("/harmlos.txt")));
    }
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("boese.txt"))));

    // A folder of the target that links elsewhere does not carry a file out.
    const QString outside = path(QStringLiteral("draussen"));
    QDir().mkpath(outside);
    QDir().mkpath(path(QStringLiteral("ziel")));
    // The entry name sub/x.txt is harmless in itself; it is this link in the target that would
    // lead it to draussen/x.txt.
    QFile::link(outside, path(QStringLiteral("ziel/sub")));
    const QString archiveFile = makeArchive(QStringLiteral("sub.tar"), ARCHIVE_FORMAT_TAR_PAX_RESTRICTED,
                                            ARCHIVE_FILTER_NONE, {{"sub/x.txt", "x"}});
    EXPECT_THROW(UnzipFiles(archiveFile, path(QStringLiteral("ziel")), QStringLiteral("*.*"), true, false, nullptr), EZeError);
    EXPECT_FALSE(QFileInfo::exists(outside + QLatin1String("/x.txt")));
}

// Links already standing in the target are never followed, for the file itself or for a folder
// on the way; the refusal comes before anything is written and names the link.
TEST_F(FilesZip, LinksInTheTargetStopBeforeAnythingIsWritten)
{
    const QString outside = path(QStringLiteral("draussen"));
    const QString secret = write(QStringLiteral("draussen/geheim.txt"), "unberuehrt");
    struct Case {
        const char* name;
        const char* link;     // below the target
        QString linkTarget;
        const char* entry;    // the entry that meets the link
    };
    // Three places for the link: the file itself, a folder with a further folder still to be made
    // behind it, and a link below the real folder a. Checking just the last or just the first part
    // of the path would miss one of them.
    const Case cases[] = {
        {"datei", "geheim.txt", secret, "geheim.txt"},
        {"ordner", "sub", outside, "sub/neu/x.txt"},
        {"tiefer", "a/b", outside, "a/b/x.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = path(QStringLiteral("ziel-") + QString::fromUtf8(c.name));
        const QString link = target + u'/' + QString::fromUtf8(c.link);
        // Creates the target too, and in the third case the real folder a that holds the link.
        QDir().mkpath(QFileInfo(link).path());
        ASSERT_TRUE(QFile::link(c.linkTarget, link));
        const QString archiveFile = makeArchive(QString::fromUtf8(c.name) + QLatin1String(".tar"),
                                                ARCHIVE_FORMAT_TAR_PAX_RESTRICTED, ARCHIVE_FILTER_NONE,
                                                {{"zuerst.txt", "1"}, {c.entry, "boese"}});
        try {
            UnzipFiles(archiveFile, target, QStringLiteral("*.*"), true, false, nullptr);
            ADD_FAILURE() << "no error";
        } catch (const EZeError& e) {
            // The three values go into one arg call, which replaces all markers in one pass, so a
            // percent sign in a path is not taken for a marker.
            EXPECT_EQ(e.message(), QStringLiteral("Der Eintrag \"%1\" des Archivs \"%2\" führt im Zielordner über den "
                                                  "Verweis \"%3\". Es wurde nichts entpackt.")
                                       .arg(QString::fromUtf8(c.entry), archiveFile, link));
        }
        // zuerst.txt lies before the refused entry and must not have been written.
        EXPECT_FALSE(QFileInfo::exists(target + QLatin1String("/zuerst.txt")));
    }
    // Checked after all three cases: the file behind the link has its old contents, and nothing
    // was added to the folder, not even the empty folder neu.
    EXPECT_EQ(read(secret), QByteArray("unberuehrt"));
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("geheim.txt")});
}

// Makes a folder refuse new names and renames (lock) or take them again: write permission off,
// and for root, whom permissions do not stop, the immutable flag. False where the file system
// allows neither.
bool lockFolder(const QString& folder, bool lock)
{
    const QByteArray name = QFile::encodeName(folder);
    ::chmod(name.constData(), lock ? 0555 : 0755);
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        int flags = 0;
        // The flags are read first so that the others are kept. Where the file system does not
        // know them the step is skipped and the write permission alone has to do.
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = lock ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }
    // Unlocking is not tested and always reports true.
    if (!lock)
        return true;
    // Whether the lock works is found out by trying to create a file, not from the results of the
    // calls above, which may fail or have no effect depending on user and file system.
    const QByteArray probe = name + "/.probe";
    const int probeFd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (probeFd < 0)
        return true;
    ::close(probeFd);
    ::unlink(probe.constData());
    // The file could be created, so the folder is not locked. The probe has been removed again.
    return false;
}

// Files move to their places only when all of them do. A folder that appeared meanwhile where a
// later file goes stops the call before any file is moved; a folder that refuses the later file
// when it is moved makes the call put back the files it already replaced.
TEST_F(FilesZip, FilesMoveToTheirPlacesAllOrNone)
{
    // block puts the obstacle in the way of the second file and tells whether it is really there.
    struct Case {
        const char* name;
        std::function<bool(const QString& folder, const QString& place)> block;
    };
    // The first obstacle is a folder in the place of zwei.txt. It holds another folder, so it is
    // not empty and cannot simply be replaced by a rename.
    const Case cases[] = {
        {"ordner", [](const QString&, const QString& place) { return QDir().mkpath(place + QLatin1String("/drin")); }},
        {"gesperrt", [](const QString& folder, const QString&) { return lockFolder(folder, true); }},
    };
    // eins.txt comes before the file that is blocked, so it is the one that has to stay or be put
    // back.
    const QString archiveFile = makeArchive(QStringLiteral("zwei.tar"), ARCHIVE_FORMAT_TAR_PAX_RESTRICTED,
                                            ARCHIVE_FILTER_NONE, {{"eins.txt", "neu"}, {"sub/zwei.txt", "neu"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString old = write(QStringLiteral("ziel-%1/eins.txt").arg(QString::fromUtf8(c.name)), "alt");
        // The path with links resolved, so that the one expected in the message is the same even
        // if the temporary folder is reached through a link.
        const QString target = QFileInfo(old).canonicalPath();
        const QString folder = target + QLatin1String("/sub");
        const QString place = folder + QLatin1String("/zwei.txt");
        bool blocked = false;
        try {
            // The obstacle must appear after unpacking has begun, or it would be found by the
            // checks before it. The call with 100 comes before the files are moved, and returning
            // false lets the work go on.
            UnzipFiles(archiveFile, target, QStringLiteral("*.*"), true, false, nullptr, {}, [&](int percent) {
                if (percent == 100)
                    blocked = c.block(folder, place);
                return false;
            });
            ADD_FAILURE() << "no error";
        } catch (const EZeError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Die Datei \"%1\" aus dem Archiv \"%2\" konnte nicht geschrieben "
                                                  "werden.")
                                       .arg(place, archiveFile));
        }
        // Needed before the checks and before the temporary folder is removed, which a locked
        // folder would prevent. For the case without a lock it changes nothing that matters here.
        lockFolder(folder, false);
        if (!blocked) {
            std::cerr << "The file system here lets no folder refuse a file: case " << c.name << " not tried.\n";
            continue;
        }
        // The replaced file has its old contents again.
        EXPECT_EQ(read(old), QByteArray("alt"));
        // isFile rather than exists, because in the first case a folder stands in this place.
        EXPECT_FALSE(QFileInfo(place).isFile());
        // Hidden names are included, so working files and saved copies left in the target would
        // show up.
        EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  (QStringList{QStringLiteral("eins.txt"), QStringLiteral("sub")}));
    }

    // Once all are moved, the replaced files are gone without a trace; of two entries for one
    // place the later one stays.
    const QString twice = makeArchive(QStringLiteral("doppelt.tar"), ARCHIVE_FORMAT_TAR_PAX_RESTRICTED,
                                      ARCHIVE_FILTER_NONE, {{"a/x.txt", "erster"}, {"b/x.txt", "zweiter"}});
    const QString old = write(QStringLiteral("ziel-doppelt/x.txt"), "alt");
    // Takes the way without errors: the old file is replaced, and the listing below shows that no
    // saved copy of it remains.
    UnzipFiles(twice, QFileInfo(old).path(), QStringLiteral("*.*"), false, false, nullptr);
    EXPECT_EQ(read(old), QByteArray("zweiter"));
    EXPECT_EQ(QDir(QFileInfo(old).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("x.txt")});
}

// The unpacked size is limited by admin.ini [Secure] MaxUnzipSizeMB: declared sizes are refused
// before writing, bytes beyond the limit while writing; either way nothing stays behind, not even
// the target folder this call made or an earlier file it replaced. The limit comes from the
// settings handed in (the main thread's configuration or a worker's snapshot), never from the
// running configuration, which is set here against what each call expects.
TEST_F(FilesZip, UnpackedSizeLimit)
{
    TConfiguration config;
    config.MaxUnzipSizeMB = 1;
    TConfiguration running;
    // running is a local object, so the former configuration must be set again before it goes out
    // of scope; the last line of the test does that.
    TConfiguration* previous = SetConfiguration(&running);
    // One byte more than 1 MB, counted as 1024 * 1024 bytes.
    const QByteArray big(1024 * 1024 + 1, 'z');
    // A tar declares its sizes. The small file comes first and would be on disk if the sizes were
    // not looked at beforehand.
    const QString archiveFile = makeArchive(QStringLiteral("gross.tgz"), ARCHIVE_FORMAT_TAR_PAX_RESTRICTED,
                                            ARCHIVE_FILTER_GZIP, {{"klein.txt", "k"}, {"ordner/gross.bin", big}});
    const QString expected = QStringLiteral("Der Inhalt des Archivs \"%1\" ist größer als die erlaubten 1 MB. Es wurde "
                                            "nichts entpackt.")
                                 .arg(archiveFile);
    // Two levels that do not exist, to check below that both are gone after the refusal and not
    // just the inner one.
    const QString target = path(QStringLiteral("neu/ziel"));
    try {
        UnzipFiles(archiveFile, target, QStringLiteral("*.*"), true, false, &config);
        ADD_FAILURE() << "no error";
    } catch (const EArchiveTooLarge& e) {
        EXPECT_EQ(e.message(), expected);
    }
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("neu"))));

    // A gzip file declares no size: the bytes written count. The file it would replace stays.
    const QString gz = makeArchive(QStringLiteral("gross.bin.gz"), ARCHIVE_FORMAT_RAW, ARCHIVE_FILTER_GZIP,
                                   {{"gross.bin", big}});
    // Lies exactly where the gzip file would unpack to, so a refusal halfway would show as a
    // damaged or missing file.
    const QString old = write(QStringLiteral("alt/gross.bin"), "alt");
    try {
        UnzipFiles(gz, path(QStringLiteral("alt")), QStringLiteral("*.*"), false, false, &config);
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Der Inhalt des Archivs \"%1\" ist größer als die erlaubten 1 MB. Es "
                                              "wurde nichts entpackt.")
                                   .arg(gz));
    }
    EXPECT_EQ(read(old), QByteArray("alt"));
    // No partly written file may remain beside the old one, not even under a hidden name.
    EXPECT_EQ(QDir(path(QStringLiteral("alt"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("gross.bin")});

    // The two limits are exchanged in effect: if the running configuration were consulted, the
    // last unpacking with &config would be refused at 1 MB.
    running.MaxUnzipSizeMB = 1;
    config.MaxUnzipSizeMB = 2;
    // A caller's own smaller limit in bytes holds as well.
    EXPECT_THROW(UnzipFiles(gz, path(QStringLiteral("alt")), QStringLiteral("*.*"), false, false, &config, {}, {},
                            1024 * 1024),
                 EArchiveTooLarge);
    EXPECT_EQ(read(old), QByteArray("alt"));
    // The file has exactly this many bytes and passes, while one byte less was refused above: the
    // limit itself is still allowed.
    UnzipFiles(gz, path(QStringLiteral("alt")), QStringLiteral("*.*"), false, false, &config, {}, {},
               1024 * 1024 + 1);
    EXPECT_EQ(read(old), big);

    // No settings, or a limit below 1, mean 4096 MB.
    config.MaxUnzipSizeMB = 0;
    // Zero in the settings and no settings at all must behave alike.
    const TConfiguration* const withDefault[] = {&config, nullptr};
    for (const TConfiguration* settings : withDefault) {
        // A folder of its own for each run, so the second cannot pass on the file left by the
        // first.
        const QString folder = path(settings ? QStringLiteral("null-mb") : QStringLiteral("ohne-mb"));
        UnzipFiles(gz, folder, QStringLiteral("*.*"), false, false, settings);
        EXPECT_EQ(read(folder + QLatin1String("/gross.bin")), big);
    }
    SetConfiguration(previous);
}

// A caller that counts the entries left out gets those before the one whose declared size would
// pass its own bound, and the rest are left out instead of the archive being refused; the
// settings' limit still refuses the whole archive.
TEST_F(FilesZip, EntriesBeyondTheCallersBoundAreLeftOut)
{
    TConfiguration config;
    // Three files of 60, 60 and 10 bytes, and a folder entry that adds nothing to the sum or to
    // the count of entries left out.
    const QString archiveFile = makeArchive(QStringLiteral("drei.tar"), ARCHIVE_FORMAT_TAR_PAX_RESTRICTED,
                                            ARCHIVE_FILTER_NONE,
                                            {{"a.txt", QByteArray(60, 'a')},
                                             {"ordner/", {}, nullptr, AE_IFDIR},
                                             {"ordner/b.txt", QByteArray(60, 'b')},
                                             {"c.txt", QByteArray(10, 'c')}});
    // A bound, the number of entries it leaves out, and the files that remain, in sorted order.
    const struct {
        qint64 maxBytes;
        int skipped;
        QStringList files;
    } cases[] = {
        {130, 0, {QStringLiteral("a.txt"), QStringLiteral("c.txt"), QStringLiteral("ordner/b.txt")}},
        {119, 2, {QStringLiteral("a.txt")}},
        {59, 3, {}},
    };
    // Bound 130 takes all, as 60 + 60 + 10 = 130. With 119 the second file would make 120, so it
    // is left out, and c.txt as well although 60 + 10 would fit: after the first entry too many
    // nothing more is taken. With 59 not even a.txt fits.
    for (const auto& c : cases) {
        const QString target = path(QStringLiteral("ziel%1").arg(c.maxBytes));
        // Set to -1 so that a result of 0 is known to have been written by the call.
        int skipped = -1;
        // The pointer at the end makes the difference: with it entries are left out, without it a
        // bound that is passed raises EArchiveTooLarge, as in the test before.
        UnzipFiles(archiveFile, target, QStringLiteral("*.*"), true, false, &config, {}, {}, c.maxBytes, &skipped);
        EXPECT_EQ(skipped, c.skipped) << c.maxBytes;
        QStringList files;
        // Goes through all levels and lists files alone, so a folder that was created does not
        // disturb the comparison.
        QDirIterator it(target, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(target).relativeFilePath(it.next());
        // The iterator promises no order.
        files.sort();
        EXPECT_EQ(files, c.files) << c.maxBytes;
    }

    // Now the declared size passes the settings' limit of 1 MB by one byte and also the caller's
    // 10 bytes. The settings decide: the call raises although it was given a counter.
    config.MaxUnzipSizeMB = 1;
    const QString big = makeArchive(QStringLiteral("gross.tar"), ARCHIVE_FORMAT_TAR_PAX_RESTRICTED, ARCHIVE_FILTER_NONE,
                                    {{"gross.bin", QByteArray(1024 * 1024 + 1, 'z')}});
    int skipped = -1;
    EXPECT_THROW(UnzipFiles(big, path(QStringLiteral("gross")), QStringLiteral("*.*"), true, false, &config, {}, {}, 10,
                            &skipped),
                 EArchiveTooLarge);
    // The refusal comes without leaving a target folder.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("gross"))));
}

TEST_F(FilesZip, ArchiveDetection)
{
    const QString zip = path(QStringLiteral("a.zip"));
    ZipFiles(zip, {write(QStringLiteral("a.txt"), "a")}, 0, false, QString());
    const QString tar = makeArchive(QStringLiteral("a.tar"), ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_NONE, {{"x", "x"}});
    const QString tgz = makeArchive(QStringLiteral("a.tgz"), ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_GZIP, {{"x", "x"}});
    const QString gz = makeArchive(QStringLiteral("a.txt.gz"), ARCHIVE_FORMAT_RAW, ARCHIVE_FILTER_GZIP, {{"x", "x"}});
    // A program stub followed by a ZIP archive, as self-extracting archives are built.
    const QString sfx = write(QStringLiteral("setup.exe"), QByteArray("MZ\x90\x00", 4) + QByteArray(3000, '\0') + read(zip));
    // Begins with the same bytes and has the same extension as the self-extracting file, but no
    // archive follows, so neither of the two can be what decides.
    const QString program = write(QStringLiteral("programm.exe"), QByteArray("MZ\x90\x00", 4) + QByteArray(3000, 'p'));
    const QString fake = write(QStringLiteral("text.zip"), "nur Text");
    const QString eml = write(QStringLiteral("brief.eml"), "From: a");

    struct Case {
        QString name;
        bool isArchive;
        bool hasArchiveExt;
    };
    // IsArchiveFile goes by the contents: text.zip is refused and setup.exe accepted.
    // HasArchiveExt accepts text.zip and even a missing .zip, yet tells setup.exe from
    // programm.exe, so for those the extension alone does not settle it.
    const Case cases[] = {
        {zip, true, true},     {tar, true, true},      {tgz, true, true},
        {gz, true, true},      {sfx, true, true},      {program, false, false},
        {fake, false, true},   {eml, false, false},    {path(QStringLiteral("fehlt.zip")), false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsArchiveFile(c.name), c.isArchive) << c.name.toStdString();
        EXPECT_EQ(HasArchiveExt(c.name), c.hasArchiveExt) << c.name.toStdString();
    }
    // A container is an archive or a mail file. The missing .zip is none, although HasArchiveExt
    // accepts its name.
    EXPECT_TRUE(IsContainerFile(zip));
    EXPECT_TRUE(IsContainerFile(eml));
    EXPECT_FALSE(IsContainerFile(program));
    EXPECT_FALSE(IsContainerFile(path(QStringLiteral("fehlt.zip"))));

    // The self-extracting archive also unpacks.
    UnzipFiles(sfx, path(QStringLiteral("sfx")), QStringLiteral("*.*"), false, true, nullptr);
    // 4 + 3000 bytes stand before the archive, so unpacking has to find its start behind them.
    EXPECT_EQ(read(path(QStringLiteral("sfx/a.txt"))), QByteArray("a"));
}

}  // namespace
}  // namespace zv
