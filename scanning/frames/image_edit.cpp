#include "scanning/frames/image_edit.h"

#include <algorithm>
#include <optional>

#include <QFileInfo>
#include <QImageWriter>

#include "foundation/files/file_contents.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"
#include "scanning/pages/image_list_item.h"
#include "scanning/pages/image_processing.h"

namespace zv {

namespace {

bool formatKnown(const TImageListItem& item)
{
    return IsReadableImageFormat(item.ImgFormat);
}

}  // namespace

void TImageEditor::SetCurrImage(TImageListItem* item)
{
    FCurrImage = item;
    ImageLoaded = false;
    FModified = false;
    m_image = QImage();
    m_io = TImageIO();
    if (!item || !formatKnown(*item))
        return;
    item->ImgStream().seek(0);
    QImage image;
    if (item->CopyToIEBitmap(image, false, 0, &m_io, 1)) {
        m_image = image;
        ImageLoaded = true;
    }
}

void TImageEditor::SetImage(const QImage& image)
{
    m_image = image;
    ImageLoaded = true;
}

void TImageEditor::Clear()
{
    m_image = QImage();
    ImageLoaded = false;
}

void TImageEditor::ApplyChangeToImageListItem()
{
    FModified = false;
    if (!FCurrImage || !formatKnown(*FCurrImage))
        return;
    FCurrImage->ClearStream();
    if (FCurrImage->CopyFromBitmap(m_io, m_image)) {
        FCurrImage->ImgWidth = m_image.width();
        FCurrImage->ImgHeight = m_image.height();
    }
    IsModified = true;
}

bool TImageEditor::CorrectSkew(bool fast)
{
    if (m_image.isNull())
        return false;
    const WaitCursor wait;
    const TConfiguration& config = ConfigurationOrDefaults();
    // A divisor below 1 is no valid setting; it counts as 1 (the full width).
    const int widthDivisor = fast ? std::max(1, int(config.ImgSkewDetectWidth)) : 1;
    const std::optional<double> angle = DetectSkewAngle(m_image, fast, config.ImgSkewDetectAngle, widthDivisor);
    if (!angle || *angle == 0)
        return false;
    if (DevActive && ConfirmAngle && !ConfirmAngle(QString::number(*angle) + QStringLiteral("°")))
        return false;
    m_image = DeskewBitmap(m_image, *angle, !fast);
    FModified = true;
    return true;
}

void TImageEditor::ReloadImage()
{
    SetCurrImage(FCurrImage);
}

void TImageEditor::SaveImageAs(const QString& fileName) const
{
    const QString format = QFileInfo(fileName).suffix().toLower();
    TImageIO io = m_io;
    QByteArray bytes;
    if (!io.Save(m_image, format, bytes))
        throw EZeError(SafeFormat(LoadResString(rsImageFormatNotSupported), {format}));
    WriteAnsiStringToFile(bytes, fileName, true);
}

QStringList TImageEditor::SaveAsFilters()
{
    QStringList patterns{QStringLiteral("*.tif"), QStringLiteral("*.tiff")};
    for (const QByteArray& format : QImageWriter::supportedImageFormats()) {
        const QString pattern = QStringLiteral("*.") + QString::fromLatin1(format).toLower();
        if (!patterns.contains(pattern))
            patterns.append(pattern);
    }
    QStringList filters;
    for (const QString& pattern : patterns)
        filters.append(pattern.mid(2).toUpper() + QStringLiteral(" (") + pattern + u')');
    return filters;
}

}  // namespace zv
