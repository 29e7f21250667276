#include <gtest/gtest.h>

#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "archive/ocr_hooks.h"
#include "capture/text/file_converter.h"
#include "capture/text/text_hooks.h"
#include "database/doc_file_attributes.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/zip_archive.h"
#include "tests/capture/pdf_test_files.h"
#include "tests/capture/text_support.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kNotConverted = QStringLiteral(" konnte zur Indexierung nicht in Textdatei konvertiert werden");

class FileConverterTest : public test::TextTest {
protected:
    // The error-log lines that say a file was not converted.
    QStringList notConvertedLines() const { return ui.errorLogLines().filter(kNotConverted); }
};

// Which files are supported and which routine reads each, in the order the tests are made:
// extensions compare without case, the first test that holds wins, and kinds without a routine
// of their own are read as unknown files.
TEST_F(FileConverterTest, SupportsAndDispatchByFileName)
{
    const struct {
        const char* name;
        bool supported;
        const char* routine;
    } cases[] = {
        {"brief", false, ""},
        {"brief.", false, "ConvertUnknown2Txt"},
        {"notiz.txt", true, "ConvertTxt2Txt"},
        {"karte.VCF", true, "ConvertTxt2Txt"},
        {"text.zefti", true, "ConvertTxt2Txt"},
        {"report.PDF", true, "ConvertPdf2Txt"},
        {"seite.htm", true, "ConvertHtml2Txt"},
        {"seite.html", true, "ConvertHtml2Txt"},
        {"data.XML", true, "ConvertXml2Txt"},
        {"notiz.enex", true, "ConvertXml2Txt"},
        {"archiv.mhtml", true, "ConvertMht2Txt"},
        {"brief.docx", true, "ConvertOpenXml2Txt"},
        {"folien.ppsx", true, "ConvertOpenXml2Txt"},
        {"brief.doc", true, "ConvertDoc2Txt"},
        {"brief.wpd", true, "ConvertWordPerfect2Txt"},
        {"post.eml", true, "ConvertEml2Txt"},
        {"brief.rtf", true, "ConvertRtf2Txt"},
        {"tabelle.xls", true, "ConvertXls2Txt"},
        {"post.msg", true, "ConvertMsg2Txt"},
        {"tabelle.ods", true, "ConvertOpenXml2Txt"},
        {"alt.sxw", true, "ConvertOpenXml2Txt"},
        {"plan.oxps", true, "ConvertXps2Txt"},
        {"paket.zip", true, "ConvertArchive2Txt"},
        {"paket.tgz", true, "ConvertArchive2Txt"},
        {"paket.cab", true, "ConvertArchive2Txt"},
        {"WINMAIL.DAT", true, "ConvertWinmailDat2Txt"},
        {"plan.dwg", true, "ExtractTxtFromDwg"},
        {"plan.dxf", true, "ConvertDxf2Txt"},
        {"foto.JPEG", true, "ConvertJpeg2Txt"},
        {"scan.tif", true, "ConvertTiff2Txt"},
        {"scan.tiff", true, "ConvertTiff2Txt"},
        {"grafik.wmf", true, "ConvertEmf2Txt"},
        {"bericht.qrp", true, "ConvertQrp2Txt"},
        {"buch.epub", true, "ConvertEPubToTxt"},
        {"bild.png", false, "ConvertUnknown2Txt"},
        {"bild.gif", false, "ConvertUnknown2Txt"},
        {"setup.exe", false, "ConvertUnknown2Txt"},
        {"daten.dat", false, "ConvertUnknown2Txt"},
    };
    for (const auto& c : cases) {
        const QString fileName = path(QString::fromUtf8(c.name));
        EXPECT_EQ(TFileConverter::Supports(fileName), c.supported) << c.name;
        EXPECT_EQ(TFileConverter::RoutineName(fileName), QString::fromUtf8(c.routine)) << c.name;
    }
}

