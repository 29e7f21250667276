/*
 * Unpacks archives through libarchive and builds ZIP files through libzip, reporting failures as
 * exceptions. Unpacking reads the archive twice: chooseEntries lists the wanted entries and throws
 * if one is a link or points outside the target, then UnzipFiles opens the archive again and
 * writes them in the same order. One PassphraseState serves both passes, so the prompt count runs
 * across them. Packing queues files with addFile, while the data is read and written in closeZip,
 * so the source files must still exist at that point. Handles sit in unique_ptr, so an exception
 * midway frees the reader or discards the unsaved ZIP changes.
 */
#include "foundation/zip_archive.h"

#include <sys/stat.h>

#include <memory>
#include <vector>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <archive.h>
#include <archive_entry.h>
#include <zip.h>

#include "foundation/exceptions.h"
#include "foundation/file_contents.h"
#include "foundation/file_errors.h"
#include "foundation/file_paths.h"
#include "foundation/res_text.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

ZV_RESTEXT(rsEncryptCaption, "Verschlüsseln");
ZV_RESTEXT(rsProtectWithPassword, "Möchten Sie die Datei mit einem Passwort schützen?");
ZV_RESTEXT(rsForgottenPasswordWarning,
           "Wenn Sie das Kennwort vergessen, können Sie nicht mehr auf die Daten zugreifen.");
// Starts with a space because askForPassword appends it directly to the warning sentence, inside
// the same parentheses.
ZV_RESTEXT(rsZipDirectoryVisible, " Das Inhaltsverzeichnis der ZIP ist ohne Kennwort sichtbar.");
ZV_RESTEXT(rsExpandFileCaption, "Datei");
ZV_RESTEXT(rsNewPasswordPrompt, "Neues Passwort eingeben:");
ZV_RESTEXT(rsRepeatPasswordPrompt, "Neues Passwort wiederholen:");
ZV_RESTEXT(rsIsEmpty, "\"%s\" ist leer");
ZV_RESTEXT(rsPasswordWord, "Passwort");
ZV_RESTEXT(rsPasswordRepeatInvalid, "Passwortwiederholung ist ungültig.");
// The numbers in the placeholders are positions in the argument list, counted from 0: callers pass
// the entry name first and the archive second.
ZV_RESTEXT(rsEntryAlreadyInArchive, "\"%0:s\" ist in \"%1:s\" bereits vorhanden.");
ZV_RESTEXT(rsCouldNotOverwrite, "\"%s\" konnte nicht überschrieben werden.");
ZV_RESTEXT(rsArchiveNotReadable, "Das Archiv \"%0:s\" konnte nicht gelesen werden: %1:s");
ZV_RESTEXT(rsArchiveNotWritable, "Das Archiv \"%0:s\" konnte nicht geschrieben werden: %1:s");
ZV_RESTEXT(rsArchiveEntryOutside,
           "Der Eintrag \"%0:s\" des Archivs \"%1:s\" zeigt aus dem Zielordner hinaus. Es wurde nichts entpackt.");
ZV_RESTEXT(rsArchiveEntryLink,
           "Der Eintrag \"%0:s\" des Archivs \"%1:s\" ist ein Verweis. Es wurde nichts entpackt.");
ZV_RESTEXT(rsArchiveFileNotWritable, "Die Datei \"%0:s\" aus dem Archiv \"%1:s\" konnte nicht geschrieben werden.");
ZV_RESTEXT(rsArchivePasswordCaption, "Entschlüsseln");
ZV_RESTEXT(rsArchivePasswordPrompt, "Passwort für \"%s\":");

