/*
 * Takes one import item from its source to a stored document. For a file, ImportDocument first
 * filters out duplicates, aborted items and stacks to be split; inside the import bracket it then
 * gathers the field values, finds the application, posts the record and only then copies or moves
 * the file, whose target name comes from the posted record. Items without a file to place take the
 * shorter way through importWithoutFile. The steps share the item's field values, its file
 * operation and the text extracted ahead, while the owner supplies the archive, the run's modes
 * and the open batch.
 */
#include "capture/import/import_item.h"

#include <unistd.h>

#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "capture/import/import_batch.h"
#include "capture/import/import_bracket.h"
#include "capture/import/import_hooks.h"
#include "capture/import/import_profiles.h"
#include "capture/invoice/zugferd_document.h"
#include "capture/text/file_converter.h"
#include "capture/text/prepared_text_pool.h"
#include "database/application/appl_database.h"
#include "database/custom_import_setting.h"
#include "database/dmodul.h"
#include "database/dmodul_services.h"
#include "database/doc_file_attributes.h"
#include "database/module_hooks.h"
#include "database/module_links.h"
#include "database/search_to_sql.h"
#include "foundation/common_helpers.h"
#include "foundation/confirmations.h"
#include "foundation/files/file_kinds.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/program_folders.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

const QString kApplName = QStringLiteral("applname");
const QString kFileName = QStringLiteral("filename");
const QString kName = QStringLiteral("name");
const QString kCrLf = QStringLiteral("\r\n");

void bringMainWindowToFront()
{
    if (TImportMainWindow* mainWindow = ImportMainWindow())
        mainWindow->BringToFront();
}

// Writes one given value into the record's column of that name; a value that does not fit is
// logged and skipped.
void assignFieldValue(TDataSet& record, const QString& name, const QString& value)
{
    // A value whose name is no column of the record is passed over without a log entry.
    TField* field = record.FindField(name);
    if (!field)
        return;
    try {
        const QString text = value.trimmed();
        // The localized word for "empty", in any case, stands for a cleared column and not for
        // text to store.
        if (text.compare(LoadResString(rsSearchEmptyWord), Qt::CaseInsensitive) == 0) {
            field->Clear();
            return;
        }
        field->SetAsString(text);
        // The field is read back because it may show a text other than the one assigned; if that
        // is the empty word, the column is cleared as well.
        if (field->AsString().compare(LoadResString(rsSearchEmptyWord), Qt::CaseInsensitive) == 0)
            field->Clear();
    } catch (const std::exception&) {
        WriteErrorLog(SafeFormat(LoadResString(rsImpFieldValueFailed), { name, value }));
    }
}

// Places a moved file while its batch is open: as a second name of the source on the same file
// system (the target's folder made), else as a copy, asking before an existing target is
// replaced. The source itself goes once the batch is committed.
bool placeMovedFile(const QString& source, const QString& target)
{
    // The existence test comes first because link() fails on an existing name, and replacing a
    // target needs the question that ShellCopyFile asks. Across file systems link() fails too, and
    // the copy below takes over.
    if (!QFileInfo::exists(target) && QDir().mkpath(QFileInfo(target).absolutePath())
        && ::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    return ShellCopyFile(source, target, true, true);
}

// Tells the open batch about the document just stored.
void noteInBatch(TImportItemOwner& owner, TArchiveDB& db)
{
    // Must follow the post directly, while the archive's current document is still the new one.
    if (TImportBatch* batch = owner.OpenBatch())
        batch->NoteDocument(db.CurrDocID());
}

// The result code of a pipeline: the dialog's modal result when the dialog was meant to be
// shown, else 1 for a posted document.
int resultCode(bool showDlg, int modalResult, bool posted)
{
    // A dialog left with "&Verwerfen" gives 7 although nothing was posted, and a dialog that was
    // due but never reached gives 0. Without a dialog a posted record gives 1.
    if (showDlg)
        return modalResult;
    return posted ? 1 : 0;
}

} // namespace

bool IsTemporaryImportFile(const QString& fileName)
{
    // A file in the program's own temporary folder counts as temporary even when the general test
    // says no.
    return IsTemporaryFile(fileName) || IsFileInFolder(fileName, GetProgramTempDir(), true);
}

// ---------------------------------------------------------------- TCustomImportItem

