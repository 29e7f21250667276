#include "foundation/ui/form_select_string.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/settings/configuration.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui/image_lists.h"
#include "foundation/select_string_logic.h"

namespace zv {
namespace {

constexpr int kClientWidth = 297;
constexpr int kClientHeight = 372;
constexpr int kSearchWidth = 400;
constexpr int kDefaultSearchTimerInterval = 700;
constexpr int kPositionRole = Qt::UserRole;

constexpr int kImageOk = 97;
constexpr int kImageCancel = 98;
constexpr int kImageReset = 24;
constexpr int kImageSearch = 72;
constexpr int kImageSearchHot = 73;
constexpr int kImageSearchDisabled = 74;

QIcon smallImage(int index)
{
    const TDModImages* images = DModImages();
    return images ? images->ImagesSvg16().Icon(index) : QIcon();
}

QIcon searchImages()
{
    const TDModImages* images = DModImages();
    if (!images)
        return {};
    const TSvgImageList& list = images->ImagesSvg16();
    QIcon icon;
    icon.addPixmap(list.Pixmap(kImageSearch), QIcon::Normal);
    icon.addPixmap(list.Pixmap(kImageSearchHot), QIcon::Active);
    icon.addPixmap(list.Pixmap(kImageSearchHot), QIcon::Selected);
    icon.addPixmap(list.Pixmap(kImageSearchDisabled), QIcon::Disabled);
    return icon;
}

}  // namespace

// ---------------------------------------------------------------- the list

TSelectStringListBox::TSelectStringListBox(QWidget* parent) : QListWidget(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::InternalMove);
}

void TSelectStringListBox::MoveItem(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count())
        return;
    QListWidgetItem* item = takeItem(from);
    insertItem(to, item);
    setCurrentItem(item, QItemSelectionModel::Current);
    item->setSelected(true);
}

void TSelectStringListBox::mousePressEvent(QMouseEvent* event)
{
    FStartingPoint = event->position().toPoint();
    QListWidget::mousePressEvent(event);
}

