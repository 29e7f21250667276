#include "foundation/platform/shell_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>
#include <QUuid>

#include "foundation/platform/accounts.h"
#include "foundation/addresses.h"
#include "foundation/platform/desktop_entry.h"
#include "foundation/platform/file_printing.h"
#include "foundation/files/file_errors.h"
#include "foundation/platform/mount_table.h"
#include "foundation/res_text.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"

extern char** environ;

namespace zv {

ZV_RESTEXT(rsProgressCopyFile, "Dokumentdatei kopieren");
ZV_RESTEXT(rsProgressMoveFile, "Dokumentdatei verschieben");
ZV_RESTEXT(rsProgressDeleteFiles, "Dateien löschen");
ZV_RESTEXT(rsFileError, "\"%s\": %s");
ZV_RESTEXT(rsConfirmReplace, "Die Datei \"%s\" ist bereits vorhanden. Soll sie ersetzt werden?");
ZV_RESTEXT(rsConfirmDeleteOne, "Soll \"%s\" endgültig gelöscht werden?");
ZV_RESTEXT(rsConfirmDeleteMany, "Sollen diese %d Elemente endgültig gelöscht werden?");
ZV_RESTEXT(rsConfirmTrashOne, "Soll \"%s\" in den Papierkorb verschoben werden?");
ZV_RESTEXT(rsConfirmTrashMany, "Sollen diese %d Elemente in den Papierkorb verschoben werden?");
ZV_RESTEXT(rsVerbNotAvailable, "Der Befehl \"%s\" ist für \"%s\" nicht verfügbar.");
ZV_RESTEXT(rsCannotOpen, "\"%s\" kann nicht geöffnet werden.");

namespace {

struct LastError {
    int code = 0;
    QString message;
};

thread_local LastError lastError;

void setLastError(int code, const QString& file)
{
    lastError.code = code;
    lastError.message = SafeFormat(LoadResString(rsFileError), {file, GetSystemErrorText(code)});
}

int errnoOr(int fallback)
{
    return errno != 0 ? errno : fallback;
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

bool entryExists(const QString& path)
{
    struct stat info {};
    return ::lstat(encoded(path).constData(), &info) == 0;
}

bool isDirectory(const QString& path)
{
    struct stat info {};
    return ::stat(encoded(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

QString nameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

// Renames without ever replacing an existing target (EEXIST then), in one step where the file
// system can; elsewhere a second hard link is made and the first removed, which fails just the
// same for a taken name. Returns 0 or the errno.
int renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errnoOr(EIO);
    if (::link(from.constData(), to.constData()) != 0)
        return errnoOr(EIO);
    if (::unlink(from.constData()) != 0) {
        const int error = errnoOr(EIO);
        ::unlink(to.constData());
        return error;
    }
    return 0;
}

// Renames, replacing an existing target only when asked. Returns 0 or the errno.
int renameEntry(const QByteArray& from, const QByteArray& to, bool replace)
{
    if (!replace)
        return renameNoReplace(from, to);
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errnoOr(EIO);
}

// Copies one file's content under a temporary name beside the target and renames it into
// place once complete, keeping the source's permissions and times; without replace a target
// that appeared meanwhile is kept and the copy fails with EEXIST. Returns 0 or the errno;
// failedPath names the file the error concerns.
int copyFileContent(const QString& source, const QString& target, QString& failedPath, bool replace = true)
{
    failedPath = source;
    const int in = ::open(encoded(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errnoOr(EIO);
    struct stat info {};
    if (::fstat(in, &info) != 0) {
        const int error = errnoOr(EIO);
        ::close(in);
        return error;
    }
    failedPath = target;
    QByteArray temp = encoded(folderOf(target) + QLatin1String("/.~") + nameOf(target)
                              + QLatin1String(".XXXXXX"));
    const int out = ::mkstemp(temp.data());
    if (out < 0) {
        const int error = errnoOr(EIO);
        ::close(in);
        return error;
    }
    int error = 0;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = errnoOr(EIO);
            failedPath = source;
            break;
        }
        if (got == 0)
            break;
        ssize_t done = 0;
        while (done < got) {
            const ssize_t put = ::write(out, buffer.data() + done, size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0) {
                error = errnoOr(EIO);
                break;
            }
            done += put;
        }
        if (error != 0)
            break;
    }
    if (error == 0 && ::fchmod(out, info.st_mode & 07777) != 0)
        error = errnoOr(EIO);
    if (error == 0) {
        const timespec times[2] = {info.st_atim, info.st_mtim};
        ::futimens(out, times);
    }
    if (error == 0 && ::fsync(out) != 0)
        error = errnoOr(EIO);
    ::close(in);
    if (::close(out) != 0 && error == 0)
        error = errnoOr(EIO);
    if (error == 0)
        error = renameEntry(temp, encoded(target), replace);
    if (error != 0)
        ::unlink(temp.constData());
    return error;
}

// Copies a file, a link or a whole folder; an existing file target is replaced.
int copyEntry(const QString& source, const QString& target, QString& failedPath)
{
    struct stat info {};
    if (::lstat(encoded(source).constData(), &info) != 0) {
        failedPath = source;
        return errnoOr(ENOENT);
    }
    if (S_ISLNK(info.st_mode)) {
        failedPath = target;
        const QByteArray link = encoded(QFile::symLinkTarget(source));
        ::unlink(encoded(target).constData());
        return ::symlink(link.constData(), encoded(target).constData()) == 0 ? 0 : errnoOr(EIO);
    }
    if (!S_ISDIR(info.st_mode))
        return copyFileContent(source, target, failedPath);
    if (!isDirectory(target) && ::mkdir(encoded(target).constData(), info.st_mode & 07777) != 0) {
        failedPath = target;
        return errnoOr(EIO);
    }
    const QStringList children = QDir(source).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& child : children) {
        const int error = copyEntry(source + QLatin1Char('/') + child,
                                    target + QLatin1Char('/') + child, failedPath);
        if (error != 0)
            return error;
    }
    return 0;
}

// Whether a path the trash reported lies in the "files" folder of a trash folder ("Trash" in
// the data home, ".Trash-<uid>" or ".Trash/<uid>" at the top of another file system). When the
// trash folder cannot be set up, Qt still reports success and leaves the entry in a folder
// "files" below the working directory.
bool liesInTrashFolder(const QString& pathInTrash)
{
    const QFileInfo info(pathInTrash);
    if (!info.isAbsolute())
        return false;
    const QDir filesDir = info.absoluteDir();
    if (filesDir.dirName() != QLatin1String("files"))
        return false;
    QDir trashDir = filesDir;
    if (!trashDir.cdUp())
        return false;
    const QString trashName = trashDir.dirName();
    if (trashName == QLatin1String("Trash") || trashName.startsWith(QLatin1String(".Trash-")))
        return true;
    return trashDir.cdUp() && trashDir.dirName() == QLatin1String(".Trash");
}

int removeEntry(const QString& path, bool toTrash)
{
    errno = 0;
    if (toTrash) {
        QString pathInTrash;
        if (!QFile::moveToTrash(path, &pathInTrash))
            return errnoOr(EACCES);
        if (liesInTrashFolder(pathInTrash))
            return 0;
        // Not in a trash: put the entry back where it was and report the failure.
        ::rename(encoded(pathInTrash).constData(), encoded(path).constData());
        return EACCES;
    }
    struct stat info {};
    if (::lstat(encoded(path).constData(), &info) != 0)
        return errnoOr(ENOENT);
    if (!S_ISDIR(info.st_mode))
        return ::unlink(encoded(path).constData()) == 0 ? 0 : errnoOr(EIO);
    return QDir(path).removeRecursively() ? 0 : errnoOr(EACCES);
}

// Moves by renaming, or across file systems by copying and removing the source. Without
// replace an existing target is never replaced, not even one that appears while moving
// (EEXIST).
int moveEntry(const QString& source, const QString& target, QString& failedPath, bool replace)
{
    failedPath = source;
    const int renamed = renameEntry(encoded(source), encoded(target), replace);
    if (renamed != EXDEV)
        return renamed;
    struct stat info {};
    const bool plainFile = ::lstat(encoded(source).constData(), &info) == 0 && S_ISREG(info.st_mode);
    const int error = plainFile && !replace ? copyFileContent(source, target, failedPath, false)
                                            : copyEntry(source, target, failedPath);
    if (error != 0)
        return error;
    failedPath = source;
    return removeEntry(source, false);
}

// The file operations with the shell's manners: a progress window, questions before
// replacing, error messages only when asked.
class ShellOperation {
public:
    enum class Replace { Yes, Skip, Abort };

    ShellOperation(const ResText& title, bool ask, bool showErrors, bool silent)
        : m_title(title), m_ask(ask), m_showErrors(showErrors), m_silent(silent)
    {
    }

    void start(int count)
    {
        if (!m_silent)
            m_progress = CreateProgressWindow(LoadResString(m_title), {}, count, true, true);
    }

    // Shows the entry being worked on; false when the user cancelled.
    bool step(const QString& path)
    {
        if (!m_progress)
            return true;
        m_progress->SetLabelBottomMinimize(path);
        m_progress->Step();
        if (m_progress->CheckUserCancel())
            m_aborted = true;
        return !m_aborted;
    }

    Replace confirmReplace(const QString& target)
    {
        if (!m_ask)
            return Replace::Yes;
        const int answer = MessageDlgText(
            nullptr, SafeFormat(LoadResString(rsConfirmReplace), {target}),
            TMsgDlgType::mtConfirmation,
            TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}, 0,
            TMsgDlgBtn::mbYes);
        if (answer == mrYes)
            return Replace::Yes;
        if (answer == mrNo)
            return Replace::Skip;
        m_aborted = true;
        return Replace::Abort;
    }

    void fail(int code, const QString& path)
    {
        m_failed = true;
        setLastError(code, path);
        if (m_showErrors)
            MessageDlgText(nullptr, lastError.message, TMsgDlgType::mtError,
                           TMsgDlgButtons{TMsgDlgBtn::mbOK});
    }

    // Copies or moves one entry to its target, asking first when the target exists.
    void transfer(const QString& source, const QString& target, bool move)
    {
        if (!entryExists(source)) {
            fail(ENOENT, source);
            return;
        }
        if (!step(source))
            return;
        const bool sameEntry = QFileInfo(source).absoluteFilePath() == QFileInfo(target).absoluteFilePath();
        if (entryExists(target) && !sameEntry) {
            switch (confirmReplace(target)) {
            case Replace::Yes:
                break;
            case Replace::Skip:
                m_skipped = true;
                return;
            case Replace::Abort:
                return;
            }
        }
        if (!QDir().mkpath(folderOf(target))) {
            fail(errnoOr(EACCES), folderOf(target));
            return;
        }
        QString failedPath;
        const int error = move ? moveEntry(source, target, failedPath, true)
                               : copyEntry(source, target, failedPath);
        if (error != 0)
            fail(error, failedPath);
    }

    // Counts a failure that was already reported.
    void noteFailure() { m_failed = true; }

    bool failed() const { return m_failed; }
    bool aborted() const { return m_aborted; }
    // An entry was left out since the user kept the target that was in its way.
    bool skipped() const { return m_skipped; }
    bool succeeded() const { return !m_failed && !m_aborted; }

private:
    const ResText& m_title;
    bool m_ask;
    bool m_showErrors;
    bool m_silent;
    bool m_failed = false;
    bool m_aborted = false;
    bool m_skipped = false;
    std::unique_ptr<IProgressWindow> m_progress;
};

QStringList splitFileList(const QString& list)
{
    return list.split(QChar(0), Qt::SkipEmptyParts);
}

QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// A program that the open verb starts: a bare name found on PATH, or an executable file that
// is an ELF binary or a script beginning with "#!". Everything else is a document.
bool isStartableProgram(const QString& file)
{
    if (file.isEmpty())
        return false;
    if (!file.contains(QLatin1Char('/')))
        return !QStandardPaths::findExecutable(file).isEmpty();
    const QFileInfo info(file);
    if (!info.isFile() || !info.isExecutable())
        return false;
    QFile content(file);
    if (!content.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = content.read(4);
    return head == QByteArrayLiteral("\x7f" "ELF") || head.startsWith("#!");
}

void showError(const QString& text)
{
    MessageDlgText(nullptr, text, TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

// True when the file exists; otherwise shows "Die Datei "%s" wurde nicht gefunden.".
bool fileExistsOrShowError(const QString& file)
{
    if (QFileInfo::exists(file))
        return true;
    showError(SafeFormat(LoadResString(rsFileNotFound), {file}));
    return false;
}

// Calls a method of the file manager (freedesktop FileManager1 interface) on one file; false
// when no file manager answers.
bool askFileManager(const char* method, const QString& file)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QString::fromLatin1(method));
    call << QStringList{QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString()} << QString();
    return bus.call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

// True for no error; otherwise records the error and shows it when asked.
bool reportOutcome(int error, const QString& failedPath, bool show)
{
    if (error == 0)
        return true;
    setLastError(error, failedPath);
    if (show)
        ShowLastSystemError();
    return false;
}

}  // namespace

// ---------------------------------------------------------------- copy, move, delete

bool CopyFileShowError(const QString& source, const QString& target, bool overwrite,
                       bool showError)
{
    WaitCursor cursor(true);
    QString failedPath = target;
    int error = 0;
    if (!overwrite && entryExists(target)) {
        error = EEXIST;
    } else if (isDirectory(source)) {
        error = EISDIR;
        failedPath = source;
    } else {
        error = copyFileContent(source, target, failedPath, overwrite);
    }
    return reportOutcome(error, failedPath, showError);
}

bool MoveFileShowError(const QString& source, const QString& target, bool showError,
                       bool hourglass)
{
    WaitCursor cursor(hourglass);
    QString failedPath = source;
    int error = 0;
    if (!entryExists(source)) {
        error = ENOENT;
    } else if (entryExists(target)) {
        error = EEXIST;
        failedPath = target;
    } else {
        error = moveEntry(source, target, failedPath, false);
    }
    return reportOutcome(error, failedPath, showError);
}

bool ShellCopyFile(const QString& source, const QString& target, bool ask, bool showErrors)
{
    const QString name = nameOf(source);
    const bool intoFolder = nameOf(target) == name || isDirectory(target);
    const QString folder = nameOf(target) == name ? folderOf(target) : target;
    const QString destination = intoFolder ? folder + QLatin1Char('/') + name : target;

    ShellOperation operation(rsProgressCopyFile, ask, showErrors, false);
    operation.start(1);
    operation.transfer(source, destination, false);
    // With one file, keeping the target leaves the file where it was not meant to go: no success.
    return operation.succeeded() && !operation.skipped();
}

bool ShellCopyFiles(const QString& sourceList, const QString& targetFolder)
{
    ShellOperation operation(rsProgressCopyFiles, true, true, false);
    if (!QDir().mkpath(targetFolder)) {
        operation.fail(errnoOr(EACCES), targetFolder);
        return false;
    }
    const QStringList sources = splitFileList(sourceList);
    operation.start(int(sources.size()));
    for (const QString& source : sources) {
        operation.transfer(withoutTrailingSlash(source),
                           withoutTrailingSlash(targetFolder) + QLatin1Char('/')
                               + nameOf(withoutTrailingSlash(source)),
                           false);
        if (operation.aborted())
            break;
    }
    return operation.succeeded();
}

bool ShellMoveFile(const QString& source, const QString& target, bool ask, bool showErrors,
                   bool isFolder)
{
    const QString from = isFolder ? withoutTrailingSlash(source) : source;
    const QString to = isFolder ? withoutTrailingSlash(target) : target;
    // Whether it is a move into another folder or a rename within one, the entry ends up
    // under the target's full path.
    ShellOperation operation(rsProgressMoveFile, ask, showErrors, false);
    operation.start(1);
    operation.transfer(from, to, true);
    // What lies at the target after a kept target or a cancel is not the entry moved there.
    if (!operation.succeeded() || operation.skipped())
        return false;
    return QFileInfo::exists(to);
}

bool ShellDeleteFiles(const QString& sourceList, bool ask, bool toRecycleBin, bool showErrors)
{
    const QStringList entries = splitFileList(sourceList);
    if (entries.isEmpty())
        return false;
    if (ask) {
        QString question;
        if (entries.size() == 1)
            question = SafeFormat(LoadResString(toRecycleBin ? rsConfirmTrashOne : rsConfirmDeleteOne),
                                  {entries.first()});
        else
            question = SafeFormat(LoadResString(toRecycleBin ? rsConfirmTrashMany : rsConfirmDeleteMany),
                                  {int(entries.size())});
        const int answer = MessageDlgText(nullptr, question, TMsgDlgType::mtConfirmation,
                                          TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0,
                                          TMsgDlgBtn::mbYes);
        if (answer != mrYes)
            return true;  // declining is no failure of the operation
    }
    ShellOperation operation(rsProgressDeleteFiles, ask, showErrors, !showErrors);
    operation.start(int(entries.size()));
    for (const QString& entry : entries) {
        const QString path = withoutTrailingSlash(entry);
        if (!entryExists(path)) {
            operation.fail(ENOENT, path);
            break;
        }
        if (!operation.step(path))
            break;
        const int error = removeEntry(path, toRecycleBin);
        if (error != 0) {
            operation.fail(error, path);
            break;
        }
    }
    return !operation.failed();
}

bool ShellDeleteFolder(const QString& folder, bool ask, bool toRecycleBin, bool showErrors)
{
    return ShellDeleteFiles(withoutTrailingSlash(folder), ask, toRecycleBin, showErrors);
}

void CopyFileListToClipboard(const QString& names)
{
    const QStringList files = splitFileList(names);
    if (files.isEmpty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    QList<QUrl> urls;
    QByteArray copied("copy");
    for (const QString& file : files) {
        const QUrl url = QUrl::fromLocalFile(file);
        urls.append(url);
        copied += '\n' + url.toEncoded();
    }
    auto* data = new QMimeData;  // the clipboard takes ownership
    data->setUrls(urls);
    data->setData(QStringLiteral("x-special/gnome-copied-files"), copied);
    QGuiApplication::clipboard()->setMimeData(data);
}

// ---------------------------------------------------------------- open and start

bool ShellExecuteShowError(const QString& verb, const QString& file, const QString& parameters,
                           int showCmd, bool showErrorDialog)
{
    const QString action = verb.trimmed().toLower();
    if (action.isEmpty() || action == QLatin1String("open") || action == QLatin1String("explore")) {
        if (action != QLatin1String("explore") && isStartableProgram(file)) {
            try {
                StartProgram(file, parameters, showCmd, false);
                return true;
            } catch (const EZeError& error) {
                if (showErrorDialog)
                    showError(error.message());
                return false;
            }
        }
        return ShellOpenFile(file, showErrorDialog);
    }
    if (action == QLatin1String("properties"))
        return askFileManager("ShowItemProperties", file);

    QString text;
    if (action == QLatin1String("runas"))
        text = SafeFormat(LoadResString(rsNoElevation), {file});
    else
        text = SafeFormat(LoadResString(rsVerbNotAvailable), {verb, file});
    WriteErrorLog(text);
    if (showErrorDialog)
        showError(text);
    return false;
}

bool ShellRunDocumentVerb(const QString& verb, const QString& file, bool showErrorDialog)
{
    const QString action = verb.trimmed().toLower();
    if (action.isEmpty() || action == QLatin1String("open"))
        return ShellOpenFile(file, showErrorDialog);
    QString text;
    if (action == QLatin1String("print")) {
        if (!QFileInfo(file).isFile()) {
            text = SafeFormat(LoadResString(rsFileNotFound), {file});
        } else if (const QString mimeType = PrintableMimeType(file); mimeType.isEmpty()) {
            text = SafeFormat(LoadResString(rsVerbNotAvailable), {verb, file});
        } else {
            const QString reason = PrintDocumentFile(file, mimeType);
            if (reason.isEmpty())
                return true;
            text = SafeFormat(LoadResString(rsFileError), {file, reason});
        }
    } else {
        text = SafeFormat(LoadResString(rsVerbNotAvailable), {verb, file});
    }
    WriteErrorLog(text);
    if (showErrorDialog)
        showError(text);
    return false;
}

bool ShellOpenFile(const QString& fileOrUrl, bool showErrorDialog)
{
    if (OpenAddress(fileOrUrl))
        return true;
    if (showErrorDialog) {
        const bool missing = ClassifyAddress(fileOrUrl) == TAddressKind::Refused && !IsUrlPath(fileOrUrl);
        showError(SafeFormat(LoadResString(missing ? rsFileNotFound : rsCannotOpen), {fileOrUrl}));
    }
    return false;
}

bool ShellOpenDefault(const QString& fileOrUrl)
{
    return ShellOpenFile(fileOrUrl, true);
}

bool ShowFileProperties(const QString& file)
{
    return fileExistsOrShowError(file) && askFileManager("ShowItemProperties", file);
}

bool ShowFileInFolder(const QString& file)
{
    if (!fileExistsOrShowError(file))
        return false;
    if (askFileManager("ShowItems", file))
        return true;
    return OpenAddress(QFileInfo(file).absolutePath());
}

bool ShowOpenWithDialog(const QString& file)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !QFileInfo::exists(file))
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.OpenURI"), QStringLiteral("OpenURI"));
    call << QString() << QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString()
         << QVariantMap{{QStringLiteral("ask"), true}};
    return bus.call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

QList<TCommandPart> SplitCommandParts(const QString& commandLine, bool keepMacroTokens)
{
    QList<TCommandPart> parts;
    TCommandPart current;
    int quoteCount = 0;
    bool inQuote = false;
    int braceDepth = 0;
    for (const QChar c : commandLine) {
        if (braceDepth > 0) {
            current.text += c;
            if (c == u'{')
                ++braceDepth;
            else if (c == u'}')
                --braceDepth;
            continue;
        }
        if (c == u'"') {
            current.quoted = true;
            if (++quoteCount == 3) {
                quoteCount = 0;
                current.text += c;
            }
            continue;
        }
        if (quoteCount == 1)
            inQuote = !inQuote;
        quoteCount = 0;
        if (!inQuote && c.isSpace()) {
            if (!current.text.isEmpty() || current.quoted)
                parts << current;
            current = {};
            continue;
        }
        if (keepMacroTokens && !inQuote && c == u'{')
            braceDepth = 1;
        current.text += c;
    }
    if (!current.text.isEmpty() || current.quoted)
        parts << current;
    return parts;
}

QStringList SplitCommandArguments(const QString& commandLine, bool keepMacroTokens)
{
    QStringList arguments;
    for (const TCommandPart& part : SplitCommandParts(commandLine, keepMacroTokens)) {
        if (!part.text.isEmpty())
            arguments << part.text;
    }
    return arguments;
}

namespace {

// Waits for the end of the child; with a limit of 0 or more at most that many milliseconds.
// False when it still runs then. A child whose end cannot be waited for (it was collected
// elsewhere, or SIGCHLD is ignored) counts as ended. `status` receives the child's wait status,
// and `collected` whether it was this wait that collected it (the status is valid only then).
bool waitForChild(pid_t pid, int limitMs, int& status, bool& collected)
{
    collected = false;
    if (limitMs < 0) {
        pid_t reaped = 0;
        while ((reaped = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        collected = reaped == pid;
        return true;
    }
    // A descriptor of the process becomes readable when it ends; without one (an old kernel)
    // the end is looked for every few milliseconds.
    const int processFd = int(::syscall(SYS_pidfd_open, pid, 0));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    bool ended = false;
    for (;;) {
        const pid_t reaped = ::waitpid(pid, &status, WNOHANG);
        if (reaped == pid || (reaped < 0 && errno != EINTR)) {
            ended = true;
            collected = reaped == pid;
            break;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            break;
        if (processFd >= 0) {
            pollfd poll{processFd, POLLIN, 0};
            ::poll(&poll, 1, int(std::min<long long>(left, 60000)));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(left, 20)));
        }
    }
    if (processFd >= 0)
        ::close(processFd);
    return ended;
}

// This process's environment with the entries ("NAME=value") in place of those of the same
// names.
std::vector<QByteArray> environmentWith(const QStringList& entries)
{
    std::vector<QByteArray> result;
    std::vector<QByteArray> names;
    for (const QString& entry : entries) {
        result.push_back(entry.toLocal8Bit());
        names.push_back(result.back().left(result.back().indexOf('=') + 1));
    }
    for (char** variable = environ; *variable; ++variable) {
        const QByteArrayView own(*variable);
        const bool replaced =
            std::any_of(names.begin(), names.end(), [&own](const QByteArray& name) { return own.startsWith(name); });
        if (!replaced)
            result.emplace_back(own.toByteArray());
    }
    return result;
}

}  // namespace

int SpawnProgram(const QStringList& arguments, const QString& workingFolder, bool wait,
                 TProcessInformation& info, int waitLimitMs, bool* timedOut, const QString& outputFile,
                 int* exitCode, const QStringList& environment)
{
    if (timedOut)
        *timedOut = false;
    if (exitCode)
        *exitCode = -1;
    if (arguments.isEmpty() || arguments.first().isEmpty())
        return ENOENT;
    std::vector<QByteArray> bytes;
    bytes.reserve(size_t(arguments.size()));
    for (const QString& argument : arguments)
        bytes.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // The program gets a session of its own and default signal handling, as a program
    // started from the desktop would.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGPIPE, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGCHLD})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // The folder change happens in the new process only: this process's current folder, which
    // relative paths of every thread depend on, stays where it is.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray folder = encoded(workingFolder);
    if (!workingFolder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    const QByteArray output = encoded(outputFile);
    if (!outputFile.isEmpty())
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    // Only a changed environment is copied; without changes the program gets this one's.
    std::vector<QByteArray> variables;
    std::vector<char*> envp;
    if (!environment.isEmpty()) {
        variables = environmentWith(environment);
        for (QByteArray& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
    }
    pid_t pid = 0;
    const int error =
        posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.empty() ? environ : envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        return error;

    if (wait) {
        int status = 0;
        bool collected = false;
        if (waitForChild(pid, waitLimitMs, status, collected)) {
            // A status not collected here tells nothing of how the program ended.
            if (exitCode && collected && WIFEXITED(status))
                *exitCode = WEXITSTATUS(status);
        } else {
            // The program has its own session, so its process group holds it and its children.
            ::kill(-pid, SIGKILL);
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
            if (timedOut)
                *timedOut = true;
        }
    } else {
        // Collects the program's end so that it leaves no zombie behind.
        std::thread([pid] {
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    info = {pid, pid};
    return 0;
}

TProcessInformation StartProcess(const QString& commandLine, int /*showCmd*/, bool wait)
{
    TProcessInformation info;
    const int error = SpawnProgram(SplitCommandArguments(commandLine, false), QString(), wait, info);
    if (error != 0)
        throw EZeError(SafeFormat(LoadResString(rsStartFailed), {error, commandLine}));
    return info;
}

QString ProgramCommandLine(const QString& programFile, const QString& parameters)
{
    QString commandLine = programFile;
    if (commandLine.contains(QLatin1Char(' ')) && !commandLine.contains(QLatin1Char('"')))
        commandLine = QLatin1Char('"') + commandLine + QLatin1Char('"');
    if (!parameters.isEmpty())
        commandLine += QLatin1Char(' ') + parameters;
    return commandLine;
}

TProcessInformation StartProgram(const QString& programFile, const QString& parameters,
                                 int showCmd, bool wait)
{
    return StartProcess(ProgramCommandLine(programFile, parameters), showCmd, wait);
}

bool CreateShellLink(const QString& target, const QString& linkFile, const QString& description,
                     const QString& workingFolder, const QString& arguments)
{
    QString exec = DesktopExecArgument(target);
    for (const QString& argument : QProcess::splitCommand(arguments))
        exec += QLatin1Char(' ') + DesktopExecArgument(argument);
    QString content = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n")
                          .arg(DesktopEntryValue(QFileInfo(linkFile).completeBaseName()), exec);
    if (!description.isEmpty())
        content += QLatin1String("Comment=") + DesktopEntryValue(description) + QLatin1Char('\n');
    if (!workingFolder.isEmpty())
        content += QLatin1String("Path=") + DesktopEntryValue(workingFolder) + QLatin1Char('\n');

    QSaveFile file(linkFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(content.toUtf8());
    if (!file.commit())
        return false;
    QFile::setPermissions(linkFile, QFile::permissions(linkFile) | QFileDevice::ExeUser);
    return true;
}

// ---------------------------------------------------------------- paths, folders, errors

QString GetSystemErrorText(int code)
{
    if (code == 0)
        return {};
    char buffer[256] = {};
    return QString::fromLocal8Bit(strerror_r(code, buffer, sizeof buffer));
}

int LastSystemErrorCode()
{
    return lastError.code;
}

QString LastSystemErrorMessage()
{
    return lastError.message;
}

void ShowLastSystemError()
{
    if (!lastError.message.isEmpty())
        showError(lastError.message);
}

QString GetLongFileName(const QString& path)
{
    return path;
}

QString FilePathToUrl(const QString& path)
{
    if (path.isEmpty() || IsUrlPath(path))
        throw EZeError(QStringLiteral("Error: UrlCreateFromPathW"));
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

bool IsUrlPath(const QString& text)
{
    static const QRegularExpression url(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:\\S"));
    return url.match(text).hasMatch();
}

QString ExpandEnvText(const QString& text)
{
    static const QRegularExpression variable(QStringLiteral("%([^%\\s]+)%"));
    QString result;
    qsizetype last = 0;
    auto it = variable.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        result += text.mid(last, match.capturedStart() - last);
        const QByteArray name = match.captured(1).toLocal8Bit();
        result += qEnvironmentVariableIsSet(name.constData()) ? qEnvironmentVariable(name.constData())
                                                              : match.captured(0);
        last = match.capturedEnd();
    }
    return result + text.mid(last);
}

QString GetSpecialFolder(int csidl)
{
    struct Entry {
        int csidl;
        QStandardPaths::StandardLocation location;
    };
    static constexpr Entry kFolders[] = {
        {CSIDL_DESKTOP, QStandardPaths::DesktopLocation},
        {CSIDL_DESKTOPDIRECTORY, QStandardPaths::DesktopLocation},
        {CSIDL_PERSONAL, QStandardPaths::DocumentsLocation},
        {CSIDL_COMMON_DOCUMENTS, QStandardPaths::DocumentsLocation},
        {CSIDL_MYMUSIC, QStandardPaths::MusicLocation},
        {CSIDL_MYVIDEO, QStandardPaths::MoviesLocation},
        {CSIDL_MYPICTURES, QStandardPaths::PicturesLocation},
        {CSIDL_FONTS, QStandardPaths::FontsLocation},
        {CSIDL_APPDATA, QStandardPaths::GenericConfigLocation},
        {CSIDL_LOCAL_APPDATA, QStandardPaths::GenericDataLocation},
        {CSIDL_PROFILE, QStandardPaths::HomeLocation},
        // As the desktop names it in user-dirs.dirs (German desktops: ~/Vorlagen).
        {CSIDL_TEMPLATES, QStandardPaths::TemplatesLocation},
    };
    QString path;
    for (const Entry& entry : kFolders) {
        if (entry.csidl == csidl)
            path = QStandardPaths::writableLocation(entry.location);
    }
    if (csidl == CSIDL_STARTUP) {
        path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
               + QLatin1String("/autostart");
    } else if (csidl == CSIDL_COMMON_APPDATA) {
        path = QStringLiteral("/etc/xdg");
    }
    if (path.isEmpty())
        return {};
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString GetTempDir()
{
    return QDir::tempPath() + QLatin1Char('/');
}

QString CreateTempFileName()
{
    QTemporaryFile file(GetTempDir() + QLatin1String("~XXXXXX"));
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    return file.fileName();
}

QString NewGuidText(bool plain)
{
    const QUuid id = QUuid::createUuid();
    return (plain ? id.toString(QUuid::Id128) : id.toString(QUuid::WithBraces)).toUpper();
}

namespace {

// Whether /proc/locks lists a lock on the file held by another process (or by an open file
// description, whose owner it does not tell).
bool lockedByOthers(const struct stat& file)
{
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    const QString self = QString::number(::getpid());
    const QString id = QStringLiteral("%1:%2:%3")
                           .arg(major(file.st_dev), 2, 16, QLatin1Char('0'))
                           .arg(minor(file.st_dev), 2, 16, QLatin1Char('0'))
                           .arg(quint64(file.st_ino));
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const auto fields = QString::fromLatin1(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // "1: POSIX  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a blocked request adds "->".
        qsizetype first = 1;
        if (fields.size() > 1 && fields[1] == QLatin1String("->"))
            first = 2;
        if (fields.size() < first + 5)
            continue;
        if (fields[first + 4].compare(id, Qt::CaseInsensitive) == 0 && fields[first + 3] != self)
            return true;
    }
    return false;
}

// Whether a process other than this one has the file open.
bool openedByOthers(const struct stat& file)
{
    const pid_t self = ::getpid();
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return false;
    bool found = false;
    while (!found) {
        const dirent* process = ::readdir(proc);
        if (!process)
            break;
        char* end = nullptr;
        const long pid = std::strtol(process->d_name, &end, 10);
        if (*end != '\0' || pid <= 0 || pid == self)
            continue;
        const QByteArray fdFolder = "/proc/" + QByteArray(process->d_name) + "/fd";
        DIR* fds = ::opendir(fdFolder.constData());
        if (!fds)
            continue;
        while (const dirent* fd = ::readdir(fds)) {
            if (fd->d_name[0] == '.')
                continue;
            struct stat info {};
            const QByteArray link = fdFolder + '/' + fd->d_name;
            if (::stat(link.constData(), &info) == 0 && info.st_dev == file.st_dev
                && info.st_ino == file.st_ino) {
                found = true;
                break;
            }
        }
        ::closedir(fds);
    }
    ::closedir(proc);
    return found;
}

}  // namespace

bool IsFileLocked(const QString& file, bool forWriting)
{
    struct stat info {};
    if (file.isEmpty() || ::stat(encoded(file).constData(), &info) != 0)
        return false;
    const int fd = ::open(encoded(file).constData(),
                          (forWriting ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return true;
    ::close(fd);
    return lockedByOthers(info) || openedByOthers(info);
}

int GetPathDriveType(const QString& path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return DRIVE_NO_ROOT_DIR;
    // The nearest existing folder stands for a path that does not exist yet.
    QString existing = QDir::cleanPath(path);
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/"))
        existing = QFileInfo(existing).absolutePath();
    const QFileInfo info(existing);
    if (!info.exists())
        return DRIVE_UNKNOWN;
    TMountEntry mount;
    if (!FindMountOfPath(info.canonicalFilePath(), ParseMountTable(ReadMountTable()), mount))
        return DRIVE_UNKNOWN;
    if (IsNetworkFileSystemType(mount.type))
        return DRIVE_REMOTE;
    if (mount.type == QLatin1String("iso9660") || mount.type == QLatin1String("udf"))
        return DRIVE_CDROM;
    if (mount.type == QLatin1String("tmpfs") || mount.type == QLatin1String("ramfs"))
        return DRIVE_RAMDISK;
    struct stat st {};
    if (::stat(encoded(existing).constData(), &st) == 0) {
        // Removable media are marked in sysfs, on the disk of a partition.
        const QString device = QStringLiteral("/sys/dev/block/%1:%2").arg(major(st.st_dev)).arg(minor(st.st_dev));
        for (const QString& flag : {device + QLatin1String("/removable"), device + QLatin1String("/../removable")}) {
            QFile removable(flag);
            if (removable.open(QIODevice::ReadOnly))
                return removable.readAll().trimmed() == "1" ? DRIVE_REMOVABLE : DRIVE_FIXED;
        }
    }
    return DRIVE_FIXED;
}

// ---------------------------------------------------------------- copy pairs

bool ShellCopyFilePairs(const std::vector<std::pair<QString, QString>>& pairs, const ResText& title)
{
    ShellOperation operation(title, false, true, false);
    operation.start(int(pairs.size()));
    for (const auto& [source, target] : pairs) {
        if (!operation.step(source))
            break;
        if (!QDir().mkpath(folderOf(target))) {
            operation.fail(errnoOr(EACCES), folderOf(target));
            continue;
        }
        if (!CopyFileShowError(source, target, false, true))
            operation.noteFailure();
    }
    return operation.succeeded();
}

}  // namespace zv
