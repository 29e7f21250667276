#pragma once

#include <memory>
#include <vector>

#include <QSet>
#include <QString>
#include <QStringList>

#include "database/pick_item_ex.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"
#include "foundation/text_helpers.h"

namespace zv {

class TAdaptableDatabase;
class TFDConnection;
class TFieldAttr;

// What a field list and its definitions need of the database that owns them. The adaptable
// database implements it; declaring it here keeps the field units below the database class.
class TFieldAttrsOwner {
public:
    virtual bool IsReadonlyField(const QString& fieldName) = 0;
    virtual bool IsArchiveDatabase() const = 0;
    virtual bool HasGoBDMode() const = 0;
    virtual const QString& FieldAttrsTableName() const = 0;
    virtual const QString& LayoutFileName() const = 0;
    // The connection the field table is read and written through.
    virtual TFDConnection& FieldAttrsConnection() = 0;
    // A table name as the statements of this database write it.
    virtual QString FieldAttrsQualifiedTableName(const QString& tableName) const = 0;
    // Expands the macro tokens of a default value or list syntax; false (result untouched) without
    // an expander.
    virtual bool ExpandFieldMacros(const QString& value, QString& expanded) = 0;
    // Expands the tokens of a record's own text. While a database import runs the text came from
    // outside and only the expander of outside texts, which never runs anything, may see it;
    // false (result untouched) without that expander.
    virtual bool ExpandRecordText(const QString& value, QString& expanded) = 0;
    // Raises the owner's event after a definition's pick list changed.
    virtual void FieldPickListChanged(TFieldAttr* field) = 0;
    // The database itself, for the pick-list code that works with its tables and events.
    virtual TAdaptableDatabase* AdaptableDatabase() = 0;

protected:
    ~TFieldAttrsOwner() = default;
};

ZV_RESTEXT(rsFieldIsMandatory, "Das Feld \"%s\" ist ein Pflichtfeld. Geben Sie bitte die entsprechenden Daten ein.");
ZV_RESTEXT(rsDocManagement, "Dokumentenmanagement");
ZV_RESTEXT(rsPickListName, "Auswahlliste");
ZV_RESTEXT(rsPickListValue, "Wert");
ZV_RESTEXT(rsPickListBadFileMask, "fehlerhafte Dateimaske");
ZV_RESTEXT(rsPickListLoading, "Lade %s...");
ZV_RESTEXT(rsPickListChangedMeanwhile, "Die Auswahlliste \"%s\" wurde zwischenzeitlich aktualisiert.");
ZV_RESTEXT(rsPickListClickOkToRepeat, "Klicken Sie bitte auf OK, um den Vorgang zu wiederholen.");
ZV_RESTEXT(rsPickListLocked,
           "Die Auswahlliste \"%s\" wird gerade an einem anderen Arbeitsplatz gespeichert. Versuchen Sie es bitte "
           "später noch einmal.");
ZV_RESTEXT(rsPickListNotWritten, "Die Auswahlliste \"%s\" konnte nicht gespeichert werden.");
ZV_RESTEXT(rsPickListIndexOutOfRange, "Listenindex überschreitet das Maximum (%d).");
ZV_RESTEXT(rsOutlookNotAvailable, "Outlook ist auf diesem System nicht verfügbar.");
ZV_RESTEXT(rsContactSourceMissing, "Die Kontaktquelle ist auf diesem System nicht verfügbar.");
ZV_RESTEXT(rsInvalidEditStyle, "Enwickler: Invalid TDbEditStyle in zelayout.GetEditStyleDescription");

// Letter case a field forces on its values (the ordinal is stored in "zecase").
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
// The letter case of a stored ordinal; ecNormal for an unknown one.
TEditCharCase CharCaseFromOrdinal(int ordinal);

// The description of an edit style ("Eingabefeld mit Liste"). Raises EZeError
// "Enwickler: Invalid TDbEditStyle in zelayout.GetEditStyleDescription" for a style that has
// none (dbesContactsEx) and for a value outside the enumeration.
QString EditStyleDescription(TDbEditStyle style);

// Styles that show a pick list, and those whose pick list is a tree.
bool HasPickListStyle(TDbEditStyle style);
bool HasPickListTreeStyle(TDbEditStyle style);

// The caption a stored caption stands for: a "{resstr:...}" token in the current language,
// anything else unchanged.
QString ResolveResStrCaption(const QString& caption);

// The token that stands for a standard column's caption in the current language
// ("Schlüssel" -> "{resstr:rsdfcDocID}"); other captions unchanged.
QString StandardCaptionToken(const QString& caption);

// The entries of a pick list, each the line's text and, for an entry with display properties,
// its item. The list changes its items; the controls that show the list share them (see
// TPickEntryList), so an item outlives the list's changes until no control shows it any more.
// Texts compare without case.
class TPickItems : public TPickEntryList<TPickItemEx> {
public:
    void SetString(int index, const QString& text) { m_entries.at(static_cast<size_t>(index)).text = text; }
    void SetObject(int index, std::shared_ptr<TPickItemEx> item)
    {
        m_entries.at(static_cast<size_t>(index)).item = std::move(item);
    }
    void Add(const QString& text, std::shared_ptr<TPickItemEx> item = {});
    void Insert(int index, const QString& text, std::shared_ptr<TPickItemEx> item = {});
    // A deep copy (items copied).
    TPickItems Clone() const;
    // Sorts by the locale without case, or in path order (parents before their children).
    void Sort(bool pathOrder);
};

// The definition of one index field of an adaptable database: one row of its field table, with
// the field's pick list. Created, held and freed by the database's field list.
class TFieldAttr {
public:
    int ID = 0;
    QString Name;       // "ZeDBField_" + FieldName
    QString FieldName;  // always lower case
    QString Comment;
    bool AllowEmpty = true;
    bool UniqueVal = false;
    bool ShowInSearchMenu = false;
    TDbEditStyle EditStyle = dbesEdit;
    QString StyleEx;
    bool MultiSelect = false;
    bool UpdateList = false;
    TPickItems PickItems;
    bool ExtendedItems = false;
    QString Syntax;
    QString ValNew;
    QString ValEdit;
    bool IsGlobalList = false;

