#pragma once

// The stack splitting frame of the import and scan profile editors: not at all, after a fixed
// number of pages, by hand, at separator sheets with a barcode, or where a macro gives a
// result; and printing a separator sheet. The rules live in frame_opt_stack_scan_rules.h.
//
// Thread rule: main thread only.

#include "options/frame_opt_stack_scan_rules.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace zv {

class TCustomImportSetting;

class TFrameOptStackScan : public QWidget {
    Q_OBJECT
public:
    explicit TFrameOptStackScan(QWidget* parent = nullptr);

    // Sets the captions and the control states; called once by the owner's creation.
    void InitializeFrame();
    // Shows the profile's stack settings.
    void LoadFromProfile(const TCustomImportSetting& profile);
    // Writes the controls back into the profile's stack settings.
    void UpdateProfile(TCustomImportSetting& profile) const;
    // Whether the chosen mode has the data it needs; the owners enable OK only then.
    bool SettingsComplete() const;

    // Called with the sender whenever a setting changed; set by the owner.
    std::function<void(QObject* sender)> OnPropertyChange;

    void PropertyChange(QObject* sender);
    void StackPropertyChange(QObject* sender);
    void SpinEditStackPagecountChange();
    void SpinEditManuallyPagesChange();
    // Prints a separator sheet of the effective barcode, or shows what is missing.
    void BtnPrintBarcodeClick();

    // What the controls hold.
    TStackScanControls Controls() const;

    QCheckBox* CBStackScan = nullptr;
    QRadioButton* RBStackPagecount = nullptr;
    QSpinBox* SpinEditStackPagecount = nullptr;
    QLabel* LabelStackPagecount = nullptr;
    QRadioButton* RBStackManually = nullptr;
    QLabel* LabelManuallyPages1 = nullptr;
    QSpinBox* SpinEditManuallyPages = nullptr;
    QLabel* LabelManuallyPages2 = nullptr;
    QRadioButton* RBStackBarcode = nullptr;
    QCheckBox* CBStandardBarcode = nullptr;
    QComboBox* CoboxBarcode = nullptr;
    QPushButton* BtnPrintBarcode = nullptr;
    QRadioButton* RBStackMacro = nullptr;
    QWidget* PanelMacro = nullptr;
    QLabel* LabelMacro = nullptr;
    QComboBox* CoboxMacro = nullptr;
    QLabel* LabelResult = nullptr;
    QLineEdit* EditResult = nullptr;

private:
    bool m_loading = false;
};

} // namespace zv
