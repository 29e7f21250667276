#include "capture/invoice/zugferd_document.h"
#include "capture/text/file_converter.h"
#include "foundation/ze_error.h"
#include "tests/capture/pdf_test_files.h"
#include "tests/capture/text_support.h"
#include "tests/support/scoped_env.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace zv {
namespace {

const QString kHeader = QStringLiteral("CrossIndustryDocument/HeaderExchangedDocument/");
const QString kSellerName = QStringLiteral(
    "CrossIndustryDocument/SpecifiedSupplyChainTradeTransaction/ApplicableSupplyChainTradeAgreement/"
    "SellerTradeParty/Name");

// An invoice of the older format with sample values of our own.
const QString kInvoice = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<rsm:CrossIndustryDocument xmlns:rsm="urn:ferd:CrossIndustryDocument:invoice:1p0" xmlns:ram="urn:beispiel:ram" xmlns:udt="urn:beispiel:udt">
  <rsm:SpecifiedExchangedDocumentContext>
    <ram:TestIndicator><udt:Indicator>TRUE</udt:Indicator></ram:TestIndicator>
    <ram:GuidelineSpecifiedDocumentContextParameter>
      <ram:ID>urn:ferd:CrossIndustryDocument:invoice:1p0:comfort</ram:ID>
    </ram:GuidelineSpecifiedDocumentContextParameter>
  </rsm:SpecifiedExchangedDocumentContext>
  <rsm:HeaderExchangedDocument>
    <ram:ID>RE-2031-0815</ram:ID>
    <ram:Name>RECHNUNG</ram:Name>
    <ram:TypeCode>380</ram:TypeCode>
    <ram:IssueDateTime><udt:DateTimeString format="102">20310517</udt:DateTimeString></ram:IssueDateTime>
  </rsm:HeaderExchangedDocument>
  <rsm:SpecifiedSupplyChainTradeTransaction>
    <ram:ApplicableSupplyChainTradeAgreement>
      <ram:SellerTradeParty>
        <ram:Name>Kerzenzieherei Moosbach</ram:Name>
        <ram:PostalTradeAddress>
          <ram:PostcodeCode>12345</ram:PostcodeCode>
          <ram:LineOne>Wachsweg 3</ram:LineOne>
          <ram:CityName>Moosbach</ram:CityName>
          <ram:CountryID>DE</ram:CountryID>
        </ram:PostalTradeAddress>
        <ram:SpecifiedTaxRegistration><ram:ID schemeID="VA">DE999000111</ram:ID></ram:SpecifiedTaxRegistration>
      </ram:SellerTradeParty>
      <ram:BuyerTradeParty>
        <ram:ID>K-77</ram:ID>
        <ram:Name>Gasthaus Lindenhof</ram:Name>
        <ram:PostalTradeAddress>
          <ram:PostcodeCode>54321</ram:PostcodeCode>
          <ram:LineOne>Am Anger 9</ram:LineOne>
          <ram:CityName>Lindau-Ost</ram:CityName>
          <ram:CountryID>AT</ram:CountryID>
        </ram:PostalTradeAddress>
        <ram:SpecifiedTaxRegistration><ram:ID schemeID="VA">ATU00000000</ram:ID></ram:SpecifiedTaxRegistration>
      </ram:BuyerTradeParty>
    </ram:ApplicableSupplyChainTradeAgreement>
    <ram:ApplicableSupplyChainTradeDelivery>
      <ram:ActualDeliverySupplyChainEvent>
        <ram:OccurrenceDateTime><udt:DateTimeString format="102">20310510</udt:DateTimeString></ram:OccurrenceDateTime>
      </ram:ActualDeliverySupplyChainEvent>
    </ram:ApplicableSupplyChainTradeDelivery>
    <ram:ApplicableSupplyChainTradeSettlement>
      <ram:InvoiceCurrencyCode>EUR</ram:InvoiceCurrencyCode>
      <ram:SpecifiedTradePaymentTerms>
        <ram:DueDateDateTime><udt:DateTimeString format="102">20310531</udt:DateTimeString></ram:DueDateDateTime>
      </ram:SpecifiedTradePaymentTerms>
      <ram:SpecifiedTradeSettlementMonetarySummation>
        <ram:GrandTotalAmount currencyID="EUR">1,234.56</ram:GrandTotalAmount>
      </ram:SpecifiedTradeSettlementMonetarySummation>
    </ram:ApplicableSupplyChainTradeSettlement>
  </rsm:SpecifiedSupplyChainTradeTransaction>
</rsm:CrossIndustryDocument>
)");

