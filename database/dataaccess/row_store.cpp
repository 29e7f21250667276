/*
 * Keeps table rows packed in shared memory blocks and hands their cells out as borrowed views or
 * as QVariant copies. A row is first gathered in a fill buffer: beginRow() clears it, the setters
 * write cells and payload, and appendRow() or insertRow() copies the result into a block.
 * Replacing a row goes through the same buffer, so it discards a row still being filled. Rows are
 * found by position, which shifts on insertion and removal, or by a serial that stays with the
 * row. Date-times and heap values have one owner at a time, first the fill buffer, then the row.
 */
#include "database/dataaccess/row_store.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace zv::da {

QVariant DeferredValue()
{
    return QVariant::fromValue(TDeferredValue{});
}

bool IsDeferred(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<TDeferredValue>();
}

// The view borrows text, bytes, date-times and other values from the variant, so the variant must
// outlive it and stay unchanged. Numbers and booleans are copied.
TCellView CellViewOf(const QVariant& value)
{
    TCellView v;
    // A variant that has a type but is null also becomes Null; its type is lost.
    if (!value.isValid() || value.isNull())
        return v;
    switch (value.typeId()) {
    case QMetaType::LongLong: case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong: case QMetaType::ULongLong:
        v.kind = TCellKind::Integer;
        v.integer = value.toLongLong();
        return v;
    case QMetaType::Double: case QMetaType::Float:
        v.kind = TCellKind::Float;
        v.number = value.toDouble();
        return v;
    case QMetaType::Bool:
        v.kind = TCellKind::Boolean;
        v.integer = value.toBool() ? 1 : 0;
        return v;
    case QMetaType::QString:
        v.kind = TCellKind::Text;
        v.text = *static_cast<const QString*>(value.constData());
        return v;
    case QMetaType::QByteArray:
        v.kind = TCellKind::Bytes;
        v.bytes = *static_cast<const QByteArray*>(value.constData());
        return v;
    case QMetaType::QDateTime:
        v.kind = TCellKind::DateTime;
        v.dateTime = static_cast<const QDateTime*>(value.constData());
        return v;
    default:
        break;
    }
    v.kind = IsDeferred(value) ? TCellKind::Deferred : TCellKind::Other;
    // Set for Deferred as well, whereas TRowStore::cell() leaves it unset for that kind, so
    // readers should use it for Other only.
    v.other = &value;
    return v;
}

// Makes an owning copy that no longer depends on the viewed memory. Number types come back
// widened: an int 7 that went in returns as a 64-bit 7, a float as a double.
QVariant TCellView::toVariant() const
{
    switch (kind) {
    case TCellKind::Null: return {};
    case TCellKind::Integer: return integer;
    case TCellKind::Float: return number;
    case TCellKind::Boolean: return integer != 0;
    case TCellKind::Text: return text.toString();
    case TCellKind::Bytes: return bytes.toByteArray();
    case TCellKind::DateTime: return *dateTime;
    case TCellKind::Deferred: return DeferredValue();
    case TCellKind::Other: return *other;
    }
    return {};
}

// One value of a row: numbers in place, texts, bytes and date-times in the row's payload
// (offset and length), values of other types on the heap, owned by the row.
struct TRowStore::Cell {
    // Cells are copied into rows with memcpy, so they must stay plain data: ownership of objects
    // is handled by the store, not by a destructor here.
    TCellKind kind = TCellKind::Null;
    // Counts UTF-16 units for Text and bytes for Bytes; the other kinds leave it 0.
    quint32 length = 0;
    union {
        qint64 integer = 0;
        double number;
        // Relative to the start of the payload, so it stays valid when the fill buffer grows and
        // when the payload is copied into a row.
        quint32 offset;
        QVariant* other;
    };
};

// Memory that rows are carved from, one after the other: a row costs no allocation of its own,
// and a block goes back to the system when the last of its rows is destroyed (rows that are
// replaced or removed leave their space unused until then).
struct TRowStore::Block {
    size_t live = 0;  // rows carved from the block and not yet destroyed
    size_t used = 0;  // bytes carved
    size_t size = 0;  // bytes after this head
    char* data() { return reinterpret_cast<char*>(this + 1); }
};

