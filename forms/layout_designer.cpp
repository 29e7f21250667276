/*
 * Runs the tool window in which a user rearranges a layout panel on its live form. While it shows,
 * an application-wide event filter takes mouse and key events over the panel, finds the control
 * and edge zone under the pointer, and selects, drags or inserts. SelectControl and
 * UpdatePropertyBox carry the selection into the property box, whose change handlers write back to
 * the control unless the updating flag holds them off. FormShow puts the panel into design mode
 * and FormClose takes it out again. The user closes the window through OK, which backs up and
 * saves first, or Cancel.
 */
#include "forms/layout_designer.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWhatsThis>
#include <QWindow>

#include "database/dataaccess/data_source.h"
#include "database/dataaccess/dataset.h"
#include "database/dmodul_services.h"
#include "forms/layout_control_rules.h"
#include "forms/layout_controls.h"
#include "forms/layout_designer_rules.h"
#include "forms/layout_line.h"
#include "forms/layout_panel.h"
#include "forms/layout_widgets.h"
#include "foundation/common_helpers.h"
#include "foundation/files/file_paths.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/settings/program_folders.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui/image_lists.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// An "&" in a caption marks the accelerator letter; where such a caption also serves as a tool tip
// it goes through StripAccelerators.
ZV_RESTEXT(rsLayDesCaption, "Layout");
ZV_RESTEXT(rsLayDesOk, "&OK");
ZV_RESTEXT(rsLayDesOkHint, "Änderungen speichern und Fenster schließen");
ZV_RESTEXT(rsLayDesCancel, "&Abbrechen");
ZV_RESTEXT(rsLayDesCancelHint, "Änderungen verwerfen und Fenster schließen");
ZV_RESTEXT(rsLayDesOptions, "O&ptionen");
ZV_RESTEXT(rsLayDesHelp, "&Hilfe");
ZV_RESTEXT(rsLayDesHelpHint, "Hilfeüberblick");
ZV_RESTEXT(rsLayDesContextHelp, "&Direkthilfe");
ZV_RESTEXT(rsLayDesContextHelpHint, "Direkthilfe");
ZV_RESTEXT(rsLayDesDelete, "&Löschen");
ZV_RESTEXT(rsLayDesDeveloper, "Entwickler: ShowControlNames");
ZV_RESTEXT(rsLayDesStepHint, "Rasterweite");
ZV_RESTEXT(rsLayDesProperties, "Eigenschaften");
ZV_RESTEXT(rsLayDesLeft, "Links");
ZV_RESTEXT(rsLayDesWidth, "Breite");
ZV_RESTEXT(rsLayDesTop, "Oben");
ZV_RESTEXT(rsLayDesHeight, "Höhe");
ZV_RESTEXT(rsLayDesFile, "Datei");
ZV_RESTEXT(rsLayDesTable, "Tabelle");
ZV_RESTEXT(rsLayDesShape, "Form");
ZV_RESTEXT(rsLayDesBrowseHint, "Durchsuchen...");
ZV_RESTEXT(rsLayDesMacroHint, "z.B. %s");
ZV_RESTEXT(rsLayDesTransparent, "T&ransparent");
ZV_RESTEXT(rsLayDesHeading, "Ü&berschrift");
ZV_RESTEXT(rsLayDesFlat, "&Flach");
ZV_RESTEXT(rsLayDesPictureFilter,
           "Grafiken|*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.ico;*.svg;*.tif;*.tiff|Alle Dateien|*");
ZV_RESTEXT(rsLayDesOptAutoSize, "Größe der Textfelder anpassen");
ZV_RESTEXT(rsLayDesOptEditAutoSize, "Größe der Eingabefelder anpassen");
ZV_RESTEXT(rsLayDesOptSortFields, "Liste der Datenfelder sortieren");
ZV_RESTEXT(rsLayDesOptPanelAutoSize, "Automatische Höhe des Suchfeld-Bereichs");
ZV_RESTEXT(rsLayDesOptSaveMenu, "Hauptmenü im Layout speichern");
ZV_RESTEXT(rsLayDesOptDelMenu, "Hauptmenü aus Layout löschen");
ZV_RESTEXT(rsLayDesOptResetFormSize, "Fenstergröße zurücksetzen");
ZV_RESTEXT(rsLayDesNotPossible, "Nicht möglich");
ZV_RESTEXT(rsLayDesComponentRequired, "Die Komponente \"%s\" wird benötigt und kann nicht gelöscht werden.");
ZV_RESTEXT(rsLayDesInvalidNumber, "Geben Sie im Eingabefeld \"%s\" bitte eine gültige Zahl ein.");
ZV_RESTEXT(rsLayDesNotSaved, "%s konnte nicht gespeichert werden.");
ZV_RESTEXT(rsLayDesNotDeleted, "%s konnten nicht gelöscht werden.");
ZV_RESTEXT(rsLayDesMenuSettings, "Menüeinstellungen");
ZV_RESTEXT(rsLayDesResetFormSize, "Formulargröße auf Standard zurücksetzen?");
ZV_RESTEXT(rsLayDesDiscardTitle, "Verwerfen?");
ZV_RESTEXT(rsLayDesDiscardText, "Möchten Sie das Fenster schließen ohne die Änderungen zu speichern?");
ZV_RESTEXT(rsLayDesReleaseFailed, "Layoutdesigner Msg WM_LBUTTONUP: ");

constexpr int kHelpDesigner = 5062;
constexpr int kHelpResetFormSize = 5066;
constexpr int kHelpOptions = 5067;
// A designer pushed off the screen's right edge keeps this distance from it.
constexpr int kScreenMargin = 8;
constexpr char kMacroExample[] = "{ExecuteMacroFile:filename.zeac}";
constexpr char kSettingsSection[] = "Options";
// The settings keep the position in the step list and not the step itself, so reordering
// DesignerGridSteps changes what a saved setting means.
constexpr char kStepIndexKey[] = "ComboBoxStepToGrid.ItemIndex";
// Marks the insert buttons of this window only; the type number of a layout control lives under
// another property name and is read with LayoutTag.
constexpr char kTagProperty[] = "tag";

// The guarded pointer becomes null by itself when the designer is deleted, so FormLayoutDesigner
// can't hand out a dead window and CreateFormLayoutDesigner knows when to build a new one.
QPointer<TFormLayoutDesigner>& designerInstance()
{
    static QPointer<TFormLayoutDesigner> instance;
    return instance;
}

// A text label of the property box (not a picture).
bool isTextLabel(const QWidget* control)
{
    // A TImage is a QLabel too, so the second test is what keeps pictures out.
    return qobject_cast<const QLabel*>(control) && !qobject_cast<const TImage*>(control);
}

// Boxes and plain panels hold controls of their own, which the pointer finds inside them.
bool isContainer(const QWidget* control)
{
    // The meta objects are compared for identity, not by inheritance: a QLabel is a QFrame as well
    // but holds no controls to look into.
    const QMetaObject* meta = control->metaObject();
    return qobject_cast<const QGroupBox*>(control) || meta == &QWidget::staticMetaObject
        || meta == &QFrame::staticMetaObject;
}

// The widget whose client coordinates a click counts in: a label, line or picture draws on its
// parent, as a control without a window of its own does.
QWidget* windowedReceiver(QWidget* receiver, const QWidget* panel)
{
    // Climbs until it meets the panel or a control that counts as windowed. A release on a label
    // inside a group box therefore ends at the group box, and one on a label placed straight on
    // the panel ends at the panel.
    QWidget* widget = receiver;
    while (widget != panel && widget->parentWidget() && !IsWindowedKind(LayoutControlKind(widget)))
        widget = widget->parentWidget();
    return widget;
}

// The caption or text a control shows: a label's, an edit's, a box's heading, a button's.
QString shownText(const QWidget* control)
{
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (const auto* box = qobject_cast<const QGroupBox*>(control))
        return box->title();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    return {};
}

// A caption with its accelerator on the first letter.
QString accelerated(const ResText& caption)
{
    return u'&' + LoadResString(caption);
}

// An empty box, a text with other characters and a number beyond the int range, such as
// 99999999999, all give the fallback.
int boxValue(const QLineEdit* box, int fallback)
{
    bool ok = false;
    const int value = box->text().toInt(&ok);
    return ok ? value : fallback;
}

// Runs a block with the property box's change handlers held back.
class UpdatingGuard {
public:
    explicit UpdatingGuard(bool& flag) : m_flag(flag), m_previous(flag) { m_flag = true; }
    // Puts back the earlier value rather than false, so an inner guard doesn't release an outer
    // one.
    ~UpdatingGuard() { m_flag = m_previous; }
    UpdatingGuard(const UpdatingGuard&) = delete;
    UpdatingGuard& operator=(const UpdatingGuard&) = delete;

private:
    bool& m_flag;
    bool m_previous;
};

}  // namespace

// ---------------------------------------------------------------- state

