#include "foundation/addresses.h"

#include <mutex>

#include <QDesktopServices>
#include <QFileInfo>
#include <QRegularExpression>

#include "foundation/res_text.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

ZV_RESTEXT(rsAddressRefused, "Die Adresse \"%s\" wird nicht geöffnet.");
ZV_RESTEXT(rsHelpNotAvailable, "Die Hilfe zum Kontext %d ist nicht verfügbar.");

namespace {

struct Openers {
    std::mutex mutex;
    DesktopUrlOpener desktop;
    HelpContextOpener help;
};

Openers& openers()
{
    static Openers instance;
    return instance;
}

bool defaultDesktopOpener(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

// "scheme:" of two or more characters; a single letter would be a Windows drive.
QString schemeOf(const QString& address)
{
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
    const auto match = scheme.match(address);
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

}  // namespace

TAddressKind ClassifyAddress(const QString& address, QString* localPath, int* helpContext)
{
    const QString text = address.trimmed();
    const QString scheme = schemeOf(text);
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return QUrl(text).isValid() ? TAddressKind::Web : TAddressKind::Refused;
    if (scheme == QLatin1String("mailto"))
        return TAddressKind::Mail;
    if (scheme == QLatin1String("helpcontext")) {
        bool ok = false;
        const int context = text.mid(scheme.size() + 1).trimmed().toInt(&ok);
        if (!ok)
            return TAddressKind::Refused;
        if (helpContext)
            *helpContext = context;
        return TAddressKind::HelpContext;
    }
    QString path;
    if (scheme == QLatin1String("file")) {
        const QUrl url(text);
        if (!url.isLocalFile() || !url.host().isEmpty())
            return TAddressKind::Refused;
        path = url.toLocalFile();
    } else if (scheme.isEmpty()) {
        path = text;
    } else {
        return TAddressKind::Refused;
    }
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return TAddressKind::Refused;
    if (localPath)
        *localPath = info.absoluteFilePath();
    return TAddressKind::LocalFile;
}

bool OpenAddress(const QString& address)
{
    QString localPath;
    int helpContext = 0;
    const TAddressKind kind = ClassifyAddress(address, &localPath, &helpContext);

    DesktopUrlOpener desktop;
    HelpContextOpener help;
    {
        std::lock_guard lock(openers().mutex);
        desktop = openers().desktop ? openers().desktop : DesktopUrlOpener(defaultDesktopOpener);
        help = openers().help;
    }
    switch (kind) {
    case TAddressKind::Web:
    case TAddressKind::Mail:
        return desktop(QUrl(address.trimmed()));
    case TAddressKind::LocalFile:
        return desktop(QUrl::fromLocalFile(localPath));
    case TAddressKind::HelpContext:
        if (help)
            return help(helpContext);
        WriteErrorLog(SafeFormat(LoadResString(rsHelpNotAvailable), {helpContext}));
        return false;
    case TAddressKind::Refused:
        WriteErrorLog(SafeFormat(LoadResString(rsAddressRefused), {address}));
        return false;
    }
    return false;
}

DesktopUrlOpener InstallDesktopUrlOpener(DesktopUrlOpener opener)
{
    std::lock_guard lock(openers().mutex);
    return std::exchange(openers().desktop, std::move(opener));
}

HelpContextOpener InstallHelpContextOpener(HelpContextOpener opener)
{
    std::lock_guard lock(openers().mutex);
    return std::exchange(openers().help, std::move(opener));
}

}  // namespace zv
