/*
 * Builds the UNION statement that lists combined documents from both document tables, decides how
 * the grid looks in a combination mode, and searches an open dataset for a link name. The two
 * statement functions fill one shared pattern and differ in the conditions put into its halves;
 * the values travel beside the SQL text, paired with the parameter names by index. The search
 * works by moving the dataset's own cursor, so its result is the row it stops on.
 */
#include "forms/frame_combine_grid_rules.h"

#include <QScopeGuard>

#include "database/dataaccess/dataset.h"
#include "foundation/text_helpers.h"

namespace zv {

namespace {

// Both document tables joined to "doccombin"; %7:s narrows the rows (empty for all links).
constexpr char kStatementPattern[] =
    "SELECT %0:s.%3:s,%0:s.%4:s,%0:s.%5:s,%2:s.%6:s FROM %0:s, %2:s  WHERE (%0:s.%3:s = %2:s.%3:s) %7:s "
    "UNION SELECT %1:s.%3:s,%1:s.%4:s,%1:s.%5:s,%2:s.%6:s FROM %1:s, %2:s  WHERE (%1:s.%3:s = %2:s.%3:s) %8:s";

// " AND (doccombin.linkid = :p0)" or " AND (doccombin.linkid IN (:p0,:p1))" with the names
// `prefix` + index; the values go to the statement.
QString linkCondition(const QStringList& linkNames, const QString& prefix, TCombineGridStatement& statement)
{
    // An empty list becomes one empty name so that a condition is still written; without it the
    // statement would list all links.
    const QStringList names = linkNames.isEmpty() ? QStringList{QString()} : linkNames;
    QStringList placeholders;
    for (int i = 0; i < names.size(); ++i) {
        const QString param = prefix + QString::number(i);
        // Placeholder, name and value are appended in step, and the statement's lists grow over
        // both calls. For the names X and Y they end as parLinkA0, parLinkA1, parLinkB0, parLinkB1
        // with the values X, Y, X, Y.
        placeholders << u':' + param;
        statement.paramNames << param;
        statement.paramValues << names.at(i);
    }
    const QString condition = placeholders.size() == 1
        ? QStringLiteral("doccombin.linkid = ") + placeholders.first()
        : QStringLiteral("doccombin.linkid IN (") + placeholders.join(u',') + u')';
    return QStringLiteral(" AND (") + condition + u')';
}

QString statementText(const QString& first, const QString& second)
{
    // The list fills %0 to %8 by position: `first` narrows the "document" half, `second` the
    // "docarch" half.
    return SafeFormat(QLatin1String(kStatementPattern),
                      {QStringLiteral("document"), QStringLiteral("docarch"), QStringLiteral("doccombin"),
                       QStringLiteral("docid"), QStringLiteral("docno"), QStringLiteral("name"),
                       QStringLiteral("linkid"), first, second});
}

}  // namespace

TCombineGridStatement CombineGridAllLinksStatement()
{
    TCombineGridStatement statement;
    statement.sql = statementText(QString(), QString());
    return statement;
}

TCombineGridStatement CombineGridSelectedLinksStatement(const QStringList& linkNames)
{
    TCombineGridStatement statement;
    const QString first = linkCondition(linkNames, QStringLiteral("parLinkA"), statement);
    const QString second = linkCondition(linkNames, QStringLiteral("parLinkB"), statement);
    statement.sql = statementText(first, second);
    return statement;
}

TCombineGridView CombineGridViewFor(TEditDocCombinationMode mode, int docCount, int linkCount)
{
    switch (mode) {
    case edcmNone:
    case edcmUnlink:
        return {true, TCombineGridTab::SelectedDocs, false};
    case edcmAddToNew:
        return {false, std::nullopt, std::nullopt};
    case edcmAddToExisting:
        // One document with three links, or four documents with none, get the all-links tab
        // without a tab row; four documents with two links keep the current tab and see the row.
        if (docCount == 1 || linkCount == 0)
            return {true, TCombineGridTab::AllDocs, false};
        return {true, std::nullopt, true};
    }
    // Reached only by a value outside the enumeration: the grid is visible, tab and tab row stay
    // unchanged.
    return {};
}

bool LocateCombinationIn(TDataSet& dataSet, const QString& linkField, const QString& idField, const QString& part,
                         bool startAtFirst)
{
    if (!dataSet.Active() || dataSet.IsEmpty())
        return false;
    dataSet.DisableControls();
    // The guard enables the controls again on each way out, an exception included.
    const auto enable = qScopeGuard([&dataSet] { dataSet.EnableControls(); });
    const TBookmark start = dataSet.GetBookmark();
    TField& link = dataSet.FieldByName(linkField);
    TField& id = dataSet.FieldByName(idField);
    // Copies of the starting row's values; `link` and `id` themselves read whichever row is
    // current.
    const QString startLink = link.AsString();
    const QString startID = id.AsString();
    const auto matches = [&] { return link.AsString().contains(part, Qt::CaseInsensitive); };

    if (startAtFirst) {
        for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
            if (matches())
                return true;
    } else {
        // Started on row 2 of 3, the search visits 3, 1, 2. With a single row, First() returns to
        // it and it is tested once.
        const auto advance = [&dataSet] {
            dataSet.Next();
            if (dataSet.Eof())
                dataSet.First();
        };
        advance();
        for (;;) {
            // The starting row itself may be the only match: it is found again after the wrap.
            if (matches())
                return true;
            if (link.AsString() == startLink && id.AsString() == startID)
                break;
            advance();
        }
    }
    // Reached only without a match; a match returns earlier and leaves the cursor on its row.
    dataSet.GotoBookmark(start);
    return false;
}

}  // namespace zv
