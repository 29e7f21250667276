#pragma once

// Copying the text layer of one PDF onto the pages of another as invisible text: an outside OCR
// program writes a recognised PDF, and its text is laid over the pages of the archived document,
// which becomes searchable while its pages stay as they were. The source's words are read with
// poppler (with their positions and sizes), the target is drawn on with PoDoFo and written with
// qpdf, compressed, at the end only.
//
// Thread rule: any thread.

#include <optional>

#include <QString>

#include "foundation/res_text.h"
#include "foundation/settings/configuration.h"

namespace zv {

ZV_RESTEXT(rsTextLayerInvalidPageNumber, "ungültige Seitenzahl");

// How the text is turned onto target pages that stand differently from the source's.
struct TTextLayerTurn {
    std::optional<int> textAngle;     // degrees counter-clockwise; none: upright
    std::optional<int> pageRotation;  // set as each target page's rotation (not added); none: kept

    friend bool operator==(const TTextLayerTurn&, const TTextLayerTurn&) = default;
};

// The turn for first pages of these rotations (degrees) and orientations (portrait: the page's
// box higher than wide, before its rotation). With d = target rotation - source rotation and
// k = d / 90 rounded: k odd and different orientations: text angle d; k odd and the same
// orientation: text angle d and page rotation d; k = 0 and different orientations: text angle 90
// and page rotation 90; k even (not 0) and different orientations: text angle d and page rotation
// k * 90 + 90; otherwise neither.
TTextLayerTurn TextLayerTurn(int sourceRotation, bool sourcePortrait, int targetRotation, bool targetPortrait);

// Draws the text of every source page invisibly onto the target's pages from firstPage on
// (below 1 counts as 1) and saves the target. With positions every word of the source is drawn
// (in Helvetica, scaled to fit) so that a reader finds it in the box it had, followed by a blank
// where one followed it; without, a page's whole text is drawn line by line (a line too long for
// the page broken at its right edge) from 20 points right of the left edge and 20 below the top.
// The layer is drawn in the page's own coordinates whatever graphics state the page's content
// leaves behind. With checkRotation the first pages' rotations and orientations decide a turn
// (TextLayerTurn), unless settings.OcrOmniOpt is 0; any value but 0 and 10 keeps the check only
// for a target whose producer is "Zevara (QuickPDF)".
// Raises EZeError "<file> konnte nicht geöffnet werden." naming the source or the target that
// cannot be read (also a first page that cannot be read for the check), "ungültige Seitenzahl"
// when the target has fewer than firstPage + source pages - 1 pages (before anything is drawn),
// and "Fehler beim Speichern in "<target>"." when a page cannot be drawn on (PoDoFo's error to
// the error log) or the target cannot be written. The target is written only at the end, so
// after any failure it stays as it was.
void CopyPdfTextLayer(const QString& sourceFile, const QString& targetFile, bool withPositions, bool checkRotation,
                      int firstPage, const TConfiguration& settings = ConfigurationOrDefaults());

}  // namespace zv
