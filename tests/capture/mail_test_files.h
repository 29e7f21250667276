#pragma once

// Mail files written by the tests: internet messages, winmail.dat containers (a small TNEF
// writer of our own), Outlook message files (through libgsf's compound-file writer) and zip
// archives (plain and protected).

#include <memory>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace zv::test {

// ---- internet messages

// One part of a multipart message. With a file name it is an attachment
// ("Content-Disposition: attachment"); the body is written base64 when base64 is set.
struct MimePartSpec {
    MimePartSpec(QByteArray type, QByteArray content, QByteArray name = {}, bool inBase64 = false)
        : contentType(std::move(type)), body(std::move(content)), fileName(std::move(name)), base64(inBase64)
    {
    }
    QByteArray contentType;
    QByteArray body;
    QByteArray fileName;
    bool base64 = false;
};

// A message of the header lines, an empty line and the body, every line ended by CR LF.
QByteArray MailBytes(const QStringList& headers, const QByteArray& body);
// A "multipart/mixed" message of the header lines, the prologue and the parts.
QByteArray MultipartMailBytes(const QStringList& headers, const std::vector<MimePartSpec>& parts,
                              const QByteArray& prologue = "Dies ist eine mehrteilige Nachricht.");

// ---- winmail.dat

struct TnefAttachmentSpec {
    QByteArray longFileName;  // empty: none written
    QByteArray data;
};

// A TNEF stream holding the attachments, their names in the code page.
QByteArray TnefBytes(const std::vector<TnefAttachmentSpec>& attachments, quint32 codePage = 1252);

// ---- Outlook message files

// A message, recipient or attachment. Values by tag: QString for Unicode strings (type 001F) and
// for 8-bit strings (type 001E, written in Windows-1252), QByteArray for 8-bit strings as they
// stand and for binary values, QStringList for lists of strings (101E, 101F), QDateTime for
// times, int for numbers (0003) and bool for Booleans (000B).
struct MsgSpec {
    std::vector<std::pair<quint32, QVariant>> properties;
    std::vector<MsgSpec> recipients;
    std::vector<MsgSpec> attachments;
    // For an attachment: the message it holds (written with attach method 5).
    std::shared_ptr<MsgSpec> message;
};

// Writes the message file.
void WriteMsgFile(const QString& fileName, const MsgSpec& spec);

// ---- zip archives

// A zip archive of the entries (a name ending in "/" is a folder); with a password every file
// is enciphered (AES-256).
void WriteZipFile(const QString& fileName, const std::vector<std::pair<QString, QByteArray>>& entries,
                  const QString& password = {});

}  // namespace zv::test
