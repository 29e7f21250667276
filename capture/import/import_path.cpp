/*
 * Collects files for import from a folder walk, drops or the clipboard, shows them as a tickable
 * list and hands the ticked ones to an importer of its own. A search runs from ExecuteSearch
 * through searchFiles and findFiles; CheckFile decides on a file and AddFileToList merges it into
 * m_entries. An import runs from ExecuteImport through runImport, while the importer reports back
 * through importerProgress, which unticks entries. Both runs sit between enterRunning and
 * leaveRunning and share m_userCancel, which Cancel sets and CheckUserCancel reads after letting
 * events through. The view is told of changes but holds none of this state.
 */
#include "capture/import/import_path.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <set>
#include <utility>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>

#include "archive/archive_db.h"
#include "capture/import/background_import.h"
#include "capture/import/import_hooks.h"
#include "capture/import/import_profiles.h"
#include "capture/import/importable_file.h"
#include "capture/import/import_item.h"
#include "capture/import/importer.h"
#include "database/application/appl_database.h"
#include "database/field_attrs.h"
#include "foundation/common_helpers.h"
#include "foundation/confirmations.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_kinds.h"
#include "foundation/files/file_paths.h"
#include "foundation/files/text_encoding.h"
#include "foundation/platform/accounts.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/folder_dialog.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// Section and keys of the settings file: the constructor reads them and WriteSettings writes them
// back, so both must use the same names.
const QString kOptions = QStringLiteral("Options");
const QString kEditPathKey = QStringLiteral("EditPath.Text");
const QString kDirWatchPathKey = QStringLiteral("DirWatchPath");
const QString kEditMaskKey = QStringLiteral("EditMask.Text");
const QString kSubDirsKey = QStringLiteral("SubDirs");
const QString kOnlyNewFilesKey = QStringLiteral("OnlyNewFiles");
// The key of import.ini whose value the shared log file must not show.
const QString kSecretKey = QStringLiteral("Cloud.Azure.Key");
// runImport takes the grid out of its load-all mode above this count: 1000 queued items leave it
// alone, 1001 switch it.
constexpr int kManyItems = 1000;

QString header(const QString& text)
{
    return QStringLiteral("3. ") + text;
}

// "Key=value" with the value of the cloud service's key replaced by "***".
QString maskedIniLine(const QString& line)
{
    // The first "=" separates key and value, so a value that contains "=" itself is masked as a
    // whole. The key is trimmed and compared without case; comments and section lines without "="
    // pass unchanged.
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0 || line.left(equals).trimmed().compare(kSecretKey, Qt::CaseInsensitive) != 0)
        return line;
    return line.left(equals + 1) + QStringLiteral("***");
}

// A folder's identity on its file system; none when it cannot be read.
std::optional<std::pair<quint64, quint64>> folderIdentity(const QString& folder)
{
    // stat follows symbolic links, so a link and the folder it points to give the same pair of
    // device and inode. Walk::enter relies on that to recognise a folder under a second name.
    struct stat status {};
    if (::stat(QFile::encodeName(folder).constData(), &status) != 0)
        return std::nullopt;
    return std::make_pair(quint64(status.st_dev), quint64(status.st_ino));
}

// Waits while events keep being handled, so the window repaints and Cancel can be pressed. A
// handler that runs long, such as a question to the user, can stretch the wait beyond the given
// time.
void defaultPause(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        // The deadline may pass between the loop test and this call; the lower bound of 1 keeps
        // the time limit positive.
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(std::max<qint64>(1, deadline.remainingTime())));
        // processEvents returns at once when nothing is pending; without the short sleep the loop
        // would keep a processor core busy.
        QThread::msleep(10);
    }
}

} // namespace

void IImportPathView::ProcessPendingEvents()
{
    QCoreApplication::processEvents();
}

// One folder walk: its masks and the folders searched so far.
struct TImportPath::Walk {
    std::vector<QRegularExpression> masks;
    bool matchAll = false;
    std::set<std::pair<quint64, quint64>> searched;

    explicit Walk(const QStringList& maskTexts)
    {
        for (const QString& mask : maskTexts) {
            // As a regular expression "*.*" would demand a dot and miss a name such as "README";
            // here it stands for all files. The other masks match the whole name, without regard
            // to case.
            if (mask == QLatin1String("*.*"))
                matchAll = true;
            else
                masks.emplace_back(QRegularExpression::wildcardToRegularExpression(mask),
                                   QRegularExpression::CaseInsensitiveOption);
        }
    }
    bool matches(const QString& fileName) const
    {
        // A mask that gives no valid expression is passed over, so it matches nothing and leaves
        // the other masks working.
        return matchAll || std::any_of(masks.cbegin(), masks.cend(), [&](const QRegularExpression& mask) {
                   return mask.isValid() && mask.match(fileName).hasMatch();
               });
    }
    // A folder linked from inside the walk may point above itself or to a folder the walk meets
    // under its own name too: each folder is searched once, under the name met first.
    bool enter(const QFileInfo& folder)
    {
        // Without an identity a repeat can't be recognised. A real folder is still entered, but a
        // link is refused, because it might lead back up and make the walk endless.
        const auto identity = folderIdentity(folder.absoluteFilePath());
        if (!identity)
            return !folder.isSymLink();
        // insert reports false when the pair is already in the set, which means that the folder
        // has been searched. Asking also records the folder, so call this just before walking into
        // it.
        return searched.insert(*identity).second;
    }
};

