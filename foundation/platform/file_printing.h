#pragma once

// Printing a document file as it stands on the default printer through the print spooler
// (CUPS). The spooler's own filters take PDF, PostScript, plain text and images; any other kind
// of file would need the program that made it and is not printed here.
//
// Thread rule: main thread only.

#include <functional>

#include <QString>

namespace zv {

// The document format the spooler is given for the file, judged by content and name:
// "application/pdf", "application/postscript", "text/plain" for every kind of plain text, or the
// image's own type (PNG, JPEG, GIF, TIFF); empty for any other kind.
QString PrintableMimeType(const QString& fileName);

// Sends a file of that format to the default printer as one job with that title. Returns an empty
// text when the job was queued, else the reason it was not.
using TFilePrinter =
    std::function<QString(const QString& fileName, const QString& mimeType, const QString& jobTitle)>;

// Installs the printer and returns the previous one; an empty one restores the spooler's.
TFilePrinter InstallFilePrinter(TFilePrinter printer);

// Prints the file in that format through the installed printer, the job titled with the file's
// name. Returns an empty text when the job was queued, else the reason ("Es ist kein
// Standarddrucker eingerichtet." or the spooler's message).
QString PrintDocumentFile(const QString& fileName, const QString& mimeType);

}  // namespace zv