    // Builds the definition from a row's values and loads its pick list when its style has one.
    // Database errors while a local list is read pass on.
    TFieldAttr(TFieldAttrsOwner* owner, int id, const QString& fieldName, const QString& caption,
               const QString& syntax, const QString& comment, bool allowEmpty, bool showInSearchMenu,
               bool multiSelect, bool updateList, bool globalList, bool uniqueVal, TDbEditStyle editStyle,
               const QString& styleEx, const QString& valNew, const QString& valEdit, const QString& secureVisible,
               const QString& secureEditable, int charCase, TStringListSortOrder sortOrder);
    ~TFieldAttr();
    TFieldAttr(const TFieldAttr&) = delete;
    TFieldAttr& operator=(const TFieldAttr&) = delete;

    TFieldAttrsOwner* Owner() const { return m_owner; }
    // The stored caption (plain text or token).
    const QString& StoredCaption() const { return m_caption; }
    TEditCharCase CharCase() const { return m_charCase; }
    bool Visible() const { return m_visible; }
    bool ReadOnly() const { return m_readOnly; }
    bool ReadOnlyInGrid() const { return m_readOnlyInGrid; }
    const QString& SecureVisibleValue() const { return m_secureVisible; }
    const QString& SecureEditableValue() const { return m_secureEditable; }
    TStringListSortOrder SortOrder() const { return m_sortOrder; }
    void SetSortOrder(TStringListSortOrder order) { m_sortOrder = order; }

    // The caption to show, tokens resolved.
    QString GetCaption() const;
    // The description of the edit style. Raises EZeError for dbesContactsEx.
    QString GetEditStyleDescription() const;
    bool HasPickListStyle() const { return zv::HasPickListStyle(EditStyle); }
    bool HasPickListTreeStyle() const { return zv::HasPickListTreeStyle(EditStyle); }
    // A list the program stores and users edit: a combo or tree style and no field whose list
    // comes from elsewhere.
    bool HasEditablePickList() const;
    // One attribute for the macro language ("caption", "pickitems", "pickitemsfilename",
    // "filepath"; exact case); empty for any other name.
    QString GetValueForZeAPI(const QString& valueName, const QString& param) const;
    // The file of the field's global list: the common files folder + field name + ".itm".
    QString GlobalListFileName() const;

    // ---- pick list

    // Rebuilds PickItems from the file, or without one from the list's store (global file,
    // row of "itemlists", or the generated source). A bad extended line is shown and kept as
    // plain text. Errors of a named file and of the database pass on.
    void LoadPickItems(const QString& fileName = {});
    // Stores PickItems into the file, or without one into the global file (after a backup) or
    // the row of "itemlists", under the list's lock. Errors pass on.
    void SavePickItems(const QString& fileName = {});
    // Empties the list and clears ExtendedItems.
    void ClearPickItems();
    // The item of the entry equal to the value (without case); null for none or a plain entry.
    TPickItemEx* GetPickItemEx(const QString& value) const;
    // Adds an entry to an editable list; true when added. With updateChanges the store is
    // locked, the list reloaded, the entry added and the list saved before the lock is released.
    // A present entry gives false, with the message "... ist bereits vorhanden." when asked.
    bool PickListAddItem(const QString& item, bool updateChanges, const TPickItemEx* itemExTemplate,
                         bool messageExists);
    // Renames the entry at the position and, in a tree, its descendants. With updateChanges the
    // store is locked and the list reloaded from it, the caller's entries that were not saved yet
    // are added again, and the renamed list is saved; when someone else changed the entry in the
    // store since it was read, nothing is changed, AfterPickListChanged fires and EZeError says so.
    void PickListEditItem(int absoluteIndex, const QString& newText, bool updateChanges);
    // The first entry matching the text (or one of its properties); empty when none.
    QString PickListFindItem(const QString& searchFor, TSearchMode searchMode, bool searchDescription,
                             const QString& returnProperty) const;
    // Fires the owner's AfterPickListChanged.
    void DoAfterPickListChanged();

private:
    friend class TFieldAttrs;
    class StoreLock;

    QStringList readStoredLines();
    void writeStoredLines(const QStringList& lines);
    void parseLines(const QStringList& lines);
    QStringList buildStoredLines();
    void loadGeneratedFileList();
    void loadContactList();
    void loadApplicationList();
    void rememberStoredTexts();
    void reapplyUnsaved(TPickItems unsaved);

    TFieldAttrsOwner* m_owner;
    // The texts (case-folded) of the entries last read from or written to the list's store: an
    // entry outside it was added by the caller and is not saved yet.
    QSet<QString> m_storedTexts;
    QString m_caption;
    TEditCharCase m_charCase = ecNormal;
    TStringListSortOrder m_sortOrder = slsoAscend;
    bool m_visible = true;
    bool m_readOnly = false;
    bool m_readOnlyInGrid = false;
    QString m_secureVisible;
    QString m_secureEditable;
};

// Whether the archive in audit-proof mode keeps the field's value as part of a revision.
bool IsRevisionField(const QString& fieldName);

}  // namespace zv
