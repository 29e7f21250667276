/*
 * Builds real PDF reports from documents placed in a temporary disc fixture and reads them back
 * with Poppler, so the checks look at page text, page counts, links and pixel colours rather than
 * at the builder's internals. The tests add documents to the fixture, adjust the shared settings
 * and then build; the order matters, because a build reflects the settings and documents of that
 * moment. Saving and printing are checked with a builder that has already run its build.
 * Process-wide hooks, such as the contact owner source and the thumbnailer, are replaced for a
 * test and put back afterwards.
 */
#include "output/report/report_builder.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QScopeGuard>

#include <poppler-qt6.h>

#include "archive/contact_owner_data.h"
#include "forms/file_thumbnails.h"
#include "foundation/version.h"
#include "scanning/pages/image_io.h"
#include "tests/output/disc_support.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

// A picture file's bytes: the upper half in `top`, the lower half in `bottom`.
QByteArray twoColourPicture(const char* format, QColor top, QColor bottom)
{
    QImage image(40, 60, QImage::Format_RGB32);
    image.fill(bottom);
    // The painter is a temporary and ends with this statement; the image must have no active
    // painter when it is saved below.
    QPainter(&image).fillRect(0, 0, 40, 30, top);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray onePagePdf(QColor colour)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    painter.fillRect(QRect(0, 0, writer.width(), writer.height()), colour);
    // Ending the painter finishes the PDF. Without it the bytes would be copied into the return
    // value before the file's closing parts are written.
    painter.end();
    return bytes;
}

// Yields null when the bytes are no readable PDF. A fatal assertion is not possible in a function
// that returns a value, so the failure is recorded and callers that may go on must test the
// pointer.
std::unique_ptr<Poppler::Document> loadPdf(const QByteArray& bytes)
{
    auto document = Poppler::Document::loadFromData(bytes);
    EXPECT_TRUE(document);
    return document;
}

// One entry per page, so the size of the list serves as the page count too. An unreadable PDF
// gives an empty list.
QStringList pageTexts(const QByteArray& pdf)
{
    QStringList texts;
    auto document = loadPdf(pdf);
    if (!document)
        return texts;
    for (int p = 0; p < document->numPages(); ++p)
        texts << document->page(p)->text(QRectF());
    return texts;
}

// The colour of the page at the point given in millimetres from the left and from the top.
QColor colourAt(const QByteArray& pdf, int page, double xMm, double yMm)
{
    auto document = loadPdf(pdf);
    // At 72 dpi a pixel is one PDF point, so millimetres convert by 72 / 25.4: 45 mm becomes
    // int(127.56), pixel 127.
    const QImage image = document->page(page)->renderToImage(72, 72);
    return image.pixelColor(int(xMm * 72 / 25.4), int(yMm * 72 / 25.4));
}

// The wide margins let colours pass that JPEG compression or scaling has shifted a little from
// pure red or blue.
bool isReddish(QColor c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; }
bool isBluish(QColor c) { return c.blue() > 180 && c.red() < 90 && c.green() < 90; }

// Gives the tests a disc fixture, three report fields and a fixed contact owner. The owner source
// is global, so the one found in SetUp is kept and reinstalled in TearDown; otherwise later tests
// would see this address.
class ReportBuilderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(disc.ready());
        // Installing returns the source that was active before, which TearDown needs.
        m_owner = InstallContactOwnerDataSource([] {
            TContactOwnerData owner;
            owner.Firm = QStringLiteral("Beispiel Handel GmbH");
            owner.Street = QStringLiteral("Hafenstraße 7");
            owner.PostCode = QStringLiteral("20457");
            owner.City = QStringLiteral("Hamburg");
            return owner;
        });
        settings.headline = QStringLiteral("Dokumentbeschreibung");
        settings.fields = {{QStringLiteral("name"), QStringLiteral("Bezeichnung")},
                           {QStringLiteral("project"), QStringLiteral("Projekt")},
                           {QStringLiteral("docno"), QStringLiteral("Nummer")}};
    }
    void TearDown() override { InstallContactOwnerDataSource(m_owner); }

    // Uses a new builder for each call, so a test can change the settings between two builds and
    // compare the results. It also checks the builder's own page count against the pages Poppler
    // finds in the PDF.
    QByteArray build(const TReportSections& sections = {})
    {
        TReportBuilder builder(settings, sections);
        EXPECT_TRUE(builder.Build(disc.documents()));
        EXPECT_EQ(builder.PageCount(), int(pageTexts(builder.Pdf()).size()));
        return builder.Pdf();
    }

    test::DiscPlace disc;
    TReportSettings settings;

