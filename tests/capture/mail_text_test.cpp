// Unit: mail_text (the text of internet messages and message files, the body test, the invoice
// attachment of a mail)

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include "archive/ocr_hooks.h"
#include "capture/text/file_converter.h"
#include "capture/text/mail_text.h"
#include "capture/text/prepared_text_pool.h"
#include "foundation/files/file_contents.h"
#include "tests/capture/mail_test_files.h"
#include "tests/capture/pdf_test_files.h"
#include "tests/capture/text_support.h"
#include "tests/support/error_message.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

using test::MimePartSpec;
using test::MsgSpec;

const QString kCrLf = QStringLiteral("\r\n");
const QString kNotConverted = QStringLiteral(" konnte zur Indexierung nicht in Textdatei konvertiert werden");

class MailTextTest : public test::TextTest {
protected:
    MailTextTest() { config.ReadMsgMail = true; }

    QString textOf(const QString& file, bool* result = nullptr)
    {
        const std::unique_ptr<TFileConverter> c = converter(file);
        const bool read = c->Execute(true, false);
        if (result)
            *result = read;
        return c->DocumentText();
    }

    test::ScopedTimeZone zone{QStringLiteral("Europe/Berlin")};
    test::ScopedLocale locale{QLocale(QLocale::German, QLocale::Germany)};
};

// A multipart mail: its raw header lines, the decoded subject and addresses, the prologue, the
// text parts from the first plain one on, each attachment's name; the attachments saved as
// "~attach" with their extension (".txt" for plain text), made unique, and their text appended.
TEST_F(MailTextTest, MultipartMail)
{
    const QString pdf = path(QStringLiteral("quelle.pdf"));
    test::writePdf(pdf, {QStringLiteral("Rechnung 4711 über 12,50 EUR")});
    const QString mail = makeFile(
        QStringLiteral("Post.eml"),
        test::MultipartMailBytes(
            {QStringLiteral("From: =?ISO-8859-1?Q?J=FCrgen?= <j@muster.de>"), QStringLiteral("To: Anna <anna@firma.de>"),
             QStringLiteral("Subject: =?UTF-8?Q?Rechnung_f=C3=BCr_Mai?="),
             QStringLiteral("Organization: Muster\r\n GmbH")},
            {{"text/html", "<p>Vorab</p>"},
             {"text/plain; charset=ISO-8859-1", "Guten Tag,\r\nanbei die Rechnung f\xFCr Mai."},
             {"text/calendar", "BEGIN:VCALENDAR\r\nSUMMARY:Termin"},
             {"application/pdf", test::readBytes(pdf), "Rechnung.PDF", true},
             {"text/plain", "Notizen zum Auftrag", "notes"},
             {"image/png", "png", "Bild.png", true}}));
    const QString taken = makeFile(QStringLiteral("Arbeit/~attach.PDF"), "vorher da");
    QStringList ocrRuns;
    config.OcrAttachments = true;
    const TExecuteOcrToFileHook previous =
        InstallExecuteOcrToFileHook([&ocrRuns](const QString& fileName, bool, const QString&, const QString&,
                                               const QString&, const TConfiguration*) {
            ocrRuns << QFileInfo(fileName).fileName();
            return kOcrDone;
        });
    bool read = false;
    const QString text = textOf(mail, &read);
    InstallExecuteOcrToFileHook(previous);
    EXPECT_TRUE(read);

    const QStringList own{
        QStringLiteral("From: =?ISO-8859-1?Q?J=FCrgen?= <j@muster.de>"),
        QStringLiteral("To: Anna <anna@firma.de>"),
        QStringLiteral("Subject: =?UTF-8?Q?Rechnung_f=C3=BCr_Mai?="),
        QStringLiteral("Organization: Muster GmbH"),
        QStringLiteral("MIME-Version: 1.0"),
        QStringLiteral("Content-Type: multipart/mixed; boundary=\"=_Grenze_4711\""),
        QString(),
        QStringLiteral("Rechnung für Mai"),
        QStringLiteral("Anna <anna@firma.de>"),
        QStringLiteral("Jürgen <j@muster.de>"),
        QStringLiteral("Muster GmbH"),
        QString(),
        QStringLiteral("Dies ist eine mehrteilige Nachricht."),
        QStringLiteral(" Vorab "),
        QStringLiteral("Guten Tag,"),
        QStringLiteral("anbei die Rechnung für Mai."),
        QStringLiteral("BEGIN:VCALENDAR"),
        QStringLiteral("SUMMARY:Termin"),
        QStringLiteral("Rechnung.PDF"),
        QStringLiteral("notes"),
        QStringLiteral("Bild.png"),
    };
    const QString pdfText = textOf(pdf);
    EXPECT_EQ(text, own.join(kCrLf) + kCrLf + pdfText + kCrLf + QStringLiteral("Notizen zum Auftrag"));
    EXPECT_EQ(ocrRuns, QStringList{QStringLiteral("~attach1.PDF")});
    EXPECT_EQ(workLeftovers(), QStringList{QStringLiteral("~attach.PDF")});
    EXPECT_EQ(test::readBytes(taken), "vorher da");
}

