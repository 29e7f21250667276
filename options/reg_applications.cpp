#include "options/reg_applications.h"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>

#include "database/auto_registration.h"
#include "foundation/comma_text.h"
#include "foundation/platform/desktop_entry.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/platform/shell_registration.h"
#include "foundation/res_text.h"
#include "foundation/text_helpers.h"
#include "foundation/wait_cursor.h"

namespace zv {

namespace {

constexpr int kSmallIconSize = 16;
constexpr int kLargeIconSize = 32;
constexpr QChar kTab = u'\t';

// One program's Desktop Entry, as far as file types need it.
struct DesktopApp {
    QString id;
    QString name;
    QString exec;
    QString icon;
    QStringList mimeTypes;
    bool usable = false;
};

// Undoes a value's escapes; an Exec line keeps its quoting escapes ("\"" and the like) for
// the command-line split that reads them.
QString unescapeDesktopValue(const QString& value, bool execLine = false)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\' || i + 1 >= value.size()) {
            out += value[i];
            continue;
        }
        const QChar c = value[++i];
        switch (c.unicode()) {
        case 's': out += u' '; break;
        case 'n': out += u'\n'; break;
        case 't': out += u'\t'; break;
        case 'r': out += u'\r'; break;
        case '\\': out += u'\\'; break;
        default:
            if (execLine)
                out += u'\\';
            out += c;  // elsewhere "\;" keeps the character
            break;
        }
    }
    return out;
}

// The value of a key in the user's language: key[ll_CC], key[ll], else key.
QString localizedValue(const std::map<QString, QString>& keys, const QString& key)
{
    const QString locale = QLocale().name();  // "de_DE"
    for (const QString& tag : {locale, locale.section(u'_', 0, 0)}) {
        const auto it = keys.find(key + u'[' + tag + u']');
        if (it != keys.end())
            return it->second;
    }
    const auto it = keys.find(key);
    return it == keys.end() ? QString() : it->second;
}

// Reads one Desktop Entry file; none for a file that cannot be read, is no valid UTF-8 or has
// no [Desktop Entry] group. An entry that is hidden or no application with an Exec line is
// read but not usable: it still hides the files of its id in later folders.
std::optional<DesktopApp> readDesktopFile(const QString& fileName, const QString& id)
{
    QFile file(fileName);
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    std::map<QString, QString> keys;
    bool inEntry = false;
    bool sawEntry = false;
    for (const QString& rawLine : text.split(u'\n')) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            sawEntry = sawEntry || inEntry;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!inEntry || eq <= 0)
            continue;
        keys.emplace(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    if (!sawEntry)
        return std::nullopt;
    auto value = [&](const char* key) {
        const auto it = keys.find(QString::fromLatin1(key));
        return it == keys.end() ? QString() : it->second;
    };
    DesktopApp app;
    app.id = id;
    if (value("Type") != QLatin1String("Application") || value("Hidden") == QLatin1String("true"))
        return app;
    app.name = unescapeDesktopValue(localizedValue(keys, QStringLiteral("Name")));
    app.exec = unescapeDesktopValue(value("Exec"), true);
    app.icon = unescapeDesktopValue(value("Icon"));
    app.mimeTypes = unescapeDesktopValue(value("MimeType")).split(u';', Qt::SkipEmptyParts);
    app.usable = !app.exec.isEmpty();
    return app;
}

