/*
 * Builds the options page for the mobile server, fills it from the configuration, saves it back
 * and controls the service behind it. Saving checks the typed fields, stores them and then brings
 * the service into the matching state. Service calls go through service(), which creates the
 * service object on first need, and configuration access in the methods goes through cfg(), which
 * raises an error when there is none. Waiting for the service runs nested event loops, so the
 * window keeps handling events meanwhile.
 */
#include "options/mobile_server_frame.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "forms/ze_action.h"
#include "foundation/addresses.h"
#include "foundation/exceptions.h"
#include "foundation/platform/accounts.h"
#include "foundation/settings/configuration.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/web_helpers.h"
#include "foundation/ze_error.h"
#include "options/options_frame.h"

namespace zv {

ZV_RESTEXT(rsMobileHeader, "Mobile Server");
ZV_RESTEXT(rsMobileConnectionHeader, "Verbindungs-Einstellungen");
ZV_RESTEXT(rsMobileAppHeader, "App-Einstellungen");
ZV_RESTEXT(rsMobileServiceActive, "Zugriff von der Zevara-App erlauben");
ZV_RESTEXT(rsMobileUserPasswordHint, "Diesen Benutzer und Passwort geben Sie auf in der mobilen App ein");
ZV_RESTEXT(rsMobileUserNameTextHint, "für App-Anmeldung");
ZV_RESTEXT(rsMobilePasswordTextHint, "Kennwort des Benutzers");
ZV_RESTEXT(rsMobilePortTextHint, "an diesem Rechner");
ZV_RESTEXT(rsMobilePortHint, "Einen freien Port, wie 211 oder 8080 eingeben");
ZV_RESTEXT(rsMobileMaxLabel, "Ma&ximal");
ZV_RESTEXT(rsMobileMaxLabel2, "Auswahllisten-Einträge übertragen");
ZV_RESTEXT(rsMobileMaxHint, "Mehr als ca. 100 verlangsamen den App-Zugriff");
ZV_RESTEXT(rsMobileZLib, "&Komprimieren");
ZV_RESTEXT(rsMobilePC1RSA, "&Verschlüsseln");
ZV_RESTEXT(rsMobileServiceInfo,
           "Server-Dienstprogramm vorhanden. Die mobilen Datenzugriffe werden zentral verwaltet.");
ZV_RESTEXT(rsMobileExecuteServiceUI, "Server verwalten");
ZV_RESTEXT(rsMobileTestPort, "&Testen");
ZV_RESTEXT(rsMobileTestPortHint, "Testen, ob der Port frei ist");
ZV_RESTEXT(rsMobileSaveSettings, "Einstellungen &speichern");
ZV_RESTEXT(rsMobileServiceState, "&Dienst-Steuerung");
ZV_RESTEXT(rsMobileMenuStart, "Dienst starten");
ZV_RESTEXT(rsMobileMenuStop, "Dienst beenden");
ZV_RESTEXT(rsMobileMenuInstall, "Dienst installieren");
ZV_RESTEXT(rsMobileMenuUninstall, "Dienst deinstallieren");
ZV_RESTEXT(rsMobileMenuFirewall, "Firewall-Regel hinzufügen");
ZV_RESTEXT(rsMobileOpenPattern, "%s öffnen");
ZV_RESTEXT(rsMobileLogFile, "Logdatei");
ZV_RESTEXT(rsMobileMenuHelp, "&Hilfe");
// The placeholders carry argument indexes, so this text and the one without support address can
// share one argument list; indexes 2 and 3 are not used by either.
ZV_RESTEXT(rsMobileHelpText,
           "Informationen zur Einrichtung finden Sie in der <a href=\"helpcontext:%0:d\">Hilfe</a> und auf den "
           "<a href=\"%1:s\">Support-Seiten</a>.<br>Dieser Computer \"%4:s\" hat die (lokale) IP \"%5:s\".");
// The help text while no support address is set.
ZV_RESTEXT(rsMobileHelpTextNoSupport,
           "Informationen zur Einrichtung finden Sie in der <a href=\"helpcontext:%0:d\">Hilfe</a>."
           "<br>Dieser Computer \"%4:s\" hat die (lokale) IP \"%5:s\".");
ZV_RESTEXT(rsMobileError, "Fehler");
ZV_RESTEXT(rsMobileCancel, "Abbrechen");
ZV_RESTEXT(rsMobilePortFree, "%s ist frei");
ZV_RESTEXT(rsMobilePortUsedByService, "Dieser Port wird derzeit vom Mobile-Dienst verwendet.");
ZV_RESTEXT(rsMobilePortTaken, "%s wird bereits verwendet");
ZV_RESTEXT(rsMobilePortWord, "Port ");
ZV_RESTEXT(rsMobileUninstallHint,
           "Wenn Sie die Verbindungsmöglichkeit dauerhaft deaktivieren möchten, dann können Sie das Dienstprogramm "
           "deinstallieren. Klicken Sie dazu auf den Pfeil des Mausschalters \"Dienst-Steuerung\".");
ZV_RESTEXT(rsMobileWindowsService, "Windows Dienst");
ZV_RESTEXT(rsMobileWaitStop, "Dienst \"%s\" beenden");
ZV_RESTEXT(rsMobileWaitStart, "Dienst \"%s\" starten");

namespace {

constexpr int kHelpMobileActive = 15210;
constexpr int kHelpMobileSetup = 15200;
constexpr int kHelpMobilePortTest = 15212;
constexpr int kHelpMobileSave = 15214;
constexpr int kHelpMobileService = 15215;
// Serves both as the range of the progress bar and as the bound of the waiting loop, where the
// readings lie about one second apart.
constexpr int kMaxWaitReadings = 30;
// Looked up in the folder of the running application; the button that manages the server is shown
// only if it is there.
const char kServiceUIProgram[] = "IxaServiceUI.exe";
const char kLogFileName[] = "mobileserver.log";

QString supportAddress(const TConfiguration& cfg)
{
    return cfg.MakerSupportSearchUrl;
}

}  // namespace

// Both pointers may be null: the configuration then comes from Configuration() and the service is
// created when first used. One of the two configurations must exist, because the settings are
// loaded at the end and cfg() raises EZeError otherwise.
TMobileServerFrame::TMobileServerFrame(QWidget* parent, TConfiguration* cfg, std::unique_ptr<IMobileService> mobileService)
    : QWidget(parent), m_cfg(cfg), m_service(std::move(mobileService))
{
    setObjectName(QStringLiteral("TMobileServerFrame"));
    auto* layout = new QVBoxLayout(this);

    auto* header = new QLabel(LoadResString(rsMobileHeader), this);
    layout->addWidget(header);

    CBMobileServiceActive = new QCheckBox(LoadResString(rsMobileServiceActive), this);
    CBMobileServiceActive->setObjectName(QStringLiteral("CBMobileServiceActive"));
    CBMobileServiceActive->setProperty("helpContext", kHelpMobileActive);
    layout->addWidget(CBMobileServiceActive);
    LabelServiceInfo = new QLabel(LoadResString(rsMobileServiceInfo), this);
    LabelServiceInfo->setWordWrap(true);
    layout->addWidget(LabelServiceInfo);

    LinkLabelHelp = new QLabel(this);
    LinkLabelHelp->setObjectName(QStringLiteral("LinkLabelHelp"));
    LinkLabelHelp->setTextFormat(Qt::RichText);
    LinkLabelHelp->setWordWrap(true);
    // The label does not open links by itself, so a click arrives here as a signal and
    // "helpcontext:" links can be handled too.
    connect(LinkLabelHelp, &QLabel::linkActivated, this, CaughtSlot(&TMobileServerFrame::LinkLabelLinkClick));
    BtnExecuteServiceUI = new QPushButton(LoadResString(rsMobileExecuteServiceUI), this);
    auto* helpRow = new QHBoxLayout;
    helpRow->addWidget(BtnExecuteServiceUI);
    helpRow->addWidget(LinkLabelHelp, 1);
    layout->addLayout(helpRow);

    // The connection and app fields share this panel so that one call hides them all. The save
    // button stays outside it, since switching the access off must still be saved.
    PanelOptions = new QWidget(this);
    PanelOptions->setObjectName(QStringLiteral("PanelOptions"));
    auto* panel = new QVBoxLayout(PanelOptions);
    panel->setContentsMargins(0, 0, 0, 0);
    auto* connection = new QLabel(LoadResString(rsMobileConnectionHeader), PanelOptions);
    panel->addWidget(connection);
    auto* form = new QFormLayout;
    const QString userHint = LoadResString(rsMobileUserPasswordHint);
    // The label and edit are passed as references to pointers, so the lambda fills the frame's
    // members. The buddy lets a shortcut in the caption move the focus to the edit.
    auto addField = [&](QLabel*& label, const ResText& caption, QLineEdit*& edit, const char* name) {
        edit = new QLineEdit(PanelOptions);
        edit->setObjectName(QLatin1String(name));
        label = new QLabel(LoadResString(caption), PanelOptions);
        label->setBuddy(edit);
        form->addRow(label, edit);
    };
    addField(LabelUserName, rsMobileLabelUserName, EditUserName, "EditUserName");
    EditUserName->setPlaceholderText(LoadResString(rsMobileUserNameTextHint));
    EditUserName->setToolTip(userHint);
    addField(LabelPassword, rsMobileLabelPassword, EditPassword, "EditPassword");
    EditPassword->setEchoMode(QLineEdit::Password);
    EditPassword->setPlaceholderText(LoadResString(rsMobilePasswordTextHint));
    EditPassword->setToolTip(userHint);
    addField(LabelPort, rsMobileLabelPort, EditPort, "EditPort");
    // The validator restrains typing only. An empty field can still be read by fields(), so the
    // values are checked again before saving.
    EditPort->setValidator(new QIntValidator(1, 65535, EditPort));
    EditPort->setPlaceholderText(LoadResString(rsMobilePortTextHint));
    EditPort->setToolTip(LoadResString(rsMobilePortHint));
    BtnTestPort = new QPushButton(LoadResString(rsMobileTestPort), PanelOptions);
    BtnTestPort->setToolTip(LoadResString(rsMobileTestPortHint));
    form->addRow(QString(), BtnTestPort);
    panel->addLayout(form);

    auto* appHeader = new QLabel(LoadResString(rsMobileAppHeader), PanelOptions);
    panel->addWidget(appHeader);
    auto* countRow = new QHBoxLayout;
    auto* maxLabel = new QLabel(LoadResString(rsMobileMaxLabel), PanelOptions);
    EditMaxListItemCount = new QLineEdit(PanelOptions);
    EditMaxListItemCount->setObjectName(QStringLiteral("EditMaxListItemCount"));
    // Zero is an accepted entry here, unlike in the port field.
    EditMaxListItemCount->setValidator(new QIntValidator(0, 1000000, EditMaxListItemCount));
    maxLabel->setBuddy(EditMaxListItemCount);
    auto* maxLabel2 = new QLabel(LoadResString(rsMobileMaxLabel2), PanelOptions);
    for (QLabel* label : {maxLabel, maxLabel2})
        label->setToolTip(LoadResString(rsMobileMaxHint));
    countRow->addWidget(maxLabel);
    countRow->addWidget(EditMaxListItemCount);
    countRow->addWidget(maxLabel2, 1);
    panel->addLayout(countRow);
    CBFilterZLib = new QCheckBox(LoadResString(rsMobileZLib), PanelOptions);
    CBFilterPC1RSA = new QCheckBox(LoadResString(rsMobilePC1RSA), PanelOptions);
    // An explicitly hidden child stays hidden when its parent is shown, so making PanelOptions
    // visible does not bring these two boxes back.
    CBFilterZLib->hide();
    CBFilterPC1RSA->hide();
    layout->addWidget(PanelOptions);

    auto* buttons = new QHBoxLayout;
    BtnSaveSettings = new QPushButton(LoadResString(rsMobileSaveSettings), this);
    BtnSaveSettings->setProperty("helpContext", kHelpMobileSave);
    BtnShowServiceState = new QToolButton(this);
    BtnShowServiceState->setText(LoadResString(rsMobileServiceState));
    BtnShowServiceState->setProperty("helpContext", kHelpMobileService);
    // The button has two parts: its face emits clicked and shows the service status, and its arrow
    // opens the menu.
    BtnShowServiceState->setPopupMode(QToolButton::MenuButtonPopup);
    PopupMenuService = new QMenu(BtnShowServiceState);
    MenuStart = PopupMenuService->addAction(LoadResString(rsMobileMenuStart));
    MenuStop = PopupMenuService->addAction(LoadResString(rsMobileMenuStop));
    MenuInstall = PopupMenuService->addAction(LoadResString(rsMobileMenuInstall));
    MenuUninstall = PopupMenuService->addAction(LoadResString(rsMobileMenuUninstall));
    MenuFirewall = PopupMenuService->addAction(LoadResString(rsMobileMenuFirewall));
    MenuLogFile = PopupMenuService->addAction(SafeFormat(LoadResString(rsMobileOpenPattern), {LoadResString(rsMobileLogFile)}));
    MenuHelp = PopupMenuService->addAction(LoadResString(rsMobileMenuHelp));
    BtnShowServiceState->setMenu(PopupMenuService);
    buttons->addWidget(BtnSaveSettings);
    buttons->addWidget(BtnShowServiceState);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    LinkLabelServiceError = new QLabel(this);
    LinkLabelServiceError->setObjectName(QStringLiteral("LinkLabelServiceError"));
    LinkLabelServiceError->setTextFormat(Qt::RichText);
    LinkLabelServiceError->setWordWrap(true);
    connect(LinkLabelServiceError, &QLabel::linkActivated, this, CaughtSlot(&TMobileServerFrame::LinkLabelLinkClick));
    layout->addWidget(LinkLabelServiceError);
    layout->addStretch(1);

    // Keeps the panel in step with the box on each change. A load that leaves the box unchanged
    // emits nothing, so LoadMobileSettings sets the visibility itself.
    connect(CBMobileServiceActive, &QCheckBox::toggled, PanelOptions, &QWidget::setVisible);
    connect(BtnSaveSettings, &QPushButton::clicked, this, CaughtSlot([this] { BtnSaveSettingsClick(); }));
    connect(BtnTestPort, &QPushButton::clicked, this, CaughtSlot([this] { BtnTestPortClick(); }));
    connect(BtnShowServiceState, &QToolButton::clicked, this, CaughtSlot([this] { ShowServiceStatus(); }));
    // The entries are enabled just before the menu opens, so they follow the service state of that
    // moment and not the one at construction.
    connect(PopupMenuService, &QMenu::aboutToShow, this, CaughtSlot([this] { PopupMenuServicePopup(); }));
    // The lambda passes the wait flag itself. The signal's own argument is the checked state,
    // false for a plain action, and would turn the waiting off if it were handed on.
    connect(MenuStart, &QAction::triggered, this, CaughtSlot([this] { StartMobileService(true); }));
    connect(MenuStop, &QAction::triggered, this, CaughtSlot([this] { StopMobileService(true); }));
    connect(MenuInstall, &QAction::triggered, this, CaughtSlot([this] { InstallService(); }));
    connect(MenuUninstall, &QAction::triggered, this, CaughtSlot([this] { service().Uninstall(); }));
    connect(MenuFirewall, &QAction::triggered, this, CaughtSlot([this] { service().AddFirewallRule(); }));
    // The files are looked up again at the click, so one that has vanished since the menu opened
    // is not tried. If both places hold a log, both are opened.
    connect(MenuLogFile, &QAction::triggered, this, CaughtSlot([this] {
                for (const QString& file : existingLogFiles())
                    OpenAddress(file);
            }));
    connect(MenuHelp, &QAction::triggered, this, CaughtSlot([] { ShowHelpContext(kHelpMobileService); }));
    connect(BtnExecuteServiceUI, &QPushButton::clicked, this, CaughtSlot([this] { service().RunManagementProgram(); }));

    // Without a parent the cast gives null and the headers keep the plain font.
    if (qobject_cast<QWidget*>(parent)) {
        for (QLabel* label : {header, connection, appHeader})
            SetHeaderFont(label);
    }
    // Saving is allowed until ProtectActions says otherwise.
    FActHiddenFileMobileServerVisible = true;
    LinkLabelServiceError->hide();

    // Reads the pointer directly instead of through cfg(), so the help text is merely left out
    // when no configuration exists.
    const TConfiguration* config = m_cfg ? m_cfg : Configuration();
    if (config) {
        const QString machine = GetWinComputerName();
        const QString support = supportAddress(*config);
        // The label shows rich text, so the inserted names are escaped; a "&" or "<" in them would
        // otherwise be read as markup.
        LinkLabelHelp->setText(SafeFormat(LoadResString(support.isEmpty() ? rsMobileHelpTextNoSupport : rsMobileHelpText),
                                          {kHelpMobileSetup, support.toHtmlEscaped(), QString(), QString(),
                                           machine.toHtmlEscaped(), GetLocalIPAddresses(true).toHtmlEscaped()}));
    }
    // Must come last: it needs all the widgets and may show LinkLabelServiceError, which the
    // hide() above would otherwise remove again.
    LoadMobileSettings();
}

TMobileServerFrame::~TMobileServerFrame() = default;

// The frame's own configuration wins over the global one. The result is looked up on each call,
// and callers need no null check.
TConfiguration& TMobileServerFrame::cfg() const
{
    TConfiguration* config = m_cfg ? m_cfg : Configuration();
    if (!config)
        throw EZeError(LoadResString(rsMobileCfgNotAssigned));
    return *config;
}

IMobileService& TMobileServerFrame::service()
{
    // The port is passed as a function, not as a number, so a port saved later is seen whenever
    // the service asks for it. The function uses this frame, so it must not be called after the
    // frame is gone.
    if (!m_service)
        m_service = CreateMobileService([this] { return cfg().MobilePort; });
    return *m_service;
}

QString TMobileServerFrame::passPhrase() const
{
    return ReadOrCreateMobileServerPassPhrase(cfg().CurrAdminIniFileName);
}

void TMobileServerFrame::ProtectActions(bool actHiddenFileMobileServerVisible)
{
    // Only remembers the right and changes no control; SaveMobileSettings enforces it.
    FActHiddenFileMobileServerVisible = actHiddenFileMobileServerVisible;
}

void TMobileServerFrame::LoadMobileSettings()
{
    const TConfiguration& config = cfg();
    // With a central server the box for allowing access gives way to the notice. The fields are
    // still loaded in either mode.
    const bool central = config.MobileConnectionMode() == mcmServer;
    CBMobileServiceActive->setVisible(!central);
    LabelServiceInfo->setVisible(central);
    BtnExecuteServiceUI->setVisible(
        central && QFileInfo::exists(QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(kServiceUIProgram))));
    // A password that cannot be read leaves the field empty with a notice, so that the user can
    // type a new one and save it.
    QString unreadable;
    // The second argument receives the notice about an unreadable password; empty means there is
    // none. The remaining fields are filled in both cases.
    const TMobileServerFields loaded = LoadMobileServerFields(config, unreadable);
    if (!unreadable.isEmpty()) {
        LinkLabelServiceError->setText(unreadable.toHtmlEscaped());
        LinkLabelServiceError->show();
    }
    CBMobileServiceActive->setChecked(loaded.AllowConnection);
    // Needed besides the toggled connection: a new box is unticked, so loading "not allowed"
    // changes nothing, emits no signal and would leave the panel visible.
    PanelOptions->setVisible(loaded.AllowConnection);
    EditUserName->setText(loaded.UserName);
    EditPassword->setText(loaded.Password);
    EditPort->setText(loaded.Port);
    CBFilterZLib->setChecked(config.MobileZLib);
    // One box stands for two settings and is ticked only if both are on.
    CBFilterPC1RSA->setChecked(config.MobilePC1 && config.MobileRSA);
    EditMaxListItemCount->setText(loaded.MaxListItemCount);
}

