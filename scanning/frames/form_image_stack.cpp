/*
 * Shows a stack of page thumbnails that can be reordered by dragging, ticked, deleted, zoomed and
 * extended with dropped files. The list lives in TImageStackModel; ImageStackItems presents it to
 * Qt, and a listener turns changes of the list into Qt model signals. ImageStackView handles the
 * drags that begin in it and hands their positions to the form, which keeps the insertion position
 * the view paints; other drags are left to the form. Ending the dialog goes through done(), where
 * a question can refuse it. The thumbnail height is loaded at the first show and stored by the
 * destructor.
 */
#include "scanning/frames/form_image_stack.h"

#include "foundation/settings/ini_file.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"

#include <QAbstractListModel>
#include <QAction>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace zv {

namespace {

constexpr const char* kSettingsSection = "Options";
constexpr const char* kThumbHeightKey = "Thumbnail.Height";
// Marks a drag of thumbnails within the view.
constexpr const char* kThumbDragFormat = "application/x-zevara-image-stack";
// The colour of the insertion mark, 6696698 as the design gives it: red 250, green 46, blue 102.
const QColor kInsertionLineColour(250, 46, 102);
// Room around a thumbnail in the view, in pixels: its border and the line with check box and text.
constexpr int kThumbBorder = 2;
constexpr int kThumbSpacing = 8;

// A static inside a function is set up at its first use, so a runner can be installed even before
// the globals here are ready. An empty runner means that ShowModal uses exec().
TImageStackModalRunner& installedRunner()
{
    static TImageStackModalRunner runner;
    return runner;
}

// The thumbnail list as the view sees it: the picture at the thumbnail size, the check box and
// the text under it.
class ImageStackItems final : public QAbstractListModel {
public:
    explicit ImageStackItems(TImageStackModel& thumbs)
        : m_thumbs(thumbs)
    {
        // The first two callbacks bracket a change of the list: beginResetModel and endResetModel
        // have to come in pairs, or the view goes on with outdated rows. The third reports a
        // single row and refreshes just its check box.
        m_thumbs.SetListener({ [this] { beginResetModel(); }, [this] { endResetModel(); },
            [this](int row) {
                const QModelIndex at = index(row);
                emit dataChanged(at, at, { Qt::CheckStateRole });
            } });
    }
    // The callbacks hold this object, so they are taken back before it goes. The list must
    // therefore still exist at this point.
    ~ImageStackItems() override { m_thumbs.SetListener({}); }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat list: a valid parent is a thumbnail, and thumbnails have no children.
        return parent.isValid() ? 0 : m_thumbs.Count();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // The row is compared with the present count before Thumb is called, so an index past the
        // end gives no data.
        if (!index.isValid() || index.row() >= m_thumbs.Count())
            return {};
        const TImageStackThumb& thumb = m_thumbs.Thumb(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return thumb.Text;
        case Qt::CheckStateRole:
            return int(thumb.Checked ? Qt::Checked : Qt::Unchecked);
        case Qt::DecorationRole:
            return pixmapOf(thumb);
        default:
            return {};
        }
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::CheckStateRole || !index.isValid())
            return false;
        // No signal is sent here: the row callback set in the constructor is what emits
        // dataChanged for a check box. A partly checked value counts as unchecked.
        m_thumbs.SetChecked(index.row(), value.toInt() == Qt::Checked);
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        // There is no ItemIsDropEnabled, because a drop goes between thumbnails through the view's
        // own handlers and not onto an item.
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled;
    }

    // The thumbnails are drawn anew at another size.
    void sizeChanged()
    {
        // An empty list has no first and last index to report.
        if (m_thumbs.Count() > 0)
            emit dataChanged(index(0), index(m_thumbs.Count() - 1), { Qt::DecorationRole });
    }

private:
    // Scaled pictures are kept in the application's pixmap cache, which bounds their memory.
    QPixmap pixmapOf(const TImageStackThumb& thumb) const
    {
        const QSize size(m_thumbs.ThumbnailWidth(), m_thumbs.ThumbnailHeight());
        // The key joins the image's identity and the size, for example
        // "zv-image-stack:42:100x140", so each thumbnail size has its own entry. A QImage that is
        // changed gets another cacheKey and so does not find its old picture.
        const QString key = QStringLiteral("zv-image-stack:%1:%2x%3")
                                .arg(thumb.Image.cacheKey())
                                .arg(size.width())
                                .arg(size.height());
        QPixmap pixmap;
        if (QPixmapCache::find(key, &pixmap))
            return pixmap;
        // The proportions are kept within the box: an image of 1000 x 2000 in 100 x 140 becomes 70
        // x 140.
        pixmap = QPixmap::fromImage(thumb.Image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        QPixmapCache::insert(key, pixmap);
        return pixmap;
    }

    TImageStackModel& m_thumbs;
};