// The desktop's registrations, read at the start of a read and dropped at its end.
class DesktopRegistry {
public:
    DesktopRegistry()
    {
        // Earlier data folders win: the first file of an id is the one that counts.
        const QStringList dataDirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
        for (const QString& dataDir : dataDirs) {
            const QString appDir = dataDir + QStringLiteral("/applications");
            QStringList files;
            QDirIterator it(appDir, {QStringLiteral("*.desktop")}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                files << it.next();
            files.sort();
            for (const QString& fileName : std::as_const(files)) {
                const QString id = QDir(appDir).relativeFilePath(fileName).replace(u'/', u'-');
                if (m_seen.contains(id))
                    continue;
                // A file that cannot be read counts as absent.
                auto app = readDesktopFile(fileName, id);
                if (!app)
                    continue;
                m_seen.insert(id);
                if (app->usable) {
                    m_order << id;
                    m_apps.emplace(id, std::move(*app));
                }
            }
        }
        // In each folder the lists of the current desktops come before the common one.
        const QStringList desktops =
            qEnvironmentVariable("XDG_CURRENT_DESKTOP").toLower().split(u':', Qt::SkipEmptyParts);
        QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
        for (const QString& dir : dataDirs)
            folders << dir + QStringLiteral("/applications");
        QStringList lists;
        for (const QString& folder : std::as_const(folders)) {
            for (const QString& desktop : desktops)
                lists << folder + u'/' + desktop + QStringLiteral("-mimeapps.list");
            lists << folder + QStringLiteral("/mimeapps.list");
        }
        for (const QString& list : std::as_const(lists))
            readMimeAppsList(list);
    }

    // The default program of a MIME type: the first installed entry of the [Default
    // Applications], else of the [Added Associations], else the first program that names the
    // type; none when no program handles it. The type's aliases count as the type; without a
    // program of its own the type takes that of its nearest parent type.
    const DesktopApp* defaultApp(const QMimeType& type) const
    {
        for (const QStringList& names : namesOf(type)) {
            for (const auto* table : {&m_defaults, &m_added}) {
                for (const QString& name : names) {
                    const auto it = table->find(name);
                    if (it == table->end())
                        continue;
                    for (const auto& [id, file] : it->second) {
                        if (const DesktopApp* app = find(id); app && !isRemoved(name, id, file))
                            return app;
                    }
                }
            }
            for (const QString& id : m_order) {
                const DesktopApp& app = m_apps.at(id);
                for (const QString& name : names) {
                    if (app.mimeTypes.contains(name) && !isRemoved(name, id, kDesktopEntries))
                        return &app;
                }
            }
        }
        return nullptr;
    }

    // The number of programs that open the MIME type, by its own name and aliases, else by
    // its nearest parent type that has any.
    int appCount(const QMimeType& type) const
    {
        for (const QStringList& names : namesOf(type)) {
            QSet<QString> ids;
            for (const QString& name : names) {
                for (const QString& id : m_order) {
                    if (m_apps.at(id).mimeTypes.contains(name) && !isRemoved(name, id, kDesktopEntries))
                        ids.insert(id);
                }
                const auto it = m_added.find(name);
                if (it == m_added.end())
                    continue;
                for (const auto& [id, file] : it->second) {
                    if (find(id) && !isRemoved(name, id, file))
                        ids.insert(id);
                }
            }
            if (!ids.isEmpty())
                return int(ids.size());
        }
        return 0;
    }

    const DesktopApp* find(const QString& id) const
    {
        const auto it = m_apps.find(id);
        return it == m_apps.end() ? nullptr : &it->second;
    }

private:
    // Per MIME type the program ids with the number of the list that names them.
    using Table = std::map<QString, QList<std::pair<QString, int>>>;
    static constexpr int kDesktopEntries = std::numeric_limits<int>::max();

    // The names to look a type up by: its name and aliases first, then each parent type.
    static QList<QStringList> namesOf(const QMimeType& type)
    {
        QList<QStringList> result;
        if (!type.isValid())
            return result;
        result << (QStringList{type.name()} + type.aliases());
        const QMimeDatabase db;
        for (const QString& parent : type.allAncestors()) {
            const QMimeType parentType = db.mimeTypeForName(parent);
            result << (QStringList{parent} + (parentType.isValid() ? parentType.aliases() : QStringList()));
        }
        return result;
    }

    // A list's removals hold for the lists after it and for the Desktop Entries only.
    bool isRemoved(const QString& mimeType, const QString& id, int fromList) const
    {
        const auto it = m_removed.find(mimeType);
        if (it == m_removed.end())
            return false;
        return std::any_of(it->second.begin(), it->second.end(),
                           [&](const auto& removed) { return removed.first == id && removed.second < fromList; });
    }

    // Files read first take precedence; later files only add to what is there.
    void readMimeAppsList(const QString& fileName)
    {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return;
        const int list = m_listCount++;
        Table* table = nullptr;
        const QString text = QString::fromUtf8(file.readAll());
        for (const QString& rawLine : text.split(u'\n')) {
            const QString line = rawLine.trimmed();
            if (line.startsWith(u'[')) {
                table = line == QLatin1String("[Default Applications]") ? &m_defaults
                        : line == QLatin1String("[Added Associations]") ? &m_added
                        : line == QLatin1String("[Removed Associations]") ? &m_removed
                                                                            : nullptr;
                continue;
            }
            const qsizetype eq = line.indexOf(u'=');
            if (!table || eq <= 0)
                continue;
            auto& ids = (*table)[line.left(eq).trimmed()];
            for (const QString& rawId : line.mid(eq + 1).split(u';', Qt::SkipEmptyParts)) {
                const QString id = rawId.trimmed();
                if (std::none_of(ids.begin(), ids.end(), [&](const auto& entry) { return entry.first == id; }))
                    ids.append({id, list});
            }
        }
    }

    QSet<QString> m_seen;
    QStringList m_order;
    std::map<QString, DesktopApp> m_apps;
    Table m_defaults, m_added, m_removed;
    int m_listCount = 0;
};

// The reading routines share one registry object, alive during a read.
std::unique_ptr<DesktopRegistry> g_registry;

class RegistryScope {
public:
    RegistryScope() { g_registry = std::make_unique<DesktopRegistry>(); }
    ~RegistryScope() { g_registry.reset(); }
    RegistryScope(const RegistryScope&) = delete;
    RegistryScope& operator=(const RegistryScope&) = delete;
};

QMimeType mimeTypeOfExtension(const QString& extension)
{
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("x") + extension, QMimeDatabase::MatchExtension);
    return type.isValid() && !type.isDefault() ? type : QMimeType();
}