// An empty file is read without a routine; a name without extension is refused silently when
// only supported kinds are asked for, and otherwise fails with its log line.
TEST_F(FileConverterTest, EmptyFileAndNameWithoutExtension)
{
    const QString empty = makeFile(QStringLiteral("leer.pdf"), QByteArray());
    const QString noExtension = makeFile(QStringLiteral("ohne_endung"), "Inhalt");
    const struct {
        QString file;
        bool onlySupported;
        bool result;
        QStringList log;
    } cases[] = {
        {empty, true, true, {}},
        {noExtension, true, false, {}},
        {noExtension, false, false, {noExtension + kNotConverted}},
    };
    for (const auto& c : cases) {
        const int before = int(notConvertedLines().size());
        TFileConverter converter(c.file, nullptr);
        EXPECT_EQ(converter.Execute(c.onlySupported, false), c.result) << c.file.toStdString();
        EXPECT_EQ(converter.DocumentText(), QString());
        EXPECT_EQ(notConvertedLines().mid(before), c.log) << c.file.toStdString();
    }
}

// The routines of plain text, HTML (tags become blanks, five entities decoded), XML (UTF-8 only
// for the exact declaration) and unknown kinds (read as text, zero characters made blanks).
TEST_F(FileConverterTest, TextHtmlXmlAndUnknownFiles)
{
    const struct {
        const char* name;
        QByteArray bytes;
        bool onlySupported;
        bool result;
        QString text;
    } cases[] = {
        {"notiz.txt", "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e", true, true, QStringLiteral("Grüße")},
        {"seite.html", "<p>M&AUML;rz&nbsp;<b>2024</b> &amp;</p>", true, true,
         QStringLiteral(" März  2024  &amp; ")},
        {"a.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><t>Gr\xC3\xBC\xC3\x9F" "e</t>", true, true,
         QStringLiteral("  Grüße ")},
        {"b.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?><t>Gr\xC3\xBC\xC3\x9F" "e</t>", true, true,
         QStringLiteral("  GrÃ¼ÃŸe ")},
        {"bild.png", QByteArray("\x89PNG\0\0IHDR", 10), true, false, QString()},
        {"bild.png", QByteArray("\x89PNG\0\0IHDR", 10), false, true, QStringLiteral("‰PNG  IHDR")},
    };
    for (const auto& c : cases) {
        TFileConverter converter(makeFile(QString::fromUtf8(c.name), c.bytes), nullptr);
        EXPECT_EQ(converter.Execute(c.onlySupported, false), c.result) << c.name;
        EXPECT_EQ(converter.DocumentText(), c.text) << c.name;
    }
    EXPECT_TRUE(notConvertedLines().isEmpty()) << notConvertedLines().join(u'\n').toStdString();
}

// The archive's text lists its files, each after a line break, then the texts of those its
// nested converters read; b.png is not supported and says nothing. The unpacked files and the
// conversion folder are gone afterwards.
TEST_F(FileConverterTest, ArchiveListsItsFilesAndReadsThem)
{
    const QString zip = makeZip(QStringLiteral("paket.zip"), {{"a.txt", "Inhalt A"}, {"b.png", "\x89PNG"}});
    auto conv = converter(zip);
    ASSERT_TRUE(conv->Execute(true, false));
    const QStringList lines = conv->DocumentText().split(kCrLf);
    ASSERT_EQ(lines.size(), 4) << conv->DocumentText().toStdString();
    EXPECT_EQ(lines.at(0), QString());
    EXPECT_TRUE(lines.mid(1, 2).contains(QStringLiteral("a.txt")));
    EXPECT_TRUE(lines.mid(1, 2).contains(QStringLiteral("b.png")));
    EXPECT_EQ(lines.at(3), QStringLiteral("Inhalt A"));
    EXPECT_TRUE(workLeftovers().isEmpty()) << workLeftovers().join(u' ').toStdString();
    EXPECT_TRUE(ui.errorLogLines().isEmpty()) << ui.errorLogLines().join(u'\n').toStdString();
}

