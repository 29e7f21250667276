#pragma once

// Writing a Qt text document as rich text (RTF) of the kind ReadRtf reads back unchanged.
//
// Written: the font and colour tables; font, size, colour, bold, italic, underline and
// strike-out of the characters (where a character names no font or size, the document's default
// font); alignment, indents and bullets of the paragraphs, bullets in the "\pn" form that
// rich-edit controls read. The text is Windows-1252: ASCII as it stands, the code page's other
// characters as "\'hh", every other character as "\uN" with "?" as fallback. Numbered list items
// keep their number as text; pictures and other objects are left out, and the paragraphs of
// tables follow one another.
//
// Thread rule: on the thread that owns the document.

#include <QByteArray>

class QTextDocument;

namespace zv {

// The document as rich text; every paragraph ends with "\par".
QByteArray WriteRtf(const QTextDocument& document);

}  // namespace zv
