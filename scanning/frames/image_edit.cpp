/*
 * Holds one page's image for editing. SetCurrImage decodes the page into m_image and keeps the
 * decoder's parameters in m_io, CorrectSkew changes m_image, and the result goes back into the
 * page through ApplyChangeToImageListItem or into a file through SaveImageAs. FModified stands for
 * edits the page does not have yet, IsModified for edits it has received. ReloadImage decodes the
 * page's own bytes again and so undoes whatever was not applied.
 */
#include "scanning/frames/image_edit.h"

#include <algorithm>
#include <optional>

#include <QFileInfo>
#include <QImageWriter>
#include <QLocale>
#include <QRegularExpression>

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
    // A null page or an unknown format ends here with image, parameters and flags already reset,
    // so nothing of the former page's picture stays in the view.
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
    // The page stays remembered, so ReloadImage can bring its image back.
    m_image = QImage();
    ImageLoaded = false;
    FModified = false;
}

void TImageEditor::ApplyChangeToImageListItem()
{
    if (!FCurrImage || !formatKnown(*FCurrImage)) {
        FModified = false;
        return;
    }
    const QString format = FCurrImage->ImgFormat.toLower();
    if (!IsWritableImageFormat(format))
        throw EZeError(SafeFormat(LoadResString(rsImageFormatNotSupported), {format}));
    // The page's JPEG quality when the decoder could read it, else the configured one, as the
    // captured pages' own changes store it.
    TImageIO io = m_io;
    if (io.Params.JpegQuality <= 0)
        io.Params.JpegQuality = ConfigurationOrDefaults().ImgJPegQuality;
    // The bytes are replaced only once the image is encoded and written; a failure keeps them.
    if (m_image.isNull() || !FCurrImage->CopyFromBitmap(io, m_image))
        throw EZeError(LoadResString(rsImageEditApplyFailed));
    // Reached only after the page took the new bytes, so its size and both flags change together
    // with them.
    FCurrImage->ImgWidth = m_image.width();
    FCurrImage->ImgHeight = m_image.height();
    FModified = false;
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
    // Fast: the coarse search on the scaled-down page without edge detection; normal: the fine
    // search in steps of a tenth on the page's edges.
    const std::optional<double> angle = fast
        ? DetectSkewAngle(m_image, true, config.ImgSkewDetectAngle, widthDivisor)
        : DetectSkewAngle(m_image, false, config.ImgSkewDetectAngle, 1, true, kFineSkewStep);
    if (!angle || *angle == 0)
        return false;
    // Asked before the image is touched: a refusal leaves both the image and FModified as they
    // were.
    if (DevActive && ConfirmAngle && !ConfirmAngle(AngleText(*angle)))
        return false;
    m_image = DeskewBitmap(m_image, *angle, !fast);
    FModified = true;
    return true;
}

void TImageEditor::ReloadImage()
{
    SetCurrImage(FCurrImage);
}

QString TImageEditor::AngleText(double angle)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Fifteen significant digits hide binary rounding: 0.30000000000000004 is written as 0.3, with
    // the locale's decimal sign.
    return locale.toString(angle, 'g', 15) + QStringLiteral("°");
}

QString TImageEditor::SaveAsFileName(const QString& fileName, const QString& filter)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (!suffix.isEmpty() && IsWritableImageFormat(suffix))
        return fileName;
    // "PNG (*.png)": the extension of the filter's first pattern.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    const QRegularExpressionMatch match = pattern.match(filter);
    // The extension is added, not exchanged: when v2 names no written format, scan.v2 with the
    // filter PNG (*.png) becomes scan.v2.png.
    return match.hasMatch() ? fileName + u'.' + match.captured(1).toLower() : fileName;
}

QString TImageEditor::SaveImageAs(const QString& fileName, const QString& filter) const
{
    const QString target = SaveAsFileName(fileName, filter);
    const QString format = QFileInfo(target).suffix().toLower();
    TImageIO io = m_io;
    if (io.Params.JpegQuality <= 0)
        io.Params.JpegQuality = ConfigurationOrDefaults().ImgJPegQuality;
    // The image is encoded in memory first, so a format that fails leaves an existing target file
    // untouched.
    QByteArray bytes;
    if (!io.Save(m_image, format, bytes))
        throw EZeError(SafeFormat(LoadResString(rsImageFormatNotSupported), {format}));
    WriteAnsiStringToFile(bytes, target, true);
    return target;
}

QStringList TImageEditor::SaveAsFilters()
{
    QStringList patterns{QStringLiteral("*.tif"), QStringLiteral("*.tiff")};
    for (const QByteArray& format : QImageWriter::supportedImageFormats()) {
        const QString pattern = QStringLiteral("*.") + QString::fromLatin1(format).toLower();
        // The two TIFF spellings are set at the front by hand; this check keeps a second entry out
        // when Qt offers them too.
        if (!patterns.contains(pattern))
            patterns.append(pattern);
    }
    QStringList filters;
    // "*.tif" becomes "TIF (*.tif)", the form from which SaveAsFileName takes the extension.
    for (const QString& pattern : patterns)
        filters.append(pattern.mid(2).toUpper() + QStringLiteral(" (") + pattern + u')');
    return filters;
}

}  // namespace zv