// A nested archive is expanded again by its own converter, down to five levels below the
// top-level one; deeper converters are not run, with one log line, and nothing stays behind.
TEST_F(FileConverterTest, NestedArchivesAreExpandedDownToFiveLevels)
{
    QString inner = makeZip(QStringLiteral("z5.zip"), {{"t5.txt", "Ebene sechs"}});
    for (int level = 4; level >= 0; --level) {
        const QString name = QStringLiteral("z%1.zip").arg(level);
        const QByteArray text = QStringLiteral("Ebene %1").arg(level + 1).toUtf8();
        inner = makeZip(name, {{QFileInfo(inner).fileName(), test::readBytes(inner)},
                               {QStringLiteral("t%1.txt").arg(level), text}});
    }
    auto conv = converter(inner);
    ASSERT_TRUE(conv->Execute(true, false));
    const QString text = conv->DocumentText();
    for (int level = 1; level <= 5; ++level)
        EXPECT_TRUE(text.contains(QStringLiteral("Ebene %1").arg(level))) << level;
    EXPECT_TRUE(text.contains(QStringLiteral("t5.txt"))) << "the fifth level lists its files";
    EXPECT_FALSE(text.contains(QStringLiteral("Ebene sechs")));
    const QStringList deep = ui.errorLogLines().filter(QStringLiteral("Anlagen in mehr als 5 Ebenen"));
    ASSERT_EQ(deep.size(), 1) << ui.errorLogLines().join(u'\n').toStdString();
    EXPECT_TRUE(deep.at(0).startsWith(inner + QStringLiteral(": "))) << deep.at(0).toStdString();
    EXPECT_TRUE(workLeftovers().isEmpty()) << workLeftovers().join(u' ').toStdString();
}

// One conversion unpacks at most its bound, nested archives included: the archive that would
// pass it is not unpacked, later ones are skipped, and one line says so.
TEST_F(FileConverterTest, UnpackingStopsAtTheConversionsBound)
{
    const QByteArray text(60, 'x');
    std::vector<std::pair<QString, QByteArray>> inners;
    qint64 innerBytes = 0;
    for (const char* name : {"i1", "i2", "i3"}) {
        const QString zip = makeZip(QString::fromLatin1(name) + QStringLiteral(".zip"),
                                    {{QString::fromLatin1(name) + QStringLiteral(".txt"), text + name}});
        inners.push_back({QFileInfo(zip).fileName(), test::readBytes(zip)});
        innerBytes += inners.back().second.size();
    }
    const QString outer = makeZip(QStringLiteral("aussen.zip"), inners);
    auto conv = converter(outer);
    conv->Setup.MaxUnpackedBytes = innerBytes + 62 + 30;
    ASSERT_TRUE(conv->Execute(true, false));
    EXPECT_EQ(conv->DocumentText().count(text), 1) << conv->DocumentText().toStdString();
    const QStringList bound = ui.errorLogLines().filter(QStringLiteral("MB entpackt"));
    EXPECT_EQ(bound.size(), 1) << ui.errorLogLines().join(u'\n').toStdString();
    EXPECT_TRUE(workLeftovers().isEmpty()) << workLeftovers().join(u' ').toStdString();

    // A second run of the converter starts with the whole bound again.
    const QString firstText = conv->DocumentText();
    ASSERT_TRUE(conv->Execute(true, false));
    EXPECT_EQ(conv->DocumentText(), firstText);

    // An archive larger than the bound gives its files up to it, with one line; when already
    // its first file passes the bound, it is not read at all.
    const QString large = makeZip(QStringLiteral("gross.zip"), {{"g1.txt", QByteArray(60, '1')},
                                                                {"g2.txt", QByteArray(60, '2')},
                                                                {"g3.txt", QByteArray(60, '3')}});
    const struct {
        qint64 bound;
        bool result;
        int files;
    } cases[] = {{130, true, 2}, {50, false, 0}};
    for (const auto& c : cases) {
        const int logged = int(ui.errorLogLines().filter(QStringLiteral("MB entpackt")).size());
        auto part = converter(large);
        part->Setup.MaxUnpackedBytes = c.bound;
        EXPECT_EQ(part->Execute(true, false), c.result) << c.bound;
        int files = 0;
        for (const char digit : {'1', '2', '3'})
            files += part->DocumentText().contains(QString(60, QLatin1Char(digit))) ? 1 : 0;
        EXPECT_EQ(files, c.files) << c.bound;
        EXPECT_EQ(ui.errorLogLines().filter(QStringLiteral("MB entpackt")).size(), logged + 1) << c.bound;
        EXPECT_TRUE(workLeftovers().isEmpty()) << workLeftovers().join(u' ').toStdString();
    }
}

