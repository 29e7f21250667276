/*
 * Holds the two OCR hooks in function-local statics and forwards the archive's calls to them. Both
 * start empty, so each call tests its hook first; calling an empty std::function would throw
 * std::bad_function_call.
 */
#include "archive/ocr_hooks.h"

#include <utility>

namespace zv {

namespace {

TDeleteTildeCopyHook& deleteTildeCopyHook()
{
    static TDeleteTildeCopyHook installed;
    return installed;
}

TExecuteOcrToFileHook& executeOcrToFileHook()
{
    static TExecuteOcrToFileHook installed;
    return installed;
}

}  // namespace

TDeleteTildeCopyHook InstallDeleteTildeCopyHook(TDeleteTildeCopyHook hook)
{
    // The exchange hands the previous hook out, so a caller can put it back later.
    return std::exchange(deleteTildeCopyHook(), std::move(hook));
}

TExecuteOcrToFileHook InstallExecuteOcrToFileHook(TExecuteOcrToFileHook hook)
{
    return std::exchange(executeOcrToFileHook(), std::move(hook));
}

void DeleteTildeCopy(const QString& docFileName)
{
    if (deleteTildeCopyHook())
        deleteTildeCopyHook()(docFileName);
}

int ExecuteOcrToFile(const QString& fileName, bool inThread, const QString& program, const QString& resultSuffix,
                     const QString& taskGUID, const TConfiguration* settings)
{
    if (!executeOcrToFileHook())
        return kOcrFailed;
    return executeOcrToFileHook()(fileName, inThread, program, resultSuffix, taskGUID, settings);
}

}  // namespace zv
