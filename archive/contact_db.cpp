// The contact database object: making and freeing it, opening, the schema version, the layout
// file, the field classes, searching and locating contacts, the lookup list, rights, counts,
// the protocol and the end of an import.

#include "archive/contact_db.h"

#include <QFileInfo>

#include "database/dataaccess/fd_connection.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "database/query_document.h"
#include "database/sql_clauses.h"
#include "database/sql_helpers.h"
#include "foundation/platform/accounts.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"

namespace zv {


namespace {

// Runs two long-lived queries on one contact database: the contact query, which holds the current
// search and its current row, and the lookup query, which lists contacts for pick controls. A
// search passes from SearchContacts to ExecuteQueryContact, which closes and reopens the contact
// query between two notification hooks. Locating by GUID tries the current result first and may
// then start a new search. The lookup query can open only once the database is connected, so until
// then SetLookupFields just stores a checked list. Depending on the method, a failure is raised,
// logged, shown or turned into an empty result.
const QString kContactGuid = QStringLiteral("contactguid");
const QString kContactTable = QStringLiteral("contact");
constexpr int kLookupFieldsHelpContext = 8000;

// The list is built on the first call and shared by later ones. Its names are lower case;
// IsStandardField compares without case.
const QStringList& standardFields()
{
    static const QStringList fields = {
        QStringLiteral("category"),   QStringLiteral("city"),        QStringLiteral("company"),
        QStringLiteral("companyex"),  QStringLiteral("contactguid"), QStringLiteral("country"),
        QStringLiteral("createdate"), QStringLiteral("department"),  QStringLiteral("email"),
        QStringLiteral("firstname"),  QStringLiteral("honorific"),   QStringLiteral("lastname"),
        QStringLiteral("lastremark"), QStringLiteral("matchcode"),   QStringLiteral("middlename"),
        QStringLiteral("notes"),      QStringLiteral("phone"),       QStringLiteral("phonemobile"),
        QStringLiteral("fax"),        QStringLiteral("recognition"), QStringLiteral("region"),
        QStringLiteral("salut"),      QStringLiteral("street"),      QStringLiteral("url"),
        QStringLiteral("zip")};
    return fields;
}

QString messageOf(const std::exception& e)
{
    // The pointer form of dynamic_cast gives null for other exception types instead of throwing,
    // so those fall through to what().
    if (const auto* zeError = dynamic_cast<const EZeError*>(&e))
        return zeError->message();
    return QString::fromLocal8Bit(e.what());
}

// A lookup list goes into the text of a statement: every item must be a plain column name.
void checkLookupFieldNames(const QString& fields)
{
    // Blanks are trimmed for the check alone: "city, zip" passes and goes into the SELECT with its
    // blank.
    for (const QString& item : fields.split(u',')) {
        if (!IsValidSqlName(item.trimmed()))
            throw EZeError(SafeFormat(LoadResString(rsStoreFieldBadName), {item.trimmed()}));
    }
}

}  // namespace

TContactDB::TContactDB(QObject* owner)
    : TAdaptableDatabase(dbcatContact, owner)
{
    Connection().SetTag(4);
    SetFieldAttrsTableName(QStringLiteral("contactfld"));
    SetContentTypeCaption(LoadResString(rsContactContacts));

    m_queryContact = std::make_unique<TFDQueryMaster>(this);
    // No row meets this condition, so the query has a valid statement from the start without
    // naming any contact.
    m_queryContact->SetSQL(QStringLiteral("SELECT * FROM contact  WHERE (1=2)"));
    TFDQueryMaster& query = *m_queryContact;
    // The handlers capture this; the object owns the query and frees it in its destructor, so they
    // do not outlive it.
    query.AfterInsert = [this](TDataSet& d) { QueryContactAfterInsert(d); };
    query.AfterEdit = [this](TDataSet& d) { QueryContactAfterEdit(d); };
    query.BeforePost = [this](TDataSet& d) { QueryContactBeforePost(d); };
    query.AfterPost = [this](TDataSet& d) { QueryContactAfterPost(d); };
    query.BeforeDelete = [this](TDataSet& d) { QueryContactBeforeDelete(d); };
    query.AfterDelete = [this](TDataSet& d) { QueryContactAfterDelete(d); };
    query.OnDeleteError = [this](TDataSet&, EDatabaseError&, TDataAction&) { QueryContactDeleteError(); };

    m_queryContactLookup = CreateFDQuery();
    m_dataSourceLookup = std::make_unique<TDataSource>();
    m_dataSourceLookup->SetDataSet(m_queryContactLookup.get());
}

// An exception leaving a destructor would end the program, so it stops here. Close runs while both
// queries still exist, and the data source goes before the lookup query it points to. If Close
// raises, the members' own destruction keeps that order, because the data source is declared after
// the query.
TContactDB::~TContactDB()
{
    try {
        Close();
        m_queryContact.reset();
        m_dataSourceLookup.reset();
        m_queryContactLookup.reset();
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("TContactDB.Destroy: ") + messageOf(e));
    }
}

