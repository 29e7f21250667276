/*
 * Turns column descriptions into CREATE statements and returns them as text. The descriptions come
 * either from the constant lists below or from the fields of an open dataset. Each column passes
 * through SqlColumnDefinition, which receives the engine; the pieces are gathered in a list, and
 * createTable joins them and adds the primary key. For the document tables the table name alone
 * decides which optional columns appear and which column is the key. The full-text script is the
 * exception: it is assembled from text patterns for SQLite and takes no engine. No state is kept
 * between calls.
 */
#include "archive/archive_schema.h"

#include <array>
#include <span>

#include "database/column_types.h"
#include "database/dataaccess/dataset.h"
#include "database/sql_helpers.h"
#include "foundation/exceptions.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// Which of the document-shaped tables carry a column of the fixed list, and how.
enum class DocScope {
    TemplateOnly,   // fldtempl only
    KeyColumn,      // all tables; NULL allowed only in fldtempl
    All,            // all tables, NULL allowed
    SQLiteOnly,     // all tables on SQLite
    TrashOnly,      // doctrash only
};

// One row of the fixed document list. allowNull is not the last word: for the KeyColumn scope
// DocumentTableSql replaces it by a value that depends on the table, so the false stored with
// "docid" and "applname" is not what "fldtempl" gets.
struct DocColumn {
    const char* name;
    TFieldType type;
    int size;
    bool allowNull;
    DocScope scope;
};

// The order here is the column order of the created table. The count must match the rows: a larger
// number would compile and leave trailing entries with a null name. As an example, "document"
// leaves out the eight template columns and "deletedate", which makes 29 columns on SQLite and 28
// on other engines, where "contenttext" drops out too.
constexpr std::array<DocColumn, 38> kDocumentColumns{{
    {"templatename", ftWideString, 50, false, DocScope::TemplateOnly},
    {"templatetype", ftWideString, 10, false, DocScope::TemplateOnly},
    {"secvisible", ftWideMemo, 240, true, DocScope::TemplateOnly},
    {"showdlg", ftBoolean, 0, true, DocScope::TemplateOnly},
    {"mcbeforeappend", ftWideString, 250, true, DocScope::TemplateOnly},
    {"mcafterappend", ftWideString, 250, true, DocScope::TemplateOnly},
    {"mcbeforepost", ftWideString, 250, true, DocScope::TemplateOnly},
    {"mcafterpost", ftWideString, 250, true, DocScope::TemplateOnly},
    {"docid", ftInteger, 0, false, DocScope::KeyColumn},
    {"applname", ftWideString, 40, false, DocScope::KeyColumn},
    {"docno", ftWideString, 20, true, DocScope::All},
    {"name", ftWideString, 50, true, DocScope::All},
    {"project", ftWideString, 80, true, DocScope::All},
    {"category", ftWideString, 30, true, DocScope::All},
    {"state", ftWideString, 30, true, DocScope::All},
    {"receiptdate", ftDateTime, 0, true, DocScope::All},
    {"username", ftWideString, 30, true, DocScope::All},
    {"template", ftWideString, 254, true, DocScope::All},
    {"storemode", ftWideString, 2, true, DocScope::All},
    {"filename", ftWideString, 254, true, DocScope::All},
    {"favorite", ftBoolean, 0, true, DocScope::All},
    {"doctype", ftWideString, 2, true, DocScope::All},
    {"accessrights", ftWideString, 40, true, DocScope::All},
    {"ftiwords", ftWideString, 100, true, DocScope::All},
    {"fileprotected", ftBoolean, 0, true, DocScope::All},
    {"filepagecount", ftInteger, 0, true, DocScope::All},
    {"createdate", ftDateTime, 0, true, DocScope::All},
    {"ftiupdate", ftDateTime, 0, true, DocScope::All},
    {"filehashmd5", ftWideString, 32, true, DocScope::All},
    {"blockchain", ftWideString, 80, true, DocScope::All},
    {"lastremark", ftWideString, 150, true, DocScope::All},
    {"combincnt", ftInteger, 0, true, DocScope::All},
    {"docguid", ftWideString, 38, true, DocScope::All},
    {"contactguid", ftGuid, 0, true, DocScope::All},
    {"notes", ftWideMemo, 20, true, DocScope::All},
    {"rtftext", ftFmtMemo, 240, true, DocScope::All},
    {"contenttext", ftWideMemo, 0, true, DocScope::SQLiteOnly},
    {"deletedate", ftDateTime, 0, true, DocScope::TrashOnly},
}};

