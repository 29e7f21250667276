/*
 * Fills the archive with sample documents from a definition file or with generated test documents,
 * and registers both runs with the data module. The sample run reads all definitions into memory,
 * then takes them one by one through insertDemoRecord, which finds the sample file, appends a row,
 * settles its type, copies columns and file, and posts. The test run cycles through the type table
 * and the project list and has the archive create each document. In both, an insert runs under
 * cancelInsertOnFailure, and the user can stop between two documents.
 */
#include "archive/demo_documents.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "database/ado_recordset.h"
#include "database/application/appl_database.h"
#include "database/dmodul.h"
#include "database/dmodul_demo.h"
#include "database/field_attrs.h"
#include "database/letter_codes.h"
#include "database/main_window_ops.h"
#include "database/module_links.h"
#include "foundation/confirmations.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/accounts.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// The entry of the type table that the test run passes over when it picks a type.
const QString kAllTypes = QStringLiteral("[alle]");

// The sample file: the name as given, then in the program's example and how-to folders.
QString findSampleFile(const QString& fileName)
{
    if (QFileInfo(fileName).isFile())
        return fileName;
    const QString program = ProcessIdentity().ProgramPath;
    // The folder of the given name is dropped, so "/old/letter.doc" is looked for as "letter.doc"
    // below.
    const QString name = QFileInfo(fileName).fileName();
    if (name.isEmpty())
        return {};
    // The first hit wins: the how-to folder of the current language goes before the shared one,
    // and the program folder is the last resort.
    const QString candidates[] = {
        program + QStringLiteral("Examples/") + name,
        program + QStringLiteral("HowTo/") + LoadResString(rsLanguageExt) + u'/' + name,
        program + QStringLiteral("HowTo/") + name,
        program + name,
    };
    for (const QString& candidate : candidates)
        if (QFileInfo(candidate).isFile())
            return candidate;
    return {};
}

// A column the definition file lacks and a row too short for it both give an invalid QVariant,
// which insertDemoRecord reads as an empty string.
QVariant cell(const TAdoRecordset& data, const QList<QVariant>& row, const char* column)
{
    const int index = data.ColumnIndex(QLatin1String(column));
    return index < 0 ? QVariant() : row.value(index);
}

// Copies the record's columns to the new document's columns of the same name, but docid and
// auto-increment columns; a text holding "{" is expanded first. A column that fails is logged
// and the others go on.
void copyColumns(const TAdoRecordset& data, const QList<QVariant>& row, TDataSet& query)
{
    for (int i = 0; i < data.columns.size(); ++i) {
        const QString& name = data.columns[i].name;
        if (name.compare(QLatin1String("docid"), Qt::CaseInsensitive) == 0)
            continue;
        TField* field = query.FindField(name);
        if (!field || field->DataType() == ftAutoInc)
            continue;
        // The try spans the macro expansion as well as the assignment, so a macro that fails costs
        // the record one column and not the whole document.
        try {
            QVariant value = row.value(i);
            // A string column of size 1 has no room for a macro, so its value is taken as it
            // stands.
            const bool text = IsMemoType(field->DataType()) || (IsStringType(field->DataType()) && field->Size() > 1);
            if (text && value.typeId() == QMetaType::QString && value.toString().contains(u'{'))
                value = ExecuteZeMacroLine(value.toString());
            field->SetValue(value);
        } catch (const std::exception&) {
            WriteErrorLog(QStringLiteral("Fieldvalue from \"") + name + QStringLiteral("\" could not be read."));
        }
    }
}

// Next stands for a skipped record as well as a stored one; EndRun results when the user answers
// the import error with Cancel.
enum class RecordResult { Next, EndRun };

