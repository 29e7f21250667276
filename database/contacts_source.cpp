#include "database/contacts_source.h"

#include <memory>
#include <utility>

#include <QDir>
#include <QFileInfo>

#include "database/adaptable_database.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// The folder set for the store (empty: the default) and the store made for it on first use.
struct ContactStore {
    QString folder;
    std::unique_ptr<TContactManager> manager;
};

ContactStore& contactStore()
{
    static ContactStore store;
    return store;
}

// The short names of the contact lists and the property paths they stand for, replaced in
// this order.
struct ShortName {
    const char* name;
    const char* path;
};
constexpr ShortName kShortNames[] = {
    {"CompanyName", "{PositionCollection/Position[1]/Company}"},
    {"LastName", "{NameCollection/Name[1]/FamilyName}"},
    {"FirstName", "{NameCollection/Name[1]/GivenName}"},
    {"FullName", "{NameCollection/Name[1]/FormattedName}"},
    {"Email1Address", "{EMailAddressCollection/EMailAddress[1]/Address}"},
    {"EntryID", "{ContactIDCollection/ContactID[1]/Value}"},
};

// A property path and where its value lies on a card: a property, and for structured values
// the part (-1: the whole text).
struct PathSource {
    const char* path;
    const char* property;
    int component;
};
constexpr PathSource kPathSources[] = {
    {"PositionCollection/Position[1]/Company", "ORG", 0},
    {"NameCollection/Name[1]/FamilyName", "N", 0},
    {"NameCollection/Name[1]/GivenName", "N", 1},
    {"NameCollection/Name[1]/FormattedName", "FN", -1},
    {"EMailAddressCollection/EMailAddress[1]/Address", "EMAIL", -1},
    {"ContactIDCollection/ContactID[1]/Value", "UID", -1},
};

bool isTrimmedChar(QChar c)
{
    return c == u' ' || c == u',' || c == u'.' || c == u';';
}

QString trimSeparators(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isTrimmedChar(text[start]))
        ++start;
    while (end > start && isTrimmedChar(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// The entry format filled with one contact's values. Raises for a "}" without "{" before it.
QString formatContact(const QString& format, const TVCard& contact)
{
    QString text = format;
    for (qsizetype close = text.indexOf(u'}'); close >= 0; close = text.indexOf(u'}')) {
        const qsizetype open = text.lastIndexOf(u'{', close);
        if (open < 0)
            throw EZeError(SafeFormat(LoadResString(rsBadInputExpected), {QStringLiteral("{")}));
        const QString path = text.mid(open + 1, close - open - 1);
        const QString value = path.isEmpty() ? QString() : GetContactPropertyString(contact, path);
        const QString token = u'{' + path + u'}';
        text.replace(text.indexOf(token), token.size(), value);
    }
    return trimSeparators(text);
}

// The card files of the store in name order. Raises EZeError for a missing folder.
QStringList contactFiles(const TContactManager& manager)
{
    const QDir dir(manager.Folder());
    if (!QFileInfo(manager.Folder()).isDir())
        throw EZeError(SafeFormat(LoadResString(rsContactsFolderMissing), {manager.Folder()}));
    QStringList files = dir.entryList({QStringLiteral("*.vcf"), QStringLiteral("*.vcard")},
                                      QDir::Files | QDir::Readable, QDir::Name);
    for (QString& file : files)
        file = dir.filePath(file);
    return files;
}

}  // namespace

TContactManager& GetContactManager()
{
    auto& store = contactStore();
    if (!store.manager)
        store.manager = std::make_unique<TContactManager>(
            store.folder.isEmpty() ? QDir::homePath() + QStringLiteral("/Contacts") : store.folder);
    return *store.manager;
}

QString SetContactsFolder(const QString& folder)
{
    auto& store = contactStore();
    store.manager.reset();
    return std::exchange(store.folder, folder);
}

QList<TVCard> ListAllContacts(const TContactManager& manager)
{
    QList<TVCard> contacts;
    for (const QString& file : contactFiles(manager))
        contacts += ReadVCardFile(file);
    return contacts;
}

QString GetContactPropertyString(const TVCard& contact, const QString& propertyPath)
{
    for (const PathSource& source : kPathSources) {
        if (propertyPath.compare(QLatin1String(source.path), Qt::CaseInsensitive) != 0)
            continue;
        const QString property = QLatin1String(source.property);
        return source.component < 0 ? contact.text(property) : contact.component(property, source.component);
    }
    return {};
}

void LoadWindowsContacts(const QString& format, QStringList& list, bool /*sorted*/)
{
    list.clear();
    QString entryFormat = format;
    for (const ShortName& shortName : kShortNames)
        entryFormat.replace(QLatin1String(shortName.name), QLatin1String(shortName.path), Qt::CaseInsensitive);
    try {
        // File by file, so that a file that cannot be read keeps the lines of those before it.
        for (const QString& file : contactFiles(GetContactManager())) {
            for (const TVCard& contact : ReadVCardFile(file))
                list << formatContact(entryFormat, contact);
        }
    } catch (const EZeError& e) {
        throw EZeError(QStringLiteral("Windows Contacts: ") + e.message());
    }
}

void InstallWindowsContactsSource()
{
    InstallContactListSource(
        [](const QString& entryFormat, QStringList& items) { LoadWindowsContacts(entryFormat, items, false); });
}

}  // namespace zv
