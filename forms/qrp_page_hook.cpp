#include "forms/qrp_page_hook.h"

#include <mutex>
#include <utility>

namespace zv {

namespace {

std::mutex readerMutex;

QrpPageReader& installedReader()
{
    static QrpPageReader reader;
    return reader;
}

}  // namespace

QrpPageReader InstallQrpPageReader(QrpPageReader reader)
{
    std::lock_guard lock(readerMutex);
    return std::exchange(installedReader(), std::move(reader));
}

int ReadPreviewQrpPage(const QString& fileName, int pageNo, QBuffer* stream)
{
    QrpPageReader reader;
    {
        std::lock_guard lock(readerMutex);
        reader = installedReader();
    }
    return reader ? reader(fileName, pageNo, stream) : 0;
}

}  // namespace zv