// Collects the texts as typed, without trimming or converting them; SaveMobileSettings passes them
// to the check before anything is stored.
TMobileServerFields TMobileServerFrame::fields() const
{
    TMobileServerFields typed;
    typed.AllowConnection = CBMobileServiceActive->isChecked();
    typed.UserName = EditUserName->text();
    typed.Password = EditPassword->text();
    typed.Port = EditPort->text();
    typed.MaxListItemCount = EditMaxListItemCount->text();
    return typed;
}

// The order matters: the administrator's lock comes first, then the check of the fields, and only
// then is the configuration changed and written. An error from either of the first two leaves the
// configuration as it was.
void TMobileServerFrame::SaveMobileSettings()
{
    if (!FActHiddenFileMobileServerVisible)
        throw EZeError(LoadResString(rsActionLockedByAdmin));
    const TMobileServerFields typed = fields();
    // Gives no result to test, so it can stop the saving only by raising an error.
    CheckMobileServerFields(typed);
    TConfiguration& config = cfg();
    StoreMobileServerFields(config, typed, passPhrase());
    config.SaveLocalCfgToRegistry();
}

void TMobileServerFrame::BtnSaveSettingsClick()
{
    // Stands outside the try block, so that a failed save is not reported with the addition that
    // the settings were saved.
    SaveMobileSettings();
    try {
        bringServiceInLine();
    } catch (const EZeError& e) {
        // The settings are in the machine store already; the message says so.
        throw EZeError(e.message() + QLatin1Char(' ') + LoadResString(rsMobileSettingsSaved));
    }
}