// Hands every event of the application to the designer while it shows.
class TFormLayoutDesigner::AppFilter : public QObject {
public:
    // An object of its own, because the designer's eventFilter already serves the coordinate boxes
    // and would otherwise receive every event of the application.
    explicit AppFilter(TFormLayoutDesigner& designer) : m_designer(designer) {}

    bool eventFilter(QObject* watched, QEvent* event) override { return m_designer.DesignerAppMessage(watched, event); }

private:
    TFormLayoutDesigner& m_designer;
};

struct TFormLayoutDesigner::Private {
    explicit Private(TFormLayoutDesigner& designer) : appFilter(designer) {}

    // 0 means selecting and dragging; any other value is the type number of the control that the
    // next release of the left button places.
    int insertMode = 0;
    // The zone of the grab, the pointer on the screen and the control's bounds at the grab.
    int designMode = 0;
    // Kept in screen coordinates, which stay put while the control moves under the pointer. Each
    // move measures the whole way since the grab, so rounding to the grid can't add up.
    QPoint downPoint;
    QRect oldBounds;
    // Guarded pointers, since the panel can destroy its controls, for instance on deletion or when
    // design mode changes; a destroyed control then reads as null.
    QPointer<QWidget> moveControl;
    QPointer<QWidget> selectedControl;
    // The control that last got a zone cursor by hovering, kept so that its cursor can be taken
    // back when the pointer moves on to another.
    QPointer<QWidget> oldControl;
    int stepToGrid = 1;
    QString stepText;  // the step list's text the step was last taken from
    // Makes FormShow load the settings once, and keeps the destructor from saving the settings of
    // a window that was never shown.
    bool firstShow = true;
    // True only while closeDesigner runs; closeEvent refuses every other request to close.
    bool closing = false;
    // The property box is being filled: its change handlers do nothing.
    bool updating = false;
    AppFilter appFilter;
    // Whether appFilter is installed on the application. FormShow sets it, and FormClose,
    // hideEvent and the destructor use it to remove the filter.
    bool filtering = false;
    QButtonGroup* insertButtons = nullptr;
    QLabel* status = nullptr;
    QAction* developerAction = nullptr;
    // The boxes for left, top, width and height. eventFilter and CommitActiveEdit recognise them
    // by this list, so a further number box has to be added here to be applied.
    QList<QLineEdit*> coordinateBoxes;
    // What UpdatePropertyBox enables or disables in one go before it makes exceptions for the
    // selected control.
    QList<QWidget*> propertyControls;
    // The widgets whose mouse tracking the designer switched on for hovering.
    QList<QPointer<QWidget>> tracked;
};

// ---------------------------------------------------------------- creating

