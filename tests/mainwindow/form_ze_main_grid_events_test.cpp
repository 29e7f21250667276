// Unit: form_ze_main_grid_events, grid_default_command and grid_cell_painter (the main grid's
// default commands, focus steps, cell and indicator drawing, and the preview and navigator panels)
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDockWidget>
#include <QStackedWidget>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QToolButton>

#include <functional>
#include <stdexcept>

#include "database/field_attr.h"
#include "database/field_attrs.h"
#include "database/pick_item_ex.h"
#include "database/query_document.h"
#include "forms/ze_action.h"
#include "foundation/settings/configuration.h"
#include "mainwindow/grid/grid_cell_painter.h"
#include "mainwindow/grid/grid_default_command.h"
#include "mainwindow/grid/grid_grouping_proxy.h"
#include "mainwindow/grid/grid_table_view.h"
#include "mainwindow/grid/main_grid.h"
#include "mainwindow/shell/main_actions.h"
#include "tests/mainwindow/search_window_support.h"

namespace zv {
namespace {

const QStringList kDefaultCommands{"ActDocOpen", "ActDocEditDB", "ActDocRecoverFromTrash", "ActTodoEditDB",
                                   "ActContactEditDB"};

// A surface whose every drawing fails with the exception the test throws.
class FailingPaintEngine : public QPaintEngine {
public:
    explicit FailingPaintEngine(std::function<void()> fail) : m_fail(std::move(fail)) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawRects(const QRect*, int) override { m_fail(); }
    void drawRects(const QRectF*, int) override { m_fail(); }
    void drawPath(const QPainterPath&) override { m_fail(); }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { m_fail(); }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { m_fail(); }
    void drawTextItem(const QPointF&, const QTextItem&) override { m_fail(); }
    Type type() const override { return User; }

private:
    std::function<void()> m_fail;
};

class FailingPaintDevice : public QPaintDevice {
public:
    explicit FailingPaintDevice(std::function<void()> fail) : m_engine(std::move(fail)) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 200;
        case PdmHeight:
            return 30;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 1;
        }
    }

private:
    mutable FailingPaintEngine m_engine;
};

// The window over the archive of documents 1 to 4, documents shown in tvDocument; the default
// commands record that they ran.
class GridEventsWindow : public test::SearchWindowTest {
protected:
    GridEventsWindow() : SearchWindowTest(test::Engine::SQLite) {}
    void SetUp() override
    {
        ASSERT_TRUE(setUpWindow());
        window->StoreMainDatasource(zedsDoc);
        window->MainGrid().SetActiveView(&view());
        window->SearchAllDocuments();
        for (const QString& name : kDefaultCommands) {
            TZeAction* action = window->ZeAction(name);
            ASSERT_NE(action, nullptr) << name.toStdString();
            action->setEnabled(true);
            action->SetHandler([this, name] { ran << name; });
        }
    }
    TGridTableView& view() { return window->MainGrid().tvDocument(); }
    QModelIndex row(int docID) { return view().FindRowByKey(docID); }
    // The cell of the document's "project" column.
    QModelIndex projectCell(int docID)
    {
        return row(docID).siblingAtColumn(view().ColumnIndex(view().ColumnByFieldName(QStringLiteral("project"))));
    }
    // Gives the value of "project" a pick item.
    void setPickItem(const QString& value, const TPickItemEx& item)
    {
        TFieldAttr* field = archive->FieldAttrs()->GetDBFieldByName(QStringLiteral("project"));
        ASSERT_NE(field, nullptr);
        field->PickItems.Add(value, std::make_shared<TPickItemEx>(&item));
        field->ExtendedItems = true;
    }

    QStringList ran;
};

