#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "database/dataaccess/data_types.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

class QWidget;

namespace zv {

class ISecureUserRightsItemForm;
class TAdaptableDatabase;
class TArchiveDB;
class TFDQuery;
class TFieldAttr;
class TFieldStructureChanger;

// ---------------------------------------------------------------- texts

ZV_RESTEXT(rsFeCaption, "Felder definieren");
ZV_RESTEXT(rsFeDocumentArchive, "Dokumentenarchiv");
ZV_RESTEXT(rsFeContactDatabase, "Kontaktdatenbank");
ZV_RESTEXT(rsFeInvalidDB, "TFormEditFields.SetDatabase: invalid DB");
ZV_RESTEXT(rsFeAssignDatabase, "Entwickler: TFormEditFields.FDatabase vor FormShow zuweisen!");
ZV_RESTEXT(rsFeUnknownType, "Unbekannter Datentyp, führen Sie keine Änderungen an diesem Feld durch!");
ZV_RESTEXT(rsFeInvalidEditStyle, "Invalid Editstyle in ComboBoxStyle: ");
ZV_RESTEXT(rsFeDiscardChanges, "Änderungen verwerfen?");

// Captions of the controls that messages name.
ZV_RESTEXT(rsFeLabelCaption, "&Bezeichnung");
ZV_RESTEXT(rsFeLabelFormat, "&Format");
ZV_RESTEXT(rsFeLabelName, "&Feldname");
ZV_RESTEXT(rsFeLabelType, "Daten&typ");
ZV_RESTEXT(rsFeLabelSize, "Feld&größe");
ZV_RESTEXT(rsFeLabelValueEdit, "Oder Vorgabewert für neue und vorhandene Datensätze");
ZV_RESTEXT(rsFeNotAllowEmpty, "Eingabe erforderlich (&Pflichtfeld)");
ZV_RESTEXT(rsFePageSecure, "Sicher&heit");
ZV_RESTEXT(rsFeNew, "&Neu");
ZV_RESTEXT(rsFeHelp, "&Hilfe");
ZV_RESTEXT(rsFeHintHelp, "Hilfeüberblick");
ZV_RESTEXT(rsFeSearch, "%s suchen");
ZV_RESTEXT(rsFeDatabaseField, "Datenbankfeld");

// The submenus of the automatic fields and the caption texts of their items.
ZV_RESTEXT(rsFeAutoFileAttributes, "Felder für Dateiattribute");
ZV_RESTEXT(rsFeAutoMailAttributes, "Felder für E-Mail-Attribute");
ZV_RESTEXT(rsFeAutoOther, "Andere Automatikfelder");
ZV_RESTEXT(rsFeAutoFileOwner, "Dateibesitzer");
ZV_RESTEXT(rsFeAutoFileCreate, "Datei erstellt");
ZV_RESTEXT(rsFeAutoFileEdit, "Datei geändert");
ZV_RESTEXT(rsFeAutoLastAccess, "Letzter Dateizugriff");
ZV_RESTEXT(rsFeAutoFileSize, "Dateigröße");
ZV_RESTEXT(rsFeAutoPageCount, "Seiten");
ZV_RESTEXT(rsFeAutoWordCount, "Wörter");
ZV_RESTEXT(rsFeAutoFileProtected, "Geschützt");
ZV_RESTEXT(rsFeAutoMailTo, "An");
ZV_RESTEXT(rsFeAutoMailFrom, "Mail von");
ZV_RESTEXT(rsFeAutoMailAttachIco, "Anlage");
ZV_RESTEXT(rsFeAutoMailAttachList, "Anlagen");
ZV_RESTEXT(rsFeAutoMailMessageID, "Message-ID");
ZV_RESTEXT(rsFeAutoVersionCount, "Versionen");
ZV_RESTEXT(rsFeAutoFieldPresent, "Das Datenfeld \"%s\" ist bereits vorhanden.");

ZV_RESTEXT(rsFeTypeString, "Zeichenkette");
ZV_RESTEXT(rsFeTypeMemo, "Text (Memo)");
ZV_RESTEXT(rsFeTypeFmtMemo, "Formatierter Text");
ZV_RESTEXT(rsFeTypeInteger, "Ganzzahl");
ZV_RESTEXT(rsFeTypeFloat, "Fließkommazahl");
ZV_RESTEXT(rsFeTypeBoolean, "Logisch (Ja, Nein)");
ZV_RESTEXT(rsFeTypeGraphic, "Grafik");
ZV_RESTEXT(rsFeTypeDateTime, "Datum und Zeit");
ZV_RESTEXT(rsFeTypeGuid, "GUID");

// ---------------------------------------------------------------- the controls' state

// The entries of the type list, in their order.
enum TFieldTypeEntry { fteNone = -1, fteString, fteMemo, fteFmtMemo, fteInteger, fteFloat, fteBoolean, fteGraphic,
                       fteDateTime, fteGuid };

// The pages of the dialog.
enum class TFieldEditorPage { View, Properties, FieldValues, Security };

// The controls a check brings to the front.
enum class TFieldEditorControl { None, Caption, Name, Size, Type, ValueEdit, Format };

// Which control the user changed (for FieldPropChange).
enum class TFieldProp { Caption, Style, MultiSelect, Option, UniqueValue, Format, Name, Size, Comment, DefaultValue,
                        Rights };

// A check box: its mark and whether it can be used.
struct TCheckState {
    bool checked = false;
    bool enabled = true;
};

// What the dialog's controls show. The logic writes it; the form copies it to its widgets and
// writes the user's edits back before it calls the logic.
struct TFieldEditorControls {
    QStringList fieldList;
    int listIndex = -1;

