#pragma once

// The rules of the scan profile editor, without widgets: the lists it offers (image formats,
// shortcuts, computers, archives), which controls a scanner's capabilities enable, the control
// states that follow a change, the shortcut keys and their clashes, the automatic hint, the
// values the controls show for a profile and what OK writes back.
//
// Thread rule: main thread only.

#include "foundation/res_text.h"
#include "options/profile_editor_common.h"
#include "scanning/scanners/custom_scanner.h"
#include "scanning/scanners/scan_profile.h"

#include <QKeyCombination>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace zv {

ZV_RESTEXT(rsScanProfPage, "Seite");
ZV_RESTEXT(rsScanProfPages, "Seiten");
ZV_RESTEXT(rsScanProfManualSplit, "manuelle Stapeltrennung");
ZV_RESTEXT(rsScanProfBarcodeSplit, "Barcode-Trennung");
ZV_RESTEXT(rsScanProfWholeStack, "ganzer Stapel");
ZV_RESTEXT(rsScanProfNotPossible, "nicht möglich");
ZV_RESTEXT(rsScanProfShortCutTaken, "\"%0:s\" ist in \"%1:s\" bereits vorhanden.");
ZV_RESTEXT(rsScanProfMainWindow, "Hauptfenster");
ZV_RESTEXT(rsScanProfOcrResolution,
    "Für eine gute OCR-Texterkennung empfehlen wir eine Auflösung von mindestens 300dpi.");
ZV_RESTEXT(rsScanProfContinueQuestion, "Möchten Sie trotzdem fortfahren?");
ZV_RESTEXT(rsScanProfOverwrite, "Überschreiben?");

// The name under which the low-resolution question can be switched off.
inline constexpr char kScanProfOcrInfoName[] = "InfoBestScanOptionsForOCR";
// The per-user file, section and key of the switch that enables every scanner option.
inline constexpr char kFrameTwainIniName[] = "FrameTwain.ini";
inline constexpr char kFrameTwainSection[] = "Options";
inline constexpr char kFrameTwainEnableAll[] = "EnableAllOptions";
// The menu image list's entry that ScanSnap sources get (image 95).
inline constexpr int kScanSnapMenuImageEntry = 96;

// The image formats offered, in order: the save formats that the page images can write.
QStringList ScanImageFormatItems();
// The entry whose bracketed extension equals the stored one (with its dot, without case); -1
// when none does.
int ScanImageFormatIndex(const QStringList& items, const QString& imageFormat);

// The text of a key combination as the profiles store it: "Umsch+", "Strg+", "Alt+" in this
// order before the key's name ("Strg+Alt+0", "Umsch+Strg+F5"); empty for no key.
QString ScanShortCutText(QKeyCombination key);
// The 30 entries of the shortcut list: Ctrl+0 to Ctrl+9, Ctrl+Alt+0 to Ctrl+Alt+9, Shift+Ctrl+0
// to Shift+Ctrl+9.
QStringList ScanShortCutItems();

// The key a press in the shortcut field stands for. A digit of the main block held with Shift
// arrives as the character the layout puts on it ("!" for 1, "=" for 0 on a German keyboard);
// its position, the keyboard's own code (10 to 19 for the digit row 1 to 0 under X11 and
// Wayland), then gives the digit, so that Shift+Ctrl+1 is the list's entry and clashes are
// tested against the digit.
QKeyCombination ScanShortCutKeyOf(QKeyCombination key, quint32 nativeScanCode);

// What a key press in the shortcut field does.
enum class TShortCutKeyAction { Clear, Ignore, Test };
TShortCutKeyAction ScanShortCutKeyAction(QKeyCombination key);

// A command of the main window as the clash test sees it.
struct TShortCutOwner {
    QString caption; // without accelerator
    QList<QKeySequence> shortcuts; // the shortcut and the secondary ones
};
// The caption of what already uses the key: the first command with it among its shortcuts, or
// "Hauptfenster" for Shift+Ctrl+B; nothing when the key is free.
std::optional<QString> ScanShortCutOwner(QKeyCombination key, const std::vector<TShortCutOwner>& owners);

// The controls that a scanner's capabilities enable; `flags` are the profile's capability flags
// (read from the profile, or the scanner's after an activation).
struct TScanCapabilityStates {
    bool feederEnabled = false;
    bool autoFeedEnabled = false;
    bool duplexEnabled = false;
    bool pixelTypeEnabled = false;
    bool progressEnabled = false; // the driver's progress box (TWAIN only)
    bool stackScanEnabled = false;
};
TScanCapabilityStates ScanCapabilityStates(const TScannerSettings& flags, bool enableAll, TScannerType type);

// What decides the states that follow every change.
struct TScanPropertyInput {
    QString name;
    bool docTypeSelected = false;
    bool docTypeOwnsPdf = false;
    bool sourceSelected = false;
    bool scanSnap = false;
    bool correctSkew = false;
    bool stackComplete = true;
};
struct TScanPropertyStates {
    bool imageFormatVisible = false;
    bool protectPdfEnabled = false; // unchecked when disabled
    bool correctSkewFastEnabled = false;
    bool okEnabled = false;
};
TScanPropertyStates ScanPropertyStates(const TScanPropertyInput& input);

