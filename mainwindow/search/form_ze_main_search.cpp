// The main window's road from the search panel to the grid: the search command and its
// enabling, the conditions of the panels and of the navigator, the document and contact
// searches, the search history and the full-text field's recent texts.

#include <QCompleter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStringListModel>
#include <QTimer>

#include "archive/archive_db.h"
#include "archive/contact_db.h"
#include "database/application/appl_database.h"
#include "database/record_routines.h"
#include "forms/layout_panel.h"
#include "forms/ze_action.h"
#include "foundation/common_helpers.h"
#include "foundation/platform/accounts.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "mainwindow/databases/grid_columns.h"
#include "mainwindow/grid/grid_table_view.h"
#include "mainwindow/grid/main_grid.h"
#include "mainwindow/search/document_search.h"
#include "mainwindow/search/stored_search.h"
#include "mainwindow/shell/form_ze_main.h"
#include "mainwindow/shell/main_actions.h"

namespace zv {

// The reset command may arrive as the sender here too. It is told apart by its object name, and a
// null sender or any other sender counts as a plain search. The steps themselves get only the
// window and this flag.
void TFormZeMain::ActSearchExecuteExecute(QObject* sender)
{
    const bool fromReset = sender && sender->objectName() == QLatin1String("ActSearchReset");
    ActSearchExecuteSteps(*this, fromReset);
}

namespace {

// The enabling of search commands by the shown source; a failure goes to the window's
// update-error path with the handler's name.
void updateSearchCommands(TFormZeMain& window, const char* handler, bool forDocAndContact,
                          std::initializer_list<const char*> actions)
{
    // While the window is hidden or the application is shutting down, the commands keep their last
    // state and no database is asked.
    if (!window.isVisible() || QCoreApplication::closingDown())
        return;
    try {
        // The archive may be null; it then counts as not connected instead of being dereferenced.
        const TArchiveDB* archive = window.GridColumns().Archive;
        // The scheduler's storage comes with the scheduler; until then it is never active.
        const bool enabled = SearchCommandEnabled(window.SearchDatasource(), archive && archive->GetConnected(),
                                                  false, window.ContactDBConnected(), forDocAndContact);
        // One decision serves the whole list, so the commands passed together get the same state.
        // A name that the action list does not know is skipped.
        for (const char* name : actions)
            if (QAction* action = window.MainActionList->Find(QString::fromLatin1(name)))
                action->setEnabled(enabled);
    } catch (const std::exception& error) {
        window.ActionUpdateError(QString::fromLatin1(handler), error);
    }
}

}  // namespace

// The plain search passes false for forDocAndContact, while the empty and last-added searches
// below pass true. SearchCommandEnabled gets that flag along with the shown source and the
// connection states.
void TFormZeMain::ActSearchExecuteUpdate()
{
    updateSearchCommands(*this, "ActSearchExecuteUpdate", false, {"ActSearchExecute"});
}

void TFormZeMain::ActSearchDocAndContactUpdate()
{
    updateSearchCommands(*this, "ActSearchDocAndContactUpdate", true, {"ActSearchEmpty", "ActSearchLastAdded"});
}

// Collects what the condition builder needs from the window and hands it to the free function of
// the same name. The callbacks capture this window, so they must not be kept beyond its lifetime.
QString TFormZeMain::BuildSearchWhere(const TLayoutPanel& panel)
{
    TSearchWhereSources sources;
    sources.archive = m_gridColumns->Archive;
    sources.contactDB = m_gridColumns->ContactDB;
    // The panel is recognised by its address, not by its contents. Only the document panel brings
    // in the full-text field and the navigator; for the contact panel these members keep their
    // defaults. The navigator's condition is passed as a function, so it is worked out only if the
    // builder calls it.
    if (&panel == LayoutPanelSearchFields) {
        sources.fullTextEdit = EditFTI;
        sources.addNavigatorWhere = !m_projectSearchField;
        sources.navigatorWhere = [this] { return GetProjectNavigatorWhere(); };
    }
    sources.userName = GetWinUserName();
    sources.status = [this](const QString& text) { WriteStatusBar(text, false, false, true); };
    // The message appears directly under the field it concerns: the point (0, height) is the
    // field's lower left corner, turned into screen coordinates, and the popup is as wide as the
    // field.
    sources.showMessages = [this](QWidget* edit, const QString& text) {
        THintPopupRequest request{text};
        request.width = edit->width();
        request.screenPosition = edit->mapToGlobal(QPoint(0, edit->height()));
        ShowHintPopup(request);
    };
    // The namespace qualifier is needed, because the bare name would find the member function
    // being defined here and not the free one.
    return zv::BuildSearchWhere(panel, sources);
}

QString TFormZeMain::BuildDocumentSearchWhere()
{
    return BuildSearchWhere(*LayoutPanelSearchFields);
}

QString TFormZeMain::BuildContactSearchWhere()
{
    return BuildSearchWhere(*LayoutPanelSearchContact);
}

// With the exact-search option checked, the configured exact character is passed on as a suffix
// for the navigator's text. A missing action counts as unchecked and gives an empty suffix.
QString TFormZeMain::GetProjectNavigatorWhere()
{
    const QAction* exact = MainActionList->Find(QStringLiteral("ActProjectExactSearchOpt"));
    const QString suffix =
        exact && exact->isChecked() ? QString(ConfigurationOrDefaults().SearchExactChar) : QString();
    return ProjectConditionOf(m_gridColumns->Archive, ProjectNavigatorSearchText(suffix));
}

// The navigator's entries come with the navigator; until then nothing is selected.
QString TFormZeMain::ProjectNavigatorSearchText(const QString&) const
{
    return {};
}

void TFormZeMain::ExecuteDocumentSearch(const QString& sqlWhere, const QString& infoText, bool addToCurrentSearch,
                                        bool storeSearch, const TStoredSearch* jumpPriorNext)
{
    ExecuteDocumentSearchSteps(*this, sqlWhere, infoText, addToCurrentSearch, storeSearch, jumpPriorNext);
}

// The contact search always replaces the shown contacts: it takes the add flag and leaves it.
void TFormZeMain::ExecuteContactSearch(const QString& where, const QString& infoText, bool)
{
    TContactDB* contacts = m_gridColumns->ContactDB;
    if (!contacts)
        return;
    // A contact still being edited is posted before the search replaces the rows. An exception
    // from that step leaves before the information text changes and before the view is locked.
    FinishDataSetEdit(&contacts->QueryContact(), dsoPost);
    SetSearchInfoContact(infoText);
    TGridTableView& view = m_mainGrid->tvContact();
    view.BeginUpdate();
    // The guard pairs BeginUpdate with EndUpdate even when the search raises; otherwise the view
    // would stay locked.
    const auto endUpdate = qScopeGuard([&view] { view.EndUpdate(); });
    contacts->SearchContacts(where);
}

// Records the search together with the archive's file name, the information text, the last
// selected document and the source. Without an archive the file name is empty. AddSearch may
// return null, and then nothing more is stored; otherwise the panel's field values and the
// navigator text are filled into the new entry.
void TFormZeMain::StoreSearch(const QString& sqlWhere)
{
    const TArchiveDB* archive = m_gridColumns->Archive;
    TStoredSearch* entry = StoredSearchList().AddSearch(archive ? archive->DBFileName() : QString(), MainGridInfo.SearchInfoDoc,
                                                        StoredSearchHint(), sqlWhere,
                                                        DocIDToGuid(m_mainGrid->LastSelectedDocID()),
                                                        m_currMainDatasource);
    if (!entry)
        return;
    GetLayoutPanelValues(*LayoutPanelSearchFields, entry->FieldValues);
    entry->NavigatorText = ProjectNavigatorSearchText({});
}

// With ProjectPreselect on, "all" means all documents that meet the navigator's condition, and the
// information text says so.
void TFormZeMain::SearchAllDocuments()
{
    QString where;
    QString info;
    if (ConfigurationOrDefaults().ProjectPreselect) {
        where = GetProjectNavigatorWhere();
        info = LoadResString(rsSearchAllOfProject);
    } else {
        info = LoadResString(rsMainDsSearchAll);
    }
    // The navigator supplies a bare condition, so the keyword is added here: "a = 1" becomes
    // "WHERE a = 1". An empty condition must stay empty, since a lone WHERE would be invalid SQL.
    if (!where.isEmpty())
        where.prepend(QStringLiteral("WHERE "));
    // The result replaces the current one, and the search is not put into the history.
    ExecuteDocumentSearch(where, info, false, false, nullptr);
}

// Creates the completer on first use and returns its string list on later calls. Both the
// completer and its model are children of the edit field and go with it.
QStringListModel* TFormZeMain::ftiLookupItems()
{
    QCompleter* completer = EditFTI->completer();
    if (!completer) {
        completer = new QCompleter(new QStringListModel(EditFTI), EditFTI);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        EditFTI->setCompleter(completer);
    }
    // Gives null when a completer set elsewhere uses another kind of model; the caller then
    // remembers nothing.
    return qobject_cast<QStringListModel*>(completer->model());
}

void TFormZeMain::RememberFulltextSearchText()
{
    // An unset property reads as false, so remembering is off unless the field is marked for it.
    // Trimming serves only this emptiness test; the text is remembered as typed.
    if (!EditFTI->property("IncrementalSearch").toBool() || EditFTI->text().trimmed().isEmpty())
        return;
    QStringListModel* model = ftiLookupItems();
    if (!model)
        return;
    // The model hands out a copy of its list, so the changed list has to be written back for the
    // completer to offer it.
    QStringList texts = model->stringList();
    RememberRecentText(texts, EditFTI->text(), ConfigurationOrDefaults().DropDownCount);
    model->setStringList(texts);
}

bool TFormZeMain::SearchAddKeyHeld() const
{
    // Asks for the keys held at this moment. The plain keyboardModifiers call would report the
    // state of the last event received, which can be out of date when a search starts from a
    // timer.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

void TFormZeMain::StopSearchTimer()
{
    TimerSearch->stop();
}

void TFormZeMain::SearchScheduler()
{
    if (TApplDatabase* appl = m_gridColumns->ApplDB)
        appl->SearchScheduler();
}

// May return null when no archive is set, so callers have to test it.
TArchiveDB* TFormZeMain::SearchArchive()
{
    return m_gridColumns->Archive;
}

}  // namespace zv
