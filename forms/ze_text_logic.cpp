#include "forms/ze_text_logic.h"

#include <cmath>

#include <QFileInfo>
#include <QTextBlockFormat>
#include <QTextDocument>

#include "forms/rtf_writer.h"
#include "foundation/ansi_codec.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_paths.h"
#include "foundation/text_helpers.h"

namespace zv {

namespace {

// The ruler's fixed offsets: the markers stand 2 pixels right of the indent they show, the right
// marker's indent is counted from 6 points inside the right edge, and the text starts 6 pixels
// inside the editor.
constexpr int kMarkerShift = 2;
constexpr int kTextOffset = 6;
constexpr int kRightEdgePoints = 6;
constexpr int kRightDropShift = 2;
constexpr int kRightDropPoints = 12;

// 4/3 pixel per point, computed so that whole points give exact pixels.
double toPixels(double points)
{
    return points * 4.0 / 3.0;
}

double toPoints(double pixels)
{
    return pixels * 3.0 / 4.0;
}

int pixels(double points)
{
    return int(std::trunc(toPixels(points)));
}

double wholePoints(double pixels)
{
    return std::trunc(toPoints(pixels));
}

}  // namespace

TParaIndents ParaIndentsOf(const QTextBlockFormat& format)
{
    TParaIndents indents;
    indents.FirstIndent = toPoints(format.leftMargin() + format.textIndent());
    indents.LeftIndent = toPoints(-format.textIndent());
    indents.RightIndent = toPoints(format.rightMargin());
    return indents;
}

void SetParaIndents(QTextBlockFormat& format, const TParaIndents& indents)
{
    format.setLeftMargin(toPixels(indents.FirstIndent + indents.LeftIndent));
    format.setTextIndent(toPixels(-indents.LeftIndent));
    format.setRightMargin(toPixels(indents.RightIndent));
}

TRulerMarkers RulerMarkersFor(const TParaIndents& indents, int rulerWidth)
{
    TRulerMarkers markers;
    markers.FirstInd = pixels(indents.FirstIndent) + kMarkerShift;
    markers.LeftInd = pixels(indents.FirstIndent + indents.LeftIndent) + kMarkerShift;
    markers.RightInd = rulerWidth - pixels(indents.RightIndent + kRightEdgePoints) - kTextOffset;
    return markers;
}

double FirstIndentFromRuler(int firstIndLeft, int dragOfs)
{
    return wholePoints(firstIndLeft + dragOfs - kTextOffset);
}

double LeftIndentFromRuler(int leftIndLeft, int dragOfs, double firstIndent)
{
    return wholePoints(leftIndLeft + dragOfs - kTextOffset) - firstIndent;
}

double RightIndentFromRuler(int rulerWidth, int dragOfs, int rightIndLeft)
{
    return wholePoints(rulerWidth + dragOfs - rightIndLeft - kRightDropShift) - kRightDropPoints;
}

QString CaretStatusText(int line, int column)
{
    return SafeFormat(LoadResString(rsZeTextCaretStatus), {line, column});
}

QString ZeTextExportFilter()
{
    return LoadResString(rsZeTextExportFilterRtf) + u'|' + LoadResString(rsZeTextExportFilterTxt);
}

QString ExportFileName(const QString& chosenFileName, const QString& filter, int filterIndex)
{
    if (!QFileInfo(chosenFileName).suffix().isEmpty())
        return chosenFileName;
    const QString extension = GetFilterExt(filter, filterIndex);
    return extension.isEmpty() ? chosenFileName : chosenFileName + u'.' + extension;
}

void SaveDocumentAsTextFile(const QTextDocument& document, const QString& fileName)
{
    if (QFileInfo(fileName).suffix().compare(QLatin1String("rtf"), Qt::CaseInsensitive) == 0) {
        WriteAnsiStringToFile(WriteRtf(document), fileName, true);
        return;
    }
    QString text = document.toPlainText();
    text.replace(u'\n', QLatin1String("\r\n"));
    WriteAnsiStringToFile(toAnsi(text), fileName, true);
}

QString RemarkText(const QString& saveStamp, const QString& text)
{
    const QString stamp = saveStamp.endsWith(u']') ? saveStamp.chopped(1) : saveStamp;
    return u' ' + stamp + QLatin1String(": ") + text + QLatin1String("] ");
}

}  // namespace zv
