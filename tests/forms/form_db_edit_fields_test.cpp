#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QWheelEvent>

#include "database/dataaccess/dataset.h"
#include "database/module_hooks.h"
#include "database/module_links.h"
#include "forms/form_db_edit.h"
#include "forms/form_db_edit_extensions.h"
#include "forms/form_db_edit_fields.h"
#include "forms/layout_controls.h"
#include "forms/layout_panel.h"
#include "forms/tree_combo_box.h"
#include "foundation/colour_text.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "tests/forms/form_db_edit_fixture.h"

namespace zv {
namespace {

using test::DBEditPlace;

QColor textColour(const QWidget* control, bool grey)
{
    return ColorToQColor(grey ? clGrayText : clWindowText, control->palette());
}

// The field editors of the main panel, by their line name.
const char* const kLayoutLines[][2] = {
    {"ZeLayCompo_MainFields_150_1", "TDBTreeComboBox,150,96,8,150,21,,Doc,filename"},
    {"ZeLayCompo_MainFields_151_1", "TDBTreeComboBox,151,96,32,150,21,,Doc,name"},
    {"ZeLayCompo_MainFields_141_1", "TDBLookUpComboBox,141,96,56,150,21,,Doc,filename,TEMPLATE,TEMPLATENAME"},
    {"ZeLayCompo_MainFields_170_1", "TDBCheckBox,170,96,80,150,21,Favorit,Doc,favorite"},
    {"ZeLayCompo_MainFields_110_1", "TDBEdit,110,96,104,150,21,,Doc,filename"},
    {"ZeLayCompo_MainFields_110_2", "TDBEdit,110,96,128,150,21,,Doc,project"},
    {"ZeLayCompo_MainFields_110_3", "TDBEdit,110,96,152,150,21,,Doc,docno"},
    {"ZeLayCompo_MainFields_131_1", "TDBComboBox,131,96,176,150,21,,Doc,state"},
    {"ZeLayCompo_MainFields_190_1", "TDBDatePicker,190,96,200,150,21,,Doc,createdate"},
};

// The dialog over a layout with one editor of each kind the rules tell apart; the field rules
// installed for the test.
class FormDBEditFieldsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.ready());
        InstallFormDBEditFieldControls();
        layoutFile = f.place.layoutFile(QStringLiteral("Felder.lay"));
        TMemIniFile layout(layoutFile);
        for (const auto& line : kLayoutLines)
            layout.WriteString(QStringLiteral("FormDBEdit.PanelMainFields"), QLatin1String(line[0]),
                               QLatin1String(line[1]));
        layout.UpdateFile();
    }
    void TearDown() override
    {
        f.form.reset();
        FormDBEditExtensions() = m_saved;
        InstallMacroLineExpander(m_previousExpander);
    }

    TFormDBEdit& form() { return *f.form; }
    QWidget* control(int tag, const char* field)
    {
        for (QWidget* candidate : form().LayoutPanelMainFields->Controls())
            if (LayoutTag(candidate) == tag && candidate->toolTip().section(u'|', 0, 0) == QLatin1String(field))
                return candidate;
        ADD_FAILURE() << "no control " << tag << " " << field;
        return nullptr;
    }
    TDataSet& record() { return f.archive->QueryDoc(); }

    DBEditPlace f;
    QString layoutFile;
    TMacroLineExpander m_previousExpander;

private:
    TFormDBEditExtensions m_saved = FormDBEditExtensions();
};

