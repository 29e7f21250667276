/*
 * Converts between ADO's XML recordset form and typed values in memory. The reader passes through
 * the elements once, so the column definitions must come before the rows: each row is sized and
 * typed by the columns collected so far. valueFromText and valueToText are counterparts that both
 * go by the column's type name; text the first cannot take makes the reader fail, while a value
 * the second cannot convert is left out as null. The writer checks the column names, builds the
 * document in memory and turns to the file only at the end.
 */
#include "database/ado_recordset.h"

#include <cmath>
#include <initializer_list>
#include <optional>
#include <utility>

#include <QDateTime>
#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "foundation/files/file_contents.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// Elements are recognised by these namespace URIs and not by their prefixes, so a file may use
// other prefixes than the writer does.
const QString kNsSchema = QStringLiteral("uuid:BDC6E3F0-6DA3-11d1-A2A3-00805F9B34B0");
const QString kNsDataType = QStringLiteral("uuid:C2F41010-65B3-11d1-A29F-00AA00C14882");
const QString kNsRowset = QStringLiteral("urn:schemas-microsoft-com:rowset");
// A reference to the schema element inside the same document: the writer gives that element the id
// "RowsetSchema", and the two must stay in step.
const QString kNsRow = QStringLiteral("#RowsetSchema");
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
// The length of a time in kDateTimeFormat; a fraction of a second may follow (".zzz").
constexpr int kDateTimeLength = 19;

// Being noreturn, it lets callers go on after a check without a return of their own. The reason is
// a short detail such as an element or attribute name.
[[noreturn]] void fail(const QString& fileName, const QString& reason)
{
    throw EZeError(SafeFormat(LoadResString(rsAdoXmlInvalid), {fileName, reason}));
}

// All these types are read into a qint64, the unsigned ones too. A number beyond its range does
// not convert and is reported through ok.
bool isIntegerType(const QString& type)
{
    static const QStringList types = {QStringLiteral("int"), QStringLiteral("i1"), QStringLiteral("i2"),
                                      QStringLiteral("i4"),  QStringLiteral("i8"), QStringLiteral("ui1"),
                                      QStringLiteral("ui2"), QStringLiteral("ui4"), QStringLiteral("ui8")};
    return types.contains(type);
}

bool isFloatType(const QString& type)
{
    return type == QLatin1String("float") || type == QLatin1String("r4") || type == QLatin1String("r8") ||
           type == QLatin1String("number");
}

bool isDateType(const QString& type)
{
    return type == QLatin1String("dateTime") || type == QLatin1String("date") || type == QLatin1String("dateTime.tz");
}

// Sets ok to false when the text does not fit the column's type. An empty text fails for a typed
// column, since null is expressed by leaving the attribute out. Types not handled here fall
// through to plain text, which cannot fail.
QVariant valueFromText(const TAdoColumn& column, const QString& text, bool& ok)
{
    ok = true;
    if (isIntegerType(column.type))
        return QVariant(text.toLongLong(&ok));
    if (isFloatType(column.type))
        return QVariant(text.toDouble(&ok));
    if (column.type == QLatin1String("boolean")) {
        // The comparison is case-sensitive: "True", "true" and "1" are taken, "TRUE" is refused.
        ok = text == QLatin1String("True") || text == QLatin1String("False") || text == QLatin1String("1") ||
             text == QLatin1String("0") || text == QLatin1String("true") || text == QLatin1String("false");
        return QVariant(text == QLatin1String("True") || text == QLatin1String("true") || text == QLatin1String("1"));
    }
    if (isDateType(column.type)) {
        QDateTime value = QDateTime::fromString(text.left(kDateTimeLength), kDateTimeFormat);
        // The size test asks for at least one character after the point, so a bare trailing point
        // adds nothing.
        if (value.isValid() && text.size() > kDateTimeLength + 1 && text.at(kDateTimeLength) == u'.') {
            // The first three digits of the fraction are the milliseconds.
            QString digits = text.mid(kDateTimeLength + 1, 3);
            // Cuts off what follows a short fraction: "09:15:30.5Z" gives "5Z" here, then "5".
            while (!digits.isEmpty() && !digits.back().isDigit())
                digits.chop(1);
            // The digits count from the left, so they are padded on the right: "5" becomes "500"
            // and adds 500 ms, "05" becomes "050" and adds 50 ms.
            if (!digits.isEmpty())
                value = value.addMSecs(digits.leftJustified(3, u'0').toInt());
        }
        // Takes a text that holds only a date: its first ten characters give the day, and the time
        // becomes midnight.
        if (!value.isValid())
            value = QDateTime(QDate::fromString(text.left(10), Qt::ISODate), QTime(0, 0));
        ok = value.isValid();
        return QVariant(value);
    }
    return QVariant(text);
}

