#include "capture/mail/msg_file.h"

// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#pragma pop_macro("signals")

#include <algorithm>
#include <cstring>
#include <limits>

#include <QDateTime>
#include <QFile>
#include <QtEndian>

#include "capture/compound_file_library.h"
#include "capture/mail/gobject_ref.h"
#include "capture/mail/mime_message.h"
#include "database/dataaccess/dataset.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_paths.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

// The compound-file storage of an object, kept open for reading its attachment's contents.
struct TMsgStorage {
    GsfInfile* storage = nullptr;
    ~TMsgStorage() { g_object_unref(storage); }
};

namespace {

const char kPropertyStream[] = "__properties_version1.0";
const char kNameIdStorage[] = "__nameid_version1.0";
const QString kSubstgPrefix = QStringLiteral("__substg1.0_");
const QString kRecipientPrefix = QStringLiteral("__recip_version1.0_#");
const QString kAttachmentPrefix = QStringLiteral("__attach_version1.0_#");
constexpr int kAttachMethodEmbeddedMessage = 5;

// The header before the property entries: of the file's message, of a message inside an
// attachment, and of recipients and attachments.
constexpr int kTopHeaderSize = 32;
constexpr int kEmbeddedHeaderSize = 24;
constexpr int kPartHeaderSize = 8;
constexpr int kEntrySize = 16;

QByteArray readAll(GsfInput* input)
{
    const gsf_off_t size = gsf_input_size(input);
    if (size <= 0 || size > std::numeric_limits<int>::max())
        return {};
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    gsf_input_seek(input, 0, G_SEEK_SET);
    if (!gsf_input_read(input, size_t(size), reinterpret_cast<guint8*>(bytes.data())))
        return {};
    return bytes;
}

QByteArray readChild(GsfInfile* storage, const QString& name)
{
    GObjectRef<GsfInput> child(gsf_infile_child_by_name(storage, name.toLatin1().constData()));
    return child.ptr ? readAll(child.ptr) : QByteArray();
}

bool isStorage(GsfInput* input)
{
    return gsf_infile_num_children(GSF_INFILE(input)) >= 0;
}

QString substgName(quint32 tag)
{
    return kSubstgPrefix + QStringLiteral("%1").arg(tag, 8, 16, QLatin1Char('0')).toUpper();
}

QString unicodeText(const QByteArray& bytes)
{
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

QString timeText(const QDateTime& time)
{
    return DateTimeDisplayText(time, ftDateTime);
}

// The values of a fixed-size property entry as text; false for types that are no text.
bool fixedValueText(quint16 type, const char* value, TMsgProperty& property)
{
    switch (type) {
    case kPtShort:
        property.Text = QString::number(qFromLittleEndian<qint16>(value));
        return true;
    case kPtLong:
        property.Text = QString::number(qFromLittleEndian<qint32>(value));
        return true;
    case kPtI8:
        property.Text = QString::number(qFromLittleEndian<qint64>(value));
        return true;
    case kPtBoolean:
        property.Text = qFromLittleEndian<quint16>(value) ? QStringLiteral("1") : QStringLiteral("0");
        return true;
    case kPtDouble: {
        double number = 0;
        std::memcpy(&number, value, sizeof number);
        property.Text = QString::number(number);
        return true;
    }
    case kPtSysTime:
        property.Time = FileTimeToLocalDateTime(qFromLittleEndian<qint64>(value));
        property.Text = timeText(property.Time);
        return true;
    default:
        return false;
    }
}

}  // namespace

TMsgObject::TMsgObject() = default;
TMsgObject::~TMsgObject() = default;

const TMsgProperty* TMsgObject::Find(quint16 id) const
{
    for (const TMsgProperty& property : Properties) {
        if (MapiId(property.Tag) == id)
            return &property;
    }
    return nullptr;
}

QString TMsgObject::Text(quint16 id) const
{
    const TMsgProperty* property = Find(id);
    return property && property->HasText ? property->Text : QString();
}

QString TMsgObject::FieldText(TMsgField field) const
{
    for (const quint16* id = MsgFieldSources(field); *id; ++id) {
        const QString text = Text(*id);
        if (!text.isEmpty())
            return text;
    }
    return {};
}

bool TMsgObject::HasContents() const
{
    if (Message)
        return true;
    if (!Storage)
        return false;
    GObjectRef<GsfInput> data(gsf_infile_child_by_name(
        Storage->storage, substgName(MapiTag(kPidAttachDataBin, kPtBinary)).toLatin1().constData()));
    return data.ptr != nullptr;
}

struct TMsgFile::Private {
    QString fileName;
    TMsgObject message;
    std::vector<const TMsgObject*> attachments;
    GsfInfile* root = nullptr;

    ~Private()
    {
        if (root)
            g_object_unref(root);
    }