// Matches the service to the ticked or unticked box. If access is allowed, a missing service is
// installed and a stopped one started, while a running one just reloads. If it is not allowed, a
// running service reloads and is then stopped, and one that is stopped or not installed is left
// alone.
void TMobileServerFrame::bringServiceInLine()
{
    const bool allowed = CBMobileServiceActive->isChecked();
    if (allowed) {
        // A firewall rule that cannot be added does not stop the saving; the installation's
        // message names the port then.
        try {
            service().AddFirewallRule();
        } catch (const EZeError&) {
        }
    }
    // Read once and reused by the branches below; only an installation makes a second reading
    // necessary.
    int state = service().State();
    if (state == kMobileServiceRunning) {
        try {
            service().SendControlCode(kMobileServiceReloadCode);
        } catch (const EZeError& e) {
            // A failed reload is shown at once and does not end the method, so a service that is
            // no longer allowed is still stopped afterwards.
            ShowErrorMessage(e.message());
        }
    }
    if (allowed) {
        if (state == kMobileServiceNotInstalled) {
            InstallService();
            // Gives the new service a second before its state is read again, while the local event
            // loop keeps the window responsive.
            QEventLoop wait;
            QTimer::singleShot(1000, &wait, &QEventLoop::quit);
            wait.exec();
            state = service().State();
        }
        // Serves both a service found stopped and one just installed. In any other state after the
        // installation no start is tried.
        if (state == kMobileServiceStopped)
            StartMobileService(true);
    } else if (state == kMobileServiceRunning) {
        StopMobileService(true);
        if (TConfiguration::CurrUsingGermanResources())
            MessageDlgTitled(this, LoadResString(rsMobileWindowsService), LoadResString(rsMobileUninstallHint),
                             TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp},
                             kHelpMobileService);
    }
}

