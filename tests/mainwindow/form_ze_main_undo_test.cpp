// Unit: form_ze_main_undo, form_ze_main_edit_db and doc_selection_edit (the undo command, the
// properties command, field values written into the selected documents)
#include <gtest/gtest.h>

#include <QMenu>
#include <QScopeGuard>
#include <QToolButton>

#include "archive/archive_document.h"
#include "archive/operation_undo.h"
#include "database/dataaccess/fd_connection.h"
#include "forms/form_db_edit.h"
#include "forms/layout_controls.h"
#include "forms/ze_action.h"
#include "foundation/platform/accounts.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui/bar_manager.h"
#include "foundation/ui/image_lists.h"
#include "foundation/ze_error.h"
#include "mainwindow/grid/grid_table_view.h"
#include "mainwindow/grid/main_grid.h"
#include "mainwindow/shell/main_actions.h"
#include "tests/mainwindow/search_window_support.h"

namespace zv {
namespace {

using test::Engine;

// The window over the archive's documents 1 to 4 (see SearchWindowTest), each with a last
// remark, an undo list made at the opening, documents the user may edit, the run's properties
// dialog and the document type's execute events recorded.
class UndoWindow : public test::SearchWindowTest {
protected:
    explicit UndoWindow(Engine engine = Engine::SQLite)
        : SearchWindowTest(engine), m_factory(InstallOperationUndoListFactory(NewOperationUndoList))
    {
    }
    ~UndoWindow() override
    {
        SetFormDBEdit(m_previousDialog);
        dialog.reset();
        window.reset();
        if (archive)
            archive->Close();
        InstallOperationUndoListFactory(m_factory);
    }
    void SetUp() override
    {
        ASSERT_TRUE(setUpWindow());
        archivePlace.config.AllowEditAll = true;
        archivePlace.config.AllowEventScripting = true;
        archivePlace.config.CreateProtocol = true;
        archivePlace.config.LockedDocuments = {QStringLiteral("gesperrt=.acthiddendoceditatt.")};
        archive->OnGetActionProtect = [](auto*, const QString&, bool& isProtected) { isProtected = false; };
        archive->OnExecuteCommand = [this](TCustomZeDatabase*, bool, const QString& name, const QVariantList&,
                                           bool&) {
            if (name == QLatin1String("AfterEditDBFields"))
                events << archive->CurrDocID();
        };
        exec("UPDATE document SET lastremark='Alt'");
        dialog = std::make_unique<TFormDBEdit>(TFormDBEditDatabases{archive.get(), nullptr, nullptr}, window.get());
        m_previousDialog = SetFormDBEdit(dialog.get());
        showDocuments();
    }
    void showDocuments()
    {
        window->StoreMainDatasource(zedsDoc);
        window->MainGrid().SetActiveView(&view());
        window->SearchAllDocuments();
    }
    void exec(const char* sql, const QVariantList& params = {})
    {
        archive->Connection().ExecSQL(QString::fromUtf8(sql), params);
    }
    TGridTableView& view() { return window->MainGrid().tvDocument(); }
    // Focuses that document (by default the first docid) and selects these documents.
    void select(const QList<int>& docIDs, int focusedDocID = -1)
    {
        view().ClearRowSelection();
        const QModelIndex focused = view().FindRowByKey(focusedDocID < 0 ? docIDs.first() : focusedDocID);
        ASSERT_TRUE(focused.isValid());
        view().SetFocusedRow(focused);
        for (int docID : docIDs) {
            const QModelIndex row = view().FindRowByKey(docID);
            ASSERT_TRUE(row.isValid()) << docID;
            view().SelectRow(row);
        }
    }
    QString stored(const char* column, int docID)
    {
        return archive->Connection()
            .ExecSQLScalar(QStringLiteral("SELECT %1 FROM document WHERE docid=:id").arg(QLatin1String(column)),
                           {docID})
            .toString();
    }
    QStringList storedNames()
    {
        QStringList names;
        for (int docID : {1, 2, 3})
            names << stored("name", docID);
        return names;
    }
    // The history texts written since the last call, sorted.
    QStringList newHistory()
    {
        QStringList texts;
        auto q = archive->CreateFDQuery();
        q->SetSQL(QStringLiteral("SELECT protocol FROM history"));
        q->Open();
        for (; !q->Eof(); q->Next())
            texts << q->Fields(0).AsString();
        exec("DELETE FROM history");
        // Two entries of one second have no order.
        texts.sort();
        return texts;
    }
    TOperationUndoList& list() { return *archive->OperationUndoList(); }
    QStringList captions()
    {
        QStringList items;
        list().FillMenuItems(items);
        return items;
    }

