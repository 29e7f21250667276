/*
 * Checks how contact data is captured from plain text, invoices, Outlook items and vCards, each of
 * which has to come out as name=value lines. The fixture helpers run one capture and return its
 * lines sorted, so the tests compare content and not the order of capture. Text goes straight to
 * AutoCaptureText; files are written to disk first and then handed to AutoCaptureFile with a set
 * of recognizers. Country and person names are also tested directly through their own functions.
 * An invoice with two parties asks the user, so the answer has to be queued before the capture
 * that needs it.
 */
#include "capture/fieldcapture/auto_capture_contact.h"

#include <QLocale>
#include <gtest/gtest.h>

#include "database/custom_create_doc_setting.h"
#include "tests/capture/mail_test_files.h"
#include "tests/capture/pdf_test_files.h"
#include "tests/capture/text_support.h"
#include "tests/support/error_message.h"
#include "tests/support/scoped_env.h"

namespace zv {
namespace {

// Works on its own copy, so the caller's list keeps its order. Duplicates survive the sort, which
// means a value captured twice still fails the comparison.
QStringList sorted(QStringList lines)
{
    lines.sort();
    return lines;
}

// An invoice whose seller and buyer have the names, countries and tax numbers given (an empty
// name leaves the party out).
QString partiesXml(const QString& seller, const QString& sellerCountry, const QString& sellerTax,
                   const QString& buyer)
{
    // The multi-argument arg() fills the places in one pass, so a percent sign inside a name
    // cannot be taken for a place. The braces in the street are literal text; the captured street
    // is expected without them, as "Wachsweg 3".
    const auto party = [](const char* tag, const QString& name, const QString& country, const QString& tax) {
        // An empty string fills the party's place in the outer template, so the invoice has no
        // element at all for it, not one with an empty name.
        if (name.isEmpty())
            return QString();
        return QStringLiteral("<ram:%1><ram:Name>%2</ram:Name><ram:PostalTradeAddress>"
                              "<ram:PostcodeCode>12345</ram:PostcodeCode><ram:LineOne>Wachsweg {3}</ram:LineOne>"
                              "<ram:CityName>Moosbach</ram:CityName><ram:CountryID>%3</ram:CountryID>"
                              "</ram:PostalTradeAddress><ram:SpecifiedTaxRegistration><ram:ID schemeID=\"VA\">%4"
                              "</ram:ID></ram:SpecifiedTaxRegistration></ram:%1>")
            .arg(QLatin1String(tag), name, country, tax);
    };
    // The buyer has a fixed country and tax number, so a result with ATU12345678 shows that the
    // buyer's data was taken, not the seller's.
    return QStringLiteral("<rsm:CrossIndustryDocument xmlns:rsm=\"urn:ferd:CrossIndustryDocument:invoice:1p0\" "
                          "xmlns:ram=\"urn:r\" xmlns:udt=\"urn:u\"><rsm:HeaderExchangedDocument><ram:ID>RE-1</ram:ID>"
                          "</rsm:HeaderExchangedDocument><rsm:SpecifiedSupplyChainTradeTransaction>"
                          "<ram:ApplicableSupplyChainTradeAgreement>%1%2</ram:ApplicableSupplyChainTradeAgreement>"
                          "</rsm:SpecifiedSupplyChainTradeTransaction></rsm:CrossIndustryDocument>")
        .arg(party("SellerTradeParty", seller, sellerCountry, sellerTax),
             party("BuyerTradeParty", buyer, QStringLiteral("AT"), QStringLiteral("ATU12345678")));
}

class ContactCaptureTest : public test::TextTest {
protected:
    QStringList fromText(const QString& text)
    {
        QStringList results;
        TAutoCaptureContact::AutoCaptureText(text, results);
        return sorted(results);
    }
    // Both recognizers are on by default. A test that passes acrInternal alone shows what remains
    // when the invoice is not evaluated.
    QStringList fromFile(const QString& file, TAutoCaptureRecognizers recognizers = {acrInternal, acrZugferd})
    {
        QStringList results;
        TAutoCaptureContact::AutoCaptureFile(file, results, recognizers);
        return sorted(results);
    }
    // The file name is fixed, so a path returned earlier stands for the invoice written last. The
    // PDF has to exist before the XML is attached to it.
    QString invoicePdf(const QString& xml)
    {
        const QString pdf = path(QStringLiteral("rechnung.pdf"));
        test::writePdf(pdf, {QStringLiteral("Rechnung")});
        test::addToPdf(pdf, {{QStringLiteral("ZUGFeRD-invoice.xml"), xml.toUtf8()}});
        config.testNewPDF = true;
        return pdf;
    }

