// The table source of the document query, the counts, the current row and running a query on
// the document query.

#include <QRegularExpression>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "database/application/appl_database.h"
#include "database/dataaccess/fd_connection.h"
#include "database/sql_helpers.h"
#include "foundation/files/file_kinds.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

// The text with the table after its (first) FROM replaced; unchanged when FROM is not followed by
// that table. An optional "dbo." owner stays.
QString replaceTableAfterFrom(const QString& sql, const QString& oldTable, const QString& newTable)
{
    // The old name is escaped because it goes into a pattern, and the closing \b makes it match as
    // a whole word: with "document" as the old table, "FROM documents" stays as it is.
    const QRegularExpression fromTable(
        QStringLiteral("\\bFROM\\s+(?:dbo\\.)?(%1)\\b").arg(QRegularExpression::escape(oldTable)),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = fromTable.match(sql);
    if (!match.hasMatch())
        return sql;
    QString result = sql;
    // Only capture group 1, the bare table name, is exchanged, so the spacing after FROM and a
    // "dbo." in front of it survive: "from dbo.document WHERE x=1" becomes "from dbo.docarch WHERE
    // x=1".
    return result.replace(match.capturedStart(1), match.capturedLength(1), newTable);
}

// Replaces a single occurrence and returns the text unchanged when there is none, so a statement
// without the expected beginning passes through untouched.
QString replaceFirstIgnoringCase(const QString& text, const QString& before, const QString& after)
{
    const qsizetype at = text.indexOf(before, 0, Qt::CaseInsensitive);
    if (at < 0)
        return text;
    QString result = text;
    return result.replace(at, before.size(), after);
}

// The text of a count's value as the column's type binds it: a whole or a floating-point number
// for a numeric column when the text is one (dates and GUIDs given as text bind by their type).
QVariant typedCountValue(const QString& value, TFieldType type)
{
    bool ok = false;
    if (IsIntegerType(type)) {
        const qint64 number = value.trimmed().toLongLong(&ok);
        if (ok)
            return number;
    } else if (IsFloatType(type)) {
        const double number = value.trimmed().toDouble(&ok);
        if (ok)
            return number;
    }
    return value;
}

bool selectsAllColumns(const QString& sql)
{
    // All white space is dropped before the test, so that "SELECT  *" and a star on the next line
    // are recognised as well.
    QString compact = sql.toLower();
    compact.remove(QRegularExpression(QStringLiteral("\\s")));
    return compact.startsWith(QLatin1String("select*"));
}

}  // namespace

// Switches the document query to another table and keeps its search condition by rewriting the
// table name in the SQL. Only a query that was open is rewritten and reopened; a closed one keeps
// its old text, which ProcessDocuments relies on when it restores its saved statement. Asking for
// the table already shown does nothing and raises no event.
void TArchiveDB::ChangeDocTableSource(TDocTableSource newSource, bool raiseEvents)
{
    if (newSource == m_docTableSource)
        return;
    // The old name has to be kept before the member changes, because it is what the rewrite below
    // searches for in the SQL.
    const QString oldTableName = m_docTableName;
    const bool trashInvolved = m_docTableSource == dtsDocTrash || newSource == dtsDocTrash;
    m_docTableSource = newSource;
    m_docTableName = DocTableNameFromType(newSource);
    const bool wasOpen = m_queryDoc->Active();
    m_queryDoc->Close();
    if (wasOpen) {
        QString sql = replaceTableAfterFrom(m_queryDoc->SQL(), oldTableName, m_docTableName);
        const TConfiguration* config = Configuration();
        const bool contentTextLeftOut = m_queryDoc->ContentTextExists() && !(config && config->SelectContentText) &&
                                        !m_queryDoc->AllFieldsRequired();
        // Only the trash has the deletion date; a list of named columns gains or loses it.
        if (trashInvolved && contentTextLeftOut && !selectsAllColumns(sql)) {
            // Going to the trash turns "SELECT docid,..." into "SELECT deletedate,docid,...", and
            // leaving it takes exactly that text out again. Both replacements therefore have to
            // use the same spelling, without a blank after the comma.
            if (newSource == dtsDocTrash)
                sql = replaceFirstIgnoringCase(sql, QStringLiteral("SELECT "), QStringLiteral("SELECT deletedate,"));
            else
                sql = replaceFirstIgnoringCase(sql, QStringLiteral("SELECT deletedate,"), QStringLiteral("SELECT "));
        }
        m_queryDoc->SetSQL(sql);
    }
    // The remembered search names the previous table, so it must not be restored after the switch.
    m_lastDocumentSearch.clear();
    if (wasOpen) {
        if (raiseEvents && BeforeExecuteQuery)
            BeforeExecuteQuery(this, m_queryDoc.get(), semOpen);
        try {
            // Opened directly and not through ExecuteQueryDoc, so an error reaches the caller
            // without a return to an earlier search. By then source, name and SQL already stand on
            // the new table.
            m_queryDoc->Open();
        } catch (...) {
            if (raiseEvents && AfterExecuteQuery)
                AfterExecuteQuery(this, m_queryDoc.get(), semOpen);
            throw;
        }
        if (raiseEvents && AfterExecuteQuery)
            AfterExecuteQuery(this, m_queryDoc.get(), semOpen);
    }
    if (raiseEvents && OnChangeDocTableSource)
        OnChangeDocTableSource(this, newSource);
}

