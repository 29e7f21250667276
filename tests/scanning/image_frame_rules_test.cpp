/*
 * Checks the rules behind the image frame as plain functions that take values and return values,
 * so no window is needed. They cover where a new page goes, how duplex stacks are sorted, which
 * commands are enabled, which formats can be saved, how typed numbers are read and how texts are
 * put together. Several tests run a table of cases through one function, with the failing case
 * named in the output. The tests share no data and can run in any order; the one that changes the
 * default locale puts it back itself.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "scanning/frames/image_frame_rules.h"

namespace zv {
namespace {

TEST(ImageFrameRulesTest, InsertTargets)
{
    // curr is the row of the current page, counted from 0, or -1 when there is none. index is the
    // place for the new page once a replaced page is gone.
    struct Case {
        TImgInsertPos pos;
        int curr;
        int count;
        int index;
        bool removeCurrent;
        bool append;
    };
    // append is true when index equals the number of pages left after any removal. Replacing page
    // 4 of 5 first leaves four pages, so index 4 is their end and the page is appended; replacing
    // page 1 leaves index 1 inside the list, so it is inserted.
    const Case cases[] = {
        {iipBefore, -1, 0, 0, false, true},   // empty list
        {iipBehind, -1, 0, 0, false, true},
        {iipReplace, -1, 0, 0, false, true},  // nothing to replace
        {iipLast, -1, 0, 0, false, true},
        {iipBefore, 1, 5, 1, false, false},
        {iipBehind, 1, 5, 2, false, false},
        {iipBehind, 4, 5, 5, false, true},    // behind the last page
        {iipLast, 1, 5, 5, false, true},
        {iipReplace, 1, 5, 1, true, false},
        {iipReplace, 4, 5, 4, true, true},    // the last page replaced: appended after removal
        {iipReplace, 0, 1, 0, true, true},
    };
    for (const Case& c : cases) {
        const TInsertTarget t = InsertTarget(c.pos, c.curr, c.count);
        SCOPED_TRACE(testing::Message() << c.pos << " " << c.curr << "/" << c.count);
        EXPECT_EQ(t.index, c.index);
        EXPECT_EQ(t.removeCurrent, c.removeCurrent);
        EXPECT_EQ(t.append, c.append);
    }
}

// Applies the moves to a list of page names.
QStringList reordered(QStringList pages, int variant)
{
    // Each move refers to the list as the earlier moves left it, so the pairs must be applied one
    // after another and in this order.
    for (auto [from, to] : DuplexMoves(int(pages.size()), variant))
        pages.move(from, to);
    return pages;
}

TEST(ImageFrameRulesTest, DuplexReorders)
{
    // Each front is followed by its back. Variant 1 expects the backs in the same order as the
    // fronts, variant 2 in reverse, as when the whole stack is turned over: F1 F2 B2 B1 becomes F1
    // B1 F2 B2.
    const QStringList ordered{"F1", "B1", "F2", "B2", "F3", "B3"};
    EXPECT_EQ(reordered({"F1", "F2", "B1", "B2"}, 1), ordered.mid(0, 4));
    EXPECT_EQ(reordered({"F1", "F2", "B2", "B1"}, 2), ordered.mid(0, 4));
    EXPECT_EQ(reordered({"F1", "F2", "F3", "B1", "B2", "B3"}, 1), ordered);
    EXPECT_EQ(reordered({"F1", "F2", "F3", "B3", "B2", "B1"}, 2), ordered);
    // Odd counts cannot be split into fronts and backs, and two pages are already in order, so
    // there is nothing to move.
    for (int count : {0, 2, 3, 5, 7})
        EXPECT_TRUE(DuplexMoves(count, 1).empty()) << count;
}

TEST(ImageFrameRulesTest, EnabledRules)
{
    using C = TImageFrameCmd;
    // The default state is that of a frame without pages.
    TImageFrameState none;
    // The other states are copies of this one with a few fields changed. The page count of 3 is
    // odd, which keeps the duplex command off.
    TImageFrameState first{.count = 3, .currIndex = 0, .viewEmpty = false, .viewNotBilevel = true};
    TImageFrameState last = first;
    last.currIndex = 2;
    TImageFrameState bilevel = first;
    bilevel.viewNotBilevel = false;
    TImageFrameState four = first;
    four.count = 4;
    four.goBDMode = true;
    four.ocrSoftware = ocrTesseract;
    TImageFrameState scan2pdf = first;
    scan2pdf.ocrSoftware = ocrScan2Pdf;
    struct Case {
        C cmd;
        const TImageFrameState* state;
        bool enabled;
    };
    // On the first page there is no way back and on the last none forward: ViewPrior is on at row
    // 2 of 3, ViewLast is off. Manual duplex needs an even count, so it is off for three pages and
    // on for four. The test OCR needs a page and is off for ocrScan2Pdf.
    const Case cases[] = {
        {C::ViewFirst, &none, false},     {C::ViewFirst, &first, false},    {C::ViewPrior, &last, true},
        {C::ViewNext, &first, true},      {C::ViewLast, &last, false},      {C::ViewNext, &none, false},
        {C::Rotate, &none, false},        {C::DeleteImage, &first, true},   {C::CorrectSkewAll, &first, true},
        {C::MoveCurrImage, &none, false}, {C::ConvertToBW, &first, true},   {C::ConvertToGray, &bilevel, false},
        {C::ConvertToColor16, &first, false},
        {C::MoveImagesManDuplex, &first, false}, {C::MoveImagesManDuplex, &four, true},
        {C::EditImage, &first, true},     {C::EditImage, &four, false},     {C::ExecuteTestOCR, &four, true},
        {C::ExecuteTestOCR, &scan2pdf, false}, {C::ExecuteTestOCR, &none, false}, {C::EditUndo, &first, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommandEnabled(c.cmd, *c.state), c.enabled) << int(c.cmd) << " count " << c.state->count;
}

TEST(ImageFrameRulesTest, PageInfoWithGermanLocale)
{
    // A QLocale made without arguments is a copy of the current default, so this is what has to be
    // put back.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const TPageInfo framed = PageInfoTexts(1, 5, "jpg", 123456, TRect{0, 0, 210, 297});
    const TPageInfo plain = PageInfoTexts(0, 1, "tif", 999, kNoImageFrame);
    const TPageInfo none = PageInfoTexts(-1, 0, {}, 0, kNoImageFrame);
    // Restored before the first expectation, so the other tests find the default they expect
    // whatever the outcome here.
    QLocale::setDefault(previous);

    EXPECT_EQ(framed.line, "Bild 2 von 5");
    // The row counts from 0 but is shown from 1. The bar divides the hint into a version with line
    // breaks and one on a single line. The point in 123.456 is the German thousands separator.
    EXPECT_EQ(framed.hint, "Bild 2 von 5\nFormat jpg, 123.456 Byte\n210 x 297 mm|"
                           "Bild 2 von 5, Format jpg, 123.456 Byte, 210 x 297 mm");
    // Without a frame the size is left out, but the line break before it stays in the first
    // version.
    EXPECT_EQ(plain.hint, "Bild 1 von 1\nFormat tif, 999 Byte\n|Bild 1 von 1, Format tif, 999 Byte");
    EXPECT_EQ(none.line, "Kein Bild");
    EXPECT_TRUE(none.hint.isEmpty());
}

TEST(ImageFrameRulesTest, ExtFromFilterCaption)
{
    // The extension is what follows the asterisk inside the brackets, with its dot. An empty
    // caption gives an empty extension.
    const std::pair<const char*, const char*> cases[] = {
        {"Bitmaps (*.bmp)", ".bmp"}, {"TIFF-Datei (*.tiff)", ".tiff"}, {"", ""}, {"Mehrseitige PCX (*.dcx)", ".dcx"}};
    for (auto [caption, ext] : cases)
        EXPECT_EQ(ExtFromFilterCaption(caption), ext) << caption;
}

TEST(ImageFrameRulesTest, ValidImageFormatsRows)
{
    // The page images write none of these, so they are never offered.
    for (const char* unwritable : {"eps", "pcc", "pcx", "dcx", "afi", "vst", "tga", "wmf", "emf"})
        EXPECT_FALSE(SaveFormatExtensions().contains(unwritable)) << unwritable;
    const QStringList all = SaveFormatCaptions();
    // The test stops here if the list is too short, since fixed positions are read next.
    ASSERT_GE(all.size(), 9);
    EXPECT_EQ(all.first(), "Portable Network Graphic (*.png)");
    EXPECT_EQ(all.at(3), "Bitmaps (*.bmp)");
    EXPECT_EQ(all.at(6), "Portable Bitmap (*.pbm)");

    struct Case {
        int pages;
        bool ocr;
        TOcrSoftware software;
        const char* valid;
        QString filter;
        QStringList captions;
    };
    // Extensions are kept in one string with a dot on both sides of each, so that a search for
    // ".tif." does not match ".tiff.".
    const QString single = QStringLiteral(".pdf.") + SaveFormatExtensions().join('.') + '.';
    const QStringList bmpTif{"Bitmaps (*.bmp)", "TIFF-Datei (*.tif)", "TIFF-Datei (*.tiff)"};
    // Without OCR the valid list has no influence and the page count alone decides. With two
    // pages, OCR and ".pdf.bmp.tif.tiff." the filter drops ".bmp", which holds a single page,
    // while the captions still offer it. With ocrScan2Pdf the filter shrinks to ".pdf.". Capitals
    // in the valid list make no difference, and "eps" drops out because it cannot be written.
    const Case cases[] = {
        {1, false, ocrTesseract, ".pdf.", single, all},
        {0, false, ocrNone, ".pdf.", single, all},
        {2, false, ocrTesseract, ".pdf.", ".pdf.tif.tiff.", all},
        {2, true, ocrTesseract, ".pdf.bmp.tif.tiff.", ".pdf.tif.tiff.", bmpTif},
        {2, true, ocrTesseract, ".PDF.BMP.", ".pdf.", {"Bitmaps (*.bmp)"}},
        {3, true, ocrScan2Pdf, ".pdf.bmp.tif.tiff.", ".pdf.", bmpTif},
        {1, true, ocrScan2Pdf, ".pdf.tif.", ".pdf.", {"TIFF-Datei (*.tif)"}},
        {1, true, ocrTesseract, ".pdf.bmp.eps.tif.", ".pdf.bmp.tif.", {"Bitmaps (*.bmp)", "TIFF-Datei (*.tif)"}},
    };
    for (const Case& c : cases) {
        QString filter;
        // The entry already in the list must be gone afterwards: captions are replaced, not added
        // to.
        QStringList captions{"alt"};
        ValidImageFormats(c.pages, c.ocr, c.software, c.valid, filter, captions);
        EXPECT_EQ(filter, c.filter) << c.pages << c.valid;
        EXPECT_EQ(captions, c.captions) << c.pages << c.valid;
    }
}

TEST(ImageFrameRulesTest, TypedAnglesAndPositions)
{
    // Blanks around the number are ignored. Zero, fractions and text give an empty result, so
    // callers have to test it before turning the page.
    EXPECT_EQ(ParseRotationAngle(" -45 "), -45);
    for (const char* bad : {"0", "", "12.5", "abc"})
        EXPECT_FALSE(ParseRotationAngle(bad)) << bad;
    EXPECT_EQ(InvalidAngleMessage(false),
              "Geben Sie im Eingabefeld \"Grafik drehen\" bitte eine gültige Zahl zwischen -360 und 360 ein.");
    EXPECT_TRUE(InvalidAngleMessage(true).startsWith("Ungültiger Drehwinkel."));

    // The user types positions from 1, the code counts from 0: "300" of 300 becomes 299. Values
    // outside 1 to the page count give an empty result.
    EXPECT_EQ(ParseNewPosition("1", 300), 0);
    EXPECT_EQ(ParseNewPosition("300", 300), 299);
    for (const char* bad : {"0", "301", "x", ""})
        EXPECT_FALSE(ParseNewPosition(bad, 300)) << bad;
}

TEST(ImageFrameRulesTest, FrameAfterRotation)
{
    const TRect a4{0, 0, 210, 297};
    const TRect across{0, 0, 297, 210};
    // Only odd multiples of 90 swap width and height. The angle is rounded first, so 89.6 counts
    // as 90, while 45 leaves the frame as it was.
    const std::pair<double, TRect> cases[] = {{90, across}, {-90, across}, {270, across}, {89.6, across},
                                              {180, a4},    {45, a4},      {360, a4}};
    for (auto [angle, frame] : cases)
        EXPECT_EQ(FrameAfterRotation(a4, angle), frame) << angle;
    // The value for no frame must come back unchanged, or a page without a size would seem to have
    // one.
    EXPECT_EQ(FrameAfterRotation(kNoImageFrame, 90), kNoImageFrame);
}

TEST(ImageFrameRulesTest, OpenWithCommandLines)
{
    // Only the placeholder in quotes is filled in; the bare one after it stays as typed.
    EXPECT_EQ(OpenWithCommandLine("gimp \"%1\" %1", "/tmp/a b.png"), "gimp \"/tmp/a b.png\" %1");
    // With no placeholder the file is added at the end, in quotes only if its path contains a
    // blank. Blanks around the command are removed.
    EXPECT_EQ(OpenWithCommandLine(" gimp ", "/tmp/a b.png"), "gimp \"/tmp/a b.png\"");
    EXPECT_EQ(OpenWithCommandLine("gimp", "/tmp/ab.png"), "gimp /tmp/ab.png");
}

TEST(ImageFrameRulesTest, InsertPosHint)
{
    // The second line, set off by a carriage return, names the current setting and appears only
    // when the flag is true.
    EXPECT_EQ(InsertPosHint(iipReplace, true), "Einfügeposition festlegen\rAktuelle Einstellung: Grafik ersetzen");
    EXPECT_EQ(InsertPosHint(iipReplace, false), "Einfügeposition festlegen");
}

TEST(ImageFrameRulesTest, OcrTestLines)
{
    const QString rule(80, '=');
    // The words come in as one string with dots between them and are listed one per line, followed
    // by an empty line.
    EXPECT_EQ(OcrTestLines("Rechnung 4711", ".rechnung.4711.", true),
              (QStringList{"Diese Funktion dient nur Testzwecken.",
                           "Sie können sich hiermit das Ergebnis der OCR-Software anzeigen lassen.", rule,
                           "Folgender Text wurde aus der aktuellen Grafik extrahiert:", "", "Rechnung 4711", rule,
                           "Folgende Wörter werden vom Zevara indexiert,",
                           "wenn die Grafik in einem geeigneten Format, wie PDF oder TIFF gespeichert wird:", "",
                           "rechnung", "4711", ""}));
    // With the flag off only the extracted text is returned, and the words are left out.
    EXPECT_EQ(OcrTestLines("Rechnung 4711", ".rechnung.4711.", false), QStringList{"Rechnung 4711"});
}

}  // namespace
}  // namespace zv
