/*
 * Converts enumerations to and from stored letters and names by linear search through small
 * constant tables, so a new code is a table entry and not a new branch. The public letter
 * functions only pick a table and the member that stands for an unknown letter; fromLetter and
 * toLetter do the work. The remaining functions are rules on field names and search texts that
 * compare without case, mostly by lower-casing the input and looking it up in lower-case
 * constants. The only state that changes between calls is the special-field hook, which
 * IsReservedFieldName asks last.
 */
#include "database/letter_codes.h"

#include <array>

#include <QFile>
#include <QSet>
#include <QRegularExpression>

#include "database/db_engines.h"
#include "database/sql_helpers.h"
#include "foundation/platform/accounts.h"
#include "foundation/files/file_paths.h"
#include "foundation/files/file_security.h"
#include "foundation/files/text_encoding.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// One row of a letter table. Both letters must be upper case, because fromLetter upper-cases its
// input before it compares.
template <typename E>
struct LetterCode {
    E member;
    char written;
    char alsoRead;  // a second letter read as the member ('\0': none)
};

constexpr std::array<LetterCode<TDocStoreMode>, 4> kStoreModes{{
    {dsmLink, 'L', 0},
    {dsmFile, 'F', 0},
    {dsmZipEn, 'Z', 0},
    {dsmDB, 'D', 0},
}};

constexpr std::array<LetterCode<TDocType>, 4> kDocTypes{{
    {dctFile, 'D', 0},
    {dctNote, 'O', 0},
    {dctUrl, 'W', 0},
    {dctEMail, 'M', 0},
}};

// The array size must grow with the list: a size larger than the list would add zero-filled rows.
// "B" and "T" are read but never written, so a row read as "B" becomes pvtNone and is written back
// as "K".
constexpr std::array<LetterCode<TPreviewType>, 11> kPreviewTypes{{
    {pvtNone, 'K', 'B'},
    {pvtAuto, 'A', 0},
    {pvtCOM, 'O', 0},
    {pvtImage, 'G', 0},
    {pvtCAD, 'C', 0},
    {pvtThumbnail, 'S', 'T'},
    {pvtHtml, 'H', 0},
    {pvtEMail, 'E', 0},
    {pvtIntPDF, 'I', 0},
    {pvtAcroPDF, 'P', 0},
    {pvtJFP, 'J', 0},
}};

// Returns `none` for a letter that no row has, so the caller decides what unknown means: for
// previews "K" gives pvtNone, but "X" gives pvtUnknown.
template <typename E, size_t N>
E fromLetter(const std::array<LetterCode<E>, N>& table, QChar c, E none)
{
    const QChar upper = c.toUpper();
    for (const auto& code : table) {
        // The test of alsoRead against zero comes first; without it a null character would match
        // the first row that has no second letter.
        if (upper == QLatin1Char(code.written) || (code.alsoRead && upper == QLatin1Char(code.alsoRead)))
            return code.member;
    }
    return none;
}

template <typename E, size_t N>
QChar toLetter(const std::array<LetterCode<E>, N>& table, E member)
{
    for (const auto& code : table) {
        if (code.member == member)
            return QLatin1Char(code.written);
    }
    // No table uses the blank as a letter, so a member written as a blank reads back as the
    // caller's `none` value.
    return u' ';
}

struct CommandWord {
    const char* word;
    TCommandName name;
};

constexpr std::array<CommandWord, 4> kCommandWords{{
    {"new", cmdtNew},
    {"open", cmdtOpen},
    {"print", cmdtPrint},
    {"preview", cmdtPreview},
}};

// Indexed by the value of TDocTableSource, in both directions: the order here must follow the
// order of that enumeration.
constexpr std::array<const char*, 3> kDocTables{{"document", "docarch", "doctrash"}};

// Installed and used on the main thread only.
TSpecialFieldHook specialFieldHook;

}  // namespace

