#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "database/dataaccess/field_binding.h"
#include "forms/checked_date_edit.h"
#include "forms/layout_controls.h"
#include "forms/layout_panel.h"
#include "forms/layout_widgets.h"
#include "forms/tree_combo_box.h"
#include "foundation/date_text.h"
#include "foundation/settings/ini_file.h"
#include "foundation/ze_error.h"
#include "layout_panel_fixture.h"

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

bool refusesInput(const QWidget* control)
{
    if (auto* box = qobject_cast<const TCustomTreeComboBox*>(control))
        return box->ReadOnly();
    if (auto* memo = qobject_cast<const QPlainTextEdit*>(control))
        return memo->isReadOnly();
    if (qobject_cast<const QCheckBox*>(control))
        return control->testAttribute(Qt::WA_TransparentForMouseEvents);
    return false;
}

State stateOf(const QWidget* control, const TLayoutPanel& panel)
{
    if (!control)
        return State::Absent;
    if (control->isHidden())
        return State::Hidden;
    if (!control->isEnabled())
        return State::Disabled;
    if (!refusesInput(control))
        return State::Editable;
    const QPalette& p = control->palette();
    const bool fontColour = p.color(QPalette::Text) == ColorToQColor(panel.ReadOnlyFontColor, p);
    const bool background = qobject_cast<const QCheckBox*>(control)
        || p.color(QPalette::Base) == ColorToQColor(panel.ReadOnlyColor, p);
    return fontColour && background ? State::ReadOnly : State::Editable;
}

struct ControlCase {
    const char* key;  // the key after the section's prefix
    Kind kind;
    State search;     // in the search panel
    const char* hint; // the search panel's hint
};

TEST_F(LayoutPanelTest, SearchPanelMakesEachTagsControlWithItsHint)
{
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
        const QWidget* control = child(panel, QStringLiteral("ZeLayCompo_SearchFields_") + QLatin1String(c.key));
        EXPECT_EQ(stateOf(control, panel), c.search) << c.key;
        if (!control)
            continue;
        EXPECT_EQ(LayoutControlKind(control), c.kind) << c.key;
        EXPECT_EQ(control->toolTip(), QString::fromUtf8(c.hint)) << c.key;
        EXPECT_EQ(ShowsHint(control), c.kind == Kind::Button) << c.key;
    }
    EXPECT_EQ(child<QCheckBox>(panel, "ZeLayCompo_SearchFields_70_1")->text(), "Nur Favoriten");
    EXPECT_EQ(child<QCheckBox>(panel, "ZeLayCompo_SearchFields_70_2")->text(), "Private Suche");
    EXPECT_TRUE(child<TDateTimePicker>(panel, "ZeLayCompo_SearchFields_90_1")->ShowCheckbox());
    EXPECT_EQ(child<TDateTimePicker>(panel, "ZeLayCompo_SearchFields_91_1")->Kind(), dtkTime);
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
    TLayoutPanel& edit = makePanel("FormDBEdit.PanelMainFields");
    TLayoutPanel& show = makePanel("FormPreview.LayoutPanelPreview");
    load(edit);
    load(show);
    for (const auto& c : cases) {
        const QWidget* editControl = child(edit, QStringLiteral("ZeLayCompo_PanelMainFields_") + QLatin1String(c.key));
        const QWidget* showControl = child(show, QStringLiteral("ZeLayCompo_Preview_") + QLatin1String(c.key));
        EXPECT_EQ(stateOf(editControl, edit), c.edit) << c.key;
        EXPECT_EQ(stateOf(showControl, show), c.show) << c.key;
        if (editControl) {
            EXPECT_EQ(LayoutControlKind(editControl), c.kind) << c.key;
        }
    }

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
        return GetControlText(child(edit, QStringLiteral("ZeLayCompo_PanelMainFields_") + QLatin1String(key)));
    };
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

}  // namespace
}  // namespace zv
