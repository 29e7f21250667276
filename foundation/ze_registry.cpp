#include "foundation/ze_registry.h"

#include <cmath>
#include <utility>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "foundation/accounts.h"
#include "foundation/admin_server.h"
#include "foundation/ini_file.h"
#include "foundation/res_text.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

ZV_RESTEXT(rsRegistryReadOnly, "Der Registrierungsschlüssel \"%s\" ist nur zum Lesen geöffnet.");
ZV_RESTEXT(rsRegistryNoKey, "Kein Registrierungsschlüssel geöffnet.");

namespace {

constexpr QChar kDelimiter = u'\\';

struct RootName {
    HKEY root;
    const char* abbreviation;
};

constexpr RootName kRootNames[] = {
    {HKEY_CLASSES_ROOT, "HKCR"},     {HKEY_CURRENT_USER, "HKCU"},   {HKEY_LOCAL_MACHINE, "HKLM"},
    {HKEY_USERS, "HKU"},             {HKEY_PERFORMANCE_DATA, "HKPD"}, {HKEY_CURRENT_CONFIG, "HKCC"},
    {HKEY_DYN_DATA, "HKDD"},
};

QString withoutTrailingDelimiter(QString key)
{
    while (key.endsWith(kDelimiter))
        key.chop(1);
    return key;
}

QString configFolder(const QString& base)
{
    return base + QStringLiteral("/Brevant/Zevara/");
}

// Date-times in the registry keep their time of day; they are stored as ISO 8601 text so that
// the files read the same in every locale.
QString dateTimeText(const QDateTime& value)
{
    return value.toString(Qt::ISODateWithMs);
}

std::optional<QDateTime> parseDateTimeText(const QString& text)
{
    const QDateTime dt = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!dt.isValid())
        return std::nullopt;
    return dt;
}


// A key's default (unnamed) value is the INI key "@".
QString valueKey(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("@") : name;
}

}  // namespace

QString RootKeyAbbreviation(HKEY root)
{
    for (const RootName& r : kRootNames) {
        if (r.root == root)
            return QLatin1String(r.abbreviation);
    }
    return QStringLiteral("0");
}

std::optional<HKEY> RootKeyFromAbbreviation(const QString& abbreviation)
{
    for (const RootName& r : kRootNames) {
        if (abbreviation.compare(QLatin1String(r.abbreviation), Qt::CaseInsensitive) == 0)
            return r.root;
    }
    return std::nullopt;
}

double DateTimeToDayNumber(const QDateTime& value)
{
    static const QDate epoch(1899, 12, 30);
    const QDate date = value.date();
    const double days = double(epoch.daysTo(date));
    const double fraction = value.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the fraction counts away from zero, as the day number format has it.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime DayNumberToDateTime(double dayNumber)
{
    static const QDate epoch(1899, 12, 30);
    const double whole = std::trunc(dayNumber);
    const double fraction = std::fabs(dayNumber - whole);
    const QDate date = epoch.addDays(qint64(whole));
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(std::llround(fraction * 86400000.0)) % 86400000));
}

// ---------------------------------------------------------------------------------------
// TRegistry

struct TRegistry::Private {
    quint32 access = KEY_ALL_ACCESS;
    HKEY root = HKEY_CURRENT_USER;
    QString currentPath;
    bool keyOpen = false;
    // The files of the root, in reading order; created when first needed.
    mutable std::vector<std::unique_ptr<TIniFile>> files;

