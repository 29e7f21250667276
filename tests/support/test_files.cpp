#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <QFile>

namespace zv::test {

QByteArray readFileBytes(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFileBytes(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << fileName.toStdString();
}

}  // namespace zv::test
