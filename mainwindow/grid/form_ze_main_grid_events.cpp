// What the main grid does on its own events: double click and Enter run the default command of
// the shown records, selection and focus changes keep the commands, the information line, the
// document-type icon and the document-file warning in step, and two drawing handlers paint the
// pick-list formatting into cells and a pin into the indicator of fixed records. The events of
// the preview and navigator panels are here too.

#include <QAbstractItemView>
#include <QApplication>
#include <QDockWidget>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QToolButton>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "archive/contact_db.h"
#include "database/application/appl_database.h"
#include "database/field_attr.h"
#include "database/field_attrs.h"
#include "database/pick_item_ex.h"
#include "database/query_master.h"
#include "foundation/common_helpers.h"
#include "foundation/confirmations.h"
#include "foundation/platform/file_types.h"
#include "foundation/res_text.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/image_lists.h"
#include "foundation/ui_seams.h"
#include "mainwindow/databases/grid_columns.h"
#include "mainwindow/grid/grid_cell_painter.h"
#include "mainwindow/grid/grid_column.h"
#include "mainwindow/grid/grid_default_command.h"
#include "mainwindow/grid/grid_grouping_proxy.h"
#include "mainwindow/grid/grid_table_view.h"
#include "mainwindow/grid/main_grid.h"
#include "mainwindow/search/main_datasource.h"
#include "mainwindow/shell/form_ze_main.h"
#include "mainwindow/shell/main_actions.h"

