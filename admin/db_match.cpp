/*
 * Matches the opened archive with a second archive file and puts the program around it back in
 * order afterwards. Free functions load, save and check the settings. Execute asks its questions,
 * opens the second archive and gives the work to a Run object, which stops the background import,
 * detaches the document data source and calls Synchronize; its giveBack reverses this, and the
 * document query and the log come last. The log lines travel from StartLog into the archive's
 * SyncLog and back, so these steps depend on their order.
 */
#include "admin/db_match.h"

#include <QFileInfo>

#include "archive/archive_db.h"
#include "capture/import/importer.h"
#include "database/dataaccess/data_source.h"
#include "database/dmodul.h"
#include "database/module_links.h"
#include "foundation/confirmations.h"
#include "foundation/files/file_paths.h"
#include "foundation/info_text.h"
#include "foundation/platform/accounts.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

const QString kSection = QStringLiteral("Synchronize");
const QString kLastSyncDBOption = QStringLiteral("LastSyncDB-");
constexpr int kLogSeparatorLength = 60;

QString caption(const ResText& text)
{
    return StripAccelerators(LoadResString(text));
}

QString itemText(const QStringList& items, int index)
{
    // An index of -1 stands for no selection and gives an empty text.
    return index >= 0 && index < items.size() ? items.at(index) : QString();
}

// Closes a database; a failure there must not hide what happened before, so it only reaches the
// error log.
void closeQuietly(TCustomZeDatabase& database)
{
    try {
        database.Close();
    } catch (const std::exception& e) {
        // EZeError has its text as a QString; other exceptions offer only what(), which is read as
        // UTF-8.
        const auto* error = dynamic_cast<const EZeError*>(&e);
        WriteErrorLog(error ? error->message() : QString::fromUtf8(e.what()));
    }
}

// Looks up the importer and the data module at each call instead of keeping pointers, so either
// may come or go between two calls. Where one is missing, the calls do nothing or answer false or
// null.
class ModuleSurroundings : public IDbMatchSurroundings {
public:
    bool DirWatchActive() override
    {
        const TImporter* importer = ExistingImporter();
        return importer && importer->DirWatchActive();
    }
    void BackgroundImportStop() override
    {
        if (TImporter* importer = ExistingImporter())
            importer->BackgrdImpStop();
    }
    void BackgroundImportStart() override
    {
        if (TImporter* importer = ExistingImporter())
            importer->BackgrdImpStart();
    }
    TDataSource* DocumentDataSource() override
    {
        TDModul* module = DModul();
        return module ? &module->DataSourceDoc : nullptr;
    }
};

}  // namespace

QStringList DbMatchDataItems()
{
    return {LoadResString(rsDbMatchDataMain), LoadResString(rsDbMatchDataSync)};
}

QStringList DbMatchFileItems()
{
    return {LoadResString(rsDbMatchFileAsk), LoadResString(rsDbMatchFileNewest), LoadResString(rsDbMatchFileMain),
            LoadResString(rsDbMatchFileSync)};
}

QStringList DbMatchSyncModeItems()
{
    return {LoadResString(rsDbMatchSyncModeBoth), LoadResString(rsDbMatchSyncModeMain),
            LoadResString(rsDbMatchSyncModeSync)};
}

TDbMatchSettings LoadDbMatchSettings(const QString& adminIniFileName)
{
    TDbMatchSettings s;
    // Without a settings file the struct's own defaults apply.
    if (adminIniFileName.isEmpty() || !QFileInfo(adminIniFileName).isFile())
        return s;
    TMemIniFile ini(adminIniFileName);
    s.dataPriority = ini.ReadInteger(kSection, QStringLiteral("DataPriority"), 0);
    s.filePriority = ini.ReadInteger(kSection, QStringLiteral("FilePriority"), 0);
    s.syncTodo = ini.ReadBool(kSection, QStringLiteral("SyncTodo"), true);
    s.syncMode = ini.ReadInteger(kSection, QStringLiteral("SynchDB"), 0);
    s.logFile = ini.ReadBool(kSection, QStringLiteral("LogFile"), false);
    // An index the lists do not have selects nothing.
    if (s.dataPriority >= DbMatchDataItems().size())
        s.dataPriority = -1;
    if (s.filePriority >= DbMatchFileItems().size())
        s.filePriority = -1;
    if (s.syncMode >= DbMatchSyncModeItems().size())
        s.syncMode = -1;
    // Negative numbers end at -1 as well, so a stored data priority of 7 or of -5 both mean no
    // selection. DbMatchCanExecute then refuses to start until both priorities are chosen.
    s.dataPriority = qMax(-1, s.dataPriority);
    s.filePriority = qMax(-1, s.filePriority);
    s.syncMode = qMax(-1, s.syncMode);
    return s;
}

