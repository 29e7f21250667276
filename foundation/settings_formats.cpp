// The computer and user scopes of the configuration: the machine registry (with registry.ini
// beside the program), the user's registry values (Terminalserver.ini on a terminal server),
// local.ini's registry root and the user's Settings.ini.

#include <QCoreApplication>
#include <QFileInfo>

#include "foundation/comma_text.h"
#include "foundation/config_key_table.h"
#include "foundation/configuration.h"
#include "foundation/file_paths.h"
#include "foundation/ini_file.h"
#include "foundation/ui_seams.h"
#include "foundation/version.h"
#include "foundation/ze_registry.h"

namespace zv {

namespace {

using namespace config_keys;

ZV_RESTEXT(rsRegistrySaveError,
           "Fehler beim Speichern in Registrierdatenbank (%s). Vermutlich besitzen Sie nicht die erforderlichen "
           "Zugriffsrechte. Melden Sie sich ggf. als Windows-Administrator an, um die Einstellungen zu speichern.");

const QString kOcrKey = QStringLiteral("OCR");
const QString kMobileServerKey = QStringLiteral("MobileServer");

QString programFile()
{
    return QCoreApplication::applicationFilePath();
}

QString programFolder()
{
    return WithTrailingSlash(QCoreApplication::applicationDirPath());
}

// ---------------------------------------------------------------- Settings.ini

void readLastOpened(TConfiguration& config, const TCustomIniFile& ini, const KeyDef& k)
{
    if (!config.UsingSynchronFiles)
        k.textSet(config, ini.ReadString(k.Section(), k.Key(), k.textGet(config)));
}

void writeLastOpened(TConfiguration& config, TCustomIniFile& ini, const KeyDef& k)
{
    if (!config.UsingSynchronFiles)
        ini.WriteString(k.Section(), k.Key(), k.textGet(config));
}

void readColumnFiltering(TConfiguration& config, const TCustomIniFile& ini, const KeyDef& k)
{
    config.ColumnFiltering = ini.ReadBool(k.Section(), k.Key(), config.ColumnFiltering) && config.AllowColumnFiltering;
}

const KeyDef kSettingsIniKeys[] = {
    ZV_KEY_TEXT_EX("Database", "LastOpenedDocDB", LastOpenedDocDB, false, true, readLastOpened, writeLastOpened),
    ZV_KEY_TEXT_EX("Database", "LastOpenedApplDB", LastOpenedApplDB, false, true, readLastOpened, writeLastOpened),
    ZV_KEY_TEXT_EX("Database", "LastOpenedContactDB", LastOpenedContactDB, false, true, readLastOpened,
                   writeLastOpened),
    ZV_KEY_TEXT("Database", "LayoutFile", LayoutFile, true),
    ZV_KEY_NUM("Database", "OpenLastDB", OpenLastDB, true),
    ZV_KEY_TEXT("GUI", "StyleName", StyleName, true),
    ZV_KEY_NUM_FIXED("GUI", "ShowHint", ShowHint, 1, true),
    ZV_KEY_NUM_FIXED("GUI", "HintShortCuts", HintShortCuts, 1, true),
    ZV_KEY_NUM("GUI", "DropDownCount", DropDownCount, true),
    ZV_KEY_NUM("GUI", "UsernameInTitle", UsernameInTitle, true),
    ZV_KEY_NUM("GUI", "MenuSearchBox", MenuSearchBox, true),
    ZV_KEY_NUM("GUI", "SpellCheck", SpellCheck, true),
    ZV_KEY_NUM("GUI", "EditAutoComplete", EditAutoComplete, true),
    ZV_KEY_NUM("GUI", "TreeAutoExpand", TreeAutoExpand, true),
    ZV_KEY_NUM("GUI", "MouseWheelPointedControl", MouseWheelPointedControl, true),
    ZV_KEY_NUM("GUI", "ScrollbarModeHybrid", ScrollbarModeHybrid, true),
    ZV_KEY_NUM("RSS", "ItemCount", RssItemCount, false),
    ZV_KEY_TEXT("RSS", "Feed", RssUserFeed, true),
    ZV_KEY_NUM("Grid", "OddEven", GridOddEven, true),
    ZV_KEY_NUM("Grid", "PickItemsEx", GridPickItemsEx, true),
    ZV_KEY_NUM_EX("Grid", "ColumnFiltering", ColumnFiltering, false, 0, true, readColumnFiltering, nullptr),
    ZV_KEY_NUM("Grid", "CellTextLineCount", CellTextLineCount, true),
    ZV_KEY_NUM("Grid", "RecCountInGroup", RecCountInGroup, true),
    ZV_KEY_NUM("Grid", "LoadAllRecords", LoadAllRecords, true),
    ZV_KEY_NUM("Grid", "GroupsAlwaysExpand", GroupsAlwaysExpand, true),
    ZV_KEY_NUM("Preview", "Delay", PrevDelay, true),
};

const char* const kSettingsIniSectionOrder[] = {"Database", "GUI", "RSS", "Grid", "Preview"};

// ---------------------------------------------------------------- machine registry

// Opens a key for writing, creating it; a key that cannot be opened fails with "OpenKey".
void openForWriting(TZeRegistry& reg, const QString& key)
{
    reg.CloseKey();
    if (!reg.OpenKey(key, true))
        throw EZeError(QStringLiteral("OpenKey"));
}

bool sameText(TZeRegistry& reg, const QString& name, const QString& value)
{
    return reg.RegCompareValue(name, value, true);
}

}  // namespace

// ---------------------------------------------------------------- computer scope

bool TConfiguration::LoadLocalCfgFromRegistry()
{
    TZeRegistry reg(HKEY_LOCAL_MACHINE, false);
    if (!reg.KeyExists(SettingsKey) || !reg.OpenKeyReadOnly(SettingsKey)) {
        FirstRun = true;
        return false;
    }
    FirstRun = reg.ReadString(QStringLiteral("Initialize"), QString()).compare(QLatin1String("FirstRun"),
                                                                                Qt::CaseInsensitive) == 0;
    CommonFilesPath = WithTrailingSlash(reg.ReadString(QStringLiteral("CommonFilesPath"), CommonFilesPath));
    DefaultDocDatabase = reg.ReadString(QStringLiteral("DocDataBase"), DefaultDocDatabase);
    DefaultApplDatabase = reg.ReadString(QStringLiteral("ApplDataBase"), DefaultApplDatabase);
    DefaultContactDB = reg.ReadString(QStringLiteral("ContactDataBase"), DefaultContactDB);
    SyncDocDatabase = reg.ReadString(QStringLiteral("SyncDocDatabase"), SyncDocDatabase);
    SyncApplDatabase = reg.ReadString(QStringLiteral("SyncApplDatabase"), SyncApplDatabase);
    SyncContactDatabase = reg.ReadString(QStringLiteral("SyncContactDataBase"), SyncContactDatabase);
    TerminalServerMode = reg.ReadBool(QStringLiteral("TerminalServer"), TerminalServerMode);
    AutoCAD = reg.ReadBool(QStringLiteral("AutoCAD"), AutoCAD);
    MegaCAD = reg.ReadBool(QStringLiteral("MegaCAD"), MegaCAD);
    reg.CloseKey();

    if (reg.OpenKeyReadOnly(RegistryRoot + kOcrKey)) {
        OcrSoftware = OcrSoftwareFromStored(reg.ReadInteger(QStringLiteral("Software"), OcrSoftware));
        OcrLanguage = reg.ReadInteger(QStringLiteral("Language"), OcrLanguage);
        OcrExeName = reg.ReadString(QStringLiteral("ExeName"), OcrExeName);
        OcrPathName = reg.ReadString(QStringLiteral("PathName"), OcrPathName);
        OcrValidFormats = reg.ReadString(QStringLiteral("ValidFormats"), OcrValidFormats);
        OcrPdfDirectMode = reg.ReadBool(QStringLiteral("PDFDirectMode"), OcrPdfDirectMode);
        reg.CloseKey();
    }
    if (reg.OpenKeyReadOnly(RegistryRoot + kMobileServerKey)) {
        MobileAllowConnection = reg.ReadBool(QStringLiteral("AllowConnection"), MobileAllowConnection);
        MobileUser = reg.ReadString(QStringLiteral("RemoteUserName"), MobileUser);
        MobilePasswordEncr = reg.ReadString(QStringLiteral("RemoteUserPassword"), MobilePasswordEncr);
        MobilePort = reg.ReadInteger(QStringLiteral("ServerPort"), MobilePort);
        MobileZLib = reg.ReadBool(QStringLiteral("FilterZLib"), MobileZLib);
        MobilePC1 = reg.ReadBool(QStringLiteral("FilterPC1"), MobilePC1);
        MobileRSA = reg.ReadBool(QStringLiteral("FilterRSA"), MobileRSA);
        MobileComboItemsCount = reg.ReadInteger(QStringLiteral("MaxComboItemsCount"), MobileComboItemsCount);
        reg.CloseKey();
    }
    return true;
}

bool TConfiguration::LoadRegistryIni(const QString& folder, bool settingsKeyExisted)
{
    const QString fileName = WithTrailingSlash(folder) + QStringLiteral("registry.ini");
    if (!QFileInfo::exists(fileName))
        return false;
    FirstRun = false;
    const TMemIniFile ini(fileName);
    const QString options = QStringLiteral("Options");
    const QString settings = QStringLiteral("HKLM\\Settings");
    // Without OverrideRegistry the file only fills in for what the registry names but is missing.
    const bool fillGapsOnly = settingsKeyExisted && !ini.ReadBool(options, QStringLiteral("OverrideRegistry"), false);
    if (!fillGapsOnly || !QFileInfo(CommonFilesPath).isDir())
        CommonFilesPath = WithTrailingSlash(ini.ReadString(settings, QStringLiteral("CommonFilesPath"), CommonFilesPath));
    if (!fillGapsOnly || !QFileInfo::exists(DefaultDocDatabase))
        DefaultDocDatabase = ini.ReadString(settings, QStringLiteral("DocDataBase"), DefaultDocDatabase);
    if (!fillGapsOnly || !QFileInfo::exists(DefaultApplDatabase))
        DefaultApplDatabase = ini.ReadString(settings, QStringLiteral("ApplDataBase"), DefaultApplDatabase);
    if (!fillGapsOnly || !QFileInfo::exists(DefaultContactDB))
        DefaultContactDB = ini.ReadString(settings, QStringLiteral("ContactDataBase"), DefaultContactDB);
    if (ini.ReadBool(options, QStringLiteral("WriteToRegistry"), false))
        SaveLocalCfgToRegistry();
    return true;
}

// Whether the machine registry holds the computer scope as it is now; a missing value is never
// equal. Texts compare without case.
bool TConfiguration::localCfgEqualsRegistry()
{
    TZeRegistry reg(HKEY_LOCAL_MACHINE, false);
    if (!reg.OpenKeyReadOnly(RegistryRoot))
        return false;
    const QString exe = QStringLiteral("ExeName");
    const QString path = QStringLiteral("Path");
    if (!reg.ValueExists(exe) || !SamePath(reg.ReadString(exe, QString()), programFile()))
        return false;
    if (!reg.ValueExists(path) || !SamePath(reg.ReadString(path, QString()), programFolder()))
        return false;
    reg.CloseKey();

    if (!reg.OpenKeyReadOnly(SettingsKey) || !sameText(reg, QStringLiteral("Initialize"), QString()))
        return false;
    if (!UsingSynchronFiles && !sameText(reg, QStringLiteral("CommonFilesPath"), CommonFilesPath))
        return false;
    if (!reg.RegCompareValue(QStringLiteral("TerminalServer"), TerminalServerMode) ||
        !reg.RegCompareValue(QStringLiteral("AutoCAD"), AutoCAD) ||
        !reg.RegCompareValue(QStringLiteral("MegaCAD"), MegaCAD))
        return false;
    const bool databasesEqual =
        UsingSynchronFiles ? sameText(reg, QStringLiteral("SyncDocDatabase"), SyncDocDatabase) &&
                                 sameText(reg, QStringLiteral("SyncApplDatabase"), SyncApplDatabase) &&
                                 sameText(reg, QStringLiteral("SyncContactDataBase"), SyncContactDatabase)
                           : sameText(reg, QStringLiteral("DocDataBase"), DefaultDocDatabase) &&
                                 sameText(reg, QStringLiteral("ApplDataBase"), DefaultApplDatabase) &&
                                 sameText(reg, QStringLiteral("ContactDataBase"), DefaultContactDB);
    if (!databasesEqual)
        return false;
    reg.CloseKey();

    if (!reg.OpenKeyReadOnly(RegistryRoot + kOcrKey) ||
        !reg.RegCompareValue(QStringLiteral("Software"), int(OcrSoftware)) ||
        !reg.RegCompareValue(QStringLiteral("Language"), OcrLanguage) ||
        !sameText(reg, QStringLiteral("ExeName"), OcrExeName) ||
        !sameText(reg, QStringLiteral("PathName"), OcrPathName) ||
        !sameText(reg, QStringLiteral("ValidFormats"), OcrValidFormats) ||
        !reg.RegCompareValue(QStringLiteral("PDFDirectMode"), OcrPdfDirectMode))
        return false;
    reg.CloseKey();

    return reg.OpenKeyReadOnly(RegistryRoot + kMobileServerKey) &&
           reg.RegCompareValue(QStringLiteral("AllowConnection"), MobileAllowConnection) &&
           sameText(reg, QStringLiteral("RemoteUserName"), MobileUser) &&
           sameText(reg, QStringLiteral("RemoteUserPassword"), MobilePasswordEncr) &&
           reg.RegCompareValue(QStringLiteral("ServerPort"), MobilePort) &&
           reg.RegCompareValue(QStringLiteral("FilterZLib"), MobileZLib) &&
           reg.RegCompareValue(QStringLiteral("FilterPC1"), MobilePC1) &&
           reg.RegCompareValue(QStringLiteral("FilterRSA"), MobileRSA) &&
           reg.RegCompareValue(QStringLiteral("MaxComboItemsCount"), MobileComboItemsCount);
}

void TConfiguration::SaveLocalCfgToRegistry(AdminServerRef adminCOM)
{
    if (!mayWriteSharedScopes() || localCfgEqualsRegistry())
        return;
    try {
        TZeRegistry reg(HKEY_LOCAL_MACHINE, true, QString(), adminCOM);
        openForWriting(reg, RegistryRoot);
        reg.WriteString(QStringLiteral("ExeName"), programFile());
        reg.WriteString(QStringLiteral("Path"), programFolder());
        reg.WriteString(QStringLiteral("CurrentVersion"), ProgramVersionText());

        openForWriting(reg, SettingsKey);
        reg.WriteString(QStringLiteral("Initialize"), QString());
        if (!UsingSynchronFiles) {
            reg.WriteString(QStringLiteral("CommonFilesPath"), CommonFilesPath);
            reg.WriteString(QStringLiteral("DocDataBase"), DefaultDocDatabase);
            reg.WriteString(QStringLiteral("ApplDataBase"), DefaultApplDatabase);
            reg.WriteString(QStringLiteral("ContactDataBase"), DefaultContactDB);
        }
        reg.WriteString(QStringLiteral("SyncDocDatabase"), SyncDocDatabase);
        reg.WriteString(QStringLiteral("SyncApplDatabase"), SyncApplDatabase);
        reg.WriteString(QStringLiteral("SyncContactDataBase"), SyncContactDatabase);
        reg.WriteBool(QStringLiteral("TerminalServer"), TerminalServerMode);
        // An integration set up by its own installer stays registered when this computer
        // does not know about it.
        if (AutoCAD || !reg.ValueExists(QStringLiteral("AutoCAD")))
            reg.WriteBool(QStringLiteral("AutoCAD"), AutoCAD);
        if (MegaCAD || !reg.ValueExists(QStringLiteral("MegaCAD")))
            reg.WriteBool(QStringLiteral("MegaCAD"), MegaCAD);

        openForWriting(reg, RegistryRoot + kOcrKey);
        reg.WriteInteger(QStringLiteral("Software"), int(OcrSoftware));
        reg.WriteInteger(QStringLiteral("Language"), OcrLanguage);
        reg.WriteString(QStringLiteral("ExeName"), OcrExeName);
        reg.WriteString(QStringLiteral("PathName"), OcrPathName);
        reg.WriteString(QStringLiteral("ValidFormats"), OcrValidFormats);
        reg.WriteBool(QStringLiteral("PDFDirectMode"), OcrPdfDirectMode);

        openForWriting(reg, RegistryRoot + kMobileServerKey);
        reg.WriteBool(QStringLiteral("AllowConnection"), MobileAllowConnection);
        reg.WriteString(QStringLiteral("RemoteUserName"), MobileUser);
        reg.WriteString(QStringLiteral("RemoteUserPassword"), MobilePasswordEncr);
        reg.WriteInteger(QStringLiteral("ServerPort"), MobilePort);
        reg.WriteBool(QStringLiteral("FilterZLib"), MobileZLib);
        reg.WriteBool(QStringLiteral("FilterPC1"), MobilePC1);
        reg.WriteBool(QStringLiteral("FilterRSA"), MobileRSA);
        reg.WriteInteger(QStringLiteral("MaxComboItemsCount"), MobileComboItemsCount);
        reg.CloseKey();
    } catch (const std::exception&) {
        ShowErrorMessageFmt(LoadResString(rsRegistrySaveError), {QStringLiteral("HKEY_LOCAL_MACHINE")});
    }
}

bool ApplyLocalIniRegistryPath(const QString& folder)
{
    const QString fileName = WithTrailingSlash(folder) + QStringLiteral("local.ini");
    if (!QFileInfo::exists(fileName))
        return false;
    const TMemIniFile ini(fileName);
    const QString root = ini.ReadString(QStringLiteral("Options"), QStringLiteral("RegistryPath"), QString());
    if (root.isEmpty())
        return false;
    SetRegistryRoot(root);
    return true;
}

// ---------------------------------------------------------------- user scope

void TConfiguration::LoadUserSettings()
{
    {
        TZeRegistry reg(HKEY_CURRENT_USER, false, GetRegistryIniFileName(QStringLiteral(".ini")));
        if (reg.OpenKeyReadOnly(SettingsKey)) {
            if (UsingSynchronFiles) {
                LastOpenedDocDB = reg.ReadString(QStringLiteral("SyncLastOpenedDocDB"), LastOpenedDocDB);
                LastOpenedApplDB = reg.ReadString(QStringLiteral("SyncLastOpenedApplDB"), LastOpenedApplDB);
                LastOpenedContactDB = reg.ReadString(QStringLiteral("SyncLastOpenedContactDB"), LastOpenedContactDB);
                LastOpenedDocDBs = SplitCommaText(reg.ReadString(QStringLiteral("SyncLastOpenedDBs"), QString()));
            } else {
                LastOpenedDocDBs = SplitCommaText(reg.ReadString(QStringLiteral("LastOpenedDBs"), QString()));
            }
            reg.CloseKey();
        }
    }
    const QString fileName = FUserSettingsPath + QStringLiteral("Settings.ini");
    UserOptionsExists = QFileInfo::exists(fileName);
    if (!UserOptionsExists)
        return;
    const TMemIniFile ini(fileName);
    ReadKeys(*this, ini, kSettingsIniKeys);
}

void TConfiguration::SaveUserSettings()
{
    {
        TZeRegistry reg(HKEY_CURRENT_USER, true, GetRegistryIniFileName(QStringLiteral(".ini")));
        if (reg.OpenKey(SettingsKey, true)) {
            if (UsingSynchronFiles) {
                reg.WriteString(QStringLiteral("SyncLastOpenedDocDB"), LastOpenedDocDB);
                reg.WriteString(QStringLiteral("SyncLastOpenedApplDB"), LastOpenedApplDB);
                reg.WriteString(QStringLiteral("SyncLastOpenedContactDB"), LastOpenedContactDB);
                reg.WriteString(QStringLiteral("SyncLastOpenedDBs"), JoinCommaText(LastOpenedDocDBs));
            } else {
                reg.WriteString(QStringLiteral("LastOpenedDBs"), JoinCommaText(LastOpenedDocDBs));
            }
            reg.CloseKey();
        }
    }
    TMemIniFile ini(FUserSettingsPath + QStringLiteral("Settings.ini"));
    WriteKeys(*this, ini, kSettingsIniKeys, kSettingsIniSectionOrder);
    ini.UpdateFile();
}

}  // namespace zv
