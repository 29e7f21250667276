#include "capture/import/importer.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include "archive/archive_db.h"
#include "archive/fulltext_retrieval.h"
#include "capture/import/dir_watch.h"
#include "capture/import/import_batch.h"
#include "capture/import/import_hooks.h"
#include "capture/import/import_item_kinds.h"
#include "capture/import/import_profiles.h"
#include "capture/import/import_scan_profile.h"
#include "capture/import/import_stack_split.h"
#include "capture/import/importable_file.h"
#include "capture/invoice/zugferd_document.h"
#include "capture/pdf/pdf_api.h"
#include "capture/text/file_converter.h"
#include "capture/text/prepared_text_pool.h"
#include "database/application/appl_database.h"
#include "database/dataaccess/db_errors.h"
#include "database/dmodul.h"
#include "database/doc_file_attributes.h"
#include "database/module_hooks.h"
#include "database/module_links.h"
#include "foundation/confirmations.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_kinds.h"
#include "foundation/files/file_paths.h"
#include "foundation/files/zip_archive.h"
#include "foundation/platform/accounts.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/ini_file.h"
#include "foundation/settings/program_folders.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/dynamic_popup_menu.h"
#include "foundation/ui_seams.h"
#include "foundation/web_helpers.h"
#include "foundation/ze_error.h"
#include "scanning/scanners/scansnap_sdk.h"

