/*
 * Runs the web helpers against small local servers: names and addresses, downloads, web pages
 * saved as one file, feeds and the time server. In the download tests a route is set first, then
 * the helper is called, then the returned text, the written file and LastDownloadResult are
 * compared; a path without a route answers 404. LastDownloadResult and LastSntpDateTime are global
 * and outlive a single call, so a test that expects an unchanged value sets it beforehand.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>

#include "foundation/comma_text.h"
#include "foundation/download_status_callback.h"
#include "foundation/settings/ini_file.h"
#include "foundation/web_helpers.h"
#include "tests/foundation/ini_test_util.h"
#include "tests/support/error_message.h"
#include "tests/support/local_http_server.h"
#include "tests/support/sntp_responder.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

// Stands for the failures that have no HTTP status: no connection, a refused address or redirect,
// and a cancel. An HTTP error gives its status instead, such as 404.
constexpr qint32 kFailure = -2146697208;  // 0x800C0008 as a signed number

using test::LocalHttpServer;

using test::errorOf;

// ---------------------------------------------------------------- names and forms

TEST(WebNamesTest, PageFileNamesFollowTheExtensionRules)
{
    // Query and fragment go before the extension is looked at. An empty name becomes index.html, a
    // name without extension gets .html, and a dynamic one such as php3 or ASPX is changed to
    // .html only if changeDynamic is true. Other extensions like pdf stay.
    struct Case {
        const char* url;
        bool changeDynamic;
        const char* expected;
    } cases[] = {
        {"http://example.com/docs/", true, "index.html"},
        {"http://example.com", true, "index.html"},
        {"http://example.com/docs/readme", true, "readme.html"},
        {"http://example.com/news.php3?id=4#top", true, "news.html"},
        {"http://example.com/news.php3?id=4#top", false, "news.php3"},
        {"http://example.com/Seite.ASPX", true, "Seite.html"},
        {"http://example.com/a.shtm", true, "a.html"},
        {"http://example.com/bericht.pdf", true, "bericht.pdf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UrlToPageFileName(QString::fromUtf8(c.url), c.changeDynamic), QString::fromUtf8(c.expected)) << c.url;

    EXPECT_TRUE(IsHtmlPageUrl(QStringLiteral("http://example.com/index.php")));
    EXPECT_TRUE(IsHtmlPageUrl(QStringLiteral("http://example.com/")));
    EXPECT_FALSE(IsHtmlPageUrl(QStringLiteral("http://example.com/bericht.pdf")));
    EXPECT_FALSE(IsHtmlPageUrl(QStringLiteral("http://example.com/SEITE.HTM")));  // case counts
}

TEST(WebNamesTest, HostKeepsPortAndOptionallyScheme)
{
    const QString url = QStringLiteral("https://www.example.com:8443/pfad/datei.html?x=1");
    EXPECT_EQ(ExtractUrlHost(url, true), QStringLiteral("https://www.example.com:8443"));
    EXPECT_EQ(ExtractUrlHost(url, false), QStringLiteral("www.example.com:8443"));
    // Without a scheme in the address none is made up, even though it was asked for.
    EXPECT_EQ(ExtractUrlHost(QStringLiteral("example.com/a/b"), true), QStringLiteral("example.com"));
}

TEST(WebNamesTest, EmailAddressForm)
{
    // Besides the length and dot rules noted at the rows: a second @ is refused, as is one at the
    // start; the part before it may not begin or end with a dot or hold two in a row; blanks and
    // umlauts are refused. Plus, underscore and hyphen are allowed.
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"max@beispiel.de", true},
        {"a@b.cde", true},         // five characters, first dot third
        {"a@bcde", false},         // no dot
        {"a@b.de", false},         // four characters
        {"a@bcd.e", false},        // first dot among the last two characters
        {"a@bcde.f", false},
        {"max.@beispiel.de", false},
        {"max@@beispiel.de", false},
        {"max@bei@spiel.de", false},
        {"max mustermann@beispiel.de", false},
        {"@beispiel.de", false},
        {".max@beispiel.de", false},
        {"max..m@beispiel.de", false},
        {"max+tag_1-x@bei-spiel.de", true},
        {"mäx@beispiel.de", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidEmailAddress(QString::fromUtf8(c.text)), c.valid) << c.text;
}

TEST(WebNamesTest, CommaTextQuotesOnlyWhereNeeded)
{
    // Blank, comma and quote each force quoting, and a quote inside is doubled; a plain word stays
    // bare.
    EXPECT_EQ(JoinCommaText({QStringLiteral("a"), QStringLiteral("b c"), QStringLiteral("x,y"),
                           QStringLiteral("sagt \"hallo\"")}),
              QStringLiteral("a,\"b c\",\"x,y\",\"sagt \"\"hallo\"\"\""));
}

// ---------------------------------------------------------------- downloads

class WebDownloadTest : public ::testing::Test {
protected:
    LocalHttpServer server;
    QTemporaryDir dir;
    test::ScriptedSeams ui;
};

TEST_F(WebDownloadTest, ResultCodeFollowsEachDownload)
{
    server.route("/ok.txt", 200, "Inhalt");
    // The folders neu and tiefer do not exist yet; the successful copy has to create them, while
    // the failed one must leave no file.
    const QString target = dir.filePath(QStringLiteral("neu/tiefer/ok.txt"));

    EXPECT_EQ(errorOf([&] { CopyUrlToFile(server.url(QStringLiteral("/fehlt")), target); }),
              QStringLiteral("Download-Fehler (404) ") + server.url(QStringLiteral("/fehlt")));
    EXPECT_EQ(LastDownloadResult, 404);
    EXPECT_FALSE(QFile::exists(target));

    CopyUrlToFile(server.url(QStringLiteral("/ok.txt")), target);
    EXPECT_EQ(LastDownloadResult, 0);
    EXPECT_EQ(test::readBytes(target), QByteArray("Inhalt"));

    // Nothing listens on a port that was just closed.
    quint16 closedPort = 0;
    {
        // The system picks a free port for the probe, and the end of the block closes it again, so
        // connecting to that number is refused.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        closedPort = probe.serverPort();
    }
    const QString unreachable = QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort);
    EXPECT_EQ(errorOf([&] { DownloadUrlToFile(unreachable); }),
              QStringLiteral("Download-Fehler (-2146697208) ") + unreachable);
    EXPECT_EQ(LastDownloadResult, kFailure);
}

TEST_F(WebDownloadTest, ExistingTargetIsReplacedAndCacheFileRemoved)
{
    server.route("/neu.txt", 200, "neu");
    const QString target = dir.filePath(QStringLiteral("ziel.txt"));
    // The old content is longer than the new one: if the file were overwritten without being cut,
    // its tail would remain.
    test::writeBytes(target, "alter und viel längerer Inhalt");
    CopyUrlToFile(server.url(QStringLiteral("/neu.txt")), target);
    EXPECT_EQ(test::readBytes(target), QByteArray("neu"));

    // Without a target the helper returns the name of a file it has written; removing it is left
    // to the caller.
    const QString cached = DownloadUrlToFile(server.url(QStringLiteral("/neu.txt")));
    EXPECT_EQ(test::readBytes(cached), QByteArray("neu"));
    EXPECT_TRUE(QFile::remove(cached));
}

TEST_F(WebDownloadTest, AddressesAreDecidedBeforeFetching)
{
    // A local file is copied, never moved away.
    const QString source = dir.filePath(QStringLiteral("quelle.txt"));
    test::writeBytes(source, "lokal");
    const QString copy = dir.filePath(QStringLiteral("kopie.txt"));
    CopyUrlToFile(QUrl::fromLocalFile(source).toString(), copy);
    EXPECT_EQ(test::readBytes(copy), QByteArray("lokal"));
    EXPECT_EQ(test::readBytes(source), QByteArray("lokal"));

    // A foreign scheme, a script address, a missing file and a folder: each is refused with the
    // same code and leaves one line in the error log, four in all. The local copy above adds none.
    const QStringList refused = {QStringLiteral("ftp://127.0.0.1/datei"), QStringLiteral("javascript:alert(1)"),
                                 dir.filePath(QStringLiteral("gibt-es-nicht.txt")), dir.path()};
    for (const QString& address : refused) {
        EXPECT_EQ(errorOf([&] { CopyUrlToFile(address, dir.filePath(QStringLiteral("x"))); }),
                  QStringLiteral("Download-Fehler (-2146697208) ") + address);
        EXPECT_EQ(LastDownloadResult, kFailure);
    }
    EXPECT_EQ(ui.errorLogLines().size(), refused.size());
}

TEST_F(WebDownloadTest, RedirectsStayOnTheWeb)
{
    server.route("/ziel", 200, "angekommen");
    server.route("/weiter", 302, "", "text/plain", server.url(QStringLiteral("/ziel")).toUtf8());
    server.route("/lokal", 302, "", "text/plain", QUrl::fromLocalFile(QDir::rootPath() + QStringLiteral("etc/hostname")).toEncoded());
    server.route("/ftp", 301, "", "text/plain", "ftp://127.0.0.1/datei");

    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // Writing first moves the position, which shows that the download continues there and neither
    // rewinds nor clears the stream.
    buffer.write("vorher:");
    DownloadUrlToStream(server.url(QStringLiteral("/weiter")), buffer);
    EXPECT_EQ(data, QByteArray("vorher:angekommen"));

    // The step from http to https is allowed, the way back is not, and the scheme is compared
    // without regard to case. A file or ftp target is refused.
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    } cases[] = {
        {"http://a/x", "http://b/y", true},
        {"http://a/x", "https://b/y", true},
        {"https://a/x", "https://b/y", true},
        {"https://a/x", "http://a/y", false},
        {"HTTPS://a/x", "Http://a/y", false},
        {"http://a/x", "file:///etc/hostname", false},
        {"http://a/x", "ftp://a/y", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAllowedRedirect(QUrl(QString::fromLatin1(c.from)), QUrl(QString::fromLatin1(c.to))), c.allowed)
            << c.from << " -> " << c.to;

    for (const char* path : {"/lokal", "/ftp"}) {
        const QString url = server.url(QString::fromLatin1(path));
        EXPECT_EQ(errorOf([&] { DownloadUrlToFile(url); }), QStringLiteral("Download-Fehler (-2146697208) ") + url);
    }
}

TEST_F(WebDownloadTest, ProgressWindowShowsProgressAndCancelStopsTheDownload)
{
    server.route("/gross", 200, QByteArray(200000, 'x'));
    {
        TDownloadStatusCallback callback(QStringLiteral("Lade"));
        CopyUrlToFile(server.url(QStringLiteral("/gross")), dir.filePath(QStringLiteral("g")), &callback);
    }
    ASSERT_EQ(ui.progressWindows().size(), 1u);
    const auto& shown = *ui.progressWindows().front();
    EXPECT_TRUE(shown.request.showCancelButton);
    EXPECT_EQ(shown.positions.back(), 200000);
    EXPECT_EQ(shown.bottomLabels.back(), QStringLiteral("Fertig"));

    // Armed after the first download, so it hits the second one at its very first check. A cancel
    // counts as a failure, and no partial file may stay at the target.
    ui.cancelProgressAtCheck(1);
    TDownloadStatusCallback cancelling(QStringLiteral("Lade"));
    const QString target = dir.filePath(QStringLiteral("abgebrochen"));
    EXPECT_FALSE(errorOf([&] { CopyUrlToFile(server.url(QStringLiteral("/gross")), target, &cancelling); }).isEmpty());
    EXPECT_EQ(LastDownloadResult, kFailure);
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(WebDownloadTest, IniAndPageTextFromTheWeb)
{
    server.route("/pakete.ini", 200, "\xEF\xBB\xBF[Paket]\r\nName=Größe\r\nVersion=3\r\n");
    const auto ini = LoadIniFromUrl(server.url(QStringLiteral("/pakete.ini")));
    EXPECT_TRUE(ini->FileName().isEmpty());
    EXPECT_EQ(ini->ReadString(QStringLiteral("Paket"), QStringLiteral("Name"), {}), QStringLiteral("Größe"));
    EXPECT_EQ(ini->ReadInteger(QStringLiteral("Paket"), QStringLiteral("Version"), 0), 3);
    EXPECT_EQ(errorOf([&] { LoadIniFromUrl(server.url(QStringLiteral("/fehlt"))); }),
              QStringLiteral("Download-Fehler (404) ") + server.url(QStringLiteral("/fehlt")));

    // A multi-byte character straddling the 1024-byte piece boundary.
    const QByteArray body = QByteArray(1023, 'a') + "\xC3\xBC" + QByteArray(1500, 'b') + "\xE2\x82\xAC";
    server.route("/seite", 200, body, "text/html");
    EXPECT_EQ(OpenUrlWinInet(server.url(QStringLiteral("/seite"))), QString::fromUtf8(body));
    EXPECT_TRUE(server.requests().last().contains("User-Agent: Ixa\r\n"));
    EXPECT_EQ(errorOf([] { OpenUrlWinInet(QStringLiteral("file:///etc/hostname")); }),
              QStringLiteral("Cannot open URL file:///etc/hostname"));
}

TEST_F(WebDownloadTest, PageSavedAsMhtmlWithItsResources)
{
    server.route("/seite.html", 200,
                  "<html><head><link rel=\"stylesheet\" href=\"stil.css\"><title>T</title></head>"
                  "<body><p>Hallo<img src=\"/bild.png\"><img src=\"fehlt.png\"></body></html>",
                  "text/html; charset=utf-8");
    server.route("/stil.css", 200, "p { color: red }", "text/css");
    // The length is given because the bytes contain zeros; without it the array would stop at the
    // first one.
    server.route("/bild.png", 200, QByteArray("\x89PNG\r\n\x1a\n\0\0", 10), "image/png");
    const QString target = dir.filePath(QStringLiteral("seite.mht"));
    LastDownloadResult = 4711;
    SaveWebPageAsMht(server.url(QStringLiteral("/seite.html")), target);
    EXPECT_EQ(LastDownloadResult, 4711);  // a missing resource does not count as a download

    const QByteArray mht = test::readBytes(target);
    EXPECT_TRUE(mht.contains("multipart/related")) << mht.constData();
    EXPECT_TRUE(mht.contains("Content-Location: " + server.url(QStringLiteral("/seite.html")).toUtf8()));
    EXPECT_TRUE(mht.contains("Content-Location: " + server.url(QStringLiteral("/stil.css")).toUtf8()));
    EXPECT_TRUE(mht.contains("Content-Location: " + server.url(QStringLiteral("/bild.png")).toUtf8()));
    EXPECT_FALSE(mht.contains("fehlt.png\r\n") || mht.contains("Content-Location: " + server.url(QStringLiteral("/fehlt.png")).toUtf8()));
    EXPECT_TRUE(mht.contains("image/png"));

    // An existing target is refused and its bytes are the same afterwards. The last call uses
    // another name to get past this check and fails on the page itself, whose 404 text is passed
    // on.
    EXPECT_EQ(errorOf([&] { SaveWebPageAsMht(server.url(QStringLiteral("/seite.html")), target); }),
              QStringLiteral("MHTML konnte nicht erstellt werden.\n\"%1\" ist bereits vorhanden.").arg(target));
    EXPECT_EQ(test::readBytes(target), mht);
    EXPECT_TRUE(errorOf([&] { SaveWebPageAsMht(server.url(QStringLiteral("/fehlt")), target + "2"); })
                    .startsWith(QStringLiteral("MHTML konnte nicht erstellt werden.\nDownload-Fehler (404)")));
}

// ---------------------------------------------------------------- feeds

QByteArray rssFeed(int items, const QByteArray& link = "http://example.com/a")
{
    // Items are numbered from 1, and the comma and quotes in the description force quoting in the
    // full line form.
    QByteArray xml = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Kanal</title>";
    for (int i = 1; i <= items; ++i)
        xml += "<item><title>Titel " + QByteArray::number(i) + "</title><link>" + link
               + "</link><description>Text, \"zitiert\"</description></item>";
    return xml + "</channel></rss>";
}

TEST_F(WebDownloadTest, FeedLinesStopAtTheMaximum)
{
    server.route("/feed.xml", 200, rssFeed(20), "application/rss+xml");
    const QString file = dir.filePath(QStringLiteral("feed.xml"));
    QStringList lines;
    // The feed has 20 items and the limit is 5. With the fifth argument true a line holds the
    // title alone.
    ReadRssFeed(server.url(QStringLiteral("/feed.xml")), file, 5, false, true, false, lines);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Titel 1"), QStringLiteral("Titel 2"), QStringLiteral("Titel 3"),
                                  QStringLiteral("Titel 4"), QStringLiteral("Titel 5")}));

    // Lines already in the list count towards the maximum: with one present and a limit of 2 a
    // single item is added. The fourth argument makes the call read the file left by the one
    // before, so no address is needed.
    lines = QStringList{QStringLiteral("schon da")};
    ReadRssFeed({}, file, 2, true, false, false, lines);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], QStringLiteral("\"Titel 1\",http://example.com/a,\"Text, \"\"zitiert\"\"\""));
}

TEST_F(WebDownloadTest, UnsupportedFeedGivesAFailureLine)
{
    const QString atom = dir.filePath(QStringLiteral("atom.xml"));
    test::writeBytes(atom, "<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><title>x</title></entry></feed>");
    const QString broken = dir.filePath(QStringLiteral("kaputt.xml"));
    test::writeBytes(broken, "<rss><channel><item><title>eins</title></item><item><title>zwei</tit");
    const QString url = QStringLiteral("http://example.com/feed");

    QStringList lines;
    // Atom is well-formed XML but has no rss channel, so it ends in the failure line: bare when
    // only titles are wanted, and in the full form in brackets as the title, with the address in
    // both remaining fields.
    ReadRssFeed(url, atom, 10, true, true, false, lines);
    EXPECT_EQ(lines, QStringList{QStringLiteral("Nicht unterstütztes Feed-Format.")});

    lines.clear();
    ReadRssFeed(url, atom, 10, true, false, false, lines);
    EXPECT_EQ(lines, QStringList{QStringLiteral("\"(Nicht unterstütztes Feed-Format.)\",%1,%1").arg(url)});

    lines.clear();
    // A missing file does not count as a wrong format: no line is written at all.
    ReadRssFeed(url, dir.filePath(QStringLiteral("fehlt.xml")), 10, true, true, false, lines);
    EXPECT_TRUE(lines.isEmpty());

    lines.clear();
    // The XML breaks off inside the second item. The complete first title must not be reported
    // either; the failure line stands alone.
    ReadRssFeed(url, broken, 10, true, true, false, lines);
    EXPECT_EQ(lines, QStringList{QStringLiteral("Nicht unterstütztes Feed-Format.")});
}

TEST_F(WebDownloadTest, FeedNeverReadsExternalEntities)
{
    const QString secret = dir.filePath(QStringLiteral("geheim.txt"));
    test::writeBytes(secret, "GEHEIM");
    const QString feed = dir.filePath(QStringLiteral("xxe.xml"));
    // The title consists of an entity that points to a file. The item must still give a line, but
    // without that file's content.
    test::writeBytes(feed, "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY x SYSTEM \"" + QUrl::fromLocalFile(secret).toEncoded()
                        + "\">]><rss><channel><item><title>&x;</title></item></channel></rss>");
    QStringList lines;
    ReadRssFeed({}, feed, 10, true, true, false, lines);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_FALSE(lines[0].contains(QStringLiteral("GEHEIM")));
}

TEST_F(WebDownloadTest, SiteIconsAreFetchedBesideTheFeed)
{
    server.route("/favicon.ico", 200, "ICON", "image/x-icon");
    // The icon is fetched from the root of the site an item links to, so the links must lead to
    // the test server. Its file takes the feed's name plus the item number: news.xml and item 2
    // give news-2.ico.
    const QByteArray link = server.url(QStringLiteral("/artikel/1.html")).toUtf8();
    server.route("/feed.xml", 200, rssFeed(2, link));
    const QString file = dir.filePath(QStringLiteral("news.xml"));
    QStringList lines;
    ReadRssFeed(server.url(QStringLiteral("/feed.xml")), file, 10, false, false, true, lines);
    EXPECT_EQ(lines.size(), 2);
    EXPECT_EQ(test::readBytes(dir.filePath(QStringLiteral("news-1.ico"))), QByteArray("ICON"));
    EXPECT_EQ(test::readBytes(dir.filePath(QStringLiteral("news-2.ico"))), QByteArray("ICON"));
}

// ---------------------------------------------------------------- time server

TEST(WebSntpTest, ServerTimeIsTakenAndKept)
{
    test::SntpResponder responder;
    const QDateTime expected(QDate(2030, 1, 1), QTime(12, 0), Qt::UTC);
    const QDateTime got = GetSntpDateTime(QStringLiteral("127.0.0.1"), responder.port());
    // Two seconds of tolerance cover running time and rounding. secsTo compares moments, so a
    // result in local time can be set against an expected value in UTC.
    EXPECT_LE(qAbs(got.secsTo(expected)), 2);
    EXPECT_EQ(got.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(LastSntpDateTime, got);
}

// A server setting names the host and, after a colon, the port; the error names the host alone.
TEST(WebSntpTest, ServerSettingGivesHostAndPort)
{
    test::SntpResponder responder;
    const QDateTime got = GetSntpDateTimeFrom(QStringLiteral("127.0.0.1:%1").arg(responder.port()));
    EXPECT_LE(qAbs(got.secsTo(test::SntpResponder::defaultServerTime())), 2);
    EXPECT_EQ(errorOf([] { GetSntpDateTimeFrom(QStringLiteral("127.0.0.1:%1").arg(test::ClosedUdpPort())); }),
              QStringLiteral("Verbindung zu 127.0.0.1 konnte nicht hergestellt werden."));
}

TEST(WebSntpTest, InvalidOrMissingAnswerRaisesAndKeepsTheLastTime)
{
    const QDateTime kept(QDate(2029, 5, 6), QTime(7, 8));
    // Each row spoils the 48-byte answer in a different way: stratum 0, the mode of a client, a
    // changed last byte in the echoed request time, too few bytes, or zero timestamps under a
    // valid server header. The mode sits in the low three bits of the first byte: 0x23 gives 3 for
    // a client, 0x24 gives 4 for a server.
    struct Case {
        const char* what;
        std::function<void(QByteArray&)> shape;
    } cases[] = {
        {"kiss of death", [](QByteArray& a) { a[1] = 0; }},
        {"client mode", [](QByteArray& a) { a[0] = char(0x23); }},
        {"not our request", [](QByteArray& a) { a[31] = char(a[31] ^ 0x55); }},
        {"too short", [](QByteArray& a) { a.truncate(40); }},
        {"no time", [](QByteArray& a) { a.fill('\0', 48); a[0] = char(0x24); a[1] = 2; }},
    };
    for (Case& c : cases) {
        LastSntpDateTime = kept;
        test::SntpResponder responder(c.shape);
        EXPECT_EQ(errorOf([&] { GetSntpDateTime(QStringLiteral("127.0.0.1"), responder.port()); }),
                  QStringLiteral("Verbindung zu 127.0.0.1 konnte nicht hergestellt werden."))
            << c.what;
        EXPECT_EQ(LastSntpDateTime, kept) << c.what;
    }
    // Nobody answers on a port that was just closed.
    const quint16 closedPort = test::ClosedUdpPort();
    LastSntpDateTime = kept;
    EXPECT_EQ(errorOf([&] { GetSntpDateTime(QStringLiteral("127.0.0.1"), closedPort); }),
              QStringLiteral("Verbindung zu 127.0.0.1 konnte nicht hergestellt werden."));
    EXPECT_EQ(LastSntpDateTime, kept);
}

TEST(WebLocalAddressTest, LoopbackLeftOutAndIPv4First)
{
    // Empty parts are skipped, so a machine with nothing but loopback gives an empty list and the
    // test still passes: value(0) is then an empty text as well.
    const QStringList all = GetLocalIPAddresses(false).split(QLatin1Char(','), Qt::SkipEmptyParts);
    EXPECT_FALSE(all.contains(QStringLiteral("127.0.0.1")));
    EXPECT_FALSE(all.contains(QStringLiteral("::1")));
    bool seenV6 = false;
    for (const QString& ip : all) {
        const bool v6 = ip.contains(QLatin1Char(':'));
        EXPECT_FALSE(seenV6 && !v6) << "IPv4 after IPv6: " << ip.toStdString();
        seenV6 = seenV6 || v6;
    }
    EXPECT_EQ(GetLocalIPAddresses(true), all.value(0));
}

}  // namespace
}  // namespace zv