private:
    TContactOwnerDataSource m_owner;
};

// The 900 words are the value of a single field, too long for one page. Sender and footer must
// repeat on each page, while headline and caption belong to the first page and must not come back
// on continuation pages.
TEST_F(ReportBuilderTest, LongValueContinuesOnNewPagesUnderHeaderAndFooter)
{
    QStringList words;
    for (int i = 0; i < 900; ++i)
        words << QStringLiteral("wort%1").arg(i);
    disc.addDocument(1, QString(), QStringLiteral("a.txt"), "x", words.join(u' '));
    const QByteArray pdf = build();
    const QStringList pages = pageTexts(pdf);
    ASSERT_GE(pages.size(), 2);
    for (int p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Beispiel Handel GmbH")));
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Hafenstraße 7")));
        EXPECT_TRUE(pages[p].contains(QStringLiteral("20457 Hamburg")));
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Zevara Ixa %1.%2").arg(kVersionMajor).arg(kVersionMinor)));
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Seite %1").arg(p + 1)));
        // Comparing with p == 0 checks both directions: present on the first page, absent on the
        // later ones.
        EXPECT_EQ(pages[p].contains(QStringLiteral("Bezeichnung")), p == 0);
        EXPECT_EQ(pages[p].contains(QStringLiteral("Dokumentbeschreibung")), p == 0);
    }
    // Every word is printed once, in order, none lost at a page break.
    const QString all = pages.join(u' ');
    int at = 0;
    for (const QString& word : words) {
        // Searching from the previous hit makes a word that is out of order count as missing. The
        // \b marks keep wort1 from matching inside wort10. A missing word gives -1, which is below
        // any value of at.
        const int found = all.indexOf(QRegularExpression(QStringLiteral("\\b%1\\b").arg(word)), at);
        ASSERT_GE(found, at) << word.toStdString();
        at = found;
    }
    // The footer's program line links to the maker's site on every page.
    auto document = loadPdf(pdf);
    for (int p = 0; p < document->numPages(); ++p) {
        bool linked = false;
        for (const auto& link : document->page(p)->links())
            if (link->linkType() == Poppler::Link::Browse)
                linked = static_cast<Poppler::LinkBrowse*>(link.get())->url() == ProductWebAddress();
        EXPECT_TRUE(linked) << p;
    }
}

// The font size sets the line accounting: letters count as 10, a size below 2 as 2.
TEST_F(ReportBuilderTest, FontSizeTextDecidesThePageCount)
{
    QStringList words;
    for (int i = 0; i < 600; ++i)
        words << QStringLiteral("wort%1").arg(i);
    disc.addDocument(1, QString(), QStringLiteral("a.txt"), "x", words.join(u' '));
    // Changes the shared settings and builds the whole report again, so the results depend on the
    // font size text alone.
    const auto pagesFor = [this](const char* size) {
        settings.fontSizeText = QString::fromLatin1(size);
        return pageTexts(build()).size();
    };
    // The default comparison value: the text "ab" must give the same page count as 10, a larger
    // size more pages and a smaller one fewer.
    const auto ten = pagesFor("10");
    EXPECT_EQ(pagesFor("ab"), ten);
    EXPECT_GT(pagesFor("20"), ten);
    EXPECT_LT(pagesFor("6"), ten);
    EXPECT_GE(pagesFor("1"), 1);
    EXPECT_EQ(pagesFor("1"), pagesFor("2"));
}

