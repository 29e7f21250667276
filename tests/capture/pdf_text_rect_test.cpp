#include "capture/pdf/pdf_text_rect.h"

#include <optional>

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "foundation/addresses.h"
#include "foundation/ui_seams.h"
#include "scanning/frames/stack_split.h"
#include "tests/capture/placed_text_pdf.h"
#include "tests/capture/text_support.h"
#include "tests/support/error_message.h"
#include "tests/support/install_point_guard.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

// The rectangle from its edges in the order of the macro parameters.
TRect lrbt(int left, int right, int bottom, int top)
{
    return TRect{left, top, right, bottom};
}

class PdfTextRectTest : public test::TextTest {
protected:
    PdfTextRectTest()
    {
        zones = path(QStringLiteral("zonen.pdf"));
        // Pages of 200 x 300 points; page 3 is shown turned by 90 degrees.
        test::writePlacedTextPdf(zones, {{{{20, 250, QStringLiteral("Eins")}}},
                                         {{{20, 250, QStringLiteral("Links")},
                                           {120, 250, QStringLiteral("Rechts")},
                                           {20, 30, QStringLiteral("Unten")}}},
                                         {{{20, 250, QStringLiteral("Quer")}}, 90},
                                         {{{20, 250, QStringLiteral("Letzte")}}}});
        // What the desktop was given to open, with the red outline found on the file's only page then.
        InstallDesktopUrlOpener([this](const QUrl& url) {
            opened.push_back(test::readOpenedPdf(url.toLocalFile()));
            return true;
        });
    }

    QString zones;
    std::vector<test::OpenedPdf> opened;

private:
    test::RestoreInstallPoints m_points{"DesktopUrlOpener", "StackScanPageNo"};
};

// The text of a rectangle by its unit, on pages counted from either end, on a page shown turned;
// nothing for a page the file lacks, a rectangle without area or a file that does not open.
TEST_F(PdfTextRectTest, TextInsideTheRectangle)
{
    const QString notPdf = makeFile(QStringLiteral("kein.pdf"), "kein PDF");
    const struct {
        int page;
        TRect rect;
        int relative;
        const char* text;  // blanks and line ends as single blanks
        QString file = {};
    } cases[] = {
        {2, lrbt(10, 100, 240, 270), kRectPoints, "Links"},
        {2, lrbt(110, 190, 240, 270), 1, "Rechts"},
        {2, lrbt(0, 50, 0, 20), kRectPercent, "Unten"},
        {2, lrbt(5000, 10000, 7000, 10000), kRectPerTenThousand, "Rechts"},
        {2, lrbt(0, 100, 0, 100), kRectPercent, "Links Rechts Unten"},
        {-1, lrbt(0, 100, 0, 100), kRectPercent, "Letzte"},
        {-4, lrbt(0, 100, 0, 100), kRectPercent, "Eins"},
        {3, lrbt(230, 280, 140, 195), kRectPoints, "Quer"},
        {3, lrbt(0, 100, 0, 100), kRectPoints, ""},
        {2, lrbt(0, 0, 0, 0), kRectPoints, ""},
        {5, lrbt(0, 100, 0, 100), kRectPercent, ""},
        {0, lrbt(0, 100, 0, 100), kRectPercent, ""},
        {-5, lrbt(0, 100, 0, 100), kRectPercent, ""},
        {1, lrbt(0, 100, 0, 100), kRectPercent, "", path(QStringLiteral("fehlt.pdf"))},
        {1, lrbt(0, 100, 0, 100), kRectPercent, "", notPdf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.page << ' ' << c.text);
        const QString text = PdfTextFromRect(c.file.isEmpty() ? zones : c.file, c.page, c.rect, c.relative, false);
        EXPECT_EQ(text.simplified(), QString::fromLatin1(c.text));
        EXPECT_EQ(text, text.trimmed());
    }
    EXPECT_TRUE(opened.empty());
}

