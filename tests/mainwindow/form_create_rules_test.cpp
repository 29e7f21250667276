// Covers mainwindow/shell/form_create_rules: what the window's creation takes from the
// configuration.

#include <gtest/gtest.h>

#include "mainwindow/shell/form_create_rules.h"

namespace zv {
namespace {

// The CAD programs and auditor mode decide the ribbon's CAD parts and the to-do tab; the
// configured language decides the language list's one entry.
TEST(FormCreateRules, RibbonVisibilityAndLanguageEntry)
{
    // A CAD program shows the CAD tab and its own group, but auditor mode hides the tab and leaves
    // the group flags set. With both programs and auditor on, the row expects {false, false,
    // false, true, true}.
    const struct {
        bool autoCAD, megaCAD, auditor;
        const char* language;
        TRibbonVisibility expected;
        // Letter case counts for some codes: "enu" finds its language and "PL" does too, while
        // "pl" and the unknown "XYZ" fall back to "[automatisch]".
        const char* entry;
    } cases[] = {
        // cad tab, to-do tab, debug group, AutoCAD group, MegaCAD group
        {false, false, false, "[automatisch]", {false, true, false, false, false}, "[automatisch]"},
        {true, false, false, "DEU", {true, true, false, true, false}, "Deutsch (Deutschland)"},
        {false, true, false, "enu", {true, true, false, false, true}, "Englisch (Vereinigte Staaten)"},
        {true, true, true, "PL", {false, false, false, true, true}, "Polnisch (Polen)"},
        {false, false, false, "pl", {false, true, false, false, false}, "[automatisch]"},
        {true, false, true, "[Automatisch]", {false, false, false, true, false}, "[automatisch]"},
        {false, false, true, "XYZ", {false, false, false, false, false}, "[automatisch]"},
    };
    for (const auto& c : cases) {
        // The rows share the same two checks, so the trace names the flags and language of the
        // failing one.
        SCOPED_TRACE(testing::Message() << c.autoCAD << c.megaCAD << c.auditor << ' ' << c.language);
        EXPECT_EQ(RibbonVisibilityFor(c.autoCAD, c.megaCAD, c.auditor), c.expected);
        EXPECT_EQ(LanguageListEntry(QString::fromUtf8(c.language)), QString::fromUtf8(c.entry));
    }
}

// Blocked actions are compared as ordered lists, so a changed order fails just like a missing
// name.
TEST(FormCreateRules, ActionsBlockedByTheInstallation)
{
    TCreationBlockInputs inputs;
    inputs.testCloud = true;
    EXPECT_TRUE(ActionsBlockedAtCreation(inputs).isEmpty());
    // Polish with the flags off blocks six actions; the English inputs below keep just the two
    // DATEV and Lx entries of these.
    inputs = {false, langPLK, false, false};
    EXPECT_EQ(ActionsBlockedAtCreation(inputs),
              (QStringList{"ActHelpUserManual", "ActHelpWebTeamviewer", "ActDocSendToDropboxApp",
                           "ActDocSendToAmazonWS", "ActFileDBSyncDatev", "ActFileDBSyncLxBuchhalter"}));
    inputs = {true, langENU, true, false};
    EXPECT_EQ(ActionsBlockedAtCreation(inputs), (QStringList{"ActFileDBSyncDatev", "ActFileDBSyncLxBuchhalter"}));

    // These modes block the fax import whatever caption would apply; the mode is streamed so a
    // failure tells which one.
    for (const TImportMode mode : {imNone, imAuto, imDirWatch})
        EXPECT_TRUE(FaxImportAdjustment(mode, false).blocked) << mode;
    EXPECT_FALSE(FaxImportAdjustment(imManual, true).blocked);
    // In manual mode the second argument no longer affects blocking, only whether the caption gets
    // an ellipsis.
    EXPECT_TRUE(FaxImportAdjustment(imManual, true).captionEllipsis);
    EXPECT_FALSE(FaxImportAdjustment(imManual, false).captionEllipsis);
}

TEST(FormCreateRules, MacroDialogFilter)
{
    // The filter alternates description and pattern, split by "|", with ";" between the patterns
    // of one entry. The first entry covers four extensions, so scripts of each kind show without
    // switching.
    EXPECT_EQ(MacroOpenDialogFilter(), QStringLiteral("Skripte|*.zeac;*.pas;*.zeacen;*.pasen|Zevara-Makro "
                                                      "(*.zeac)|*.zeac|Alle Dateien (*.*)|*.*"));
}

}  // namespace
}  // namespace zv