// The template block of a table copied from a template: the dialog switch before the visibility,
// and the template kind nullable.
constexpr std::array<const char*, 8> kCopiedTemplateBlock{
    "templatename", "templatetype", "showdlg", "secvisible", "mcbeforeappend", "mcafterappend", "mcbeforepost",
    "mcafterpost"};

// The companion tables have no scope per column: whatever is listed is created on every engine.
struct Column {
    const char* name;
    TFieldType type;
    int size;
    bool allowNull;
};

// Ties an enum value to its table. The span only refers to its column array, so that array must
// have static lifetime. The key is a comma-separated list that goes unchanged into PRIMARY KEY
// (...), so its names must also occur among the columns.
struct CompanionTable {
    TArchiveCompanionTable table;
    const char* name;
    std::span<const Column> columns;
    const char* key;
};

// The key pairs "docid" with "docvers", so one document can have many rows but each version number
// just once.
constexpr Column kDocVers[] = {
    {"docid", ftInteger, 0, false},        {"docvers", ftSmallint, 0, false},  {"name", ftWideString, 80, true},
    {"filename", ftWideString, 254, true}, {"filehashmd5", ftWideString, 32, true},
    {"blockchain", ftWideString, 80, true}, {"createdate", ftDateTime, 0, true},
    {"username", ftWideString, 30, true},  {"cmdusage", ftWideString, 30, true}, {"notes", ftWideMemo, 20, true},
};
// All columns but "comment" and "attrchange" are required, so an insert has to give every other
// column a value, the hash columns included.
constexpr Column kDocAudit[] = {
    {"docid", ftInteger, 0, false},           {"revid", ftSmallint, 0, false},
    {"docvers", ftSmallint, 0, false},        {"revtype", ftSmallint, 0, false},
    {"createdate", ftDateTime, 0, false},     {"username", ftWideString, 60, false},
    {"ixavers", ftWideString, 20, false},     {"filehashmd5", ftWideString, 32, false},
    {"filehashprev", ftWideString, 32, false}, {"attrhashmd5", ftWideString, 32, false},
    {"audithash", ftWideString, 32, false},   {"filename", ftWideString, 254, false},
    {"fileinfo", ftWideString, 40, false},    {"comment", ftWideString, 32, true},
    {"attrchange", ftWideString, 250, true},
};
// "wordid" is switched to an auto-increment column by the configuration (see CompanionTableSql).
constexpr Column kFtiWord[] = {{"word", ftWideString, 30, false}, {"wordid", ftInteger, 0, false}};
// Links words to documents. The key covers both columns, so a word is recorded once per document
// however often it occurs there.
constexpr Column kFtiWid[] = {{"wordid", ftInteger, 0, false}, {"docid", ftInteger, 0, false}};
constexpr Column kSysTask[] = {
    {"tblguid", ftWideString, 38, false}, {"docid", ftInteger, 0, false},
    {"tasktype", ftSmallint, 0, false},   {"taskdate", ftDateTime, 0, true},
    {"value1", ftWideString, 254, true},  {"valuei", ftInteger, 0, true},
    {"createdate", ftDateTime, 0, true},  {"trycount", ftSmallint, 0, false},
    {"ownername", ftWideString, 254, false}, {"taskex", ftSmallint, 0, true},
    {"lockedby", ftWideString, 254, true},
};
// The link id takes its length from the constant in the header, so other code that relies on that
// length stays in step with the column.
constexpr Column kDocCombin[] = {{"docid", ftInteger, 0, false}, {"linkid", ftWideString, kCombinationLinkIDSize, false}};
constexpr Column kIdentNo[] = {{"idname", ftWideString, 50, false}, {"nextid", ftInteger, 0, false}};
constexpr Column kLayout[] = {
    {"parent", ftWideString, 40, false},    {"postop", ftInteger, 0, false},
    {"posleft", ftInteger, 0, false},       {"name", ftWideString, 40, false},
    {"typename", ftWideString, 30, true},   {"typeno", ftSmallint, 0, true},
    {"width", ftInteger, 0, true},          {"height", ftInteger, 0, true},
    {"caption", ftWideString, 40, true},    {"tablename", ftWideString, 20, true},
    {"fieldname", ftWideString, 20, true},  {"lookuptable", ftWideString, 20, true},
    {"lookupfield", ftWideString, 20, true}, {"transparent", ftBoolean, 0, true},
};

