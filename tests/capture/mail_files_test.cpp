// Unit: mail_files (properties of mail files, their attachments saved and listed)

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "capture/mail/mail_files.h"
#include "capture/mail/mail_hooks.h"
#include "database/doc_file_attributes.h"
#include "foundation/files/file_contents.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "tests/capture/import_support.h"
#include "tests/capture/mail_test_files.h"
#include "tests/capture/text_support.h"
#include "tests/support/error_message.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

using test::MimePartSpec;
using test::MsgSpec;

const QLocale kGerman(QLocale::German, QLocale::Germany);

// Tags of the properties the tests write.
constexpr quint32 kSubject = 0x0037001F;
constexpr quint32 kSubmitTime = 0x00390040;
constexpr quint32 kTransportHeaders = 0x007D001F;
constexpr quint32 kSenderName = 0x0C1A001F;
constexpr quint32 kSenderEmail = 0x0C1F001F;
constexpr quint32 kDisplayTo = 0x0E04001F;
constexpr quint32 kDeliveryTime = 0x0E060040;
constexpr quint32 kMessageId = 0x1035001F;
constexpr quint32 kDisplayName = 0x3001001F;
constexpr quint32 kAttachData = 0x37010102;
constexpr quint32 kAttachFilename = 0x3704001F;
constexpr quint32 kAttachLongFilename = 0x3707001F;
constexpr quint32 kSenderSmtp = 0x5D01001F;

QDateTime berlin(int day, int hour, int minute)
{
    return QDateTime(QDate(2024, 5, day), QTime(hour, minute));
}

MsgSpec attachment(const QString& longName, const QString& shortName, const QString& displayName,
                   const QByteArray& data)
{
    MsgSpec spec;
    if (!longName.isEmpty())
        spec.properties.emplace_back(kAttachLongFilename, longName);
    if (!shortName.isEmpty())
        spec.properties.emplace_back(kAttachFilename, shortName);
    if (!displayName.isEmpty())
        spec.properties.emplace_back(kDisplayName, displayName);
    spec.properties.emplace_back(kAttachData, data);
    return spec;
}

class MailFilesTest : public test::TextTest {
protected:
    MailFilesTest() { config.ReadMsgMail = true; }

    QStringList properties(const QString& file, bool documentFields, bool headerOnly = false, bool contact = false,
                           QStringList start = {})
    {
        ReadMailFileProperties(file, start, documentFields, headerOnly, contact);
        return start;
    }

    // A mail whose attachments are Rechnung.pdf, winmail.dat (holding Brief.docx and a nameless
    // file) and Rechnung.pdf a second time.
    QString mailWithWinmail(const QString& name = QStringLiteral("post.eml"))
    {
        const QByteArray winmail = test::TnefBytes({{"Brief.docx", "Briefinhalt"}, {{}, "ohne Namen"}});
        return makeFile(name, test::MultipartMailBytes({QStringLiteral("Subject: Anlagen")},
                                                       {{"text/plain", "Siehe Anlagen."},
                                                        {"application/pdf", "%PDF erste", "Rechnung.pdf", true},
                                                        {"application/ms-tnef", winmail, "winmail.dat", true},
                                                        {"application/pdf", "%PDF zweite", "Rechnung.pdf", true}}));
    }

    QStringList filesIn(const QString& folder) const
    {
        QStringList files;
        for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                                                               QDir::Name))
            files << (info.isDir() ? info.fileName() + u'/' : info.fileName());
        return files;
    }

    test::ScopedTimeZone zone{QStringLiteral("Europe/Berlin")};
    test::ScopedLocale locale{kGerman};
};

// An internet message in both forms: the sender and recipients as address texts, the address
// parts, the date in the program's date-time text, the attachments' names.
TEST_F(MailFilesTest, InternetMessageInBothForms)
{
    const QString mail = makeFile(
        QStringLiteral("Eingang/POST.EML"),
        test::MultipartMailBytes({QStringLiteral("From: =?UTF-8?Q?J=C3=BCrgen_Muster?= <juergen@muster.de>"),
                                  QStringLiteral("To: Anna Beispiel <anna@firma.de>, buchhaltung@firma.de"),
                                  QStringLiteral("Subject: =?UTF-8?B?UmVjaG51bmcgZsO8ciBNYWk=?="),
                                  QStringLiteral("Date: Tue, 14 May 2024 09:30:00 +0200"),
                                  QStringLiteral("Message-ID: <4711@muster.de>"),
                                  QStringLiteral("X-Mailer: Briefpost 2.1 ")},
                                 {{"text/plain", "Guten Tag"},
                                  {"application/pdf", "%PDF", "Rechnung.pdf", true},
                                  {"text/plain", "Notiz", "notes"}}));
    EXPECT_EQ(properties(mail, false),
              (QStringList{QStringLiteral("From=Jürgen Muster <juergen@muster.de>"),
                           QStringLiteral("To=Anna Beispiel <anna@firma.de>, buchhaltung@firma.de"),
                           QStringLiteral("Subject=Rechnung für Mai"), QStringLiteral("Client="),
                           QStringLiteral("XMailer=Briefpost 2.1"), QStringLiteral("Date=14.05.2024 09:30:00"),
                           QStringLiteral("Message-ID=<4711@muster.de>"), QStringLiteral("Attachment=T"),
                           QStringLiteral("AttachNames=Rechnung.pdf\r\nnotes"),
                           QStringLiteral("FromMail=juergen@muster.de"), QStringLiteral("ToMail=anna@firma.de")}));
    // A name that is there already gets the new value; the others stay.
    EXPECT_EQ(properties(mail, true, false, false, {QStringLiteral("Name=alt"), QStringLiteral("eigen=1")}),
              (QStringList{QStringLiteral("name=Rechnung für Mai"), QStringLiteral("eigen=1"),
                           QStringLiteral("mailfrom=Jürgen Muster <juergen@muster.de>"),
                           QStringLiteral("mailto=Anna Beispiel <anna@firma.de>, buchhaltung@firma.de"),
                           QStringLiteral("createdate=14.05.2024 09:30:00"),
                           QStringLiteral("receiptdate=14.05.2024 09:30:00"),
                           QStringLiteral("mailmsgid=<4711@muster.de>"), QStringLiteral("mailattachico=T"),
                           QStringLiteral("mailattachlst=Rechnung.pdf\r\nnotes")}));
}

