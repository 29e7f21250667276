/*
 * Checks how a category name yields a retention period, how periods become end dates, and how
 * edits reach the ini file. A period is one integer: from zero up it counts years to the end of a
 * calendar year, below zero it counts days, while 1000 means unlimited and -1000000 none. The
 * fixture writes a file into a fresh folder, and a TRetentionPeriods built on its path loads it at
 * once, so the file has to be written first. Later changes to the file come in through
 * RefreshData, and edits made in memory go out through SaveToIni.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "archive/retention_periods.h"
#include "foundation/settings/ini_file.h"
#include "tests/support/scoped_env.h"

namespace zv {
namespace {

// Without periods of their own, categories keep a document to the end of the year ten years
// after its receipt.
TEST(RetentionPeriods, DefaultPeriodEndsWithTheYear)
{
    // The folder is empty, so the object is built on a file that does not exist and falls back to
    // 10 years.
    const QTemporaryDir dir;
    const TRetentionPeriods periods(dir.filePath(QStringLiteral("retention-period.ini")));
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

// A retention-period.ini in a folder of its own.
class RetentionFile : public ::testing::Test {
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("retention-period.ini")); }
    void write(const char* utf8)
    {
        // Without the Text flag the CRLF line ends are stored as given. The file is closed when f
        // goes out of scope, before the test uses it. A failed ASSERT leaves this helper alone;
        // the test itself runs on.
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(utf8).replace("\n", "\r\n"));
    }
    QByteArray bytes() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void setModified(const QDateTime& time)
    {
        QFile f(path());
        // ReadWrite keeps the contents, where WriteOnly alone would truncate them; setFileTime
        // needs the file open.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
    }

    QTemporaryDir m_dir;
};

TEST(RetentionPeriods, PeriodTexts)
{
    const struct {
        int value;
        const char* text;
    } cases[] = {
        {-1000000, "keine"}, {-1, "1 Tag"},   {-14, "14 Tage"},       {0, "0 Jahre"},
        {1, "1 Jahr"},       {10, "10 Jahre"}, {1000, "unbefristet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(TRetentionPeriods::PeriodStrFromInt(c.value), QString::fromUtf8(c.text));
    }
}

TEST(RetentionPeriods, MinimumPeriodsByKeyword)
{
    // -1000000 means that no keyword matched. It is lower than the other periods used here, so as
    // a lower bound it changes nothing.
    const struct {
        const char* name;
        int years;
    } cases[] = {
        {"Steuerbescheide", 10},
        {"Reiserechnungen", 10},        // a keyword inside a longer word
        {"ÜBERWEISUNGEN", 10},          // lower case also for umlauts
        {"Rech-nung", 10},              // every "-" is removed first
        {"Sozialversicherung", 10},     // the 10-year list wins over "versicherung"
        {"Kfz-Versicherung", 6},
        {"Angebote 2023", 6},
        {"Auftragsbestätigungen", 6},
        {"Verträge\\Miete", 6},
        {"Urlaubsfotos", -1000000},
        {"", -1000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TRetentionPeriods::GetMinimumPeriodYears(QString::fromUtf8(c.name)), c.years);
    }
}

TEST_F(RetentionFile, LookupOwnEntryThenParentsThenDefaultNeverBelowMinimum)
{
    write("[RetentionPeriod]\n"
          "Default=2\n"
          "[category]\n"
          "Personal=5\n"
          "Projekte=abc\n"
          "Privat=-1000000\n"
          "Privat\\Alt=-30\n"
          "Archiv=1000\n"
          "Notizen=-1\n");
    const TRetentionPeriods periods(path());
    EXPECT_EQ(periods.DefaultPeriod(), 2);
    // An own entry below the default stands, as Notizen shows with -1 against 2: the default fills
    // gaps and is no lower bound. The keyword minimum is one: Privat\Steuer would inherit -1000000
    // from Privat, but its full name raises it to 10. Archiv\Steuer inherits 1000, already above
    // 10.
    const struct {
        const char* category;
        int value;
        const char* text;
    } cases[] = {
        {"Personal", 5, "5 Jahre"},
        {"personal", 5, "5 Jahre"},                       // names without case
        {"Personal\\Urlaub\\Anträge", 5, "5 Jahre"},      // the nearest entry on the path
        {"Projekte\\Plan", 2, "2 Jahre"},                 // no integer counts as no entry
        {"Unbekannt", 2, "2 Jahre"},
        {"Angebote 2023", 6, "6 Jahre"},                  // the minimum lies above the default
        {"Privat", -1000000, "keine"},
        {"Privat\\Alt", -30, "30 Tage"},
        {"Privat\\Steuer", 10, "10 Jahre"},               // the minimum of the full name
        {"Archiv\\Steuer", 1000, "unbefristet"},
        {"Notizen", -1, "1 Tag"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        EXPECT_EQ(periods.PeriodValue(QString::fromUtf8(c.category)), c.value);
        EXPECT_EQ(periods.PeriodText(QString::fromUtf8(c.category)), QString::fromUtf8(c.text));
    }
}

TEST_F(RetentionFile, RetentionEnds)
{
    write("[category]\nMonat=-30\nJahr0=0\nDrei=3\nZwei=2\nKeine=-1000000\n");
    const TRetentionPeriods periods(path());
    const QDateTime receipt(QDate(2024, 3, 1), QTime(10, 0));
    const auto endOf = [](int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(23, 59, 59, 999)); };
    // Days count from the receipt: 1 March plus 30 is 31 March, to the end of that day. Years
    // count from the receipt's year: 2024 plus 3 gives 31 December 2027. Keine ends at the start
    // of the receipt day, so next to Monat the later end wins. "Zwei;Drei" is one unknown name and
    // gets the default of 10 years.
    const struct {
        const char* categories;
        QDateTime end;
    } cases[] = {
        {"Monat", endOf(2024, 3, 31)},
        {"Jahr0", endOf(2024, 12, 31)},
        {"Drei", endOf(2027, 12, 31)},
        {"Zwei\\Sub", endOf(2026, 12, 31)},
        {"Keine", QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
        {"Keine; Monat", endOf(2024, 3, 31)},
        {"Zwei; Steuerbelege", endOf(2034, 12, 31)},  // the longest period wins
        {"Zwei; ", endOf(2034, 12, 31)},              // an empty part takes the default
        {"Zwei;Drei", endOf(2034, 12, 31)},           // only "; " separates
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.categories);
        EXPECT_EQ(periods.CalculateRetentionDate(QString::fromUtf8(c.categories), receipt), c.end);
    }
}

TEST_F(RetentionFile, UnlimitedEndsAThousandAndOneYearsFromNow)
{
    write("[category]\nEwig=1000\n");
    const TRetentionPeriods periods(path());
    // The calculation reads the clock itself, so its result is fenced between readings taken
    // before and after it; a test for equality could fail by milliseconds. The receipt in 2024
    // plays no part in the result.
    const QDateTime before = QDateTime::currentDateTime().addYears(1001);
    const QDateTime end = periods.CalculateRetentionDate(QStringLiteral("Ewig"), QDateTime(QDate(2024, 3, 1), QTime()));
    EXPECT_GE(end, before);
    EXPECT_LE(end, QDateTime::currentDateTime().addYears(1001));
}

// 31 March 2024 has 23 hours in Berlin: counting 24-hour steps would end a day later.
TEST_F(RetentionFile, DaysAreCalendarDaysAcrossSummerTime)
{
    const test::ScopedTimeZone berlin(QStringLiteral("Europe/Berlin"));
    const QDateTime receipt(QDate(2024, 3, 30), QTime(23, 30));
    // Proves that the time zone took effect: without the clock change the two times would lie 24
    // hours apart and the test would show nothing.
    ASSERT_EQ(receipt.secsTo(QDateTime(QDate(2024, 3, 31), QTime(23, 30))), 23 * 3600);
    write("[category]\nKurz=-1\nLang=-11\n");
    const TRetentionPeriods periods(path());
    const QDateTime end(QDate(2024, 3, 31), QTime(23, 59, 59, 999));
    // 24 hours after 30 March 23:30 is 1 April 00:30, and eleven times 24 hours after 20 March
    // 23:30 is the same moment, so both ends would fall on 1 April.
    EXPECT_EQ(periods.CalculateRetentionDate(QStringLiteral("Kurz"), receipt), end);
    EXPECT_EQ(periods.CalculateRetentionDate(QStringLiteral("Lang"), QDateTime(QDate(2024, 3, 20), QTime(23, 30))), end);
}

TEST_F(RetentionFile, EditsRenamesAndDeletesInMemory)
{
    write("[category]\nBau=3\nBau\\Pläne=4\nBaustelle=5\nbau\\Alt=7\n");
    TRetentionPeriods periods(path());

    periods.AddOrEditPeriod(QStringLiteral("BAU"), 3);  // same value: no change
    EXPECT_FALSE(periods.Modified());
    periods.AddOrEditPeriod(QStringLiteral("BAU"), 8);
    EXPECT_TRUE(periods.Modified());
    EXPECT_EQ(periods.PeriodValue(QStringLiteral("Bau")), 8);

    // Renaming takes along the entries below the old name, those beginning with "Bau\" in the same
    // case. Baustelle lacks the separator and bau\Alt differs in case, so both stay.
    periods.RenamePeriod(QStringLiteral("Bau"), QStringLiteral("Haus"));
    EXPECT_EQ(periods.PeriodValue(QStringLiteral("Haus")), 8);
    EXPECT_EQ(periods.PeriodValue(QStringLiteral("Haus\\Pläne")), 4);
    EXPECT_EQ(periods.PeriodValue(QStringLiteral("Baustelle")), 5);  // same letters only
    EXPECT_EQ(periods.PeriodValue(QStringLiteral("bau\\Alt")), 7);   // other case
    EXPECT_EQ(periods.PeriodValue(QStringLiteral("Bau\\Pläne")), 10);

    // Deleting also takes the entries below the name: Haus\Pläne falls to the default 10 instead
    // of keeping 4.
    periods.DeletePeriod(QStringLiteral("Haus"));
    EXPECT_EQ(periods.PeriodValue(QStringLiteral("Haus")), 10);
    EXPECT_EQ(periods.PeriodValue(QStringLiteral("Haus\\Pläne")), 10);
    EXPECT_EQ(periods.PeriodValue(QStringLiteral("Baustelle")), 5);
    EXPECT_EQ(periods.PeriodValue(QStringLiteral("bau\\Alt")), 7);
}

TEST_F(RetentionFile, SaveWritesOnlyOwnPeriodsAndKeepsOtherSections)
{
    write("; Perioden\n[Andere]\nX=1\n[category]\nAlt=3\nBleibt=4\n");
    // An old time makes sure that the save changes the time stamp; otherwise the later check that
    // RefreshData does not reload could pass by chance.
    setModified(QDateTime(QDate(2024, 1, 10), QTime(12, 0)));
    TRetentionPeriods periods(path());
    periods.DeletePeriod(QStringLiteral("Alt"));
    periods.AddOrEditPeriod(QStringLiteral("zehn"), 10);  // the default: not written
    periods.AddOrEditPeriod(QStringLiteral("Ab\\C"), -1000000);
    periods.SaveToIni();
    EXPECT_FALSE(periods.Modified());

    const TMemIniFile ini(path());
    EXPECT_EQ(ini.GetStrings().first(), QStringLiteral("; Perioden"));
    EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("Andere"), QStringLiteral("category")}));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Andere"), QStringLiteral("X"), {}), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("category")),
              (QStringList{QStringLiteral("Ab\\C=-1000000"), QStringLiteral("Bleibt=4")}));

    // The save's own time is remembered: no reload, so an entry equal to the default stays in
    // memory.
    periods.RefreshData(false);
    // Setting 10 again is a change only if the entry is gone. This first time it is still in
    // memory; after the forced reload from the file, which lacks it, the same call sets Modified.
    periods.AddOrEditPeriod(QStringLiteral("zehn"), 10);
    EXPECT_FALSE(periods.Modified());
    periods.RefreshData(true);
    periods.AddOrEditPeriod(QStringLiteral("zehn"), 10);
    EXPECT_TRUE(periods.Modified());
}

TEST_F(RetentionFile, RefreshReloadsOnlyAChangedFile)
{
    write("[category]\nA=3\n");
    const QDateTime stamp(QDate(2024, 1, 10), QTime(12, 0));
    setModified(stamp);
    TRetentionPeriods periods(path());

    // A shift of exactly one hour still counts as the same file.
    write("[category]\nA=4\n");
    setModified(stamp.addSecs(3600));
    periods.RefreshData(false);
    EXPECT_EQ(periods.PeriodValue(QStringLiteral("A")), 3);

    setModified(stamp.addSecs(1));
    periods.RefreshData(false);
    EXPECT_EQ(periods.PeriodValue(QStringLiteral("A")), 4);

    // A missing file changes nothing, not even the remembered time stamp.
    ASSERT_TRUE(QFile::remove(path()));
    periods.RefreshData(true);
    EXPECT_EQ(periods.PeriodValue(QStringLiteral("A")), 4);
    write("[category]\nA=5\n");
    // The new file gets the time remembered from the last load, so it passes for the same file and
    // A stays 4. Had the missing file reset that time, 5 would be read here.
    setModified(stamp.addSecs(1));
    periods.RefreshData(false);
    EXPECT_EQ(periods.PeriodValue(QStringLiteral("A")), 4);
    // One second earlier than the remembered time: an older file is reloaded as well, since what
    // counts is a difference, not being newer.
    setModified(stamp);
    periods.RefreshData(false);
    EXPECT_EQ(periods.PeriodValue(QStringLiteral("A")), 5);

    // A file that cannot be read drops nothing either.
    ASSERT_TRUE(QFile::remove(path()));
    ASSERT_TRUE(QDir().mkdir(path()));
    periods.RefreshData(true);
    EXPECT_EQ(periods.PeriodValue(QStringLiteral("A")), 5);
}

// The list stays sorted without case after a rename, so the file's lines come out in order.
TEST_F(RetentionFile, RenamedEntriesAreSortedWithoutCase)
{
    write("[category]\nA=3\nA\\Unter=6\nM=4\nb=5\n");
    TRetentionPeriods periods(path());
    // Without case the order is b, M, Z; by character code Z would come before b. A\Unter moves
    // along and lands behind Z.
    periods.RenamePeriod(QStringLiteral("A"), QStringLiteral("Z"));
    periods.SaveToIni();
    EXPECT_EQ(TMemIniFile(path()).ReadSectionValues(QStringLiteral("category")),
              (QStringList{QStringLiteral("b=5"), QStringLiteral("M=4"), QStringLiteral("Z=3"),
                           QStringLiteral("Z\\Unter=6")}));
}

TEST_F(RetentionFile, BadEntriesStopTheSaveAndLeaveTheFile)
{
    write("[category]\nA=3\n");
    const QByteArray before = bytes();
    {
        write("[category]\nA=3\nB=drei\n");
        const QByteArray withBad = bytes();
        TRetentionPeriods periods(path());
        periods.AddOrEditPeriod(QStringLiteral("C"), 5);
        try {
            periods.SaveToIni();
            FAIL() << "saved";
        } catch (const EZeError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("'drei' ist kein gültiger Integerwert"));
        }
        // B=drei is still there and C is not: the failed save left the file's bytes alone, and the
        // edit stays marked as unsaved.
        EXPECT_EQ(bytes(), withBad);
        EXPECT_TRUE(periods.Modified());
        write("[category]\nA=3\n");
    }
    // As ini lines these names would not read back as themselves: "a=b=5" has the key a, a leading
    // ";" makes a comment and a leading "[" begins a section header.
    for (const char* name : {"a=b", ";Kommentar", "[Abschnitt"}) {
        SCOPED_TRACE(name);
        TRetentionPeriods periods(path());
        periods.AddOrEditPeriod(QString::fromUtf8(name), 5);
        EXPECT_THROW(periods.SaveToIni(), EIniFileError);
        EXPECT_EQ(bytes(), before);
        EXPECT_TRUE(periods.Modified());
    }
}

}  // namespace
}  // namespace zv