// A damaged archive, or one with an entry that would leave its folder, is not read: false, the
// reason and the file's line in the log, nothing unpacked.
TEST_F(FileConverterTest, DamagedOrUnsafeArchiveIsNotRead)
{
    const QString staging = makeFile(QStringLiteral("quelle/boese.txt"), "geheim");
    const QString unsafe = path(QStringLiteral("boese.zip"));
    ZipFiles(unsafe, {staging}, 2, false, QString());
    // The stored path made to climb out: same length, so the archive stays sound.
    QByteArray bytes = test::readBytes(unsafe);
    const QByteArray stored = QFileInfo(staging).absoluteFilePath().mid(1).toUtf8();
    QByteArray climbing = stored;
    climbing.replace(0, 3, "../");
    bytes.replace(stored, climbing);
    test::writeBytes(unsafe, bytes);
    const QString damaged = makeFile(QStringLiteral("kaputt.zip"), "PK\x03\x04 abgeschnitten");

    for (const QString& zip : {unsafe, damaged}) {
        const int logged = int(ui.errorLogLines().size());
        auto conv = converter(zip);
        EXPECT_FALSE(conv->Execute(true, false));
        EXPECT_FALSE(conv->DocumentText().contains(QStringLiteral("geheim")));
        const QStringList lines = ui.errorLogLines().mid(logged);
        ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
        EXPECT_TRUE(lines.at(0).contains(zip)) << "the reason names the archive";
        EXPECT_EQ(lines.at(1), zip + kNotConverted);
        EXPECT_TRUE(workLeftovers().isEmpty()) << workLeftovers().join(u' ').toStdString();
    }
}

// A protected archive read on a worker thread asks nobody for its password: it is not read, as
// a damaged one.
TEST_F(FileConverterTest, ProtectedArchiveOnAWorkerThreadIsNotRead)
{
    ui.answerEveryPassword(QStringLiteral("Kennwort1"));
    const QString zip = path(QStringLiteral("geheim.zip"));
    ZipFiles(zip, {makeFile(QStringLiteral("quelle/geheim.txt"), "vertraulich")}, 0, true, QStringLiteral("Kennwort1"));
    bool result = true;
    QString text;
    std::thread worker([this, &zip, &result, &text] {
        TFileConverter conv(zip, nullptr, &config);
        result = conv.Execute(true, false);
        text = conv.DocumentText();
    });
    worker.join();
    EXPECT_FALSE(result);
    EXPECT_FALSE(text.contains(QStringLiteral("vertraulich")));
    EXPECT_TRUE(ui.passwordPrompts().empty());
    EXPECT_EQ(notConvertedLines(), QStringList{zip + kNotConverted});
    EXPECT_TRUE(workLeftovers().isEmpty()) << workLeftovers().join(u' ').toStdString();
}