// mode × kind × definition → read-only, enabled, list style. The text edit of "filename" keeps
// what the panel gave it; only the kinds the rules name follow the mode.
TEST_F(FormDBEditFieldsTest, TheFieldRulesReachTheKindsTheyName)
{
    form().LoadLayout(layoutFile);
    struct Case {
        TDBEditMode mode;
        int tag;
        const char* field;
        bool readOnly;
        bool enabled;
    };
    const Case cases[] = {
        {demEdit, 150, "filename", true, false},    {demEdit, 151, "name", false, true},
        {demEdit, 141, "filename", true, false},    {demEdit, 170, "favorite", false, true},
        {demEdit, 110, "filename", false, true},    {demInsert, 150, "filename", true, false},
        {demSearchEx, 150, "filename", false, true}, {demSearchEx, 141, "filename", false, true},
        {demSearchEx, 110, "filename", false, true},
    };
    record().Edit();
    for (const Case& c : cases) {
        f.showIn(c.mode);
        QWidget* editor = control(c.tag, c.field);
        ASSERT_NE(editor, nullptr);
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " tag " << c.tag);
        EXPECT_EQ(FieldControlReadOnly(editor), c.readOnly);
        EXPECT_EQ(editor->isEnabled(), c.enabled);
        if (c.tag != 110) {
            EXPECT_EQ(editor->palette().color(QPalette::Text), textColour(editor, c.readOnly)) << "grey when read-only";
        }
    }
    // A choice-only tree box takes free text only in the extended search.
    auto* choice = static_cast<TCustomTreeComboBox*>(control(151, "name"));
    f.showIn(demInsert);
    EXPECT_EQ(choice->Style(), csDropDownList);
    f.showIn(demSearchEx);
    EXPECT_EQ(choice->Style(), csDropDown);
    record().Cancel();
}

// The project of a new document preset from the navigator cannot be changed; editing is free,
// and an editor the panel made writable becomes writable again after the new document.
TEST_F(FormDBEditFieldsTest, APresetProjectOfANewDocumentIsLocked)
{
    f.place.config.AddNewDocidToSqlWhere = true;
    f.place.config.ProjectPreselect = true;
    f.place.config.AllowAllProjects = true;
    form().LoadLayout(layoutFile);
    QWidget* project = control(110, "project");
    record().Edit();
    f.showIn(demInsert);
    EXPECT_FALSE(project->isEnabled()) << "project 2024 preset";
    f.showIn(demEdit);
    EXPECT_TRUE(project->isEnabled());
    record().FieldByName(QStringLiteral("project")).Clear();
    f.showIn(demImport);
    EXPECT_TRUE(project->isEnabled()) << "empty, every project allowed";
    f.place.config.AllowAllProjects = false;
    f.showIn(demImport);
    EXPECT_FALSE(project->isEnabled());
    record().Cancel();
}

// The dialog's own boxes and the panel's tree and lookup boxes are read-only exactly as their
// fields are; without a bound field read-only, in grey.
TEST_F(FormDBEditFieldsTest, ReadOnlyFromTheFields)
{
    form().LoadLayout(layoutFile);
    record().Edit();
    record().FieldByName(QStringLiteral("template")).SetReadOnly(true);
    f.showIn(demSearchEx);
    EXPECT_TRUE(FieldControlReadOnly(form().CoboxTemplate));
    EXPECT_FALSE(FieldControlReadOnly(form().CoboxApplName));
    EXPECT_EQ(form().CoboxTemplate->palette().color(QPalette::Text), textColour(form().CoboxTemplate, true));
    EXPECT_EQ(form().CoboxApplName->palette().color(QPalette::Text), textColour(form().CoboxApplName, false));
    record().FieldByName(QStringLiteral("template")).SetReadOnly(false);
    record().Cancel();
    form().hide();
    form().DBEditDataSource.SetDataSet(nullptr);
    form().DBEditMode = demSearchEx;
    form().show();
    for (QWidget* editor : {static_cast<QWidget*>(form().CoboxTemplate), static_cast<QWidget*>(form().CoboxApplName),
                            static_cast<QWidget*>(form().EditFileName)})
        EXPECT_TRUE(FieldControlReadOnly(editor)) << editor->objectName().toStdString();
}

