/*
 * Turns the stored values of a field definition into the behaviour the program works with. Fixed
 * tables describe the edit styles and the standard captions, and small functions translate
 * captions and letter cases between stored and usable form. The TFieldAttr constructor combines a
 * row's values with the user's rights and the kind of database, and loads the pick list as its
 * last step. The pick list container below it handles adding, copying and sorting of entries.
 */
#include "database/field_attr.h"

#include <algorithm>
#include <array>

#include <QCollator>
#include <QLocale>

#include "database/letter_codes.h"
#include "foundation/settings/configuration.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

ZV_RESTEXT(rsEditStyleEdit, "Eingabefeld");
ZV_RESTEXT(rsEditStyleCombo, "Eingabefeld mit Liste");
ZV_RESTEXT(rsEditStyleComboList, "Nur Auswahl aus Liste");
ZV_RESTEXT(rsEditStyleTreeCombo, "Eingabefeld mit strukturierter Liste");
ZV_RESTEXT(rsEditStyleTreeComboList, "Nur Auswahl aus strukturierter Liste");
ZV_RESTEXT(rsEditStyleCheckBox, "Optionsfeld");
ZV_RESTEXT(rsEditStyleMemo, "Mehrzeiliges Eingabefeld");
ZV_RESTEXT(rsEditStyleFmtMemo, "Formatiertes mehrzeiliges Eingabefeld");
ZV_RESTEXT(rsEditStyleDate, "Datum");
ZV_RESTEXT(rsEditStyleTime, "Zeit");
ZV_RESTEXT(rsEditStyleDateTime, "Datum und Zeit");
ZV_RESTEXT(rsEditStyleImage, "Grafik");
ZV_RESTEXT(rsEditStyleOleContainer, "OLE-Container");
ZV_RESTEXT(rsEditStyleMacroFileList, "Dateiliste oder Makro");
ZV_RESTEXT(rsEditStyleOutlookContacts, "Outlook-Kontaktliste");
ZV_RESTEXT(rsEditStyleWinContacts, "Windows-Kontaktliste");
ZV_RESTEXT(rsEditStyleContacts, "Kontaktliste");
ZV_RESTEXT(rsEditStyleCalcEdit, "Eingabefeld mit Rechner");

// One row per edit style; tree marks a pick list that is structured, so in the table it is set
// only together with pickList.
struct EditStyleInfo {
    TDbEditStyle style;
    const ResText* description;  // null: the style has none
    bool pickList;
    bool tree;
};

// The lookups use the ordinal of the style as the position, so the rows must stand in the order of
// the enumeration. A new style needs its row at the matching place and a larger array size.
constexpr std::array<EditStyleInfo, 19> kEditStyles{{
    {dbesEdit, &rsEditStyleEdit, false, false},
    {dbesCombo, &rsEditStyleCombo, true, false},
    {dbesComboList, &rsEditStyleComboList, true, false},
    {dbesTreeCombo, &rsEditStyleTreeCombo, true, true},
    {dbesTreeComboList, &rsEditStyleTreeComboList, true, true},
    {dbesCheckBox, &rsEditStyleCheckBox, false, false},
    {dbesMemo, &rsEditStyleMemo, false, false},
    {dbesFmtMemo, &rsEditStyleFmtMemo, false, false},
    {dbesDate, &rsEditStyleDate, false, false},
    {dbesTime, &rsEditStyleTime, false, false},
    {dbesDateTime, &rsEditStyleDateTime, false, false},
    {dbesImage, &rsEditStyleImage, false, false},
    {dbesOleContainer, &rsEditStyleOleContainer, false, false},
    {dbesMacroFileList, &rsEditStyleMacroFileList, true, false},
    {dbesOutlookContacts, &rsEditStyleOutlookContacts, true, false},
    {dbesWinContacts, &rsEditStyleWinContacts, true, false},
    {dbesContacts, &rsEditStyleContacts, false, false},
    {dbesContactsEx, nullptr, false, false},
    {dbesCalcEdit, &rsEditStyleCalcEdit, false, false},
}};

// A value outside the table raises std::out_of_range from at(); a negative one becomes a huge
// index and is caught the same way.
const EditStyleInfo& styleInfo(TDbEditStyle style)
{
    return kEditStyles.at(static_cast<size_t>(style));
}

