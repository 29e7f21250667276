/*
 * Runs layout panels against a real layout file and database: the fixture writes sections of key
 * and line pairs, makePanel binds a panel to one section, and load turns its lines into child
 * widgets. The tests then find those widgets by object name, which is the line's key, and compare
 * their state, hint, geometry or text with what the line and the field list call for. Search
 * panels hold free values kept per database file, while edit and show panels bind their controls
 * to the record behind docSource. The later tests follow focus, events, ownership of pick items
 * and design mode, where placeholders take the place of the controls until the mode is left.
 * DestroyLayout or a fresh panel separates one load from the next, and handlers that capture test
 * locals must be reset before those locals end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "database/dataaccess/field_binding.h"
#include "database/field_attr.h"
#include "forms/checked_date_edit.h"
#include "forms/layout_control_rules.h"
#include "forms/layout_controls.h"
#include "forms/layout_panel.h"
#include "forms/layout_widgets.h"
#include "forms/pick_tree_items.h"
#include "forms/tree_combo_box.h"
#include "foundation/date_text.h"
#include "foundation/settings/ini_file.h"
#include "foundation/ui/form_settings.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"
#include "layout_panel_fixture.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

using test::LayoutPanelTest;
using test::LayoutSection;
using Kind = TLayoutControlKind;

// What a user can do with a control.
enum class State {
    Absent,    // no control made
    Hidden,    // made, not shown
    Editable,  // enabled and open to input
    Disabled,  // not enabled
    ReadOnly,  // enabled, input refused, in the read-only colours
};

// Tells whether an enabled control turns input away by its own means, which differ by class: tree
// combo boxes and memos have a read-only flag, a check box lets the mouse pass through it. Other
// classes, line edits and dates included, give false here, so for them stateOf tells a locked
// control by its disabled state.
bool refusesInput(const QWidget* control)
{
    if (auto* box = qobject_cast<const TCustomTreeComboBox*>(control))
        return box->ReadOnly();
    if (auto* memo = qobject_cast<const QPlainTextEdit*>(control))
        return memo->isReadOnly();
    // QCheckBox has no read-only property, so the mouse attribute is what can be asked.
    if (qobject_cast<const QCheckBox*>(control))
        return control->testAttribute(Qt::WA_TransparentForMouseEvents);
    return false;
}

// Sorts a control into one State, first match wins: a null pointer, then hidden, then disabled,
// then refusing input. A hidden control that is also disabled therefore counts as Hidden.
State stateOf(const QWidget* control, const TLayoutPanel& panel)
{
    if (!control)
        return State::Absent;
    // isHidden asks for the widget's own hidden state. isVisible would be false for every child as
    // long as the form has not been shown, which is the case in the table tests.
    if (control->isHidden())
        return State::Hidden;
    if (!control->isEnabled())
        return State::Disabled;
    if (!refusesInput(control))
        return State::Editable;
    // Refusing input is not enough for ReadOnly: the panel's read-only colours must be there too.
    // A control that is locked but painted like an open one comes back as Editable, so the table
    // row fails and shows the wrong colours.
    const QPalette& p = control->palette();
    const bool fontColour = p.color(QPalette::Text) == ColorToQColor(panel.ReadOnlyFontColor, p);
    // A check box is judged by its font colour alone; its Base colour is not looked at.
    const bool background = qobject_cast<const QCheckBox*>(control)
        || p.color(QPalette::Base) == ColorToQColor(panel.ReadOnlyColor, p);
    return fontColour && background ? State::ReadOnly : State::Editable;
}

// One expected control of the search panel. In the hint, the part before the bar is the field
// name, by which values are later found and set; for a button it is a text, and the part after the
// bar names its macro.
struct ControlCase {
    const char* key;  // the key after the section's prefix
    Kind kind;
    State search;     // in the search panel
    const char* hint; // the search panel's hint
};

TEST_F(LayoutPanelTest, SearchPanelMakesEachTagsControlWithItsHint)
{
    // One row for each key, compared in the loop below. Rows with State::Absent stand for keys
    // that must give no widget; their kind and hint are placeholders that the loop does not read.
    TLayoutPanel& panel = makePanel("FormMain.PanelSearchFields");
    load(panel);
    const ControlCase cases[] = {
        {"1_1", Kind::FieldCaption, State::Editable, "subject|Suche nach Betreff"},
        {"10_1", Kind::TextEdit, State::Editable, "subject|Suche nach Betreff"},
        // Search panels are never read only.
        {"10_2", Kind::TextEdit, State::Editable, "fixed|Suche nach Fest"},
        {"10_3", Kind::Other, State::Absent, ""},
        {"11_1", Kind::CalcEdit, State::Editable, "amount|Suche nach Betrag"},
        {"20_1", Kind::Memo, State::Editable, "notes|Suche nach Notiz"},
        {"30_1", Kind::ComboBox, State::Editable, "kind|Suche nach Art. Rechte Maustaste öffnet das lokale Menü"},
        {"31_1", Kind::ComboBox, State::Editable, "status|Suche nach Status. Rechte Maustaste öffnet das lokale Menü"},
        {"45_1", Kind::ContactLookup, State::Editable, "kontakt|Suche nach Kontakt"},
        {"50_1", Kind::TreeComboBox, State::Editable,
         "project|Suche nach Projekt. Rechte Maustaste öffnet das lokale Menü"},
        {"51_1", Kind::TreeComboBox, State::Editable,
         "category|Suche nach Kategorie. Rechte Maustaste öffnet das lokale Menü"},
        {"70_1", Kind::CheckBox, State::Editable, "favorite|Suche nach Favorit"},
        {"80_1", Kind::Other, State::Absent, ""},
        {"90_1", Kind::DatePicker, State::Editable,
         "docdate|Suche nach Belegdatum. Rechte Maustaste öffnet das lokale Menü"},
        {"91_1", Kind::DatePicker, State::Editable,
         "doctime|Suche nach Uhrzeit. Rechte Maustaste öffnet das lokale Menü"},
        {"180_1", Kind::Other, State::Absent, ""},
        // The help button of a layout of build 600 stays.
        {"602_1", Kind::Button, State::Editable, "Hilfethema Suche|Makro: {HelpContext:1559}"},
        {"602_2", Kind::Button, State::Editable, "Drucken starten|Makro: {Doc:Print}"},
    };
    for (const ControlCase& c : cases) {
        // The key is the tail of the object name: "10_1" looks up "ZeLayCompo_SearchFields_10_1",
        // tag 10, number 1.
        const QWidget* control = child(panel, QStringLiteral("ZeLayCompo_SearchFields_") + QLatin1String(c.key));
        EXPECT_EQ(stateOf(control, panel), c.search) << c.key;
        // Ends the row for an absent control, and also keeps a control that is missing by mistake
        // from being dereferenced after the failure above has been noted.
        if (!control)
            continue;
        EXPECT_EQ(LayoutControlKind(control), c.kind) << c.key;
        // The hints hold umlauts in UTF-8, so they need fromUtf8; the keys are plain ASCII and can
        // go through QLatin1String.
        EXPECT_EQ(control->toolTip(), QString::fromUtf8(c.hint)) << c.key;
        // The tool tip is set on all controls of the table, but outside design mode it is shown
        // for buttons alone. On the others it serves as a store for the field name.
        EXPECT_EQ(ShowsHint(control), c.kind == Kind::Button) << c.key;
    }
    EXPECT_EQ(child<QCheckBox>(panel, "ZeLayCompo_SearchFields_70_1")->text(), "Nur Favoriten");
    EXPECT_EQ(child<QCheckBox>(panel, "ZeLayCompo_SearchFields_70_2")->text(), "Private Suche");
    // Tag 90 gives a date with a check box, so a search can leave the date out; tag 91 uses the
    // same class as a time picker.
    EXPECT_TRUE(child<TDateTimePicker>(panel, "ZeLayCompo_SearchFields_90_1")->ShowCheckbox());
    EXPECT_EQ(child<TDateTimePicker>(panel, "ZeLayCompo_SearchFields_91_1")->Kind(), dtkTime);
    // A drop-down list that allows several choices joins them with the separator, so two
    // categories read as "A oder B" in the closed box.
    auto* category = child<TTreeComboBox>(panel, "ZeLayCompo_SearchFields_51_1");
    EXPECT_EQ(category->Style(), csDropDownList);
    EXPECT_TRUE(category->MultiSelect());
    EXPECT_EQ(category->MultiSelectSeparator(), " oder ");
    EXPECT_FALSE(child<QComboBox>(panel, "ZeLayCompo_SearchFields_31_1")->isEditable());
    // Unbound: a search control shows no record.
    EXPECT_EQ(TFieldBinding::bindingOf(child(panel, "ZeLayCompo_SearchFields_10_1")), nullptr);
}

// The same lines in an edit panel and in a show panel.
TEST_F(LayoutPanelTest, EditAndShowPanelsMakeBoundControlsReadOnlyByTheirRules)
{
    // Pairs the state in an edit panel with that in a show panel. The show panel locks bound
    // controls in two ways: line edits, plain combo boxes and dates are disabled, while memos,
    // tree combo boxes and check boxes stay enabled and read only. Rows locked in both columns,
    // such as 110_2 or 151_1, are so by their own line or field and not by the panel.
    const struct {
        const char* key;
        Kind kind;
        State edit;
        State show;
    } cases[] = {
        {"1_1", Kind::FieldCaption, State::Editable, State::Editable},
        {"110_1", Kind::TextEdit, State::Editable, State::Disabled},
        {"110_2", Kind::TextEdit, State::Disabled, State::Disabled},
        {"110_3", Kind::TextEdit, State::Hidden, State::Hidden},
        {"110_4", Kind::Other, State::Absent, State::Absent},
        {"111_1", Kind::CalcEdit, State::Editable, State::Disabled},
        {"120_1", Kind::Memo, State::Editable, State::ReadOnly},
        {"120_2", Kind::Memo, State::ReadOnly, State::ReadOnly},
        {"130_1", Kind::ComboBox, State::Editable, State::Disabled},
        {"131_1", Kind::ComboBox, State::Editable, State::Disabled},
        {"141_1", Kind::LookupComboBox, State::Editable, State::Disabled},
        // Read only whether bound or not.
        {"45_1", Kind::ContactLookup, State::Editable, State::Disabled},
        {"145_1", Kind::ContactLookup, State::Editable, State::Disabled},
        {"150_1", Kind::TreeComboBox, State::Editable, State::ReadOnly},
        {"151_1", Kind::TreeComboBox, State::ReadOnly, State::ReadOnly},
        {"170_1", Kind::DBCheckBox, State::Editable, State::ReadOnly},
        {"180_1", Kind::Image, State::Editable, State::Editable},
        {"190_1", Kind::DateEdit, State::Editable, State::Disabled},
        {"191_1", Kind::TimeEdit, State::Editable, State::Disabled},
        {"192_1", Kind::DateEdit, State::Editable, State::Disabled},
        {"101_1", Kind::FieldText, State::Editable, State::Editable},
        {"201_1", Kind::TextEdit, State::Editable, State::Editable},
        {"501_1", Kind::Label, State::Editable, State::Editable},
        {"520_1", Kind::Line, State::Editable, State::Editable},
        {"540_1", Kind::GroupBox, State::Editable, State::Editable},
        {"602_1", Kind::Button, State::Editable, State::Editable},
    };
    // The two sections use different name prefixes, PanelMainFields and Preview, but the same key
    // tails, which lets one table serve both.
    TLayoutPanel& edit = makePanel("FormDBEdit.PanelMainFields");
    TLayoutPanel& show = makePanel("FormPreview.LayoutPanelPreview");
    load(edit);
    load(show);
    for (const auto& c : cases) {
        const QWidget* editControl = child(edit, QStringLiteral("ZeLayCompo_PanelMainFields_") + QLatin1String(c.key));
        const QWidget* showControl = child(show, QStringLiteral("ZeLayCompo_Preview_") + QLatin1String(c.key));
        EXPECT_EQ(stateOf(editControl, edit), c.edit) << c.key;
        EXPECT_EQ(stateOf(showControl, show), c.show) << c.key;
        // Rows that expect no control end here with a null pointer; the kind is compared in the
        // edit panel alone.
        if (editControl) {
            EXPECT_EQ(LayoutControlKind(editControl), c.kind) << c.key;
        }
    }

    // Dereferences the child directly, so it may be called just for keys whose row above expects a
    // control.
    const auto hint = [&](const char* key) {
        return child(edit, QStringLiteral("ZeLayCompo_PanelMainFields_") + QLatin1String(key))->toolTip();
    };
    EXPECT_EQ(hint("110_1"), "subject|Betreff (Datenfeld subject)");
    EXPECT_EQ(hint("131_1"), "status|Status (Datenfeld status). Rechte Maustaste öffnet das lokale Menü");
    EXPECT_EQ(hint("150_1"), "project|Projekt (Datenfeld project). Rechte Maustaste öffnet das lokale Menü");
    EXPECT_EQ(hint("201_1"), "Raster");
    EXPECT_EQ(hint("501_1"), "Hinweis");
    EXPECT_EQ(hint("540_1"), "Anschrift");
    EXPECT_EQ(hint("602_1"), "Drucken starten|Makro: {Doc:Print}");

    // Bound controls show the current record.
    const auto text = [&](const char* key) {
        // Reads the value as the panel sees it, which need not be the text on the screen; see the
        // contact lookup below.
        return GetControlText(child(edit, QStringLiteral("ZeLayCompo_PanelMainFields_") + QLatin1String(key)));
    };
    // These values come from the record that is current in docs. For the contact lookup the text
    // is the stored key "{B}", although the box displays the name that belongs to it; for the tree
    // it is the whole path "Bau\Nord".
    EXPECT_EQ(text("110_1"), "Miete");
    EXPECT_EQ(text("120_1"), "Zeile");
    EXPECT_EQ(text("131_1"), "neu");
    EXPECT_EQ(text("150_1"), "Bau\\Nord");
    EXPECT_EQ(text("145_1"), "{B}");
    EXPECT_EQ(child<QLabel>(edit, "ZeLayCompo_PanelMainFields_101_1")->text(), "Miete");
    EXPECT_TRUE(child<QCheckBox>(edit, "ZeLayCompo_PanelMainFields_170_1")->isChecked());
    EXPECT_EQ(child<QLabel>(edit, "ZeLayCompo_PanelMainFields_1_1")->text(), "Betreff");
    EXPECT_EQ(child<QGroupBox>(edit, "ZeLayCompo_PanelMainFields_540_1")->title(), "Anschrift");
    EXPECT_EQ(child<QPushButton>(edit, "ZeLayCompo_PanelMainFields_602_1")->text(), "Drucken");
}

// ---------------------------------------------------------------- bad input

TEST_F(LayoutPanelTest, AMissingLayoutFileKeepsTheControlsAndSkipsAfterLoadLayout)
{
    // A good load comes first, so that there is a control to lose and a counter value of 1 that a
    // second AfterLoadLayout call would raise.
    TLayoutPanel& panel = makePanel("FormDBEdit.TabShDrawing");
    int afterLoads = 0;
    panel.AfterLoadLayout = [&afterLoads](TLayoutPanel&) { ++afterLoads; };
    load(panel);
    ASSERT_EQ(afterLoads, 1);
    const QList<QWidget*> before = panel.Controls();
    ASSERT_EQ(before.size(), 1);

    // Only the file name changes; the panel still holds the controls of the first load when the
    // second one throws.
    panel.LayoutFileName = layoutFolder + "/fehlt.lay";
    try {
        load(panel);
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), "Die Datei \"" + layoutFolder + "/fehlt.lay\" wurde nicht gefunden.");
    }
    // The lists are compared by pointer, so controls that were removed and made again would fail
    // here as well, even with equal names.
    EXPECT_EQ(panel.Controls(), before);
    EXPECT_EQ(afterLoads, 1);
}

// Checks the three preconditions of a load: a document source, a contact source for a section that
// needs one, and a section name. A row takes away one of them and leaves the others in place, so
// the message can be traced to that one.
TEST_F(LayoutPanelTest, APanelWithoutItsDataSourceOrSectionIsADevelopersError)
{
    const struct {
        const char* section;
        bool docSource;
        bool contactSource;
        const char* message;
    } cases[] = {
        {"FormDBEdit.TabShDrawing", false, true, "Entwickler: TLayoutPanel.LoadLayout: FDocDatasource not assigned"},
        {"FormContactEdit.LayoutPanelMain", true, false,
         "Entwickler: TLayoutPanel.LoadLayout: FContactDatasource not assigned"},
        {"", true, true, "Entwickler: TLayoutPanel.IniSection is empty"},
    };
    // A new panel for each row, so nothing set for one case reaches the next.
    for (const auto& c : cases) {
        TLayoutPanel& panel = makePanel(c.section);
        // Overrides the sources that makePanel gave the panel; they must be changed before load,
        // which is where they are examined.
        panel.DocDataSource = c.docSource ? &docSource : nullptr;
        panel.ContactDataSource = c.contactSource ? &contactSource : nullptr;
        try {
            load(panel);
            ADD_FAILURE() << c.message;
        } catch (const EZeError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST_F(LayoutPanelTest, AButtonImagePartThatIsNoNumberEndsTheLoadKeepingTheControlsBefore)
{
    // The braces at the start of a button's caption hold the image part, here "x2", which is no
    // number. The bad line stands between two good ones to show where the load stops.
    writeSection({"FormDBEdit.TabShOther",
                  {{"ZeLayCompo_TabShOther_110_1", "TDBEdit,110,8,8,150,21,,Doc,subject"},
                   {"ZeLayCompo_TabShOther_602_1", "TcxButton,602,8,40,80,25,{x2}Los,{Doc:Print}"},
                   {"ZeLayCompo_TabShOther_110_2", "TDBEdit,110,8,80,150,21,,Doc,amount"}}});
    TLayoutPanel& panel = makePanel("FormDBEdit.TabShOther");
    try {
        load(panel);
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), "'x2' ist kein gültiger Integerwert");
    }
    // Lines are handled in file order, and nothing is rolled back: the edit before the bad button
    // stays, the button is not made, and the edit after it is never reached. LayoutLoaded stays
    // false, so the panel does not pass for a loaded one.
    EXPECT_NE(child(panel, "ZeLayCompo_TabShOther_110_1"), nullptr);
    EXPECT_EQ(child(panel, "ZeLayCompo_TabShOther_602_1"), nullptr);
    EXPECT_EQ(child(panel, "ZeLayCompo_TabShOther_110_2"), nullptr);
    EXPECT_FALSE(panel.LayoutLoaded());
}

TEST_F(LayoutPanelTest, UnknownSourceWordsAndPicturesFoundNowhere)
{
    // A real picture of 20 by 10 pixels, deliberately unlike the 80 by 25 of its line, so the size
    // check below can tell which of the two was used.
    QFile logo(layoutFolder + "/logo.png");
    ASSERT_TRUE(logo.open(QIODevice::WriteOnly));
    QPixmap(20, 10).save(&logo, "PNG");
    logo.close();
    writeSection({"FormDBEdit.TabShOther",
                  {{"ZeLayCompo_TabShOther_110_1", "TDBEdit,110,8,8,150,21,,Archiv,subject"},
                   {"ZeLayCompo_TabShOther_550_1", "TImage,550,8,40,80,25,C:\\Bilder\\logo.png,,,,,1"},
                   {"ZeLayCompo_TabShOther_550_2", "TImage,550,8,80,80,25,/nirgends/bild.png"}}});
    TLayoutPanel& panel = makePanel("FormDBEdit.TabShOther");
    load(panel);
    // "Archiv" is no source word the panel knows. The control is still made, but without a
    // binding, so it stays empty although the field subject has a value in the record.
    QWidget* unbound = child(panel, "ZeLayCompo_TabShOther_110_1");
    ASSERT_NE(unbound, nullptr);
    EXPECT_EQ(TFieldBinding::bindingOf(unbound), nullptr);
    EXPECT_EQ(GetControlText(unbound), "");
    // A picture named with a folder of elsewhere is found by its name in the layout folder.
    QWidget* picture = child(panel, "ZeLayCompo_TabShOther_550_1");
    ASSERT_NE(picture, nullptr);
    // HelpKeyword holds the path under which the picture was found, not the path written in the
    // line.
    EXPECT_EQ(HelpKeyword(picture), layoutFolder + "/logo.png");
    // The picture's own size wins over the 80 by 25 in the line. The closing 1 of that line, its
    // twelfth value, is what makes the picture transparent.
    EXPECT_EQ(picture->size(), QSize(20, 10));
    EXPECT_TRUE(IsControlTransparent(picture));
    // Found neither at its path nor by name in the layout folder, a picture gives no control at
    // all, and the load goes on.
    EXPECT_EQ(child(panel, "ZeLayCompo_TabShOther_550_2"), nullptr);

    // A terminal server shows no pictures.
    panel.DestroyLayout();
    // The old controls are destroyed first, so a picture left over from the first load cannot be
    // found in place of a new one.
    load(panel, "Archiv.zesl", true);
    EXPECT_EQ(child(panel, "ZeLayCompo_TabShOther_550_1"), nullptr);
}

// ---------------------------------------------------------------- loading

TEST_F(LayoutPanelTest, SectionKeysAutoAlignAndScaling)
{
    // The control lines are out of step with what AutoAlign gives: left 8 and width 150 are
    // replaced by the full panel width, and the tops 8, 40 and 80 by stacking. Of the line's
    // geometry just the heights 20, 30 and 40 matter.
    writeSection({"FormDBEdit.PanelMainFields",
                  {{"Color", "clRed"},
                   {"PanelHeight", "150"},
                   {"AutoAlign", "1"},
                   {"ZeLayCompo_A", "TDBEdit,110,8,8,150,20,,Doc,subject"},
                   {"ZeLayCompo_B", "TDBEdit,110,8,40,150,30,,Doc,amount"},
                   {"ZeLayCompo_C", "TDBMemo,120,8,80,150,40,,Doc,notes"}}});
    {
        // The panel reads the file itself, so the changed value has to be written out by
        // UpdateFile before load.
        TMemIniFile ini(layoutFile);
        ini.WriteInteger("DesignedPixelsPerInch", "FormDBEdit.PanelMainFields", 48);
        ini.UpdateFile();
    }
    TLayoutPanel& panel = makePanel("FormDBEdit.PanelMainFields");
    form.show();
    load(panel);
    // Sizes in the section are taken as designed at 48 pixels per inch. On a monitor of 96 the
    // scale is 2: the panel height 150 becomes 300, A covers 0 to 40, B 40 to 100, and C takes the
    // remaining 200. The division is whole, so the expected sizes hold for monitors at a multiple
    // of 48.
    const int scale = panel.MonitorPixelsPerInch / 48;
    ASSERT_EQ(panel.MonitorPixelsPerInch, panel.CurrentMonitorPixelsPerInch());
    // Color, PanelHeight and AutoAlign are settings of the panel and give no control, which leaves
    // three of the six keys.
    EXPECT_EQ(panel.Controls().size(), 3);
    EXPECT_EQ(panel.Color(), clRed);
    EXPECT_EQ(panel.height(), 150 * scale);
    EXPECT_TRUE(panel.AutoAlign);
    EXPECT_EQ(child(panel, "ZeLayCompo_A")->geometry(), QRect(0, 0, panel.width(), 20 * scale));
    EXPECT_EQ(child(panel, "ZeLayCompo_B")->geometry(), QRect(0, 20 * scale, panel.width(), 30 * scale));
    // C's own height of 40 is not used: as the last key of the section it reaches from the end of
    // B, 20 + 30 = 50 before scaling, to the bottom of the panel.
    EXPECT_EQ(child(panel, "ZeLayCompo_C")->geometry(),
              QRect(0, 50 * scale, panel.width(), panel.height() - 50 * scale));
    // The alignment is not a one-time step of the load; it must follow a later change of the
    // panel's size.
    panel.resize(panel.width() + 40, panel.height() + 10);
    EXPECT_EQ(child(panel, "ZeLayCompo_C")->width(), panel.width());

    // Only the control of the section's last key fills the rest: after a last "PanelHeight",
    // none does.
    writeSection({"FormDBEdit.PanelMainFields",
                  {{"AutoAlign", "1"},
                   {"ZeLayCompo_A", "TDBEdit,110,8,8,150,20,,Doc,subject"},
                   {"ZeLayCompo_C", "TDBMemo,120,8,80,150,40,,Doc,notes"},
                   {"PanelHeight", "150"}}});
    panel.DestroyLayout();
    load(panel);
    // With a scale of 2, C starts at 40 and keeps its own 80 pixels, leaving the rest of the panel
    // free.
    EXPECT_EQ(child(panel, "ZeLayCompo_C")->geometry(), QRect(0, 20 * scale, panel.width(), 40 * scale));
}

TEST_F(LayoutPanelTest, APanelWithoutControlLinesHidesItselfWhenAsked)
{
    // A section that exists but holds just a colour. Settings do not count as content, so the
    // panel is empty in the sense of UnvisibleIfEmpty.
    writeSection({"FormPreview.LayoutPanelPreview", {{"Color", "clBtnFace"}}});
    TLayoutPanel& panel = makePanel("FormPreview.LayoutPanelPreview");
    panel.UnvisibleIfEmpty = true;
    form.show();
    load(panel);
    EXPECT_TRUE(panel.isHidden());
    writeLayout(nineSections());
    // The hidden state must not stick: a later load that does make controls brings the panel back.
    load(panel);
    EXPECT_FALSE(panel.isHidden());
}

TEST_F(LayoutPanelTest, OwnerComponentsAreMovedInsteadOfCreatedAndJoinTheTabOrder)
{
    TLayoutPanel& panel = makePanel("FormDBEdit.TabShOther");
    // The button belongs to the owner and exists before the load. Its object name equals a key of
    // the section, and that is how the line finds it.
    auto* ok = new QPushButton("OK", &panel);
    ok->setObjectName("BtnOk");
    // A line starts with type, tag, left, top, width and height. For an owner's control the type
    // is "(default)" and the tag 0, and the remaining values place it: left 5, top 300, 80 by 25.
    writeSection({"FormDBEdit.TabShOther",
                  {{"ZeLayCompo_TabShOther_110_1", "TDBEdit,110,8,8,150,21,,Doc,subject"},
                   {"BtnOk", "(default),0,5,300,80,25,,,,,,0"},
                   {"ZeLayCompo_TabShOther_110_2", "TDBEdit,110,8,40,150,21,,Doc,amount"},
                   // A second key for the control made by the first line moves it.
                   {"zelaycompo_tabshother_110_2", "TDBEdit,110,8,40,150,21,,Doc,amount"}}});
    load(panel);
    // Four keys but three controls: names are compared without regard to case, so the last key
    // finds the edit made by the line before it.
    EXPECT_EQ(panel.Controls().size(), 3);
    EXPECT_EQ(ok->geometry(), QRect(5, 300, 80, 25));
    QWidget* first = child(panel, "ZeLayCompo_TabShOther_110_1");
    QWidget* last = child(panel, "ZeLayCompo_TabShOther_110_2");
    // Tab order follows the order of the lines, not that of creation: the OK button was made first
    // of all, yet comes between the two edits. Qt's own focus chain has to agree.
    EXPECT_EQ(panel.TabOrderOf(ok), panel.TabOrderOf(first) + 1);
    EXPECT_EQ(panel.TabOrderOf(last), panel.TabOrderOf(ok) + 1);
    EXPECT_EQ(first->nextInFocusChain(), ok);

    // A line for an owner's label makes it transparent; it keeps its size when labels size
    // themselves.
    auto* caption = new QLabel("Titel", &panel);
    // Given an opaque background first, so that the transparency checked below can be credited to
    // the line. The line's twelfth value is 0, which means a label turns transparent whatever that
    // value says.
    caption->setAutoFillBackground(true);
    panel.LabelAutoSize = true;
    panel.ApplyLayoutLine(caption, "(default),0,7,9,300,300,,,,,,0");
    EXPECT_EQ(caption->pos(), QPoint(7, 9));
    EXPECT_EQ(caption->size(), caption->sizeHint());
    EXPECT_FALSE(caption->autoFillBackground());

    // An owner's picture takes its transparency from the line, and keeps its size.
    auto* logo = new TImage(&panel);
    // Both values are tried on the same picture, so the second pass also shows that a transparency
    // once set is taken back.
    for (const char* flag : {"1", "0"}) {
        panel.ApplyLayoutLine(logo, QStringLiteral("(default),0,7,9,64,32,,,,,,") + QLatin1String(flag));
        EXPECT_EQ(IsTransparent(logo), *flag == '1') << flag;
        EXPECT_EQ(IsControlTransparent(logo), *flag == '1') << flag;
        EXPECT_EQ(logo->size(), QSize(64, 32));
    }
}

TEST_F(LayoutPanelTest, AFreeTextOnTheEdgeOfAFrameIsOpaque)
{
    // The frame's top edge lies at y 50. The first text runs from 44 to 56 and crosses it, so it
    // must cover the line behind it; the second runs from 70 to 82, wholly inside, and can be
    // see-through.
    writeSection({"FormDBEdit.TabShOther",
                  {{"ZeLayCompo_TabShOther_520_1", "TBevel,520,10,50,200,100"},
                   {"ZeLayCompo_TabShOther_501_1", "TLabel,501,20,44,80,12,Rand"},
                   {"ZeLayCompo_TabShOther_501_2", "TLabel,501,20,70,80,12,Innen"}}});
    TLayoutPanel& panel = makePanel("FormDBEdit.TabShOther");
    load(panel);
    EXPECT_FALSE(IsTransparent(child(panel, "ZeLayCompo_TabShOther_501_1")));
    EXPECT_TRUE(IsTransparent(child(panel, "ZeLayCompo_TabShOther_501_2")));
    // The line is behind the texts.
    EXPECT_EQ(panel.Controls().first()->objectName(), "ZeLayCompo_TabShOther_520_1");

    // Moved into the frame, the text is transparent on the next load.
    panel.DestroyLayout();
    // The text now runs from 60 to 72 and no longer touches the edge at 50. Its opaque state was
    // worked out from the geometry and must not survive as a property of the name.
    writeSection({"FormDBEdit.TabShOther",
                  {{"ZeLayCompo_TabShOther_520_1", "TBevel,520,10,50,200,100"},
                   {"ZeLayCompo_TabShOther_501_1", "TLabel,501,20,60,80,12,Rand"}}});
    load(panel);
    EXPECT_TRUE(IsTransparent(child(panel, "ZeLayCompo_TabShOther_501_1")));
}

// ---------------------------------------------------------------- search values

class SearchPanelTest : public LayoutPanelTest {
protected:
    // The base class is complete before its members are, so makePanel can be called in the
    // initialiser list to bind the reference; the layout is loaded before a test body starts.
    SearchPanelTest() : panel(makePanel("FormMain.PanelSearchFields")) { load(panel); }

    // Finds a search control by its key tail. The result is null if there is no such control or if
    // it is not a T, so a wrong type shows up as a missing control.
    template <typename T = QWidget>
    T* control(const char* key)
    {
        return child<T>(panel, QStringLiteral("ZeLayCompo_SearchFields_") + QLatin1String(key));
    }

    // Gives one control of each editable sort a value that differs from its cleared state. The
    // counterpart expectValues checks the same six values, so both have to be changed together.
    void fillValues()
    {
        control<QLineEdit>("10_1")->setText("Miete");
        control<QCheckBox>("70_1")->setChecked(true);
        control<TDateTimePicker>("90_1")->SetDate(QDate(2026, 2, 1));
        // The check mark is a value of its own beside the date, and is stored and restored
        // separately.
        control<TDateTimePicker>("90_1")->SetChecked(true);
        control<TTreeComboBox>("50_1")->setText("Bau");
        control<QComboBox>("30_1")->setCurrentText("Brief");
    }

    // With filled false, expects the cleared state: empty texts, no check marks, and a date picker
    // that stands on today, since it has no empty date of its own.
    void expectValues(bool filled)
    {
        EXPECT_EQ(GetControlText(control("10_1")), filled ? "Miete" : "");
        EXPECT_EQ(control<QCheckBox>("70_1")->isChecked(), filled);
        EXPECT_EQ(control<TDateTimePicker>("90_1")->Date(), filled ? QDate(2026, 2, 1) : QDate::currentDate());
        EXPECT_EQ(control<TDateTimePicker>("90_1")->Checked(), filled);
        EXPECT_EQ(GetControlText(control("50_1")), filled ? "Bau" : "");
        EXPECT_EQ(GetControlText(control("30_1")), filled ? "Brief" : "");
    }

    TLayoutPanel& panel;
};

TEST_F(SearchPanelTest, ValuesSurviveDestroyAndLoadPerDatabase)
{
    fillValues();
    // Destroying the layout is what writes the values; there is no separate call to save them.
    panel.DestroyLayout();
    EXPECT_TRUE(panel.Controls().isEmpty());
    // Values lie in a section named after the database file, under the field name followed by the
    // tail of the control's name. The picker uses two keys, the second ending in ".Checked" with 1
    // for a set mark.
    const TMemIniFile values(valuesFile);
    EXPECT_EQ(values.ReadString("Archiv.zesl", "subject_SearchFields_10_1", {}), "Miete");
    EXPECT_EQ(values.ReadString("Archiv.zesl", "docdate_SearchFields_90_1.Checked", {}), "1");

    load(panel);
    expectValues(true);
    panel.DestroyLayout();
    // A second database starts with cleared controls, and destroying its layout must not touch the
    // first one's values, which the last load brings back.
    load(panel, "Andere.zesl");
    expectValues(false);
    panel.DestroyLayout();
    load(panel);
    expectValues(true);
}

TEST_F(SearchPanelTest, DesignModeOnAndOffGivesTheSameControlsAndKeepsTheValues)
{
    fillValues();
    QStringList before;
    // Name and kind are noted together and in order, so a control that returns as another class or
    // at another place in the list fails the comparison at the end.
    for (const QWidget* c : panel.Controls())
        before << c->objectName() + u' ' + QString::number(int(LayoutControlKind(c)));

    panel.SetDesignerActive(true);
    // The list of placeholders exists in design mode alone, and the null check below relies on
    // that. Its count depends on the fixture's section: a line added there changes the 20.
    ASSERT_NE(panel.ControlList(), nullptr);
    // Every line has its placeholder, the unknown field and the old help button included.
    EXPECT_EQ(panel.ControlList()->Count(), 20);
    // In design mode the hints are shown for all placeholders, while in normal use that is kept
    // for buttons.
    for (const QWidget* c : panel.Controls())
        EXPECT_TRUE(ShowsHint(c)) << c->objectName().toStdString();

    // Leaving design mode replaces the placeholders by new controls, so the values have to be
    // carried across two exchanges of widgets.
    panel.SetDesignerActive(false);
    EXPECT_EQ(panel.ControlList(), nullptr);
    QStringList after;
    for (const QWidget* c : panel.Controls())
        after << c->objectName() + u' ' + QString::number(int(LayoutControlKind(c)));
    EXPECT_EQ(after, before);
    expectValues(true);
}

TEST_F(SearchPanelTest, ClearEditsKeepsTheProjectOnRequest)
{
    fillValues();
    panel.ClearEdits(true);
    EXPECT_EQ(GetControlText(control("50_1")), "Bau");
    // The first clear has already set the picker to today. Without a new date, the second clear
    // would have nothing to reset and its check would pass by itself.
    control<TDateTimePicker>("90_1")->SetDate(QDate(2026, 2, 1));
    panel.ClearEdits(false);
    expectValues(false);
}

TEST_F(SearchPanelTest, EditTextByFieldName)
{
    // Both pickers belong to the field docdate, as the two ends of a range.
    auto* from = control<TDateTimePicker>("90_1");
    auto* to = control<TDateTimePicker>("90_2");
    from->SetDateTime(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    to->SetDateTime(QDateTime(QDate(2026, 1, 31), QTime(0, 0)));
    from->SetChecked(true);
    to->SetChecked(true);
    // With two pickers on one field the second one answers: the result is 31 January, not 1
    // January. Once its mark is removed the answer is empty, although the first picker is still
    // checked. Field names are matched without regard to case.
    EXPECT_EQ(panel.GetEditText("DocDate"), DateTimeToText(QDateTime(QDate(2026, 1, 31), QTime(0, 0))));
    to->SetChecked(false);
    EXPECT_EQ(panel.GetEditText("docdate"), "");

    // Every control of the field with a text takes it; the result is that of the first control
    // in child order, here the field's caption label, which has none.
    EXPECT_FALSE(panel.SetEditText("SUBJECT", "Gas"));
    // The False above speaks for the caption label alone; the edit did take the text.
    EXPECT_EQ(panel.GetEditText("subject"), "Gas");
    EXPECT_TRUE(panel.SetEditText("amount", "12"));
    EXPECT_TRUE(panel.SetEditText("docdate", "03.04.2026"));
    // Setting a date also sets the mark, which was removed above. An empty text removes it again,
    // and in both cases the first picker is left alone.
    EXPECT_TRUE(to->Checked());
    EXPECT_EQ(to->Date(), QDate(2026, 4, 3));
    EXPECT_TRUE(panel.SetEditText("docdate", ""));
    EXPECT_FALSE(to->Checked());
    EXPECT_TRUE(from->Checked());
    // A text that is no date and a field without a control both give false instead of an error.
    EXPECT_FALSE(panel.SetEditText("docdate", "kein Datum"));
    EXPECT_FALSE(panel.SetEditText("gone", "x"));
    EXPECT_TRUE(panel.SetEditText("favorite", "T"));
    EXPECT_TRUE(control<QCheckBox>("70_1")->isChecked());

    // With false the field's caption label counts as a match and, being the first child of the
    // field, is the one returned.
    EXPECT_EQ(panel.FindControlByFieldName("Subject", false), control("1_1"));
    EXPECT_EQ(panel.FindControlByFieldName("amount", true), control("11_1"));
    EXPECT_EQ(panel.FindControlByFieldName("gone", true), nullptr);
}

TEST_F(SearchPanelTest, SearchHistoryValues)
{
    fillValues();
    QStringList list;
    // Writes one "name=value" entry for each value, under the full object name: dates as local
    // text, marks as "T". Empty controls are listed too, so a stored search can also empty a
    // control.
    GetLayoutPanelValues(panel, list);
    EXPECT_TRUE(list.contains("ZeLayCompo_SearchFields_10_1=Miete"));
    EXPECT_TRUE(list.contains("ZeLayCompo_SearchFields_70_1=T"));
    EXPECT_TRUE(list.contains("ZeLayCompo_SearchFields_90_1=01.02.2026"));
    EXPECT_TRUE(list.contains("ZeLayCompo_SearchFields_90_1.Checked=T"));
    EXPECT_TRUE(list.contains("ZeLayCompo_SearchFields_20_1="));
    // Last control first; labels left out.
    EXPECT_TRUE(list.first().startsWith("ZeLayCompo_SearchFields_91_1="));
    EXPECT_FALSE(list.join(u'\n').contains("ZeLayCompo_SearchFields_1_1"));

    // Cleared first, so the values found afterwards can come from the list alone.
    panel.ClearEdits(false);
    SetLayoutPanelValues(panel, list);
    expectValues(true);
    // A date that does not read leaves the picker as it is.
    SetLayoutPanelValues(panel, {"ZeLayCompo_SearchFields_90_1=32.13.2026", "ZeLayCompo_SearchFields_90_1.Checked=F"});
    // The unreadable date makes the whole picker be passed over: the "F" for its mark has no
    // effect either, and the mark set before remains.
    EXPECT_TRUE(control<TDateTimePicker>("90_1")->Checked());
}

TEST_F(SearchPanelTest, PickListsOfComboAndTreeComboBoxes)
{
    // The status list is an extended one: its rows carry pick items, and a delegate draws them
    // with the owner's image list. The list of kinds is plain and keeps the normal delegate.
    auto* status = control<QComboBox>("31_1");
    ASSERT_EQ(status->count(), 2);
    auto* drawing = qobject_cast<TPickListItemDelegate*>(status->itemDelegate());
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->Images(), &owner->images);
    EXPECT_NE(PickItemOf(status->model()->index(0, 0)), nullptr);
    EXPECT_EQ(qobject_cast<TPickListItemDelegate*>(control<QComboBox>("30_1")->itemDelegate()), nullptr);

    auto* project = control<TTreeComboBox>("50_1");
    // OriItems keeps the list flat, one full path per line, while the tree splits the paths at the
    // backslash: four lines give the two roots "Bau" and "Verwaltung", with "Nord" and "Süd" below
    // the first.
    EXPECT_EQ(project->Tree()->OriItems.Texts(), QStringList({"Bau", "Bau\\Nord", "Bau\\Süd", "Verwaltung"}));
    EXPECT_EQ(project->Tree()->topLevelItemCount(), 2);

    // A changed list reaches every control of the field, keeping the chosen text.
    auto* kind = control<QComboBox>("30_1");
    // The choice is kept by its text and not by its position: after the change "Rechnung" is
    // looked up again and found at index 1 of the new list.
    kind->setCurrentText("Rechnung");
    TPickLines lines;
    lines.Assign({"Angebot", "Rechnung"});
    panel.UpdateComboBoxItemLists("KIND", lines, false);
    EXPECT_EQ(kind->count(), 2);
    EXPECT_EQ(kind->currentIndex(), 1);
    lines.Assign({"Bau", "Bau\\Ost"});
    panel.UpdateComboBoxItemLists("project", lines, false);
    // The old nodes are gone and not merged with the new list: one root is left, with "Ost" as its
    // single child.
    EXPECT_EQ(project->Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(project->Tree()->topLevelItem(0)->childCount(), 1);
}

// The field model replaces its items whenever it reads or changes its list; the controls that
// show the list keep and draw the items they were given until they get another list.
TEST_F(SearchPanelTest, ControlsKeepTheItemsOfTheirListWhenTheFieldsListChanges)
{
    auto* status = control<QComboBox>("31_1");
    auto* project = control<TTreeComboBox>("50_1");
    // Weak pointers watch the items without keeping them alive, so expired tells whether some
    // control or list still holds one.
    const std::weak_ptr<const TPickItemEx> statusItem = PickItemOf(status->model()->index(0, 0));
    const std::weak_ptr<const TPickItemEx> projectItem = project->Tree()->OriItems.SharedItem(1);
    ASSERT_FALSE(statusItem.expired());
    ASSERT_FALSE(projectItem.expired());

    TFieldAttrs& attrs = *fields.db->FieldAttrs();
    // Two ways of changing the field's list: reading it again, and adding an entry. Neither tells
    // the panel, so the controls go on with the items they have.
    attrs.GetDBFieldByName("status")->LoadPickItems();
    ASSERT_TRUE(attrs.GetDBFieldByName("project")->PickListAddItem("Bau\\Ost", true, nullptr, false));
    // Makes sure that the field really holds a new object now; otherwise the checks below would
    // prove nothing about sharing.
    EXPECT_NE(attrs.GetDBFieldByName("status")->PickItems.Objects(0), statusItem.lock().get());
    // grab paints the widget at once, which makes the delegate and the tree read the old items. If
    // the controls held bare pointers, this is where they would reach freed memory.
    status->view()->grab();
    project->Tree()->grab();
    ASSERT_FALSE(statusItem.expired());
    EXPECT_TRUE(statusItem.lock()->Bold);
    // The node shares the item with the list instead of holding a copy, so both have to let go of
    // it before it can be freed.
    EXPECT_EQ(project->Tree()->NodeOfLine(1)->data(0, PickItemRole()).value<TPickLines::ItemRef>(),
              projectItem.lock());

    // With the field's new list, the old items go.
    for (const char* field : {"status", "project"}) {
        // The list is local to the loop body, so its references to the items end with each pass
        // and cannot keep anything alive for the checks that follow.
        TPickLines lines;
        bool extended = false;
        const TSvgImageList* images = nullptr;
        panel.OnGetPickList(panel, field, lines, extended, images);
        panel.UpdateComboBoxItemLists(field, lines, extended);
    }
    EXPECT_TRUE(statusItem.expired());
    EXPECT_TRUE(projectItem.expired());
    // The four paths of the fixture and the added "Bau\Ost".
    EXPECT_EQ(project->Tree()->OriItems.Count(), 5);
}

TEST_F(SearchPanelTest, ContactLookupShowsItsColumnsSortedUnderTheirCaptions)
{
    auto* lookup = control<TLookupComboBox>("45_1");
    QAbstractItemView* view = lookup->ColumnView();
    ASSERT_NE(view, nullptr);
    const QAbstractItemModel* model = lookup->model();
    // Rows are read in the model's order, which is the order on the screen, so this checks the
    // sorting and not just the content.
    QStringList shown;
    for (int row = 0; row < model->rowCount(); ++row)
        shown << model->index(row, lookup->modelColumn()).data().toString();
    EXPECT_EQ(shown, QStringList({"Adler", "Meier", "Zander"}));
    auto* table = qobject_cast<QTableView*>(view);
    ASSERT_NE(table, nullptr);
    QStringList headers;
    // Goes by the position on the screen and maps it to the model's column, because the two can
    // differ. Hidden columns are passed over, which leaves the captions a user sees, from left to
    // right.
    for (int visual = 0; visual < model->columnCount(); ++visual) {
        const int column = table->horizontalHeader()->logicalIndex(visual);
        if (!table->isColumnHidden(column))
            headers << model->headerData(column, Qt::Horizontal).toString();
    }
    EXPECT_EQ(headers, QStringList({FieldCaption("matchcode"), FieldCaption("city")}));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));

    EXPECT_EQ(GetControlText(lookup), "");
    // Row 1 of the sorted list is "Meier", but the value read from the control is the key "{B}",
    // which is what a search compares.
    lookup->setCurrentIndex(1);
    EXPECT_EQ(GetControlText(lookup), "{B}");
    // Delete is the user's way back to no contact, since a plain lookup list has no empty row to
    // choose.
    QTest::keyClick(lookup, Qt::Key_Delete);
    EXPECT_EQ(lookup->currentIndex(), -1);
}

TEST_F(SearchPanelTest, EventsReachTheOwner)
{
    QStringList events;
    panel.OnEditChange = [&events](QObject* sender) { events << "change " + sender->objectName(); };
    // The key is passed by reference, and setting it to 0 swallows it. Typing "axb" therefore
    // leaves "ab" and raises two change events, not three.
    panel.OnEditKeyDown = [](QObject*, int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_X)
            key = 0;
    };
    panel.OnExecuteMacro = [&events](TLayoutPanel&, const QString& macro, QString&, int&) { events << macro; };
    panel.OnEditExit = [&events](QObject* sender) { events << "exit " + sender->objectName(); };
    form.show();
    // Focus changes need an active, exposed window; without one the exit events would not come.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto* subject = control<QLineEdit>("10_1");
    subject->setFocus();
    QTest::keyClicks(subject, "axb");
    EXPECT_EQ(subject->text(), "ab");
    // click triggers the button without moving the focus, so the exit of the subject edit is
    // expected after the macro, when the picker takes the focus.
    control<QCheckBox>("70_1")->click();
    control<QPushButton>("602_2")->click();
    // Moving within a control is no exit; leaving it is.
    auto* picker = control<TDateTimePicker>("90_1");
    picker->setFocus();
    // The check box is a child of the picker. The focus stays within the same layout control, so
    // the one exit comes when the next edit takes it.
    picker->CheckBox()->setFocus();
    control<QLineEdit>("11_1")->setFocus();
    EXPECT_EQ(events, QStringList({"change ZeLayCompo_SearchFields_10_1", "change ZeLayCompo_SearchFields_10_1",
                                   "change ZeLayCompo_SearchFields_70_1", "{Doc:Print}",
                                   "exit ZeLayCompo_SearchFields_10_1", "exit ZeLayCompo_SearchFields_90_1"}));

    // Enter in a search memo is no line break.
    auto* memo = control<QPlainTextEdit>("20_1");
    memo->setFocus();
    QTest::keyClicks(memo, "a");
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(memo->toPlainText(), "a");
    // The handlers' list goes before the form.
    panel.OnEditExit = nullptr;
}

// An owner's handler that fails, with any exception, shows its error; nothing reaches Qt.
TEST_F(SearchPanelTest, AFailingHandlerIsShownAndNeverLeavesTheControl)
{
    // Collects the dialogs shown, so that a handler's failure appears as a new entry and can be
    // counted.
    test::ScriptedSeams ui;
    ui.allowUnscripted();
    // The generic parameter list fits the different signatures of all four handlers.
    const auto fail = [](auto&&...) { throw std::runtime_error("Ablage voll"); };
    panel.OnEditChange = fail;
    panel.OnEditExit = fail;
    panel.OnEditKeyDown = fail;
    panel.OnExecuteMacro = fail;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Each action shows the failure of each handler it raises.
    const auto shown = [&ui](const std::function<void()>& action) {
        // Returns how many dialogs the action added. A typed key gives 2, one for the key handler
        // and one for the change it causes; setting the text in code raises the change alone and
        // gives 1.
        const size_t before = ui.dialogs().size();
        EXPECT_NO_THROW(action());
        for (size_t i = before; i < ui.dialogs().size(); ++i)
            EXPECT_EQ(ui.dialogs().at(i).text, "Ablage voll");
        // Counting by the difference keeps the dialogs of earlier actions out of the result.
        return ui.dialogs().size() - before;
    };
    auto* subject = control<QLineEdit>("10_1");
    subject->setFocus();
    // The key goes on to the edit after its failed handler, and changes the text.
    EXPECT_EQ(shown([&] { QTest::keyClick(subject, Qt::Key_A); }), 2u);
    EXPECT_EQ(subject->text(), "a");
    EXPECT_EQ(shown([&] { subject->setText("Miete"); }), 1u);
    EXPECT_EQ(shown([&] { control<QLineEdit>("11_1")->setFocus(); }), 1u);
    EXPECT_EQ(shown([&] { control<TDateTimePicker>("90_1")->CheckBox()->click(); }), 1u);
    EXPECT_EQ(shown([&] { control<QPushButton>("602_2")->click(); }), 1u);
    // The dialog recorder ends with this body, so an exit raised while the form is torn down must
    // find no handler.
    panel.OnEditExit = nullptr;
}

// Removing the controls moves no focus out of a control in the owner's eyes.
TEST_F(SearchPanelTest, DestroyLayoutRaisesNoExit)
{
    QStringList exits;
    panel.OnEditExit = [&exits](QObject* sender) { exits << sender->objectName(); };
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Destroying the control that has the focus takes the focus away from it, which is the case
    // that could pass for a user leaving it.
    control("91_1")->setFocus();
    // Without the focus on this control the test would pass without having tried anything.
    ASSERT_TRUE(control("91_1")->hasFocus());
    // Drops the exits that setting the focus may have raised, leaving just those of DestroyLayout.
    exits.clear();
    panel.DestroyLayout();
    EXPECT_TRUE(exits.isEmpty()) << exits.join(u' ').toStdString();
    panel.OnEditExit = nullptr;
}

// A removed control waits to be freed until the event loop runs again; meanwhile it raises none
// of the panel's events, and it never reaches a panel that is gone.
TEST_F(SearchPanelTest, RemovedControlsRaiseNoEvents)
{
    QStringList events;
    panel.OnEditChange = [&events](QObject* sender) { events << sender->objectName(); };
    panel.OnExecuteMacro = [&events](TLayoutPanel&, const QString& macro, QString&, int&) { events << macro; };
    // A QPointer turns null when its object is deleted, so the check after DestroyLayout proves
    // that the controls still exist and can still be acted on.
    const QPointer<QLineEdit> subject = control<QLineEdit>("10_1");
    const QPointer<QCheckBox> favorite = control<QCheckBox>("70_1");
    const QPointer<TDateTimePicker> picker = control<TDateTimePicker>("90_1");
    const QPointer<QPushButton> button = control<QPushButton>("602_2");
    const QPointer<TLookupComboBox> lookup = control<TLookupComboBox>("45_1");
    panel.DestroyLayout();
    ASSERT_TRUE(subject && favorite && picker && button && lookup);
    // Each of these actions would raise a change or a macro on a control that is still in its
    // panel.
    subject->setText("Miete");
    favorite->click();
    picker->CheckBox()->click();
    button->click();
    lookup->setCurrentIndex(1);
    EXPECT_TRUE(events.isEmpty()) << events.join(u' ').toStdString();

    // The controls are used again after this, so they can no longer be children of the panel, as
    // Qt deletes children with their parent. The panel is also taken out of the fixture's list,
    // which must not keep a pointer to it.
    delete &panel;
    panels.removeAll(&panel);
    subject->setText("Gas");
    lookup->setCurrentIndex(2);
    EXPECT_TRUE(events.isEmpty()) << events.join(u' ').toStdString();
}

TEST_F(LayoutPanelTest, OldSearchLayoutsDropTheirHelpButton)
{
    // The build number in the file decides: 567 loses the help button that build 600 keeps. The
    // second button, with the same tag but another macro, shows that the tag alone is not the
    // reason.
    writeLayout(nineSections(), 567);
    TLayoutPanel& panel = makePanel("FormMain.PanelSearchFields");
    load(panel);
    EXPECT_EQ(child(panel, "ZeLayCompo_SearchFields_602_1"), nullptr);
    EXPECT_NE(child(panel, "ZeLayCompo_SearchFields_602_2"), nullptr);
}

// ---------------------------------------------------------------- bound controls

TEST_F(LayoutPanelTest, BoundControlsFollowTheirSourceToAnotherDataset)
{
    TLayoutPanel& panel = makePanel("FormDBEdit.PanelMainFields");
    load(panel);
    auto* subject = child<QLineEdit>(panel, "ZeLayCompo_PanelMainFields_110_1");
    auto* project = child<TDBTreeComboBox>(panel, "ZeLayCompo_PanelMainFields_150_1");
    auto* contact = child<TLookupComboBox>(panel, "ZeLayCompo_PanelMainFields_145_1");
    // Shown is the contact's name, looked up by the key "{B}" in the record.
    EXPECT_EQ(contact->currentText(), "Meier");

    TFDQuery second;
    second.SetConnection(&fields.db->Connection());
    second.SetSQL("SELECT * FROM docs WHERE docid=2");
    second.Open();
    // Changing the dataset behind the source is enough; the layout is not loaded again, and the
    // same widgets must show the new record.
    docSource.SetDataSet(&second);
    EXPECT_EQ(subject->text(), "Strom");
    EXPECT_EQ(project->text(), "");
    EXPECT_EQ(project->DataSet(), &second);
    // A record without a contact gives no choice at all, rather than the one left from the record
    // before.
    EXPECT_EQ(contact->currentIndex(), -1);

    // A user's change goes to the record of the new dataset.
    QTest::keyClicks(subject, "!");
    // The typed character is in the field already, before anything is posted, which is why Cancel
    // below can discard it.
    EXPECT_EQ(second.FieldByName("subject").AsString(), "Strom!");
    // Chosen by name, stored by key: picking "Adler" writes "{A}".
    contact->setCurrentIndex(contact->findText("Adler"));
    EXPECT_EQ(second.FieldByName("kontakt").AsString(), "{A}");
    second.Cancel();
    // The source goes back to docs before the local dataset ends, so no control is left bound to a
    // dataset that is gone.
    docSource.SetDataSet(&docs);
    EXPECT_EQ(subject->text(), "Miete");

    // A bound check box stores "T" and "F"; Ctrl+Del empties a time.
    child<QCheckBox>(panel, "ZeLayCompo_PanelMainFields_170_1")->click();
    EXPECT_EQ(docs.FieldByName("favorite").AsString(), "F");
    docs.Edit();
    docs.FieldByName("doctime").SetAsDateTime(QDateTime(QDate(2026, 1, 1), QTime(12, 30)));
    QTest::keyClick(child(panel, "ZeLayCompo_PanelMainFields_191_1"), Qt::Key_Delete, Qt::ControlModifier);
    // The field must be null; a time of 00:00 would be a value like any other.
    EXPECT_TRUE(docs.FieldByName("doctime").IsNull());
    docs.Cancel();
}

// An empty date or time field shows blank and reads as "", and each way of emptying the editor
// empties the field.
TEST_F(LayoutPanelTest, BoundDateAndTimeEditorsShowAndStoreAnEmptyField)
{
    TLayoutPanel& panel = makePanel("FormDBEdit.PanelMainFields");
    load(panel);
    const QDateTime value(QDate(2026, 3, 4), QTime(12, 30));
    // Three ways of emptying an editor: through the panel by field name, through the control's
    // helper, and by setting the minimum. QDateTimeEdit always holds a value, so its minimum
    // stands for empty.
    const std::function<void(TLayoutPanel&, QDateTimeEdit&, const QString&)> empties[] = {
        [](TLayoutPanel& p, QDateTimeEdit&, const QString& field) { EXPECT_TRUE(p.SetEditText(field, "")); },
        [](TLayoutPanel&, QDateTimeEdit& editor, const QString&) { ClearControlText(&editor); },
        [](TLayoutPanel&, QDateTimeEdit& editor, const QString&) { editor.setDateTime(editor.minimumDateTime()); },
    };
    for (const char* key : {"190_1", "191_1", "192_1"}) {
        auto* editor = child<QDateTimeEdit>(panel, QStringLiteral("ZeLayCompo_PanelMainFields_") + QLatin1String(key));
        ASSERT_NE(editor, nullptr) << key;
        // The field name is read back from the control's hint, so the key and the field need no
        // second table here.
        const QString field = ControlShortHint(editor);
        EXPECT_EQ(editor->text().trimmed(), "") << key;
        EXPECT_EQ(panel.GetEditText(field), "") << key;
        for (const auto& empty : empties) {
            // Each round starts from a filled field, and Cancel ends it, so one way of emptying
            // cannot do the work of the next.
            docs.Edit();
            docs.FieldByName(field).SetAsDateTime(value);
            // Confirms that the editor has taken up the value; otherwise the null found afterwards
            // could be left over from before.
            EXPECT_NE(panel.GetEditText(field), "") << key;
            empty(panel, *editor, field);
            EXPECT_TRUE(docs.FieldByName(field).IsNull()) << key;
            EXPECT_EQ(GetControlText(editor), "") << key;
            docs.Cancel();
        }
    }
}

// ---------------------------------------------------------------- design mode

TEST_F(LayoutPanelTest, DesignModePlaceholdersShowFieldsAndSaveAsLines)
{
    TLayoutPanel& panel = makePanel("FormDBEdit.PanelMainFields");
    load(panel);
    panel.SetDesignerActive(true);
    // Builds the name from tag and number; the number is 1 unless another is asked for.
    const auto placeholder = [&](const char* tag, int n = 1) {
        return child(panel, QStringLiteral("ZeLayCompo_PanelMainFields_%1_%2").arg(QLatin1String(tag)).arg(n));
    };
    auto* edit = qobject_cast<QLineEdit*>(placeholder("110"));
    ASSERT_NE(edit, nullptr);
    // A placeholder shows the name of its field instead of the record's value, and refuses typing
    // so that this text stays as it is. Grids get a line edit as well, with a fixed text.
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->text(), "subject");
    EXPECT_EQ(GetLongHint(edit->toolTip()), "Datenbank-Eingabefeld");
    EXPECT_EQ(qobject_cast<QLabel*>(placeholder("1"))->text(), "subject");
    EXPECT_EQ(qobject_cast<QLineEdit*>(placeholder("201"))->text(), "(DB Grid)");
    // The placeholder of the unknown field is there, painted inactive, and says why.
    QWidget* missing = placeholder("110", 4);
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(GetShortHint(missing->toolTip()).endsWith("Das Datenbankfeld \"gone\" wurde nicht gefunden."));
    // The inactive colour marks the lost field; the edit with a known field is compared next, so
    // the two colours are seen to differ in use.
    EXPECT_EQ(missing->palette().color(QPalette::Base), ColorToQColor(clInactiveBorder, missing->palette()));
    EXPECT_EQ(edit->palette().color(QPalette::Base), ColorToQColor(clAppWorkSpace, edit->palette()));

    // Moves the placeholder the way a drag would; the saved line must carry the new left 100 and
    // top 12 and keep the rest.
    edit->move(100, 12);
    panel.SaveLayout();
    const QStringList lines = sectionLines("FormDBEdit.PanelMainFields");
    // SaveLayout builds the lines anew from the placeholders, closing values included. The twelfth
    // is the transparency: 1 for the free text, 0 for the edit and the group box.
    EXPECT_TRUE(lines.contains("ZeLayCompo_PanelMainFields_110_1=TDBEdit,110,100,12,150,21,Betreff,Doc,subject,,,0,0"));
    EXPECT_TRUE(lines.contains("ZeLayCompo_PanelMainFields_501_1=TLabel,501,300,400,100,17,Hinweis,,,,,1,0"));
    EXPECT_TRUE(lines.contains("ZeLayCompo_PanelMainFields_540_1=TGroupBox,540,500,8,150,100,Anschrift,,,,,0,0"));
    // An editor of a field that is gone keeps its line; its caption label would not.
    EXPECT_TRUE(lines.contains("ZeLayCompo_PanelMainFields_110_4=TDBEdit,110,96,80,150,21,,Doc,gone,,,0,0"));

    // Auto size changes only in design mode.
    panel.SetLabelAutoSize(true);
    // Leaving design mode also resets the setting, and outside of it the setter has no effect.
    EXPECT_TRUE(panel.LabelAutoSize);
    panel.SetDesignerActive(false);
    EXPECT_FALSE(panel.LabelAutoSize);
    panel.SetLabelAutoSize(true);
    EXPECT_FALSE(panel.LabelAutoSize);
}

TEST_F(LayoutPanelTest, TheDesignerInsertsNumberedPlaceholdersBoundToNoField)
{
    // An empty section, so that the numbers and counts below come from the inserted placeholders
    // alone.
    writeSection({"FormMain.PanelSearchFields", {}});
    TLayoutPanel& panel = makePanel("FormMain.PanelSearchFields");
    panel.setObjectName("LayoutPanelSearchFields");
    load(panel);
    panel.SetDesignerActive(true);
    // The arguments are tag, left, top, type and caption. The name is made from the tag and a
    // number, so the two edits become 10_1 and 10_2, while the label with tag 501 starts at 1
    // again.
    QWidget* first = panel.DesignerInsertNewComponent(10, 20, 30, "TEdit", {});
    QWidget* second = panel.DesignerInsertNewComponent(10, 20, 60, "TEdit", {});
    QWidget* label = panel.DesignerInsertNewComponent(501, 5, 5, "TLabel", "Neu");
    ASSERT_TRUE(first && second && label);
    EXPECT_EQ(first->objectName(), "ZeLayCompo_SearchFields_10_1");
    EXPECT_EQ(second->objectName(), "ZeLayCompo_SearchFields_10_2");
    const int ppi = panel.MonitorPixelsPerInch;
    // Position and width are fixed numbers, but the height depends on the tag and on the monitor's
    // resolution, so it is asked from the same helper.
    EXPECT_EQ(first->geometry(), QRect(20, 30, 150, NewDesignerControlHeight(10, ppi)));
    EXPECT_EQ(label->height(), NewDesignerControlHeight(501, ppi));
    EXPECT_EQ(panel.ControlList()->Count(), 3);
    // A new placeholder has no field yet; that is no error, unlike a line whose field is gone.
    EXPECT_FALSE(GetShortHint(first->toolTip()).contains("nicht gefunden"));

    // Changes the description alone: the list of names below still reports this placeholder as
    // having no field chosen.
    panel.UpdateDesignerShortHint(first, "status", {});
    EXPECT_EQ(GetShortHint(first->toolTip()),
              "Typ: Nur Auswahl aus Liste\nLinks: 20, Oben: 30\nBezeichnung: Status\nDB-Feld: DOC.status");
    EXPECT_EQ(GetLongHint(first->toolTip()), "Datenbank-Eingabefeld");
    EXPECT_EQ(panel.Dev_GetControlNames(), "\nZeLayCompo_SearchFields_10_1 (bitte datenfeld wählen)"
                                           "\nZeLayCompo_SearchFields_10_2 (bitte datenfeld wählen)"
                                           "\nZeLayCompo_SearchFields_501_1 (Neu)");

    // A deleted placeholder takes its description along: the next of its name gets its own.
    panel.DesignerDeleteComponent(first);
    EXPECT_EQ(child(panel, "ZeLayCompo_SearchFields_10_1"), nullptr);
    // The entry in the list has to go with the widget. If it stayed, the next placeholder, which
    // takes the freed number 1 although 2 is in use, would meet the description of the deleted
    // one.
    EXPECT_EQ(panel.ControlList()->Find("ZeLayCompo_SearchFields_10_1"), nullptr);
    EXPECT_EQ(panel.ControlList()->Count(), 2);
    QWidget* again = panel.DesignerInsertNewComponent(10, 20, 30, "TEdit", {});
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->objectName(), "ZeLayCompo_SearchFields_10_1");
    EXPECT_EQ(panel.ControlList()->Count(), 3);
}

TEST(LayoutControlListTest, AnEntryOfTheSameNameIsReplacedAndRemovedWithoutCase)
{
    TLayoutControlList list;
    list.Add("ZeLayCompo_Main_501_1", std::make_unique<TZeLayControl>(nullptr));
    auto newer = std::make_unique<TZeLayControl>(nullptr);
    // Noted before the move, as newer is empty once the list owns the entry; Find can then be
    // compared by address.
    const TZeLayControl* replacement = newer.get();
    list.Add("zelaycompo_main_501_1", std::move(newer));
    EXPECT_EQ(list.Count(), 1);
    // The old spelling finds the new entry, so a name that differs only in case replaces an entry
    // and adds none.
    EXPECT_EQ(list.Find("ZeLayCompo_Main_501_1"), replacement);
    list.Remove("ZELAYCOMPO_MAIN_501_1");
    EXPECT_EQ(list.Count(), 0);
    // Removing a name that is not there does nothing.
    list.Remove("ZeLayCompo_Main_501_1");
}

TEST_F(LayoutPanelTest, InsertNewComponentMakesTheControlAndWritesItsLine)
{
    TLayoutPanel& panel = makePanel("FormDBEdit.TabShDrawing");
    load(panel);
    // Outside design mode this makes the real, bound control and writes its line to the file at
    // once, without a call to SaveLayout.
    QWidget* control = panel.InsertNewComponent("ZeLayCompo_TabShDrawing_110_2", "TDBEdit,110,8,40,150,21,,Doc,amount");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(LayoutControlKind(control), Kind::TextEdit);
    EXPECT_TRUE(sectionLines("FormDBEdit.TabShDrawing")
                    .contains("ZeLayCompo_TabShDrawing_110_2=TDBEdit,110,8,40,150,21,,Doc,amount"));

    QString savedMenuFor;
    // Without a handler there is nobody to save the menu, and the result says so. With one, the
    // handler is given the name of the layout file.
    EXPECT_FALSE(panel.SaveMenu());
    panel.OnSaveMenu = [&savedMenuFor](TLayoutPanel&, QString& fileName) { savedMenuFor = fileName; };
    EXPECT_TRUE(panel.SaveMenu());
    EXPECT_EQ(savedMenuFor, layoutFile);
}

TEST_F(LayoutPanelTest, TheDialogSizeIsStoredAndAppliedForTheOwnerDialog)
{
    QDialog dialog;
    // The size is stored under the dialog's object name, which is also the first part of the
    // panel's section name.
    dialog.setObjectName("FormDBEdit");
    dialog.resize(300, 200);
    TLayoutPanel& panel = makePanel("FormDBEdit.PanelMainFields", &dialog);
    {
        TMemIniFile ini(layoutFile);
        ini.WriteInteger("FormDBEdit", "Width", 500);
        ini.WriteInteger("FormDBEdit", "Height", 400);
        ini.UpdateFile();
    }
    const int ppi = panel.CurrentMonitorPixelsPerInch();
    EXPECT_TRUE(panel.LoadFormProperties());
    // The stored size counts as one at 96 pixels per inch and is scaled to the monitor when it is
    // applied.
    EXPECT_EQ(dialog.size(), QSize(ScaleByPPI(500, ppi, 96), ScaleByPPI(400, ppi, 96)));

    // The owner reports that the user has resized the dialog, and SaveLayout then writes the new
    // size along with the layout.
    panel.OnGetIsFormResized = [](TLayoutPanelCore&, bool& resized) { resized = true; };
    dialog.resize(640, 480);
    panel.SaveLayout();
    const TMemIniFile saved(layoutFile);
    EXPECT_EQ(saved.ReadInteger("FormDBEdit", "Width", 0), 640);
    EXPECT_EQ(saved.ReadInteger("FormDBEdit", "Height", 0), 480);

    // Removes the whole section, so a later load finds no size, returns false and has nothing to
    // apply.
    panel.ResetFormSize();
    EXPECT_FALSE(TMemIniFile(layoutFile).SectionExists("FormDBEdit"));
    EXPECT_FALSE(panel.LoadFormProperties());
}

}  // namespace
}  // namespace zv