TDocStoreMode StoreModeFromChar(QChar c)
{
    return fromLetter(kStoreModes, c, dsmNone);
}

QChar StoreModeToChar(TDocStoreMode mode)
{
    return toLetter(kStoreModes, mode);
}

TDocType DocTypeFromChar(QChar c)
{
    return fromLetter(kDocTypes, c, dctUnknown);
}

QChar DocTypeToChar(TDocType type)
{
    return toLetter(kDocTypes, type);
}

TPreviewType PreviewTypeFromChar(QChar c)
{
    return fromLetter(kPreviewTypes, c, pvtUnknown);
}

QChar PreviewTypeToChar(TPreviewType type)
{
    return toLetter(kPreviewTypes, type);
}

// Only the first character counts and nothing is trimmed: "Mail" gives dctEMail through "M", while
// a value with a leading blank gives dctUnknown.
TDocType DocTypeFromField(const TField* field)
{
    if (!field || field->IsNull())
        return dctUnknown;
    const QString value = field->AsString();
    return value.isEmpty() ? dctUnknown : DocTypeFromChar(value.at(0));
}

QChar FirstLetterOrBlank(const QString& text)
{
    return text.isEmpty() ? QChar(u' ') : text.at(0);
}

// Compares whole words without trimming, so "open " with a trailing blank is cmdtOther.
TCommandName CommandNameFromStr(const QString& name)
{
    if (name.isEmpty())
        return cmdtUndefined;
    for (const CommandWord& w : kCommandWords) {
        if (name.compare(QLatin1String(w.word), Qt::CaseInsensitive) == 0)
            return w.name;
    }
    return cmdtOther;
}

// "preview" is a known command name too, but does not count as a standard one.
bool IsStandardCmdName(const QString& name)
{
    const TCommandName command = CommandNameFromStr(name);
    return command == cmdtNew || command == cmdtOpen || command == cmdtPrint;
}

QString DocTableNameFromType(TDocTableSource source)
{
    const int index = static_cast<int>(source);
    // The signed index lets one test catch values cast from outside the enumeration on either
    // side, such as -1 or 3, before the array is read.
    if (index < 0 || index >= static_cast<int>(kDocTables.size()))
        throw EZeError(QStringLiteral("DocTableNameFromType: unknown TDocTableSource"));
    return QString::fromLatin1(kDocTables[static_cast<size_t>(index)]);
}

TDocTableSource DocTableTypeFromName(const QString& tableName)
{
    const QString lower = tableName.toLower();
    for (size_t i = 0; i < kDocTables.size(); ++i) {
        if (lower == QLatin1String(kDocTables[i]))
            return static_cast<TDocTableSource>(i);
    }
    throw EZeError(QStringLiteral("DocTableTypeFromName: unknown TableName"));
}

// The set lookup is case-sensitive, so the names in it must stay lower case to match the
// lower-cased field name.
bool IsFullTextField(const TField& field)
{
    static const QSet<QString> excluded{QStringLiteral("docguid"), QStringLiteral("doctype"),
                                        QStringLiteral("storemode"), QStringLiteral("rtftext"),
                                        QStringLiteral("filehashmd5")};
    return IsTextField(field) && !excluded.contains(field.FieldName().toLower());
}

TSpecialFieldHook InstallSpecialFieldHook(TSpecialFieldHook hook)
{
    // After the swap the parameter holds the previous hook, which the caller can keep and install
    // again later. An empty hook uninstalls.
    std::swap(specialFieldHook, hook);
    return hook;
}

