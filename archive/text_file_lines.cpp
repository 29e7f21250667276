/*
 * Reads a whole text file, decodes it and cuts it into lines, raising an error with the file's
 * name when a step fails.
 */
#include "archive/text_file_lines.h"

#include <QFile>
#include <QRegularExpression>

#include "foundation/files/file_errors.h"
#include "foundation/files/text_encoding.h"

namespace zv {

QStringList ReadAnsiTextLines(const QString& fileName)
{
    QFile file(fileName);
    if (!file.exists())
        raiseFileError(rsFileNotFound, fileName);
    if (!file.open(QIODevice::ReadOnly))
        raiseFileError(sFileNotReadable, fileName);
    const QByteArray bytes = file.readAll();
    // readAll returns what it has when a read breaks off; only the error state reveals that.
    if (file.error() != QFileDevice::NoError)
        raiseFileError(sFileNotReadable, fileName);
    return SplitTextLines(DecodeMarkedOrAnsi(bytes));
}

QStringList SplitTextLines(const QString& text)
{
    // CR LF must stand first, or "a\r\nb" would give an empty line between a and b.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    // A line break at the end closes the last line; it starts no empty one.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace zv
