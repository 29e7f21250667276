/*
 * Both directions search one table that pairs each stored token with its display word, and a value
 * found in no row passes through unchanged.
 */
#include "database/secure_setting_text.h"

namespace zv {

namespace {

struct SecureWord {
    const char* token;
    const ResText& text;
};

// Everyone's token is the empty one; reading also takes blanks for it.
constexpr SecureWord kSecureWords[] = {
    {"", rsSecureForEveryone},
    {kSecureTokenZeAdmin, rsSecureForZeAdmin},
    {kSecureTokenNobody, rsSecureForNobody},
};

}  // namespace

QString SecureSettingToText(const QString& token)
{
    // Blanks alone become the empty key and hit everyone's row; any other token keeps its blanks,
    // so " (Nobody)" matches nothing and is returned as it came.
    const QString key = token.trimmed().isEmpty() ? QString() : token;
    for (const SecureWord& word : kSecureWords) {
        if (key == QLatin1String(word.token))
            return LoadResString(word.text);
    }
    return token;
}

QString TextToSecureSetting(const QString& text)
{
    for (const SecureWord& word : kSecureWords) {
        if (text == LoadResString(word.text))
            return QString::fromLatin1(word.token);
    }
    return text;
}

}  // namespace zv