// Sets up an importer separate from the program's own one, so queue, silent mode and cancelling
// belong to this dialog. Raises when there is no configuration, even if no settings file exists.
TImportPath::TImportPath(const QString& settingsFileName, IImportPathView* view)
    : Pause(&defaultPause)
    , m_settingsFileName(settingsFileName)
    , m_view(view)
    , m_importer(std::make_unique<TImporter>())
{
    // The files go to the archive the program imports into.
    if (const TImporter* program = ExistingImporter())
        m_importer->SetArchive(program->Archive());
    const TConfiguration& cfg = config();
    m_importHeader = header(LoadResString(rsImpPathImportFiles));
    if (!m_settingsFileName.isEmpty() && QFileInfo::exists(m_settingsFileName)) {
        const TMemIniFile ini(m_settingsFileName);
        // The stored choice of the watched folder counts while watching is switched on in the
        // configuration; otherwise the stored path is used, which is empty if the watched folder
        // was selected at the last save.
        if (cfg.DirWatch && ini.ReadBool(kOptions, kDirWatchPathKey, false))
            SelectDirWatchPath();
        else
            m_editPath = ini.ReadString(kOptions, kEditPathKey, QString());
        // Read after SelectDirWatchPath, which sets these two options itself: the stored values
        // must come last to win.
        m_subDirs = ini.ReadBool(kOptions, kSubDirsKey, true);
        m_onlyNewFiles = ini.ReadBool(kOptions, kOnlyNewFilesKey, true);
        m_editMask = ini.ReadString(kOptions, kEditMaskKey, QStringLiteral("*.*"));
    }
}

// Restores the configuration value first and then saves the options. An exception must not leave a
// destructor, so a failed save goes to the error log. A command-line run saves nothing, since its
// path and options would replace the user's own.
TImportPath::~TImportPath()
{
    EndDialog();
    if (!m_cmdLineExecute && !m_settingsFileName.isEmpty()) {
        try {
            WriteSettings();
        } catch (const std::exception& e) {
            WriteErrorLog(ErrorMessageOf(e));
        }
    }
}

// Turns a missing configuration into an exception, so callers can use the reference without a
// test. EndDialog, which the destructor calls, asks Configuration() directly instead and does
// without it when there is none.
const TConfiguration& TImportPath::config() const
{
    const TConfiguration* cfg = Configuration();
    if (!cfg)
        throw EZeError(QStringLiteral("TImportPath: no configuration"));
    return *cfg;
}

TConfiguration& TImportPath::config()
{
    TConfiguration* cfg = Configuration();
    if (!cfg)
        throw EZeError(QStringLiteral("TImportPath: no configuration"));
    return *cfg;
}

// ---------------------------------------------------------------- showing and ending

void TImportPath::Show()
{
    // Remembers the value that ExecuteSearch may set to 0, so that EndDialog can put it back.
    // Taking it anywhere later could save the 0 as if it were the user's setting.
    m_blockchainAutoStore = config().BlockchainAutoStore;
    m_shown = true;
    m_blockchainRestored = false;
    m_panelVisible = false;
    changed(TImportPathPart::Files);
    if (config().ImpSpeedUp) {
        addLine(LoadResString(rsImpPathSpeedUp1));
        addLine(LoadResString(rsImpPathSpeedUp2));
    }
}

void TImportPath::EndDialog()
{
    // Does its work once for a call of Show: a second call, for instance from the destructor after
    // the dialog was closed, must not overwrite a setting changed in the meantime.
    if (!m_shown || m_blockchainRestored)
        return;
    m_blockchainRestored = true;
    if (TConfiguration* cfg = Configuration())
        cfg->BlockchainAutoStore = m_blockchainAutoStore;
}

void TImportPath::WriteSettings()
{
    TMemIniFile ini(m_settingsFileName);
    // While the watched folder is selected, m_editPath holds a label for display and not a folder,
    // so an empty path is stored in its place.
    ini.WriteString(kOptions, kEditPathKey, m_searchDirWatchPath ? QString() : m_editPath);
    // With watching switched off the stored choice stays as it is, and it takes effect again once
    // watching is back on.
    if (config().DirWatch)
        ini.WriteBool(kOptions, kDirWatchPathKey, m_searchDirWatchPath);
    ini.WriteString(kOptions, kEditMaskKey, m_editMask);
    ini.WriteBool(kOptions, kSubDirsKey, m_subDirs);
    ini.WriteBool(kOptions, kOnlyNewFilesKey, m_onlyNewFiles);
    ini.UpdateFile();
}

// ---------------------------------------------------------------- path and options

QString TImportPath::expandedWatchPath() const
{
    return DirWatchFolder(config());
}

// A path set as text ends the use of the watched folder; otherwise searchFiles would go on
// searching that folder and ignore the text.
void TImportPath::SetEditPathText(const QString& text)
{
    m_editPath = text;
    m_searchDirWatchPath = false;
    changed(TImportPathPart::Controls);
}

// Puts a readable label into the path field; the real folder is worked out again from the
// configuration at each search. Subfolders follow the watch's own setting, and the test for known
// files is switched on.
void TImportPath::SelectDirWatchPath()
{
    m_searchDirWatchPath = true;
    m_editPath = LoadResString(rsImpPathWatched) + QStringLiteral(": ") + expandedWatchPath();
    m_subDirs = config().DwSubTrees;
    m_onlyNewFiles = true;
    changed(TImportPathPart::Controls);
}

void TImportPath::BrowsePath()
{
    // The label of the watched folder is no path, so the chooser then gets an empty start folder.
    const QString chosen = SelectFolder(
        SafeFormat(LoadResString(rsImpPathChoose), {LoadResString(rsImpPathImportFolder)}),
        m_searchDirWatchPath ? QString() : m_editPath);
    if (chosen.isEmpty() || !QFileInfo(chosen).isDir())
        return;
    SetEditPathText(WithTrailingSlash(chosen));
}

