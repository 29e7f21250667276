// The computer and user scopes of the configuration: the machine registry (with registry.ini
// beside the program), the user's registry values (Terminalserver.ini on a terminal server),
// local.ini's registry root and the user's Settings.ini.

#include <QCoreApplication>
#include <QFileInfo>

#include "foundation/comma_text.h"
#include "foundation/settings/config_key_table.h"
#include "foundation/settings/configuration.h"
#include "foundation/files/file_paths.h"
#include "foundation/settings/ini_file.h"
#include "foundation/ui/menu_layout.h"
#include "foundation/ui_seams.h"
#include "foundation/version.h"
#include "foundation/settings/ze_registry.h"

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

// ShowHint and HintShortCuts are the program's hint switches: both are read in one step, so
// that every bar manager takes them over once, and written as the program has them now.
void readHintSwitches(TConfiguration&, const TCustomIniFile& ini, const KeyDef& k)
{
    SetApplicationHintSettings(ini.ReadBool(k.Section(), QStringLiteral("ShowHint"), true),
                               ini.ReadBool(k.Section(), QStringLiteral("HintShortCuts"), true));
}

void writeShowHint(TConfiguration&, TCustomIniFile& ini, const KeyDef& k)
{
    ini.WriteBool(k.Section(), k.Key(), ApplicationShowHint());
}

void writeHintShortCuts(TConfiguration&, TCustomIniFile& ini, const KeyDef& k)
{
    ini.WriteBool(k.Section(), k.Key(), ApplicationShortCutsInHint());
}

