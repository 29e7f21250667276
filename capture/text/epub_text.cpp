// The e-book kind of TFileConverter: the summary of an EPUB file's package document and the
// body text of the documents of its reading order.

#include <mutex>

#include <QDir>
#include <QHash>
#include <QUrl>
#include <QXmlStreamReader>

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include "capture/text/converter_state.h"
#include "capture/text/package_text.h"
#include "foundation/res_text.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

ZV_RESTEXT(rsEpubPartMissing, "Das E-Book enthält \"%s\" nicht.");
ZV_RESTEXT(rsEpubNoPackageDocument, "Das E-Book nennt kein Paketdokument.");

const QString kCrLf = QStringLiteral("\r\n");
const QString kContainer = QStringLiteral("META-INF/container.xml");
const QString kDublinCore = QStringLiteral("http://purl.org/dc/elements/1.1/");

// The summary entries in the order they are written, each with the part of the package
// document it comes from.
enum class TSummary { AppName, Author, Comments, Keywords, LastAuthor, Subject, Title, Category, PresentationTarget, Company };
constexpr int kSummaryCount = int(TSummary::Company) + 1;

struct TDublinCoreEntry {
    const char* element;
    TSummary entry;
};
constexpr TDublinCoreEntry kDublinCoreEntries[] = {
    {"creator", TSummary::Author},    {"description", TSummary::Comments}, {"contributor", TSummary::LastAuthor},
    {"subject", TSummary::Subject},   {"title", TSummary::Title},          {"type", TSummary::Category},
    {"publisher", TSummary::Company},
};

struct TPackageDocument {
    QStringList summary[kSummaryCount];
    QHash<QString, QString> manifest;  // id -> entry name in the package
    QStringList spine;                 // entry names in reading order
};

QByteArray readEntry(TConverterState& converter, const TZipPackage& package, const QString& name)
{
    const qsizetype index = package.IndexOf(name);
    QByteArray bytes;
    if (index < 0 || !ReadPackageEntry(converter, package, index, bytes))
        throw EZeError(SafeFormat(LoadResString(rsEpubPartMissing), {name}));
    return bytes;
}

// The package document named by the container.
QString packageDocumentName(const QByteArray& container)
{
    QXmlStreamReader xml(container);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("rootfile"))
            continue;
        const QString path = xml.attributes().value(QLatin1String("full-path")).toString();
        if (!path.isEmpty())
            return path;
    }
    throw EZeError(LoadResString(rsEpubNoPackageDocument));
}

// An entry name from a reference in the package document: relative to its folder, percent
// escapes decoded, a fragment left out.
QString entryNameOf(const QString& folder, const QString& href)
{
    const QString path = QUrl::fromPercentEncoding(href.section(u'#', 0, 0).toUtf8());
    return QDir::cleanPath(folder.isEmpty() ? path : folder + u'/' + path);
}

TPackageDocument readPackageDocument(const QByteArray& bytes, const QString& name)
{
    const QString folder = name.contains(u'/') ? name.section(u'/', 0, -2) : QString();
    TPackageDocument document;
    QStringList spineIds;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == QLatin1String("item")) {
            document.manifest.insert(attributes.value(QLatin1String("id")).toString(),
                                     entryNameOf(folder, attributes.value(QLatin1String("href")).toString()));
        } else if (xml.name() == QLatin1String("itemref")) {
            spineIds << attributes.value(QLatin1String("idref")).toString();
        } else if (xml.name() == QLatin1String("meta")) {
            const QString metaName = attributes.value(QLatin1String("name")).toString().toLower();
            const QString content = TrimLowCharacters(attributes.value(QLatin1String("content")).toString());
            if (content.isEmpty())
                continue;
            if (metaName == QLatin1String("generator"))
                document.summary[int(TSummary::AppName)] << content;
            else if (metaName == QLatin1String("keywords"))
                document.summary[int(TSummary::Keywords)] << content;
        } else if (xml.namespaceUri() == kDublinCore) {
            for (const TDublinCoreEntry& entry : kDublinCoreEntries) {
                if (xml.name() != QLatin1String(entry.element))
                    continue;
                const QString value = TrimLowCharacters(xml.readElementText(QXmlStreamReader::IncludeChildElements));
                if (!value.isEmpty())
                    document.summary[int(entry.entry)] << value;
                break;
            }
        }
    }
    if (xml.hasError())
        throw EZeError(SafeFormat(LoadResString(rsPackageEntryNotReadable), {name, xml.errorString()}));
    for (const QString& id : spineIds) {
        const QString entry = document.manifest.value(id);
        if (!entry.isEmpty())
            document.spine << entry;
    }
    return document;
}