// noCase marks the columns that get a case-insensitive collation where SqlCollateNoCase supplies
// one. The codes, phone numbers, dates and memos below leave it off.
struct ContactColumn {
    const char* name;
    TFieldType type;
    int size;
    bool allowNull;
    bool noCase;
};

// Memo sizes are what the columns declare; the engines store memos without a limit.
constexpr std::array<ContactColumn, 25> kContactColumns{{
    {"contactguid", ftGuid, 0, false, false},      {"matchcode", ftWideString, 40, false, true},
    {"createdate", ftDateTime, 0, true, false},    {"lastname", ftWideString, 40, true, true},
    {"middlename", ftWideString, 20, true, true},  {"firstname", ftWideString, 20, true, true},
    {"salut", ftWideString, 10, true, false},      {"honorific", ftWideString, 10, true, false},
    {"category", ftWideString, 40, true, true},    {"company", ftWideString, 50, true, true},
    {"companyex", ftWideString, 50, true, true},   {"department", ftWideString, 40, true, true},
    {"url", ftWideString, 60, true, true},         {"country", ftWideString, 30, true, true},
    {"region", ftWideString, 30, true, true},      {"street", ftWideString, 40, true, true},
    {"zip", ftWideString, 10, true, false},        {"city", ftWideString, 30, true, true},
    {"email", ftWideString, 80, true, true},       {"phone", ftWideString, 20, true, false},
    {"phonemobile", ftWideString, 20, true, false}, {"fax", ftWideString, 20, true, false},
    {"lastremark", ftWideString, 150, true, false}, {"recognition", ftWideMemo, 120, true, false},
    {"notes", ftWideMemo, 20, true, false},
}};

// Entries are found by their enum value and not by position, so their order is free. A new enum
// value needs an entry here, otherwise companion() raises for it.
const std::array<CompanionTable, 8> kCompanionTables{{
    {TArchiveCompanionTable::DocVers, "docvers", kDocVers, "docid,docvers"},
    {TArchiveCompanionTable::DocAudit, "docaudit", kDocAudit, "docid,revid"},
    {TArchiveCompanionTable::FtiWord, "ftiword", kFtiWord, "word"},
    {TArchiveCompanionTable::FtiWid, "ftiwid", kFtiWid, "wordid,docid"},
    {TArchiveCompanionTable::SysTask, "tmpsystask", kSysTask, "tblguid"},
    {TArchiveCompanionTable::DocCombin, "doccombin", kDocCombin, "docid,linkid"},
    {TArchiveCompanionTable::IdentNo, "identno", kIdentNo, "idname"},
    {TArchiveCompanionTable::Layout, "layout", kLayout, "parent,postop,posleft,name"},
}};

// Returns a reference into the constant table, so the result stays valid for the whole run and
// callers need not copy it.
const CompanionTable& companion(TArchiveCompanionTable table)
{
    for (const CompanionTable& entry : kCompanionTables) {
        if (entry.table == table)
            return entry;
    }
    throw EDeveloperError(QStringLiteral("TArchiveDB: invalid companion table"));
}

// Table and dataset column names may arrive in any case: "DocTrash" is treated like "doctrash".
bool sameName(const QString& name, const char* literal)
{
    return name.compare(QLatin1String(literal), Qt::CaseInsensitive) == 0;
}

// Compares with case, because the names passed in are literals of this file. A misspelt one is
// only noticed at run time, by the exception.
const DocColumn& documentColumn(const char* name)
{
    for (const DocColumn& column : kDocumentColumns) {
        if (qstrcmp(column.name, name) == 0)
            return column;
    }
    throw EDeveloperError(QStringLiteral("TArchiveDB: invalid document column"));
}