TCustomImportItem::TCustomImportItem(TImportItemOwner& owner, const QString& sourceName, TImpSource impSource,
    TDocType docType, TCustomImportSetting* setting, const QStringList* fieldValues)
    : m_owner(owner)
    , m_sourceName(sourceName)
    , m_docType(docType)
    , m_showDlg(setting ? setting->ShowDlg() : true)
    , m_impSource(impSource)
    , m_setting(setting)
    , m_heldSetting(ShareImportSetting(setting))
{
    // The caller's list is copied, so the item can change its values freely; null leaves them
    // empty.
    if (fieldValues)
        m_fieldValues = *fieldValues;
}

TCustomImportItem::~TCustomImportItem() = default;

// The plain pointer is the one the item works with, the second member holds the shared reference
// to the profile. Both must change together.
void TCustomImportItem::SetImpSetting(TCustomImportSetting* setting)
{
    m_setting = setting;
    m_heldSetting = ShareImportSetting(setting);
}

void TCustomImportItem::TakeImpSetting(std::unique_ptr<TCustomImportSetting> setting)
{
    // The pointer is read before the move, which leaves the parameter empty.
    m_setting = setting.get();
    m_heldSetting = std::move(setting);
}

QString TCustomImportItem::DeletableTempFile() const
{
    // All three tests must hold: a file marked as temporary that lies anywhere else is not offered
    // for deletion, and neither is one that is already gone.
    if (m_isTempFile && QFileInfo::exists(m_sourceName) && IsTemporaryImportFile(m_sourceName))
        return m_sourceName;
    return {};
}

// Throws instead of handing on null, so callers can use the reference without a test of their own.
TArchiveDB& TCustomImportItem::archive() const
{
    TArchiveDB* db = m_owner.Archive();
    if (!db)
        throw EZeError(QStringLiteral("TCustomImportItem: invalid archive"));
    return *db;
}

TApplDatabase& TCustomImportItem::applDatabase() const
{
    TApplDatabase* db = m_owner.ApplDatabase();
    if (!db)
        throw EZeError(QStringLiteral("TCustomImportItem: invalid application database"));
    return *db;
}

// The macro's text is dropped here. The numbers follow the course of an item: 1 is asked in
// ImportAborted, 2 runs on the filled record, 3 after the confirmation, 4 after the post and 5
// once the file is in place.
void TCustomImportItem::runMacro(int macroNum)
{
    CreateDocExecuteMacro(m_setting, macroNum);
}

// Three tests in a row: the source must exist, must not be an unwanted duplicate, and must not be
// refused at the JBig2 warning. A test that fails spares the user the later questions.
bool TCustomImportItem::ShouldImportFile()
{
    AddInfoLogLine(QStringLiteral("TCustomImportFile.ShouldImportFile begin"));
    bool result = DocFileExists(m_sourceName, m_docType);
    if (result) {
        AddInfoLogLine(QStringLiteral("TCustomImportFile.ShouldImportFile 2"));
        if (IsOnlyNewFiles()) {
            const TConfiguration& config = ImportConfiguration();
            int countDocument = 0;
            int countDocArch = 0;
            int countTrash = 0;
            int countVersion = 0;
            bool onlySameMessageID = false;
            // The configuration decides whether a duplicate is found by name or by
            // FileExistsInArchive. Only the second search sets onlySameMessageID, so after a
            // search by name the question never mentions the message ID.
            const bool duplicate = config.ImpFindDuplicateByFileName
                ? archive().FileNameExistsInArchive(m_sourceName, countDocument, countDocArch, countTrash,
                    countVersion, true, true, false, true)
                : archive().FileExistsInArchive(
                    m_sourceName, countDocument, countDocArch, countVersion, onlySameMessageID);
            if (duplicate) {
                // The dots on both sides keep kind numbers apart: kind 3 looks for ".3.", which
                // ".1.3." contains but ".1.13." does not.
                const QString kindMark = u'.' + QString::number(int(m_impSource)) + u'.';
                if (m_owner.Silent()) {
                    result = false;
                } else if (!config.ImpConfirmDuplicate.contains(kindMark)) {
                    // Source kinds the configuration does not ask about skip their duplicates.
                    result = false;
                    AddInfoLogLine(QStringLiteral("Bereits im Archiv, nicht importiert: ") + m_sourceName);
                } else if (m_owner.OnlyNewFilesMode() == iomAlways) {
                    // The mode is iomAlways after "no to all" or when the run was started that
                    // way; the duplicate is then left out without a question.
                    result = false;
                } else {
                    result = askDuplicate(onlySameMessageID, countDocument, countDocArch, countVersion);
                }
            }
        }
        AddInfoLogLine(QStringLiteral("TCustomImportFile.ShouldImportFile 3"));
        // A web address is no file here to look into.
        if (result && m_docType != dctUrl && !m_owner.Silent()
            && ShouldShowMessageDlg(QString::fromLatin1(kJBig2ImportWarning), true)
            && (IsJbig2File(m_sourceName)
                || (IsPdfFile(m_sourceName) && DocFileHooks().PdfApi.ContainsJBig2Image(m_sourceName)))) {
            // The test whether the warning is still wanted comes before the file tests, so once it
            // is switched off no file is examined for it.
            AddInfoLogLine(QStringLiteral("TCustomImportFile.ShouldImportFile 4"));
            bringMainWindowToFront();
            const QString text
                = SafeFormat(LoadResString(rsImpJBig2File), { QFileInfo(m_sourceName).fileName() }) + kCrLf
                + LoadResString(rsImpJBig2Unsuitable) + kCrLf + kCrLf + LoadResString(rsImpJBig2Continue);
            const int answer = MessageDlgShowAgain(nullptr, QString::fromLatin1(kJBig2ImportWarning),
                LoadResString(rsImpJBig2Title), text, {}, TMsgDlgType::mtWarning,
                { TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp }, mrYes, 2312, true);
            // Only a clear No stops the item; any other answer lets the import go on.
            result = answer != mrNo;
        }
    }
    AddInfoLogLine(QStringLiteral("TCustomImportFile.ShouldImportFile end"));
    return result;
}

