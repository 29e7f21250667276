/*
 * Settings are turned into a block of name=value lines and back. Copying writes the marker line
 * first, and pasting compares that marker before it changes a value. Reading finds lines by name,
 * so their order does not matter there, while the quick test for the button looks at the start of
 * the text.
 */
#include "options/form_opt_rest_api_logic.h"

#include <cmath>
#include <optional>

#include <QRegularExpression>
#include <QStringList>

#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

constexpr char kFormName[] = "FormOptRestApi";
const QString kName = QStringLiteral("name");
const QString kApiUrl = QStringLiteral("ApiUrl");
const QString kApiKey = QStringLiteral("ApiKey");
const QString kShowResults = QStringLiteral("ShowResults");

// The value of the first line "<name>=..." (name without case), or nothing.
std::optional<QString> valueOf(const QStringList& lines, const QString& name)
{
    for (const QString& line : lines) {
        // Only the first equals sign divides the line, so a value may contain more of them:
        // "ApiKey=a=b" gives "a=b".
        const qsizetype equals = line.indexOf(u'=');
        if (equals >= 0 && line.left(equals).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1);
    }
    return std::nullopt;
}

}  // namespace

QString OptRestApiClipboardName()
{
    return QStringLiteral("Zevara-") + QLatin1String(kFormName);
}

QString OptRestApiCopyText(const TOptRestApiValues& values)
{
    QStringList lines{kName + u'=' + OptRestApiClipboardName()};
    // An empty value needs no line, because OptRestApiPaste reads a missing address or key as
    // empty.
    if (!values.ApiUrl.isEmpty())
        lines << kApiUrl + u'=' + values.ApiUrl;
    if (!values.ApiKey.isEmpty())
        lines << kApiKey + u'=' + values.ApiKey;
    // Read back by OptRestApiTextToBool as a number: -1 is not 0 and so true, 0 is false.
    lines << kShowResults + u'=' + (values.ShowResults ? QStringLiteral("-1") : QStringLiteral("0"));
    return lines.join(QStringLiteral("\r\n"));
}

bool OptRestApiPasteEnabled(const QString& clipboardText)
{
    // A prefix test only. OptRestApiPaste compares the whole name value and can still return false
    // for a text that passes here.
    return clipboardText.startsWith(kName + u'=' + OptRestApiClipboardName());
}

bool OptRestApiTextToBool(const QString& text)
{
    // Only finite numbers: "nan" and "inf", which toDouble also reads, are no Boolean texts.
    bool number = false;
    const double value = text.trimmed().toDouble(&number);
    if (number && std::isfinite(value))
        return value != 0;
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    throw EZeError(SafeFormat(LoadResString(rsOptRestApiNoBoolean), {text}));
}

bool OptRestApiPaste(const QString& clipboardText, TOptRestApiValues& values)
{
    // The pair CR LF stands first in the pattern, so it counts as one break and yields no empty
    // line in between.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = clipboardText.split(lineBreak);
    // A text without a name line gives an empty string here, which differs from the marker, so the
    // values stay untouched.
    if (valueOf(lines, kName).value_or(QString()) != OptRestApiClipboardName())
        return false;
    values.ApiUrl = valueOf(lines, kApiUrl).value_or(QString());
    values.ApiKey = valueOf(lines, kApiKey).value_or(QString());
    values.ShowResults = OptRestApiTextToBool(valueOf(lines, kShowResults).value_or(QString()));
    return true;
}

}  // namespace zv
