#include "foundation/files/zip_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <archive.h>
#include <archive_entry.h>
#include <zip.h>

#include "foundation/settings/configuration.h"
#include "foundation/exceptions.h"
#include "foundation/files/archive_formats.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_paths.h"
#include "foundation/res_text.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

ZV_RESTEXT(rsProtectWithPassword, "Möchten Sie die Datei mit einem Passwort schützen?");
ZV_RESTEXT(rsForgottenPasswordWarning,
           "Wenn Sie das Kennwort vergessen, können Sie nicht mehr auf die Daten zugreifen.");
ZV_RESTEXT(rsZipDirectoryVisible, " Das Inhaltsverzeichnis der ZIP ist ohne Kennwort sichtbar.");
ZV_RESTEXT(rsExpandFileCaption, "Datei");
ZV_RESTEXT(rsNewPasswordPrompt, "Neues Passwort eingeben:");
ZV_RESTEXT(rsRepeatPasswordPrompt, "Neues Passwort wiederholen:");
ZV_RESTEXT(rsPasswordWord, "Passwort");
ZV_RESTEXT(rsPasswordRepeatInvalid, "Passwortwiederholung ist ungültig.");
ZV_RESTEXT(rsEntryAlreadyInArchive, "\"%0:s\" ist in \"%1:s\" bereits vorhanden.");
ZV_RESTEXT(rsArchiveNotReadable, "Das Archiv \"%0:s\" konnte nicht gelesen werden: %1:s");
ZV_RESTEXT(rsArchiveNotWritable, "Das Archiv \"%0:s\" konnte nicht geschrieben werden: %1:s");
ZV_RESTEXT(rsArchiveEntryOutside,
           "Der Eintrag \"%0:s\" des Archivs \"%1:s\" zeigt aus dem Zielordner hinaus. Es wurde nichts entpackt.");
ZV_RESTEXT(rsArchiveEntryLink,
           "Der Eintrag \"%0:s\" des Archivs \"%1:s\" ist ein Verweis. Es wurde nichts entpackt.");
ZV_RESTEXT(rsArchiveTargetLink, "Der Eintrag \"%0:s\" des Archivs \"%1:s\" führt im Zielordner über den Verweis "
                                "\"%2:s\". Es wurde nichts entpackt.");
ZV_RESTEXT(rsArchiveTooLarge,
           "Der Inhalt des Archivs \"%0:s\" ist größer als die erlaubten %1:d MB. Es wurde nichts entpackt.");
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
    QByteArray current;
    int asked = 0;
};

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

[[noreturn]] void raiseUnreadable(const QString& archiveFile, archive* reader)
{
    const char* reason = reader ? archive_error_string(reader) : nullptr;
    throw EZeError(SafeFormat(LoadResString(rsArchiveNotReadable),
                              {archiveFile, reason ? QString::fromUtf8(reason) : QString()}));
}

ArchiveReader openArchive(const QString& archiveFile, bool forceZip, PassphraseState& passphrase)
{
    ArchiveReader reader(archive_read_new());
    SupportArchiveFormats(reader.get(), forceZip);
    // A gzip file that holds no archive unpacks to one file.
    if (!forceZip && fileExtension(archiveFile).compare(QLatin1String(".gz"), Qt::CaseInsensitive) == 0)
        archive_read_support_format_raw(reader.get());
    archive_read_set_passphrase_callback(reader.get(), &passphrase, askPassphrase);
    if (archive_read_open_filename(reader.get(), QFile::encodeName(archiveFile).constData(), 64 * 1024)
        != ARCHIVE_OK)
        raiseUnreadable(archiveFile, reader.get());
    return reader;
}

// The entry's name with "/" as separator.
QString entryName(archive* reader, archive_entry* entry, const QString& archiveFile)
{
    if (archive_format(reader) == ARCHIVE_FORMAT_RAW) {
        QString name = QFileInfo(archiveFile).fileName();
        name.chop(3);  // ".gz"
        return name;
    }
    const char* utf8 = archive_entry_pathname_utf8(entry);
    QString name = utf8 ? QString::fromUtf8(utf8) : QString::fromLocal8Bit(archive_entry_pathname(entry));
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name;
}

bool matchesAnyMask(const QString& name, const QString& masks)
{
    for (QString mask : masks.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        mask = mask.trimmed();
        if (mask == QLatin1String("*.*") || MatchesWildcard(name, mask, true))
            return true;
    }
    return false;
}

