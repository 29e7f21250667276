#pragma once

// The grid information line above the main grid (which table, which search, how many records,
// how many selected, links to the other document table and to the full count), the names and
// captions of the main data sources, and the middle-shortening of menu captions.
//
// Thread rule: main thread only.

#include <QString>

#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsGridInfoDocTable, "Dokumententabelle");
ZV_RESTEXT(rsGridInfoArchTable, "Archivtabelle");
ZV_RESTEXT(rsGridInfoScheduler, "Terminplaner");
ZV_RESTEXT(rsGridInfoContactTable, "Kontakttabelle");
ZV_RESTEXT(rsGridInfoTrash, "Papierkorb");
ZV_RESTEXT(rsGridInfoSearchAll, "Suche alle");
ZV_RESTEXT(rsGridInfoDocSingular, "%d Dokument");
ZV_RESTEXT(rsGridInfoDocPlural, "%d Dokumente");
ZV_RESTEXT(rsGridInfoArchSingular, "%d archiviertes Dokument");
ZV_RESTEXT(rsGridInfoArchPlural, "%d archivierte Dokumente");
ZV_RESTEXT(rsGridInfoActiveSingular, "%d aktives Dokument");
ZV_RESTEXT(rsGridInfoActivePlural, "%d aktive Dokumente");
ZV_RESTEXT(rsGridInfoTodoSingular, "%d Aufgabe");
ZV_RESTEXT(rsGridInfoTodoPlural, "%d Aufgaben");
ZV_RESTEXT(rsGridInfoContactSingular, "%d Kontakt");
ZV_RESTEXT(rsGridInfoContactPlural, "%d Kontakte");
ZV_RESTEXT(rsGridInfoLinkArch, "Suche in den archivierten (alten) Dokumenten");
ZV_RESTEXT(rsGridInfoLinkDoc, "Suche in den aktiven Dokumenten");
ZV_RESTEXT(rsGridInfoFullCount, "%s (von gesamt <a href=\"IgnoreMaxRecords\">%s</a>)");
ZV_RESTEXT(rsGridInfoSelected, "%d markiert");
ZV_RESTEXT(rsGridInfoCounting, "Ermittle Datensatzanzahl...");

ZV_RESTEXT(rsDatasourceNone, "Kein Archiv");
ZV_RESTEXT(rsDatasourceDoc, "Aktive Dokumente");
ZV_RESTEXT(rsDatasourceArch, "Archivierte Dokumente");
ZV_RESTEXT(rsDatasourceTodo, "Aufgaben");
ZV_RESTEXT(rsDatasourceContact, "Kontakte");
ZV_RESTEXT(rsDatasourceTrash, "Papierkorb");

// The developer's debug mode: the grid information line shows the SQL text of the query.
extern bool DebugMode;

// The description of the current searches and the record counts per data source.
struct TMainGridInfo {
    QString SearchInfoDoc;
    QString SearchInfoTodo;
    QString SearchInfoContact;
    // The search description plus record count as last shown; stored with the search history.
    QString StoredSearchHint;
    int RecordCountDoc = 0;
    int RecordCountArch = 0;
    int RecordCountTodo = 0;
    int RecordCountContact = 0;
    int RecordCountTrash = 0;
    // The full count of the shown document table when the fetch limit was reached; -1 otherwise.
    int RealRecordCountDocPrimary = -1;
};

// What the information line shows for a data source.
struct TGridInfoInputs {
    TZeMainDatasource source = zedsNone;
    bool showDocCount = true;
    bool showDocCountAll = true;
    int selected = 0;  // selected data rows (to-dos: selected events)
};

struct TGridInfoLine {
    bool changed = false;  // false for zedsNone: the label keeps its text
    QString line;          // rich text with the links "zedsArch", "zedsDoc" and "IgnoreMaxRecords"
    QString hint;          // the label's hint
};

// Composes the line from the counts and search texts of `info` and sets its StoredSearchHint
// (unchanged for zedsNone).
TGridInfoLine ComposeMainGridInfo(TMainGridInfo& info, const TGridInfoInputs& inputs);

// The display caption of a data source ("Kein Archiv", "Aktive Dokumente", ...); empty for a
// value outside the enumeration.
QString MainDatasourceCaption(TZeMainDatasource source);

// The table a data source shows: "document", "docarch", "scheduler", "contact", "doctrash";
// empty for zedsNone.
QString MainDatasourceTablename(TZeMainDatasource source);

// The key field of a data source when the grid names none (or several where one is asked for):
// "docid" for documents, archive and trash, "rowguid" for to-dos, "contactguid" for contacts;
// empty for zedsNone.
QString MainDatasourceKeyField(TZeMainDatasource source);

// `text` shortened in its middle to `maxLength` characters (at least 10): the first
// maxLength - 5 characters, "..", the last three; a text that fits stays as it is.
QString ShortenTextMiddle(const QString& text, int maxLength);

}  // namespace zv
