// The main window's state display: the grid information line, the caption, the status bar
// with the full-text progress and its status items, the hint popup, and the accessors of the
// current main data source.

#include <algorithm>

#include <QApplication>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "database/application/appl_database.h"
#include "database/dataaccess/dataset.h"
#include "database/dmodul.h"
#include "database/module_links.h"
#include "database/sql_helpers.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/accounts.h"
#include "foundation/platform/mount_table.h"
#include "foundation/settings/cfg_params.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui_seams.h"
#include "foundation/version.h"
#include "mainwindow/grid/grid_table_view.h"
#include "mainwindow/grid/main_grid.h"
#include "mainwindow/selection/selection_helpers.h"
#include "mainwindow/shell/app_events.h"
#include "mainwindow/shell/form_ze_main.h"
#include "mainwindow/shell/main_caption.h"
#include "mainwindow/shell/module_access.h"

namespace zv {

// One resource holds two texts split at the bar. SetFtiProgress fills in the number first and
// splits afterwards, so the text before the bar becomes the tool tip without a number and the text
// after it becomes the status tip with the words left.
ZV_RESTEXT(rsFtiProgressHint, "aktualisiere Gesamtindex|aktualisiere Gesamtindex: noch %d Wörter");
ZV_RESTEXT(rsSysTaskCount, "%d Systemaufgabe(n)");
ZV_RESTEXT(rsWormRdxRetention, "RDX WORM");
ZV_RESTEXT(rsWormAuditProofArchive, "Revisionssicheres GoBD-Archiv");
ZV_RESTEXT(rsWormStandardArchive, "Standardarchiv ohne GoBD-Modus");
ZV_RESTEXT(rsDocFileNotFound, "Die Dokumentdatei \"%s\" wurde nicht gefunden.");
ZV_RESTEXT(rsDocFileNoWarning, "Keine Warnung");

namespace {

// Width of the progress bar while it is shown; SetFtiProgress sets it to 0 when it hides the bar.
constexpr int kProgressPanelWidth = 80;
constexpr int kHintPopupWidth = 200;
// Milliseconds during which input leaves the popup open, see HideHintPopupOnInput.
constexpr int kHintPopupMs = 2000;
constexpr int kHelpContextDocFile = 506;
constexpr QLatin1String kProgramName("Zevara");

// These three sources share the archive module's single document query. GetCurrMainQuery lists the
// same three cases, so a further document source has to be added in both places.
bool isDocumentSource(TZeMainDatasource source)
{
    return source == zedsDoc || source == zedsArch || source == zedsTrash;
}

// Counts the rows of the current data source into the grid information.
void countRecords(TMainGridInfo& info, TZeMainDatasource source, bool countOtherTable)
{
    TDModul* module = DModul();
    if (isDocumentSource(source)) {
        TArchiveDB* archive = ConnectedArchive();
        IModuleArchive* moduleArchive = module ? module->DocArchive() : nullptr;
        // Without an archive the earlier counts in info stay as they were.
        if (!archive || !moduleArchive)
            return;
        TDataSet& query = moduleArchive->QueryDoc();
        // Only a TFDQuery can be counted again on a whole table; for another kind of data set the
        // cast gives null and fullCount answers -1.
        auto* sqlQuery = dynamic_cast<TFDQuery*>(&query);
        // A closed query counts as 0 rows, so a figure from an earlier search does not survive
        // here.
        const int rows = query.Active() ? query.RecordCount() : 0;
        const bool limitReached = archive->MaxLoadedDocRecordsReached(false);
        // The same search on a whole table; -1 when it cannot be counted.
        const auto fullCount = [sqlQuery](const char* table) {
            return sqlQuery ? GetQueryRecordCount(*sqlQuery, QString::fromLatin1(table)) : -1;
        };
        switch (source) {
        case zedsDoc:
            info.RecordCountDoc = rows;
            // The whole table is counted only when the load limit was reached, because the loaded
            // rows may then be fewer than the matches. Otherwise -1 says that there is no separate
            // real count and the extra query is saved.
            info.RealRecordCountDocPrimary = limitReached ? fullCount("document") : -1;
            // Counting the other table costs one more query. When it is not wanted, the other
            // table's earlier count is left in info.
            if (countOtherTable)
                info.RecordCountArch = fullCount("docarch");
            break;
        case zedsArch:
            info.RecordCountArch = rows;
            info.RealRecordCountDocPrimary = limitReached ? fullCount("docarch") : -1;
            if (countOtherTable)
                info.RecordCountDoc = fullCount("document");
            break;
        // Stands for zedsTrash, since isDocumentSource let only three sources through. The trash
        // has no counterpart table, so countOtherTable plays no part.
        default:
            info.RecordCountTrash = rows;
            info.RealRecordCountDocPrimary = limitReached ? fullCount("doctrash") : -1;
            break;
        }
        return;
    }
    if (source == zedsCont) {
        // Unlike the document count, a closed contact query leaves the old number alone, for
        // instance one stored by SetCachedContactCount.
        if (IModuleContactDB* contacts = ConnectedContactDB(); contacts && contacts->QueryContact().Active())
            info.RecordCountContact = contacts->QueryContact().RecordCount();
    }
    // To-dos are counted by the scheduler's storage, which the scheduler keeps.
}

}  // namespace

// ---------------------------------------------------------------- grid information line

void TFormZeMain::UnlockGridInfo()
{
    // Locks nest by counting: from 2 the first unlock goes to 1 and does nothing, the second
    // reaches 0 and refreshes with a recount. Each lock therefore needs its own unlock.
    --m_updateCount;
    if (m_updateCount < 1)
        UpdateMainGridInfo(true);
}

// With recount the rows are counted again; without it the line is composed from the numbers
// already in MainGridInfo, which is enough when only the selection has changed.
void TFormZeMain::UpdateMainGridInfo(bool recount)
{
    LinkLabelTableInfo->setToolTip(QString());
    if (m_updateCount >= 1) {
        LinkLabelTableInfo->hide();
        return;
    }
    // Debug mode shows the current SQL in place of the counts and returns before any counting. The
    // escaping keeps a comparison such as a < b from being read as markup.
    if (DebugMode) {
        const auto* query = dynamic_cast<const TFDQuery*>(GetCurrMainQuery());
        LinkLabelTableInfo->setText(query ? query->SQL().toHtmlEscaped() : QString());
        LinkLabelTableInfo->show();
        return;
    }
    const TConfiguration& config = ConfigurationOrDefaults();
    if (recount && config.ShowDocCount) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // Written before the count starts: WriteStatusBar repaints at once, so the message is
        // visible while the query blocks the event loop.
        WriteStatusBar(LoadResString(rsGridInfoCounting), false, false, true);
        // Qt stacks override cursors, so the one set above needs exactly one restore. Both the
        // normal path and the catch block run this, and the exception is then passed on.
        const auto restore = [this] {
            QGuiApplication::restoreOverrideCursor();
            ShowApplicationHint();
        };
        try {
            countRecords(MainGridInfo, m_currMainDatasource, config.ShowDocCountAll);
        } catch (...) {
            restore();
            throw;
        }
        restore();
    }
    TGridInfoInputs inputs;
    inputs.source = m_currMainDatasource;
    inputs.showDocCount = config.ShowDocCount;
    inputs.showDocCountAll = config.ShowDocCountAll;
    TGridTableView* shown = m_mainGrid->ActiveView();
    // To-dos have their own selection count; the other sources ask the active grid view, and
    // without a view nothing counts as selected.
    inputs.selected = m_currMainDatasource == zedsTodo ? SelectedTodoCount()
                      : shown                          ? GridSelectedDataRowCount(*shown)
                                                       : 0;
    const TGridInfoLine line = ComposeMainGridInfo(MainGridInfo, inputs);
    if (!line.changed)
        return;
    LinkLabelTableInfo->setToolTip(line.hint);
    LinkLabelTableInfo->setText(line.line);
    LinkLabelTableInfo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LinkLabelTableInfo->show();
}

