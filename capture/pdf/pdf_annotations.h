#pragma once

// Notes and stamps added to one page of an existing PDF file, which is then saved in place. Every
// routine opens the file with PoDoFo itself and keeps nothing between calls. Positions and sizes
// are millimetres from the page's top left corner; page numbers count from 1, negative ones from
// the end (-1 the last page). An encrypted file is never changed. The annotation is appended to the
// file's bytes as an incremental update, which leaves earlier revisions and a signature over them
// valid; the whole is written into a temporary file beside the file and renamed over it only when
// the annotation was added. A read-only file is made writable for the call and read-only again on
// every path.
//
// Thread rule: any thread.

#include <QPoint>
#include <QString>

#include "foundation/res_text.h"
#include "scanning/pages/image_list_item.h"

namespace zv {

ZV_RESTEXT(rsPdfCommentName, "Kommentar");

// Adds a note annotation to the page of the PDF file and saves the file: its icon's top left
// corner at the position, the icon by iconType (1 Comment, 2 Key, 3 Note, 4 Help, 5 NewParagraph,
// 6 Paragraph, 7 Insert), a popup over popupRect (left, top, right, bottom) shown open or closed,
// the title and contents, the colour (lowest byte red, then green, then blue). With addSuffix the
// contents end in two line breaks and "(Zevara Kommentar <save stamp with version>)". True when
// the note was added and the file saved. False, with the file unchanged, for a missing file, a
// name without the ".pdf" extension, empty contents, a file that cannot be read or is encrypted,
// a page the file lacks, a page whose annotation list is another value than an array or null,
// another icon number, or a failed save. Never raises.
bool AddPdfComment(const QString& fileName, const QString& title, const QString& contents, int page, int iconType,
                   const QPoint& position, const TRect& popupRect, int color, bool addSuffix, bool open);

// Adds a stamp annotation with its top left corner at (left, top) and the given size to the page
// of the PDF file and saves the file. A whole number names one of the standard stamps (1 Approved,
// 2 Experimental, 3 NotApproved, 4 AsIs, 5 Expired, 6 NotForPublicRelease, 7 Confidential, 8 Final,
// 9 Sold, 10 Departmental, 11 ForComment, 12 TopSecret, 13 Draft, 14 ForPublicRelease); any other
// text is a picture file drawn over the stamp's rectangle as its appearance. Title, contents and
// colour as for AddPdfComment. True when the stamp was added and the file saved. False, with the
// file unchanged, for a missing file, a name without the ".pdf" extension, a file that cannot be
// read or is encrypted, a page the file lacks or whose annotation list is another value than an
// array or null, another stamp number, a picture that cannot be read, or a failed save. Never
// raises.
bool AddPdfStamp(const QString& fileName, const QString& stamp, const QString& title, const QString& contents,
                 int page, int left, int top, int width, int height, int color);

}  // namespace zv