// Returns true only for Yes, so closing the question leaves the duplicate out. "No to all" is
// offered only in a run of several items and is kept in the owner, where it answers for the items
// that follow.
bool TCustomImportItem::askDuplicate(
    bool onlySameMessageID, int countDocument, int countDocArch, int countVersion)
{
    bringMainWindowToFront();
    QString text;
    if (onlySameMessageID)
        text = LoadResString(rsImpDuplicateMessageID) + kCrLf;
    text += SafeFormat(
        LoadResString(rsImpDuplicateQuestion), { m_sourceName, countDocument, countDocArch, countVersion });
    TMsgDlgButtons buttons { TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp };
    if (m_owner.ItemCount() > 1)
        buttons.insert(TMsgDlgBtn::mbNoToAll);
    const int answer
        = MessageDlgText(nullptr, text, TMsgDlgType::mtConfirmation, buttons, 4003, TMsgDlgBtn::mbYes);
    if (answer == mrNoToAll)
        m_owner.SetOnlyNewFilesMode(iomAlways);
    return answer == mrYes;
}

// The profile's macro 1 decides: the item is dropped when its text contains the abort token, in
// upper or lower case. A macro that fails does not stop the import, and without a profile nothing
// is asked.
bool TCustomImportItem::ImportAborted()
{
    if (!m_setting)
        return false;
    try {
        return CreateDocExecuteMacro(m_setting, 1)
            .contains(QLatin1String(kImportAbortToken), Qt::CaseInsensitive);
    } catch (const std::exception&) {
        return false;
    }
}

QString TCustomImportItem::DefaultDocumentName(const QString& fileName) const
{
    // Only the last extension is cut off: "report.v2.pdf" becomes "report.v2".
    return QFileInfo(fileName).completeBaseName();
}