// Only stores the number; the label follows at the next UpdateMainGridInfo, where a recount on an
// open contact query replaces it.
void TFormZeMain::SetCachedContactCount(int count)
{
    MainGridInfo.RecordCountContact = count;
}

// ---------------------------------------------------------------- the current data source

TDataSet* TFormZeMain::GetCurrMainQuery() const
{
    TDModul* module = DModul();
    if (!module)
        return nullptr;
    // The result is null for no source and when the module behind a document or contact source is
    // absent, so callers must check it. The switch has no default, which lets the compiler warn
    // about an enumerator without a case.
    switch (m_currMainDatasource) {
    case zedsNone:
        return nullptr;
    case zedsTodo:
        return &module->ApplDatabase().QueryScheduler();
    case zedsCont:
        return module->ContactDB() ? &module->ContactDB()->QueryContact() : nullptr;
    case zedsDoc:
    case zedsArch:
    case zedsTrash:
        return module->DocArchive() ? &module->DocArchive()->QueryDoc() : nullptr;
    }
    return nullptr;
}

QString TFormZeMain::CurrTableviewTablename() const
{
    return MainDatasourceTablename(m_currMainDatasource);
}

QString TFormZeMain::CurrTableviewCaption() const
{
    return MainDatasourceCaption(m_currMainDatasource);
}

