#pragma once

// The decisions of the captured-page list without its widgets: where an added page goes, which
// commands are enabled, the page-info line, the formats the list can be saved in, the duplex
// reorder moves, the rotation angle and new position typed by the user, the frame size after a
// rotation, the open-with command line and where the list keeps its settings.
//
// Thread rule: any thread; nothing is shared.

#include <optional>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "foundation/ixa_types.h"
#include "foundation/res_text.h"
#include "scanning/pages/image_list_item.h"

namespace zv {

ZV_RESTEXT(rsImgNoImage, "Kein Bild");
ZV_RESTEXT(rsImgImage, "Bild");
ZV_RESTEXT(rsImgInfoLine, "%0:s %1:d von %2:d");
ZV_RESTEXT(rsImgInfoFormat, "Format %s, %.0n Byte");
ZV_RESTEXT(rsImgInfoFrame, "%d x %d mm");
ZV_RESTEXT(rsImgInsertPosHint, "Einfügeposition festlegen");
ZV_RESTEXT(rsImgCurrentSetting, "Aktuelle Einstellung: ");
ZV_RESTEXT(rsImgInsertBefore, "Vor der aktuellen einfügen");
ZV_RESTEXT(rsImgInsertBehind, "Hinter der aktuellen einfügen");
ZV_RESTEXT(rsImgInsertLast, "Am Ende anhängen");
ZV_RESTEXT(rsImgInsertReplace, "Grafik ersetzen");
ZV_RESTEXT(rsImgInvalidAngle,
           "Ungültiger Drehwinkel. Geben Sie bitte einen Drehwinkel größer 0 ein, um im Uhrzeigersinn, oder einen "
           "Winkel kleiner 0 ein, um gegen den Uhrzeigersinn zu drehen.");
ZV_RESTEXT(rsImgInvalidNumber, "Geben Sie im Eingabefeld \"%0:s\" bitte eine gültige Zahl zwischen %1:d und %2:d ein.");
ZV_RESTEXT(rsImgRotateCaption, "Grafik drehen");
ZV_RESTEXT(rsImgOcrTest1, "Diese Funktion dient nur Testzwecken.");
ZV_RESTEXT(rsImgOcrTest2, "Sie können sich hiermit das Ergebnis der OCR-Software anzeigen lassen.");
ZV_RESTEXT(rsImgOcrTest3, "Folgender Text wurde aus der aktuellen Grafik extrahiert:");
ZV_RESTEXT(rsImgOcrTest4, "Folgende Wörter werden vom Zevara indexiert,");
ZV_RESTEXT(rsImgOcrTest5, "wenn die Grafik in einem geeigneten Format, wie PDF oder TIFF gespeichert wird:");

// Where added pages go; the ordinals are the menu items' tags.
enum TImgInsertPos { iipBefore, iipBehind, iipLast, iipReplace };

// The insertion position's name as its menu item shows it.
QString InsertPosCaption(TImgInsertPos pos);
// The hint of the insertion-position button: the plain hint, with German texts followed by a
// carriage return and the current setting.
QString InsertPosHint(TImgInsertPos pos, bool germanResources);

// Where one added page goes in a list of `count` pages whose current page is `currIndex` (-1:
// none). With removeCurrent the current page is removed first; `index` is the position in the
// list after that removal, and append tells that the page goes to the end.
struct TInsertTarget {
    int index = 0;
    bool removeCurrent = false;
    bool append = false;
};
TInsertTarget InsertTarget(TImgInsertPos pos, int currIndex, int count);

// The commands whose enabled state depends on the list.
enum class TImageFrameCmd {
    ViewFirst, ViewPrior, ViewNext, ViewLast, ViewLargePreview, Rotate, CorrectSkew, CorrectSkewAll,
    ClipboardPaste, ClipboardCopy, EditImage, ConvertToBW, ConvertToGray, ConvertToColor16, EditUndo,
    DeleteImage, MoveCurrImage, MoveImagesManDuplex, ExecuteTestOCR, AddComment,
};

// What the enabled rules look at.
struct TImageFrameState {
    int count = 0;
    int currIndex = -1;
    bool viewEmpty = true;
    // The loaded image has more than one bit per sample or more than one sample per pixel.
    bool viewNotBilevel = false;
    // The view's image is 24-bit RGB.
    bool viewTrueColour = false;
    bool canUndo = false;
    bool goBDMode = false;
    bool clipboardHasImage = false;
    TOcrSoftware ocrSoftware = ocrNone;
};
bool CommandEnabled(TImageFrameCmd cmd, const TImageFrameState& state);

// The page-info line and its hint (short part, "|", long part).
struct TPageInfo {
    QString line;
    QString hint;
};
// No page: "Kein Bild" and no hint. Otherwise for page index + 1 of count, the format, the byte
// size (thousands separators of the default locale) and the frame in millimetres when there is
// one.
TPageInfo PageInfoTexts(int index, int count, const QString& format, qint64 byteSize, const TRect& frameMM);

// The extension inside a format caption, with its dot ("Bitmaps (*.bmp)" gives ".bmp"); empty for
// an empty caption.
QString ExtFromFilterCaption(const QString& caption);

// The format captions offered for saving, in order, without those the page images cannot write.
QStringList SaveFormatCaptions();
// The extensions of SaveFormatCaptions, without dots.
QStringList SaveFormatExtensions();

// The formats a list of `pageCount` pages can be saved in: the extension list (".pdf.tif.") and
// the captions. With OCR wanted the choices follow the OCR software's valid formats.
void ValidImageFormats(int pageCount, bool ocrActive, TOcrSoftware ocrSoftware, const QString& ocrValidFormats,
                       QString& applFilter, QStringList& formatList);

// The moves (from index, to index) that put a one-sided scanned duplex stack of `count` pages
// into reading order; variant 1 has the backs in scan order, variant 2 reversed. Empty when the
// count is odd or below 4.
std::vector<std::pair<int, int>> DuplexMoves(int count, int variant);

// The typed rotation angle: a whole number other than 0.
std::optional<int> ParseRotationAngle(const QString& text);
// The message for an angle that is none.
QString InvalidAngleMessage(bool germanResources);
// The typed new position (1 to count) as an index.
std::optional<int> ParseNewPosition(const QString& text, int count);

// The page's frame after turning it by the angle: width and height swapped for odd multiples of
// 90 degrees (the angle rounded), unchanged otherwise and for a page without frame.
TRect FrameAfterRotation(const TRect& frameMM, double angle);

// The command line that opens the file with a program: the first "%1" replaced by the file, or
// the trimmed command followed by the file (quoted when it holds blanks).
QString OpenWithCommandLine(const QString& command, const QString& fileName);

// The lines of the OCR test window: with German texts the explanation, the recognised text
// between two rows of 80 "=" and the words the index would take, one a line (the keyword string
// ".w1.w2." split at its dots); with other texts only the recognised text.
QStringList OcrTestLines(const QString& ocrText, const QString& keyWords, bool germanResources);

// The registry key of the list's settings below the components' key.
QString ImageFrameSettingsKey(const QString& parentName, const QString& frameName);

}  // namespace zv
