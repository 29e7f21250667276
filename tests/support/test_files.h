#pragma once

#include <QByteArray>
#include <QString>

namespace zv::test {

// The whole content of a file (empty when it cannot be read).
QByteArray readBytes(const QString& fileName);
// Writes the bytes as the file's whole content; raises std::runtime_error when it cannot.
void writeBytes(const QString& fileName, const QByteArray& bytes);

// Writes a two-page grey TIFF, 4 × 2 pixels a page, with the description "Seite zwei" on page 2.
void writeTwoPageTiff(const QString& fileName);

}  // namespace zv::test
