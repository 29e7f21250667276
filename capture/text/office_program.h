#pragma once

// The outside programs of the office kinds: the word processor and spreadsheet program run
// headless (LibreOffice's "soffice", found on the search path) to write a document as text, and
// the document parsers that print a file's text (antiword, wpd2text).
//
// Every conversion of the office program runs with a LibreOffice profile of its own below the
// work folder ("LibreOffice/<n>/"), so that conversions side by side, on the threads of this
// program or in another instance of it, never meet, and none reaches into a LibreOffice the user
// has open. A profile is kept for later conversions, also of later runs (a new one costs
// LibreOffice's set-up); the lock LibreOffice leaves in it when it was ended is removed. The
// profile keeps documents from loading linked content (pictures on a server and the like).
// The program's temporary files go to the conversion's own folder; the one item it keeps
// elsewhere, its instance socket in the system's temporary folder, stays behind when it is
// ended, one per profile, and is replaced by the next conversion with that profile.
//
// Thread rule: any thread; each call blocks its thread until the program has ended.

#include <QString>
#include <QStringList>

#include "foundation/res_text.h"
#include "foundation/ze_error.h"

namespace zv {

ZV_RESTEXT(rsOfficeProgramTimedOut, "%0:s: Das Programm \"%1:s\" wurde nach %2:d Sekunden beendet.");
ZV_RESTEXT(rsOfficeProgramWroteNothing,
           "%0:s: Das Programm \"%1:s\" konnte die Datei nicht öffnen oder nicht als Text speichern.");
ZV_RESTEXT(rsOfficeProgramOtherFile, "%0:s: Das Programm \"%1:s\" hat die Datei \"%2:s\" nicht geschrieben.");
ZV_RESTEXT(rsOfficeProfileMissing, "%0:s: Für das Programm \"%1:s\" kann kein Profil in \"%2:s\" angelegt werden.");

// The office program ran but gave no text file: it could not open the source (missing, damaged,
// protected by a password) or not save it.
class EOfficeProgram : public EZeError {
public:
    using EZeError::EZeError;
};

// The folder below the work folder that holds the office program's profiles.
inline constexpr char kOfficeProfilesFolder[] = "LibreOffice";

// The office program's filter that writes a document as UTF-8 text.
inline constexpr char kOfficeTextFilter[] = "txt:Text (encoded):UTF8";
// The office program's filter that writes the active sheet as tab-separated UTF-8 text.
inline constexpr char kOfficeSheetFilter[] = "csv:Text - txt - csv (StarCalc):9,34,76";

// Has the office program write the source with the filter into a folder of its own in
// `workFolder` (with trailing "/") and reads the written file back (LoadTextFromFile) into
// `text`, its line ends made "\r\n"; true when it could be read. The written file is the one
// named after the source with the kind the filter names first ("<base name>.txt"); other files
// the program writes beside it are not read. A program still running after timeoutMs is ended,
// with one error-log line naming the source and the program, and gives false; so do a profile
// that cannot be taken (one error-log line naming its folder) and files written under other
// names only (one error-log line naming the file expected). The
// folder, the written file, the program's temporary files and the profile's lock are gone
// afterwards, also when this raises. Raises EAppExecWinExec when the program cannot be started
// and EOfficeProgram when it wrote no file.
bool ConvertByOfficeProgram(const QString& source, const char* filter, const QString& workFolder, int timeoutMs,
                            QString& text);

// As ConvertByOfficeProgram, but the written file replaces `target` as a whole (the target is
// left as it was when anything fails); the filter names the kind to write ("html", "docx:...").
// False when the program timed out, no profile could be taken, the file expected was not written
// (logged as there) or the target cannot be written.
bool ConvertFileByOfficeProgram(const QString& source, const QString& filter, const QString& workFolder,
                                int timeoutMs, const QString& target);

// Runs the document parser (arguments[0], found on the search path; the further arguments each
// passed as they stand) with its standard output in a file of `workFolder` and gives the lines it
// printed, decoded as UTF-8 (the file is removed afterwards). False when it ended with an error
// status or had to be ended after timeoutMs (one error-log line then). Raises EAppExecWinExec when
// it cannot be started.
bool RunDocumentParser(const QStringList& arguments, const QString& source, const QString& workFolder,
                       int timeoutMs, QStringList& lines);

}  // namespace zv
