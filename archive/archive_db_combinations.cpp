// Document combinations (documents linked under a link id in "doccombin") and the search for
// documents whose files have the same content.

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "archive/archive_db.h"
#include "archive/archive_schema.h"
#include "database/custom_ze_database.h"
#include "database/dataaccess/fd_connection.h"
#include "database/doc_file_attributes.h"
#include "database/letter_codes.h"
#include "database/query_master.h"
#include "database/sql_clauses.h"
#include "database/sql_helpers.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_contents.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

// Keeps links between documents as rows of "doccombin", mirrors the number of links per document
// in the column combincnt, and finds documents whose files share a digest. Linking and unlinking
// each run in one transaction that also rewrites the counters, so rows and counters change
// together or not at all. The automatic linking reads the distinct values of a column and passes
// each group of two or more documents on to CombineDocumentsTogether. The two searches first work
// out a condition and then replace the shown document query with it.
ZV_RESTEXT(rsCombinationsProgress, "Interne Dokumentverknüpfungen");
ZV_RESTEXT(rsDuplicatesProgress, "Aktuelle Datei-Checksummen ermitteln");
ZV_RESTEXT(rsDuplicatesFound, "%d Dokument-Dublette(n) gefunden");
ZV_RESTEXT(rsDuplicatesDone, "Fertig");
ZV_RESTEXT(rsDbValueOutdated, "Der Datenbankwert von \"%s\" ist veraltet.");

namespace {

const QString kCombinationTable = QStringLiteral("doccombin");
const QString kDocID = QStringLiteral("docid");
const QString kLinkID = QStringLiteral("linkid");
const QString kFileHash = QStringLiteral("filehashmd5");
constexpr int kHelpDuplicates = 5720;

const TMsgDlgButtons kOkHelp{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp};

// Runs the change in a transaction of the connection, begun only when none is open; a failure
// rolls back what it began and passes on.
void inTransaction(TFDConnection& connection, const QString& what, const std::function<void()>& change)
{
    OwnTransaction transaction(connection, what);
    change();
    // Reached only when the change returned normally; an exception leaves the scope before it, and
    // the transaction object then ends uncommitted.
    transaction.Commit();
}

// The parameter markers of a list of values, each bound on its own: ":parLink0", ":parLink1", ...
QStringList parameterMarkers(const QString& prefix, qsizetype count)
{
    QStringList markers;
    for (qsizetype i = 0; i < count; ++i)
        markers << u':' + prefix + QString::number(i);
    return markers;
}

// The columns of a document table as the archive read them when it opened; the trash has
// "deletedate" besides.
QStringList docTableColumns(const TFDQueryDocument& queryDoc, TDocTableSource table)
{
    // Skipping the empty parts makes an empty text yield no columns instead of one nameless
    // column.
    QStringList columns = queryDoc.AllFieldNames().split(u',', Qt::SkipEmptyParts);
    if (table == dtsDocTrash)
        columns << QStringLiteral("deletedate");
    return columns;
}

// Turns a WHERE clause into a bare condition that can stand in parentheses behind an AND: " WHERE
// state='x' " becomes "state='x'". Text without the leading word is only trimmed, and empty text
// stays empty, which the caller takes as no restriction.
QString dropLeadingWhere(const QString& sqlWhere)
{
    QString condition = sqlWhere.trimmed();
    if (condition.startsWith(QLatin1String("WHERE"), Qt::CaseInsensitive))
        condition.remove(0, 5);
    return condition.trimmed();
}

}  // namespace

// Counts the link rows afresh instead of adding or subtracting one, so repeated calls end with the
// same value. The table name goes into the statement as text and must come from the archive
// itself. If the table does not hold the document, the UPDATE changes no row and the count is
// returned all the same.
int TArchiveDB::UpdateCombinationCount(int docID, const QString& tableName)
{
    // A count that fails raises: a counter written as -1 would pass for a change that succeeded.
    const int count = GetTableRecordCount(kCombinationTable, QStringLiteral("WHERE docid=") + QString::number(docID),
                                          Connection());
    Connection().ExecSQL(
        QStringLiteral("UPDATE %1 SET combincnt = %2 WHERE (docid = %3)").arg(tableName).arg(count).arg(docID));
    return count;
}

// Appends to linkNames without clearing it. A null docIDs reads the link ids of the whole table, a
// list restricts them to its documents.
void TArchiveDB::GetCombinationLinkNames(QStringList& linkNames, const QStringList* docIDs)
{
    QString sql = QStringLiteral("SELECT DISTINCT linkid FROM doccombin");
    if (docIDs) {
        // An empty list stands for no documents and adds nothing; without this exit it would have
        // no ids to build a condition from.
        if (docIDs->isEmpty())
            return;
        sql += QStringLiteral(" WHERE ") + DocIDsToSqlCondition(ParseDocIDs(*docIDs));
    }
    TFDQuery query(&Connection());
    query.Open(sql);
    for (; !query.Eof(); query.Next())
        linkNames << query.Fields(0).AsString();
}

