#pragma once

// Import profiles: the sections of import.ini in the common files folder, which all users of a
// workgroup share, and the fax import setting of admin.ini. A profile tells the import how to
// treat a file from a certain place: its folders, whether it is switched on and for whom, which
// file names it takes, whether the file is copied or moved, its default field values and macros.
// The list always holds the two built-in profiles "[Standard]" (every file that no other profile
// claims) and "[E-Mail]" (e-mail files handed over by a mail program).
//
// Thread rule: a list and its profiles belong to the thread that uses them; lists are never
// shared. The program-wide list belongs to the main thread. A background import thread has a
// list of its own, made on the main thread with a configuration snapshot (reading expands macro
// folder texts, which only the main thread may), and then matches files with it alone; the
// items it makes share their profiles, which the main thread reads when it imports them.

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

#include "database/custom_import_setting.h"
#include "foundation/ixa_types.h"
#include "foundation/settings/configuration.h"

namespace zv {

class TCustomIniFile;
class TImportProfiles;

// Where the files of a profile come from; stored by ordinal.
enum TImportSourceType {
    istPathList,       // a list of folders
    istCDROM,          // files on a CD or DVD
    istRemoveable,     // files on a removable drive
    istMacroPathList,  // folder texts with macro tokens, expanded when the profile is read
};

// How the file-name masks of a profile act; stored by ordinal.
enum TImportFilterMode {
    ifmNone,     // every name passes
    ifmInclude,  // only names that match a mask
    ifmExclude,  // names that match a mask are refused
};

template <>
struct EnumInfo<TImportSourceType> {
    static constexpr int count = istMacroPathList + 1;
    static constexpr const char* name = "TImportSourceType";
};
template <>
struct EnumInfo<TImportFilterMode> {
    static constexpr int count = ifmExclude + 1;
    static constexpr const char* name = "TImportFilterMode";
};

// The names of the built-in profiles. The brackets belong to the name, so that their section
// headers in import.ini read "[[Standard]]" and "[[E-Mail]]".
inline constexpr char kStandardProfileName[] = "[Standard]";
inline constexpr char kEMailProfileName[] = "[E-Mail]";
inline constexpr char kFaxProfileName[] = "[Fax]";

// One import profile, stored as the section of its name in import.ini. A list holds its profiles
// in shared ownership, and the import items made with one share it (ShareImportSetting), so that
// a profile outlives its list while an item still needs it; a profile its list let go of reads
// the run's configuration and archive from then on.
class TImportProfile : public TCustomImportSetting, public std::enable_shared_from_this<TImportProfile> {
public:
    // A new profile named `name`: switched on for manual import (imManual), copying, every file
    // name passing, only new files, recognizers internal and ZUGFeRD. With `ini` its section is
    // read at once (ReadFromIni), raising what that raises.
    explicit TImportProfile(const QString& name, const TCustomIniFile* ini = nullptr);
    ~TImportProfile() override;
    TImportProfile(const TImportProfile&) = delete;
    TImportProfile& operator=(const TImportProfile&) = delete;

    // The name, which is also the section name.
    const QString& Name() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    // Caption of the document properties dialog for the profile's files; may hold macro tokens.
    const QString& DialogCaption() const { return m_dialogCaption; }
    void SetDialogCaption(const QString& caption) { m_dialogCaption = caption; }
    // Help context of that dialog, a number as text ("1000" by default).
    const QString& HelpContext() const { return m_helpContext; }
    void SetHelpContext(const QString& context) { m_helpContext = context; }
    TImportSourceType ImportSourceType() const { return m_importSourceType; }
    void SetImportSourceType(TImportSourceType type) { m_importSourceType = type; }
    // The folders, each ending with "/". For istMacroPathList built from PathListMacro.
    QStringList& PathList() { return m_pathList; }
    const QStringList& PathList() const { return m_pathList; }
    // For istMacroPathList the folder texts as stored, tokens unexpanded.
    QStringList& PathListMacro() { return m_pathListMacro; }
    const QStringList& PathListMacro() const { return m_pathListMacro; }
    // Import only files that the archive does not hold yet.
    bool OnlyNewFiles() const { return m_onlyNewFiles; }
    void SetOnlyNewFiles(bool only) { m_onlyNewFiles = only; }
    // Accept only files owned by the logged-on user.
    bool OnlyOwnerFiles() const { return m_onlyOwnerFiles; }
    void SetOnlyOwnerFiles(bool only) { m_onlyOwnerFiles = only; }
    TImportMode Mode() const { return m_mode; }
    void SetMode(TImportMode mode) { m_mode = mode; }
    // What happens to the source file.
    TImpFileOperation ImpFileMove() const { return m_impFileMove; }
    void SetImpFileMove(TImpFileOperation operation) { m_impFileMove = operation; }
    // Take field values from the main window's grouping and project navigator selection; kept
    // only for the modes imAuto and imDirWatch.
    bool FieldsFromGrouping() const { return m_fieldsFromGrouping; }
    void SetFieldsFromGrouping(bool take) { m_fieldsFromGrouping = take; }
    TImportFilterMode FilterMode() const { return m_filterMode; }
    void SetFilterMode(TImportFilterMode mode) { m_filterMode = mode; }
    // File-name masks with "*" and "?", lower-cased when read from the file.
    QStringList& FilterDefs() { return m_filterDefs; }
    const QStringList& FilterDefs() const { return m_filterDefs; }