namespace {

// ---- Reading

struct ArchiveReadDeleter {
    void operator()(archive* a) const { archive_read_free(a); }
};
using ArchiveReader = std::unique_ptr<archive, ArchiveReadDeleter>;

// Asks for the password of protected entries, at most three times per archive.
struct PassphraseState {
    QString archiveFile;
    // Owns the bytes that askPassphrase hands to libarchive as a plain pointer. A local there
    // would be destroyed on return and leave the pointer dangling.
    QByteArray current;
    int asked = 0;
};

// Callback that libarchive runs when it needs a passphrase. Calls one to three show the prompt;
// from the fourth on, asked is already 3 and null is returned. Null, also the result of an empty
// input, means no passphrase, so reading the protected data fails and the caller raises the
// unreadable error.
const char* askPassphrase(archive*, void* data)
{
    auto* state = static_cast<PassphraseState*>(data);
    if (state->asked++ >= 3)
        return nullptr;
    const QString password = InputPassword(LoadResString(rsArchivePasswordCaption),
                                           SafeFormat(LoadResString(rsArchivePasswordPrompt), {state->archiveFile}));
    if (password.isEmpty())
        return nullptr;
    state->current = password.toUtf8();
    return state->current.constData();
}

// The reason text belongs to the reader, so it is copied into the message before unwinding frees
// the reader. It may be null, in which case the message ends without a reason.
[[noreturn]] void raiseUnreadable(const QString& archiveFile, archive* reader)
{
    const char* reason = reader ? archive_error_string(reader) : nullptr;
    throw EZeError(SafeFormat(LoadResString(rsArchiveNotReadable),
                              {archiveFile, reason ? QString::fromUtf8(reason) : QString()}));
}

// Opens the archive and leaves the reader before its first entry. The reader keeps a pointer to
// passphrase, so the caller's state must outlive it; UnzipFiles declares the state first for that
// reason.
ArchiveReader openArchive(const QString& archiveFile, bool forceZip, PassphraseState& passphrase)
{
    ArchiveReader reader(archive_read_new());
    archive_read_support_filter_all(reader.get());
    archive_read_support_format_zip_seekable(reader.get());
    // With forceZip only the ZIP format is registered, so a file of another format fails to be
    // read instead of being unpacked as what it is.
    if (!forceZip) {
        archive_read_support_format_tar(reader.get());
        archive_read_support_format_cab(reader.get());
        archive_read_support_format_7zip(reader.get());
        archive_read_support_format_rar(reader.get());
        archive_read_support_format_rar5(reader.get());
        // A gzip file that holds no archive unpacks to one file.
        if (fileExtension(archiveFile).compare(QLatin1String(".gz"), Qt::CaseInsensitive) == 0)
            archive_read_support_format_raw(reader.get());
    }
    archive_read_set_passphrase_callback(reader.get(), &passphrase, askPassphrase);
    if (archive_read_open_filename(reader.get(), QFile::encodeName(archiveFile).constData(), 64 * 1024)
        != ARCHIVE_OK)
        raiseUnreadable(archiveFile, reader.get());
    return reader;
}

// The entry's name with "/" as separator.
QString entryName(archive* reader, archive_entry* entry, const QString& archiveFile)
{
    // The format is known only once a header has been read, so this must follow
    // archive_read_next_header. Raw data carries no usable entry name, so the name comes from the
    // archive: "notes.txt.gz" gives "notes.txt". Cutting three characters fits because raw is
    // enabled for ".gz" alone.
    if (archive_format(reader) == ARCHIVE_FORMAT_RAW) {
        QString name = QFileInfo(archiveFile).fileName();
        name.chop(3);  // ".gz"
        return name;
    }
    // The UTF-8 form is null when the stored name cannot be converted; the raw bytes are then read
    // in the local encoding.
    const char* utf8 = archive_entry_pathname_utf8(entry);
    QString name = utf8 ? QString::fromUtf8(utf8) : QString::fromLocal8Bit(archive_entry_pathname(entry));
    // climbsOut and the folder handling split on "/" only, so a name such as "..\x" has to be
    // converted before they see it.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name;
}

// Tests a name against a list such as "*.txt; *.md"; spaces around a mask are ignored. An empty
// list matches nothing, so an empty file mask selects no files. "*.*" is handled separately so
// that it also accepts names without a dot.
bool matchesAnyMask(const QString& name, const QString& masks)
{
    for (QString mask : masks.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        mask = mask.trimmed();
        if (mask == QLatin1String("*.*") || MatchesWildcard(name, mask, true))
            return true;
    }
    return false;
}

// True for a name that starts with "/", has a colon as its second character, or contains ".." as a
// whole part. "a/../b" is refused although it would stay inside, while "a..b" passes.
bool climbsOut(const QString& name)
{
    if (name.startsWith(QLatin1Char('/')) || (name.size() >= 2 && name[1] == QLatin1Char(':')))
        return true;
    return name.split(QLatin1Char('/')).contains(QLatin1String(".."));
}

// The name must be exactly what entryName returned, since the second pass finds the entry again by
// comparing it.
struct ChosenEntry {
    QString name;
    bool isFolder = false;
};

// The entries to extract, in archive order, each checked before anything is written.
std::vector<ChosenEntry> chooseEntries(const QString& archiveFile, bool forceZip, const QString& fileMask,
                                       const QString& exclusionMask, qint64& totalSize, PassphraseState& passphrase)
{
    std::vector<ChosenEntry> chosen;
    totalSize = 0;
    ArchiveReader reader = openArchive(archiveFile, forceZip, passphrase);
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        // libarchive's codes get lower with severity, so this stops on failed and fatal results
        // but lets entries with a mere warning through.
        if (status < ARCHIVE_WARN)
            raiseUnreadable(archiveFile, reader.get());
        const QString name = entryName(reader.get(), entry, archiveFile);
        const QString fileName = QFileInfo(name).fileName();
        const auto type = archive_entry_filetype(entry);
        const bool isFolder = type == AE_IFDIR;
        // Masks look at the last name part and apply to files only. Folders are listed whatever
        // the masks say, and files filtered out here are not subject to the checks below.
        if (!isFolder && (!matchesAnyMask(fileName, fileMask)
                          || (!exclusionMask.isEmpty() && matchesAnyMask(fileName, exclusionMask))))
            continue;
        if (climbsOut(name))
            throw EZeError(SafeFormat(LoadResString(rsArchiveEntryOutside), {name, archiveFile}));
        // Hard links have to be asked for separately, because they do not show in the file type.
        // The exception ends the whole extraction, not just this entry.
        if (type == AE_IFLNK || archive_entry_hardlink(entry) != nullptr)
            throw EZeError(SafeFormat(LoadResString(rsArchiveEntryLink), {name, archiveFile}));
        if (!isFolder && type != AE_IFREG)
            continue;  // devices and pipes are never unpacked
        chosen.push_back({name, isFolder});
        // Some formats give no size, which counts as 0 here; the sum serves only as the base for
        // the progress percentage.
        if (!isFolder)
            totalSize += std::max<qint64>(archive_entry_size(entry), 0);
    }
    return chosen;
}

