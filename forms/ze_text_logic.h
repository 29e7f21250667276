#pragma once

// What the internal text editor works out without widgets: the ruler's markers and the indents
// they stand for, the caret's status text, the export file's name and kind, and the remark that
// audit-proof mode inserts.
//
// Thread rule: main thread only (text documents belong to their thread).

#include <QString>

#include "foundation/res_text.h"

class QTextBlockFormat;
class QTextDocument;

namespace zv {

ZV_RESTEXT(rsZeTextExportFilterRtf, "Rich Text Format (*.rtf)|*.rtf");
ZV_RESTEXT(rsZeTextExportFilterTxt, "Text (*.txt)|*.txt");
ZV_RESTEXT(rsZeTextCaretStatus, "Zeile: %d  Spalte: %d");

// A paragraph's indents in points, as a rich-edit control states them: FirstIndent is the first
// line's distance from the left edge, LeftIndent the other lines' distance from the first
// line's start, RightIndent the distance from the right edge.
struct TParaIndents {
    double FirstIndent = 0;
    double LeftIndent = 0;
    double RightIndent = 0;
    friend bool operator==(const TParaIndents&, const TParaIndents&) = default;
};

// The indents of a paragraph format, and setting them (1 point = 4/3 pixel).
TParaIndents ParaIndentsOf(const QTextBlockFormat& format);
void SetParaIndents(QTextBlockFormat& format, const TParaIndents& indents);

// The left positions of the ruler's three markers (pixels from the ruler's left edge).
struct TRulerMarkers {
    int FirstInd = 0;
    int LeftInd = 0;
    int RightInd = 0;
    friend bool operator==(const TRulerMarkers&, const TRulerMarkers&) = default;
};

// Where the markers stand for the indents on a ruler of the given client width.
TRulerMarkers RulerMarkersFor(const TParaIndents& indents, int rulerWidth);

// The indents a dropped marker stands for, each in whole points; dragOfs is half the dragged
// marker's width. The first-line marker sets FirstIndent, and the left indent is computed anew
// from the left marker, which stays where it is; the left marker sets LeftIndent; the right
// marker sets RightIndent.
double FirstIndentFromRuler(int firstIndLeft, int dragOfs);
double LeftIndentFromRuler(int leftIndLeft, int dragOfs, double firstIndent);
double RightIndentFromRuler(int rulerWidth, int dragOfs, int rightIndLeft);

// "Zeile: <line>  Spalte: <column>", both counted from 1.
QString CaretStatusText(int line, int column);

// The export dialog's filter: rich text first, then plain text.
QString ZeTextExportFilter();

// The file name an export writes: the chosen name, with the extension of the chosen filter entry
// (from 1) appended when the name has none.
QString ExportFileName(const QString& chosenFileName, const QString& filter, int filterIndex);

// Saves the document as a file: with the extension ".rtf" (any case) as rich text, otherwise its
// plain text in Windows-1252 with CR LF line ends, replacing an existing file only once the new
// contents are complete. Raises EZeError naming the file when it cannot be written.
void SaveDocumentAsTextFile(const QTextDocument& document, const QString& fileName);

// The remark audit-proof mode inserts: a blank, the save stamp ("[<date time> <user> an
// <computer>]") with its closing "]" replaced by ": ", the text, and "] ".
QString RemarkText(const QString& saveStamp, const QString& text);

}  // namespace zv
