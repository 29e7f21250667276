// Units: page_writer, pdf_document_info, image_io (TTiffPageWriter)

#include <gtest/gtest.h>

#include <mutex>
#include <set>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <poppler/qt6/poppler-qt6.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <tiffio.h>

#include "database/doc_file_attributes.h"
#include "foundation/files/file_contents.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/ze_error.h"
#include "scanning/frames/frame_install_points.h"
#include "scanning/frames/page_writer.h"
#include "scanning/ocr/ocr_page_pool.h"
#include "scanning/pages/image_list_item.h"
#include "tests/scanning/page_images.h"
#include "tests/scanning/pdf_pages.h"
#include "tests/support/install_point_guard.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

const bool kFramePointsRegistered = (RegisterFrameInstallPoints(), true);

std::unique_ptr<TImageListItem> pageItem(int width, int height, const char* format, bool colour = false,
                                         const TRect& frame = kNoImageFrame, const QString& text = {})
{
    return test::textPageItem(width, height, format, colour, frame, text);
}

// The recognizer double: "Text<width>" for each page, an error for the widths it is told.
class Recognizer {
public:
    QString recognise(TImageListItem& page)
    {
        const std::lock_guard lock(m_mutex);
        ++calls;
        if (failWidths.count(page.ImgWidth))
            throw EZeError(QStringLiteral("Seite unlesbar"));
        return QStringLiteral("Text%1").arg(page.ImgWidth);
    }

    std::set<int> failWidths;
    int calls = 0;

private:
    std::mutex m_mutex;
};

// The settings of the run (OCR while writing possible for PDF and TIFF), the work folder, the
// dialogs and the recognizer double; the protection hooks record what they are given.
class PageWriterTest : public test::PageTest {
protected:
    PageWriterTest()
    {
        config().FtiMode = fcmDbFile;
        config().FtiFileTypes = QStringLiteral(".pdf.tif.jpg.");
        m_previous = SetConfiguration(&config());
        ui.allowUnscripted();
        InstallOcrPageRecognizer([this](TImageListItem& page) { return recognizer.recognise(page); });
        InstallProtectPdfDefault([this](const QString& fileName) {
            protections << QStringLiteral("default ") + QFileInfo(fileName).fileName() + (QFileInfo::exists(fileName) ? "" : " fehlt");
            raiseIfAsked();
            return 0;
        });
        m_savedHooks = DocFileHooks();
        DocFileHooks().ProtectPdfFile = [this](const QString& fileName, const QStringList&, bool) {
            protections << QStringLiteral("protect ") + QFileInfo(fileName).fileName();
            raiseIfAsked();
            return 0;
        };
        DocFileHooks().SignPdfFile = [this](const QString& fileName, const QString&, const QString&, const TPdfSignOptions&) {
            protections << QStringLiteral("sign ") + QFileInfo(fileName).fileName();
            raiseIfAsked();
            return true;
        };
    }
    ~PageWriterTest() override
    {
        DocFileHooks() = m_savedHooks;
        SetConfiguration(m_previous);
    }

    bool write(const QString& name, TImageItemList& pages, bool ocr = false, bool protect = false, bool consume = true,
               const QString& imgFormat = QStringLiteral("jpg"))
    {
        return CreateDocumentFromPages(path(name), imgFormat, pages, ocr, protect, 0, {}, consume);
    }

    QStringList dialogTexts() const
    {
        QStringList texts;
        for (const TaskDialogRequest& request : ui.dialogs())
            texts << request.text;
        return texts;
    }

    void raiseIfAsked() const
    {
        if (hooksRaise)
            throw EZeError(QStringLiteral("Schutz kaputt"));
    }

    test::ScriptedSeams ui;
    Recognizer recognizer;
    QStringList protections;
    // The protection and signature hooks raise.
    bool hooksRaise = false;

private:
    TConfiguration* m_previous = nullptr;
    TDocFileHooks m_savedHooks;
    test::RestoreInstallPoints m_points{"OcrPageRecognizer", "ProtectPdfDefault"};
};

