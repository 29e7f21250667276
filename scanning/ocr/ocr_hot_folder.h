#pragma once

// The exchange of a document with an outside OCR server through a hot folder: the document is
// handed in below "Import/" of the folder, the server writes its result under the same name
// below "Export/", and the result replaces the document. The state of an exchange lies in these
// files; each call makes at most one step of it.
//
// Thread rule: any thread. On a worker the in-thread flag is set (see ocr_backup.h).

#include <QString>

#include "foundation/settings/configuration.h"

namespace zv {

// One step of the exchange named by the GUID (its braces removed, the document's extension
// added): when neither the handed-in file nor the result exists, copies the document in
// (false); while the result is missing or its writer still holds it, false; otherwise the
// result replaces the document (after MakeOcrBackup, whose EZeError passes on) and is deleted
// (true). A result that is empty or, for a PDF, does not open or has another page count than the
// document is not taken over: false, one error-log line naming it, the document unchanged. A
// failed copy is shown and gives false; the next call tries again.
bool ProcessOcrHotFolder(const QString& fileName, const QString& guid, const QString& rootFolder, bool inThread,
                         const TConfiguration& settings = ConfigurationOrDefaults());

}  // namespace zv
