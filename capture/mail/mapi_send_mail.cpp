#include "capture/mail/mapi_send_mail.h"

#include <unistd.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QProcess>
#include <QTimer>

#include "foundation/files/file_errors.h"
#include "foundation/files/zip_archive.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

constexpr qint64 kZipThreshold = 200000;
constexpr char kMailProgram[] = "xdg-email";
int g_waitLimitMs = 20000;

// Packs the existing files into the archive of the "SendMail/" folder and returns its name.
// A file whose name no other file has is stored under its name; files whose names clash keep
// their folders.
QString packAttachments(const QStringList& existing)
{
    WaitCursor wait;
    const QString folder = GetProcessTempDir(true) + QStringLiteral("SendMail/");
    QString reason;
    if (!CreateFolderPath(folder, &reason))
        throw EZeError(SafeFormat(LoadResString(rsFolderNotCreated), {folder}) + u'\n' + reason);
    const QString archive = folder + LoadResString(rsMailZipName) + QStringLiteral(".zip");
    // ZipFiles adds to an archive it finds, so the previous mail's archive goes first.
    if (QFileInfo::exists(archive) && !QFile::remove(archive))
        throw EZeError(SafeFormat(LoadResString(rsCouldNotOverwrite), {archive}));
    QHash<QString, int> nameCounts;
    for (const QString& file : existing)
        ++nameCounts[QFileInfo(file).fileName()];
    QStringList unique;
    QStringList clashing;
    for (const QString& file : existing)
        (nameCounts.value(QFileInfo(file).fileName()) > 1 ? clashing : unique) << file;
    if (!unique.isEmpty())
        ZipFiles(archive, unique, 0, false, QString());
    if (!clashing.isEmpty())
        ZipFiles(archive, clashing, 2, false, QString());
    return archive;
}

// Runs xdg-email and waits for its end while events are processed, at most the wait limit.
// Returns an empty text when the mail was handed over, otherwise why not. A program still
// running after the limit is left running (it may be the mail program itself, run in the
// foreground) and its end collected later.
QString runMailProgram(const QStringList& arguments)
{
    auto* process = new QProcess;
    process->setProgram(QString::fromLatin1(kMailProgram));
    process->setArguments(arguments);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    // A session of its own, as a program started from the desktop would have.
    process->setChildProcessModifier([] { ::setsid(); });
    process->start();
    if (!process->waitForStarted(-1)) {
        const QString failure = process->errorString();
        delete process;
        return failure;
    }
    if (process->state() != QProcess::NotRunning) {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        limit.start(g_waitLimitMs);
        loop.exec();
    }
    if (process->state() != QProcess::NotRunning) {
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return QString();
    }
    QString failure;
    if (process->exitStatus() != QProcess::NormalExit)
        failure = LoadResString(rsMailProgramCrashed);
    else if (process->exitCode() != 0)
        failure = SafeFormat(LoadResString(rsMailExitCode), {process->exitCode()});
    delete process;
    return failure;
}

} // namespace

bool MapiSendMail(const QString& recipient, const QString& subject, const QString& body, const QStringList& files,
                  bool zip)
{
    // A file listed again is left out: it would be attached, counted and packed twice.
    QStringList listed;
    QSet<QString> seen;
    for (const QString& file : files) {
        const QString absolute = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
        if (!seen.contains(absolute)) {
            seen.insert(absolute);
            listed << absolute;
        }
    }
    QStringList existing;
    qint64 total = 0;
    for (const QString& file : listed) {
        const QFileInfo info(file);
        if (!info.isFile())
            continue;
        existing << file;
        total += info.size();
    }

    QString archive;
    if (zip && total > kZipThreshold) {
        archive = packAttachments(existing);
        // Packing that saves less than a tenth is not worth the recipient's unpacking.
        if (QFileInfo(archive).size() * 10 > total * 9)
            archive.clear();
    }
    QStringList attachments;
    if (!archive.isEmpty())
        attachments << archive;
    for (const QString& file : listed) {
        if (!existing.contains(file))
            MessageDlgText(nullptr, SafeFormat(LoadResString(rsFileNotFound), {file}), TMsgDlgType::mtWarning,
                           TMsgDlgButtons {TMsgDlgBtn::mbOK});
        else if (archive.isEmpty())
            attachments << file;
    }

    // xdg-email refuses an option with an empty text. The recipient goes as the text of "--to",
    // which xdg-email encodes whole: never read as an option or as a part of a mailto address.
    QStringList arguments {QStringLiteral("--utf8")};
    if (!subject.isEmpty())
        arguments << QStringLiteral("--subject") << subject;
    if (!body.isEmpty())
        arguments << QStringLiteral("--body") << body;
    for (const QString& attachment : attachments)
        arguments << QStringLiteral("--attach") << QDir::cleanPath(QFileInfo(attachment).absoluteFilePath());
    if (!recipient.isEmpty())
        arguments << QStringLiteral("--to") << recipient;

    const QString failure = runMailProgram(arguments);
    if (failure.isEmpty())
        return true;
    WriteErrorLog(SafeFormat(LoadResString(rsMailHandOverFailed),
                             {QString::fromLatin1(kMailProgram) + QStringLiteral(": ") + failure}));
    return false;
}

int SetMailHandOverWaitLimitMs(int limitMs)
{
    const int previous = g_waitLimitMs;
    g_waitLimitMs = limitMs;
    return previous;
}

}  // namespace zv
