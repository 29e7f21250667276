#pragma once

// The decisions of the scanner frame that need no widget: the frame's and each source's stored
// settings, the transfer-mode default of a source, the resolution the user typed, the "DIN A4"
// cut, the scan caption and the question about a low resolution for OCR.
//
// The settings live in the user's settings store (HKEY_CURRENT_USER, or the terminal-server
// file) below ComponentSettingsKey: "FrameTwain" for the frame, "FrameTwain\<source name>" for
// each source.
//
// Thread rule: main thread only.

#include "foundation/res_text.h"

#include <QPoint>
#include <QString>
#include <QStringList>

namespace zv {

ZV_RESTEXT(rsTwainScan, "scannen");
ZV_RESTEXT(rsTwainScanner, "Scanner");
ZV_RESTEXT(rsTwainSelectFmt, "%s wählen");
ZV_RESTEXT(rsTwainShowUI, "Benutzeroberfläche des Scanners öffnen");
ZV_RESTEXT(rsTwainShowUIHint, "Ermöglicht die Einstellung weiterer Scanparameter");
ZV_RESTEXT(rsTwainResolutionDpi, " (&dpi)");
ZV_RESTEXT(rsTwainFeeder, "Einzelblatteinzug");
ZV_RESTEXT(rsTwainFeederHint, "Mit automatischem Dokumenteneinzug scannen");
ZV_RESTEXT(rsTwainAutoFeed, "Autom. einziehen");
ZV_RESTEXT(rsTwainDuplex, "Duplex");
ZV_RESTEXT(rsTwainDuplexHint, "Vorder- und Rückseite scannen");
ZV_RESTEXT(rsTwainPaperFormat, "Papierformat");
ZV_RESTEXT(rsTwainStop, "S&topp");
ZV_RESTEXT(rsTwainStopHint, "Aktuellen Scan abbrechen");
ZV_RESTEXT(rsTwainSignDoc, "Dokument signieren");
ZV_RESTEXT(rsTwainSourceMenuHint, "Lokales Menü öffnen");
ZV_RESTEXT(rsTwainRefresh, "Liste aktualisieren");
ZV_RESTEXT(rsTwainRefreshHint, "Scanner-Liste aktualisieren");
ZV_RESTEXT(rsTwainEnableAll, "Alle &Treiberoptionen aktivieren");
ZV_RESTEXT(rsTwainEnableAllHint, "Auch die Einstellungen zulassen, die laut Treiber nicht möglich sind");
ZV_RESTEXT(rsTwainProperties, "Eigenschaften");
ZV_RESTEXT(rsTwainPropertiesWia, ": WIA Scanner");
ZV_RESTEXT(rsTwainSelectSource, "Wählen Sie bitte die %s.");
ZV_RESTEXT(rsTwainInvalidScanner, "ungültig");
ZV_RESTEXT(rsTwainPaletteText,
    "Scannen mit Farbpaletten wird bei vielen Geräten nicht unterstützt. Verwenden Sie, "
    "insbesondere bei Problemen, besser den Modus \"RGB-Farben\".");
ZV_RESTEXT(rsTwainOcrResolution,
    "Für eine gute OCR-Texterkennung empfehlen wir eine Auflösung von mindestens 300dpi.");
ZV_RESTEXT(rsTwainGoOn, "Möchten Sie trotzdem fortfahren?");

// The names of the two switchable messages of a scan.
inline constexpr char kTwainPaletteMessage[] = "ScanWarningColorPalette";
inline constexpr char kTwainOcrMessage[] = "InfoBestScanOptionsForOCR";

// The frame's own key "FrameTwain".
struct TTwainFrameKey {
    QString SourceName;
    bool OcrActive = true;
    bool ProtectDoc = false;
    bool EnableAllOptions = false;
};

// One source's key. The ".Enabled" values and the resolution list are written for every source
// and never read back.
struct TTwainSourceSettings {
    bool ShowTwainUIEnabled = true;
    bool ShowTwainUI = false;
    QStringList ResolutionItems;
    int ResolutionItemIndex = 0;
    QString ResolutionText = QStringLiteral("300");
    bool PixelTypeEnabled = true;
    int PixelTypeItemIndex = 0;
    bool FeederEnabledEnabled = true;
    bool FeederEnabledChecked = true;
    bool AutoFeedEnabled = true;
    bool AutoFeedChecked = true;
    bool DuplexEnabled = true;
    bool DuplexChecked = true;
    int FrameItemIndex = 0;
    int TransferMode = 1; // 2 memory, 1 native
    bool ShowProgressbar = true;
    // Which of the last two are written: with a page list, and for a TWAIN scanner.
    bool WriteTransferMode = true;
    bool WriteShowProgressbar = true;
};

// ComponentSettingsKey + "FrameTwain", with "\" + the source name when one is given.
QString TwainFrameKeyName(const QString& sourceName = {});

// Reads the frame's key read-only; `ocrDefault` is OcrActive's value when missing. Returns false
// (and the defaults) when the key cannot be read.
bool ReadTwainFrameKey(TTwainFrameKey& key, bool ocrDefault);
// Writes the frame's key, creating it; raises what the settings store raises.
void WriteTwainFrameKey(const TTwainFrameKey& key);

// 2 (memory) when the source name holds "fujitsu fi-" or "Brother MFC" in any case, else 1.
int DefaultTwainTransferMode(const QString& sourceName);

// Reads the source's key read-only into `settings`, whose members hold the defaults of what is
// missing (ShowTwainUI's default and the paper-format index are the caller's; TransferMode's
// default is DefaultTwainTransferMode). False, with `settings` untouched, for an empty name or a
// key that does not exist.
bool ReadTwainSourceSettings(const QString& sourceName, TTwainSourceSettings& settings);
// Writes every value of the source's key, creating it; nothing for an empty name.
void WriteTwainSourceSettings(const QString& sourceName, const TTwainSourceSettings& settings);

// The resolution the user typed: a whole number of 1 or more, else -1 (the text is then to be
// cleared and no resolution set).
int ParseTwainResolution(const QString& text);

// The cut of "DIN A4" at the driver's resolution: (round(x / 25.4 × 210), round(y / 25.4 × 297))
// when both are above 0, else (-1, -1).
QPoint DinA4AutoCut(double xRes, double yRes);

// "Scannen", with "  [" + the shortcut text + "]" when there is one, and "..." when the
// device's dialog is to be shown.
QString TwainScanCaption(const QString& shortcutText, bool showUI);

// Whether the OCR question comes before a scan: OCR ticked, not yet answered in this showing,
// and a resolution text that reads as 299 or below (a text that reads as no number counts as
// 1000, an empty text asks nothing).
bool TwainOcrQuestionDue(bool ocrTicked, bool ocrWarning, const QString& resolutionText);

} // namespace zv