namespace zv {

namespace {

ZV_RESTEXT(rsImpBatchRunPaused,
    "Der Import wurde angehalten; die noch nicht gespeicherten Einträge bleiben in der Importliste.");
ZV_RESTEXT(rsImpSrcNone, "nicht definiert");
ZV_RESTEXT(rsImpSrcFilePaste, "abgelegte Datei");
ZV_RESTEXT(rsImpSrcFileContens, "abgelegter Dateiinhalt");
ZV_RESTEXT(rsImpSrcEMailPaste, "abgelegte E-Mail");
ZV_RESTEXT(rsImpSrcCaptureURL, "Internetadresse");
ZV_RESTEXT(rsImpSrcMacro, "Makro");
ZV_RESTEXT(rsImpSrcScanProfile, "Scan-Profil");
ZV_RESTEXT(rsImpSrcAutoImpDir, "Importprofil");
ZV_RESTEXT(rsImpSrcFax, "Fax");
ZV_RESTEXT(rsImpSrcDirWatch, "Verzeichnisüberwachung");
ZV_RESTEXT(rsImpSrcImpPath, "Verzeichnis durchsuchen");
ZV_RESTEXT(rsImpSrcZeExc, "Archivaustausch");
ZV_RESTEXT(rsImpSrcEloOffice, "Fremdarchiv");
ZV_RESTEXT(rsImpSrcInternal, "intern");

ZV_RESTEXT(rsImpFolderFiles, "Dateien aus Verzeichnissen importieren");
ZV_RESTEXT(rsImpFolderFilesHint, "Die einzelnen Dokumente werden verwaltet");
ZV_RESTEXT(rsImpFolderSubfolders, "Dateien auch aus Unterverzeichnissen importieren");
ZV_RESTEXT(rsImpFolderSubfoldersHint, "Auch die Dateien aus allen Unterverzeichnissen übernehmen");
ZV_RESTEXT(rsImpFolderAsFolder, "Verzeichnisse als Ordner verwalten");
ZV_RESTEXT(rsImpFolderAsFolderHint, "Das gesamte Verzeichnis wird in einem Dokumentdatensatz verwaltet");
ZV_RESTEXT(rsImpFolderAsZip, "Verzeichnisse als ZIP-Archiv importieren");
ZV_RESTEXT(
    rsImpFolderAsZipHint, "Alle Dateien des Verzeichnisses in eine ZIP-Datei packen und diese importieren");
ZV_RESTEXT(rsImpFolderIgnore, "Verzeichnisse ignorieren");
ZV_RESTEXT(rsImpFolderIgnoreHint, "Die Verzeichnisse werden nicht importiert");
ZV_RESTEXT(rsImpUrlLink, "Internetlink verwalten");
ZV_RESTEXT(rsImpUrlLinkHint, "Online: das Dokument wird immer im Internet geöffnet");
ZV_RESTEXT(rsImpUrlCopy, "Lokale Kopie speichern");
ZV_RESTEXT(
    rsImpUrlCopyHint, "Offline: das Dokument wird jetzt geladen und im Dokumentenverzeichnis abgelegt");
ZV_RESTEXT(rsImpMenuHelp, "&Hilfe");
ZV_RESTEXT(rsImpMenuHelpHint, "Hilfe öffnen und Import abbrechen");
ZV_RESTEXT(rsImpMenuCancel, "Abbrechen");
ZV_RESTEXT(rsImpMenuCancelHint, "Import abbrechen");
ZV_RESTEXT(rsImpCancelPattern, "%s abbrechen");
ZV_RESTEXT(rsImpImport, "Import");
ZV_RESTEXT(rsImpUrlSource, "Quelle: ");

// The help topics of the choice menus.
constexpr int kHelpDroppedURL = 519;
constexpr int kHelpDroppedFolder = 521;

// The tags of the choice menus' entries (their positions, separators counted).
enum TFolderChoice {
    fchFiles = 1,
    fchSubfolders = 2,
    fchAsFolder = 3,
    fchAsZip = 4,
    fchIgnore = 5,
    fchHelp = 7,
    fchCancel = 8
};
enum TUrlChoice { uchLink = 1, uchLocalCopy = 2, uchHelp = 4, uchCancel = 5 };

struct SourceText {
    TImpSource source;
    const ResText& text;
};

constexpr SourceText kSourceTexts[] = {
    { ipsNone, rsImpSrcNone },
    { ipsFilePaste, rsImpSrcFilePaste },
    { ipsFileContens, rsImpSrcFileContens },
    { ipsEMailPaste, rsImpSrcEMailPaste },
    { ipsCaptureURL, rsImpSrcCaptureURL },
    { ipsMacro, rsImpSrcMacro },
    { ipsScanProfile, rsImpSrcScanProfile },
    { ipsAutoImpDir, rsImpSrcAutoImpDir },
    { ipsFax, rsImpSrcFax },
    { ipsDirWatch, rsImpSrcDirWatch },
    { ipsImpPath, rsImpSrcImpPath },
    { ipsZeExc, rsImpSrcZeExc },
    { ipsEloOffice, rsImpSrcEloOffice },
    { ipsInternal, rsImpSrcInternal },
};

// One line of an item list.
QString itemLine(const TCustomImportItem& item, bool infoEx)
{
    QString line = item.SourceName();
    if (infoEx)
        line += QStringLiteral(" (") + ImpSourceText(item.ImpSource()) + u')';
    return line;
}

// Moves a temporary file of a dropped item to the trash, without asking.
void deleteTempFile(const TCustomImportItem& item)
{
    const QString file = item.DeletableTempFile();
    if (!file.isEmpty())
        ShellDeleteFiles(file, false, true, true);
}

std::unique_ptr<TImporter>& programImporter()
{
    static std::unique_ptr<TImporter> importer;
    return importer;
}

// Waits for the end of a thread that was asked to end. A registration it waits for meanwhile is
// answered "not registered", also one it asks for after the first answer.
void endThread(QThread& thread)
{
    AnswerWaitingFileTypeRegistrations();
    while (!thread.wait(QDeadlineTimer(20)))
        AnswerWaitingFileTypeRegistrations();
}

} // namespace

QString DirWatchFolder(const TConfiguration& config)
{
    QString folder = config.DwMyFiles ? GetSpecialFolder(CSIDL_PERSONAL) : ExecuteZeMacroLine(config.DwPathCmd);
    while (folder.contains(QLatin1String("//")))
        folder.replace(QLatin1String("//"), QLatin1String("/"));
    return WithTrailingSlash(folder);
}

QString LocalCopyFileName(const QString& address)
{
    return GetProgramTempDir() + CleanFileNameKeepExt(UrlToPageFileName(address, true));
}

QString ImpSourceText(TImpSource source)
{
    for (const SourceText& entry : kSourceTexts) {
        if (entry.source == source)
            return LoadResString(entry.text);
    }
    return {};
}

// ---------------------------------------------------------------- lifecycle

TImporter::TImporter()
    : m_execTimer(std::make_unique<QTimer>())
{
    m_execTimer->setInterval(1000);
    // An importer made after the main window's last switch of its table takes that switch's
    // setting.
    if (const TImportMainWindow* mainWindow = ImportMainWindow())
        m_mainFormReady = mainWindow->MainFormReady();
    QObject::connect(m_execTimer.get(), &QTimer::timeout, [this] {
        // Nothing may leave a handler of the event loop: what the run or the admission event of a
        // waiting item raises is shown here.
        try {
            ExecTimerTimer();
        } catch (const EAbort&) {
        } catch (const EUserCancel&) {
        } catch (const std::exception& error) {
            ShowErrorMessage(ErrorMessageOf(error));
        }
    });
    readBackgroundConfiguration();
    buildMenus();
}

TImporter::~TImporter()
{
    m_execTimer->stop();
    BackgrdImpStop();
    if (m_preparedTexts)
        m_preparedTexts->Clear();
    ClearItemList();
    ClearItemWaitList();
    if (ProgramImporterAccess() == this)
        InstallProgramImporterAccess(nullptr);
}

void TImporter::SetArchive(TArchiveDB* archive)
{
    m_archive = archive;
    ArchiveOpenedOrClosed();
}

void TImporter::SetMainFormReady(bool ready)
{
    m_mainFormReady = ready;
    ArchiveOpenedOrClosed();
}

void TImporter::buildMenus()
{
    m_popupDroppedFolder = std::make_unique<TDynamicPopupMenu>();
    TDynamicPopupMenu& folder = *m_popupDroppedFolder;
    folder.AddItem(LoadResString(rsImpFolderFiles), LoadResString(rsImpFolderFilesHint), true);
    folder.AddItem(LoadResString(rsImpFolderSubfolders), LoadResString(rsImpFolderSubfoldersHint))
        ->setVisible(false);
    folder.AddItem(LoadResString(rsImpFolderAsFolder), LoadResString(rsImpFolderAsFolderHint))
        ->setVisible(false);
    folder.AddItem(LoadResString(rsImpFolderAsZip), LoadResString(rsImpFolderAsZipHint));
    folder.AddItem(LoadResString(rsImpFolderIgnore), LoadResString(rsImpFolderIgnoreHint));
    folder.AddSeparator();
    folder.AddItem(LoadResString(rsImpMenuHelp), LoadResString(rsImpMenuHelpHint));
    folder.AddItem(LoadResString(rsImpMenuCancel), LoadResString(rsImpMenuCancelHint));

    m_popupDroppedURL = std::make_unique<TDynamicPopupMenu>();
    TDynamicPopupMenu& url = *m_popupDroppedURL;
    url.AddItem(LoadResString(rsImpUrlLink), LoadResString(rsImpUrlLinkHint), true);
    url.AddItem(LoadResString(rsImpUrlCopy), LoadResString(rsImpUrlCopyHint));
    url.AddSeparator();
    url.AddItem(LoadResString(rsImpMenuHelp), LoadResString(rsImpMenuHelpHint));
    url.AddItem(LoadResString(rsImpMenuCancel),
        SafeFormat(LoadResString(rsImpCancelPattern), { LoadResString(rsImpImport) }));
}

TArchiveDB* TImporter::Archive() const
{
    if (m_archive)
        return m_archive;
    TDModul* module = DModul();
    return module ? dynamic_cast<TArchiveDB*>(module->DocArchive()) : nullptr;
}

TApplDatabase* TImporter::ApplDatabase() const
{
    if (TArchiveDB* archive = Archive(); archive && archive->ApplDB())
        return archive->ApplDB();
    TDModul* module = DModul();
    return module ? &module->ApplDatabase() : nullptr;
}

// ---------------------------------------------------------------- adding items

bool TImporter::DoImporterAddItemEvent(
    const QString& sourceName, TImpSource impSource, QStringList* fieldValues)
{
    if (!ImportConfiguration().AllowEventScripting)
        return true;
    const TEventScriptResult result = CallEventScript(QStringLiteral("OnImporterAddItem"),
        { sourceName, int(impSource), QVariant::fromValue(fieldValues) });
    return !result.CancelAct;
}

template <typename Item> Item* TImporter::append(std::unique_ptr<Item> item)
{
    Item* added = item.get();
    m_items.push_back(std::move(item));
    prepareText(*added);
    return added;
}

void TImporter::prepareText(const TCustomImportItem& item)
{
    if (!dynamic_cast<const TCustomImportFile*>(&item))
        return;
    const TConfiguration* config = Configuration();
    // Attachments to be OCR-processed first are left to the main thread, as files whose index
    // takes the words of a sidecar are.
    if (!config || config->FtiMode != fcmDbFile || config->OcrAttachments)
        return;
    const QString& source = item.SourceName();
    if (!TFileConverter::Supports(source) || TFileConverter::NeedsMainThread(source)
        || TFullTextRetrieval::IgnoreDocFile(source) || QFileInfo::exists(ExtractedTextFileName(source, false)))
        return;
    if (!m_preparedTexts)
        m_preparedTexts = std::make_unique<TPreparedTextPool>(QThread::idealThreadCount());
    // The field capture of an invoice profile reads the invoice XML the extraction meets.
    const TCustomImportSetting* setting = item.ImpSetting();
    const bool keepInvoiceXml = setting && setting->AutoCaptureRecs().contains(acrZugferd)
                                && TZugferdDocument::FileCanHaveZugferdXML(source);
    m_preparedTexts->Prepare(source, m_queueSettings ? m_queueSettings : config->Snapshot(), keepInvoiceXml);
}

void TImporter::dropText(const TCustomImportItem& item)
{
    if (m_preparedTexts)
        m_preparedTexts->Drop(item.SourceName());
}

TImportFile* TImporter::AddFile(const QString& fileName, TImpSource impSource, const QStringList* fieldValues)
{
    QStringList values = fieldValues ? *fieldValues : QStringList();
    QStringList* given = fieldValues ? &values : nullptr;
    if (!DoImporterAddItemEvent(fileName, impSource, given))
        return nullptr;
    return append(std::make_unique<TImportFile>(
        *this, fileName, impSource, ImportProfiles().FindItemForFile(fileName), given));
}

TImportFile* TImporter::AddMailMerge(const QString& fileName, TImportProfile* profile)
{
    QStringList defaults = profile ? profile->DefaultFields() : QStringList();
    if (!DoImporterAddItemEvent(fileName, ipsInternal, &defaults))
        return nullptr;
    return append(std::make_unique<TImportFile>(*this, fileName, ipsInternal, profile, nullptr));
}

TImportFile* TImporter::AddFax(const QString& fileName, const QStringList* fieldValues)
{
    QStringList values = fieldValues ? *fieldValues : QStringList();
    QStringList* given = fieldValues ? &values : nullptr;
    if (!DoImporterAddItemEvent(fileName, ipsFax, given))
        return nullptr;
    return append(std::make_unique<TImportFile>(*this, fileName, ipsFax, &ImportProfiles().FaxItem(), given));
}

TImportEMail* TImporter::AddEMail(
    const QString& fileName, TImpSource impSource, const QStringList* fieldValues)
{
    TImportProfile* profile = ImportProfiles().FindItemForFile(fileName);
    QStringList values = fieldValues ? *fieldValues : QStringList();
    QStringList* given = fieldValues ? &values : nullptr;
    if (!DoImporterAddItemEvent(fileName, impSource, given))
        return nullptr;
    return append(std::make_unique<TImportEMail>(*this, fileName, impSource, profile, given));
}

TCustomImportItem* TImporter::AddScanProfile(const QString& tmpFileName, TImpSource,
    const QStringList* fieldValues, std::unique_ptr<TCustomImportSetting> profile)
{
    QStringList values = fieldValues ? *fieldValues : QStringList();
    QStringList* given = fieldValues ? &values : nullptr;
    if (!DoImporterAddItemEvent(tmpFileName, ipsScanProfile, given))
        return nullptr;
    return append(std::make_unique<TImportScanProfile>(*this, tmpFileName, given, std::move(profile)));
}

namespace {

// The folder's canonical path, or "" when it does not exist.
QString canonicalFolder(const QString& folder)
{
    return folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
}

}  // namespace

void TImporter::AddScanSnapProfile(const QString& pfuFileListIni, TImpSource impSource, const QStringList* fieldValues)
{
    QStringList scannedFiles;
    TScanSnapSDK::FilesFromPFUFileListFormat(pfuFileListIni, scannedFiles);

    // A list can come from anywhere (a watched folder, a drop); only what the scanner wrote is
    // taken, so that a list cannot move other files of the user into the archive.
    const QString saveFolder = TMemIniFile(TScanSnapSDK::ConfigurationFileName())
                                   .ReadString(QStringLiteral("Scanning"), QStringLiteral("SaveFolder"), QString());
    const QStringList allowed{canonicalFolder(TScanSnapSDK::DestinationPath(false)), canonicalFolder(saveFolder)};
    const QString profileName = ScanSnapSDK().ActiveProfile;
    // The list goes only once every file is queued: when anything raises before, it stays, and
    // the scanned files can still be imported.
    for (const QString& file : scannedFiles) {
        if (file.isEmpty())
            continue;  // an absent entry names nothing
        const QFileInfo info(file);
        const QString folder = info.isFile() ? QFileInfo(info.canonicalFilePath()).path() : QString();
        if (folder.isEmpty() || !allowed.contains(folder)) {
            WriteErrorLog(QStringLiteral("TImporter.AddScanSnapProfile: Datei außerhalb des ScanSnap-Ordners übergangen: ")
                          + file);
            continue;
        }
        AddScanProfile(file, impSource, fieldValues, std::make_unique<TScanProfile>(QString(), profileName));
    }
    if (QFileInfo(pfuFileListIni).suffix().toLower() == u"ini")
        QFile::remove(pfuFileListIni);
}

TImportNote* TImporter::AddNote(TImpSource impSource, const QStringList* fieldValues)
{
    QStringList values = fieldValues ? *fieldValues : QStringList();
    QStringList* given = fieldValues ? &values : nullptr;
    if (!DoImporterAddItemEvent(LoadResString(rsInternalDocument), impSource, given))
        return nullptr;
    return append(std::make_unique<TImportNote>(*this, impSource, given));
}

TCustomImportItem* TImporter::AppendItem(std::unique_ptr<TCustomImportItem> item)
{
    return append(std::move(item));
}

bool TImporter::SplitItemStack(TCustomImportItem& item)
{
    return SplitImportItemStack(item);
}

TCustomImportItem* TImporter::AddURL(
    const QString& sourceName, TImpSource impSource, const QStringList* fieldValues, int& lastPopupItemTag)
{
    QStringList values = fieldValues ? *fieldValues : QStringList();
    QStringList* given = fieldValues ? &values : nullptr;
    if (!DoImporterAddItemEvent(sourceName, impSource, given))
        return nullptr;
    const bool isShortcut = IsUrlFile(sourceName);
    const QString address = isShortcut ? ReadUrlShortcut(sourceName) : sourceName;
    TImportProfile* profile
        = isShortcut ? ImportProfiles().FindItemForFile(sourceName) : ImportProfiles().StandardItem();
    if ((impSource == ipsDirWatch || impSource == ipsImpPath) && !IsWebUrl(address))
        return nullptr;

    int choice = uchLink;
    const bool folderRun = impSource == ipsDirWatch || impSource == ipsImpPath || impSource == ipsZeExc
        || impSource == ipsEloOffice;
    if (!folderRun) {
        const QString page = UrlToPageFileName(address, true);
        TApplDatabase* appl = ApplDatabase();
        const TDocType pageKind = appl ? appl->GetDocTypeByExt(ExtractFileExtNoDot(page)) : dctUnknown;
        if (pageKind == dctFile || pageKind == dctEMail || IsHtmlPageUrl(address)) {
            if (lastPopupItemTag == -1)
                lastPopupItemTag = PopupImportChoiceMenu(*m_popupDroppedURL);
            choice = lastPopupItemTag;
        }
    }

    switch (choice) {
    case uchLink:
        return append(std::make_unique<TImportURL>(*this, sourceName, impSource, profile, given));
    case uchLocalCopy: {
        const QString page = UrlToPageFileName(address, true);
        QString target = LocalCopyFileName(address);
        const bool html = fileExtension(target).compare(QLatin1String(".html"), Qt::CaseInsensitive) == 0;
        if (html)
            target = target.chopped(5) + QStringLiteral(".mhtml");
        // Another copy or folder of that name may lie in the work folder already and must stay.
        MakeFileNameUnique(target);
        if (html)
            SaveWebPageAsMht(address, target);
        else
            CopyUrlToFile(address, target);
        if (QFileInfo(target).size() < 1) {
            // The name was free before the download: what lies there now is this call's own.
            QFile::remove(target);
            return nullptr;
        }
        if (ValueOfName(values, QStringLiteral("name")).isEmpty()) {
            const QString sourceFile = QFileInfo(sourceName).fileName();
            QString name = QFileInfo(sourceName).completeBaseName();
            if (sourceFile != page)
                name += QStringLiteral(" (") + page + u')';
            SetValueOfName(values, QStringLiteral("name"), name);
        }
        const QString notes = ValueOfName(values, QStringLiteral("notes"));
        SetValueOfName(values, QStringLiteral("notes"),
            (notes.isEmpty() ? QString() : notes + QStringLiteral("\r\n")) + LoadResString(rsImpUrlSource)
                + address);
        TImportFile* item = AddFile(target, impSource, &values);
        if (item && isShortcut)
            item->SetImpSetting(ImportProfiles().FindItemForFile(sourceName));
        return item;
    }
    case uchHelp:
        ShowHelpContext(kHelpDroppedURL);
        throw EUserCancel();
    case uchCancel:
        throw EUserCancel();
    default:
        return nullptr;
    }
}

void TImporter::AddFolder(const QString& folder, QStringList& files, int& lastPopupItemTag)
{
    if (lastPopupItemTag == -1)
        lastPopupItemTag = PopupImportChoiceMenu(*m_popupDroppedFolder);
    const QString path = QDir::cleanPath(folder);
    switch (lastPopupItemTag) {
    case fchFiles: {
        QStringList list;
        ListFiles(path + QStringLiteral("/*"), faAnyFileNoFolders & ~faHidden, list, true);
        list.sort();
        files += list;
        break;
    }
    case fchAsZip: {
        QString zip = GetProgramTempDir() + QFileInfo(path).fileName() + QStringLiteral(".zip");
        MakeFileNameUnique(zip);
        ZipDirectory(path, zip, false);
        files << zip;
        break;
    }
    case fchHelp:
        ShowHelpContext(kHelpDroppedFolder);
        throw EUserCancel();
    case fchCancel:
        throw EUserCancel();
    case fchSubfolders:
    case fchAsFolder:
    case fchIgnore:
    default:
        break;
    }
}

void TImporter::AddItems(QStringList& fileNames, TImpSource impSource, const QStringList* fieldValues,
    const TImpProgressEvent& onProgress)
{
    AddInfoLogLine(QStringLiteral("TImporter.AddItems begin"));
    // One copy of the settings serves the extractions of every file queued here.
    struct QueueSettings {
        TConfigurationSnapshot& settings;
        ~QueueSettings() { settings.reset(); }
    } queueSettings { m_queueSettings };
    if (const TConfiguration* config = Configuration())
        m_queueSettings = config->Snapshot();
    // A cancel of an earlier run or call does not reach this one.
    m_userCancel = false;
    m_executedCount = 0;
    m_execItemNum = 0;
    // Reports one step; false when the user cancelled meanwhile.
    const auto progress = [&](const QString& name, int max, int pos) {
        if (!onProgress)
            return true;
        onProgress(*this, QFileInfo(name).fileName(), max, pos);
        QCoreApplication::processEvents();
        return !m_userCancel;
    };
    try {
        const int countBefore = int(fileNames.size());
        QStringList expanded;
        int folderTag = -1;
        for (int i = 0; i < countBefore; ++i) {
            AddInfoLogLine(QStringLiteral("TImporter.AddItems 2, i=") + QString::number(i));
            QString name = fileNames.at(i);
            if (!progress(name, 2 * countBefore, i))
                break;
            if (IsLnkFile(name))
                name = ResolveShellLink(name);
            const QFileInfo info(name);
            if (info.isFile())
                expanded << name;
            else if (info.isDir())
                AddFolder(name, expanded, folderTag);
        }
        fileNames = expanded;

        const int count = int(fileNames.size());
        if (onProgress)
            onProgress(*this, QString(), 2 * count, count);
        AddInfoLogLine(QStringLiteral("TImporter.AddItems 3"));
        QStringList freshValues;
        const QStringList* values = fieldValues ? fieldValues : &freshValues;
        int urlTag = -1;
        for (int i = 0; i < count; ++i) {
            AddInfoLogLine(QStringLiteral("TImporter.AddItems 4, i=") + QString::number(i));
            const QString& name = fileNames.at(i);
            if (!progress(name, 2 * count, count + i))
                break;
            AddInfoLogLine(QStringLiteral("TImporter.AddItems 5, i=") + QString::number(i));
            freshValues.clear();
            if (IsUrlFile(name))
                AddURL(name, impSource, values, urlTag);
            else if (IsMailFile(name, false))
                AddEMail(name, impSource, values);
            else if (TScanSnapSDK::IsPFUFileListFormat(name))
                AddScanSnapProfile(name, impSource, values);
            else
                AddFile(name, impSource, values);
        }
    } catch (const EUserCancel&) {
        ClearItemList();
    }
    AddInfoLogLine(QStringLiteral("TImporter.AddItems end"));
}

// ---------------------------------------------------------------- running

void TImporter::SetProgressVisible(bool visible)
{
    if (!m_formPrgrs || visible == m_formPrgrsVisible)
        return;
    if (visible) {
        m_formPrgrs->SetLabelTop(LoadResString(rsImpProgressTitle));
        m_formPrgrs->Show();
    } else {
        m_formPrgrs->Close();
    }
    m_formPrgrsVisible = visible;
}

void TImporter::deleteTempFilesOfQueue()
{
    for (const auto& item : m_items)
        deleteTempFile(*item);
}

int TImporter::Execute(TCustomImportItem* item, TImpOptionMode showDlgMode, TImpOptionMode onlyNewFilesMode,
    const TImpProgressEvent& onProgress)
{
    AddInfoLogLine(QStringLiteral("TImporter.Execute begin"));
    // A call from within a running Execute leaves that run's stored fields alone.
    if (m_executing)
        return 0;
    m_modifiedFields.clear();
    if (m_paused) {
        ExecuteAsSoonAsReady();
        return 0;
    }
    AddInfoLogLine(QStringLiteral("TImporter.Execute 2"));
    if (ImportConfiguration().AllowEventScripting
        && CallEventScript(QStringLiteral("OnImporterExecute"), { ItemCount() }).CancelAct)
        return 0;
    m_execItemNum = 0;
    m_executedCount = 0;
    m_userCancel = false;
    TArchiveDB* archive = Archive();
    if (m_items.empty() || !archive)
        return 0;
    m_showDlgMode = showDlgMode;
    m_onlyNewFilesMode = onlyNewFilesMode;
    if (!onProgress && ItemCount() >= 6) {
        m_formPrgrs = CreateProgressWindow(LoadResString(rsImpProgressTitle), QString(), 0, true, false);
        m_formPrgrsVisible = false;
        SetProgressVisible(showDlgMode == iomNever);
    }

    AddInfoLogLine(QStringLiteral("TImporter.Execute 3"));
    archive->BeginDocImport();
    m_executing = true;
    m_stopRun = false;
    m_batchImported = 0;
    m_batch = std::make_unique<TImportBatch>(*archive);
    // No dialog of the run waits for the user while the batch holds the archive's write lock.
    const BeforeUserWaitHandler previousHook = InstallBeforeUserWait([this] { beforeUserWait(); });
    struct RestoreHook {
        const BeforeUserWaitHandler& previous;
        ~RestoreHook() { InstallBeforeUserWait(previous); }
    } restoreHook { previousHook };
    try {
        try {
            // Files that a killed run placed without storing their records go first.
            TImportBatch::RecoverJournals(*archive);
        } catch (const std::exception& error) {
            WriteErrorLog(ErrorMessageOf(error));
        }
        runItems(item, onProgress);
    } catch (...) {
        // The run's own error is the one to report; closing the bracket after it may fail as well.
        try {
            endRun(*archive);
        } catch (...) {
        }
        throw;
    }
    endRun(*archive);
    return m_executedCount;
}

void TImporter::endRun(TArchiveDB& archive)
{
    m_executing = false;
    m_formPrgrs.reset();
    m_formPrgrsVisible = false;
    CommitBatch();
    m_batch.reset();
    // A run that ended with its queue emptied leaves no extraction running.
    if (m_items.empty() && m_preparedTexts)
        m_preparedTexts->Clear();
    archive.EndDocImport();
    AddInfoLogLine(QStringLiteral("TImporter.Execute end"));
}

void TImporter::runItems(TCustomImportItem* item, const TImpProgressEvent& onProgress)
{
    while (!m_items.empty()) {
        ++m_execItemNum;
        AddInfoLogLine(QStringLiteral("TImporter.Execute 4, Num=") + QString::number(m_execItemNum));
        TCustomImportItem* current = item ? item : m_items.front().get();
        if (m_formPrgrs && m_formPrgrsVisible)
            m_formPrgrs->SetLabelBottom(current->ItemDisplayName());
        if (onProgress) {
            onProgress(
                *this, current->ItemDisplayName(), ItemCount() + int(m_execItemNum) - 1, int(m_execItemNum));
            QCoreApplication::processEvents();
            if (m_userCancel)
                break;
        }

        bool cancelRun = false;
        bool retry = false;
        m_batch->Begin();
        m_batch->BeginItem();
        std::optional<QString> itemError;
        bool engineError = false;
        try {
            AddInfoLogLine(QStringLiteral("TImporter.Execute 5"));
            bool imported = false;
            switch (current->ImportDocument()) {
            case 1:
                imported = true;
                break;
            case 2:
                cancelRun = true;
                break;
            case 7:
                if (current->ImpSource() == ipsAutoImpDir && QFileInfo::exists(current->SourceName())) {
                    if (ConfirmDelete(nullptr,
                            SafeFormat(LoadResString(rsImpConfirmDeleteFile), { current->SourceName() }),
                            TMsgDlgType::mtConfirmation, 0, true))
                        ShellDeleteFiles(current->SourceName(), false, true, true);
                } else {
                    deleteTempFile(*current);
                }
                break;
            case 12:
                imported = true;
                m_showDlgMode = iomNever;
                SetProgressVisible(true);
                break;
            default:
                break;
            }
            AddInfoLogLine(QStringLiteral("TImporter.Execute 6"));
            if (imported) {
                ++m_executedCount;
                if (m_batch->IsOpen())
                    ++m_batchImported;
                if (onProgress)
                    onProgress(*this, current->SourceName(), -2, -2);
            }
        } catch (const EAbort&) {
        } catch (const std::exception& error) {
            itemError = ErrorMessageOf(error);
            engineError = dynamic_cast<const EDatabaseError*>(&error) != nullptr;
        }
        // An item the engine failed is taken back out of the batch; a batch the engine gave up
        // on its own fails as a commit does.
        if (const QString lost = m_batch->EndItem(engineError); !lost.isEmpty()) {
            batchFailed(lost);
        } else if (itemError) {
            Beep();
            const QString& message = *itemError;
            // The question waits for the user: what the batch holds is stored first.
            if (CommitBatch()) {
                if (MessageDlgText(
                        nullptr, message, TMsgDlgType::mtError, { TMsgDlgBtn::mbOK, TMsgDlgBtn::mbRetry })
                    == mrRetry)
                    retry = true;
                else
                    WriteErrorLog(message + QStringLiteral(": ") + current->SourceName());
            } else {
                WriteErrorLog(message + QStringLiteral(": ") + current->SourceName());
            }
        }
        if (m_stopRun)
            break;
        m_batch->ItemDone();
        if (cancelRun) {
            deleteTempFilesOfQueue();
            ClearItemList();
            break;
        }
        if (retry)
            continue;

        if (item) {
            DeleteItem(item);
            break;
        }
        DeleteItem(0);
        if (m_batch->Due(m_batchMaxItems, m_batchMaxMs) && !CommitBatch())
            break;
        if (m_formPrgrs) {
            if (!m_formPrgrsVisible && m_showDlgMode == iomNever)
                SetProgressVisible(true);
            if (m_formPrgrsVisible) {
                m_formPrgrs->SetMaximum(ItemCount() + int(m_execItemNum));
                m_formPrgrs->SetPosition(int(m_execItemNum));
                if (m_formPrgrs->CheckUserCancel()) {
                    deleteTempFilesOfQueue();
                    ClearItemList();
                    break;
                }
            }
        }
        if (m_paused) {
            ExecuteAsSoonAsReady();
            break;
        }
    }
}

void TImporter::SetBatchLimits(int maxItems, int maxMs)
{
    m_batchMaxItems = std::max(1, maxItems);
    m_batchMaxMs = std::max(0, maxMs);
}

TImportBatch* TImporter::OpenBatch()
{
    return m_batch && m_batch->IsOpen() ? m_batch.get() : nullptr;
}

bool TImporter::CommitBatch()
{
    if (!m_batch)
        return true;
    const QString failure = m_batch->Commit();
    if (failure.isEmpty()) {
        m_batchImported = 0;
        return true;
    }
    batchFailed(failure);
    return false;
}

void TImporter::batchFailed(const QString& failure)
{
    // The records of the batch are not stored: its items were not imported.
    m_executedCount -= m_batchImported;
    m_batchImported = 0;
    // The run stops; the items not yet run stay queued, their files where they are, and the
    // runner waits until it is resumed.
    m_stopRun = true;
    m_paused = true;
    ShowErrorMessage(failure + u'\n' + LoadResString(rsImpBatchRunPaused));
}

void TImporter::ResumeBatch()
{
    if (!m_executing || !m_batch || m_batch->IsOpen() || m_stopRun)
        return;
    m_batch->Begin();
    m_batch->BeginItem();
}

void TImporter::beforeUserWait()
{
    if (OpenBatch() && !CommitBatch())
        throw EImportBatchFailed();
}

std::shared_ptr<TPreparedTextEntry> TImporter::ClaimPreparedText(const QString& fileName)
{
    return m_preparedTexts ? m_preparedTexts->Claim(fileName) : nullptr;
}

void TImporter::ExecuteAsSoonAsReady()
{
    // Enabling a running timer leaves its tick where it is: files that keep arriving must not
    // postpone the import again and again.
    if (!m_execTimer->isActive())
        m_execTimer->start();
}

bool TImporter::ExecTimerEnabled() const
{
    return m_execTimer->isActive();
}

void TImporter::CancelExecuting()
{
    m_userCancel = true;
}

bool TImporter::CanExecuteNow() const
{
    if (m_paused || !m_mainFormReady)
        return false;
    if (const TImportMainWindow* mainWindow = ImportMainWindow(); mainWindow && !mainWindow->IsActiveForm())
        return false;
    TArchiveDB* archive = Archive();
    return archive && archive->QueryDocCheckBrowseState(dsoNone) && archive->DocTableSource() == dtsDocument;
}

void TImporter::ExecTimerTimer()
{
    m_execTimer->stop();
    struct Rearm {
        TImporter& importer;
        ~Rearm()
        {
            if (!importer.m_items.empty())
                importer.m_execTimer->start();
        }
    } rearm { *this };

    if (!m_items.empty()) {
        if (CanExecuteNow())
            Execute(nullptr, iomItem, iomItem, {});
        else
            AddInfoLogLine(QStringLiteral("TImporter-Timer: ItemList kann z.Zt. nicht abgearbeitet werden"));
    }

    // The entries are taken off the wait list under its lock and admitted after it is released:
    // the admission event runs a script, which may run an event loop, and a thread that hands
    // a file over meanwhile must not wait for it.
    std::vector<TThreadStringList<TCustomImportItem>::Item> taken;
    if (auto* entries = m_itemWaitList.TryLockList()) {
        taken = std::move(*entries);
        entries->clear();
        m_itemWaitList.UnlockList();
        AddInfoLogLine(QStringLiteral("TImporter-Timer: verschiebe aus FItemWaitList nach FItemList..."));
    } else {
        m_execTimer->start();
        AddInfoLogLine(QStringLiteral("TImporter-Timer: FItemWaitList.TryLockList gescheitert"));
    }
    for (size_t i = 0; i < taken.size(); ++i) {
        const QString name = taken[i].text;
        std::unique_ptr<TCustomImportItem> waiting = std::move(taken[i].object);
        if (!waiting)
            continue;
        bool accepted = true;
        if (waiting->DocType() != dctUrl && !QFileInfo::exists(waiting->SourceName())) {
            accepted = false;
            AddInfoLogLine(QStringLiteral("  ignoriert, weil nicht vorhanden: ") + name);
        }
        try {
            if (!DoImporterAddItemEvent(waiting->SourceName(), waiting->ImpSource(), &waiting->FieldValues())) {
                accepted = false;
                AddInfoLogLine(QStringLiteral("  ignoriert, EventScripting OnImporterAddItem=false: ") + name);
            }
        } catch (...) {
            // The entries not admitted yet wait on, in front of any that came meanwhile.
            auto& entries = m_itemWaitList.LockList();
            entries.insert(entries.begin(), std::make_move_iterator(taken.begin() + qsizetype(i) + 1),
                           std::make_move_iterator(taken.end()));
            m_itemWaitList.UnlockList();
            throw;
        }
        if (accepted) {
            m_items.push_back(std::move(waiting));
            prepareText(*m_items.back());
            AddInfoLogLine(QStringLiteral("  ") + name);
        }
    }

    if (!m_items.empty() && CanExecuteNow())
        Execute(nullptr, iomItem, iomItem, {});
}

// ---------------------------------------------------------------- the queue

TCustomImportItem* TImporter::Items(int index) const
{
    return m_items.at(size_t(index)).get();
}

void TImporter::DeleteItem(int index)
{
    dropText(*m_items.at(size_t(index)));
    m_items.at(size_t(index)).reset();
    m_items.erase(m_items.begin() + index);
}

void TImporter::DeleteItem(TCustomImportItem* item)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (it->get() == item) {
            dropText(*item);
            m_items.erase(it);
            return;
        }
    }
    throw EZeError(SafeFormat(LoadResString(rsImpItemNotFound), { LoadResString(rsImpEntry) }));
}