// A read-only box without a text field refuses every way of choosing: a click opens no list,
// keys and the wheel change nothing; writable again, it takes keys.
TEST_F(FormDBEditFieldsTest, AReadOnlyBoxRefusesChoosing)
{
    form().LoadLayout(layoutFile);
    QComboBox* box = form().CoboxApplName;
    record().Edit();
    record().FieldByName(QStringLiteral("applname")).SetReadOnly(true);
    f.showIn(demEdit);
    ASSERT_GE(box->count(), 2);
    ASSERT_TRUE(box->isEnabled());
    box->setCurrentIndex(0);
    box->setFocus();
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_FALSE(box->view()->isVisible()) << "no list opened";
    box->hidePopup();
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_End, Qt::Key_Space, Qt::Key_F4})
        QTest::keyClick(box, key);
    QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
    QTest::keyClicks(box, box->itemText(1).left(1));
    EXPECT_FALSE(box->view()->isVisible());
    box->hidePopup();
    const QPointF inside = QPointF(box->rect().center());
    QWheelEvent wheel(inside, box->mapToGlobal(inside), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(box, &wheel);
    EXPECT_EQ(box->currentIndex(), 0) << "nothing chosen";

    record().FieldByName(QStringLiteral("applname")).SetReadOnly(false);
    f.showIn(demEdit);
    box->setCurrentIndex(0);
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->currentIndex(), 1);
    record().Cancel();
}

// The enabled state the panel gives an editor is its own, not that of its parents: a project
// edit first seen in a disabled panel is enabled once the panel is.
TEST_F(FormDBEditFieldsTest, AnEditorSeenInADisabledPanelKeepsItsOwnState)
{
    form().LoadLayout(layoutFile);
    QWidget* project = control(110, "project");
    record().Edit();
    form().LayoutPanelMainFields->setEnabled(false);
    f.showIn(demEdit);
    form().LayoutPanelMainFields->setEnabled(true);
    f.showIn(demEdit);
    EXPECT_TRUE(project->isEnabled());
    record().Cancel();
}

TEST_F(FormDBEditFieldsTest, FieldValuesWithAndWithoutARecord)
{
    form().LoadLayout(layoutFile);
    EXPECT_EQ(form().GetEditFieldValue(QStringLiteral("docno")), QStringLiteral("R-1"));
    record().Edit();
    form().SetEditFieldValue(QStringLiteral("docno"), QStringLiteral("R-1"));
    EXPECT_FALSE(record().Modified()) << "an equal value changes nothing";
    form().SetEditFieldValue(QStringLiteral("docno"), QStringLiteral("R-9"));
    EXPECT_EQ(record().FieldByName(QStringLiteral("docno")).AsString(), QStringLiteral("R-9"));
    record().Cancel();

    form().DBEditDataSource.SetDataSet(nullptr);
    EXPECT_EQ(form().GetEditFieldValue(QStringLiteral("docno")), QString());
    form().SetEditFieldValue(QStringLiteral("filename"), QStringLiteral("/tmp/x.pdf"));
    EXPECT_EQ(form().EditFileName->text(), QStringLiteral("/tmp/x.pdf"));
    EXPECT_EQ(static_cast<QLineEdit*>(control(110, "filename"))->text(), QStringLiteral("/tmp/x.pdf"));
    EXPECT_EQ(static_cast<QLineEdit*>(control(150, "filename"))->text(), QStringLiteral("/tmp/x.pdf"));
}

// ---------------------------------------------------------------- the document-number menu

class FormDBEditNumberMenuTest : public FormDBEditFieldsTest {
protected:
    void SetUp() override
    {
        FormDBEditFieldsTest::SetUp();
        const QString menuFile = f.place.dir.filePath(QStringLiteral("nummern.mnu"));
        QFile menu(menuFile);
        ASSERT_TRUE(menu.open(QIODevice::WriteOnly));
        menu.write("; Nummern\nRechnung | R-{readidentno}\n\nNeu | N-{Doc:DocID}\n");
        menu.close();
        f.place.config.MenuCreateDocNumber = menuFile;
        m_previousExpander = InstallMacroLineExpander([](const QString& line) { return QStringLiteral("=") + line; });
        form().LoadLayout(layoutFile);
    }
    QAction* item(int index) { return form().State.PopupCreateDocNumber->actions().at(index); }
};

