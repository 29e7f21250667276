/*
 * Holds the settings of the fax import as an import profile backed by admin.ini. The constructor
 * sets fixed defaults and then reads the file over them; UpdateINI takes new values, checks them
 * and writes them back under the same sections and keys. Both rebuild the macro that runs after
 * posting, because it depends on the mode and on two of the flags. IsActive and NewFaxCount go by
 * the mode, name and mask held in memory, so a change made to the file shows only after the next
 * ReadFromAdminIni.
 */
#include <QFileInfo>

#include "capture/import/import_profiles.h"
#include "foundation/common_helpers.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/accounts.h"
#include "foundation/settings/ini_file.h"
#include "foundation/text_helpers.h"

namespace zv {

ZV_RESTEXT(rsImpFaxDlgCaption, "Eingegangenes Fax importieren");
ZV_RESTEXT(rsImpFaxNewFax, "Neues Fax eingegangen");
ZV_RESTEXT(rsImpFaxTodoDone, "Erledigung");

namespace {

const QString kFaxSection = QStringLiteral("ImportFax");
// Only ShowDlgFax is kept in this section, apart from the other fax keys; reading and writing must
// agree on it.
const QString kImportSection = QStringLiteral("Import");
const QString kDefaultFieldsSection = QStringLiteral("ImportFaxDefaultFields");
const QString kMode = QStringLiteral("Mode");
const QString kShowDlgFax = QStringLiteral("ShowDlgFax");
const QString kSourceFileMask = QStringLiteral("SourceFileMask");
const QString kUserOrComputer = QStringLiteral("UserOrComputer");
const QString kCreateTodo = QStringLiteral("CreateTodo");
const QString kExecuteOCR = QStringLiteral("ExecuteOCR");
const QString kAllowCancel = QStringLiteral("AllowCancel");

// The folder part of a mask, with its trailing "/" (empty without one), and its name part.
QString folderPartOf(const QString& mask)
{
    return mask.left(mask.lastIndexOf(u'/') + 1);
}

QString namePartOf(const QString& mask)
{
    return mask.mid(mask.lastIndexOf(u'/') + 1);
}

}  // namespace

TImportFaxSetting::TImportFaxSetting(const TImportProfiles* owner) : TImportProfile(QLatin1String(kFaxProfileName))
{
    setOwner(owner);
    // These defaults must be set before ReadFromAdminIni, which replaces the mode and the dialog
    // flag. The move operation, the new-files flag and the filter mode are not read there and stay
    // as set here.
    SetDialogCaption(LoadResString(rsImpFaxDlgCaption));
    SetMode(imNone);
    SetImpFileMove(ifoMove);
    SetOnlyNewFiles(false);
    SetFilterMode(ifmInclude);
    ReadFromAdminIni();
}

int TImportFaxSetting::NewFaxCount() const
{
    // Without a mask there is nothing to look for, so the folder is not listed. Otherwise the
    // files are counted afresh on each call; no count is kept.
    if (m_fileMask.isEmpty())
        return 0;
    QStringList files;
    ListFiles(m_fileMask, faAnyFileNoFolders, files, false);
    return int(files.size());
}

// Each key is read with the member's present value as its default, so a missing key leaves that
// setting alone; only the mode goes back to imNone. The default fields are replaced as a whole.
void TImportFaxSetting::ReadFromAdminIni()
{
    // Cleared before the early return, so that without an admin.ini no folder or filter of an
    // earlier read stays behind, and a repeated read does not add a second pair.
    PathList().clear();
    FilterDefs().clear();
    const QString fileName = Config().CurrAdminIniFileName;
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return;
    const TMemIniFile ini(fileName);
    SetMode(EnumFromStoredOrdinal(ini.ReadInteger(kFaxSection, kMode, imNone), imNone));
    SetShowDlg(ini.ReadBool(kImportSection, kShowDlgFax, ShowDlg()));
    m_fileMask = ini.ReadString(kFaxSection, kSourceFileMask, m_fileMask);
    m_userOrComputer = ini.ReadString(kFaxSection, kUserOrComputer, m_userOrComputer);
    m_createTodo = ini.ReadBool(kFaxSection, kCreateTodo, m_createTodo);
    m_executeOCR = ini.ReadBool(kFaxSection, kExecuteOCR, m_executeOCR);
    m_allowCancel = ini.ReadBool(kFaxSection, kAllowCancel, m_allowCancel);
    PathList().append(folderPartOf(m_fileMask));
    FilterDefs().append(namePartOf(m_fileMask));
    DefaultFields() = ini.ReadSectionValues(kDefaultFieldsSection);
    // Comes last, since the macro is made from the mode and the flags read above.
    buildMacroAfterPost();
}

void TImportFaxSetting::UpdateINI(TImportMode mode, bool showDlg, bool createTodo, bool executeOCR,
                                  bool allowCancel, const QString& fileMask, const QString& userOrComputer,
                                  const QString& fieldProject, const QString& fieldState,
                                  const QString& fieldApplName)
{
    SetMode(mode);
    SetShowDlg(showDlg);
    m_createTodo = createTodo;
    m_executeOCR = executeOCR;
    m_allowCancel = allowCancel;
    m_fileMask = fileMask;
    m_userOrComputer = userOrComputer;
    SetDefaultFieldValue(QStringLiteral("project"), fieldProject);
    SetDefaultFieldValue(QStringLiteral("state"), fieldState);
    SetDefaultFieldValue(QStringLiteral("applname"), fieldApplName);
    buildMacroAfterPost();

    // Every text is checked before the first write, so that a refused one leaves admin.ini as
    // it was.
    CheckIniEntryWritable(kFaxSection, kSourceFileMask, m_fileMask);
    CheckIniEntryWritable(kFaxSection, kUserOrComputer, m_userOrComputer);
    for (const QString& line : DefaultFields())
        CheckIniEntryWritable(kDefaultFieldsSection, NameOfValueLine(line), ValueOfValueLine(line));

    TMemIniFile ini(Config().CurrAdminIniFileName);
    try {
        ini.WriteInteger(kFaxSection, kMode, Mode());
        ini.WriteBool(kImportSection, kShowDlgFax, ShowDlg());
        ini.WriteString(kFaxSection, kSourceFileMask, m_fileMask);
        ini.WriteString(kFaxSection, kUserOrComputer, m_userOrComputer);
        ini.WriteBool(kFaxSection, kCreateTodo, m_createTodo);
        ini.WriteBool(kFaxSection, kExecuteOCR, m_executeOCR);
        ini.WriteBool(kFaxSection, kAllowCancel, m_allowCancel);
        // Exactly one key per default field value: a removed field must not come back with the
        // next read.
        for (const QString& key : ini.ReadSection(kDefaultFieldsSection))
            ini.DeleteKey(kDefaultFieldsSection, key);
        for (const QString& line : DefaultFields())
            ini.WriteString(kDefaultFieldsSection, NameOfValueLine(line), ValueOfValueLine(line));
    } catch (...) {
        // What was written before the error is still put into the file; the error then goes on to
        // the caller.
        ini.UpdateFile();
        throw;
    }
    ini.UpdateFile();
}

bool TImportFaxSetting::IsActive(const QString&, bool) const
{
    // Manual mode is active for everybody. The automatic modes run only where the stored name
    // matches the Windows user or the computer, so an empty name switches them off everywhere.
    switch (Mode()) {
    case imNone:
        return false;
    case imManual:
        return true;
    case imAuto:
    case imDirWatch: {
        const TProcessIdentity& identity = ProcessIdentity();
        return !m_userOrComputer.isEmpty() && (SameTextLocale(identity.WinUserName, m_userOrComputer) ||
                                               SameTextLocale(identity.WinComputerName, m_userOrComputer));
    }
    }
    return false;
}

// The to-do goes with the automatic import (Mode 2), as the options' check box "bei
// automatischem Import eine Tätigkeit erstellen" says; the OCR task with every import.
void TImportFaxSetting::buildMacroAfterPost()
{
    // With both flags on and mode imAuto the macro holds the to-do command followed by the OCR
    // command; in manual mode the same flags give the OCR command alone. With neither, the empty
    // text replaces an earlier macro.
    QString macro;
    if (m_createTodo && Mode() == imAuto) {
        macro += SafeFormat(QStringLiteral("{AddToDo:%s,%s,%s,0,{Doc:DocID},1}"),
                            {LoadResString(rsImpFaxNewFax), LoadResString(rsImpFaxTodoDone),
                             ProcessIdentity().WinUserName});
    }
    if (m_executeOCR)
        macro += QStringLiteral("{AddSysTask:1100,{Doc:DocID},10}");
    SetMacroAfterPost(macro);
}

}  // namespace zv
