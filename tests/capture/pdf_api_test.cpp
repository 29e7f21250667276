/*
 * Runs the PdfApi functions against small PDFs that the tests write into their own folder, and
 * checks return values, files left on disk and error texts. The document tests use three-page text
 * PDFs whose information entries are chosen per test; the split tests use stacks of page images
 * with barcodes. Pages are recognisable by their text or their width, so a result can be traced
 * back to its source pages. The split fixture builds on the general one and shares its helpers.
 * Reading properties answers unreadable files with empty results, while writing, extracting and
 * splitting raise an error with a German message.
 */
#include "capture/pdf/pdf_api.h"

#include <set>
#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTimeZone>

#include "capture/text/text_hooks.h"
#include "database/doc_file_attributes.h"
#include "foundation/date_text.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_paths.h"
#include "scanning/frames/pdf_document_info.h"
#include "tests/capture/pdf_test_files.h"
#include "tests/capture/text_support.h"
#include "tests/scanning/page_images.h"
#include "tests/scanning/pdf_pages.h"
#include "tests/support/error_message.h"

namespace zv {
namespace {

// Serves both as the text drawn into the barcode and as the text searched for. The match is exact
// in letter case: a stack marked "Trennblatt" is not split.
const QString kSeparator = QStringLiteral("TRENNBLATT");

class PdfApiTest : public test::TextTest {
protected:
    // Raw file content, used to show that a call left a file unchanged byte for byte, and to read
    // the PDF header.
    static QByteArray bytesOf(const QString& fileName)
    {
        QByteArray bytes;
        ReadFileToAnsiString(fileName, bytes);
        return bytes;
    }

