/*
 * Runs one command of the current document's type. The Execute methods write their journal entry
 * first and then meet in commonRoad, which finds the type row, then the command row, settles the
 * document's kind, downloads or copies the file and hands it on. Notes go to the note editor;
 * files, addresses and mails go through OpenExternalDocument to a started program, a macro or the
 * desktop. m_fileName is replaced on the way by the download or the read-only copy, so fetching,
 * preparing and opening must keep that order. The cmd helpers read the row LocateCmd left current,
 * and the macro state is shared through globals outside the runner.
 */
#include "forms/ze_application.h"

#include <optional>
#include <utility>

#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QThread>
#include <QTime>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "archive/install_points.h"
#include "database/application/appl_database.h"
#include "database/audit_types.h"
#include "database/letter_codes.h"
#include "database/module_links.h"
#include "database/record_routines.h"
#include "forms/app_exec.h"
#include "forms/form_ze_text.h"
#include "foundation/confirmations.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_kinds.h"
#include "foundation/files/file_paths.h"
#include "foundation/files/zip_archive.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"
#include "foundation/web_helpers.h"

namespace zv {

ZV_RESTEXT(rsZeApplDocOpened, "Dokument geöffnet (%s)");
// The number before the colon picks the argument by position: {3, "open"} gives "Dokumentversion 3
// geöffnet (open)". The argument lists in the code must keep this order.
ZV_RESTEXT(rsZeApplDocVersionOpened, "Dokumentversion %0:d geöffnet (%1:s)");
ZV_RESTEXT(rsZeApplAssociatedFileOpened, "Abhängige Datei %0:s geöffnet (%1:s)");
ZV_RESTEXT(rsZeApplDocOpenedWith, "Dokument geöffnet mit %s");
ZV_RESTEXT(rsZeApplCouldNotOpen, "%s konnte nicht geöffnet werden.");
ZV_RESTEXT(rsZeApplDocument, "Dokument");
ZV_RESTEXT(rsZeApplDocTypeNotRegistered, "Der Dokumenttyp \"%s\" ist nicht registriert.");
ZV_RESTEXT(rsZeApplCmdNotRegistered, "Der Befehl \"%s\" ist nicht registriert.");
ZV_RESTEXT(rsZeApplNotFound, "Nicht gefunden");
ZV_RESTEXT(rsZeApplOpenReadOnlyCopy, "Möchten Sie eine schreibgeschützte Kopie öffnen?");
ZV_RESTEXT(rsZeApplReadOnlyCopyFailed,
           "Datei \"%0:s\" kann nicht schreibgeschützt geöffnet werden. Fehler beim Kopieren nach \"%1:s\".");
ZV_RESTEXT(rsZeApplNoUrl, "\"%s\" ist keine URL.");
ZV_RESTEXT(rsZeApplZipNameHasMask,
           "Der Dateiname \"%s\" der Adresse enthält Platzhalterzeichen (*, ?, [, ;) und kann nicht entpackt werden.");
ZV_RESTEXT(rsZeApplMacroPrompt, "Makro-Eingabeaufforderung");
ZV_RESTEXT(rsZeApplMacroPromptLine, "Zeile");
ZV_RESTEXT(rsZeApplMacroLineNotEmpty, "Entwickler: Zeile %d des Makros ist nach ConvertCmdString nicht leer:");

namespace {

constexpr int kHelpCmdNotRegistered = 1103;
constexpr int kHelpReadOnlyCopy = 16901;

// Holds the installed opener in a function-local static, which is built on first use and so does
// not depend on the initialisation order of other translation units.
TNoteEditorOpener& installedNoteEditor()
{
    static TNoteEditorOpener opener;
    return opener;
}

void openNoteEditor(TDataSet& queryDoc, const QString& command, bool readOnly, bool commentsAllowed)
{
    // An empty std::function tests false, so with nothing installed the call goes to the note
    // editor window.
    if (const TNoteEditorOpener& opener = installedNoteEditor())
        opener(queryDoc, command, readOnly, commentsAllowed);
    else
        TFormZeText::OpenInternalTextDocument(queryDoc, command, readOnly, commentsAllowed);
}

QString runLine()
{
    return QString(34, QLatin1Char('='));
}

// The time of a step; milliseconds, since the lines serve to see how long the steps took.
QString stepTime()
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz"));
}

// Reads a column of the current command row, so LocateCmd must have succeeded before. A column the
// table lacks reads as empty text; cmdFlag and cmdNumber give false and 0 in the same way, so that
// a missing column means the default and not an error.
QString cmdText(TApplDatabase& applDB, const char* column)
{
    const TField* field = applDB.TableCmd().FindField(QLatin1String(column));
    return field ? field->AsString() : QString();
}

bool cmdFlag(TApplDatabase& applDB, const char* column)
{
    const TField* field = applDB.TableCmd().FindField(QLatin1String(column));
    return field && field->AsBoolean();
}

int cmdNumber(TApplDatabase& applDB, const char* column)
{
    const TField* field = applDB.TableCmd().FindField(QLatin1String(column));
    return field ? field->AsInteger() : 0;
}

bool isZipFile(const QString& fileName)
{
    return fileName.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive);
}

