#pragma once

// The pages of one document recognised side by side: a pool of threads, each with its own
// engine (a thread keeps its prepared engine between pages), and the results handed back in
// page order, so that a document's text reads as if its pages had been recognised one after
// the other.
//
// Thread rule: any thread may hand pages to the pool; the page work runs on the pool's threads
// and touches nothing but what it is given.

#include <exception>
#include <functional>
#include <vector>

#include <QFuture>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

class QThreadPool;

namespace zv {

class TImageListItem;

// The text of one page image: its ExecuteOCR without progress, errors raised. Called on the
// pool's threads; tests install a double that must bear that.
using TOcrPageRecognizer = std::function<QString(TImageListItem& page)>;
// Installs the recognizer (empty: the configured engine) and returns the previous one. Main
// thread, while no page is recognised.
TOcrPageRecognizer InstallOcrPageRecognizer(TOcrPageRecognizer recognizer);
// The page's text by the installed recognizer. Raises as ExecuteOCR does.
QString RecognizeOcrPage(TImageListItem& page);

// The pool: QThread::idealThreadCount() threads, which stay a while after their last page so
// that their engines serve the next document too.
QThreadPool& OcrThreadPool();

// Runs work(page) for the pages 1 to count on the pool and returns the results in page order,
// once every page is done. The work should not raise; when it does, the first page's exception
// is raised again after every page has ended.
template <typename Result, typename Work>
std::vector<Result> MapPagesInParallel(int count, const Work& work)
{
    std::vector<QFuture<Result>> futures;
    futures.reserve(count > 0 ? count : 0);
    for (int page = 1; page <= count; ++page)
        futures.push_back(QtConcurrent::run(&OcrThreadPool(), [&work, page] { return work(page); }));
    // Every page ends before anything is collected: a page that raised must not leave the
    // others running on the caller's data.
    std::exception_ptr failure;
    for (QFuture<Result>& future : futures) {
        try {
            future.waitForFinished();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    std::vector<Result> results;
    results.reserve(futures.size());
    for (QFuture<Result>& future : futures)
        results.push_back(future.result());
    return results;
}

}  // namespace zv