// Goes exactly one step: the link ids of the document, then the members of those links. If
// document 5 shares link A with 7 and link B with 9, the search shows 5, 7 and 9; further links of
// 7 or 9 are not followed.
bool TArchiveDB::SearchCombinedDocuments(int docID, bool addToCurrentSearch)
{
    QStringList linkIDs;
    const QStringList self{QString::number(docID)};
    GetCombinationLinkNames(linkIDs, &self);
    QList<int> members;
    if (linkIDs.isEmpty()) {
        // A document without links is searched on its own, so the condition below has at least
        // this one id.
        members << docID;
    } else {
        QVariantList values;
        for (const QString& linkID : linkIDs)
            values << linkID;
        TFDQuery query(&Connection());
        // The link ids can be free text, so the statement holds only markers and the values are
        // bound separately.
        query.SetSQL(QStringLiteral("SELECT DISTINCT docid FROM doccombin WHERE ") +
                     KeysInListCondition(kLinkID, parameterMarkers(QStringLiteral("parLink"), linkIDs.size()),
                                         DBDriver()));
        // These names must match the ones from parameterMarkers, here without the colon: marker
        // ":parLink0" is filled as "parLink0".
        for (qsizetype i = 0; i < values.size(); ++i)
            query.ParamByName(QStringLiteral("parLink") + QString::number(i)).SetValue(values[i]);
        query.Open();
        for (; !query.Eof(); query.Next())
            members << query.Fields(0).AsInteger();
        // DISTINCT promises no order; sorting gives the same condition text for the same members.
        std::sort(members.begin(), members.end());
    }
    const QString condition = DocIDsToSqlCondition(members);
    // When adding, the condition of the current statement is widened by OR, so the documents found
    // so far stay in the result. Otherwise the members alone make up the new search.
    const QString where = addToCurrentSearch ? GetWhereClause(AppendOrToWhere(QueryDoc().SQL(), condition))
                                             : QStringLiteral("WHERE ") + condition;
    SearchDocuments(where);
    return true;
}

// Adds the documents to the link in a single transaction: if one insert or counter update fails,
// none of the list stays linked. The link name is checked before the empty list is, so a bad name
// raises even when there is nothing to link.
void TArchiveDB::CombineDocumentsTogether(const QStringList& docIDs, const QString& linkName)
{
    if (linkName.isEmpty())
        throw EZeError(LoadResString(rsDbInternalError) + QStringLiteral(" LinkDocumentsTogether: ALinkName=\"\""));
    // SQLite would store a longer link id whole, the servers refuse it with their own text.
    if (linkName.toUcs4().size() > kCombinationLinkIDSize)
        throw EZeError(SafeFormat(LoadResString(rsArchiveCannotBeSaved), {u'"' + linkName + u'"'}) + u' ' +
                       SafeFormat(LoadResString(rsDbFieldMaxChars), {kLinkID, kCombinationLinkIDSize}));
    // The length above is counted in code points: a character outside the basic plane counts as 1
    // there, while size() of the QString would count its 2 UTF-16 units.
    if (docIDs.isEmpty())
        return;
    // The whole list is checked before the first statement.
    const QList<int> ids = ParseDocIDs(docIDs);
    inTransaction(Connection(), QStringLiteral("CombineDocumentsTogether"), [&] {
        for (const int docID : ids) {
            const int present = Connection()
                                    .ExecSQLScalar(QStringLiteral("SELECT COUNT(*) AS reccount FROM doccombin "
                                                                  "WHERE docid=:parDoc AND linkid=:parLink"),
                                                   {docID, linkName})
                                    .toInt();
            // The pair is already stored. Skipping it keeps each document once per link and makes
            // a repeated call harmless.
            if (present > 0)
                continue;
            Connection().ExecSQL(QStringLiteral("INSERT INTO doccombin (docid,linkid) VALUES (:parDoc,:parLink)"),
                                 {docID, linkName});
            // Must follow the insert, because the counter is read from the rows: a document with
            // one link before now gets 2. Only the table shown at present is updated.
            UpdateCombinationCount(docID, m_docTableName);
        }
    });
}