// The thumbnail view: its drags move thumbnails within it, and while one goes on the insertion
// mark is drawn over the thumbnails. Drags from outside go on to the window.
class ImageStackView final : public QListView {
public:
    ImageStackView(TFormImageStack& form, QWidget* parent)
        : QListView(parent)
        , m_form(form)
    {
        setViewMode(QListView::IconMode);
        // Static keeps the thumbnails in the grid, so their places follow from the order of the
        // list alone.
        setMovement(QListView::Static);
        setFlow(QListView::LeftToRight);
        setWrapping(true);
        setResizeMode(QListView::Adjust);
        setUniformItemSizes(true);
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Has to follow setMovement, which for Static switches off both dragging and the
        // viewport's acceptance of drops.
        setDragEnabled(true);
        setAcceptDrops(true);
        viewport()->setAcceptDrops(true);
        // Qt's own drop mark is off, as paintEvent draws one between the thumbnails.
        setDropIndicatorShown(false);
        setContextMenuPolicy(Qt::CustomContextMenu);
    }

protected:
    void startDrag(Qt::DropActions) override
    {
        // Replaces Qt's own way of starting a drag. The data is an empty marker: the handlers
        // recognise the drag by its source, and the rows are taken from the selection at the drop.
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setData(QLatin1String(kThumbDragFormat), {});
        drag->setMimeData(data);
        // Returns when the drag is over, whether dropped or cancelled, and the mark is then
        // removed in both cases. The move itself is made in dropEvent, so the result is not
        // needed.
        drag->exec(Qt::MoveAction);
        m_form.ImageEnMViewEndDrag();
    }

    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (event->source() == this)
            event->acceptProposedAction();
        else
            event->ignore();
    }

    void dragMoveEvent(QDragMoveEvent* event) override
    {
        const bool own = event->source() == this;
        // Called for foreign drags as well, where false clears the mark.
        m_form.ImageEnMViewDragOver(event->position().toPoint(), own);
        if (!own) {
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        // The base handler is not called, so scrolling near the edge has to be started here. With
        // a margin of 16, a viewport of 400 x 300 scrolls while the pointer is in its outer 16
        // pixels.
        const QRect inner = viewport()->rect().adjusted(
            autoScrollMargin(), autoScrollMargin(), -autoScrollMargin(), -autoScrollMargin());
        if (!inner.contains(event->position().toPoint()))
            startAutoScroll();
    }

    // With false the form drops the insertion position, and the empty point is not looked at.
    void dragLeaveEvent(QDragLeaveEvent*) override { m_form.ImageEnMViewDragOver({}, false); }

    void dropEvent(QDropEvent* event) override
    {
        if (event->source() != this) {
            event->ignore();
            return;
        }
        m_form.ImageEnMViewDragDrop(event->position().toPoint());
        event->acceptProposedAction();
    }

    void paintEvent(QPaintEvent* event) override
    {
        // The base class paints first, or the thumbnails would cover the mark. A position below 0
        // means that there is no mark to draw.
        QListView::paintEvent(event);
        if (m_form.DragInsertPos() < 0)
            return;
        const std::optional<QLine> line
            = TImageStackModel::InsertionLine(m_form.ThumbnailRects(), m_form.DragInsertPos());
        if (!line)
            return;
        // Painting goes to the viewport, not to the view itself; the line is in viewport
        // coordinates too, since it comes from ThumbnailRects().
        QPainter painter(viewport());
        painter.setPen(QPen(kInsertionLineColour, 1, Qt::DotLine));
        painter.drawLine(*line);
    }

private:
    TFormImageStack& m_form;
};

} // namespace

// Owns the item model, whose type is known in this unit alone.
struct TFormImageStack::Private {
    std::unique_ptr<ImageStackItems> items;
};

TImageStackModalRunner InstallImageStackModalRunner(TImageStackModalRunner runner)
{
    // Gives back the runner installed before, so that a caller can restore it later.
    return std::exchange(installedRunner(), std::move(runner));
}

