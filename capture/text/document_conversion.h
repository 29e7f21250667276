#pragma once

// Conversions of documents and texts: a document file into a text file or a picture of another
// format, and rich text into its plain-text lines.
//
// Thread rule: any thread (a conversion into a text file follows TFileConverter's rule: no
// window and no event processing off the main thread).

#include <QString>
#include <QStringList>

namespace zv {

// Converts the source into the target: a ".txt" target (extension without case) gets the
// source's extracted text in Windows-1252 (TFileConverter's Macro_ExtractDocumentText); any other
// target gets the source's picture (its format found from its content) in the format of the
// target's extension, page 1 of a multi-page picture (also when the format stays; a one-page
// picture in the target's format is copied as it is). Nothing happens for a source that is no
// picture. Raises EZeError "Die Datei "<source>" wurde nicht gefunden.", ""<target>" ist bereits
// vorhanden." (without overwrite), "TFileConverter.Execute" when the text cannot be read,
// "Grafikformat "<ext>" wird nicht unterstützt." for a target format that is not written, and the
// picture's and file errors; all but the last before anything is written.
void ConvertDocumentFile(const QString& source, const QString& target, bool overwrite);

// The lines of the plain text of rich text (RTF kept as text, as the notes are): paragraphs and
// line breaks end lines; an empty text gives none.
QStringList RtfToPlainTextList(const QString& rtf);

}  // namespace zv
