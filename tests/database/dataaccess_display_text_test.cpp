#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QDateTime>
#include <QLocale>

#include "database/dataaccess/dataset.h"

namespace zv {
namespace {

// Sets the default locale for one test and puts the previous one back.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

// Locales with different separators, grouping, month names in the short date format
// (the C locale) and digits other than ASCII (Arabic), so that the fast paths and the
// locale's own formatting are compared wherever they could part.
const QLocale kLocales[] = {QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
                            QLocale(QLocale::English, QLocale::UnitedStates),
                            QLocale(QLocale::French, QLocale::France), QLocale(QLocale::Arabic, QLocale::Egypt)};

TEST(DisplayText, FloatsReadAsTheLocaleWritesFifteenSignificantDigits)
{
    const double values[] = {
        12.25, -0.5, 1.0, 100000.0, 1234567.875, 0.1, 0.1 + 0.2, 1.0 / 3.0, 2.0 / 3.0,
        123456789012345.0, 999999999999999.0, 1e15, 1e16, 1234567890123456.0, 1.5e20, 0.001, 0.0001,
        0.00001, 1.25e-5, 9.999999999999999e-5, 5e-324, std::numeric_limits<double>::max(),
        -98765.4321, 0.0, -0.0, std::numeric_limits<double>::infinity(), std::nan(""),
    };
    for (const QLocale& locale : kLocales) {
        const LocaleScope scope(locale);
        for (double v : values)
            EXPECT_EQ(FloatDisplayText(v), locale.toString(v, 'g', 15)) << locale.name().toStdString() << " " << v;
    }
}

TEST(DisplayText, DateTimesReadAsTheLocaleWritesItsShortDateWithFourDigitYears)
{
    const QDateTime values[] = {
        QDateTime(QDate(2024, 3, 5), QTime(8, 7, 6)),  QDateTime(QDate(2024, 12, 31), QTime(0, 0)),
        QDateTime(QDate(999, 1, 9), QTime(23, 59, 59)), QDateTime(QDate(2007, 10, 1), QTime(12, 0, 0, 500)),
    };
    for (const QLocale& locale : kLocales) {
        const LocaleScope scope(locale);
        QString date = locale.dateFormat(QLocale::ShortFormat);
        if (!date.contains(u"yyyy"))
            date.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
        const QString time = QStringLiteral("hh:mm:ss");
        for (const QDateTime& v : values) {
            const QString d = locale.toString(v.date(), date);
            const QString t = locale.toString(v.time(), time);
            const std::string where = locale.name().toStdString() + " " + v.toString(Qt::ISODate).toStdString();
            EXPECT_EQ(DateTimeDisplayText(v, ftDate), d) << where;
            EXPECT_EQ(DateTimeDisplayText(v, ftTime), t) << where;
            EXPECT_EQ(DateTimeDisplayText(v, ftDateTime), v.time() == QTime(0, 0) ? d : d + u' ' + t) << where;
        }
    }
    EXPECT_EQ(DateTimeDisplayText(QDateTime(), ftDateTime), QString());
}

}  // namespace
}  // namespace zv
