/*
 * Copies field values between datasets, tables and name=value lists, and hands out numbers from
 * the counters in table identno. GetNextIdentValue repeats drawIdent until a number comes; on SQL
 * Server, MySQL and Firebird drawIdent calls procGetNextIdent, whose text GetNextIdentProcedureSql
 * supplies, so that procedure has to be in the database first. A counter row stores the number to
 * be given next, so a draw returns the value from before the increase and a new counter starts
 * with 2 after giving 1. The list routines share one process-wide predicate that decides which
 * fields count as template fields when allFields is false.
 */
#include "database/record_routines.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QThread>

#include "database/column_types.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/db_errors.h"
#include "database/dataaccess/fd_connection.h"
#include "database/sql_helpers.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

TTemplateFieldPredicate& templateFieldPredicate()
{
    // A local static exists from the first call on, whatever the initialisation order of other
    // sources. It starts empty, which IsTemplateFieldName takes as "no field qualifies".
    static TTemplateFieldPredicate predicate;
    return predicate;
}

// Counts the first try too: one draw and up to 20 repeats.
constexpr int kIdentAttempts = 21;
// Serves the log messages alone; the SQL statements spell the table name out, so a change here
// does not move the counters to another table.
const QString kIdentTable = QStringLiteral("identno");

// The name's line in a name=value list, or -1.
qsizetype lineOf(const QStringList& list, const QString& name)
{
    // The "=" belongs to the prefix so that a name does not match a longer one: "Art" finds
    // "art=5" but not "Artikel=5". With duplicate lines the first one counts.
    const QString prefix = name + u'=';
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).startsWith(prefix, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

// A table name: identifiers, with a schema prefix where the engine has one.
bool isPlainTableName(const QString& name)
{
    // "dbo.docs" gives two parts that are checked one by one; "a.b.c" is refused for its three
    // parts. An empty name still gives one (empty) part, so the decision on it lies with
    // IsValidSqlName.
    const QStringList parts = name.split(u'.');
    return parts.size() <= 2 && std::all_of(parts.begin(), parts.end(), IsValidSqlName);
}

// Dataset handlers detached for the time of a change and attached again at its end.
class DetachedEditEvents {
public:
    // Swapping with the still empty members takes the four handlers off the dataset and keeps them
    // here in one step. With detach false the object does nothing, so callers can create it
    // unconditionally.
    DetachedEditEvents(TDataSet& ds, bool detach) : m_ds(ds), m_detach(detach)
    {
        if (!m_detach)
            return;
        std::swap(m_beforeEdit, ds.BeforeEdit);
        std::swap(m_afterEdit, ds.AfterEdit);
        std::swap(m_beforePost, ds.BeforePost);
        std::swap(m_afterPost, ds.AfterPost);
    }
    // Runs on an exception from Edit or Post as well, so the handlers come back on every way out
    // of the scope. A handler assigned to the dataset in the meantime is overwritten.
    ~DetachedEditEvents()
    {
        if (!m_detach)
            return;
        m_ds.BeforeEdit = std::move(m_beforeEdit);
        m_ds.AfterEdit = std::move(m_afterEdit);
        m_ds.BeforePost = std::move(m_beforePost);
        m_ds.AfterPost = std::move(m_afterPost);
    }

private:
    // Held by reference: the dataset has to outlive this object, because the destructor writes to
    // it.
    TDataSet& m_ds;
    bool m_detach;
    TDataSet::TNotifyEvent m_beforeEdit, m_afterEdit, m_beforePost, m_afterPost;
};

// Counts one record and tells whether to stop. Without a window there is nobody to cancel, so it
// answers false and just lets pending events run; event handlers can therefore run between two
// records of a copy.
bool progressCancelled(IProgressWindow* progress)
{
    if (!progress) {
        QCoreApplication::processEvents();
        return false;
    }
    progress->Step();
    return progress->CheckUserCancel();
}

// One attempt of the counter; no value (-1) when the procedure gave none.
int drawIdent(const QString& name, TDBDriver driver, TFDConnection& connection)
{
    switch (driver) {
    case dbdMSSQL:
    case dbdMySQL:
    case dbdFBSrv: {
        QVariant v;
        if (driver == dbdMySQL) {
            // A prepared CALL loses the procedure's result set in the MySQL driver; the name goes
            // in as a literal of the engine instead.
            v = connection.ExecSQLScalar(QStringLiteral("CALL procGetNextIdent(") + QuotedSqlStr(name, driver) +
                                         u')');
        } else {
            v = connection.ExecSQLScalar(driver == dbdMSSQL
                                             ? QStringLiteral("EXEC procGetNextIdent :parIDName")
                                             : QStringLiteral("EXECUTE PROCEDURE procGetNextIdent :parIDName"),
                                         {name});
        }
        // Null or a result that is no integer becomes -1, which GetNextIdentValue treats as a
        // failed attempt. Numbers handed out must therefore not be negative.
        if (v.isNull())
            return -1;
        bool ok = false;
        const int value = v.toInt(&ok);
        return ok ? value : -1;
    }
    case dbdSQLite: {
        // Update first, then read: the update takes the write lock, and the select sees the raised
        // value. A stored 7 becomes 8, the select gives 8, and 8 - 1 = 7 is handed out.
        const QVariant v = connection.ExecSQLScalar(
            QStringLiteral("UPDATE identno SET nextid=nextid+1 WHERE idname=:parname;"
                           "SELECT nextid FROM identno WHERE idname=:parname"),
            {name});
        if (!v.isNull())
            return v.toInt() - 1;
        // For a counter that does not exist yet the update touches no row and the select gives
        // nothing. It is created with 2 because 1 is handed out right here.
        if (connection.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM identno WHERE idname=:parname"), {name})
                .toInt() == 0)
            connection.ExecSQL(QStringLiteral("INSERT INTO identno (idname,nextid) VALUES (:parname,2)"), {name});
        return 1;
    }
    case dbdAccess:
    case dbdOther:
    case dbdUnknown:
        break;
    }
    // The remaining engines read and write in separate statements. Two connections are kept from
    // drawing the same number only by the transaction that GetNextIdentValue has opened or found,
    // so this must not be called outside one.
    const QVariant v =
        connection.ExecSQLScalar(QStringLiteral("SELECT nextid FROM identno WHERE idname=:parIDName"), {name});
    int value = 1;
    bool exists = false;
    // A null result can mean a missing row or a row whose nextid is NULL; the count tells them
    // apart. Both hand out 1 and leave 2 behind, the first through INSERT, the second through
    // UPDATE. Inserting without the count would add a second row of the same name or break the
    // key.
    if (v.isNull()) {
        exists = connection.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM identno WHERE idname=:parname"), {name})
                     .toInt() > 0;
    } else {
        value = v.toInt();
        exists = true;
    }
    if (exists)
        connection.ExecSQL(QStringLiteral("UPDATE identno SET nextid=:parNextID WHERE idname=:parIDName"),
                           {value + 1, name});
    else
        connection.ExecSQL(QStringLiteral("INSERT INTO identno (idname,nextid) VALUES (:parname,2)"), {name});
    return value;
}

}  // namespace

