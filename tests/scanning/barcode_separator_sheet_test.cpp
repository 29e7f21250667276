#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>

#include <QApplication>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>

#include <poppler/qt6/poppler-qt6.h>

#include "foundation/settings/configuration.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/printer_setup.h"
#include "scanning/barcodes/barcode_reader.h"
#include "scanning/barcodes/barcode_separator_sheet.h"
#include "tests/scanning/pdf_pages.h"
#include "tests/support/error_message.h"

namespace zv {
namespace {

constexpr int kRenderDpi = 300;

// The black area of a rendered page, and the widths of the bars along its middle row.
struct Bars {
    QRect box;
    std::vector<int> widths;
};

Bars barsOf(const QImage& page)
{
    const auto black = [&page](int x, int y) { return qGray(page.pixel(x, y)) < 128; };
    int left = page.width(), top = page.height(), right = -1, bottom = -1;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (black(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    Bars bars{QRect(QPoint(left, top), QPoint(right, bottom)), {}};
    const int y = bars.box.center().y();
    int run = 0;
    for (int x = left; x <= right + 1; ++x) {
        if (x <= right && black(x, y)) {
            ++run;
        } else if (run > 0) {
            bars.widths.push_back(run);
            run = 0;
        }
    }
    return bars;
}

// The sheets go to a PDF file on an A4 page without margins, from a print dialog that answers
// OK unless told otherwise; the installation's web address is www.beispiel.de.
class BarcodeSeparatorSheetTest : public ::testing::Test {
protected:
    BarcodeSeparatorSheetTest()
    {
        config.MakerWebAddress = QStringLiteral("https://www.beispiel.de");
        previousConfig = SetConfiguration(&config);
        previousHandler = InstallPrinterSetupHandler([this](QPrinter& printer, QWidget*, bool withDialog) {
            ++dialogs;
            EXPECT_TRUE(withDialog);
            jobName = printer.docName();
            if (!accept)
                return false;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setPageSize(pageSize);
            printer.setPageMargins(QMarginsF(), QPageLayout::Millimeter);
            return true;
        });
    }
    ~BarcodeSeparatorSheetTest() override
    {
        InstallPrinterSetupHandler(previousHandler);
        SetConfiguration(previousConfig);
    }

    // The upper part of the printed page (the barcode's third and a little more).
    QImage renderedTop() const
    {
        const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(pdf);
        if (!document || document->numPages() != 1)
            return {};
        const std::unique_ptr<Poppler::Page> page = document->page(0);
        const QSizeF points = page->pageSizeF();
        return page->renderToImage(kRenderDpi, kRenderDpi, 0, 0, int(points.width() / 72 * kRenderDpi),
                                   int(points.height() / 72 * kRenderDpi * 0.4));
    }

    // Each word poppler finds on the page with its box, in points.
    std::vector<std::pair<QString, QRectF>> words() const
    {
        std::vector<std::pair<QString, QRectF>> result;
        const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(pdf);
        for (const std::unique_ptr<Poppler::TextBox>& word : document->page(0)->textList())
            result.emplace_back(word->text(), word->boundingBox());
        return result;
    }

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("Trennblatt.pdf"));
    TConfiguration config;
    TConfiguration* previousConfig = nullptr;
    PrinterSetupHandler previousHandler;
    QPageSize pageSize{QPageSize::A4};
    bool accept = true;
    int dialogs = 0;
    QString jobName;
};

// Each printable type, its name in any case, read back from the printed page under its type
// with its text (EAN and UPC with the check digit the symbology adds), the bars in the page's
// upper third from a third of its width, the wide elements at the asked ratio.
TEST_F(BarcodeSeparatorSheetTest, PrintedSheetReadsBack)
{
    struct Case {
        const char* typeName;
        const char* text;
        int ratio;
        TBarcodeType type;
        const char* read;
        bool wideElements;
    };
    const Case cases[] = {
        {"Code39", "TRENN01", 3, bctCode39, "TRENN01", true},
        {"code128", "Zv-0815/a", 3, bctCode128, "Zv-0815/a", false},
        {"CODE25INT", "20260417", 2, bctCode25Int, "20260417", true},
        {"ean13", "400638133393", 3, bctEAN13, "4006381333931", false},
        {"EAN8", "9638507", 3, bctEAN8, "96385074", false},
        {"UpcA", "03600029145", 3, bctUPCA, "036000291452", false},
        {"UPCE", "0123456", 3, bctUPCE, "01234565", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeName);
        QFile::remove(pdf);
        PrintBarcodeSeparatorSheet(QString::fromLatin1(c.typeName), QString::fromLatin1(c.text), 48, c.ratio);
        const QImage top = renderedTop();
        ASSERT_FALSE(top.isNull());
        QStringList lines;
        EXPECT_TRUE(TBarcodeReader::ReadBarcodes(top, {}, c.type, lines, kBarcodeValue, ".png"));
        EXPECT_EQ(lines, QStringList{QString::fromLatin1(c.read)});

        const Bars bars = barsOf(top);
        const double pageWidth = 210.0 / 25.4 * kRenderDpi;
        const double pageHeight = 297.0 / 25.4 * kRenderDpi;
        EXPECT_NEAR(bars.box.left(), pageWidth / 3, 2);
        // Inside the area: the fit may leave the barcode wider, and it is narrowed into it.
        EXPECT_LE(bars.box.right(), pageWidth / 3 * 2 + 2);
        EXPECT_NEAR(bars.box.top(), pageHeight / 10, 2);
        EXPECT_NEAR(bars.box.bottom(), pageHeight / 3, 2);
        if (c.wideElements) {
            // The mean of the wide bars over that of the narrow ones (a rendered bar may come
            // out a pixel thinner or thicker).
            const auto [narrowest, widest] = std::minmax_element(bars.widths.begin(), bars.widths.end());
            const double middle = (*narrowest + *widest) / 2.0;
            double narrow = 0, wide = 0;
            int narrowCount = 0, wideCount = 0;
            for (const int width : bars.widths) {
                (width < middle ? narrow : wide) += width;
                ++(width < middle ? narrowCount : wideCount);
            }
            ASSERT_GT(narrowCount, 0);
            ASSERT_GT(wideCount, 0);
            EXPECT_NEAR((wide / wideCount) / (narrow / narrowCount), c.ratio, 0.35);
        }
        // No text under the bars: the text is on the page once, in the line that names it.
        const QString text = test::pdfPageTexts(pdf).value(0);
        EXPECT_EQ(text.count(QString::fromLatin1(c.text)), 1) << text.toStdString();
    }
    EXPECT_EQ(dialogs, 7);
    EXPECT_EQ(jobName, "Zevara-Trennblatt");
}

// The text lines in order, at 6 % of the width, the title at half the height, the small lines
// from two steps below it one step apart; the help address below the installation's web
// address, or the product's own site without one.
TEST_F(BarcodeSeparatorSheetTest, TextLinesOfTheSheet)
{
    PrintBarcodeSeparatorSheet(QStringLiteral("Code128"), QStringLiteral("092401"), 48, 3);
    const QStringList expected = {
        "Zevara-Trennblatt",
        "Barcode-Trennblatt zur Separation beim Stapelscan und PDF-Import, Code128 \"092401\"",
        "Siehe Menü \"Datei | Optionen | Einstellungen\", Seite \"Scannen | Profile\" und \"Importieren | Profile\".",
        "Der vorgeschlagene Barcode-Text \"092401\" steht für \"Ixa\". Der Text ist aber beliebig.",
        "Tipp: Barcodes mit wenig Zeichen können größer gedruckt und besser erkannt werden.",
        "Hilfe: https://www.beispiel.de/handbuch/stapelscan.html",
    };
    // Compatibility forms undo the font's ligatures ("fi").
    EXPECT_EQ(test::pdfPageTexts(pdf).value(0).normalized(QString::NormalizationForm_KC).toStdString(),
              expected.join(u' ').toStdString());

    // The top of each line: the first word of each, which begins it.
    std::vector<QRectF> firstWords;
    const auto pageWords = words();
    for (const QString& line : expected) {
        const QString first = line.section(u' ', 0, 0);
        for (const auto& [word, box] : pageWords) {
            if (word == first && (firstWords.empty() || box.top() > firstWords.back().top())) {
                firstWords.push_back(box);
                break;
            }
        }
    }
    ASSERT_EQ(firstWords.size(), size_t(6));
    const double pageWidth = 210.0 / 25.4 * 72;
    const double pageHeight = 297.0 / 25.4 * 72;
    const double step = firstWords[2].top() - firstWords[1].top();
    EXPECT_NEAR(firstWords[0].top(), pageHeight / 2, 3);
    EXPECT_NEAR(firstWords[1].top() - firstWords[0].top(), 2 * step, 3);
    for (size_t i = 0; i < firstWords.size(); ++i) {
        EXPECT_NEAR(firstWords[i].left(), pageWidth * 0.06, 2) << i;
        if (i >= 2) {
            EXPECT_NEAR(firstWords[i].top() - firstWords[i - 1].top(), step, 1) << i;
        }
    }
    // 1.5 times the 12-point font's height.
    EXPECT_GT(step, 18);
    EXPECT_LT(step, 30);

    config.MakerWebAddress.clear();
    PrintBarcodeSeparatorSheet(QStringLiteral("Code128"), QStringLiteral("092401"), 48, 3);
    EXPECT_TRUE(test::pdfPageTexts(pdf).value(0).endsWith(" Hilfe: https://www.zevara.de/handbuch/stapelscan.html"));
}

// Refusals come after the dialog and print nothing; a cancelled dialog prints nothing and
// raises nothing.
TEST_F(BarcodeSeparatorSheetTest, NothingPrintedOnRefusalOrCancel)
{
    const QString longText(80, u'Q');
    pageSize = QPageSize(QSizeF(50, 80), QPageSize::Millimeter);
    struct Case {
        const char* typeName;
        QString text;
        bool accept;
        const char* error;
    };
    const Case cases[] = {
        {"QRCode", QStringLiteral("092401"), true, "QRCode wird nicht unterstützt"},
        {"Code128", longText, true, "Barcode-Position\nDer Bereich ist zu klein"},
        {"Code39", QStringLiteral("092401"), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeName);
        dialogs = 0;
        accept = c.accept;
        const auto print = [&] { PrintBarcodeSeparatorSheet(QString::fromLatin1(c.typeName), c.text, 48, 3); };
        if (c.accept) {
            EXPECT_EQ(test::errorOf(print), QString::fromUtf8(c.error));
        } else {
            EXPECT_NO_THROW(print());
        }
        EXPECT_EQ(dialogs, 1);
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

// The real print dialog: its help topic, the page size and file output offered but no page
// range; cancelled, it prints nothing.
TEST_F(BarcodeSeparatorSheetTest, PrintDialogHasItsHelpTopic)
{
    const PrinterSetupHandler ours = InstallPrinterSetupHandler({});
    int helpContext = 0;
    std::optional<QAbstractPrintDialog::PrintDialogOptions> options;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        helpContext = HelpContextOf(dialog);
        options = dialog->options();
        dialog->reject();
    });
    EXPECT_NO_THROW(PrintBarcodeSeparatorSheet(QStringLiteral("Code39"), QStringLiteral("092401"), 48, 3));
    InstallPrinterSetupHandler(ours);
    EXPECT_EQ(helpContext, kSeparatorSheetHelpContext);
    ASSERT_TRUE(options.has_value());
    EXPECT_TRUE(options->testFlag(QAbstractPrintDialog::PrintToFile));
    EXPECT_TRUE(options->testFlag(QAbstractPrintDialog::PrintShowPageSize));
    EXPECT_FALSE(options->testFlag(QAbstractPrintDialog::PrintPageRange));
}

// The names the sheet takes (the seven first names, any case) and its refusals; the fit of the
// bar width on a page of 4080 x 4000 pixels at 1000 per inch, whose barcode area is 1360 wide:
// the width goes down until the area is wider than 0.8 times the barcode.
TEST(SeparatorBarcodeLayout, NamesAndFit)
{
    const QSize page(4080, 4000);
    struct Case {
        const char* typeName;
        const char* text;
        int ratio;
        int barWidth;
        int fitted;         // 0: refused with `error`
        int units;          // the pattern's width in narrow bars
        const char* error;  // only for a refusal
    };
    const Case cases[] = {
        // "Zv1" in Code 128: 68 modules; 0.8 * 68 * 25 is 1360, so the area is not wider.
        {"Code128", "Zv1", 3, 25, 24, 68, ""},
        {"CODE128", "Zv1", 2, 24, 24, 68, ""},
        // Code 39 "*A*": three characters of three wide and six narrow elements, two gaps.
        {"code39", "A", 3, 48, 36, 47, ""},
        {"Code39", "A", 2, 48, 44, 38, ""},
        // Interleaved 2 of 5 "12": start (4 narrow), one pair (4 wide, 6 narrow), stop (1 wide, 2 narrow).
        {"code25int", "12", 3, 10, 10, 27, ""},
        {"ean13", "400638133393", 3, 48, 17, 95, ""},
        {"EAN8", "96385074", 3, 48, 25, 67, ""},
        {"upca", "03600029145", 3, 48, 17, 95, ""},
        {"UPCE", "0123456", 3, 48, 33, 51, ""},
        // A bar width of any size is brought down to the area at once.
        {"Code128", "Zv1", 3, 2147483647, 24, 68, ""},
        {"Code128", "Zv1", 1, 25, 24, 68, ""},
        {"Code39", "A", 3, 0, 0, 0, "Barcode-Position\nDer Bereich ist zu klein"},
        {"Code39", "A", 3, -5, 0, 0, "Barcode-Position\nDer Bereich ist zu klein"},
        // Wide elements no wider than two narrow ones cannot be told apart.
        {"Code39", "A", 1, 48, 0, 0, "Das Verhältnis der breiten zu den schmalen Strichen (1) muss mindestens 2 betragen."},
        {"Code25Int", "12", 0, 48, 0, 0,
         "Das Verhältnis der breiten zu den schmalen Strichen (0) muss mindestens 2 betragen."},
        {"code39", "A", -3, 48, 0, 0,
         "Das Verhältnis der breiten zu den schmalen Strichen (-3) muss mindestens 2 betragen."},
        {"CODE-39", "A", 3, 48, 0, 0, "CODE-39 wird nicht unterstützt"},
        {"QRCode", "A", 3, 48, 0, 0, "QRCode wird nicht unterstützt"},
        {"PDF417", "A", 3, 48, 0, 0, "PDF417 wird nicht unterstützt"},
        {"ISBN13", "9783161484100", 3, 48, 0, 0, "ISBN13 wird nicht unterstützt"},
        {"EAN13", "4006381333932", 3, 48, 0, 0,
         "Der Text \"4006381333932\" lässt sich nicht als Barcode EAN13 darstellen."},
        {"Code25Int", "123", 3, 48, 0, 0, "Der Text \"123\" lässt sich nicht als Barcode Code25Int darstellen."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typeName) + " " + c.text);
        std::optional<TSeparatorBarcode> barcode;
        const QString error = test::errorOf([&] {
            barcode = LayoutSeparatorBarcode(QString::fromLatin1(c.typeName), QString::fromLatin1(c.text),
                                             c.barWidth, c.ratio, page, 1000);
        });
        if (c.fitted == 0) {
            EXPECT_EQ(error, QString::fromUtf8(c.error));
            continue;
        }
        ASSERT_TRUE(barcode.has_value()) << error.toStdString();
        EXPECT_EQ(barcode->Area, QRect(1360, 400, 1360, 933));
        EXPECT_EQ(barcode->BarWidth, c.fitted);
        int units = 0;
        for (int element : barcode->Elements)
            units += element;
        EXPECT_EQ(units, c.units);
        EXPECT_EQ(barcode->Elements.size() % 2, 1u);
        const bool wideElements = QByteArray(c.typeName).toLower().startsWith("code39") ||
                                  QByteArray(c.typeName).toLower().startsWith("code25");
        if (wideElements) {
            EXPECT_EQ(std::set<int>(barcode->Elements.begin(), barcode->Elements.end()), (std::set<int>{1, c.ratio}));
        }
    }
}

}  // namespace
}  // namespace zv