    bool writable() const { return (access & KEY_WRITE & ~KEY_READ) != 0; }
    QString absolute(const QString& key) const
    {
        QString k = withoutTrailingDelimiter(key);
        if (k.startsWith(kDelimiter))
            return k.mid(1);
        if (keyOpen && !currentPath.isEmpty())
            return k.isEmpty() ? currentPath : currentPath + kDelimiter + k;
        return k;
    }
    QString section(const QString& path) const
    {
        return path.isEmpty() ? RootKeyAbbreviation(root) : RootKeyAbbreviation(root) + kDelimiter + path;
    }
    const std::vector<std::unique_ptr<TIniFile>>& layers() const
    {
        if (files.empty()) {
            for (const QString& name : TRegistry::FileNames(root))
                files.push_back(std::make_unique<TIniFile>(name));
        }
        return files;
    }
    TIniFile& userFile() const { return *layers().front(); }
    // The user's file, its folder created first (a new configuration folder has none).
    TIniFile& userFileForWriting() const
    {
        QDir().mkpath(QFileInfo(TRegistry::UserFileName(root)).absolutePath());
        return userFile();
    }
    bool sectionOrChildExists(const QString& sectionName) const
    {
        const QString prefix = sectionName + kDelimiter;
        for (const auto& file : layers()) {
            if (file->SectionExists(sectionName))
                return true;
            for (const QString& s : file->ReadSections()) {
                if (s.startsWith(prefix, Qt::CaseInsensitive))
                    return true;
            }
        }
        return false;
    }
    void checkWritable() const
    {
        if (!writable())
            throw EZeError(SafeFormat(LoadResString(rsRegistryReadOnly), {section(currentPath)}));
        if (!keyOpen)
            throw EZeError(LoadResString(rsRegistryNoKey));
    }
};

TRegistry::TRegistry(quint32 access) : d(std::make_unique<Private>())
{
    d->access = access;
}

TRegistry::~TRegistry() = default;

HKEY TRegistry::RootKey() const
{
    return d->root;
}

void TRegistry::SetRootKey(HKEY root)
{
    CloseKey();
    if (root != d->root)
        d->files.clear();
    d->root = root;
}

quint32 TRegistry::Access() const
{
    return d->access;
}

const QString& TRegistry::CurrentPath() const
{
    return d->currentPath;
}

QString TRegistry::UserFileName(HKEY root)
{
    const QString folder = configFolder(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    return folder + (root == HKEY_CURRENT_USER ? QStringLiteral("registry-user.ini") : QStringLiteral("registry-machine.ini"));
}

QStringList TRegistry::FileNames(HKEY root)
{
    QStringList names{UserFileName(root)};
    if (root == HKEY_CURRENT_USER)
        return names;
    const QString userConfig = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    for (const QString& base : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
        if (QDir::cleanPath(base) == QDir::cleanPath(userConfig))
            continue;
        names << configFolder(base) + QStringLiteral("registry-machine.ini");
    }
    return names;
}

bool TRegistry::OpenKey(const QString& key, bool canCreate)
{
    const QString path = d->absolute(key);
    const QString section = d->section(path);
    if (!d->sectionOrChildExists(section)) {
        if (!canCreate || !d->writable())
            return false;
        // An empty section makes the key exist, as a created registry key does. It is added
        // under the file's lock after a fresh read, so values others wrote meanwhile stay.
        try {
            d->userFileForWriting().AddSection(section);
        } catch (const EZeError&) {
            return false;
        }
    }
    d->currentPath = path;
    d->keyOpen = true;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString& key)
{
    return OpenKey(key, false);
}

void TRegistry::CloseKey()
{
    d->currentPath.clear();
    d->keyOpen = false;
}

bool TRegistry::KeyExists(const QString& key) const
{
    return d->sectionOrChildExists(d->section(d->absolute(key)));
}

bool TRegistry::ValueExists(const QString& name) const
{
    return ReadValue(name).has_value();
}

std::optional<QString> TRegistry::ReadValue(const QString& name) const
{
    if (!d->keyOpen)
        return std::nullopt;
    const QString section = d->section(d->currentPath);
    for (const auto& file : d->layers()) {
        if (file->ValueExists(section, valueKey(name)))
            return file->ReadString(section, valueKey(name), QString());
    }
    return std::nullopt;
}

void TRegistry::WriteString(const QString& name, const QString& value)
{
    d->checkWritable();
    d->userFileForWriting().WriteString(d->section(d->currentPath), valueKey(name), value);
}

std::optional<int> TRegistry::ReadInteger(const QString& name) const
{
    const auto text = ReadValue(name);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int v = text->trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

std::optional<QDateTime> TRegistry::ReadDateTime(const QString& name) const
{
    const auto text = ReadValue(name);
    return text ? parseDateTimeText(*text) : std::nullopt;
}

void TRegistry::WriteDateTime(const QString& name, const QDateTime& value)
{
    WriteString(name, dateTimeText(value));
}

bool TRegistry::DeleteValue(const QString& name)
{
    d->checkWritable();
    TIniFile& file = d->userFile();
    const QString section = d->section(d->currentPath);
    if (!file.ValueExists(section, valueKey(name)))
        return false;
    file.DeleteKey(section, valueKey(name));
    return true;
}

bool TRegistry::DeleteKey(const QString& key)
{
    if (!d->writable())
        throw EZeError(SafeFormat(LoadResString(rsRegistryReadOnly), {d->section(d->absolute(key))}));
    const QString section = d->section(d->absolute(key));
    const QString prefix = section + kDelimiter;
    TIniFile& file = d->userFile();
    bool deleted = false;
    for (const QString& s : file.ReadSections()) {
        if (s.compare(section, Qt::CaseInsensitive) == 0 || s.startsWith(prefix, Qt::CaseInsensitive)) {
            file.EraseSection(s);
            deleted = true;
        }
    }
    return deleted;
}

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
        return RootKeyAbbreviation(root) + kDelimiter + currKey + kDelimiter + name;
    }
    // The server storage reads the registry directly, read-only, at the current key; nothing
    // when the key does not open.
    std::unique_ptr<TRegistry> openDirect() const
    {
        auto reg = std::make_unique<TRegistry>(KEY_READ);
        reg->SetRootKey(root);
        if (!reg->OpenKeyReadOnly(kDelimiter + currKey))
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
        return d->iniFile->SectionExists(RootKeyAbbreviation(d->root) + kDelimiter + withoutTrailingDelimiter(key));
    case orsRegistry:
        return d->registry->KeyExists(key);
    case orsAdminCOM:
        return d->server().KeyOrValueExists(RootKeyAbbreviation(d->root) + kDelimiter + withoutTrailingDelimiter(key) + kDelimiter);
    }
    return false;
}