// ---------------------------------------------------------------- body text

struct XmlDocDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

bool nameIs(const xmlNode* node, const char* name)
{
    return xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

bool isBlock(const xmlNode* node)
{
    static const char* const kBlocks[] = {"address", "article", "aside", "blockquote", "caption", "dd", "div",
                                          "dl", "dt", "figcaption", "figure", "footer", "h1", "h2", "h3", "h4",
                                          "h5", "h6", "header", "hr", "li", "main", "nav", "ol", "p", "pre",
                                          "section", "table", "tr", "ul"};
    for (const char* block : kBlocks) {
        if (nameIs(node, block))
            return true;
    }
    return false;
}

// The text as it reads: blanks and line ends inside the text make one blank, each block ends its
// line, a line break element ends one also when it is empty.
class TBodyText {
public:
    void walk(const xmlNode* node)
    {
        for (; node; node = node->next) {
            if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
                addText(QString::fromUtf8(reinterpret_cast<const char*>(node->content)));
                continue;
            }
            if (node->type != XML_ELEMENT_NODE || nameIs(node, "script") || nameIs(node, "style"))
                continue;
            if (nameIs(node, "br")) {
                endLine(true);
                continue;
            }
            const bool block = isBlock(node);
            if (block)
                endLine(false);
            walk(node->children);
            if (block)
                endLine(false);
            else if (nameIs(node, "td") || nameIs(node, "th"))
                m_blank = !m_line.isEmpty();
        }
    }

    QString take()
    {
        endLine(false);
        return std::move(m_text);
    }

private:
    void addText(const QString& text)
    {
        for (const QChar c : text) {
            if (c.isSpace()) {
                m_blank = !m_line.isEmpty();
                continue;
            }
            if (m_blank)
                m_line += u' ';
            m_blank = false;
            m_line += c;
        }
    }

    void endLine(bool evenEmpty)
    {
        if (evenEmpty || !m_line.isEmpty())
            m_text += m_line + kCrLf;
        m_line.clear();
        m_blank = false;
    }

    QString m_text;
    QString m_line;
    bool m_blank = false;
};

const xmlNode* findElement(const xmlNode* node, const char* name)
{
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (nameIs(node, name))
            return node;
        if (const xmlNode* found = findElement(node->children, name))
            return found;
    }
    return nullptr;
}

// The body text of a content document (XHTML, read as HTML so that its named entities are known;
// nothing is loaded from outside).
QString bodyText(const QByteArray& bytes)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { xmlInitParser(); });
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    const std::unique_ptr<xmlDoc, XmlDocDeleter> doc(
        htmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, utf16 ? nullptr : "UTF-8",
                       HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET));
    if (!doc)
        return {};
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    const xmlNode* body = findElement(root, "body");
    TBodyText text;
    text.walk(body ? body->children : root);
    return text.take();
}

}  // namespace

bool TConverterState::ConvertEPubToTxt()
{
    FDocumentText.clear();
    try {
        const TZipPackage package(FSrcFile);
        const QString name = packageDocumentName(readEntry(*this, package, kContainer));
        const TPackageDocument document = readPackageDocument(readEntry(*this, package, name), name);
        StepProgress(100);
        StepProgress(100);
        QString text;
        for (const QStringList& values : document.summary)
            text += values.join(QStringLiteral("; ")) + kCrLf;
        for (const QString& entry : document.spine) {
            const qsizetype index = package.IndexOf(entry);
            QByteArray bytes;
            if (index < 0)
                continue;
            if (!ReadPackageEntry(*this, package, index, bytes))
                break;
            text += bodyText(bytes);
        }
        FDocumentText = text;
        StepProgress(100);
        return true;
    } catch (const std::exception&) {
        WriteErrorLog(QStringLiteral("Exception in TFileConverter.ConvertEPubToTxt, File=") + FSrcFile);
        return false;
    }
}

}  // namespace zv
