#pragma once

// The texts the scanner frame and the camera frame share.

#include "foundation/res_text.h"


namespace zv {

ZV_RESTEXT(rsScanFrameResolution, "Auflösung");
ZV_RESTEXT(rsScanFrameMode, "Modus");
ZV_RESTEXT(rsScanFrameColorMode, "Farbmodus");
ZV_RESTEXT(rsScanFrameFullText, "Volltextsuche ermöglichen");
ZV_RESTEXT(rsScanFrameOcrHint, "OCR-Texterkennung");
ZV_RESTEXT(rsScanFrameEncrypt, "Verschlüsseln");
ZV_RESTEXT(rsScanFrameProtectHint, "Revisionssichere Archivierung");
ZV_RESTEXT(rsScanFrameProtectHint2, "Diese Funktion kann nicht rückgängig gemacht werden.");
ZV_RESTEXT(rsScanFrameProgressHint, "Scan- und OCR-Fortschritt");
ZV_RESTEXT(rsScanFrameInfo, "Scanner-Information");
ZV_RESTEXT(rsScanFrameScanHint, "Bild jetzt holen");

// The error of a frame used without its page list.
inline constexpr char kNoPageListError[] = ": FFrameImageEdit not assigned";

} // namespace zv
