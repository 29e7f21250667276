#include "capture/import/import_item_kinds.h"

#include <QFileInfo>

#include "capture/import/import_profiles.h"
#include "database/application/appl_database.h"
#include "database/module_hooks.h"
#include "foundation/files/file_kinds.h"
#include "foundation/files/file_paths.h"
#include "foundation/settings/ini_file.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"

namespace zv {

namespace {

// The address an item for the name stands for: the one stored in an Internet shortcut file, or
// the name itself. Raises when it is no web address.
QString webAddressOf(const QString& sourceName)
{
    const QString address = IsUrlFile(sourceName) ? ReadUrlShortcut(sourceName) : sourceName;
    if (!IsWebUrl(address))
        throw EZeError(SafeFormat(LoadResString(rsImpNoUrl), { address }));
    return address;
}

// Makes a document type of the kind current: the named one when the application database
// knows it and it is of that kind, else the first of that kind, else the built-in one,
// registered now. 1 with its name in `applName` when one is current, else 0.
int findSpecialDocType(TApplDatabase& appl, QString& applName, TDocType kind)
{
    const bool found = (!applName.isEmpty() && appl.LocateApplication(applName) && appl.CurrDocType() == kind)
        || appl.LocateApplicationByType(kind) || appl.AutoRegistSpecialDocType(kind, false, QString());
    if (!found)
        return 0;
    applName = appl.CurrApplName();
    return 1;
}

} // namespace

// ---------------------------------------------------------------- TImportEMail

TImportEMail::TImportEMail(TImportItemOwner& owner, const QString& sourceName, TImpSource impSource,
    TCustomImportSetting* setting, const QStringList* fieldValues)
    : TCustomImportFile(owner, sourceName, impSource == ipsFileContens ? ipsEMailPaste : impSource, dctEMail,
        setting, fieldValues)
{
    SetIsTempFile(SamePath(QFileInfo(sourceName).absolutePath(), GetProgramTempDir()));
}

int TImportEMail::FindApplication(QString& applName)
{
    TApplDatabase& appl = applDatabase();
    const QString ext = ExtractFileExtNoDot(SourceName()).toLower();
    bool found = false;
    if (!applName.isEmpty() && appl.LocateApplication(applName)) {
        const TDocType kind = appl.CurrDocType();
        found = kind == dctEMail || (kind == dctFile && appl.CurrApplLocateExtension(ext) != extNone);
    }
    if (!found && appl.LocateApplicationByType(dctEMail))
        found = appl.CurrApplLocateExtension(ext) != extNone;
    if (!found)
        found = appl.FindApplicationForExt(ext) != extNone;
    if (!found)
        found = appl.AutoRegistSpecialDocType(dctEMail, false, QString());
    if (found)
        applName = appl.CurrApplName();
    return found ? 1 : 0;
}

// ---------------------------------------------------------------- TImportURL

TImportURL::TImportURL(TImportItemOwner& owner, const QString& sourceName, TImpSource impSource,
    TCustomImportSetting* setting, const QStringList* fieldValues)
    : TCustomImportItem(owner, webAddressOf(sourceName), impSource, dctUrl, setting, fieldValues)
    , m_macroSource(sourceName)
{
    if (!setting)
        setShowDlg(ImportConfiguration().ImpDlgCaptureUrl);
}

QString TImportURL::DefaultDocumentName(const QString& fileName) const
{
    if (!IsWebUrl(fileName))
        return TCustomImportItem::DefaultDocumentName(fileName);
    // A document named after an address keeps what a Windows file-name function leaves of it:
    // the text behind the last colon, without what follows its last dot.
    QString name = fileName.mid(fileName.lastIndexOf(u':') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    return name;
}

int TImportURL::FindApplication(QString& applName)
{
    return findSpecialDocType(applDatabase(), applName, dctUrl);
}

int TImportURL::ImportDocument()
{
    if (!ShouldImportFile())
        return 0;
    MacroSource.FileName = m_macroSource;
    if (ImportAborted())
        return 0;
    return importWithoutFile();
}

// ---------------------------------------------------------------- TImportNote

TImportNote::TImportNote(TImportItemOwner& owner, TImpSource impSource, const QStringList* fieldValues)
    : TCustomImportItem(owner, LoadResString(rsInternalDocument), impSource, dctNote, nullptr, fieldValues)
{
}

int TImportNote::FindApplication(QString& applName)
{
    return findSpecialDocType(applDatabase(), applName, dctNote);
}

int TImportNote::ImportDocument()
{
    MacroSource.FileName = SourceName();
    if (ImportAborted())
        return 0;
    return importWithoutFile();
}

} // namespace zv
