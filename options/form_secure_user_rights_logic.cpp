/*
 * Holds the rules behind the visibility dialog apart from its widgets. Three builders turn a
 * command, a general item or a document template into a view with texts and button states;
 * ChoiceFromText and SettingOfChoice translate between the setting's display text and a choice
 * with accounts. SelectAccount obtains an account from a list or from typed input, using a lister
 * and a resolver kept as function objects. The account list is gathered on first use and then kept
 * for the life of the object.
 */
#include "options/form_secure_user_rights_logic.h"

#include <algorithm>

#include "database/secure_setting_text.h"
#include "foundation/comma_text.h"
#include "foundation/confirmations.h"
#include "foundation/platform/accounts.h"
#include "foundation/platform/file_acl.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

ZV_RESTEXT(rsSurVisible, "Sichtbar");
// The placeholder takes the word given to setCaptions: "Sichtbar" makes this "Sichtbar für jeden
// (keine Einschränkung)".
ZV_RESTEXT(rsSurForAll, "%s für jeden (keine Einschränkung)");
ZV_RESTEXT(rsSurForAdmin, "%s nur für den Zevara-Administrator");
ZV_RESTEXT(rsSurForUserGroup, "%s nur für folgende Windows-Benutzer oder Gruppen:");
ZV_RESTEXT(rsSurForNobody, "%s für niemanden");
ZV_RESTEXT(rsSurMenu, "Menü");
ZV_RESTEXT(rsSurCaption, "Bezeichnung");
ZV_RESTEXT(rsSurHint, "Hinweis");
ZV_RESTEXT(rsSurCommandCaption, "Sichtbarkeit für Befehl \"%s\"");
// The lone CR separates two lines; the dialog's Prepare turns it into a line feed before showing
// it.
ZV_RESTEXT(rsSurTemplateInfo, "Sichtbarkeit\rder Dokumentvorlage \"%s\"");
ZV_RESTEXT(rsSurTemplateCaption, "Dokumentvorlage \"%s\"");

// The command that must stay visible for everyone: without it no document could be opened.
constexpr char kViewDocumentAction[] = "ActViewDtsDocument";

// The template of the offered entries and the kinds listed: users, groups and local groups.
constexpr char kAccountTemplate[] = "{caption}";
const QList<int> kAccountKinds = {int(TSidType::User), int(TSidType::Group), int(TSidType::Alias)};

QString fmt(const ResText& pattern, const QString& value)
{
    return SafeFormat(LoadResString(pattern), {value});
}

// Indexes the captions by the choice's number, as Prepare reads them. All four are filled, even
// for a button the view hides.
void setCaptions(TSecureRightsView& view, const QString& word)
{
    view.captions[int(TSecureChoice::VisibleForAll)] = fmt(rsSurForAll, word);
    view.captions[int(TSecureChoice::VisibleForAdmin)] = fmt(rsSurForAdmin, word);
    view.captions[int(TSecureChoice::VisibleForUserGroup)] = fmt(rsSurForUserGroup, word);
    view.captions[int(TSecureChoice::Nobody)] = fmt(rsSurForNobody, word);
}

}  // namespace

// Only stores the two functions; no account is listed or looked up until SelectAccount needs it.
TSecureUserRightsLogic::TSecureUserRightsLogic()
    : m_lister([](QStringList& list) { ListWindowsAccounts(QLatin1String(kAccountTemplate), kAccountKinds, list); }),
      m_resolver([](const QString& name) {
          const TProcessIdentity& id = ProcessIdentity();
          return LookupAccount(name, id.WinComputerName, id.WinUserDomain).IsValid();
      })
{
}

TSecureRightsView TSecureUserRightsLogic::CommandView(const TSecureCommandInfo& command, const QString& menuName,
                                                      const QString& secureSetting)
{
    TSecureRightsView view;
    // Menu texts mark the access key with an ampersand, so "&Drucken" is shown as "Drucken".
    const QString caption = QString(command.caption).remove(u'&');
    view.oldSecureSetting = secureSetting;
    setCaptions(view, LoadResString(rsSurVisible));
    view.adminVisible = true;
    view.nobodyVisible = false;
    const QString hint = GetLongHint(command.hint);
    view.actionInfo = LoadResString(rsSurMenu) + QStringLiteral(": ") + menuName + QStringLiteral("\r\n") +
                      LoadResString(rsSurCaption) + QStringLiteral(": ") + caption + QStringLiteral("\r\n") +
                      LoadResString(rsSurHint) + QStringLiteral(": ") + hint;
    view.actionInfoHint = hint;
    view.actionInfoHelpContext = command.helpContext;
    view.menuItemHelpVisible = true;
    view.menuItemHelpEnabled = command.helpContext > 0;
    view.menuItemHelpContext = command.helpContext;
    view.windowCaption = fmt(rsSurCommandCaption, caption);
    const bool viewDocument = command.name.compare(QLatin1String(kViewDocumentAction), Qt::CaseInsensitive) == 0;
    // FormShow checks a button from this text. A stored account list would check the account
    // button, which is disabled just below, so the setting is replaced by everyone. With nobody
    // hidden as well, everyone is the only choice left for this command.
    if (viewDocument)
        view.oldSecureSetting = LoadResString(rsSecureForEveryone);
    view.adminEnabled = !viewDocument;
    view.userGroupEnabled = !viewDocument;
    return view;
}