// Reads the list from disk on each call, so an edited list counts from the next call on; avoid
// calling this in a tight loop.
bool IsReservedFieldName(const QString& fieldName, bool withSpecial)
{
    const QString listName = QStringLiteral("sqlres.txt");
    // The path is joined without a separator, so ProgramPath has to end with one.
    QFile file(ProcessIdentity().ProgramPath + listName);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowErrorMessage(SafeFormat(LoadResString(rsFileNotFound), {listName}), QString(), 5046);
        return false;
    }
    QSet<QString> words;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    for (const QString& line : DecodeTextFile(file.readAll()).split(lineBreak)) {
        const QString word = line.trimmed();
        if (!word.isEmpty())
            words.insert(word.toLower());
    }
    if (withSpecial) {
        words.insert(QStringLiteral("rtftext"));
        words.insert(QStringLiteral("clonegrp"));
    }
    if (words.contains(fieldName.toLower()))
        return true;
    if (!withSpecial)
        return false;
    // An empty std::function throws when called, hence the test first. The hook gets the name in
    // its original case.
    return specialFieldHook && specialFieldHook(fieldName);
}

bool IsEditablePickListField(TDbEditStyle editStyle, const QString& fieldName)
{
    const bool comboStyle = editStyle == dbesCombo || editStyle == dbesComboList || editStyle == dbesTreeCombo ||
                            editStyle == dbesTreeComboList;
    if (!comboStyle)
        return false;
    static const QSet<QString> excluded{QStringLiteral("username"), QStringLiteral("applname"),
                                        QStringLiteral("accessrights"), QStringLiteral("template"),
                                        QStringLiteral("contactguid")};
    return !excluded.contains(fieldName.toLower());
}

bool FieldSecurityAllows(const QString& setting)
{
    // On index fields the administrator mode opens nothing: "(zeAdmin)" hides a field for good.
    if (setting.compare(u"(zeAdmin)", Qt::CaseInsensitive) == 0)
        return false;
    return SecureSettingAllowsUser(setting);
}

// Looks for the LIKE characters only: "a*" gives false until WildcardsToLike has turned it into
// "a%".
bool ContainsLikeWildcard(const QString& text)
{
    return text.contains(u'%') || text.contains(u'_');
}

QString WildcardsToLike(const QString& text)
{
    QString result = text;
    result.replace(u'*', u'%');
    result.replace(u'?', u'_');
    return result;
}

// The wildcards must be converted before the loop. Otherwise "*" would itself become "_" and match
// one character instead of any run. With SysChar2WildCard set, "Müll-Nr*" first becomes "Müll-Nr%"
// and then "M_ll_Nr%".
QString SearchTextToLikePattern(const QString& text)
{
    QString result = WildcardsToLike(text);
    if (!DBConnectSettings().SysChar2WildCard)
        return result;
    for (QChar& c : result) {
        const char16_t u = c.unicode();
        const bool kept = u == u' ' || u == u'!' || u == u'%' || u == u'\\' || u == u'_' || (u >= u'0' && u <= u'9') ||
                          (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
        if (!kept)
            c = u'_';
    }
    return result;
}

QString ReplaceUmlauts(const QString& text)
{
    QString result = text;
    result.replace(QStringLiteral("ä"), QStringLiteral("ae"));
    result.replace(QStringLiteral("ö"), QStringLiteral("oe"));
    result.replace(QStringLiteral("ü"), QStringLiteral("ue"));
    result.replace(QStringLiteral("ß"), QStringLiteral("ss"));
    return result;
}

// The words of the list must be lower case, and the text needs a dot on both sides of a word. With
// the list "rechnung.mahnung" and the text ".Kunde.Mahnung.2020." the first word is not found; the
// second hits at 6, so start is 7, end is 14 and the result is "Mahnung". List order wins over the
// position in the text.
QString FirstMatchingKeyWord(const QString& wordList, const QString& text)
{
    const QString lower = text.toLower();
    for (const QString& word : wordList.split(u'.', Qt::SkipEmptyParts)) {
        const int hit = lower.indexOf(u'.' + word + u'.');
        if (hit < 0)
            continue;
        const int start = hit + 1;
        const int end = text.indexOf(u'.', start);
        return text.mid(start, end < 0 ? -1 : end - start);
    }
    return {};
}

}  // namespace zv
