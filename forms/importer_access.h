#pragma once

// What the document properties dialog needs of the importer that runs it: the queue length and
// display lines for its import captions, the list that "A&lle OK" fills with the changed field
// values for the remaining items, and the directory-watch ignore list for files the program
// writes into a watched folder. The importer of the capture layer implements it; a dialog with
// none works without an import run.
//
// Thread rule: main thread only.

#include <QString>
#include <QStringList>

namespace zv {

class TImporterAccess {
public:
    virtual ~TImporterAccess() = default;

    // The number of queued items.
    virtual int GetItemCount() const = 0;
    // One display line per queued item: its source name, followed by " (", the text of its
    // source kind and ")" when infoEx is set.
    virtual void GetItemList(QStringList& list, bool infoEx) const = 0;
    // The name=value lines that "A&lle OK" stores for the items imported after the current one.
    virtual QStringList& ModifiedFields() = 0;
    // The directory watch ignores this file (one the program writes itself).
    virtual void AddDirWatchIgnoreFile(const QString& fileName) = 0;
};

// The program-wide importer as the dialog reaches it; null until the capture layer installs it.
TImporterAccess* ProgramImporterAccess();
void InstallProgramImporterAccess(TImporterAccess* importer);

}  // namespace zv