    test::ScopedLocale m_locale{QLocale(QLocale::German, QLocale::Germany)};
};

TEST_F(ContactCaptureTest, TextCapture)
{
    // Some results are not obvious. "Prof. Dr." gives the honorific Dr. and leaves Prof. with the
    // first name. Two address lines without a name give nothing, while a name line above them
    // makes the same lines count. "kontakt @ firma" yields no mail address and is split as the
    // town line into zip "kontakt" and city "@ firma"; the line above it then becomes the street,
    // and "Weg 1" is not reported.
    const struct {
        const char* label;
        const char* text;
        QStringList expected;
    } cases[] = {
        {"four-line block and a mail line",
         "Müller GmbH\nHauptstraße 5\nD-12345 Musterstadt\nTel. +49 (0)30 123-45\ninfo(at)mueller(dot)de",
         {"city=Musterstadt", "company=Müller GmbH", "email=info@mueller.de", "phone=+49(0)30123-45",
          "street=Hauptstraße 5", "zip=12345"}},
        {"name line", "Herrn Prof. Dr. Max Muster",
         {"firstname=Prof. Max", "honorific=Dr.", "lastname=Muster", "salut=Herr"}},
        {"two lines without a name line", "Hauptstraße 5\r\n12345 Musterstadt", {}},
        {"two lines with a name line", "Frau Erika Muster\r\nHauptstraße 5\r\nD - 12345 Musterstadt",
         {"city=Musterstadt", "firstname=Erika", "honorific=", "lastname=Muster", "salut=Frau",
          "street=Hauptstraße 5", "zip=12345"}},
        {"countries, ignored and short lines; the topmost phone wins",
         "Bau AG\nWeg 1\n12345 Ort\nDeutschland\nTelefon 0301\nPhone: 0302\nTelefax: 99\nFax: 98\nmobil: 97\nab",
         {"city=Ort", "company=Bau AG", "country=Deutschland", "phone=0301", "street=Weg 1", "zip=12345"}},
        {"a mail line without an address stays", "Anna Abel\nWeg 1\nOrt ohne Zahl\nkontakt @ firma",
         {"city=@ firma", "company=Anna Abel", "street=Ort ohne Zahl", "zip=kontakt"}},
        {"braces of outside text go", "{Doc:Name} GmbH\nWeg {1}\n12345 Ort",
         {"city=Ort", "company=Doc:Name GmbH", "street=Weg 1", "zip=12345"}},
    };
    // The literals hold umlauts, so both sides are decoded as UTF-8; the label names the failing
    // row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(fromText(QString::fromUtf8(c.text)), sorted(c.expected));
    }
}

TEST_F(ContactCaptureTest, CountriesAndNames)
{
    // " germany " is recognised despite its case and blanks. "FR" and "usa" merely get a capital
    // first letter, and " Baden-Baden" keeps its leading blank, so a result is not necessarily
    // trimmed.
    const struct {
        const char* text;
        const char* country;
    } countries[] = {
        {"DE", "Deutschland"}, {" germany ", "Deutschland"}, {"AT", "Österreich"}, {"Schweiz", "Schweiz"},
        {"FR", "Fr"},          {"usa", "Usa"},               {"Vereinigte Staaten", "Vereinigte Staaten"},
        {" Baden-Baden", " Baden-Baden"},
    };
    for (const auto& c : countries)
        EXPECT_EQ(NormalizeCountryName(QString::fromUtf8(c.text)), QString::fromUtf8(c.country)) << c.text;

    // The order is salutation, title, first name, last name. "Herr" alone counts as a last name.
    // In the last row the salutation stands in the middle: the words around it join as "İlker
    // Max". Lower-casing İ makes the text one character longer, so a position found in a
    // lower-cased copy does not fit the original.
    const struct {
        const char* text;
        TPersonName name;
    } names[] = {
        {"Herrn Prof. Dr. Max Muster", {"Herr", "Dr.", "Prof. Max", "Muster"}},
        {"Frau Dipl.-Ing. Erika Maria Muster", {"Frau", "Dipl.-Ing.", "Erika Maria", "Muster"}},
        {"HERR Muster", {"Herr", "", "", "Muster"}},
        {"Herr", {"", "", "", "Herr"}},
        {"Frau Professor ", {"Frau", "Professor", "", ""}},
        {"İlker Herr Max Muster", {"Herr", "", "İlker Max", "Muster"}},  // a letter lower-cased to two before
    };
    for (const auto& c : names) {
        const TPersonName name = SplitPersonName(QString::fromUtf8(c.text));
        EXPECT_EQ(QStringList({name.Salutation, name.Title, name.FirstName, name.LastName}),
                  QStringList({c.name.Salutation, c.name.Title, c.name.FirstName, c.name.LastName}))
            << c.text;
    }
}

TEST_F(ContactCaptureTest, InvoiceParties)
{
    // Only a seller: no question.
    EXPECT_EQ(fromFile(invoicePdf(partiesXml(QStringLiteral("Kerzen {AG}"), QStringLiteral("DE"),
                                             QStringLiteral("DE12345678"), QString()))),
              sorted({"city=Moosbach", "company=Kerzen AG", "country=Deutschland", "street=Wachsweg 3", "zip=12345"}));
    // Checked before an answer is queued: with a single party there is nothing to choose.
    EXPECT_TRUE(ui.selectRequests().empty());
    // FR123456789 comes back as the recognition line, whereas DE12345678 above produces none.
    EXPECT_EQ(fromFile(invoicePdf(partiesXml(QStringLiteral("Kerzen AG"), QStringLiteral("FR"),
                                             QStringLiteral("FR123456789"), QString()))),
              sorted({"city=Moosbach", "company=Kerzen AG", "country=Fr", "recognition=FR123456789",
                      "street=Wachsweg 3", "zip=12345"}));
    // Without the invoice recognizer nothing is read.
    EXPECT_EQ(fromFile(invoicePdf(partiesXml(QStringLiteral("Kerzen AG"), QStringLiteral("DE"), QString(), QString())),
                       {acrInternal}),
              QStringList());

    // Both: the user chooses; cancelling writes nothing.
    const QString both = invoicePdf(partiesXml(QStringLiteral("Kerzen AG"), QStringLiteral("DE"),
                                               QStringLiteral("DE12345678"), QStringLiteral("Gasthaus Linde")));
    // Index 1 is the second entry offered, the buyer. The question comes up inside the capture, so
    // the answer must be waiting beforehand.
    ui.answerSelect({true, QString(), 1, {}});
    EXPECT_EQ(fromFile(both), sorted({"city=Moosbach", "company=Gasthaus Linde", "country=Österreich",
                                      "recognition=ATU12345678", "street=Wachsweg 3", "zip=12345"}));
    // Exactly one request so far also shows that the captures with a seller alone did not ask. The
    // assertion guards the index access below.
    ASSERT_EQ(ui.selectRequests().size(), 1u);
    EXPECT_EQ(ui.selectRequests()[0].title, QStringLiteral("Kontakt wählen"));
    EXPECT_EQ(ui.selectRequests()[0].strings, (QStringList{QStringLiteral("Kerzen AG"), QStringLiteral("Gasthaus Linde")}));
    // A rejected dialog with index -1 stands for cancelling; the same PDF is then captured again.
    ui.answerSelect({false, QString(), -1, {}});
    EXPECT_EQ(fromFile(both), QStringList());
}

// An Outlook contact item is read by its lower-case extension alone; its values lose braces.
TEST_F(ContactCaptureTest, MessageFilesOnlyInLowerCase)
{
    test::MsgSpec spec;
    spec.properties = {{0x001A001F, QStringLiteral("IPM.Contact")},
                       {0x3A11001F, QStringLiteral("Muster")},
                       {0x3A16001F, QStringLiteral("Muster {GmbH}")}};
    // The names differ in case alone. Where the file system ignores case they are one file, which
    // does no harm because both writes use the same content.
    const QString lower = path(QStringLiteral("kontakt.msg"));
    const QString upper = path(QStringLiteral("kontakt.MSG"));
    test::WriteMsgFile(lower, spec);
    test::WriteMsgFile(upper, spec);
    EXPECT_EQ(fromFile(lower), sorted({"company=Muster GmbH", "lastname=Muster"}));
    EXPECT_EQ(fromFile(upper), QStringList());
}

TEST_F(ContactCaptureTest, VCards)
{
    // The card covers several rules at once: quotes around name parts go, the first of two mail
    // addresses wins, and "WORK:" is cut from the URL. Birthday, note and categories are gathered
    // in the notes, one per line. The categories are split at commas, but the escaped comma stays
    // inside "VIP, Gold".
    const QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:'Muster';'Max';;Dr.;\r\nORG:Firma {X};Einkauf\r\n"
                            "ADR;TYPE=WORK:;;Weg 1;Stadt;;12345;Deutschland\r\nEMAIL:max@firma.de\r\n"
                            "EMAIL:zweit@firma.de\r\nURL:WORK:www.firma.de\r\nTEL;TYPE=WORK:030 123\r\n"
                            "BDAY:1980-05-17\r\nNOTE:Notiz\r\nCATEGORIES:charset=utf-8:Kunde,VIP\\, Gold\r\n"
                            "CATEGORIES:Lieferant\r\nEND:VCARD\r\n";
    // The upper-case extension is accepted here, unlike that of a message file.
    EXPECT_EQ(fromFile(makeFile(QStringLiteral("max.VCF"), card)),
              sorted({"city=Stadt", "company=Firma X", "country=Deutschland", "department=Einkauf",
                      "email=max@firma.de", "firstname=Max", "honorific=Dr.", "lastname=Muster",
                      "notes=Geburtsdatum: 17.05.1980\r\nNotiz\r\nKunde\r\nVIP, Gold\r\nLieferant", "phone=030 123", "street=Weg 1",
                      "url=www.firma.de", "zip=12345"}));
    // "Frau" stands where the first card has "Dr.", but belongs in the salutation, so the
    // honorific must stay empty.
    const QByteArray frau = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Muster;Erika;;Frau;\r\nEND:VCARD\r\n";
    const QStringList results = fromFile(makeFile(QStringLiteral("erika.vcf"), frau));
    EXPECT_EQ(ValueOfName(results, QStringLiteral("salut")), QStringLiteral("Frau"));
    EXPECT_EQ(ValueOfName(results, QStringLiteral("honorific")), QString());
}

}  // namespace
}  // namespace zv