// The top-level text is cut at FtiMaxFileSize units of 1,048,576 characters once composed (a
// ligature that becomes two letters cannot pass the limit), never inside a surrogate pair; the
// text of a nested converter is not cut.
TEST_F(FileConverterTest, TopLevelTextIsCutNestedTextIsNot)
{
    config.FtiMaxFileSize = 1;
    const QByteArray bom = "\xEF\xBB\xBF";
    const QByteArray almost(1048575, 'a');
    const struct {
        const char* name;
        QByteArray bytes;
        bool attachment;
        qsizetype length;
        QString end;
    } cases[] = {
        {"gross.txt", QByteArray(3000000, 'a'), false, 1048576, QStringLiteral("a")},
        {"gross.txt", QByteArray(3000000, 'a'), true, 3000000, QStringLiteral("a")},
        {"ligatur.txt", bom + almost + "\xEF\xAC\x80" "b", false, 1048576, QStringLiteral("af")},
        {"paar.txt", bom + almost + "\xF0\x9F\x98\x80" "b", false, 1048575, QStringLiteral("aa")},
    };
    for (const auto& c : cases) {
        TFileConverter converter(makeFile(QString::fromLatin1(c.name), c.bytes), nullptr);
        ASSERT_TRUE(converter.Execute(true, c.attachment));
        EXPECT_EQ(converter.DocumentText().size(), c.length) << c.name << c.attachment;
        EXPECT_TRUE(converter.DocumentText().endsWith(c.end)) << c.name << c.attachment;
    }
}

// Once the text passes the limit, the remaining nested files are not converted (the progress
// bar jumps to 300).
TEST_F(FileConverterTest, NestedLoopStopsAtTheTextLimit)
{
    config.FtiMaxFileSize = 1;
    const QString pdf = path(QStringLiteral("anlagen.pdf"));
    test::writePdf(pdf, {QStringLiteral("Deckblatt")});
    test::addToPdf(pdf, {{QStringLiteral("a-gross.txt"), QByteArray(1100000, 'a')},
                         {QStringLiteral("b-klein.txt"), "kleiner Text"}});
    auto window = CreateProgressWindow(QString(), QString(), 500, false, true);
    auto conv = converter(pdf, window.get());
    ASSERT_TRUE(conv->Execute(true, false));
    EXPECT_EQ(conv->DocumentText().size(), 1048576);
    EXPECT_FALSE(conv->DocumentText().contains(QStringLiteral("kleiner Text")));
    EXPECT_EQ(ui.progressWindows().at(0)->positions.back(), 300);
    EXPECT_TRUE(workLeftovers().isEmpty()) << workLeftovers().join(u' ').toStdString();
}

// Embedded files that are not converted (attachments not indexed, or their kind not among the
// indexed file types) are not read and not left in the work folder.
TEST_F(FileConverterTest, NestedFilesNotConvertedAreRemoved)
{
    const QString pdf = path(QStringLiteral("anlage.pdf"));
    test::writePdf(pdf, {QStringLiteral("Deckblatt")});
    test::addToPdf(pdf, {{QStringLiteral("notiz.txt"), "Anlagentext"}});
    const struct {
        bool indexAttachments;
        const char* fileTypes;
    } cases[] = {{false, ".pdf.txt."}, {true, ".pdf."}};
    for (const auto& c : cases) {
        config.FtiIndexAttachments = c.indexAttachments;
        config.FtiFileTypes = QString::fromLatin1(c.fileTypes);
        auto conv = converter(pdf);
        ASSERT_TRUE(conv->Execute(true, false));
        EXPECT_TRUE(conv->DocumentText().contains(QStringLiteral("Deckblatt")));
        EXPECT_FALSE(conv->DocumentText().contains(QStringLiteral("Anlagentext"))) << c.fileTypes;
        EXPECT_TRUE(workLeftovers().isEmpty()) << c.fileTypes << workLeftovers().join(u' ').toStdString();
    }
}