QString TFormZeMain::GetCurrKeyFieldNames(bool singleKey) const
{
    // The grid's data controller names its keys once the grid is bound to its data; until then
    // the data source's key stands for them.
    QString keys = cxDBGridDoc->property("KeyFieldNames").toString();
    // Without a source there is no key to fall back on, so the grid's own value is returned even
    // if it is empty.
    if (m_currMainDatasource == zedsNone)
        return keys;
    // Keys are separated by semicolons. With singleKey a grid value like "A;B" is replaced by the
    // data source's key; without it "A;B" is returned unchanged.
    if (keys.isEmpty() || (singleKey && keys.contains(u';')))
        keys = MainDatasourceKeyField(m_currMainDatasource);
    return keys;
}

// ---------------------------------------------------------------- caption

void TFormZeMain::SetMainFormCaption()
{
    // This method only gathers the facts; MainFormCaption builds the text from them. Parts that
    // are not connected keep the defaults of TCaptionInputs.
    const TConfiguration& config = ConfigurationOrDefaults();
    TCaptionInputs inputs;
    inputs.usernameInTitle = config.UsernameInTitle;
    if (inputs.usernameInTitle)
        inputs.userName = GetWinUserName();
    if (TArchiveDB* archive = ConnectedArchive()) {
        inputs.archiveConnected = true;
        inputs.archiveCaption = archive->Caption();
        inputs.archiveFileName = archive->DBFileName();
        inputs.archiveInArchivesFolder = IsFileInFolder(inputs.archiveFileName, config.DataPathArchives(), true);
        // Mount point and network drive are looked up only for an archive outside the usual
        // folder, which spares reading the mount table in the common case.
        if (!inputs.archiveInArchivesFolder) {
            TMountEntry mount;
            // Mount points are absolute paths, so the file name is made absolute before it is
            // compared with them.
            if (FindMountOfPath(QFileInfo(inputs.archiveFileName).absoluteFilePath(), ParseMountTable(ReadMountTable()),
                                mount))
                inputs.archiveMountPoint = mount.mountPoint;
            inputs.archiveOnNetwork = IsNetworkDrive(inputs.archiveFileName);
        }
        inputs.synchronArchive = archive->IsSynchronArchive();
    }
    if (IModuleContactDB* contacts = ConnectedContactDB()) {
        inputs.contactConnected = true;
        inputs.contactCaption = contacts->Database().Caption();
    }
    inputs.programName = kProgramName;
    inputs.versionMajor = kVersionMajor;
    inputs.versionMinor = kVersionMinor;
    const TCfgParams* params = CfgParams();
    inputs.writeErrorsToFile = params && !params->WriteErrorsToFile.isEmpty();
    setWindowTitle(MainFormCaption(inputs));
}