// Removes the documents from the named link, or from all their links when linkName is empty. No
// document is deleted here; deleteDocs only leaves out the counter update for the listed ones.
void TArchiveDB::UncombineDocuments(const QStringList& docIDs, const QString& linkName, bool deleteDocs)
{
    if (docIDs.isEmpty())
        return;
    const QList<int> ids = ParseDocIDs(docIDs);
    // The parentheses keep the link test below applied to the whole id condition, even if that
    // contains an OR.
    QString sql = QStringLiteral("DELETE FROM doccombin WHERE (") + DocIDsToSqlCondition(ids) + u')';
    QVariantList values;
    if (!linkName.isEmpty()) {
        sql += QStringLiteral(" AND (linkid=:parLink)");
        values << linkName;
    }
    inTransaction(Connection(), QStringLiteral("UncombineDocuments"), [&] {
        Connection().ExecSQL(sql, values);
        if (!deleteDocs)
            for (const int docID : ids)
                UpdateCombinationCount(docID, m_docTableName);
        if (linkName.isEmpty())
            return;
        const int left =
            Connection().ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM doccombin WHERE linkid=:parLink"), {linkName})
                .toInt();
        // With 0 rows the link is gone, with 2 or more it is still a combination. Only a single
        // leftover needs the cleanup: if link A held 5 and 7 and 5 was removed, the row of 7 goes
        // as well.
        if (left != 1)
            return;
        // A combination of one document is none.
        const int member =
            Connection().ExecSQLScalar(QStringLiteral("SELECT docid FROM doccombin WHERE linkid=:parLink"), {linkName})
                .toInt();
        Connection().ExecSQL(QStringLiteral("DELETE FROM doccombin WHERE linkid=:parLink"), {linkName});
        // The link row does not tell which table holds the remaining document, so the counter is
        // written in all three; where the document is absent no row changes.
        for (const char* table : {"document", "docarch", "doctrash"})
            UpdateCombinationCount(member, QLatin1String(table));
    });
}

void TArchiveDB::AutoCreateDocCombinations(const QString& fieldName, const QString& sqlWhere)
{
    // The name goes into the statements as text: it must be a column of the shown table.
    QString column;
    // The spelling of the table's own column list is taken over, so the caller's text never
    // reaches a statement.
    for (const QString& name : docTableColumns(*m_queryDoc, m_docTableSource))
        if (name.compare(fieldName, Qt::CaseInsensitive) == 0)
            column = name;
    if (column.isEmpty())
        throw EZeError(SafeFormat(LoadResString(rsDbFieldNotFound), {fieldName}));
    const QString valuesSql =
        QStringLiteral("SELECT DISTINCT %1 FROM %2 %3").arg(column, m_docTableName, sqlWhere).trimmed();
    // sqlWhere is taken into the statement as text, so the finished statement is checked before it
    // is opened.
    CheckSqlTableAccess(valuesSql, QString(), QString(), QString(), true);
    // The second statement has a condition of its own, to which the caller's one is added with
    // AND.
    const QString restriction = dropLeadingWhere(sqlWhere);

    const std::unique_ptr<IProgressWindow> progress = CreateProgressWindow(QString(), QString(), 100, true, true);
    progress->SetCaption(LoadResString(rsCombinationsProgress) + QStringLiteral("..."));
    // The number of values is unknown until they are read, so the bar shows no progress until
    // SetNormalProgress.
    progress->SetMarqueeProgress();

    // The values with the type they were read with; NULL matches no document.
    struct Value {
        // The text is hashed into the link id, the typed value is bound in the search for the
        // members.
        QString text;
        QVariant value;
    };
    std::vector<Value> values;
    TFieldType type = ftUnknown;
    {
        TFDQuery query(&Connection());
        query.Open(valuesSql);
        type = query.Fields(0).DataType();
        for (; !query.Eof(); query.Next()) {
            // Cancelling here leaves the archive unchanged, since nothing has been written yet.
            if (progress->CheckUserCancel())
                return;
            const TField& field = query.Fields(0);
            if (!field.IsNull())
                values.push_back({field.AsString(), field.Value()});
        }
    }

    const int count = static_cast<int>(values.size());
    progress->SetNormalProgress(0, count);
    QString membersSql = QStringLiteral("SELECT docid FROM %1 WHERE %2=:parValue").arg(m_docTableName, column);
    // Without the parentheses a restriction "a=1 OR b=2" would also let in documents with a
    // different column value.
    if (!restriction.isEmpty())
        membersSql += QStringLiteral("\n AND (") + restriction + u')';
    TFDQuery members(&Connection());
    for (int i = 0; i < count; ++i) {
        members.Close();
        members.SetSQL(membersSql);
        TFDParam& param = members.ParamByName(QStringLiteral("parValue"));
        // Binding with the column's own type has a date compared as a date and a number as a
        // number, not as their texts.
        param.SetDataType(type);
        param.SetValue(values[i].value);
        members.Open();
        QStringList docIDs;
        for (; !members.Eof(); members.Next())
            docIDs << members.Fields(0).AsString();
        // The ids are collected and the query closed before CombineDocumentsTogether writes, so no
        // open result spans its transaction.
        members.Close();
        // The link id is the MD5 of the value's text, so a second run finds the same link and adds
        // only new documents. Each group is a transaction of its own: cancelling later keeps the
        // groups linked so far.
        if (docIDs.size() > 1) {
            progress->SetLabelBottom(SafeFormat(LoadResString(rsProgressCount), {i, count}));
            CombineDocumentsTogether(docIDs, StringMD5Hex(values[i].text));
        }
        progress->Step();
        if (progress->CheckUserCancel())
            return;
    }
}

