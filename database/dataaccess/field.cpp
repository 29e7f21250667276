/*
 * Converts field values between their stored form, typed C++ values and text. Reads start from the
 * data set's current cell; the number and date getters use it directly when its kind fits and
 * otherwise go through a variant or its text. Writes convert to what the field type holds and end
 * in store(), which passes the value to the data set. Typed-in text goes through FieldValueOfText,
 * and numbers are shown through a number layout kept per thread. Refused conversions raise
 * EDatabaseError with the value and the field name.
 */
#include "database/dataaccess/dataset.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <string_view>

#include <QLocale>

#include "database/dataaccess/engine_backend.h"
#include "database/dataaccess/field_text.h"
#include "foundation/res_text.h"
#include "foundation/date_text.h"

namespace zv {

namespace {

ZV_RESTEXT(rsDaConvert, "Der Wert \"%1\" des Feldes \"%2\" kann nicht in %3 umgewandelt werden.");
ZV_RESTEXT(rsDaWhatInteger, "eine Ganzzahl");
ZV_RESTEXT(rsDaWhatFloat, "eine Zahl");
ZV_RESTEXT(rsDaWhatDate, "ein Datum");
ZV_RESTEXT(rsDaWhatBoolean, "einen Wahrheitswert");
ZV_RESTEXT(rsDaWhatGuid, "eine GUID");

// A date text as the engines write it ("2024-01-31 08:00:00"), or as users and the program's
// own texts write it (the locale's order); invalid when it is neither.
QDateTime parseDateTimeText(const QString& text)
{
    const QString s = text.trimmed();
    // The SQL form is tried first, so a text that both readers would take is not read in the
    // locale's order.
    const QDateTime dt = ParseSqlDateTime(s);
    if (dt.isValid())
        return dt;
    return TryTextToDateTime(s).value_or(QDateTime());
}

// Reads German and English words, trimmed and without case: " ja " gives true, "No" gives false.
// Other text, including an empty one, returns false with *ok cleared, so callers must look at ok
// to tell it from a real false.
bool truthText(const QString& s, bool* ok)
{
    const QString u = s.trimmed().toUpper();
    *ok = true;
    if (u == u"T" || u == u"TRUE" || u == u"1" || u == u"J" || u == u"JA" || u == u"Y" || u == u"YES")
        return true;
    if (u == u"F" || u == u"FALSE" || u == u"0" || u == u"N" || u == u"NEIN" || u == u"NO")
        return false;
    *ok = false;
    return false;
}

bool isOneCharText(TFieldType t, int size)
{
    return (t == ftString || t == ftWideString || t == ftFixedChar || t == ftFixedWideChar) && size == 1;
}

// `what` is a tag that picks the wording: "float", "date", "bool" or "guid". Any other tag, "int"
// among them, keeps the integer wording.
[[noreturn]] void throwConvertError(const QVariant& value, const QString& fieldName, const char* what)
{
    const ResText* text = &rsDaWhatInteger;
    if (std::string_view(what) == "float")
        text = &rsDaWhatFloat;
    else if (std::string_view(what) == "date")
        text = &rsDaWhatDate;
    else if (std::string_view(what) == "bool")
        text = &rsDaWhatBoolean;
    else if (std::string_view(what) == "guid")
        text = &rsDaWhatGuid;
    // The arg() overload with several texts fills all markers in one pass, so a value that itself
    // contains "%2" is printed as it is.
    throw EDatabaseError(LoadResString(rsDaConvert).arg(value.toString(), fieldName, LoadResString(*text)));
}

}  // namespace

// A value at exactly midnight is shown as a date alone unless the type is ftTime: 2024-01-31 00:00
// gives just the date, 08:00 on that day gives date and time. An invalid value gives an empty
// text.
QString DateTimeDisplayText(const QDateTime& value, TFieldType type)
{
    if (!value.isValid())
        return {};
    if (type == ftTime)
        return TimeToText(value.time());
    if (type == ftDate || value.time() == QTime(0, 0))
        return DateToText(value.date());
    return DateTimeToText(value);
}

namespace {

// How the current locale writes a number in fixed notation, when it does so with ASCII digits:
// its minus sign, decimal point, group separator and group sizes. Read once per thread and
// locale, since grids write thousands of numbers; `fast` is false for a locale whose texts the
// layout does not reproduce (other digits, other grouping): those go through QLocale.
struct FloatLayout {
    // The locale the other members were read from; currentFloatLayout() compares it with the
    // current one to decide whether to build them again.
    QLocale locale;
    bool fast = false;
    QString minus;
    QString point;
    QString group;      // empty when the locale writes no group separators
    int firstGroup = 3; // digits of the group next to the point
    int nextGroups = 3; // digits of every further group
    int minDigits = 4;  // integer digits from which groups are written
};

// Appends the fixed-notation digits of `ascii` ("-1234.5") in the layout's form.
void appendFixed(QString& out, std::string_view ascii, const FloatLayout& layout)
{
    if (!ascii.empty() && ascii.front() == '-') {
        out += layout.minus;
        ascii.remove_prefix(1);
    }
    // find() returns npos when there is no point; min() turns that into the text's length, so a
    // whole number counts all its characters as integer digits and skips the fraction below.
    const size_t dot = std::min(ascii.find('.'), ascii.size());
    const int intDigits = static_cast<int>(dot);
    const bool grouped = !layout.group.isEmpty() && intDigits >= layout.minDigits;
    for (int i = 0; i < intDigits; ++i) {
        out += QLatin1Char(ascii[static_cast<size_t>(i)]);
        const int left = intDigits - 1 - i;  // digits still to come before the point
        // A separator follows a digit when the digits left fill the first group plus a whole
        // number of further groups. With sizes 3 and 2, "1234567" gets one at 5 and at 3 digits
        // left: 12,34,567.
        if (grouped && left > 0 &&
            (left == layout.firstGroup ||
             (left > layout.firstGroup && (left - layout.firstGroup) % layout.nextGroups == 0)))
            out += layout.group;
    }
    if (dot < ascii.size()) {
        out += layout.point;
        for (size_t i = dot + 1; i < ascii.size(); ++i)
            out += QLatin1Char(ascii[i]);
    }
}

// The shortest fixed-notation text of a value in ASCII ("-1234.5"); empty when it does not fit.
std::string_view fixedAscii(double value, char* buf, size_t size)
{
    const auto r = std::to_chars(buf, buf + size, value, std::chars_format::fixed);
    return r.ec == std::errc() ? std::string_view(buf, static_cast<size_t>(r.ptr - buf)) : std::string_view();
}

// The fixed-notation form of a mantissa in scientific notation ("-1.2345" without its exponent)
// whose decimal point stands `decimalPoint` digits right of its first digit (-4 < decimalPoint
// <= 15, at most 15 digits): "-1234.5" for decimalPoint 4. `out` has room for 40 characters.
std::string_view fixedFromScientific(std::string_view mantissa, int decimalPoint, char* out)
{
    char* o = out;
    if (!mantissa.empty() && mantissa.front() == '-') {
        *o++ = '-';
        mantissa.remove_prefix(1);
    }
    // The copy loop does not check the bound; it relies on the caller passing at most 15 digits.
    char digits[20];
    int n = 0;
    for (char c : mantissa)
        if (c != '.')
            digits[n++] = c;
    // The point stands at or before the first digit, so zeros fill the gap: digits "15" with
    // decimalPoint -3 give "0.00015".
    if (decimalPoint <= 0) {
        *o++ = '0';
        *o++ = '.';
        for (int i = decimalPoint; i < 0; ++i)
            *o++ = '0';
        for (int i = 0; i < n; ++i)
            *o++ = digits[i];
    } else {
        // Runs to the longer of the two lengths, so missing integer digits become zeros: "12" with
        // decimalPoint 4 gives "1200". The point is written only when a digit follows it: "12345"
        // gives "1234.5".
        for (int i = 0; i < std::max(n, decimalPoint); ++i) {
            if (i == decimalPoint)
                *o++ = '.';
            *o++ = i < n ? digits[i] : '0';
        }
    }
    return std::string_view(out, static_cast<size_t>(o - out));
}

const FloatLayout& currentFloatLayout()
{
    // Being per thread, the layout needs no lock. The returned reference holds until a later call
    // on the same thread finds another default locale and replaces the object.
    thread_local std::unique_ptr<FloatLayout> layout;
    const QLocale locale;
    if (layout && layout->locale == locale)
        return *layout;
    layout = std::make_unique<FloatLayout>();
    FloatLayout& l = *layout;
    l.locale = locale;
    l.minus = locale.negativeSign();
    l.point = locale.decimalPoint();
    if (!(locale.numberOptions() & QLocale::OmitGroupSeparator))
        l.group = locale.groupSeparator();
    // The group sizes as the locale writes a long number: the digits after the last separator,
    // between the last two, and the fewest integer digits that get a separator at all.
    const QString probe = locale.toString(1234567890123.0, 'f', QLocale::FloatingPointShortest);
    if (!l.group.isEmpty() && probe.contains(l.group)) {
        const QStringList parts = probe.split(l.group);
        // It takes three parts to see a complete middle group; with fewer, the preset sizes of 3
        // stay.
        if (parts.size() >= 3) {
            l.firstGroup = static_cast<int>(parts.last().size());
            l.nextGroups = static_cast<int>(parts[parts.size() - 2].size());
        }
        // Starts at the shortest number that could hold a separator and tries powers of ten until
        // one appears. A locale that writes 1000 without a separator but 10000 with one ends at 5.
        l.minDigits = l.firstGroup + 1;
        while (l.minDigits < 13 &&
               !locale.toString(std::pow(10.0, l.minDigits - 1), 'f', QLocale::FloatingPointShortest)
                    .contains(l.group))
            ++l.minDigits;
    } else {
        // appendFixed takes an empty group as no grouping, so the group sizes no longer matter.
        l.group.clear();
    }
    // The layout is used only where it writes what the locale writes for a set of values that
    // covers signs, fractions, small numbers and every grouping.
    l.fast = locale.zeroDigit() == u'0' && l.firstGroup > 0 && l.nextGroups > 0;
    const double probes[] = {1234567890123.5, -1234.25, 12345.5, 123456.0, 1234567.875, -0.00015, 0.5, 99.0};
    for (double v : probes) {
        // One mismatch settles it: fast stays false, and FloatDisplayText sends the numbers of
        // this locale through QLocale.
        if (!l.fast)
            break;
        char buf[64];
        QString text;
        appendFixed(text, fixedAscii(v, buf, sizeof buf), l);
        l.fast = text == locale.toString(v, 'f', QLocale::FloatingPointShortest);
    }
    return l;
}

}  // namespace

QString FloatDisplayText(double value)
{
    // Fifteen significant digits, shortest form. When the shortest digits that read back as the
    // value are at most fifteen, they are exactly the value rounded to fifteen digits, and the
    // shortest conversion gives the same text in the notation the fifteen-digit form would
    // choose (fixed while the decimal point falls within 15 digits and not more than four places
    // left of the first digit). Otherwise, and for subnormal values whose shortest digits are
    // fewer than the rounded ones, the locale rounds the value itself.
    const FloatLayout& layout = currentFloatLayout();
    // isnormal() is also false for zero, infinity and NaN, which therefore take the last line of
    // this function.
    if (std::isnormal(value)) {
        char buf[40];
        const auto r = std::to_chars(buf, buf + sizeof(buf), value, std::chars_format::scientific);
        if (r.ec == std::errc()) {
            int digits = 0;
            // Counts the mantissa's digits and leaves p on the 'e': "1.2345e+03" counts 5.
            const char* p = buf;
            for (; p < r.ptr && *p != 'e'; ++p)
                digits += *p >= '0' && *p <= '9';
            int exponent = 0;
            // from_chars reads a minus sign but refuses a plus, so a plus is skipped together with
            // the 'e'.
            if (p < r.ptr && std::from_chars(p + (p[1] == '+' ? 2 : 1), r.ptr, exponent).ec == std::errc() &&
                digits <= 15) {
                // Scientific form has one digit before the point, so 1234.5 with exponent 3 has
                // its point after 4 digits. At the limits, 0.0001 gives -3 and stays fixed while
                // 0.00001 gives -4 and does not; 1e14 gives 15 and stays fixed while 1e15 gives 16
                // and does not.
                const int decimalPoint = exponent + 1;
                const bool fixed = decimalPoint > -4 && decimalPoint <= 15;
                if (fixed && layout.fast) {
                    char ascii[64];
                    QString out;
                    out.reserve(32);
                    appendFixed(out, fixedFromScientific(std::string_view(buf, static_cast<size_t>(p - buf)),
                                                         decimalPoint, ascii),
                                layout);
                    return out;
                }
                return layout.locale.toString(value, fixed ? 'f' : 'e', QLocale::FloatingPointShortest);
            }
        }
    }
    // 0.1 + 0.2 ends here: its shortest digits, 0.30000000000000004, number 17, and rounding to
    // fifteen shows 0.3 with the locale's decimal point.
    return layout.locale.toString(value, 'g', 15);
}

// Converts only text, and only for GUID and date types. Text that cannot be read is bound
// unchanged instead of raising here, unlike in FieldValueOfText.
QVariant ParamBindValue(const TFDParam& param)
{
    const QVariant& v = param.Value();
    if (!v.isValid() || v.isNull())
        return {};
    switch (param.DataType()) {
    case ftGuid:
        if (v.typeId() == QMetaType::QString) {
            const QUuid g(v.toString());
            // QUuid reports unreadable text as a null GUID, so in that case the text itself is
            // bound.
            return g.isNull() ? v : QVariant(g);
        }
        return v;
    case ftDate: case ftDateTime: case ftTimeStamp:
        if (v.typeId() == QMetaType::QString) {
            const QDateTime dt = parseDateTimeText(v.toString());
            return dt.isValid() ? QVariant(dt) : v;
        }
        return v;
    default:
        return v;
    }
}

QVariant FieldValueOfText(const QString& text, TFieldType type, const QString& fieldName)
{
    // This test must precede the one for blank text: a string field keeps its text untrimmed, and
    // an empty text is stored as empty, not as NULL.
    if (IsStringType(type) || type == ftUnknown)
        return text;
    // For the remaining types blank input means NULL. Blobs are left out, so spaces typed into one
    // are kept as bytes.
    if (text.trimmed().isEmpty() && !IsBlobType(type))
        return {};
    if (IsIntegerType(type)) {
        bool ok = false;
        const qint64 v = text.trimmed().toLongLong(&ok);
        if (!ok)
            throwConvertError(text, fieldName, "int");
        return v;
    }
    if (IsFloatType(type)) {
        bool ok = false;
        // The locale's reading wins, and the plain form with a decimal point is tried only when
        // the locale refuses the text. Under a German locale "1,5" is 1.5 and "1.234" is 1234.
        double v = QLocale().toDouble(text.trimmed(), &ok);
        if (!ok)
            v = text.trimmed().toDouble(&ok);
        if (!ok)
            throwConvertError(text, fieldName, "float");
        return v;
    }
    if (IsDateTimeType(type)) {
        const QDateTime dt = parseDateTimeText(text);
        if (!dt.isValid())
            throwConvertError(text, fieldName, "date");
        return dt;
    }
    if (type == ftBoolean) {
        bool ok = false;
        const bool b = truthText(text, &ok);
        if (!ok)
            throwConvertError(text, fieldName, "bool");
        return b;
    }
    if (type == ftGuid) {
        const QUuid g(text.trimmed());
        if (g.isNull())
            throwConvertError(text, fieldName, "guid");
        // Writing the parsed GUID back as text gives one form, whether it was typed with or
        // without braces.
        return GuidToText(g);
    }
    if (IsBlobType(type))
        return text.toUtf8();
    return text;
}

// ---------------------------------------------------------------- TField

TField::TField(TDataSet* ds, int index, QString name, TFieldType type, int size, TFieldKind kind)
    : m_ds(ds), m_index(index), m_name(std::move(name)), m_type(type), m_size(size), m_kind(kind)
{
}

// A field holds no value of its own. The getters read through this view, so their result follows
// the data set's current record.
da::TCellView TField::cell() const
{
    return m_ds->currentCell(m_index);
}

QVariant TField::Value() const
{
    return cell().toVariant();
}

bool TField::IsNull() const
{
    return cell().isNull();
}

QVariant TField::OldValue() const
{
    return m_ds->oldValue(m_index);
}

void TField::convertError(const QVariant& value, const char* what) const
{
    throwConvertError(value, m_name, what);
}

void TField::store(const QVariant& value)
{
    m_ds->setFieldValue(*this, value);
}

// Text, Boolean and GUID variants go to the typed setters, which know how each field type holds
// them. Other values pass through StoredValue.
void TField::SetValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        store(QVariant());
        return;
    }
    if (value.typeId() == QMetaType::QString) {
        SetAsString(value.toString());
        return;
    }
    if (value.typeId() == QMetaType::Bool) {
        SetAsBoolean(value.toBool());
        return;
    }
    if (value.typeId() == QMetaType::QUuid) {
        SetAsGuid(value.toUuid());
        return;
    }
    const QVariant stored = da::StoredValue(value, m_type);
    // Number and date fields accept only the exact types the getters expect: qint64, double and
    // QDateTime. A value StoredValue could not bring to that type raises before it reaches the
    // data set.
    if ((IsIntegerType(m_type) && stored.typeId() != QMetaType::LongLong) ||
        (IsFloatType(m_type) && stored.typeId() != QMetaType::Double))
        convertError(value, IsIntegerType(m_type) ? "int" : "float");
    if (IsDateTimeType(m_type) && stored.typeId() != QMetaType::QDateTime)
        convertError(value, "date");
    store(stored);
}