// Returns the predicate that was active before, so that a caller can install its own for a while
// and put the former one back afterwards.
TTemplateFieldPredicate InstallTemplateFieldPredicate(TTemplateFieldPredicate predicate)
{
    return std::exchange(templateFieldPredicate(), std::move(predicate));
}

bool IsTemplateFieldName(const QString& fieldName)
{
    const TTemplateFieldPredicate& predicate = templateFieldPredicate();
    return predicate && predicate(fieldName);
}

// The names and the condition go into the statement as plain text, so they must come from the
// program, and `where` has to bring its own WHERE keyword. An empty table, a column of nulls and a
// failed query all give 0; the caller cannot tell them apart.
int GetMaxFieldValue(TFDConnection& connection, const QString& tableName, const QString& fieldName,
                     const QString& where)
{
    try {
        const QVariant v = connection.ExecSQLScalar(QStringLiteral("SELECT MAX(") + fieldName +
                                                    QStringLiteral(") FROM ") + tableName + u' ' + where);
        return v.isNull() ? 0 : v.toInt();
    } catch (const std::exception&) {
        return 0;
    }
}

bool SetFieldValuePosted(TDataSet& dataSet, const QString& fieldName, const QVariant& value, bool disableEvents)
{
    try {
        // A record already being edited belongs to the caller: the value is set but not posted,
        // and disableEvents has no effect, since the handlers are detached only around the Edit
        // and Post made below.
        if (dataSet.State() == dsEdit || dataSet.State() == dsInsert) {
            dataSet.FieldByName(fieldName).SetValue(value);
            return true;
        }
        DetachedEditEvents detached(dataSet, disableEvents);
        dataSet.Edit();
        dataSet.FieldByName(fieldName).SetValue(value);
        dataSet.Post();
        return true;
    } catch (const EAbort&) {
        // An abort is a silent cancellation: the caller gets false and the user sees no message.
        // This handler has to stand before the general one, which would show the text.
        return false;
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromUtf8(e.what()));
        return false;
    }
}

// Posts record by record with the handlers attached and leaves the cursor at the end of the
// dataset. After a failure the records posted before it keep the new value unless the caller rolls
// back a transaction around the call.
bool SetFieldValueForAllRecords(TDataSet& dataSet, const QString& fieldName, const QVariant& value)
{
    try {
        dataSet.First();
        while (!dataSet.Eof()) {
            dataSet.Edit();
            dataSet.FieldByName(fieldName).SetValue(value);
            dataSet.Post();
            dataSet.Next();
        }
        return true;
    } catch (const EAbort&) {
        return false;
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromUtf8(e.what()));
        return false;
    }
}

