/*
 * Lists the archive's replaceable factories, hooks and values under fixed names and hands the list
 * to the install-point registry. ArchiveInstallPoints builds the table;
 * RegisterArchiveInstallPoints registers the database folder's points first and then that function
 * under "archive". The table holds no hook itself: the undo list factory and the OCR hooks, for
 * example, live in statics beside their installers.
 */
#include "archive/install_points.h"

#include "archive/archive_db.h"
#include "archive/blockchain_sender.h"
#include "archive/cached_documents.h"
#include "archive/contact_owner_data.h"
#include "archive/fulltext_retrieval.h"
#include "archive/ocr_hooks.h"
#include "archive/operation_undo.h"
#include "archive/server_statements.h"
#include "archive/sync_file_choice.h"
#include "archive/systask_thread.h"
#include "archive/update_fti_thread.h"
#include "database/install_points.h"

namespace zv {

TInstallPointTable ArchiveInstallPoints()
{
    // A function point needs one function, since an installer such as
    // InstallOperationUndoListFactory sets the new value and returns the old one.
    // MacroCachedDocument and FtiSQLiteAutoInc come as getter and setter instead, and the switch
    // adds its text form.
    return {
        FunctionInstallPoint("OperationUndoListFactory", &InstallOperationUndoListFactory),
        FunctionInstallPoint("SysTaskThreadFactory", &InstallSysTaskThreadFactory),
        FunctionInstallPoint("SysTaskQueueWriter", &InstallSysTaskQueueWriter),
        FunctionInstallPoint("BlockchainSender", &InstallBlockchainSender),
        FunctionInstallPoint("FtiAddDocumentHook", &InstallFtiAddDocumentHook),
        FunctionInstallPoint("UpdateFtiThreadFactory", &InstallUpdateFtiThreadFactory),
        FunctionInstallPoint("DeleteTildeCopyHook", &InstallDeleteTildeCopyHook),
        FunctionInstallPoint("ExecuteOcrToFileHook", &InstallExecuteOcrToFileHook),
        FunctionInstallPoint("ContactOwnerDataSource", &InstallContactOwnerDataSource),
        FunctionInstallPoint("ServerStatementsFactory", &InstallServerStatementsFactory),
        FunctionInstallPoint("SyncFileChoiceFactory", &InstallSyncFileChoiceFactory),
        FunctionInstallPoint("ImportTableHook", &TArchiveDB::InstallImportTableHook),
        PointerInstallPoint("MacroCachedDocument", &MacroCachedDocument, &SetMacroCachedDocument),
        MakeInstallPoint<bool>("FtiSQLiteAutoInc", &FtiSQLiteAutoInc, &SetFtiSQLiteAutoInc,
                               [](bool on) { return std::string(on ? "1" : "0"); }),
    };
}

void RegisterArchiveInstallPoints()
{
    // The archive installs points of the database folder too.
    RegisterDatabaseInstallPoints();
    // Passes the function, not a finished table, so no table is built here.
    RegisterInstallPoints("archive", &ArchiveInstallPoints);
}

}  // namespace zv
