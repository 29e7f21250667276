#include "foundation/settings/program_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrl>

#include "foundation/settings/configuration.h"
#include "foundation/files/file_kinds.h"
#include "foundation/files/file_paths.h"
#include "foundation/settings/ini_file.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/version.h"
#include "foundation/wait_cursor.h"
#include "foundation/web_helpers.h"
#include "foundation/ze_error.h"
#include "foundation/settings/ze_registry.h"

namespace zv {

namespace {

ZV_RESTEXT(rsWorkFolderIsLink, "Das Verzeichnis ist eine Verknüpfung.");
ZV_RESTEXT(rsWorkFolderForeign, "Das Verzeichnis gehört einem anderen Benutzer.");
ZV_RESTEXT(rsWorkFolderNoFallback, "Es konnte kein privates Arbeitsverzeichnis angelegt werden.");

// The word the update query names the kind of installation with.
constexpr char kInstallationKind[] = "Desktop";

const QString kLineBreak = QStringLiteral("\n");

struct KindByExt {
    const char* ext;
    TSystemFileKind kind;
};

constexpr KindByExt kKinds[] = {
    {".rir", sfkArchive},       {".zesl", sfkArchiveSQLite},   {".zeen", sfkArchiveEncrypted},
    {".zecs", sfkArchiveServer}, {".apl", sfkAppl},             {".aplsl", sfkApplSQLite},
    {".aplcs", sfkApplServer},  {".crmac", sfkContact},        {".crmsl", sfkContactSQLite},
    {".crmen", sfkContactEncrypted}, {".crmcs", sfkContactServer}, {".lay", sfkLayout},
    {".zeac", sfkMacro},        {".pas", sfkMacro},            {".zeini", sfkToolup},
    {".zetup", sfkToolup},      {".zefti", sfkExtractedText},  {".dxb", sfkBarLayout},
    {".grd", sfkGridLayout},    {".itm", sfkPickList},         {".lst", sfkList},
};

// The database extensions in the order the lists show them.
constexpr const char* kArchiveExts[] = {".rir", ".zesl", ".zeen", ".zecs"};
constexpr const char* kApplExts[] = {".apl", ".aplsl", ".aplcs"};
constexpr const char* kContactExts[] = {".crmac", ".crmsl", ".crmen", ".crmcs"};

const char* const kDeviceNames[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                    "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                    "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};

QString programFolder()
{
    return WithTrailingSlash(QCoreApplication::applicationDirPath());
}

QString defaultWorkFolder()
{
    return WithTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)) +
           QStringLiteral("Zevara/");
}