// The check copy holds the one page with the rectangle drawn where the text was read (on a page
// shown turned as well), is opened by the desktop, named uniquely beside a copy that is there,
// and gone after the message.
TEST_F(PdfTextRectTest, CheckDisplayShowsTheRectangleOnACopyOfThePage)
{
    const QString taken = makeFile(QStringLiteral("Arbeit/PdfGetTextFromRect.pdf"), "belegt");
    const struct {
        int page;
        TRect rect;
        int relative;
        const char* text;
        QRect red;  // the outline at 72 dpi on the page as shown
    } cases[] = {
        {2, lrbt(10, 100, 240, 270), kRectPoints, "Links", QRect(QPoint(10, 30), QPoint(100, 60))},
        {-3, lrbt(5, 50, 5, 20), kRectPercent, "Unten", QRect(QPoint(10, 240), QPoint(100, 285))},
        {3, lrbt(230, 280, 140, 195), kRectPoints, "Quer", QRect(QPoint(230, 5), QPoint(280, 60))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        opened.clear();
        ui.answer(mrOk);
        EXPECT_EQ(PdfTextFromRect(zones, c.page, c.rect, c.relative, true), QString::fromLatin1(c.text));
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].fileName, work() + QStringLiteral("PdfGetTextFromRect1.pdf"));
        EXPECT_EQ(opened[0].pages, 1);
        EXPECT_LE(std::abs(opened[0].red.left() - c.red.left()), 1) << opened[0].red.left();
        EXPECT_LE(std::abs(opened[0].red.right() - c.red.right()), 1) << opened[0].red.right();
        EXPECT_LE(std::abs(opened[0].red.top() - c.red.top()), 1) << opened[0].red.top();
        EXPECT_LE(std::abs(opened[0].red.bottom() - c.red.bottom()), 1) << opened[0].red.bottom();
        EXPECT_FALSE(QFileInfo::exists(opened[0].fileName));
        const TaskDialogRequest& dialog = ui.dialogs().back();
        EXPECT_EQ(dialog.title, QStringLiteral("Makro"));
        EXPECT_EQ(dialog.text, LoadResString(rsTextRectCheckText));
        EXPECT_EQ(dialog.expandedText, QString::fromLatin1(c.text));
        EXPECT_EQ(dialog.expandButtonCaption, QStringLiteral("Erkannter Text"));
        EXPECT_EQ(dialog.type, TMsgDlgType::mtInformation);
        EXPECT_EQ(dialog.buttons, (TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}));
        EXPECT_EQ(dialog.defaultButton, TMsgDlgBtn::mbOK);
        EXPECT_EQ(dialog.helpContext, 20434);
    }
    EXPECT_EQ(workLeftovers(), QStringList{QStringLiteral("PdfGetTextFromRect.pdf")});
    EXPECT_EQ(test::readBytes(taken), QByteArray("belegt"));
    // A page the file lacks shows nothing.
    EXPECT_EQ(PdfTextFromRect(zones, 9, lrbt(0, 100, 0, 100), kRectPercent, true), QString());
    EXPECT_EQ(ui.dialogs().size(), 3u);
}