// A row: this head, then one Cell per column, then the payload.
struct TRowStore::Row {
    // Identifies the row while its position changes; replaceRow() carries it over to the new row.
    quint64 serial;
    // Lets destroyRow() find the live count to lower, since the row may lie in an older block than
    // m_block.
    Block* block;
    quint32 columns;
    // Some cell owns an object (a date-time in the payload or a heap value) to destroy.
    bool objects;

    Cell* cells() { return reinterpret_cast<Cell*>(this + 1); }
    const Cell* cells() const { return reinterpret_cast<const Cell*>(this + 1); }
    // Depends on columns, which must therefore be set before the payload is touched.
    char* payload() { return reinterpret_cast<char*>(cells() + columns); }
    const char* payload() const { return reinterpret_cast<const char*>(cells() + columns); }
};

TRowStore::TRowStore(int columns) : m_columns(columns) {}

TRowStore::~TRowStore()
{
    // Destroying the rows also frees the older blocks with them; only the block in use is left to
    // delete below.
    clear();
    releaseFill();
    if (m_block)
        ::operator delete(m_block);
}

void TRowStore::reset(int columns)
{
    clear();
    // Must come before m_fill.clear(), as the cells are what leads to the objects to destroy.
    // Afterwards beginRow() is needed before any setter. Serials keep counting, so one from before
    // the reset matches no new row.
    releaseFill();
    m_fill.clear();
    m_columns = columns;
}

void TRowStore::clear()
{
    for (Row* r : m_rows)
        destroyRow(r);
    m_rows.clear();
    // An empty list is in serial order again, which turns the binary search in rowOfSerial() back
    // on after an insertion had turned it off.
    m_ordered = true;
}

void TRowStore::destroyRow(Row* row)
{
    // Rows of plain numbers, texts and bytes skip the walk over their cells.
    if (row->objects) {
        Cell* cells = row->cells();
        for (quint32 c = 0; c < row->columns; ++c) {
            if (cells[c].kind == TCellKind::DateTime)
                std::destroy_at(reinterpret_cast<QDateTime*>(row->payload() + cells[c].offset));
            else if (cells[c].kind == TCellKind::Other)
                delete cells[c].other;
        }
    }
    // Read before the count drops, because the row's own memory may go with the block.
    Block* block = row->block;
    if (--block->live > 0)
        return;
    if (block == m_block)
        block->used = 0;  // empty again: new rows start at its beginning
    else
        ::operator delete(block);
}

// ---------------------------------------------------------------- filling

void TRowStore::releaseFill()
{
    if (m_fillObjects) {
        for (Cell& cell : m_fill) {
            if (cell.kind == TCellKind::DateTime)
                std::destroy_at(reinterpret_cast<QDateTime*>(m_payload.data() + cell.offset));
            else if (cell.kind == TCellKind::Other)
                delete cell.other;
            // Keeps a later fillCell() from destroying the same object again.
            cell.kind = TCellKind::Null;
        }
    }
    m_fillObjects = false;
}

void TRowStore::beginRow()
{
    // Drops the objects of a row that was begun but never appended.
    releaseFill();
    // Columns that get no setter call stay Null.
    m_fill.assign(static_cast<size_t>(m_columns), Cell());
    m_used = 0;
}

// Every setter passes through here first, so the old value is gone before the new one is written.
// Payload bytes of a replaced value stay unused in the row.
TRowStore::Cell& TRowStore::fillCell(int column)
{
    Cell& cell = m_fill[static_cast<size_t>(column)];
    // A value set twice: the first one's object goes.
    if (cell.kind == TCellKind::DateTime)
        std::destroy_at(reinterpret_cast<QDateTime*>(m_payload.data() + cell.offset));
    else if (cell.kind == TCellKind::Other)
        delete cell.other;
    cell.kind = TCellKind::Null;
    return cell;
}

