#pragma once

// New drawings with a title-block frame, the layout names of a drawing, opening a drawing at a
// layout, and the update of every changed drawing of the current search.
//
// Thread rule: main thread only.

#include <QString>

namespace zv {

class TArchiveDB;

// Opens the current document's drawing in a visible drawing program (a new one saved under the
// document's file name when the file does not exist), inserts the frame drawing at the point with
// the scale when it exists, fills the attributes from the document's non-empty fields, saves it
// and stamps the document. A missing acad.ini is logged and the defaults hold.
void AcadComNewDwg(TArchiveDB& archive, const QString& frameFile, double x, double y, double z, double scale,
                   const QString& iniFileName);

// Stores the current document's layout names in "acadlay"; nothing when the archive lacks it.
void AcadGetLayoutNames(TArchiveDB& archive);

// Opens the drawing (when not open) in a visible drawing program and makes the layout of that name
// (without case) the active one; false when no layout was made active.
bool AcadOpenDwgLayout(const QString& fileName, const QString& layoutName);

// Reads every ".dwg" record of the document query whose existing file's date does not match its
// "ftiupdate" (5 seconds, or one hour plus or minus 5 seconds); an empty "ftiupdate" is always read.
void AcadArchiveUpdateAttributes(TArchiveDB& archive, const QString& iniFileName);

}  // namespace zv