bool TImportPath::SearchEnabled() const
{
    // The watched folder enables the search without a look at the disk; if it is missing,
    // searchFiles raises when the search starts.
    return m_searchDirWatchPath || (!m_editPath.isEmpty() && QFileInfo(m_editPath).isDir());
}

// ---------------------------------------------------------------- state shown

void TImportPath::changed(TImportPathPart part) const
{
    if (m_view)
        m_view->ImportPathChanged(part);
}

// Shows the line before it is logged, so a failed write to the log raises with the line already
// visible. Lines without the log flag stay on the screen.
void TImportPath::addLine(const QString& line, bool log)
{
    m_messages << line;
    m_messagesVisible = true;
    changed(TImportPathPart::Messages);
    if (log)
        appendLog(line);
}

// Overwrites whatever line is last. A caller that reports progress this way first adds a line
// meant to be replaced, or the message before it would be lost.
void TImportPath::replaceLastLine(const QString& line)
{
    if (m_messages.isEmpty())
        m_messages << line;
    else
        m_messages.last() = line;
    m_messagesVisible = true;
    changed(TImportPathPart::Messages);
}

void TImportPath::setProgress(int position, int maximum)
{
    m_progressPosition = position;
    m_progressMaximum = maximum;
    changed(TImportPathPart::Progress);
}

// Switching the controls off also opens the message area, where the run reports; switching them on
// again leaves it open.
void TImportPath::enableControls(bool enabled)
{
    m_controlsEnabled = enabled;
    if (!enabled)
        m_messagesVisible = true;
    changed(TImportPathPart::Controls);
    changed(TImportPathPart::Messages);
}

// Starts a search or an import and clears an earlier cancel. The callers set up a scope guard with
// leaveRunning right after it, so the controls and the grid come back even when the run raises.
void TImportPath::enterRunning(TRunState state)
{
    m_waitCursor = std::make_unique<WaitCursor>();
    m_userCancel = false;
    m_runState = state;
    if (TImportMainWindow* main = ImportMainWindow())
        main->SetDocumentGridAttached(false);
    enableControls(false);
    // A line of 55 dashes separates this run from the messages of earlier ones; on an empty list
    // it is left out.
    if (!m_messages.isEmpty())
        addLine(QString(55, u'-'));
    const TConfiguration& cfg = config();
    // The hint concerns the comparison with the archive that is not by file name, and it is shown
    // with German resources only.
    if (m_onlyNewFiles && TConfiguration::CurrUsingGermanResources() && !cfg.ImpFindDuplicateByFileName)
        addLine(LoadResString(rsImpPathSpeedHint1) + u'"' + StripAccelerators(LoadResString(rsImpPathOnlyNew)) + u'"' +
                LoadResString(rsImpPathSpeedHint2));
}

// Undoes enterRunning, but leaves m_userCancel as it is, because ExecuteSearch reads it afterwards
// to decide whether an import follows. The header comes last: it sets the import button from the
// entries still ticked.
void TImportPath::leaveRunning()
{
    enableControls(true);
    if (TImportMainWindow* main = ImportMainWindow())
        main->SetDocumentGridAttached(true);
    m_waitCursor.reset();
    m_runState = TRunState::Idle;
    m_progressMarquee = false;
    m_progressPaused = false;
    setProgress(0, 100);
    UpdateImportHeader();
}

// ---------------------------------------------------------------- search

void TImportPath::ExecuteSearch(bool silentCommand)
{
    TConfiguration& cfg = config();
    if (cfg.BlockchainAutoStore > 0) {
        const int answer = MessageDlgTitled(nullptr, LoadResString(rsImpPathBlockchainTitle),
                                            LoadResString(rsImpPathBlockchainAsk), TMsgDlgType::mtWarning,
                                            TMsgDlgButtons {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp},
                                            kImpPathBlockchainHelp, TMsgDlgBtn::mbNo);
        // Anything but Yes counts as No, including a dialog that was closed. The value then stays
        // 0 for later searches too, so the question isn't asked again, until EndDialog restores
        // it.
        if (answer != mrYes) {
            cfg.BlockchainAutoStore = 0;
            addLine(SafeFormat(LoadResString(rsImpPathDeactivated), {LoadResString(rsImpPathBlockchain)}));
        }
    }
    m_silenceExecute = false;
    if (silentCommand) {
        const int answer = MessageDlgTitled(nullptr, StripAccelerators(LoadResString(rsImpPathImportSilence)),
                                            LoadResString(rsImpPathSilenceAsk), TMsgDlgType::mtConfirmation,
                                            TMsgDlgButtons {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp},
                                            kImpPathHelp, TMsgDlgBtn::mbYes);
        // The way out comes before enterRunning, so there is no running state to undo.
        if (answer == mrNo)
            return;
        m_silenceExecute = true;
    }
    m_importer->SetSilent(m_silenceExecute);

    enterRunning(TRunState::Searching);
    {
        // The inner block makes leaveRunning run before ExecuteImport enters its own running
        // state. Without it the guard would fire after the import, and the two runs would overlap.
        const auto leave = qScopeGuard([this] { leaveRunning(); });
        searchFiles();
    }
    // Silent and command-line runs go straight on to the import unless the search was cancelled;
    // otherwise the user starts it from the list.
    if ((m_silenceExecute || m_cmdLineExecute) && !m_userCancel)
        ExecuteImport();
}

