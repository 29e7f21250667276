#include "foundation/date_text.h"

#include <algorithm>
#include <array>

#include <QLocale>
#include <QRegularExpression>

#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

constexpr auto kTimeFormat = u"HH:mm:ss";

// Where day, month and year stand in the locale's short format: the three letters 'd', 'M'
// and 'y' in their written order (day, month, year when the format names no such part).
std::array<char, 3> dateOrder()
{
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    struct Slot {
        qsizetype pos;
        char what;
    };
    std::array<Slot, 3> parts{{{format.indexOf(u'd'), 'd'}, {format.indexOf(u'M'), 'M'}, {format.indexOf(u'y'), 'y'}}};
    if (std::any_of(parts.begin(), parts.end(), [](const Slot& s) { return s.pos < 0; }))
        return {'d', 'M', 'y'};
    std::sort(parts.begin(), parts.end(), [](const Slot& a, const Slot& b) { return a.pos < b.pos; });
    return {parts[0].what, parts[1].what, parts[2].what};
}

}  // namespace

// The locale's order and separator with numbers only: a locale whose short format names the
// month ("d MMM yyyy" in the C locale) or separates by blanks would write a text that no reader
// takes back.
QString DateTextFormat()
{
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    QChar separator = u'.';
    for (const QChar c : format) {
        if (!c.isLetter() && !c.isSpace() && c != u'\'') {
            separator = c;
            break;
        }
    }
    const auto part = [&](char letter) {
        if (letter == 'y')
            return QStringLiteral("yyyy");
        const QChar l = QLatin1Char(letter);
        return format.contains(QString(2, l)) ? QString(2, l) : QString(1, l);
    };
    const std::array<char, 3> order = dateOrder();
    return part(order[0]) + separator + part(order[1]) + separator + part(order[2]);
}

QString DateToText(const QDate& date)
{
    if (!date.isValid())
        return {};
    return QLocale().toString(date, DateTextFormat());
}

QString TimeToText(const QTime& time)
{
    if (!time.isValid())
        return {};
    return time.toString(kTimeFormat);
}

QString DateTimeToText(const QDateTime& value)
{
    if (!value.isValid())
        return {};
    return DateToText(value.date()) + u' ' + TimeToText(value.time());
}

int ExpandTwoDigitYear(int twoDigits, int currentYear)
{
    const int first = currentYear - 50;
    return first + ((twoDigits - first) % 100 + 100) % 100;
}

std::optional<QDateTime> TryTextToDateTime(const QString& text)
{
    // Three numbers with one separator each (any character but a digit, blank or colon, blanks
    // allowed around it; a trailing "." as some locales write it), then an optional time.
    static const QRegularExpression form(QStringLiteral(
        "^\\s*(\\d{1,4})\\s*[^\\d\\s:]\\s*(\\d{1,4})\\s*[^\\d\\s:]\\s*(\\d{1,4})\\.?"
        "(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;

    const std::array<char, 3> order = dateOrder();
    int day = 0;
    int month = 0;
    int year = 0;
    for (int i = 0; i < 3; ++i) {
        const QString digits = m.captured(i + 1);
        const int value = digits.toInt();
        switch (order[size_t(i)]) {
        case 'y':
            if (digits.size() == 4)
                year = value;
            else if (digits.size() == 2)
                year = ExpandTwoDigitYear(value, QDate::currentDate().year());
            else
                return std::nullopt;
            break;
        case 'd':
            if (digits.size() > 2)
                return std::nullopt;
            day = value;
            break;
        default:
            if (digits.size() > 2)
                return std::nullopt;
            month = value;
            break;
        }
    }
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;

    QTime time(0, 0);
    if (m.hasCaptured(4)) {
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.hasCaptured(6) ? m.captured(6).toInt() : 0);
        if (!time.isValid())
            return std::nullopt;
    }
    return QDateTime(date, time);
}

std::optional<QDate> TryTextToDate(const QString& text)
{
    const std::optional<QDateTime> value = TryTextToDateTime(text);
    if (!value)
        return std::nullopt;
    return value->date();
}

QDateTime TextToDateTime(const QString& text)
{
    std::optional<QDateTime> value = TryTextToDateTime(text);
    if (!value)
        throw EZeError(SafeFormat(LoadResString(rsNoValidDate), {text}));
    return *value;
}

QDate TextToDate(const QString& text)
{
    return TextToDateTime(text).date();
}

}  // namespace zv
