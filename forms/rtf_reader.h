#pragma once

// Reading rich text (RTF) as word processors and rich-edit controls write it, into a Qt text
// document or as plain text. No widget is needed: the note editor, the note previews and the
// text of the full-text index share it.
//
// Read: groups and destinations (unknown "\*" destinations are skipped), the font and colour
// tables, bold, italic, underline, strike-out, font, size and colour of the characters,
// paragraph alignment and indents, bullet paragraphs (the "\pn" paragraphs of rich-edit
// controls and the list tables of word processors), "\'hh" in the code page of the document or
// of the font's character set (also double-byte code pages), "\uN" with its fallback characters
// ("\ucN"), "\binN" data skipped, and the special characters (tab, line break, dashes, quotes,
// non-breaking space and hyphens).
// Not read: pictures and embedded objects (their result text is read), tables (a cell ends with
// a tab, a row is a paragraph), headers, footers, footnotes, comments, styles, numbered lists
// (their number is kept as text), spacing, tab stops, highlighting and background colours,
// super- and subscript, right-to-left text; hidden text is left out.
// Damaged input gives what can be read up to the damage: reading never fails.
//
// Thread rule: the plain-text readers may run on any thread; a document is read on the thread
// that owns it.

#include <QByteArrayView>
#include <QString>
#include <QStringView>

class QTextDocument;

namespace zv {

// The indents of a QTextDocument are pixels at 96 per inch: 15 twips, three quarters of a point.
inline constexpr double kTwipsPerPixel = 15.0;

// Whether the text is rich text: it starts with "{\rtf" or "{urtf".
bool IsRtfText(QStringView text);
bool IsRtfText(QByteArrayView bytes);

// Replaces the document's content with the rich text of a file's bytes: characters outside
// ASCII are bytes in the document's code page. The document's default font shows where the
// text names no font or size; its undo history records the reading as one step.
void ReadRtf(QByteArrayView rtf, QTextDocument& document);

// The same for rich text kept as a text (a database column): characters outside ASCII stand for
// themselves.
void ReadRtf(QStringView rtf, QTextDocument& document);

// The plain text of rich text, as QTextDocument::toPlainText gives it after ReadRtf: paragraphs
// joined by "\n", a line break as "\n", a non-breaking space as a blank, bullets left out.
QString RtfToPlainText(QByteArrayView rtf);
QString RtfToPlainText(QStringView rtf);

}  // namespace zv