// Errors pass to the caller; during saving, BtnSaveSettingsClick adds that the settings are stored
// already.
void TMobileServerFrame::InstallService()
{
    service().Install();
}

void TMobileServerFrame::StartMobileService(bool wait)
{
    runServiceCommand(&IMobileService::Start, kMobileServiceRunning, wait);
}

void TMobileServerFrame::StopMobileService(bool wait)
{
    runServiceCommand(&IMobileService::Stop, kMobileServiceStopped, wait);
}

// Start and stop share this path through a pointer to the member function, so both report errors
// alike. An EZeError ends up in the label and is not passed on, so callers carry on after a failed
// command. Other exceptions do pass.
void TMobileServerFrame::runServiceCommand(void (IMobileService::*command)(), int targetState, bool wait)
{
    try {
        (service().*command)();
    } catch (const EZeError& e) {
        showServiceError(e.message());
        return;
    }
    // A command that went through clears the message of an earlier failure.
    LinkLabelServiceError->hide();
    if (wait)
        WaitForServiceState(targetState);
}

void TMobileServerFrame::showServiceError(const QString& message)
{
    // Only the message is escaped, since it is plain text; the links are markup already and must
    // stay as they are.
    LinkLabelServiceError->setText(
        LoadResString(rsMobileError) + QStringLiteral(": ") + message.toHtmlEscaped() + QStringLiteral("<br>") +
        HelpAndSupportLinksHtml(kHelpMobileSetup, supportAddress(cfg())));
    LinkLabelServiceError->show();
}