QString TField::AsString() const
{
    return displayText(cell());
}

QString TField::DisplayText() const
{
    return AsString();
}

// Formats a value that need not be in the current record by the same rules as AsString, including
// this field's date type.
QString TField::DisplayTextOf(const QVariant& v) const
{
    return displayText(da::CellViewOf(v));
}

QString TField::displayText(const da::TCellView& v) const
{
    switch (v.kind) {
    case da::TCellKind::Null:
        return {};
    case da::TCellKind::Text:
        return v.text.toString();
    case da::TCellKind::Integer:
        return QString::number(v.integer);
    case da::TCellKind::Float:
        return FloatDisplayText(v.number);
    case da::TCellKind::Boolean:
        // A Boolean cell keeps its flag in `integer`. Both words are ones that truthText reads
        // back.
        return v.integer ? QStringLiteral("True") : QStringLiteral("False");
    case da::TCellKind::DateTime:
        return DateTimeDisplayText(*v.dateTime, m_type);
    case da::TCellKind::Bytes:
        return QString::fromUtf8(v.bytes);
    case da::TCellKind::Deferred:
    case da::TCellKind::Other:
        return v.toVariant().toString();
    }
    return {};
}

void TField::SetAsString(const QString& value)
{
    store(FieldValueOfText(value, m_type, m_name));
}

