#pragma once

// The texts and the slot wrapper the scanner frame and the camera frame share.

#include "foundation/exceptions.h"
#include "foundation/res_text.h"

#include <exception>
#include <type_traits>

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

// A slot or event handler whose exception goes to the central error routine, so that none
// leaves a Qt handler or a camera event. The handler takes the signal's arguments, or none.
template <typename F> auto CaughtSlot(F work)
{
    return [work](const auto&... args) {
        try {
            if constexpr (std::is_invocable_v<const F&, decltype(args)...>)
                work(args...);
            else
                work();
        } catch (const std::exception&) {
            ShowCaughtException();
        }
    };
}

} // namespace zv
