/*
 * Turns a file into a preview picture that fits a box. ExtractImageThumbnail,
 * ShellBrowserThumbnail and CreateFileThumbnail all end in thumbnailBy, which works out the
 * request size, turns away missing files and calls the installed thumbnailer, or
 * MakeOwnFileThumbnail when none is installed. That one renders the first page of a PDF file, and
 * for other files tries the image readers and then the desktop's cache. The readers here fill the
 * caller's image only after a picture was made, so a failed attempt leaves it untouched for the
 * next. The installed thumbnailer is shared between threads under a mutex.
 */
#include "forms/file_thumbnails.h"

#include <memory>
#include <mutex>

#include <QCryptographicHash>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>
#include <QUrl>

#include "forms/pdf_document.h"
#include "foundation/files/file_kinds.h"
#include "foundation/settings/configuration.h"

namespace zv {

namespace {

// Held around both uses of installedThumbnailer(), which takes no lock itself.
std::mutex thumbnailerMutex;

FileThumbnailer& installedThumbnailer()
{
    // Starts empty, which currentThumbnailer takes as the sign to use MakeOwnFileThumbnail.
    static FileThumbnailer thumbnailer;
    return thumbnailer;
}

FileThumbnailer currentThumbnailer()
{
    // The function is copied out under the lock and run after it, so a slow thumbnail does not
    // hold up an install, and a replaced thumbnailer lives on until its call has ended.
    std::lock_guard lock(thumbnailerMutex);
    return installedThumbnailer() ? installedThumbnailer() : FileThumbnailer(MakeOwnFileThumbnail);
}

// `natural` scaled down to fit into the box, keeping its proportions; unchanged when it fits.
QSize shrunkInto(const QSize& natural, const QSize& box)
{
    if (natural.width() <= box.width() && natural.height() <= box.height())
        return natural;
    // The lower bound of one pixel matters for extreme proportions: 4000x10 scaled into 100x100
    // gives 100x0, an empty size, and becomes 100x1.
    return natural.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

bool readWith(QImageReader& reader, const QSize& fitInto, QImage& image)
{
    reader.setAutoTransform(true);
    const QSize natural = reader.size();
    // The scaled size is set before the read, so that a decoder that can scale does it while
    // reading.
    if (fitInto.isValid() && natural.isValid())
        reader.setScaledSize(shrunkInto(natural, fitInto));
    QImage result;
    if (!reader.read(&result) || result.isNull())
        return false;
    // The size asked before the read ignores the picture's orientation. A 4000x3000 photo to be
    // turned by a quarter is read at 600x450 for an 800x450 box, comes out as 450x600 and is
    // scaled here to 337x450. Formats that state no size are scaled here as well.
    if (fitInto.isValid() && result.size() != shrunkInto(result.size(), fitInto))
        result = result.scaled(shrunkInto(result.size(), fitInto), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image = std::move(result);
    return true;
}

// The first page of a PDF file rendered to fit into the box; false for a file poppler cannot
// open or that needs a password.
bool renderFirstPdfPage(const QString& fileName, const QSize& box, QImage& image)
{
    PdfDocument::LoadResult loaded;
    const std::shared_ptr<PdfDocument> document = PdfDocument::Load(fileName, {}, loaded);
    if (!document)
        return false;
    const QSizeF points = document->PageSize(0);
    if (points.isEmpty())
        return false;
    // The smaller ratio keeps the whole page inside the box, and a small page is enlarged. A page
    // of 595x842 points in an 800x450 box gets 0.534, so it is rendered at about 38 dpi; 72 dpi
    // would be one pixel a point.
    const double scale = std::min(box.width() / points.width(), box.height() / points.height());
    QImage result = document->RenderPage(0, 72.0 * scale);
    if (result.isNull())
        return false;
    image = std::move(result);
    return true;
}

// The thumbnail folders of the desktop's cache with the size their thumbnails are made for.
struct DesktopThumbnailFolder {
    const char* name;
    int size;
};
// Kept in rising size, because readDesktopThumbnail takes the first folder that is large enough.
constexpr DesktopThumbnailFolder kDesktopThumbnailFolders[] = {
    {"normal", 128}, {"large", 256}, {"x-large", 512}, {"xx-large", 1024}};
constexpr int kDesktopThumbnailFolderCount = int(std::size(kDesktopThumbnailFolders));

// A current thumbnail of the file in the desktop's thumbnail cache: named after the MD5 of the
// file's URI, and made from the file as it is now (its modification time). The folder whose
// size reaches the asked one is looked at first, then the larger ones, then the smaller ones.
bool readDesktopThumbnail(const QString& fileName, const QSize& box, QImage& image)
{
    const QFileInfo info(fileName);
    const QByteArray uri = QUrl::fromLocalFile(info.absoluteFilePath()).toEncoded();
    const QString name = QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
                         QStringLiteral(".png");
    const QString root =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/thumbnails/");
    const QString mtime = QString::number(info.lastModified().toSecsSinceEpoch());

    const int wanted = std::max(box.width(), box.height());
    int first = 0;
    // Stops at the last folder even when that is too small. For 450 the order becomes 512, 1024,
    // 256, 128; for 2000 it is 1024, 512, 256, 128.
    while (first < kDesktopThumbnailFolderCount - 1 && kDesktopThumbnailFolders[first].size < wanted)
        ++first;
    QList<int> order;
    for (int i = first; i < kDesktopThumbnailFolderCount; ++i)
        order << i;
    for (int i = first - 1; i >= 0; --i)
        order << i;

    for (const int i : order) {
        QImageReader reader(root + QLatin1String(kDesktopThumbnailFolders[i].name) + u'/' + name, "png");
        QImage thumbnail;
        if (!reader.read(&thumbnail) || thumbnail.isNull())
            continue;
        const QString thumbUri = thumbnail.text(QStringLiteral("Thumb::URI"));
        // A thumbnail without a stored modification time is passed over as outdated, while a
        // missing URI is accepted, since the file name already derives from it.
        if (thumbnail.text(QStringLiteral("Thumb::MTime")) != mtime ||
            (!thumbUri.isEmpty() && thumbUri != QString::fromLatin1(uri)))
            continue;
        image = thumbnail.scaled(shrunkInto(thumbnail.size(), box), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return true;
    }
    return false;
}

bool thumbnailBy(const QString& fileName, QImage& image, int width, int height, bool landscape)
{
    // Whatever the thumbnailer throws ends here as false, which gives the public functions their
    // promise not to raise.
    try {
        const QSize size = ThumbnailRequestSize(width, height, landscape);
        if (!size.isValid() || size.isEmpty() || !QFileInfo(fileName).isFile())
            return false;
        return currentThumbnailer()(fileName, size, image);
    } catch (...) {
        return false;
    }
}

}  // namespace

bool ReadImageFile(const QString& fileName, QImage& image, const QSize& fitInto)
{
    {
        QImageReader reader(fileName);
        if (readWith(reader, fitInto, image))
            return true;
    }
    // The first reader has gone out of scope by now, so the file is opened afresh. The probe goes
    // by content alone and ignores the extension.
    QImageReader probe(fileName);
    probe.setDecideFormatFromContent(true);
    const QByteArray format = probe.format();
    if (format.isEmpty())
        return false;
    QImageReader reader(fileName, format);
    return readWith(reader, fitInto, image);
}

QSize ThumbnailRequestSize(int width, int height, bool landscape)
{
    // 800x300 becomes 800x450, while 800x500 and the upright 300x400 stay as they are.
    if (landscape && height < width && height < kLandscapeThumbnailHeight)
        height = kLandscapeThumbnailHeight;
    return QSize(width, height);
}

FileThumbnailer InstallFileThumbnailer(FileThumbnailer thumbnailer)
{
    std::lock_guard lock(thumbnailerMutex);
    return std::exchange(installedThumbnailer(), std::move(thumbnailer));
}

bool MakeOwnFileThumbnail(const QString& fileName, const QSize& size, QImage& image)
{
    // The result for a PDF file is final: when its page cannot be rendered, neither the image
    // readers nor the cache are tried.
    if (IsPdfFile(fileName))
        return renderFirstPdfPage(fileName, size, image);
    return ReadImageFile(fileName, image, size) || readDesktopThumbnail(fileName, size, image);
}

bool ExtractImageThumbnail(const QString& fileName, QImage& image, int width, int height, bool landscape)
{
    return thumbnailBy(fileName, image, width, height, landscape);
}

bool ShellBrowserThumbnail(const QString& fileName, QImage& image, int width, int height, bool landscape)
{
    return thumbnailBy(fileName, image, width, height, landscape);
}

bool UsesImageExtraction(const QString& fileName, const QString& prevAltThumbnail)
{
    return ExtensionInDottedList(fileName, prevAltThumbnail);
}

bool CreateFileThumbnail(const QString& fileName, QImage& image, int width, int height, bool landscape)
{
    const TConfiguration* config = Configuration();
    if (UsesImageExtraction(fileName, config ? config->PrevAltThumbnail : QString()))
        return ExtractImageThumbnail(fileName, image, width, height, landscape);
    return ShellBrowserThumbnail(fileName, image, width, height, landscape);
}

}  // namespace zv