// ---- Writing

struct ZipDeleter {
    // Drops the handle without saving. Every path that leaves before a successful closeZip ends
    // here, so the archive on disk keeps its previous content.
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipDeleter>;

[[noreturn]] void raiseUnwritable(const QString& archiveFile, const QString& reason)
{
    throw EZeError(SafeFormat(LoadResString(rsArchiveNotWritable), {archiveFile, reason}));
}

ZipArchive openZip(const QString& archiveFile)
{
    int error = 0;
    // ZIP_CREATE allows a missing file but opens an existing archive with its entries, so ZipFiles
    // adds to it.
    ZipArchive archive(zip_open(QFile::encodeName(archiveFile).constData(), ZIP_CREATE, &error));
    if (!archive) {
        // Without a handle there is only the numeric code. The text is copied out before
        // zip_error_fini releases the structure it belongs to.
        zip_error_t details;
        zip_error_init_with_code(&details, error);
        const QString reason = QString::fromUtf8(zip_error_strerror(&details));
        zip_error_fini(&details);
        raiseUnwritable(archiveFile, reason);
    }
    return archive;
}

// Adds one file under the entry name; returns its index.
zip_int64_t addFile(zip_t* archive, const QString& archiveFile, const QString& fileName, const QString& name)
{
    if (!QFileInfo(fileName).isFile())
        raiseFileError(rsFileNotFound, fileName);
    // This only describes the source, from offset 0 to the end of the file; the content is read
    // when the archive is closed.
    zip_source_t* source = zip_source_file(archive, QFile::encodeName(fileName).constData(), 0, -1);
    const zip_int64_t index =
        source ? zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) : -1;
    // zip_file_add takes over the source only on success. After a failure it still belongs to this
    // function and must be freed here, whereas freeing it after success would release it twice.
    if (index < 0) {
        if (source)
            zip_source_free(source);
        raiseUnwritable(archiveFile, QString::fromUtf8(zip_strerror(archive)));
    }
    return index;
}

