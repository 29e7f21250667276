#include "foundation/web_helpers.h"

// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <vector>

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QUdpSocket>
#include <QUrl>
#include <QXmlStreamReader>
#include <QtEndian>

#include "foundation/addresses.h"
#include "foundation/comma_text.h"
#include "foundation/download_status_callback.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/files/text_encoding.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

// The proxy the desktop's settings name (the proxy variables).
class SystemProxies : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override { return systemProxyForQuery(query); }
};

}  // namespace

void UseSystemProxies(QNetworkAccessManager& manager)
{
    manager.setProxyFactory(new SystemProxies);
}

qint32 LastDownloadResult = 0;
QDateTime LastSntpDateTime;

namespace {

ZV_RESTEXT(rsAddressNotDownloaded, "Die Adresse \"%s\" wird nicht heruntergeladen.");

constexpr qint64 kCopyPiece = 1024 * 1024;
constexpr int kTransferTimeoutMs = 60000;
constexpr int kSntpTimeoutMs = 3000;

QString lineBreak()
{
    return QStringLiteral("\n");
}

bool isWebScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// Copies the whole device onto another in pieces; false when a write fails.
bool copyDevice(QIODevice& from, QIODevice& to)
{
    for (;;) {
        const QByteArray piece = from.read(kCopyPiece);
        if (piece.isEmpty())
            return from.atEnd();
        if (to.write(piece) != piece.size())
            return false;
    }
}


struct FetchResult {
    qint32 code = kDownloadFailure;  // 0, an HTTP status or kDownloadFailure
    QByteArray contentType;
};

// Fetches a web address onto `out`. Redirects are followed only to http or https and never
// from https down to http.
FetchResult fetchWeb(const QUrl& url, QIODevice& out, TDownloadStatusCallback* callback, const QByteArray& agent = {})
{
    QNetworkAccessManager manager;
    UseSystemProxies(manager);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(kTransferTimeoutMs);
    if (!agent.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, agent);

    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QEventLoop loop;
    bool failed = false;
    QUrl current = url;

    QObject::connect(reply.get(), &QNetworkReply::redirected, &loop, [&](const QUrl& target) {
        const QUrl next = current.resolved(target);
        if (!IsAllowedRedirect(current, next)) {
            failed = true;
            reply->abort();
            return;
        }
        current = next;
        emit reply->redirectAllowed();
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        const QByteArray data = reply->readAll();
        if (out.write(data) != data.size()) {
            failed = true;
            reply->abort();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
        if (callback && !failed
            && !callback->OnProgress(received, qMax<qint64>(total, 0), BINDSTATUS_DOWNLOADINGDATA, QString())) {
            failed = true;
            reply->abort();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    FetchResult result;
    const QByteArray rest = reply->readAll();
    if (!failed && out.write(rest) != rest.size())
        failed = true;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    if (failed)
        return result;
    if (reply->error() == QNetworkReply::NoError) {
        const int code = status.toInt();
        // A redirect that was not followed ends here without a body worth keeping.
        result.code = (code >= 300 && code < 400) ? code : 0;
    } else if (status.isValid() && status.toInt() >= 400) {
        result.code = status.toInt();
    }
    if (result.code == 0 && callback)
        callback->OnProgress(out.size(), out.size(), BINDSTATUS_ENDDOWNLOADDATA, QString());
    return result;
}

// Fetches any address from outside onto `out`: web addresses from the network, existing
// local files copied; anything else is refused with an error-log line.
FetchResult fetchAddress(const QString& address, QIODevice& out, TDownloadStatusCallback* callback)
{
    QString localPath;
    switch (ClassifyAddress(address, &localPath)) {
    case TAddressKind::Web:
        return fetchWeb(QUrl(address.trimmed()), out, callback);
    case TAddressKind::LocalFile: {
        if (QFileInfo(localPath).isDir())
            break;
        QFile file(localPath);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        if (!copyDevice(file, out))
            return {};
        if (callback)
            callback->OnProgress(file.size(), file.size(), BINDSTATUS_ENDDOWNLOADDATA, QString());
        return {0, {}};
    }
    case TAddressKind::Mail:
    case TAddressKind::HelpContext:
    case TAddressKind::Refused:
        break;
    }
    WriteErrorLog(SafeFormat(LoadResString(rsAddressNotDownloaded), {address}));
    return {};
}

[[noreturn]] void raiseDownloadError(qint32 code, const QString& url)
{
    throw EZeError(SafeFormat(LoadResString(rsDownloadError), {code, url}));
}

// Downloads into memory; sets LastDownloadResult and raises on failure.
QByteArray downloadToMemory(const QString& url, QByteArray* contentType = nullptr)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    const FetchResult result = fetchAddress(url, buffer, nullptr);
    LastDownloadResult = result.code;
    if (result.code != 0)
        raiseDownloadError(result.code, url);
    if (contentType)
        *contentType = result.contentType;
    return data;
}

// Text of a downloaded file, in the encoding DetectTextEncoding decides.
QString decodeText(const QByteArray& bytes)
{
    return DecodeTextFile(bytes);
}

// ---------------------------------------------------------------- MHTML

struct XmlDocDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

QString xmlAttr(xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value)
        return {};
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(value)).trimmed();
    xmlFree(value);
    return text;
}

bool nodeIs(xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE
           && xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// Collects the addresses of the page's images, scripts, style sheets and icons.
void collectResources(xmlNode* node, QUrl& base, QStringList& found)
{
    for (xmlNode* n = node; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        QString ref;
        if (nodeIs(n, "base")) {
            const QString href = xmlAttr(n, "href");
            if (!href.isEmpty())
                base = base.resolved(QUrl(href));
        } else if (nodeIs(n, "img") || nodeIs(n, "script")) {
            ref = xmlAttr(n, "src");
        } else if (nodeIs(n, "input") && xmlAttr(n, "type").compare(QLatin1String("image"), Qt::CaseInsensitive) == 0) {
            ref = xmlAttr(n, "src");
        } else if (nodeIs(n, "link")) {
            const QString rel = xmlAttr(n, "rel").toLower();
            if (rel.contains(QLatin1String("stylesheet")) || rel.contains(QLatin1String("icon")))
                ref = xmlAttr(n, "href");
        }
        if (!ref.isEmpty() && !ref.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
            const QUrl resolved = base.resolved(QUrl(ref));
            if (isWebScheme(resolved) && !found.contains(resolved.toString()))
                found << resolved.toString();
        }
        collectResources(n->children, base, found);
    }
}

QStringList pageResources(const QByteArray& html, const QUrl& pageUrl)
{
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
    std::unique_ptr<xmlDoc, XmlDocDeleter> doc(
        htmlReadMemory(html.constData(), int(html.size()), pageUrl.toString().toUtf8().constData(), nullptr, options));
    QStringList found;
    if (!doc)
        return found;
    QUrl base = pageUrl;
    collectResources(xmlDocGetRootElement(doc.get()), base, found);
    return found;
}

template <typename T>
struct GObjectRef {
    T* ptr = nullptr;
    explicit GObjectRef(T* p) : ptr(p) {}
    ~GObjectRef()
    {
        if (ptr)
            g_object_unref(ptr);
    }
    GObjectRef(const GObjectRef&) = delete;
    GObjectRef& operator=(const GObjectRef&) = delete;
};

// A MIME part with the bytes, base64 or quoted-printable, named by its address.
GMimePart* mimePart(const QByteArray& contentType, const QByteArray& data, const QString& location, bool text)
{
    QByteArray type = contentType.isEmpty() ? QByteArray(text ? "text/html" : "application/octet-stream") : contentType;
    GObjectRef<GMimeContentType> ctype(g_mime_content_type_parse(nullptr, type.constData()));
    GMimePart* part = g_mime_part_new_with_type(g_mime_content_type_get_media_type(ctype.ptr),
                                                g_mime_content_type_get_media_subtype(ctype.ptr));
    if (const char* charset = g_mime_content_type_get_parameter(ctype.ptr, "charset"))
        g_mime_object_set_content_type_parameter(GMIME_OBJECT(part), "charset", charset);
    GObjectRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(data.constData(), size_t(data.size())));
    GObjectRef<GMimeDataWrapper> wrapper(
        g_mime_data_wrapper_new_with_stream(stream.ptr, GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, wrapper.ptr);
    g_mime_part_set_content_encoding(part, text ? GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE : GMIME_CONTENT_ENCODING_BASE64);
    g_mime_part_set_content_location(part, location.toUtf8().constData());
    return part;
}

QByteArray buildMhtml(const QString& url, const QByteArray& html, const QByteArray& htmlType)
{
    InitMimeLibrary();
    GObjectRef<GMimeMessage> message(g_mime_message_new(TRUE));
    GObjectRef<GMimeMultipart> related(g_mime_multipart_new_with_subtype("related"));
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(related.ptr), "type", "text/html");
    {
        GObjectRef<GMimePart> root(mimePart(htmlType, html, url, true));
        g_mime_multipart_add(related.ptr, GMIME_OBJECT(root.ptr));
    }
    // A resource that cannot be fetched is left out; the page is still saved.
    for (const QString& resource : pageResources(html, QUrl(url))) {
        QByteArray data;
        QByteArray type;
        try {
            data = downloadToMemory(resource, &type);
        } catch (const EZeError&) {
            continue;
        }
        GObjectRef<GMimePart> part(mimePart(type, data, resource, false));
        g_mime_multipart_add(related.ptr, GMIME_OBJECT(part.ptr));
    }
    g_mime_message_set_subject(message.ptr, url.toUtf8().constData(), "utf-8");
    g_mime_message_set_mime_part(message.ptr, GMIME_OBJECT(related.ptr));

    GObjectRef<GMimeStream> out(g_mime_stream_mem_new());
    if (g_mime_object_write_to_stream(GMIME_OBJECT(message.ptr), nullptr, out.ptr) < 0)
        throw EZeError(QStringLiteral("MIME"));
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.ptr));
    return QByteArray(reinterpret_cast<const char*>(bytes->data), qsizetype(bytes->len));
}