// A column name from outside the fixed lists, checked before it goes into a statement; callers
// refuse such names with the user's message first, so this only catches a caller that did not.
const QString& plainColumnName(const QString& name)
{
    if (!IsValidSqlName(name))
        throw EDeveloperError(SafeFormat(QStringLiteral("TArchiveDB: invalid column name \"%s\""), {name}));
    // The argument itself is handed back so that the check can stand inside an expression; the
    // reference lives only as long as the caller's string.
    return name;
}

// For names from the constant lists and literals of this file, which is why they skip the check
// that plainColumnName makes.
QString definition(const char* name, TFieldType type, int size, bool allowNull, TDBDriver driver)
{
    return SqlColumnDefinition(QLatin1String(name), type, size, allowNull, driver);
}

QString createTable(const QString& tableName, TDBDriver driver, const QStringList& definitions, const QString& key)
{
    // All three values are inserted by one arg() call, so a percent sign followed by a digit
    // inside a name or definition is not taken for another placeholder. For "docaudit" the text
    // ends in ",PRIMARY KEY (docid,revid))".
    return QStringLiteral("CREATE TABLE %1 (%2,PRIMARY KEY (%3))")
        .arg(FullyQualifiedTableName(tableName, driver), definitions.join(u','), key);
}

// What a document-shaped table's name decides.
struct DocTableKind {
    bool isTemplate;
    bool isTrash;
};

// Both flags false stands for the plain layout of "document" and "docarch". At most one flag can
// be true, since the two names differ.
DocTableKind docTableKind(const QString& tableName)
{
    return {sameName(tableName, "fldtempl"), sameName(tableName, "doctrash")};
}

// A template is identified by its name and may have no document id, so "fldtempl" is the one table
// not keyed on "docid". The nullability of "docid" in both builders depends on the same flag and
// must change together with this.
QString docTableKey(DocTableKind kind)
{
    return kind.isTemplate ? QStringLiteral("templatename") : QStringLiteral("docid");
}

}  // namespace

QString CompanionTableName(TArchiveCompanionTable table)
{
    return QLatin1String(companion(table).name);
}

bool IsDocumentShapedTable(const QString& tableName)
{
    for (const char* name : {"document", "docarch", "doctrash", "fldtempl"}) {
        if (sameName(tableName, name))
            return true;
    }
    return false;
}

QString DocumentTableSql(const QString& tableName, TDBDriver driver)
{
    const DocTableKind kind = docTableKind(tableName);
    QStringList definitions;
    for (const DocColumn& c : kDocumentColumns) {
        bool allowNull = c.allowNull;
        switch (c.scope) {
        case DocScope::TemplateOnly:
            // Inside the switch, continue belongs to the surrounding loop: the column is skipped
            // altogether, while break goes on to add it.
            if (!kind.isTemplate)
                continue;
            break;
        // Overrides the list: "docid" and "applname" may be NULL in "fldtempl", and are required
        // in the other tables, where "docid" is the primary key.
        case DocScope::KeyColumn: allowNull = kind.isTemplate; break;
        case DocScope::All: break;
        case DocScope::SQLiteOnly:
            if (driver != dbdSQLite)
                continue;
            break;
        case DocScope::TrashOnly:
            if (!kind.isTrash)
                continue;
            break;
        }
        definitions << definition(c.name, c.type, c.size, allowNull, driver);
    }
    return createTable(tableName, driver, definitions, docTableKey(kind));
}