// Double click and Enter run the source's default command (Alt: the properties of documents);
// a double click beside the rows and any other key run nothing; a disabled command does not run.
TEST_F(GridEventsWindow, DoubleClickAndEnterRunTheDefaultCommandOfTheSource)
{
    struct Case {
        TZeMainDatasource source;
        const char* plain;
        const char* alt;
    };
    const Case cases[] = {
        {zedsDoc, "ActDocOpen", "ActDocEditDB"},
        {zedsArch, "ActDocOpen", "ActDocEditDB"},
        {zedsTrash, "ActDocRecoverFromTrash", "ActDocEditDB"},
        {zedsTodo, "ActTodoEditDB", "ActTodoEditDB"},
        {zedsCont, "ActContactEditDB", "ActContactEditDB"},
        {zedsNone, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GridDefaultCommand(c.source, false), QLatin1String(c.plain)) << c.source;
        EXPECT_EQ(GridDefaultCommand(c.source, true), QLatin1String(c.alt)) << c.source;
        window->StoreMainDatasource(c.source);
        ran.clear();
        window->GridTableViewDblClick(view(), row(2));
        window->GridTableViewDblClick(view(), QModelIndex());
        window->GridTableViewKeyPress(QChar(13));
        window->GridTableViewKeyPress(QChar(u'a'));
        const QStringList expected = *c.plain ? QStringList{c.plain, c.plain} : QStringList{};
        EXPECT_EQ(ran, expected) << c.source;
    }

    // A group row counts as a record row.
    window->StoreMainDatasource(zedsDoc);
    view().SetLoadAllRecords(true, false);
    ASSERT_TRUE(view().GroupBy(*view().ColumnByFieldName(QStringLiteral("project"))));
    const QModelIndex group = view().Proxy()->index(0, 0);
    ASSERT_FALSE(view().Proxy()->IsDataRow(group));
    ran.clear();
    window->GridTableViewDblClick(view(), group);
    EXPECT_EQ(ran, QStringList{"ActDocOpen"});

    window->ZeAction(QStringLiteral("ActDocOpen"))->setEnabled(false);
    ran.clear();
    window->GridTableViewDblClick(view(), row(1));
    EXPECT_TRUE(ran.isEmpty());
}

// The focus steps: without the application database only its warning (help context 1912); with
// it the application database follows the focused document's type; contacts warn of nothing.
TEST_F(GridEventsWindow, FocusStepsFollowTheDatabasesAndTheSource)
{
    QAction* docFile = window->MStatusbarDocFile;
    window->GridTableViewFocusedRecordChanged(view());
    EXPECT_TRUE(docFile->isEnabled());
    EXPECT_EQ(docFile->toolTip(), QStringLiteral("Anwendungsdatenbank konnte nicht geöffnet werden."));
    EXPECT_EQ(docFile->property("HelpContext").toInt(), 1912);

    archivePlace.openApplDB();
    archivePlace.applDB.SetDocArchive(archive.get());
    archivePlace.addDocumentType(QStringLiteral("Memo"), QStringLiteral("txt"), "D");
    archivePlace.addDocumentType(QStringLiteral("Brief"), QStringLiteral("txt"), "D");
    archivePlace.applDB.LocateApplication(QStringLiteral("Memo"));
    view().SetFocusedRow(row(3));
    view().SelectFocusedRecord(true);
    window->GridTableViewFocusedRecordChanged(view());
    EXPECT_EQ(archivePlace.applDB.TableAppl().FieldByName(QStringLiteral("applname")).AsString(),
              QStringLiteral("Brief"));
    EXPECT_NE(docFile->property("HelpContext").toInt(), 1912);

    window->StoreMainDatasource(zedsCont);
    window->GridTableViewFocusedRecordChanged(view());
    EXPECT_FALSE(docFile->isEnabled());
    EXPECT_EQ(docFile->toolTip(), QStringLiteral("Keine Warnung"));

    // Without a connected archive nothing changes.
    docFile->setToolTip(QStringLiteral("unverändert"));
    archive->Close();
    window->NewGridRecordSelected();
    EXPECT_EQ(docFile->toolTip(), QStringLiteral("unverändert"));
}