TEST_F(FormDBEditNumberMenuTest, ASecondNumberInOneShowingIsRefused)
{
    record().Edit();
    f.showIn(demEdit);
    ASSERT_NE(form().State.PopupCreateDocNumber, nullptr);
    ASSERT_EQ(form().State.PopupCreateDocNumber->actions().size(), 2);
    EXPECT_EQ(form().State.FNumberEdit, control(110, "docno"));
    item(0)->trigger();
    EXPECT_EQ(record().FieldByName(QStringLiteral("docno")).AsString(), QStringLiteral("=R-{readidentno}"));
    f.place.ui.answer(mrOk);
    item(1)->trigger();
    EXPECT_EQ(f.dialogTexts(), QStringList{"\"Nummer\" wurde bereits erzeugt."});
    EXPECT_EQ(record().FieldByName(QStringLiteral("docno")).AsString(), QStringLiteral("=R-{readidentno}"));
    // The next showing may create one again; the extended search has no number menu.
    f.showIn(demSearchEx);
    EXPECT_EQ(form().State.FNumberEdit, nullptr);
    EXPECT_FALSE(form().State.FDocNumberIsCreated);
    record().Cancel();
}

TEST_F(FormDBEditNumberMenuTest, ANumberOfTheDocumentIdOnANewRecordAsksFirst)
{
    record().Append();
    f.showIn(demInsert);
    f.place.ui.answer(mrCancel);
    item(1)->trigger();
    ASSERT_EQ(f.place.ui.dialogs().size(), 1u);
    EXPECT_EQ(f.place.ui.dialogs().at(0).text,
              QStringLiteral("Schlüsselwert erforderlich.\r\nDer Datensatz muss jetzt gespeichert werden."));
    EXPECT_EQ(record().State(), dsInsert) << "not posted";
    EXPECT_EQ(record().FieldByName(QStringLiteral("docno")).AsString(), QString());
    record().Cancel();
}

TEST_F(FormDBEditFieldsTest, AMissingNumberMenuFileGivesNoMenuItems)
{
    f.place.config.MenuCreateDocNumber = QStringLiteral("fehlt.mnu");
    f.place.config.CommonFilesPath = f.place.dir.path() + u'/';
    form().LoadLayout(layoutFile);
    // Stands for the edit's own context menu (which would block the test): it sees the request
    // only when the dialog's handling lets it pass.
    QWidget* docno = control(110, "docno");
    struct OwnMenu : QObject {
        int asked = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() != QEvent::ContextMenu)
                return false;
            ++asked;
            return true;
        }
    } ownMenu;
    docno->installEventFilter(&ownMenu);
    f.showIn(demEdit);
    ASSERT_NE(form().State.PopupCreateDocNumber, nullptr);
    EXPECT_TRUE(form().State.PopupCreateDocNumber->actions().isEmpty());
    EXPECT_TRUE(f.place.ui.dialogs().empty());
    // The "docno" editor keeps its own context menu, in the extended search too.
    for (TDBEditMode mode : {demEdit, demSearchEx}) {
        f.showIn(mode);
        EXPECT_EQ(form().State.FNumberEdit, nullptr);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), docno->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(docno, &event);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << mode;
    }
    EXPECT_EQ(ownMenu.asked, 2);
    docno->removeEventFilter(&ownMenu);
}

// ---------------------------------------------------------------- events

// Script events raised while it lives: name and arguments.
class ScriptEvents {
public:
    explicit ScriptEvents(TConfiguration& config) : m_config(config)
    {
        config.AllowEventScripting = true;
        m_previous = InstallEventScriptCaller([this](const QString& name, const QVariantList& params) {
            if (name == QLatin1String("FormDBEdit_OnExitFieldEdit"))
                fields << (params.value(0).isValid() ? params.value(0).value<TField*>() : nullptr);
            return TEventScriptResult{};
        });
    }
    ~ScriptEvents()
    {
        InstallEventScriptCaller(m_previous);
        m_config.AllowEventScripting = false;
    }
    QList<TField*> fields;

private:
    TConfiguration& m_config;
    TEventScriptCaller m_previous;
};

