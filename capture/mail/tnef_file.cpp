#include "capture/mail/tnef_file.h"

// The library's header declares C functions without saying so.
extern "C" {
#include <ytnef.h>
}

#include <QFile>

#include "capture/mail/mapi_properties.h"
#include "foundation/files/file_errors.h"

namespace zv {

namespace {

// The code page of the container's 8-bit strings (its OEM code page attribute); 0 without one.
int containerCodePage(const TNEFStruct& tnef)
{
    if (tnef.CodePage.size < 4 || !tnef.CodePage.data)
        return 0;
    const BYTE* b = tnef.CodePage.data;
    return int(b[0] | (b[1] << 8) | (b[2] << 16) | (b[3] << 24));
}

QByteArray bytesOf(const variableLength* value)
{
    if (!value || value == MAPI_UNDEFINED || !value->data || value->size <= 0)
        return {};
    return QByteArray(reinterpret_cast<const char*>(value->data), value->size);
}

QString longFileName(Attachment& attachment, int codePage)
{
    const QByteArray ansi =
        bytesOf(MAPIFindProperty(&attachment.MAPI, PROP_TAG(PT_STRING8, kPidAttachLongFilename)));
    if (!ansi.isEmpty())
        return DecodeCodePage(ansi, codePage);
    const QByteArray unicode =
        bytesOf(MAPIFindProperty(&attachment.MAPI, PROP_TAG(PT_UNICODE, kPidAttachLongFilename)));
    QString name = QString::fromUtf16(reinterpret_cast<const char16_t*>(unicode.constData()), unicode.size() / 2);
    while (name.endsWith(QChar(0)))
        name.chop(1);
    return name;
}

}  // namespace

std::vector<TTnefAttachment> ReadTnefAttachments(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        raiseFileError(sFileNotReadable, fileName);
    QByteArray bytes = file.readAll();
    // The stream's signature is tested here: the library reports a wrong one on the console.
    static const char kSignature[] = {'\x78', '\x9F', '\x3E', '\x22'};
    if (file.error() != QFileDevice::NoError || !bytes.startsWith(QByteArrayView(kSignature, 4)))
        raiseFileError(sFileNotReadable, fileName);

    TNEFStruct tnef;
    TNEFInitialize(&tnef);
    tnef.Debug = 0;
    struct Freer {
        TNEFStruct& tnef;
        ~Freer() { TNEFFree(&tnef); }
    } freer{tnef};
    if (TNEFParseMemory(reinterpret_cast<BYTE*>(bytes.data()), long(bytes.size()), &tnef) < 0)
        raiseFileError(sFileNotReadable, fileName);

    const int codePage = containerCodePage(tnef);
    std::vector<TTnefAttachment> attachments;
    for (Attachment* attachment = tnef.starting_attach.next; attachment; attachment = attachment->next)
        attachments.push_back({longFileName(*attachment, codePage), bytesOf(&attachment->FileData)});
    return attachments;
}

}  // namespace zv
