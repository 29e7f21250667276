#include "scanning/ocr/ocr_page_pool.h"

#include <utility>

#include <QThread>
#include <QThreadPool>

#include "foundation/ze_error.h"
#include "scanning/pages/image_list_item.h"

namespace zv {

namespace {

// How long an idle thread of the pool keeps its engine for the next document.
constexpr int kIdleThreadMs = 5 * 60 * 1000;

TOcrPageRecognizer& installedRecognizer()
{
    static TOcrPageRecognizer recognizer;
    return recognizer;
}

}  // namespace

TOcrPageRecognizer InstallOcrPageRecognizer(TOcrPageRecognizer recognizer)
{
    return std::exchange(installedRecognizer(), std::move(recognizer));
}

QString RecognizeOcrPage(TImageListItem& page)
{
    if (const TOcrPageRecognizer& recognizer = installedRecognizer())
        return recognizer(page);
    return page.ExecuteOCR({}, true);
}

QThreadPool& OcrThreadPool()
{
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(QThread::idealThreadCount());
        pool.setExpiryTimeout(kIdleThreadMs);
        return true;
    }();
    Q_UNUSED(configured);
    return pool;
}

}  // namespace zv
