#include "tests/capture/mail_test_files.h"

#pragma push_macro("signals")
#undef signals
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#pragma pop_macro("signals")
#include <zip.h>

#include <stdexcept>

#include <QFile>
#include <QtEndian>

#include "capture/compound_file_library.h"
#include "foundation/ansi_codec.h"

namespace zv::test {

namespace {

const QByteArray kCrLf = "\r\n";

QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray le16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray le64(quint64 value)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray padded(QByteArray bytes)
{
    while (bytes.size() % 4)
        bytes += '\0';
    return bytes;
}

// ---- TNEF

QByteArray tnefAttribute(quint8 level, quint32 id, const QByteArray& data)
{
    quint16 checksum = 0;
    for (const char c : data)
        checksum = quint16(checksum + quint8(c));
    return QByteArray(1, char(level)) + le32(id) + le32(quint32(data.size())) + data + le16(checksum);
}

// ---- message files

void writeStream(GsfOutfile* parent, const QString& name, const QByteArray& bytes)
{
    GsfOutput* child = gsf_outfile_new_child(parent, name.toLatin1().constData(), FALSE);
    if (!bytes.isEmpty())
        gsf_output_write(child, size_t(bytes.size()), reinterpret_cast<const guint8*>(bytes.constData()));
    gsf_output_close(child);
    g_object_unref(child);
}

QString substg(quint32 tag)
{
    return QStringLiteral("__substg1.0_") + QStringLiteral("%1").arg(tag, 8, 16, QLatin1Char('0')).toUpper();
}

QByteArray unicodeBytes(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2) + QByteArray(2, '\0');
}

QByteArray stringBytes(quint16 type, const QVariant& value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray() + (type == 0x001E ? QByteArray(1, '\0') : QByteArray());
    return type == 0x001F ? unicodeBytes(value.toString()) : toAnsi(value.toString()) + QByteArray(1, '\0');
}

// Writes one object's properties into its storage; headerSize as the file format has it.
void writeObject(GsfOutfile* storage, const MsgSpec& spec, int headerSize)
{
    QByteArray entries(headerSize, '\0');
    for (const auto& [tag, value] : spec.properties) {
        const quint16 type = quint16(tag & 0xFFFF);
        QByteArray fixed(8, '\0');
        switch (type) {
        case 0x0003:
            fixed = le32(quint32(value.toInt())) + le32(0);
            break;
        case 0x000B:
            fixed = le16(value.toBool() ? 1 : 0) + QByteArray(6, '\0');
            break;
        case 0x0040: {
            // Windows file time: 100-nanosecond steps since 1601-01-01 UTC.
            const qint64 ms = value.toDateTime().toMSecsSinceEpoch() + 11644473600000LL;
            fixed = le64(quint64(ms) * 10000);
            break;
        }
        case 0x001E:
        case 0x001F:
        case 0x0102: {
            const QByteArray bytes = type == 0x0102 ? value.toByteArray() : stringBytes(type, value);
            writeStream(storage, substg(tag), bytes);
            fixed = le32(quint32(bytes.size())) + le32(0);
            break;
        }
        case 0x101E:
        case 0x101F: {
            const QStringList values = value.toStringList();
            QByteArray lengths;
            for (int i = 0; i < values.size(); ++i) {
                const QByteArray bytes = stringBytes(quint16(type & 0xFF), values.at(i));
                lengths += le32(quint32(bytes.size()));
                writeStream(storage, substg(tag) + QStringLiteral("-%1").arg(i, 8, 16, QLatin1Char('0')).toUpper(),
                            bytes);
            }
            writeStream(storage, substg(tag), lengths);
            fixed = le32(quint32(lengths.size())) + le32(0);
            break;
        }
        default:
            throw std::runtime_error("property type not written by the tests");
        }
        entries += le32(tag) + le32(6) + fixed;
    }
    writeStream(storage, QStringLiteral("__properties_version1.0"), entries);

    const auto writeChildren = [storage](const std::vector<MsgSpec>& children, const char* prefix) {
        for (std::size_t i = 0; i < children.size(); ++i) {
            const QString name = QString::fromLatin1(prefix) + QStringLiteral("%1").arg(i, 8, 16, QLatin1Char('0')).toUpper();
            GsfOutput* child = gsf_outfile_new_child(storage, name.toLatin1().constData(), TRUE);
            MsgSpec childSpec = children[i];
            if (childSpec.message)
                childSpec.properties.emplace_back(0x37050003, 5);
            writeObject(GSF_OUTFILE(child), childSpec, 8);
            if (childSpec.message) {
                GsfOutput* inner = gsf_outfile_new_child(GSF_OUTFILE(child), "__substg1.0_3701000D", TRUE);
                writeObject(GSF_OUTFILE(inner), *childSpec.message, 24);
                gsf_output_close(inner);
                g_object_unref(inner);
            }
            gsf_output_close(child);
            g_object_unref(child);
        }
    };
    writeChildren(spec.recipients, "__recip_version1.0_#");
    writeChildren(spec.attachments, "__attach_version1.0_#");
}

}  // namespace

