#pragma once

#include <memory>
#include <optional>

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include "archive/contact_lookup.h"
#include "database/adaptable_database.h"
#include "database/dataaccess/data_source.h"
#include "database/dataaccess/dataset.h"
#include "database/module_links.h"
#include "database/query_master.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

namespace zv {

class TApplDatabase;

ZV_RESTEXT(rsContactContacts, "Kontakte");
ZV_RESTEXT(rsContactCreated, "Kontakt erstellt");
ZV_RESTEXT(rsContactLastEvents, "Letzte Ereignisse");
ZV_RESTEXT(rsContactErased, "Kontakt endgültig gelöscht");
ZV_RESTEXT(rsContactDataField, "Datenfeld");
ZV_RESTEXT(rsContactEMail, "E-Mail");
ZV_RESTEXT(rsContactEMailCorrected, "%0:s wurde von \"%1:s\" in \"%2:s\" korrigiert.");

// The contact database: one object per open contact database over one connection. A contact is
// one row of "contact", keyed by the GUID column "contactguid"; documents and to-dos refer to
// contacts by that GUID. The object keeps the current contact search (the contact query, with
// pinned records), a light lookup list of all contacts for pick controls, the contacts'
// protocol in "history" and the phrase index "recognition" by which captured documents find
// their contact. The data module keeps one for the user interface; administration makes
// short-lived ones for new databases and imports. Main thread only.
class TContactDB : public TAdaptableDatabase, public IModuleContactDB, public IContactLookupFields {
public:
    // Closed; the lookup list empty, the contact query on "SELECT * FROM contact  WHERE (1=2)".
    explicit TContactDB(QObject* owner = nullptr);
    // Closes the database, then frees the queries; a failure while freeing is written to the
    // error log as "TContactDB.Destroy" and does not stop the destruction.
    ~TContactDB() override;

    // The application database whose to-dos of a deleted contact go with it; not owned, may be
    // null.
    TApplDatabase* ApplDB() const { return m_applDB; }
    void SetApplDB(TApplDatabase* applDB) { m_applDB = applDB; }

    // ---- queries

    // The current contact search, with pinned records.
    TFDQueryMaster& QueryContact() override { return *m_queryContact; }
    TDataSet* CurrentRecordDataSet() override { return m_queryContact.get(); }
    // The lookup list of all contacts (the columns of LookupFields).
    TDataSource& DataSourceLookup() { return *m_dataSourceLookup; }
    // The comma list the lookup query selects, "contactguid," in front unless the list names the
    // key between two commas.
    const QString& LookupFields() const { return m_lookupFields; }

    // ---- state

    // "contactguid" of the contact query's current row; the null GUID on a closed query or an
    // empty result.
    QUuid CurrContactGuid() const;
    QUuid GetCurrContactGuid() const { return CurrContactGuid(); }
    // Whether the user may edit the current contact: OnGetActionProtect does not bar
    // "ActContactEditDB" and the database is not read-only.
    bool AllowUserToEditCurrContact();
    // The rows of "contact"; -1 when counting fails.
    int ContactCountTotal();

    // ---- lifecycle

    // Opens the database named by DBFileName: the inherited Open, the pinned records cleared,
    // the field definitions loaded, the contact query open and empty, the lookup query open on
    // every contact. Raises what the inherited Open raises (a DBVersion that is no whole number
    // among it).
    void Open() override;
    // Ends an import; afterwards the open lookup query is refreshed once.
    void EndDBImport() override;
    // The layout of the field panels: "<layouts>/<database name>.crmlay", else
    // "<layouts>/Layout.crmlay", else "<program folder>/default.crmlay" (whether it exists or not).
    void SearchLayoutFile() override;

    // ---- field classes: rules on a column name (compared without case)

    struct FieldClass {
        // The 25 columns every contact database has.
        static bool IsStandardField(const QString& fieldName);
        // "contactguid" and "createdate".
        static bool IsReadonlyField(const QString& fieldName);
        // Every column but "contactguid".
        static bool IsTemplateField(const QString& fieldName);
        static bool IsCopyableField(const QString& fieldName);
    };
    bool IsStandardField(const QString& fieldName) override { return FieldClass::IsStandardField(fieldName); }
    bool IsReadonlyField(const QString& fieldName) override { return FieldClass::IsReadonlyField(fieldName); }
    bool IsTemplateField(const QString& fieldName) override { return FieldClass::IsTemplateField(fieldName); }
    bool IsCopyableField(const QString& fieldName) override { return FieldClass::IsCopyableField(fieldName); }

