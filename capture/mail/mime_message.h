#pragma once

// Internet messages (".eml", web archives ".mht"/".mhtml") read with GMime: the header lines as
// they stand, decoded header values and addresses, and the message's parts in order, each a text
// part or an attachment.
//
// Thread rule: one message object is used by one thread; objects on different threads read side
// by side (GMime is set up once per process at start-up).

#include <memory>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsMailNotReadable, "Die Nachricht \"%s\" konnte nicht gelesen werden.");

// One part of a message that holds no further parts.
struct TMimePart {
    // An attachment: it has a file name or is marked as one, or it is no text; a text part
    // otherwise.
    bool IsAttachment = false;
    // "type/subtype" as the message gives it.
    QString ContentType;
    // The file name the message gives the part (decoded); may be empty.
    QString FileName;
};

// The address headers a message is asked for.
enum class TMailAddressKind { Sender, From, To };

class TMimeMessage {
public:
    // Loads the message; with headersOnly only its header block is read. Raises EZeError
    // "Die Nachricht "<file>" konnte nicht gelesen werden." when the file cannot be read or
    // holds no message.
    TMimeMessage(const QString& fileName, bool headersOnly);
    ~TMimeMessage();
    TMimeMessage(const TMimeMessage&) = delete;
    TMimeMessage& operator=(const TMimeMessage&) = delete;

    // The lines of the header block, each header on one line (folds joined), undecoded.
    const QStringList& RawHeaderLines() const;
    // The undecoded value of the first header of that name (without case), trimmed; empty when
    // missing.
    QString RawHeader(const QString& name) const;
    // The decoded value of the first header of that name; empty when missing.
    QString Header(const QString& name) const;

    // The decoded subject.
    QString Subject() const;
    // The decoded addresses of the header as one text: "Name <address>" items separated by
    // ", "; empty when the header is missing or names nobody.
    QString AddressText(TMailAddressKind kind) const;
    // The date of the message in local time; invalid when it has none.
    QDateTime Date() const;

    // Whether the message's body is made of parts.
    bool IsMultipart() const;
    // The text before the first part of a multipart body; the decoded text of a single-part text
    // body; empty otherwise.
    QString BodyText() const;
    // Whether an empty line ends the header block, so that the file divides into header and
    // body.
    bool HasHeaderBlock() const;
    // What follows the empty line that ends the header block, as text: a single text body with
    // its transfer encoding undone and converted from its character set, any other body as the
    // file holds it. Empty without such a line or when only the headers were read.
    QString TextAfterHeaderBlock() const;
    // The parts that hold no further parts, in the order of the message (a message inside it
    // counts as one attachment). Empty when only the headers were read.
    const std::vector<TMimePart>& Parts() const;
    // The decoded text of the part, converted from its character set.
    QString PartText(std::size_t index) const;
    // The decoded content of the part.
    QByteArray PartContent(std::size_t index) const;
    // Writes the decoded content of the part to the file, replacing it. Raises EZeError naming
    // the file when it cannot be written.
    void SavePart(std::size_t index, const QString& fileName) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// False for a message whose header says "8bit" or "binary" transfer encoding while its text
// holds no carriage return and line feed, or has a bare line feed before its first one; true
// otherwise. A false result writes "CanReadEmlBody = false für <file>" to the error log. Raises
// EZeError when the header cannot be read. Any thread.
bool CanReadEmlBody(const QString& fileName);

// The text of a header value with RFC 2047 encoded words decoded.
QString DecodeHeaderText(const QString& text);

}  // namespace zv