// Expects `dest` in edit or insert state and leaves the posting to the caller. Fields are matched
// by name, so order and number may differ; a field without counterpart is passed over. An empty
// skipField excludes nothing.
void CopyRecordFields(TDataSet& source, TDataSet& dest, const QString& skipField)
{
    for (int i = 0; i < source.FieldCount(); ++i) {
        TField& from = source.Fields(i);
        if (from.FieldName().compare(skipField, Qt::CaseInsensitive) == 0)
            continue;
        TField* to = dest.FindField(from.FieldName());
        // Auto-increment columns get their value from the engine; writing the source's number
        // could collide with a row already there.
        if (!to || to->DataType() == ftAutoInc)
            continue;
        // Guarded field by field: one value that cannot be read or written is logged, and the
        // remaining fields are still copied.
        try {
            if (IsMemoType(to->DataType()))
                to->SetAsString(from.AsString());
            else
                to->SetValue(from.Value());
        } catch (const std::exception&) {
            WriteErrorLog(QStringLiteral("Fieldvalue from \"") + from.FieldName() + QStringLiteral("\" could not be read."));
        }
    }
}

// Updates the list in place: a line that exists for a field is replaced at its position, a new one
// goes to the end. Lines of names the dataset does not have stay as they are, so several datasets
// can be gathered in one list.
void StoreFieldsInStringList(TDataSet& dataSet, QStringList& list, bool allFields, bool datesAsDate, bool onlyFilled)
{
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        TField& field = dataSet.Fields(i);
        const QString& name = field.FieldName();
        try {
            if (field.IsNull() && onlyFilled)
                continue;
            if (!allFields && !IsTemplateFieldName(name))
                continue;
            QString text;
            // Affects date and time columns alone: the value is formatted as a plain date and its
            // time of day is dropped. Other types, and null dates, go through AsString.
            if (datesAsDate && IsDateTimeType(field.DataType()) && !field.IsNull())
                text = DateTimeDisplayText(field.AsDateTime(), ftDate);
            else
                text = field.AsString();
            const qsizetype line = lineOf(list, name);
            if (text.isEmpty()) {
                // A list keeps empty fields only when all fields are asked for.
                if (line >= 0)
                    list.removeAt(line);
                // What decides here is onlyFilled, not allFields. With onlyFilled false the old
                // line has just been removed and "name=" is added at the end, so a field that
                // became empty also changes its position in the list.
                if (!onlyFilled)
                    list.append(name + u'=');
            } else if (line >= 0) {
                list[line] = name + u'=' + text;
            } else {
                list.append(name + u'=' + text);
            }
        } catch (const std::exception&) {
            // A field that cannot be read must not keep the line of an earlier call, which would
            // pass for its current value.
            if (const qsizetype line = lineOf(list, name); line >= 0)
                list.removeAt(line);
        }
    }
    // Development trace, rewritten from scratch by each call. WorkFolder is joined without a
    // separator and so has to end with one.
    if (DevActive && !WorkFolder.isEmpty()) {
        QFile file(WorkFolder + QStringLiteral("StoreFieldsInStringList.txt"));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(list.join(QStringLiteral("\r\n")).toUtf8());
    }
}

// Counterpart of StoreFieldsInStringList. The record is put into edit state only when the first
// usable line turns up, so a list without any match neither locks nor posts it.
void SetFieldValuesFromList(TDataSet& dataSet, const QStringList& list, bool allFields, bool allowEmpty)
{
    bool startedEdit = false;
    for (const QString& line : list) {
        // Skips lines without "=" (-1) and with an empty name (0). The split is at the first "=",
        // so "Filter=a=b" sets field Filter to "a=b".
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString name = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (value.isEmpty() && !allowEmpty)
            continue;
        if (!allFields && !IsTemplateFieldName(name))
            continue;
        TField* field = dataSet.FindField(name);
        if (!field)
            continue;
        if (dataSet.State() != dsEdit && dataSet.State() != dsInsert) {
            dataSet.Edit();
            startedEdit = true;
        }
        field->SetText(value);
    }
    // Posts only an edit begun here; a caller that was already editing or inserting keeps its
    // record open and decides itself.
    if (startedEdit)
        dataSet.Post();
}

// True means that the dataset is open and back in browse state. An operation other than post or
// cancel leaves a pending edit alone and so gives false; a null or closed dataset gives false as
// well.
bool FinishDataSetEdit(TDataSet* dataSet, TDatasetOperation operation)
{
    if (!dataSet || !dataSet->Active())
        return false;
    if (dataSet->State() == dsEdit || dataSet->State() == dsInsert) {
        if (operation == dsoPost)
            dataSet->Post();
        else if (operation == dsoCancel)
            dataSet->Cancel();
    }
    return dataSet->State() == dsBrowse;
}