// Cuts the last extension but keeps the folder part: for "a.b/x.zip" the name is "x.zip" with its
// dot at 1, so 4 characters go and "a.b/x" remains. The dot is sought in the name alone, so a dot
// in a folder never counts. A name without a dot, or with its only dot in front, comes back
// unchanged.
QString withoutExtension(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? fileName : fileName.left(fileName.size() - (name.size() - dot));
}

// The file a web address is saved to in the folder: the page's file name reduced to a plain
// name, so that no folder part or ".." of the address leads out of the folder.
// The name of the file a downloaded "x.zip" holds: "x". It is the mask the archive is unpacked
// with, so a name holding mask characters (or blanks at its ends, which the mask loses) is
// refused rather than let it pick other entries.
QString zipMemberName(const QString& zipFile)
{
    const QString name = QFileInfo(withoutExtension(zipFile)).fileName();
    static const QRegularExpression maskCharacters(QStringLiteral("[*?\\[;]"));
    // "report.pdf.zip" passes and yields "report.pdf"; "a*b.zip" is refused. The throw comes
    // before the callers download anything, so a refused name leaves no file behind.
    if (name.contains(maskCharacters) || name != name.trimmed())
        throw EZeError(SafeFormat(LoadResString(rsZeApplZipNameHasMask), {name}));
    return name;
}

// Builds the path by plain concatenation, so the folder must end with its separator. With the
// folder "/w/" and a page name "a/b/x.zip" the result is "/w/x.zip".
QString webTargetIn(const QString& folder, const QString& url)
{
    QString name = UrlToPageFileName(url, true).section(QLatin1Char('/'), -1);
    // Null characters go before the checks below, so that a name made only of them counts as
    // empty. They must not survive in a path either, because discardWorkFiles joins its paths with
    // that character.
    name.remove(QChar(0));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("index.html");
    return folder + name;
}

// Moves the work folder's leftovers of a download to the trash; a failure leaves them there.
void discardWorkFiles(const QStringList& files)
{
    // Only files that exist are passed on: when a download or an unpacking fails, part of the list
    // was never created.
    QStringList present;
    for (const QString& file : files) {
        if (QFileInfo::exists(file))
            present << file;
    }
    if (present.isEmpty())
        return;
    // This runs from scope guards, also while another exception is on its way. An exception
    // leaving a guard's destructor would end the program, so a failed deletion is swallowed here.
    try {
        ShellDeleteFiles(present.join(QChar(0)), false, true, false);
    } catch (const std::exception&) {
    }
}

// The folder a program started with changedir works in: the folder of the program (found on
// the search path for a bare name), when it is a folder that can be entered; else none, and
// the program starts without it.
QString programFolder(const QString& program)
{
    // A name with a slash is taken as a path, and a relative one is resolved against this
    // program's current folder. For "/opt/x/prog" the result is "/opt/x".
    const QString found = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        return {};
    const QFileInfo folder(QFileInfo(found).absolutePath());
    return folder.isDir() && folder.isExecutable() ? folder.absoluteFilePath() : QString();
}

