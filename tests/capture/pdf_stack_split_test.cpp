#include "capture/pdf/pdf_stack_split.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "capture/pdf/pdf_api.h"
#include "database/module_links.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_paths.h"
#include "foundation/settings/program_folders.h"
#include "scanning/frames/form_image_stack.h"
#include "scanning/frames/pdf_document_info.h"
#include "scanning/frames/stack_split.h"
#include "scanning/ocr/pdf_page_images.h"
#include "scanning/pages/image_io.h"
#include "tests/capture/pdf_test_files.h"
#include "tests/capture/text_support.h"
#include "tests/scanning/page_images.h"
#include "tests/scanning/pdf_pages.h"
#include "tests/support/error_message.h"

namespace zv {
namespace {

const QString kSeparator = QStringLiteral("TRENNBLATT");

// Page k (from 1) of the test stacks is 200 + k points wide and holds one image 600 + k pixels
// wide, so that parts and page images tell which page they came from.
QImage pageImage(int k, bool separator)
{
    QImage page(600 + k, 300, QImage::Format_RGB32);
    page.fill(Qt::white);
    if (separator)
        test::drawBarcode(page, "Code128", kSeparator, QRect(50, 10, 500, 120));
    return page;
}

class PdfStackSplitTest : public test::TextTest {
protected:
    // A stack of `count` pages, the separator barcode on the pages named; the images of the kind
    // given (of the page's own kind, when `kinds` names one for it).
    QString stackPdf(const QString& name, int count, const std::set<int>& separators = {},
                     test::PdfImageKind kind = test::PdfImageKind::Grey,
                     const std::map<int, test::PdfImageKind>& kinds = {})
    {
        std::vector<test::PdfTestPage> pages;
        for (int k = 1; k <= count; ++k) {
            const test::PdfImageKind pageKind = kinds.count(k) ? kinds.at(k) : kind;
            pages.push_back({{{pageImage(k, separators.count(k) > 0), pageKind}}, {}, 0, QSizeF(200 + k, 100)});
        }
        const QString fileName = path(name);
        test::writeTestPdf(fileName, pages);
        return fileName;
    }

    // The stack with the JPEG data of the page named replaced by bytes that are no JPEG.
    QString stackWithBrokenJpeg(const QString& name, int count, int brokenPage, const std::set<int>& separators = {})
    {
        const QString fileName = stackPdf(name, count, separators, test::PdfImageKind::Jpeg);
        QByteArray bytes;
        ReadFileToAnsiString(fileName, bytes);
        QPDF pdf;
        pdf.processMemoryFile("stapel", bytes.constData(), size_t(bytes.size()));
        QPDFPageObjectHelper page = QPDFPageDocumentHelper(pdf).getAllPages().at(size_t(brokenPage - 1));
        page.getImages().begin()->second.replaceStreamData("kaputt", QPDFObjectHandle::newName("/DCTDecode"),
                                                           QPDFObjectHandle::newNull());
        QPDFWriter writer(pdf, QFile::encodeName(fileName).constData());
        writer.write();
        return fileName;
    }

    static QString part(const QString& source, const QString& range)
    {
        return source.chopped(4) + QStringLiteral("_Split_") + range + QStringLiteral(".pdf");
    }

    static QStringList parts(const QString& source, const QStringList& ranges)
    {
        QStringList names;
        for (const QString& range : ranges)
            names << part(source, range);
        return names;
    }

