// The module's handlers of the database events: each turns an event into the matching action of
// the main window, the macro language, the event scripts, the command runner or the importer.

#include <QCursor>
#include <QGuiApplication>

#include "database/adaptable_database.h"
#include "database/application/appl_database.h"
#include "database/dmodul.h"
#include "database/main_window_ops.h"
#include "database/module_hooks.h"
#include "foundation/settings/configuration.h"

namespace zv {

namespace {

const QString kEllipsis = QStringLiteral("...");

}  // namespace

// The screen cursor is the module's: one busy cursor over the whole application at most.
void TDModul::setBusyCursor(bool busy)
{
    if (busy == m_busyCursor || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    m_busyCursor = busy;
    if (busy)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

void TDModul::writeSearchStatus(const QString& text)
{
    MainWindowOps()->WriteStatusBar(text, false, false, true);
}

void TDModul::ZeDBConvertCmdStr(TCustomZeDatabase*, const QString& src, QString& value)
{
    value = ExecuteZeMacroLine(src);
}

void TDModul::ZeDBConvertDataStr(TCustomZeDatabase*, const QString& src, QString& value)
{
    value = ExpandZeDataLine(src);
}

void TDModul::ZeDBSetPrivVar(TCustomZeDatabase*, const QString& name, const QString& value, bool& stored)
{
    stored = SetZePrivateVariable(name, value);
}

void TDModul::ZeDBExecuteCommand(TCustomZeDatabase* sender, bool isEventScripting, const QString& eventOrCmd,
                                 const QVariantList& params, bool& scriptResult)
{
    scriptResult = true;
    if (!isEventScripting) {
        // Only an archive has a current document to run a document-type command on.
        const auto* adaptable = dynamic_cast<TAdaptableDatabase*>(sender);
        if (adaptable && adaptable->IsArchiveDatabase() && m_zeApplication)
            m_zeApplication->Execute(eventOrCmd, false, false);
        return;
    }
    const TConfiguration* config = Configuration();
    if (!config || !config->AllowEventScripting)
        return;
    const TEventScriptResult result = CallEventScript(eventOrCmd, params);
    if (result.FunctExists)
        scriptResult = !result.CancelAct;
}

void TDModul::GetActionProtect(TCustomZeDatabase*, const QString& src, bool& value)
{
    if (IMainWindowOps* main = MainWindowOps())
        value = main->ActionIsProtected(src);
}

void TDModul::ZeDBShowHintPopup(TCustomZeDatabase*, const QString& param)
{
    if (IMainWindowOps* main = MainWindowOps())
        main->ShowHintPopup(THintPopupRequest{param});
}

void TDModul::AdaptableDBAfterPickListChanged(TAdaptableDatabase*, TFieldAttr* field)
{
    if (IMainWindowOps* main = MainWindowOps())
        main->PickListChanged(field);
}

void TDModul::ApplDatabaseTableApplModified(TDataSet&)
{
    IMainWindowOps* main = MainWindowOps();
    if (!main)
        return;
    ApplTableModified = true;
    main->LoadApplCoboxItems();
}

void TDModul::ApplDatabaseBeforeExecuteQuery(TCustomZeDatabase*, TDataSet* dataSet, TSqlExecuteMode)
{
    if (!MainWindowOps() || dataSet != &m_applDatabase->QueryScheduler())
        return;
    setBusyCursor(true);
    writeSearchStatus(LoadResString(rsTodos) + u' ' + LoadResString(rsSearchingDatabase) + kEllipsis);
}

void TDModul::ApplDatabaseAfterExecuteQuery(TCustomZeDatabase*, TDataSet* dataSet, TSqlExecuteMode)
{
    IMainWindowOps* main = MainWindowOps();
    if (!main || dataSet != &m_applDatabase->QueryScheduler())
        return;
    setBusyCursor(false);
    main->ShowApplicationHint();
    main->UpdateMainGridInfo(true);
}

void TDModul::ContactDBBeforeExecuteQuery(TCustomZeDatabase*, TDataSet*, TSqlExecuteMode)
{
    if (!MainWindowOps())
        return;
    setBusyCursor(true);
    writeSearchStatus(LoadResString(rsSearchingDatabase) + kEllipsis);
}

void TDModul::ContactDBAfterExecuteQuery(TCustomZeDatabase*, TDataSet* dataSet, TSqlExecuteMode)
{
    IMainWindowOps* main = MainWindowOps();
    if (!main)
        return;
    setBusyCursor(false);
    main->ShowApplicationHint();
    if (!dataSet || !dataSet->Active())
        return;
    if (main->CurrentMainDataSource() == zedsCont)
        main->UpdateMainGridInfo(true);
    else
        main->SetCachedContactCount(dataSet->RecordCount());
}

void TDModul::DocArchiveBeforeExecuteQuery(TCustomZeDatabase*, TDataSet* dataSet, TSqlExecuteMode)
{
    if (!MainWindowOps())
        return;
    if (m_docArchive && dataSet == &m_docArchive->QueryDoc()) {
        if (!DataSourceDoc.DataSet())
            return;
        // Rebuilding the query must not clear the note flag for every intermediate state.
        DataSourceDoc.OnDataChange = nullptr;
    }
    setBusyCursor(true);
    writeSearchStatus(LoadResString(rsSearchingDatabase) + kEllipsis);
}

void TDModul::DocArchiveAfterExecuteQuery(TCustomZeDatabase*, TDataSet* dataSet, TSqlExecuteMode)
{
    IMainWindowOps* main = MainWindowOps();
    if (!DataSourceDoc.DataSet() || !main)
        return;
    setBusyCursor(false);
    main->ShowApplicationHint();
    if (m_docArchive && dataSet == &m_docArchive->QueryDoc())
        attachDocDataChange();
    if (dataSet && dataSet->Active())
        main->UpdateMainGridInfo(true);
}

void TDModul::DocArchiveAfterAddDocsToSearch(TCustomZeDatabase*, const QString& param)
{
    if (IMainWindowOps* main = MainWindowOps())
        main->SelectDocumentNodes(param, true);
}

void TDModul::DocArchiveAfterImportDocuments(TCustomZeDatabase*, const QString&)
{
    IMainWindowOps* main = MainWindowOps();
    if (!main)
        return;
    main->UpdatePreview(false);
    main->UpdateMainGridInfo(true);
}

void TDModul::DocArchiveAfterFileCreate(TCustomZeDatabase*, const QString&)
{
    if (IMainWindowOps* main = MainWindowOps())
        main->UpdatePreview(false);
}

void TDModul::DocArchiveCaptionChange(TCustomZeDatabase*)
{
    if (IMainWindowOps* main = MainWindowOps())
        main->SetMainFormCaption();
}

void TDModul::DocArchiveChangeDocTableSource(TCustomZeDatabase* sender, TDocTableSource newDocTableSource)
{
    if (IMainWindowOps* main = MainWindowOps())
        main->DocArchiveChangeDocTableSource(sender, newDocTableSource);
}

void TDModul::DocArchiveDirWatchAddIgnoredFile(TCustomZeDatabase*, const QString& param)
{
    AddDirWatchIgnoreFile(param);
}

void TDModul::DocArchiveWriteStatusBar(TCustomZeDatabase*, const QString& param)
{
    IMainWindowOps* main = MainWindowOps();
    if (!main)
        return;
    const bool important = param.startsWith(u'!');
    main->WriteStatusBar(important ? param.mid(1) : param, false, important, true);
}

void TDModul::DocArchiveAfterConnect(TCustomZeDatabase*) {}
void TDModul::DocArchiveAfterCloseConnection(TCustomZeDatabase*) {}
void TDModul::DocArchiveBeforePostDocument(TDataSet&) {}
void TDModul::DocArchiveCreateNewDocument(TCustomZeDatabase*) {}
void TDModul::DocArchiveGridSelectFocusedRow(TCustomZeDatabase*, bool) {}

void TDModul::DataSourceDocDataChange(TDataSource&, TField* field)
{
    if (!field)
        NoteTextModified = false;
}

}  // namespace zv