// Merges the values in rising order of rank: captured, then the profile's defaults, then those
// given with the item. If the capture finds project A, the default is B and the item brings C, the
// record gets C; without C it gets B, and A stays only when the default expands to nothing. The
// file name is taken from MacroSource, which ImportDocument sets beforehand.
void TCustomImportItem::PrepareFieldValues()
{
    const QString fileName = MacroSource.FileName;
    SetCurrAutoCaptureDocument(nullptr);
    if (m_setting && !m_setting->AutoCaptureRecs().isEmpty()) {
        TAutoCaptureRequest request;
        request.fileName = fileName;
        request.archive = m_owner.Archive();
        if (TDModul* module = DModul(); module && module->ContactDB())
            request.contactDB = &module->ContactDB()->Database();
        request.recognizers = m_setting->AutoCaptureRecs();
        request.azureApiUrl = m_setting->AzureApiUrl();
        request.azureApiKey = m_setting->AzureApiKey();
        request.showResults = m_setting->AutoCaptShowResults();
        // The text extracted ahead for the unchanged source stands for a second extraction,
        // unless the capture reads an invoice the extraction was not asked to keep (the profile
        // may have changed since the file was queued).
        const bool needsInvoiceXml = request.recognizers.contains(acrZugferd)
                                     && TZugferdDocument::FileCanHaveZugferdXML(fileName);
        if (m_preparedText && m_preparedText->SameFile(fileName)
            && SameTextSettings(m_preparedText->Settings(), ImportConfiguration())
            && (!needsInvoiceXml || m_preparedText->KeptInvoiceXml())) {
            // Wait may block until the extraction has ended. If it yields nothing, prepared stays
            // unset and the capture extracts the file itself.
            if (const std::optional<TPreparedText> prepared = m_preparedText->Wait())
                request.prepared = TCapturePreparedSource{prepared->Text, prepared->InvoiceXmls, prepared->Converted};
        }
        SetCurrAutoCaptureDocument(CreateAutoCapture(request));
    }
    // Ends the capture on every way out of the method. Until then the macros in the default values
    // below can still read its results.
    struct ClearCapture {
        ~ClearCapture() { SetCurrAutoCaptureDocument(nullptr); }
    } clearCapture;

    try {
        QStringList result;
        if (IAutoCapture* capture = CurrAutoCaptureDocument()) {
            try {
                const TCurrAutoCaptureInUse inUse;
                capture->CaptDefault(result);
            } catch (const std::exception& error) {
                // A failed capture does not stop the item; lines it had already added to the
                // result stay. The message is shown only where a user is at hand, not in silent
                // runs, directory watches or folder imports.
                if (!m_owner.Silent() && m_impSource != ipsDirWatch && m_impSource != ipsImpPath)
                    MessageDlgText(
                        nullptr, ErrorMessageOf(error), TMsgDlgType::mtError, { TMsgDlgBtn::mbOK });
            }
        }
        if (m_setting) {
            try {
                for (const QString& line : m_setting->DefaultFields()) {
                    const QString name = NameOfValueLine(line);
                    const QString value = ValueOfValueLine(line);
                    // A default is left out when it is empty, when the archive has no such column,
                    // or when the item already brings a value. The test stands before the macro
                    // call, so no macro runs for a value that would not be used.
                    if (value.isEmpty() || !archive().HasDocField(name)
                        || !ValueOfName(m_fieldValues, name).isEmpty())
                        continue;
                    const QString expanded = ExecuteZeMacroLine(value);
                    if (!expanded.isEmpty())
                        SetValueOfName(result, name, expanded);
                }
            } catch (const std::exception&) {
                // A default value that cannot be made leaves the rest of the defaults out.
            }
        }
        for (const QString& line : m_fieldValues)
            SetValueOfName(result, NameOfValueLine(line), ValueOfValueLine(line));
        // Comes after all three sources, so that the file's base name is used only when none of
        // them gave a name.
        if (ValueOfName(result, kName).isEmpty())
            SetValueOfName(result, kName, DefaultDocumentName(fileName));
        // The item's values are replaced only here, at the end: if an error goes to the handler
        // below, the given values stay as they were and the item is still imported with them.
        m_fieldValues = result;
    } catch (const std::exception&) {
        WriteErrorLog(LoadResString(rsImpDefaultValuesFailed) + m_sourceName);
    }
}

// The owner's mode for the whole run comes first; only iomItem leaves the choice to the item.
// There the configuration can force the dialog for directory watches, otherwise the item's own
// flag counts.
bool TCustomImportItem::ShowDialogForItem() const
{
    switch (m_owner.ShowDlgMode()) {
    case iomNever:
        return false;
    case iomAlways:
        return true;
    case iomItem:
        break;
    }
    if (m_impSource == ipsDirWatch && ImportConfiguration().ImpDlgDirWatch)
        return true;
    return m_showDlg;
}

