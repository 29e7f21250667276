#include "foundation/settings/ze_registry.h"

#include <utility>

#include "foundation/platform/accounts.h"
#include "foundation/platform/admin_server.h"
#include "foundation/settings/ini_file.h"
#include "foundation/res_text.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

// ---------------------------------------------------------------------------------------
// Administration server connection

namespace {

std::function<AdminServerRef()>& adminServerFactory()
{
    static std::function<AdminServerRef()> factory;
    return factory;
}

bool& developerMode()
{
    static bool on = false;
    return on;
}

}  // namespace

std::function<AdminServerRef()> SetAdminServerFactory(std::function<AdminServerRef()> factory)
{
    return std::exchange(adminServerFactory(), std::move(factory));
}

AdminServerRef ConnectAdminServer()
{
    const auto& factory = adminServerFactory();
    return factory ? factory() : CreateInProcessAdminServer();
}

void SetRegistryDeveloperMode(bool on)
{
    developerMode() = on;
}

bool RegistryDeveloperMode()
{
    return developerMode();
}

// ---------------------------------------------------------------------------------------
// TZeRegistry

struct TZeRegistry::Private {
    TZeRegistryStorage storage = orsRegistry;
    HKEY root = HKEY_CURRENT_USER;
    bool readOnly = true;
    std::unique_ptr<TIniFile> iniFile;
    std::unique_ptr<TRegistry> registry;
    AdminServerRef admin;
    QString currKey;

    QString valuePath(const QString& name) const
    {
        return RootKeyAbbreviation(root) + kRegistryDelimiter + currKey + kRegistryDelimiter + name;
    }
    // The server storage reads the registry directly, read-only, at the current key; nothing
    // when the key does not open.
    std::unique_ptr<TRegistry> openDirect() const
    {
        auto reg = std::make_unique<TRegistry>(KEY_READ);
        reg->SetRootKey(root);
        if (!reg->OpenKeyReadOnly(kRegistryDelimiter + currKey))
            return nullptr;
        return reg;
    }
    std::optional<QString> readDirect(const QString& name) const
    {
        const auto reg = openDirect();
        return reg ? reg->ReadValue(name) : std::nullopt;
    }
    std::optional<int> readDirectInteger(const QString& name) const
    {
        const auto reg = openDirect();
        return reg ? reg->ReadInteger(name) : std::nullopt;
    }
    IZevaraAdmin64& server() const { return *admin; }
};

TZeRegistry::TZeRegistry(HKEY rootKey, bool writeAccess, const QString& useIniFile, AdminServerRef adminCOM)
    : d(std::make_unique<Private>())
{
    d->root = rootKey;
    d->readOnly = !writeAccess;
    if (!useIniFile.isEmpty()) {
        d->storage = orsIniFile;
        d->iniFile = std::make_unique<TIniFile>(useIniFile);
        return;
    }
    if (d->readOnly || rootKey == HKEY_CURRENT_USER || IsUserAdmin()) {
        d->storage = orsRegistry;
        d->registry = std::make_unique<TRegistry>(d->readOnly ? KEY_READ : KEY_READ | KEY_WRITE);
        d->registry->SetRootKey(rootKey);
        return;
    }
    d->storage = orsAdminCOM;
    d->admin = adminCOM ? std::move(adminCOM) : ConnectAdminServer();
    if (RegistryDeveloperMode())
        d->admin->SetDebugMode(true);
}