int TField::AsInteger() const
{
    return static_cast<int>(AsLargeInt());
}

qint64 TField::AsLargeInt() const
{
    const da::TCellView c = cell();
    if (c.kind == da::TCellKind::Integer)
        return c.integer;
    const QVariant v = c.toVariant();
    // NULL reads as 0 here, as 0.0 in AsFloat and as false in AsBoolean; ask IsNull() where the
    // difference matters.
    if (v.isNull())
        return 0;
    bool ok = false;
    qint64 r = 0;
    // The fraction is cut toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (v.typeId() == QMetaType::Double)
        return static_cast<qint64>(v.toDouble());
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    // Text must be a whole number without separators: " 42 " gives 42, while "42.0" raises.
    r = v.toString().trimmed().toLongLong(&ok);
    if (!ok)
        convertError(v, "int");
    return r;
}

void TField::SetAsInteger(int value)
{
    SetAsLargeInt(value);
}

// The field type decides the stored form: 5 becomes "5" in a text field, 5.0 in a float field and
// true in a Boolean one. Types outside these groups raise.
void TField::SetAsLargeInt(qint64 value)
{
    if (IsStringType(m_type))
        store(QString::number(value));
    else if (IsFloatType(m_type))
        store(double(value));
    else if (IsIntegerType(m_type))
        store(value);
    else if (m_type == ftBoolean)
        store(value != 0);
    else
        convertError(value, "int");
}

