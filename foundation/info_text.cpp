#include "foundation/info_text.h"

#include <algorithm>

#include <QSaveFile>

#include "foundation/files/file_errors.h"
#include "foundation/files/text_encoding.h"

namespace zv {

namespace {

constexpr int kMaxSeparatorWidth = 255;

}  // namespace

QStringList InfoTextLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('\n'));
}

QStringList InfoSeparatorLines(int count)
{
    return {QString(), QString(std::clamp(count, 0, kMaxSeparatorWidth), QLatin1Char('-')), QString()};
}

void SaveInfoLines(const QString& fileName, const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    const QByteArray bytes = EncodeAnsiOrMarkedUtf8(text);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        raiseFileError(sFileNotWritable, fileName);
}

QStringList InfoPrintLines(const QStringList& lines)
{
    return QStringList{QString()} + lines;
}

}  // namespace zv
