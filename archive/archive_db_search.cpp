// Searches on the document query, widening a filtered search by docids, document imports,
// walking the documents of a condition, moving a row between the document tables and the
// tests whether a file or a value is stored already.

#include <QFileInfo>
#include <QScopeGuard>

#include "archive/archive_db.h"
#include "database/dataaccess/fd_connection.h"
#include "database/doc_file_attributes.h"
#include "database/query_master.h"
#include "database/sql_clauses.h"
#include "database/sql_helpers.h"
#include "foundation/exceptions.h"
#include "foundation/files/ciphers.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_kinds.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

ZV_RESTEXT(rsArchiveMaxRecordsReached, "Die maximal zu ladende Datensatzanzahl wurde erreicht. Die Datenbank "
                                       "beinhaltet vermutlich noch mehr Datensätze.");

namespace {

const QString kDocID = QStringLiteral("docid");
const QString kFileName = QStringLiteral("filename");
constexpr int kHelpMaxRecords = 1927;
// Lists this long or longer are tested for a run of consecutive ids.
constexpr int kShortDocIDList = 100;

// The docids of a comma list. An item that is no whole number of the int range raises, so that
// the list, which goes into statements as text, can hold nothing else and no id is cut.
QList<int> parseDocIDs(const QString& docIDs)
{
    // Blanks around an item are accepted, so "3, 5" gives 3 and 5. An empty item raises like any
    // other non-number, which is why a trailing comma has to be removed before the list gets here.
    QList<int> ids;
    for (const QString& item : docIDs.split(u',')) {
        bool ok = false;
        const int id = item.trimmed().toInt(&ok);
        if (!ok)
            throw EZeError(SafeFormat(LoadResString(rsSqlValueNoNumber), {item.trimmed(), kDocID}));
        ids << id;
    }
    return ids;
}

// The ids must rise by exactly one in the given order: 4,5,6 is a run, while 4,6,5 and 4,4,5 are
// not. A list of one id passes.
bool isConsecutiveRun(const QList<int>& ids)
{
    for (qsizetype i = 1; i < ids.size(); ++i)
        if (ids[i] != ids[i - 1] + 1)
            return false;
    return true;
}

// The SQL text with its WHERE part (first occurrence, with case) replaced.
QString replaceWherePart(QString sql, const QString& where, const QString& replacement)
{
    // The clause must have been cut from this same statement, so that it is found with identical
    // spelling; callers check that it isn't empty first.
    return sql.replace(sql.indexOf(where), where.size(), replacement);
}

// Runs the statement with the named values bound and counts the rows that pass the test.
int countRows(TFDConnection& connection, const QString& sql, const QList<std::pair<QString, QVariant>>& values,
              const std::function<bool(TFDQuery&)>& passes)
{
    // The SQL only narrows the candidates; the test decides on each row and may read files, so a
    // narrow condition keeps this quick. The statement must select the columns that the test
    // reads.
    TFDQuery query(&connection);
    query.SetSQL(sql);
    for (const auto& [name, value] : values)
        query.ParamByName(name).SetValue(value);
    query.Open();
    int count = 0;
    for (; !query.Eof(); query.Next())
        if (passes(query))
            ++count;
    return count;
}

// Without a loaded configuration searches are not widened.
bool widensSearches()
{
    const TConfiguration* config = Configuration();
    return config && config->AddNewDocidToSqlWhere;
}

}  // namespace

// Runs a search on the table shown at the moment, with the query's own column list. The result is
// that of ExecuteQueryDoc: false means the search failed and the previous one is shown again.
bool TArchiveDB::SearchDocuments(const QString& where)
{
    return ExecuteQueryDoc(QStringLiteral("SELECT %1 FROM %2 ").arg(m_queryDoc->FieldNamesForSelect(), m_docTableName) +
                        m_queryDoc->AddFixedRecordsToWhere(where),
                    semOpen);
}

void TArchiveDB::SelectAllDocumentsAndFields()
{
    // The flag must be set before the query opens and is taken back on leaving, also after an
    // error, so that later searches return to their usual columns.
    m_queryDoc->SetAllFieldsRequired(true);
    const auto reset = qScopeGuard([this] { m_queryDoc->SetAllFieldsRequired(false); });
    ExecuteQueryDoc(QStringLiteral("SELECT * FROM ") + m_docTableName, semOpen);
}

