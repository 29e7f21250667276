#include "capture/text/metafile_text.h"

#include <algorithm>

#include <QFile>
#include <QIODevice>
#include <QStringList>
#include <QtEndian>

#include "capture/text/converter_state.h"
#include "capture/text/text_lines.h"
#include "foundation/ansi_codec.h"
#include "foundation/files/file_errors.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Enhanced metafiles.
constexpr quint32 kEmrHeader = 1;
constexpr quint32 kEmrEof = 14;
constexpr quint32 kEmrExtTextOutA = 83;
constexpr quint32 kEmrExtTextOutW = 84;
constexpr quint32 kEmfSignature = 0x464D4520;  // " EMF"
constexpr int kEmfHeaderMinSize = 88;
// A text record up to its string offset (32-bit word 12).
constexpr int kEmrTextMinSize = 13 * 4;

// Windows metafiles.
constexpr quint32 kPlaceableKey = 0x9AC6CDD7;
constexpr int kPlaceableHeaderSize = 22;
constexpr int kWmfHeaderSize = 18;
constexpr quint16 kMetaEof = 0x0000;
constexpr quint16 kMetaTextOut = 0x0521;
constexpr quint16 kMetaExtTextOut = 0x0A32;
// META_EXTTEXTOUT carries a rectangle with either of these options.
constexpr quint16 kEtoOpaque = 0x0002;
constexpr quint16 kEtoClipped = 0x0004;

// Little-endian values of a byte block; reads outside it give nothing.
class LeBytes {
public:
    explicit LeBytes(const QByteArray& bytes) : m_data(bytes.constData()), m_size(bytes.size()) { }
    qsizetype size() const { return m_size; }
    bool has(qsizetype offset, qsizetype count) const { return offset >= 0 && count >= 0 && offset + count <= m_size; }
    quint32 u32(qsizetype offset) const { return qFromLittleEndian<quint32>(m_data + offset); }
    qint32 i32(qsizetype offset) const { return qFromLittleEndian<qint32>(m_data + offset); }
    quint16 u16(qsizetype offset) const { return qFromLittleEndian<quint16>(m_data + offset); }
    qint16 i16(qsizetype offset) const { return qFromLittleEndian<qint16>(m_data + offset); }
    unsigned char byte(qsizetype offset) const { return static_cast<unsigned char>(m_data[offset]); }
    const char* data(qsizetype offset) const { return m_data + offset; }

private:
    const char* m_data;
    qsizetype m_size;
};

bool isEnhancedMetafile(const LeBytes& b)
{
    return b.has(0, kEmfHeaderMinSize) && b.u32(0) == kEmrHeader && b.u32(40) == kEmfSignature;
}

// The offset of a Windows metafile's METAHEADER; -1 when the bytes are none.
qsizetype windowsMetafileHeader(const LeBytes& b)
{
    const qsizetype header = b.has(0, 4) && b.u32(0) == kPlaceableKey ? kPlaceableHeaderSize : 0;
    if (!b.has(header, kWmfHeaderSize))
        return -1;
    const quint16 type = b.u16(header);
    const quint16 headerWords = b.u16(header + 2);
    const quint16 version = b.u16(header + 4);
    if ((type != 1 && type != 2) || headerWords != kWmfHeaderSize / 2 || (version != 0x0100 && version != 0x0300))
        return -1;
    return header;
}

// The position key of a string: top (or y), then left (or x).
QString positionKey(qint32 top, qint32 left)
{
    return QString::asprintf("%.9d%.9d=", top, left);
}

// The enumeration's text buffer: each text record adds CR LF, its key and its string.
void addEmfTextRecord(const LeBytes& b, qsizetype record, quint32 type, qsizetype recordSize, QString& buffer)
{
    if (recordSize < kEmrTextMinSize)
        return;
    const qint32 left = b.i32(record + 2 * 4);
    const qint32 top = b.i32(record + 3 * 4);
    const qint64 count = b.u32(record + 11 * 4);
    const qint64 offset = b.u32(record + 12 * 4);
    QString text;
    if (type == kEmrExtTextOutW) {
        const qint64 available = offset < recordSize ? (recordSize - offset) / 2 : 0;
        const qint64 units = std::min(count, available);
        for (qint64 i = 0; i < units; ++i)
            text += QChar(b.u16(record + offset + 2 * i));
    } else {
        QByteArray ansi;
        for (qint64 i = 0; i < count && offset + 2 * i < recordSize; ++i)
            ansi += char(b.byte(record + offset + 2 * i));
        text = fromAnsi(ansi);
    }
    buffer += kCrLf + positionKey(top, left) + text;
}

