#pragma once

// Persistence of the bar and menu layouts of the program's windows: one layout file ".dxb" per
// user and window (an INI file with the program's own section [Zevara Ixa]), its version
// migrations and language clean-up, and the configuration applied to every bar manager.
//
// Thread rule: main thread only.

#include <QString>

#include "foundation/res_text.h"

namespace zv {

class TBarManager;
class TCustomIniFile;

ZV_RESTEXT(rsFileReadError, "Fehler beim Lesen der Datei \"%s\".");
ZV_RESTEXT(rsRestartProgram, "Starten Sie das Programm bitte neu.");

// Set when a layout file could not be read; from then on, for the rest of the run, no layout is
// saved, so the faulty state is not written back.
extern bool MenuSettingsLoadFailed;
// The layout file last loaded for the main window ("FormZeMain").
extern QString MenuSettingsFileName;

// The component name of the manager's form.
QString GetMenuSettingsBaseName(const TBarManager& manager);

// The user settings folder + the form's name + ".dxb"; empty without a configuration.
QString GetMenuSettingsFileName(const TBarManager& manager);

// Loads the layout from `fileName` (empty: the default file; in auditor mode the program
// folder's "AuditMenu.dxb" for the main window). Old versions are migrated, captions of another
// language removed; a file that fails the checks is moved to "<name>_DE-SIK.dxb", a file of a
// newer major version is left alone, and an unreadable one is moved to "<name>-invalid" with
// the error shown and MenuSettingsLoadFailed set. The designed layout stays in every such case.
// Always returns false.
bool LoadMenuSettings(TBarManager& manager, const QString& fileName = {});

// Saves the layout with [Zevara Ixa] Language and Version. Returns the file name; the name
// without writing when onlyIfModified and nothing changed, or after a failed load in this run;
// empty without a configuration or when the folder is missing.
QString SaveMenuSettings(TBarManager& manager, bool onlyIfModified, const QString& fileName = {});

// Returns every bar of the manager to its design.
void ResetAllBars(TBarManager& manager, bool fullReset);

// Applies the configuration: the language INI file's item texts, the program's hint settings,
// and whether users may customise the bars.
void ApplyBarManagerSettings(TBarManager& manager);

// Overrides item captions, hints, glyphs and shortcuts from the sections
// "<form>.<manager>.<item>" of a language INI file.
void LoadBarItemsFromLanguageIni(TBarManager& manager, const QString& fileName);

// Sets each item's description (its status tip) to the long part of its hint; with German
// texts an item that has one keeps it. The modified flag stays as it was.
void SetBarItemDescriptionsFromHints(TBarManager& manager);

// Takes the manager's hint settings over for the whole program.
void ApplyBarManagerHintSettings(const TBarManager& manager);

// Sets the program's hint switches and applies the settings to every bar manager.
void SetApplicationHintSettings(bool showHint, bool shortCutsInHint);

// The program's hint switches (shown hints, shortcuts in hints).
bool ApplicationShowHint();
bool ApplicationShortCutsInHint();

// The checks and migrations of a layout file before it is loaded, on the open INI object
// (`baseName` is the file's name without folder). Returns the major version (-1 when the file
// has none); sets `refused` when the file must not be loaded. Raises EZeError for a version
// that is not a number.
int PrepareMenuSettingsFile(TCustomIniFile& ini, const QString& baseName, bool& refused);

// The German display name of a skin with German texts, else the name itself.
QString SkinDisplayName(const QString& skinName);
// The skin name of a display name, with the same rules.
QString SkinNameFromDisplayName(const QString& displayName);
// The colour scheme a style selects: "LightGray" for none or "Native", "UserSkin" for a skin
// file (".skinres"), else the part before the first "|".
QString RibbonColorSchemeName(const QString& styleName);

}  // namespace zv