// ---------------------------------------------------------------- reading the written files

std::unique_ptr<Poppler::Document> openPdf(const QString& fileName)
{
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(fileName);
    return document && !document->isLocked() ? std::move(document) : nullptr;
}

// The image placements of each page: "<width> <height> <x> <y>" in points, from the cm operators.
QStringList placements(const QString& fileName)
{
    QStringList result;
    static const QRegularExpression cm(QStringLiteral("([-\\d.]+) 0 0 ([-\\d.]+) ([-\\d.]+) ([-\\d.]+) cm"));
    for (const QByteArray& content : test::pdfPageContents(fileName)) {
        const QRegularExpressionMatch m = cm.match(QString::fromLatin1(content));
        result << (m.hasMatch() ? QStringLiteral("%1 %2 %3 %4")
                                      .arg(qRound(m.captured(1).toDouble()))
                                      .arg(qRound(m.captured(2).toDouble()))
                                      .arg(qRound(m.captured(3).toDouble()))
                                      .arg(qRound(m.captured(4).toDouble()))
                                : QStringLiteral("-"));
    }
    return result;
}

// The filter of each page's image.
QStringList imageFilters(const QString& fileName)
{
    QStringList filters;
    QPDF pdf;
    pdf.processFile(QFile::encodeName(fileName).constData());
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        for (auto& [name, image] : page.getImages()) {
            QPDFObjectHandle filter = image.getDict().getKey("/Filter");
            filters << (filter.isName() ? QString::fromStdString(filter.getName()) : QStringLiteral("-"));
        }
    }
    return filters;
}

// Per page of a TIFF file: its width, and its tags among 305, 306 and 40005 as "<tag>=<text>".
QStringList tiffPages(const QString& fileName)
{
    QStringList pages;
    TIFFSetWarningHandler(nullptr);
    TIFF* tiff = TIFFOpen(QFile::encodeName(fileName).constData(), "r");
    if (!tiff)
        return {QStringLiteral("kein TIFF")};
    do {
        uint32_t width = 0;
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
        QString page = QString::number(width);
        for (const int tag : {305, 306, 40005}) {
            const TIFFField* field = TIFFFindField(tiff, ttag_t(tag), TIFF_ANY);
            char* text = nullptr;
            uint32_t count = 0;
            const bool found = field && TIFFFieldPassCount(field) ? TIFFGetField(tiff, ttag_t(tag), &count, &text)
                                                                   : TIFFGetField(tiff, ttag_t(tag), &text);
            if (found && text)
                page += QStringLiteral(" %1=%2").arg(tag).arg(tag == 306 ? QStringLiteral("<Zeit>") : QString::fromLatin1(text));
        }
        pages << page;
    } while (TIFFReadDirectory(tiff));
    TIFFClose(tiff);
    return pages;
}

// ---------------------------------------------------------------- PDF

TEST_F(PageWriterTest, PdfPageSizeFollowsTheScannedFrame)
{
    struct Case {
        int width, height;
        TRect frame;
        QSize points;
    };
    const Case cases[] = {
        {300, 200, kNoImageFrame, {842, 595}},        // A4 Landscape
        {200, 300, kNoImageFrame, {595, 842}},        // A4
        {200, 300, {0, 0, 210, 297}, {595, 842}},     // A4
        {300, 200, {10, 5, 220, 153}, {595, 420}},    // A5 Landscape
        {200, 300, {0, 0, 200, 280}, {567, 794}},     // custom
        {200, 300, {0, 0, 200, 0}, {595, 842}},       // no height: A4
        {200, 300, {0, 10, 0, 200}, {595, 842}},      // no width: A4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.Right << "x" << c.frame.Bottom);
        TImageItemList pages;
        pages.push_back(pageItem(c.width, c.height, "png", false, c.frame));
        ASSERT_TRUE(write(QStringLiteral("Groesse.pdf"), pages));
        const auto document = openPdf(path(QStringLiteral("Groesse.pdf")));
        ASSERT_TRUE(document);
        EXPECT_EQ(document->page(0)->pageSize(), c.points);
    }
}

