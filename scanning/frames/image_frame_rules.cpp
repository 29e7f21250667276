/*
 * Turns plain values such as page counts, indexes, formats and typed text into decisions and
 * display texts, and leaves acting on them to the caller. The functions share only a constant
 * format table and hold no state between calls, so they can be called in any order. That table
 * passes through one filter before it reaches the save captions and extensions, which keeps the
 * two lists parallel, and ValidImageFormats relies on this. Functions that return a list of steps
 * or a target describe positions in the list as it stands when that step is carried out.
 */
#include "scanning/frames/image_frame_rules.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/files/file_paths.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "scanning/pages/image_io.h"

namespace zv {

namespace {

// A save choice. ExtFromFilterCaption can read the extension back out of the caption, so the mask
// in brackets has to name the same extension as ext, which is lower case and has no dot.
struct TSaveFormat {
    const char* caption;
    const char* ext;
};

// Every format the list was ever offered in, in the order the save dialog lists them.
constexpr std::array<TSaveFormat, 19> kSaveFormats{{
    {"Portable Network Graphic (*.png)", "png"},
    {"JPEG-Grafikdatei (*.jpg)", "jpg"},
    {"JPEG-Grafikdatei (*.jpeg)", "jpeg"},
    {"Bitmaps (*.bmp)", "bmp"},
    {"TIFF-Datei (*.tif)", "tif"},
    {"TIFF-Datei (*.tiff)", "tiff"},
    {"Encapsulated postscript (*.eps)", "eps"},
    {"ZSoft PC Paintbrush (*.pcc)", "pcc"},
    {"ZSoft PC Paintbrush (*.pcx)", "pcx"},
    {"Mehrseitige PCX (*.dcx)", "dcx"},
    {"Truevision Targa (*.afi)", "afi"},
    {"Truevision Vista (*.vst)", "vst"},
    {"Truevision Targa (*.tga)", "tga"},
    {"Portable Bitmap (*.pbm)", "pbm"},
    {"Portable Greymap (*.pgm)", "pgm"},
    {"Portable Pixelmap (*.ppm)", "ppm"},
    {"Metadatei (*.wmf)", "wmf"},
    {"Erweiterte Metadatei (*.emf)", "emf"},
    {"Symbol (*.ico)", "ico"},
}};

// Plain substring search: callers put a dot on both sides of the extension, otherwise "tif" would
// also be found in ".tiff.".
bool containsNoCase(const QString& list, const QString& part)
{
    return list.contains(part, Qt::CaseInsensitive);
}

}  // namespace

QString InsertPosCaption(TImgInsertPos pos)
{
    switch (pos) {
    case iipBefore:
        return LoadResString(rsImgInsertBefore);
    case iipBehind:
        return LoadResString(rsImgInsertBehind);
    case iipLast:
        return LoadResString(rsImgInsertLast);
    case iipReplace:
        return LoadResString(rsImgInsertReplace);
    }
    return {};
}

QString InsertPosHint(TImgInsertPos pos, bool germanResources)
{
    QString hint = LoadResString(rsImgInsertPosHint);
    if (germanResources)
        hint += QLatin1Char('\r') + LoadResString(rsImgCurrentSetting) + InsertPosCaption(pos);
    return hint;
}

TInsertTarget InsertTarget(TImgInsertPos pos, int currIndex, int count)
{
    TInsertTarget target;
    switch (pos) {
    case iipBefore:
        // Without a current page (-1) the new page goes to the front.
        target.index = std::max(currIndex, 0);
        break;
    case iipBehind:
        target.index = currIndex + 1;
        break;
    case iipLast:
        target.index = count;
        break;
    case iipReplace:
        target.index = std::max(currIndex, 0);
        // With nothing current there is no page to replace, so the new page is only inserted at
        // index 0.
        target.removeCurrent = count > 0 && currIndex >= 0;
        break;
    }
    // Positions are judged against the list after the removal. Replacing page index 2 of 3 leaves
    // 2 pages, and index 2 is then past the last one, so the page is appended; replacing index 1
    // leaves the target at 1, an ordinary insertion.
    const int remaining = count - (target.removeCurrent ? 1 : 0);
    if (remaining == 0 || target.index > remaining - 1) {
        target.append = true;
        target.index = remaining;
    }
    return target;
}

bool CommandEnabled(TImageFrameCmd cmd, const TImageFrameState& s)
{
    const bool hasPage = s.count > 0;
    switch (cmd) {
    case TImageFrameCmd::ViewFirst:
    case TImageFrameCmd::ViewPrior:
        return hasPage && s.currIndex > 0;
    case TImageFrameCmd::ViewNext:
    case TImageFrameCmd::ViewLast:
        // Also covers the empty list: with index -1 and count 0 the test is 0 < 0.
        return s.currIndex + 1 < s.count;
    case TImageFrameCmd::ViewLargePreview:
    case TImageFrameCmd::Rotate:
    case TImageFrameCmd::CorrectSkew:
    case TImageFrameCmd::ClipboardCopy:
    case TImageFrameCmd::DeleteImage:
    case TImageFrameCmd::AddComment:
        return hasPage;
    case TImageFrameCmd::CorrectSkewAll:
    case TImageFrameCmd::MoveCurrImage:
        return s.count >= 2;
    case TImageFrameCmd::ClipboardPaste:
        return s.clipboardHasImage;
    case TImageFrameCmd::EditImage:
        return hasPage && !s.goBDMode;
    case TImageFrameCmd::ConvertToBW:
    case TImageFrameCmd::ConvertToGray:
        return hasPage && !s.viewEmpty && s.viewNotBilevel;
    case TImageFrameCmd::ConvertToColor16:
        return hasPage && !s.viewEmpty && s.viewTrueColour;
    case TImageFrameCmd::EditUndo:
        return s.canUndo;
    case TImageFrameCmd::MoveImagesManDuplex:
        // The same condition under which DuplexMoves returns moves; change both together.
        return s.count >= 4 && s.count % 2 == 0;
    case TImageFrameCmd::ExecuteTestOCR:
        // The test needs one of these engines; other values, among them ocrNone and ocrScan2Pdf,
        // keep the command disabled even with a page.
        switch (s.ocrSoftware) {
        case ocrTransym:
        case ocrWinRT:
        case ocrTesseract:
        case ocrOmniPage:
        case ocrAzure:
            return hasPage;
        default:
            return false;
        }
    }
    return false;
}

TPageInfo PageInfoTexts(int index, int count, const QString& format, qint64 byteSize, const TRect& frameMM)
{
    if (count <= 0 || index < 0)
        return {LoadResString(rsImgNoImage), {}};
    const QString line = SafeFormat(LoadResString(rsImgInfoLine), {LoadResString(rsImgImage), index + 1, count});
    // The byte size is passed as a double because the %n placeholder takes a floating-point value.
    const QString size = SafeFormat(LoadResString(rsImgInfoFormat), {format, double(byteSize)});
    QString frame;
    if (frameMM != kNoImageFrame)
        frame = SafeFormat(LoadResString(rsImgInfoFrame), {frameMM.Right - frameMM.Left, frameMM.Bottom - frameMM.Top});
    // The short part keeps its second line break even when the frame is empty, whereas the long
    // part adds the frame and its comma only when there is one.
    QString hint = line + QLatin1Char('\n') + size + QLatin1Char('\n') + frame + QLatin1Char('|') + line +
                   QStringLiteral(", ") + size;
    if (!frame.isEmpty())
        hint += QStringLiteral(", ") + frame;
    return {line, hint};
}

QString ExtFromFilterCaption(const QString& caption)
{
    if (caption.isEmpty())
        return {};
    QString ext = caption;
    const qsizetype open = ext.indexOf(QStringLiteral("(*"));
    if (open >= 0)
        ext.remove(0, open + 2);
    // Searched only after the front part is gone, so a closing bracket earlier in the caption does
    // no harm. A caption without "(*" is kept from its start.
    const qsizetype close = ext.indexOf(QLatin1Char(')'));
    if (close >= 0)
        ext.truncate(close);
    return ext;
}

namespace {

// The offered formats the page images can write, in order.
std::vector<const TSaveFormat*> writableFormats()
{
    // The pointers stay valid because they refer to the constant table, not to copies.
    std::vector<const TSaveFormat*> formats;
    for (const TSaveFormat& f : kSaveFormats)
        if (IsWritableImageFormat(QString::fromLatin1(f.ext)))
            formats.push_back(&f);
    return formats;
}

}  // namespace

QStringList SaveFormatCaptions()
{
    QStringList captions;
    for (const TSaveFormat* f : writableFormats())
        captions << QString::fromUtf8(f->caption);
    return captions;
}

QStringList SaveFormatExtensions()
{
    QStringList exts;
    for (const TSaveFormat* f : writableFormats())
        exts << QString::fromLatin1(f->ext);
    return exts;
}

void ValidImageFormats(int pageCount, bool ocrActive, TOcrSoftware ocrSoftware, const QString& ocrValidFormats,
                       QString& applFilter, QStringList& formatList)
{
    formatList.clear();
    const QStringList exts = SaveFormatExtensions();
    const QStringList captions = SaveFormatCaptions();
    // exts[i] belongs to captions[i] because both lists come from writableFormats. PDF is not in
    // the table, so it can appear in applFilter but not in formatList.
    for (qsizetype i = 0; i < captions.size(); ++i)
        if (!ocrActive || containsNoCase(ocrValidFormats, QLatin1Char('.') + exts[i] + QLatin1Char('.')))
            formatList << captions[i];

    const bool severalPages = pageCount >= 2;
    // Narrows only the extension list; the captions filtered above stay as they are.
    if (ocrActive && ocrSoftware == ocrScan2Pdf) {
        applFilter = QStringLiteral(".pdf.");
        return;
    }
    if (!ocrActive) {
        applFilter = severalPages ? QStringLiteral(".pdf.tif.tiff.")
                                  : QStringLiteral(".pdf.") + exts.join(QLatin1Char('.')) + QLatin1Char('.');
        return;
    }
    if (!severalPages) {
        // The OCR's own list, without the formats the pages cannot be written in.
        applFilter = QStringLiteral(".");
        for (const QString& ext : ocrValidFormats.split(QLatin1Char('.'), Qt::SkipEmptyParts))
            if (ext.compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0 || IsWritableImageFormat(ext.toLower()))
                applFilter += ext + QLatin1Char('.');
        return;
    }
    // Starts with the leading dot and adds each match with a trailing one, so ".PDF.jpg.tif."
    // gives ".pdf.tif.". If nothing matches, a single dot remains.
    applFilter = QStringLiteral(".");
    for (const char* ext : {"pdf", "tif", "tiff"})
        if (containsNoCase(ocrValidFormats, QLatin1Char('.') + QLatin1String(ext) + QLatin1Char('.')))
            applFilter += QLatin1String(ext) + QLatin1Char('.');
}

std::vector<std::pair<int, int>> DuplexMoves(int count, int variant)
{
    std::vector<std::pair<int, int>> moves;
    if (count < 4 || count % 2 != 0)
        return moves;
    const int half = count / 2;
    // Each move takes the page that is last at that moment, so the moves must run in this order.
    // For 6 pages variant 1 gives targets 3, 2, 1: F1 F2 F3 B1 B2 B3 ends as F1 B1 F2 B2 F3 B3.
    // Any other variant gives 1, 3, 5 for F1 F2 F3 B3 B2 B1; its last move leaves the page where
    // it is.
    for (int i = 0; i < half; ++i)
        moves.emplace_back(count - 1, variant == 1 ? count - half - i : 2 * i + 1);
    return moves;
}

std::optional<int> ParseRotationAngle(const QString& text)
{
    bool ok = false;
    // Fractions such as "22.5", empty text and overflowing numbers fail here; a sign is accepted,
    // so "-90" turns counterclockwise.
    const int angle = text.trimmed().toInt(&ok);
    if (!ok || angle == 0)
        return std::nullopt;
    return angle;
}

QString InvalidAngleMessage(bool germanResources)
{
    if (germanResources)
        return LoadResString(rsImgInvalidAngle);
    return SafeFormat(LoadResString(rsImgInvalidNumber), {LoadResString(rsImgRotateCaption), -360, 360});
}

std::optional<int> ParseNewPosition(const QString& text, int count)
{
    bool ok = false;
    const int position = text.trimmed().toInt(&ok);
    if (!ok || position < 1 || position > count)
        return std::nullopt;
    // Typed positions count from 1, so with 5 pages "5" becomes index 4.
    return position - 1;
}

TRect FrameAfterRotation(const TRect& frameMM, double angle)
{
    // Rounding lets 89.9 count as 90. Comparing remainders with 0 also works for negative angles:
    // -90 gives -1 quarter turns, which is odd and swaps, while 180 gives 2 and does not.
    const long turned = std::lround(angle);
    if (frameMM == kNoImageFrame || turned % 90 != 0 || (turned / 90) % 2 == 0)
        return frameMM;
    // The result starts at the origin whatever the old offset: 210 x 297 mm becomes 297 x 210 mm.
    return {0, 0, frameMM.Bottom - frameMM.Top, frameMM.Right - frameMM.Left};
}

QString OpenWithCommandLine(const QString& command, const QString& fileName)
{
    // The file name replaces "%1" unquoted, so a name with blanks depends on quotes already
    // standing around the placeholder. Only the first "%1" is replaced.
    const qsizetype at = command.indexOf(QStringLiteral("%1"));
    if (at >= 0)
        return QString(command).replace(at, 2, fileName);
    return command.trimmed() + QLatin1Char(' ') + QuoteIfBlanks(fileName);
}

QStringList OcrTestLines(const QString& ocrText, const QString& keyWords, bool germanResources)
{
    if (!germanResources)
        return {ocrText};
    const QString rule(80, QLatin1Char('='));
    QStringList lines{LoadResString(rsImgOcrTest1), LoadResString(rsImgOcrTest2), rule, LoadResString(rsImgOcrTest3),
                      QString(), ocrText, rule, LoadResString(rsImgOcrTest4), LoadResString(rsImgOcrTest5)};
    // Empty parts are kept, so the dots at both ends of ".w1.w2." produce a blank line before and
    // after the words.
    lines << keyWords.split(QLatin1Char('.'));
    return lines;
}

QString ImageFrameSettingsKey(const QString& parentName, const QString& frameName)
{
    // No separator is put between the components' key and the parent name; only the two names are
    // joined by a dot.
    return ComponentSettingsKey + parentName + QLatin1Char('.') + frameName;
}

}  // namespace zv
