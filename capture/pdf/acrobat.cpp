#include "capture/pdf/acrobat.h"

#include <cstdio>

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QVariantList>

#include "capture/automation/automation_object.h"
#include "foundation/files/file_paths.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"
#include "scanning/ocr/ocr_pdf_text_layer.h"

namespace zv {

namespace {

const QString kAppId = QStringLiteral("AcroExch.App");
const QString kDocumentId = QStringLiteral("AcroExch.PDDoc");
const QString kRectId = QStringLiteral("AcroExch.Rect");
// PDDoc.Save's flag for a full save.
constexpr int kFullSave = 1;

TAutomationObject createAcrobatObject(const QString& programId)
{
    return CreateAutomationObject(programId, QString::fromLatin1(kAcrobatProgramName));
}

[[noreturn]] void raiseNotSaved(const QString& targetFile)
{
    throw EZeError(SafeFormat(LoadResString(rsOcrErrorSavingIn), {targetFile}));
}

// Calls a method that answers whether it succeeded; a refusal fails the merge.
void callOrFail(IAutomationObject& object, const QString& member, const QVariantList& args, const QString& targetFile)
{
    if (!object.Call(member, args).toBool())
        raiseNotSaved(targetFile);
}

}  // namespace

QString AcroTextFromRect(const QString& fileName, int page, const TRect& rect, int relative, bool showCheck)
{
    QString text;
    TRect pointsRect = rect;
    {
        const TAutomationObject app = createAcrobatObject(kAppId);
        const TAutomationObject document = createAcrobatObject(kDocumentId);
        const TAutomationObject selectionRect = createAcrobatObject(kRectId);
        if (document->Call(QStringLiteral("Open"), {fileName}).toBool()) {
            const int pageCount = document->Call(QStringLiteral("GetNumPages")).toInt();
            if (page < 0)
                page = pageCount + 1 + page;
            if (page < 1 || page > pageCount)
                return {};
            if (relative > 0) {
                const TAutomationObject pdfPage = RequireAutomationObject(
                    document->Call(QStringLiteral("AcquirePage"), {page - 1}), QStringLiteral("AcquirePage"));
                const TAutomationObject size =
                    RequireAutomationObject(pdfPage->Call(QStringLiteral("GetSize")), QStringLiteral("GetSize"));
                pointsRect = TImageListItem::RelativeRectToPixel(rect, size->Get(QStringLiteral("X")).toInt(),
                                                                 size->Get(QStringLiteral("Y")).toInt(), relative);
            }
            selectionRect->Set(QStringLiteral("Left"), pointsRect.Left);
            selectionRect->Set(QStringLiteral("Right"), pointsRect.Right);
            selectionRect->Set(QStringLiteral("Bottom"), pointsRect.Bottom);
            selectionRect->Set(QStringLiteral("Top"), pointsRect.Top);
            const TAutomationObject selection = AutomationObjectOf(document->Call(
                QStringLiteral("CreateTextSelect"), {page - 1, AutomationVariant(selectionRect)}));
            if (selection) {
                const int pieces = selection->Call(QStringLiteral("GetNumText")).toInt();
                for (int i = 0; i < pieces; ++i)
                    text += selection->Call(QStringLiteral("GetText"), {i}).toString();
            }
        }
    }
    if (showCheck)
        ShowTextRectCheck(fileName, text, page, kRectPoints, pointsRect);
    return text;
}

QString AcroTextFromRectParams(const QStringList& params)
{
    return TextFromRectByParams(params, [](const TTextFromRectCall& call) {
        return AcroTextFromRect(call.fileName, call.page, call.rect, call.relative, call.showCheck);
    });
}

void AcroMergePdfFiles(const QString& targetFile, const QStringList& sourceFiles)
{
    // The merged document goes beside the target first, so that a merge that fails half-way
    // leaves the target as it was.
    QString mergedFile = targetFile;
    MakeFileNameUnique(mergedFile);
    bool merged = false;
    const auto removeIncomplete = qScopeGuard([&] {
        if (!merged)
            QFile::remove(mergedFile);
    });
    {
        const TAutomationObject target = createAcrobatObject(kDocumentId);
        const TAutomationObject source = createAcrobatObject(kDocumentId);
        callOrFail(*target, QStringLiteral("Create"), {}, targetFile);
        for (const QString& sourceFile : sourceFiles) {
            const int after = target->Call(QStringLiteral("GetNumPages")).toInt() - 1;
            if (!source->Call(QStringLiteral("Open"), {sourceFile}).toBool())
                throw EZeError(SafeFormat(LoadResString(rsOcrNotOpened), {sourceFile}));
            const int pages = source->Call(QStringLiteral("GetNumPages")).toInt();
            callOrFail(*target, QStringLiteral("InsertPages"), {after, AutomationVariant(source), 0, pages, false},
                       targetFile);
            source->Call(QStringLiteral("Close"));
        }
        callOrFail(*target, QStringLiteral("Save"), {kFullSave, mergedFile}, targetFile);
        target->Call(QStringLiteral("Close"));
    }
    if (mergedFile != targetFile
        && std::rename(QFile::encodeName(mergedFile).constData(), QFile::encodeName(targetFile).constData()) != 0)
        raiseNotSaved(targetFile);
    merged = true;
}

}  // namespace zv