double TField::AsFloat() const
{
    const da::TCellView c = cell();
    if (c.kind == da::TCellKind::Float)
        return c.number;
    if (c.kind == da::TCellKind::Integer)
        return static_cast<double>(c.integer);
    const QVariant v = c.toVariant();
    if (v.isNull())
        return 0.0;
    bool ok = false;
    // The locale comes first, as in FieldValueOfText, so that a number SetAsFloat wrote into a
    // text field in the locale's form can be read again.
    double r = QLocale().toDouble(v.toString().trimmed(), &ok);
    if (!ok)
        r = v.toString().trimmed().toDouble(&ok);
    if (!ok)
        convertError(v, "float");
    return r;
}

// Text fields keep at most fifteen significant digits in the locale's form, and integer fields
// drop the fraction: 2.7 is stored as 2.
void TField::SetAsFloat(double value)
{
    if (IsStringType(m_type))
        store(QLocale().toString(value, 'g', 15));
    else if (IsIntegerType(m_type))
        store(static_cast<qint64>(value));
    else if (IsFloatType(m_type))
        store(value);
    else
        convertError(value, "float");
}

bool TField::AsBoolean() const
{
    const QVariant v = cell().toVariant();
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double)
        return v.toDouble() != 0;
    bool ok = false;
    const bool b = truthText(v.toString(), &ok);
    // In a text field of size 1 an unknown letter such as "X" counts as false; in other fields
    // unknown text raises.
    if (!ok && !isOneCharText(m_type, m_size))
        convertError(v, "bool");
    return b;
}

