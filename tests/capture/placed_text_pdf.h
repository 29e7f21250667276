#pragma once

#include <string>
#include <vector>

#include <QList>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace zv::test {

// A text drawn in Helvetica with its baseline starting at x, y (points from the page's lower
// left corner, before the page's rotation).
struct PlacedText {
    double x = 0;
    double y = 0;
    QString text;  // ASCII; blanks make several words
    double size = 12;
    double scale = 100;  // horizontal scaling in percent
};

struct PlacedTextPage {
    std::vector<PlacedText> texts;
    int rotation = 0;
    QSizeF size{200, 300};  // points, before the rotation
    std::string leftover = {};  // content before the texts, its graphics state left set
};

// Writes the pages as a PDF file (made with qpdf) with the producer entry when one is given.
void writePlacedTextPdf(const QString& fileName, const std::vector<PlacedTextPage>& pages,
                        const QString& producer = {});

// The rotation entry of each page of the file (read with qpdf); empty when it cannot be opened.
QList<int> pdfPageRotations(const QString& fileName);

// A word of a page as poppler reads it from the page as shown: its text and its box (points
// from the top left corner), and whether the first two characters run from left to right.
struct ReadWord {
    QString text;
    QRectF box;
    bool leftToRight = true;
};

// The words of the page (from 1) of the file; empty when it cannot be opened.
std::vector<ReadWord> pdfWords(const QString& fileName, int page);

// A PDF file as the desktop was given it: its page count, the text of its first page and the
// bounds of the red pixels of that page rendered at 72 dpi (from the top left corner of the page
// as shown).
struct OpenedPdf {
    QString fileName;
    int pages = 0;
    QString text;
    QRect red;
};

OpenedPdf readOpenedPdf(const QString& fileName);

}  // namespace zv::test