// Returns aligned room at the end of the payload. With 5 bytes used, a request for 6 bytes aligned
// to 2 starts at 6 and ends at 12. The pointer holds only until the next call, which may move the
// buffer; cells therefore store offsets.
char* TRowStore::reservePayload(qsizetype bytes, qsizetype align)
{
    size_t at = m_used;
    at = (at + static_cast<size_t>(align) - 1) / static_cast<size_t>(align) * static_cast<size_t>(align);
    const size_t end = at + static_cast<size_t>(bytes);
    // The payload may hold date-times, which may move with it (Qt marks them relocatable).
    if (end > m_payload.size())
        m_payload.resize(std::max(end, 2 * m_payload.size()));
    m_used = end;
    return m_payload.data() + at;
}

void TRowStore::setNull(int column)
{
    fillCell(column);
}

void TRowStore::setInteger(int column, qint64 value)
{
    Cell& cell = fillCell(column);
    cell.kind = TCellKind::Integer;
    cell.integer = value;
}

void TRowStore::setFloat(int column, double value)
{
    Cell& cell = fillCell(column);
    cell.kind = TCellKind::Float;
    cell.number = value;
}

void TRowStore::setBoolean(int column, bool value)
{
    Cell& cell = fillCell(column);
    cell.kind = TCellKind::Boolean;
    cell.integer = value ? 1 : 0;
}

void TRowStore::setText(int column, QStringView value)
{
    fillCell(column);
    char* out = reservePayload(value.size() * qsizetype(sizeof(char16_t)), alignof(char16_t));
    std::memcpy(out, value.utf16(), static_cast<size_t>(value.size()) * sizeof(char16_t));
    Cell& cell = m_fill[static_cast<size_t>(column)];
    cell.kind = TCellKind::Text;
    cell.offset = static_cast<quint32>(out - m_payload.data());
    // In units, not bytes: "abc" takes 6 bytes of payload and has length 3.
    cell.length = static_cast<quint32>(value.size());
}

void TRowStore::setTextUtf8(int column, const char* utf8, qsizetype bytes)
{
    fillCell(column);
    // UTF-16 never needs more units than the UTF-8 text has bytes; the decoder asks for one
    // unit more than that (requiredSpace) for what it writes.
    char* out = reservePayload((bytes + 1) * qsizetype(sizeof(char16_t)), alignof(char16_t));
    const size_t start = static_cast<size_t>(out - m_payload.data());
    char16_t* begin = reinterpret_cast<char16_t*>(out);
    // Most stored texts are ASCII: those are widened directly, the rest decoded.
    qsizetype ascii = 0;
    while (ascii < bytes && static_cast<unsigned char>(utf8[ascii]) < 0x80) {
        begin[ascii] = static_cast<char16_t>(utf8[ascii]);
        ++ascii;
    }
    char16_t* end = begin + ascii;
    if (ascii < bytes)
        end = reinterpret_cast<char16_t*>(m_decoder.appendToBuffer(
            reinterpret_cast<QChar*>(end), QByteArrayView(utf8 + ascii, bytes - ascii)));
    const auto units = static_cast<size_t>(end - begin);
    // Gives back what the estimate reserved too much. A 3-byte text of one ASCII letter and one
    // two-byte character reserves 8 bytes, but yields 2 units and keeps 4.
    m_used = start + units * sizeof(char16_t);
    Cell& cell = m_fill[static_cast<size_t>(column)];
    cell.kind = TCellKind::Text;
    cell.offset = static_cast<quint32>(start);
    cell.length = static_cast<quint32>(units);
}

void TRowStore::setBytes(int column, QByteArrayView value)
{
    fillCell(column);
    char* out = reservePayload(value.size(), 1);
    // An empty array still becomes a Bytes cell of length 0, distinct from Null.
    if (!value.isEmpty())
        std::memcpy(out, value.data(), static_cast<size_t>(value.size()));
    Cell& cell = m_fill[static_cast<size_t>(column)];
    cell.kind = TCellKind::Bytes;
    cell.offset = static_cast<quint32>(out - m_payload.data());
    cell.length = static_cast<quint32>(value.size());
}

