#include "capture/mail/mapi_send_mail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "foundation/files/file_errors.h"
#include "foundation/files/zip_archive.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

constexpr qint64 kZipThreshold = 200000;
constexpr char kMailProgram[] = "xdg-email";

// Packs the existing files into the archive of the "SendMail/" folder and returns its name.
QString packAttachments(const QStringList& existing)
{
    WaitCursor wait;
    const QString folder = GetProcessTempDir(true) + QStringLiteral("SendMail/");
    QString reason;
    if (!CreateFolderPath(folder, &reason))
        throw EZeError(reason);
    const QString archive = folder + LoadResString(rsMailZipName) + QStringLiteral(".zip");
    // ZipFiles adds to an archive it finds, so the previous mail's archive goes first.
    if (QFileInfo::exists(archive) && !QFile::remove(archive))
        throw EZeError(SafeFormat(LoadResString(rsCouldNotOverwrite), {archive}));
    ZipFiles(archive, existing, 1, false, QString());
    return archive;
}

} // namespace

bool MapiSendMail(const QString& recipient, const QString& subject, const QString& body, const QStringList& files,
                  bool zip)
{
    QStringList existing;
    qint64 total = 0;
    for (const QString& file : files) {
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
    for (const QString& file : files) {
        if (!existing.contains(file))
            MessageDlgText(nullptr, SafeFormat(LoadResString(rsFileNotFound), {file}), TMsgDlgType::mtWarning,
                           TMsgDlgButtons {TMsgDlgBtn::mbOK});
        else if (archive.isEmpty())
            attachments << file;
    }

    QStringList arguments {QString::fromLatin1(kMailProgram), QStringLiteral("--utf8"), QStringLiteral("--subject"),
                           subject, QStringLiteral("--body"), body};
    for (const QString& attachment : attachments)
        arguments << QStringLiteral("--attach") << QDir::cleanPath(QFileInfo(attachment).absoluteFilePath());
    if (!recipient.isEmpty())
        arguments << recipient;

    TProcessInformation process;
    int exitCode = -1;
    const int error = SpawnProgram(arguments, QString(), true, process, -1, nullptr, QString(), &exitCode);
    QString failure;
    if (error != 0)
        failure = GetSystemErrorText(error);
    else if (exitCode != 0)
        failure = LoadResString(rsMailExitCode).arg(exitCode);
    if (failure.isEmpty())
        return true;
    WriteErrorLog(SafeFormat(LoadResString(rsMailHandOverFailed),
                             {QString::fromLatin1(kMailProgram) + QStringLiteral(": ") + failure}));
    return false;
}

}  // namespace zv