bool climbsOut(const QString& name)
{
    if (name.startsWith(QLatin1Char('/')) || (name.size() >= 2 && name[1] == QLatin1Char(':')))
        return true;
    return name.split(QLatin1Char('/')).contains(QLatin1String(".."));
}

struct ChosenEntry {
    QString name;
    qint64 number = 0;  // place in the archive, counting every entry from 0
    bool isFolder = false;
    qint64 size = 0;    // declared size of a file
};

// Which entries an unpacking takes: the files whose names match the masks (and every folder),
// or only the first file stored under exactly one name.
struct EntryChoice {
    QString fileMask;
    QString exclusionMask;
    const QString* exactName = nullptr;
};

// The entries to extract, in archive order, each checked before anything is written.
std::vector<ChosenEntry> chooseEntries(const QString& archiveFile, bool forceZip, const EntryChoice& choice,
                                       qint64& totalSize, PassphraseState& passphrase)
{
    std::vector<ChosenEntry> chosen;
    totalSize = 0;
    ArchiveReader reader = openArchive(archiveFile, forceZip, passphrase);
    archive_entry* entry = nullptr;
    for (qint64 number = 0;; ++number) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status < ARCHIVE_WARN)
            raiseUnreadable(archiveFile, reader.get());
        const QString name = entryName(reader.get(), entry, archiveFile);
        const QString fileName = QFileInfo(name).fileName();
        const auto type = archive_entry_filetype(entry);
        const bool isFolder = type == AE_IFDIR;
        if (choice.exactName) {
            if (isFolder || name != *choice.exactName)
                continue;
        } else if (!isFolder && (!matchesAnyMask(fileName, choice.fileMask)
                                 || (!choice.exclusionMask.isEmpty() && matchesAnyMask(fileName, choice.exclusionMask)))) {
            continue;
        }
        if (climbsOut(name))
            throw EZeError(SafeFormat(LoadResString(rsArchiveEntryOutside), {name, archiveFile}));
        if (type == AE_IFLNK || archive_entry_hardlink(entry) != nullptr)
            throw EZeError(SafeFormat(LoadResString(rsArchiveEntryLink), {name, archiveFile}));
        if (!isFolder && type != AE_IFREG)
            continue;  // devices and pipes are never unpacked
        const qint64 size = isFolder ? 0 : std::max<qint64>(archive_entry_size(entry), 0);
        chosen.push_back({name, number, isFolder, size});
        totalSize += size;
        if (choice.exactName)
            break;
    }
    return chosen;
}

// ---- Unpacking

int maxUnzipSizeMB(const TConfiguration* settings)
{
    return settings && settings->MaxUnzipSizeMB >= 1 ? settings->MaxUnzipSizeMB : kDefaultMaxUnzipSizeMB;
}

[[noreturn]] void raiseTooLarge(const QString& archiveFile, qint64 limit)
{
    constexpr qint64 kMiB = 1024 * 1024;
    const int megabytes = int((limit + kMiB - 1) / kMiB);
    throw EArchiveTooLarge(SafeFormat(LoadResString(rsArchiveTooLarge), {archiveFile, megabytes}));
}

int totalSizePercent(qint64 done, qint64 total)
{
    return total > 0 ? int(std::min<qint64>(done * 100 / total, 100)) : 100;
}

