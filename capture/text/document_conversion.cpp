#include "capture/text/document_conversion.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "capture/text/file_converter.h"
#include "capture/text/text_lines.h"
#include "forms/rtf_reader.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_paths.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"
#include "scanning/pages/image_io.h"
#include "scanning/pages/image_list_item.h"

namespace zv {

namespace {

ZV_RESTEXT(rsPictureNotConverted, "Grafik konnte nicht konvertiert werden.");

}  // namespace

void ConvertDocumentFile(const QString& source, const QString& target, bool overwrite)
{
    CheckFileExists(source);
    if (!overwrite && QFileInfo::exists(target))
        throw EZeError(SafeFormat(LoadResString(rsFileAlreadyExists), {target}));
    if (fileExtension(target).toLower() == QLatin1String(".txt")) {
        TFileConverter(source, nullptr).Macro_ExtractDocumentText(target);
        return;
    }
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        raiseFileError(sFileNotReadable, source);
    const QString format = ImageFormatOfContent(file);
    if (format.isEmpty())
        return;
    const QString targetFormat = ExtractFileExtNoDot(target).toLower();
    if (!IsWritableImageFormat(targetFormat))
        throw EZeError(SafeFormat(LoadResString(rsImageFormatNotSupported), {targetFormat}));
    const int pages = ImagePageCount(file, format);
    file.seek(0);
    TImageListItem picture(file, format, -1, kNoImageFrame, false);
    if (picture.ImgFormat == targetFormat && pages > 1) {
        // The target takes page 1 alone, as a conversion into another format does.
        TImageIO imgIO;
        QImage page;
        if (!picture.CopyToIEBitmap(page, false, 0, &imgIO, 1) || !picture.CopyFromBitmap(imgIO, page))
            throw EZeError(LoadResString(rsPictureNotConverted));
    } else {
        picture.ConvertTo(targetFormat, false);
    }
    picture.SaveToFile(target);
}

QStringList RtfToPlainTextList(const QString& rtf)
{
    return TextLines(RtfToPlainText(QStringView(rtf)));
}

}  // namespace zv
