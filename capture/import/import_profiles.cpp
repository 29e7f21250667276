#include "capture/import/import_profiles.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QCollator>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QThread>

#include "capture/import/importable_file.h"
#include "database/adaptable_database.h"
#include "database/custom_ze_database.h"
#include "database/dmodul.h"
#include "database/module_hooks.h"
#include "database/module_links.h"
#include "foundation/common_helpers.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_kinds.h"
#include "foundation/files/file_paths.h"
#include "foundation/files/file_security.h"
#include "foundation/platform/accounts.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/ini_file.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"

namespace zv {

ZV_RESTEXT(rsImpDlgCaption, "Dokumentdatei importieren");
ZV_RESTEXT(rsImpDlgCaptionEMail, "Eingefügte E-Mail importieren");
ZV_RESTEXT(rsImpDlgCaptionFile, "Dokumentdatei \"%s\" importieren");
ZV_RESTEXT(rsImpProfileNotDeleted, "\"%s\" konnte nicht gelöscht werden.");
ZV_RESTEXT(rsImpProfileBuiltIn, "%s darf nicht gelöscht werden.");

namespace {

const QString kDialogCaption = QStringLiteral("DialogCaption");
const QString kHelpContext = QStringLiteral("HelpContext");
const QString kOnlyNewFiles = QStringLiteral("OnlyNewFiles");
const QString kOnlyOwnerFiles = QStringLiteral("OnlyOwnerFiles");
const QString kSourceType = QStringLiteral("SourceType");
const QString kMode = QStringLiteral("Mode");
const QString kFileOperation = QStringLiteral("FileOperation");
const QString kFieldsFromGrouping = QStringLiteral("FieldsFromGrouping");
const QString kFilterMode = QStringLiteral("FilterMode");
const QString kSplitBarCode = QStringLiteral("SplitBarCode");
const QString kPathPrefix = QStringLiteral("Path_");
const QString kFilterPrefix = QStringLiteral("Filter_");
const QString kDefaultHelpContext = QStringLiteral("1000");
const QString kFaxNotFromIni = QStringLiteral(" TImportFaxSetting kann nicht aus INI geladen werden");

const QString kTrace = QStringLiteral("TImportProfiles.FindItemForFile ");

// Keys that writing a section replaces as a whole (numbered folders and masks, default fields)
// or drops: a full rewrite does not bring their old forms back.
bool isRewrittenKey(const QString& key)
{
    return key.startsWith(kPathPrefix, Qt::CaseInsensitive) || key.startsWith(kFilterPrefix, Qt::CaseInsensitive) ||
           key.startsWith(QLatin1String("Field_"), Qt::CaseInsensitive) ||
           key.compare(kSplitBarCode, Qt::CaseInsensitive) == 0;
}

QString lowerLocale(const QString& text)
{
    return QLocale().toLower(text);
}

// A folder value with its trailing "/"; empty for a value that names no folder.
QString folderOf(const QString& value)
{
    const QString folder = WithTrailingSlash(value);
    return folder == QLatin1String("/") ? QString() : folder;
}

// The file name of the data module's open archive; empty when none is open.
QString dataModuleArchiveFileName()
{
    TDModul* module = DModul();
    IModuleArchive* archive = module ? module->DocArchive() : nullptr;
    if (!archive || !archive->Database().GetConnected())
        return {};
    return archive->Database().DBFileName();
}

TImportDriveTypeProbe& installedDriveTypeProbe()
{
    static TImportDriveTypeProbe probe;
    return probe;
}

std::unique_ptr<TImportProfiles>& programList()
{
    static std::unique_ptr<TImportProfiles> list;
    return list;
}

}  // namespace

// ---------------------------------------------------------------- TImportProfile

TImportProfile::TImportProfile(const QString& name, const TCustomIniFile* ini)
    : m_name(name),
      m_oldName(name),
      m_dialogCaption(LoadResString(name.compare(QLatin1String(kEMailProfileName), Qt::CaseInsensitive) == 0
                                        ? rsImpDlgCaptionEMail
                                        : rsImpDlgCaption)),
      m_helpContext(kDefaultHelpContext)
{
    SetAutoCaptureRecs({acrInternal, acrZugferd});
    if (ini)
        ReadFromIni(*ini);
}

TImportProfile::~TImportProfile() = default;

const TConfiguration& TImportProfile::Config() const
{
    return m_owner ? m_owner->Config() : ImportConfiguration();
}

void TImportProfile::ReadFromIni(const TCustomIniFile& ini)
{
    if (dynamic_cast<const TImportFaxSetting*>(this))
        throw EZeError(LoadResString(rsInternalError) + kFaxNotFromIni);
    const QString section = m_name;
    TCustomImportSetting::ReadFromIni(ini, section);

    m_dialogCaption =
        ini.ReadString(section, kDialogCaption, SafeFormat(LoadResString(rsImpDlgCaptionFile), {"{Source:FileName}"}));
    m_helpContext = ini.ReadString(section, kHelpContext, kDefaultHelpContext);
    m_onlyOwnerFiles = ini.ReadBool(section, kOnlyOwnerFiles, m_onlyOwnerFiles);
    m_importSourceType = EnumFromStoredOrdinal(ini.ReadInteger(section, kSourceType, istPathList), istPathList);
    m_mode = EnumFromStoredOrdinal(ini.ReadInteger(section, kMode, imNone), imNone);
    // The background import always moves what it took from its folders; a CD cannot give its
    // files away.
    if (m_mode == imAuto)
        m_impFileMove = ifoMove;
    else
        m_impFileMove = EnumFromStoredOrdinal(ini.ReadInteger(section, kFileOperation, ifoCopy), ifoCopy);
    if (m_importSourceType == istCDROM && m_impFileMove == ifoMove)
        m_impFileMove = ifoCopy;
    m_filterMode = EnumFromStoredOrdinal(ini.ReadInteger(section, kFilterMode, ifmInclude), ifmInclude);
    m_fieldsFromGrouping =
        ini.ReadBool(section, kFieldsFromGrouping, false) && (m_mode == imAuto || m_mode == imDirWatch);
    m_onlyNewFiles = ini.ReadBool(section, kOnlyNewFiles, m_onlyNewFiles);

    // Folders and masks in the order they stand, whatever their numbers.
    m_pathList.clear();
    m_pathListMacro.clear();
    m_filterDefs.clear();
    m_sectionLines = ini.ReadSectionValues(section);
    for (const QString& line : std::as_const(m_sectionLines)) {
        const QString key = NameOfValueLine(line);
        const QString value = ValueOfValueLine(line);
        if (key.startsWith(kPathPrefix, Qt::CaseInsensitive)) {
            if (m_importSourceType == istMacroPathList) {
                m_pathListMacro.append(value);
            } else if (const QString folder = folderOf(value); !folder.isEmpty()) {
                m_pathList.append(folder);
            }
        } else if (key.startsWith(kFilterPrefix, Qt::CaseInsensitive)) {
            m_filterDefs.append(lowerLocale(value));
        }
    }
    ConvertMacroPathList();
    if (m_filterDefs.isEmpty())
        m_filterMode = ifmNone;
    m_oldName = m_name;
}

void TImportProfile::WriteToIni(TCustomIniFile& ini)
{
    const QString section = m_name;
    const QStringList& folders = m_importSourceType == istMacroPathList ? m_pathListMacro : m_pathList;
    // Every text is checked before the first write, so that a refused one leaves the section
    // as it was.
    QList<std::pair<QString, QString>> texts{{kDialogCaption, m_dialogCaption}, {kHelpContext, m_helpContext}};
    for (int i = 0; i < folders.size(); ++i)
        texts.append({kPathPrefix + QString::number(i + 1), folders[i]});
    for (int i = 0; i < m_filterDefs.size(); ++i)
        texts.append({kFilterPrefix + QString::number(i + 1), m_filterDefs[i]});
    for (const auto& [key, value] : std::as_const(texts))
        CheckIniEntryWritable(section, key, value);

    TCustomImportSetting::WriteToIni(ini, section);
    // A renamed profile leaves no section under its former name, unless another profile of
    // the list still bears that name. A change of case alone is no rename.
    if (m_oldName.compare(m_name, Qt::CaseInsensitive) != 0 && ini.SectionExists(m_oldName) &&
        !(m_owner && m_owner->Exists(m_oldName)))
        ini.EraseSection(m_oldName);

    ini.WriteString(section, kDialogCaption, m_dialogCaption);
    ini.WriteString(section, kHelpContext, m_helpContext);
    ini.WriteBool(section, kOnlyNewFiles, m_onlyNewFiles);
    ini.WriteBool(section, kOnlyOwnerFiles, m_onlyOwnerFiles);
    ini.WriteInteger(section, kSourceType, m_importSourceType);
    ini.WriteInteger(section, kMode, m_mode);
    ini.WriteInteger(section, kFileOperation, m_impFileMove);
    ini.WriteBool(section, kFieldsFromGrouping, m_fieldsFromGrouping);
    ini.DeleteKey(section, kSplitBarCode);
    for (const QString& key : ini.ReadSection(section)) {
        if (key.startsWith(kFilterPrefix, Qt::CaseInsensitive) || key.startsWith(kPathPrefix, Qt::CaseInsensitive))
            ini.DeleteKey(section, key);
    }
    for (int i = 0; i < folders.size(); ++i)
        ini.WriteString(section, kPathPrefix + QString::number(i + 1), folders[i]);
    ini.WriteInteger(section, kFilterMode, m_filterMode);
    for (int i = 0; i < m_filterDefs.size(); ++i)
        ini.WriteString(section, kFilterPrefix + QString::number(i + 1), m_filterDefs[i]);
    m_oldName = m_name;
}

void TImportProfile::SetDefaultProperties()
{
    DefaultFields() = {QStringLiteral("Name={Source:Name}"), QStringLiteral("Project={SearchField:*ProjectNavigator}")};
}

void TImportProfile::ConvertMacroPathList()
{
    if (m_importSourceType != istMacroPathList)
        return;
    m_pathList.clear();
    for (const QString& text : std::as_const(m_pathListMacro)) {
        if (const QString folder = folderOf(CleanFileName(ExecuteZeMacroLine(text), false)); !folder.isEmpty())
            m_pathList.append(folder);
    }
}

bool TImportProfile::IsActive(const QString& openedArchive, bool checkArchive) const
{
    return m_mode != imNone && TCustomImportSetting::IsActive(openedArchive, checkArchive);
}

bool TImportProfile::AcceptsFile(const QString& fileName) const
{
    const QString name = lowerLocale(QFileInfo(fileName).fileName());
    const bool matched = std::any_of(m_filterDefs.cbegin(), m_filterDefs.cend(),
                                     [&](const QString& mask) { return MatchesWildcard(name, mask, true); });
    bool passed = true;
    switch (m_filterMode) {
    case ifmNone:
        break;
    case ifmInclude:
        passed = m_filterDefs.isEmpty() || matched;
        break;
    case ifmExclude:
        passed = !matched;
        break;
    }
    // The background import polls its folders without the user: the global filter keeps
    // backups and temporary files out.
    return passed && !(m_mode == imAuto && MatchesImportFilter(Config(), fileName));
}

bool TImportProfile::IsItemForFile(const QString& fileName) const
{
    if (SameTextLocale(m_name, QLatin1String(kStandardProfileName)))
        return false;
    if (!IsActive(m_owner ? m_owner->OpenedArchiveFileName() : dataModuleArchiveFileName(), true))
        return false;
    if (m_onlyOwnerFiles && !IsFileOwner(fileName, ProcessIdentity().WinUserName))
        return false;
    if (!AcceptsFile(fileName))
        return false;
    return std::any_of(m_pathList.cbegin(), m_pathList.cend(),
                       [&](const QString& folder) { return IsFileInFolder(fileName, folder, true); });
}

// ---------------------------------------------------------------- TImportProfiles

namespace {

// One folder of a profile in the list's folder index.
struct ProfileFolder {
    QString folder;
    TImportProfile* profile = nullptr;
};

}  // namespace

struct TImportProfiles::Private {
    TConfigurationSnapshot config;
    QString openedArchive;  // kept for a list with a snapshot
    std::function<QString()> openedArchiveSource;
    QString iniFileName;
    std::vector<std::shared_ptr<TImportProfile>> items;
    bool modified = false;
    TImportProfile* standardItem = nullptr;
    TImportProfile* emailItem = nullptr;
    std::shared_ptr<TImportFaxSetting> faxItem;
    // Every folder of every profile, sorted without case: a folder stands before the folders
    // below it.
    std::vector<ProfileFolder> pathList;
};

TImportProfiles::TImportProfiles(TConfigurationSnapshot config) : d(std::make_unique<Private>())
{
    d->config = std::move(config);
    if (d->config)
        d->openedArchive = dataModuleArchiveFileName();
    d->iniFileName = WithTrailingSlash(Config().CommonFilesPath) + QStringLiteral("import.ini");
    d->faxItem = std::make_shared<TImportFaxSetting>(this);
    read();
    addMissingBuiltIns(true);
}

TImportProfiles::~TImportProfiles()
{
    // Profiles that items still hold no longer refer to the list.
    Clear();
    d->faxItem->m_owner = nullptr;
}

const QString& TImportProfiles::IniFileName() const
{
    return d->iniFileName;
}

int TImportProfiles::Count() const
{
    return int(d->items.size());
}

TImportProfile& TImportProfiles::Items(int index) const
{
    return *d->items.at(size_t(index));
}

void TImportProfiles::SetItems(int index, std::unique_ptr<TImportProfile> item)
{
    std::shared_ptr<TImportProfile>& slot = d->items.at(size_t(index));
    if (item.get() == slot.get()) {
        (void)item.release();  // the same object: nothing to free
    } else {
        item->m_owner = this;
        slot->m_owner = nullptr;
        if (d->standardItem == slot.get())
            d->standardItem = item.get();
        if (d->emailItem == slot.get())
            d->emailItem = item.get();
        slot = std::move(item);
    }
    // The same object may come back with other folders.
    rebuildPathList();
    d->modified = true;
}

void TImportProfiles::ItemChanged(int index)
{
    (void)d->items.at(size_t(index));
    rebuildPathList();
    d->modified = true;
}

bool TImportProfiles::Modified() const
{
    return d->modified;
}

void TImportProfiles::SetModified(bool modified)
{
    d->modified = modified;
}

TImportProfile* TImportProfiles::StandardItem() const
{
    return d->standardItem;
}

TImportProfile* TImportProfiles::EMailItem() const
{
    return d->emailItem;
}

TImportFaxSetting& TImportProfiles::FaxItem() const
{
    return *d->faxItem;
}

const TConfiguration& TImportProfiles::Config() const
{
    return d->config ? *d->config : ImportConfiguration();
}

void TImportProfiles::Clear()
{
    for (const auto& profile : d->items)
        profile->m_owner = nullptr;
    d->pathList.clear();
    d->items.clear();
    d->standardItem = nullptr;
    d->emailItem = nullptr;
}

TImportProfile* TImportProfiles::FindItemForFile(const QString& fileName) const
{
    AddInfoLogLine(kTrace + QLatin1String("begin"));
    TImportProfile* result = nullptr;
    // Mail programs hand dragged messages over through such places.
    if (IsMailFile(fileName, false) &&
        (IsTemporaryFile(fileName) || IsFileInFolder(fileName, GetSpecialFolder(CSIDL_LOCAL_APPDATA), true)))
        result = d->emailItem;

    AddInfoLogLine(kTrace + QLatin1String("2"));
    // From the last folder on: a folder below another is tried before it, so the most specific
    // profile wins.
    for (int i = int(d->pathList.size()) - 1; !result && i >= 0; --i) {
        AddInfoLogLine(kTrace + QLatin1String("3, i=") + QString::number(i));
        const ProfileFolder& entry = d->pathList[size_t(i)];
        if (IsFileInFolder(fileName, entry.folder, true) && entry.profile->IsItemForFile(fileName))
            result = entry.profile;
    }

    const auto firstOfSource = [this](TImportSourceType type) -> TImportProfile* {
        for (const auto& item : d->items) {
            if (item->ImportSourceType() == type)
                return item.get();
        }
        return nullptr;
    };
    AddInfoLogLine(kTrace + QLatin1String("4"));
    const int driveType = result ? DRIVE_UNKNOWN : ImportDriveTypeOf(fileName);
    if (!result && driveType == DRIVE_CDROM)
        result = firstOfSource(istCDROM);
    AddInfoLogLine(kTrace + QLatin1String("5"));
    if (!result && driveType == DRIVE_REMOVABLE)
        result = firstOfSource(istRemoveable);
    AddInfoLogLine(kTrace + QLatin1String("6"));
    if (!result)
        result = d->standardItem;
    AddInfoLogLine(kTrace + QLatin1String("end"));
    return result;
}

int TImportProfiles::IndexOfName(const QString& name) const
{
    for (size_t i = 0; i < d->items.size(); ++i) {
        if (SameTextLocale(d->items[i]->Name(), name))
            return int(i);
    }
    return -1;
}

bool TImportProfiles::Exists(const QString& name) const
{
    return IndexOfName(name) >= 0;
}

int TImportProfiles::Add(std::unique_ptr<TImportProfile> item)
{
    item->m_owner = this;
    d->items.push_back(std::move(item));
    d->modified = true;
    rebuildPathList();
    return Count() - 1;
}

TImportProfile& TImportProfiles::Duplicate(const QString& srcName)
{
    // The copy is made in memory only; the file gets it with the next UpdateINI.
    TMemIniFile ini(d->iniFileName);
    const QString name =
        FreeCopySectionName(srcName, [this](const QString& candidate) { return Exists(candidate); });
    // The file may still hold a section of that name (left by Delete or a rename): the copy
    // takes nothing from it.
    ini.EraseSection(name);
    for (const QString& line : ini.ReadSectionValues(srcName))
        ini.WriteString(name, NameOfValueLine(line), ValueOfValueLine(line));
    auto profile = std::make_unique<TImportProfile>(name, &ini);
    TImportProfile& copy = *profile;
    Add(std::move(profile));
    return copy;
}

void TImportProfiles::Delete(const QString& name)
{
    const int index = IndexOfName(name);
    if (index < 0) {
        throw EZeError(SafeFormat(LoadResString(rsImpProfileNotDeleted), {name}) + QStringLiteral(" (") +
                       LoadResString(rsDbNotPresent) + u')');
    }
    const TImportProfile* profile = d->items[size_t(index)].get();
    // Named as built in, whatever spelling the file gives the section.
    if (profile == d->standardItem)
        throw EZeError(SafeFormat(LoadResString(rsImpProfileBuiltIn), {QLatin1String(kStandardProfileName)}));
    if (profile == d->emailItem)
        throw EZeError(SafeFormat(LoadResString(rsImpProfileBuiltIn), {QLatin1String(kEMailProfileName)}));
    d->items[size_t(index)]->m_owner = nullptr;
    d->items.erase(d->items.begin() + index);
    d->modified = true;
    rebuildPathList();
}

void TImportProfiles::Reload()
{
    read();
    addMissingBuiltIns(false);
}

void TImportProfiles::UpdateINI(TImportProfile* item)
{
    MakeTildeBackup(d->iniFileName, false);
    TMemIniFile ini(d->iniFileName);
    // The names the sections were written under go back when the file cannot be saved, so
    // that the next write still erases a renamed profile's former section.
    std::vector<std::pair<TImportProfile*, QString>> formerNames;
    for (const auto& profile : d->items)
        formerNames.emplace_back(profile.get(), profile->m_oldName);
    try {
        if (item) {
            item->WriteToIni(ini);
        } else {
            std::vector<TImportProfile*> order;
            for (TImportProfile* builtIn : {d->standardItem, d->emailItem}) {
                if (builtIn)
                    order.push_back(builtIn);
            }
            for (const auto& profile : d->items) {
                if (profile.get() != d->standardItem && profile.get() != d->emailItem)
                    order.push_back(profile.get());
            }
            ini.SetStrings({});
            for (TImportProfile* profile : order) {
                profile->WriteToIni(ini);
                // The keys this program does not know follow, as they were read.
                for (const QString& line : std::as_const(profile->m_sectionLines)) {
                    const QString key = NameOfValueLine(line);
                    if (!isRewrittenKey(key) && !ini.ValueExists(profile->Name(), key))
                        ini.WriteString(profile->Name(), key, ValueOfValueLine(line));
                }
            }
        }
        ini.UpdateFile();
    } catch (...) {
        for (const auto& [profile, name] : formerNames)
            profile->m_oldName = name;
        throw;
    }
    if (!item)
        d->modified = false;
    rebuildPathList();
}

QString TImportProfiles::GetChecksumInfo() const
{
    int counts[3] = {};
    for (const auto& profile : d->items)
        ++counts[std::clamp(int(profile->ImpFileMove()), 0, 2)];
    qint32 sum = 0;
    try {
        QString text;
        if (LoadTextFromFile(d->iniFileName, text)) {
            quint32 units = 0;  // wraps like the signed sum it stands for
            for (const QChar c : std::as_const(text))
                units += c.unicode();
            sum = qint32(units);
        }
    } catch (...) {
        sum = -1;
    }
    return SafeFormat(QStringLiteral("%d-%d-%d-%d-%x"), {counts[ifoCopy], counts[ifoMove], counts[ifoNone], sum, sum});
}

bool TImportProfiles::AutoImportDirsExists() const
{
    return std::any_of(d->items.cbegin(), d->items.cend(), [](const auto& profile) {
        return profile->Mode() == imAuto && profile->IsActive(QString(), false);
    });
}

int TImportProfiles::CountDefaultFieldUsesValue(const QString& fieldName, const QString& value) const
{
    return int(std::count_if(d->items.cbegin(), d->items.cend(), [&](const auto& profile) {
        return SameTextLocale(profile->DefaultFieldValue(fieldName), value);
    }));
}

QString TImportProfiles::OpenedArchiveFileName() const
{
    if (d->openedArchiveSource)
        return d->openedArchiveSource();
    return d->config ? d->openedArchive : dataModuleArchiveFileName();
}

void TImportProfiles::SetOpenedArchiveSource(std::function<QString()> source)
{
    d->openedArchiveSource = std::move(source);
}

void TImportProfiles::read()
{
    // The profiles are read into a list of their own and replace those held only when the whole
    // file was read: a file that cannot be read must not look empty, or the next full rewrite
    // would leave only the built-in profiles in it.
    std::vector<std::shared_ptr<TImportProfile>> items;
    if (QFileInfo::exists(d->iniFileName)) {
        if (QFile file(d->iniFileName); !file.open(QIODevice::ReadOnly))
            throw EIniFileError(SafeFormat(LoadResString(sFileNotReadable), {d->iniFileName}));
        const TMemIniFile ini(d->iniFileName);
        for (const QString& section : ini.ReadSections()) {
            auto profile = std::make_shared<TImportProfile>(section, &ini);
            profile->m_owner = this;
            items.push_back(std::move(profile));
        }
    }
    Clear();
    d->items = std::move(items);
    for (const auto& profile : d->items)
        noteBuiltIn(profile.get());
    rebuildPathList();
    d->modified = false;
}

void TImportProfiles::addMissingBuiltIns(bool created)
{
    // Both missing built-in profiles join the list before either is written, so that the list
    // holds both even when the file cannot be written.
    std::vector<TImportProfile*> missing;
    if (!d->standardItem) {
        auto profile = std::make_unique<TImportProfile>(QLatin1String(kStandardProfileName));
        profile->m_owner = this;
        profile->SetDefaultProperties();
        profile->SetImpFileMove(ifoCopy);
        d->standardItem = profile.get();
        d->items.push_back(std::move(profile));
        missing.push_back(d->standardItem);
    }
    if (!d->emailItem) {
        auto profile = std::make_unique<TImportProfile>(QLatin1String(kEMailProfileName));
        profile->m_owner = this;
        profile->DefaultFields() = {QStringLiteral("project={SearchField:*ProjectNavigator}")};
        profile->SetImpFileMove(ifoMove);
        d->emailItem = profile.get();
        const auto at = d->items.size() > 1 ? d->items.begin() + 1 : d->items.end();
        d->items.insert(at, std::move(profile));
        missing.push_back(d->emailItem);
    }
    if (created)
        d->emailItem->SetDialogCaption(LoadResString(rsImpDlgCaptionEMail));
    for (TImportProfile* profile : missing)
        UpdateINI(profile);
}

void TImportProfiles::rebuildPathList()
{
    d->pathList.clear();
    for (const auto& profile : d->items) {
        for (const QString& folder : profile->PathList())
            d->pathList.push_back({folder, profile.get()});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(d->pathList.begin(), d->pathList.end(), [&](const ProfileFolder& a, const ProfileFolder& b) {
        return collator.compare(a.folder, b.folder) < 0;
    });
}

void TImportProfiles::noteBuiltIn(TImportProfile* profile)
{
    if (SameTextLocale(profile->Name(), QLatin1String(kStandardProfileName)))
        d->standardItem = profile;
    else if (SameTextLocale(profile->Name(), QLatin1String(kEMailProfileName)))
        d->emailItem = profile;
}

// ---------------------------------------------------------------- the program-wide list

std::shared_ptr<TCustomImportSetting> ShareImportSetting(TCustomImportSetting* setting)
{
    if (auto* profile = dynamic_cast<TImportProfile*>(setting))
        return profile->weak_from_this().lock();
    return nullptr;
}

TImportProfiles& ImportProfiles()
{
    // The list belongs to the main thread: a worker makes its own from a snapshot.
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
    std::unique_ptr<TImportProfiles>& list = programList();
    if (!list)
        list = std::make_unique<TImportProfiles>();
    return *list;
}

TImportProfiles* ExistingImportProfiles()
{
    return programList().get();
}

void SetImportProfiles(std::unique_ptr<TImportProfiles> profiles)
{
    programList() = std::move(profiles);
}

const TConfiguration& ImportConfiguration()
{
    if (const TConfiguration* config = Configuration())
        return *config;
    static const TConfiguration defaults;
    return defaults;
}

int ImportDriveTypeOf(const QString& fileName)
{
    const TImportDriveTypeProbe& probe = installedDriveTypeProbe();
    return probe ? probe(fileName) : GetPathDriveType(fileName);
}

TImportDriveTypeProbe InstallImportDriveTypeProbe(TImportDriveTypeProbe probe)
{
    return std::exchange(installedDriveTypeProbe(), std::move(probe));
}

}  // namespace zv
