#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include "forms/file_thumbnails.h"
#include "tests/forms/preview_support.h"
#include "tests/support/scoped_env.h"

namespace zv {
namespace {

// Installs a thumbnailer that records the size it is asked for and gives an image of that size.
class RecordingThumbnailer {
public:
    RecordingThumbnailer()
    {
        m_previous = InstallFileThumbnailer([this](const QString&, const QSize& size, QImage& image) {
            asked.append(size);
            image = QImage(size, QImage::Format_RGB32);
            return true;
        });
    }
    ~RecordingThumbnailer() { InstallFileThumbnailer(m_previous); }

    QList<QSize> asked;

private:
    FileThumbnailer m_previous;
};

TEST(FileThumbnails, LandscapeRequestsAreRaisedTo450InBothWays)
{
    QTemporaryDir dir;
    const QString file = test::MakeFile(dir.filePath(QStringLiteral("a.xyz")), "x");
    struct Case {
        QSize requested;
        bool landscape;
        QSize expected;
    };
    const Case cases[] = {
        {{800, 300}, true, {800, 450}},
        {{800, 500}, true, {800, 500}},
        {{300, 800}, true, {300, 800}},
        {{800, 300}, false, {800, 300}},
        {{500, 449}, true, {500, 450}},
        {{500, 450}, true, {500, 450}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.requested.width() << "x" << c.requested.height() << " " << c.landscape);
        EXPECT_EQ(ThumbnailRequestSize(c.requested.width(), c.requested.height(), c.landscape), c.expected);
        RecordingThumbnailer thumbnailer;
        QImage image;
        EXPECT_TRUE(ExtractImageThumbnail(file, image, c.requested.width(), c.requested.height(), c.landscape));
        EXPECT_TRUE(ShellBrowserThumbnail(file, image, c.requested.width(), c.requested.height(), c.landscape));
        EXPECT_EQ(thumbnailer.asked, QList<QSize>({c.expected, c.expected}));
    }
}

TEST(FileThumbnails, AMissingFileNeverReachesTheThumbnailer)
{
    RecordingThumbnailer thumbnailer;
    QImage image;
    EXPECT_FALSE(ExtractImageThumbnail(QStringLiteral("/nicht/da.png"), image, 100, 100, false));
    EXPECT_FALSE(ShellBrowserThumbnail(QStringLiteral("/nicht/da.png"), image, 100, 100, false));
    EXPECT_TRUE(thumbnailer.asked.isEmpty());
    EXPECT_TRUE(image.isNull());
}

TEST(FileThumbnails, TheListedExtensionsTakeTheImageExtractionWay)
{
    struct Case {
        const char* fileName;
        const char* list;
        bool expected;
    };
    const Case cases[] = {
        {"/a/scan.PDF", ".pdf.", true},  // compared in lower case
        {"/a/scan.pdfx", ".pdf.", false},
        {"/a/bild.psd", ".psd.ai.", true},
        {"/a/bild.ai", ".psd.ai.", true},
        {"/a/bild.p", ".psd.ai.", false},
        {"/a/scan.pdf", "", false},
        {"/a/ohne_endung", ".pdf.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        EXPECT_EQ(UsesImageExtraction(QString::fromUtf8(c.fileName), QString::fromUtf8(c.list)), c.expected);
    }
}

// The desktop's thumbnail of a file, as a file manager writes it.
void writeDesktopThumbnail(const QString& cacheHome, const char* folder, const QString& file, const QSize& size,
                           qint64 mtime)
{
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toEncoded();
    const QString dir = cacheHome + QStringLiteral("/thumbnails/") + QLatin1String(folder);
    QDir().mkpath(dir);
    QImage thumbnail(size, QImage::Format_RGB32);
    thumbnail.fill(Qt::green);
    thumbnail.setText(QStringLiteral("Thumb::URI"), QString::fromLatin1(uri));
    thumbnail.setText(QStringLiteral("Thumb::MTime"), QString::number(mtime));
    ASSERT_TRUE(thumbnail.save(
        dir + u'/' + QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
            QStringLiteral(".png"),
        "PNG"));
}

TEST(FileThumbnails, OwnThumbnailerReadsPicturesPdfPagesAndTheDesktopCache)
{
    QTemporaryDir dir;
    const test::ScopedEnv cacheHome("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")));
    const QString png = test::MakePng(dir.filePath(QStringLiteral("foto.jpg")), {400, 200});
    const QString pdf = test::MakePdf(dir.filePath(QStringLiteral("drei.pdf")), {"Eins", "Zwei", "Drei"});
    const QString locked = test::EncryptPdf(pdf, dir.filePath(QStringLiteral("geheim.pdf")), QStringLiteral("pw"));
    const QString cached = test::MakeFile(dir.filePath(QStringLiteral("plan.xyz")), "kein Bild");
    const QString stale = test::MakeFile(dir.filePath(QStringLiteral("alt.xyz")), "kein Bild");
    const QString unknown = test::MakeFile(dir.filePath(QStringLiteral("leer.xyz")), "kein Bild");
    const QString small = test::MakePng(dir.filePath(QStringLiteral("klein.png")), {20, 10});
    const auto mtimeOf = [](const QString& f) { return QFileInfo(f).lastModified().toSecsSinceEpoch(); };
    writeDesktopThumbnail(dir.filePath(QStringLiteral("cache")), "large", cached, {256, 128}, mtimeOf(cached));
    writeDesktopThumbnail(dir.filePath(QStringLiteral("cache")), "normal", stale, {128, 64}, mtimeOf(stale) - 60);

    struct Case {
        QString file;
        QSize box;
        bool expected;
        QSize size;
    };
    const Case cases[] = {
        {png, {100, 100}, true, {100, 50}},  // a PNG named ".jpg", read scaled
        {small, {100, 100}, true, {20, 10}},  // never enlarged
        {pdf, {300, 300}, true, {212, 300}},  // A4 page 1 fitted
        {locked, {300, 300}, false, {}},
        {cached, {200, 200}, true, {200, 100}},
        {stale, {200, 200}, false, {}},  // made from an older state of the file
        {unknown, {200, 200}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QImage image;
        ASSERT_EQ(MakeOwnFileThumbnail(c.file, c.box, image), c.expected);
        if (c.expected) {
            EXPECT_NEAR(image.width(), c.size.width(), 1);
            EXPECT_NEAR(image.height(), c.size.height(), 1);
        }
    }
}

}  // namespace
}  // namespace zv