// ---------------------------------------------------------------- status bar

void TFormZeMain::WriteStatusBar(const QString& text, bool writeToErrorLog, bool, bool)
{
    try {
        // Before the status bar exists the call does nothing at all, and the error log is not
        // written either. The two unnamed flags have no effect in this method.
        if (!StatusMessagePanel || !StatusBarMain)
            return;
        StatusMessagePanel->setText(text);
        if (writeToErrorLog)
            WriteErrorLog(text);
        // repaint draws immediately instead of waiting for the event loop, which matters for
        // callers that go on to block. It is left out while the application is ending.
        if (!ApplicationTerminating())
            StatusBarMain->repaint();
    } catch (...) {
        // The status text is a courtesy: nothing that fails here may stop the caller.
    }
}

void TFormZeMain::WriteStatusBarFmt(const QString& pattern, const FormatArgs& args, bool writeToErrorLog)
{
    WriteStatusBar(SafeFormat(pattern, args), writeToErrorLog, false, false);
}

void TFormZeMain::ShowApplicationHint()
{
    WriteStatusBar(ApplicationHintText(), false, false, false);
}

void TFormZeMain::SetFtiProgress(int maximum, int position)
{
    // A maximum of 0 is the signal to hide the bar. A negative maximum or position means "keep the
    // present value", so progress can be reported with just one of them.
    if (maximum == 0) {
        ThreadProgressBar->hide();
        ThreadProgressBar->setFixedWidth(0);
        return;
    }
    // A bar shown anew counts from 0. Qt ignores a value above the maximum and resets the value
    // to -1 when the maximum drops below it, so the position is kept here and clamped.
    int current = std::max(ThreadProgressBar->value(), 0);
    // isHidden is true only for a bar that was explicitly hidden. In a minimised window the bar is
    // not taken for a new one and keeps its position.
    if (ThreadProgressBar->isHidden()) {
        ThreadProgressBar->setFixedWidth(kProgressPanelWidth);
        ThreadProgressBar->show();
        current = 0;
    }
    if (maximum >= 0)
        ThreadProgressBar->setMaximum(maximum);
    // With maximum 100 and position 30 the bar stands at 30 and the hint reports 70 words. If the
    // maximum then drops to 20 with position -1, the 30 read earlier is clamped to 20 and the hint
    // reports 0.
    ThreadProgressBar->setValue(std::clamp(position >= 0 ? position : current, 0, ThreadProgressBar->maximum()));
    const QString hint = SafeFormat(LoadResString(rsFtiProgressHint),
                                    {ThreadProgressBar->maximum() - ThreadProgressBar->value()});
    ThreadProgressBar->setToolTip(GetShortHint(hint));
    ThreadProgressBar->setStatusTip(GetLongHint(hint));
}

void TFormZeMain::SetSysTaskCount(int count)
{
    // At 0 the item is greyed out, yet its tool tip is still refreshed so that no old number
    // remains.
    MStatusbarSysTask->setEnabled(count > 0);
    MStatusbarSysTask->setToolTip(SafeFormat(LoadResString(rsSysTaskCount), {count}));
}

void TFormZeMain::UpdateStatusBarWormMode()
{
    const TArchiveDB* archive = ConnectedArchive();
    // No connected archive is treated like wormNone: the item is disabled and shows the text for a
    // standard archive. An unknown mode ends in the same state.
    const TWormMode mode = archive ? archive->WormMode() : wormNone;
    MStatusbarGoBD->setEnabled(mode == wormRdxRetention || mode == wormAuditProof);
    switch (mode) {
    case wormRdxRetention:
        MStatusbarGoBD->setToolTip(LoadResString(rsWormRdxRetention));
        break;
    case wormAuditProof:
        MStatusbarGoBD->setToolTip(LoadResString(rsWormAuditProofArchive));
        break;
    case wormUnknown:
    case wormNone:
        MStatusbarGoBD->setToolTip(LoadResString(rsWormStandardArchive));
        break;
    }
}