// ---------------------------------------------------------------- RSS

// A small element tree, enough to walk a feed like a document object.
struct XmlElement {
    QString name;
    QString text;
    std::vector<std::unique_ptr<XmlElement>> children;

    XmlElement* child(const QString& childName) const
    {
        for (const auto& c : children)
            if (c->name == childName)
                return c.get();
        return nullptr;
    }
};

// Parses the file; external entities are never resolved. Raises on malformed XML.
std::unique_ptr<XmlElement> parseXmlFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EZeError(file.errorString());
    QXmlStreamReader reader(&file);
    std::unique_ptr<XmlElement> root;
    std::vector<XmlElement*> open;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            auto element = std::make_unique<XmlElement>();
            element->name = reader.name().toString();
            XmlElement* raw = element.get();
            if (open.empty()) {
                if (root)
                    throw EZeError(QStringLiteral("XML"));
                root = std::move(element);
            } else {
                open.back()->children.push_back(std::move(element));
            }
            open.push_back(raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            if (!open.empty())
                open.back()->text += reader.text();
            break;
        default:
            break;
        }
    }
    if (reader.hasError() || !root)
        throw EZeError(reader.errorString());
    return root;
}

QString childText(const XmlElement& item, const QString& name)
{
    const XmlElement* c = item.child(name);
    if (!c)
        throw EZeError(name);
    return c->text.trimmed();
}

