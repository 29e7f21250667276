/*
 * Keeps the table that links recognition phrases to field items, and a sorted list of the phrases
 * cached in the database object. Phrases are normalized by CleanRegocnitionText before they are
 * stored, so a text to be looked up needs the same treatment. RecognitionPhrases fills the cache
 * on first use, and AddItemRecognitionIndex adds to it after each stored row. Items can be flat
 * values or tree paths with backslashes between the levels; for paths, renaming and deleting can
 * also cover the levels below. ItemsFromRecognitionPhrase goes the other way and turns a phrase
 * into "name=value" lines.
 */
#include "database/recognition_phrases.h"

#include <QLocale>
#include <QSet>

#include "database/adaptable_database.h"
#include "database/column_types.h"
#include "database/field_attr.h"
#include "database/field_attrs.h"
#include "database/sql_helpers.h"
#include "foundation/common_helpers.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

const QString kTable = QStringLiteral("itemrecognition");
// The phrases of a contact database's own recognition table.
const QString kContactTable = QStringLiteral("recognition");
constexpr int kHelpContextRecognition = 1960;

// Appends every phrase of the table, unsorted.
void loadPhrases(TAdaptableDatabase& database, const QString& table, QStringList& phrases)
{
    TFDQuery query(&database.Connection());
    query.Open(SafeFormat(QStringLiteral("SELECT %s FROM %s"),
                          {QStringLiteral("phrase"), database.FullyQualifiedTableName(table)}));
    for (query.First(); !query.Eof(); query.Next())
        phrases << query.Fields(0).AsString();
}

// The phrases without duplicates (without case, the first one kept), sorted once: a database
// holds thousands of phrases, and sorting after each one made loading quadratic.
QStringList sortedUnique(const QStringList& phrases)
{
    QStringList result;
    result.reserve(phrases.size());
    QSet<QString> seen;
    for (const QString& phrase : phrases) {
        // Case folding serves the comparison alone; the phrase goes into the result in its own
        // spelling.
        if (!seen.contains(phrase.toCaseFolded())) {
            seen.insert(phrase.toCaseFolded());
            result << phrase;
        }
    }
    SortStrings(result);
    return result;
}

// The value of a "name=value" line (name without case); empty when there is none.
QString listValue(const QStringList& list, const QString& name)
{
    for (const QString& line : list) {
        const qsizetype eq = line.indexOf(u'=');
        // The first equals sign ends the name, so "Subject=a=b" gives the value "a=b". A line
        // without one is passed over.
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

// Rewrites the first line with this name in place, taking over the caller's spelling of the name,
// or appends a new line. The other lines keep their order.
void setListValue(QStringList& list, const QString& name, const QString& value)
{
    for (QString& line : list) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0) {
            line = name + u'=' + value;
            return;
        }
    }
    list << name + u'=' + value;
}

bool isMultiSelectField(TAdaptableDatabase& database, const QString& fieldName)
{
    const TFieldAttrs* attrs = database.FieldAttrs();
    // Without field attributes, or for a field they do not know, the field counts as
    // single-valued, and a found value replaces the one in the list.
    const TFieldAttr* attr = attrs ? attrs->GetDBFieldByName(fieldName) : nullptr;
    return attr && attr->MultiSelect;
}