// The ProgID of an extension: the desktop file id of its type's default program.
QString progIdOf(const QMimeType& type)
{
    const DesktopApp* app = g_registry->defaultApp(type);
    return app ? app->id : QString();
}

// The display name of a type with a default program: its MIME comment; empty without.
QString applNameOf(const QMimeType& type, const QString& progId)
{
    return progId.isEmpty() ? QString() : type.comment();
}

QString defaultName(const QString& extension)
{
    QString ext = extension.toUpper();
    if (ext.startsWith(u'.'))
        ext.remove(0, 1);
    return SafeFormat(LoadResString(rsDocTypeDefaultName), {ext});
}

// The ShellNew entry of a type: a file of its MIME type in the templates folder gives kind
// "FileName" and that file; false when there is none.
bool readShellNewEntry(const QMimeType& type, QString& kind, QString& data)
{
    kind.clear();
    data.clear();
    const QString folder = ShellNewTemplateFolder();
    if (!type.isValid() || folder.isEmpty())
        return false;
    const QMimeDatabase db;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& file : files) {
        if (db.mimeTypeForFile(file, QMimeDatabase::MatchExtension) == type) {
            kind = QStringLiteral("FileName");
            data = file.absoluteFilePath();
            return true;
        }
    }
    return false;
}

// The theme icon of a type, else its generic icon, else the program's icon.
QIcon iconOf(const QMimeType& type, const QString& progId, QString* iconName = nullptr)
{
    QStringList names;
    if (type.isValid())
        names << type.iconName() << type.genericIconName();
    if (const DesktopApp* app = progId.isEmpty() ? nullptr : g_registry->find(progId); app && !app->icon.isEmpty())
        names << app->icon;
    for (const QString& name : std::as_const(names)) {
        const QIcon icon = QFileInfo(name).isAbsolute() ? QIcon(name) : QIcon::fromTheme(name);
        if (!icon.isNull()) {
            if (iconName)
                *iconName = name;
            return icon;
        }
    }
    if (iconName && !names.isEmpty())
        *iconName = names.first();
    return {};
}

QPixmap bitmapOf(const QIcon& icon, int size)
{
    QPixmap bitmap(size, size);
    bitmap.fill(Qt::transparent);
    if (!icon.isNull())
        bitmap = icon.pixmap(size, size);
    return bitmap;
}

void clearCommand(TCommandRec& cmd)
{
    cmd = TCommandRec{};
}

// A verb of the type: "Open" is the default program's Exec line; the desktop has no other.
void readCommand(const QString& progId, const QString& verb, TCommandRec& cmd)
{
    clearCommand(cmd);
    cmd.Name = verb;
    const DesktopApp* app =
        verb.compare(QLatin1String("Open"), Qt::CaseInsensitive) == 0 && !progId.isEmpty() ? g_registry->find(progId)
                                                                                          : nullptr;
    if (!app) {
        cmd.Caption = verb;
        return;
    }
    cmd.CmdExists = true;
    cmd.Caption = app->name;
    SplitCommandLine(DesktopExecToCommand(app->exec), cmd.ApplExe, cmd.Param);
}

