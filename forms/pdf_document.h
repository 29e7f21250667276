#pragma once

// A PDF file opened through poppler for the preview: pages, their sizes, rendering, text search
// and links.
//
// Thread rule: a document is shared between the main thread and the preview's workers; every
// call locks it, so that only one thread at a time works in it.

#include <memory>
#include <mutex>

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace Poppler {
class Document;
}

namespace zv {

// One place on a page: the page (from 0) and a rectangle in points.
struct PdfPageRect {
    int page = -1;
    QRectF rect;

    bool operator==(const PdfPageRect&) const = default;
};

// A link of a page: its area (fractions of the page, 0 to 1) and either an address or a page of
// the same document (from 0).
struct PdfPageLink {
    QRectF area;
    QString url;
    int targetPage = -1;
};

class PdfDocument {
public:
    enum class LoadResult {
        Loaded,
        Locked,  // encrypted: the password was missing or wrong
        Failed,  // not a PDF file poppler can read, or no pages
    };

    // Opens the file, with the password as owner and user password when it is not empty. The
    // document is returned for Loaded only.
    static std::shared_ptr<PdfDocument> Load(const QString& fileName, const QByteArray& password,
                                             LoadResult& result);

    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    const QString& FileName() const { return m_fileName; }
    int PageCount() const { return m_pageCount; }
    // The size of the page in points; empty for a page outside the document.
    QSizeF PageSize(int page) const;
    // The sizes of every page, in points.
    QList<QSizeF> PageSizes() const;
    // The page rendered at the resolution; a null image for a page outside the document or
    // when poppler fails.
    QImage RenderPage(int page, double dpi) const;
    // Every occurrence of the text on the page, without regard to case.
    QList<QRectF> Search(int page, const QString& text) const;
    // The next occurrence of the text after `from` in reading order (before it when backwards),
    // going round the document's end; from.page -1 starts at the document's start (end). An
    // empty result when the text does not occur.
    PdfPageRect FindNext(const QString& text, const PdfPageRect& from, bool backwards) const;
    // The links of the page to an address or to a page of this document.
    QList<PdfPageLink> Links(int page) const;

private:
    PdfDocument() = default;

    QList<QRectF> searchLocked(int page, const QString& text) const;

    QString m_fileName;
    int m_pageCount = 0;
    std::unique_ptr<Poppler::Document> m_document;
    mutable std::mutex m_mutex;
};

}  // namespace zv