// "<new>" followed by what stands after the first `keep` characters of itmvalue, per engine.
QString replacedPrefixExpression(TDBDriver driver, qsizetype oldLength)
{
    // SQL counts characters from 1, so the rest starts one past the old length. Renaming "A\B" to
    // "X" gives 4: "A\B\C" keeps "\C" and becomes "X\C", while "A\B" itself has nothing left and
    // becomes "X".
    const QString from = QString::number(oldLength + 1);
    switch (driver) {
    case dbdSQLite:
        return QStringLiteral(":parNew || substr(itmvalue, %1)").arg(from);
    case dbdMySQL:
        return QStringLiteral("CONCAT(:parNew, SUBSTRING(itmvalue, %1))").arg(from);
    case dbdFBSrv:
        // Firebird cannot tell a parameter's type inside a concatenation.
        return QStringLiteral("CAST(:parNew AS VARCHAR(254)) || SUBSTRING(itmvalue FROM %1)").arg(from);
    case dbdMSSQL: case dbdAccess: case dbdOther: case dbdUnknown:
        // The third argument is the length to take; 254 is the width of itmvalue, so the rest of
        // the path is not cut short.
        return QStringLiteral(":parNew + SUBSTRING(itmvalue, %1, 254)").arg(from);
    }
    return {};
}

}  // namespace

// Lowering the case comes before the replacements, so the four lower-case letters also cover
// capital umlauts. " Müller & Größe " becomes "mueller&groesse". Inside the text spaces alone are
// removed; other white space goes just at the ends. The result can be longer than the input.
QString CleanRegocnitionText(const QString& text)
{
    QString result = text.trimmed();
    result.remove(u' ');
    result = QLocale().toLower(result);
    result.replace(u'ä', QLatin1String("ae"));
    result.replace(u'ö', QLatin1String("oe"));
    result.replace(u'ü', QLatin1String("ue"));
    result.replace(u'ß', QLatin1String("ss"));
    return result;
}

// Matches what lies below a path but not the path itself, which is why the statements also test
// for equality. The added backslash keeps the match to whole levels: for "A\B" it finds "A\B\C"
// but not "A\BC". The statements using it name '!' as the escape character, so the backslash
// stands for itself.
QString TreePathLikePattern(const QString& path, TDBDriver driver)
{
    return LikeLiteral(path, driver) + QStringLiteral("\\%");
}

// The primary key spans phrase and field name, so within one field a phrase can lead to a single
// item, while another field may use the same phrase again. AddItemRecognitionIndex relies on the
// lengths: it cuts phrases to kRecognitionPhraseLength before inserting them.
void CreateItemRecognitionTable(TAdaptableDatabase& database)
{
    const TDBDriver driver = database.DBDriver();
    const QString collate = SqlCollateNoCase(driver);
    const QString sql =
        QStringLiteral("CREATE TABLE ") + database.FullyQualifiedTableName(kTable) + QStringLiteral(" (") +
        SqlColumnDefinition(QStringLiteral("phrase"), ftWideString, kRecognitionPhraseLength, false, driver) + collate +
        u',' + SqlColumnDefinition(QStringLiteral("fieldname"), ftWideString, 30, false, driver) + collate + u',' +
        SqlColumnDefinition(QStringLiteral("itmvalue"), ftWideString, 254, false, driver) + collate + u',' +
        SafeFormat(QStringLiteral("PRIMARY KEY (%s,fieldname)"), {QStringLiteral("phrase")}) + u')';
    database.Connection().ExecSQL(sql);
}

void AddToRecognitionPhrasesCache(TAdaptableDatabase& database, const QString& phrase)
{
    // Before the first load there is nothing to keep up to date, since RecognitionPhrases will
    // read the phrase from the table. The row must therefore be stored before this is called.
    if (!database.RecognitionPhrasesLoaded())
        return;
    InsertSortedString(database.RecognitionPhrasesCache(), phrase);
}

// Returns the database's own cache, not a copy, so later additions show through the reference. A
// caller that needs a fixed list has to copy it.
const QStringList& RecognitionPhrases(TAdaptableDatabase& database)
{
    QStringList& cache = database.RecognitionPhrasesCache();
    if (database.RecognitionPhrasesLoaded())
        return cache;
    // Entries already in the cache come first, so their spelling wins over the same phrase read
    // from a table.
    QStringList phrases = cache;
    if (database.TableExists(kTable))
        loadPhrases(database, kTable, phrases);
    if (database.DatabaseCategory() == dbcatContact)
        loadPhrases(database, kContactTable, phrases);
    cache = sortedUnique(phrases);
    // Set after both tables have been read, so an error while loading leaves the flag off and the
    // next call tries again. A missing itemrecognition table is no error and simply adds no
    // phrases.
    database.SetRecognitionPhrasesLoaded(true);
    return cache;
}

