/*
 * Keeps a list of entries and a stack of page containers in step, tied together by the page's
 * object name. The list's current entry decides: user choice, ShowPage, AddPage and SetPageVisible
 * change that entry, and the currentItemChanged handler then switches the stack and emits
 * PageChanged. A hidden page keeps its entry and container, so it can come back with its content.
 */
#include "foundation/ui/backstage_view.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zv {

namespace {

constexpr int kNameRole = Qt::UserRole + 1;

}  // namespace

struct TBackstageView::Private {
    QListWidget* list = nullptr;
    QStackedWidget* pages = nullptr;

    // With duplicate names the first entry wins, just as the first container does in Page().
    QListWidgetItem* itemOf(const QString& objectName) const
    {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(kNameRole).toString() == objectName)
                return list->item(i);
        return nullptr;
    }

    // The first visible entry from `row` on, wrapping around; null when none is visible.
    QListWidgetItem* visibleFrom(int row) const
    {
        // The modulo lets row be one past the end: with 3 entries and row 3 the search runs 0, 1,
        // 2. An empty list skips the loop, so nothing is divided by zero.
        for (int k = 0; k < list->count(); ++k) {
            QListWidgetItem* item = list->item((row + k) % list->count());
            if (!item->isHidden())
                return item;
        }
        return nullptr;
    }
};

TBackstageView::TBackstageView(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>())
{
    setAutoFillBackground(true);
    auto* back = new QToolButton(this);
    back->setText(QStringLiteral("←"));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, &TBackstageView::CloseRequested);

    d->list = new QListWidget(this);
    d->list->setFrameShape(QFrame::NoFrame);
    d->list->setMaximumWidth(220);
    d->pages = new QStackedWidget(this);

    auto* left = new QVBoxLayout;
    left->addWidget(back, 0, Qt::AlignLeft);
    left->addWidget(d->list, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(d->pages, 1);

    connect(d->list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (!item)
            return;
        const QString name = item->data(kNameRole).toString();
        // The stack switches before the signal goes out, so receivers find the new page already in
        // front.
        d->pages->setCurrentWidget(Page(name));
        emit PageChanged(name);
    });
}

TBackstageView::~TBackstageView() = default;

QWidget* TBackstageView::AddPage(const QString& objectName, const QString& caption)
{
    auto* page = new QWidget(d->pages);
    page->setObjectName(objectName);
    d->pages->addWidget(page);
    auto* item = new QListWidgetItem(caption, d->list);
    // The name must be set and the container stacked before the entry becomes current, because the
    // handler looks the page up by this name. For the first page PageChanged is therefore emitted
    // before the caller has the container to fill.
    item->setData(kNameRole, objectName);
    if (!d->list->currentItem())
        d->list->setCurrentItem(item);
    return page;
}

QString TBackstageView::PageCaption(const QString& objectName) const
{
    const QListWidgetItem* item = d->itemOf(objectName);
    return item ? item->text() : QString();
}

void TBackstageView::SetPageVisible(const QString& objectName, bool visible)
{
    QListWidgetItem* item = d->itemOf(objectName);
    if (!item || item->isHidden() == !visible)
        return;
    item->setHidden(!visible);
    if (visible) {
        if (!d->list->currentItem() || d->list->currentItem()->isHidden())
            d->list->setCurrentItem(item);
        return;
    }
    if (d->list->currentItem() == item) {
        // The entry is already hidden here, so the search passes over it. It starts one row below:
        // hiding the last of three entries continues at row 0.
        QListWidgetItem* next = d->visibleFrom(d->list->row(item) + 1);
        d->list->setCurrentItem(next);
        if (!next)
            d->pages->setCurrentIndex(-1);
    }
}

bool TBackstageView::IsPageVisible(const QString& objectName) const
{
    const QListWidgetItem* item = d->itemOf(objectName);
    return item && !item->isHidden();
}

QWidget* TBackstageView::Page(const QString& objectName) const
{
    for (int i = 0; i < d->pages->count(); ++i)
        if (d->pages->widget(i)->objectName() == objectName)
            return d->pages->widget(i);
    return nullptr;
}

void TBackstageView::ShowPage(const QString& objectName)
{
    if (QListWidgetItem* item = d->itemOf(objectName); item && !item->isHidden())
        d->list->setCurrentItem(item);
}

QString TBackstageView::CurrentPage() const
{
    const QListWidgetItem* item = d->list->currentItem();
    return item && !item->isHidden() ? item->data(kNameRole).toString() : QString();
}

void TBackstageView::keyPressEvent(QKeyEvent* event)
{
    // Key presses arrive here when the focused child leaves them unhandled, so a page control that
    // uses Escape itself does not trigger the request.
    if (event->key() == Qt::Key_Escape) {
        emit CloseRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace zv
