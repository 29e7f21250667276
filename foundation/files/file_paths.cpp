#include "foundation/files/file_paths.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "foundation/date_text.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_errors.h"
#include "foundation/res_text.h"
#include "foundation/settings/ini_file.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

ZV_RESTEXT(rsReadOnlyNotChanged, "Dateiattribut \"Schreibschutz\" konnte nicht geändert werden");
ZV_RESTEXT(rsSizeBytes, "%d Byte");
ZV_RESTEXT(rsSizeUnits, "%1.2f %s");
ZV_RESTEXT(rsKB, "KB");
ZV_RESTEXT(rsMB, "MB");
ZV_RESTEXT(rsGB, "GB");
ZV_RESTEXT(rsFileCountSize, "%0:d %1:s / %2:s");
ZV_RESTEXT(rsFileSingular, "Datei");
ZV_RESTEXT(rsFilePlural, "Dateien");
ZV_RESTEXT(rsDateDifference, "%d / %d");
ZV_RESTEXT(rsDateOfDatabase, "DB: ");
ZV_RESTEXT(rsDateOfFile, "File: ");
ZV_RESTEXT(rsNoUniqueFileName, "Im Ordner \"%0:s\" ist kein freier Dateiname möglich, der in %1:d Zeichen passt.");

namespace {

const QChar kSlash = QLatin1Char('/');

QString namePart(const QString& path)
{
    return path.mid(path.lastIndexOf(kSlash) + 1);
}

// The folder part with its trailing "/" (empty for a bare name).
QString folderPart(const QString& path)
{
    return path.left(path.lastIndexOf(kSlash) + 1);
}

QString withDelimiter(const QString& folder)
{
    return folder.endsWith(kSlash) ? folder : folder + kSlash;
}

// A name is taken by a file, a folder or a link (also one whose target is missing).
bool pathTaken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool fitsLimits(const QString& path)
{
    return path.size() <= kMaxPathLength && namePart(path).toUtf8().size() <= kMaxNameBytes;
}

// The first n characters, never splitting a surrogate pair.
QString leftChars(const QString& text, qsizetype n)
{
    if (n <= 0)
        return {};
    if (n >= text.size())
        return text;
    if (text[n - 1].isHighSurrogate())
        --n;
    return text.left(n);
}

// The cleaned absolute form of a path; the canonical form of its longest existing beginning,
// so that links and "." or ".." resolve the same way for existing and new paths.
QString comparablePath(const QString& path)
{
    QString rest;
    QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (!current.isEmpty()) {
        const QString canonical = QFileInfo(current).canonicalFilePath();
        if (!canonical.isEmpty())
            return rest.isEmpty() ? canonical : QDir::cleanPath(canonical + kSlash + rest);
        const qsizetype slash = current.lastIndexOf(kSlash);
        if (slash < 0)
            break;
        rest = rest.isEmpty() ? current.mid(slash + 1) : current.mid(slash + 1) + kSlash + rest;
        current = slash == 0 ? QStringLiteral("/") : current.left(slash);
        if (current == QLatin1String("/") && !QFileInfo::exists(current))
            break;
    }
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

}  // namespace

QString fileExtension(const QString& fileName)
{
    const QString name = namePart(fileName);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

// ---- Unique names, copies and backups

void MakeFileNameUnique(QString& fileName)
{
    if (!pathTaken(fileName) && fitsLimits(fileName))
        return;
    // Only the base name gives way to the number; the folder is never cut.
    const QString folder = folderPart(fileName);
    const QString extension = fileExtension(fileName);
    const QString name = namePart(fileName);
    QString base = name.left(name.size() - extension.size());
    const qsizetype extensionBytes = extension.toUtf8().size();
    for (int n = 1;; ++n) {
        const QString number = QString::number(n);
        const qsizetype room = kMaxPathLength - folder.size() - number.size() - extension.size();
        if (room < 0 || number.size() + extensionBytes > kMaxNameBytes)
            throw EZeError(SafeFormat(LoadResString(rsNoUniqueFileName), {folder.chopped(folder.isEmpty() ? 0 : 1),
                                                                         kMaxPathLength}));
        base = leftChars(base, room);
        while (!base.isEmpty() && base.toUtf8().size() + number.size() + extensionBytes > kMaxNameBytes)
            base = leftChars(base, base.size() - 1);
        const QString candidate = folder + base + number + extension;
        if (!pathTaken(candidate)) {
            fileName = candidate;
            return;
        }
    }
}

QString CreateFileCopy(const QString& fileName, bool move)
{
    const QString extension = fileExtension(fileName);
    QString target = fileName.left(fileName.size() - extension.size()) + QLatin1String("_Copy") + extension;
    MakeFileNameUnique(target);
    const bool done = move ? ShellMoveFile(fileName, target, false, true, false)
                           : CopyFileShowError(fileName, target, true, true);
    return done ? target : QString();
}

QString TildeBackupName(const QString& fileName)
{
    const QString extension = fileExtension(fileName);
    return fileName.left(fileName.size() - extension.size()) + QLatin1String(".~") + extension.mid(1);
}

bool MakeTildeBackup(const QString& fileName, bool move, bool showError)
{
    if (!QFileInfo::exists(fileName))
        return false;
    const QString backup = TildeBackupName(fileName);
    if (pathTaken(backup) && !QFile::remove(backup))
        return false;
    const bool done = move ? ShellMoveFile(fileName, backup, false, true, false)
                           : CopyFileShowError(fileName, backup, true, showError);
    return done && QFileInfo::exists(backup);
}

QString PickFreeOrOldestFile(const QStringList& candidates)
{
    QDateTime best = QDateTime::currentDateTime();
    QString chosen = candidates.value(0);
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (!info.exists())
            return candidate;
        const QDateTime written = info.lastModified();
        if (written < best) {
            best = written;
            chosen = candidate;
        }
    }
    return chosen;
}

bool CopyFileIfNewer(const QString& source, const QString& target, bool showError)
{
    if (!QFileInfo::exists(source) || (QFileInfo::exists(target) && !IsFileNewer(source, target)))
        return false;
    return CopyFileShowError(source, target, true, showError);
}

bool ForceDeleteFile(const QString& fileName)
{
    SetFileReadOnly(fileName, false, true);
    return QFile::remove(fileName);
}

bool RemoveFolderIfEmpty(const QString& folder)
{
    QDir dir(folder);
    if (!dir.exists())
        return false;
    QStringList leftovers;
    const auto entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName().toLower();
        const bool clutter = name == QLatin1String("thumbs.db") || name == QLatin1String("desktop.ini")
                             || fileExtension(name) == QLatin1String(".~pdf");
        if (entry.isDir() || !clutter)
            return false;
        leftovers.append(entry.fileName());
    }
    for (const QString& name : std::as_const(leftovers))
        dir.remove(name);
    // Give a file manager or indexer that still holds the folder a moment to let go.
    QThread::msleep(200);
    return dir.rmdir(dir.absolutePath());
}