// Walks the chosen folder and adds what it finds to the list. The counters and reasons start
// afresh, but m_entries is kept, so a second search extends the list of the first.
void TImportPath::searchFiles()
{
    m_ignoreInfo.clear();
    m_ignoreCounts.clear();
    m_comparableWatchDirs.clear();
    m_addedCount = 0;
    QString found = LoadResString(rsImpPathFound);
    // The count below is passed as a double, which "%d" would not accept; the first "%d" of the
    // text therefore becomes a floating-point format without decimals.
    if (const qsizetype at = found.indexOf(QLatin1String("%d")); at >= 0)
        found.replace(at, 2, QStringLiteral("%.0n"));
    setProgress(0, 70);

    if (m_editMask.trimmed().isEmpty()) {
        m_editMask = QStringLiteral("*.*");
        changed(TImportPathPart::Controls);
    }
    // With the watched folder selected, m_editPath is a label, so the folder comes from the
    // configuration.
    const QString typed = m_searchDirWatchPath ? expandedWatchPath() : m_editPath;
    const QString folder = WithTrailingSlash(typed);
    if (typed.isEmpty() || !QFileInfo(folder).isDir())
        throw EZeError(SafeFormat(LoadResString(rsDwFolderNotFound), {folder}));

    // This line is a placeholder: findFiles replaces it with the running counts for each entry it
    // meets.
    addLine(SafeFormat(found, {0.0}) + LoadResString(rsImpPathEllipsis));
    m_ignoredExtDocType.clear();
    // Loaded before the walk, so that CheckFile tests the files against the current document
    // types.
    loadFileExtList();
    m_progressMarquee = true;
    changed(TImportPathPart::Progress);

    const QStringList masks = m_editMask.split(u';');
    m_dirCount = 0;
    m_filesCount = 0;
    m_filteredCount = 0;
    m_findFilesProgressing = true;
    {
        // Ends the moving progress bar however the walk ends, by finishing, by a cancel or by an
        // exception.
        const auto done = qScopeGuard([this] {
            m_findFilesProgressing = false;
            m_progressMarquee = false;
            changed(TImportPathPart::Files);
            changed(TImportPathPart::Progress);
        });
        Walk walk(masks);
        // Records the start folder itself, so that a link to it from further down isn't searched a
        // second time.
        walk.enter(QFileInfo(folder));
        findFiles(walk, folder, masks, m_subDirs);
    }

    // A cancel ends the walk but drops nothing: the files found so far stay in the list and can be
    // imported.
    if (m_userCancel)
        addLine(LoadResString(rsImpPathUserCancel));
    setProgress(0, 0);
    m_panelVisible = true;
    changed(TImportPathPart::Files);
    if (!m_ignoredExtDocType.isEmpty()) {
        QStringList extensions;
        // The extensions are held in one string with dots between them: ".abc.xyz" splits into
        // "abc" and "xyz" and is shown as ".abc, .xyz".
        for (const QString& ext : m_ignoredExtDocType.split(u'.', Qt::SkipEmptyParts))
            extensions << u'.' + ext;
        addLine(LoadResString(rsImpPathIgnoredTypes) + QStringLiteral(" (") + LoadResString(rsImpPathNoDocType) +
                QStringLiteral("): ") + extensions.join(QStringLiteral(", ")));
    }
    // This is the number of entries new to the list. m_filteredCount, shown during the walk, also
    // counts accepted files that were listed before, so it can be higher.
    addLine(SafeFormat(LoadResString(rsImpPathFiltered), {m_addedCount}));
    addLine(LoadResString(rsImpPathIgnoredFiles) + m_ignoreInfo.join(QStringLiteral(", ")));
}

// Searches one folder and, if asked, goes down into its subfolders as it meets them. The counters
// are members, so the line shown covers the whole walk and not just this folder.
void TImportPath::findFiles(Walk& walk, const QString& folder, const QStringList& masks, bool recursive)
{
    ++m_dirCount;
    // Hidden and system entries are included, and the order is left to the file system; a sorted
    // list gets its order in AddFileToList.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            // enter must stay the last condition, because it marks the folder as searched: a
            // folder that is then not walked would be lost to the walk.
            if (recursive && !m_userCancel && walk.enter(entry))
                findFiles(walk, WithTrailingSlash(entry.filePath()), masks, recursive);
        } else {
            ++m_filesCount;
            // A pipe, socket or device is no document, and reading one may block.
            const bool special = entry.exists() && !entry.isFile();
            // A link whose target is missing doesn't count as special, since exists() is false for
            // it; it goes on to CheckFile like an ordinary file.
            if (!special && walk.matches(entry.fileName())) {
                QString reason;
                if (CheckFile(entry.filePath(), reason)) {
                    const std::size_t listed = m_entries.size();
                    AddFileToList(entry.filePath(), true, false, false);
                    // AddFileToList may just tick an entry that is there already, for example when
                    // a shortcut and its target are both found. A longer list is the sign of a new
                    // entry.
                    if (m_entries.size() > listed)
                        ++m_addedCount;
                    ++m_filteredCount;
                } else {
                    const auto at = m_ignoreCounts.find(reason);
                    if (at == m_ignoreCounts.end()) {
                        // Keeps for a reason its place in m_ignoreInfo and its count. The first
                        // file writes "reason=1"; the next one with the same reason finds that
                        // place and turns the text into "reason=2". The reasons so keep the order
                        // in which they first came up.
                        m_ignoreCounts.insert(reason, {m_ignoreInfo.size(), 1});
                        m_ignoreInfo << reason + QStringLiteral("=1");
                    } else {
                        m_ignoreInfo[at->first] = reason + u'=' + QString::number(++at->second);
                    }
                }
            }
        }
        replaceLastLine(SafeFormat(LoadResString(rsImpPathWalk),
                                   {double(m_filteredCount), double(m_filesCount), double(m_dirCount)}) +
                        LoadResString(rsImpPathEllipsis));
        // Asked after each entry, as this is also where events are handled. Once cancelled in a
        // subfolder, each folder above stops at its own next test.
        if (CheckUserCancel(false))
            return;
    }
}

