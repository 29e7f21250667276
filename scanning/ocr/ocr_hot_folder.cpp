#include "scanning/ocr/ocr_hot_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include "foundation/files/file_kinds.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/ui_seams.h"
#include "scanning/ocr/ocr_backup.h"
#include "scanning/ocr/ocr_pdf_text_layer.h"

namespace zv {

namespace {

// Why a result cannot replace the document; empty when it can.
QString resultRefusal(const QString& result, const QString& document)
{
    if (QFileInfo(result).size() == 0)
        return QStringLiteral("leer");
    if (!IsPdfFile(document))
        return {};
    const int resultPages = OcrPdfPageCount(result);
    if (resultPages < 0)
        return QStringLiteral("kein lesbares PDF");
    const int documentPages = OcrPdfPageCount(document);
    if (resultPages != documentPages)
        return QStringLiteral("%1 statt %2 Seiten").arg(resultPages).arg(documentPages);
    return {};
}

// Reports a failed copy: on the task's thread through the deferred routine, never a dialog.
void reportCopyFailure(bool inThread)
{
    ShowErrorMessage(LastSystemErrorMessage(), QStringLiteral("OCR"), 0, inThread);
}

}  // namespace

bool ProcessOcrHotFolder(const QString& fileName, const QString& guid, const QString& rootFolder, bool inThread,
                         const TConfiguration& settings)
{
    QString exchangeName = guid;
    exchangeName.remove(u'{').remove(u'}');
    // The exchange name becomes a path: only a real GUID under a named folder may make it.
    if (QUuid::fromString(exchangeName).isNull() || exchangeName.size() != 36 || rootFolder.trimmed().isEmpty()) {
        WriteErrorLog(QStringLiteral("ProcessOcrHotFolder: ungültige GUID \"") + guid + QStringLiteral("\" oder Ordner \"")
                      + rootFolder + QStringLiteral("\", Dokument \"") + fileName + QStringLiteral("\" nicht abgegeben"));
        return false;
    }
    exchangeName += fileExtension(fileName);
    const QString root = WithTrailingSlash(rootFolder);
    const QString input = root + QStringLiteral("Import/") + exchangeName;
    const QString output = root + QStringLiteral("Export/") + exchangeName;

    if (!QFileInfo::exists(input) && !QFileInfo::exists(output)) {
        if (!CopyFileShowError(fileName, input, false, false))
            reportCopyFailure(inThread);
        return false;
    }
    if (!QFileInfo::exists(output) || IsFileLocked(output, false))
        return false;
    // An empty or broken result would destroy the document it replaces.
    if (const QString refusal = resultRefusal(output, fileName); !refusal.isEmpty()) {
        WriteErrorLog(QStringLiteral("ProcessOcrHotFolder: Ergebnis \"") + output + QStringLiteral("\" nicht übernommen (")
                      + refusal + QStringLiteral("), Dokument \"") + fileName + QStringLiteral("\" unverändert"));
        return false;
    }
    if (QFileInfo::exists(fileName) && !IsTemporaryFile(fileName))
        MakeOcrBackup(fileName, inThread, settings);
    if (!CopyFileShowError(output, fileName, true, false)) {
        reportCopyFailure(inThread);
        return false;
    }
    QFile::remove(output);
    return true;
}

}  // namespace zv
