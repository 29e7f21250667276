#pragma once

// Where the preview reads the first page of a prepared report (".qrp"): a reader installed at
// start-up by the folder that knows the format. It returns the report's page count and, with a
// stream, writes the first page's metafile into it; 0 when nothing could be read. It may raise
// EZeError for a damaged report.
//
// Thread rule: installed on the main thread while no preview runs; called from the preview's
// worker.

#include <functional>

#include <QString>

class QBuffer;

namespace zv {

using QrpPageReader = std::function<int(const QString& fileName, int pageNo, QBuffer* stream)>;

// Installs the reader and returns the previous one; an empty one means none (the default).
QrpPageReader InstallQrpPageReader(QrpPageReader reader);

// The installed reader's answer; 0 while none is installed.
int ReadPreviewQrpPage(const QString& fileName, int pageNo, QBuffer* stream);

}  // namespace zv