void showFolderNotCreated(const QString& folder, const QString& reason)
{
    MessageDlgText(nullptr, SafeFormat(LoadResString(rsFolderNotCreated), {folder}) + kLineBreak + reason,
                   TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
}

// Why an existing work folder may not be used: a link, or a folder of another user. Empty
// when it is fine.
QString workFolderRefusal(const QString& folder)
{
    QString path = folder;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QFileInfo info(path);
    if (info.isSymLink())
        return LoadResString(rsWorkFolderIsLink);
    if (info.exists() && info.ownerId() != uint(geteuid()))
        return LoadResString(rsWorkFolderForeign);
    return {};
}

// A new private folder below the temporary folder, with trailing "/"; empty when none can be
// made.
QString makePrivateFallbackFolder()
{
    QByteArray pattern = QFile::encodeName(GetTempDir() + QStringLiteral("Zevara-XXXXXX"));
    if (!mkdtemp(pattern.data()))
        return {};
    return WithTrailingSlash(QFile::decodeName(pattern));
}

// The path with ".", ".." and links resolved: its longest existing leading part in canonical
// form, the rest cleaned. Empty when an existing part cannot be resolved (a dangling link).
QString resolvedPath(const QString& path)
{
    QString existing = QDir::cleanPath(QDir(QDir::rootPath()).absoluteFilePath(path));
    QStringList rest;
    while (!QFileInfo::exists(existing) && !QFileInfo(existing).isSymLink()) {
        const QFileInfo info(existing);
        if (info.isRoot())
            break;
        rest.prepend(info.fileName());
        existing = info.path();
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty())
        return {};
    if (rest.isEmpty())
        return canonical;
    return (canonical == QLatin1String("/") ? QString() : canonical) + QLatin1Char('/') + rest.join(QLatin1Char('/'));
}

// Whether the resolved path lies in or below the resolved folder.
bool liesInside(const QString& resolved, const QString& resolvedFolder)
{
    if (resolved.isEmpty() || resolvedFolder.isEmpty())
        return false;
    if (resolved == resolvedFolder || resolvedFolder == QLatin1String("/"))
        return true;
    return resolved.startsWith(resolvedFolder + QLatin1Char('/'));
}

[[noreturn]] void raiseNoSystemFile(const QString& fileName)
{
    throw EZeError(SafeFormat(LoadResString(rsNoSystemFile), {fileName, QStringLiteral("Zevara")}));
}

// The extension of an address's file name, with its dot.
QString addressExtension(const QString& url)
{
    const QUrl parsed(url);
    return fileExtension(parsed.isValid() && !parsed.path().isEmpty() ? parsed.path() : url);
}

// A page name taken from an address, cleaned part by part so that its extension stays.
QString cleanPageFileName(const QString& pageName)
{
    const QString ext = fileExtension(pageName);
    const QString base = pageName.left(pageName.size() - ext.size());
    if (ext.size() <= 1)
        return CleanFileName(base, true);
    return CleanFileName(base, true) + QLatin1Char('.') + CleanFileName(ext.mid(1), true);
}

// The home folder of a kind (before the sub-path), or empty for a kind that is not installed.
QString homeFolderOf(int kind, const QString& fileName, const QString& subPath)
{
    const TConfiguration* config = Configuration();
    const QString common = CurrentCommonFilesPath();
    switch (TSystemFileKind(kind)) {
    case sfkArchive:
    case sfkArchiveSQLite:
    case sfkArchiveEncrypted:
    case sfkArchiveServer:
    case sfkAppl:
    case sfkApplSQLite:
    case sfkApplServer:
        return config ? config->DataPathArchives() : common + QStringLiteral("Archive/");
    case sfkLayout:
    case sfkBarLayout:
    case sfkGridLayout:
        return GetLayoutsDir();
    case sfkMacro:
    case sfkToolup:
        if (subPath.isEmpty() &&
            QFileInfo(fileName).fileName().compare(QLatin1String("EventScripting.pas"), Qt::CaseInsensitive) == 0)
            return common + QStringLiteral("Macro/EventScripting/");
        return common + QStringLiteral("Macro/");
    case sfkPickList:
    case sfkList:
        return common;
    case sfkOther:
    case sfkContact:
    case sfkContactSQLite:
    case sfkContactEncrypted:
    case sfkContactServer:
    case sfkExtractedText:
        break;
    }
    return {};
}

}  // namespace

// ---------------------------------------------------------------- folders

