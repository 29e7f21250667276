#include "scanning/scanners/scansnap_link.h"

#include "foundation/ze_error.h"

namespace zv {

namespace {

std::unique_ptr<TScanSnapManagerLink>& installedLink()
{
    static std::unique_ptr<TScanSnapManagerLink> link = std::make_unique<TUnavailableScanSnapLink>();
    return link;
}

[[noreturn]] void raiseUnavailable()
{
    throw EZeError(LoadResString(rsScanSnapManagerUnavailable));
}

}  // namespace

TScanSnapWindow TUnavailableScanSnapLink::FindMainWindow(const QString&)
{
    return 0;
}

qint64 TUnavailableScanSnapLink::SendCopyData(TScanSnapWindow, int, const QByteArray&)
{
    raiseUnavailable();
}

void TUnavailableScanSnapLink::PostCloseRequest(TScanSnapWindow)
{
    raiseUnavailable();
}

void TUnavailableScanSnapLink::StartProgram(const QString&, const QString&)
{
    raiseUnavailable();
}

TScanSnapManagerLink& ScanSnapManagerLink()
{
    return *installedLink();
}

std::unique_ptr<TScanSnapManagerLink> InstallScanSnapManagerLink(std::unique_ptr<TScanSnapManagerLink> link)
{
    std::unique_ptr<TScanSnapManagerLink> previous = std::move(installedLink());
    installedLink() = link ? std::move(link) : std::make_unique<TUnavailableScanSnapLink>();
    return previous;
}

}  // namespace zv