// A scan too large for its page at 72 dpi is fitted and centred; a small image is drawn one
// pixel a point in the middle.
TEST_F(PageWriterTest, PdfImagesAreFittedOrCentred)
{
    TImageItemList pages;
    pages.push_back(pageItem(2480, 3508, "png", false, {0, 0, 210, 297}));
    pages.push_back(pageItem(100, 100, "png"));
    pages.push_back(pageItem(1000, 300, "png", false, {0, 0, 297, 210}));
    ASSERT_TRUE(write(QStringLiteral("Lage.pdf"), pages));
    EXPECT_EQ(placements(path(QStringLiteral("Lage.pdf"))),
              (QStringList{"595 842 0 0", "100 100 248 371", "842 253 0 171"}));
}

// JPEG pages keep their data; the first "bmp" or "tif" page switches compression on for itself
// and the rest (grey pages become "tif", colour pages "jpg" on the way into the PDF).
TEST_F(PageWriterTest, PdfImageDataByPageFormat)
{
    TImageItemList pages;
    pages.push_back(pageItem(120, 80, "jpg", true));
    pages.push_back(pageItem(120, 80, "bmp"));
    pages.push_back(pageItem(120, 80, "png", true));
    pages.push_back(pageItem(120, 80, "png"));
    ASSERT_TRUE(write(QStringLiteral("Filter.pdf"), pages));
    EXPECT_EQ(imageFilters(path(QStringLiteral("Filter.pdf"))),
              (QStringList{"/DCTDecode", "/FlateDecode", "/DCTDecode", "/FlateDecode"}));
}

// With the OCR while writing, every page carries its recognised text, invisibly: the pages look
// as they do without it. Read back by poppler.
TEST_F(PageWriterTest, PdfCarriesTheRecognisedTextInvisibly)
{
    const auto makePages = [] {
        TImageItemList pages;
        pages.push_back(pageItem(600, 300, "png", false, {0, 0, 100, 60}));
        pages.push_back(pageItem(700, 300, "jpg", true, {0, 0, 100, 60}));
        return pages;
    };
    TImageItemList plain = makePages();
    ASSERT_TRUE(write(QStringLiteral("Ohne.pdf"), plain));
    TImageItemList recognised = makePages();
    ASSERT_TRUE(write(QStringLiteral("Mit.pdf"), recognised, true));

    EXPECT_EQ(test::pdfPageTexts(path(QStringLiteral("Mit.pdf"))), (QStringList{"Text600", "Text700"}));
    EXPECT_EQ(test::pdfPageTexts(path(QStringLiteral("Ohne.pdf"))), (QStringList{"", ""}));
    const auto with = openPdf(path(QStringLiteral("Mit.pdf")));
    const auto without = openPdf(path(QStringLiteral("Ohne.pdf")));
    ASSERT_TRUE(with && without);
    for (int page = 0; page < 2; ++page)
        EXPECT_EQ(with->page(page)->renderToImage(72, 72), without->page(page)->renderToImage(72, 72)) << page;
    const auto info = with->infoKeys();
    EXPECT_EQ(with->info(QStringLiteral("Producer")), QStringLiteral("Zevara (QuickPDF)"));
    EXPECT_TRUE(with->info(QStringLiteral("Creator")).startsWith(QStringLiteral("Zevara 23.")));
}

