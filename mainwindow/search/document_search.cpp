/*
 * Turns the filled controls of a search panel into a WHERE clause and runs it on the archive's
 * document query. ActSearchExecuteSteps picks the road by data source, asks the window for the
 * clause and hands it back to the window to execute; ExecuteDocumentSearchSteps does the work on
 * archive and grid. Conditions are collected in one string, each ending in " AND ", and the tail
 * is trimmed once at the end. The two globals carry timing and first-run state across searches.
 */
#include "mainwindow/search/document_search.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTime>

#include "archive/archive_db.h"
#include "archive/contact_db.h"
#include "archive/fulltext_retrieval.h"
#include "database/sql_clauses.h"
#include "database/sql_helpers.h"
#include "forms/checked_date_edit.h"
#include "forms/layout_controls.h"
#include "forms/layout_panel.h"
#include "foundation/common_helpers.h"
#include "foundation/date_text.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "mainwindow/grid/grid_table_view.h"
#include "mainwindow/grid/main_grid.h"
#include "mainwindow/search/main_datasource.h"
#include "mainwindow/search/stored_search.h"

namespace zv {

quint32 statisticActSearchExecuteTime = 0;
bool FirstActSearchExecute = true;

namespace {

const QString kAnd = QStringLiteral(" AND ");

bool isLabel(const QWidget* control)
{
    switch (LayoutControlKind(control)) {
    case TLayoutControlKind::Label:
    case TLayoutControlKind::FieldCaption:
    case TLayoutControlKind::FieldText: return true;
    default: return false;
    }
}

// The full-text field's document condition, with the index's messages shown below the field.
// An index error goes to the central error routine; the rest of the panel is still searched.
void appendFullText(QString& where, const QString& text, const TSearchWhereSources& s)
{
    if (s.status)
        s.status(SafeFormat(LoadResString(rsSearchFtiStatus), {text}) + QStringLiteral("..."));
    // The status text is already set when the index is asked. An exception here adds no condition,
    // so the search then runs without the full-text restriction.
    try {
        QStringList messages;
        const QString condition = s.archive->FullTextRetrieval().GetDocuments(text, &messages);
        if (!condition.isEmpty())
            where += condition + kAnd;
        if (!messages.isEmpty() && s.showMessages)
            s.showMessages(s.fullTextEdit, messages.join(QLatin1Char('\n')).trimmed());
    } catch (const std::exception& error) {
        ShowErrorMessage(ErrorMessageOf(error));
    }
}

// A date picker's condition: from its date on, or, as the second picker of a field, up to and
// including its date.
void appendDate(QString& where, const QList<QWidget*>& controls, qsizetype index, const QString& fieldName)
{
    // The cast is used unchecked: index must point at a control of kind DatePicker, which the
    // caller's switch ensures.
    const auto* picker = qobject_cast<const TDateTimePicker*>(controls.at(index));
    if (!picker->Checked())
        return;
    // Any earlier picker with the same field name makes this one the upper bound, whether or not
    // that picker is checked. With only the second one checked, the result is an open range up to
    // its date.
    bool upperBound = false;
    for (qsizetype i = 0; i < index && !upperBound; ++i)
        upperBound = qobject_cast<const TDateTimePicker*>(controls.at(i))
            && IsLayoutComponent(controls.at(i))
            && ControlShortHint(controls.at(i)).compare(fieldName, Qt::CaseInsensitive) == 0;
    // The upper bound is midnight of the next day with " < ", so rows with a time on the last day
    // still match: 31 March gives a limit of 1 April 00:00.
    const QDate date = upperBound ? picker->Date().addDays(1) : picker->Date();
    where += fieldName + (upperBound ? QStringLiteral(" < ") : QStringLiteral(" >= "))
        + SqlDateLiteral(QDateTime(date, QTime(0, 0))) + kAnd;
}

}  // namespace

QString BuildSearchWhere(const TLayoutPanel& panel, const TSearchWhereSources& s)
{
    TAdaptableDatabase* database = nullptr;
    TDataSet* dataSet = nullptr;
    switch (panel.LayoutDataSource) {
    case ldsDocument:
        if (s.archive) {
            database = s.archive;
            dataSet = &s.archive->QueryDoc();
        }
        break;
    case ldsContact:
        if (s.contactDB) {
            database = s.contactDB;
            dataSet = &s.contactDB->QueryContact();
        }
        break;
    }
    // Reached with null when the panel's source was not supplied; the empty result then reads as a
    // search for all rows.
    if (!database)
        return {};
    // A failed search may leave the document query closed, without the fields the controls
    // name: a search without rows brings them back, so no filled control is silently dropped.
    if (!dataSet->Active() && panel.LayoutDataSource == ldsDocument)
        s.archive->SearchDocuments(QStringLiteral("WHERE docid=0"));
    if (!dataSet->Active())
        throw EZeError(LoadResString(rsSearchQueryClosed));
    const TDBDriver driver = database->DBDriver();

    // The full-text field goes in front, so its condition comes first in the clause.
    QList<QWidget*> controls;
    if (s.fullTextEdit)
        controls << s.fullTextEdit;
    controls += panel.Controls();

    QString where = QStringLiteral("WHERE ");
    for (qsizetype i = 0; i < controls.size(); ++i) {
        QWidget* control = controls.at(i);
        // A field with text is finished here; an empty, hidden or disabled one falls through to
        // the general checks below.
        if (control == s.fullTextEdit && s.archive && !control->isHidden() && control->isEnabled()) {
            const QString text = GetControlText(control);
            if (!text.isEmpty()) {
                appendFullText(where, text, s);
                continue;
            }
        }
        if (!IsLayoutComponent(control) || isLabel(control))
            continue;
        const QString fieldName = ControlShortHint(control);
        TField* field = dataSet->FindField(fieldName);
        if (!field)
            continue;

        switch (LayoutControlKind(control)) {
        case TLayoutControlKind::DatePicker: appendDate(where, controls, i, fieldName); continue;
        case TLayoutControlKind::CheckBox:
        case TLayoutControlKind::DBCheckBox: {
            const auto* box = qobject_cast<const QCheckBox*>(control);
            if (!box || !box->isChecked())
                continue;
            if (fieldName.compare(QLatin1String("username"), Qt::CaseInsensitive) == 0)
                where += QStringLiteral("username = ") + QuotedSqlStr(s.userName, driver) + kAnd;
            else
                where += fieldName + QStringLiteral(" = ") + QuotedSqlStr(QStringLiteral("T"), driver) + kAnd;
            continue;
        }
        default: break;
        }
        const QString text = GetControlText(control);
        // No kAnd is added, unlike in the branches above: the database's condition has to bring
        // its own trailing " AND ", or the next one would run into it.
        if (!text.trimmed().isEmpty())
            where += database->CreateSearchStrForField(field, text, true, true);
    }

    if (s.addNavigatorWhere && s.navigatorWhere)
        where += s.navigatorWhere();
    // Cuts the tail left by the last condition: "WHERE a = 1 AND " becomes "WHERE a = 1".
    TrimWhereClauseEnd(where);
    return where;
}

QString ProjectConditionOf(TArchiveDB* archive, const QString& navigatorText)
{
    if (!archive || navigatorText.isEmpty())
        return {};
    QString condition = archive->CreateSearchStrForField(archive->QueryDoc().FindField(QStringLiteral("project")),
                                                         navigatorText, true, true);
    TrimWhereClauseEnd(condition);
    return condition;
}

// With dropDownCount 3 and the list a, b, c, the text "B" gives b, a, c, keeping the old spelling,
// and "d" gives d, a, b. One call drops at most one entry, so a list that is already too long does
// not shrink to the limit.
void RememberRecentText(QStringList& list, const QString& text, int dropDownCount)
{
    if (text.trimmed().isEmpty())
        return;
    qsizetype at = -1;
    for (qsizetype i = 0; i < list.size() && at < 0; ++i)
        if (list.at(i).compare(text, Qt::CaseInsensitive) == 0)
            at = i;
    if (at == 0)
        return;
    if (at > 0) {
        list.move(at, 0);
        return;
    }
    if (!list.isEmpty() && list.size() >= dropDownCount)
        list.removeLast();
    list.prepend(text);
}

bool SearchCommandEnabled(TZeMainDatasource source, bool archiveConnected, bool schedulerActive,
                          bool contactConnected, bool forDocAndContact)
{
    switch (source) {
    case zedsDoc:
    case zedsArch:
    case zedsTrash: return archiveConnected;
    case zedsTodo: return !forDocAndContact && schedulerActive;
    case zedsCont: return contactConnected;
    case zedsNone: return false;
    }
    // Reached only by a value outside the enumerators, since every case above returns.
    return false;
}

void ActSearchExecuteSteps(IDocumentSearchWindow& window, bool fromReset)
{
    // Guards against re-entry: a command arriving while a search is still running is dropped, not
    // queued.
    if (window.ActSearchIsExecuting())
        return;
    const bool first = FirstActSearchExecute;
    const auto timeLine = [](const QString& text) { StartLogList.append(TimeToText(QTime::currentTime()) + text); };
    if (first)
        timeLine(QStringLiteral(" TFormZeMain.ActSearchExecuteExecute..."));
    window.SetActSearchIsExecuting(true);
    // Runs on exceptions too, so a failed search cannot leave the busy flag set and block every
    // later one.
    const auto done = qScopeGuard([&window] {
        window.SetActSearchIsExecuting(false);
        FirstActSearchExecute = false;
    });
    window.StopSearchTimer();

    const TZeMainDatasource source = window.SearchDatasource();
    // A reset ignores the key, since adding to the shown rows would keep the old result.
    const bool add = !fromReset && window.SearchAddKeyHeld();
    const auto infoText = [](const QString& where) {
        return LoadResString(where.isEmpty() ? rsMainDsSearchAll : rsSearchResult);
    };
    switch (source) {
    case zedsDoc:
    case zedsArch:
    case zedsTrash: {
        window.RememberFulltextSearchText();
        QElapsedTimer ticks;
        ticks.start();
        // The clock already runs here, so the statistic covers building the clause, including the
        // full-text lookup, as well as the search. If either raises, the previous figure stays.
        const QString where = window.BuildDocumentSearchWhere();
        window.ExecuteDocumentSearch(where, infoText(where), add, true, nullptr);
        statisticActSearchExecuteTime = quint32(ticks.elapsed());
        break;
    }
    case zedsTodo: window.SearchScheduler(); break;
    case zedsCont: {
        const QString where = window.BuildContactSearchWhere();
        window.ExecuteContactSearch(where, infoText(where), add);
        break;
    }
    case zedsNone: break;
    }
    if (first)
        timeLine(QStringLiteral(" ...TFormZeMain.ActSearchExecuteExecute"));
}

void ExecuteDocumentSearchSteps(IDocumentSearchWindow& window, const QString& sqlWhere, const QString& infoText,
                                bool addToCurrentSearch, bool storeSearch, const TStoredSearch* jumpPriorNext)
{
    TArchiveDB* archive = window.SearchArchive();
    TMainGrid* grid = window.SearchGrid();
    if (!archive || !grid)
        return;
    // Has to come before the search, which replaces the rows the focused key is read from.
    grid->RememberSelectedDocID();
    archive->QueryDocCheckBrowseState(dsoPost);
    window.SetSearchInfoDoc(infoText);

    QString condition = sqlWhere;
    if (addToCurrentSearch) {
        QString added = sqlWhere.trimmed();
        // The keyword is cut off, as the rest is ORed into an existing clause: "WHERE docid=7"
        // contributes "docid=7".
        if (added.startsWith(QLatin1String("WHERE"), Qt::CaseInsensitive))
            added = added.mid(5).trimmed();
        // Nothing added widens the search to every row.
        condition = added.isEmpty() ? QString() : GetWhereClause(AppendOrToWhere(archive->QueryDoc().SQL(), added));
    }

    // A refused search shows its error and brings the last search back: nothing to store then.
    bool searched = true;
    {
        TGridTableView& view = grid->tvDocument();
        // The focus and selection handling runs once, after the new rows are selected.
        const QSignalBlocker detached(view);
        view.BeginUpdate();
        {
            // The inner block ends the update before a row is focused below, and also when the
            // search raises.
            const auto endUpdate = qScopeGuard([&view] { view.EndUpdate(); });
            searched = archive->SearchDocuments(condition);
        }
        // Still under the signal blocker, so moving the focus emits nothing from the view; the two
        // window calls after the block do that handling once. Without a jump target, -1 stands for
        // the id remembered above.
        grid->SelectDocumentByID(jumpPriorNext ? GuidToDocID(jumpPriorNext->SelectedGuid) : -1);
    }
    window.GridTableViewSelectionChanged();
    window.NewGridRecordSelected();
    // Stores the combined condition and not sqlWhere, so an added search is recorded with the rows
    // it was added to.
    if (storeSearch && searched)
        window.StoreSearch(condition);
    window.ClearPreviewCurrID();
}

}  // namespace zv
