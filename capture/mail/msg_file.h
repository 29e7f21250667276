#pragma once

// Outlook message files (".msg") read with libgsf: the OLE compound file's property streams and
// "__substg1.0_" streams of the message, its recipients and its attachments, and messages
// attached to it. Values of the types 8-bit string (in the message's code page, Windows-1252
// when it names none), Unicode string, time (the program's date-time text), their lists (one
// value per line) and numbers become text; binary values are not read, except an attachment's
// contents when it is saved.
//
// Thread rule: one file object is used by one thread; objects on different threads read side by
// side (libgsf is set up once per process at start-up).

#include <memory>
#include <vector>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "capture/mail/mapi_properties.h"

namespace zv {

struct TMsgStorage;

// One property with its value as text.
struct TMsgProperty {
    quint32 Tag = 0;
    // The value as text; only set when HasText.
    QString Text;
    bool HasText = false;
    // A time value in local time; invalid for other types.
    QDateTime Time;
};

// A message, a recipient or an attachment.
struct TMsgObject {
    // The properties in the order of the file's streams.
    std::vector<TMsgProperty> Properties;
    std::vector<std::unique_ptr<TMsgObject>> Recipients;
    std::vector<std::unique_ptr<TMsgObject>> Attachments;
    // The message an attachment holds; null for other objects.
    std::unique_ptr<TMsgObject> Message;
    // Where the object's streams are read from.
    std::shared_ptr<TMsgStorage> Storage;

    TMsgObject();
    ~TMsgObject();

    // The property of that id, whatever its type; null when missing.
    const TMsgProperty* Find(quint16 id) const;
    // The text of the property of that id; empty when missing or no text.
    QString Text(quint16 id) const;
    // The text of the first property behind the field that has one.
    QString FieldText(TMsgField field) const;
    // Whether the object is an attachment with contents: a data stream or a message.
    bool HasContents() const;
};

class TMsgFile {
public:
    // Loads the message file. Raises EZeError "Die Nachricht "<file>" konnte nicht gelesen
    // werden." when it cannot be read or is no compound file.
    explicit TMsgFile(const QString& fileName);
    ~TMsgFile();
    TMsgFile(const TMsgFile&) = delete;
    TMsgFile& operator=(const TMsgFile&) = delete;

    const TMsgObject& Message() const;

    // The sender's name with its SMTP address in angle brackets when both exist, else the one
    // that does.
    QString SenderText() const;
    // The message date (sent, else delivered) in local time; invalid when the file has none.
    QDateTime Date() const;

    // Every attachment, in the order of the file, also one without contents to save (an
    // attachment by reference, an OLE object: HasContents is false).
    const std::vector<const TMsgObject*>& Attachments() const;
    // The attachment's file name: its long file name, else its short one, else its display name;
    // a message attachment gets ".msg" when its name does not end so. Empty when the attachment
    // has none of them.
    static QString AttachmentFileName(const TMsgObject& attachment);
    // Writes the attachment's contents to the file, replacing it: the data as they stand, a
    // message as a message file of its own. Raises EZeError naming the file when it cannot be
    // written or the attachment has no contents.
    void SaveAttachment(const TMsgObject& attachment, const QString& fileName) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace zv
