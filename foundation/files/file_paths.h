#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "foundation/files/file_errors.h"
#include "foundation/res_text.h"

namespace zv {


// File names, paths and file-system helpers. "/" is the folder separator; there are no drive
// letters or network shares in a path. File names compare case-sensitively; existing paths
// compare by their canonical form. A folder argument described as "with delimiter" ends with
// "/"; the routines append names to it directly.

// The longest path the program creates, in characters.
inline constexpr int kMaxPathLength = 248;
// The longest single file or folder name the file systems take, in bytes of UTF-8.
inline constexpr int kMaxNameBytes = 255;

// ---- Unique names, copies and backups

// Leaves the name alone when nothing of that name exists and it fits the limits; otherwise
// numbers it (Brief.docx -> Brief1.docx, Brief2.docx, ...) with the base name cut so that the
// path keeps within kMaxPathLength characters and the name within kMaxNameBytes bytes. The
// folder is never cut: raises EZeError naming the folder when no numbered name fits beside it.
void MakeFileNameUnique(QString& fileName);

// Copies (or moves) the file to "<name>_Copy<ext>", made unique; the new name, or empty when
// the copy or move failed (the failure is shown).
QString CreateFileCopy(const QString& fileName, bool move);

// The name of the file's tilde backup: "~" put before the extension (Liste.itm -> Liste.~itm).
QString TildeBackupName(const QString& fileName);

// Moves or copies the file to its tilde backup (TildeBackupName), replacing an older backup;
// true when the backup exists afterwards. False for a missing file. Without showError a failed
// copy shows nothing (the caller reports it).
bool MakeTildeBackup(const QString& fileName, bool move, bool showError = true);

// The first candidate that does not exist; otherwise the one written longest ago (ties keep
// the earlier, a candidate dated in the future is never chosen over one in the past). When
// every candidate is dated in the future, the first. Empty for an empty list.
QString PickFreeOrOldestFile(const QStringList& candidates);

// Copies source over target when the source exists and the target is missing or older; true
// when the copy was made.
bool CopyFileIfNewer(const QString& source, const QString& target, bool showError);

// Clears the file's write protection and deletes it; false when deleting fails.
bool ForceDeleteFile(const QString& fileName);

// Removes a folder (with delimiter) that holds nothing but "thumbs.db", "desktop.ini" and
// "*.~pdf" files (which are deleted first); true when the folder was removed.
bool RemoveFolderIfEmpty(const QString& folder);

// Creates an empty file; false when it exists already or cannot be created (the system's error
// is shown when showError is true).
bool CreateEmptyFile(const QString& fileName, bool showError);

// Whether a file named testFileName can be created and written in the folder; with
// requireDelete also deleted again. The test file is always deleted afterwards.
bool TestFolderWriteAccess(const QString& folder, bool requireDelete, const QString& testFileName);

// ---- Path comparison and form

// True when both texts name the same path: equal texts, or equal cleaned absolute paths
// (canonical for paths that exist), a trailing "/" ignored.
bool SamePath(const QString& path1, const QString& path2);

// True when the file lies in the folder, or below it when includeSubfolders; paths compared
// cleaned, absolute and canonical where they exist.
bool IsFileInFolder(const QString& fileName, const QString& folder, bool includeSubfolders);

// True for the same file, or two names in the same folder that differ only by trailing digits
// before the extension (SameNameExceptNumber).
bool IsSameFileOrNumbered(const QString& name1, const QString& name2);

// True when the file names (folders ignored, without case) are equal, or have the same
// extension and are equal after removing trailing digits from each base (SCAN001.PDF, SCAN7.PDF).
bool SameNameExceptNumber(const QString& name1, const QString& name2);

// Whether the text can serve as a path: not blank, no empty folder name ("//"), no ":", and
// none of the control characters 0 to 31, '"', '*', '\', '<', '>', '?', '|' or U+00A8. A
// relative path passes too.
bool IsValidFullPath(const QString& text);

// True for an absolute path whose file name has an extension.
bool IsFullFileName(const QString& name);

// Every run of "/" inside the path becomes one.
QString RemoveDoubleBackslashes(const QString& path);

// Keeps a path within kMaxPathLength characters: drops the innermost folders, then cuts the
// base name. Unchanged when it fits.
QString ShortenLongPath(const QString& path);

// The text in double quotes when it contains a blank and no double quote; else unchanged.
QString QuoteIfBlanks(const QString& text);

// The extension of the file name without its dot ("" when it has none).
QString ExtractFileExtNoDot(const QString& fileName);

// The extension of the file name with its dot, from the last "." of the name part ("" when the
// name has none).
QString fileExtension(const QString& fileName);

// The part of a URL after its last "/" (the whole text when there is none).
QString UrlFileName(const QString& url);

// True when the file name begins with "~" or the file lies in the user's temporary folder.
bool IsTemporaryFile(const QString& fileName);

// True when the path lies on a network file system (NFS, SMB/CIFS, SSHFS and other network
// FUSE mounts, AFS, Ceph, ...). A path that does not exist is judged by its nearest existing
// parent.
bool IsNetworkDrive(const QString& path);

// ---- Attributes, owner and compression

// Raises EZeError "Die Datei "<name>" wurde nicht gefunden." when the file does not exist.
void CheckFileExists(const QString& fileName);

// True when the file exists and nobody may write it (no write permission bit).
bool IsFileReadOnly(const QString& fileName);

// Removes every write permission bit (readOnly) or gives the owner write permission back; a
// missing file is left alone. A failed change is shown when showError is true.
void SetFileReadOnly(const QString& fileName, bool readOnly, bool showError);

// True when the file's owner account has the user name (compared without case).
bool IsFileOwner(const QString& fileName, const QString& userName);

// File compression is the file system's own per-file flag, which only Btrfs honours: true when
// the path (or, for a path not yet there, the nearest existing folder above it) lies on Btrfs.
bool VolumeSupportsCompression(const QString& path);
// True when the file or folder exists on such a volume and carries the compression flag.
bool IsFileCompressed(const QString& fileName);
// Sets or clears the flag; new data written to the file (or, for a folder, to new files in it)
// is compressed from then on. Nothing happens for a missing file, another volume or a file
// already in the wanted state. A read-only file is made writable for the change (a failure
// shown) and read-only again afterwards; a refused change is not reported.
void SetFileCompressed(const QString& fileName, bool compress);

// ---- Dates and sizes

// "1022 Byte", "1,00 KB", "2,50 MB", "1,00 GB"; with fileCount > 0 led by "<count> Datei(en) / ".
QString FileSizeText(int fileCount, qint64 size);

// The size of the first entry matching the path or mask; -1 when none.
qint64 FileSizeOf(const QString& pathOrMask);

// The modification date and time as text in the user's format; empty for a missing file.
QString GetFileDateText(const QString& fileName);

// The last access time in local time; an invalid date-time when it cannot be read.
QDateTime GetFileLastAccessTime(const QString& fileName);

// Sets the last access time to the millisecond and leaves the modification time alone; false
// for an invalid dateTime, a missing file or a time the file system refuses.
bool SetFileLastAccessTime(const QString& fileName, const QDateTime& dateTime);

// A Windows file time (100-nanosecond steps since 1601-01-01 UTC) in local time; invalid for a
// negative or out-of-range value.
QDateTime FileTimeToLocalDateTime(qint64 fileTime);

// True when the file's modification time lies within toleranceSeconds of dateTime, or within
// it of dateTime shifted by one hour (a summer-time change); false for a missing file or an
// invalid dateTime. A mismatch is shown when showDifference is true.
bool FileDateMatches(const QString& fileName, const QDateTime& dateTime, int toleranceSeconds,
                     bool showDifference);

// FileDateMatches of file 1 against file 2's modification time; false when file 2 is missing.
bool FileDatesMatch(const QString& fileName1, const QString& fileName2, int toleranceSeconds,
                    bool showDifference);

// True when both files exist and file 1 was modified later than file 2.
bool IsFileNewer(const QString& fileName1, const QString& fileName2);

// ---- File-dialog filters ("description|*.a;*.b|description|*.c")

// The default extension of entry index (from 1): its first mask without "*.".
QString GetFilterExt(const QString& filter, int index);

// The number (from 1) of the first entry whose masks contain ".<extension>" (without case, as a
// substring); -1 when none or for an empty extension.
int FindFilterIndex(const QString& filter, const QString& extension);

// The filter in the form of Qt's file dialogs: "description (*.a *.b);;description (*.c)"; a
// description that already ends with its masks in that form is taken as it stands.
QString toQtFileFilter(const QString& filter);

// ---- Listing and wildcards

// Attribute bits of ListFiles. Here "hidden" means a name beginning with "."; there are no
// system files.
inline constexpr int faReadOnly = 0x01;
inline constexpr int faHidden = 0x02;
inline constexpr int faSysFile = 0x04;
inline constexpr int faDirectory = 0x10;
inline constexpr int faArchive = 0x20;
inline constexpr int faNormal = 0x80;
inline constexpr int faAnyFileNoFolders = 495;

// Adds every entry matching the mask (a folder and a name with wildcards) whose hidden and
// folder bits are among the attributes: 495 lists all files, 16 also lists folders. "." and
// ".." are skipped; with withFolder the mask's folder leads each name.
void ListFiles(const QString& mask, int attributes, QStringList& list, bool withFolder);

// Adds the files below a folder (with delimiter), depth first, with their full paths, skipping
// hidden folders; with includeFolders each folder is added before its files.
void ListFilesRecursive(const QString& folder, QStringList& list, bool includeFolders);

// The name of the first entry matching the mask; empty when none.
QString FindFirstFileName(const QString& mask);

// True when the text contains "*" or "?".
bool HasWildcards(const QString& text);

// True when the whole text matches the mask ("*" any run, "?" one character); without
// caseSensitive both are compared upper-cased.
bool MatchesWildcard(const QString& text, const QString& mask, bool caseSensitive);

// ---- Shortcuts and folder customisation

// Windows shell links are not followed here: always empty.
QString ResolveShellLink(const QString& linkFileName);

// The name itself (shell links are not followed).
QString ResolveLinkedFileName(const QString& fileName);

// Writes the folder's "desktop.ini" (kept when present, otherwise made): [.ShellClassInfo] with
// IconFile, IconIndex 0 and InfoTip, and the folder view's picture section only when the image
// file exists. False when the file cannot be written.
bool SetFolderIcon(const QString& folder, const QString& iconFile, const QString& infoTip,
                   const QString& imageFile);

}  // namespace zv