// The standard captions that are stored as tokens, in the order they are compared: a caption
// shared by two columns ("Dateibesitzer") always gives the first token.
constexpr std::array<const char*, 55> kCaptionTokens{
    "DocID",        "ApplName",    "Number",        "Name",          "Project",        "Contact",
    "Category",     "State",       "ReceiptDate",   "UserName",      "UserNameCB",     "MailFrom",
    "MailAttachIco", "Template",   "StoreMode",     "Favorite",      "FavoriteCB",     "CreateDate",
    "EditDate",     "FtiUpdate",   "FileHash",      "LastRemark",    "Notes",          "RtfText",
    "ContentText",  "AccessRights", "Clone",        "CombinCnt",     "KeyWords",       "FileOwner",
    "FileOwnerFull", "FileCreate", "FileEdit",      "FileLastAccess", "RetentionDate", "FileSize",
    "FilePageCount", "FileProtected", "VersionCount", "Lastname",    "Middlename",     "Firstname",
    "Salut",        "Honorific",   "Company",       "CompanyEx",     "Country",        "Region",
    "Street",       "Zip",         "City",          "Email",         "Phone",          "PhoneMobile",
    "Fax",
};

const QString kResStrPrefix = QStringLiteral("{resstr:");

}  // namespace

// The range is tested before the table is indexed, so a bad ordinal ends in the EZeError and not
// in an invalid read. A null description takes the same path.
QString EditStyleDescription(TDbEditStyle style)
{
    const auto ordinal = static_cast<size_t>(style);
    if (ordinal >= kEditStyles.size() || !kEditStyles[ordinal].description)
        throw EZeError(LoadResString(rsInvalidEditStyle));
    return LoadResString(*kEditStyles[ordinal].description);
}

bool HasPickListStyle(TDbEditStyle style)
{
    return styleInfo(style).pickList;
}

bool HasPickListTreeStyle(TDbEditStyle style)
{
    return styleInfo(style).tree;
}

// For "{resstr:rsdfcDocID}" the 8 characters of the prefix and the final brace are cut off,
// leaving "rsdfcdocid" in lower case; without its first 5 characters this is "docid", the key
// given to FieldCaption. A token with an unknown name comes back as it is stored.
QString ResolveResStrCaption(const QString& caption)
{
    if (caption.isEmpty() || !caption.startsWith(kResStrPrefix))
        return caption;
    const QString name = caption.mid(kResStrPrefix.size(), caption.size() - kResStrPrefix.size() - 1).toLower();
    if (name.startsWith(u"rsdfc"))
        return FieldCaption(name.mid(5));
    if (name == u"rsdocmanagement")
        return LoadResString(rsDocManagement);
    return caption;
}

// Compares exactly, case included, with each standard caption in the current language. Storing the
// token instead of the text lets the caption follow a later change of language. The token keeps
// its mixed case, since ResolveResStrCaption lowers it when reading.
QString StandardCaptionToken(const QString& caption)
{
    for (const char* token : kCaptionTokens) {
        const QString name = QString::fromLatin1(token);
        if (caption == FieldCaption(name.toLower()))
            return kResStrPrefix + QStringLiteral("rsdfc") + name + u'}';
    }
    return caption;
}

// The ordinals 0 to 2 are kept; a stored 3 or -1 becomes ecNormal.
TEditCharCase CharCaseFromOrdinal(int ordinal)
{
    return ordinal >= ecNormal && ordinal <= ecLowerCase ? static_cast<TEditCharCase>(ordinal) : ecNormal;
}

bool IsRevisionField(const QString& fieldName)
{
    const QString name = fieldName.toLower();
    return name == u"docno" || name == u"project" || name == u"category" || name == u"receiptdate";
}

// ---------------------------------------------------------------- TPickItems

void TPickItems::Add(const QString& text, std::shared_ptr<TPickItemEx> item)
{
    m_entries.push_back({text, std::move(item)});
}

// The index must lie between 0 and the number of entries, where the number itself appends; it is
// not checked here.
void TPickItems::Insert(int index, const QString& text, std::shared_ptr<TPickItemEx> item)
{
    m_entries.insert(m_entries.begin() + index, Entry{text, std::move(item)});
}

TPickItems TPickItems::Clone() const
{
    TPickItems copy;
    // Each item is built anew, so changing an item of the copy leaves the original and the
    // controls sharing its items untouched. Plain entries keep their null item.
    for (const Entry& e : m_entries)
        copy.Add(e.text, e.item ? std::make_shared<TPickItemEx>(e.item.get()) : nullptr);
    return copy;
}

