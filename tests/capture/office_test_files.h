#pragma once

#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zv::test {

// A ZIP package holding the entries (stored name, bytes) in the order given.
void writePackage(const QString& fileName, const std::vector<std::pair<QString, QByteArray>>& entries);

// The extensions of the office samples, in a fixed order.
QStringList officeSampleExtensions();

// Writes a small sample of the kind its extension names: the packages (docx, xlsx, pptx, odt,
// ods, xps, epub) and the WordPerfect file are written by the test; doc, rtf and xls are
// converted by the installed LibreOffice from the tests' own documents, once per test program.
void writeOfficeSample(const QString& fileName);

// The text the converter gives for the sample of the extension (the dates and numbers of the
// xls sample in German).
QString officeSampleText(const QString& extension);

}  // namespace zv::test