quint8 TContactDB::ReadDBVersion()
{
    const QString option = ReadOption(QStringLiteral("DBVersion"));
    bool ok = false;
    const int version = option.toInt(&ok);
    // The range is checked before the cast because quint8 keeps only the low eight bits: 300 would
    // come back as 44. An empty option fails toInt and raises as well.
    if (!ok || version < 0 || version > 255)
        throw EZeError(SafeFormat(LoadResString(rsNoInteger), {option}));
    return quint8(version);
}

void TContactDB::Open()
{
    const WaitCursor wait;
    TAdaptableDatabase::Open();
    // SearchContacts adds pinned records to its condition, so they are cleared first; otherwise
    // the search below could return rows in spite of (1=2).
    m_queryContact->RemoveFixedRecord(QStringLiteral("-2"));
    CreateFieldAttrs();
    SearchContacts(QStringLiteral(" WHERE (1=2)"));
    // Needs the connection made above. If no list was set before the first Open, the empty text
    // selects "matchcode" and "contactguid,matchcode" is stored; a later Open reuses the stored
    // list.
    SetLookupFields(m_lookupFields);
}

void TContactDB::EndDBImport()
{
    TAdaptableDatabase::EndDBImport();
    // While an import still counts as running after the inherited call, the phrase list and the
    // lookup query are left for the call that really ends it.
    if (DBImportRunning())
        return;
    // The import wrote phrases past the cache: it is read again when next asked for.
    SetRecognitionPhrasesLoaded(false);
    // AddContact does not refresh the lookup query during an import, so this one refresh makes up
    // for all of its contacts.
    if (m_queryContactLookup->Active())
        m_queryContactLookup->Refresh();
}

void TContactDB::SearchLayoutFile()
{
    const QString layouts = GetLayoutsDir();
    // completeBaseName cuts at the last dot only: "sales.old.db" looks for "sales.old.crmlay". The
    // folder text is joined without a separator and so has to end with one.
    const QString own = layouts + QFileInfo(DBFileName()).completeBaseName() + QStringLiteral(".crmlay");
    const QString common = layouts + QStringLiteral("Layout.crmlay");
    if (QFileInfo::exists(own))
        SetLayoutFileName(own);
    else if (QFileInfo::exists(common))
        SetLayoutFileName(common);
    else
        SetLayoutFileName(ProcessIdentity().ProgramPath + QStringLiteral("default.crmlay"));
}

bool TContactDB::FieldClass::IsStandardField(const QString& fieldName)
{
    return standardFields().contains(fieldName, Qt::CaseInsensitive);
}

bool TContactDB::FieldClass::IsReadonlyField(const QString& fieldName)
{
    return fieldName.compare(kContactGuid, Qt::CaseInsensitive) == 0 ||
           fieldName.compare(QStringLiteral("createdate"), Qt::CaseInsensitive) == 0;
}

bool TContactDB::FieldClass::IsTemplateField(const QString& fieldName)
{
    // The key identifies one contact, so a template or copy must not carry it over to another.
    return fieldName.compare(kContactGuid, Qt::CaseInsensitive) != 0;
}

bool TContactDB::FieldClass::IsCopyableField(const QString& fieldName)
{
    return IsTemplateField(fieldName);
}

QUuid TContactDB::CurrContactGuid() const
{
    if (!m_queryContact->Active() || m_queryContact->IsEmpty())
        return {};
    return m_queryContact->FieldByName(kContactGuid).AsGuid();
}

bool TContactDB::AllowUserToEditCurrContact()
{
    // The handler reports through this variable. Without a handler nothing is barred, and the
    // read-only mode alone decides.
    bool barred = false;
    if (OnGetActionProtect)
        OnGetActionProtect(this, QStringLiteral("ActContactEditDB"), barred);
    return !barred && !ReadOnlyMode();
}

int TContactDB::ContactCountTotal()
{
    return CountRecordsByKey(Connection(), kContactTable, {}, {});
}