bool TArchiveDB::LocateDocID(int docID)
{
    try {
        // The common case, the document being current already, avoids moving the cursor. The
        // emptiness test comes first because an empty query has no current document to ask.
        if (!m_queryDoc->IsEmpty() && CurrDocID() == docID)
            return true;
        return m_queryDoc->Locate(kDocID, docID);
    } catch (const std::exception&) {
        // A failing search in the rows is logged and reported as not found, so callers need no
        // handler of their own.
        WriteErrorLog(QStringLiteral("Exception LocateDocID, ID=") + QString::number(docID));
        return false;
    }
}

// Makes a document current in widening steps: among the loaded rows, then by running the search
// again with the document added to its condition, and, only when it is required, by replacing the
// condition with the document alone. The last step gives up the user's search, so it is left for
// the case in which the others failed.
bool TArchiveDB::FindDocByID(int docID, bool isRequired)
{
    if (LocateDocID(docID))
        return true;
    // An unfiltered query has no condition that could hide the document, so an optional lookup
    // ends here. A required one goes on, and the search is at least run again.
    if (!isRequired && !QueryIsFiltered(*m_queryDoc))
        return false;
    // Without a WHERE part the SQL comes back unchanged, and running it merely reads the rows
    // afresh.
    ExecuteQueryDoc(AddDocIDToCurrentWhere(QString::number(docID)), semOpen);
    const bool found = LocateDocID(docID);
    if (found || !isRequired)
        return found;
    // Only the document itself is left to show.
    const QString sql = m_queryDoc->SQL();
    // Read from the query again, because the statement run above has replaced the SQL.
    const QString where = GetWhereClause(sql);
    const QString onlyDocument = QStringLiteral("WHERE docid=") + QString::number(docID);
    ExecuteQueryDoc(where.isEmpty() ? sql + u' ' + onlyDocument : replaceWherePart(sql, where, onlyDocument),
                    semOpen);
    return !m_queryDoc->IsEmpty() && CurrDocID() == docID;
}

QString TArchiveDB::AddDocIDToCurrentWhere(const QString& docIDs)
{
    const QString sql = m_queryDoc->SQL();
    const QString where = GetWhereClause(sql);
    // Without a condition the search already covers the whole table, and adding "docid=5" would
    // narrow it to that document instead of widening it.
    if (docIDs.isEmpty() || where.isEmpty())
        return sql;
    // AND binds stronger than OR: the documents are added whatever the condition was.
    return replaceWherePart(sql, where, where + QStringLiteral(" OR ") + DocIDsToSqlCondition(docIDs));
}

QString TArchiveDB::DocIDsToSqlCondition(const QString& docIDs)
{
    // Going through the parser means that the statement is built from numbers and never from the
    // caller's text.
    return DocIDsToSqlCondition(parseDocIDs(docIDs));
}

// Chooses the shortest form that the database takes: an equality for one id, a range for a long
// consecutive run, otherwise an IN list. The forms made of several comparisons are enclosed in
// parentheses, so that they can be joined to other conditions.
QString TArchiveDB::DocIDsToSqlCondition(const QList<int>& docIDs)
{
    QStringList literals;
    for (const int id : docIDs)
        literals << QString::number(id);
    const QString list = literals.join(u',');
    if (docIDs.size() == 1)
        return kDocID + u'=' + list;
    // The length is that of the joined text in characters, not the number of ids. The 25 ids 1000
    // to 1024 give 25*4 digits and 24 commas, 124 characters, and become a range; 1 to 9 give 17
    // characters and stay an IN list.
    if (list.size() >= kShortDocIDList && isConsecutiveRun(docIDs))
        return QStringLiteral("((%1 >= %2) AND (%1 <= %3))").arg(kDocID).arg(docIDs.first()).arg(docIDs.last());
    // Only Firebird is held to a maximum number of keys here; a longer list for it goes to
    // KeysInListCondition below.
    if (DBDriver() != dbdFBSrv || docIDs.size() <= kFirebirdMaxInListKeys)
        return kDocID + QStringLiteral(" IN (") + list + u')';
    return u'(' + KeysInListCondition(kDocID, literals, DBDriver()) + u')';
}