namespace zv {

ZV_RESTEXT(rsGridNotOpened, "%s konnte nicht geöffnet werden.");
ZV_RESTEXT(rsGridApplDatabase, "Anwendungsdatenbank");
ZV_RESTEXT(rsGridDrawCellFailed, "TFormZeMain.GridTableViewCustomDrawCell (Value=%s): %s");
ZV_RESTEXT(rsGridNavCloseTitle, "Projektnavigator");
ZV_RESTEXT(rsGridNavCloseQuestion,
           "Möchten Sie den Navigator wirklich <a href=\"helpcontext:1511\">ausblenden</a>?");
ZV_RESTEXT(rsGridPreviewAutoHide, "Automatisch ausblenden");
ZV_RESTEXT(rsGridPreviewRefresh, "Aktualisieren");
ZV_RESTEXT(rsGridPreviewFloat, "Frei beweglich");
ZV_RESTEXT(rsGridPreviewClose, "Schließen");

namespace {

constexpr int kHelpContextApplDatabase = 1912;
constexpr int kHelpContextNavigator = 1511;
// Pictures of the 32-pixel list shown beside the information line for to-dos and contacts.
constexpr int kTodoIcon = 36;
constexpr int kContactIcon = 118;

// Hands the typed characters and the panel's close requests of an object to the window.
class TGridEventFilter final : public QObject {
public:
    TGridEventFilter(QObject* parent, std::function<bool(QObject*, QEvent*)> handler)
        : QObject(parent), m_handler(std::move(handler))
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override { return m_handler(watched, event); }

private:
    std::function<bool(QObject*, QEvent*)> m_handler;
};

// Runs the handler once on the next pass of the event loop, however often it is asked for until
// then; failures go to the error routine.
void queueGridEvent(TGridTableView& view, const char* flag, std::function<void()> handler)
{
    if (view.property(flag).toBool())
        return;
    view.setProperty(flag, true);
    QTimer::singleShot(0, &view, [&view, flag, handler = std::move(handler)] {
        view.setProperty(flag, false);
        try {
            handler();
        } catch (...) {
            ShowCaughtException();
        }
    });
}

}  // namespace

void TFormZeMain::wireGridEvents()
{
    TGridTableView& documents = m_mainGrid->tvDocument();
    TGridTableView& contacts = m_mainGrid->tvContact();
    for (TGridTableView* view : {&documents, &contacts}) {
        connect(view, &QAbstractItemView::doubleClicked, this, [this, view](const QModelIndex& hit) {
            try {
                GridTableViewDblClick(*view, hit);
            } catch (...) {
                ShowCaughtException();
            }
        });
        // Handled once the code that changes the rows has finished (as the grid's update bracket
        // holds its events back): handling each step at once would select the focused row again
        // between clearing a selection and selecting the new rows.
        connect(view, &TGridTableView::SelectionChanged, this, [this, view] {
            queueGridEvent(*view, "zvSelectionQueued", [this] { GridTableViewSelectionChanged(); });
        });
        connect(view, &TGridTableView::FocusedRecordChanged, this, [this, view] {
            queueGridEvent(*view, "zvFocusQueued", [this, view] { GridTableViewFocusedRecordChanged(*view); });
        });
        view->OnCustomDrawCell = [this, view](QPainter& painter, QStyleOptionViewItem& option,
                                              const QModelIndex& index) {
            return GridTableViewCustomDrawCell(*view, painter, option, index);
        };
        view->OnCustomDrawIndicatorCell = [this, view](QPainter& painter, const QRect& bounds,
                                                       const QModelIndex& row) {
            return GridTableViewCustomDrawIndicatorCell(*view, painter, bounds, row);
        };
    }
    documents.installEventFilter(new TGridEventFilter(&documents, [this](QObject*, QEvent* event) {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        try {
            GridTableViewKeyPress(QChar(13));
        } catch (...) {
            ShowCaughtException();
        }
        return true;
    }));

    // The preview panel's caption: its title with the refresh and auto-hide buttons.
    auto* caption = new QWidget(DockPanelPreview);
    caption->setObjectName(QStringLiteral("DockPanelPreviewCaption"));
    auto* layout = new QHBoxLayout(caption);
    layout->setContentsMargins(4, 1, 1, 1);
    layout->addWidget(new QLabel(DockPanelPreview->windowTitle(), caption), 1);
    // The caption replaces the panel's own one, whose float and close buttons it takes over.
    const auto captionButton = [caption, layout](const char* name, const QString& text, const QString& hint) {
        auto* button = new QToolButton(caption);
        button->setObjectName(QLatin1String(name));
        button->setText(text);
        button->setToolTip(hint);
        button->setAutoRaise(true);
        layout->addWidget(button);
        return button;
    };
    DockPanelPreviewRefreshButton =
        captionButton("DockPanelPreviewRefreshButton", QStringLiteral("↻"), LoadResString(rsGridPreviewRefresh));
    DockPanelPreviewAutoHideButton =
        captionButton("DockPanelPreviewAutoHideButton", QStringLiteral("⇥"), LoadResString(rsGridPreviewAutoHide));
    connect(captionButton("DockPanelPreviewFloatButton", QStringLiteral("❐"), LoadResString(rsGridPreviewFloat)),
            &QToolButton::clicked, DockPanelPreview,
            [this] { DockPanelPreview->setFloating(!DockPanelPreview->isFloating()); });
    connect(captionButton("DockPanelPreviewCloseButton", QStringLiteral("✕"), LoadResString(rsGridPreviewClose)),
            &QToolButton::clicked, DockPanelPreview, &QDockWidget::close);
    DockPanelPreview->setTitleBarWidget(caption);
    connect(DockPanelPreviewRefreshButton, &QToolButton::clicked, this, [this] {
        try {
            UpdatePreview(true);
        } catch (...) {
            ShowCaughtException();
        }
    });
    // Hidden to the side: the preview command brings it back.
    connect(DockPanelPreviewAutoHideButton, &QToolButton::clicked, DockPanelPreview, &QDockWidget::hide);
    connect(DockPanelPreview, &QDockWidget::topLevelChanged, this,
            [this](bool floating) { DockPanelPreviewDock(floating); });
    DockPanelPreviewDock(DockPanelPreview->isFloating());

    DockPanelProjectNav->installEventFilter(new TGridEventFilter(DockPanelProjectNav, [this](QObject*, QEvent* event) {
        if (event->type() != QEvent::Close)
            return false;
        if (DockPanelProjectNavCloseQuery())
            return false;
        event->ignore();
        return true;
    }));
}

// ---------------------------------------------------------------- default commands

void TFormZeMain::GridTableViewDblClick(TGridTableView&, const QModelIndex& hit)
{
    if (!hit.isValid())
        return;
    if (const QString command = GridDefaultCommand(m_currMainDatasource, IsAltKeyDown()); !command.isEmpty())
        executeIfEnabled(command);
}

void TFormZeMain::GridTableViewKeyPress(QChar key)
{
    if (key != QChar(13))
        return;
    if (const QString command = GridDefaultCommand(m_currMainDatasource, false); !command.isEmpty())
        executeIfEnabled(command);
}

// ---------------------------------------------------------------- selection and focus

void TFormZeMain::GridTableViewSelectionChanged()
{
    SelectFocusedIfNone();
    UpdateMainGridInfo(false);
    if (m_mainGrid->ActiveView() == &m_mainGrid->tvDocument())
        EnableDocTypeCommands();
}

void TFormZeMain::GridTableViewFocusedRecordChanged(TGridTableView&)
{
    SelectFocusedIfNone();
    NewGridRecordSelected();
}

void TFormZeMain::NewGridRecordSelected()
{
    TArchiveDB* archive = m_gridColumns->Archive;
    if (!archive || !archive->GetConnected())
        return;
    TApplDatabase* applDB = archive->ApplDB();
    if (!applDB || !applDB->GetConnected()) {
        MStatusbarDocFile->setEnabled(true);
        MStatusbarDocFile->setToolTip(SafeFormat(LoadResString(rsGridNotOpened), {LoadResString(rsGridApplDatabase)}));
        MStatusbarDocFile->setProperty("HelpContext", kHelpContextApplDatabase);
        return;
    }
    if (const TGridTableView* view = m_mainGrid->ActiveView();
        view && view->Dragging())
        return;

    const TDModImages* images = DModImages();
    switch (m_currMainDatasource) {
    case zedsTodo:
    case zedsCont:
        if (IconImage->isVisible() && images)
            images->LoadImageFromSvgList(IconImage, m_currMainDatasource == zedsTodo ? kTodoIcon : kContactIcon);
        break;
    case zedsDoc:
    case zedsArch:
    case zedsTrash: {
        if (archive->DBImportRunning())
            break;
        TDataSet& query = archive->QueryDoc();
        if (query.State() == dsBrowse && !query.IsEmpty())
            applDB->LocateApplicationForCurrDoc();
        if (SelectedDocumentCount() == 1)
            EnableDocTypeCommands();
        if (!IconImage->isVisible())
            break;
        // The icon is decoration: whatever fails leaves it as it was.
        try {
            TArchiveDocument& doc = archive->CurrDocument();
            const QString fileName = doc.FileName();
            QPixmap icon;
            if (!fileName.isEmpty() && QFileInfo(fileName).isFile())
                icon = GetAssociatedIcon(GetAssociatedProgram(fileName), 0).pixmap(32, 32);
            else if (doc.DocType() == dctNote)
                icon = QApplication::windowIcon().pixmap(32, 32);
            else if (doc.DocType() == dctUrl && images) {
                const TField* image = applDB->TableAppl().FindField(QStringLiteral("applimage"));
                if (image && !image->IsNull())
                    icon = images->DocImagesSvg().Pixmap(image->AsInteger());
            }
            IconImage->setPixmap(icon);
        } catch (...) {
        }
        break;
    }
    case zedsNone:
        break;
    }
    UpdateStatusBarDocFile();
}

// ---------------------------------------------------------------- drawing

bool TFormZeMain::GridTableViewCustomDrawCell(TGridTableView& view, QPainter& painter, QStyleOptionViewItem& option,
                                              const QModelIndex& index)
{
    if (!ConfigurationOrDefaults().GridPickItemsEx) {
        view.OnCustomDrawCell = nullptr;
        return false;
    }
    QString text;
    // A failing cell switches the drawing off for the view: one log line, not one for each paint.
    const auto detach = [&view, &text](const QString& message) {
        view.OnCustomDrawCell = nullptr;
        WriteErrorLog(SafeFormat(LoadResString(rsGridDrawCellFailed), {text, message}));
    };
    try {
        TAdaptableDatabase* database = nullptr;
        if (&view == &m_mainGrid->tvDocument())
            database = m_gridColumns->Archive;
        else if (&view == &m_mainGrid->tvContact())
            database = m_gridColumns->ContactDB;
        if (!database || !database->FieldAttrs() || !view.Proxy() || !view.Proxy()->IsDataRow(index))
            return false;
        const int c = index.column();
        if (c < 0 || c >= view.ColumnCount())
            return false;
        const QVariant value = index.data(Qt::DisplayRole);
        text = value.isNull() ? QString() : value.toString();
        const TFieldAttr* field = database->FieldAttrs()->GetDBFieldByName(view.Column(c).FieldName());
        const TPickItemEx* item = field ? field->GetPickItemEx(text) : nullptr;
        if (!item || !item->HasExtendedProperties())
            return false;
        if (!ApplyPickItemFormat(*item, option))
            return false;
        const TDModImages* images = DModImages();
        PaintPickItemCell(painter, option, text,
                          images ? images->DocImagesSvg().Pixmap(item->ImageIndex) : QPixmap());
        return true;
    } catch (const std::exception& e) {
        detach(ErrorMessageOf(e));
    } catch (...) {
        // No exception may leave a paint handler.
        detach(LoadResString(rsUnknown));
    }
    return false;
}

bool TFormZeMain::GridTableViewCustomDrawIndicatorCell(TGridTableView& view, QPainter& painter, const QRect& bounds,
                                                       const QModelIndex& row)
{
    auto* query = dynamic_cast<TFDQueryMaster*>(view.DataSet());
    if (!query || !query->HasFixedRecord())
        return false;
    QVariant key = view.RowInfo(row).Key;
    if (key.typeId() == QMetaType::QVariantList)
        key = key.toList().value(0);
    if (!key.isValid() || !query->RecordIsFixed(key.toString()))
        return false;
    PaintFixedRecordPin(painter, bounds, view.palette().color(QPalette::Button));
    return true;
}

// ---------------------------------------------------------------- the panels

void TFormZeMain::DockPanelPreviewDock(bool floating)
{
    // Hiding to the side needs the main dock site.
    DockPanelPreviewAutoHideButton->setVisible(!floating);
}

bool TFormZeMain::DockPanelProjectNavCloseQuery()
{
    if (ConfigurationOrDefaults().ProjectPreselect) {
        ShowLockedByAdmin(QString(), kHelpContextNavigator);
        return false;
    }
    return MessageDlgTitled(this, LoadResString(rsGridNavCloseTitle), LoadResString(rsGridNavCloseQuestion),
                            TMsgDlgType::mtConfirmation,
                            {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp}, kHelpContextNavigator,
                            TMsgDlgBtn::mbYes)
           == mrYes;
}

}  // namespace zv