bool fileExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

}  // namespace

void SplitCommandLine(const QString& text, QString& program, QString& params)
{
    program.clear();
    params.clear();
    if (!text.contains(u' ') && !text.contains(u',')) {
        program = text;
        return;
    }
    const QStringList items = SplitCommaText(text);
    if (!items.isEmpty())
        program = items.first();
    for (qsizetype i = 1; i < items.size(); ++i)
        params += u' ' + items[i];
    if (!fileExists(program)) {
        const qsizetype exe = text.toLower().indexOf(QLatin1String(".exe"));
        if (exe >= 0) {
            program = text.left(exe + 4);
            params = text.mid(exe + 4);
        } else {
            // Programs here have no ".exe" to end their name: an unquoted path with blanks
            // ends at the first blank before which the text names an existing file.
            for (qsizetype blank = text.indexOf(u' '); blank > 0; blank = text.indexOf(u' ', blank + 1)) {
                if (fileExists(text.left(blank))) {
                    program = text.left(blank);
                    params = text.mid(blank);
                    break;
                }
            }
        }
    }
    params = params.trimmed();
}

TCheckBoxState NextCheckState(TCheckBoxState state, bool allowGrayed)
{
    switch (state) {
    case TCheckBoxState::cbUnchecked:
        return allowGrayed ? TCheckBoxState::cbGrayed : TCheckBoxState::cbChecked;
    case TCheckBoxState::cbChecked:
        return TCheckBoxState::cbUnchecked;
    case TCheckBoxState::cbGrayed:
        return TCheckBoxState::cbChecked;
    }
    return TCheckBoxState::cbChecked;
}

// ---- TRegApplicationInfo ----

TRegApplicationInfo::TRegApplicationInfo()
{
    Clear();
}

TRegApplicationInfo::~TRegApplicationInfo() = default;

void TRegApplicationInfo::Clear()
{
    m_infoExists = false;
    m_applType = u'D';
    m_applIntern.clear();
    m_applName.clear();
    m_extension.clear();
    m_clsid.clear();
    m_shellNewValue.clear();
    m_shellNewData.clear();
    m_iconFile.clear();
    for (TCommandRec* cmd : {&m_cmdDefault, &m_cmdNew, &m_cmdOpen, &m_cmdEdit, &m_cmdPrint, &m_cmdPrintTo})
        clearCommand(*cmd);
    m_openWithProgidsCount = 0;
    m_iconSmall = QIcon();
    m_iconLarge = QIcon();
    m_iconBmpSmall = bitmapOf({}, kSmallIconSize);
    m_iconBmpLarge = bitmapOf({}, kLargeIconSize);
}

bool TRegApplicationInfo::ReadInfo(const QString& extension)
{
    if (extension.isEmpty())
        return false;
    Clear();
    m_extension = extension;
    RegistryScope registry;
    const QMimeType type = mimeTypeOfExtension(extension);
    m_infoExists = type.isValid();
    if (!m_infoExists)
        return false;
    m_applIntern = progIdOf(type);
    m_applName = applNameOf(type, m_applIntern);
    if (m_applName.isEmpty())
        m_applName = defaultName(extension);
    const QString lower = extension.toLower();
    m_applType = lower == QLatin1String(".htm") || lower == QLatin1String(".html") ? u'W' : u'D';
    m_openWithProgidsCount = g_registry->appCount(type);
    readShellNewEntry(type, m_shellNewValue, m_shellNewData);
    const QIcon icon = iconOf(type, m_applIntern, &m_iconFile);
    readCommand(m_applIntern, QStringLiteral("New"), m_cmdNew);
    readCommand(m_applIntern, QStringLiteral("Open"), m_cmdOpen);
    readCommand(m_applIntern, QStringLiteral("Open"), m_cmdDefault);
    readCommand(m_applIntern, QStringLiteral("Edit"), m_cmdEdit);
    readCommand(m_applIntern, QStringLiteral("Print"), m_cmdPrint);
    readCommand(m_applIntern, QStringLiteral("PrintTo"), m_cmdPrintTo);
    if (!icon.isNull()) {
        m_iconSmall = QIcon(icon.pixmap(kSmallIconSize, kSmallIconSize));
        m_iconLarge = QIcon(icon.pixmap(kLargeIconSize, kLargeIconSize));
    }
    m_iconBmpSmall = bitmapOf(m_iconSmall, kSmallIconSize);
    m_iconBmpLarge = bitmapOf(m_iconLarge, kLargeIconSize);
    return true;
}

