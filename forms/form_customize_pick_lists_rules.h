#pragma once

// What the pick-list editor decides, without widgets: which actions are enabled, which list is
// the category list, what new, new sub-item and change work on, the duplicate test, the node
// selected after a delete, the formats a list is saved in, the used values still to add, and
// the texts of its messages.

#include <optional>

#include <QString>
#include <QStringList>

#include "forms/pick_tree_building.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

namespace zv {

class TPickItems;

ZV_RESTEXT(rsPickListsCaption, "Auswahllisten");
ZV_RESTEXT(rsPickListsDocuments, "Dokumente");
ZV_RESTEXT(rsPickListsContacts, "Kontakte");
ZV_RESTEXT(rsPickListsClosed, "geschlossen");
ZV_RESTEXT(rsPickListsEditList, "Liste \"%s\" bearbeiten");
ZV_RESTEXT(rsPickListsNoList, "keine Liste markiert");
ZV_RESTEXT(rsPickListsNewItem, "Neuer Eintrag");
ZV_RESTEXT(rsPickListsNewChildItem, "Neuer Untereintrag");
ZV_RESTEXT(rsPickListsChangeItem, "Eintrag ändern");
ZV_RESTEXT(rsPickListsExists, "\"%s\" ist bereits vorhanden.");
ZV_RESTEXT(rsPickListsMinimumPeriod, "Die Mindestaufbewahrungsfrist für \"%s\" beträgt %d Jahre.");
ZV_RESTEXT(rsPickListsDeleteQuestion, "\"%s\" löschen?");
ZV_RESTEXT(rsPickListsDeletePeriod, "%s löschen");
ZV_RESTEXT(rsPickListsPeriod, "Aufbewahrungsfrist");
ZV_RESTEXT(rsPickListsOverwrite, "Soll die Liste mit den Einträgen aus der Datei überschrieben werden?");
ZV_RESTEXT(rsPickListsAdded, "%d neue Einträge hinzugefügt.");
ZV_RESTEXT(rsPickListsAddQuestion, "%s hinzufügen");
ZV_RESTEXT(rsPickListsPeriods, "Aufbewahrungsfristen");
ZV_RESTEXT(rsPickListsAdminRights, "Zum Ändern dieser Einstellungen benötigen Sie Administrator-Rechte.");
ZV_RESTEXT(rsPickListsAdminMenu, "siehe Menü \"Datei | Optionen | Administrator\"");
ZV_RESTEXT(rsPickListsPrivacyAdmin, "Datenschutzbeauftragter");
ZV_RESTEXT(rsPickListsCloseUnsaved, "Die Änderungen konnten nicht gespeichert werden. Trotzdem schließen?");
ZV_RESTEXT(rsPickListsNoArchive, "var ArchiveDB not assigned");
ZV_RESTEXT(rsPickListsDeveloper, "Entwickler");
ZV_RESTEXT(rsPickListsFileFilter,
           "Auswahllisten (*.itm)|*.itm|Text (*.txt)|*.txt|Tree Nodes (*.tree.txt)|*.tree.txt||Alle Dateien (*.*)|*.*");

// Help topics of the editor.
inline constexpr int kHelpPickLists = 1904;
inline constexpr int kHelpPickListItems = 1906;
inline constexpr int kHelpPickListPeriods = 5916;
inline constexpr int kHelpPickListMinimum = 5917;

// Where a selectable list lives.
enum TSelectItemDataSource { sidsArchive, sidsContact, sidsTodo };

// The list kind of the main window's data source; none for zedsNone.
std::optional<TSelectItemDataSource> SelectItemSourceOf(TZeMainDatasource source);

// The state the enabling of the actions depends on.
struct TPickListsState {
    bool ItemsTreeEnabled = false;
    bool ListSelected = false;
    bool ItemSelected = false;
    TDbEditStyle Style = dbesEdit;
    bool Modified = false;  // a list or the retention periods changed
};

// The data source whose list the editor selects for its caller: the document list from the
// properties dialog ("FormDBEdit"), the contact list from the contact dialog ("FormContactEdit"),
// otherwise the main window's current data source.
TZeMainDatasource PickListsSourceForCaller(const QString& callerFormName, TZeMainDatasource current);

// Which actions are enabled.
struct TPickListsEnabling {
    bool NewItem = false;
    bool NewChildItem = false;
    bool EditItem = false;
    bool DeleteItem = false;
    bool LoadFromFile = false;
    bool InsertFromFile = false;
    bool AddExistingValues = false;
    bool SaveChanges = false;
};
TPickListsEnabling PickListsEnabling(const TPickListsState& state);

// The list is the category list: an archive list of the field "category" (without case) while
// the archive uses retention periods.
bool IsCategoryList(TSelectItemDataSource source, const QString& fieldName, bool useRetentionPeriods);

// What new, new sub-item and change work on.
enum class TPickEditMode { NewItem, NewChildItem, Change };
struct TPickEditTarget {
    QString Caption;     // of the item dialog
    QString OldText;     // empty for a new item
    QString ParentPath;  // with its trailing "\"; empty at the top level and in a flat list
};
// The target for the selected item's path (empty for none); in a flat list (not `treeList`) the
// whole line is the item's text, even with a "\" in it.
TPickEditTarget PickEditTargetOf(TPickEditMode mode, const QString& selectedPath, bool treeList);

// Whether the new path is refused as a duplicate: for a new item, and for a change whose text
// differs from the old one other than in letter case, when it is already a line (without case).
bool IsDuplicatePickItem(const TPickLines& lines, TPickEditMode mode, const QString& parentPath,
                         const QString& oldText, const QString& newText);

// The lines removed by deleting a path: the path and, in a tree list, every line below it.
QStringList LinesOfDeletedPath(const TPickLines& lines, const QString& path, bool treeList);

// The node to select after a delete: the one at the deleted node's former position, or the
// last one when that is past the end; -1 when no node is left.
int NodeAfterDelete(int formerPosition, int nodeCount);

// How a list is written to a file.
enum class TPickListFileKind { StoredItems, TreeNodes, Lines };
// ".itm" and ".bak" (without case) while extended items show: the stored lines; a name ending
// in ".tree.txt": the tab-indented node texts; anything else: the lines.
TPickListFileKind PickListFileKindOf(const QString& fileName, bool extendedItems);
// The tab-indented node texts of a tree, CR LF after each.
QString TreeNodesText(const TPickTree& tree);

// The used values not in the list yet: without empty and blank values and without values that
// are lines already (without case), sorted, each once.
QStringList UsedValuesToAdd(const QStringList& used, const TPickLines& lines);

// Replaces the field's list by the lines, each line's item copied (the field model changes its
// items in place, the tree keeps its own).
void CopyPickLinesToList(const TPickLines& lines, TPickItems& list);

// The text of the administrator protection: the rights needed, the menu to log in, and the
// data-protection officer when one is configured.
QString AdminProtectionText(const QString& privacyAdmin);

}  // namespace zv
