#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "database/field_attr.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

namespace zv {

class TAdaptableDatabase;
class TDataSet;
class TFDConnection;

ZV_RESTEXT(rsFieldListSwitchFailed, "Fehler beim Umschalten lokale/globale Liste");
ZV_RESTEXT(rsFieldListLayoutUpdateFailed, "Fehler beim Aktualisieren der Layoutdatei \"%s\".");
ZV_RESTEXT(rsFieldListSaveFailed, "Fehler beim Speichern von \"%0:s\" in Tabelle \"%1:s\".");
ZV_RESTEXT(rsFieldListDefaultsFailed, "Fehler bei Übernahme der Feld-Vorgabewerte.");
ZV_RESTEXT(rsFieldListDeletePickList, "Soll auch die Auswahlliste gelöscht werden?");

// The values of one row of a field table, as WriteFieldDefRecord writes them.
struct TFieldDefValues {
    QString FieldName;
    QString Caption;
    QString Syntax;
    QString Comment;
    bool AllowEmpty = true;
    bool ShowInSearchMenu = false;
    bool UniqueVal = false;
    TDbEditStyle EditStyle = dbesEdit;
    QString StyleEx;
    bool MultiSelect = false;
    bool UpdateList = false;
    bool GlobalList = false;
    QString ValNew;
    QString ValEdit;
    QString SecureVisible;
    QString SecureEditable;
    int CharCase = ecNormal;
};

// One row of a built-in table of standard field definitions (an archive's, a contact
// database's): constant data that StandardFieldDefValues turns into the values of a row.
struct TStandardFieldDef {
    const char* fieldName;
    const char* caption;
    TDbEditStyle editStyle;
    bool allowEmpty;
    bool showInSearchMenu;
    bool uniqueVal;
    bool updateList;
    bool globalList;
    bool hidden;    // "secvisible" "(Nobody)": nobody sees the field
    bool readOnly;  // "seceditable" "(Nobody)": nobody edits the field
    const char* valNew = "";
    const char* syntax = "";  // column "filepath"
};

// The row's values; the columns the row does not name are empty or false.
TFieldDefValues StandardFieldDefValues(const TStandardFieldDef& row);

// The field definitions of one adaptable database, in the order of its field table, with the
// definitions added later at the end. Reads and writes the field table.
class TFieldAttrs {
public:
    // Reads the owner's field table at once. Database errors (a missing table or column) pass on.
    explicit TFieldAttrs(TFieldAttrsOwner* owner);
    ~TFieldAttrs();
    TFieldAttrs(const TFieldAttrs&) = delete;
    TFieldAttrs& operator=(const TFieldAttrs&) = delete;

    int Count() const { return static_cast<int>(m_fields.size()); }
    // The definition at the position; raises EZeError outside 0 .. Count-1.
    TFieldAttr& Items(int index) const;
    TFieldAttr& operator[](int index) const { return Items(index); }
    // The lower-case field names in list order.
    const QStringList& FieldNameList() const { return m_fieldNames; }
    // The definition of "project", or null.
    TFieldAttr* ProjectField() const { return m_projectField; }

    // Position of the name (without case); -1 when absent.
    int GetDBFieldIndex(const QString& fieldName) const;
    // The definition of the name (without case), or null.
    TFieldAttr* GetDBFieldByName(const QString& fieldName) const;
    // By name, else the first definition whose caption equals the text (ASCII letters without
    // case), or null.
    TFieldAttr* GetDBFieldByNameOrCaption(const QString& fieldNameOrCaption) const;
    // The caption of the definition; the name itself when there is none.
    QString GetDBFieldCaption(const QString& fieldName) const;
    // One line per (visible, unless ignoreVisible) definition: the format filled with name and
    // caption. Raises EZeError for a format that asks for more.
    void GetFieldListFmt(QStringList& list, const QString& format, bool ignoreVisible) const;
    bool IsMultiSelectField(const QString& fieldName) const;

    // Reads the field table into the list (emptied first; IDs keep counting).
    void LoadFromDBTable();
    // Appends a definition; with a connection also writes its row. A failing statement passes
    // on after the definition was added.
    TFieldAttr& AddDBField(const TFieldDefValues& values, TFDConnection* addToFldTable,
                           TStringListSortOrder sortOrder = slsoAscend);
    // Changes the definition at the position: its pick-list store when switched between global
    // and local, its row (found under the old name) and the layout file on a rename.
    void EditDBField(int objIndex, const TFieldDefValues& values, TFDConnection* editInFldTable);
    // Removes the definition; with deleteFromDB also its row and, when the user agrees, its
    // local pick list (failures go to the error log).
    void DeleteDBField(const QString& fieldName, bool deleteFromDB);
    // Replaces the whole field table reached through the connection by the list, in one
    // transaction; a failure rolls back and is shown, or with raiseErrors passed on (as an
    // EZeError with the same text) for a caller that must not go on without the table.
    void SaveToDBTable(TFDConnection& connection, bool raiseErrors = false);
    // Applies the default, forced values and letter case of every definition to the current
    // record; failures are collected and shown once.
    void SetDefaultValues(TDataSet& dataSet, bool isNew);
    // LoadPickItems for every editable list, or for every file list.
    void LoadPickListItems();
    void UpdateFileListPickItems();

    // Writes one field-table row: an UPDATE of the row whose lower-case name is the old name
    // (the field name when empty), else an INSERT. Database errors pass on.
    static void WriteFieldDefRecord(TFDConnection& connection, const QString& tableName, const QString& oldFieldName,
                                    const TFieldDefValues& values);

private:
    void switchListStore(TFieldAttr& field);
    void renameInLayoutFile(const QString& oldName, const QString& newName);

    TFieldAttrsOwner* m_owner;
    QStringList m_fieldNames;
    std::vector<std::unique_ptr<TFieldAttr>> m_fields;
    int m_nextFieldID = 0;
    TFieldAttr* m_projectField = nullptr;
};

}  // namespace zv