// Appends a record, fills it, has it confirmed if a dialog is due, and posts or cancels it. The
// return value tells whether it was stored; modalResult stays 0 without a dialog. On every way out
// the scroll lock is put back and no half-filled insert is left in the query.
bool TCustomImportItem::PostDocument(bool showDlg, int& modalResult)
{
    modalResult = 0;
    TArchiveDB& db = archive();
    TFDQueryDocument& query = db.QueryDoc();
    query.Append();
    const bool disallowScrollBefore = db.QueryDocDisallowScroll();
    // While the record is filled and the dialog is open nothing may move the query off it.
    db.SetQueryDocDisallowScroll(true);
    bool posted = false;
    try {
        // Only the first item of a run clears the grid's selection, so the documents of one run
        // end up selected together.
        if (TImportMainWindow* mainWindow = ImportMainWindow())
            mainWindow->SelectFocusedRecord(m_owner.ExecItemNum() == 1);
        if (TField* createDate = query.FindField(QStringLiteral("createdate")))
            createDate->SetAsDateTime(GetFileOriginDate(m_sourceName));
        // Without a dialog the fields the user changed with "A&lle OK" on an earlier item are laid
        // over this item's values.
        if (!showDlg) {
            for (const QString& line : m_owner.ModifiedFields())
                SetValueOfName(m_fieldValues, NameOfValueLine(line), ValueOfValueLine(line));
        }
        for (const QString& line : m_fieldValues)
            assignFieldValue(query, NameOfValueLine(line), ValueOfValueLine(line));
        // Noted before the macros, the dialog and the post, since each of them may put a real name
        // in place of the marker.
        const bool automaticName = IsAutomaticMarker(query.FieldByName(kFileName).AsString(), true);
        runMacro(2);

        bool confirmed = true;
        if (showDlg) {
            bringMainWindowToFront();
            TImportDialogRequest request;
            request.importSource = m_impSource;
            request.importSourceFile = m_sourceName;
            request.importSetting = m_setting;
            request.dataSet = &query;
            request.importer = &m_owner;
            request.fileOperation = m_fileOperation;
            QCoreApplication::processEvents();
            modalResult = ShowImportDocumentDialog(request);
            m_fileOperation = request.fileOperation;
            // The results 7 and 2 leave the record unposted; the code still goes back to the
            // caller, which can tell a discarded item from a cancelled run.
            confirmed = modalResult == 1 || modalResult == 12;
        }
        if (confirmed)
            runMacro(3);
        // The lock is put back before the post, so Post and macro 4 run with the query's former
        // scroll setting.
        db.SetQueryDocDisallowScroll(disallowScrollBefore);
        if (confirmed) {
            query.Post();
            posted = true;
            runMacro(4);
        } else if (query.State() == dsInsert) {
            // Reached only while the insert is still open; if a macro or the dialog has already
            // ended it, there is nothing to cancel.
            query.Cancel();
        }
        if (posted && automaticName) {
            // The watch must not import the file the program itself writes there.
            try {
                m_owner.AddDirWatchIgnoreFile(db.CurrDocument().FileName());
            } catch (const std::exception&) {
            }
        }
    } catch (...) {
        // An error in macro 4 comes here as well, but the record is then no longer in insert state
        // and stays stored.
        db.SetQueryDocDisallowScroll(disallowScrollBefore);
        if (query.State() == dsInsert)
            query.Cancel();
        throw;
    }
    return posted;
}

// Places the source at the name the posted record carries and repeats this until it succeeds or
// the user gives up. Outside a batch the file is copied or moved at once. In a batch a move only
// puts the target beside the source, and the source is removed after the commit, so a batch that
// is not committed does not cost the user the file.
void TCustomImportItem::CopyOrMoveSourceFile(TImpFileOperation operation)
{
    // The record already names the source itself, so nothing has to be placed.
    if (operation == ifoNone)
        return;
    const bool move = operation == ifoMove;
    const bool simpleMove = ImportConfiguration().testSimpleMove;
    TArchiveDB& db = archive();
    for (;;) {
        // Read again on each try, so a name changed in the meantime is followed.
        const QString target = db.CurrDocument().FileName();
        TImportBatch* batch = m_owner.OpenBatch();
        bool done = false;
        // A journal that cannot be written is the item's error, not a failed copy.
        if (batch)
            batch->Placing(target);
        try {
            if (batch) {
                // In a batch the source stays until the record is stored: a moved file is placed
                // beside it first.
                done = move ? placeMovedFile(m_sourceName, target) : ShellCopyFile(m_sourceName, target, true, true);
                // Placed follows only a success, as Placing always comes before the attempt; a
                // failed try leaves the first note without the second.
                if (done)
                    batch->Placed(target);
            } else if (!move) {
                done = ShellCopyFile(m_sourceName, target, true, true);
            } else if (simpleMove) {
                done = MoveFileShowError(m_sourceName, target, true, false);
            } else {
                done = ShellMoveFile(m_sourceName, target, true, true, false);
            }
        } catch (const EImportBatchFailed&) {
            // Must be caught before the general handler: otherwise a failed batch would look like
            // a failed copy, and the user would be asked to try again.
            throw;
        } catch (const std::exception&) {
            done = false;
        }
        if (done) {
            // A text already extracted for the source goes along with the file, unless the target
            // has one of its own. Despite its name, textMoved is true for copies too.
            const QString sourceText = ExtractedTextFileName(m_sourceName, false);
            const bool textMoved
                = QFileInfo::exists(sourceText) && !QFileInfo::exists(ExtractedTextFileName(target, false));
            if (textMoved) {
                const QString targetText = ExtractedTextFileName(target, true);
                if (batch) {
                    batch->Placing(targetText, target);
                    if (ShellCopyFile(sourceText, targetText, false, true))
                        batch->Placed(targetText);
                } else if (move) {
                    ShellMoveFile(sourceText, targetText, false, true, false);
                } else {
                    ShellCopyFile(sourceText, targetText, false, true);
                }
            }
            const bool eventScripting = ImportConfiguration().AllowEventScripting;
            if (batch && move) {
                // Only noted here; the source stays on disk until the batch is committed.
                batch->RemoveAfterCommit(m_sourceName);
                if (textMoved)
                    batch->RemoveAfterCommit(sourceText);
                // The event and the macro after posting see the source gone: the batch holding
                // the record is committed first.
                if (eventScripting || !CreateDocMacro(m_setting, 5).isEmpty()) {
                    // If the commit fails, the item ends here, before a script or macro could act
                    // on a record that is not stored.
                    if (!m_owner.CommitBatch())
                        throw EImportBatchFailed();
                    m_owner.ResumeBatch();
                }
            }
            // Called for copies as well as for moves, once for each placed file, and not when the
            // user gives up below.
            if (eventScripting)
                CallEventScript(QStringLiteral("OnDocumentFileMoved"), { m_sourceName, target, 1, 2 });
            return;
        }
        // Any answer but cancel goes round the loop for another try.
        if (ShowCopyMoveFailed(m_sourceName) == mrCancel) {
            // The document keeps referring to the file where it lies.
            TFDQueryDocument& query = db.QueryDoc();
            query.Edit();
            query.FieldByName(kFileName).SetAsString(m_sourceName);
            query.Post();
            return;
        }
    }
}

