/*
 * Holds the options dialog's rules that need no window of their own. One table, indexed by page
 * number, supplies names, captions and tree parents to the lookup, caption and start-page
 * functions. The security pages are a fixed index range, and the gates ask for the password state
 * on each call, so a login in between changes their answer. Opening the dialog runs its checks in
 * sequence and reaches the caller's callback only after they have passed. The password change
 * likewise works through a prompt supplied by the caller.
 */
#include "options/options_pages.h"

#include <memory>

#include <QLocale>

#include "database/secure_setting_text.h"
#include "forms/ze_action.h"
#include "foundation/confirmations.h"
#include "foundation/settings/admin_mode.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "options/option_model.h"
#include "options/options_main_window.h"

namespace zv {

namespace {

ZV_RESTEXT(rsOptPageView, "Ansicht");
ZV_RESTEXT(rsOptPageGrids, "Tabellen");
ZV_RESTEXT(rsOptPageOptimize, "optimieren");
ZV_RESTEXT(rsOptPageDatabase, "Datenbank");
ZV_RESTEXT(rsOptPageDocument, "Dokument");
ZV_RESTEXT(rsOptPageAudit, "Revision");
ZV_RESTEXT(rsOptPageBlockchain, "Blockchain");
ZV_RESTEXT(rsOptPageDocArch, "archivieren");
ZV_RESTEXT(rsOptPageFullText, "Volltextindex");
ZV_RESTEXT(rsOptPageOcr, "OCR");
ZV_RESTEXT(rsOptPageScanner, "scannen");
// Shared by TabSh7aScanprofile and TabSh8aDirectories, so a new wording changes both tree nodes.
ZV_RESTEXT(rsOptPageProfiles, "Profile");
ZV_RESTEXT(rsOptPagePageFormats, "Papierformate");
ZV_RESTEXT(rsOptPageNoTwain, "andere");
ZV_RESTEXT(rsOptPageScanSnap, "ScanSnap");
ZV_RESTEXT(rsOptPageImport, "Importieren");
ZV_RESTEXT(rsOptPageEMail, "E-Mail");
ZV_RESTEXT(rsOptPageImpFilter, "Filter");
ZV_RESTEXT(rsOptPageFax, "Fax");
ZV_RESTEXT(rsOptPageDirWatch, "Überwachen");
ZV_RESTEXT(rsOptPageDirWatchNT, "erweitert");
ZV_RESTEXT(rsOptPageAdmin, "Sicherheit");
ZV_RESTEXT(rsOptPageUser, "Benutzer");
ZV_RESTEXT(rsOptPageActions, "Befehle");
ZV_RESTEXT(rsOptPageSecureRules, "Regeln");
ZV_RESTEXT(rsOptPageFileSecure, "Dokumente");
ZV_RESTEXT(rsOptPageLink, "Verknüpfungen");
ZV_RESTEXT(rsOptPageUpdate, "Update");

// The position of a row is its page index, and the parent column, the security range 22 to 26 and
// the remembered page in the settings file all rely on it. Inserting a row shifts each of them.
// Parents stand before their children: TabSh9aDirWatchNT names 20, TabSh9DirWatch, which in turn
// names 15, TabSh8Import.
constexpr TOptionsPageDef kPages[kOptionsPageCount] = {
    {"TabSh1View", rsOptPageView, -1, true, true},
    {"TabSh1bGrids", rsOptPageGrids, 0, true, true},
    {"TabSh2Optimize", rsOptPageOptimize, -1, true, true},
    {"TabSh3Database", rsOptPageDatabase, -1, true, true},
    {"TabSh4Document", rsOptPageDocument, -1, true, true},
    {"TabSh4Audit", rsOptPageAudit, 4, false, true},
    {"TabSh4Blockchain", rsOptPageBlockchain, 4, false, true},
    {"TabSh4aDocArch", rsOptPageDocArch, 4, true, true},
    {"TabSh6FullTextIndex", rsOptPageFullText, -1, true, true},
    {"TabSh6aOCR", rsOptPageOcr, 8, true, true},
    {"TabSh7Scanner", rsOptPageScanner, -1, true, true},
    {"TabSh7aScanprofile", rsOptPageProfiles, 10, true, true},
    {"TabSh7bPageFormats", rsOptPagePageFormats, 10, false, true},
    {"TabSh7cNoTwain", rsOptPageNoTwain, 10, true, true},
    {"TabSh7dScanSnap", rsOptPageScanSnap, 10, false, true},
    {"TabSh8Import", rsOptPageImport, -1, true, true},
    {"TabSh8aDirectories", rsOptPageProfiles, 15, true, true},
    {"TabSh8cEMail", rsOptPageEMail, 15, true, true},
    {"TabSh8dImpFilter", rsOptPageImpFilter, 15, true, true},
    {"TabSh8eFax", rsOptPageFax, 15, true, true},
    {"TabSh9DirWatch", rsOptPageDirWatch, 15, true, true},
    {"TabSh9aDirWatchNT", rsOptPageDirWatchNT, 20, true, true},
    {"TabSh10Admin", rsOptPageAdmin, -1, true, true},
    {"TabSh10aUser", rsOptPageUser, 22, true, true},
    {"TabSh10bActions", rsOptPageActions, 22, true, true},
    {"TabSh10cSecureRules", rsOptPageSecureRules, 22, true, true},
    {"TabSh10dFileSecure", rsOptPageFileSecure, 22, true, true},
    {"TabSh11Link", rsOptPageLink, -1, true, true},
    {"TabSh13Update", rsOptPageUpdate, -1, false, false},
};

const QString kRememberedSection = QStringLiteral("Options");
const QString kRememberedKey = QStringLiteral("PageControlOpt.PageIndex");

// Accepts numbers of unknown origin, such as one read from a settings file; the range is tested
// first, so the table is not read out of bounds.
bool isTreePage(int index)
{
    return index >= 0 && index < kOptionsPageCount && kPages[index].hasNode;
}

}  // namespace

std::span<const TOptionsPageDef> OptionsPages()
{
    return kPages;
}

int FindPageIndex(const QString& name)
{
    for (int i = 0; i < kOptionsPageCount; ++i) {
        if (name.compare(QLatin1String(kPages[i].name), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString OptionsPageCaption(int index)
{
    if (index < 0 || index >= kOptionsPageCount)
        return {};
    const QString caption = LoadResString(kPages[index].caption);
    // Page 7 is "archivieren" in the table and appears as "Archivieren"; page 5, "Revision", is
    // not starred and is returned unchanged.
    return kPages[index].starred ? Capitalize(caption) : caption;
}

bool IsSecurityPage(int index)
{
    return index >= kFirstSecurityPage && index <= kLastSecurityPage;
}

bool PassSecurityGate(int index)
{
    if (!IsSecurityPage(index) || !AdminPasswordRequired())
        return true;
    OptionsExecuteAdminLogin();
    // The login call returns no result, so the password state is asked again; after a cancelled
    // login it still demands the password and the page is refused.
    return !AdminPasswordRequired();
}

// The same condition as in PassSecurityGate, but it only asks and never starts a login.
bool PageChangeAllowed(int index)
{
    return !(IsSecurityPage(index) && AdminPasswordRequired());
}

int ReadRememberedPage(const QString& formIniFile)
{
    if (formIniFile.isEmpty())
        return 0;
    try {
        TMemIniFile ini(formIniFile);
        const int index = ini.ReadInteger(kRememberedSection, kRememberedKey, 0);
        // Page 28 has no tree node and 29 lies outside the table, so a stored value of either kind
        // falls back to 0.
        return isTreePage(index) ? index : 0;
    } catch (const std::exception&) {
        // An unreadable settings file only loses the remembered page.
        return 0;
    }
}

void WriteRememberedPage(const QString& formIniFile, int index)
{
    // Failures pass to the caller here, unlike in ReadRememberedPage. The index is stored
    // unchecked, since reading validates it.
    TMemIniFile ini(formIniFile);
    ini.WriteInteger(kRememberedSection, kRememberedKey, index);
    // Until this call the change exists only in memory.
    ini.UpdateFile();
}

int StartPageIndex(int pageIndexToOpen, const QString& formIniFile)
{
    int index = pageIndexToOpen < 0 ? ReadRememberedPage(formIniFile) : pageIndexToOpen;
    // A requested page goes through the same test as a remembered one, so a request for page 28
    // starts on 0.
    if (!isTreePage(index))
        index = 0;
    // No login is offered here. A remembered page 24 becomes 0 while the password is required and
    // stays 24 otherwise.
    if (IsSecurityPage(index) && AdminPasswordRequired())
        index = 0;
    return index;
}

// ---------------------------------------------------------------- scope markers

TOptionScopeMarker ScopeMarkerOf(const QString& name)
{
    // The tests look for parts of the name, mind case, and the first hit decides: a name
    // containing both UserOpt and GlobalOpt counts as User.
    if (name.contains(QLatin1String("UserOpt")))
        return TOptionScopeMarker::User;
    if (name.contains(QLatin1String("LocalOpt")))
        return TOptionScopeMarker::Local;
    // GlobOpt is not contained in GlobalOpt, so both spellings need a test. The two names compared
    // in full carry no scope word and are listed one by one.
    if (name.contains(QLatin1String("GlobalOpt")) || name.contains(QLatin1String("GlobOpt")) ||
        name == QLatin1String("BtnPaperFormatOpt") || name == QLatin1String("Btn10cSecureRules"))
        return TOptionScopeMarker::Global;
    if (name.contains(QLatin1String("ArchiveOpt")) || name.contains(QLatin1String("ArchOpt")))
        return TOptionScopeMarker::Archive;
    return TOptionScopeMarker::None;
}

QString ScopeMarkerHint(TOptionScopeMarker marker)
{
    // There is no default label, so a compiler that checks enum switches can report a marker kind
    // added later without a hint.
    switch (marker) {
    case TOptionScopeMarker::None:
        return {};
    case TOptionScopeMarker::User:
        return LoadResString(rsOptScopeUser);
    case TOptionScopeMarker::Local:
        return LoadResString(rsOptScopeLocal);
    case TOptionScopeMarker::Global:
        return LoadResString(rsOptScopeGlobal);
    case TOptionScopeMarker::Archive:
        return LoadResString(rsOptScopeArchive);
    }
    return {};
}

int ScopeMarkerHelpTopic(TOptionScopeMarker marker)
{
    switch (marker) {
    case TOptionScopeMarker::None:
        return 0;
    case TOptionScopeMarker::User:
        return 1903;
    case TOptionScopeMarker::Local:
        return 1902;
    case TOptionScopeMarker::Global:
        return 1901;
    case TOptionScopeMarker::Archive:
        return 1908;
    }
    return 0;
}

// ---------------------------------------------------------------- opening

bool OpenOptionsDialog(const TOptionsDialogRequest& request,
                       const std::function<void(int pageIndexToOpen, const TOptionsDialogRequest& request)>& createAndShow)
{
    const TConfiguration& config = ConfigurationOrDefaults();
    // The warning belongs to opening the dialog in general; a request that names a page skips it.
    // An answer other than OK ends the opening.
    if (config.TerminalServerMode && request.pageName.isEmpty()) {
        const QString text =
            LoadResString(rsOptTerminalServerActive) + QLatin1Char('\n') + LoadResString(rsOptTerminalServerNote);
        const int answer = MessageDlgText(request.owner, text, TMsgDlgType::mtWarning,
                                          {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbHelp},
                                          kHelpTerminalServer, TMsgDlgBtn::mbCancel);
        if (answer != mrOk)
            return false;
    }

    // The request's own action takes precedence over the settings command. If neither exists, the
    // permission check is skipped.
    if (TZeAction* action = request.action ? request.action : OptionsAdminPreferencesAction()) {
        if (!action->PermissionGranted()) {
            const QString rule = action->PermissionRules().AccessRights.trimmed();
            // Only a rule consisting of this one token can be satisfied by logging in as
            // administrator, so a login is offered just for that. With other rules, or when
            // administrator mode is already on, a login would not help and the lock message
            // appears.
            const bool adminOnly = rule.compare(QLatin1String(kSecureTokenZeAdmin), Qt::CaseInsensitive) == 0;
            if (!adminOnly || AdminActive)
                ShowLockedByAdmin(action->text(), kHelpLockedByAdmin);
            else if (AskAdminLogin())
                OptionsExecuteAdminLogin();
            // A login may have changed the permission, so it is asked again. The path through the
            // lock message also ends here.
            if (!action->PermissionGranted())
                return false;
        }
    }

    // The prefix covers the five security pages, TabSh10Admin to TabSh10dFileSecure, and no other
    // name in the table.
    if (AdminPasswordRequired() && request.pageName.toLower().startsWith(QLatin1String("tabsh10"))) {
        OptionsExecuteAdminLogin();
        if (AdminPasswordRequired())
            return false;
    }

    // An unknown name gives -1 as well, so it opens the remembered page just like an empty one.
    const int pageIndex = request.pageName.isEmpty() ? -1 : FindPageIndex(request.pageName);
    createAndShow(pageIndex, request);
    return true;
}

// ---------------------------------------------------------------- administrator password

void ChangeAdminPasswordWith(TConfiguration& config, QWidget* owner, const TOptionsPasswordPrompt& prompt)
{
    // With no password set there is nothing to confirm, and the prompts start with the new one.
    if (!config.AdminPass().isEmpty()) {
        const std::optional<QString> old = prompt(LoadResString(rsOptPasswordOld));
        if (!old)
            return;
        if (!config.CheckAdminPassword(*old)) {
            Beep();
            return;
        }
    }
    const std::optional<QString> first = prompt(LoadResString(rsOptPasswordNew));
    // An empty entry is still a value and passes; only a cancelled prompt stops here. This
    // difference matters because two empty entries remove the password.
    if (!first)
        return;
    const std::optional<QString> repeat = prompt(LoadResString(rsOptPasswordRepeat));
    if (!repeat)
        return;
    const QLocale locale;
    // One locale serves both the comparison and the stored text, so what was compared is what is
    // saved: "Geheim1" and "geheim1" match and become "GEHEIM1".
    if (locale.toUpper(*first) != locale.toUpper(*repeat)) {
        MessageDlgText(owner, LoadResString(rsOptPasswordRepeatInvalid), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    config.SetAdminPass(locale.toUpper(*repeat));
    config.SaveAdminPasswordToIni();
    // The confirmation comes last, so an exception while saving leaves it out.
    MessageDlgText(owner, LoadResString(rsOptPasswordSaved), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

}  // namespace zv
