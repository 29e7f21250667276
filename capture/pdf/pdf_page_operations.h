#pragma once

// The plain page operations on PDF files: copying pages into another PDF, compressing the page
// content, merging PDFs into one. Each routine opens its own documents with qpdf and keeps
// nothing between calls; a file is written into a temporary file beside it and renamed over it,
// a read-only file made writable for the change and read-only again afterwards.
//
// Thread rule: any thread.

#include <QString>
#include <QStringList>

namespace zv {

// Copies the pages named by the range list (page numbers and "first-last" ranges separated by
// commas, blanks around them allowed; pages in the order listed) from the source into the
// target: behind its pages when it exists, else into a new file that holds exactly these pages.
// True when the target was saved. False, with the target untouched, when a file cannot be read,
// the list is empty or names a page the source lacks or a range that runs backwards, or the
// target cannot be written. Never raises.
bool ExtractPdfPages(const QString& sourceFile, const QString& targetFile, const QString& pageRanges);

// Compresses the streams of the file that are not compressed yet (the page content among them)
// and saves it in place; true when saved. False, with the file untouched, when it cannot be
// read or written. Never raises.
bool CompressPdfContent(const QString& fileName);

// Merges the pages of the source files, in order, into the target: the first source's document
// (its information entries among the rest) followed by the pages of the others. The target is
// replaced only when every source was read and the result written; otherwise it stays as it
// was and EZeError "Fehler beim Speichern in "<target>"." is raised. The target may be one of
// the sources. No sources: nothing happens.
void MergePdfFiles(const QString& targetFile, const QStringList& sourceFiles);

}  // namespace zv
