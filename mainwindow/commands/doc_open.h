#pragma once

// The rules behind opening, printing and the document types' own commands, worked out without
// the window: the action name each command kind is locked under, the lock dialog, the entries of
// the own-command list, and the parameters and the file lookup of the macro command
// "opendocument".
//
// Thread rule: main thread only.

#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

namespace zv {

class TApplDatabase;
class TFDConnection;
class TZeCommand;

ZV_RESTEXT(rsDocLockedTitle, "gesperrt");
ZV_RESTEXT(rsDocLockedSeeAlso, "Siehe auch");
ZV_RESTEXT(rsDocLockedSupportLink, "Zevara Support");
ZV_RESTEXT(rsDocOpenLockedHint, "Der Dokumenttyp erlaubt kein Öffnen oder das Dokument ist derzeit gesperrt.");
ZV_RESTEXT(rsDocOtherCmds, "benutzerdefinierte Befehle");
ZV_RESTEXT(rsDocChangeArchive, "Jetzt zum Archiv \"%s\" wechseln?");
ZV_RESTEXT(rsDocCmdNotExecuted, "%s konnte nicht ausgeführt werden.");
ZV_RESTEXT(rsDocArchiveNameRefused, "opendocument: kein einfacher Dateiname für das Archiv: \"%s\"");

// The action name under which the locked-documents list locks a command kind ("ActDocOpen",
// "ActDocPrint", "ActDocPreview", "MDocOtherCmds"); empty for the kinds not run here.
QString DocCommandLockName(TCommandName cmd);

// Tells that the document is locked for the command: OK only when fewer than two documents are
// selected, OK and Cancel otherwise, OK the default. The expanded text links the maker's
// support page on checking documents out (the link text alone while no address is set); the
// footer is the administrator's extra error text. True for OK (skip the document and go on),
// false for Cancel (end the walk).
bool ConfirmDocumentLocked(int selectedCount);

// The own commands of the application database's current document type, first to last: every
// visible command that is not one of the standard ones (new, open, print), as name and caption.
// Leaves the command table where it stood. Database errors pass on.
std::vector<std::unique_ptr<TZeCommand>> OwnCommandsOfCurrentType(TApplDatabase& applDB);

// The parameters of the macro command "opendocument" (item 0 the command, 1 the archive's file
// name, 2 the document, 3 the mode).
struct TMacroOpenDocumentArgs {
    int Mode = 1;
    QString Document;     // a docid, or a document GUID in braces
    QString ArchiveName;  // the archive's file name, with extension, without folder
};

// Reads the parameters; a missing document is the current docid, a missing archive the open
// archive's file name, a missing mode 1. Raises EZeError when the mode is not a number.
TMacroOpenDocumentArgs ReadMacroOpenDocumentArgs(const QStringList& apiCmds, int currentDocID,
                                                 const QString& openArchiveName);

// Whether a name from outside may name an archive in the archives folder: a plain file name,
// without "/" or "\", and neither empty nor "." nor "..".
bool IsPlainArchiveFileName(const QString& name);

// The file name of the document, looked up in the table "document" and then in "docarch": by
// docguid when the document begins with "{", by docid when it is a whole number; the value is
// bound as a parameter. Empty when the document is neither or found in neither table. Database
// errors pass on.
QString LookUpDocumentFileName(TFDConnection& connection, const QString& document);

}  // namespace zv
