#include "foundation/platform/system_info.h"

#include <cups/cups.h>
#include <sys/utsname.h>
#include <syslog.h>
#include <unistd.h>

#include <mutex>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>

#include "foundation/res_text.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"

namespace zv {

ZV_RESTEXT(rsProcessors, "%s%s, %d Prozessor(en)");
ZV_RESTEXT(rsProcessorType, "Typ %d");
ZV_RESTEXT(rsErrorCode, "Fehlercode: %d");
ZV_RESTEXT(rsStateNumber, "Status %d");
ZV_RESTEXT(rsNoServiceManager, "Keine Verbindung zum ServiceManager auf \"%s\".");
ZV_RESTEXT(rsServiceQueryFailed, "Fehler beim Abfragen des Dienststatus: ");
ZV_RESTEXT(rsServiceStatus, "Das Dienstprogramm \"%s\" auf \"%s\" %s");
ZV_RESTEXT(rsServiceNotInstalled, "Das Dienstprogramm \"%s\" scheint nicht installiert, Fehlermeldung:");
ZV_RESTEXT(rsLocalComputer, "Lokaler Computer");
ZV_RESTEXT(rsOpenServiceFailed, "Fehler bei OpenService \"%s\". Meldung:");
ZV_RESTEXT(rsServiceBusError, "Dienst \"%s\": %s");
ZV_RESTEXT(rsFirewallPort,
           "Zevara verändert die Firewall nicht. Bitte lassen Sie einen Administrator für die "
           "Regel \"%s\" den TCP-Port %d für das Programm \"%s\" öffnen.");
ZV_RESTEXT(rsFirewallProgram,
           "Zevara verändert die Firewall nicht. Bitte lassen Sie einen Administrator für die "
           "Regel \"%s\" das Programm \"%s\" in der Firewall freigeben.");
ZV_RESTEXT(rsPrinterUnknown, "Der Drucker \"%s\" ist dem Drucksystem nicht bekannt.");
ZV_RESTEXT(rsPrinterNotSaved, "Der Drucker \"%s\" konnte nicht als Standarddrucker gespeichert werden: %s");

namespace {

struct ServiceError {
    int code;
    const char* text;
};

constexpr ServiceError kServiceErrors[] = {
    {3, "The service binary file could not be found."},
    {5, "Zugriff verweigert."},
    {6, "The specified handle is invalid."},
    {52, "The display name already exists in the service control manager database either as a "
         "service name or as another display name."},
    {87, "The requested control code is undefined."},
    {123, "The specified service name is invalid."},
    {1051, "The service cannot be stopped because other running services are dependent on it."},
    {1052, "The requested control code is not valid, or it is unacceptable to the service."},
    {1053, "The process for the service was started, but it did not call "
           "StartServiceCtrlDispatcher, or the thread that called StartServiceCtrlDispatcher may "
           "be blocked in a control handler function."},
    {1054, "A thread could not be created for the service."},
    {1055, "The database is locked."},
    {1056, "An instance of the service is already running."},
    {1057, "Das Benutzerkonto existiert nicht. Beachten Sie bitte, dass alle Benutzernamen (bis "
           "auf LocalSystem) mit \".\\\" oder einer Domaine beginnen, also \".\\Name\" statt "
           "\"Name\""},
    {1058, "The service has been disabled."},
    {1059, "A circular service dependency was specified."},
    {1060, "Der Service ist nicht installiert."},
    {1061, "The requested control code cannot be sent to the service because the state of the "
           "service is SERVICE_STOPPED, SERVICE_START_PENDING, or SERVICE_STOP_PENDING."},
    {1062, "The service has not been started."},
    {1068, "The service depends on another service that has failed to start."},
    {1069, "The service could not be logged on. This error occurs if the service was started "
           "from an account that does not have the \"Log on as a service\" right."},
    {1072, "The service has been marked for deletion."},
    {1073, "Der Service ist bereits installiert."},
    {1075, "The service depends on a service that does not exist or has been marked for "
           "deletion."},
    {1115, "The system is shutting down."},
};

struct StateText {
    int state;
    const char* text;
    const char* inMessage;
};

constexpr StateText kStateTexts[] = {
    {1, "Beendet (SERVICE_STOPPED).", "ist beendet (SERVICE_STOPPED)."},
    {2, "Wird gerade gestartet (SERVICE_START_PENDING).", "wird gerade gestartet (SERVICE_START_PENDING)."},
    {3, "Wird gerade beendet (SERVICE_STOP_PENDING).", "wird gerade beendet (SERVICE_STOP_PENDING)."},
    {4, "Wird ausgeführt (SERVICE_RUNNING).", "wird ausgeführt (SERVICE_RUNNING)."},
    {5, "Wird gerade fortgesetzt (SERVICE_CONTINUE_PENDING).", "wird gerade fortgesetzt (SERVICE_CONTINUE_PENDING)."},
    {6, "Wird gerade angehalten (SERVICE_PAUSE_PENDING).", "wird gerade angehalten (SERVICE_PAUSE_PENDING)."},
    {7, "Ist angehalten (SERVICE_PAUSED).", "ist angehalten (SERVICE_PAUSED)."},
};

struct ProcessorName {
    int type;
    const char* name;
};

constexpr ProcessorName kProcessorNames[] = {
    {386, "80386"},  {486, "80486"},     {586, "Pentium"}, {686, "Pentium II"},
    {2200, "Intel IA64"}, {4000, "MIPS"}, {8664, "X8664"}, {21064, "ALPHA"},
};

struct ArchitectureSuffix {
    int architecture;
    const char* suffix;
};

constexpr ArchitectureSuffix kArchitectureSuffixes[] = {
    {0, " x86"}, {5, " ARM"}, {6, " Itanium"}, {9, " x64"},
};

// The machine names of the kernel with the processor type and architecture numbers they
// stand for.
struct MachineKind {
    const char* prefix;
    int type;
    int architecture;
};

constexpr MachineKind kMachines[] = {
    {"x86_64", 8664, 9}, {"i386", 386, 0}, {"i486", 486, 0}, {"i586", 586, 0},
    {"i686", 586, 0},    {"ia64", 2200, 6}, {"mips", 4000, 1}, {"alpha", 21064, 2},
    {"aarch64", 0, 12},  {"arm", 0, 5},
};

thread_local int lastServiceError = 0;

std::unique_ptr<IServiceManager>& installedManager()
{
    static std::unique_ptr<IServiceManager> manager;
    return manager;
}

QString machineName()
{
    utsname names {};
    if (::uname(&names) != 0)
        return {};
    return QString::fromLatin1(names.machine);
}

// systemd over the system bus. Calls never allow interactive authorisation, so a request the
// policy does not grant is refused at once.
class SystemdManager final : public IServiceManager {
public:
    explicit SystemdManager(const QDBusConnection& bus) : m_bus(bus) {}