// Text is whatever the other three groups do not claim, so an unknown type takes the text path in
// both directions.
bool isTextType(const QString& type)
{
    return !isIntegerType(type) && !isFloatType(type) && type != QLatin1String("boolean") && !isDateType(type);
}

// The text the reader reads back as the value, or nothing when the value does not convert to
// the column's type: the value is written as null then.
std::optional<QString> valueToText(const TAdoColumn& column, QVariant value)
{
    if (isTextType(column.type))
        return value.toString();
    bool ok = true;
    // Text in a typed column is parsed first and then written in the normal form: "1" in a boolean
    // column comes out as "True", while "abc" in an integer column becomes null.
    if (value.typeId() == QMetaType::QString) {
        // A text stands for a typed value only in a form the reader takes.
        value = valueFromText(column, value.toString(), ok);
        if (!ok)
            return std::nullopt;
    }
    if (isIntegerType(column.type)) {
        const qint64 number = value.toLongLong(&ok);
        return ok ? std::optional(QString::number(number)) : std::nullopt;
    }
    if (isFloatType(column.type)) {
        const double number = value.toDouble(&ok);
        // Seventeen significant digits are enough for a double to read back exactly. Infinity and
        // NaN are written as null.
        return ok && std::isfinite(number) ? std::optional(QString::number(number, 'g', 17)) : std::nullopt;
    }
    if (column.type == QLatin1String("boolean")) {
        if (!value.canConvert<bool>())
            return std::nullopt;
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    }
    const QDateTime time = value.toDateTime();
    if (!time.isValid())
        return std::nullopt;
    // A whole second is written in the 19-character form. Otherwise three digits follow, so 50 ms
    // is written as ".050", which the reader turns back into 50.
    return time.time().msec() == 0 ? time.toString(kDateTimeFormat)
                                   : time.toString(kDateTimeFormat + QStringLiteral(".zzz"));
}

// True for a name that stands as an XML attribute name without a namespace prefix (XML 1.0's
// NameStartChar and NameChar, without the colon); "xmlns" would declare a namespace.
bool isXmlName(const QString& name)
{
    // An empty name can never be an attribute name, and "xmlns" is excluded although its
    // characters alone would pass.
    if (name.isEmpty() || name == QLatin1String("xmlns"))
        return false;
    const auto inRanges = [](char32_t c, std::initializer_list<std::pair<char32_t, char32_t>> ranges) {
        for (const auto& [low, high] : ranges)
            if (c >= low && c <= high)
                return true;
        return false;
    };
    bool first = true;
    // Runs over whole code points, because QString stores characters above 0xFFFF as two units
    // that the last range would not match singly.
    for (const char32_t c : name.toUcs4()) {
        const bool start = inRanges(c, {{U'A', U'Z'}, {U'_', U'_'}, {U'a', U'z'}, {0xC0, 0xD6}, {0xD8, 0xF6},
                                        {0xF8, 0x2FF}, {0x370, 0x37D}, {0x37F, 0x1FFF}, {0x200C, 0x200D},
                                        {0x2070, 0x218F}, {0x2C00, 0x2FEF}, {0x3001, 0xD7FF}, {0xF900, 0xFDCF},
                                        {0xFDF0, 0xFFFD}, {0x10000, 0xEFFFF}});
        const bool further = start || inRanges(c, {{U'-', U'.'}, {U'0', U'9'}, {0xB7, 0xB7}, {0x300, 0x36F},
                                                   {0x203F, 0x2040}});
        // The first character is held to the stricter set: "a1" passes but "1a" does not. A space
        // or a colon is in neither set, so "my field" and "a:b" are refused.
        if (first ? !start : !further)
            return false;
        first = false;
    }
    return true;
}