void SaveDbMatchSettings(const QString& adminIniFileName, const TDbMatchSettings& settings)
{
    // Only an existing file is updated; none is created here.
    if (adminIniFileName.isEmpty() || !QFileInfo(adminIniFileName).isFile())
        return;
    TMemIniFile ini(adminIniFileName);
    ini.WriteInteger(kSection, QStringLiteral("DataPriority"), settings.dataPriority);
    ini.WriteInteger(kSection, QStringLiteral("FilePriority"), settings.filePriority);
    ini.WriteBool(kSection, QStringLiteral("BackupFile"), settings.backupFile);
    ini.WriteBool(kSection, QStringLiteral("SyncTodo"), settings.syncTodo);
    ini.WriteInteger(kSection, QStringLiteral("SynchDB"), settings.syncMode);
    ini.WriteBool(kSection, QStringLiteral("LogFile"), settings.logFile);
    ini.UpdateFile();
}

bool DbMatchCanExecute(const QString& openedDB, const QString& syncDB, int dataPriority, int filePriority)
{
    // The last test keeps an archive from being matched with itself, also when the two names are
    // spelled differently but SamePath sees one file.
    return !syncDB.isEmpty() && QFileInfo(syncDB).isFile() && dataPriority >= 0 && filePriority >= 0 &&
           !SamePath(syncDB, openedDB);
}

bool DbMatchCheckPriorities(int dataPriority, int filePriority)
{
    // The choices contradict each other when the records of one archive win but the files of the
    // other. Asking or taking the newest file goes with either data choice.
    const bool contradictory = (dataPriority == sdpMainDB && filePriority == sfpSyncDB) ||
                               (dataPriority == sdpSyncDB && filePriority == sfpMainDB);
    if (!contradictory)
        return true;
    const QString text = SafeFormat(LoadResString(rsDbMatchCheckSettings), {caption(rsDbMatchData), caption(rsDbMatchFile)});
    return MessageDlgText(nullptr, text, TMsgDlgType::mtConfirmation,
                          {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp}, kDbMatchHelpContext,
                          TMsgDlgBtn::mbYes) == mrYes;
}

std::unique_ptr<IDbMatchSurroundings> CreateModuleDbMatchSurroundings()
{
    return std::make_unique<ModuleSurroundings>();
}

// ---------------------------------------------------------------- the object

TDbMatch::TDbMatch(TArchiveDB& openArchive, IDbMatchView* view, std::unique_ptr<IDbMatchSurroundings> surroundings)
    : m_open(openArchive),
      m_view(view),
      m_surroundings(surroundings ? std::move(surroundings) : CreateModuleDbMatchSurroundings()),
      m_sync(std::make_unique<TArchiveDB>())
{
    // Set here so that the hook is in place before Execute opens the second archive.
    m_sync->OnConvertCmdStr = &TDbMatch::ZeArchiveSyncConvertCmdStr;
    // Remembered once, at construction: after a run RestoreDocQuerySQL goes back to this text, not
    // to the one in force when Execute was called.
    FTmpSQL = m_open.QueryDoc().SQL();
    m_logFile = LoadResString(rsDbMatchNoLogFile);
}

TDbMatch::~TDbMatch()
{
    // An exception leaving a destructor would end the program, so a failed close is only logged.
    closeQuietly(*m_sync);
}

