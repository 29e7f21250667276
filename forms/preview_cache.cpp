/*
 * Keeps preview images as JPEG files in a folder tree keyed by document GUID. Reading takes two
 * steps: UsableCachedPreview gives the name of a file that is not out of date, and
 * LoadCachedPreview decodes it. Both the lookup and StorePreviewInCache get the name from
 * GetPreviewCacheFileName, so with an unacceptable GUID the name is empty and nothing is read or
 * written.
 */
#include "forms/preview_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>
#include <QUuid>

#include "foundation/files/file_paths.h"

namespace zv {

namespace {

constexpr int kGuidLength = 38;  // "{" + 36 characters + "}"

// The GUID comes from a table column: only "{8-4-4-4-12 hex digits}" names a file, so that no
// text leads out of the cache folder.
bool isCacheableGuid(const QString& guid)
{
    return guid.size() == kGuidLength && guid.startsWith(u'{') && guid.endsWith(u'}') &&
           !QUuid::fromString(guid).isNull();
}

}  // namespace

QString GetPreviewCacheFileName(const QString& cachePath, const QString& guid, bool createFolders)
{
    if (cachePath.isEmpty() || !isCacheableGuid(guid))
        return {};
    const QString bare = guid.mid(1, kGuidLength - 2);
    QString folder = cachePath.endsWith(u'/') ? cachePath : cachePath + u'/';
    // A GUID that begins with {3F25 under the path /cache gives the folder /cache/3/F/2/5/.
    for (int i = 0; i < 4; ++i) {
        folder += bare.at(i);
        folder += u'/';
    }
    if (createFolders)
        QDir().mkpath(folder);
    return folder + bare + QStringLiteral(".jpeg");
}

QString UsableCachedPreview(const QString& cachePath, const QString& guid, const QString& documentFileName)
{
    const QString cacheFile = GetPreviewCacheFileName(cachePath, guid, false);
    if (cacheFile.isEmpty() || !QFileInfo::exists(cacheFile))
        return {};
    if (IsFileNewer(documentFileName, cacheFile)) {
        QFile::remove(cacheFile);
        return {};
    }
    return cacheFile;
}

bool LoadCachedPreview(const QString& cacheFileName, QImage& image)
{
    QImageReader reader(cacheFileName, "jpeg");
    QImage result;
    if (!reader.read(&result) || result.isNull())
        return false;
    image = std::move(result);
    return true;
}

bool StorePreviewInCache(const QImage& image, const QString& cachePath, const QString& guid)
{
    // Without the test for the folder, making the four folders would also create a missing cache
    // path.
    if (image.isNull() || cachePath.isEmpty() || !QFileInfo(cachePath).isDir())
        return false;
    const QString cacheFile = GetPreviewCacheFileName(cachePath, guid, true);
    if (cacheFile.isEmpty())
        return false;
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    {
        // The painter must be gone before the image is saved, hence the block.
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
    }
    // If encoding fails, commit is not reached and the earlier cache file stays.
    QSaveFile file(cacheFile);
    return file.open(QIODevice::WriteOnly) && opaque.save(&file, "jpeg") && file.commit();
}

}  // namespace zv