void TRowStore::setDateTime(int column, const QDateTime& value)
{
    fillCell(column);
    char* out = reservePayload(sizeof(QDateTime), alignof(QDateTime));
    new (out) QDateTime(value);
    Cell& cell = m_fill[static_cast<size_t>(column)];
    cell.kind = TCellKind::DateTime;
    cell.offset = static_cast<quint32>(out - m_payload.data());
    // Without this flag neither releaseFill() nor destroyRow() would look for the object.
    m_fillObjects = true;
}

void TRowStore::setDeferred(int column)
{
    fillCell(column).kind = TCellKind::Deferred;
}

void TRowStore::setValue(int column, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        setNull(column);
        return;
    }
    // The grouping of types matches CellViewOf(), so a stored value and a viewed variant get the
    // same kind; change both together.
    switch (value.typeId()) {
    case QMetaType::LongLong: case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong: case QMetaType::ULongLong:
        setInteger(column, value.toLongLong());
        return;
    case QMetaType::Double: case QMetaType::Float:
        setFloat(column, value.toDouble());
        return;
    case QMetaType::Bool:
        setBoolean(column, value.toBool());
        return;
    case QMetaType::QString:
        setText(column, *static_cast<const QString*>(value.constData()));
        return;
    case QMetaType::QByteArray:
        setBytes(column, *static_cast<const QByteArray*>(value.constData()));
        return;
    case QMetaType::QDateTime:
        setDateTime(column, *static_cast<const QDateTime*>(value.constData()));
        return;
    default:
        break;
    }
    // Checked before the fallback, so a deferred marker costs no heap object.
    if (IsDeferred(value)) {
        setDeferred(column);
        return;
    }
    Cell& cell = fillCell(column);
    cell.kind = TCellKind::Other;
    // The cell owns this copy until fillCell(), releaseFill() or, once the row is built,
    // destroyRow() deletes it.
    cell.other = new QVariant(value);
    m_fillObjects = true;
}

void* TRowStore::carve(size_t bytes)
{
    constexpr size_t kBlockBytes = 64 * 1024;
    // With 36 bytes left, a row of 64 starts a new block. The old one stays allocated for its
    // living rows and is deleted with the last of them.
    if (!m_block || m_block->size - m_block->used < bytes) {
        // The block in use goes when no row of it lives any more.
        if (m_block && m_block->live == 0)
            ::operator delete(m_block);
        // A row larger than the usual block gets one of exactly its size.
        const size_t size = std::max(kBlockBytes, bytes);
        m_block = new (::operator new(sizeof(Block) + size)) Block;
        m_block->size = size;
    }
    void* at = m_block->data() + m_block->used;
    m_block->used += bytes;
    ++m_block->live;
    return at;
}

// Turns the fill buffer into a row. The buffer must hold m_columns cells, so beginRow() has to
// have run since construction or reset().
TRowStore::Row* TRowStore::buildRow()
{
    const size_t cells = static_cast<size_t>(m_columns) * sizeof(Cell);
    // Rounded up to a multiple of 8, so 61 bytes take 64 and the next row's head stays aligned.
    Row* row = static_cast<Row*>(carve((sizeof(Row) + cells + m_used + 7) / 8 * 8));
    row->serial = m_nextSerial++;
    // Read after carve(), which may have switched to a new block.
    row->block = m_block;
    row->columns = static_cast<quint32>(m_columns);
    row->objects = m_fillObjects;
    if (cells)
        std::memcpy(row->cells(), m_fill.data(), cells);
    // The date-times move with the bytes: they are relocatable, and the fill buffer forgets them.
    if (m_used)
        std::memcpy(row->payload(), m_payload.data(), m_used);
    m_fillObjects = false;
    // The row owns the objects now; stale cells here would make the next fillCell() destroy them a
    // second time.
    std::fill(m_fill.begin(), m_fill.end(), Cell());
    m_used = 0;
    return row;
}

quint64 TRowStore::appendRow()
{
    Row* row = buildRow();
    m_rows.push_back(row);
    return row->serial;
}