int CopyTableRecords(TFDQuery& source, TFDQuery& dest, IProgressWindow* progress, QStringList* errors,
                     const QString& keyField)
{
    // Remembered so that the end closes just what was opened here; datasets the caller had open
    // stay open, though with a moved cursor.
    const bool openedSource = !source.Active();
    const bool openedDest = !dest.Active();
    if (openedSource)
        source.Open();
    if (openedDest)
        dest.Open();
    // Decided once before the loop. An empty target makes every record an append without a search,
    // so a key occurring twice in the source is then appended twice; with rows in the target, the
    // second occurrence finds and updates the first.
    const bool updateMode = !keyField.isEmpty() && !dest.IsEmpty();
    int copied = 0;
    source.First();
    while (!source.Eof()) {
        try {
            if (updateMode && dest.Locate(keyField, source.FieldByName(keyField).Value()))
                dest.Edit();
            else
                dest.Append();
            CopyRecordFields(source, dest, QString());
            dest.Post();
            // Counts updated records as well as appended ones.
            ++copied;
        } catch (const std::exception&) {
            // A failed post leaves the target in edit or insert state; cancelling brings it back
            // to browse so that the next record starts clean. An error of the cancel itself is
            // swallowed, since the record is reported as failed anyway.
            try {
                FinishDataSetEdit(&dest, dsoCancel);
            } catch (const std::exception&) {
            }
            // The first field stands for the whole record in the error list, so the source query
            // should select its identifying column first.
            if (errors && source.FieldCount() > 0)
                errors->append(source.Fields(0).AsString());
        }
        // Asked after the record is finished, so a cancellation never leaves one half written;
        // those already copied stay and are in the result.
        if (progressCancelled(progress))
            break;
        source.Next();
    }
    if (openedSource)
        source.Close();
    if (openedDest)
        dest.Close();
    return copied;
}

int InsertRecordsIntoTable(TFDQuery& source, TFDConnection& destConnection, const QString& tableName,
                           IProgressWindow* progress, QStringList* errors)
{
    // The table name becomes part of the statement's text and cannot be a parameter, so anything
    // but plain identifiers is refused before the source is opened.
    if (!isPlainTableName(tableName)) {
        if (errors)
            errors->append(SafeFormat(LoadResString(rsCopyBadTableName), {tableName}));
        return 0;
    }
    const bool opened = !source.Active();
    if (opened)
        source.Open();
    // Field names go into the statement's text: only plain identifiers may.
    QList<int> columns;
    // The three lists run in step: entry i of each belongs to the same column. With fields id, "a
    // b" and name the second is reported and left out, so columns holds 0 and 2 while names holds
    // id and name.
    QStringList names;
    QStringList markers;
    for (int i = 0; i < source.FieldCount(); ++i) {
        const QString& name = source.Fields(i).FieldName();
        if (!IsValidSqlName(name)) {
            if (errors)
                errors->append(SafeFormat(LoadResString(rsCopyBadFieldName), {name}));
            continue;
        }
        columns << i;
        names << name;
        markers << u':' + name;
    }
    int inserted = 0;
    // With no usable column the statement would be "INSERT INTO t () VALUES ()", so nothing is
    // executed and the result is 0.
    if (!columns.isEmpty()) {
        // One query object serves the whole loop; the statement is set once and only the parameter
        // values change.
        TFDQuery insert(&destConnection);
        insert.SetSQL(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(tableName, names.join(u','), markers.join(u',')));
        source.First();
        while (!source.Eof()) {
            try {
                for (int i = 0; i < columns.size(); ++i) {
                    const TField& field = source.Fields(columns[i]);
                    TFDParam& param = insert.ParamByName(names[i]);
                    param.SetValue(field.Value());
                    // Given explicitly because a null value carries no type of its own that the
                    // driver could bind.
                    param.SetDataType(field.DataType());
                }
                insert.ExecSQL();
                ++inserted;
            } catch (const std::exception&) {
                if (errors && source.FieldCount() > 0)
                    errors->append(source.Fields(0).AsString());
            }
            // The window is only advanced here; unlike in CopyTableRecords, its cancel state is
            // not asked for, and the loop goes on to the last record.
            if (progress) {
                progress->Step();
            } else {
                QCoreApplication::processEvents();
            }
            source.Next();
        }
    }
    if (opened)
        source.Close();
    return inserted;
}

