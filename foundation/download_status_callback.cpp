#include "foundation/download_status_callback.h"

#include <limits>

#include "foundation/text_helpers.h"

namespace zv {

namespace {

ZV_RESTEXT(rsDownloadDone, "fertig");

}  // namespace

TDownloadStatusCallback::TDownloadStatusCallback(const QString& topText)
    : FFormProgress(CreateProgressWindow(topText, QStringLiteral(" "), 100, true, true))
{
}

TDownloadStatusCallback::~TDownloadStatusCallback() = default;

bool TDownloadStatusCallback::OnProgress(qint64 progress, qint64 maximum, int statusCode, const QString& statusText)
{
    try {
        switch (statusCode) {
        case BINDSTATUS_DOWNLOADINGDATA: {
            // The bar counts in int: large downloads are scaled down to fit.
            qint64 divisor = 1;
            while (maximum / divisor > std::numeric_limits<int>::max() ||
                   progress / divisor > std::numeric_limits<int>::max())
                divisor *= 1024;
            FFormProgress->SetMaximum(int(maximum / divisor));
            FFormProgress->SetLabelBottom(QString::number(progress));
            FFormProgress->SetPosition(int(progress / divisor));
            break;
        }
        case BINDSTATUS_ENDDOWNLOADDATA:
            FFormProgress->SetLabelBottom(UpperFirstChar(LoadResString(rsDownloadDone)));
            break;
        default:
            FFormProgress->SetLabelBottom(statusText);
            break;
        }
        return !FFormProgress->CheckUserCancel();
    } catch (...) {
        return true;
    }
}

}  // namespace zv