// Any value other than the two named ones gives a normal window, including the 0 that cmdNumber
// returns for a missing column.
TWindowState windowStateOf(int showCommand)
{
    switch (showCommand) {
    case SW_SHOWMINIMIZED:
        return TWindowState::wsMinimized;
    case SW_SHOWMAXIMIZED:
        return TWindowState::wsMaximized;
    default:
        return TWindowState::wsNormal;
    }
}

}  // namespace

// Swaps the opener and hands back the old one, so a caller can restore the earlier state by
// installing the returned value again.
TNoteEditorOpener InstallNoteEditorOpener(TNoteEditorOpener opener)
{
    return std::exchange(installedNoteEditor(), std::move(opener));
}

// Keeps references only, so the database and the archive must outlive the runner.
TZeApplicationRunner::TZeApplicationRunner(TApplDatabase& applDB, TArchiveDB& archive)
    : m_applDB(applDB), m_archive(archive)
{
}

// Puts the line break in front of the step, because the entry methods assign the first line
// themselves. The label brings its own trailing blank.
void TZeApplicationRunner::addExecInfo(const char* label)
{
    m_execInfo += QStringLiteral("\r\n") + QLatin1String(label) + stepTime();
}

void TZeApplicationRunner::Execute(const QString& cmdName, bool readOnly, bool auditProof)
{
    m_readOnly = readOnly;
    m_auditProof = auditProof;
    m_execInfo = QStringLiteral("Write Journal ") + stepTime();
    TArchiveDocument& document = m_archive.CurrDocument();
    document.WriteProtocol(SafeFormat(LoadResString(rsZeApplDocOpened), {cmdName}), jtFileExecute, false);
    // A cancelled question or a failed download leaves commonRoad by exception, so the document is
    // then not marked as executed, although its journal entry is already written.
    commonRoad(cmdName, document.FileName());
    // m_docType is the kind commonRoad settled on, which can differ from the document's own: for
    // an unknown kind or a "new" command it comes from the registered type.
    if (m_docType != dctNote) {
        DocExecuted = true;
        DocExecutedTime = QDateTime::currentDateTime();
    }
}

void TZeApplicationRunner::ExecuteDocVersion(int docVersion, const QString& cmdName, bool readOnly,
                                             bool auditProof)
{
    m_execInfo = QStringLiteral("Locate Version ") + stepTime();
    TArchiveDocument& document = m_archive.CurrDocument();
    // The version is located before anything is written, so a version that is not found leaves no
    // journal entry and keeps the flags of the run before.
    if (!m_archive.LocateDocVersion(document.DocID(), docVersion))
        return;
    m_readOnly = readOnly;
    m_auditProof = auditProof;
    addExecInfo("Write Journal ");
    const QString entry = SafeFormat(LoadResString(rsZeApplDocVersionOpened), {docVersion, cmdName});
    document.WriteProtocol(entry, jtFileExecute, false);
    commonRoad(cmdName, m_archive.CurrDocVersionFileName());
}

void TZeApplicationRunner::ExecuteAssociatedFile(const QString& cmdName, const QString& fileName, bool readOnly,
                                                 bool auditProof)
{
    m_readOnly = readOnly;
    m_auditProof = auditProof;
    const QString entry = SafeFormat(LoadResString(rsZeApplAssociatedFileOpened), {fileName, cmdName});
    m_archive.CurrDocument().WriteProtocol(entry, jtFileExecute, false);
    commonRoad(cmdName, fileName);
}

