#pragma once

// The text PDFs the import benchmarks import: German invoices and letters of one to three A4
// pages written with QPdfWriter, each holding a Vorgangsnummer no other holds.

#include <QString>
#include <QStringList>

namespace zv::bench {

// The Vorgangsnummer of the document, of equal width so that none begins another.
QString caseNumber(int document);

// Writes the documents 1 to `count` into the folder (made), named "Brief_000001.pdf",
// "Rechnung_000002.pdf", ..., always the same ones for the same number, and returns their paths
// in document order.
QStringList makeTextPdfCorpus(const QString& folder, int count);

}  // namespace zv::bench