// Creates a new file under a random hidden name beside `finalName` ("." name "." random suffix),
// open for writing. O_EXCL and O_NOFOLLOW: a name that exists meanwhile, also as a link, is never
// opened. Returns the descriptor and sets `name`, or -1 with errno set.
int createBeside(const QString& finalName, const char* suffix, QByteArray& name)
{
    const QFileInfo info(finalName);
    const QByteArray prefix = QFile::encodeName(info.path() + QStringLiteral("/.") + info.fileName() + u'.');
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix + QByteArray::number(QRandomGenerator::global()->generate(), 36) + suffix;
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// What one call of UnzipFiles writes: the folders it makes and the unpacked files, which wait
// under temporary names beside their places until every entry is written. Unless committed, it
// removes all of it again and puts back the files it replaced, so that a refusal at any point
// leaves the disk as it was.
class UnpackTransaction {
public:
    explicit UnpackTransaction(QString archiveFile) : m_archiveFile(std::move(archiveFile)) {}
    UnpackTransaction(const UnpackTransaction&) = delete;
    UnpackTransaction& operator=(const UnpackTransaction&) = delete;
    ~UnpackTransaction() { rollback(); }

    // Makes the target folder with its missing parents (the caller's path: links in it count).
    // False when it cannot be made or is no folder.
    bool makeTarget(const QString& target)
    {
        QString path;
        for (const QString& part : target.split(u'/', Qt::SkipEmptyParts)) {
            path += u'/' + part;
            if (QFileInfo(path).isDir())
                continue;
            if (!makeFolder(path))
                return false;
        }
        return QFileInfo(target).isDir();
    }

    // Walks from `base` along `relative` to an entry's place: no part may be a link, a part
    // before the last must be a folder, the last a folder for a folder entry and a plain file
    // (which the entry replaces) for a file. With `create` the missing folders are made.
    // Raises the refusal naming the entry.
    void prepareWay(const QString& base, const QString& relative, bool isFolder, const QString& entry, bool create)
    {
        const QStringList parts = relative.split(u'/', Qt::SkipEmptyParts);
        QString path = base;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            path += u'/' + parts[i];
            const bool last = i + 1 == parts.size();
            struct stat st {};
            if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
                if (!create)
                    return;  // nothing below a missing part exists either
                if (last && !isFolder)
                    return;
                if (!makeFolder(path))
                    raiseNotWritable(path);
                continue;
            }
            if (S_ISLNK(st.st_mode))
                throw EZeError(SafeFormat(LoadResString(rsArchiveTargetLink), {entry, m_archiveFile, path}));
            const bool wantsFolder = !last || isFolder;
            if (wantsFolder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
                raiseNotWritable(path);
        }
    }

    // A new empty file beside the entry's place `base`/`relative`, open for writing, that takes
    // the place on commit. An existing file's permissions carry over. Raises naming the file when
    // it cannot be made.
    QFile& createPending(const QString& base, const QString& relative, const QString& entry)
    {
        const QString finalName = base + u'/' + relative;
        QByteArray name;
        const int fd = createBeside(finalName, ".part", name);
        if (fd < 0)
            raiseNotWritable(finalName);
        struct stat st {};
        if (::lstat(QFile::encodeName(finalName).constData(), &st) == 0 && S_ISREG(st.st_mode))
            ::fchmod(fd, st.st_mode & 07777);
        m_pending.push_back({QFile::decodeName(name), finalName, {}, base, relative, entry, std::make_unique<QFile>()});
        QFile& file = *m_pending.back().file;
        if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            raiseNotWritable(finalName);
        }
        return file;
    }

    // Moves every unpacked file to its place, in archive order, and keeps what was made. Every
    // place is checked again first, and the files to be replaced are set aside until the last
    // one is moved, so a failure on the way (raised naming the file) puts them all back.
    void commit()
    {
        for (Pending& p : m_pending) {
            p.file.reset();
            prepareWay(p.base, p.relative, false, p.entry, false);
        }
        for (Pending& p : m_pending)
            setAside(p);
        for (Pending& p : m_pending) {
            if (::rename(QFile::encodeName(p.temp).constData(), QFile::encodeName(p.final).constData()) != 0)
                raiseNotWritable(p.final);
            p.temp.clear();
        }
        for (const Pending& p : m_pending) {
            if (!p.replaced.isEmpty())
                ::unlink(QFile::encodeName(p.replaced).constData());
        }
        m_pending.clear();
        m_folders.clear();
    }

private:
    struct Pending {
        QString temp;      // empty once moved to its place
        QString final;
        QString replaced;  // where the file that stood at `final` waits until the commit ends
        QString base;
        QString relative;
        QString entry;
        std::unique_ptr<QFile> file;
    };

    // Moves the file standing at the pending file's place to a hidden name beside it. Nothing
    // to do when the place is free (also when an earlier entry of the same name set it aside).
    void setAside(Pending& p)
    {
        const QByteArray final = QFile::encodeName(p.final);
        struct stat st {};
        if (::lstat(final.constData(), &st) != 0)
            return;
        QByteArray name;
        const int fd = createBeside(p.final, ".old", name);
        if (fd < 0)
            raiseNotWritable(p.final);
        ::close(fd);
        if (::rename(final.constData(), name.constData()) != 0) {
            ::unlink(name.constData());
            raiseNotWritable(p.final);
        }
        p.replaced = QFile::decodeName(name);
    }

    bool makeFolder(const QString& path)
    {
        if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0)
            return false;
        m_folders.push_back(path);
        return true;
    }

    [[noreturn]] void raiseNotWritable(const QString& fileName) const
    {
        throw EZeError(SafeFormat(LoadResString(rsArchiveFileNotWritable), {fileName, m_archiveFile}));
    }

    // Backwards, so that of two entries with one place the first puts back what stood there.
    void rollback() noexcept
    {
        for (auto it = m_pending.rbegin(); it != m_pending.rend(); ++it) {
            Pending& p = *it;
            p.file.reset();
            const QByteArray final = QFile::encodeName(p.final);
            if (!p.temp.isEmpty())
                ::unlink(QFile::encodeName(p.temp).constData());
            else if (p.replaced.isEmpty())
                ::unlink(final.constData());
            if (!p.replaced.isEmpty())
                ::rename(QFile::encodeName(p.replaced).constData(), final.constData());
        }
        m_pending.clear();
        for (auto it = m_folders.rbegin(); it != m_folders.rend(); ++it)
            ::rmdir(QFile::encodeName(*it).constData());
        m_folders.clear();
    }

    QString m_archiveFile;
    std::vector<Pending> m_pending;
    std::vector<QString> m_folders;  // in the order made
};