// Two attachments whose conversion raises give one line with their count; the container's
// own result stands. Each entry still moves the progress bar and is removed from the work folder.
TEST_F(FileConverterTest, FailingAttachmentsAreCountedInOneLine)
{
    config.testNewPDF = false;
    makeScript(QStringLiteral("pdftotext"), "exit 0\n", false);  // cannot be started
    const QString one = path(QStringLiteral("eins.pdf"));
    const QString two = path(QStringLiteral("zwei.pdf"));
    test::writePdf(one, {QStringLiteral("Eins")});
    test::writePdf(two, {QStringLiteral("Zwei")});
    const std::vector<std::pair<QString, QByteArray>> attachments = {{"eins.pdf", test::readBytes(one)},
                                                                     {"zwei.pdf", test::readBytes(two)}};
    const QString zip = makeZip(QStringLiteral("post.zip"), attachments);
    // The program's own PDF is read without the extractor; the files embedded in it are not.
    const QString own = path(QStringLiteral("eigen.pdf"));
    test::writePdf(own, {QStringLiteral("Eigen")});
    test::addToPdf(own, {{QStringLiteral("eins.pdf"), attachments[0].second}, {QStringLiteral("zwei.pdf"), attachments[1].second}},
                   {}, {{QStringLiteral("Producer"), QStringLiteral("Zevara (QuickPDF)")}});
    for (const QString& container : {zip, own}) {
        const int logged = int(notConvertedLines().size());
        auto window = CreateProgressWindow(QString(), QString(), 500, false, true);
        auto conv = converter(container, window.get());
        EXPECT_TRUE(conv->Execute(true, false));
        EXPECT_EQ(notConvertedLines().mid(logged),
                  QStringList{container + QStringLiteral(": 2xAnlage") + kNotConverted});
        const std::vector<int>& positions = ui.progressWindows().back()->positions;
        ASSERT_GE(positions.size(), 2u);
        EXPECT_EQ(std::vector<int>(positions.end() - 2, positions.end()), (std::vector<int>{133, 266}))
            << container.toStdString();
        EXPECT_TRUE(workLeftovers().isEmpty()) << workLeftovers().join(u' ').toStdString();
    }
}

// The progress window: the top text and 100 at the start, then (400 div (n + 1)) × (j + 1) for
// each nested file.
TEST_F(FileConverterTest, ProgressPositionsOfTheNestedLoop)
{
    const QString zip = makeZip(QStringLiteral("zwei.zip"), {{"a.txt", "A"}, {"b.txt", "B"}});
    auto window = CreateProgressWindow(QString(), QString(), 500, false, true);
    auto conv = converter(zip, window.get());
    ASSERT_TRUE(conv->Execute(true, false));
    const auto& record = *ui.progressWindows().at(0);
    EXPECT_EQ(record.positions, (std::vector<int>{100, 133, 266}));
    EXPECT_EQ(record.topLabels.back(), QStringLiteral("Lese Dokumententext für Volltextindex..."));
}

// A progress window shows for files above 1,000,000 bytes unless suppressed; the text is
// appended and, when asked for, the file and its word count are remembered.
TEST_F(FileConverterTest, GetDocumentFileTextProgressAndWordCount)
{
    test::RestoreInstallPoints restore{"ConvertedFileInfo"};
    SetConvertedFileSaveWordCount(true);
    const struct {
        qsizetype bytes;
        bool noProgress;
        size_t windows;
    } cases[] = {{1000000, false, 0}, {1000001, false, 1}, {1000001, true, 0}};
    for (const auto& c : cases) {
        QByteArray bytes(c.bytes, 'w');
        bytes[1] = ' ';
        const QString file = makeFile(QStringLiteral("groesse%1.txt").arg(c.bytes), bytes);
        const size_t before = ui.progressWindows().size();
        QString text = QStringLiteral("vorher");
        GetDocumentFileText(file, text, c.noProgress);
        EXPECT_EQ(text.size(), 6 + c.bytes);
        ASSERT_EQ(ui.progressWindows().size() - before, c.windows) << c.bytes << c.noProgress;
        if (c.windows) {
            const auto& record = *ui.progressWindows().back();
            EXPECT_EQ(record.request.maximum, 500);
            EXPECT_EQ(record.bottomLabels.value(0), file);
            // Moved aside, below where it showed, so that it does not cover a caller's window.
            EXPECT_EQ(record.moves, (std::vector<std::pair<int, int>>{{10, record.height + 10}}));
            EXPECT_TRUE(record.closed);
        }
        EXPECT_EQ(ConvertedFileInfo().FileName, file);
        EXPECT_EQ(ConvertedFileInfo().WordCount, 2);
    }
    SetConvertedFileSaveWordCount(false);
    QString other;
    GetDocumentFileText(makeFile(QStringLiteral("andere.txt"), "x y z"), other, true);
    EXPECT_EQ(ConvertedFileInfo().WordCount, 2) << "not remembered without SaveWordCount";
}

