#pragma once

// The pages of the system information report about what lies around the databases: the
// pick-list files, the background import and its queues, the operating system and the
// developer's facts.
//
// Thread rule: main thread only.

#include <functional>

#include <QString>
#include <QStringList>

namespace zv {

class TAdaptableDatabase;
class TApplDatabase;
class TArchiveDB;
class TConfiguration;
class TCustomZeDatabase;
class TDataSet;
class TFDConnection;
class TImporter;
class TImportProfiles;
class TSpellChecker;
class TSysInfoReport;

// "Auswahllisten": per database (archive, then contacts; null or without a field list:
// skipped) the fields with an editable pick list and where the list is kept, a global list's
// file with the file check; the footnote, and with German texts the note on missing files. An
// error on one field skips that field.
void ShowPickListInfo(TSysInfoReport& report, TAdaptableDatabase* archive, TAdaptableDatabase* contactDB);

// The text of a fax profile's import mode on the page "Import" (empty for a value outside
// the modes).
QString FaxModeText(int mode);

// "Import": whether the importer (null: none yet) is paused, the directory watch with its
// settings, the fax profile and the automatic import profiles of the list, each active or not
// for the open archive file. Errors pass on.
void ShowImportInfo(TSysInfoReport& report, const TConfiguration& config, const TImporter* importer,
                    const TImportProfiles& profiles, const QString& openArchiveFile);

// "Warteliste": the importer's queue and its wait list (a busy wait list gives the importer's
// line that says so), each " (leer)" when empty; both empty without an importer.
void ShowImportQueues(TSysInfoReport& report, TImporter* importer);

// The system's version, folders, user, computer, addresses, processor, screen and clock; with
// retention periods on, the time the configured time server reports, or the failed connection.
void ShowOperatingSystemInfo(TSysInfoReport& report, const TConfiguration& config, int screenDpi);

// The folders that stand in for the Windows folder and the Windows system folder on this
// system: "/usr/" (the installed system) and "/usr/lib/" (its shared libraries), each with a
// trailing "/".
QString WindowsFolderStandIn();
QString SystemFolderStandIn();

// The versions of the imaging libraries in use, as one text ("Qt 6.4.2, LIBTIFF, Version
// 4.5.0, leptonica-1.82.0, Exiv2 0.27.6").
QString ImageLibrariesText();

// The connection's report lines: kind, driver, state, transaction, login prompt and the
// connection parameters, each parameter whose name holds "password" masked. Reads nothing
// from the database.
QStringList ConnectionInfoReportLines(const TFDConnection& connection);

// What the developer page reads besides the process; any member may be null.
struct TDeveloperInfoSources {
    TArchiveDB* archive = nullptr;
    TApplDatabase* applDatabase = nullptr;
    TCustomZeDatabase* contactDB = nullptr;
    TDataSet* queryDoc = nullptr;
    TDataSet* queryAppl = nullptr;
    const TSpellChecker* spellChecker = nullptr;
    // Called where the page has its cheap part written, before the field listings open every
    // table; the dialog shows its view then.
    std::function<void()> showView;
};

// "Entwickler": the command line from its first parameter, user and computer, the search
// statistics, the spell checker's dictionaries, the user's groups, the imaging libraries, the
// command runner's timings, the start log, the data-set options, and in one guarded block the
// connections' reports and the databases' tables and fields (an error ends that block with
// "* Fehler" and its message).
void ShowDeveloperInfo(TSysInfoReport& report, const TDeveloperInfoSources& sources);

}  // namespace zv