// Runs a statement given as text. A select becomes the new document search; anything else is
// executed on the connection while the query is closed, and the query is then reopened with its
// unchanged SQL to show the effect. The result is false only when a failed select was replaced by
// the previous search; other failures raise. AfterExecuteQuery is called on each of these ways out
// once BeforeExecuteQuery has returned.
bool TArchiveDB::ExecuteQueryDoc(const QString& sql, TSqlExecuteMode execMode)
{
    bool ran = true;
    ++m_searchCount;
    QString text = sql;
    if (text.contains(u'{'))
        ExpandFieldMacros(sql, text);
    m_queryDoc->Close();
    // Taken before SetSQL overwrites it, since this is the text that the error branch goes back
    // to.
    m_lastDocumentSearch = m_queryDoc->SQL();
    TSqlExecuteMode mode = execMode;
    // In auto mode the word SELECT anywhere in the text, in either case, chooses opening; the
    // handlers receive the mode decided here and not semAuto.
    if (mode == semAuto)
        mode = text.toUpper().contains(QLatin1String("SELECT")) ? semOpen : semExecSQL;
    if (BeforeExecuteQuery)
        BeforeExecuteQuery(this, m_queryDoc.get(), mode);
    try {
        if (mode == semOpen) {
            m_queryDoc->SetSQL(text);
            try {
                m_queryDoc->Open();
            } catch (const EZeError& e) {
                // With no search before there is nothing to restore: the error itself goes on.
                if (m_lastDocumentSearch.isEmpty())
                    throw;
                ShowErrorMessage(e.message() + QStringLiteral("\r\n") + LoadResString(rsArchiveRestoreLastSearch));
                ran = false;
                m_queryDoc->Close();
                m_queryDoc->SetSQL(m_lastDocumentSearch);
                // When the previous search fails too, its error leaves this handler for the outer
                // one, which still calls AfterExecuteQuery before passing it on.
                m_queryDoc->Open();
            }
        } else {
            try {
                Connection().ExecSQL(text);
            } catch (...) {
                // The statement's error is the one the caller gets.
                try {
                    if (!m_queryDoc->SQL().isEmpty())
                        m_queryDoc->Open();
                } catch (const EZeError& e) {
                    WriteErrorLog(QStringLiteral("TArchiveDB.ExecuteQueryDoc: ") + e.message());
                }
                throw;
            }
            // After start-up there may be no search yet, and a query without SQL has nothing to
            // reopen.
            if (!m_queryDoc->SQL().isEmpty())
                m_queryDoc->Open();
        }
    } catch (...) {
        if (AfterExecuteQuery)
            AfterExecuteQuery(this, m_queryDoc.get(), mode);
        throw;
    }
    if (AfterExecuteQuery)
        AfterExecuteQuery(this, m_queryDoc.get(), mode);
    return ran;
}

