/*
 * Builds the stack splitting widgets and keeps them in step with a profile, leaving the decisions
 * to the stack rules functions. Controls() takes a snapshot of the widgets, from which the rules
 * derive enabled and visible states, completeness and profile settings; LoadFromProfile goes the
 * other way. Connected slots refresh labels or states first and then report through
 * OnPropertyChange, which m_loading silences while a profile is being shown. InitializeFrame
 * supplies the texts and must run before LoadFromProfile, because it resets the page labels to
 * their undecided form.
 */
#include "options/frame_opt_stack_scan.h"

#include "database/custom_import_setting.h"
#include "foundation/exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

using namespace Qt::StringLiterals;

namespace zv {

namespace {

// The letter after each & is the Alt shortcut. These captions use p, z, n, b, d, u, k and r once
// each; a repeated letter would make the shortcut ambiguous.
ZV_RESTEXT(rsStackCBStackScan, "Mehrere Dokumente im Sta&pel scannen");
ZV_RESTEXT(rsStackCBStackScanHint, "Zum Trennen des Stapels in mehrere Dokumente");
ZV_RESTEXT(rsStackRBPagecount, "Feste Seiten&zahl, ein Dokument hat ");
ZV_RESTEXT(rsStackPagesHint, "Anzahl Seiten je Dokument");
ZV_RESTEXT(rsStackRBManually, "Ma&nuell trennen");
ZV_RESTEXT(rsStackRBManuallyHint, "Markieren Sie nach dem Scan, wo neue Dokumente beginnen");
ZV_RESTEXT(rsStackFrom, "ab");
ZV_RESTEXT(rsStackRBBarcode, "&Barcode-Trennung");
ZV_RESTEXT(rsStackRBBarcodeHint, "Trennblatt zwischen den Dokumenten");
ZV_RESTEXT(rsStackStandardBarcodeBox, "Standard-Barcode");
// Shows the comma form that PrintStackSeparatorSheet splits: type and text are required there, and
// a third part is not used for the sheet.
ZV_RESTEXT(rsStackBarcodeTextHint, "Barcode-Typ,Text[,Auflösung]");
ZV_RESTEXT(rsStackPrint, "&Drucken...");
ZV_RESTEXT(rsStackRBMacro, "Makro-Trenn&ung");
ZV_RESTEXT(rsStackRBMacroHint, "Beispielsweise anhand eines erkannten Wertes");
ZV_RESTEXT(rsStackMacroLabel, "Ma&kro");
ZV_RESTEXT(rsStackResultLabel, "T&rennen bei");
ZV_RESTEXT(rsStackResultHint, "Bei diesem Makroergebnis trennen");

// A document has at least one page. The range also clamps what LoadFromProfile sets, so a stored
// count of 0 shows as 1.
QSpinBox* pageSpin(QWidget* parent, int value)
{
    auto* spin = new QSpinBox(parent);
    spin->setRange(1, 9999);
    spin->setValue(value);
    return spin;
}

} // namespace

TFrameOptStackScan::TFrameOptStackScan(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"FrameOptStackScan"_s);
    CBStackScan = new QCheckBox(this);
    RBStackPagecount = new QRadioButton(this);
    SpinEditStackPagecount = pageSpin(this, 1);
    LabelStackPagecount = new QLabel(this);
    RBStackManually = new QRadioButton(this);
    // The four radio buttons exclude each other because they share this parent; moving one into a
    // panel of its own would break that. Checking one here means a choice exists from the start.
    RBStackManually->setChecked(true);
    LabelManuallyPages1 = new QLabel(this);
    SpinEditManuallyPages = pageSpin(this, 2);
    LabelManuallyPages2 = new QLabel(this);
    RBStackBarcode = new QRadioButton(this);
    CBStandardBarcode = new QCheckBox(this);
    CBStandardBarcode->setChecked(true);
    CoboxBarcode = new QComboBox(this);
    CoboxBarcode->setEditable(true);
    CoboxBarcode->addItems({ u"Code39,092401"_s, u"Code25Int,092401"_s });
    // Adding items to an empty combo box selects the first one. Clearing the selection leaves the
    // field blank, so the samples stay mere suggestions and the placeholder can show.
    CoboxBarcode->setCurrentIndex(-1);
    BtnPrintBarcode = new QPushButton(this);
    RBStackMacro = new QRadioButton(this);
    // The macro widgets are children of one panel, so a single setVisible call shows or hides them
    // together.
    PanelMacro = new QWidget(this);
    LabelMacro = new QLabel(PanelMacro);
    CoboxMacro = new QComboBox(PanelMacro);
    CoboxMacro->setEditable(true);
    CoboxMacro->addItems({ u"{ImgReadBarcode:StackScanImg,1,BarType}"_s,
        u"{ImgGetTextFromRect:StackScanImg,1,Left%,Right%,Top%,Bottom%,1[,TestFileName]}"_s });
    CoboxMacro->setCurrentIndex(-1);
    LabelResult = new QLabel(PanelMacro);
    EditResult = new QLineEdit(PanelMacro);
    // The buddy receives the focus when the label's Alt shortcut is pressed, as a label cannot
    // take input itself.
    LabelMacro->setBuddy(CoboxMacro);
    LabelResult->setBuddy(EditResult);

