#include "foundation/settings/pdf_owner_password.h"

#include <mutex>
#include <utility>

#include "foundation/admin_password.h"
#include "foundation/ansi_codec.h"
#include "foundation/files/ciphers.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/ini_file.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// The amount by which the source is scrambled into the password (a constant of this program,
// as the administrator password has its own).
constexpr int kPdfOwnerPasswordScrambleAmount = 53;

// Overwrites the bytes before they are let go. A buffer shared with another text is copied by the
// fill instead; the last holder of a buffer wipes it in place.
void wipe(QByteArray& bytes)
{
    bytes.fill('\0');
    bytes.clear();
}

void wipe(QString& text)
{
    text.fill(u'\0');
    text.clear();
}

struct RunPassword {
    std::mutex mutex;
    QString fileName;
    std::optional<QByteArray> password;
    // Whether the run's failure to get the password was logged: the error log names it once.
    bool failureLogged = false;

    ~RunPassword() { forget(); }

    void forget()
    {
        if (password)
            wipe(*password);
        password.reset();
        failureLogged = false;
    }
};

RunPassword& runPassword()
{
    static RunPassword run;
    return run;
}

// ReadOrCreatePdfOwnerPassword without its error-log line: the line's text in `failure`.
std::optional<QByteArray> readOrCreate(const QString& adminIniFileName, QString& failure)
{
    if (adminIniFileName.isEmpty()) {
        failure = LoadResString(rsPdfOwnerPasswordNoFile);
        return std::nullopt;
    }
    const QString section = QString::fromLatin1(kPdfOwnerPasswordSection);
    const QString key = QString::fromLatin1(kPdfOwnerPasswordKey);
    try {
        TIniFile ini(adminIniFileName);
        QString stored = ini.ReadString(section, key, QString());
        if (stored.isEmpty()) {
            QString generated = NewGuidText(false);
            QString enciphered = EncipherMarked(generated);
            wipe(generated);
            stored = ini.WriteStringIfEmpty(section, key, enciphered);
        }
        // An unmarked value comes back as the stored text itself: both are wiped, so that the
        // last holder wipes the shared buffer.
        QString source =
            DecipherMarkedSetting(stored, adminIniFileName, QStringLiteral("[%1] %2").arg(section, key));
        QByteArray ansi = toAnsi(source);
        wipe(stored);
        wipe(source);
        QByteArray password = ScrambleAnsi(ansi, kPdfOwnerPasswordScrambleAmount);
        wipe(ansi);
        return password;
    } catch (const EZeError& e) {
        // The INI class names the file it cannot write, the cipher the key and the file whose
        // value it cannot read; neither names the value.
        failure = e.message();
        return std::nullopt;
    }
}

}  // namespace

std::optional<QByteArray> ReadOrCreatePdfOwnerPassword(const QString& adminIniFileName)
{
    QString failure;
    std::optional<QByteArray> password = readOrCreate(adminIniFileName, failure);
    if (!password)
        WriteErrorLog(failure);
    return password;
}

std::optional<QByteArray> PdfOwnerPassword()
{
    RunPassword& run = runPassword();
    const std::lock_guard lock(run.mutex);
    if (!run.password) {
        QString failure;
        run.password = readOrCreate(run.fileName, failure);
        if (!run.password && !std::exchange(run.failureLogged, true))
            WriteErrorLog(failure);
    }
    if (!run.password)
        return std::nullopt;
    // A copy of its own, which the caller can wipe without touching the run's.
    return QByteArray(run.password->constData(), run.password->size());
}

QString PdfOwnerPasswordFile()
{
    RunPassword& run = runPassword();
    const std::lock_guard lock(run.mutex);
    return run.fileName;
}

QString InstallPdfOwnerPasswordFile(const QString& adminIniFileName)
{
    RunPassword& run = runPassword();
    const std::lock_guard lock(run.mutex);
    if (adminIniFileName != run.fileName)
        run.forget();
    return std::exchange(run.fileName, adminIniFileName);
}

}  // namespace zv
