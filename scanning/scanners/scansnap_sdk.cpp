/*
 * Controls ScanSnap Manager from this program: it locates the manager through the registry and its
 * window, sends it packed binary messages and reads the file lists it leaves behind. Every message
 * passes through send, which needs the window handle stored by the last FindManager call. A scan
 * is a bracket of three messages, begin, scan and end, whose result stays in FLastScanResult for
 * later queries. The scan settings do not travel in these messages but in the configuration file,
 * which the constructor also reads for the default profile. One lazily created instance holds the
 * handle, the profile names and the last result.
 */
#include "scanning/scanners/scansnap_sdk.h"

#include <algorithm>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>
#include <QtEndian>

#include "foundation/ansi_codec.h"
#include "foundation/platform/accounts.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/settings/program_folders.h"
#include "foundation/settings/ze_registry.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/version.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

constexpr char kFileListKind[] = "PFUFileListFormat";
constexpr char kFileListDesc[] = "PFUFILELISTFORMAT";
constexpr char kCompanionProgram[] = "DodaReRu.exe";
constexpr char kHomeSettingsProgram[] = "PfuSshMain.exe";
constexpr int kTextFieldBytes = 255;
constexpr int kFileNameFieldBytes = 256;

// The byte order is fixed here because the receiver reads the raw bytes; 1 becomes 01 00 00 00.
void appendInt32(QByteArray& data, qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    data.append(bytes, 4);
}

// The text as 8-bit characters, cut to leave a closing zero and zero-filled to `size` bytes.
void appendTextField(QByteArray& data, const QString& text, int size)
{
    // The cut is made after the conversion, so the limit counts bytes. A field of 255 bytes takes
    // at most 254 bytes of text; the 18-character application name is followed by 237 zeros.
    QByteArray bytes = toAnsi(text).left(size - 1);
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    data.append(bytes);
}

// Holds the single controller. The function-local static is built on first use, so it does not
// depend on the initialisation order of other units.
std::unique_ptr<TScanSnapSDK>& instance()
{
    static std::unique_ptr<TScanSnapSDK> sdk;
    return sdk;
}

bool hasIniExtension(const QString& fileName)
{
    return QFileInfo(fileName).suffix().toLower() == QStringLiteral("ini");
}

// Upper case makes the comparison with kFileListDesc independent of the case in the file; a
// missing entry gives an empty text, which never matches.
QString fileListDesc(const TCustomIniFile& ini)
{
    return ini.ReadString(QStringLiteral("INFO"), QStringLiteral("FileDesc"), QString()).toUpper();
}

TMsgDlgButtons okHelp()
{
    return TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp};
}

// True only for Yes; any other way of ending the dialog counts as a refusal.
bool confirm(const QString& text)
{
    return MessageDlgText(nullptr, text, TMsgDlgType::mtConfirmation,
                          TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp}, kHelpScanSnap,
                          TMsgDlgBtn::mbYes)
        == mrYes;
}

QString programFolder()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

}  // namespace

// The size is part of the message layout: 4 bytes of state plus 255 bytes of name give 259.
QByteArray ScanSnapBracketData(int state)
{
    QByteArray data;
    appendInt32(data, state);
    appendTextField(data, QString::fromLatin1(kScanSnapAppName), kTextFieldBytes);
    return data;
}

// The second number is 0 for duplex, so a duplex request consists of eight zero bytes and a
// one-sided one has 01 as its fifth byte.
QByteArray ScanSnapScanData(bool duplex)
{
    QByteArray data;
    appendInt32(data, 0);
    appendInt32(data, duplex ? 0 : 1);
    return data;
}

QByteArray ScanSnapScannerInfoData(const QString& destFileName)
{
    QByteArray data;
    appendInt32(data, 0);
    appendTextField(data, destFileName, kFileNameFieldBytes);
    appendInt32(data, 0);
    return data;
}