    // page "Ansicht"
    QString caption;
    QStringList styles;
    int styleIndex = -1;
    int styleHelpContext = 0;
    TCheckState multiSelect, updChoiceList, globalList, searchMenu, notAllowEmpty, styleEx, uniqueValue;
    QString styleExCaption;
    QString styleExHint;
    QString format;
    bool formatEnabled = false;
    QString formatHint;
    int formatHelpContext = 0;

    // page "Eigenschaften"
    bool propertiesEnabled = true;  // every control of the page but the comment and the size
    QString name;
    int typeIndex = fteNone;
    QString size;
    bool sizeEnabled = true;
    QString comment;
    QString infoDefaultField;       // empty: hidden

    // page "Feldwerte"
    QString valNew;
    QString valEdit;
    bool defaultsEnabled = true;
    bool cantSetFieldValuesVisible = false;

    // page "Sicherheit"
    QString secureVisible;
    QString secureEditable;
    bool secureVisibleSettable = true;   // the labels follow these
    bool secureEditableSettable = true;
    bool secureVisibleEnabled = true;    // the buttons: settable, and a visibility dialog installed
    bool secureEditableEnabled = true;
    QString infoCantSetSecurity;    // empty: hidden
    bool linkFileNameEditableVisible = false;

    // buttons
    bool deleteEnabled = false;
    bool changesPending = false;    // apply and discard enabled, search disabled
    bool dbLoginVisible = false;
    bool devFieldSizeVisible = false;

    // The search's notice that nothing was found (shown once by the dialog, then cleared).
    QString searchNotFound;

    TFieldEditorPage page = TFieldEditorPage::View;
    TFieldEditorControl focus = TFieldEditorControl::None;
};

// One item of the automatic-field menu: the component's name, its caption text, the field it
// creates, the type entry and the size of a text.
struct TAutoFieldItem {
    const char* component;
    const ResText* caption;
    const char* fieldName;
    TFieldTypeEntry typeEntry;
    int size;  // 0: the new-field default stays
};

// One submenu of the automatic-field menu; the first two end with a help item.
struct TAutoFieldGroup {
    const char* component;
    const ResText* caption;
    std::vector<TAutoFieldItem> items;
    bool helpItem;
};

// What the menu shows of an item or a submenu when it opens.
struct TAutoFieldItemState {
    QString caption;
    bool enabled = false;
    QString hint;
};
struct TAutoFieldGroupState {
    QString caption;
    bool enabled = false;
    std::vector<TAutoFieldItemState> items;
};

// The marker that leads a visibility setting on the clipboard.
inline constexpr char kSecuritySettingMarker[] = "{Zevara by Brevant: SECURITYSETTING}";

// The values of the selected field as the controls showed them when it was selected.
struct TOldValues {
    QString name;
    QString caption;
    QString typeText;
    QString size;
    TDbEditStyle style = dbesEdit;
    QString comment;
};

// ---------------------------------------------------------------- the logic

// The field editor without its widgets: lists the columns of a database's main query, shows the
// selected field's definition in the controls' state, checks and applies the user's changes
// (new fields, renames, type and size changes, deletions, definition changes) and tells its
// caller what must be reloaded. It works on the database object's own connection and main query.
//
// Thread rule: main thread only.
class TFieldEditor {
public:
    TFieldEditor();
    ~TFieldEditor();
    TFieldEditor(const TFieldEditor&) = delete;
    TFieldEditor& operator=(const TFieldEditor&) = delete;

    // An archive or a contact database; anything else raises "TFormEditFields.SetDatabase:
    // invalid DB". Returns the window caption.
    QString SetDatabase(TAdaptableDatabase* database);
    TAdaptableDatabase* Database() const { return m_database; }
    const QStringList& TableNames() const { return m_tableNames; }
    TFieldStructureChanger* Changer() const { return m_changer.get(); }

    TFieldEditorControls& Controls() { return m_c; }
    const TFieldEditorControls& Controls() const { return m_c; }

    // The style lists and the type list's entries.
    static QStringList TypeEntries();
    static QStringList TextStyles();
    static QStringList NumberStyles();
    static QStringList MemoStyles();
    static QStringList DateStyles();
    // The style of a style text; raises "Invalid Editstyle in ComboBoxStyle: " and the text.
    static TDbEditStyle EditStyleFromText(const QString& text);

    // ---- lifecycle
    void FormShow();
    // Asked before the dialog closes: true when it may close.
    bool FormCloseQuery();
    void FormClose();
    bool MustUpdateLayout() const { return m_mustUpdateLayout; }
    bool MustReloadDocDB() const { return m_mustReloadDocDB; }
    bool MustUpdateFileattr() const { return m_mustUpdateFileattr; }
    // The dialog asks to be closed (the main query could not be reopened).
    bool CloseRequested() const { return m_closeRequested; }

