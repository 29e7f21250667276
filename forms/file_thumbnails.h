#pragma once

// Thumbnails of files for the preview and the PDF report. Both ways of the interface (the
// image-extraction way and the shell-object way) end in the one thumbnailer of this unit:
// pictures through Qt's image readers, PDF files by their first page through poppler, and any
// other file through the desktop's thumbnail cache (the freedesktop thumbnail folders) when it
// holds a current thumbnail of it.
//
// Thread rule: every function but CreateFileThumbnail may run on any thread; the preview calls
// them on a worker. CreateFileThumbnail reads the run's configuration: main thread only.

#include <functional>

#include <QImage>
#include <QSize>
#include <QString>

namespace zv {

// Reads a picture file: as its extension says, and when that fails, once more in the format its
// content shows (a PNG named ".jpg"). A valid `fitInto` reads it scaled down to fit, never
// enlarged. False (image untouched) when neither gives a picture.
bool ReadImageFile(const QString& fileName, QImage& image, const QSize& fitInto = {});

// The height a landscape request is raised to, so that a thumbnail in a wide and low preview
// can be shown at its own size from its top.
inline constexpr int kLandscapeThumbnailHeight = 450;

// The size a thumbnail is made at: with `landscape` set, a height smaller than the width and
// smaller than 450 becomes 450; otherwise the size as asked.
QSize ThumbnailRequestSize(int width, int height, bool landscape);

// Makes a thumbnail of an existing file that fits into `size`; true with `image` filled, false
// (image untouched) when the file yields none.
using FileThumbnailer = std::function<bool(const QString& fileName, const QSize& size, QImage& image)>;

// Installs the thumbnailer the three functions below use and returns the previous one; an empty
// one restores this unit's own (tests install a double).
FileThumbnailer InstallFileThumbnailer(FileThumbnailer thumbnailer);

// This unit's own thumbnailer: a picture read scaled down to fit (never enlarged), a PDF file's
// first page rendered to fit, else the desktop's cached thumbnail of the file scaled down to
// fit; false when none of them gives a picture.
bool MakeOwnFileThumbnail(const QString& fileName, const QSize& size, QImage& image);

// The image-extraction way: the landscape rule, false for a missing file, then the thumbnailer.
// Never raises: any failure gives false.
bool ExtractImageThumbnail(const QString& fileName, QImage& image, int width, int height, bool landscape);

// The shell-object way: the same steps as ExtractImageThumbnail (on this system both reach the
// same thumbnailer). Never raises.
bool ShellBrowserThumbnail(const QString& fileName, QImage& image, int width, int height, bool landscape);

// Whether a file's thumbnail takes the image-extraction way: its extension (compared in lower
// case) is listed in `prevAltThumbnail` (extensions each with a leading and a trailing dot,
// ".psd.ai."). An empty list sends every file the shell-object way.
bool UsesImageExtraction(const QString& fileName, const QString& prevAltThumbnail);

// A thumbnail by the way the configuration's PrevAltThumbnail chooses for the file; the result
// is that way's. Never raises.
bool CreateFileThumbnail(const QString& fileName, QImage& image, int width, int height, bool landscape);

}  // namespace zv