    bool connect() override
    {
        return m_bus.isConnected() && m_bus.interface()
               && m_bus.interface()->isServiceRegistered(QString::fromLatin1(kService)).value();
    }

    QString activeState(const QString& unit, int* error) override
    {
        const QDBusMessage loaded = call(managerCall(QStringLiteral("LoadUnit")) << unit);
        if (loaded.type() != QDBusMessage::ReplyMessage || loaded.arguments().isEmpty()) {
            *error = errorOf(unit, loaded);
            return {};
        }
        const QString path = loaded.arguments().first().value<QDBusObjectPath>().path();
        if (property(path, QStringLiteral("LoadState")) == QLatin1String("not-found")) {
            *error = ERROR_SERVICE_DOES_NOT_EXIST;
            return {};
        }
        const QString state = property(path, QStringLiteral("ActiveState"));
        if (state.isEmpty())
            *error = ERROR_GEN_FAILURE;
        return state;
    }

    int start(const QString& unit) override { return job(QStringLiteral("StartUnit"), unit); }
    int stop(const QString& unit) override { return job(QStringLiteral("StopUnit"), unit); }

private:
    static constexpr const char* kService = "org.freedesktop.systemd1";

    static QDBusMessage managerCall(const QString& method)
    {
        return QDBusMessage::createMethodCall(QString::fromLatin1(kService),
                                              QStringLiteral("/org/freedesktop/systemd1"),
                                              QStringLiteral("org.freedesktop.systemd1.Manager"), method);
    }