QString GetItemRecognitionPhrasesForField(TAdaptableDatabase& database, const QString& fieldName,
                                          const QString& item)
{
    TFDQuery query(&database.Connection());
    query.SetSQL(SafeFormat(QStringLiteral("SELECT %s FROM %s WHERE fieldname=:parName AND itmvalue=:parValue"),
                            {QStringLiteral("phrase"), database.FullyQualifiedTableName(kTable)}));
    query.ParamByName(QStringLiteral("parName")).SetAsString(fieldName);
    query.ParamByName(QStringLiteral("parValue")).SetAsString(item);
    query.Open();
    QString result;
    for (query.First(); !query.Eof(); query.Next())
        result += query.Fields(0).AsString() + QStringLiteral("\r\n");
    // Removes the line break after the last phrase; with no rows the result is empty.
    return result.trimmed();
}

void AddItemRecognitionIndex(TAdaptableDatabase& database, const QString& fieldName, const QString& item,
                             const QStringList& phrases)
{
    // The given phrases replace the item's former ones, so callers pass the complete set, and an
    // empty list just deletes. The false limits this to the exact item, so the phrases of deeper
    // tree levels stay.
    DeleteItemRecognitionIndex(database, fieldName, item, false);
    TFDCommand insert(&database.Connection());
    insert.SetCommandText(QStringLiteral("INSERT INTO ") + database.FullyQualifiedTableName(kTable) +
                          SafeFormat(QStringLiteral("(%s,fieldname,itmvalue) "), {QStringLiteral("phrase")}) +
                          QStringLiteral("VALUES (:parPhrase,:parField,:parValue)"));
    for (const QString& line : phrases) {
        // Cutting comes after cleaning because an umlaut grows to two letters, and the limit
        // applies to the stored form.
        const QString phrase = CleanRegocnitionText(line).left(kRecognitionPhraseLength);
        // The length is that of the cleaned phrase: "Bü" becomes "bue" and is kept, while "A B"
        // becomes "ab" and is skipped.
        if (phrase.size() <= 2)
            continue;
        // The try block covers one phrase, so after an EZeError has been shown the loop goes on
        // with the next. The cache is updated after Execute, so a phrase that failed does not get
        // into it.
        try {
            insert.ParamByName(QStringLiteral("parPhrase")).SetAsString(phrase);
            insert.ParamByName(QStringLiteral("parField")).SetAsString(fieldName);
            insert.ParamByName(QStringLiteral("parValue")).SetAsString(item);
            insert.Execute();
            AddToRecognitionPhrasesCache(database, phrase);
        } catch (const EZeError& e) {
            MessageDlgFull(nullptr, LoadResString(rsRecognitionTitle),
                           SafeFormat(LoadResString(rsRecognitionNotSaved), {QLatin1Char('\'') + phrase + QLatin1Char('\'')}), e.message(),
                           QString(), TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp},
                           TMsgDlgBtn::mbOK, kHelpContextRecognition);
        }
    }
}