QByteArray MailBytes(const QStringList& headers, const QByteArray& body)
{
    QByteArray bytes;
    for (const QString& header : headers)
        bytes += header.toUtf8() + kCrLf;
    return bytes + kCrLf + body;
}

QByteArray MultipartMailBytes(const QStringList& headers, const std::vector<MimePartSpec>& parts,
                              const QByteArray& prologue)
{
    const QByteArray boundary = "=_Grenze_4711";
    QStringList all = headers;
    all << QStringLiteral("MIME-Version: 1.0")
        << QStringLiteral("Content-Type: multipart/mixed; boundary=\"%1\"").arg(QString::fromLatin1(boundary));
    QByteArray body = prologue + kCrLf;
    for (const MimePartSpec& part : parts) {
        body += "--" + boundary + kCrLf + "Content-Type: " + part.contentType;
        if (!part.fileName.isEmpty())
            body += "; name=\"" + part.fileName + "\"" + kCrLf + "Content-Disposition: attachment; filename=\""
                    + part.fileName + "\"";
        body += kCrLf;
        if (part.base64)
            body += "Content-Transfer-Encoding: base64" + kCrLf + kCrLf + part.body.toBase64() + kCrLf;
        else
            body += kCrLf + part.body + kCrLf;
    }
    body += "--" + boundary + "--" + kCrLf;
    return MailBytes(all, body);
}

QByteArray TnefBytes(const std::vector<TnefAttachmentSpec>& attachments, quint32 codePage)
{
    QByteArray bytes = le32(0x223E9F78) + le16(0x0001);
    bytes += tnefAttribute(1, 0x00089006, le32(0x00010000));             // TNEF version
    bytes += tnefAttribute(1, 0x00069007, le32(codePage) + le32(0));     // OEM code page
    for (const TnefAttachmentSpec& attachment : attachments) {
        // The rendering data begins an attachment: a file, at no position, without size.
        bytes += tnefAttribute(2, 0x00069002, le16(1) + le32(0xFFFFFFFF) + le16(0) + le16(0) + le32(0));
        bytes += tnefAttribute(2, 0x0006800F, attachment.data);
        if (!attachment.longFileName.isEmpty()) {
            const QByteArray name = attachment.longFileName + '\0';
            // One MAPI property: the long file name as an 8-bit string.
            const QByteArray props = le32(1) + le16(0x001E) + le16(0x3707) + le32(1) + le32(quint32(name.size()))
                                     + padded(name);
            bytes += tnefAttribute(2, 0x00069005, props);
        }
    }
    return bytes;
}

void WriteMsgFile(const QString& fileName, const MsgSpec& spec)
{
    InitCompoundFileLibrary();
    GError* error = nullptr;
    GsfOutput* sink = gsf_output_stdio_new(QFile::encodeName(fileName).constData(), &error);
    if (!sink)
        throw std::runtime_error("message file not written");
    GsfOutfile* out = gsf_outfile_msole_new(sink);
    g_object_unref(sink);
    writeObject(out, spec, 32);
    gsf_output_close(GSF_OUTPUT(out));
    g_object_unref(out);
}

void WriteZipFile(const QString& fileName, const std::vector<std::pair<QString, QByteArray>>& entries,
                  const QString& password)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(fileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("zip not written");
    // The bytes must live until the archive is written.
    std::vector<QByteArray> kept;
    kept.reserve(entries.size());
    for (const auto& [name, bytes] : entries) {
        const QByteArray entryName = name.toUtf8();
        if (entryName.endsWith('/')) {
            zip_dir_add(archive, entryName.constData(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        kept.push_back(bytes);
        zip_source_t* source = zip_source_buffer(archive, kept.back().constData(), zip_uint64_t(kept.back().size()), 0);
        const zip_int64_t index = zip_file_add(archive, entryName.constData(), source, ZIP_FL_ENC_UTF_8);
        if (!password.isEmpty())
            zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_AES_256, password.toUtf8().constData());
    }
    if (zip_close(archive) != 0)
        throw std::runtime_error("zip not written");
}

}  // namespace zv::test
