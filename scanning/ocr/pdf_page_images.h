#pragma once

// The images embedded in the pages of a PDF file, read with qpdf: JPEG data as it stands, grey,
// RGB, indexed and 1-bit samples decoded (Flate, LZW, run-length and the other filters qpdf
// decodes). Images inside form XObjects count as the page's own.
//
// Thread rule: any thread; a qpdf document is used by one thread at a time.

#include <vector>

#include <QByteArray>
#include <QImage>

class QPDFPageObjectHelper;

namespace zv {

// The types of embedded PDF images, as their extension names them.
inline constexpr int kPdfImageJpeg = 1;
inline constexpr int kPdfImageBmp = 2;
inline constexpr int kPdfImageTiff = 3;
inline constexpr int kPdfImagePng = 4;

// One embedded image of a page: type kPdfImageJpeg with its JPEG data, kPdfImageTiff (1-bit) or
// kPdfImagePng with the decoded image; type 0 when qpdf cannot decode it (CCITT, JBIG2, JPEG
// 2000, damaged data).
struct PdfEmbeddedImage {
    int type = 0;
    QByteArray jpeg;
    QImage decoded;

    // The image as a picture: the JPEG data decoded, else the decoded image; null for type 0 or
    // JPEG data that cannot be read.
    QImage picture() const;
};

// The images of the page in their order of use. Raises what qpdf raises when the page's
// resources cannot be read.
std::vector<PdfEmbeddedImage> PdfPageImages(QPDFPageObjectHelper& page);

// The images of the page (from 1) of the PDF file held in bytes; none when qpdf cannot read the
// file or the page.
std::vector<PdfEmbeddedImage> PdfPageImages(const QByteArray& bytes, int pageNumber);

}  // namespace zv
