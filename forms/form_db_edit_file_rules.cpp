#include "forms/form_db_edit_file_rules.h"

#include <QFileInfo>

#include "database/application/appl_database.h"
#include "database/dataaccess/dataset.h"
#include "database/file_extensions.h"
#include "foundation/text_helpers.h"

namespace zv {

bool IsExistingFile(const QString& name)
{
    return !name.isEmpty() && QFileInfo(name).isFile();
}

TFileControlsState FileControlsState(const TFileControlsFacts& facts, bool currentReadOnly)
{
    TFileControlsState state;
    const TDBEditMode mode = facts.mode;
    // 1. Every mode but the mail merge shows the file controls.
    const bool shown = mode != demMailMerge;
    state.captionVisible = shown;
    state.editVisible = shown;
    // 2.
    state.propertiesVisible = shown && (facts.docType == dctFile || facts.docType == dctUrl || facts.docType == dctEMail)
        && !facts.goBDMode;
    state.propertiesEnabled = state.propertiesVisible && facts.fileExists;
    // 3.
    state.fileOperationEnabled = mode == demImport && facts.importSource != ipsEMailPaste
        && !facts.importFileTemporary && facts.mayChangeFileName;
    // 4.
    if (mode >= demEdit && mode <= demSceyeScan)
        state.editReadOnly = true;
    else if (mode == demReplaceValues || mode == demSearchEx || mode == demLayDesign)
        state.editReadOnly = false;
    // 5.
    if (shown) {
        switch (facts.docType) {
        case dctFile:
        case dctEMail:
            state.hint = LoadResString(rsFileTabFileNameHint);
            state.helpContext = kHelpFileName;
            state.caption = LoadResString(rsFileTabFileNameCaption);
            state.searchEnabled = facts.okEnabled && !(mode == demImport && !facts.fileNameIsAutoMarker)
                && !(mode == demInsert && facts.cloneGroup);
            break;
        case dctNote:
            state.editVisible = false;
            state.hint = LoadResString(rsFileTabNoteHint);
            state.caption = LoadResString(rsFileTabFileNameCaption);
            state.searchEnabled = false;
            state.templateEnabled = false;
            break;
        case dctUrl:
            if (!facts.fileExists)
                state.editReadOnly = false;  // the address is typed
            state.hint = LoadResString(rsFileTabUrlHint);
            state.helpContext = kHelpUrl;
            state.caption = LoadResString(rsFileTabUrlCaption);
            state.searchEnabled = true;
            state.templateEnabled = false;
            break;
        case dctUnknown:
            break;
        }
    }
    state.zeTextVisible = shown && !state.editVisible;
    if (!state.editReadOnly)
        state.editReadOnly = currentReadOnly;
    // 6.
    state.systemMenuVisible = mode == demImport && facts.editTextIsFile;
    state.searchVisible = shown && !state.systemMenuVisible;
    return state;
}

TFileAttributeState FileAttributeState(const TFileAttributeFacts& facts, const QString& dateText)
{
    TFileAttributeState state;
    const bool shown = facts.mode != demReplaceValues && facts.mode != demSearchEx && facts.mode != demMailMerge
        && facts.fileExists;
    // 1.
    state.compressedVisible = shown;
    state.compressedEnabled = shown && facts.volumeSupportsCompression;
    state.compressedChecked = facts.compressed;
    // 2.
    state.readOnlyVisible = shown;
    if (!shown)
        return state;
    state.readOnlyChecked = facts.readOnly;
    state.readOnlyEnabled = true;
    const QString readOnly = LoadResString(rsFileTabReadOnly);
    state.readOnlyCaption = InsertAccelerator(readOnly, readOnly.left(1));
    // 3. Write-once archives keep protected files protected.
    if (facts.wormMode == wormRdxRetention && facts.readOnly) {
        state.readOnlyEnabled = false;
        state.readOnlyCaption = InsertAccelerator(SafeFormat(LoadResString(rsFileTabRetainedUntil), {dateText}),
                                                  QStringLiteral("s"));
    } else if (facts.wormMode == wormAuditProof && state.readOnlyChecked) {
        state.readOnlyEnabled = false;
    }
    return state;
}

bool FileSetToAutoEnabled(TDBEditMode mode, bool fileNameIsAutoMarker, bool fileExists)
{
    switch (mode) {
    case demInsert:
    case demImport:
    case demTwainScan:
    case demSceyeScan:
        return !fileNameIsAutoMarker;
    case demEdit:
        return fileExists;
    default:
        return false;
    }
}

TFileSearchTarget FileSearchTarget(TDBEditMode mode, bool fileNameIsAutoMarker, bool fileExists)
{
    const bool menu = mode == demImport
        || ((mode == demInsert || mode == demTwainScan || mode == demSceyeScan) && !fileNameIsAutoMarker)
        || (mode == demEdit && fileExists);
    return menu ? TFileSearchTarget::Menu : TFileSearchTarget::FileDialog;
}

bool WebAddressChangeLogged(const QString& oldAddress, const QString& newAddress)
{
    return newAddress != oldAddress && !oldAddress.isEmpty() && oldAddress != QLatin1String("https://www.");
}

TDocumentFileFilter DocumentFileFilter(bool hasType, const QString& typeExtList, const QString& typeMainExt,
                                       const QString& oldFileName)
{
    TDocumentFileFilter result;
    result.filter = AllFilesDlgFilter();
    if (hasType) {
        result.defaultExt = typeMainExt.startsWith(u'.') ? typeMainExt.mid(1) : typeMainExt;
        if (!typeExtList.isEmpty())
            result.filter = typeExtList + u'|' + result.filter;
    }
    const QString oldExt = QFileInfo(oldFileName).suffix();
    if (oldExt.isEmpty())
        return result;
    result.defaultExt = oldExt;
    const QStringList parts = result.filter.split(u'|');
    const QString mask = QStringLiteral("*.") + oldExt;
    for (int i = 1; i < parts.size(); i += 2) {
        const QStringList masks = parts[i].split(u';');
        if (masks.contains(mask, Qt::CaseInsensitive)) {
            result.filterIndex = i / 2 + 1;
            break;
        }
    }
    return result;
}

TDocumentFileFilter DocumentTypeFileFilter(TApplDatabase* applDB, const QString& applName,
                                           const QString& oldFileName)
{
    const QString previousAppl = applDB ? applDB->CurrApplName() : QString();
    const bool hasType = applDB && !applName.isEmpty() && applDB->LocateApplication(applName);
    QString mainExt;
    QString extList;
    if (hasType) {
        if (const TField* ext = applDB->TableAppl().FindField(QStringLiteral("fileext")))
            mainExt = ext->AsString().trimmed();
        extList = applDB->GetApplExtList(applName, true);
    }
    // Others read the type table's current row: it stays where it was.
    if (applDB && !previousAppl.isEmpty() && previousAppl != applDB->CurrApplName())
        applDB->LocateApplication(previousAppl);
    return DocumentFileFilter(hasType, extList, mainExt, oldFileName);
}

}  // namespace zv