// The shared part of all runs. It expects m_readOnly and m_auditProof to be set by the caller and
// the journal entry to be written, and it changes m_fileName step by step until the file can be
// opened.
void TZeApplicationRunner::commonRoad(const QString& cmdName, const QString& fileName)
{
    addExecInfo("Locate Appl ");
    TArchiveDocument& document = m_archive.CurrDocument();
    // Until the type is located the run is about the document's own kind (Execute reads it).
    m_docType = document.DocType();
    // The type comes first, because the command is looked up for the application row that
    // locateDocType made current. When the type fails, the || skips the command lookup and the
    // same message is shown.
    if (!locateDocType() || !m_applDB.LocateCmd(cmdName)) {
        const QString command = m_archive.CurrentDocApplName() + QLatin1Char('.') + cmdName;
        ShowErrorMessageFmt(LoadResString(rsZeApplCmdNotRegistered), {command}, {}, kHelpCmdNotRegistered);
        return;
    }
    m_cmdName = cmdName;
    m_cmdNameType = CommandNameFromStr(cmdName);
    m_fileName = fileName;
    m_docType = document.DocType();
    // A document of unknown kind, or one about to be created, cannot tell its kind itself, so the
    // registered type decides.
    if (m_docType == dctUnknown || m_cmdNameType == cmdtNew)
        m_docType = m_applDB.CurrDocType();

    addExecInfo("Download/Copy ");
    // Only documents of the file kind are downloaded. A dctUrl document keeps its address and is
    // opened with it.
    if (m_docType == dctFile && IsWebUrl(m_fileName))
        m_fileName = fetchWebFile(m_fileName);
    // An address that was not downloaded, or a file that does not exist yet, is no file on disk
    // and skips the preparation.
    if (QFileInfo::exists(m_fileName)) {
        // Read-only wins over audit-proof: with both set, prepareReadOnlyFile decides what happens
        // to the file and the branch below is not reached.
        if (m_readOnly) {
            prepareReadOnlyFile();
        } else if (m_auditProof && (m_cmdNameType == cmdtOpen || m_cmdNameType == cmdtPrint)) {
            // The program gets the file write-protected, so that it cannot change an audited file.
            if (!IsFileReadOnly(m_fileName))
                SetFileReadOnly(m_fileName, true, false);
        }
    }
    // Set after the download and the copy, so that macros work with the file that is really opened
    // and not with the path stored in the record.
    MacroCurrFileName = m_fileName;

    addExecInfo("Open Doc ");
    switch (m_docType) {
    case dctFile:
    case dctUrl:
    case dctEMail:
        OpenExternalDocument();
        break;
    case dctNote:
        openNote();
        break;
    case dctUnknown:
        ShowErrorMessage(Capitalize(LoadResString(rsApplUnknownDocType)));
        break;
    }
    addExecInfo("Finished ");
}

// Makes a type row current in four steps, from exact to loose: the row already current, the type
// by name, a type by file extension, and last the registration of a new type. A match by extension
// is journalled, since another type than the document's own then opens it. Only when all steps
// fail is an error entry written and false returned.
bool TZeApplicationRunner::locateDocType()
{
    const QString applName = m_archive.CurrentDocApplName();
    if (m_applDB.CurrApplName() == applName || m_applDB.LocateApplication(applName))
        return true;
    TArchiveDocument& document = m_archive.CurrDocument();
    if (m_applDB.FindApplicationForExt(document.FileExt()) != extNone) {
        document.WriteProtocol(SafeFormat(LoadResString(rsZeApplDocOpenedWith), {m_applDB.CurrApplName()}),
                               jtFileExecute, false);
        return true;
    }
    if (m_applDB.AutoRegistDocType(document.FileName(), true, applName))
        return true;
    const QString entry = SafeFormat(LoadResString(rsZeApplCouldNotOpen), {LoadResString(rsZeApplDocument)}) +
                          QLatin1Char(' ') + SafeFormat(LoadResString(rsZeApplDocTypeNotRegistered), {applName});
    document.WriteProtocol(entry, jtError, false);
    return false;
}

