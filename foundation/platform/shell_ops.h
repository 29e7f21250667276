#pragma once

#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "foundation/res_text.h"

namespace zv {

// Show commands the callers pass with a program start. Programs here choose their own window
// state, so the value is accepted and not used.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOW = 5;

// Drive types of GetPathDriveType.
enum TDriveType : int {
    DRIVE_UNKNOWN = 0,
    DRIVE_NO_ROOT_DIR = 1,
    DRIVE_REMOVABLE = 2,
    DRIVE_FIXED = 3,
    DRIVE_REMOTE = 4,
    DRIVE_CDROM = 5,
    DRIVE_RAMDISK = 6,
};

// Folders of GetSpecialFolder, by the shell folder numbers the callers use.
enum TSpecialFolder : int {
    CSIDL_DESKTOP = 0x0000,
    CSIDL_PERSONAL = 0x0005,
    CSIDL_STARTUP = 0x0007,
    CSIDL_MYMUSIC = 0x000d,
    CSIDL_MYVIDEO = 0x000e,
    CSIDL_DESKTOPDIRECTORY = 0x0010,
    CSIDL_FONTS = 0x0014,
    CSIDL_TEMPLATES = 0x0015,
    CSIDL_APPDATA = 0x001a,
    CSIDL_LOCAL_APPDATA = 0x001c,
    CSIDL_COMMON_APPDATA = 0x0023,
    CSIDL_MYPICTURES = 0x0027,
    CSIDL_PROFILE = 0x0028,
    CSIDL_COMMON_DOCUMENTS = 0x002e,
};

// A started process. It is not waited for unless asked; its end is collected in the
// background so that it leaves nothing behind.
struct TProcessInformation {
    qint64 processId = 0;
    qint64 threadId = 0;  // the process's main thread, whose id equals the process id
};

// ---------------------------------------------------------------- copy, move, delete

// Copies a file while the wait cursor shows; without overwrite an existing target makes it
// fail. The target is written under a temporary name and renamed when complete. On failure
// with showError, ShowLastSystemError. True on success.
bool CopyFileShowError(const QString& source, const QString& target, bool overwrite,
                       bool showError);

// Moves or renames a file or folder; an existing target makes it fail. Across file systems a
// file is copied and then removed. On failure with showError, ShowLastSystemError.
bool MoveFileShowError(const QString& source, const QString& target, bool showError,
                       bool hourglass);

// Copies one file or folder with the progress window "Dokumentdatei kopieren". A target with
// the source's file name stands for its folder. With ask, an existing target is only replaced
// when the user agrees (No keeps it, Cancel aborts); without ask it is replaced. With
// showErrors a failure is shown. True when the source was copied: false when it failed, was
// aborted or the user kept the existing target.
bool ShellCopyFile(const QString& source, const QString& target, bool ask, bool showErrors);

// Creates the target folder with its parents and copies the entries of the list (full paths
// separated by the character 0) into it, asking before replacing. True when it succeeded and
// was not aborted.
bool ShellCopyFiles(const QString& sourceList, const QString& targetFolder);

// Moves or renames a file or folder: within one folder a
// rename; to another folder a move, into that folder when the file names are equal. The
// target's folder is created first. With ask, an existing target is only replaced when the user
// agrees. True when the entry was moved and the target exists afterwards: false when it failed,
// was aborted or the user kept the existing target.
bool ShellMoveFile(const QString& source, const QString& target, bool ask, bool showErrors,
                   bool isFolder);

// Deletes the entries of the list (full paths separated by the character 0), to the desktop's
// trash when asked. With ask the user confirms first (No is not a failure); without
// showErrors nothing is shown, not even progress. True unless an entry could not be deleted.
bool ShellDeleteFiles(const QString& sourceList, bool ask, bool toRecycleBin, bool showErrors);

// ShellDeleteFiles of one folder.
bool ShellDeleteFolder(const QString& folder, bool ask, bool toRecycleBin, bool showErrors);

// Puts the files (names separated by the character 0) on the clipboard as a file list
// ("text/uri-list" and the file managers' "x-special/gnome-copied-files"). Nothing for an
// empty text.
void CopyFileListToClipboard(const QString& names);

// ---------------------------------------------------------------- open and start

// Runs a verb on a file. "open" or no verb: a program (a bare name found on PATH, or an
// executable ELF file or script beginning with "#!") is started as StartProgram does, with the
// parameters; any other file, folder or address goes to OpenAddress. "explore" opens a folder,
// "properties" asks the file manager to show the file's properties. "runas" and other verbs
// fail. On failure with showError an error dialog names the file. True on success.
bool ShellExecuteShowError(const QString& verb, const QString& file, const QString& parameters,
                           int showCmd, bool showError);

// Hands a document file or address to the desktop with a verb: no verb or "open" opens it with
// the desktop's default program for its type (OpenAddress; never started as a program), "print"
// prints a file as it stands on the default printer through the print spooler
// (foundation/platform/file_printing.h; PDF, PostScript, text and images), any other verb fails.
// On failure with showError an error dialog names the file. True on success.
bool ShellRunDocumentVerb(const QString& verb, const QString& file, bool showError);

// Opens a file, folder or address with the desktop (OpenAddress); never starts a program.
// On failure with showError an error dialog names it.
bool ShellOpenFile(const QString& fileOrUrl, bool showError);

// ShellOpenFile with errors shown.
bool ShellOpenDefault(const QString& fileOrUrl);

// Asks the file manager (over D-Bus) to show a file's properties. A missing file shows
// "Die Datei "%s" wurde nicht gefunden." and gives false.
bool ShowFileProperties(const QString& file);

// Shows the file's folder with the file selected: asks the file manager over D-Bus and, where
// none answers, opens the folder with the desktop's default program (OpenAddress). Returns
// whether either took it. A missing file shows "Die Datei "%s" wurde nicht gefunden." and gives
// false.
bool ShowFileInFolder(const QString& file);

// Asks the desktop to let the user choose a program for the file; false when it cannot.
bool ShowOpenWithDialog(const QString& file);

// Splits a command-line text into arguments by the double-quote rule (that of
// QProcess::splitCommand): blanks separate, double quotes group and are dropped, three in a row
// stand for one literal quote. With keepMacroTokens a macro token in braces outside quotes stays
// whole and as written (blanks and quotes in it included), so that a token such as
// "{recordcount:doc,WHERE docid > 100}" is one argument that is expanded afterwards.
// Drops empty arguments, as QProcess::splitCommand does ("" gives nothing).
QStringList SplitCommandArguments(const QString& commandLine, bool keepMacroTokens);

// One part of a split command line; quoted tells that double quotes stood in it, so that an
// argument written as "" or as a quoted token that expands to nothing can be kept empty.
struct TCommandPart {
    QString text;
    bool quoted = false;
};

// As SplitCommandArguments, but keeps the quoted empty parts and marks quoted parts.
QList<TCommandPart> SplitCommandParts(const QString& commandLine, bool keepMacroTokens);

// Starts the program arguments[0] (a name without "/" is looked up on PATH) with the further
// arguments, each passed as it stands, directly (never through a shell) and in a session of its
// own; with a workingFolder the program starts in it while this process keeps its own current
// folder. With wait, waits for its end; with a waitLimitMs of 0 or more as well, a program still
// running after that many milliseconds is ended together with everything it started (its
// process group) and *timedOut, when given, is set. With an outputFile the program's standard
// output goes to that file (created, or emptied when it exists). With wait and exitCode given,
// *exitCode receives the program's exit status when it ended by itself and this wait collected
// it, else -1 (also when its end could not be waited for: collected elsewhere, or SIGCHLD
// ignored). The environment entries ("NAME=value") are given to the program in place of this
// program's variables of the same names; the rest of this program's environment passes as it is.
// Returns 0 with info filled, or the errno of the failed start (ENOENT for an empty list).
int SpawnProgram(const QStringList& arguments, const QString& workingFolder, bool wait,
                 TProcessInformation& info, int waitLimitMs = -1, bool* timedOut = nullptr,
                 const QString& outputFile = {}, int* exitCode = nullptr, const QStringList& environment = {});

// Starts a program from a command line, split by the double-quote rule and started directly
// (never through a shell), in a session of its own; with wait, waits for its end. Raises
// EZeError "Fehler %0:d beim Ausführen von "%1:s"." with the start's error number (2 for a
// missing program) and the command line.
TProcessInformation StartProcess(const QString& commandLine, int showCmd, bool wait);

// Encloses the program file in double quotes when it holds a blank and no double quote,
// appends a blank and the parameters when they are not empty, then StartProcess.
TProcessInformation StartProgram(const QString& programFile, const QString& parameters,
                                 int showCmd, bool wait);

// The command line StartProgram builds.
QString ProgramCommandLine(const QString& programFile, const QString& parameters);

// Writes a desktop launcher (Desktop Entry file) for the target to the link file, with its
// arguments, description and working folder. False when it cannot be written.
bool CreateShellLink(const QString& target, const QString& linkFile, const QString& description,
                     const QString& workingFolder, const QString& arguments);

// ---------------------------------------------------------------- paths, folders, errors

// The system's text for an error number (errno); empty for 0.
QString GetSystemErrorText(int code);

// The last failure of this unit's file routines on this thread, with the file it concerns.
int LastSystemErrorCode();
QString LastSystemErrorMessage();

// Shows the last failure's text (it names the file) in an error dialog; nothing when there
// was none.
void ShowLastSystemError();

// The path itself: file names here have no short form.
QString GetLongFileName(const QString& path);

// The "file:" URL of a path. Raises EZeError "Error: UrlCreateFromPathW" for an empty text or
// one that already is a URL.
QString FilePathToUrl(const QString& path);

// Whether the text is a URL ("scheme:" of two or more characters and more).
bool IsUrlPath(const QString& text);

// The text with "%NAME%" replaced by the environment variable's value; unknown names stay as
// they are. The expansion is never cut.
QString ExpandEnvText(const QString& text);

// The folder's path from the XDG user directories, with a trailing "/"; empty for a number
// without a folder here.
QString GetSpecialFolder(int csidl);

// The folder for temporary files, with a trailing "/".
QString GetTempDir();

// Creates a new, empty file with a unique name beginning with "~" in the temporary folder and
// returns its full name; empty when it cannot be created.
QString CreateTempFileName();

// A new GUID, upper-case in braces with dashes, or the 32 hex digits alone when plain.
QString NewGuidText(bool plain);

// False for a missing file; otherwise true when another process has the file open or holds a
// lock on it, or when this process cannot open it for reading (for writing: reading and
// writing).
bool IsFileLocked(const QString& file, bool forWriting);

// The kind of storage a path lies on: DRIVE_NO_ROOT_DIR for a relative path, DRIVE_REMOTE for
// network file systems, DRIVE_CDROM for optical media, DRIVE_RAMDISK for memory file systems,
// DRIVE_FIXED otherwise; DRIVE_UNKNOWN when nothing of the path exists.
int GetPathDriveType(const QString& path);

// The text of a program that did not start: its error number and its command.
ZV_RESTEXT(rsStartFailed, "Fehler %0:d beim Ausführen von \"%1:s\".");

// ---------------------------------------------------------------- copy pairs

ZV_RESTEXT(rsProgressCopyFiles, "Dokumentdateien kopieren");

// Copies every source to the target paired with it, each with CopyFileShowError, under one
// progress window with the title and a cancel button. A target's folder is created
// with its parents without asking. An existing target is never replaced or merged: that file's
// copy fails. A failure is shown and the batch goes on with the next pair; a cancel stops it
// before the next file. True when every file was copied and the batch was not cancelled.
bool ShellCopyFilePairs(const std::vector<std::pair<QString, QString>>& pairs,
                        const ResText& title = rsProgressCopyFiles);

}  // namespace zv
