#pragma once

// The options dialog's working state without widgets: one value per control of the option
// table (keyed by the control's object name), the control states the loading sets (visible,
// enabled, modified, the items of lists filled from data), the dialog's own flags, and the
// routines that fill the model from the configuration (LoadSettings), check and copy it back
// (StoreSettings) and save the scopes (OptionsOkClick). The form copies widgets to and from the
// model by object name; tests run the routines without a window.
//
// Thread rule: main thread only, like the configuration object it works on.

#include <functional>
#include <memory>
#include <span>

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "foundation/res_text.h"

class QWidget;

namespace zv {

class TAdaptableDatabase;
class TApplDatabase;
class TArchiveDB;
class TConfiguration;
class TFileSecurity;
class TImportProfiles;

// The names of the four scopes, as the scope markers' hints and the save failures name them.
ZV_RESTEXT(rsOptScopeUser, "Benutzerspezifische Einstellung");
ZV_RESTEXT(rsOptScopeLocal, "Lokale Einstellung");
ZV_RESTEXT(rsOptScopeGlobal, "Globale Einstellung");
ZV_RESTEXT(rsOptScopeArchive, "Archivspezifische Einstellung");

// ---------------------------------------------------------------- option table

// What a control holds in the model.
enum class TOptionValueKind {
    Bool,  // check box, radio button
    Int,   // item index of a combo box, radio group or list box; value of a spin box
    Text,  // line edit, editable combo text
    List,  // memo lines, grid rows ("name=value"), checked items, folder lists
};

// Where a control's setting is stored.
enum class TOptionScope {
    User,      // Settings.ini of the user settings folder
    Local,     // the machine registry (registry-machine.ini), product key + section as subkey
    Global,    // admin.ini of the common files folder
    Archive,   // a row of the open archive's dboption table (key = optname)
    Fax,       // the fax import setting of the import profiles (admin.ini; CoBoxFaxImport also
               // stores [Import] ShowDlgFax)
    Access,    // access.ini of the common files folder (file-access definitions)
    ScanSnap,  // the ScanSnap configuration of this computer
    None,      // no store (the dialog fills the control but never writes it back)
};

// One row: a control, the configuration value it edits and where that value is stored.
struct TOptionDef {
    const char* control;   // object name of the control
    TOptionValueKind kind;
    const char* setting;   // the configuration field (or the neighbouring object's value)
    TOptionScope scope;
    const char* section;   // INI section or registry subkey; empty for dboption and whole files
    const char* key;       // INI key, registry value name or dboption optname
    bool inverted;         // a Boolean stored as its negation (the "Disallow..." keys)
    ResText caption;       // the caption of the control or of the label beside it
    // For a control that edits its configuration field as it stands: the field as the model
    // holds it, and the model's value back into the field (an item index that names no member
    // of an enumeration keeps the field). Null for controls whose loading or storing converts,
    // checks or reaches another object; LoadSettings and StoreSettings handle those one by one.
    QVariant (*load)(const TConfiguration& config);
    void (*store)(TConfiguration& config, const QVariant& value);
};

// Every row of the option table, in the order of the pages.
std::span<const TOptionDef> OptionTable();
// The row of a control (object name compared exactly); null when the control has none.
const TOptionDef* FindOptionDef(const QString& control);
// The caption of a control or label as the dialog shows it (with its accelerator), from the
// option table or the dialog's own label texts; empty when the name has none.
QString OptionCaption(const QString& control);

// ---------------------------------------------------------------- the model

// How the model holds the controls whose value is not plain from the option table's kind:
// - radio pairs are two Booleans (RBtnDWPathPersonal / RBtnDWPath, UpdRBStandard / UpdRBLan);
//   the radio groups RGArchFileOperation(_Archive) and RBSecure... are item indexes;
// - CoboxOcrValidFormats: the checked extensions with their dot (".pdf"), the items being
//   OcrValidFormatExtensions() in that order (option_table.h);
// - CoBoxFaxImpApplName, ListBoxFileAccess(_Archive), CoboxScanSnapActiveProfile: the item index
//   (-1: none) into Items() of the same name;
// - tvActions(_Archive): "action=visibility" lines; TreeViewWatchedPath and UsersMemo: one entry
//   per line;
// - the sub-page controls of the four archive families are SubPage() by their page's name.

// A refused entry of StoreSettings: the page, sub-page and control to show and focus.
struct TOptionRefusal {
    QString page;        // component name of the top-level page, e.g. "TabSh4Document"
    int subPage = -1;    // index on the page's sub-page control; -1: leave it
    QString focus;       // control to focus; empty: none
    QString message;     // the message shown
};

class TOptionModel {
public:
    TOptionModel();
    ~TOptionModel();
    TOptionModel(const TOptionModel&) = delete;
    TOptionModel& operator=(const TOptionModel&) = delete;