    // Reads the profile's section of the INI. A value that does not read as its number gives the
    // key's default. A fax setting is never read so: raises EZeError "Interner Fehler.
    // TImportFaxSetting kann nicht aus INI geladen werden".
    void ReadFromIni(const TCustomIniFile& ini);
    // Writes the profile's section into the INI: the keys it knows are updated in place or
    // appended, "SplitBarCode" and the old folder and mask keys are deleted, every other key
    // stays. A profile renamed since it was read or written has its former section erased,
    // unless another profile of its list bears that name. Raises EIniFileError, before anything
    // is written, for a text the INI cannot hold.
    void WriteToIni(TCustomIniFile& ini);
    // Makes the default field values exactly "Name={Source:Name}" and
    // "Project={SearchField:*ProjectNavigator}".
    void SetDefaultProperties();
    // For istMacroPathList: rebuilds PathList from PathListMacro, each text expanded by
    // ExecuteZeMacroLine and cleaned as a path; nothing for other source types.
    void ConvertMacroPathList();

    // False in mode imNone; otherwise the test of the user, computer and archive restrictions.
    bool IsActive(const QString& openedArchive, bool checkArchive) const override;
    // Whether the file's name passes the masks; for an imAuto profile a name that passed is
    // also refused when it matches the global import filter.
    bool AcceptsFile(const QString& fileName) const;
    // Whether this profile claims the file: not the standard profile, active for the open
    // archive, the user's own file when asked, accepted by name, and in or below one of the
    // profile's folders.
    bool IsItemForFile(const QString& fileName) const;

protected:
    // The configuration the profile reads: its list's, or the run's for a profile of no list.
    const TConfiguration& Config() const;
    void setOwner(const TImportProfiles* owner) { m_owner = owner; }

private:
    friend class TImportProfiles;

    QString m_name;
    QString m_oldName;  // the name the section was read or last written under
    QString m_dialogCaption;
    QString m_helpContext;
    TImportSourceType m_importSourceType = istPathList;
    QStringList m_pathList;
    QStringList m_pathListMacro;
    bool m_onlyNewFiles = true;
    bool m_onlyOwnerFiles = false;
    TImportMode m_mode = imManual;
    TImpFileOperation m_impFileMove = ifoCopy;
    bool m_fieldsFromGrouping = false;
    TImportFilterMode m_filterMode = ifmNone;
    QStringList m_filterDefs;
    // The section as it was read ("name=value" lines), so that rewriting the whole file keeps
    // the keys this program does not know.
    QStringList m_sectionLines;
    const TImportProfiles* m_owner = nullptr;
};

// The fax import setting "[Fax]": where incoming faxes arrive (one folder and mask), whether
// they are imported by the user with the fax command (Mode 1) or by the polling thread of one
// workstation (Mode 2), their default field values, and whether a to-do and an OCR task are made
// for each. Stored in admin.ini of the common files folder ([ImportFax], [Import] ShowDlgFax,
// [ImportFaxDefaultFields]), never in import.ini.
class TImportFaxSetting : public TImportProfile {
public:
    // "[Fax]" switched off, moving, with the dialog caption "Eingegangenes Fax importieren";
    // then read from admin.ini (ReadFromAdminIni). `owner`: the list whose configuration names
    // admin.ini; none: the run's configuration.
    explicit TImportFaxSetting(const TImportProfiles* owner = nullptr);