void TImportPath::loadFileExtList()
{
    TApplDatabase* appl = m_importer->ApplDatabase();
    // Without an application database the list is empty, and CheckFile then tries to load it again
    // at its next call.
    m_fileExtList = appl ? appl->GetFileextApplnameList(nullptr) : QString();
}

// Decides whether a file may enter the list and gives the reason if not. An exception becomes the
// reason too, so that one bad file doesn't end the walk or stop the other files of a drop.
bool TImportPath::CheckFile(const QString& fileName, QString& reason)
{
    reason.clear();
    try {
        const TConfiguration& cfg = config();
        if (m_fileExtList.isEmpty())
            loadFileExtList();
        if (!IsImportableFile(cfg, fileName, m_fileExtList, false, m_ignoredExtDocType, reason))
            return false;
        // Applies when the watched folder and its subfolders are searched and the configuration
        // lists folders: a file must then lie in or below one of them.
        if (m_searchDirWatchPath && cfg.DwSubTrees && !cfg.DwDirList.isEmpty()) {
            // Folders compare in the watch's own form, so that links, ".." and doubled "/" on
            // either side decide nothing.
            if (m_comparableWatchDirs.isEmpty())
                for (const QString& entry : cfg.DwDirList)
                    m_comparableWatchDirs << DirWatchComparableFolder(entry);
            const QString comparable = DirWatchComparableName(fileName);
            // Cuts off the name but keeps the slash: "/in/new/a.pdf" gives "/in/new/", which an
            // entry "/in/" accepts.
            const QString folder = comparable.left(comparable.lastIndexOf(u'/') + 1);
            if (std::none_of(m_comparableWatchDirs.cbegin(), m_comparableWatchDirs.cend(),
                             [&](const QString& entry) { return folder.startsWith(entry); })) {
                reason = LoadResString(rsImpPathNotInWatched);
                return false;
            }
        }
        if (m_onlyNewFiles) {
            // Without an archive nothing can be there already, and the file is accepted.
            if (TArchiveDB* archive = m_importer->Archive()) {
                // The setting that chooses the comparison here also decides in runImport whether
                // the importer compares by content.
                const bool present = cfg.ImpFindDuplicateByFileName ? archive->FileNameExistsInArchive(fileName, false)
                                                                    : archive->FileExistsInArchive(fileName);
                if (present) {
                    reason = LoadResString(rsImpPathAlreadyThere);
                    return false;
                }
            }
        }
        return true;
    } catch (const std::exception& e) {
        reason = ErrorMessageOf(e);
        return false;
    }
}

// ---------------------------------------------------------------- the list

int TImportPath::indexOf(const QString& fileName) const
{
    // Compares the exact text, case included, and searches from the front; -1 stands for not
    // found.
    const auto found = std::find_if(m_entries.cbegin(), m_entries.cend(),
                                    [&](const TImportPathEntry& entry) { return entry.fileName == fileName; });
    return found == m_entries.cend() ? -1 : int(found - m_entries.cbegin());
}

int TImportPath::CheckedCount() const
{
    return int(std::count_if(m_entries.cbegin(), m_entries.cend(),
                             [](const TImportPathEntry& entry) { return entry.checked; }));
}

namespace {

// The one order used both for inserting and for sorting the whole list. Names that differ in case
// alone are ordered by their characters: "A.pdf" and "a.pdf" are equal without case, and then
// "A.pdf" comes first.
bool sortsBefore(const QString& a, const QString& b)
{
    const int byText = a.compare(b, Qt::CaseInsensitive);
    return byText != 0 ? byText < 0 : a < b;
}

} // namespace

// Keeps a name in the list once: a known name is enabled again and perhaps ticked, a new one is
// inserted. A shortcut is listed under its target, so duplicates are judged by the target's name.
void TImportPath::AddFileToList(const QString& fileName, bool checked, bool select, bool showPanel)
{
    if (showPanel && !m_panelVisible) {
        m_panelVisible = true;
        changed(TImportPathPart::Files);
    }
    QString name = fileName;
    if (IsLnkFile(name)) {
        const QString target = ResolveShellLink(name);
        // A shortcut that can't be resolved is listed under its own name.
        if (!target.isEmpty())
            name = target;
    }
    int index = indexOf(name);
    if (index >= 0) {
        // Makes an entry that was imported before available again. The tick is set here but not
        // taken away, so adding a file with checked false leaves a ticked entry ticked.
        m_entries[std::size_t(index)].enabled = true;
        if (checked)
            m_entries[std::size_t(index)].checked = true;
        if (m_view)
            m_view->FileEntryChanged(index);
    } else {
        TImportPathEntry entry {name, checked, true};
        auto at = m_entries.end();
        // upper_bound needs a list that is in order already. SetSorted sees to that by sorting
        // when the option is switched on; unsorted, the entry goes to the end.
        if (m_sorted)
            at = std::upper_bound(m_entries.begin(), m_entries.end(), entry,
                                  [](const TImportPathEntry& a, const TImportPathEntry& b) {
                                      return sortsBefore(a.fileName, b.fileName);
                                  });
        const auto inserted = m_entries.insert(at, std::move(entry));
        index = int(inserted - m_entries.begin());
        // An entry inserted at or before the selected one moves it down: with 3 selected, an
        // insertion at 1 makes it 4.
        if (m_selected >= index)
            ++m_selected;
        if (m_view)
            m_view->FileEntryAdded(index);
    }
    // Without select the selection is removed and not kept, so after an entry is added by a search
    // nothing is selected.
    const int selected = select ? index : -1;
    if (selected != m_selected) {
        m_selected = selected;
        changed(TImportPathPart::Files);
    }
}

