#pragma once

#include <functional>

#include <QString>

namespace zv {

// What the scanning and OCR services do for the archive. The scanning module installs both hooks
// at start-up; until then a "~" copy is left alone and every OCR run fails.

// Results of an OCR run.
inline constexpr int kOcrDone = 0;
inline constexpr int kOcrNothingRecognised = 1;
inline constexpr int kOcrPartlyDone = 2;
inline constexpr int kOcrFailed = 4;

// Deletes the temporary copy with "~" that the OCR leaves beside the document file, when there
// is one.
using TDeleteTildeCopyHook = std::function<void(const QString& docFileName)>;
// Runs the configured OCR engine over the document file with the program and its arguments; the
// hot-folder engine needs the task's GUID. inThread tells that the caller runs on a worker thread
// (the OCR task, a converter there), where the OCR shows and asks nothing. Answers one of the
// results above; the words recognised in an image file go to its sidecar. May raise.
using TExecuteOcrToFileHook = std::function<int(const QString& fileName, bool inThread, const QString& program,
                                                const QString& arguments, const QString& taskGUID)>;

// Install a hook (empty: none) and return the previous one. Main thread only.
TDeleteTildeCopyHook InstallDeleteTildeCopyHook(TDeleteTildeCopyHook hook);
TExecuteOcrToFileHook InstallExecuteOcrToFileHook(TExecuteOcrToFileHook hook);

// Call the installed hook: without one nothing is deleted and the OCR answers kOcrFailed.
void DeleteTildeCopy(const QString& docFileName);
int ExecuteOcrToFile(const QString& fileName, bool inThread, const QString& program, const QString& arguments,
                     const QString& taskGUID);

}  // namespace zv
