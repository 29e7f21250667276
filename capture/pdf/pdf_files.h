#pragma once

// Reading and writing whole PDF files with qpdf for the page, merge and document-information
// routines. A document is read into memory before it is opened, so that it may be written over
// the file it came from; a file is written into a temporary file beside it and renamed over it
// in one step, so that a failed write leaves it as it was.
//
// Thread rule: any thread; a document is used by one thread at a time.

#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

class QPDF;
class QPDFWriter;

namespace zv {

// A qpdf document and the bytes it was read from (qpdf reads them as it goes).
struct TQpdfFile {
    TQpdfFile();
    ~TQpdfFile();
    TQpdfFile(TQpdfFile&&) noexcept;
    TQpdfFile& operator=(TQpdfFile&&) noexcept;

    QByteArray bytes;
    std::unique_ptr<QPDF> pdf;
};

// Reads the PDF file (without a password). Raises EZeError "<file> konnte nicht geöffnet
// werden." when it is missing, cannot be read or is no PDF qpdf can open.
TQpdfFile OpenQpdfFile(const QString& fileName);

// A new document without pages.
TQpdfFile NewQpdfFile();

// Writes the document as the file, set up by `prepare` before writing (compression, ...): the
// file is replaced in one step, or created. A read-only file is made writable for the change and
// read-only again on every path. False when it cannot be written; an existing file then stays
// as it was. The file's version is at least that of each document in `versionSources` (those whose
// pages it holds).
bool SaveQpdfFile(QPDF& pdf, const QString& fileName, const std::function<void(QPDFWriter&)>& prepare = {},
                  const std::vector<const QPDF*>& versionSources = {});

// Runs the action; a failure of qpdf (or any other library) comes out as EZeError with its
// message, an EZeError as it stands.
void RaiseLibraryErrorsAsZeError(const std::function<void()>& action);

}  // namespace zv