// Returns true once the service reports the state, and false when the user cancels or the readings
// run out. Cancelling ends only the waiting and does not take the command back.
bool TMobileServerFrame::WaitForServiceState(int state)
{
    // Saves the dialog and the first pause when the service is there already.
    if (service().State() == state)
        return true;
    const QString name = QString::fromLatin1(kMobileServiceName);
    const QString title = state == kMobileServiceStopped   ? SafeFormat(LoadResString(rsMobileWaitStop), {name})
                          : state == kMobileServiceRunning ? SafeFormat(LoadResString(rsMobileWaitStart), {name})
                                                           : LoadResString(rsMobileWindowsService);
    QProgressDialog progress(title, LoadResString(rsMobileCancel), 0, kMaxWaitReadings, this);
    progress.setWindowTitle(title);
    // Without this the dialog would appear only after Qt's default delay of some seconds.
    progress.setMinimumDuration(0);
    // Runs from 0 to 30, so there are at most 31 pauses of about a second each, with one reading
    // after each of them.
    for (int reading = 0; reading <= kMaxWaitReadings; ++reading) {
        QEventLoop pause;
        QTimer::singleShot(1000, &pause, &QEventLoop::quit);
        // Cancelling ends the pause at once instead of after the rest of the second. The
        // connection goes away with the local loop, so none pile up over the passes.
        connect(&progress, &QProgressDialog::canceled, &pause, &QEventLoop::quit);
        pause.exec();
        // Checked before the state, so a cancel gives false even if the service has just arrived.
        if (progress.wasCanceled())
            return false;
        if (service().State() == state)
            return true;
        // The last pass would give 31, so the value is held at the end of the range.
        progress.setValue(std::min(reading + 1, kMaxWaitReadings));
    }
    return false;
}

