#pragma once

// The SQL window's logic: the vetting of statements typed by users (also used by the main
// window's commands that run stored query files), running a statement as the search of the
// main grid, as a temporary result or in the application database, and the query files. The
// window itself is admin/form_sql_query.h.
//
// Thread rule: main thread only.

#include <functional>

#include <QString>
#include <QStringList>

#include "foundation/files/text_encoding.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

class QWidget;

namespace zv {

class TApplDatabase;
class TArchiveDB;
class TContactDB;

ZV_RESTEXT(rsSqlQueryCaption, "SQL-Abfrage");
ZV_RESTEXT(rsSqlQueryUnnamed, "unbenannt");
ZV_RESTEXT(rsSqlQueryDenied, "Verweigert");
ZV_RESTEXT(rsSqlQueryAdminOnly, "Anweisungen UPDATE, DELETE und DROP dürfen nur vom Administrator ausgeführt werden!");
ZV_RESTEXT(rsSqlQueryWarning1,
           "ACHTUNG: Die SQL-Anweisungen DELETE und DROP löschen Datensätze bzw. ganze Tabellen aus der Datenbank.");
ZV_RESTEXT(rsSqlQueryWarning2, "UPDATE ändert Daten ohne weitere Überprüfung.");
ZV_RESTEXT(rsSqlQueryContinue, "Möchten Sie trotzdem fortfahren?");
ZV_RESTEXT(rsSqlQueryConfirmTitle, "Bestätigen");
ZV_RESTEXT(rsSqlQueryConfirmPrompt, "Bestätigen Sie bitte mit \"%s\"");
ZV_RESTEXT(rsSqlQueryYesWord, "ja");
ZV_RESTEXT(rsSqlQueryNoWord, "nein");
ZV_RESTEXT(rsSqlQueryResultInfo, "Ergebnis der SQL-Abfrage \"%s\"");
ZV_RESTEXT(rsSqlQueryExecInArchive, "ExecSQL in Archiv ausführen?");
ZV_RESTEXT(rsSqlQueryDone, "Fertig");
ZV_RESTEXT(rsSqlQueryRestart, "Starten Sie das Programm bitte neu.");
ZV_RESTEXT(rsSqlQuerySaveTitle, "Speichern?");
ZV_RESTEXT(rsSqlQuerySaveText, "Änderungen in Textdatei speichern?");
ZV_RESTEXT(rsSqlQuerySaveBtn, "&Speichern");
ZV_RESTEXT(rsSqlQueryDontSaveBtn, "&Nicht speichern");
ZV_RESTEXT(rsSqlQueryCancelBtn, "Abbrechen");
ZV_RESTEXT(rsSqlQueryTempResult, "&Temporäre Ergebnismenge verwenden");
ZV_RESTEXT(rsSqlQueryNoDatabase, "Keine Datenbank geöffnet.");
ZV_RESTEXT(rsSqlQueryReadFailed, "Die Datei \"%s\" konnte nicht gelesen werden.");

// Help topics of the window's help menu.
inline constexpr int kSqlQueryHelpContext = 1553;
inline constexpr int kSqlQueryMacroHelpContext = 20201;
inline constexpr int kSqlQueryDBFieldsHelpContext = 8003;
inline constexpr int kSqlQueryDeniedHelpContext = 21;

// The first-line markers of a temporary result; a first line counts only when it equals one.
inline constexpr char16_t kSqlExecInArchiveMarker[] = u"/* ZE-IXA ExecSQL in Archive */";
inline constexpr char16_t kSqlUseApplDBMarker[] = u"/* Use ApplDB */";
// The marker that, at the very start of the first line and in administrator mode only, lets a
// statement run without the vetting: a brace, eight digits, a brace.
inline constexpr char16_t kSqlVettingSkipMarker[] = u"{40718253}";

// The web reference of the SQL language: admin.ini [SQL] ReferenceURL, this address when the
// key is missing.
inline constexpr char16_t kSqlReferenceDefaultUrl[] = u"https://en.wikibooks.org/wiki/Structured_Query_Language";
QString SqlReferenceUrl();

// Whether a statement typed by a user may run. For the archive the table check comes first
// (CheckSqlTableAccess with the protected table "docarch", and the main window's current table
// unless freeTables or the text begins with CREATE INDEX): its refusals are raised as EZeError.
// Then the keyword guard: a statement with DELETE, DROP, TRUNCATE, ALTER or REPLACE (destructive;
// not the function REPLACE(...)) or UPDATE (changing) as a word or as the whole of a quoted text
// is refused with "Verweigert" while an administrator password is required; otherwise it runs only after the warning is answered Yes and, when
// destructive, "ja" is typed in the confirmation (any case, nothing around it).
bool CheckSqlStatement(const QString& statement, TDatabaseCategory category, bool freeTables);

// The editor's lines of a new window: "SELECT * FROM " + the archive's current document table
// (documents) or "SELECT * FROM contact" (contacts), then the current search when not empty.
// Raises "TFormSqlQuery.ShowForm: invalid DatabaseCategory" for any other category.
QStringList SqlQueryStartLines(TDatabaseCategory category, const QString& documentTable, const QString& currSql);

// The text without its leading empty or blank lines.
QString WithoutLeadingBlankLines(const QString& text);

// The start folder of the file dialogs: the common files folder's "sql" folder, found without
// regard to case, else the common files folder itself; with trailing "/".
QString SqlQueryFolder(const QString& commonFilesPath);

// A query file's text and the encoding it was read in.
struct TSqlQueryFile {
    QString text;
    TTextEncoding encoding = TTextEncoding::Utf8;
};
// Reads a query file in the encoding DetectTextEncoding decides (by byte-order mark; without
// one, valid UTF-8 as UTF-8, else Windows-1252). Raises EZeError naming the file when it cannot
// be read.
TSqlQueryFile ReadSqlQueryFile(const QString& fileName);
// Writes the text in the encoding (a Windows-1252 text that does not fit goes as UTF-8 with
// byte-order mark), replacing the file only once the new contents are complete. Raises EZeError
// naming the file.
void WriteSqlQueryFile(const QString& fileName, const QString& text, TTextEncoding encoding);

// The databases the window runs statements on; none of them owned. Unset ones come from the
// central data module.
struct TSqlQueryDatabases {
    TArchiveDB* archive = nullptr;
    TContactDB* contactDB = nullptr;
    TApplDatabase* applDB = nullptr;
};
TSqlQueryDatabases ModuleSqlQueryDatabases();

// What the window does with its text, without the window.
class TSqlQueryRunner {
public:
    explicit TSqlQueryRunner(TSqlQueryDatabases databases = ModuleSqlQueryDatabases());

