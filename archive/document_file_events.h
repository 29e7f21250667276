#pragma once

#include <QString>

namespace zv {

class TArchiveDB;

// The role of a moved file in "OnDocumentFileMoved".
enum class TMovedFileRole { DocumentFile = 1, VersionFile = 2 };

// Raises the script event "OnDocumentFileMoved" (old name, new name, role, 1: the archive's own
// file operations) when event scripts are allowed; the script's answer is not looked at.
void RaiseDocumentFileMoved(TArchiveDB& archive, const QString& oldName, const QString& newName,
                            TMovedFileRole role);

}  // namespace zv
