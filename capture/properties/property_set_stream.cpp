#include "capture/properties/property_set_stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <QTime>

#include "foundation/ansi_codec.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

constexpr quint16 kByteOrderMark = 0xFFFE;
constexpr qsizetype kHeaderSize = 28;      // byte order, version, system id, class id, count
constexpr qsizetype kSectionEntrySize = 20;  // FMTID and offset

[[noreturn]] void damaged()
{
    throw EZeError(LoadResString(rsPropertySetStreamDamaged));
}

qsizetype paddedToFour(qsizetype size)
{
    return (size + 3) & ~qsizetype(3);
}

// Little-endian reads inside [position, end) of the bytes; reading past the end is damage.
class Reader {
public:
    Reader(const QByteArray& bytes, qsizetype from, qsizetype end) : m_bytes(bytes), m_start(from), m_pos(from), m_end(end)
    {
    }

    qsizetype position() const { return m_pos; }
    qsizetype remaining() const { return m_end - m_pos; }

    void need(qint64 count) const
    {
        if (count < 0 || count > remaining())
            damaged();
    }
    void skip(qint64 count)
    {
        need(count);
        m_pos += qsizetype(count);
    }
    QByteArray take(qint64 count)
    {
        need(count);
        QByteArray part = m_bytes.mid(m_pos, qsizetype(count));
        m_pos += qsizetype(count);
        return part;
    }
    quint64 number(int size)
    {
        need(size);
        quint64 value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = (value << 8) | quint8(m_bytes.at(m_pos + i));
        m_pos += size;
        return value;
    }
    quint8 u8() { return quint8(number(1)); }
    quint16 u16() { return quint16(number(2)); }
    quint32 u32() { return quint32(number(4)); }
    quint64 u64() { return number(8); }
    QUuid guid()
    {
        const quint32 data1 = u32();
        const quint16 data2 = u16();
        const quint16 data3 = u16();
        uchar rest[8];
        for (uchar& b : rest)
            b = u8();
        return QUuid(data1, data2, data3, rest[0], rest[1], rest[2], rest[3], rest[4], rest[5], rest[6], rest[7]);
    }
    // Skips the padding up to the next multiple of four from the start; writers that leave it
    // out are read too, so only zero bytes are taken as padding.
    void skipPadding()
    {
        while ((m_pos - m_start) % 4 != 0 && m_pos < m_end && m_bytes.at(m_pos) == 0)
            ++m_pos;
    }

private:
    const QByteArray& m_bytes;
    qsizetype m_start;
    qsizetype m_pos;
    qsizetype m_end;
};

class Writer {
public:
    void number(quint64 value, int size)
    {
        for (int i = 0; i < size; ++i)
            m_bytes.append(char((value >> (8 * i)) & 0xFF));
    }
    void u16(quint16 value) { number(value, 2); }
    void u32(quint32 value) { number(value, 4); }
    void guid(const QUuid& id)
    {
        u32(id.data1);
        u16(id.data2);
        u16(id.data3);
        for (uchar b : id.data4)
            m_bytes.append(char(b));
    }
    void bytes(const QByteArray& part) { m_bytes.append(part); }
    void padToFour() { m_bytes.append(QByteArray(paddedToFour(m_bytes.size()) - m_bytes.size(), '\0')); }
    const QByteArray& result() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

QString utf16Text(const QByteArray& bytes, bool stopAtZero)
{
    QString text;
    text.reserve(bytes.size() / 2);
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t c = char16_t(quint8(bytes.at(i)) | (quint8(bytes.at(i + 1)) << 8));
        if (c == 0 && stopAtZero)
            break;
        text.append(QChar(c));
    }
    return text;
}

QByteArray utf16Bytes(const QString& text)
{
    Writer w;
    for (QChar c : text)
        w.u16(c.unicode());
    return w.result();
}

// An 8-bit text of the section's code page, up to its first zero character.
QString codePageText(const QByteArray& bytes, quint16 codePage)
{
    if (codePage == kCodePageUnicode)
        return utf16Text(bytes, true);
    const qsizetype zero = bytes.indexOf('\0');
    return fromAnsi(zero < 0 ? QByteArrayView(bytes) : QByteArrayView(bytes).first(zero));
}

QByteArray codePageBytes(const QString& text, quint16 codePage)
{
    return codePage == kCodePageUnicode ? utf16Bytes(text) : toAnsi(text);
}

