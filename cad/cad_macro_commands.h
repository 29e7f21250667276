#pragma once

// The CAD commands of the macro language as entry functions: the macro interpreter (above this
// folder) enters them into its command table and calls them with the token's parameters (split at
// commas) and the text after the last comma; the result is the token's expansion.
//
// Thread rule: main thread only; the hooks are installed at start-up.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace zv {

class TArchiveDB;

// The archive whose current document the commands work on; without a provider the central data
// module's archive (null when none is open).
using TCadArchiveProvider = std::function<TArchiveDB*()>;
TCadArchiveProvider InstallCadArchiveProvider(TCadArchiveProvider provider);
TArchiveDB* CadArchive();

// Applies a result format of the macro language to a value; the macro interpreter installs it.
// Without one a value is returned unformatted.
using TMacroValueFormatter = std::function<QString(const QString& value, const QString& format)>;
TMacroValueFormatter InstallMacroValueFormatter(TMacroValueFormatter formatter);

using TCadMacroFunction = QString (*)(const QStringList& params, const QString& lastPiece);

struct TCadMacroCommand {
    const char* name;  // lower case
    TCadMacroFunction run;
};

// "acadgetattributes", "acadsetattributes", "acadarchiveupdateattributes", "acadcomnewdwg",
// "acadgetlayoutnames", "dxfcreateframe", "megacreateframe" and "inventoriproperty" (see
// below).
const std::vector<TCadMacroCommand>& CadMacroCommands();

// The entry functions of the table. The drawing commands raise "Es ist kein Archiv geöffnet"
// without an archive; "acadcomnewdwg" raises "'<text>' ist kein gültiger Gleitkommawert" for a
// coordinate or scale that is no number in the program's format.
QString MacroAcadGetAttributes(const QStringList& params, const QString& lastPiece);
QString MacroAcadSetAttributes(const QStringList& params, const QString& lastPiece);
QString MacroAcadArchiveUpdateAttributes(const QStringList& params, const QString& lastPiece);
QString MacroAcadComNewDwg(const QStringList& params, const QString& lastPiece);
QString MacroAcadGetLayoutNames(const QStringList& params, const QString& lastPiece);
// The template is the parameter text before its last comma (",," standing for ","), or the whole
// text without a comma; the text after the last comma is the result format. Writes the copy and
// expands to its path, also when the template is missing.
QString MacroDxfCreateFrame(const QStringList& params, const QString& lastPiece);
// The template as for "dxfcreateframe"; a last piece "CharToOem" (without case) switches the OEM
// conversion. Expands to the copy's path.
QString MacroMegaCreateFrame(const QStringList& params, const QString& lastPiece);

// Inventor's automation does not exist on this system: reading a property checks the file and
// then ends with "Inventor ist auf diesem System nicht verfügbar.".
// The value of the property of the property set of the file. Raises "Die Datei "%s" wurde nicht
// gefunden." for a missing file, else "Inventor ist auf diesem System nicht verfügbar.".
QString InventorIProperty(const QString& fileName, const QString& propertySet, const QString& propertyName);

// The text of a macro parameter with the interpreter's escape markers turned back into "{", "}"
// and ",".
QString RestoreMacroMarkers(const QString& text);

// The macro command "inventoriproperty": property set (markers turned back), property, and the
// file (markers turned back; empty: the current document's file).
QString MacroInventorIProperty(const QStringList& params, const QString& lastPiece);

}  // namespace zv
