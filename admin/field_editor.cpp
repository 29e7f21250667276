/*
 * Edits the columns of an archive or contact database together with their field definitions; the
 * state of the controls is kept in m_c, which the handlers read and write. SetDatabase comes
 * first, then FormShow; choosing a list entry loads a field into m_c and records m_oldValues, an
 * edit sets changesPending, and BtnDoChangesClick checks the input, alters the tables through
 * m_changer and then saves the definition. The main query supplies the column list and is reopened
 * after a structural change. While m_listItemChanging is set, change handlers ignore the values
 * that code fills in. The m_mustXxx flags collect the follow-up work.
 */
#include "admin/field_editor.h"

#include <array>

#include <QDir>
#include <QStandardPaths>

#include "admin/db_repair.h"
#include "admin/field_structure.h"
#include "admin/install_points.h"
#include "archive/archive_db.h"
#include "archive/contact_db.h"
#include "archive/fulltext_retrieval.h"
#include "database/adaptable_database.h"
#include "database/application/appl_database.h"
#include "database/column_types.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "database/field_attrs.h"
#include "database/letter_codes.h"
#include "database/secure_setting_text.h"
#include "database/sql_helpers.h"
#include "foundation/addresses.h"
#include "foundation/comma_text.h"
#include "foundation/files/file_contents.h"
#include "foundation/common_helpers.h"
#include "foundation/confirmations.h"
#include "foundation/settings/admin_mode.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

// ---------------------------------------------------------------- texts


ZV_RESTEXT(rsFeProtectedFields,
           "Geschützte Datenfelder (Namen in eckigen Klammern) können nicht geändert werden. Ausnahme: Bei \"%s\" "
           "können Sie die Feldgröße festlegen.");
ZV_RESTEXT(rsFeExample, "z.B. %s");
ZV_RESTEXT(rsFeUniqueTitle, "Eindeutiger Wert");
ZV_RESTEXT(rsFeUniqueNotice, "Bitte beachten Sie die <a href=\"%s\">Hinweise</a> zu dieser Option.");
ZV_RESTEXT(rsFeCurrency, "Währun&g");
ZV_RESTEXT(rsFeCurrencyHint, "Währungsdarstellung in der Tabelle, wie im Windows hinterlegt");
ZV_RESTEXT(rsFeExtended, "erweitert");

ZV_RESTEXT(rsFeSecFileName,
           "Der Dateiname kann nicht verborgen werden. Sichtbarkeit bezieht sich nur auf die Tabellen-Spalte.");
ZV_RESTEXT(rsFeSecFixed, "Hinweis: Die Berechtigungen dieses Feldes sind fest vorgegeben und können nicht geändert "
                         "werden.");
ZV_RESTEXT(rsFeSecReadOnly, "Hinweis: Dieses Feld ist schreibgeschützt.");
ZV_RESTEXT(rsFeSecLocked, "Zum Ändern dieser Einstellungen benötigen Sie Administrator-Rechte.");
ZV_RESTEXT(rsFeSecSeeMenu, "siehe Menü \"Datei | Optionen | Administrator\"");
ZV_RESTEXT(rsFeVisibility, "Sichtbarkeit");
ZV_RESTEXT(rsFeVisibilityOf, "Sichtbarkeit Datenfeld %s");
ZV_RESTEXT(rsFeEditable, "Änderbar");
ZV_RESTEXT(rsFeEditableOf, "Änderbarkeit Datenfeld %s");
// Arguments: the caption of the required option, then the caption of the rights page, both with
// accelerators stripped.
ZV_RESTEXT(rsFeRequiredRefused,
           "Die Option \"%0:s\" kann nicht markiert werden, weil die Sichtbarkeit oder Änderbarkeit des Feldes "
           "eingeschränkt ist (s.a. Seite \"%1:s\").");
ZV_RESTEXT(rsFeRequiredRights,
           "Das Feld ist ein Pflichtfeld (Option \"%0:s\"). Wenn Sie gleichzeitig die Berechtigungen einschränken, "
           "könnten Anwender, die dieses Feld nicht bearbeiten dürfen, keinerlei Dokumente mehr erstellen.");
ZV_RESTEXT(rsFeRequiredRightsTake,
           "Möchten Sie die Berechtigungen übernehmen? Die Option \"%0:s\" wird dann entfernt.");
ZV_RESTEXT(rsFeSearchPrompt, "%0:s oder %1:s");
ZV_RESTEXT(rsFeSearchName, "Name");
ZV_RESTEXT(rsFeSearchNotFound, "\"%s\" wurde nicht gefunden.");

ZV_RESTEXT(rsFeNoCaption, "Sie haben keine Feldbezeichnung angegeben. Soll das Feld wirklich ohne Bezeichnung "
                          "gespeichert werden?");
ZV_RESTEXT(rsFeMultiSelectExact,
           "Mehrfachauswahl ist markiert und die erweiterte Abfrage-Einstellung \"exakte Übereinstimmung\" aktiviert. "
           "Beachten Sie bitte, dass in Feldern mit Mehrfachauswahl keine Suche mit exakter Übereinstimmung möglich "
           "ist.");
ZV_RESTEXT(rsFeMissingData, "Fehlende Daten");
ZV_RESTEXT(rsFeFillIn, "Machen Sie bitte Angaben im Eingabefeld \"%s\".");
ZV_RESTEXT(rsFeReadMacros,
           "Die Einstellung \"%s\" beinhaltet Aufzählungsvariablen (z.B. ReadIdentNo). Dies würde den Feldwert bei "
           "jeder Bearbeitung des Dokumentdatensatzes ändern und die Variable hochzählen. Entfernen Sie die "
           "Aufzählungsvariablen bitte aus dem Vorgabewert.");
ZV_RESTEXT(rsFeRefused, "Verweigert");
ZV_RESTEXT(rsFeTypeIncompatible, "Der Datentyp ist nicht kompatibel.");
ZV_RESTEXT(rsFeNumberBetween, "Geben Sie im Eingabefeld \"%0:s\" bitte eine gültige Zahl zwischen %1:d und %2:d ein.");
ZV_RESTEXT(rsFeFirebirdTitle, "Firebird SQL");
ZV_RESTEXT(rsFeCannotShorten, "Das Datenfeld kann nicht gekürzt werden.");
ZV_RESTEXT(rsFeSeeArticle, "Siehe auch <a href=\"%s\">Artikel im Hotline-Blog</a>");
ZV_RESTEXT(rsFeInvalidName, "Geben Sie bitte einen gültigen Feldnamen ein.");
ZV_RESTEXT(rsFeNameChars, "Mögliche Zeichen: 'A'-'Z', '_', '0'-'9', keine Zahl am Anfang.");
ZV_RESTEXT(rsFeUnderscore, "Unterstriche im Feldnamen sind zwar zulässig, sollten aber vermieden werden.");
ZV_RESTEXT(rsFeNoZE, "Der interne Name eines benutzerdefinierten Feldes darf nicht mit \"ZE\" beginnen.");
ZV_RESTEXT(rsFeOtherName, "Geben Sie bitte einen anderen Feldnamen ein.");
ZV_RESTEXT(rsFeReserved, "\"%s\" ist ein reserviertes Wort.");
ZV_RESTEXT(rsFeExists, "\"%s\" ist bereits vorhanden.");

ZV_RESTEXT(rsFeDataField, "Datenfeld");
ZV_RESTEXT(rsFeChars, "Zeichen");
ZV_RESTEXT(rsFeUsedChars, "Derzeit werden %0:d Zeichen verwendet.");

ZV_RESTEXT(rsFeRecommended, "Der empfohlene Wert für %0:s ist %1:s.");
ZV_RESTEXT(rsFeTypeDataLoss, "Änderungen des Feldtypen können zu Datenverlusten führen!");
ZV_RESTEXT(rsFeContinue, "Möchten Sie fortfahren?");
ZV_RESTEXT(rsFeChangeField, "Möchten Sie das Datenbankfeld \"%s\" ändern?");
ZV_RESTEXT(rsFeCannotRename, "\"%0:s\" konnte nicht in \"%1:s\" umbenannt werden.");
ZV_RESTEXT(rsFeInFullText, "Das Datenfeld ist im Volltextindex enthalten.");
ZV_RESTEXT(rsFeRenameReally, "Möchten Sie den Datenbank-Feldnamen wirklich ändern?");
// Takes two arguments: the caption label, which appears twice, and the text of the No button. The
// first placeholder has no index and takes the first argument, so the order of the arguments
// matters.
ZV_RESTEXT(rsFeRenameHint,
           "Wenn Sie nur die im Programm sichtbare %s ändern möchten, dann klicken Sie jetzt bitte auf \"%1:s\" und "
           "geben Sie die Änderung im Eingabefeld \"%0:s\" ein.");
// Serves as an argument of the rename hint above, where it names the button to click; it has to
// read like the No button of the message box.
ZV_RESTEXT(rsFeNoButton, "&Nein");
ZV_RESTEXT(rsFeAddField, "Möchten Sie das Datenbankfeld \"%s\" hinzufügen?");
ZV_RESTEXT(rsFeMustNotDelete, "%s darf nicht gelöscht werden.");
ZV_RESTEXT(rsFeReallyDelete, "Soll \"%s\" wirklich gelöscht werden?");
ZV_RESTEXT(rsFeDataLost, "Alle Daten in diesem Feld gehen dann verloren!");
ZV_RESTEXT(rsFeDatabaseError, "Datenbankfehler");
ZV_RESTEXT(rsFeWindowCloses, "Das Fenster wird geschlossen.");
// The three arguments come from the captions in db_repair.h, so the notice follows a change of
// those captions. The help number is written out in the link and must stay equal to
// kHelpMaintenance.
ZV_RESTEXT(rsFeRunMaintenance,
           "Führen Sie bitte eine Datenaktualisierung durch: Menü \"Datei | Datenbank | Pflege | <a "
           "href=\"helpcontext:5500\">%0:s</a>\", markieren Sie \"%1:s\" und \"%2:s\".");

