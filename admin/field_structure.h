#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "database/db_driver.h"
#include "foundation/res_text.h"

namespace zv {

class IProgressWindow;
class TAdaptableDatabase;
class TFDConnection;
class TFDQuery;

ZV_RESTEXT(rsFeWait, "bitte warten");
ZV_RESTEXT(rsFeProgressHint, "(Hinweis: Fortschrittsbalken bewegt sich länger nicht)");
ZV_RESTEXT(rsFeSqlUpdate, "SQL-Aktualisierung %d von %d ...");
ZV_RESTEXT(rsFeDone, "fertig");
ZV_RESTEXT(rsFeOpeningDatabase, "Datenbank wird geöffnet");

// The statements of one engine for a structural change of a user-defined field; every name is a
// plain SQL name (checked before, see RequireFieldName).

// "ALTER TABLE <table> ADD <name> <type>" for every table, in their order.
QStringList AddColumnStatements(const QStringList& tables, const QString& name, const QString& columnType);
// The full-text index of SQL Server takes the column in "document" and "docarch".
QStringList FullTextAddStatements(const QString& name);
// A change of one table's column on an engine other than SQLite: the type statement when the
// name stays (without case), else add the new column, copy the values, drop the old column.
QStringList ChangeColumnStatements(TDBDriver driver, const QString& table, const QString& oldName,
                                   const QString& newName, const QString& columnType);

// Raises EZeError "Der Feldname "..." ist ungültig." for a name that is no plain SQL name, so
// that no outside text reaches a statement.
void RequireFieldName(const QString& name);

// Changes the columns of a user-defined field in every table of a database (the archive's four
// document tables, the contact table) on the database's own connection; the main query (whose
// columns are the fields) is closed during a change and reopened from its saved SQL text.
//
// Thread rule: main thread only.
class TFieldStructureChanger {
public:
    TFieldStructureChanger(TAdaptableDatabase& database, TFDQuery& mainQuery, QStringList tables);

    const QStringList& Tables() const { return m_tables; }
    void SetSaveSQL(const QString& sql) { m_saveSQL = sql; }
    // The pause between the steps of a rename on the servers (200 ms); tests shorten it.
    std::function<void(int milliseconds)> Pause;
    // The rebuild script is shown before it runs (developer mode).
    bool ShowScripts = false;
    // Whether SetExclusiveLocking switched the connection.
    bool SwitchedToExclusive() const { return m_switchedToExclusive; }

    // Closes the connection, sets exclusive locking on SQLite and opens it again.
    void SetExclusiveLocking();
    // Puts the normal locking mode back (a connection switched by SetExclusiveLocking only).
    void RestoreNormalLocking();
    // Closes the connection and opens it again; the main query opens again on its saved SQL text.
    void ReopenMainQuery();

    // Adds the column to every table, in one transaction except on Firebird; a failure rolls back
    // and passes on. Then the column joins the full-text index when asked (an archive on SQL
    // Server's full-text engine, a text type); an error there is shown and changes nothing else.
    void AddDatabaseField(const QString& name, const QString& columnType, bool joinFullText);
    // Renames, retypes or resizes the column in every table with the progress window, in one
    // transaction except on Firebird. A failure rolls back and passes on; the main query is
    // reopened on every way out. Once committed the change stands: when the connection then
    // fails to open again, the error is shown through the central error routine and the result
    // is still true.
    bool AlterFieldInTables(const QString& oldName, const QString& newName, const QString& columnType);
    // Removes the column from one table.
    void DropFieldColumn(const QString& table, const QString& name);
    // Removes the column from every table: a failure on the first table stops and passes on;
    // one on a later table is shown (error, ":", line break, table) and the next table follows.
    void DropFieldColumns(const QString& name);

    // The SQLite rebuild of one table that renames, retypes or drops a column (other engines:
    // nothing). The column's definition is found in the stored definition before any statement
    // runs; when it is not, ""<comma><name><blank>" wurde nicht gefunden." names the text searched
    // for (",Kunde "). The column keeps its place.
    static void RebuildSQLiteTable(TFDConnection& connection, bool drop, const QString& table,
                                   const QString& oldName, const QString& newName, const QString& columnType,
                                   IProgressWindow* window, bool showScript = false);

private:
    void pause(int milliseconds);

    TAdaptableDatabase& m_database;
    TFDQuery& m_mainQuery;
    QStringList m_tables;
    QString m_saveSQL;
    bool m_switchedToExclusive = false;
};

}  // namespace zv