// The first document has no project and the second has "Bau". With empty fields printed the
// caption "Projekt:" therefore appears twice, otherwise once. The page setting alone decides
// between two pages and one.
TEST_F(ReportBuilderTest, EmptyFieldsAndPageBreaksBetweenDocuments)
{
    disc.addDocument(1, QString(), QStringLiteral("a.txt"), "x", QStringLiteral("Erster Brief"));
    disc.addDocument(2, QStringLiteral("Bau"), QStringLiteral("b.txt"), "x", QStringLiteral("Zweiter Brief"));
    struct Case {
        bool printEmpty;
        bool pagePerDoc;
        int pages;
        int projectCaptions;
    };
    for (const Case& c : {Case{false, true, 2, 1}, Case{true, true, 2, 2}, Case{false, false, 1, 1}}) {
        SCOPED_TRACE(testing::Message() << c.printEmpty << c.pagePerDoc);
        settings.printEmptyFields = c.printEmpty;
        settings.newPagePerDoc = c.pagePerDoc;
        const QStringList pages = pageTexts(build());
        ASSERT_EQ(pages.size(), c.pages);
        EXPECT_EQ(pages.join(u' ').count(QStringLiteral("Projekt:")), c.projectCaptions);
        EXPECT_TRUE(pages.last().contains(QStringLiteral("Zweiter Brief")));
        EXPECT_TRUE(pages.first().contains(QStringLiteral("Erster Brief")));
    }
    // Many documents on shared pages: a document that finds fewer than 3 lines starts a page,
    // and every one is printed.
    for (int i = 3; i <= 40; ++i)
        disc.addDocument(i, QStringLiteral("P"), QStringLiteral("c.txt"), "x", QStringLiteral("Dok%1").arg(i));
    // Together with the two documents from above there are now 40, enough to overflow one page
    // without a forced break per document.
    settings.newPagePerDoc = false;
    const QStringList pages = pageTexts(build());
    EXPECT_GT(pages.size(), 1);
    for (int i = 3; i <= 40; ++i)
        EXPECT_TRUE(pages.join(u' ').contains(QStringLiteral("Dok%1").arg(i))) << i;
}

TEST_F(ReportBuilderTest, VersionsTasksAndProtocolSections)
{
    disc.addDocument(7, QStringLiteral("Bau"), QStringLiteral("a.txt"), "x", QStringLiteral("Vertrag"));
    TReportSections sections;
    // Records the document IDs the version callback is asked for. The callback holds a reference
    // to the list, so the same list shows what each later build requested.
    QList<int> asked;
    sections.versions = [&](int docID) {
        asked << docID;
        return QList<TReportVersion>{{1, QStringLiteral("Erste Fassung"), QStringLiteral("01.02.2026"),
                                      QStringLiteral("anna"), QStringLiteral("Notiz zur Fassung")}};
    };
    sections.tasks = [](int) {
        return QList<TReportTask>{{QStringLiteral("03.04.2026 10:00"), QStringLiteral("Vertrag prüfen")}};
    };
    sections.protocol = [](int) {
        return QList<TReportProtocolEntry>{{QStringLiteral("05.06.2026"), QStringLiteral("bernd"),
                                            QStringLiteral("23.0"), QStringLiteral("Datei geändert"),
                                            QStringLiteral("3")}};
    };
    settings.versions = settings.tasks = settings.protocol = true;
    QString text = pageTexts(build(sections)).join(u' ');
    EXPECT_EQ(asked, QList<int>{7});
    // PDF text extraction may return other spacing and line breaks than were printed, so both
    // sides are reduced to single spaces before they are compared. The literals hold umlauts and
    // are read as UTF-8.
    for (const char* expected : {"Dokumentversionen", "1: Erste Fassung", "Erstellt am 01.02.2026 von anna", "Aufgaben",
                                 "03.04.2026 10:00: Vertrag prüfen", "Protokoll", "05.06.2026  bernd, 23.0",
                                 "Datei geändert  (3)"})
        EXPECT_TRUE(text.simplified().contains(QString::fromUtf8(expected).simplified())) << expected;
    EXPECT_FALSE(text.contains(QStringLiteral("Notiz zur Fassung")));
    // The notes of a version follow only when the field "notes" is printed.
    settings.fields.append({QStringLiteral("Notes"), QStringLiteral("Notizen")});
    text = pageTexts(build(sections)).join(u' ');
    EXPECT_TRUE(text.contains(QStringLiteral("Notiz zur Fassung")));
    // Unchecked sections are not asked for.
    settings.versions = settings.tasks = settings.protocol = false;
    // The two builds above have filled the list; it must be empty again to prove that this build
    // asks for nothing.
    asked.clear();
    text = pageTexts(build(sections)).join(u' ');
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(text.contains(QStringLiteral("Aufgaben")));
}