    // Reads one object of the storage: its properties in stream order, its recipients and
    // attachments, and the message of an attachment.
    void parse(GsfInfile* storage, int headerSize, int inheritedCodePage, TMsgObject& object, bool isAttachment)
    {
        object.Storage = std::make_shared<TMsgStorage>();
        object.Storage->storage = GSF_INFILE(g_object_ref(storage));

        // The fixed-size values first: the code page the 8-bit strings need is among them.
        const QByteArray entries = readChild(storage, QString::fromLatin1(kPropertyStream));
        std::vector<TMsgProperty> fixed;
        int codePage = 0;
        int attachMethod = 0;
        for (qsizetype at = headerSize; at + kEntrySize <= entries.size(); at += kEntrySize) {
            const char* entry = entries.constData() + at;
            TMsgProperty parsed;
            parsed.Tag = qFromLittleEndian<quint32>(entry);
            const quint16 type = MapiType(parsed.Tag);
            const quint16 id = MapiId(parsed.Tag);
            if (type == kPtLong && (id == kPidMessageCodepage || (id == kPidInternetCpid && codePage == 0)))
                codePage = qFromLittleEndian<qint32>(entry + 8);
            if (type == kPtLong && id == kPidAttachMethod)
                attachMethod = qFromLittleEndian<qint32>(entry + 8);
            parsed.HasText = fixedValueText(type, entry + 8, parsed);
            if (parsed.HasText)
                fixed.push_back(parsed);
        }
        if (codePage == 0)
            codePage = inheritedCodePage;

        const int count = gsf_infile_num_children(storage);
        for (int i = 0; i < count; ++i) {
            GObjectRef<GsfInput> child(gsf_infile_child_by_index(storage, i));
            if (!child.ptr)
                continue;
            const QString name = QString::fromUtf8(gsf_input_name(child.ptr));
            if (name == QLatin1String(kPropertyStream)) {
                // Values kept in the property stream itself, in its order; the variable-size
                // ones are read from their own streams below.
                object.Properties.insert(object.Properties.end(), fixed.begin(), fixed.end());
            } else if (name.startsWith(kSubstgPrefix) && name.size() == kSubstgPrefix.size() + 8) {
                bool ok = false;
                TMsgProperty property;
                property.Tag = name.mid(kSubstgPrefix.size()).toUInt(&ok, 16);
                if (!ok)
                    continue;
                const quint16 type = MapiType(property.Tag);
                if (isStorage(child.ptr)) {
                    if (isAttachment && type == kPtObject && attachMethod == kAttachMethodEmbeddedMessage
                        && MapiId(property.Tag) == kPidAttachDataBin) {
                        object.Message = std::make_unique<TMsgObject>();
                        parse(GSF_INFILE(child.ptr), kEmbeddedHeaderSize, codePage, *object.Message, false);
                    }
                    continue;
                }
                switch (type) {
                case kPtString8:
                    property.Text = DecodeCodePage(readAll(child.ptr), codePage);
                    property.HasText = true;
                    break;
                case kPtUnicode:
                    property.Text = unicodeText(readAll(child.ptr));
                    property.HasText = true;
                    break;
                case kPtMvString8:
                case kPtMvUnicode: {
                    // The stream holds four bytes per value; each value has its own stream, so
                    // there are never more values than streams beside it.
                    const qsizetype values = std::min<qsizetype>(gsf_input_size(child.ptr) / 4, count);
                    QStringList lines;
                    for (qsizetype v = 0; v < values; ++v) {
                        const QByteArray bytes = readChild(
                            storage, name + QStringLiteral("-%1").arg(v, 8, 16, QLatin1Char('0')).toUpper());
                        lines << (type == kPtMvUnicode ? unicodeText(bytes) : DecodeCodePage(bytes, codePage));
                    }
                    property.Text = lines.join(QStringLiteral("\r\n"));
                    property.HasText = true;
                    break;
                }
                default:
                    break;  // binary values are not read
                }
                object.Properties.push_back(property);
            } else if (name.startsWith(kRecipientPrefix) && isStorage(child.ptr)) {
                object.Recipients.push_back(std::make_unique<TMsgObject>());
                parse(GSF_INFILE(child.ptr), kPartHeaderSize, codePage, *object.Recipients.back(), false);
            } else if (name.startsWith(kAttachmentPrefix) && isStorage(child.ptr)) {
                object.Attachments.push_back(std::make_unique<TMsgObject>());
                parse(GSF_INFILE(child.ptr), kPartHeaderSize, codePage, *object.Attachments.back(), true);
            }
        }
    }
};

TMsgFile::TMsgFile(const QString& fileName) : d(std::make_unique<Private>())
{
    InitCompoundFileLibrary();
    d->fileName = fileName;
    GError* error = nullptr;
    GObjectRef<GsfInput> input(gsf_input_stdio_new(QFile::encodeName(fileName).constData(), &error));
    g_clear_error(&error);
    GObjectRef<GsfInfile> root(input.ptr ? gsf_infile_msole_new(input.ptr, &error) : nullptr);
    g_clear_error(&error);
    if (!root.ptr)
        throw EZeError(SafeFormat(LoadResString(rsMailNotReadable), {fileName}));
    d->root = GSF_INFILE(g_object_ref(root.ptr));
    d->parse(root.ptr, kTopHeaderSize, 0, d->message, false);
    for (const auto& attachment : d->message.Attachments)
        d->attachments.push_back(attachment.get());
}

TMsgFile::~TMsgFile() = default;

const TMsgObject& TMsgFile::Message() const
{
    return d->message;
}

QString TMsgFile::SenderText() const
{
    const QString name = d->message.FieldText(TMsgField::SenderName).trimmed();
    QString address;
    for (const quint16* id = MsgFieldSources(TMsgField::SenderAddress); *id && address.isEmpty(); ++id) {
        const QString text = d->message.Text(*id).trimmed();
        if (text.contains(u'@'))
            address = text;
    }
    if (name.isEmpty())
        return address;
    if (address.isEmpty())
        return name;
    return name + QStringLiteral(" <") + address + u'>';
}

QDateTime TMsgFile::Date() const
{
    for (const quint16* id = MsgFieldSources(TMsgField::Date); *id; ++id) {
        const TMsgProperty* property = d->message.Find(*id);
        if (property && property->Time.isValid())
            return property->Time;
    }
    return {};
}

const std::vector<const TMsgObject*>& TMsgFile::Attachments() const
{
    return d->attachments;
}

QString TMsgFile::AttachmentFileName(const TMsgObject& attachment)
{
    QString name = attachment.FieldText(TMsgField::AttachmentName).trimmed();
    if (attachment.Message && !name.isEmpty() && !name.endsWith(QLatin1String(".msg"), Qt::CaseInsensitive))
        name += QStringLiteral(".msg");
    return name;
}

namespace {

// Copies the streams and storages below `from` into `to`; the property stream of a message
// taken out of an attachment gets the longer header of a file's own message.
void copyStorage(GsfInfile* from, GsfOutfile* to, bool messageTop)
{
    const int count = gsf_infile_num_children(from);
    for (int i = 0; i < count; ++i) {
        GObjectRef<GsfInput> child(gsf_infile_child_by_index(from, i));
        if (!child.ptr)
            continue;
        const char* name = gsf_input_name(child.ptr);
        const bool storage = isStorage(child.ptr);
        GObjectRef<GsfOutput> out(gsf_outfile_new_child(to, name, storage));
        if (!out.ptr)
            throw EZeError(QString::fromUtf8(name));
        if (storage) {
            copyStorage(GSF_INFILE(child.ptr), GSF_OUTFILE(out.ptr), false);
        } else {
            QByteArray bytes = readAll(child.ptr);
            if (messageTop && qstrcmp(name, kPropertyStream) == 0 && bytes.size() >= kEmbeddedHeaderSize)
                bytes.insert(kEmbeddedHeaderSize, QByteArray(kTopHeaderSize - kEmbeddedHeaderSize, '\0'));
            if (!bytes.isEmpty() && !gsf_output_write(out.ptr, size_t(bytes.size()),
                                                      reinterpret_cast<const guint8*>(bytes.constData())))
                throw EZeError(QString::fromUtf8(name));
        }
        gsf_output_close(out.ptr);
    }
}

}  // namespace

void TMsgFile::SaveAttachment(const TMsgObject& attachment, const QString& fileName) const
{
    if (!attachment.Storage || !attachment.HasContents())
        raiseFileError(sFileNotWritable, fileName);
    GsfInfile* storage = attachment.Storage->storage;
    if (!attachment.Message) {
        WriteAnsiStringToFile(readChild(storage, substgName(MapiTag(kPidAttachDataBin, kPtBinary))), fileName, true);
        return;
    }
    GObjectRef<GsfInput> inner(
        gsf_infile_child_by_name(storage, substgName(MapiTag(kPidAttachDataBin, kPtObject)).toLatin1().constData()));
    GError* error = nullptr;
    GObjectRef<GsfOutput> sink(gsf_output_stdio_new(QFile::encodeName(fileName).constData(), &error));
    g_clear_error(&error);
    if (!inner.ptr || !sink.ptr)
        raiseFileError(sFileNotWritable, fileName);
    GObjectRef<GsfOutfile> out(gsf_outfile_msole_new(sink.ptr));
    try {
        copyStorage(GSF_INFILE(inner.ptr), out.ptr, true);
        // The names of the named properties live at the top of the file.
        GObjectRef<GsfInput> nameIds(gsf_infile_child_by_name(GSF_INFILE(inner.ptr), kNameIdStorage));
        GObjectRef<GsfInput> rootNameIds(gsf_infile_child_by_name(d->root, kNameIdStorage));
        if (!nameIds.ptr && rootNameIds.ptr) {
            GObjectRef<GsfOutput> copy(gsf_outfile_new_child(out.ptr, kNameIdStorage, TRUE));
            copyStorage(GSF_INFILE(rootNameIds.ptr), GSF_OUTFILE(copy.ptr), false);
            gsf_output_close(copy.ptr);
        }
    } catch (const EZeError&) {
        gsf_output_close(GSF_OUTPUT(out.ptr));
        QFile::remove(fileName);
        raiseFileError(sFileNotWritable, fileName);
    }
    if (!gsf_output_close(GSF_OUTPUT(out.ptr)))
        raiseFileError(sFileNotWritable, fileName);
}

}  // namespace zv
