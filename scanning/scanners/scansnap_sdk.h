#pragma once

// The controller of ScanSnap Manager: where the manager is installed, whether it runs, the
// configuration file it reads for this application, the scan request and the file lists the
// manager writes for the scanned files. The program has one controller (ScanSnapSDK); the
// manager itself is reached only through the installed manager link (scansnap_link.h).
//
// Main thread only.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "foundation/res_text.h"
#include "scanning/scanners/scansnap_link.h"

namespace zv {

class TCustomIniFile;

ZV_RESTEXT(rsScanSnapDriver, "Treiber");
ZV_RESTEXT(rsNotInstalled, "%s ist nicht installiert.");
ZV_RESTEXT(rsNoValidFileOfKind, "\"%0:s\" ist keine gültige %1:s-Datei.");
ZV_RESTEXT(rsFileListCountTooHigh,
           "Dateiliste \"%0:s\": FileCount ist %1:s, der letzte vorhandene Eintrag ist File%2:s; "
           "die Einträge danach werden übergangen.");
ZV_RESTEXT(rsScanSnapBusy, "Es wird bereits gescannt oder der ScanSnap Manager ist geöffnet.");
ZV_RESTEXT(rsScanSnapSwitchOn,
           "Bitte den ScanSnap einschalten: Deckel öffnen und ev. auf Touchscreen oder Scanschalter tippen.");
ZV_RESTEXT(rsScanSnapParameterError, "Parameterfehler");
ZV_RESTEXT(rsScanSnapAsleep,
           "Der Scanner ist im Ruhemodus, nicht angeschlossen oder wird vom Mobilgerät genutzt.");
ZV_RESTEXT(rsScanSnapAsleepTip, "Tipp: Blaue Scantaste drücken oder Touchscreen berühren.");
ZV_RESTEXT(rsScanSnapError, "Fehler ");
ZV_RESTEXT(rsScanSnapSetupQuestion, "Möchten Sie jetzt die erweiterten Funktionen für %s einrichten?");
ZV_RESTEXT(rsScanSnapRemoveQuestion, "Das Programm jetzt aus der ScanSnap-Anwendungsliste entfernen?");
ZV_RESTEXT(rsRegistryWriteError,
           "Fehler beim Speichern in Registrierdatenbank (%s). Vermutlich besitzen Sie nicht die erforderlichen "
           "Zugriffsrechte. Melden Sie sich ggf. als Windows-Administrator an, um die Einstellungen zu speichern.");

// Help topic of the ScanSnap messages and questions.
inline constexpr int kHelpScanSnap = 11506;
// The application's name in ScanSnap Manager's list and messages.
inline constexpr char kScanSnapAppName[] = "Brevant Zevara Ixa";
// App Paths key of ScanSnap Manager's program (HKEY_LOCAL_MACHINE, read-only).
inline constexpr char kScanSnapAppPathsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\PfuSsMon.exe\\";
// The two keys of the user application (HKEY_LOCAL_MACHINE).
inline constexpr char kScanSnapExtensionKey[] = "SOFTWARE\\WOW6432Node\\PFU\\ScanSnap Extension\\Brevant Zevara Ixa\\";
inline constexpr char kScanSnapSoftwareKey[] = "SOFTWARE\\WOW6432Node\\PFU\\ScanSnap Software\\Brevant Zevara Ixa\\";

// Which ScanSnap software is installed.
enum TScanSnapEdition { sseManager, sseHome };

// Message kinds (the copy-data code) and their data, little-endian.
enum TScanSnapMessageCode { ssmBracket = 2, ssmScan = 3, ssmScannerInfo = 5 };
// Code 2, 259 bytes: the state (0 = begin, 1 = end), then the application name zero-filled to 255.
QByteArray ScanSnapBracketData(int state);
// Code 3, 8 bytes: 0, then 1 for one side or 0 for duplex.
QByteArray ScanSnapScanData(bool duplex);
// Code 5, 264 bytes: 0, the destination file name zero-filled to 256 bytes, 0.
QByteArray ScanSnapScannerInfoData(const QString& destFileName);
// The message text for a scan result other than 0.
QString ScanSnapScanResultText(int result);
// "ScanSnap-Treiber ist nicht installiert."
QString ScanSnapNotInstalledText();

class TScanSnapSDK {
public:
    // Finds the manager's folder, edition and window and reads the configuration file. Raises
    // EZeError with ScanSnapNotInstalledText() when any of it fails.
    TScanSnapSDK();
    TScanSnapSDK(const TScanSnapSDK&) = delete;
    TScanSnapSDK& operator=(const TScanSnapSDK&) = delete;

