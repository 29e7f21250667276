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

// Overwrites the bytes before they are let go, so that no copy of the password outlives its use
// in the memory this unit held.
void wipe(QByteArray& bytes)
{
    bytes.fill('\0');
    bytes.clear();
}

struct RunPassword {
    std::mutex mutex;
    QString fileName;
    std::optional<QByteArray> password;

    ~RunPassword() { forget(); }

    void forget()
    {
        if (password)
            wipe(*password);
        password.reset();
    }
};

RunPassword& runPassword()
{
    static RunPassword run;
    return run;
}

}  // namespace

std::optional<QByteArray> ReadOrCreatePdfOwnerPassword(const QString& adminIniFileName)
{
    if (adminIniFileName.isEmpty()) {
        WriteErrorLog(LoadResString(rsPdfOwnerPasswordNoFile));
        return std::nullopt;
    }
    const QString section = QString::fromLatin1(kPdfOwnerPasswordSection);
    const QString key = QString::fromLatin1(kPdfOwnerPasswordKey);
    try {
        TIniFile ini(adminIniFileName);
        QString stored = ini.ReadString(section, key, QString());
        if (stored.isEmpty())
            stored = ini.WriteStringIfEmpty(section, key, EncipherMarked(NewGuidText(false)));
        QString source =
            DecipherMarkedSetting(stored, adminIniFileName, QStringLiteral("[%1] %2").arg(section, key));
        QByteArray ansi = toAnsi(source);
        source.fill(u'\0');
        QByteArray password = ScrambleAnsi(ansi, kPdfOwnerPasswordScrambleAmount);
        wipe(ansi);
        return password;
    } catch (const EZeError& e) {
        // The INI class names the file it cannot write, the cipher the key and the file whose
        // value it cannot read; neither names the value.
        WriteErrorLog(e.message());
        return std::nullopt;
    }
}

std::optional<QByteArray> PdfOwnerPassword()
{
    RunPassword& run = runPassword();
    const std::lock_guard lock(run.mutex);
    if (!run.password)
        run.password = ReadOrCreatePdfOwnerPassword(run.fileName);
    return run.password;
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