// Expects the reader on the start of an AttributeType element and leaves it on that element's end,
// so the caller's loop can carry on from there.
void readColumn(QXmlStreamReader& xml, TAdoRecordset& result)
{
    TAdoColumn column;
    column.name = xml.attributes().value(QStringLiteral("name")).toString();
    column.autoIncrement = xml.attributes().value(kNsRowset, QStringLiteral("autoincrement")) == QLatin1String("true");
    while (xml.readNextStartElement()) {
        if (xml.namespaceUri() == kNsSchema && xml.name() == QLatin1String("datatype")) {
            const QXmlStreamAttributes a = xml.attributes();
            // Without this test a missing type would replace the default "string" with an empty
            // text.
            if (a.hasAttribute(kNsDataType, QStringLiteral("type")))
                column.type = a.value(kNsDataType, QStringLiteral("type")).toString();
            // A missing or non-numeric length converts to 0, the value for "not given".
            column.maxLength = a.value(kNsDataType, QStringLiteral("maxLength")).toInt();
            column.longText = a.value(kNsRowset, QStringLiteral("long")) == QLatin1String("true");
        }
        // Moves past the end of the child just seen. Without it, the next call would meet that end
        // and stop the loop before later children were read.
        xml.skipCurrentElement();
    }
    result.columns.append(column);
}

}  // namespace

// Where names differ only in case the first column wins, so the reader would put the values of
// both into that one.
int TAdoRecordset::ColumnIndex(const QString& name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TAdoRecordset ReadAdoRecordset(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        fail(fileName, file.errorString());
    QXmlStreamReader xml(&file);
    // Entities are never resolved from outside: the reader only knows the predefined ones, and a
    // document type declaration is refused outright.
    TAdoRecordset result;
    bool sawSchema = false;
    bool sawData = false;
    // atEnd() is also true after a parse error, so the loop ends in both cases and hasError()
    // tells them apart afterwards.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isDTD())
            fail(fileName, QStringLiteral("DTD"));
        if (!xml.isStartElement())
            continue;
        if (xml.namespaceUri() == kNsSchema && xml.name() == QLatin1String("Schema")) {
            sawSchema = true;
        } else if (xml.namespaceUri() == kNsSchema && xml.name() == QLatin1String("AttributeType")) {
            readColumn(xml, result);
        } else if (xml.namespaceUri() == kNsRowset && xml.name() == QLatin1String("data")) {
            // Only notes that the data element exists. A recordset without rows is valid, but one
            // without this element is refused below.
            sawData = true;
        } else if (xml.namespaceUri() == kNsRow && xml.name() == QLatin1String("row")) {
            if (!sawSchema)
                fail(fileName, QStringLiteral("z:row ohne Schema"));
            // Starts with an invalid QVariant for each column, so a column without an attribute in
            // this row stays null.
            QList<QVariant> row(result.columns.size());
            for (const QXmlStreamAttribute& attribute : xml.attributes()) {
                // name() is the local name without a prefix. An attribute that matches no column
                // rejects the whole file instead of being dropped silently.
                const int index = result.ColumnIndex(attribute.name().toString());
                if (index < 0)
                    fail(fileName, attribute.name().toString());
                bool ok = false;
                row[index] = valueFromText(result.columns[index], attribute.value().toString(), ok);
                if (!ok)
                    fail(fileName, attribute.name().toString() + QStringLiteral("=") + attribute.value().toString());
            }
            result.rows.append(row);
        }
    }
    // Checked before the completeness test, so that a broken document is reported with the
    // parser's own message.
    if (xml.hasError())
        fail(fileName, xml.errorString());
    if (!sawSchema || !sawData || result.columns.isEmpty())
        fail(fileName, QStringLiteral("rs:data"));
    return result;
}