const QString kSellerNameLine = QStringLiteral("<ram:Name>Kerzenzieherei Moosbach</ram:Name>");

// A document of the older format whose only content is the given XML below the root.
QString invoiceWith(const QString& content)
{
    return QStringLiteral("<rsm:CrossIndustryDocument xmlns:rsm=\"urn:r\" xmlns:udt=\"urn:u\">") + content
        + QStringLiteral("</rsm:CrossIndustryDocument>");
}

class ZugferdDocumentTest : public test::TextTest {
protected:
    QString writeXml(const QString& name, const QString& xml) { return makeFile(name, xml.toUtf8()); }

    // A one-page PDF with the files embedded.
    QString writeInvoicePdf(const QString& name, const std::vector<test::PdfAttachment>& attachments)
    {
        const QString pdf = path(name);
        test::writePdf(pdf, { QStringLiteral("Rechnung") });
        test::addToPdf(pdf, attachments);
        return pdf;
    }

    // The value of the tag, or nothing when the reader has none of that path.
    static std::optional<QString> tag(const TZugferdDocument& reader, const QString& path)
    {
        for (const QString& entry : reader.InvoiceTags()) {
            if (entry.startsWith(path + u'='))
                return entry.mid(path.size() + 1);
        }
        return std::nullopt;
    }

    test::ScopedLocale german { QLocale(QLocale::German, QLocale::Germany) };
};

TEST_F(ZugferdDocumentTest, ReadsTheInvoiceFields)
{
    TZugferdDocument reader;
    const QString xml = writeXml(QStringLiteral("rechnung.xml"), kInvoice);
    reader.OpenFile(xml);

    EXPECT_TRUE(reader.ZugferdFileOpened());
    EXPECT_EQ(reader.DocZugferdAttachmentCount(), 1);
    EXPECT_EQ(reader.XMLFileName(), xml);
    EXPECT_FALSE(reader.DeleteXmlOnDestroy());
    EXPECT_TRUE(reader.TestIndicator());
    EXPECT_EQ(reader.Profile(), zgfpComfort);
    EXPECT_EQ(reader.VersionInfo(), QStringLiteral("urn:ferd:CrossIndustryDocument:invoice:1p0:comfort"));
    EXPECT_EQ(reader.RechnungsNummer(), QStringLiteral("RE-2031-0815"));
    EXPECT_EQ(reader.RechnungsDatum(), QDate(2031, 5, 17));
    EXPECT_EQ(reader.LieferDatum(), QDate(2031, 5, 10));
    EXPECT_EQ(reader.FaelligkeitsDatum(), QDate(2031, 5, 31));
    EXPECT_DOUBLE_EQ(reader.Bruttosumme(), 1234.56);
    EXPECT_EQ(reader.Waehrung(), QStringLiteral("EUR"));
    EXPECT_EQ(reader.DokumentartCode(), 380);
    EXPECT_EQ(reader.DokumentartText(), QStringLiteral("RECHNUNG"));
    const QStringList seller { reader.SellerName(), reader.SellerStreet(), reader.SellerZip(),
        reader.SellerCity(), reader.SellerCountryID(), reader.SellerTaxID() };
    EXPECT_EQ(seller,
        (QStringList { QStringLiteral("Kerzenzieherei Moosbach"), QStringLiteral("Wachsweg 3"),
            QStringLiteral("12345"), QStringLiteral("Moosbach"), QStringLiteral("DE"),
            QStringLiteral("DE999000111") }));
    const QStringList buyer { reader.BuyerName(), reader.BuyerStreet(), reader.BuyerZip(), reader.BuyerCity(),
        reader.BuyerCountryID(), reader.BuyerID(), reader.BuyerTaxID() };
    EXPECT_EQ(buyer,
        (QStringList { QStringLiteral("Gasthaus Lindenhof"), QStringLiteral("Am Anger 9"),
            QStringLiteral("54321"), QStringLiteral("Lindau-Ost"), QStringLiteral("AT"),
            QStringLiteral("K-77"), QStringLiteral("ATU00000000") }));
    EXPECT_EQ(reader.DocDescription(), QStringLiteral("RECHNUNG RE-2031-0815 von Kerzenzieherei Moosbach"));
    EXPECT_EQ(reader.GetXML(), kInvoice);

    // One tag per text element; the dates of the table's own paths get no pseudo-tags.
    EXPECT_EQ(reader.InvoiceTags().size(), 23) << reader.InvoiceTags().join(u'\n').toStdString();
    EXPECT_EQ(
        tag(reader, kHeader + QStringLiteral("IssueDateTime/DateTimeString")), QStringLiteral("20310517"));
    EXPECT_TRUE(reader.InvoiceTags().filter(QStringLiteral("/ixa")).isEmpty());
    EXPECT_TRUE(ui.dialogs().empty());
}

