// Importing the rows of a saved-dataset file as new documents.

#include <exception>
#include <memory>

#include "archive/archive_db.h"
#include "database/dataaccess/saved_dataset.h"
#include "database/record_routines.h"
#include "foundation/exceptions.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"

namespace zv {

ZV_RESTEXT(rsImportFileEmpty, "Die Importdatei \"%s\" enthält keine Datensätze.");
ZV_RESTEXT(rsImportCaption, "Import");
ZV_RESTEXT(rsImportRecordsQuestion, "Möchten Sie jetzt die %0:d Datensätze aus \"%1:s\" importieren?");
ZV_RESTEXT(rsImportingData, "Daten importieren");
ZV_RESTEXT(rsDatabaseImportFrom, "Datenbankimport aus \"%0:s\", %1:d %2:s");
ZV_RESTEXT(rsRecordsWord, "Datensätze");
ZV_RESTEXT(rsImportFailed, "Fehler beim Import.");

namespace {

constexpr int kHelpImportDataFile = 5001;

void showImportError(const QString& message)
{
    ShowErrorMessage(LoadResString(rsImportFailed) + u'\n' + message);
}

}  // namespace

void TArchiveDB::ImportDataFile(const QString& fileName)
{
    try {
        TFDMemTable table;
        {
            const WaitCursor wait;
            table.LoadFromFile(fileName);
        }
        const int count = table.RecordCount();
        if (count == 0) {
            MessageDlgText(nullptr, SafeFormat(LoadResString(rsImportFileEmpty), {fileName}),
                           TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
            return;
        }
        if (MessageDlgTitled(nullptr, LoadResString(rsImportCaption),
                             SafeFormat(LoadResString(rsImportRecordsQuestion), {count, fileName}),
                             TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp},
                             kHelpImportDataFile, TMsgDlgBtn::mbYes) != mrYes)
            return;

        const std::unique_ptr<IProgressWindow> progress =
            CreateProgressWindow(QStringLiteral(" "), QStringLiteral(" "), count, true, true);
        progress->SetCaption(LoadResString(rsImportingData) + QStringLiteral("..."));
        TFDQueryDocument& docs = QueryDoc();
        docs.DisableControls();
        BeginDBImport();
        int imported = 0;
        std::exception_ptr failure;
        try {
            for (table.First(); !table.Eof(); table.Next()) {
                docs.Append();
                CopyRecordFields(table, docs, QStringLiteral("docid"));
                // The file name is data of the import file: its tokens may read values and paths
                // but never run anything.
                TField& fileField = docs.FieldByName(QStringLiteral("filename"));
                const QString name = fileField.AsString();
                if (name.contains(u'{') && OnConvertDataStr) {
                    QString expanded = name;
                    OnConvertDataStr(this, name, expanded);
                    fileField.SetValue(expanded);
                }
                docs.Post();
                ++imported;
                UpdateFormProgress(progress.get(), imported, true);
                if (progress->CheckUserCancel())
                    break;
            }
        } catch (...) {
            failure = std::current_exception();
            // The row that failed is dropped; the rows posted before it stay stored.
            try {
                if (docs.State() == TDataSetState::dsInsert)
                    docs.Cancel();
            } catch (...) {
                // The import mark must end below whatever happened here.
            }
        }
        EndDBImport();
        docs.EnableControls();
        try {
            DBWriteProtocol(SafeFormat(LoadResString(rsDatabaseImportFrom),
                                       {fileName, imported, LoadResString(rsRecordsWord)}),
                            jtInfo);
        } catch (...) {
            // The failure of the import itself is the one to report.
            if (!failure)
                failure = std::current_exception();
        }
        if (failure)
            std::rethrow_exception(failure);
    } catch (const EAbort&) {
        // A posting handler stopped the import on purpose; there is nothing to report.
    } catch (const std::exception& e) {
        showImportError(QString::fromUtf8(e.what()));
    } catch (...) {
        showImportError(QString());
    }
}

}  // namespace zv