// The real engine reads the rendered text back out of the written PDF.
TEST_F(PageWriterTest, PdfTextOfTesseractReadsBack)
{
    InstallOcrPageRecognizer({});
    TImageItemList pages;
    pages.push_back(pageItem(1800, 400, "bmp", false, {0, 0, 152, 34}, QStringLiteral("Rechnung Nummer 4711")));
    ASSERT_TRUE(write(QStringLiteral("Echt.pdf"), pages, true));
    const QStringList texts = test::pdfPageTexts(path(QStringLiteral("Echt.pdf")));
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("Rechnung"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(QStringLiteral("4711"))) << texts[0].toStdString();
}

// The OCR runs only with the full text kept in database and file.
TEST_F(PageWriterTest, NoOcrUnlessFullTextInDatabaseAndFile)
{
    for (const TFtiCreateMode mode : {fcmNone, fcmDB, fcmDbAttr}) {
        config().FtiMode = mode;
        TImageItemList pages;
        pages.push_back(pageItem(600, 300, "png"));
        ASSERT_TRUE(write(QStringLiteral("Modus.pdf"), pages, true));
        EXPECT_EQ(test::pdfPageTexts(path(QStringLiteral("Modus.pdf"))), QStringList{""});
    }
    EXPECT_EQ(recognizer.calls, 0);
}

// The first page whose OCR fails ends the writing: no file, the error to the caller.
TEST_F(PageWriterTest, PdfOcrErrorEndsTheWriting)
{
    recognizer.failWidths = {700};
    TImageItemList pages;
    pages.push_back(pageItem(600, 300, "png"));
    pages.push_back(pageItem(700, 300, "png"));
    pages.push_back(pageItem(800, 300, "png"));
    try {
        write(QStringLiteral("Fehler.pdf"), pages, true);
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Seite unlesbar"));
    }
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Fehler.pdf"))));
    EXPECT_TRUE(ui.dialogs().empty());
    // Consuming mode frees no page of a document that was not saved.
    EXPECT_EQ(pages.size(), 3u);
}

// A file that cannot be saved is an error; in consuming mode its pages all stay in the list.
TEST_F(PageWriterTest, FailedSaveKeepsThePages)
{
    for (const char* name : {"fehlt/Weg.pdf", "fehlt/Weg.tif"}) {
        SCOPED_TRACE(name);
        const QString fileName = path(QString::fromLatin1(name));
        TImageItemList pages;
        for (const int width : {600, 700, 800})
            pages.push_back(pageItem(width, 300, "png"));
        try {
            write(QString::fromLatin1(name), pages);
            ADD_FAILURE() << "no error";
        } catch (const EZeError& e) {
            EXPECT_EQ(e.message(), "Fehler beim Speichern in \"" + fileName + "\".");
        }
        EXPECT_FALSE(QFileInfo::exists(fileName));
        ASSERT_EQ(pages.size(), 3u);
        EXPECT_EQ(pages[0]->ImgWidth, 600);
    }
}

// A page that cannot be added is asked about: Ignore leaves it out, Cancel writes nothing and
// leaves every page in the list (none of them reached a file).
TEST_F(PageWriterTest, PageThatCannotBeAddedIsAskedAbout)
{
    struct Case {
        const char* file;
        int answer;
        bool written;
        QString question;
        int pagesLeft;
    };
    const Case cases[] = {
        {"Frage.pdf", mrIgnore, true, "Grafik 2 konnte nicht in PDF exportiert werden: Grafik konnte nicht konvertiert werden.\nLoad", 0},
        {"Frage.pdf", mrCancel, false, "Grafik 2 konnte nicht in PDF exportiert werden: Grafik konnte nicht konvertiert werden.\nLoad", 3},
        {"Frage.tif", mrIgnore, true, "Grafik 2 konnte nicht in Tiff exportiert werden: Grafik konnte nicht konvertiert werden.\nLoad", 0},
        {"Frage.tif", mrCancel, false, "Grafik 2 konnte nicht in Tiff exportiert werden: Grafik konnte nicht konvertiert werden.\nLoad", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " " << c.answer);
        test::ScriptedSeams seams;
        seams.answer(c.answer);
        TImageItemList pages;
        pages.push_back(pageItem(600, 300, "png"));
        pages.push_back(pageItem(700, 300, "png"));
        pages.push_back(pageItem(800, 300, "png"));
        // The second page's bytes are no image any more.
        pages[1]->ClearStream();
        pages[1]->ImgFormat = QStringLiteral("png");
        QFile::remove(path(QString::fromLatin1(c.file)));
        EXPECT_EQ(write(QString::fromLatin1(c.file), pages), c.written);
        ASSERT_EQ(seams.dialogs().size(), 1u);
        EXPECT_EQ(seams.dialogs()[0].text, c.question);
        EXPECT_EQ(QFileInfo::exists(path(QString::fromLatin1(c.file))), c.written);
        EXPECT_EQ(int(pages.size()), c.pagesLeft);
    }
}