// Must follow a change to the ticks, since it derives both the heading and whether an import can
// start from them. It also makes the file panel visible.
void TImportPath::UpdateImportHeader()
{
    const int checked = CheckedCount();
    m_executeEnabled = checked > 0;
    m_panelVisible = true;
    if (checked == 0)
        m_importHeader = header(LoadResString(rsImpPathImportFiles));
    else if (checked == 1)
        m_importHeader = header(LoadResString(rsImpPathImportFile));
    else
        m_importHeader = header(SafeFormat(LoadResString(rsImpPathImportCount), {checked}));
    changed(TImportPathPart::Files);
    changed(TImportPathPart::Controls);
}

// Adds the accepted paths, selecting the last of them, and beeps once for each refused one; the
// reason isn't shown. With mustExist, folders and missing files are refused before CheckFile is
// asked. The header is updated once at the end.
void TImportPath::addClipboardOrDropped(const QStringList& paths, bool mustExist)
{
    for (const QString& path : paths) {
        QString reason;
        if ((!mustExist || QFileInfo(path).isFile()) && CheckFile(path, reason))
            AddFileToList(path, true, true, true);
        else
            Beep();
    }
    UpdateImportHeader();
}

void TImportPath::DropFiles(const QStringList& fileNames)
{
    addClipboardOrDropped(fileNames, false);
}

void TImportPath::SetClipboardWatch(bool on)
{
    m_clipboardWatch = on;
    // Document types may have changed since the last search, so the extensions are read again when
    // watching starts.
    if (on)
        loadFileExtList();
    changed(TImportPathPart::Controls);
}

void TImportPath::ClipboardFiles(const QStringList& paths)
{
    if (!m_clipboardWatch)
        return;
    addClipboardOrDropped(paths, true);
}

void TImportPath::SetEntryChecked(int index, bool checked)
{
    // An index from the view that no longer fits the list is ignored.
    if (index < 0 || index >= int(m_entries.size()))
        return;
    m_entries[std::size_t(index)].checked = checked;
    if (m_view)
        m_view->FileEntryChanged(index);
    UpdateImportHeader();
}

void TImportPath::SetSelectedEntry(int index)
{
    // An index outside the list means no selection. The view isn't told of the change, unlike in
    // AddFileToList.
    m_selected = index >= 0 && index < int(m_entries.size()) ? index : -1;
}

void TImportPath::ClearList()
{
    const int answer = MessageDlgText(nullptr, SafeFormat(LoadResString(rsImpPathReallyDelete), {LoadResString(rsImpPathList)}),
                                      TMsgDlgType::mtConfirmation, TMsgDlgButtons {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo});
    if (answer != mrYes)
        return;
    m_entries.clear();
    // Must go with the entries: resort uses m_selected as an index into the list.
    m_selected = -1;
    changed(TImportPathPart::Files);
    UpdateImportHeader();
}

void TImportPath::ShowListInfo() const
{
    MessageDlgTitled(nullptr, LoadResString(rsImpPathList),
                     SafeFormat(LoadResString(rsImpPathListInfo), {double(m_entries.size()), double(CheckedCount())}),
                     TMsgDlgType::mtInformation, TMsgDlgButtons {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp},
                     kImpPathListInfoHelp);
}

void TImportPath::CheckAll(bool checked)
{
    for (TImportPathEntry& entry : m_entries)
        entry.checked = checked;
    // One message for the whole list takes the place of one for each entry.
    changed(TImportPathPart::Files);
    UpdateImportHeader();
}

void TImportPath::SetSorted(bool sorted)
{
    // Switching the order off leaves the entries where they are; files added later then go to the
    // end.
    m_sorted = sorted;
    if (sorted)
        resort();
    changed(TImportPathPart::Files);
}

void TImportPath::resort()
{
    // Sorting moves the entries, so the selection is carried over by name. Names are unique in the
    // list, which makes the search for it unambiguous.
    const QString selected = m_selected >= 0 ? m_entries[std::size_t(m_selected)].fileName : QString();
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const TImportPathEntry& a, const TImportPathEntry& b) {
        return sortsBefore(a.fileName, b.fileName);
    });
    m_selected = selected.isEmpty() ? -1 : indexOf(selected);
}

// ---------------------------------------------------------------- cancel

void TImportPath::Cancel(bool import)
{
    // The progress bar pauses while the question is open and goes on afterwards, whatever the
    // answer.
    m_progressPaused = true;
    changed(TImportPathPart::Progress);
    if (ConfirmCancel() == mrYes) {
        // Just a mark: the walk and runImport stop when they next ask CheckUserCancel or read it.
        // A running importer has its own cancel and must be told separately.
        m_userCancel = true;
        if (import)
            m_importer->CancelExecuting();
    }
    m_progressPaused = false;
    changed(TImportPathPart::Progress);
}

bool TImportPath::CheckUserCancel(bool report)
{
    // Events come first, because handling them is what lets Cancel run; reading m_userCancel
    // before that would notice a click one call late.
    if (m_view)
        m_view->ProcessPendingEvents();
    else
        QCoreApplication::processEvents();
    if (report && m_userCancel)
        addLine(LoadResString(rsImpPathUserCancel));
    return m_userCancel;
}