// On a worker thread no window shows, and the run's configuration is not read: the converter
// works with the snapshot handed to the installed hook, without one with the built-in settings.
TEST_F(FileConverterTest, OnAWorkerThreadNothingShows)
{
    test::RestoreInstallPoints restore{"DocFileHooks", "ConvertedFileInfo"};
    InstallTextExtractionHooks();
    const QString file = makeFile(QStringLiteral("gross.txt"), QByteArray(1100000, 'w'));
    const auto snapshot = std::make_shared<TConfiguration>();
    snapshot->FtiMaxFileSize = 1;
    const struct {
        int running;  // the run's text limit, never read on the worker
        TConfigurationSnapshot settings;
        qsizetype length;
    } cases[] = {{0, snapshot, 1048576}, {1, nullptr, 1100000}};
    for (const auto& c : cases) {
        config.FtiMaxFileSize = c.running;
        QString text;
        std::thread worker([&file, &text, &c] { DocFileHooks().GetDocumentFileText(file, text, false, c.settings); });
        worker.join();
        EXPECT_EQ(text.size(), c.length) << c.running;
    }
    EXPECT_TRUE(ui.progressWindows().empty());
}

TEST(CountTextWords, RunsOfLettersAndDigits)
{
    const struct {
        QString text;
        int words;
    } cases[] = {
        {QString(), 0},
        {QStringLiteral("a-b c"), 3},
        {QStringLiteral("Rechnung Nr. 4711/2023"), 4},
        {QStringLiteral("  Grüße,\tÆrø 𝐀𝐁 "), 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountTextWords(c.text), c.words) << c.text.toStdString();
}

// Compatibility characters become the letters a user types; what Windows-1252 holds stays.
TEST(ComposeExtractedText, PlainLettersForCompatibilityCharacters)
{
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {QStringLiteral("o\uFB00enen Pro\uFB01 \uFB06"), QStringLiteral("offenen Profi st")},
        {QStringLiteral("\uFF21\uFF42\uFF43 \u2460"), QStringLiteral("Abc 1")},
        {QStringLiteral("a\u0308 \U0001D400"), QStringLiteral("ä A")},
        {QStringLiteral("µ² ½… ™\u00A0€"), QStringLiteral("µ² ½… ™\u00A0€")},
        // A compatibility character inside a canonical decomposition counts; others stay.
        {QStringLiteral("\u1E9B \u0151 \u0439 \U0001F600"), QStringLiteral("\u1E61 \u0151 \u0439 \U0001F600")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComposeExtractedText(c.text), c.expected) << c.text.toStdString();
}

// The macro's text file is written in ANSI; a file that cannot be read raises.
TEST_F(FileConverterTest, MacroExtractDocumentText)
{
    const QString target = makeFile(QStringLiteral("ziel.txt"), "alt");
    TFileConverter converter(makeFile(QStringLiteral("quelle.txt"), "Gr\xC3\xBC\xC3\x9F" "e \xEF\xAC\x81"), nullptr);
    converter.Macro_ExtractDocumentText(target);
    EXPECT_EQ(test::readBytes(target), QByteArray("Gr\xFC\xDF" "e fi"));

    TFileConverter failing(makeFile(QStringLiteral("ohne_endung")), nullptr);
    try {
        failing.Macro_ExtractDocumentText(target);
        ADD_FAILURE() << "no error";
    } catch (const EZeError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("TFileConverter.Execute"));
    }
}

