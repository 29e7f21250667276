#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "foundation/ze_error.h"

namespace zv {

// Root keys of the registry. Any other number is a root without a name (abbreviation "0").
enum HKEY : quint32 {
    HKEY_CLASSES_ROOT = 0x80000000,
    HKEY_CURRENT_USER = 0x80000001,
    HKEY_LOCAL_MACHINE = 0x80000002,
    HKEY_USERS = 0x80000003,
    HKEY_PERFORMANCE_DATA = 0x80000004,
    HKEY_CURRENT_CONFIG = 0x80000005,
    HKEY_DYN_DATA = 0x80000006,
};

// Access rights as the registry names them.
inline constexpr quint32 KEY_READ = 0x20019;
inline constexpr quint32 KEY_WRITE = 0x20006;
inline constexpr quint32 KEY_ALL_ACCESS = 0xF003F;

// The level separator of key names.
inline constexpr QChar kRegistryDelimiter = u'\\';
// A key name without its trailing separators.
QString RegistryKeyWithoutTrailingDelimiter(QString key);
// The INI key of a value name: "@" for a key's default (unnamed) value.
QString RegistryValueKey(const QString& name);

// "HKCR", "HKCU", "HKLM", "HKU", "HKPD", "HKCC", "HKDD"; "0" for any other root.
QString RootKeyAbbreviation(HKEY root);
// The root of an abbreviation (without case); nothing for an unknown one.
std::optional<HKEY> RootKeyFromAbbreviation(const QString& abbreviation);

// The registry: keys and values kept in two INI files of the user's configuration folder,
// "registry-user.ini" for HKEY_CURRENT_USER and "registry-machine.ini" for every other root
// (below $XDG_CONFIG_HOME/Brevant/Zevara/). A machine-wide registry-machine.ini in the
// configuration folders of $XDG_CONFIG_DIRS (/etc/xdg/Brevant/Zevara/) is read under the
// user's file: the user's file wins per value, writes and deletes touch only the user's file.
// A key is the INI section "<root abbreviation>\<key path>", a value the INI key in it.
//
// Key names as in the registry: "\" separates levels, a leading "\" makes the name absolute,
// without it the name is relative to the open key. A key's default value (the empty name) is
// the INI key "@". Reads never raise.
class TRegistry {
public:
    // An object on HKEY_CURRENT_USER; `access` is KEY_READ for a read-only object.
    explicit TRegistry(quint32 access = KEY_ALL_ACCESS);
    ~TRegistry();

    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const;
    // Changes the root; closes the open key.
    void SetRootKey(HKEY root);
    quint32 Access() const;
    // The open key's path without root ("" when none is open).
    const QString& CurrentPath() const;

    // Opens the key; with `canCreate` a missing key is created (needs write access).
    // False when the key does not exist and is not created.
    bool OpenKey(const QString& key, bool canCreate);
    // Opens an existing key for reading.
    bool OpenKeyReadOnly(const QString& key);
    void CloseKey();

    // Whether the key exists: it or a key below it holds a section in any of the files.
    bool KeyExists(const QString& key) const;
    // Whether the open key holds the value.
    bool ValueExists(const QString& name) const;
    // The value of the open key as stored; nothing when missing.
    std::optional<QString> ReadValue(const QString& name) const;

    // Writes a value of the open key. Raises EZeError naming the file when the object is
    // read-only, no key is open or the file cannot be written.
    void WriteString(const QString& name, const QString& value);
    // An integer value of the open key; nothing when missing or not an integer.
    std::optional<int> ReadInteger(const QString& name) const;
    // A date-time value of the open key (stored as ISO 8601 text, time of day kept).
    std::optional<QDateTime> ReadDateTime(const QString& name) const;
    void WriteDateTime(const QString& name, const QDateTime& value);
    // Deletes a value of the open key from the user's file; true when it was there.
    bool DeleteValue(const QString& name);
    // Deletes the key with all keys below it from the user's file; true when any was there.
    // Raises EZeError naming the file when it cannot be written.
    bool DeleteKey(const QString& key);

    // The user's file of a root (the one that is written).
    static QString UserFileName(HKEY root);
    // The files of a root in reading order: the user's file, then the machine-wide ones.
    static QStringList FileNames(HKEY root);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The administration server's operations, reached through a shared reference. The program
// never elevates: the in-process server writes straight to the target and raises an EZeError
// that names the target where the user may not write it. Paths are
// "<root abbreviation>\<key>\<value name>"; a path ending in "\" names a key.
class IZevaraAdmin64 {
public:
    virtual ~IZevaraAdmin64() = default;

    // Copies a file; false when the copy failed or `failIfExists` and the target exists.
    virtual bool CopyFile(const QString& source, const QString& target, int failIfExists) = 0;
    virtual bool KeyOrValueExists(const QString& path) = 0;
    virtual void WriteInteger(const QString& path, int value) = 0;
    virtual void WriteString(const QString& path, const QString& value) = 0;
    virtual void SetDebugMode(bool on) = 0;
    // `date` is a day number (days since 30 December 1899), whole days.
    virtual void WriteDate(const QString& path, double date) = 0;
    virtual bool CreateKey(const QString& keyPath) = 0;
    virtual bool DeleteKey(const QString& keyPath) = 0;
    virtual bool DeleteValue(const QString& path) = 0;
    virtual void WriteExpandString(const QString& path, const QString& value) = 0;
    // 0 on success, else the system error code.
    virtual int ControlService(const QString& computer, const QString& service, int code) = 0;
    virtual void AddFirewallRule(const QString& name, const QString& description, const QString& application,
                                 int profiles, int localPort) = 0;
    virtual void ExtractZipToFolder(const QString& zipFile, const QString& folder) = 0;
};

using AdminServerRef = std::shared_ptr<IZevaraAdmin64>;

// Day number (days since 30 December 1899, the time as fraction) of a date-time and back.
double DateTimeToDayNumber(const QDateTime& value);
QDateTime DayNumberToDateTime(double dayNumber);

}  // namespace zv