    // Folder and mask of the incoming faxes in one text, e.g. ".../Faxeingang/*.tif".
    const QString& FileMask() const { return m_fileMask; }
    // The user or computer name that imports automatically.
    const QString& UserOrComputer() const { return m_userOrComputer; }
    // The document properties dialog lets the user skip or cancel a fax.
    bool AllowCancel() const { return m_allowCancel; }
    // A to-do is made for each imported fax (in automatic import).
    bool CreateToDo() const { return m_createTodo; }
    // An OCR task is queued for each imported fax.
    bool ExecuteOCR() const { return m_executeOCR; }
    // The number of files that match FileMask now, hidden ones included, folders not; 0 for an
    // empty mask.
    int NewFaxCount() const;

    // Reads the settings from admin.ini; without that file the values stay. A value that does
    // not read as its number keeps the current value.
    void ReadFromAdminIni();
    // Stores the values (an empty field value removes that field's default), rebuilds
    // MacroAfterPost and writes them to admin.ini, [ImportFaxDefaultFields] then holding exactly
    // one key per default field value. Raises EIniFileError, with the file untouched, for a text
    // the INI cannot hold, and when admin.ini cannot be saved; the object keeps the new values.
    void UpdateINI(TImportMode mode, bool showDlg, bool createTodo, bool executeOCR, bool allowCancel,
                   const QString& fileMask, const QString& userOrComputer, const QString& fieldProject,
                   const QString& fieldState, const QString& fieldApplName);

    // Mode 1: true; Mode 2 or 3: the logged-on user's or this computer's name equals
    // UserOrComputer (SameTextLocale); otherwise false. The arguments and the restrictions of the
    // base setting play no part.
    bool IsActive(const QString& openedArchive, bool checkArchive) const override;

private:
    void buildMacroAfterPost();

    QString m_fileMask;
    QString m_userOrComputer;
    bool m_allowCancel = false;
    bool m_createTodo = false;
    bool m_executeOCR = false;
};

// The list of import profiles read from import.ini, with the two built-in profiles always in it,
// and the fax setting beside them.
class TImportProfiles {
public:
    // Reads import.ini of the common files folder and admin.ini's fax setting, then creates and
    // writes each missing built-in profile. Made on the main thread. `config`: the snapshot that
    // a list for a worker thread reads, which also keeps the open archive's name of this moment;
    // none: the run's configuration and archive (a list of the main thread). Raises
    // EIniFileError when import.ini exists but cannot be read ("Die Datei "%s" konnte nicht
    // gelesen werden.") and when a built-in profile cannot be written.
    explicit TImportProfiles(TConfigurationSnapshot config = {});
    ~TImportProfiles();
    TImportProfiles(const TImportProfiles&) = delete;
    TImportProfiles& operator=(const TImportProfiles&) = delete;

    // The common files folder followed by "import.ini".
    const QString& IniFileName() const;
    int Count() const;
    // The profile at the index (0 <= index < Count).
    TImportProfile& Items(int index) const;
    // Replaces the profile at the index, freeing the one before unless it is the same; a built-in
    // profile's place passes to its replacement. The folder index is rebuilt, also for the same
    // object, whose folders may have changed. Sets Modified.
    void SetItems(int index, std::unique_ptr<TImportProfile> item);
    // The profile at the index was changed in place: rebuilds the folder index and marks the
    // list modified.
    void ItemChanged(int index);
    // Set by every change of the list, cleared by reading the file and by the full rewrite.
    bool Modified() const;
    void SetModified(bool modified);
    // The built-in profiles; null only after Clear.
    TImportProfile* StandardItem() const;
    TImportProfile* EMailItem() const;
    // The fax setting (not one of Items, never stored in import.ini).
    TImportFaxSetting& FaxItem() const;
    // The configuration the list and its profiles read.
    const TConfiguration& Config() const;