void TField::SetAsBoolean(bool value)
{
    // "T" and "F" fit a column of one character, and truthText reads both back.
    if (IsStringType(m_type))
        store(value ? QStringLiteral("T") : QStringLiteral("F"));
    else if (IsIntegerType(m_type))
        store(qint64(value ? 1 : 0));
    else if (m_type == ftBoolean)
        store(value);
    else
        convertError(value, "bool");
}

QDateTime TField::AsDateTime() const
{
    const da::TCellView c = cell();
    if (c.kind == da::TCellKind::DateTime)
        return *c.dateTime;
    const QVariant v = c.toVariant();
    if (v.isNull())
        return {};
    const QDateTime dt = parseDateTimeText(v.toString());
    if (!dt.isValid())
        convertError(v, "date");
    return dt;
}

// An invalid QDateTime stores NULL. In a text field the value takes its display form, so one at
// midnight is stored as the date alone.
void TField::SetAsDateTime(const QDateTime& value)
{
    if (!value.isValid())
        store(QVariant());
    else if (IsDateTimeType(m_type) || m_type == ftUnknown)
        store(value);
    else if (IsStringType(m_type))
        store(DateTimeDisplayText(value, ftDateTime));
    else
        convertError(value, "date");
}

// NULL gives a null QUuid without an error, while text that is not a GUID raises.
QUuid TField::AsGuid() const
{
    const QVariant v = cell().toVariant();
    if (v.isNull())
        return {};
    const QUuid g(v.toString().trimmed());
    if (g.isNull())
        convertError(v, "guid");
    return g;
}

void TField::SetAsGuid(const QUuid& value)
{
    // GUID fields hold text, not a QUuid, just as FieldValueOfText stores them, so both ways of
    // writing leave the same form.
    if (m_type == ftGuid || IsStringType(m_type))
        store(GuidToText(value));
    else
        convertError(GuidToText(value), "guid");
}

// Values that are not binary give the UTF-8 bytes of their text, so the number 12 gives the two
// bytes "12". SetAsBytes decodes the same way for text fields. NULL gives an empty array.
QByteArray TField::AsBytes() const
{
    const QVariant v = cell().toVariant();
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return v.isNull() ? QByteArray() : v.toString().toUtf8();
}

void TField::SetAsBytes(const QByteArray& value)
{
    if (IsStringType(m_type))
        store(QString::fromUtf8(value));
    else
        store(value);
}

}  // namespace zv
