#pragma once

// Services of the central data module that concern the program files rather than the data: the
// check of the loaded language file at start-up, the program update check the user starts, the
// update service's addresses and the maker's welcome page.
//
// A language file is the program file's name with "." and the two-letter language code appended
// ("zevara.en"), read by ReadLanguageFile. A text file carries no version resource, so it names
// the program version it was made for in a line "ProgramVersion=<four-part version>". The user's
// choice of language is a value named after the program file in the key kLanguageChoiceKey of
// the user's registry file: "EXE" or none means the built-in German texts.
//
// Main thread only.

#include <functional>

#include <QString>

#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsIncompatibleLanguageFile, "Inkompatible Sprachdatei! Bitte neu starten.\rIncompatible language file! Please relaunch.");
ZV_RESTEXT(rserrFileDownload, "Fehler beim Download der Datei \"%s\".");
ZV_RESTEXT(rsInternetConnectionTitle, "Internetverbindung");
ZV_RESTEXT(rsInternetConnectionQuestion,
           "Stellen Sie bitte sicher, dass eine Internet-Verbindung besteht.\nSie benötigen Schreibrechte im "
           "Programmverzeichnis. Diese werden eventuell von der Windows-Benutzerkontensteuerung angefordert.");
ZV_RESTEXT(rsNoAccessRightsHint, "Vermutlich besitzen Sie nicht die erforderlichen Zugriffsrechte.");
ZV_RESTEXT(rsUpdatingFile, "Aktualisiere %s...");

// The key of the user's registry file that holds the language choice per program file.
inline constexpr char kLanguageChoiceKey[] = "Software\\Brevant\\Zevara\\Locales";
// The choice value that means the built-in German texts.
inline constexpr char kLanguageChoiceBuiltIn[] = "EXE";
// The updater program in the program folder, and its section in the version information.
inline constexpr char kUpdaterFileName[] = "webupdate.exe";

// The program file whose name the language files and the language choice follow: the program
// folder of the process identity + the running program's file name.
QString LanguageProgramFile();

// The language file of the two-letter code: the program file + "." + the code.
QString LanguageFileName(const QString& twoLetterCode);

// Loads the user's language choice into the texts (SetLanguageTexts): nothing for "EXE" or no
// choice; for a two-letter code its language file. A file that cannot be read gives one
// error-log line and texts without the validation marker, which the check then refuses.
void LoadChosenLanguage();

// The language check: nothing while the built-in German texts are in use; otherwise a wrong
// marker (1), a language code that is not two characters long (2) or a language file of another
// program version (3) shows the refusal with OK, writes the choice "EXE" and raises
// EProgramTerminated.
void ValidateLanguageResources();

// Installs LoadChosenLanguage followed by ValidateLanguageResources as the data module's
// language check.
void InstallLanguageResourceCheck();

// True when the file's version equals the program's four-part version: for a language file its
// "ProgramVersion" line (false when it cannot be read), for any other file GetFileVersionText.
bool FileVersionIsProgramVersion(const QString& fileName);

// "https://" + the update host + "/ixa/", with "<major>.0/" appended when asked.
QString GetWebupdateURL(bool withVersionPath);

// Downloads the version information into the work folder and returns the local file name.
// Raises the download's error with " (DownloadWebupdateVersionIni)" (and with German texts the
// possible causes) appended, or "Fehler beim Download der Datei "%s"." when no file arrived.
QString DownloadWebupdateVersionIni();

// The update check the user starts: raises a running updater's window, or checks that the archive
// may close, asks, fetches the version information, writes webupdate.ini in the work folder and
// starts the updater from the program folder with the work folder and "1"/"0" (developer mode).
// A downloaded updater is never put in place (there is no code-signature check for programs
// here), so the updater must already lie beside the program. Errors of the version download and
// a missing updater pass on as exceptions.
void ClientSoftwareUpdate();

// Opens the maker's welcome address (+ the update query and, on the first run,
// "&Page=welcome") in the browser with errors shown; nothing when the address is empty.
void OpenWelcomeWebsite(bool firstRun);

// Restores or raises the window of a running program; false when it has none. The default
// searches the X11 windows; tests install a recorder. Returns the previous one.
using TProgramWindowActivator = std::function<bool(const QString& programFile)>;
TProgramWindowActivator InstallProgramWindowActivator(TProgramWindowActivator activator);

}  // namespace zv