void TImporter::ClearItemList()
{
    while (!m_items.empty())
        DeleteItem(0);
    if (m_preparedTexts)
        m_preparedTexts->Clear();
}

void TImporter::GetItemList(QStringList& list, bool infoEx) const
{
    list.clear();
    for (const auto& item : m_items)
        list << itemLine(*item, infoEx);
}

void TImporter::AddWaitingItem(const QString& name, std::unique_ptr<TCustomImportItem> item)
{
    {
        auto& entries = m_itemWaitList.LockList();
        struct Unlock {
            TThreadStringList<TCustomImportItem>& list;
            ~Unlock() { list.UnlockList(); }
        } unlock{m_itemWaitList};
        entries.push_back({name, std::move(item)});
    }
    // The item already waits and the timer takes it: the thread goes on without waiting for the
    // main thread, which may be waiting for the thread to end.
    QMetaObject::invokeMethod(m_execTimer.get(), [this] { ExecuteAsSoonAsReady(); }, Qt::QueuedConnection);
}

void TImporter::GetItemWaitList(QStringList& list, bool infoEx)
{
    list.clear();
    auto* entries = m_itemWaitList.TryLockList();
    if (!entries) {
        list << SafeFormat(LoadResString(rsImpCannotLock), { LoadResString(rsImpWaitList) });
        return;
    }
    for (const auto& entry : *entries)
        list << (entry.object ? itemLine(*entry.object, infoEx) : entry.text);
    m_itemWaitList.UnlockList();
}