bool CreateEmptyFile(const QString& fileName, bool showError)
{
    if (pathTaken(fileName))
        return false;
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return true;
    if (showError)
        MessageDlgText(nullptr, file.errorString() + QLatin1String(": ") + QDir::toNativeSeparators(fileName),
                       TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    return false;
}

bool TestFolderWriteAccess(const QString& folder, bool requireDelete, const QString& testFileName)
{
    const QString testFile = withDelimiter(folder) + testFileName;
    bool created = false;
    try {
        created = CreateEmptyFile(testFile, false);
        if (created)
            SaveTextToFileAnsi(QStringLiteral("Zugriffsrechte"), testFile, true);
    } catch (...) {
        created = false;
    }
    const bool deleted = QFile::remove(testFile);
    return requireDelete ? created && deleted : created;
}

// ---- Path comparison and form

bool SamePath(const QString& path1, const QString& path2)
{
    if (path1 == path2)
        return true;
    if (path1.isEmpty() || path2.isEmpty())
        return false;
    return comparablePath(path1) == comparablePath(path2);
}

bool IsFileInFolder(const QString& fileName, const QString& folder, bool includeSubfolders)
{
    if (fileName.isEmpty() || folder.isEmpty())
        return false;
    const QString folderPath = withDelimiter(comparablePath(folder));
    const QString filePath = comparablePath(fileName);
    if (includeSubfolders)
        return filePath.startsWith(folderPath) && filePath.size() > folderPath.size();
    return folderPart(filePath) == folderPath;
}

bool SameNameExceptNumber(const QString& name1, const QString& name2)
{
    const QString upper1 = namePart(name1).toUpper();
    const QString upper2 = namePart(name2).toUpper();
    if (upper1 == upper2)
        return true;
    const QString extension = fileExtension(upper1);
    if (extension != fileExtension(upper2))
        return false;
    const auto withoutNumber = [&extension](QString name) {
        name.chop(extension.size());
        while (!name.isEmpty() && name.back().isDigit())
            name.chop(1);
        return name;
    };
    return withoutNumber(upper1) == withoutNumber(upper2);
}

bool IsSameFileOrNumbered(const QString& name1, const QString& name2)
{
    if (name1 == name2 || SamePath(name1, name2))
        return true;
    return SamePath(folderPart(comparablePath(name1)), folderPart(comparablePath(name2)))
           && SameNameExceptNumber(name1, name2);
}

bool IsValidFullPath(const QString& text)
{
    if (text.trimmed().isEmpty())
        return false;
    // There are no drive letters or network shares: a ":" or an empty folder name never
    // belongs in a path, and "\" is no separator here but an error of a converted path.
    if (text.contains(QLatin1String("//")))
        return false;
    static const QString forbidden = QStringLiteral("\"*\\<>?|:") + QChar(0x00A8);
    return std::none_of(text.begin(), text.end(),
                        [](QChar c) { return c.unicode() < 32 || forbidden.contains(c); });
}

bool IsFullFileName(const QString& name)
{
    return name.startsWith(kSlash) && fileExtension(name).size() > 1;
}

QString RemoveDoubleBackslashes(const QString& path)
{
    QString result;
    result.reserve(path.size());
    for (const QChar c : path) {
        if (c == kSlash && result.endsWith(kSlash))
            continue;
        result.append(c);
    }
    return result;
}

QString ShortenLongPath(const QString& path)
{
    if (path.size() <= kMaxPathLength)
        return path;
    QString folder = folderPart(path);
    const QString extension = fileExtension(path);
    QString base = namePart(path);
    base.chop(extension.size());
    // Drop the innermost folders, but never the root.
    while (folder.size() + extension.size() > kMaxPathLength && folder.count(kSlash) > 1) {
        folder.chop(1);
        folder = folderPart(folder);
    }
    if (folder.size() + base.size() + extension.size() > kMaxPathLength)
        base = leftChars(base, kMaxPathLength - folder.size() - extension.size());
    return folder + base + extension;
}

QString QuoteIfBlanks(const QString& text)
{
    if (text.contains(QLatin1Char(' ')) && !text.contains(QLatin1Char('"')))
        return QLatin1Char('"') + text + QLatin1Char('"');
    return text;
}

QString ExtractFileExtNoDot(const QString& fileName)
{
    return fileExtension(fileName).mid(1);
}

QString UrlFileName(const QString& url)
{
    return url.mid(url.lastIndexOf(kSlash) + 1);
}

bool IsTemporaryFile(const QString& fileName)
{
    if (namePart(fileName).startsWith(QLatin1Char('~')))
        return true;
    return IsFileInFolder(fileName, GetTempDir(), true);
}

namespace {

// The file-system magic of the volume that holds the path, judged by the path or, when it does
// not exist yet, by the nearest existing folder above it; false when it cannot be read.
bool volumeTypeOf(const QString& path, QString& existing, unsigned long& type)
{
    if (path.isEmpty())
        return false;
    existing = comparablePath(path);
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/"))
        existing = QFileInfo(existing).path();
    struct statfs info {};
    if (statfs(QFile::encodeName(existing).constData(), &info) != 0)
        return false;
    type = static_cast<unsigned long>(info.f_type);
    return true;
}

} // namespace

bool IsNetworkDrive(const QString& path)
{
    QString existing;
    unsigned long type = 0;
    if (!volumeTypeOf(path, existing, type))
        return false;
    switch (type) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x564C:      // NCP
    case 0x73757245:  // Coda
    case 0x5346414F:  // AFS
    case 0x6B414653:  // kAFS
    case 0x00C36400:  // Ceph
    case 0x01021997:  // 9P
        return true;
    default:
        // FUSE and the rest: the mount table names the file system behind the mount.
        return GetPathDriveType(existing) == DRIVE_REMOTE;
    }
}

