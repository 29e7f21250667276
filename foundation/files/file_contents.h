#pragma once

#include <QByteArray>
#include <QString>

#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsFileAlreadyExists, "\"%s\" ist bereits vorhanden.");

// ---- Reading and writing contents. "ANSI" is Windows-1252.

// Reads a whole text file in the encoding DetectTextEncoding decides (the mark skipped); with
// utf8WithoutMark a file without mark is always read as UTF-8. maxLength is accepted for the
// callers that pass it and not applied. False with an empty text when the file is
// missing or cannot be read.
bool LoadTextFromFile(const QString& fileName, QString& text, int maxLength = -1, bool utf8WithoutMark = false);

// The first count bytes of the file (all for -1 or when the file is shorter). False with an
// empty result when the file is missing or cannot be read.
bool ReadFileToAnsiString(const QString& fileName, QByteArray& bytes, qint64 count = -1);

// count bytes from the 1-based start position (below 1 taken as 1), the rest for -1. False with
// an empty result when the file is missing or cannot be read; true and empty past the end.
bool ReadFilePartToAnsiString(const QString& fileName, QByteArray& bytes, qint64 start, qint64 count = -1);

// Writes the bytes as the whole file. Raises EZeError ""<name>" ist bereits vorhanden." when
// the file exists and overwrite is false, or naming the file when it cannot be written. The file
// is replaced only once the new contents are complete.
void WriteAnsiStringToFile(const QByteArray& bytes, const QString& fileName, bool overwrite);

// Writes the text in ANSI when overwrite is true or the file does not exist; never reports
// anything.
void SaveTextToFileAnsi(const QString& text, const QString& fileName, bool overwrite);

// ---- Search, comparison and digests

// Whether the file holds the text (exact case): files up to 10 MiB are decoded as ANSI, larger
// ones searched for the text's ANSI bytes. False for an empty text or a missing file.
bool FileContainsText(const QString& fileName, const QString& text);

// Whether the file holds the bytes, searched in chunks of 1 MiB (also across chunk borders).
// Raises EZeError for a pattern above 1 MiB; false for an empty pattern or a missing file.
bool FileContainsBytes(const QString& fileName, const QByteArray& bytes);

// True when both files exist and hold the same bytes.
bool SameFileContent(const QString& fileName1, const QString& fileName2);

// The MD5 digest of the text's ANSI bytes as 32 lower-case hexadecimal digits.
QString StringMD5Hex(const QString& text);

// The MD5 digest of the file as 32 upper-case hexadecimal digits; raises EZeError naming the
// file when it cannot be read.
QString FileMD5Hex(const QString& fileName);

// ---- HTML and TIFF

// Removes the element (name without case) from the HTML text: from each opening tag through the
// following closing tag, or to the end when it is not closed.
QString RemoveHtmlElement(const QString& html, const QString& elementName);

// The text of an HTML page: tags become one blank each. Without decodeEntities the script and
// head elements go first and blank lines are dropped (each remaining line ends with "\n"); with
// it "&auml;", "&ouml;", "&uuml;", "&szlig;" and "&nbsp;" are decoded (without case).
QString HtmlToText(const QString& html, bool decodeEntities);

// Sets the ASCII tag 40000 + tagOffset of the first page of a TIFF file to the text (in ANSI);
// other pages and tags stay. The file is replaced only when the new one is complete. Raises
// EZeError naming the file when it cannot be read or written.
void WriteTiffTextTag(const QString& tiffFileName, const QString& text, int tagOffset);

}  // namespace zv