// The subject rules, the sender from "Sender" before "From", the recipients from the newsgroups
// without "To", and the address parts with and without angle brackets.
TEST_F(MailFilesTest, InternetMessageHeaderRules)
{
    const struct {
        const char* label;
        QStringList headers;
        QStringList expected;  // display-form lines checked
    } cases[] = {
        {"subject in ISO-8859-1", {QStringLiteral("Subject: =?ISO-8859-1?Q?Gr=FC=DFe_aus_K=F6ln?=")},
         {QStringLiteral("Subject=Grüße aus Köln")}},
        {"subject folded over two lines",
         {QStringLiteral("Subject: Rechnung  Nr. 4711\r\n   vom 14. Mai")},
         {QStringLiteral("Subject=Rechnung Nr. 4711 vom 14. Mai")}},
        {"encoded word with blanks inside (the reader decodes it itself)",
         {QStringLiteral("Subject: =?ISO-8859-1?Q?Angebot f=FCr Sie?=")},
         {QStringLiteral("Subject=Angebot für Sie")}},
        {"UTF-8 bytes named ISO-8859-1 are read again as UTF-8",
         {QStringLiteral("Subject: =?ISO-8859-1?Q?Gr=C3=BC=C3=9Fe?=")}, {QStringLiteral("Subject=Grüße")}},
        {"a lone Ã stays", {QStringLiteral("Subject: =?ISO-8859-1?Q?=C3_ist_ein_Buchstabe?=")},
         {QStringLiteral("Subject=Ã ist ein Buchstabe")}},
        {"sender before from",
         {QStringLiteral("From: Chefin <chefin@firma.de>"), QStringLiteral("Sender: Sekretariat <sek@firma.de>")},
         {QStringLiteral("From=Sekretariat <sek@firma.de>"), QStringLiteral("FromMail=sek@firma.de")}},
        {"address without brackets", {QStringLiteral("From: ohne@klammern.de")},
         {QStringLiteral("From=ohne@klammern.de"), QStringLiteral("FromMail=ohne@klammern.de")}},
        {"newsgroups without To", {QStringLiteral("Newsgroups: de.comp.misc, de.test")},
         {QStringLiteral("To=de.comp.misc,de.test"), QStringLiteral("ToMail=de.comp.misc,de.test")}},
        {"midnight leaves the time out", {QStringLiteral("Date: Tue, 14 May 2024 00:00:00 +0200")},
         {QStringLiteral("Date=14.05.2024")}},
        {"no attachments", {QStringLiteral("Subject: leer")},
         {QStringLiteral("Attachment=F"), QStringLiteral("AttachNames=")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString mail = makeFile(QStringLiteral("regel.eml"), test::MailBytes(c.headers, "Text"));
        const QStringList result = properties(mail, false);
        for (const QString& line : c.expected)
            EXPECT_TRUE(result.contains(line)) << line.toStdString() << " in " << result.join(u'|').toStdString();
    }
}

// The subject rules on their own: an encoded word the reader left as it stands is decoded again
// with "_" for its blanks (the reader decodes such words itself, so no mail reaches this rule);
// UTF-8 read as single bytes is read again, unless the bytes are no UTF-8.
TEST_F(MailFilesTest, SubjectRules)
{
    const QString blanks = QStringLiteral("=?ISO-8859-1?Q?Angebot f=FCr Sie?=");
    const struct {
        const char* label;
        QString decoded;
        QString raw;
        QString subject;
    } cases[] = {
        {"left encoded: decoded with _ for blanks", blanks, blanks, QStringLiteral("Angebot für Sie")},
        {"decoded text that differs from the header stays", blanks, QStringLiteral("=?x?Q?y?="), blanks},
        {"UTF-8 read as Windows-1252", QStringLiteral("GrÃ¼ÃŸe"), {}, QStringLiteral("Grüße")},
        {"UTF-8 read as Latin-1", QStringLiteral("Gr\u00C3\u00BC\u00C3\u009Fe"), {}, QStringLiteral("Grüße")},
        {"a lone Ã stays", QStringLiteral("Ã ist ein Buchstabe"), {}, QStringLiteral("Ã ist ein Buchstabe")},
        {"a character without a single byte stays", QStringLiteral("GrÃ¼ÃŸe €…≠"), {}, QStringLiteral("GrÃ¼ÃŸe €…≠")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(MailSubjectText(c.decoded, c.raw), c.subject);
    }
}

// A message file, whatever the case of its extension: the sender with its SMTP address, the
// display list of recipients, the send time (else the delivery time), the message id and the
// attachments' names (long, else short, else display name; ".msg" for a message).
TEST_F(MailFilesTest, MessageFileInBothForms)
{
    MsgSpec inner;
    inner.properties = {{kSubject, QStringLiteral("Weitergeleitet")}};
    MsgSpec forwarded = attachment({}, {}, QStringLiteral("Alte Nachricht"), {});
    forwarded.properties.pop_back();
    forwarded.message = std::make_shared<MsgSpec>(inner);
    MsgSpec msg;
    msg.properties = {{kSubject, QStringLiteral("Angebot\r\nNr.  12")},
                      {kSenderName, QStringLiteral("Anna Beispiel")},
                      {kSenderEmail, QStringLiteral("/O=FIRMA/CN=ANNA")},
                      {kSenderSmtp, QStringLiteral("anna@firma.de")},
                      {kDisplayTo, QStringLiteral("Jürgen Muster; Buchhaltung")},
                      {kSubmitTime, berlin(14, 9, 30)},
                      {kMessageId, QStringLiteral("<msg-1@firma.de>")}};
    msg.attachments = {attachment(QStringLiteral("Angebot 12.pdf"), QStringLiteral("ANGEBO~1.PDF"), {}, "%PDF"),
                       attachment({}, QStringLiteral("PREISE.XLS"), QStringLiteral("Preise"), "xls"),
                       attachment({}, {}, QStringLiteral("Logo"), "png"), forwarded};
    const QString file = path(QStringLiteral("Angebot.MSG"));
    test::WriteMsgFile(file, msg);
    EXPECT_EQ(properties(file, false),
              (QStringList{QStringLiteral("From=Anna Beispiel <anna@firma.de>"),
                           QStringLiteral("To=Jürgen Muster; Buchhaltung"), QStringLiteral("Subject=Angebot Nr. 12"),
                           QStringLiteral("Client=Outlook"), QStringLiteral("XMailer="),
                           QStringLiteral("Date=14.05.2024 09:30:00"), QStringLiteral("Message-ID=<msg-1@firma.de>"),
                           QStringLiteral("Attachment=T"),
                           QStringLiteral("AttachNames=Angebot 12.pdf\r\nPREISE.XLS\r\nLogo\r\nAlte Nachricht.msg"),
                           QStringLiteral("FromMail=anna@firma.de"),
                           QStringLiteral("ToMail=Jürgen Muster; Buchhaltung")}));

    // Without attachments, with only an Exchange address and only the delivery time.
    MsgSpec plain;
    plain.properties = {{kSenderName, QStringLiteral("Anna Beispiel")},
                        {kSenderEmail, QStringLiteral("/O=FIRMA/CN=ANNA")},
                        {kDeliveryTime, berlin(15, 0, 0)}};
    test::WriteMsgFile(file, plain);
    const QStringList fields = properties(file, true);
    for (const char* line : {"mailfrom=Anna Beispiel", "createdate=15.05.2024", "receiptdate=15.05.2024",
                             "mailattachico=F", "mailattachlst=", "name=", "mailmsgid="})
        EXPECT_TRUE(fields.contains(QString::fromUtf8(line))) << line << " in " << fields.join(u'|').toStdString();
}

// Header only: the internet message's header lines as they stand, the message file's transport
// headers.
TEST_F(MailFilesTest, HeaderOnly)
{
    const QString mail = makeFile(QStringLiteral("kopf.eml"),
                                  test::MailBytes({QStringLiteral("Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?="),
                                                   QStringLiteral("To: a@b.de,\r\n c@d.de")},
                                                  "Text"));
    EXPECT_EQ(properties(mail, false, true, false, {QStringLiteral("alt=1")}),
              (QStringList{QStringLiteral("Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?="), QStringLiteral("To: a@b.de, c@d.de")}));
    MsgSpec msg;
    msg.properties = {{kTransportHeaders, QStringLiteral("Received: from a\r\nSubject: Hallo")}};
    const QString file = path(QStringLiteral("kopf.msg"));
    test::WriteMsgFile(file, msg);
    EXPECT_EQ(properties(file, true, true), (QStringList{QStringLiteral("Received: from a"), QStringLiteral("Subject: Hallo")}));
    test::WriteMsgFile(file, MsgSpec{});
    EXPECT_EQ(properties(file, true, true, false, {QStringLiteral("alt=1")}), QStringList{}) << "no transport headers";
}

// An Outlook contact item: every property under its MAPI name and the two numbered lines; with
// the document-field flag the contact fields by their order of preference.
TEST_F(MailFilesTest, ContactItem)
{
    const auto contact = [this](std::vector<std::pair<quint32, QVariant>> properties) {
        MsgSpec spec;
        spec.properties = std::move(properties);
        spec.properties.emplace_back(0x001A001F, QStringLiteral("IPM.Contact"));
        const QString file = path(QStringLiteral("kontakt.msg"));
        test::WriteMsgFile(file, spec);
        return file;
    };
    const QString full = contact({{0x3A11001F, QStringLiteral("Muster")},
                                  {0x3A06001F, QStringLiteral("Jürgen")},
                                  {0x3A45001F, QStringLiteral("Herr")},
                                  {0x3A16001F, QStringLiteral("Muster GmbH")},
                                  {0x3A29001F, QStringLiteral("Hauptstraße 1")},
                                  {0x3A2B001F, QStringLiteral("Postfach 12")},
                                  {0x3A2A001E, QStringLiteral("50667")},
                                  {0x3A27001F, QStringLiteral("Köln")},
                                  {0x8004001F, QStringLiteral("/o=Firma/ou=Kontakte")},
                                  {0x3003001F, QStringLiteral("juergen@muster.de")},
                                  {0x80110003, 7},
                                  {0x8011001F, QStringLiteral("j.muster@privat.de")},
                                  {0x3A08001F, QStringLiteral("0221 123")},
                                  {0x3004001F, QStringLiteral("Kunde seit 2010\r\nwichtig")}});
    const QStringList lines = properties(full, false, false, true);
    for (const char* line : {"SURNAME=Muster", "GIVEN_NAME=Jürgen", "POSTAL_CODE=50667", "MESSAGE_CLASS=IPM.Contact",
                             "EMS_AB_FOLDER_PATHNAME=/o=Firma/ou=Kontakte", "0x80110003=7",
                             "0x8011001F=j.muster@privat.de", "0x801B001F="})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line << " in " << lines.join(u'|').toStdString();
    EXPECT_EQ(properties(full, true, false, true),
              (QStringList{QStringLiteral("lastname=Muster"), QStringLiteral("firstname=Jürgen"),
                           QStringLiteral("salut=Herr"), QStringLiteral("company=Muster GmbH"),
                           QStringLiteral("street=Hauptstraße 1"), QStringLiteral("zip=50667"),
                           QStringLiteral("city=Köln"), QStringLiteral("email=juergen@muster.de"),
                           QStringLiteral("phone=0221 123"), QStringLiteral("notes=Kunde seit 2010\r\nwichtig")}));

    const struct {
        const char* label;
        std::vector<std::pair<quint32, QVariant>> properties;
        QStringList expected;
    } cases[] = {
        {"a title that is no salutation; the post-office box; the second numbered address",
         {{0x3A45001F, QStringLiteral("Dr.")}, {0x3A2B001F, QStringLiteral("Postfach 12")},
          {0x801B001F, QStringLiteral("info@muster.de")}, {0x3A09001F, QStringLiteral("0221 999")}},
         {QStringLiteral("honorific=Dr."), QStringLiteral("street=Postfach 12"), QStringLiteral("email=info@muster.de"),
          QStringLiteral("phone=0221 999")}},
        {"the folder path holding an address", {{0x8004001F, QStringLiteral("kontakt@muster.de")},
                                                {0x3003001F, QStringLiteral("anderer@muster.de")},
                                                {0x3A1A001F, QStringLiteral("0800 1")},
                                                {0x3A08001F, QStringLiteral("0221 123")}},
         {QStringLiteral("email=kontakt@muster.de"), QStringLiteral("phone=0800 1")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(properties(contact(c.properties), true, false, true), c.expected);
    }
}

// Without ReadMsgMail no mail file yields properties, message files and winmail.dat containers
// yield no attachments; internet messages and archives still do.
TEST_F(MailFilesTest, ReadMsgMailOff)
{
    config.ReadMsgMail = false;
    const QString mail = mailWithWinmail();
    MsgSpec msg;
    msg.properties = {{kSubject, QStringLiteral("Hallo")}};
    msg.attachments = {attachment(QStringLiteral("a.txt"), {}, {}, "a")};
    const QString file = path(QStringLiteral("aus.msg"));
    test::WriteMsgFile(file, msg);
    const QString winmail = makeFile(QStringLiteral("winmail.dat"), test::TnefBytes({{"b.txt", "b"}}));
    const QString zip = path(QStringLiteral("paket.zip"));
    test::WriteZipFile(zip, {{QStringLiteral("c.txt"), "c"}});
    for (const QString& f : {mail, file})
        EXPECT_EQ(properties(f, false, false, false, {QStringLiteral("x=1")}), QStringList{QStringLiteral("x=1")});
    const struct {
        QString file;
        QStringList names;
    } cases[] = {
        {mail, {QStringLiteral("Rechnung.pdf"), QStringLiteral("winmail.dat"), QStringLiteral("Rechnung.pdf")}},
        {file, {}},
        {winmail, {}},
        {zip, {QStringLiteral("c.txt")}},
    };
    for (const auto& c : cases) {
        QStringList names;
        ExtractMailAttachments(c.file, QString(), QString(), false, &names);
        EXPECT_EQ(names, c.names) << c.file.toStdString();
    }
}

// With CheckEmlBody an 8-bit mail whose lines end with a bare line feed is read without its body.
TEST_F(MailFilesTest, UnreadableBodyIsLeftOut)
{
    config.CheckEmlBody = true;
    const QByteArray bytes = test::MultipartMailBytes({QStringLiteral("Subject: Kaputt"),
                                                       QStringLiteral("Content-Transfer-Encoding: 8bit")},
                                                      {{"text/plain", "Text"}, {"text/plain", "x", "a.txt"}})
                                 .replace("\r\n", "\n");
    const QString mail = makeFile(QStringLiteral("lf.eml"), bytes);
    const QStringList result = properties(mail, false);
    EXPECT_TRUE(result.contains(QStringLiteral("Subject=Kaputt")));
    EXPECT_TRUE(result.contains(QStringLiteral("Attachment=F")));
    QStringList names;
    ExtractMailAttachments(mail, QString(), QString(), false, &names);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(ui.errorLogLines().filter(QStringLiteral("CanReadEmlBody = false für ")).size(), 2);
}

// The attachments of an internet message: listed with the contents of its winmail.dat, saved all
// (the container and its contents, numbered instead of replaced), saved by name (once, even when
// the name comes twice), and with names from outside kept inside the destination folder.
TEST_F(MailFilesTest, InternetMessageAttachments)
{
    const QString mail = mailWithWinmail(QStringLiteral("POST.EML"));
    QStringList names;
    EXPECT_EQ(ExtractMailAttachments(mail, path(QStringLiteral("nie")), QString(), false, &names), QString());
    EXPECT_EQ(names, (QStringList{QStringLiteral("Rechnung.pdf"), QStringLiteral("winmail.dat"),
                                  QStringLiteral("Brief.docx"), QStringLiteral("Unbenannt 2"),
                                  QStringLiteral("Rechnung.pdf")}));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("nie")))) << "listing makes no folder";
    EXPECT_EQ(GetMailAttachmentCount(mail), 5);

    const QString all = path(QStringLiteral("alle/neu"));
    EXPECT_EQ(ExtractMailAttachments(mail, all, QString(), false, nullptr), all + QStringLiteral("/Rechnung1.pdf"));
    EXPECT_EQ(filesIn(all), (QStringList{QStringLiteral("Brief.docx"), QStringLiteral("Rechnung.pdf"),
                                         QStringLiteral("Rechnung1.pdf"), QStringLiteral("Unbenannt 2"),
                                         QStringLiteral("winmail.dat")}));
    EXPECT_EQ(test::readBytes(all + QStringLiteral("/Brief.docx")), "Briefinhalt");
    EXPECT_EQ(test::readBytes(all + QStringLiteral("/Rechnung1.pdf")), "%PDF zweite");

    const QString named = path(QStringLiteral("benannt"));
    EXPECT_EQ(ExtractMailAttachments(mail, named, QStringLiteral("rechnung.PDF"), false, nullptr),
              named + QStringLiteral("/Rechnung.pdf"));
    EXPECT_EQ(ExtractMailAttachments(mail, named, QStringLiteral("brief.docx"), true, nullptr),
              named + QStringLiteral("/Brief.docx"));
    EXPECT_EQ(ExtractMailAttachments(mail, named, QStringLiteral("Brief.docx"), true, nullptr),
              named + QStringLiteral("/Brief.docx")) << "overwriting keeps the name";
    EXPECT_EQ(filesIn(named), (QStringList{QStringLiteral("Brief.docx"), QStringLiteral("Rechnung.pdf")}));
    EXPECT_EQ(test::readBytes(named + QStringLiteral("/Rechnung.pdf")), "%PDF erste");

    const QString hostile = makeFile(
        QStringLiteral("boese.eml"),
        test::MultipartMailBytes({}, {{"text/plain", "x", "../../Ausbruch.txt"},
                                      {"text/plain", "y", "..\\..\\Schraeg.txt"},
                                      {"text/plain", "z", ".."},
                                      {"application/octet-stream", "leer"}}));
    const QString safe = path(QStringLiteral("sicher/"));
    ExtractMailAttachments(hostile, safe, QString(), false, nullptr);
    EXPECT_EQ(filesIn(safe), (QStringList{QStringLiteral("Ausbruch.txt"), QStringLiteral("Schraeg.txt"),
                                          QStringLiteral("Unbenannt"), QStringLiteral("Unbenannt1")}));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Ausbruch.txt"))));
}

// The attachments of a message file: listed and saved by their names, a message inside saved as
// a message file of its own; messages and winmail.dat containers inside are not expanded.
TEST_F(MailFilesTest, MessageFileAttachments)
{
    MsgSpec inner;
    inner.properties = {{kSubject, QStringLiteral("Die alte Nachricht")}, {kSenderName, QStringLiteral("Otto")}};
    inner.attachments = {attachment(QStringLiteral("innen.txt"), {}, {}, "innen")};
    MsgSpec forwarded = attachment({}, {}, QStringLiteral("Alt"), {});
    forwarded.properties.pop_back();
    forwarded.message = std::make_shared<MsgSpec>(inner);
    // By reference: a name, nothing to save.
    MsgSpec reference = attachment(QStringLiteral("Verweis.lnk"), {}, {}, {});
    reference.properties.pop_back();
    MsgSpec msg;
    msg.attachments = {attachment(QStringLiteral("Preise.xlsx"), {}, {}, "Tabelle"), forwarded,
                       attachment(QStringLiteral("winmail.dat"), {}, {}, test::TnefBytes({{"x.txt", "x"}})), reference,
                       attachment({}, {}, {}, "ohne Namen")};
    const QString file = path(QStringLiteral("Weiter.msg"));
    test::WriteMsgFile(file, msg);
    QStringList names;
    ExtractMailAttachments(file, QString(), QString(), false, &names);
    const QStringList listed{QStringLiteral("Preise.xlsx"), QStringLiteral("Alt.msg"), QStringLiteral("winmail.dat"),
                             QStringLiteral("Verweis.lnk")};
    EXPECT_EQ(names, listed);
    EXPECT_EQ(GetMailAttachmentCount(file), 4);
    const QStringList fields = properties(file, false);
    EXPECT_TRUE(fields.contains(QStringLiteral("AttachNames=") + listed.join(QStringLiteral("\r\n"))))
        << fields.join(u'|').toStdString();
    const QString dest = path(QStringLiteral("msg"));
    EXPECT_EQ(ExtractMailAttachments(file, dest, QStringLiteral("verweis.lnk"), false, nullptr), QString());
    EXPECT_EQ(ExtractMailAttachments(file, dest, QString(), false, nullptr), dest + QStringLiteral("/winmail.dat"));
    EXPECT_EQ(filesIn(dest), (QStringList{QStringLiteral("Alt.msg"), QStringLiteral("Preise.xlsx"),
                                          QStringLiteral("winmail.dat")}));
    EXPECT_EQ(test::readBytes(dest + QStringLiteral("/Preise.xlsx")), "Tabelle");

    // A message whose only attachment has nothing to save has attachments all the same.
    MsgSpec onlyReference;
    onlyReference.attachments = {reference};
    test::WriteMsgFile(file, onlyReference);
    const QStringList only = properties(file, true);
    for (const char* line : {"mailattachico=T", "mailattachlst=Verweis.lnk"})
        EXPECT_TRUE(only.contains(QString::fromUtf8(line))) << line << " in " << only.join(u'|').toStdString();

    const QStringList saved = properties(dest + QStringLiteral("/Alt.msg"), false);
    EXPECT_TRUE(saved.contains(QStringLiteral("Subject=Die alte Nachricht"))) << saved.join(u'|').toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("AttachNames=innen.txt"))) << saved.join(u'|').toStdString();
}

