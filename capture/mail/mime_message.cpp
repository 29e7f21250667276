#include "capture/mail/mime_message.h"

// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

#include <QFile>

#include "capture/mail/gobject_ref.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/text_encoding.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/web_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

QString fromUtf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// Takes a text GLib allocated.
QString takeUtf8(char* text)
{
    const QString result = fromUtf8(text);
    g_free(text);
    return result;
}

// Where the body of the message bytes begins: right after their first empty line (also one at
// the very start); -1 when they hold none.
qsizetype bodyStart(const QByteArray& bytes)
{
    if (bytes.startsWith('\n'))
        return 1;
    if (bytes.startsWith("\r\n"))
        return 2;
    for (qsizetype i = bytes.indexOf('\n'); i >= 0; i = bytes.indexOf('\n', i + 1)) {
        const qsizetype next = i + 1;
        if (next < bytes.size() && bytes.at(next) == '\n')
            return next + 1;
        if (next + 1 < bytes.size() && bytes.at(next) == '\r' && bytes.at(next + 1) == '\n')
            return next + 2;
    }
    return -1;
}

// The header lines of a header block: a line that begins with a blank or a tab continues the
// header before it, joined without its line break.
QStringList unfoldedHeaderLines(const QByteArray& block)
{
    QStringList lines;
    const QString text = DecodeTextFile(block);
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            break;
        if ((line.startsWith(u' ') || line.startsWith(u'\t')) && !lines.isEmpty())
            lines.last() += line;
        else
            lines << line;
    }
    return lines;
}

// The bytes of a data wrapper's decoded content.
QByteArray wrapperContent(GMimeDataWrapper* wrapper)
{
    if (!wrapper)
        return {};
    GObjectRef<GMimeStream> out(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(wrapper, out.ptr);
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.ptr));
    return QByteArray(reinterpret_cast<const char*>(bytes->data), qsizetype(bytes->len));
}

// Text bytes in the character set the part names; without one (or one that cannot be read),
// UTF-8 when they are valid UTF-8, else Windows-1252.
QString decodeCharset(const QByteArray& bytes, const char* charset)
{
    if (charset && *charset) {
        gsize written = 0;
        GError* error = nullptr;
        char* utf8 = g_convert_with_fallback(bytes.constData(), gssize(bytes.size()), "UTF-8",
                                             g_mime_charset_iconv_name(charset), "?", nullptr, &written, &error);
        if (utf8) {
            const QString text = QString::fromUtf8(utf8, qsizetype(written));
            g_free(utf8);
            return text;
        }
        g_clear_error(&error);
    }
    return DecodeTextFile(bytes);
}

}  // namespace

struct TMimeMessage::Private {
    QString fileName;
    GMimeParserOptions* options = nullptr;
    GMimeMessage* message = nullptr;
    // The file's bytes (not kept when only the headers were read), and where its body begins
    // after the empty line that ends the header block (-1: no such line).
    QByteArray bytes;
    qsizetype bodyStart = -1;
    QStringList rawLines;
    std::vector<TMimePart> parts;
    std::vector<GMimeObject*> partObjects;  // owned by the message

    ~Private()
    {
        if (message)
            g_object_unref(message);
        if (options)
            g_mime_parser_options_free(options);
    }