const KeyDef kSettingsIniKeys[] = {
    ZV_KEY_TEXT_EX("Database", "LastOpenedDocDB", LastOpenedDocDB, false, true, readLastOpened, writeLastOpened),
    ZV_KEY_TEXT_EX("Database", "LastOpenedApplDB", LastOpenedApplDB, false, true, readLastOpened, writeLastOpened),
    ZV_KEY_TEXT_EX("Database", "LastOpenedContactDB", LastOpenedContactDB, false, true, readLastOpened,
                   writeLastOpened),
    ZV_KEY_TEXT("Database", "LayoutFile", LayoutFile, true),
    ZV_KEY_NUM("Database", "OpenLastDB", OpenLastDB, true),
    ZV_KEY_TEXT("GUI", "StyleName", StyleName, true),
    ZV_KEY_SPECIAL("GUI", "ShowHint", true, readHintSwitches, writeShowHint),
    ZV_KEY_SPECIAL("GUI", "HintShortCuts", true, ReadNothing, writeHintShortCuts),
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

// The values of the keys "OCR" and "MobileServer": read, compared and written as one list.
enum class RegType { Text, Number, Bool };

struct RegValue {
    const QString& key;
    const char* name;
    RegType type;
    NumberGet numberGet;
    NumberSet numberSet;
    TextGet textGet;
    TextSet textSet;
    int outOfRange;  // the number taken for one the field cannot hold; -1: keep the field

    QString Name() const { return QString::fromLatin1(name); }
};

#define ZV_REG_NUM(key, name, type, field, outOfRange)                                                             \
    RegValue{key, name, type, &numberGet<&TConfiguration::field>, &numberSet<&TConfiguration::field>, nullptr, nullptr, \
             outOfRange}
#define ZV_REG_TEXT(key, name, field) \
    RegValue{key, name, RegType::Text, nullptr, nullptr, &textGet<&TConfiguration::field>, \
             &textSet<&TConfiguration::field>, -1}

const RegValue kKeyedValues[] = {
    // A stored engine outside the enumeration is taken as the bundled OCR engine.
    ZV_REG_NUM(kOcrKey, "Software", RegType::Number, OcrSoftware, int(ocrTesseract)),
    ZV_REG_NUM(kOcrKey, "Language", RegType::Number, OcrLanguage, -1),
    ZV_REG_TEXT(kOcrKey, "ExeName", OcrExeName),
    ZV_REG_TEXT(kOcrKey, "PathName", OcrPathName),
    ZV_REG_TEXT(kOcrKey, "ValidFormats", OcrValidFormats),
    ZV_REG_NUM(kOcrKey, "PDFDirectMode", RegType::Bool, OcrPdfDirectMode, -1),
    ZV_REG_NUM(kMobileServerKey, "AllowConnection", RegType::Bool, MobileAllowConnection, -1),
    ZV_REG_TEXT(kMobileServerKey, "RemoteUserName", MobileUser),
    ZV_REG_TEXT(kMobileServerKey, "RemoteUserPassword", MobilePasswordEncr),
    ZV_REG_NUM(kMobileServerKey, "ServerPort", RegType::Number, MobilePort, -1),
    ZV_REG_NUM(kMobileServerKey, "FilterZLib", RegType::Bool, MobileZLib, -1),
    ZV_REG_NUM(kMobileServerKey, "FilterPC1", RegType::Bool, MobilePC1, -1),
    ZV_REG_NUM(kMobileServerKey, "FilterRSA", RegType::Bool, MobileRSA, -1),
    ZV_REG_NUM(kMobileServerKey, "MaxComboItemsCount", RegType::Number, MobileComboItemsCount, -1),
};

void readRegValue(TZeRegistry& reg, const RegValue& v, TConfiguration& config)
{
    switch (v.type) {
    case RegType::Text:
        v.textSet(config, reg.ReadString(v.Name(), v.textGet(config)));
        return;
    case RegType::Number:
        if (!v.numberSet(config, reg.ReadInteger(v.Name(), v.numberGet(config))) && v.outOfRange >= 0)
            v.numberSet(config, v.outOfRange);
        return;
    case RegType::Bool:
        v.numberSet(config, reg.ReadBool(v.Name(), v.numberGet(config) != 0) ? 1 : 0);
        return;
    }
}

bool sameRegValue(TZeRegistry& reg, const RegValue& v, const TConfiguration& config)
{
    switch (v.type) {
    case RegType::Text:
        return sameText(reg, v.Name(), v.textGet(config));
    case RegType::Number:
        return reg.RegCompareValue(v.Name(), v.numberGet(config));
    case RegType::Bool:
        return reg.RegCompareValue(v.Name(), v.numberGet(config) != 0);
    }
    return false;
}

void writeRegValue(TZeRegistry& reg, const RegValue& v, const TConfiguration& config)
{
    switch (v.type) {
    case RegType::Text:
        reg.WriteString(v.Name(), v.textGet(config));
        return;
    case RegType::Number:
        reg.WriteInteger(v.Name(), v.numberGet(config));
        return;
    case RegType::Bool:
        reg.WriteBool(v.Name(), v.numberGet(config) != 0);
        return;
    }
}

// The keyed values, key by key: a key that does not open is passed over when reading and counts
// as different when comparing.
void readKeyedValues(TZeRegistry& reg, TConfiguration& config)
{
    for (const QString* key : {&kOcrKey, &kMobileServerKey}) {
        if (!reg.OpenKeyReadOnly(RegistryRoot + *key))
            continue;
        for (const RegValue& v : kKeyedValues) {
            if (&v.key == key)
                readRegValue(reg, v, config);
        }
        reg.CloseKey();
    }
}

bool keyedValuesEqual(TZeRegistry& reg, const TConfiguration& config)
{
    for (const QString* key : {&kOcrKey, &kMobileServerKey}) {
        if (!reg.OpenKeyReadOnly(RegistryRoot + *key))
            return false;
        for (const RegValue& v : kKeyedValues) {
            if (&v.key == key && !sameRegValue(reg, v, config))
                return false;
        }
        reg.CloseKey();
    }
    return true;
}

void writeKeyedValues(TZeRegistry& reg, const TConfiguration& config)
{
    for (const QString* key : {&kOcrKey, &kMobileServerKey}) {
        openForWriting(reg, RegistryRoot + *key);
        for (const RegValue& v : kKeyedValues) {
            if (&v.key == key)
                writeRegValue(reg, v, config);
        }
    }
    reg.CloseKey();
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

    readKeyedValues(reg, *this);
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

    return keyedValuesEqual(reg, *this);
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

        writeKeyedValues(reg, *this);
    } catch (const std::exception&) {
        // The program never elevates: the message names the machine file the user may not write.
        ShowErrorMessageFmt(LoadResString(rsRegistrySaveError), {TRegistry::UserFileName(HKEY_LOCAL_MACHINE)});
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
