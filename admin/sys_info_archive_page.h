#pragma once

// The page "Archiv" of the system information report.
//
// Thread rule: main thread only.

namespace zv {

class TApplDatabase;
class TArchiveDB;
class TContactDB;
class TSysInfoReport;
class TConfiguration;

// The open archive: driver, file, GUID, folder, WORM and retention state, the engine's version
// and mode on MySQL, statistics, query and tables, layout files (through the main-window
// interface), SQL Server's sessions, dataset and connection settings (passwords masked), the
// option table and, on the servers, the stored procedures. Each guarded block ends silently or
// with its error in the text; other errors pass on.
void ShowArchiveInfo(TSysInfoReport& report, TArchiveDB& archive, const TConfiguration& config);

// "Kontakte": the contact database's driver, file, statistics, query, tables and layout files,
// or that it is not connected.
void ShowContactDBInfo(TSysInfoReport& report, TContactDB* contactDB);
// "System": this program's data-access layer, the SQLCipher and Qt versions, the archive's
// datasets, the quote character and the access-right settings.
void ShowDataAccessInfo(TSysInfoReport& report, TArchiveDB* archive, const TConfiguration& config);

// "Schlüsselwerte": the archive's counters of table identno and the counter table's dataset
// settings; the table is closed again, and an error ends the page silently.
void ShowKeyValues(TSysInfoReport& report, TArchiveDB& archive);

// "Volltextindex": the full-text mode and engine; for the program's own word tables the
// statistic, the word list with file check, the indexed file types, the WORDID numbering setting
// against the open archive's table and the last worker run.
void ShowFullTextInfo(TSysInfoReport& report, TArchiveDB& archive, const TConfiguration& config);

// "Anwendung": the application database's driver, file, user, scheduler statistic, tables,
// scheduler layout, document-type query settings, connection parameters (passwords masked)
// and option table, or that it is not connected.
void ShowApplDatabaseInfo(TSysInfoReport& report, TApplDatabase& applDatabase);

// The text of SQL Server's sessions query (user processes with their database name).
const char* SysInfoSqlServerSessionsQuery();

}  // namespace zv