// The gross total drops its thousands commas and reads its point as the decimal mark, whatever
// the user's locale.
TEST_F(ZugferdDocumentTest, GrossTotalUnderEveryLocale)
{
    const QString xml = writeXml(QStringLiteral("rechnung.xml"), kInvoice);
    for (const QLocale& locale : { QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English),
             QLocale(QLocale::French, QLocale::France) }) {
        SCOPED_TRACE(locale.name().toStdString());
        test::ScopedLocale scope(locale);
        TZugferdDocument reader;
        reader.OpenFile(xml);
        EXPECT_DOUBLE_EQ(reader.Bruttosumme(), 1234.56);
    }
}

// The profile comes from the guideline identifier's part after the last colon, or from the whole
// identifier without one; another part leaves the profile as it was.
TEST_F(ZugferdDocumentTest, ProfileFromTheGuidelineIdentifier)
{
    const struct {
        const char* id;
        TZugferdProfile profile;
    } cases[] = {
        { "urn:ferd:CrossIndustryDocument:invoice:1p0:basic", zgfpBasic },
        { "Extended", zgfpExtended },
        { "comfort", zgfpComfort },
        { "urn:comfort:2", zgfpNone },
        { "urn:basic:", zgfpNone },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const QString id = QString::fromUtf8(c.id);
        TZugferdDocument reader;
        reader.OpenFile(writeXml(QStringLiteral("profil.xml"),
            invoiceWith(
                QStringLiteral("<rsm:SpecifiedExchangedDocumentContext><rsm:GuidelineSpecifiedDocument"
                               "ContextParameter><rsm:ID>%1</rsm:ID></rsm:GuidelineSpecifiedDocument"
                               "ContextParameter></rsm:SpecifiedExchangedDocumentContext>")
                    .arg(id))));
        EXPECT_EQ(reader.Profile(), c.profile);
        EXPECT_EQ(reader.VersionInfo(), id);
    }
}