// ---- Writing

struct ZipDeleter {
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
    ZipArchive archive(zip_open(QFile::encodeName(archiveFile).constData(), ZIP_CREATE, &error));
    if (!archive) {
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
    zip_source_t* source = zip_source_file(archive, QFile::encodeName(fileName).constData(), 0, -1);
    const zip_int64_t index =
        source ? zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
        if (source)
            zip_source_free(source);
        raiseUnwritable(archiveFile, QString::fromUtf8(zip_strerror(archive)));
    }
    return index;
}

struct ProgressState {
    const TAbProgressEvent* event = nullptr;
    bool cancelled = false;
};

void reportZipProgress(zip_t*, double done, void* data)
{
    auto* state = static_cast<ProgressState*>(data);
    if (!state->cancelled && (*state->event)(int(done * 100)))
        state->cancelled = true;
}

int cancelZip(zip_t*, void* data)
{
    return static_cast<ProgressState*>(data)->cancelled ? 1 : 0;
}

// Saves the archive; the file is replaced only once it is complete.
void closeZip(ZipArchive archive, const QString& archiveFile, const ProgressState* progress = nullptr)
{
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
    if (first != second)
        throw EZeError(LoadResString(rsPasswordRepeatInvalid));
    password = first;
    return true;
}

// UnzipFiles for the entries of the choice. False when the choice names one entry and the
// archive holds no such file; nothing is made then.
bool unzipChosen(const QString& archiveFile, const QString& targetFolder, const EntryChoice& choice,
                 bool restoreFolders, bool forceZip, const TConfiguration* settings, const TAbProgressEvent& progress,
                 qint64 maxBytes, int* skipped)
{
    PassphraseState passphrase{archiveFile, {}, 0};
    qint64 declaredSize = 0;
    std::vector<ChosenEntry> chosen = chooseEntries(archiveFile, forceZip, choice, declaredSize, passphrase);
    if (choice.exactName && chosen.empty())
        return false;
    qint64 limit = qint64(maxUnzipSizeMB(settings)) * 1024 * 1024;
    if (skipped) {
        *skipped = 0;
        if (declaredSize > limit)
            raiseTooLarge(archiveFile, limit);
        if (maxBytes >= 0 && declaredSize > maxBytes) {
            // The caller's bound leaves out the entry that would pass it and every later one.
            qint64 kept = 0;
            auto cut = chosen.begin();
            for (; cut != chosen.end() && kept + cut->size <= maxBytes; ++cut)
                kept += cut->size;
            *skipped = int(std::count_if(cut, chosen.end(), [](const ChosenEntry& e) { return !e.isFolder; }));
            chosen.erase(cut, chosen.end());
            declaredSize = kept;
        }
    }
    if (maxBytes >= 0)
        limit = std::min(limit, maxBytes);
    if (declaredSize > limit)
        raiseTooLarge(archiveFile, limit);
    const auto relativeOf = [restoreFolders](const ChosenEntry& e) {
        return restoreFolders ? e.name : QFileInfo(e.name).fileName();
    };

    // Every entry's way through the target as it stands, before anything is written.
    const QString target = QDir::cleanPath(QFileInfo(targetFolder).absoluteFilePath());
    const QString existingTarget = QFileInfo(target).canonicalFilePath();
    UnpackTransaction unpack(archiveFile);
    if (!existingTarget.isEmpty()) {
        for (const ChosenEntry& e : chosen) {
            if (!e.isFolder || restoreFolders)
                unpack.prepareWay(existingTarget, relativeOf(e), e.isFolder, e.name, false);
        }
    }

    if (!unpack.makeTarget(target))
        raiseFileError(sFileNotWritable, targetFolder);
    const QString base = QFileInfo(target).canonicalFilePath();

    ArchiveReader reader = openArchive(archiveFile, forceZip, passphrase);
    archive_entry* entry = nullptr;
    std::size_t next = 0;
    qint64 done = 0;
    // Entries are found again by their number: a skipped pipe or device may share a chosen
    // file's name.
    for (qint64 number = 0; next < chosen.size(); ++number) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status < ARCHIVE_WARN)
            raiseUnreadable(archiveFile, reader.get());
        if (number != chosen[next].number)
            continue;
        const ChosenEntry& chosenEntry = chosen[next++];
        if (chosenEntry.isFolder && !restoreFolders)
            continue;
        const QString relative = relativeOf(chosenEntry);
        // Checked again as it is made, so that nothing placed meanwhile is followed.
        unpack.prepareWay(base, relative, chosenEntry.isFolder, chosenEntry.name, true);
        if (chosenEntry.isFolder)
            continue;

        const QString outName = base + u'/' + relative;
        QFile& out = unpack.createPending(base, relative, chosenEntry.name);
        char buffer[64 * 1024];
        for (;;) {
            const la_ssize_t n = archive_read_data(reader.get(), buffer, sizeof buffer);
            if (n < 0)
                raiseUnreadable(archiveFile, reader.get());
            if (n == 0)
                break;
            done += n;
            if (done > limit)
                raiseTooLarge(archiveFile, limit);
            if (out.write(buffer, n) != n)
                throw EZeError(SafeFormat(LoadResString(rsArchiveFileNotWritable), {outName, archiveFile}));
            if (progress && progress(totalSizePercent(done, declaredSize)))
                throw EUserCancel();
        }
        if (archive_entry_mtime_is_set(entry))
            out.setFileTime(QDateTime::fromSecsSinceEpoch(archive_entry_mtime(entry)), QFileDevice::FileModificationTime);
        out.close();
        if (out.error() != QFileDevice::NoError)
            throw EZeError(SafeFormat(LoadResString(rsArchiveFileNotWritable), {outName, archiveFile}));
    }
    unpack.commit();
    return true;
}

}  // namespace

