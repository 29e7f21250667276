#pragma once

#include <functional>

#include <QString>

namespace zv {

class TConfiguration;

// What the scanning and OCR services do for the archive. The scanning module installs both hooks
// at start-up; until then a "~" copy is left alone and every OCR run fails.

// Results of an OCR run.
inline constexpr int kOcrDone = 0;
inline constexpr int kOcrNothingRecognised = 1;
inline constexpr int kOcrPartlyDone = 2;
// A PDF file could not be opened, did not match itself, or got no text.
inline constexpr int kOcrPdfFailed = 3;
inline constexpr int kOcrFailed = 4;

// Deletes the temporary copy with "~" that the OCR leaves beside the document file, when there
// is one.
using TDeleteTildeCopyHook = std::function<void(const QString& docFileName)>;
// Runs the configured OCR over the document file; an outside program or macro file given takes
// the place of the configured one, and its result file is the document's name with the result
// suffix before the extension; the hot-folder road needs the task's GUID. inThread tells that
// the caller runs on a worker thread (the OCR task, a converter there), where the OCR shows and
// asks nothing; settings are the caller's (a worker's snapshot; null: the run's configuration,
// main thread only). Answers one of the results above; the words recognised in an image file go
// to its sidecar. May raise.
using TExecuteOcrToFileHook =
    std::function<int(const QString& fileName, bool inThread, const QString& program, const QString& resultSuffix,
                      const QString& taskGUID, const TConfiguration* settings)>;

// Install a hook (empty: none) and return the previous one. Main thread only.
TDeleteTildeCopyHook InstallDeleteTildeCopyHook(TDeleteTildeCopyHook hook);
TExecuteOcrToFileHook InstallExecuteOcrToFileHook(TExecuteOcrToFileHook hook);

// Call the installed hook: without one nothing is deleted and the OCR answers kOcrFailed.
void DeleteTildeCopy(const QString& docFileName);
int ExecuteOcrToFile(const QString& fileName, bool inThread, const QString& program, const QString& resultSuffix,
                     const QString& taskGUID, const TConfiguration* settings = nullptr);

}  // namespace zv
