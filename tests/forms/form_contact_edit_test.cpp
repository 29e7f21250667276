#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <QColor>
#include <QFile>
#include <QFrame>
#include <QPalette>
#include <QIcon>
#include <QLineEdit>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolButton>
#include <QTimer>
#include <QUuid>

#include "archive/contact_db.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "database/field_attrs.h"
#include "forms/form_contact_edit.h"
#include "forms/form_contact_edit_rules.h"
#include "forms/form_db_edit_main_window.h"
#include "forms/layout_designer.h"
#include "forms/layout_panel.h"
#include "foundation/ixa_types.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/ui_seams.h"
#include "tests/archive/contact_support.h"

namespace zv {
namespace {

using Tab = TContactEditTab;

// The main window as the contact dialog asks it: the selected contacts of its grid by GUID;
// everything else does nothing.
class ContactMainWindow : public IFormDBEditMainWindow {
public:
    void LayoutPanelGetControlProperties(TLayoutPanelCore&, TZeLayControl&) override {}
    void LayoutPanelGetPickList(TLayoutPanel&, const QString&, TPickLines&, bool&, const TSvgImageList*&) override {}
    void LayoutPanelExecuteMacro(TLayoutPanel&, const QString&, QString&, int&) override {}
    void LayoutPanelEditList(TLayoutPanelAccess&, QWidget*, const QString&) override {}
    void LayoutPanelRefreshList(TLayoutPanelAccess&, QWidget*, const QString&) override {}
    TMainWindowActionInfo ActionInfo(const QString&) override { return {}; }
    void ExecuteAction(const QString&) override {}
    void LinkLabelHelpLinkClick(const QString&) override {}
    void SchedulerGridSetGridView(QAbstractItemView* view) override
    {
        if (todos)
            view->setModel(todos);
    }
    void SchedulerGridSetActive(bool) override {}
    void StoreGridLayout(QAbstractItemView*, const QString&) override {}
    bool RestoreGridLayout(QAbstractItemView*, const QString&) override { return false; }
    int SelectedContactCount() const override { return int(selected.size()); }
    // The index is recorded before the lookup, so the list also holds requests that fail: an index
    // past the end or a GUID that the database does not find. Tests rely on this to see both the
    // order of a run and where it stopped.
    bool LocateSelectedContact(int index) override
    {
        asked << index;
        return index < selected.size() && contactDB->LocateContactByGuid(selected.at(index));
    }

    // Borrowed from the fixture, which sets it before installing this window; a lookup with an
    // index inside the selection dereferences it.
    TContactDB* contactDB = nullptr;
    // The position in this list is the index the replacement asks for, so its order decides which
    // contact comes first.
    QList<QUuid> selected;
    // The selected rows asked for, in order.
    QList<int> asked;
    // What the scheduler connection puts on the to-do grid; none: the grid stays as it is.
    QAbstractItemModel* todos = nullptr;
};

TEST(ContactEditTabs, VisibilityByMode)
{
    // The facts are filled by position. Read against the cases below, they are: layout design,
    // replace mode, application database open, existing contact. A new flag in the struct must
    // keep this order or the rows silently change meaning.
    struct Case {
        const char* name;
        TContactTabFacts facts;
        QList<Tab> shown;
    };
    const QList<Tab> fieldTabs{Tab::Address, Tab::Other};
    const Case cases[] = {
        {"new contact", {false, false, true, false}, {Tab::Address, Tab::Other, Tab::Notes, Tab::Recognition}},
        {"edit", {false, false, true, true}, {Tab::Address, Tab::Other, Tab::Notes, Tab::Todo, Tab::Protocol,
                                              Tab::Recognition}},
        {"edit, application database closed", {false, false, false, true},
         {Tab::Address, Tab::Other, Tab::Notes, Tab::Protocol, Tab::Recognition}},
        {"replace", {false, true, true, false}, fieldTabs},
        {"layout", {true, false, true, true}, fieldTabs},
    };
    // The tabs are collected in enum order, so each expected list has to be written in that order
    // as well; the same tabs in another sequence would fail.
    for (const Case& c : cases) {
        QList<Tab> shown;
        for (int tab = 0; tab < kContactEditTabCount; ++tab)
            if (ContactTabVisible(Tab(tab), c.facts))
                shown << Tab(tab);
        EXPECT_EQ(shown, c.shown) << c.name;
    }
}

// Blanks around the entry and the case of the marker do not matter, so " <<leer>> " still means
// emptying the field. One more character, as in "<<LEER>>x", turns the marker into ordinary text,
// and an entry of blanks alone leaves the field untouched.
TEST(ContactEditReplace, ValueKinds)
{
    EXPECT_EQ(ReplaceValueKindOf(QStringLiteral("  ")), TReplaceValueKind::Ignored);
    EXPECT_EQ(ReplaceValueKindOf(QStringLiteral(" <<leer>> ")), TReplaceValueKind::Empty);
    EXPECT_EQ(ReplaceValueKindOf(QStringLiteral("<<LEER>>x")), TReplaceValueKind::Expanded);
    EXPECT_EQ(ReplaceValueKindOf(QStringLiteral(" Berlin")), TReplaceValueKind::Expanded);
}

class FormContactEditTest : public ::testing::Test {
protected:
    // The order counts: the tables must exist before the database opens, and the main window needs
    // its database pointer before the form can ask it for contacts. The form gets no application
    // database here, which is why the to-do tab is missing in the tests that keep this setup.
    void SetUp() override
    {
        contacts.createTables();
        writeLayout();
        contactDB = contacts.contactDB();
        contacts.open(*contactDB);
        mainWindow.contactDB = contactDB.get();
        m_previous = InstallFormDBEditMainWindow(&mainWindow);
        CreateFormContactEdit({contactDB.get(), nullptr});
    }
    void TearDown() override
    {
        FreeFormContactEdit();
        FreeFormLayoutDesigner();
        InstallFormDBEditMainWindow(m_previous);
        contactDB->Close();
    }

