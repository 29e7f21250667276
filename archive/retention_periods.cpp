#include "archive/retention_periods.h"

#include <algorithm>

namespace zv {

TRetentionPeriods::TRetentionPeriods(const QString& iniFileName) : m_iniFileName(iniFileName) {}

void TRetentionPeriods::RefreshData(bool forceReload)
{
    Q_UNUSED(forceReload);
}

QDateTime TRetentionPeriods::CalculateRetentionDate(const QString& categories, const QDateTime& receiptDate) const
{
    Q_UNUSED(categories);
    // With no period of its own every category takes the default: the receipt date plus that
    // many years, kept to the end of that year. The result is never before the receipt day.
    const QDateTime receiptDay(receiptDate.date(), QTime(0, 0));
    const int endYear = receiptDate.date().addYears(m_defaultPeriod).year();
    const QDateTime end(QDate(endYear, 12, 31), QTime(23, 59, 59, 999));
    return std::max(receiptDay, end);
}

}  // namespace zv
