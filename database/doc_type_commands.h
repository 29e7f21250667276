#pragma once

#include <functional>

#include <QString>

#include "foundation/ixa_types.h"

namespace zv {

// The standard command names and the optional list command of a document type.
inline constexpr char kCmdNew[] = "new";
inline constexpr char kCmdOpen[] = "open";
inline constexpr char kCmdPrint[] = "print";
inline constexpr char kCmdListAssociatedFiles[] = "ListAssociatedFiles";

// appl.visiblecmds for the visibility of the three standard commands and the presence of a
// list command, in the order "N", "O", "P", "L".
QString VisibleCmdLetters(bool newVisible, bool openVisible, bool printVisible, bool hasListCmd);

// The program a command's applexe text names: a text without "," or one that names an existing
// file as it stands; otherwise the first item of the comma list (items may be quoted) that names
// an existing file, or empty when none does.
QString FirstExistingProgramOf(const QString& applExe);

// What decides the program of a document type's current command.
struct TApplExeRequest {
    TDocType docType = dctUnknown;
    QString cmdType;              // "D", "C" or "M"
    bool typeOfCurrentDoc = false;  // the type is that of the archive's current document
    QString currentDocFile;       // the file of the archive's current document
    QString applExe;              // the command's applexe
    QString fileExt;              // the type's main extension
};

// The program the desktop starts for a file name; the tests give their own.
using TAssociatedProgramLookup = std::function<QString(const QString& fileName)>;

// The program a command runs: empty for an unknown kind, this program for an internal note;
// for a "D" command of the current document's type the program registered for its file, then
// the command's own programs; the first that exists wins, else the program registered for the
// type's extension (".htm" for a web address). Never raises.
QString ResolveApplExe(const TApplExeRequest& request, const TAssociatedProgramLookup& associatedProgram);

}  // namespace zv