QString readCodePageString(Reader& r, quint16 codePage)
{
    const quint32 size = r.u32();
    return codePageText(r.take(size), codePage);
}

QDateTime oleDateTime(double days)
{
    // Beyond the years 100 to 9999 an automation date names no day.
    if (!std::isfinite(days) || std::fabs(days) > 3e6)
        return {};
    const double whole = std::trunc(days);
    const qint64 ms = qRound64(std::fabs(days - whole) * 86400000.0);
    return QDateTime(QDate(1899, 12, 30).addDays(qint64(whole)), QTime(0, 0)).addMSecs(ms);
}

QDateTime fileTime(quint64 ticks)
{
    return QDateTime(QDate(1601, 1, 1), QTime(0, 0), Qt::UTC).addMSecs(qint64(ticks / 10000)).toLocalTime();
}

QString guidText(const QUuid& id)
{
    return id.toString(QUuid::WithBraces).toUpper();
}

QVariant decodeValue(Reader& r, quint32 type, quint16 codePage);

// The size of a value of a fixed-size type that has no conversion; none for every other type.
std::optional<qint64> unconvertedSize(quint32 type)
{
    switch (type) {
    case VT_EMPTY: return 0;
    case VT_ERROR:
    case VT_INT:
    case VT_UINT: return 4;
    case VT_I8:
    case VT_UI8: return 8;
    case VT_DECIMAL: return 16;
    default: return std::nullopt;
    }
}

// An element of a list of variants. One of a type without conversion but of a known size is
// passed over and gives an empty value; one whose size cannot be known, and a vector (an element
// is never one), leave the rest of the list unreadable.
QVariant decodeVariantElement(Reader& r, quint16 codePage)
{
    const quint32 type = r.u16();
    r.u16();
    if (type & VT_VECTOR)
        damaged();
    if (const std::optional<qint64> size = unconvertedSize(type)) {
        r.skip(*size);
        return {};
    }
    QVariant value = decodeValue(r, type, codePage);
    if (!value.isValid())
        damaged();
    return value;
}

QVariant decodeVector(Reader& r, quint32 elementType, quint16 codePage)
{
    const quint32 count = r.u32();
    // Every element takes at least four bytes: a count beyond them is damage, not a reason
    // to reserve memory.
    r.need(qint64(count) * 4);
    if (elementType == VT_VARIANT) {
        QVariantList elements;
        for (quint32 i = 0; i < count; ++i) {
            elements << decodeVariantElement(r, codePage);
            r.skipPadding();
        }
        return elements;
    }
    QStringList texts;
    for (quint32 i = 0; i < count; ++i) {
        texts << readCodePageString(r, codePage);
        r.skipPadding();
    }
    return texts;
}

QVariant decodeValue(Reader& r, quint32 type, quint16 codePage)
{
    switch (type) {
    case VT_NULL: return QVariant::fromValue(nullptr);
    case VT_I2: return qint64(qint16(r.u16()));
    case VT_I4: return qint64(qint32(r.u32()));
    case VT_UI1: return qint64(r.u8());
    case VT_UI2: return qint64(r.u16());
    case VT_UI4: return qint64(r.u32());
    case VT_R4: {
        const quint32 bits = r.u32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return double(value);
    }
    case VT_R8:
    case VT_DATE: {
        const quint64 bits = r.u64();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return type == VT_R8 ? QVariant(value) : QVariant(oleDateTime(value));
    }
    case VT_CY: return double(qint64(r.u64())) / 10000.0;
    case VT_BOOL: return r.u16() != 0;
    case VT_I1: return QString(QChar(char16_t(r.u8())));
    case VT_BSTR:
    case VT_LPSTR: return readCodePageString(r, codePage);
    case VT_LPWSTR: {
        const quint32 length = r.u32();
        return utf16Text(r.take(qint64(length) * 2), true);
    }
    case VT_FILETIME: return fileTime(r.u64());
    case VT_BLOB: {
        const quint32 size = r.u32();
        return utf16Text(r.take(size), false);
    }
    case VT_CLSID: return guidText(r.guid());
    case VT_VECTOR | VT_VARIANT: return decodeVector(r, VT_VARIANT, codePage);
    case VT_VECTOR | VT_LPSTR: return decodeVector(r, VT_LPSTR, codePage);
    default: return {};
    }
}