void leave(QWidget* control)
{
    QFocusEvent exit(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(control, &exit);
}

// The dialog editing document 1 with scripting on; the script events and the runs of the
// document-type rules recorded.
class FormDBEditExitTest : public FormDBEditFieldsTest {
protected:
    void SetUp() override
    {
        FormDBEditFieldsTest::SetUp();
        FormDBEditExtensions().DocTypeChanged = [this](TFormDBEdit&) { ++docTypeRules; };
        form().LoadLayout(layoutFile);
        record().Edit();
        f.showIn(demEdit);
        docTypeRules = 0;
    }
    void TearDown() override
    {
        record().Cancel();
        FormDBEditFieldsTest::TearDown();
    }

    ScriptEvents scripts{f.place.config};
    int docTypeRules = 0;
};

TEST_F(FormDBEditExitTest, LeavingAnEditorRaisesTheExitEventWithItsField)
{
    leave(control(150, "filename"));
    leave(control(170, "favorite"));
    leave(control(190, "createdate"));
    leave(control(110, "docno"));  // a text edit: no exit event
    leave(form().EditFileName);
    emit form().CoboxApplName->activated(0);
    EXPECT_EQ(docTypeRules, 1);
    EXPECT_EQ(scripts.fields,
              (QList<TField*>{&record().FieldByName(QStringLiteral("filename")),
                              &record().FieldByName(QStringLiteral("favorite")),
                              &record().FieldByName(QStringLiteral("createdate")),
                              &record().FieldByName(QStringLiteral("filename")),
                              &record().FieldByName(QStringLiteral("applname"))}));
    // Not in the layout design.
    scripts.fields.clear();
    form().DBEditMode = demLayDesign;
    leave(control(150, "filename"));
    EXPECT_TRUE(scripts.fields.isEmpty());
    form().DBEditMode = demEdit;
}

// Only a move of the focus to another control is leaving it: the drop-down list of the box or
// another window taking the focus is not.
TEST_F(FormDBEditExitTest, APopupOrAnotherWindowIsNoExit)
{
    form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    QComboBox* types = form().CoboxApplName;
    types->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(types->hasFocus());
    types->showPopup();
    ASSERT_TRUE(types->view()->isVisible());
    types->hidePopup();
    {
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        EXPECT_EQ(docTypeRules, 0);
        EXPECT_TRUE(scripts.fields.isEmpty());
    }
    form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    ASSERT_TRUE(types->hasFocus());

    // Moving on to the next controls is leaving the box, then the tree box.
    QWidget* tree = control(151, "name");
    tree->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(tree->hasFocus());
    form().EditFileName->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(docTypeRules, 1);
    EXPECT_EQ(scripts.fields, (QList<TField*>{&record().FieldByName(QStringLiteral("applname")),
                                              &record().FieldByName(QStringLiteral("name"))}));
}

// A locked document the user may unlock: changing its state offers to store the change, and the
// document becomes editable in the same showing.
TEST_F(FormDBEditFieldsTest, ChangingTheStateOfALockedDocumentUnlocksIt)
{
    form().LoadLayout(layoutFile);
    auto* state = static_cast<QComboBox*>(control(131, "state"));
    record().Edit();
    f.showIn(demEdit);
    form().ActOK->setEnabled(false);
    emit state->activated(0);
    EXPECT_TRUE(f.place.ui.dialogs().empty()) << "no locked states configured: no handler";

    f.place.config.LockedDocuments = QStringList{QStringLiteral("gesperrt")};
    const bool admin = AdminActive;
    AdminActive = true;  // the administrator may unlock every document
    f.showIn(demEdit);
    form().ActOK->setEnabled(false);
    record().FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Brief neu"));
    f.place.ui.answer(mrYes);
    emit state->activated(0);
    AdminActive = admin;
    ASSERT_EQ(f.dialogTexts(), QStringList{"Änderungen im gesperrten Datensatz speichern?"});
    EXPECT_EQ(f.place.ui.dialogs().at(0).defaultButton, TMsgDlgBtn::mbYes);
    EXPECT_EQ(record().State(), dsEdit);
    EXPECT_TRUE(form().ActOK->isEnabled());
    record().Cancel();
    f.showDocument(1);
    EXPECT_EQ(record().FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("Brief neu")) << "posted";
}

}  // namespace
}  // namespace zv