    void collect(GMimeObject* object)
    {
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart* multipart = GMIME_MULTIPART(object);
            for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
                collect(g_mime_multipart_get_part(multipart, i));
            return;
        }
        TMimePart part;
        GMimeContentType* type = g_mime_object_get_content_type(object);
        part.ContentType = type ? takeUtf8(g_mime_content_type_get_mime_type(type)) : QString();
        const QString disposition = fromUtf8(g_mime_object_get_disposition(object));
        if (GMIME_IS_PART(object)) {
            part.FileName = fromUtf8(g_mime_part_get_filename(GMIME_PART(object)));
            const bool text = type && g_ascii_strcasecmp(g_mime_content_type_get_media_type(type), "text") == 0;
            part.IsAttachment = !part.FileName.isEmpty() || !text
                                || disposition.compare(QLatin1String("attachment"), Qt::CaseInsensitive) == 0;
        } else {
            // A message inside the message, or a part GMime does not break down.
            part.FileName = fromUtf8(g_mime_object_get_content_disposition_parameter(object, "filename"));
            if (part.FileName.isEmpty())
                part.FileName = fromUtf8(g_mime_object_get_content_type_parameter(object, "name"));
            part.IsAttachment = true;
        }
        parts.push_back(part);
        partObjects.push_back(object);
    }
};

TMimeMessage::TMimeMessage(const QString& fileName, bool headersOnly) : d(std::make_unique<Private>())
{
    InitMimeLibrary();
    d->fileName = fileName;
    const auto unreadable = [&fileName]() { return EZeError(SafeFormat(LoadResString(rsMailNotReadable), {fileName})); };
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw unreadable();
    QByteArray bytes = headersOnly ? QByteArray() : file.readAll();
    if (headersOnly) {
        // Enough of the file for its header block.
        while (!file.atEnd()) {
            bytes += file.read(64 * 1024);
            if (bodyStart(bytes) >= 0)
                break;
        }
    }
    if (file.error() != QFileDevice::NoError)
        throw unreadable();
    d->bodyStart = bodyStart(bytes);
    const QByteArray block = d->bodyStart < 0 ? bytes : bytes.left(d->bodyStart);
    d->rawLines = unfoldedHeaderLines(block);
    if (headersOnly)
        bytes = block + "\r\n";
    else
        d->bytes = bytes;

    // Raw 8-bit header texts: UTF-8 when they read as such, else the Windows code page.
    d->options = g_mime_parser_options_new();
    const char* fallback[] = {"UTF-8", "windows-1252", nullptr};
    g_mime_parser_options_set_fallback_charsets(d->options, fallback);
    GObjectRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size())));
    GObjectRef<GMimeParser> parser(g_mime_parser_new_with_stream(stream.ptr));
    d->message = g_mime_parser_construct_message(parser.ptr, d->options);
    if (!d->message)
        throw unreadable();
    if (!headersOnly) {
        if (GMimeObject* body = g_mime_message_get_mime_part(d->message))
            d->collect(body);
    }
}

TMimeMessage::~TMimeMessage() = default;

const QStringList& TMimeMessage::RawHeaderLines() const
{
    return d->rawLines;
}

