/*
 * Tests the parts of the upgrade that need no database: finding the version of an old application
 * database, the texts for the user, the steps of each version, their SQL and the label colours of
 * old to-dos. ApplUpgradeSteps is at the centre: its list is compared with the maximum of the
 * progress window, checked for order, and turned into SQL for SQLite to see which versions are
 * refused there. Versions 6 to 10 have steps, while 11 is known but has none.
 */
#include <gtest/gtest.h>

#include "database/application/appl_upgrade.h"
#include "foundation/ze_error.h"

namespace zv {
namespace {

TEST(ApplUpgradeVersion, LayoutAndVersionLongGiveTheVersion)
{
    struct Case {
        bool hasNextVers;
        const char* versionLong;
        int expected;
    };
    // When hasNextVers is false the answer is 6, whatever the text says. Otherwise the leading
    // number decides: below 11 or unreadable gives 7, 11 and 12 give 8, 13 and 14 give 9, and from
    // 15 on the result is 0 for unknown.
    const Case cases[] = {
        {false, "", 6},     {false, "13.0", 6}, {true, "", 7},      {true, "abc", 7},  {true, "10.9", 7},
        {true, "11", 8},    {true, "12.3", 8},  {true, "13.0", 9},  {true, "14.2", 9}, {true, "15", 0},
        {true, "23.1.0", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplDBVersionFromLayout(c.hasNextVers, QString::fromLatin1(c.versionLong)), c.expected)
            << c.hasNextVers << " " << c.versionLong;
}

TEST(ApplUpgradeVersion, OptionValueAndUnknownVersions)
{
    EXPECT_EQ(ApplDBVersionFromOption(QStringLiteral("11")), 11);
    // A trailing blank does not matter, while text that is no number gives 0, which counts as
    // unknown.
    EXPECT_EQ(ApplDBVersionFromOption(QStringLiteral("9 ")), 9);
    EXPECT_EQ(ApplDBVersionFromOption(QStringLiteral("elf")), 0);
    EXPECT_TRUE(IsUnknownApplDBVersion(0));
    EXPECT_TRUE(IsUnknownApplDBVersion(12));
    // 11 is known, yet ApplUpgradeSteps throws for it, so a known version is not always one that
    // can be converted.
    EXPECT_FALSE(IsUnknownApplDBVersion(11));
    EXPECT_FALSE(IsUnknownApplDBVersion(6));

    EXPECT_EQ(UnknownApplDBVersionWarning(QStringLiteral("/d/a.aplsl"), false),
              QStringLiteral("Version konnte nicht ermittelt werden.\n/d/a.aplsl"));
    const QString german = UnknownApplDBVersionWarning(QStringLiteral("/d/a.aplsl"), true);
    EXPECT_TRUE(german.startsWith(QStringLiteral("Diese Anwendungsdatenbank wurde mit einer unbekannten")));
    EXPECT_TRUE(german.endsWith(QStringLiteral("Datei:\n/d/a.aplsl")));
}

TEST(ApplUpgradeQuestion, ThreeSentencesWithCarriageReturnsAndAdminLine)
{
    const QString text = ConvertOldDBQuestionText(QStringLiteral("Anwendungsdatenbank"),
                                                  QStringLiteral("/d/appl.aplsl"), QStringLiteral("23.0"), false);
    // The sentences are separated by carriage returns alone; a line feed comes only in front of
    // the administrator line, which the last argument adds.
    EXPECT_EQ(text, QStringLiteral("Die Anwendungsdatenbank \"/d/appl.aplsl\" wird jetzt in das neue Format der "
                                   "Version 23.0 konvertiert.\rKlicken Sie bitte auf Update, um fortzufahren oder "
                                   "auf Abbrechen, wenn Sie die Datenbank jetzt nicht konvertieren möchten.\r\r"
                                   "Erstellen Sie vorher bitte eine Sicherungskopie der Datenbank, falls dies noch "
                                   "nicht geschehen ist."));
    EXPECT_FALSE(text.contains(QLatin1Char('\n')));
    const QString admin =
        ConvertOldDBQuestionText(QStringLiteral("Anwendungsdatenbank"), QStringLiteral("x"), QStringLiteral("23.0"), true);
    EXPECT_TRUE(admin.endsWith(QStringLiteral("\nFür diese Funktion benötigen Sie Administrator-Rechte.")));
}

TEST(ApplUpgradeSteps, ProgressMaximaAndUnknownVersions)
{
    EXPECT_EQ(ConvertOldDBProgressMax(6), 25);
    EXPECT_EQ(ConvertOldDBProgressMax(7), 16);
    EXPECT_EQ(ConvertOldDBProgressMax(8), 10);
    EXPECT_EQ(ConvertOldDBProgressMax(9), 7);
    EXPECT_EQ(ConvertOldDBProgressMax(10), 7);
    // 5 and 11 lie just outside the range on either side, and 0 is what the version functions
    // return when they cannot tell.
    for (int bad : {0, 5, 11, 12}) {
        try {
            ApplUpgradeSteps(bad);
            ADD_FAILURE() << bad;
        } catch (const EZeError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("TApplDatabase.ConvertOldDB invalid OldDBVersion"));
        }
    }
}

// Versions 8 to 10 step the window once before the steps, once per step and once at the end;
// their maxima leave no room for a step too many or too few.
TEST(ApplUpgradeSteps, StepCountsFillTheProgressWindow)
{
    for (int version : {8, 9, 10}) {
        int steps = 0;
        for (const TApplUpgradeStep& step : ApplUpgradeSteps(version))
            steps += step.progressStep ? 1 : 0;
        // For version 10 the five steps plus 2 give 7; for version 8 the maximum of 10 asks for
        // eight counted steps. A new step with progressStep set must therefore raise the maximum
        // too.
        EXPECT_EQ(steps + 2, ConvertOldDBProgressMax(version)) << version;
    }
}

TEST(ApplUpgradeSteps, VersionsGetTheirStepsInOrder)
{
    auto describe = [](int version) {
        QStringList names;
        for (const TApplUpgradeStep& step : ApplUpgradeSteps(version))
            names << step.Describe();
        return names;
    };
    // Version 10 already has dblist and also a to-do table, so it skips CREATE dblist and copies
    // the to-dos once scheduler exists to take them. Version 9 creates dblist and has nothing to
    // copy.
    EXPECT_EQ(describe(10), (QStringList{"CREATE resource", "users.itm", "CREATE scheduler",
                                         "Upd_CopyTodoToScheduler", "WriteDBInfoOptions"}));
    EXPECT_EQ(describe(9), (QStringList{"CREATE dblist", "CREATE resource", "users.itm", "CREATE scheduler",
                                        "WriteDBInfoOptions"}));
    const QStringList v7 = describe(7);
    EXPECT_EQ(v7.first(), QStringLiteral("UpgradeOptionTable"));
    EXPECT_EQ(v7.at(1), QStringLiteral("DROP appl.docpreviewexe"));
    const QStringList v6 = describe(6);
    EXPECT_EQ(v6.first(), QStringLiteral("ADD appl.webhandling"));
    EXPECT_TRUE(v6.contains(QStringLiteral("ADD template.nextvers")));
    // cmdtype is worked out from defaultcmd, so the new column has to exist and be filled before
    // the old one goes.
    EXPECT_LT(v6.indexOf(QStringLiteral("ADD applcmd.cmdtype")), v6.indexOf(QStringLiteral("DROP applcmd.defaultcmd")));
    EXPECT_FALSE(v6.contains(QStringLiteral("Upd_CopyTodoToScheduler")));
}

// SQLite cannot drop columns: only versions 9 and 10 convert there; the others refuse before
// anything is written.
TEST(ApplUpgradeSteps, SqliteRefusesTheDropsOfVersionsSixToEight)
{
    for (int version = 6; version <= 10; ++version) {
        bool refused = false;
        for (const TApplUpgradeStep& step : ApplUpgradeSteps(version)) {
            try {
                ApplUpgradeStepSql(step, dbdSQLite);
            } catch (const EZeError&) {
                refused = true;
            }
        }
        EXPECT_EQ(refused, version <= 8) << version;
    }
    const TApplUpgradeStep add = ApplUpgradeSteps(6).first();
    EXPECT_TRUE(ApplUpgradeStepSql(add, dbdMySQL).startsWith(QStringLiteral("ALTER TABLE appl ADD webhandling ")));
    const TApplUpgradeStep update = ApplUpgradeSteps(8).at(2);
    // The new value K is bound before the old value A; swapped, the step would turn K into A.
    EXPECT_EQ(update.params, (QVariantList{QStringLiteral("K"), QStringLiteral("A")}));
}

TEST(ApplUpgradeTodos, LabelColourByTypeThenPriority)
{
    struct Case {
        const char* type;
        const char* priority;
        int expected;
    };
    // The type is looked at first: Besprechung with Hoch keeps the colour of its type, and Hoch
    // counts for Brief, which has none of its own. Both comparisons respect case, so anruf and
    // hoch give -1.
    const Case cases[] = {
        {"Anruf", "", 7661308},      {"Besprechung", "Hoch", 6610596}, {"Brief", "Hoch", 8689404},
        {"anruf", "", -1},           {"Brief", "hoch", -1},            {"", "", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TodoLabelColorFromOld(QString::fromUtf8(c.type), QString::fromUtf8(c.priority)), c.expected)
            << c.type << "/" << c.priority;
    EXPECT_EQ(TodoNotCopiedMessage(QStringLiteral("Rückruf"), QStringLiteral("Fehler")),
              QStringLiteral("Aufgabe \"Rückruf\" konnte nicht gespeichert werden.\nFehler"));
}

}  // namespace
}  // namespace zv