// Returns what is to be opened for an address: a stored file, a work file or the address itself. A
// zip archive is replaced by the one entry named like it, so "plan.pdf.zip" gives "plan.pdf".
// Failures leave by exception, so the caller never gets the path of a failed download.
QString TZeApplicationRunner::fetchWebFile(const QString& url)
{
    if (!IsWebUrl(url))
        throw EZeError(SafeFormat(LoadResString(rsZeApplNoUrl), {url}));
    const TConfiguration* config = Configuration();
    // Without a configuration the file is copied to the document folder.
    const TWebFileHandling handling = config ? config->WebFileHandling : wfhCopyToDocpath;
    switch (handling) {
    case wfhCopyToDocpath: {
        WaitCursor wait;
        const QString folder = m_archive.GetDefaultFilePathForDocument(dtsDocument);
        CreateFolderPath(folder);
        QString target = webTargetIn(folder, url);
        if (isZipFile(target)) {
            const QString workFolder = GetProgramTempDir();
            const QString zipName = QFileInfo(target).fileName();
            const QString inner = zipMemberName(zipName);
            // The target is the unpacked file, so the extension goes first and the unique name is
            // sought for "plan.pdf", not for "plan.pdf.zip".
            target = withoutExtension(target);
            MakeFileNameUnique(target);
            // The download and what came out of it go, whether the unpacking works or fails.
            const auto discard = qScopeGuard([&] { discardWorkFiles({workFolder + inner, workFolder + zipName}); });
            CopyUrlToFile(url, workFolder + zipName);
            UnzipFiles(workFolder + zipName, workFolder, inner, false, false, config);
            const bool copied = ShellCopyFile(workFolder + inner, target, true, true);
            // The record keeps its address until there is a file to point it to.
            if (!copied)
                Abort();
        } else {
            MakeFileNameUnique(target);
            CopyUrlToFile(url, target);
        }
        // Reached by both branches only once the file is in place. From here on the record points
        // to the local file, so a later run finds no address and downloads nothing.
        SetFieldValuePosted(m_archive.QueryDoc(), QStringLiteral("filename"), target, false);
        return target;
    }
    case wfhUseTempFile: {
        const QString workFolder = GetProgramTempDir();
        const QString download = webTargetIn(workFolder, url);
        if (!isZipFile(download)) {
            CopyUrlToFile(url, download);
            return download;
        }
        // The name is checked before the download, so that a refused archive is never fetched.
        const QString inner = zipMemberName(download);
        // Only the archive is discarded. The unpacked file must stay, because its path is returned
        // and opened afterwards.
        const auto discard = qScopeGuard([&] { discardWorkFiles({download}); });
        CopyUrlToFile(url, download);
        UnzipFiles(download, workFolder, inner, false, false, config);
        return workFolder + inner;
    }
    case wfhUnknown:
    case wfhUseUrl:
        break;
    }
    // The address goes back unchanged and is opened as it is.
    return url;
}

// Handles the file by the table the document is in: a document in work is copied and the copy is
// opened, an archived one is write-protected in place, and one in the trash is left as it is.
// After a copy m_fileName names the copy.
void TZeApplicationRunner::prepareReadOnlyFile()
{
    switch (m_archive.DocTableSource()) {
    case dtsDocument: {
        const TConfiguration* config = Configuration();
        // Without a configuration the question is asked; only a configuration that switches it off
        // lets the copy be made silently.
        if (!config || config->MsgBeforeOpenLocalCopy) {
            const QString question =
                LoadResString(rsNoEditPermission) + QLatin1Char('\n') + LoadResString(rsZeApplOpenReadOnlyCopy);
            const int answer = MessageDlgText(nullptr, question, TMsgDlgType::mtConfirmation,
                                              {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp},
                                              kHelpReadOnlyCopy, TMsgDlgBtn::mbYes);
            if (answer != mrYes)
                throw EUserCancel();
        }
        // The original path is kept, because m_fileName is redirected before the copy is made and
        // the error text needs both paths.
        const QString source = m_fileName;
        m_fileName = GetProgramTempDir() + QFileInfo(source).fileName();
        if (!ShellCopyFile(source, m_fileName, false, true))
            throw EZeError(SafeFormat(LoadResString(rsZeApplReadOnlyCopyFailed), {source, m_fileName}));
        // The write protection comes after the copy, as it needs the new file to exist.
        SetFileReadOnly(m_fileName, true, true);
        break;
    }
    case dtsDocArchive:
        if (!IsFileReadOnly(m_fileName))
            SetFileReadOnly(m_fileName, true, false);
        break;
    case dtsDocTrash:
        break;
    }
}

