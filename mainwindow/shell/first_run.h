#pragma once

// The rules of finishing start-up and of the first-run set-up that need no window: which three
// database files a run opens, the macro line of the command line, the standard names below the
// common files folder, and the write-access check of that folder. The window's members that run
// the steps are in form_ze_main_show.cpp.
//
// Thread rule: main thread only.

#include <functional>

#include <QString>
#include <QStringList>

#include "foundation/res_text.h"

class QWidget;

namespace zv {

class TConfiguration;
class TCustomZeDatabase;

ZV_RESTEXT(rsFirstRunInit, "Initialisierung");
ZV_RESTEXT(rsFirstRunArchiveName, "Archiv");
ZV_RESTEXT(rsFirstRunCommonFiles, "Gemeinsame Dateien");
ZV_RESTEXT(rsFirstRunAdministrator, "Administrator");
ZV_RESTEXT(rsFirstRunNoAccess, "Unzureichende Zugriffsrechte!");
ZV_RESTEXT(rsFirstRunAccessRights,
           "Stellen Sie bitte sicher, dass alle %0:s-Anwender Schreib- und Leserechte im Verzeichnis der gemeinsamen "
           "Dateien \"%1:s\" besitzen.");
ZV_RESTEXT(rsFirstRunSceyeManual, "Sceye-Handbuch");
ZV_RESTEXT(rsFirstRunSceyeManualHint, "Handbuch der Sceye-Dokumentenkamera öffnen");

// The help topic of the access-rights dialog.
inline constexpr int kHelpFirstRunAccess = 16302;
// The help topic of the ScanSnap profiles' warning.
inline constexpr int kHelpScanSnapProfiles = 11506;

// The three database files a run opens.
struct TStartupFiles {
    QString ApplDB;
    QString Archive;
    QString ContactDB;
};

// The files of a run that is not the first: each the last opened one when OpenLastDB is set and
// that file exists with an extension of its kind, else the synchronous copy (with
// UsingSynchronFiles) or the default; without synchronous files an empty DefaultContactDB is first
// set to "Kontakte.crmsl" in the archives folder. Then every parameter that names an existing
// file overrides by its extension (without case), a later one of a kind winning.
TStartupFiles ChooseStartupFiles(TConfiguration& config, const QStringList& params);

// The macro line of the command line: every parameter beginning with "{", in order, each after
// one blank; empty when there is none.
QString CollectMacroLine(const QStringList& params);

// The standard folders and databases of the first run below the common files folder.
struct TFirstRunNames {
    QString CommonFiles;
    QString Archives;
    QString Layouts;
    QString Exchange;
    QString Macros;
    QString Archive;
    QString ApplDB;
    QString ContactDB;
    // The file the write test creates and deletes.
    QString WriteTestFile;
};
TFirstRunNames FirstRunNames(const TConfiguration& config);

// Checks that the common files folder can be written, until it can or the user gives up: on a
// local drive the workgroup group gets access first (GrantEveryoneAccess); a failed test asks
// Retry, Ignore or Help (Ignore ends the check), a passed test on a network drive tells the
// rights once. A refusal to change the rights is logged and the test decides.
void CheckCommonFilesAccess(const TFirstRunNames& names, QWidget* owner);

// Makes the missing database `fileName` of `database` through `create`. A creation that fails,
// by a false result (whose reason the creation showed) or by raising, leaves nothing behind: the
// object is closed and the half-made file removed with its journal, so that no later start takes
// it for a database; the raised error passes on. False when nothing was made.
bool CreateMissingDatabase(TCustomZeDatabase& database, const QString& fileName, const std::function<bool()>& create);

}  // namespace zv
