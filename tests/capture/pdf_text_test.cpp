#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "archive/ocr_hooks.h"
#include "capture/invoice/zugferd_document.h"
#include "capture/text/file_converter.h"
#include "forms/app_exec.h"
#include "tests/capture/pdf_test_files.h"
#include "tests/capture/text_support.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

// An invoice reader that notes every file it is given and may refuse them.
class RecordingInvoice : public TZugferdDocument {
public:
    void OpenFile(const QString& fileName) override
    {
        opened << fileName;
        openedBytes << test::readBytes(fileName);
        if (!refusal.isEmpty())
            throw EZeError(refusal);
    }

    QStringList opened;
    QList<QByteArray> openedBytes;
    QString refusal;
};

class PdfTextTest : public test::TextTest {
protected:
    // A two-page PDF with fixed document information.
    QString makePdf(const QString& name, const std::vector<test::PdfAttachment>& attachments = {},
                    const std::vector<test::PdfAnnotation>& annotations = {},
                    const QString& producer = QStringLiteral("Testdrucker"))
    {
        const QString pdf = path(name);
        test::writePdf(pdf, {QStringLiteral("Erste Seite"), QStringLiteral("Zweite Seite")},
                       QStringLiteral("Schreibprogramm"), QStringLiteral("Titel"));
        test::addToPdf(pdf, attachments, annotations,
                       {{QStringLiteral("Author"), QStringLiteral("Maria")},
                        {QStringLiteral("Keywords"), QStringLiteral("Steuer\r\nBeleg")},
                        {QStringLiteral("Subject"), QStringLiteral("Jahr")},
                        {QStringLiteral("Producer"), producer}});
        return pdf;
    }