    TDatabaseCategory FDatabaseCategory = dbcatDocument;
    // The query file's name without folder ("unbenannt" while none) and its folder.
    QString FFileName;
    QString FFilePath;

    const TSqlQueryDatabases& Databases() const { return m_db; }

    // The document table shown by the archive; empty without one.
    QString DocumentTable() const;

    // Runs the text as the main grid's search. In administrator mode a leading vetting-skip
    // marker is taken off and the vetting skipped; otherwise the vetting must pass. For the
    // archive the macros in braces are expanded first: the vetting judges the expanded text,
    // which then runs without a second expansion. Returns whether it ran; the grid information
    // then names the query file. A search the archive could not open (it showed the error and
    // reopened the last search) did not run. Raises the vetting's refusals, the engines' errors
    // and "TFormSqlQuery.ExecuteSQL: invalid DatabaseCategory".
    bool ExecuteSQL(const QString& text);

    // Runs the text as a temporary result: the ExecSQL marker asks and runs the rest as a
    // command on the archive, vetted as a statement of the archive; otherwise a query on the
    // application database (its marker), the archive or the contact database, shown read-only
    // in the table viewer with `caption`, or "Fertig" without a result set. Returns whether a
    // statement ran.
    bool ExecuteTempQuery(const QString& text, QWidget* parent, const QString& caption);

    // Runs the text as a command on the application database (administrator mode only; the
    // keyword guard only), then "Starten Sie das Programm bitte neu.". Returns whether it ran.
    bool ExecuteApplDB(const QString& text);

    // The SQL text of the archive's document query or of the contact query.
    QString ActiveQuerySql() const;

private:
    // Whether the text may run: in administrator mode a leading skip marker is taken off the
    // text and the vetting skipped; then `expand`, when given, rewrites the text; otherwise
    // CheckSqlStatement decides on the text as it then stands.
    bool vetted(QString& text, bool freeTables, const std::function<void(QString&)>& expand = {}) const;

    TSqlQueryDatabases m_db;
};

// The save question: true when there is nothing to save (not modified, or blank); otherwise
// "Speichern?": Abbrechen gives false, "&Speichern" calls save and gives true, "&Nicht speichern"
// gives true.
bool QuerySaveChanges(QWidget* owner, bool modified, const QString& text, const std::function<void()>& save);

}  // namespace zv