bool TZeRegistry::ValueExists(const QString& name)
{
    switch (d->storage) {
    case orsIniFile:
        return d->iniFile->ValueExists(d->currKey, valueKey(name));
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
        d->currKey = RootKeyAbbreviation(d->root) + kDelimiter + withoutTrailingDelimiter(key);
        return canCreate || d->iniFile->SectionExists(d->currKey);
    case orsRegistry:
        return d->registry->OpenKey(key, canCreate && !d->readOnly);
    case orsAdminCOM:
        d->currKey = withoutTrailingDelimiter(key);
        if (!canCreate)
            return true;
        return d->server().CreateKey(RootKeyAbbreviation(d->root) + kDelimiter + d->currKey);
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
        return d->iniFile->ReadString(d->currKey, valueKey(name), def);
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
        return d->iniFile->ReadInteger(d->currKey, valueKey(name), def);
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
        return d->iniFile->ReadBool(d->currKey, valueKey(name), def);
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
        const QDate date = d->iniFile->ReadDate(d->currKey, valueKey(name), QDate());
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
        d->iniFile->WriteString(d->currKey, valueKey(name), value);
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
        d->iniFile->WriteInteger(d->currKey, valueKey(name), value);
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
        d->iniFile->WriteDate(d->currKey, valueKey(name), value.date());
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
            d->iniFile->EraseSection(RootKeyAbbreviation(d->root) + kDelimiter + withoutTrailingDelimiter(key));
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
        return d->server().DeleteKey(RootKeyAbbreviation(d->root) + kDelimiter + withoutTrailingDelimiter(key));
    }
    return false;
}

bool TZeRegistry::DeleteValue(const QString& name)
{
    switch (d->storage) {
    case orsIniFile:
        d->iniFile->DeleteKey(d->currKey, valueKey(name));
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