// Results without a text of their own show their number, so 7 gives "Fehler 7". Scan calls this
// only for results other than 0 that the manager itself returned.
QString ScanSnapScanResultText(int result)
{
    switch (result) {
    case 1: return LoadResString(rsScanSnapBusy);
    case 4: return LoadResString(rsScanSnapSwitchOn);
    case 5: return LoadResString(rsScanSnapParameterError);
    case 6: return LoadResString(rsScanSnapAsleep) + QStringLiteral("\n") + LoadResString(rsScanSnapAsleepTip);
    default: return LoadResString(rsScanSnapError) + QString::number(result);
    }
}

QString ScanSnapNotInstalledText()
{
    return SafeFormat(LoadResString(rsNotInstalled), {QStringLiteral("ScanSnap-") + LoadResString(rsScanSnapDriver)});
}

TScanSnapSDK::TScanSnapSDK()
{
    try {
        const QString program = ManagerProgram();
        // The folder keeps a closing slash so that file names can be appended directly. An
        // unregistered manager is no error here: folder and window handling go on, with an empty
        // folder and the edition sseManager.
        m_managerFolder = program.isEmpty() ? QString() : QFileInfo(program).absolutePath() + u'/';
        // The editions are told apart only by whether the settings program lies beside the
        // registered program.
        m_edition = !m_managerFolder.isEmpty() && QFileInfo::exists(m_managerFolder + QLatin1String(kHomeSettingsProgram))
            ? sseHome
            : sseManager;
        FindManager();
        TMemIniFile ini(ConfigurationFileName());
        DefaultProfile = ini.ReadString(QStringLiteral("Info"), QStringLiteral("ZevaraScanProfile"), QString());
        UseLastProfileAsDefault = ini.ReadBool(QStringLiteral("Info"), QStringLiteral("ZevaraUseLastProfile"), true);
        // Until a setup names another profile, scanned files belong to the default one.
        ActiveProfile = DefaultProfile;
    } catch (const std::exception&) {
        // The cause is replaced by one general message, so a failure to read the configuration
        // file also appears as a missing driver.
        throw EZeError(ScanSnapNotInstalledText());
    }
}

// Overwrites the stored handle in either case, so a search without a hit also makes ManagerRunning
// false.
bool TScanSnapSDK::FindManager()
{
    m_manHWND = ScanSnapManagerLink().FindMainWindow(QString::fromLatin1(kScanSnapManagerWindowClass));
    return m_manHWND != 0;
}

