#include "scanning/barcodes/barcode_separator_sheet.h"

#include <algorithm>
#include <exception>
#include <numeric>

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include "database/barcode_types.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/printer_setup.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

struct SheetSymbology {
    TBarcodeType type;  // its name, by BarcodeName, is the one the sheet accepts
    ZXing::BarcodeFormat format;
    bool wideElements;  // narrow and wide elements at a ratio, rather than modules
};

constexpr SheetSymbology kSheetSymbologies[] = {
    {bctCode39, ZXing::BarcodeFormat::Code39, true},     {bctCode128, ZXing::BarcodeFormat::Code128, false},
    {bctCode25Int, ZXing::BarcodeFormat::ITF, true},     {bctEAN13, ZXing::BarcodeFormat::EAN13, false},
    {bctEAN8, ZXing::BarcodeFormat::EAN8, false},        {bctUPCA, ZXing::BarcodeFormat::UPCA, false},
    {bctUPCE, ZXing::BarcodeFormat::UPCE, false},
};

const SheetSymbology& symbologyOf(const QString& typeName)
{
    for (const SheetSymbology& s : kSheetSymbologies) {
        if (typeName.compare(BarcodeName(s.type), Qt::CaseInsensitive) == 0)
            return s;
    }
    throw EZeError(SafeFormat(LoadResString(rsBarcodeNotSupported), {typeName}));
}

// The elements of the encoded pattern in narrow-bar widths. The library writes a wide element of
// Code 39 as two modules and of Interleaved 2 of 5 as three; either becomes `ratio` narrow widths.
std::vector<int> elementsOf(const SheetSymbology& symbology, const QString& typeName, const QString& text, int ratio)
{
    ZXing::BitMatrix pattern;
    try {
        pattern = ZXing::MultiFormatWriter(symbology.format).setMargin(0).encode(text.toStdString(), 0, 1);
    } catch (const std::exception&) {
        pattern = ZXing::BitMatrix();
    }
    if (pattern.width() == 0 || pattern.height() == 0 || !pattern.get(0, 0))
        throw EZeError(SafeFormat(LoadResString(rsBarcodeNotEncodable), {text, typeName}));
    std::vector<int> elements;
    int run = 0;
    for (int x = 0; x < pattern.width(); ++x) {
        if (x > 0 && pattern.get(x, 0) != pattern.get(x - 1, 0)) {
            elements.push_back(run);
            run = 0;
        }
        ++run;
    }
    elements.push_back(run);
    if (symbology.wideElements) {
        for (int& element : elements)
            element = element > 1 ? ratio : 1;
    }
    return elements;
}

QString sheetTitle()
{
    return QStringLiteral("Zevara-") + LoadResString(rsSeparatorSheet);
}

QString stackScanManualAddress()
{
    QString site = ProductWebAddress();
    if (!site.endsWith(u'/'))
        site += u'/';
    return site + QStringLiteral("handbuch/stapelscan.html");
}

// The bars inside the barcode's rectangle: at the fitted bar width, or narrowed to the
// rectangle's width, ratio kept, when the fit leaves them wider (it stops at 1.25 times).
void paintBars(QPainter& painter, const TSeparatorBarcode& barcode, int dpiX)
{
    const qint64 total = std::accumulate(barcode.Elements.begin(), barcode.Elements.end(), qint64(0));
    const qint64 native = total * barcode.BarWidth * dpiX / 1000;
    const bool narrowed = native > barcode.Area.width() && total > 0;
    const auto edge = [&](qint64 units) {
        return barcode.Area.left() + int(narrowed ? units * barcode.Area.width() / total
                                                  : units * barcode.BarWidth * dpiX / 1000);
    };
    qint64 units = 0;
    for (size_t i = 0; i < barcode.Elements.size(); ++i) {
        const int left = edge(units);
        units += barcode.Elements[i];
        if (i % 2 == 0)
            painter.fillRect(QRect(left, barcode.Area.top(), edge(units) - left, barcode.Area.height()), Qt::black);
    }
}

// The sheet's texts and where they go, settled before the print job begins.
struct SheetTexts {
    int x = 0;
    int titleY = 0;
    int step = 0;
    QFont titleFont;
    QFont lineFont;
    QString title;
    std::vector<QString> lines;
};