TFormLayoutDesigner::TFormLayoutDesigner(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      d(std::make_unique<Private>(*this))
{
    setObjectName(QStringLiteral("FormLayoutDesigner"));
    // A tool window: closing it never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    PrepareForm(this);
    // Goes before createOptionsMenu, which hangs its menu on BtnOptions.
    createControls();
    createOptionsMenu();
    if (const TConfiguration* config = Configuration())
        CBFields->setMaxVisibleItems(config->DropDownCount);
    // The list was filled before its change signal was connected, so the first step is taken here
    // by hand; a text that gives no step counts as 1.
    SetStepToGrid(DesignerGridStep(ComboBoxStepToGrid->currentText()).value_or(1));
    UpdatePropertyBox();
    // Help mode and F1 open the designer's topic; the window keeps its caption without buttons.
    SetHelpContext(this, kHelpDesigner);
    InstallContextHelp(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

TFormLayoutDesigner::~TFormLayoutDesigner()
{
    // The filter object belongs to d, so it leaves the application before d goes.
    if (d->filtering)
        qApp->removeEventFilter(&d->appFilter);
    // Saving reads the step list and the window's bounds, so it comes before the child controls
    // are deleted.
    if (!d->firstShow)
        saveSettings();
    // The controls go while the state their handlers use still exists.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void TFormLayoutDesigner::saveSettings()
{
    // Settings are kept for the next run; a failure must not stop the program's end.
    try {
        SaveFormSettings(this);
        const QString fileName = GetFormSettingsFileName(this);
        // An empty name means there is no settings file to write the step to.
        if (!fileName.isEmpty()) {
            TIniFile ini(fileName);
            ini.WriteInteger(QLatin1String(kSettingsSection), QLatin1String(kStepIndexKey),
                             ComboBoxStepToGrid->currentIndex());
        }
    } catch (const std::exception& e) {
        WriteErrorLog(objectName() + QStringLiteral(".FormDestroy: ") + ErrorMessageOf(e));
    }
}

// Builds the window from top to bottom: insert bar, buttons, help bar, property box, status bar.
// The change signals of the lists and edits are connected only after their first filling, so
// building the window runs no change handler.
void TFormLayoutDesigner::createControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);

    const auto toolButton = [this](QToolBar* bar, const char* name, const QString& caption, const QString& hint) {
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        button->setText(caption);
        button->setToolTip(hint);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(button);
        return button;
    };

    ToolBarInsert = new QToolBar(this);
    ToolBarInsert->setObjectName(QStringLiteral("ToolBarInsert"));
    d->insertButtons = new QButtonGroup(this);
    // Exclusive, so checking one kind releases the last one. Each button is entered under its type
    // number, which is how InsertButton finds it again.
    d->insertButtons->setExclusive(true);
    for (const TDesignerInsertKind& kind : DesignerInsertKinds()) {
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(kind.buttonName));
        button->setProperty(kTagProperty, kind.typeNo);
        button->setCheckable(true);
        button->setText(LoadResString(*kind.hint));
        button->setToolTip(LoadResString(*kind.hint));
        // Without a theme image the button is left with the text set above.
        if (const QString image = ThemeImagePath(QLatin1String(kind.iconName)); !image.isEmpty())
            button->setIcon(QIcon(image));
        button->setAutoRaise(true);
        d->insertButtons->addButton(button, kind.typeNo);
        QAction* action = ToolBarInsert->addWidget(button);
        // A widget in a tool bar is shown and hidden through its action, not directly. Buttons of
        // kinds that aren't offered still exist, so InsertButton finds them too.
        action->setVisible(kind.shown);
        // Connected to clicked, which setChecked doesn't emit, so SetInsertMode can check a button
        // without being called back.
        connect(button, &QToolButton::clicked, this, [this, typeNo = kind.typeNo] { SetInsertMode(typeNo); });
    }
    // Relies on the table of kinds holding an entry with type number 0, the plain selection tool;
    // without it this would go through a null pointer.
    InsertButton(0)->setChecked(true);
    ToolBarInsert->addSeparator();
    BtnDelete = toolButton(ToolBarInsert, "BtnDelete", LoadResString(rsLayDesDelete),
                           StripAccelerators(LoadResString(rsLayDesDelete)));
    // SelectControl switches it on as soon as there is a control to delete.
    BtnDelete->setEnabled(false);
    connect(BtnDelete, &QToolButton::clicked, this, &TFormLayoutDesigner::BtnDeleteClick);
    layout->addWidget(ToolBarInsert);

    ToolBarButtons = new QToolBar(this);
    ToolBarButtons->setObjectName(QStringLiteral("ToolBarButtons"));
    BtnOk = toolButton(ToolBarButtons, "BtnOk", LoadResString(rsLayDesOk), LoadResString(rsLayDesOkHint));
    BtnCancel = toolButton(ToolBarButtons, "BtnCancel", LoadResString(rsLayDesCancel), LoadResString(rsLayDesCancelHint));
    BtnOptions = toolButton(ToolBarButtons, "BtnOptions", LoadResString(rsLayDesOptions),
                            StripAccelerators(LoadResString(rsLayDesOptions)));
    BtnOptions->setPopupMode(QToolButton::InstantPopup);
    BtnDevGetControlNames = new QToolButton(this);
    BtnDevGetControlNames->setObjectName(QStringLiteral("BtnDevGetControlNames"));
    BtnDevGetControlNames->setText(LoadResString(rsLayDesDeveloper));
    // The action is kept because FormShow shows or hides the button through it, depending on
    // DevActive.
    d->developerAction = ToolBarButtons->addWidget(BtnDevGetControlNames);
    d->developerAction->setVisible(false);
    connect(BtnOk, &QToolButton::clicked, this, &TFormLayoutDesigner::BtnOkClick);
    connect(BtnCancel, &QToolButton::clicked, this, &TFormLayoutDesigner::BtnCancelClick);
    connect(BtnDevGetControlNames, &QToolButton::clicked, this, &TFormLayoutDesigner::BtnDevGetControlNamesClick);
    layout->addWidget(ToolBarButtons);

    ToolBarHelp = new QToolBar(this);
    ToolBarHelp->setObjectName(QStringLiteral("ToolBarHelp"));
    BtnHelp = toolButton(ToolBarHelp, "BtnHelp", LoadResString(rsLayDesHelp), LoadResString(rsLayDesHelpHint));
    BtnContextHelp = toolButton(ToolBarHelp, "BtnContextHelp", LoadResString(rsLayDesContextHelp),
                                LoadResString(rsLayDesContextHelpHint));
    ComboBoxStepToGrid = new QComboBox(this);
    ComboBoxStepToGrid->setObjectName(QStringLiteral("ComboBoxStepToGrid"));
    ComboBoxStepToGrid->setEditable(true);
    // A typed step is not added to the list, so the index that saveSettings writes keeps pointing
    // into the items of DesignerGridSteps.
    ComboBoxStepToGrid->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxStepToGrid->addItems(DesignerGridSteps());
    ComboBoxStepToGrid->setToolTip(LoadResString(rsLayDesStepHint));
    ToolBarHelp->addWidget(ComboBoxStepToGrid);
    connect(BtnHelp, &QToolButton::clicked, this, [] { ShowHelpContext(kHelpDesigner); });
    connect(BtnContextHelp, &QToolButton::clicked, this, [] { QWhatsThis::enterWhatsThisMode(); });
    connect(ComboBoxStepToGrid, &QComboBox::currentIndexChanged, this, &TFormLayoutDesigner::ComboBoxStepToGridChange);
    // A typed step counts once, however often the edit reports that it was left.
    connect(ComboBoxStepToGrid->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (ComboBoxStepToGrid->currentText() != d->stepText)
            ComboBoxStepToGridChange();
    });
    layout->addWidget(ToolBarHelp);

    PropertyBox = new QGroupBox(LoadResString(rsLayDesProperties), this);
    PropertyBox->setObjectName(QStringLiteral("PropertyBox"));
    auto* grid = new QGridLayout(PropertyBox);
    const auto caption = [this](const QString& text) { return new QLabel(text, PropertyBox); };
    const auto coordinateBox = [this](const char* name) {
        auto* box = new QLineEdit(PropertyBox);
        box->setObjectName(QLatin1String(name));
        // Lets digits and an empty box through, so a minus sign can't be typed. The pattern sets
        // no upper limit; a number too large for an int is caught by boxValue.
        box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box));
        // Leaving the box and the Enter key are handled in eventFilter; the boxes have no change
        // handler of their own.
        box->installEventFilter(this);
        d->coordinateBoxes << box;
        return box;
    };
    LabelLeft = caption(LoadResString(rsLayDesLeft));
    EditLeft = coordinateBox("EditLeft");
    LabelWidth = caption(LoadResString(rsLayDesWidth));
    EditWidth = coordinateBox("EditWidth");
    LabelTop = caption(LoadResString(rsLayDesTop));
    EditTop = coordinateBox("EditTop");
    LabelHeight = caption(LoadResString(rsLayDesHeight));
    EditHeight = coordinateBox("EditHeight");
    grid->addWidget(LabelLeft, 0, 0);
    grid->addWidget(EditLeft, 0, 1);
    grid->addWidget(LabelWidth, 0, 2);
    grid->addWidget(EditWidth, 0, 3);
    grid->addWidget(LabelTop, 1, 0);
    grid->addWidget(EditTop, 1, 1);
    grid->addWidget(LabelHeight, 1, 2);
    grid->addWidget(EditHeight, 1, 3);

    LabelText = caption(LoadResString(rsLayText));
    EditText = new QLineEdit(PropertyBox);
    EditText->setObjectName(QStringLiteral("EditText"));
    BtnFileDlg = new QToolButton(PropertyBox);
    BtnFileDlg->setObjectName(QStringLiteral("BtnFileDlg"));
    BtnFileDlg->setText(QStringLiteral("..."));
    BtnFileDlg->setToolTip(LoadResString(rsLayDesBrowseHint));
    BtnFileDlg->hide();
    auto* textRow = new QHBoxLayout;
    textRow->setSpacing(4);
    textRow->addWidget(EditText);
    textRow->addWidget(BtnFileDlg);
    grid->addWidget(LabelText, 2, 0);
    grid->addLayout(textRow, 2, 1, 1, 3);

    LabelField = caption(accelerated(rsLayDataField));
    CBFields = new QComboBox(PropertyBox);
    CBFields->setObjectName(QStringLiteral("CBFields"));
    EditMacro = new QLineEdit(PropertyBox);
    EditMacro->setObjectName(QStringLiteral("EditMacro"));
    EditMacro->setToolTip(SafeFormat(LoadResString(rsLayDesMacroHint), {QString::fromLatin1(kMacroExample)}));
    EditMacro->hide();
    // The buddy gets the focus for the label's accelerator. UpdatePropertyBox switches it between
    // the field list and the macro edit, so that it follows the one that can be used.
    LabelField->setBuddy(CBFields);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->addWidget(CBFields);
    fieldRow->addWidget(EditMacro);
    grid->addWidget(LabelField, 3, 0);
    grid->addLayout(fieldRow, 3, 1, 1, 3);

    LabelShape = caption(LoadResString(rsLayDesShape));
    CBShape = new QComboBox(PropertyBox);
    CBShape->setObjectName(QStringLiteral("CBShape"));
    // The order matters: EditExChange takes the index as a TBevelShape and as the distance of the
    // tag from kTagFrame.
    CBShape->addItems(DesignerLineShapes());
    LabelShape->setBuddy(CBShape);
    grid->addWidget(LabelShape, 4, 0);
    grid->addWidget(CBShape, 4, 1, 1, 3);

    CBTransparent = new QCheckBox(LoadResString(rsLayDesTransparent), PropertyBox);
    CBTransparent->setObjectName(QStringLiteral("CBTransparent"));
    grid->addWidget(CBTransparent, 5, 0, 1, 4);
    layout->addWidget(PropertyBox);

    d->propertyControls = {LabelLeft, EditLeft,  LabelWidth, EditWidth, LabelTop, EditTop,    LabelHeight,
                           EditHeight, LabelText, EditText,  BtnFileDlg, LabelField, CBFields, EditMacro,
                           LabelShape, CBShape,   CBTransparent};

    connect(EditText, &QLineEdit::textChanged, this, &TFormLayoutDesigner::EditTextChange);
    connect(CBFields, &QComboBox::currentIndexChanged, this, &TFormLayoutDesigner::EditExChange);
    connect(CBShape, &QComboBox::currentIndexChanged, this, &TFormLayoutDesigner::EditExChange);
    connect(EditMacro, &QLineEdit::textChanged, this, &TFormLayoutDesigner::EditExChange);
    // clicked instead of a state signal: UpdatePropertyBox checks the box by code, and that must
    // not change the control.
    connect(CBTransparent, &QCheckBox::clicked, this, &TFormLayoutDesigner::CBTransparentClick);
    connect(BtnFileDlg, &QToolButton::clicked, this, &TFormLayoutDesigner::BtnFileDlgClick);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    d->status = new QLabel(StatusBar);
    StatusBar->addWidget(d->status, 1);
    layout->addWidget(StatusBar);
}

void TFormLayoutDesigner::createOptionsMenu()
{
    PopupOptions = new QMenu(this);
    PopupOptions->setObjectName(QStringLiteral("PopupOptions"));
    const auto item = [this](const char* name, const ResText& caption, bool checkable) {
        QAction* action = PopupOptions->addAction(LoadResString(caption));
        action->setObjectName(QLatin1String(name));
        action->setCheckable(checkable);
        return action;
    };
    MPopupOptAutoSize = item("MPopupOptAutoSize", rsLayDesOptAutoSize, true);
    MPopupOptEditAutoSize = item("MPopupOptEditAutoSize", rsLayDesOptEditAutoSize, true);
    MPopupOptEditAutoSize->setToolTip(MPopupOptEditAutoSize->text());
    MPopupOptSortCBFields = item("MPopupOptSortCBFields", rsLayDesOptSortFields, true);
    // Fields are sorted unless the user switches it off; FillFieldList asks this entry each time,
    // and nothing here saves the choice.
    MPopupOptSortCBFields->setChecked(true);
    MPopupOptPanelAutoSize = item("MPopupOptPanelAutoSize", rsLayDesOptPanelAutoSize, true);
    PopupOptions->addSeparator();
    MPopupOptSaveMenu = item("MPopupOptSaveMenu", rsLayDesOptSaveMenu, false);
    MPopupOptDelMenu = item("MPopupOptDelMenu", rsLayDesOptDelMenu, false);
    PopupOptions->addSeparator();
    MPopupOptResetFormSize = item("MPopupOptResetFormSize", rsLayDesOptResetFormSize, false);
    PopupOptions->addSeparator();
    MPopupOptHelp = item("MPopupOptHelp", rsLayDesHelp, false);
    BtnOptions->setMenu(PopupOptions);

    connect(PopupOptions, &QMenu::aboutToShow, this, &TFormLayoutDesigner::PopupOptionsPopup);
    // triggered comes only from the user, so the setChecked calls in FormShow don't resize
    // anything. The property box is refreshed because the labels can have new sizes and their
    // width and height boxes lock or unlock.
    connect(MPopupOptAutoSize, &QAction::triggered, this, [this](bool on) {
        ApplyLabelAutoSize(on);
        UpdatePropertyBox();
    });
    connect(MPopupOptEditAutoSize, &QAction::triggered, this, [this](bool on) {
        ApplyEditAutoSize(on);
        UpdatePropertyBox();
    });
    // Refilling reads the new check state, sorts or leaves the order of the data set, and ends
    // with no field chosen.
    connect(MPopupOptSortCBFields, &QAction::triggered, this, &TFormLayoutDesigner::FillFieldList);
    connect(MPopupOptPanelAutoSize, &QAction::triggered, this, [this](bool on) {
        if (CurrLayoutPanel)
            CurrLayoutPanel->PanelAutoSize = on;
    });
    connect(MPopupOptSaveMenu, &QAction::triggered, this, [this] {
        // SaveMenu reports failure by its result; a lack of a panel gives the same message.
        if (!CurrLayoutPanel || !CurrLayoutPanel->SaveMenu())
            ShowErrorMessage(SafeFormat(LoadResString(rsLayDesNotSaved), {LoadResString(rsLayDesMenuSettings)}));
    });
    connect(MPopupOptDelMenu, &QAction::triggered, this, &TFormLayoutDesigner::optionsDeleteMenu);
    connect(MPopupOptResetFormSize, &QAction::triggered, this, &TFormLayoutDesigner::optionsResetFormSize);
    connect(MPopupOptHelp, &QAction::triggered, this, [] { ShowHelpContext(kHelpOptions); });
}