// ---------------------------------------------------------------- background import

void TImporter::readBackgroundConfiguration()
{
    const TConfiguration& config = ImportConfiguration();
    m_dirWatch = config.DirWatch;
    if (m_dirWatch && !config.DwAcceptors.isEmpty())
        m_dirWatch = config.DwAcceptors.contains(u'.' + GetWinComputerName() + u'.', Qt::CaseInsensitive);
    TImportProfiles& profiles = ImportProfiles();
    m_dirImp = profiles.AutoImportDirsExists();
    ArchiveOpenedOrClosed();
    const TImportFaxSetting& fax = profiles.FaxItem();
    m_faxImp = fax.IsActive(OpenedArchiveFileName(), true) && fax.Mode() == imAuto;
}

void TImporter::ConfigurationChanged(bool restartThreads)
{
    const bool dirWatch = m_dirWatch;
    const bool dirImp = m_dirImp;
    const bool faxImp = m_faxImp;
    readBackgroundConfiguration();
    if (restartThreads || dirWatch != m_dirWatch || dirImp != m_dirImp || faxImp != m_faxImp) {
        BackgrdImpStop();
        BackgrdImpStart();
    }
}

void TImporter::backgroundLog(const QString& line) const
{
    WriteBackgroundImpLog(ImportConfiguration(), DevActive, line);
}

