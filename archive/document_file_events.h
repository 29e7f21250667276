#pragma once

#include <QString>

#include "foundation/res_text.h"

namespace zv {

class TArchiveDB;

// A file that was moved and could not be put back after a later step failed.
ZV_RESTEXT(rsRenameDocFileNotMovedBack, "Die Datei \"%0:s\" konnte nicht wieder nach \"%1:s\" verschoben werden.");

// The role of a moved file in "OnDocumentFileMoved".
enum class TMovedFileRole { DocumentFile = 1, VersionFile = 2 };

// Raises the script event "OnDocumentFileMoved" (old name, new name, role, 1: the archive's own
// file operations) when event scripts are allowed; the script's answer is not looked at.
void RaiseDocumentFileMoved(TArchiveDB& archive, const QString& oldName, const QString& newName,
                            TMovedFileRole role);

}  // namespace zv