    // The lines a fake extractor wrote: its working folder, then its arguments.
    QStringList extractorCall() const
    {
        QFile file(path(QStringLiteral("aufruf.txt")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        lines.removeLast();
        return lines;
    }

    // A fake extractor that records its call, then runs `then` (the output file is "$5").
    void makeExtractor(const QByteArray& then, bool executable = true)
    {
        const QByteArray record = path(QStringLiteral("aufruf.txt")).toUtf8();
        makeScript(QStringLiteral("pdftotext"),
                   "pwd > '" + record + "'\n" +
                       "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + record + "'; done\n" + then,
                   executable);
    }
};

// The document information, then each page's text after a line break.
const QString kDocumentText =
    QStringLiteral("Schreibprogramm Maria Steuer Beleg Testdrucker Jahr Titel\r\nErste Seite\r\nZweite Seite");

// Both routes: their page text, the supported embedded files as nested files (cleaned names, in
// the work folder, gone afterwards), the invoice handed to the reader by its exact name only.
TEST_F(PdfTextTest, EmbeddedFilesAndInvoiceOnBothRoutes)
{
    const QString pdf = makePdf(QStringLiteral("rechnung.pdf"),
                                {{QStringLiteral("notiz.txt"), "Betrag 100"},
                                 {QStringLiteral("programm.exe"), "MZ Programmtext"},
                                 {QStringLiteral("../../b\u00f6se:name.txt"), "von drau\xC3\x9F" "en"},
                                 {QStringLiteral("ZUGFeRD-invoice.xml"), "<rechnung>echt</rechnung>"},
                                 {QStringLiteral("zugferd-invoice.xml"), "<rechnung>klein</rechnung>"}});
    makeExtractor("exit 0\n");  // writes nothing: route B reads the pages itself
    const struct {
        bool documentRoute;
        QString start;
    } cases[] = {{true, kDocumentText}, {false, QStringLiteral("\r\nErste Seite\r\nZweite Seite\r\n")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.documentRoute);
        config.testNewPDF = c.documentRoute;
        RecordingInvoice invoice;
        auto conv = converter(pdf);
        conv->pZugferdDocument = &invoice;
        ASSERT_TRUE(conv->Execute(true, false));
        const QString text = conv->DocumentText();
        EXPECT_TRUE(text.startsWith(c.start)) << text.toStdString();
        for (const char* part : {"Betrag 100", "von draußen", "echt", "klein"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
        EXPECT_FALSE(text.contains(QStringLiteral("Programmtext")));
        ASSERT_EQ(invoice.opened.size(), 1);
        EXPECT_EQ(invoice.opened.at(0), work() + QStringLiteral("~ZUGFeRD-invoice.xml"));
        EXPECT_EQ(invoice.openedBytes.at(0), QByteArray("<rechnung>echt</rechnung>"));
        EXPECT_TRUE(workLeftovers().isEmpty()) << workLeftovers().join(u' ').toStdString();
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("b\u00f6se:name.txt"))));
        EXPECT_TRUE(ui.errorLogLines().isEmpty()) << ui.errorLogLines().join(u'\n').toStdString();
    }
}

// The name of an embedded file is cleaned with the converter's own settings (their extra
// file-name characters), not with the run's configuration.
TEST_F(PdfTextTest, EmbeddedNamesAreCleanedWithTheConvertersSettings)
{
    QStringList ocrFiles;
    const TExecuteOcrToFileHook previous = InstallExecuteOcrToFileHook(
        [&ocrFiles](const QString& fileName, bool, const QString&, const QString&, const QString&,
                     const TConfiguration*) {
            ocrFiles << fileName;
            return kOcrDone;
        });
    const QString inner = path(QStringLiteral("innen.pdf"));
    test::writePdf(inner, {QStringLiteral("Innen")});
    const QString pdf = makePdf(QStringLiteral("aussen.pdf"), {{QStringLiteral("a=b.pdf"), test::readBytes(inner)}});
    TConfiguration own;
    own.FileNameAllowCharEx = QStringLiteral("=");
    own.OcrAttachments = true;
    config.FileNameAllowCharEx.clear();
    TFileConverter conv(pdf, nullptr, &own);
    EXPECT_TRUE(conv.Execute(true, false));
    InstallExecuteOcrToFileHook(previous);
    EXPECT_EQ(ocrFiles, QStringList{work() + QStringLiteral("~a=b.pdf")});
}

// Files embedded in a PDF count towards the conversion's unpacking bound: the one that would
// pass it and all later ones are not saved, with one line; one whose stated size passes it is not
// unpacked at all.
TEST_F(PdfTextTest, EmbeddedFilesCountTowardsTheUnpackingBound)
{
    const QByteArray filler(90, '.');
    const struct {
        const char* name;
        std::vector<test::PdfAttachment> attachments;
        QStringList read;
        QStringList skipped;
    } cases[] = {
        {"sizes",
         {{QStringLiteral("a.txt"), "Anlage eins " + filler},
          {QStringLiteral("b.txt"), "Anlage zwei " + filler},
          {QStringLiteral("c.txt"), "Anlage drei"}},
         {QStringLiteral("Anlage eins")},
         {QStringLiteral("Anlage zwei"), QStringLiteral("Anlage drei")}},
        {"stated size", {{QStringLiteral("d.txt"), "Anlage vier", 1000}}, {}, {QStringLiteral("Anlage vier")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int logged = int(ui.errorLogLines().size());
        auto conv = converter(makePdf(QStringLiteral("anlagen.pdf"), c.attachments));
        conv->Setup.MaxUnpackedBytes = 150;
        ASSERT_TRUE(conv->Execute(true, false));
        for (const QString& text : c.read)
            EXPECT_TRUE(conv->DocumentText().contains(text)) << text.toStdString();
        for (const QString& text : c.skipped)
            EXPECT_FALSE(conv->DocumentText().contains(text)) << text.toStdString();
        const QStringList lines = ui.errorLogLines().mid(logged);
        EXPECT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
        EXPECT_EQ(lines.filter(QStringLiteral("MB entpackt")).size(), 1) << lines.join(u'\n').toStdString();
        EXPECT_TRUE(workLeftovers().isEmpty()) << workLeftovers().join(u' ').toStdString();
    }
}

// A broken invoice is logged with the file and the reason; the text still comes.
TEST_F(PdfTextTest, BrokenInvoiceIsLoggedAndTheTextStillComes)
{
    const QString pdf = makePdf(QStringLiteral("rechnung.pdf"), {{QStringLiteral("ZUGFeRD-invoice.xml"), "<kaputt"}});
    RecordingInvoice invoice;
    invoice.refusal = QStringLiteral("Keine Rechnung");
    auto conv = converter(pdf);
    conv->pZugferdDocument = &invoice;
    ASSERT_TRUE(conv->Execute(true, false));
    EXPECT_TRUE(conv->DocumentText().startsWith(kDocumentText));
    const QStringList expected{QStringLiteral("TFileConverter.ConvertPdf2Txt: Invalid ZUGFeRD-invoice.xml."), pdf,
                               QStringLiteral("Keine Rechnung")};
    EXPECT_EQ(ui.errorLogLines(), expected);
}

// Ligature glyphs of the page text come out as the letters a user types.
TEST_F(PdfTextTest, LigaturesBecomePlainLetters)
{
    const QString pdf = path(QStringLiteral("ligaturen.pdf"));
    test::writePdf(pdf, {QStringLiteral("Die offenen Fragen des Profi")});
    QString text;
    GetDocumentFileText(pdf, text, true);
    EXPECT_TRUE(text.contains(QStringLiteral("offenen"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Profi"))) << text.toStdString();
}

// A damaged PDF gives false and its log line on the document route; the extractor route reads
// what it can (nothing) and still succeeds.
TEST_F(PdfTextTest, DamagedPdf)
{
    const QString pdf = makeFile(QStringLiteral("kaputt.pdf"), "%PDF-1.4\nnichts als Unsinn");
    auto document = converter(pdf);
    EXPECT_FALSE(document->Execute(true, false));
    EXPECT_EQ(ui.errorLogLines(),
              QStringList{pdf + QStringLiteral(" konnte zur Indexierung nicht in Textdatei konvertiert werden")});

    config.testNewPDF = false;
    makeExtractor("exit 0\n");
    auto extractor = converter(pdf);
    EXPECT_TRUE(extractor->Execute(true, false));
    EXPECT_EQ(extractor->DocumentText(), kCrLf);
    EXPECT_FALSE(extractorCall().isEmpty()) << "the extractor beside the program";
}

// The extractor route: the outside program's output, or the library's page text when it writes
// none, hangs past its time or the PDF is the program's own; the annotation lines come last.
TEST_F(PdfTextTest, ExtractorRoute)
{
    config.testNewPDF = false;
    const std::vector<test::PdfAnnotation> annotations = {
        {"/Text", QStringLiteral("Notiz"), QStringLiteral("Maria"), QStringLiteral("Prüfung"), {}, {}},
        {"/Link", {}, QStringLiteral("Verweis"), {}, QStringLiteral("https://example.org/x"), {}},
        {"/Link", {}, {}, {}, {}, QStringLiteral("beleg.pdf")},
    };
    const QString annotationText = QStringLiteral("Notiz Maria   Prüfung Maria \r\n"
                                                  "  https://example.org/x   Verweis \r\n"
                                                  "   beleg.pdf   \r\n");
    const QString pageText = QStringLiteral("\r\nErste Seite\r\nZweite Seite");
    const QByteArray writesUtf8 = "printf 'Ausgelesen \\303\\244' > \"$5\"\n";
    const struct {
        const char* name;
        QByteArray script;
        QByteArray ini;
        QString producer;
        QString text;
        bool started;
        QStringList extraArguments;
        const char* logged;
    } cases[] = {
        {"UTF-8", writesUtf8, {}, QStringLiteral("Testdrucker"), QStringLiteral("Ausgelesen ä"), true,
         {QStringLiteral("-enc"), QStringLiteral("UTF-8")}, nullptr},
        {"ANSI", "printf 'Gr\\374\\337e' > \"$5\"\n", "[Appl]\r\nUTF8=0\r\nParamsEx=-layout \"-f\" 1\r\n",
         QStringLiteral("Testdrucker"), QStringLiteral("Grüße"), true,
         {QStringLiteral("-layout"), QStringLiteral("-f"), QStringLiteral("1")}, nullptr},
        {"nothing", "exit 0\n", {}, QStringLiteral("Testdrucker"), pageText, true,
         {QStringLiteral("-enc"), QStringLiteral("UTF-8")}, nullptr},
        {"hangs", "sleep 600\n", {}, QStringLiteral("Testdrucker"), pageText, true,
         {QStringLiteral("-enc"), QStringLiteral("UTF-8")}, "wurde nach 0 Sekunden beendet"},
        {"own PDF", writesUtf8, {}, QStringLiteral("Zevara (QuickPDF)"), pageText, false, {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path(QStringLiteral("aufruf.txt")));
        QFile::remove(programFolder() + QStringLiteral("pdftotext.ini"));
        if (!c.ini.isEmpty())
            makeFile(QStringLiteral("Programm/pdftotext.ini"), c.ini);
        makeExtractor(c.script);
        const QString pdf = makePdf(QStringLiteral("fall.pdf"), {}, annotations, c.producer);
        const int logged = int(ui.errorLogLines().size());
        auto conv = converter(pdf);
        // Only the extractor that hangs is waited for briefly: the others have all the time
        // a slow machine may need.
        if (QByteArray(c.name) == "hangs")
            conv->Setup.ExtractorTimeoutMs = 300;
        ASSERT_TRUE(conv->Execute(true, false));
        EXPECT_EQ(conv->DocumentText(), c.text + kCrLf + annotationText);
        const QStringList call = extractorCall();
        if (c.started) {
            ASSERT_FALSE(call.isEmpty());
            EXPECT_EQ(call.at(0), QFileInfo(programFolder()).canonicalFilePath());
            EXPECT_EQ(call.mid(1, 5), (QStringList{QStringLiteral("-eol"), QStringLiteral("dos"), QStringLiteral("-q"),
                                                   pdf, work() + QStringLiteral("~fall.tmp")}));
            EXPECT_EQ(call.mid(6), c.extraArguments);
        } else {
            EXPECT_TRUE(call.isEmpty()) << call.join(u' ').toStdString();
        }
        const QStringList newLines = ui.errorLogLines().mid(logged);
        if (c.logged) {
            EXPECT_TRUE(newLines.size() == 1 && newLines.at(0).contains(QString::fromUtf8(c.logged)))
                << newLines.join(u'\n').toStdString();
        } else {
            EXPECT_TRUE(newLines.isEmpty()) << newLines.join(u'\n').toStdString();
        }
        EXPECT_TRUE(workLeftovers().isEmpty()) << workLeftovers().join(u' ').toStdString();
    }
}

// Without annotations the text ends with an empty annotation part; an extractor that cannot be
// started raises out of Execute, which then logs nothing and leaves no embedded file behind.
TEST_F(PdfTextTest, ExtractorRouteWithoutAnnotationsAndWithAProgramThatCannotStart)
{
    config.testNewPDF = false;
    const QString pdf = makePdf(QStringLiteral("ohne.pdf"));
    makeExtractor("exit 0\n");
    auto plain = converter(pdf);
    ASSERT_TRUE(plain->Execute(true, false));
    EXPECT_EQ(plain->DocumentText(), QStringLiteral("\r\nErste Seite\r\nZweite Seite\r\n"));

    makeExtractor("exit 0\n", false);
    auto failing = converter(makePdf(QStringLiteral("anlage.pdf"), {{QStringLiteral("notiz.txt"), "Betrag 100"}}));
    EXPECT_THROW(failing->Execute(true, false), EAppExecWinExec);
    EXPECT_TRUE(ui.errorLogLines().isEmpty()) << ui.errorLogLines().join(u'\n').toStdString();
    EXPECT_TRUE(workLeftovers().isEmpty()) << workLeftovers().join(u' ').toStdString();
}

}  // namespace
}  // namespace zv