void enumerateEmfText(const LeBytes& b, QString& buffer)
{
    qsizetype position = 0;
    while (b.has(position, 8)) {
        const quint32 type = b.u32(position);
        const qsizetype size = b.u32(position + 4);
        if (size < 8 || size % 4 != 0 || !b.has(position, size))
            return;
        if (type == kEmrEof)
            return;
        if (type == kEmrExtTextOutA || type == kEmrExtTextOutW)
            addEmfTextRecord(b, position, type, size, buffer);
        position += size;
    }
}

// The string of a Windows metafile's text record: `length` bytes at `offset`, as far as the
// record reaches.
QString wmfString(const LeBytes& b, qsizetype offset, qint64 length, qsizetype recordEnd)
{
    if (offset >= recordEnd)
        return {};
    return fromAnsi(QByteArrayView(b.data(offset), std::min<qint64>(std::max<qint64>(length, 0), recordEnd - offset)));
}

void enumerateWmfText(const LeBytes& b, qsizetype header, QString& buffer)
{
    qsizetype position = header + kWmfHeaderSize;
    while (b.has(position, 6)) {
        const qint64 size = qint64(b.u32(position)) * 2;
        const quint16 function = b.u16(position + 4);
        if (size < 6 || !b.has(position, size))
            return;
        if (function == kMetaEof)
            return;
        const qsizetype params = position + 6;
        const qsizetype end = position + size;
        if (function == kMetaTextOut && params + 2 <= end) {
            const qint16 length = b.i16(params);
            const qsizetype point = params + 2 + ((qMax<qint16>(length, 0) + 1) & ~1);
            if (point + 4 <= end)
                buffer += kCrLf + positionKey(b.i16(point), b.i16(point + 2)) + wmfString(b, params + 2, length, end);
        } else if (function == kMetaExtTextOut && params + 8 <= end) {
            const qint16 y = b.i16(params);
            const qint16 x = b.i16(params + 2);
            const qint16 length = b.i16(params + 4);
            const quint16 options = b.u16(params + 6);
            const qsizetype text = params + 8 + ((options & (kEtoOpaque | kEtoClipped)) ? 8 : 0);
            buffer += kCrLf + positionKey(y, x) + wmfString(b, text, length, end);
        }
        position += size;
    }
}


void raiseNoMetafile(const QString& name)
{
    throw EZeError(SafeFormat(LoadResString(rsNoMetafile), {name}));
}

}  // namespace

void TMetafile::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        raiseFileError(sFileNotReadable, fileName);
    const QByteArray bytes = file.readAll();
    const LeBytes b(bytes);
    if (isEnhancedMetafile(b)) {
        m_bytes = bytes;
        m_enhanced = true;
    } else if (windowsMetafileHeader(b) >= 0) {
        m_bytes = bytes;
        m_enhanced = false;
    } else {
        raiseNoMetafile(fileName);
    }
}

void TMetafile::LoadFromStream(QIODevice& stream)
{
    const qint64 start = stream.pos();
    QByteArray header = stream.read(kEmfHeaderMinSize);
    if (header.size() < kEmfHeaderMinSize)
        throw EZeError(LoadResString(rsStreamReadError));
    const LeBytes b(header);
    if (!isEnhancedMetafile(b))
        raiseNoMetafile(QStringLiteral("Stream"));
    const qint64 length = b.u32(48);
    if (length < kEmfHeaderMinSize)
        raiseNoMetafile(QStringLiteral("Stream"));
    if (length > stream.size() - start)
        throw EZeError(LoadResString(rsStreamReadError));
    const QByteArray rest = stream.read(length - kEmfHeaderMinSize);
    if (rest.size() != length - kEmfHeaderMinSize)
        throw EZeError(LoadResString(rsStreamReadError));
    m_bytes = header + rest;
    m_enhanced = true;
}

void TMetafile::SaveToStream(QIODevice& stream) const
{
    stream.write(m_bytes);
}

QString GetMetafileText(const TMetafile& metafile)
{
    const LeBytes b(metafile.Bytes());
    QString buffer;
    if (metafile.Enhanced())
        enumerateEmfText(b, buffer);
    else if (const qsizetype header = windowsMetafileHeader(b); header >= 0)
        enumerateWmfText(b, header, buffer);

    QStringList lines = TextLines(buffer);
    std::stable_sort(lines.begin(), lines.end(),
                     [](const QString& a, const QString& c) { return a.compare(c, Qt::CaseInsensitive) < 0; });
    QString result;
    for (const QString& line : lines)
        result += line.mid(line.indexOf(u'=') + 1) + kCrLf;
    return result;
}

bool TConverterState::ConvertEmf2Txt()
{
    try {
        TMetafile metafile;
        metafile.LoadFromFile(FSrcFile);
        FDocumentText = GetMetafileText(metafile);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace zv