struct ProgressState {
    // Borrowed from the caller, which must keep it alive until closeZip returns. It is called only
    // through callbacks that are registered when an event is set.
    const TAbProgressEvent* event = nullptr;
    bool cancelled = false;
};

// Converts libzip's fraction to percent, so 0.25 is reported as 25. A true result from the event
// means cancel; the flag is kept and the event is not called again.
void reportZipProgress(zip_t*, double done, void* data)
{
    auto* state = static_cast<ProgressState*>(data);
    if (!state->cancelled && (*state->event)(int(done * 100)))
        state->cancelled = true;
}

// A nonzero result makes zip_close stop and fail; closeZip then sees the same flag and raises
// EUserCancel instead of a write error.
int cancelZip(zip_t*, void* data)
{
    return static_cast<ProgressState*>(data)->cancelled ? 1 : 0;
}

// Saves the archive; the file is replaced only once it is complete.
void closeZip(ZipArchive archive, const QString& archiveFile, const ProgressState* progress = nullptr)
{
    // A successful zip_close has already freed the handle, so it must be released from the
    // unique_ptr or zip_discard would run on freed memory. After a failure the handle stays valid,
    // which lets the error text be read before the deleter discards it.
    if (zip_close(archive.get()) == 0) {
        archive.release();
        return;
    }
    if (progress && progress->cancelled)
        throw EUserCancel();
    raiseUnwritable(archiveFile, QString::fromUtf8(zip_strerror(archive.get())));
}

// The stored path: no leading "/" and no "." or ".." parts.
QString strippedPath(const QString& fileName)
{
    // Parts are dropped, not resolved: "/home/a/../b/x.txt" becomes "home/a/b/x.txt".
    QStringList parts;
    for (const QString& part : QDir::fromNativeSeparators(fileName).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part != QLatin1String(".") && part != QLatin1String(".."))
            parts.append(part);
    }
    return parts.join(QLatin1Char('/'));
}

// Asks whether and with which password to protect the archive. False: the user cancelled a
// password prompt and nothing is to be written.
bool askForPassword(const QString& archiveFile, bool& protect, QString& password)
{
    const QString note = LoadResString(rsLanguageCode2) == QLatin1String("DE") ? LoadResString(rsZipDirectoryVisible)
                                                                               : QString();
    const QString text = LoadResString(rsProtectWithPassword) + QLatin1Char('\n') + QLatin1Char('(')
                         + LoadResString(rsForgottenPasswordWarning) + note + QLatin1Char(')');
    const int answer = MessageDlgFull(nullptr, LoadResString(rsEncryptCaption) + QLatin1Char('?'), text,
                                      QDir::toNativeSeparators(archiveFile), QString(), TMsgDlgType::mtConfirmation,
                                      TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp},
                                      TMsgDlgBtn::mbNo, 1523, LoadResString(rsExpandFileCaption));
    // Any answer but Yes means an archive without a password, and true lets the caller go on. Only
    // an empty password input returns false.
    if (answer != mrYes) {
        protect = false;
        return true;
    }
    // The password seam answers an empty text for a cancelled prompt.
    const QString first = InputPassword(LoadResString(rsEncryptCaption), LoadResString(rsNewPasswordPrompt));
    if (first.isEmpty())
        return false;
    const QString second = InputPassword(LoadResString(rsEncryptCaption), LoadResString(rsRepeatPasswordPrompt));
    if (second.isEmpty())
        return false;
    // Differing inputs raise an error instead of asking again. ZipFiles has not opened the archive
    // by then, so nothing has changed.
    if (first != second)
        throw EZeError(LoadResString(rsPasswordRepeatInvalid));
    password = first;
    return true;
}

}  // namespace

