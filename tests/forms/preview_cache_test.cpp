/*
 * Pins down how preview pictures are named, stored, served and dropped. GetPreviewCacheFileName
 * turns a GUID into a path below the cache folder, and a GUID it refuses can be neither stored nor
 * looked up. A stored picture is served while it is newer than its document, and the lookup that
 * finds it stale also deletes it. The tests shift file times by 60 seconds to either side of now,
 * so they need not wait between writing two files.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "forms/preview_cache.h"
#include "tests/forms/preview_support.h"

namespace zv {
namespace {

const QString kGuid = QStringLiteral("{A1B2C3D4-0000-4000-8000-00000000ABCD}");

TEST(PreviewCache, FileNameBelowFourOneCharacterFolders)
{
    struct Case {
        QString cachePath;
        QString guid;
        QString expected;
    };
    // The first four characters, A1B2, become the folders A/1/B/2, and the slash after the cache
    // path is optional. Refused input gives an empty name. The path-like, badly closed and null
    // GUIDs all have the right length of 38, so a length check alone would let them through.
    const Case cases[] = {
        {QStringLiteral("/cache/"), kGuid,
         QStringLiteral("/cache/A/1/B/2/A1B2C3D4-0000-4000-8000-00000000ABCD.jpeg")},
        {QStringLiteral("/cache"), kGuid, QStringLiteral("/cache/A/1/B/2/A1B2C3D4-0000-4000-8000-00000000ABCD.jpeg")},
        {QStringLiteral("/cache/"), kGuid.mid(1, 36), {}},  // without braces: 36 characters
        {QStringLiteral("/cache/"), kGuid + u' ', {}},
        // Only a real GUID names a file: no way out of the cache, no null GUID.
        {QStringLiteral("/cache/"), QStringLiteral("{../../../../../home/u/.bashrc-xxxxxx}"), {}},
        {QStringLiteral("/cache/"), QStringLiteral("{A1B2C3D4-0000-4000-8000-00000000ABC/}"), {}},
        {QStringLiteral("/cache/"), QStringLiteral("{A1B2C3D4-0000-4000-8000-00000000ABCD)"), {}},
        {QStringLiteral("/cache/"), QStringLiteral("{00000000-0000-0000-0000-000000000000}"), {}},
        {QStringLiteral("/cache/"), {}, {}},
        {{}, kGuid, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guid.toStdString());
        EXPECT_EQ(GetPreviewCacheFileName(c.cachePath, c.guid, false), c.expected);
    }
    QTemporaryDir dir;
    // With true the four folders are made, but not the file itself.
    const QString made = GetPreviewCacheFileName(dir.path() + u'/', kGuid, true);
    EXPECT_TRUE(QFileInfo(made).dir().exists());
    EXPECT_FALSE(QFileInfo::exists(made));
}

TEST(PreviewCache, StoredPictureIsUsableUntilTheDocumentChanges)
{
    QTemporaryDir dir;
    const QString cachePath = dir.filePath(QStringLiteral("cache/"));
    const QString document = test::MakeFile(dir.filePath(QStringLiteral("bild.png")), "x");
    QImage picture(30, 20, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);

    EXPECT_FALSE(StorePreviewInCache(picture, cachePath, kGuid));  // no cache folder: nothing written
    EXPECT_TRUE(UsableCachedPreview(cachePath, kGuid, document).isEmpty());

    ASSERT_TRUE(QDir().mkpath(cachePath));
    // The folder exists now, so it is the missing braces that make this fail.
    EXPECT_FALSE(StorePreviewInCache(picture, cachePath, kGuid.mid(1, 36)));
    ASSERT_TRUE(StorePreviewInCache(picture, cachePath, kGuid));
    const QString cacheFile = GetPreviewCacheFileName(cachePath, kGuid, false);
    // The document is older than its picture.
    QFile doc(document);
    ASSERT_TRUE(doc.open(QIODevice::ReadWrite));
    // Sixty seconds back puts the document clearly before the picture, whatever the resolution of
    // the file system's times.
    ASSERT_TRUE(doc.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    doc.close();
    EXPECT_EQ(UsableCachedPreview(cachePath, kGuid, document), cacheFile);
    QImage loaded;
    ASSERT_TRUE(LoadCachedPreview(cacheFile, loaded));
    EXPECT_EQ(loaded.size(), picture.size());
    // JPEG has no alpha channel and loses some precision, hence white is tested as above 240 and
    // not as exactly 255.
    EXPECT_GT(qGray(loaded.pixel(5, 5)), 240);  // transparent parts become white

    ASSERT_TRUE(doc.open(QIODevice::ReadWrite));
    ASSERT_TRUE(doc.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    doc.close();
    EXPECT_TRUE(UsableCachedPreview(cachePath, kGuid, document).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(cacheFile));  // the stale picture is gone
}

TEST(PreviewCache, AHostileGuidNeitherWritesNorDeletesOutsideTheCache)
{
    QTemporaryDir dir;
    const QString cachePath = dir.filePath(QStringLiteral("sub/cache/"));
    ASSERT_TRUE(QDir().mkpath(cachePath));
    // Taken as a name below the cache, the GUID leads to the file beside "sub".
    const QString hostile = QStringLiteral("{../../victim-00000000000000000000000}");
    const QString victim = test::MakeFile(dir.filePath(QStringLiteral("victim-00000000000000000000000.jpeg")), "x");
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Older than the document, the victim would count as a stale picture and be deleted if the
    // lookup accepted the GUID. Storing would overwrite it, so the content is compared at the end.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    file.close();
    const QString document = test::MakeFile(dir.filePath(QStringLiteral("bild.png")), "x");

    EXPECT_TRUE(UsableCachedPreview(cachePath, hostile, document).isEmpty());
    EXPECT_FALSE(StorePreviewInCache(QImage(4, 4, QImage::Format_RGB32), cachePath, hostile));
    QFile kept(victim);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "x");
}

TEST(PreviewCache, AFileThatIsNoJpegDoesNotLoad)
{
    QTemporaryDir dir;
    QImage loaded;
    EXPECT_FALSE(LoadCachedPreview(test::MakeFile(dir.filePath(QStringLiteral("x.jpeg")), "kaputt"), loaded));
    // A missing file fails just like a damaged one, and neither call leaves anything in the image.
    EXPECT_FALSE(LoadCachedPreview(dir.filePath(QStringLiteral("fehlt.jpeg")), loaded));
    EXPECT_TRUE(loaded.isNull());
}

}  // namespace
}  // namespace zv
