/*
 * Drives one image frame through its commands and checks the page list, the page shown, the stored
 * bytes and the settings it leaves behind. The fixture puts a test configuration in place, builds
 * the frame on it and scripts the dialogs, so a test queues its answers first, runs a command and
 * then reads which dialogs came up. Pages are told apart by their pixel width, which lets a list
 * order be compared as plain numbers. File chooser, info window and preview are replaced by
 * callbacks that inspect the form instead of blocking. Deskewing also runs against a worker pool
 * while a timer changes the list.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDBusConnection>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>
#include <QProgressBar>
#include <QScrollBar>

#include <QPlainTextEdit>

#include "database/doc_file_attributes.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui/info_form.h"
#include "scanning/frames/form_image_edit.h"
#include "scanning/frames/image_frame.h"
#include "scanning/ocr/ocr_page_pool.h"
#include "scanning/pages/image_list_item.h"
#include "scanning/pages/image_processing.h"
#include "tests/scanning/page_images.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

// The base class is constructed first, so config() can be used in the initialiser list. The
// members follow in declaration order: configuration swapped, scripted dialogs ready, then the
// frame that depends on both.
class ImageFrameTest : public test::PageTest {
protected:
    ImageFrameTest() : m_previousConfig(SetConfiguration(&config()))
    {
        frame.InitializeFrame();
        frame.ShowFrame();
        // Connected after InitializeFrame and ShowFrame, so calls made while the frame starts up
        // do not count in updates.
        frame.OnUpdateDocumentTypes = [this] { ++updates; };
    }
    // The body runs before the members are destroyed, so the previous configuration is current
    // again by the time the frame and then ui go away.
    ~ImageFrameTest() override { SetConfiguration(m_previousConfig); }

    // A small page told apart by its width.
    static std::unique_ptr<TImageListItem> page(int width, const TRect& frame = kNoImageFrame)
    {
        // The height is fixed at 40, which leaves the width as the only difference between pages
        // made here. A rotation by 90 degrees therefore shows up as a width of 40.
        return test::textPageItem(width, 40, "bmp", false, frame, QStringLiteral("x"));
    }
    // Fills the list with pages of widths 101, 102, ...
    void fill(int count)
    {
        // The position stays at iipLast after the call, so a test that needs another one has to
        // set it after fill. The widths start again at 101 on a second call: fill(1) twice gives
        // the order 1, 1.
        frame.SetImgInsertPos(iipLast);
        for (int i = 1; i <= count; ++i)
            frame.AddImage(page(100 + i), false);
    }
    // The encoded bytes of the page.
    static QByteArray bytes(TImageListItem& item)
    {
        // readAll starts at the current position, which an earlier read may have left at the end;
        // without the seek the result could be empty.
        item.ImgStream().seek(0);
        return item.ImgStream().readAll();
    }
    // The widths of the pages in list order, minus 100.
    std::vector<int> order()
    {
        std::vector<int> widths;
        // Width 109 becomes 9, so a list of 101, 109, 102 reads as 1, 9, 2. Pages narrower than
        // 100 would come out negative.
        for (int i = 0; i < frame.GetImageCount(); ++i)
            widths.push_back(frame.Image(i)->ImgWidth - 100);
        return widths;
    }

    // Has to stay the first member: its initialiser swaps the configuration, and ui and frame are
    // built after that.
    TConfiguration* m_previousConfig;
    // Declared before frame and therefore destroyed after it, so the scripted dialogs outlive the
    // frame.
    test::ScriptedSeams ui;
    TImageFrame frame;
    // Counts the calls of OnUpdateDocumentTypes since the constructor ended.
    int updates = 0;
};

// Starts each case from the pages 1, 2, 3 and adds page 9. With index 1 current, iipBefore gives 1
// 9 2 3, iipBehind gives 1 2 9 3, and iipReplace drops page 2 and gives 1 9 3.
TEST_F(ImageFrameTest, AddingAtTheInsertionPositions)
{
    // current is the index selected before the page is added; selected is the index expected
    // afterwards, both as the return value of AddImage and as the current page.
    struct Case {
        TImgInsertPos pos;
        int current;
        std::vector<int> order;
        int selected;
    };
    const Case cases[] = {
        {iipBefore, 1, {1, 9, 2, 3}, 1},
        {iipBehind, 1, {1, 2, 9, 3}, 2},
        {iipLast, 0, {1, 2, 3, 9}, 3},
        {iipReplace, 1, {1, 9, 3}, 1},
        {iipReplace, 2, {1, 2, 9}, 2},
    };
    for (const Case& c : cases) {
        frame.ClearFrame();
        fill(3);
        // fill leaves the last page current and the position at iipLast, so both are set again
        // here before the page under test goes in.
        frame.SelectImage(c.current);
        frame.SetImgInsertPos(c.pos);
        EXPECT_EQ(frame.AddImage(page(109), false), c.selected);
        EXPECT_EQ(order(), c.order) << c.pos;
        EXPECT_EQ(frame.CurrImageIndex(), c.selected);
    }
    // Into an empty list every position adds at 0.
    for (TImgInsertPos pos : {iipBefore, iipBehind, iipReplace}) {
        // There is no current page to insert before, behind or in place of, so index 0 is the one
        // possible result.
        frame.ClearFrame();
        frame.SetImgInsertPos(pos);
        EXPECT_EQ(frame.AddImage(page(101), false), 0);
        EXPECT_EQ(frame.GetImageCount(), 1);
    }
}

// Several pages from one source keep their own order. Putting each page before the current one
// would give 13, 12, 11, and replacing each time would leave only 13; instead the first page takes
// the position and the others follow it.
TEST_F(ImageFrameTest, TiffFileAndScannedBatchGoInFileOrder)
{
    const QString tiff = path("drei.tif");
    test::writeGreyTiffPages(tiff, 3);  // widths 11, 12, 13
    // The expected widths are raw pixel widths here, because order() would turn 11 into -89.
    struct Case {
        TImgInsertPos pos;
        std::vector<int> widths;
    };
    const Case cases[] = {
        {iipBefore, {101, 11, 12, 13, 102, 103, 104, 105}},
        {iipReplace, {101, 11, 12, 13, 103, 104, 105}},
    };
    for (const Case& c : cases) {
        frame.ClearFrame();
        fill(5);
        frame.SelectImage(1);
        frame.SetImgInsertPos(c.pos);
        frame.AddImagesFromFile(tiff);
        std::vector<int> widths;
        for (int i = 0; i < frame.GetImageCount(); ++i)
            widths.push_back(frame.Image(i)->ImgWidth);
        EXPECT_EQ(widths, c.widths) << c.pos;
        // The last page added becomes current: the three pages start at index 1 and end at index
        // 3. The insertion position is the one chosen before, although the later pages had to go
        // in behind the first.
        EXPECT_EQ(frame.CurrImageIndex(), 3);
        EXPECT_EQ(frame.ImgInsertPos(), c.pos);
    }

    frame.ClearFrame();
    fill(3);
    frame.SelectImage(1);
    frame.SetImgInsertPos(iipBefore);
    // The same rule for a batch handed over as items, with true marking it as scanned. Pages 7, 8
    // and 9 land in front of page 2 in batch order.
    std::vector<std::unique_ptr<TImageListItem>> batch;
    for (int w : {107, 108, 109})
        batch.push_back(page(w));
    frame.AddImages(std::move(batch), true);
    EXPECT_EQ(order(), (std::vector<int>{1, 7, 8, 9, 2, 3}));
    EXPECT_EQ(frame.CurrImageIndex(), 3);
    EXPECT_EQ(frame.ImgInsertPos(), iipBefore);
}

// A batch fails at its second page. The first page is already in the list and stays, so the order
// is 5, 1; the refused page adds nothing, and the insertion position is put back although an
// exception leaves the call.
TEST_F(ImageFrameTest, RefusedFormatAddsNothingAndRestoresThePosition)
{
    fill(1);
    frame.SetImgInsertPos(iipBefore);
    std::vector<std::unique_ptr<TImageListItem>> batch;
    batch.push_back(page(105));
    batch.push_back(page(106));
    // Only the format name changes, the bytes are still a bitmap. The refusal therefore depends on
    // the name and not on the content.
    batch.back()->ImgFormat = QStringLiteral("xyz");
    try {
        frame.AddImages(std::move(batch), false);
        // Reached only when no exception was thrown. FAIL ends the test, so the order below is
        // checked only after the expected error.
        FAIL() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), "Grafikformat \"xyz\" wird nicht unterstützt.");
    }
    EXPECT_EQ(order(), (std::vector<int>{5, 1}));
    EXPECT_EQ(frame.ImgInsertPos(), iipBefore);
}

// The document types depend on whether there is one page or more than one, so the callback runs on
// the step from 1 to 2 pages and on the step back, but not when a page is replaced and the count
// stays at 2.
TEST_F(ImageFrameTest, DocumentTypesUpdateWhenOneBecomesSeveral)
{
    fill(1);
    EXPECT_EQ(updates, 0);
    fill(1);
    EXPECT_EQ(updates, 1);
    frame.SetImgInsertPos(iipReplace);
    frame.AddImage(page(109), false);
    EXPECT_EQ(updates, 1);
    // The answer is queued before the command, because the question is answered while the command
    // is still running. The text counts from 1: the current index 1 is asked about as "Grafik 2".
    ui.answer(mrYes);
    frame.ActDeleteImageExecute();
    EXPECT_EQ(ui.dialogs().back().text, "Grafik 2 löschen?");
    EXPECT_EQ(frame.GetImageCount(), 1);
    EXPECT_EQ(frame.CurrImageIndex(), 0);
    EXPECT_EQ(updates, 2);
}

// A stack scanned in two passes has its fronts first and then its backs. Three pages cannot be
// split that way, so the command is off; four can, and F1 F2 B1 B2 becomes F1 B1 F2 B2, which is 1
// 3 2 4.
TEST_F(ImageFrameTest, DuplexReorderAsksFirst)
{
    fill(3);
    EXPECT_FALSE(frame.ActMoveImagesManDuplex1->isEnabled());
    frame.AddImage(page(104), false);  // 1 2 3 4 = F1 F2 B1 B2
    EXPECT_TRUE(frame.ActMoveImagesManDuplex2->isEnabled());
    // Answering No has to leave the order untouched, which is why the same command runs again with
    // Yes afterwards.
    ui.answer(mrNo);
    frame.ActMoveImagesManDuplexExecute(1);
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 4}));
    const TaskDialogRequest& asked = ui.dialogs().back();
    EXPECT_EQ(asked.dialogName, "TImageFrame.ActMoveImagesManDuplexExecute");
    EXPECT_EQ(asked.title, "Verschieben");
    EXPECT_EQ(asked.text, "<a href=\"helpcontext:9133\">Duplex-Stapel (1)</a> ausführen?");
    ui.answer(mrYes);
    frame.ActMoveImagesManDuplexExecute(1);
    EXPECT_EQ(order(), (std::vector<int>{1, 3, 2, 4}));
}

// The millimetre frame follows the page only on a quarter turn: 210 x 297 becomes 297 x 210 at 90
// degrees, while 180 and 45 degrees keep it as it was.
TEST_F(ImageFrameTest, RotationTurnsThePageAndItsFrame)
{
    const TRect a4{0, 0, 210, 297};
    const std::pair<double, TRect> cases[] = {{90, TRect{0, 0, 297, 210}}, {180, a4}, {45, a4}};
    for (auto [angle, expected] : cases) {
        frame.ClearFrame();
        frame.AddImage(page(160, a4), false);
        frame.RotateCurrImage(angle);
        EXPECT_EQ(frame.Image(0)->ImgFrameMM, expected) << angle;
        // The 160 x 40 page is 40 wide after the turn. Its format stays bmp, unlike the GIF page
        // further down, which has to change to PNG.
        if (angle == 90) {
            EXPECT_EQ(frame.Image(0)->ImgWidth, 40);
            EXPECT_EQ(frame.Image(0)->ImgFormat, "bmp");
        }
        EXPECT_TRUE(frame.ActEditUndo->isEnabled());
    }
    // Undoes the last case of the loop, the turn by 45 degrees. One undo uses up the step, so the
    // command is off again afterwards.
    frame.ActEditUndoExecute();
    EXPECT_EQ(frame.Image(0)->ImgWidth, 160);
    EXPECT_FALSE(frame.ActEditUndo->isEnabled());
    // Undoing a quarter turn turns the frame back too.
    frame.RotateCurrImage(90);
    frame.ActEditUndoExecute();
    EXPECT_EQ(frame.Image(0)->ImgWidth, 160);
    EXPECT_EQ(frame.Image(0)->ImgFrameMM, a4);

    // Two scripts are needed: the text typed into the angle prompt, and the OK that closes the
    // error shown because "abc" is no number.
    ui.answerInput(QStringLiteral("abc"));
    ui.answer(mrOk);
    frame.ActRotateExExecute();
    EXPECT_TRUE(ui.dialogs().back().text.startsWith("Ungültiger Drehwinkel."));
}

// The scroll bar counts pages from 1 and the list from 0, so value 150 selects index 149. The
// pages are tiny to keep a list of 300 cheap.
TEST_F(ImageFrameTest, ThreeHundredPagesScrollAndMove)
{
    for (int i = 0; i < 300; ++i)
        frame.AddImage(test::textPageItem(8 + i % 5, 8, "bmp"), false);
    EXPECT_EQ(frame.ScrollBarImages->minimum(), 1);
    EXPECT_EQ(frame.ScrollBarImages->maximum(), 300);
    for (int value : {1, 150, 300}) {
        frame.ScrollBarImages->setValue(value);
        EXPECT_EQ(frame.CurrImageIndex(), value - 1);
    }
    // The pointer is kept to show that moving reorders the same item and makes no copy. The loop
    // ended at value 300, so this is also the current page.
    TImageListItem* moved = frame.Image(299);
    ui.answerInput(QStringLiteral("1"));
    frame.ActMoveCurrImageExecute();
    EXPECT_EQ(frame.Image(0), moved);
    EXPECT_EQ(frame.ScrollBarImages->value(), 1);
    // The moved page is current at index 0 now, so an accepted target would have taken it away
    // from there. 301 is one past the last page: the command beeps and the list stays as it is.
    // The count of 1 also shows that the valid move did not beep.
    ui.answerInput(QStringLiteral("301"));
    frame.ActMoveCurrImageExecute();
    EXPECT_EQ(ui.beeps(), 1);
    EXPECT_EQ(frame.Image(0), moved);
}

// Checks the stored page as well as the view, so a conversion that changed just one of the two
// would fail.
TEST_F(ImageFrameTest, BlackAndWhiteWithTheDefaultModeKeepsTheText)
{
    // The bounds below are meant for this mode, so another default stops the test here instead of
    // giving a misleading count.
    ASSERT_EQ(config().ImgConvBWMode, -2);
    frame.AddImage(test::textPageItem(400, 120, "png", false, kNoImageFrame, QStringLiteral("Zevara Text")), false);
    ASSERT_TRUE(frame.ActConvertToBW->isEnabled());
    frame.ActConvertToBWExecute();
    QImage stored;
    ASSERT_TRUE(frame.Image(0)->CopyToIEBitmap(stored, false, 0));
    // ThresholdDither decides every pixel by its own brightness. A diffusing dither could scatter
    // black dots over grey areas and distort the count.
    const QImage mono = stored.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    const int black = test::blackPixels(mono);
    // The page has 400 * 120 = 48000 pixels. More than 100 black ones show that the text survived,
    // and fewer than 16000 show that the background did not turn black.
    EXPECT_GT(black, 100);
    EXPECT_LT(black, 400 * 120 / 3);
    EXPECT_EQ(frame.ViewImage().depth(), 1);
    // A page that is already black and white has nothing left to convert, so the command switches
    // itself off.
    EXPECT_FALSE(frame.ActConvertToBW->isEnabled());
}

// Five paths go in and one of them is readable. A failure does not stop the rest: the two pages of
// the good file arrive although a bad file comes before it, and the four failures share a single
// dialog.
TEST_F(ImageFrameTest, DroppedFilesReportFailuresTogether)
{
    const QString good = path("gut.tif");
    test::writeGreyTiffPages(good, 2);
    const QString bad = path("kaputt.xyz");
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no picture");
    // Closed before the copy below, so that the buffered bytes are on disk and the copy gets them.
    file.close();
    const QString broken = path("kaputt.tif");
    // The same bytes under a .tif name: this file passes a check of the extension and fails when
    // it is read, while kaputt.xyz has an extension that is no picture format.
    QFile::copy(bad, broken);
    // One answer is enough because one dialog is expected.
    ui.answer(mrOk);
    frame.AddDroppedFiles({bad, good, path("fehlt.bmp"), broken, path("fehlt.tif")});
    EXPECT_EQ(frame.GetImageCount(), 2);
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs().front().type, TMsgDlgType::mtError);
    // The dialog text holds one message per line, separated by \r\n, so the number of parts is the
    // number of failed files: 5 paths less 1 good one makes 4.
    const QStringList messages = ui.dialogs().front().text.split("\r\n");
    EXPECT_EQ(messages.size(), 4) << ui.dialogs().front().text.toStdString();
    EXPECT_TRUE(messages.filter("kaputt.tif").size() == 1) << ui.dialogs().front().text.toStdString();
    EXPECT_TRUE(messages.filter("fehlt.tif").size() == 1) << ui.dialogs().front().text.toStdString();
}

// Writing the document leaves the list as it was, so the pages can be used again afterwards.
TEST_F(ImageFrameTest, CreateDocumentWritesAllPages)
{
    fill(3);
    QProgressBar bar;
    // The frame holds only a pointer; the bar still belongs to the test.
    frame.ExternalProgressBar = &bar;
    const QString pdf = path("seiten.pdf");
    EXPECT_TRUE(frame.CreateDocument(pdf, QStringLiteral("pdf")));
    // Progress runs in steps of 100 per page, so three pages give a maximum of 300.
    EXPECT_EQ(bar.maximum(), 300);
    EXPECT_EQ(frame.GetImageCount(), 3);
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Reads just the signature at the start of the file, which is enough to tell a PDF from
    // another format under the same name.
    EXPECT_TRUE(written.read(5) == "%PDF-");
}

// With two pages in the list the extensions are limited to formats that can hold several pages, so
// png and bmp are missing from them.
TEST_F(ImageFrameTest, SavingFormatsFollowThePageCount)
{
    QStringList extensions;
    QStringList captions;
    fill(2);
    frame.GetValidImageFormats(extensions, captions);
    EXPECT_EQ(extensions, (QStringList{"pdf", "tif", "tiff"}));
    EXPECT_EQ(captions.first(), "Portable Network Graphic (*.png)");
}

TEST_F(ImageFrameTest, OcrTestShowsTheTextAndTheIndexWords)
{
    config().OcrSoftware = ocrTesseract;
    const QImage german = test::textPage({"Sehr geehrte Damen und Herren,", "anbei die Rechnung über Lieferungen."});
    frame.AddImage(std::make_unique<TImageListItem>(german, test::kPageDpi, kNoImageFrame, false), false);
    ASSERT_TRUE(frame.ActExecuteTestOCR->isEnabled());
    QStringList lines;
    QString title;
    int fontSize = 0;
    // Stands in for showing the window. The values are copied out while the form is at hand,
    // because the checks run after the command has returned.
    frame.ShowInfoModal = [&](TInfoForm& form) {
        lines = form.Lines();
        title = form.windowTitle();
        fontSize = form.InfoMemo->font().pointSize();
    };
    frame.ActExecuteTestOCRExecute();
    EXPECT_EQ(title, "OCR-Test");
    EXPECT_EQ(fontSize, 10);
    const QString all = lines.join('\n');
    ASSERT_TRUE(all.startsWith("Diese Funktion dient nur Testzwecken.\n")) << all.toStdString();
    EXPECT_TRUE(all.contains("Rechnung")) << all.toStdString();
    // The index words follow the last explanation, one a line, lower case with umlauts spelled out.
    const qsizetype words = all.indexOf("gespeichert wird:");
    // indexOf gives -1 when the explanation is missing, and mid would then search the whole text,
    // including the recognised sentence above the index words.
    ASSERT_GT(words, 0);
    // The line breaks on both sides make this a match of a complete line. The recognised "über"
    // has to appear as "ueber".
    for (const char* word : {"\nrechnung\n", "\nueber\n", "\ngeehrte\n"})
        EXPECT_TRUE(all.mid(words).contains(word)) << word << " in " << all.toStdString();
}

// Without an argument the self test takes its engine from the configuration. The comparison
// ignores case and looks for single words, so small reading errors elsewhere in the text do not
// matter.
TEST_F(ImageFrameTest, OcrSelfTestReadsItsOwnLines)
{
    config().OcrSoftware = ocrTesseract;
    const QString text = RunOcrSelfTest();
    for (const char* word : {"zevara", "dokumentenmanagement", "und", "archivierung"})
        EXPECT_TRUE(text.contains(word, Qt::CaseInsensitive)) << word << " in " << text.toStdString();

    config().OcrSoftware = ocrOmniPage;
    // An engine that cannot run throws; it does not return an empty text.
    EXPECT_THROW(RunOcrSelfTest(), EZeError);
}

// The configuration gets values that differ from the tested ones in all four settings, so a value
// left behind by a run would be noticed.
TEST_F(ImageFrameTest, OcrSelfTestWithGivenSettingsLeavesTheConfigurationAlone)
{
    // With no engine configured, a recognised text can only come from the settings passed in.
    config().OcrSoftware = ocrNone;
    config().OcrExeName = QStringLiteral("/opt/ocr/run");
    config().OcrLanguage = 2048;
    config().OcrValidFormats = QStringLiteral(".pdf.");
    TOcrTestSettings tested{ocrTesseract, QString(), 7, QStringLiteral(".tif.bmp.")};
    const QString text = RunOcrSelfTest(tested);
    EXPECT_TRUE(text.contains(QStringLiteral("Dokumentenmanagement"), Qt::CaseInsensitive)) << text.toStdString();

    // An engine that cannot start: its error reaches the caller, the program name comes back.
    TOcrTestSettings omniPage{ocrOmniPage, QStringLiteral("OmniPage.Document"), 9, QStringLiteral(".tif.")};
    EXPECT_THROW(RunOcrSelfTest(omniPage), EZeError);
    EXPECT_EQ(omniPage.program, QStringLiteral("OmniPage.Document"));

    // Checked after both runs, so this covers the run that ended with an exception as well as the
    // successful one.
    EXPECT_EQ(config().OcrSoftware, ocrNone);
    EXPECT_EQ(config().OcrExeName, QStringLiteral("/opt/ocr/run"));
    EXPECT_EQ(config().OcrLanguage, 2048);
    EXPECT_EQ(config().OcrValidFormats, QStringLiteral(".pdf."));
}

// Both commands start from the same colour page and have to change the view and the stored page
// alike, keeping the png format.
TEST_F(ImageFrameTest, GreyAndSixteenColoursOfAColourPage)
{
    QImage colour(60, 40, QImage::Format_RGB888);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            colour.setPixelColor(x, y, QColor(x * 4, y * 6, (x + y) * 2));
    struct Case {
        // A pointer to the member function lets one loop run both commands; grey tells which
        // result to expect.
        void (TImageFrame::*command)();
        bool grey;
    };
    for (const Case& c : {Case{&TImageFrame::ActConvertToGrayExecute, true},
                          Case{&TImageFrame::ActConvertToColor16Execute, false}}) {
        frame.ClearFrame();
        frame.AddImage(std::make_unique<TImageListItem>(colour, 300, kNoImageFrame, false), false);
        frame.Image(0)->ConvertTo(QStringLiteral("png"), false);
        // The item was converted directly, past the frame, so it is selected again before the
        // command works on it.
        frame.SelectImage(0);
        ASSERT_TRUE(frame.ActConvertToColor16->isEnabled());
        (frame.*c.command)();
        const QImage& view = frame.ViewImage();
        if (c.grey) {
            EXPECT_TRUE(view.isGrayscale());
        } else {
            EXPECT_EQ(view.format(), QImage::Format_Indexed8);
            EXPECT_LE(view.colorCount(), 16);
        }
        // Holds for both cases: neither a grey page nor one with at most 16 colours can be reduced
        // to 16 colours again.
        EXPECT_FALSE(frame.ActConvertToColor16->isEnabled());
        QImage stored;
        ASSERT_TRUE(frame.Image(0)->CopyToIEBitmap(stored, false, 0));
        // QImage finds images of different formats unequal even when their pixels match, so both
        // sides are brought to RGB32 first.
        EXPECT_EQ(stored.convertToFormat(QImage::Format_RGB32), view.convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(frame.Image(0)->ImgFormat, "png");
    }
}

// The automatic correction applies to scanned pages only. The same skewed page keeps its bytes
// when it is added as a file and gets new ones when it is added from the scanner.
TEST_F(ImageFrameTest, ScannedPagesAreStraightenedWhenAsked)
{
    const QImage letter = test::textPage({"Sehr geehrte Damen und Herren,", "anbei die Rechnung Nr. 4711"}, 1200, 400);
    const QImage skewed = test::turnedPage(letter, 3.0);
    frame.MPopupImgAutoCorrectSkew->setChecked(true);
    for (bool fromScanner : {false, true}) {
        auto item = std::make_unique<TImageListItem>(skewed, test::kPageDpi, kNoImageFrame, false);
        item->ImgStream().seek(0);
        // The bytes are taken before the item is moved into the frame, because the local pointer
        // is empty afterwards.
        const QByteArray before = item->ImgStream().readAll();
        const int index = frame.AddImage(std::move(item), fromScanner);
        frame.Image(index)->ImgStream().seek(0);
        // One comparison serves both rounds: equal bytes are expected for false, different bytes
        // for true.
        EXPECT_EQ(frame.Image(index)->ImgStream().readAll() == before, !fromScanner) << fromScanner;
    }
}

// Every page is deskewed as the one-page command deskews it; a page that cannot be measured shows
// the command's error on this thread, one dialog a page.
TEST_F(ImageFrameTest, DeskewAllOnThePool)
{
    const QImage letter = test::textPage({"Sehr geehrte Damen und Herren,", "anbei die Rechnung Nr. 4711",
                                          "vom 3. Mai über 1.234,56 Euro.", "Mit freundlichen Grüßen"},
                                         1200, 500);
    // A single black pixel has no text lines to measure, so straightening it has to fail. Two of
    // these among three skewed pages show that a failure does not stop the pages after it.
    QImage dot(1, 1, QImage::Format_Grayscale8);
    dot.fill(0);
    const QImage pages[] = {test::turnedPage(letter, 3.0), dot, test::turnedPage(letter, -2.0), dot,
                            test::turnedPage(letter, 1.5)};
    std::vector<QByteArray> expected;
    for (const QImage& image : pages) {
        // The expected bytes come from the same correction applied to one page at a time.
        // Converting to png first gives both paths the same starting bytes.
        TImageListItem single(image, test::kPageDpi, kNoImageFrame, false);
        single.ConvertTo(QStringLiteral("png"), false);
        // The copy has to go in before single is straightened; otherwise the frame would start
        // with a finished page.
        frame.AddImage(std::make_unique<TImageListItem>(single), false);
        if (single.TryCorrectSkew(true, true)) {
            single.ImgStream().seek(0);
            expected.push_back(single.ImgStream().readAll());
        } else {
            // An empty entry keeps expected in step with the page indexes, so expected[4] still
            // belongs to the last page.
            expected.push_back({});
        }
    }
    frame.SelectImage(2);
    QProgressBar bar;
    frame.ExternalProgressBar = &bar;
    // One OK for each of the two pages that cannot be measured.
    ui.answer(mrOk);
    ui.answer(mrOk);
    frame.ActCorrectSkewAllExecute();
    // The bar counts pages and includes the failed ones, so it reaches 5 although only three pages
    // change.
    EXPECT_EQ(bar.maximum(), 5);
    EXPECT_EQ(bar.value(), 5);
    ASSERT_EQ(ui.dialogs().size(), 2u);
    EXPECT_EQ(ui.dialogs().at(1).text, "Fehler beim Ausführen von \"Geraderücken\"");
    EXPECT_TRUE(ui.deferredMessages().isEmpty());
    // Indexes 1 and 3 are the single pixels, for which there is no expected result.
    for (int i : {0, 2, 4}) {
        frame.Image(i)->ImgStream().seek(0);
        EXPECT_EQ(frame.Image(i)->ImgStream().readAll(), expected[size_t(i)]) << i;
    }
    // The current page is index 2, one of the pages that were straightened, so there is something
    // to undo.
    EXPECT_TRUE(frame.CanUndo());
}

// What changes the list while the pool works (here a timer) waits for it: no page is freed under
// a task, and the pages taken at the start that are still there are all straightened.
TEST_F(ImageFrameTest, DeskewAllWhileTheListChanges)
{
    const QImage letter = test::textPage({"Sehr geehrte Damen und Herren,", "anbei die Rechnung Nr. 4711",
                                          "vom 3. Mai über 1.234,56 Euro.", "Mit freundlichen Grüßen"},
                                         1200, 500);
    // left describes the list after the run: an entry is the page's index before it, and -1 marks
    // a page added meanwhile, whose bytes are not compared. For "added in front" the new page
    // takes index 0 and the old ones move up, giving -1, 0, 1, 2, 3.
    struct Case {
        const char* name;
        std::function<void()> change;
        // The pages straightened, by their index before the run.
        std::vector<int> left;
    };
    const Case cases[] = {
        {"cleared", [this] { frame.ClearFrame(); }, {}},
        {"added in front",
         [this] {
             frame.SelectImage(0);
             frame.SetImgInsertPos(iipBefore);
             frame.AddImage(page(109), false);
         },
         {-1, 0, 1, 2, 3}},
        {"current replaced",
         [this] {
             // After the four pages were added the last one is current, so index 3 is the page
             // replaced.
             frame.SetImgInsertPos(iipReplace);
             frame.AddImage(page(109), false);
         },
         {0, 1, 2, -1}},
        {"moved and deleted",
         [this] {
             // Moving index 3 to the front gives 3, 0, 1, 2 and the moved page stays current, so
             // the deletion takes that one and leaves 0, 1, 2.
             frame.MoveImage(3, 0);
             ui.answer(mrYes);
             frame.ActDeleteImageExecute();
         },
         {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have left pages and another insertion position; both are reset so
        // that the four pages go in by ascending index.
        frame.ClearFrame();
        frame.SetImgInsertPos(iipLast);
        std::vector<QByteArray> expected;
        for (double angle : {3.0, -2.0, 1.5, -1.0}) {
            TImageListItem single(test::turnedPage(letter, angle), test::kPageDpi, kNoImageFrame, false);
            single.ConvertTo(QStringLiteral("png"), false);
            frame.AddImage(std::make_unique<TImageListItem>(single), false);
            // Every page here must be correctable, or the bytes stored as expected would be those
            // of a page that was left skewed.
            ASSERT_TRUE(single.TryCorrectSkew(true, true));
            expected.push_back(bytes(single));
        }
        QProgressBar bar;
        frame.ExternalProgressBar = &bar;
        // Stays at -1 if the timer does not fire. A new QProgressBar also has the value -1, so 0
        // or more proves that the change came after the command had started its progress.
        int progressMeanwhile = -1;
        // The timer can fire only when events are processed, which happens inside the command
        // while it waits for the pool.
        QTimer::singleShot(0, &frame, [&] {
            progressMeanwhile = bar.value();
            c.change();
        });
        frame.ActCorrectSkewAllExecute();
        // The bar lives for one round of the loop, so the frame must let go of it before it is
        // destroyed.
        frame.ExternalProgressBar = nullptr;
        EXPECT_GE(progressMeanwhile, 0);
        // Fewer than 4 pages were done when the change came, so it really met unfinished work. The
        // bar still ends at 4, even when the list was cleared.
        EXPECT_LT(progressMeanwhile, 4);
        EXPECT_EQ(bar.value(), 4);
        // An ASSERT, because the loop below uses the list index to read c.left.
        ASSERT_EQ(frame.GetImageCount(), int(c.left.size()));
        for (int i = 0; i < frame.GetImageCount(); ++i) {
            if (c.left[size_t(i)] >= 0) {
                EXPECT_EQ(bytes(*frame.Image(i)), expected[size_t(c.left[size_t(i)])]) << i;
            }
        }
    }
}

// One page: straightened with an undo step that brings the turned page back.
TEST_F(ImageFrameTest, DeskewOnePage)
{
    const QImage letter = test::textPage({"Sehr geehrte Damen und Herren,", "anbei die Rechnung Nr. 4711"}, 1200, 400);
    frame.AddImage(std::make_unique<TImageListItem>(test::turnedPage(letter, 3.0), test::kPageDpi, kNoImageFrame,
                                                    false),
                   false);
    const QByteArray before = bytes(*frame.Image(0));
    // Kept for two comparisons: the view must differ from it after the command and match it again
    // after the undo.
    const QImage shown = frame.ViewImage();
    frame.ActCorrectSkewExecute();
    EXPECT_NE(bytes(*frame.Image(0)), before);
    EXPECT_NE(frame.ViewImage(), shown);
    ASSERT_TRUE(frame.CanUndo());
    frame.ActEditUndoExecute();
    // Pixels are compared in a common format and not as stored bytes, since encoding a page again
    // may give different bytes for the same picture.
    EXPECT_EQ(frame.ViewImage().convertToFormat(QImage::Format_RGB32), shown.convertToFormat(QImage::Format_RGB32));
    QImage stored;
    ASSERT_TRUE(frame.Image(0)->CopyToIEBitmap(stored, false, 0));
    EXPECT_EQ(stored.convertToFormat(QImage::Format_RGB32), shown.convertToFormat(QImage::Format_RGB32));
    EXPECT_FALSE(frame.CanUndo());
}

// A page in a format that is read but not written (GIF) keeps its edits as PNG; the frame turns
// with the page and back with the undo.
TEST_F(ImageFrameTest, EditsOfAGifPageAreKeptAsPng)
{
    // 4 x 2 pixels, two colours.
    static const char kGif[] = "GIF89a\x04\x00\x02\x00\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF\x2C\x00\x00\x00\x00"
                               "\x04\x00\x02\x00\x00\x02\x04\x44\x0E\x19\x05\x00\x3B";
    QBuffer gif;
    // The data contains zero bytes, so the length comes from the array size. The 1 taken off is
    // the terminating zero of the literal.
    gif.setData(kGif, sizeof(kGif) - 1);
    gif.open(QIODevice::ReadOnly);
    const TRect a4{0, 0, 210, 297};
    frame.AddImage(std::make_unique<TImageListItem>(gif, QStringLiteral("gif"), 72, a4, false), false);
    // Makes sure that the GIF was decoded before the edits are judged.
    ASSERT_EQ(frame.ViewImage().size(), QSize(4, 2));
    // Decodes the stored page, so the size comes from the kept bytes and not from the view. When
    // decoding fails the result is an invalid size, which matches none of the expected ones.
    const auto storedSize = [this] {
        QImage stored;
        return frame.Image(0)->CopyToIEBitmap(stored, false, 0) ? stored.size() : QSize();
    };
    frame.RotateCurrImage(90);
    EXPECT_EQ(frame.Image(0)->ImgFormat, "png");
    EXPECT_EQ(storedSize(), QSize(2, 4));
    EXPECT_EQ(frame.Image(0)->ImgFrameMM, (TRect{0, 0, 297, 210}));
    // The hint is a list separated by ", " and section 1 is its second part, so this reads the
    // format named behind "Bild 1 von 1".
    EXPECT_EQ(frame.LabelImageInfo->statusTip().section(", ", 1, 1), "Format png");
    frame.ActEditUndoExecute();
    EXPECT_EQ(storedSize(), QSize(4, 2));
    EXPECT_EQ(frame.Image(0)->ImgFrameMM, a4);
    EXPECT_EQ(frame.Image(0)->ImgWidth, 4);
}

// The program given changes the page's file; answered OK, the page is read back from it, and the
// temporary file is gone afterwards.
TEST_F(ImageFrameTest, OpenWithReadsTheEditedPageBack)
{
    frame.AddImage(page(120), false);
    const QByteArray edited = test::encoded(test::textPage({"bearbeitet"}, 300, 80), "bmp");
    QFile replacement(path("bearbeitet.bmp"));
    ASSERT_TRUE(replacement.open(QIODevice::WriteOnly));
    replacement.write(edited);
    replacement.close();
    // The script acts as the editor: it writes the path it was given into a file next to itself
    // and then overwrites that path with the prepared picture.
    const QString script = path("bearbeiter.sh");
    QFile program(script);
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\necho \"$1\" > \"$0.name\"\ncp \"$(dirname \"$0\")/bearbeitet.bmp\" \"$1\"\n");
    // Closed before it is started, so that the content is on disk and the system does not refuse
    // to run a file still open for writing.
    program.close();
    program.setPermissions(program.permissions() | QFileDevice::ExeOwner);

    QMenu* menu = frame.BuildOpenWithMenu();
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> items = menu->actions();
    EXPECT_EQ(items.first()->text(), "Vorschau");
    EXPECT_EQ(items.last()->text(), "Programm wählen...");
    // The tool tip carries the command text that OpenWithProgram takes; the same text is passed to
    // it at the end of this test.
    EXPECT_EQ(items.last()->toolTip(), "{ApiExecOpenwithDlg}");
    EXPECT_EQ(items.last()->statusTip(), "Programm wählen");

    ui.answer(mrOk);
    // %1 is replaced by the path of the temporary file, which the script receives as its first
    // argument.
    frame.OpenWithProgram(script + " %1");
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_TRUE(ui.dialogs().front().text.contains("klicken Sie auf \"OK\", um die Änderungen ein zu lesen oder auf "
                                                   "\"Abbrechen\""));
    // The bytes match exactly, so the file is taken over as it is and not encoded again; width and
    // height are refreshed from it.
    EXPECT_EQ(bytes(*frame.Image(0)), edited);
    EXPECT_EQ(frame.Image(0)->ImgWidth, 300);
    EXPECT_EQ(frame.Image(0)->ImgHeight, 80);
    EXPECT_TRUE(frame.isEnabled());
    QFile nameFile(script + ".name");
    ASSERT_TRUE(nameFile.open(QIODevice::ReadOnly));
    // The recorded path ends with the line break written by echo, so it is trimmed before the file
    // is looked up.
    EXPECT_FALSE(QFile::exists(QString::fromLocal8Bit(nameFile.readAll().trimmed())));

    // A program that cannot start shows its error; the page stays.
    ui.answer(mrOk);
    frame.OpenWithProgram(path("fehlt") + " %1");
    EXPECT_TRUE(ui.dialogs().back().text.startsWith("Fehler 2 beim Ausführen von"));
    EXPECT_EQ(bytes(*frame.Image(0)), edited);

    // Without a desktop to ask, "Programm wählen..." starts nothing and asks nothing.
    if (!QDBusConnection::sessionBus().isConnected()) {
        const size_t asked = ui.dialogs().size();
        frame.OpenWithProgram(QStringLiteral("{ApiExecOpenwithDlg}"));
        EXPECT_EQ(ui.dialogs().size(), asked);
        // The only beep of the whole test, so the program that failed to start reported its error
        // by dialog alone.
        EXPECT_EQ(ui.beeps(), 1);
        EXPECT_TRUE(frame.isEnabled());
    }
}

// Starts with the empty frame and its captions, then adds three pages and checks what follows the
// page shown.
TEST_F(ImageFrameTest, StartCaptionsAndShownMenus)
{
    EXPECT_EQ(frame.LabelImageInfo->text(), "Kein Bild");
    EXPECT_FALSE(frame.ScrollBarImages->isEnabled());
    EXPECT_EQ(frame.ActCorrectSkew->text(), "&Geraderücken");
    EXPECT_EQ(frame.ActConvertToColor16->text(), "Auf 16 Farben reduzieren");
    EXPECT_EQ(frame.ActInsertFile->text(), "Datei importieren...");
    EXPECT_EQ(frame.MenuMove->title(), "Verschieben");
    // The current position is part of the tool tip, so the text changes with the setting.
    EXPECT_EQ(frame.ActSetInsertPos->toolTip(), "Einfügeposition festlegen\rAktuelle Einstellung: Am Ende anhängen");
    // The positions are offered in two menus, and both have to show the same choice.
    EXPECT_TRUE(frame.InsertPosItems[0][iipLast]->isChecked());
    EXPECT_TRUE(frame.InsertPosItems[1][iipLast]->isChecked());
    EXPECT_TRUE(frame.MPopupImgAutoCutNone->isChecked());
    EXPECT_FALSE(frame.PopupMenuImage->actions().contains(frame.ActAddComment));
    EXPECT_EQ(frame.ActAddComment->shortcut(), QKeySequence("Ctrl+K"));
    EXPECT_TRUE(frame.acceptDrops());
    // Draws the viewport and takes a pixel next to its corner, to read the colour behind the page.
    const auto background = [this] {
        frame.resize(400, 300);
        return frame.ScanImage->viewport()->grab().toImage().pixelColor(1, 1);
    };
    // The background is Base without pages and Button with them. If the palette used one colour
    // for both, the two checks could not tell the states apart.
    ASSERT_NE(frame.palette().color(QPalette::Base), frame.palette().color(QPalette::Button));
    EXPECT_EQ(background(), frame.palette().color(QPalette::Base));
    // The toolbar shows at the start, and the first "Symbolleiste" hides it.
    EXPECT_TRUE(frame.ActViewShowToolbar->isChecked());
    frame.ActViewShowToolbar->trigger();
    EXPECT_FALSE(frame.ShowToolbar());
    // Triggered in the second menu and checked in the first, which shows that the two are kept in
    // step.
    frame.InsertPosItems[1][iipReplace]->trigger();
    EXPECT_EQ(frame.ImgInsertPos(), iipReplace);
    EXPECT_TRUE(frame.InsertPosItems[0][iipReplace]->isChecked());

    // The info line and its hint follow the page shown.
    const QLocale previous;
    // The info text is built while the pages are added, so the German locale is needed only around
    // fill and is put back at once.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    fill(3);
    QLocale::setDefault(previous);
    EXPECT_EQ(background(), frame.palette().color(QPalette::Button));
    EXPECT_EQ(frame.LabelImageInfo->text(), "Bild 3 von 3");
    EXPECT_TRUE(frame.LabelImageInfo->toolTip().startsWith("Bild 3 von 3\nFormat bmp, "));
    EXPECT_FALSE(frame.LabelImageInfo->toolTip().contains(u'|'));
    EXPECT_TRUE(frame.LabelImageInfo->statusTip().startsWith("Bild 3 von 3, Format bmp, "));
    // The wheel turns a page per 120, however finely it reports the turn.
    const auto turn = [this](int delta) {
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), {}, QPoint(0, delta), Qt::NoButton, {}, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(frame.ScanImage->viewport(), &wheel);
        return frame.CurrImageIndex();
    };
    // Seven steps of 15 make 105 and keep page index 2; the eighth reaches 120 and turns to index
    // 1. After that 120 turns one page back to 0, and -240 turns two pages forward to 2.
    for (int step = 0; step < 7; ++step)
        EXPECT_EQ(turn(15), 2) << step;
    EXPECT_EQ(turn(15), 1);
    EXPECT_EQ(turn(120), 0);
    EXPECT_EQ(turn(-240), 2);
}

// The settings are kept under the parent's and the frame's name; on a terminal server in the
// user's settings file. Values that cannot be read leave the defaults.
TEST_F(ImageFrameTest, StoredSettings)
{
    // Must be set before the frames are initialised, since this decides where their settings are
    // read and written.
    config().TerminalServerMode = true;
    config().CommonFilesPath = path("Gemeinsam/");
    config().FUserSettingsPath = path("User/");
    QDir().mkpath(path("User"));
    QWidget parent;
    parent.setObjectName("FormDBEdit");
    {
        // In its own scope, so that this frame is finished and gone before the file is read and
        // further frames load from it.
        TImageFrame stored(&parent);
        stored.InitializeFrame();
        stored.SetShowToolbar(true);
        stored.MPopupImgAutoCutA4->setChecked(true);
        stored.MPopupImgAutoCorrectSkew->setChecked(true);
        // Writes the settings; the file checked below is the result of this call.
        stored.FinalizeFrame();
    }
    QFile ini(path("User/Terminalserver.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(ini.readAll());
    ini.close();
    EXPECT_TRUE(text.contains("FormDBEdit.FrameImageEdit")) << text.toStdString();
    TImageFrame read(&parent);
    read.InitializeFrame();
    EXPECT_TRUE(read.ShowToolbar());
    EXPECT_TRUE(read.ActViewShowToolbar->isChecked());
    EXPECT_TRUE(read.MPopupImgAutoCutA4->isChecked());
    EXPECT_TRUE(read.MPopupImgAutoCorrectSkew->isChecked());
    EXPECT_EQ(read.AutoCutCustom(), QPoint(-1, -1));

    // The A4 choice is stored as 1. 7 belongs to none of the choices, so the next frame falls back
    // to no cutting.
    QString changed = text;
    changed.replace("AutoCut=1", "AutoCut=7");
    // A key without the toolbar's value hides it.
    changed.remove(QRegularExpression("ShowToolbar=[^\n]*\n"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(changed.toUtf8());
    ini.close();
    TImageFrame other(&parent);
    other.InitializeFrame();
    EXPECT_TRUE(other.MPopupImgAutoCutNone->isChecked());
    EXPECT_FALSE(other.ShowToolbar());
    EXPECT_FALSE(other.ActViewShowToolbar->isChecked());
}

// Replaces text recognition and PDF protection by counters and checks when CreateDocument uses
// them. With time 255 and OCR on, both happen during the call; with 254 and OCR on, neither does;
// with 254 and OCR off, the file is still protected.
TEST_F(ImageFrameTest, CreateDocumentFlagsAndProgress)
{
    config().FtiMode = fcmDbFile;
    config().FtiFileTypes = QStringLiteral(".pdf.");
    int recognised = 0;
    // Installing returns the recogniser that was active before, which is needed to put it back at
    // the end.
    const TOcrPageRecognizer previousRecognizer = InstallOcrPageRecognizer([&](TImageListItem&) {
        ++recognised;
        return QStringLiteral("Text");
    });
    QStringList protectedFiles;
    // Protected after the text was recognised while writing, or afterwards on the saved file.
    const TProtectPdfDefault previousProtect = InstallProtectPdfDefault([&](const QString& fileName) {
        protectedFiles << fileName;
        return 0;
    });
    const TDocFileHooks savedHooks = DocFileHooks();
    // Both ways of protecting a file write to the same list, so its size is right whichever of
    // them is used, and a file protected twice would show as 2.
    DocFileHooks().ProtectPdfFile = [&](const QString& fileName, const QStringList&, bool) {
        protectedFiles << fileName;
        return 0;
    };
    // The first three values are the input; recognises and protects say what CreateDocument is
    // expected to do with it.
    struct Case {
        bool ocr;
        bool protect;
        int executeTime;
        bool recognises;
        bool protects;
    };
    const Case cases[] = {
        {true, true, 255, true, true},
        {true, true, 254, false, false},
        {false, true, 254, false, true},
    };
    fill(3);
    QProgressBar bar;
    std::vector<int> positions;
    QObject::connect(&bar, &QProgressBar::valueChanged, [&](int value) { positions.push_back(value); });
    frame.ExternalProgressBar = &bar;
    for (const Case& c : cases) {
        recognised = 0;
        protectedFiles.clear();
        positions.clear();
        // Puts the bar below its minimum, so that the first value 0 counts as a change and is
        // recorded.
        bar.reset();
        config().OcrExecuteTime = quint8(c.executeTime);
        frame.SetOcrActive(c.ocr);
        frame.SetProtectPDF(c.protect);
        EXPECT_TRUE(frame.CreateDocument(path("seiten.pdf"), QStringLiteral("pdf")));
        EXPECT_EQ(recognised > 0, c.recognises) << c.executeTime;
        EXPECT_EQ(protectedFiles.size(), c.protects ? 1 : 0) << c.ocr << c.executeTime;
        EXPECT_EQ(bar.maximum(), 300);
        if (c.recognises) {
            // The start and one step of 100 per page: three pages give 0, 100, 200, 300.
            EXPECT_EQ(positions, (std::vector<int>{0, 100, 200, 300}));
        }
    }
    EXPECT_EQ(frame.GetImageCount(), 3);
    // The replacements hold references to local variables and are installed globally, so they must
    // be gone before the test ends. The checks above are EXPECTs, which do not leave the test
    // early.
    InstallOcrPageRecognizer(previousRecognizer);
    InstallProtectPdfDefault(previousProtect);
    DocFileHooks() = savedHooks;
}

// The clipboard is shared with the rest of the session, so the test empties it at the start and at
// the end.
TEST_F(ImageFrameTest, ClipboardPasteAndCopy)
{
    QApplication::clipboard()->clear();
    EXPECT_FALSE(frame.ActClipboardPaste->isEnabled());
    ui.answer(mrOk);
    // Called directly although the action is disabled, which shows that the command checks the
    // clipboard itself and reports the problem without adding a page.
    frame.ActClipboardPasteExecute();
    EXPECT_EQ(ui.dialogs().back().text, "Nicht unterstütztes Zwischenablagenformat");
    EXPECT_EQ(frame.GetImageCount(), 0);
    // "Einfügen" follows the clipboard, also into an empty list.
    QApplication::clipboard()->setImage(test::textPage({"Zwischenablage"}, 200, 60));
    EXPECT_TRUE(frame.ActClipboardPaste->isEnabled());
    QApplication::clipboard()->clear();
    EXPECT_FALSE(frame.ActClipboardPaste->isEnabled());

    fill(1);
    frame.ActClipboardCopyExecute();
    EXPECT_TRUE(frame.ActClipboardPaste->isEnabled());
    frame.ActClipboardPasteExecute();
    ASSERT_EQ(frame.GetImageCount(), 2);
    // fill left the position at iipLast, so the pasted page is index 1. It has the width of the
    // copied page, but its resolution is -1.
    EXPECT_EQ(frame.GetImageExt(1), ".bmp");
    EXPECT_EQ(frame.Image(1)->ImgDPI, -1);
    EXPECT_EQ(frame.Image(1)->ImgWidth, 101);
    QApplication::clipboard()->clear();
}

TEST_F(ImageFrameTest, InsertFileOffersTheReadableFormats)
{
    const QString tiff = path("zwei.tif");
    test::writeGreyTiffPages(tiff, 2);
    QString title, filter;
    // Stands in for the file dialog: it records title and filter and returns the two-page file as
    // the chosen one.
    frame.OpenFileChooser = [&](QWidget*, const QString& t, const QString& f, const QString&) {
        title = t;
        filter = f;
        return tiff;
    };
    frame.ActInsertFileExecute();
    EXPECT_EQ(title, "Grafikdatei einfügen");
    // The filter entries are separated by ";;" and the first one combines the readable formats, so
    // the checks below look at that entry alone.
    const QString all = filter.section(";;", 0, 0);
    EXPECT_TRUE(all.startsWith("Alle (*.png ")) << filter.toStdString();
    for (const char* listed : {"*.tif", "*.jpg", "*.gif", "*.bmp"})
        EXPECT_TRUE(all.contains(listed)) << listed;
    for (const char* unread : {"*.dcx", "*.eps", "*.pcx", "*.pcc", "*.afi", "*.vst", "*.wmf", "*.emf"})
        EXPECT_FALSE(all.contains(unread)) << unread;
    EXPECT_TRUE(filter.contains(";;TIF (*.tif)"));
    EXPECT_FALSE(filter.contains(";;WMF"));
    // The chosen file goes through the normal import, so both of its pages arrive.
    EXPECT_EQ(frame.GetImageCount(), 2);
}

TEST_F(ImageFrameTest, PreviewShowsThePageAgainWhenChanged)
{
    const QImage letter = test::textPage({"Sehr geehrte Damen und Herren,", "anbei die Rechnung Nr. 4711"}, 1200, 400);
    frame.AddImage(std::make_unique<TImageListItem>(test::turnedPage(letter, 3.0), test::kPageDpi, kNoImageFrame,
                                                    false),
                   false);
    const QImage before = frame.ViewImage();
    TFormImageEdit* shown = nullptr;
    // Plays the user: straightens the page in the editor and hands the change back to the list
    // item before the window closes.
    frame.ShowPreviewModal = [&](TFormImageEdit& form) {
        shown = &form;
        form.CorrectSkew(true);
        form.ApplyChangeToImageListItem();
    };
    frame.ActViewLargePreviewExecute();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(frame.ViewImage(), before);
    TFormImageEdit* first = shown;
    frame.ActViewLargePreviewExecute();
    // The same address on the second call means that the frame uses its editor again and does not
    // build a new one.
    EXPECT_EQ(shown, first) << "the editor is kept";

    // A page the editor cannot load beeps.
    QBuffer garbage;
    garbage.setData("kein Bild");
    garbage.open(QIODevice::ReadOnly);
    frame.AddImage(std::make_unique<TImageListItem>(garbage, QStringLiteral("png"), 300, kNoImageFrame, false), false);
    // Cleared so that a value left from the earlier calls cannot hide that the preview was not
    // shown this time.
    shown = nullptr;
    frame.ActViewLargePreviewExecute();
    EXPECT_EQ(shown, nullptr);
    EXPECT_EQ(ui.beeps(), 1);
}

TEST_F(ImageFrameTest, CommentIsEditedLineByLine)
{
    fill(1);
    frame.Image(0)->Comment = QStringLiteral("Erste Zeile");
    // Keyboard shortcuts work only in the active window, so the frame is really shown and the test
    // waits for it to become active.
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    frame.ScanImage->setFocus();
    // The shortcut opens a modal window that blocks until it is closed. The timer fires in that
    // window's own event loop, adds a line and closes it.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TInfoForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), "PDF Kommentar");
        form->InfoMemo->appendPlainText(QStringLiteral("Zweite Zeile"));
        form->close();
    });
    // Ctrl+K, though the command is not in the menus.
    QTest::keyClick(frame.ScanImage, Qt::Key_K, Qt::ControlModifier);
    QCoreApplication::processEvents();
    // The lines of the editor are joined with \r\n, not with a plain line break.
    EXPECT_EQ(frame.Image(0)->Comment, "Erste Zeile\r\nZweite Zeile");
}

// Engines that cannot run here show their message, and the window an empty text.
TEST_F(ImageFrameTest, OcrTestOfAnEngineThatFails)
{
    config().OcrSoftware = ocrTransym;
    fill(1);
    ASSERT_TRUE(frame.ActExecuteTestOCR->isEnabled());
    // The error dialog comes before the info window and needs its own answer.
    ui.answer(mrOk);
    QStringList lines;
    frame.ShowInfoModal = [&](TInfoForm& form) { lines = form.Lines(); };
    frame.ActExecuteTestOCRExecute();
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs().front().type, TMsgDlgType::mtError);
    ASSERT_GT(lines.size(), 6);
    EXPECT_EQ(lines.at(5), "");
}

}  // namespace
}  // namespace zv