QString TDbMatch::OpenedDBFileName() const
{
    return m_open.DBFileName();
}

QString TDbMatch::LastSyncDB() const
{
    // The computer name is part of the option's name, so each machine has its own entry in the
    // archive: on PC1 it is LastSyncDB-PC1.
    return m_open.GetConnected() ? m_open.ReadOption(kLastSyncDBOption + GetWinComputerName()) : QString();
}

bool TDbMatch::AcceptChosenFile(const QString& fileName) const
{
    if (!SamePath(fileName, OpenedDBFileName()))
        return true;
    MessageDlgText(nullptr, SafeFormat(LoadResString(rsDbMatchWithItself), {fileName}), TMsgDlgType::mtError,
                   {TMsgDlgBtn::mbOK});
    return false;
}

void TDbMatch::ZeArchiveSyncConvertCmdStr(TCustomZeDatabase*, const QString& src, QString& value)
{
    value = ExecuteZeMacroLine(src);
}

void TDbMatch::CancelMatch()
{
    if (m_view)
        m_view->SetProgressPaused(true);
    const int answer = ConfirmCancel();
    // This only leaves a request on the opened archive; nothing is stopped here. The pause display
    // is lifted after either answer.
    if (answer == mrYes)
        m_open.SyncCancel = true;
    if (m_view)
        m_view->SetProgressPaused(false);
}

void TDbMatch::StartLog(const TDbMatchRun& run)
{
    // Switched on again only at the very end: if a step in between raises, FinishLog finds it off
    // and saves nothing.
    m_logOn = false;
    if (!run.logFile) {
        // This text stands in for a file name in the error log line that Run::execute writes.
        m_logFile = LoadResString(rsDbMatchNoLogFile);
        return;
    }
    const TConfiguration* config = Configuration();
    QString fileName = config ? config->GetGlobalLogFileName(true, QStringLiteral("SyncDB")) : QString();
    if (fileName.isEmpty())
        throw EZeError(LoadResString(rsCommonFilesFolderMissing));
    // Has to come before the name is kept, so that the caption and both saves use the final name.
    MakeFileNameUnique(fileName);
    m_logFile = fileName;
    m_logCaption = LoadResString(rsDbMatchLogFileWord) + u' ' + m_logFile;
    const QString colon = QStringLiteral(": ");
    const QString indent = QStringLiteral("  ");
    m_logLines.clear();
    m_logLines << GetSaveStamp(true) + colon + LoadResString(rsDbMatchSubject)
               << indent + LoadResString(rsDbMatchLogOpenedArchive) + colon + OpenedDBFileName()
               << indent + LoadResString(rsDbMatchLogSyncArchive) + colon + run.syncDB
               << LoadResString(rsDbMatchLogOptions)
               << indent + caption(rsDbMatchData) + colon + itemText(DbMatchDataItems(), run.dataPriority)
               << indent + caption(rsDbMatchFile) + colon + itemText(DbMatchFileItems(), run.filePriority)
               << indent + LoadResString(rsDbMatchLogBackup) + colon +
                      LoadResString(run.backupFile ? rsDbMatchLogYes : rsDbMatchLogNo);
    if (TConfiguration::CurrUsingGermanResources())
        m_logLines << LoadResString(rsDbMatchLogGuidNote);
    m_logLines << QString(kLogSeparatorLength, u'-');
    // The header is saved right away, so the archives and options are on record even if the run
    // does not reach its end.
    SaveInfoLines(m_logFile, m_logLines);
    m_logOn = true;
}

void TDbMatch::FinishLog(bool showLog)
{
    if (!m_logOn)
        return;
    SaveInfoLines(m_logFile, m_logLines);
    if (showLog && m_view)
        m_view->ShowLog(m_logCaption, m_logLines, m_logFile);
}

