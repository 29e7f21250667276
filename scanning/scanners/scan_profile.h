#pragma once

// Scan profiles: named sets of scanner and page-processing settings, each one section of scan.ini
// in the common files folder (the section name is the profile's name). Besides the settings every
// import profile carries, a scan profile names the scanner source, what is sent to it
// (resolution, pixel type, scan area, feeder, duplex), how the pages are processed (deskew, black
// and white, OCR, image format, PDF protection) and how its button looks.
//
// Thread rule: main thread only. Several computers share scan.ini; every write replaces the whole
// file and the last writer wins.

#include <QDateTime>
#include <QPoint>
#include <QString>

#include "database/custom_import_setting.h"
#include "foundation/res_text.h"
#include "scanning/pages/image_list_item.h"

namespace zv {


// The name of scan.ini in the common files folder.
inline constexpr char kScanIniName[] = "scan.ini";

// How a driver hands over images; stored by ordinal.
enum TScannerTransfermode { sctmFile, sctmNative, sctmMemory };

// When the text of a scanned document is recognised; stored and passed by ordinal.
enum TOcrExecuteTimeMode {
    oetmNone,     // no OCR
    oetmDirect,   // while the document is written
    oetmSysTask,  // later, as a queued system task of the archive
};

// The scanner part of a profile, handed to the set-up of the scanner objects. A scanner reports
// its device's capabilities and current values in the same record.
struct TScannerSettings {
    double XRes = -1;           // dpi; -1 = not set
    double YRes = -1;
    int ResolutionFS = 99;      // scan mode code of ScanSnap sources
    int PixelTypeInt = 0;       // the driver's pixel type number (colour mode code for ScanSnap)
    bool AutoFeed = true;
    bool FeederEnabled = true;
    bool AutoRotate = true;
    bool Duplex = false;
    bool ContinueScan = false;  // offer to go on after a batch (ScanSnap)
    TScannerTransfermode TransferMode = sctmNative;
    // The scan area in whole millimetres from the top-left corner of the scan bed; Left below 0
    // means none (the device's own area), kNoImageFrame is the empty frame.
    TRect ImageFrameMM = kNoImageFrame;
    int ImageFrameFS = 0;       // paper-size code of ScanSnap sources
    // Which of the settings the profile really holds (and a scanner accepts); only these are
    // sent to the device.
    bool CanScanWithoutUI = false;
    bool SetResolution = false;
    bool CanSetPixelType = false;
    bool CanSetAutoFeed = false;
    bool CanSetFeederEnabled = false;
    bool CanSetDuplex = false;
};

// One scan profile, read from its section when created and written back by UpdateIni. The object
// is made for one task and freed by its user; the file is the only lasting state.
class TScanProfile : public TCustomImportSetting {
public:
    // Reads the profile `profileName` of the INI file; an empty `iniFileName` means scan.ini in the
    // common files folder. A missing file or section, absent keys and values that do not read as
    // their type give the defaults; reading never fails on content.
    TScanProfile(const QString& iniFileName, const QString& profileName);

    TScannerSettings ScanSettings;
    QString Hint;                       // hint of the profile's button and menu entry
    QString ShortCut;                   // "Umsch+Strg+D" and the like; empty = none
    int MenuImageIndex = -1;            // button image in the program's image list; -1 = none
    QString SourceName;                 // "ScanSnap direct", "WIA: " + device, or a scanner name
    bool ShowUI = false;                // show the driver's own dialog
    bool ShowProgress = true;
    QString ImageFormat = QStringLiteral(".jpg");  // with the dot
    int ScanSnapFormat = 1;
    bool ProtectPDF = false;
    int CorrectSkew = 0;                // 0 none, 1 fast, 2 and above fine detection
    bool ConvertToBW = false;
    bool ExecuteOCR = true;
    QPoint AutoCut{-1, -1};             // largest page width (x) and height (y) in pixels

    const QString& IniFileName() const { return m_iniFileName; }
    const QString& ProfileName() const { return m_profileName; }

    // Writes the profile into its INI file after a tilde backup of the file: the common keys, then
    // the profile's own. A non-empty `newName` that differs from ProfileName renames the section
    // first: a section of the new name is erased and the old header line takes the new name in
    // place, so the section keeps its position and every key. With `storeAllOptions` pixel type,
    // feeder, automatic feed and duplex are written even when the profile does not hold them.
    // Raises EIniFileError when the file cannot be written; the backup stays.
    void UpdateIni(const QString& newName, bool storeAllOptions);
    // Copies the profile's section in its file under a free name without the "ShortCut" key and
    // returns that name; the object stays as it is. Raises what CopyIniSection raises.
    QString Duplicate() const;
    // Whether the name is not empty and the file exists and has a section of that name.
    static bool ExistsInINI(const QString& iniFileName, const QString& profileName);

    // When the OCR of a document scanned with this profile runs, and from when (`executeAt`; now
    // unless a system task waits for the configured hour). An unknown hour code is treated as
    // oetmDirect with a line in the error log.
    TOcrExecuteTimeMode GetOcrExecuteTime(QDateTime& executeAt) const;
    TOcrExecuteTimeMode GetOcrExecuteTime() const;

    // Writes the example profiles for ScanSnap scanners into scan.ini of the common files folder
    // (a profile that exists only with `allowOverwrite` and the user's yes); true when one was
    // written. Without ScanSnap Manager shows the titled warning about the missing ScanSnap
    // software (with the support article's link when the installation names one) and returns
    // false.
    static bool AddDefaultScanSnapProfiles(bool allowOverwrite);

private:
    void read();

    QString m_iniFileName;
    QString m_profileName;
};

// Copies the section of the INI file under the first free name "Kopie von <base>", "Kopie (2) von
// <base>", ... (base: `baseName`, or the section's name when empty), leaving out the key
// `clearKey` when one is given, and returns the new name. The file is saved also when a write
// failed on the way; the failure is raised afterwards (EIniFileError).
QString CopyIniSection(const QString& iniFileName, const QString& section, const QString& baseName,
                       const QString& clearKey);

}  // namespace zv
