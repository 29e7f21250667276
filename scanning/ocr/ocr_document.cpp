/*
 * Runs OCR over one document file and returns a kOcr result code. ExecuteOcrToFile picks the road
 * from the configured software, the file kind and whether a program was given; InstallOcrHooks
 * makes it reachable for the archive. Image files are handled here: recogniseImageFile recognises
 * the pages in parallel, merges the outcomes and stores the text. Messages of failed pages collect
 * in one error text that is logged at the end, whereas a missing task GUID or program is raised as
 * EZeError.
 */
#include "scanning/ocr/ocr_document.h"

#include <vector>

#include <QFile>
#include <QFileInfo>

#include "archive/fulltext_retrieval.h"
#include "archive/ocr_hooks.h"
#include "database/doc_file_attributes.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_kinds.h"
#include "foundation/files/zip_archive.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "scanning/ocr/ocr_backup.h"
#include "scanning/ocr/ocr_engines.h"
#include "scanning/ocr/ocr_external.h"
#include "scanning/ocr/ocr_hot_folder.h"
#include "scanning/ocr/ocr_page_pool.h"
#include "scanning/ocr/ocr_pdf_text_layer.h"
#include "scanning/pages/image_io.h"
#include "scanning/pages/image_list_item.h"

namespace zv {

namespace {

const QString kOcr = QStringLiteral("OCR");

// What one page of an image file gave.
struct ImagePageOutcome {
    // Set last, so a page that raised stays false. A page that raised nothing counts as recognised
    // even when its text is empty.
    bool recognised = false;
    QString text;
    QString error;
};

// The text of an image file, page by page: stored as TIFF text tag or as index words in the
// sidecar when a page gave text. 0 every page recognised, 2 some, 1 none.
int recogniseImageFile(const QString& fileName, QString& errorText, const TConfiguration& settings)
{
    const bool tiff = IsTiffFile(fileName);
    // An unreadable TIFF gives -1, with which the merge loop below makes no pass and no page
    // counts as recognised.
    const int pageCount = tiff ? GetTiffPageCount(fileName) : 1;
    // The caller's settings outlive the pages' work, which ends before this returns.
    const TConfigurationSnapshot snapshot(TConfigurationSnapshot(), &settings);
    const std::vector<ImagePageOutcome> outcomes =
        MapPagesInParallel<ImagePageOutcome>(pageCount, [&fileName, &snapshot](int page) {
            ImagePageOutcome outcome;
            // Exceptions end inside the page's own work, so one bad page leaves the outcomes of
            // the others intact.
            try {
                TImageListItem item(fileName, page);
                item.UseSettings(snapshot);
                outcome.text = RecognizeOcrPage(item);
                outcome.recognised = true;
            } catch (const std::exception& e) {
                outcome.error = ErrorMessageOf(e);
            } catch (...) {
                outcome.error = LoadResString(rsUnknown);
            }
            return outcome;
        });

    QString text;
    bool anyRecognised = false;
    bool anyFailed = false;
    for (int page = 1; page <= pageCount; ++page) {
        // Pages count from 1, the vector from 0. Reading it in order keeps the text in page order
        // whichever page finished first. If page 2 of 3 fails, text holds pages 1 and 3, errorText
        // has one line, and the result is kOcrPartlyDone.
        const ImagePageOutcome& outcome = outcomes[size_t(page - 1)];
        if (outcome.recognised) {
            text += outcome.text;
            anyRecognised = true;
        } else {
            anyFailed = true;
            errorText += u'\r' + LoadResString(rsOcrPage) + u' ' + QString::number(page) + QStringLiteral(": ")
                         + outcome.error;
        }
    }
    if (!anyRecognised)
        return kOcrNothingRecognised;
    // A tag setting outside the range, such as 0, sends a TIFF's text to the sidecar too. An
    // exception from writing the tag leaves this function, while an EZeError from the sidecar
    // becomes kOcrFailed.
    if (tiff && settings.FtiTiffOcrTag >= kFirstTiffOcrTag && settings.FtiTiffOcrTag <= kLastTiffOcrTag) {
        WriteTiffTextTag(fileName, text, settings.FtiTiffOcrTag);
    } else {
        QString words = QStringLiteral(".");
        TFullTextRetrieval::GetKeyWordsFromString(text, words, kwuUpdate, nullptr, TFtiWordSettings::Of(&settings));
        try {
            WriteExtractedText(fileName, words);
        } catch (const EZeError& e) {
            // Reported as a failure, so that the task tries again and the words are not lost.
            errorText += u'\r' + e.message();
            return kOcrFailed;
        }
    }
    return anyFailed ? kOcrPartlyDone : kOcrDone;
}

}  // namespace

namespace ocr {

int ExecuteOcrToFile(const QString& fileName, bool inThread, const QString& program, const QString& resultSuffix,
                     const QString& taskGUID, const TConfiguration* settings)
{
    const TConfiguration& config = settings ? *settings : ConfigurationOrDefaults();
    const TOcrSoftware software = config.OcrSoftware;
    const bool internal = IsInternalOcrSoftware(software) && program.isEmpty();
    int result = kOcrNothingRecognised;
    QString errorText;
    // A given program takes even internal software into this block. OmniPage is split by file
    // kind: its PDFs enter here, its image files go on to recogniseImageFile, and neither way
    // looks at the given program.
    if (!internal && (software != ocrOmniPage || IsPdfFile(fileName))) {
        if (software == ocrOmniPage) {
            result = OcrPdfWithOmniPage(fileName, inThread) ? kOcrDone : kOcrFailed;
        } else if (software == ocrHotFolder) {
            if (taskGUID.isEmpty())
                throw EZeError(SafeFormat(LoadResString(rsErrorExecuting), {QStringLiteral("OCR Hot Folder")}) + u'\r'
                               + SafeFormat(LoadResString(rsIsEmpty), {QStringLiteral("GUID")}));
            result = ProcessOcrHotFolder(fileName, taskGUID, config.OcrPathName, inThread, config) ? kOcrDone
                                                                                                   : kOcrFailed;
        } else {
            // A given program that does not exist is passed over silently for OcrExeName. The
            // error below therefore names OcrExeName, not the program the caller asked for.
            const QString chosen = !program.isEmpty() && QFileInfo::exists(program) ? program : config.OcrExeName;
            if (!QFileInfo::exists(chosen))
                throw EZeError(SafeFormat(LoadResString(rsOcrMacroVariableError), {QStringLiteral("{ExecuteOCR..}")})
                               + u' ' + SafeFormat(LoadResString(rsFileNotFound), {chosen}));
            result = RunExternalOcr(fileName, chosen, software == ocrScan2Pdf, resultSuffix, inThread, config)
                         ? kOcrDone
                         : kOcrFailed;
        }
    } else if (IsPdfFile(fileName)) {
        result = InternalOcrToPDF(fileName, errorText, inThread, config);
    } else {
        result = recogniseImageFile(fileName, errorText, config);
    }
    // Partial success is logged as well. An exception thrown above skips this step, and the lines
    // gathered until then are not written here.
    if (!errorText.isEmpty())
        WriteErrorLog(QStringLiteral("ExecuteOcrToFile: ") + errorText);
    return result;
}

}  // namespace ocr

int GetTiffPageCount(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const int pages = ImagePageCount(file, QStringLiteral("tif"));
    // A count of zero is reported like an unreadable file, so callers get a positive number or -1.
    return pages > 0 ? pages : -1;
}

bool OcrPdfWithOmniPage(const QString& /*fileName*/, bool inThread)
{
    ShowErrorMessage(SafeFormat(LoadResString(rsNotExecuted), {kOcr}) + u'\r' + LoadResString(rsOmniPageUnavailable),
                     kOcr, kOcrHelpTopic, inThread);
    return false;
}

void InstallOcrHooks()
{
    InstallExecuteOcrToFileHook(&ocr::ExecuteOcrToFile);
    InstallDeleteTildeCopyHook(&ocr::DeleteTildeCopy);
}

}  // namespace zv