void TImporter::BackgrdImpStart()
{
    if (m_dirWatchThread || m_impDirThread)
        BackgrdImpStop();
    backgroundLog(QStringLiteral("TImporter.BackgrdImpStart: Begin"));
    ArchiveOpenedOrClosed();
    const TConfiguration& config = ImportConfiguration();
    m_dwPath = DirWatchFolder(config);
    if (m_dirWatch)
        startDirWatch(config);
    if (m_faxImp || m_dirImp) {
        try {
            m_impDirThread = std::make_unique<TImportDirThread>(*this);
        } catch (const std::exception& error) {
            ShowErrorMessage(ErrorMessageOf(error));
        }
    }
    for (TCustomBackgroundImpThread* thread :
         {static_cast<TCustomBackgroundImpThread*>(m_dirWatchThread.get()),
          static_cast<TCustomBackgroundImpThread*>(m_impDirThread.get())}) {
        if (!thread)
            continue;
        if (m_backgrdImpPaused > 0)
            thread->SuspendWork();
        thread->start();
    }
    backgroundLog(QStringLiteral("TImporter.BackgrdImpStart: End, Assigned(TImportDirThread): ")
                  + BackgroundImpBool(m_impDirThread != nullptr) + QStringLiteral(", TDirWatchThread active: ")
                  + BackgroundImpBool(DirWatchActive()));
}

