// Units: field (display texts of dates, times and numbers in grids).
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

#include <QDateTime>
#include <QLocale>

#include "database/dataaccess/dataset.h"
#include "foundation/date_text.h"
#include "tests/support/scoped_env.h"

namespace zv {
namespace {

// Locales with different separators, grouping, month names in the short date format
// (the C locale) and digits other than ASCII (Arabic), so that the fast paths are tried
// wherever they could go wrong.
const QLocale kLocales[] = {QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
                            QLocale(QLocale::English, QLocale::UnitedStates),
                            QLocale(QLocale::French, QLocale::France), QLocale(QLocale::Arabic, QLocale::Egypt)};

// The number locales besides those: a group only from five digits (Spanish), groups of two
// above the first three (Hindi), other separators (Swiss German, Swedish), and a locale told
// to write no group separators.
std::vector<QLocale> numberLocales()
{
    std::vector<QLocale> out(std::begin(kLocales), std::end(kLocales));
    QLocale plain(QLocale::German, QLocale::Germany);
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    for (const QLocale& l : {QLocale(QLocale::Spanish, QLocale::Spain), QLocale(QLocale::Hindi, QLocale::India),
                             QLocale(QLocale::German, QLocale::Switzerland), QLocale(QLocale::Swedish, QLocale::Sweden),
                             plain})
        out.push_back(l);
    return out;
}

TEST(DisplayText, FloatsReadAsTheLocaleWritesFifteenSignificantDigits)
{
    const double values[] = {
        1234.5, 12345.5, -123456.25, 1234567890123.5, 99999.0, -0.000125, 12.25, -0.5, 1.0, 100000.0, 1234567.875, 0.1, 0.1 + 0.2, 1.0 / 3.0, 2.0 / 3.0,
        123456789012345.0, 999999999999999.0, 1e15, 1e16, 1234567890123456.0, 1.5e20, 0.001, 0.0001,
        0.00001, 1.25e-5, 9.999999999999999e-5, 5e-324, std::numeric_limits<double>::max(),
        -98765.4321, 0.0, -0.0, std::numeric_limits<double>::infinity(), std::nan(""),
    };
    for (const QLocale& locale : numberLocales()) {
        const test::ScopedLocale scope(locale);
        for (double v : values)
            EXPECT_EQ(FloatDisplayText(v), locale.toString(v, 'g', 15)) << locale.name().toStdString() << " " << v;
    }
}

// Grids show a date without its time, a time without its date, and a date-time without a
// midnight time; each text reads back as the value in every locale (to the second).
TEST(DisplayText, DateTimesReadBackInEveryLocale)
{
    const QDateTime values[] = {
        QDateTime(QDate(2024, 3, 5), QTime(8, 7, 6)),  QDateTime(QDate(2024, 12, 31), QTime(0, 0)),
        QDateTime(QDate(999, 1, 9), QTime(23, 59, 59)), QDateTime(QDate(2007, 10, 1), QTime(12, 0, 0, 500)),
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)),
    };
    for (const QLocale& locale : kLocales) {
        const test::ScopedLocale scope(locale);
        for (const QDateTime& v : values) {
            const std::string where = locale.name().toStdString() + " " + v.toString(Qt::ISODate).toStdString();
            const QString date = DateTimeDisplayText(v, ftDate);
            const QString time = DateTimeDisplayText(v, ftTime);
            const QString both = DateTimeDisplayText(v, ftDateTime);
            EXPECT_EQ(TextToDate(date), v.date()) << where;
            EXPECT_EQ(time, v.time().toString(QStringLiteral("HH:mm:ss"))) << where;
            if (v.time() == QTime(0, 0)) {
                EXPECT_EQ(both, date) << where;
            } else {
                EXPECT_EQ(both, date + u' ' + time) << where;
                EXPECT_EQ(TextToDateTime(both), QDateTime(v.date(), QTime(v.time().hour(), v.time().minute(),
                                                                          v.time().second())))
                    << where;
            }
        }
    }
    EXPECT_EQ(DateTimeDisplayText(QDateTime(), ftDateTime), QString());
}

}  // namespace
}  // namespace zv
