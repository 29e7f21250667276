#include "scanning/ocr/vision_ocr_engine.h"

#include <memory>

#include <QPainter>

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/version.h>

#include "foundation/files/file_errors.h"
#include "foundation/files/file_paths.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

constexpr int kEnglishOcrLanguage = 9;

// The Tesseract a thread recognises with, and what it was prepared for.
struct ThreadTesseract {
    std::shared_ptr<tesseract::TessBaseAPI> api;
    QString dataFolder;
    QString language;
};

ThreadTesseract& threadTesseract()
{
    thread_local ThreadTesseract tesseract;
    return tesseract;
}

// Tesseract asks OpenMP for several threads per text line; libgomp reads OMP_THREAD_LIMIT only
// when it loads, so the limit is set here, for the calling thread: no parallel region of this
// thread is active, and each runs on the thread alone.
void limitOpenMpToCallingThread()
{
    if (qEnvironmentVariableIsEmpty("OMP_THREAD_LIMIT"))
        omp_set_max_active_levels(0);
}

// The page as 8-bit grey, or as 24-bit colour when it has colours, on white where it is
// transparent.
QImage tesseractImage(const QImage& page)
{
    if (page.depth() == 1 || page.isGrayscale())
        return page.convertToFormat(QImage::Format_Grayscale8);
    if (!page.hasAlphaChannel())
        return page.convertToFormat(QImage::Format_RGB888);
    QImage opaque(page.size(), QImage::Format_RGB888);
    opaque.fill(Qt::white);
    QPainter(&opaque).drawImage(0, 0, page);
    return opaque;
}

}  // namespace

TIEVisionOcrEngine::TIEVisionOcrEngine(const TConfiguration& settings)
{
    SetDeleteTmpImg(false);
    const QString language = LanguageCode(settings.OcrLanguage);
    const QString folder = TessDataFolder();
    const QString dataFile = folder + language + QStringLiteral(".traineddata");
    CheckFileExists(dataFile);

    ThreadTesseract& current = threadTesseract();
    if (!current.api || current.dataFolder != folder || current.language != language) {
        current.api.reset();
        limitOpenMpToCallingThread();
        auto api = std::make_shared<tesseract::TessBaseAPI>();
        if (api->Init(QFile::encodeName(folder).constData(), language.toLatin1().constData(),
                      tesseract::OEM_LSTM_ONLY)
            != 0)
            raiseFileError(sFileNotReadable, dataFile);
        api->SetPageSegMode(tesseract::PSM_AUTO);
        api->SetVariable("debug_file", "/dev/null");
        current = {std::move(api), folder, language};
    }
    m_api = current.api;
}

void TIEVisionOcrEngine::Recognize()
{
    ClearOutput();
    DoProgress(0);
    if (Image() && !Image()->isNull()) {
        const QImage page = tesseractImage(*Image());
        m_api->SetImage(page.constBits(), page.width(), page.height(), page.depth() / 8, int(page.bytesPerLine()));
        // Without a resolution Tesseract judges the page by the size of its text.
        if (const int dpi = ImageDpi(); dpi > 0)
            m_api->SetSourceResolution(dpi);
        const std::unique_ptr<char[]> text(m_api->GetUTF8Text());
        m_api->Clear();
        // No text at all is a failed recognition (a page without text gives an empty one).
        if (!text)
            throw EZeError(SafeFormat(LoadResString(rsNotExecuted), {QStringLiteral("Tesseract")}));
        SetOutputText(QString::fromUtf8(text.get()));
    }
    DoProgress(100);
}

QString TIEVisionOcrEngine::LoadedLanguage() const
{
    return QString::fromLatin1(m_api->GetInitLanguagesAsString());
}

QString TIEVisionOcrEngine::LanguageCode(int ocrLanguage)
{
    return ocrLanguage == kEnglishOcrLanguage ? QStringLiteral("eng") : QStringLiteral("deu");
}

QString TIEVisionOcrEngine::TessDataFolder()
{
    const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
    if (!prefix.isEmpty())
        return WithTrailingSlash(prefix);
    return QStringLiteral("/usr/share/tesseract-ocr/%1/tessdata/").arg(TESSERACT_MAJOR_VERSION);
}

}  // namespace zv
