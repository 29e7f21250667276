#pragma once

// The general test that the folder imports (the directory watch and the folder import dialog)
// apply to a candidate file before any import profile is asked.
//
// Thread rule: IsImportableFile and MatchesImportFilter run on any thread; the registration of
// an unknown file type always runs on the main thread.

#include <functional>

#include <QString>

#include "foundation/res_text.h"

namespace zv {

class TApplDatabase;
class TConfiguration;

// The reasons IsImportableFile gives for a refusal.
ZV_RESTEXT(rsImpRefusedLnkFilter, ".lnk in Importieren | Filter");
ZV_RESTEXT(rsImpRefusedHiddenFile, "Verborgene Datei");
ZV_RESTEXT(rsImpRefusedHiddenFolder, "Verborgenes Verzeichnis");
ZV_RESTEXT(rsImpRefusedOtherOwner, "Anderer Dateieigentümer");
ZV_RESTEXT(rsImpRefusedFilter, "Importieren | Filter");
ZV_RESTEXT(rsImpRefusedUnknownType, "Unbekannter Dokumenttyp");

// Whether the file's name, lower-cased, matches an entry of the global import filter
// (ImpFilter, each entry lower-cased).
bool MatchesImportFilter(const TConfiguration& config, const QString& fileName);

// Whether the file may be imported. Refuses, in this order and with `reason` set: a shortcut
// whose own name matches the import filter (a shortcut that passes is tested by its target); a
// hidden file, or one that is gone; a file in a hidden folder (only the folder that holds it is
// tested; hidden means a name beginning with "."); with `checkOwner` another user's file; a name
// matching the import filter; and a file type that is neither ".url" nor in `fileExtList`
// (".pdf.docx." as TApplDatabase::GetFileextApplnameList gives it) and cannot be registered.
// Registration is tried once per extension while `ignoredExt` collects the failed ones (".abc.xyz.",
// newest first), and only with ImpRegApplInAutoImp; it runs on the main thread, and a caller on
// another thread waits for its result, or for AnswerWaitingFileTypeRegistrations. `reason` is
// empty when the file passes. Never raises.
bool IsImportableFile(const TConfiguration& config, const QString& fileName, const QString& fileExtList,
                      bool checkOwner, QString& ignoredExt, QString& reason);

// Registers a document type for an extension (".xyz") that the application database does not
// know: from what the desktop knows of it, without asking (AutoRegistDocType); failing that, by
// adding it to the document type `defaultApplName` when that is given and exists
// (AutoRegistFileExt). True when either succeeded. Database errors pass on. Main thread only.
bool RegisterImportFileType(TApplDatabase& applDatabase, const QString& ext, const QString& defaultApplName);

// Answers every registration that another thread waits for with "not registered": whoever
// stops such a thread on the main thread calls it first, since the main thread cannot answer
// while it waits for the thread to end. Main thread.
void AnswerWaitingFileTypeRegistrations();
// The number of registrations other threads wait for now. Any thread.
int WaitingFileTypeRegistrations();

// The registration step of IsImportableFile, called on the main thread with the extension and
// the configured default document type.
using TImportFileTypeRegistrar = std::function<bool(const QString& ext, const QString& defaultApplName)>;
// Installs the registrar and returns the previous one. Without one: RegisterImportFileType with
// the data module's application database (false while there is none).
TImportFileTypeRegistrar InstallImportFileTypeRegistrar(TImportFileTypeRegistrar registrar);

}  // namespace zv