// Lets a new table take over the columns of an existing one, including those the fixed list does
// not know. Only the columns whose definition must not depend on the dataset are taken from the
// fixed list or written here.
QString DocumentTableSqlFromTemplate(TDataSet& columnTemplate, const QString& tableName, TDBDriver driver)
{
    const DocTableKind kind = docTableKind(tableName);
    QStringList definitions;
    if (kind.isTemplate) {
        for (const char* name : kCopiedTemplateBlock) {
            const DocColumn& c = documentColumn(name);
            // The fixed list makes "templatetype" required; here it is the one column of the block
            // whose nullability is changed. "templatename" stays required because it is the key.
            definitions << definition(c.name, c.type, c.size, c.allowNull || qstrcmp(name, "templatetype") == 0, driver);
        }
    }
    // Written here as a plain integer whatever type the dataset reports. The loop below therefore
    // has to pass over the dataset's own "docid", or the statement would name the column twice.
    definitions << definition("docid", ftInteger, 0, kind.isTemplate, driver);
    for (int i = 0; i < columnTemplate.FieldCount(); ++i) {
        const TField& field = columnTemplate.Fields(i);
        const QString& name = field.FieldName();
        // Only MS SQL Server takes "contenttext" over from the dataset. For SQLite it is added
        // after the loop with the type of the fixed list, so letting it through here would create
        // it twice.
        if (sameName(name, "docid") || (sameName(name, "contenttext") && driver != dbdMSSQL))
            continue;
        // The same rule as the KeyColumn scope applies to "applname": required in document tables,
        // optional in "fldtempl". The other copied fields become nullable even if the source table
        // required them.
        const bool allowNull = kind.isTemplate || !sameName(name, "applname");
        // These names come from a database and not from this file, so each is checked before it
        // becomes part of the statement.
        definitions << SqlColumnDefinition(plainColumnName(name), field.DataType(), field.Size(), allowNull, driver);
    }
    if (driver == dbdSQLite && !kind.isTemplate) {
        const DocColumn& c = documentColumn("contenttext");
        definitions << definition(c.name, c.type, c.size, c.allowNull, driver);
    }
    if (kind.isTrash) {
        const DocColumn& c = documentColumn("deletedate");
        definitions << definition(c.name, c.type, c.size, c.allowNull, driver);
    }
    return createTable(tableName, driver, definitions, docTableKey(kind));
}

QString AccessContactIndexSql(const QString& tableName)
{
    // The format refers to its arguments by position and uses the first one twice. For "document"
    // the result is "CREATE INDEX indexcontactguid ON document(contactguid)".
    return SafeFormat(QStringLiteral("CREATE INDEX index%0:s ON %1:s(%0:s)"), {QStringLiteral("contactguid"), tableName});
}

QString CompanionTableSql(TArchiveCompanionTable table, TDBDriver driver, bool ftiUseAutoInc)
{
    const CompanionTable& entry = companion(table);
    QStringList definitions;
    for (const Column& c : entry.columns) {
        // A local copy, because the type may be replaced for this one statement while the shared
        // list stays constant.
        TFieldType type = c.type;
        // Word ids are the one number an engine may hand out itself; SQLite tables never do.
        if (table == TArchiveCompanionTable::FtiWord && qstrcmp(c.name, "wordid") == 0 && ftiUseAutoInc &&
            driver != dbdSQLite)
            type = ftAutoInc;
        // If "wordid" stays a plain integer, it is still NOT NULL, so whoever inserts a word must
        // supply the number. SQLite accepts AUTOINCREMENT only on an INTEGER PRIMARY KEY, and the
        // key of this table is "word".
        definitions << definition(c.name, type, c.size, c.allowNull, driver);
    }
    return createTable(QLatin1String(entry.name), driver, definitions, QLatin1String(entry.key));
}

QString ContactTableSql(TDBDriver driver)
{
    QStringList definitions;
    for (const ContactColumn& c : kContactColumns) {
        // The collation is a suffix of the column definition, so it has to be appended to this
        // column's text before the definitions are joined with commas.
        definitions << definition(c.name, c.type, c.size, c.allowNull, driver) +
                           (c.noCase ? SqlCollateNoCase(driver) : QString());
    }
    return createTable(QStringLiteral("contact"), driver, definitions, QStringLiteral("contactguid"));
}

