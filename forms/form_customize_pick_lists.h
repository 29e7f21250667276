#pragma once

// The pick-list editor: the dialog in which users keep the pick lists of the index fields of the
// open archive and contact database, and the retention periods of the document categories.

#include <functional>
#include <memory>
#include <vector>

#include <QDialog>
#include <QStringList>

#include "forms/form_customize_pick_lists_rules.h"
#include "foundation/ixa_types.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zv {

class TAdaptableDatabase;
class TApplDatabase;
class TArchiveDB;
class TContactDB;
class TFieldAttr;
class TFormEditPickItem;
class TZeTreeView;

// One selectable list: the data of one node of the list tree.
struct TSelectItemData {
    TSelectItemDataSource ItemSource = sidsArchive;
    QString FieldName;
    QString FileName;
    TFieldAttr* FieldAttr = nullptr;  // the field definition; its PickItems is the list
    int FieldSize = 0;                // the column's text size; 0 for none
};

// Asks for a file to load (save false) or to save to, starting in the folder; empty for cancel.
using TPickListFileChooser = std::function<QString(QWidget* parent, bool save, const QString& folder)>;

class TFormCustomizePickLists : public QDialog {
    Q_OBJECT
public:
    explicit TFormCustomizePickLists(QWidget* parent = nullptr);
    ~TFormCustomizePickLists() override;

    TArchiveDB* ArchiveDB = nullptr;
    TContactDB* ContactDB = nullptr;
    TApplDatabase* ApplDB = nullptr;
    TZeMainDatasource SelectList_Source = zedsNone;
    QString SelectList_FieldName;

    // Replaces the file dialogs (tests); returns the previous chooser. Empty restores the dialogs.
    static TPickListFileChooser InstallFileChooser(TPickListFileChooser chooser);

    // Stores the recognition phrases of a new or changed item in the archive's phrase index: a
    // new item's phrases when there are any; for a change the old path's phrases (and its
    // sub-paths' in a tree list) renamed to the new path first, then the phrases when they were
    // modified. Database errors pass on.
    static void UpdateRecognitionPhrases(TAdaptableDatabase& archiveDB, bool newListItem, bool treeList,
                                         const QString& fieldName, const QString& oldItem, const QString& newItem,
                                         bool recogModified, const QStringList& recogPhrases);

    // The list selected, or null.
    TSelectItemData* SelectedList() const;
    // Selects the list of the field (without case) of that kind; false when there is none.
    bool SelectList(TSelectItemDataSource source, const QString& fieldName);
    // The items tree.
    TZeTreeView* ItemsTree() const { return m_items; }
    // A list or the retention periods changed since the last save.
    bool IsModified() const { return m_isModified || m_periodsModified; }

    QAction* ActNewItem;
    QAction* ActNewChildItem;
    QAction* ActEditItem;
    QAction* ActDeleteItem;
    QAction* ActFullExpand;
    QAction* ActFullCollapse;
    QAction* ActLoadFromFile;
    QAction* ActInsertFromFile;
    QAction* ActAddExistingValues;
    QAction* ActSaveToFile;
    QAction* ActSaveChanges;
    QAction* ActShowRetentionPeriods;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs an action's work; an error reaches the user and the dialog stays open.
    void guarded(const std::function<void()>& work);
    void prepare();
    void buildListTree();
    void listSelected();
    void updateActions();
    bool categoryList() const;
    bool refusedByAdminProtection();
    void listChanged();
    // Rebuilds the items tree from its lines, keeping the open nodes open, or opening all of them
    // with TreeAutoExpand. Lines the tree cannot build leave it disabled, and the error passes on.
    void rebuildItems();
    void commitLines();
    void addModifiedList(TSelectItemData* list);
    void editItem(TPickEditMode mode);
    void deleteItem();
    void loadFromFile(const QString& chosen = {});
    void saveToFile(const QString& fileName);
    void insertFromFile();
    void addExistingValues();
    void showRetentionPeriods();
    void saveChanges();
    void selectPath(const QString& path);
    void newButtonClicked();

    bool m_firstShow = true;
    bool m_isModified = false;
    bool m_periodsModified = false;
    std::vector<TSelectItemData*> m_modifiedLists;
    std::vector<std::unique_ptr<TSelectItemData>> m_lists;
    std::unique_ptr<TFormEditPickItem> m_itemDialog;
    QTreeWidget* m_listTree;
    TZeTreeView* m_items;
    QLabel* m_itemsLabel;
    QPushButton* m_btnNew;
    QMenu* m_newMenu;
};

}  // namespace zv
