#pragma once

// Prepared reports (".qrp"): saved report pages, one enhanced metafile per page, little-endian.
// The header (96, 120, 124 or 128 bytes) holds at 8 the page count (signed 32-bit), at 16 the
// creation date-time (a 64-bit floating-point day count since 30 December 1899) and at 25 a flag
// byte (0: the pages are readable). Each page record holds its page number, the file offset of
// the next record, the page's metafile and the file offset of its own start; the file's last
// four bytes give the offset of the last record.
//
// Every offset read from a file is checked against the file's size, and a walk from record to
// record takes at most as many steps as the report has pages and as its file has room for
// records (100 bytes at least each): a report that points outside itself or in a circle raises "Ungültige QRP-Datei: Seitenverweis außerhalb der Datei.".
//
// Thread rule: any thread; nothing is shared between calls.

#include <QDateTime>
#include <QString>

#include "foundation/res_text.h"

class QBuffer;
class QIODevice;

namespace zv {

class TMetafile;

ZV_RESTEXT(rsQrpHeaderSizeInvalid, "Invalid QRP header size");
ZV_RESTEXT(rsQrpPageOutsideFile, "Ungültige QRP-Datei: Seitenverweis außerhalb der Datei.");

// What a report's first 32 bytes say.
struct TQrpHeader {
    int PageCount = 0;
    // The creation date-time; invalid when the day count is no date.
    QDateTime Created;
    // The pages are not read when it is not 0.
    quint8 Flag = 0;
};

// Reads the header from the stream's position. Raises EZeError "Stream-Lesefehler" when the
// stream holds fewer than 32 bytes there.
TQrpHeader ReadQrpHeader(QIODevice& stream);

// The header's size, found by where the first page's metafile has its signature: "EMF" and a
// zero byte at 173 (124 bytes), 169 (120), 145 (96) or 177 (128), probed in this order. The
// stream's position is kept. Raises EZeError "Invalid QRP header size" when none matches.
int GetQrpHeaderSize(QIODevice& stream);

// Goes to the record of `page` (page 1 by the header's size, any other from the stream's
// position along the records' offsets) and loads its metafile; the stream then stands behind the
// record. False, without moving, when `page` is above `lastPage`. Raises EZeError for a damaged
// report: "Invalid QRP header size", "Stream-Lesefehler", the page-reference error above, or
// the metafile error.
bool SeekQrpPage(QIODevice& stream, int page, int lastPage, TMetafile& metafile);

// With `stream` null, the report's page count. With a stream, the first page's metafile is
// written into it (emptied first, its position 0 afterwards) and the result is the page count.
// 0 when `pageNo` is above the page count, and with a stream when the flag byte is set or the
// page cannot be found. `pageNo` only checks the range; callers pass 1. Raises EZeError when the
// file cannot be opened ("Die Datei "<name>" konnte nicht gelesen werden.") and the errors of
// SeekQrpPage.
int ReadQrpPage(const QString& fileName, int pageNo, QBuffer* stream);

// The page count of a report (ReadQrpPage without a stream) once its header size is found, so
// that a file that is no report is not counted. Raises as GetQrpHeaderSize and ReadQrpPage.
int QrpPageCount(const QString& fileName);

}  // namespace zv