void TZeApplicationRunner::openNote()
{
    TDataSet& queryDoc = m_archive.QueryDoc();
    if (m_cmdNameType == cmdtNew) {
        openNoteEditor(queryDoc, m_cmdName, m_readOnly, false);
        return;
    }
    // In audit-proof mode a note may only get signed remarks, and only while its text is the
    // audited one; otherwise the editor opens read-only, so that the text cannot change without
    // its audit row.
    bool commentsAllowed = false;
    bool readOnly = m_readOnly;
    QString hash;
    if (m_archive.HasGoBDMode()) {
        // The check and the closing call below share hash; outside this mode it stays empty. If
        // the check refuses a comment, commentsAllowed is false and readOnly becomes true, even
        // for a user who may edit.
        commentsAllowed = m_archive.CurrDocument().AuditAllowFileModification(adlComment, hash, false);
        readOnly = readOnly || !commentsAllowed;
    }
    openNoteEditor(queryDoc, m_cmdName, readOnly, commentsAllowed);
    // Runs after the editor has closed, because only then can a change to the note be seen.
    m_archive.CurrDocument().ProcessFileIfModified(QString(), adlComment, hash);
}

void TZeApplicationRunner::OpenExternalDocument()
{
    // Cleared for each run: ExecuteZeMacro stops as soon as this flag is set and does not reset
    // it, so a flag left by an earlier macro would keep every line of this one from running.
    MacroFailed = false;
    AddInfoLogLine(runLine());
    AddInfoLogLine(QStringLiteral("Ausführung: ") + m_fileName + QStringLiteral(", Befehl: ") + m_cmdName);
    // The command's folder (changedir) is the working folder of the program that
    // ExecuteCreateProcess starts; this program's own current folder is never changed.
    const QString cmdType = cmdText(m_applDB, "cmdtype");
    // The kind is compared without regard to case. An empty or unknown kind ends with the desktop,
    // so a row without cmdtype still opens its file.
    if (cmdType.compare(QLatin1String("C"), Qt::CaseInsensitive) == 0)
        ExecuteCreateProcess();
    else if (cmdType.compare(QLatin1String("M"), Qt::CaseInsensitive) == 0)
        ExecuteZeMacro();
    else
        openWithShell();
}