void TImporter::startDirWatch(const TConfiguration& config)
{
    const QString caption = LoadResString(rsDwError) + QStringLiteral(": ");
    if (!QFileInfo(m_dwPath).isDir()) {
        ShowErrorMessage(caption + SafeFormat(LoadResString(rsDwFolderNotFound), {m_dwPath}), {}, 4000);
        return;
    }
    try {
        auto watch = std::make_unique<TDirWatch>(m_dwPath, config.DwSubTrees);
        TApplDatabase* appl = ApplDatabase();
        const QString extensions = appl ? appl->GetFileextApplnameList(nullptr) : QString();
        m_dirWatchThread = std::make_unique<TDirWatchThread>(*this, *watch, extensions);
        m_dirWatchNotifier = std::move(watch);
    } catch (const std::exception& error) {
        m_dirWatchThread.reset();
        ShowErrorMessage(caption + ErrorMessageOf(error));
    }
}

void TImporter::BackgrdImpStop()
{
    if (m_dirWatchThread) {
        // The stop request ends the thread's wait for changes.
        m_dirWatchNotifier->Wake();
        m_dirWatchThread->Terminate();
    }
    if (m_impDirThread)
        m_impDirThread->Terminate();
    if (m_dirWatchThread)
        endThread(*m_dirWatchThread);
    m_dirWatchThread.reset();
    m_dirWatchNotifier.reset();
    if (m_impDirThread)
        endThread(*m_impDirThread);
    m_impDirThread.reset();
}

