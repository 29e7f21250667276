#pragma once

// The scan profile editor: one profile of scan.ini, edited in a modal dialog that writes the
// file itself on OK. Its rules live in form_opt_scan_profile_rules.h.
//
// On this system the sources are SANE devices (standing where TWAIN sources stood); the boxes
// for the scanner's own dialog, the memory transfer and the driver's progress window are loaded
// and stored, but SANE offers none of the three. ScanSnap sources never appear.
//
// Thread rule: main thread only.

#include "options/form_opt_scan_profile_rules.h"

#include <QDialog>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QString;
class QTabWidget;
class QToolButton;
class QWidget;

namespace zv {

class TArchiveDB;
class TCustomScanner;
class TFrameOptDefaultFields;
class TFrameOptStackScan;
class TScanProfile;

// Opens the editor modally with `popupParent` as its popup parent, the given caption and the
// named profile of scan.ini (an empty name: a new profile), and frees it afterwards. The editor
// reaches the main window's commands itself, for its shortcut check. Returns true on OK: scan.ini
// was written.
bool ShowOptScanProfileForm(QWidget* popupParent, const QString& caption, const QString& profileName);

class TFormOptScanProfile : public QDialog {
    Q_OBJECT
public:
    // The editor over the document types; `archive`: the open archive, null when none is open
    // (the field values grid then stays empty and the profile's values are kept).
    TFormOptScanProfile(QWidget* popupParent, const TScanDocTypes& docTypes, TArchiveDB* archive);
    ~TFormOptScanProfile() override;

    // The main window's commands for the shortcut check (set by the caller).
    std::vector<TShortCutOwner> pMainFormActionList;

    // Loading (the form's showing runs it once): reads the profile named in EditName.
    void FormShow();
    // Activates the scanner of the chosen source; false when it could not be made.
    bool InitScanner();
    void PropertyChange();
    void CoboxSourceChange();
    void CoboxPixelTypeChange();
    // A key pressed in the shortcut field; true when the field took it.
    bool CoboxShortCutKeyDown(QKeyEvent* event);
    void EditUsersPropertiesButtonClick();
    void BtnHelpClick();
    // Checks and writes scan.ini; closes with OK when the profile was written.
    void BtnOkClick();

    TScanProfile* ScanProfile() const { return FScanProfile.get(); }
    TCustomScanner* Scanner() const { return FScanner.get(); }
    bool EnableAllTwainOptions() const { return FEnableAllTwainOptions; }
    TScanProfilePage CurrentPage() const;
    // The automatic hint for what the controls hold now.
    QString AutomaticHint() const;

    QTabWidget* PageControl = nullptr;
    QWidget* TabShGeneral = nullptr;
    QWidget* TabShScanner = nullptr;
    QWidget* TabShValidity = nullptr;
    QWidget* TabShStackScan = nullptr;
    QWidget* TabShDefaultFields = nullptr;
    QWidget* TabShMacros = nullptr;

    QLineEdit* EditName = nullptr;
    QCheckBox* CBExecuteOCR = nullptr;
    QCheckBox* CBShowDialog = nullptr;
    QCheckBox* CBCorrectSkew = nullptr;
    QCheckBox* CBCorrectSkewFast = nullptr;
    QCheckBox* CBProtectPDF = nullptr;
    QLineEdit* EditHint = nullptr;
    QComboBox* CoboxMenuImage = nullptr;
    QComboBox* CoboxShortCut = nullptr;
    QLabel* LabelApplName = nullptr;
    QComboBox* CoboxApplName = nullptr;
    QLabel* LabelImageFormat = nullptr;
    QComboBox* CoboxImageFormat = nullptr;

    QComboBox* CoboxSource = nullptr;
    QLabel* LinkLabelHelp = nullptr;
    QWidget* PanelScannerTwainWia = nullptr;
    QComboBox* CoboxResolutionX = nullptr;
    QComboBox* CoboxPixelType = nullptr;
    QComboBox* CoboxFrame = nullptr;
    QCheckBox* CBFeederEnabled = nullptr;
    QCheckBox* CBAutoFeed = nullptr;
    QCheckBox* CBDuplex = nullptr;
    QCheckBox* CBXferMemory = nullptr;
    QCheckBox* CBShowUserInterface = nullptr;
    QCheckBox* CBShowScannerProgress = nullptr;
    QCheckBox* CBConvertToBW = nullptr;
    QWidget* PanelScannerScanSnap = nullptr;
    QComboBox* CoboxFSResolution = nullptr;
    QComboBox* CoboxFSPixeltype = nullptr;
    QComboBox* CoboxFSFrame = nullptr;
    QCheckBox* CBFSDuplex = nullptr;
    QCheckBox* CBAutoRotate = nullptr;
    QLabel* LinkLabelScanSnapManager = nullptr;

    QLineEdit* EditUsers = nullptr;
    QToolButton* BtnUsers = nullptr;
    QComboBox* CoboxComputer = nullptr;
    QComboBox* CoboxArchive = nullptr;

    TFrameOptStackScan* FrameOptStackScan = nullptr;
    QCheckBox* CBContinueScan = nullptr;
    TFrameOptDefaultFields* FrameOptDefaultFields = nullptr;

    QComboBox* CoboxMacroBeforeAppend = nullptr;
    QLineEdit* EditMacroAfterAppend = nullptr;
    QComboBox* CoboxMacroBeforePost = nullptr;
    QLineEdit* EditMacroAfterPost = nullptr;
    QPushButton* BtnImpMakroHelp = nullptr;

    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* BtnHelp = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void fillSources();
    bool scanSnap() const;
    std::optional<TScannerType> scannerType() const;
    TScanScannerValues scannerValues() const;
    TScanProfileValues values() const;

    TScanDocTypes m_docTypes;
    TArchiveDB* m_archive;
    QStringList m_imageFormats;
    std::unique_ptr<TScanProfile> FScanProfile;
    std::unique_ptr<TCustomScanner> FScanner;
    bool FEnableAllTwainOptions = false;
    bool FFirstShow = true;
    bool m_loading = false;
    bool m_loaded = false;
    int m_keptPixelType = -1; // the profile's colour mode as loaded; -1 when it held none
    QString FOldName;
};

} // namespace zv
