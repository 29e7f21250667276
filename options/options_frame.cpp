/*
 * Builds the options page from one constant table: each row becomes a button, a link label beside
 * it and a binding record that remembers which action the button stands for. The buttons do
 * nothing until ProtectActions has run; it finds each binding's action by object name and either
 * mirrors that action onto the button or locks the button. It may run repeatedly, because bind
 * drops the connections of the previous round first. The help labels do not depend on the
 * bindings: their links go to HelpAndSupportLinkClick, which separates help topics from other
 * addresses.
 */
#include "options/options_frame.h"

#include <QCommandLinkButton>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "forms/ze_action.h"
#include "foundation/addresses.h"
#include "foundation/exceptions.h"
#include "foundation/settings/configuration.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ze_error.h"
#include "options/options_main_window.h"

namespace zv {

ZV_RESTEXT(rsOptionsFrameHeader, "Optionen");
ZV_RESTEXT(rsOptionsFrameAdminLoginNote, "Als Programm-Administrator anmelden");
ZV_RESTEXT(rsOptionsFrameBadHelpLink, "\"%s\" ist kein gültiger Hilfe-Verweis.");

namespace {

const QString kHelpContextPrefix = QStringLiteral("helpcontext:");

// One row of the page. The member pointers let a table built without a frame name the public
// fields that create() fills.
struct TOptionButtonDef {
    QCommandLinkButton* TOptionsFrame::*button;
    QLabel* TOptionsFrame::*link;
    const char* buttonName;
    const char* linkName;
    const char* caption;  // empty: the action's
    const char* hint;
    int helpContext;
    const char* action;
    // Kept apart from helpContext because the two can differ: BtnOptAppl carries 205 itself while
    // its label links to topic 1100.
    int linkHelpContext;
};

// The order of the rows is the order in the grid. BtnAdminLogin must stay last, because create()
// gives its note to the last binding.
const TOptionButtonDef kOptionButtons[] = {
    {&TOptionsFrame::BtnChoiceLists, &TOptionsFrame::LinkLabelChoiceLists, "BtnChoiceLists", "LinkLabelChoiceLists",
     "Auswahl&listen...", "Projekte, Kategorien und andere Listen bearbeiten", 1904, "ActOptionsChoiceLists", 1904},
    {&TOptionsFrame::BtnOptAppl, &TOptionsFrame::LinkLabelOptAppl, "BtnOptAppl", "LinkLabelOptAppl", "Dokument&typ...",
     "Anwendungen und Befehle registrieren", 205, "ActOptionsApplication", 1100},
    {&TOptionsFrame::BtnAssist, &TOptionsFrame::LinkLabelAssist, "BtnAssist", "LinkLabelAssist", "A&ssistent...",
     "Den Einrichtungs-Assistenten starten", 11100, "ActOptionsAssist", 11100},
    {&TOptionsFrame::BrnPreferences, &TOptionsFrame::LinkLabelPreferences, "BrnPreferences", "LinkLabelPreferences",
     "&Einstellungen...", "Die Programmoptionen anpassen", 22, "ActAdminPreferences", 22},
    {&TOptionsFrame::BtnAdminLogin, &TOptionsFrame::LinkLabelAdminLogin, "BtnAdminLogin", "LinkLabelAdminLogin", "",
     "", 21, "ActAdminLogin", 21},
};

}  // namespace

QString HelpAndSupportLinksHtml(int helpContext, const QString& supportAddress)
{
    if (supportAddress.isEmpty())
        return SafeFormat(LoadResString(rsLocalHelpLink), {helpContext});
    // The address lands inside an href attribute, so it is escaped before it is inserted. Rich
    // text treats a line break as a space, hence the change to <br>.
    return SafeFormat(LoadResString(rsHelpAndSupportLinks), {helpContext, supportAddress.toHtmlEscaped()})
        .replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
}

TOptionsFrame::TOptionsFrame(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TOptionsFrame"));
    // A failure while building is reported here and the frame still comes into being; fields that
    // create() had not reached stay null.
    try {
        create();
    } catch (const std::exception&) {
        ShowCaughtException();
    }
}

TOptionsFrame::~TOptionsFrame() = default;

QString TOptionsFrame::SupportSearchAddress(const QString& searchPage, const QString& key, bool preferences)
{
    // The page is joined on outside the format string, so a percent sign in it is not taken for a
    // placeholder. With page P and key ActAdminLogin the result is
    // P?zeaction=ActAdminLogin#searchresult; with preferences set, the part after # becomes
    // Ansicht.
    QString address = searchPage + SafeFormat(QStringLiteral("?zeaction=%s#searchresult"), {key});
    if (preferences)
        address.replace(QStringLiteral("#searchresult"), QStringLiteral("#Ansicht"));
    return address;
}

void TOptionsFrame::create()
{
    auto* layout = new QVBoxLayout(this);
    GroupheaderOptions = new QLabel(LoadResString(rsOptionsFrameHeader), this);
    GroupheaderOptions->setObjectName(QStringLiteral("GroupheaderOptions"));
    layout->addWidget(GroupheaderOptions);
    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    layout->addWidget(separator);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    layout->addStretch(1);

    // Without a configuration the search page stays empty, and the labels then show the local help
    // link alone.
    const TConfiguration* config = Configuration();
    const QString searchPage = config ? config->MakerSupportSearchUrl : QString();
    int row = 0;
    for (const TOptionButtonDef& def : kOptionButtons) {
        auto* button = new QCommandLinkButton(this);
        button->setObjectName(QLatin1String(def.buttonName));
        button->setText(QString::fromUtf8(def.caption));
        button->setToolTip(QString::fromUtf8(def.hint));
        button->setProperty("helpContext", def.helpContext);
        auto* link = new QLabel(this);
        link->setObjectName(QLatin1String(def.linkName));
        link->setTextFormat(Qt::RichText);
        const bool preferences = qstrcmp(def.action, "ActAdminPreferences") == 0;
        link->setText(HelpAndSupportLinksHtml(
            def.linkHelpContext,
            searchPage.isEmpty() ? QString() : SupportSearchAddress(searchPage, QLatin1String(def.action), preferences)));
        // The handler raises EZeError for a malformed help link, and an exception must not travel
        // from a slot into Qt's event loop.
        connect(link, &QLabel::linkActivated, this, CaughtSlot(&TOptionsFrame::HelpAndSupportLinkClick));
        this->*def.button = button;
        this->*def.link = link;
        grid->addWidget(button, row, 0);
        grid->addWidget(link, row, 1);
        ++row;
        // The caption is kept so that bind can restore it after an action's text has replaced it.
        // It is empty for BtnAdminLogin, which takes its text from the action.
        m_bindings.append(TBinding{button, QLatin1String(def.action), QString::fromUtf8(def.caption), {}, {}});
    }
    BtnAdminLogin->setDescription(LoadResString(rsOptionsFrameAdminLoginNote));
    // bind overwrites the button's description, so the note is also stored in the binding, where
    // follow can fetch it when the action has no status tip.
    m_bindings.last().note = BtnAdminLogin->description();
    if (qobject_cast<QWidget*>(parent()))
        SetHeaderFont(GroupheaderOptions);
}

void TOptionsFrame::unbind(TBinding& binding)
{
    // Cutting the stored handles one by one removes exactly what bind made and leaves other
    // connections of the button and the action alone. A handle whose sender is already gone is
    // harmless.
    for (const QMetaObject::Connection& connection : binding.connections)
        disconnect(connection);
    binding.connections.clear();
}

void TOptionsFrame::bind(TBinding& binding, TZeAction* action)
{
    unbind(binding);
    QCommandLinkButton* button = binding.button;
    // A hidden action is treated like a missing one: the button goes back to its own caption, if
    // it has one, and is disabled with the lock note.
    if (!action || !action->isVisible()) {
        if (!binding.caption.isEmpty())
            button->setText(binding.caption);
        button->setVisible(true);
        button->setEnabled(false);
        button->setDescription(LoadResString(rsActionLockedByAdmin));
        return;
    }
    // An action without a hint of its own keeps the note the page gives the button.
    const QString note = binding.note;
    // The lambda outlives this call, so it copies the two pointers and the note instead of
    // referring to the binding.
    auto follow = [button, action, note] {
        button->setText(action->text());
        button->setEnabled(action->isEnabled());
        button->setDescription(action->statusTip().isEmpty() ? note : action->statusTip());
    };
    // The changed signal reports later changes only, so the present state is copied once by hand.
    follow();
    binding.connections << connect(action, &QAction::changed, button, follow);
    // With the action as context object, Qt ends the connection when the action is destroyed, and
    // a click cannot reach a dead action.
    binding.connections << connect(button, &QCommandLinkButton::clicked, action, [action] { action->Execute(); });
}

void TOptionsFrame::ProtectActions(const QList<TZeAction*>& actions)
{
    for (TBinding& binding : m_bindings) {
        TZeAction* found = nullptr;
        for (TZeAction* action : actions) {
            // Null entries are skipped, the comparison minds case, and the first match wins. If
            // none matches, found stays null and bind locks the button.
            if (action && action->objectName() == binding.actionName) {
                found = action;
                break;
            }
        }
        bind(binding, found);
    }
}

void TOptionsFrame::ProtectActions()
{
    // While no main window is installed this list is empty, so all buttons end up locked.
    ProtectActions(OptionsMainActions());
}

void TOptionsFrame::HelpAndSupportLinkClick(const QString& link)
{
    if (link.startsWith(kHelpContextPrefix, Qt::CaseInsensitive)) {
        bool ok = false;
        // The rest after the prefix must be a whole number: "helpcontext:1904" gives 1904, while
        // "helpcontext:" or "helpcontext:abc" clears ok and raises.
        const int context = link.mid(kHelpContextPrefix.size()).toInt(&ok);
        if (!ok)
            throw EZeError(SafeFormat(LoadResString(rsOptionsFrameBadHelpLink), {link}));
        ShowHelpContext(context);
        return;
    }
    OpenAddress(link);
}

}  // namespace zv