void TContactDB::ExecuteQueryContact(const QString& sql)
{
    m_queryContact->Close();
    if (BeforeExecuteQuery)
        BeforeExecuteQuery(this, m_queryContact.get(), semOpen);
    try {
        m_queryContact->Open(sql);
    } catch (...) {
        // Listeners thus get the closing call for a failed opening too. The call for success
        // stands outside the try, so a hook that raises there is not run a second time.
        if (AfterExecuteQuery)
            AfterExecuteQuery(this, m_queryContact.get(), semOpen);
        throw;
    }
    if (AfterExecuteQuery)
        AfterExecuteQuery(this, m_queryContact.get(), semOpen);
}

void TContactDB::SearchContacts(const QString& where)
{
    ExecuteQueryContact(QStringLiteral("SELECT * FROM contact ") + m_queryContact->AddFixedRecordsToWhere(where));
}

bool TContactDB::LocateContactByGuid(const QUuid& guid)
{
    try {
        // CurrContactGuid is the null GUID also when there is no current row.
        if (CurrContactGuid() == guid && !guid.isNull())
            return true;
        return m_queryContact->Locate(kContactGuid, GuidToText(guid));
    } catch (const std::exception&) {
        WriteErrorLog(QStringLiteral("Exception LocateContactByGuid, GUID=") + GuidToText(guid));
        return false;
    }
}

bool TContactDB::FindContactByGuid(const QUuid& guid, bool isRequired)
{
    if (LocateContactByGuid(guid))
        return true;
    // An unfiltered result held every contact when it was read, so asking again is worthwhile only
    // for a required one, such as a row added since.
    if (!isRequired && !QueryIsFiltered(*m_queryContact))
        return false;
    // The condition comes from the statement last run, so contacts found this way stay in the
    // result of later calls. AND binds tighter than OR, so "WHERE a AND b OR guid" keeps the old
    // matches and adds the contact. With no condition to join, the GUID becomes the whole
    // condition.
    const QString where = GetWhereClause(m_queryContact->SQL());
    QString condition = where.isEmpty() ? QStringLiteral("WHERE ") : where + QStringLiteral(" OR ");
    condition += u' ' + FormatGuidSearchStr(kContactGuid, GuidToText(guid));
    SearchContacts(condition);
    return LocateContactByGuid(guid);
}

QString TContactDB::MatchCodeByGuid(const QUuid& guid)
{
    try {
        // A query of its own leaves the current row of the contact query where it is.
        TFDQuery query(&Connection());
        query.SetSQL(QStringLiteral("SELECT %1 FROM %2 WHERE %3=:parGuid")
                         .arg(QStringLiteral("matchcode"), kContactTable, kContactGuid));
        TFDParam& param = query.ParamByName(QStringLiteral("parGuid"));
        param.SetDataType(GuidType());
        param.SetValue(GuidToText(guid));
        query.Open();
        return query.Eof() ? QString() : query.Fields(0).AsString();
    } catch (const std::exception&) {
        return {};
    }
}

void TContactDB::SetLookupFields(const QString& fields)
{
    const QString list = fields.isEmpty() ? QStringLiteral("matchcode") : fields;
    try {
        if (list == m_lookupFields && m_queryContactLookup->Active())
            return;
        checkLookupFieldNames(list);
        QString lookupFields = list;
        // The added commas let the key match as a whole item at either end of the list:
        // "matchcode,contactguid" becomes ",matchcode,contactguid," and gets no prefix, while
        // "mycontactguid" does not count as the key.
        const QString framed = u',' + list.toLower() + u',';
        if (!framed.contains(QStringLiteral(",contactguid,")))
            lookupFields.prepend(QStringLiteral("contactguid,"));
        if (GetConnected())
            m_queryContactLookup->Open(QStringLiteral("SELECT %1 FROM %2").arg(lookupFields, kContactTable));
        // Stored only after the query has opened, so a failure above leaves the former list in
        // place for the next Open.
        m_lookupFields = lookupFields;
    } catch (const std::exception& e) {
        m_queryContactLookup->Close();
        MessageDlgTitled(nullptr, LoadResString(rsContactDataField) + u' ' + kContactGuid, messageOf(e),
                         TMsgDlgType::mtError, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kLookupFieldsHelpContext,
                         TMsgDlgBtn::mbOK);
    }
}

void TContactDB::WriteProtocol(const QUuid& contactGuid, const QString& text, TJournalType type, bool important,
                               const QString& hash, const QDateTime& date)
{
    HistoryWriter().WriteProtocol(contactGuid, text, type, important, hash, date);
}

}  // namespace zv
