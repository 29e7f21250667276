/*
 * Wraps a poppler document behind one mutex. Load creates the object only for a file that is
 * unlocked and has pages, and its fields are not changed after that. Each page query takes the
 * lock, fetches a page object for the length of the call and returns plain Qt values, so no
 * poppler object gets out of the lock. The mutex is not recursive: Search and FindNext therefore
 * share searchLocked, whose caller must already hold it.
 */
#include "forms/pdf_document.h"

#include <algorithm>

#include <poppler-link.h>
#include <poppler-qt6.h>

namespace zv {

namespace {

// Reading order of two places on one page: top to bottom, then left to right.
bool before(const QRectF& a, const QRectF& b)
{
    // A strict order: a place equal to the other is not before it, which lets FindNext step past
    // the match it starts from.
    return a.top() < b.top() || (a.top() == b.top() && a.left() < b.left());
}

}  // namespace

std::shared_ptr<PdfDocument> PdfDocument::Load(const QString& fileName, const QByteArray& password,
                                               LoadResult& result)
{
    // Set first, so that the returns for an unreadable file and for one without pages report
    // Failed.
    result = LoadResult::Failed;
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(fileName, password, password);
    if (!document)
        return nullptr;
    if (document->isLocked()) {
        result = LoadResult::Locked;
        return nullptr;
    }
    if (document->numPages() < 1)
        return nullptr;
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    // The constructor is private, out of reach of std::make_shared.
    std::shared_ptr<PdfDocument> opened(new PdfDocument);
    opened->m_fileName = fileName;
    opened->m_pageCount = document->numPages();
    opened->m_document = std::move(document);
    result = LoadResult::Loaded;
    return opened;
}

PdfDocument::~PdfDocument() = default;

QSizeF PdfDocument::PageSize(int page) const
{
    std::lock_guard lock(m_mutex);
    const std::unique_ptr<Poppler::Page> p = m_document->page(page);
    return p ? p->pageSizeF() : QSizeF();
}

QList<QSizeF> PdfDocument::PageSizes() const
{
    std::lock_guard lock(m_mutex);
    QList<QSizeF> sizes;
    sizes.reserve(m_pageCount);
    for (int i = 0; i < m_pageCount; ++i) {
        const std::unique_ptr<Poppler::Page> p = m_document->page(i);
        // An empty size keeps the place of a page that gives none, so that the index stays the
        // page number.
        sizes << (p ? p->pageSizeF() : QSizeF());
    }
    return sizes;
}

QImage PdfDocument::RenderPage(int page, double dpi) const
{
    std::lock_guard lock(m_mutex);
    const std::unique_ptr<Poppler::Page> p = m_document->page(page);
    return p ? p->renderToImage(dpi, dpi) : QImage();
}

QList<QRectF> PdfDocument::Search(int page, const QString& text) const
{
    std::lock_guard lock(m_mutex);
    return searchLocked(page, text);
}

QList<QRectF> PdfDocument::searchLocked(int page, const QString& text) const
{
    const std::unique_ptr<Poppler::Page> p = m_document->page(page);
    if (!p || text.isEmpty())
        return {};
    QList<QRectF> found = p->search(text, Poppler::Page::IgnoreCase);
    std::sort(found.begin(), found.end(), before);
    return found;
}

PdfPageRect PdfDocument::FindNext(const QString& text, const PdfPageRect& from, bool backwards) const
{
    std::lock_guard lock(m_mutex);
    if (text.isEmpty() || m_pageCount < 1)
        return {};
    // Without a valid starting page no match is skipped, not even on the first page searched.
    const bool fromStart = from.page < 0 || from.page >= m_pageCount;
    const int step = backwards ? -1 : 1;
    int page = fromStart ? (backwards ? m_pageCount - 1 : 0) : from.page;
    // Every page once, the starting page a second time for the places before `from`.
    for (int visited = 0; visited <= m_pageCount; ++visited) {
        QList<QRectF> found = searchLocked(page, text);
        if (backwards)
            std::reverse(found.begin(), found.end());
        for (const QRectF& rect : found) {
            const bool onStartPage = !fromStart && page == from.page;
            // Of 3 pages, a forward search from page 1 visits 1, 2, 0 and 1 again. The first visit
            // skips matches up to and including `from`; the last takes any, so a text that occurs
            // once is found again.
            if (onStartPage && visited == 0 && !(backwards ? before(rect, from.rect) : before(from.rect, rect)))
                continue;
            return {page, rect};
        }
        // Adding the count avoids a negative remainder: backwards from page 0 of 3, (0 - 1 + 3) %
        // 3 is 2.
        page = (page + step + m_pageCount) % m_pageCount;
    }
    return {};
}

QList<PdfPageLink> PdfDocument::Links(int page) const
{
    std::lock_guard lock(m_mutex);
    const std::unique_ptr<Poppler::Page> p = m_document->page(page);
    QList<PdfPageLink> links;
    if (!p)
        return links;
    for (const std::unique_ptr<Poppler::Link>& link : p->links()) {
        switch (link->linkType()) {
        case Poppler::Link::Browse:
            links.append({link->linkArea().normalized(), static_cast<Poppler::LinkBrowse*>(link.get())->url(), -1});
            break;
        case Poppler::Link::Goto: {
            const auto* go = static_cast<Poppler::LinkGoto*>(link.get());
            // Poppler counts pages from 1, this class from 0. Jumps into other files are left out.
            if (!go->isExternal())
                links.append({link->linkArea().normalized(), {}, go->destination().pageNumber() - 1});
            break;
        }
        default:
            break;
        }
    }
    return links;
}

}  // namespace zv
