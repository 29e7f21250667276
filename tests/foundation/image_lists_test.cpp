/*
 * Pins down the image lists and screen tips that other code addresses by fixed number or name. The
 * built-in document images take indexes 0 to 96, and images loaded from a user's folder follow
 * from 97, so a change in the counts would shift them. Descriptions, the combo box and the image
 * control are then checked against these same indexes, including ones just outside the lists. Most
 * tests build their own TDModImages, so appended images do not leak from one test to another.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

#include "foundation/ui/image_lists.h"
#include "foundation/ze_error.h"

namespace zv {
namespace {

// A failed ASSERT here only leaves this helper; the calling test goes on and fails later at its
// own checks.
void writeBitmap(const QString& fileName, int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(fileName, "BMP"));
}

void writeText(const QString& fileName, const QByteArray& text)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

constexpr char kSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><rect width="16" height="16" fill="blue"/></svg>)";

TEST(FormsImageLists, ListsKeepTheirCountsAndTheNamedImagesExist)
{
    TDModImages images;
    EXPECT_EQ(images.ImagesSvg16().Count(), 228);
    EXPECT_EQ(images.ImagesSvg32().Count(), 228);
    EXPECT_EQ(images.DocImagesSvg().Count(), 97);
    // The pick-a-string dialog's buttons and the search images come from the theme.
    for (int index : {24, 72, 73, 74, 97, 98}) {
        EXPECT_EQ(images.ImagesSvg16().Pixmap(index).width(), 16) << index;
        EXPECT_EQ(images.ImagesSvg32().Pixmap(index).width(), 32) << index;
    }
    for (int index = 0; index < 97; ++index)
        EXPECT_FALSE(images.DocImagesSvg().Icon(index).isNull()) << index;
    EXPECT_TRUE(images.ShieldBmpSmall().isNull());
    EXPECT_TRUE(images.ShieldIconLarge().isNull());
}

TEST(FormsImageLists, ScreenTipsCarryTheirTexts)
{
    TDModImages images;
    ASSERT_EQ(images.ScreenTips().size(), 237u);
    EXPECT_EQ(images.ScreenTips().front().Name, "stQucikAccessNew");
    EXPECT_EQ(images.ScreenTips().back().Name, "stActTodoResourcesLayoutEditor");
    // The lookup gives a pointer that is null for an unknown name, as the last check shows, so it
    // is tested before use.
    const TScreenTip* tip = images.ScreenTip(QStringLiteral("stActSearchLastAdded"));
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->Header, "Zuletzt hinzugefügt");
    EXPECT_EQ(tip->Footer, "Strg-Taste ermöglicht Eingabe der Anzahl");
    EXPECT_FALSE(tip->StandardFooter);
    tip = images.ScreenTip(QStringLiteral("stDynamic"));
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->Header, "Zevara");
    EXPECT_TRUE(tip->StandardFooter);
    EXPECT_EQ(images.ScreenTip(QStringLiteral("stActFehlt")), nullptr);
}

TEST(FormsImageLists, DescriptionsFollowTheTable)
{
    struct Case {
        int index;
        const char* expected;
    };
    // The rows sit at the edges of ranges: 6 is still "Dokument" while 7 is "Dokumente". From 97
    // on the text is built from the index plus one, so 97 gives "Grafik 98" and 120 gives "Grafik
    // 121".
    const Case cases[] = {
        {0, "Dokument"},   {6, "Dokument"},         {7, "Dokumente"},        {18, "%-Zeichen"},
        {33, "Euro"},      {52, "Gruppieren"},      {69, "Zevara"},          {86, "Outlook-Dokument"},
        {88, "PDF-Dokument"}, {91, "Text-Dokument"}, {94, "Scan"},           {96, "Formular"},
        {97, "Grafik 98"}, {120, "Grafik 121"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DocImageDescription(c.index), QString::fromUtf8(c.expected)) << c.index;
}

TEST(FormsImageLists, UsersImagesFollowTheBuiltInOnes)
{
    // Four files add two images, 97 + 2 = 99: the two red bitmaps account for one entry at 97, the
    // blue SVG for the one at 98. The text file is skipped, and the suffix "Svg" counts despite
    // its capital letter.
    QTemporaryDir dir;
    writeBitmap(dir.filePath("klein.BMP"), 16);
    writeBitmap(dir.filePath("gross.bmp"), 32);
    writeText(dir.filePath("stern.Svg"), kSvg);
    writeText(dir.filePath("notiz.txt"), "kein Bild");

    TDModImages images;
    images.AppendCustomDocImages(dir.path() + '/');
    ASSERT_EQ(images.DocImagesSvg().Count(), 99);
    EXPECT_EQ(images.DocImagesSvg().Pixmap(97).toImage().pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(images.DocImagesSvg().Pixmap(98).toImage().pixelColor(8, 8), QColor(Qt::blue));

    QComboBox cobox;
    images.AddDocImagesToCobox(&cobox);
    ASSERT_EQ(cobox.count(), 99);
    EXPECT_EQ(cobox.itemText(97), "Grafik 98");
    EXPECT_EQ(cobox.itemText(98), "Grafik 99");
    // The item's data holds the zero-based image index, while its text counts from one.
    EXPECT_EQ(cobox.itemData(98).toInt(), 98);

    // A missing folder is no error and leaves the built-in 97.
    TDModImages without;
    without.AppendCustomDocImages(dir.filePath("fehlt/"));
    QComboBox plain;
    without.AddDocImagesToCobox(&plain);
    EXPECT_EQ(plain.count(), 97);
}

TEST(FormsImageLists, UnreadableImageStopsAppendingAndKeepsTheEarlierOnes)
{
    QTemporaryDir dir;
    writeText(dir.filePath("a.svg"), kSvg);
    writeText(dir.filePath("b.svg"), "<svg kaputt");
    writeText(dir.filePath("c.svg"), kSvg);
    TDModImages images;
    try {
        // This folder name has no trailing slash, unlike in the test above; both forms must work.
        images.AppendCustomDocImages(dir.path());
        FAIL() << "no error";
    } catch (const EZeError& error) {
        EXPECT_EQ(error.message(), "Die Grafik \"" + dir.filePath("b.svg") + "\" kann nicht geladen werden.");
    }
    // 97 built-in images plus the one loaded before the broken file. The exception neither rolls
    // that one back nor lets the remaining file in.
    EXPECT_EQ(images.DocImagesSvg().Count(), 98);
}

TEST(FormsImageLists, ImageControlShowsAnImageOnlyWhenTheListHasIt)
{
    TDModImages images;
    QLabel label;
    // Starts with a focus policy that differs from the expected one, so the change made by the
    // load is visible.
    label.setFocusPolicy(Qt::StrongFocus);
    // Without a list argument the 32-pixel list is used, where 97 is an ordinary index.
    EXPECT_TRUE(images.LoadImageFromSvgList(&label, 97));
    EXPECT_EQ(label.pixmap().width(), 32);
    EXPECT_EQ(label.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(label.contextMenuPolicy(), Qt::NoContextMenu);
    // The cache key identifies the pixmap's content, so an equal key later proves that the refused
    // indexes, 228 (one past the end) and -1, left the shown image in place.
    const qint64 shown = label.pixmap().cacheKey();
    EXPECT_FALSE(images.LoadImageFromSvgList(&label, 228));
    EXPECT_FALSE(images.LoadImageFromSvgList(&label, -1, &images.ImagesSvg16()));
    EXPECT_EQ(label.pixmap().cacheKey(), shown);
    EXPECT_TRUE(images.LoadImageFromSvgList(&label, 24, &images.ImagesSvg16()));
    EXPECT_EQ(label.pixmap().width(), 16);
}

}  // namespace
}  // namespace zv