bool TCustomImportItem::SplitByStackScan()
{
    // True means that the owner has dealt with the item as a stack; ImportDocument then stops and
    // returns 0, and no record is made for the item itself.
    return m_owner.SplitItemStack(*this);
}

void TCustomImportItem::ShowNoDocTypeError()
{
    bringMainWindowToFront();
    MessageDlgText(nullptr,
        SafeFormat(LoadResString(rsImpNotImported), { m_sourceName }) + kCrLf + LoadResString(rsImpNoDocType),
        TMsgDlgType::mtInformation, { TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp }, 1100, TMsgDlgBtn::mbOK);
}

bool TCustomImportItem::IsOnlyNewFiles() const
{
    // The duplicate search in ShouldImportFile therefore runs only for classes that override this.
    return false;
}

QString TCustomImportItem::ItemDisplayName() const
{
    return m_sourceName;
}

// Stores a record that refers to its source by name, with no file to copy or move. The application
// is looked up before the bracket is entered, so an item without one ends with a message and 0
// before anything is begun. The other results are those of the dialog, or 1 for a record posted
// without it.
int TCustomImportItem::importWithoutFile()
{
    QString applName = ValueOfName(m_fieldValues, kApplName);
    if (FindApplication(applName) == 0) {
        ShowNoDocTypeError();
        return 0;
    }
    // FindApplication may have changed the name through its reference, so the one it settled on is
    // written back.
    SetValueOfName(m_fieldValues, kApplName, applName);
    TArchiveDB& db = archive();
    bool showDlg = false;
    bool posted = false;
    int modalResult = 0;
    insideImportBracket(db, [&] {
        PrepareFieldValues();
        showDlg = ShowDialogForItem();
        m_owner.SetProgressVisible(!showDlg);
        // Set after PrepareFieldValues, so that no default or captured value can replace the
        // source's name.
        SetValueOfName(m_fieldValues, kFileName, m_sourceName);
        posted = PostDocument(showDlg, modalResult);
        if (posted)
            noteInBatch(m_owner, db);
        if (posted) {
            runMacro(5);
            db.CurrDocument().WriteProtocol(LoadResString(rsImpDocumentImported), jtCreated, true);
        }
    });
    return resultCode(showDlg, modalResult, posted);
}

// ---------------------------------------------------------------- TCustomImportFile

