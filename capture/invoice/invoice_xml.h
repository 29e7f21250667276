#pragma once

// The nodes of an invoice XML file as the invoice reader walks them: every node below and with
// the document element, in document order, with what a DOM tells of it (local name, prefix,
// qualified name, namespace URI, node type number, whether an element holds only text) and the
// element's XML as it stands in the file.
//
// The file comes from outside: a document type declaration is refused, so no entity is resolved
// beyond XML's five predefined ones and the character references, and nothing outside the file
// is read. Text that is only white space between elements is dropped, as a DOM that does not keep
// white space drops it; adjacent text pieces form one text node.
//
// Thread rule: any thread; nothing is shared.

#include "foundation/res_text.h"

#include <QString>
#include <QXmlStreamAttributes>
#include <vector>

namespace zv {

ZV_RESTEXT(rsInvoiceXmlError, "%0:s: XML-Fehler in Zeile %1:d, Spalte %2:d: %3:s");
ZV_RESTEXT(rsInvoiceXmlDoctype, "Dokumenttyp-Deklarationen werden nicht gelesen.");
ZV_RESTEXT(rsInvoiceXmlEncoding, "%0:s: Die Kodierung \"%1:s\" kann nicht gelesen werden.");

// The DOM's node type numbers of the nodes the list holds.
enum class TXmlNodeType {
    ntElement = 1,
    ntText = 3,
    ntCData = 4,
    ntProcessingInstr = 7,
    ntComment = 8,
};

struct TInvoiceXmlNode {
    TXmlNodeType type = TXmlNodeType::ntElement;
    int depth = 1; // the document element 1, its children 2, ...
    QString localName; // elements only (prefix dropped)
    QString prefix; // elements only
    QString nodeName; // the qualified name; "#text", "#cdata-section", "#comment", the target
    QString namespaceURI; // elements only
    QString value; // the text of a text, CDATA or comment node, the data of an instruction
    bool isTextElement = false; // an element whose only child is a text or CDATA node
    QString text; // a text element's text
    QXmlStreamAttributes attributes; // an element's attributes
    qsizetype xmlStart = 0; // where an element's XML begins and ends in TInvoiceXml::source
    qsizetype xmlEnd = 0;
};

struct TInvoiceXml {
    QString source; // the file's text, decoded
    std::vector<TInvoiceXmlNode> nodes;

    // The element's XML as it stands in the file, from "<" of its start tag to ">" of its end.
    QString ElementXml(const TInvoiceXmlNode& node) const;
};

// Reads the XML text: decoded by its byte-order mark, else by the encoding its declaration names,
// else as UTF-8. Raises EZeError "<name>: XML-Fehler in Zeile <n>, Spalte <n>: <parser's reason>"
// when it is not well-formed (a document type declaration counts as such, and so do bytes its
// encoding does not have), "<name>: Die Kodierung "<encoding>" kann nicht gelesen werden." when
// the system lacks the encoding.
TInvoiceXml ParseInvoiceXml(const QByteArray& bytes, const QString& name);

// ParseInvoiceXml of the file's content. Raises EZeError "Die Datei "<name>" konnte nicht gelesen
// werden." when it cannot be read.
TInvoiceXml ReadInvoiceXml(const QString& fileName);

} // namespace zv
