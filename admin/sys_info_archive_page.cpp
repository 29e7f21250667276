/*
 * Writes the sections of a system report about the program's databases: the contact database, the
 * data-access layer, the key counters, the full-text index, the application database and the open
 * archive. Each Show function appends its heading and lines to the TSysInfoReport it is given, so
 * the order of the calls is the order on the page, and nothing is kept here between calls. A
 * closed database or table is reported as a line between asterisks. Several optional parts that
 * query the database sit in their own try block, so that a failure there shortens the report but
 * does not end it.
 */
#include "admin/sys_info_archive_page.h"

#include <QFileInfo>
#include <QLocale>
#include <QUuid>

#include "admin/install_points.h"
#include "admin/sys_info_report.h"
#include "archive/archive_db.h"
#include "archive/contact_db.h"
#include "archive/fulltext_retrieval.h"
#include "database/application/appl_database.h"
#include "database/dataaccess/connection_registry.h"
#include "database/dataaccess/engine_versions.h"
#include "foundation/sql_quote_char.h"
#include "database/db_driver.h"
#include "database/query_document.h"
#include "database/sql_helpers.h"
#include "foundation/settings/configuration.h"
#include "foundation/common_helpers.h"
#include "foundation/platform/accounts.h"
#include "foundation/text_helpers.h"

