#pragma once

// The program's folders (work folder, per-process folder, local synchronous copy of the common
// files, layouts, manual), the database files of the archive folder, the program's own file
// kinds and their installation into their home folders, file-name cleaning and the query of the
// update check. Main thread only, except CleanFileName and CleanFileNameKeepExt with their extra
// characters given, and GetSystemFileKind.

#include <QString>
#include <QStringList>

#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsFolderNotCreated, "Verzeichnis \"%s\" konnte nicht erstellt werden.");
ZV_RESTEXT(rsNoSystemFile, "\"%0:s\" ist keine %1:s-Systemdatei");
ZV_RESTEXT(rsOverwriteTitle, "Überschreiben?");
ZV_RESTEXT(rsReplaceWithBackup, "Möchten Sie die Datei ersetzen? Zuvor wird eine Sicherungskopie \"%s\" erstellt.");
ZV_RESTEXT(rsBackupNotCreated, "Sicherungskopie \"%s\" konnte nicht erstellt werden.");
ZV_RESTEXT(rsFetchProgramFile, "Die Adresse \"%0:s\" wird heruntergeladen und als Programmdatei \"%1:s\" installiert. "
                               "Programmdateien können Befehle ausführen. Möchten Sie fortfahren?");

// The program's file kinds, by extension (GetSystemFileKind).
enum TSystemFileKind : int {
    sfkOther = 0,
    sfkArchive = 1,           // .rir
    sfkArchiveSQLite = 2,     // .zesl
    sfkArchiveEncrypted = 3,  // .zeen
    sfkArchiveServer = 4,     // .zecs
    sfkAppl = 5,              // .apl
    sfkApplSQLite = 6,        // .aplsl
    sfkApplServer = 7,        // .aplcs
    sfkContact = 8,           // .crmac
    sfkContactSQLite = 9,     // .crmsl
    sfkContactEncrypted = 10, // .crmen
    sfkContactServer = 11,    // .crmcs
    sfkLayout = 12,           // .lay
    sfkMacro = 13,            // .zeac, .pas
    sfkToolup = 14,           // .zeini, .zetup
    sfkExtractedText = 15,    // .zefti
    sfkBarLayout = 16,        // .dxb
    sfkGridLayout = 17,       // .grd
    sfkPickList = 18,         // .itm
    sfkList = 19,             // .lst
};

// Creates the folder with all missing levels. False when it cannot, with the system's reason
// in *reason when given.
bool CreateFolderPath(const QString& folder, QString* reason = nullptr);

// The work folder ($XDG_CACHE_HOME/Zevara/, mode 0700), created when missing, with its
// "ScanSnap/" subfolder. A folder that cannot be created is reported ("Verzeichnis ... konnte
// nicht erstellt werden." and the reason) and its name returned anyway. A folder that is a link
// or belongs to another user is refused with the same message; the run then works in a new
// private folder below the temporary folder, which becomes WorkFolder.
QString GetProgramTempDir();

// The work folder + this process's id + "/"; created with all levels when `create` and missing.
QString GetProcessTempDir(bool create);

// The folder of the local synchronous copy of the common files: the machine registry's
// Settings value "SyncCommonFilesPath" when it exists, else $XDG_DATA_HOME/Zevara Synchron/.
// Always with trailing "/".
QString GetSyncCommonFilesPath();

// The common files folder + "Layouts/".
QString GetLayoutsDir();

// The manual: the program folder + the translated manual name when that file exists, else the
// program folder + "Handbuch.pdf".
QString GetManualFileName();

// Clears the list, then adds the files of the archive folder, group by group (archives,
// application databases, contact databases, each when asked) and extension by extension in
// their fixed order, sorted by name within one extension; with the folder unless namesOnly.
void ListDatabaseFiles(QStringList& list, bool namesOnly, bool archives, bool applDatabases, bool contactDatabases);

// The kind of a file by its extension (without case); with followWebShortcut an Internet
// shortcut (".url") counts by the extension of the address it holds. Unknown: sfkOther.
int GetSystemFileKind(const QString& fileName, bool followWebShortcut);

// Copies or moves one of the program's files into its home folder (+ subPath, "\" or "/"
// separated). The resolved target folder must lie inside the home folder; a file of kind 0 is
// only installed into a subPath inside the common files folder. Contact databases are never
// installed (false). An existing target is replaced after the user agrees, its backup made
// first. An Internet shortcut fetches its address into the home folder (after a question for
// macro, script and tool-up files) and returns false. Raises EZeError: ""<file>" ist keine
// Zevara-Systemdatei", ""<file>" ist bereits vorhanden." (source already in the target folder),
// "Sicherungskopie "<name>" konnte nicht erstellt werden.", or the download's failure. True
// when the copy or move succeeded.
bool InstallSystemFile(const QString& fileName, bool move, const QString& subPath);

// The text cleaned into a valid file name (nameOnly) or path. In path mode "\" first becomes
// "/" (so a project tree "Kunden\Meier" gives nested folders) and every ":" is removed; in name
// mode "/", "\" and ":" are removed, and "." too unless the configuration's extra file-name
// characters hold it. Names equal to a device name get a "_"; a name is at most 100 characters
// ("1" when nothing is left), a path at most 248. Main thread: reads the configuration's extra
// file-name characters (admin.ini [Document] "FileNameAllowChar").
QString CleanFileName(const QString& text, bool nameOnly);
// The same with the extra file-name characters given ("[", "]", ";", "=" and "." kept when they
// are among them, "ms" keeps runs of blanks). Any thread.
QString CleanFileName(const QString& text, bool nameOnly, const QString& extras);

// A file name (without folder) cleaned by CleanFileName in name mode, its base and its extension
// apart, so that the dot before the extension stays: "bericht.v2.pdf" gives "berichtv2.pdf", or
// "bericht.v2.pdf" when the extra characters hold ".". A dot at the end leaves no extension; a
// result of "." or ".." becomes "1", so that it always names a file inside its folder. Main
// thread: reads the configuration's extra file-name characters.
QString CleanFileNameKeepExt(const QString& fileName);
// The same with the extra file-name characters given. Any thread.
QString CleanFileNameKeepExt(const QString& fileName, const QString& extras);

// "?Version=...&Language=...&Edition=...&Bit=64&OS=<major>.<minor>" for the update check: the
// program version, the three-letter language code, the kind of installation and the kernel
// version.
QString BuildWebUpdateQuery();

}  // namespace zv
