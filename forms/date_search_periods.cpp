#include "forms/date_search_periods.h"

namespace zv {

namespace {

TDateRange days(const QDate& first, const QDate& last)
{
    return {StartOfDay(first), EndOfDay(last)};
}

TDateRange monthOf(const QDate& day)
{
    const QDate first(day.year(), day.month(), 1);
    return days(first, first.addMonths(1).addDays(-1));
}

TDateRange quarterOf(const QDate& day)
{
    const QDate first(day.year(), (day.month() - 1) / 3 * 3 + 1, 1);
    return days(first, first.addMonths(3).addDays(-1));
}

TDateRange weekOf(const QDate& day)
{
    const QDate monday = day.addDays(1 - day.dayOfWeek());
    return days(monday, monday.addDays(6));
}

}  // namespace

QDateTime StartOfDay(const QDate& day)
{
    return QDateTime(day, QTime(0, 0));
}

QDateTime EndOfDay(const QDate& day)
{
    return QDateTime(day, QTime(23, 59, 59, 999));
}

std::optional<TDateRange> DateSearchPeriod(int tag, const QDate& today)
{
    switch (tag) {
    case dspToday:
        return days(today, today);
    case dspYesterday:
        return days(today.addDays(-1), today.addDays(-1));
    case dspLast10Days:
        return days(today.addDays(-9), today);
    case dspThisWeek:
        return weekOf(today);
    case dspLastWeek:
        return weekOf(today.addDays(-7));
    case dspThisMonth:
        return monthOf(today);
    case dspLastMonth:
        return monthOf(today.addMonths(-1));
    case dspThisQuarter:
        return quarterOf(today);
    case dspLastQuarter:
        return quarterOf(today.addMonths(-3));
    case dspThisYear:
        return days(QDate(today.year(), 1, 1), QDate(today.year(), 12, 31));
    case dspLastYear:
        return days(QDate(today.year() - 1, 1, 1), QDate(today.year() - 1, 12, 31));
    }
    return std::nullopt;
}

}  // namespace zv
