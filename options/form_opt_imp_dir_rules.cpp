/*
 * Translates between an import profile and the plain values an editor shows for it, and decides
 * from such values what may be stored, shown or chosen. ImpDirValuesOf reads a profile into
 * TImpDirValues, and ApplyImpDirValues writes them back, clamping indexes and adjusting settings
 * that depend on the mode or source kind. The remaining functions compute their answers from their
 * arguments alone, apart from the texts loaded from the resources. TSelectedPaths holds the one
 * piece of lasting state, a sorted folder list, which FolderCheckState reads to tell chosen
 * folders from their parents.
 */
#include "options/form_opt_imp_dir_rules.h"

#include "database/secure_setting_text.h"
#include "foundation/common_helpers.h"
#include "foundation/settings/configuration.h"

#include <algorithm>

namespace zv {

namespace {

// Both sides of every folder comparison go through this form. The closing slash keeps the prefix
// test on whole folder names: "/ab/" does not start with "/a/", while "/a/b/" does.
QString folderKey(const QString& folder)
{
    return WithTrailingSlash(folder);
}

} // namespace

// The order has to follow TImportMode, because ImportModeListIndex and ImportModeOfListIndex cast
// between value and position. The next three lists depend on their enumerations in the same way.
QStringList ImportModeTexts()
{
    return { LoadResString(rsImpDirModeNone), LoadResString(rsImpDirModeManual),
        LoadResString(rsImpDirModeAuto) };
}

QStringList ImpFileOperationTexts()
{
    return { LoadResString(rsImpDirFileCopy), LoadResString(rsImpDirFileMove),
        LoadResString(rsImpDirFileLeave) };
}

QStringList ImportSourceTypeTexts()
{
    return { LoadResString(rsImpDirSourcePaths), LoadResString(rsImpDirSourceCDROM),
        LoadResString(rsImpDirSourceRemoveable), LoadResString(rsImpDirSourceMacro) };
}

QStringList ImportFilterModeTexts()
{
    return { LoadResString(rsImpDirFilterNone), LoadResString(rsImpDirFilterInclude),
        LoadResString(rsImpDirFilterExclude) };
}

int ImportModeListIndex(TImportMode mode)
{
    switch (mode) {
    case imNone:
    case imManual:
    case imAuto:
        return int(mode);
    case imDirWatch:
        return -1;
    }
    return -1;
}

// Together with ImportModeListIndex this carries imDirWatch through the editor: it loads as -1,
// and -1 gives back the profile's own mode.
TImportMode ImportModeOfListIndex(int index, TImportMode kept)
{
    return index >= imNone && index <= imAuto ? TImportMode(index) : kept;
}

QString ImportModeInfoText(int listIndex)
{
    // Runs parallel to ImportModeTexts: the bounds check below uses the size of that list, so a
    // new mode needs an entry in both.
    static constexpr const ResText* kInfos[]
        = { &rsImpDirModeNoneInfo, &rsImpDirModeManualInfo, &rsImpDirModeAutoInfo };
    const QStringList texts = ImportModeTexts();
    if (listIndex < 0 || listIndex >= texts.size())
        return {};
    return texts.at(listIndex) + QStringLiteral(":\n") + LoadResString(*kInfos[listIndex]);
}

QString ImportModeInfoDisplay(int listIndex)
{
    return ImportModeInfoText(listIndex).replace(QLatin1String("&&"), QLatin1String("&"));
}

TImpDirValues ImpDirValuesOf(const TImportProfile& profile)
{
    TImpDirValues v;
    v.name = profile.Name();
    v.modeIndex = ImportModeListIndex(profile.Mode());
    v.fileOperationIndex = int(profile.ImpFileMove());
    v.showDlg = profile.ShowDlg();
    v.dialogCaption = profile.DialogCaption();
    v.helpContext = profile.HelpContext();
    v.onlyNewFiles = profile.OnlyNewFiles();
    v.onlyOwnerFiles = profile.OnlyOwnerFiles();
    v.usersText = SecureSettingToText(profile.Users());
    v.computerText = ProfileComputerText(profile.Computer());
    v.archiveText = ProfileArchiveText(profile.Archive());
    v.macroBeforeAppend = profile.MacroBeforeAppend();
    v.macroAfterAppend = profile.MacroAfterAppend();
    v.macroBeforePost = profile.MacroBeforePost();
    v.macroAfterPost = profile.MacroAfterPost();
    v.fieldsFromGrouping = profile.FieldsFromGrouping();
    v.sourceKindIndex = int(profile.ImportSourceType());
    // Only the list belonging to the source kind is loaded. A macro profile therefore leaves
    // selectedPaths empty, although its PathList holds the expanded folders.
    if (profile.ImportSourceType() == istPathList)
        v.selectedPaths = profile.PathList();
    else if (profile.ImportSourceType() == istMacroPathList)
        v.macroLines = profile.PathListMacro();
    v.filterModeIndex = int(profile.FilterMode());
    v.filterMasks = profile.FilterDefs();
    return v;
}

void ApplyImpDirValues(const TImpDirValues& v, TImportProfile& profile)
{
    // An index of -1, with no entry chosen, ends up as istPathList.
    const auto source
        = TImportSourceType(std::clamp(v.sourceKindIndex, int(istPathList), int(istMacroPathList)));
    // The folder macros are expanded before anything is changed, so that a macro that fails
    // leaves the profile as it was.
    QStringList macroFolders;
    if (source == istMacroPathList) {
        // A temporary profile does the expansion, and only its finished PathList is carried over
        // further down.
        TImportProfile expanded(v.name);
        expanded.SetImportSourceType(istMacroPathList);
        expanded.PathListMacro() = v.macroLines;
        expanded.ConvertMacroPathList();
        macroFolders = expanded.PathList();
    }

    profile.SetName(v.name);
    profile.SetDialogCaption(v.dialogCaption);
    profile.SetHelpContext(v.helpContext);
    profile.SetOnlyNewFiles(v.onlyNewFiles);
    profile.SetUsers(TextToSecureSetting(v.usersText));
    profile.SetComputer(ProfileComputerOfText(v.computerText));
    profile.SetArchive(ProfileArchiveOfText(v.archiveText));
    profile.SetMacroBeforeAppend(v.macroBeforeAppend);
    profile.SetMacroAfterAppend(v.macroAfterAppend);
    profile.SetMacroBeforePost(v.macroBeforePost);
    // Loading does not reverse this: the editor later shows the stored macro text, which passes
    // through here unchanged.
    profile.SetMacroAfterPost(SameTextLocale(v.macroAfterPost, LoadResString(rsImpDirOcrMacro))
            ? QString::fromLatin1(kImpDirOcrMacroText)
            : v.macroAfterPost);
    profile.SetShowDlg(v.showDlg);
    // Must be read before SetMode, since the profile's present mode is the fallback. The rules
    // below test this resolved mode, not the list index.
    const TImportMode mode = ImportModeOfListIndex(v.modeIndex, profile.Mode());
    profile.SetMode(mode);
    profile.SetImportSourceType(source);

    // The automatic mode overrides the chosen operation, and the CD-ROM rule has to come after it:
    // automatic import from a CD-ROM first gives ifoMove and ends as ifoCopy.
    TImpFileOperation operation = mode == imAuto
        ? ifoMove
        : TImpFileOperation(std::clamp(v.fileOperationIndex, int(ifoCopy), int(ifoNone)));
    // A CD cannot give up its files.
    if (source == istCDROM && operation == ifoMove)
        operation = ifoCopy;
    profile.SetImpFileMove(operation);
    // The mode list cannot yield imDirWatch, so the switch survives only when the profile already
    // had that mode and no other was picked.
    profile.SetOnlyOwnerFiles(v.onlyOwnerFiles && mode == imDirWatch);
    profile.SetFieldsFromGrouping(v.fieldsFromGrouping && (mode == imAuto || mode == imDirWatch));

    if (source == istPathList) {
        profile.PathList() = v.selectedPaths;
    } else if (source == istMacroPathList) {
        profile.PathListMacro() = v.macroLines;
        profile.PathList() = macroFolders;
    }
    profile.SetFilterMode(TImportFilterMode(std::clamp(v.filterModeIndex, int(ifmNone), int(ifmExclude))));
    profile.FilterDefs() = v.filterMasks;
}

// A change of case alone, such as "Scan" to "scan", passes without a look at the list, where the
// profile would find itself.
bool ImpDirNameTaken(const TImportProfiles& profiles, const QString& currentName, const QString& newName)
{
    return !SameTextLocale(newName, currentName) && profiles.Exists(newName);
}

bool IsImpDirStandardItem(const QString& name)
{
    return SameTextLocale(name, QLatin1String(kStandardProfileName)) || IsImpDirEMailItem(name);
}

bool IsImpDirEMailItem(const QString& name)
{
    return SameTextLocale(name, QLatin1String(kEMailProfileName));
}

bool ImpDirOkEnabled(const TImpDirOkInput& input)
{
    if (input.name.trimmed().isEmpty() || !input.stackComplete)
        return false;
    // Built-in profiles need no source, so this comes before the folder and macro checks, but
    // after the name and stack checks that apply to them too.
    if (input.standardItem)
        return true;
    switch (input.sourceKindIndex) {
    case istCDROM:
    case istRemoveable:
        return true;
    case istPathList:
        return input.checkedFolders > 0;
    case istMacroPathList:
        return !input.macroText.trimmed().isEmpty();
    default:
        return false;
    }
}

TImpDirControlStates ImpDirControlStates(const TImpDirControlInput& in)
{
    TImpDirControlStates s;
    s.fileOperationVisible = !in.defaultForExistingFile && !in.eMail && in.mode != imAuto;
    s.infoDFEFVisible = in.defaultForExistingFile && !in.eMail;
    s.dialogCaptionVisible = in.showDlg;
    s.dialogCaptionEnabled = !in.eMail;
    s.helpContextVisible = in.showDlg && !in.eMail;
    s.shellTreeVisible = in.sourceKindIndex == istPathList;
    s.macroPathVisible = in.sourceKindIndex == istMacroPathList;
    s.filterMasksEnabled = in.filterModeIndex != ifmNone;
    s.macroAfterPostList = !in.eMail;
    // The same modes as in ApplyImpDirValues, which clears the setting in the others; the two
    // conditions must stay in step.
    s.groupingVisible = in.mode == imAuto || in.mode == imDirWatch;
    return s;
}

// With only "/a/b/" chosen, "/a" gives 3, "/a/b" gives 2 and "/a/b/c" gives 1. In a sorted list a
// folder stands before its subfolders, so an exact match is found before a prefix match.
int FolderCheckState(const QStringList& chosen, const QString& folder)
{
    const QString key = folderKey(folder);
    for (const QString& entry : chosen) {
        if (entry == key)
            return kFolderChosen;
        if (entry.startsWith(key))
            return kFolderHoldsChosen;
    }
    return kFolderNotChosen;
}

void TSelectedPaths::Assign(const QStringList& folders)
{
    m_list.clear();
    for (const QString& folder : folders)
        Add(folder);
}

void TSelectedPaths::Add(const QString& folder)
{
    const QString key = folderKey(folder);
    if (key.isEmpty())
        return;
    // Finds the first entry not less than the key, which is either the duplicate or the place that
    // keeps the order. Adding "/b" to "/a/", "/c/" inserts "/b/" at index 1.
    const auto at = std::lower_bound(m_list.begin(), m_list.end(), key);
    if (at == m_list.end() || *at != key)
        m_list.insert(at, key);
}

void TSelectedPaths::Remove(const QString& folder)
{
    // Removing one entry is enough because Add admits no duplicates; a folder that is not in the
    // list changes nothing.
    m_list.removeOne(folderKey(folder));
}

bool TSelectedPaths::Toggle(const QString& folder)
{
    switch (State(folder)) {
    case kFolderNotChosen:
        Add(folder);
        return true;
    case kFolderChosen:
        Remove(folder);
        return true;
    // A folder that merely holds chosen ones is refused: with "/a/b/" chosen, "/a" cannot be
    // toggled until "/a/b/" is removed. The other way round works, as "/a/b" can be added below a
    // chosen "/a/".
    default:
        return false;
    }
}

int ImpDirHelpContext(TImpDirPage page)
{
    switch (page) {
    case TImpDirPage::DefaultFields:
        return 4620;
    case TImpDirPage::StackScan:
        return 21008;
    case TImpDirPage::Macros:
        return 21009;
    case TImpDirPage::General:
    case TImpDirPage::Directory:
    case TImpDirPage::Validity:
    case TImpDirPage::Filter:
        return 21000;
    }
    return 21000;
}

QStringList MemoLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    // Drops one empty line at most: "a\nb\n" gives two lines, and "a\n\n" gives "a" and an empty
    // line.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace zv