// Gives null for a type number without a button, which callers other than the set-up have to test.
QToolButton* TFormLayoutDesigner::InsertButton(int typeNo) const
{
    return qobject_cast<QToolButton*>(d->insertButtons->button(typeNo));
}

// ---------------------------------------------------------------- state readers

int TFormLayoutDesigner::InsertMode() const
{
    return d->insertMode;
}

QWidget* TFormLayoutDesigner::SelectedControl() const
{
    return d->selectedControl;
}

int TFormLayoutDesigner::StepToGrid() const
{
    return d->stepToGrid;
}

QString TFormLayoutDesigner::StatusText() const
{
    return d->status->text();
}

// ---------------------------------------------------------------- showing and closing

void TFormLayoutDesigner::setVisible(bool visible)
{
    // Only the change from hidden to shown prepares the panel; a repeated show or a hide goes
    // straight to Qt. When FormShow answers false, the window stays hidden.
    if (visible && !isVisible()) {
        if (!FormShow())
            return;
        attachToDesignedDialog(true);
    }
    QWidget::setVisible(visible);
}

void TFormLayoutDesigner::attachToDesignedDialog(bool attach)
{
    // A modal dialog locks out every window but those that stand above it, so the designer
    // stands above the dialog it designs; it stays the application's own window otherwise, so
    // that it lives on when the dialog goes.
    QWidget* dialog = nullptr;
    // A panel that is its own window, or one in the main window, has no dialog to stand above.
    if (const TLayoutPanel* panel = CurrLayoutPanel; attach && panel) {
        QWidget* owner = panel->window();
        if (owner != panel && owner != MainFormHandle())
            dialog = owner;
    }
    // Nothing to attach to and no native window yet means there is no earlier link to undo.
    if (!dialog && !windowHandle())
        return;
    // Asking for the window id forces the native window into being; before that windowHandle would
    // be null.
    winId();
    if (dialog)
        dialog->winId();
    windowHandle()->setTransientParent(dialog ? dialog->windowHandle() : nullptr);
}

// Prepares the designer for CurrLayoutPanel and tells whether the window may show. The order
// counts: option states and field list first, then design mode, and only after its success the
// event filter and mouse tracking, so a failed start leaves nothing that intercepts input.
bool TFormLayoutDesigner::FormShow()
{
    TLayoutPanel* panel = CurrLayoutPanel;
    if (d->firstShow) {
        d->firstShow = false;
        LoadFormSettingsSafe(this);
        const QString fileName = GetFormSettingsFileName(this);
        int index = 0;
        if (!fileName.isEmpty() && QFileInfo::exists(fileName)) {
            try {
                index = TMemIniFile(fileName).ReadInteger(QLatin1String(kSettingsSection), QLatin1String(kStepIndexKey), 0);
            } catch (const std::exception& e) {
                WriteErrorLog(objectName() + QStringLiteral(".FormShow: ") + ErrorMessageOf(e));
            }
        }
        // The index comes from a file, so one outside the list is ignored and the current item
        // stays.
        if (index >= 0 && index < ComboBoxStepToGrid->count())
            ComboBoxStepToGrid->setCurrentIndex(index);
        // Set by hand as well, because choosing the index that is already current emits no signal.
        SetStepToGrid(DesignerGridStep(ComboBoxStepToGrid->currentText()).value_or(1));
    }
    // Without a panel the window still shows, but with nothing to design and without the event
    // filter.
    if (!panel)
        return true;

    // Saving and deleting the main menu is offered for document layouts only, and the automatic
    // panel height only for search panels.
    const bool documents = panel->LayoutDataSource == ldsDocument;
    MPopupOptSaveMenu->setVisible(documents);
    MPopupOptDelMenu->setVisible(documents);
    MPopupOptPanelAutoSize->setVisible(panel->LayoutPanelType == lptSearchFields);
    MPopupOptAutoSize->setChecked(panel->LabelAutoSize);
    MPopupOptEditAutoSize->setChecked(panel->EditAutoSize);
    MPopupOptPanelAutoSize->setChecked(panel->PanelAutoSize);

    panel->setVisible(true);
    d->developerAction->setVisible(DevActive);

    // Drops what is left of the last session before the panel changes its controls for design
    // mode.
    clearDesignState();
    FillFieldList();

    placeBesideOwner();
    try {
        // Can throw halfway, which is why the handler below asks the panel to go back and reports
        // a failure of that as well.
        panel->SetDesignerActive(true);
    } catch (const std::exception& e) {
        // The panel goes back to work with its run-time controls; the designer stays hidden.
        ShowErrorMessage(ErrorMessageOf(e));
        try {
            panel->SetDesignerActive(false);
        } catch (const std::exception& again) {
            ShowErrorMessage(ErrorMessageOf(again));
        }
        return false;
    }
    if (!d->filtering) {
        qApp->installEventFilter(&d->appFilter);
        d->filtering = true;
    }
    // Comes after the switch to design mode, so that it reaches the controls the panel holds from
    // then on.
    setTrackingOnPanel(true);
    SelectControl(nullptr);
    setWindowTitle(LoadResString(rsLayDesCaption) + QStringLiteral(" (") + QFileInfo(panel->LayoutFileName).fileName()
                   + u')');
    return true;
}

void TFormLayoutDesigner::placeBesideOwner()
{
    // Before its first showing the window has its size only when its settings gave it one; it
    // grows when it shows more (the developer button).
    if (!testAttribute(Qt::WA_Resized))
        adjustSize();
    else
        resize(size().expandedTo(sizeHint()));
    // Needs a panel; FormShow calls this only after it has tested for one.
    const QWidget* owner = CurrLayoutPanel->window();
    const QRect ownerFrame = owner->frameGeometry();
    int left = ownerFrame.left() + ownerFrame.width();
    const int top = ownerFrame.top();
    const QScreen* screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    const int width = frameGeometry().width();
    // With an owner that starts at 1000 and is 800 wide, left is 1800. A designer 300 wide would
    // end at 2100 on a screen of 1920, so it goes to 1920 - 300 - 8 = 1612 and overlaps the owner
    // instead of leaving the screen.
    if (screen && screen->geometry().width() < left + width)
        left = screen->geometry().width() - width - kScreenMargin;
    move(left, top);
}

void TFormLayoutDesigner::closeDesigner()
{
    // Opens the gate in closeEvent for just this one call, then shuts it again.
    d->closing = true;
    close();
    d->closing = false;
}

void TFormLayoutDesigner::closeEvent(QCloseEvent* event)
{
    // Only OK and Cancel close the designer.
    if (!d->closing) {
        event->ignore();
        return;
    }
    event->accept();
    // Hidden first, so that the designed dialog closing below no longer sees a designer.
    hide();
    // The panel goes back to work only now, with the designer already hidden.
    FormClose();
}

// Undoes FormShow: forgets the selection, ends tracking, takes the panel out of design mode and
// closes the dialog that was designed. An error while leaving design mode is shown, and the rest
// still runs.
void TFormLayoutDesigner::FormClose()
{
    clearDesignState();
    setTrackingOnPanel(false);
    if (TLayoutPanel* panel = CurrLayoutPanel) {
        // Takes away the copy cursor that a pending insert mode may have left on the panel.
        panel->unsetCursor();
        try {
            panel->SetDesignerActive(false);
        } catch (const std::exception& e) {
            ShowErrorMessage(ErrorMessageOf(e));
        }
        QWidget* owner = panel->window();
        // The link to the dialog is cut before the dialog closes, so that the designer doesn't
        // depend on a window that is going away.
        attachToDesignedDialog(false);
        // Only a separate dialog is closed; the main window and a panel without an owner stay
        // open.
        if (owner != panel && owner != MainFormHandle())
            owner->close();
    }
    if (d->filtering) {
        qApp->removeEventFilter(&d->appFilter);
        d->filtering = false;
    }
}

