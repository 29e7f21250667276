/*
 * Calls OnScan once per interval from a timer while the checkable start button is down; that
 * button's checked state is the record of whether scanning is on. Starting reads the interval once
 * and locks the input controls. Releasing the button, closing the window or pressing a key leads
 * through StopScanning, which undoes this. The interval and the beep option are loaded by the
 * constructor and written by the destructor, while the placement is loaded at the first show. The
 * window is reused between showings, so showEvent resets what belongs to one showing.
 */
#include "scanning/frames/auto_scan.h"

#include "foundation/exceptions.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui_seams.h"
#include "scanning/frames/auto_scan_options.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace zv {

namespace {

constexpr int kHelpAutoScan = 9201;

QChar decimalSeparator()
{
    // The text routines replace a single QChar, so only the first character counts; an empty
    // locale text falls back to a point.
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.at(0);
}

} // namespace

TFormAutoScan::TFormAutoScan(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormAutoScan"));
    setWindowTitle(LoadResString(rsAutoScanCaption));
    PrepareForm(this);

    PanelMain = new QFrame(this);
    PanelMain->setObjectName(QStringLiteral("PanelMain"));
    PanelMain->setFrameShape(QFrame::StyledPanel);
    LabelInterval = new QLabel(LoadResString(rsAutoScanInterval), PanelMain);
    LabelInterval->setToolTip(LoadResString(rsAutoScanIntervalHint));
    EditInterval = new QLineEdit(QStringLiteral("4"), PanelMain);
    EditInterval->setObjectName(QStringLiteral("EditInterval"));
    LabelInterval->setBuddy(EditInterval);
    LabelIntervalSec = new QLabel(LoadResString(rsAutoScanSeconds), PanelMain);
    CBBeepAfterScan = new QCheckBox(LoadResString(rsAutoScanBeep), PanelMain);
    CBBeepAfterScan->setObjectName(QStringLiteral("CBBeepAfterScan"));
    BtnScan = new QPushButton(LoadResString(rsAutoScanScan), PanelMain);
    BtnScan->setObjectName(QStringLiteral("BtnScan"));
    // Checkable, so a click flips the state before BtnScanClick runs and Scanning() can read it
    // from the button.
    BtnScan->setCheckable(true);
    LabelInfo = new QLabel(PanelMain);
    LabelInfo->setWordWrap(true);
    ImageSceyeOpenedLaser = new QLabel(PanelMain);
    ImageSceyeOpenedLaser->setObjectName(QStringLiteral("ImageSceyeOpenedLaser"));
    Bevel1 = new QFrame(PanelMain);
    Bevel1->setFrameShape(QFrame::HLine);
    BtnHelp = new QPushButton(LoadResString(rsAutoScanHelp), this);
    BtnHelp->setToolTip(LoadResString(rsAutoScanHelpHint));
    BtnClose = new QPushButton(LoadResString(rsAutoScanClose), this);
    BtnClose->setToolTip(LoadResString(rsAutoScanCloseHint));
    TimerScan = new QTimer(this);
    EditInterval->setToolTip(LabelInterval->toolTip());
    LabelIntervalSec->setToolTip(LabelInterval->toolTip());
    LabelInfo->setText(SafeFormat(LoadResString(rsAutoScanInfo), { StripAccelerators(BtnHelp->text()) }));

    auto* grid = new QGridLayout(PanelMain);
    grid->addWidget(ImageSceyeOpenedLaser, 0, 0, 4, 1);
    grid->addWidget(LabelInterval, 0, 1);
    grid->addWidget(EditInterval, 0, 2);
    grid->addWidget(LabelIntervalSec, 0, 3);
    grid->addWidget(CBBeepAfterScan, 1, 1, 1, 3);
    grid->addWidget(BtnScan, 2, 1, 1, 3);
    grid->addWidget(Bevel1, 3, 1, 1, 3);
    grid->addWidget(LabelInfo, 4, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnHelp);
    buttons->addWidget(BtnClose);
    auto* main = new QVBoxLayout(this);
    main->addWidget(PanelMain, 1);
    main->addLayout(buttons);

    const TAutoScanOptions options = ReadAutoScanOptions(GetFormSettingsFileName(this));
    EditInterval->setText(ScanIntervalText(options.ScanInterval, decimalSeparator()));
    CBBeepAfterScan->setChecked(options.BeepAfterScan);

    // Bound to clicked, not toggled: StopScanning unchecks the button from code, and that must not
    // lead back into BtnScanClick.
    connect(BtnScan, &QPushButton::clicked, this, [this] { BtnScanClick(); });
    connect(TimerScan, &QTimer::timeout, this, [this] { DoScan(); });
    connect(BtnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpAutoScan); });
    connect(BtnClose, &QPushButton::clicked, this, [this] {
        StopScanning();
        close();
    });
    connect(EditInterval, &QLineEdit::editingFinished, this, [this] { EditIntervalExit(); });
    // Has to come after the controls are created, as findChildren sees just those existing now. A
    // key press goes to the focused child first, so keyPressEvent alone would miss the keys that a
    // child uses up.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