// The parameter list: page or the stack split's page, the edges in their order, the unit by its
// first character, the replacement with exactly nine parameters, the check with a tenth "1".
TEST_F(PdfTextRectTest, ParameterListsOfTheMacroCommand)
{
    SetStackScanPageNo(3);
    const QString cmd = QStringLiteral("pdfgettextfromrect");
    const struct {
        QStringList params;
        TTextFromRectCall call;
        QString result;  // of the reader's "Summe EUR 10 eur"
    } cases[] = {
        {{cmd, "a.pdf", "2", "10", "20", "30", "40", "0"}, {"a.pdf", 2, {10, 40, 20, 30}, 0, false}, "Summe EUR 10 eur"},
        {{cmd, "a.pdf", "-1", "1", "2", "3", "4", "1"}, {"a.pdf", -1, {1, 4, 2, 3}, 100, false}, "Summe EUR 10 eur"},
        {{cmd, "a.pdf", "StackScanPage", "1", "2", "3", "4", "2x"}, {"a.pdf", 3, {1, 4, 2, 3}, 10000, false},
         "Summe EUR 10 eur"},
        {{cmd, "a.pdf", "stackscanpage", "1", "2", "3", "4", ""}, {"a.pdf", 3, {1, 4, 2, 3}, 0, false},
         "Summe EUR 10 eur"},
        {{cmd, "a.pdf", "1", "1", "2", "3", "4", "3"}, {"a.pdf", 1, {1, 4, 2, 3}, 0, false}, "Summe EUR 10 eur"},
        {{cmd, "a.pdf", "1", "1", "2", "3", "4", "1", "eur", "Euro"}, {"a.pdf", 1, {1, 4, 2, 3}, 100, false},
         "Summe Euro 10 Euro"},
        {{cmd, "a.pdf", "1", "1", "2", "3", "4", "1", "", "Euro"}, {"a.pdf", 1, {1, 4, 2, 3}, 100, false},
         "Summe EUR 10 eur"},
        {{cmd, "a.pdf", "1", "1", "2", "3", "4", "1", "eur", "Euro", "1"}, {"a.pdf", 1, {1, 4, 2, 3}, 100, true},
         "Summe EUR 10 eur"},
        {{cmd, "a.pdf", "1", "1", "2", "3", "4", "1", "eur", "Euro", "0"}, {"a.pdf", 1, {1, 4, 2, 3}, 100, false},
         "Summe EUR 10 eur"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params.join(u' ').toStdString());
        std::optional<TTextFromRectCall> seen;
        const QString text = TextFromRectByParams(c.params, [&seen](const TTextFromRectCall& call) {
            seen = call;
            return QStringLiteral("Summe EUR 10 eur");
        });
        EXPECT_EQ(text, c.result);
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->fileName, c.call.fileName);
        EXPECT_EQ(seen->page, c.call.page);
        EXPECT_EQ(seen->rect, c.call.rect);
        EXPECT_EQ(seen->relative, c.call.relative);
        EXPECT_EQ(seen->showCheck, c.call.showCheck);
    }

    const struct {
        QStringList params;
        const char* error;
    } failures[] = {
        {{cmd, "a.pdf", "zwei", "1", "2", "3", "4", "0"}, "'zwei' ist kein gültiger Integerwert"},
        {{cmd, "a.pdf", "2", "1", "2", "x", "4", "0"}, "'x' ist kein gültiger Integerwert"},
        {{cmd, "a.pdf", "2", "1", "2", "3", "4"}, "Listenindex überschreitet das Maximum (7)."},
    };
    for (const auto& f : failures) {
        bool read = false;
        EXPECT_EQ(test::errorOf([&] {
                      TextFromRectByParams(f.params, [&read](const TTextFromRectCall&) {
                          read = true;
                          return QString();
                      });
                  }),
                  QString::fromUtf8(f.error));
        EXPECT_FALSE(read);
    }
}

// The macro command on a file: page -1 with the whole page in percent reads the last page, and
// the replacement ignores letter case.
TEST_F(PdfTextRectTest, MacroCommandReadsTheFile)
{
    const QString cmd = QStringLiteral("pdfgettextfromrect");
    EXPECT_EQ(PdfTextFromRectParams({cmd, zones, "-1", "0", "100", "0", "100", "1"}), QStringLiteral("Letzte"));
    EXPECT_EQ(PdfTextFromRectParams({cmd, zones, "2", "110", "190", "240", "270", "0", "RECHTS", "R."}),
              QStringLiteral("R."));
    EXPECT_EQ(PdfTextFromRectParams({cmd, path(QStringLiteral("fehlt.pdf")), "1", "0", "100", "0", "100", "1"}),
              QString());
}

}  // namespace
}  // namespace zv
