#pragma once

// The import of ACT! contact databases, without widgets: the ".pad" file that names the
// database, the connection to it on SQL Server, the source query (contacts joined with their
// addresses) and the details every imported contact takes over: e-mail addresses, phone
// numbers, history and notes as protocol entries of the contact, open activities as to-dos of
// the application database. The details work on any connection that holds the ACT! tables.
//
// Thread rule: main thread only (the connections live there, the questions are dialogs).

#include <functional>

#include <QDateTime>
#include <QString>

#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

class QWidget;

namespace zv {

class TContactDB;
class TDataSet;
class TFDConnection;
class TFDConnectionParams;
class TField;
struct TMappedImportRequest;

ZV_RESTEXT(rsActUnknownFormat, "unbekanntes Format");
ZV_RESTEXT(rsActEnterManually, ". Geben Sie die Verbindungsdaten bitte manuell ein.");
ZV_RESTEXT(rsActContactDatabase, "Kontaktdatenbank");
ZV_RESTEXT(rsActDatabase, "Datenbank");

// The source table and the source query of an ACT! database.
inline constexpr const char* kActContactTable = "TBL_CONTACT";
extern const char* const kActSourceQuery;
// The detail statements, each with the parameter "parGUID" (the contact's "CONTACTID").
extern const char* const kActEmailQuery;
extern const char* const kActPhoneQuery;
extern const char* const kActHistoryQuery;
extern const char* const kActNoteQuery;
extern const char* const kActActivityQuery;

// Server and database named by a ".pad" file.
struct TActPadInfo {
    bool Read = false;  // the file was read as XML
    QString Server;     // "." given as "localhost"
    QString Database;
};

// Reads the ".pad" file: its top-level element "ACTDatabase" (local name, any case) gives
// "name" and "host". No external entity is resolved. Read false (and both empty) when the file
// cannot be read or is no such XML document.
TActPadInfo ReadActPadFile(const QString& fileName);

// The connection parameters of the ACT! database: driver "MSSQL", schema "dbo", the
// operating-system login and several open result sets.
void SetActConnectionParams(TFDConnectionParams& params, const QString& server, const QString& database);

// How the user confirms server and database (caption, the two labels, the values to edit);
// false: cancelled. Empty: the input dialog of admin/import/act_connect_dialog.h.
using TActConnectionQuery = std::function<bool(const QString& caption, const QString& serverLabel,
                                               const QString& databaseLabel, QString& server, QString& database)>;
TActConnectionQuery InstallActConnectionQuery(TActConnectionQuery query);

// Prepares `connection` for the ".pad" file: reads it (the warning "Unbekanntes Format. Geben
// Sie die Verbindungsdaten bitte manuell ein." when it cannot), lets the user confirm server and
// database in "ACT! Kontaktdatenbank" and sets the parameters. False when the user cancelled
// (the connection is then untouched). Does not connect.
bool PrepareActConnection(TFDConnection& connection, const QString& padFileName, QWidget* owner);

// The protocol kind of an ACT! history type.
TJournalType ActHistoryJournalType(int historyTypeId);
// The label colour of an activity (Windows form 0x00BBGGRR), -1 for none.
int ActActivityColor(int activityTypeId, int priorityId);
// An ACT! time field (UTC without zone) as a UTC date-time, taken from its stored date and time
// so that no local clock change alters or loses it; invalid when empty.
QDateTime ActUtcTime(const TField& field);

// Completes the appended contact record from the current ACT! source record and posts it, then
// writes its history and notes as protocol entries and its open activities as to-dos of the
// contact database's application database. Errors pass on; after the post the contact stays
// posted with what was taken over until then.
void ImportActContactDetails(TDataSet& source, TDataSet& contact, TFDConnection& actConnection,
                             TContactDB& contacts);

// Lets the mapped-table import of the request take over the ACT! details of every contact.
void SetActContactDetails(TMappedImportRequest& request, TFDConnection& actConnection);

}  // namespace zv