TFormImageStack::TFormImageStack(QWidget* owner)
    : QDialog(owner)
    , d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("FormImageStack"));
    PrepareForm(this);
    setWindowTitle(UpperFirstChar(LoadResString(rsImageStackCaption)));
    createControls();
    // Taken before showEvent applies a stored height, so this is the design height that
    // MPopupZoomDefaultClick returns to and saveSettings compares with.
    FDefaultThumbHeight = m_thumbs.ThumbnailHeight();
    InstallContextHelp(this);
}

TFormImageStack::~TFormImageStack()
{
    SetAllowImportImages(false);
    saveSettings();
    // The view is a child widget, which the base class deletes only after the members, and with
    // them the item model, are gone. Taking the model off first leaves the view without a pointer
    // to it.
    ImageEnMView->setModel(nullptr);
}

void TFormImageStack::createControls()
{
    LabelHint = new QLabel(LoadResString(rsImageStackHint), this);
    LabelHint->setObjectName(QStringLiteral("LabelHint"));
    LabelHint->setWordWrap(true);

    d->items = std::make_unique<ImageStackItems>(m_thumbs);
    ImageEnMView = new ImageStackView(*this, this);
    ImageEnMView->setObjectName(QStringLiteral("ImageEnMView"));
    // Also gives the view its selection model, so the connection to selectionModel() further down
    // has to come after this.
    ImageEnMView->setModel(d->items.get());
    SetHelpContext(ImageEnMView, kImageStackViewHelpTopic);

    BtnOk = new QPushButton(LoadResString(rsImageStackOk), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setToolTip(LoadResString(rsImageStackOkHint));
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(LoadResString(rsImageStackCancel), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setToolTip(LoadResString(rsImageStackCancelHint));
    BtnHelp = new QPushButton(LoadResString(rsImageStackHelp), this);
    BtnHelp->setObjectName(QStringLiteral("BtnHelp"));
    BtnHelp->setToolTip(LoadResString(rsImageStackHelpHint));

    ZoomTrackBar = new QSlider(Qt::Horizontal, this);
    ZoomTrackBar->setObjectName(QStringLiteral("ZoomTrackBar"));
    ZoomTrackBar->setToolTip(LoadResString(rsImageStackZoomHint));
    ZoomTrackBar->setRange(kImageStackMinThumbHeight, kImageStackMaxThumbHeight);
    ZoomTrackBar->setSingleStep(kImageStackZoomStep);
    ZoomTrackBar->setPageStep(kImageStackZoomStep);
    // Set while valueChanged is not yet connected, so it does not run SetThumbnailHeight on a
    // half-built window.
    ZoomTrackBar->setValue(m_thumbs.ThumbnailHeight());
    ZoomTrackBar->setMinimumWidth(200);
    SetHelpContext(ZoomTrackBar, kImageStackZoomHelpTopic);

    // The action is added to the window as well as to the menu, so that its key works while the
    // menu is closed.
    const auto action = [this](const char* name, const QString& caption, const QKeySequence& key) {
        auto* item = new QAction(caption, this);
        item->setObjectName(QLatin1String(name));
        item->setShortcut(key);
        addAction(item);
        return item;
    };
    MPopupNewDoc = action("MPopupNewDoc", LoadResString(rsImageStackNewDoc), {});
    MPopupNewDoc->setCheckable(true);
    MPopupDelete = action("MPopupDelete", LoadResString(rsImageStackDelete) + QStringLiteral("..."),
        QKeySequence(Qt::Key_Delete));
    const QString deleteHint
        = SafeFormat(LoadResString(rsImageStackDeleteHint), { LoadResString(rsImageStackPage) });
    MPopupDelete->setToolTip(deleteHint);
    MPopupDelete->setStatusTip(deleteHint);
    // The key is Ctrl with the plus of the number pad, which Qt tells from the main plus key by
    // KeypadModifier.
    MPopupZoomIn = action("MPopupZoomIn", LoadResString(rsImageStackZoomIn),
        QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus)));
    MPopupZoomOut = action("MPopupZoomOut", LoadResString(rsImageStackZoomOut),
        QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus)));
    MPopupZoomDefault = action(
        "MPopupZoomDefault", LoadResString(rsImageStackZoomDefault), QKeySequence(Qt::CTRL | Qt::Key_0));
    PopupMenuImages = new QMenu(this);
    PopupMenuImages->setObjectName(QStringLiteral("PopupMenuImages"));
    PopupMenuImages->setToolTipsVisible(true);
    PopupMenuImages->addAction(MPopupNewDoc);
    PopupMenuImages->addAction(MPopupDelete);
    PopupMenuImages->addSeparator();
    PopupMenuImages->addAction(MPopupZoomIn);
    PopupMenuImages->addAction(MPopupZoomOut);
    PopupMenuImages->addAction(MPopupZoomDefault);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ZoomTrackBar);
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(BtnHelp);
    auto* main = new QVBoxLayout(this);
    main->addWidget(LabelHint);
    main->addWidget(ImageEnMView, 1);
    main->addLayout(buttons);
    resize(800, 600);

    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(kImageStackHelpTopic); });
    connect(
        ZoomTrackBar, &QSlider::valueChanged, this, [this](int value) { SetThumbnailHeight(value, false); });
    connect(PopupMenuImages, &QMenu::aboutToShow, this, [this] { PopupMenuImagesPopup(); });
    // For a scroll area Qt gives this position in viewport coordinates, so the viewport maps it
    // and not the view.
    connect(ImageEnMView, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { PopupMenuImages->popup(ImageEnMView->viewport()->mapToGlobal(at)); });
    connect(MPopupNewDoc, &QAction::triggered, this, [this] { MPopupNewDocClick(); });
    connect(MPopupDelete, &QAction::triggered, this, [this] { MPopupDeleteClick(); });
    connect(MPopupZoomIn, &QAction::triggered, this, [this] { MPopupZoomInClick(); });
    connect(MPopupZoomOut, &QAction::triggered, this, [this] { MPopupZoomOutClick(); });
    connect(MPopupZoomDefault, &QAction::triggered, this, [this] { MPopupZoomDefaultClick(); });
    // The items' enabling follows the selection, so that their keys work only with a thumbnail
    // to work on.
    connect(ImageEnMView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this] { PopupMenuImagesPopup(); });
    // A reset clears the selection without sending selectionChanged, so the actions would
    // otherwise keep their old state. Being connected after setModel, this runs when the view has
    // already dealt with the reset.
    connect(d->items.get(), &QAbstractItemModel::modelReset, this, [this] { PopupMenuImagesPopup(); });
    PopupMenuImagesPopup();
    applyThumbnailSize();
}