void UnzipFiles(const QString& archiveFile, const QString& targetFolder, const QString& fileMask,
                bool restoreFolders, bool forceZip, const TConfiguration* settings, const QString& exclusionMask,
                const TAbProgressEvent& progress, qint64 maxBytes, int* skipped)
{
    unzipChosen(archiveFile, targetFolder, EntryChoice{fileMask, exclusionMask, nullptr}, restoreFolders, forceZip,
                settings, progress, maxBytes, skipped);
}

bool UnzipEntry(const QString& archiveFile, const QString& targetFolder, const QString& entryName, bool forceZip,
                const TConfiguration* settings)
{
    return unzipChosen(archiveFile, targetFolder, EntryChoice{{}, {}, &entryName}, false, forceZip, settings, {}, -1,
                       nullptr);
}

void ZipFiles(const QString& archiveFile, const QStringList& fileNames, int folderMode, bool protect,
              const QString& password)
{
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
    if (protect && key.isEmpty() && !askForPassword(archiveFile, protect, key))
        return;

    ZipArchive archive = openZip(archiveFile);
    for (const QString& fileName : fileNames) {
        const QString name = folderMode == 0 ? QFileInfo(fileName).fileName() : strippedPath(fileName);
        if (zip_name_locate(archive.get(), name.toUtf8().constData(), ZIP_FL_ENC_UTF_8) >= 0) {
            MessageDlgText(nullptr, SafeFormat(LoadResString(rsEntryAlreadyInArchive), {name, archiveFile}),
                           TMsgDlgType::mtWarning, TMsgDlgButtons{TMsgDlgBtn::mbOK});
            continue;
        }
        const zip_int64_t index = addFile(archive.get(), archiveFile, fileName, name);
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
        if (!QFile::remove(archiveFile))
            throw EZeError(SafeFormat(LoadResString(rsCouldNotOverwrite), {archiveFile}));
    }
    const QDir source(sourceFolder);
    ZipArchive archive = openZip(archiveFile);
    QDirIterator it(sourceFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString fileName = it.next();
        addFile(archive.get(), archiveFile, fileName, source.relativeFilePath(fileName));
    }
    ProgressState state{&progress, false};
    if (progress) {
        zip_register_progress_callback_with_state(archive.get(), 0.01, reportZipProgress, nullptr, &state);
        zip_register_cancel_callback_with_state(archive.get(), cancelZip, nullptr, &state);
    }
    closeZip(std::move(archive), archiveFile, &state);
}

}  // namespace zv