void TPickItems::Sort(bool pathOrder)
{
    // Path order has its own comparison, because comparing whole texts could separate a parent
    // from its children.
    if (pathOrder) {
        SortByPath(slsoAscend);
        return;
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The stable sort keeps entries that compare equal, such as "abc" and "ABC", in the order they
    // had before.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [&](const Entry& a, const Entry& b) { return collator.compare(a.text, b.text) < 0; });
}

// ---------------------------------------------------------------- TFieldAttr

TFieldAttr::TFieldAttr(TFieldAttrsOwner* owner, int id, const QString& fieldName, const QString& caption,
                       const QString& syntax, const QString& comment, bool allowEmpty, bool showInSearchMenu,
                       bool multiSelect, bool updateList, bool globalList, bool uniqueVal, TDbEditStyle editStyle,
                       const QString& styleEx, const QString& valNew, const QString& valEdit,
                       const QString& secureVisible, const QString& secureEditable, int charCase,
                       TStringListSortOrder sortOrder)
    : m_owner(owner)
{
    ID = id;
    // Lowered before anything else uses it: the object name is built from it and the comparisons
    // below are with lower-case literals.
    FieldName = QLocale().toLower(fieldName);
    Name = QStringLiteral("ZeDBField_") + FieldName;
    m_caption = caption;
    Comment = comment;
    AllowEmpty = allowEmpty;
    UniqueVal = uniqueVal;
    ShowInSearchMenu = showInSearchMenu;
    EditStyle = editStyle;
    // The project field always offers the projects as a tree.
    if (FieldName == u"project" && editStyle != dbesTreeCombo && editStyle != dbesTreeComboList)
        EditStyle = dbesTreeCombo;
    StyleEx = styleEx;
    // Has to be set before UpdateList is worked out further down.
    MultiSelect = multiSelect;
    m_charCase = CharCaseFromOrdinal(charCase);
    m_sortOrder = sortOrder;
    Syntax = syntax;
    ValNew = valNew;
    ValEdit = valEdit;
    m_secureVisible = secureVisible;
    m_secureEditable = secureEditable;

    m_visible = FieldSecurityAllows(m_secureVisible);
    m_readOnly = !FieldSecurityAllows(m_secureEditable) && !(owner && owner->IsReadonlyField(FieldName));
    // The grid starts with the general right; the archive rules below can only take editing away,
    // never give it back.
    m_readOnlyInGrid = m_readOnly;
    if (owner && owner->IsArchiveDatabase()) {
        // In an archive these two columns stay visible whatever the visibility setting says.
        if (FieldName == u"applname" || FieldName == u"docid")
            m_visible = true;
        // This locks the two columns in the grid only; m_readOnly keeps the value found above.
        if (FieldName == u"filename" || FieldName == u"applname")
            m_readOnlyInGrid = true;
        // The test for a still editable column is needed because the assignment overwrites the
        // flag: "filename" is no revision field and would otherwise become editable in the grid
        // again.
        if (owner->HasGoBDMode() && !m_readOnlyInGrid)
            m_readOnlyInGrid = IsRevisionField(FieldName);
    }

    // A field with multiple selection never adds its values to the list, even when the row asks
    // for it.
    UpdateList = updateList && !MultiSelect;
    IsGlobalList = globalList;
    // Comes last because loading depends on the members set above, such as IsGlobalList, which
    // decides the store. The test sees the corrected EditStyle, so a project field stored as a
    // plain edit field gets its list too.
    if (HasPickListStyle())
        LoadPickItems();
}

TFieldAttr::~TFieldAttr() = default;

// Resolved on every call, so a token is shown in the language current at that moment.
QString TFieldAttr::GetCaption() const
{
    return ResolveResStrCaption(m_caption);
}

QString TFieldAttr::GetEditStyleDescription() const
{
    return EditStyleDescription(EditStyle);
}

bool TFieldAttr::HasEditablePickList() const
{
    return IsEditablePickListField(EditStyle, FieldName);
}

// The name depends only on the folder and the field, so fields of the same name in different
// databases share one file, for example "category.itm". The folder text must already end with a
// separator, as none is added.
QString TFieldAttr::GlobalListFileName() const
{
    return CurrentCommonFilesPath() + FieldName + QStringLiteral(".itm");
}

QString TFieldAttr::GetValueForZeAPI(const QString& valueName, const QString& param) const
{
    if (valueName == u"caption")
        return GetCaption();
    // The param is the separator and also stands at both ends: the entries "A" and "B" with ";"
    // give ";A;B;", so a macro can search for ";A;" without hitting part of a longer entry. An
    // empty list gives just ";".
    if (valueName == u"pickitems") {
        QString result = param;
        for (const TPickItems::Entry& e : PickItems.entries())
            result += e.text + param;
        return result;
    }
    // A list that is not global has no file of its own, so a fixed text is returned instead of a
    // path.
    if (valueName == u"pickitemsfilename")
        return IsGlobalList ? GlobalListFileName() : QStringLiteral("ITMNAME");
    // Returned as stored, with macro tokens not expanded.
    if (valueName == u"filepath")
        return Syntax;
    return {};
}

void TFieldAttr::DoAfterPickListChanged()
{
    // The constructor accepts a null owner as well; without one nobody is notified.
    if (m_owner)
        m_owner->FieldPickListChanged(this);
}

}  // namespace zv
