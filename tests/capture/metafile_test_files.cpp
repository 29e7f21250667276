#include "tests/capture/metafile_test_files.h"

#include <QtEndian>

#include "foundation/ansi_codec.h"
#include "foundation/settings/registry.h"

namespace zv::test {

namespace {

void add32(QByteArray& bytes, quint32 value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    bytes.append(raw, 4);
}

void add16(QByteArray& bytes, quint16 value)
{
    char raw[2];
    qToLittleEndian(value, raw);
    bytes.append(raw, 2);
}

// What an enhanced text record's reference point is mirrored at.
constexpr int kMirror = 100000;

void padTo(QByteArray& bytes, int multiple)
{
    while (bytes.size() % multiple != 0)
        bytes.append('\0');
}

QByteArray emfTextRecord(const EmfText& t)
{
    QByteArray string;
    if (t.ansi) {
        for (const char byte : toAnsi(t.text)) {
            string.append(byte);
            string.append('\0');
        }
    } else {
        for (const QChar c : t.text)
            add16(string, c.unicode());
    }
    padTo(string, 4);
    // The spacing array (one width a character) lies between the fixed part and the string, so
    // the string's offset is not the fixed part's size.
    constexpr quint32 kFixedSize = 76;
    const quint32 characters = quint32(t.text.size());
    QByteArray spacing;
    for (quint32 i = 0; i < characters; ++i)
        add32(spacing, 0x2A2A2A2A);
    QByteArray record;
    add32(record, t.ansi ? 83 : 84);
    add32(record, kFixedSize + quint32(spacing.size() + string.size()));
    add32(record, quint32(t.left));   // bounds
    add32(record, quint32(t.top));
    add32(record, quint32(t.left + 100));
    add32(record, quint32(t.top + 20));
    add32(record, 1);                 // graphics mode
    add32(record, 0);                 // scales
    add32(record, 0);
    // The reference point mirrors the bounds, so that strings placed by it sort the other way.
    add32(record, quint32(kMirror - t.left));
    add32(record, quint32(kMirror - t.top));
    add32(record, quint32(t.count >= 0 ? t.count : int(characters)));
    add32(record, kFixedSize + quint32(spacing.size()));  // string offset
    add32(record, 0);                 // options
    for (int i = 0; i < 4; ++i)       // clipping rectangle
        add32(record, 0);
    add32(record, characters > 0 ? kFixedSize : 0);  // spacing array
    record += spacing;
    return record + string;
}

}  // namespace

QByteArray emfBytes(const std::vector<EmfText>& texts)
{
    QByteArray records;
    for (const EmfText& t : texts)
        records += emfTextRecord(t);
    QByteArray end;
    add32(end, 14);
    add32(end, 20);
    add32(end, 0);
    add32(end, 0);
    add32(end, 20);

    constexpr quint32 kHeaderSize = 88;
    QByteArray header;
    add32(header, 1);
    add32(header, kHeaderSize);
    for (const quint32 v : {0u, 0u, 1000u, 1000u, 0u, 0u, 26458u, 26458u})  // bounds, frame
        add32(header, v);
    add32(header, 0x464D4520);  // " EMF"
    add32(header, 0x10000);
    add32(header, kHeaderSize + quint32(records.size() + end.size()));
    add32(header, quint32(texts.size() + 2));
    add16(header, 1);
    add16(header, 0);
    add32(header, 0);  // description
    add32(header, 0);
    add32(header, 0);  // palette
    add32(header, 1000);  // device
    add32(header, 1000);
    add32(header, 265);  // millimetres
    add32(header, 265);
    return header + records + end;
}

QByteArray wmfBytes(const std::vector<WmfText>& texts, bool placeable)
{
    QByteArray records;
    quint32 largest = 3;
    for (const WmfText& t : texts) {
        QByteArray string = toAnsi(t.text);
        padTo(string, 2);
        QByteArray params;
        if (t.ext) {
            add16(params, quint16(t.y));
            add16(params, quint16(t.x));
            add16(params, quint16(t.text.size()));
            add16(params, t.clipped ? 0x0004 : 0);
            if (t.clipped) {
                for (const int v : {t.x, t.y, t.x + 100, t.y + 20})
                    add16(params, quint16(v));
            }
            params += string;
        } else {
            add16(params, quint16(t.text.size()));
            params += string;
            add16(params, quint16(t.y));
            add16(params, quint16(t.x));
        }
        const quint32 words = 3 + quint32(params.size() / 2);
        largest = std::max(largest, words);
        add32(records, words);
        add16(records, t.ext ? 0x0A32 : 0x0521);
        records += params;
    }
    add32(records, 3);
    add16(records, 0);

    QByteArray bytes;
    if (placeable) {
        QByteArray head;
        add32(head, 0x9AC6CDD7);
        add16(head, 0);
        for (const quint16 v : {0, 0, 1000, 1000})
            add16(head, v);
        add16(head, 1440);
        add32(head, 0);
        quint16 checksum = 0;
        for (int i = 0; i < 10; ++i)
            checksum ^= qFromLittleEndian<quint16>(head.constData() + 2 * i);
        add16(head, checksum);
        bytes += head;
    }
    add16(bytes, 1);
    add16(bytes, 9);
    add16(bytes, 0x0300);
    add32(bytes, 9 + quint32(records.size() / 2));
    add16(bytes, 0);
    add32(bytes, largest);
    add16(bytes, 0);
    return bytes + records;
}

QrpFile qrpBytes(const QList<QByteArray>& pages, int headerSize, const QDateTime& created, quint8 flag, int pageCount)
{
    QrpFile file;
    file.bytes = QByteArray(headerSize, '\0');
    putInt32(file.bytes, 8, pageCount >= 0 ? pageCount : int(pages.size()));
    const double day = DateTimeToDayNumber(created);
    qToLittleEndian(day, file.bytes.data() + 16);
    file.bytes[25] = char(flag);
    for (int i = 0; i < pages.size(); ++i) {
        const qsizetype start = file.bytes.size();
        file.recordStarts << start;
        add32(file.bytes, quint32(i + 1));
        add32(file.bytes, quint32(start + 8 + pages.at(i).size() + 4));  // the next record
        file.bytes += pages.at(i);
        add32(file.bytes, quint32(start));
    }
    return file;
}

void putInt32(QByteArray& bytes, qsizetype offset, qint32 value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

}  // namespace zv::test