void TZeApplicationRunner::openWithShell()
{
    AddInfoLogLine(QStringLiteral("ShellExecute ") + m_fileName);
    if (m_fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        QThread::msleep(25);
    // Commands of the kinds below that leave the switch unchanged pass their own name as the verb.
    // For new, open and preview the configured verb replaces it, or an empty one without a
    // configuration.
    QString verb = m_cmdName;
    switch (m_cmdNameType) {
    case cmdtNew:
    case cmdtOpen:
    case cmdtPreview: {
        const TConfiguration* config = Configuration();
        verb = config ? config->OpenShellCommand : QString();
        break;
    }
    case cmdtUndefined:
    case cmdtPrint:
    case cmdtOther:
        break;
    }
    ShellRunDocumentVerb(verb, m_fileName, true);
}

bool TZeApplicationRunner::ExecuteCreateProcess()
{
    bool result = true;
    // Declared first, so the closing log lines are written on every way out, also when expanding a
    // parameter throws.
    const auto finish = qScopeGuard([] {
        AddInfoLogLine(QStringLiteral("Ausführung beendet"));
        AddInfoLogLine(runLine());
    });
    // Makes the command's row current again, since all settings below are read from it.
    if (!m_applDB.LocateCmd(m_cmdName)) {
        const TConfiguration* config = Configuration();
        MessageDlgTitled(nullptr, LoadResString(rsZeApplNotFound),
                         SafeFormat(LoadResString(rsZeApplCmdNotRegistered), {m_cmdName}) + QLatin1Char('\n') +
                             (config ? config->ErrorMessageEx : QString()),
                         TMsgDlgType::mtError, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpCmdNotRegistered);
        return result;
    }
    TAppExec runner;
    runner.Clear();
    runner.SetWait(cmdFlag(m_applDB, "termwait"));
    runner.SetWindowState(windowStateOf(cmdNumber(m_applDB, "swshow")));
    const QString program = m_applDB.CurrApplExe();
    runner.SetExeName(program);
    runner.SetChangeDir(cmdFlag(m_applDB, "changedir"));
    if (runner.ChangeDir())
        runner.SetExePath(programFolder(program));
    // The cursor is created only when this program waits for the other one, and the optional keeps
    // it until the method returns.
    std::optional<WaitCursor> wait;
    if (runner.Wait())
        wait.emplace();
    // The file comes before the parameters, so a command that needs it at another place must leave
    // fileasparam off and name it in its parameters.
    if (cmdFlag(m_applDB, "fileasparam"))
        runner.AddExeArgument(m_fileName);
    // Split first, then expand: a value put in by a token stays one argument. A quoted part keeps
    // its place even when it expands to nothing, so that later arguments do not move up.
    for (const TCommandPart& part : SplitCommandParts(cmdText(m_applDB, "params"), true)) {
        // A part may expand to nothing. Unquoted it adds no argument; quoted it adds an empty one.
        const QString argument = ExecuteZeMacroLine(part.text);
        if (!argument.isEmpty() || part.quoted)
            runner.AddExeArgument(argument);
    }
    // Reset before each start, so that a value from an earlier run is not taken for this one.
    MacroAppAlreadyRunning = false;
    try {
        // Only EAppExec becomes a message and a false result; other exceptions pass on to the
        // caller.
        runner.Execute();
    } catch (const EAppExec& error) {
        ShowErrorMessage(error.message());
        result = false;
    }
    return result;
}

void TZeApplicationRunner::ExecuteZeMacro()
{
    // Variables and the DDE parameter belong to one macro run. The guard clears them also when a
    // line throws, so that the next macro starts without them.
    const auto clearRunState = qScopeGuard([] {
        MacroLocalVars.clear();
        DdeExeParam.clear();
    });
    const QString language = cmdText(m_applDB, "macrolang");
    const QString text = cmdText(m_applDB, "zemacro");
    if (IsZeApiLanguage(language)) {
        QStringList lines = text.split(QLatin1Char('\n'));
        for (QString& line : lines) {
            // Texts with either kind of line end are accepted: "a\r\nb" is split at the line feed,
            // and the carriage return left on "a" is cut.
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
        }
        PrepareMacroLines(lines);
        AddInfoLogLine(QString(31, QLatin1Char('-')));
        for (int i = 0; i < lines.size(); ++i) {
            // Tested before each line, so the line that failed is the last one run.
            if (MacroFailed)
                break;
            QString line = lines.at(i);
            // In step mode the user sees each line and can change it before it runs. Declining
            // skips this line only, and the loop goes on with the next.
            if (MacroStepMode &&
                !InputQuery(LoadResString(rsZeApplMacroPrompt), LoadResString(rsZeApplMacroPromptLine), line))
                continue;
            const QString result = ExecuteZeMacroLine(line);
            if (DevActive && !result.isEmpty()) {
                const QString notice = SafeFormat(LoadResString(rsZeApplMacroLineNotEmpty), {i});
                MessageDlgText(nullptr, notice + QLatin1Char('\r') + result, TMsgDlgType::mtInformation,
                               {TMsgDlgBtn::mbOK});
            }
        }
    } else if (IsZePascalLanguage(language)) {
        ExecutePascalMacro(text, QString(), false);
    } else {
        ReportScriptHostUnavailable(language);
    }
    // Also logged after a macro that stopped at a failed line, so this entry alone does not show
    // success.
    AddInfoLogLine(QStringLiteral("Makro abgearbeitet"));
}

std::unique_ptr<TZeApplication> CreateZeApplicationRunner(TApplDatabase& applDB, IModuleArchive* docArchive)
{
    // The cast gives null both for a null pointer and for an archive of another class, so both
    // cases return no runner.
    auto* archive = dynamic_cast<TArchiveDB*>(docArchive);
    if (!archive)
        return nullptr;
    return std::make_unique<TZeApplicationRunner>(applDB, *archive);
}

TInstallPointTable ZeApplicationInstallPoints()
{
    return {FunctionInstallPoint("NoteEditorOpener", &InstallNoteEditorOpener)};
}

void RegisterZeApplicationInstallPoints()
{
    RegisterArchiveInstallPoints();
    RegisterInstallPoints("doc-type commands", &ZeApplicationInstallPoints);
}

}  // namespace zv
