/*
 * Fills the information tabs of the properties dialog on demand and hooks itself into the dialog
 * through the extension table. InstallFormDBEditInfo enters the functions; initCombineFrame then
 * builds the link frame and the version menu, which later calls look up again by object name.
 * infoTabShow passes a shown tab to its loader. Versions, to-dos and protocol each have a flag in
 * the form's State that requests a load and is cleared once it has succeeded, so showing the tab
 * again does not repeat the query.
 */
#include "forms/form_db_edit_info.h"

#include <vector>

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QMenu>
#include <QTableView>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "archive/archive_db.h"
#include "archive/retention_periods.h"
#include "database/application/appl_database.h"
#include "database/dataaccess/dataset.h"
#include "forms/form_db_edit.h"
#include "forms/form_db_edit_extensions.h"
#include "forms/form_db_edit_main_window.h"
#include "forms/frame_combine_grid.h"
#include "forms/layout_panel.h"
#include "forms/ze_action.h"
#include "foundation/common_helpers.h"
#include "foundation/task_message_dlg.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"

namespace zv {

namespace {

constexpr int kHelpDocVers = 2200;
constexpr int kHelpRetention = 5916;
// The protocol shows at most this many text lines per cell.
constexpr int kProtocolCellLines = 4;

// The version commands of the menu, in groups that a separator ends.
const std::vector<std::vector<const char*>> kVersionActionGroups{
    {"ActDocVersNew", "ActDocVersEditDB"}, {"ActDocVersOpen", "ActDocVersPreview", "ActDocVersDelete"}};

// The to-do filter compares this text with the column's text. Case does not matter there, but the
// braces do.
QString guidText(const QUuid& guid)
{
    return guid.toString(QUuid::WithBraces).toUpper();
}

// The flag is cleared after the query, so an exception leaves it set and the next showing of the
// tab reads again.
void showVersions(TFormDBEdit& form, TArchiveDB& archive)
{
    if (!form.State.FMustUpdateDocVers)
        return;
    {
        WaitCursor wait;
        archive.SelectDocVersions(archive.CurrDocID(), nullptr);
    }
    form.State.FMustUpdateDocVers = false;
}

// No State flag is tested here: each showing of the tab resets the combination mode and calls
// LoadData.
void showLinks(TFormDBEdit& form)
{
    TFrameCombineGrid* frame = FormDBEditCombineFrame(form);
    if (!frame)
        return;
    frame->SetCombinationMode(edcmNone);
    frame->LoadData();
}

void showTodos(TFormDBEdit& form, TArchiveDB& archive)
{
    if (!form.State.FMustUpdateTodo)
        return;
    IFormDBEditMainWindow* mainWindow = FormDBEditMainWindow();
    QTableView* view = form.cxDBGridToDo;
    WaitCursor wait;
    view->setUpdatesEnabled(false);
    // Turns painting on again on every way out, including the early return below and an exception.
    const auto resume = qScopeGuard([view] { view->setUpdatesEnabled(true); });
    if (mainWindow) {
        // The connection makes its own model; our filter goes on top of it.
        if (auto* filter = qobject_cast<TTodoFilterModel*>(view->model())) {
            // The filter of an earlier load is taken off before the main window sets up the view,
            // otherwise filters would pile up on each other. The view gets the source model back
            // first, so that it never refers to the deleted filter.
            view->setModel(filter->sourceModel());
            delete filter;
        }
        mainWindow->SchedulerGridSetGridView(view);
        TApplDatabase* applDB = form.Databases().applDB;
        mainWindow->SchedulerGridSetActive(applDB && applDB->GetConnected());
    }
    QAbstractItemModel* source = view->model();
    if (!source || source->columnCount() == 0)
        return;  // no columns yet: tried again at the next showing of the tab
    // The view is the parent, which frees the filter with the view if no later load replaces it.
    auto* filter = new TTodoFilterModel(view);
    filter->setSourceModel(source);
    // Without its GUID columns the filter passes no row, so the view never shows the to-dos of
    // other documents; the tab tries again at its next showing.
    view->setModel(filter);
    // The result is false when one of the GUID columns is missing; the flag then stays set and the
    // next showing tries again.
    if (filter->SetDocumentFilter(guidText(archive.DBGuid()), guidText(DocIDToGuid(archive.CurrDocID()))))
        form.State.FMustUpdateTodo = false;
}

void showProtocol(TFormDBEdit& form, TArchiveDB& archive)
{
    // The comparison relies on the order of the mode enumeration: modes after demSceyeScan load no
    // protocol, and their flag stays set.
    if (!form.State.FMustUpdatePrtcl || form.DBEditMode > demSceyeScan)
        return;
    {
        WaitCursor wait;
        archive.SelectProtocol(archive.CurrDocID());
    }
    QTableView* grid = form.cxDBGridDocPrtcl;
    grid->setWordWrap(true);
    QHeaderView* rows = grid->verticalHeader();
    // The limit caps the automatic row height set next. With a line spacing of 15 pixels a row
    // grows to at most 4 * 15 + 6 = 66 pixels, however long its text is.
    rows->setMaximumSectionSize(kProtocolCellLines * grid->fontMetrics().lineSpacing() + 6);
    rows->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid->resizeColumnsToContents();
    form.State.FMustUpdatePrtcl = false;
}

// Without a connected archive nothing is read and no flag is touched, so the tab loads at a later
// showing once there is a connection. Other tabs fall through without effect.
void infoTabShow(TFormDBEdit& form, QWidget* tab)
{
    TArchiveDB* archive = form.Databases().archive;
    if (!archive || !archive->GetConnected())
        return;
    if (tab == form.TabShDocVers)
        showVersions(form, *archive);
    else if (tab == form.TabShCombine)
        showLinks(form);
    else if (tab == form.TabShToDo)
        showTodos(form, *archive);
    else if (tab == form.TabShProtocol)
        showProtocol(form, *archive);
}

// Without an archive only the version menu is made, and FormDBEditCombineFrame then finds no
// frame. Those who use the frame must therefore accept null.
void initCombineFrame(TFormDBEdit& form)
{
    if (TArchiveDB* archive = form.Databases().archive) {
        auto* frame = new TFrameCombineGrid(*archive, form.TabShCombine);
        if (!form.TabShCombine->layout()) {
            auto* layout = new QVBoxLayout(form.TabShCombine);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        form.TabShCombine->layout()->addWidget(frame);
        frame->SetHostFormName(QStringLiteral("FormDBEdit"));
        frame->InitializeFrame();
    }

    auto* menu = new QMenu(&form);
    // PopupMenuDocVer finds the menu by this name, so both places must be changed together.
    menu->setObjectName(QStringLiteral("PopupMenuDocVer"));
    QTableView* versions = form.cxDBGridDocVers;
    versions->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is refilled at each request, so it reflects the commands and states of that moment.
    // With the form as context object the connection ends when the form is destroyed.
    QObject::connect(versions, &QWidget::customContextMenuRequested, &form, [&form, versions](const QPoint& at) {
        QMenu* popup = nullptr;
        RunControlHandler([&] { popup = PopupMenuDocVer(form); });
        // For a scroll area such as the table view Qt reports the position in viewport
        // coordinates, hence the mapping through the viewport and not through the view.
        if (popup)
            popup->popup(versions->viewport()->mapToGlobal(at));
    });
    QObject::connect(versions, &QAbstractItemView::doubleClicked, &form, [] {
        IFormDBEditMainWindow* mainWindow = FormDBEditMainWindow();
        if (!mainWindow)
            return;
        // The key state is read at the double click itself: with Alt the version's data is edited,
        // without it the version is opened.
        const bool alt = QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier);
        RunControlHandler([mainWindow, alt] {
            mainWindow->ExecuteAction(alt ? QStringLiteral("ActDocVersEditDB") : QStringLiteral("ActDocVersOpen"));
        });
    });
}

void retentionInfoLinkClick(TFormDBEdit& form)
{
    TArchiveDB* archive = form.Databases().archive;
    if (!archive)
        return;
    // The values come from the edit fields, so the message shows what is entered now, even before
    // it is saved. The same category text is displayed and used to look up the period.
    const QString category = form.GetEditFieldValue(QStringLiteral("category"));
    const QString text = LoadResString(rsInfoReceiptDate) + QStringLiteral(": ")
        + form.GetEditFieldValue(QStringLiteral("receiptdate")) + QStringLiteral("\r\n")
        + LoadResString(rsInfoCategory) + QStringLiteral(": ") + category + QStringLiteral("\r\n")
        + LoadResString(rsInfoRetentionPeriod) + QStringLiteral(": ") + archive->RetentionPeriods().PeriodText(category);
    MessageDlgTitled(&form, LoadResString(rsInfoRetentionTitle), text, TMsgDlgType::mtInformation,
                     {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpRetention);
}

}  // namespace

// Compares the Qt::UserRole data, not the visible heading, and with case. The first match wins if
// a name occurs twice.
int ModelColumnByName(const QAbstractItemModel& model, const QString& name)
{
    for (int column = 0; column < model.columnCount(); ++column)
        if (model.headerData(column, Qt::Horizontal, Qt::UserRole).toString() == name)
            return column;
    return -1;
}

bool TTodoFilterModel::SetDocumentFilter(const QString& archiveGuid, const QString& documentGuid)
{
    QAbstractItemModel* source = sourceModel();
    if (!source)
        return false;
    const int dbGuid = ModelColumnByName(*source, QStringLiteral("tvTodoColumndbguid"));
    const int fkGuid = ModelColumnByName(*source, QStringLiteral("tvTodoColumnfkguid"));
    const bool found = dbGuid >= 0 && fkGuid >= 0;
    // Both columns are stored or neither. With one column found at 2 and the other missing, both
    // become -1, which is why filterAcceptsRow needs to test only one of them.
    m_dbGuidColumn = found ? dbGuid : -1;
    m_fkGuidColumn = found ? fkGuid : -1;
    m_archiveGuid = archiveGuid;
    m_documentGuid = documentGuid;
    // Must follow the four assignments, because the rows are tested again with the new columns and
    // GUIDs.
    invalidateFilter();
    return found;
}

bool TTodoFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_dbGuidColumn < 0)
        return false;
    const QAbstractItemModel* source = sourceModel();
    const auto text = [&](int column) { return source->index(sourceRow, column, sourceParent).data().toString(); };
    return text(m_dbGuidColumn).compare(m_archiveGuid, Qt::CaseInsensitive) == 0
        && text(m_fkGuidColumn).compare(m_documentGuid, Qt::CaseInsensitive) == 0;
}