QList<int> TArchiveDB::ParseDocIDs(const QStringList& docIDs)
{
    // An element may itself hold several ids: {"1,2", "3"} is joined to "1,2,3" and gives three
    // numbers.
    return parseDocIDs(docIDs.join(u','));
}

// Adds documents to the shown search and then goes to the newest one. When widening is switched
// off the search stays untouched, but the handler is still told the ids, exactly as they were
// passed.
void TArchiveDB::AddDocsToCurrentSearch(const QString& docIDs)
{
    if (!widensSearches()) {
        if (AfterAddDocsToSearch)
            AfterAddDocsToSearch(this, docIDs);
        return;
    }
    QString list = docIDs;
    // A list collected with a comma after each id, such as "12,13,", would otherwise end in an
    // empty item, which the parser refuses.
    if (list.endsWith(u','))
        list.chop(1);
    if (list.isEmpty())
        return;
    QString sql;
    try {
        sql = AddDocIDToCurrentWhere(list);
        ExecuteQueryDoc(sql, semOpen);
        // The result is not checked: if the newest document is not among the rows, the handler is
        // called all the same. AddNewDocIDToCurrentSearch is stricter and raises.
        LocateDocID(m_newDocID);
        if (AfterAddDocsToSearch)
            AfterAddDocsToSearch(this, list);
    } catch (const EZeError&) {
        // Without a built statement the list itself was refused: it is what the log needs.
        WriteErrorLog(QStringLiteral("AddDocsToCurrentSearch: ") + (sql.isEmpty() ? list : sql));
        throw;
    }
}

void TArchiveDB::AddNewDocIDToCurrentSearch()
{
    // An unfiltered search needs no widening, and in this case neither the check below nor the
    // handler runs.
    if (!QueryIsFiltered(*m_queryDoc))
        return;
    const QString newDocID = QString::number(m_newDocID);
    if (widensSearches()) {
        ExecuteQueryDoc(AddDocIDToCurrentWhere(newDocID), semOpen);
        LocateDocID(m_newDocID);
    }
    // Checked with widening on or off: a filtered search that doesn't have the new document as its
    // current row raises, so the handler below runs only with that document current.
    if (m_queryDoc->IsEmpty() || CurrDocID() != m_newDocID)
        throw EDocumentNotFound(m_newDocID);
    if (AfterAddDocsToSearch)
        AfterAddDocsToSearch(this, newDocID);
}

