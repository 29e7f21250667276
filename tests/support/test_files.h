#pragma once

#include <QByteArray>
#include <QString>

namespace zv::test {

// The whole content of a file; empty when it cannot be read.
QByteArray readFileBytes(const QString& fileName);

// Replaces the file's content; fails the current test when the file cannot be written.
void writeFileBytes(const QString& fileName, const QByteArray& bytes);

}  // namespace zv::test