struct TableEntry {
    quint32 id;
    quint32 offset;  // from the section's start
};

QList<std::pair<quint32, QString>> readDictionary(Reader r, quint16 codePage)
{
    QList<std::pair<quint32, QString>> names;
    const quint32 count = r.u32();
    r.need(qint64(count) * 8);
    for (quint32 i = 0; i < count; ++i) {
        const quint32 id = r.u32();
        const quint32 length = r.u32();
        if (codePage == kCodePageUnicode) {
            names.append({id, utf16Text(r.take(qint64(length) * 2), true)});
            r.skipPadding();
        } else {
            names.append({id, codePageText(r.take(length), codePage)});
        }
    }
    return names;
}

QByteArray dictionaryBytes(const QList<std::pair<quint32, QString>>& names, quint16 codePage)
{
    Writer w;
    w.u32(quint32(names.size()));
    for (const auto& [id, name] : names) {
        w.u32(id);
        const QByteArray text = codePageBytes(name, codePage);
        const int zeroSize = codePage == kCodePageUnicode ? 2 : 1;
        w.u32(quint32((text.size() + zeroSize) / zeroSize));
        w.bytes(text);
        w.bytes(QByteArray(zeroSize, '\0'));
        if (codePage == kCodePageUnicode)
            w.padToFour();
    }
    w.padToFour();
    return w.result();
}

TPropertySection readSection(const QByteArray& bytes, const QUuid& fmtId, quint32 sectionOffset)
{
    if (sectionOffset > quint32(bytes.size()))
        damaged();
    Reader header(bytes, sectionOffset, bytes.size());
    const quint32 size = header.u32();
    const quint32 count = header.u32();
    if (size < 8 || size > quint32(bytes.size()) - sectionOffset || count > (size - 8) / 8)
        damaged();
    const quint32 tableEnd = 8 + count * 8;
    QList<TableEntry> table;
    QList<quint32> offsets;
    QSet<quint32> ids;
    table.reserve(count);
    offsets.reserve(count);
    ids.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        const TableEntry entry{header.u32(), header.u32()};
        if (entry.offset < tableEnd || entry.offset > size - 4)
            damaged();
        if (ids.contains(entry.id))
            damaged();
        ids.insert(entry.id);
        table << entry;
        offsets << entry.offset;
    }
    std::sort(offsets.begin(), offsets.end());
    // Every value has bytes of its own: two ids at one offset are damage.
    if (std::adjacent_find(offsets.cbegin(), offsets.cend()) != offsets.cend())
        damaged();
    // A value reaches up to the next one's start, the last one up to the section's end.
    const auto valueEnd = [&](quint32 offset) {
        const auto next = std::upper_bound(offsets.cbegin(), offsets.cend(), offset);
        return next == offsets.cend() ? size : *next;
    };

    TPropertySection section;
    section.FmtId = fmtId;
    for (const TableEntry& entry : table) {
        if (entry.id == kPidDictionary)
            continue;
        Reader value(bytes, sectionOffset + entry.offset, sectionOffset + valueEnd(entry.offset));
        TStoredProperty property;
        property.Id = entry.id;
        property.Type = value.u16();
        value.u16();
        property.Value = value.take(value.remaining());
        section.Properties << property;
    }
    const quint16 codePage = section.CodePage();
    for (const TableEntry& entry : table) {
        if (entry.id != kPidDictionary)
            continue;
        section.HasDictionary = true;
        section.Names = readDictionary(Reader(bytes, sectionOffset + entry.offset, sectionOffset + valueEnd(entry.offset)),
                                       codePage);
    }
    for (const TStoredProperty& property : std::as_const(section.Properties))
        DecodeStoredValue(property, codePage);
    return section;
}

QByteArray sectionBytes(const TPropertySection& section)
{
    QList<std::pair<quint32, QByteArray>> values;
    if (section.HasDictionary)
        values.append({kPidDictionary, dictionaryBytes(section.Names, section.CodePage())});
    for (const TStoredProperty& property : section.Properties) {
        Writer w;
        w.u16(quint16(property.Type));
        w.u16(0);
        w.bytes(property.Value);
        w.padToFour();
        values.append({property.Id, w.result()});
    }
    Writer w;
    quint32 offset = quint32(8 + values.size() * 8);
    quint32 size = offset;
    for (const auto& value : values)
        size += quint32(value.second.size());
    w.u32(size);
    w.u32(quint32(values.size()));
    for (const auto& [id, value] : values) {
        w.u32(id);
        w.u32(offset);
        offset += quint32(value.size());
    }
    for (const auto& value : values)
        w.bytes(value.second);
    return w.result();
}

}  // namespace

