#include "capture/outlook/outlook_connect.h"

#include <optional>

#include <QCoreApplication>
#include <QFileInfo>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "database/dataaccess/dataset.h"
#include "foundation/common_helpers.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

ZV_RESTEXT(rsOutlookConnectFailed, "Verbindung zu %s konnte nicht hergestellt werden.");
ZV_RESTEXT(rsOutlookNotConnected, "Es besteht keine Verbindung zu %s.");
ZV_RESTEXT(rsOutlookNotOpened, "%s konnte nicht geöffnet werden.");
ZV_RESTEXT(rsOutlookContactList, "Outlook-Kontaktliste");
ZV_RESTEXT(rsOutlookNothingSelected, "kein Eintrag markiert");
ZV_RESTEXT(rsOutlookContactNotCreated, "Kontakt konnte nicht erzeugt werden");
ZV_RESTEXT(rsOutlookNotDeleted, "%s konnte nicht gelöscht werden.");
ZV_RESTEXT(rsOutlookNotFound, "%s wurde nicht gefunden.");
ZV_RESTEXT(rsOutlookEntry, "Eintrag");
ZV_RESTEXT(rsOutlookCannotDisplayContact, "Cannot display contact");
ZV_RESTEXT(rsOutlookMailNotFound, "Die Mail wurde in Outlook nicht gefunden.");

const QString kOutlook = QStringLiteral("Outlook");
const QString kProgramId = QStringLiteral("Outlook.Application");
// The standard return format of contact lists.
const QString kStandardFormat = QStringLiteral("CompanyName, FirstName LastName");
// The contact properties a return format may name, in the order they are replaced.
const QStringList kContactProperties = {
    QStringLiteral("CompanyName"),   QStringLiteral("LastName"), QStringLiteral("FirstName"),
    QStringLiteral("FullName"),      QStringLiteral("CustomerID"), QStringLiteral("Email1Address"),
    QStringLiteral("EntryID"),       QStringLiteral("OrganizationalIDNumber"), QStringLiteral("ComputerNetworkName"),
};
constexpr int olMailItem = 0;
constexpr int olMsg = 3;
constexpr int olByValue = 1;

EZeError failure(const ResText& pattern, const QString& argument)
{
    return EZeError(SafeFormat(LoadResString(pattern), {argument}));
}

const TAutomationObject& require(const TAutomationObject& object, const QString& member)
{
    if (!object)
        RequireAutomationObject(QVariant(), member);
    return object;
}

QVariant get(const TAutomationObject& object, const QString& member, const QVariantList& args = {})
{
    return require(object, member)->Get(member, args);
}

QVariant call(const TAutomationObject& object, const QString& member, const QVariantList& args = {})
{
    return require(object, member)->Call(member, args);
}

TAutomationObject getObject(const TAutomationObject& object, const QString& member, const QVariantList& args = {})
{
    return RequireAutomationObject(get(object, member, args), member);
}

TAutomationObject callObject(const TAutomationObject& object, const QString& member, const QVariantList& args = {})
{
    return RequireAutomationObject(call(object, member, args), member);
}

// An element of a collection by number (from 1) or name.
TAutomationObject itemOf(const TAutomationObject& collection, const QVariant& index)
{
    return getObject(collection, QStringLiteral("Item"), {index});
}

TAutomationObject itemsOf(const TAutomationObject& folder)
{
    return getObject(folder, QStringLiteral("Items"));
}

std::optional<int> nonNegativeNumber(const QString& text)
{
    try {
        const int number = StrToInt(text);
        return number >= 0 ? std::optional<int>(number) : std::nullopt;
    } catch (const EZeError&) {
        return std::nullopt;
    }
}

// A property of a contact; empty when it cannot be read.
QString contactValue(const TAutomationObject& contact, const QString& property)
{
    try {
        return get(contact, property).toString();
    } catch (const std::exception&) {
        return {};
    }
}

bool isTrimmed(QChar c)
{
    return c.unicode() <= u' ' || c == u',' || c == u'.' || c == u':';
}