void TFormLayoutDesigner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Covers a hide that doesn't come through closeEvent. A spontaneous one, sent by the window
    // system as on minimizing, keeps the filter because the designer is still at work.
    if (d->filtering && !event->spontaneous()) {
        qApp->removeEventFilter(&d->appFilter);
        d->filtering = false;
    }
}

void TFormLayoutDesigner::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The partner of eventFilter, which skips a loss of focus caused by the window's deactivation:
    // a number typed just before the user clicks on the form is applied here.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        CommitActiveEdit();
}

// Only forgets the controls and repaints none. Where the selected control should lose its marking,
// SelectControl(nullptr) has to run first, as in BtnDeleteClick.
void TFormLayoutDesigner::clearDesignState()
{
    d->selectedControl = nullptr;
    d->moveControl = nullptr;
    d->oldControl = nullptr;
    d->designMode = 0;
}

void TFormLayoutDesigner::setTrackingOnPanel(bool on)
{
    if (!on) {
        // Only widgets on this list are switched back; one that tracked the mouse before the
        // designer came keeps doing so.
        for (const QPointer<QWidget>& widget : std::as_const(d->tracked))
            if (widget)
                widget->setMouseTracking(false);
        d->tracked.clear();
        return;
    }
    TLayoutPanel* panel = CurrLayoutPanel;
    if (!panel)
        return;
    // Without tracking Qt sends moves only while a button is down, and hovering would show neither
    // position nor zone cursor. Tracking isn't inherited, so each child at any depth needs it.
    QList<QWidget*> widgets{panel};
    for (QWidget* child : panel->findChildren<QWidget*>())
        if (!child->isWindow())
            widgets << child;
    for (QWidget* widget : widgets) {
        if (widget->hasMouseTracking())
            continue;
        widget->setMouseTracking(true);
        d->tracked << widget;
    }
}

// ---------------------------------------------------------------- OK, Cancel, delete

void TFormLayoutDesigner::BtnOkClick()
{
    // Runs in the order backup, pending edit, save. If one of them fails, the message is shown and
    // the designer stays open with the changes still on the panel.
    TLayoutPanel* panel = CurrLayoutPanel;
    if (panel) {
        try {
            // Copied, never moved: the save keeps the file's other sections. A layout file
            // without its backup is not overwritten.
            const QString& fileName = panel->LayoutFileName;
            // The backup is tried only for an existing file; a layout saved for the first time has
            // nothing to copy.
            if (QFileInfo::exists(fileName) && !MakeTildeBackup(fileName, false)) {
                ShowErrorMessage(SafeFormat(LoadResString(rsBackupNotCreated), {TildeBackupName(fileName)}));
                return;
            }
            // A tool button doesn't take the focus when clicked, so a coordinate box can still
            // hold a number that was never applied; without this it would be missing from the
            // saved layout.
            CommitActiveEdit();
            panel->SaveLayout();
        } catch (const std::exception& e) {
            ShowErrorMessage(ErrorMessageOf(e));
            return;
        }
    }
    closeDesigner();
}

void TFormLayoutDesigner::BtnCancelClick()
{
    const int answer = MessageDlgTitled(this, LoadResString(rsLayDesDiscardTitle), LoadResString(rsLayDesDiscardText),
                                        TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo});
    // Only the answer No keeps the designer open. Nothing is written on this way; FormClose merely
    // ends design mode.
    if (answer != mrNo)
        closeDesigner();
}

void TFormLayoutDesigner::BtnDeleteClick()
{
    QWidget* control = d->selectedControl;
    if (!control)
        return;
    // Controls that belong to the dialog itself can be selected but not deleted; the message names
    // the control.
    if (!IsLayoutComponent(control)) {
        MessageDlgTitled(this, LoadResString(rsLayDesNotPossible),
                         SafeFormat(LoadResString(rsLayDesComponentRequired), {control->objectName()}),
                         TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpDesigner);
        return;
    }
    // Deselecting repaints the control and empties the property box, so it has to happen while the
    // control still exists; the local pointer carries it over to the deletion.
    SelectControl(nullptr);
    clearDesignState();
    if (TLayoutPanel* panel = CurrLayoutPanel)
        panel->DesignerDeleteComponent(control);
}

// ---------------------------------------------------------------- selection and the property box

void TFormLayoutDesigner::SelectControl(QWidget* control)
{
    QWidget* previous = d->selectedControl;
    // Set before the marking, because MarkControl compares with it to choose the colour: the
    // previous control is then painted as unselected and the new one as selected.
    d->selectedControl = control;
    if (previous && previous != control)
        MarkControl(previous);
    if (control)
        MarkControl(control);
    // Enabled for the dialog's own controls too; BtnDeleteClick turns those away with a message.
    BtnDelete->setEnabled(control != nullptr);
    UpdatePropertyBox();
}

// Paints the design colours of one control according to the current selection. Widgets that no
// layout made are left as they are.
void TFormLayoutDesigner::MarkControl(QWidget* control)
{
    const TLayoutPanel* panel = CurrLayoutPanel;
    if (!control || !panel || !IsLayoutComponent(control))
        return;
    // A control without an entry in the list counts as active.
    bool inactive = false;
    if (const TLayoutControlList* list = panel->ControlList())
        if (const TZeLayControl* entry = list->Find(control->objectName()))
            inactive = entry->InactiveInDesigner();
    PaintDesignerControl(control, true, control == d->selectedControl, inactive);
}

// Switches between selecting (0) and placing a control of that type. Cursor, checked button and
// property box are brought into line here, so other code should not write the mode directly.
void TFormLayoutDesigner::SetInsertMode(int typeNo)
{
    if (typeNo == d->insertMode)
        return;
    d->insertMode = typeNo;
    if (TLayoutPanel* panel = CurrLayoutPanel)
        panel->setCursor(typeNo != 0 ? Qt::DragCopyCursor : Qt::ArrowCursor);
    if (QToolButton* button = InsertButton(typeNo))
        button->setChecked(true);
    // Starting an insert drops the selection, which also empties the property box. Going back to 0
    // only refreshes the box, since it shows a control in mode 0 alone.
    if (typeNo != 0)
        SelectControl(nullptr);
    else
        UpdatePropertyBox();
}

// Writes all four boxes from the control's real bounds, relative to its parent. No handler hangs
// on their text, so this is possible without an UpdatingGuard.
void TFormLayoutDesigner::showCoordinates()
{
    const QWidget* control = d->selectedControl;
    if (!control)
        return;
    EditLeft->setText(QString::number(control->x()));
    EditWidth->setText(QString::number(control->width()));
    EditTop->setText(QString::number(control->y()));
    EditHeight->setText(QString::number(control->height()));
}