quint16 TPropertySection::CodePage() const
{
    const TStoredProperty* property = Find(kPidCodePage);
    if (!property || (property->Type != VT_I2 && property->Type != VT_UI2) || property->Value.size() < 2)
        return kCodePageAnsi;
    return quint16(quint8(property->Value.at(0)) | (quint8(property->Value.at(1)) << 8));
}

const TStoredProperty* TPropertySection::Find(quint32 id) const
{
    const auto it = std::find_if(Properties.cbegin(), Properties.cend(),
                                 [id](const TStoredProperty& property) { return property.Id == id; });
    return it == Properties.cend() ? nullptr : &*it;
}

TStoredProperty* TPropertySection::Find(quint32 id)
{
    return const_cast<TStoredProperty*>(std::as_const(*this).Find(id));
}

TPropertySection* TPropertySetStream::Section(const QUuid& fmtId)
{
    return const_cast<TPropertySection*>(std::as_const(*this).Section(fmtId));
}

const TPropertySection* TPropertySetStream::Section(const QUuid& fmtId) const
{
    const auto it = std::find_if(Sections.cbegin(), Sections.cend(),
                                 [&](const TPropertySection& section) { return section.FmtId == fmtId; });
    return it == Sections.cend() ? nullptr : &*it;
}

TPropertySetStream ReadPropertySetStream(const QByteArray& bytes)
{
    if (bytes.size() > kMaxPropertySetStreamSize)
        damaged();
    Reader r(bytes, 0, bytes.size());
    if (r.u16() != kByteOrderMark)
        damaged();
    TPropertySetStream stream;
    stream.Version = r.u16();
    stream.SystemIdentifier = r.u32();
    stream.ClassId = r.guid();
    const quint32 count = r.u32();
    r.need(qint64(count) * kSectionEntrySize);
    QList<std::pair<QUuid, quint32>> sections;
    for (quint32 i = 0; i < count; ++i) {
        const QUuid fmtId = r.guid();
        sections.append({fmtId, r.u32()});
    }
    // Every section has bytes of its own: sections that share bytes are damage.
    QList<std::pair<quint32, quint32>> extents;  // offset, size
    for (const auto& [fmtId, offset] : sections) {
        if (offset > quint32(bytes.size()))
            damaged();
        Reader sizeField(bytes, offset, bytes.size());
        extents.append({offset, sizeField.u32()});
    }
    std::sort(extents.begin(), extents.end());
    for (qsizetype i = 1; i < extents.size(); ++i) {
        if (qint64(extents.at(i - 1).first) + extents.at(i - 1).second > extents.at(i).first)
            damaged();
    }
    for (const auto& [fmtId, offset] : sections)
        stream.Sections << readSection(bytes, fmtId, offset);
    return stream;
}

QByteArray WritePropertySetStream(const TPropertySetStream& stream)
{
    QList<QByteArray> sections;
    for (const TPropertySection& section : stream.Sections)
        sections << sectionBytes(section);
    Writer w;
    w.u16(kByteOrderMark);
    w.u16(stream.Version);
    w.u32(stream.SystemIdentifier);
    w.guid(stream.ClassId);
    w.u32(quint32(sections.size()));
    quint32 offset = quint32(kHeaderSize + sections.size() * kSectionEntrySize);
    for (qsizetype i = 0; i < sections.size(); ++i) {
        w.guid(stream.Sections.at(i).FmtId);
        w.u32(offset);
        offset += quint32(sections.at(i).size());
    }
    for (const QByteArray& section : sections)
        w.bytes(section);
    return w.result();
}

QVariant DecodeStoredValue(const TStoredProperty& property, quint16 codePage)
{
    Reader r(property.Value, 0, property.Value.size());
    return decodeValue(r, property.Type, codePage);
}

QByteArray EncodeLpwstrValue(const QString& text)
{
    Writer w;
    w.u32(quint32(text.size() + 1));
    w.bytes(utf16Bytes(text));
    w.u16(0);
    w.padToFour();
    return w.result();
}

}  // namespace zv