    // A PDF of text pages with the information entries (name without slash, value).
    QString infoPdf(const QString& name, const std::vector<std::pair<QString, QString>>& information)
    {
        // The page count of three is relied on elsewhere: in the expected maximum "(3)" of the
        // text test, in PageCount and after saving properties. The entries are added to the
        // finished file, so it has to be written first. A second call with the same name replaces
        // the file.
        const QString fileName = path(name);
        test::writePdf(fileName, {QStringLiteral("Erste Seite"), QStringLiteral("Zweite Seite"), QStringLiteral("Dritte Seite")});
        test::addToPdf(fileName, {}, {}, information);
        return fileName;
    }
};

// ---------------------------------------------------------------- document information

TEST_F(PdfApiTest, GetDocumentPropertyReadsTheTable)
{
    // The keywords mix the line ends on purpose: "\r\n" and "\n" each become one blank, and the
    // "\r" at the end disappears, which gives "eins zwei drei".
    const QString file = infoPdf(QStringLiteral("info.pdf"), {
                                                                 {QStringLiteral("Title"), QStringLiteral("Rechnung März")},
                                                                 {QStringLiteral("Author"), QStringLiteral("Maria")},
                                                                 {QStringLiteral("Subject"), QStringLiteral("Betreff")},
                                                                 {QStringLiteral("Keywords"), QStringLiteral("eins\r\nzwei\ndrei\r")},
                                                                 {QStringLiteral("Creator"), QStringLiteral("Schreiber 2")},
                                                                 {QStringLiteral("Producer"), QStringLiteral("Erzeuger")},
                                                                 {QStringLiteral("CreationDate"), QStringLiteral("D:20240131120000Z")},
                                                                 {QStringLiteral("ModDate"), QStringLiteral("D:20240201083015+02'00'")},
                                                             });
    // Taken after the entries were added, because the size and the version below are compared with
    // the finished file.
    const QByteArray bytes = bytesOf(file);
    // The stamps are given in UTC and converted to local time, so the expected text is right in
    // whatever time zone the test runs.
    const QString created = DateTimeToText(QDateTime(QDate(2024, 1, 31), QTime(12, 0), QTimeZone::utc()).toLocalTime());
    // 08:30:15 at an offset of +02'00' is 06:30:15 UTC.
    const QString modified = DateTimeToText(QDateTime(QDate(2024, 2, 1), QTime(6, 30, 15), QTimeZone::utc()).toLocalTime());
    // Names match in any letter case. The PDF entry Creator is reached as "application", while
    // "creator" itself is as unknown as "Seiten" or an empty name and gives an empty text.
    // "filename" returns the path exactly as passed in.
    const struct {
        const char* name;
        QString value;
    } cases[] = {
        {"Title", QStringLiteral("Rechnung März")},
        {"title", QStringLiteral("Rechnung März")},
        {"TITLE", QStringLiteral("Rechnung März")},
        {"author", QStringLiteral("Maria")},
        {"subject", QStringLiteral("Betreff")},
        {"keywords", QStringLiteral("eins zwei drei")},
        {"application", QStringLiteral("Schreiber 2")},
        {"producer", QStringLiteral("Erzeuger")},
        {"creationdate", created},
        {"ModificationDate", modified},
        {"filename", file},
        {"filesize", QString::number(bytes.size())},
        {"version", QString::fromLatin1(bytes.mid(5, 3))},
        {"creator", QString()},
        {"Seiten", QString()},
        {"", QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PdfApi::GetDocumentProperty(file, QString::fromLatin1(c.name)), c.value) << c.name;
    // Confirms what the version case above builds on: the header mark takes five characters, so
    // the three from index 5 are the version.
    EXPECT_EQ(bytes.left(5), "%PDF-");

    // Dates in the shorter forms the PDF date syntax allows; without a zone the time is local.
    const struct {
        // Parts left out fall back to the first month, the first day and midnight, and the "D:"
        // prefix may be missing. An offset is subtracted to reach UTC: 12:00 at +01'00 is 11:00,
        // and 12:00 at -0530 is 17:30.
        const char* entry;
        // An invalid stamp stands for an empty property. It is used for month 13 and for text that
        // is no date: the raw entry is not handed through.
        QDateTime stamp;
    } dates[] = {
        {"D:2024", QDateTime(QDate(2024, 1, 1), QTime(0, 0))},
        {"D:20240131", QDateTime(QDate(2024, 1, 31), QTime(0, 0))},
        {"20240131120000", QDateTime(QDate(2024, 1, 31), QTime(12, 0))},
        {"D:20240131120000+01'00", QDateTime(QDate(2024, 1, 31), QTime(11, 0), QTimeZone::utc())},
        {"D:20240131120000-0530", QDateTime(QDate(2024, 1, 31), QTime(17, 30), QTimeZone::utc())},
        {"D:20241331", QDateTime()},
        {"keine Zeit", QDateTime()},
    };
    for (const auto& d : dates) {
        // The same file is rewritten in each round, so just the one date entry under test is in
        // it.
        const QString dated = infoPdf(QStringLiteral("datum.pdf"), {{QStringLiteral("CreationDate"), QString::fromLatin1(d.entry)}});
        EXPECT_EQ(PdfApi::GetDocumentProperty(dated, QStringLiteral("creationdate")),
                  d.stamp.isValid() ? DateTimeToText(d.stamp.toLocalTime()) : QString())
            << d.entry;
    }
}

// Reading properties does not raise. The three files cover the ways to fail: absent, broken behind
// a valid header, and locked with a password.
TEST_F(PdfApiTest, AnUnreadableFileGivesNothing)
{
    const QString damaged = makeFile(QStringLiteral("kaputt.pdf"), "%PDF-1.4\nkein PDF");
    const QString locked = infoPdf(QStringLiteral("geschuetzt.pdf"), {{QStringLiteral("Title"), QStringLiteral("Geheim")}});
    // Encrypts the file in place after the title was set, so there is a real title that must not
    // come out without the password.
    test::encryptPdf(locked, QStringLiteral("kennwort"));
    for (const QString& file : {path(QStringLiteral("fehlt.pdf")), damaged, locked}) {
        EXPECT_EQ(PdfApi::GetDocumentProperty(file, QStringLiteral("title")), QString()) << file.toStdString();
        // Even the file name is empty, though the caller has just passed it: a property is
        // answered only once the document could be opened.
        EXPECT_EQ(PdfApi::GetDocumentProperty(file, QStringLiteral("filename")), QString()) << file.toStdString();
        // The entry put in beforehand shows that a failed call neither clears the list nor appends
        // blank lines to it.
        QStringList list{QStringLiteral("vorher")};
        PdfApi::GetDocumentProperties(file, list, false);
        EXPECT_EQ(list, QStringList{QStringLiteral("vorher")}) << file.toStdString();
    }
}

// The four lines, also through the hook the archive calls on its task thread.
TEST_F(PdfApiTest, GetDocumentPropertiesGivesFourLines)
{
    // Author and Subject are left out and Creator is added, to show that missing entries still get
    // their line and that others do not appear.
    const QString file = infoPdf(QStringLiteral("info.pdf"), {{QStringLiteral("Title"), QStringLiteral("Titel")},
                                                              {QStringLiteral("Keywords"), QStringLiteral("a\nb")},
                                                              {QStringLiteral("Creator"), QStringLiteral("nicht dabei")}});
    QStringList named{QStringLiteral("vorher")};
    // With false each line is "name=value", appended behind what the list already holds. The order
    // is fixed: Author, Title, Subject, Keywords.
    PdfApi::GetDocumentProperties(file, named, false);
    EXPECT_EQ(named, (QStringList{QStringLiteral("vorher"), QStringLiteral("Author="), QStringLiteral("Title=Titel"),
                                  QStringLiteral("Subject="), QStringLiteral("Keywords=a b")}));

    // Has to be created before the hooks are installed, so that it can put back the state from
    // before this test.
    test::RestoreInstallPoints restore{"DocFileHooks"};
    InstallTextExtractionHooks();
    QStringList values;
    // With true the lines are bare values, so a caller can tell them apart by position alone; that
    // is why absent entries come as empty strings. The thread writes to a local list, which is
    // read only after join.
    std::thread worker([&] { DocFileHooks().PdfApi.GetDocumentProperties(file, values, true); });
    worker.join();
    EXPECT_EQ(values, (QStringList{QString(), QStringLiteral("Titel"), QString(), QStringLiteral("a b")}));
}

// Saving changes the named entries in place and leaves the others and the pages alone.
TEST_F(PdfApiTest, SetDocumentPropertiesZeApiSetsTheSixEntries)
{
    const QString file = infoPdf(QStringLiteral("info.pdf"), {{QStringLiteral("Title"), QStringLiteral("Alt")},
                                                              {QStringLiteral("Subject"), QStringLiteral("bleibt")}});
    // Write protection is set on purpose: saving has to work in spite of it and the file has to be
    // protected again afterwards.
    SetFileReadOnly(file, true, false);
    // The first element is the command itself, and the assignments follow. Each is divided at its
    // first equals sign, so "AUTHOR=Maria=Chefin" stores "Maria=Chefin". The unknown name and the
    // entry without an equals sign are passed over and do not make the call fail.
    const QStringList commands{QStringLiteral("olesetsummaryinformation"), QStringLiteral("Title=Neu"),
                               QStringLiteral("AUTHOR=Maria=Chefin"), QStringLiteral("application=Zevara Test"),
                               QStringLiteral("Producer=Erzeuger"), QStringLiteral("keywords=x y"),
                               QStringLiteral("Seiten=3"), QStringLiteral("ohne Gleichheitszeichen")};
    EXPECT_TRUE(PdfApi::SetDocumentPropertiesZeAPI(file, commands));
    EXPECT_TRUE(IsFileReadOnly(file));
    const struct {
        const char* name;
        const char* value;
    } cases[] = {
        {"title", "Neu"},          {"author", "Maria=Chefin"}, {"application", "Zevara Test"},
        {"producer", "Erzeuger"}, {"keywords", "x y"},        {"subject", "bleibt"},
    };
    // Subject is not among the commands and must still read "bleibt".
    for (const auto& c : cases)
        EXPECT_EQ(PdfApi::GetDocumentProperty(file, QString::fromLatin1(c.name)), QString::fromUtf8(c.value)) << c.name;
    EXPECT_EQ(test::pdfPageTexts(file).size(), 3);

    // Only unknown names, and a known one in the command line itself: nothing is saved.
    const QByteArray before = bytesOf(file);
    // "title=Befehl" stands in the place of the command and is therefore not taken as an
    // assignment. With nothing left to set the result is false, and the byte comparison shows that
    // the file was not even rewritten.
    EXPECT_FALSE(PdfApi::SetDocumentPropertiesZeAPI(
        file, {QStringLiteral("title=Befehl"), QStringLiteral("Seiten=4"), QStringLiteral("Datum=heute")}));
    EXPECT_EQ(bytesOf(file), before);

    // A file that cannot be opened raises here, whereas false means that there was nothing to set.
    EXPECT_EQ(test::errorOf([&] { PdfApi::SetDocumentPropertiesZeAPI(path(QStringLiteral("fehlt.pdf")), commands); }),
              QStringLiteral("%1 konnte nicht geöffnet werden.").arg(path(QStringLiteral("fehlt.pdf"))));
}

// ---------------------------------------------------------------- text and images

TEST_F(PdfApiTest, ExtractDocumentTextOfTheListedPages)
{
    const QString file = infoPdf(QStringLiteral("text.pdf"), {});
    const QString crLf = QStringLiteral("\r\n");
    const QString first = QStringLiteral("Erste Seite");
    const QString second = QStringLiteral("Zweite Seite");
    const QString third = QStringLiteral("Dritte Seite");
    // An empty page list means the whole document. A line end follows each page, the last one too.
    EXPECT_EQ(PdfApi::ExtractDocumentText(file, {}), first + crLf + second + crLf + third + crLf);
    // Page numbers count from 1, and the text comes in the order of the list, not of the document.
    EXPECT_EQ(PdfApi::ExtractDocumentText(file, {3, 1}), third + crLf + first + crLf);
    // One number beyond the end fails the whole call, although page 1 could have been read. The
    // message gives the page count as the maximum.
    EXPECT_EQ(test::errorOf([&] { PdfApi::ExtractDocumentText(file, {1, 4}); }),
              QStringLiteral("Listenindex überschreitet das Maximum (3)."));
    EXPECT_EQ(test::errorOf([&] { PdfApi::ExtractDocumentText(path(QStringLiteral("fehlt.pdf")), {}); }),
              QStringLiteral("%1 konnte nicht geöffnet werden.").arg(path(QStringLiteral("fehlt.pdf"))));
}

TEST_F(PdfApiTest, ExtractImagesSavesBitmaps)
{
    // Page 1 one JPEG image, page 2 two images, page 3 one image that cannot be decoded before
    // one that can, page 4 none.
    const QImage jpeg = test::markedImage(80, 60);
    const QImage grey = test::markedImage(50, 40);
    const QImage mono = test::markedImage(64, 32);
    const QString file = path(QStringLiteral("bilder.pdf"));
    const auto page = [](std::vector<test::PdfTestImage> images) {
        test::PdfTestPage page;
        // Looks at the images before they are moved in the next line; the other way round the
        // check would see a moved-from vector.
        page.text = images.empty() ? QStringLiteral("Text") : QString();
        page.images = std::move(images);
        return page;
    };
    test::writeTestPdf(file, {
                                 page({{jpeg, test::PdfImageKind::Jpeg}}),
                                 page({{grey, test::PdfImageKind::Grey}, {mono, test::PdfImageKind::Mono}}),
                                 page({{grey, test::PdfImageKind::Undecodable}, {mono, test::PdfImageKind::Mono}}),
                                 page({}),
                             });
    const struct {
        // Page 0 means all pages. A page without images and a page beyond the end (7 of 4) both
        // give an empty result, not an error.
        int page;
        // Applies per page, not per document: with page 0 there is one file for each page that has
        // a usable image. The number behind the underscore counts saved images, so on page 3 the
        // image after the undecodable one gets 001.
        bool onlyFirst;
        QStringList names;
    } cases[] = {
        {0, false, {"~pdfimg00001_001.bmp", "~pdfimg00002_001.bmp", "~pdfimg00002_002.bmp", "~pdfimg00003_001.bmp"}},
        {2, false, {"~pdfimg00002_001.bmp", "~pdfimg00002_002.bmp"}},
        {0, true, {"~pdfimg00001_001.bmp", "~pdfimg00002_001.bmp", "~pdfimg00003_001.bmp"}},
        {4, false, {}},
        {7, false, {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A folder for each case keeps names from colliding, which would change them. The slash at
        // the end is needed because file names are appended to the folder directly.
        const QString folder = path(QStringLiteral("ziel%1/").arg(++n));
        QDir().mkpath(folder);
        QStringList expected;
        for (const QString& name : c.names)
            expected << folder + name;
        EXPECT_EQ(PdfApi::ExtractImages(file, folder, c.page, c.onlyFirst), expected.join(QStringLiteral("\r\n"))) << n;
        // The listing is sorted by name like the expected names, and it also reveals stray or
        // hidden files beside the images.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), c.names) << n;
    }
    // The first case saved all images here, so this folder holds the files checked below.
    const QString folder = path(QStringLiteral("ziel1/"));
    const struct {
        const char* name;
        QSize size;
    } images[] = {{"~pdfimg00001_001.bmp", jpeg.size()}, {"~pdfimg00002_002.bmp", mono.size()}};
    for (const auto& image : images) {
        // "BM" opens a Windows bitmap file; the test makes sure that the format fits the extension
        // and not just that Qt can load the image.
        EXPECT_EQ(bytesOf(folder + QLatin1String(image.name)).left(2), "BM") << image.name;
        EXPECT_EQ(QImage(folder + QLatin1String(image.name)).size(), image.size) << image.name;
    }
    // Bitmap rows are usually stored from the bottom up, so a mistake in the row order would show
    // as an image on its head.
    EXPECT_TRUE(test::isUpright(QImage(folder + QStringLiteral("~pdfimg00001_001.bmp"))));

    // A name that is taken gets a number; the file there stays.
    EXPECT_EQ(PdfApi::ExtractImages(file, folder, 1, true), folder + QStringLiteral("~pdfimg00001_0011.bmp"));
    EXPECT_EQ(QImage(folder + QStringLiteral("~pdfimg00001_001.bmp")).size(), jpeg.size());

    EXPECT_EQ(test::errorOf([&] { PdfApi::ExtractImages(path(QStringLiteral("fehlt.pdf")), folder, 0, false); }),
              QStringLiteral("%1 konnte nicht geöffnet werden.").arg(path(QStringLiteral("fehlt.pdf"))));
}

// ---------------------------------------------------------------- split

// A page image 600 x 300 pixels, with a Code 128 barcode in its upper half when text is given.
QImage barcodePage(const QString& text)
{
    // The barcode spans 50 to 550 across and 10 to 130 down. In percent of the page it ends at
    // about 43 from the top, which the search area test depends on.
    QImage page(600, 300, QImage::Format_RGB32);
    page.fill(Qt::white);
    if (!text.isEmpty())
        test::drawBarcode(page, "Code128", text, QRect(50, 10, 500, 120));
    return page;
}

// Adds stacks of scanned pages to the fixture. The page width carries the page number, so the
// origin of a page stays readable after it was copied into a part.
class PdfSplitTest : public PdfApiTest {
protected:
    // A PDF of `count` pages, page k (from 1) 200 + k points wide holding one grey image, with the
    // separator barcode on the pages named (in the text given).
    QString stackPdf(const QString& name, int count, const std::set<int>& separators,
                     const QString& separatorText = kSeparator)
    {
        std::vector<test::PdfTestPage> pages;
        // Separators are named by page number, so the count starts at 1; page 3 becomes 203 points
        // wide.
        for (int k = 1; k <= count; ++k)
            pages.push_back({{{barcodePage(separators.count(k) ? separatorText : QString()), test::PdfImageKind::Grey}},
                             {},
                             0,
                             QSizeF(200 + k, 100)});
        const QString fileName = path(name);
        test::writeTestPdf(fileName, pages);
        return fileName;
    }

    // The part name of the source for the range.
    QString part(const QString& source, const QString& range) const
    {
        // Cuts off the four characters of ".pdf": "stapel.pdf" with the range "2-3" becomes
        // "stapel_Split_2-3.pdf".
        return source.chopped(4) + QStringLiteral("_Split_") + range + QStringLiteral(".pdf");
    }

    // The pages of each file, by their widths less 200.
    static QList<QList<int>> pagesOf(const QStringList& files)
    {
        QList<QList<int>> pages;
        for (const QString& file : files) {
            QList<int> numbers;
            for (const int width : test::pdfPageWidths(file))
                numbers << width - 200;
            // One list per file, in the order of the files: widths 202 and 203 become {2, 3}. This
            // checks content as well as names.
            pages << numbers;
        }
        return pages;
    }
};

TEST_F(PdfSplitTest, SplitsAtTheSeparatorPages)
{
    // Separator pages are dropped from the parts. One at the start or the end, or two in a row,
    // makes no empty part: six pages with separators 1 and 4 give 2-3 and 5-6. The last two cases
    // find no separator, one having none and the other differing in letter case.
    const struct {
        int pages;
        std::set<int> separators;
        QString separatorText;
        // The same stack is split with 0 and with 200 and must give the same parts.
        int dpi;
        bool result;
        QStringList ranges;           // of the parts; none: the files are those named below
        QList<QList<int>> partPages;  // the source pages of each part
    } cases[] = {
        {3, {2}, kSeparator, 0, true, {"1", "3"}, {{1}, {3}}},
        {3, {2}, kSeparator, 200, true, {"1", "3"}, {{1}, {3}}},
        {6, {1, 4}, kSeparator, 0, true, {"2-3", "5-6"}, {{2, 3}, {5, 6}}},
        {4, {4}, kSeparator, 0, true, {"1-3"}, {{1, 2, 3}}},
        {5, {2, 3}, kSeparator, 0, true, {"1", "4-5"}, {{1}, {4, 5}}},
        {3, {}, kSeparator, 0, false, {}, {}},
        {3, {2}, QStringLiteral("Trennblatt"), 0, false, {}, {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A source name for each case is necessary, since a successful split deletes its source
        // and leaves parts named after it.
        const QString source = stackPdf(QStringLiteral("stapel%1.pdf").arg(++n), c.pages, c.separators, c.separatorText);
        // Unlike the property list, this list is cleared: the old entry must be gone, and it stays
        // empty when no separator was found.
        QStringList files{QStringLiteral("vorher")};
        EXPECT_EQ(PdfApi::SplitDocument(source, QStringLiteral("Code128"), kSeparator, kNoImageFrame, c.dpi, true, files),
                  c.result)
            << n;
        QStringList expected;
        for (const QString& range : c.ranges)
            expected << part(source, range);
        EXPECT_EQ(files, expected) << n;
        EXPECT_EQ(pagesOf(files), c.partPages) << n;
        // The call asks for the source to be deleted, which happens only when the split succeeded.
        EXPECT_EQ(QFileInfo::exists(source), !c.result) << n;
    }
    EXPECT_TRUE(workLeftovers().isEmpty()) << workLeftovers().join(u' ').toStdString();
    EXPECT_TRUE(ui.progressWindows().empty());
}

// Separator pages only: no part, false, and the source as the only file, kept.
TEST_F(PdfSplitTest, OnlySeparatorsLeaveTheSource)
{
    const QString source = stackPdf(QStringLiteral("stapel.pdf"), 2, {1, 2});
    QStringList files;
    // Deleting the source is requested here as well, but without a part its pages would be lost,
    // so it stays. The list names the source, whereas it is empty for a stack without separators.
    EXPECT_FALSE(PdfApi::SplitDocument(source, QStringLiteral("Code128"), kSeparator, kNoImageFrame, 0, true, files));
    EXPECT_EQ(files, QStringList{source});
    EXPECT_TRUE(QFileInfo::exists(source));
}

TEST_F(PdfSplitTest, PartsCarryTheProgramsEntriesAndFreeNames)
{
    const QString source = stackPdf(QStringLiteral("stapel.pdf"), 3, {2});
    // Occupies the name of the first part before the split.
    const QString taken = makeFile(QStringLiteral("stapel_Split_1.pdf"), "alt");
    QStringList files;
    // Stops the test on failure, because files.at(0) below needs at least one part.
    ASSERT_TRUE(PdfApi::SplitDocument(source, QStringLiteral("Code128"), kSeparator, kNoImageFrame, 0, false, files));
    // "11" is the range "1" with a 1 appended to get a free name, not page 11. The second part
    // keeps its normal name.
    EXPECT_EQ(files, (QStringList{part(source, QStringLiteral("11")), part(source, QStringLiteral("3"))}));
    EXPECT_EQ(bytesOf(taken), "alt");
    EXPECT_TRUE(QFileInfo::exists(source));
    // The expected texts come from the function itself, which would not notice an unsuitable
    // value; the last two checks therefore pin down pieces of them.
    const TPdfCreatorTexts texts = PdfCreatorTexts();
    EXPECT_EQ(PdfApi::GetDocumentProperty(files.at(0), QStringLiteral("author")), texts.Author);
    EXPECT_EQ(PdfApi::GetDocumentProperty(files.at(0), QStringLiteral("application")), texts.Creator);
    EXPECT_EQ(PdfApi::GetDocumentProperty(files.at(0), QStringLiteral("producer")), QStringLiteral("Zevara Ixa (dx)"));
    EXPECT_EQ(PdfApi::GetDocumentProperty(files.at(0), QStringLiteral("title")), QString());
    EXPECT_TRUE(texts.Author.contains(QStringLiteral("maria"))) << texts.Author.toStdString();
    EXPECT_TRUE(texts.Creator.startsWith(QStringLiteral("Zevara "))) << texts.Creator.toStdString();
}

// The search area in percent of the page: the barcode lies in the upper half.
TEST_F(PdfSplitTest, SearchesOnlyTheArea)
{
    const struct {
        // Left, top, right and bottom. On the 600 by 300 pixel page a bottom of 50 is pixel 150,
        // below the barcode's end at 130. A top of 55 starts at 165 and misses it, and a left of
        // 50 starts at 300 and cuts it in two, so it cannot be read.
        TRect area;
        bool separates;
    } cases[] = {
        {{0, 0, 100, 50}, true},
        {{0, 55, 100, 100}, false},
        {{50, 0, 100, 100}, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString source = stackPdf(QStringLiteral("stapel%1.pdf").arg(++n), 3, {2});
        QStringList files;
        EXPECT_EQ(PdfApi::SplitDocument(source, QStringLiteral("Code128"), kSeparator, c.area, 0, false, files), c.separates)
            << n;
    }
}

TEST_F(PdfSplitTest, MoreThanNinePagesShowProgress)
{
    // Nine and ten pages lie on either side of the limit: the window appears from ten on.
    const QString nine = stackPdf(QStringLiteral("neun.pdf"), 9, {5});
    QStringList files;
    EXPECT_TRUE(PdfApi::SplitDocument(nine, QStringLiteral("Code128"), kSeparator, kNoImageFrame, 0, false, files));
    EXPECT_TRUE(ui.progressWindows().empty());

    const QString ten = stackPdf(QStringLiteral("zehn.pdf"), 10, {5});
    EXPECT_TRUE(PdfApi::SplitDocument(ten, QStringLiteral("Code128"), kSeparator, kNoImageFrame, 0, false, files));
    // Stops the test here if there is no window, since front() on an empty list is undefined.
    ASSERT_EQ(ui.progressWindows().size(), 1u);
    const test::ProgressRecord& window = *ui.progressWindows().front();
    EXPECT_EQ(window.request.topText, QStringLiteral("Stapeltrennung"));
    EXPECT_EQ(window.request.maximum, 10);
    EXPECT_TRUE(window.request.showCancelButton);
    // The source name is shown twice, then one label per part with its page range. The separator
    // page 5 is in neither range.
    EXPECT_EQ(window.bottomLabels,
              (QStringList{ten, ten, QStringLiteral("Seite(n): 1-4"), QStringLiteral("Seite(n): 6-10")}));
    EXPECT_EQ(window.positions.back(), 10);
}

TEST_F(PdfSplitTest, CancelDeletesTheParts)
{
    // Ten pages are needed to get a window that can be cancelled. With the separator on page 2 the
    // first part would be page 1.
    const QString source = stackPdf(QStringLiteral("stapel.pdf"), 10, {2});
    // Answers the third check for a cancel with yes, so the call breaks off midway.
    ui.cancelProgressAtCheck(3);
    QStringList files;
    EXPECT_FALSE(PdfApi::SplitDocument(source, QStringLiteral("Code128"), kSeparator, kNoImageFrame, 0, true, files));
    // A cancelled split looks to the caller like one without parts: false, with the source as the
    // only file. It is kept although its deletion was requested.
    EXPECT_EQ(files, QStringList{source});
    EXPECT_TRUE(QFileInfo::exists(source));
    EXPECT_FALSE(QFileInfo::exists(part(source, QStringLiteral("1"))));
    EXPECT_TRUE(workLeftovers().isEmpty()) << workLeftovers().join(u' ').toStdString();
}

TEST_F(PdfSplitTest, BadInputRaises)
{
    const QString source = stackPdf(QStringLiteral("stapel.pdf"), 2, {2});
    const QString missing = path(QStringLiteral("fehlt.pdf"));
    // The old entry shows that the list is already cleared when the error is raised.
    QStringList files{QStringLiteral("vorher")};
    // An empty search text is refused even though the file itself could be split.
    EXPECT_EQ(test::errorOf([&] {
                  PdfApi::SplitDocument(source, QStringLiteral("Code128"), QString(), kNoImageFrame, 0, false, files);
              }),
              QStringLiteral("Split PDF: \"BarCode Text\" ist leer"));
    EXPECT_TRUE(files.isEmpty());
    EXPECT_EQ(test::errorOf([&] {
                  PdfApi::SplitDocument(missing, QStringLiteral("Code128"), kSeparator, kNoImageFrame, 0, false, files);
              }),
              QStringLiteral("%1 konnte nicht geöffnet werden.").arg(missing));
}

TEST_F(PdfApiTest, TheLoadedDocument)
{
    PdfApi::TPdfApiDocument document;
    // A document that has not loaded anything can be asked for its page count and says 0.
    EXPECT_EQ(document.PageCount(), 0);
    document.LoadFromFile(infoPdf(QStringLiteral("text.pdf"), {}));
    EXPECT_EQ(document.PageCount(), 3);
    const QString damaged = makeFile(QStringLiteral("kaputt.pdf"), "%PDF-1.4\nkein PDF");
    // The failed load also gives up the document held before: the count falls from 3 to 0 and does
    // not keep the old pages.
    EXPECT_EQ(test::errorOf([&] { document.LoadFromFile(damaged); }),
              QStringLiteral("%1 konnte nicht geöffnet werden.").arg(damaged));
    EXPECT_EQ(document.PageCount(), 0);
    // The object can be used again after a failed load.
    document.LoadFromFile(infoPdf(QStringLiteral("text2.pdf"), {}));
    document.Close();
    EXPECT_EQ(document.PageCount(), 0);
}

}  // namespace
}  // namespace zv
