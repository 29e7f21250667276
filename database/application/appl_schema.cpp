/*
 * Holds the layout of the application database as constant tables and turns a table's entry into
 * its CREATE TABLE statement. Each column array is built with `req` or `col`, and `kTables` joins
 * the arrays with a table name and a key clause. Callers walk the list through `ApplTableDefs` or
 * pick one entry through `FindApplTableDef`, then hand it to `ApplCreateTableSql`, which leaves
 * type names, nullability and collation per engine to the shared SQL helpers. The data is constant
 * and lives as long as the program, so the spans and pointers handed out stay valid.
 */
#include "database/application/appl_schema.h"

#include <array>

#include "database/column_types.h"

namespace zv {

namespace {

// Key columns and the few others marked NOT NULL refuse NULL; every other column allows it.
constexpr TApplColumnDef req(const char* name, TFieldType type, int size, bool noCase = false)
{
    return {name, type, size, true, noCase};
}

// The size defaults to 0 for types that need no length, such as `ftBoolean` or `ftBlob`. Text
// columns have to pass one.
constexpr TApplColumnDef col(const char* name, TFieldType type, int size = 0, bool noCase = false)
{
    return {name, type, size, false, noCase};
}

constexpr std::array kAppl{
    req("applname", ftWideString, 40),
    col("applintern", ftWideString, 40),
    col("applimage", ftGraphic),
    col("doctype", ftWideString, 2),
    col("fileext", ftWideString, 20, true),
    col("visiblecmds", ftWideString, 10),
    col("hasexecevent", ftBoolean),
    col("template", ftWideString, 150),
    col("copytemplate", ftBoolean),
    col("docpath", ftWideString, 150),
    col("docpreview", ftWideString, 2),
    col("clsid", ftWideString, 38),
    col("shellnewvalue", ftWideString, 30),
    col("shellnewdata", ftWideString, 150),
    col("iconfile", ftWideString, 100),
    col("accessrights", ftWideString, 40),
    col("editrights", ftBoolean),
    col("webhandling", ftSmallint),
    col("notes", ftWideString, 250),
    col("nextvers", ftWideString, 20),
};

// A command belongs to an `appl` row through `applname`, and the key pairs that with `cmdname`, so
// two types may use the same command name. `cmdcaption` is no key column but still refuses NULL.
constexpr std::array kApplCmd{
    req("applname", ftWideString, 40),
    req("cmdname", ftWideString, 30),
    req("cmdcaption", ftWideString, 40),
    col("changedir", ftWideString, 1),
    col("visible", ftBoolean),
    col("swshow", ftInteger),
    col("confirmmsg", ftWideString, 60),
    col("cmdtype", ftWideString, 1),
    col("applexe", ftWideString, 254),
    col("termwait", ftBoolean),
    col("fileasparam", ftBoolean),
    col("params", ftWideString, 254),
    col("macrolang", ftWideString, 30),
    col("zemacro", ftWideMemo, 240),
    col("execevent", ftWideString, 20),
    col("nextvers", ftWideString, 20),
};

// `fileext` is part of the primary key and compares without case on SQLite. There "PDF" and "pdf"
// of one `applname` therefore collide as the same key.
constexpr std::array kFileExt{
    req("applname", ftWideString, 40),
    req("fileext", ftWideString, 80, true),
    col("cmdimport", ftWideString, 30),
    col("cmdexport", ftWideString, 30),
    col("dlgfiltername", ftWideString, 30),
    col("nextvers", ftWideString, 20),
};

constexpr std::array kTemplate{
    req("applname", ftWideString, 40),
    req("templatename", ftWideString, 40),
    col("templatefile", ftWideString, 254),
    col("templateactive", ftBoolean),
    col("nextvers", ftWideString, 20),
};

// `RegisterDatabaseRow` fills these five columns by name, so a renamed column has to change there
// too. The key is `dbguid` alone: a database that moves keeps its row and gets a new `filename`.
constexpr std::array kDbList{
    req("dbguid", ftGuid, 0),
    req("dbcategory", ftSmallint, 0),
    req("dbversion", ftSmallint, 0),
    col("name", ftWideString, 80),
    col("filename", ftWideString, 254),
};

// The key runs from the database through the record to the single entry, so one record can have
// many entries. The sizes of `caption` and `message` equal `kTodoCaptionSize` and
// `kTodoMessageSize`; change them together, or values cut to the constants may no longer fit.
// `resourceguid` is a blob and not a GUID column because it stores the braced GUID as UTF-8 text.
constexpr std::array kScheduler{
    req("dbguid", ftGuid, 0),
    req("fkguid", ftGuid, 0),
    req("rowguid", ftGuid, 0),
    req("dbcategory", ftSmallint, 0),
    req("createdate", ftDateTime, 0),
    req("starttime", ftDateTime, 0),
    req("finish", ftDateTime, 0),
    col("parentid", ftGuid),
    col("actualstart", ftInteger),
    col("actualfinish", ftInteger),
    col("caption", ftWideString, 80),
    col("eventtype", ftInteger),
    col("groupid", ftInteger),
    col("labelcolor", ftInteger),
    col("location", ftWideString, 80),
    col("message", ftWideMemo, 250),
    col("options", ftInteger),
    col("recurrenceidx", ftInteger),
    col("recurrenceinfo", ftBlob),
    col("reminderdate", ftDateTime),
    col("reminderminbs", ftInteger),
    col("reminderres", ftBlob),
    col("resourceguid", ftBlob),
    col("userstate", ftInteger),
    col("taskcomplete", ftInteger),
    col("taskindex", ftInteger),
    col("tasklinks", ftBlob),
    col("taskstatus", ftInteger),
};

// `workdays` is a bit mask with Sunday as bit 0. Monday to Friday sets bits 1 to 5, which is
// 2+4+8+16+32 = 62, the value of `kResourceDefaultWorkDays`.
constexpr std::array kResource{
    req("rowguid", ftGuid, 0),
    col("username", ftWideString, 30),
    col("visible", ftBoolean),
    col("color", ftInteger),
    col("imageidx", ftInteger),
    col("workdays", ftInteger),
    col("workstart", ftDateTime),
    col("workfinish", ftDateTime),
};

// The key clauses are written as the tables were always created: the document-type tables
// with a blank after KEY, the others without.
const std::array<TApplTableDef, 7> kTables{{
    {"dblist", kDbList, "PRIMARY KEY(dbguid)"},
    {"scheduler", kScheduler, "PRIMARY KEY(dbguid,fkguid,rowguid)"},
    {"resource", kResource, "PRIMARY KEY(rowguid)"},
    {"appl", kAppl, "PRIMARY KEY (applname)"},
    {"applcmd", kApplCmd, "PRIMARY KEY (applname,cmdname)"},
    {"fileext", kFileExt, "PRIMARY KEY (applname,fileext)"},
    {"template", kTemplate, "PRIMARY KEY (applname,templatename)"},
}};

}  // namespace

std::span<const TApplTableDef> ApplTableDefs()
{
    return kTables;
}

// The result points into the constant table list: the caller must not free it and has to test it
// for null before use.
const TApplTableDef* FindApplTableDef(const QString& tableName)
{
    for (const TApplTableDef& table : kTables) {
        if (tableName.compare(QLatin1String(table.name), Qt::CaseInsensitive) == 0)
            return &table;
    }
    return nullptr;
}

// For `template` named "dbo.template" the text starts with CREATE TABLE dbo.template (, lists the
// five columns and ends with PRIMARY KEY (applname,templatename)). `qualifiedName` goes in
// unchanged, so any quoting or schema prefix is up to the caller.
QString ApplCreateTableSql(const TApplTableDef& table, TDBDriver driver, const QString& qualifiedName)
{
    QString sql = QStringLiteral("CREATE TABLE ") + qualifiedName + QStringLiteral(" (");
    for (const TApplColumnDef& column : table.columns) {
        // The helper is passed whether NULL is allowed, the opposite of `notNull`, hence the
        // negation.
        sql += SqlColumnDefinition(QLatin1String(column.name), column.type, column.size, !column.notNull, driver);
        // The collation belongs to the column definition, so it has to be added before the comma
        // that ends the column.
        if (column.noCase)
            sql += SqlCollateNoCase(driver);
        // The last column gets a comma as well, because the key clause follows it. A table without
        // a key clause would end in a stray comma and be refused by the engine.
        sql += u',';
    }
    sql += QLatin1String(table.keyClause) + u')';
    return sql;
}

}  // namespace zv
