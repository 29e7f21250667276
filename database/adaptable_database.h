#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>
#include <QUuid>

#include "database/custom_ze_database.h"
#include "database/dataaccess/dataset.h"
#include "database/field_attr.h"
#include "database/history_writer.h"
#include "foundation/colour_text.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

namespace zv {

class TAdaptableDatabase;
class TFieldAttr;
class TFieldAttrs;
class TPickItems;

ZV_RESTEXT(rsApplDatabaseNotAssigned, "Anwendungsdatenbank ist nicht zugewiesen");
ZV_RESTEXT(rsDbFieldNotFound, "Das Datenbankfeld \"%s\" wurde nicht gefunden.");

// Raised after a field's pick list changed.
using TZeDBFieldNotifyEvent = std::function<void(TAdaptableDatabase* sender, TFieldAttr* field)>;

// What an adaptable database needs of the application database: registration in its list of
// databases and the name lists some pick lists are taken from. The application database
// implements it.
class IApplDatabase {
public:
    virtual ~IApplDatabase() = default;
    virtual bool GetConnected() const = 0;
    // Enters or updates the database in "dblist". May raise; the caller reports the failure.
    virtual void RegisterDatabase(TAdaptableDatabase& database) = 0;
    virtual QStringList UserNameList() const = 0;
    virtual QStringList ApplNameList() const = 0;
    virtual QStringList TemplateList() const = 0;
};

// The source of the system's contact folder (vCard files) for pick lists of contacts: fills the
// list with one line per contact in the entry format, in the store's order. May raise.
using TContactListSource = std::function<void(const QString& entryFormat, QStringList& items)>;
// Installs the source and returns the previous one; without one such lists fail with a message.
TContactListSource InstallContactListSource(TContactListSource source);
const TContactListSource& ContactListSource();

// The base of the databases whose records carry user-defined index fields (archives, contact
// databases): the field definitions from the field table, the locally stored pick lists, the
// registration in the application database and the layout file of the field panels.
class TAdaptableDatabase : public TCustomZeDatabase, public TFieldAttrsOwner {
public:
    ~TAdaptableDatabase() override;

    IApplDatabase* ApplDatabase() const { return m_applDatabase; }
    // Must be set before Open; not owned.
    void SetApplDatabase(IApplDatabase* applDatabase) { m_applDatabase = applDatabase; }
    // The field definitions of the open database; null when closed.
    TFieldAttrs* FieldAttrs() const { return m_fieldAttrs.get(); }
    // The writer of this database's protocol, on its connection.
    THistoryWriter& HistoryWriter() { return *m_historyWriter; }
    // The protocol of one record, opened by SelectProtocol.
    TFDQuery& QueryHistory() { return *m_queryHistory; }
    // "itemlists", the table of local pick lists.
    TFDTable& TableItemLists() { return *m_tableItemLists; }
    const QString& FieldAttrsTableName() const override { return m_fieldAttrsTableName; }
    const QString& ContentTypeCaption() const { return m_contentTypeCaption; }
    const QString& LayoutFileName() const override { return m_layoutFileName; }
    // The database file's name without folder; empty when closed.
    const QString& Caption() const { return m_caption; }

    // The cache of recognition phrases (sorted, no duplicates) and whether it has been filled
    // since the last Open.
    QStringList& RecognitionPhrasesCache() { return m_recognitionPhrases; }
    bool RecognitionPhrasesLoaded() const { return m_recognitionPhrasesLoaded; }
    void SetRecognitionPhrasesLoaded(bool loaded) { m_recognitionPhrasesLoaded = loaded; }

    TZeDBFieldNotifyEvent AfterPickListChanged;

    // Raises EDeveloperError "Entwickler: Anwendungsdatenbank ist nicht zugewiesen" before anything
    // is opened when no application database is set; then opens the base, sets the caption,
    // registers the database (a failure is reported, not raised), searches the layout file and
    // drops the field definitions and the phrase cache. Subclasses load new definitions after.
    void Open() override;
    // Disconnects; clears caption, phrase cache and field definitions.
    void Close() override;