// A winmail.dat container on its own: names from its long file names, "Unbenannt <n>" without
// one; list mode, saving all with the saved paths listed, saving one by name.
TEST_F(MailFilesTest, WinmailContainer)
{
    const QString winmail = makeFile(QStringLiteral("WINMAIL.DAT"),
                                     test::TnefBytes({{"Bericht \xE4.txt", "Bericht"}, {{}, "Anhang"},
                                                      {"../Bild.png", "png"}}));
    QStringList list;
    EXPECT_EQ(ExtractWinmailAttachments(winmail, QString(), QString(), false, true, &list), QString());
    EXPECT_EQ(list, (QStringList{QStringLiteral("Bericht ä.txt"), QStringLiteral("Unbenannt 2"),
                                 QStringLiteral("../Bild.png")}));
    const QString dest = path(QStringLiteral("tnef/"));
    QDir().mkpath(dest);
    list.clear();
    EXPECT_EQ(ExtractWinmailAttachments(winmail, dest, QString(), true, false, &list), dest + QStringLiteral("Bild.png"));
    EXPECT_EQ(list, (QStringList{dest + QStringLiteral("Bericht ä.txt"), dest + QStringLiteral("Unbenannt 2"),
                                 dest + QStringLiteral("Bild.png")}));
    EXPECT_EQ(ExtractWinmailAttachments(winmail, dest, QStringLiteral("UNBENANNT 2"), false, false, nullptr),
              dest + QStringLiteral("Unbenannt 21"));
    EXPECT_EQ(test::readBytes(dest + QStringLiteral("Unbenannt 21")), "Anhang");
    const QString broken = makeFile(QStringLiteral("kaputt/winmail.dat"), "keine TNEF-Daten");
    EXPECT_EQ(test::errorOf([&] { ExtractMailAttachments(broken, QString(), QString(), false, &list); }),
              QStringLiteral("Die Datei \"%1\" konnte nicht gelesen werden.").arg(broken));

    // A damaged container in a mail: the copy saved for expanding it goes all the same.
    const QString mail = makeFile(QStringLiteral("kaputt.eml"),
                                  test::MultipartMailBytes({}, {{"application/ms-tnef", "keine TNEF-Daten",
                                                                 "winmail.dat", true}}));
    EXPECT_FALSE(test::errorOf([&] { ExtractMailAttachments(mail, path(QStringLiteral("k")), QString(), false, nullptr); })
                     .isEmpty());
    EXPECT_TRUE(QDir(GetProcessTempDir(true)).isEmpty())
        << QDir(GetProcessTempDir(true)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).join(u' ').toStdString();
}