    // Hidden rows take no room, so the macro choice follows the print button only while the
    // barcode rows show, and the macro panel always follows its radio button.
    auto* layout = new QGridLayout(this);
    layout->addWidget(CBStackScan, 0, 0, 1, 4);
    layout->addWidget(RBStackPagecount, 1, 0);
    layout->addWidget(SpinEditStackPagecount, 1, 1);
    layout->addWidget(LabelStackPagecount, 1, 2);
    layout->addWidget(RBStackManually, 2, 0);
    auto* manual = new QHBoxLayout;
    manual->addWidget(LabelManuallyPages1);
    manual->addWidget(SpinEditManuallyPages);
    manual->addWidget(LabelManuallyPages2);
    manual->addStretch();
    layout->addLayout(manual, 2, 1, 1, 3);
    layout->addWidget(RBStackBarcode, 3, 0);
    layout->addWidget(CBStandardBarcode, 4, 0);
    layout->addWidget(CoboxBarcode, 4, 1, 1, 2);
    layout->addWidget(BtnPrintBarcode, 5, 0);
    layout->addWidget(RBStackMacro, 6, 0);
    auto* macro = new QGridLayout(PanelMacro);
    macro->setContentsMargins(0, 0, 0, 0);
    macro->addWidget(LabelMacro, 0, 0);
    macro->addWidget(CoboxMacro, 0, 1);
    macro->addWidget(LabelResult, 1, 0);
    macro->addWidget(EditResult, 1, 1);
    layout->addWidget(PanelMacro, 7, 0, 1, 4);
    // The empty last row takes the spare height and keeps the rows above together at the top.
    layout->setRowStretch(8, 1);

    // clicked is sent for user clicks but not for setChecked, so loading a profile does not run
    // this slot for every button. The lambda copies the button pointer, since the loop variable is
    // gone when the slot runs.
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*> { CBStackScan, RBStackPagecount,
             RBStackManually, RBStackBarcode, CBStandardBarcode, RBStackMacro })
        connect(button, &QAbstractButton::clicked, this,
            CaughtSlot([this, button] { StackPropertyChange(button); }));
    // Unlike clicked, valueChanged and the text signals below also fire when code sets a new
    // value, which is why LoadFromProfile needs m_loading.
    connect(SpinEditStackPagecount, &QSpinBox::valueChanged, this,
        CaughtSlot([this] { SpinEditStackPagecountChange(); }));
    connect(SpinEditManuallyPages, &QSpinBox::valueChanged, this,
        CaughtSlot([this] { SpinEditManuallyPagesChange(); }));
    connect(CoboxBarcode, &QComboBox::editTextChanged, this,
        CaughtSlot([this] { PropertyChange(CoboxBarcode); }));
    connect(EditResult, &QLineEdit::textChanged, this, CaughtSlot([this] { PropertyChange(EditResult); }));
    connect(BtnPrintBarcode, &QPushButton::clicked, this, CaughtSlot([this] { BtnPrintBarcodeClick(); }));
}