// The text-part rule: the calendar part after the plain part is read, before it it is not;
// an HTML part starts the text too.
TEST_F(MailTextTest, TextPartsFromTheFirstReadableOne)
{
    const struct {
        const char* label;
        std::vector<MimePartSpec> parts;
        QStringList in;
        QStringList out;
    } cases[] = {
        {"plain, then calendar",
         {{"text/plain", "Klartext"}, {"text/calendar", "KALENDER"}},
         {QStringLiteral("Klartext"), QStringLiteral("KALENDER")},
         {}},
        {"calendar, then plain",
         {{"text/calendar", "KALENDER"}, {"text/plain", "Klartext"}},
         {QStringLiteral("Klartext")},
         {QStringLiteral("KALENDER")}},
        {"HTML, then calendar",
         {{"text/HTML", "<b>fett</b>"}, {"text/calendar", "KALENDER"}},
         {QStringLiteral(" fett "), QStringLiteral("KALENDER")},
         {QStringLiteral("<b>")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString text = textOf(makeFile(QStringLiteral("teile.eml"),
                                             test::MultipartMailBytes({QStringLiteral("Subject: Teile")}, c.parts)));
        for (const QString& part : c.in)
            EXPECT_TRUE(text.contains(part)) << part.toStdString();
        for (const QString& part : c.out)
            EXPECT_FALSE(text.contains(part)) << part.toStdString();
    }
}

// Single-part messages: the header block, the decoded header values, the empty line that ends
// the header block, the body with a text body's transfer encoding and character set undone
// (through the HTML rule when it begins with "<html>"), any other body as the file holds it;
// a file that no empty line divides gives its raw lines, also when it ends with a line break.
TEST_F(MailTextTest, SinglePartMails)
{
    const QString header = QStringLiteral("Subject: Notiz\r\nTo: a@b.de\r\n\r\nNotiz\r\na@b.de\r\n\r\n\r\n\r\n\r\n");
    const struct {
        const char* label;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"plain", "Subject: Notiz\r\nTo: a@b.de\r\n\r\nZeile 1\r\nZeile 2", header + QStringLiteral("Zeile 1\r\nZeile 2")},
        {"plain with a final line break", "Subject: Notiz\r\nTo: a@b.de\r\n\r\nZeile 1\r\nZeile 2\r\n",
         header + QStringLiteral("Zeile 1\r\nZeile 2")},
        {"HTML", "Subject: Notiz\r\nTo: a@b.de\r\n\r\n  <HTML><body>Hallo &auml;</body></html>",
         header + QStringLiteral("    Hallo ä  ")},
        {"not HTML at the start", "Subject: Notiz\r\nTo: a@b.de\r\n\r\nText <b>bleibt</b>",
         header + QStringLiteral("Text <b>bleibt</b>")},
        {"quoted-printable",
         "Subject: Notiz\r\nTo: a@b.de\r\nContent-Type: text/plain; charset=utf-8\r\n"
         "Content-Transfer-Encoding: quoted-printable\r\n\r\nGr=C3=BC=C3=9Fe",
         QStringLiteral("Subject: Notiz\r\nTo: a@b.de\r\nContent-Type: text/plain; charset=utf-8\r\n"
                        "Content-Transfer-Encoding: quoted-printable\r\n\r\nNotiz\r\na@b.de\r\n\r\n\r\n\r\n\r\nGrüße")},
        {"base64 text", "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\nR3LDvMOfZQ==\r\n",
         QStringList{QStringLiteral("Content-Type: text/plain; charset=utf-8"),
                     QStringLiteral("Content-Transfer-Encoding: base64"), {}, {}, {}, {}, {}, {}, {},
                     QStringLiteral("Grüße")}
             .join(kCrLf)},
        {"a body that is no text stays as it is",
         "Content-Type: application/pdf\r\nContent-Transfer-Encoding: base64\r\n\r\nJVBERi0=\r\n",
         QStringList{QStringLiteral("Content-Type: application/pdf"), QStringLiteral("Content-Transfer-Encoding: base64"),
                     {}, {}, {}, {}, {}, {}, {}, QStringLiteral("JVBERi0=")}
             .join(kCrLf)},
        {"a header line without a colon: no line twice", "X-Notiz: 1\r\nnoch eine Zeile\r\n\r\nText\r\n",
         QStringList{QStringLiteral("X-Notiz: 1"), QStringLiteral("noch eine Zeile"), {}, {}, {}, {}, {}, {}, {},
                     QStringLiteral("Text")}
             .join(kCrLf)},
        {"no header block", "X-Notiz: 1\r\nnoch eine Zeile", QStringLiteral("X-Notiz: 1\r\nnoch eine Zeile")},
        {"no header block, a final line break", "X-Notiz: 1\r\nnoch eine Zeile\r\n",
         QStringLiteral("X-Notiz: 1\r\nnoch eine Zeile")},
        {"no header block, bare line feeds", "X-Notiz: 1\nnoch eine Zeile\n",
         QStringLiteral("X-Notiz: 1\r\nnoch eine Zeile")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        bool read = false;
        EXPECT_EQ(textOf(makeFile(QStringLiteral("einfach.eml"), c.bytes), &read), c.text);
        EXPECT_TRUE(read);
    }
}

// With CheckEmlBody an 8-bit or binary mail is read only when its lines end with CR LF; the
// refusal is logged twice, by the test and by the converter.
TEST_F(MailTextTest, CheckEmlBody)
{
    const struct {
        const char* label;
        bool check;
        QByteArray bytes;
        bool read;
    } cases[] = {
        {"8bit with bare line feeds", true, "Content-Transfer-Encoding: 8bit\nSubject: a\n\nText\n", false},
        {"binary with a bare line feed first", true, "Content-Transfer-Encoding: BINARY\nSubject: a\r\n\r\nText", false},
        {"8bit with CR LF", true, "Content-Transfer-Encoding: 8bit\r\nSubject: a\r\n\r\nText\r\n", true},
        {"quoted-printable with bare line feeds", true, "Content-Transfer-Encoding: quoted-printable\n\nText\n", true},
        {"not checked", false, "Content-Transfer-Encoding: 8bit\nSubject: a\n\nText\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        config.CheckEmlBody = c.check;
        const QString mail = makeFile(QStringLiteral("pruefen.eml"), c.bytes);
        const int logged = int(ui.errorLogLines().size());
        bool read = false;
        textOf(mail, &read);
        EXPECT_EQ(read, c.read);
        const QStringList expected = c.read ? QStringList{}
                                            : QStringList{QStringLiteral("CanReadEmlBody = false für ") + mail,
                                                          mail + kNotConverted};
        EXPECT_EQ(ui.errorLogLines().mid(logged), expected);
    }
}

// A mail that cannot be read leaves Execute with its message, the cursor put back first.
TEST_F(MailTextTest, UnreadableMailRaises)
{
    for (const char* name : {"fehlt.eml", "fehlt.mht", "fehlt.msg", "kaputt.msg"}) {
        SCOPED_TRACE(name);
        QString file = path(QString::fromLatin1(name));
        if (file.endsWith(QLatin1String("kaputt.msg")))
            makeFile(QString::fromLatin1(name), "kein Verbunddokument");
        EXPECT_EQ(test::errorOf([&] { textOf(file); }),
                  QStringLiteral("Die Nachricht \"%1\" konnte nicht gelesen werden.").arg(file));
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

// A message file's text: every text property of the message, its recipients and its attachments
// (8-bit strings in the message's code page, Windows-1252 without one; times in the date-time
// text; lists one value per line), each attachment's name, and the text of the attachments saved
// as "~attach" with their extension (".txt" for plain text).
TEST_F(MailTextTest, MessageFileText)
{
    MsgSpec recipient;
    recipient.properties = {{0x3001001F, QStringLiteral("Jürgen Muster")}, {0x3003001E, QByteArray("j@muster.de")}};
    MsgSpec notes;
    notes.properties = {{0x3707001F, QStringLiteral("Notiz")},
                        {0x370E001E, QByteArray("TEXT/PLAIN")},
                        {0x37010102, QByteArray("Notizen zum Auftrag")}};
    MsgSpec picture;
    picture.properties = {{0x3707001F, QStringLiteral("Bild.png")}, {0x37010102, QByteArray("png")}};
    MsgSpec msg;
    msg.properties = {{0x0037001F, QStringLiteral("Angebot")},
                      {0x0C1A001E, QByteArray("M\xFCller")},
                      {0x00390040, QDateTime(QDate(2024, 5, 14), QTime(9, 30))},
                      {0x0E080003, 1234},
                      {0x9000101F, QStringList{QStringLiteral("Rot"), QStringLiteral("Grün")}}};
    msg.recipients = {recipient};
    msg.attachments = {notes, picture};
    const QString file = path(QStringLiteral("Angebot.MSG"));
    test::WriteMsgFile(file, msg);
    bool read = false;
    const QString text = textOf(file, &read);
    EXPECT_TRUE(read);
    EXPECT_EQ(text, QStringLiteral("Angebot\r\nMüller\r\nRot\r\nGrün\r\n14.05.2024 09:30:00\r\n"
                                   "Jürgen Muster\r\nj@muster.de\r\n"
                                   "Notiz\r\nTEXT/PLAIN\r\nBild.png\r\n"
                                   "\r\nNotiz\r\nBild.png\r\nNotizen zum Auftrag"));
    EXPECT_TRUE(workLeftovers().isEmpty()) << workLeftovers().join(u' ').toStdString();

    // The message's code page for its 8-bit strings.
    MsgSpec cyrillic;
    cyrillic.properties = {{0x3FFD0003, 1251}, {0x0037001E, QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2")}};
    test::WriteMsgFile(file, cyrillic);
    EXPECT_EQ(textOf(file), QStringLiteral("Привет\r\n"));

    // An attachment without contents to save (by reference) still gives its name line.
    MsgSpec reference;
    reference.properties = {{0x3707001F, QStringLiteral("Verweis.lnk")}};
    MsgSpec referring;
    referring.attachments = {reference};
    test::WriteMsgFile(file, referring);
    const int logged = int(ui.errorLogLines().size());
    EXPECT_EQ(textOf(file), QStringLiteral("Verweis.lnk\r\n\r\nVerweis.lnk"));
    EXPECT_EQ(ui.errorLogLines().size(), logged);
    EXPECT_TRUE(workLeftovers().isEmpty()) << workLeftovers().join(u' ').toStdString();

    // Not read at all without ReadMsgMail.
    config.ReadMsgMail = false;
    EXPECT_EQ(textOf(file, &read), QString());
    EXPECT_FALSE(read);
}

// An attachment that cannot be saved gives only its log line; the message's text is read.
TEST_F(MailTextTest, BrokenAttachmentOnlyLogs)
{
    MsgSpec msg;
    msg.properties = {{0x0037001F, QStringLiteral("Mit Anlage")}};
    MsgSpec notes;
    notes.properties = {{0x3707001F, QStringLiteral("notiz.txt")}, {0x37010102, QByteArray("x")}};
    msg.attachments = {notes};
    const QString file = path(QStringLiteral("anlage.msg"));
    test::WriteMsgFile(file, msg);
    // A work folder so deep that no attachment's name fits beside it.
    const QString deep = path(QStringLiteral("tief/")) + QString(245 - path(QStringLiteral("tief/")).size(), u'x') + u'/';
    QDir().mkpath(deep);
    TFileConverter c(file, nullptr);
    c.Setup.WorkFolder = deep;
    const int logged = int(ui.errorLogLines().size());
    EXPECT_TRUE(c.Execute(true, false));
    EXPECT_EQ(c.DocumentText(), QStringLiteral("Mit Anlage\r\nnotiz.txt\r\n\r\nnotiz.txt"));
    EXPECT_EQ(ui.errorLogLines().mid(logged), QStringList{file + QStringLiteral(": Attachment 0") + kNotConverted});
}

// A winmail.dat attachment is saved into the per-process folder and expanded by the nested
// loop: the names and texts of its contents follow; nothing stays behind but the empty folder.
TEST_F(MailTextTest, WinmailDatInMail)
{
    const QByteArray winmail = test::TnefBytes({{"Brief.txt", "Inhalt des Briefs"}, {{}, "ohne Namen"}});
    const QString mail = makeFile(QStringLiteral("outlook.eml"),
                                  test::MultipartMailBytes({QStringLiteral("Subject: TNEF")},
                                                           {{"text/plain", "Siehe Anlage"},
                                                            {"application/ms-tnef", winmail, "WINMAIL.DAT", true}}));
    const QString text = textOf(mail);
    EXPECT_TRUE(text.endsWith(QStringLiteral("Siehe Anlage\r\nWINMAIL.DAT\r\n\r\nBrief.txt\r\nUnbenannt 2\r\n"
                                             "Inhalt des Briefs")))
        << text.toStdString();
    const QString pidFolder = QString::number(QCoreApplication::applicationPid());
    EXPECT_EQ(workLeftovers(), QStringList{pidFolder});
    EXPECT_TRUE(QDir(work() + pidFolder).isEmpty());

    // Two containers in one mail: each is converted with its own contents.
    const QString two = makeFile(
        QStringLiteral("zwei.eml"),
        test::MultipartMailBytes({QStringLiteral("Subject: TNEF")},
                                 {{"text/plain", "Zwei Anlagen"},
                                  {"application/ms-tnef", test::TnefBytes({{"A.txt", "Inhalt A"}}), "winmail.dat", true},
                                  {"application/ms-tnef", test::TnefBytes({{"B.txt", "Inhalt B"}}), "winmail.dat", true}}));
    const QString both = textOf(two);
    EXPECT_TRUE(both.contains(QStringLiteral("Inhalt A")) && both.contains(QStringLiteral("Inhalt B"))) << both.toStdString();
    EXPECT_EQ(workLeftovers(), QStringList{pidFolder});
    EXPECT_TRUE(QDir(work() + pidFolder).isEmpty());

    // A container on its own.
    const QString container = makeFile(QStringLiteral("ablage/winmail.dat"), winmail);
    EXPECT_EQ(textOf(container), QStringLiteral("\r\nBrief.txt\r\nUnbenannt 2\r\nInhalt des Briefs"));
}

// Ligatures and full-width letters of a subject and body are indexed as plain letters.
TEST_F(MailTextTest, FoldedLetters)
{
    const QString mail = makeFile(QStringLiteral("ligatur.eml"),
                                  test::MailBytes({QStringLiteral("Subject: =?UTF-8?Q?Au=EF=AC=82age?="),
                                                   QStringLiteral("Content-Type: text/plain; charset=utf-8")},
                                                  "\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3 GmbH"));
    const QString text = textOf(mail);
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nAuflage\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("ABC GmbH"))) << text.toStdString();
}

// The invoice-like PDF nearest the top of the list, else the last PDF as fallback, extracted
// into the work folder without replacing a file there.
TEST_F(MailTextTest, ExtractMailPdfAttachment)
{
    const QStringList words{QStringLiteral("rechnung"), QStringLiteral("invoice"), QStringLiteral("lieferschein"),
                            QStringLiteral("angebot")};
    const auto mailWith = [this](const QStringList& names) {
        std::vector<MimePartSpec> parts{{"text/plain", "Anbei"}};
        for (const QString& name : names)
            parts.push_back({"application/pdf", "%PDF " + name.toUtf8(), name.toUtf8(), true});
        return makeFile(QStringLiteral("pdfs.eml"), test::MultipartMailBytes({}, parts));
    };
    const QString four = mailWith({QStringLiteral("a.pdf"), QStringLiteral("Invoice-1.pdf"), QStringLiteral("b.pdf"),
                                   QStringLiteral("Rechnung-2.pdf")});
    EXPECT_EQ(ExtractMailPdfAttachment(four, words, true), work() + QStringLiteral("Invoice-1.pdf"));
    EXPECT_EQ(test::readBytes(work() + QStringLiteral("Invoice-1.pdf")), "%PDF Invoice-1.pdf");

    const QString two = mailWith({QStringLiteral("a.pdf"), QStringLiteral("b.pdf")});
    makeFile(QStringLiteral("Arbeit/b.pdf"), "vorher da");
    EXPECT_EQ(ExtractMailPdfAttachment(two, words, true), work() + QStringLiteral("b1.pdf"));
    EXPECT_EQ(test::readBytes(work() + QStringLiteral("b.pdf")), "vorher da");
    EXPECT_EQ(ExtractMailPdfAttachment(two, words, false), QString());
}

// Mails are read side by side on the threads of the pool that extracts texts ahead, with the
// text the main thread gets.
TEST_F(MailTextTest, ReadSideBySideOnThePool)
{
    MsgSpec msg;
    msg.properties = {{0x0037001F, QStringLiteral("Angebot")}};
    MsgSpec notes;
    notes.properties = {{0x3707001F, QStringLiteral("notiz.txt")}, {0x37010102, QByteArray("Notizen")}};
    msg.attachments = {notes};
    QStringList files;
    for (int i = 0; i < 6; ++i) {
        const QByteArray winmail = test::TnefBytes({{"Brief.txt", "Brief " + QByteArray::number(i)}});
        files << makeFile(QStringLiteral("Quelle/post%1.eml").arg(i),
                          test::MultipartMailBytes({QStringLiteral("Subject: Nummer %1").arg(i)},
                                                   {{"text/plain", "Text " + QByteArray::number(i)},
                                                    {"application/ms-tnef", winmail, "winmail.dat", true},
                                                    {"text/plain", "Anlage " + QByteArray::number(i), "a.txt"}}));
        files << path(QStringLiteral("Quelle/angebot%1.msg").arg(i));
        test::WriteMsgFile(files.back(), msg);
    }
    test::ExpectPoolTextsEqualMainThread(files, config, 3, {QStringLiteral("Brief"), QStringLiteral("Notizen")});
}

}  // namespace
}  // namespace zv