    // Writes an important protocol entry of the database as a whole (record key: the all-zero
    // GUID), now, with the default user and program version and a fresh digest.
    void DBWriteProtocol(const QString& text, TJournalType type);
    // Opens QueryHistory on the protocol entries of the record, newest first. Database errors
    // pass on.
    void SelectProtocol(const QUuid& foreignKey);
    // The same for an integer key (the GUID whose first part is the key).
    void SelectProtocol(int foreignKey);
    // The condition for the user's search text on the field (empty without a field); a field
    // without a definition is searched as not multi-select. With addAnd " AND " follows a
    // condition.
    QString CreateSearchStrForField(const TField* field, const QString& text, bool ignoreFalseBoolean, bool addAnd);

    // Adds every non-empty value of the record's fields whose definition asks for it to the
    // field's pick list (saved). True when some value was added.
    bool UpdatePickListsFromRecord(TDataSet& dataSet);
    // The field's pick list and its extended flag; null (and one error-log line) when the field
    // has no definition.
    TPickItems* GetPickListItems(const QString& fieldName, bool& extendedItems);
    // The status of the first field (in definition order) whose current value selects a pick
    // item with a positive status; its back colour goes to `color`. 0 when none.
    int CurrRecordHighestPickItemExStatus(TColor& color);

    // Creates the field table and "itemlists". Database errors pass on.
    void CreateFieldAttrsTable();
    void CreateItemListsTable();
    // "DELETE FROM table WHERE column=:parInt".
    void DeleteRowsByIntKey(const QString& tableName, const QString& columnName, int value);

    // True unless the field is one of the database's built-in columns.
    virtual bool AllowDeleteField(const QString& fieldName) { return !IsStandardField(fieldName); }
    // Finds the layout file of the field panels and sets LayoutFileName.
    virtual void SearchLayoutFile() = 0;
    virtual bool IsStandardField(const QString& fieldName) = 0;
    bool IsReadonlyField(const QString& fieldName) override = 0;
    virtual bool IsTemplateField(const QString& fieldName) = 0;
    virtual bool IsCopyableField(const QString& fieldName) = 0;

    // ---- what the archive adds for the field definitions

    // An archive: its application-database pick lists and always-visible columns apply.
    bool IsArchiveDatabase() const override { return false; }
    // The archive runs in audit-proof mode.
    bool HasGoBDMode() const override { return false; }

    // ---- what the field list reaches of its database ----
    TFDConnection& FieldAttrsConnection() override { return Connection(); }
    QString FieldAttrsQualifiedTableName(const QString& tableName) const override
    {
        return FullyQualifiedTableName(tableName);
    }
    bool ExpandFieldMacros(const QString& value, QString& expanded) override;
    bool ExpandRecordText(const QString& value, QString& expanded) override;
    void FieldPickListChanged(TFieldAttr* field) override;
    TAdaptableDatabase* AdaptableDatabase() override { return this; }
    // The dataset holding the current record (the archive's document query, the contact
    // query); null for other databases.
    virtual TDataSet* CurrentRecordDataSet() { return nullptr; }

protected:
    explicit TAdaptableDatabase(TDatabaseCategory category, QObject* owner = nullptr);

    void SetFieldAttrsTableName(const QString& name) { m_fieldAttrsTableName = name; }
    void SetContentTypeCaption(const QString& caption) { m_contentTypeCaption = caption; }
    void SetLayoutFileName(const QString& fileName) { m_layoutFileName = fileName; }
    // Loads the field definitions from the field table (subclasses call it after Open).
    // Database errors pass on.
    void CreateFieldAttrs();
    // The protocol writer stores GUIDs as the connected engine does.
    void GuidTypeSet() override;

private:
    IApplDatabase* m_applDatabase = nullptr;
    std::unique_ptr<TFieldAttrs> m_fieldAttrs;
    std::unique_ptr<THistoryWriter> m_historyWriter;
    std::unique_ptr<TFDQuery> m_queryHistory;
    std::unique_ptr<TFDTable> m_tableItemLists;
    QString m_fieldAttrsTableName;
    QString m_contentTypeCaption;
    QString m_layoutFileName;
    QString m_caption;
    QStringList m_recognitionPhrases;
    bool m_recognitionPhrasesLoaded = false;
};

}  // namespace zv