// Archives: the stored paths listed, all members extracted with their folders (into the folder
// this call made, else into a new folder named after the archive, numbered on a second run), one
// member by its stored path without its folders.
TEST_F(MailFilesTest, ArchiveMembers)
{
    const QString zip = path(QStringLiteral("Paket.zip"));
    test::WriteZipFile(zip, {{QStringLiteral("Ordner/"), {}},
                             {QStringLiteral("Ordner/b.txt"), "b innen"},
                             {QStringLiteral("b.txt"), "b oben"},
                             {QStringLiteral("a.txt"), "a"}});
    QStringList names;
    ExtractMailAttachments(zip, QString(), QString(), false, &names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Ordner/b.txt"), QStringLiteral("b.txt"), QStringLiteral("a.txt")}));
    EXPECT_EQ(GetMailAttachmentCount(zip), 3);

    const QString fresh = path(QStringLiteral("frisch"));
    EXPECT_EQ(ExtractMailAttachments(zip, fresh, QString(), false, nullptr), QString());
    EXPECT_EQ(filesIn(fresh), (QStringList{QStringLiteral("Ordner/"), QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
    EXPECT_EQ(test::readBytes(fresh + QStringLiteral("/Ordner/b.txt")), "b innen");

    const QString existing = path(QStringLiteral("vorhanden"));
    QDir().mkpath(existing);
    ExtractMailAttachments(zip, existing, QString(), false, nullptr);
    ExtractMailAttachments(zip, existing, QString(), false, nullptr);
    EXPECT_EQ(filesIn(existing), (QStringList{QStringLiteral("Paket/"), QStringLiteral("Paket1/")}));
    EXPECT_EQ(filesIn(existing + QStringLiteral("/Paket1")), (QStringList{QStringLiteral("Ordner/"),
                                                                           QStringLiteral("a.txt"),
                                                                           QStringLiteral("b.txt")}));
    ExtractMailAttachments(zip, existing, QString(), true, nullptr);
    EXPECT_TRUE(QFileInfo::exists(existing + QStringLiteral("/Ordner/b.txt"))) << "overwriting: into the folder";

    const QString one = path(QStringLiteral("eins"));
    EXPECT_EQ(ExtractMailAttachments(zip, one, QStringLiteral("Ordner/b.txt"), false, nullptr),
              one + QStringLiteral("/b.txt"));
    EXPECT_EQ(ExtractMailAttachments(zip, one, QStringLiteral("b.txt"), false, nullptr), one + QStringLiteral("/b1.txt"));
    EXPECT_EQ(ExtractMailAttachments(zip, one, QStringLiteral("fehlt.txt"), false, nullptr), QString());
    EXPECT_EQ(test::readBytes(one + QStringLiteral("/b.txt")), "b innen");
    EXPECT_EQ(test::readBytes(one + QStringLiteral("/b1.txt")), "b oben");
    EXPECT_EQ(filesIn(one), (QStringList{QStringLiteral("b.txt"), QStringLiteral("b1.txt")}));
}

// A protected archive asks the caller's event, whose sender names the archive; a wrong password
// or no event reach the caller as errors, and a member that would leave its folder is refused.
TEST_F(MailFilesTest, ProtectedAndHostileArchives)
{
    const QString zip = path(QStringLiteral("Geheim.zip"));
    test::WriteZipFile(zip, {{QStringLiteral("geheim.txt"), "vertraulich"}}, QStringLiteral("Kennwort1"));
    // The main window's answer: the password seam, with the archive named.
    const TMailPasswordEvent askUser = [](QObject* sender) {
        return InputPassword(QStringLiteral("Entschlüsseln"), QStringLiteral("Passwort für ") + ZipperFileName(sender));
    };
    ui.answerPassword(QStringLiteral("Kennwort1"));
    const QString dest = path(QStringLiteral("auf"));
    EXPECT_EQ(ExtractMailAttachments(zip, dest, QStringLiteral("geheim.txt"), false, nullptr, askUser),
              dest + QStringLiteral("/geheim.txt"));
    EXPECT_EQ(test::readBytes(dest + QStringLiteral("/geheim.txt")), "vertraulich");
    ASSERT_EQ(ui.passwordPrompts().size(), 1u);
    EXPECT_EQ(ui.passwordPrompts().front().second, QStringLiteral("Passwort für ") + zip);

    for (const QString& wrong : {QStringLiteral("falsch1"), QStringLiteral("falsch2"), QStringLiteral("falsch3")})
        ui.answerPassword(wrong);
    EXPECT_FALSE(test::errorOf([&] { ExtractMailAttachments(zip, path(QStringLiteral("falsch")), QString(), false,
                                                            nullptr, askUser); })
                     .isEmpty());
    EXPECT_FALSE(test::errorOf([&] { ExtractMailAttachments(zip, path(QStringLiteral("ohne")), QString(), false,
                                                            nullptr); })
                     .isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("ohne/geheim.txt"))));

    QObject other;
    EXPECT_EQ(ZipperFileName(&other), QString());
    EXPECT_EQ(ZipperFileName(nullptr), QString());

    const QString hostile = path(QStringLiteral("Boese.zip"));
    test::WriteZipFile(hostile, {{QStringLiteral("gut.txt"), "gut"}, {QStringLiteral("../boese.txt"), "boese"}});
    const QString target = path(QStringLiteral("ziel"));
    EXPECT_FALSE(test::errorOf([&] { ExtractMailAttachments(hostile, target, QString(), false, nullptr); }).isEmpty());
    EXPECT_FALSE(test::errorOf([&] {
                     ExtractMailAttachments(hostile, target, QStringLiteral("../boese.txt"), false, nullptr);
                 }).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("boese.txt"))));

    // Members by name whose stored paths begin or end with a blank: a climbing one is refused
    // and the file its path names outside stays where it is; the others are extracted.
    const QString blanks = path(QStringLiteral("Leer.zip"));
    test::WriteZipFile(blanks, {{QStringLiteral("../opfer.txt "), "boese"},
                                {QStringLiteral("../ opfer.txt"), "boese"},
                                {QStringLiteral("Ordner/ vorn.txt"), "vorn"},
                                {QStringLiteral("hinten.txt "), "hinten"}});
    const QString outside = GetProcessTempDir(true);
    for (const QString& name : {QStringLiteral("opfer.txt "), QStringLiteral(" opfer.txt")})
        WriteAnsiStringToFile("fremd", outside + name, true);
    for (const QString& member : {QStringLiteral("../opfer.txt "), QStringLiteral("../ opfer.txt")}) {
        SCOPED_TRACE(member.toStdString());
        EXPECT_EQ(test::errorOf([&] { ExtractMailAttachments(blanks, target, member, false, nullptr); }),
                  QStringLiteral("Der Eintrag \"%1\" des Archivs \"%2\" zeigt aus dem Zielordner hinaus. "
                                 "Es wurde nichts entpackt.")
                      .arg(member, blanks));
        EXPECT_EQ(test::readBytes(outside + member.mid(3)), "fremd");
        QFile::remove(outside + member.mid(3));
    }
    EXPECT_EQ(ExtractMailAttachments(blanks, target, QStringLiteral("Ordner/ vorn.txt"), false, nullptr),
              target + QStringLiteral("/ vorn.txt"));
    EXPECT_EQ(ExtractMailAttachments(blanks, target, QStringLiteral("hinten.txt "), false, nullptr),
              target + QStringLiteral("/hinten.txt "));
    EXPECT_EQ(test::readBytes(target + QStringLiteral("/ vorn.txt")), "vorn");
    EXPECT_EQ(test::readBytes(target + QStringLiteral("/hinten.txt ")), "hinten");

    // What the password event raises reaches the caller as it was raised.
    const TMailPasswordEvent cancel = [](QObject*) -> QString { throw EZeError(QStringLiteral("Abgebrochen")); };
    for (const QString& name : {QStringLiteral("geheim.txt"), QString()}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(test::errorOf([&] {
                      ExtractMailAttachments(zip, path(QStringLiteral("abbruch")), name, false, nullptr, cancel);
                  }),
                  QStringLiteral("Abgebrochen"));
    }
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("abbruch/geheim.txt"))));
}

