#pragma once

#include <vector>

#include <QDateTime>
#include <QString>

namespace zv {

// The retention period of each document category, kept for the whole installation in one INI
// file ("retention-period.ini": [RetentionPeriod] Default, [category] one key per category path
// with "\" between levels), and the date until which a document must be kept. Next to the
// configured periods, keywords in a category name demand legal minimum periods that no
// configured value undercuts. Main thread only.
class TRetentionPeriods {
public:
    // Period values: no retention, unlimited; other negative values are days, the rest years.
    static constexpr int kNoRetention = -1000000;
    static constexpr int kUnlimited = 1000;

    // The periods of the INI file `iniFileName`, loaded at once (a missing file gives the
    // default of 10 years and no entries).
    explicit TRetentionPeriods(const QString& iniFileName);

    const QString& IniFileName() const { return m_iniFileName; }
    // Whether the periods changed in memory since the last load or save.
    bool Modified() const { return m_modified; }
    // Period of a category without an entry of its own or of a parent.
    int DefaultPeriod() const { return m_defaultPeriod; }

    // Reloads the file when forced or when its time stamp no longer matches the one of the last
    // load or save (a shift of exactly one hour still matches). A missing file is never loaded:
    // then nothing changes.
    void RefreshData(bool forceReload);
    // Writes the periods that differ from the default into [category], in list order, and keeps
    // the file's other sections. Raises EZeError for a period that is no integer and
    // EIniFileError for a name the INI file refuses as a key or a file that cannot be written;
    // the file is then left as it was.
    void SaveToIni();

    // Sets the period of a category (names compared without case) in memory.
    void AddOrEditPeriod(const QString& category, int years);
    // Renames a category and its sub-categories (case-sensitive) in memory.
    void RenamePeriod(const QString& oldCategory, const QString& newCategory);
    // Removes a category and its sub-categories (case-sensitive) from memory.
    void DeletePeriod(const QString& category);

    // The effective period of one category: its own entry, else its nearest parent's, else the
    // default, never below the legal minimum of its name.
    int PeriodValue(const QString& category) const;
    // The text of PeriodValue.
    QString PeriodText(const QString& category) const;
    // The end of the retention of a document of the categories ("; " between them) received at
    // `receiptDate`: the latest end any of them demands, never before the receipt day.
    QDateTime CalculateRetentionDate(const QString& categories, const QDateTime& receiptDate) const;

    // The legal minimum period in years of a category name by its keywords; kNoRetention when
    // none applies.
    static int GetMinimumPeriodYears(const QString& category);
    // "keine", "1 Tag", "<n> Tage", "1 Jahr", "<n> Jahre" or "unbefristet".
    static QString PeriodStrFromInt(int value);

private:
    struct Entry {
        QString name;
        QString value;
    };

    void LoadIniFile();
    void Sort();
    // The entry of the name compared without case; nullptr when there is none.
    const Entry* Find(const QString& name) const;
    // Whether the entry is the category or one of its sub-categories (case-sensitive).
    static bool IsSameOrBelow(const Entry& entry, const QString& category);

    QString m_iniFileName;
    QDateTime m_iniDate;
    std::vector<Entry> m_categories;
    bool m_modified = false;
    int m_defaultPeriod = 10;
};

}  // namespace zv