void TDbMatch::RestoreDocQuerySQL()
{
    // With the text unchanged, closing and opening the query would only repeat the same search.
    if (!m_open.GetConnected() || m_open.QueryDoc().SQL() == FTmpSQL)
        return;
    // The text is already expanded: it goes back as it stands, without a new search.
    TFDQueryDocument& query = m_open.QueryDoc();
    query.Close();
    query.SetSQL(FTmpSQL);
    query.Open();
}

// What one run changed in the program around it, put back whatever happens.
class TDbMatch::Run {
public:
    // The destructor puts nothing back, so Execute has to call giveBack itself, after success and
    // after an error.
    explicit Run(TDbMatch& owner) : d(owner) {}
    ~Run() = default;

    void execute(const TDbMatchRun& run);
    // Steps 15: the grid, the copy, the background import, the archive's log list.
    void giveBack();

    TDbMatch& d;
    TDataSource* m_source = nullptr;
    TDataSet* m_dataSet = nullptr;
    // The two flags record how far execute got, so giveBack reverses only what was begun: if
    // StartLog raises, neither the data source nor the import is touched.
    bool m_detached = false;
    bool m_importStopped = false;
};

void TDbMatch::Run::execute(const TDbMatchRun& run)
{
    d.StartLog(run);
    WriteErrorLog(SafeFormat(LoadResString(rsDbMatchErrorLogLine),
                             {LoadResString(rsDbMatchSubject), d.OpenedDBFileName(), LoadResString(rsDbMatchWith),
                              run.syncDB, LoadResString(rsDbMatchLogFileWord), d.m_logFile}));
    TArchiveDB& open = d.m_open;
    // Any value other than sdpSyncDB, -1 included, gives the opened archive priority.
    open.SyncDataPriority = run.dataPriority == sdpSyncDB ? sdpSyncDB : sdpMainDB;
    // The number is brought into the range of the enumeration before the cast, so -1 becomes 0.
    open.SyncFilePriority = static_cast<TSyncFilePriority>(qBound(0, run.filePriority, static_cast<int>(sfpSyncDB)));
    open.SyncCreateBackup = run.backupFile;
    // The archive's list starts out with the header lines, because the list copied back after the
    // run replaces m_logLines as a whole.
    open.SyncLog = run.logFile ? d.m_logLines : QStringList();
    if (d.m_surroundings->DirWatchActive())
        MessageDlgShowAgain(nullptr, QLatin1String(kDbMatchDirWatchStopDialog), LoadResString(rsDbMatchDirWatchTitle),
                            LoadResString(rsDbMatchDirWatchStop), QString(), TMsgDlgType::mtInformation,
                            {TMsgDlgBtn::mbOK}, mrOk, 0, true);
    // Set before the call, so that the import is started again even when stopping it raises
    // part-way.
    m_importStopped = true;
    d.m_surroundings->BackgroundImportStop();
    m_source = d.m_surroundings->DocumentDataSource();
    if (m_source) {
        // The data set is remembered before it is taken away, since giveBack needs it. While
        // detached, controls bound to the source do not follow the query through the
        // synchronization.
        m_dataSet = m_source->DataSet();
        m_source->SetDataSet(nullptr);
        m_detached = true;
    }
    open.Synchronize(*d.m_sync, d.m_view);
    if (run.logFile)
        d.m_logLines = open.SyncLog;
}

void TDbMatch::Run::giveBack()
{
    TArchiveDB& open = d.m_open;
    // The lines of a run that failed part-way belong in the log too.
    if (d.m_logOn)
        d.m_logLines = open.SyncLog;
    // The copy is closed and the background import started again even when the grid cannot
    // take its data back; that error then passes on.
    const auto rest = [&] {
        closeQuietly(*d.m_sync);
        if (m_importStopped)
            d.m_surroundings->BackgroundImportStart();
        // Cleared only after the lines were taken over at the top of giveBack.
        open.SyncLog.clear();
    };
    try {
        if (m_detached)
            m_source->SetDataSet(m_dataSet);
    } catch (...) {
        rest();
        throw;
    }
    rest();
}

