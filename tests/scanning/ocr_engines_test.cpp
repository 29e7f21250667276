#include <thread>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QRegularExpression>

#include <omp.h>

#include "foundation/ze_error.h"
#include "scanning/ocr/ocr_engine_choice.h"
#include "scanning/ocr/ocr_engines.h"
#include "scanning/ocr/vision_ocr_engine.h"
#include "tests/scanning/page_images.h"
#include "tests/support/error_message.h"
#include "tests/support/local_http_server.h"
#include "tests/support/scoped_env.h"

namespace zv {
namespace {

class OcrEnginesTest : public test::PageTest {
protected:
    // The text Tesseract finds on the page, with the settings given.
    static QString recognise(const QImage& page, const TConfiguration& settings)
    {
        QBuffer buffer;
        buffer.setData(test::encoded(page, "png"));
        buffer.open(QIODevice::ReadOnly);
        return RecognizeImageText(buffer, QStringLiteral(".PNG"), {}, settings);
    }

    static QString refusalOf(const TConfiguration& settings)
    {
        return test::errorOf([&] { CreateOcrEngine(settings.OcrSoftware, settings); });
    }

    const QImage german = test::textPage({QStringLiteral("Rechnung über die Lieferung"),
                                          QStringLiteral("Bitte überweisen Sie den Betrag"),
                                          QStringLiteral("Mit freundlichen Grüßen")});
    const QImage english = test::textPage({QStringLiteral("The quick brown fox jumps"),
                                           QStringLiteral("over the lazy dog"),
                                           QStringLiteral("Thank you for your order")});
};

// Software without an engine here is refused by its own message; OmniPage names its configured
// class. The cloud engine is made.
TEST_F(OcrEnginesTest, EngineChoiceRefusals)
{
    config().OcrExeName = QStringLiteral("OmniPage19");
    const QString inapplicable = QStringLiteral("Inapplicable OCR selected");
    const struct {
        TOcrSoftware software;
        QString message;
    } cases[] = {
        {ocrNone, QStringLiteral("Es ist keine OCR-Software definiert. Siehe Menü \"Datei | Optionen | Einstellungen\", "
                                 "Seite \"Volltextindex | OCR\".")},
        {ocrMacro, inapplicable},
        {ocrExeName, inapplicable},
        {ocrUNUSED, inapplicable},
        {ocrScan2Pdf, inapplicable},
        {ocrHotFolder, inapplicable},
        {ocrTransym, QStringLiteral("Unable to load TOCRdll.dll. Please install Transym OCR.")},
        {ocrWinRT, QStringLiteral("Windows RT OCR: no Langauge found")},
        {ocrOmniPage, QStringLiteral("\"OmniPage19\" wurde nicht gefunden.")},
    };
    for (const auto& c : cases) {
        config().OcrSoftware = c.software;
        EXPECT_EQ(refusalOf(config()), c.message) << int(c.software);
    }
    EXPECT_EQ(GetOmniPageComName(), QString());
    EXPECT_NO_THROW(CreateOcrEngine(ocrAzure, config()));
}

// The extension lists of each software, and the test of an extension against the configured
// list.
TEST_F(OcrEnginesTest, ExtensionLists)
{
    const struct {
        TOcrSoftware software;
        const char* list;
    } lists[] = {
        {ocrNone, ""},
        {ocrMacro, ""},
        {ocrTransym, ".pdf.bmp.tif.tiff."},
        {ocrScan2Pdf, ".pdf.tif.tiff.jpg.jpeg."},
        {ocrWinRT, ".pdf.jpg.jpeg.bmp.ico.emf.wmf.tif.tiff.gif.png."},
        {ocrTesseract, ".pdf.tif.tiff.bmp.jpg.jpeg.gif."},
        {ocrOmniPage, ".pdf.bmp.tif.tiff.jpg.jpeg."},
        {ocrHotFolder, ".pdf."},
        {ocrAzure, ".pdf.jpg.jpeg.png.bmp.tif.tiff."},
    };
    for (const auto& l : lists)
        EXPECT_EQ(OcrEngineExtensions(l.software), QString::fromLatin1(l.list)) << int(l.software);

    config().OcrValidFormats = QStringLiteral(".pdf.tif.");
    const struct {
        const char* ext;
        bool valid;
    } tests[] = {{"", false}, {"PDF", true}, {".pdf", true}, {"pdf", true}, {"tif", true},
                 {"ti", false}, {"f", false}, {".png", false}, {"pdf.tif", true}};
    for (const auto& t : tests)
        EXPECT_EQ(IsOcrValidFormat(QString::fromLatin1(t.ext), config()), t.valid) << t.ext;
}

// The engine keeps the format lower case without its dot, and Output holds the lines of the text
// it was given.
TEST_F(OcrEnginesTest, EngineFormatAndOutputLines)
{
    class Probe : public TCustomOcrEngine {
    public:
        void Recognize() override { SetOutputText(QStringLiteral("  erste Zeile\r\nzweite\n\ndritte\n")); }
        using TCustomOcrEngine::ImgExt;
    };
    Probe probe;
    QBuffer buffer;
    buffer.setData(test::encoded(german, "png"));
    buffer.open(QIODevice::ReadOnly);
    probe.SetImage(buffer, QStringLiteral(".PNG"));
    EXPECT_EQ(probe.ImgExt(), QStringLiteral("png"));
    QImage bitmap;
    probe.SetImage(&bitmap, QStringLiteral(".TIF"));
    EXPECT_EQ(probe.ImgExt(), QStringLiteral("tif"));
    probe.Recognize();
    EXPECT_EQ(probe.Output(), (QStringList{QStringLiteral("  erste Zeile"), QStringLiteral("zweite"), QString(),
                                           QStringLiteral("dritte")}));

    std::vector<int> steps;
    probe.ProgressEvent = [&](TCustomOcrEngine* sender, int percent) {
        EXPECT_EQ(sender, &probe);
        steps.push_back(percent);
    };
    probe.DoProgress(40);
    EXPECT_EQ(steps, std::vector<int>{40});

    QBuffer junk;
    junk.setData("kein Bild");
    junk.open(QIODevice::ReadOnly);
    try {
        probe.SetImage(junk, QStringLiteral("png"));
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Die Grafik im Format \"png\" konnte nicht gelesen werden."));
    }
}