int GetNextIdentValue(const QString& idName, TDBDriver driver, TFDConnection& connection)
{
    // Counter names are compared in lower case, so "DocID" and "docid" share one counter. Rows
    // written to identno by other means need lower-case names too, as 'ftiwordid' in the
    // procedures below has.
    const QString name = QLocale().toLower(idName);
    // Increment and read are one transaction where no stored procedure makes them one step;
    // inside the caller's transaction they simply join it.
    const bool ownTransaction = driver != dbdMSSQL && driver != dbdMySQL && driver != dbdFBSrv;
    int value = -1;
    int attempt = 0;
    while (value < 0) {
        ++attempt;
        // Worked out anew for each attempt. Inside a caller's transaction nothing is committed or
        // rolled back here: the raised counter becomes permanent with the caller's commit, and the
        // caller's rollback returns the number.
        const bool started = ownTransaction && !connection.InTransaction();
        try {
            if (started) {
                // The write lock is taken at the start, so that a second connection waits for
                // it instead of failing between its read and its write.
                const TFDTxIsolation isolation = connection.TxOptions().Isolation;
                // The isolation is an option of the connection, not of this one transaction. It is
                // therefore put back both after a successful start and after a failed one;
                // otherwise later transactions on the connection would inherit it.
                connection.TxOptions().Isolation = xiRepeatableRead;
                try {
                    connection.StartTransaction();
                } catch (...) {
                    connection.TxOptions().Isolation = isolation;
                    throw;
                }
                connection.TxOptions().Isolation = isolation;
            }
            value = drawIdent(name, driver, connection);
            if (started)
                connection.Commit();
            // Raised as an error so that a missing number takes the same way as a database error:
            // wait, try again, and give up after the last attempt.
            if (value < 0)
                throw EZeError(SafeFormat(LoadResString(rsIdentNoValue), {QStringLiteral("procGetNextIdent")}));
        } catch (const std::exception&) {
            // Needed when the commit fails: drawIdent has then already set a number, and without
            // the reset the loop would end and return one whose increase was never saved.
            value = -1;
            // The start itself may have failed, so there is not always something to roll back. An
            // error of the rollback is swallowed to keep the original one for the rethrow below.
            if (started && connection.InTransaction()) {
                try {
                    connection.Rollback();
                } catch (const std::exception&) {
                }
            }
            if (attempt >= kIdentAttempts) {
                WriteErrorLog(SafeFormat(LoadResString(rsIdentSaveFailed), {name, kIdentTable}));
                throw;
            }
            // A workstation that retried at once would meet the same writer again and again
            // (Firebird refuses an update that waited for another one): wait a few moments,
            // a random time that grows with the attempts.
            QThread::msleep(QRandomGenerator::global()->bounded(1u, 5u * unsigned(attempt) + 2u));
        }
    }
    // Reached only with a number in hand; the entry records that it took more than one attempt.
    if (attempt > 1)
        WriteErrorLog(SafeFormat(LoadResString(rsIdentSaveRetried), {name, kIdentTable, attempt}) +
                      QStringLiteral(" (result=%1)").arg(value));
    return value;
}

namespace {

// T-SQL that draws the next value of the counter named by `name` (an expression) into
// `variable`: the update reads the old value and raises it in one step under its row lock; a
// missing counter gives 1 and is made with 2.
QStringList msSqlDrawIdentLines(const QString& variable, const QString& name, const QString& indent)
{
    // In T-SQL the assignment takes the value from before the update: with 7 stored, the variable
    // gets 7 and the row 8. @@ROWCOUNT is reset by each statement, so nothing may come between the
    // update and its test. `name` is inserted as it stands and has to be a T-SQL variable or a
    // quoted literal.
    return {indent + QStringLiteral("UPDATE identno SET ") + variable +
                QStringLiteral(" = nextid, nextid = nextid + 1 WHERE idname = ") + name + u';',
            indent + QStringLiteral("IF @@ROWCOUNT = 0"),
            indent + QStringLiteral("BEGIN"),
            indent + QStringLiteral("  SET ") + variable + QStringLiteral(" = 1;"),
            indent + QStringLiteral("  INSERT INTO identno (idname, nextid) VALUES (") + name + QStringLiteral(", 2);"),
            indent + QStringLiteral("END")};
}

}  // namespace