void TFormLayoutDesigner::UpdatePropertyBox()
{
    // Everything below changes lists and edits; without the guard their handlers would write
    // half-filled values back to the selected control.
    UpdatingGuard guard(d->updating);
    CBFields->setCurrentIndex(-1);
    EditText->clear();

    QWidget* control = d->selectedControl;
    TLayoutPanel* panel = CurrLayoutPanel;
    const bool shown = control && panel && d->insertMode == 0;
    // First everything goes on or off together, then the branches below take back what doesn't
    // suit the selected control.
    for (QWidget* widget : std::as_const(d->propertyControls))
        widget->setEnabled(shown);
    if (shown) {
        const int tag = LayoutTag(control);
        const bool layoutControl = IsLayoutComponent(control);
        const auto refreshHint = [&](const QString& fieldName, const QString& text) {
            // The hints of the dialog's own controls stay as the dialog made them.
            if (layoutControl)
                panel->UpdateDesignerShortHint(control, fieldName, text);
        };
        const QList<QWidget*> sizeControls{LabelWidth, EditWidth, LabelHeight, EditHeight};

        // One check box has three meanings: heading for a text label, flat for a button,
        // transparent for a picture. It stays off unless one of these applies, and
        // CBTransparentClick picks the same meaning by the class of the control.
        CBTransparent->setEnabled(false);
        CBTransparent->setChecked(false);
        if (isTextLabel(control)) {
            // With automatic label size the width and height follow from the text and can't be
            // typed.
            for (QWidget* widget : sizeControls)
                widget->setEnabled(!panel->LabelAutoSize);
            CBTransparent->setText(LoadResString(rsLayDesHeading));
            CBTransparent->setEnabled(tag != kTagFieldText);
            // The heading state is read from the list entry and not from the font, as the design
            // colours hide the heading's own colour.
            const TLayoutControlList* list = panel->ControlList();
            const TZeLayControl* entry = list ? list->Find(control->objectName()) : nullptr;
            CBTransparent->setChecked(entry && entry->GroupHeader());
        } else if (const auto* button = qobject_cast<const QPushButton*>(control)) {
            CBTransparent->setText(LoadResString(rsLayDesFlat));
            CBTransparent->setEnabled(true);
            CBTransparent->setChecked(button->isFlat());
        }

        showCoordinates();
        const bool line = qobject_cast<const TBevel*>(control);
        LabelShape->setEnabled(line);
        CBShape->setEnabled(line);

        // The tag decides what the text and field rows mean: from 600 a text and a macro, from 500
        // to 599 a text without a field, for the grid a table row with the macro edit, and
        // otherwise a data field.
        if (tag >= 600) {
            EditText->setEnabled(true);
            LabelField->setText(accelerated(rsLayMacro));
            LabelField->setEnabled(true);
            LabelField->setBuddy(EditMacro);
            CBFields->hide();
            EditMacro->show();
            EditText->setText(shownText(control));
            EditMacro->setText(HelpKeyword(control));
            refreshHint({}, {});
        } else if (tag >= 500) {
            EditText->setEnabled(true);
            LabelField->setText(accelerated(rsLayDataField));
            LabelField->setEnabled(false);
            LabelField->setBuddy(CBFields);
            CBFields->show();
            CBFields->setEnabled(false);
            EditMacro->hide();
            if (isTextLabel(control) || qobject_cast<const QGroupBox*>(control))
                EditText->setText(shownText(control));
            // The shape is coded in the tag: a tag of kTagFrame + 2 chooses the third entry of the
            // list.
            if (line)
                CBShape->setCurrentIndex(tag - kTagFrame);
            refreshHint({}, {});
        } else if (tag == kTagGrid) {
            LabelField->setText(accelerated(rsLayDesTable));
            LabelField->setEnabled(true);
            LabelField->setBuddy(CBFields);
            CBFields->show();
            CBFields->setEnabled(false);
            EditText->setEnabled(true);
            EditMacro->setEnabled(true);
            EditMacro->show();
            EditMacro->setText(HelpKeyword(control));
            refreshHint(CBFields->currentText(), {});
        } else {
            CBFields->show();
            // For a control of the dialog itself the field list stays locked; it only shows what
            // matches.
            CBFields->setEnabled(layoutControl);
            LabelField->setText(accelerated(rsLayDataField));
            LabelField->setEnabled(layoutControl);
            LabelField->setBuddy(CBFields);
            EditText->setEnabled(false);
            EditMacro->hide();
            // MatchFixedString ignores case. A text that is no field of the list gives -1, which
            // leaves the list without a choice and the hint without a field name.
            CBFields->setCurrentIndex(CBFields->findText(shownText(control), Qt::MatchFixedString));
            refreshHint(CBFields->currentText(), {});
        }

        // Comes after the chain on purpose: a picture also runs through one of the branches above,
        // and its file row, locked size and transparency then replace what that branch set.
        if (tag == kTagPicture) {
            LabelText->setText(LoadResString(rsLayDesFile));
            BtnFileDlg->show();
            EditText->setText(HelpKeyword(control));
            // A picture takes its size from the file, see loadPicture, so width and height are not
            // offered.
            for (QWidget* widget : sizeControls)
                widget->setEnabled(false);
            CBTransparent->setText(LoadResString(rsLayDesTransparent));
            CBTransparent->setEnabled(LayoutControlKind(control) == TLayoutControlKind::Picture);
            CBTransparent->setChecked(IsTransparent(control));
        } else {
            LabelText->setText(LoadResString(rsLayText));
            BtnFileDlg->hide();
        }
    }
    CBTransparent->setToolTip(StripAccelerators(CBTransparent->text()));
}

void TFormLayoutDesigner::FillFieldList()
{
    UpdatingGuard guard(d->updating);
    CBFields->clear();
    const TLayoutPanel* panel = CurrLayoutPanel;
    if (!panel)
        return;
    const TDataSource* source = panel->LayoutDataSource == ldsDocument ? panel->DocDataSource : panel->ContactDataSource;
    // No data source or no data set leaves the list empty instead of failing.
    QStringList names = source && source->DataSet() ? source->DataSet()->FieldNames() : QStringList();
    if (MPopupOptSortCBFields->isChecked())
        SortStrings(names);
    CBFields->addItems(names);
    // Adding items to an empty list makes Qt choose the first one; this takes it back, so that no
    // field looks chosen.
    CBFields->setCurrentIndex(-1);
}

// ---------------------------------------------------------------- editing in the property box

bool TFormLayoutDesigner::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box || !d->coordinateBoxes.contains(box))
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        // Leaving the window is no leaving of the box: the deactivation applies it.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // A popup, such as the box's own context menu, doesn't count as leaving either, so an
        // unfinished number isn't judged too early.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            RunControlHandler([&] { EditCoordinatesExit(box); });
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunControlHandler([&] { EditCoordinatesExit(box); });
            // Leaves the number selected so that the next one can be typed over it; returning true
            // afterwards keeps the Enter key from travelling on.
            box->selectAll();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFormLayoutDesigner::EditCoordinatesExit(QLineEdit* box)
{
    if (!d->selectedControl || !box)
        return;
    // -1 stands for "no usable number", so an empty box, an overflow and a negative value are
    // refused alike: a beep, and all four boxes show the real bounds again.
    if (boxValue(box, -1) < 0) {
        Beep();
        showCoordinates();
        return;
    }
    ApplyCoordinates();
}

// Applies the four boxes together. A box without a usable number keeps that side as it is: with
// "12" in the left box and an empty width box the control moves to 12 and keeps its width.
void TFormLayoutDesigner::ApplyCoordinates()
{
    QWidget* control = d->selectedControl;
    if (!control)
        return;
    const QRect bounds = control->geometry();
    control->setGeometry(boxValue(EditLeft, bounds.x()), boxValue(EditTop, bounds.y()),
                         boxValue(EditWidth, bounds.width()), boxValue(EditHeight, bounds.height()));
}

void TFormLayoutDesigner::CommitActiveEdit()
{
    // focusWidget names the box that has the focus within this window even when another window is
    // active, which is the case when changeEvent calls this.
    auto* box = qobject_cast<QLineEdit*>(focusWidget());
    if (box && d->coordinateBoxes.contains(box))
        EditCoordinatesExit(box);
}

void TFormLayoutDesigner::EditTextChange()
{
    QWidget* control = d->selectedControl;
    TLayoutPanel* panel = CurrLayoutPanel;
    // Also stops the call that UpdatePropertyBox causes when it clears or fills the edit.
    if (d->updating || !control || !panel)
        return;
    const QString text = EditText->text();
    // The picture has to be tested before the label, since a TImage is a QLabel and would
    // otherwise show its file name as text.
    if (qobject_cast<TImage*>(control)) {
        // Runs at each keystroke; a path that is still being typed names no file yet and changes
        // nothing.
        if (QFileInfo(text).isFile())
            loadPicture(control, text);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
        if (panel->LabelAutoSize)
            label->adjustSize();
    } else if (auto* box = qobject_cast<QGroupBox*>(control)) {
        box->setTitle(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(text);
    }
    // The hint of a placeholder repeats its text, so it follows each change; hints of the dialog's
    // own controls stay.
    if (IsLayoutComponent(control))
        panel->UpdateDesignerShortHint(control, {}, text);
}

void TFormLayoutDesigner::loadPicture(QWidget* image, const QString& fileName)
{
    // A file that is no picture leaves the picture as it was.
    const QPixmap pixmap(fileName);
    if (pixmap.isNull())
        return;
    auto* picture = qobject_cast<QLabel*>(image);
    picture->setPixmap(pixmap);
    picture->resize(pixmap.size());
    // The keyword is what GetLayoutControlText returns for a picture, so it changes only after the
    // file has loaded; shown picture and saved name stay in step.
    SetHelpKeyword(image, fileName);
}

// Shared by the field list, the shape list and the macro edit. The class of the selected control,
// not the sender, decides which of the three is read.
void TFormLayoutDesigner::EditExChange()
{
    QWidget* control = d->selectedControl;
    TLayoutPanel* panel = CurrLayoutPanel;
    if (d->updating || !control || !panel)
        return;
    const bool layoutControl = IsLayoutComponent(control);
    if (auto* bevel = qobject_cast<TBevel*>(control)) {
        const int shape = CBShape->currentIndex();
        if (shape < 0)
            return;
        bevel->SetShape(TBevelShape(shape));
        // The tag moves along with the shape because UpdatePropertyBox reads the shape back from
        // it.
        SetLayoutTag(control, kTagFrame + shape);
    } else if (qobject_cast<QPushButton*>(control)) {
        // The macro is stored as the button's keyword, from which UpdatePropertyBox fills the edit
        // again.
        SetHelpKeyword(control, EditMacro->text());
        if (layoutControl)
            panel->UpdateDesignerShortHint(control, CBFields->currentText(), EditText->text());
    } else if (LayoutTag(control) != kTagGrid
               && (qobject_cast<QLineEdit*>(control) || isTextLabel(control))) {
        // A field placeholder carries its field name as its visible text; that is how
        // UpdatePropertyBox finds the entry again when the control is next selected.
        const QString fieldName = CBFields->currentText();
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            edit->setText(fieldName);
        } else {
            auto* label = qobject_cast<QLabel*>(control);
            label->setText(fieldName);
            if (panel->LabelAutoSize)
                label->adjustSize();
        }
        if (layoutControl)
            panel->UpdateDesignerShortHint(control, fieldName, {});
    }
}