// The short caption becomes the leading word of the four choices, the long one serves as window
// title and information text.
TSecureRightsView TSecureUserRightsLogic::ItemView(const QString& captionShort, const QString& captionLong,
                                                   const QString& secureSetting)
{
    TSecureRightsView view;
    view.oldSecureSetting = secureSetting;
    view.actionInfo = LoadResString(rsSurSecuritySettings) + QStringLiteral("\r\n") + captionLong;
    view.windowCaption = captionLong;
    setCaptions(view, captionShort);
    view.nobodyVisible = true;
    return view;
}

TSecureRightsView TSecureUserRightsLogic::TemplateView(const QString& templateName, const QString& secureSetting)
{
    TSecureRightsView view;
    view.oldSecureSetting = secureSetting;
    view.actionInfo = fmt(rsSurTemplateInfo, templateName);
    view.windowCaption = fmt(rsSurTemplateCaption, templateName);
    setCaptions(view, LoadResString(rsSurVisible));
    view.nobodyVisible = true;
    return view;
}

// The fixed texts are compared exactly and count only while their button is offered; anything else
// is read as a comma list. "beta,Alpha,gamma" is inserted at 0, 0 and 2, which gives Alpha, beta,
// gamma.
TSecureChoice TSecureUserRightsLogic::ChoiceFromText(const QString& text, bool adminVisible, bool nobodyVisible,
                                                     QStringList& accounts)
{
    accounts.clear();
    if (text == LoadResString(rsSecureForEveryone))
        return TSecureChoice::VisibleForAll;
    if (adminVisible && text == LoadResString(rsSecureForZeAdmin))
        return TSecureChoice::VisibleForAdmin;
    if (nobodyVisible && text == LoadResString(rsSecureForNobody))
        return TSecureChoice::Nobody;
    for (const QString& entry : SplitCommaText(text))
        accounts.insert(SortedInsertIndex(accounts, entry), entry);
    return TSecureChoice::VisibleForUserGroup;
}

QString TSecureUserRightsLogic::SettingOfChoice(TSecureChoice choice, const QStringList& accounts)
{
    switch (choice) {
    case TSecureChoice::VisibleForAll: return LoadResString(rsSecureForEveryone);
    case TSecureChoice::VisibleForAdmin: return LoadResString(rsSecureForZeAdmin);
    case TSecureChoice::Nobody: return LoadResString(rsSecureForNobody);
    case TSecureChoice::VisibleForUserGroup: return JoinCommaText(accounts);
    }
    return JoinCommaText(accounts);
}

// Expects a list already sorted without regard to case and returns a position from 0 to its size.
// An equal entry is placed behind the existing one: "beta" in "alpha", "Beta" gives 2.
int TSecureUserRightsLogic::SortedInsertIndex(const QStringList& accounts, const QString& entry)
{
    const auto after = std::upper_bound(accounts.begin(), accounts.end(), entry, [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return int(after - accounts.begin());
}

const QStringList& TSecureUserRightsLogic::accounts()
{
    if (!m_accounts) {
        // The list is set before the lister runs, so a failure keeps the partial result and later
        // calls do not try again.
        m_accounts.emplace();
        try {
            if (m_lister)
                m_lister(*m_accounts);
        } catch (...) {
            // What was listed before the failure is offered.
        }
    }
    return *m_accounts;
}

QString TSecureUserRightsLogic::SelectAccount(const QString& preselection, bool shiftHeld)
{
    const QString title = LoadResString(rsSurSelectAccounts);
    if (shiftHeld) {
        const QString typed = InputBox(title, LoadResString(rsSurAccountPrompt), preselection);
        // Unchanged text is returned without a lookup, so an entry whose account no longer
        // resolves can be kept. For a new account this is the empty string, on which the caller
        // stops.
        if (typed == preselection)
            return preselection;
        // Without a resolver no typed name can be confirmed, so each changed one is refused.
        if (!m_resolver || !m_resolver(typed))
            throw EZeError(fmt(rsSurInvalidAccount, typed));
        return typed;
    }
    // Passed in as the preselected entry and overwritten with the choice; the result is used only
    // when the selection was confirmed.
    QString chosen = preselection;
    if (!SelectStringFromList(accounts(), title, chosen, true, false))
        return preselection;
    return chosen;
}

// Only the account choice with zero entries is refused, and only then does the message appear.
bool TSecureUserRightsLogic::CanClose(TSecureChoice choice, int accountCount, QWidget* owner)
{
    if (choice != TSecureChoice::VisibleForUserGroup || accountCount > 0)
        return true;
    MessageDlgText(owner, LoadResString(rsSurChooseAccount), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK}, 0);
    return false;
}

}  // namespace zv
