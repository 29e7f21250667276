#include <gtest/gtest.h>

#include "archive/retention_periods.h"

namespace zv {
namespace {

// Without periods of their own, categories keep a document to the end of the year ten years
// after its receipt.
TEST(RetentionPeriods, DefaultPeriodEndsWithTheYear)
{
    const TRetentionPeriods periods(QStringLiteral("/tmp/retention-period.ini"));
    EXPECT_EQ(periods.DefaultPeriod(), 10);
    const QDateTime end(QDate(2034, 12, 31), QTime(23, 59, 59, 999));
    for (const char* categories : {"", "Steuer", "Steuer\\Belege; Verträge"}) {
        SCOPED_TRACE(categories);
        EXPECT_EQ(periods.CalculateRetentionDate(QString::fromUtf8(categories),
                                                 QDateTime(QDate(2024, 3, 5), QTime(14, 30))),
                  end);
    }
    EXPECT_EQ(periods.CalculateRetentionDate({}, QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999))), end);
}

}  // namespace
}  // namespace zv
