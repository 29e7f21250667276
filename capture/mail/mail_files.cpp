#include "capture/mail/mail_files.h"

#include <array>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include "capture/mail/mime_message.h"
#include "capture/mail/msg_file.h"
#include "capture/mail/tnef_file.h"
#include "database/custom_create_doc_setting.h"
#include "database/dataaccess/dataset.h"
#include "foundation/ansi_codec.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_kinds.h"
#include "foundation/files/file_paths.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The settings a reader goes by: those given; else the run's configuration on the main thread
// and the built-in settings on a worker, which must not read the run's.
const TConfiguration& mailSettings(const TConfiguration* settings)
{
    if (settings)
        return *settings;
    if (IsMainThread()) {
        if (const TConfiguration* config = Configuration())
            return *config;
    }
    static const TConfiguration defaults;
    return defaults;
}

bool isMsgFile(const QString& fileName)
{
    return fileExtension(fileName).compare(QLatin1String(".msg"), Qt::CaseInsensitive) == 0;
}

bool isEmlFile(const QString& fileName)
{
    return fileExtension(fileName).compare(QLatin1String(".eml"), Qt::CaseInsensitive) == 0;
}

QString withDelimiter(const QString& folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// A part of a name cleaned in name mode; empty when nothing is left (CleanFileName gives "1"
// then, which a name holding no "1" cannot give otherwise).
QString cleanedPart(const QString& part, const QString& extras)
{
    if (part.trimmed().isEmpty())
        return {};
    const QString cleaned = CleanFileName(part, true, extras);
    return cleaned == QLatin1String("1") && !part.contains(u'1') ? QString() : cleaned;
}

QString unnamedWord()
{
    return UpperFirstChar(LoadResString(rsUnnamed));
}

// The header data common to both kinds of mail file.
struct MailHeader {
    QString sender;
    QString recipients;
    QString subject;
    QString client;
    QString xMailer;
    QDateTime date;
    QString messageId;
    QStringList attachmentNames;
    bool hasAttachments = false;
};

// The address part of a sender or recipient text: after the first "<" up to the next ">" (to
// the end without one), or the whole text without "<".
QString addressPart(const QString& text)
{
    const qsizetype open = text.indexOf(u'<');
    if (open < 0)
        return text.trimmed();
    const qsizetype close = text.indexOf(u'>', open + 1);
    return text.mid(open + 1, close < 0 ? -1 : close - open - 1).trimmed();
}

// Line breaks become blanks, and double blanks single ones.
QString singleLine(QString text)
{
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    while (text.contains(QLatin1String("  ")))
        text.replace(QLatin1String("  "), QLatin1String(" "));
    return text;
}

// The contact fields by the MAPI names of the properties they come from, in order of preference.
enum class ContactRule { FirstNonEmpty, SalutationOnly, NoSalutation, FirstWithAt };

struct ContactField {
    const char* field;
    ContactRule rule;
    std::array<const char*, 4> sources;
};

constexpr ContactField kContactFields[] = {
    {"lastname", ContactRule::FirstNonEmpty, {"SURNAME"}},
    {"firstname", ContactRule::FirstNonEmpty, {"GIVEN_NAME"}},
    {"salut", ContactRule::SalutationOnly, {"DISPLAY_NAME_PREFIX"}},
    {"honorific", ContactRule::NoSalutation, {"DISPLAY_NAME_PREFIX"}},
    {"company", ContactRule::FirstNonEmpty, {"COMPANY_NAME"}},
    {"department", ContactRule::FirstNonEmpty, {"DEPARTMENT_NAME"}},
    {"url", ContactRule::FirstNonEmpty, {"BUSINESS_HOME_PAGE"}},
    {"country", ContactRule::FirstNonEmpty, {"COUNTRY"}},
    {"region", ContactRule::FirstNonEmpty, {"STATE_OR_PROVINCE"}},
    {"street", ContactRule::FirstNonEmpty, {"STREET_ADDRESS", "POST_OFFICE_BOX"}},
    {"zip", ContactRule::FirstNonEmpty, {"POSTAL_CODE"}},
    {"city", ContactRule::FirstNonEmpty, {"LOCALITY"}},
    {"email", ContactRule::FirstWithAt, {"EMS_AB_FOLDER_PATHNAME", "EMAIL_ADDRESS", "0x8011001F", "0x801B001F"}},
    {"phone", ContactRule::FirstNonEmpty,
     {"PRIMARY_TELEPHONE_NUMBER", "BUSINESS_TELEPHONE_NUMBER", "HOME_TELEPHONE_NUMBER"}},
    {"phonemobile", ContactRule::FirstNonEmpty, {"MOBILE_TELEPHONE_NUMBER"}},
    {"fax", ContactRule::FirstNonEmpty, {"BUSINESS_FAX_NUMBER"}},
    {"notes", ContactRule::FirstNonEmpty, {"COMMENT"}},
};

QString contactFieldValue(const ContactField& field, const QStringList& properties)
{
    QString value;
    for (const char* source : field.sources) {
        if (!source)
            break;
        value = ValueOfName(properties, QLatin1String(source));
        switch (field.rule) {
        case ContactRule::FirstNonEmpty:
            if (!value.isEmpty())
                return value;
            break;
        case ContactRule::SalutationOnly:
            return value == QLatin1String("Herr") || value == QLatin1String("Frau") ? value : QString();
        case ContactRule::NoSalutation:
            return value == QLatin1String("Herr") || value == QLatin1String("Frau") ? QString() : value;
        case ContactRule::FirstWithAt:
            // The next source is taken while the value holds no address.
            if (value.contains(u'@'))
                return value;
            break;
        }
    }
    return value;
}

// The contact form of an Outlook contact item.
void readContact(const TMsgFile& msg, QStringList& result, bool documentFields)
{
    QStringList properties;
    for (const TMsgProperty& property : msg.Message().Properties) {
        if (property.HasText)
            SetValueOfName(properties, MapiPropertyName(property.Tag), property.Text);
    }
    // The two named properties that hold e-mail addresses, read as strings whatever else holds
    // their ids.
    for (const quint16 id : {quint16(0x8011), quint16(0x801B)}) {
        QString value;
        for (const TMsgProperty& property : msg.Message().Properties) {
            if (property.HasText && (property.Tag == MapiTag(id, kPtUnicode) || property.Tag == MapiTag(id, kPtString8)))
                value = property.Text;
        }
        SetValueOfName(properties, MapiPropertyName(MapiTag(id, kPtUnicode)), value);
    }
    if (!documentFields) {
        for (const QString& line : std::as_const(properties))
            SetValueOfName(result, NameOfValueLine(line), ValueOfValueLine(line));
        return;
    }
    for (const ContactField& field : kContactFields) {
        const QString value = contactFieldValue(field, properties);
        if (!value.isEmpty())
            SetValueOfName(result, QLatin1String(field.field), value);
    }
}

void showAllProperties(const TMsgObject& message)
{
    QStringList values;
    for (const TMsgProperty& property : message.Properties) {
        if (property.HasText)
            values << property.Text;
    }
    MessageDlgText(nullptr, values.join(kCrLf), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

// The path an attachment is saved under in the destination folder.
QString savePath(const QString& destFolder, const QString& name, bool overwrite, const QString& extras)
{
    QString path = destFolder + AttachmentSaveName(name, extras);
    if (!overwrite)
        MakeFileNameUnique(path);
    return path;
}

bool sameAttachmentName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

QString MailSubjectText(const QString& decoded, const QString& raw)
{
    QString subject = decoded;
    if (subject.startsWith(QLatin1String("=?")) && subject == raw)
        subject = DecodeHeaderText(QString(raw).replace(u' ', u'_'));
    if (subject.contains(u'Ã')) {
        // Each character back to its single byte: its Windows-1252 byte, else its Latin-1 one
        // (a subject read as ISO-8859-1 holds the control characters 0x80 to 0x9F). Read again
        // only when it is UTF-8 indeed.
        QByteArray bytes;
        bool single = true;
        for (const QChar c : std::as_const(subject)) {
            const int ansi = AnsiByteOf(c.unicode());
            single = single && (ansi >= 0 || c.unicode() <= 0xFF);
            bytes += char(ansi >= 0 ? ansi : c.unicode());
        }
        const QString utf8 = QString::fromUtf8(bytes);
        if (single && !utf8.contains(QChar::ReplacementCharacter))
            subject = utf8;
    }
    return subject;
}

QString AttachmentSaveName(const QString& name, const QString& extras)
{
    const QString file = name.mid(std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\')) + 1);
    const qsizetype dot = file.lastIndexOf(u'.');
    QString base = cleanedPart(dot < 0 ? file : file.left(dot), extras);
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        base = unnamedWord();
    const QString extension = AttachmentSaveExtension(file, extras);
    return base + extension;
}

QString AttachmentSaveExtension(const QString& name, const QString& extras)
{
    const QString file = name.mid(std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\')) + 1);
    const qsizetype dot = file.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    const QString extension = cleanedPart(file.mid(dot + 1), extras);
    return extension.isEmpty() ? QString() : u'.' + extension;
}

void ReadMailFileProperties(const QString& fileName, QStringList& result, bool documentFields, bool headerOnly,
                            bool contact, const TConfiguration* settings)
{
    const TConfiguration& config = mailSettings(settings);
    if (!config.ReadMsgMail)
        return;
    MailHeader header;
    if (isMsgFile(fileName)) {
        const TMsgFile msg(fileName);
        const TMsgObject& message = msg.Message();
        header.client = QStringLiteral("Outlook");
        if (headerOnly) {
            const QString headers = message.FieldText(TMsgField::TransportHeader);
            result = headers.isEmpty() ? QStringList()
                                       : headers.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
            return;
        }
        if (contact) {
            readContact(msg, result, documentFields);
            return;
        }
        if (DevActive && IsMainThread())
            showAllProperties(message);
        header.sender = msg.SenderText();
        header.recipients = message.FieldText(TMsgField::Recipients);
        header.subject = message.FieldText(TMsgField::Subject);
        header.date = msg.Date();
        header.hasAttachments = !msg.Attachments().empty();
        header.messageId = message.FieldText(TMsgField::MessageId);
        for (const TMsgObject* attachment : msg.Attachments()) {
            const QString name = TMsgFile::AttachmentFileName(*attachment);
            if (!name.isEmpty())
                header.attachmentNames << name;
        }
    } else {
        const bool withBody = !headerOnly && !(config.CheckEmlBody && !CanReadEmlBody(fileName));
        const TMimeMessage message(fileName, !withBody);
        if (headerOnly) {
            result = message.RawHeaderLines();
            return;
        }
        header.subject = MailSubjectText(message.Subject(), message.RawHeader(QStringLiteral("Subject")));
        header.sender = message.AddressText(TMailAddressKind::Sender);
        if (header.sender.isEmpty())
            header.sender = message.AddressText(TMailAddressKind::From);
        header.recipients = message.AddressText(TMailAddressKind::To);
        if (header.recipients.isEmpty()) {
            QStringList groups = message.Header(QStringLiteral("Newsgroups")).split(u',', Qt::SkipEmptyParts);
            for (QString& group : groups)
                group = group.trimmed();
            header.recipients = groups.join(u',');
        }
        header.xMailer = message.Header(QStringLiteral("X-Mailer")).trimmed();
        header.date = message.Date();
        header.messageId = message.Header(QStringLiteral("Message-ID"));
        for (const TMimePart& part : message.Parts()) {
            if (part.IsAttachment)
                header.attachmentNames << part.FileName;
        }
        header.hasAttachments = !header.attachmentNames.isEmpty();
    }
    header.subject = singleLine(header.subject);

    const QString dateText = DateTimeDisplayText(header.date, ftDateTime);
    const QString attachment = header.hasAttachments ? QStringLiteral("T") : QStringLiteral("F");
    const QString names = header.attachmentNames.join(kCrLf).trimmed();
    const struct {
        const char* name;
        QString value;
    } mailFields[] = {
        {"mailfrom", header.sender.trimmed()},       {"mailto", header.recipients.trimmed()},
        {"name", header.subject.trimmed()},          {"createdate", dateText},
        {"receiptdate", dateText},                   {"mailmsgid", header.messageId.trimmed()},
        {"mailattachico", attachment},               {"mailattachlst", names},
    }, displayFields[] = {
        {"From", header.sender.trimmed()},
        {"To", header.recipients.trimmed()},
        {"Subject", header.subject.trimmed()},
        {"Client", header.client},
        {"XMailer", header.xMailer},
        {"Date", dateText},
        {"Message-ID", header.messageId.trimmed()},
        {"Attachment", attachment},
        {"AttachNames", names},
        {"FromMail", addressPart(header.sender)},
        {"ToMail", addressPart(header.recipients)},
    };
    if (documentFields) {
        for (const auto& field : mailFields)
            SetValueOfName(result, QLatin1String(field.name), field.value);
    } else {
        for (const auto& field : displayFields)
            SetValueOfName(result, QLatin1String(field.name), field.value);
    }
}

QString ExtractMailAttachments(const QString& fileName, const QString& destFolder, const QString& attachmentName,
                               bool overwrite, QStringList* nameList, const TMailPasswordEvent& passwordEvent)
{
    const TConfiguration& config = mailSettings(nullptr);
    const QString dest = withDelimiter(destFolder);
    bool createdFolder = false;
    if (!nameList && !QFileInfo(dest).isDir()) {
        if (!CreateFolderPath(dest))
            throw EZeError(SafeFormat(LoadResString(rsFolderNotCreated), {destFolder}));
        createdFolder = true;
    }
    const bool named = !attachmentName.isEmpty();
    QString result;
    if (isEmlFile(fileName)) {
        if (config.CheckEmlBody && !CanReadEmlBody(fileName))
            return result;
        const TMimeMessage message(fileName, false);
        const std::vector<TMimePart>& parts = message.Parts();
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (!parts[i].IsAttachment)
                continue;
            const QString& name = parts[i].FileName;
            if (nameList) {
                nameList->append(name);
            } else if (!named || sameAttachmentName(name, attachmentName)) {
                const QString path = savePath(dest, name, overwrite, config.FileNameAllowCharEx);
                message.SavePart(i, path);
                result = path;
                if (named)
                    break;
            }
            if (IsWinmailDat(name)) {
                // Under its name in a folder of this call's own in the per-process folder, which
                // goes also when the container cannot be read.
                const struct ContainerFolder {
                    QString path = GetProcessTempDir(true) + QUuid::createUuid().toString(QUuid::WithoutBraces) + u'/';
                    ~ContainerFolder() { QDir(path).removeRecursively(); }
                } folder;
                if (!CreateFolderPath(folder.path))
                    throw EZeError(SafeFormat(LoadResString(rsFolderNotCreated), {folder.path}));
                const QString container = folder.path + QStringLiteral("winmail.dat");
                message.SavePart(i, container);
                result = ExtractMailAttachments(container, destFolder, attachmentName, overwrite, nameList, passwordEvent);
            }
        }
    } else if (isMsgFile(fileName)) {
        if (!config.ReadMsgMail)
            return result;
        const TMsgFile msg(fileName);
        for (const TMsgObject* attachment : msg.Attachments()) {
            // An attachment without a name is left out, as in the properties; one without
            // contents is listed but has nothing to save.
            const QString name = TMsgFile::AttachmentFileName(*attachment);
            if (name.isEmpty())
                continue;
            if (nameList) {
                nameList->append(name);
            } else if (attachment->HasContents() && (!named || sameAttachmentName(name, attachmentName))) {
                const QString path = savePath(dest, name, overwrite, config.FileNameAllowCharEx);
                msg.SaveAttachment(*attachment, path);
                result = path;
                if (named)
                    break;
            }
        }
    } else if (IsWinmailDat(fileName)) {
        result = ExtractWinmailAttachments(fileName, dest, attachmentName, overwrite, nameList != nullptr, nameList,
                                           &config);
    } else if (IsArchiveFile(fileName)) {
        if (nameList)
            ListArchiveMembers(fileName, *nameList, passwordEvent);
        else if (named)
            result = ExtractArchiveMember(fileName, dest, attachmentName, overwrite, passwordEvent);
        else
            ExtractArchiveMembers(fileName, dest, createdFolder || overwrite, passwordEvent);
    }
    return result;
}

QString ExtractWinmailAttachments(const QString& fileName, const QString& destFolder, const QString& attachmentName,
                                  bool overwrite, bool listMode, QStringList* list, const TConfiguration* settings)
{
    const TConfiguration& config = mailSettings(settings);
    if (!config.ReadMsgMail)
        return {};
    const QString dest = withDelimiter(destFolder);
    const bool named = !attachmentName.isEmpty();
    QString result;
    int number = 0;
    for (const TTnefAttachment& attachment : ReadTnefAttachments(fileName)) {
        ++number;
        const QString name = attachment.LongFileName.isEmpty() ? unnamedWord() + u' ' + QString::number(number)
                                                               : attachment.LongFileName;
        if (listMode) {
            if (list)
                list->append(name);
        } else if (!named || sameAttachmentName(name, attachmentName)) {
            const QString path = savePath(dest, name, overwrite, config.FileNameAllowCharEx);
            WriteAnsiStringToFile(attachment.Data, path, true);
            result = path;
            if (list)
                list->append(path);
            if (named)
                break;
        }
    }
    return result;
}

int GetMailAttachmentCount(const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        return 0;
    QStringList names;
    ExtractMailAttachments(fileName, QString(), QString(), false, &names);
    return int(names.size());
}

}  // namespace zv