void TScanSnapSDK::startShowingError(const QString& programFile, const QString& parameters)
{
    try {
        ScanSnapManagerLink().StartProgram(programFile, parameters);
    } catch (const EZeError& e) {
        // Only EZeError is turned into a message; other exceptions go on to the caller.
        MessageDlgText(nullptr, e.message(), TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    }
}

void TScanSnapSDK::StartManager()
{
    const QString program = ManagerProgram();
    // The registry entry can outlive the program file, so the file is checked as well. Starting
    // does not update the window handle; the caller has to run FindManager afterwards.
    if (!program.isEmpty() && QFileInfo::exists(program))
        startShowingError(program, QString());
}

void TScanSnapSDK::ExitManager()
{
    if (m_manHWND == 0)
        return;
    ScanSnapManagerLink().PostCloseRequest(m_manHWND);
    // Posting does not wait for the manager to close, so this pause gives it time; it blocks the
    // calling thread.
    QThread::msleep(500);
}

void TScanSnapSDK::OpenManagerSettings()
{
    if (m_managerFolder.isEmpty())
        return;
    // The home edition has a settings program of its own; the other edition gets its launch file
    // as a parameter of the manager program.
    if (m_edition == sseHome) {
        startShowingError(m_managerFolder + QLatin1String(kHomeSettingsProgram), QString());
        return;
    }
    QString launchFile = m_managerFolder + QStringLiteral("ScanSnapLaunch.ini");
    // The second name is tried only when the first is absent; with neither file nothing is opened
    // and no message appears.
    if (!QFileInfo::exists(launchFile))
        launchFile = m_managerFolder + QStringLiteral("Launch.ini");
    if (!QFileInfo::exists(launchFile))
        return;
    QString parameter = launchFile;
    // Without quotes a path with spaces would be split into several parameters.
    if (parameter.contains(u' '))
        parameter = u'"' + parameter + u'"';
    startShowingError(ManagerProgram(), parameter);
}

qint64 TScanSnapSDK::send(int code, const QByteArray& data)
{
    // Without a found manager nothing can answer; a window of 0 must never count as an answer.
    if (m_manHWND == 0)
        throw EZeError(LoadResString(rsScanSnapManagerUnavailable));
    return ScanSnapManagerLink().SendCopyData(m_manHWND, code, data);
}

bool TScanSnapSDK::Scan(bool duplex, bool showError)
{
    // The closing message is sent in every case, also when anything below raises; a manager that
    // cannot be reached needs none.
    const auto closeBracket = qScopeGuard([this] {
        try {
            send(ssmBracket, ScanSnapBracketData(1));
        } catch (...) {
        }
    });
    QString failure;
    try {
        send(ssmBracket, ScanSnapBracketData(0));
        // The opening message's answer is ignored; only the answer to the scan request decides the
        // result.
        FLastScanResult = int(send(ssmScan, ScanSnapScanData(duplex)));
    } catch (const EZeError& e) {
        // The value -1 marks a request that got no answer. The stored reason is then shown instead
        // of a result text.
        FLastScanResult = -1;
        failure = e.message();
    } catch (...) {
        // The result is set before the exception goes on, so that a 0 from an earlier scan does
        // not remain as success.
        FLastScanResult = -1;
        throw;
    }
    if (FLastScanResult != 0 && showError) {
        const QString text = failure.isEmpty() ? ScanSnapScanResultText(FLastScanResult) : failure;
        MessageDlgTitled(nullptr, QStringLiteral("ScanSnap"), text, TMsgDlgType::mtError, okHelp(), kHelpScanSnap);
    }
    return FLastScanResult == 0;
}

// Queries return their value, while actions return an empty text; the outcome of "scan" is read
// afterwards with "lastscanresult". That scan is always duplex and uses the configuration file as
// it stands.
QString TScanSnapSDK::ExecuteZeAPI(const QStringList& cmdTokens)
{
    // value(1) gives an empty text when the token is absent, which matches no command.
    const QString command = cmdTokens.value(1).toLower();
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    if (command == u"scan")
        Scan(true, true);
    else if (command == u"settings")
        OpenManagerSettings();
    else if (command == u"startmanager")
        StartManager();
    else if (command == u"exitmanager")
        ExitManager();
    else if (command == u"installed")
        return flag(Installed());
    else if (command == u"managerrunning")
        return flag(ManagerRunning());
    else if (command == u"windowhandle")
        return QString::number(m_manHWND);
    else if (command == u"inifilename")
        return ConfigurationFileName();
    else if (command == u"profilename")
        return ActiveProfile;
    else if (command == u"lastscanresult")
        return QString::number(FLastScanResult);
    return QString();
}

// An undeliverable request gives -1 without a message, unlike Scan, which can show the reason.
int TScanSnapSDK::GetScannerInfo(const QString& destFileName)
{
    try {
        return int(send(ssmScannerInfo, ScanSnapScannerInfoData(destFileName)));
    } catch (const EZeError&) {
        return -1;
    }
}

QString TScanSnapSDK::ManagerProgram()
{
    TZeRegistry reg(HKEY_LOCAL_MACHINE, false);
    if (!reg.OpenKeyReadOnly(QString::fromLatin1(kScanSnapAppPathsKey)))
        return QString();
    // The empty value name reads the default value of the key, where App Paths entries keep the
    // full program path.
    return reg.ReadString(QString(), QString());
}

// Tells only that the program is registered, not that its file exists or that it runs.
bool TScanSnapSDK::Installed()
{
    return !ManagerProgram().isEmpty();
}

// The computer name gives each workstation its own file in the shared folder, so they do not
// overwrite each other's scan settings.
QString TScanSnapSDK::ConfigurationFileName()
{
    return WithTrailingSlash(CurrentCommonFilesPath()) + QStringLiteral("scansnap.") + GetWinComputerName()
        + QStringLiteral(".ini");
}

QString TScanSnapSDK::DestinationPath(bool createDir)
{
    const QString folder = GetProgramTempDir() + QStringLiteral("ScanSnap/");
    QString reason;
    // isDir also rejects a plain file of this name, so creation is attempted and its reason
    // reported. With createDir false the path is returned unchecked.
    if (createDir && !QFileInfo(folder).isDir() && !CreateFolderPath(folder, &reason)) {
        QString text = SafeFormat(LoadResString(rsFolderNotCreated), {folder});
        if (!reason.isEmpty())
            text += u'\n' + reason;
        throw EZeError(text);
    }
    return folder;
}

// Changes only the object passed in; the caller must call UpdateFile. Both the setup and each scan
// preparation write these entries, so the sections are complete even in a new file.
void TScanSnapSDK::WriteUserAppSections(TCustomIniFile& ini)
{
    const QString description = QStringLiteral("Archivierungssoftware");
    ini.WriteString(QStringLiteral("Info"), QStringLiteral("IFVersion"), QStringLiteral("1"));
    ini.WriteString(QStringLiteral("Launch"), QStringLiteral("Label"), QStringLiteral("Zevara"));
    ini.WriteString(QStringLiteral("Launch"), QStringLiteral("QuickMenuLabel"), QStringLiteral("Zevara"));
    ini.WriteString(QStringLiteral("Launch"), QStringLiteral("Description"), description);
    ini.WriteString(QStringLiteral("Launch"), QStringLiteral("QuickMenuDescription"), description);
    ini.WriteString(QStringLiteral("Launch"), QStringLiteral("QuickMenu"), QStringLiteral("1"));
    // The section names are Windows language identifiers: 0x0407 is German and 0x0409 is English.
    ini.WriteString(QStringLiteral("0x0407"), QStringLiteral("Description"), description);
    ini.WriteString(QStringLiteral("0x0407"), QStringLiteral("QuickMenuDescription"), description);
    ini.WriteString(QStringLiteral("0x0409"), QStringLiteral("Description"), QStringLiteral("Archiving Software"));
    ini.WriteString(QStringLiteral("0x0409"), QStringLiteral("QuickMenuDescription"), QStringLiteral("Archiving Software"));
    ini.WriteString(QStringLiteral("Application"), QStringLiteral("AppSetting"), QStringLiteral("0"));
}

void TScanSnapSDK::AddZEAsUserApp()
{
    if (!confirm(SafeFormat(LoadResString(rsScanSnapSetupQuestion), {QStringLiteral("Fujitsu ScanSnap")})))
        return;
    const QString configFile = ConfigurationFileName();
    {
        TMemIniFile ini(configFile);
        WriteUserAppSections(ini);
        ini.UpdateFile();
    }
    const QString folder = programFolder();
    TZeRegistry reg(HKEY_LOCAL_MACHINE, true);
    if (!reg.OpenKey(QString::fromLatin1(kScanSnapExtensionKey), true))
        throw EZeError(SafeFormat(LoadResString(rsRegistryWriteError), {QStringLiteral("HKEY_LOCAL_MACHINE")}));
    // The empty name writes the key's default value, here the full path of the companion program.
    reg.WriteString(QString(), folder + QDir::separator() + QLatin1String(kCompanionProgram));
    reg.WriteString(QStringLiteral("Config"), QDir::toNativeSeparators(configFile));
    reg.WriteString(QStringLiteral("Path"), folder);
    // The object works on one open key at a time, so the first is closed before the second is
    // opened.
    reg.CloseKey();
    if (reg.OpenKey(QString::fromLatin1(kScanSnapSoftwareKey), true))
        reg.WriteString(QStringLiteral("Version"), ProgramVersionText());
}

void TScanSnapSDK::RemoveZEAsUserApp()
{
    if (!confirm(LoadResString(rsScanSnapRemoveQuestion)))
        return;
    TZeRegistry reg(HKEY_LOCAL_MACHINE, true);
    for (const char* key : {kScanSnapExtensionKey, kScanSnapSoftwareKey}) {
        // An absent key counts as removed, so an incomplete registration can be cleared as well. A
        // failure at the first key raises before the second is tried. The configuration file is
        // not touched.
        if (reg.KeyExists(QString::fromLatin1(key)) && !reg.DeleteKey(QString::fromLatin1(key)))
            throw EZeError(SafeFormat(LoadResString(rsRegistryWriteError), {QStringLiteral("HKEY_LOCAL_MACHINE")}));
    }
}

// Checks extension and existence first, so that other files are turned down without being parsed.
// Unlike FilesFromPFUFileListFormat it answers false for a wrong description instead of raising.
bool TScanSnapSDK::IsPFUFileListFormat(const QString& iniFileName)
{
    if (!hasIniExtension(iniFileName) || !QFileInfo::exists(iniFileName))
        return false;
    return fileListDesc(TMemIniFile(iniFileName)) == QLatin1String(kFileListDesc);
}

void TScanSnapSDK::FilesFromPFUFileListFormat(const QString& iniFileName, QStringList& scannedFiles)
{
    // A file with another extension is passed over silently, and the list stays as it was.
    if (!hasIniExtension(iniFileName))
        return;
    const TMemIniFile ini(iniFileName);
    if (fileListDesc(ini) != QLatin1String(kFileListDesc))
        throw EZeError(SafeFormat(LoadResString(rsNoValidFileOfKind), {iniFileName, QString::fromLatin1(kFileListKind)}));
    const QString section = QStringLiteral("FILES");
    const int count = ini.ReadInteger(section, QStringLiteral("FileCount"), 0);
    // A list can come from anywhere: the count is taken only as far as entries are present, so
    // that a wrong or huge count adds no run of empty names.
    int last = 0;
    const QString prefix = QStringLiteral("File");
    // With FileCount 5 and the entries File1, File2 and File4, last becomes 4: four names are
    // appended, the third empty, and the log notes the difference. With FileCount 2 an entry File3
    // is ignored.
    for (const QString& key : ini.ReadSection(section)) {
        if (!key.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        bool isNumber = false;
        // Keys such as FileCount share the prefix but have no number after it; isNumber rules them
        // out.
        const int number = key.mid(prefix.size()).toInt(&isNumber);
        if (isNumber && number >= 1 && number <= count)
            last = std::max(last, number);
    }
    if (count > last)
        WriteErrorLog(SafeFormat(LoadResString(rsFileListCountTooHigh), {iniFileName, QString::number(count),
                                                                          QString::number(last)}));
    for (int i = 1; i <= last; ++i)
        scannedFiles.append(ini.ReadString(section, prefix + QString::number(i), QString()));
}

TScanSnapSDK& ScanSnapSDK()
{
    // When the constructor raises, the instance stays empty and the next call tries again.
    if (!instance())
        instance() = std::make_unique<TScanSnapSDK>();
    return *instance();
}

// References obtained from ScanSnapSDK() are invalid after this. The next use searches the window
// again and takes the profile names from the configuration file.
void ReleaseScanSnapSDK()
{
    instance().reset();
}

}  // namespace zv