// The preview images: pictures as they are, a PDF's first page, a thumbnail of any other file
// (turned by 180 degrees only when asked), nothing for a file that yields none.
TEST_F(ReportBuilderTest, PreviewImagesByKindOfFile)
{
    // Red above blue, the same as the thumbnail installed below, so an upright picture and an
    // upright thumbnail look alike.
    const QByteArray picture = twoColourPicture("JPEG", Qt::red, Qt::blue);
    disc.addDocument(1, {}, QStringLiteral("bild.jpg"), picture);
    disc.addDocument(2, {}, QStringLiteral("seite.pdf"), onePagePdf(Qt::red));
    disc.addDocument(3, {}, QStringLiteral("plan.dwg"), "drawing");
    disc.addDocument(4, {}, QStringLiteral("kaputt.pdf"), "%PDF-1.4 nothing");
    // A TIFF scan, coloured the other way round from the thumbnail so that a fallback shows.
    QImage scan(40, 60, QImage::Format_RGB32);
    scan.fill(Qt::red);
    QPainter(&scan).fillRect(0, 0, 40, 30, Qt::blue);
    QByteArray tiff;
    ASSERT_TRUE(TImageIO().Save(scan, QStringLiteral("tif"), tiff));
    disc.addDocument(5, {}, QStringLiteral("scan.tif"), tiff);
    // A picture that cannot be decoded gets the thumbnail.
    disc.addDocument(6, {}, QStringLiteral("kaputt.png"), "no picture");
    // Stands in for the system's thumbnails: red above blue in the requested size. A turn by 180
    // degrees swaps the halves, which makes the rotation visible in two sampled points.
    const FileThumbnailer previous = InstallFileThumbnailer([](const QString&, const QSize& size, QImage& image) {
        image = QImage(size, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QPainter(&image).fillRect(0, 0, size.width(), size.height() / 2, Qt::red);
        return true;
    });
    // The guard also runs when an ASSERT leaves the test early, so the fake does not stay
    // installed for other tests.
    const auto restore = qScopeGuard([&] { InstallFileThumbnailer(previous); });
    settings.image = true;
    settings.imageSizeIndex = 1;
    settings.imageSizeText = QStringLiteral("60x85mm");
    // Without fields and headline the sampled points do not depend on how much text a document
    // prints.
    settings.fields.clear();
    settings.headline.clear();
    for (bool rotate : {false, true}) {
        for (bool jpeg : {false, true}) {
            SCOPED_TRACE(testing::Message() << rotate << jpeg);
            settings.rotateThumbnail = rotate;
            settings.jpegImages = jpeg;
            const QByteArray pdf = build();
            // One page per document, so page index 0 to 5 stands for document 1 to 6. The check is
            // fatal because the colour samples below need those pages to exist.
            ASSERT_EQ(pageTexts(pdf).size(), 6);
            // The box: 15 mm from the left, its top 45 mm from the top of the page, 60 by 85 mm.
            const double upper = 45 + 20;
            const double lower = 45 + 65;
            // A JPEG keeps its orientation whether or not thumbnails are rotated.
            EXPECT_TRUE(isReddish(colourAt(pdf, 0, 45, upper)));
            EXPECT_TRUE(isBluish(colourAt(pdf, 0, 45, lower)));
            EXPECT_TRUE(isReddish(colourAt(pdf, 1, 45, upper)));
            EXPECT_TRUE(isReddish(colourAt(pdf, 1, 45, lower)));
            // The drawing is shown by its thumbnail, so its halves change places with the rotate
            // setting.
            EXPECT_TRUE((rotate ? isBluish : isReddish)(colourAt(pdf, 2, 45, upper)));
            EXPECT_TRUE((rotate ? isReddish : isBluish)(colourAt(pdf, 2, 45, lower)));
            // The broken PDF has no first page to show and leaves the paper white, without falling
            // back to the red and blue thumbnail.
            EXPECT_EQ(colourAt(pdf, 3, 45, upper), QColor(Qt::white));
            // Blue on top proves that the scan itself was decoded; the thumbnail would be red
            // there when not rotated.
            EXPECT_TRUE(isBluish(colourAt(pdf, 4, 45, upper)));
            EXPECT_TRUE(isReddish(colourAt(pdf, 4, 45, lower)));
            // The undecodable PNG follows the rotate setting like the drawing, since it shows the
            // thumbnail too.
            EXPECT_TRUE((rotate ? isBluish : isReddish)(colourAt(pdf, 5, 45, upper)));
            EXPECT_TRUE((rotate ? isReddish : isBluish)(colourAt(pdf, 5, 45, lower)));
        }
    }
}

TEST_F(ReportBuilderTest, APreviewPageBreakComesOnlyWithAnImage)
{
    // Documents whose file gives no image: a text file without thumbnail, a broken PDF.
    for (int id = 1; id <= 24; ++id)
        disc.addDocument(id, {}, id % 3 ? QStringLiteral("a.txt") : QStringLiteral("kaputt.pdf"), "x");
    // This thumbnailer reports failure for each file, so the text documents have no image either.
    const FileThumbnailer previous =
        InstallFileThumbnailer([](const QString&, const QSize&, QImage&) { return false; });
    const auto restore = qScopeGuard([&] { InstallFileThumbnailer(previous); });
    settings.newPagePerDoc = false;
    const auto pages = [&](bool image) {
        settings.image = image;
        return pageTexts(build());
    };
    // The baseline is the text of each page, not just the page count. Turning images on must leave
    // even the distribution of the text over the pages unchanged.
    const auto textOnly = pages(false);
    struct Case {
        int sizeIndex;
        QString sizeText;
    };
    // Too tall to follow any text on a page, and the automatic size.
    for (const Case& c : {Case{1, QStringLiteral("160x226mm")}, Case{0, QStringLiteral("Automatisch")}}) {
        SCOPED_TRACE(c.sizeText.toStdString());
        settings.imageSizeIndex = c.sizeIndex;
        settings.imageSizeText = c.sizeText;
        EXPECT_EQ(pages(true), textOnly);
    }
    // A picture still starts the page it needs.
    disc.addDocument(25, {}, QStringLiteral("bild.jpg"), twoColourPicture("JPEG", Qt::red, Qt::blue));
    settings.imageSizeIndex = 1;
    settings.imageSizeText = QStringLiteral("160x226mm");
    // The single picture adds exactly one page, although the 24 documents before it still add
    // none.
    EXPECT_EQ(pages(true).size(), pages(false).size() + 1);
}

TEST_F(ReportBuilderTest, CancelAfterADocumentGivesNoReport)
{
    disc.addDocument(1, {}, QStringLiteral("a.txt"), "x");
    disc.addDocument(2, {}, QStringLiteral("b.txt"), "x");
    TReportBuilder builder(settings, {});
    int calls = 0;
    // The callback returns true to cancel. It does so on its first call, after the first document,
    // so the second document is not reached and the count stays at 1.
    EXPECT_FALSE(builder.Build(disc.documents(), [&] { return ++calls == 1; }));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(builder.Pdf().isEmpty());
    // A new build starts again from the first document.
    calls = 0;
    // With two documents the counter ends at 2 and the limit of 5 is not reached, so the build
    // completes. The count also shows one call per document.
    EXPECT_TRUE(builder.Build(disc.documents(), [&] { return ++calls > 5; }));
    EXPECT_EQ(calls, 2);
}

TEST_F(ReportBuilderTest, FailedSaveOffersRetryAndOk)
{
    disc.addDocument(1, {}, QStringLiteral("a.txt"), "x");
    TReportBuilder builder(settings, {});
    ASSERT_TRUE(builder.Build(disc.documents()));
    // The folder "fehlt" does not exist yet, which makes the save fail until the test creates it.
    const QString target = disc.place.dir.filePath(QStringLiteral("fehlt/report.pdf"));
    test::ScriptedSeams ui;
    // The answers are used in order: Retry causes a second failed attempt and a second dialog, OK
    // ends the loop with false.
    ui.answer(mrRetry);
    ui.answer(mrOk);
    EXPECT_FALSE(builder.SaveWithRetry(target));
    ASSERT_EQ(ui.dialogs().size(), 2u);
    EXPECT_EQ(ui.dialogs()[0].text, QStringLiteral("Fehler beim Erstellen der Datei \"%1\".").arg(target));
    EXPECT_EQ(ui.dialogs()[0].defaultButton, TMsgDlgBtn::mbRetry);
    EXPECT_TRUE(ui.dialogs()[0].buttons.contains(TMsgDlgBtn::mbOK));
    EXPECT_FALSE(QFile::exists(target));
    // With nobody to answer, the default answer Retry must not keep the save going for ever.
    ui.allowUnscripted();
    EXPECT_FALSE(builder.SaveWithRetry(target));
    // The dialog list keeps growing over the calls: 2 scripted dialogs from above plus 20 from
    // this call, after which the save gives up by itself.
    EXPECT_EQ(ui.dialogs().size(), 22u);
    EXPECT_EQ(ui.dialogs().back().defaultButton, TMsgDlgBtn::mbRetry);
    ui.allowUnscripted(false);
    // Retry after the folder appeared saves.
    ui.answer(mrRetry);
    QDir().mkpath(QFileInfo(target).path());
    EXPECT_TRUE(builder.SaveWithRetry(target));
    // Reads the saved file back to show that it is a complete PDF with the report's one page.
    EXPECT_EQ(pageTexts([&] {
                  QFile f(target);
                  f.open(QIODevice::ReadOnly);
                  return f.readAll();
              }()).size(),
              1);
}

TEST_F(ReportBuilderTest, PrintsThePageRangeAsManyTimesAsCopies)
{
    for (int i = 1; i <= 3; ++i)
        disc.addDocument(i, {}, QStringLiteral("a.txt"), "x", QStringLiteral("Dokument%1").arg(i));
    TReportBuilder builder(settings, {});
    ASSERT_TRUE(builder.Build(disc.documents()));
    struct Case {
        int from, to, copies;
        QStringList pages;
    };
    // From, to and copies of 0 stand for the whole report once, here 3 pages. The range 2 to 3
    // with 2 copies gives 4 pages, with the range repeated as a whole.
    for (const Case& c : {Case{0, 0, 0, {"Seite 1", "Seite 2", "Seite 3"}}, Case{2, 3, 2, {"Seite 2", "Seite 3", "Seite 2", "Seite 3"}}}) {
        SCOPED_TRACE(c.from);
        const QString out = disc.place.dir.filePath(QStringLiteral("gedruckt.pdf"));
        // Removes the result of the previous case, so that an old file cannot pass for this case's
        // output.
        QFile::remove(out);
        QPrinter printer(QPrinter::ScreenResolution);
        // PDF output lets the print path run without a real printer and leaves a file to examine.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        ASSERT_TRUE(builder.Print(printer, QStringLiteral("Zevara: Report"), c.from, c.to, c.copies));
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        auto printed = loadPdf(bytes);
        ASSERT_TRUE(printed);
        ASSERT_EQ(printed->numPages(), c.pages.size());
        // Every printed page carries the report's ink.
        for (int p = 0; p < printed->numPages(); ++p) {
            // Grayscale8 holds one byte per pixel, so the scan lines can be read directly as
            // brightness. At 30 dpi the page is small enough to count pixel by pixel, and values
            // below 128 count as ink.
            const QImage page = printed->page(p)->renderToImage(30, 30).convertToFormat(QImage::Format_Grayscale8);
            int dark = 0;
            for (int r = 0; r < page.height(); ++r)
                for (int col = 0; col < page.width(); ++col)
                    dark += page.constScanLine(r)[col] < 128;
            EXPECT_GT(dark, 20) << p;
        }
        // Drawn as vector output, not as a picture of each page.
        EXPECT_FALSE(bytes.contains("/Subtype /Image"));
        EXPECT_EQ(printer.docName(), QStringLiteral("Zevara: Report"));
    }
}

}  // namespace
}  // namespace zv
