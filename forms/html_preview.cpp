/*
 * Decodes HTML, unpacks web archives into a page and its parts, and shows pages in a text browser
 * that answers resource requests by the page's origin. ReadMhtPage collects the parts under
 * several keys, and ShowMhtPage keeps them for loadResource to look up. The Show methods clear the
 * previous page first and set the new state before handing over the text, because the document may
 * ask for resources as soon as it has its HTML. A request that cannot be met is recorded and
 * answered with an empty value.
 */
#include "forms/html_preview.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStringDecoder>

// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

#include "foundation/files/text_encoding.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/menu_layout.h"
#include "foundation/web_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// The largest file a local page may show beside it.
constexpr qint64 kMaxLocalResource = 32 * 1024 * 1024;

// The answer to a resource that is refused: an empty value of its kind. A null answer would let
// the document try to load the name itself, from the file system.
QVariant refusedResource(int type)
{
    // Each branch gives a valid QVariant, even though the image, string or byte array in it is
    // empty.
    switch (type) {
    case QTextDocument::ImageResource:
        return QImage();
    case QTextDocument::HtmlResource:
    case QTextDocument::StyleSheetResource:
    case QTextDocument::MarkdownResource:
        return QString();
    default:
        return QByteArray();
    }
}

// A GObject released when it goes out of scope.
template <typename T>
struct GRef {
    T* ptr;
    explicit GRef(T* p)
        : ptr(p)
    {
    }
    ~GRef()
    {
        // The pointer may be null, as when the parser returns no message.
        if (ptr)
            g_object_unref(ptr);
    }
    // A copy would release the same reference a second time.
    GRef(const GRef&) = delete;
    GRef& operator=(const GRef&) = delete;
};

QByteArray partBytes(GMimePart* part)
{
    GMimeDataWrapper* wrapper = g_mime_part_get_content(part);
    if (!wrapper)
        return {};
    GRef<GMimeStream> out(g_mime_stream_mem_new());
    // Writing through the wrapper undoes the transfer encoding, so base64 parts arrive as their
    // real bytes.
    g_mime_data_wrapper_write_to_stream(wrapper, out.ptr);
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.ptr));
    // The bytes are copied because the array belongs to the stream, which `out` releases on
    // return.
    return QByteArray(reinterpret_cast<const char*>(bytes->data), qsizetype(bytes->len));
}

// "img/Logo.PNG?v=2" gives "logo.png": path() drops the query. Without a slash lastIndexOf gives
// -1, so the whole path is taken.
QString lastSegment(const QString& location)
{
    const QString path = QUrl(location).path();
    return path.mid(path.lastIndexOf(u'/') + 1).toLower();
}

struct Collect {
    TMhtPage page;
    bool haveHtml = false;
};

// Called by GMime for each object of the message, with the Collect passed as `data`. Multipart
// containers are skipped, as they have no content of their own.
void collectPart(GMimeObject*, GMimeObject* object, gpointer data)
{
    if (!GMIME_IS_PART(object))
        return;
    auto& collect = *static_cast<Collect*>(data);
    GMimeContentType* type = g_mime_object_get_content_type(object);
    const QByteArray bytes = partBytes(GMIME_PART(object));
    // The first HTML part becomes the page; later ones are stored as resources like other parts.
    if (!collect.haveHtml && type && g_mime_content_type_is_type(type, "text", "html")) {
        collect.haveHtml = true;
        // Without a charset parameter the pointer is null and the byte array empty, so DecodeHtml
        // looks for the encoding in the bytes.
        collect.page.html = DecodeHtml(bytes, QByteArray(g_mime_content_type_get_parameter(type, "charset")));
        if (const char* location = g_mime_object_get_header(object, "Content-Location"))
            collect.page.base = QUrl(QString::fromUtf8(location).trimmed());
        return;
    }
    if (const char* location = g_mime_object_get_header(object, "Content-Location")) {
        const QString text = QString::fromUtf8(location).trimmed();
        collect.page.resources.insert(text, bytes);
        // Parts in different folders with the same file name share this key; the one inserted last
        // keeps it.
        collect.page.resources.insert(lastSegment(text), bytes);
    }
    if (const char* id = g_mime_object_get_content_id(object))
        collect.page.resources.insert(QStringLiteral("cid:") + QString::fromUtf8(id), bytes);
}

}  // namespace

QString DecodeHtml(const QByteArray& bytes, const QByteArray& charset)
{
    // A given charset comes before the one named in the page. A name QStringDecoder does not know
    // falls through to the next steps.
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    if (const auto encoding = QStringConverter::encodingForHtml(bytes))
        return QStringDecoder(*encoding).decode(bytes);
    return DecodeTextFile(bytes);
}

