#pragma once

// Letter codes of the enumerations stored one letter per row, the names of the document tables,
// and the small rules about field names and search texts that the field model, the full-text
// index, the search and the importers share.

#include <functional>

#include <QChar>
#include <QString>

#include "foundation/enum_set.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

namespace zv {

class TField;

// The three document tables, which share their columns.
enum TDocTableSource { dtsDocument, dtsDocArchive, dtsDocTrash };
using TDocTableSources = EnumSet<TDocTableSource>;

// Letter codes: reading takes either case, writing gives the upper-case letter; a member without
// a letter is written as a blank, a letter without a member reads as the first member.
TDocStoreMode StoreModeFromChar(QChar c);
QChar StoreModeToChar(TDocStoreMode mode);
TDocType DocTypeFromChar(QChar c);
QChar DocTypeToChar(TDocType type);
TPreviewType PreviewTypeFromChar(QChar c);
QChar PreviewTypeToChar(TPreviewType type);

// dctUnknown for a missing field or an empty value, else the code of the value's first letter.
TDocType DocTypeFromField(const TField* field);

// Files and e-mails: the kinds whose documents are files of their own (made from templates,
// with file times of their own).
inline bool DocTypeHasOwnFile(TDocType type) { return type == dctFile || type == dctEMail; }

// The first character, a blank for an empty text.
QChar FirstLetterOrBlank(const QString& text);

// "new", "open", "print", "preview" (without case); empty: cmdtUndefined; else cmdtOther.
TCommandName CommandNameFromStr(const QString& name);
// True for "new", "open" and "print" without case.
bool IsStandardCmdName(const QString& name);

// "document", "docarch", "doctrash". Raises EZeError for any other value.
QString DocTableNameFromType(TDocTableSource source);
// The table of a name (without case). Raises EZeError for any other name.
TDocTableSource DocTableTypeFromName(const QString& tableName);

// A text field (memo, or text longer than one character) that is not one of the document
// table's key, code and hash columns.
bool IsFullTextField(const TField& field);

// Whether the archive has a special column of that name in its template or trash table. The
// archive installs the hook when it opens (main thread only); none: no special columns.
using TSpecialFieldHook = std::function<bool(const QString& fieldName)>;
TSpecialFieldHook InstallSpecialFieldHook(TSpecialFieldHook hook);

// Whether the name may not be a field name: listed in "sqlres.txt" beside the program (without
// case), or with `withSpecial` "rtftext", "clonegrp" or a special column of the archive. A
// missing list is reported through the error routine and gives false.
bool IsReservedFieldName(const QString& fieldName, bool withSpecial);

// A combo-box style and a name other than "username", "applname", "accessrights", "template",
// "contactguid".
bool IsEditablePickListField(TDbEditStyle editStyle, const QString& fieldName);

// The visibility or edit setting of a field definition: "(zeAdmin)" allows nobody, else the
// rule of the file security ("" everyone, "(Nobody)" nobody, otherwise the listed accounts).
bool FieldSecurityAllows(const QString& setting);

// The text contains "%" or "_".
bool ContainsLikeWildcard(const QString& text);
// "*" becomes "%", "?" becomes "_".
QString WildcardsToLike(const QString& text);
// WildcardsToLike; with the configuration's SysChar2WildCard every character but a blank, "!",
// "%", "\", "_", a digit or an ASCII letter becomes "_".
QString SearchTextToLikePattern(const QString& text);
// "ä" -> "ae", "ö" -> "oe", "ü" -> "ue", "ß" -> "ss" (lower-case letters only).
QString ReplaceUmlauts(const QString& text);
// The first word of the "."-separated list (in list order) found as ".word." in the lower-cased
// dotted text, returned as the text spells it; empty when none is found.
QString FirstMatchingKeyWord(const QString& wordList, const QString& text);

}  // namespace zv
