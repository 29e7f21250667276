#pragma once

#include <functional>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include "database/dataaccess/data_types.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rserrTodoParamMissing, "Der Befehl zum Anlegen einer Aufgabe hat zu wenige Parameter (Parameter %d fehlt).");
ZV_RESTEXT(rserrTodoNoInteger, "\"%s\" ist keine gültige ganze Zahl.");
ZV_RESTEXT(rserrTodoNoNumber, "\"%s\" ist keine gültige Zahl.");
ZV_RESTEXT(rserrTodoNoDateTime, "\"%s\" ist keine gültige Angabe von Datum und Uhrzeit.");
ZV_RESTEXT(rserrTodoNoGuid, "\"%s\" ist keine gültige GUID.");

// Sizes of scheduler columns that to-dos fill.
inline constexpr int kTodoCaptionSize = 80;
inline constexpr int kTodoMessageSize = 250;

// The "options" flag of an entry with a reminder.
inline constexpr int kTodoOptionReminder = 4;

// Defaults of a new resource row.
inline constexpr int kResourceDefaultColor = 536870912;  // $20000000: the default colour
inline constexpr int kResourceDefaultImageIdx = -1;
inline constexpr int kResourceDefaultWorkDays = 62;  // bit 0 Sunday .. bit 6 Saturday: Monday to Friday
inline constexpr int kResourceWorkStartHour = 8;
inline constexpr int kResourceWorkFinishHour = 17;

// Markers a macro writes for the braces of a GUID and for a comma inside a parameter.
inline constexpr char kMacroBraceBegin[] = "ZIZedVarBraceBegin";
inline constexpr char kMacroBraceEnd[] = "ZIZedVarBraceEnd";
inline constexpr char kMacroComma[] = "ZIZedVarComma";

// The stored form of a resource id in scheduler.resourceguid: the braced GUID text in UTF-8.
QByteArray ResourceIdToStored(const QUuid& resourceGuid);

// The resource GUID of a stored resource id; the null GUID when the value holds none.
QUuid ResourceIdFromStored(const QByteArray& stored);

// The arguments of one to-do, as AddTodo takes them.
struct TTodoArgs {
    QUuid dbGuid;
    QUuid fkGuid;
    QUuid rowGuid;
    TDatabaseCategory category = dbcatNone;
    QString caption;
    QString message;
    QString userName;
    int labelColor = -1;
    int duration = 10;  // minutes
    QDateTime start;
    QDateTime reminderDate;
    QDateTime createDate;
    bool reminder = false;
};

// The column values of a new scheduler row that follow from the arguments.
struct TTodoRowValues {
    QString caption;     // trimmed, at most 80 characters
    QVariant labelColor; // null when the colour is below 0
    QVariant message;    // null when empty, else at most 250 characters
    QDateTime finish;    // start plus the duration
    int options = 0;     // 4 with a reminder
    int reminderMinutes = 0;  // whole minutes between start and reminder, without sign
};

// The derived column values of a to-do.
TTodoRowValues TodoRowValues(const TTodoArgs& args);

class TFDConnection;

// The statements below run on the application database's connection; GUIDs are bound as text
// typed by the database's GUID column type (guidType). Database errors are raised.

// Number of scheduler entries of a record, finished or not.
int CountTodos(TFDConnection& connection, TFieldType guidType, const QUuid& dbGuid, const QUuid& fkGuid);

// Deletes every scheduler entry of a record; returns the number deleted.
int DeleteTodosOf(TFDConnection& connection, TFieldType guidType, const QUuid& dbGuid, const QUuid& fkGuid);

// The GUID of the user's resource row (user names equal without case); without one, a new row with
// the defaults is inserted when `create`, else the null GUID is returned.
QUuid FindOrAddUserResource(TFDConnection& connection, TFieldType guidType, const QString& userName, bool create);

// Inserts one scheduler entry of the arguments for the resource.
void InsertTodo(TFDConnection& connection, TFieldType guidType, const TTodoArgs& args, const QUuid& resourceGuid);

// What reading the macro command's arguments needs from the open databases.
struct TTodoParamContext {
    QUuid archiveGuid;  // GUID of the open archive (null when none)
    QUuid contactGuid;  // GUID of the open contact database (null when none)
    // The registered category text of a database GUID ("dbcategory" of dblist; empty when the
    // GUID is not registered).
    std::function<QString(const QUuid&)> registeredCategory;
    QDateTime now;
};

// The to-do the macro command's arguments describe (item 0 the command name). Both layouts
// are understood: the current one (item 1 "2", "3" or a braced GUID) and the old one. Raises
// EZeError when a required item is missing or a number, GUID or reminder time is unreadable;
// an unreadable start gives the time `now`. The row GUID is left null.
TTodoArgs ParseTodoParams(const QStringList& params, const TTodoParamContext& context);

// A date and time as the user writes them: day, month and year (one- or two-digit day and
// month, two- or four-digit year, separated by ".", "/" or "-"), optionally followed by hours
// and minutes (and seconds). False for any other text.
bool ReadLocalDateTime(const QString& text, QDateTime& value);

}  // namespace zv