// Skips the record when its kind is unknown, its sample file is not found, no application fits or
// the file copy fails. Once Append has run, each of these exits cancels the insert before it
// returns. Unexpected exceptions are left to cancelInsertOnFailure around the call.
RecordResult insertDemoRecord(TApplDatabase& appl, TArchiveDB& archive, const TAdoRecordset& data,
                              const QList<QVariant>& row, bool firstRecord)
{
    QString fileName = ExecuteZeMacroLine(cell(data, row, "filename").toString());
    const QString kindText = cell(data, row, "doctype").toString();
    // at(0) needs at least one character, hence the test for empty text; of a longer text only the
    // first character counts.
    const TDocType kind = kindText.isEmpty() ? dctUnknown : DocTypeFromChar(kindText.at(0));
    if (kind == dctUnknown)
        return RecordResult::Next;
    // Other kinds keep the expanded filename text as it is; no file is looked for or copied for
    // them.
    const bool withFile = kind == dctFile || kind == dctEMail;
    if (withFile) {
        // Resolved before Append, so that a missing sample file leaves the document query
        // untouched.
        fileName = findSampleFile(fileName);
        if (fileName.isEmpty())
            return RecordResult::Next;
    }

    // The new record carries kind and file first, so that the application database finds the
    // document type from it (registering an unknown file type).
    TFDQueryDocument& query = archive.QueryDoc();
    query.Append();
    query.FieldByName(QStringLiteral("doctype")).SetAsString(QString(DocTypeToChar(kind)));
    query.FieldByName(QStringLiteral("filename")).SetAsString(fileName);
    if (appl.LocateApplicationForDocument(query, true, true) == extNone) {
        query.Cancel();
        return RecordResult::Next;
    }
    if (IMainWindowOps* window = MainWindowOps())
        window->SelectFocusedRecord(firstRecord);

    copyColumns(data, row, query);
    // copyColumns may just have written the definition's own filename, applname and createdate, so
    // the values worked out here must be set after it.
    query.FieldByName(QStringLiteral("filename")).SetAsString(fileName);
    query.FieldByName(QStringLiteral("applname")).SetAsString(appl.CurrApplName());
    query.FieldByName(QStringLiteral("createdate")).SetAsDateTime(QDateTime::currentDateTime());
    const QString docNo = cell(data, row, "docno").toString();
    // These two keep the contactguid that copyColumns gave them; in the other records the demo
    // contact replaces it.
    if (docNo != QLatin1String("Bsp 19") && docNo != QLatin1String("Bsp 20"))
        query.FieldByName(QStringLiteral("contactguid")).SetAsString(QLatin1String(kDemoContactGuid));

    if (withFile) {
        // fileName still names the sample here, so the receipt date is the sample's modification
        // time and not that of the copy.
        query.FieldByName(QStringLiteral("receiptdate")).SetAsDateTime(QFileInfo(fileName).lastModified());
        QString target = archive.CreateDefaultFileNameForDocument(dtsDocument, QFileInfo(fileName).suffix(), true);
        MakeFileNameUnique(target);
        // The file is copied before Post, so that no stored row names a file that could not be
        // copied. In return, the copy has to be removed again when Post fails.
        if (!ShellCopyFile(fileName, target, false, true)) {
            query.Cancel();
            return RecordResult::Next;
        }
        query.FieldByName(QStringLiteral("filename")).SetAsString(target);
        // From here on fileName means the archive's copy. The removal after a failed Post relies
        // on this; without it the sample itself would be deleted.
        fileName = target;
    }

    try {
        query.Post();
    } catch (const std::exception&) {
        archive.QueryDocCheckBrowseState(dsoCancel);
        if (withFile)
            QFile::remove(fileName);  // the copy made for the document that was not stored
        return MessageDlgText(nullptr, LoadResString(rsDemoImportFailed) + u'\n' + fileName, TMsgDlgType::mtError,
                              {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) == mrCancel
                   ? RecordResult::EndRun
                   : RecordResult::Next;
    }
    // The record is stored by now, so an error here is shown but neither takes the document back
    // nor ends the run.
    try {
        archive.CurrDocument().ProcessAfterFileCreated(true, true);
    } catch (...) {
        ShowCaughtException();
    }
    return RecordResult::Next;
}

// Runs one document's insert; whatever it raises cancels the pending insert first, so that no
// half-filled record stays behind in the document query.
template <typename Body>
auto cancelInsertOnFailure(TArchiveDB& archive, Body&& body)
{
    try {
        return body();
    } catch (...) {
        archive.QueryDocCheckBrowseState(dsoCancel);
        // Neither run catches this, so an unexpected error ends the whole run once the pending
        // insert is cancelled. Documents stored before it stay.
        throw;
    }
}

TArchiveDB* moduleArchive(TDModul& module)
{
    // Gives null when the module has no archive or one of another class; the installed operations
    // then do nothing.
    return dynamic_cast<TArchiveDB*>(module.DocArchive());
}

}  // namespace

