#pragma once

#include <QDateTime>
#include <QString>

#include "tests/archive/archive_support.h"

namespace zv::test {

// The layout of an archive written by an older program.
struct OldArchiveLayout {
    int version = 15;
    // The document tables already have "receiptdate" (versions up to 10), "blockchain" (up to
    // 14) or "rtftext" (up to 12), as a user-defined column of that name.
    bool receiptDate = false;
    bool blockchain = false;
    // The rows of the old note-document table "docblobs"; -1: no such table.
    int noteDocuments = -1;
    // False: the archive has no table "docarch" (versions up to 7 make it).
    bool docArch = true;
    bool rtfText = false;
};

// When the documents of an old archive were made.
inline const QDateTime kOldCreateDate{QDate(2019, 3, 4), QTime(5, 6, 7)};

// Creates the place's archive and turns it into one of the old schema version: the current
// layout without what the conversion of that version adds (columns and their rows in "docfld"),
// with the old tables and columns it drops or retypes ("docprtcl" with two rows, "todo" with a
// row of state 1 and one of state 0, "INDEXER", docfld's old columns), "docvers" without its key
// up to version 11, the option "DBVersion" set to the version. The archive holds the note
// document 1 and the file document 2 in "document" and the file document 3 in "docarch", all
// made at kOldCreateDate. The old data the conversion rewrites:
// - up to version 12: the names "ApplName" in docfld, "DocID" in identno, the pick list "Ablage";
// - up to version 10: the caption "{resstr:rsdfcHashSum}" of "lastremark" in docfld;
// - version 5: docfld's "template" hidden (visible "F"), the rows "SearchEx.Rechnungen",
//   "ReplaceValues.Kunde", "Default" and "Eigene" in fldtempl.
// On SQLite the document tables lose their full-text companions. Leaves it disconnected.
void MakeOldArchive(ArchivePlace& place, const OldArchiveLayout& layout);

}  // namespace zv::test