// Nested PDF and TIFF files in the work folder are OCR-processed before they are read when
// attachments are indexed and OcrAttachments is on; the OCR is told whether the converter runs on
// a worker thread.
TEST_F(FileConverterTest, OcrOfAttachmentsBeforeTheirText)
{
    QStringList ocrRuns;  // the file's name (its path when outside the work folder) and the thread
    const TExecuteOcrToFileHook previous = InstallExecuteOcrToFileHook(
        [this, &ocrRuns](const QString& fileName, bool inThread, const QString&, const QString&, const QString&,
                          const TConfiguration*) {
            const QString name = fileName.startsWith(work()) ? QFileInfo(fileName).fileName() : fileName;
            ocrRuns << name + (inThread ? QStringLiteral(" Thread") : QStringLiteral(" Hauptthread"));
            return kOcrDone;
        });
    const QString pdf = path(QStringLiteral("scan.pdf"));
    test::writePdf(pdf, {QStringLiteral("Seite")});
    const QString tif = path(QStringLiteral("scan.tif"));
    test::writeTwoPageTiff(tif);
    const QString zip =
        makeZip(QStringLiteral("scans.zip"), {{"scan.pdf", test::readBytes(pdf)}, {"scan.tif", test::readBytes(tif)}});
    const struct {
        QString file;
        bool ocrAttachments;
        bool worker;
        QStringList runs;
    } cases[] = {
        {zip, true, false, {QStringLiteral("scan.pdf Hauptthread"), QStringLiteral("scan.tif Hauptthread")}},
        {zip, true, true, {QStringLiteral("scan.pdf Thread"), QStringLiteral("scan.tif Thread")}},
        {zip, false, false, {}},
        {pdf, true, false, {}},
        {tif, true, false, {}},
    };
    for (const auto& c : cases) {
        ocrRuns.clear();
        config.OcrAttachments = c.ocrAttachments;
        bool result = false;
        const auto convert = [this, &c, &result] { result = TFileConverter(c.file, nullptr, &config).Execute(true, false); };
        if (c.worker)
            std::thread(convert).join();
        else
            convert();
        EXPECT_TRUE(result) << c.file.toStdString();
        ocrRuns.sort();
        EXPECT_EQ(ocrRuns, c.runs) << c.file.toStdString() << c.ocrAttachments << c.worker;
    }
    InstallExecuteOcrToFileHook(previous);
}

// Start-up hands the extraction to the layers below.
TEST_F(FileConverterTest, InstalledHooks)
{
    test::RestoreInstallPoints restore{"DocFileHooks", "ConvertedFileInfo"};
    InstallTextExtractionHooks();
    const TDocFileHooks& hooks = DocFileHooks();
    QString text;
    hooks.GetDocumentFileText(makeFile(QStringLiteral("h.txt"), "Hallo Welt"), text, true, nullptr);
    EXPECT_EQ(text, QStringLiteral("Hallo Welt"));
    EXPECT_EQ(hooks.CountTextWords(text), 2);
    hooks.SetSaveWordCount(true);
    EXPECT_TRUE(hooks.ConvertedFileInfo().SaveWordCount);
    EXPECT_EQ(hooks.GetDocumentPageCount(path(QStringLiteral("h.txt"))), 1);
    EXPECT_TRUE(hooks.PdfApi.ContainsJBig2Image(makeFile(QStringLiteral("j.pdf"), "<< /Filter /JBIG2Decode >>")));
    EXPECT_FALSE(hooks.PdfApi.ContainsJBig2Image(makeFile(QStringLiteral("k.pdf"), "<< /Filter /DCTDecode >>")));
}

}  // namespace
}  // namespace zv
