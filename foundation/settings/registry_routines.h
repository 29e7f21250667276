#pragma once

#include <QString>

#include "foundation/settings/ze_registry.h"

namespace zv {

// One value read through a temporary read-only TZeRegistry on the root (INI storage when
// `iniFileName` is given): the value when the key opens, else `def`.
QString RegistryReadString(HKEY root, const QString& key, const QString& name, const QString& def,
                           const QString& iniFileName = QString());

// One value written through a temporary writable TZeRegistry; false when the key cannot be
// opened. Raises EZeError naming the file or target when the value cannot be written.
bool RegistryWriteString(HKEY root, const QString& key, const QString& name, const QString& value,
                         const QString& iniFileName = QString());

// The root of a name of the macro language, without case: "HKEY_CLASSES_ROOT", "HKCR", "HCR";
// "HKEY_LOCAL_MACHINE", "HKLM", "HLM"; "HKEY_USERS", "HKEY_PERFORMANCE_DATA",
// "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"; every other name gives HKEY_CURRENT_USER.
HKEY RootKeyFromName(const QString& name);

// Whether the key exists in the registry.
bool RegKeyExists(HKEY root, const QString& key);

// Values of the open key of a registry object; `def` when missing or not readable as the type.
QString RegValueAsString(const TRegistry& reg, const QString& name, const QString& def);
bool RegValueAsBool(const TRegistry& reg, const QString& name, bool def);
int RegValueAsInteger(const TRegistry& reg, const QString& name, int def);

// One value of a key opened read-only; `def` when the key or value is missing.
QString RegReadString(HKEY root, const QString& key, const QString& name, const QString& def);
int RegReadInteger(HKEY root, const QString& key, const QString& name, int def);

// False when the key cannot be opened read-only; else true and the value's text in `value`
// (empty when the value is missing).
bool RegTryReadString(HKEY root, const QString& key, const QString& name, QString& value);

// Deletes the key with all keys below it; false when there was nothing to delete or the
// registry file cannot be written.
bool RegDeleteKeyTree(HKEY root, const QString& key);

// The number of sections of the INI file whose value of `key` equals `value` without case;
// a missing key counts as an empty value.
int CountIniSectionsWithValue(const QString& iniFileName, const QString& key, const QString& value);

}  // namespace zv
