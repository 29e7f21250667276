#include "capture/invoice/invoice_xml.h"

#include "foundation/files/file_errors.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <optional>

namespace zv {

namespace {

[[noreturn]] void raiseXmlError(const QString& name, const QXmlStreamReader& reader)
{
    throw EZeError(SafeFormat(LoadResString(rsInvoiceXmlError),
        { QDir::toNativeSeparators(name), reader.lineNumber(), reader.columnNumber(),
            reader.errorString() }));
}

// Reads the next token; a document type declaration ends the reading as an error, since its
// entities and external parts are not to be resolved for a file from outside.
QXmlStreamReader::TokenType nextToken(QXmlStreamReader& reader)
{
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) {
        reader.raiseError(LoadResString(rsInvoiceXmlDoctype));
        return QXmlStreamReader::Invalid;
    }
    return token;
}

// The encoding the parser read the bytes in: by their byte-order mark, else the declaration's,
// else UTF-8.
QStringDecoder decoderFor(const QByteArray& bytes, const QString& declared)
{
    if (const std::optional<QStringConverter::Encoding> byMark
        = QStringConverter::encodingForData(bytes, u'<'))
        return QStringDecoder(*byMark);
    if (declared.isEmpty())
        return QStringDecoder(QStringConverter::Utf8);
    return QStringDecoder(declared.toLatin1().constData());
}

// One element whose end tag is still to come.
struct OpenElement {
    std::size_t index;
    int children = 0;
    std::optional<std::size_t> textChild; // its first child, when that is text or CDATA
};

class NodeListBuilder {
public:
    explicit NodeListBuilder(TInvoiceXml& xml)
        : m_xml(xml)
    {
    }

    void startElement(const QXmlStreamReader& reader)
    {
        flushText();
        TInvoiceXmlNode node;
        node.localName = reader.name().toString();
        node.prefix = reader.prefix().toString();
        node.nodeName = reader.qualifiedName().toString();
        node.namespaceURI = reader.namespaceUri().toString();
        node.attributes = reader.attributes();
        // The reader stands behind the start tag; no "<" can stand inside it.
        node.xmlStart = m_xml.source.lastIndexOf(u'<', reader.characterOffset() - 1);
        m_open.push_back(OpenElement { add(std::move(node), TXmlNodeType::ntElement), 0, std::nullopt });
    }

    void endElement(const QXmlStreamReader& reader)
    {
        flushText();
        const OpenElement element = m_open.back();
        m_open.pop_back();
        TInvoiceXmlNode& node = m_xml.nodes[element.index];
        node.xmlEnd = reader.characterOffset();
        if (element.children == 1 && element.textChild) {
            node.isTextElement = true;
            node.text = m_xml.nodes[*element.textChild].value;
        }
    }

    void characters(const QXmlStreamReader& reader)
    {
        if (m_open.empty())
            return;
        if (reader.isCDATA()) {
            flushText();
            addLeaf(TXmlNodeType::ntCData, QStringLiteral("#cdata-section"), reader.text().toString());
            return;
        }
        m_text += reader.text();
        m_textIsWhitespace = m_textIsWhitespace && reader.isWhitespace();
    }

    void comment(const QXmlStreamReader& reader)
    {
        if (m_open.empty())
            return;
        flushText();
        addLeaf(TXmlNodeType::ntComment, QStringLiteral("#comment"), reader.text().toString());
    }

    void processingInstruction(const QXmlStreamReader& reader)
    {
        if (m_open.empty())
            return;
        flushText();
        addLeaf(TXmlNodeType::ntProcessingInstr, reader.processingInstructionTarget().toString(),
            reader.processingInstructionData().toString());
    }

private:
    std::size_t add(TInvoiceXmlNode node, TXmlNodeType type)
    {
        node.type = type;
        node.depth = int(m_open.size()) + 1;
        const std::size_t index = m_xml.nodes.size();
        if (!m_open.empty()) {
            OpenElement& parent = m_open.back();
            if (++parent.children == 1 && (type == TXmlNodeType::ntText || type == TXmlNodeType::ntCData))
                parent.textChild = index;
        }
        m_xml.nodes.push_back(std::move(node));
        return index;
    }

    void addLeaf(TXmlNodeType type, const QString& nodeName, const QString& value)
    {
        TInvoiceXmlNode node;
        node.nodeName = nodeName;
        node.value = value;
        add(std::move(node), type);
    }

    void flushText()
    {
        if (!m_text.isEmpty() && !m_textIsWhitespace)
            addLeaf(TXmlNodeType::ntText, QStringLiteral("#text"), m_text);
        m_text.clear();
        m_textIsWhitespace = true;
    }

    TInvoiceXml& m_xml;
    std::vector<OpenElement> m_open;
    QString m_text; // text read since the last node
    bool m_textIsWhitespace = true;
};

} // namespace

QString TInvoiceXml::ElementXml(const TInvoiceXmlNode& node) const
{
    return source.mid(node.xmlStart, node.xmlEnd - node.xmlStart);
}

TInvoiceXml ParseInvoiceXml(const QByteArray& bytes, const QString& name)
{
    // The first reading takes the bytes themselves, so that the parser finds a byte that its
    // encoding lacks and says where it stands. The second reads the decoded text, whose offsets
    // give each element's XML.
    QString declared;
    {
        QXmlStreamReader reader(bytes);
        while (!reader.atEnd()) {
            if (nextToken(reader) == QXmlStreamReader::StartDocument)
                declared = reader.documentEncoding().toString();
        }
        if (reader.hasError())
            raiseXmlError(name, reader);
    }

    QStringDecoder decoder = decoderFor(bytes, declared);
    TInvoiceXml xml;
    if (decoder.isValid())
        xml.source = decoder.decode(bytes);
    if (!decoder.isValid() || decoder.hasError())
        throw EZeError(
            SafeFormat(LoadResString(rsInvoiceXmlEncoding), { QDir::toNativeSeparators(name), declared }));

    QXmlStreamReader reader(xml.source);
    NodeListBuilder builder(xml);
    while (!reader.atEnd()) {
        switch (nextToken(reader)) {
        case QXmlStreamReader::StartElement:
            builder.startElement(reader);
            break;
        case QXmlStreamReader::EndElement:
            builder.endElement(reader);
            break;
        case QXmlStreamReader::Characters:
            builder.characters(reader);
            break;
        case QXmlStreamReader::Comment:
            builder.comment(reader);
            break;
        case QXmlStreamReader::ProcessingInstruction:
            builder.processingInstruction(reader);
            break;
        case QXmlStreamReader::NoToken:
        case QXmlStreamReader::Invalid:
        case QXmlStreamReader::StartDocument:
        case QXmlStreamReader::EndDocument:
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            break;
        }
    }
    if (reader.hasError())
        raiseXmlError(name, reader);
    return xml;
}

TInvoiceXml ReadInvoiceXml(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        raiseFileError(sFileNotReadable, fileName);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        raiseFileError(sFileNotReadable, fileName);
    return ParseInvoiceXml(bytes, fileName);
}

} // namespace zv
