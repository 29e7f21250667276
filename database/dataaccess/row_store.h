#pragma once

#include <cstdint>
#include <vector>

#include <QByteArrayView>
#include <QDateTime>
#include <QStringDecoder>
#include <QStringView>
#include <QVariant>

namespace zv::da {

// The marker of a value not read yet (a memo or blob left out of a fetch).
struct TDeferredValue {};
QVariant DeferredValue();
bool IsDeferred(const QVariant& value);

// What a stored value is.
enum class TCellKind : std::uint8_t { Null, Integer, Float, Boolean, Text, Bytes, DateTime, Deferred, Other };

// A stored value read without copying. Texts and bytes are views into the row: they stay valid
// only until the row is replaced or removed or the store is cleared, and they are deliberately
// not QString or QByteArray, so that keeping one needs an explicit copy (toVariant(),
// text.toString()).
struct TCellView {
    TCellKind kind = TCellKind::Null;
    qint64 integer = 0;                  // Integer; Boolean as 0 or 1
    double number = 0;                   // Float
    QStringView text;                    // Text
    QByteArrayView bytes;                // Bytes
    const QDateTime* dateTime = nullptr; // DateTime
    const QVariant* other = nullptr;     // Other: a value of a type the store has no form for

    bool isNull() const { return kind == TCellKind::Null; }
    // The value as an owning QVariant (NULL as an invalid QVariant, Deferred as DeferredValue()).
    QVariant toVariant() const;
};

// A view of a value held elsewhere (an edit buffer); valid while that value lives unchanged.
TCellView CellViewOf(const QVariant& value);

// The rows of a result: a list of rows with a fixed number of columns, each row one block of
// memory holding its values, texts and bytes. Rows are filled one at a time (beginRow, the
// setters, appendRow) and get a serial number that no other row of the store ever gets, so that
// a row can be found again after rows before it were inserted or removed.
//
// Used on one thread.
class TRowStore {
public:
    explicit TRowStore(int columns = 0);
    ~TRowStore();
    TRowStore(const TRowStore&) = delete;
    TRowStore& operator=(const TRowStore&) = delete;

    // Removes every row and sets the number of columns.
    void reset(int columns);
    int columns() const { return m_columns; }
    int count() const { return static_cast<int>(m_rows.size()); }

    // ---- filling: beginRow, set the columns (unset ones stay NULL), appendRow ----
    void beginRow();
    void setNull(int column);
    void setInteger(int column, qint64 value);
    void setFloat(int column, double value);
    void setBoolean(int column, bool value);
    void setText(int column, QStringView value);
    // A text from UTF-8; invalid sequences become replacement characters of this value only.
    void setTextUtf8(int column, const char* utf8, qsizetype bytes);
    void setBytes(int column, QByteArrayView value);
    void setDateTime(int column, const QDateTime& value);
    // Marks a value that is read later (a memo or blob left out of the fetch).
    void setDeferred(int column);
    // Any value: stored in the form of its type (QString as text, qint64 as integer, ...).
    void setValue(int column, const QVariant& value);
    // Appends the row being filled; returns its serial.
    quint64 appendRow();
    // Inserts the row being filled before row `at` (at == count() appends); returns its serial.
    quint64 insertRow(int at);

    // ---- reading ----
    // A value of a row, borrowed (see TCellView).
    TCellView cell(int row, int column) const;
    // A value of a row as an owning QVariant.
    QVariant value(int row, int column) const { return cell(row, column).toVariant(); }
    // Every value of a row, owned.
    std::vector<QVariant> values(int row) const;

    // ---- changing ----
    // Gives a row these values (one per column); the row keeps its serial.
    void replaceRow(int row, const std::vector<QVariant>& values);
    // Gives one value of a row a new value; the row keeps its serial.
    void replaceValue(int row, int column, const QVariant& value);
    void removeRow(int row);
    // Frees the rows before row `row`; the rows from it on move to the front.
    void freeBefore(int row);
    void clear();

    quint64 serialOf(int row) const;
    // The row of a serial; -1 when no row of the store has it (any more).
    int rowOfSerial(quint64 serial) const;
    // The serial the next row will get.
    quint64 nextSerial() const { return m_nextSerial; }

private:
    struct Cell;
    struct Row;
    struct Block;

    Cell& fillCell(int column);
    void releaseFill();
    Row* buildRow();
    void destroyRow(Row* row);
    char* reservePayload(qsizetype bytes, qsizetype align);
    // Room for a row of `bytes` (a multiple of 8) in the block in use or a new one.
    void* carve(size_t bytes);

    int m_columns = 0;
    std::vector<Row*> m_rows;
    quint64 m_nextSerial = 1;
    // True while rows stand in the order of their serials, so a serial is found by halving.
    bool m_ordered = true;

    // The row being filled: its cells and the bytes of its texts and objects.
    std::vector<Cell> m_fill;
    // The payload bytes of the row being filled: m_payload.size() is the room, m_used the bytes
    // set (the room grows by doubling, so filling a row writes no byte twice).
    std::vector<char> m_payload;
    size_t m_used = 0;
    // The block new rows are carved from.
    Block* m_block = nullptr;
    bool m_fillObjects = false;
    QStringDecoder m_decoder{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
};

}  // namespace zv::da