void UnzipFiles(const QString& archiveFile, const QString& targetFolder, const QString& fileMask,
                bool restoreFolders, bool forceZip, const QString& exclusionMask, const TAbProgressEvent& progress)
{
    PassphraseState passphrase{archiveFile, {}, 0};
    qint64 totalSize = 0;
    const std::vector<ChosenEntry> chosen =
        chooseEntries(archiveFile, forceZip, fileMask, exclusionMask, totalSize, passphrase);

    if (!QDir().mkpath(targetFolder))
        raiseFileError(sFileNotWritable, targetFolder);
    // The link-free path is available only for an existing folder, so mkpath comes first. The
    // closing "/" makes the later prefix test exact: "/out/" does not match "/out-old/".
    const QString target = QFileInfo(targetFolder).canonicalFilePath() + QLatin1Char('/');

    ArchiveReader reader = openArchive(archiveFile, forceZip, passphrase);
    archive_entry* entry = nullptr;
    std::size_t next = 0;
    qint64 done = 0;
    while (next < chosen.size()) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status < ARCHIVE_WARN)
            raiseUnreadable(archiveFile, reader.get());
        // Walks both sequences in archive order. Entries that were not chosen are passed over, and
        // next advances only on a match, so the loop can end without reading the rest of the
        // archive.
        if (entryName(reader.get(), entry, archiveFile) != chosen[next].name)
            continue;
        const ChosenEntry& chosenEntry = chosen[next++];
        // Without folders only the last name part is kept, so "a/x.txt" and "b/x.txt" go to the
        // same file and the later one replaces the earlier.
        const QString relative = restoreFolders ? chosenEntry.name : QFileInfo(chosenEntry.name).fileName();
        if (chosenEntry.isFolder) {
            if (restoreFolders)
                QDir().mkpath(target + relative);
            continue;
        }
        const QString outName = target + relative;
        // A folder of the target that links elsewhere must not carry the file out.
        if (!QDir().mkpath(QFileInfo(outName).path())
            || !(QFileInfo(QFileInfo(outName).path()).canonicalFilePath() + QLatin1Char('/')).startsWith(target))
            throw EZeError(SafeFormat(LoadResString(rsArchiveEntryOutside), {chosenEntry.name, archiveFile}));
        // Writes to a temporary file that takes the final name in commit. If an error or cancel
        // throws before that, an existing file of this name stays as it was; entries finished
        // earlier remain in the target.
        QSaveFile out(outName);
        if (!out.open(QIODevice::WriteOnly))
            throw EZeError(SafeFormat(LoadResString(rsArchiveFileNotWritable), {outName, archiveFile}));
        char buffer[64 * 1024];
        for (;;) {
            const la_ssize_t n = archive_read_data(reader.get(), buffer, sizeof buffer);
            if (n < 0)
                raiseUnreadable(archiveFile, reader.get());
            if (n == 0)
                break;
            if (out.write(buffer, n) != n)
                throw EZeError(SafeFormat(LoadResString(rsArchiveFileNotWritable), {outName, archiveFile}));
            done += n;
            // With 3 MB of 12 MB written this reports 25. When no sizes are known the total is 0,
            // and 100 is reported instead of dividing by it.
            if (progress && progress(totalSize > 0 ? int(done * 100 / totalSize) : 100))
                throw EUserCancel();
        }
        if (!out.commit())
            throw EZeError(SafeFormat(LoadResString(rsArchiveFileNotWritable), {outName, archiveFile}));
        if (archive_entry_mtime_is_set(entry)) {
            // The time is set after commit, on the finished file. ReadWrite keeps the content,
            // while WriteOnly would truncate it. If the file cannot be opened, it simply keeps its
            // current time.
            QFile written(outName);
            if (written.open(QIODevice::ReadWrite))
                written.setFileTime(QDateTime::fromSecsSinceEpoch(archive_entry_mtime(entry)),
                                    QFileDevice::FileModificationTime);
        }
    }
}

