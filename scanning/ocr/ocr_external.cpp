#include "scanning/ocr/ocr_external.h"

#include <atomic>

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include "database/module_hooks.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_paths.h"
#include "foundation/files/text_encoding.h"
#include "foundation/platform/file_types.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "scanning/ocr/ocr_backup.h"
#include "scanning/ocr/ocr_engines.h"
#include "scanning/ocr/ocr_page_pool.h"
#include "scanning/ocr/ocr_pdf_text_layer.h"

namespace zv {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kOcr = QStringLiteral("OCR");

// Converters from this major version on take a list file.
constexpr int kFirstListFileVersion = 8;

std::atomic<int>& waitLimit()
{
    static std::atomic<int> limit = kOcrProgramWaitLimitMs;
    return limit;
}

// The file name with the suffix put before its extension (Brief.pdf, "_OCR": Brief_OCR.pdf).
QString withSuffix(const QString& fileName, const QString& suffix)
{
    const QString extension = fileExtension(fileName);
    return fileName.left(fileName.size() - extension.size()) + suffix + extension;
}

// The list file the converter reads: the document's path with ".ini", written when it is not
// there yet.
QString converterListFile(const QString& fileName)
{
    const QString extension = fileExtension(fileName);
    const QString listFile = fileName.left(fileName.size() - extension.size()) + QStringLiteral(".ini");
    if (!QFileInfo::exists(listFile)) {
        const QStringList lines{QStringLiteral("[INFO]"),
                                QStringLiteral("FileDesc=PFUFILELISTFORMAT"),
                                QStringLiteral("Version=1.0"),
                                QStringLiteral("LaunchMode=0"),
                                QStringLiteral("Application=ScanSnap Manager"),
                                QStringLiteral("[SCAN]"),
                                QStringLiteral("Duplex=1"),
                                QStringLiteral("[FILES]"),
                                QStringLiteral("FileCount=1"),
                                QStringLiteral("File1=") + fileName};
        WriteAnsiStringToFile(EncodeAnsiOrMarkedUtf8(lines.join(kCrLf) + kCrLf), listFile, false);
    }
    return listFile;
}

// Runs the program with the parameter as its one argument and waits for its end within the
// limit. The program shows as any program here: there are no hidden or minimised windows to ask
// for and no buttons of the converter to click. Raises EZeError when it cannot start or had to
// be ended.
void runProgram(const QString& program, const QString& parameter, bool scan2Pdf, bool inThread)
{
    TProcessInformation process;
    bool timedOut = false;
    const int error = SpawnProgram({program, parameter}, {}, true, process, OcrProgramWaitLimit(), &timedOut);
    if (error != 0 && scan2Pdf) {
        // The converter's road reports a start that failed and goes on as after its end.
        ShowErrorMessageFmt(LoadResString(rsNotExecuted), {program}, kOcr, 0, inThread);
        return;
    }
    if (error != 0)
        throw EZeError(SafeFormat(LoadResString(rsNotExecuted), {program}) + kCrLf + GetSystemErrorText(error));
    if (timedOut)
        throw EZeError(SafeFormat(LoadResString(rsNotExecuted), {program}));
}

// Copies the program's result over the document: a failed copy warns and is tried once more.
void takeOverResult(const QString& resultFile, const QString& fileName, bool inThread)
{
    if (!CopyFileShowError(resultFile, fileName, true, false)) {
        ShowOcrWarning({}, SafeFormat(LoadResString(rsOcrNotCopied), {resultFile}), inThread);
        if (!CopyFileShowError(resultFile, fileName, true, false))
            throw EZeError(SafeFormat(LoadResString(rsOcrNotRenamed), {resultFile, fileName}));
    }
    if (QFileInfo::exists(fileName) && QFileInfo::exists(resultFile))
        QFile::remove(resultFile);
}

// Four beeps and the alarm about a document the OCR seems to have deleted.
void alarmDocumentGone(const QString& fileName, bool inThread, const TConfiguration& settings)
{
    for (const int pause : {200, 500, 200}) {
        Beep();
        OcrPause(pause);
    }
    Beep();
    ShowErrorMessage(SafeFormat(LoadResString(rsFileNotFound), {fileName}) + kCrLf + LoadResString(rsOcrDeletedDocument)
                         + kCrLf + settings.ErrorMessageEx,
                     {}, 0, inThread);
}

}  // namespace

int SetOcrProgramWaitLimit(int ms)
{
    return waitLimit().exchange(ms);
}

int OcrProgramWaitLimit()
{
    return waitLimit();
}

bool RunExternalOcr(const QString& fileName, const QString& program, bool scan2Pdf, const QString& resultSuffix,
                    bool inThread, const TConfiguration& settings)
{
    const bool documentExisted = QFileInfo::exists(fileName);
    if (!QFileInfo::exists(program))
        throw EZeError(SafeFormat(LoadResString(rsOcrNotFound), {kOcr}) + kCrLf + program);

    bool result = false;
    try {
        const QString suffix = scan2Pdf ? QStringLiteral("_OCR") : resultSuffix;
        if (documentExisted && !IsTemporaryFile(fileName))
            MakeOcrBackup(fileName, inThread, settings);
        const QString parameter =
            scan2Pdf && GetFileMajorVersion(program) >= kFirstListFileVersion ? converterListFile(fileName) : fileName;
        const QString resultFile = suffix.isEmpty() ? QString() : withSuffix(fileName, suffix);
        if (!resultFile.isEmpty() && QFileInfo::exists(resultFile)) {
            if (!IsTemporaryFile(resultFile)) {
                ShowErrorMessage(SafeFormat(LoadResString(rsFileAlreadyExists), {resultFile}) + u'\r'
                                     + SafeFormat(LoadResString(rsNotExecuted), {kOcr}),
                                 kOcr, 0, inThread);
                return false;
            }
            QFile::remove(resultFile);
        }
        if (IsMacroFileName(program)) {
            const QString variable = QStringLiteral("OcrCurrFileName");
            SetPublicMacroVariable(variable, fileName);
            const auto clear = qScopeGuard([&variable] { SetPublicMacroVariable(variable, {}); });
            ExecuteMacroFile(program, !inThread);
        } else {
            // Started by its full path: a bare name would otherwise be looked up on PATH.
            runProgram(QFileInfo(program).absoluteFilePath(), parameter, scan2Pdf, inThread);
            if (!resultFile.isEmpty() && QFileInfo::exists(resultFile))
                takeOverResult(resultFile, fileName, inThread);
        }
        result = true;
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("RunExternalOcr: ") + ErrorMessageOf(e));
        result = false;
    }
    if (documentExisted && !QFileInfo::exists(fileName))
        alarmDocumentGone(fileName, inThread, settings);
    return result;
}

}  // namespace zv
