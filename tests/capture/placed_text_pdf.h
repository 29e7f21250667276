#pragma once

#include <vector>

#include <QList>
#include <QSizeF>
#include <QString>

namespace zv::test {

// A word drawn in Helvetica with its baseline starting at x, y (points from the page's lower
// left corner, before the page's rotation).
struct PlacedText {
    double x = 0;
    double y = 0;
    QString text;  // ASCII
    double size = 12;
};

struct PlacedTextPage {
    std::vector<PlacedText> texts;
    int rotation = 0;
    QSizeF size{200, 300};  // points, before the rotation
};

// Writes the pages as a PDF file (made with qpdf) with the producer entry when one is given.
void writePlacedTextPdf(const QString& fileName, const std::vector<PlacedTextPage>& pages,
                        const QString& producer = {});

// The rotation entry of each page of the file (read with qpdf); empty when it cannot be opened.
QList<int> pdfPageRotations(const QString& fileName);

}  // namespace zv::test
