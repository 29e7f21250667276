// The directory watch pages of the options dialog: the watched folder and the tree of its
// watched subfolders.

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeView>

#include "foundation/exceptions.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/folder_dialog.h"
#include "options/form_options.h"

namespace zv {

namespace {

// Keeps the choice of the watched folder and its tree of subfolders in the dialog's model, with
// the widgets following it. setupDirWatchPages has to run first, because it creates the tree
// object that the other methods use without a null test and installs the handlers for showing the
// two pages. A changed folder does not fill the tree at once: it sets TvwpMustUpdate in the model,
// and the tree is filled when the subfolders page is shown or the subfolder box is clicked while
// the tree is in use.
ZV_RESTEXT(rsOptChooseFolder, "%s wählen");
ZV_RESTEXT(rsOptWatchedFolderHint, "Überwachtes Verzeichnis");
ZV_RESTEXT(rsOptWatchedPathHint, "Markieren Sie die zu überwachenden Verzeichnisse");

constexpr int kHelpWatchedPathTree = 4404;

const QString kTreeName = QStringLiteral("TreeViewWatchedPath");
const QString kEditName = QStringLiteral("EditDWPath");

}  // namespace

void TFormOptions::setupDirWatchPages()
{
    m_watchedPathTree = std::make_unique<TWatchedPathTree>(m_model);
    if (auto* view = findChild<QTreeView*>(kTreeName)) {
        view->setModel(m_watchedPathTree->ItemModel());
        view->setHeaderHidden(true);
        view->setToolTip(LoadResString(rsOptWatchedPathHint));
        SetHelpContext(view, kHelpWatchedPathTree);
        // Also runs for the root, which FillWatchedPathTree expands from code, so the first level
        // takes the same path as a node the user opens.
        connect(view, &QTreeView::expanded, this, CaughtSlot([this](const QModelIndex& index) {
                    m_watchedPathTree->TreeViewWatchedPathExpanding(
                        m_watchedPathTree->ItemModel()->itemFromIndex(index));
                }));
    }
    // The tree shows only once its page finds it in use.
    m_model.SetVisible(kTreeName, false);
    if (auto* edit = findChild<QLineEdit*>(kEditName)) {
        edit->setToolTip(LoadResString(rsOptWatchedFolderHint));
        QAction* button = edit->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
        button->setObjectName(QStringLiteral("EditDWPathButton"));
        button->setToolTip(LoadResString(rsOptWatchedFolderHint));
        connect(button, &QAction::triggered, this, CaughtSlot([this] { EditDWPathPropertiesButtonClick(); }));
    }
    PageOnShow[FindPageIndex(QStringLiteral("TabSh9DirWatch"))] = [this] { TabSh9DirWatchShow(); };
    PageOnShow[FindPageIndex(QStringLiteral("TabSh9aDirWatchNT"))] = [this] { TabSh9aDirWatchNTShow(); };
}

void TFormOptions::DirWatchEnableControls()
{
    const bool on = m_model.Bool(QStringLiteral("CBDirWatch"));
    for (const char* name : {"RBtnDWPathPersonal", "RBtnDWPath", "CBWatchSubtrees", "CBDirwatchOnlyForMe"})
        m_model.SetEnabled(QLatin1String(name), on);
    // The folder button sits inside the edit and follows it.
    m_model.SetEnabled(kEditName, on && m_model.Bool(QStringLiteral("RBtnDWPath")));
    m_model.TvwpMustUpdate = true;
}

void TFormOptions::EditDWPathChange()
{
    m_model.TvwpMustUpdate = true;
}

void TFormOptions::EditDWPathPropertiesButtonClick()
{
    auto* edit = findChild<QLineEdit*>(kEditName);
    if (!edit)
        return;
    const QString title = SafeFormat(LoadResString(rsOptChooseFolder), {UpperFirstChar(LoadResString(rsOptWatchedFolder))});
    const QString folder = SelectFolder(title, edit->text());
    // A cancelled dialog gives an empty folder; that and a path that is no existing directory
    // leave the edit and the model as they were.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    edit->setText(WithTrailingSlash(folder));
    // Has to follow setText, which resets the line edit's modified flag.
    edit->setModified(true);
    // The tree is filled from the model's text, not from the widget, so the new folder must be in
    // the model before the next fill.
    m_model.SetText(kEditName, edit->text());
    m_model.SetModified(kEditName, true);
    EditDWPathChange();
}

bool TFormOptions::UseWatchedPathTree() const
{
    return zv::UseWatchedPathTree(m_model);
}

void TFormOptions::CBWatchSubtreesClick()
{
    // Visibility is tested before it is set below: a tree already showing is not refilled by this
    // click, and one that is not in use is only hidden.
    if (m_model.TvwpMustUpdate && !m_model.Visible(kTreeName) && UseWatchedPathTree())
        FillWatchedPathTree();
    m_model.SetVisible(kTreeName, UseWatchedPathTree());
    DirWatchEnableControls();
}

void TFormOptions::TabSh9DirWatchShow()
{
    // One value drives the page, the read-only note and the header, so the note shows exactly when
    // the page is locked.
    const bool editable = ImportListsEmpty();
    Pages[FindPageIndex(QStringLiteral("TabSh9DirWatch"))]->setEnabled(editable);
    m_model.SetVisible(QStringLiteral("LabelDwOptReadonly"), !editable);
    m_model.SetVisible(QStringLiteral("Btn9GlobalOpt"), editable);
    // The note and the header are shown by the page itself, not by the control states.
    if (auto* label = findChild<QWidget*>(QStringLiteral("LabelDwOptReadonly")))
        label->setVisible(!editable);
    if (auto* header = findChild<QWidget*>(QStringLiteral("Groupheader9GlobalOpt")))
        header->setVisible(editable);
    applyControlStates();
}

void TFormOptions::TabSh9aDirWatchNTShow()
{
    if (UseWatchedPathTree()) {
        m_model.SetVisible(kTreeName, true);
        // Building the tree gives every node its state and so marks the tree as edited; what
        // the user checked before is still to be stored.
        const bool edited = m_model.TvwpModified;
        // An unmarked tree is kept as it is, which saves reading the folders again on each
        // showing.
        if (m_model.TvwpMustUpdate)
            FillWatchedPathTree();
        m_model.TvwpModified = edited;
    } else {
        m_model.SetVisible(kTreeName, false);
    }
    applyControlStates();
}

void TFormOptions::CleanDirWatchList()
{
    // Without a configuration the list is cleaned against an empty path.
    CleanWatchedFolderList(m_model.FDirWatchDirList, m_context.config ? m_context.config->DwPathCmd : QString(), this);
}

void TFormOptions::FillWatchedPathTree()
{
    // The root may be null, in which case nothing is expanded.
    QStandardItem* root = m_watchedPathTree->FillWatchedPathTree(m_model.Text(kEditName));
    if (auto* view = findChild<QTreeView*>(kTreeName); view && root)
        view->expand(root->index());
}

}  // namespace zv
