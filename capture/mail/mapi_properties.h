#pragma once

// MAPI properties of Outlook message files: their type codes, their names, and which properties
// stand behind the fields the program reads from a message file.

#include <QByteArray>
#include <QString>

namespace zv {

// Property types.
inline constexpr quint16 kPtShort = 0x0002;
inline constexpr quint16 kPtLong = 0x0003;
inline constexpr quint16 kPtDouble = 0x0005;
inline constexpr quint16 kPtBoolean = 0x000B;
inline constexpr quint16 kPtObject = 0x000D;
inline constexpr quint16 kPtI8 = 0x0014;
inline constexpr quint16 kPtString8 = 0x001E;
inline constexpr quint16 kPtUnicode = 0x001F;
inline constexpr quint16 kPtSysTime = 0x0040;
inline constexpr quint16 kPtBinary = 0x0102;
inline constexpr quint16 kPtMvString8 = 0x101E;
inline constexpr quint16 kPtMvUnicode = 0x101F;

// Property ids the readers look at themselves.
inline constexpr quint16 kPidAttachDataBin = 0x3701;
inline constexpr quint16 kPidAttachMethod = 0x3705;
inline constexpr quint16 kPidAttachMimeTag = 0x370E;
inline constexpr quint16 kPidAttachLongFilename = 0x3707;
inline constexpr quint16 kPidMessageCodepage = 0x3FFD;
inline constexpr quint16 kPidInternetCpid = 0x3FDE;

// A property's tag: its id in the upper and its type in the lower half.
constexpr quint32 MapiTag(quint16 id, quint16 type)
{
    return (quint32(id) << 16) | type;
}
constexpr quint16 MapiId(quint32 tag)
{
    return quint16(tag >> 16);
}
constexpr quint16 MapiType(quint32 tag)
{
    return quint16(tag & 0xFFFF);
}

// Whether values of the type are text: 8-bit and Unicode strings, times, and their lists.
bool IsMapiTextType(quint16 type);

// The MAPI name of the property without its "PR_" ("SURNAME"); for a property without a known
// name "0x" and the tag's eight upper-case hex digits ("0x8011001F").
QString MapiPropertyName(quint32 tag);

// The text of 8-bit string bytes in the Windows code page (1252, 1250, 65001, 28591, ...); 0, a
// code page that cannot be read and bytes that do not fit it: Windows-1252. Trailing zero bytes
// are left out.
QString DecodeCodePage(const QByteArray& bytes, int codePage);

// The fields the program reads from a message file.
enum class TMsgField {
    SenderName,
    SenderAddress,
    Recipients,
    Subject,
    Date,
    MessageId,
    TransportHeader,
    AttachmentName,
};

// The ids of the properties that stand behind the field, in order of preference; the list ends
// at the first 0.
const quint16* MsgFieldSources(TMsgField field);

}  // namespace zv