void TImporter::BackgrdImpSuspend()
{
    if (++m_backgrdImpPaused != 1)
        return;
    if (m_dirWatchThread)
        m_dirWatchThread->SuspendWork();
    if (m_impDirThread)
        m_impDirThread->SuspendWork();
}

void TImporter::BackgrdImpResume()
{
    if (m_backgrdImpPaused <= 0 || --m_backgrdImpPaused != 0)
        return;
    if (m_dirWatchThread)
        m_dirWatchThread->ResumeWork();
    if (m_impDirThread)
        m_impDirThread->ResumeWork();
}

void TImporter::AddDirWatchIgnoreFile(const QString& fileName)
{
    const int maxCount = ImportConfiguration().DwMaxFileListCount;
    if (!DirWatchActive() || maxCount <= 0 || !IsFileInFolder(fileName, m_dwPath, true))
        return;
    backgroundLog(QStringLiteral("TImporter.AddDirWatchIgnoreFile: ") + fileName);
    // Kept in the form the watch looks names up in, whatever path reached the folder.
    const QString comparable = DirWatchComparableName(fileName);
    auto& entries = m_dwIgnoreList.LockList();
    entries.insert(entries.begin(), {comparable, nullptr});
    if (int(entries.size()) > maxCount)
        entries.pop_back();
    m_dwIgnoreList.UnlockList();
}