void TFormImageStack::applyThumbnailSize()
{
    const QSize size(m_thumbs.ThumbnailWidth(), m_thumbs.ThumbnailHeight());
    // Check box and text share one line under the picture, so the taller of the two sets its
    // height.
    const int textRow = std::max(fontMetrics().height(), style()->pixelMetric(QStyle::PM_IndicatorHeight));
    ImageEnMView->setIconSize(size);
    // The cell adds the border on both sides and the spacing: a thumbnail of 100 x 140 with a text
    // row of 16 gets 112 x 168.
    ImageEnMView->setGridSize(QSize(size.width() + 2 * kThumbBorder + kThumbSpacing,
        size.height() + 2 * kThumbBorder + kThumbSpacing + textRow));
    d->items->sizeChanged();
}

void TFormImageStack::SetAllowImportImages(bool allow)
{
    FAllowImportImages = allow;
    // Without this Qt offers the window no drags. The flag is kept besides, because FilesDropped
    // checks it for itself.
    setAcceptDrops(allow);
}

int TFormImageStack::ShowModal()
{
    // Makes a runner that returns without closing the dialog give mrCancel rather than the result
    // of an earlier run.
    setResult(QDialog::Rejected);
    if (installedRunner())
        installedRunner()(*this);
    else
        exec();
    return result() == QDialog::Accepted ? mrOk : mrCancel;
}

void TFormImageStack::SetThumbnailHeight(int height, bool updateZoomBar)
{
    m_thumbs.SetThumbnailHeight(height);
    applyThumbnailSize();
    // A changed slider value comes back as SetThumbnailHeight(value, false), and that false keeps
    // the slider from being set again.
    if (updateZoomBar)
        ZoomTrackBar->setValue(height);
}