    TScanSnapEdition ScanSnapEdition() const { return m_edition; }
    // The manager's main window as found at creation or by FindManager; 0 = not found.
    TScanSnapWindow ManHWND() const { return m_manHWND; }
    bool ManagerRunning() const { return m_manHWND != 0; }
    bool UseLastProfileAsDefault = true;
    QString DefaultProfile;
    QString ActiveProfile;
    int LastScanResult() const { return FLastScanResult; }

    // Looks for the manager's main window; true when found.
    bool FindManager();
    // Starts the manager's program when the file exists; a failure is shown.
    void StartManager();
    // Posts the close request to a found manager and waits 500 ms.
    void ExitManager();
    // Opens the manager's settings (PfuSshMain.exe, or the program with its launch file).
    void OpenManagerSettings();
    // Asks the manager to scan; true when it answered 0. A result other than 0 is shown with
    // `showError`; a request that cannot be delivered stores -1 and shows the reason. The closing
    // bracket message is sent also when something raises.
    bool Scan(bool duplex, bool showError);
    // Writes the settings of the default profile into the configuration file for the scan button.
    void ActivateDefaultProfile();
    // The macro command's sub-commands (token 1, any case); "" for everything else.
    QString ExecuteZeAPI(const QStringList& cmdTokens);
    // The answer to the scanner-information request; -1 when it cannot be delivered.
    int GetScannerInfo(const QString& destFileName);

    // The manager's program from the App Paths value; "" when not registered.
    static QString ManagerProgram();
    static bool Installed();
    // "scansnap." + computer name + ".ini" in the common files folder.
    static QString ConfigurationFileName();
    // The work folder + "ScanSnap/", created with `createDir` (raises EZeError rsFolderNotCreated
    // with the reason when that fails).
    static QString DestinationPath(bool createDir);
    // Writes the user-application sections of the configuration file.
    static void WriteUserAppSections(TCustomIniFile& ini);
    // Asks, then registers or removes this program as a user application of the manager.
    static void AddZEAsUserApp();
    static void RemoveZEAsUserApp();
    static bool IsPFUFileListFormat(const QString& iniFileName);
    // Appends the file names of the list, File1 up to FileCount, an absent entry as ""; a count
    // beyond the last entry present is cut there, with an error-log line. Raises EZeError for a
    // ".ini" file that is no file list.
    static void FilesFromPFUFileListFormat(const QString& iniFileName, QStringList& scannedFiles);

    int FLastScanResult = 0;

private:
    // Sends the message to the found manager; raises EZeError when there is none or the link
    // cannot deliver it.
    qint64 send(int code, const QByteArray& data);
    // Starts a program of the manager's folder; a failure is shown as an error message.
    void startShowingError(const QString& programFile, const QString& parameters);

    TScanSnapEdition m_edition = sseManager;
    TScanSnapWindow m_manHWND = 0;
    QString m_managerFolder;
};

// The program's controller, created on first use (raises what its creation raises).
TScanSnapSDK& ScanSnapSDK();
// Frees the program's controller; the next use creates it again.
void ReleaseScanSnapSDK();

}  // namespace zv