TImpFileOperation TCustomImportFile::ChooseFileOperation() const
{
    const QString& source = SourceName();
    // A source that is not there cannot be copied or moved; the record will just carry its name.
    if (!QFileInfo::exists(source))
        return ifoNone;
    TImpFileOperation result = ifoNone;
    // Scans, faxes and the ipsZeExc items are moved, EloOffice items copied. For the other kinds
    // the place of the file decides.
    switch (ImpSource()) {
    case ipsScanProfile:
    case ipsFax:
    case ipsZeExc:
        result = ifoMove;
        break;
    case ipsEloOffice:
        result = ifoCopy;
        break;
    case ipsNone:
    case ipsFilePaste:
    case ipsFileContens:
    case ipsEMailPaste:
    case ipsCaptureURL:
    case ipsMacro:
    case ipsAutoImpDir:
    case ipsDirWatch:
    case ipsImpPath:
    case ipsInternal:
        // A file in the program's temporary folder is moved, one that is temporary elsewhere only
        // copied. For a lasting file the configuration can force a move, otherwise the profile's
        // operation counts; without an import profile the result is ifoNone and the document
        // refers to the file where it lies.
        if (IsTemporaryImportFile(source))
            result = IsFileInFolder(source, GetProgramTempDir(), true) ? ifoMove : ifoCopy;
        else if (const auto* profile = dynamic_cast<const TImportProfile*>(ImpSetting()))
            result = ImportConfiguration().DefaultForExistingFile() ? ifoMove : profile->ImpFileMove();
        break;
    }
    // A read-only file on a CD could not be removed after a move, so it is copied, whatever the
    // kind of source asked for.
    if (result == ifoMove && ImportDriveTypeOf(source) == DRIVE_CDROM && IsFileReadOnly(source))
        result = ifoCopy;
    return result;
}

bool TCustomImportFile::IsOnlyNewFiles() const
{
    // The run's mode decides unless it is iomItem. Then the profile's flag counts, and a directory
    // watch checks for duplicates even when its profile does not ask for it. Without an import
    // profile no check is made.
    const TImpOptionMode mode = Owner().OnlyNewFilesMode();
    if (mode != iomItem)
        return mode == iomAlways;
    const auto* profile = dynamic_cast<const TImportProfile*>(ImpSetting());
    return profile && (profile->OnlyNewFiles() || ImpSource() == ipsDirWatch);
}

QString TCustomImportFile::ItemDisplayName() const
{
    return QFileInfo(SourceName()).fileName();
}

// Returns 0 for an item that was filtered out, aborted or handed on as a stack, otherwise the
// dialog's result, or 1 for a record posted without a dialog. The record is posted before the file
// is touched, because the target name is taken from the stored document.
int TCustomImportFile::ImportDocument()
{
    AddInfoLogLine(QStringLiteral("TCustomImportFile.ImportDocument begin"));
    if (!ShouldImportFile())
        return 0;
    AddInfoLogLine(QStringLiteral("TCustomImportFile.ImportDocument 2"));
    // Must be set before the macros and PrepareFieldValues run, since the latter takes the file
    // name from here.
    MacroSource.FileName = SourceName();
    if (ImportAborted())
        return 0;
    if (SplitByStackScan())
        return 0;
    AddInfoLogLine(QStringLiteral("TCustomImportFile.ImportDocument 3"));

    TArchiveDB& db = archive();
    // Declared outside the bracket, because the result, the protocol entry and the sound after it
    // depend on them.
    bool showDlg = false;
    bool posted = false;
    int modalResult = 0;
    insideImportBracket(db, [&] {
        showDlg = ShowDialogForItem();
        // Claimed early only if the profile captures fields. Otherwise the text is claimed after
        // the post, for the processing of the stored file.
        if (ImpSetting() && !ImpSetting()->AutoCaptureRecs().isEmpty())
            m_preparedText = Owner().ClaimPreparedText(SourceName());
        PrepareFieldValues();
        QString applName = ValueOfName(FieldValues(), kApplName);
        // The lookup leaves the application database on the entry it found, so CurrApplName is
        // read after it. With 0 no record is posted.
        const int found = FindApplication(applName);
        SetValueOfName(FieldValues(), kApplName, applDatabase().CurrApplName());
        Owner().SetProgressVisible(!showDlg);
        if (found != 0) {
            // Chosen before the post, because the file name column depends on it: with ifoNone it
            // gets the source's own name, otherwise the automatic marker followed by the source's
            // extension, which PostDocument recognizes.
            TImpFileOperation operation = ChooseFileOperation();
            SetValueOfName(FieldValues(), kFileName,
                operation == ifoNone ? SourceName()
                                     : LoadResString(rsAutomatic) + fileExtension(SourceName()));
            AddInfoLogLine(QStringLiteral("TCustomImportFile.ImportDocument 4"));
            m_fileOperation = operation;
            posted = PostDocument(showDlg, modalResult);
            if (posted)
                noteInBatch(Owner(), db);
            AddInfoLogLine(QStringLiteral("TCustomImportFile.ImportDocument 5"));
            // The user may have picked another operation in the dialog, and that one is carried
            // out.
            if (showDlg)
                operation = m_fileOperation;
            if (posted) {
                // Taken before the file goes: the text was read from the source as it is now.
                std::shared_ptr<TPreparedTextEntry> prepared
                    = m_preparedText ? std::move(m_preparedText) : Owner().ClaimPreparedText(SourceName());
                // A moved source may be gone before a worker reads it: its text is read now or
                // left to the main thread.
                if (prepared && operation == ifoMove)
                    prepared->WaitOrCancel();
                CopyOrMoveSourceFile(operation);
                Owner().ResumeBatch();
                // Runs after the file has been placed, so the macro finds the document's file
                // under its final name.
                CreateDocExecuteMacro(ImpSetting(), 5);
                // The named object lives to the end of this block and so covers the call below; an
                // unnamed one would be gone before it.
                const TPreparedTextHandover handover(db.CurrDocument().FileName(), std::move(prepared));
                db.CurrDocument().ProcessAfterFileCreated(true, true);
            }
        } else if (ImpSource() != ipsAutoImpDir) {
            // The automatic import directory passes over such files without a message; for all
            // other sources the user is told.
            ShowNoDocTypeError();
        }
    });

    // Lets go of a text that was claimed for the capture but not passed on, as happens when the
    // record was not posted.
    m_preparedText.reset();
    const int result = resultCode(showDlg, modalResult, posted);
    AddInfoLogLine(QStringLiteral("TCustomImportFile.ImportDocument 6"));
    if (posted) {
        Owner().ResumeBatch();
        TArchiveDocument& document = db.CurrDocument();
        // Written after the bracket, when the stored file has been processed, with the document's
        // hash column as it stands then.
        document.WriteProtocol(SafeFormat(LoadResString(rsImpFileImportedFrom), { SourceName() }),
            jtImportFrom, true, {}, document.GetFieldValue(QStringLiteral("filehashmd5")));
    }
    // The sound tells of documents that arrive without the user's doing: only for the automatic
    // directory, fax and directory watch, only when no dialog was shown, and only if the
    // configured file exists.
    const QString soundFile = ImportConfiguration().ImpSoundFile;
    if (posted && !showDlg && !soundFile.isEmpty() && QFileInfo::exists(soundFile)
        && (ImpSource() == ipsAutoImpDir || ImpSource() == ipsFax || ImpSource() == ipsDirWatch))
        PlayImportSound(soundFile);
    AddInfoLogLine(QStringLiteral("TCustomImportFile.ImportDocument end"));
    return result;
}