bool CreateFolderPath(const QString& folder, QString* reason)
{
    const QString path = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    QString level;
    for (const QString& name : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        level += QLatin1Char('/') + name;
        if (QFileInfo(level).isDir())
            continue;
        if (::mkdir(QFile::encodeName(level).constData(), 0777) != 0 && errno != EEXIST) {
            if (reason)
                *reason = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
    }
    if (QFileInfo(path).isDir())
        return true;
    if (reason)
        *reason = QString::fromLocal8Bit(std::strerror(ENOTDIR));
    return false;
}

QString GetProgramTempDir()
{
    if (WorkFolder.isEmpty())
        WorkFolder = defaultWorkFolder();
    const QString refusal = workFolderRefusal(WorkFolder);
    if (!refusal.isEmpty()) {
        showFolderNotCreated(WorkFolder, refusal);
        const QString fallback = makePrivateFallbackFolder();
        if (fallback.isEmpty()) {
            showFolderNotCreated(GetTempDir(), LoadResString(rsWorkFolderNoFallback));
            return WorkFolder;
        }
        WorkFolder = fallback;
    }
    if (!QFileInfo(WorkFolder).isDir()) {
        QString reason;
        if (!CreateFolderPath(WorkFolder, &reason)) {
            showFolderNotCreated(WorkFolder, reason);
            return WorkFolder;
        }
    }
    QFile::setPermissions(WorkFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString scanSnap = WorkFolder + QStringLiteral("ScanSnap/");
    if (!QFileInfo(scanSnap).isDir())
        QDir().mkpath(scanSnap);
    return WorkFolder;
}

QString GetProcessTempDir(bool create)
{
    const QString folder = GetProgramTempDir() + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('/');
    if (create && !QFileInfo(folder).isDir())
        QDir().mkpath(folder);
    return folder;
}

QString GetSyncCommonFilesPath()
{
    TZeRegistry reg(HKEY_LOCAL_MACHINE, false);
    const QString name = QStringLiteral("SyncCommonFilesPath");
    if (reg.OpenKeyReadOnly(SettingsKey) && reg.ValueExists(name))
        return WithTrailingSlash(reg.ReadString(name, QString()));
    return WithTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) +
           QStringLiteral("Zevara Synchron/");
}

QString GetLayoutsDir()
{
    return CurrentCommonFilesPath() + QStringLiteral("Layouts/");
}

QString GetManualFileName()
{
    const QString translated = ResolveLinkedFileName(programFolder() + LoadResString(rsManualFileName));
    if (QFileInfo::exists(translated))
        return translated;
    return ResolveLinkedFileName(programFolder() + QStringLiteral("Handbuch.pdf"));
}

void ListDatabaseFiles(QStringList& list, bool namesOnly, bool archives, bool applDatabases, bool contactDatabases)
{
    list.clear();
    const TConfiguration* config = Configuration();
    const QString folder = config ? config->DataPathArchives() : CurrentCommonFilesPath() + QStringLiteral("Archive/");
    const QDir dir(folder);
    auto addGroup = [&](bool wanted, const auto& exts) {
        if (!wanted)
            return;
        for (const char* ext : exts) {
            const QStringList names = dir.entryList({QLatin1Char('*') + QLatin1String(ext)},
                                                    QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
            for (const QString& name : names) {
                // The name filter ignores case; a ".RIR" file still belongs to ".rir".
                if (!name.endsWith(QLatin1String(ext), Qt::CaseInsensitive))
                    continue;
                list.append(namesOnly ? name : folder + name);
            }
        }
    };
    addGroup(archives, kArchiveExts);
    addGroup(applDatabases, kApplExts);
    addGroup(contactDatabases, kContactExts);
}

// ---------------------------------------------------------------- system files

int GetSystemFileKind(const QString& fileName, bool followWebShortcut)
{
    QString ext = fileExtension(fileName);
    if (followWebShortcut && IsUrlFile(fileName))
        ext = addressExtension(ReadUrlShortcut(fileName));
    ext = ext.toLower();
    for (const KindByExt& k : kKinds) {
        if (ext == QLatin1String(k.ext))
            return k.kind;
    }
    return sfkOther;
}

bool InstallSystemFile(const QString& fileName, bool move, const QString& subPath)
{
    const int kind = GetSystemFileKind(fileName, true);
    if (kind >= sfkContact && kind <= sfkContactServer)
        return false;

    QString sub = subPath;
    sub.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString home;
    QString targetFolder;
    if (kind == sfkOther) {
        const QString common = CurrentCommonFilesPath();
        if (sub.isEmpty() || !sub.startsWith(common))
            raiseNoSystemFile(fileName);
        home = common;
        targetFolder = sub;
    } else {
        home = homeFolderOf(kind, fileName, sub);
        if (home.isEmpty())
            raiseNoSystemFile(fileName);
        targetFolder = home + sub;
    }
    // The sub-path comes with the file (a tool-up package, a drop): whatever it says, the file
    // stays inside its home folder.
    const QString resolvedFolder = resolvedPath(targetFolder);
    if (!liesInside(resolvedFolder, resolvedPath(home)))
        raiseNoSystemFile(fileName);
    targetFolder = WithTrailingSlash(resolvedFolder);

    if (SamePath(QFileInfo(fileName).absolutePath(), targetFolder))
        throw EZeError(SafeFormat(LoadResString(rsFileAlreadyExists), {fileName}));

    const bool webShortcut = IsUrlFile(fileName);
    const QString url = webShortcut ? ReadUrlShortcut(fileName) : QString();
    const QString targetName =
        webShortcut ? cleanPageFileName(UrlToPageFileName(url, false)) : QFileInfo(fileName).fileName();
    const QString target = targetFolder + targetName;

    if (webShortcut && (kind == sfkMacro || kind == sfkToolup)) {
        // A macro, script or tool-up file runs commands: its address is named before it is fetched.
        if (MessageDlgText(nullptr, SafeFormat(LoadResString(rsFetchProgramFile), {url, target}),
                           TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0,
                           TMsgDlgBtn::mbNo) != mrYes)
            return false;
    }

    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        QString backup = target;
        MakeFileNameUnique(backup);
        const QString question = SafeFormat(LoadResString(rsFileAlreadyExists), {target}) + kLineBreak +
                                 SafeFormat(LoadResString(rsReplaceWithBackup), {QFileInfo(backup).fileName()});
        if (MessageDlgTitled(nullptr, LoadResString(rsOverwriteTitle), question, TMsgDlgType::mtConfirmation,
                             {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) != mrYes)
            return false;
        if (!QFile::rename(target, backup))
            throw EZeError(SafeFormat(LoadResString(rsBackupNotCreated), {backup}));
    }

    if (!QFileInfo(targetFolder).isDir())
        QDir().mkpath(targetFolder);

    if (webShortcut) {
        WaitCursor wait;
        CopyUrlToFile(url, target);
        return false;
    }

    const bool fromOpticalDisc = GetPathDriveType(fileName) == DRIVE_CDROM;
    const bool done = move ? ShellMoveFile(fileName, target, false, true, false)
                           : ShellCopyFile(fileName, target, false, true);
    if (done && fromOpticalDisc)
        SetFileReadOnly(target, false, false);
    return done;
}

// ---------------------------------------------------------------- file names

QString CleanFileName(const QString& text, bool nameOnly)
{
    const TConfiguration* config = Configuration();
    return CleanFileName(text, nameOnly, config ? config->FileNameAllowCharEx : QString());
}

QString CleanFileName(const QString& text, bool nameOnly, const QString& extras)
{
    // In a path "/" separates the levels and a "\" of a tree value becomes one; in a name
    // neither may stay.
    const QChar sep = nameOnly ? QLatin1Char('\\') : QLatin1Char('/');

    QString s = text;
    if (!nameOnly)
        s.replace(QLatin1Char('\\'), QLatin1Char('/'));

    QString kept;
    kept.reserve(s.size());
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u < 32 || u == u'"' || u == u'*' || u == u'<' || u == u'>' || u == u'?' || u == u'|' || u == 0xA8)
            continue;
        if (nameOnly && u == u'/')
            continue;
        if ((u == u'[' || u == u']' || u == u';' || u == u'=') && !extras.contains(c))
            continue;
        kept.append(c);
    }
    s = kept;

    auto replaceAll = [&s](const QString& from, const QString& to) {
        while (s.contains(from))
            s.replace(from, to);
    };
    const QString single(sep);
    replaceAll(single + QLatin1Char(' '), single);
    replaceAll(QLatin1Char(' ') + single, single);
    if (!extras.contains(QLatin1String("ms")))
        replaceAll(QStringLiteral("  "), QStringLiteral(" "));
    replaceAll(single + QLatin1Char('.'), single);
    replaceAll(QLatin1Char('.') + single, single);
    s.remove(QLatin1Char(':'));
    if (nameOnly) {
        s.remove(QLatin1Char('\\'));
        if (!extras.contains(QLatin1Char('.')))
            s.remove(QLatin1Char('.'));
    }
    replaceAll(single + single, single);
    s = s.trimmed();

    // Names that stand for devices on other systems get a "_", so the file can travel. The
    // names compare without case on the text itself: upper-casing could change its length ("ß").
    const QChar slash = QLatin1Char('/');
    // The names are found in a copy: the inserts go into `s`, from the end on, so the positions
    // before each insert stay the copy's.
    const QString original = s;
    QStringView probe(original);
    const qsizetype lastSep = probe.lastIndexOf(slash);
    const qsizetype dot = probe.lastIndexOf(QLatin1Char('.'));
    if (dot > lastSep)
        probe.truncate(dot);
    while (probe.endsWith(slash))
        probe.chop(1);
    qsizetype end = probe.size();
    while (end > 0) {
        const qsizetype start = probe.lastIndexOf(slash, end - 1) + 1;
        const QStringView name = probe.mid(start, end - start);
        for (const char* device : kDeviceNames) {
            if (name.compare(QLatin1String(device), Qt::CaseInsensitive) == 0) {
                s.insert(end, QLatin1Char('_'));
                break;
            }
        }
        end = start - 1;
    }

    if (nameOnly) {
        if (s.isEmpty())
            return QStringLiteral("1");
        return s.left(100);
    }
    return ShortenLongPath(s);
}

QString CleanFileNameKeepExt(const QString& fileName)
{
    const TConfiguration* config = Configuration();
    return CleanFileNameKeepExt(fileName, config ? config->FileNameAllowCharEx : QString());
}

QString CleanFileNameKeepExt(const QString& fileName, const QString& extras)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    QString name = CleanFileName(dot < 0 ? fileName : fileName.left(dot), true, extras);
    if (dot >= 0 && dot + 1 < fileName.size())
        name += u'.' + CleanFileName(fileName.mid(dot + 1), true, extras);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("1");
    return name;
}

QString BuildWebUpdateQuery()
{
    const QStringList kernel = QSysInfo::kernelVersion().split(QLatin1Char('.'));
    const int major = kernel.value(0).toInt();
    const int minor = kernel.value(1).toInt();
    return SafeFormat(QStringLiteral("?Version=%s&Language=%s&Edition=%s&Bit=%s&OS=%d.%d"),
                      {ProgramVersionText(), LoadResString(rsLanguageExt), QString::fromLatin1(kInstallationKind),
                       QStringLiteral("64"), major, minor});
}

}  // namespace zv
