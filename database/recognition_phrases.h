#pragma once

#include <QString>
#include <QStringList>

#include "database/db_driver.h"
#include "foundation/res_text.h"

namespace zv {

class TAdaptableDatabase;

ZV_RESTEXT(rsRecognitionTitle, "Belegerkennung");
ZV_RESTEXT(rsRecognitionNotSaved, "%s konnte nicht gespeichert werden.");

// Recognition phrases: for a value of a field's pick list the user keeps phrases in table
// "itemrecognition"; when one of them occurs in a captured document's text, the field gets the
// value. Phrases and texts are compared in the normalised form of CleanRegocnitionText. The
// routines work on the database's connection and its phrase cache (main thread).

// Longest stored phrase, in characters.
inline constexpr int kRecognitionPhraseLength = 64;

// The normalised form of a phrase or document text: trimmed, every blank removed (tabs and
// line breaks inside stay), lower-cased by the locale, then "ä", "ö", "ü" and "ß" spelled
// "ae", "oe", "ue" and "ss".
QString CleanRegocnitionText(const QString& text);

// A LIKE pattern matching the tree path and every path below it ("<path>\..."), for use with
// "ESCAPE '!'": "!", "%" and "_" in the path (and "[" on SQL Server) are escaped with "!", so
// that only the path itself is matched.
QString TreePathLikePattern(const QString& path, TDBDriver driver);

// Creates table "itemrecognition" (phrase, fieldname, itmvalue; key phrase and fieldname;
// without case on SQLite). Database errors pass on.
void CreateItemRecognitionTable(TAdaptableDatabase& database);

// Every phrase of the database, sorted, without duplicates; read on first use after each Open
// (a contact database adds the phrases of its table "recognition"). Empty without the table.
// Database errors pass on.
const QStringList& RecognitionPhrases(TAdaptableDatabase& database);

// Adds a newly stored phrase to the cache when it has been filled (once, without case); an
// unfilled cache stays so, since it reads every phrase on first use.
void AddToRecognitionPhrasesCache(TAdaptableDatabase& database, const QString& phrase);

// The phrases of one field value, one per line (CR LF between them); empty for none.
QString GetItemRecognitionPhrasesForField(TAdaptableDatabase& database, const QString& fieldName,
                                          const QString& item);

// Replaces the phrases of one field value: each line normalised and cut to 64 characters;
// phrases of 2 characters or fewer are skipped. A phrase that cannot be stored (it already
// selects another value of the field) is shown in the dialog "Belegerkennung" and the others
// are still stored. Other database errors while the old phrases are deleted pass on.
void AddItemRecognitionIndex(TAdaptableDatabase& database, const QString& fieldName, const QString& item,
                             const QStringList& phrases);

// Gives the phrases of a value to a renamed value; for a tree list also those of every path
// below it, whose leading path is replaced. The cache stays. Database errors pass on.
void RenameItemRecognitionIndex(TAdaptableDatabase& database, const QString& fieldName, const QString& oldItem,
                                const QString& newItem, bool treeList);

// Deletes the phrases of a value; for a tree list also those of every path below it. The cache
// stays. Database errors pass on.
void DeleteItemRecognitionIndex(TAdaptableDatabase& database, const QString& fieldName, const QString& item,
                                bool treeList);

// Adds "field=value" lines to fieldValues for every row of the phrase (only the field's rows
// when fieldName is given). A multi-select field collects its values separated by "; ", each
// once; any other field, and a field without definition, takes the value of the last row.
// Database errors pass on.
void ItemsFromRecognitionPhrase(TAdaptableDatabase& database, const QString& phrase, const QString& fieldName,
                                QStringList& fieldValues);

}  // namespace zv