    // The pages of each file by their widths: source pages as their numbers, A4 pages as 595.
    static QList<QList<int>> pagesOf(const QStringList& files)
    {
        QList<QList<int>> pages;
        for (const QString& file : files) {
            QList<int> numbers;
            for (const int width : test::pdfPageWidths(file))
                numbers << (width > 500 ? width : width - 200);
            pages << numbers;
        }
        return pages;
    }
};

// ---------------------------------------------------------------- page count

TEST_F(PdfStackSplitTest, PageCountRuleCutsEverySoManyPages)
{
    const struct {
        int pages;
        int partSize;
        QStringList ranges;  // none: no part, the source alone and kept
        QList<QList<int>> partPages;
    } cases[] = {
        {5, 2, {"1-2", "3-4", "5"}, {{1, 2}, {3, 4}, {5}}},
        {5, 5, {}, {}},
        {5, 7, {}, {}},
        {3, 0, {"1", "2", "3"}, {{1}, {2}, {3}}},
        {3, -4, {"1", "2", "3"}, {{1}, {2}, {3}}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(++n);
        const QString source = stackPdf(QStringLiteral("stapel%1.pdf").arg(n), c.pages);
        QStringList files{QStringLiteral("vorher")};
        EXPECT_EQ(SplitPdfByPageCount(source, c.partSize, true, files), !c.ranges.isEmpty());
        EXPECT_EQ(files, c.ranges.isEmpty() ? QStringList{source} : parts(source, c.ranges));
        EXPECT_EQ(pagesOf(c.ranges.isEmpty() ? QStringList() : files), c.partPages);
        EXPECT_EQ(QFileInfo::exists(source), c.ranges.isEmpty());
    }
}

// ---------------------------------------------------------------- page images

TEST_F(PdfStackSplitTest, RenderPdfPageImageWritesTheOnlyImageElseTheRenderedPage)
{
    using test::PdfImageKind;
    const QString work = WithTrailingSlash(GetProgramTempDir());
    const struct {
        PdfImageKind kind;
        int images;
        int renderAlways;
        const char* name;
        const char* format;  // what the file holds
        int width;
    } cases[] = {
        {PdfImageKind::Jpeg, 1, 0, "InternalSplitDocument1.jpg", "jpg", 601},
        {PdfImageKind::Grey, 1, 0, "InternalSplitDocument1.png", "png", 601},
        {PdfImageKind::Mono, 1, 0, "InternalSplitDocument1.tif", "tif", 601},
        // 201 points at 300 dots per inch.
        {PdfImageKind::Undecodable, 1, 0, "InternalSplitDocumentRP1.tif", "tif", 838},
        {PdfImageKind::Jpeg, 2, 0, "InternalSplitDocumentRP1.tif", "tif", 838},
        {PdfImageKind::Jpeg, 1, 1, "InternalSplitDocumentRP1.tif", "tif", 838},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(++n);
        std::vector<test::PdfTestImage> images(size_t(c.images), {pageImage(1, false), c.kind});
        const QString source = path(QStringLiteral("bild%1.pdf").arg(n));
        test::writeTestPdf(source, {{images, {}, 0, QSizeF(201, 100)}});
        PdfApi::TPdfApiDocument document;
        document.LoadFromFile(source);
        const QString imageFile = RenderPdfPageImage(document, 1, c.renderAlways);
        EXPECT_EQ(imageFile, work + QLatin1String(c.name));
        QByteArray bytes;
        ReadFileToAnsiString(imageFile, bytes);
        QFile file(imageFile);
        file.open(QIODevice::ReadOnly);
        EXPECT_EQ(ImageFormatOfContent(file), QLatin1String(c.format));
        QImage image;
        file.seek(0);
        TImageIO().Load(file, QLatin1String(c.format), 0, image);
        EXPECT_EQ(image.width(), c.width);
        // JPEG data is written as the file holds it.
        if (c.kind == PdfImageKind::Jpeg && c.renderAlways == 0 && c.images == 1) {
            QByteArray pdfBytes;
            ReadFileToAnsiString(source, pdfBytes);
            EXPECT_EQ(bytes, PdfPageImages(pdfBytes, 1).front().jpeg);
            // A name that is taken gets a number.
            EXPECT_EQ(RenderPdfPageImage(document, 1, 0), work + QStringLiteral("InternalSplitDocument11.jpg"));
            QFile::remove(work + QStringLiteral("InternalSplitDocument11.jpg"));
        }
        file.close();
        QFile::remove(imageFile);
    }
    EXPECT_TRUE(workLeftovers().isEmpty()) << workLeftovers().join(u' ').toStdString();
}

// ---------------------------------------------------------------- barcode

// The separator split on the page images of RenderPdfPageImage, whatever form a page's image
// takes; the parts carry no information entries of their own.
TEST_F(PdfStackSplitTest, BarcodeRuleSplitsAtSeparatorsOnEveryKindOfPageImage)
{
    using test::PdfImageKind;
    const struct {
        int pages;
        std::set<int> separators;
        PdfImageKind kind;
        std::map<int, PdfImageKind> kinds;
        int renderAlways;
        bool result;
        QStringList files;  // ranges of the parts; "source" for the source alone
        QList<QList<int>> partPages;
        bool deleteSrc = true;
    } cases[] = {
        {3, {2}, PdfImageKind::Jpeg, {}, 0, true, {"1", "3"}, {{1}, {3}}},
        // The source is deleted only when asked.
        {3, {2}, PdfImageKind::Jpeg, {}, 0, true, {"1", "3"}, {{1}, {3}}, false},
        {3, {2}, PdfImageKind::Grey, {{1, PdfImageKind::Undecodable}}, 0, true, {"1", "3"}, {{1}, {3}}},
        {3, {2}, PdfImageKind::Mono, {}, 0, true, {"1", "3"}, {{1}, {3}}},
        {5, {1, 4}, PdfImageKind::Grey, {}, 1, true, {"2-3", "5"}, {{2, 3}, {5}}},
        {2, {1, 2}, PdfImageKind::Grey, {}, 0, false, {"source"}, {}},
        // Without any separator page: false and an empty list, the source kept.
        {3, {}, PdfImageKind::Jpeg, {}, 0, false, {}, {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(++n);
        const QString source = stackPdf(QStringLiteral("stapel%1.pdf").arg(n), c.pages, c.separators, c.kind, c.kinds);
        QStringList files{QStringLiteral("vorher")};
        EXPECT_EQ(SplitPdfByBarcode(source, QStringLiteral("Code128"), kSeparator, kNoImageFrame, c.renderAlways,
                                    c.deleteSrc, files),
                  c.result);
        EXPECT_EQ(files, c.files == QStringList{"source"} ? QStringList{source} : parts(source, c.files));
        if (c.result) {
            EXPECT_EQ(pagesOf(files), c.partPages);
            EXPECT_EQ(PdfApi::GetDocumentProperty(files.at(0), QStringLiteral("producer")), QString());
            EXPECT_EQ(PdfApi::GetDocumentProperty(files.at(0), QStringLiteral("author")), QString());
        }
        EXPECT_EQ(QFileInfo::exists(source), !c.result || !c.deleteSrc);
        EXPECT_TRUE(workLeftovers().isEmpty()) << workLeftovers().join(u' ').toStdString();
    }
}

// A part that cannot be written is noted in the error log and left out, the split goes on, and
// the source is kept although its deletion was asked for.
TEST_F(PdfStackSplitTest, BarcodeRuleLeavesOutAPartThatCannotBeWritten)
{
    const QString source = stackPdf(QStringLiteral("stapel.pdf"), 5, {2, 4});
    // A stream in the second part whose data cannot be had: the part cannot be written.
    struct NoData : QPDFObjectHandle::StreamDataProvider {
        void provideStreamData(QPDFObjGen const&, Pipeline*) override { throw std::runtime_error("keine Daten"); }
    };
    int prepared = 0;
    PdfApi::TSeparatorSplitWays ways;
    ways.PageImage = [](PdfApi::TPdfApiDocument& document, int pageNum, QString&) {
        return RenderPdfPageImage(document, pageNum, 0);
    };
    ways.PreparePart = [&](QPDF& part) {
        if (++prepared != 2)
            return;
        QPDFObjectHandle stream = QPDFObjectHandle::newStream(&part);
        stream.replaceStreamData(std::make_shared<NoData>(), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
        part.getRoot().replaceKey("/Kaputt", stream);
    };
    QStringList files;
    EXPECT_TRUE(PdfApi::SplitAtSeparatorPages(source, QStringLiteral("Code128"), kSeparator, kNoImageFrame, ways, true,
                                              files));
    EXPECT_EQ(files, parts(source, {"1", "5"}));
    EXPECT_FALSE(QFileInfo::exists(part(source, QStringLiteral("3"))));
    EXPECT_TRUE(QFileInfo::exists(source));
    EXPECT_EQ(ui.errorLogLines(),
              QStringList{QStringLiteral("Fehler beim Speichern in \"%1\".").arg(part(source, QStringLiteral("3")))});
}

// ---------------------------------------------------------------- macro

// A macro double: "SEITE" gives "Seite" and the page number the split is testing, and each
// call notes the page and the width of its image.
class MacroSplitTest : public PdfStackSplitTest {
protected:
    MacroSplitTest()
    {
        InstallMacroLineExpander([this](const QString& line) {
            if (line != QLatin1String("SEITE"))
                return line;
            const TImageListItem* image = StackScanImage();
            seen << QStringLiteral("%1:%2").arg(StackScanPageNo()).arg(image ? image->ImgWidth : -1);
            if (onPage)
                onPage(StackScanPageNo());
            if (failOnPage == StackScanPageNo())
                throw EZeError(QStringLiteral("Makro fehlerhaft"));
            return QStringLiteral("Seite%1").arg(StackScanPageNo());
        });
    }

    test::RestoreInstallPoints points{"MacroLineExpander"};
    QStringList seen;
    int failOnPage = 0;
    std::function<void(int page)> onPage;
};

TEST_F(MacroSplitTest, APageBeginsAPartWhereTheMacroMatches)
{
    const struct {
        int pages;
        const char* result;
        QStringList ranges;  // none: no part, the source alone and kept
        QStringList seen;
    } cases[] = {
        {1, "*", {}, {}},
        {4, "SEITE3", {"1-2", "3-4"}, {"2:602", "3:603", "4:604"}},
        {4, "seite[24]", {"1", "2-3", "4"}, {"2:602", "3:603", "4:604"}},
        {4, "Seite?", {"1", "2", "3", "4"}, {"2:602", "3:603", "4:604"}},
        {4, "*9", {}, {"2:602", "3:603", "4:604"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(++n);
        seen.clear();
        const QString source = stackPdf(QStringLiteral("stapel%1.pdf").arg(n), c.pages);
        QStringList files{QStringLiteral("vorher")};
        EXPECT_EQ(SplitPdfByMacroText(source, QStringLiteral("SEITE"), QLatin1String(c.result), 0, true, files),
                  !c.ranges.isEmpty());
        EXPECT_EQ(files, c.ranges.isEmpty() ? QStringList{source} : parts(source, c.ranges));
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(QFileInfo::exists(source), c.ranges.isEmpty());
        EXPECT_EQ(StackScanPageNo(), -1);
        EXPECT_EQ(StackScanImage(), nullptr);
        EXPECT_TRUE(workLeftovers().isEmpty()) << workLeftovers().join(u' ').toStdString();
    }
    // The rendered page: 202 points at 300 dots per inch.
    seen.clear();
    const QString source = stackPdf(QStringLiteral("gerendert.pdf"), 2);
    QStringList files;
    EXPECT_TRUE(SplitPdfByMacroText(source, QStringLiteral("SEITE"), QStringLiteral("Seite2"), 1, false, files));
    EXPECT_EQ(files, parts(source, {"1", "2"}));
    EXPECT_EQ(seen, QStringList{"2:842"});
}

// A cancel in the progress window, a failing macro and a missing macro text write nothing and
// leave the macro language's values as outside a split.
TEST_F(MacroSplitTest, NothingIsWrittenWhenTheSplitStops)
{
    const QString source = stackPdf(QStringLiteral("stapel.pdf"), 10);
    QStringList files{QStringLiteral("vorher")};
    ui.cancelProgressAtCheck(3);
    EXPECT_FALSE(SplitPdfByMacroText(source, QStringLiteral("SEITE"), QStringLiteral("Seite[23]"), 0, true, files));
    EXPECT_EQ(files, QStringList{source});
    EXPECT_EQ(seen, (QStringList{"2:602", "3:603", "4:604"}));
    ASSERT_EQ(ui.progressWindows().size(), 1u);
    EXPECT_EQ(ui.progressWindows().front()->request.topText, QStringLiteral("Stapeltrennung"));
    EXPECT_EQ(ui.progressWindows().front()->request.maximum, 10);
    EXPECT_FALSE(ui.progressWindows().front()->cancelEnabled);
    EXPECT_FALSE(QFileInfo::exists(part(source, QStringLiteral("1"))));
    EXPECT_EQ(StackScanPageNo(), -1);

    failOnPage = 3;
    EXPECT_EQ(test::errorOf([&] { SplitPdfByMacroText(source, QStringLiteral("SEITE"), QStringLiteral("Seite2"), 0, true, files); }),
              QStringLiteral("Makro fehlerhaft"));
    EXPECT_FALSE(QFileInfo::exists(part(source, QStringLiteral("1"))));
    EXPECT_EQ(StackScanPageNo(), -1);
    EXPECT_EQ(StackScanImage(), nullptr);
    EXPECT_TRUE(workLeftovers().isEmpty()) << workLeftovers().join(u' ').toStdString();

    for (const auto& [macro, result] : {std::pair{"", "*"}, std::pair{"SEITE", ""}})
        EXPECT_EQ(test::errorOf([&] {
                      SplitPdfByMacroText(source, QLatin1String(macro), QLatin1String(result), 0, true, files);
                  }),
                  QStringLiteral("Split PDF: \"Makro Text\" ist leer"));
    EXPECT_TRUE(QFileInfo::exists(source));
}

// The parts are written once the pages are tested, with the progress window's cancel button
// disabled; a part that cannot be written (here: the source lost its last page meanwhile) is
// noted in the error log and left out, and the source is kept although its deletion was asked for.
TEST_F(MacroSplitTest, APartThatCannotBeWrittenIsLeftOut)
{
    const QString source = stackPdf(QStringLiteral("stapel.pdf"), 10);
    const QString shorter = stackPdf(QStringLiteral("kuerzer.pdf"), 9);
    onPage = [&](int page) {
        if (page == 10) {
            QFile::remove(source);
            QFile::copy(shorter, source);
        }
    };
    QStringList files;
    EXPECT_TRUE(SplitPdfByMacroText(source, QStringLiteral("SEITE"), QStringLiteral("Seite[159]*"), 0, true, files));
    EXPECT_EQ(files, parts(source, {"1-4", "5-8", "9"}));
    EXPECT_FALSE(QFileInfo::exists(part(source, QStringLiteral("10"))));
    EXPECT_TRUE(QFileInfo::exists(source));
    EXPECT_EQ(ui.errorLogLines(),
              QStringList{QStringLiteral("Fehler beim Speichern in \"%1\".").arg(part(source, QStringLiteral("10")))});
    ASSERT_EQ(ui.progressWindows().size(), 1u);
    EXPECT_FALSE(ui.progressWindows().front()->cancelEnabled);
}

// ---------------------------------------------------------------- bad input

// A page image that holds no picture that can be read fails the split instead of passing for a
// page without a separator: the parts written before are deleted, the source is kept, and no page
// image is left in the work folder.
TEST_F(PdfStackSplitTest, APageImageThatCannotBeReadFailsTheSplit)
{
    const QString work = WithTrailingSlash(GetProgramTempDir());
    const std::function<void(const QString&, QStringList&)> rules[] = {
        [](const QString& file, QStringList& files) {
            SplitPdfByBarcode(file, QStringLiteral("Code128"), kSeparator, kNoImageFrame, 0, true, files);
        },
        [](const QString& file, QStringList& files) {
            SplitPdfByMacroText(file, QStringLiteral("SEITE"), QStringLiteral("*"), 0, true, files);
        },
    };
    int n = 0;
    for (const auto& rule : rules) {
        SCOPED_TRACE(++n);
        // Page 2 separates page 1 into a part of its own before page 4 is read.
        const QString source = stackWithBrokenJpeg(QStringLiteral("stapel%1.pdf").arg(n), 4, 4, {2});
        QStringList files{QStringLiteral("vorher")};
        EXPECT_EQ(test::errorOf([&] { rule(source, files); }),
                  QStringLiteral("Stapeltrennung, Seite 4\r\nDie Datei \"%1InternalSplitDocument4.jpg\" konnte nicht "
                                 "gelesen werden.")
                      .arg(work));
        EXPECT_TRUE(files.isEmpty());
        EXPECT_TRUE(QFileInfo::exists(source));
        EXPECT_EQ(QDir(path({})).entryList({QStringLiteral("*_Split_*")}), QStringList());
        EXPECT_TRUE(workLeftovers().isEmpty()) << workLeftovers().join(u' ').toStdString();
    }
}

TEST_F(PdfStackSplitTest, AnUnreadableSourceRaisesAndWritesNothing)
{
    const QString broken = makeFile(QStringLiteral("kaputt.pdf"), "%PDF-1.4 kaputt");
    const QString missing = path(QStringLiteral("fehlt.pdf"));
    const std::function<void(const QString&, QStringList&)> rules[] = {
        [](const QString& file, QStringList& files) { SplitPdfByPageCount(file, 1, true, files); },
        [](const QString& file, QStringList& files) {
            SplitPdfByBarcode(file, QStringLiteral("Code128"), kSeparator, kNoImageFrame, 0, true, files);
        },
        [](const QString& file, QStringList& files) {
            SplitPdfByMacroText(file, QStringLiteral("SEITE"), QStringLiteral("*"), 0, true, files);
        },
        [](const QString& file, QStringList& files) { SplitPdfManually(file, true, false, files, 1); },
    };
    int n = 0;
    for (const auto& rule : rules) {
        SCOPED_TRACE(++n);
        for (const QString& file : {broken, missing}) {
            QStringList files{QStringLiteral("vorher")};
            EXPECT_EQ(test::errorOf([&] { rule(file, files); }), QStringLiteral("%1 konnte nicht geöffnet werden.").arg(file));
            EXPECT_TRUE(files.isEmpty());
        }
        EXPECT_TRUE(QFileInfo::exists(broken));
        EXPECT_EQ(QDir(path({})).entryList({QStringLiteral("*_Split_*")}), QStringList());
    }
}

// ---------------------------------------------------------------- manual

// The manual rule in the page-stack window, worked by a recording stand-in for its modal loop.
class ManualSplitTest : public PdfStackSplitTest {
protected:
    ManualSplitTest()
    {
        config.QuickPdfDpi = 30;
        picture = path(QStringLiteral("Bild.png"));
        QImage image(120, 80, QImage::Format_Grayscale8);
        image.fill(90);
        image.save(picture);
    }

    // What the window was given.
    struct Shown {
        std::vector<int> ids;
        std::vector<bool> checked;
        bool allowImport = false;
    };

    test::RestoreInstallPoints points{"ImageStackModalRunner"};
    QString picture;
};

TEST_F(ManualSplitTest, PartsFollowTheMarksOfTheWindow)
{
    struct Case {
        const char* name;
        int pages;
        int minPages;
        std::function<void(TFormImageStack&)> user;  // empty: the window must not be shown
        std::vector<int> answers;
        QStringList files;  // part names' ranges; "source" for the source alone
        QList<QList<int>> partPages;
        QStringList messages = {};
        // The source's page tree counts one page less than it holds: the page renderer does not
        // see the last page, which then reaches no part, and the source is kept.
        bool lastPageHidden = false;
    };
    const Case cases[] = {
        // A picture dropped behind page 2 of three and page 3 marked.
        {"picture behind page 2", 3, 1,
         [&](TFormImageStack& form) {
             form.FilesDropped({picture});
             form.Thumbnails().MoveBefore({3}, 2);
             form.Thumbnails().SetChecked(3, true);
             form.BtnOk->click();
         },
         {}, {"1_2", "3"}, {{1, 2, 595}, {3}}},
        // A picture between two pages of a part takes a page inserted between them.
        {"picture between two pages", 2, 1,
         [&](TFormImageStack& form) {
             form.FilesDropped({picture});
             form.Thumbnails().MoveBefore({2}, 1);
             form.BtnOk->click();
         },
         {}, {"1_2"}, {{1, 595, 2}}},
        {"a page the preview cannot take", 3, 1, [](TFormImageStack& form) { form.BtnOk->click(); }, {mrOk}, {"1_2"},
         {{1, 2}}, {QStringLiteral("Seite 3 konnte nicht in die Vorschau übernommen werden.")}, true},
        // The pages in the window's order (page 1 no longer first, its mark taken away); a part
        // of the picture alone.
        {"reordered, picture alone", 3, 3,
         [&](TFormImageStack& form) {
             form.FilesDropped({picture});
             form.Thumbnails().MoveBefore({2}, 0);
             form.Thumbnails().SetChecked(1, false);
             form.Thumbnails().SetChecked(3, true);
             form.BtnOk->click();
         },
         {}, {"3_1_2", ""}, {{3, 1, 2}, {595}}},
        // A picture that is gone when the part is written is reported and left out.
        {"picture gone", 2, 1,
         [&](TFormImageStack& form) {
             const QString gone = path(QStringLiteral("Weg.png"));
             QFile::copy(picture, gone);
             form.FilesDropped({gone});
             QFile::remove(gone);
             form.BtnOk->click();
         },
         {mrOk}, {"1_2"}, {{1, 2}}, {QStringLiteral("Grafikformat \"%1\" wird nicht unterstützt.").arg(path("Weg.png"))}},
        {"cancelled", 3, 1, [](TFormImageStack& form) { form.BtnCancel->click(); }, {mrYes}, {"source"}, {}},
        {"fewer pages than the minimum", 3, 4, {}, {}, {"source"}, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = stackPdf(QStringLiteral("stapel%1.pdf").arg(++n), c.pages);
        if (c.lastPageHidden) {
            QByteArray bytes;
            ReadFileToAnsiString(source, bytes);
            const QByteArray count = "/Count " + QByteArray::number(c.pages);
            ASSERT_EQ(bytes.count(count), 1);
            WriteAnsiStringToFile(bytes.replace(count, "/Count " + QByteArray::number(c.pages - 1)), source, true);
        }
        test::ScriptedSeams seams;
        for (const int answer : c.answers)
            seams.answer(answer);
        std::optional<Shown> shown;
        InstallImageStackModalRunner([&](TFormImageStack& form) {
            Shown window;
            for (int row = 0; row < form.Thumbnails().Count(); ++row) {
                window.ids.push_back(form.Thumbnails().Thumb(row).ImageID);
                window.checked.push_back(form.Thumbnails().Thumb(row).Checked);
            }
            window.allowImport = form.AllowImportImages();
            shown = window;
            if (c.user)
                c.user(form);
        });
        QStringList files{QStringLiteral("vorher")};
        const bool written = c.files != QStringList{"source"};
        EXPECT_EQ(SplitPdfManually(source, true, false, files, c.minPages), written);
        EXPECT_EQ(files, written ? parts(source, c.files) : QStringList{source});
        EXPECT_EQ(pagesOf(written ? files : QStringList()), c.partPages);
        EXPECT_EQ(QFileInfo::exists(source), !written || c.lastPageHidden);
        EXPECT_EQ(shown.has_value(), bool(c.user));
        if (shown) {
            const int previewed = c.lastPageHidden ? c.pages - 1 : c.pages;
            std::vector<int> ids;
            for (int k = 0; k < previewed; ++k)
                ids.push_back(k);
            EXPECT_EQ(shown->ids, ids);
            std::vector<bool> marks(size_t(previewed), false);
            marks[0] = true;
            EXPECT_EQ(shown->checked, marks);
            EXPECT_TRUE(shown->allowImport);
        }
        QStringList messages;
        for (const TaskDialogRequest& dialog : seams.dialogs()) {
            if (dialog.type == TMsgDlgType::mtError)
                messages << dialog.text;
        }
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(seams.dialogs().size(), c.answers.size());
        for (const QString& file : written ? files : QStringList()) {
            EXPECT_EQ(PdfApi::GetDocumentProperty(file, QStringLiteral("producer")), QLatin1String(kPdfProducer));
            EXPECT_EQ(PdfApi::GetDocumentProperty(file, QStringLiteral("author")), PdfCreatorTexts().Author);
        }
    }
}

// A dropped picture larger than A4 at 72 pixels per inch is fitted into the page, a smaller one
// keeps its size; both are centred.
TEST_F(ManualSplitTest, PicturesAreFittedOrCentredOnA4)
{
    const double a4Width = 210 * 72 / 25.4;
    const double a4Height = 297 * 72 / 25.4;
    const struct {
        QSize size;
        double width, height;  // as drawn, in points
    } cases[] = {
        {{1000, 500}, a4Width, a4Width / 2},
        {{500, 2000}, a4Height / 4, a4Height},
        {{100, 50}, 100, 50},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(++n);
        const QString dropped = path(QStringLiteral("gross%1.png").arg(n));
        QImage image(c.size, QImage::Format_Grayscale8);
        image.fill(40);
        image.save(dropped);
        const QString source = stackPdf(QStringLiteral("stapel%1.pdf").arg(n), 1);
        InstallImageStackModalRunner([&](TFormImageStack& form) {
            form.FilesDropped({dropped});
            form.Thumbnails().SetChecked(1, true);
            form.BtnOk->click();
        });
        QStringList files;
        ASSERT_TRUE(SplitPdfManually(source, false, true, files, 1));
        ASSERT_EQ(files, parts(source, {"1", ""}));
        const QList<QByteArray> contents = test::pdfPageContents(files.at(1));
        ASSERT_EQ(contents.size(), 1);
        const QRegularExpressionMatch cm =
            QRegularExpression(QStringLiteral("([-\\d.]+) 0 0 ([-\\d.]+) ([-\\d.]+) ([-\\d.]+) cm"))
                .match(QString::fromLatin1(contents.at(0)));
        ASSERT_TRUE(cm.hasMatch()) << contents.at(0).toStdString();
        EXPECT_NEAR(cm.captured(1).toDouble(), c.width, 0.01);
        EXPECT_NEAR(cm.captured(2).toDouble(), c.height, 0.01);
        EXPECT_NEAR(cm.captured(3).toDouble(), (a4Width - c.width) / 2, 0.01);
        EXPECT_NEAR(cm.captured(4).toDouble(), (a4Height - c.height) / 2, 0.01);
        // PDF/A was asked for.
        QByteArray bytes;
        ReadFileToAnsiString(files.at(1), bytes);
        EXPECT_TRUE(bytes.contains("pdfaid:part")) << n;
    }
}

// A part that fails beeps and shows its error: OK goes on with the next part and keeps the source
// (the failed part's pages live on in it alone), Cancel stops with the parts so far and leaves the
// source as it is.
TEST_F(ManualSplitTest, AFailingPartAsksWhetherToGoOn)
{
    const struct {
        int answer;
        bool result;
        QStringList ranges;
        bool sourceKept;
    } cases[] = {
        {mrOk, true, {""}, true},
        {mrCancel, false, {}, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(++n);
        const QString source = stackPdf(QStringLiteral("stapel%1.pdf").arg(n), 2);
        // The source breaks while the window is open: the part of its pages cannot be copied,
        // the part of the picture alone can.
        InstallImageStackModalRunner([&](TFormImageStack& form) {
            form.FilesDropped({picture});
            form.Thumbnails().SetChecked(2, true);
            WriteAnsiStringToFile("kaputt", source, true);
            form.BtnOk->click();
        });
        test::ScriptedSeams seams;
        seams.answer(c.answer);
        QStringList files{QStringLiteral("vorher")};
        EXPECT_EQ(SplitPdfManually(source, true, false, files, 1), c.result);
        EXPECT_EQ(files, parts(source, c.ranges));
        EXPECT_EQ(QFileInfo::exists(source), c.sourceKept);
        EXPECT_FALSE(QFileInfo::exists(part(source, QStringLiteral("1_2"))));
        EXPECT_EQ(seams.beeps(), 1);
        ASSERT_EQ(seams.dialogs().size(), 1u);
        EXPECT_EQ(seams.dialogs()[0].text,
                  QStringLiteral("Fehler beim Speichern in \"%1\".").arg(part(source, QStringLiteral("1_2"))));
        EXPECT_EQ(seams.dialogs()[0].buttons, (TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}));
    }
}

}  // namespace
}  // namespace zv
