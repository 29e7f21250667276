// The main window's properties command: the properties dialog on the selected documents (the
// record of one document, or the user's row of replacement values for several), the screen tip
// of its ribbon button, and the wiring of the edit commands.

#include <QAction>
#include <QEvent>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScopeGuard>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "archive/operation_undo.h"
#include "database/dataaccess/dataset.h"
#include "forms/form_db_edit.h"
#include "forms/ze_action.h"
#include "foundation/platform/accounts.h"
#include "foundation/res_text.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui/image_lists.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "mainwindow/databases/grid_columns.h"
#include "mainwindow/grid/grid_table_view.h"
#include "mainwindow/grid/main_grid.h"
#include "mainwindow/selection/selection_helpers.h"
#include "mainwindow/shell/form_ze_main.h"

namespace zv {

ZV_RESTEXT(rsEditDBRecordChanged, "Der Dokumentdatensatz wurde zwischenzeitlich gewechselt.");
ZV_RESTEXT(rsEditDBUndoDocument, "Dokument");
ZV_RESTEXT(rsEditDBUndoProperties, "Eigenschaften");
ZV_RESTEXT(rsEditDBDataModified, "Datensatz bearbeitet");
ZV_RESTEXT(rsEditDBLastEvents, "Letzte Ereignisse");

namespace {

const QString kLastRemark = QStringLiteral("lastremark");

QString fieldText(TDataSet& dataSet, const QString& name)
{
    const TField* field = dataSet.FindField(name);
    return field ? field->AsString() : QString();
}

// Shows the button's screen tip, as the window chooses it, in place of its plain tooltip.
class ScreenTipFilter final : public QObject {
public:
    ScreenTipFilter(TFormZeMain& window, QObject* parent) : QObject(parent), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip)
            return QObject::eventFilter(watched, event);
        const TScreenTip* tip = m_window.MDefaultEditDBGetScreenTip();
        const auto* help = static_cast<QHelpEvent*>(event);
        if (tip)
            QToolTip::showText(help->globalPos(),
                               QStringLiteral("<b>%1</b><br>%2").arg(tip->Header.toHtmlEscaped(),
                                                                     tip->Description.toHtmlEscaped()));
        else
            QToolTip::hideText();
        return true;
    }

private:
    TFormZeMain& m_window;
};

}  // namespace

void TFormZeMain::wireEditCommands()
{
    if (TZeAction* undo = ZeAction(QStringLiteral("ActEditUndo"))) {
        undo->SetHandler([this] { ActEditUndoExecute(); });
        connect(undo, &QAction::hovered, this, [this] { ActEditUndoHint(); });
        MEditUndo = new QToolButton(this);
        MEditUndo->setObjectName(QStringLiteral("MEditUndo"));
        MEditUndo->setDefaultAction(undo);
        PopupEditUndo = new QMenu(this);
        PopupEditUndo->setObjectName(QStringLiteral("PopupEditUndo"));
        MEditUndo->setMenu(PopupEditUndo);
        MEditUndo->setPopupMode(QToolButton::MenuButtonPopup);
        connect(PopupEditUndo, &QMenu::aboutToShow, this, [this] { MEditUndoListGetData(); });
        if (auto* group = findChild<QToolBar*>(QStringLiteral("Start-Verwenden")))
            group->addWidget(MEditUndo);
    }
    if (TZeAction* edit = ZeAction(QStringLiteral("ActDocEditDB")))
        edit->SetHandler([this] { ActDocEditDBExecute(); });
    if (MDefaultEditDB)
        MDefaultEditDB->installEventFilter(new ScreenTipFilter(*this, MDefaultEditDB));
}

