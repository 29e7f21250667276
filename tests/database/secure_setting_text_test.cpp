#include <gtest/gtest.h>

#include "database/secure_setting_text.h"

namespace zv {
namespace {

struct SecureTextCase {
    const char* token;     // as stored
    const char* display;   // as shown
    const char* storedBack;  // the token the shown text gives back
};

// The administrator's and nobody's tokens count only when written exactly; blanks are everyone.
constexpr SecureTextCase kCases[] = {
    {"", "für jeden", ""},
    {"   ", "für jeden", ""},
    {"(zeAdmin)", "nur für ZE-Administrator", "(zeAdmin)"},
    {"(Nobody)", "für niemanden", "(Nobody)"},
    {"(ZEADMIN)", "(ZEADMIN)", "(ZEADMIN)"},
    {"(nobody)", "(nobody)", "(nobody)"},
    {" (Nobody)", " (Nobody)", " (Nobody)"},
    {"buero\\meier,\"buero\\Anna Berg\"", "buero\\meier,\"buero\\Anna Berg\"", "buero\\meier,\"buero\\Anna Berg\""},
};

TEST(SecureSettingText, TokensAndDisplayTextsConvertByTheTable)
{
    for (const SecureTextCase& c : kCases) {
        const QString token = QString::fromUtf8(c.token);
        const QString shown = SecureSettingToText(token);
        EXPECT_EQ(shown, QString::fromUtf8(c.display)) << c.token;
        EXPECT_EQ(TextToSecureSetting(shown), QString::fromUtf8(c.storedBack)) << c.token;
    }
}

TEST(SecureSettingText, DisplayWordsAreMatchedExactly)
{
    for (const char* text : {"Für jeden", "für jeden ", "Nur für ZE-Administrator", "für Niemanden"})
        EXPECT_EQ(TextToSecureSetting(QString::fromUtf8(text)), QString::fromUtf8(text)) << text;
}

}  // namespace
}  // namespace zv