TZeRegistry::~TZeRegistry()
{
    if (d->storage == orsAdminCOM && RegistryDeveloperMode())
        MessageDlgText(nullptr, QStringLiteral("Destroy..."), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

TZeRegistryStorage TZeRegistry::Storage() const
{
    return d->storage;
}

HKEY TZeRegistry::RootKey() const
{
    return d->root;
}

bool TZeRegistry::ReadOnly() const
{
    return d->readOnly;
}

quint32 TZeRegistry::Access() const
{
    return d->storage == orsRegistry ? d->registry->Access() : KEY_ALL_ACCESS;
}

AdminServerRef TZeRegistry::AdminCOM() const
{
    return d->admin;
}

const QString& TZeRegistry::CurrKey() const
{
    return d->currKey;
}

bool TZeRegistry::KeyExists(const QString& key)
{
    switch (d->storage) {
    case orsIniFile:
        return d->iniFile->SectionExists(RootKeyAbbreviation(d->root) + kRegistryDelimiter + RegistryKeyWithoutTrailingDelimiter(key));
    case orsRegistry:
        return d->registry->KeyExists(key);
    case orsAdminCOM:
        return d->server().KeyOrValueExists(RootKeyAbbreviation(d->root) + kRegistryDelimiter + RegistryKeyWithoutTrailingDelimiter(key) + kRegistryDelimiter);
    }
    return false;
}

bool TZeRegistry::ValueExists(const QString& name)
{
    switch (d->storage) {
    case orsIniFile:
        return d->iniFile->ValueExists(d->currKey, RegistryValueKey(name));
    case orsRegistry:
        return d->registry->ValueExists(name);
    case orsAdminCOM:
        return d->server().KeyOrValueExists(d->valuePath(name));
    }
    return false;
}

bool TZeRegistry::OpenKey(const QString& key, bool canCreate)
{
    switch (d->storage) {
    case orsIniFile:
        d->currKey = RootKeyAbbreviation(d->root) + kRegistryDelimiter + RegistryKeyWithoutTrailingDelimiter(key);
        return canCreate || d->iniFile->SectionExists(d->currKey);
    case orsRegistry:
        return d->registry->OpenKey(key, canCreate && !d->readOnly);
    case orsAdminCOM:
        d->currKey = RegistryKeyWithoutTrailingDelimiter(key);
        if (!canCreate)
            return true;
        return d->server().CreateKey(RootKeyAbbreviation(d->root) + kRegistryDelimiter + d->currKey);
    }
    return false;
}

bool TZeRegistry::OpenKeyReadOnly(const QString& key)
{
    if (d->storage == orsRegistry)
        return d->registry->OpenKeyReadOnly(key);
    return OpenKey(key, false);
}

void TZeRegistry::CloseKey()
{
    if (d->storage == orsRegistry)
        d->registry->CloseKey();
    d->currKey.clear();
}

QString TZeRegistry::ReadString(const QString& name, const QString& def)
{
    switch (d->storage) {
    case orsIniFile:
        return d->iniFile->ReadString(d->currKey, RegistryValueKey(name), def);
    case orsRegistry:
        return d->registry->ReadValue(name).value_or(def);
    case orsAdminCOM:
        return d->readDirect(name).value_or(def);
    }
    return def;
}

int TZeRegistry::ReadInteger(const QString& name, int def)
{
    switch (d->storage) {
    case orsIniFile:
        return d->iniFile->ReadInteger(d->currKey, RegistryValueKey(name), def);
    case orsRegistry:
        return d->registry->ReadInteger(name).value_or(def);
    case orsAdminCOM:
        return d->readDirectInteger(name).value_or(def);
    }
    return def;
}

bool TZeRegistry::ReadBool(const QString& name, bool def)
{
    switch (d->storage) {
    case orsIniFile:
        return d->iniFile->ReadBool(d->currKey, RegistryValueKey(name), def);
    case orsRegistry: {
        const auto v = d->registry->ReadInteger(name);
        return v ? *v != 0 : def;
    }
    case orsAdminCOM:
        // The server storage takes only 1 as true.
        return d->readDirectInteger(name).value_or(def ? 1 : 0) == 1;
    }
    return def;
}

QDateTime TZeRegistry::ReadDate(const QString& name, const QDateTime& def)
{
    switch (d->storage) {
    case orsIniFile: {
        const QDate date = d->iniFile->ReadDate(d->currKey, RegistryValueKey(name), QDate());
        return date.isValid() ? QDateTime(date, QTime(0, 0)) : def;
    }
    case orsRegistry:
        return d->registry->ReadDateTime(name).value_or(def);
    case orsAdminCOM: {
        const auto reg = d->openDirect();
        return reg ? reg->ReadDateTime(name).value_or(def) : def;
    }
    }
    return def;
}

void TZeRegistry::WriteString(const QString& name, const QString& value)
{
    switch (d->storage) {
    case orsIniFile:
        d->iniFile->WriteString(d->currKey, RegistryValueKey(name), value);
        return;
    case orsRegistry:
        d->registry->WriteString(name, value);
        return;
    case orsAdminCOM:
        d->server().WriteString(d->valuePath(name), value);
        return;
    }
}

void TZeRegistry::WriteExpandString(const QString& name, const QString& value)
{
    if (d->storage == orsAdminCOM)
        d->server().WriteExpandString(d->valuePath(name), value);
    else
        WriteString(name, value);
}

void TZeRegistry::WriteInteger(const QString& name, int value)
{
    switch (d->storage) {
    case orsIniFile:
        d->iniFile->WriteInteger(d->currKey, RegistryValueKey(name), value);
        return;
    case orsRegistry:
        d->registry->WriteString(name, QString::number(value));
        return;
    case orsAdminCOM:
        d->server().WriteInteger(d->valuePath(name), value);
        return;
    }
}

void TZeRegistry::WriteBool(const QString& name, bool value)
{
    WriteInteger(name, value ? 1 : 0);
}

void TZeRegistry::WriteDate(const QString& name, const QDateTime& value)
{
    switch (d->storage) {
    case orsIniFile:
        d->iniFile->WriteDate(d->currKey, RegistryValueKey(name), value.date());
        return;
    case orsRegistry:
        d->registry->WriteDateTime(name, value);
        return;
    case orsAdminCOM:
        // The server takes whole days: the time of day is dropped.
        d->server().WriteDate(d->valuePath(name), std::trunc(DateTimeToDayNumber(value)));
        return;
    }
}

bool TZeRegistry::DeleteKey(const QString& key)
{
    switch (d->storage) {
    case orsIniFile:
        try {
            d->iniFile->EraseSection(RootKeyAbbreviation(d->root) + kRegistryDelimiter + RegistryKeyWithoutTrailingDelimiter(key));
            return true;
        } catch (const EZeError&) {
            return false;
        }
    case orsRegistry:
        try {
            return d->registry->DeleteKey(key);
        } catch (const EZeError&) {
            return false;
        }
    case orsAdminCOM:
        return d->server().DeleteKey(RootKeyAbbreviation(d->root) + kRegistryDelimiter + RegistryKeyWithoutTrailingDelimiter(key));
    }
    return false;
}

bool TZeRegistry::DeleteValue(const QString& name)
{
    switch (d->storage) {
    case orsIniFile:
        d->iniFile->DeleteKey(d->currKey, RegistryValueKey(name));
        return true;
    case orsRegistry:
        return d->registry->DeleteValue(name);
    case orsAdminCOM:
        return d->server().DeleteValue(d->valuePath(name));
    }
    return false;
}

bool TZeRegistry::RegCompareValue(const QString& name, const QString& compareWith, bool ignoreCase)
{
    if (!ValueExists(name))
        return false;
    const QString value = ReadString(name, QString());
    if (!ignoreCase)
        return value == compareWith;
    return QString::localeAwareCompare(value.toLower(), compareWith.toLower()) == 0;
}

bool TZeRegistry::RegCompareValue(const QString& name, bool compareWith)
{
    return ValueExists(name) && ReadBool(name, false) == compareWith;
}

bool TZeRegistry::RegCompareValue(const QString& name, int compareWith)
{
    return ValueExists(name) && ReadInteger(name, 0) == compareWith;
}

}  // namespace zv