void TRegApplicationInfo::SetConvEnvironment(bool value)
{
    if (m_convEnv == value)
        return;
    m_convEnv = value;
    const QString extension = m_extension;
    if (!extension.isEmpty())
        ReadInfo(extension);
}

bool TRegApplicationInfo::ExecutePropertyDialog(const QString& /*fileName*/)
{
    return false;
}

void TRegApplicationInfo::GetApplProperties(QStringList& lines) const
{
    if (!m_infoExists) {
        lines << QStringLiteral("(Key \"%1\" is undefined)").arg(m_extension);
        return;
    }
    lines << QStringLiteral("Caption: ") + kTab + m_applName;
    lines << QStringLiteral("Name: ") + kTab + m_applIntern;
    lines << QStringLiteral("Fileextension: ") + kTab + m_extension;
    lines << QStringLiteral("CLSID: ") + kTab + m_clsid;
    lines << QStringLiteral("Progids: ") + kTab + QString::number(m_openWithProgidsCount);
    lines << QStringLiteral("Iconfile: ") + kTab + m_iconFile;
    QString shellNew = QStringLiteral("ShellNew: ") + kTab + m_shellNewValue;
    if (!m_shellNewData.isEmpty())
        shellNew += QStringLiteral(" = ") + m_shellNewData;
    lines << shellNew;
    lines << QString();
    lines << QStringLiteral("Deafult Cmd: ") + kTab + m_cmdDefault.Name;

    auto block = [&lines](const TCommandRec& cmd) {
        if (!cmd.CmdExists)
            return;
        lines << QString();
        lines << QStringLiteral("Command ") + QString(cmd.Caption).remove(u'&') + QStringLiteral(" (") + cmd.Name
                     + u')';
        lines << QStringLiteral("Application: ") + kTab + cmd.ApplExe;
        lines << QStringLiteral("Parameter: ") + kTab + cmd.Param;
        if (cmd.DDE) {
            lines << QStringLiteral("DDE: ") + kTab + QStringLiteral("Yes");
            lines << QStringLiteral("  Application: ") + kTab + cmd.DdeAppl + QStringLiteral(", ") + cmd.DdeTopic;
            lines << QStringLiteral("  Command: ") + kTab + cmd.DdeCommand;
        } else {
            lines << QStringLiteral("DDE: ") + kTab + QStringLiteral("No");
        }
    };
    static const QStringList standardVerbs{QStringLiteral("new"), QStringLiteral("open"), QStringLiteral("edit"),
                                           QStringLiteral("print"), QStringLiteral("printto")};
    if (!standardVerbs.contains(m_cmdDefault.Name.toLower()))
        block(m_cmdDefault);
    for (const TCommandRec* cmd : {&m_cmdNew, &m_cmdOpen, &m_cmdEdit, &m_cmdPrint, &m_cmdPrintTo})
        block(*cmd);
}

// ---- TRegApplicationList ----

TRegApplicationList::TRegApplicationList(QObject* owner) : m_owner(owner), m_itemHeight(kSmallIconSize + 4)
{
    Q_UNUSED(m_owner);
}

TRegApplicationList::~TRegApplicationList() = default;

void TRegApplicationList::UpdateItems()
{
    SetRegApplIndex(-1);
    readApplications();
}

void TRegApplicationList::clearItems()
{
    m_infoIndex = -1;
    m_iconSmallList.clear();
    m_iconLargeList.clear();
    m_applNames.clear();
    m_applIntern.clear();
    m_extension.clear();
}

