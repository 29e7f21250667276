#include "foundation/files/file_kinds.h"

#include <memory>

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <archive.h>

#include "foundation/files/archive_formats.h"
#include "foundation/files/file_paths.h"

namespace zv {

namespace {

bool hasExtension(const QString& fileName, std::initializer_list<const char*> extensions)
{
    const QString extension = fileExtension(fileName);
    for (const char* candidate : extensions) {
        if (extension.compare(QLatin1String(candidate), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

struct ArchiveReadDeleter {
    void operator()(archive* a) const { archive_read_free(a); }
};

// Whether the archive library recognises the file as an archive: a packed format (ZIP also
// behind a program stub, TAR, CAB, 7-Zip, RAR), or a gzip-compressed file.
bool archiveLibraryRecognises(const QString& fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    {
        std::unique_ptr<archive, ArchiveReadDeleter> reader(archive_read_new());
        SupportArchiveFormats(reader.get());
        if (archive_read_open_filename(reader.get(), path.constData(), 64 * 1024) == ARCHIVE_OK) {
            archive_entry* entry = nullptr;
            const int status = archive_read_next_header(reader.get(), &entry);
            if (status == ARCHIVE_OK || status == ARCHIVE_WARN
                || (status == ARCHIVE_EOF && archive_format(reader.get()) != 0))
                return true;
        }
    }
    std::unique_ptr<archive, ArchiveReadDeleter> reader(archive_read_new());
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_format_raw(reader.get());
    if (archive_read_open_filename(reader.get(), path.constData(), 64 * 1024) != ARCHIVE_OK)
        return false;
    archive_entry* entry = nullptr;
    return archive_read_next_header(reader.get(), &entry) == ARCHIVE_OK
           && archive_filter_code(reader.get(), 0) == ARCHIVE_FILTER_GZIP;
}

}  // namespace

bool IsPdfFile(const QString& fileName)
{
    return hasExtension(fileName, {".pdf"});
}

bool IsJpgFile(const QString& fileName)
{
    return hasExtension(fileName, {".jpg", ".jpeg"});
}

bool IsJpegFile(const QString& fileName)
{
    return IsJpgFile(fileName);
}

bool IsTiffFile(const QString& fileName)
{
    return hasExtension(fileName, {".tif", ".tiff"});
}

bool IsJbig2File(const QString& fileName)
{
    return hasExtension(fileName, {".jbig2", ".jb2"});
}

bool IsIniFile(const QString& fileName)
{
    return hasExtension(fileName, {".ini"});
}

bool IsLnkFile(const QString& fileName)
{
    return hasExtension(fileName, {".lnk"});
}

bool IsUrlFile(const QString& fileName)
{
    return hasExtension(fileName, {".url"});
}

bool IsMhtFile(const QString& fileName)
{
    return hasExtension(fileName, {".mht", ".mhtml"});
}

bool IsTextFile(const QString& fileName)
{
    return hasExtension(fileName, {".txt", ".ini", ".vcf", ".zefti"});
}

bool IsMailFile(const QString& fileName, bool textCountsAsMail)
{
    return hasExtension(fileName, {".eml", ".nws", ".msg"})
           || (textCountsAsMail && hasExtension(fileName, {".txt"}));
}

bool IsWinmailDat(const QString& fileName)
{
    return QFileInfo(fileName).fileName().compare(QLatin1String("winmail.dat"), Qt::CaseInsensitive) == 0;
}

bool IsOfficeOpenXmlFile(const QString& fileName)
{
    return ExtensionInDottedList(fileName, QStringLiteral(".docx.docm.dotx.dotm.xlsx.xlsm.pptx.ppsx."));
}

bool IsOpenDocumentFile(const QString& fileName)
{
    return ExtensionInDottedList(fileName, QStringLiteral(".odf.odg.odp.ods.odt.sxc.sxd.sxi.sxw."));
}

bool ExtensionInDottedList(const QString& fileName, const QString& dottedList)
{
    const QString extension = fileExtension(fileName).toLower();
    return extension.size() > 1 && dottedList.contains(extension + QLatin1Char('.'));
}

bool IsCadFile(const QString& fileName)
{
    return ExtensionInDottedList(
        fileName, QStringLiteral(".cgm.dwf.dwfx.dwg.dwt.dxf.dxt.gp2.pcl.plt.hgl.hpg.plo.hpgl.hpgl2.sat.iges.igs."
                                 "step.stp.stpz.brep.stl.svg.svgz.svgm.sldprt.x_t.x_b."));
}

bool IsHtmlFile(const QString& fileName)
{
    static const QMimeDatabase database;
    return database.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).inherits(QStringLiteral("text/html"));
}

bool IsWebUrl(const QString& text)
{
    for (const char* scheme : {"http://", "https://", "ftp://", "ftps://"}) {
        if (text.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool IsArchiveFile(const QString& fileName)
{
    return hasExtension(fileName, {".zip", ".jar", ".tar", ".gz", ".tgz", ".cab", ".exe"})
           && QFileInfo(fileName).isFile() && archiveLibraryRecognises(fileName);
}

bool HasArchiveExt(const QString& fileName)
{
    return hasExtension(fileName, {".zip", ".jar", ".tar", ".gz", ".tgz", ".cab"})
           || (hasExtension(fileName, {".exe"}) && IsArchiveFile(fileName));
}

bool IsContainerFile(const QString& fileName)
{
    return QFileInfo::exists(fileName)
           && (hasExtension(fileName, {".eml", ".msg"}) || IsWinmailDat(fileName) || HasArchiveExt(fileName));
}

}  // namespace zv