void TFrameOptStackScan::InitializeFrame()
{
    CBStackScan->setText(LoadResString(rsStackCBStackScan));
    CBStackScan->setToolTip(LoadResString(rsStackCBStackScanHint));
    const QString pagesHint = LoadResString(rsStackPagesHint);
    RBStackPagecount->setText(LoadResString(rsStackRBPagecount));
    RBStackPagecount->setToolTip(pagesHint);
    SpinEditStackPagecount->setToolTip(pagesHint);
    LabelStackPagecount->setText(LoadResString(rsStackPagesUndecided));
    LabelStackPagecount->setToolTip(pagesHint);
    RBStackManually->setText(LoadResString(rsStackRBManually));
    RBStackManually->setToolTip(LoadResString(rsStackRBManuallyHint));
    LabelManuallyPages1->setText(LoadResString(rsStackFrom));
    LabelManuallyPages2->setText(LoadResString(rsStackPagesUndecided));
    for (QWidget* widget :
        std::initializer_list<QWidget*> { LabelManuallyPages1, SpinEditManuallyPages, LabelManuallyPages2 })
        widget->setToolTip(pagesHint);
    RBStackBarcode->setText(LoadResString(rsStackRBBarcode));
    RBStackBarcode->setToolTip(LoadResString(rsStackRBBarcodeHint));
    CBStandardBarcode->setText(LoadResString(rsStackStandardBarcodeBox));
    // lineEdit() exists only because the constructor made the combo box editable; otherwise it
    // would be null here.
    CoboxBarcode->lineEdit()->setPlaceholderText(LoadResString(rsStackBarcodeTextHint));
    BtnPrintBarcode->setText(LoadResString(rsStackPrint));
    RBStackMacro->setText(LoadResString(rsStackRBMacro));
    RBStackMacro->setToolTip(LoadResString(rsStackRBMacroHint));
    LabelMacro->setText(LoadResString(rsStackMacroLabel));
    LabelResult->setText(LoadResString(rsStackResultLabel));
    EditResult->setPlaceholderText(LoadResString(rsStackResultHint));
    // Brings the enabled and visible states in line with the initial choice, which no signal has
    // done yet. An OnPropertyChange that is already set gets called too.
    StackPropertyChange(this);
}

TStackScanControls TFrameOptStackScan::Controls() const
{
    TStackScanControls controls;
    // isEnabled is also false while a parent widget is disabled, so the snapshot depends on the
    // state of the whole frame at this moment.
    controls.stackScanEnabled = CBStackScan->isEnabled();
    controls.stackScanChecked = CBStackScan->isChecked();
    if (RBStackPagecount->isChecked())
        controls.choice = TStackChoice::PageCount;
    else if (RBStackBarcode->isChecked())
        controls.choice = TStackChoice::Barcode;
    else if (RBStackMacro->isChecked())
        controls.choice = TStackChoice::Macro;
    else
        controls.choice = TStackChoice::Manually;
    // Values are read whatever the choice is, hidden widgets included, so the entries of a mode
    // that is not selected are passed on too.
    controls.stackPageCount = SpinEditStackPagecount->value();
    controls.manuallyPages = SpinEditManuallyPages->value();
    controls.standardBarcode = CBStandardBarcode->isChecked();
    controls.barcode = CoboxBarcode->currentText();
    controls.macro = CoboxMacro->currentText();
    controls.macroResult = EditResult->text();
    return controls;
}