namespace {

// The notice in FieldPropChange spells the same number in its link text; change both together.
constexpr int kHelpUnique = 8105;
constexpr int kHelpStoredLength = 8101;
constexpr int kHelpAddField = 8011;
// Also written out in the link of rsFeRunMaintenance and equal to kDbRepairHelpContext.
constexpr int kHelpMaintenance = 5500;
// Upper limit of the size box, and also the longest stored text with which a memo column may still
// become a text column.
constexpr int kMaxTextSize = 254;
// One character is excluded because typeEntryOfColumn reads a text column of size 1 as a Boolean:
// a text field of that size would come back with another type.
constexpr int kMinTextSize = 2;

// Section and key under which the address of the Firebird article is looked up; the default below
// also serves when there is no configuration object.
const QString kAdminSection = QStringLiteral("FieldEditor");
const QString kFirebirdHelpKey = QStringLiteral("FirebirdShortenHelpURL");
const QString kFirebirdHelpDefault = QStringLiteral("https://firebirdsql.org/en/documentation/");

// Stored in a definition's StyleEx, colon included, and compared exactly when a field is loaded.
// With another text here, existing currency fields would load with the box unticked.
const QString kCurrency = QStringLiteral("Currency:");

// The descriptions of the styles, in their order.
QStringList styleTexts(std::initializer_list<TDbEditStyle> styles)
{
    QStringList list;
    for (TDbEditStyle style : styles)
        list << EditStyleDescription(style);
    return list;
}

QStringList texts(std::initializer_list<const ResText*> items)
{
    QStringList list;
    for (const ResText* item : items)
        list << LoadResString(*item);
    return list;
}

// Column names arrive in the letter case of the database or of the user's typing, so the
// comparison ignores case. The second text is read as Latin-1.
bool sameName(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

bool isStringType(TFieldType type)
{
    return type == ftString || type == ftWideString || type == ftFixedChar || type == ftFixedWideChar;
}

// Narrower than the memo case of typeEntryOfColumn: a ftParadoxOle column is shown as a memo, but
// allowedTypeChange lets it change to no other type.
bool isMemoType(TFieldType type)
{
    return type == ftMemo || type == ftFmtMemo || type == ftWideMemo;
}

// The type entry of a stored column; fteNone for a type outside the mapping.
int typeEntryOfColumn(TFieldType type, int size)
{
    switch (type) {
    case ftString: case ftWideString: case ftFixedChar: case ftFixedWideChar:
        // A text column of one character holds a Boolean flag: size 1 gives fteBoolean, size 30
        // gives fteString.
        return size == 1 ? fteBoolean : fteString;
    case ftInteger: case ftAutoInc: case ftSmallint: case ftLargeint: case ftWord:
        return fteInteger;
    case ftBoolean: return fteBoolean;
    case ftFloat: case ftSingle: return fteFloat;
    // Date, time and timestamp columns share one entry, so the type box does not tell them apart;
    // the edit style does that.
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: case ftTimeStampOffset:
        return fteDateTime;
    case ftBlob: case ftGraphic: return fteGraphic;
    case ftMemo: case ftWideMemo: case ftParadoxOle: return fteMemo;
    case ftFmtMemo: return fteFmtMemo;
    case ftGuid: return fteGuid;
    // selectTypeOfColumn reports this result to the user and leaves the type box as it was.
    default: return fteNone;
    }
}

// What a refused check brings to the front, and which answer lets the check go on.
struct CheckStep {
    // Ties the entry to the case label of the same number in CheckFieldInput; an entry without a
    // case would be skipped there.
    int number;
    // True for a step that matters just when columns are added or altered; a change of the caption
    // alone passes it by.
    bool structuralOnly;
    TMsgDlgType type;
    // Also decides the default button: Yes when it is in the set, otherwise OK.
    TMsgDlgButtons buttons;
    int helpContext;
    int passResult;            // mrNone: the step fails whenever its condition holds
    // Without effect when control is None, because fail then leaves both page and focus alone.
    TFieldEditorPage page;
    TFieldEditorControl control;
};

// Placeholder for steps that bring no control to the front; fail does not read the page in that
// case.
constexpr TFieldEditorPage kNoPage = TFieldEditorPage::View;

// The fifteen steps of the input check, in their order; the conditions and texts are in
// TFieldEditor::CheckFieldInput.
const std::array<CheckStep, 15> kCheckSteps{{
    {1, false, TMsgDlgType::mtWarning, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0, mrYes, TFieldEditorPage::View,
     TFieldEditorControl::Caption},
    {2, false, TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbHelp}, 1986, mrOk,
     kNoPage, TFieldEditorControl::None},
    {3, false, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, 8211, mrNone, kNoPage,
     TFieldEditorControl::None},
    {4, false, TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbIgnore}, 0, mrIgnore,
     TFieldEditorPage::FieldValues, TFieldEditorControl::ValueEdit},
    {5, true, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, 0, mrNone, kNoPage, TFieldEditorControl::None},
    {6, true, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, 0, mrNone, kNoPage, TFieldEditorControl::None},
    {7, true, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, 0, mrNone, TFieldEditorPage::Properties,
     TFieldEditorControl::Size},
    {8, true, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, 0, mrNone, kNoPage, TFieldEditorControl::None},
    {9, true, TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpStoredLength, mrNone, kNoPage,
     TFieldEditorControl::None},
    {10, true, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, 0, mrNone, TFieldEditorPage::Properties,
     TFieldEditorControl::Name},
    {11, true, TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbIgnore}, 0, mrIgnore,
     TFieldEditorPage::Properties, TFieldEditorControl::Name},
    {12, true, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, 5046, mrNone, TFieldEditorPage::Properties,
     TFieldEditorControl::Name},
    {13, true, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, 5046, mrNone, TFieldEditorPage::Properties,
     TFieldEditorControl::Name},
    {14, true, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, 5046, mrNone, TFieldEditorPage::Properties,
     TFieldEditorControl::Name},
    {15, true, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, 0, mrNone, kNoPage, TFieldEditorControl::None},
}};

// The format of a file-list style: a macro, or folder, file mask and field as three entries of
// comma text whose first is an existing folder.
bool validFileListFormat(const QString& format)
{
    // A macro is accepted unexpanded; whether it leads to a usable folder is not tested here.
    if (format.startsWith(u'{'))
        return true;
    const QStringList entries = SplitCommaText(format);
    // "/parts,*.dwg,Name" gives three entries and passes if /parts exists; "/parts,*.dwg" gives
    // two and is refused. The empty first entry is tested by itself because QDir takes an empty
    // path as the current directory, which would exist.
    return entries.size() == 3 && !entries.at(0).isEmpty() && QDir(entries.at(0)).exists();
}

}  // namespace

// ---------------------------------------------------------------- automatic fields

const std::vector<TAutoFieldGroup>& TFieldEditor::AutoFieldGroups()
{
    // Built on the first call and kept for the rest of the program, so the returned reference and
    // pointers to items stay valid. Field names are in lower case, as AutoFieldNameFromCaption
    // returns them; a size of 0 means that the item sets none.
    static const std::vector<TAutoFieldGroup> groups{
        {"MNewFileAttributes",
         &rsFeAutoFileAttributes,
         {
             {"MNewFileOwner", &rsFeAutoFileOwner, "fileowner", fteString, 30},
             {"MNewFileOwnerFull", &rsFeAutoFileOwner, "fileownerfull", fteString, 30},
             {"MNewFileCreate", &rsFeAutoFileCreate, "filecreate", fteDateTime, 0},
             {"MNewFileEdit", &rsFeAutoFileEdit, "fileedit", fteDateTime, 0},
             {"MNewLastAccess", &rsFeAutoLastAccess, "filelastaccess", fteDateTime, 0},
             {"MNewFileSize", &rsFeAutoFileSize, "filesize", fteInteger, 0},
             {"MNewPageCount", &rsFeAutoPageCount, "filepagecount", fteInteger, 0},
             {"MNewWordCount", &rsFeAutoWordCount, "filewordcount", fteInteger, 0},
             {"MNewFileProtected", &rsFeAutoFileProtected, "fileprotected", fteBoolean, 0},
         },
         true},
        {"MNewMailAttributes",
         &rsFeAutoMailAttributes,
         {
             {"MNewMailTo", &rsFeAutoMailTo, "mailto", fteString, 80},
             {"MNewMailFrom", &rsFeAutoMailFrom, "mailfrom", fteString, 80},
             {"MNewMailAttachIco", &rsFeAutoMailAttachIco, "mailattachico", fteBoolean, 0},
             {"MNewMailAttachList", &rsFeAutoMailAttachList, "mailattachlst", fteMemo, 0},
             {"MNewMailMessageID", &rsFeAutoMailMessageID, "mailmsgid", fteString, 100},
         },
         true},
        {"MNewOtherAutoFields",
         &rsFeAutoOther,
         {
             {"MNewVersionCount", &rsFeAutoVersionCount, "versioncount", fteInteger, 0},
         },
         false},
    };
    return groups;
}

// The field name goes last, in parentheses, because AutoFieldNameFromCaption reads it back from
// the menu caption. Changing this layout means changing both.
QString TFieldEditor::AutoFieldCaption(const TAutoFieldItem& item)
{
    return SafeFormat(QStringLiteral("%s (%s)"), {LoadResString(*item.caption), QString::fromLatin1(item.fieldName)});
}

QString TFieldEditor::AutoFieldNameFromCaption(const QString& caption)
{
    // Accelerator marks can stand anywhere in a menu caption and would otherwise end up in the
    // name.
    QString name = QString(caption).remove(u'&').trimmed();
    // Cuts the closing parenthesis without looking at it, so the caption must have the form made
    // by AutoFieldCaption: "Size (filesize)" becomes "Size (filesize" and then "filesize".
    name.chop(1);
    // The last opening parenthesis counts, so a caption text may contain parentheses of its own.
    const qsizetype open = name.lastIndexOf(u'(');
    if (open >= 0)
        name.remove(0, open + 1);
    return name.toLower();
}

// Works out the states of the menu afresh at each call, so a column that was added or deleted
// meanwhile shows up at once.
std::vector<TAutoFieldGroupState> TFieldEditor::PopupMenuNewFieldPopup() const
{
    std::vector<TAutoFieldGroupState> states;
    for (const TAutoFieldGroup& group : AutoFieldGroups()) {
        TAutoFieldGroupState state;
        state.caption = LoadResString(*group.caption);
        // These fields belong to documents: for a contact database the groups are disabled and
        // their items keep the default state, captions aside.
        state.enabled = isArchive();
        for (const TAutoFieldItem& item : group.items) {
            TAutoFieldItemState itemState;
            itemState.caption = AutoFieldCaption(item);
            if (state.enabled) {
                const QString name = AutoFieldNameFromCaption(itemState.caption);
                // An item is offered while its column is missing; the pointer is tested first
                // because the menu can be asked before SetDatabase.
                itemState.enabled = m_mainQuery && !mainQuery().FindField(name);
                itemState.hint = itemState.enabled ? QString(itemState.caption).remove(u'&')
                                                   : SafeFormat(LoadResString(rsFeAutoFieldPresent), {name});
            }
            state.items.push_back(itemState);
        }
        states.push_back(state);
    }
    return states;
}