    // Frees every profile; the built-in references become null.
    void Clear();
    // The profile for a file, by the first rule that yields one: an e-mail file in a temporary
    // place or below the user's data folder gets the e-mail profile; the deepest of the listed
    // folders whose profile claims the file (IsItemForFile); on a CD the first istCDROM profile,
    // on a removable drive the first istRemoveable one; else the standard profile. Writes its
    // trace lines to the info log. Null only after Clear.
    TImportProfile* FindItemForFile(const QString& fileName) const;
    // Index of the first profile whose name equals `name` (SameTextLocale); -1 when none.
    int IndexOfName(const QString& name) const;
    bool Exists(const QString& name) const;
    // Appends the profile, sets Modified and returns its index.
    int Add(std::unique_ptr<TImportProfile> item);
    // Appends a copy of the section `srcName` as it stands in import.ini (unsaved changes are not
    // copied) under the name "Kopie von <name>" (or "Kopie (2) von <name>", ...); sets Modified
    // and returns the new profile. The file gets it with the next UpdateINI.
    TImportProfile& Duplicate(const QString& srcName);
    // Frees and removes the profile and sets Modified; the file keeps its section until the next
    // full rewrite. Raises EZeError, with the list unchanged, for an absent name ("... konnte
    // nicht gelöscht werden. (nicht vorhanden)") and a built-in profile ("... darf nicht gelöscht
    // werden.").
    void Delete(const QString& name);
    // Reads import.ini again and creates and writes each missing built-in profile (main
    // thread). Raises EIniFileError when import.ini exists but cannot be read (the list keeps
    // the profiles it held) and when a built-in profile cannot be written (the list then holds
    // both built-in profiles anyway).
    void Reload();
    // Writes one profile's section, or with none every profile into an emptied file (the
    // built-in profiles first, each section's keys in their order followed by the keys this
    // program does not know as they were read) and clears Modified. import.ini is first copied
    // to import.~ini.
    // Raises EIniFileError when the file cannot be written; the list keeps its profiles and the
    // file stays as it was.
    void UpdateINI(TImportProfile* item = nullptr);
    // "<copying>-<moving>-<leaving>-<sum>-<sum in hex>": the profiles counted by file operation
    // and the UTF-16 code units of import.ini summed as a wrapping signed 32-bit number (0 when
    // the file cannot be read). Never raises.
    QString GetChecksumInfo() const;
    // Whether some profile is in mode imAuto and active here (no archive tested).
    bool AutoImportDirsExists() const;
    // The number of profiles whose default value for the field equals `value` (SameTextLocale).
    int CountDefaultFieldUsesValue(const QString& fieldName, const QString& value) const;
    // The file name of the open archive that IsItemForFile tests the profiles against; empty
    // when none is open. The installed source when there is one; otherwise a list with a
    // snapshot gives the name kept when it was made, a list of the main thread reads the data
    // module's archive.
    QString OpenedArchiveFileName() const;
    // Makes `source` give the open archive's name from now on (a worker's list asks its owner,
    // which the main thread keeps up to date); none restores the default. Called before the
    // list is shared with another thread; `source` must be callable on any thread.
    void SetOpenedArchiveSource(std::function<QString()> source);

private:
    struct Private;
    std::unique_ptr<Private> d;

    void read();
    void addMissingBuiltIns(bool created);
    void rebuildPathList();
    void noteBuiltIn(TImportProfile* profile);
};

// The setting in shared ownership when it is a profile that a list (or anyone) holds so; null
// otherwise (a setting the caller owns alone).
std::shared_ptr<TCustomImportSetting> ShareImportSetting(TCustomImportSetting* setting);

// The program-wide list of the main thread, created and read on first call. Raises what
// creating raises (and tries again at the next call). Main thread only (asserted).
TImportProfiles& ImportProfiles();
// The program-wide list, or null while none exists.
TImportProfiles* ExistingImportProfiles();
// Makes `profiles` the program-wide list and frees the one before. Program end passes null,
// after the importer is freed.
void SetImportProfiles(std::unique_ptr<TImportProfiles> profiles);

// The drive type FindItemForFile asks of a file (GetPathDriveType without an installed probe).
using TImportDriveTypeProbe = std::function<int(const QString& path)>;
// Installs the probe and returns the previous one.
TImportDriveTypeProbe InstallImportDriveTypeProbe(TImportDriveTypeProbe probe);
// The run's configuration, or the defaults while there is none.
const TConfiguration& ImportConfiguration();
// The drive type (TDriveType) of the file's place, from the installed probe.
int ImportDriveTypeOf(const QString& fileName);

}  // namespace zv
