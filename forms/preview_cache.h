#pragma once

// The preview cache: a JPEG of what the image viewer showed for a document, kept under the
// document's GUID below the administrator's PreviewCachePath, so that later previews of the
// document need not read its file again.
//
// Thread rule: any thread; the preview reads and writes cache files on a worker.

#include <QImage>
#include <QString>

namespace zv {

// The cache file of the document with the GUID: cachePath + c1/c2/c3/c4/ + the GUID without
// braces + ".jpeg", c1 to c4 being the first four characters of the GUID without braces. Empty
// for an empty cache path and for anything but a GUID in braces of hex digits that is not the
// null GUID (38 characters). With createFolders the four folders are made (a failure shows only
// when the file is written).
QString GetPreviewCacheFileName(const QString& cachePath, const QString& guid, bool createFolders);

// The document's cache file when it can be shown: empty when there is no cache, no such file,
// or when the document's file is newer than it (both existing), in which case the stale cache
// file is deleted without a word.
QString UsableCachedPreview(const QString& cachePath, const QString& guid, const QString& documentFileName);

// Reads a cache file (the full JPEG image, not an embedded thumbnail); false when it cannot be
// loaded.
bool LoadCachedPreview(const QString& cacheFileName, QImage& image);

// Writes the image as the document's cache file when the cache folder exists, the four folders
// made first; transparent parts become white. The file is replaced only once the new one is
// complete. False when there is no cache or the file cannot be written.
bool StorePreviewInCache(const QImage& image, const QString& cachePath, const QString& guid);

}  // namespace zv
