#include "foundation/files/vcard_reader.h"

#include <QFile>
#include <QStringDecoder>

#include "foundation/files/text_encoding.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// The positions of `separator` in `text` outside double quotes (parameter values of vCard 4
// may be quoted and hold ":" and ";").
QStringList splitOutsideQuotes(const QString& text, QChar separator)
{
    QStringList parts;
    QString current;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        if (c == separator && !quoted) {
            parts << current;
            current.clear();
            continue;
        }
        current += c;
    }
    parts << current;
    return parts;
}

qsizetype indexOutsideQuotes(const QString& text, QChar wanted)
{
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'"')
            quoted = !quoted;
        else if (text[i] == wanted && !quoted)
            return i;
    }
    return -1;
}

QString unquote(QString value)
{
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.mid(1, value.size() - 2);
    return value;
}

QString decodeBytes(const QByteArray& bytes, const QString& charset)
{
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    return DecodeVCardBytes(bytes);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

QByteArray decodeQuotedPrintable(const QByteArray& in)
{
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c != '=') {
            out += c;
            continue;
        }
        if (i + 2 < in.size() && hexValue(in[i + 1]) >= 0 && hexValue(in[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(in[i + 1]) * 16 + hexValue(in[i + 2]));
            i += 2;
        } else if (i + 1 == in.size()) {
            // A soft line break left at the very end.
        } else {
            out += c;
        }
    }
    return out;
}

bool isQuotedPrintable(const QList<QPair<QString, QString>>& params)
{
    for (const auto& [name, value] : params) {
        const QString v = value.toUpper();
        if ((name == u"ENCODING" || name.isEmpty()) && (v == u"QUOTED-PRINTABLE" || v == u"QP"))
            return true;
    }
    return false;
}

QString paramValue(const QList<QPair<QString, QString>>& params, const QString& name)
{
    for (const auto& [n, v] : params)
        if (n == name)
            return v;
    return {};
}

// One unfolded content line as a property; false for a line without ":".
bool parseLine(const QString& line, TVCardProperty& property)
{
    const qsizetype colon = indexOutsideQuotes(line, u':');
    if (colon < 0)
        return false;
    QStringList head = splitOutsideQuotes(line.left(colon), u';');
    QString name = head.takeFirst().trimmed();
    const qsizetype dot = name.lastIndexOf(u'.');
    property.group = dot >= 0 ? name.left(dot) : QString();
    property.name = name.mid(dot + 1).toUpper();
    property.params.clear();
    for (const QString& param : head) {
        const qsizetype eq = param.indexOf(u'=');
        if (eq < 0)
            property.params.append({QString(), unquote(param.trimmed())});
        else
            property.params.append({param.left(eq).trimmed().toUpper(), unquote(param.mid(eq + 1).trimmed())});
    }
    property.value = line.mid(colon + 1);
    if (isQuotedPrintable(property.params))
        property.value = decodeBytes(decodeQuotedPrintable(property.value.toUtf8()), paramValue(property.params, "CHARSET"));
    return true;
}

QString unescape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text[i + 1];
        switch (next.unicode()) {
        case u'\\': case u',': case u';': case u':':
            out += next;
            ++i;
            break;
        case u'n': case u'N':
            out += u'\n';
            ++i;
            break;
        default:
            // Old writers do not escape backslashes ("C:\Daten"): keep them.
            out += c;
            break;
        }
    }
    return out;
}

// Physical lines joined into content lines: a line beginning with a blank or tab continues the
// previous one; a quoted-printable line ending in "=" continues with the next line.
QStringList unfold(const QString& text)
{
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(u'\r', u'\n');
    const QStringList physical = normalised.split(u'\n');
    QStringList lines;
    bool softBreak = false;
    for (const QString& line : physical) {
        if (softBreak && !lines.isEmpty()) {
            lines.last().chop(1);
            lines.last() += line;
        } else if (!lines.isEmpty() && !line.isEmpty() && (line[0] == u' ' || line[0] == u'\t')) {
            lines.last() += line.mid(1);
        } else {
            lines << line;
        }
        const QString& current = lines.last();
        softBreak = current.endsWith(u'=') &&
                    current.left(indexOutsideQuotes(current, u':')).contains(QLatin1String("QUOTED-PRINTABLE"),
                                                                           Qt::CaseInsensitive);
    }
    return lines;
}

}  // namespace

QString TVCardProperty::text() const
{
    return unescape(value);
}

QStringList TVCardProperty::components() const
{
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\') {
            ++i;
            continue;
        }
        if (value[i] == u';') {
            parts << unescape(QStringView(value).mid(start, i - start));
            start = i + 1;
        }
    }
    parts << unescape(QStringView(value).mid(start));
    return parts;
}

const TVCardProperty* TVCard::first(const QString& name) const
{
    for (const TVCardProperty& property : properties)
        if (property.name.compare(name, Qt::CaseInsensitive) == 0)
            return &property;
    return nullptr;
}

QString TVCard::text(const QString& name) const
{
    const TVCardProperty* property = first(name);
    return property ? property->text() : QString();
}

QString TVCard::component(const QString& name, int index) const
{
    const TVCardProperty* property = first(name);
    if (!property)
        return {};
    const QStringList parts = property->components();
    return index >= 0 && index < parts.size() ? parts[index] : QString();
}

QString DecodeVCardBytes(const QByteArray& bytes)
{
    return DecodeTextFile(bytes);
}

QList<TVCard> ParseVCards(const QString& text)
{
    QList<TVCard> cards;
    TVCard current;
    int depth = 0;
    for (const QString& line : unfold(text)) {
        TVCardProperty property;
        if (line.trimmed().isEmpty() || !parseLine(line, property))
            continue;
        const bool isCardMarker = property.value.trimmed().compare(QLatin1String("VCARD"), Qt::CaseInsensitive) == 0;
        if (property.name == u"BEGIN" && isCardMarker) {
            if (++depth == 1)
                current = TVCard();
            continue;
        }
        if (property.name == u"END" && isCardMarker) {
            if (depth > 0 && --depth == 0)
                cards << current;
            continue;
        }
        if (depth == 1)
            current.properties << property;
    }
    if (depth > 0)
        cards << current;
    return cards;
}

QList<TVCard> ReadVCardFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EZeError(SafeFormat(LoadResString(rsVCardFileUnreadable), {fileName}));
    return ParseVCards(DecodeVCardBytes(file.readAll()));
}

}  // namespace zv