    QDBusMessage call(QDBusMessage message)
    {
        message.setInteractiveAuthorizationAllowed(false);
        return m_bus.call(message, QDBus::Block, 25000);
    }

    QString property(const QString& path, const QString& name)
    {
        QDBusMessage get = QDBusMessage::createMethodCall(
            QString::fromLatin1(kService), path, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        get << QStringLiteral("org.freedesktop.systemd1.Unit") << name;
        const QDBusMessage reply = call(get);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().first().value<QDBusVariant>().variant().toString();
    }

    int job(const QString& method, const QString& unit)
    {
        const QDBusMessage reply = call(managerCall(method) << unit << QStringLiteral("replace"));
        return reply.type() == QDBusMessage::ReplyMessage ? 0 : errorOf(unit, reply);
    }

    static int errorOf(const QString& unit, const QDBusMessage& reply)
    {
        const QString name = reply.errorName();
        if (name == QLatin1String("org.freedesktop.DBus.Error.AccessDenied")
            || name == QLatin1String("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"))
            return ERROR_ACCESS_DENIED;
        if (name == QLatin1String("org.freedesktop.systemd1.NoSuchUnit"))
            return ERROR_SERVICE_DOES_NOT_EXIST;
        if (name == QLatin1String("org.freedesktop.systemd1.UnitMasked"))
            return ERROR_SERVICE_DISABLED;
        WriteErrorLog(SafeFormat(LoadResString(rsServiceBusError), {unit, reply.errorMessage()}));
        return ERROR_GEN_FAILURE;
    }

    QDBusConnection m_bus;
};

// The installed manager, else systemd on the system bus, made on first use and kept apart, so
// that the installed one stays what a caller installed.
IServiceManager& serviceManager()
{
    if (auto& manager = installedManager())
        return *manager;
    static SystemdManager systemd(QDBusConnection::systemBus());
    return systemd;
}

// A bare service name is a systemd service unit.
QString unitName(const QString& serviceName)
{
    static const QRegularExpression unitSuffix(
        QStringLiteral("\\.(service|socket|target|timer|mount|path|slice|scope|device|swap|automount)$"));
    return serviceName.contains(unitSuffix) ? serviceName : serviceName + QLatin1String(".service");
}

bool isLocalComputer(const QString& computer)
{
    const QString name = computer.trimmed();
    return name.isEmpty() || name == QLatin1String(".") || name.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
           || name.compare(QSysInfo::machineHostName().section(QLatin1Char('.'), 0, 0), Qt::CaseInsensitive) == 0
           || name.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
}

int stateNumber(const QString& activeState)
{
    if (activeState == QLatin1String("activating"))
        return SERVICE_START_PENDING;
    if (activeState == QLatin1String("deactivating"))
        return SERVICE_STOP_PENDING;
    if (activeState == QLatin1String("active") || activeState == QLatin1String("reloading"))
        return SERVICE_RUNNING;
    return SERVICE_STOPPED;  // inactive, failed
}

void showMessage(const QString& text, TMsgDlgType type)
{
    MessageDlgText(nullptr, text, type, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

}  // namespace

// ---------------------------------------------------------------- system information

QString GetWindowsVersionText(bool withServicePack)
{
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const auto match = numbers.match(QSysInfo::kernelVersion());
    QString text = QStringLiteral("%1.%2.%3")
                       .arg(match.captured(1).toInt())
                       .arg(match.captured(2).toInt())
                       .arg(match.captured(3).toInt());
    if (withServicePack)
        text = (text + QLatin1Char(' ') + QSysInfo::prettyProductName()).trimmed();
    return text;
}

bool IsWindowsXP()
{
    return false;
}

bool IsWindows64()
{
    const QString machine = machineName();
    return machine == QLatin1String("x86_64") || machine == QLatin1String("ia64");
}

QString ProcessorText(int processorType, int architecture, int processorCount)
{
    QString name = SafeFormat(LoadResString(rsProcessorType), {processorType});
    for (const ProcessorName& entry : kProcessorNames) {
        if (entry.type == processorType)
            name = QString::fromUtf8(entry.name);
    }
    QString suffix;
    for (const ArchitectureSuffix& entry : kArchitectureSuffixes) {
        if (entry.architecture == architecture)
            suffix = QString::fromUtf8(entry.suffix);
    }
    return SafeFormat(LoadResString(rsProcessors), {name, suffix, processorCount});
}

QString GetProcessorText()
{
    const QString machine = machineName();
    int type = 0;
    int architecture = -1;
    for (const MachineKind& kind : kMachines) {
        if (machine.startsWith(QLatin1String(kind.prefix))) {
            type = kind.type;
            architecture = kind.architecture;
            break;
        }
    }
    return ProcessorText(type, architecture, int(::sysconf(_SC_NPROCESSORS_ONLN)));
}

quint32 GetProcessWorkingSet()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        return 0;
    const quint64 bytes = fields[1].toULongLong() * quint64(::sysconf(_SC_PAGESIZE));
    return quint32(bytes & 0xFFFFFFFFu);
}

bool IsComCtl6()
{
    return true;
}

// ---------------------------------------------------------------- event log

void ReportToEventLog(const QString& sourceName, const QString& text, int eventType,
                      int /*category*/, int /*eventId*/)
{
    // The system log keeps a pointer to the name: it must outlive every later report.
    static std::once_flag opened;
    static QByteArray ident;
    std::call_once(opened, [&] {
        ident = sourceName.toUtf8();
        ::openlog(ident.constData(), LOG_PID, LOG_USER);
    });
    int priority = LOG_INFO;
    switch (eventType) {
    case EVENTLOG_ERROR_TYPE:
        priority = LOG_ERR;
        break;
    case EVENTLOG_WARNING_TYPE:
    case EVENTLOG_AUDIT_FAILURE:
        priority = LOG_WARNING;
        break;
    case EVENTLOG_AUDIT_SUCCESS:
        priority = LOG_NOTICE;
        break;
    default:
        break;
    }
    ::syslog(priority, "%s", text.toUtf8().constData());
}

// ---------------------------------------------------------------- services

std::unique_ptr<IServiceManager> CreateSystemdServiceManager(const QDBusConnection& bus)
{
    return std::make_unique<SystemdManager>(bus);
}

std::unique_ptr<IServiceManager> InstallServiceManager(std::unique_ptr<IServiceManager> manager)
{
    return std::exchange(installedManager(), std::move(manager));
}

QString ServiceErrorCodeText(int code)
{
    if (code == 0)
        return {};
    for (const ServiceError& entry : kServiceErrors) {
        if (entry.code == code)
            return QString::fromUtf8(entry.text);
    }
    return SafeFormat(LoadResString(rsErrorCode), {code});
}

QString ServiceErrorText()
{
    return ServiceErrorCodeText(lastServiceError);
}

QString ServiceStateText(int state, bool inMessage)
{
    for (const StateText& entry : kStateTexts) {
        if (entry.state == state)
            return QString::fromUtf8(inMessage ? entry.inMessage : entry.text);
    }
    return SafeFormat(LoadResString(rsStateNumber), {state});
}

bool OpenServiceManager(const QString& computer, int /*accessRights*/, bool showError)
{
    if (isLocalComputer(computer) && serviceManager().connect())
        return true;
    lastServiceError = ERROR_GEN_FAILURE;
    if (showError)
        showMessage(SafeFormat(LoadResString(rsNoServiceManager), {computer}) + QLatin1Char('\n')
                        + ServiceErrorText(),
                    TMsgDlgType::mtError);
    return false;
}

int GetServiceStateText(const QString& computer, const QString& serviceName, QString& text)
{
    text.clear();
    if (!OpenServiceManager(computer, 0, false))
        return 0;
    int error = 0;
    const QString state = serviceManager().activeState(unitName(serviceName), &error);
    if (state.isEmpty()) {
        lastServiceError = error;
        text = LoadResString(rsServiceQueryFailed) + ServiceErrorText();
        return 0;
    }
    lastServiceError = 0;
    const int number = stateNumber(state);
    text = ServiceStateText(number, false);
    return number;
}

int ShowServiceStatus(const QString& computer, const QString& serviceName)
{
    QString ignored;
    const int state = GetServiceStateText(computer, serviceName, ignored);
    if (state > 0) {
        const QString where = computer.isEmpty() ? LoadResString(rsLocalComputer) : computer;
        showMessage(SafeFormat(LoadResString(rsServiceStatus),
                               {serviceName, where, ServiceStateText(state, true)}),
                    TMsgDlgType::mtInformation);
    } else {
        showMessage(SafeFormat(LoadResString(rsServiceNotInstalled), {serviceName})
                        + QLatin1Char('\n') + ServiceErrorText(),
                    TMsgDlgType::mtInformation);
    }
    return state;
}

int ControlServiceState(const QString& computer, const QString& serviceName, int controlCode,
                        bool showError)
{
    if (!OpenServiceManager(computer, 0, showError))
        return -1;
    const WaitCursor cursor;
    IServiceManager& manager = serviceManager();
    const QString unit = unitName(serviceName);
    int error = 0;
    const QString state = manager.activeState(unit, &error);
    if (state.isEmpty()) {
        lastServiceError = error;
        if (showError)
            showMessage(SafeFormat(LoadResString(rsOpenServiceFailed), {serviceName})
                            + QLatin1Char('\n') + ServiceErrorCodeText(error),
                        TMsgDlgType::mtError);
        return error;
    }
    const int number = stateNumber(state);
    if (controlCode == SERVICE_CONTROL_START)
        error = number == SERVICE_STOPPED ? manager.start(unit) : ERROR_SERVICE_ALREADY_RUNNING;
    else if (controlCode == SERVICE_CONTROL_STOP)
        error = number == SERVICE_STOPPED ? ERROR_SERVICE_NOT_ACTIVE : manager.stop(unit);
    else if (controlCode == SERVICE_CONTROL_INTERROGATE)
        error = 0;
    else if (controlCode == SERVICE_CONTROL_PAUSE || controlCode == SERVICE_CONTROL_CONTINUE
             || (controlCode > SERVICE_CONTROL_START && controlCode <= 255))
        error = ERROR_INVALID_SERVICE_CONTROL;  // systemd has no pause nor own control codes
    else
        error = ERROR_INVALID_PARAMETER;
    lastServiceError = error;
    if (error != 0 && showError)
        showMessage(serviceName + QLatin1String(": ") + ServiceErrorCodeText(error), TMsgDlgType::mtError);
    return error;
}

// ---------------------------------------------------------------- firewall and printer

void AddFirewallRule(const QString& ruleName, const QString& /*description*/,
                     const QString& applicationFile, int /*profiles*/, int localPort)
{
    if (localPort >= 0)
        throw EZeError(SafeFormat(LoadResString(rsFirewallPort), {ruleName, localPort, applicationFile}));
    throw EZeError(SafeFormat(LoadResString(rsFirewallProgram), {ruleName, applicationFile}));
}

bool MakePrinterDefault(const QString& printerName)
{
    const QByteArray name = printerName.section(QLatin1Char('/'), 0, 0).toUtf8();
    const QByteArray instance = printerName.section(QLatin1Char('/'), 1).toUtf8();
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    cups_dest_t* dest = name.isEmpty() ? nullptr
                                       : cupsGetDest(name.constData(),
                                                     instance.isEmpty() ? nullptr : instance.constData(),
                                                     count, dests);
    if (!dest) {
        cupsFreeDests(count, dests);
        WriteErrorLog(SafeFormat(LoadResString(rsPrinterUnknown), {printerName}));
        return false;
    }
    for (int i = 0; i < count; ++i)
        dests[i].is_default = 0;
    dest->is_default = 1;
    const bool saved = cupsSetDests2(CUPS_HTTP_DEFAULT, count, dests) == 0;
    cupsFreeDests(count, dests);
    if (!saved)
        WriteErrorLog(SafeFormat(LoadResString(rsPrinterNotSaved),
                                 {printerName, QString::fromUtf8(cupsLastErrorString())}));
    return saved;
}

}  // namespace zv
