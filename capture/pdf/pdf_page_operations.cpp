#include "capture/pdf/pdf_page_operations.h"

#include <optional>
#include <vector>

#include <QFileInfo>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "capture/pdf/pdf_files.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"
#include "scanning/ocr/ocr_pdf_text_layer.h"

namespace zv {

namespace {

// A page number of a range list; 0 when the text is none or lies outside 1..pageCount.
int rangePage(const QString& text, int pageCount)
{
    bool ok = false;
    const int page = text.trimmed().toInt(&ok);
    return ok && page >= 1 && page <= pageCount ? page : 0;
}

// The pages (from 1) of the range list; nullopt for an empty list or a bad entry.
std::optional<std::vector<int>> rangeListPages(const QString& ranges, int pageCount)
{
    std::vector<int> pages;
    for (const QString& entry : ranges.split(u',')) {
        const qsizetype dash = entry.indexOf(u'-');
        const int first = rangePage(dash < 0 ? entry : entry.left(dash), pageCount);
        const int last = dash < 0 ? first : rangePage(entry.mid(dash + 1), pageCount);
        if (first == 0 || last < first)
            return std::nullopt;
        for (int page = first; page <= last; ++page)
            pages.push_back(page);
    }
    return pages;
}

}  // namespace

bool ExtractPdfPages(const QString& sourceFile, const QString& targetFile, const QString& pageRanges)
{
    try {
        const TQpdfFile source = OpenQpdfFile(sourceFile);
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*source.pdf).getAllPages();
        const std::optional<std::vector<int>> wanted = rangeListPages(pageRanges, int(pages.size()));
        if (!wanted)
            return false;
        const TQpdfFile target = QFileInfo::exists(targetFile) ? OpenQpdfFile(targetFile) : NewQpdfFile();
        QPDFPageDocumentHelper targetPages(*target.pdf);
        for (const int page : *wanted)
            targetPages.addPage(pages[size_t(page - 1)], false);
        return SaveQpdfFile(*target.pdf, targetFile, {}, {source.pdf.get()});
    } catch (const std::exception&) {
        return false;
    }
}

bool CompressPdfContent(const QString& fileName)
{
    try {
        const TQpdfFile file = OpenQpdfFile(fileName);
        return SaveQpdfFile(*file.pdf, fileName, [](QPDFWriter& writer) {
            writer.setDecodeLevel(qpdf_dl_generalized);
            writer.setCompressStreams(true);
        });
    } catch (const std::exception&) {
        return false;
    }
}

void MergePdfFiles(const QString& targetFile, const QStringList& sourceFiles)
{
    if (sourceFiles.isEmpty())
        return;
    bool saved = false;
    try {
        std::vector<TQpdfFile> sources;
        for (const QString& sourceFile : sourceFiles)
            sources.push_back(OpenQpdfFile(sourceFile));
        QPDFPageDocumentHelper merged(*sources.front().pdf);
        for (size_t i = 1; i < sources.size(); ++i) {
            for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*sources[i].pdf).getAllPages())
                merged.addPage(page, false);
        }
        std::vector<const QPDF*> versions;
        for (const TQpdfFile& source : sources)
            versions.push_back(source.pdf.get());
        saved = SaveQpdfFile(*sources.front().pdf, targetFile, {}, versions);
    } catch (const std::exception&) {
        saved = false;
    }
    if (!saved)
        throw EZeError(SafeFormat(LoadResString(rsOcrErrorSavingIn), {targetFile}));
}

}  // namespace zv