// Cell drawing: a pick item with only a hint changes nothing, colours and font styles change the
// cell, an image draws the cell; with the option off the handler detaches itself.
TEST_F(GridEventsWindow, CellDrawingFollowsThePickItem)
{
    TPickItemEx hintOnly;
    hintOnly.Hint = QStringLiteral("nur ein Hinweis");
    setPickItem(QStringLiteral("Alpha"), hintOnly);
    TPickItemEx coloured;
    coloured.FontColor = clRed;
    coloured.Bold = true;
    coloured.StrikeOut = true;
    setPickItem(QStringLiteral("Beta"), coloured);
    TPickItemEx withImage;
    withImage.ImageIndex = 0;
    setPickItem(QStringLiteral("Gamma"), withImage);

    QImage image(200, 30, QImage::Format_ARGB32);
    QPainter painter(&image);
    const auto draw = [&](int docID, QStyleOptionViewItem& option) {
        option.rect = QRect(0, 0, 200, 20);
        return window->GridTableViewCustomDrawCell(view(), painter, option, projectCell(docID));
    };
    QStyleOptionViewItem plain;
    plain.palette.setColor(QPalette::Text, Qt::black);
    QStyleOptionViewItem option = plain;
    EXPECT_FALSE(draw(1, option));  // "Alpha"
    EXPECT_FALSE(option.font.bold());
    EXPECT_EQ(option.palette.color(QPalette::Text), QColor(Qt::black));
    EXPECT_EQ(option.backgroundBrush.style(), Qt::NoBrush);

    option = plain;
    EXPECT_FALSE(draw(2, option));  // "Beta": the grid draws it with the changed font and colours
    EXPECT_TRUE(option.font.bold());
    EXPECT_TRUE(option.font.strikeOut());
    EXPECT_FALSE(option.font.italic());
    EXPECT_EQ(option.palette.color(QPalette::Text), QColor(Qt::red));

    option = plain;
    EXPECT_TRUE(draw(4, option));  // "Gamma"
    EXPECT_TRUE(view().OnCustomDrawCell);

    archivePlace.config.GridPickItemsEx = false;
    option = plain;
    EXPECT_FALSE(draw(2, option));
    EXPECT_FALSE(option.font.bold());
    EXPECT_FALSE(view().OnCustomDrawCell);
    EXPECT_TRUE(window->MainGrid().tvContact().OnCustomDrawCell);
}

// A drawing error, whatever is thrown, switches the cell drawing of the view off and leaves one
// line in the error log.
TEST_F(GridEventsWindow, DrawingErrorDetachesTheHandlerWithOneLogLine)
{
    TPickItemEx withImage;
    withImage.ImageIndex = 0;
    setPickItem(QStringLiteral("Gamma"), withImage);
    const TGridTableView::TCustomDrawCell attached = view().OnCustomDrawCell;
    ASSERT_TRUE(attached);
    const struct {
        const char* name;
        std::function<void()> fail;
        QString logged;
    } cases[] = {
        {"std::exception", [] { throw std::runtime_error("Zeichenfehler"); }, QStringLiteral("Zeichenfehler")},
        {"anything else", [] { throw 42; }, QStringLiteral("unbekannt")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view().OnCustomDrawCell = attached;
        const int linesBefore = int(archivePlace.ui.errorLogLines().size());
        FailingPaintDevice device(c.fail);
        QPainter painter(&device);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 200, 20);
        EXPECT_FALSE(window->GridTableViewCustomDrawCell(view(), painter, option, projectCell(4)));
        EXPECT_FALSE(view().OnCustomDrawCell);
        const QStringList lines = archivePlace.ui.errorLogLines();
        ASSERT_EQ(lines.size(), linesBefore + 1);
        EXPECT_EQ(lines.back(), QStringLiteral("TFormZeMain.GridTableViewCustomDrawCell (Value=Gamma): ") + c.logged);
    }
    view().OnCustomDrawCell = attached;
}

