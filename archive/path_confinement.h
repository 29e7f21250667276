#pragma once

#include <functional>

#include <QString>

#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsPathOutsideFolder, "Der Pfad \"%0:s\" liegt außerhalb des Ordners \"%1:s\".");

// Keeps a path built from field values inside its folder. Both texts are taken as cleaned by
// CleanFileName in path mode ("/" between levels). Every "." and ".." level and every empty level
// but the root's are dropped from both, so no value climbs out; a trailing "/" goes with them.
// The comparison is made on these texts alone and never resolves links: a folder that someone
// linked elsewhere on purpose keeps working, and only "." and ".." in values could climb out.
// Returns the path so reduced when it is the folder or lies below it; otherwise raises EZeError
// "Der Pfad "<path>" liegt außerhalb des Ordners "<folder>"." with both reduced texts. An empty
// folder holds nothing. Any thread.
QString ConfinePathToFolder(const QString& path, const QString& folder);

// Expands the tokens of a folder or file-name syntax.
using TSyntaxExpander = std::function<QString(const QString& syntax)>;

// The folder that a syntax's expansion must stay in: the syntax's text before its first token
// that reads the document ("{Doc", which "{DocVers" begins with too), cut back after its last
// level separator, expanded and cleaned on its own. Empty when nothing is left of it. Field
// values enter only through those tokens, so whatever stands before them is the
// administrator's choice and the values below it may not climb out of it.
QString SyntaxBaseFolder(const QString& syntax, const TSyntaxExpander& expand);

// The syntax expanded, cleaned as a path and kept inside its base folder, or inside
// `fallbackBase` (cleaned the same way) when the syntax has none of its own. Raises like
// ConfinePathToFolder (an empty folder holds nothing).
QString ConfinedSyntaxPath(const QString& syntax, const TSyntaxExpander& expand, const QString& fallbackBase);

// Where a copy of a document's file goes below the folder (no trailing "/"): the file's name
// with the prefix in front (a name that already begins with it keeps it; "<docid>-" for a
// document, "<docid>v<version>-" for a version), below the project, whose tree levels become
// folders. The project and the name are cleaned as a path below the folder and may not climb out
// of it; a name that is taken on disk or too long is numbered (MakeFileNameUnique). Raises like
// ConfinePathToFolder and MakeFileNameUnique.
QString DocumentCopyTarget(const QString& docFolder, const QString& prefix, const QString& project,
                           const QString& storedFileName);

// The folder of a synchronous copy's document files: "Dokumente/" in the synchronous common files,
// then the copy's file name without folder and extension, cleaned like any name.
QString SyncDocumentFolder(const QString& copyFileName);

}  // namespace zv