void InsertDemoDocuments(TApplDatabase& appl, TArchiveDB& archive)
{
    const QString fileName = GetDemoImportFileName();
    if (!QFileInfo::exists(fileName)) {
        ShowFileNotFound(fileName);
        return;
    }
    const TAdoRecordset data = ReadAdoRecordset(fileName);
    const int count = static_cast<int>(data.rows.size());
    const WaitCursor busy;
    const std::unique_ptr<IProgressWindow> progress =
        CreateProgressWindow(SafeFormat(LoadResString(rsProgressCount), {1, count}), {}, count, true, false);
    progress->SetCaption(SafeFormat(LoadResString(rsImportNamedCaption), {LoadResString(rsDemoDocuments) + QStringLiteral("...")}));
    progress->SetLabelBottomMinimize(fileName);
    progress->Show();
    if (IMainWindowOps* window = MainWindowOps())
        window->ClearDocGridSelection();

    for (int i = 0; i < count; ++i) {
        progress->SetPosition(i + 1);
        progress->SetLabelTop(SafeFormat(LoadResString(rsProgressCount), {i + 1, count}));
        const RecordResult result =
            cancelInsertOnFailure(archive, [&] { return insertDemoRecord(appl, archive, data, data.rows[i], i == 0); });
        if (result == RecordResult::EndRun)
            break;
        // Pending clicks are handled first, so that the user's cancel is known when it is asked
        // for in the next line. The documents inserted so far stay.
        QCoreApplication::processEvents();
        if (progress->CheckUserCancel())
            break;
    }
    progress->Close();
}

