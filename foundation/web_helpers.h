#pragma once

// The program's small internet routines: downloads into a file, a stream or an in-memory INI
// file, reading a page's text, page file names, saving a page as MHTML, reading an RSS feed,
// asking a time server, listing local addresses and checking the form of e-mail addresses.
//
// Every address from outside is decided by ClassifyAddress (foundation/addresses.h): http and
// https are fetched (redirects only to http or https, never from https down to http), a "file:"
// address or plain path naming an existing file is copied as a file, anything else is refused.
//
// Thread rule: main thread only (the module variables below are plain values without a lock).

#include <memory>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "foundation/files/file_contents.h"
#include "foundation/res_text.h"

class QIODevice;
class QNetworkAccessManager;
class QUrl;

namespace zv {

class TDownloadStatusCallback;
class TMemIniFile;

ZV_RESTEXT(rsDownloadError, "Download-Fehler (%d) %s");
ZV_RESTEXT(rsCopyError, "Kopier-Fehler %s");
ZV_RESTEXT(rsCannotOpenUrl, "Cannot open URL %s");
ZV_RESTEXT(rsMhtmlFailed, "MHTML konnte nicht erstellt werden.");
ZV_RESTEXT(rsUnsupportedFeed, "Nicht unterstütztes Feed-Format.");
ZV_RESTEXT(rsSntpNoConnection, "Verbindung zu %s konnte nicht hergestellt werden.");

// The failure code of a download that did not fail with an HTTP answer (0x800C0008).
inline constexpr qint32 kDownloadFailure = static_cast<qint32>(0x800C0008u);

// Result of the last download: 0 on success, the HTTP status of an HTTP error answer, else
// kDownloadFailure. Set by every DownloadUrlToFile.
extern qint32 LastDownloadResult;

// The last date and time a time server gave; only a valid answer changes it.
extern QDateTime LastSntpDateTime;

// Downloads the address into a new private file in the temporary folder and returns its
// name; the caller removes it. The callback, when given, shows the progress and may stop the
// download. Sets LastDownloadResult; raises EZeError
// "Download-Fehler (<code>) <url>" on failure.
QString DownloadUrlToFile(const QString& url, TDownloadStatusCallback* callback = nullptr);

// Downloads the address and appends it to the stream at its current position. Raises like
// DownloadUrlToFile.
void DownloadUrlToStream(const QString& url, QIODevice& stream, TDownloadStatusCallback* callback = nullptr);

// Downloads the address to the target file (its folder created when missing, an existing
// target replaced). Raises like DownloadUrlToFile, or "Kopier-Fehler <url>" when the file
// cannot be put in place.
void CopyUrlToFile(const QString& url, const QString& fileName, TDownloadStatusCallback* callback = nullptr);

// An INI file without a file name holding the downloaded text. Raises like DownloadUrlToFile.
std::unique_ptr<TMemIniFile> LoadIniFromUrl(const QString& url);

// The body of a web address as UTF-8 text, fetched bypassing any cache with the agent name
// "Ixa". Raises "Cannot open URL <url>" when the address is refused or cannot be fetched.
QString OpenUrlWinInet(const QString& url);

// Lets the manager reach the network through the proxy the desktop's settings name (the proxy
// variables), as downloads do.
void UseSystemProxies(QNetworkAccessManager& manager);

// Whether a download may follow a redirect: only to http or https, never from https to http.
bool IsAllowedRedirect(const QUrl& from, const QUrl& to);

// A local file name for a page: the last path segment ("index.html" when empty, ".html"
// appended when it has no extension); with changeDynamicExt the extension of a dynamic page
// (.shtml, .shtm, .asp, .aspx, .phtm, .phtml, .php*) becomes ".html".
QString UrlToPageFileName(const QString& url, bool changeDynamicExt);

// True when the page file name (dynamic extensions changed) ends in ".htm" or ".html".
bool IsHtmlPageUrl(const QString& url);

// The host of the address (with its port), led by the scheme and "://" when keepScheme.
QString ExtractUrlHost(const QString& url, bool keepScheme);

// Saves the web page with its images, style sheets and scripts as one MHTML file. Raises
// "MHTML konnte nicht erstellt werden." and the cause on the next line; an existing target
// is not replaced.
void SaveWebPageAsMht(const QString& url, const QString& fileName);

// Appends one line per feed item to `lines` (the title, or title, link and description as
// comma text) until maxLines lines are there. Unless localOnly the feed is fetched to
// fileName first (failures raised); with fetchIcons each item's site icon is fetched beside
// it as "<fileName without extension>-<n>.ico" (failures ignored). A file that is no RSS feed
// adds the line "Nicht unterstütztes Feed-Format." (with the feed address when !titlesOnly).
void ReadRssFeed(const QString& url, const QString& fileName, int maxLines, bool localOnly, bool titlesOnly,
                 bool fetchIcons, QStringList& lines);

// Asks the time server (UDP, SNTP) for the current local date and time and keeps it in
// LastSntpDateTime. Raises "Verbindung zu <host> konnte nicht hergestellt werden." when no
// valid answer comes; never falls back to the local clock.
QDateTime GetSntpDateTime(const QString& host, quint16 port = 123);
// GetSntpDateTime for a server setting: "host", "host:port" or "[IPv6 address]:port" (port 123
// when none is given).
QDateTime GetSntpDateTimeFrom(const QString& server);

// The computer's non-loopback IP addresses, IPv4 first: the first one, or all as comma text.
// Empty when there is none.
QString GetLocalIPAddresses(bool firstOnly);

// GMime, which reads and writes MIME messages (saved web pages, e-mail files). Set up once per
// process: start-up calls it on the main thread before any worker runs; later calls do nothing,
// so readers may call it too.
void InitMimeLibrary();

// Whether the text has the form of an e-mail address.
bool IsValidEmailAddress(const QString& text);

}  // namespace zv
