#include "foundation/settings/registry_routines.h"

#include "foundation/settings/ini_file.h"

namespace zv {

namespace {

struct RootAlias {
    const char* name;
    HKEY root;
};

constexpr RootAlias kRootAliases[] = {
    {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {"HKCR", HKEY_CLASSES_ROOT},
    {"HCR", HKEY_CLASSES_ROOT},
    {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {"HKLM", HKEY_LOCAL_MACHINE},
    {"HLM", HKEY_LOCAL_MACHINE},
    {"HKEY_USERS", HKEY_USERS},
    {"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA},
    {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
    {"HKEY_DYN_DATA", HKEY_DYN_DATA},
};

// A read-only registry object with the key open, or nothing when the key does not open.
std::unique_ptr<TRegistry> openReadOnly(HKEY root, const QString& key)
{
    auto reg = std::make_unique<TRegistry>(KEY_READ);
    reg->SetRootKey(root);
    if (!reg->OpenKeyReadOnly(key))
        return nullptr;
    return reg;
}

}  // namespace

QString RegistryReadString(HKEY root, const QString& key, const QString& name, const QString& def,
                           const QString& iniFileName)
{
    TZeRegistry reg(root, false, iniFileName);
    if (!reg.OpenKeyReadOnly(key))
        return def;
    return reg.ReadString(name, def);
}

bool RegistryWriteString(HKEY root, const QString& key, const QString& name, const QString& value,
                         const QString& iniFileName)
{
    TZeRegistry reg(root, true, iniFileName);
    if (!reg.OpenKey(key, true))
        return false;
    reg.WriteString(name, value);
    reg.CloseKey();
    return true;
}

HKEY RootKeyFromName(const QString& name)
{
    for (const RootAlias& alias : kRootAliases) {
        if (name.compare(QLatin1String(alias.name), Qt::CaseInsensitive) == 0)
            return alias.root;
    }
    return HKEY_CURRENT_USER;
}

bool RegKeyExists(HKEY root, const QString& key)
{
    TRegistry reg(KEY_READ);
    reg.SetRootKey(root);
    return reg.KeyExists(key);
}

QString RegValueAsString(const TRegistry& reg, const QString& name, const QString& def)
{
    return reg.ReadValue(name).value_or(def);
}

bool RegValueAsBool(const TRegistry& reg, const QString& name, bool def)
{
    const auto v = reg.ReadInteger(name);
    return v ? *v != 0 : def;
}

int RegValueAsInteger(const TRegistry& reg, const QString& name, int def)
{
    return reg.ReadInteger(name).value_or(def);
}

QString RegReadString(HKEY root, const QString& key, const QString& name, const QString& def)
{
    const auto reg = openReadOnly(root, key);
    return reg ? RegValueAsString(*reg, name, def) : def;
}

int RegReadInteger(HKEY root, const QString& key, const QString& name, int def)
{
    const auto reg = openReadOnly(root, key);
    return reg ? RegValueAsInteger(*reg, name, def) : def;
}

bool RegTryReadString(HKEY root, const QString& key, const QString& name, QString& value)
{
    const auto reg = openReadOnly(root, key);
    if (!reg)
        return false;
    value = RegValueAsString(*reg, name, QString());
    return true;
}

bool RegDeleteKeyTree(HKEY root, const QString& key)
{
    TRegistry reg(KEY_ALL_ACCESS);
    reg.SetRootKey(root);
    try {
        return reg.DeleteKey(key);
    } catch (const EZeError&) {
        return false;
    }
}

int CountIniSectionsWithValue(const QString& iniFileName, const QString& key, const QString& value)
{
    const TMemIniFile ini(iniFileName);
    int count = 0;
    for (const QString& section : ini.ReadSections()) {
        if (ini.ReadString(section, key, QString()).compare(value, Qt::CaseInsensitive) == 0)
            ++count;
    }
    return count;
}

}  // namespace zv