    // ---- searching and locating

    // Closes the contact query and opens it with the text, between BeforeExecuteQuery and
    // AfterExecuteQuery (semOpen); AfterExecuteQuery runs also when opening fails, whose error
    // then passes on.
    void ExecuteQueryContact(const QString& sql);
    // "SELECT * FROM contact " + the condition (with its keyword WHERE; empty: every contact)
    // with the pinned records added.
    void SearchContacts(const QString& where);
    // Moves the contact query to the contact; true when it stands on it. Never raises: an error
    // gives false and the error-log line "Exception LocateContactByGuid, GUID={...}".
    bool LocateContactByGuid(const QUuid& guid);
    // Moves to the contact in the current result. When it is not there and the search is
    // filtered or the contact required, the search is widened by the contact's GUID (OR-joined
    // to the current condition). True when it is the current row. A contact missing from an
    // unfiltered result that is not required gives false without a query.
    bool FindContactByGuid(const QUuid& guid, bool isRequired);
    // "matchcode" of the contact; empty when there is none and on any error.
    QString MatchCodeByGuid(const QUuid& guid);

    // ---- lookup list

    // Opens the lookup query on the columns (empty: "matchcode"), "contactguid," put in front
    // unless ",contactguid," occurs in the lower-cased list between commas; nothing when the
    // list is the stored one and the query is open. Every item must be a plain SQL name once
    // trimmed. A list is stored only when it passes that check and its query opens (or the
    // database is not connected): any other list, and any failure of the query, shows the error
    // titled "Datenfeld contactguid" (help context 8000), keeps the list stored before and
    // leaves the lookup query closed; nothing raises.
    void SetLookupFields(const QString& fields) override;

    // ---- protocol

    // Hands the entry to the history writer with the contact's GUID as record key; an invalid
    // date means now.
    void WriteProtocol(const QUuid& contactGuid, const QString& text, TJournalType type, bool important,
                       const QString& hash = {}, const QDateTime& date = {});

    // ---- new database, seed records, import

    // Creates the database named by DBFileName with its six tables and the standard field
    // definitions (or, when the template's contact query is open, its columns and definitions);
    // with examples the own contact (when the installation has owner data) and the maker's
    // supplier contact. The creation entry is written and the database disconnected also after
    // a failed step, whose tables made before stay. False without a file name, when the empty
    // database could not be made (shown), or when a step failed: "Fehler beim Erstellen der
    // Tabelle "<step>".:" + line break + the cause is shown, nothing raised. Raises, before
    // anything is made, "Datenbank %s versucht sich selbst zu überschreiben." when the template
    // is the same file, "Der Feldname "<column>" der Vorlage <file> ist ungültig. …" for a
    // template column that is no plain SQL name, and the refusal of an MS Access file.
    bool CreateNewDatabase(TContactDB* templateDB, bool examples);
    // Appends the numbered sample contacts 1 to contactCount to the open database (none for 0
    // or less); they share one e-mail address, so only the first gets it as a phrase.
    void InsertTestData(int contactCount);
    // Copies every table but "dboption" and "contactfld" of the open source into this open
    // database, under a progress window whose cancel stops before the next table. Errors pass
    // on.
    void ImportDatabase(TContactDB& fromContactDB);

    // ---- new contacts, recognition phrases, salutations

