#pragma once

// The periods of the date menu of search panels: each item fills a pair of date pickers of one
// field (from and to) with a period counted from today, for a search over that period.

#include <optional>

#include <QDate>
#include <QDateTime>

namespace zv {

// The periods by the tag of their menu item.
enum TDateSearchPeriod {
    dspToday = 1,
    dspYesterday = 2,
    dspLast10Days = 3,
    dspThisWeek = 4,
    dspLastWeek = 5,
    dspThisMonth = 6,
    dspLastMonth = 7,
    dspThisQuarter = 8,
    dspLastQuarter = 9,
    dspThisYear = 10,
    dspLastYear = 11,
};

// A period from the start of its first day to the end of its last.
struct TDateRange {
    QDateTime From;
    QDateTime To;
};

// The day at 0:00.
QDateTime StartOfDay(const QDate& day);
// The last moment of the day a search compares with: 23:59:59.999.
QDateTime EndOfDay(const QDate& day);

// The period of the item with `tag` on the day `today`: whole days, weeks from Monday to Sunday,
// calendar months, quarters and years; "last month" and "last year" are those of the date one
// month or twelve months back. No period for a tag outside the table.
std::optional<TDateRange> DateSearchPeriod(int tag, const QDate& today);

}  // namespace zv