// Imports may be nested, and only the outermost end widens the search. With a count of 2 the call
// just lowers it to 1; from 1 the depth becomes 0 and the collected documents are added first.
void TArchiveDB::EndDocImport()
{
    const int depth = m_docImportRunning - 1;
    if (depth < 0) {
        // The count stays at 0, so that the next import still collects its documents.
        WriteErrorLog(SafeFormat(QStringLiteral("BUG? in TArchiveDB.EndDocImport: FDocImportRunning = %d"), {depth}));
        return;
    }
    const auto finish = [this, depth] {
        // The list belongs to the import that ends here, also when widening the search failed.
        if (depth == 0)
            m_docImpNewIDs.clear();
        m_docImportRunning = depth;
        if (depth == 0 && AfterImportDocuments)
            AfterImportDocuments(this, m_docImpNewIDs);
    };
    // While the search is being widened the member still holds its old count; it is lowered in
    // finish, which runs on success and on failure alike, so an error can't leave an import marked
    // as running.
    try {
        if (depth == 0 && !m_docImpNewIDs.isEmpty() && QueryIsFiltered(*m_queryDoc))
            AddDocsToCurrentSearch(m_docImpNewIDs);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// Walks the rows matching a condition in each requested table, using the document query itself, so
// that the callback sees every row as the current document. Table, SQL and open state of the
// user's search are put back afterwards. sqlWhere is appended as it stands and has to bring its
// own WHERE.
void TArchiveDB::ProcessDocuments(const QString& sqlWhere, TDocTableSources tables,
                                  const TProcessDocumentsCallback& callback)
{
    const TDocTableSource savedSource = m_docTableSource;
    const QString savedSql = m_queryDoc->SQL();
    // Keeps connected controls from following the cursor through all rows; the guard in restore
    // switches them on again even when reopening the search fails.
    m_queryDoc->DisableControls();
    const auto restore = [&] {
        const auto enable = qScopeGuard([this] { m_queryDoc->EnableControls(); });
        // ChangeDocTableSource would rewrite and reopen an open query, which would run the walk's
        // condition once more for nothing.
        m_queryDoc->Close();
        // Switched while closed, the query keeps the saved text and opens once.
        ChangeDocTableSource(savedSource, false);
        m_queryDoc->SetSQL(savedSql);
        // If there was no search before the walk, the query is left closed.
        if (!savedSql.isEmpty())
            m_queryDoc->Open();
    };
    try {
        m_queryDoc->Close();
        m_queryDoc->SetSQL(QStringLiteral("SELECT %1 FROM %2").arg(m_queryDoc->FieldNamesForSelect(), m_docTableName) +
                           u'\n' + sqlWhere);
        // Opened on the table shown now even if that one is not requested, because
        // ChangeDocTableSource carries the condition to another table only for an open query.
        m_queryDoc->Open();
        for (const TDocTableSource table : {dtsDocument, dtsDocArchive, dtsDocTrash}) {
            if (!tables.contains(table))
                continue;
            // Events are off, so listeners don't notice the temporary switch. For the table
            // already shown the call returns at once, and First below starts on the rows that are
            // loaded.
            ChangeDocTableSource(table, false);
            for (m_queryDoc->First(); !m_queryDoc->Eof(); m_queryDoc->Next())
                if (!callback(this, table, m_queryDoc.get()))
                    break;
        }
    } catch (...) {
        // The caller gets the first error.
        try {
            restore();
        } catch (const EZeError& e) {
            WriteErrorLog(QStringLiteral("TArchiveDB.ProcessDocuments: ") + e.message());
        }
        throw;
    }
    restore();
}

bool TArchiveDB::DocTableHoldsDocument(TDocTableSource source, int docID)
{
    return Connection()
               .ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE docid=:parDocID").arg(DocTableNameFromType(source)),
                              {docID})
               .toInt()
           > 0;
}

// Moves a row by copying it and then deleting the original, both within one transaction, so that a
// failure between the two can't leave the document in both tables.
void TArchiveDB::MoveDocumentRow(int docID, TDocTableSource from, TDocTableSource to)
{
    const QString source = DocTableNameFromType(from);
    TFDConnection& connection = Connection();
    // A caller that moves several rows or writes more keeps them in its own transaction.
    OwnTransaction transaction(connection, QStringLiteral("TArchiveDB.MoveDocumentRow"));
    // The same column list stands on both sides, so values are paired by name and not by the
    // position of the columns in the two tables.
    connection.ExecSQL(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 WHERE docid=%4")
                           .arg(DocTableNameFromType(to), m_queryDoc->AllFieldNames(), source)
                           .arg(docID));
    // Through the query only while it merely shows the row: deleting a row in edit or insert
    // would cancel the change (and with it, under a held row lock, the transaction) instead.
    if (m_docTableSource == from && m_queryDoc->State() == dsBrowse && !m_queryDoc->IsEmpty() &&
        CurrDocID() == docID)
        m_queryDoc->Delete();
    else
        connection.ExecSQL(QStringLiteral("DELETE FROM %1 WHERE %2=%3").arg(source, kDocID).arg(docID));
    transaction.Commit();
}

// Looks for the content of a file among the stored files, whatever their names. If nothing
// matches, a mail file gets a second chance through its Message-ID, and onlySameMessageID tells
// the caller that the hit rests on that alone. A name that is no existing file returns false with
// all counts at 0.
bool TArchiveDB::FileExistsInArchive(const QString& fileName, int& countDocument, int& countDocArch,
                                     int& countVersion, bool& onlySameMessageID)
{
    countDocument = 0;
    countDocArch = 0;
    countVersion = 0;
    onlySameMessageID = false;
    if (!QFileInfo(fileName).isFile())
        return false;
    // The stored hash lets the database pick the few candidates; the files themselves are then
    // compared, so a row whose file has since changed or gone is not counted on its hash alone.
    const QString condition = QStringLiteral("filehashmd5=") + QuotedSqlStr(MD5HexOfFile(fileName), DBDriver());
    const auto sameFiles = [&](const QString& table) {
        return countRows(Connection(), QStringLiteral("SELECT docid,filename FROM %1 WHERE %2").arg(table, condition), {},
                         [&fileName](TFDQuery& row) {
                             return SameFileContent(fileName, row.FieldByName(kFileName).AsString());
                         });
    };
    countDocument = sameFiles(QStringLiteral("document"));
    countDocArch = sameFiles(QStringLiteral("docarch"));
    countVersion = sameFiles(QStringLiteral("docvers"));
    if (countDocument + countDocArch + countVersion > 0)
        return true;

    const TConfiguration* config = Configuration();
    // The mail lookup is optional: it needs the setting, a mail file and a registered reader, and
    // without one of them the answer stays "not stored".
    if (!config || !config->ReadMsgMail || !IsMailFile(fileName, false) || !DocFileHooks().ReadMailFileProperties)
        return false;
    TFDQuery columns(&Connection());
    // Needed only for the column's presence and size; rows play no part.
    columns.Open(QStringLiteral("SELECT * FROM document WHERE docid=0"));
    const TField* column = columns.FindField(QStringLiteral("mailmsgid"));
    if (!column)
        return false;
    QString messageID =
        MailFileProperty(DocFileHooks().ReadMailFileProperties(fileName), QStringLiteral("Message-ID"));
    // A stored value can't be longer than its column, so the searched one is cut to the same
    // length. With a size of 100, an ID of 130 characters is compared by its first 100.
    if (column->Size() > 0)
        messageID.truncate(column->Size());
    columns.Close();
    // A mail without Message-ID would meet every other such mail.
    if (messageID.isEmpty())
        return false;
    const auto sameMessage = [&](const QString& table) {
        return countRows(Connection(),
                         QStringLiteral("SELECT docid,mailmsgid FROM %1 WHERE mailmsgid=:parMsgID").arg(table),
                         {{QStringLiteral("parMsgID"), messageID}}, [&onlySameMessageID](TFDQuery&) {
                             // Set per row found, so the flag stays false when no mail has this
                             // ID.
                             onlySameMessageID = true;
                             return true;
                         });
    };
    // Versions are not searched by Message-ID, so countVersion remains 0 on this path.
    countDocument = sameMessage(QStringLiteral("document"));
    countDocArch = sameMessage(QStringLiteral("docarch"));
    return countDocument + countDocArch > 0;
}

bool TArchiveDB::FileExistsInArchive(const QString& fileName)
{
    int countDocument = 0;
    int countDocArch = 0;
    int countVersion = 0;
    bool onlySameMessageID = false;
    return FileExistsInArchive(fileName, countDocument, countDocArch, countVersion, onlySameMessageID);
}

// Counts the rows that name this very file, in contrast to FileExistsInArchive, which goes by
// content under other names too. Tables not asked for report 0 and cost no query.
bool TArchiveDB::FileNameExistsInArchive(const QString& fileName, int& countDocument, int& countDocArch,
                                         int& countTrash, int& countVersion, bool doCountDocument,
                                         bool doCountDocArch, bool doCountTrash, bool doCountVersion)
{
    countDocument = 0;
    countDocArch = 0;
    countTrash = 0;
    countVersion = 0;
    const QFileInfo info(fileName);
    if (!info.isFile())
        return false;
    // Rows may name the file by another path to it (a link in between): its canonical path.
    QList<std::pair<QString, QVariant>> names{{QStringLiteral("parFileName"), fileName}};
    QString condition = QStringLiteral("filename=:parFileName");
    const QString canonical = info.canonicalFilePath();
    // The second name is added only when it differs. For a link /in/a.pdf that leads to
    // /data/a.pdf, rows with either path are found; an empty canonical path is left out.
    if (!canonical.isEmpty() && canonical != fileName) {
        condition = QStringLiteral("(filename=:parFileName OR filename=:parCanonicalName)");
        names.append({QStringLiteral("parCanonicalName"), canonical});
    }
    const auto sameFiles = [&](bool asked, const char* table) {
        if (!asked)
            return 0;
        return countRows(Connection(),
                         QStringLiteral("SELECT docid,filename FROM %1 WHERE %2").arg(QLatin1String(table), condition),
                         names, [&fileName](TFDQuery& row) {
                             // The name alone is not enough: the file named by the row must also
                             // have the same content as the given one.
                             return SameFileContent(fileName, row.FieldByName(kFileName).AsString());
                         });
    };
    countDocument = sameFiles(doCountDocument, "document");
    countDocArch = sameFiles(doCountDocArch, "docarch");
    countTrash = sameFiles(doCountTrash, "doctrash");
    countVersion = sameFiles(doCountVersion, "docvers");
    return countDocument + countDocArch + countTrash + countVersion > 0;
}

bool TArchiveDB::FileNameExistsInArchive(const QString& fileName, bool inclTrash)
{
    int countDocument = 0;
    int countDocArch = 0;
    int countTrash = 0;
    int countVersion = 0;
    // The trash is searched on request only, while documents, archive and versions are included in
    // each call.
    return FileNameExistsInArchive(fileName, countDocument, countDocArch, countTrash, countVersion, true, true,
                                   inclTrash, true);
}

bool TArchiveDB::FieldValueExistsInArchive(const TField& field, const QString& project, int docID)
{
    return FieldValueExistsInArchive(field.FieldName(), field.DataType(), field.Value(), project, docID);
}

// Tells whether another document already has this value in the column; docID is left out, so that
// a document doesn't collide with itself. The name becomes part of the statement and must be that
// of a column in both tables. A null value matches nothing, since SQL's "=" is never true for
// null.
bool TArchiveDB::FieldValueExistsInArchive(const QString& name, TFieldType type, const QVariant& value,
                                           const QString& project, int docID)
{
    QString condition = QStringLiteral(" WHERE %1<>%2 AND %3 = :parVal").arg(kDocID).arg(docID).arg(name);
    const QString projectPrefix = project.left(4);
    bool isNumber = false;
    const int prefixValue = projectPrefix.toInt(&isNumber);
    // Document numbers start again in every year project ("2023 ...").
    const bool perProject = name.compare(QLatin1String("docno"), Qt::CaseInsensitive) == 0 &&
                            project.size() >= 4 && isNumber && prefixValue >= 0;
    if (perProject)
        condition += QStringLiteral(" AND project = :parPrj");
    int count = 0;
    // Documents in use and archived ones are added up; the trash is not searched, so a value held
    // only there counts as free.
    for (const char* table : {"document", "docarch"}) {
        TFDQuery query(&Connection());
        query.SetSQL(QStringLiteral("SELECT COUNT(%1) FROM %2").arg(name, QLatin1String(table)) + condition);
        TFDParam& param = query.ParamByName(QStringLiteral("parVal"));
        // The type is given explicitly, so that the value is bound as the column's type and not as
        // whatever the variant happens to hold.
        param.SetDataType(type);
        param.SetValue(value);
        if (perProject)
            query.ParamByName(QStringLiteral("parPrj")).SetValue(projectPrefix);
        query.Open();
        count += query.Fields(0).AsInteger();
    }
    return count > 0;
}

bool TArchiveDB::MaxLoadedDocRecordsReached(bool showMessage)
{
    const int limit = m_queryDoc->FetchOptions().RecsMax;
    // A negative limit means that none is set. With a limit of 500, exactly 500 loaded rows count
    // as reached, although the table may hold no more; this is why the message speaks only of a
    // probability.
    const bool reached = limit >= 0 && m_queryDoc->Active() && m_queryDoc->RecordCount() >= limit;
    if (reached && showMessage)
        MessageDlgText(nullptr, LoadResString(rsArchiveMaxRecordsReached), TMsgDlgType::mtWarning,
                       TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpMaxRecords);
    return reached;
}

bool TArchiveDB::HasDocField(const QString& fieldName)
{
    // The answer depends on the columns of the open search, not on the table: a column left out of
    // the select list, or a closed query, gives false.
    return m_queryDoc->Active() && m_queryDoc->FindField(fieldName) != nullptr;
}

}  // namespace zv