TFrameCombineGrid* FormDBEditCombineFrame(TFormDBEdit& form)
{
    return form.TabShCombine ? form.TabShCombine->findChild<TFrameCombineGrid*>(QStringLiteral("FrameCombineGrid"))
                             : nullptr;
}

QMenu* PopupMenuDocVer(TFormDBEdit& form)
{
    auto* menu = form.findChild<QMenu*>(QStringLiteral("PopupMenuDocVer"));
    if (!menu)
        return nullptr;
    // Clearing deletes the actions that the menu owns, such as the old separators. Actions that
    // belong to another object are merely taken out and can be added again.
    menu->clear();
    IFormDBEditMainWindow* mainWindow = FormDBEditMainWindow();
    if (mainWindow) {
        for (const std::vector<const char*>& group : kVersionActionGroups) {
            bool added = false;
            for (const char* name : group)
                if (TZeAction* action = mainWindow->DocVersAction(QLatin1String(name))) {
                    menu->addAction(action);
                    added = true;
                }
            // A group without any available command leaves no stray separator behind.
            if (added)
                menu->addSeparator();
        }
        // Runs on every opening, so that the commands are enabled or disabled for the present
        // state before the menu appears.
        mainWindow->DocVersEnableActions();
    }
    menu->addAction(form.PopupMenuDocVersHelp);
    return menu;
}

// Has to run before the dialog calls these extension points. Entries set here replace earlier
// ones, while other members of the table keep their values.
void InstallFormDBEditInfo()
{
    TFormDBEditExtensions& extensions = FormDBEditExtensions();
    extensions.InitCombineFrame = &initCombineFrame;
    extensions.InfoTabShow = &infoTabShow;
    extensions.CloseCombineData = [](TFormDBEdit& form) {
        // Only loaded data is closed, so a dialog whose link tab was never shown has nothing to do
        // here.
        if (TFrameCombineGrid* frame = FormDBEditCombineFrame(form); frame && frame->DataLoaded())
            frame->CloseData();
    };
    extensions.FinalizeCombineFrame = [](TFormDBEdit& form) {
        if (TFrameCombineGrid* frame = FormDBEditCombineFrame(form))
            frame->FinalizeFrame();
    };
    extensions.RetentionInfoLinkClick = &retentionInfoLinkClick;
    extensions.Actions[QStringLiteral("PopupMenuDocVersHelpClick")] = [](TFormDBEdit&) {
        ShowHelpContext(kHelpDocVers);
    };
}

}  // namespace zv