namespace zv {

namespace {

// Marks a state, not a value: the asterisks set the line apart from the label and value lines
// around it. It is used by all three database sections.
QString notConnectedLine()
{
    return QStringLiteral("** ") + QStringLiteral("Die Datenbank ist nicht verbunden.") + QStringLiteral(" **");
}

// The name goes into the quotes as passed: "contact" gives ** Die Tabelle "contact" ist
// geschlossen. **
QString tableClosedLine(const QString& table)
{
    return QStringLiteral("** ") + QStringLiteral("Die Tabelle \"%1\" ist geschlossen.").arg(table) + QStringLiteral(" **");
}

// The layout files are known to the main window, so without one the result is an empty string and
// the report line keeps its label with no value.
QString layoutFile(TAdminLayoutFile file)
{
    IAdminMainWindow* window = AdminMainWindow();
    return window ? window->LayoutFileName(file) : QString();
}

// Brings a multi-line SQL text onto one report line. The pair CR LF has to be replaced before the
// single LF: "SELECT *\r\nFROM contact" becomes "SELECT * FROM contact" with one space, while the
// reverse order would leave the CR in the text. The inner QString(sql) is a copy, because replace
// changes the string it is called on.
QString oneLine(const QString& sql)
{
    return QString(sql).replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// "MySQL Version" and "MySQL sql_mode": a failing query shows its error as the value.
void addScalarLine(TSysInfoReport& report, TArchiveDB& archive, const QString& label, const QString& sql)
{
    // Filled by either branch, so the line with its label is written even when the server rejects
    // the query.
    QString value;
    try {
        value = archive.Connection().ExecSQLScalar(sql).toString();
    } catch (const std::exception& error) {
        value = QStringLiteral("Error: ") + QString::fromUtf8(error.what());
    }
    report.AddInfoLine(label, value);
}

// Only the first row carries the label "Tabellen"; the following names have an empty label and so
// read as one block. A database without tables adds no line at all, not even the label.
void addTableNames(TSysInfoReport& report, TCustomZeDatabase& database)
{
    const QStringList tables = database.GetTableNames();
    for (int i = 0; i < tables.size(); ++i)
        report.AddInfoLine(i == 0 ? QStringLiteral("Tabellen") : QString(), tables[i]);
}

}  // namespace

// Accepts a null pointer and treats it like a database that is not connected: heading, one line,
// end. Past that check the connection is known to be open, which is why the connection parameters
// are read here without a try block, unlike in ShowArchiveInfo.
void ShowContactDBInfo(TSysInfoReport& report, TContactDB* contactDB)
{
    report.AddHeading(QStringLiteral("CRM - Kontakte"), 1);
    if (!contactDB || !contactDB->GetConnected()) {
        report.AddLine(notConnectedLine());
        return;
    }
    report.AddInfoLine(QStringLiteral("Treiber"), contactDB->DriverInfo());
    report.AddInfoLine(QStringLiteral("Datenbankdatei"), contactDB->DBFileName());
    report.AddInfoLine(QStringLiteral("GUID"), contactDB->DBGuid().toString(QUuid::WithBraces).toUpper());
    // Only for SQL Server, where the catalog and its server identify the database: catalog "crm"
    // on server "srv1" reads "crm @ srv1".
    if (contactDB->DBDriver() == dbdMSSQL) {
        const TFDConnectionParams& params = contactDB->Connection().Params();
        report.AddInfoLine(QStringLiteral("MS SQL Catalog"), params.Database() + QStringLiteral(" @ ") + params.Value(QStringLiteral("Server")));
    }
    report.AddDatabaseCreated(*contactDB);
    report.AddBlankLine();
    // The count, the SQL text and the table names depend on this query being open. If it is
    // closed, a single line says so, and the layout lines below still follow.
    TDataSet& query = contactDB->QueryContact();
    if (query.Active()) {
        report.AddInfoLine(QStringLiteral("Statistik"),
                           FormatCountText(contactDB->ContactCountTotal(), QStringLiteral("%d Kontakt"), QStringLiteral("%d Kontakte")));
        report.AddBlankLine();
        // QueryContact is typed as the general TDataSet, which gives no SQL text here; the cast
        // finds out whether it is a TFDQuery. For another kind of data set the line is left out.
        if (const auto* sqlQuery = dynamic_cast<const TFDQuery*>(&query))
            report.AddInfoLine(QStringLiteral("SQL-Abfrage"), oneLine(sqlQuery->SQL()));
        report.AddBlankLine();
        addTableNames(report, *contactDB);
    } else {
        report.AddLine(tableClosedLine(QStringLiteral("contact")));
    }
    report.AddBlankLine();
    report.AddInfoLine(QStringLiteral("Layout"), contactDB->LayoutFileName(), true);
    report.AddInfoLine(QStringLiteral("Tabelleneinstellungen"), layoutFile(TAdminLayoutFile::ContactGrid));
}

// The archive may be null: the section is still written, with 0 active components and an empty
// filter.
void ShowDataAccessInfo(TSysInfoReport& report, TArchiveDB* archive, const TConfiguration& config)
{
    report.AddHeading(QStringLiteral("Datenverbindung"), 1);
    // This program reaches its databases through its own data-access layer, over SQLCipher and
    // Qt SQL, so those are the versions that matter here.
    report.AddInfoLine(QStringLiteral("Datenzugriff über"), QStringLiteral("eigene Datenzugriffsschicht (SQLCipher, Qt SQL)"));
    report.AddInfoLine(QStringLiteral("Version"), SqlCipherVersionText() + QStringLiteral(", Qt ") + QString::fromLatin1(qVersion()));
    // Sums the data sets of the registered connections whose tag is 3; others are passed over. Two
    // such connections with 4 and 2 data sets and one of another tag with 7 give 6.
    int components = 0;
    for (const TConnectionSnapshot& connection : ConnectionRegistrySnapshot())
        if (connection.tag == 3)
            components += connection.dataSetCount;
    report.AddInfoLine(QStringLiteral("Aktive Komponenten"), QString::number(archive ? components : 0));
    report.AddInfoLine(QStringLiteral("QuoteChar"), QString(SqlQuoteChar()));
    report.AddBlankLine();
    // The access rights appear only when a setting departs from the plain case: row rights
    // switched on, or the comparison switched off. With row rights off and comparison on, the
    // heading is left out too.
    if (config.DBRowAccessRights || !config.CompareAccessRights) {
        report.AddBlankLine();
        report.AddHeading(QStringLiteral("Zugriffsrechte"), 1);
        if (!config.CompareAccessRights)
            report.AddInfoLine(QStringLiteral("CompareAccessRights"), QStringLiteral("deaktiviert"));
        if (config.DBRowAccessRights) {
            report.AddInfoLine(QStringLiteral("DBRowAccessRights"), QStringLiteral("aktiviert"));
            report.AddInfoLine(QStringLiteral("  Current Filter"), archive ? archive->QueryDoc().Filter() : QString());
        }
    }
}

// Lists the counter table row by row as "idname = nextid" and then the table's data set options.
// An exception while opening or reading keeps the lines written so far and is not passed on to the
// caller.
void ShowKeyValues(TSysInfoReport& report, TArchiveDB& archive)
{
    report.AddHeading(QStringLiteral("Schlüsselwerte"), 1);
    TFDTable& table = archive.TableID();
    // The archive opens the counter table again whenever it writes a counter, and holds no edit
    // on it between two writes: closing it loses nothing.
    try {
        table.Open();
        // Sets the start explicitly, since the loop below runs from the current record to the end.
        table.First();
        report.AddInfoLine(QStringLiteral("Aufzählungsvariablen") + QLatin1Char(' ') + table.TableName(), {});
        report.AddBlankLine();
        while (!table.Eof()) {
            report.AddLine(QStringLiteral(" ") + table.FieldByName(QStringLiteral("idname")).AsString() + QStringLiteral(" = ") +
                           table.FieldByName(QStringLiteral("nextid")).AsString());
            table.Next();
        }
        report.AddBlankLine();
        report.AddInfoLine(QStringLiteral("Einstellungen der Datenmengenkomponente"), {});
        report.AddDataSetOptions(table, false);
    } catch (...) {
        // The page ends where it failed.
    }
    // Stands outside the first try block so that the table is closed after a failed read as well.
    // Its own catch keeps an error while closing from reaching the caller.
    try {
        table.Close();
    } catch (...) {
    }
}

// Goes from general to specific and stops at the first point where the rest would not apply:
// indexing switched off, an engine other than the client one, or an archive that is not connected.
void ShowFullTextInfo(TSysInfoReport& report, TArchiveDB& archive, const TConfiguration& config)
{
    report.AddHeading(QStringLiteral("Volltextindex"), 1);
    // Tested before the retrieval object is fetched, so with indexing off the archive is not asked
    // for it.
    if (config.FtiMode == fcmNone) {
        report.AddLine(QStringLiteral(" ") + QStringLiteral("deaktiviert"));
        return;
    }
    TFullTextRetrieval& fti = archive.FullTextRetrieval();
    // For any other engine, its own info text is the whole section; the word list, file types and
    // WORDID lines below belong to the client engine.
    if (fti.FtiEngine() != ftieClient) {
        report.AddLine(QStringLiteral(" ") + fti.GetInfo());
        return;
    }
    report.AddInfoLine(QStringLiteral("Statistik"), fti.GetInfo());
    // One file serves two opposite purposes: with FtiUseSearchwords it lists the words to search
    // for, otherwise the words to ignore. The label has to follow the same setting, or the report
    // would state the reverse.
    report.AddInfoLine(config.FtiUseSearchwords ? QStringLiteral("Suchwortliste") : QStringLiteral("Ignorierte Wörter"),
                       config.FtiStopWordsFileName(), true);
    if (config.FtiMode == fcmDbFile)
        report.AddInfoLine(QStringLiteral("Indexierte Dateien"), config.FtiFileTypes);
    // The lines above come from the configuration and the retrieval object; what follows also
    // describes the opened archive.
    if (!archive.GetConnected())
        return;
    report.AddBlankLine();
    report.AddInfoLine(QStringLiteral("WORDID AutoInc-Feld"), {});
    report.AddInfoLine(QStringLiteral("  -") + QStringLiteral("Einstellung"), YesNoText(config.FtiUseAutoInc));
    // Shown next to the configured value because the two can differ: the line above gives the
    // setting, this one what the open archive has.
    report.AddInfoLine(QStringLiteral("  -") + QStringLiteral("geöffnetes Archiv"), YesNoText(fti.HasAutoIncFTIWORD()));
    report.AddBlankLine();
    report.AddInfoLine({}, fti.ThreadRunningInfo);
}

// Unlike the contact section, this one does not stop when the database is not connected: the
// descriptive lines are written first, then the notice, and only the connection parameters are
// skipped.
void ShowApplDatabaseInfo(TSysInfoReport& report, TApplDatabase& applDatabase)
{
    const bool connected = applDatabase.GetConnected();
    report.AddHeading(QStringLiteral("geöffnete Anwendungsdatenbank"), 1);
    report.AddInfoLine(QStringLiteral("Treiber"), applDatabase.DriverInfo());
    report.AddInfoLine(QStringLiteral("Datenbankdatei"), applDatabase.DBFileName());
    report.AddInfoLine(QStringLiteral("GUID"), applDatabase.DBGuid().toString(QUuid::WithBraces).toUpper());
    report.AddInfoLine(QStringLiteral("Verzeichnis"), applDatabase.DBFilePath());
    report.AddDatabaseCreated(applDatabase);
    report.AddInfoLine(QStringLiteral("Anwender"), GetWinUserName() + QLatin1Char(' ') +
                                                   applDatabase.CurrUserResourceGuid().toString(QUuid::WithBraces).toUpper());
    // Guarded by the state of the scheduler query, not by the connection flag; while that query is
    // closed the line is simply missing.
    if (applDatabase.QueryScheduler().Active())
        report.AddInfoLine(QStringLiteral("Statistik"),
                           FormatCountText(GetTableRecordCount(QStringLiteral("scheduler"), {}, applDatabase.Connection()),
                                           QStringLiteral("%d Aufgabe"), QStringLiteral("%d Aufgaben")));
    if (!connected)
        report.AddLine(notConnectedLine());

    TFDQuery& tableAppl = applDatabase.TableAppl();
    if (tableAppl.Active()) {
        report.AddBlankLine();
        addTableNames(report, applDatabase);
        report.AddBlankLine();
        report.AddInfoLine(QStringLiteral("Scheduler"), layoutFile(TAdminLayoutFile::Scheduler));
        report.AddBlankLine();
        report.AddInfoLine(QStringLiteral("Einstellungen der Datenmengenkomponente"), {});
        report.AddDataSetOptions(tableAppl, false);
    } else {
        report.AddLine(tableClosedLine(QStringLiteral("appl")));
    }
    if (connected) {
        report.AddBlankLine();
        report.AddInfoLine(QStringLiteral("Datenverbindung") + QStringLiteral(" (Connection.Params)"), {});
        // Every parameter that holds a password is masked, not only the one named "Password".
        report.AddConnectionParams(applDatabase.Connection().Params());
    }
    report.AddOptionTable(applDatabase);
}

// Lists user sessions for the end of ShowArchiveInfo, which reads the columns by name, so a
// renamed column or the alias DBName must be changed there too. The inner join keeps sessions that
// have a request running at that moment; an idle session has no row in sys.dm_exec_requests and
// does not appear. The result covers all databases of the server, and the caller picks out its
// own.
const char* SysInfoSqlServerSessionsQuery()
{
    return "SELECT s.session_id, s.is_user_process, s.host_name, s.program_name, s.login_name, s.status, "
           "s.login_time, s.database_id, db_name(s.database_id) AS DBName "
           "FROM sys.dm_exec_sessions s JOIN sys.dm_exec_requests r ON r.session_id = s.session_id "
           "WHERE s.is_user_process = 1";
}

// Runs through the whole page whether or not the archive is connected. The connection flag, the
// driver and the state of the document query decide which blocks are written.
void ShowArchiveInfo(TSysInfoReport& report, TArchiveDB& archive, const TConfiguration& config)
{
    const bool connected = archive.GetConnected();
    const TDBDriver driver = archive.DBDriver();
    report.AddHeading(QStringLiteral("geöffnetes Archiv"), 1);
    report.AddInfoLine(QStringLiteral("Treiber"), archive.DriverInfo());
    report.AddInfoLine(QStringLiteral("Datenbankdatei"), archive.DBFileName());
    report.AddInfoLine(QStringLiteral("GUID"), archive.DBGuid().toString(QUuid::WithBraces).toUpper());
    if (driver == dbdMSSQL) {
        // This point is also reached without a connection, so an error from reading the parameters
        // costs only this line and the page goes on.
        try {
            const TFDConnectionParams& params = archive.Connection().Params();
            report.AddInfoLine(QStringLiteral("MS SQL Catalog"), params.Database() + QStringLiteral(" @ ") + params.Value(QStringLiteral("Server")));
        } catch (...) {
        }
    }
    // The size is read from the file itself, so no connection is needed. The division turns bytes
    // into units of 1024 * 1024: 5242880 bytes give 5 with two decimals, written with the decimal
    // sign of the default locale. The suffix is compared without regard to case, so ".RIR" counts
    // too.
    if (QFileInfo(archive.DBFileName()).suffix().compare(u"rir", Qt::CaseInsensitive) == 0)
        report.AddInfoLine({}, QLocale().toString(QFileInfo(archive.DBFileName()).size() / 1048576.0, 'f', 2) + QStringLiteral(" MB"));
    report.AddInfoLine(QStringLiteral("Verzeichnis"), archive.DBFilePath());
    report.AddDatabaseCreated(archive);
    report.AddBlankLine();

    const QString audit = QStringLiteral("Revisionssicherheit");
    // An archive without audit protection gets no line, while an unknown mode is named as such.
    // The addition for a read-only archive is made in the audit-proof mode alone.
    switch (archive.WormMode()) {
    case wormUnknown: report.AddInfoLine(audit, QStringLiteral("nicht definiert")); break;
    case wormNone: break;
    case wormRdxRetention: report.AddInfoLine(audit, QStringLiteral("RDX-WORM Retention")); break;
    case wormAuditProof:
        report.AddInfoLine(audit, QStringLiteral("GoBD-Modus") +
                                      (archive.ReadOnlyMode() ? QStringLiteral(" (") + QStringLiteral("Archiv zur Prüfungsvorlage") + QStringLiteral(")")
                                                              : QString()));
        break;
    }
    report.AddInfoLine(QStringLiteral("Aufbewahrungsfristen"),
                       archive.UseRetentionPeriods() ? QStringLiteral("aktiviert") : QStringLiteral("deaktiviert"));

    if (connected) {
        if (archive.IsSynchronArchive())
            report.AddInfoLine(QStringLiteral("Synchronarchiv von"), archive.SyncSource());
        // Reported only when switched off; no line means that the setting is on.
        if (!config.AddNewDocidToSqlWhere)
            report.AddInfoLine(QStringLiteral("Add DocID to Search"), QStringLiteral("nein"));
        if (driver == dbdMySQL) {
            addScalarLine(report, archive, QStringLiteral("MySQL Version"), QStringLiteral("SELECT VERSION( )"));
            addScalarLine(report, archive, QStringLiteral("MySQL sql_mode"), QStringLiteral("SELECT @@sql_mode"));
        }
    } else {
        report.AddLine(notConnectedLine());
    }

    report.AddBlankLine();
    // The reference is used again further down for the data set options, so the statistics and the
    // options describe the same query.
    TFDQueryDocument& queryDoc = archive.QueryDoc();
    if (queryDoc.Active()) {
        report.AddInfoLine(QStringLiteral("Statistik"),
                           FormatCountText(archive.DocCountTotal(), QStringLiteral("%d aktives Dokument"), QStringLiteral("%d aktive Dokumente")));
        report.AddInfoLine({}, FormatCountText(archive.DocVersCountTotal(), QStringLiteral("%d Dokumentversion"),
                                               QStringLiteral("%d Dokumentversionen")));
        report.AddInfoLine({}, FormatCountText(archive.DocArchCountTotal(), QStringLiteral("%d archiviertes Dokument"),
                                               QStringLiteral("%d archivierte Dokumente")));
        report.AddInfoLine({}, FormatCountText(CountRecordsByKey(archive.Connection(), QStringLiteral("doctrash"), {}, {}),
                                               QStringLiteral("%d Dokument im Papierkorb"), QStringLiteral("%d Dokumente im Papierkorb")));
        QString tasks = QStringLiteral("%1 Systemaufgabe(n)").arg(archive.SysTaskCount(0, false));
        // The owner is appended only when one is configured, which avoids a dangling "OcrTaskOwner
        // = ".
        if (!config.OcrTaskOwner.isEmpty())
            tasks += QStringLiteral(", OcrTaskOwner = ") + config.OcrTaskOwner;
        report.AddInfoLine({}, tasks);
        report.AddBlankLine();
        report.AddInfoLine(QStringLiteral("SQL-Abfrage"), oneLine(queryDoc.SQL()));
        report.AddBlankLine();
        addTableNames(report, archive);
    } else {
        report.AddLine(tableClosedLine(QStringLiteral("document")));
    }

    report.AddBlankLine();
    if (connected) {
        report.AddInfoLine(QStringLiteral("Layout"), archive.LayoutFileName(), true);
        report.AddInfoLine(QStringLiteral("Menüeinstellungen"), layoutFile(TAdminLayoutFile::BarLayout));
        report.AddInfoLine(QStringLiteral("Tabelleneinstellungen"), layoutFile(TAdminLayoutFile::DocumentGrid));
    }
    if (driver == dbdMSSQL && connected) {
        // A failure while listing the sessions ends the list, keeps the rows already written and
        // lets the rest of the page follow.
        try {
            report.AddBlankLine();
            report.AddInfoLine(config.CurrUsingGermanResources() ? QStringLiteral("Aktive Verbindungen zum Archiv")
                                                                : QStringLiteral("Datenverbindungen"),
                               {});
            // The name from the connection parameters is what each row's DBName is compared with,
            // ignoring case, so "Archiv" also matches "ARCHIV".
            const QString database = archive.Connection().Params().Database();
            auto query = archive.CreateFDQuery();
            query->Open(QString::fromLatin1(SysInfoSqlServerSessionsQuery()));
            while (!query->Eof()) {
                auto text = [&query](const char* name) { return query->FieldByName(QString::fromLatin1(name)).AsString(); };
                // The six values go into one arg call, which fills all places in a single pass.
                // With chained calls, a program name that itself contains "%4" would be taken for
                // a place to fill.
                if (text("DBName").compare(database, Qt::CaseInsensitive) == 0)
                    report.AddInfoLine({}, QStringLiteral("%1 @ %2, Program \"%3\", Status \"%4\", Session %5, Login %6")
                                               .arg(text("login_name"), text("host_name"), text("program_name"), text("status"),
                                                    text("session_id"), text("login_time")));
                query->Next();
            }
        } catch (...) {
        }
    }
    if (queryDoc.Active()) {
        report.AddBlankLine();
        report.AddInfoLine(QStringLiteral("Einstellungen der Datenmengenkomponente"), {});
        report.AddDataSetOptions(queryDoc, false);
    }
    if (connected) {
        report.AddBlankLine();
        report.AddInfoLine(QStringLiteral("Datenverbindung") + QStringLiteral(" (Connection.Params)"), {});
        report.AddConnectionParams(archive.Connection().Params());
    }
    report.AddOptionTable(archive);
    // Asked only of the three server drivers named here. If reading the names fails, the heading
    // stays and the section ends with the names written so far.
    if (connected && (driver == dbdFBSrv || driver == dbdMSSQL || driver == dbdMySQL)) {
        report.AddBlankLine();
        report.AddInfoLine(QStringLiteral("Gespeicherte Prozeduren"), {});
        try {
            for (const QString& name : archive.GetStoredProcedureNames())
                report.AddLine(QStringLiteral("  ") + name);
        } catch (...) {
        }
    }
}

}  // namespace zv
