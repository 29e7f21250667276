#pragma once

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

}  // namespace zv