// The language data come from the data folder by the OCR language: "eng" for 9, "deu" else.
TEST_F(OcrEnginesTest, MissingLanguageDataNamesTheFile)
{
    const QString folder = path(QStringLiteral("tessdata"));
    QDir().mkpath(folder);
    test::ScopedEnv prefix("TESSDATA_PREFIX", folder);
    for (const auto& [language, file] : {std::pair{9, "eng"}, std::pair{7, "deu"}, std::pair{2048, "deu"}}) {
        config().OcrLanguage = language;
        EXPECT_EQ(refusalOf(config()),
                  QStringLiteral("Die Datei \"%1/%2.traineddata\" wurde nicht gefunden.").arg(folder, QLatin1String(file)));
    }
}

// Tesseract finds the words of a German page in "deu" and of an English page with language 9;
// the text is trimmed, its lines joined by CR LF; a blank page gives no text.
TEST_F(OcrEnginesTest, TesseractReadsGermanAndEnglishPages)
{
    std::vector<int> progress;
    QBuffer buffer;
    buffer.setData(test::encoded(german, "png"));
    buffer.open(QIODevice::ReadOnly);
    const QString deu = RecognizeImageText(
        buffer, QStringLiteral("png"), [&](TCustomOcrEngine*, int percent) { progress.push_back(percent); }, config());
    for (const char* word : {"Rechnung", "Lieferung", "überweisen", "Betrag", "freundlichen"})
        EXPECT_TRUE(deu.contains(QString::fromUtf8(word))) << word << " in " << deu.toStdString();
    EXPECT_EQ(deu, deu.trimmed());
    EXPECT_TRUE(deu.contains(QStringLiteral("\r\n")));
    EXPECT_FALSE(deu.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
    EXPECT_EQ(progress, (std::vector<int>{0, 100}));

    config().OcrLanguage = 9;
    const QString eng = recognise(english, config());
    for (const char* word : {"quick", "brown", "jumps", "lazy", "order"})
        EXPECT_TRUE(eng.contains(QString::fromLatin1(word))) << word << " in " << eng.toStdString();

    QImage blank(600, 400, QImage::Format_Grayscale8);
    blank.fill(255);
    EXPECT_EQ(recognise(blank, config()), QString());
    // Tesseract takes no page wider than 32767 pixels: its failure is no empty text.
    QImage tooWide(40000, 8, QImage::Format_Grayscale8);
    tooWide.fill(255);
    EXPECT_EQ(test::errorOf([&] { recognise(tooWide, config()); }),
              QStringLiteral("Tesseract konnte nicht ausgeführt werden."));

    // Engines made one after the other on one thread keep the language each was made for, also
    // when the thread's Tesseract is prepared anew for the next.
    config().OcrLanguage = 7;
    const std::unique_ptr<TCustomOcrEngine> deuEngine = CreateOcrEngine(ocrTesseract, config());
    config().OcrLanguage = 9;
    const std::unique_ptr<TCustomOcrEngine> engEngine = CreateOcrEngine(ocrTesseract, config());
    EXPECT_EQ(dynamic_cast<TIEVisionOcrEngine&>(*deuEngine).LoadedLanguage(), QStringLiteral("deu"));
    EXPECT_EQ(dynamic_cast<TIEVisionOcrEngine&>(*engEngine).LoadedLanguage(), QStringLiteral("eng"));
    deuEngine->SetImage(&german, QStringLiteral("tif"));
    deuEngine->Recognize();
    EXPECT_TRUE(deuEngine->Output().join(u' ').contains(QStringLiteral("überweisen")))
        << deuEngine->Output().join(u' ').toStdString();
}

// A TIFF page without a resolution is read: Tesseract judges the size of its text itself.
TEST_F(OcrEnginesTest, TiffWithoutResolution)
{
    TImageIO io;
    io.Params.ResolutionKnown = false;
    QByteArray tiff;
    ASSERT_TRUE(io.Save(german, QStringLiteral("tif"), tiff));
    ASSERT_EQ(test::tiffFacts(tiff).xResolution, 0);
    QBuffer buffer;
    buffer.setData(tiff);
    buffer.open(QIODevice::ReadOnly);
    const QString text = RecognizeImageText(buffer, QStringLiteral("tif"), {}, config());
    for (const char* word : {"Rechnung", "Lieferung", "überweisen", "Betrag", "freundlichen"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word << " in " << text.toStdString();
}

// Two threads recognising at once find what one thread finds page after page; each recognising
// thread runs Tesseract's OpenMP work on itself alone.
TEST_F(OcrEnginesTest, TwoThreadsGiveTheSameTexts)
{
    auto englishSettings = std::make_shared<TConfiguration>();
    englishSettings->OcrSoftware = ocrTesseract;
    englishSettings->OcrLanguage = 9;
    const QString germanAlone = recognise(german, config());
    const QString englishAlone = recognise(english, *englishSettings);
    ASSERT_FALSE(germanAlone.isEmpty());
    ASSERT_FALSE(englishAlone.isEmpty());

    const bool limitSetByUser = qEnvironmentVariableIsSet("OMP_THREAD_LIMIT");
    QString results[2];
    int activeLevels[2] = {-1, -1};
    std::string errors[2];
    const auto run = [&](int i, const QImage& page, const TConfiguration& settings) {
        try {
            for (int round = 0; round < 2; ++round)
                results[i] = recognise(page, settings);
            activeLevels[i] = omp_get_max_active_levels();
        } catch (const EZeError& e) {
            errors[i] = e.message().toStdString();
        }
    };
    std::thread first(run, 0, german, std::cref(config()));
    std::thread second(run, 1, english, std::cref(*englishSettings));
    first.join();
    second.join();
    EXPECT_EQ(errors[0], "");
    EXPECT_EQ(errors[1], "");
    EXPECT_EQ(results[0], germanAlone);
    EXPECT_EQ(results[1], englishAlone);
    if (!limitSetByUser) {
        EXPECT_EQ(activeLevels[0], 0);
        EXPECT_EQ(activeLevels[1], 0);
    }
}

// The cloud engine sends the page stream itself to the configured address with the configured key
// and gives the service's lines; a page given as a bitmap goes encoded in its format; the
// service's failure is the recognition's.
TEST_F(OcrEnginesTest, CloudEngineRecognisesThroughTheService)
{
    test::LocalHttpServer server;
    const QByteArray operation = "/vision/v3.2/read/analyzeResults/42";
    test::LocalHttpServer::Answer accepted;
    accepted.status = 202;
    accepted.headers = {{"Operation-Location", server.url(QString::fromLatin1(operation)).toUtf8()}};
    test::LocalHttpServer::Answer result;
    result.body = R"({"status":"succeeded","analyzeResult":{"readResults":[{"page":1,"lines":[
        {"text":"  Rechnung über","words":[{"text":"Rechnung"}]},{"text":"die Lieferung  "}]}]}})";
    server.script("/vision/v3.2/read/analyze", {accepted});
    server.script(operation, {result});
    config().OcrSoftware = ocrAzure;
    config().AzureOcrUrl = server.url(QStringLiteral("/vision/v3.2/read/analyze"));
    config().AzureOcrKey = QStringLiteral("ocr-schluessel");

    const QByteArray png = test::encoded(german, "png");
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(RecognizeImageText(buffer, QStringLiteral("PNG"), {}, config()),
              QString::fromUtf8("Rechnung über\r\ndie Lieferung"));
    ASSERT_EQ(server.received().size(), 2);
    EXPECT_EQ(server.received()[0].body, png);
    EXPECT_EQ(server.received()[0].header("Ocp-Apim-Subscription-Key"), "ocr-schluessel");

    // A bitmap given after a stream is what is sent.
    const std::unique_ptr<TCustomOcrEngine> engine = CreateOcrEngine(ocrAzure, config());
    engine->SetImage(buffer, QStringLiteral("png"));
    engine->SetImage(&english, QStringLiteral("png"));
    engine->Recognize();
    EXPECT_EQ(engine->Output(), (QStringList{QString::fromUtf8("  Rechnung über"), QStringLiteral("die Lieferung  ")}));
    ASSERT_EQ(server.received().size(), 4);
    EXPECT_NE(server.received()[2].body, png);
    EXPECT_EQ(QImage::fromData(server.received()[2].body, "PNG").size(), english.size());

    accepted.status = 401;
    accepted.reason = "Unauthorized";
    server.script("/vision/v3.2/read/analyze", {accepted});
    EXPECT_EQ(test::errorOf([&] { RecognizeImageText(buffer, QStringLiteral("png"), {}, config()); }),
              QStringLiteral("Unauthorized 401"));
}

}  // namespace
}  // namespace zv