// Picks the one thumbnail the menu works on, even when several are selected: the current one if it
// is selected, else the lowest selected row, or -1 without a selection. With rows 5, 2 and 7
// selected and row 4 current, the result is 2.
int TFormImageStack::SelectedImage() const
{
    const QItemSelectionModel* selection = ImageEnMView->selectionModel();
    const QModelIndex current = ImageEnMView->currentIndex();
    if (current.isValid() && selection->isSelected(current))
        return current.row();
    const QModelIndexList rows = selection->selectedIndexes();
    if (rows.isEmpty())
        return -1;
    // selectedIndexes is not sorted by row, so the smallest has to be searched for.
    int first = rows.first().row();
    for (const QModelIndex& row : rows)
        first = std::min(first, row.row());
    return first;
}

// Needed beyond the opening of the menu: the enabled state also decides whether the Delete key
// does anything.
void TFormImageStack::PopupMenuImagesPopup()
{
    const TImageStackPopupState state = m_thumbs.PopupState(SelectedImage());
    MPopupDelete->setEnabled(state.DeleteEnabled);
    MPopupNewDoc->setEnabled(state.NewDocEnabled);
    MPopupNewDoc->setChecked(state.NewDocChecked);
}

void TFormImageStack::MPopupNewDocClick()
{
    // Qt has already flipped the checkable action when this runs, so isChecked() is the state
    // wanted for the thumbnail.
    m_thumbs.SetChecked(SelectedImage(), MPopupNewDoc->isChecked());
}

void TFormImageStack::MPopupDeleteClick()
{
    const int selected = SelectedImage();
    if (selected < 0)
        return;
    // Rows count from 0 but the question counts from 1, so row 0 is asked about as 1. Just this
    // one thumbnail is deleted, even when more are selected.
    if (MessageDlgText(this, SafeFormat(LoadResString(rsImageStackDeleteQuestion), { selected + 1 }),
            TMsgDlgType::mtConfirmation, { TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo })
        == mrYes)
        m_thumbs.Delete(selected);
}

void TFormImageStack::MPopupZoomInClick()
{
    SetThumbnailHeight(m_thumbs.ThumbnailHeight() + kImageStackZoomStep, true);
}

void TFormImageStack::MPopupZoomOutClick()
{
    SetThumbnailHeight(m_thumbs.ThumbnailHeight() - kImageStackZoomStep, true);
}

void TFormImageStack::MPopupZoomDefaultClick()
{
    SetThumbnailHeight(FDefaultThumbHeight, true);
}

// There is one rectangle per row in row order, so a place in the vector is a row. The coordinates
// are the viewport's and shift with scrolling and zooming, so they are fetched anew for each use.
std::vector<QRect> TFormImageStack::ThumbnailRects() const
{
    std::vector<QRect> rects;
    for (int row = 0; row < m_thumbs.Count(); ++row)
        rects.push_back(ImageEnMView->visualRect(d->items->index(row)));
    return rects;
}

void TFormImageStack::ImageEnMViewDragOver(const QPoint& position, bool fromView)
{
    FDragInsertPos = fromView ? TImageStackModel::InsertionIndex(ThumbnailRects(), position) : -1;
    // The view reads the position in its paintEvent, so a new position shows only after a repaint.
    ImageEnMView->viewport()->update();
}

void TFormImageStack::ImageEnMViewDragDrop(const QPoint& position)
{
    // The rows are copied before the list changes, since a reset of the item model would clear the
    // selection they come from.
    std::vector<int> selection;
    for (const QModelIndex& index : ImageEnMView->selectionModel()->selectedIndexes())
        selection.push_back(index.row());
    // The place is worked out from the drop point itself, not from the position kept for the mark.
    // The returned rows are used below as the new places of the moved thumbnails.
    const std::vector<int> moved
        = m_thumbs.MoveBefore(selection, TImageStackModel::InsertionIndex(ThumbnailRects(), position));
    QItemSelection placed;
    for (const int row : moved)
        placed.select(d->items->index(row), d->items->index(row));
    ImageEnMView->selectionModel()->select(placed, QItemSelectionModel::ClearAndSelect);
    // NoUpdate changes the current index without touching the selection just made. SelectedImage()
    // then gives this row, so the menu works on the last of the moved thumbnails.
    if (!moved.empty())
        ImageEnMView->selectionModel()->setCurrentIndex(
            d->items->index(moved.back()), QItemSelectionModel::NoUpdate);
}

void TFormImageStack::ImageEnMViewEndDrag()
{
    FDragInsertPos = -1;
    ImageEnMView->viewport()->update();
}

