// Closing and destroying the document properties dialog: the close query, the close steps and
// the destroy steps, each marked with its exit step so that an error raised on the way names it.

#include <QCloseEvent>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include "database/application/appl_database.h"
#include "database/module_hooks.h"
#include "forms/form_db_edit.h"
#include "forms/form_db_edit_designer.h"
#include "forms/form_db_edit_extensions.h"
#include "forms/form_db_edit_main_window.h"
#include "forms/form_db_edit_private.h"
#include "forms/layout_panel.h"
#include "forms/preview_frame.h"
#include "foundation/exit_step.h"
#include "foundation/settings/configuration.h"
#include "foundation/task_message_dlg.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

ZV_RESTEXT(rsDBEditCloseDesigner, "Beenden Sie bitte den Layout-Designer, um das Fenster zu schließen.");
ZV_RESTEXT(rsDBEditDiscardTitle, "Verwerfen?");
ZV_RESTEXT(rsDBEditDiscardScan, "Möchten Sie das Fenster schließen ohne die Änderungen zu speichern?");

const QString kDiscardScanMessage = QStringLiteral("TFormDBEdit.FormCloseQuery Twain");

// Runs one step; an error is shown and the step counts as failed.
bool runStep(const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromUtf8(e.what()));
        return false;
    }
}

void runExtension(TFormDBEdit& form, const TFormDBEditExtensions::TFormEvent& handler)
{
    if (handler)
        handler(form);
}

}  // namespace

// ---------------------------------------------------------------- the ways to close

bool TFormDBEdit::CloseWithResult(int modalResult)
{
    d->closed = false;
    done(modalResult);
    return d->closed;
}

void TFormDBEdit::done(int modalResult)
{
    bool allowed = false;
    RunControlHandler([&] { allowed = FormCloseQuery(modalResult); });
    if (!allowed)
        return;
    FormClose();
    d->closed = true;
    QDialog::done(modalResult);
}

void TFormDBEdit::accept()
{
    if (ActOK->isEnabled())
        ActOK->trigger();
}

void TFormDBEdit::reject()
{
    for (QPushButton* cancel : {BtnCancel, BtnImportNo})
        if (!cancel->isHidden() && cancel->isEnabled()) {
            cancel->click();
            return;
        }
}

void TFormDBEdit::closeEvent(QCloseEvent* event)
{
    if (!isVisible() || CloseWithResult(mrCancel))
        event->accept();
    else
        event->ignore();
}

// ---------------------------------------------------------------- close query and close

bool TFormDBEdit::FormCloseQuery(int modalResult)
{
    const TFormDBEditExtensions& extensions = FormDBEditExtensions();
    bool canClose = true;
    const bool scanning = DBEditMode == demTwainScan || DBEditMode == demSceyeScan;
    if (DBEditMode == demLayDesign && DBEditLayoutDesignerActive()) {
        Beep();
        MessageDlgText(this, LoadResString(rsDBEditCloseDesigner), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        canClose = false;
    } else if (scanning && modalResult != mrOk && extensions.ScanPageCount && extensions.ScanPageCount(*this) > 0) {
        canClose = MessageDlgShowAgain(this, kDiscardScanMessage, LoadResString(rsDBEditDiscardTitle),
                                       LoadResString(rsDBEditDiscardScan), {}, TMsgDlgType::mtWarning,
                                       {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, mrYes, 0, true)
            == mrYes;
    } else if (DBEditMode == demImport && (ImportSource == ipsFax || ImportSource == ipsDirWatch)
               && extensions.ImportCloseQuery) {
        canClose = extensions.ImportCloseQuery(*this, modalResult);
    }
    // The script hears of every closing; it may refuse one, never allow a refused one.
    if (ConfigurationOrDefaults().AllowEventScripting
        && CallEventScript(QStringLiteral("FormDBEdit.OnCloseQuery"), {int(DBEditMode)}).CancelAct)
        canClose = false;
    return canClose;
}

void TFormDBEdit::FormClose()
{
    const TFormDBEditExtensions& extensions = FormDBEditExtensions();
    TExitStepScope steps;
    steps.Enter(2001);
    runStep([&] {
        runExtension(*this, extensions.CloseCombineData);
        if (IFormDBEditMainWindow* mainWindow = FormDBEditMainWindow())
            mainWindow->SchedulerGridSetActive(false);
        steps.Enter(2010);
        LayoutPanelMainFields->setEnabled(true);
        if (TApplDatabase* applDB = m_databases.applDB; applDB && applDB->GetConnected())
            applDB->ClearFilterApplTable();
        setTabsEnabled(true);
        steps.Enter(2013);
        if (DBEditMode == demTwainScan || DBEditMode == demSceyeScan)
            runExtension(*this, extensions.ClearScanFrames);
        if (DBEditMode == demLayDesign)
            State.FNormalFormSize = StoreFormSize();
        if (DBEditMode == demMailMerge)
            setLookupBoxesEnabled(true);
        ImportSetting = nullptr;
    });
    StopWindowFlashing(this);
    steps.Enter(2099);
}

// ---------------------------------------------------------------- destroy

void TFormDBEdit::FormDestroy()
{
    const TFormDBEditExtensions& extensions = FormDBEditExtensions();
    IFormDBEditMainWindow* mainWindow = FormDBEditMainWindow();
    TExitStepScope steps;
    steps.Enter(2101);
    SaveFormSettings(this);
    // Grid layouts are a convenience: a failure to store them is not worth a message.
    const auto storeGrid = [mainWindow](QTableView* grid, const char* file) {
        const QString fileName = UserSettingsFile(file);
        if (!mainWindow || fileName.isEmpty())
            return;
        try {
            mainWindow->StoreGridLayout(grid, fileName);
        } catch (const std::exception&) {
        }
    };
    steps.Enter(2102);
    storeGrid(cxDBGridToDo, kToDoGridLayout);
    steps.Enter(2103);
    // A version grid that never had columns would store an empty layout over the user's.
    if (d->docVersGridLoaded)
        storeGrid(cxDBGridDocVers, kDocVersGridLayout);
    steps.Enter(2104);
    State.FImpAllModifiedFields.clear();
    State.PopupCreateDocNumber.reset();
    steps.Enter(2105);
    runStep([this] { FrameZePreview->FinalizeFrame(); });
    steps.Enter(2106);
    runStep([&] { runExtension(*this, extensions.FinalizeScanFrames); });
    steps.Enter(2107);
    runStep([&] { runExtension(*this, extensions.FinalizeCombineFrame); });
    steps.Enter(2108);
    runStep([&] { runExtension(*this, extensions.FinalizeSceyeFrame); });
    steps.Enter(2109);
    DBEditDataSource.SetDataSet(nullptr);
    DataSourceHistory.SetDataSet(nullptr);
    steps.Enter(2199);
}

}  // namespace zv
