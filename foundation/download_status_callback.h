#pragma once

#include <memory>

#include <QString>

#include "foundation/ui_seams.h"

namespace zv {

// Download states a downloader reports.
inline constexpr int BINDSTATUS_DOWNLOADINGDATA = 5;
inline constexpr int BINDSTATUS_ENDDOWNLOADDATA = 6;

// Shows a download in its own progress window (with cancel button) and tells the downloader
// when the user cancelled. Main thread only.
class TDownloadStatusCallback {
public:
    // Opens the window with `topText` above the bar.
    explicit TDownloadStatusCallback(const QString& topText);
    ~TDownloadStatusCallback();

    TDownloadStatusCallback(const TDownloadStatusCallback&) = delete;
    TDownloadStatusCallback& operator=(const TDownloadStatusCallback&) = delete;

    // One progress notification: while data arrives (BINDSTATUS_DOWNLOADINGDATA) the bar shows
    // `progress` of `maximum` bytes with the byte count below it; when done
    // (BINDSTATUS_ENDDOWNLOADDATA) "Fertig"; any other state shows `statusText`. Returns false
    // when the download is to stop because the user cancelled. Never raises.
    bool OnProgress(qint64 progress, qint64 maximum, int statusCode, const QString& statusText);

    IProgressWindow* Window() const { return FFormProgress.get(); }

private:
    std::unique_ptr<IProgressWindow> FFormProgress;
};

}  // namespace zv
