#include "capture/invoice/invoice_xml.h"
#include "foundation/ze_error.h"
#include "tests/support/test_files.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zv {
namespace {

// The message ParseInvoiceXml raises, or empty.
QString parseError(const QByteArray& bytes)
{
    try {
        ParseInvoiceXml(bytes, QStringLiteral("probe.xml"));
    } catch (const EZeError& error) {
        return error.message();
    }
    return {};
}

// Every node below and with the document element in document order, with its names, depth, text
// and its XML as the file has it; white space between elements is no node, adjacent text is one.
TEST(InvoiceXml, NodesInDocumentOrder)
{
    const TInvoiceXml xml = ParseInvoiceXml("<?xml version=\"1.0\"?>\n<!-- davor -->\n"
                                            "<r:Wurzel xmlns:r=\"urn:wurzel\" xmlns=\"urn:standard\">\n"
                                            "  <r:Menge einheit='St&#252;ck'>3 &amp; 4</r:Menge>\n"
                                            "  <Leer/>\n"
                                            "  <Gemischt>vor<?stil breit?>nach<![CDATA[<roh>]]></Gemischt>\n"
                                            "</r:Wurzel>\n",
        QStringLiteral("probe.xml"));
    const struct {
        TXmlNodeType type;
        int depth;
        const char* localName;
        const char* prefix;
        const char* nodeName;
        const char* namespaceURI;
        const char* value;
        bool isTextElement;
        const char* text;
        const char* elementXml;
    } expected[] = {
        { TXmlNodeType::ntElement, 1, "Wurzel", "r", "r:Wurzel", "urn:wurzel", "", false, "", nullptr },
        { TXmlNodeType::ntElement, 2, "Menge", "r", "r:Menge", "urn:wurzel", "", true, "3 & 4",
            "<r:Menge einheit='St&#252;ck'>3 &amp; 4</r:Menge>" },
        { TXmlNodeType::ntText, 3, "", "", "#text", "", "3 & 4", false, "", nullptr },
        { TXmlNodeType::ntElement, 2, "Leer", "", "Leer", "urn:standard", "", false, "", "<Leer/>" },
        { TXmlNodeType::ntElement, 2, "Gemischt", "", "Gemischt", "urn:standard", "", false, "",
            "<Gemischt>vor<?stil breit?>nach<![CDATA[<roh>]]></Gemischt>" },
        { TXmlNodeType::ntText, 3, "", "", "#text", "", "vor", false, "", nullptr },
        { TXmlNodeType::ntProcessingInstr, 3, "", "", "stil", "", "breit", false, "", nullptr },
        { TXmlNodeType::ntText, 3, "", "", "#text", "", "nach", false, "", nullptr },
        { TXmlNodeType::ntCData, 3, "", "", "#cdata-section", "", "<roh>", false, "", nullptr },
    };
    ASSERT_EQ(xml.nodes.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const TInvoiceXmlNode& node = xml.nodes.at(i);
        const auto& e = expected[i];
        EXPECT_EQ(node.type, e.type);
        EXPECT_EQ(node.depth, e.depth);
        EXPECT_EQ(node.localName, QString::fromUtf8(e.localName));
        EXPECT_EQ(node.prefix, QString::fromUtf8(e.prefix));
        EXPECT_EQ(node.nodeName, QString::fromUtf8(e.nodeName));
        EXPECT_EQ(node.namespaceURI, QString::fromUtf8(e.namespaceURI));
        EXPECT_EQ(node.value, QString::fromUtf8(e.value));
        EXPECT_EQ(node.isTextElement, e.isTextElement);
        EXPECT_EQ(node.text, QString::fromUtf8(e.text));
        if (e.elementXml) {
            EXPECT_EQ(xml.ElementXml(node), QString::fromUtf8(e.elementXml));
        }
    }
    EXPECT_EQ(xml.nodes.at(1).attributes.value(QStringLiteral("einheit")), QStringLiteral("St\u00fcck"));
    EXPECT_TRUE(xml.ElementXml(xml.nodes.at(0)).startsWith(QStringLiteral("<r:Wurzel xmlns:r=")));
    EXPECT_TRUE(xml.ElementXml(xml.nodes.at(0)).endsWith(QStringLiteral("</Gemischt>\n</r:Wurzel>")));
}

// Broken documents raise the parser's reason with the file and the place. A document type
// declaration is refused before any of its entities is resolved or anything outside the file is
// read.
TEST(InvoiceXml, BrokenDocuments)
{
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("geheim.txt"));
    test::writeBytes(secret, "Kennwort");
    const QString doctype = QStringLiteral("Dokumenttyp-Deklarationen werden nicht gelesen.");
    const struct {
        const char* name;
        QByteArray xml;
        QString reason;
    } cases[] = {
        { "cut off", "<r xmlns=\"urn:r\"><ID>1</ID>", QStringLiteral("Premature end of document.") },
        { "empty", "", QStringLiteral("Premature end of document.") },
        { "internal entity", "<!DOCTYPE r [<!ENTITY e \"Kennwort\">]>\n<r>&e;</r>", doctype },
        { "external entity", "<!DOCTYPE r [<!ENTITY e SYSTEM \"file://" + secret.toUtf8() + "\">]><r>&e;</r>",
            doctype },
        { "external subset", "<!DOCTYPE r SYSTEM \"file://" + secret.toUtf8() + "\"><r/>", doctype },
        { "undeclared entity", "<r>&e;</r>", QStringLiteral("Entity 'e' not declared.") },
        { "undeclared prefix", "<x:r/>", QStringLiteral("Namespace prefix 'x' not declared") },
        { "wrong bytes", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>\xff\xfe</r>", QString() },
        { "unknown encoding", "<?xml version=\"1.0\" encoding=\"keine-kodierung\"?><r/>", QString() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString message = parseError(c.xml);
        EXPECT_TRUE(message.startsWith(QStringLiteral("probe.xml: XML-Fehler in Zeile ")))
            << message.toStdString();
        EXPECT_TRUE(message.endsWith(c.reason)) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("Kennwort")));
    }
    EXPECT_EQ(parseError("<r>\n  <a></b>\n</r>"),
        QStringLiteral("probe.xml: XML-Fehler in Zeile 2, Spalte 9: Opening and ending tag mismatch."));
}