// ---- Attributes, owner and compression

void CheckFileExists(const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        raiseFileError(rsFileNotFound, fileName);
}

namespace {

constexpr QFile::Permissions kWriteBits =
    QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther;

}  // namespace

bool IsFileReadOnly(const QString& fileName)
{
    const QFileInfo info(fileName);
    return info.exists()
           && !(info.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
}

void SetFileReadOnly(const QString& fileName, bool readOnly, bool showError)
{
    if (!QFileInfo::exists(fileName))
        return;
    const QFile::Permissions current = QFile::permissions(fileName);
    const QFile::Permissions wanted = readOnly ? current & ~kWriteBits : current | QFile::WriteOwner;
    if ((wanted & ~QFile::WriteUser) == (current & ~QFile::WriteUser))
        return;
    if (!QFile::setPermissions(fileName, wanted) && showError)
        MessageDlgText(nullptr, LoadResString(rsReadOnlyNotChanged), TMsgDlgType::mtError,
                       TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

bool IsFileOwner(const QString& fileName, const QString& userName)
{
    const QFileInfo info(fileName);
    return info.exists() && info.owner().compare(userName, Qt::CaseInsensitive) == 0;
}

namespace {

// Of the Linux file systems only Btrfs compresses a file by its inode flag (chattr +c); ext4
// keeps the flag but compresses nothing, so it does not count.
constexpr unsigned long kBtrfsSuperMagic = 0x9123683E;

// The inode flags of an existing file or folder; false when they cannot be read.
bool readInodeFlags(const QString& fileName, int& flags)
{
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

} // namespace

bool VolumeSupportsCompression(const QString& path)
{
    QString existing;
    unsigned long type = 0;
    return volumeTypeOf(path, existing, type) && type == kBtrfsSuperMagic;
}

bool IsFileCompressed(const QString& fileName)
{
    int flags = 0;
    return QFileInfo::exists(fileName) && VolumeSupportsCompression(fileName)
           && readInodeFlags(fileName, flags) && (flags & FS_COMPR_FL) != 0;
}

void SetFileCompressed(const QString& fileName, bool compress)
{
    if (!QFileInfo::exists(fileName) || !VolumeSupportsCompression(fileName)
        || IsFileCompressed(fileName) == compress)
        return;
    const bool readOnly = IsFileReadOnly(fileName);
    if (readOnly)
        SetFileReadOnly(fileName, false, true);
    // Failures are not reported: the file simply keeps its state.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            // Compression on also lifts a "never compress" mark, off sets none.
            flags = compress ? (flags | FS_COMPR_FL) & ~FS_NOCOMP_FL : flags & ~FS_COMPR_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }
    if (readOnly)
        SetFileReadOnly(fileName, true, true);
}

// ---- Dates and sizes

QString FileSizeText(int fileCount, qint64 size)
{
    QString sizeText;
    if (size < 1023) {
        sizeText = SafeFormat(LoadResString(rsSizeBytes), {size});
    } else {
        struct Unit {
            double divisor;
            const ResText& name;
        };
        const Unit unit = size < 1048576LL       ? Unit{1024.0, rsKB}
                          : size < 1073741824LL ? Unit{1048576.0, rsMB}
                                                : Unit{1073741824.0, rsGB};
        sizeText = SafeFormat(LoadResString(rsSizeUnits),
                              {double(size) / unit.divisor, LoadResString(unit.name)});
    }
    if (fileCount <= 0)
        return sizeText;
    const QString noun = FormatCountText(fileCount, LoadResString(rsFileSingular), LoadResString(rsFilePlural));
    return SafeFormat(LoadResString(rsFileCountSize), {fileCount, noun, sizeText});
}

qint64 FileSizeOf(const QString& pathOrMask)
{
    const QString first = FindFirstFileName(pathOrMask);
    if (first.isEmpty())
        return -1;
    const QFileInfo info(folderPart(pathOrMask) + first);
    return info.isDir() ? 0 : info.size();
}

QString GetFileDateText(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return {};
    const QDateTime modified = info.lastModified();
    return modified.isValid() ? DateTimeToText(modified) : QString();
}

QDateTime GetFileLastAccessTime(const QString& fileName)
{
    const QFileInfo info(fileName);
    return info.exists() ? info.lastRead() : QDateTime();
}

bool SetFileLastAccessTime(const QString& fileName, const QDateTime& dateTime)
{
    if (!dateTime.isValid() || fileName.isEmpty())
        return false;
    const qint64 msecs = dateTime.toMSecsSinceEpoch();
    // Floor division keeps times before 1970 on the right second.
    const qint64 seconds = msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000);
    struct timespec times[2] = {};
    times[0].tv_sec = static_cast<time_t>(seconds);
    times[0].tv_nsec = static_cast<long>((msecs - seconds * 1000) * 1000000);
    times[1].tv_nsec = UTIME_OMIT;
    return ::utimensat(AT_FDCWD, QFile::encodeName(fileName).constData(), times, 0) == 0;
}

QDateTime FileTimeToLocalDateTime(qint64 fileTime)
{
    // 100-nanosecond steps from 1601-01-01 to 1970-01-01.
    constexpr qint64 kEpochOffset = 116444736000000000LL;
    if (fileTime < 0)
        return {};
    return QDateTime::fromMSecsSinceEpoch((fileTime - kEpochOffset) / 10000).toLocalTime();
}

bool FileDateMatches(const QString& fileName, const QDateTime& dateTime, int toleranceSeconds,
                     bool showDifference)
{
    const QFileInfo info(fileName);
    // An empty stored date matches no file (an invalid date-time would count as no difference).
    if (!info.exists() || !dateTime.isValid())
        return false;
    const QDateTime modified = info.lastModified();
    const qint64 difference = std::abs(modified.msecsTo(dateTime)) / 1000;
    if (difference <= toleranceSeconds || std::abs(difference - 3600) <= toleranceSeconds)
        return true;
    if (showDifference) {
        const QString text = SafeFormat(LoadResString(rsDateDifference), {difference, toleranceSeconds})
                             + QLatin1Char('\n') + LoadResString(rsDateOfDatabase) + DateTimeToText(dateTime)
                             + QLatin1Char('\n') + LoadResString(rsDateOfFile) + DateTimeToText(modified);
        MessageDlgText(nullptr, text, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    }
    return false;
}

bool FileDatesMatch(const QString& fileName1, const QString& fileName2, int toleranceSeconds,
                    bool showDifference)
{
    const QFileInfo other(fileName2);
    if (!other.exists())
        return false;
    return FileDateMatches(fileName1, other.lastModified(), toleranceSeconds, showDifference);
}

bool IsFileNewer(const QString& fileName1, const QString& fileName2)
{
    const QFileInfo info1(fileName1);
    const QFileInfo info2(fileName2);
    return info1.exists() && info2.exists() && info1.lastModified() > info2.lastModified();
}

// ---- File-dialog filters

QString GetFilterExt(const QString& filter, int index)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    if (index < 1 || 2 * index - 1 >= parts.size())
        return {};
    return parts[2 * index - 1].section(QLatin1Char(';'), 0, 0).mid(2);
}

int FindFilterIndex(const QString& filter, const QString& extension)
{
    if (extension.isEmpty())
        return -1;
    const QString lowerFilter = filter.toLower();
    const QString dotted = QLatin1Char('.') + extension.toLower();
    if (!lowerFilter.contains(dotted))
        return -1;
    const QStringList parts = lowerFilter.split(QLatin1Char('|'));
    for (qsizetype i = 1; i < parts.size(); i += 2) {
        if (parts[i].contains(dotted))
            return int(i / 2 + 1);
    }
    return -1;
}

QString toQtFileFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString masks = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        const QString shown = QLatin1String(" (") + masks + QLatin1Char(')');
        // A description that already shows its masks ("Text (*.txt)") keeps them once.
        entries.append(parts[i].endsWith(shown) ? parts[i] : parts[i] + shown);
    }
    return entries.join(QLatin1String(";;"));
}