// ---------------------------------------------------------------- TImportFile

TImportFile::TImportFile(TImportItemOwner& owner, const QString& sourceName, TImpSource impSource,
    TCustomImportSetting* setting, const QStringList* fieldValues, TDocType docType)
    : TCustomImportFile(owner, sourceName, impSource, docType, setting, fieldValues)
{
}

// Finds the application in three ways: without a usable name by the extension, with a name and no
// extension by the name alone, otherwise by the named application's extensions. The name comes
// back through the reference and may differ from the one passed in. The extension is compared in
// lower case, so "Scan.PDF" is looked up as "pdf".
int TImportFile::FindApplication(QString& applName)
{
    TApplDatabase& appl = applDatabase();
    const QString ext = ExtractFileExtNoDot(SourceName()).toLower();
    TExtType found = extNone;
    if (applName.isEmpty() || !appl.LocateApplication(applName)) {
        found = appl.FindApplicationForExt(ext);
        // An unknown extension gets a second chance: AutoRegistDocType may register the file's
        // type, and the item then goes on with it.
        if (found == extNone && appl.AutoRegistDocType(SourceName(), true, QString()))
            found = extDefault;
    } else if (ext.isEmpty()) {
        found = extAdditional;
    } else {
        found = appl.CurrApplLocateExtension(ext);
        // The named application does not know the extension, so the user decides. Ignore accepts
        // the file without registering anything, Yes adds the extension and fails if that does,
        // and No looks for another application that has it. Any other answer leaves extNone, and
        // the file is not imported.
        if (found == extNone) {
            const int answer = MessageDlgText(nullptr,
                SafeFormat(LoadResString(rsImpRegisterExtension), { applName, ext }),
                TMsgDlgType::mtConfirmation,
                { TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbIgnore, TMsgDlgBtn::mbHelp }, 1130,
                TMsgDlgBtn::mbYes);
            if (answer == mrIgnore)
                found = extAdditional;
            else if (answer == mrYes)
                found = appl.AutoRegistFileExt(ext, QString(), applName, false) ? extAdditional : extNone;
            else if (answer == mrNo)
                found = appl.FindApplicationForExt(ext);
        }
    }
    // Read from the database and not kept from the parameter, because a search by extension may
    // have ended on another application.
    applName = appl.CurrApplName();
    return found;
}

} // namespace zv
