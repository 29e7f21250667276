// Covers mainwindow/shell/main_grid_info: the information line per data source as one table,
// the data sources' names, and the middle-shortening of captions.

#include <gtest/gtest.h>

#include "foundation/text_helpers.h"
#include "mainwindow/shell/main_grid_info.h"

namespace zv {
namespace {

TEST(MainGridInfo, LineAndStoredHintPerSourceAndCounts)
{
    const QString fullLink = QStringLiteral(" (von gesamt <a href=\"IgnoreMaxRecords\">%1</a>)");
    struct Case {
        TZeMainDatasource source;
        bool showCount;
        bool showAll;
        QString search;
        int doc;
        int arch;
        int real;  // full count, -1 without the fetch limit
        int selected;
        QString line;
        QString hint;
        QString stored;
    };
    const QString archLink =
        QStringLiteral("(+<a title=\"Suche in den archivierten (alten) Dokumenten\" href=\"zedsArch\">%1</a>)");
    const QString docLink = QStringLiteral("(+<a title=\"Suche in den aktiven Dokumenten\" href=\"zedsDoc\">%1</a>)");
    const Case cases[] = {
        {zedsDoc, true, true, "Titel = Rechnung", 1, 0, -1, 0,
         "Dokumententabelle: Titel = Rechnung, 1 Dokument, 0 markiert ", "", "Titel = Rechnung, 1 Dokument"},
        {zedsDoc, true, true, "Suche alle", 2, 1, -1, 2,
         "Dokumententabelle: Suche alle 2 Dokumente, 2 markiert " + archLink.arg("1 archiviertes Dokument"),
         "Suche in den archivierten (alten) Dokumenten", "Suche alle 2 Dokumente"},
        {zedsDoc, true, true, "", 0, 5, -1, 0,
         "Dokumententabelle:  0 Dokumente, 0 markiert " + archLink.arg("5 archivierte Dokumente"),
         "Suche in den archivierten (alten) Dokumenten", " 0 Dokumente"},
        // The fetch limit: the full count in thousands, and the hint stays empty.
        {zedsDoc, true, true, "Alle", 500, 3, 12345, 1,
         "Dokumententabelle: Alle, 500 Dokumente" + fullLink.arg(FormatThousands(12345)) + ", 1 markiert " +
             archLink.arg("3 archivierte Dokumente"),
         "", "Alle, 500 Dokumente" + fullLink.arg(FormatThousands(12345))},
        // Without the other table's count no link; without counts no counts at all.
        {zedsDoc, true, false, "Alle", 7, 3, -1, 0, "Dokumententabelle: Alle, 7 Dokumente, 0 markiert ", "",
         "Alle, 7 Dokumente"},
        {zedsDoc, false, true, "Alle", 7, 3, 900, 4, "Dokumententabelle: Alle, 4 markiert", "", "Alle"},
        {zedsArch, true, true, "Jahr = 2020", 1, 2, -1, 0,
         "Archivtabelle: Jahr = 2020, 2 Dokumente, 0 markiert " + docLink.arg("1 aktives Dokument"),
         "Suche in den aktiven Dokumenten", "Jahr = 2020, 2 Dokumente"},
        {zedsArch, true, true, "", 2, 1, -1, 0, "Archivtabelle:  1 Dokument, 0 markiert " + docLink.arg("2 aktive Dokumente"),
         "Suche in den aktiven Dokumenten", " 1 Dokument"},
        {zedsTrash, true, true, "Alle", 9, 9, 2000, 0,
         "Papierkorb: Alle, 4 Dokumente" + fullLink.arg(FormatThousands(2000)) + ", 0 markiert ", "",
         "Alle, 4 Dokumente" + fullLink.arg(FormatThousands(2000))},
        {zedsCont, true, true, "Name = Meier", 9, 9, 2000, 1, "Kontakttabelle: Name = Meier, 1 Kontakt, 1 markiert ", "",
         "Name = Meier, 1 Kontakt"},
        {zedsTodo, true, true, "ignoriert", 0, 0, -1, 0, "Terminplaner:  3 Aufgaben, 0 markiert ", "", " 3 Aufgaben"},
        // The search text is text, never markup, in the line; the stored hint keeps it as typed.
        {zedsDoc, true, false, "Firma = \"M<ller & Co\"", 1, 0, -1, 0,
         "Dokumententabelle: Firma = &quot;M&lt;ller &amp; Co&quot;, 1 Dokument, 0 markiert ", "",
         "Firma = \"M<ller & Co\", 1 Dokument"},
        {zedsCont, false, true, "<a href=\"zedsArch\">x</a>", 9, 9, -1, 0,
         "Kontakttabelle: &lt;a href=&quot;zedsArch&quot;&gt;x&lt;/a&gt;, 0 markiert", "", "<a href=\"zedsArch\">x</a>"},
    };
    for (const Case& c : cases) {
        TMainGridInfo info;
        info.SearchInfoDoc = c.search;
        info.SearchInfoContact = c.search;
        info.SearchInfoTodo = c.search;
        info.RecordCountDoc = c.doc;
        info.RecordCountArch = c.arch;
        info.RecordCountTrash = 4;
        info.RecordCountContact = 1;
        info.RecordCountTodo = 3;
        info.RealRecordCountDocPrimary = c.real;
        const TGridInfoLine line = ComposeMainGridInfo(info, {c.source, c.showCount, c.showAll, c.selected});
        EXPECT_TRUE(line.changed);
        EXPECT_EQ(line.line, c.line) << qPrintable(c.line);
        EXPECT_EQ(line.hint, c.hint) << qPrintable(c.line);
        EXPECT_EQ(info.StoredSearchHint, c.stored) << qPrintable(c.line);
    }

    TMainGridInfo info;
    info.StoredSearchHint = QStringLiteral("vorher");
    EXPECT_FALSE(ComposeMainGridInfo(info, {zedsNone, true, true, 0}).changed);
    EXPECT_EQ(info.StoredSearchHint, QStringLiteral("vorher"));
}

TEST(MainGridInfo, DataSourceNamesCaptionsAndKeys)
{
    struct Case {
        TZeMainDatasource source;
        const char* caption;
        const char* table;
        const char* key;
    };
    const Case cases[] = {
        {zedsNone, "Kein Archiv", "", ""},
        {zedsDoc, "Aktive Dokumente", "document", "docid"},
        {zedsArch, "Archivierte Dokumente", "docarch", "docid"},
        {zedsTodo, "Aufgaben", "scheduler", "rowguid"},
        {zedsCont, "Kontakte", "contact", "contactguid"},
        {zedsTrash, "Papierkorb", "doctrash", "docid"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MainDatasourceCaption(c.source), QString::fromUtf8(c.caption));
        EXPECT_EQ(MainDatasourceTablename(c.source), QString::fromUtf8(c.table));
        EXPECT_EQ(MainDatasourceKeyField(c.source), QString::fromUtf8(c.key));
    }
    EXPECT_EQ(MainDatasourceCaption(TZeMainDatasource(17)), QString());
}

TEST(MainGridInfo, ShortenTextMiddle)
{
    struct Case {
        const char* text;
        int maxLength;
        const char* expected;
    };
    const Case cases[] = {
        {"Rechnung_2024_01", 12, "Rechnun.._01"},
        {"Rechnung_2024", 13, "Rechnung_2024"},
        {"Rechnung_2024_", 13, "Rechnung..24_"},
        {"Kurz", 3, "Kurz"},
        {"ABCDEFGHIJK", 3, "ABCDE..IJK"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortenTextMiddle(QString::fromUtf8(c.text), c.maxLength), QString::fromUtf8(c.expected)) << c.text;
}

}  // namespace
}  // namespace zv
