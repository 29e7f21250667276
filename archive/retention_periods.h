#pragma once

#include <QDateTime>
#include <QString>

namespace zv {

// The retention period of each document category, kept for the whole installation in one INI
// file, and the date until which a document must be kept. This first form knows its file and the
// default period only: every category keeps its documents for the default period.
class TRetentionPeriods {
public:
    // The periods of the INI file `iniFileName`.
    explicit TRetentionPeriods(const QString& iniFileName);

    const QString& IniFileName() const { return m_iniFileName; }
    bool Modified() const { return m_modified; }
    // Years a category without a period of its own keeps its documents.
    int DefaultPeriod() const { return m_defaultPeriod; }

    // Reloads the file when it changed since it was read, or always when forced; nothing yet.
    void RefreshData(bool forceReload);
    // The end of the retention of a document of the categories ("; " between them) received at
    // `receiptDate`: December 31 of the receipt year plus the default period, at 23:59:59.999.
    QDateTime CalculateRetentionDate(const QString& categories, const QDateTime& receiptDate) const;

private:
    QString m_iniFileName;
    bool m_modified = false;
    int m_defaultPeriod = 10;
};

}  // namespace zv
