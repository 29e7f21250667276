/*
 * Runs the ScanSnap SDK object, the ScanSnap scanner and the example scan profiles against a
 * temporary folder and a recorded manager link. The fixture points the settings, the work folder
 * and the XDG directories into that folder; installManager then adds a registry entry and a
 * RecordingLink. Tests put answers into the shared ManagerRecord, call the code and read back the
 * messages, starts and close requests. Dialog answers are queued in ui before the call that shows
 * the dialog. ScanSnapSDK() keeps its state between calls, so it is released around each test, and
 * a configuration file it should start from is written before its first use.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <memory>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include "foundation/files/file_security.h"
#include "foundation/platform/accounts.h"
#include "foundation/res_text.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/ze_error.h"
#include "scanning/scanners/scansnap_scanner.h"
#include "scanning/scanners/scansnap_sdk.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_seams.h"
#include "tests/foundation/ini_test_util.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

// What the manager was asked, shared between the test and the installed link.
struct ManagerRecord {
    // Any value but 0 counts as running; SendCopyData also checks that messages go to exactly this
    // window.
    TScanSnapWindow window = 4711;               // the window found; 0 = no manager runs
    std::map<int, qint64> answers;               // the answer by message code (0 when none)
    // Message code and data in the order of sending, including a message whose sending then fails.
    // Tests clear it between steps to count from zero.
    std::vector<std::pair<int, QByteArray>> sent;
    QStringList started;                         // "program|parameters"
    int closeRequests = 0;
    bool refuseStart = false;                    // StartProgram raises
    int failingCode = 0;                         // SendCopyData raises std::runtime_error for it
};

// Answers as a running ScanSnap Manager.
class RecordingLink : public TScanSnapManagerLink {
public:
    // The installed link is owned elsewhere and can be replaced during a test. Sharing the record
    // keeps it readable afterwards and lets a second link continue with the same one.
    explicit RecordingLink(std::shared_ptr<ManagerRecord> record) : m_record(std::move(record)) {}
    TScanSnapWindow FindMainWindow(const QString& windowClass) override
    {
        EXPECT_EQ(windowClass, "ScanSnap Manager MainWndClass");
        return m_record->window;
    }
    qint64 SendCopyData(TScanSnapWindow window, int code, const QByteArray& data) override
    {
        EXPECT_EQ(window, m_record->window);
        // Recorded before the failure below is raised, so a scan request that breaks off still
        // counts as sent.
        m_record->sent.emplace_back(code, data);
        if (code == m_record->failingCode)
            throw std::runtime_error("Verbindung abgerissen");
        // A code without an answer yields 0, which for a scan request means success. Asking count
        // first avoids adding an entry to the map through the index operator.
        return m_record->answers.count(code) ? m_record->answers[code] : 0;
    }
    // Only counts: the window stays set, so the manager still appears to run after a close
    // request.
    void PostCloseRequest(TScanSnapWindow) override { ++m_record->closeRequests; }
    void StartProgram(const QString& programFile, const QString& parameters) override
    {
        // Raised before anything is recorded, so a refused start leaves the started list empty.
        if (m_record->refuseStart)
            throw EZeError("Programm nicht gestartet");
        // The bar is written even without parameters, so a plain start reads "<program>|".
        m_record->started.append(programFile + u'|' + parameters);
    }

private:
    std::shared_ptr<ManagerRecord> m_record;
};

// Reads the number in the messages' little-endian order whatever the machine's own order. The
// caller must make sure that four bytes follow the offset; the tests check the size first where
// the layout matters.
qint32 int32At(const QByteArray& data, int offset)
{
    return qFromLittleEndian<qint32>(data.constData() + offset);
}

class ScanSnapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The trailing slash is needed, because file names are appended directly, as in
        // CommonFilesPath + "scan.ini". The same holds for WorkFolder below.
        m_config.CommonFilesPath = path("Gemeinsam/");
        QDir().mkpath(m_config.CommonFilesPath);
        m_previousConfig = SetConfiguration(&m_config);
        WorkFolder = path("Arbeit/");
        // The SDK object is shared by the whole process. Releasing it drops what an earlier test
        // left in it, such as ActiveProfile and the last scan result, and the next ScanSnapSDK()
        // call starts under this test's folders.
        ReleaseScanSnapSDK();
    }
    void TearDown() override
    {
        // The SDK object goes first, while its link and configuration still exist. The null link
        // brings back the system's own one, and the configuration pointer must leave m_config
        // before the fixture is destroyed.
        ReleaseScanSnapSDK();
        InstallScanSnapManagerLink(nullptr);
        WorkFolder = m_savedWorkFolder;
        SetConfiguration(m_previousConfig);
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    static void writeLines(const QString& fileName, const QStringList& lines)
    {
        // Creates the folders above the file, so tests can name paths that do not exist yet. Lines
        // end with CRLF, the last one too.
        QDir().mkpath(QFileInfo(fileName).path());
        test::writeBytes(fileName, (lines.join("\r\n") + "\r\n").toUtf8());
    }

    // Registers ScanSnap Manager's program (in `folder`) in the test's registry and installs the
    // recording link.
    void installManager(const QString& folder = "PFU")
    {
        const QString program = path(folder + "/PfuSsMon.exe");
        // The content does not matter, only that the program file exists.
        writeLines(program, {"x"});
        // The test registry is an INI file below XDG_CONFIG_HOME: the section is the key, and "@"
        // holds its default value, here the program's path. A later call with another folder moves
        // the installation there.
        writeLines(path("config/Brevant/Zevara/registry-machine.ini"),
                   {"[HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\PfuSsMon.exe]", "@=" + program});
        InstallScanSnapManagerLink(std::make_unique<RecordingLink>(manager));
    }

    QString configFile() const { return TScanSnapSDK::ConfigurationFileName(); }

    // Must stay the first member: the two environment settings below use it in their initializers.
    // Members are destroyed in reverse order, so the folder is removed after them.
    QTemporaryDir m_dir;
    test::ScopedEnv m_configHome{"XDG_CONFIG_HOME", m_dir.filePath("config")};
    test::ScopedEnv m_configDirs{"XDG_CONFIG_DIRS", m_dir.filePath("etc")};
    TConfiguration m_config;
    TConfiguration* m_previousConfig = nullptr;
    // Taken while the fixture is constructed, before SetUp replaces the global work folder;
    // TearDown writes it back.
    QString m_savedWorkFolder = WorkFolder;
    std::shared_ptr<ManagerRecord> manager = std::make_shared<ManagerRecord>();
    // Stands in for the dialogs and the error log. Its dialog list grows over a whole test, so
    // tests compare sizes before and after a call or look at the last entry.
    test::ScriptedSeams ui;
};

TEST_F(ScanSnapTest, ConfigurationFileFollowsProfileLanguageAndOverrides)
{
    installManager();
    m_config.OcrExecuteTime = 255;
    m_config.ScanCreatePDFA = true;
    // The names differ between profile and manager file. For "Duplex", ResolutionFS=3 becomes
    // ScanMode 3, PixelType=2 ColorMode 2, ImgFrameFS=1 PaperSize 1 and CorrectSkew=1 Deskew 1.
    // Duplex is inverted: Duplex=1 becomes ScanningSide 0. StackPageCount=3 reaches PDFPageDivide
    // only with StackScan=1 ("Drei"); with StackScan=2 ("Barcode") the value is 0.
    writeLines(m_config.CommonFilesPath + "scan.ini",
               {"[Duplex]", "Duplex=1", "Rotation=1", "ResolutionFS=3", "PixelType=2", "ImgFrameFS=1", "CorrectSkew=1",
                "ScanSnapFormat=2", "ContinueScan=1",
                "[Drei]", "Duplex=0", "Rotation=0", "ExecuteOCR=0", "StackScan=1", "StackPageCount=3", "CorrectSkew=0",
                "[Barcode]", "StackScan=2", "StackPageCount=3", "Barcode=Code39,TRENN"});
    // The section named like the profile wins over the computed values, so ColorMode is 3 for
    // "Drei". The line with the semicolon is a comment: Rename stays 0, and no key named ";Rename"
    // may appear.
    writeLines(m_config.CommonFilesPath + "scansnap-overwrite.ini",
               {"[Drei]", "ColorMode=3", ";Rename=1"});
    struct Case {
        const char* profile;   // "" = without profile
        const char* language;
        bool showUI;
        std::map<QString, QString> expected;  // Scanning keys; "-" = absent
    };
    // SearchableLang follows the program language: DEU gives 3 and ENU gives 1, and PLK gets 1 as
    // well. Without a profile the keys for deskewing and text recognition are absent altogether.
    const std::vector<Case> cases{
        {"", "DEU", false,
         {{"ScanningSide", "0"}, {"Deskew", "-"}, {"Searchable", "-"}, {"OcrPage", "-"}, {"SearchableLang", "-"},
          {"Format", "1"}}},
        {"Duplex", "DEU", false,
         {{"ScanMode", "3"}, {"ColorMode", "2"}, {"PaperSize", "1"}, {"ScanningSide", "0"}, {"Rotation", "1"},
          {"ContinueScan", "1"}, {"Deskew", "1"}, {"Searchable", "1"}, {"OcrPage", "1"}, {"SearchableLang", "3"},
          {"Format", "2"}, {"PDFPageDivide", "0"}, {"PDFA", "1"}, {"Rename", "0"}, {"BlankPageSkip", "1"},
          {"HighCompression", "0"}, {"TextOnlyDocument", "1"}}},
        {"Drei", "ENU", false,
         {{"ScanningSide", "1"}, {"Rotation", "0"}, {"PDFPageDivide", "3"}, {"Deskew", "0"}, {"Searchable", "0"},
          {"SearchableLang", "1"}, {"ColorMode", "3"}, {"Rename", "0"}, {";Rename", "-"}}},
        {"Barcode", "PLK", false, {{"PDFPageDivide", "0"}, {"SearchableLang", "1"}}},
        {"Drei", "DEU", true, {{"ScanMode", "-"}, {"SaveFolder", "-"}, {"ColorMode", "-"}}},
    };
    // The order counts, because all cases write the same file. The first one finds no file, which
    // the check of the key order needs; the last one finds a filled Scanning section, so its empty
    // section proves that the old keys were removed.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + "/" + c.language + (c.showUI ? "/UI" : ""));
        const auto previous = SetLanguageTexts({{"rsLanguageExt", QString::fromLatin1(c.language)}});
        TScanSnapScanner scanner;
        const QString name = QString::fromLatin1(c.profile);
        std::unique_ptr<TScanProfile> profile =
            name.isEmpty() ? nullptr : std::make_unique<TScanProfile>(QString(), name);
        // Without a profile the scanner's own settings are handed over together with a null
        // profile.
        scanner.SetupScanner(c.showUI, profile ? profile->ScanSettings : scanner.CurrSettings(), profile.get());
        SetLanguageTexts(previous);

        // Opened after SetupScanner, so it reads what was really written to disk. An absent key is
        // turned into "-" to tell it from a key with an empty value.
        const TMemIniFile ini(configFile());
        for (const auto& [key, value] : c.expected)
            EXPECT_EQ(ini.ValueExists("Scanning", key) ? ini.ReadString("Scanning", key, "") : QString("-"), value)
                << key.toStdString();
        if (name.isEmpty()) {
            // A new file: the keys in the order of the table, after the user-application sections.
            EXPECT_EQ(ini.ReadSection("Scanning"),
                      (QStringList{"ScanMode", "ColorMode", "PaperSize", "ScanningSide", "Rotation", "ContinueScan",
                                   "Format", "PDFPageDivide", "SaveFolder", "PDFA", "Rename", "BlankPageSkip",
                                   "HighCompression", "TextOnlyDocument"}));
            EXPECT_EQ(ini.ReadSections(),
                      (QStringList{"Info", "Launch", "0x0407", "0x0409", "Application", "Scanning"}));
        }
        if (c.showUI) {
            EXPECT_TRUE(ini.ReadSection("Scanning").isEmpty());
            EXPECT_EQ(ini.ReadString("Launch", "Label", ""), "Zevara");  // the other sections stay
            // With the user interface no scan settings are written, so the checks of profile and
            // save folder below do not apply.
            continue;
        }
        EXPECT_EQ(ini.ReadString("Info", "ZevaraScanProfile", "-"), name.isEmpty() ? "-" : name);
        EXPECT_EQ(ScanSnapSDK().ActiveProfile, name);
        EXPECT_EQ(ini.ReadString("Info", "ZevaraUseLastProfile", ""), "1");
        EXPECT_EQ(ini.ReadString("Launch", "Label", ""), "Zevara");
        EXPECT_EQ(ini.ReadString("0x0409", "QuickMenuDescription", ""), "Archiving Software");
        const QString saveFolder = ini.ReadString("Scanning", "SaveFolder", "");
        // SetupScanner must also create this folder, not just name it.
        EXPECT_EQ(saveFolder, WorkFolder + "ScanSnap/");
        EXPECT_TRUE(QFileInfo(saveFolder).isDir());
    }
    // Nothing above asked the manager to scan.
    EXPECT_TRUE(manager->sent.empty());
}

// Settings that do not reach the file leave the active profile as it was, so that the scanned
// files are not imported with a profile the manager never got.
TEST_F(ScanSnapTest, ConfigurationFileThatCannotBeWrittenRaises)
{
    installManager();
    TScanSnapScanner scanner;
    // A marker unlike the new profile's name: if it is still there after each failure, the profile
    // was not switched too early.
    ScanSnapSDK().ActiveProfile = "Bisher";
    const TScanProfile profile(QString(), "Neu");
    TScanSnapSDK::DestinationPath(true);
    // Without write permission no file can be created in the folder, while the execute bit keeps
    // it accessible, so the failure comes from saving.
    QFile::setPermissions(m_config.CommonFilesPath, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    test::runWithFilePermissions(
        [&] { EXPECT_THROW(scanner.SetupScanner(false, profile.ScanSettings, &profile), EIniFileError); });
    // Restored at once, so that the second half fails only because of its save folder, and so that
    // the temporary folder can be emptied at the end.
    QFile::setPermissions(m_config.CommonFilesPath,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(QFileInfo::exists(configFile()));
    EXPECT_EQ(ScanSnapSDK().ActiveProfile, "Bisher");

    // A save folder that cannot be created raises before anything is saved.
    WorkFolder = path("Andere Arbeit/");
    // A file with the folder's name blocks its creation without any change of permissions.
    // writeLines creates the work folder itself, so only the last step of the path fails.
    writeLines(WorkFolder + "ScanSnap", {"eine Datei"});
    try {
        scanner.SetupScanner(false, profile.ScanSettings, &profile);
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        // Only the start is compared; the text after the line break is left open.
        EXPECT_TRUE(e.message().startsWith("Verzeichnis \"" + WorkFolder + "ScanSnap/\" konnte nicht erstellt werden.\n"))
            << e.message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(configFile()));
    EXPECT_EQ(ScanSnapSDK().ActiveProfile, "Bisher");
    EXPECT_TRUE(manager->sent.empty());
}

TEST_F(ScanSnapTest, ScannerTextsAndCapabilities)
{
    installManager();
    // The name is found in any case, while SourceName() returns the fixed spelling.
    const std::unique_ptr<TCustomScanner> created = TCustomScanner::CreateScanner("scansnap DIRECT", nullptr);
    auto* scanner = dynamic_cast<TScanSnapScanner*>(created.get());
    // ASSERT, because the pointer is used in all the lines below.
    ASSERT_NE(scanner, nullptr);
    EXPECT_EQ(scanner->ScannerType(), sctScanSnap);
    EXPECT_EQ(scanner->SourceName(), "ScanSnap direct");
    // These are the values right after creation, with no profile applied. PixelTypeInt 1 is the
    // automatic colour detection, as the table of texts below shows.
    const TScannerSettings& s = scanner->CurrSettings();
    EXPECT_TRUE(s.CanScanWithoutUI && s.CanSetAutoFeed && s.AutoFeed && s.FeederEnabled && s.AutoRotate
                && s.SetResolution && s.CanSetPixelType && s.CanSetDuplex && s.Duplex);
    EXPECT_FALSE(s.CanSetFeederEnabled || s.ContinueScan);
    EXPECT_EQ(s.ResolutionFS, 99);
    EXPECT_EQ(s.PixelTypeInt, 1);
    EXPECT_EQ(scanner->SupportedPixelTypes(), (QList<int>{1, 2, 3, 4, 5}));

    // The list is passed on to the next two calls without being cleared. The five resolution texts
    // must not remain in the ten page formats, nor those in the single information line, so each
    // call has to replace the content.
    QStringList items{"alt"};
    scanner->FillResolutionList(items);
    EXPECT_EQ(items, (QStringList{"Automatische Auflösung", "Normal (Farbe/Grau: 150 dpi, S&W: 300 dpi)",
                                  "Fein (Farbe/Grau: 200 dpi, S&W: 400 dpi)", "Beste (Farbe/Grau: 300 dpi, S&W: 600 dpi)",
                                  "Hervorragend (Farbe/Grau: 600 dpi, S&W: 1200 dpi)"}));
    // 0 and 6 lie just outside the supported codes 1 to 5 and must give a text instead of failing.
    const std::vector<std::pair<int, QString>> colours{{1, "Automatische Farberkennung"}, {3, "Schwarz/Weiß"},
                                                       {5, "Grau"}, {0, "unbekannt"}, {6, "unbekannt"}};
    for (const auto& [code, text] : colours)
        EXPECT_EQ(scanner->GetPixelTypeString(code), text);
    TScanSnapScanner::GetPageFormats(items);
    ASSERT_EQ(items.size(), 10);
    EXPECT_EQ(items.first(), "Automatische Erkennung");
    EXPECT_EQ(items.last(), "Legal (216 x 355,6 mm)");
    scanner->GetScannerInfos(items);
    EXPECT_EQ(items, QStringList{"Gerät: ScanSnap direct"});
    // Nothing was started: the manager ran already.
    EXPECT_TRUE(manager->started.isEmpty());
}

TEST_F(ScanSnapTest, DefaultProfileIsActivated)
{
    installManager();
    writeLines(m_config.CommonFilesPath + "scan.ini", {"[Simplex-Scan]", "PixelType=5", "Duplex=0"});
    // Written before the first ScanSnapSDK() call of this test, because the object takes its
    // default profile from this file.
    writeLines(configFile(), {"[Info]", "ZevaraScanProfile=Simplex-Scan", "ZevaraUseLastProfile=0"});
    ScanSnapSDK().ActiveProfile = "Anderes";
    // Activating does more than set the name: the profile's settings go into the manager's file,
    // PixelType=5 as ColorMode 5 and Duplex=0 as ScanningSide 1. ZevaraUseLastProfile keeps its 0,
    // whereas a newly created file gets 1.
    ScanSnapSDK().ActivateDefaultProfile();
    EXPECT_EQ(ScanSnapSDK().ActiveProfile, "Simplex-Scan");
    const TMemIniFile ini(configFile());
    EXPECT_EQ(ini.ReadString("Scanning", "ColorMode", ""), "5");
    EXPECT_EQ(ini.ReadString("Scanning", "ScanningSide", ""), "1");
    EXPECT_EQ(ini.ReadString("Info", "ZevaraUseLastProfile", ""), "0");
}

TEST_F(ScanSnapTest, MessagesAreBuiltInTheirLayouts)
{
    const QByteArray bracket = ScanSnapBracketData(1);
    // A 4-byte number and a text field of 255 bytes make 259. The name takes 18 bytes from offset
    // 4, and the remaining 237 are zero.
    ASSERT_EQ(bracket.size(), 259);
    EXPECT_EQ(int32At(bracket, 0), 1);
    EXPECT_EQ(bracket.mid(4, 18), "Brevant Zevara Ixa");
    EXPECT_EQ(bracket.mid(22), QByteArray(237, '\0'));

    const QByteArray scan = ScanSnapScanData(false);
    ASSERT_EQ(scan.size(), 8);
    // The first number is 0; the second is the inverted duplex flag: 1 for one side, 0 for both,
    // just as ScanningSide in the configuration file.
    EXPECT_EQ(int32At(scan, 0), 0);
    EXPECT_EQ(int32At(scan, 4), 1);
    EXPECT_EQ(int32At(ScanSnapScanData(true), 4), 0);

    const QByteArray info = ScanSnapScannerInfoData("C:\\Scan\\Übersicht.txt");
    ASSERT_EQ(info.size(), 264);
    EXPECT_EQ(int32At(info, 0), 0);
    // The umlaut must take one byte, so that the name's 21 characters fill 21 bytes; UTF-8 would
    // need 22. The literal is split because a hexadecimal escape goes on as long as hex digits
    // follow and would swallow the "be".
    EXPECT_EQ(info.mid(4, 21), QByteArray("C:\\Scan\\\xDC" "bersicht.txt"));
    EXPECT_EQ(info.mid(25, 239), QByteArray(239, '\0'));
    // A name too long for its field keeps its closing zero.
    EXPECT_EQ(ScanSnapScannerInfoData(QString(300, u'a')).mid(4, 256), QByteArray(255, 'a') + '\0');
}

TEST_F(ScanSnapTest, ScanBracketsTheRequestAndReportsResults)
{
    installManager();
    struct Case {
        qint64 answer;
        bool showError;
        const char* text;  // "" = no message
    };
    // 4 has no text because errors are switched off for it. 17 has no message of its own and shows
    // that such codes are reported by number.
    const std::vector<Case> cases{
        {0, true, ""},
        {4, false, ""},
        {1, true, "Es wird bereits gescannt oder der ScanSnap Manager ist geöffnet."},
        {5, true, "Parameterfehler"},
        {6, true, "Der Scanner ist im Ruhemodus, nicht angeschlossen oder wird vom Mobilgerät genutzt.\n"
                  "Tipp: Blaue Scantaste drücken oder Touchscreen berühren."},
        {17, true, "Fehler 17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        manager->sent.clear();
        manager->answers[ssmScan] = c.answer;
        const size_t dialogs = ui.dialogs().size();
        // An answer is queued only when a dialog is due, so that none is left over for the next
        // case.
        if (*c.text)
            ui.answer(mrOk);
        EXPECT_EQ(ScanSnapSDK().Scan(false, c.showError), c.answer == 0);
        EXPECT_EQ(ScanSnapSDK().ExecuteZeAPI({"scansnap", "LastScanResult"}), QString::number(c.answer));
        // Three messages even when the scan is refused: bracket 0, the request, bracket 1. The
        // closing one must not depend on the answer. ASSERT protects the index accesses that
        // follow.
        ASSERT_EQ(manager->sent.size(), 3u);
        EXPECT_EQ(manager->sent[0], std::make_pair(int(ssmBracket), ScanSnapBracketData(0)));
        EXPECT_EQ(manager->sent[1], std::make_pair(int(ssmScan), ScanSnapScanData(false)));
        EXPECT_EQ(manager->sent[2], std::make_pair(int(ssmBracket), ScanSnapBracketData(1)));
        ASSERT_EQ(ui.dialogs().size(), dialogs + (*c.text ? 1 : 0));
        if (*c.text) {
            const TaskDialogRequest& dlg = ui.dialogs().back();
            EXPECT_EQ(dlg.title, "ScanSnap");
            EXPECT_EQ(dlg.text, QString::fromUtf8(c.text));
            EXPECT_EQ(dlg.type, TMsgDlgType::mtError);
            EXPECT_EQ(dlg.buttons, (TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}));
            EXPECT_EQ(dlg.helpContext, 11506);
        }
    }
    // The scanner scans with its duplex setting and shows errors.
    manager->sent.clear();
    manager->answers[ssmScan] = 0;
    TScanSnapScanner scanner;
    // A dialog would need a queued answer, so the request must be answered with 0 here. Index 1 is
    // the scan request between the brackets, with duplex on as in the scanner's initial settings.
    EXPECT_TRUE(scanner.ExecuteScan());
    EXPECT_EQ(manager->sent.at(1).second, ScanSnapScanData(true));

    manager->answers[ssmScannerInfo] = 9;
    manager->sent.clear();
    // The manager's answer is returned unchanged, and the request goes out first, without an
    // opening bracket before it.
    EXPECT_EQ(ScanSnapSDK().GetScannerInfo("info.txt"), 9);
    EXPECT_EQ(manager->sent.at(0), std::make_pair(int(ssmScannerInfo), ScanSnapScannerInfoData("info.txt")));

    // A link that fails in another way: the error goes on, and the closing bracket is still sent.
    manager->sent.clear();
    manager->failingCode = ssmScan;
    // The exception is not an EZeError, so cleaning up for the program's own errors alone would
    // not be enough.
    EXPECT_THROW(ScanSnapSDK().Scan(true, true), std::runtime_error);
    ASSERT_EQ(manager->sent.size(), 3u);
    EXPECT_EQ(manager->sent[2], std::make_pair(int(ssmBracket), ScanSnapBracketData(1)));
    // The scan before ended with 0, so -1 shows that the broken one does not keep the old result.
    EXPECT_EQ(ScanSnapSDK().LastScanResult(), -1);
}

TEST_F(ScanSnapTest, SubCommandsInAnyCase)
{
    installManager();
    writeLines(configFile(), {"[Info]", "ZevaraScanProfile=Simplex-Scan", "ZevaraUseLastProfile=0"});
    TScanSnapSDK& sdk = ScanSnapSDK();
    // Both values come from the file written above, which is why it has to exist before
    // ScanSnapSDK() is called.
    EXPECT_FALSE(sdk.UseLastProfileAsDefault);
    EXPECT_EQ(sdk.DefaultProfile, "Simplex-Scan");
    // An unknown or empty command gives an empty text, not an error. Before any scan the last
    // result is 0.
    const std::vector<std::pair<QString, QString>> cases{
        {"installed", "1"},           {"MANAGERRUNNING", "1"}, {"WindowHandle", "4711"},
        {"IniFileName", configFile()}, {"profilename", "Simplex-Scan"}, {"LastScanResult", "0"},
        {"Unbekannt", ""},             {"", ""},
    };
    for (const auto& [command, result] : cases)
        EXPECT_EQ(sdk.ExecuteZeAPI({"ScanSnap", command}), result) << command.toStdString();
    EXPECT_EQ(sdk.ExecuteZeAPI({"ScanSnap"}), "");

    // The explicit command starts the program although a manager window is already found.
    EXPECT_EQ(sdk.ExecuteZeAPI({"ScanSnap", "startmanager"}), "");
    EXPECT_EQ(manager->started, QStringList{path("PFU/PfuSsMon.exe") + "|"});
    EXPECT_EQ(sdk.ExecuteZeAPI({"ScanSnap", "exitmanager"}), "");
    EXPECT_EQ(manager->closeRequests, 1);
    EXPECT_EQ(sdk.ExecuteZeAPI({"ScanSnap", "Scan"}), "");
    // Without further arguments the command scans both sides. No answer is set for the request, so
    // it counts as successful and no dialog appears.
    EXPECT_EQ(manager->sent.at(1), std::make_pair(int(ssmScan), ScanSnapScanData(true)));
}

// The manager's settings: the home edition's own program, else the manager's program with its
// launch file (ScanSnapLaunch.ini before Launch.ini), quoted when the name holds a blank; a start
// that fails is shown as an error.
TEST_F(ScanSnapTest, ManagerSettingsAreOpened)
{
    struct Case {
        const char* folder;
        QStringList files;   // in the manager's folder
        bool refuseStart;
        const char* started;  // "<folder>/program|parameters" with <f> for the folder; "" = nothing
    };
    // "Home" holds both files, so the home edition's program has to win over Launch.ini. "Nur
    // Launch" has a blank in the folder's name, so the parameter is quoted while the program's
    // name is not. "Ohne" has no launch file, and nothing is started, without a message.
    const std::vector<Case> cases{
        {"Home", {"PfuSshMain.exe", "Launch.ini"}, false, "<f>/PfuSshMain.exe|"},
        {"Beide", {"Launch.ini", "ScanSnapLaunch.ini"}, false, "<f>/PfuSsMon.exe|<f>/ScanSnapLaunch.ini"},
        {"Nur Launch", {"Launch.ini"}, false, "<f>/PfuSsMon.exe|\"<f>/Launch.ini\""},
        {"Ohne", {}, false, ""},
        {"Verweigert", {"Launch.ini"}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // Each case installs the manager in another folder, so nothing held from the previous one
        // may remain.
        ReleaseScanSnapSDK();
        const QString folder = QString::fromLatin1(c.folder);
        installManager(folder);
        for (const QString& file : c.files)
            writeLines(path(folder + "/" + file), {"[x]"});
        manager->started.clear();
        manager->refuseStart = c.refuseStart;
        // The dialogs of earlier cases stay in the list, so only the increase is checked.
        const size_t dialogs = ui.dialogs().size();
        if (c.refuseStart)
            ui.answer(mrOk);
        TScanSnapScanner::OpenManagerSettings();
        QString expected = QString::fromLatin1(c.started);
        expected.replace("<f>", path(folder));
        EXPECT_EQ(manager->started, expected.isEmpty() ? QStringList() : QStringList{expected});
        ASSERT_EQ(ui.dialogs().size(), dialogs + (c.refuseStart ? 1 : 0));
        if (c.refuseStart) {
            EXPECT_EQ(ui.dialogs().back().text, "Programm nicht gestartet");
            EXPECT_EQ(ui.dialogs().back().type, TMsgDlgType::mtError);
        }
    }
}

TEST_F(ScanSnapTest, FileLists)
{
    const QString list = path("Liste.INI");
    // File2 is left out on purpose: it becomes an empty name, so the later entries keep their
    // positions. The names are added behind "vorher", and both the extension and FileDesc are
    // accepted in any case.
    writeLines(list, {"[INFO]", "FileDesc=PfuFileListFormat", "[FILES]", "FileCount=3", "File1=/a/eins.pdf",
                      "File3=/a/drei.pdf"});
    EXPECT_TRUE(TScanSnapSDK::IsPFUFileListFormat(list));
    QStringList files{"vorher"};
    TScanSnapSDK::FilesFromPFUFileListFormat(list, files);
    EXPECT_EQ(files, (QStringList{"vorher", "/a/eins.pdf", "", "/a/drei.pdf"}));

    const QString text = path("liste.txt");
    writeLines(text, {"[INFO]", "FileDesc=PFUFILELISTFORMAT", "[FILES]", "FileCount=1", "File1=/a/eins.pdf"});
    EXPECT_FALSE(TScanSnapSDK::IsPFUFileListFormat(text));
    files.clear();
    // With another extension the content is not even considered: nothing is added and nothing is
    // raised, although FileDesc is right. An .ini file with a wrong FileDesc, as below, raises
    // instead.
    TScanSnapSDK::FilesFromPFUFileListFormat(text, files);
    EXPECT_TRUE(files.isEmpty());

    const QString other = path("andere.ini");
    writeLines(other, {"[INFO]", "FileDesc=PFUFILELIST", "[FILES]", "FileCount=1", "File1=/a/eins.pdf"});
    EXPECT_FALSE(TScanSnapSDK::IsPFUFileListFormat(other));
    EXPECT_FALSE(TScanSnapSDK::IsPFUFileListFormat(path("fehlt.ini")));
    try {
        TScanSnapSDK::FilesFromPFUFileListFormat(other, files);
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), "\"" + other + "\" ist keine gültige PFUFileListFormat-Datei.");
    }
    EXPECT_TRUE(files.isEmpty());

    const QString noCount = path("leer.ini");
    // No FileCount is a valid empty list, which is not worth a log line.
    writeLines(noCount, {"[INFO]", "FileDesc=PFUFILELISTFORMAT"});
    TScanSnapSDK::FilesFromPFUFileListFormat(noCount, files);
    EXPECT_TRUE(files.isEmpty());
    EXPECT_TRUE(ui.errorLogLines().isEmpty());

    // A count beyond the entries present (a list from anywhere) is cut at the last entry, once
    // logged, so that no run of empty names is added.
    const QString huge = path("gross.ini");
    // The last usable entry is number 3, found in spite of its lower-case name. 9999999999 does
    // not fit into 32 bits and FileX has no number, so neither extends the list. The result has
    // three names, with an empty one for File2.
    writeLines(huge, {"[INFO]", "FileDesc=PFUFILELISTFORMAT", "[FILES]", "FileCount=2000000000", "File1=/a/eins.pdf",
                      "file3=/a/drei.pdf", "File9999999999=/a/weit.pdf", "FileX=/a/x.pdf"});
    TScanSnapSDK::FilesFromPFUFileListFormat(huge, files);
    EXPECT_EQ(files, (QStringList{"/a/eins.pdf", "", "/a/drei.pdf"}));
    EXPECT_EQ(ui.errorLogLines(),
              QStringList{"Dateiliste \"" + huge + "\": FileCount ist 2000000000, der letzte vorhandene Eintrag ist "
                          "File3; die Einträge danach werden übergangen."});
}

TEST_F(ScanSnapTest, UserApplicationIsRegisteredAndRemoved)
{
    installManager();
    ui.answer(mrNo);
    TScanSnapSDK::AddZEAsUserApp();
    // Declining must leave no trace, so not even the configuration file is created.
    EXPECT_FALSE(QFileInfo::exists(configFile()));
    const TaskDialogRequest question = ui.dialogs().back();
    EXPECT_EQ(question.text, "Möchten Sie jetzt die erweiterten Funktionen für Fujitsu ScanSnap einrichten?");
    EXPECT_EQ(question.type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(question.buttons, (TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp}));
    EXPECT_EQ(question.helpContext, 11506);

    ui.answer(mrYes);
    TScanSnapSDK::AddZEAsUserApp();
    EXPECT_EQ(TMemIniFile(configFile()).ReadString("Launch", "QuickMenu", ""), "1");
    const QString machine = path("config/Brevant/Zevara/registry-machine.ini");
    const QString extension = "HKLM\\SOFTWARE\\WOW6432Node\\PFU\\ScanSnap Extension\\Brevant Zevara Ixa";
    const QString software = "HKLM\\SOFTWARE\\WOW6432Node\\PFU\\ScanSnap Software\\Brevant Zevara Ixa";
    {
        // Read inside its own block: the object holds the file's state at this moment, and the
        // check after the removal needs a new one.
        const TMemIniFile reg(machine);
        EXPECT_TRUE(reg.ReadString(extension, "@", "").endsWith("DodaReRu.exe"));
        EXPECT_EQ(reg.ReadString(extension, "Config", ""), configFile());
        EXPECT_FALSE(reg.ReadString(extension, "Path", "").isEmpty());
        EXPECT_FALSE(reg.ReadString(software, "Version", "").isEmpty());
    }

    ui.answer(mrYes);
    TScanSnapSDK::RemoveZEAsUserApp();
    EXPECT_EQ(ui.dialogs().back().text, "Das Programm jetzt aus der ScanSnap-Anwendungsliste entfernen?");
    const TMemIniFile reg(machine);
    // Both keys written by the registration have to go, not just one of them.
    EXPECT_FALSE(reg.SectionExists(extension));
    EXPECT_FALSE(reg.SectionExists(software));
    // The manager's own entry stays.
    EXPECT_TRUE(TScanSnapSDK::Installed());
}

// Keys that cannot be deleted raise the registry text: the user learns that the program is still
// in the manager's list.
TEST_F(ScanSnapTest, RegistryKeysThatCannotBeDeletedRaise)
{
    installManager();
    ui.answer(mrYes);
    TScanSnapSDK::AddZEAsUserApp();
    const QString folder = path("config/Brevant/Zevara");
    const QString machine = folder + "/registry-machine.ini";
    // The bytes are compared at the end to show that a failed removal leaves the registry file
    // wholly unchanged.
    const QByteArray before = test::readBytes(machine);
    ui.answer(mrYes);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Both permissions are taken away: a read-only folder prevents replacing the file by a new
    // one, a read-only file prevents writing into it.
    QFile::setPermissions(machine, QFileDevice::ReadOwner);
    // Stays empty when nothing is raised, so the comparison below also fails in that case.
    QString message;
    test::runWithFilePermissions([&] {
        try {
            TScanSnapSDK::RemoveZEAsUserApp();
        } catch (const EZeError& e) {
            message = e.message();
        }
    });
    // Given back before the checks, so that the temporary folder can be removed whatever they
    // find.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(machine, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_TRUE(message.startsWith("Fehler beim Speichern in Registrierdatenbank (HKEY_LOCAL_MACHINE)."))
        << message.toStdString();
    EXPECT_EQ(test::readBytes(machine), before);
}

TEST_F(ScanSnapTest, RegistryRefusalKeepsTheSavedConfiguration)
{
    // A machine registry file that cannot be written (a folder in its place).
    QDir().mkpath(path("config/Brevant/Zevara/registry-machine.ini"));
    ui.answer(mrYes);
    try {
        TScanSnapSDK::AddZEAsUserApp();
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(),
                  "Fehler beim Speichern in Registrierdatenbank (HKEY_LOCAL_MACHINE). Vermutlich besitzen Sie nicht "
                  "die erforderlichen Zugriffsrechte. Melden Sie sich ggf. als Windows-Administrator an, um die "
                  "Einstellungen zu speichern.");
    }
    // The configuration is saved before the registry is written, and the error does not undo it.
    // Scanning is absent, because registering writes no scan settings.
    EXPECT_EQ(TMemIniFile(configFile()).ReadSections(), (QStringList{"Info", "Launch", "0x0407", "0x0409", "Application"}));
}

TEST_F(ScanSnapTest, WithoutManagerNothingIsReportedDone)
{
    // This system's link: ScanSnap Manager is not installed and never runs.
    EXPECT_EQ(ScanSnapSDK().ExecuteZeAPI({"ScanSnap", "Installed"}), "0");
    try {
        // The constructor itself must raise, so that no scanner object exists without a manager.
        // Creating it by name further down must raise in the same way.
        TScanSnapScanner scanner;
        ADD_FAILURE() << "created";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), "\"ScanSnap direct\" wurde nicht gefunden.");
    }
    EXPECT_THROW(TCustomScanner::CreateScanner("scansnap DIRECT", nullptr), EZeError);

    // Scan reports the absent manager in a dialog and returns false instead of raising, so one
    // answer is needed.
    ui.answer(mrOk);
    EXPECT_FALSE(ScanSnapSDK().Scan(true, true));
    EXPECT_EQ(ScanSnapSDK().LastScanResult(), -1);
    EXPECT_EQ(ui.dialogs().back().title, "ScanSnap");
    EXPECT_EQ(ui.dialogs().back().text, "ScanSnap Manager ist auf diesem System nicht verfügbar.");
    EXPECT_EQ(ScanSnapSDK().GetScannerInfo("x"), -1);

    // Installed, but the started manager does not appear: the start fails with the link's text.
    installManager();
    manager->window = 0;
    // Takes the recording link out again: the program is registered, but the system's own link
    // cannot start it. The window number 0 set above matters only once the recording link is back.
    InstallScanSnapManagerLink(nullptr);
    writeLines(path("PFU/PfuSsMon.exe"), {"x"});
    ReleaseScanSnapSDK();
    ui.answer(mrOk);
    // The user sees the reason in a dialog, and the caller still gets the exception.
    EXPECT_THROW(TScanSnapScanner(), EZeError);
    EXPECT_EQ(ui.dialogs().back().text, "ScanSnap Manager ist auf diesem System nicht verfügbar.");
    EXPECT_EQ(ui.dialogs().back().type, TMsgDlgType::mtError);

    // A recording manager that is not found is never asked.
    InstallScanSnapManagerLink(std::make_unique<RecordingLink>(manager));
    ReleaseScanSnapSDK();
    // Errors are off, so no dialog answer is queued. The result is -1, the same as for a link that
    // broke off, and not the manager's 0.
    EXPECT_FALSE(ScanSnapSDK().Scan(true, false));
    EXPECT_EQ(ScanSnapSDK().LastScanResult(), -1);
    EXPECT_TRUE(manager->sent.empty());
    // A started manager that now appears is found.
    manager->window = 12;
    TScanSnapScanner scanner;
    // Only one start may be recorded for the failed scan and the new scanner together; starts
    // through the system's link are not in this record.
    EXPECT_EQ(manager->started.size(), 1);
    EXPECT_TRUE(ScanSnapSDK().ManagerRunning());
}

TEST_F(ScanSnapTest, ExampleProfilesAreWrittenWhenInstalled)
{
    installManager();
    const QString scanIni = m_config.CommonFilesPath + "scan.ini";
    // The existing profile has two values of its own: Hint, which the examples set too, and
    // ShowProgressbar, which they do not.
    writeLines(scanIni, {"[Duplex-Scan]", "Hint=alt", "ShowProgressbar=0"});
    EXPECT_TRUE(TScanProfile::AddDefaultScanSnapProfiles(false));
    EXPECT_EQ(TMemIniFile(scanIni).ReadSections(), (QStringList{"Duplex-Scan", "Simplex-Scan", "Stapeltrennung"}));
    // Without overwriting, the two absent profiles are added and the existing one is left alone,
    // without any question.
    EXPECT_EQ(TScanProfile(scanIni, "Duplex-Scan").Hint, "alt");
    const TScanProfile split(scanIni, "Stapeltrennung");
    EXPECT_EQ(split.Hint, "[automatisch]Fujitsu ScanSnap, manuelle Stapeltrennung, Duplex");
    EXPECT_EQ(split.ShortCut, "Umsch+Strg+T");
    EXPECT_EQ(split.SourceName, "ScanSnap direct");
    EXPECT_EQ(split.StackScan.Mode, stscManually);
    EXPECT_EQ(split.DefaultFieldValue("project"), "{SearchField:*ProjectNavigator}");
    EXPECT_TRUE(split.ScanSettings.Duplex && split.ScanSettings.CanSetDuplex && split.ScanSettings.AutoRotate);
    EXPECT_EQ(split.CorrectSkew, 1);

    // Overwriting asks per profile; an overwritten profile keeps what the examples do not set.
    for (const int answer : {mrNo, mrYes, mrNo})
        ui.answer(answer);
    // The questions do not follow the order in the file: the second one is about "Duplex-Scan" and
    // gets the only Yes. Index 1 in the dialog list is right because the call above asked nothing.
    EXPECT_TRUE(TScanProfile::AddDefaultScanSnapProfiles(true));
    EXPECT_EQ(ui.dialogs().at(1).title, "Scan-Profile");
    EXPECT_EQ(ui.dialogs().at(1).text, "\"Duplex-Scan\" ist bereits vorhanden. Überschreiben?");
    const TScanProfile duplex(scanIni, "Duplex-Scan");
    EXPECT_EQ(duplex.Hint, "[automatisch]Fujitsu ScanSnap, Duplex");
    // The Hint is replaced, but the 0 from ShowProgressbar survives, so overwriting changes single
    // values and does not rewrite the section.
    EXPECT_FALSE(duplex.ShowProgress);

    // False means that nothing was added, since all three profiles exist by now. Switching on the
    // module adds a fourth one, and the same call returns true again.
    EXPECT_FALSE(TScanProfile::AddDefaultScanSnapProfiles(false));
    m_config.ModuleStarkePraxis = true;
    EXPECT_TRUE(TScanProfile::AddDefaultScanSnapProfiles(false));
    const TScanProfile prescription(scanIni, "Heilmittelverordnung");
    EXPECT_EQ(prescription.StackScan.Mode, stscPageCount);
    EXPECT_EQ(prescription.StackScan.PageCount, 2);
    EXPECT_EQ(prescription.MacroBeforeAppend(), "{RecognizePrescription:1}");
    EXPECT_FALSE(prescription.ShowDlg());
    EXPECT_FALSE(prescription.ExecuteOCR);
    // Set by this example profile; a newly created scanner starts with 99.
    EXPECT_EQ(prescription.ScanSettings.ResolutionFS, 3);
}

}  // namespace
}  // namespace zv
