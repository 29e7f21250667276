#include <gtest/gtest.h>

#include <QLocale>

#include "foundation/date_text.h"
#include "foundation/ze_error.h"

namespace zv {
namespace {

// Sets the default locale for one test and restores the previous one afterwards.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

const QLocale kGerman(QLocale::German, QLocale::Germany);
const QLocale kUs(QLocale::English, QLocale::UnitedStates);
// Its short format names the month ("d MMM yyyy"): written texts must still read back.
const QLocale kC(QLocale::C);

// Reading and writing in a German and a US locale. `expected` invalid: the text must fail with
// an error naming it. `written` non-empty: writing the expected value gives that text.
TEST(DateText, ReadsAndWritesByTheLocalesOrder)
{
    struct Case {
        const QLocale& locale;
        const char* text;
        QDateTime expected;
        const char* written;
    };
    // The year "60" stands for 2060 from 2011 to 2109.
    const Case cases[] = {
        {kGerman, "01.01.60", QDateTime(QDate(2060, 1, 1), QTime(0, 0)), "01.01.2060"},
        {kGerman, "1.1.60", QDateTime(QDate(2060, 1, 1), QTime(0, 0)), ""},
        {kUs, "1/1/60", QDateTime(QDate(2060, 1, 1), QTime(0, 0)), "1/1/2060"},
        {kGerman, "29.02.23", {}, ""},
        {kUs, "2/29/23", {}, ""},
        {kGerman, "29.02.24", QDateTime(QDate(2024, 2, 29), QTime(0, 0)), "29.02.2024"},
        {kGerman, "31.12.9999", QDateTime(QDate(9999, 12, 31), QTime(0, 0)), "31.12.9999"},
        {kUs, "12/31/9999", QDateTime(QDate(9999, 12, 31), QTime(0, 0)), "12/31/9999"},
        {kUs, "31.12.9999", {}, ""},
        {kGerman, "05.03.2024 13:07:09", QDateTime(QDate(2024, 3, 5), QTime(13, 7, 9)), "05.03.2024 13:07:09"},
        {kGerman, " 5.3.2024  8:05 ", QDateTime(QDate(2024, 3, 5), QTime(8, 5)), "05.03.2024 08:05:00"},
        {kUs, "3/5/2024 13:07:09", QDateTime(QDate(2024, 3, 5), QTime(13, 7, 9)), "3/5/2024 13:07:09"},
        {kGerman, "31.12.9999 23:59:59", QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)), "31.12.9999 23:59:59"},
        {kGerman, "05.03.2024 24:00:00", {}, ""},
        {kGerman, "05.03.2024 10", {}, ""},
        {kGerman, "5.3.", {}, ""},
        {kGerman, "05.03.024", {}, ""},
        {kGerman, "005.03.2024", {}, ""},
        {kGerman, "2024-03-05", {}, ""},
        {kGerman, "", {}, ""},
        {kC, "5.03.2024", QDateTime(QDate(2024, 3, 5), QTime(0, 0)), "5.03.2024"},
        {kC, "5.03.2024 13:07:09", QDateTime(QDate(2024, 3, 5), QTime(13, 7, 9)), "5.03.2024 13:07:09"},
    };
    for (const Case& c : cases) {
        const LocaleScope scope(c.locale);
        const QString text = QString::fromLatin1(c.text);
        SCOPED_TRACE((c.locale.name() + u' ' + text).toStdString());
        if (!c.expected.isValid()) {
            EXPECT_FALSE(TryTextToDateTime(text));
            EXPECT_FALSE(TryTextToDate(text));
            try {
                TextToDateTime(text);
                ADD_FAILURE() << "no error";
            } catch (const EZeError& e) {
                EXPECT_EQ(e.message(), u'"' + text + QStringLiteral("\" ist kein gültiges Datum."));
            }
            EXPECT_THROW(TextToDate(text), EZeError);
            continue;
        }
        EXPECT_EQ(TextToDateTime(text), c.expected);
        EXPECT_EQ(TextToDate(text), c.expected.date());
        const QString written = QString::fromLatin1(c.written);
        if (written.isEmpty())
            continue;
        const bool withTime = written.contains(u':');
        EXPECT_EQ(withTime ? DateTimeToText(c.expected) : DateToText(c.expected.date()), written);
        EXPECT_EQ(TextToDateTime(written), c.expected);
    }
}

// The window of two-digit years moves with the current year: its first and last year read as
// themselves, the year before it as a hundred years later.
TEST(DateText, TwoDigitYearsFallInTheHundredYearsFromFiftyYearsBack)
{
    const LocaleScope scope(kGerman);
    const int now = QDate::currentDate().year();
    const struct {
        int year;
        int expected;
    } cases[] = {
        {now - 50, now - 50},
        {now + 49, now + 49},
        {now - 51, now + 49},
        {now, now},
    };
    for (const auto& c : cases) {
        const QString text = QStringLiteral("15.06.%1").arg(c.year % 100, 2, 10, QLatin1Char('0'));
        EXPECT_EQ(TextToDate(text), QDate(c.expected, 6, 15)) << text.toStdString();
    }
    EXPECT_EQ(ExpandTwoDigitYear(76, 2026), 1976);
    EXPECT_EQ(ExpandTwoDigitYear(75, 2026), 2075);
    EXPECT_EQ(ExpandTwoDigitYear(0, 2026), 2000);
}

TEST(DateText, InvalidValuesWriteAsEmptyText)
{
    EXPECT_TRUE(DateToText(QDate()).isEmpty());
    EXPECT_TRUE(DateTimeToText(QDateTime()).isEmpty());
    EXPECT_TRUE(TimeToText(QTime()).isEmpty());
    EXPECT_EQ(TimeToText(QTime(7, 5, 3)), QStringLiteral("07:05:03"));
}

}  // namespace
}  // namespace zv
