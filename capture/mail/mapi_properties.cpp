#include "capture/mail/mapi_properties.h"

#include <algorithm>
#include <array>
#include <iterator>

#include <glib.h>

#include "foundation/ansi_codec.h"

namespace zv {

namespace {

struct MapiName {
    quint16 id;
    const char* name;
};

// The names of the properties of messages, recipients, attachments and contacts, by id, in
// ascending order. The id 0x8004 lies in the range of named properties; a contact item keeps an
// e-mail address there, known to MAPI as the address book's folder path.
constexpr MapiName kMapiNames[] = {
    {0x0001, "ACKNOWLEDGEMENT_MODE"},
    {0x0002, "ALTERNATE_RECIPIENT_ALLOWED"},
    {0x0017, "IMPORTANCE"},
    {0x001A, "MESSAGE_CLASS"},
    {0x0023, "ORIGINATOR_DELIVERY_REPORT_REQUESTED"},
    {0x0026, "PRIORITY"},
    {0x0029, "READ_RECEIPT_REQUESTED"},
    {0x002E, "ORIGINAL_SENSITIVITY"},
    {0x0036, "SENSITIVITY"},
    {0x0037, "SUBJECT"},
    {0x0039, "CLIENT_SUBMIT_TIME"},
    {0x003B, "SENT_REPRESENTING_SEARCH_KEY"},
    {0x003D, "SUBJECT_PREFIX"},
    {0x003F, "RECEIVED_BY_ENTRYID"},
    {0x0040, "RECEIVED_BY_NAME"},
    {0x0041, "SENT_REPRESENTING_ENTRYID"},
    {0x0042, "SENT_REPRESENTING_NAME"},
    {0x0043, "RCVD_REPRESENTING_ENTRYID"},
    {0x0044, "RCVD_REPRESENTING_NAME"},
    {0x004F, "REPLY_RECIPIENT_ENTRIES"},
    {0x0050, "REPLY_RECIPIENT_NAMES"},
    {0x0051, "RECEIVED_BY_SEARCH_KEY"},
    {0x0052, "RCVD_REPRESENTING_SEARCH_KEY"},
    {0x0057, "MESSAGE_TO_ME"},
    {0x0058, "MESSAGE_CC_ME"},
    {0x0060, "START_DATE"},
    {0x0061, "END_DATE"},
    {0x0064, "SENT_REPRESENTING_ADDRTYPE"},
    {0x0065, "SENT_REPRESENTING_EMAIL_ADDRESS"},
    {0x0070, "CONVERSATION_TOPIC"},
    {0x0071, "CONVERSATION_INDEX"},
    {0x0075, "RECEIVED_BY_ADDRTYPE"},
    {0x0076, "RECEIVED_BY_EMAIL_ADDRESS"},
    {0x0077, "RCVD_REPRESENTING_ADDRTYPE"},
    {0x0078, "RCVD_REPRESENTING_EMAIL_ADDRESS"},
    {0x007D, "TRANSPORT_MESSAGE_HEADERS"},
    {0x0C15, "RECIPIENT_TYPE"},
    {0x0C19, "SENDER_ENTRYID"},
    {0x0C1A, "SENDER_NAME"},
    {0x0C1D, "SENDER_SEARCH_KEY"},
    {0x0C1E, "SENDER_ADDRTYPE"},
    {0x0C1F, "SENDER_EMAIL_ADDRESS"},
    {0x0E01, "DELETE_AFTER_SUBMIT"},
    {0x0E02, "DISPLAY_BCC"},
    {0x0E03, "DISPLAY_CC"},
    {0x0E04, "DISPLAY_TO"},
    {0x0E06, "MESSAGE_DELIVERY_TIME"},
    {0x0E07, "MESSAGE_FLAGS"},
    {0x0E08, "MESSAGE_SIZE"},
    {0x0E0F, "RESPONSIBILITY"},
    {0x0E1B, "HASATTACH"},
    {0x0E1D, "NORMALIZED_SUBJECT"},
    {0x0E1F, "RTF_IN_SYNC"},
    {0x0E20, "ATTACH_SIZE"},
    {0x0E21, "ATTACH_NUM"},
    {0x0FF4, "ACCESS"},
    {0x0FF7, "ACCESS_LEVEL"},
    {0x0FF9, "RECORD_KEY"},
    {0x0FFE, "OBJECT_TYPE"},
    {0x0FFF, "ENTRYID"},
    {0x1000, "BODY"},
    {0x1009, "RTF_COMPRESSED"},
    {0x1013, "BODY_HTML"},
    {0x1035, "INTERNET_MESSAGE_ID"},
    {0x1039, "INTERNET_REFERENCES"},
    {0x1042, "IN_REPLY_TO_ID"},
    {0x1080, "ICON_INDEX"},
    {0x3001, "DISPLAY_NAME"},
    {0x3002, "ADDRTYPE"},
    {0x3003, "EMAIL_ADDRESS"},
    {0x3004, "COMMENT"},
    {0x3007, "CREATION_TIME"},
    {0x3008, "LAST_MODIFICATION_TIME"},
    {0x300B, "SEARCH_KEY"},
    {0x340D, "STORE_SUPPORT_MASK"},
    {0x3701, "ATTACH_DATA_BIN"},
    {0x3702, "ATTACH_ENCODING"},
    {0x3703, "ATTACH_EXTENSION"},
    {0x3704, "ATTACH_FILENAME"},
    {0x3705, "ATTACH_METHOD"},
    {0x3707, "ATTACH_LONG_FILENAME"},
    {0x3708, "ATTACH_PATHNAME"},
    {0x3709, "ATTACH_RENDERING"},
    {0x370A, "ATTACH_TAG"},
    {0x370B, "RENDERING_POSITION"},
    {0x370D, "ATTACH_LONG_PATHNAME"},
    {0x370E, "ATTACH_MIME_TAG"},
    {0x3712, "ATTACH_CONTENT_ID"},
    {0x3713, "ATTACH_CONTENT_LOCATION"},
    {0x3714, "ATTACH_FLAGS"},
    {0x3900, "DISPLAY_TYPE"},
    {0x39FE, "SMTP_ADDRESS"},
    {0x3A00, "ACCOUNT"},
    {0x3A02, "CALLBACK_TELEPHONE_NUMBER"},
    {0x3A05, "GENERATION"},
    {0x3A06, "GIVEN_NAME"},
    {0x3A07, "GOVERNMENT_ID_NUMBER"},
    {0x3A08, "BUSINESS_TELEPHONE_NUMBER"},
    {0x3A09, "HOME_TELEPHONE_NUMBER"},
    {0x3A0A, "INITIALS"},
    {0x3A0B, "KEYWORD"},
    {0x3A0C, "LANGUAGE"},
    {0x3A0D, "LOCATION"},
    {0x3A0F, "MHS_COMMON_NAME"},
    {0x3A10, "ORGANIZATIONAL_ID_NUMBER"},
    {0x3A11, "SURNAME"},
    {0x3A15, "POSTAL_ADDRESS"},
    {0x3A16, "COMPANY_NAME"},
    {0x3A17, "TITLE"},
    {0x3A18, "DEPARTMENT_NAME"},
    {0x3A19, "OFFICE_LOCATION"},
    {0x3A1A, "PRIMARY_TELEPHONE_NUMBER"},
    {0x3A1B, "BUSINESS2_TELEPHONE_NUMBER"},
    {0x3A1C, "MOBILE_TELEPHONE_NUMBER"},
    {0x3A1D, "RADIO_TELEPHONE_NUMBER"},
    {0x3A1E, "CAR_TELEPHONE_NUMBER"},
    {0x3A1F, "OTHER_TELEPHONE_NUMBER"},
    {0x3A20, "TRANSMITABLE_DISPLAY_NAME"},
    {0x3A21, "PAGER_TELEPHONE_NUMBER"},
    {0x3A23, "PRIMARY_FAX_NUMBER"},
    {0x3A24, "BUSINESS_FAX_NUMBER"},
    {0x3A25, "HOME_FAX_NUMBER"},
    {0x3A26, "COUNTRY"},
    {0x3A27, "LOCALITY"},
    {0x3A28, "STATE_OR_PROVINCE"},
    {0x3A29, "STREET_ADDRESS"},
    {0x3A2A, "POSTAL_CODE"},
    {0x3A2B, "POST_OFFICE_BOX"},
    {0x3A2C, "TELEX_NUMBER"},
    {0x3A2D, "ISDN_NUMBER"},
    {0x3A2E, "ASSISTANT_TELEPHONE_NUMBER"},
    {0x3A2F, "HOME2_TELEPHONE_NUMBER"},
    {0x3A30, "ASSISTANT"},
    {0x3A40, "SEND_RICH_INFO"},
    {0x3A41, "WEDDING_ANNIVERSARY"},
    {0x3A42, "BIRTHDAY"},
    {0x3A43, "HOBBIES"},
    {0x3A44, "MIDDLE_NAME"},
    {0x3A45, "DISPLAY_NAME_PREFIX"},
    {0x3A46, "PROFESSION"},
    {0x3A47, "PREFERRED_BY_NAME"},
    {0x3A48, "SPOUSE_NAME"},
    {0x3A49, "COMPUTER_NETWORK_NAME"},
    {0x3A4A, "CUSTOMER_ID"},
    {0x3A4B, "TTYTDD_PHONE_NUMBER"},
    {0x3A4C, "FTP_SITE"},
    {0x3A4D, "GENDER"},
    {0x3A4E, "MANAGER_NAME"},
    {0x3A4F, "NICKNAME"},
    {0x3A50, "PERSONAL_HOME_PAGE"},
    {0x3A51, "BUSINESS_HOME_PAGE"},
    {0x3A57, "COMPANY_MAIN_PHONE_NUMBER"},
    {0x3A58, "CHILDRENS_NAMES"},
    {0x3A59, "HOME_ADDRESS_CITY"},
    {0x3A5A, "HOME_ADDRESS_COUNTRY"},
    {0x3A5B, "HOME_ADDRESS_POSTAL_CODE"},
    {0x3A5C, "HOME_ADDRESS_STATE_OR_PROVINCE"},
    {0x3A5D, "HOME_ADDRESS_STREET"},
    {0x3A5E, "HOME_ADDRESS_POST_OFFICE_BOX"},
    {0x3A5F, "OTHER_ADDRESS_CITY"},
    {0x3A60, "OTHER_ADDRESS_COUNTRY"},
    {0x3A61, "OTHER_ADDRESS_POSTAL_CODE"},
    {0x3A62, "OTHER_ADDRESS_STATE_OR_PROVINCE"},
    {0x3A63, "OTHER_ADDRESS_STREET"},
    {0x3A64, "OTHER_ADDRESS_POST_OFFICE_BOX"},
    {0x3FDE, "INTERNET_CPID"},
    {0x3FF1, "MESSAGE_LOCALE_ID"},
    {0x3FF8, "CREATOR_NAME"},
    {0x3FFA, "LAST_MODIFIER_NAME"},
    {0x3FFD, "MESSAGE_CODEPAGE"},
    {0x5D01, "SENDER_SMTP_ADDRESS"},
    {0x5D02, "SENT_REPRESENTING_SMTP_ADDRESS"},
    {0x8004, "EMS_AB_FOLDER_PATHNAME"},
};

static_assert(std::is_sorted(std::begin(kMapiNames), std::end(kMapiNames),
                             [](const MapiName& a, const MapiName& b) { return a.id < b.id; }));

struct FieldSources {
    TMsgField field;
    std::array<quint16, 4> ids;  // ends at the first 0
};

// Which properties stand behind a message file's fields, in order of preference:
// - the sender: its display name, and its SMTP address (of the sender's addresses the first
//   that holds an "@": an Exchange address holds none) in angle brackets after it when both
//   exist;
// - the recipients: the display list of the "To" recipients;
// - the date: the time the message was sent, else the time it was delivered;
// - the message id: the internet message id; the header: the transport headers;
// - an attachment's name: its long file name, else its short one, else its display name.
constexpr FieldSources kFieldSources[] = {
    {TMsgField::SenderName, {0x0C1A}},                     // SENDER_NAME
    {TMsgField::SenderAddress, {0x5D01, 0x0C1F}},          // SENDER_SMTP_ADDRESS, SENDER_EMAIL_ADDRESS
    {TMsgField::Recipients, {0x0E04}},                    // DISPLAY_TO
    {TMsgField::Subject, {0x0037}},                       // SUBJECT
    {TMsgField::Date, {0x0039, 0x0E06}},                  // CLIENT_SUBMIT_TIME, MESSAGE_DELIVERY_TIME
    {TMsgField::MessageId, {0x1035}},                     // INTERNET_MESSAGE_ID
    {TMsgField::TransportHeader, {0x007D}},               // TRANSPORT_MESSAGE_HEADERS
    {TMsgField::AttachmentName, {0x3707, 0x3704, 0x3001}}, // ATTACH_LONG_FILENAME, ATTACH_FILENAME, DISPLAY_NAME
};

}  // namespace

bool IsMapiTextType(quint16 type)
{
    return type == kPtString8 || type == kPtUnicode || type == kPtSysTime || type == kPtMvString8
           || type == kPtMvUnicode;
}

QString MapiPropertyName(quint32 tag)
{
    const quint16 id = MapiId(tag);
    const auto* found = std::lower_bound(std::begin(kMapiNames), std::end(kMapiNames), id,
                                         [](const MapiName& entry, quint16 wanted) { return entry.id < wanted; });
    if (found != std::end(kMapiNames) && found->id == id)
        return QString::fromLatin1(found->name);
    return QStringLiteral("0x") + QStringLiteral("%1").arg(tag, 8, 16, QLatin1Char('0')).toUpper();
}

QString DecodeCodePage(const QByteArray& bytes, int codePage)
{
    QByteArray text = bytes;
    while (text.endsWith('\0'))
        text.chop(1);
    if (codePage == 0 || codePage == 1252)
        return fromAnsi(text);
    QByteArray charset;
    if (codePage == 65001)
        charset = "UTF-8";
    else if (codePage == 20127)
        charset = "ASCII";
    else if (codePage >= 28591 && codePage <= 28605)
        charset = "ISO-8859-" + QByteArray::number(codePage - 28590);
    else
        charset = "CP" + QByteArray::number(codePage);
    gsize written = 0;
    char* utf8 = g_convert(text.constData(), gssize(text.size()), "UTF-8", charset.constData(), nullptr, &written, nullptr);
    if (!utf8)
        return fromAnsi(text);
    const QString result = QString::fromUtf8(utf8, qsizetype(written));
    g_free(utf8);
    return result;
}

const quint16* MsgFieldSources(TMsgField field)
{
    for (const FieldSources& sources : kFieldSources) {
        if (sources.field == field)
            return sources.ids.data();
    }
    static constexpr quint16 kNone[] = {0};
    return kNone;
}

}  // namespace zv
