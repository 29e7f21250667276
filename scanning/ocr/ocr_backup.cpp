/*
 * Copies a document to its backup, warning and retrying once if that fails, and later removes the
 * copy. MakeOcrBackup relies on ShowOcrWarning to take up the time between its two attempts. On a
 * worker that time comes from OcrPause, whose replaceable function is shared by the whole process.
 */
#include "scanning/ocr/ocr_backup.h"

#include <utility>

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "foundation/confirmations.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/app_event.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// How long a worker leaves the user to close the file before its caller tries again.
constexpr int kWarningPauseMs = 30 * 1000;

TOcrPause& installedPause()
{
    static TOcrPause pause;
    return pause;
}

// The document copied to its tilde backup; a failure shows nothing, the caller warns.
bool copyToBackup(const QString& fileName)
{
    // A document that does not exist counts as a failed copy, so it leads to the warning too.
    return QFileInfo::exists(fileName) && CopyFileShowError(fileName, TildeBackupName(fileName), true, false);
}

}  // namespace

TOcrPause InstallOcrPause(TOcrPause pause)
{
    // Hands back the previous pause so that the caller can reinstall it. The exchange takes no
    // lock, and OcrPause runs the stored function in place, so it must not be replaced during a
    // pause.
    return std::exchange(installedPause(), std::move(pause));
}

void OcrPause(int ms)
{
    if (const TOcrPause& pause = installedPause())
        pause(ms);
    else
        QThread::msleep(ms);
}

void MakeOcrBackup(const QString& fileName, bool inThread, const TConfiguration& settings)
{
    if (!settings.OcrCreateBackup || copyToBackup(fileName))
        return;
    const QString message = SafeFormat(LoadResString(rsOcrBackupFailed), {fileName});
    ShowOcrWarning({}, message, inThread);
    // In a thread the warning returns only after its pause, so this attempt meets a file the user
    // had time to close.
    if (!copyToBackup(fileName))
        throw EZeError(message);
}

void ShowOcrWarning(const QString& title, const QString& text, bool inThread)
{
    const QString shownTitle = title.isEmpty() ? QStringLiteral("OCR") : title;
    const QString shownText = text + QStringLiteral("\r\n") + LoadResString(rsCloseFileIfOpen);
    if (!inThread) {
        ShowErrorMessage(shownText, shownTitle);
        return;
    }
    PostAppEvent(kAppMsgDeferredMessage, QStringLiteral("{title:") + shownTitle + QStringLiteral("}{icon:2}") + shownText);
    // Blocks the worker between the two messages; without it the balloon would be told to hide
    // right after it was posted.
    OcrPause(kWarningPauseMs);
    PostAppEvent(kAppMsgHideBalloon, 0);
}

namespace ocr {

void DeleteTildeCopy(const QString& fileName)
{
    const QString backup = TildeBackupName(fileName);
    // A backup that cannot be removed stays, and the caller is not told.
    if (QFileInfo::exists(backup))
        QFile::remove(backup);
}

}  // namespace ocr

}  // namespace zv