quint64 TRowStore::insertRow(int at)
{
    // A position at or past the end is a plain append, which keeps the serials ascending; a
    // negative one goes to the front.
    if (at >= count())
        return appendRow();
    Row* row = buildRow();
    m_rows.insert(m_rows.begin() + std::max(at, 0), row);
    // The newest serial now stands before older ones, so rowOfSerial() has to scan until clear().
    m_ordered = false;
    return row->serial;
}

// ---------------------------------------------------------------- reading

TCellView TRowStore::cell(int row, int column) const
{
    const Row* r = m_rows[static_cast<size_t>(row)];
    const Cell& c = r->cells()[column];
    TCellView v;
    v.kind = c.kind;
    switch (c.kind) {
    case TCellKind::Null: case TCellKind::Deferred:
        break;
    case TCellKind::Integer: case TCellKind::Boolean:
        v.integer = c.integer;
        break;
    case TCellKind::Float:
        v.number = c.number;
        break;
    case TCellKind::Text:
        v.text = QStringView(reinterpret_cast<const char16_t*>(r->payload() + c.offset), c.length);
        break;
    case TCellKind::Bytes:
        v.bytes = QByteArrayView(r->payload() + c.offset, c.length);
        break;
    case TCellKind::DateTime:
        v.dateTime = reinterpret_cast<const QDateTime*>(r->payload() + c.offset);
        break;
    case TCellKind::Other:
        v.other = c.other;
        break;
    }
    return v;
}

std::vector<QVariant> TRowStore::values(int row) const
{
    std::vector<QVariant> out;
    out.reserve(static_cast<size_t>(m_columns));
    for (int c = 0; c < m_columns; ++c)
        out.push_back(value(row, c));
    return out;
}

// ---------------------------------------------------------------- changing

void TRowStore::replaceRow(int row, const std::vector<QVariant>& values)
{
    beginRow();
    // Missing values leave their columns Null, surplus ones are ignored.
    for (int c = 0; c < m_columns && c < static_cast<int>(values.size()); ++c)
        setValue(c, values[static_cast<size_t>(c)]);
    Row*& slot = m_rows[static_cast<size_t>(row)];
    const quint64 serial = slot->serial;
    Row* fresh = buildRow();
    // Takes back the number buildRow() used: with 20 next, replacing row 7 builds 20, returns the
    // counter to 20 and labels the new row 7. Order by serial is thus unchanged.
    --m_nextSerial;
    fresh->serial = serial;
    destroyRow(slot);
    slot = fresh;
}

void TRowStore::replaceValue(int row, int column, const QVariant& value)
{
    // The whole row is rebuilt, since its payload is packed and a longer text would not fit in
    // place.
    std::vector<QVariant> all = values(row);
    all[static_cast<size_t>(column)] = value;
    replaceRow(row, all);
}

void TRowStore::removeRow(int row)
{
    destroyRow(m_rows[static_cast<size_t>(row)]);
    // Later rows move down one position but keep their serials and their order.
    m_rows.erase(m_rows.begin() + row);
}

void TRowStore::freeBefore(int row)
{
    // A negative row frees nothing, one past the end frees all. After freeBefore(3), the former
    // row 3 is row 0.
    row = std::clamp(row, 0, count());
    for (int i = 0; i < row; ++i)
        destroyRow(m_rows[static_cast<size_t>(i)]);
    m_rows.erase(m_rows.begin(), m_rows.begin() + row);
}

quint64 TRowStore::serialOf(int row) const
{
    return m_rows[static_cast<size_t>(row)]->serial;
}

int TRowStore::rowOfSerial(quint64 serial) const
{
    if (m_ordered) {
        // Removed rows leave gaps, so the hit must be compared: among 4, 5, 9 a search for 6 stops
        // at 9 and gives -1.
        const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), serial,
                                         [](const Row* r, quint64 s) { return r->serial < s; });
        return it != m_rows.end() && (*it)->serial == serial ? static_cast<int>(it - m_rows.begin()) : -1;
    }
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]->serial == serial)
            return static_cast<int>(i);
    return -1;
}

}  // namespace zv::da