void TMobileServerFrame::ShowServiceStatus()
{
    service().ShowStatus();
}

// Looks in the common folder first and then in its "Logs" subfolder, and returns the files in that
// order. The names are appended directly, so the common path must end with a slash.
QStringList TMobileServerFrame::existingLogFiles() const
{
    QStringList files;
    const QString common = cfg().CommonFilesPath;
    // An empty path would turn the candidates into names relative to the working folder.
    if (common.isEmpty())
        return files;
    for (const QString& candidate : {common + QLatin1String(kLogFileName),
                                     common + QStringLiteral("Logs/") + QLatin1String(kLogFileName)}) {
        if (QFileInfo::exists(candidate))
            files << candidate;
    }
    return files;
}

// In a state other than not installed, stopped or running, the entries for installing,
// uninstalling, starting and stopping are all disabled. A running service must be stopped before
// it can be uninstalled.
void TMobileServerFrame::PopupMenuServicePopup()
{
    const int state = service().State();
    MenuInstall->setEnabled(state == kMobileServiceNotInstalled);
    MenuUninstall->setEnabled(state == kMobileServiceStopped);
    MenuStart->setEnabled(state == kMobileServiceStopped);
    MenuStop->setEnabled(state == kMobileServiceRunning);
    // Asks for both the saved setting and the box: a tick not yet saved is not enough, and neither
    // is a saved permission whose box has just been cleared.
    MenuFirewall->setEnabled(cfg().MobileAllowConnection && CBMobileServiceActive->isChecked());
    MenuLogFile->setEnabled(!existingLogFiles().isEmpty());
}