// Takes the same path as a field entered by hand: BtnNewClick prepares it, the controls are
// filled, and BtnDoChangesClick checks, asks and creates. The user can therefore still decline.
void TFieldEditor::MNewAutoFieldClick(const QString& caption)
{
    if (!isArchive())
        return;
    const QString name = AutoFieldNameFromCaption(caption);
    QString captionText = caption;
    const qsizetype open = captionText.lastIndexOf(u'(');
    // What stands before the parenthesis becomes the visible caption of the field, without
    // accelerator marks.
    if (open >= 0)
        captionText.truncate(open);
    captionText = captionText.remove(u'&').trimmed();
    const TAutoFieldItem* item = nullptr;
    for (const TAutoFieldGroup& group : AutoFieldGroups())
        for (const TAutoFieldItem& candidate : group.items)
            if (sameName(name, candidate.fieldName))
                item = &candidate;
    // A caption whose name is not in the table changes nothing.
    if (!item)
        return;
    if (mainQuery().FindField(name)) {
        MessageDlgText(nullptr, SafeFormat(LoadResString(rsFeExists), {name}), TMsgDlgType::mtInformation,
                       {TMsgDlgBtn::mbOK});
        return;
    }

    // Must run before the assignments below, because it resets the controls to the defaults of a
    // new field and would wipe them out.
    BtnNewClick();
    m_c.focus = TFieldEditorControl::Caption;
    m_c.name = name;
    m_c.caption = captionText;
    m_c.typeIndex = item->typeEntry;
    // Without a size of its own the item keeps the 30 that BtnNewClick entered; that matters just
    // for text columns.
    if (item->size > 0)
        m_c.size = QString::number(item->size);
    // Position 2 in DateStyles is date with time; the other types take the first style of their
    // list.
    const int styleEntry = item->typeEntry == fteDateTime ? 2 : 0;
    // Neither ticked nor available, so the field cannot be made a required one here.
    m_c.notAllowEmpty = {false, false};
    // Users get no right to edit the field.
    m_c.secureEditable = LoadResString(rsSecureForNobody);
    // BtnNewClick has cleared the flag again, so it is set anew while the type-dependent controls
    // are rebuilt.
    m_listItemChanging = true;
    updateFieldControls(m_c.name);
    typeChangeHandling();
    m_listItemChanging = false;
    // Follows typeChangeHandling, which rebuilds the style list and its selection; an earlier
    // assignment would be lost.
    if (styleEntry < m_c.styles.size())
        m_c.styleIndex = styleEntry;
    updateFormatControls();

    BtnDoChangesClick();
    // Success shows in three signs together: nothing pending, no longer a new field, and the
    // column present. The column is still empty for existing documents, hence the notice that
    // FormClose gives.
    if (!m_c.changesPending && !m_isNewField && mainQuery().FindField(name))
        m_mustUpdateFileattr = true;
}

// ---------------------------------------------------------------- lists

QStringList TFieldEditor::TypeEntries()
{
    // The position of a text is the type index: typeText looks up m_c.typeIndex here, so the order
    // must stay that of the fte constants.
    return texts({&rsFeTypeString, &rsFeTypeMemo, &rsFeTypeFmtMemo, &rsFeTypeInteger, &rsFeTypeFloat, &rsFeTypeBoolean,
                  &rsFeTypeGraphic, &rsFeTypeDateTime, &rsFeTypeGuid});
}

QStringList TFieldEditor::TextStyles()
{
    return styleTexts({dbesEdit, dbesCombo, dbesComboList, dbesTreeCombo, dbesTreeComboList, dbesMacroFileList,
                       dbesOutlookContacts, dbesWinContacts, dbesContacts});
}

QStringList TFieldEditor::NumberStyles()
{
    return styleTexts({dbesEdit, dbesCombo, dbesComboList, dbesCalcEdit});
}

QStringList TFieldEditor::MemoStyles()
{
    return styleTexts({dbesMemo, dbesFmtMemo});
}

// MNewAutoFieldClick picks date with time by its position 2, so the order matters.
QStringList TFieldEditor::DateStyles()
{
    return styleTexts({dbesDate, dbesTime, dbesDateTime});
}

// Searches by the displayed text, since the controls hold descriptions and not style values. The
// loop relies on the styles from dbesEdit to dbesCalcEdit being consecutive.
TDbEditStyle TFieldEditor::EditStyleFromText(const QString& text)
{
    // Every style but the extended contact list has a description.
    for (int style = dbesEdit; style <= dbesCalcEdit; ++style)
        if (style != dbesContactsEx && EditStyleDescription(static_cast<TDbEditStyle>(style)) == text)
            return static_cast<TDbEditStyle>(style);
    // Callers treat this differently: most fall back on dbesEdit, styleChanged counts it as a
    // change, and BtnDoChangesClick lets it pass to its caller before anything is altered.
    throw EZeError(LoadResString(rsFeInvalidEditStyle) + text);
}

// ---------------------------------------------------------------- set-up

TFieldEditor::TFieldEditor() = default;
// Defined here, where TFieldStructureChanger is a complete type, as the owning pointer needs it
// for deletion.
TFieldEditor::~TFieldEditor() = default;

bool TFieldEditor::isArchive() const
{
    return m_category == dbcatDocument;
}

// Null for a contact database, so callers test the result. The static_cast rests on SetDatabase,
// which sets the document category after a successful dynamic_cast.
TArchiveDB* TFieldEditor::archive() const
{
    return isArchive() ? static_cast<TArchiveDB*>(m_database) : nullptr;
}

// Needs a successful SetDatabase before it; the pointer is not tested.
TFDQuery& TFieldEditor::mainQuery() const
{
    return *m_mainQuery;
}

// Accepts an archive or a contact database and returns the window caption with the kind and the
// file name. The table names collected here are the ones to which m_changer applies each change,
// so a column stays alike in all of them.
QString TFieldEditor::SetDatabase(TAdaptableDatabase* database)
{
    QString kind;
    if (auto* archiveDB = dynamic_cast<TArchiveDB*>(database)) {
        m_category = dbcatDocument;
        m_mainQuery = &archiveDB->QueryDoc();
        kind = LoadResString(rsFeDocumentArchive);
        // The tables in the letter case the database's own list holds them in.
        const QStringList existing = database->GetTableNames();
        m_tableNames.clear();
        for (const char* table : {"document", "docarch", "doctrash", "fldtempl"}) {
            QString name = QString::fromLatin1(table);
            for (const QString& candidate : existing)
                if (candidate.compare(name, Qt::CaseInsensitive) == 0)
                    name = candidate;
            m_tableNames << name;
        }
    } else if (auto* contactDB = dynamic_cast<TContactDB*>(database)) {
        m_category = dbcatContact;
        m_mainQuery = &contactDB->QueryContact();
        kind = LoadResString(rsFeContactDatabase);
        m_tableNames = QStringList{QStringLiteral("contact")};
    } else {
        // Reached for null too, as dynamic_cast then yields null. No member has been changed at
        // this point, so a database set earlier stays in use.
        throw EZeError(LoadResString(rsFeInvalidDB));
    }
    m_database = database;
    // The changer is bound to one database, its main query and its tables, so each database gets a
    // new one.
    m_changer = std::make_unique<TFieldStructureChanger>(*database, *m_mainQuery, m_tableNames);
    m_changer->ShowScripts = DevActive;
    return LoadResString(rsFeCaption) + QStringLiteral(": ") + kind + QStringLiteral(" \"") +
           QFileInfo(database->DBFileName()).fileName() + u'"';
}

void TFieldEditor::FormShow()
{
    // Keeps the archive's background tasks from running while its tables may be altered; FormClose
    // allows them again.
    if (TArchiveDB* archiveDB = archive())
        archiveDB->SetSysTaskThreadAllowExec(false);
    m_mustUpdateFileattr = false;
    if (!m_database)
        throw EZeError(LoadResString(rsFeAssignDatabase));
    m_c.dbLoginVisible = m_database->IsSqlServerBased();
    // The original query text is kept because a structural change or a new login closes the query;
    // the paths that reopen it set this text again.
    m_saveSQL = mainQuery().SQL();
    m_changer->SetSaveSQL(m_saveSQL);
    setChangesPending(false);
    fillFieldList();
    // A query without columns leaves nothing selected, and then no field is loaded.
    m_c.listIndex = m_c.fieldList.isEmpty() ? -1 : 0;
    if (m_c.listIndex == 0)
        ListBoxFieldsClick(0);
    m_c.devFieldSizeVisible = DevActive;
}

// True lets the window close. With changes pending the answer decides: Yes applies them, No drops
// them, anything else keeps the window open.
bool TFieldEditor::FormCloseQuery()
{
    if (!m_c.changesPending)
        return true;
    switch (ConfirmSaveChanges()) {
    case mrYes:
        BtnDoChangesClick();
        // BtnDoChangesClick reports a refused check or a declined question by leaving the changes
        // pending, and then the window stays open.
        return !m_c.changesPending;
    case mrNo:
        return true;
    default:
        return false;
    }
}

void TFieldEditor::FormClose()
{
    if (!m_database)
        return;
    TArchiveDB* archiveDB = archive();
    // A new attribute column is empty for documents already stored until the maintenance run fills
    // it. Without documents, archived ones included, there is nothing to fill and no notice.
    if (archiveDB && m_mustUpdateFileattr && archiveDB->DocCountTotal() + archiveDB->DocArchCountTotal() > 0) {
        const QString text = SafeFormat(LoadResString(rsFeRunMaintenance),
                                        {LoadResString(rsDbRepairCaption),
                                         StripAccelerators(LoadResString(rsDbRepairIntegrity)),
                                         StripAccelerators(LoadResString(rsDbRepairUpdateFileAttributes))});
        MessageDlgText(nullptr, text, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp},
                       kHelpMaintenance);
    }
    if (archiveDB)
        archiveDB->SetSysTaskThreadAllowExec(true);
    // A failed change leaves the connection exclusive and the caller reloads nothing: the worker
    // threads' connections must reach the file again.
    if (m_changer->SwitchedToExclusive() && !m_mustUpdateLayout && !m_mustReloadDocDB) {
        // An error here is shown and not raised, so that closing goes on.
        try {
            m_changer->RestoreNormalLocking();
            // A failed change can leave the main query closed; it is opened again with the text
            // kept by FormShow.
            if (!mainQuery().Active()) {
                mainQuery().SetSQL(m_saveSQL);
                mainQuery().Open();
            }
        } catch (const std::exception& e) {
            ShowErrorMessage(ErrorMessageOf(e));
        }
    }
}

// ---------------------------------------------------------------- the list

void TFieldEditor::setChangesPending(bool pending)
{
    m_c.changesPending = pending;
}

// One entry for each column of the main query, in the same order, so a list index is also a column
// index; BtnDeleteClick relies on this. Standard fields are put in square brackets, which
// GetSelectedFieldName takes off again.
void TFieldEditor::fillFieldList()
{
    m_c.fieldList.clear();
    TFDQuery& query = mainQuery();
    for (int i = 0; i < query.FieldCount(); ++i) {
        const QString name = query.Fields(i).FieldName();
        m_c.fieldList << (m_database->IsStandardField(name) ? u'[' + name + u']' : name);
    }
}

// The name as the database knows it, whatever the name box holds meanwhile. Empty when nothing is
// selected, as during the entry of a new field.
QString TFieldEditor::GetSelectedFieldName() const
{
    if (m_c.listIndex < 0 || m_c.listIndex >= m_c.fieldList.size())
        return {};
    QString name = m_c.fieldList.at(m_c.listIndex);
    if (name.startsWith(u'[') && name.endsWith(u']'))
        name = name.mid(1, name.size() - 2);
    return name;
}

