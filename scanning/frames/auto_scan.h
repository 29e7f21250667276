#pragma once

// The repeated-scanning window ("Produktives Scannen"): after the start it asks its owner for
// one capture per interval through OnScan, so the user can lay sheet after sheet under the
// camera. It captures nothing itself. One process-wide instance serves the camera frame
// (FormAutoScan()); it is shown modally.
//
// Thread rule: main thread only.

#include "foundation/res_text.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace zv {

ZV_RESTEXT(rsAutoScanCaption, "Produktives Scannen");
ZV_RESTEXT(rsAutoScanInterval, "Scan&intervall");
ZV_RESTEXT(rsAutoScanIntervalHint, "Zeit zum Wechseln der Papiervorlage");
ZV_RESTEXT(rsAutoScanSeconds, "Sekunden");
ZV_RESTEXT(rsAutoScanBeep, "Signal&ton nach Scan");
ZV_RESTEXT(rsAutoScanScan, "&Scannen");
ZV_RESTEXT(rsAutoScanInfo,
    "Beim produktiven Scannen wird automatisch im angegebenen Interval gescannt. Klicken Sie für "
    "weitere Hilfe bitte auf \"%s\".");
ZV_RESTEXT(rsAutoScanHelp, "&Hilfe");
ZV_RESTEXT(rsAutoScanHelpHint, "Hilfeüberblick");
ZV_RESTEXT(rsAutoScanClose, "&Schließen");
ZV_RESTEXT(rsAutoScanCloseHint, "Fenster schließen");
ZV_RESTEXT(rsAutoScanBadInterval, "Ungültiges Scanintervall.");

// One capture: the window and whether it is the first since the window was shown.
using TBoolNotifyEvent = std::function<void(QObject* sender, bool value)>;

class TFormAutoScan : public QDialog {
    Q_OBJECT
public:
    // Reads the window's settings file.
    explicit TFormAutoScan(QWidget* parent = nullptr);
    // Stores the placement, the interval and the beep option.
    ~TFormAutoScan() override;

    TBoolNotifyEvent OnScan;

    // The box's interval in milliseconds (4000 for an unusable text); normalises the text.
    int GetScanInterval();
    // Leaving the box: normalises it; an unusable text shows "Ungültiges Scanintervall." and the
    // box then shows the 4 seconds used.
    void EditIntervalExit();
    // The toggle button was pressed: starts or stops.
    void BtnScanClick();
    void StopScanning();
    // One tick: a capture, then the beep when ticked. A failed capture goes to the central
    // error routine, without beep, and the next capture is again passed as the first.
    void DoScan();
    bool Scanning() const;

    QFrame* PanelMain = nullptr;
    QLabel* LabelInterval = nullptr;
    QLineEdit* EditInterval = nullptr;
    QLabel* LabelIntervalSec = nullptr;
    QCheckBox* CBBeepAfterScan = nullptr;
    QPushButton* BtnScan = nullptr;
    QLabel* LabelInfo = nullptr;
    QLabel* ImageSceyeOpenedLaser = nullptr;
    QFrame* Bevel1 = nullptr;
    QPushButton* BtnHelp = nullptr;
    QPushButton* BtnClose = nullptr;
    QTimer* TimerScan = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_firstShow = true;
    bool m_firstScan = true;
};

// The process-wide window, made on first use with the parent given then; kept until the end.
TFormAutoScan* FormAutoScan(QWidget* parent = nullptr);

} // namespace zv