void TFormImageStack::FilesDropped(const QStringList& fileNames)
{
    if (!FAllowImportImages)
        return;
    QStringList refused;
    {
        // The block ends the wait cursor before the error message opens.
        const WaitCursor wait;
        refused = m_thumbs.AppendFiles(fileNames);
    }
    // Refused files are reported together in one message, one line each, after the others have
    // been taken in.
    if (!refused.isEmpty())
        ShowErrorMessage(refused.join(QStringLiteral("\r\n")));
}

void TFormImageStack::done(int result)
{
    // accept() and reject() both end here, and Qt turns closing by the window frame into reject(),
    // so the question covers these ways out. Leaving QDialog::done uncalled keeps the dialog open.
    if (FormCloseQuery(result))
        QDialog::done(result);
}

bool TFormImageStack::FormCloseQuery(int result)
{
    // Accepting needs no question, and an empty stack has nothing to discard.
    if (result == QDialog::Accepted || m_thumbs.Count() == 0)
        return true;
    // The question does not follow changes: a filled window asks even when nothing was changed.
    return MessageDlgShowAgain(this, QLatin1String(kImageStackCloseQueryName),
               LoadResString(rsImageStackDiscardTitle), LoadResString(rsImageStackDiscardText), {},
               TMsgDlgType::mtConfirmation, { TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo }, mrYes, 0, true)
        == mrYes;
}

void TFormImageStack::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!FFirstShow)
        return;
    // saveSettings reads this flag too, to tell whether the window was ever shown.
    FFirstShow = false;
    LoadFormSettingsSafe(this);
    const QString fileName = GetFormSettingsFileName(this);
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return;
    try {
        // The present height serves as the default, so a file without the key leaves the size as
        // it is.
        const int height = TMemIniFile(fileName).ReadInteger(
            QLatin1String(kSettingsSection), QLatin1String(kThumbHeightKey), m_thumbs.ThumbnailHeight());
        SetThumbnailHeight(height, true);
    } catch (const std::exception& e) {
        // An error in reading the height is only logged; the window opens all the same.
        WriteErrorLog(objectName() + QStringLiteral(".FormShow: ") + ErrorMessageOf(e));
    }
}

void TFormImageStack::saveSettings()
{
    // A window never shown has neither a place nor a height of the user's to keep: storing its
    // design values would replace those chosen the last time it was shown.
    if (FFirstShow)
        return;
    // The destructor calls this, so an exception must not get out.
    try {
        SaveFormSettings(this);
        const QString fileName = GetFormSettingsFileName(this);
        if (fileName.isEmpty() || !QFileInfo::exists(fileName))
            return;
        // Opened after SaveFormSettings, so it loads the file with the new placement in it, and
        // UpdateFile does not put back an older one.
        TMemIniFile ini(fileName);
        const QString section = QLatin1String(kSettingsSection);
        const QString key = QLatin1String(kThumbHeightKey);
        // A missing key counts as the design height, so a size never changed adds no entry. If 200
        // is stored and the user has gone back to the design height, the values differ and the key
        // is written; otherwise 200 would return at the next show.
        if (ini.ReadInteger(section, key, FDefaultThumbHeight) == m_thumbs.ThumbnailHeight())
            return;
        ini.WriteInteger(section, key, m_thumbs.ThumbnailHeight());
        ini.UpdateFile();
    } catch (const std::exception& e) {
        WriteErrorLog(objectName() + QStringLiteral(".FormDestroy: ") + ErrorMessageOf(e));
    }
}

void TFormImageStack::dragEnterEvent(QDragEnterEvent* event)
{
    if (FAllowImportImages && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TFormImageStack::dragMoveEvent(QDragMoveEvent* event)
{
    // The answer is needed for moves as well as on entry, since an ignored move refuses a drop at
    // that place.
    if (FAllowImportImages && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TFormImageStack::dropEvent(QDropEvent* event)
{
    if (!FAllowImportImages || !event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    QStringList fileNames;
    // Entries that are not local files go on as the text of their URL, so they reach AppendFiles
    // instead of being dropped silently.
    for (const QUrl& url : event->mimeData()->urls())
        fileNames << (url.isLocalFile() ? url.toLocalFile() : url.toString());
    event->acceptProposedAction();
    FilesDropped(fileNames);
}

} // namespace zv