void InsertTestDocuments(TApplDatabase& appl, TArchiveDB& archive, TDataSource& dataSourceDoc, int docCount)
{
    if (MessageDlgText(nullptr, SafeFormat(LoadResString(rsCreateTestDocs), {docCount}), TMsgDlgType::mtConfirmation,
                       {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}, 0, TMsgDlgBtn::mbOK) != mrOk)
        return;
    const WaitCursor busy;
    const std::unique_ptr<IProgressWindow> progress =
        CreateProgressWindow(QStringLiteral("Test documents"), {}, docCount, true, true);
    TFDQueryDocument& query = archive.QueryDoc();
    // The grid does not follow every insert; it is bound again however the run ends.
    dataSourceDoc.SetDataSet(nullptr);
    // The destructor also runs when one of the empty-list errors below is raised. The object is
    // declared after progress and so destroyed before it, which means the window still exists when
    // Close is called.
    struct Rebind {
        TDataSource& source;
        TDataSet& query;
        IProgressWindow& progress;
        ~Rebind()
        {
            source.SetDataSet(&query);
            progress.Close();
        }
    } rebind{dataSourceDoc, query, *progress};

    // Missing field attributes, a missing project field and an empty pick list all lead to the
    // same message. The check also keeps the modulo by projects.size() further down from dividing
    // by zero.
    const TFieldAttr* projectField = archive.FieldAttrs() ? archive.FieldAttrs()->GetDBFieldByName(QStringLiteral("project")) : nullptr;
    const QStringList projects = projectField ? projectField->PickItems.Texts() : QStringList();
    if (projects.isEmpty())
        throw EZeError(SafeFormat(LoadResString(rsDemoListEmpty), {LoadResString(rsDemoProject)}));
    TFDQuery& types = appl.TableAppl();
    // One entry other than "[alle]" is enough to end the scan. Without this check the do loop
    // below would never end on a table that holds nothing else.
    bool typeFound = false;
    for (types.First(); !types.Eof() && !typeFound; types.Next())
        typeFound = appl.CurrApplName() != kAllTypes;
    if (!typeFound)
        throw EZeError(SafeFormat(LoadResString(rsDemoListEmpty), {LoadResString(rsDemoDocType)}));
    // Starting on the last row makes the first Next run into the end and wrap round, so the cycle
    // begins with the first type.
    types.Last();
    if (TCustomZeDatabase::QueryIsFiltered(query))
        if (IMainWindowOps* window = MainWindowOps())
            window->SqlSelectAllDocs();

    const TConfiguration* config = Configuration();
    const QString lastRemark = QCoreApplication::applicationName() + QStringLiteral(" Testdaten");
    QString fileName;
    for (int n = 1; n <= docCount; ++n) {
        progress->SetLabelTop(QString::number(n) + QStringLiteral(" von ") + QString::number(docCount));
        // Moves on by at least one row, wraps at the end and passes over "[alle]". With the rows
        // "[alle]", "Brief" and "Notiz", the documents get Brief, Notiz, Brief and so on.
        do {
            types.Next();
            if (types.Eof())
                types.First();
        } while (appl.CurrApplName() == kAllTypes);
        const QString type = appl.CurrApplName();
        const TDocType kind = appl.CurrDocType();
        if (kind == dctFile || kind == dctEMail)
            fileName = QStringLiteral("[automatisch]");
        else if (kind == dctNote)
            fileName = QStringLiteral("(internes Dokument)");
        else if (kind == dctUrl)
            fileName = config ? config->MakerWebAddress : QString();
        // n counts from 1, so (n - 1) picks the first project first: with three projects,
        // documents 1 to 4 get the entries 0, 1, 2 and 0.
        const std::pair<const char*, QString> values[] = {
            {"category", LoadResString(rsTestDataValue)},
            {"state", LoadResString(rsTestDataValue)},
            {"lastremark", lastRemark},
            {"applname", type},
            {"project", projects[(n - 1) % projects.size()]},
            {"filename", fileName},
            {"docno", QStringLiteral("Test") + QString::number(n)},
            {"name", QStringLiteral("CreateTestDocs-") + type},
        };
        cancelInsertOnFailure(archive, [&] {
            query.Append();
            query.FieldByName(QStringLiteral("createdate")).SetAsDateTime(QDateTime::currentDateTime());
            // A column the document table lacks is left out here, whereas createdate is fetched by
            // FieldByName and has to exist.
            for (const auto& [column, value] : values)
                if (TField* field = query.FindField(QLatin1String(column)))
                    field->SetAsString(value.trimmed());
            archive.CreateNewDocument();
            if (kind != dctFile && kind != dctEMail) {
                archive.CurrDocument().ProcessAfterFileCreated(true, true);
            } else {
                // An empty file is made, and then processed, just when nothing exists under the
                // document's name; a file already there is left as it is.
                const QString created = archive.CurrentDocFileName();
                if (!QFileInfo::exists(created)) {
                    CreateEmptyFile(created, true);
                    archive.CurrDocument().ProcessAfterFileCreated(true, true);
                }
            }
            archive.WriteProtocol(archive.CurrDocID(), LoadResString(rsDocCreated) + LoadResString(rsDemoDataSuffix),
                                  jtCreated, false);
        });
        progress->SetPosition(n);
        QCoreApplication::processEvents();
        if (progress->CheckUserCancel())
            break;
    }
}

void InstallDemoDocuments()
{
    // The archive is looked up at each call and not captured, so the operations work on the one
    // the module holds at that moment.
    InstallDemoDocumentsOps({
        [](TDModul& module) {
            if (TArchiveDB* archive = moduleArchive(module))
                InsertDemoDocuments(module.ApplDatabase(), *archive);
        },
        [](TDModul& module, int docCount) {
            if (TArchiveDB* archive = moduleArchive(module))
                InsertTestDocuments(module.ApplDatabase(), *archive, module.DataSourceDoc, docCount);
        },
    });
}

}  // namespace zv
