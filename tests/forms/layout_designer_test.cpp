/*
 * Drives the layout designer as a user would, with synthetic mouse and key events on a loaded
 * panel, and checks the controls, the property boxes and the layout file. The fixture writes a
 * section with a control of each main kind, and each test opens the designer on a panel that has
 * loaded it or a section of its own. Changes live in the panel until OK writes them or Cancel
 * reloads the old layout. Dialogs, file choice, help and settings run through replaceable
 * handlers, so a dialog's answer has to be queued before the action that asks for it.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include "database/dmodul_services.h"
#include "forms/layout_controls.h"
#include "forms/layout_designer.h"
#include "forms/layout_panel.h"
#include "forms/layout_widgets.h"
#include "foundation/addresses.h"
#include "foundation/form_environment.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"
#include "layout_panel_fixture.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

using test::LayoutPanelTest;
using test::LayoutSection;

const QString kSection = QStringLiteral("FormDBEdit.PanelMainFields");
// A layout control's name holds the prefix, the panel, the type number and a running number. The
// type in the name is fixed at creation: a later change of shape alters the tag but not the name.
const QString kEdit = QStringLiteral("ZeLayCompo_PanelMainFields_110_1");
const QString kLabel = QStringLiteral("ZeLayCompo_PanelMainFields_1_1");
const QString kLine = QStringLiteral("ZeLayCompo_PanelMainFields_521_1");
const QString kFreeText = QStringLiteral("ZeLayCompo_PanelMainFields_501_1");
const QString kButton = QStringLiteral("ZeLayCompo_PanelMainFields_602_1");
const QString kBox = QStringLiteral("ZeLayCompo_PanelMainFields_540_1");
const QString kGrid = QStringLiteral("ZeLayCompo_PanelMainFields_201_1");
// A control of the dialog's own form, placed by the layout.
const QString kOwnerEdit = QStringLiteral("EditOwner");

// Records the keys pressed that reach a widget.
class KeyRecorder : public QObject {
public:
    QList<int> keys;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys << static_cast<QKeyEvent*>(event)->key();
        // Returning false lets the key go on to the widget; the recorder only observes what got as
        // far as this.
        return false;
    }
};

// Extends the panel fixture with the designer's surroundings: a settings folder, form environment,
// help and picture dialog, and helpers that click, drag and hover.
class LayoutDesignerTest : public LayoutPanelTest {
protected:
    LayoutDesignerTest()
    {
        // The folder lies inside the fixture's temporary directory. The trailing slash matters
        // because file names are simply appended to it.
        settingsFolder = fields.dir.filePath(QStringLiteral("User/"));
        QDir().mkpath(settingsFolder);
        env.userSettingsPath = settingsFolder;
        env.computerName = QStringLiteral("PC1");
        // Each handler captures this fixture and must be replaced again before it is destroyed.
        // The install functions return the previous handler, which is kept for the destructor.
        m_previousEnv = InstallFormEnvironmentProvider([this] { return std::optional<TFormEnvironment>(env); });
        m_previousHelp = InstallHelpContextOpener([this](int topic) {
            helpTopics << topic;
            return true;
        });
        // Each request is recorded. Without a `pictureDialog` the answer is a default one, so a
        // test that does not care about pictures needs no setup.
        m_previousFileDialog = InstallOpenFileDialogHandler([this](const TOpenFileDialogRequest& request) {
            pictureRequests << request;
            return pictureDialog ? pictureDialog() : TFileDialogAnswer();
        });
        // Each value holds class, tag, left, top, width, height, text, then a table and field or a
        // macro. The tests' expected positions start from these numbers, so changing a line here
        // means changing them too.
        writeSection({kSection,
                      {{kEdit, QStringLiteral("TDBEdit,110,40,40,100,21,,Doc,subject")},
                       {kLabel, QStringLiteral("TLabel,1,8,8,80,17,,Doc,subject")},
                       {kLine, QStringLiteral("TBevel,521,8,100,150,2")},
                       {kFreeText, QStringLiteral("TLabel,501,300,100,100,17,Hinweis")},
                       {kButton, QStringLiteral("TcxButton,602,300,8,100,25,Drucken,{Doc:Print}")},
                       {kBox, QStringLiteral("TGroupBox,540,500,200,150,100,Anschrift")},
                       {kGrid, QStringLiteral("TDBGrid,201,300,300,100,21,Raster")},
                       {kOwnerEdit, QStringLiteral("(default),0,400,40,80,21")}}});
        // The panel area ends at y = 450. The 20 pixels left below it are where tests place
        // controls at y = 455 that belong to the form but not to the design surface.
        form.setGeometry(10, 20, 200, 470);
    }

    ~LayoutDesignerTest() override
    {
        // The designer goes first, while its environment and help handlers are still installed.
        // The handlers follow, since they would otherwise point into a destroyed fixture.
        FreeFormLayoutDesigner();
        InstallOpenFileDialogHandler(m_previousFileDialog);
        InstallHelpContextOpener(m_previousHelp);
        InstallFormEnvironmentProvider(m_previousEnv);
    }

    // The panel of the section on the owner form (the fixture's form by default), loaded, with
    // the owner's own edit on it, the form shown.
    TLayoutPanel& panelOn(QWidget* owner = nullptr)
    {
        TLayoutPanel& panel = makePanel(kSection, owner);
        // The edit has to exist before loading: the layout does not create this control, it only
        // finds it by name and places it.
        auto* ownerEdit = new QLineEdit(&panel);
        ownerEdit->setObjectName(kOwnerEdit);
        load(panel);
        panel.window()->show();
        return panel;
    }

    // The designer shown for the panel (its form shown again first).
    TFormLayoutDesigner& open(TLayoutPanel& panel)
    {
        // Closing the designer also closes the designed dialog, so a test that opens it a second
        // time needs the form shown again.
        panel.window()->show();
        TFormLayoutDesigner& designer = CreateFormLayoutDesigner();
        // The panel is assigned before show(), because title, position and field list are taken
        // from it when the designer appears.
        designer.CurrLayoutPanel = &panel;
        designer.show();
        return designer;
    }

    void cancel(TFormLayoutDesigner& designer)
    {
        // The question is answered in advance, as the click returns only after the dialog is done.
        ui.answer(mrYes);
        designer.BtnCancelClick();
    }

    static void click(QWidget* widget, const QPoint& local)
    {
        // Both events use the same point, so the click selects or inserts but drags over no
        // distance.
        QTest::mousePress(widget, Qt::LeftButton, {}, local);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, local);
    }

    // Grabs the widget at the local point and lets go `delta` pixels further on the screen.
    static void drag(QWidget* widget, const QPoint& local, const QPoint& delta)
    {
        // The target is kept in screen coordinates because the control moves under the pointer.
        // After a move by (13, -7) from the local point (50, 10), the release is at (50, 10)
        // again; adding the distance to the local point would drag the control a second time.
        const QPoint start = widget->mapToGlobal(local);
        QTest::mousePress(widget, Qt::LeftButton, {}, local);
        QTest::mouseMove(widget, widget->mapFromGlobal(start + delta));
        QTest::mouseRelease(widget, Qt::LeftButton, {}, widget->mapFromGlobal(start + delta));
    }

    // The pointer moves over the widget without a button held.
    static void hover(QWidget* widget, const QPoint& local)
    {
        // The event is built by hand with no button pressed, so it counts as hovering and not as
        // part of a drag.
        QMouseEvent move(QEvent::MouseMove, local, widget->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }

    static QString boxes(const TFormLayoutDesigner& designer)
    {
        // The order is left, top, width and height, as in a layout line.
        return QStringList{designer.EditLeft->text(), designer.EditTop->text(), designer.EditWidth->text(),
                           designer.EditHeight->text()}
            .join(u',');
    }

    QString pngFile(const QString& name, const QSize& size) const
    {
        const QString fileName = fields.dir.filePath(name);
        QPixmap picture(size);
        // A real picture file is needed, because the image control takes its size from it.
        picture.fill(Qt::blue);
        picture.save(fileName, "PNG");
        return fileName;
    }

    test::ScriptedSeams ui;
    TFormEnvironment env;
    QString settingsFolder;
    QList<int> helpTopics;
    QList<TOpenFileDialogRequest> pictureRequests;
    // Stands for the user in the picture dialog: it returns the chosen file or throws to simulate
    // a failure. While empty, the dialog gives the default answer.
    std::function<TFileDialogAnswer()> pictureDialog;

private:
    FormEnvironmentProvider m_previousEnv;
    HelpContextOpener m_previousHelp;
    OpenFileDialogHandler m_previousFileDialog;
};

TEST(LayoutDesignerFileNamesTest, BarLayoutBesideTheLayoutFile)
{
    // The ending is exchanged or, if there is none, added. In the last case the point belongs to
    // the folder "/x.d" and must not be taken for the start of an ending.
    EXPECT_EQ(BarLayoutFileName("/x/Layouts/Archiv.lay"), "/x/Layouts/Archiv.dxb");
    EXPECT_EQ(BarLayoutFileName("/x/Layouts/Kontakte.crmlay"), "/x/Layouts/Kontakte.dxb");
    EXPECT_EQ(BarLayoutFileName("/x.d/Layouts/Archiv"), "/x.d/Layouts/Archiv.dxb");
}

TEST_F(LayoutDesignerTest, OneToolWindowShownBesideThePanelsFormAndKeptOnScreen)
{
    EXPECT_EQ(FormLayoutDesigner(), nullptr);
    EXPECT_FALSE(LayoutDesignerActive());
    TLayoutPanel& panel = panelOn();
    TFormLayoutDesigner& designer = open(panel);
    // A second call returns the existing designer, so the whole program shares one tool window.
    EXPECT_EQ(&CreateFormLayoutDesigner(), &designer);
    EXPECT_EQ(FormLayoutDesigner(), &designer);
    EXPECT_TRUE(LayoutDesignerActive());
    EXPECT_TRUE(panel.DesignerActive());
    EXPECT_EQ(designer.windowTitle(), "Layout (Archiv.lay)");
    const Qt::WindowFlags flags = designer.windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint));
    // The designer stands directly to the right of the form's frame, with both tops at the same
    // height.
    EXPECT_EQ(designer.frameGeometry().topLeft(),
              QPoint(form.frameGeometry().x() + form.frameGeometry().width(), form.frameGeometry().y()));

    // Only OK and Cancel close it.
    designer.close();
    EXPECT_TRUE(designer.isVisible());

    cancel(designer);
    EXPECT_FALSE(LayoutDesignerActive());
    // Cancel hides the designer and ends design mode, but the object stays and is used again at
    // the next opening.
    EXPECT_EQ(FormLayoutDesigner(), &designer);
    const int screenWidth = form.screen()->geometry().width();
    // The form is 200 wide, so about 50 pixels remain to its right, too few for the designer. It
    // is then set 8 pixels in from the screen's edge instead, overlapping the form.
    form.move(screenWidth - 250, 20);
    open(panel);
    EXPECT_EQ(designer.frameGeometry().x(), screenWidth - designer.frameGeometry().width() - 8);
    EXPECT_EQ(designer.frameGeometry().y(), form.frameGeometry().y());
}

TEST_F(LayoutDesignerTest, InsertButtonsWithTheirHintsBoxAndGridNeverShown)
{
    struct Button {
        int typeNo;
        const char* name;
        const char* hint;
        bool shown;
    };
    // The hidden box and grid buttons still exist and are found by type number; merely their
    // visibility is false.
    const Button buttons[] = {
        {0, "BtnInsertSelect", "Auswahl", true},
        {501, "BtnInsertFreeLabel", "Freien Text hinzufügen", true},
        {1, "BtnInsertFieldLabel", "Feldbeschriftung hinzufügen", true},
        {10, "BtnInsertDBField", "Datenfeld hinzufügen", true},
        {520, "BtnInsertLine", "Linie hinzufügen", true},
        {540, "BtnInsertGroupBox", "Box hinzufügen", false},
        {550, "BtnInsertImage", "Grafik hinzufügen", true},
        {602, "BtnInsertBitBtn", "Mausschaltfläche hinzufügen", true},
        {201, "BtnInsertGrid", "Datenbank-Tabelle hinzufügen", false},
    };
    TFormLayoutDesigner& designer = open(panelOn());
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.name);
        const QToolButton* button = designer.InsertButton(b.typeNo);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->objectName(), b.name);
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(b.hint));
        EXPECT_EQ(button->isVisible(), b.shown);
    }
    // Type 0 is plain selecting, the mode in which the designer starts.
    EXPECT_TRUE(designer.InsertButton(0)->isChecked());
}

TEST_F(LayoutDesignerTest, DragsFollowTheZonesTheGridAndTheMinimum)
{
    struct Case {
        const char* name;
        // A reference is enough here, as each row names one of the constants at the top of the
        // file.
        const QString& control;
        QPoint grab;
        QPoint delta;
        int stepIndex;  // in the step list 1, 4, 8, 10, 14, 20
        QRect expected;
    };
    // Dragging is not held inside the panel: 40 - 60 = -20 is kept. For the line's left end, left
    // is 8 + 4 = 12, width 150 - 4 = 146, and height 2 + 3 = 5 is raised to the minimum of 10.
    const Case cases[] = {
        {"left band, step 8: left moved, width and height cut", kEdit, {2, 10}, {30, 0}, 2, {70, 40, 64, 16}},
        {"move, step 1: nothing rounded", kEdit, {50, 10}, {13, -7}, 0, {53, 33, 100, 21}},
        {"move, step 8: left and top cut", kEdit, {50, 10}, {13, -7}, 2, {48, 32, 100, 21}},
        {"move past the panel's left edge", kEdit, {50, 10}, {-60, 0}, 0, {-20, 40, 100, 21}},
        {"2-pixel line at its left end: zone 7", kLine, {1, 1}, {4, 3}, 0, {12, 100, 146, 10}},
        {"2-pixel line in its middle: zone 6", kLine, {75, 1}, {4, 3}, 0, {8, 100, 150, 10}},
        {"2-pixel line at its right end: zone 5", kLine, {148, 0}, {4, 3}, 0, {8, 100, 154, 10}},
    };
    TLayoutPanel& panel = panelOn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFormLayoutDesigner& designer = open(panel);
        designer.ComboBoxStepToGrid->setCurrentIndex(c.stepIndex);
        // The control is looked up anew in each turn, since the cancel at the loop's end loads the
        // layout again and puts everything back to its starting bounds.
        QWidget* control = child(panel, c.control);
        ASSERT_NE(control, nullptr);
        drag(control, c.grab, c.delta);
        EXPECT_EQ(control->geometry(), c.expected);
        EXPECT_EQ(designer.SelectedControl(), control);
        // The boxes must follow the drag, showing the final bounds after grid and minimum and not
        // the raw pointer distance.
        EXPECT_EQ(boxes(designer), QStringLiteral("%1,%2,%3,%4")
                                       .arg(c.expected.x())
                                       .arg(c.expected.y())
                                       .arg(c.expected.width())
                                       .arg(c.expected.height()));
        // The release ends the drag: the control's own cursor again, and the next move drags nothing.
        EXPECT_FALSE(control->testAttribute(Qt::WA_SetCursor));
        cancel(designer);
    }
}

TEST_F(LayoutDesignerTest, AutoSizedLabelsAreOnlyMovedAndTheirSizeBoxesDisabled)
{
    TLayoutPanel& panel = panelOn();
    TFormLayoutDesigner& designer = open(panel);
    designer.MPopupOptAutoSize->trigger();
    EXPECT_TRUE(panel.LabelAutoSize);
    QWidget* label = child(panel, kLabel);
    // The size is read after the option is switched on, because from then on it follows the
    // label's text and not the 80 by 17 of the layout line.
    const QSize size = label->size();
    // The point (1, 1) lies in the corner zone that would resize another control. Here it just
    // moves the label, from (8, 8) to (18, 28).
    drag(label, {1, 1}, {10, 20});
    EXPECT_EQ(label->geometry(), QRect(QPoint(18, 28), size));
    EXPECT_FALSE(designer.EditWidth->isEnabled());
    EXPECT_FALSE(designer.EditHeight->isEnabled());
    EXPECT_TRUE(designer.EditLeft->isEnabled());
}

TEST_F(LayoutDesignerTest, ArrowKeysMoveTheSelectionInsideThePanelAndAreAlwaysConsumed)
{
    TLayoutPanel& panel = panelOn();
    // The keys go to an edit on the form outside the panel. The recorder on it shows whether the
    // designer swallowed a key or let it through.
    auto* probe = new QLineEdit(&form);
    probe->setGeometry(0, 455, 100, 15);
    probe->show();
    KeyRecorder recorder;
    probe->installEventFilter(&recorder);
    TFormLayoutDesigner& designer = open(panel);
    QWidget* edit = child(panel, kEdit);
    click(edit, {50, 10});
    ASSERT_EQ(designer.SelectedControl(), edit);

    struct Case {
        QPoint start;
        int key;
        Qt::KeyboardModifiers modifiers;
        QPoint expected;
        bool passedOn;
    };
    // The edit is 100 by 21, so 600 and 429 are the last positions in a client area of 700 by 450.
    // An arrow key is consumed there too, although nothing moves; a letter reaches the edit.
    const Case cases[] = {
        {{40, 40}, Qt::Key_Right, Qt::ControlModifier, {41, 40}, false},
        {{600, 40}, Qt::Key_Right, Qt::ControlModifier, {600, 40}, false},
        {{0, 40}, Qt::Key_Left, Qt::ControlModifier, {0, 40}, false},
        {{40, 0}, Qt::Key_Up, Qt::ControlModifier, {40, 0}, false},
        {{40, 429}, Qt::Key_Down, Qt::ControlModifier, {40, 429}, false},
        {{40, 40}, Qt::Key_Down, Qt::ControlModifier, {40, 41}, false},
        {{40, 40}, Qt::Key_A, Qt::ControlModifier, {40, 40}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " at " << c.start.x() << ',' << c.start.y());
        edit->move(c.start);
        recorder.keys.clear();
        QTest::keyClick(probe, Qt::Key(c.key), c.modifiers);
        EXPECT_EQ(edit->pos(), c.expected);
        EXPECT_EQ(recorder.keys.contains(c.key), c.passedOn);
    }
    // The boxes still show the last arrow move, from 40 to 41. The final row set the edit back to
    // (40, 40) directly and its letter key changed nothing, so the boxes were not refreshed.
    EXPECT_EQ(designer.EditLeft->text(), "40");
    EXPECT_EQ(designer.EditTop->text(), "41");

    // Without Ctrl only while the panel's form is the active window.
    const auto activate = [](QWidget& window) {
        // Activation is only a request to the window system, so the test has to wait until it has
        // happened.
        window.windowHandle()->requestActivate();
        return QTest::qWaitFor([&window] { return QApplication::activeWindow() == &window; });
    };
    ASSERT_TRUE(activate(designer));
    QTest::keyClick(probe, Qt::Key_Right);
    // With the designer active, arrows without Ctrl leave the selection alone; the same key moves
    // it once the form is active.
    EXPECT_EQ(edit->pos(), QPoint(40, 40));
    ASSERT_TRUE(activate(form));
    QTest::keyClick(probe, Qt::Key_Right);
    EXPECT_EQ(edit->pos(), QPoint(41, 40));
}

TEST_F(LayoutDesignerTest, LeavingTheDesignerAppliesThePendingCoordinate)
{
    TLayoutPanel& panel = panelOn();
    TFormLayoutDesigner& designer = open(panel);
    QWidget* edit = child(panel, kEdit);
    click(edit, {50, 10});
    designer.windowHandle()->requestActivate();
    // The designer must really be the active window first; otherwise there would be no leaving
    // that could apply the box.
    ASSERT_TRUE(QTest::qWaitFor([&designer] { return QApplication::activeWindow() == &designer; }));
    designer.EditLeft->setFocus();
    designer.EditLeft->setText(QStringLiteral("55"));
    // Typed text alone changes nothing yet. It takes effect when the designer loses activation, so
    // a value cannot be lost by clicking back into the form.
    EXPECT_EQ(edit->x(), 40);
    form.windowHandle()->requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &form; }));
    EXPECT_EQ(edit->x(), 55);
}

TEST_F(LayoutDesignerTest, HoverShowsThePointerTheControlAndItsZoneCursor)
{
    TLayoutPanel& panel = panelOn();
    auto* outside = new QLineEdit(&form);
    outside->setGeometry(0, 455, 100, 15);
    outside->show();
    TFormLayoutDesigner& designer = open(panel);
    QWidget* edit = child(panel, kEdit);
    QWidget* label = child(panel, kLabel);

    // The point (2, 10) lies in the left band, 5 pixels wide, and so gets the horizontal resize
    // cursor. The status shows the pointer in screen coordinates with the control's name and type.
    hover(edit, {2, 10});
    const QPoint pointer = edit->mapToGlobal(QPoint(2, 10));
    EXPECT_EQ(designer.StatusText(), QStringLiteral("%1 , %2 : %3 (Typ 110)").arg(pointer.x()).arg(pointer.y()).arg(kEdit));
    EXPECT_EQ(edit->cursor().shape(), Qt::SizeHorCursor);

    hover(label, {20, 8});
    EXPECT_TRUE(designer.StatusText().endsWith(kLabel + " (Typ 1)"));
    EXPECT_EQ(label->cursor().shape(), Qt::ArrowCursor);
    // The control left behind must give up its zone cursor, or it would keep showing a resize
    // arrow.
    EXPECT_FALSE(edit->testAttribute(Qt::WA_SetCursor));

    hover(outside, {5, 5});
    // A control outside the panel clears the status, so no stale name remains.
    EXPECT_EQ(designer.StatusText(), QString());
}

TEST_F(LayoutDesignerTest, ThePropertyBoxShowsEachKindOfControl)
{
    struct Case {
        const QString& control;
        QPoint click;
        const char* fieldCaption;
        bool fieldsShown;
        bool fieldsEnabled;
        const char* field;
        bool textEnabled;
        const char* text;
        const char* macro;  // null: the macro box is hidden
        const char* flag;   // null: the flag box stays disabled
        bool flagChecked;
        bool shapeEnabled;
    };
    // An empty macro text differs from null: the grid shows an empty macro box, while null means
    // that the box is hidden. In the button's row the field list is hidden and its caption reads
    // "&Makro".
    const Case cases[] = {
        {kEdit, {50, 10}, "&Datenfeld", true, true, "subject", false, "", nullptr, nullptr, false, false},
        {kLabel, {40, 8}, "&Datenfeld", true, true, "subject", false, "", nullptr, "Ü&berschrift", false, false},
        {kLine, {75, 1}, "&Datenfeld", true, false, "", true, "", nullptr, nullptr, false, true},
        {kFreeText, {50, 8}, "&Datenfeld", true, false, "", true, "Hinweis", nullptr, "Ü&berschrift", false, false},
        {kButton, {50, 12}, "&Makro", false, true, "", true, "Drucken", "{Doc:Print}", "&Flach", false, false},
        {kBox, {75, 50}, "&Datenfeld", true, false, "", true, "Anschrift", nullptr, nullptr, false, false},
        {kGrid, {50, 10}, "&Tabelle", true, false, "", true, "", "", nullptr, false, false},
        // The dialog's own control is shown but not rebound.
        {kOwnerEdit, {40, 10}, "&Datenfeld", true, false, "", false, "", nullptr, nullptr, false, false},
    };
    TLayoutPanel& panel = panelOn();
    TFormLayoutDesigner& designer = open(panel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control.toStdString());
        QWidget* control = child(panel, c.control);
        click(control, c.click);
        ASSERT_EQ(designer.SelectedControl(), control);
        EXPECT_TRUE(designer.BtnDelete->isEnabled());
        EXPECT_EQ(designer.LabelField->text(), QString::fromUtf8(c.fieldCaption));
        EXPECT_EQ(designer.CBFields->isVisible(), c.fieldsShown);
        EXPECT_EQ(designer.CBFields->isEnabled(), c.fieldsEnabled);
        EXPECT_EQ(designer.CBFields->currentText(), c.field);
        EXPECT_EQ(designer.EditText->isEnabled(), c.textEnabled);
        EXPECT_EQ(designer.EditText->text(), c.text);
        EXPECT_EQ(designer.EditMacro->isVisible(), c.macro != nullptr);
        if (c.macro) {
            EXPECT_EQ(designer.EditMacro->text(), c.macro);
        }
        EXPECT_EQ(designer.CBTransparent->isEnabled(), c.flag != nullptr);
        if (c.flag) {
            EXPECT_EQ(designer.CBTransparent->text(), QString::fromUtf8(c.flag));
            // The hint repeats the caption without its accelerator sign, so "Ü&berschrift" becomes
            // "Überschrift".
            EXPECT_EQ(designer.CBTransparent->toolTip(), StripAccelerators(QString::fromUtf8(c.flag)));
        }
        EXPECT_EQ(designer.CBTransparent->isChecked(), c.flagChecked);
        EXPECT_EQ(designer.CBShape->isEnabled(), c.shapeEnabled);
        EXPECT_EQ(designer.EditLeft->text(), QString::number(control->x()));
        EXPECT_TRUE(designer.EditWidth->isEnabled());
        EXPECT_EQ(designer.LabelText->text(), "Text");
        EXPECT_FALSE(designer.BtnFileDlg->isVisible());
    }
    // Inserting: nothing selected, the whole box disabled.
    designer.SetInsertMode(501);
    EXPECT_EQ(designer.SelectedControl(), nullptr);
    EXPECT_FALSE(designer.BtnDelete->isEnabled());
    // findChildren also returns nested widgets, such as the inner edit of a combo box. Only direct
    // children are checked, as those are what the designer switches.
    for (QWidget* widget : designer.PropertyBox->findChildren<QWidget*>())
        if (widget->parentWidget() == designer.PropertyBox) {
            EXPECT_FALSE(widget->isEnabled()) << widget->objectName().toStdString();
        }
}

TEST_F(LayoutDesignerTest, CoordinateBoxesApplyNonNegativeNumbersOnly)
{
    struct Case {
        const char* text;
        int beeps;
        int width;
    };
    // Zero is accepted and takes effect unaltered. Negative numbers, words and an empty box beep
    // once, leave the width at 100 and put that number back into the box.
    const Case cases[] = {
        {"120", 0, 120},
        {"-5", 1, 100},
        {"zehn", 1, 100},
        {"", 1, 100},
        {"0", 0, 0},
    };
    TLayoutPanel& panel = panelOn();
    TFormLayoutDesigner& designer = open(panel);
    QWidget* edit = child(panel, kEdit);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case starts from the same bounds, and the click afterwards fills the boxes from
        // them again.
        edit->setGeometry(40, 40, 100, 21);
        click(edit, {50, 10});
        // The beep counter runs on through the cases, so the difference is what counts.
        const int beepsBefore = ui.beeps();
        designer.EditWidth->setText(QString::fromUtf8(c.text));
        QTest::keyClick(designer.EditWidth, Qt::Key_Return);
        EXPECT_EQ(ui.beeps() - beepsBefore, c.beeps);
        EXPECT_EQ(edit->geometry(), QRect(40, 40, c.width, 21)) << "no grid step and no minimum for typed values";
        EXPECT_EQ(designer.EditWidth->text(), QString::number(c.width));
        // The whole number is selected after Return, so the next typing replaces it.
        EXPECT_EQ(designer.EditWidth->selectedText(), designer.EditWidth->text());
    }
}

TEST_F(LayoutDesignerTest, PropertyEditsReachTheControlsAndTheSavedLayout)
{
    TLayoutPanel& panel = panelOn();
    TFormLayoutDesigner& designer = open(panel);

    QWidget* freeText = child(panel, kFreeText);
    click(freeText, {50, 8});
    designer.EditText->setText(QStringLiteral("Neuer Hinweis"));
    EXPECT_EQ(qobject_cast<QLabel*>(freeText)->text(), "Neuer Hinweis");
    // The same check box means a different thing for each kind: for a free text it makes the label
    // a heading, for a button further down it makes it flat.
    designer.CBTransparent->click();
    EXPECT_TRUE(panel.ControlList()->Find(kFreeText)->GroupHeader());

    auto* button = qobject_cast<QPushButton*>(child(panel, kButton));
    click(button, {50, 12});
    designer.EditMacro->setText(QStringLiteral("{Doc:Open}"));
    // A button keeps its macro in the help keyword, which is where the edited text has to arrive
    // at once.
    EXPECT_EQ(HelpKeyword(button), "{Doc:Open}");
    designer.CBTransparent->click();
    EXPECT_TRUE(button->isFlat());

    auto* line = qobject_cast<TBevel*>(child(panel, kLine));
    click(line, {75, 1});
    // The shape is stored in the tag: the fourth entry turns 521 into 523. The saved line below
    // still starts with the old name, so the name cannot be used to tell the shape.
    designer.CBShape->setCurrentIndex(3);
    EXPECT_EQ(line->Shape(), bsLeftLine);
    EXPECT_EQ(LayoutTag(line), 523);

    auto* edit = qobject_cast<QLineEdit*>(child(panel, kEdit));
    click(edit, {50, 10});
    // The entry is searched by text because its index depends on whether the field list is sorted.
    designer.CBFields->setCurrentIndex(designer.CBFields->findText(QStringLiteral("notes")));
    // While designing, the editor shows the name of its field instead of data.
    EXPECT_EQ(edit->text(), "notes");
    EXPECT_TRUE(GetShortHint(edit->toolTip()).contains("DB-Feld: DOC.notes"));

    designer.BtnOkClick();
    const QStringList lines = sectionLines(kSection);
    EXPECT_TRUE(lines.contains(kFreeText + "=TLabel,501,300,100,100,17,\"Neuer Hinweis\",,,,,1,1"))
        << lines.join('\n').toStdString();
    // value(0) gives an empty string if no line matches, so a missing control fails the
    // expectation instead of reading past the list's end.
    EXPECT_TRUE(lines.filter(kLine + "=").value(0).startsWith(kLine + "=TBevel,523,8,100,150,2,"));
    EXPECT_TRUE(lines.filter(kButton + "=").value(0).contains("{Doc:Open}"));
    EXPECT_TRUE(lines.filter(kEdit + "=").value(0).contains(",Doc,notes,"));
}

TEST_F(LayoutDesignerTest, InsertingPutsTheControlWhereTheButtonWasReleased)
{
    const QString picture = pngFile(QStringLiteral("Logo.png"), {30, 20});
    struct Case {
        const char* name;
        int typeNo;
        const QString& target;  // empty: the panel
        QPoint at;
        QString pictureAnswer;
        bool inserted;
        QPoint expected;
        QString text;
    };
    // The edit is a window of its own at (40, 40), and the offset (10, 5) inside it is taken as
    // the panel position unchanged. A label at (300, 100) adds its own place, giving (310, 105).
    // An empty picture answer stands for a cancelled dialog.
    const Case cases[] = {
        {"free text on the panel", 501, {}, {200, 300}, {}, true, {200, 300}, "Text"},
        {"field editor on a windowed control: from its corner", 10, kEdit, {10, 5}, {}, true, {10, 5},
         "bitte datenfeld wählen"},
        {"free text on a label: from the panel's corner", 501, kFreeText, {10, 5}, {}, true, {310, 105}, "Text"},
        {"button", 602, {}, {20, 400}, {}, true, {20, 400}, "Text"},
        {"picture chosen", 550, {}, {600, 380}, picture, true, {600, 380}, {}},
        {"picture dialog cancelled", 550, {}, {600, 380}, {}, false, {}, {}},
    };
    TLayoutPanel& panel = panelOn();
    TFormLayoutDesigner& designer = open(panel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew in each turn, since the handler refers to the current case.
        pictureDialog = [&c] { return TFileDialogAnswer(c.pictureAnswer); };
        click(designer.InsertButton(c.typeNo), {5, 5});
        EXPECT_EQ(designer.InsertMode(), c.typeNo);
        EXPECT_EQ(panel.cursor().shape(), Qt::DragCopyCursor);
        // The list from before the click is compared with the one after it, which finds the new
        // control without knowing the number in its name.
        const QList<QWidget*> before = panel.Controls();
        QWidget* target = c.target.isEmpty() ? &panel : child(panel, c.target);
        click(target, c.at);

        // One click ends insert mode, also when the picture dialog was cancelled, so a second
        // click selects again.
        EXPECT_EQ(designer.InsertMode(), 0);
        EXPECT_TRUE(designer.InsertButton(0)->isChecked());
        QList<QWidget*> added = panel.Controls();
        added.removeIf([&before](QWidget* control) { return before.contains(control); });
        ASSERT_EQ(added.size(), c.inserted ? 1 : 0);
        if (!c.inserted) {
            EXPECT_EQ(designer.SelectedControl(), nullptr);
            continue;
        }
        QWidget* control = added.constFirst();
        EXPECT_EQ(designer.SelectedControl(), control);
        EXPECT_EQ(control->pos(), c.expected);
        EXPECT_EQ(LayoutTag(control), c.typeNo);
        EXPECT_TRUE(control->objectName().startsWith(QStringLiteral("ZeLayCompo_PanelMainFields_%1_").arg(c.typeNo)));
        if (c.typeNo == 550) {
            // A picture keeps its file name in the help keyword, and for it the text box is
            // relabelled as a file box with a browse button.
            EXPECT_EQ(HelpKeyword(control), picture);
            EXPECT_EQ(designer.LabelText->text(), "Datei");
            EXPECT_TRUE(designer.BtnFileDlg->isVisible());
        } else {
            EXPECT_EQ(GetLayoutControlText(control), c.text);
        }
    }
    // Two of the cases insert a picture; the other kinds must not open the file dialog.
    ASSERT_EQ(pictureRequests.size(), 2);
    EXPECT_TRUE(pictureRequests.constFirst().filter.contains("*.png"));
}

TEST_F(LayoutDesignerTest, ThePictureFileIsChosenWithTheBrowseButton)
{
    const QString first = pngFile(QStringLiteral("Erstes.png"), {30, 20});
    const QString second = pngFile(QStringLiteral("Zweites.png"), {40, 25});
    // This replaces the fixture's section, so the panel holds just one picture of 30 by 20 pixels.
    writeSection({kSection, {{QStringLiteral("ZeLayCompo_PanelMainFields_550_1"),
                              QStringLiteral("TImage,550,200,200,30,20,") + first}}});
    TLayoutPanel& panel = panelOn();
    TFormLayoutDesigner& designer = open(panel);
    QWidget* image = child(panel, QStringLiteral("ZeLayCompo_PanelMainFields_550_1"));
    ASSERT_NE(image, nullptr);
    click(image, {15, 10});
    EXPECT_EQ(designer.EditText->text(), first);
    // A picture's size comes from its file, so the width cannot be typed.
    EXPECT_FALSE(designer.EditWidth->isEnabled());
    EXPECT_EQ(designer.CBTransparent->text(), "T&ransparent");
    EXPECT_TRUE(designer.CBTransparent->isEnabled());

    pictureDialog = [&second] { return TFileDialogAnswer(second); };
    designer.BtnFileDlg->click();
    ASSERT_EQ(pictureRequests.size(), 1);
    EXPECT_EQ(pictureRequests.constFirst().fileName, "Erstes.png");
    // The folder and the bare file name are passed separately. Comparing QDir objects ignores
    // differences in spelling, such as a trailing slash.
    EXPECT_EQ(QDir(pictureRequests.constFirst().initialDir), QDir(fields.dir.path()));
    EXPECT_EQ(HelpKeyword(image), second);
    // Choosing another file replaces the name and also resizes the control from 30 by 20 to the
    // new picture's 40 by 25.
    EXPECT_EQ(image->size(), QSize(40, 25));
    designer.CBTransparent->click();
    EXPECT_TRUE(IsTransparent(image));
}

TEST_F(LayoutDesignerTest, DeleteRemovesLayoutControlsAndRefusesTheDialogsOwn)
{
    TLayoutPanel& panel = panelOn();
    TFormLayoutDesigner& designer = open(panel);

    click(child(panel, kOwnerEdit), {40, 10});
    // Deleting the dialog's own control ends in a message instead, and its answer must be waiting
    // before the click.
    ui.answer(mrOk);
    designer.BtnDelete->click();
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs().at(0).title, "Nicht möglich");
    EXPECT_EQ(ui.dialogs().at(0).text, "Die Komponente \"EditOwner\" wird benötigt und kann nicht gelöscht werden.");
    EXPECT_EQ(ui.dialogs().at(0).helpContext, 5062);
    EXPECT_TRUE(ui.dialogs().at(0).buttons.contains(TMsgDlgBtn::mbHelp));
    EXPECT_NE(child(panel, kOwnerEdit), nullptr);

    click(child(panel, kEdit), {50, 10});
    // No answer is queued here: a layout control is removed without a question.
    designer.BtnDelete->click();
    EXPECT_EQ(child(panel, kEdit), nullptr);
    EXPECT_EQ(designer.SelectedControl(), nullptr);
    EXPECT_FALSE(designer.BtnDelete->isEnabled());
    designer.BtnOkClick();
    // The deletion reaches the file through OK, which writes the section without the control's
    // line.
    EXPECT_TRUE(sectionLines(kSection).filter(kEdit).isEmpty());
}

TEST_F(LayoutDesignerTest, TheGridStepIsKeptInTheFormSettingsAndAppliesAtOnce)
{
    TLayoutPanel& panel = panelOn();
    // A pointer, because the designer is freed and created again within the test.
    TFormLayoutDesigner* designer = &open(panel);
    EXPECT_EQ(designer->ComboBoxStepToGrid->currentText(), "1");
    designer->ComboBoxStepToGrid->setCurrentIndex(4);
    EXPECT_EQ(designer->StepToGrid(), 14);
    cancel(*designer);
    // Freeing the designer makes the second opening start from the stored settings and not from
    // the old window's state.
    FreeFormLayoutDesigner();
    // What is stored is the index in the step list, 4 for the step 14. The default of -1 would
    // show a missing entry.
    EXPECT_EQ(TMemIniFile(settingsFolder + "FormLayoutDesigner.ini")
                  .ReadInteger(QStringLiteral("Options"), QStringLiteral("ComboBoxStepToGrid.ItemIndex"), -1),
              4);

    designer = &open(panel);
    EXPECT_EQ(designer->ComboBoxStepToGrid->currentText(), "14");
    QWidget* edit = child(panel, kEdit);
    drag(edit, {50, 10}, {20, 0});
    // With step 14, left 40 + 20 = 60 is cut to 56. Top is cut as well, from 40 to 28, although
    // the pointer moved only sideways.
    EXPECT_EQ(edit->pos(), QPoint(56, 28));

    ui.answer(mrOk);
    designer->ComboBoxStepToGrid->setEditText(QStringLiteral("fein"));
    QTest::keyClick(designer->ComboBoxStepToGrid->lineEdit(), Qt::Key_Return);
    // The queue of shown dialogs still holds the question from the cancel above, so the error is
    // the second entry.
    ASSERT_EQ(ui.dialogs().size(), 2u) << "the cancel question and the error";
    EXPECT_EQ(ui.dialogs().at(1).text, "Geben Sie im Eingabefeld \"Rasterweite\" bitte eine gültige Zahl ein.");
    // After the error the step falls back to 4; neither the bad text nor the former 14 stays in
    // force.
    EXPECT_EQ(designer->StepToGrid(), 4);
}

TEST_F(LayoutDesignerTest, OkSavesAfterABackupCopyAndTheDesignerCloses)
{
    // An older backup already exists, so the test also shows that it is overwritten and does not
    // block saving.
    const QString backup = layoutFolder + "/Archiv.~lay";
    {
        QFile old(backup);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("alt");
    }
    QFile layout(layoutFile);
    ASSERT_TRUE(layout.open(QIODevice::ReadOnly));
    // The bytes from before the save are what the backup must hold afterwards.
    const QByteArray before = layout.readAll();
    layout.close();

    TLayoutPanel& panel = panelOn();
    TFormLayoutDesigner& designer = open(panel);
    click(child(panel, kEdit), {50, 10});
    designer.EditLeft->setFocus();
    // The new value is typed without Return. OK has to apply the box still being edited before it
    // writes, or the 77 would be missing from the file.
    designer.EditLeft->setText(QStringLiteral("77"));
    designer.BtnOkClick();

    EXPECT_FALSE(designer.isVisible());
    EXPECT_FALSE(panel.DesignerActive());
    EXPECT_FALSE(form.isVisible()) << "the designed dialog closes with the designer";
    QFile copy(backup);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), before);
    EXPECT_TRUE(QFile::exists(layoutFile));
    EXPECT_TRUE(sectionLines(kSection).filter(kEdit + "=").value(0).startsWith(kEdit + "=TDBEdit,110,77,40,"));
    // Saving rewrites just the panel's section; the rest of the shared layout file must survive.
    EXPECT_TRUE(sectionLines(QStringLiteral("FormMain.PanelSearchFields")).size() > 1) << "other sections are kept";
    EXPECT_TRUE(panel.LayoutLoaded());
}

TEST_F(LayoutDesignerTest, OkOnALayoutFileNotYetWrittenMakesNoBackup)
{
    TLayoutPanel& panel = panelOn();
    // The name is changed before opening, so title and save both use the new file. It does not
    // exist yet, which leaves nothing to copy for a backup.
    panel.LayoutFileName = layoutFolder + "/Neu.lay";
    TFormLayoutDesigner& designer = open(panel);
    EXPECT_EQ(designer.windowTitle(), "Layout (Neu.lay)");
    designer.BtnOkClick();
    EXPECT_FALSE(designer.isVisible());
    EXPECT_TRUE(QFile::exists(layoutFolder + "/Neu.lay"));
    EXPECT_FALSE(QFile::exists(layoutFolder + "/Neu.~lay"));
}

TEST_F(LayoutDesignerTest, CancelAsksAndCloseDiscards)
{
    TLayoutPanel& panel = panelOn();
    TFormLayoutDesigner& designer = open(panel);
    QWidget* edit = child(panel, kEdit);
    drag(edit, {50, 10}, {100, 100});

    // With No the designer stays open and the drag is kept; the helper below then answers Yes.
    ui.answer(mrNo);
    designer.BtnCancelClick();
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs().at(0).title, "Verwerfen?");
    EXPECT_EQ(ui.dialogs().at(0).text, "Möchten Sie das Fenster schließen ohne die Änderungen zu speichern?");
    EXPECT_TRUE(designer.isVisible());

    cancel(designer);
    EXPECT_FALSE(designer.isVisible());
    EXPECT_FALSE(panel.DesignerActive());
    // The file still has the position from before the drag, and no backup appears, since nothing
    // was written.
    EXPECT_TRUE(sectionLines(kSection).contains(kEdit + "=TDBEdit,110,40,40,100,21,,Doc,subject"));
    EXPECT_FALSE(QFile::exists(layoutFolder + "/Archiv.~lay"));
    // The layout as loaded again: the run-time editor at its old place.
    QWidget* runTime = child(panel, kEdit);
    ASSERT_NE(runTime, nullptr);
    EXPECT_EQ(runTime->pos(), QPoint(40, 40));
}

TEST_F(LayoutDesignerTest, ClosingClosesTheDesignedDialogButNeverTheMainWindow)
{
    QDialog dialog;
    QMainWindow mainWindow;
    struct Case {
        const char* name;
        QWidget* owner;
        bool staysOpen;
    };
    const Case cases[] = {{"dialog", &dialog, false}, {"main window", &mainWindow, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both owners take the form name that begins the section's name, so the same layout can
        // serve for each.
        c.owner->setObjectName(QStringLiteral("FormDBEdit"));
        TLayoutPanel& panel = panelOn(c.owner);
        TFormLayoutDesigner& designer = open(panel);
        // The designer stands above a dialog, whose modality would otherwise lock it out.
        EXPECT_EQ(designer.windowHandle()->transientParent(), c.staysOpen ? nullptr : c.owner->windowHandle());
        designer.BtnOkClick();
        EXPECT_EQ(c.owner->isVisible(), c.staysOpen);
        EXPECT_EQ(designer.windowHandle()->transientParent(), nullptr);
    }
}

TEST_F(LayoutDesignerTest, TheOptionsMenuFollowsThePanel)
{
    TLayoutPanel& panel = panelOn();
    TFormLayoutDesigner& designer = open(panel);
    EXPECT_TRUE(designer.MPopupOptSaveMenu->isVisible());
    EXPECT_TRUE(designer.MPopupOptDelMenu->isVisible());
    EXPECT_FALSE(designer.MPopupOptPanelAutoSize->isVisible()) << "an edit panel, no search panel";
    EXPECT_TRUE(designer.MPopupOptSortCBFields->isChecked());
    EXPECT_EQ(designer.CBFields->itemText(0), "amount") << "the field list sorted";

    // The enabled states are refreshed when the menu is about to open, so the handler is called
    // again after each change of conditions.
    designer.PopupOptionsPopup();
    EXPECT_FALSE(designer.MPopupOptResetFormSize->isEnabled()) << "no one to ask";
    EXPECT_FALSE(designer.MPopupOptDelMenu->isEnabled()) << "no bar layout yet";
    bool resized = true;
    // The panel asks through a reference parameter; while no handler is set, the item for
    // resetting the size stays disabled.
    panel.OnGetIsFormResized = [&resized](TLayoutPanelCore&, bool& answer) { answer = resized; };
    const QString barLayout = layoutFolder + "/Archiv.dxb";
    QDir().mkpath(barLayout);  // a folder of that name cannot be removed as a file
    designer.PopupOptionsPopup();
    EXPECT_TRUE(designer.MPopupOptResetFormSize->isEnabled());
    EXPECT_TRUE(designer.MPopupOptDelMenu->isEnabled());

    struct Step {
        QAction* item;
        int answer;
        const char* text;
        int helpContext;
    };
    const Step steps[] = {
        {designer.MPopupOptSaveMenu, mrOk, "Menüeinstellungen konnte nicht gespeichert werden.", 0},
        {designer.MPopupOptDelMenu, mrOk,
         "Menüeinstellungen \"%1\" konnten nicht gelöscht werden.", 0},
        {designer.MPopupOptResetFormSize, mrYes, "Formulargröße auf Standard zurücksetzen?", 5066},
    };
    bool resetCalled = false;
    panel.OnResetFormSize = [&resetCalled](TLayoutPanelCore&) { resetCalled = true; };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text);
        const size_t before = ui.dialogs().size();
        ui.answer(step.answer);
        step.item->trigger();
        ASSERT_EQ(ui.dialogs().size(), before + 1);
        // The replacement inserts the file name into the delete message and leaves the other two
        // texts as they are.
        EXPECT_EQ(ui.dialogs().back().text, QString::fromUtf8(step.text).replace("%1", barLayout));
        EXPECT_EQ(ui.dialogs().back().helpContext, step.helpContext);
    }
    // The reset question is the last dialog shown, and pressing Return in it must not reset
    // anything.
    EXPECT_EQ(ui.dialogs().back().defaultButton, TMsgDlgBtn::mbNo);
    EXPECT_TRUE(resetCalled);

    QString savedFor;
    // With a handler in place the same item succeeds and passes on the layout file's own name.
    panel.OnSaveMenu = [&savedFor](TLayoutPanel&, QString& fileName) { savedFor = fileName; };
    designer.MPopupOptSaveMenu->trigger();
    EXPECT_EQ(savedFor, layoutFile);
    // A real file takes the folder's place, so this time deleting works.
    QDir().rmdir(barLayout);
    QFile bar(barLayout);
    ASSERT_TRUE(bar.open(QIODevice::WriteOnly));
    bar.close();
    designer.MPopupOptDelMenu->trigger();
    EXPECT_FALSE(QFile::exists(barLayout));

    designer.MPopupOptAutoSize->trigger();
    EXPECT_TRUE(panel.LabelAutoSize);
    designer.MPopupOptEditAutoSize->trigger();
    EXPECT_TRUE(panel.EditAutoSize);
    designer.MPopupOptSortCBFields->trigger();
    // Switching the sorting off refills the list at once, and "docid" replaces "amount" as its
    // first entry.
    EXPECT_EQ(designer.CBFields->itemText(0), "docid") << "the dataset's order";

    designer.MPopupOptHelp->trigger();
    designer.BtnHelp->click();
    QHelpEvent whatsThis(QEvent::WhatsThis, {1, 1}, designer.EditLeft->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(designer.EditLeft, &whatsThis);
    // The menu item opens its own topic; the help button and the question-mark help on a box both
    // open the designer's general one.
    EXPECT_EQ(helpTopics, QList<int>({5067, 5062, 5062}));
}

TEST_F(LayoutDesignerTest, ASearchPanelOffersTheAutomaticHeight)
{
    // This panel is built without the helper, as the section belongs to another form and has no
    // owner edit.
    TLayoutPanel& panel = makePanel(QStringLiteral("FormMain.PanelSearchContact"));
    load(panel);
    TFormLayoutDesigner& designer = open(panel);
    EXPECT_TRUE(designer.MPopupOptPanelAutoSize->isVisible());
    EXPECT_FALSE(designer.MPopupOptSaveMenu->isVisible()) << "a contact panel keeps no main menu";
    designer.MPopupOptPanelAutoSize->trigger();
    // The two sides are compared with each other, so the test does not depend on whether the
    // option was on at first.
    EXPECT_EQ(panel.PanelAutoSize, designer.MPopupOptPanelAutoSize->isChecked());
    EXPECT_EQ(designer.CBFields->count(), 3) << "the contact fields";
}

TEST_F(LayoutDesignerTest, AFailingButtonReleaseIsLoggedAndTheDesignerStaysUsable)
{
    TLayoutPanel& panel = panelOn();
    TFormLayoutDesigner& designer = open(panel);
    // The error is thrown inside the handling of the button release, where it must be caught: it
    // is logged and must not leave the event loop.
    pictureDialog = []() -> TFileDialogAnswer { throw EZeError(QStringLiteral("Kein Zugriff")); };
    click(designer.InsertButton(550), {5, 5});
    click(&panel, {200, 300});
    EXPECT_TRUE(ui.errorLogLines().contains("Layoutdesigner Msg WM_LBUTTONUP: Kein Zugriff"));
    // Insert mode has to end despite the error, otherwise the next click would open the dialog
    // again instead of selecting.
    EXPECT_EQ(designer.InsertMode(), 0);
    QWidget* edit = child(panel, kEdit);
    click(edit, {50, 10});
    EXPECT_EQ(designer.SelectedControl(), edit);
}

TEST_F(LayoutDesignerTest, EventsOutsideTheDesignSurfacePassOn)
{
    // A plain QObject, not a widget: the designer must not swallow events for receivers that lie
    // outside the panel.
    struct Receiver : QObject {
        int posted = 0;
        bool event(QEvent* event) override
        {
            if (event->type() == QEvent::User)
                ++posted;
            return QObject::event(event);
        }
    } mainWindowDouble;
    // Created before the form is shown, so it becomes visible with it, and placed below the
    // panel's 450 pixels.
    auto* button = new QPushButton(QStringLiteral("Weiter"), &form);
    button->setGeometry(0, 455, 80, 15);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    TLayoutPanel& panel = panelOn();
    open(panel);

    // Qt takes over a posted event and deletes it after delivery, so it has to be created with
    // new.
    QCoreApplication::postEvent(&mainWindowDouble, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    EXPECT_EQ(mainWindowDouble.posted, 1);
    click(button, {10, 5});
    EXPECT_EQ(clicks, 1);
}

TEST_F(LayoutDesignerTest, TheDeveloperButtonOnlyInDeveloperMode)
{
    // DevActive is global. The destructor restores it on each way out of the test, so later tests
    // see the old value.
    struct RestoreDevActive {
        bool previous = DevActive;
        ~RestoreDevActive() { DevActive = previous; }
    } restore;
    TLayoutPanel& panel = panelOn();
    for (const bool developer : {false, true}) {
        SCOPED_TRACE(developer);
        // The flag is set before opening, because the button's visibility is decided when the
        // designer is shown.
        DevActive = developer;
        TFormLayoutDesigner& designer = open(panel);
        EXPECT_EQ(designer.BtnDevGetControlNames->isVisible(), developer);
        cancel(designer);
    }
    // The last turn of the loop left developer mode on, so the button can be clicked here.
    TFormLayoutDesigner& designer = open(panel);
    ui.answer(mrOk);
    designer.BtnDevGetControlNames->click();
    EXPECT_EQ(ui.dialogs().back().text, panel.Dev_GetControlNames());
    EXPECT_TRUE(ui.dialogs().back().text.contains(kFreeText + " (Hinweis)"));
}

}  // namespace
}  // namespace zv