    // Values by control name. A control not yet set reads false, 0, empty.
    bool Bool(const QString& control) const;
    int Int(const QString& control) const;
    QString Text(const QString& control) const;
    QStringList List(const QString& control) const;
    void SetBool(const QString& control, bool value);
    void SetInt(const QString& control, int value);
    void SetText(const QString& control, const QString& value);
    void SetList(const QString& control, const QStringList& value);
    // Whether the control has a value in the model.
    bool Contains(const QString& control) const;
    // The raw value (bool, int, QString or QStringList); invalid when not set.
    QVariant Value(const QString& control) const;
    void SetValue(const QString& control, const QVariant& value);

    // Control states set by the loading; a control not yet set is visible and enabled.
    bool Visible(const QString& control) const;
    void SetVisible(const QString& control, bool visible);
    bool Enabled(const QString& control) const;
    void SetEnabled(const QString& control, bool enabled);
    // The edit's "modified" mark: the loading clears it, the form sets it on user input.
    bool Modified(const QString& control) const;
    void SetModified(const QString& control, bool modified);
    // The items of a list or combo box filled from data (document types, definitions, ...).
    QStringList Items(const QString& control) const;
    void SetItems(const QString& control, const QStringList& items);

    // The sub-page index shown on a page with a sub-page control ("TabSh4Document",
    // "TabSh4aDocArch", "TabSh10bActions", "TabSh10dFileSecure"); 0 when not set.
    int SubPage(const QString& page) const;
    void SetSubPage(const QString& page, int index);

    // ---- the dialog's state
    bool FCfgLoading = false;
    bool FMustRestart = false;
    bool FMustRestartImportThreads = false;
    bool FFtiOptModified = false;
    bool FScanSnapOptModified = false;
    bool FSecActModified = false;
    bool FSecActModified_Archive = false;
    bool FSecFileModified = false;
    bool FSecFileModified_Archive = false;
    bool FAdminWasActive = false;
    int FArchiveOptNameLength = -1;
    int FArchiveOptValueLength = -1;
    QStringList FDirWatchDirList;     // working copy of the watched folders, sorted, unique
    bool TvwpModified = false;
    bool TvwpMustUpdate = false;
    // The rows of the open archive's dboption table as the database page lists them.
    QList<QPair<QString, QString>> DbOptionRows;
    // Working copy of the program's file-security object (owned by the model); made by
    // LoadSettings when the context names a file-security object.
    std::unique_ptr<TFileSecurity> FFileSecurity;