QString trimContactLine(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isTrimmed(text.at(from)))
        ++from;
    while (to > from && isTrimmed(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

QString standardContactLine(const TAutomationObject& contact)
{
    QString text = contactValue(contact, QStringLiteral("CompanyName"));
    if (!text.isEmpty())
        text += QStringLiteral(", ");
    try {
        text += get(contact, QStringLiteral("FirstName")).toString() + u' ';
    } catch (const std::exception&) {
    }
    try {
        text += get(contact, QStringLiteral("LastName")).toString();
    } catch (const std::exception&) {
    }
    return text;
}

QString formattedContactLine(const TAutomationObject& contact, const QString& tokenFormat)
{
    QString text = tokenFormat;
    for (const QString& property : kContactProperties) {
        const QString token = property.toLower();
        if (text.contains(token))
            text.replace(token, contactValue(contact, property));
    }
    return text;
}

// Sets a field of the current document, putting the query into edit state first; nothing when
// the query lacks the field or, with onlyWhenDiffering, holds the value already.
void setDocumentField(TDataSet& query, const QString& fieldName, const QString& value, bool onlyWhenDiffering)
{
    TField* field = query.FindField(fieldName);
    if (!field || (onlyWhenDiffering && field->AsString() == value))
        return;
    if (query.State() != dsEdit && query.State() != dsInsert)
        query.Edit();
    field->SetAsString(value);
}

// Sets a field of the current document to a property of the mail where it differs; the property
// is read only when the query has the field.
void setMailField(TDataSet& query, const QString& fieldName, const TAutomationObject& mail, const QString& property)
{
    if (query.FindField(fieldName))
        setDocumentField(query, fieldName, get(mail, property).toString(), true);
}

}  // namespace

TOutlookConnect::TOutlookConnect()
{
    OpenConnection();
}

TOutlookConnect::~TOutlookConnect()
{
    CloseConnection();
}

void TOutlookConnect::OpenConnection()
{
    CloseConnection();
    // This system's factory refuses the program id with "Outlook ist auf diesem System nicht
    // verfügbar.", which reaches the caller as it is.
    TAutomationObject application = CreateAutomationObject(kProgramId, kOutlook);
    TAutomationObject nameSpace;
    try {
        nameSpace = callObject(application, QStringLiteral("GetNamespace"), {QStringLiteral("MAPI")});
    } catch (const std::exception&) {
        throw failure(rsOutlookConnectFailed, kOutlook);
    }
    m_outlookAppl = std::move(application);
    m_nameSpace = std::move(nameSpace);
    m_active = true;
}

void TOutlookConnect::CloseConnection()
{
    m_nameSpace.reset();
    m_outlookAppl.reset();
    m_active = false;
}

void TOutlookConnect::checkActive() const
{
    if (!m_active)
        throw failure(rsOutlookNotConnected, kOutlook);
}

TAutomationObject TOutlookConnect::ActiveExplorer()
{
    return AutomationObjectOf(call(m_outlookAppl, QStringLiteral("ActiveExplorer")));
}

TAutomationObject TOutlookConnect::CommandBars()
{
    checkActive();
    return getObject(ActiveExplorer(), QStringLiteral("CommandBars"));
}

TAutomationObject TOutlookConnect::DefaultFolder(int number)
{
    checkActive();
    return callObject(m_nameSpace, QStringLiteral("GetDefaultFolder"), {number});
}

TAutomationObject TOutlookConnect::ContactFolder()
{
    checkActive();
    try {
        return DefaultFolder(olFolderContacts);
    } catch (const std::exception&) {
        throw failure(rsOutlookNotOpened, LoadResString(rsOutlookContactList));
    }
}

QString TOutlookConnect::SelectFolderGetEntryID()
{
    return get(callObject(m_nameSpace, QStringLiteral("PickFolder")), QStringLiteral("EntryID")).toString();
}

TAutomationObject TOutlookConnect::GetContactSubFolder(const QString& folderName)
{
    checkActive();
    try {
        if (folderName.isEmpty())
            return ContactFolder();
        if (folderName.startsWith(u'#')) {
            if (folderName.compare(u"#select", Qt::CaseInsensitive) == 0) {
                TAutomationObject folder = callObject(m_nameSpace, QStringLiteral("PickFolder"));
                if (DevActive) {
                    const QString text = get(folder, QStringLiteral("Name")).toString() + u'\r' +
                                         get(folder, QStringLiteral("FolderPath")).toString() + u'\r' +
                                         get(folder, QStringLiteral("EntryID")).toString();
                    MessageDlgText(nullptr, text, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
                }
                return folder;
            }
            if (folderName.startsWith(u"#id", Qt::CaseInsensitive))
                return callObject(m_nameSpace, QStringLiteral("GetFolderFromID"), {folderName.mid(3)});
            const std::optional<int> number = nonNegativeNumber(folderName.mid(1));
            return itemOf(getObject(ContactFolder(), QStringLiteral("Folders")),
                          number ? QVariant(*number) : QVariant(folderName));
        }
        if (folderName.contains(u'\\')) {
            QString path = folderName;
            while (path.startsWith(u'\\'))
                path.remove(0, 1);
            TAutomationObject folder = m_nameSpace;
            for (const QString& part : path.split(u'\\'))
                folder = itemOf(getObject(folder, QStringLiteral("Folders")), part);
            return folder;
        }
        return itemOf(getObject(ContactFolder(), QStringLiteral("Folders")), folderName);
    } catch (const std::exception& error) {
        throw EZeError(SafeFormat(LoadResString(rsOutlookNotOpened), {folderName}) + u'\r' + ErrorMessageOf(error));
    }
}

TAutomationObject TOutlookConnect::Contact(const QVariant& index)
{
    checkActive();
    try {
        return itemOf(itemsOf(ContactFolder()), index);
    } catch (const std::exception&) {
        throw failure(rsOutlookNotOpened, LoadResString(rsOutlookContactList));
    }
}

int TOutlookConnect::ContactCount()
{
    checkActive();
    try {
        return get(itemsOf(ContactFolder()), QStringLiteral("Count")).toInt();
    } catch (const std::exception&) {
        return 0;
    }
}

void TOutlookConnect::ContactList(QStringList& list, const QString& returnFmt, bool sort, const QString& subFolderName)
{
    checkActive();
    QStringList lines{QString()};
    const TAutomationObject folder = subFolderName.isEmpty() ? ContactFolder() : GetContactSubFolder(subFolderName);
    const bool standard = returnFmt.isEmpty() || returnFmt == kStandardFormat;
    QString tokenFormat = returnFmt;
    for (const QString& property : kContactProperties)
        tokenFormat.replace(property, property.toLower(), Qt::CaseInsensitive);
    const TAutomationObject items = itemsOf(folder);
    const int count = get(items, QStringLiteral("Count")).toInt();
    for (int i = 1; i <= count; ++i) {
        const TAutomationObject contact = itemOf(items, i);
        const QString line =
            trimContactLine(standard ? standardContactLine(contact) : formattedContactLine(contact, tokenFormat));
        if (!line.isEmpty())
            lines << line;
    }
    if (sort) {
        QStringList sorted = lines.mid(1);
        SortStrings(sorted);
        lines = QStringList{QString()} + sorted;
    }
    list = lines;
}

void TOutlookConnect::ShowContact(const QVariant& index)
{
    checkActive();
    try {
        call(itemOf(itemsOf(ContactFolder()), index), QStringLiteral("Display"));
    } catch (const std::exception&) {
        throw EZeError(LoadResString(rsOutlookCannotDisplayContact));
    }
}

TAutomationObject TOutlookConnect::GetSelection(int index)
{
    checkActive();
    try {
        const TAutomationObject selection = getObject(ActiveExplorer(), QStringLiteral("Selection"));
        if (get(selection, QStringLiteral("Count")).toInt() < 1)
            throw EZeError(LoadResString(rsOutlookNothingSelected));
        return itemOf(selection, index);
    } catch (const std::exception&) {
        throw EZeError(UpperFirstChar(LoadResString(rsOutlookNothingSelected)));
    }
}

int TOutlookConnect::GetSelectionCount()
{
    checkActive();
    try {
        return get(getObject(ActiveExplorer(), QStringLiteral("Selection")), QStringLiteral("Count")).toInt();
    } catch (const std::exception&) {
        return 0;
    }
}

TAutomationObject TOutlookConnect::CreateContact()
{
    checkActive();
    try {
        return callObject(itemsOf(ContactFolder()), QStringLiteral("Add"));
    } catch (const std::exception&) {
        throw EZeError(LoadResString(rsOutlookContactNotCreated));
    }
}

void TOutlookConnect::DeleteContact(const TAutomationObject& contact)
{
    checkActive();
    try {
        call(contact, QStringLiteral("Delete"));
    } catch (const std::exception&) {
        throw failure(rsOutlookNotDeleted, LoadResString(rsOutlookEntry));
    }
}

TAutomationObject TOutlookConnect::FindContact(const QString& filter)
{
    checkActive();
    QVariant found;
    try {
        found = call(itemsOf(ContactFolder()), QStringLiteral("Find"), {filter});
    } catch (const std::exception&) {
        throw failure(rsOutlookNotFound, LoadResString(rsOutlookEntry));
    }
    return AutomationObjectOf(found);
}

TAutomationObject TOutlookConnect::findMarkedItem(int folderNumber, const QString& guid)
{
    const QString marker = QString::fromUtf16(kOutlookMailMarker);
    const TAutomationObject items = itemsOf(DefaultFolder(folderNumber));
    const int count = get(items, QStringLiteral("Count")).toInt();
    for (int i = 1; i <= count; ++i) {
        TAutomationObject item = itemOf(items, i);
        // The marker as written, the GUID without case.
        const QString billing = get(item, QStringLiteral("BillingInformation")).toString();
        if (billing.startsWith(marker) && QStringView(billing).sliced(marker.size()).compare(guid, Qt::CaseInsensitive) == 0)
            return item;
    }
    return {};
}

void TOutlookConnect::OpenEMail(TArchiveDB& docArchive)
{
    TAutomationObject mail;
    {
        const WaitCursor cursor;
        QString guid = docArchive.CurrDocument().FileName();
        const qsizetype prefix = guid.indexOf(QString::fromUtf16(kOutlookMailFilePrefix));
        if (prefix >= 0)
            guid.remove(prefix, QString::fromUtf16(kOutlookMailFilePrefix).size());
        mail = findMarkedItem(olFolderSentMail, guid);
        if (!mail)
            mail = findMarkedItem(olFolderOutbox, guid);
    }
    if (!mail) {
        MessageDlgText(nullptr, LoadResString(rsOutlookMailNotFound), TMsgDlgType::mtError,
                       TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return;
    }
    call(mail, QStringLiteral("Display"), {false});
}

void TOutlookConnect::CreateEMail(const QString& fileName, const QString& templateFile, const QString& to,
                                  const QString& subject, const QString& body, int /*docID*/, const QStringList* attach,
                                  TArchiveDB& docArchive)
{
    const QString guid = NewGuidText(false);
    TAutomationObject mail;
    {
        const WaitCursor cursor;
        if (QFileInfo(templateFile).isFile())
            mail = callObject(m_outlookAppl, QStringLiteral("CreateItemFromTemplate"),
                              {templateFile, AutomationVariant(OutboxFolder())});
        else
            mail = callObject(m_outlookAppl, QStringLiteral("CreateItem"), {olMailItem});
        if (!to.isEmpty())
            call(getObject(mail, QStringLiteral("Recipients")), QStringLiteral("Add"), {to});
        if (!subject.isEmpty())
            require(mail, QStringLiteral("Subject"))->Set(QStringLiteral("Subject"), subject);
        if (!body.isEmpty())
            require(mail, QStringLiteral("Body"))->Set(QStringLiteral("Body"), body);
        if (attach) {
            const TAutomationObject attachments = getObject(mail, QStringLiteral("Attachments"));
            for (const QString& path : *attach) {
                const QFileInfo file(path);
                if (file.isFile())
                    call(attachments, QStringLiteral("Add"), {path, olByValue, 1, file.fileName()});
            }
        }
        mail->Set(QStringLiteral("BillingInformation"), QString::fromUtf16(kOutlookMailMarker) + guid);
        call(mail, QStringLiteral("Save"));
    }
    QCoreApplication::processEvents();
    // Returns when the user has sent or closed the mail.
    call(mail, QStringLiteral("Display"), {true});

    TAutomationObject found = findMarkedItem(olFolderOutbox, guid);
    if (!found)
        found = findMarkedItem(olFolderSentMail, guid);
    if (!found)
        return;  // discarded by the user
    TDataSet& query = docArchive.QueryDoc();
    if (fileName.startsWith(kProgramId))
        setDocumentField(query, QStringLiteral("filename"), QString::fromUtf16(kOutlookMailFilePrefix) + guid, false);
    else
        call(found, QStringLiteral("SaveAs"), {fileName, olMsg});
    setMailField(query, QStringLiteral("mailfrom"), found, QStringLiteral("SenderName"));
    setMailField(query, QStringLiteral("mailto"), found, QStringLiteral("To"));
    setMailField(query, QStringLiteral("name"), found, QStringLiteral("Subject"));
    setMailField(query, QStringLiteral("notes"), found, QStringLiteral("Body"));
    if (query.FindField(QStringLiteral("mailattachico")) &&
        get(getObject(found, QStringLiteral("Attachments")), QStringLiteral("Count")).toInt() > 0)
        setDocumentField(query, QStringLiteral("mailattachico"), QStringLiteral("T"), false);
    docArchive.QueryDocCheckBrowseState(dsoPost);
}

namespace {

std::unique_ptr<TOutlookConnect>& globalConnect()
{
    static std::unique_ptr<TOutlookConnect> connect;
    return connect;
}

}  // namespace

TOutlookConnect& OutlookConnect()
{
    if (!globalConnect())
        globalConnect() = std::make_unique<TOutlookConnect>();
    return *globalConnect();
}

TOutlookConnect* ExistingOutlookConnect()
{
    return globalConnect().get();
}

void SetOutlookConnect(std::unique_ptr<TOutlookConnect> connect)
{
    globalConnect() = std::move(connect);
}

}  // namespace zv