void TFrameOptStackScan::LoadFromProfile(const TCustomImportSetting& profile)
{
    // Taken before any widget changes; the current snapshot supplies the enabled state of the
    // check box, which a profile does not hold.
    const TStackScanControls controls = StackControlsFromSettings(profile.StackScan, Controls());
    // Setting the spin boxes and texts fires their change slots; the flag keeps the owner from
    // being called with half of the profile shown.
    m_loading = true;
    CBStackScan->setChecked(controls.stackScanChecked);
    switch (controls.choice) {
    case TStackChoice::PageCount:
        RBStackPagecount->setChecked(true);
        break;
    case TStackChoice::Barcode:
        RBStackBarcode->setChecked(true);
        break;
    case TStackChoice::Macro:
        RBStackMacro->setChecked(true);
        break;
    case TStackChoice::Manually:
        RBStackManually->setChecked(true);
        break;
    }
    SpinEditStackPagecount->setValue(controls.stackPageCount);
    SpinEditManuallyPages->setValue(controls.manuallyPages);
    // Set directly because valueChanged stays silent when the value is the same: loading 1 into a
    // spin box already at 1 would leave the undecided label. The text comes from the spin box, so
    // it fits the clamped count.
    LabelStackPagecount->setText(StackPageLabel(SpinEditStackPagecount->value()));
    LabelManuallyPages2->setText(StackPageLabel(SpinEditManuallyPages->value()));
    CoboxBarcode->setEditText(controls.barcode);
    CBStandardBarcode->setChecked(controls.standardBarcode);
    CoboxMacro->setEditText(controls.macro);
    EditResult->setText(controls.macroResult);
    m_loading = false;
    // Runs after the flag is cleared, so the owner gets one report for the whole load, with the
    // frame as sender.
    StackPropertyChange(this);
}

void TFrameOptStackScan::UpdateProfile(TCustomImportSetting& profile) const
{
    UpdateStackSettings(Controls(), profile.StackScan);
}

bool TFrameOptStackScan::SettingsComplete() const
{
    return StackSettingsComplete(Controls());
}

void TFrameOptStackScan::PropertyChange(QObject* sender)
{
    // Calling an empty std::function throws, so a frame without an owner callback must stop here.
    if (!m_loading && OnPropertyChange)
        OnPropertyChange(sender);
}

void TFrameOptStackScan::StackPropertyChange(QObject* sender)
{
    // The states are applied before the report, so the owner finds the widgets up to date. With
    // barcode splitting on and the standard box ticked, that box and the print button show while
    // the combo box stays hidden.
    const TStackControlStates states = StackControlStates(Controls());
    for (QWidget* radio :
        std::initializer_list<QWidget*> { RBStackPagecount, RBStackManually, RBStackBarcode, RBStackMacro })
        radio->setEnabled(states.radiosEnabled);
    for (QWidget* widget :
        std::initializer_list<QWidget*> { LabelManuallyPages1, LabelManuallyPages2, SpinEditManuallyPages })
        widget->setEnabled(states.manualPagesEnabled);
    LabelStackPagecount->setEnabled(states.pageCountEnabled);
    SpinEditStackPagecount->setEnabled(states.pageCountEnabled);
    CBStandardBarcode->setVisible(states.standardBarcodeVisible);
    BtnPrintBarcode->setVisible(states.standardBarcodeVisible);
    CoboxBarcode->setVisible(states.barcodeComboVisible);
    PanelMacro->setVisible(states.macroPanelVisible);
    PropertyChange(sender);
}

void TFrameOptStackScan::SpinEditStackPagecountChange()
{
    LabelStackPagecount->setText(StackPageLabel(SpinEditStackPagecount->value()));
    PropertyChange(SpinEditStackPagecount);
}

void TFrameOptStackScan::SpinEditManuallyPagesChange()
{
    LabelManuallyPages2->setText(StackPageLabel(SpinEditManuallyPages->value()));
    PropertyChange(SpinEditManuallyPages);
}

void TFrameOptStackScan::BtnPrintBarcodeClick()
{
    // Prints from the current widgets, not from a stored profile. The result can be ignored
    // because the function itself shows the message about missing input.
    PrintStackSeparatorSheet(window(), EffectiveStackBarcode(Controls()));
}

} // namespace zv
