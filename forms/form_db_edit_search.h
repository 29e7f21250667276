#pragma once

// The two modes of the properties dialog that use its field panels as a form of values rather
// than a document: the extended search turns the entered values into a WHERE text, and field
// replacement writes them into every document selected in the main window's grid. In both the
// dialog is bound to the field-template row of the mode ("SEARCHEX" or "REPLACE"); the
// template-only columns of that row are never values.
//
// Thread rule: main thread only.

#include <functional>

#include <QString>
#include <QStringList>

#include "forms/sql_query_window.h"
#include "foundation/res_text.h"

class QWidget;

namespace zv {

class TApplDatabase;
class TArchiveDB;
class TDataSet;

ZV_RESTEXT(rsReplaceFileNameQuestion, "Sie versuchen den Dateinamen aller markierten Dokumente zu ändern!");
ZV_RESTEXT(rsReplaceContinueAnyway, "Möchten Sie trotzdem fortfahren?");
ZV_RESTEXT(rsReplaceFilePathTip, "(Tipp: Siehe auch Funktion \"Dateipfade ändern\")");
ZV_RESTEXT(rsReplaceDeniedTitle, "Verweigert");
ZV_RESTEXT(rsReplaceAdminNeeded, "Für diese Funktion benötigen Sie Administrator-Rechte.");
ZV_RESTEXT(rsReplaceNoChanges, "Es werden keine Änderungen durchgeführt.");
ZV_RESTEXT(rsReplaceConfirm, "Folgende Daten von %d Datensätzen werden geändert:");
ZV_RESTEXT(rsReplaceProgressCaption, "Felder ersetzen");
ZV_RESTEXT(rsReplaceDoneTitle, "fertig");
ZV_RESTEXT(rsReplaceDone, "Ersetzungen durchgeführt. %d Datensätze wurden geändert.");
ZV_RESTEXT(rsReplaceUndoCaption, "Eigenschaften von %d Dokumenten ändern");
ZV_RESTEXT(rsReplaceProtocol, "Datensatz bearbeitet");
ZV_RESTEXT(rsReplaceUnknownError, "Unbekannter Fehler beim Ersetzen der Felder von Dokument %d.");
ZV_RESTEXT(rsClearEditsQuestion, "Alle Eingabefelder löschen?");

// The name under which the result message of a replacement can be switched off.
inline constexpr char kReplaceResultDialog[] = "TFormDBEdit.ReplaceFieldValues-Res";

// What search and replacement work on: the archive with its document query, the application
// database whose current document type answers the access-rights rule (may be null: no rule),
// the bound template row, and the window that owns the questions (the dialog). docTypeFound
// false: the document's type is missing from the application database, so the rule cannot be
// judged and the access rights are left alone.
struct TFieldValuesContext {
    TArchiveDB& archive;
    TApplDatabase* applDB = nullptr;
    TDataSet& values;
    QWidget* owner = nullptr;
    bool docTypeFound = true;
};

// The WHERE text of the extended search: "WHERE " and the archive's condition of every
// non-empty value (false Booleans ignored), joined by " AND "; empty when no value was entered.
// Every value is written into the text as the engine's literal. Raises what a condition raises
// (a value that does not fit its field).
QString SearchOthersCreateSqlWhere(TArchiveDB& archive, TDataSet& values);

// Writes the entered values into the current row of the archive's document query, which the
// caller has put into edit state (with checkOnly, only tests them): "<<LEER>>" (without case)
// empties a field, any other value is macro-expanded for this document; an equal value is left
// alone, and so is "accessrights" when the current document type does not allow editing rights
// and the value differs from the type's own. Returns the number of fields changed (or that would
// change); the caller writes one protocol entry "Datensatz bearbeitet" for each once the row is
// posted. Field errors pass on.
int ApplyReplaceValues(const TFieldValuesContext& context, bool checkOnly);

// The whole replacement over the rows selected in the main window's grid, with its questions,
// progress window and result message; returns mrOk when the dialog is to close, 0 when it stays
// open (a declined or refused question). A document's failure is counted, not raised; the undo
// entry of the changed documents goes to the archive's undo list. With an access-rights value
// the application database goes to each document's type for its rule and is back on its own
// type afterwards.
int ReplaceFieldValues(const TFieldValuesContext& context);

// "&Löschen": asks "Alle Eingabefelder löschen?" and, unless No, empties every value of the
// template row. Database errors pass on.
void ClearEditValues(TArchiveDB& archive, QWidget* owner);

// The window's lines for the search: "SELECT * FROM " + the archive's document table, and the
// WHERE text.
QStringList SqlQueryLines(TArchiveDB& archive, const QString& where);

}  // namespace zv