// ---- Listing and wildcards

namespace {

int attributesOf(const QFileInfo& entry)
{
    int attributes = 0;
    if (entry.isDir())
        attributes |= faDirectory;
    if (entry.fileName().startsWith(QLatin1Char('.')))
        attributes |= faHidden;
    if (!(entry.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther)))
        attributes |= faReadOnly;
    return attributes;
}

// Calls visit for each entry of the mask's folder matching the mask's name part; stops when
// visit returns false.
template <typename Visit>
void forEachMatch(const QString& mask, Visit visit)
{
    const QString folder = folderPart(mask);
    QString pattern = namePart(mask);
    if (pattern == QLatin1String("*.*"))
        pattern = QStringLiteral("*");
    QDirIterator it(folder.isEmpty() ? QStringLiteral(".") : folder,
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        if (MatchesWildcard(entry.fileName(), pattern, true) && !visit(entry))
            return;
    }
}

}  // namespace

void ListFiles(const QString& mask, int attributes, QStringList& list, bool withFolder)
{
    const QString folder = folderPart(mask);
    constexpr int kSpecial = faHidden | faSysFile | faDirectory;
    forEachMatch(mask, [&](const QFileInfo& entry) {
        if ((attributesOf(entry) & kSpecial & ~attributes) == 0)
            list.append(withFolder ? folder + entry.fileName() : entry.fileName());
        return true;
    });
}

