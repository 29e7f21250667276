#pragma once

// Metadata and page counts of document files: the text of a TIFF file's string tags and the pages
// of document files by their kind (those of TIFF files: GetTiffPageCount of the OCR).
//
// Thread rule: any thread; nothing is shared between calls.

#include <QString>

#include "scanning/ocr/ocr_document.h"

namespace zv {

// One blank and the trimmed value for every string tag of every page of the TIFF file that is
// not empty, in page and tag order (so the text starts with a blank when there is any); the OCR
// text tag 40000 + n is among them. Values are UTF-8 when they are valid UTF-8 and hold
// characters outside ASCII, else Windows-1252. Raises EZeError naming the file when it cannot be
// read as a TIFF file.
QString GetTiffTagText(const QString& fileName);

// The number of pages of a document file, by its kind: text files one page per 68 lines (rounded
// up, 0 for none), PDF and TIFF files as they say, GIF files by their frames, JPEG, BMP, PNG, EMF
// and WMF files 1, prepared reports (".qrp") by their header's page count when their header
// size is found, other files by their OLE summary property "Number of Pages". -1 for a missing
// file, an unknown count or any failure; never raises.
int GetDocumentPageCount(const QString& fileName);

}  // namespace zv
