#pragma once

#include <QColor>
#include <QString>

#include "foundation/res_text.h"

class QPalette;

namespace zv {

ZV_RESTEXT(rserrInvalidColorText, "\"%s\" ist kein gültiger Farbwert.");

// A colour as the program stores it: a 32-bit value whose low three bytes are red, green and
// blue (blue highest), or, with the high byte $FF, a system colour whose low byte names the
// palette role of the desktop.
using TColor = qint32;

inline constexpr TColor clBlack = 0x00000000;
inline constexpr TColor clMaroon = 0x00000080;
inline constexpr TColor clGreen = 0x00008000;
inline constexpr TColor clOlive = 0x00008080;
inline constexpr TColor clNavy = 0x00800000;
inline constexpr TColor clPurple = 0x00800080;
inline constexpr TColor clTeal = 0x00808000;
inline constexpr TColor clGray = 0x00808080;
inline constexpr TColor clSilver = 0x00C0C0C0;
inline constexpr TColor clRed = 0x000000FF;
inline constexpr TColor clLime = 0x0000FF00;
inline constexpr TColor clYellow = 0x0000FFFF;
inline constexpr TColor clBlue = 0x00FF0000;
inline constexpr TColor clFuchsia = 0x00FF00FF;
inline constexpr TColor clAqua = 0x00FFFF00;
inline constexpr TColor clWhite = 0x00FFFFFF;
inline constexpr TColor clMoneyGreen = 0x00C0DCC0;
inline constexpr TColor clSkyBlue = 0x00F0CAA6;
inline constexpr TColor clCream = 0x00F0FBFF;
inline constexpr TColor clMedGray = 0x00A4A0A0;
inline constexpr TColor clScrollBar = TColor(0xFF000000);
inline constexpr TColor clBackground = TColor(0xFF000001);
inline constexpr TColor clActiveCaption = TColor(0xFF000002);
inline constexpr TColor clInactiveCaption = TColor(0xFF000003);
inline constexpr TColor clMenu = TColor(0xFF000004);
inline constexpr TColor clWindow = TColor(0xFF000005);
inline constexpr TColor clWindowFrame = TColor(0xFF000006);
inline constexpr TColor clMenuText = TColor(0xFF000007);
inline constexpr TColor clWindowText = TColor(0xFF000008);
inline constexpr TColor clCaptionText = TColor(0xFF000009);
inline constexpr TColor clActiveBorder = TColor(0xFF00000A);
inline constexpr TColor clInactiveBorder = TColor(0xFF00000B);
inline constexpr TColor clAppWorkSpace = TColor(0xFF00000C);
inline constexpr TColor clHighlight = TColor(0xFF00000D);
inline constexpr TColor clHighlightText = TColor(0xFF00000E);
inline constexpr TColor clBtnFace = TColor(0xFF00000F);
inline constexpr TColor clBtnShadow = TColor(0xFF000010);
inline constexpr TColor clGrayText = TColor(0xFF000011);
inline constexpr TColor clBtnText = TColor(0xFF000012);
inline constexpr TColor clInactiveCaptionText = TColor(0xFF000013);
inline constexpr TColor clBtnHighlight = TColor(0xFF000014);
inline constexpr TColor cl3DDkShadow = TColor(0xFF000015);
inline constexpr TColor cl3DLight = TColor(0xFF000016);
inline constexpr TColor clInfoText = TColor(0xFF000017);
inline constexpr TColor clInfoBk = TColor(0xFF000018);
inline constexpr TColor clHotLight = TColor(0xFF00001A);
inline constexpr TColor clGradientActiveCaption = TColor(0xFF00001B);
inline constexpr TColor clGradientInactiveCaption = TColor(0xFF00001C);
inline constexpr TColor clMenuHighlight = TColor(0xFF00001D);
inline constexpr TColor clMenuBar = TColor(0xFF00001E);
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// The colour text: the colour's identifier ("clRed", "clWindowText") when one stands for it
// (the first of the table), else "$" and eight upper-case hexadecimal digits ("$00C08040").
QString ColorToString(TColor color);

// The colour of a colour text: an identifier in any letter case, a decimal integer or "$" with
// hexadecimal digits. Raises EZeError ""<text>" ist kein gültiger Farbwert." for anything else.
TColor StringToColor(const QString& text);

// The same without raising: false (and `color` untouched) for an unreadable text.
bool TryStringToColor(const QString& text, TColor& color);

// The colour to paint with: system colours through the palette's matching role, clNone and
// clDefault as an invalid QColor (nothing to paint), plain colours as they are.
QColor ColorToQColor(TColor color, const QPalette& palette);

// The plain colour of an opaque QColor (no system colour).
TColor QColorToColor(const QColor& color);

}  // namespace zv
