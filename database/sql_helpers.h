#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "database/dataaccess/dataset.h"
#include "database/db_driver.h"
#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsSqlValueNoNumber, "Der Wert \"%s\" ist für das Feld \"%s\" keine gültige Zahl.");
ZV_RESTEXT(rsSelectTableCaption, "Tabelle wählen");
ZV_RESTEXT(rsValueCut, "Wert gekürzt: %s.%s = \"%s\"");

// ---------------------------------------------------------------- literals

// The text as an SQL string literal: enclosed in the SQL quote character (foundation's
// SqlQuoteChar), every quote character inside doubled; on MySQL every backslash doubled too,
// so that no text can end its literal early. Never raises.
QString QuotedSqlStr(const QString& text, TDBDriver driver);

// Prepares a search value in place before it is bound or quoted. In a LIKE pattern each "&" not
// followed by a blank becomes "_"; on SQL Server "[" becomes "[[]" and "^" becomes "[^]"; on
// MySQL each backslash is doubled (the pattern's escape character must stand for itself).
// A plain comparison value is left as it is: QuotedSqlStr does the literal's own escaping.
void EscapeSqlLiteral(QString& text, bool isLike, TDBDriver driver);

// The text as a part of a LIKE pattern that matches it literally under "ESCAPE '!'": "!", "%"
// and "_" (on SQL Server "[" too) get a "!" in front. The pattern travels as a parameter.
QString LikeLiteral(const QString& text, TDBDriver driver);

// A condition on one field with its value as a parameter: text "name=:parname" or
// "name LIKE :parname", and the value to bind to `paramName`, typed as the field.
struct TFieldCondition {
    QString text;
    QString paramName;
    QVariant value;
    TFieldType dataType = ftUnknown;
};

// The condition for a field and a value typed by the user. A field that takes text (every type
// but the numeric ones) compares with LIKE when the value holds "_" or "%", else with "=", the
// value escaped for that use; a numeric field compares with "=" and the value as a number of the
// field's type. Raises EZeError with a German message when a numeric field's value is no number
// of its type.
TFieldCondition BuildFieldConditionParam(const TField& field, const QString& value, TDBDriver driver);

// The same condition with the value written into the text as a literal, for conditions that are
// kept or passed on as text: "name LIKE 'AB%'", "name='x'", "num=5". Raises as above.
QString BuildFieldCondition(const TField& field, const QString& value, TDBDriver driver);

// "T" or "F"; with quote set, as a literal ('T').
QString BoolToSqlFlag(bool value, bool quote);

// The date in escape syntax, "{d yyyy-mm-dd}"; the time of day is dropped.
QString SqlDateLiteral(const QDateTime& value);

// ---------------------------------------------------------------- fields

// The field's date-time value, or `defaultValue` when there is no field.
QDateTime FieldAsDateTimeDef(const TField* field, const QDateTime& defaultValue);

// False without a field; true when the field is NULL, its text is empty or it is a numeric field
// whose integer value is 0. A value that cannot be read counts as empty. Never raises.
bool FieldIsEmpty(const TField* field);

// Memo fields, and string fields of more than one character (a one-character field is a flag).
bool IsTextField(const TField& field);
// String fields of one character: flags holding "T" or "F".
bool IsFlagField(const TField& field);
bool IsMemoField(const TField& field);
// Date, time, date-time and time-stamp fields.
bool IsDateOrTimeField(const TField& field);
// Fields that hold date and time in one value.
bool IsDateTimeField(const TField& field);
// Small, whole, word, float, currency, BCD, auto-increment, large and single fields; with
// withDateTime also the date and time fields.
bool IsNumericField(const TField& field, bool withDateTime = false);

// ---------------------------------------------------------------- datasets

// Cuts every string field of the current record whose text is longer than the field size, and
// returns how many were cut. With a list, adds "<full text>=<cut text>" per cut field. The
// dataset must be in edit or insert state (raises EDatabaseError otherwise).
int TruncateStringFields(TDataSet& dataSet, QStringList* list);
// Writes every string value of the current record that is longer than its field to the error
// log, in full ("Wert gekürzt: <table>.<field> = "<value>""), before it is cut and lost.
void LogValuesToBeCut(TDataSet& dataSet, const QString& table);

// Locate without regard to case (no partial keys); false on any error.
bool LocateNoRaise(TDataSet& dataSet, const QString& keyFields, const QVariant& keyValues);

// Repairs umlauts of text read in an OEM code page as if it were ANSI.
QString OemUmlautsToAnsi(const QString& text);

// Filtering off, the filter text set, filtering on again when the text is not empty. Raises
// EDatabaseError for a bad filter text.
void SetQueryFilter(TDataSet& dataSet, const QString& filter);

// The fields of a dataset, in order, as one text: by `what` (without case) "FieldName" the
// names, "DataType" the type names, "Size" the sizes, joined by `separator`. A mask other than
// "*" keeps only the fields whose type name or field name matches it ("*" and "?", without case).
QString GetFieldListText(TDataSet& dataSet, const QString& what, const QString& typeMask,
                         const QString& nameMask, const QString& separator);

// ---------------------------------------------------------------- counts

// "SELECT COUNT(*) FROM <table> <condition>" on the connection. Raises EDatabaseError.
int GetTableRecordCount(const QString& table, const QString& condition, TFDConnection& connection);

// Counts the rows the query's text selects from `table` (its text from WHERE on, with the
// query's parameter values) on the query's connection; -1 on any error.
int GetQueryRecordCount(TFDQuery& query, const QString& table);

// Counts the rows of the table whose key fields have the values (bound as :par<field>); with
// no key fields the whole table; -1 on any error.
int CountRecordsByKey(TFDConnection& connection, const QString& table, const QStringList& keyFields,
                      const QVariantList& keyValues);

// ---------------------------------------------------------------- names

// Lets the user pick one of the connection's tables, views and synonyms ("Tabelle wählen");
// a single table is preselected. Returns the name, or an empty text when cancelled. Raises
// EDatabaseError when the names cannot be read.
QString SelectTableName(TFDConnection& connection);

// The tables, views and synonyms of the connection's own scope as SelectTableName lists them
// (SQL Server's with their schema, "dbo.name"). Raises the engine's EDatabaseError.
QStringList GetTableAndViewNames(TFDConnection& connection);

// True for a non-empty name of letters A-Z, a-z, digits and "_" that does not begin with a digit.
bool IsValidSqlName(const QString& name);

}  // namespace zv