QString ContactTableSqlFromTemplate(TDataSet& columnTemplate, TDBDriver driver)
{
    // The key column comes first with a fixed type and is required; the loop skips the dataset's
    // own "contactguid" to keep it from appearing twice.
    QStringList definitions{definition("contactguid", ftGuid, 0, false, driver)};
    for (int i = 0; i < columnTemplate.FieldCount(); ++i) {
        const TField& field = columnTemplate.Fields(i);
        const QString& name = field.FieldName();
        if (sameName(name, "contactguid"))
            continue;
        // The last condition is the allowNull argument: it is false for "matchcode" alone,
        // whatever the source table declared.
        definitions << SqlColumnDefinition(plainColumnName(name), field.DataType(), field.Size(),
                                           !sameName(name, "matchcode"), driver);
    }
    return createTable(QStringLiteral("contact"), driver, definitions, QStringLiteral("contactguid"));
}

// Since the phrase alone is the key, it can point to one contact only, while a contact may have
// many phrases. On SQLite the collation applies to the key as well, so "Meier" and "MEIER" count
// as the same phrase and the second insert fails.
QString RecognitionTableSql(TDBDriver driver)
{
    const QStringList definitions{definition("phrase", ftWideString, 64, false, driver) + SqlCollateNoCase(driver),
                                  definition("contactguid", ftGuid, 0, false, driver)};
    return createTable(QStringLiteral("recognition"), driver, definitions, QStringLiteral("phrase"));
}

// The FTS4 table uses the document table as external content: it stores the index but not the
// texts, and SQLite does not keep the two in step by itself. The triggers do that. Their bodies
// contain semicolons, so the script must not be cut into statements at every semicolon.
QString FullTextTableScript(const QString& tableName, const QStringList& columns)
{
    QString companionName;
    if (sameName(tableName, "document"))
        companionName = QStringLiteral("documentfts");
    else if (sameName(tableName, "docarch"))
        companionName = QStringLiteral("docarchfts");
    else
        throw EZeError(QStringLiteral("TArchiveDB.CreateDocumentTable: FTS table name"));

    // Each name carries its own leading comma, so the lists can follow "docid" directly and an
    // empty column list still gives valid text. For the columns name and notes they become
    // ",name,notes" and ",new.name,new.notes".
    QString columnList;
    QString valueList;
    for (const QString& column : columns) {
        // The check has to come before the next line, which uses the same name without checking it
        // again.
        columnList += u',' + plainColumnName(column);
        valueList += QStringLiteral(",new.") + column;
    }
    // "docid" is FTS4's own name for its row id, so the index row carries the id of its document.
    const QString deleteRow = SafeFormat(QStringLiteral("  DELETE FROM %0:s WHERE docid=old.docid;"), {companionName});
    const QString insertRow = SafeFormat(QStringLiteral("  INSERT INTO %s(docid%s) VALUES(new.docid%s);"),
                                         {companionName, columnList, valueList});
    // Gives the three lines of one trigger: head, action and END. The pattern names the table
    // twice, as in "CREATE TRIGGER document_beforeupdate BEFORE UPDATE ON document BEGIN".
    auto trigger = [&](const char* pattern, const QString& action) {
        return QStringList{SafeFormat(QLatin1String(pattern), {tableName}), action, QStringLiteral("END;")};
    };
    QStringList lines;
    lines << SafeFormat(QStringLiteral("CREATE VIRTUAL TABLE %s USING fts4(content=\"%s\"%s, tokenize=simple);"),
                        {companionName, tableName, columnList});
    // The order around a change matters. To remove a row from the index, FTS4 reads the old texts
    // from the content table, so the delete must run before the document row changes; run
    // afterwards, it would look up the new words and leave the old ones in the index. The insert
    // needs the new values and so runs after the change. An update uses both.
    const std::pair<const char*, const QString*> triggers[] = {
        {"CREATE TRIGGER %0:s_beforeupdate BEFORE UPDATE ON %0:s BEGIN", &deleteRow},
        {"CREATE TRIGGER %0:s_beforedelete BEFORE DELETE ON %0:s BEGIN", &deleteRow},
        {"CREATE TRIGGER %0:s_afterupdate AFTER UPDATE ON %0:s BEGIN", &insertRow},
        {"CREATE TRIGGER %0:s_afterinsert AFTER INSERT ON %0:s BEGIN", &insertRow},
    };
    // The empty string puts a blank line before each trigger.
    for (const auto& [pattern, action] : triggers)
        lines << QString() << trigger(pattern, *action);
    return lines.join(u'\n');
}

}  // namespace zv