QString TMimeMessage::RawHeader(const QString& name) const
{
    for (const QString& line : d->rawLines) {
        const qsizetype colon = line.indexOf(u':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

QString TMimeMessage::Header(const QString& name) const
{
    return DecodeHeaderText(RawHeader(name));
}

QString TMimeMessage::Subject() const
{
    return fromUtf8(g_mime_message_get_subject(d->message));
}

QString TMimeMessage::AddressText(TMailAddressKind kind) const
{
    GMimeAddressType type = GMIME_ADDRESS_TYPE_FROM;
    switch (kind) {
    case TMailAddressKind::Sender:
        type = GMIME_ADDRESS_TYPE_SENDER;
        break;
    case TMailAddressKind::From:
        type = GMIME_ADDRESS_TYPE_FROM;
        break;
    case TMailAddressKind::To:
        type = GMIME_ADDRESS_TYPE_TO;
        break;
    }
    InternetAddressList* list = g_mime_message_get_addresses(d->message, type);
    if (!list || internet_address_list_length(list) == 0)
        return {};
    return takeUtf8(internet_address_list_to_string(list, nullptr, FALSE));
}

QDateTime TMimeMessage::Date() const
{
    GDateTime* date = g_mime_message_get_date(d->message);
    if (!date)
        return {};
    return QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(date)).toLocalTime();
}

bool TMimeMessage::IsMultipart() const
{
    GMimeObject* body = g_mime_message_get_mime_part(d->message);
    return body && GMIME_IS_MULTIPART(body);
}

QString TMimeMessage::BodyText() const
{
    GMimeObject* body = g_mime_message_get_mime_part(d->message);
    if (!body)
        return {};
    if (GMIME_IS_MULTIPART(body))
        return fromUtf8(g_mime_multipart_get_prologue(GMIME_MULTIPART(body)));
    if (d->parts.size() == 1 && !d->parts.front().IsAttachment)
        return PartText(0);
    return {};
}

bool TMimeMessage::HasHeaderBlock() const
{
    return d->bodyStart >= 0;
}

QString TMimeMessage::TextAfterHeaderBlock() const
{
    if (d->bodyStart < 0 || d->bytes.isEmpty())
        return {};
    const QByteArray rest = d->bytes.mid(d->bodyStart);
    GMimeObject* body = g_mime_message_get_mime_part(d->message);
    if (body && GMIME_IS_PART(body)) {
        GMimeContentType* type = g_mime_object_get_content_type(body);
        if (!type || g_ascii_strcasecmp(g_mime_content_type_get_media_type(type), "text") == 0) {
            GObjectRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(rest.constData(), size_t(rest.size())));
            GObjectRef<GMimeDataWrapper> wrapper(
                g_mime_data_wrapper_new_with_stream(stream.ptr, g_mime_part_get_content_encoding(GMIME_PART(body))));
            return decodeCharset(wrapperContent(wrapper.ptr), g_mime_object_get_content_type_parameter(body, "charset"));
        }
    }
    return DecodeTextFile(rest);
}

const std::vector<TMimePart>& TMimeMessage::Parts() const
{
    return d->parts;
}

QByteArray TMimeMessage::PartContent(std::size_t index) const
{
    GMimeObject* object = d->partObjects.at(index);
    if (GMIME_IS_PART(object))
        return wrapperContent(g_mime_part_get_content(GMIME_PART(object)));
    // A message inside the message is saved as it stands.
    GMimeObject* inner = object;
    if (GMIME_IS_MESSAGE_PART(object)) {
        GMimeMessage* message = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        if (!message)
            return {};
        inner = GMIME_OBJECT(message);
    }
    GObjectRef<GMimeStream> out(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(inner, nullptr, out.ptr);
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.ptr));
    return QByteArray(reinterpret_cast<const char*>(bytes->data), qsizetype(bytes->len));
}

QString TMimeMessage::PartText(std::size_t index) const
{
    GMimeObject* object = d->partObjects.at(index);
    return decodeCharset(PartContent(index), g_mime_object_get_content_type_parameter(object, "charset"));
}

void TMimeMessage::SavePart(std::size_t index, const QString& fileName) const
{
    WriteAnsiStringToFile(PartContent(index), fileName, true);
}

QString DecodeHeaderText(const QString& text)
{
    InitMimeLibrary();
    return takeUtf8(g_mime_utils_header_decode_text(nullptr, text.toUtf8().constData()));
}

bool CanReadEmlBody(const QString& fileName)
{
    const TMimeMessage header(fileName, true);
    const QString encoding = header.RawHeader(QStringLiteral("Content-Transfer-Encoding"));
    if (encoding.compare(QLatin1String("8bit"), Qt::CaseInsensitive) != 0
        && encoding.compare(QLatin1String("binary"), Qt::CaseInsensitive) != 0)
        return true;
    QString text;
    LoadTextFromFile(fileName, text);
    const qsizetype crLf = text.indexOf(QStringLiteral("\r\n"));
    const bool readable = crLf >= 0 && text.indexOf(u'\n') > crLf;
    if (!readable)
        WriteErrorLog(QStringLiteral("CanReadEmlBody = false für ") + fileName);
    return readable;
}

}  // namespace zv