    // ---- the handlers
    void ListBoxFieldsClick(int index);
    void ComboboxFieldTypeChange();
    void FieldPropChange(TFieldProp prop);
    void BtnNewClick();
    void BtnAbortChangesClick();
    void BtnDoChangesClick();
    void BtnDeleteClick();
    // The rights buttons (the visibility dialog, when one is installed).
    void EditSecureVisibleButtonClick();
    void EditSecureEditableButtonClick();
    // The rights page is shown: the shared visibility dialog is made the first time.
    void TabShSecureShow(QWidget* popupParent = nullptr);
    // The required option was clicked.
    void CBNotAllowEmptyClick();
    // Whether a rights choice may be taken while the field is required; Yes to the question
    // clears the required option.
    bool ConfirmRightsForRequiredField(const QString& secureSetting);
    // Ctrl+C on a rights box: the clipboard text (marker and the box's display text).
    QString SecureSettingClipboardText(bool visibility) const;
    // Ctrl+V on a rights box with the clipboard's text: taken after the marker when the box's
    // button is enabled, else a beep; a text without the marker is ignored.
    void PasteSecureSetting(bool visibility, const QString& clipboardText);
    // The field search (repeat: F3, which asks only while no search text is kept).
    void SearchField(bool repeat);
    const QString& LastSearchForField() const { return m_lastSearchForField; }
    // Connects again with the login prompt and reopens the main query.
    void BtnDbLoginClick();
    // The developer's report of the longest stored values; returns the report file.
    QString BtnDevFieldSizeClick();

    // ---- the automatic fields
    static const std::vector<TAutoFieldGroup>& AutoFieldGroups();
    // "<caption text> (<field name>)".
    static QString AutoFieldCaption(const TAutoFieldItem& item);
    // The field name of an item's caption: without "&" and the surrounding blanks, without its
    // last character, without everything up to its last "(", in lower case.
    static QString AutoFieldNameFromCaption(const QString& caption);
    // The menu's state as it opens.
    std::vector<TAutoFieldGroupState> PopupMenuNewFieldPopup() const;
    // An item was clicked: the field is made with its fixed values and applied at once.
    void MNewAutoFieldClick(const QString& caption);

    // ---- helpers the form and the tests reach
    QString GetSelectedFieldName() const;
    int IndexOfFieldInList(const QString& name) const;
    TDbEditStyle GetSelectedEditStyle() const;
    TFieldType GetSelectedFieldType() const;
    bool CanBeRequired() const;
    bool IsNewField() const { return m_isNewField; }
    bool CheckFieldInput(bool isNew);
    int ReportStoredLength(const QString& name, const QString& prefix, int limit);
    // The column type text of the controls on the database's engine.
    QString ColumnTypeText() const;

private:
    bool isArchive() const;
    TArchiveDB* archive() const;
    TFDQuery& mainQuery() const;
    void setChangesPending(bool pending);
    void fillFieldList();
    void selectTypeOfColumn(const QString& name);
    void updateFieldControls(const QString& name);
    void updateSecurityState(const QString& name);
    void fillStyleList(const TFieldAttr* definition);
    void updateFormatControls();
    void updateMultiSelectEnabled();
    void typeChangeHandling();
    void storeOldValues();
    bool nameChanged() const;
    bool captionChanged() const;
    bool typeChanged() const;
    bool sizeChanged() const;
    bool styleChanged() const;
    bool layoutChanged() const;
    bool structureChanged() const;
    QString typeText() const;
    int sizeNumber() const;
    bool fail(TFieldEditorPage page, TFieldEditorControl control);
    bool allowedTypeChange(TFieldType stored, int newEntry);
    bool changeDatabaseField(const QString& newName, const QString& columnType);
    bool addDatabaseField(const QString& name, const QString& columnType);
    bool deleteDatabaseField(const QString& name);
    void refreshFieldList(const QString& name);
    void reopenMainQuery();
    void refreshAfterReconnect(const QString& selected);
    QString newFieldName() const;
    void editRights(bool visibility);
    bool secureButtonEnabled(bool visibility) const;

    TAdaptableDatabase* m_database = nullptr;
    TDatabaseCategory m_category = dbcatNone;
    TFDQuery* m_mainQuery = nullptr;
    QString m_saveSQL;
    QStringList m_tableNames;
    std::unique_ptr<TFieldStructureChanger> m_changer;
    TFieldAttr* m_selZeDBField = nullptr;
    bool m_isNewField = false;
    bool m_listItemChanging = false;
    int m_lastItemIndex = -1;
    TOldValues m_oldValues;
    bool m_mustUpdateLayout = false;
    bool m_mustReloadDocDB = false;
    bool m_mustUpdateFileattr = false;
    bool m_closeRequested = false;
    QString m_lastSearchForField;
    std::unique_ptr<ISecureUserRightsItemForm> m_rightsForm;
    TFieldEditorControls m_c;
};

}  // namespace zv
