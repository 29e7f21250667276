/*
 * Turns a data source into the texts of the grid's information line and into its caption, table
 * name and key field. ComposeMainGridInfo picks the words and the count by source, adds the full
 * count and a link to the other document table where they apply, and builds two results side by
 * side: escaped rich text to show, and a search hint written back into the caller's TMainGridInfo.
 * The counts must already stand in that structure, since nothing here queries a database.
 */
#include "mainwindow/shell/main_grid_info.h"

#include "foundation/text_helpers.h"

namespace zv {

bool DebugMode = false;

namespace {

// Holds pointers rather than texts, so that a null caption can mark a source that has no
// information line.
struct TSourceTexts {
    const ResText* caption;
    const ResText* singular;
    const ResText* plural;
};

// Archive and trash have captions of their own but count with the same words as the active
// documents. The longer "archived" and "active" wordings serve only the link to the other table.
TSourceTexts sourceTexts(TZeMainDatasource source)
{
    switch (source) {
    case zedsDoc:
        return {&rsGridInfoDocTable, &rsGridInfoDocSingular, &rsGridInfoDocPlural};
    case zedsArch:
        return {&rsGridInfoArchTable, &rsGridInfoDocSingular, &rsGridInfoDocPlural};
    case zedsTodo:
        return {&rsGridInfoScheduler, &rsGridInfoTodoSingular, &rsGridInfoTodoPlural};
    case zedsCont:
        return {&rsGridInfoContactTable, &rsGridInfoContactSingular, &rsGridInfoContactPlural};
    case zedsTrash:
        return {&rsGridInfoTrash, &rsGridInfoDocSingular, &rsGridInfoDocPlural};
    case zedsNone:
        break;
    }
    return {nullptr, nullptr, nullptr};
}

int shownCount(const TMainGridInfo& info, TZeMainDatasource source)
{
    switch (source) {
    case zedsDoc:
        return info.RecordCountDoc;
    case zedsArch:
        return info.RecordCountArch;
    case zedsTodo:
        return info.RecordCountTodo;
    case zedsCont:
        return info.RecordCountContact;
    case zedsTrash:
        return info.RecordCountTrash;
    case zedsNone:
        break;
    }
    return 0;
}

QString countText(qint64 count, const ResText& singular, const ResText& plural)
{
    return FormatCountText(count, LoadResString(singular), LoadResString(plural));
}

}  // namespace

TGridInfoLine ComposeMainGridInfo(TMainGridInfo& info, const TGridInfoInputs& inputs)
{
    TGridInfoLine result;
    const TSourceTexts texts = sourceTexts(inputs.source);
    // Leaving here, before anything is written to `info`, is what keeps the earlier
    // StoredSearchHint for zedsNone.
    if (!texts.caption)
        return result;
    result.changed = true;

    // The trash counts as a document source too: it shows the document search text and may show
    // the full count, but it gets no link to another table.
    const bool documents = inputs.source == zedsDoc || inputs.source == zedsArch || inputs.source == zedsTrash;
    QString searchText;
    if (documents)
        searchText = info.SearchInfoDoc;
    else if (inputs.source == zedsCont)
        searchText = info.SearchInfoContact;

    // The line is rich text: what it shows of the search and the counts is escaped there, the
    // stored hint keeps the texts as they are.
    QString count;
    QString storedCount;
    QString link;
    if (inputs.showDocCount) {
        storedCount = countText(shownCount(info, inputs.source), *texts.singular, *texts.plural);
        // Escaped before the full count is put round it. Escaping afterwards would turn the
        // pattern's own link into visible tags.
        count = storedCount.toHtmlEscaped();
        // Zero is a valid full count; only a negative value means that there is none to show.
        if (documents && info.RealRecordCountDocPrimary >= 0) {
            const QString fullCount = FormatThousands(info.RealRecordCountDocPrimary);
            count = SafeFormat(LoadResString(rsGridInfoFullCount), {count, fullCount});
            storedCount = SafeFormat(LoadResString(rsGridInfoFullCount), {storedCount, fullCount});
        }
        if (inputs.showDocCountAll) {
            QString title;
            QString target;
            QString otherCount;
            // Each of the two document tables links to the other, and only when that one has
            // records; otherwise `target` stays empty and no link is built.
            if (inputs.source == zedsDoc && info.RecordCountArch > 0) {
                title = LoadResString(rsGridInfoLinkArch);
                target = QStringLiteral("zedsArch");
                otherCount = countText(info.RecordCountArch, rsGridInfoArchSingular, rsGridInfoArchPlural);
            } else if (inputs.source == zedsArch && info.RecordCountDoc > 0) {
                title = LoadResString(rsGridInfoLinkDoc);
                target = QStringLiteral("zedsDoc");
                otherCount = countText(info.RecordCountDoc, rsGridInfoActiveSingular, rsGridInfoActivePlural);
            }
            if (!target.isEmpty()) {
                // The three texts go into one arg call, which fills all places in a single pass.
                // With chained calls a "%2" inside the title would be taken for a place to fill.
                link = QStringLiteral("(+<a title=\"%1\" href=\"%2\">%3</a>)")
                           .arg(title.toHtmlEscaped(), target, otherCount.toHtmlEscaped());
                // The label's hint explains the link to the other table only while the line has no
                // full-count link as well.
                if (info.RealRecordCountDocPrimary < 0)
                    result.hint = title;
            }
        }
    }

    // A real search text is set off by a comma, the "all" text and an empty one by a space alone:
    // "Dokumententabelle: Rechnung, 5 Dokumente, 2 markiert", but "Dokumententabelle: Suche alle 5
    // Dokumente, 2 markiert". The comparison uses the loaded text, so the search description must
    // come from the same resource to be recognised.
    const QString separator = !searchText.isEmpty() && searchText != LoadResString(rsGridInfoSearchAll)
                                  ? QStringLiteral(", ")
                                  : QStringLiteral(" ");
    const QString caption =
        LoadResString(*texts.caption) + QStringLiteral(": ") + searchText.toHtmlEscaped() + separator;
    const QString selected = SafeFormat(LoadResString(rsGridInfoSelected), {inputs.selected});
    if (inputs.showDocCount) {
        result.line = caption + count + QStringLiteral(", ") + selected + u' ' + link;
        info.StoredSearchHint = searchText + separator + storedCount;
    } else {
        result.line = caption + selected;
        // Without a count nothing follows the search text, so the hint drops the separator too.
        info.StoredSearchHint = searchText;
    }
    return result;
}

QString MainDatasourceCaption(TZeMainDatasource source)
{
    switch (source) {
    case zedsNone:
        return LoadResString(rsDatasourceNone);
    case zedsDoc:
        return LoadResString(rsDatasourceDoc);
    case zedsArch:
        return LoadResString(rsDatasourceArch);
    case zedsTodo:
        return LoadResString(rsDatasourceTodo);
    case zedsCont:
        return LoadResString(rsDatasourceContact);
    case zedsTrash:
        return LoadResString(rsDatasourceTrash);
    }
    // Reached only by a value that matches no case, such as a number cast to the enumeration.
    return {};
}

QString MainDatasourceTablename(TZeMainDatasource source)
{
    switch (source) {
    case zedsNone:
        return {};
    case zedsDoc:
        return QStringLiteral("document");
    case zedsArch:
        return QStringLiteral("docarch");
    case zedsTodo:
        return QStringLiteral("scheduler");
    case zedsCont:
        return QStringLiteral("contact");
    case zedsTrash:
        return QStringLiteral("doctrash");
    }
    return {};
}

QString MainDatasourceKeyField(TZeMainDatasource source)
{
    switch (source) {
    case zedsNone:
        return {};
    case zedsDoc:
    case zedsArch:
    case zedsTrash:
        return QStringLiteral("docid");
    case zedsTodo:
        return QStringLiteral("rowguid");
    case zedsCont:
        return QStringLiteral("contactguid");
    }
    return {};
}

QString ShortenTextMiddle(const QString& text, int maxLength)
{
    // The lower bound keeps the head at five characters or more. With maxLength 12, a text of 20
    // gives 7 + 2 + 3 = 12 characters; with maxLength 4 the length becomes 10, made of 5 + 2 + 3.
    const int length = std::max(maxLength, 10);
    if (text.size() <= length)
        return text;
    return text.left(length - 5) + QStringLiteral("..") + text.right(3);
}

}  // namespace zv
