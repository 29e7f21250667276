#pragma once

// The text inside a rectangle of one PDF page, read with poppler, for capturing a field value
// from a fixed zone of a form or letter; on request the rectangle is shown to the user on a
// temporary copy of the page, so that a macro author can check the zone.
//
// A rectangle is Left, Top, Right, Bottom with the vertical values measured upwards from the
// bottom edge of the page (Top above Bottom), in the unit `relative`: 0 (or 1) points of the page,
// 100 percent and 10000 per ten thousand of the page's width (Left, Right) and height (Top,
// Bottom), converted to points against the page's size cut to whole points.
//
// Thread rule: PdfTextInRect and PdfTextFromRect without the check on any thread; the check
// display and the parameter readers (which may show it) on the main thread only.

#include <functional>

#include <QString>
#include <QStringList>

#include "foundation/res_text.h"
#include "scanning/pages/image_list_item.h"

namespace Poppler {
class Page;
}

namespace zv {

ZV_RESTEXT(rsTextRectCheckText,
           "Prüfen Sie bitte den markierten Ausschnitt in der temporären PDF und schließen Sie diese wieder. "
           "Die Datei wird nach Klick auf OK gelöscht.");
ZV_RESTEXT(rsTextRectCheckDetail, "Erkannter Text");

// The help topic of the check message.
inline constexpr int kTextRectCheckHelpContext = 20434;
// The name of the check copy in the work folder (made unique).
inline constexpr char kTextRectCheckFileName[] = "PdfGetTextFromRect.pdf";

// The units of a rectangle.
inline constexpr int kRectPoints = 0;
inline constexpr int kRectPercent = 100;
inline constexpr int kRectPerTenThousand = 10000;

// The text inside the rectangle on the page, trimmed of blanks and line ends at both ends;
// empty when the rectangle holds none.
QString PdfTextInRect(const Poppler::Page& page, const TRect& rect, int relative);

// Opens the file (no password), reads the text inside the rectangle on `page` (from 1; a
// negative page counts from the end, -1 the last) and closes it; with showCheck the check
// display follows (ShowTextRectCheck with the page found and the rectangle as given). Empty for a
// file that cannot be opened and a page it lacks (no check display then), and for a rectangle
// without text. Raises nothing but what the check display raises.
QString PdfTextFromRect(const QString& fileName, int page, const TRect& rect, int relative, bool showCheck);

// The check display: copies the page (from 1) of the file into "PdfGetTextFromRect.pdf" in the
// work folder (made unique), draws the rectangle's outline on it in red, 1.1 points wide, opens
// the copy with the desktop's default program (a failure shown), shows the message titled
// "Makro" with the text as its expandable detail "Erkannter Text" (OK and Help, topic 20434) and
// deletes the copy when the message is closed. A page that cannot be copied leaves no copy to
// open (the desktop's failure is shown) and the message shows all the same; an outline that
// cannot be drawn writes "<copy> konnte nicht gespeichert werden." to the error log. Raises EZeError when
// no unique name fits the work folder.
void ShowTextRectCheck(const QString& fileName, const QString& text, int page, int relative, const TRect& rect);

// What a macro command's parameter list asks of a rectangle reader.
struct TTextFromRectCall {
    QString fileName;
    int page = 0;
    TRect rect;
    int relative = kRectPoints;
    bool showCheck = false;
};

// The text a rectangle reader (poppler's, Acrobat's) gives for one call.
using TTextFromRectReader = std::function<QString(const TTextFromRectCall&)>;

// Reads the parameter list of the rectangle macro commands and returns the reader's text. Item 0
// is the command; 1 the file; 2 the page, or "StackScanPage" (any case) for the page the running
// stack split tests (StackScanPageNo); 3 left; 4 right; 5 bottom; 6 top; 7 the unit: beginning
// with "1" percent, with "2" per ten thousand, anything else points; with exactly nine
// parameters every occurrence of item 8 in the text is replaced by item 9, letter case ignored;
// a tenth parameter "1" asks for the check display (and no replacement is made). Raises EZeError
// "'<item>' ist kein gültiger Integerwert" for a page or edge that is no number and "Listenindex
// überschreitet das Maximum (<index>)." for a missing item; the reader's errors pass on.
QString TextFromRectByParams(const QStringList& params, const TTextFromRectReader& reader);

// The macro command's form of PdfTextFromRect (TextFromRectByParams over it).
QString PdfTextFromRectParams(const QStringList& params);

}  // namespace zv