    // Whether the new contact may be stored: no stored contact shares the phone, the e-mail
    // address, company and last name, company and post code, or street and post code (as LIKE
    // patterns, "str." and "straße"/"strasse" alike), or the user answers Yes to the dialog
    // "Duplikat?" describing the first one. True without a query when no condition has its
    // values. The city takes no part. Errors of the query pass on.
    bool VerifyNewContact(const QString& phone, const QString& email, const QString& company, const QString& lastname,
                          const QString& zip, const QString& city, const QString& street);
    // Inserts one contact from plain values (trimmed and cut to their columns, the e-mail
    // address to 40) without the contact query's events, enters its phrases, writes "Kontakt
    // erstellt" and returns its GUID (a new one for an empty guidStr). A guidStr that is no
    // GUID, the null GUID (it stands for "no contact"), and an error of the insert (an
    // existing GUID) raise before index and protocol are touched.
    QUuid AddContact(const QString& matchcode, const QString& lastName, const QString& middleName,
                     const QString& firstName, const QString& salut, const QString& honor, const QString& company,
                     const QString& url, const QString& country, const QString& region, const QString& street,
                     const QString& zip, const QString& city, const QString& mail, const QString& phone,
                     const QString& notes, const QString& recogn, const QString& guidStr);
    // The contact's phrases, one a line, from "recognition" and "email", each normalised (the
    // current row's unposted values when the contact query stands on it); empty for a contact
    // that does not exist.
    QString GetContactRecognitionText(const QUuid& contactGuid);
    // Enters the contact's phrases into "recognition": each line once, lower case, cut to 64
    // characters, lines under three characters skipped; the loaded phrase list takes them too.
    // A phrase that cannot be entered (another contact owns it) is added to errorList when
    // given, and the others are entered; nothing raises for a single phrase.
    void AddRecognitionIndex(const QUuid& contactGuid, QStringList* errorList);
    // Removes every phrase of the contact.
    void DeleteRecognitionIndex(const QUuid& contactGuid);
    // The contact owning the phrase (compared as given); the null GUID when none. Errors pass on.
    QUuid ContactFromRecognitionPhrase(const QString& phrase);
    // The greeting line or the name line of the contact at the dataset's current row (fields
    // "salut", "honorific", "firstname", "middlename", "lastname"; raises naming a missing one).
    // Greeting: "Sehr geehrter Herr"/"Sehr geehrte Frau" + honorific and last name for the
    // salutation "Herr"/"Frau" (without case), else "Sehr geehrte Damen und Herren". Name line:
    // honorific, first, middle and last name, with withSalut the salutation in front ("Herr"
    // as "Herrn"), blanks collapsed and trimmed.
    static QString FormatSalutation(TDataSet& dataSet, bool greetingLine, bool withSalut);

    // ---- the data module's view

    TAdaptableDatabase& Database() override { return *this; }
    TFDQuery& QueryHistory() override { return TAdaptableDatabase::QueryHistory(); }

protected:
    // The integer value of option "DBVersion"; raises the conversion error for any other text
    // and for a number outside 0..255.
    quint8 ReadDBVersion() override;

private:
    // Creation steps of a new database, each statement shown first in developer mode; engine
    // errors pass on. The contact table follows the template query when it is open.
    void CreateContactTable(TDataSet* templateQuery);
    void CreateRecognitionTable();
    void CreateDefaultContactFields();
    // -- private helpers of the schema

    // Handlers of the contact query.
    void QueryContactAfterInsert(TDataSet& dataSet);
    void QueryContactAfterEdit(TDataSet& dataSet);
    void QueryContactBeforePost(TDataSet& dataSet);
    void QueryContactAfterPost(TDataSet& dataSet);
    void QueryContactBeforeDelete(TDataSet& dataSet);
    void QueryContactAfterDelete(TDataSet& dataSet);
    void QueryContactDeleteError();
    // -- private helpers of new contacts

    TApplDatabase* m_applDB = nullptr;
    QString m_lookupFields;
    QString m_lastRemarkAfterEdit;
    bool m_contactIsNewRecord = false;
    std::unique_ptr<TFDQueryMaster> m_queryContact;
    std::unique_ptr<TFDQuery> m_queryContactLookup;
    std::unique_ptr<TDataSource> m_dataSourceLookup;
    QString m_recognitionPhrasesAfterEdit;
    // The transaction of a contact's delete, from BeforeDelete to AfterDelete or the delete's
    // error, and the contact it deletes.
    std::optional<OwnTransaction> m_deleteTransaction;
    QUuid m_deletedContactGuid;
};

}  // namespace zv