void TFormLayoutDesigner::CBTransparentClick()
{
    QWidget* control = d->selectedControl;
    TLayoutPanel* panel = CurrLayoutPanel;
    if (!control || !panel || !CBTransparent->isEnabled())
        return;
    const bool on = CBTransparent->isChecked();
    // Asked before the label for the same reason as in EditTextChange: a picture has a
    // transparency but no heading style.
    if (qobject_cast<TImage*>(control)) {
        SetTransparent(control, on);
        control->update();
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        SetHeadingStyle(control, on);
        // The heading font can need more room than the old one, so a label that sizes itself is
        // measured again.
        if (panel->LabelAutoSize)
            label->adjustSize();
        // SetHeadingStyle replaces the palette, and with it the design colours, so the marking is
        // painted anew.
        MarkControl(control);
        // The list entry keeps the heading state, and the property box reads it from there on the
        // next selection.
        if (const TLayoutControlList* list = panel->ControlList())
            if (TZeLayControl* entry = list->Find(control->objectName()))
                entry->SetGroupHeader(on);
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
        button->setFlat(on);
    }
}

QString TFormLayoutDesigner::choosePictureFile(const QString& current)
{
    TOpenFileDialogRequest request;
    request.owner = this;
    request.filter = LoadResString(rsLayDesPictureFilter);
    request.fileMustExist = true;
    const QFileInfo file(current);
    // Starts at the current picture when that file exists, otherwise in the folder for common
    // files if there is a configuration.
    if (!current.isEmpty() && file.isFile()) {
        request.initialDir = file.absolutePath() + u'/';
        request.fileName = file.fileName();
    } else if (const TConfiguration* config = Configuration()) {
        request.initialDir = config->CommonFilesPath;
    }
    return ExecuteOpenFileDialog(request);
}

void TFormLayoutDesigner::BtnFileDlgClick()
{
    const QString fileName = choosePictureFile(EditText->text());
    // An empty name means the dialog was cancelled. Otherwise the new text runs through
    // EditTextChange, which loads the picture, so nothing is loaded here.
    if (!fileName.isEmpty())
        EditText->setText(fileName);
}

// ---------------------------------------------------------------- grid step

void TFormLayoutDesigner::SetStepToGrid(int step)
{
    // A step of 0 is replaced by kDesignerZeroStep before DesignerDragBounds gets to see it.
    d->stepToGrid = step == 0 ? kDesignerZeroStep : step;
}

void TFormLayoutDesigner::ComboBoxStepToGridChange()
{
    // Noted before the message below can open: the box then loses the focus and reports the end of
    // editing again, and an equal text keeps that from raising a second message.
    d->stepText = ComboBoxStepToGrid->currentText();
    const std::optional<int> step = DesignerGridStep(d->stepText);
    if (step) {
        SetStepToGrid(*step);
        return;
    }
    // An unreadable step is treated like 0, so the earlier step does not stay in force.
    SetStepToGrid(0);
    MessageDlgText(this, SafeFormat(LoadResString(rsLayDesInvalidNumber), {ComboBoxStepToGrid->toolTip()}),
                   TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
}

// ---------------------------------------------------------------- options menu and developer button

void TFormLayoutDesigner::PopupOptionsPopup()
{
    TLayoutPanel* panel = CurrLayoutPanel;
    // The handler fills this in through its reference parameter; without a handler the entry for
    // resetting the size stays disabled.
    bool resized = false;
    if (panel && panel->OnGetIsFormResized)
        panel->OnGetIsFormResized(*panel, resized);
    MPopupOptResetFormSize->setEnabled(resized);
    // The menu settings are a file of their own beside the layout, so there is something to delete
    // only when that file exists.
    MPopupOptDelMenu->setEnabled(panel && QFileInfo::exists(BarLayoutFileName(panel->LayoutFileName)));
}

void TFormLayoutDesigner::ApplyLabelAutoSize(bool on)
{
    if (CurrLayoutPanel)
        CurrLayoutPanel->SetLabelAutoSize(on);
}

void TFormLayoutDesigner::ApplyEditAutoSize(bool on)
{
    if (CurrLayoutPanel)
        CurrLayoutPanel->SetEditAutoSize(on);
}

void TFormLayoutDesigner::optionsDeleteMenu()
{
    if (!CurrLayoutPanel)
        return;
    const QString fileName = BarLayoutFileName(CurrLayoutPanel->LayoutFileName);
    if (!QFile::remove(fileName))
        ShowErrorMessage(SafeFormat(LoadResString(rsLayDesNotDeleted),
                                    {LoadResString(rsLayDesMenuSettings) + QStringLiteral(" \"") + fileName + u'"'}));
}

void TFormLayoutDesigner::optionsResetFormSize()
{
    TLayoutPanel* panel = CurrLayoutPanel;
    // A panel that is its own window has no form around it whose size could be reset.
    if (!panel || panel->window() == panel)
        return;
    const int answer = MessageDlgText(this, LoadResString(rsLayDesResetFormSize), TMsgDlgType::mtConfirmation,
                                      {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp}, kHelpResetFormSize,
                                      TMsgDlgBtn::mbNo);
    // Only a clear Yes resets the size; No is the preset button, and Help leads to the topic.
    if (answer == mrYes)
        panel->ResetFormSize();
}

void TFormLayoutDesigner::BtnDevGetControlNamesClick()
{
    if (CurrLayoutPanel)
        MessageDlgText(this, CurrLayoutPanel->Dev_GetControlNames(), TMsgDlgType::mtCustom, {TMsgDlgBtn::mbOK});
}

// ---------------------------------------------------------------- the design surface

bool TFormLayoutDesigner::DesignerAppMessage(QObject* receiver, QEvent* event)
{
    // Called for each event of the application, so it sorts out foreign types first and cheaply. A
    // result of true swallows the event, and the control under the pointer never learns of it.
    QEvent::Type type = event->type();
    // The second press of a double-click selects and grabs as the first did: it never reaches
    // the control, which would take it for a press of its own.
    if (type == QEvent::MouseButtonDblClick)
        type = QEvent::MouseButtonPress;
    if (type != QEvent::KeyPress && type != QEvent::MouseMove && type != QEvent::MouseButtonPress
        && type != QEvent::MouseButtonRelease)
        return false;
    // Window-system events reach the window object first and its widget afterwards: only the
    // widget's counts.
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget || !CurrLayoutPanel || !isVisible())
        return false;

    bool handled = false;
    if (type == QEvent::KeyPress) {
        // Keys are not tied to the receiver: designerKeyDown decides by the active window and the
        // Ctrl key.
        RunControlHandler([&] { handled = designerKeyDown(*static_cast<QKeyEvent*>(event)); });
        return handled;
    }
    auto& mouse = *static_cast<QMouseEvent*>(event);
    if (!onDesignSurface(widget)) {
        // What the surface's controls leave unused travels on to the panel's parents: that is
        // no pointer over another window.
        const TLayoutPanel* panel = CurrLayoutPanel;
        const bool passedOn = widget->isAncestorOf(panel)
            && panel->rect().contains(panel->mapFromGlobal(mouse.globalPosition().toPoint()));
        // Clears the position display once the pointer is over some other window.
        if (!passedOn)
            d->status->clear();
        // Mouse events outside the panel go their normal way, so the designer's own buttons and
        // other windows keep working.
        return false;
    }
    switch (type) {
    case QEvent::MouseMove:
        RunControlHandler([&] { designerMouseMove(mouse, handled); });
        break;
    case QEvent::MouseButtonPress:
        RunControlHandler([&] { designerButtonDown(mouse, handled); });
        break;
    default:
        // What is left here is the release of a button. It does its own error handling and
        // therefore runs without RunControlHandler.
        designerButtonUp(widget, mouse, handled);
        break;
    }
    return handled;
}

// The window comparison leaves out popups and dialogs that have the panel as their parent but
// stand in a window of their own.
bool TFormLayoutDesigner::onDesignSurface(const QWidget* receiver) const
{
    const TLayoutPanel* panel = CurrLayoutPanel;
    return receiver == panel || (panel->isAncestorOf(receiver) && receiver->window() == panel->window());
}

bool TFormLayoutDesigner::designerKeyDown(QKeyEvent& event)
{
    QWidget* control = d->selectedControl;
    const TLayoutPanel* panel = CurrLayoutPanel;
    if (!control)
        return false;
    // With the designed form active the plain arrow keys move the control. With another window
    // active, such as the designer, Ctrl is required, so that arrows still move the caret in its
    // edits.
    const bool ownerActive = QApplication::activeWindow() == panel->window();
    if (!ownerActive && !event.modifiers().testFlag(Qt::ControlModifier))
        return false;
    // The rules get the control's bounds and the room on the panel; for a key that moves nothing
    // they give no position, and the key goes on to its receiver.
    const std::optional<QPoint> position =
        DesignerArrowMove(event.key(), control->geometry(), panel->contentsRect().size());
    if (!position)
        return false;
    control->move(*position);
    showCoordinates();
    return true;
}