void ZipFiles(const QString& archiveFile, const QStringList& fileNames, int folderMode, bool protect,
              const QString& password)
{
    // Mode 1 decides by the list: 0 stores bare file names, and any other value stores paths.
    // "a/x.txt" with "b/y.txt" gives 0, while "a/x.txt" with "b/x.txt" would collide and gives 2.
    if (folderMode == 1) {
        QSet<QString> names;
        folderMode = 0;
        for (const QString& fileName : fileNames) {
            const QString name = QFileInfo(fileName).fileName();
            if (names.contains(name)) {
                folderMode = 2;
                break;
            }
            names.insert(name);
        }
    }
    QString key = password;
    // A password passed in is used without a prompt. The question comes before openZip, so a
    // cancelled prompt leaves without touching the archive; answering No clears protect and
    // packing continues.
    if (protect && key.isEmpty() && !askForPassword(archiveFile, protect, key))
        return;

    ZipArchive archive = openZip(archiveFile);
    for (const QString& fileName : fileNames) {
        const QString name = folderMode == 0 ? QFileInfo(fileName).fileName() : strippedPath(fileName);
        // Finds entries already in the archive as well as those added earlier in this loop. The
        // user is warned, the existing entry stays and the remaining files are still added.
        if (zip_name_locate(archive.get(), name.toUtf8().constData(), ZIP_FL_ENC_UTF_8) >= 0) {
            MessageDlgText(nullptr, SafeFormat(LoadResString(rsEntryAlreadyInArchive), {name, archiveFile}),
                           TMsgDlgType::mtWarning, TMsgDlgButtons{TMsgDlgBtn::mbOK});
            continue;
        }
        const zip_int64_t index = addFile(archive.get(), archiveFile, fileName, name);
        // Set for each new entry on its own, so entries that were already in the archive keep
        // their state.
        if (protect && zip_file_set_encryption(archive.get(), zip_uint64_t(index), ZIP_EM_AES_256,
                                               key.toUtf8().constData())
                           != 0)
            raiseUnwritable(archiveFile, QString::fromUtf8(zip_strerror(archive.get())));
    }
    closeZip(std::move(archive), archiveFile);
}

void ZipDirectory(const QString& sourceFolder, const QString& archiveFile, bool overwrite,
                  const TAbProgressEvent& progress)
{
    if (QFileInfo::exists(archiveFile)) {
        if (!overwrite)
            throw EZeError(SafeFormat(LoadResString(rsFileAlreadyExists), {archiveFile}));
        // The old file has to go first, because openZip would otherwise open it and add to its
        // entries.
        if (!QFile::remove(archiveFile))
            throw EZeError(SafeFormat(LoadResString(rsCouldNotOverwrite), {archiveFile}));
    }
    const QDir source(sourceFolder);
    ZipArchive archive = openZip(archiveFile);
    // Lists files only, hidden and system ones included, so an empty subfolder leaves no entry.
    // Names are stored relative to the source: for "/data/in", the file "/data/in/sub/a.txt"
    // becomes "sub/a.txt".
    QDirIterator it(sourceFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString fileName = it.next();
        addFile(archive.get(), archiveFile, fileName, source.relativeFilePath(fileName));
    }
    ProgressState state{&progress, false};
    if (progress) {
        // Registered before closeZip because the work to be measured happens there. The 0.01
        // limits reports to steps of about one percent, and state must live until closeZip has
        // returned.
        zip_register_progress_callback_with_state(archive.get(), 0.01, reportZipProgress, nullptr, &state);
        zip_register_cancel_callback_with_state(archive.get(), cancelZip, nullptr, &state);
    }
    closeZip(std::move(archive), archiveFile, &state);
}

}  // namespace zv
