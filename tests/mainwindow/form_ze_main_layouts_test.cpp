// Unit: form_ze_main_layouts (the pick-list editor opened from the main window and the panels).
#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QApplication>
#include <QTimer>

#include "forms/form_customize_pick_lists.h"
#include "forms/layout_panel.h"
#include "mainwindow/shell/form_ze_main.h"
#include "mainwindow/shell/main_actions.h"
#include "tests/mainwindow/search_window_support.h"

namespace zv {
namespace {

// Opens the pick-list editor from the window and inspects it from inside the dialog's own event
// loop, because the opening call returns only after the editor has closed.
class ChoiceListsWindow : public test::SearchWindowTest {
protected:
    ChoiceListsWindow() : SearchWindowTest(test::Engine::SQLite) {}
    void SetUp() override { ASSERT_TRUE(setUpWindow()); }

    // Records the list the editor selects once it shows, then closes it.
    void onEditor()
    {
        // The zero timer fires once an event loop runs, so onEditor() must be called before the
        // call that opens the editor.
        QTimer::singleShot(0, [this] {
            // The top-level widgets include hidden ones, hence the visibility check. Rejecting the
            // editor ends its loop and lets the test go on.
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* editor = qobject_cast<TFormCustomizePickLists*>(widget); editor && editor->isVisible()) {
                    shown = true;
                    parent = editor->parentWidget();
                    // "-" marks an editor without a selected list, which keeps it apart from a
                    // list with an empty field name.
                    selected = editor->SelectedList() ? editor->SelectedList()->FieldName : QStringLiteral("-");
                    editor->reject();
                    return;
                }
            ADD_FAILURE() << "no pick-list editor";
        });
    }

    // Reset before each case; the other two results keep their old values, so they count only when
    // this is true.
    bool shown = false;
    QWidget* parent = nullptr;
    QString selected;
};

// The object name of the form that holds the component decides which database's lists are offered,
// and the field name picks the list.
TEST_F(ChoiceListsWindow, EditListOfAPanelOpensTheEditorOnTheCallersList)
{
    struct Case {
        const char* callerForm;
        const char* field;
        const char* selected;
    };
    const Case cases[] = {
        {"FormDBEdit", "project", "project"},
        {"FormZeMain", "category", "category"},   // the window's data source: documents
        {"FormContactEdit", "category", "-"},     // the contact database is not open
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.callerForm);
        QWidget caller;
        caller.setObjectName(QLatin1String(c.callerForm));
        // The component is a child, so the editor's parent must be found by going up from it to
        // the caller.
        QWidget component(&caller);
        shown = false;
        onEditor();
        window->LayoutPanelEditList(*window->LayoutPanelSearchFields, &component, QLatin1String(c.field));
        EXPECT_TRUE(shown);
        EXPECT_EQ(parent, &caller);
        EXPECT_EQ(selected, QLatin1String(c.selected));
    }
}

TEST_F(ChoiceListsWindow, HiddenCommandReportsTheEditorAsLocked)
{
    QAction* action = window->MainActionList->Find(QStringLiteral("ActOptionsChoiceLists"));
    ASSERT_TRUE(action);
    action->setVisible(false);
    // The answer is set before the call, since the message asks for it while the call runs.
    archivePlace.ui.answer(mrOk);
    window->OptionsChoiceListsEdit(window.get(), {});
    // A fatal check, because the next line reads the first dialog and must not index an empty
    // list.
    ASSERT_EQ(archivePlace.ui.dialogs().size(), 1u);
    EXPECT_EQ(archivePlace.ui.dialogs()[0].text,
              "\"Optionen | Auswahllisten\" wurde vom Administrator <a href=\"helpcontext:16100\">gesperrt</a>.");
}

}  // namespace
}  // namespace zv