void TFormZeMain::ActDocEditDBExecute()
{
    const int selected = SelectedDocumentCount();
    TArchiveDB* archive = m_gridColumns->Archive;
    TFormDBEdit* dialog = FormDBEdit();
    if (selected == 0 || !archive || !dialog)
        return;
    TDataSet& query = archive->QueryDoc();
    bool disabled = false;
    const auto always = qScopeGuard([this, dialog, &disabled] {
        dialog->DBEditDataSource.SetDataSet(nullptr);
        if (disabled)
            setEnabled(true);
    });

    if (selected > 1) {
        archive->QueryDocCheckBrowseState(dsoPost);
        archive->SelectFieldTemplate(QStringLiteral("REPLACE"), GetWinUserName(), true);
        TDataSet& values = archive->QueryFldTempl();
        const auto closeValues = qScopeGuard([&values, dialog] {
            try {
                if (values.State() == dsEdit || values.State() == dsInsert)
                    values.Cancel();
                values.Close();
            } catch (const std::exception& e) {
                WriteErrorLog(QString::fromUtf8(e.what()));
            }
            dialog->DBEditDataSource.SetDataSet(nullptr);
        });
        dialog->DBEditDataSource.SetDataSet(&values);
        dialog->DBEditMode = demReplaceValues;
        values.Edit();
        archive->ClearFieldTemplate();
        ShowDBEditDialog(*dialog);
        return;
    }

    TGridTableView& view = m_mainGrid->tvDocument();
    const TGridRowInfo focused = view.FocusedRow();
    const bool focusedSelected = focused.IsValid() && view.selectionModel()
                                 && view.selectionModel()->isRowSelected(focused.Index.row(), focused.Index.parent());
    if (!focusedSelected)
        GridLocateSelectedRow(view, query, 0);
    const int docID = archive->CurrDocID();
    const QString lastRemark = fieldText(query, kLastRemark);
    dialog->DBEditDataSource.SetDataSet(&query);
    dialog->DBEditMode = demEdit;
    query.Edit();
    const int result = ShowDBEditDialog(*dialog);
    update();
    if (result != mrOk) {
        if (query.State() == dsEdit)
            query.Cancel();
        return;
    }
    if (archive->CurrDocID() != docID) {
        if (query.State() == dsEdit)
            query.Cancel();
        throw EZeError(LoadResString(rsEditDBRecordChanged));
    }
    const bool modified = query.Modified();
    RefreshCurrDocFullText();
    setEnabled(false);
    disabled = true;
    if (modified) {
        auto undo = std::make_unique<TEditDatasetOperationUndo>();
        undo->AddDoc(docID, query);
        if (!undo->IsEmpty()) {
            undo->SetCaption(LoadResString(rsEditDBUndoDocument) + QStringLiteral(" | ")
                             + LoadResString(rsEditDBUndoProperties));
            TCustomOperationUndo::AddToList(std::move(undo), archive->OperationUndoList());
        }
    }
    query.Post();
    setEnabled(true);
    disabled = false;
    TArchiveDocument& doc = archive->CurrDocument();
    if (modified)
        doc.WriteProtocol(LoadResString(rsEditDBDataModified), jtDataModified, false);
    const QString remark = fieldText(query, kLastRemark);
    if (remark != lastRemark && !remark.isEmpty())
        doc.WriteProtocol(LoadResString(rsEditDBLastEvents) + QStringLiteral(": ") + remark, jtComment, true);
    archive->ExecuteExecEvent(QStringLiteral("AfterEditDBFields"), {});
}

const TScreenTip* TFormZeMain::MDefaultEditDBGetScreenTip()
{
    TDModImages* images = DModImages();
    if (!images || !TConfiguration::CurrUsingGermanResources())
        return nullptr;
    const QAction* action = MDefaultEditDB ? MDefaultEditDB->defaultAction() : nullptr;
    const QString name = action ? action->objectName() : QString();
    if (name == QLatin1String("ActTodoEditDB"))
        return images->ScreenTip(QStringLiteral("stActTodoEditDB"));
    if (name == QLatin1String("ActContactEditDB"))
        return images->ScreenTip(QStringLiteral("stActContactEditDB"));
    TArchiveDB* archive = m_gridColumns->Archive;
    const bool mayEdit = archive && archive->GetConnected() && archive->QueryDoc().Active()
                         && archive->AllowUserToEditCurrDocAttr();
    return images->ScreenTip(mayEdit ? QStringLiteral("stActDocEditDB") : QStringLiteral("stActDocEditDB_Readonly"));
}

}  // namespace zv