// Counts the rows holding a value in one column, separately for the three tables. A table that is
// not asked for reports 0, which callers can't tell from a real zero. With likeOperator the value
// is used as the pattern as it stands, so wildcards have to come from the caller.
void TArchiveDB::GetDocumentCount(const QString& fieldName, const QString& value, int& countDocument,
                                  int& countDocArch, int& countTrash, bool doCountDocument, bool doCountDocArch,
                                  bool doCountTrash, bool likeOperator)
{
    countDocument = 0;
    countDocArch = 0;
    countTrash = 0;
    // The name goes into the statement text, so it must name a column of "document": the lookup
    // of its type raises the field-not-found error for anything else.
    TFDQuery columns(&Connection());
    // Only the column descriptions of this result are used, so it doesn't matter whether a row
    // with this docid exists.
    columns.SetSQL(QStringLiteral("SELECT * FROM document WHERE docid=1"));
    columns.Open();
    const TField& field = columns.FieldByName(fieldName);
    // Name and type are copied because the query that owns the field is closed before they are
    // used.
    const QString column = field.FieldName();
    const TFieldType type = field.DataType();
    columns.Close();

    const QString condition =
        QStringLiteral(" WHERE ") + column + (likeOperator ? QStringLiteral(" LIKE ") : QStringLiteral("=")) +
        QStringLiteral(":parVal");
    const QVariant bound = likeOperator ? QVariant(value) : typedCountValue(value, type);
    TFDQuery count(&Connection());
    const auto countIn = [&](const QString& table) {
        count.Close();
        count.SetSQL(QStringLiteral("SELECT COUNT(*) FROM ") + table + condition);
        TFDParam& param = count.Params().ParamByName(QStringLiteral("parVal"));
        // A LIKE pattern is text whatever the column holds; for equality the parameter takes the
        // column's own type, so that numbers and dates are compared as such.
        param.SetDataType(likeOperator ? ftWideString : type);
        param.SetValue(bound);
        count.Open();
        const int n = count.Fields(0).AsInteger();
        count.Close();
        return n;
    };
    if (doCountDocument)
        countDocument = countIn(QStringLiteral("document"));
    if (doCountDocArch)
        countDocArch = countIn(QStringLiteral("docarch"));
    if (doCountTrash)
        countTrash = countIn(QStringLiteral("doctrash"));
}

// The two restrictions are independent: a docID of 0 or less counts the tasks of all documents,
// and docID 7 without onlyOCR gives "WHERE docid=7". With neither, the WHERE is left out
// altogether.
int TArchiveDB::SysTaskCount(int docID, bool onlyOCR)
{
    QStringList conditions;
    if (docID > 0)
        conditions << QStringLiteral("docid=") + QString::number(docID);
    if (onlyOCR)
        conditions << QStringLiteral("tasktype IN (1100,1101,1102)");
    QString sql = QStringLiteral("SELECT COUNT(*) FROM tmpsystask");
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return Connection().ExecSQLScalar(sql).toInt();
}

int TArchiveDB::DocRecordCount()
{
    return m_queryDoc->RecordCount();
}

int TArchiveDB::DocRecordCountOtherTable()
{
    // "document" is paired with the archive; from the archive as well as from the trash the other
    // table is "document".
    const TDocTableSource other = m_docTableSource == dtsDocument ? dtsDocArchive : dtsDocument;
    return GetQueryRecordCount(*m_queryDoc, DocTableNameFromType(other));
}

int TArchiveDB::countAll(const QString& tableName)
{
    return CountRecordsByKey(Connection(), tableName, {}, {});
}

int TArchiveDB::DocCountTotal()
{
    return countAll(QStringLiteral("document"));
}

int TArchiveDB::DocArchCountTotal()
{
    return countAll(QStringLiteral("docarch"));
}

int TArchiveDB::DocVersCountTotal()
{
    // A database may lack this table; it then counts as holding no versions instead of raising an
    // error.
    if (!TableExists(QStringLiteral("docvers")))
        return 0;
    return countAll(QStringLiteral("docvers"));
}

int TArchiveDB::CurrDocID() const
{
    return m_currDocument->DocID();
}

QString TArchiveDB::CurrDocGUID() const
{
    // Read from the row of the query, whereas CurrDocID asks the current document object.
    return m_queryDoc->FieldByName(QStringLiteral("docguid")).AsString();
}

bool TArchiveDB::CurrDocFileIsURL() const
{
    return IsWebUrl(m_currDocument->FileName());
}

bool TArchiveDB::ApplDBIsSynchron()
{
    try {
        // The order matters: the pointer and the connection are tested before the name is asked
        // for. An error on the way, such as a document query without the "applname" field, counts
        // as not synchronous.
        return m_applDB && m_applDB->GetConnected() &&
               m_applDB->CurrApplName() == m_queryDoc->FieldByName(QStringLiteral("applname")).AsString();
    } catch (...) {
        return false;
    }
}

}  // namespace zv