// Protection and signature follow the OCR: the default protection or the signature on the
// saved file; without OCR done in the writer, the plain protection at the end.
TEST_F(PageWriterTest, PdfProtectionOrSignature)
{
    struct Case {
        bool ocr;
        bool sign;
        QStringList calls;
    };
    const Case cases[] = {
        {true, false, {"default Schutz.pdf"}},
        {true, true, {"sign Schutz.pdf"}},
        {false, false, {"protect Schutz.pdf"}},
        {false, true, {"sign Schutz.pdf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ocr << c.sign);
        config().UserSignatureOptions.Enabled = c.sign;
        protections.clear();
        TImageItemList pages;
        pages.push_back(pageItem(600, 300, "png"));
        ASSERT_TRUE(write(QStringLiteral("Schutz.pdf"), pages, c.ocr, true));
        EXPECT_EQ(protections, c.calls);
    }
}

// A protection or signature that raises after the save is logged; the file stays as written
// and is reported written.
TEST_F(PageWriterTest, RaisingProtectionKeepsTheWrittenFile)
{
    hooksRaise = true;
    struct Case {
        bool ocr;
        bool sign;
        QString call;
    };
    const Case cases[] = {
        {true, false, "default Schutz.pdf"},
        {true, true, "sign Schutz.pdf"},
        {false, false, "protect Schutz.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call.toStdString());
        test::ScriptedSeams seams;
        seams.allowUnscripted();
        config().UserSignatureOptions.Enabled = c.sign;
        protections.clear();
        QFile::remove(path(QStringLiteral("Schutz.pdf")));
        TImageItemList pages;
        pages.push_back(pageItem(600, 300, "png"));
        EXPECT_TRUE(write(QStringLiteral("Schutz.pdf"), pages, c.ocr, true));
        EXPECT_EQ(protections.value(0), c.call);
        EXPECT_EQ(openPdf(path(QStringLiteral("Schutz.pdf")))->numPages(), 1);
        EXPECT_TRUE(pages.empty());
        EXPECT_TRUE(seams.errorLogLines().join(u'\n').contains(QStringLiteral("Schutz kaputt")));
    }
}

// PDF/A: the identification in the XMP metadata, an sRGB output intent, the text font embedded.
TEST_F(PageWriterTest, PdfAMarks)
{
    config().ScanCreatePDFA = true;
    TImageItemList pages;
    pages.push_back(pageItem(600, 300, "png"));
    ASSERT_TRUE(write(QStringLiteral("Archiv.pdf"), pages, true));

    QPDF pdf;
    pdf.processFile(QFile::encodeName(path(QStringLiteral("Archiv.pdf"))).constData());
    QPDFObjectHandle root = pdf.getRoot();
    ASSERT_TRUE(root.getKey("/Metadata").isStream());
    const std::shared_ptr<Buffer> xmpData = root.getKey("/Metadata").getStreamData();
    const QString xmp = QString::fromUtf8(reinterpret_cast<const char*>(xmpData->getBuffer()), qsizetype(xmpData->getSize()));
    EXPECT_TRUE(xmp.contains(QStringLiteral("<pdfaid:part>2</pdfaid:part>")));
    EXPECT_TRUE(xmp.contains(QStringLiteral("<pdfaid:conformance>B</pdfaid:conformance>")));
    EXPECT_TRUE(xmp.contains(QStringLiteral("<pdf:Producer>Zevara (QuickPDF)</pdf:Producer>")));

    QPDFObjectHandle intents = root.getKey("/OutputIntents");
    ASSERT_TRUE(intents.isArray());
    ASSERT_EQ(intents.getArrayNItems(), 1);
    QPDFObjectHandle intent = intents.getArrayItem(0);
    EXPECT_EQ(intent.getKey("/S").getName(), "/GTS_PDFA1");
    QPDFObjectHandle profile = intent.getKey("/DestOutputProfile");
    ASSERT_TRUE(profile.isStream());
    EXPECT_EQ(profile.getDict().getKey("/N").getIntValue(), 3);
    const std::shared_ptr<Buffer> icc = profile.getStreamData();
    ASSERT_GT(icc->getSize(), 40u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(icc->getBuffer()) + 36, 4), "acsp");

    int fonts = 0;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        QPDFObjectHandle pageFonts = page.getAttribute("/Resources", false).getKey("/Font");
        for (const std::string& key : pageFonts.getKeys()) {
            ++fonts;
            QPDFObjectHandle descriptor = pageFonts.getKey(key).getKey("/FontDescriptor");
            EXPECT_TRUE(descriptor.getKey("/FontFile2").isStream()) << key;
        }
    }
    EXPECT_EQ(fonts, 1);
    EXPECT_EQ(test::pdfPageTexts(path(QStringLiteral("Archiv.pdf"))), QStringList{"Text600"});
}

// ---------------------------------------------------------------- TIFF and single images

// Pages in list order, consumed; Software and DateTime on the first page only; the text tag on
// every page.
TEST_F(PageWriterTest, TiffPagesTagsAndText)
{
    struct Case {
        int tiffOcrTag;
        QStringList pages;
        QString sidecar;
    };
    // The program's caption and the product's home page (its own without a configured one).
    const QString software = QStringLiteral("305=Zevara https://www.zevara.de");
    const Case cases[] = {
        {5, {"600 " + software + " 306=<Zeit> 40005=Text600", "700 40005=Text700", "800 40005=Text800"}, {}},
        {0, {"600 " + software + " 306=<Zeit>", "700", "800"}, ".text600.text700.text800."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tiffOcrTag);
        config().FtiTiffOcrTag = c.tiffOcrTag;
        const QString fileName = path(QStringLiteral("Seiten%1.tif").arg(c.tiffOcrTag));
        TImageItemList pages;
        for (const int width : {600, 700, 800})
            pages.push_back(pageItem(width, 300, width == 700 ? "jpg" : "png", width == 700));
        ASSERT_TRUE(CreateDocumentFromPages(fileName, {}, pages, true, false, 0, {}, true));
        EXPECT_TRUE(pages.empty());
        QStringList written = tiffPages(fileName);
        for (QString& page : written)
            page = page.simplified();
        QStringList expected = c.pages;
        for (QString& page : expected)
            page = page.simplified();
        EXPECT_EQ(written, expected);
        QString words;
        LoadExtractedText(ExtractedTextFileName(fileName, false), words);
        EXPECT_EQ(words, c.sidecar);
    }
}

// A TIFF page whose OCR fails is that page's question; Ignore keeps its image without text.
TEST_F(PageWriterTest, TiffOcrErrorIsThePagesQuestion)
{
    config().FtiTiffOcrTag = 5;
    recognizer.failWidths = {700};
    ui.answer(mrIgnore);
    TImageItemList pages;
    for (const int width : {600, 700, 800})
        pages.push_back(pageItem(width, 300, "png"));
    ASSERT_TRUE(write(QStringLiteral("Ocr.tif"), pages, true));
    EXPECT_EQ(dialogTexts(), QStringList{"Grafik 2 konnte nicht in Tiff exportiert werden: Seite unlesbar"});
    QStringList written = tiffPages(path(QStringLiteral("Ocr.tif")));
    ASSERT_EQ(written.size(), 3);
    EXPECT_EQ(written[1], QStringLiteral("700"));
    EXPECT_EQ(written[2], QStringLiteral("800 40005=Text800"));
}

// A document whose every page is left out by Ignore writes no file; the pages stay.
TEST_F(PageWriterTest, EveryPageIgnoredWritesNothing)
{
    for (const char* name : {"Leer.pdf", "Leer.tif"}) {
        SCOPED_TRACE(name);
        test::ScriptedSeams seams;
        TImageItemList pages;
        for (const int width : {600, 700}) {
            pages.push_back(pageItem(width, 300, "png"));
            pages.back()->ClearStream();
            pages.back()->ImgFormat = QStringLiteral("png");
            seams.answer(mrIgnore);
        }
        EXPECT_FALSE(write(QString::fromLatin1(name), pages));
        EXPECT_EQ(seams.dialogs().size(), 2u);
        EXPECT_FALSE(QFileInfo::exists(path(QString::fromLatin1(name))));
        EXPECT_EQ(pages.size(), 2u);
    }
}

// Comments cannot be kept in TIFF or image files: one warning, the file written all the same;
// more than one page for an image format is refused.
TEST_F(PageWriterTest, CommentWarningAndSingleImages)
{
    TImageItemList commented;
    commented.push_back(pageItem(600, 300, "png"));
    commented[0]->Comment = QStringLiteral("Notiz");
    ASSERT_TRUE(write(QStringLiteral("Notiz.tif"), commented));
    EXPECT_EQ(dialogTexts(), QStringList{"Kommentare können in diesem Format nicht gespeichert werden."});
    EXPECT_EQ(tiffPages(path(QStringLiteral("Notiz.tif"))).size(), 1);

    TImageItemList three;
    for (const int width : {600, 700, 800})
        three.push_back(pageItem(width, 300, "png"));
    try {
        write(QStringLiteral("Drei.jpg"), three);
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("In diesem Format können nur einzelne Bilder gespeichert werden."));
    }
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Drei.jpg"))));
    EXPECT_EQ(three.size(), 3u);

    // The single image is recognised by the engine itself.
    TImageItemList one;
    one.push_back(pageItem(1200, 300, "png", false, kNoImageFrame, QStringLiteral("Rechnung")));
    ASSERT_TRUE(write(QStringLiteral("Eins.jpg"), one, true));
    QImage image(path(QStringLiteral("Eins.jpg")), "JPG");
    EXPECT_EQ(image.size(), QSize(1200, 300));
    QString words;
    LoadExtractedText(ExtractedTextFileName(path(QStringLiteral("Eins.jpg")), false), words);
    EXPECT_TRUE(words.contains(QStringLiteral(".rechnung."))) << words.toStdString();
}

// A failed outside OCR program is shown with its help topic; the file stays as written.
TEST_F(PageWriterTest, FailedOutsideOcrIsShown)
{
    config().OcrSoftware = ocrExeName;
    config().OcrExeName = path(QStringLiteral("fehlt.sh"));
    TImageItemList pages;
    pages.push_back(pageItem(600, 300, "png"));
    ASSERT_TRUE(write(QStringLiteral("Aussen.pdf"), pages, true));
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].text, "OCR konnte nicht ausgeführt werden.\n" + config().OcrExeName);
    EXPECT_EQ(ui.dialogs()[0].helpContext, kExternalOcrHelpTopic);
    EXPECT_EQ(test::pdfPageTexts(path(QStringLiteral("Aussen.pdf"))), QStringList{""});
}

}  // namespace
}  // namespace zv
