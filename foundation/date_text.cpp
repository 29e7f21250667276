#include "foundation/date_text.h"

#include <algorithm>
#include <array>
#include <memory>

#include <QLocale>
#include <QRegularExpression>

#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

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

// How the current locale writes a date as text: its order of day, month and year, its
// separator, and the digits of day and month (1 or 2; the year always has 4). Numbers only, in
// ASCII digits: a locale whose short format names the month ("d MMM yyyy" in the C locale),
// separates by blanks or has digits of its own would write a text that no reader takes back.
// Read once per thread and locale, since grids write thousands of dates.
struct DateLayout {
    QLocale locale;
    std::array<char, 3> order{'d', 'M', 'y'};
    QChar separator = u'.';
    std::array<int, 3> width{2, 2, 4};
};

const DateLayout& currentLayout()
{
    thread_local std::unique_ptr<DateLayout> layout;
    const QLocale locale;
    if (layout && layout->locale == locale)
        return *layout;
    layout = std::make_unique<DateLayout>();
    layout->locale = locale;
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    for (const QChar c : format) {
        if (!c.isLetter() && !c.isSpace() && c != u'\'') {
            layout->separator = c;
            break;
        }
    }
    layout->order = dateOrder();
    for (size_t i = 0; i < 3; ++i) {
        const QChar letter = QLatin1Char(layout->order[i]);
        layout->width[i] = letter == u'y' ? 4 : format.contains(QString(2, letter)) ? 2 : 1;
    }
    return *layout;
}

void appendNumber(QString& out, int value, int width)
{
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = n; i < width; ++i)
        out += u'0';
    while (n > 0)
        out += QLatin1Char(digits[--n]);
}

void appendDate(QString& out, const QDate& date)
{
    const DateLayout& layout = currentLayout();
    for (size_t i = 0; i < 3; ++i) {
        if (i > 0)
            out += layout.separator;
        const char part = layout.order[i];
        appendNumber(out, part == 'd' ? date.day() : part == 'M' ? date.month() : date.year(), layout.width[i]);
    }
}

void appendTime(QString& out, const QTime& time)
{
    appendNumber(out, time.hour(), 2);
    out += u':';
    appendNumber(out, time.minute(), 2);
    out += u':';
    appendNumber(out, time.second(), 2);
}

}  // namespace

QString DateTextFormat()
{
    const DateLayout& layout = currentLayout();
    QString format;
    for (size_t i = 0; i < 3; ++i) {
        if (i > 0)
            format += layout.separator;
        format += QString(layout.width[i], QLatin1Char(layout.order[i]));
    }
    return format;
}

QString DateToText(const QDate& date)
{
    // Years before 1 have no four-digit form.
    if (!date.isValid() || date.year() < 1)
        return {};
    QString out;
    out.reserve(10);
    appendDate(out, date);
    return out;
}

QString TimeToText(const QTime& time)
{
    if (!time.isValid())
        return {};
    QString out;
    out.reserve(8);
    appendTime(out, time);
    return out;
}

QString DateTimeToText(const QDateTime& value)
{
    if (!value.isValid() || value.date().year() < 1)
        return {};
    QString out;
    out.reserve(19);
    appendDate(out, value.date());
    out += u' ';
    appendTime(out, value.time());
    return out;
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
