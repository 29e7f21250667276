#include "foundation/ixa_types.h"

#include "foundation/exceptions.h"
#include "foundation/text_helpers.h"

namespace zv {

namespace {

ZV_RESTEXT(rsOrdinalOutOfRange, "Ordinalwert %0:d liegt außerhalb von %1:s");

}  // namespace

void RaiseOrdinalOutOfRange(const char* enumName, int ordinal)
{
    throw EDeveloperError(SafeFormat(LoadResString(rsOrdinalOutOfRange), {ordinal, QString::fromLatin1(enumName)}));
}

TOcrSoftware OcrSoftwareFromStored(int ordinal)
{
    return EnumFromStoredOrdinal(ordinal, ocrTesseract);
}

QString AutoCaptureRecognizersToString(TAutoCaptureRecognizers recognizers)
{
    QString letters;
    for (TAutoCaptureRecognizer r : recognizers)
        letters += QLatin1Char(AutoCaptureRecognizerLetters[r]);
    return letters;
}

TAutoCaptureRecognizers AutoCaptureRecognizersFromString(const QString& letters)
{
    TAutoCaptureRecognizers result;
    const QLatin1StringView known(AutoCaptureRecognizerLetters);
    for (QChar c : letters) {
        const qsizetype at = known.indexOf(c);
        if (at >= 0)
            result.insert(static_cast<TAutoCaptureRecognizer>(at));
    }
    return result;
}

}  // namespace zv