// Whether black-and-white conversion is offered for the pixel type (its colour class is grey or
// colour); false for -1, no colour mode chosen.
bool ScanConvertToBWAllowed(int pixelType, TScannerType type);

// The menu image entry after a source change: ScanSnap sources without an image get entry 96,
// other sources lose that entry.
int ScanMenuImageEntryAfterSourceChange(int entry, bool scanSnap);

// Whether OK first asks about the resolution: a TWAIN or WIA scanner, OCR on and a resolution
// text that is not empty and, as a whole number (anything else counting as 1000), below 300.
bool ScanOcrResolutionTooLow(std::optional<TScannerType> type, bool ocr, const QString& resolutionText);
// The resolution as OK stores it: the text as a number, -1 when it is none.
double ScanResolutionOfText(const QString& text);

// The document type list: each type with what it owns of the extensions the editor asks about.
struct TScanDocType {
    QString name;
    bool ownsPdf = false;
    bool ownsJpg = false;
};
struct TScanDocTypes {
    std::vector<TScanDocType> types;
    QString pdfType; // the type registered for "pdf"; empty when none
    QStringList Names() const;
    const TScanDocType* Find(const QString& name) const;
};

// The ScanSnap save format: 1 for a type owning "pdf", 2 for one owning "jpg", else 1.
int ScanSnapFormatOf(const TScanDocType* type);

// What the stack settings give the automatic hint.
struct TScanHintInput {
    QString source;
    bool scanSnap = false;
    TStackScan stackMode = stscNone; // stscNone: splitting unchecked
    int pageCount = 0;
    QString paperText;
    QString pixelTypeText;
    QString resolutionText;
    bool showUI = false;
    bool duplex = false;
    bool autoRotate = false;
    bool protectPdf = false; // enabled and checked
    QString protectPdfCaption;
    bool ocr = false;
    QString docType;
};
// "[automatisch]" followed by the parts of the profile, joined as the hint shows them.
QString ScanAutomaticHint(const TScanHintInput& input);

// The deskew boxes of a stored value, and the value of the boxes.
struct TScanSkewBoxes {
    bool correctSkew = false;
    bool fast = true;
};
TScanSkewBoxes ScanSkewBoxesOf(int correctSkew);
int ScanCorrectSkewOf(bool correctSkew, bool fast);

// What the controls hold that are not tied to the scanner.
struct TScanProfileValues {
    QString hint;
    int menuImageEntry = 0; // 0: the empty entry
    QString shortCut;
    bool protectPdf = false;
    bool executeOcr = true;
    bool showDlg = true;
    bool convertToBW = false;
    TScanSkewBoxes skew;
    QString usersText;
    QString computerText;
    QString archiveText;
    QString macroBeforeAppend;
    QString macroAfterAppend;
    QString macroBeforePost;
    QString macroAfterPost;
    QString docType;
    int imageFormatIndex = -1;
};
// The controls' values for the profile; an automatic hint shows as empty, the document type is
// the default value "applname" or else `pdfType`.
TScanProfileValues ScanProfileValuesOf(
    const TScanProfile& profile, const QStringList& imageFormats, const QString& pdfType);

// What the scanner panel holds when OK is pressed.
struct TScanScannerValues {
    std::optional<TScannerType> type; // none: no scanner is active
    bool showUI = false;
    bool showProgress = false;
    QString resolutionText;
    std::optional<int> pixelType; // the scanner's pixel type at the chosen colour mode entry
    int keptPixelType = -1; // stored when no colour mode is chosen: the profile's, -1 for none
    bool feederEnabled = false;
    bool autoFeed = false;
    bool duplex = false;
    bool xferMemory = false;
    QString frameCaption;
    std::optional<int> resolutionFS; // the ScanSnap resolution at the chosen entry
    int imageFrameFS = 0;
    bool autoRotate = false;
    bool continueScan = false;
};

// Writes steps 4 to 12 of OK into the profile: the source, the scanner settings, menu image,
// shortcut, switches, deskew, users, computer, archive, image format (kept as it was when no
// entry is chosen) and ScanSnap format. The stack frame and the field values are written apart.
void ApplyScanProfileValues(const QString& sourceText, const TScanScannerValues& scanner,
    const TScanProfileValues& values, const QStringList& imageFormats, const TScanDocType* docType,
    TScanProfile& profile);

// The pages of the editor and the help topic on each.
enum class TScanProfilePage { General, Scanner, Validity, StackScan, DefaultFields, Macros };
int ScanProfileHelpContext(TScanProfilePage page);
inline constexpr int kScanProfHelpMacro = 20201;
inline constexpr int kScanProfHelpNoScanner = 11506;

} // namespace zv
