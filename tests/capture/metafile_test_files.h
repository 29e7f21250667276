#pragma once

#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace zv::test {

// One text record of an enhanced metafile: EMR_EXTTEXTOUTW (UTF-16) or EMR_EXTTEXTOUTA, whose
// Windows-1252 bytes are written each followed by a zero byte (the layout the reader takes). Its
// reference point lies elsewhere than its bounds' top left, and its string follows a spacing
// array. `count` overrides the character count written (-1: the text's length).
struct EmfText {
    int top = 0;
    int left = 0;
    QString text;
    bool ansi = false;
    int count = -1;
};

// An enhanced metafile: its header record, the text records and the end record.
QByteArray emfBytes(const std::vector<EmfText>& texts);

// One text record of a Windows metafile: META_EXTTEXTOUT (with a clipping rectangle when
// `clipped`) or META_TEXTOUT, its string in Windows-1252.
struct WmfText {
    int y = 0;
    int x = 0;
    QString text;
    bool ext = true;
    bool clipped = false;
};

// A Windows metafile, with or without the placeable header.
QByteArray wmfBytes(const std::vector<WmfText>& texts, bool placeable);

// A prepared report and where its page records start.
struct QrpFile {
    QByteArray bytes;
    QList<qsizetype> recordStarts;
};

// A prepared report of the pages (enhanced metafiles) with a header of `headerSize` bytes, the
// creation date-time and the flag byte; `pageCount` < 0: the number of pages.
QrpFile qrpBytes(const QList<QByteArray>& pages, int headerSize, const QDateTime& created, quint8 flag = 0,
                 int pageCount = -1);

// Writes a 32-bit little-endian value into the bytes at the offset.
void putInt32(QByteArray& bytes, qsizetype offset, qint32 value);

}  // namespace zv::test
