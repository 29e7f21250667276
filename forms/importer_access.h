#pragma once

// What the document properties dialog needs of the importer that runs it: the queue length and
// display lines for its import captions, the list that "A&lle OK" fills with the changed field
// values for the remaining items, the directory-watch ignore list for files the program writes
// into a watched folder, what the dialog shows of the item's profile and the page count of a PDF
// import file, and the file operation of the profile that applies to a file. The importer of the capture layer implements it; a dialog with
// none works without an import run.
//
// Thread rule: main thread only.

#include <optional>

#include <QString>
#include <QStringList>

#include "foundation/ixa_types.h"

namespace zv {

class TCustomImportSetting;

// What the dialog shows of an import item's profile.
struct TImportSettingFacts {
    // The setting is an import profile (a fax setting is one too).
    bool isImportProfile = false;
    // The profile's help context (a topic number, or a file) and its dialog caption, whose macro
    // tokens are not yet expanded.
    QString helpContext;
    QString dialogCaption;
    // The fax setting allows skipping or cancelling its items.
    bool faxAllowsCancel = false;
};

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
    // What the dialog shows of the setting (null: none); nothing known by default.
    virtual TImportSettingFacts ImportSettingFacts(const TCustomImportSetting* setting) const;
    // The number of pages of the PDF file; -1 when it cannot be read (the default).
    virtual int PdfPageCount(const QString& fileName) const;
    // The file operation (copy, move, leave in place) of the import profile that applies to the
    // file; none when no profile could be found (the default).
    virtual std::optional<TImpFileOperation> FileOperationForFile(const QString& fileName) const;
};

// The program-wide importer as the dialog reaches it; null until the capture layer installs it.
TImporterAccess* ProgramImporterAccess();
void InstallProgramImporterAccess(TImporterAccess* importer);

}  // namespace zv