// A file of another kind gives nothing; a missing file counts 0; a folder that cannot be made
// ends the operation with its message.
TEST_F(MailFilesTest, OtherFilesAndUnmadeFolder)
{
    const QString other = makeFile(QStringLiteral("brief.pdf"), "%PDF");
    QStringList names;
    EXPECT_EQ(ExtractMailAttachments(other, path(QStringLiteral("x")), QString(), false, &names), QString());
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(GetMailAttachmentCount(other), 0);
    EXPECT_EQ(GetMailAttachmentCount(path(QStringLiteral("fehlt.eml"))), 0);
    const QString blocked = makeFile(QStringLiteral("datei"), "x") + QStringLiteral("/unter");
    EXPECT_EQ(test::errorOf([&] { ExtractMailAttachments(mailWithWinmail(), blocked, QString(), false, nullptr); }),
              QStringLiteral("Verzeichnis \"%1\" konnte nicht erstellt werden.").arg(blocked));
}

// The installed hook reads the display form, so that the duplicate test finds a mail of other
// content by its Message-ID in an SQLite archive.
TEST(MailFileHooks, DuplicateMailFoundByMessageId)
{
    test::RestoreInstallPoints points{"DocFileHooks"};
    test::ImportPlace p;
    ASSERT_TRUE(p.ready());
    InstallMailFileHooks();
    p.place.config.ReadMsgMail = true;
    for (const char* table : {"document", "docarch"})
        p.archive->Connection().ExecSQL(
            QStringLiteral("ALTER TABLE %1 ADD mailmsgid VARCHAR(100)").arg(QLatin1String(table)));
    // Opened again, the document query has the new column.
    p.archive->Close();
    p.archive->Open();
    const auto mail = [](const char* text) {
        return test::MailBytes({QStringLiteral("Subject: Gruß"), QStringLiteral("Message-ID: <4711@firma.de>")}, text);
    };
    ASSERT_EQ(p.importFile(p.sourceFile(QStringLiteral("Gruss.eml"), mail("erste Fassung")), iomNever, iomNever), 1);
    ASSERT_EQ(p.documents().size(), 1);
    EXPECT_EQ(p.stored(p.documents().front(), QStringLiteral("mailmsgid")), QStringLiteral("<4711@firma.de>"));

    int inDocument = 0, inDocArch = 0, inVersions = 0;
    bool onlyMessageID = false;
    const QString other = p.sourceFile(QStringLiteral("Antwort.eml"), mail("zweite Fassung"));
    EXPECT_TRUE(p.archive->FileExistsInArchive(other, inDocument, inDocArch, inVersions, onlyMessageID));
    EXPECT_EQ(std::tuple(inDocument, inDocArch, onlyMessageID), std::tuple(1, 0, true));
    const QString unrelated = p.sourceFile(
        QStringLiteral("Fremd.eml"),
        test::MailBytes({QStringLiteral("Subject: x"), QStringLiteral("Message-ID: <4712@firma.de>")}, "x"));
    EXPECT_FALSE(p.archive->FileExistsInArchive(unrelated, inDocument, inDocArch, inVersions, onlyMessageID));
}

}  // namespace
}  // namespace zv