// ---------------------------------------------------------------- import

QString TImportPath::LogFileName() const
{
    return config().CommonFilesPath + QStringLiteral("Logs/ImpFiles.log");
}

void TImportPath::ExecuteImport()
{
    // Without the test for known files an import may create duplicates, so it needs a
    // confirmation. It is asked before enterRunning, so a refusal leaves nothing to undo.
    if (!m_onlyNewFiles) {
        const int answer = MessageDlgTitled(
            nullptr, LoadResString(rsImpPathNoDuplicateTitle),
            SafeFormat(LoadResString(rsImpPathNotActive), {u'"' + StripAccelerators(LoadResString(rsImpPathOnlyNew)) + u'"'}),
            TMsgDlgType::mtInformation, TMsgDlgButtons {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbHelp},
            kImpPathNoDuplicateHelp, TMsgDlgBtn::mbOK);
        if (answer != mrOk)
            return;
    }
    enterRunning(TRunState::Importing);
    const auto leave = qScopeGuard([this] { leaveRunning(); });
    m_logFile = LogFileName();
    // Must come before any line meant for the log, since it empties the file. If the log can't be
    // written it raises here, before a file is imported.
    writeLogHeader();
    WriteErrorLog(LoadResString(rsImpPathStarted) + u'"' + m_editPath + u'"' + LoadResString(rsImpPathStartedLog) + u'"' +
                  m_logFile + u'"');
    runImport();
}

void TImportPath::runImport()
{
    const TConfiguration& cfg = config();
    // The whole import shares a bar of 500 steps: queuing fills 0 to 100 and importing 100 to 500,
    // as importerProgress works it out.
    setProgress(0, 100);
    m_userCancel = false;
    if (TImportDocumentDialog* dialog = ImportDocumentDialog())
        dialog->SetImportPathIgnorePflichtfeld(false);

    QStringList files;
    // This call handles events, so a cancel can arrive here. The list of files then stays empty,
    // and the run ends at the test after AddItems.
    if (!CheckUserCancel(false)) {
        for (const TImportPathEntry& entry : m_entries)
            if (entry.checked)
                files << entry.fileName;
    }
    addLine(SafeFormat(LoadResString(rsImpPathHandedOver), {int(files.size())}), true);
    // An empty line for importerProgress to overwrite while the files are queued; otherwise it
    // would replace the count above.
    addLine(QString(), true);
    setProgress(0, 500);

    const TImpProgressEvent progress = [this](TImporter& sender, const QString& info, int max, int pos) {
        importerProgress(sender, info, max, pos);
    };
    // What a run leaves queued (cancelled, stopped or failed) is dropped: its entries stay ticked,
    // and the next run would queue those files once more.
    const auto dropLeftovers = qScopeGuard([this] { dropQueue(); });
    m_importer->AddItems(files, ipsImpPath, nullptr, progress);
    if (m_userCancel) {
        addLine(LoadResString(rsImpPathUserCancel), true);
        return;
    }

    addLine(SafeFormat(LoadResString(rsImpPathImporting), {m_importer->ItemCount()}) + LoadResString(rsImpPathEllipsis),
            true);
    setProgress(100, 500);
    Pause(1000);
    // The importer forgets a cancel when it starts, so one confirmed during the pause ends here.
    if (CheckUserCancel(false)) {
        addLine(LoadResString(rsImpPathUserCancel), true);
        return;
    }
    // Again a line to be overwritten, so that the message with the number of items stays visible
    // during the import.
    addLine(LoadResString(rsImpPathCurrentFile) + QStringLiteral(": "));

    TImportMainWindow* main = ImportMainWindow();
    const bool gridSwitched = cfg.LoadAllRecords && m_importer->ItemCount() > kManyItems;
    if (gridSwitched && main)
        main->SetGridLoadAllRecords(false, cfg.ColumnFiltering);
    // The error is held back so that the grid and the project list below are put right first; it
    // is raised again after that.
    std::exception_ptr failure;
    try {
        // Silent and command-line runs must not wait for input, so they ask for no dialogs.
        const bool quiet = m_silenceExecute || m_cmdLineExecute;
        const bool byContent = m_onlyNewFiles && !cfg.ImpFindDuplicateByFileName;
        m_importer->Execute(nullptr, quiet ? iomNever : iomAlways, byContent ? iomAlways : iomNever, progress);
    } catch (...) {
        failure = std::current_exception();
    }
    // Also after an error: the grid gets its mode back and the project list is refreshed, before
    // anything that may raise; a log line that cannot be written keeps the import's own error.
    if (gridSwitched && main)
        main->SetGridLoadAllRecords(cfg.LoadAllRecords, cfg.ColumnFiltering);
    if (cfg.ImpSpeedUp && main) {
        TArchiveDB* archive = m_importer->Archive();
        if (archive && archive->FieldAttrs())
            if (TFieldAttr* project = archive->FieldAttrs()->ProjectField())
                main->PickListChanged(project);
    }
    if (gridSwitched) {
        try {
            addLine(StripAccelerators(main ? main->ActOptionsLoadAllRecordsCaption() : QString()), true);
        } catch (...) {
            // An error of the import itself is kept; the failed log line counts only when there
            // was none.
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);

    if (m_userCancel)
        addLine(LoadResString(rsImpPathUserCancel), true);
    addLine(SafeFormat(LoadResString(rsImpPathCreated), {LoadResString(rsImpPathLogFile), m_logFile}), true);
    addLine(SafeFormat(LoadResString(rsImpPathImported), {m_importer->ExecutedCount()}), true);
    // importerProgress unticks the files that are done, so what is still ticked here was not
    // imported.
    if (TConfiguration::CurrUsingGermanResources() && CheckedCount() > 0)
        addLine(SafeFormat(LoadResString(rsImpPathNotImported), {StripAccelerators(LoadResString(rsImpPathOnlyNew))}),
                true);
}

// Runs from a scope guard, possibly while an exception is under way, so it must not raise. The
// temporary files go first, because their names are known through the items that ClearItemList
// removes.
void TImportPath::dropQueue() noexcept
{
    try {
        for (int i = 0; i < m_importer->ItemCount(); ++i) {
            const QString file = m_importer->Items(i)->DeletableTempFile();
            if (!file.isEmpty())
                ShellDeleteFiles(file, false, true, true);
        }
    } catch (const std::exception&) {
        // A temporary file that cannot be deleted stays; the queue is emptied all the same.
    }
    try {
        m_importer->ClearItemList();
    } catch (const std::exception& e) {
        WriteErrorLog(ErrorMessageOf(e));
    }
}

void TImportPath::importerProgress(TImporter& sender, const QString& sourceInfo, int max, int pos)
{
    // A max of -2 is no progress: it reports that the file named in sourceInfo is done. Its entry
    // is unticked and disabled, so that the next run doesn't take it again. A name not in the list
    // is ignored.
    if (max == -2) {
        const int index = indexOf(sourceInfo);
        if (index >= 0) {
            m_entries[std::size_t(index)].checked = false;
            m_entries[std::size_t(index)].enabled = false;
            if (m_view)
                m_view->FileEntryChanged(index);
        }
    } else {
        replaceLastLine(LoadResString(rsImpPathCurrentFile) + QStringLiteral(": ") + sourceInfo);
        // Handled apart, because max is the divisor below.
        if (max == 0)
            setProgress(0, 0);
        else if (sender.Executing())
            setProgress(pos * 400 / max + 100, 500);
        else
            setProgress(pos * 100 / max, 500);
    }
    // Called to handle events; the result isn't needed, since Cancel has already told the
    // importer.
    CheckUserCancel(false);
}

// ---------------------------------------------------------------- log file

void TImportPath::writeLogHeader()
{
    const TConfiguration& cfg = config();
    const QString folder = QFileInfo(m_logFile).absolutePath();
    QString reason;
    if (!CreateFolderPath(folder, &reason))
        throw EZeError(reason);
    QFile file(m_logFile);
    // Truncate drops the log of the run before; the lines that follow are appended one by one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        raiseFileError(sFileNotWritable, m_logFile);
    file.close();

    TArchiveDB* archive = m_importer->Archive();
    const QString iniName = ImportProfiles().IniFileName();
    appendLog(GetSaveStamp(true) + QStringLiteral(": ") + LoadResString(rsImpPathImportFiles));
    appendLog(QStringLiteral("  ") + LoadResString(rsImpPathOpenedArchive) + QStringLiteral(": ") +
              (archive ? archive->DBFileName() : QString()));
    appendLog(QStringLiteral("  ") + LoadResString(rsImpPathProfile) + QStringLiteral(": ") + m_editPath);
    appendLog(QStringLiteral("  Checksum: ") + ImportProfiles().GetChecksumInfo());
    appendLog(QStringLiteral("  DFEF: ") + YesNoText(cfg.DefaultForExistingFile()));
    const QString rule(60, u'-');
    appendLog(rule);
    appendLog(iniName);
    QString text;
    // If the file can't be read, its name alone stands between the two rules and the import goes
    // on.
    if (LoadTextFromFile(iniName, text)) {
        QStringList lines = text.split(u'\n');
        // A text that ends with a line break leaves an empty last part when split, which would
        // show up as an extra line.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        for (QString line : lines) {
            // appendLog adds its own "\r\n", so a "\r" left from the split would be doubled.
            if (line.endsWith(u'\r'))
                line.chop(1);
            appendLog(maskedIniLine(line));
        }
    }
    appendLog(rule);
}