// The bytes are read in the document's own encoding: its byte-order mark, else its declaration,
// else UTF-8; the element's XML is the decoded text.
TEST(InvoiceXml, Encodings)
{
    const QString element = QStringLiteral("<Name art=\"\u00e4\">Gr\u00fc\u00dfe</Name>");
    const QString body = QStringLiteral("<r>") + element + QStringLiteral("</r>");
    const auto utf16 = [](const QString& text) {
        QByteArray bytes("\xff\xfe", 2);
        bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        return bytes;
    };
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        { "Latin-1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + body.toLatin1() },
        { "Windows-1252 declared", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + body.toLatin1() },
        { "UTF-16 with mark", utf16(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>") + body) },
        { "UTF-8 with mark", "\xef\xbb\xbf" + body.toUtf8() },
        { "UTF-8 undeclared", body.toUtf8() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TInvoiceXml xml = ParseInvoiceXml(c.bytes, QStringLiteral("probe.xml"));
        ASSERT_EQ(xml.nodes.size(), 3u);
        EXPECT_EQ(xml.nodes.at(1).text, QStringLiteral("Gr\u00fc\u00dfe"));
        EXPECT_EQ(xml.ElementXml(xml.nodes.at(1)), element);
    }
}

TEST(InvoiceXml, MissingFile)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("fehlt.xml"));
    try {
        ReadInvoiceXml(missing);
        ADD_FAILURE() << "no exception";
    } catch (const EZeError& error) {
        EXPECT_EQ(
            error.message(), QStringLiteral("Die Datei \"%1\" konnte nicht gelesen werden.").arg(missing));
    }
}

} // namespace
} // namespace zv