void TSelectStringListBox::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->source() == this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TSelectStringListBox::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->source() == this && itemAt(event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TSelectStringListBox::dropEvent(QDropEvent* event)
{
    const QListWidgetItem* dragged = itemAt(FStartingPoint);
    const QListWidgetItem* target = itemAt(event->position().toPoint());
    if (event->source() != this || !dragged || !target) {
        event->ignore();
        return;
    }
    MoveItem(row(dragged), row(target));
    // The move is done here; a copy action keeps the view from removing the dragged row again.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// ---------------------------------------------------------------- the dialog

TFormSelectString::TFormSelectString(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormSelectString"));
    PrepareForm(this);

    PanelMain = new QFrame(this);
    PanelMain->setObjectName(QStringLiteral("PanelMain"));
    PanelMain->setFrameShape(QFrame::StyledPanel);
    EditSearch = new QLineEdit(PanelMain);
    EditSearch->setObjectName(QStringLiteral("EditSearch"));
    BtnResetSearch = EditSearch->addAction(smallImage(kImageReset), QLineEdit::TrailingPosition);
    ListBox = new TSelectStringListBox(PanelMain);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    EditAlternative = new QLineEdit(PanelMain);
    EditAlternative->setObjectName(QStringLiteral("EditAlternative"));
    auto* panelLayout = new QVBoxLayout(PanelMain);
    panelLayout->addWidget(EditSearch);
    panelLayout->addWidget(ListBox, 1);
    panelLayout->addWidget(EditAlternative);

    BtnOk = new QPushButton(smallImage(kImageOk), LoadResString(rsSelectStringOk), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setToolTip(LoadResString(rsSelectStringOkHint));
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(smallImage(kImageCancel), LoadResString(rsSelectStringCancel), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setToolTip(LoadResString(rsSelectStringCancelHint));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnOk);
    buttons->addStretch(1);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PanelMain, 1);
    layout->addLayout(buttons);

    TimerSearch = new QTimer(this);
    TimerSearch->setSingleShot(true);
    const TConfiguration* config = Configuration();
    TimerSearch->setInterval(config ? config->SearchTimerInterval : kDefaultSearchTimerInterval);

    setWindowTitle(LoadResString(rsSelectStringCaption));
    EditSearch->setPlaceholderText(LoadResString(rsSelectStringFilter));
    BtnResetSearch->setToolTip(LoadResString(rsSelectStringReset));
    resize(kClientWidth, kClientHeight);

    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(EditSearch, &QLineEdit::textChanged, TimerSearch, qOverload<>(&QTimer::start));
    connect(TimerSearch, &QTimer::timeout, this, &TFormSelectString::FilterNow);
    connect(BtnResetSearch, &QAction::triggered, this, [this] {
        EditSearch->clear();
        TimerSearch->stop();
        FilterNow();
    });
    connect(ListBox, &QListWidget::itemSelectionChanged, this, &TFormSelectString::listBoxClick);
    connect(ListBox, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(EditAlternative, &QLineEdit::textEdited, this, &TFormSelectString::alternativeEdited);
    ListBox->installEventFilter(this);
}

TFormSelectString::~TFormSelectString() { SaveFormSettings(this); }

void TFormSelectString::Prepare(const SelectStringRequest& request)
{
    m_mode = request.mode;
    FStrings = request.strings;
    FilterNow();
    setWindowTitle(request.title);

    switch (request.mode) {
    case SelectStringRequest::Mode::Text:
        EditAlternative->setVisible(request.allowFreeEdit);
        ListBox->setSelectionMode(request.multiSelect ? QAbstractItemView::ExtendedSelection
                                                      : QAbstractItemView::SingleSelection);
        selectItemEqualTo(request.preselected);
        return;
    case SelectStringRequest::Mode::Search:
        BtnOk->setText(u'&' + LoadResString(rsSelectStringSearch));
        BtnOk->setToolTip(LoadResString(rsSelectStringSearch));
        BtnOk->setIcon(searchImages());
        BtnCancel->setToolTip(LoadResString(rsSelectStringCloseHint));
        resize(kSearchWidth, height());
        [[fallthrough]];
    case SelectStringRequest::Mode::Index:
        EditAlternative->setVisible(false);
        EditSearch->setVisible(false);
        ListBox->setSelectionMode(QAbstractItemView::SingleSelection);
        if (ListBox->count() > 0)
            ListBox->setCurrentRow(0);
        return;
    }
}

SelectStringAnswer TFormSelectString::Answer() const
{
    SelectStringAnswer answer;
    answer.ok = result() == QDialog::Accepted;
    QStringList selected;
    QList<int> positions;
    int firstSelectedRow = -1;
    for (int row = 0; row < ListBox->count(); ++row) {
        const QListWidgetItem* item = ListBox->item(row);
        if (!item->isSelected())
            continue;
        selected.append(item->text());
        positions.append(item->data(kPositionRole).toInt());
        if (firstSelectedRow < 0)
            firstSelectedRow = row;
    }
    if (m_mode == SelectStringRequest::Mode::Text) {
        answer.selection = ComposeSelection(selected, multiSelect(), !EditAlternative->isHidden(),
                                            EditAlternative->text());
        answer.positions = positions;
    } else {
        answer.index = answer.ok ? firstSelectedRow : -1;
    }
    return answer;
}

void TFormSelectString::FilterNow()
{
    TimerSearch->stop();
    ListBox->setUpdatesEnabled(false);
    ListBox->clear();
    // Each item keeps its position in the request's list, which neither filtering nor moving
    // changes.
    for (int position : FilterPositions(FStrings, EditSearch->text())) {
        auto* item = new QListWidgetItem(FStrings.at(position), ListBox);
        item->setData(kPositionRole, position);
    }
    ListBox->setUpdatesEnabled(true);
}

void TFormSelectString::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (FFirstShow) {
        FFirstShow = false;
        LoadFormSettingsSafe(this);
        AdjustPanelToStyle(this, PanelMain);
    }
    listBoxClick();
}

bool TFormSelectString::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != ListBox || event->type() != QEvent::KeyPress || !multiSelect())
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!(key->modifiers() & Qt::ControlModifier))
        return false;
    const int row = ListBox->currentRow();
    switch (key->key()) {
    case Qt::Key_Up:
        if (row > 0)
            ListBox->MoveItem(row, row - 1);
        return true;
    case Qt::Key_Down:
        if (row >= 0 && row < ListBox->count() - 1)
            ListBox->MoveItem(row, row + 1);
        return true;
    case Qt::Key_A:
        ListBox->selectAll();
        listBoxClick();
        return true;
    default:
        return false;
    }
}

void TFormSelectString::listBoxClick()
{
    const QList<QListWidgetItem*> selected = ListBox->selectedItems();
    BtnOk->setEnabled(!selected.isEmpty());
    QListWidgetItem* current = ListBox->currentItem();
    const QListWidgetItem* item = current && current->isSelected() ? current : selected.value(0);
    if (!EditAlternative->isHidden() && item)
        EditAlternative->setText(item->text());
}

void TFormSelectString::alternativeEdited(const QString& text)
{
    {
        const QSignalBlocker blocker(ListBox);
        selectItemEqualTo(text);
    }
    ListBox->viewport()->update();
    BtnOk->setEnabled(!text.isEmpty());
}

void TFormSelectString::selectItemEqualTo(const QString& text)
{
    ListBox->clearSelection();
    ListBox->setCurrentRow(-1);
    for (int row = 0; row < ListBox->count(); ++row) {
        if (ListBox->item(row)->text().compare(text, Qt::CaseInsensitive) == 0) {
            ListBox->setCurrentRow(row);
            return;
        }
    }
}

bool TFormSelectString::multiSelect() const
{
    return ListBox->selectionMode() == QAbstractItemView::ExtendedSelection;
}

SelectStringAnswer RunSelectStringDialog(const SelectStringRequest& request)
{
    TFormSelectString dialog(QApplication::activeWindow());
    dialog.Prepare(request);
    dialog.exec();
    return dialog.Answer();
}

SelectStringHandler InstallSelectStringDialog() { return InstallSelectStringHandler(&RunSelectStringDialog); }

}  // namespace zv