    // ---- result of the last StoreSettings
    // The form's modal result is to be set to none (the dialog stays open after OK).
    bool ModalResultNone = false;
    // The refusals in the order they occurred; the last one names the page left showing.
    QList<TOptionRefusal> Refusals;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// ---------------------------------------------------------------- context

// The page handlers of the form that loading and storing run; an empty one does nothing.
struct TOptionPageHandlers {
    std::function<void()> CoBoxFtiCreateModeChange;
    std::function<void(bool askQuestions)> UpdateOcrControls;
    std::function<void()> CoBoxFaxImportChange;
    std::function<void()> DirWatchEnableControls;
    std::function<void()> UpdateEnabledControls;
    std::function<void()> EditImpSoundFilePropertiesChange;
    // Writes the command grids back into the model's lists (StoreSettings runs it when edited).
    std::function<void()> StoreProtectedActions;
    // The fax page's check; returns false after showing its own message.
    std::function<bool()> CheckFaxImportSettings;
    // Cleans the working watched-folder list (FDirWatchDirList).
    std::function<void()> CleanDirWatchList;
    // Rebuilds the watched-folder tree from the model.
    std::function<void()> FillWatchedPathTree;
    // Shows the named top-level page (with the administrator gate) and the sub-page, then
    // focuses the control when it can take the focus.
    std::function<void(const TOptionRefusal& where)> SelectPage;
};

// What the dialog needs of the main window for saving.
struct TOptionMainWindowHooks {
    // Applies the grid and project-navigator options (after storing).
    std::function<void()> SetDBGridOptions;
    std::function<void()> SetPrjNavOptions;
    // The blocked state of the manual fax-import command; empty: not blocked.
    std::function<bool()> FaxImportCommandBlocked;
};

// The objects the routines read and write; any pointer may be null (then that part is left
// out: no archive writes no dboption row, no application database lists nothing).
struct TOptionContext {
    TConfiguration* config = nullptr;            // null: the run's configuration
    TArchiveDB* archive = nullptr;               // the open archive
    TAdaptableDatabase* contactDB = nullptr;     // the open contact database
    TApplDatabase* applDB = nullptr;             // document types and registered users
    TFileSecurity* fileSecurity = nullptr;       // the program's file-security object
    TImportProfiles* importProfiles = nullptr;   // the fax setting and the import profiles
    QWidget* owner = nullptr;                    // parent of the messages
    TOptionPageHandlers pages;
    TOptionMainWindowHooks mainWindow;
};

// ---------------------------------------------------------------- routines

// The dialog state a showing starts with: the restart and modified flags cleared,
// FAdminWasActive from the administrator mode, the working watched-folder list copied from the
// configuration (TvwpMustUpdate set, TvwpModified cleared).
void ResetDialogState(TOptionModel& model, const TOptionContext& context);

// Copies the configuration and the neighbouring objects into the model, with FCfgLoading set
// throughout (also when a step fails). Loading never asks questions; a failure to list the
// application database's document types writes one error-log line and leaves the list empty.
void LoadSettings(TOptionModel& model, const TOptionContext& context);

// Checks the model's entries and copies them into the configuration and the neighbouring
// objects. A refused entry keeps its previous value, shows its message, sets ModalResultNone,
// is appended to Refusals and shown through SelectPage; the following entries are stored all
// the same.
void StoreSettings(TOptionModel& model, const TOptionContext& context);

// Copies the four full-text controls into the configuration and sets FFtiOptModified when one
// of them changed; with saveNow it also writes admin.ini and the creation mode of the access file.
void StoreFtiSettings(TOptionModel& model, const TOptionContext& context, bool saveNow);

// The full-text creation mode chosen in CoBoxFtiCreateMode (an int holding TFtiCreateMode).
int FtiModeFromCombo(const TOptionModel& model);

// When the open archive's file is a client/server access file, writes the configured creation
// mode as [FullTextIndex] CreateMode into it; any failure is ignored.
void WriteFtiModeToAccessFile(const TOptionContext& context);

// Asks whether the full-text index shall be rebuilt now (Yes, No, Help; No preselected).
// Returns true for Yes.
bool AskRebuildFullTextIndex(QWidget* owner);

// OK and Apply: StoreSettings, then each scope saved on its own (a failing save is reported and
// the next one runs), then the restart note while FMustRestart is set. Returns false when a
// check refused an entry (the dialog is to stay open after OK).
bool OptionsOkClick(TOptionModel& model, const TOptionContext& context);

// Whether the watch page's folder tree is in use: watching is on, another folder than the
// documents folder is chosen, that folder begins at the root and exists, and its sub-folders
// are watched.
bool UseWatchedPathTree(const TOptionModel& model);

// Whether the user may write the machine file of the local scope (the dialog shows its shield
// images while not).
bool LocalScopeWritable();

}  // namespace zv
