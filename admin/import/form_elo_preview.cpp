/*
 * Shows the nodes of an archive tree in a tree widget and opens the document behind an item on a
 * double click. The tree is filled from outside through Tree(); Refresh then mirrors it into
 * widget items, each carrying the raw address of its node, and DocumentOf follows that address
 * back. Items must therefore not outlive their nodes: the widget is emptied before the tree, and a
 * changed tree needs another Refresh.
 */
#include "admin/import/form_elo_preview.h"

#include <functional>

#include <QFrame>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/exceptions.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/image_lists.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

constexpr int kNodeRole = Qt::UserRole + 1;
constexpr int kButtonWidth = 102;
constexpr int kButtonHeight = 24;

}  // namespace

TFormEloPreview::TFormEloPreview(QWidget* importDialog) : QDialog(importDialog)
{
    setObjectName(QStringLiteral("FEloPreviewForm"));
    setWindowTitle(LoadResString(rsEloPreview) + QStringLiteral(" ELOoffice"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    const QSize size = importDialog ? importDialog->size() - QSize(16, 16) : QSize(544, 464);
    setFixedSize(size);

    PanelMain = new QFrame(this);
    PanelMain->setObjectName(QStringLiteral("PanelMain"));
    PanelMain->setFrameShape(QFrame::NoFrame);
    PanelMain->setGeometry(0, 0, size.width(), size.height() - 30);
    FTreeViewElo = new QTreeWidget(PanelMain);
    FTreeViewElo->setObjectName(QStringLiteral("FTreeViewElo"));
    FTreeViewElo->setHeaderHidden(true);
    // The hint is kept for the help, not shown as a tooltip.
    FTreeViewElo->setStatusTip(LoadResString(rsEloTreeHint));
    auto* layout = new QVBoxLayout(PanelMain);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FTreeViewElo);
    AdjustPanelToStyle(this, PanelMain);

    BtnClose = new QPushButton(LoadResString(rsEloClose), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setDefault(true);
    // The panel leaves a strip of 30 pixels at the bottom. The button starts 5 pixels below the
    // panel and ends 1 pixel above the window's edge.
    BtnClose->setGeometry((size.width() - kButtonWidth) / 2, size.height() - 25, kButtonWidth, kButtonHeight);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::accept);

    connect(FTreeViewElo, &QTreeWidget::itemDoubleClicked, this, CaughtSlot([this] { TreeViewEloDblClick(); }));
    if (ConfigurationOrDefaults().TreeAutoExpand)
        connect(FTreeViewElo, &QTreeWidget::currentItemChanged, this, [](QTreeWidgetItem* item) { AutoExpandTreeItem(item); });
}

void TFormEloPreview::showEvent(QShowEvent* event)
{
    // Centred on the import dialog wherever that stands now.
    if (QWidget* owner = parentWidget())
        move(owner->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    QDialog::showEvent(event);
}

TFormEloPreview::~TFormEloPreview()
{
    // The items point at the tree's nodes: they go first.
    FTreeViewElo->clear();
}

void TFormEloPreview::Clear()
{
    // Widget first: its items hold addresses of nodes that m_tree.Clear() destroys.
    FTreeViewElo->clear();
    m_tree.Clear();
}

void TFormEloPreview::Refresh(bool showImages)
{
    FTreeViewElo->clear();
    const TDModImages* images = showImages ? DModImages() : nullptr;
    // A std::function because the lambda calls itself for the children; a lambda held by auto
    // could not name itself. The references stay valid since it is used only inside Refresh.
    std::function<void(QTreeWidgetItem*, TEloNode*)> add = [&](QTreeWidgetItem* item, TEloNode* node) {
        item->setText(0, node->Text);
        item->setData(0, kNodeRole, QVariant::fromValue(static_cast<void*>(node)));
        if (images && node->ImageIndex >= 0)
            item->setIcon(0, images->DocImagesSvg().Icon(node->ImageIndex));
        for (const auto& child : node->Children)
            add(new QTreeWidgetItem(item), child.get());
    };
    for (const auto& top : m_tree.TopNodes())
        add(new QTreeWidgetItem(FTreeViewElo), top.get());
}

TEloDocument* TFormEloPreview::DocumentOf(QTreeWidgetItem* item) const
{
    // currentItem() is null when nothing is current, so a null item is an ordinary case here and
    // gives no document.
    if (!item)
        return nullptr;
    auto* node = static_cast<TEloNode*>(item->data(0, kNodeRole).value<void*>());
    return node ? node->Data.get() : nullptr;
}

void TFormEloPreview::TreeViewEloDblClick()
{
    if (TEloDocument* doc = DocumentOf(FTreeViewElo->currentItem()))
        ShowEloDocument(*doc, this);
}

}  // namespace zv