// Takes the candidates from the stored digests and then recomputes each digest before showing a
// result. Returns true when the duplicates were opened, false when there are none or a stored
// digest is outdated; cancelling raises EUserCancel.
bool TArchiveDB::SearchDuplicateFiles()
{
    // The column is looked up first because a condition naming a missing column would make the
    // statement fail.
    const bool hasCloneGroup =
        docTableColumns(*m_queryDoc, dtsDocument).contains(QStringLiteral("clonegrp"), Qt::CaseInsensitive);
    // Rows with a digest that "document" holds more than once; clones share one file and count
    // in the group but are no duplicates.
    QString condition = QStringLiteral(" WHERE filehashmd5<>'' AND filehashmd5 IS NOT NULL");
    if (hasCloneGroup)
        condition += QStringLiteral(" AND (clonegrp<1 OR clonegrp IS NULL)");
    condition += QStringLiteral(" AND filehashmd5 IN (SELECT filehashmd5"
                                "      FROM document"
                                "      GROUP BY filehashmd5"
                                "      HAVING count(filehashmd5) > 1)");
    // The check reads just these columns; the full rows are opened at the end with the same
    // condition.
    const QString candidatesSql = QStringLiteral("SELECT filehashmd5,filename,rtftext,doctype FROM document") + condition;
    if (DevActive)
        MessageDlgText(nullptr, candidatesSql, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});

    TFDQuery candidates(&Connection());
    candidates.Open(candidatesSql);
    const int count = candidates.RecordCount();
    if (count == 0) {
        MessageDlgTitled(nullptr, LoadResString(rsDuplicatesDone), SafeFormat(LoadResString(rsDuplicatesFound), {0}),
                         TMsgDlgType::mtInformation, kOkHelp, kHelpDuplicates);
        return false;
    }

    int brokenLinks = 0;
    {
        const std::unique_ptr<IProgressWindow> progress = CreateProgressWindow(
            QString(), SafeFormat(LoadResString(rsDuplicatesFound), {count}), count, true, true);
        progress->SetCaption(LoadResString(rsDuplicatesProgress) + QStringLiteral("..."));
        for (; !candidates.Eof(); candidates.Next()) {
            if (progress->CheckUserCancel())
                throw EUserCancel();
            const QString stored = candidates.FieldByName(kFileHash).AsString();
            // A mismatch has two readings. If the file exists, its stored digest is outdated, the
            // groups built from such digests cannot be relied on, and one case ends the search. If
            // the file is missing, the row is counted as a broken link and the check goes on.
            if (GetDocContentHash(candidates, false) != stored) {
                const QString fileName = candidates.FieldByName(QStringLiteral("filename")).AsString();
                if (DocFileExists(fileName, DocTypeFromField(candidates.FindField(QStringLiteral("doctype"))))) {
                    // The progress window goes before the warning comes up, so the two do not
                    // compete for the screen.
                    progress->Close();
                    MessageDlgText(nullptr,
                                   SafeFormat(LoadResString(rsDbValueOutdated), {kFileHash}) + u'\n' +
                                       LoadResString(rsRunDataMaintenance),
                                   TMsgDlgType::mtWarning, kOkHelp, kHelpDuplicates);
                    return false;
                }
                // The row itself stays in the result, because the condition does not depend on the
                // file.
                ++brokenLinks;
            }
            progress->Step();
        }
    }
    candidates.Close();
    if (brokenLinks > 0)
        MessageDlgText(nullptr, SafeFormat(LoadResString(rsBrokenFileLinks), {brokenLinks}),
                       TMsgDlgType::mtInformation, kOkHelp, kHelpDuplicates);
    const QString resultSql = QStringLiteral("SELECT * FROM document") + condition;
    if (DevActive)
        MessageDlgText(nullptr, resultSql, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    // Replaces the shown document query, so the duplicates appear as an ordinary search result.
    ExecuteQueryDoc(resultSql, semOpen);
    return true;
}

}  // namespace zv
