// The directory watch pages of the options dialog: the watched folder and the tree of its
// watched subfolders.

#include <QTreeWidget>

#include "options/form_options.h"

namespace zv {

void TFormOptions::DirWatchEnableControls()
{
    const bool on = m_model.Bool(QStringLiteral("CBDirWatch"));
    for (const char* name : {"RBtnDWPathPersonal", "RBtnDWPath", "CBWatchSubtrees", "CBDirwatchOnlyForMe"})
        m_model.SetEnabled(QLatin1String(name), on);
    m_model.SetEnabled(QStringLiteral("EditDWPath"), on && m_model.Bool(QStringLiteral("RBtnDWPath")));
    m_model.TvwpMustUpdate = true;
}

void TFormOptions::CleanDirWatchList()
{
    QStringList folders;
    for (const QString& folder : m_model.FDirWatchDirList) {
        if (!folder.trimmed().isEmpty() && !folders.contains(folder))
            folders << folder;
    }
    folders.sort();
    m_model.FDirWatchDirList = folders;
}

void TFormOptions::FillWatchedPathTree()
{
    auto* tree = findChild<QTreeWidget*>(QStringLiteral("TreeViewWatchedPath"));
    if (!tree)
        return;
    const QSignalBlocker block(tree);
    tree->clear();
    for (const QString& folder : m_model.List(QStringLiteral("TreeViewWatchedPath"))) {
        auto* item = new QTreeWidgetItem(tree, {folder});
        item->setCheckState(0, Qt::Checked);
    }
    m_model.TvwpMustUpdate = false;
}

}  // namespace zv
