/*
 * Keeps a retention period per category path in memory, loaded from an INI file, and turns the
 * periods into end dates for documents. The constructor loads the file, and RefreshData loads it
 * again when its time stamp has moved; edits change the list in memory and set m_modified until
 * SaveToIni writes them back. CalculateRetentionDate builds on PeriodValue, which climbs from a
 * category to its parents, falls back to the default and finally lifts the result to the keyword
 * minimum. Values stay text in the entries and become numbers at the point of use.
 */
#include "archive/retention_periods.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QLocale>
#include <QStringList>
#include <QStringView>

#include "foundation/files/file_paths.h"
#include "foundation/res_text.h"
#include "foundation/settings/ini_file.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

ZV_RESTEXT(rsPeriodNone, "keine");
ZV_RESTEXT(rsPeriodDay, "Tag");
ZV_RESTEXT(rsPeriodDays, "Tage");
ZV_RESTEXT(rsPeriodYear, "Jahr");
ZV_RESTEXT(rsPeriodYears, "Jahre");
ZV_RESTEXT(rsPeriodUnlimited, "unbefristet");

namespace {

const QString kSectionDefault = QStringLiteral("RetentionPeriod");
const QString kKeyDefault = QStringLiteral("Default");
const QString kSectionCategory = QStringLiteral("category");

// Stands for a missing or unreadable entry inside lookups; never stored.
constexpr int kNoEntry = -999999;

// The legal minimum periods, the longer one first: a name holding a keyword of both lists
// ("sozialversicherung" holds "versicherung") takes the longer.
struct MinimumPeriod {
    int years;
    // The array is sized for the longer list; the unused places of the shorter one are null
    // pointers, which GetMinimumPeriodYears skips. Keywords must be lower case and without
    // hyphens, because the name they are matched against is brought into that form.
    std::array<const char16_t*, 18> keywords;
};

constexpr std::array<MinimumPeriod, 2> kMinimumPeriods{{
    {10, {u"bankbeleg", u"bilanz", u"bewirtung", u"buchhaltung", u"buchungsbeleg", u"fahrtenb", u"gehalt",
          u"gutschrift", u"inventur", u"invoice", u"kontoausz", u"lieferschein", u"quittung", u"rechnung",
          u"reisekosten", u"sozialversicherung", u"steuer", u"überweisung"}},
    {6, {u"angebot", u"auftragsbestätigung", u"bestellung", u"mahnbescheid", u"mahnung", u"preisliste",
         u"versicherung", u"vertrag", u"verträge"}},
}};

std::optional<int> toPeriod(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QDateTime endOfDay(const QDate& day)
{
    return QDateTime(day, QTime(23, 59, 59, 999));
}

}  // namespace

TRetentionPeriods::TRetentionPeriods(const QString& iniFileName) : m_iniFileName(iniFileName)
{
    LoadIniFile();
}

void TRetentionPeriods::LoadIniFile()
{
    const QFileInfo info(m_iniFileName);
    if (!info.exists())
        return;
    // A file that is there but cannot be read would load as empty and drop every period: keep
    // what is loaded and the remembered time, so that the next refresh tries again.
    if (QFile file(m_iniFileName); !info.isFile() || !file.open(QIODevice::ReadOnly)) {
        WriteErrorLog(QStringLiteral("TRetentionPeriods.LoadIniFile: Die Datei \"%1\" kann nicht gelesen werden.")
                          .arg(m_iniFileName));
        return;
    }
    // The time is taken before the content is read: a write that falls between the two leaves the
    // older time here, and the next RefreshData loads again.
    m_iniDate = info.lastModified();
    const TMemIniFile ini(m_iniFileName);
    m_defaultPeriod = ini.ReadInteger(kSectionDefault, kKeyDefault, 10);
    m_categories.clear();
    for (const QString& line : ini.ReadSectionValues(kSectionCategory)) {
        // The first "=" divides name and value. A line without one becomes an entry with an empty
        // value, which PeriodValue passes over like a missing entry and SaveToIni refuses.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            m_categories.push_back({line, QString()});
        else
            m_categories.push_back({line.left(eq), line.mid(eq + 1)});
    }
    Sort();
    m_modified = false;
}

void TRetentionPeriods::Sort()
{
    std::stable_sort(m_categories.begin(), m_categories.end(), [](const Entry& a, const Entry& b) {
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
}

const TRetentionPeriods::Entry* TRetentionPeriods::Find(const QString& name) const
{
    const auto it = std::find_if(m_categories.begin(), m_categories.end(), [&name](const Entry& e) {
        return QString::compare(e.name, name, Qt::CaseInsensitive) == 0;
    });
    return it == m_categories.end() ? nullptr : &*it;
}

// The added backslash keeps neighbours apart: for "Steuer" the entry "Steuer\2024" matches,
// "Steuerberater" does not.
bool TRetentionPeriods::IsSameOrBelow(const Entry& entry, const QString& category)
{
    return entry.name == category || entry.name.startsWith(category + u'\\');
}

// A reload replaces the list and clears m_modified, so edits not yet saved are lost when the file
// has changed on disk.
void TRetentionPeriods::RefreshData(bool forceReload)
{
    if (forceReload || !FileDateMatches(m_iniFileName, m_iniDate, 0, false))
        LoadIniFile();
}

void TRetentionPeriods::SaveToIni()
{
    // Every value is read before the file is touched, so a bad one leaves the file as it was.
    std::vector<std::pair<QString, int>> written;
    for (const Entry& e : m_categories) {
        const std::optional<int> value = toPeriod(e.value);
        if (!value)
            throw EZeError(SafeFormat(LoadResString(rsNoInteger), {e.value}));
        if (*value != m_defaultPeriod)
            written.emplace_back(e.name, *value);
    }
    TMemIniFile ini(m_iniFileName);
    ini.EraseSection(kSectionCategory);
    for (const auto& [name, value] : written)
        ini.WriteInteger(kSectionCategory, name, value);
    ini.UpdateFile();
    m_modified = false;
    // Taking over the new time stamp keeps the next RefreshData from reloading what was just
    // written.
    m_iniDate = QFileInfo(m_iniFileName).lastModified();
}

void TRetentionPeriods::AddOrEditPeriod(const QString& category, int years)
{
    const QString text = QString::number(years);
    auto it = std::find_if(m_categories.begin(), m_categories.end(), [&category](const Entry& e) {
        return QString::compare(e.name, category, Qt::CaseInsensitive) == 0;
    });
    if (it != m_categories.end() && it->value == text)
        return;
    if (it == m_categories.end())
        m_categories.push_back({category, text});
    else
        it->value = text;
    Sort();
    m_modified = true;
}

void TRetentionPeriods::RenamePeriod(const QString& oldCategory, const QString& newCategory)
{
    // Sorting waits until the method is left, since moving entries during the loop could make it
    // miss some or visit them twice.
    const auto sortAgain = qScopeGuard([this] { Sort(); });
    for (auto it = m_categories.rbegin(); it != m_categories.rend(); ++it) {
        if (!IsSameOrBelow(*it, oldCategory))
            continue;
        // The front part alone is exchanged: with "A" renamed to "B", "A\X" keeps "\X" and becomes
        // "B\X".
        it->name = newCategory + it->name.mid(oldCategory.size());
        m_modified = true;
    }
}

void TRetentionPeriods::DeletePeriod(const QString& category)
{
    // Going backwards, an erase moves only entries already looked at, so the indexes still to come
    // stay right.
    for (auto i = qsizetype(m_categories.size()) - 1; i >= 0; --i) {
        if (!IsSameOrBelow(m_categories[size_t(i)], category))
            continue;
        m_categories.erase(m_categories.begin() + i);
        m_modified = true;
    }
}

// With the single entry "Rechnung=6", the path "Rechnung\2024" finds nothing of its own, takes 6
// from its parent and ends at 10, the minimum for the keyword "rechnung". The minimum is read from
// the whole path, so a keyword in a parent level counts too.
int TRetentionPeriods::PeriodValue(const QString& category) const
{
    const auto lookup = [this](const QString& name) {
        const Entry* e = Find(name);
        const std::optional<int> value = e ? toPeriod(e->value) : std::nullopt;
        return value.value_or(kNoEntry);
    };
    QString path = category;
    int value = lookup(path);
    while (value == kNoEntry && path.contains(u'\\')) {
        path.truncate(path.lastIndexOf(u'\\'));
        value = lookup(path);
    }
    if (value == kNoEntry)
        value = m_defaultPeriod;
    // A period in days is negative and so loses to a minimum in years.
    return std::max(value, GetMinimumPeriodYears(category));
}

QString TRetentionPeriods::PeriodText(const QString& category) const
{
    return PeriodStrFromInt(PeriodValue(category));
}

// A receipt on 15 March 2024 with 10 years ends on 31 December 2034, with -30 on 14 April 2024, in
// both cases at the last millisecond of the day. A value of 0 ends with the receipt year.
QDateTime TRetentionPeriods::CalculateRetentionDate(const QString& categories, const QDateTime& receiptDate) const
{
    // Days and years are counted on the calendar of local dates, so a change to or from summer
    // time inside the period moves no end.
    const QDate receiptDay = receiptDate.date();
    QDateTime result(receiptDay, QTime(0, 0));
    // Empty parts are kept, so a document without categories still gets one pass with the empty
    // name, which without an entry of that name means the default period.
    for (const QString& category : categories.split(QStringLiteral("; "), Qt::KeepEmptyParts)) {
        const int value = PeriodValue(category);
        QDateTime end;
        // The two special values must be tested first: kNoRetention is negative and would pass for
        // days, kUnlimited for 1000 years.
        if (value == kNoRetention) {
            end = QDateTime(receiptDay, QTime(0, 0));
        } else if (value == kUnlimited) {
            // Counted from now and not from the receipt, so the end moves on with each
            // calculation.
            end = QDateTime::currentDateTime().addMonths(12 * 1001);
        } else if (value < 0) {
            end = endOfDay(receiptDay.addDays(-qint64(value)));
        } else {
            // Beyond the last four-digit year no date is kept.
            const qint64 year = std::min<qint64>(qint64(receiptDay.year()) + value, 9999);
            end = endOfDay(QDate(int(year), 12, 31));
        }
        result = std::max(result, end);
    }
    return result;
}

int TRetentionPeriods::GetMinimumPeriodYears(const QString& category)
{
    const QString name = QLocale().toLower(category).remove(u'-');
    for (const MinimumPeriod& minimum : kMinimumPeriods) {
        for (const char16_t* keyword : minimum.keywords) {
            if (keyword && name.contains(QStringView(keyword)))
                return minimum.years;
        }
    }
    return kNoRetention;
}

QString TRetentionPeriods::PeriodStrFromInt(int value)
{
    if (value == kNoRetention)
        return LoadResString(rsPeriodNone);
    if (value == kUnlimited)
        return LoadResString(rsPeriodUnlimited);
    if (value < 0) {
        const qint64 days = -qint64(value);
        return QString::number(days) + u' ' + LoadResString(days == 1 ? rsPeriodDay : rsPeriodDays);
    }
    return QString::number(value) + u' ' + LoadResString(value == 1 ? rsPeriodYear : rsPeriodYears);
}

}  // namespace zv