// Two elements on one path: one tag holding both texts, the field keeping the last; the
// description puts the line feed as a blank. Without a seller name the description ends with the
// blank after the number.
TEST_F(ZugferdDocumentTest, RepeatedPathsAndTheDescription)
{
    const struct {
        const char* name;
        QString sellerLines;
        QString sellerTag;
        QString sellerName;
        QString description;
    } cases[] = {
        { "two names", QStringLiteral("<ram:Name>Moosbach</ram:Name><ram:Name>Wachs &amp; Docht</ram:Name>"),
            QStringLiteral("Moosbach\nWachs & Docht"), QStringLiteral("Wachs & Docht"),
            QStringLiteral("RECHNUNG RE-2031-0815 von Moosbach Wachs & Docht") },
        { "none", QString(), QString(), QString(), QStringLiteral("RECHNUNG RE-2031-0815 ") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString xml = kInvoice;
        xml.replace(kSellerNameLine, c.sellerLines);
        TZugferdDocument reader;
        reader.OpenFile(writeXml(QStringLiteral("rechnung.xml"), xml));
        EXPECT_EQ(tag(reader, kSellerName).value_or(QString()), c.sellerTag);
        EXPECT_EQ(reader.SellerName(), c.sellerName);
        EXPECT_EQ(reader.GetDocDescription(), c.description);
    }
}

// The date codes: "102" a day, "610" the last day of the month, "616" the Friday of the ISO week;
// dates on other paths get the three pseudo-tags.
TEST_F(ZugferdDocumentTest, DateCodesOnOtherPaths)
{
    const struct {
        const char* format;
        const char* value;
        QString text;
        QDate date;
    } cases[] = {
        { "102", "20310517", QStringLiteral("17.05.2031"), QDate(2031, 5, 17) },
        { "102", "20320229", QStringLiteral("29.02.2032"), QDate(2032, 2, 29) },
        { "610", "203102", QStringLiteral("Februar 2031"), QDate(2031, 2, 28) },
        { "610", "203212", QStringLiteral("Dezember 2032"), QDate(2032, 12, 31) },
        // 1 January 2021 is a Friday of the last week of 2020; week 1 begins on 4 January.
        { "616", "202101", QStringLiteral("KW 1, 2021"), QDate(2021, 1, 8) },
        { "616", "202053", QStringLiteral("KW 53, 2020"), QDate(2021, 1, 1) },
        { "616", "203219", QStringLiteral("KW 19, 2032"), QDate(2032, 5, 7) },
    };
    const QString path = QStringLiteral("CrossIndustryDocument/Lieferschein/DateTimeString");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.value);
        TZugferdDocument reader;
        reader.OpenFile(writeXml(QStringLiteral("datum.xml"),
            invoiceWith(QStringLiteral("<rsm:Lieferschein><udt:DateTimeString format=\"%1\">%2"
                                       "</udt:DateTimeString></rsm:Lieferschein>")
                            .arg(QString::fromUtf8(c.format), QString::fromUtf8(c.value)))));
        const QStringList expected { path + u'=' + QString::fromUtf8(c.value),
            path + QStringLiteral("/ixaAsString=") + c.text,
            path + QStringLiteral("/ixaAsDate=") + c.date.toString(QStringLiteral("dd.MM.yyyy")),
            path + QStringLiteral("/ixaDateCode=") + QString::fromUtf8(c.format) };
        EXPECT_EQ(reader.InvoiceTags(), expected);
    }
    EXPECT_TRUE(ui.dialogs().empty());

    // A format attribute holding no text is no format: no date and no message.
    TZugferdDocument reader;
    reader.OpenFile(writeXml(QStringLiteral("datum.xml"),
        invoiceWith(QStringLiteral("<rsm:Lieferschein><udt:DateTimeString format=\"\">20310517"
                                   "</udt:DateTimeString></rsm:Lieferschein>"))));
    EXPECT_EQ(reader.InvoiceTags(), QStringList { path + QStringLiteral("=20310517") });
    EXPECT_TRUE(ui.dialogs().empty());
}

