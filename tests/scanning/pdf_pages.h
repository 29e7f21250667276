#pragma once

#include <vector>

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace zv::test {

// How an image is embedded in a test PDF: JPEG data (DCTDecode), 8-bit grey or 1-bit samples
// (compressed by the writer), or a filter the OCR cannot decode (CCITT data that is junk).
enum class PdfImageKind { Jpeg, Grey, Mono, Undecodable };

struct PdfTestImage {
    QImage image;
    PdfImageKind kind = PdfImageKind::Grey;
};

// One page: its images side by side over the whole page, an optional line of visible text (ASCII),
// and its rotation.
struct PdfTestPage {
    std::vector<PdfTestImage> images;
    QString text;
    int rotation = 0;
    QSizeF size{200, 100};  // points
};

// Writes the pages as a PDF file (made with qpdf).
void writeTestPdf(const QString& fileName, const std::vector<PdfTestPage>& pages);

// The words poppler reads from each page of the file, joined by blanks; empty when it cannot be
// opened.
QStringList pdfPageTexts(const QString& fileName);

// The decoded content streams of each page of the file, one after the other (made with qpdf).
QList<QByteArray> pdfPageContents(const QString& fileName);

// A white grey image with its top quarter black: which way up it stands can be told.
QImage markedImage(int width, int height);

// Whether an image made by markedImage stands upright: its dark band at the top.
bool isUpright(const QImage& image);

}  // namespace zv::test