// ---------------------------------------------------------------- SNTP

constexpr quint64 kNtpUnixOffset = 2208988800ULL;  // seconds from 1900 to 1970

quint64 toNtp(qint64 msecsSinceEpoch)
{
    const quint64 secs = quint64(msecsSinceEpoch / 1000) + kNtpUnixOffset;
    const quint64 frac = (quint64(msecsSinceEpoch % 1000) << 32) / 1000;
    return (secs << 32) | frac;
}

double ntpToMsecs(quint64 ntp)
{
    const double secs = double(ntp >> 32) - double(kNtpUnixOffset);
    const double frac = double(ntp & 0xFFFFFFFFULL) / 4294967296.0;
    return (secs + frac) * 1000.0;
}

// The server's answer as the local clock's offset in milliseconds; nothing for an answer that
// is not a valid server reply to our request.
std::optional<double> sntpOffset(const QByteArray& answer, quint64 sentStamp, qint64 sentAt, qint64 receivedAt)
{
    if (answer.size() < 48)
        return std::nullopt;
    const auto* data = reinterpret_cast<const uchar*>(answer.constData());
    const int leap = data[0] >> 6;
    const int mode = data[0] & 0x07;
    const int stratum = data[1];
    if (mode != 4 || stratum == 0 || stratum > 15 || leap == 3)
        return std::nullopt;
    const quint64 originate = qFromBigEndian<quint64>(data + 24);
    const quint64 receive = qFromBigEndian<quint64>(data + 32);
    const quint64 transmit = qFromBigEndian<quint64>(data + 40);
    if (originate != sentStamp || transmit == 0 || receive == 0)
        return std::nullopt;
    const double t2 = ntpToMsecs(receive);
    const double t3 = ntpToMsecs(transmit);
    return ((t2 - double(sentAt)) + (t3 - double(receivedAt))) / 2.0;
}

}  // namespace

void InitMimeLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// ---------------------------------------------------------------- downloads

QString DownloadUrlToFile(const QString& url, TDownloadStatusCallback* callback)
{
    QTemporaryFile cache(QDir::tempPath() + QStringLiteral("/zevara-download-XXXXXX"));
    cache.setAutoRemove(true);
    FetchResult result;
    if (cache.open())
        result = fetchAddress(url, cache, callback);
    if (result.code == 0 && !cache.flush())
        result.code = kDownloadFailure;
    LastDownloadResult = result.code;
    if (result.code != 0)
        raiseDownloadError(result.code, url);
    cache.setAutoRemove(false);
    return cache.fileName();
}

void DownloadUrlToStream(const QString& url, QIODevice& stream, TDownloadStatusCallback* callback)
{
    const QString cached = DownloadUrlToFile(url, callback);
    QFile file(cached);
    const bool ok = file.open(QIODevice::ReadOnly) && copyDevice(file, stream);
    file.close();
    QFile::remove(cached);
    if (!ok) {
        LastDownloadResult = kDownloadFailure;
        raiseDownloadError(kDownloadFailure, url);
    }
}

void CopyUrlToFile(const QString& url, const QString& fileName, TDownloadStatusCallback* callback)
{
    const QString cached = DownloadUrlToFile(url, callback);
    if (cached.isEmpty())
        return;
    const QFileInfo target(fileName);
    QDir().mkpath(target.absolutePath());
    if (target.exists())
        ShellDeleteFiles(target.absoluteFilePath(), false, false, true);
    if (MoveFileShowError(cached, target.absoluteFilePath(), true, true))
        return;
    QFile::remove(cached);
    throw EZeError(SafeFormat(LoadResString(rsCopyError), {url}));
}

std::unique_ptr<TMemIniFile> LoadIniFromUrl(const QString& url)
{
    auto ini = std::make_unique<TMemIniFile>(QString());
    const QString text = decodeText(downloadToMemory(url));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    ini->SetStrings(lines);
    return ini;
}

QString OpenUrlWinInet(const QString& url)
{
    const auto cannotOpen = [&] { return EZeError(SafeFormat(LoadResString(rsCannotOpenUrl), {url})); };
    if (ClassifyAddress(url) != TAddressKind::Web)
        throw cannotOpen();
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    const FetchResult result = fetchWeb(QUrl(url.trimmed()), buffer, nullptr, QByteArrayLiteral("Ixa"));
    // An HTTP error answer still has a body to read, as with any page.
    if (result.code == kDownloadFailure)
        throw cannotOpen();
    return QString::fromUtf8(data);
}

// ---------------------------------------------------------------- names and addresses

bool IsAllowedRedirect(const QUrl& from, const QUrl& to)
{
    if (!isWebScheme(to))
        return false;
    return from.scheme().toLower() != QLatin1String("https") || to.scheme().toLower() == QLatin1String("https");
}