    // The shared layout of contact panels: an empty section for each panel.
    void writeLayout()
    {
        // ASSERT_TRUE leaves the function with a plain return, so this helper has to stay void.
        QFile file(layoutFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (const char* panel : {"Main", "Address", "Other"})
            file.write(QByteArray("[FormContactEdit.LayoutPanel") + panel + "]\r\nColor=clBtnFace\r\n");
    }
    QString layoutFile() const { return GetLayoutsDir() + QStringLiteral("Layout.crmlay"); }
    TFormContactEdit& form() { return *FormContactEdit(); }
    TDataSet& query() { return contactDB->QueryContact(); }
    // Runs EditContact; while the dialog is shown `inside` runs, then the button is clicked.
    bool edit(bool addNew, bool replace, const QStringList& defaults, QPushButton* TFormContactEdit::*button,
              const std::function<void()>& inside = {})
    {
        // The timer is queued before the blocking call and fires once the dialog runs its event
        // loop. The click comes last because it normally ends the showing; anything `inside` wants
        // to see must be read before it. `button` and `inside` are captured by value, so the
        // callback does not depend on the parameters.
        QTimer::singleShot(0, [this, button, inside] {
            if (inside)
                inside();
            (form().*button)->click();
        });
        return TFormContactEdit::EditContact(addNew, replace, defaults);
    }
    // Asks the live form, not the visibility rule, so it has to run inside a showing to reflect
    // that showing's mode. The result is in enum order.
    QList<Tab> shownTabs()
    {
        QList<Tab> shown;
        for (int tab = 0; tab < kContactEditTabCount; ++tab)
            if (form().TabShown(Tab(tab)))
                shown << Tab(tab);
        return shown;
    }
    // Reads the stored row by SQL instead of through the contact query, so entries not yet posted
    // do not show. The field name is spliced into the statement because a parameter cannot stand
    // for a column; pass only literals. NULL and an empty text both come back as "".
    QString valueOf(const QUuid& guid, const char* field)
    {
        return contactDB->Connection()
            .ExecSQLScalar(QStringLiteral("SELECT %1 FROM contact WHERE matchcode=:parMatch").arg(QLatin1String(field)),
                           {contactDB->MatchCodeByGuid(guid)})
            .toString();
    }

    // Declared first because the members below depend on it: the reference `ui` is bound into it,
    // and as members are destroyed in reverse order, the contact database goes before the place it
    // was opened in.
    test::ContactPlace contacts{test::Engine::SQLite};
    test::ScriptedSeams& ui = contacts.place.ui;
    std::unique_ptr<TContactDB> contactDB;
    ContactMainWindow mainWindow;

private:
    IFormDBEditMainWindow* m_previous = nullptr;
};

// With no contact to edit, a call for editing turns into an append. The defaults are "field=value"
// lines, three of them awkward on purpose: a date that cannot be read, a GUID that must not be
// taken over and a field that does not exist. None of them may stop the contact from being saved.
TEST_F(FormContactEditTest, EditingAnEmptyListAppendsWithDefaultsButAFreshGuid)
{
    const QString foreign = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
    QList<Tab> shown;
    QString caption;
    ASSERT_TRUE(edit(false, false,
                     {QStringLiteral("matchcode=Neu"), QStringLiteral("createdate=kein Datum"),
                      QStringLiteral("city=Berlin"), QStringLiteral("contactguid=") + foreign,
                      QStringLiteral("nosuchfield=1")},
                     &TFormContactEdit::BtnOk, [&] {
                         shown = shownTabs();
                         caption = form().windowTitle();
                     }));
    EXPECT_EQ(caption, "Kontakt");
    EXPECT_EQ(shown, (QList<Tab>{Tab::Address, Tab::Other, Tab::Notes, Tab::Recognition}));
    EXPECT_EQ(contactDB->ContactCountTotal(), 1);
    const TDataSet& rows = query();
    // Back in browse state means the insert was posted and not left pending.
    EXPECT_EQ(rows.State(), dsBrowse);
    const QUuid guid = contactDB->CurrContactGuid();
    EXPECT_FALSE(guid.isNull());
    EXPECT_NE(guid, QUuid::fromString(foreign));
    EXPECT_EQ(valueOf(guid, "city"), "Berlin");
    ASSERT_TRUE(contactDB->LocateContactByGuid(guid));
    // The unreadable default must give way to the current time; the sixty seconds allow for a slow
    // run between saving and this check.
    EXPECT_LE(std::abs(query().FieldByName(QStringLiteral("createdate")).AsDateTime().secsTo(QDateTime::currentDateTime())),
              60);

    // A closed contact query is opened on an empty result for the showing and closed again.
    query().Close();
    bool inserting = false;
    EXPECT_FALSE(edit(false, false, {}, &TFormContactEdit::BtnCancel,
                      [&] { inserting = query().Active() && query().State() == dsInsert; }));
    // One contact is in the table by now, but the dialog still inserts, because the query it
    // opened for the showing holds no row.
    EXPECT_TRUE(inserting);
    EXPECT_FALSE(query().Active());
    EXPECT_EQ(contactDB->ContactCountTotal(), 1);
}

TEST_F(FormContactEditTest, AContactTheDatabaseRefusesComesBackWithItsEntriesAndCancelDropsIt)
{
    // The trigger refuses just this one city, so the error arises in the database while posting,
    // and the later contact without a city goes through.
    contactDB->Connection().ExecSQL(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON contact WHEN NEW.city='Abgelehnt' BEGIN SELECT RAISE(ABORT,'abgelehnt'); END"));
    // The first showing is confirmed; the refused post shows its error and the dialog comes back,
    // where the entries still stand, and is cancelled there.
    QString cityShownAgain;
    // Answers the error message of the refused post; it has to be queued before the dialog is
    // shown.
    ui.answer(mrOk);
    EXPECT_FALSE(edit(true, false, {QStringLiteral("matchcode=Neu"), QStringLiteral("city=Abgelehnt")},
                      &TFormContactEdit::BtnOk, [&] {
                          // This timer is armed before OK is clicked and cannot fire until the
                          // outer callback has returned, so it meets the dialog after the refusal.
                          // Its Cancel is what ends the second showing; without it the test would
                          // wait there forever.
                          QTimer::singleShot(0, [&] {
                              cityShownAgain = query().FieldByName(QStringLiteral("city")).AsString();
                              form().BtnCancel->click();
                          });
                      }));
    EXPECT_EQ(cityShownAgain, "Abgelehnt");
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_TRUE(ui.dialogs().front().text.contains(QStringLiteral("abgelehnt"))) << ui.dialogs().front().text.toStdString();
    // Cancel has to discard the pending insert as well; a query still in insert state would carry
    // the refused entries into the next new contact.
    EXPECT_EQ(query().State(), dsBrowse);
    EXPECT_EQ(contactDB->ContactCountTotal(), 0);

    // Starts with a value that must be overwritten: the check below fails both when the callback
    // does not run and when the refused city lingers in the next new contact.
    QString city = QStringLiteral("stale");
    ASSERT_TRUE(edit(true, false, {QStringLiteral("matchcode=Zweiter")}, &TFormContactEdit::BtnOk,
                     [&] { city = query().FieldByName(QStringLiteral("city")).AsString(); }));
    EXPECT_EQ(city, "");
    EXPECT_EQ(contactDB->ContactCountTotal(), 1);
}

TEST_F(FormContactEditTest, OkOnAnExistingContactRunsNoDuplicateCheckAndShowsItsProtocol)
{
    // Two contacts sharing an e-mail address would make the duplicate check ask.
    contacts.insertContact(*contactDB, QStringLiteral("Erster"), QStringLiteral("a@example.de"));
    const QUuid second = contacts.insertContact(*contactDB, QStringLiteral("Zweiter"), QStringLiteral("a@example.de"));
    // The search without conditions fills the query with both contacts, and locating the second
    // one makes it the record the dialog edits.
    contactDB->SearchContacts({});
    ASSERT_TRUE(contactDB->LocateContactByGuid(second));
    QList<Tab> shown;
    // Both flags start as the opposite of what is expected, so a callback that did not run cannot
    // pass for a success.
    bool historyDeletable = true;
    bool fixedSize = false;
    ASSERT_TRUE(edit(false, false, {}, &TFormContactEdit::BtnOk, [&] {
        shown = shownTabs();
        historyDeletable = form().ActHistoryDelete->isEnabled();
        fixedSize = !form().Sizeable() && form().minimumSize() == form().maximumSize();
        form().PageControl->setCurrentIndex(int(Tab::Protocol));
        form().DBEditLastRemark->setText(QStringLiteral("angerufen"));
    }));
    // No message box at all: neither the duplicate question nor an error came up on OK.
    EXPECT_TRUE(ui.dialogs().empty());
    // The to-do tab is absent although the contact exists, since the form was created without an
    // application database.
    EXPECT_EQ(shown, (QList<Tab>{Tab::Address, Tab::Other, Tab::Notes, Tab::Protocol, Tab::Recognition}));
    EXPECT_TRUE(contactDB->QueryHistory().Active());
    // History rows can be deleted only in administrator mode.
    EXPECT_FALSE(historyDeletable);
    // Only the layout designer changes the size.
    EXPECT_TRUE(fixedSize);

    // Reopened, the dialog stands on the protocol tab and reads the history at once.
    contactDB->QueryHistory().Close();
    int activeTab = -1;
    EXPECT_FALSE(edit(false, false, {}, &TFormContactEdit::BtnCancel,
                      [&] { activeTab = form().PageControl->currentIndex(); }));
    EXPECT_EQ(activeTab, int(Tab::Protocol));
    // The test closed this query by hand before reopening the dialog, so it can be active again
    // only because the dialog opened it for the remembered tab.
    EXPECT_TRUE(contactDB->QueryHistory().Active());

    // A new contact has no protocol tab: the dialog falls back to the address tab.
    EXPECT_FALSE(edit(true, false, {}, &TFormContactEdit::BtnCancel,
                      [&] { activeTab = form().PageControl->currentIndex(); }));
    EXPECT_EQ(activeTab, int(Tab::Address));
    // The new contact was cancelled, so the count stays at the two inserted at the start.
    EXPECT_EQ(contactDB->ContactCountTotal(), 2);
}

// The strip below the buttons shows the colour of the marked pick-list item that an edited
// contact's values select, and stays hidden for a new contact and an unmarked one.
TEST_F(FormContactEditTest, HighlightStripShowsTheMarkedItemOfAnEditedContact)
{
    // The field needs both halves: a definition that makes it a combo box and an item list under
    // the same name. In the list, "VIP" carries display attributes including clRed, while "Normal"
    // has none and so gives the strip nothing to show.
    TFieldDefValues category;
    category.FieldName = QStringLiteral("category");
    category.EditStyle = dbesCombo;
    TFieldAttrs::WriteFieldDefRecord(contactDB->Connection(), contactDB->FieldAttrsTableName(), {}, category);
    contactDB->Connection().ExecSQL(QStringLiteral("INSERT INTO itemlists (itmname,itmlist) VALUES (:parName,:parList)"),
                                    {QStringLiteral("category"), QStringLiteral("VIP=-1,clWindowText,clRed,0,0,,0,3\r\nNormal")});
    // The definition and the list were written straight to the tables, so the database is opened
    // anew and the dialog works with one that had them from the start.
    contactDB->Close();
    contacts.open(*contactDB);
    const QUuid vip = contacts.insertContact(*contactDB, QStringLiteral("Wichtig"));
    const QUuid normal = contacts.insertContact(*contactDB, QStringLiteral("Normal"));
    contactDB->Connection().ExecSQL(QStringLiteral("UPDATE contact SET category='VIP' WHERE matchcode='Wichtig'"));
    contactDB->Connection().ExecSQL(QStringLiteral("UPDATE contact SET category='Normal' WHERE matchcode='Normal'"));
    contactDB->SearchContacts({});

    struct Case {
        const char* name;
        QUuid contact;  // null: a new contact
        bool shown;
    };
    for (const Case& c : {Case{"marked item", vip, true}, Case{"unmarked item", normal, false},
                          Case{"new contact", QUuid(), false}}) {
        SCOPED_TRACE(c.name);
        if (!c.contact.isNull()) {
            ASSERT_TRUE(contactDB->LocateContactByGuid(c.contact));
        }
        // Starts as the opposite of the expected value, so each case fails if its callback does
        // not run.
        bool shown = !c.shown;
        QColor colour;
        // A null GUID selects adding, the others edit the contact located just before. The result
        // is not checked, since Cancel ends each showing and only the look of the strip matters.
        edit(c.contact.isNull(), false, {}, &TFormContactEdit::BtnCancel, [&] {
            shown = form().PanelHighlightColor->isVisible();
            colour = form().PanelHighlightColor->palette().color(QPalette::Window);
        });
        EXPECT_EQ(shown, c.shown);
        if (c.shown) {
            EXPECT_EQ(colour, QColor(Qt::red));
        }
    }
}

TEST_F(FormContactEditTest, HistoryGridSearchesTheProtocolAndDeletesOnlyForTheAdministrator)
{
    const QUuid guid = contacts.insertContact(*contactDB, QStringLiteral("Erster"));
    contactDB->WriteProtocol(guid, QStringLiteral("alt"), jtInfo, true);
    contactDB->WriteProtocol(guid, QStringLiteral("neu"), jtInfo, true);
    contactDB->SearchContacts({});
    ASSERT_TRUE(contactDB->LocateContactByGuid(guid));
    // The administrator flag is global, so the guard restores it on leaving the test; otherwise
    // the tests that follow would run with administrator rights.
    const bool wasAdmin = AdminActive;
    AdminActive = true;
    const auto restore = qScopeGuard([wasAdmin] { AdminActive = wasAdmin; });
    int rowsBefore = 0, rowsAfter = 0;
    bool deletable = false;
    QStringList captions, hidden;
    bool remaining = false;
    QString typeText = QStringLiteral("none");
    bool typeIcon = false;
    QString found;
    edit(false, false, {}, &TFormContactEdit::BtnCancel, [&] {
        form().PageControl->setCurrentIndex(int(Tab::Protocol));
        deletable = form().ActHistoryDelete->isEnabled();
        QTableView* grid = form().cxGridHistory;
        QAbstractItemModel* model = grid->model();
        rowsBefore = model->rowCount();
        TDataSet& history = contactDB->QueryHistory();
        // Field numbers count from one and model columns from zero: field number 1 is column 0.
        // Going through the field name keeps the checks independent of the column order.
        const auto column = [&history](const char* field) {
            return history.FieldByName(QLatin1String(field)).FieldNo() - 1;
        };
        for (const char* field : {"createdate", "protocol", "username", "ixavers"})
            captions << model->headerData(column(field), Qt::Horizontal).toString();
        // Hidden columns are gathered in field order, which is the order the expected list below
        // has to follow.
        for (int c = 0; c < history.FieldCount(); ++c)
            if (grid->isColumnHidden(c))
                hidden << history.Fields(c).FieldName();
        // The entry type is shown as an icon only, so its text must be empty while the decoration
        // is set. The start values "none" and false make either half fail if it is not read.
        typeText = model->index(0, column("prtcltype")).data().toString();
        typeIcon = !model->index(0, column("prtcltype")).data(Qt::DecorationRole).value<QIcon>().isNull();
        // Typing searches the protocol column, although another cell is current.
        grid->setCurrentIndex(model->index(0, column("username")));
        // "al" matches "alt" but not "neu". The result counts only if the search also moved the
        // current cell from the user name to the protocol column; otherwise `found` stays empty.
        grid->keyboardSearch(QStringLiteral("al"));
        found = grid->currentIndex().column() == column("protocol") ? grid->currentIndex().data().toString() : QString();
        // The grid's second row goes, wherever the dataset stands.
        const QString kept = model->index(0, column("protocol")).data().toString();
        // The dataset is put on the first row and the grid on the second, so the two disagree
        // before the deletion. The surviving row is compared by its text, because the row count
        // alone would also be right if the wrong entry had gone.
        history.First();
        grid->setCurrentIndex(model->index(1, 0));
        form().ActHistoryDelete->trigger();
        rowsAfter = model->rowCount();
        remaining = rowsAfter == 1 && model->index(0, column("protocol")).data().toString() == kept;
    });
    EXPECT_TRUE(deletable);
    EXPECT_EQ(captions, (QStringList{"Datum", "Protokoll", "Bearbeiter", "Software"}));
    EXPECT_EQ(hidden, (QStringList{"fkguid", "rowguid", "revision"}));
    EXPECT_EQ(typeText, "");
    EXPECT_TRUE(typeIcon);
    EXPECT_EQ(found, "alt");
    EXPECT_EQ(rowsBefore, 2);
    EXPECT_EQ(rowsAfter, 1);
    EXPECT_TRUE(remaining);
    // The table is counted as well, since a row missing from the grid's model does not prove that
    // it was deleted from the database.
    EXPECT_EQ(contactDB->Connection().ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM history")).toInt(), 1);
}

TEST_F(FormContactEditTest, NewContactOkWaitsForTheDuplicateAnswer)
{
    contacts.insertContact(*contactDB, QStringLiteral("Alt"), QStringLiteral("dup@example.de"));
    contactDB->SearchContacts({});
    // "No" to the duplicate question has to keep the dialog open with nothing saved.
    ui.answer(mrNo);
    bool stayedOpen = false;
    // OK is clicked inside the callback and Cancel afterwards by the helper. If the refused OK had
    // closed the dialog, `stayedOpen` would be false, as it is read between the two clicks.
    ASSERT_FALSE(edit(true, false, {QStringLiteral("matchcode=Neu"), QStringLiteral("email=dup@example.de")},
                      &TFormContactEdit::BtnCancel, [&] {
                          form().BtnOk->click();
                          stayedOpen = form().isVisible();
                      }));
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs().front().title, "Duplikat?");
    EXPECT_EQ(contactDB->ContactCountTotal(), 1);

    // Going on closes the dialog with OK and posts the contact.
    ui.answer(mrYes);
    EXPECT_TRUE(edit(true, false, {QStringLiteral("matchcode=Neu"), QStringLiteral("email=dup@example.de")},
                     &TFormContactEdit::BtnOk));
    // The boxes add up over the test: one duplicate question from each of the two attempts, and no
    // further message after saving.
    EXPECT_EQ(ui.dialogs().size(), 2u);
    EXPECT_EQ(contactDB->ContactCountTotal(), 2);
}

TEST_F(FormContactEditTest, ReplaceModeChangesTheSelectedContactsByTheValueRule)
{
    const QUuid a = contacts.insertContact(*contactDB, QStringLiteral("A"), QStringLiteral("a@example.de"));
    const QUuid b = contacts.insertContact(*contactDB, QStringLiteral("B"), QStringLiteral("b@example.de"));
    const QUuid same = contacts.insertContact(*contactDB, QStringLiteral("C"), QStringLiteral("c@example.de"));
    // A and B start with values that differ from the entries, while C is brought to the target
    // state step by step: city Bonn, no phone and, further down, the company that the macro yields
    // for it.
    contactDB->Connection().ExecSQL(QStringLiteral("UPDATE contact SET city='Köln', phone='1'"));
    contactDB->Connection().ExecSQL(QStringLiteral("UPDATE contact SET city='Bonn', phone=NULL WHERE matchcode='C'"));
    contactDB->SearchContacts({});
    mainWindow.selected = {a, b, same};

    TContactReplaceRow row(query());
    // The match code cannot be entered for replacement, as one value for all selected contacts
    // would destroy what tells them apart.
    EXPECT_TRUE(row.Row().FieldByName(QStringLiteral("matchcode")).ReadOnly());
    // One entry for each rule: a plain text, the marker that empties the field, a text with a
    // macro token and blanks, which leave the street alone.
    row.Row().FieldByName(QStringLiteral("city")).SetAsString(QStringLiteral("Bonn"));
    row.Row().FieldByName(QStringLiteral("phone")).SetAsString(QStringLiteral("<<Leer>>"));
    row.Row().FieldByName(QStringLiteral("company")).SetAsString(QStringLiteral("Firma [m]"));
    row.Row().FieldByName(QStringLiteral("street")).SetAsString(QStringLiteral("   "));
    // The macro token stands for the contact's own match code.
    const auto expand = [this](const QString& line) {
        // The match code comes from the query's current record, so the expansion is right only
        // while the contact being changed is the current one. For B, "Firma [m]" becomes "Firma
        // B".
        QString text = line;
        return text.replace(QStringLiteral("[m]"), query().FieldByName(QStringLiteral("matchcode")).AsString());
    };
    contactDB->Connection().ExecSQL(QStringLiteral("UPDATE contact SET company='Firma C' WHERE matchcode='C'"));
    contactDB->SearchContacts({});
    // Two answers in the order the boxes appear: yes to the question whether to go on, then OK to
    // the closing report.
    ui.answer(mrYes);
    ui.answer(mrOk);
    ReplaceContactValues(row, query(), &mainWindow, nullptr, expand);

    ASSERT_EQ(ui.dialogs().size(), 2u);
    // The question lists the entries as typed, with the macro token and the marker unexpanded,
    // since the expanded text differs from contact to contact. The blank street is left out, and
    // the order is not the one in which the test made the entries.
    EXPECT_EQ(ui.dialogs().at(0).text.toStdString(),
              "Folgende Daten von 3 Datensätzen werden geändert:\r\n- company = Firma [m]\r\n- city = Bonn\r\n"
              "- phone = <<Leer>>\r\nMöchten Sie fortfahren?");
    EXPECT_EQ(ui.dialogs().at(0).helpContext, 320);
    EXPECT_EQ(ui.dialogs().at(0).defaultButton, TMsgDlgBtn::mbNo);
    // The contact holding every value already is neither posted nor counted.
    EXPECT_EQ(ui.dialogs().at(1).text, "Ersetzungen durchgeführt. 2 Datensätze wurden geändert.");
    // C ends with the same values as if it had been changed, although the report counted just the
    // other two: "Firma [m]" expands to "Firma C" there, and a NULL phone equals an emptied one.
    for (const auto& [guid, company] : {std::pair{a, "Firma A"}, std::pair{b, "Firma B"}, std::pair{same, "Firma C"}}) {
        EXPECT_EQ(valueOf(guid, "city"), "Bonn");
        EXPECT_EQ(valueOf(guid, "phone"), "");
        EXPECT_EQ(valueOf(guid, "company"), company);
        EXPECT_EQ(valueOf(guid, "street"), "");
    }
    ASSERT_EQ(ui.progressWindows().size(), 1u);
    EXPECT_EQ(ui.progressWindows().front()->captions.back(), "Felder ersetzen...");
    // From the last selected to the first.
    EXPECT_EQ(mainWindow.asked, (QList<int>{2, 1, 0}));
}

TEST_F(FormContactEditTest, ReplaceModeCountsContactsThatFailAndStopsOnCancel)
{
    const QUuid a = contacts.insertContact(*contactDB, QStringLiteral("A"));
    const QUuid refused = contacts.insertContact(*contactDB, QStringLiteral("Fehler"));
    const QUuid b = contacts.insertContact(*contactDB, QStringLiteral("B"));
    // Refuses updates of this one contact in the database itself, so the failure comes up when the
    // changed record is posted.
    contactDB->Connection().ExecSQL(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE UPDATE ON contact WHEN OLD.matchcode='Fehler' BEGIN SELECT RAISE(ABORT,'abgelehnt'); END"));
    contactDB->SearchContacts({});
    const auto identity = [](const QString& line) { return line; };
    // Builds a new entry row for each run and clears the recorded requests, so the checks after
    // the second run see only that run's indexes.
    const auto replaceCity = [&](const QList<QUuid>& selected) {
        mainWindow.selected = selected;
        mainWindow.asked.clear();
        TContactReplaceRow row(query());
        row.Row().FieldByName(QStringLiteral("city")).SetAsString(QStringLiteral("Bonn"));
        ReplaceContactValues(row, query(), &mainWindow, nullptr, identity);
    };

    // A contact that cannot be found is passed over, one that cannot be posted is counted as
    // failed; the others are still changed.
    ui.answer(mrYes);
    ui.answer(mrOk);
    // Four are selected, but the random GUID belongs to no contact. That one drops out of the
    // total, leaving three, of which the refused contact fails: "1 von 3".
    replaceCity({a, QUuid::createUuid(), refused, b});
    ASSERT_EQ(ui.dialogs().size(), 2u);
    EXPECT_EQ(ui.dialogs().at(1).text, "1 von 3 Dokumente wurde(n) nicht geändert.");
    // The failed edit must be dropped, or the query would still hold the refused change when the
    // next contact is located.
    EXPECT_EQ(query().State(), dsBrowse);
    EXPECT_EQ(valueOf(a, "city"), "Bonn");
    EXPECT_EQ(valueOf(refused, "city"), "");
    EXPECT_EQ(valueOf(b, "city"), "Bonn");

    // A cancel stops after the current contact, which stays changed.
    contactDB->Connection().ExecSQL(QStringLiteral("UPDATE contact SET city=NULL WHERE matchcode<>'Fehler'"));
    contactDB->SearchContacts({});
    ui.cancelProgressAtCheck(1);
    ui.answer(mrYes);
    ui.answer(mrOk);
    replaceCity({a, b});
    // Two boxes from each run, question and report, so the second report is at index 3.
    ASSERT_EQ(ui.dialogs().size(), 4u);
    EXPECT_EQ(ui.dialogs().at(3).text, "Ersetzungen durchgeführt. 1 Datensätze wurden geändert.");
    // The run starts at the end of the selection: index 1 is `b`, which is changed, and after the
    // cancel index 0, `a`, is not even asked for.
    EXPECT_EQ(mainWindow.asked, QList<int>{1});
    EXPECT_EQ(valueOf(a, "city"), "");
    EXPECT_EQ(valueOf(b, "city"), "Bonn");
}

TEST_F(FormContactEditTest, AnEntryForATypedFieldComparesAsItsValue)
{
    const QUuid a = contacts.insertContact(*contactDB, QStringLiteral("A"));
    contactDB->Connection().ExecSQL(QStringLiteral("UPDATE contact SET createdate='2024-01-31 08:00:00'"));
    contactDB->SearchContacts({});
    ASSERT_TRUE(contactDB->LocateContactByGuid(a));
    const QDateTime created(QDate(2024, 1, 31), QTime(8, 0));
    // Makes sure the stored text is read as this very time; otherwise the comparisons below would
    // say nothing about how entries are compared.
    ASSERT_EQ(query().FieldByName(QStringLiteral("createdate")).AsDateTime(), created);
    TContactReplaceRow row(query());
    TField& entry = row.Row().FieldByName(QStringLiteral("createdate"));
    const auto identity = [](const QString& line) { return line; };
    struct Case {
        const char* name;
        std::function<void()> enter;
        bool changes;
    };
    // The first two cases write the stored time in different ways and must count as no change,
    // which a comparison of display texts could miss. A text that is no date equals no stored
    // value and therefore counts as a change. Each case overwrites the same entry, so none depends
    // on the one before it.
    const Case cases[] = {
        {"as a date control writes it", [&] { entry.SetAsDateTime(created); }, false},
        {"in the engine's form", [&] { entry.SetAsString(QStringLiteral("2024-01-31 08:00:00")); }, false},
        {"another date", [&] { entry.SetAsDateTime(created.addDays(1)); }, true},
        {"no date at all", [&] { entry.SetAsString(QStringLiteral("bald")); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.enter();
        EXPECT_EQ(row.Apply(query(), false, identity), c.changes);
    }
}

TEST_F(FormContactEditTest, ReplaceDialogWithOnlyBlankEntriesChangesNothing)
{
    const QUuid a = contacts.insertContact(*contactDB, QStringLiteral("A"), QStringLiteral("a@example.de"));
    contactDB->SearchContacts({});
    mainWindow.selected = {a};
    QList<Tab> shown;
    QString caption;
    ui.answer(mrOk);
    // The entry row is reached through the form while the dialog is showing; the check at the end
    // expects it to be gone afterwards, so it must not be kept beyond the callback.
    ASSERT_TRUE(edit(false, true, {}, &TFormContactEdit::BtnOk, [&] {
        shown = shownTabs();
        caption = form().windowTitle();
        form().ReplaceRow()->Row().FieldByName(QStringLiteral("city")).SetAsString(QStringLiteral("  "));
    }));
    EXPECT_EQ(caption, "Felder ersetzen");
    EXPECT_EQ(shown, (QList<Tab>{Tab::Address, Tab::Other}));
    // A single box: with nothing but blanks entered, the notice takes the place of the question
    // and the report that a real replacement shows.
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs().front().text, "Es werden keine Änderungen durchgeführt.");
    EXPECT_EQ(ui.dialogs().front().helpContext, 320);
    EXPECT_EQ(valueOf(a, "email"), "a@example.de");
    EXPECT_EQ(form().ReplaceRow(), nullptr);
}

TEST_F(FormContactEditTest, TodoTabShowsTheContactsTodosOfThisDatabase)
{
    contacts.place.openApplDB();
    // Creates the form again, this time with an application database, because the one from the
    // setup has none and would hide the to-do tab.
    CreateFormContactEdit({contactDB.get(), &contacts.place.applDB});
    const QUuid mine = contacts.insertContact(*contactDB, QStringLiteral("Meiner"));
    contactDB->SearchContacts({});
    ASSERT_TRUE(contactDB->LocateContactByGuid(mine));
    // Braces and capitals throughout, so that the lower-case row below really differs from the
    // others in case.
    const auto text = [](const QUuid& guid) { return guid.toString(QUuid::WithBraces).toUpper(); };
    const QString thisDB = text(contactDB->DBGuid());
    const QString otherDB = text(QUuid::createUuid());
    QStandardItemModel todos(0, 3);
    const char* names[] = {"tvTodoColumncaption", "tvTodoColumndbguid", "tvTodoColumnfkguid"};
    // The internal column names are stored in the header under Qt::UserRole, apart from any
    // visible caption. The contact and the database of a to-do are identified by the last two
    // columns.
    for (int column = 0; column < 3; ++column)
        todos.setHeaderData(column, Qt::Horizontal, QLatin1String(names[column]), Qt::UserRole);
    // A row is shown only if both GUIDs match. The first two rows pass, the third fails on the
    // contact and the fourth on the database, so dropping either condition would let one more row
    // through.
    struct Row {
        const char* caption;
        QString db;
        QString fk;
    };
    // GUIDs compare without case.
    for (const Row& row : {Row{"mine", thisDB, text(mine)}, Row{"mine too", thisDB.toLower(), text(mine).toLower()},
                           Row{"other contact", thisDB, text(QUuid::createUuid())},
                           Row{"other database", otherDB, text(mine)}})
        todos.appendRow({new QStandardItem(QLatin1String(row.caption)), new QStandardItem(row.db),
                         new QStandardItem(row.fk)});
    mainWindow.todos = &todos;
    QStringList shown;
    QStringList navigated;
    edit(false, false, {}, &TFormContactEdit::BtnCancel, [&] {
        // A failing ASSERT_TRUE leaves just this lambda; the helper still clicks Cancel
        // afterwards, so the dialog does not stay open.
        ASSERT_TRUE(form().TabShown(Tab::Todo));
        form().PageControl->setCurrentIndex(int(Tab::Todo));
        const QAbstractItemModel* model = form().cxGridTodo->model();
        for (int row = 0; row < model->rowCount(); ++row)
            shown << model->index(row, 0).data().toString();
        // The navigator counts the rows shown and moves through them.
        navigated << form().NavigatorTodoInfo->text();
        // No row is current at first, giving "0 von 2". Last goes to 2, Prior to 1 and Next to 2
        // again; " (end)" is added when Next is disabled, which is expected on the second row
        // only.
        for (QToolButton* button : {form().NavigatorTodoLast, form().NavigatorTodoPrior, form().NavigatorTodoNext}) {
            button->click();
            navigated << form().NavigatorTodoInfo->text() + (form().NavigatorTodoNext->isEnabled() ? "" : " (end)");
        }
    });
    EXPECT_EQ(shown, (QStringList{"mine", "mine too"}));
    EXPECT_EQ(navigated, (QStringList{"0 von 2", "2 von 2 (end)", "1 von 2", "2 von 2 (end)"}));
    // The model lives on this function's stack and is destroyed before the teardown frees the
    // form, so the grid is detached from it first.
    form().cxGridTodo->setModel(nullptr);
}

TEST_F(FormContactEditTest, LayoutDesignOfATabPanelAndTheCloseQueryMeanwhile)
{
    const QUuid shown = contacts.insertContact(*contactDB, QStringLiteral("Gezeigt"));
    contactDB->SearchContacts({});
    ASSERT_TRUE(contactDB->LocateContactByGuid(shown));
    struct Seen {
        // Each flag starts as the opposite of its expected value, so a callback that does not run,
        // or stops halfway, fails the checks after it.
        bool okHidden = false, otherActive = false, addressEnabled = true, mainEnabled = true, stayedOpen = false;
        bool systemMenu = true, closeButton = true, sizeable = false, resized = false, resizedAfterReset = true;
        bool addressHasSizeEvents = true;
        QString caption;
    } seen;
    const Qt::WindowFlags flagsBefore = form().windowFlags();
    // Starting the designer blocks until the dialog closes, like a normal showing, so all
    // observations are made from a timer queued beforehand.
    QTimer::singleShot(0, [&] {
        const Qt::WindowFlags flags = form().windowFlags();
        // The single hints count only once Qt::CustomizeWindowHint is set. Without it the window
        // system supplies its usual buttons, so that case is taken as having the menu and the
        // close button.
        seen.systemMenu = !flags.testFlag(Qt::CustomizeWindowHint) || flags.testFlag(Qt::WindowSystemMenuHint);
        seen.closeButton = !flags.testFlag(Qt::CustomizeWindowHint) || flags.testFlag(Qt::WindowCloseButtonHint);
        seen.sizeable = form().Sizeable() && form().minimumSize() != form().maximumSize();
        // The designer's "reset the window size" asks the panel whether the size differs.
        form().resize(form().size() + QSize(40, 30));
        // The handlers are called directly, as the designer would call them. The panel being
        // designed and the main panel answer for the same window: after the resize the size
        // differs, and after the reset it no longer does.
        form().LayoutPanelOther->OnGetIsFormResized(*form().LayoutPanelOther, seen.resized);
        form().LayoutPanelMain->OnResetFormSize(*form().LayoutPanelMain);
        form().LayoutPanelMain->OnGetIsFormResized(*form().LayoutPanelMain, seen.resizedAfterReset);
        // The address panel is not being designed here, and its handler has to be unset, so it
        // does not answer for the window size.
        seen.addressHasSizeEvents = bool(form().LayoutPanelAddress->OnGetIsFormResized);
        // The panels show the live contact; a change typed meanwhile is not kept.
        query().Edit();
        query().FieldByName(QStringLiteral("city")).SetAsString(QStringLiteral("getippt"));
        seen.okHidden = form().BtnOk->isHidden() && form().BtnCancel->isHidden();
        seen.otherActive = form().PageControl->currentIndex() == int(Tab::Other);
        seen.addressEnabled = form().PageControl->isTabEnabled(int(Tab::Address));
        seen.mainEnabled = form().LayoutPanelMain->isEnabled();
        // Queued for the message that refuses the closing while the designer is still open.
        ui.answer(mrOk);
        form().done(QDialog::Rejected);
        seen.stayedOpen = form().isVisible();
        // The designer closes the dialog when it closes.
        FormLayoutDesigner()->hide();
        // The same call that was refused before now goes through, as the designer is hidden. It
        // ends the blocking start below.
        form().done(QDialog::Rejected);
    });
    TFormContactEdit::StartLayoutDesigner(*form().LayoutPanelOther);
    EXPECT_TRUE(seen.okHidden);
    EXPECT_TRUE(seen.otherActive);
    EXPECT_FALSE(seen.addressEnabled);
    EXPECT_FALSE(seen.mainEnabled);
    EXPECT_TRUE(seen.stayedOpen);
    EXPECT_FALSE(seen.systemMenu);
    EXPECT_FALSE(seen.closeButton);
    EXPECT_TRUE(seen.sizeable);
    EXPECT_TRUE(seen.resized);
    EXPECT_FALSE(seen.resizedAfterReset);
    EXPECT_FALSE(seen.addressHasSizeEvents);
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs().front().text, "Beenden Sie bitte den Layout-Designer, um das Fenster zu schließen.");
    EXPECT_EQ(ui.beeps(), 1);
    // Everything back after the designer.
    EXPECT_FALSE(form().LayoutMode());
    EXPECT_FALSE(form().BtnOk->isHidden());
    EXPECT_TRUE(form().PageControl->isTabEnabled(int(Tab::Address)));
    EXPECT_TRUE(form().LayoutPanelMain->isEnabled());
    // Compared with the flags taken before the start, since the design mode removed the system
    // menu and the close button.
    EXPECT_EQ(form().windowFlags(), flagsBefore);
    // The city typed during the design must be dropped: the query has left edit state and the
    // stored value is still empty.
    EXPECT_EQ(query().State(), dsBrowse);
    EXPECT_EQ(valueOf(shown, "city"), "");
    EXPECT_FALSE(form().Sizeable());
    EXPECT_EQ(form().minimumSize(), form().maximumSize());
}

TEST_F(FormContactEditTest, ALayoutThatCannotBeReadIsReportedPerPanelAndTheDialogStillOpens)
{
    // The setup has already written the layout, so it is deleted and the database opened anew
    // before the dialog is shown.
    ASSERT_TRUE(QFile::remove(layoutFile()));
    contactDB->Close();
    contacts.open(*contactDB);
    // One answer for each of the three panels, because each reports the unreadable layout
    // separately.
    ui.answer(mrOk);
    ui.answer(mrOk);
    ui.answer(mrOk);
    bool shown = false;
    EXPECT_FALSE(edit(true, false, {}, &TFormContactEdit::BtnCancel, [&] { shown = form().isVisible(); }));
    EXPECT_TRUE(shown);
    ASSERT_EQ(ui.dialogs().size(), 3u);
    for (const TaskDialogRequest& dialog : ui.dialogs())
        EXPECT_EQ(dialog.text, "Fehler beim Lesen der Datei \"Layout\".");
    // The cause of each goes to the error log.
    const QStringList log = ui.errorLogLines();
    // Each log line is expected to begin with the panel's name, which tells the failures apart
    // although the three messages on screen are identical.
    for (const char* panel : {"LayoutPanelMain", "LayoutPanelAddress", "LayoutPanelOther"})
        EXPECT_TRUE(std::any_of(log.cbegin(), log.cend(), [panel](const QString& line) { return line.startsWith(QLatin1String(panel)); }))
            << panel;
    EXPECT_EQ(contactDB->ContactCountTotal(), 0);
}

}  // namespace
}  // namespace zv