// A value that does not convert shows its message with the element's XML as it stands in the
// file, and the walk goes on; a date without a format is no date and shows nothing. The tag keeps
// the text either way.
TEST_F(ZugferdDocumentTest, BadValuesShowTheirMessageAndTheWalkGoesOn)
{
    const QString amount
        = QStringLiteral("<ram:GrandTotalAmount currencyID=\"EUR\">1,234.56</ram:GrandTotalAmount>");
    const QString date = QStringLiteral("<udt:DateTimeString format=\"102\">20310517</udt:DateTimeString>");
    const QString bad = QStringLiteral("Ungültiges ZUGFeRD-Format\n");
    const struct {
        const char* name;
        const QString& replaced;
        QString element;
        QString text;
        QString message; // empty: none
    } cases[] = {
        { "amount", amount,
            QStringLiteral("<ram:GrandTotalAmount currencyID=\"EUR\">zw\u00f6lf</ram:GrandTotalAmount>"),
            QStringLiteral("zw\u00f6lf"), bad },
        { "two decimal marks", amount,
            QStringLiteral("<ram:GrandTotalAmount>1.234.56</ram:GrandTotalAmount>"),
            QStringLiteral("1.234.56"), bad },
        { "too short", date,
            QStringLiteral("<udt:DateTimeString format=\"102\">2031051</udt:DateTimeString>"),
            QStringLiteral("2031051"), bad },
        { "not numeric", date, QStringLiteral("<udt:DateTimeString format='610'>2031-5</udt:DateTimeString>"),
            QStringLiteral("2031-5"), bad },
        { "no such day", date,
            QStringLiteral("<udt:DateTimeString format=\"102\">20310231</udt:DateTimeString>"),
            QStringLiteral("20310231"), bad },
        { "no such week", date,
            QStringLiteral("<udt:DateTimeString format=\"616\">202153</udt:DateTimeString>"),
            QStringLiteral("202153"), bad },
        { "unknown code", date,
            QStringLiteral("<udt:DateTimeString format=\"203\">20310517</udt:DateTimeString>"),
            QStringLiteral("20310517"), QStringLiteral("Ungültiges Datumsformat \"20310517\"\n") },
        { "no format", date, QStringLiteral("<udt:DateTimeString>20310517</udt:DateTimeString>"),
            QStringLiteral("20310517"), QString() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString xml = kInvoice;
        xml.replace(c.replaced, c.element);
        const std::size_t shown = ui.dialogs().size();
        if (!c.message.isEmpty())
            ui.answer(mrOk);
        TZugferdDocument reader;
        reader.OpenFile(writeXml(QStringLiteral("rechnung.xml"), xml));
        const std::vector<TaskDialogRequest> dialogs(
            ui.dialogs().begin() + qsizetype(shown), ui.dialogs().end());
        if (c.message.isEmpty()) {
            EXPECT_TRUE(dialogs.empty());
        } else {
            ASSERT_EQ(dialogs.size(), 1u);
            EXPECT_EQ(dialogs.at(0).text, c.message + c.element);
            EXPECT_EQ(dialogs.at(0).type, TMsgDlgType::mtError);
        }
        const bool isAmount = &c.replaced == &amount;
        EXPECT_EQ(reader.Bruttosumme() == -1.0, isAmount);
        EXPECT_EQ(reader.RechnungsDatum().isValid(), isAmount);
        EXPECT_EQ(reader.FaelligkeitsDatum(), QDate(2031, 5, 31));
        EXPECT_EQ(reader.Waehrung(), QStringLiteral("EUR"));
        EXPECT_EQ(reader.InvoiceTags().size(), 23);
        const QString path = isAmount
            ? QStringLiteral("CrossIndustryDocument/SpecifiedSupplyChainTradeTransaction/"
                             "ApplicableSupplyChainTradeSettlement/"
                             "SpecifiedTradeSettlementMonetarySummation/GrandTotalAmount")
            : kHeader + QStringLiteral("IssueDateTime/DateTimeString");
        EXPECT_EQ(tag(reader, path), c.text);
    }
}

// On a worker thread the messages go to the error log instead of a dialog.
TEST_F(ZugferdDocumentTest, MessagesOfAWorkerGoToTheErrorLog)
{
    QString xml = kInvoice;
    xml.replace(QStringLiteral("1,234.56"), QStringLiteral("viel"));
    xml.replace(QStringLiteral("format=\"102\">20310531"), QStringLiteral("format=\"1\">20310531"));
    const QString file = writeXml(QStringLiteral("rechnung.xml"), xml);
    TZugferdDocument reader;
    std::thread worker([&] { reader.OpenFile(file); });
    worker.join();
    EXPECT_TRUE(ui.dialogs().empty());
    EXPECT_EQ(ui.errorLogLines(),
        (QStringList { QStringLiteral("Ungültiges Datumsformat \"20310531\"\n"
                                      "<udt:DateTimeString format=\"1\">20310531</udt:DateTimeString>"),
            QStringLiteral("Ungültiges ZUGFeRD-Format\n"
                           "<ram:GrandTotalAmount currencyID=\"EUR\">viel</ram:GrandTotalAmount>") }));
    EXPECT_EQ(reader.RechnungsNummer(), QStringLiteral("RE-2031-0815"));
}

// One diagnostic line per node with the DOM's names and node types; a document of another root
// fills the tags and these lines, never the typed fields.
TEST_F(ZugferdDocumentTest, DiagnosticLinesAndAnotherRoot)
{
    TZugferdDocument reader;
    reader.OpenFile(writeXml(QStringLiteral("anders.XML"),
        QStringLiteral("<?xml version=\"1.0\"?>\n<!-- davor -->\n<r:Invoice xmlns:r=\"urn:neu\" "
                       "xmlns=\"urn:standard\">\n"
                       "  <r:ID>RE-9</r:ID>\n  <Note><![CDATA[a<b]]></Note>\n  <!-- Notiz -->\n"
                       "  <Mixed>vor<Leer/>nach</Mixed>\n  <?stil breit?>\n</r:Invoice>\n")));
    const QStringList expected {
        QStringLiteral(
            "LocalName=Invoice , Prefix=r , NodeName=r:Invoice , NameSpaceURI=urn:neu , Text= , Type=1"),
        QStringLiteral(
            "\tLocalName=ID , Prefix=r , NodeName=r:ID , NameSpaceURI=urn:neu , Text=RE-9 , Type=1"),
        QStringLiteral("\t\tLocalName= , Prefix= , NodeName=#text , NameSpaceURI= , Text= , Type=3"),
        QStringLiteral(
            "\tLocalName=Note , Prefix= , NodeName=Note , NameSpaceURI=urn:standard , Text=a<b , Type=1"),
        QStringLiteral("\t\tLocalName= , Prefix= , NodeName=#cdata-section , NameSpaceURI= , Text= , Type=4"),
        QStringLiteral("\tLocalName= , Prefix= , NodeName=#comment , NameSpaceURI= , Text= , Type=8"),
        QStringLiteral(
            "\tLocalName=Mixed , Prefix= , NodeName=Mixed , NameSpaceURI=urn:standard , Text= , Type=1"),
        QStringLiteral("\t\tLocalName= , Prefix= , NodeName=#text , NameSpaceURI= , Text= , Type=3"),
        QStringLiteral(
            "\t\tLocalName=Leer , Prefix= , NodeName=Leer , NameSpaceURI=urn:standard , Text= , Type=1"),
        QStringLiteral("\t\tLocalName= , Prefix= , NodeName=#text , NameSpaceURI= , Text= , Type=3"),
        QStringLiteral("\tLocalName= , Prefix= , NodeName=stil , NameSpaceURI= , Text= , Type=7"),
    };
    EXPECT_EQ(reader.TestStrings(), expected);
    EXPECT_EQ(reader.InvoiceTags(),
        (QStringList { QStringLiteral("Invoice/ID=RE-9"), QStringLiteral("Invoice/Note=a<b") }));
    EXPECT_TRUE(reader.RechnungsNummer().isEmpty());
}

// The invoice embedded in a PDF is found by its name without case, extracted to the work folder
// and deleted on close; a PDF without one, a damaged or missing PDF leaves the reader closed.
TEST_F(ZugferdDocumentTest, InvoiceEmbeddedInAPdf)
{
    const QString extracted = work() + QStringLiteral("ZUGFeRD-invoice.xml");
    const struct {
        const char* name;
        std::vector<test::PdfAttachment> attachments;
        bool opened;
    } cases[] = {
        { "lower case",
            { { QStringLiteral("notiz.txt"), "Notiz" },
                { QStringLiteral("zugferd-invoice.xml"), kInvoice.toUtf8() } },
            true },
        { "exact", { { QStringLiteral("ZUGFeRD-invoice.xml"), kInvoice.toUtf8() } }, true },
        { "other name", { { QStringLiteral("rechnung.xml"), kInvoice.toUtf8() } }, false },
        { "none", {}, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString pdf = writeInvoicePdf(QStringLiteral("rechnung.PDF"), c.attachments);
        {
            TZugferdDocument reader;
            reader.OpenFile(pdf);
            EXPECT_EQ(reader.ZugferdFileOpened(), c.opened);
            EXPECT_EQ(reader.DeleteXmlOnDestroy(), c.opened);
            EXPECT_EQ(QFileInfo::exists(extracted), c.opened);
            if (c.opened) {
                EXPECT_EQ(reader.XMLFileName(), extracted);
                EXPECT_EQ(reader.RechnungsNummer(), QStringLiteral("RE-2031-0815"));
                EXPECT_EQ(reader.GetXML(), kInvoice);
                reader.CloseFile();
                EXPECT_FALSE(QFileInfo::exists(extracted));
                EXPECT_TRUE(reader.RechnungsNummer().isEmpty());
                EXPECT_TRUE(reader.InvoiceTags().isEmpty());
                EXPECT_TRUE(reader.TestStrings().isEmpty());
            } else {
                EXPECT_TRUE(reader.GetDocDescription().isEmpty());
                EXPECT_TRUE(reader.GetXML().isEmpty());
            }
        }
        EXPECT_TRUE(workLeftovers().isEmpty()) << workLeftovers().join(u' ').toStdString();
    }

    for (const QString& unreadable : { makeFile(QStringLiteral("kaputt.pdf"), "%PDF-1.4 kein Inhalt"),
             path(QStringLiteral("fehlt.pdf")) }) {
        TZugferdDocument reader;
        EXPECT_NO_THROW(reader.OpenFile(unreadable));
        EXPECT_FALSE(reader.ZugferdFileOpened());
        EXPECT_EQ(reader.DocZugferdAttachmentCount(), 1);
    }

    // A later call of any kind deletes what an earlier PDF extracted; so does CloseFile, once.
    for (const char* later : { "xml", "pdf without invoice", "refused" }) {
        SCOPED_TRACE(later);
        TZugferdDocument reader;
        reader.OpenFile(writeInvoicePdf(QStringLiteral("rechnung.pdf"),
            { { QStringLiteral("ZUGFeRD-invoice.xml"), kInvoice.toUtf8() } }));
        ASSERT_TRUE(QFileInfo::exists(extracted));
        const std::string kind = later;
        if (kind == "xml")
            reader.OpenFile(writeXml(QStringLiteral("zweite.xml"), kInvoice));
        else if (kind == "refused")
            EXPECT_THROW(reader.OpenFile(makeFile(QStringLiteral("rechnung.txt"), "x")), EZeError);
        else
            reader.OpenFile(writeInvoicePdf(QStringLiteral("leer.pdf"), {}));
        EXPECT_FALSE(QFileInfo::exists(extracted));
        EXPECT_FALSE(reader.DeleteXmlOnDestroy());
    }
    {
        TZugferdDocument reader;
        reader.OpenFile(writeInvoicePdf(QStringLiteral("rechnung.pdf"),
            { { QStringLiteral("ZUGFeRD-invoice.xml"), kInvoice.toUtf8() } }));
        reader.CloseFile();
        EXPECT_FALSE(reader.DeleteXmlOnDestroy());
    }

    // The destructor deletes the extracted file as well.
    {
        TZugferdDocument reader;
        reader.OpenFile(writeInvoicePdf(QStringLiteral("rechnung.pdf"),
            { { QStringLiteral("ZUGFeRD-invoice.xml"), kInvoice.toUtf8() } }));
        ASSERT_TRUE(QFileInfo::exists(extracted));
    }
    EXPECT_FALSE(QFileInfo::exists(extracted));
}

// A second OpenFile counts a second attachment, appends its texts to the first invoice's tags,
// and takes its values for the fields.
TEST_F(ZugferdDocumentTest, OpenFileTwice)
{
    QString second = kInvoice;
    second.replace(QStringLiteral("RE-2031-0815"), QStringLiteral("RE-2031-0816"));
    second.replace(QStringLiteral("1,234.56"), QStringLiteral("99.5"));
    TZugferdDocument reader;
    reader.OpenFile(writeXml(QStringLiteral("erste.xml"), kInvoice));
    const qsizetype lines = reader.TestStrings().size();
    reader.OpenFile(writeInvoicePdf(
        QStringLiteral("zweite.pdf"), { { QStringLiteral("ZUGFeRD-invoice.xml"), second.toUtf8() } }));
    EXPECT_EQ(reader.DocZugferdAttachmentCount(), 2);
    EXPECT_EQ(tag(reader, kHeader + QStringLiteral("ID")), QStringLiteral("RE-2031-0815\nRE-2031-0816"));
    EXPECT_EQ(reader.RechnungsNummer(), QStringLiteral("RE-2031-0816"));
    EXPECT_DOUBLE_EQ(reader.Bruttosumme(), 99.5);
    EXPECT_EQ(reader.InvoiceTags().size(), 23);
    EXPECT_EQ(reader.TestStrings().size(), 2 * lines);
}

TEST_F(ZugferdDocumentTest, FilesThatCanCarryAnInvoice)
{
    for (const char* name : { "a.pdf", "a.ZIP", "post.eml", "b.Msg" })
        EXPECT_TRUE(TZugferdDocument::FileCanHaveZugferdXML(QString::fromUtf8(name))) << name;
    for (const char* name : { "a.xml", "pdf", "a.pdf.txt", "" })
        EXPECT_FALSE(TZugferdDocument::FileCanHaveZugferdXML(QString::fromUtf8(name))) << name;
}

// Any file but a PDF or an XML file is refused; a broken XML raises the parser's message naming
// the file and fills nothing.
TEST_F(ZugferdDocumentTest, RefusedFiles)
{
    TZugferdDocument reader;
    const struct {
        const char* name;
        QString fileName;
        QString start;
        QString end;
    } cases[] = {
        { "text file", writeXml(QStringLiteral("rechnung.txt"), kInvoice), QStringLiteral("Ungültige Datei"),
            QString() },
        { "broken", writeXml(QStringLiteral("kaputt.xml"), kInvoice.left(200)),
            path(QStringLiteral("kaputt.xml")) + QStringLiteral(": XML-Fehler in Zeile "),
            QStringLiteral("Premature end of document.") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            reader.OpenFile(c.fileName);
            ADD_FAILURE() << "no exception";
        } catch (const EZeError& error) {
            EXPECT_TRUE(error.message().startsWith(c.start)) << error.message().toStdString();
            EXPECT_TRUE(error.message().endsWith(c.end)) << error.message().toStdString();
        }
        EXPECT_TRUE(reader.InvoiceTags().isEmpty());
        EXPECT_TRUE(reader.TestStrings().isEmpty());
    }
    EXPECT_EQ(reader.DocZugferdAttachmentCount(), 2);
}

// The text extraction hands the invoice embedded in a PDF to the reader; a broken one is logged
// with the parser's message and the text still comes.
TEST_F(ZugferdDocumentTest, TheConverterHandsItsInvoiceToTheReader)
{
    const struct {
        const char* name;
        QByteArray xml;
        QString number;
        int logLines;
    } cases[] = {
        { "good", kInvoice.toUtf8(), QStringLiteral("RE-2031-0815"), 0 },
        { "broken", "<rsm:CrossIndustryDocument", QString(), 3 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype logged = ui.errorLogLines().size();
        const QString pdf = writeInvoicePdf(
            QStringLiteral("rechnung.pdf"), { { QStringLiteral("ZUGFeRD-invoice.xml"), c.xml } });
        TZugferdDocument reader;
        config.testNewPDF = true;
        auto conv = converter(pdf);
        conv->pZugferdDocument = &reader;
        ASSERT_TRUE(conv->Execute(true, false));
        EXPECT_TRUE(conv->DocumentText().contains(QStringLiteral("Rechnung")));
        EXPECT_EQ(reader.DocZugferdAttachmentCount(), 1);
        EXPECT_EQ(reader.RechnungsNummer(), c.number);
        const QStringList lines = ui.errorLogLines().mid(logged);
        ASSERT_EQ(lines.size(), c.logLines) << lines.join(u'\n').toStdString();
        if (c.logLines > 0) {
            EXPECT_TRUE(lines.at(2).contains(QStringLiteral("XML-Fehler in Zeile 1")))
                << lines.at(2).toStdString();
        }
    }
}

} // namespace
} // namespace zv