void WriteAdoRecordset(const TAdoRecordset& recordset, const QString& fileName)
{
    // Collects all unusable names before failing, so that the message lists them together. Nothing
    // has been written at this point.
    QStringList invalidNames;
    for (const TAdoColumn& column : recordset.columns)
        if (!isXmlName(column.name))
            invalidNames << u'"' + column.name + u'"';
    if (!invalidNames.isEmpty())
        throw EZeError(SafeFormat(LoadResString(rsAdoColumnNamesInvalid), {fileName, invalidNames.join(QStringLiteral(", "))}));
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartElement(QStringLiteral("xml"));
    // Declaring the namespaces up front fixes their prefixes; otherwise the stream writer would
    // generate names of its own on first use.
    xml.writeNamespace(kNsSchema, QStringLiteral("s"));
    xml.writeNamespace(kNsDataType, QStringLiteral("dt"));
    xml.writeNamespace(kNsRowset, QStringLiteral("rs"));
    xml.writeNamespace(kNsRow, QStringLiteral("z"));
    xml.writeStartElement(kNsSchema, QStringLiteral("Schema"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("RowsetSchema"));
    xml.writeStartElement(kNsSchema, QStringLiteral("ElementType"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("row"));
    xml.writeAttribute(QStringLiteral("content"), QStringLiteral("eltOnly"));
    xml.writeAttribute(kNsRowset, QStringLiteral("updatable"), QStringLiteral("true"));
    for (int i = 0; i < recordset.columns.size(); ++i) {
        const TAdoColumn& column = recordset.columns[i];
        xml.writeStartElement(kNsSchema, QStringLiteral("AttributeType"));
        xml.writeAttribute(QStringLiteral("name"), column.name);
        // Column numbers start at 1 in the file, while the list index starts at 0.
        xml.writeAttribute(kNsRowset, QStringLiteral("number"), QString::number(i + 1));
        xml.writeAttribute(kNsRowset, QStringLiteral("nullable"), QStringLiteral("true"));
        if (column.autoIncrement)
            xml.writeAttribute(kNsRowset, QStringLiteral("autoincrement"), QStringLiteral("true"));
        // Attributes written after writeEmptyElement still belong to that element, which needs no
        // end call. The writeEndElement further down therefore closes AttributeType.
        xml.writeEmptyElement(kNsSchema, QStringLiteral("datatype"));
        xml.writeAttribute(kNsDataType, QStringLiteral("type"), column.type);
        // The optional attributes are written only when they differ from the defaults, and the
        // reader restores those defaults when they are missing.
        if (column.maxLength > 0)
            xml.writeAttribute(kNsDataType, QStringLiteral("maxLength"), QString::number(column.maxLength));
        if (column.longText)
            xml.writeAttribute(kNsRowset, QStringLiteral("long"), QStringLiteral("true"));
        xml.writeEndElement();
    }
    xml.writeEmptyElement(kNsSchema, QStringLiteral("extends"));
    // The prefix here is part of a plain attribute value that the stream writer does not adjust,
    // so it must match the "rs" declared above.
    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("rs:rowbase"));
    xml.writeEndElement();  // ElementType
    xml.writeEndElement();  // Schema
    xml.writeStartElement(kNsRowset, QStringLiteral("data"));
    for (const QList<QVariant>& row : recordset.rows) {
        xml.writeEmptyElement(kNsRow, QStringLiteral("row"));
        // A row may be shorter than the column list: the missing values get no attribute and read
        // back as null. Values beyond the last column are ignored.
        for (int i = 0; i < recordset.columns.size() && i < row.size(); ++i)
            if (row[i].isValid() && !row[i].isNull())
                if (const std::optional<QString> text = valueToText(recordset.columns[i], row[i]))
                    xml.writeAttribute(recordset.columns[i].name, *text);
    }
    xml.writeEndElement();  // rs:data
    xml.writeEndElement();  // xml
    bytes.append('\n');
    WriteAnsiStringToFile(bytes, fileName, true);
}

}  // namespace zv