QString UrlToPageFileName(const QString& url, bool changeDynamicExt)
{
    QString name = QUrl(url).fileName();
    if (name.isEmpty())
        return QStringLiteral("index.html");
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return name + QStringLiteral(".html");
    if (!changeDynamicExt)
        return name;
    static const char* const dynamicExts[] = {".shtml", ".shtm", ".asp", ".aspx", ".phtm", ".phtml"};
    const QString ext = name.mid(dot).toLower();
    bool dynamic = ext.startsWith(QLatin1String(".php"));
    for (const char* d : dynamicExts)
        dynamic = dynamic || ext == QLatin1String(d);
    return dynamic ? name.left(dot) + QStringLiteral(".html") : name;
}

bool IsHtmlPageUrl(const QString& url)
{
    const QString name = UrlToPageFileName(url, true);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : name.mid(dot);
    return ext == QLatin1String(".htm") || ext == QLatin1String(".html");
}

QString ExtractUrlHost(const QString& url, bool keepScheme)
{
    QString rest = url;
    QString scheme;
    const int sep = rest.indexOf(QLatin1String("://"));
    if (sep >= 0) {
        scheme = rest.left(sep + 3);
        rest.remove(0, sep + 3);
    }
    const int slash = rest.indexOf(QLatin1Char('/'));
    if (slash >= 0)
        rest.truncate(slash);
    return keepScheme ? scheme + rest : rest;
}

void SaveWebPageAsMht(const QString& url, const QString& fileName)
{
    // The page and its resources are no download of their own: the last result stays.
    struct KeepResult {
        qint32 value = LastDownloadResult;
        ~KeepResult() { LastDownloadResult = value; }
    } keep;
    try {
        QByteArray htmlType;
        const QByteArray html = downloadToMemory(url, &htmlType);
        const QByteArray mhtml = buildMhtml(url, html, htmlType);
        if (QFileInfo::exists(fileName))
            throw EZeError(SafeFormat(LoadResString(rsFileAlreadyExists), {fileName}));
        QSaveFile file(fileName);
        if (!file.open(QIODevice::WriteOnly) || file.write(mhtml) != mhtml.size() || !file.commit())
            throw EZeError(file.errorString());
    } catch (const EZeError& e) {
        throw EZeError(LoadResString(rsMhtmlFailed) + lineBreak() + e.message());
    }
}

// ---------------------------------------------------------------- feeds

void ReadRssFeed(const QString& url, const QString& fileName, int maxLines, bool localOnly, bool titlesOnly,
                 bool fetchIcons, QStringList& lines)
{
    if (!localOnly)
        CopyUrlToFile(url, fileName);
    if (!QFileInfo::exists(fileName))
        return;
    try {
        const auto root = parseXmlFile(fileName);
        const XmlElement* channel = root->child(QStringLiteral("channel"));
        if (!channel)
            throw EZeError(QStringLiteral("channel"));
        bool started = false;
        for (const auto& item : channel->children) {
            if (!started && item->name != QLatin1String("item"))
                continue;
            started = true;
            if (lines.size() >= maxLines)
                break;
            if (titlesOnly) {
                lines << childText(*item, QStringLiteral("title"));
                continue;
            }
            const QString link = childText(*item, QStringLiteral("link"));
            lines << JoinCommaText({childText(*item, QStringLiteral("title")), link,
                                  childText(*item, QStringLiteral("description"))});
            if (!fetchIcons || localOnly)
                continue;
            const QFileInfo feedFile(fileName);
            const QString iconFile = feedFile.path() + QLatin1Char('/') + feedFile.completeBaseName()
                                     + SafeFormat(QStringLiteral("-%d.ico"), {lines.size()});
            QFile::remove(iconFile);
            try {
                CopyUrlToFile(ExtractUrlHost(link, true) + QStringLiteral("/favicon.ico"), iconFile);
            } catch (const EZeError&) {
                // A site without an icon is no reason to stop reading the feed.
            }
        }
    } catch (const EZeError&) {
        const QString unsupported = LoadResString(rsUnsupportedFeed);
        if (titlesOnly)
            lines << unsupported;
        else
            lines << JoinCommaText({QLatin1Char('(') + unsupported + QLatin1Char(')'), url, url});
    }
}

