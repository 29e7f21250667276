#pragma once

// winmail.dat containers (TNEF), which Outlook sends in place of a message's attachments, read
// with libytnef: neither GMime nor libgsf reads this format.
//
// Thread rule: any thread.

#include <vector>

#include <QByteArray>
#include <QString>

namespace zv {

struct TTnefAttachment {
    // The attachment's long file name (MAPI property 0x3707); empty when it has none.
    QString LongFileName;
    QByteArray Data;
};

// The attachments of the container, in its order. Raises EZeError "Die Datei "<file>" konnte
// nicht gelesen werden." when it cannot be read or holds no TNEF stream.
std::vector<TTnefAttachment> ReadTnefAttachments(const QString& fileName);

}  // namespace zv
