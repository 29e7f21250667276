#pragma once

// The "Mobile Server" page of the main window's backstage view: the settings the mobile service
// reads from the machine store, and the commands that drive the service. The decisions lie in
// mobile_server_rules.h; this frame holds the controls and wires them.
//
// Thread rule: main thread only.

#include <memory>

#include <QWidget>

#include "options/mobile_server_rules.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace zv {

class TConfiguration;

class TMobileServerFrame : public QWidget {
    Q_OBJECT
public:
    // cfg: the configuration the page edits (the run's when null); service: the service program
    // (this system's when null).
    explicit TMobileServerFrame(QWidget* parent = nullptr, TConfiguration* cfg = nullptr,
                                std::unique_ptr<IMobileService> service = {});
    ~TMobileServerFrame() override;

    // Whether the current user may change the service settings.
    void ProtectActions(bool actHiddenFileMobileServerVisible);
    bool ActHiddenFileMobileServerVisible() const { return FActHiddenFileMobileServerVisible; }

    // Fills the controls from the configuration; raises EZeError without one.
    void LoadMobileSettings();
    // Checks and stores the fields into the configuration and writes it to the machine store.
    void SaveMobileSettings();
    // "Einstellungen speichern": saves, then brings the service in line.
    void BtnSaveSettingsClick();
    // "Testen": reports whether the port is free.
    void BtnTestPortClick();
    // Enables the service menu's commands by the service state.
    void PopupMenuServicePopup();
    // A link of the help text or of the error label.
    static void LinkLabelLinkClick(const QString& link);

    QCheckBox* CBMobileServiceActive = nullptr;
    QCheckBox* CBFilterZLib = nullptr;
    QCheckBox* CBFilterPC1RSA = nullptr;
    QWidget* PanelOptions = nullptr;
    QLabel* LabelServiceInfo = nullptr;
    QPushButton* BtnExecuteServiceUI = nullptr;
    QLabel* LinkLabelHelp = nullptr;
    QLabel* LabelUserName = nullptr;
    QLineEdit* EditUserName = nullptr;
    QLabel* LabelPassword = nullptr;
    QLineEdit* EditPassword = nullptr;
    QLabel* LabelPort = nullptr;
    QLineEdit* EditPort = nullptr;
    QLineEdit* EditMaxListItemCount = nullptr;
    QPushButton* BtnTestPort = nullptr;
    QPushButton* BtnSaveSettings = nullptr;
    QToolButton* BtnShowServiceState = nullptr;
    QMenu* PopupMenuService = nullptr;
    QLabel* LinkLabelServiceError = nullptr;

    QAction* MenuStart = nullptr;
    QAction* MenuStop = nullptr;
    QAction* MenuInstall = nullptr;
    QAction* MenuUninstall = nullptr;
    QAction* MenuFirewall = nullptr;
    QAction* MenuLogFile = nullptr;
    QAction* MenuHelp = nullptr;

private:
    TConfiguration& cfg() const;
    IMobileService& service();
    TMobileServerFields fields() const;
    QString passPhrase() const;
    // Runs a start or stop command; a failure is shown in the error label. With wait, waits for
    // the state the command leads to.
    void StartMobileService(bool wait);
    void StopMobileService(bool wait);
    // After saving: the firewall rule, the new settings to a running service, and the service
    // installed, started or stopped as the allow box asks.
    void bringServiceInLine();
    void runServiceCommand(void (IMobileService::*command)(), int targetState, bool wait);
    void showServiceError(const QString& message);
    // Waits, with a progress window that can be cancelled, for the state; reads it once a second
    // and gives up after the 31st reading. Returns whether the state was reached.
    bool WaitForServiceState(int state);
    void InstallService();
    void ShowServiceStatus();
    QStringList existingLogFiles() const;

    TConfiguration* m_cfg = nullptr;
    std::unique_ptr<IMobileService> m_service;
    bool FActHiddenFileMobileServerVisible = true;
};

}  // namespace zv