// ---------------------------------------------------------------- time and addresses

QDateTime GetSntpDateTime(const QString& host, quint16 port)
{
    const auto noConnection = [&] {
        return EZeError(SafeFormat(LoadResString(rsSntpNoConnection), {host}));
    };
    QHostAddress address;
    if (!address.setAddress(host)) {
        const QHostInfo info = QHostInfo::fromName(host);
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
            throw noConnection();
        address = info.addresses().constFirst();
    }
    QUdpSocket socket;
    socket.connectToHost(address, port);
    if (!socket.waitForConnected(kSntpTimeoutMs))
        throw noConnection();

    QByteArray request(48, '\0');
    request[0] = char(0x1B);  // no leap warning, version 3, client
    const qint64 sentAt = QDateTime::currentMSecsSinceEpoch();
    // Random low bits make the stamp unique, so a stale or forged answer is told apart.
    const quint64 sentStamp = (toNtp(sentAt) & ~0xFFFFULL) | (QRandomGenerator::system()->generate() & 0xFFFFu);
    qToBigEndian(sentStamp, reinterpret_cast<uchar*>(request.data()) + 40);
    if (socket.write(request) != request.size())
        throw noConnection();

    // The socket is connected, so only the server's datagrams arrive; its first answer decides.
    if (!socket.waitForReadyRead(kSntpTimeoutMs) || !socket.hasPendingDatagrams())
        throw noConnection();
    QByteArray answer(qMax<qint64>(socket.pendingDatagramSize(), 0), '\0');
    socket.readDatagram(answer.data(), answer.size());
    const qint64 receivedAt = QDateTime::currentMSecsSinceEpoch();
    const auto offset = sntpOffset(answer, sentStamp, sentAt, receivedAt);
    if (!offset)
        throw noConnection();
    LastSntpDateTime = QDateTime::fromMSecsSinceEpoch(receivedAt + qint64(std::llround(*offset)));
    return LastSntpDateTime;
}

QDateTime GetSntpDateTimeFrom(const QString& server)
{
    // An empty setting means the default server, not no server.
    const QString text = server.trimmed().isEmpty() ? QString::fromLatin1(kDefaultTimeServer) : server.trimmed();
    const QUrl url(QStringLiteral("ntp://") + text);
    const QString host = url.isValid() && !url.host().isEmpty() ? url.host() : text;
    return GetSntpDateTime(host, quint16(url.port(123)));
}

QString GetLocalIPAddresses(bool firstOnly)
{
    QStringList v4;
    QStringList v6;
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.isLoopback() || ip.isNull())
                continue;
            if (ip.protocol() == QAbstractSocket::IPv4Protocol)
                v4 << ip.toString();
            else
                v6 << ip.toString();
        }
    }
    const QStringList all = v4 + v6;
    if (all.isEmpty())
        return {};
    return firstOnly ? all.constFirst() : JoinCommaText(all);
}

bool IsValidEmailAddress(const QString& text)
{
    if (!text.contains(QLatin1Char('@')) || text.startsWith(QLatin1Char('@')) || text.startsWith(QLatin1Char('.'))
        || text.contains(QLatin1String("..")) || text.contains(QLatin1String("@@"))
        || text.contains(QLatin1String(".@")))
        return false;
    const int at = text.indexOf(QLatin1Char('@'));
    const QString local = text.left(at);
    const QString domain = text.mid(at + 1);
    if (local.isEmpty() || domain.size() < 5)
        return false;
    const int dot = domain.indexOf(QLatin1Char('.'));
    if (dot < 0 || dot >= domain.size() - 2)
        return false;
    const auto allowed = [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
               || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') || c == QLatin1Char('-')
               || c == QLatin1Char('.') || c == QLatin1Char('_');
    };
    return std::all_of(local.begin(), local.end(), allowed) && std::all_of(domain.begin(), domain.end(), allowed);
}

}  // namespace zv