    std::unique_ptr<TFormDBEdit> dialog;
    QList<int> events;

private:
    TOperationUndoListFactory m_factory;
    TFormDBEdit* m_previousDialog = nullptr;
};

// An entry of a kind the window does not know.
class ForeignUndo final : public TCustomOperationUndo {
public:
    ForeignUndo() : TCustomOperationUndo(otUnknown) {}
    void RemoveDoc(int) override {}
    bool IsEmpty() const override { return false; }
};

// Each kind undone from the middle of the list: the newer entries stay executable; No keeps an
// entry; an unknown kind raises and stays.
TEST_F(UndoWindow, ExecuteUndoPerKind)
{
    test::ScriptedSeams& ui = archivePlace.ui;
    window->LoadLayout(writeLayout({test::SearchFieldsSection({{"10_1", "TEdit,10,96,8,150,21,,Doc,name"}})}));
    showDocuments();
    select({1, 2});
    window->DocSelectionEditFields({QStringLiteral("name=Neu")}, true);
    ASSERT_EQ(storedNames(), (QStringList{"Neu", "Neu", "Angebot"}));

    archive->MoveDocumentRow(3, dtsDocument, dtsDocTrash);
    auto recycle = std::make_unique<TRecycleDocOperationUndo>();
    recycle->SetCaption(QStringLiteral("Dokument löschen: Angebot"));
    recycle->DocIDs() << 3;
    list().AddUndo(std::move(recycle));
    auto search = std::make_unique<TClearSearchFieldsOperationUndo>();
    search->SetCaption(QStringLiteral("Dokument | Suchfelder leeren"));
    search->SearchFields() << QStringLiteral("ZeLayCompo_SearchFields_10_1=Brief")
                           << QStringLiteral("ProjectNavigator.Text=Alpha");
    list().AddUndo(std::move(search));
    ASSERT_EQ(captions(), (QStringList{"Dokument | Suchfelder leeren...", "Dokument löschen: Angebot...",
                                       "Eigenschaften von 2 Dokumenten ändern..."}));

    ui.answer(mrYes);
    window->ExecuteUndo(2);
    EXPECT_EQ(storedNames(), (QStringList{"Rechnung Meier", "Brief", ""}));
    EXPECT_EQ(captions(), (QStringList{"Dokument | Suchfelder leeren...", "Dokument löschen: Angebot..."}));
    EXPECT_EQ(ui.dialogs().back().title, QStringLiteral("Rückgängig?"));
    EXPECT_EQ(ui.dialogs().back().text, QStringLiteral("Eigenschaften von 2 Dokumenten ändern"));

    ui.answer(mrNo);
    window->ExecuteUndo(1);
    EXPECT_EQ(list().Count(), 2);
    ui.answer(mrYes);
    window->ExecuteUndo(1);
    EXPECT_EQ(test::DocIDsIn(archive->Connection(), "document"), (QList<int>{1, 2, 3, 4}));
    EXPECT_TRUE(test::DocIDsIn(archive->Connection(), "doctrash").isEmpty());
    EXPECT_EQ(shownDocIDs(), (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(captions(), QStringList{"Dokument | Suchfelder leeren..."});
    // An index beyond the list asks nothing.
    const size_t asked = ui.dialogs().size();
    window->ExecuteUndo(1);
    EXPECT_EQ(ui.dialogs().size(), asked);
    ui.answer(mrYes);
    window->ExecuteUndo(0);
    EXPECT_EQ(ui.dialogs().back().expandedText, QStringLiteral("Brief, Alpha"));
    // The value is back in the search panel; no search ran.
    EXPECT_EQ(GetControlText(control("10_1")), QStringLiteral("Brief"));
    EXPECT_EQ(shownDocIDs(), (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(list().Count(), 0);

    list().AddUndo(std::make_unique<ForeignUndo>());
    ui.answer(mrYes);
    EXPECT_THROW(
        try { window->ExecuteUndo(0); } catch (const EZeError& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("TFormZeMain.ExecuteUndo, unknown Undo type"));
            throw;
        },
        EZeError);
    EXPECT_EQ(list().Count(), 1);
}

// Recovering from the trash skips a document deleted for good and takes each recovered one out
// of the entry, so a retry after a failure moves only the ones still in the trash.
TEST_F(UndoWindow, RecycleUndoSkipsGoneDocuments)
{
    test::ScriptedSeams& ui = archivePlace.ui;
    for (int docID : {3, 4})
        archive->MoveDocumentRow(docID, dtsDocument, dtsDocTrash);
    exec("DELETE FROM doctrash WHERE docid=4");
    auto recycle = std::make_unique<TRecycleDocOperationUndo>();
    recycle->DocIDs() << 4 << 3;
    list().AddUndo(std::move(recycle));
    ui.answer(mrYes);
    window->ExecuteUndo(0);
    EXPECT_EQ(test::DocIDsIn(archive->Connection(), "document"), (QList<int>{1, 2, 3}));
    EXPECT_EQ(list().Count(), 0);

    for (int docID : {1, 2})
        archive->MoveDocumentRow(docID, dtsDocument, dtsDocTrash);
    recycle = std::make_unique<TRecycleDocOperationUndo>();
    recycle->DocIDs() << 1 << 2;
    list().AddUndo(std::move(recycle));
    exec("CREATE TRIGGER kaputt BEFORE INSERT ON document WHEN NEW.docid=2 BEGIN SELECT RAISE(ABORT, 'kaputt'); END");
    ui.answer(mrYes);
    EXPECT_ANY_THROW(window->ExecuteUndo(0));
    ASSERT_EQ(list().Count(), 1);
    EXPECT_EQ(dynamic_cast<TRecycleDocOperationUndo&>(list().Operation(0)).DocIDs(), QList<int>{2});
    exec("DROP TRIGGER kaputt");
    ui.answer(mrYes);
    window->ExecuteUndo(0);
    EXPECT_EQ(test::DocIDsIn(archive->Connection(), "document"), (QList<int>{1, 2, 3}));
    EXPECT_EQ(list().Count(), 0);
}

// Undoing changed fields that fails part-way keeps the entry with only the documents not yet
// restored: a retry leaves a document restored before (and edited since) alone.
TEST_F(UndoWindow, DatasetUndoFailingPartWayKeepsTheRest)
{
    test::ScriptedSeams& ui = archivePlace.ui;
    select({1, 2, 3});
    window->DocSelectionEditFields({QStringLiteral("name=Neu")}, true);
    ASSERT_EQ(list().Count(), 1);
    exec("CREATE TRIGGER kaputt BEFORE UPDATE ON document WHEN OLD.docid=1 BEGIN SELECT RAISE(ABORT, 'kaputt'); END");
    ui.answer(mrYes);
    EXPECT_ANY_THROW(window->ExecuteUndo(0));
    EXPECT_EQ(archive->QueryDoc().State(), dsBrowse);
    EXPECT_EQ(storedNames(), (QStringList{"Neu", "Brief", "Angebot"}));
    ASSERT_EQ(list().Count(), 1);
    EXPECT_EQ(dynamic_cast<TEditDatasetOperationUndo&>(list().Operation(0)).DocIDs(), QList<int>{1});

    exec("DROP TRIGGER kaputt");
    exec("UPDATE document SET name='Später' WHERE docid=3");
    showDocuments();
    ui.answer(mrYes);
    window->ExecuteUndo(0);
    EXPECT_EQ(storedNames(), (QStringList{"Rechnung Meier", "Brief", "Später"}));
    EXPECT_EQ(list().Count(), 0);
}

// Undoing changed fields outside the active documents asks to switch there first (No keeps the
// entry); a document that may no longer be edited and one that is gone are counted in one
// message and the entry goes.
TEST_F(UndoWindow, DatasetUndoSwitchesViewAndReportsSkippedDocuments)
{
    test::ScriptedSeams& ui = archivePlace.ui;
    select({1, 2, 3});
    window->DocSelectionEditFields({QStringLiteral("name=Neu")}, true);
    ASSERT_EQ(list().Count(), 1);
    exec("UPDATE document SET state='gesperrt' WHERE docid=2");
    exec("DELETE FROM document WHERE docid=3");
    showDocuments();
    window->StoreMainDatasource(zedsArch);

    ui.answer(mrYes);
    ui.answer(mrNo);
    window->ExecuteUndo(0);
    EXPECT_EQ(ui.dialogs().back().text, QStringLiteral("Zur Ansicht \"Aktive Dokumente\" wechseln?"));
    EXPECT_EQ(list().Count(), 1);
    EXPECT_EQ(storedNames(), (QStringList{"Neu", "Neu", ""}));

    ui.answer(mrYes);
    ui.answer(mrYes);
    ui.answer(mrOk);
    window->ExecuteUndo(0);
    EXPECT_EQ(window->CurrentMainDataSource(), zedsDoc);
    EXPECT_EQ(storedNames(), (QStringList{"Rechnung Meier", "Neu", ""}));
    // Finding each document narrows the result list to it and widens it again: the list shows
    // the entry's documents that exist, no longer document 4.
    EXPECT_EQ(shownDocIDs(), (QList<int>{1, 2}));
    const TaskDialogRequest& report = ui.dialogs().back();
    EXPECT_EQ(report.title, QStringLiteral("Rückgängig"));
    EXPECT_EQ(report.text, QStringLiteral("2 von 3 Dokumente wurde(n) nicht geändert."));
    EXPECT_EQ(report.helpContext, 1300);
    EXPECT_EQ(list().Count(), 0);
}

// The undo command: enabled only while the window is shown and an entry exists (never with a
// maximum of 0), its hint the newest entry's.
TEST_F(UndoWindow, UndoCommandFollowsTheList)
{
    TZeAction* undo = window->ZeAction(QStringLiteral("ActEditUndo"));
    ASSERT_NE(undo, nullptr);
    window->show();
    // With a maximum of 0 the entry is dropped at once.
    for (int maximum : {20, 0}) {
        SCOPED_TRACE(maximum);
        archivePlace.config.DropDownCount = maximum;
        archive->Close();
        archive->Open();
        showDocuments();
        undo->Update();
        EXPECT_FALSE(undo->isEnabled());
        auto entry = std::make_unique<TRecycleDocOperationUndo>();
        entry->DocIDs() << 3;
        list().AddUndo(std::move(entry));
        undo->Update();
        EXPECT_EQ(undo->isEnabled(), maximum > 0);
        window->ActEditUndoHint();
        EXPECT_EQ(TBarManager::ItemHint(undo), maximum > 0
                                                   ? QStringLiteral("Dokument(e) jetzt aus dem Papierkorb wiederherstellen.")
                                                   : QStringLiteral("Rückgängig"));
        window->MEditUndoListGetData();
        EXPECT_EQ(window->PopupEditUndo->actions().size(), maximum > 0 ? 1 : 0);
    }

    // A click on an entry undoes it; document 3 cannot go back, so the failure reaches the error
    // handling and the entry stays.
    archivePlace.config.DropDownCount = 20;
    archive->Close();
    archive->Open();
    archive->MoveDocumentRow(3, dtsDocument, dtsDocTrash);
    exec("CREATE TRIGGER kaputt BEFORE INSERT ON document BEGIN SELECT RAISE(ABORT, 'kaputt'); END");
    showDocuments();
    auto entry = std::make_unique<TRecycleDocOperationUndo>();
    entry->DocIDs() << 3;
    list().AddUndo(std::move(entry));
    window->MEditUndoListGetData();
    archivePlace.ui.answer(mrYes);
    archivePlace.ui.answer(mrOk);
    window->PopupEditUndo->actions().at(0)->trigger();
    EXPECT_TRUE(archivePlace.ui.dialogs().back().text.contains(QStringLiteral("kaputt")))
        << archivePlace.ui.dialogs().back().text.toStdString();
    EXPECT_EQ(list().Count(), 1);
}

// The properties of one document: the selected row even when another one is focused; history
// entries, the undo entry and the type's event by what changed; a record changed under the dialog
// is not stored; any other result cancels. The dialog is unbound and the window enabled after each.
TEST_F(UndoWindow, PropertiesOfOneDocument)
{
    struct Case {
        const char* what;
        const char* name;    // new name, null: unchanged
        const char* remark;  // new last remark, null: unchanged
        int result;
        bool moveAway;
        bool postFails;
        QStringList history;
        int entries;
        bool event;
    };
    const Case cases[] = {
        {"name changed", "Geändert", nullptr, mrOk, false, false, {"Datensatz bearbeitet"}, 1, true},
        {"OK without change", nullptr, nullptr, mrOk, false, false, {}, 0, true},
        {"remark emptied", nullptr, "", mrOk, false, false, {"Datensatz bearbeitet"}, 1, true},
        {"remark written", nullptr, "Angerufen", mrOk, false, false,
         {"Datensatz bearbeitet", "Letzte Ereignisse: Angerufen"}, 1, true},
        {"cancelled", "Verworfen", nullptr, mrCancel, false, false, {}, 0, false},
        {"record changed under the dialog", "Verworfen", nullptr, mrOk, true, false, {}, 0, false},
        // The record stays in edit state; the entry already in the list covers a later post.
        {"post fails", "Verworfen", nullptr, mrOk, false, true, {}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("UPDATE document SET lastremark='Alt', name='Brief' WHERE docid=2");
        showDocuments();
        newHistory();
        events.clear();
        const int entriesBefore = list().Count();
        // Document 1 focused, only document 2 selected.
        select({1});
        view().ClearRowSelection();
        view().SelectRow(view().FindRowByKey(2));
        int shownDocID = -1;
        window->SetDBEditDialogRunner([&](TFormDBEdit& d) {
            TDataSet* ds = d.DBEditDataSource.DataSet();
            EXPECT_EQ(d.DBEditMode, demEdit);
            EXPECT_EQ(ds->State(), dsEdit);
            shownDocID = ds->FieldByName(QStringLiteral("docid")).AsInteger();
            if (c.name)
                ds->FieldByName(QStringLiteral("name")).SetAsString(QString::fromUtf8(c.name));
            if (c.remark)
                ds->FieldByName(QStringLiteral("lastremark")).SetAsString(QString::fromUtf8(c.remark));
            if (c.moveAway) {
                ds->Cancel();
                ds->First();
            }
            return c.result;
        });
        if (c.postFails)
            exec("CREATE TRIGGER kaputt BEFORE UPDATE ON document BEGIN SELECT RAISE(ABORT, 'kaputt'); END");
        if (c.moveAway || c.postFails)
            EXPECT_ANY_THROW(window->ActDocEditDBExecute());
        else
            window->ActDocEditDBExecute();
        EXPECT_EQ(shownDocID, 2);
        EXPECT_EQ(archive->QueryDoc().State(), c.postFails ? dsEdit : dsBrowse);
        if (c.postFails) {
            archive->QueryDoc().Cancel();
            exec("DROP TRIGGER kaputt");
        }
        const bool stored2 = c.result == mrOk && !c.moveAway && !c.postFails;
        EXPECT_EQ(stored("name", 2), QString::fromUtf8(c.name && stored2 ? c.name : "Brief"));
        EXPECT_EQ(newHistory(), c.history);
        EXPECT_EQ(list().Count() - entriesBefore, c.entries);
        if (c.entries) {
            EXPECT_EQ(list().Operation(0).Caption(), QStringLiteral("Dokument | Eigenschaften"));
        }
        EXPECT_EQ(events, c.event ? QList<int>{2} : QList<int>{});
        EXPECT_EQ(dialog->DBEditDataSource.DataSet(), nullptr);
        EXPECT_TRUE(window->isEnabled());
    }
}

// The properties button's screen tip follows the command it carries and, for documents, the
// right to edit the focused one.
TEST_F(UndoWindow, PropertiesButtonScreenTip)
{
    TDModImages images;
    TDModImages* const previous = SetDModImages(&images);
    const auto restore = qScopeGuard([previous] { SetDModImages(previous); });
    exec("UPDATE document SET state='gesperrt' WHERE docid=2");
    showDocuments();
    const struct {
        const char* action;
        int docID;
        const char* tip;
    } cases[] = {
        {"ActDocEditDB", 1, "stActDocEditDB"},
        {"ActDocEditDB", 2, "stActDocEditDB_Readonly"},
        {"ActTodoEditDB", 1, "stActTodoEditDB"},
        {"ActContactEditDB", 2, "stActContactEditDB"},
    };
    for (const auto& c : cases) {
        window->MDefaultEditDB->setDefaultAction(window->ZeAction(QString::fromLatin1(c.action)));
        window->SelectDocumentByID(c.docID);
        const TScreenTip* tip = window->MDefaultEditDBGetScreenTip();
        ASSERT_NE(tip, nullptr) << c.tip;
        EXPECT_EQ(tip->Name, QLatin1String(c.tip));
    }
}

// Several documents: the dialog gets the user's emptied replacement row, which is cancelled and
// closed afterwards; the documents stay as they were until the dialog applies values itself.
TEST_F(UndoWindow, PropertiesOfSeveralDocuments)
{
    // The user's row holds a value from before.
    archive->SelectFieldTemplate(QStringLiteral("REPLACE"), GetWinUserName(), true);
    archive->QueryFldTempl().Edit();
    archive->QueryFldTempl().FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Vorher"));
    archive->QueryFldTempl().Post();
    archive->QueryFldTempl().Close();
    select({1, 2});
    archive->QueryDoc().Edit();
    archive->QueryDoc().FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Offen"));
    window->SetDBEditDialogRunner([&](TFormDBEdit& d) {
        EXPECT_EQ(d.DBEditMode, demReplaceValues);
        EXPECT_EQ(d.DBEditDataSource.DataSet(), &archive->QueryFldTempl());
        EXPECT_EQ(archive->QueryFldTempl().State(), dsEdit);
        EXPECT_TRUE(archive->QueryFldTempl().FieldByName(QStringLiteral("name")).IsNull());
        archive->QueryFldTempl().FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Ersatz"));
        return mrOk;
    });
    window->ActDocEditDBExecute();
    // The pending edit was posted first.
    EXPECT_EQ(stored("name", 1), QStringLiteral("Offen"));
    EXPECT_EQ(stored("name", 2), QStringLiteral("Brief"));
    EXPECT_FALSE(archive->QueryFldTempl().Active());
    // The emptied and edited row was never stored.
    EXPECT_EQ(archive->Connection()
                  .ExecSQLScalar(QStringLiteral("SELECT name FROM fldtempl WHERE templatetype='REPLACE'"))
                  .toString(),
              QStringLiteral("Vorher"));
    EXPECT_EQ(dialog->DBEditDataSource.DataSet(), nullptr);
    EXPECT_EQ(list().Count(), 0);
}

// Field values written into the selected documents: the type through the archive; a document
// without the right counted and reported; a row whose post fails is cancelled, left out of the
// entry and its caption, and the walk goes on.
TEST_F(UndoWindow, EditFieldsOfTheSelection)
{
    test::ScriptedSeams& ui = archivePlace.ui;
    archivePlace.openApplDB();
    archivePlace.addDocumentType(QStringLiteral("Notiz"), QString(), "O");
    select({1, 2});
    window->DocSelectionEditFields({QStringLiteral("applname=notiz")}, true);
    EXPECT_EQ(stored("applname", 1), QStringLiteral("Notiz"));
    EXPECT_EQ(stored("applname", 2), QStringLiteral("Notiz"));
    EXPECT_EQ(list().Operation(0).Caption(), QStringLiteral("Eigenschaften von 2 Dokumenten ändern"));

    // A type that cannot be set fails the row with its other values.
    const int entriesBefore = list().Count();
    select({1, 2});
    ui.answer(mrOk);
    window->DocSelectionEditFields({QStringLiteral("applname=Unbekannt"), QStringLiteral("name=Gar nicht")}, true);
    EXPECT_EQ(storedNames(), (QStringList{"Rechnung Meier", "Brief", "Angebot"}));
    EXPECT_EQ(ui.dialogs().back().text, QStringLiteral("2 von 2 Dokumente wurde(n) nicht geändert."));
    EXPECT_EQ(list().Count(), entriesBefore);
    EXPECT_EQ(archive->QueryDoc().State(), dsBrowse);

    // Document 2 locked for editing, then failing its post.
    const struct {
        const char* sql;
        const char* value;
        const char* message;
    } cases[] = {
        {"UPDATE document SET state='gesperrt' WHERE docid=2", "Neu",
         "1 von 3 Dokumente wurde(n) nicht geändert, weil Ihnen die erforderlichen Berechtigungen fehlen."},
        {"CREATE TRIGGER kaputt BEFORE UPDATE ON document WHEN OLD.docid=2 BEGIN SELECT RAISE(ABORT, 'kaputt'); END",
         "Zweiter", "1 von 3 Dokumente wurde(n) nicht geändert."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        exec("UPDATE document SET state=NULL");
        exec(c.sql);
        showDocuments();
        // Document 4 focused but not selected: the view comes back to it.
        select({1, 2, 3}, 4);
        ui.answer(mrOk);
        const QString value = QString::fromUtf8(c.value);
        window->DocSelectionEditFields({QStringLiteral("name=") + value}, true);
        EXPECT_EQ(storedNames(), (QStringList{value, QStringLiteral("Brief"), value}));
        EXPECT_EQ(ui.dialogs().back().text, QString::fromUtf8(c.message));
        auto& entry = dynamic_cast<TEditDatasetOperationUndo&>(list().Operation(0));
        EXPECT_EQ(entry.Caption(), QStringLiteral("Eigenschaften von 2 Dokumenten ändern"));
        EXPECT_EQ(entry.DocIDs(), (QList<int>{3, 1}));
        // Document 2's old name is not offered for undo.
        EXPECT_FALSE(entry.Hint().contains(QStringLiteral("Brief"))) << entry.Hint().toStdString();
        EXPECT_EQ(archive->QueryDoc().State(), dsBrowse);
        EXPECT_EQ(archive->CurrDocID(), 4);
    }

    // Nothing to write or nothing selected: nothing happens.
    const int entries = list().Count();
    window->DocSelectionEditFields({}, true);
    view().ClearRowSelection();
    window->DocSelectionEditFields({QStringLiteral("name=X")}, true);
    EXPECT_EQ(list().Count(), entries);
}

// A failure outside a row's own writing ends the walk, but the changes already posted keep their
// undo entry and the view comes back.
TEST_F(UndoWindow, EditFieldsKeepsTheEntryWhenTheWalkBreaks)
{
    select({1, 2, 3}, 4);
    archive->OnGetActionProtect = [this](auto*, const QString&, bool& isProtected) {
        if (archive->CurrDocID() == 2)
            throw EZeError(QStringLiteral("kaputt"));
        isProtected = false;
    };
    EXPECT_THROW(window->DocSelectionEditFields({QStringLiteral("name=Neu")}, true), EZeError);
    EXPECT_EQ(storedNames(), (QStringList{"Rechnung Meier", "Brief", "Neu"}));
    ASSERT_EQ(list().Count(), 1);
    auto& entry = dynamic_cast<TEditDatasetOperationUndo&>(list().Operation(0));
    EXPECT_EQ(entry.Caption(), QStringLiteral("Eigenschaften von 1 Dokumenten ändern"));
    EXPECT_EQ(entry.DocIDs(), QList<int>{3});
    EXPECT_EQ(archive->CurrDocID(), 4);
    archive->OnGetActionProtect = [](auto*, const QString&, bool& isProtected) { isProtected = false; };
}

// In an audit-proof archive a revision-relevant field asks once per batch, never for documents
// added since the opening; No ends the walk before anything of that document is changed.
TEST_F(UndoWindow, AuditProofArchiveAsksOnce)
{
    test::ScriptedSeams& ui = archivePlace.ui;
    archive->WriteOption(QStringLiteral("WORM-Mode"), QStringLiteral("AuditProof"));
    archive->Close();
    archive->Open();
    ASSERT_TRUE(archive->HasGoBDMode());
    showDocuments();

    select({1, 2, 3});
    const size_t before = ui.dialogs().size();
    ui.answer(mrYes);
    window->DocSelectionEditFields({QStringLiteral("project=Neu")}, true);
    ASSERT_EQ(ui.dialogs().size(), before + 1);
    const TaskDialogRequest& question = ui.dialogs().back();
    EXPECT_EQ(question.title, QStringLiteral("GoBD-Modus"));
    EXPECT_EQ(question.text,
              QStringLiteral("Sie möchten revisionsrelevante Daten ändern. Bei einer späteren Dokumentenrevision "
                             "(GoBD-Prüfung) wird auf die Änderung hingewiesen. Führen Sie derartige Änderungen nur "
                             "durch, um Fehler zu korrigieren.\r\nMöchten Sie fortfahren?"));
    EXPECT_EQ(question.buttons, (TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp}));
    EXPECT_EQ(question.helpContext, 2311);
    EXPECT_EQ(question.defaultButton, TMsgDlgBtn::mbNo);
    for (int docID : {1, 2, 3})
        EXPECT_EQ(stored("project", docID), QStringLiteral("Neu"));
    EXPECT_EQ(list().Count(), 1);

    // A document added since the opening is changed without asking; No for the next one ends
    // the walk with that change and its entry kept, and without a summary.
    TDataSet& query = archive->QueryDoc();
    query.Append();
    query.FieldByName(QStringLiteral("applname")).SetAsString(QStringLiteral("Brief"));
    query.FieldByName(QStringLiteral("doctype")).SetAsString(QStringLiteral("O"));
    query.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Neu angelegt"));
    query.Post();
    const int added = archive->CurrDocID();
    // The new row's own messages in the test archive do not count.
    const size_t asked = ui.dialogs().size();
    showDocuments();
    select({1, 2, added});
    ui.answer(mrNo);
    window->DocSelectionEditFields({QStringLiteral("project=Anders"), QStringLiteral("name=Anders")}, true);
    EXPECT_EQ(ui.dialogs().size(), asked + 1);
    EXPECT_EQ(stored("project", added), QStringLiteral("Anders"));
    EXPECT_EQ(stored("project", 2), QStringLiteral("Neu"));
    ASSERT_EQ(list().Count(), 2);
    EXPECT_EQ(list().Operation(0).Caption(), QStringLiteral("Eigenschaften von 1 Dokumenten ändern"));
    exec("DELETE FROM document WHERE docid=:id", {added});
    showDocuments();
    select({1, 2, 3});
    // No revision field, no question.
    window->DocSelectionEditFields({QStringLiteral("name=Anders")}, true);
    EXPECT_EQ(ui.dialogs().size(), asked + 1);
    EXPECT_EQ(storedNames(), (QStringList{"Anders", "Anders", "Anders"}));
}

// The walk once on a server engine: a value that is no date fails in every row before it reaches
// the server; a name the server finds too long for its column in one row fails that row only.
class UndoWindowMariaDB : public UndoWindow {
protected:
    UndoWindowMariaDB() : UndoWindow(Engine::MariaDB) {}
};

TEST_F(UndoWindowMariaDB, EditFieldsOfTheSelection)
{
    test::ScriptedSeams& ui = archivePlace.ui;
    select({1, 2, 3});
    window->DocSelectionEditFields({QStringLiteral("name=Neu")}, false);
    EXPECT_EQ(storedNames(), (QStringList{"Neu", "Neu", "Neu"}));
    EXPECT_EQ(list().Operation(0).Caption(), QStringLiteral("Eigenschaften von 3 Dokumenten ändern"));
    ui.answer(mrYes);
    window->ExecuteUndo(0);
    EXPECT_EQ(storedNames(), (QStringList{"Rechnung Meier", "Brief", "Angebot"}));

    showDocuments();
    select({1, 2});
    ui.answer(mrOk);
    window->DocSelectionEditFields({QStringLiteral("receiptdate=kein Datum")}, true);
    EXPECT_EQ(ui.dialogs().back().text, QStringLiteral("2 von 2 Dokumente wurde(n) nicht geändert."));
    EXPECT_EQ(list().Count(), 0);
    EXPECT_EQ(archive->QueryDoc().State(), dsBrowse);

    exec("CREATE TRIGGER zulang BEFORE UPDATE ON document FOR EACH ROW "
         "SET NEW.name = IF(OLD.docid=2, CONCAT(NEW.name, REPEAT('x', 2000)), NEW.name)");
    const auto dropTrigger = qScopeGuard([this] { exec("DROP TRIGGER zulang"); });
    showDocuments();
    select({1, 2, 3});
    ui.answer(mrOk);
    window->DocSelectionEditFields({QStringLiteral("name=Lang")}, true);
    EXPECT_EQ(storedNames(), (QStringList{"Lang", "Brief", "Lang"}));
    EXPECT_EQ(ui.dialogs().back().text, QStringLiteral("1 von 3 Dokumente wurde(n) nicht geändert."));
    ASSERT_EQ(list().Count(), 1);
    EXPECT_EQ(dynamic_cast<TEditDatasetOperationUndo&>(list().Operation(0)).DocIDs(), (QList<int>{3, 1}));
    EXPECT_EQ(archive->QueryDoc().State(), dsBrowse);
}

}  // namespace
}  // namespace zv
