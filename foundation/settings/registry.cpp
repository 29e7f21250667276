#include "foundation/settings/registry.h"

#include <cmath>
#include <utility>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "foundation/settings/ini_file.h"
#include "foundation/res_text.h"
#include "foundation/text_helpers.h"

namespace zv {

ZV_RESTEXT(rsRegistryReadOnly, "Der Registrierungsschlüssel \"%s\" ist nur zum Lesen geöffnet.");
ZV_RESTEXT(rsRegistryNoKey, "Kein Registrierungsschlüssel geöffnet.");

namespace {


struct RootName {
    HKEY root;
    const char* abbreviation;
};

constexpr RootName kRootNames[] = {
    {HKEY_CLASSES_ROOT, "HKCR"},     {HKEY_CURRENT_USER, "HKCU"},   {HKEY_LOCAL_MACHINE, "HKLM"},
    {HKEY_USERS, "HKU"},             {HKEY_PERFORMANCE_DATA, "HKPD"}, {HKEY_CURRENT_CONFIG, "HKCC"},
    {HKEY_DYN_DATA, "HKDD"},
};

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


}  // namespace

QString RegistryKeyWithoutTrailingDelimiter(QString key)
{
    while (key.endsWith(kRegistryDelimiter))
        key.chop(1);
    return key;
}

QString RegistryValueKey(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("@") : name;
}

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
        QString k = RegistryKeyWithoutTrailingDelimiter(key);
        if (k.startsWith(kRegistryDelimiter))
            return k.mid(1);
        if (keyOpen && !currentPath.isEmpty())
            return k.isEmpty() ? currentPath : currentPath + kRegistryDelimiter + k;
        return k;
    }
    QString section(const QString& path) const
    {
        return path.isEmpty() ? RootKeyAbbreviation(root) : RootKeyAbbreviation(root) + kRegistryDelimiter + path;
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
        const QString prefix = sectionName + kRegistryDelimiter;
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
        if (file->ValueExists(section, RegistryValueKey(name)))
            return file->ReadString(section, RegistryValueKey(name), QString());
    }
    return std::nullopt;
}

void TRegistry::WriteString(const QString& name, const QString& value)
{
    d->checkWritable();
    d->userFileForWriting().WriteString(d->section(d->currentPath), RegistryValueKey(name), value);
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
    if (!file.ValueExists(section, RegistryValueKey(name)))
        return false;
    file.DeleteKey(section, RegistryValueKey(name));
    return true;
}

bool TRegistry::DeleteKey(const QString& key)
{
    if (!d->writable())
        throw EZeError(SafeFormat(LoadResString(rsRegistryReadOnly), {d->section(d->absolute(key))}));
    const QString section = d->section(d->absolute(key));
    const QString prefix = section + kRegistryDelimiter;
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

}  // namespace zv