void ListFilesRecursive(const QString& folder, QStringList& list, bool includeFolders)
{
    const QDir dir(folder);
    if (!dir.exists())
        return;
    const QString prefix = withDelimiter(folder);
    if (includeFolders)
        list.append(folder);
    QStringList subfolders;
    QDirIterator it(prefix, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        if (!entry.isDir()) {
            list.append(prefix + entry.fileName());
            continue;
        }
        // Linked folders are not walked: a link back up would never end.
        if (!entry.isSymLink() && !entry.fileName().startsWith(QLatin1Char('.')))
            subfolders.append(prefix + entry.fileName() + kSlash);
    }
    for (const QString& subfolder : std::as_const(subfolders))
        ListFilesRecursive(subfolder, list, includeFolders);
}

QString FindFirstFileName(const QString& mask)
{
    QString first;
    forEachMatch(mask, [&first](const QFileInfo& entry) {
        first = entry.fileName();
        return false;
    });
    return first;
}

bool HasWildcards(const QString& text)
{
    return text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'));
}

bool MatchesWildcard(const QString& text, const QString& mask, bool caseSensitive)
{
    const QString t = caseSensitive ? text : text.toUpper();
    const QString m = caseSensitive ? mask : mask.toUpper();
    qsizetype ti = 0, mi = 0;
    qsizetype starMask = -1, starText = 0;
    while (ti < t.size()) {
        if (mi < m.size() && (m[mi] == QLatin1Char('?') || (m[mi] != QLatin1Char('*') && m[mi] == t[ti]))) {
            ++ti;
            ++mi;
        } else if (mi < m.size() && m[mi] == QLatin1Char('*')) {
            starMask = mi++;
            starText = ti;
        } else if (starMask >= 0) {
            mi = starMask + 1;
            ti = ++starText;
        } else {
            return false;
        }
    }
    while (mi < m.size() && m[mi] == QLatin1Char('*'))
        ++mi;
    return mi == m.size();
}