SheetTexts sheetTexts(QPrinter& printer, const QSize& page, const QString& typeName, const QString& text)
{
    SheetTexts texts;
    texts.x = int(page.width() * 0.06);
    texts.titleY = page.height() / 2;
    texts.titleFont.setPointSize(12);
    texts.lineFont.setPointSize(8);
    texts.step = int(1.5 * QFontMetrics(texts.titleFont, &printer).height());
    texts.title = sheetTitle();
    texts.lines = {
        LoadResString(rsSeparatorSheetPurpose) + typeName + QStringLiteral(" \"") + text + u'"',
        LoadResString(rsSeparatorSheetOptions),
        LoadResString(rsSeparatorSheetSuggestion),
        LoadResString(rsSeparatorSheetTip),
        LoadResString(rsSeparatorSheetHelp) + stackScanManualAddress(),
    };
    return texts;
}

// Draws the text with its top at y, as the printing of the original layout places lines.
void drawLine(QPainter& painter, int x, int y, const QString& text)
{
    painter.drawText(x, y + painter.fontMetrics().ascent(), text);
}

void paintTexts(QPainter& painter, const SheetTexts& texts)
{
    painter.setFont(texts.titleFont);
    int y = texts.titleY;
    drawLine(painter, texts.x, y, texts.title);
    painter.setFont(texts.lineFont);
    y += texts.step;
    for (const QString& line : texts.lines) {
        y += texts.step;
        drawLine(painter, texts.x, y, line);
    }
}

}  // namespace

TSeparatorBarcode LayoutSeparatorBarcode(const QString& typeName, const QString& text, int barWidth, int ratio,
                                         const QSize& page, int dpiX)
{
    const SheetSymbology& symbology = symbologyOf(typeName);
    if (symbology.wideElements && ratio < 2)
        throw EZeError(SafeFormat(LoadResString(rsBarcodeRatioTooSmall), {ratio}));
    TSeparatorBarcode barcode;
    barcode.Elements = elementsOf(symbology, typeName, text, ratio);
    const int w = page.width();
    const int h = page.height();
    barcode.Area = QRect(w / 3, h / 10, w / 3 * 2 - w / 3, h / 3 - h / 10);
    const qint64 units = std::accumulate(barcode.Elements.begin(), barcode.Elements.end(), qint64(0));
    const auto fits = [&](qint64 width) { return barcode.Area.width() > 0.8 * double(units * width * dpiX / 1000); };
    // Start no wider than the rule lets any width pass (the pixel width is truncated, so it may
    // fall short of the exact width by up to one pixel) rather than count down from any width.
    qint64 start = barWidth;
    if (units > 0 && dpiX > 0)
        start = std::min<qint64>(start, (qint64(barcode.Area.width()) * 1250 + 1000) / (units * dpiX) + 1);
    for (qint64 width = start;; --width) {
        if (width < 1)
            throw EZeError(LoadResString(rsBarcodePosition) + u'\n' + LoadResString(rsBarcodeAreaTooSmall));
        if (fits(width)) {
            barcode.BarWidth = int(width);
            return barcode;
        }
    }
}

void PrintBarcodeSeparatorSheet(const QString& typeName, const QString& text, int barWidth, int ratio)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(sheetTitle());
    // One page that fills no page range: the printer, its page size, or a file.
    if (!SetupPrinter(printer, QApplication::activeWindow(),
                      QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize,
                      kSeparatorSheetHelpContext))
        return;
    const QSize page(printer.width(), printer.height());
    const int dpiX = printer.logicalDpiX();
    const TSeparatorBarcode barcode = LayoutSeparatorBarcode(typeName, text, barWidth, ratio, page, dpiX);
    const SheetTexts texts = sheetTexts(printer, page, typeName, text);
    QPainter painter;
    if (!painter.begin(&printer))
        throw EZeError(SafeFormat(LoadResString(rsSeparatorSheetPrintFailed), {printer.docName()}));
    try {
        paintBars(painter, barcode, dpiX);
        paintTexts(painter, texts);
    } catch (...) {
        // The printer cannot withdraw a begun job (abort does nothing for PDF and CUPS): the
        // page is ended, and a file written for it is removed; a job handed to CUPS goes out.
        printer.abort();
        painter.end();
        if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
            QFile::remove(printer.outputFileName());
        throw;
    }
    painter.end();
}

}  // namespace zv