bool TDbMatch::Execute(const TDbMatchRun& run, bool showLog)
{
    // Dialogs and progress display can let events through, so a second call may arrive while a run
    // is still going.
    if (m_running)
        return false;
    if (m_open.HasGoBDMode(true))
        return false;
    if (!DbMatchCheckPriorities(run.dataPriority, run.filePriority))
        return false;
    // Going on without a backup takes an explicit Yes; No is the default button, and any other
    // result ends the call. Up to this point nothing has been opened, so a refusal has nothing to
    // undo.
    if (!run.backupFile) {
        const QString text = SafeFormat(LoadResString(rsDbMatchDeactivated),
                                        {u'\'' + caption(rsDbMatchBackupFile) + u'\''}) +
                             u'\n' + LoadResString(rsDbMatchContinueAnyway);
        if (MessageDlgTitled(nullptr, LoadResString(rsDbMatchBackupTitle), text, TMsgDlgType::mtConfirmation,
                             {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp}, kDbMatchBackupHelpContext,
                             TMsgDlgBtn::mbNo) != mrYes)
            return false;
    }

    // The second archive gets its file name and the opened archive's application database before
    // Open.
    m_sync->SetDBFileName(run.syncDB);
    m_sync->SetApplDatabase(m_open.ApplDatabase());
    m_sync->SetApplDB(m_open.ApplDB());
    QString syncSource;
    try {
        m_sync->Open();
        // The same condition as for the opened archive, but it can only be asked once this one is
        // open. From here on a refusal has to close it again.
        if (m_sync->HasGoBDMode(true)) {
            closeQuietly(*m_sync);
            return false;
        }
        // Read inside the try, so that a failure here closes the second archive as well.
        syncSource = m_sync->SyncSource();
    } catch (...) {
        closeQuietly(*m_sync);
        throw;
    }
    // The second archive should name the opened one as its source. If it names another, the user
    // may still go on after a warning whose default button is No.
    if (!SamePath(syncSource, OpenedDBFileName())) {
        QStringList lines{SafeFormat(LoadResString(rsDbMatchNoSynchronArchive), {run.syncDB, OpenedDBFileName()}),
                          LoadResString(rsDbMatchContinueAnyway), LoadResString(rsDbMatchMoreInfoHelp)};
        const QString footer = ErrorFooterText();
        if (!footer.isEmpty())
            lines << footer;
        if (MessageDlgText(nullptr, lines.join(u'\n'), TMsgDlgType::mtWarning,
                           {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp},
                           kDbMatchNoSynchronArchiveHelpContext, TMsgDlgBtn::mbNo) == mrNo) {
            closeQuietly(*m_sync);
            return false;
        }
    }

    m_running = true;
    if (m_view)
        m_view->SetRunning(true);
    Run r(*this);
    const auto finish = [this, showLog] {
        // Released first, so that an error in the steps after it cannot block later calls.
        m_running = false;
        if (m_view) {
            m_view->SetRunning(false);
            m_view->SetPosition(0);
        }
        // The log is saved and shown even when the query cannot be opened again.
        try {
            RestoreDocQuerySQL();
        } catch (...) {
            FinishLog(showLog);
            throw;
        }
        FinishLog(showLog);
    };
    // The run's error comes first: a failure while putting things back only reaches the log.
    const auto logFailureOf = [](const auto& step) {
        try {
            step();
        } catch (const std::exception& e) {
            WriteErrorLog(ErrorMessageOf(e));
        }
    };
    // giveBack has to come before finish: it takes the log lines over from SyncLog, which
    // FinishLog then saves, and it attaches the data source before the query is opened again. The
    // inner catch covers execute alone. The outer one also receives an error of giveBack after a
    // good run, so finish is called once in either case.
    try {
        try {
            r.execute(run);
        } catch (...) {
            logFailureOf([&r] { r.giveBack(); });
            throw;
        }
        r.giveBack();
    } catch (...) {
        logFailureOf(finish);
        throw;
    }
    // Stands outside the try, so an error raised here reaches the caller and does not start finish
    // a second time.
    finish();
    return true;
}

}  // namespace zv
