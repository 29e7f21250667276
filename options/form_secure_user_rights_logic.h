#pragma once

// What the visibility dialog decides without a window: the texts and choices each kind of item
// shows, the choice a display text opens on, the setting the choice gives back, the account
// choice and the checks on OK. The display texts and their tokens are converted by
// database/secure_setting_text.h alone.
//
// Thread rule: main thread only.

#include <array>
#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include "foundation/res_text.h"

class QWidget;

namespace zv {

ZV_RESTEXT(rsSurSecuritySettings, "Sicherheitseinstellungen");
ZV_RESTEXT(rsSurSelectAccounts, "Benutzer oder Gruppen auswählen");
ZV_RESTEXT(rsSurAccountPrompt, "Benutzer/Gruppe");
ZV_RESTEXT(rsSurInvalidAccount, "Ungültiges Konto \"%s\".");
ZV_RESTEXT(rsSurChooseAccount, "Wählen Sie bitte mindestens einen Benutzer oder eine Gruppe aus.");
ZV_RESTEXT(rsSurDeleteQuestion, "\"%s\" löschen?");

// The four choices, in the order of the radio buttons.
enum class TSecureChoice { VisibleForAll, VisibleForAdmin, VisibleForUserGroup, Nobody };

// What one showing of the dialog presents.
struct TSecureRightsView {
    QString windowCaption;
    QString actionInfo;        // the lines of LabelActionInfo
    QString actionInfoHint;
    int actionInfoHelpContext = 0;
    bool menuItemHelpVisible = false;
    bool menuItemHelpEnabled = false;
    int menuItemHelpContext = 0;
    // Captions of the radio buttons, indexed by TSecureChoice.
    std::array<QString, 4> captions;
    bool adminVisible = false;
    bool nobodyVisible = false;
    bool adminEnabled = true;
    bool userGroupEnabled = true;
    // The display text the dialog opens on.
    QString oldSecureSetting;
};

// A main-window command as the dialog describes it.
struct TSecureCommandInfo {
    QString name;          // the action's object name
    QString caption;       // with its "&" marks
    QString hint;          // short and long part separated by "|"
    int helpContext = 0;
};

class TSecureUserRightsLogic {
public:
    // Gathers the accounts offered for choice into the list (what was gathered before a failure
    // stays; a failure is the lister's own to swallow or raise).
    using AccountLister = std::function<void(QStringList& accounts)>;
    // Whether the system knows an account of this name.
    using AccountResolver = std::function<bool(const QString& name)>;

    // With the system's users and groups and its name look-up.
    TSecureUserRightsLogic();

    void SetAccountLister(AccountLister lister) { m_lister = std::move(lister); }
    void SetAccountResolver(AccountResolver resolver) { m_resolver = std::move(resolver); }

    // The view of a command: "Sichtbar ..." captions, the administrator choice instead of
    // nobody, three information lines; the document-open command always opens on everyone
    // with the two other choices disabled.
    static TSecureRightsView CommandView(const TSecureCommandInfo& command, const QString& menuName,
                                         const QString& secureSetting);
    // The view of any other item: its own word before each choice, nobody instead of the
    // administrator.
    static TSecureRightsView ItemView(const QString& captionShort, const QString& captionLong,
                                      const QString& secureSetting);
    // The view of a document template.
    static TSecureRightsView TemplateView(const QString& templateName, const QString& secureSetting);

    // The choice a display text opens on; for the account choice `accounts` gets the text's
    // entries (sorted as the list shows them), else it is emptied.
    static TSecureChoice ChoiceFromText(const QString& text, bool adminVisible, bool nobodyVisible,
                                        QStringList& accounts);
    // The chosen setting as display text: the word of the choice, or the accounts' comma text.
    static QString SettingOfChoice(TSecureChoice choice, const QStringList& accounts);

    // Where an entry goes in the sorted list (blind to case; equal entries after the last
    // equal one).
    static int SortedInsertIndex(const QStringList& accounts, const QString& entry);

    // The account chosen for the preselection (empty when adding). With Shift held the name is
    // typed: the preselection when unchanged, else the typed name, which must be known (raises
    // EZeError "Ungültiges Konto "<name>"." otherwise). Without Shift the gathered accounts are
    // offered: the chosen or typed entry on OK, the preselection on Cancel.
    QString SelectAccount(const QString& preselection, bool shiftHeld);

    // Whether the accounts were gathered already.
    bool AccountsGathered() const { return m_accounts.has_value(); }

    // OK is refused while the account choice is checked and no account is listed: tells the
    // user so over the owner (the dialog) and returns false.
    static bool CanClose(TSecureChoice choice, int accountCount, QWidget* owner);

private:
    const QStringList& accounts();

    AccountLister m_lister;
    AccountResolver m_resolver;
    std::optional<QStringList> m_accounts;
};

}  // namespace zv