void TRegApplicationList::readApplications()
{
    clearItems();
    RegistryScope registry;
    WaitCursor wait(m_showHourGlass);
    m_systemRootPath = QDir::rootPath();
    m_shellNewPath = ShellNewTemplateFolder();

    // The extensions the MIME database knows, in name order as a registry lists its keys.
    QStringList extensions;
    QSet<QString> seen;
    const QList<QMimeType> types = QMimeDatabase().allMimeTypes();
    for (const QMimeType& type : types) {
        for (const QString& suffix : type.suffixes()) {
            const QString ext = u'.' + suffix;
            if (!suffix.isEmpty() && !seen.contains(ext.toLower())) {
                seen.insert(ext.toLower());
                extensions << ext;
            }
        }
    }
    std::sort(extensions.begin(), extensions.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });

    QSet<QString> acceptedTypes;
    for (const QString& ext : std::as_const(extensions)) {
        const QMimeType type = mimeTypeOfExtension(ext);
        const QString progId = progIdOf(type);
        QString name = applNameOf(type, progId);
        bool accept;
        if (m_ignoreExtensions.contains(ext, Qt::CaseInsensitive)) {
            accept = false;
        } else if (m_includeExtensions.contains(ext, Qt::CaseInsensitive) || !m_onlyAppl) {
            accept = true;
        } else if (m_onlyDefault) {
            QString kind, data;
            accept = !name.isEmpty() && readShellNewEntry(type, kind, data);
        } else {
            accept = !name.isEmpty() && g_registry->find(progId) != nullptr;
        }
        // Duplicates are extensions of one file type, such as ".htm" and ".html".
        const QString typeKey = type.isValid() ? type.name() : ext.toLower();
        if (accept && m_ignoreDuplicates && acceptedTypes.contains(typeKey))
            accept = false;
        if (!accept)
            continue;
        acceptedTypes.insert(typeKey);
        if (name.isEmpty())
            name = defaultName(ext);
        m_applNames << name;
        m_applIntern << progId;
        m_extension << ext;
        const QIcon icon = iconOf(type, progId);
        if (icon.isNull()) {
            m_iconSmallList << m_defaultSmallIcon;
            m_iconLargeList << m_defaultLargeIcon;
        } else {
            m_iconSmallList << QIcon(icon.pixmap(kSmallIconSize, kSmallIconSize));
            m_iconLargeList << QIcon(icon.pixmap(kLargeIconSize, kLargeIconSize));
        }
    }
}

QString TRegApplicationList::ReadQuickView() const
{
    return {};
}

void TRegApplicationList::GetApplProperties(QStringList& applProp) const
{
    m_info.GetApplProperties(applProp);
}

void TRegApplicationList::rebuildWhenAuto(bool changed)
{
    if (changed && m_autoUpdateItems)
        UpdateItems();
}

void TRegApplicationList::SetOnlyAppl(bool value)
{
    const bool changed = m_onlyAppl != value;
    m_onlyAppl = value;
    rebuildWhenAuto(changed);
}

void TRegApplicationList::SetOnlyDefault(bool value)
{
    const bool changed = m_onlyDefault != value;
    m_onlyDefault = value;
    rebuildWhenAuto(changed);
}

void TRegApplicationList::SetIgnoreDuplicates(bool value)
{
    const bool changed = m_ignoreDuplicates != value;
    m_ignoreDuplicates = value;
    rebuildWhenAuto(changed);
}

void TRegApplicationList::SetShowIcons(bool value)
{
    m_showIcons = value;
    updateItemHeight();
}

void TRegApplicationList::SetSmallIcons(bool value)
{
    const bool changed = m_smallIcons != value;
    m_smallIcons = value;
    updateItemHeight();
    rebuildWhenAuto(changed);
}

void TRegApplicationList::SetShowFirstIcons(bool value)
{
    const bool changed = m_showFirstIcons != value;
    m_showFirstIcons = value;
    rebuildWhenAuto(changed);
}

void TRegApplicationList::updateItemHeight()
{
    m_itemHeight = (m_showIcons && !m_smallIcons ? kLargeIconSize : kSmallIconSize) + 4;
}

void TRegApplicationList::SetRegApplIndex(int value)
{
    if (value >= m_applNames.size())
        return;
    m_infoIndex = value < 0 ? -1 : value;
    if (value < 0)
        m_info.Clear();
    else
        m_info.ReadInfo(m_extension[value]);
}

QString TRegApplicationList::FileExt() const
{
    return m_infoIndex >= 0 ? m_extension[m_infoIndex] : QString();
}

void TRegApplicationList::SetFileExt(const QString& value)
{
    const QString wanted = value.startsWith(u'.') ? value : u'.' + value;
    for (qsizetype i = 0; i < m_extension.size(); ++i) {
        if (m_extension[i].compare(wanted, Qt::CaseInsensitive) == 0) {
            SetRegApplIndex(int(i));
            return;
        }
    }
    SetRegApplIndex(-1);
}

}  // namespace zv
