/*
 * Feeds small address cards to the reader and checks the cards and values that come out. Text goes
 * through ParseVCards directly; ReadVCardFile adds finding the encoding of a file and raising
 * EZeError when it cannot be read. Values are fetched by property name, either as one text or by
 * component position.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "foundation/ansi_codec.h"
#include "foundation/files/vcard_reader.h"
#include "foundation/ze_error.h"

namespace zv {
namespace {

TEST(VCardReader, CardsPropertiesAndStructuredValues)
{
    const QString text = QStringLiteral(
        "BEGIN:VCARD\r\n"
        "VERSION:3.0\r\n"
        "N:Müller;Anna;;Dr.;\r\n"
        "FN:Dr. Anna Müller\r\n"
        "ORG:Stadtwerke Nord\\; Süd;Vertrieb\r\n"
        "item1.EMAIL;TYPE=INTERNET,WORK:anna@example.org\r\n"
        "EMAIL:privat@example.org\r\n"
        "NOTE:Zeile 1\\nZeile 2\\, mit Komma\r\n"
        "  und Fortsetzung\r\n"
        "UID:urn:uuid:1234\r\n"
        "END:VCARD\r\n"
        "Müll zwischen Karten\r\n"
        "BEGIN:VCARD\n"
        "VERSION:4.0\n"
        "FN;LANGUAGE=\"de:x\":Ohne Namen\n"
        "END:VCARD\n");
    // Card text may mix CRLF and LF, and the line between the two cards is dropped. In the NOTE,
    // unfolding removes the line break and one leading blank; the second blank remains as the gap
    // before und.
    const QList<TVCard> cards = ParseVCards(text);
    ASSERT_EQ(cards.size(), 2);

    const TVCard& anna = cards[0];
    EXPECT_EQ(anna.component("N", 0), "Müller");
    // Property names are found regardless of case, and a position past the last component gives an
    // empty text instead of an error.
    EXPECT_EQ(anna.component("n", 1), "Anna");
    EXPECT_EQ(anna.component("N", 9), "");
    EXPECT_EQ(anna.text("FN"), "Dr. Anna Müller");
    // An escaped semicolon stays in the value; only the bare one starts component 1.
    EXPECT_EQ(anna.component("ORG", 0), "Stadtwerke Nord; Süd");
    EXPECT_EQ(anna.component("ORG", 1), "Vertrieb");
    // The first EMAIL in file order, whatever its group.
    const TVCardProperty* mail = anna.first("EMAIL");
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->group, "item1");
    EXPECT_EQ(mail->text(), "anna@example.org");
    EXPECT_EQ(anna.text("NOTE"), "Zeile 1\nZeile 2, mit Komma und Fortsetzung");
    EXPECT_EQ(anna.text("UID"), "urn:uuid:1234");
    EXPECT_EQ(anna.text("TEL"), "");

    EXPECT_EQ(cards[1].text("FN"), "Ohne Namen");
    EXPECT_EQ(cards[1].first("N"), nullptr);
}

TEST(VCardReader, Version21QuotedPrintableAndCharsets)
{
    // vCard 2.1 as old address books write it: bare encoding parameter, soft line breaks,
    // a Windows-1252 character set.
    const QString text = QStringLiteral(
        "BEGIN:VCARD\r\n"
        "VERSION:2.1\r\n"
        "N;CHARSET=Windows-1252;ENCODING=QUOTED-PRINTABLE:B=E4cker;J=FCrgen\r\n"
        "FN;QUOTED-PRINTABLE;CHARSET=UTF-8:J=C3=BCrgen B=C3=A4cker, =\r\n"
        "Stra=C3=9Fe\r\n"
        "ORG:Backstube\r\n"
        "END:VCARD\r\n");
    // In N the bare semicolon separates the components, and =E4 becomes ä. The = at the end of the
    // FN line joins it to the next, and ORG shows that the joining stops there.
    const QList<TVCard> cards = ParseVCards(text);
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards[0].component("N", 0), "Bäcker");
    EXPECT_EQ(cards[0].component("N", 1), "Jürgen");
    EXPECT_EQ(cards[0].text("FN"), "Jürgen Bäcker, Straße");
    EXPECT_EQ(cards[0].text("ORG"), "Backstube");
}

TEST(VCardReader, NestedAndUnterminatedCardsAndWindowsPaths)
{
    const QString text = QStringLiteral(
        "BEGIN:VCARD\nFN:Außen\nAGENT:BEGIN:VCARD\nBEGIN:VCARD\nFN:Innen\nEND:VCARD\n"
        "NOTE:C:\\Daten\\Kunden\nEND:VCARD\n"
        "BEGIN:VCARD\nFN:Letzte\n");
    const QList<TVCard> cards = ParseVCards(text);
    // The inner card is skipped together with its FN, and the last card counts although its END is
    // missing. Backslashes before D and K are no escapes and stay in the path.
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0].text("FN"), "Außen");
    EXPECT_EQ(cards[0].text("NOTE"), "C:\\Daten\\Kunden");
    EXPECT_EQ(cards[1].text("FN"), "Letzte");
}

TEST(VCardReader, FileDecodingAndUnreadableFile)
{
    QTemporaryDir dir;
    const QString body = QStringLiteral("BEGIN:VCARD\r\nFN:Jörg Weiß\r\nEND:VCARD\r\n");
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The same card in four encodings; the UTF-16 case copies the string's memory, two bytes per
    // unit, behind a little-endian mark.
    const Case cases[] = {
        {"utf8.vcf", body.toUtf8()},
        {"bom.vcf", QByteArray("\xEF\xBB\xBF") + body.toUtf8()},
        {"ansi.vcf", toAnsi(body)},
        {"utf16.vcf", QByteArray("\xFF\xFE") +
                          QByteArray(reinterpret_cast<const char*>(body.utf16()), body.size() * 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(dir.filePath(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        const QList<TVCard> cards = ReadVCardFile(file.fileName());
        ASSERT_EQ(cards.size(), 1);
        EXPECT_EQ(cards[0].text("FN"), "Jörg Weiß");
    }
    try {
        ReadVCardFile(dir.filePath("fehlt.vcf"));
        FAIL() << "no error";
    } catch (const EZeError& e) {
        EXPECT_TRUE(e.message().startsWith("Die Kontaktdatei \"")) << e.message().toStdString();
    }
}

}  // namespace
}  // namespace zv