// Returns the statements to be executed one after the other, as separate commands. `alter` matters
// for SQL Server alone: MySQL drops the procedure first and Firebird uses CREATE OR ALTER. An
// empty list means that the engine has no procedure and drawIdent works with plain statements.
QStringList GetNextIdentProcedureSql(TDBDriver driver, bool alter)
{
    const QString nameType = SqlColumnType(ftWideString, 50, driver);
    const QString header = QStringLiteral("/* GetNextIdent: ID aus IDENTNO holen und erhöhen */");
    QStringList lines;
    switch (driver) {
    // NOCOUNT keeps the row counts of the update and insert from being sent ahead of the closing
    // SELECT, whose single value drawIdent reads.
    case dbdMSSQL:
        lines << header
              << (alter ? QStringLiteral("ALTER") : QStringLiteral("CREATE")) +
                     QStringLiteral(" PROCEDURE dbo.procGetNextIdent @IDName ") + nameType
              << QStringLiteral("AS") << QStringLiteral("BEGIN") << QStringLiteral("  SET NOCOUNT ON;")
              << QStringLiteral("  DECLARE @NewID INTEGER;")
              << msSqlDrawIdentLines(QStringLiteral("@NewID"), QStringLiteral("@IDName"), QStringLiteral("  "))
              << QStringLiteral("  /* die ermittelte ID an Dataset geben */")
              << QStringLiteral("  SELECT @NewID;") << QStringLiteral("END");
        return {lines.join(QStringLiteral("\r\n"))};
    // A new counter is entered with 1, raised to 2, and 2 - 1 = 1 is returned; a stored 7 becomes
    // 8 and gives 7. INSERT IGNORE does nothing when the row exists.
    case dbdMySQL:
        // The counter is raised first and its new value read back through LAST_INSERT_ID of
        // this session: reading before the update would let two sessions read the same value.
        lines << header << QStringLiteral("CREATE PROCEDURE procGetNextIdent(IN AIDName ") + nameType + u')'
              << QStringLiteral("BEGIN") << QStringLiteral("  DECLARE LNewID INTEGER;")
              << QStringLiteral("  /* TESTEN, WENN idname NOCH NICHT VORHANDEN */")
              << QStringLiteral("  INSERT IGNORE INTO identno (idname, nextid) VALUES (AIDName, 1);")
              << QStringLiteral("  UPDATE identno SET nextid = LAST_INSERT_ID(nextid + 1) WHERE idname = AIDName;")
              << QStringLiteral("  SET LNewID = LAST_INSERT_ID() - 1;")
              << QStringLiteral("  /* die ermittelte ID an Dataset geben */") << QStringLiteral("  SELECT LNewID;")
              << QStringLiteral("END");
        return {QStringLiteral("DROP PROCEDURE IF EXISTS procGetNextIdent"), lines.join(QStringLiteral("\r\n"))};
    // NewID holds the raised value until the last line takes 1 off: a stored 7 gives 8 and returns
    // 7, a new counter gives 2 and returns 1. Since the increase is committed on its own, a number
    // stays used even when the caller rolls back, so gaps are normal.
    case dbdFBSrv:
        // Firebird refuses an update that waited for another transaction's update of the same
        // row. Each step therefore runs in an autonomous transaction of its own, which starts
        // afresh after such a refusal and sees the other's value; 100 times at the most.
        // Until a step succeeds, NewID counts the refused ones downwards from 0.
        lines << header << QStringLiteral("CREATE OR ALTER PROCEDURE procGetNextIdent (AIDName ") + nameType + u')'
              << QStringLiteral("RETURNS (NewID INTEGER)") << QStringLiteral("AS") << QStringLiteral("BEGIN")
              << QStringLiteral("  NewID = 0;") << QStringLiteral("  WHILE (NewID <= 0) DO")
              << QStringLiteral("  BEGIN") << QStringLiteral("    IN AUTONOMOUS TRANSACTION DO")
              << QStringLiteral("    BEGIN")
              << QStringLiteral("      UPDATE identno SET nextid = nextid + 1 WHERE idname = :AIDName")
              << QStringLiteral("        RETURNING nextid INTO :NewID;")
              << QStringLiteral("      IF (ROW_COUNT = 0) THEN") << QStringLiteral("      BEGIN")
              << QStringLiteral("        INSERT INTO identno (idname, nextid) VALUES (:AIDName, 2);")
              << QStringLiteral("        NewID = 2;") << QStringLiteral("      END") << QStringLiteral("    END")
              << QStringLiteral("    WHEN GDSCODE update_conflict, GDSCODE deadlock, GDSCODE unique_key_violation DO")
              << QStringLiteral("    BEGIN") << QStringLiteral("      NewID = COALESCE(NewID, 0) - 1;")
              << QStringLiteral("      IF (NewID < -100) THEN EXCEPTION;") << QStringLiteral("    END")
              << QStringLiteral("  END") << QStringLiteral("  NewID = NewID - 1;") << QStringLiteral("END");
        return {lines.join(QStringLiteral("\r\n"))};
    case dbdUnknown:
    case dbdAccess:
    case dbdSQLite:
    case dbdOther:
        break;
    }
    return {};
}

