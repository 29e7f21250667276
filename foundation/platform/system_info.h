#pragma once

#include <functional>
#include <memory>

#include <QDBusConnection>
#include <QString>

namespace zv {

// ---------------------------------------------------------------- system information

// The kernel version "major.minor.patch"; with the service pack, followed by a blank and the
// distribution's name, the whole trimmed.
QString GetWindowsVersionText(bool withServicePack);

// Always false: this system is never that one.
bool IsWindowsXP();

// True when the machine's native architecture is x64 or Itanium.
bool IsWindows64();

// "<type><suffix>, <n> Prozessor(en)", for example "X8664 x64, 8 Prozessor(en)".
QString GetProcessorText();

// The same from the processor type and architecture numbers and the count.
QString ProcessorText(int processorType, int architecture, int processorCount);

// The process's resident memory in bytes, the low 32 bits; 0 when it cannot be read.
quint32 GetProcessWorkingSet();

// Always true: the widgets draw with the current toolkit.
bool IsComCtl6();

// ---------------------------------------------------------------- event log

// Event types of ReportToEventLog.
inline constexpr int EVENTLOG_ERROR_TYPE = 1;
inline constexpr int EVENTLOG_WARNING_TYPE = 2;
inline constexpr int EVENTLOG_INFORMATION_TYPE = 4;
inline constexpr int EVENTLOG_AUDIT_SUCCESS = 8;
inline constexpr int EVENTLOG_AUDIT_FAILURE = 16;

// Writes one line to the system log (syslog) under the source name of the process's first
// report, at the priority of the event type. Failures are ignored.
void ReportToEventLog(const QString& sourceName, const QString& text, int eventType,
                      int category, int eventId);

// ---------------------------------------------------------------- services

// State numbers of services.
inline constexpr int SERVICE_STOPPED = 1;
inline constexpr int SERVICE_START_PENDING = 2;
inline constexpr int SERVICE_STOP_PENDING = 3;
inline constexpr int SERVICE_RUNNING = 4;

// Control codes of ControlServiceState (128 starts the service).
inline constexpr int SERVICE_CONTROL_STOP = 1;
inline constexpr int SERVICE_CONTROL_PAUSE = 2;
inline constexpr int SERVICE_CONTROL_CONTINUE = 3;
inline constexpr int SERVICE_CONTROL_INTERROGATE = 4;
inline constexpr int SERVICE_CONTROL_START = 128;

// Error numbers of the service routines.
inline constexpr int ERROR_ACCESS_DENIED = 5;
inline constexpr int ERROR_INVALID_PARAMETER = 87;
inline constexpr int ERROR_INVALID_SERVICE_CONTROL = 1052;
inline constexpr int ERROR_SERVICE_ALREADY_RUNNING = 1056;
inline constexpr int ERROR_SERVICE_DISABLED = 1058;
inline constexpr int ERROR_SERVICE_DOES_NOT_EXIST = 1060;
inline constexpr int ERROR_SERVICE_NOT_ACTIVE = 1062;
inline constexpr int ERROR_GEN_FAILURE = 31;

// The service manager the service routines talk to: systemd over the system bus, or a double
// in tests. Requests never ask for interactive authorisation.
class IServiceManager {
public:
    virtual ~IServiceManager() = default;
    // Whether the manager can be reached.
    virtual bool connect() = 0;
    // systemd's ActiveState of the unit ("active", "inactive", ...), or empty with *error set
    // (1060 for a unit that does not exist).
    virtual QString activeState(const QString& unit, int* error) = 0;
    // Starts or stops the unit; 0, or the error number (5 when refused).
    virtual int start(const QString& unit) = 0;
    virtual int stop(const QString& unit) = 0;
};

// The service manager of systemd on a bus (the system bus when none is installed).
std::unique_ptr<IServiceManager> CreateSystemdServiceManager(const QDBusConnection& bus);

// Installs the service manager and returns the previous one; null restores systemd.
std::unique_ptr<IServiceManager> InstallServiceManager(std::unique_ptr<IServiceManager> manager);

// The text of an error number of the service routines ("Fehlercode: <n>" for others).
QString ServiceErrorCodeText(int code);

// The text of the last error of the service routines on this thread.
QString ServiceErrorText();

// The state text of a state number ("Status <n>" for others); inMessage gives the form used
// inside ShowServiceStatus's sentence.
QString ServiceStateText(int state, bool inMessage);

// Whether the service manager of the computer (empty: this one) can be reached; on failure
// with showError the message "Keine Verbindung zum ServiceManager auf "%s"." with the error.
// Only this computer's manager is reachable.
bool OpenServiceManager(const QString& computer, int accessRights, bool showError);

// The current state of a service (systemd unit; ".service" is added to a bare name): inactive
// or failed 1, activating 2, deactivating 3, active or reloading 4. 0 with
// "Fehler beim Abfragen des Dienststatus: " and the error when it does not exist; 0 and an
// empty text when the manager cannot be reached.
int GetServiceStateText(const QString& computer, const QString& serviceName, QString& text);

// Shows the service's state in an information dialog and returns it.
int ShowServiceStatus(const QString& computer, const QString& serviceName);

// Sends a control code: 128 starts, 1 stops, 4 asks the state; pause and continue are not
// available (1052). 0 on success, the error number on failure (1056 starting a running
// service, 1062 stopping a stopped one, 5 when refused), -1 when the manager cannot be
// reached. With showError a failure is shown.
int ControlServiceState(const QString& computer, const QString& serviceName, int controlCode,
                        bool showError);

// ---------------------------------------------------------------- firewall and printer

// The firewall is never changed: raises EZeError naming the rule, the program and the TCP
// port (when 0 or more) that an administrator must open.
void AddFirewallRule(const QString& ruleName, const QString& description,
                     const QString& applicationFile, int profiles, int localPort);

// Makes the printer the user's default CUPS destination; false, with an error-log line, when
// CUPS does not know it or the setting cannot be saved.
bool MakePrinterDefault(const QString& printerName);

}  // namespace zv
