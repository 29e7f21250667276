#include <gtest/gtest.h>

#include "foundation/exceptions.h"
#include "foundation/ixa_types.h"

namespace zv {
namespace {

// Stored ordinals must never move: spot checks on members that databases and INI files hold.
static_assert(jtBlockchain == 18 && jtErased == 17 && jtFileModified == 10);
static_assert(ocrUNUSED == 3 && ocrTesseract == 7 && ocrAzure == 10);
static_assert(dbesCalcEdit == 18 && dbesMacroFileList == 13);
static_assert(ifoNone == 2 && fcmDbAttr == 3 && smEndsWith == 3 && dbcatContact == 3);
static_assert(wfhUseUrl == 3 && smgmGlobalLayout == 2 && bcnwIxaTestnet == 2);
static_assert(EnumInfo<TImpSource>::count == 14 && EnumInfo<TPreviewType>::count == 12);

TEST(IxaTypesTest, RecognizerLetters)
{
    EXPECT_EQ(AutoCaptureRecognizersFromString(QStringLiteral("AI")), (TAutoCaptureRecognizers{acrInternal, acrAzure}));
    EXPECT_EQ(AutoCaptureRecognizersFromString(QStringLiteral("IxZ")), (TAutoCaptureRecognizers{acrInternal, acrZugferd}));
    EXPECT_TRUE(AutoCaptureRecognizersFromString(QStringLiteral("iza")).isEmpty());
    EXPECT_EQ(AutoCaptureRecognizersToString({acrAzure, acrInternal}), QStringLiteral("IA"));
    EXPECT_EQ(AutoCaptureRecognizersToString({}), QString());
}

TEST(IxaTypesTest, OrdinalsFromCodeAreCheckedAndStoredOrdinalsFallBack)
{
    EXPECT_EQ(EnumFromOrdinal<TJournalType>(18), jtBlockchain);
    try {
        EnumFromOrdinal<TJournalType>(19);
        FAIL() << "no developer error";
    } catch (const EDeveloperError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Entwickler: ")));
        EXPECT_TRUE(e.message().contains(QStringLiteral("TJournalType")));
    }
    EXPECT_THROW(EnumFromOrdinal<TBoolEx>(-1), EDeveloperError);

    EXPECT_EQ(OcrSoftwareFromStored(3), ocrUNUSED);
    EXPECT_EQ(OcrSoftwareFromStored(11), ocrTesseract);
    EXPECT_EQ(OcrSoftwareFromStored(-1), ocrTesseract);
    EXPECT_EQ(EnumFromStoredOrdinal(7, smExact), smExact);
}

}  // namespace
}  // namespace zv