TMhtPage ReadMhtPage(const QString& fileName)
{
    const auto unreadable = [&] { return EZeError(SafeFormat(LoadResString(rsFileReadError), {fileName})); };
    // GMime must be initialised before the first stream or parser is made.
    InitMimeLibrary();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw unreadable();
    const QByteArray bytes = file.readAll();
    GRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size())));
    GRef<GMimeParser> parser(g_mime_parser_new_with_stream(stream.ptr));
    GRef<GMimeMessage> message(g_mime_parser_construct_message(parser.ptr, nullptr));
    if (!message.ptr)
        throw unreadable();
    Collect collect;
    g_mime_message_foreach(message.ptr, collectPart, &collect);
    if (!collect.haveHtml)
        throw unreadable();
    // A member is not moved implicitly on return; std::move spares copying the text and the
    // resource table.
    return std::move(collect.page);
}

THtmlPreview::THtmlPreview(QWidget* parent)
    : QTextBrowser(parent)
{
    // Links are not followed inside the preview, and nothing outside is opened from it.
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

void THtmlPreview::ShowLocalPage(const QString& html, const QString& fileName)
{
    ClearPage();
    m_source = Source::Local;
    const QFileInfo page(fileName);
    // canonicalPath() is empty when the folder does not exist; loadResource then refuses all
    // files.
    m_localFolder = page.canonicalPath();
    // The slash makes the later prefix test end at a folder boundary: "/a/page/" does not match
    // "/a/page2/x.png".
    if (!m_localFolder.isEmpty() && !m_localFolder.endsWith(u'/'))
        m_localFolder += u'/';
    // The base is the page file itself, so relative names resolve against its folder.
    document()->setBaseUrl(QUrl::fromLocalFile(page.absoluteFilePath()));
    setHtml(html);
}

void THtmlPreview::ShowPlainText(const QString& text)
{
    ClearPage();
    m_source = Source::Local;
    setPlainText(text);
}

void THtmlPreview::ShowMhtPage(const TMhtPage& page)
{
    ClearPage();
    m_source = Source::Mht;
    // The page is copied, since requests may come after the caller's object is gone.
    m_mht = page;
    document()->setBaseUrl(page.base);
    setHtml(page.html);
}

void THtmlPreview::ShowWebPage(const QString& html, const QUrl& address)
{
    ClearPage();
    m_source = Source::Web;
    document()->setBaseUrl(address);
    setHtml(html);
}

void THtmlPreview::ClearPage()
{
    m_source = Source::None;
    m_localFolder.clear();
    m_mht = {};
    m_refused.clear();
    clear();
    document()->setBaseUrl({});
}

QVariant THtmlPreview::loadResource(int type, const QUrl& name)
{
    // A "data:" address holds its content itself; the document decodes it.
    if (name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0)
        return {};
    switch (m_source) {
    case Source::Local: {
        // Only regular files in the page's folder or below it, and not too large ones.
        const QUrl url = name.isRelative() ? document()->baseUrl().resolved(name) : name;
        if (url.isLocalFile() && !m_localFolder.isEmpty()) {
            // The canonical path has symbolic links and ".." resolved, so the prefix test sees the
            // real location: "../x.png" asked from "/a/page/" becomes "/a/x.png" and is refused.
            const QFileInfo info(url.toLocalFile());
            const QString canonical = info.canonicalFilePath();
            if (info.isFile() && canonical.startsWith(m_localFolder) && info.size() <= kMaxLocalResource) {
                QFile file(canonical);
                // The read is bounded as well, since the file may have grown after the size check.
                // A file that does not open goes on to the refusal below.
                if (file.open(QIODevice::ReadOnly))
                    return file.read(kMaxLocalResource);
            }
        }
        break;
    }
    case Source::Mht: {
        const QString resolved = m_mht.base.resolved(name).toString();
        // Tried in order: the name as asked for, the name resolved against the page's base, then
        // its last segment. A part stored as "img/Logo.PNG" is thus found for "Logo.PNG" through
        // "logo.png".
        for (const QString& key : {name.toString(), resolved, lastSegment(name.toString())}) {
            const auto found = m_mht.resources.constFind(key);
            if (found != m_mht.resources.constEnd())
                return *found;
        }
        break;
    }
    case Source::Web:
    case Source::None:
        break;
    }
    // The document may ask for the same address repeatedly; the list keeps it once.
    if (!m_refused.contains(name))
        m_refused.append(name);
    return refusedResource(type);
}

}  // namespace zv