// Changes the item a phrase leads to and leaves the phrases alone, so the phrase cache needs no
// update.
void RenameItemRecognitionIndex(TAdaptableDatabase& database, const QString& fieldName, const QString& oldItem,
                                const QString& newItem, bool treeList)
{
    const QString table = database.FullyQualifiedTableName(kTable);
    TFDCommand update(&database.Connection());
    if (!treeList) {
        update.SetCommandText(SafeFormat(
            QStringLiteral("UPDATE %s SET itmvalue=:parNew WHERE fieldname=:parField AND itmvalue=:parOld"), {table}));
        update.ParamByName(QStringLiteral("parOld")).SetAsString(oldItem);
    } else {
        // The leading old path is replaced; deeper levels keep their names even where one of
        // them is named like the old path.
        update.SetCommandText(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET itmvalue=") +
                              replacedPrefixExpression(database.DBDriver(), oldItem.size()) +
                              QStringLiteral(" WHERE fieldname=:parField AND (itmvalue=:parOld2 OR itmvalue LIKE "
                                             ":parOld3 ESCAPE '!')"));
        update.ParamByName(QStringLiteral("parOld2")).SetAsString(oldItem);
        update.ParamByName(QStringLiteral("parOld3")).SetAsString(TreePathLikePattern(oldItem, database.DBDriver()));
    }
    // Both statement texts contain these two parameters, so they are set once after the branch.
    update.ParamByName(QStringLiteral("parNew")).SetAsString(newItem);
    update.ParamByName(QStringLiteral("parField")).SetAsString(fieldName);
    update.Execute();
}

// With treeList the item is taken as a path and the entries of the levels below it go too;
// otherwise just the exact value is deleted.
void DeleteItemRecognitionIndex(TAdaptableDatabase& database, const QString& fieldName, const QString& item,
                                bool treeList)
{
    const QString table = database.FullyQualifiedTableName(kTable);
    TFDCommand del(&database.Connection());
    if (!treeList) {
        del.SetCommandText(
            SafeFormat(QStringLiteral("DELETE FROM %s WHERE fieldname=:parName AND itmvalue=:parValue"), {table}));
        del.ParamByName(QStringLiteral("parName")).SetAsString(fieldName);
        del.ParamByName(QStringLiteral("parValue")).SetAsString(item);
    } else {
        del.SetCommandText(QStringLiteral("DELETE FROM ") + table +
                           QStringLiteral(" WHERE fieldname=:parField AND (itmvalue=:parItem1 OR itmvalue LIKE "
                                          ":parItem2 ESCAPE '!')"));
        del.ParamByName(QStringLiteral("parField")).SetAsString(fieldName);
        del.ParamByName(QStringLiteral("parItem1")).SetAsString(item);
        del.ParamByName(QStringLiteral("parItem2")).SetAsString(TreePathLikePattern(item, database.DBDriver()));
    }
    del.Execute();
}

void ItemsFromRecognitionPhrase(TAdaptableDatabase& database, const QString& phrase, const QString& fieldName,
                                QStringList& fieldValues)
{
    TFDQuery query(&database.Connection());
    query.SetSQL(SafeFormat(QStringLiteral("SELECT fieldname,itmvalue FROM %s WHERE %s=:parPhrase"),
                            {database.FullyQualifiedTableName(kTable), QStringLiteral("phrase")}));
    // The phrase is bound as passed, so the caller cleans it first to match the stored form.
    query.ParamByName(QStringLiteral("parPhrase")).SetAsString(phrase);
    query.Open();
    for (query.First(); !query.Eof(); query.Next()) {
        const QString rowField = query.Fields(0).AsString();
        const QString rowValue = query.Fields(1).AsString();
        // An empty fieldName accepts the rows of every field. The filter also keeps lines of other
        // fields in fieldValues untouched.
        if (!fieldName.isEmpty() && fieldName.compare(rowField, Qt::CaseInsensitive) != 0)
            continue;
        if (!isMultiSelectField(database, rowField)) {
            setListValue(fieldValues, rowField, rowValue);
            continue;
        }
        QString current = listValue(fieldValues, rowField);
        const QString separator = QStringLiteral("; ");
        // The separators around both sides make this a test for whole values: with "Red; Blue"
        // present, "Blue" is found and skipped, while "Blu" is not found and is appended. Case
        // matters here.
        if ((separator + current + separator).contains(separator + rowValue + separator))
            continue;
        if (!current.isEmpty())
            current += separator;
        setListValue(fieldValues, rowField, current + rowValue);
    }
}

}  // namespace zv
