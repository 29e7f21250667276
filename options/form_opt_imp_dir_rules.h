#pragma once

// The rules of the import profile editor, without widgets: the lists of its settings and what
// their entries stand for, the values the controls show for a profile and what OK writes back,
// when OK is enabled, which controls show, the mode descriptions, and the check states of the
// folder tree.
//
// Thread rule: main thread only.

#include "capture/import/import_profiles.h"
#include "foundation/res_text.h"
#include "options/profile_editor_common.h"

#include <QString>
#include <QStringList>

namespace zv {

ZV_RESTEXT(rsImpDirCaption, "Importprofil definieren");
ZV_RESTEXT(rsImpDirEMailCaption, "E-Mail Import-Einstellungen");
ZV_RESTEXT(rsImpDirModeNone, "Deaktiviert");
ZV_RESTEXT(rsImpDirModeManual, "Manuell oder von außen gesteuert");
ZV_RESTEXT(rsImpDirModeAuto, "Dokumente automatisch importieren");
ZV_RESTEXT(rsImpDirModeNoneInfo, "Die Verzeichnisdefinition ist vorübergehend deaktiviert.");
ZV_RESTEXT(rsImpDirModeManualInfo,
    "Verzeichnisdefinition für Drag&&Drop, Durchsuchen, Dokumentenscanner und anderes.");
ZV_RESTEXT(rsImpDirModeAutoInfo,
    "Das Verzeichnis wird regelmäßig nach Dokumenten durchsucht. Alle gefundenen Dokumente werden "
    "automatisch importiert und in das Dokumentenverzeichnis verschoben.");
ZV_RESTEXT(rsImpDirFileCopy, "Dateien in das Dokumentverzeichnis kopieren");
ZV_RESTEXT(rsImpDirFileMove, "Dateien in das Dokumentverzeichnis verschieben");
ZV_RESTEXT(rsImpDirFileLeave, "Dateien im Quell-Verzeichnis belassen");
ZV_RESTEXT(rsImpDirSourcePaths, "Gewählte Verzeichnisse:");
ZV_RESTEXT(rsImpDirSourceCDROM, "Alle CD-ROM Laufwerke");
ZV_RESTEXT(rsImpDirSourceRemoveable, "Alle anderen Wechsellaufwerke");
ZV_RESTEXT(rsImpDirSourceMacro, "Makrovariablen für Verzeichnisse");
ZV_RESTEXT(rsImpDirFilterNone, "Kein Dateifilter");
ZV_RESTEXT(rsImpDirFilterInclude, "Nur Dateien mit folgender Syntax berücksichtigen");
ZV_RESTEXT(rsImpDirFilterExclude, "Dateien mit folgender Syntax ignorieren");
ZV_RESTEXT(rsImpDirOcrMacro, "OCR-Texterkennung");
ZV_RESTEXT(rsImpDirCopyQuestion, "\"%0:s\" nach \"%1:s\" kopieren");

// What the after-save entry "OCR-Texterkennung" is stored as.
inline constexpr char kImpDirOcrMacroText[] = "{AddSysTask:1100,{Doc:DocID},10}";

// The list texts of the mode, file operation, source kind and filter mode lists; list index =
// enumeration value (the mode list has no entry for imDirWatch).
QStringList ImportModeTexts();
QStringList ImpFileOperationTexts();
QStringList ImportSourceTypeTexts();
QStringList ImportFilterModeTexts();

// The mode list's index of a mode; -1 for a mode without an entry (imDirWatch).
int ImportModeListIndex(TImportMode mode);
// The mode a list index stands for; -1 (no entry chosen) keeps `kept`, the profile's own mode.
TImportMode ImportModeOfListIndex(int index, TImportMode kept);

// The label under the mode list: the entry's text, ":", a line break and its description;
// empty for -1. A doubled "&" stands for one, as on buttons: ImportModeInfoDisplay gives the text
// as the label shows it.
QString ImportModeInfoText(int listIndex);
QString ImportModeInfoDisplay(int listIndex);

// What the editor's controls hold.
struct TImpDirValues {
    QString name;
    int modeIndex = 1; // -1: the profile's mode has no entry and is kept
    int fileOperationIndex = 0;
    bool showDlg = true;
    QString dialogCaption;
    QString helpContext;
    bool onlyNewFiles = true;
    bool onlyOwnerFiles = false;
    QString usersText; // display text of the visibility setting
    QString computerText; // "[Alle Computer, keine Einschränkung]" for every computer
    QString archiveText; // "[Alle Archive, keine Einschränkung]" for every archive
    QString macroBeforeAppend;
    QString macroAfterAppend;
    QString macroBeforePost;
    QString macroAfterPost;
    bool fieldsFromGrouping = false;
    int sourceKindIndex = istPathList;
    QStringList selectedPaths; // the checked folders (istPathList)
    QStringList macroLines; // the folder macro memo
    int filterModeIndex = ifmNone;
    QStringList filterMasks;
};

// The controls' values for the profile (the frames load apart).
TImpDirValues ImpDirValuesOf(const TImportProfile& profile);

// Writes the values into the profile, the steps of OK after the name check: the name, the
// texts and switches; "OCR-Texterkennung" (without case) as after-save macro becomes
// "{AddSysTask:1100,{Doc:DocID},10}"; moving in the automatic mode, copying instead of moving for
// CD-ROMs; own files only and fields from the grouping only in the modes that keep them; the
// folders or the folder macros (expanded by ConvertMacroPathList), which the drive kinds leave
// as they were; the filter. Raises what expanding the macros raises.
void ApplyImpDirValues(const TImpDirValues& values, TImportProfile& profile);

// Whether the name is refused: it differs from the profile's current name (without case) and
// the list holds a profile of that name.
bool ImpDirNameTaken(const TImportProfiles& profiles, const QString& currentName, const QString& newName);

// Whether the name is one of the built-in profiles (without case), and the e-mail one.
bool IsImpDirStandardItem(const QString& name);
bool IsImpDirEMailItem(const QString& name);

// What decides the OK button.
struct TImpDirOkInput {
    QString name;
    bool stackComplete = true;
    bool standardItem = false;
    int sourceKindIndex = istPathList;
    int checkedFolders = 0;
    QString macroText;
};
bool ImpDirOkEnabled(const TImpDirOkInput& input);

// What decides the other controls.
struct TImpDirControlInput {
    bool defaultForExistingFile = false;
    bool eMail = false;
    TImportMode mode = imManual; // the mode in force (the kept one while none is chosen)
    bool showDlg = true;
    int sourceKindIndex = istPathList;
    int filterModeIndex = ifmNone;
};
struct TImpDirControlStates {
    bool fileOperationVisible = false;
    bool infoDFEFVisible = false;
    bool dialogCaptionVisible = false;
    bool dialogCaptionEnabled = false;
    bool helpContextVisible = false;
    bool shellTreeVisible = false;
    bool macroPathVisible = false;
    bool filterMasksEnabled = false;
    bool macroAfterPostList = false; // a drop-down list; else a plain text field
    bool groupingVisible = false;
};
TImpDirControlStates ImpDirControlStates(const TImpDirControlInput& input);

// The check state of a folder of the tree: 1 not chosen, 2 chosen, 3 not chosen but holding a
// chosen folder. The folder with a trailing "/" is compared with the chosen ones exactly, in
// their order: the first that equals it (2) or starts with it (3) decides.
inline constexpr int kFolderNotChosen = 1;
inline constexpr int kFolderChosen = 2;
inline constexpr int kFolderHoldsChosen = 3;
int FolderCheckState(const QStringList& chosen, const QString& folder);

// The chosen folders, sorted, each once, each ending in "/" (compared exactly).
class TSelectedPaths {
public:
    const QStringList& List() const { return m_list; }
    int Count() const { return int(m_list.size()); }
    void Assign(const QStringList& folders);
    void Add(const QString& folder);
    void Remove(const QString& folder);
    // Toggles the folder between not chosen and chosen; a folder holding a chosen one stays.
    // Returns whether the list changed.
    bool Toggle(const QString& folder);
    int State(const QString& folder) const { return FolderCheckState(m_list, folder); }

private:
    QStringList m_list;
};

// The pages of the editor and the help topic of the help button on each.
enum class TImpDirPage { General, Directory, Validity, Filter, StackScan, DefaultFields, Macros };
int ImpDirHelpContext(TImpDirPage page);
inline constexpr int kImpDirHelpMacroPath = 21024;
inline constexpr int kImpDirHelpFilter = 4411;
inline constexpr int kImpDirHelpMacro = 20201;

// The entries of the help-topic menu that put a number into the field.
struct TImpDirHelpTopic {
    int context;
    const char* title;
};
inline constexpr TImpDirHelpTopic kImpDirHelpTopics[] = {
    { 1000, "Neues Dokument" },
    { 1022, "Mit Profilen scannen" },
    { 2150, "Dokumente importieren" },
    { 4001, "Aus überwachtem Verzeichnis importieren" },
};

// The lines of a memo's text (a last empty line, after a final line break, is no line).
QStringList MemoLines(const QString& text);

} // namespace zv
