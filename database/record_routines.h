#pragma once

// Routines that work on any dataset or connection: a column's maximum, setting and copying
// field values, name=value lists of a record, copying a table's rows, and the named counters of
// the table "identno".

#include <functional>

#include <QString>
#include <QStringList>
#include <QVariant>

#include "database/db_driver.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

namespace zv {

class IProgressWindow;
class TDataSet;
class TFDConnection;
class TFDQuery;

ZV_RESTEXT(rsIdentSaveFailed, "Fehler beim Speichern von \"%0:s\" in Tabelle \"%1:s\".");
ZV_RESTEXT(rsIdentSaveRetried, "Speichern von \"%0:s\" in Tabelle \"%1:s\" war erst beim %2:dten Versuch erfolgreich.");
ZV_RESTEXT(rsIdentNoValue, "Die gespeicherte Prozedur \"%s\" hat keinen Wert geliefert.");
ZV_RESTEXT(rsCopyBadFieldName, "Der Feldname \"%s\" ist ungültig und wurde nicht kopiert.");
ZV_RESTEXT(rsCopyBadTableName, "Der Tabellenname \"%s\" ist ungültig.");

// Whether a document template may set the field. The archive installs its rule when it opens;
// without one no field is a template field.
using TTemplateFieldPredicate = std::function<bool(const QString& fieldName)>;
// Installs the rule and returns the previous one.
TTemplateFieldPredicate InstallTemplateFieldPredicate(TTemplateFieldPredicate predicate);
bool IsTemplateFieldName(const QString& fieldName);

// "SELECT MAX(field) FROM table where"; 0 when the result is NULL or the query fails. Never
// raises.
int GetMaxFieldValue(TFDConnection& connection, const QString& tableName, const QString& fieldName,
                     const QString& where);

// Sets one field and posts, unless the dataset is already in edit or insert state (then it only
// sets the field). With disableEvents the edit and post handlers are detached meanwhile. An
// error is shown through the central error routine and gives false; an abort (EAbort, from a
// handler) gives false without a message.
bool SetFieldValuePosted(TDataSet& dataSet, const QString& fieldName, const QVariant& value, bool disableEvents);

// Sets the field in every row from the first on, each row posted. Errors as above.
bool SetFieldValueForAllRecords(TDataSet& dataSet, const QString& fieldName, const QVariant& value);

// Gives each field of dest the value of the source field of the same name, except skipField
// (without case) and dest's auto-increment fields. Memo values are copied as text. A field that
// fails is logged and skipped.
void CopyRecordFields(TDataSet& source, TDataSet& dest, const QString& skipField);

// Writes the current record's fields as "name=value" lines into the list: non-empty fields, or
// all with onlyFilled false (an empty one as "name="); template fields only unless allFields.
// With datesAsDate date-time fields give their date alone. A field that cannot be read loses
// its line.
void StoreFieldsInStringList(TDataSet& dataSet, QStringList& list, bool allFields, bool datesAsDate,
                             bool onlyFilled);

// Sets the fields named in the "name=value" lines (non-empty values unless allowEmpty;
// template fields unless allFields), putting the dataset into edit state when needed and
// posting once at the end when this routine started the edit. Database errors pass on.
void SetFieldValuesFromList(TDataSet& dataSet, const QStringList& list, bool allFields, bool allowEmpty);

// Posts or cancels an edit; false for no or a closed dataset, else whether it is browsing
// afterwards. Errors of the post pass on.
bool FinishDataSetEdit(TDataSet* dataSet, TDatasetOperation operation);

// Copies every row of source into dest (by key when keyField is given and dest has rows:
// existing keys are updated, others appended). A failing row is cancelled and the text of its
// first field added to errors. Returns the number of rows copied; stops when the progress
// window is cancelled.
int CopyTableRecords(TFDQuery& source, TFDQuery& dest, IProgressWindow* progress, QStringList* errors,
                     const QString& keyField);

// Inserts every row of source into the table through one parameterised INSERT. Source field
// names that are no plain identifiers are left out and listed in errors; so is a table name
// that is none (nothing is copied then). A failing row adds the text of its first field to
// errors. Returns the number of rows inserted.
int InsertRecordsIntoTable(TFDQuery& source, TFDConnection& destConnection, const QString& tableName,
                           IProgressWindow* progress, QStringList* errors);

// The next value of a named counter (the name lower-cased): the stored procedure on servers, a
// transaction around increment and read elsewhere, so that no two connections get the same
// value. A failed attempt is tried again up to 20 times; then the failure is logged and raised.
int GetNextIdentValue(const QString& idName, TDBDriver driver, TFDConnection& connection);

// The statements that install the counter's stored procedure "procGetNextIdent" on a server
// engine (for SQL Server `alter` chooses ALTER over CREATE); none for other engines. Each goes
// to the engine as written (TFDConnection::ExecSQLRaw); a procedure's text begins with its
// comment line and joins its lines with CRLF.
QStringList GetNextIdentProcedureSql(TDBDriver driver, bool alter = false);

// The statements that install the stored procedure "procFtiAddWord" (a word of a document into
// "ftiword" and "ftiwid") on a server engine; none for other engines. Each goes to the engine as
// written (TFDConnection::ExecSQLRaw). A new word's id comes from the engine when `wordIdAutoInc`
// (never on Firebird), else from the counter "ftiwordid", drawn as procGetNextIdent draws. When
// a second connection entered the same new word first, its id is read again and the link
// written unless the document has it.
QStringList FtiAddWordProcedureSql(TDBDriver driver, bool wordIdAutoInc, bool alter = false);

}  // namespace zv
