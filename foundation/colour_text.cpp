/*
 * Converts 32-bit colour values to and from text and QColor. A value holds red in its lowest byte,
 * then green, then blue; a top byte of 0xFF marks a system colour, which is looked up in a palette
 * instead. One identifier table serves both writing and reading, so a written name reads back as
 * the same value, and values without a name are written in hexadecimal.
 */
#include "foundation/colour_text.h"

#include <array>

#include <QPalette>

#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {
namespace {

// An array length above the number of entries would leave elements with a null name, which the
// loops over the table would still visit.
struct ColorIdent {
    TColor value;
    const char* name;
};

// Order matters: writing takes the first identifier of a value.
constexpr std::array<ColorIdent, 52> kColorIdents{{
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
}};

// Links a system colour to the palette entry that stands for it. Several colours share an entry,
// so the mapping cannot be reversed.
struct SystemRole {
    TColor color;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The desktop's palette roles that come closest to the system colours.
constexpr std::array<SystemRole, 31> kSystemRoles{{
    {clScrollBar, QPalette::Active, QPalette::Button},
    {clBackground, QPalette::Active, QPalette::Window},
    {clActiveCaption, QPalette::Active, QPalette::Highlight},
    {clInactiveCaption, QPalette::Inactive, QPalette::Highlight},
    {clMenu, QPalette::Active, QPalette::Window},
    {clWindow, QPalette::Active, QPalette::Base},
    {clWindowFrame, QPalette::Active, QPalette::Shadow},
    {clMenuText, QPalette::Active, QPalette::WindowText},
    {clWindowText, QPalette::Active, QPalette::Text},
    {clCaptionText, QPalette::Active, QPalette::HighlightedText},
    {clActiveBorder, QPalette::Active, QPalette::Window},
    {clInactiveBorder, QPalette::Inactive, QPalette::Window},
    {clAppWorkSpace, QPalette::Active, QPalette::Dark},
    {clHighlight, QPalette::Active, QPalette::Highlight},
    {clHighlightText, QPalette::Active, QPalette::HighlightedText},
    {clBtnFace, QPalette::Active, QPalette::Button},
    {clBtnShadow, QPalette::Active, QPalette::Dark},
    {clGrayText, QPalette::Disabled, QPalette::Text},
    {clBtnText, QPalette::Active, QPalette::ButtonText},
    {clInactiveCaptionText, QPalette::Inactive, QPalette::HighlightedText},
    {clBtnHighlight, QPalette::Active, QPalette::Light},
    {cl3DDkShadow, QPalette::Active, QPalette::Shadow},
    {cl3DLight, QPalette::Active, QPalette::Midlight},
    {clInfoText, QPalette::Active, QPalette::ToolTipText},
    {clInfoBk, QPalette::Active, QPalette::ToolTipBase},
    {TColor(0xFF000019), QPalette::Active, QPalette::Button},
    {clHotLight, QPalette::Active, QPalette::Link},
    {clGradientActiveCaption, QPalette::Active, QPalette::Highlight},
    {clGradientInactiveCaption, QPalette::Inactive, QPalette::Highlight},
    {clMenuHighlight, QPalette::Active, QPalette::Highlight},
    {clMenuBar, QPalette::Active, QPalette::Window},
}};

}  // namespace

// A value without a name becomes "$" and eight upper-case hex digits: red 0x12, green 0x34 and
// blue 0x56 form 0x00563412 and give "$00563412".
QString ColorToString(TColor color)
{
    for (const ColorIdent& ident : kColorIdents) {
        if (ident.value == color)
            return QString::fromLatin1(ident.name);
    }
    // The unsigned cast keeps a minus sign out of the digits.
    return u'$' + QStringLiteral("%1").arg(quint32(color), 8, 16, QLatin1Char('0')).toUpper();
}

// Tries an identifier, then "$" with hex digits, then a decimal number; surrounding blanks and the
// case of letters do not matter. `color` is written only on success, so a caller's default
// survives a failure.
bool TryStringToColor(const QString& text, TColor& color)
{
    const QString s = text.trimmed();
    for (const ColorIdent& ident : kColorIdents) {
        if (s.compare(QLatin1String(ident.name), Qt::CaseInsensitive) == 0) {
            color = ident.value;
            return true;
        }
    }
    bool ok = false;
    if (s.startsWith(u'$')) {
        const QString digits = s.mid(1);
        // Eight digits at most: a longer value does not fit the 32 bits of a colour.
        if (digits.isEmpty() || digits.size() > 8)
            return false;
        // Short forms count from the low end: "$FF" is 255, pure red.
        const quint32 value = digits.toUInt(&ok, 16);
        if (!ok)
            return false;
        color = TColor(value);
        return true;
    }
    // Negative numbers are accepted; empty text and values beyond the int range fail here.
    const int value = s.toInt(&ok, 10);
    if (!ok)
        return false;
    color = value;
    return true;
}

TColor StringToColor(const QString& text)
{
    // This starting value never reaches the caller, since a failed parse throws. The message is
    // given the text as it came, blanks included.
    TColor color = clBlack;
    if (!TryStringToColor(text, color))
        throw EZeError(SafeFormat(LoadResString(rserrInvalidColorText), {text}));
    return color;
}

QColor ColorToQColor(TColor color, const QPalette& palette)
{
    // The result is an invalid QColor, which callers can tell by isValid(). Without this test the
    // two values would turn into a real colour.
    if (color == clNone || color == clDefault)
        return {};
    if ((quint32(color) & 0xFF000000u) == 0xFF000000u) {
        for (const SystemRole& role : kSystemRoles) {
            if (role.color == color)
                return palette.color(role.group, role.role);
        }
        // A system colour without a row in kSystemRoles falls back to the window background.
        return palette.color(QPalette::Active, QPalette::Window);
    }
    // The top byte is ignored from here on: 0x00563412 gives red 18, green 52, blue 86.
    const quint32 value = quint32(color);
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// Alpha is dropped and an invalid QColor gives 0, so neither clNone nor a system colour survives
// the way through QColor and back.
TColor QColorToColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return TColor(quint32(rgb.red()) | (quint32(rgb.green()) << 8) | (quint32(rgb.blue()) << 16));
}

}  // namespace zv
