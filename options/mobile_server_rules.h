#pragma once

// What the mobile service page decides without its widgets: the checks of its fields, their way
// into and out of the configuration's MobileServer values (which SaveLocalCfgToRegistry writes to
// the machine store), the pass phrase of the stored password, the port test, and the mobile
// service program behind a small interface.
//
// The stored password is enciphered by the text cipher under a pass phrase of its own: a GUID of
// 38 characters generated when a password is first saved (never on loading) and kept in admin.ini
// [Secure] "MobileServerKey", itself enciphered behind the cipher's marker, so that no user reads the password from the
// machine store and every computer of the installation shares the phrase with its service.
//
// Thread rule: main thread only.

#include <functional>
#include <memory>

#include <QString>

#include "foundation/res_text.h"

namespace zv {

class TConfiguration;

ZV_RESTEXT(rsMobileLabelUserName, "&Benutzername");
ZV_RESTEXT(rsMobileLabelPassword, "Pass&wort");
ZV_RESTEXT(rsMobileLabelPort, "Computer-&Port");
ZV_RESTEXT(rsMobileFieldMissing, "Machen Sie bitte Angaben im Eingabefeld \"%s\".");
ZV_RESTEXT(rsMobileKeyNoFile,
           "Der Schlüssel des Kennworts für die mobile App kann nicht gelesen werden: die Datei admin.ini ist nicht bekannt.");
ZV_RESTEXT(rsMobileCfgNotAssigned, "LoadMobileSettings, Cfg not assigned");
ZV_RESTEXT(rsMobileServiceNotAvailable,
           "Der Mobile-Dienst ist auf diesem System nicht verfügbar. Ein Administrator muss für den Zugriff "
           "mobiler Geräte den TCP-Port %d in der Firewall freigeben.");
ZV_RESTEXT(rsMobilePasswordUnreadable,
           "Das gespeicherte Kennwort für die mobile App kann nicht gelesen werden. Geben Sie es bitte neu ein "
           "und speichern Sie die Einstellungen.");
ZV_RESTEXT(rsMobileSettingsSaved, "Die Einstellungen wurden gespeichert.");
ZV_RESTEXT(rsMobilePortOutOfRange, "Im Eingabefeld \"%s\" ist nur eine Zahl von 1 bis 65535 möglich.");

inline constexpr char kMobileServerKeySection[] = "Secure";
inline constexpr char kMobileServerKeyName[] = "MobileServerKey";
// The Windows service name of the mobile service.
inline constexpr char kMobileServiceName[] = "ZevaraMobileService";

// The Windows service states the page tells apart.
inline constexpr int kMobileServiceNotInstalled = 0;
inline constexpr int kMobileServiceStopped = 1;
inline constexpr int kMobileServiceRunning = 4;
// The control code that makes a running service take over new settings.
inline constexpr int kMobileServiceReloadCode = 130;

// The page's fields as typed.
struct TMobileServerFields {
    bool AllowConnection = false;
    QString UserName;
    QString Password;
    QString Port;
    QString MaxListItemCount;
};

// The pass phrase of the stored password as the admin.ini file holds it, empty when it holds
// none; nothing is written. Raises as ReadOrCreateMobileServerPassPhrase.
QString ReadMobileServerPassPhrase(const QString& adminIniFileName);

// The pass phrase of the stored password, read from the admin.ini file, or generated and stored
// there when the file holds none (under the file's lock, so that of several writers one value
// stays). Raises EZeError rsMobileKeyNoFile for an empty name, naming the file when it cannot be written or the value deciphered.
QString ReadOrCreateMobileServerPassPhrase(const QString& adminIniFileName);

// The fields from the configuration; the password deciphered under the pass phrase as admin.ini
// holds it, nothing written. A password that cannot be read (no key, a damaged key or value, no
// admin.ini name) stays empty and unreadable gets the German notice saying so. The allow box is
// checked only when this computer allows connections.
TMobileServerFields LoadMobileServerFields(const TConfiguration& cfg, QString& unreadable);

// The port field as a number: the German conversion error for a text that is none,
// rsMobilePortOutOfRange naming the field for one outside 1 to 65535.
int MobilePortNumber(const QString& text);

// Raises EZeError rsMobileFieldMissing with the label's caption (without "&") for the first
// empty one of user name, password and port, then the errors of a port or count that is no
// valid number.
void CheckMobileServerFields(const TMobileServerFields& fields);

// Checks the fields, then puts them into the configuration: the password enciphered, port and
// count as numbers (a text that is none raises the German conversion error before anything is
// changed), the three filters true.
void StoreMobileServerFields(TConfiguration& cfg, const TMobileServerFields& fields, const QString& passPhrase);

// What the port test found.
enum class TMobilePortTest { Free, UsedByMobileService, Taken };

// Tries a TCP connection to "Localhost" on the port (errors count as no connection). A port
// that takes the connection is the mobile service's when the service runs and the port is its
// configured one.
TMobilePortTest TestMobilePort(int port, bool serviceRunning, int configuredPort);

// The mobile service program as the page drives it.
class IMobileService {
public:
    virtual ~IMobileService() = default;
    // One of the states above (kMobileServiceNotInstalled when the state cannot be read).
    virtual int State() = 0;
    // Each raises EZeError with a German message when it cannot be done.
    virtual void Install() = 0;
    virtual void Uninstall() = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual void SendControlCode(int code) = 0;
    // Lets the service's port through the firewall.
    virtual void AddFirewallRule() = 0;
    // Runs the management program of a centrally managed service.
    virtual void RunManagementProgram() = 0;
    // Shows the service's state in a message.
    virtual void ShowStatus() = 0;
};

// This system's service: there is none. The state is "not installed"; every command raises
// rsMobileServiceNotAvailable with the port an administrator must open, as configured at that
// moment. The firewall is never changed.
class TUnavailableMobileService : public IMobileService {
public:
    explicit TUnavailableMobileService(std::function<int()> port) : m_port(std::move(port)) {}
    int State() override;
    void Install() override;
    void Uninstall() override;
    void Start() override;
    void Stop() override;
    void SendControlCode(int code) override;
    void AddFirewallRule() override;
    void RunManagementProgram() override;
    // The service manager's own report of the service.
    void ShowStatus() override;

private:
    [[noreturn]] void refuse() const;
    std::function<int()> m_port;
};

// The service the page uses; port gives the configured port whenever it is needed.
std::unique_ptr<IMobileService> CreateMobileService(std::function<int()> port);

}  // namespace zv