// Opens the file, adds one line and closes it again, so the lines written so far are in the file
// even if the run breaks off. Without a log file name, before the first import, it does nothing.
void TImportPath::appendLog(const QString& line) const
{
    if (m_logFile.isEmpty())
        return;
    // Unbuffered, so that a write that fails (a full disk, a share gone away) fails here and not
    // unseen when the file is closed.
    QFile file(m_logFile);
    const QByteArray bytes = EncodeText(line + QStringLiteral("\r\n"), TTextEncoding::Ansi);
    // A write that stores fewer bytes than given counts as a failure too.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered) ||
        file.write(bytes) != bytes.size())
        raiseFileError(sFileNotWritable, m_logFile);
}

// ---------------------------------------------------------------- command line

void TImportPath::RunFromCommandLine(const QString& path)
{
    // Set first and not taken back: it makes ExecuteSearch go on to the import, keeps dialogs away
    // during it, and stops the destructor from saving the options set here.
    m_cmdLineExecute = true;
    SetEditPathText(path);
    // These options are fixed for a command-line run, whatever the settings file says.
    m_subDirs = true;
    m_onlyNewFiles = true;
    changed(TImportPathPart::Controls);
    if (!QFileInfo(path).isDir()) {
        MessageDlgTitled(nullptr, LoadResString(rsImpPathNotFoundTitle),
                         SafeFormat(LoadResString(rsDwFolderNotFound), {path}), TMsgDlgType::mtError,
                         TMsgDlgButtons {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kImpPathNotFoundHelp);
        return;
    }
    // False leaves out the question about a silent import; the import follows all the same because
    // of m_cmdLineExecute.
    ExecuteSearch(false);
}

}  // namespace zv