void TFormZeMain::UpdateStatusBarDocFile()
{
    TArchiveDB* archive = ConnectedArchive();
    // The order of the tests matters: the current document is asked about its file only when an
    // archive is connected and something is selected.
    const bool missing = archive && SelectedDocumentCount() > 0 && !archive->CurrDocument().LinkOk();
    MStatusbarDocFile->setEnabled(missing);
    if (missing) {
        MStatusbarDocFile->setToolTip(SafeFormat(LoadResString(rsDocFileNotFound), {archive->CurrDocument().FileName()}));
        MStatusbarDocFile->setProperty("HelpContext", kHelpContextDocFile);
    } else {
        MStatusbarDocFile->setToolTip(LoadResString(rsDocFileNoWarning));
        // Reset with the tool tip, so the help context of the warning does not outlast it.
        MStatusbarDocFile->setProperty("HelpContext", 0);
    }
}

void TFormZeMain::ThreadProgressBarMouseEnter()
{
    // A bar left over when the last progress message was lost goes once nothing is queued.
    TArchiveDB* archive = ConnectedArchive();
    if (!archive || archive->CanClose())
        SetFtiProgress(0, 0);
}

// Closing the popup makes the same check as moving the mouse over the bar, but only while the bar
// is showing.
void TFormZeMain::PopupTvDocumentCloseUp()
{
    if (!ThreadProgressBar->isHidden())
        ThreadProgressBarMouseEnter();
}

// ---------------------------------------------------------------- hint popup

void TFormZeMain::ShowHintPopup(const QString& hint, int x, int y, int width, TColor color)
{
    // Label and timer are created on first use, belong to the form as their parent and are reused
    // for later hints. As a Qt::ToolTip window the label is placed in screen coordinates.
    if (!m_hintWindow) {
        auto* label = new QLabel(this, Qt::ToolTip);
        label->setObjectName(QStringLiteral("HintWindow"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAutoFillBackground(true);
        label->setMargin(4);
        m_hintWindow = label;
    }
    if (!m_timerCloseHint) {
        m_timerCloseHint = new QTimer(this);
        m_timerCloseHint->setObjectName(QStringLiteral("TimerCloseHint"));
        m_timerCloseHint->setInterval(kHintPopupMs);
        // Only stops: from then on the next input hides the popup.
        connect(m_timerCloseHint, &QTimer::timeout, m_timerCloseHint, &QTimer::stop);
    }
    QPoint place(x, y);
    // An x of 0 asks for the default place and y is then ignored. With a status bar 1000 wide at y
    // 700 the popup starts at (800, 680) in the form, converted to the screen.
    if (x == 0)
        place = mapToGlobal(QPoint(StatusBarMain->width() - kHintPopupWidth, StatusBarMain->y() - 20));
    QLabel* label = m_hintWindow;
    label->setText(hint);
    // The width is fixed before adjustSize, so that the height is worked out for text wrapped at
    // this width.
    label->setFixedWidth(width == 0 ? kHintPopupWidth : width);
    label->adjustSize();
    label->move(place);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, ColorToQColor(color, palette));
    label->setPalette(palette);
    // Starting a running timer begins the interval again, so a new hint gets its full 2000 ms.
    m_timerCloseHint->start();
    label->show();
}

void TFormZeMain::ShowHintPopup(const THintPopupRequest& request)
{
    const QPoint place = request.screenPosition ? *request.screenPosition : PanelTableInfo->mapToGlobal(request.offset);
    // An x of 0 is moved to 1, because the other overload would take 0 as a request for its
    // default place.
    ShowHintPopup(request.text, place.x() == 0 ? 1 : place.x(), place.y(), request.width, request.backgroundColor);
}

void TFormZeMain::HideHintPopupOnInput()
{
    // While the timer runs, input leaves the popup alone; once it has stopped, the next input
    // hides it.
    if (m_hintWindow && m_hintWindow->isVisible() && m_timerCloseHint && !m_timerCloseHint->isActive())
        m_hintWindow->hide();
}

}  // namespace zv
