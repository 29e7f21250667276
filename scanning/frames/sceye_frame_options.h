#pragma once

// The decisions of the camera frame that need no widget: "FrameSceye.ini" in the user settings
// folder (section "Options"), the values passed to the camera, the capture file, the page frame
// of a captured picture, the camera type lines and the camera's manual.
//
// Thread rule: main thread only.

#include "scanning/pages/image_list_item.h"

#include <QString>

namespace zv {

// The frame's stored options: list positions and check boxes.
struct TSceyeOptions {
    int DpiIndex = -1; // "100 dpi", "200 dpi", "300 dpi", "400 dpi"; -1 none chosen
    int ColorModeIndex = 0; // "Schwarz/Weiß", "Graustufen", "Farbe (24bit)"
    int JpegQualityIndex = 9; // "10 %" .. "100 %"
    int OptimizeIndex = 0; // "<keine Optimierung>", "Textfilter", "Kontrastanhebung", "Weichzeichner"
    bool AutoCut = true;
    bool DynWhiteComp = false;
    bool Laser = true;
    bool LED = false;
    bool LaserLedAutoOff = true;
    bool OcrActive = true;
    bool ProtectDoc = false;
    bool Animation = true;
};

// The user settings folder + "FrameSceye.ini"; empty without a configuration.
QString SceyeOptionsFileName();
// Reads the file's values over `options` (which hold the defaults of what is missing).
void ReadSceyeOptions(const QString& fileName, TSceyeOptions& options);
// Writes all twelve values; raises EZeError naming the file when it cannot be written.
void WriteSceyeOptions(const QString& fileName, const TSceyeOptions& options);

// The resolution of a list text ("300 dpi"); 300 when it does not read.
int SceyeDpiFromText(const QString& text);
// 3 - the colour list's index: "Schwarz/Weiß" 3, "Graustufen" 2, "Farbe (24bit)" 1.
int SceyeColorMode(int colorModeIndex);
// Sets the bit (0..30) in the mask; raises EZeError "Interner Fehler.: SetBitL" for another.
void SetMaskBit(int& mask, int bit);
// The save parameter: the JPEG quality percentage of the text ("80 %") divided by 10, bit 4 for
// the white balance, bit 7, 6 or 5 for the optimisations 1, 2 and 3. Raises the conversion error
// of a quality text that is no number.
int SceyeSaveAddParam(const QString& jpegQualityText, bool dynWhiteComp, int optimizeIndex);
// The animation value: 2 when on, else 1.
inline int SceyeAnimationValue(bool on)
{
    return on ? 2 : 1;
}

// The capture file in the program's temporary folder: "sceye.tif" for colour mode 3 (black and
// white), else "sceye.jpg".
QString SceyeCaptureFileName(int colorMode);

// The page frame in millimetres of a picture at the resolution: its size snapped to a standard
// paper size within 3 %, from (0, 0).
TRect SceyePageFrame(int widthPixels, int heightPixels, int dpi);

// The type line of the camera information: the known types with their description, else the
// number.
QString SceyeTypeLine(int type);

// The camera's manual, or empty; the main window's GetSceyeManualFileName asks this. First the
// program-files folder's "Silvercreations/sceye2/manual/" + "German.pdf" (German texts) or
// "English.pdf"; else "Handbuch/" + the first "Handbuch-sceye*.pdf" beside the folder of the
// user's registry value "\Software\Silvercreations\sceye\Path" "History".
QString FindSceyeManualFileName();

} // namespace zv