void TMobileServerFrame::BtnTestPortClick()
{
    // Tests the port as typed, before any saving, so it can differ from the configured one.
    const int port = MobilePortNumber(EditPort->text());
    const QString portText = LoadResString(rsMobilePortWord) + QString::number(port);
    const TConfiguration& config = cfg();
    const bool running = service().State() == kMobileServiceRunning;
    const TMsgDlgButtons buttons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp};
    // The running state and the saved port go along so that a port held by the mobile service
    // itself can be told from one taken by another program; only the latter gives a warning.
    switch (TestMobilePort(port, running, config.MobilePort)) {
    case TMobilePortTest::Free:
        MessageDlgTitled(this, QStringLiteral("OK"), SafeFormat(LoadResString(rsMobilePortFree), {portText}),
                         TMsgDlgType::mtInformation, buttons, kHelpMobilePortTest);
        break;
    case TMobilePortTest::UsedByMobileService:
        MessageDlgTitled(this, QStringLiteral("OK"), LoadResString(rsMobilePortUsedByService),
                         TMsgDlgType::mtInformation, buttons, kHelpMobilePortTest);
        break;
    case TMobilePortTest::Taken:
        MessageDlgTitled(this, QStringLiteral("Port"), SafeFormat(LoadResString(rsMobilePortTaken), {portText}),
                         TMsgDlgType::mtWarning, buttons, kHelpMobilePortTest);
        break;
    }
}

// Serves the links of both labels. The help link of the upper one, for example, arrives as
// "helpcontext:15200".
void TMobileServerFrame::LinkLabelLinkClick(const QString& link)
{
    ActivateDialogLink(link);
}

}  // namespace zv