QStringList TImporter::DirWatchIgnoreFiles() const
{
    QStringList names;
    for (const auto& entry : m_dwIgnoreList.LockList())
        names << entry.text;
    m_dwIgnoreList.UnlockList();
    return names;
}

int TImporter::DirWatchIgnoreIndex(const QString& fileName) const
{
    const QString comparable = DirWatchComparableName(fileName);
    const auto& entries = m_dwIgnoreList.LockList();
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& entry) { return entry.text == comparable; });
    const int index = found == entries.end() ? -1 : int(found - entries.begin());
    m_dwIgnoreList.UnlockList();
    return index;
}

QString TImporter::OpenedArchiveFileName() const
{
    const std::lock_guard lock(m_archiveNameLock);
    return m_openedArchiveFileName;
}

void TImporter::ArchiveOpenedOrClosed()
{
    TArchiveDB* archive = Archive();
    const QString name = archive && archive->GetConnected() ? archive->DBFileName() : QString();
    const std::lock_guard lock(m_archiveNameLock);
    m_openedArchiveFileName = name;
}

TImportSettingFacts TImporter::ImportSettingFacts(const TCustomImportSetting* setting) const
{
    TImportSettingFacts facts;
    const auto* profile = dynamic_cast<const TImportProfile*>(setting);
    if (!profile)
        return facts;
    facts.isImportProfile = true;
    facts.helpContext = profile->HelpContext();
    facts.dialogCaption = profile->DialogCaption();
    if (const auto* fax = dynamic_cast<const TImportFaxSetting*>(profile))
        facts.faxAllowsCancel = fax->AllowCancel();
    return facts;
}

int TImporter::PdfPageCount(const QString& fileName) const
{
    return PdfApi::GetPageCount(fileName);
}

std::optional<TImpFileOperation> TImporter::FileOperationForFile(const QString& fileName) const
{
    try {
        if (const TImportProfile* profile = ImportProfiles().FindItemForFile(fileName))
            return profile->ImpFileMove();
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

bool TImporter::DirWatchActive() const
{
    return m_dirWatchThread && m_backgrdImpPaused == 0;
}

// ---------------------------------------------------------------- the program-wide importer

TImporter& Importer()
{
    if (!programImporter())
        SetImporter(std::make_unique<TImporter>());
    return *programImporter();
}

TImporter* ExistingImporter()
{
    return programImporter().get();
}

void SetImporter(std::unique_ptr<TImporter> importer)
{
    std::unique_ptr<TImporter>& current = programImporter();
    if (current == importer)
        return;
    std::unique_ptr<TImporter> previous = std::exchange(current, std::move(importer));
    InstallProgramImporterAccess(current.get());
    previous.reset();
}

void AddDirWatchIgnoreFileOfImporter(const QString& fileName)
{
    if (TImporter* importer = ExistingImporter())
        importer->AddDirWatchIgnoreFile(fileName);
}

void FinalizeImport()
{
    try {
        SetImporter(nullptr);
        SetImportProfiles(nullptr);
    } catch (...) {
        Beep();
    }
}

} // namespace zv
