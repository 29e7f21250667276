#pragma once

#include <functional>
#include <memory>

#include <QDateTime>
#include <QString>

#include "foundation/settings/registry.h"

namespace zv {

// Connects to the administration server. The default makes the in-process server; tests
// install a recording double. An empty function restores the default. Returns the previous one.
std::function<AdminServerRef()> SetAdminServerFactory(std::function<AdminServerRef()> factory);
AdminServerRef ConnectAdminServer();

// Developer mode of the registry objects (admin.ini [Developer] DevActive): server objects
// then switch the server's debug mode on and report their end.
void SetRegistryDeveloperMode(bool on);
bool RegistryDeveloperMode();

enum TZeRegistryStorage { orsIniFile, orsRegistry, orsAdminCOM };

// Settings storage with one registry-like face over an INI file, the registry or the
// administration server (chosen at creation). Objects are short-lived and main-thread only.
class TZeRegistry {
public:
    // Chooses the storage: the INI file when `useIniFile` is given; the registry for a
    // read-only object, for HKEY_CURRENT_USER and for root; else the administration server,
    // `adminCOM` when given (shared, nothing new is connected).
    TZeRegistry(HKEY rootKey, bool writeAccess, const QString& useIniFile = QString(),
                AdminServerRef adminCOM = nullptr);
    ~TZeRegistry();

    TZeRegistry(const TZeRegistry&) = delete;
    TZeRegistry& operator=(const TZeRegistry&) = delete;

    TZeRegistryStorage Storage() const;
    HKEY RootKey() const;
    bool ReadOnly() const;
    quint32 Access() const;
    // The server reference of a server object, to share with further objects.
    AdminServerRef AdminCOM() const;
    // The current key as the storage keeps it ("" when none is open).
    const QString& CurrKey() const;

    bool KeyExists(const QString& key);
    bool ValueExists(const QString& name);
    // Opens (and with `canCreate` creates) the key; see the storages for the result.
    bool OpenKey(const QString& key, bool canCreate);
    bool OpenKeyReadOnly(const QString& key);
    void CloseKey();

    // Reads never raise: a missing key or value, or one that cannot be read, gives `def`.
    QString ReadString(const QString& name, const QString& def);
    int ReadInteger(const QString& name, int def);
    bool ReadBool(const QString& name, bool def);
    QDateTime ReadDate(const QString& name, const QDateTime& def);

    // Writes raise EZeError naming the file or target that cannot be written.
    void WriteString(const QString& name, const QString& value);
    void WriteExpandString(const QString& name, const QString& value);
    void WriteInteger(const QString& name, int value);
    void WriteBool(const QString& name, bool value);
    void WriteDate(const QString& name, const QDateTime& value);

    // Deletes the key (in the registry with the keys below it); false when it cannot.
    bool DeleteKey(const QString& key);
    bool DeleteValue(const QString& name);

    // True when the value exists and reads as `compareWith` (without case in the locale's
    // comparison when `ignoreCase`).
    bool RegCompareValue(const QString& name, const QString& compareWith, bool ignoreCase);
    bool RegCompareValue(const QString& name, bool compareWith);
    bool RegCompareValue(const QString& name, int compareWith);

private:
    struct Private;
    std::unique_ptr<Private> d;
};


}  // namespace zv