// ---- Shortcuts and folder customisation

QString ResolveShellLink(const QString&)
{
    return {};
}

QString ResolveLinkedFileName(const QString& fileName)
{
    return fileName;
}

bool SetFolderIcon(const QString& folder, const QString& iconFile, const QString& infoTip, const QString& imageFile)
{
    // The file is what Windows clients of a shared folder read; the hidden and system attributes
    // that make their shell honour it have no counterpart here.
    if (folder.isEmpty())
        return false;
    try {
        const QString fileName = QDir(folder).filePath(QStringLiteral("desktop.ini"));
        const bool existed = QFileInfo::exists(fileName);
        if (existed)
            SetFileReadOnly(fileName, false, false);
        TMemIniFile ini(fileName);
        // The Windows shell reads such a file in its ANSI code page or as UTF-16 with mark.
        if (!existed)
            ini.SetEncoding(TIniEncoding::Utf16LE);
        const QString shellInfo = QStringLiteral(".ShellClassInfo");
        ini.WriteString(shellInfo, QStringLiteral("IconFile"), iconFile);
        ini.WriteInteger(shellInfo, QStringLiteral("IconIndex"), 0);
        ini.WriteString(shellInfo, QStringLiteral("InfoTip"), infoTip);
        if (!imageFile.isEmpty() && QFileInfo(imageFile).isFile()) {
            const QString view = QStringLiteral("{BE098140-A513-11D0-A3A4-00C04FD706EC}");
            ini.WriteInteger(view, QStringLiteral("Attributes"), 1);
            ini.WriteString(view, QStringLiteral("IconArea_Image"), imageFile);
            ini.WriteString(view, QStringLiteral("IconArea_Text"), QStringLiteral("0x00000000"));
            ini.WriteString(view, QStringLiteral("IconArea_TextBackground"), QStringLiteral("0xFFFFFFFF"));
        }
        ini.UpdateFile();
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace zv
