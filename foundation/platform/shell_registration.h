#pragma once

#include <QString>
#include <QStringList>

namespace zv {

// Registers the program's database file types with the desktop for the current user: one
// shared-mime-info package ($XDG_DATA_HOME/mime/packages/zevara.xml) with one MIME type per
// extension (glob, description, icon; the access files of server databases are text files),
// the icons as PNG in the user's icon theme folder, and, when the program file exists, the
// program's Desktop Entry ($XDG_DATA_HOME/applications/zevara.desktop) that opens the types
// with an open command. Then the user's MIME and desktop databases are refreshed.
// `prefix` is the product name that begins every description ("Zevara").
// False, with an error-log line, when a file cannot be written or a refresh fails.
bool RegisterDatabaseFileTypes(const QString& programFile, const QString& prefix);

// The MIME type that RegisterDatabaseFileTypes gives an extension (with the dot); empty for
// an extension that is not one of the program's.
QString DatabaseMimeType(const QString& extension);

// The desktop's templates folder; empty when there is none, also when the user's folders
// point it at the home folder, the desktop's way of turning a folder off.
QString ShellNewTemplateFolder();

// The desktop's template for a new file of the extension (with the dot), from the templates
// folder: kind "NullFile" with an empty value for an empty template file, else kind
// "FileName" with the template's full name. ".doc", ".xls", ".pub" and ".ppt" without a
// template of their own take that of ".docx" and so on. False when there is none.
bool GetShellNewTemplate(const QString& extension, QString& kind, QString& value);

// The programs the desktop offers for opening files of the extension (with the dot): display
// names and commands in parallel; each command is the program's Exec line with its file field
// code turned into "%1" (in double quotes).
void GetOpenWithPrograms(const QString& extension, QStringList& names, QStringList& commands);

// Enables the program's autostart ($XDG_CONFIG_HOME/autostart/ZevaraPro.desktop starting the
// command line; true when written) or disables it (true when the entry was deleted).
bool SetAutostart(const QString& commandLine, bool enable);

// True when the autostart entry exists and starts exactly the given command line.
bool IsAutostartProgram(const QString& commandLine);

}  // namespace zv