TFormAutoScan::~TFormAutoScan()
{
    SaveFormSettings(this);
    // An exception leaving a destructor would end the program, so a failed write is only logged.
    try {
        WriteAutoScanOptions(
            GetFormSettingsFileName(this), { GetScanInterval(), CBBeepAfterScan->isChecked() });
    } catch (const std::exception& e) {
        WriteErrorLog(QString::fromUtf8(e.what()));
    }
}

// A typed "4.5" under a decimal comma returns 4500 and leaves "4,5" in the box. An unusable text
// gives the default but stays in the box; replacing it is left to EditIntervalExit.
int TFormAutoScan::GetScanInterval()
{
    QString text = EditInterval->text();
    const int ms = ScanIntervalFromText(text, decimalSeparator());
    EditInterval->setText(text);
    return ms;
}

void TFormAutoScan::EditIntervalExit()
{
    QString text = EditInterval->text();
    bool usable = false;
    const int ms = ScanIntervalFromText(text, decimalSeparator(), &usable);
    if (usable) {
        EditInterval->setText(text);
        return;
    }
    // Replaced before the message opens: the box can lose the focus to the message and report
    // editingFinished again, and by then it holds a usable text, so no second warning follows.
    EditInterval->setText(ScanIntervalText(ms, decimalSeparator()));
    MessageDlgText(this, LoadResString(rsAutoScanBadInterval), TMsgDlgType::mtWarning,
        TMsgDlgButtons { TMsgDlgBtn::mbOK });
}

bool TFormAutoScan::Scanning() const
{
    return BtnScan->isChecked();
}

void TFormAutoScan::BtnScanClick()
{
    // The click has already flipped the button, so unchecked here means that scanning was just
    // switched off.
    if (!BtnScan->isChecked()) {
        StopScanning();
        return;
    }
    // Read once per start; the box is disabled while the timer runs, so the interval holds until
    // the next start. The first capture comes one full interval later, after 4 seconds with the
    // default.
    TimerScan->setInterval(GetScanInterval());
    EditInterval->setEnabled(false);
    CBBeepAfterScan->setEnabled(false);
    TimerScan->start();
}

// May be called when nothing is running, since each line sets a state that may already hold;
// closeEvent relies on this.
void TFormAutoScan::StopScanning()
{
    BtnScan->setChecked(false);
    TimerScan->stop();
    EditInterval->setEnabled(true);
    CBBeepAfterScan->setEnabled(true);
}

void TFormAutoScan::DoScan()
{
    // A failed capture is reported and counts as none: the next one is still the first, and
    // there is no beep. The timer keeps running.
    try {
        if (OnScan)
            OnScan(this, m_firstScan);
    } catch (const std::exception&) {
        ShowCaughtException();
        return;
    }
    m_firstScan = false;
    if (CBBeepAfterScan->isChecked())
        Beep();
}

void TFormAutoScan::showEvent(QShowEvent* event)
{
    if (m_firstShow) {
        m_firstShow = false;
        LoadFormSettingsSafe(this);
        AdjustPanelToStyle(this, PanelMain);
    }
    // Set at each showing, not at each start: after a successful capture, stopping and starting
    // again in the same showing goes on with false.
    m_firstScan = true;
    if (BtnHelp->isEnabled())
        BtnHelp->setFocus();
    QDialog::showEvent(event);
}

void TFormAutoScan::closeEvent(QCloseEvent* event)
{
    // Closing by the window frame does not pass through the handler of BtnClose, so the timer is
    // stopped here too; it would otherwise keep firing for a hidden window.
    StopScanning();
    QDialog::closeEvent(event);
}

void TFormAutoScan::keyPressEvent(QKeyEvent* event)
{
    if (Scanning()) {
        StopScanning();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFormAutoScan::eventFilter(QObject* watched, QEvent* event)
{
    // The key is used up by stopping. If it went on, Space on the focused start button would
    // switch scanning on again, and Escape would also close the dialog.
    if (event->type() == QEvent::KeyPress && Scanning()) {
        StopScanning();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

TFormAutoScan* FormAutoScan(QWidget* parent)
{
    // QPointer turns null when a parent deletes the window, so the next call builds a new one
    // instead of returning a dangling pointer. While the window lives, the parent given in later
    // calls has no effect.
    static QPointer<TFormAutoScan> form;
    if (!form) {
        form = new TFormAutoScan(parent);
        // Kept for the whole run; its settings are stored when the program ends.
        if (!parent)
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, form, [] { delete form.data(); });
    }
    return form;
}

} // namespace zv