// Accepts the name with or without brackets and in either letter case, and returns -1 if it is not
// in the list.
int TFieldEditor::IndexOfFieldInList(const QString& name) const
{
    QString bare = name;
    if (bare.startsWith(u'[') && bare.endsWith(u']'))
        bare = bare.mid(1, bare.size() - 2);
    for (int i = 0; i < m_c.fieldList.size(); ++i) {
        const QString& entry = m_c.fieldList.at(i);
        if (entry.compare(bare, Qt::CaseInsensitive) == 0 ||
            entry.compare(u'[' + bare + u']', Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TFieldEditor::selectTypeOfColumn(const QString& name)
{
    // A name without a column leaves the type box unchanged.
    const TField* field = mainQuery().FindField(name);
    if (!field)
        return;
    const int entry = typeEntryOfColumn(field->DataType(), field->Size());
    if (entry == fteNone) {
        ShowErrorMessage(LoadResString(rsFeUnknownType) + QStringLiteral(" (") + FieldTypeToStr(field->DataType()) +
                         u')');
        return;
    }
    m_c.typeIndex = entry;
}

// Loads a field into the controls. The type must be known before the style list is built, and the
// old values are recorded after the controls are filled, because the later tests for changes
// compare with them.
void TFieldEditor::ListBoxFieldsClick(int index)
{
    if (m_c.changesPending) {
        if (MessageDlgText(nullptr, LoadResString(rsFeDiscardChanges), TMsgDlgType::mtConfirmation,
                           {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) != mrYes) {
            // On No the selection goes back to the field whose changes are pending; the controls
            // have not been touched yet.
            m_c.listIndex = m_lastItemIndex;
            return;
        }
    }
    m_c.listIndex = index;
    m_lastItemIndex = index;
    setChangesPending(false);
    m_listItemChanging = true;
    // Clears the flag on each way out, exceptions included. If it stayed set, the change handlers
    // would go on ignoring the user's input.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_listItemChanging};
    m_isNewField = false;
    const QString name = GetSelectedFieldName();
    // May be null: a column can lack a definition. The pointer belongs to the database's field
    // list.
    m_selZeDBField = m_database->FieldAttrs() ? m_database->FieldAttrs()->GetDBFieldByName(name) : nullptr;
    TFieldAttr* def = m_selZeDBField;

    updateFieldControls(name);
    selectTypeOfColumn(name);
    const TField* column = mainQuery().FindField(name);
    m_c.size = QString::number(column ? column->Size() : 0);
    // Derives the style list and the state of the size box from the type just selected.
    typeChangeHandling();

    if (!m_c.searchMenu.enabled)
        m_c.searchMenu.checked = false;
    // Adding new entries to the choice list and multiple selection exclude each other;
    // FieldPropChange keeps the same rule while the user edits.
    m_c.updChoiceList.enabled = def && def->HasEditablePickList() && !def->MultiSelect;
    m_c.globalList.enabled = def && def->HasEditablePickList();
    updateMultiSelectEnabled();
    updateFormatControls();

    m_c.name = name;
    if (def) {
        m_c.caption = def->GetCaption();
        m_c.comment = def->Comment;
        // The currency mark counts for number fields with decimals; with another type the box
        // stays unticked even if the definition carries the mark.
        m_c.styleEx.checked = (m_c.typeIndex == fteFloat) && def->StyleEx == kCurrency;
        m_c.searchMenu.checked = def->ShowInSearchMenu;
        // Inverted: the definition stores whether the field may be empty, while the box says that
        // it must not. BtnDoChangesClick turns it round again.
        m_c.notAllowEmpty.checked = !def->AllowEmpty;
        m_c.updChoiceList.checked = def->UpdateList;
        m_c.multiSelect.checked = def->MultiSelect;
        m_c.globalList.checked = def->IsGlobalList;
        m_c.format = def->Syntax;
        m_c.uniqueValue.checked = def->UniqueVal;
        m_c.valNew = def->ValNew;
        m_c.valEdit = def->ValEdit;
        // The stored setting is shown as text; TextToSecureSetting converts it back when the
        // changes are applied.
        m_c.secureVisible = SecureSettingToText(def->SecureVisibleValue());
        m_c.secureEditable = SecureSettingToText(def->SecureEditableValue());
    }
    // Identifying columns are shown as unique whatever their definition says.
    if ((isArchive() && (sameName(name, "docid") || sameName(name, "docguid"))) ||
        (!isArchive() && sameName(name, "contactguid")))
        m_c.uniqueValue.checked = true;

    // From here on nameChanged, typeChanged and the other tests measure against these values.
    storeOldValues();
    // A field that cannot be required also loses its tick, even if its definition forbids empty
    // values.
    m_c.notAllowEmpty.enabled = CanBeRequired();
    if (!m_c.notAllowEmpty.enabled)
        m_c.notAllowEmpty.checked = false;
}

bool TFieldEditor::CanBeRequired() const
{
    // The stored name comes first, so typing another name into the box does not change the answer.
    // It is put in lower case because the comparisons below are exact.
    const QString name = (m_selZeDBField ? m_selZeDBField->FieldName : m_c.name).toLower();
    if (m_database->IsReadonlyField(name))
        return false;
    if (isArchive() && (name == u"applname" || name == u"filename" || name == u"username"))
        return false;
    return true;
}

// ---------------------------------------------------------------- controls of a field

void TFieldEditor::updateFieldControls(const QString& name)
{
    // A field being entered does not count as standard, even if its typed name matches one.
    const bool standard = !m_isNewField && m_database->IsStandardField(name);
    m_c.linkFileNameEditableVisible = false;
    // Existing user-defined columns can be deleted. The standard field contenttext can be deleted
    // as well, except in an SQLite database.
    m_c.deleteEnabled = !m_isNewField && !name.isEmpty() &&
                        (!standard || (sameName(name, "contenttext") && m_database->DBDriver() != dbdSQLite));
    m_c.propertiesEnabled = !standard;

    const bool uniqueType = m_c.typeIndex == fteString || m_c.typeIndex == fteMemo || m_c.typeIndex == fteInteger ||
                            m_c.typeIndex == fteFloat;
    // docno can be made unique whatever its type. Other fields need one of the four types above
    // and must be neither standard, copyable, read-only nor template fields.
    m_c.uniqueValue.enabled =
        sameName(name, "docno") ||
        (uniqueType && !m_database->IsStandardField(name) && !m_database->IsCopyableField(name) &&
         !m_database->IsReadonlyField(name) && !m_database->IsTemplateField(name));

    m_c.infoDefaultField = standard ? SafeFormat(LoadResString(rsFeProtectedFields), {LoadResString(rsFeTypeString)})
                                    : QString();

    // Read-only fields and the file name take no default values; the note saying so appears in
    // their place.
    const bool defaultsAllowed = !m_database->IsReadonlyField(name) && !sameName(name, "filename");
    m_c.defaultsEnabled = defaultsAllowed;
    m_c.cantSetFieldValuesVisible = !defaultsAllowed;

    updateSecurityState(name);
}

void TFieldEditor::updateSecurityState(const QString& name)
{
    // With administrator rights required, both settings are locked whatever the field is.
    const bool locked = AdminPasswordRequired();
    const bool fixedVisibility = isArchive() ? (sameName(name, "applname") || sameName(name, "docid") ||
                                                sameName(name, "filename"))
                                             : sameName(name, "contactguid");
    // A field of fixed visibility that already carries a restriction stays settable, so the
    // restriction can still be edited.
    const bool hasVisibility = m_selZeDBField && !m_selZeDBField->SecureVisibleValue().trimmed().isEmpty();
    const bool visibilitySettable = !locked && (!fixedVisibility || hasVisibility);
    bool editableSettable = !locked && !m_database->IsReadonlyField(name);
    m_c.infoCantSetSecurity.clear();
    // The order of the cases decides which note appears: the file name has its own, even while the
    // settings are locked. After it come a field with nothing to set, one whose editing right
    // alone is fixed, and last the locked state.
    if (isArchive() && sameName(name, "filename")) {
        m_c.infoCantSetSecurity = LoadResString(rsFeSecFileName);
        m_c.linkFileNameEditableVisible = true;
        editableSettable = false;
    } else if (!visibilitySettable && !editableSettable && !locked) {
        m_c.infoCantSetSecurity = LoadResString(rsFeSecFixed);
    } else if (!editableSettable && !locked) {
        m_c.infoCantSetSecurity = LoadResString(rsFeSecReadOnly);
    } else if (locked) {
        m_c.infoCantSetSecurity =
            LoadResString(rsFeSecLocked) + u' ' + UpperFirstChar(LoadResString(rsFeSecSeeMenu)) + u'.';
    }
    // Without the visibility dialog the settings are shown and kept as they stand.
    m_c.secureVisibleSettable = visibilitySettable;
    m_c.secureEditableSettable = editableSettable;
    // Settable tells what the rules permit; enabled also needs a dialog in which to choose. The
    // paste of a setting tests the enabled state.
    const bool dialog = SecureUserRightsItemFormAvailable();
    m_c.secureVisibleEnabled = visibilitySettable && dialog;
    m_c.secureEditableEnabled = editableSettable && dialog;
}

void TFieldEditor::updateMultiSelectEnabled()
{
    // The selected style is recognised by its description, as the list holds texts.
    const bool treeList =
        m_c.styleIndex >= 0 && m_c.styleIndex < m_c.styles.size() &&
        m_c.styles.at(m_c.styleIndex) == EditStyleDescription(dbesTreeComboList);
    // For an existing field the type of the stored column decides, not the one picked in the box;
    // a new field has no column yet, so the box counts.
    TFieldType type = GetSelectedFieldType();
    if (!m_isNewField) {
        if (const TField* column = mainQuery().FindField(GetSelectedFieldName()))
            type = column->DataType();
    }
    m_c.multiSelect.enabled = treeList && (type == ftString || type == ftMemo || type == ftWideString ||
                                           type == ftWideMemo);
}

void TFieldEditor::typeChangeHandling()
{
    // The size applies to text columns alone; sizeChanged reads this state, so leaving the text
    // type also stops a size change from counting.
    m_c.sizeEnabled = m_c.typeIndex == fteString;
    // Comes before updateMultiSelectEnabled, which reads the style selected here.
    fillStyleList(m_selZeDBField);
    updateMultiSelectEnabled();
    if (m_c.typeIndex == fteFloat) {
        m_c.styleExCaption = LoadResString(rsFeCurrency);
        m_c.styleExHint = LoadResString(rsFeCurrencyHint);
        m_c.styleEx.enabled = true;
    } else {
        m_c.styleExCaption = UpperFirstChar(LoadResString(rsFeExtended));
        m_c.styleExHint.clear();
        m_c.styleEx.enabled = false;
    }
}

void TFieldEditor::ComboboxFieldTypeChange()
{
    if (m_listItemChanging)
        return;
    typeChangeHandling();
    setChangesPending(true);
}

// Offers the styles that suit the type, narrowed for certain fields, and selects the style of the
// definition if it is among them. Null stands for a field without a definition.
void TFieldEditor::fillStyleList(const TFieldAttr* definition)
{
    const QString name = definition ? definition->FieldName : m_c.name;
    const bool readOnly = m_database->IsReadonlyField(name.toLower());
    QString wanted;
    if (definition) {
        // An edit style without a description leaves the wanted text empty, and the first style is
        // selected.
        try {
            wanted = definition->GetEditStyleDescription();
        } catch (const EZeError&) {
        }
    }
    QStringList styles;
    switch (m_c.typeIndex) {
    case fteString:
        if (definition) {
            if (isArchive() && (sameName(name, "applname") || sameName(name, "template")))
                styles = styleTexts({dbesComboList});
            else if (isArchive() && sameName(name, "username"))
                styles = TextStyles() << EditStyleDescription(dbesCheckBox);
            else if (isArchive() && sameName(name, "project"))
                styles = styleTexts({dbesTreeCombo, dbesTreeComboList});
            else if (isArchive() && (sameName(name, "filename") || readOnly))
                styles = styleTexts({dbesEdit});
            else if (isArchive() && sameName(name, "contactguid"))
                styles = styleTexts({dbesContacts});
            else
                styles = TextStyles();
            m_c.searchMenu.enabled = true;
        } else {
            // Without a definition the special cases by field name do not apply, and the first
            // style is preselected.
            styles = readOnly ? styleTexts({dbesEdit}) : TextStyles();
            wanted.clear();
        }
        break;
    case fteMemo:
    case fteFmtMemo:
        styles = MemoStyles();
        m_c.searchMenu.enabled = true;
        break;
    case fteInteger:
    case fteFloat:
        styles = readOnly ? styleTexts({dbesEdit}) : NumberStyles();
        m_c.searchMenu.enabled = true;
        break;
    case fteBoolean:
        styles = styleTexts({dbesCheckBox});
        m_c.searchMenu.enabled = false;
        break;
    case fteGraphic:
        styles = styleTexts({dbesImage});
        m_c.searchMenu.enabled = false;
        break;
    case fteDateTime:
        styles = DateStyles();
        // A date field without a definition starts with date and time instead of the first entry,
        // the plain date.
        if (!definition)
            wanted = EditStyleDescription(dbesDateTime);
        m_c.searchMenu.enabled = true;
        break;
    case fteGuid:
        if (sameName(name, "contactguid")) {
            styles = styleTexts({dbesContacts});
            m_c.searchMenu.enabled = true;
        } else {
            styles = styleTexts({dbesEdit});
            m_c.searchMenu.enabled = false;
        }
        break;
    // An unknown type gets an empty list, and the index stays at -1.
    default:
        break;
    }
    m_c.styles = styles;
    // If the wanted style is not offered for this type, the index is -1 and falls back to the
    // first entry. After a change from number to memo, for example, the calculator style is gone
    // and the plain memo style is selected.
    m_c.styleIndex = styles.indexOf(wanted);
    if (m_c.styleIndex < 0 && !styles.isEmpty())
        m_c.styleIndex = 0;

    // Kept for a new field and for types that have no case below; the others get a help context by
    // type.
    int help = 8220;
    if (!m_isNewField) {
        switch (m_c.typeIndex) {
        case fteString: help = 8221; break;
        case fteMemo: case fteFmtMemo: help = 8222; break;
        case fteInteger: case fteFloat: help = 8223; break;
        case fteBoolean: help = 8224; break;
        case fteDateTime: help = 8226; break;
        default: break;
        }
    }
    m_c.styleHelpContext = help;
}

void TFieldEditor::updateFormatControls()
{
    // Also the fallback when no style is selected: it has no case below, so the format box is
    // disabled.
    TDbEditStyle style = dbesEdit;
    try {
        style = GetSelectedEditStyle();
    } catch (const EZeError&) {
    }
    switch (style) {
    case dbesMacroFileList: {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The example takes the documents folder of the current user, so the path shown suits this
        // computer.
        const QString example = u'"' + documents +
                                QStringLiteral("/Zevara Ixa/Gemeinsame Dateien/Template/RodEdera/RodEdera,*.dwg,Name\"");
        m_c.formatEnabled = true;
        m_c.formatHelpContext = 8208;
        m_c.formatHint = SafeFormat(LoadResString(rsFeExample), {example});
        break;
    }
    case dbesOutlookContacts:
    case dbesWinContacts:
        m_c.formatEnabled = true;
        m_c.formatHelpContext = 8212;
        m_c.formatHint = SafeFormat(LoadResString(rsFeExample), {QStringLiteral("'CompanyName, FirstName LastName'")});
        break;
    case dbesContacts:
        m_c.formatEnabled = true;
        m_c.formatHelpContext = 8214;
        m_c.formatHint = SafeFormat(LoadResString(rsFeExample), {QStringLiteral("'matchcode'")});
        break;
    default:
        m_c.formatEnabled = false;
        m_c.formatHelpContext = 0;
        m_c.formatHint.clear();
        break;
    }
}

// Throws EZeError when the selection matches no style. Fields with a prescribed style get it
// whatever the box says; fillStyleList offers just that style for them.
TDbEditStyle TFieldEditor::GetSelectedEditStyle() const
{
    const QString name = m_c.name;
    if (isArchive() && (sameName(name, "applname") || sameName(name, "template")))
        return dbesComboList;
    if (sameName(name, "contactguid"))
        return dbesContacts;
    // Looks up an empty text on purpose, which ends in the exception of EditStyleFromText.
    if (m_c.styleIndex < 0 || m_c.styleIndex >= m_c.styles.size())
        return EditStyleFromText(QString());
    return EditStyleFromText(m_c.styles.at(m_c.styleIndex));
}

// Not the exact inverse of typeEntryOfColumn, as several stored types share an entry: a column
// stored as ftDate is shown as fteDateTime and comes back as ftDateTime.
TFieldType TFieldEditor::GetSelectedFieldType() const
{
    switch (m_c.typeIndex) {
    case fteString: return ftWideString;
    case fteMemo: return ftWideMemo;
    case fteFmtMemo: return ftFmtMemo;
    case fteInteger: return ftInteger;
    case fteFloat: return ftFloat;
    case fteBoolean: return ftBoolean;
    case fteGraphic: return ftGraphic;
    case fteDateTime: return ftDateTime;
    case fteGuid: return ftGuid;
    default: return ftUnknown;
    }
}

// Called after the control's new value is in m_c. It adjusts the controls that depend on this one
// and marks the changes as pending.
void TFieldEditor::FieldPropChange(TFieldProp prop)
{
    if (m_listItemChanging)
        return;
    if (prop == TFieldProp::Size && m_c.size.trimmed() == u"1")
        fillStyleList(m_selZeDBField);
    if (prop == TFieldProp::Style || prop == TFieldProp::MultiSelect) {
        // Has to run first, because the state of the choice list box below depends on whether
        // multiple selection is available.
        updateMultiSelectEnabled();
        const QString name = m_selZeDBField ? m_selZeDBField->FieldName : QString();
        TDbEditStyle style = dbesEdit;
        try {
            style = GetSelectedEditStyle();
        } catch (const EZeError&) {
        }
        const bool editable = IsEditablePickListField(style, name);
        // A tick for multiple selection counts while its box is enabled; a disabled but ticked box
        // does not block the choice list.
        m_c.updChoiceList.enabled = editable && !(m_c.multiSelect.checked && m_c.multiSelect.enabled);
        if (!m_c.updChoiceList.enabled)
            m_c.updChoiceList.checked = false;
        m_c.globalList.enabled = editable;
        if (!m_c.globalList.enabled)
            m_c.globalList.checked = false;
        updateFormatControls();
    }
    // The notice appears when the option is ticked, not when the tick is removed.
    if (prop == TFieldProp::UniqueValue && m_c.uniqueValue.checked) {
        const TConfiguration* config = Configuration();
        ShowTaskMessageDlg(nullptr, LoadResString(rsFeUniqueTitle),
                           SafeFormat(LoadResString(rsFeUniqueNotice), {QStringLiteral("helpcontext:8105")}), {},
                           config ? config->ErrorMessageEx : QString(), TMsgDlgType::mtInformation,
                           {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, {}, TMsgDlgBtn::mbOK, kHelpUnique);
    }
    setChangesPending(true);
}

// ---------------------------------------------------------------- old values

void TFieldEditor::storeOldValues()
{
    m_oldValues.name = m_c.name;
    m_oldValues.caption = m_c.caption;
    m_oldValues.typeText = typeText();
    m_oldValues.size = m_c.size;
    try {
        m_oldValues.style = GetSelectedEditStyle();
    } catch (const EZeError&) {
        // The same fallback as elsewhere when no style can be read, so that recording the values
        // does not fail.
        m_oldValues.style = dbesEdit;
    }
    m_oldValues.comment = m_c.comment;
}

QString TFieldEditor::typeText() const
{
    // An index outside the list gives an empty text, so typeChanged finds no difference between
    // two unknown types.
    const QStringList entries = TypeEntries();
    return m_c.typeIndex >= 0 && m_c.typeIndex < entries.size() ? entries.at(m_c.typeIndex) : QString();
}

// Text that is no number counts as 0: " 30 " gives 30 and "abc" gives 0, which the check of a text
// field then refuses as too small.
int TFieldEditor::sizeNumber() const
{
    bool ok = false;
    const int size = m_c.size.trimmed().toInt(&ok);
    return ok ? size : 0;
}

bool TFieldEditor::nameChanged() const
{
    // A different letter case is not a new name: "Remark" against "REMARK" renames nothing.
    return m_oldValues.name.toLower() != m_c.name.toLower();
}

bool TFieldEditor::captionChanged() const
{
    return m_oldValues.caption != m_c.caption;
}

bool TFieldEditor::typeChanged() const
{
    return m_oldValues.typeText != typeText();
}

bool TFieldEditor::sizeChanged() const
{
    // Compares the texts and not the numbers, so "030" in place of "30" counts as a change.
    return m_oldValues.size != m_c.size && m_c.sizeEnabled;
}

bool TFieldEditor::styleChanged() const
{
    try {
        return m_oldValues.style != GetSelectedEditStyle();
    } catch (const EZeError&) {
        // A style that cannot be read counts as changed.
        return true;
    }
}

// The changes that show in the main window: name, caption and edit style.
bool TFieldEditor::layoutChanged() const
{
    return nameChanged() || captionChanged() || styleChanged();
}

// Whether the tables have to be altered. Caption, comment, format or rights alone touch just the
// definition.
bool TFieldEditor::structureChanged() const
{
    return m_isNewField || sizeChanged() || nameChanged() || typeChanged();
}

QString TFieldEditor::ColumnTypeText() const
{
    const int size = sizeNumber();
    // A missing size is passed as 1, so types without a size get a valid argument too. For a text
    // column the input check has ensured 2 to 254 beforehand.
    return SqlColumnType(GetSelectedFieldType(), size > 0 ? size : 1, m_database->DBDriver());
}

// ---------------------------------------------------------------- new, discard, apply

QString TFieldEditor::newFieldName() const
{
    // Takes the first free number: with NEWFIELD1 and NEWFIELD2 present it returns NEWFIELD3. The
    // loop ends because the query has a limited number of columns.
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("NEWFIELD%1").arg(n);
        if (!mainQuery().FindField(name))
            return name;
    }
}

// Fills the controls with the defaults of a new text field. The database stays untouched until
// BtnDoChangesClick.
void TFieldEditor::BtnNewClick()
{
    // Set first, because the methods called below treat a new field differently from a stored one.
    m_isNewField = true;
    m_c.page = TFieldEditorPage::Properties;
    // No entry belongs to the new field, so GetSelectedFieldName returns an empty name.
    // m_lastItemIndex keeps the former entry, to which BtnAbortChangesClick returns.
    m_c.listIndex = -1;
    m_selZeDBField = nullptr;
    m_listItemChanging = true;
    m_c.typeIndex = fteString;
    m_c.updChoiceList = {false, false};
    m_c.globalList = {false, false};
    m_c.multiSelect = {false, false};
    m_c.formatEnabled = false;
    m_c.size = QStringLiteral("30");
    m_c.notAllowEmpty = {false, true};
    m_c.searchMenu.checked = false;
    m_c.caption.clear();
    m_c.comment.clear();
    m_c.format.clear();
    // Entered before the style list is built, which takes the name from here as long as there is
    // no definition.
    m_c.name = newFieldName();
    m_c.uniqueValue.checked = false;
    m_c.valNew.clear();
    m_c.valEdit.clear();
    m_c.secureVisible = LoadResString(rsSecureForEveryone);
    m_c.secureEditable = LoadResString(rsSecureForEveryone);
    fillStyleList(nullptr);
    updateFieldControls(m_c.name);
    typeChangeHandling();
    m_listItemChanging = false;
    // A new field is pending from the start, so changing the selection or closing asks first.
    setChangesPending(true);
    m_c.focus = TFieldEditorControl::Name;
}

void TFieldEditor::BtnAbortChangesClick()
{
    if (m_isNewField)
        m_c.listIndex = m_lastItemIndex;
    // The changes are still marked as pending, so ListBoxFieldsClick asks whether to discard them;
    // on Yes it loads the stored field again.
    ListBoxFieldsClick(m_c.listIndex < 0 ? m_lastItemIndex : m_c.listIndex);
}

// Returns false in each case, so a refused check can return its result directly. Control None
// leaves page and focus as they are.
bool TFieldEditor::fail(TFieldEditorPage page, TFieldEditorControl control)
{
    if (control != TFieldEditorControl::None) {
        m_c.page = page;
        m_c.focus = control;
    }
    return false;
}

// Decides whether the stored data can be taken over into the new type. Beyond the answer it can
// raise the size box and show a message, both in the memo case.
bool TFieldEditor::allowedTypeChange(TFieldType stored, int newEntry)
{
    // Text and GUID columns may just widen to a memo.
    if (isStringType(stored) || stored == ftGuid)
        return newEntry == fteMemo || newEntry == fteFmtMemo;
    switch (stored) {
    case ftSmallint: case ftInteger: case ftWord: case ftLargeint: case ftLongWord: case ftShortint: case ftByte:
    case ftExtended: case ftFloat: case ftCurrency: case ftBCD: case ftDate: case ftTime: case ftDateTime:
    case ftAutoInc: case ftTimeStamp: case ftSingle:
        return newEntry == fteFloat || newEntry == fteDateTime || newEntry == fteFmtMemo || newEntry == fteString ||
               newEntry == fteMemo;
    default:
        break;
    }
    if (isMemoType(stored)) {
        // Switching between plain and formatted memo needs no look at the data.
        if (newEntry == fteMemo || newEntry == fteFmtMemo)
            return true;
        if (newEntry != fteString)
            return false;
        // Reads the longest stored text from the tables; above the limit of 254 this call has
        // already told the user.
        const int longest = ReportStoredLength(m_oldValues.name, {}, kMaxTextSize);
        if (longest > kMaxTextSize)
            return false;
        // Raises the size so that nothing is cut off: with 120 characters stored and 30 in the
        // box, the box becomes 120. The size step of the check comes later and sees the new value.
        if (sizeNumber() < longest)
            m_c.size = QString::number(longest);
        return true;
    }
    // Columns of other kinds, such as Boolean or image columns, cannot change their type.
    return false;
}

// Goes through kCheckSteps and stops at the first step that is refused. Some steps also change
// m_c, so column type and definition values are to be read after this call.
bool TFieldEditor::CheckFieldInput(bool isNew)
{
    const TConfiguration* config = Configuration();
    const bool structural = isNew || structureChanged();
    // The stored name; the box may hold a new one.
    const QString oldName = GetSelectedFieldName();
    const TField* column = isNew ? nullptr : mainQuery().FindField(oldName);
    TDbEditStyle style = dbesEdit;
    try {
        style = GetSelectedEditStyle();
    } catch (const EZeError&) {
    }

    // Inside the switch, continue means that the step has passed, while break leads to the message
    // below it.
    for (const CheckStep& step : kCheckSteps) {
        if (step.structuralOnly && !structural)
            continue;
        QString title;
        QString text;
        QString footer;
        switch (step.number) {
        case 1:
            if (!m_c.caption.isEmpty())
                continue;
            text = LoadResString(rsFeNoCaption);
            break;
        case 2:
            if (!(config && config->DefaultSearchMode == smExact && m_c.multiSelect.enabled && m_c.multiSelect.checked))
                continue;
            text = LoadResString(rsFeMultiSelectExact);
            break;
        case 3:
            if (style != dbesMacroFileList || validFileListFormat(m_c.format))
                continue;
            title = LoadResString(rsFeMissingData);
            text = SafeFormat(LoadResString(rsFeFillIn), {StripAccelerators(LoadResString(rsFeLabelFormat))});
            break;
        case 4:
            // The contact formats are completed before the default values are looked at.
            if ((style == dbesOutlookContacts || style == dbesWinContacts) && m_c.format.isEmpty())
                m_c.format = QStringLiteral("CompanyName, FirstName LastName");
            // Brings the field list of a contact format into one form: "matchcode, name" becomes
            // "matchcode;name".
            if (style == dbesContacts) {
                if (m_c.format.isEmpty())
                    m_c.format = QStringLiteral("matchcode");
                m_c.format.replace(u',', u';');
                m_c.format.remove(u' ');
            }
            if (!ContainsReadMacros(m_c.valEdit))
                continue;
            text = SafeFormat(LoadResString(rsFeReadMacros), {StripAccelerators(LoadResString(rsFeLabelValueEdit))});
            break;
        case 5:
            if (m_c.typeIndex != fteNone)
                continue;
            text = SafeFormat(LoadResString(rsFeFillIn), {StripAccelerators(LoadResString(rsFeLabelType))});
            break;
        case 6:
            // allowedTypeChange stands last because it may query the tables and show a message;
            // the conditions before it avoid that where no type change is at hand.
            if (isNew || !typeChanged() || !column || allowedTypeChange(column->DataType(), m_c.typeIndex))
                continue;
            title = LoadResString(rsFeRefused);
            text = LoadResString(rsFeTypeIncompatible);
            break;
        case 7: {
            const int size = sizeNumber();
            if (m_c.typeIndex != fteString || (size >= kMinTextSize && size <= kMaxTextSize))
                continue;
            text = SafeFormat(LoadResString(rsFeNumberBetween),
                              {StripAccelerators(LoadResString(rsFeLabelSize)), kMinTextSize, kMaxTextSize});
            break;
        }
        case 8:
            // On a Firebird server shortening is refused whatever the length of the stored texts.
            // A change that also renames the field passes here and goes on to the next step.
            if (m_c.typeIndex != fteString || isNew || !column || sizeNumber() >= column->Size() || nameChanged() ||
                m_database->DBDriver() != dbdFBSrv)
                continue;
            title = LoadResString(rsFeFirebirdTitle);
            text = LoadResString(rsFeCannotShorten) + u'\n' +
                   SafeFormat(LoadResString(rsFeSeeArticle),
                              {(config ? config->ReadFromAdminIni(kAdminSection, kFirebirdHelpKey, kFirebirdHelpDefault)
                                       : kFirebirdHelpDefault)
                                   .toHtmlEscaped()});
            footer = config ? config->ErrorMessageEx : QString();
            break;
        case 9:
            if (m_c.typeIndex != fteString || isNew || !column || sizeNumber() >= column->Size())
                continue;
            // Shortening from 80 to 40 passes if the longest stored text has 35 characters. With
            // 52 the call itself shows the warning, which is why the step returns at once instead
            // of reaching the common message.
            if (ReportStoredLength(oldName, LoadResString(rsFeCannotShorten), sizeNumber()) <= sizeNumber())
                continue;
            return false;
        case 10:
            if (IsValidSqlName(m_c.name))
                continue;
            text = LoadResString(rsFeInvalidName) + u'\n' + LoadResString(rsFeNameChars);
            break;
        case 11:
            // Applies to new fields; an existing name with an underscore can stay. The user may
            // also ignore the advice.
            if (!isNew || !m_c.name.contains(u'_'))
                continue;
            text = LoadResString(rsFeUnderscore);
            break;
        case 12:
            if (!m_c.name.startsWith(QStringLiteral("ZE")))
                continue;
            text = LoadResString(rsFeNoZE) + u' ' + LoadResString(rsFeOtherName);
            break;
        case 13:
            if (!IsReservedFieldName(m_c.name, true))
                continue;
            text = SafeFormat(LoadResString(rsFeReserved), {m_c.name}) + u' ' + LoadResString(rsFeOtherName);
            break;
        case 14:
            if (!sameName(m_c.name, "ZETMPFIELD"))
                continue;
            text = SafeFormat(LoadResString(rsFeReserved), {QStringLiteral("ZETMPFIELD")}) + u' ' +
                   LoadResString(rsFeOtherName);
            break;
        case 15:
            // An unchanged name would find its own column, so the test is made for new and renamed
            // fields.
            if (!(isNew || nameChanged()) || !mainQuery().FindField(m_c.name))
                continue;
            text = SafeFormat(LoadResString(rsFeExists), {m_c.name}) + u' ' + LoadResString(rsFeOtherName);
            break;
        default:
            continue;
        }
        const int answer = ShowTaskMessageDlg(nullptr, title, text, {}, footer, step.type, step.buttons, {},
                                              step.buttons.contains(TMsgDlgBtn::mbYes) ? TMsgDlgBtn::mbYes
                                                                                        : TMsgDlgBtn::mbOK,
                                              step.helpContext);
        // With mrNone as pass result no answer lets the check go on; otherwise exactly the given
        // answer does, such as Yes for a missing caption.
        if (step.passResult != mrNone && answer == step.passResult)
            continue;
        return fail(step.page, step.control);
    }
    return true;
}

// Returns the longest stored text of a column over all tables. A limit of -1 shows the result in
// any case; with another limit a warning appears once the result exceeds it. Lengths of 12, 40, 0
// and 8 with limit 30 return 40 and warn.
int TFieldEditor::ReportStoredLength(const QString& name, const QString& prefix, int limit)
{
    int result = 0;
    QStringList lines;
    for (const QString& table : m_tableNames) {
        const int length = m_database->GetFieldMaxLength(table, name);
        result = std::max(result, length);
        lines << SafeFormat(QStringLiteral("- %s %s: %d %s"),
                            {LoadResString(rsDbTable), table, length, LoadResString(rsFeChars)});
    }
    if (limit == -1 || limit < result) {
        QString text;
        if (!prefix.isEmpty())
            text = prefix + u'\n';
        text += SafeFormat(LoadResString(rsFeUsedChars), {result});
        // The lengths by table are listed once at least one table holds text.
        if (result >= 1)
            text += u'\n' + lines.join(u'\n');
        MessageDlgTitled(nullptr, LoadResString(rsFeDataField) + QStringLiteral(" '") + m_c.name + u'\'', text,
                         limit == -1 ? TMsgDlgType::mtInformation : TMsgDlgType::mtWarning,
                         {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpStoredLength);
    }
    return result;
}

// Asks the questions that fit the change and then alters the column in all tables. False means
// that nothing was altered, because the user declined or the change is not possible; the caller
// must then leave the definition alone.
bool TFieldEditor::changeDatabaseField(const QString& newName, const QString& columnType)
{
    const QString oldName = GetSelectedFieldName();
    TArchiveDB* archiveDB = archive();
    // The archive's applname takes its values from the application table, so a size different from
    // the column there is pointed out. Without an open application table there is nothing to
    // compare with.
    if (archiveDB && sameName(newName, "applname") && archiveDB->ApplDB() && archiveDB->ApplDB()->TableAppl().Active()) {
        const TField* field = archiveDB->ApplDB()->TableAppl().FindField(QStringLiteral("applname"));
        if (field && sizeNumber() != field->Size()) {
            const int answer = MessageDlgText(
                nullptr,
                SafeFormat(LoadResString(rsFeRecommended),
                           {StripAccelerators(LoadResString(rsFeLabelSize)), QString::number(field->Size())}),
                TMsgDlgType::mtWarning, {TMsgDlgBtn::mbIgnore, TMsgDlgBtn::mbCancel}, 0, TMsgDlgBtn::mbIgnore);
            if (answer == mrCancel)
                return false;
        }
    }
    // The name stays the same apart from letter case, so type or size has changed. A new type gets
    // the stronger warning because data may be lost.
    if (oldName.compare(newName, Qt::CaseInsensitive) == 0) {
        const int answer =
            typeChanged()
                ? MessageDlgText(nullptr, LoadResString(rsFeTypeDataLoss) + u'\n' + LoadResString(rsFeContinue),
                                 TMsgDlgType::mtWarning, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0, TMsgDlgBtn::mbYes)
                : MessageDlgText(nullptr, SafeFormat(LoadResString(rsFeChangeField), {oldName}),
                                 TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0,
                                 TMsgDlgBtn::mbYes);
        if (answer != mrYes)
            return false;
    } else {
        // In SQLite the full-text table documentfts has columns of its own with the same names; a
        // column contained there is not renamed.
        if (archiveDB && m_database->DBDriver() == dbdSQLite &&
            m_database->FieldExists(QStringLiteral("documentfts"), oldName)) {
            MessageDlgText(nullptr,
                           SafeFormat(LoadResString(rsFeCannotRename), {oldName, newName}) + u' ' +
                               LoadResString(rsFeInFullText),
                           TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
            return false;
        }
        const QString text =
            LoadResString(rsFeRenameReally) + u'\n' +
            SafeFormat(LoadResString(rsFeRenameHint), {StripAccelerators(LoadResString(rsFeLabelCaption)),
                                                       StripAccelerators(LoadResString(rsFeNoButton))});
        if (MessageDlgText(nullptr, text, TMsgDlgType::mtWarning, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0,
                           TMsgDlgBtn::mbYes) != mrYes) {
            // On No the stored name is put back and the user is led to the caption, which is
            // usually what was meant to change.
            m_c.name = oldName;
            m_c.page = TFieldEditorPage::View;
            m_c.focus = TFieldEditorControl::Caption;
            return false;
        }
    }
    try {
        const bool done = m_changer->AlterFieldInTables(oldName, m_c.name, columnType);
        // Puts the stored name back, so the name box agrees with the tables again.
        if (!done)
            m_c.name = oldName;
        return done;
    } catch (...) {
        // After an error too the box shows the name under which the field is known; the error
        // itself goes on to the caller.
        m_c.name = oldName;
        throw;
    }
}

bool TFieldEditor::addDatabaseField(const QString& name, const QString& columnType)
{
    if (MessageDlgText(nullptr, SafeFormat(LoadResString(rsFeAddField), {name}), TMsgDlgType::mtConfirmation,
                       {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp}, kHelpAddField,
                       TMsgDlgBtn::mbYes) != mrYes)
        return false;
    TArchiveDB* archiveDB = archive();
    // Text and memo fields are taken into the full-text index if the SQL engine of the database
    // maintains it; other field types and engines add just the column.
    const bool fullText = archiveDB && archiveDB->FullTextRetrieval().FtiEngine() == ftieSqlEngine &&
                          (m_c.typeIndex == fteString || m_c.typeIndex == fteMemo || m_c.typeIndex == fteFmtMemo);
    m_changer->AddDatabaseField(name, columnType, fullText);
    return true;
}

// Applies the pending changes: check, tables, definition, flags, list. A refusal on the way
// returns with the changes still pending, which callers use to recognise it.
void TFieldEditor::BtnDoChangesClick()
{
    const QString oldName = GetSelectedFieldName();
    TFieldAttrs* attrs = m_database->FieldAttrs();
    // Looked up under the stored name, because the definition still carries it when the user has
    // typed a new one.
    const int defIndex = (attrs && !m_isNewField) ? attrs->GetDBFieldIndex(oldName) : -1;
    const bool isNew = defIndex < 0;
    if (!CheckFieldInput(isNew))
        return;
    // Read after the check, which may have raised the size. The two flags below are also fixed
    // now, since refreshing the list and recording the old values would reset what they are
    // derived from.
    const QString columnType = ColumnTypeText();
    const bool structural = isNew || structureChanged();
    const bool layout = layoutChanged();

    TFieldDefValues values;
    values.FieldName = m_c.name;
    values.Caption = m_c.caption;
    values.Syntax = m_c.format;
    values.Comment = m_c.comment;
    values.AllowEmpty = !m_c.notAllowEmpty.checked;
    values.ShowInSearchMenu = m_c.searchMenu.checked;
    values.UniqueVal = m_c.uniqueValue.checked;
    // Throws if no style can be read; at this point nothing has been altered yet.
    values.EditStyle = GetSelectedEditStyle();
    if (isNew)
        values.StyleEx = (GetSelectedFieldType() == ftFloat && m_c.styleEx.checked) ? kCurrency : QString();
    else
        values.StyleEx = m_c.styleEx.checked ? kCurrency : QString();
    // A tick in a disabled box does not count.
    values.MultiSelect = m_c.multiSelect.enabled && m_c.multiSelect.checked;
    values.UpdateList = m_c.updChoiceList.enabled && m_c.updChoiceList.checked;
    values.GlobalList = m_c.globalList.checked;
    values.ValNew = m_c.valNew;
    values.ValEdit = m_c.valEdit;
    values.SecureVisible = TextToSecureSetting(m_c.secureVisible);
    values.SecureEditable = TextToSecureSetting(m_c.secureEditable);
    values.CharCase = ecNormal;

    try {
        bool done = false;
        if (isNew) {
            // The column is created first and its definition after it, so a failure here leaves no
            // definition without a column.
            if (addDatabaseField(m_c.name, columnType)) {
                attrs->AddDBField(values, &m_database->Connection(), slsoAscend);
                m_database->DBWriteProtocol(m_c.name, jtCreated);
                // Columns of these kinds are filled from the files, so documents already stored
                // need the maintenance run that FormClose points out.
                if (isArchive() &&
                    (TArchiveDB::IsFileAttributeField(m_c.name) || TArchiveDB::IsDetailAttributeField(m_c.name)))
                    m_mustUpdateFileattr = true;
                done = true;
            }
        } else {
            if (structural) {
                // The user declined or the change was impossible: the definition is not edited and
                // the changes stay pending.
                if (!changeDatabaseField(m_c.name, columnType))
                    return;
                // The tables hold the change: the caller reloads whatever follows.
                m_mustReloadDocDB = true;
            }
            // A change without structural part comes straight here and leaves the tables alone.
            attrs->EditDBField(defIndex, values, &m_database->Connection());
            if (layout)
                m_mustUpdateLayout = true;
            done = true;
        }
        if (!done)
            return;
        m_mustReloadDocDB = true;
        // Cleared before the list is refreshed, because loading a field with changes pending would
        // ask whether to discard them.
        setChangesPending(false);
        // Just a structural change alters the set of columns; otherwise the open query and the
        // list are still right.
        if (structural)
            refreshFieldList(m_c.name);
        storeOldValues();
    } catch (...) {
        // The failed change may have closed the main query. An error while reopening it is logged
        // and not raised, so that the caller gets the original one.
        try {
            reopenMainQuery();
        } catch (const std::exception& e) {
            WriteErrorLog(ErrorMessageOf(e));
        }
        throw;
    }
}

// ---------------------------------------------------------------- delete

bool TFieldEditor::deleteDatabaseField(const QString& name)
{
    // SQLite's full-text table holds a column of the same name, so a field contained there is not
    // deleted.
    if (isArchive() && m_database->DBDriver() == dbdSQLite &&
        m_database->FieldExists(QStringLiteral("documentfts"), name)) {
        MessageDlgText(nullptr, SafeFormat(LoadResString(rsFeMustNotDelete), {name}) + u' ' +
                                    LoadResString(rsFeInFullText),
                       TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    }
    if (!ConfirmDelete(nullptr, SafeFormat(LoadResString(rsFeReallyDelete), {name}) + u'\n' +
                                    LoadResString(rsFeDataLost),
                       TMsgDlgType::mtWarning, 0, false))
        return false;
    // The database has the last word on which fields may go; a refusal is raised as an error, not
    // returned.
    if (!m_database->AllowDeleteField(name))
        throw EZeError(SafeFormat(LoadResString(rsFeMustNotDelete), {name}));
    // Set before the columns are dropped, so it holds even if dropping fails.
    m_mustUpdateLayout = true;
    try {
        m_changer->DropFieldColumns(name);
    } catch (const std::exception& e) {
        // The first table refused: nothing was changed, and the definition stays.
        ShowErrorMessage(ErrorMessageOf(e));
        return false;
    }
    // Logged after the columns are gone; the definition is removed by BtnDeleteClick.
    m_database->DBWriteProtocol(name, jtErased);
    return true;
}

void TFieldEditor::BtnDeleteClick()
{
    const int index = m_c.listIndex;
    if (index < 0 || index >= mainQuery().FieldCount())
        return;
    // The list index serves as column index here, as fillFieldList keeps both in the same order;
    // the query also gives the name without brackets.
    const QString name = mainQuery().Fields(index).FieldName();
    if (!deleteDatabaseField(name)) {
        // After a refusal the query is reopened and the same field is loaded again.
        refreshFieldList(name);
        return;
    }
    m_mustReloadDocDB = true;
    // The definition goes after the columns, so a failed deletion keeps it.
    if (TFieldAttrs* attrs = m_database->FieldAttrs())
        attrs->DeleteDBField(name, true);
    refreshFieldList({});
    // The main query could not be opened again and the window is about to close, so no field can
    // be loaded.
    if (m_closeRequested)
        return;
    // The entry that moves into the gap is selected. After deleting the last of 10 fields, index 9
    // becomes 8; index 3 stays 3. An emptied list gives -1.
    const int newIndex = std::min(index, static_cast<int>(m_c.fieldList.size()) - 1);
    setChangesPending(false);
    storeOldValues();
    if (newIndex >= 0)
        ListBoxFieldsClick(newIndex);
}

// Reopens the main query, fills the list anew and loads the named field, or the first one for an
// empty name.
void TFieldEditor::refreshFieldList(const QString& name)
{
    try {
        reopenMainQuery();
    } catch (const std::exception&) {
        MessageDlgText(nullptr, LoadResString(rsFeDatabaseError) + QStringLiteral(". ") +
                                    LoadResString(rsFeWindowCloses),
                       TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        // Without the main query no field can be shown, so the caller is asked to close the window
        // instead of getting an exception.
        m_closeRequested = true;
        return;
    }
    fillFieldList();
    const int index = name.isEmpty() ? 0 : IndexOfFieldInList(name);
    // A name that should be there is missing from the reopened query; this is raised, as loading
    // some other field would mislead the user.
    if (index < 0)
        throw EZeError(SafeFormat(LoadResString(rsDbFieldNotFound), {name}));
    // Holds for an empty list, where the index of the first entry points past the end.
    if (index >= m_c.fieldList.size())
        return;
    m_c.listIndex = index;
    // Needed before the call below, which would otherwise ask whether to discard changes.
    setChangesPending(false);
    ListBoxFieldsClick(index);
}

void TFieldEditor::reopenMainQuery()
{
    // The changer does the reopening because it knows the query text handed over with SetSaveSQL.
    m_changer->ReopenMainQuery();
}

// ---------------------------------------------------------------- rights

void TFieldEditor::TabShSecureShow(QWidget* popupParent)
{
    // The dialog is created at first use and then kept. The pointer can stay null, which
    // editRights tests.
    if (!m_rightsForm)
        m_rightsForm = CreateSecureUserRightsItemForm(popupParent);
}

// Guards a required field against a restriction that would keep users from filling it in. True
// means the setting may be taken over, if need be at the price of the required option;
// CBNotAllowEmptyClick guards the opposite order.
bool TFieldEditor::ConfirmRightsForRequiredField(const QString& secureSetting)
{
    if (!(m_c.notAllowEmpty.checked && CanBeRequired()))
        return true;
    // An empty stored setting stands for everyone and restricts nobody, so there is nothing to
    // ask.
    if (TextToSecureSetting(secureSetting).trimmed().isEmpty())
        return true;
    const QString option = StripAccelerators(LoadResString(rsFeNotAllowEmpty));
    const QString text = SafeFormat(LoadResString(rsFeRequiredRights), {option}) + u'\n' +
                         SafeFormat(LoadResString(rsFeRequiredRightsTake), {option});
    if (MessageDlgText(nullptr, text, TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0,
                       TMsgDlgBtn::mbYes) != mrYes)
        return false;
    m_c.notAllowEmpty.checked = false;
    return true;
}

void TFieldEditor::editRights(bool visibility)
{
    TabShSecureShow();
    if (!m_rightsForm)
        return;
    // Refers to the box in m_c, which stays unchanged until the new setting is accepted below.
    QString& box = visibility ? m_c.secureVisible : m_c.secureEditable;
    m_rightsForm->ShowForm(LoadResString(visibility ? rsFeVisibility : rsFeEditable),
                           SafeFormat(LoadResString(visibility ? rsFeVisibilityOf : rsFeEditableOf), {m_c.name}), box);
    if (m_rightsForm->ModalResult() != mrOk)
        return;
    const QString chosen = m_rightsForm->GetSecureSetting();
    if (!ConfirmRightsForRequiredField(chosen))
        return;
    box = chosen;
    setChangesPending(true);
}

void TFieldEditor::CBNotAllowEmptyClick()
{
    if (m_listItemChanging)
        return;
    if (m_c.notAllowEmpty.checked && CanBeRequired()) {
        // Both rights have to be open to everyone before a field can become required; one
        // restriction is enough to refuse.
        const bool everyone = TextToSecureSetting(m_c.secureVisible).trimmed().isEmpty() &&
                              TextToSecureSetting(m_c.secureEditable).trimmed().isEmpty();
        if (!everyone) {
            MessageDlgText(nullptr,
                           SafeFormat(LoadResString(rsFeRequiredRefused),
                                      {StripAccelerators(LoadResString(rsFeNotAllowEmpty)),
                                       StripAccelerators(LoadResString(rsFePageSecure))}),
                           TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
            // The tick is taken back and nothing is marked as pending, because the field is as it
            // was before.
            m_c.notAllowEmpty.checked = false;
            return;
        }
    }
    setChangesPending(true);
}

bool TFieldEditor::secureButtonEnabled(bool visibility) const
{
    return visibility ? m_c.secureVisibleEnabled : m_c.secureEditableEnabled;
}

QString TFieldEditor::SecureSettingClipboardText(bool visibility) const
{
    // The marker in front lets PasteSecureSetting recognise a copied setting.
    return QLatin1String(kSecuritySettingMarker) + (visibility ? m_c.secureVisible : m_c.secureEditable);
}

void TFieldEditor::PasteSecureSetting(bool visibility, const QString& clipboardText)
{
    const QString marker = QLatin1String(kSecuritySettingMarker);
    // Other clipboard contents are ignored without a signal; a genuine setting for a locked box
    // gives a beep instead.
    if (!clipboardText.startsWith(marker))
        return;
    if (!secureButtonEnabled(visibility)) {
        Beep();
        return;
    }
    (visibility ? m_c.secureVisible : m_c.secureEditable) = clipboardText.mid(marker.size());
    setChangesPending(true);
}

// ---------------------------------------------------------------- search, login, reports

void TFieldEditor::SearchField(bool repeat)
{
    // Jumping to another field would discard the pending changes, so there is no search meanwhile.
    if (m_c.changesPending)
        return;
    // Repeating without an earlier search text asks for one, like a first search.
    if (!repeat || m_lastSearchForField.isEmpty()) {
        QString text = m_lastSearchForField;
        if (!InputQuery(SafeFormat(LoadResString(rsFeSearch), {LoadResString(rsFeDatabaseField)}),
                        SafeFormat(LoadResString(rsFeSearchPrompt),
                                   {LoadResString(rsFeSearchName), StripAccelerators(LoadResString(rsFeLabelCaption))}),
                        text))
            return;
        m_lastSearchForField = text.trimmed();
        if (m_lastSearchForField.isEmpty())
            return;
    }
    const int count = static_cast<int>(m_c.fieldList.size());
    const TFieldAttrs* attrs = m_database->FieldAttrs();
    // From the entry after the current one round to the current one, which comes last.
    const int start = m_c.listIndex < 0 ? 0 : m_c.listIndex + 1;
    for (int step = 0; step < count; ++step) {
        // With 5 entries and entry 3 selected the order is 4, 0, 1, 2, 3. For an empty list the
        // loop does not run, so there is no division by zero.
        const int index = (start + step) % count;
        const QString entry = m_c.fieldList.at(index);
        QString name = entry;
        if (name.startsWith(u'[') && name.endsWith(u']'))
            name = name.mid(1, name.size() - 2);
        const QString caption = attrs ? attrs->GetDBFieldCaption(name) : QString();
        // Compares the list entry, brackets included, and the caption, so a user finds a field by
        // its visible text as well.
        if (entry.contains(m_lastSearchForField, Qt::CaseInsensitive) ||
            caption.contains(m_lastSearchForField, Qt::CaseInsensitive)) {
            ListBoxFieldsClick(index);
            return;
        }
    }
    // Reached when no entry matched; the selection stays where it was.
    m_c.searchNotFound = SafeFormat(LoadResString(rsFeSearchNotFound), {m_lastSearchForField});
}

void TFieldEditor::BtnDbLoginClick()
{
    // Set before the attempt, because the main query is closed in any case and what the caller
    // shows has to be loaded again.
    m_mustReloadDocDB = true;
    TFDConnection& connection = m_database->Connection();
    const bool prompt = connection.LoginPrompt();
    const QString selected = GetSelectedFieldName();
    // Afterwards: the prompt switch as it was, the database connected again (through its own
    // opening when the new login failed) and the list on the reopened query.
    const auto restore = [&] {
        connection.SetLoginPrompt(prompt);
        // After a successful login the connection stands, and putting back the prompt switch is
        // all there is to do.
        if (m_database->GetConnected())
            return;
        // The opening is tried even when the closing fails.
        try {
            m_database->Close();
        } catch (const std::exception& e) {
            WriteErrorLog(ErrorMessageOf(e));
        }
        // An error here leaves the lambda: after a failed login it is logged, after a successful
        // one it reaches the caller.
        m_database->Open();
        mainQuery().Close();
        mainQuery().SetSQL(m_saveSQL);
        mainQuery().Open();
    };
    try {
        // The query is closed before its connection, and opened again after it.
        mainQuery().Close();
        connection.Close();
        connection.SetLoginPrompt(true);
        // Login values handed over earlier would let the connection skip the prompt.
        connection.ForgetLoginValues();
        connection.Open();
        mainQuery().SetSQL(m_saveSQL);
        mainQuery().Open();
    } catch (...) {
        // An error while restoring is logged and not raised, so that the caller learns why the
        // login failed.
        try {
            restore();
        } catch (const std::exception& e) {
            WriteErrorLog(ErrorMessageOf(e));
        }
        refreshAfterReconnect(selected);
        throw;
    }
    restore();
    refreshAfterReconnect(selected);
}

void TFieldEditor::refreshAfterReconnect(const QString& selected)
{
    // The definitions may have been read again: the selected one is looked up anew. The
    // controls keep what they show, pending changes too.
    TFieldAttrs* attrs = m_database->FieldAttrs();
    // A new field has no definition to look up and keeps null.
    m_selZeDBField = (attrs && !m_isNewField) ? attrs->GetDBFieldByName(selected) : nullptr;
    // Without an open query there are no columns to list, so the old list stays.
    if (!mainQuery().Active())
        return;
    fillFieldList();
    // While a new field is being entered, nothing is selected in the list and the entry to return
    // to stays as it is.
    if (!m_isNewField) {
        m_c.listIndex = IndexOfFieldInList(selected);
        m_lastItemIndex = m_c.listIndex;
    }
}

QString TFieldEditor::BtnDevFieldSizeClick()
{
    QStringList lines;
    for (const QString& table : m_tableNames) {
        // A row of 40 hyphens goes before the block of each table.
        lines << QString(40, u'-');
        lines << m_database->GetFieldMaxSizeList(table);
    }
    const QString fileName = GetProgramTempDir() + QStringLiteral("GetFieldMaxSize.txt");
    // The byte order mark in front lets editors recognise the UTF-8 text, and the lines end as on
    // Windows.
    WriteAnsiStringToFile(QByteArrayLiteral("\xEF\xBB\xBF") + (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8(),
                          fileName, true);
    OpenAddress(fileName);
    // The name is returned although the file has already been opened, so a caller can find the
    // report.
    return fileName;
}

void TFieldEditor::EditSecureVisibleButtonClick()
{
    editRights(true);
}

void TFieldEditor::EditSecureEditableButtonClick()
{
    editRights(false);
}

}  // namespace zv
