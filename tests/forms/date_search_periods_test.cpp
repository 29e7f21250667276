#include <gtest/gtest.h>

#include "forms/date_search_periods.h"

namespace zv {
namespace {

struct PeriodCase {
    QDate today;
    int tag;
    QDate first;
    QDate last;
};

TEST(DateSearchPeriods, EachItemCoversWholeDaysOfItsPeriod)
{
    const QDate may15(2024, 5, 15);   // a Wednesday
    const QDate sunday(2024, 5, 19);
    const QDate newYear(2025, 1, 1);  // a Wednesday
    const PeriodCase cases[] = {
        {may15, dspToday, may15, may15},
        {may15, dspYesterday, {2024, 5, 14}, {2024, 5, 14}},
        {may15, dspLast10Days, {2024, 5, 6}, may15},
        {may15, dspThisWeek, {2024, 5, 13}, {2024, 5, 19}},
        {may15, dspLastWeek, {2024, 5, 6}, {2024, 5, 12}},
        {may15, dspThisMonth, {2024, 5, 1}, {2024, 5, 31}},
        {may15, dspLastMonth, {2024, 4, 1}, {2024, 4, 30}},
        {may15, dspThisQuarter, {2024, 4, 1}, {2024, 6, 30}},
        {may15, dspLastQuarter, {2024, 1, 1}, {2024, 3, 31}},
        {may15, dspThisYear, {2024, 1, 1}, {2024, 12, 31}},
        {may15, dspLastYear, {2023, 1, 1}, {2023, 12, 31}},
        {sunday, dspThisWeek, {2024, 5, 13}, sunday},
        {sunday, dspLastWeek, {2024, 5, 6}, {2024, 5, 12}},
        {{2024, 5, 13}, dspThisWeek, {2024, 5, 13}, {2024, 5, 19}},
        {newYear, dspYesterday, {2024, 12, 31}, {2024, 12, 31}},
        {newYear, dspLast10Days, {2024, 12, 23}, newYear},
        {newYear, dspThisWeek, {2024, 12, 30}, {2025, 1, 5}},
        {newYear, dspLastMonth, {2024, 12, 1}, {2024, 12, 31}},
        {newYear, dspLastQuarter, {2024, 10, 1}, {2024, 12, 31}},
        {{2024, 3, 31}, dspLastMonth, {2024, 2, 1}, {2024, 2, 29}},
        {{2024, 3, 31}, dspThisQuarter, {2024, 1, 1}, {2024, 3, 31}},
        {{2024, 2, 29}, dspLastYear, {2023, 1, 1}, {2023, 12, 31}},
    };
    for (const PeriodCase& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString() + " tag " + std::to_string(c.tag));
        const std::optional<TDateRange> range = DateSearchPeriod(c.tag, c.today);
        ASSERT_TRUE(range.has_value());
        EXPECT_EQ(range->From, QDateTime(c.first, QTime(0, 0)));
        EXPECT_EQ(range->To, QDateTime(c.last, QTime(23, 59, 59, 999)));
    }
}

TEST(DateSearchPeriods, TagsOutsideTheTableHaveNoPeriod)
{
    for (int tag : {-1, 0, 12})
        EXPECT_FALSE(DateSearchPeriod(tag, QDate(2024, 5, 15)).has_value()) << tag;
}

}  // namespace
}  // namespace zv
