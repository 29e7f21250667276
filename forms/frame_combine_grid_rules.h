#pragma once

// The decisions of the combination grid frame, without widgets: the statement that lists the
// links of given documents (or of all documents) in "document" and "docarch", what each
// combination mode shows, and the search for a link name in a listed dataset.
//
// Thread rule: any thread; the dataset functions on the dataset's thread.

#include <optional>

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace zv {

class TDataSet;

// What the frame does with the documents it was given.
enum TEditDocCombinationMode { edcmNone, edcmAddToNew, edcmAddToExisting, edcmUnlink };

// The two tabs of the grid.
enum class TCombineGridTab { SelectedDocs, AllDocs };

// The statement over both document tables and "doccombin": docid, docno, name and linkid of every
// combined document; with link names, only those of the links named, each bound as a parameter
// (parLinkA<n> in the first half of the UNION, parLinkB<n> in the second). No names: the links
// of the empty name, that is none.
struct TCombineGridStatement {
    QString sql;
    QStringList paramNames;
    QVariantList paramValues;
};
// All links of the archive.
TCombineGridStatement CombineGridAllLinksStatement();
// The links named.
TCombineGridStatement CombineGridSelectedLinksStatement(const QStringList& linkNames);

// What a mode makes of the grid: whether it is visible, the tab to activate (none: unchanged) and
// whether the tab row shows (none: unchanged). docCount is the number of documents worked on,
// linkCount the number of their link names.
struct TCombineGridView {
    bool gridVisible = true;
    std::optional<TCombineGridTab> activeTab;
    std::optional<bool> tabsVisible;
};
TCombineGridView CombineGridViewFor(TEditDocCombinationMode mode, int docCount, int linkCount);

// Moves the dataset to the next row whose link name contains `part` (without case): with
// startAtFirst from the first row to the last, otherwise from the row after the current one,
// wrapping to the first row and stopping when it comes back to the starting row (the same link
// name and docid). True and the dataset on the match; false and the dataset back on its row.
// The dataset's controls are disabled meanwhile. Database errors pass on.
bool LocateCombinationIn(TDataSet& dataSet, const QString& linkField, const QString& idField,
                         const QString& part, bool startAtFirst);

}  // namespace zv