// The columns' delegates hand every cell to the handler: a back colour reaches the painted grid.
TEST_F(GridEventsWindow, PaintedCellTakesThePickItemsBackColour)
{
    TPickItemEx yellow;
    yellow.BackColor = clYellow;
    setPickItem(QStringLiteral("Beta"), yellow);
    window->WorkArea->setCurrentWidget(window->PanelMain);
    window->show();
    QCoreApplication::processEvents();
    const QModelIndex cell = projectCell(2);
    view().scrollTo(cell);
    const QRect rect = view().visualRect(cell);
    ASSERT_TRUE(rect.isValid());
    const QImage painted = view().viewport()->grab().toImage();
    EXPECT_EQ(painted.pixelColor(rect.right() - 2, rect.center().y()), QColor(Qt::yellow));
    const QRect other = view().visualRect(projectCell(1));
    EXPECT_NE(painted.pixelColor(other.right() - 2, other.center().y()), QColor(Qt::yellow));
    window->hide();
}

// The pin: only on a record the query keeps, filled light on the left half of its head and black
// on the right, on a black frame.
TEST_F(GridEventsWindow, FixedRecordShowsThePin)
{
    const QRect bounds(0, 0, 18, 24);
    QImage image(bounds.size(), QImage::Format_ARGB32);
    const auto draw = [&](int docID) {
        image.fill(Qt::white);
        QPainter painter(&image);
        return window->GridTableViewCustomDrawIndicatorCell(view(), painter, bounds, row(docID));
    };
    EXPECT_FALSE(draw(2));  // nothing pinned
    archive->QueryDoc().AddFixedRecord(QStringLiteral("2"));
    EXPECT_FALSE(draw(1));
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
    ASSERT_TRUE(draw(2));

    // Inside the frame shrunk by 3: w = 12, h = 18, middle (9, 12); the head spans y 7 to 13.
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(7, 10), kPinHeadLightColor);
    EXPECT_EQ(image.pixel(11, 10), qRgb(0, 0, 0));
    EXPECT_EQ(FixedRecordPinLeftHalf(bounds), QRect(QPoint(6, 7), QPoint(8, 12)));
    EXPECT_EQ(FixedRecordPinRightHalf(bounds), QRect(QPoint(10, 7), QPoint(12, 12)));
    const QPolygon pin = FixedRecordPinPolygon(bounds);
    ASSERT_EQ(pin.size(), 9);
    EXPECT_EQ(pin.first(), QPoint(9, 18));  // the needle's tip
    EXPECT_EQ(pin.at(4), QPoint(14, 13));
}

// The navigator closes only after Yes; under the project preselection it is refused with the
// administrator's lock (help context 1511).
TEST_F(GridEventsWindow, NavigatorClosesOnlyAfterYes)
{
    struct Case {
        bool preselect;
        int answer;
        bool closes;
    };
    const Case cases[] = {{false, mrYes, true}, {false, mrNo, false}, {true, mrYes, false}};
    for (const Case& c : cases) {
        archivePlace.config.ProjectPreselect = c.preselect;
        archivePlace.ui.answer(c.answer);
        window->DockPanelProjectNav->setVisible(true);
        const size_t before = archivePlace.ui.dialogs().size();
        EXPECT_EQ(window->DockPanelProjectNav->close(), c.closes) << c.preselect << c.answer;
        ASSERT_EQ(archivePlace.ui.dialogs().size(), before + 1);
        const TaskDialogRequest& dialog = archivePlace.ui.dialogs().back();
        if (c.preselect) {
            EXPECT_TRUE(dialog.text.contains(QStringLiteral("helpcontext:1511"))) << dialog.text.toStdString();
        } else {
            EXPECT_EQ(dialog.helpContext, 1511);
            EXPECT_EQ(dialog.title, QStringLiteral("Projektnavigator"));
            EXPECT_EQ(dialog.text, QStringLiteral("Möchten Sie den Navigator wirklich <a "
                                                  "href=\"helpcontext:1511\">ausblenden</a>?"));
            EXPECT_EQ(dialog.buttons, (TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp}));
        }
    }
}

// The preview's auto-hide button is offered only while the panel is docked.
TEST_F(GridEventsWindow, PreviewAutoHideOnlyWhileDocked)
{
    window->DockPanelPreviewDock(true);
    EXPECT_TRUE(window->DockPanelPreviewAutoHideButton->isHidden());
    window->DockPanelPreviewDock(false);
    EXPECT_FALSE(window->DockPanelPreviewAutoHideButton->isHidden());
}

}  // namespace
}  // namespace zv
