/*
 * Pins down the text and size rules that layout controls follow: hints, captions, button texts,
 * designer hints, default heights and typed sums. Nearly every check hands literal values to a
 * free function and compares the result. The designer hints also need a panel with fields from an
 * owner double, and one control there parses line after line. The calculator test swaps the
 * default locale and puts it back at its end.
 */
#include <gtest/gtest.h>

#include "forms/layout_control_rules.h"
#include "forms/layout_panel_core.h"
#include "forms/ze_lay_control.h"
#include "foundation/ze_error.h"
#include "layout_owner_double.h"

namespace zv {
namespace {

TEST(LayoutControlRules, FieldHints)
{
    // The first argument chooses the wording: true gives the search form "Suche nach ...", false
    // names the data field. The part before '|' is the bare field name in both.
    EXPECT_EQ(FinishControlHint(FieldControlHint(true, "project", "Projekt"), {}), "project|Suche nach Projekt");
    EXPECT_EQ(FinishControlHint(FieldControlHint(false, "project", "Projekt"), {}),
              "project|Projekt (Datenfeld project)");
    // The menu note follows a caption ending in a full stop with one full stop only.
    EXPECT_EQ(FinishControlHint(FieldControlHint(true, "nr", "Nr."), LocalMenuHint()),
              "nr|Suche nach Nr. Rechte Maustaste öffnet das lokale Menü");
    // Just the first double full stop is reduced; the second pair in "a..b..c" stays as it is.
    EXPECT_EQ(FinishControlHint("a..b..c", {}), "a.b..c");

    // With true, these two field names replace the caption by a fixed text; with false the caption
    // passes through unchanged.
    EXPECT_EQ(CheckBoxCaption(true, "username", "Besitzer"), "Private Suche");
    EXPECT_EQ(CheckBoxCaption(true, "favorite", "Favorit"), "Nur Favoriten");
    EXPECT_EQ(CheckBoxCaption(false, "favorite", "Favorit"), "Favorit");
    // The word counts only with true, where it gets a blank on each side; with false it is ignored
    // and "; " results.
    EXPECT_EQ(MultiSelectSeparatorFor(true, "oder"), " oder ");
    EXPECT_EQ(MultiSelectSeparatorFor(false, "oder"), "; ");
}

TEST(LayoutControlRules, ButtonTexts)
{
    // A text may open with "{image,hint}" before its caption. The split is at the first comma, so
    // "{12,a,b}" gives image 12 and the hint "a,b". Without braces the image index is -1.
    const struct {
        const char* text;
        const char* caption;
        int imageIndex;
        const char* hintText;
    } cases[] = {
        {"{3,Drucken starten}Drucken", "Drucken", 3, "Drucken starten"},
        {"{3}Drucken", "Drucken", 3, ""},
        {"Drucken", "Drucken", -1, ""},
        {"{12,a,b}", "", 12, "a,b"},
    };
    for (const auto& c : cases) {
        const TLayoutButtonText text = ParseButtonText(QString::fromUtf8(c.text));
        EXPECT_EQ(text.caption, QString::fromUtf8(c.caption)) << c.text;
        EXPECT_EQ(text.imageIndex, c.imageIndex) << c.text;
        EXPECT_EQ(text.hintText, QString::fromUtf8(c.hintText)) << c.text;
    }
    // An index that is a word, empty or a fraction must throw. ADD_FAILURE is reached only if the
    // parser returned normally.
    for (const char* bad : {"{x,Hilfe}Hilfe", "{}Leer", "{3.5}Halb"}) {
        try {
            ParseButtonText(QString::fromUtf8(bad));
            ADD_FAILURE() << bad;
        } catch (const EZeError& e) {
            EXPECT_TRUE(e.message().endsWith("ist kein gültiger Integerwert")) << e.message().toStdString();
        }
    }

    // The readable text precedes the macro only when the flag is true and the text is not empty;
    // otherwise the macro stands alone, without a '|'.
    EXPECT_EQ(ButtonHint("{Doc:Print}", "Drucken starten", true), "Drucken starten|Makro: {Doc:Print}");
    EXPECT_EQ(ButtonHint("{Doc:Print}", "Drucken starten", false), "Makro: {Doc:Print}");
    EXPECT_EQ(ButtonHint("{Doc:Print}", "", true), "Makro: {Doc:Print}");
}

TEST(LayoutControlRules, OldSearchHelpButton)
{
    // Build, caption and macro must all match. Each of the last three rows breaks one condition:
    // build 568 is one too high, "hilfethema" has the wrong case, and topic 1560 is not an
    // accepted one.
    const struct {
        int build;
        const char* caption;
        const char* macro;
        bool dropped;
    } cases[] = {
        {567, "{115,Hilfethema Suche}Hilfe", "{HelpContext:FTIHelp}", true},
        {0, "{115,Hilfethema }", "{HelpContext:1559}", true},
        {568, "{115,Hilfethema Suche}Hilfe", "{HelpContext:1559}", false},
        {500, "{115,hilfethema Suche}Hilfe", "{HelpContext:1559}", false},
        {500, "{115,Hilfethema Suche}Hilfe", "{HelpContext:1560}", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsOldSearchHelpButton(c.build, QString::fromUtf8(c.caption), QString::fromUtf8(c.macro)), c.dropped)
            << c.build << " " << c.caption << " " << c.macro;
}

TEST(LayoutControlRules, DesignerHints)
{
    TLayoutPanelCore panel;
    test::LayoutOwnerDouble owner;
    owner.add("subject", "Betreff");
    owner.add("secret", "Geheim");
    owner.fields["secret"].visible = false;
    owner.attach(panel);
    // Declared after the panel it points to, so it is destroyed before it.
    TZeLayControl d(&panel);

    // A line holds class, tag, left, top, width, height, text, table and field. The text is empty
    // here, so the hint shows the field's caption "Betreff".
    d.ParseLayoutLine("TDBEdit,110,10,20,100,21,,Doc,subject");
    EXPECT_EQ(DesignerHint(d, true), "Typ: TDBEdit\nLinks: 10, oben: 20\nText: Betreff\nDB-Feld: Doc.subject");
    d.ParseLayoutLine("TDBEdit,110,10,20,100,21,,Doc,secret");
    // The first four lines are type, position, text and field; section 4 is what follows them, the
    // warning.
    EXPECT_EQ(DesignerHint(d, true).section('\n', 4),
              "Das Datenbankfeld \"secret\" ist verborgen (s.a. \"Felder definieren\")");
    d.ParseLayoutLine("TDBEdit,110,10,20,100,21,,Doc,gone");
    EXPECT_EQ(DesignerHint(d, true).section('\n', 4), "Das Datenbankfeld \"gone\" wurde nicht gefunden.");
    // The field a new control starts with is no missing field.
    d.ParseLayoutLine("TDBEdit,110,10,20,100,21,,,\"Bitte Datenfeld wählen\"");
    // Three line breaks make four lines, so no warning was added.
    EXPECT_EQ(DesignerHint(d, true).count('\n'), 3);
    d.ParseLayoutLine("TLabel,501,0,0,10,10,Hallo,,gone");
    EXPECT_EQ(DesignerHint(d, false), "Typ: TLabel\nLinks: 0, oben: 0\nText: Hallo");

    EXPECT_EQ(DesignerKindText(1), "Textfeld mit der Bezeichnung eines Datenfeldes");
    EXPECT_EQ(DesignerKindText(45), "Datenbank-Eingabefeld");
    EXPECT_EQ(DesignerKindText(523), "Linie");
    EXPECT_EQ(DesignerKindText(602), "Maus-Schaltfläche");
    // A tag without a description gives an empty text, not an error.
    EXPECT_EQ(DesignerKindText(550), "");

    // Without a field or caption only the position line is rewritten. With field data the type
    // line changes too and the field's own caption is shown, so "neu" does not appear.
    EXPECT_EQ(UpdatedDesignerShortHint("Typ: TEdit\nLinks: 1, oben: 2\nText: x", 30, 40, {}, {}, std::nullopt),
              "Typ: TEdit\nLinks: 30, Oben: 40\nText: x");
    EXPECT_EQ(UpdatedDesignerShortHint("Typ: TEdit", 5, 6, "status", "neu",
                                       TDesignerFieldInfo{"Status", dbesComboList}),
              "Typ: Nur Auswahl aus Liste\nLinks: 5, Oben: 6\nBezeichnung: Status\nDB-Feld: DOC.status");
    EXPECT_EQ(UpdatedDesignerShortHint("Typ: TLabel", 5, 6, {}, "Neu", std::nullopt),
              "Typ: TLabel\nLinks: 5, Oben: 6\nText: Neu");
}

TEST(LayoutControlRules, NewDesignerControlHeights)
{
    // The heights fit 0.15 of the ppi for tags 1, 101 and 501 and 0.22 for 10, 110, 521 and 602:
    // 150 * 0.15 = 22.5. Tags 520, 540 and 550 give 150 even at 300 ppi. Rounding halves upwards
    // would turn 22.5 into 23 and 38.5 into 39.
    const struct {
        int tag;
        int ppi;
        int height;
    } cases[] = {
        {501, 96, 14},  {1, 144, 22},   {101, 150, 22},  // 22.5 to the even 22
        {501, 170, 26},                                  // 25.5 to the even 26
        {110, 96, 21},  {602, 125, 28},                  // 27.5 to the even 28
        {10, 175, 38},                                   // 38.5 to the even 38
        {520, 96, 150}, {540, 300, 150}, {550, 96, 150}, {521, 96, 21},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NewDesignerControlHeight(c.tag, c.ppi), c.height) << c.tag << " at " << c.ppi;
}

TEST(LayoutControlRules, CalculatorTexts)
{
    // A default-constructed QLocale copies the current default, which the last line restores for
    // later tests.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // In German the comma is the decimal sign and the point groups thousands, so "1.000,5+1" is
    // 1001.5. Division by zero gives no value, not infinity.
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"12*3+4", 40.0},    {"(1+2)*-3", -9.0}, {"1,5 / 2", 0.75}, {"1.000,5+1", 1001.5},
        {"7", 7.0},          {"2*(3", std::nullopt}, {"1/0", std::nullopt}, {"abc", std::nullopt},
        {"", std::nullopt},  {"3+", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EvaluateCalcText(QString::fromUtf8(c.text)), c.value) << c.text;
    QLocale::setDefault(previous);
}

}  // namespace
}  // namespace zv