// For a control named Edit1 with tag 10 this gives " : Edit1 (Typ 10)", set behind the pointer
// position.
QString TFormLayoutDesigner::controlStatus(const QWidget* control) const
{
    return QStringLiteral(" : ") + control->objectName() + QStringLiteral(" (") + LoadResString(rsLayType) + u' '
        + QString::number(LayoutTag(control)) + u')';
}

void TFormLayoutDesigner::designerMouseMove(QMouseEvent& event, bool& handled)
{
    const QPoint pointer = event.globalPosition().toPoint();
    QString status = QString::number(pointer.x()) + QStringLiteral(" , ") + QString::number(pointer.y());
    // While a control is being placed, only the pointer position is shown; nothing is dragged and
    // no cursor changes.
    if (d->insertMode == 0) {
        if (QWidget* control = d->moveControl) {
            status += controlStatus(control);
            handled = true;
            // The bounds follow from the start of the grab and the whole way of the pointer since
            // then. The zone tells which edges move, and a control with an alignment is flagged as
            // such to the rules.
            control->setGeometry(DesignerDragBounds(d->designMode, d->oldBounds, control->geometry(),
                                                    pointer - d->downPoint, d->stepToGrid,
                                                    LayoutAlign(control) != alNone));
            if (d->selectedControl)
                UpdatePropertyBox();
        } else {
            int zone = 0;
            // Hovering doesn't mark the move as handled, so the control below still receives it.
            if (QWidget* hovered = ControlAtPoint(CurrLayoutPanel, pointer, zone)) {
                status += controlStatus(hovered);
                SetZoneCursor(hovered, zone);
                // The control left behind loses its zone cursor, otherwise it would keep a resize
                // arrow.
                if (hovered != d->oldControl) {
                    if (d->oldControl)
                        d->oldControl->unsetCursor();
                    d->oldControl = hovered;
                }
            }
        }
    }
    d->status->setText(status);
}

void TFormLayoutDesigner::designerButtonDown(QMouseEvent& event, bool& handled)
{
    // In insert mode the press is left alone; the control is placed on release.
    if (event.button() != Qt::LeftButton || d->insertMode != 0)
        return;
    d->designMode = 0;
    const QPoint pointer = event.globalPosition().toPoint();
    int zone = 0;
    // The hit test works with the screen position and not with the receiver, so it finds labels
    // and disabled controls just as well.
    QWidget* control = ControlAtPoint(CurrLayoutPanel, pointer, zone);
    d->designMode = zone;
    d->moveControl = control;
    // A press on an empty spot gives null here and thereby drops the selection.
    SelectControl(control);
    if (!control)
        return;
    // Swallows the press, so a button or editor on the panel doesn't react while it is being
    // designed.
    handled = true;
    d->downPoint = pointer;
    d->oldBounds = control->geometry();
}

void TFormLayoutDesigner::designerButtonUp(QWidget* receiver, QMouseEvent& event, bool& handled)
{
    if (event.button() != Qt::LeftButton)
        return;
    // Errors are written to the log instead of leaving the event filter; that includes what
    // InsertControlAt passes on.
    try {
        if (d->insertMode != 0) {
            const QWidget* target = windowedReceiver(receiver, CurrLayoutPanel);
            const QPoint position = target->mapFromGlobal(event.globalPosition().toPoint());
            InsertControlAt(position.x(), position.y());
        } else if (QWidget* control = d->moveControl) {
            // The press was swallowed, so its release is as well. The control stays selected; only
            // the grab ends.
            handled = true;
            control->unsetCursor();
            d->moveControl = nullptr;
        }
    } catch (const std::exception& e) {
        WriteErrorLog(LoadResString(rsLayDesReleaseFailed) + ErrorMessageOf(e));
    } catch (...) {
        WriteErrorLog(LoadResString(rsLayDesReleaseFailed));
    }
}

// Finds the deepest visible control at a screen position and the zone of it that was hit. The zone
// is written only together with a control, so callers set it to 0 beforehand.
QWidget* TFormLayoutDesigner::ControlAtPoint(QWidget* container, const QPoint& screenPoint, int& zone) const
{
    const TLayoutPanel* panel = CurrLayoutPanel;
    const QObjectList children = container->children();
    // Last child first, because Qt stacks later children on top: of two overlapping controls the
    // visible one is found.
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto* control = qobject_cast<QWidget*>(*it);
        if (!control || control->isWindow() || control->isHidden())
            continue;
        const QRect onScreen(control->mapToGlobal(QPoint(0, 0)), control->size());
        if (!onScreen.contains(screenPoint))
            continue;
        // A box is itself the answer only when none of its children lies under the pointer.
        if (isContainer(control)) {
            int childZone = 0;
            if (QWidget* child = ControlAtPoint(control, screenPoint, childZone)) {
                zone = childZone;
                return child;
            }
        }
        // Labels that size themselves are only moved.
        zone = panel && panel->LabelAutoSize && isTextLabel(control)
            ? 0
            : DesignerZoneAt(control->size(), screenPoint - onScreen.topLeft());
        return control;
    }
    return nullptr;
}

void TFormLayoutDesigner::SetZoneCursor(QWidget* control, int zone)
{
    control->setCursor(DesignerZoneCursor(zone));
}

// Places a control of the current insert kind and selects it. Each way out, the cancelled file
// dialog and an exception included, goes back to insert mode 0, so one click places at most one
// control.
void TFormLayoutDesigner::InsertControlAt(int x, int y)
{
    TLayoutPanel* panel = CurrLayoutPanel;
    const TDesignerInsertKind* kind = DesignerInsertKindOf(d->insertMode);
    // An unknown type or the selection tool itself creates nothing.
    if (!panel || !kind || kind->typeNo == 0) {
        SetInsertMode(0);
        return;
    }
    QWidget* control = nullptr;
    try {
        QString text;
        switch (kind->initialText) {
        case TDesignerInitialText::None:
            break;
        case TDesignerInitialText::TextWord:
            text = LoadResString(rsLayText);
            break;
        case TDesignerInitialText::BoxCaption:
            text = LoadResString(rsLayDesBoxCaption);
            break;
        case TDesignerInitialText::PictureFile:
            text = choosePictureFile({});
            // No file chosen means no picture: the insert ends without creating a control.
            if (text.isEmpty()) {
                SetInsertMode(0);
                return;
            }
            break;
        }
        // A new frame starts with the first shape, so the list is brought into line. Insert mode
        // has no selected control, and EditExChange therefore does nothing with the change.
        if (kind->typeNo == kTagFrame)
            CBShape->setCurrentIndex(0);
        control = panel->DesignerInsertNewComponent(kind->typeNo, x, y, QLatin1String(kind->className), text);
    } catch (...) {
        // Leaves insert mode and passes the error on; designerButtonUp writes it to the log.
        SetInsertMode(0);
        throw;
    }
    // setTrackingOnPanel ran before this control existed, so it is added here; otherwise hovering
    // over it would show nothing until a button is pressed.
    if (control && !control->hasMouseTracking()) {
        control->setMouseTracking(true);
        d->tracked << control;
    }
    // Has to come before the selection, because UpdatePropertyBox shows a control only in insert
    // mode 0.
    SetInsertMode(0);
    if (control)
        SelectControl(control);
}

// ---------------------------------------------------------------- the process-wide designer

bool LayoutDesignerActive()
{
    // A designer that exists but is hidden counts as inactive, as does none at all. closeEvent
    // relies on this when it hides the window before the designed dialog closes.
    const TFormLayoutDesigner* designer = FormLayoutDesigner();
    return designer && designer->isVisible();
}

// Replaces the extension: "invoice.ext" becomes "invoice.dxb". This needs fileExtension to count
// the dot as part of the extension; a name without an extension just gets ".dxb" added.
QString BarLayoutFileName(const QString& layoutFileName)
{
    return layoutFileName.left(layoutFileName.size() - fileExtension(layoutFileName).size()) + QStringLiteral(".dxb");
}

TFormLayoutDesigner* FormLayoutDesigner()
{
    return designerInstance();
}

// Builds the designer on first use and again after it was freed. It has no parent, so no other
// window deletes it.
TFormLayoutDesigner& CreateFormLayoutDesigner()
{
    QPointer<TFormLayoutDesigner>& instance = designerInstance();
    if (!instance) {
        instance = new TFormLayoutDesigner;
        // A static local runs its initializer once, so a designer built a second time doesn't add
        // a second connection. Freeing at aboutToQuit lets the destructor save its settings while
        // the application object still exists.
        static const bool freedAtQuit =
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { FreeFormLayoutDesigner(); });
        Q_UNUSED(freedAtQuit);
    }
    return *instance;
}

void FreeFormLayoutDesigner()
{
    // Harmless when there is no designer, as deleting null does nothing; afterwards the guarded
    // pointer reads null.
    delete designerInstance().data();
}

}  // namespace zv
