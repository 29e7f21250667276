/*
 * Exercises TImageListItem, a page image held as encoded bytes in memory or in a temporary file.
 * Tests build an item from encoded bytes, call one operation, then decode the item or compare its
 * raw bytes; identical bytes prove that nothing was re-encoded. The fixture shares its settings
 * with the items, so a test can change config() after building an item and the next call follows
 * it. Dialogs and deferred messages are caught by ScriptedSeams, which has to exist before the
 * call that raises them. Later tests address zones of a page, both by numbers and by lists of text
 * tokens.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <thread>

#include <sys/resource.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSet>

#include "foundation/ze_error.h"
#include "scanning/pages/image_list_item.h"
#include "scanning/pages/image_processing.h"
#include "tests/scanning/page_images.h"
#include "tests/support/error_message.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_seams.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

// While it lives, no file of the process grows beyond `bytes`: writes past it fail as on a full
// disk.
class FileSizeLimit {
public:
    // The signal is ignored before the limit drops. By default SIGXFSZ ends the process at the
    // first write past the limit; ignored, it lets that write fail with an error code the tested
    // code can report. The setting holds for the whole process, not just one thread.
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        // Only the soft limit changes. The hard limit keeps its old value, because a process
        // without privileges could not raise it again in the destructor.
        limit.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    // Undoes the constructor in reverse order: the old limit returns while the signal is still
    // ignored, and only then the old handler.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // A copy would restore the saved state a second time, possibly while another limit is meant to
    // hold.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

using test::errorOf;

// gtest builds a new fixture for each test, so the images below and the configuration are not
// carried from one test to the next by this object. The base class supplies path(), config() and
// settings().
class ImageListItemTest : public test::PageTest {
protected:
    // A memory item of the bytes in the format, reading this test's settings.
    std::unique_ptr<TImageListItem> item(const QByteArray& bytes, const QString& format, bool useTmpFile = false)
    {
        // The buffer ends with this method, while the returned item is read long afterwards. The
        // tests therefore rely on the item taking over the bytes during construction. UseSettings
        // comes after it, so construction itself runs without this test's settings.
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        auto result = std::make_unique<TImageListItem>(buffer, format, test::kPageDpi, kNoImageFrame, useTmpFile);
        result->UseSettings(settings());
        return result;
    }

    static QByteArray bytesOf(TImageListItem& item)
    {
        // Earlier reads and writes leave the stream position anywhere, so it is rewound first.
        // Afterwards it stands at the end, and a caller that reads the stream again must seek
        // itself.
        item.ImgStream().seek(0);
        return item.ImgStream().readAll();
    }

    // Pages count from 1 here, unlike the zero-based index of TImageIO::Load. A failed decode is
    // recorded but does not stop the test.
    static QImage page(TImageListItem& item, int pageNum = 1)
    {
        QImage image;
        EXPECT_TRUE(item.CopyToIEBitmap(image, false, 0, nullptr, pageNum));
        return image;
    }

    // Two short lines serve most tests. The wider letter, with four long lines, gives the
    // deskewing tests enough text to measure an angle. Both are constant, so a test that alters a
    // page works on its own copy.
    const QImage text = test::textPage({QStringLiteral("Rechnung Nummer 4711"), QStringLiteral("Zahlbar sofort")});
    const QImage letter = test::textPage({QStringLiteral("Sehr geehrte Damen und Herren, anbei erhalten Sie"),
                                          QStringLiteral("die Unterlagen zur Bestellung vom letzten Monat und"),
                                          QStringLiteral("die Rechnung über die gelieferten Waren. Mit freundlichen"),
                                          QStringLiteral("Grüßen aus dem Büro")},
                                         1800, 900);
};

// The constructors take the format as given (one leading dot removed) and refuse what no image
// reader knows; a file's page of a TIFF becomes a one-page TIFF.
TEST_F(ImageListItemTest, ConstructorsKeepFormatSizeAndPage)
{
    // Just the dot goes; the upper case stays, so ImgFormat is not normalised and code comparing
    // it has to allow for either case.
    const auto png = item(test::encoded(text, "png"), QStringLiteral(".PNG"));
    EXPECT_EQ(png->ImgFormat, QStringLiteral("PNG"));
    EXPECT_EQ(png->ImgWidth, text.width());
    EXPECT_EQ(png->ImgHeight, text.height());
    EXPECT_EQ(png->ImgDPI, test::kPageDpi);

    // The failure marker stands behind the call inside the try block and is reached only when no
    // exception comes. An error of another type would leave the block and fail the test.
    try {
        item("egal", QStringLiteral("xyz"));
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Grafikformat \"xyz\" wird nicht unterstützt."));
    }

    const TImageListItem fromBitmap(text, 200, {1, 2, 3, 4}, false);
    EXPECT_EQ(fromBitmap.ImgFormat, QStringLiteral("bmp"));
    EXPECT_EQ(fromBitmap.ImgFrameMM, (TRect{1, 2, 3, 4}));
    EXPECT_EQ(fromBitmap.ImgWidth, text.width());
    // A null image is refused with the same message whether the item would live in memory or in a
    // file.
    for (bool useTmpFile : {false, true}) {
        EXPECT_EQ(errorOf([&] { TImageListItem(QImage(), 200, kNoImageFrame, useTmpFile); }),
                  QStringLiteral("Grafik konnte nicht konvertiert werden."))
            << useTmpFile;
    }

    const QString tiff = path(QStringLiteral("fuenf.tif"));
    test::writeGreyTiffPages(tiff, 5);
    // The page number starts at 1, so 3 picks the page with index 2. Built from a file, the item
    // has no known resolution, shown as -1, and no zone, and by default it stays in memory.
    TImageListItem third(tiff, 3);
    EXPECT_EQ(third.ImgFormat, QStringLiteral("tif"));
    EXPECT_EQ(third.ImgDPI, -1);
    EXPECT_EQ(third.ImgFrameMM, kNoImageFrame);
    EXPECT_TRUE(third.TmpImgFile().isEmpty());
    EXPECT_EQ(test::tiffFacts(bytesOf(third)).pages, 1);
    const QImage pageThree = page(third);
    EXPECT_EQ(pageThree.width(), 13);
    EXPECT_EQ(qGray(pageThree.pixel(5, 5)), 120);
    EXPECT_EQ(test::tiffFacts(bytesOf(third)).xResolution, 0) << "a page without resolution gains none";
    // The conversion writes the page anew, a second occasion at which a resolution could be made
    // up; the value has to stay 0.
    ASSERT_TRUE(third.ConvertToBW(100));
    EXPECT_EQ(test::tiffFacts(bytesOf(third)).xResolution, 0);

    const QString jpeg = path(QStringLiteral("foto.jpg"));
    test::writeBytes(jpeg, test::encoded(text, "jpg"));
    TImageListItem wholeJpeg(jpeg, 3);
    EXPECT_EQ(bytesOf(wholeJpeg), test::readBytes(jpeg)) << "the page number is ignored";

    const QString damaged = path(QStringLiteral("kaputt.tiff"));
    test::writeBytes(damaged, "II*\0kein TIFF");
    // Three failures with three messages: a page past the last of five, a file that does not
    // exist, and one that exists but cannot be read as TIFF. The wording has to tell them apart,
    // as the user sees nothing else.
    const struct {
        QString file;
        int page;
        QString message;
    } refusals[] = {
        {tiff, 6, QStringLiteral("Die Seite 6 der Datei \"%1\" wurde nicht gefunden.").arg(tiff)},
        {path(QStringLiteral("fehlt.png")), 0, QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(path(QStringLiteral("fehlt.png")))},
        {damaged, 2, QStringLiteral("Die Datei \"%1\" konnte nicht gelesen werden.").arg(damaged)},
    };
    for (const auto& c : refusals) {
        try {
            TImageListItem refused(c.file, c.page);
            ADD_FAILURE() << c.file.toStdString();
        } catch (const EZeError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

// A file-backed item and its copies each own a temporary file, removed with the item; a copy of a
// memory item stays in memory.
TEST_F(ImageListItemTest, TemporaryFilesBelongToTheirItems)
{
    const QByteArray png = test::encoded(text, "png");
    // The names are declared outside the inner block because they are checked after both items are
    // gone. The block ends the life of the copy and the original, which is what should remove
    // their files.
    QString original, copied;
    {
        const auto backed = item(png, QStringLiteral("png"), true);
        original = backed->TmpImgFile();
        ASSERT_TRUE(QFile::exists(original));
        EXPECT_EQ(test::readBytes(original), png);
        backed->Comment = QStringLiteral("Seite 1");
        // The copy constructor must give the copy a file of its own. With a shared file, the
        // destructor that runs first would take the image away from the other item.
        TImageListItem copy(*backed);
        copied = copy.TmpImgFile();
        EXPECT_NE(copied, original);
        EXPECT_EQ(test::readBytes(copied), png);
        EXPECT_EQ(copy.Comment, QStringLiteral("Seite 1"));
        EXPECT_EQ(copy.ImgDPI, test::kPageDpi);
    }
    EXPECT_FALSE(QFile::exists(original));
    EXPECT_FALSE(QFile::exists(copied));

    const auto inMemory = item(png, QStringLiteral("png"));
    EXPECT_TRUE(TImageListItem(*inMemory).TmpImgFile().isEmpty());
}

// Saving and loading copy the bytes whole for both kinds of backing; a failed copy names source
// and target and leaves the item usable.
TEST_F(ImageListItemTest, FilesInAndOut)
{
    const QByteArray png = test::encoded(text, "png");
    const QByteArray jpg = test::encoded(text, "jpg");
    for (bool useTmpFile : {false, true}) {
        SCOPED_TRACE(useTmpFile);
        const auto page = item(png, QStringLiteral("png"), useTmpFile);
        const QString saved = path(QStringLiteral("gespeichert%1.png").arg(useTmpFile));
        page->SaveToFile(saved);
        EXPECT_EQ(test::readBytes(saved), png);

        const QString other = path(QStringLiteral("anders.jpg"));
        test::writeBytes(other, jpg);
        // The reference is taken before the load, so LoadFromFile has to refill the same device
        // object; replacing it would leave this reference dangling. The explicit seek is needed
        // because bytesOf has just read the stream to its end.
        QIODevice& held = page->ImgStream();
        page->LoadFromFile(other);
        EXPECT_EQ(bytesOf(*page), jpg);
        ASSERT_TRUE(held.seek(0));
        EXPECT_EQ(held.readAll(), jpg) << "a stream held across the load reads the new bytes";
        EXPECT_EQ(page->ImgFormat, QStringLiteral("png")) << "loading keeps the format";
        // After the load the name says png while the bytes are JPEG. Reading the format from the
        // stream brings the two together, and the temporary file saved further down takes its
        // extension from the result.
        EXPECT_TRUE(page->ReadImageFormatFromStream());
        EXPECT_EQ(page->ImgFormat, QStringLiteral("jpg"));

        // The folder does not exist, so the write cannot succeed. A file-backed item copies its
        // file and names source and target, whereas a memory item has no source file and names the
        // target alone.
        const QString unreachable = path(QStringLiteral("fehlt/ziel.jpg"));
        try {
            page->SaveToFile(unreachable);
            ADD_FAILURE() << "no error";
        } catch (const EZeError& e) {
            const QString expected = useTmpFile ? QStringLiteral("\"%1\" konnte nicht nach \"%2\" kopiert werden.")
                                                      .arg(page->TmpImgFile(), unreachable)
                                                : QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden.")
                                                      .arg(unreachable);
            EXPECT_EQ(e.message(), expected);
        }
        EXPECT_EQ(bytesOf(*page), jpg) << "the item stays usable";

        const QString tmp = page->SaveToTmpFile();
        EXPECT_TRUE(tmp.startsWith(path(QStringLiteral("Arbeit/Image"))) && tmp.endsWith(QStringLiteral(".jpg")))
            << tmp.toStdString();
        EXPECT_EQ(test::readBytes(tmp), jpg);
        EXPECT_NE(page->SaveToTmpFile(), tmp) << "made unique";
    }

    // Unknown content gives false and leaves the old format in place, so a caller never ends up
    // with an empty format name here.
    const auto junk = item("kein Bild", QStringLiteral("png"));
    EXPECT_FALSE(junk->ReadImageFormatFromStream());
    EXPECT_EQ(junk->ImgFormat, QStringLiteral("png"));
}

// On a full disk every change of a file-backed item reports its failure and keeps the image as
// it was (bytes, format and size); a copy written out leaves no file behind.
TEST_F(ImageListItemTest, FullDiskKeepsTheImage)
{
    // The page is turned by 3 degrees so that CorrectSkew has an angle to correct. On a straight
    // page it would return 0.0 without writing, and its case would pass without meeting the full
    // disk.
    const QByteArray png = test::encoded(test::turnedPage(letter, 3.0), "png");
    const QString jpeg = path(QStringLiteral("neu.jpg"));
    test::writeBytes(jpeg, test::encoded(letter, "jpg"));
    // Failures are reported in three ways: by false, by an exception, or by the angle 0.0.
    // RotateImage and CutToRect report nothing, so their lambdas yield true after the comma and
    // these two cases rest on the comparisons after the call.
    const struct {
        const char* name;
        std::function<bool(TImageListItem&)> failureReported;
    } cases[] = {
        {"CopyFromBitmap", [&](TImageListItem& page) { return !page.CopyFromBitmap(TImageIO(), text); }},
        {"LoadFromFile",
         [&](TImageListItem& page) {
             return errorOf([&] { page.LoadFromFile(jpeg); })
                    == QStringLiteral("\"%1\" konnte nicht nach \"%2\" kopiert werden.").arg(jpeg, page.TmpImgFile());
         }},
        {"SaveToFile",
         [&](TImageListItem& page) {
             // Besides the error, the half-written target must be gone, since a truncated image
             // left behind would look like a finished copy.
             const QString target = path(QStringLiteral("ziel.png"));
             return errorOf([&] { page.SaveToFile(target); })
                        == QStringLiteral("\"%1\" konnte nicht nach \"%2\" kopiert werden.").arg(page.TmpImgFile(), target)
                    && !QFile::exists(target);
         }},
        {"SaveToTmpFile",
         [&](TImageListItem& page) {
             // The unique part of the file name is not known in advance, so the message is
             // compared up to the common prefix. The folder listing then confirms that no partial
             // file with that prefix remains.
             const QString prefix = path(QStringLiteral("Arbeit/Image"));
             return errorOf([&] { page.SaveToTmpFile(); })
                        .startsWith(QStringLiteral("\"%1\" konnte nicht nach \"%2").arg(page.TmpImgFile(), prefix))
                    && QDir(path(QStringLiteral("Arbeit"))).entryList({QStringLiteral("Image*")}).isEmpty();
         }},
        {"ConvertTo",
         [](TImageListItem& page) {
             return errorOf([&] { page.ConvertTo(QStringLiteral("tif"), false); })
                    == QStringLiteral("Grafik konnte nicht konvertiert werden.\nSave");
         }},
        {"ConvertToBW", [](TImageListItem& page) { return !page.ConvertToBW(128); }},
        {"ConvertToPalette", [](TImageListItem& page) { return !page.ConvertToPalette(16); }},
        {"DropOutInk", [](TImageListItem& page) { return !page.DropOutInk(true, false, false); }},
        {"KeepGrayOnly", [](TImageListItem& page) { return !page.KeepGrayOnly(20, 100); }},
        {"KeepGrayOnly2", [](TImageListItem& page) { return !page.KeepGrayOnly2(100, 130, 130); }},
        {"CorrectSkew", [](TImageListItem& page) { return page.CorrectSkew(true, false) == 0.0; }},
        {"RotateImage", [](TImageListItem& page) { return page.RotateImage(90), true; }},
        {"CutToRect", [](TImageListItem& page) { return page.CutToRect(100, 10, 90, 20, 80), true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto page = item(png, QStringLiteral("png"), true);
        bool reported = false;
        {
            // The item is built before the limit starts, because its own temporary file needs more
            // than 64 bytes. The inner block ends the limit before the checks and before the next
            // case builds its item.
            FileSizeLimit fullDisk(64);
            reported = c.failureReported(*page);
        }
        EXPECT_TRUE(reported);
        EXPECT_EQ(bytesOf(*page), png);
        // The stream and the file on disk are compared separately: data still buffered in the
        // stream could hide a file that was already cut short.
        EXPECT_EQ(test::readBytes(page->TmpImgFile()), png);
        EXPECT_EQ(page->ImgFormat, QStringLiteral("png"));
        EXPECT_EQ(QSize(page->ImgWidth, page->ImgHeight), letter.size());
    }
}

// Items saved to temporary files on several threads at once each get a file of their own.
TEST_F(ImageListItemTest, TemporaryFilesOfThreadsDoNotCollide)
{
    constexpr int kThreads = 6, kFilesEach = 15;
    std::vector<std::unique_ptr<TImageListItem>> items;
    // Every item holds 200000 copies of its own letter, a to f. Should two threads ever write to
    // the same name, the content read back would belong to the wrong letter or be mixed. The bytes
    // are no real PNG, which shows that saving copies without decoding.
    for (int i = 0; i < kThreads; ++i)
        items.push_back(item(QByteArray(200000, char('a' + i)), QStringLiteral("png")));
    // The vector has its full size before the threads start. Each thread appends to its own
    // element alone, so no lock is needed.
    std::vector<QStringList> saved(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // The thread number is captured by value because the loop goes on changing i while the
        // threads run.
        threads.emplace_back([&, i] {
            for (int n = 0; n < kFilesEach; ++n)
                saved[size_t(i)].append(items[size_t(i)]->SaveToTmpFile());
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    QSet<QString> names;
    for (int i = 0; i < kThreads; ++i) {
        for (const QString& name : saved[size_t(i)]) {
            names.insert(name);
            EXPECT_EQ(test::readBytes(name), QByteArray(200000, char('a' + i))) << name.toStdString();
        }
    }
    // Six threads with 15 files each must yield 90 different names; a name handed out twice would
    // make the set smaller.
    EXPECT_EQ(names.size(), kThreads * kFilesEach);
}

// ConvertTo and the format for PDF: grey and 1-bit pages become TIFF (1-bit as CCITT Group 4),
// colour pages JPEG with the configured quality; the same format or one not written changes
// nothing.
TEST_F(ImageListItemTest, ConvertToFollowsThePage)
{
    // Set before the conversions, as the JPEG case expects exactly the bytes of an encoding with
    // quality 55.
    config().ImgJPegQuality = 55;
    QImage mono = text;
    ASSERT_TRUE(BitmapConvertToBW(mono, 128));
    const QImage colour = test::redLinedPage({QStringLiteral("Lieferschein")});

    // A compression of 0 marks a JPEG result, for which the TIFF columns do not apply. Otherwise
    // the number is the TIFF tag: 4 for CCITT Group 4, 5 for LZW.
    const struct {
        const char* name;
        QByteArray bytes;
        QString format;
        QString target;  // empty: optimised for PDF
        QString expectedFormat;
        int compression;  // of a TIFF result
        int bits;
    } cases[] = {
        {"png to tif", test::encoded(text, "png"), QStringLiteral("png"), QStringLiteral(".tif"), QStringLiteral("tif"), 5, 8},
        {"1-bit for PDF", test::encoded(mono, "png"), QStringLiteral("png"), {}, QStringLiteral("tif"), 4, 1},
        {"grey for PDF", test::encoded(text, "bmp"), QStringLiteral("bmp"), {}, QStringLiteral("tif"), 5, 8},
        {"colour for PDF", test::encoded(colour, "png"), QStringLiteral("png"), {}, QStringLiteral("jpg"), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto page = item(c.bytes, c.format);
        // Decoded now, because the conversion replaces the item's content. The local variable page
        // hides the fixture method of that name, hence the explicit this.
        const QImage before = this->page(*page);
        // The target carries a leading dot in the first case, and the expected format shows that
        // ConvertTo drops it.
        c.target.isEmpty() ? page->ConvertToOptimizedPdfFormat() : page->ConvertTo(c.target, false);
        EXPECT_EQ(page->ImgFormat, c.expectedFormat);
        const QByteArray after = bytesOf(*page);
        if (c.compression != 0) {
            const test::TiffFacts facts = test::tiffFacts(after);
            EXPECT_EQ(facts.compression, c.compression);
            EXPECT_EQ(facts.bitsPerSample, c.bits);
            EXPECT_EQ(facts.rowsPerStrip, before.height()) << "one strip";
            EXPECT_EQ(this->page(*page).convertToFormat(QImage::Format_RGB32),
                      before.convertToFormat(QImage::Format_RGB32));
        } else {
            // JPEG loses detail, so the pixels cannot be compared with the original. Instead the
            // result must equal a direct encoding of the same page at the configured quality.
            EXPECT_EQ(after, test::encoded(before, "jpg", 55));
        }
    }

    const QByteArray tif = [&] {
        const auto page = item(test::encoded(text, "png"), QStringLiteral("png"));
        page->ConvertTo(QStringLiteral("tif"), false);
        return bytesOf(*page);
    }();
    // For its own format and for gif, which can be read but not written, ConvertTo returns without
    // an error. Comparing raw bytes rules out a silent decode and re-encode.
    for (const QString& unchanged : {QStringLiteral("tif"), QStringLiteral("gif")}) {
        const auto page = item(tif, QStringLiteral("tif"));
        page->ConvertTo(unchanged, false);
        EXPECT_EQ(page->ImgFormat, QStringLiteral("tif"));
        EXPECT_EQ(bytesOf(*page), tif);
    }

    // The message ends with the step that failed: Load for bytes that cannot be decoded, Save when
    // the result cannot be written, as in the full-disk test.
    const auto broken = item("kein Bild", QStringLiteral("png"));
    try {
        broken->ConvertTo(QStringLiteral("tif"), false);
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Grafik konnte nicht konvertiert werden.\nLoad"));
    }
}

// Each black-and-white mode decides a probe pixel as its rule says: the global levels by grey
// level, the local thresholds by what the 8-pixel window around the pixel holds, the dithers by
// their share of black.
TEST_F(ImageListItemTest, BlackAndWhiteModes)
{
    // Columns of grey 150 and 250: the mean level (200) makes 150 black, the fixed 128 white.
    QImage halves(64, 16, QImage::Format_Grayscale8);
    // The left 32 columns become 150 and the right 32 stay 250, so the mean is (150 + 250) / 2 =
    // 200.
    halves.fill(250);
    for (int y = 0; y < 16; ++y)
        std::fill_n(halves.scanLine(y), 32, uchar(150));
    // Grey 40 and 220: maximum entropy parts them.
    QImage bimodal = halves;
    for (int y = 0; y < 16; ++y) {
        std::fill_n(bimodal.scanLine(y), 32, uchar(40));
        std::fill_n(bimodal.scanLine(y) + 32, 32, uchar(220));
    }
    // A black square on white: inside its edge the median window is mostly black, the mean and
    // mid-range windows are not.
    QImage square(80, 80, QImage::Format_Grayscale8);
    // The square covers 20 to 59 in both directions. In its middle the window holds nothing but 0,
    // so the mean and the mid-range are 0 too; a pixel equal to its threshold is not below it and
    // turns white.
    square.fill(255);
    for (int y = 20; y < 60; ++y)
        std::fill_n(square.scanLine(y) + 20, 40, uchar(0));
    // Grey 100 with one white pixel: only the mid-range of its neighbour's window lies far above.
    QImage dot(32, 32, QImage::Format_Grayscale8);
    // Next to the dot the mid-range is (100 + 255) / 2 = 177.5, far above 100, and the pixel turns
    // black. The median stays 100. The mean rises a little, to about 102.4 in a window of 64
    // pixels, and the expected white shows that so small a distance does not make a pixel black.
    dot.fill(100);
    dot.scanLine(16)[16] = 255;
    QImage flat128(64, 64, QImage::Format_Grayscale8);
    flat128.fill(128);
    QImage flat64 = flat128;
    flat64.fill(64);

    // Used by the probe with kConfiguredBWMode: grey 150 lies below 200 and becomes black.
    config().ImgConvBWMode = 200;
    // Modes from 0 up are fixed grey levels and a pixel is black when it lies below: 150 is white
    // at 128 and black at 151, and at level 0 even grey 64 stays white. Negative modes select a
    // computed threshold or a dither.
    const struct {
        const char* name;
        const QImage& page;
        int mode;
        QPoint probe;
        bool black;
    } probes[] = {
        {"fixed 128", halves, 128, {5, 5}, false},
        {"fixed 151", halves, 151, {5, 5}, true},
        {"fixed 0", flat64, 0, {5, 5}, false},
        {"mean grey", halves, -1, {5, 5}, true},
        {"mean grey, light side", halves, -1, {50, 5}, false},
        {"configured 200", halves, kConfiguredBWMode, {5, 5}, true},
        {"maximum entropy, dark", bimodal, -2, {5, 5}, true},
        {"maximum entropy, light", bimodal, -2, {50, 5}, false},
        {"local mid-range, edge", square, -22, {20, 40}, true},
        {"local mid-range, inside edge", square, -22, {21, 40}, true},
        {"local mid-range, inside", square, -22, {40, 40}, false},
        {"local mid-range, background", square, -22, {10, 40}, false},
        {"local median, edge", square, -21, {20, 40}, true},
        {"local median, inside edge", square, -21, {21, 40}, false},
        {"local mean, inside edge", square, -20, {21, 40}, true},
        {"local mean, inside", square, -20, {40, 40}, false},
        {"local mid-range beside a dot", dot, -22, {17, 16}, true},
        {"local median beside a dot", dot, -21, {17, 16}, false},
        {"local mean beside a dot", dot, -20, {17, 16}, false},
    };
    for (const auto& c : probes) {
        SCOPED_TRACE(c.name);
        const auto page = item(test::encoded(c.page, "png"), QStringLiteral("png"));
        ASSERT_TRUE(page->ConvertToBW(c.mode));
        QImage result;
        ASSERT_TRUE(page->CopyToIEBitmap(result, false, 0));
        ASSERT_EQ(result.depth(), 1);
        // The displayed colour is tested rather than the pixel index, because the colour table
        // decides whether index 0 or 1 is black.
        EXPECT_EQ(qGray(result.pixel(c.probe)) < 128, c.black);
    }

    // A dither must reproduce the brightness: grey 64 is about a quarter of 255, so three quarters
    // of the pixels turn black. The tolerance of 0.02 amounts to about 82 of the 4096 pixels.
    const struct {
        const char* name;
        const QImage& page;
        int mode;
        double share;  // of black pixels
    } dithers[] = {
        {"ordered, half grey", flat128, -11, 0.5},
        {"ordered, quarter grey", flat64, -11, 0.75},
        {"Floyd-Steinberg, half grey", flat128, -10, 0.5},
        {"Floyd-Steinberg, quarter grey", flat64, -10, 0.75},
    };
    for (const auto& c : dithers) {
        SCOPED_TRACE(c.name);
        QImage bitmap = c.page;
        ASSERT_TRUE(BitmapConvertToBW(bitmap, c.mode));
        EXPECT_NEAR(double(test::blackPixels(bitmap)) / (64 * 64), c.share, 0.02);
    }
}

// ConvertToBW stores a 1-bit page: a JPEG item first becomes TIFF; what cannot be converted gives
// false and keeps its bytes.
TEST_F(ImageListItemTest, ConvertToBWStoresOneBit)
{
    // JPEG has no 1-bit form, so the item has to change its format before the result can be
    // stored. The mode comes from the configuration here.
    const auto jpeg = item(test::encoded(text, "jpg"), QStringLiteral("jpeg"));
    ASSERT_TRUE(jpeg->ConvertToBW(kConfiguredBWMode));
    EXPECT_EQ(jpeg->ImgFormat, QStringLiteral("tif"));
    const test::TiffFacts facts = test::tiffFacts(bytesOf(*jpeg));
    EXPECT_EQ(facts.bitsPerSample, 1);
    EXPECT_EQ(facts.samplesPerPixel, 1);
    EXPECT_EQ(facts.compression, 5) << "the compression the TIFF copy was written with";

    const auto png = item(test::encoded(text, "png"), QStringLiteral("png"));
    ASSERT_TRUE(png->ConvertToBW(-2));
    EXPECT_EQ(page(*png).depth(), 1);

    // An item without any bytes can be built, since the constructor checks the format name and not
    // the content; the conversion then reports false.
    const auto empty = item(QByteArray(), QStringLiteral("png"));
    EXPECT_FALSE(empty->ConvertToBW(-2));
    // ConvertTo raises an error for such bytes, but these methods answer with false. The jpg round
    // matters because a JPEG item is first turned into TIFF, and the error from that step must not
    // escape.
    for (const char* format : {"png", "jpg"}) {
        const auto broken = item("kein Bild", QString::fromLatin1(format));
        EXPECT_FALSE(broken->ConvertToBW(-2)) << format;
        EXPECT_FALSE(broken->ConvertToPalette(16)) << format;
        EXPECT_FALSE(broken->DropOutInk(true, false, false)) << format;
        EXPECT_EQ(bytesOf(*broken), QByteArray("kein Bild")) << format;
    }
}

// Palette reduction keeps at most the colours asked for, written with 4 bits for 16 colours and
// 8 bits for 256; a page of fewer colours keeps every pixel.
TEST_F(ImageListItemTest, ConvertToPalette)
{
    QImage fourColours(64, 64, QImage::Format_RGB32);
    fourColours.fill(Qt::white);
    // Blocks of 8 pixels cycle through white, red and a third colour that is black in the left
    // half and blue in the right. At y = 0, x = 8 is red, x = 16 gives 2 and is black, x = 40
    // gives 5 % 3 = 2 and is blue.
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            if ((x / 8 + y / 8) % 3 == 1)
                fourColours.setPixel(x, y, qRgb(200, 20, 40));
            else if ((x / 8 + y / 8) % 3 == 2)
                fourColours.setPixel(x, y, x < 32 ? qRgb(0, 0, 0) : qRgb(30, 90, 250));
        }
    }
    const QImage colour = test::redLinedPage({QStringLiteral("Farbseite")});
    for (const auto& [colours, bits] : {std::pair{16, 4}, std::pair{256, 8}}) {
        SCOPED_TRACE(colours);
        const auto page = item(test::encoded(colour, "png"), QStringLiteral("png"));
        // The item becomes TIFF first so that the bits per sample can be read from the file
        // afterwards.
        page->ConvertTo(QStringLiteral("tif"), false);
        ASSERT_TRUE(page->ConvertToPalette(colours));
        EXPECT_EQ(test::tiffFacts(bytesOf(*page)).bitsPerSample, bits);
        const QImage reduced = this->page(*page);
        EXPECT_EQ(reduced.format(), QImage::Format_Indexed8);
        EXPECT_LE(reduced.colorCount(), 1 << bits);
        // The same reduction applied straight to the bitmap. Equal pixels show that storing and
        // reading the palette page in the item changes no colour.
        QImage direct = colour;
        ASSERT_TRUE(BitmapToPalette(direct, colours));
        EXPECT_EQ(reduced.convertToFormat(QImage::Format_RGB32), direct.convertToFormat(QImage::Format_RGB32));

        const auto few = item(test::encoded(fourColours, "png"), QStringLiteral("png"));
        ASSERT_TRUE(few->ConvertToPalette(colours));
        EXPECT_EQ(this->page(*few).convertToFormat(QImage::Format_RGB32), fourColours);
    }
    QImage bitmap = colour;
    ASSERT_TRUE(BitmapToPalette(bitmap, 16));
    QSet<QRgb> used;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            used.insert(bitmap.pixel(x, y));
    // More than two colours must remain as well, because a reduction to plain black and white
    // would also satisfy the upper limit.
    EXPECT_LE(used.size(), 16);
    EXPECT_GT(used.size(), 2);
}

// Red drop-out whitens the red form lines and keeps the black text; green and blue do nothing,
// and pages without 24-bit colour stay.
TEST_F(ImageListItemTest, DropOutInkAndKeepGray)
{
    const QImage colour = test::redLinedPage({QStringLiteral("Formular Eingang")});
    // A pixel counts as red when red exceeds 150 and green stays under 100, so white and black
    // pixels are not counted.
    const auto countRed = [](const QImage& image) {
        int red = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                red += qRed(image.pixel(x, y)) > 150 && qGreen(image.pixel(x, y)) < 100 ? 1 : 0;
        }
        return red;
    };
    // Counts the dark text before the drop-out, at the low level 60. Repeating the count with the
    // same level afterwards must give the same number, so the filter neither removes text nor
    // darkens anything.
    const int dark = [&] {
        QImage bw = colour;
        BitmapConvertToBW(bw, 60);
        return test::blackPixels(bw);
    }();
    // Makes sure the page really holds red lines and dark text; otherwise the later counts of 0
    // and of unchanged text would prove nothing.
    ASSERT_GT(countRed(colour), 1000);
    ASSERT_GT(dark, 100);

    const auto keep = item(test::encoded(colour, "png"), QStringLiteral("png"));
    // The arguments stand for red, green and blue. With red off the call still returns true, so
    // true does not mean that a pixel was changed.
    ASSERT_TRUE(keep->DropOutInk(false, true, true));
    EXPECT_EQ(countRed(page(*keep)), countRed(colour));

    const auto drop = item(test::encoded(colour, "png"), QStringLiteral("png"));
    ASSERT_TRUE(drop->DropOutInk(true, false, false));
    QImage dropped = page(*drop);
    EXPECT_EQ(countRed(dropped), 0);
    BitmapConvertToBW(dropped, 60);
    EXPECT_EQ(test::blackPixels(dropped), dark) << "the text stays";

    const auto gray = item(test::encoded(colour, "png"), QStringLiteral("png"));
    gray->KeepGrayOnly(20, 100);
    EXPECT_EQ(countRed(page(*gray)), 0);

    QImage grey = text;
    ASSERT_TRUE(BitmapDropOutInk(grey, true, true, true));
    // These static forms alter the given image in place. The limits are so strict that nearly any
    // grey would turn white if the filter ran, so an unchanged page shows that it was skipped.
    TImageListItem::IEKeepGrayOnly(grey, 0, 1);
    TImageListItem::IEKeepGrayOnly2(grey, 0, 0, 0);
    EXPECT_EQ(grey, text) << "a grey page is no 24-bit page";
}

// The pixel rules of the two grey filters, at their edges.
TEST_F(ImageListItemTest, KeepGrayRules)
{
    // The brightness limit is exclusive and the tolerance inclusive: 99 stays at maxRGB 100 and
    // 100 goes, a spread of 5 stays at tolerance 5 and a spread of 6 goes. A refused pixel turns
    // white.
    const struct {
        QRgb pixel;
        int tolerance, maxRGB;
        bool kept;
    } rgbCases[] = {
        {qRgb(99, 99, 99), 0, 100, true},      {qRgb(100, 99, 99), 5, 100, false},
        {qRgb(90, 95, 90), 5, 100, true},      {qRgb(90, 96, 90), 5, 100, false},
        {qRgb(90, 90, 96), 5, 100, false},     {qRgb(0, 0, 0), 0, 1, true},
    };
    for (const auto& c : rgbCases) {
        QImage pixel(1, 1, QImage::Format_RGB32);
        pixel.setPixel(0, 0, c.pixel);
        TImageListItem::IEKeepGrayOnly(pixel, c.tolerance, c.maxRGB);
        EXPECT_EQ(pixel.pixel(0, 0) == c.pixel, c.kept) << qRed(c.pixel) << ',' << qGreen(c.pixel) << ',' << qBlue(c.pixel);
        if (!c.kept) {
            EXPECT_EQ(pixel.pixel(0, 0), qRgb(255, 255, 255));
        }
    }

    // Grey 100: Y = 0.859 * 100 + 16 = 101.9, Cb = Cr = 128. Pure red 200: Y = 67.4, Cb = 98.4,
    // Cr = 215.8.
    const struct {
        QRgb pixel;
        int maxY, maxCb, maxCr;
        bool kept;
    } yCbCrCases[] = {
        {qRgb(100, 100, 100), 102, 128, 128, true}, {qRgb(100, 100, 100), 101, 128, 128, false},
        {qRgb(100, 100, 100), 102, 127, 128, false}, {qRgb(100, 100, 100), 102, 128, 127, false},
        {qRgb(200, 0, 0), 68, 99, 216, true},       {qRgb(200, 0, 0), 68, 99, 215, false},
    };
    // The limits are inclusive, as Cb and Cr of 128 pass at 128. Every refused row breaks a single
    // limit, for example 101.9 against a maximum Y of 101, or 215.8 against a Cr of 215, so a
    // filter that left out one of the three comparisons would fail.
    for (const auto& c : yCbCrCases) {
        QImage pixel(1, 1, QImage::Format_RGB888);
        pixel.setPixel(0, 0, c.pixel);
        TImageListItem::IEKeepGrayOnly2(pixel, c.maxY, c.maxCb, c.maxCr);
        EXPECT_EQ(pixel.pixel(0, 0) == c.pixel, c.kept) << c.maxY << ' ' << c.maxCb << ' ' << c.maxCr;
    }
}

// Rotation turns counter-clockwise on white and leaves 0 and 360 alone; CutToRect keeps the
// zone in the given unit, halves rounded to even.
TEST_F(ImageListItemTest, RotateAndCut)
{
    QImage marked(40, 20, QImage::Format_RGB32);
    marked.fill(Qt::white);
    marked.setPixel(39, 0, qRgb(0, 0, 255));  // top right
    const QByteArray png = test::encoded(marked, "png");
    // A full turn has to be recognised before anything is written: the bytes, not just the pixels,
    // must stay the same.
    for (int angle : {0, 360}) {
        const auto page = item(png, QStringLiteral("png"));
        page->RotateImage(angle);
        EXPECT_EQ(bytesOf(*page), png) << angle;
    }
    const auto quarter = item(png, QStringLiteral("png"));
    // Width and height trade places and the item's own size fields follow. The single blue pixel
    // shows the direction, as a clockwise turn would take it to the bottom right.
    quarter->RotateImage(90);
    EXPECT_EQ(quarter->ImgWidth, 20);
    EXPECT_EQ(quarter->ImgHeight, 40);
    EXPECT_EQ(page(*quarter).pixel(0, 0), qRgb(0, 0, 255)) << "top right turns to top left";

    const auto slanted = item(test::encoded(text, "png"), QStringLiteral("png"));
    slanted->RotateImage(30);
    const QImage turned = page(*slanted);
    EXPECT_EQ(turned.size(), QSize(slanted->ImgWidth, slanted->ImgHeight));
    // The new width is that of the box around the slanted page, width times cos 30 plus height
    // times sin 30. A page of 1000 x 2000 would become 1866 wide. Two pixels of tolerance allow
    // for rounding at the edges.
    EXPECT_NEAR(turned.width(), text.width() * 0.866 + text.height() * 0.5, 2);
    EXPECT_EQ(qGray(turned.pixel(0, 0)), 255) << "the corners are white";

    QImage tall(1000, 2000, QImage::Format_RGB32);
    tall.fill(Qt::white);
    // The two marks are the first and the last pixel of the zone used below. From 100 to 899 are
    // 800 columns and from 400 to 1599 are 1200 rows, so the right and bottom edges, 900 and 1600,
    // lie outside the zone.
    tall.setPixel(100, 400, qRgb(255, 0, 0));
    tall.setPixel(899, 1599, qRgb(0, 255, 0));
    // The first number says what the edges are fractions of: 10 of 100 and 1000 of 10000 both mean
    // column 100 on a page 1000 wide. With 0 and 1 the edges are plain pixels.
    const struct {
        int relative, left, right, top, bottom;
        QSize size;
    } zones[] = {
        {100, 10, 90, 20, 80, {800, 1200}},
        {1, 100, 900, 400, 1600, {800, 1200}},
        {0, 100, 900, 400, 1600, {800, 1200}},
        {10000, 1000, 9000, 2000, 8000, {800, 1200}},
    };
    for (const auto& z : zones) {
        SCOPED_TRACE(z.relative);
        const auto page = item(test::encoded(tall, "png"), QStringLiteral("png"));
        page->CutToRect(z.relative, z.left, z.right, z.top, z.bottom);
        EXPECT_EQ(QSize(page->ImgWidth, page->ImgHeight), z.size);
        const QImage cut = this->page(*page);
        EXPECT_EQ(cut.size(), z.size);
        EXPECT_EQ(cut.pixel(0, 0), qRgb(255, 0, 0));
        EXPECT_EQ(cut.pixel(799, 1199), qRgb(0, 255, 0));
    }
    // The first zone has its left edge beyond the right one, the second has no width. Neither
    // contains a pixel, and the item must keep its bytes instead of becoming an empty image.
    for (const TRect empty : {TRect{90, 20, 10, 80}, TRect{10, 20, 10, 80}}) {
        const QByteArray bytes = test::encoded(tall, "png");
        const auto page = item(bytes, QStringLiteral("png"));
        page->CutToRect(100, empty.Left, empty.Right, empty.Top, empty.Bottom);
        EXPECT_EQ(bytesOf(*page), bytes);
    }

    // A value becomes value * size / relative. 5 of 10000 on 1000 pixels is 0.5 and goes to 0, 15
    // gives 1.5 and goes to 2, 25 gives 2.5 and also goes to 2. 50 percent of 999 is 499.5 and
    // goes to 500. Relative 1 leaves the value as it is.
    const struct {
        int size, value, relative, pixels;
    } roundings[] = {
        {1000, 5, 10000, 0},  {1000, 15, 10000, 2}, {1000, 25, 10000, 2},
        {1000, 35, 10000, 4}, {999, 50, 100, 500},  {333, 3, 2, 500},
        {1000, 7, 1, 7},
    };
    for (const auto& r : roundings) {
        const TRect pixels = TImageListItem::RelativeRectToPixel({r.value, r.value, r.value, r.value}, r.size, r.size,
                                                                 r.relative);
        EXPECT_EQ(pixels, (TRect{r.pixels, r.pixels, r.pixels, r.pixels})) << r.size << ' ' << r.value << '/' << r.relative;
    }

    // Both methods return nothing and raise nothing for a page that cannot be decoded, so a caller
    // learns of it just by the unchanged image.
    const auto broken = item("kein Bild", QStringLiteral("png"));
    broken->RotateImage(90);
    broken->CutToRect(100, 10, 90, 20, 80);
    EXPECT_EQ(bytesOf(*broken), QByteArray("kein Bild"));
}

// Deskewing: a straight or blank page measures 0 and stays; a page turned by 3 degrees measures
// the angle that turns it back, fast and fine, and is straight afterwards in its old size; a page
// the search cannot measure gives 0 after the error dialog.
TEST_F(ImageListItemTest, CorrectSkew)
{
    const QImage& lines = letter;
    QImage blank(300, 300, QImage::Format_Grayscale8);
    blank.fill(255);
    for (bool fast : {true, false}) {
        SCOPED_TRACE(fast);
        // Correction is switched on here, yet no byte may change. For a straight page and for one
        // without any text, the measured 0 has to suppress the rewrite.
        for (const QImage& straight : {lines, blank}) {
            const QByteArray png = test::encoded(straight, "png");
            const auto page = item(png, QStringLiteral("png"));
            EXPECT_EQ(page->CorrectSkew(true, fast), 0.0);
            EXPECT_EQ(bytesOf(*page), png);
        }
        const auto skewed = item(test::encoded(test::turnedPage(lines, 3.0), "png"), QStringLiteral("png"));
        // The first argument decides whether the page is turned. With false it is merely measured,
        // so the next call still finds the full 3 degrees.
        EXPECT_NEAR(skewed->CorrectSkew(false, fast), 3.0, 0.25);
        const double angle = skewed->CorrectSkew(true, fast);
        EXPECT_NEAR(angle, 3.0, 0.25);
        EXPECT_EQ(page(*skewed).size(), lines.size());
        EXPECT_EQ(QSize(skewed->ImgWidth, skewed->ImgHeight), lines.size());
        EXPECT_NEAR(skewed->CorrectSkew(false, fast), 0.0, 0.25) << "straight after the correction";
    }
    const auto empty = item(QByteArray(), QStringLiteral("png"));
    EXPECT_EQ(empty->CorrectSkew(true, true), 0.0);

    // The fast search looks at the whole page at a reduced scale: two columns at the page's edges
    // are measured with every divisor.
    QImage columns(2400, 900, QImage::Format_Grayscale8);
    columns.fill(255);
    {
        QStringList left, right;
        for (int i = 0; i < 8; ++i) {
            left << QStringLiteral("Spalte links %1").arg(i);
            right << QStringLiteral("Spalte rechts %1").arg(i);
        }
        // The painter lives in this block so that it has finished with the image before the page
        // is turned and encoded. The columns take up 0 to 699 and 1700 to 2399, which leaves an
        // empty strip of 1000 pixels in the middle.
        QPainter painter(&columns);
        painter.drawImage(0, 0, test::textPage(left, 700, 900));
        painter.drawImage(1700, 0, test::textPage(right, 700, 900));
    }
    // The divisor by which the fast search reduces the page; the item reads it when CorrectSkew
    // runs.
    config().ImgSkewDetectWidth = 2;
    const auto twoColumns = item(test::encoded(test::turnedPage(columns, 3.0), "png"), QStringLiteral("png"));
    EXPECT_NEAR(twoColumns->CorrectSkew(false, true), 3.0, 0.25);

    // The search cannot measure a single dark pixel, nor its black-and-white copy.
    QImage dot(1, 1, QImage::Format_Grayscale8);
    dot.fill(0);
    const QByteArray png = test::encoded(dot, "png");
    for (bool fast : {true, false}) {
        test::ScriptedSeams ui;
        // The answer is queued before the call because the error dialog opens inside CorrectSkew
        // and needs a reply before the method can return 0.
        ui.answer(mrOk);
        const auto page = item(png, QStringLiteral("png"));
        EXPECT_EQ(page->CorrectSkew(true, fast), 0.0);
        EXPECT_EQ(bytesOf(*page), png);
        ASSERT_EQ(ui.dialogs().size(), 1u);
        EXPECT_EQ(ui.dialogs().at(0).text, QStringLiteral("Fehler beim Ausführen von \"Geraderücken\""));
        EXPECT_EQ(ui.dialogs().at(0).type, TMsgDlgType::mtError);
        EXPECT_EQ(ui.dialogs().at(0).helpContext, 9132);
    }

    // Off the main thread the failure goes to the central error routine, deferred.
    test::ScriptedSeams ui;
    // Starts at a value the method is not expected to return, so the 0.0 below can only come from
    // the worker. Joining before the check makes reading the variable from this thread valid.
    double angle = -1;
    std::thread worker([&] {
        const auto page = item(png, QStringLiteral("png"));
        angle = page->CorrectSkew(true, true);
    });
    worker.join();
    EXPECT_EQ(angle, 0.0);
    EXPECT_TRUE(ui.dialogs().empty());
    EXPECT_EQ(ui.deferredMessages(), QStringList{QStringLiteral("Fehler beim Ausführen von \"Geraderücken\"")});
}

// The OCR of a page: a refusal is raised, or shown by the central error message with the OCR
// help topic (OmniPage's own when it is configured) and an empty text.
TEST_F(ImageListItemTest, ExecuteOcrReportsRefusals)
{
    const QString noSoftware = QStringLiteral(
        "Es ist keine OCR-Software definiert. Siehe Menü \"Datei | Optionen | Einstellungen\", Seite \"Volltextindex | OCR\".");
    // The second argument of ExecuteOCR chooses the way a refusal is reported: true raises it as
    // an exception, false shows the dialog and returns an empty text.
    config().OcrSoftware = ocrNone;
    const auto page = item(test::encoded(text, "png"), QStringLiteral("png"));
    try {
        page->ExecuteOCR({}, true);
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), noSoftware);
    }

    const struct {
        TOcrSoftware software;
        QString reason;
        int helpTopic;
    } cases[] = {
        {ocrNone, noSoftware, 4550},
        {ocrOmniPage, QStringLiteral("\"OmniPage19\" wurde nicht gefunden."), 4561},
    };
    // The same item serves both rounds although the configuration changes between them, so the
    // engine is looked up at the time of the call. Each round has its own ScriptedSeams and
    // therefore sees one dialog.
    for (const auto& c : cases) {
        test::ScriptedSeams ui;
        ui.answer(mrOk);
        config().OcrSoftware = c.software;
        config().OcrExeName = QStringLiteral("OmniPage19");
        EXPECT_EQ(page->ExecuteOCR({}, false), QString());
        ASSERT_EQ(ui.dialogs().size(), 1u);
        EXPECT_EQ(ui.dialogs().at(0).text, QStringLiteral("OCR konnte nicht ausgeführt werden.\n") + c.reason);
        EXPECT_EQ(ui.dialogs().at(0).helpContext, c.helpTopic);
        EXPECT_EQ(ui.dialogs().at(0).title, QStringLiteral("OCR"));
    }
}


// ---------------------------------------------------------------- zones

// A 1000 x 2000 colour page, white, its top half black when asked, with a red pixel at (100,
// 400) and a green one at (899, 1599).
QImage markedTallPage(bool blackTop)
{
    QImage tall(1000, 2000, QImage::Format_RGB32);
    tall.fill(Qt::white);
    if (blackTop) {
        QPainter painter(&tall);
        painter.fillRect(0, 0, 1000, 1000, Qt::black);
    }
    // Set after the black rectangle, which would otherwise cover the red pixel at row 400.
    tall.setPixel(100, 400, qRgb(255, 0, 0));
    tall.setPixel(899, 1599, qRgb(0, 255, 0));
    return tall;
}

// A 1-bit page of 10 x 3 pixels whose rows hold 0, 5 and 10 white pixels.
QImage threeRowPage()
{
    QImage mono(10, 3, QImage::Format_Mono);
    // Index 0 is white and index 1 black. The page is filled with black first, then the left half
    // of row 1 and the whole of row 2 are turned white.
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    mono.fill(1);
    for (int x = 0; x < 10; ++x) {
        if (x < 5)
            mono.setPixel(x, 1, 0);
        mono.setPixel(x, 2, 0);
    }
    return mono;
}

// Each probe condenses one or more calls into a string, with results joined by a bar, so a row of
// the table covers several calls at once. GetImageRect takes the unit before the edges, while the
// other zone methods take it after them; the edges come as left, right, top, bottom. Passing -1
// for all four means the whole page.
TEST_F(ImageListItemTest, ZoneEdgeCases)
{
    const auto tall = item(test::encoded(markedTallPage(true), "png"), QStringLiteral("png"));
    const auto white = item(test::encoded(markedTallPage(false), "png"), QStringLiteral("png"));
    const auto broken = item("kein Bild", QStringLiteral("png"));
    const auto rows = item(test::encoded(threeRowPage(), "png"), QStringLiteral("png"));
    // Two of the eight pixels are not black, 100 in the upper row and 200 in the lower, so every
    // row and column has a simple sum for the histogram cases.
    QImage grey(4, 2, QImage::Format_Grayscale8);
    grey.fill(0);
    grey.setPixel(1, 0, qRgb(100, 100, 100));
    grey.setPixel(3, 1, qRgb(200, 200, 200));
    const auto greyPage = item(test::encoded(grey, "png"), QStringLiteral("png"));

    // Turns a null image into a word, so that a zone without pixels can be compared like any size.
    const auto sizeOf = [](const QImage& zone) {
        return zone.isNull() ? QStringLiteral("nil") : QStringLiteral("%1x%2").arg(zone.width()).arg(zone.height());
    };
    const struct {
        const char* name;
        std::function<QString()> probe;
        QString expected;
    } cases[] = {
        {"percent zone of the 1000 x 2000 page",
         [&] {
             const QImage zone = tall->GetImageRect(1, 100, 10, 90, 20, 80, false, 0, {});
             return sizeOf(zone) + (zone.pixel(0, 0) == qRgb(255, 0, 0) && zone.pixel(799, 1199) == qRgb(0, 255, 0)
                                        ? "+"
                                        : "-");
         },
         "800x1200+"},
        {"units 0 and 1 are pixels",
         [&] {
             return sizeOf(tall->GetImageRect(1, 0, 100, 900, 400, 1600, false, 0, {})) + u'|'
                    + sizeOf(tall->GetImageRect(1, 1, 100, 900, 400, 1600, false, 0, {}));
         },
         "800x1200|800x1200"},
        // Across 2.5 and 3.5 pixels: 2 wide to the even neighbour, 1 wide rounded away from zero or cut off.
        {"a half goes to the even neighbour",
         [&] { return sizeOf(tall->GetImageRect(1, 10000, 25, 35, 5, 25, false, 0, {})); }, "2x4"},
        {"huge tokens are cut at the page",
         [&] {
             // 2000000000 percent of 1000 pixels is 20000000000, and the distance from -2000000000
             // to 2000000000 is 4000000000; neither fits in 32 bits. The arithmetic has to be
             // wider and the result cut before it becomes an int.
             return sizeOf(tall->GetImageRect(1, 100, 0, 2000000000, 0, 2000000000, false, 0, {})) + u'|'
                    + sizeOf(tall->GetImageRect(1, 1, -2000000000, 2000000000, -2000000000, 2000000000, false, 0,
                                                {}))
                    + u'|'
                    + QString::number(tall->BlackDotsRatio(
                        {"c", "b", "1", "2147483647", "2147483647", "-1", "-1", "0"}));
         },
         "1000x2000|1000x2000|-1"},
        {"a zone reaching outside is cut at the page",
         [&] { return sizeOf(tall->GetImageRect(1, 1, 900, 1100, 1900, 2100, false, 0, {})); }, "100x100"},
        {"zones without pixels",
         [&] {
             // Column 1100 lies right of a page 1000 wide, and 90 to 10 runs backwards. An empty
             // zone gives a null image, the ratio -1 or an empty text, according to the result
             // type; -1 keeps it apart from a zone with 0 percent black.
             return sizeOf(tall->GetImageRect(1, 1, 1100, 1200, 0, 10, false, 0, {})) + u'|'
                    + sizeOf(tall->GetImageRect(1, 100, 90, 10, 20, 80, false, 0, {})) + u'|'
                    + QString::number(tall->BlackDotsRatio(1, 1100, 1200, 0, 10, 1, {})) + u'|'
                    + tall->CalculateDensityHistogram(1, 1100, 1200, 0, 10, 1, true, false, {}) + u'|'
                    + tall->ReadBarcode(1, 1100, 1200, 0, 10, 1, bctUnknown, 1, {});
         },
         "nil|nil|-1||"},
        {"black and white zone passes through TIFF",
         [&] {
             // The zone spans rows 995 to 1004, across the border of the black half. Five of its
             // ten rows are black, which makes 50 black pixels of 100.
             const QImage zone = tall->GetImageRect(1, 1, 0, 10, 995, 1005, true, 128, {});
             return sizeOf(zone) + u'/' + QString::number(zone.depth()) + u'/'
                    + QString::number(test::blackPixels(zone));
         },
         "10x10/1/50"},
        {"black dots of the whole page, a zone, an all-white and an all-black zone",
         [&] {
             // The results are a share in percent. Half of the page is black, the zone at the top
             // left entirely, the white page not at all. The last zone is given in percent and
             // covers the lower half, where the single green pixel does not lift the share above
             // 0.
             return QString::number(tall->BlackDotsRatio(1, -1, -1, -1, -1, 1, {})) + u'|'
                    + QString::number(tall->BlackDotsRatio(1, 0, 100, 0, 100, 1, {})) + u'|'
                    + QString::number(white->BlackDotsRatio(1, -1, -1, -1, -1, 1, {})) + u'|'
                    + QString::number(tall->BlackDotsRatio(1, 0, 100, 50, 100, 100, {}));
         },
         "50|100|0|0"},
        {"a page that cannot be decoded",
         [&] {
             // All five calls share one rule for an undecodable page: they return their empty
             // value and raise nothing.
             return sizeOf(broken->GetImageRect(1, 1, 0, 10, 0, 10, false, 0, {})) + u'|'
                    + QString::number(broken->BlackDotsRatio(1, -1, -1, -1, -1, 1, {})) + u'|'
                    + broken->CalculateDensityHistogram(1, -1, -1, -1, -1, 1, true, false, {}) + u'|'
                    + broken->ReadBarcode(1, -1, -1, -1, -1, 1, bctUnknown, 1, {}) + u'|'
                    + broken->GetTextFromRect(1, 0, 10, 0, 10, 1, {});
         },
         "nil|-1|||"},
        {"density of the 3-row 1-bit page by rows and by columns",
         [&] {
             // The values are scaled so that the brightest row or column gets 1000. Rows with 0, 5
             // and 10 white pixels give 0, 500 and 1000. The left columns hold 2 white pixels and
             // the right ones 1, so they give 1000 and 500, not thirds.
             return rows->CalculateDensityHistogram(1, -1, -1, -1, -1, 1, true, false, {}) + u'|'
                    + rows->CalculateDensityHistogram(1, -1, -1, -1, -1, 1, false, false, {});
         },
         "0,500,1000|1000,1000,1000,1000,1000,500,500,500,500,500"},
        {"density of a grey page, truncated; an all-black zone stays zero",
         [&] {
             // Grey counts by its level: the column sums 0, 100, 0 and 200 become 0, 500, 0 and
             // 1000, and the row sums 100 and 200 become 500 and 1000. In the all-black zone the
             // maximum is 0, and dividing by it has to be avoided.
             return greyPage->CalculateDensityHistogram(1, -1, -1, -1, -1, 1, false, false, {}) + u'|'
                    + greyPage->CalculateDensityHistogram(1, -1, -1, -1, -1, 1, true, false, {}) + u'|'
                    + greyPage->CalculateDensityHistogram(1, 0, 1, 0, 2, 1, true, false, {});
         },
         "0,500,0,1000|500,1000|0,0"},
        {"unit tokens: 7 and empty are pixels, 1 percent, 2 per ten thousand",
         [&] {
             QStringList out;
             // In the token form the unit is a code, not a base. Code 1 means percent, also when
             // written as 1x: rows 800 to 1799, of which 200 in 1000 are black, hence 20. Code 2
             // means ten-thousandths, here rows 8 to 17, all black. The other tokens are taken as
             // pixels.
             for (const char* unit : {"7", "", "0", "1x", "2"})
                 out << QString::number(
                     tall->BlackDotsRatio({"imggetblackdotsratio", "bild", "1", "0", "10", "40", "90", unit}));
             return out.join(u'|');
         },
         "100|100|100|20|100"},
        {"histogram tokens",
         [&] {
             // V gives the rows, as true does in the numeric form, and h the columns. The tokens
             // appear in upper and lower case, and the last one does not affect the histogram
             // itself.
             return rows->CalculateDensityHistogram({"c", "b", "1", "-1", "-1", "-1", "-1", "0", "V", "0"}) + u'|'
                    + rows->CalculateDensityHistogram({"c", "b", "1", "-1", "-1", "-1", "-1", "0", "h", "1"});
         },
         "0,500,1000|1000,1000,1000,1000,1000,500,500,500,500,500"},
        {"conversion errors of the token forms",
         [&] {
             // The first two tokens are the command and the image, so the page number is the
             // third. It is converted before the count is checked: with three tokens, eins reports
             // the bad number, and only a valid 1 reports the lacking token. The ratio and the
             // histogram use the longer wording that names the type.
             return test::errorOf([&] { tall->GetTextFromRect({"c", "b", "1", "0", "x1", "0", "10", "0"}); }) + u'|'
                    + test::errorOf([&] { tall->ReadBarcode({"c", "b", "eins", "Code39"}); }) + u'|'
                    + test::errorOf([&] { tall->ReadBarcode({"c", "b", "eins"}); }) + u'|'
                    + test::errorOf([&] { tall->ReadBarcode({"c", "b", "1"}); }) + u'|'
                    + test::errorOf([&] { tall->BlackDotsRatio({"c", "b", "1", "0", "1.5", "0", "10", "0"}); })
                    + u'|'
                    + test::errorOf([&] {
                          tall->CalculateDensityHistogram({"c", "b", "1", "0", "10", "", "10", "0", "v", "0"});
                      });
         },
         "'x1' ist kein gültiger Integerwert|'eins' ist kein gültiger Integerwert|"
         "'eins' ist kein gültiger Integerwert|Listenindex überschreitet das Maximum (3).|"
         "'1.5' ist kein gültiger Integerwert für Typ 'Integer'|'' ist kein gültiger Integerwert für Typ 'Integer'"},
        {"the barcode token form with 5 to 8 tokens lacks a token up to token 8",
         [&] {
             // Four tokens make the short form. From five on the long form is assumed, which needs
             // nine, and the number in the message equals the count of tokens given.
             QStringList out;
             for (int count = 5; count <= 8; ++count)
                 out << test::errorOf([&] {
                     tall->ReadBarcode(QStringList{"c", "b", "1", "0", "10", "0", "10", "0"}.mid(0, count));
                 });
             return out.join(u'|');
         },
         "Listenindex überschreitet das Maximum (5).|Listenindex überschreitet das Maximum (6).|"
         "Listenindex überschreitet das Maximum (7).|Listenindex überschreitet das Maximum (8)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Compared as std::string so that gtest prints readable text when a row fails.
        EXPECT_EQ(c.probe().toStdString(), c.expected.toStdString());
    }
}

// Zone pictures: each call writes a new file, its name kept; a picture that cannot be written
// raises and leaves the item as it was.
TEST_F(ImageListItemTest, ZonePictures)
{
    const QByteArray png = test::encoded(markedTallPage(true), "png");
    const auto page = item(png, QStringLiteral("png"));
    const QString base = path("Zone");

    // The first picture gets the plain base name. The second call finds that file present and has
    // to choose another name, or it would overwrite the first. The member holds the name of the
    // latest call alone, so it is copied between the two.
    page->GetImageRect(1, 1, 0, 10, 0, 20, false, 0, base);
    const QString first = page->_GetImageRectLastFileName;
    page->GetImageRect(1, 1, 0, 10, 0, 20, false, 0, base);
    const QString second = page->_GetImageRectLastFileName;
    EXPECT_EQ(first, base + ".png");
    EXPECT_TRUE(second.startsWith(base) && second.endsWith(".png") && second != first) << second.toStdString();
    QImage written;
    ASSERT_TRUE(written.load(second));
    EXPECT_EQ(written.size(), QSize(10, 20));

    // A black-and-white zone is written as TIFF. That name is still free, so it needs no addition.
    // The next call, without a base name, writes nothing and clears the remembered name.
    page->GetImageRect(1, 1, 0, 10, 0, 20, true, 128, base);
    EXPECT_EQ(page->_GetImageRectLastFileName, base + ".tif");
    page->GetImageRect(1, 1, 0, 10, 0, 20, false, 0, {});
    EXPECT_EQ(page->_GetImageRectLastFileName, QString());

    // Counting works on a 1-bit copy of the zone, so two pictures appear: first the colour zone,
    // then the 1-bit TIFF, whose name is the one remembered.
    EXPECT_EQ(page->BlackDotsRatio(1, 0, 10, 0, 20, 1, path("Punkte")), 100);
    EXPECT_EQ(page->_GetImageRectLastFileName, path("Punkte.tif"));
    EXPECT_TRUE(QFile::exists(path("Punkte.png"))) << "the colour zone";

    // The zone picture is written although no barcode is found in it. With -1 for all edges the
    // picture is the whole page.
    EXPECT_EQ(page->ReadBarcode(1, 0, 10, 0, 20, 1, bctUnknown, 1, path("Barcode")), QString());
    EXPECT_EQ(page->_GetImageRectLastFileName, path("Barcode.png"));
    ASSERT_TRUE(written.load(path("Barcode.png")));
    EXPECT_EQ(written.size(), QSize(10, 20));
    EXPECT_EQ(page->ReadBarcode(1, -1, -1, -1, -1, 1, bctUnknown, 1, path("Seite")), QString());
    ASSERT_TRUE(written.load(path("Seite.png")));
    EXPECT_EQ(written.size(), QSize(1000, 2000));

    // The folder does not exist. Unlike an empty zone, a picture that was asked for and cannot be
    // written raises an error.
    const QString noFolder = path("fehlt/Zone");
    EXPECT_EQ(test::errorOf([&] { page->GetImageRect(1, 1, 0, 10, 0, 20, false, 0, noFolder); }),
              "Die Datei \"" + noFolder + ".png\" konnte nicht geschrieben werden.");
    EXPECT_EQ(bytesOf(*page), png);
}

// Recognition of a zone: through the configured engine, through Tesseract when no engine is
// configured, and the refusals.
TEST_F(ImageListItemTest, TextFromRect)
{
    const auto page = item(test::encoded(text, "png"), QStringLiteral("png"));
    // The second line "Zahlbar sofort" lies between 190 and 280 pixels from the top.
    const int top = 185, bottom = 290;
    // Reading a zone falls back to Tesseract when no engine is configured, whereas ExecuteOCR
    // refuses in that state. Both settings must therefore give the same text.
    for (const TOcrSoftware software : {ocrTesseract, ocrNone}) {
        SCOPED_TRACE(int(software));
        config().OcrSoftware = software;
        EXPECT_EQ(page->GetTextFromRect(1, 0, 1800, top, bottom, 1, {}), "Zahlbar sofort");
    }
    config().OcrSoftware = ocrNone;
    // In the token form the edges are in percent here, the full width and the strip from 26 to 42
    // percent of the height, and the last token is the base name of the zone picture.
    EXPECT_EQ(page->GetTextFromRect({"imggettextfromrect", "bild", "1", "0", "100", "26", "42", "1", path("Text")}),
              "Zahlbar sofort");
    EXPECT_EQ(page->_GetImageRectLastFileName, path("Text.tif"));
    EXPECT_TRUE(QFile::exists(path("Text.tif")));

    {
        test::ScriptedSeams ui;
        ui.answer(mrOk);
        // An engine that is configured but cannot run is reported in the dialog. There is no
        // fallback to Tesseract in this case, or the text would come back.
        config().OcrSoftware = ocrTransym;
        EXPECT_EQ(page->GetTextFromRect(1, 0, 1800, top, bottom, 1, {}), QString());
        ASSERT_EQ(ui.dialogs().size(), 1u);
        EXPECT_TRUE(ui.dialogs().at(0).text.startsWith("OCR konnte nicht ausgeführt werden.\n"));
    }
    {
        test::ScriptedSeams ui;
        ui.answer(mrOk);
        // Points Tesseract at a folder without language data, so the fallback fails too and a
        // message of its own with another help topic appears. The environment variable is restored
        // at the end of the block.
        test::ScopedEnv noData("TESSDATA_PREFIX", path("leer/"));
        config().OcrSoftware = ocrNone;
        EXPECT_EQ(page->GetTextFromRect(1, 0, 1800, top, bottom, 1, {}), QString());
        ASSERT_EQ(ui.dialogs().size(), 1u);
        EXPECT_EQ(ui.dialogs().at(0).text,
                  "Die API-Funktion \"ImgGetTextFromRect\" erfordert eine geeignete OCR-Software.");
        EXPECT_EQ(ui.dialogs().at(0).title, "OCR-Texterkennung");
        EXPECT_EQ(ui.dialogs().at(0).helpContext, 20260);
    }
    {
        // No answer is queued, because this error is raised to the caller rather than shown. It is
        // also written to the error log, preceded by the class and method name.
        test::ScriptedSeams ui;
        config().OcrSoftware = ocrNone;
        const QString noFolder = path("fehlt/Text");
        EXPECT_EQ(test::errorOf([&] { page->GetTextFromRect(1, 0, 1800, top, bottom, 1, noFolder); }),
                  "Die Datei \"" + noFolder + ".tif\" konnte nicht geschrieben werden.");
        EXPECT_EQ(ui.errorLogLines(),
                  QStringList{"TImageListItem.GetTextFromRect: Die Datei \"" + noFolder
                              + ".tif\" konnte nicht geschrieben werden."});
    }
}

// Barcodes in a zone of a page: the zone in percent, the result kinds of the token form in any
// letter case, and the short form on the whole page.
TEST_F(ImageListItemTest, ReadBarcodeInAZone)
{
    QImage sheet(1000, 1400, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    // The two codes lie apart on the 1000 x 1400 sheet: Code 39 within x 100 to 800 and y 150 to
    // 400, the QR code within x 100 to 500 and y 900 to 1300.
    test::drawBarcode(sheet, "Code39", "TRENN01", QRect(100, 150, 700, 250));
    test::drawBarcode(sheet, "QRCode", "Zevara", QRect(100, 900, 400, 400));
    const auto page = item(test::encoded(sheet, "png"), QStringLiteral("png"));

    // 5 to 80 percent across and 10 to 33 percent down are x 50 to 800 and y 140 to 462, which
    // encloses the Code 39 rectangle. The next zone starts at y 840 and holds the QR code, but the
    // requested type excludes it.
    EXPECT_EQ(page->ReadBarcode(1, 5, 80, 10, 33, 100, bctUnknown, 1, {}), "TRENN01");
    EXPECT_EQ(page->ReadBarcode(1, 5, 80, 60, 100, 100, bctCode39, 1, {}), QString());
    EXPECT_EQ(page->ReadBarcode({"imgreadbarcode", "bild", "1", "Code39"}), "TRENN01");
    EXPECT_EQ(page->ReadBarcode({"imgreadbarcode", "bild", "1", "QR-Code"}), "Zevara");
    const QStringList whole = {"imgreadbarcode", "bild", "1", "-1", "-1", "-1", "-1", "0", "Unknown"};
    QStringList values = page->ReadBarcode(whole + QStringList{"VALUES"}).split("\r\n");
    // Sorted before comparing, so the test does not depend on the order in which the codes are
    // found. For the same reason either value is accepted as the first one below.
    values.sort();
    EXPECT_EQ(values, (QStringList{"TRENN01", "Zevara"}));
    for (const char* kind : {"Infos", "iNfOs"}) {
        const QStringList lines = page->ReadBarcode(whole + QStringList{kind}).split("\r\n");
        EXPECT_EQ(lines.size(), 2) << kind;
    }
    const QString first = page->ReadBarcode(whole + QStringList{"Wert"});
    EXPECT_TRUE(first == "TRENN01" || first == "Zevara") << first.toStdString();
    const QString type = page->ReadBarcode(whole + QStringList{"type"});
    EXPECT_EQ(type, first == "TRENN01" ? "CODE-39" : "QR-Code") << "the type of the same first barcode";
    EXPECT_EQ(page->ReadBarcode({"imgreadbarcode", "bild", "1", "500", "1000", "0", "400", "0", "Code39", "Value"}),
              QString()) << "zone right of the barcode";

    // x and width are rounded each on its own, a half to the even neighbour: 2.5 and 2.5 pixels
    // across, 3.5 and 3.5 down give a zone of 2 x 4 (rounding the edges would give 3 x 3).
    EXPECT_EQ(page->ReadBarcode(1, 25, 50, 25, 50, 10000, bctUnknown, 1, path("Halb")), QString());
    QImage zone;
    ASSERT_TRUE(zone.load(path("Halb.png")));
    EXPECT_EQ(zone.size(), QSize(2, 4));

    // Edges far beyond the sheet are cut to it, so the code is still found; the second call also
    // spans more than a 32-bit width.
    EXPECT_EQ(page->ReadBarcode(1, 0, 2000000000, 0, 2000000000, 100, bctCode39, 1, {}), "TRENN01");
    EXPECT_EQ(page->ReadBarcode(1, -2000000000, 2000000000, -2000000000, 2000000000, 1, bctCode39, 1, {}), "TRENN01");
}

}  // namespace
}  // namespace zv