// The procedure enters a word in ftiword unless it is there, then links it to the document in
// ftiwid unless that pair exists. wordIdAutoInc says whether the engine numbers the words itself
// or counter 'ftiwordid' does. As above, the result is a list of statements to run in order.
QStringList FtiAddWordProcedureSql(TDBDriver driver, bool wordIdAutoInc, bool alter)
{
    const QString wordType = SqlColumnType(ftWideString, 30, driver);
    const QString header = QStringLiteral("/* FtiAddWord: neues Wort in ZE-FTI eintragen */");
    const QString findWord = QStringLiteral("/* WordID ermitteln, Word neu eintragen, wenn noch nicht vorhanden */");
    const QString testPair = QStringLiteral("/* wenn Word bereits vorhanden war, prüfen, ob es für DocID vorhanden ist */");
    const QString writePair = QStringLiteral("/* WordID und DocID in FTIWID eintragen */");
    QStringList lines;
    switch (driver) {
    case dbdMSSQL:
        lines << header
              << (alter ? QStringLiteral("ALTER") : QStringLiteral("CREATE")) +
                     QStringLiteral(" PROCEDURE dbo.procFtiAddWord @docid INTEGER, @ftiword ") + wordType
              << QStringLiteral("AS") << QStringLiteral("BEGIN") << QStringLiteral("  SET NOCOUNT ON;")
              << QStringLiteral("  DECLARE @LWordID INTEGER;") << QStringLiteral("  DECLARE @LNew INTEGER;")
              << QStringLiteral("  SET @LNew = 0;") << QStringLiteral("  ") + findWord
              << QStringLiteral("  SELECT @LWordID = wordid FROM ftiword WHERE word = @ftiword;")
              << QStringLiteral("  IF @LWordID IS NULL") << QStringLiteral("  BEGIN");
        // The number is drawn before the TRY block. If the insert then hits an error that is let
        // pass, the number is not used for a word, and the counter keeps a gap.
        if (!wordIdAutoInc)
            lines << msSqlDrawIdentLines(QStringLiteral("@LWordID"), QStringLiteral("'ftiwordid'"), QStringLiteral("    "));
        // After the insert the id is read back in either mode. @LWordID is set to NULL first
        // because a SELECT that finds no row leaves a variable unchanged, and the drawn but
        // unsaved number would end up in ftiwid. @LNew = 1 spares the search for the pair: a word
        // entered just now has none.
        lines << QStringLiteral("    BEGIN TRY")
              << (wordIdAutoInc ? QStringLiteral("      INSERT INTO ftiword (word) VALUES (@ftiword);")
                                : QStringLiteral("      INSERT INTO ftiword (word, wordid) VALUES (@ftiword, @LWordID);"))
              << QStringLiteral("      SET @LNew = 1;") << QStringLiteral("    END TRY") << QStringLiteral("    BEGIN CATCH")
              << QStringLiteral("      IF ERROR_NUMBER() NOT IN (2601, 2627) THROW;") << QStringLiteral("    END CATCH")
              << QStringLiteral("    SET @LWordID = NULL;")
              << QStringLiteral("    SELECT @LWordID = wordid FROM ftiword WHERE word = @ftiword;")
              << QStringLiteral("  END") << QStringLiteral("  ") + testPair
              << QStringLiteral("  IF @LNew = 1 OR NOT EXISTS (SELECT * FROM ftiwid WHERE wordid = @LWordID AND docid = @docid)")
              << QStringLiteral("    INSERT INTO ftiwid (wordid, docid) VALUES (@LWordID, @docid);")
              << QStringLiteral("END");
        return {lines.join(QStringLiteral("\r\n"))};
    case dbdMySQL:
        // A duplicate key of the word's insert (another session entered it first) is noted and
        // the word's id read again; the counter is raised first and its new value read back
        // through LAST_INSERT_ID of this session.
        lines << header << QStringLiteral("CREATE PROCEDURE procFtiAddWord(IN ADocID INTEGER, IN AFtiWord ") + wordType + u')'
              << QStringLiteral("BEGIN") << QStringLiteral("  DECLARE LWordID INTEGER DEFAULT NULL;")
              << QStringLiteral("  DECLARE LCountForDoc INTEGER DEFAULT 0;")
              << QStringLiteral("  DECLARE LDuplicate INTEGER DEFAULT 0;")
              << QStringLiteral("  DECLARE CONTINUE HANDLER FOR 1062 SET LDuplicate = 1;") << QStringLiteral("  ") + findWord
              << QStringLiteral("  SELECT wordid INTO LWordID FROM ftiword WHERE word = AFtiWord;")
              << QStringLiteral("  IF LWordID IS NULL THEN");
        // Both branches leave LWordID unset; the locking read that follows fetches the id, whether
        // this session entered the word or another one did.
        if (wordIdAutoInc) {
            lines << QStringLiteral("    INSERT INTO ftiword (word) VALUES (AFtiWord);");
        } else {
            // The update comes first: the shared lock an INSERT IGNORE takes on an existing row
            // would let two sessions deadlock on their updates.
            const QString raise =
                QStringLiteral("UPDATE identno SET nextid = LAST_INSERT_ID(nextid + 1) WHERE idname = 'ftiwordid';");
            // ROW_COUNT() refers to the statement directly before it, so the test must follow the
            // update at once. For a missing counter the row is made with 1 and raised to 2, and
            // the word gets 2 - 1 = 1.
            lines << QStringLiteral("    ") + raise << QStringLiteral("    IF ROW_COUNT() = 0 THEN")
                  << QStringLiteral("      INSERT IGNORE INTO identno (idname, nextid) VALUES ('ftiwordid', 1);")
                  << QStringLiteral("      ") + raise << QStringLiteral("    END IF;")
                  << QStringLiteral("    INSERT INTO ftiword (word, wordid) VALUES (AFtiWord, LAST_INSERT_ID() - 1);");
        }
        // A locking read sees the word another session has just committed, whatever the
        // caller's isolation level.
        lines << QStringLiteral("    SELECT wordid INTO LWordID FROM ftiword WHERE word = AFtiWord LOCK IN SHARE MODE;")
              << QStringLiteral("    IF LDuplicate = 1 THEN")
              << QStringLiteral("      SELECT COUNT(*) INTO LCountForDoc FROM ftiwid WHERE wordid = LWordID AND docid = ADocID;")
              << QStringLiteral("    END IF;") << QStringLiteral("  ELSE") << QStringLiteral("    ") + testPair
              << QStringLiteral("    SELECT COUNT(*) INTO LCountForDoc FROM ftiwid WHERE wordid = LWordID AND docid = ADocID;")
              << QStringLiteral("  END IF;") << QStringLiteral("  ") + writePair
              << QStringLiteral("  IF LCountForDoc = 0 THEN")
              << QStringLiteral("    INSERT INTO ftiwid (wordid, docid) VALUES (LWordID, ADocID);")
              << QStringLiteral("  END IF;") << QStringLiteral("END");
        return {QStringLiteral("DROP PROCEDURE IF EXISTS procFtiAddWord"), lines.join(QStringLiteral("\r\n"))};
    // Neither wordIdAutoInc nor alter is looked at here. The text calls procGetNextIdent, which
    // Firebird resolves when the procedure is created, so the statements of
    // GetNextIdentProcedureSql have to run first.
    case dbdFBSrv:
        // The id always comes from the counter. A duplicate key of the word's insert (another
        // transaction entered it first) reads the word's id again, in a transaction of its own:
        // the caller's snapshot does not show the other's row. When the word is still not to be
        // seen, the error stands.
        lines << header << QStringLiteral("CREATE OR ALTER PROCEDURE procFtiAddWord (ADocID INTEGER, AFtiWord ") + wordType + u')'
              << QStringLiteral("AS") << QStringLiteral("DECLARE VARIABLE LWordID INTEGER;")
              << QStringLiteral("DECLARE VARIABLE LCountForDoc INTEGER;") << QStringLiteral("BEGIN")
              << QStringLiteral("  ") + findWord << QStringLiteral("  LWordID = NULL;")
              << QStringLiteral("  LCountForDoc = 0;")
              << QStringLiteral("  SELECT wordid FROM ftiword WHERE word = :AFtiWord INTO :LWordID;")
              << QStringLiteral("  IF (LWordID IS NULL) THEN") << QStringLiteral("  BEGIN")
              << QStringLiteral("    EXECUTE PROCEDURE procGetNextIdent 'ftiwordid' RETURNING_VALUES :LWordID;")
              << QStringLiteral("    BEGIN") << QStringLiteral("      INSERT INTO ftiword (word, wordid) VALUES (:AFtiWord, :LWordID);")
              << QStringLiteral("      WHEN GDSCODE unique_key_violation DO") << QStringLiteral("      BEGIN")
              << QStringLiteral("        LWordID = NULL;")
              << QStringLiteral("        IN AUTONOMOUS TRANSACTION DO")
              << QStringLiteral("          SELECT wordid FROM ftiword WHERE word = :AFtiWord INTO :LWordID;")
              << QStringLiteral("        IF (LWordID IS NULL) THEN EXCEPTION;")
              << QStringLiteral("        SELECT COUNT(*) FROM ftiwid WHERE wordid = :LWordID AND docid = :ADocID INTO :LCountForDoc;")
              << QStringLiteral("      END") << QStringLiteral("    END") << QStringLiteral("  END")
              << QStringLiteral("  ELSE") << QStringLiteral("    ") + testPair
              << QStringLiteral("    SELECT COUNT(*) FROM ftiwid WHERE wordid = :LWordID AND docid = :ADocID INTO :LCountForDoc;")
              << QStringLiteral("  ") + writePair << QStringLiteral("  IF (LCountForDoc = 0) THEN")
              << QStringLiteral("    INSERT INTO ftiwid (wordid, docid) VALUES (:LWordID, :ADocID);") << QStringLiteral("END");
        return {lines.join(QStringLiteral("\r\n"))};
    case dbdUnknown:
    case dbdAccess:
    case dbdSQLite:
    case dbdOther:
        // These engines have no such procedure; the empty list tells the caller that there is
        // nothing to execute.
        break;
    }
    return {};
}

}  // namespace zv
