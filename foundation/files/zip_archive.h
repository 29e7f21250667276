#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "foundation/res_text.h"
#include "foundation/ze_error.h"

namespace zv {

class TConfiguration;

ZV_RESTEXT(rsEncryptCaption, "Verschlüsseln");
ZV_RESTEXT(rsIsEmpty, "\"%s\" ist leer");
ZV_RESTEXT(rsCouldNotOverwrite, "\"%s\" konnte nicht überschrieben werden.");

// Raised by UnzipFiles when the archive's contents exceed what it may unpack.
class EArchiveTooLarge : public EZeError {
public:
    using EZeError::EZeError;
};

// Progress of an archive operation in percent; returning true aborts it (EUserCancel).
// IProgressWindow::OnAbArchiveProgressEvent fits.
using TAbProgressEvent = std::function<bool(int percent)>;

// Extracts the entries of an archive (ZIP, also self-extracting, TAR, gzip, CAB, 7-Zip, RAR;
// with forceZip only ZIP) into the target folder, which is created with its parents. Entries
// are chosen by their file names: those matching the ";"-separated fileMask ("*.*" = all) and,
// when given, not exclusionMask. restoreFolders keeps the entries' folders below the target;
// otherwise every file lands in the target itself. Protected entries (traditional or AES)
// ask for the password through the password seam (off the main thread nobody is asked, and
// such an entry is unreadable).
// Before anything is written, raises EZeError naming the entry when a chosen entry's name climbs
// out of the target ("..", an absolute path), the entry is a link, or its way through the target
// meets a link already standing there (links in the target are never followed, for a file or a
// folder on the way), and EArchiveTooLarge naming the archive when the declared sizes exceed the
// limit. The bytes actually unpacked are held to the same limit. The limit is `settings`'
// MaxUnzipSizeMB (admin.ini [Secure]; no settings or below 1: 4096), or maxBytes when that is 0 or
// more and smaller: the main thread passes Configuration(), a worker its
// TConfigurationSnapshot; the running configuration is never read here. With `skipped` given,
// the chosen entries from the first whose declared size would pass maxBytes on are left out
// (their files counted there) instead of the archive being refused; the settings' limit still
// refuses it whole. Raises EZeError naming the archive when it cannot be read, EUserCancel when
// the progress event aborts.
// Files appear only once every entry is unpacked, and all of them or none: a failure or abort,
// also while they are moved to their places, removes all this call wrote (files, folders it made),
// puts back the files it replaced and leaves the rest as it was.
void UnzipFiles(const QString& archiveFile, const QString& targetFolder, const QString& fileMask,
                bool restoreFolders, bool forceZip, const TConfiguration* settings,
                const QString& exclusionMask = {}, const TAbProgressEvent& progress = {}, qint64 maxBytes = -1,
                int* skipped = nullptr);

// Extracts the first file entry stored under exactly entryName ("/" as separator, blanks and
// wildcard characters as they stand) into the target folder under its file name without its
// folders, with the refusals, limits and password prompts of UnzipFiles; no other entry is chosen
// or checked. False when the archive holds no such file; the target folder is not made then.
bool UnzipEntry(const QString& archiveFile, const QString& targetFolder, const QString& entryName, bool forceZip,
                const TConfiguration* settings);

// Adds files to a ZIP archive (created when missing). folderMode 0 stores file names only,
// 2 the paths without the leading "/" and without "." and ".." parts, 1 chooses 2 when two
// files share a name and 0 otherwise. An entry already in the archive is skipped with a
// warning. With protect the entries are enciphered with AES-256 under the password; an empty
// password asks the user whether to protect the archive and for the password twice (cancel
// ends without writing anything). Raises EZeError for an empty or mistyped password, a missing
// file (naming it), and an archive that cannot be written (naming it); the archive is then
// left as it was.
void ZipFiles(const QString& archiveFile, const QStringList& fileNames, int folderMode, bool protect,
              const QString& password);

// Packs every file below the source folder, with its path relative to it, into a new ZIP
// archive. Raises EZeError ""<archive>" ist bereits vorhanden." when it exists and overwrite
// is false, ""<archive>" konnte nicht überschrieben werden." when it cannot be deleted, naming
// the archive when it cannot be written, and EUserCancel when the progress event aborts.
void ZipDirectory(const QString& sourceFolder, const QString& archiveFile, bool overwrite,
                  const TAbProgressEvent& progress = {});

}  // namespace zv
