// Units: ze_registry (storages), registry (registry files), admin_server (in-process server).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "foundation/platform/admin_server.h"
#include "foundation/settings/ini_file.h"
#include "foundation/settings/ze_registry.h"
#include "foundation/files/zip_archive.h"
#include "ini_test_util.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

using test::readBytes;
using test::writeBytes;

// A private configuration home and machine-wide configuration folder, open to every user so
// that the tests may also run as an ordinary user.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on with
        // an invalid folder.
        ASSERT_TRUE(dir.isValid());
        ::chmod(QFile::encodeName(dir.path()).constData(), 0777);
        // mkpath creates the parent folders too, with the mode the umask leaves. The loop below
        // therefore opens the three levels one by one: a user needs search permission on the
        // parents and write permission on the last folder to create files there. The folders under
        // system keep their mode.
        QDir().mkpath(home + QStringLiteral("/Brevant/Zevara"));
        QDir().mkpath(system + QStringLiteral("/Brevant/Zevara"));
        for (const QString& folder : {home, home + QStringLiteral("/Brevant"), home + QStringLiteral("/Brevant/Zevara")})
            ::chmod(QFile::encodeName(folder).constData(), 0777);
    }
    // Tests install factories that capture locals of their body by reference, so none may outlast
    // its test. InProcessServerWritesTheUsersMachineFile also depends on no factory being set.
    void TearDown() override { SetAdminServerFactory({}); }

    // HKLM keys are expected in registry-machine.ini and HKCU keys in registry-user.ini, both
    // below XDG_CONFIG_HOME.
    QString userMachineFile() const { return home + QStringLiteral("/Brevant/Zevara/registry-machine.ini"); }
    QString userFile() const { return home + QStringLiteral("/Brevant/Zevara/registry-user.ini"); }
    // Same file name as the user's, but below XDG_CONFIG_DIRS: this one lies underneath and is
    // just read.
    QString systemMachineFile() const { return system + QStringLiteral("/Brevant/Zevara/registry-machine.ini"); }

    // The order of these members matters. They are initialised from top to bottom: home and system
    // take their paths from dir, and the environment variables take theirs from home and system.
    // Destruction runs the other way, so the folder goes last.
    QTemporaryDir dir;
    QString home = dir.filePath(QStringLiteral("home"));
    QString system = dir.filePath(QStringLiteral("etc"));
    test::ScopedEnv configHome{"XDG_CONFIG_HOME", home};
    test::ScopedEnv configDirs{"XDG_CONFIG_DIRS", system};
};

// A file name as third argument selects the INI storage, in which a key is a section named after
// the root and the path. The first part writes and compares the bytes, the second reads and
// deletes through a new object.
TEST_F(RegistryTest, IniStorageKeepsKeysAsSections)
{
    const QString file = dir.filePath(QStringLiteral("Terminalserver.ini"));
    {
        // The block destroys this object before the bytes are compared, so the check does not
        // depend on when the storage writes its file.
        TZeRegistry reg(HKEY_CURRENT_USER, true, file);
        EXPECT_EQ(reg.Storage(), orsIniFile);
        EXPECT_EQ(reg.Access(), KEY_ALL_ACCESS);
        // The file has no section yet, hence false, but the path still becomes the current key.
        EXPECT_FALSE(reg.OpenKey(QStringLiteral("Software\\X"), false));
        reg.WriteString(QStringLiteral("Vorher"), QStringLiteral("v"));  // goes to the section all the same
        // One trailing backslash is dropped: CurrKey ends in X, and the values join the section
        // that Vorher started.
        EXPECT_TRUE(reg.OpenKey(QStringLiteral("Software\\X\\"), true));
        EXPECT_EQ(reg.CurrKey(), QStringLiteral("HKCU\\Software\\X"));
        reg.WriteString(QStringLiteral("A"), QStringLiteral("1"));
        // An empty name means the default value of the key, which the file stores under the name
        // @.
        reg.WriteString(QString(), QStringLiteral("Standard"));
        EXPECT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\X"), true));
        reg.WriteBool(QStringLiteral("B"), true);
    }
    // The file starts with the UTF-8 byte order mark, ends lines with CR LF and has an empty line
    // between sections. Four backslashes in the literal are two in the file.
    EXPECT_EQ(readBytes(file), QByteArray("\xEF\xBB\xBF[HKCU\\Software\\X]\r\nVorher=v\r\nA=1\r\n@=Standard\r\n\r\n"
                                          "[HKCU\\\\Software\\X]\r\nB=1\r\n"));

    // A new object has to find everything in the file, as nothing is left in memory from the block
    // above.
    TZeRegistry reg(HKEY_CURRENT_USER, true, file);
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("Software\\X\\")));
    EXPECT_TRUE(reg.OpenKey(QStringLiteral("Software\\X"), false));
    EXPECT_EQ(reg.ReadString(QString(), {}), QStringLiteral("Standard"));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("B"))) << "a leading delimiter makes another section";
    // Deletion hits the section of exactly this name; the one with the leading backslash stays
    // until it is deleted by its own name.
    EXPECT_TRUE(reg.DeleteKey(QStringLiteral("Software\\X")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("Software\\X")));
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\Software\\X")));
    EXPECT_TRUE(reg.DeleteKey(QStringLiteral("\\Software\\X\\")));
    // Deleting a key takes its header along, so no empty section remains.
    EXPECT_EQ(TMemIniFile(file).ReadSections(), QStringList());
}

// Creating a key re-reads the file under its lock, so values another writer stored while the
// key was being created are kept; so are the keys themselves.
TEST_F(RegistryTest, CreatingKeysKeepsWhatAnotherWriterStoredMeanwhile)
{
    // Both threads change the same user file, one adding values and the other adding keys. If
    // either wrote back an outdated copy, one of the two counts at the end would fall below 150.
    constexpr int kCount = 150;
    // No root key is set, and the sections checked below show that this means HKCU. Each thread
    // has a TRegistry of its own, so they meet just in the file.
    std::thread writer([] {
        TRegistry reg;
        EXPECT_TRUE(reg.OpenKey(QStringLiteral("Software\\Fest"), true));
        for (int i = 0; i < kCount; ++i)
            reg.WriteString(QStringLiteral("V%1").arg(i), QString::number(i));
    });
    std::thread creator([] {
        TRegistry reg;
        // The leading backslash starts the path at the root. Unlike in the INI storage it leaves
        // no trace in the section name: K0 is found as HKCU\Software\Neu\K0.
        for (int i = 0; i < kCount; ++i)
            EXPECT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Neu\\K%1").arg(i), true));
    });
    // Both threads must be finished before the file is loaded, or the counts would catch it half
    // done.
    writer.join();
    creator.join();

    const TMemIniFile check(userFile());
    EXPECT_EQ(check.ReadSection(QStringLiteral("HKCU\\Software\\Fest")).size(), kCount);
    int keys = 0;
    for (int i = 0; i < kCount; ++i)
        keys += check.SectionExists(QStringLiteral("HKCU\\Software\\Neu\\K%1").arg(i)) ? 1 : 0;
    EXPECT_EQ(keys, kCount);
}

// This test needs to run as root, since an ordinary user who asks for write access to HKLM gets
// the server storage instead.
TEST_F(RegistryTest, MachineFileOfTheSystemIsReadUnderTheUsersFile)
{
    writeBytes(systemMachineFile(),
               "[HKLM\\SOFTWARE\\Brevant\\Zevara Ixa\\Settings]\nA=system\nB=system\n"
               "[HKLM\\SOFTWARE\\Brevant\\Nur\\System]\nC=3\n");
    // The section is in lower case on purpose: it must still cover the mixed-case one of the
    // system. A is in both files, B just in the system's.
    writeBytes(userMachineFile(), "[hklm\\software\\brevant\\zevara ixa\\settings]\nA=user\n");
    // Compared again after the writes and deletions, to show that they left the system's file as
    // it was.
    const QByteArray systemBefore = readBytes(systemMachineFile());

    TZeRegistry reg(HKEY_LOCAL_MACHINE, true);
    ASSERT_EQ(reg.Storage(), orsRegistry) << "root writes the registry itself";
    EXPECT_EQ(reg.Access(), KEY_READ | KEY_WRITE);
    // Nur has no section of its own and exists as the parent of Nur\System. Nu is a mere prefix of
    // that name, so the match has to end at a backslash.
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("SOFTWARE\\Brevant\\Nur")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("SOFTWARE\\Brevant\\Nu")));
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("SOFTWARE\\Fehlt"), false));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\SOFTWARE\\Brevant\\Zevara Ixa\\Settings"), false));
    // The user's value wins, and value names ignore case as well. B is missing from the user's
    // file and is read from the system's.
    EXPECT_EQ(reg.ReadString(QStringLiteral("a"), {}), QStringLiteral("user"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("B"), {}), QStringLiteral("system"));
    EXPECT_TRUE(reg.ValueExists(QStringLiteral("B")));
    // Written as the number 2 and read as true: in the registry storage any number but 0 counts as
    // true.
    reg.WriteInteger(QStringLiteral("N"), 2);
    EXPECT_TRUE(reg.ReadBool(QStringLiteral("N"), false));
    EXPECT_FALSE(reg.DeleteValue(QStringLiteral("B"))) << "the system's file is never changed";
    // A goes from the user's file, which uncovers the system's value underneath instead of leaving
    // none.
    EXPECT_TRUE(reg.DeleteValue(QStringLiteral("A")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("A"), {}), QStringLiteral("system"));

    const QDateTime when(QDate(2024, 2, 29), QTime(18, 30, 5));
    reg.WriteDate(QStringLiteral("D"), when);
    EXPECT_EQ(reg.ReadDate(QStringLiteral("D"), {}), when);
    // B holds the text system, which is no date, so the default comes back.
    EXPECT_EQ(reg.ReadDate(QStringLiteral("B"), when.addDays(1)), when.addDays(1));
    reg.CloseKey();

    // The whole tree below Brevant goes from the user's file. The second call returns false
    // although the system's file still has keys there, so the result speaks of the user's file
    // alone.
    EXPECT_TRUE(reg.DeleteKey(QStringLiteral("SOFTWARE\\Brevant")));
    EXPECT_FALSE(reg.DeleteKey(QStringLiteral("SOFTWARE\\Brevant")));
    EXPECT_EQ(TMemIniFile(userMachineFile()).ReadSections(), QStringList());
    EXPECT_EQ(readBytes(systemMachineFile()), systemBefore);

    TZeRegistry user(HKEY_CURRENT_USER, true);
    ASSERT_TRUE(user.OpenKey(QStringLiteral("Software\\Brevant"), true));
    user.WriteString(QStringLiteral("U"), QStringLiteral("u"));
    EXPECT_TRUE(TMemIniFile(userFile()).ValueExists(QStringLiteral("HKCU\\Software\\Brevant"), QStringLiteral("U")));

    TZeRegistry readOnly(HKEY_LOCAL_MACHINE, false);
    EXPECT_EQ(readOnly.Access(), KEY_READ);
    // Without write access a missing key is not created even when creation is asked for; the call
    // returns false. Writing a value into an open key throws instead.
    EXPECT_FALSE(readOnly.OpenKey(QStringLiteral("SOFTWARE\\Neu"), true));
    ASSERT_TRUE(readOnly.OpenKey(QStringLiteral("SOFTWARE\\Brevant\\Nur\\System"), false));
    EXPECT_THROW(readOnly.WriteString(QStringLiteral("C"), QStringLiteral("4")), EZeError);
}

TEST_F(RegistryTest, CompareValueOnlyForExistingValues)
{
    // The values 0 and false are stored on purpose, because a missing value would read as the
    // same.
    TZeRegistry reg(HKEY_CURRENT_USER, true);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Cmp"), true));
    reg.WriteString(QStringLiteral("S"), QStringLiteral("Straße"));
    reg.WriteInteger(QStringLiteral("I"), 0);
    reg.WriteBool(QStringLiteral("B"), false);
    EXPECT_TRUE(reg.RegCompareValue(QStringLiteral("S"), QStringLiteral("Straße"), false));
    // The last argument asks to ignore case. The ß is the same in both spellings, so just the
    // other letters differ.
    EXPECT_FALSE(reg.RegCompareValue(QStringLiteral("S"), QStringLiteral("STRAßE"), false));
    EXPECT_TRUE(reg.RegCompareValue(QStringLiteral("S"), QStringLiteral("STRAßE"), true));
    EXPECT_TRUE(reg.RegCompareValue(QStringLiteral("I"), 0));
    EXPECT_TRUE(reg.RegCompareValue(QStringLiteral("B"), false));
    // A missing value equals nothing, not even the defaults it would read as.
    EXPECT_FALSE(reg.RegCompareValue(QStringLiteral("Fehlt"), 0));
    EXPECT_FALSE(reg.RegCompareValue(QStringLiteral("Fehlt"), false));
    EXPECT_FALSE(reg.RegCompareValue(QStringLiteral("Fehlt"), QString(), false));
}

// Records the server calls of the server storage.
class RecordingServer : public IZevaraAdmin64 {
public:
    // Holds one line per recorded call, in the order of the calls, so that one comparison checks
    // order, paths and values.
    std::vector<QString> calls;
    bool CopyFile(const QString&, const QString&, int) override { return false; }
    // note returns nothing; the comma operator runs it first and then yields the fixed answer.
    // Existence is answered with false, creating and deleting with true.
    bool KeyOrValueExists(const QString& path) override { return note("Exists " + path), false; }
    void WriteInteger(const QString& path, int value) override { note(QStringLiteral("Int %1 %2").arg(path).arg(value)); }
    void WriteString(const QString& path, const QString& value) override { note("Str " + path + " " + value); }
    void SetDebugMode(bool) override { note(QStringLiteral("Debug")); }
    void WriteDate(const QString& path, double date) override { note(QStringLiteral("Date %1 %2").arg(path).arg(date)); }
    bool CreateKey(const QString& path) override { return note("Create " + path), true; }
    bool DeleteKey(const QString& path) override { return note("DelKey " + path), true; }
    bool DeleteValue(const QString& path) override { return note("DelVal " + path), true; }
    void WriteExpandString(const QString& path, const QString& value) override { note("Exp " + path + " " + value); }
    int ControlService(const QString&, const QString&, int) override { return 0; }
    void AddFirewallRule(const QString&, const QString&, const QString&, int, int) override {}
    void ExtractZipToFolder(const QString&, const QString&) override {}

private:
    void note(const QString& call) { calls.push_back(call); }
};

TEST_F(RegistryTest, OrdinaryUserWritesMachineKeysThroughTheServer)
{
    auto server = std::make_shared<RecordingServer>();
    int connections = 0;
    // Counts the connections but hands out the same server each time, so its list holds the calls
    // of all storages.
    SetAdminServerFactory([&] {
        ++connections;
        return server;
    });
    test::runAsOrdinaryUser([&] {
        // Neither reading HKLM nor writing HKCU needs the server, so the factory must not have
        // been called yet.
        EXPECT_EQ(TZeRegistry(HKEY_LOCAL_MACHINE, false).Storage(), orsRegistry);
        EXPECT_EQ(TZeRegistry(HKEY_CURRENT_USER, true).Storage(), orsRegistry);
        EXPECT_EQ(connections, 0);

        TZeRegistry reg(HKEY_LOCAL_MACHINE, true);
        // A failed ASSERT leaves just the lambda; the comparison of the calls after it still runs.
        ASSERT_EQ(reg.Storage(), orsAdminCOM);
        EXPECT_EQ(reg.Access(), KEY_ALL_ACCESS);
        // The connection of the first storage is passed on, so a second root key works over it.
        TZeRegistry second(HKEY_CLASSES_ROOT, true, QString(), reg.AdminCOM());
        EXPECT_EQ(second.Storage(), orsAdminCOM);
        EXPECT_EQ(connections, 1) << "a shared reference connects to nothing new";

        // For the server storage a key opened without creating it counts as open even if it is
        // missing. Neither this call nor the ReadString after it appears in the expected list.
        EXPECT_TRUE(reg.OpenKey(QStringLiteral("Software\\Fehlt\\"), false)) << "without asking the server";
        EXPECT_EQ(reg.ReadString(QStringLiteral("A"), QStringLiteral("def")), QStringLiteral("def"));
        // KeyExists hands the trailing backslash on to the server, while OpenKey and DeleteKey
        // below drop it.
        EXPECT_FALSE(reg.KeyExists(QStringLiteral("Software\\X\\")));
        EXPECT_TRUE(reg.OpenKey(QStringLiteral("Software\\X\\"), true));
        // 18:00 on 31 December 1899 is 1.75 days after day zero, 30 December 1899. The server
        // receives 1: the time is cut off, not rounded up to 2.
        reg.WriteDate(QStringLiteral("D"), QDateTime(QDate(1899, 12, 31), QTime(18, 0)));
        reg.WriteBool(QStringLiteral("B"), true);
        // With an empty name the path sent ends in a backslash, which stands for the default
        // value.
        reg.WriteString(QString(), QStringLiteral("Standard"));
        reg.WriteExpandString(QStringLiteral("E"), QStringLiteral("%HOME%"));
        EXPECT_FALSE(reg.ValueExists(QStringLiteral("V")));
        EXPECT_TRUE(reg.DeleteValue(QStringLiteral("V")));
        EXPECT_TRUE(reg.DeleteKey(QStringLiteral("Software\\X\\")));
        second.OpenKey(QStringLiteral("Zevara.Pro.Archive"), true);
    });
    // Comparing the whole list also proves that no further call was made.
    const std::vector<QString> expected = {
        "Exists HKLM\\Software\\X\\",   "Create HKLM\\Software\\X",   "Date HKLM\\Software\\X\\D 1",
        "Int HKLM\\Software\\X\\B 1",   "Str HKLM\\Software\\X\\ Standard",
        "Exp HKLM\\Software\\X\\E %HOME%", "Exists HKLM\\Software\\X\\V", "DelVal HKLM\\Software\\X\\V",
        "DelKey HKLM\\Software\\X",     "Create HKCR\\Zevara.Pro.Archive",
    };
    EXPECT_EQ(server->calls, expected);
}

TEST_F(RegistryTest, DeveloperModeSwitchesTheServerToDebugAndReportsTheEnd)
{
    auto server = std::make_shared<RecordingServer>();
    SetAdminServerFactory([&] { return server; });
    // Has to be set before the storage is created, as the server is told to switch while the
    // storage is being set up.
    SetRegistryDeveloperMode(true);
    test::ScriptedSeams ui;
    ui.answer(mrOk);
    // Declared outside the lambda so that the storage outlives it and can be destroyed afterwards.
    std::unique_ptr<TZeRegistry> reg;
    test::runAsOrdinaryUser([&] { reg = std::make_unique<TZeRegistry>(HKEY_LOCAL_MACHINE, true); });
    reg.reset();  // dialogs belong to the main thread
    // The mode is global, so it is switched off before the ASSERT below could leave the test
    // early.
    SetRegistryDeveloperMode(false);
    EXPECT_EQ(server->calls, std::vector<QString>{QStringLiteral("Debug")});
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].text, QStringLiteral("Destroy..."));
}

// No factory is installed here, so the server storage works with the in-process server, which
// writes real files.
TEST_F(RegistryTest, InProcessServerWritesTheUsersMachineFile)
{
    test::runAsOrdinaryUser([&] {
        TZeRegistry reg(HKEY_LOCAL_MACHINE, true);
        ASSERT_EQ(reg.Storage(), orsAdminCOM);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("SOFTWARE\\Brevant"), true));
        EXPECT_TRUE(reg.KeyExists(QStringLiteral("SOFTWARE\\Brevant")));
        reg.WriteInteger(QStringLiteral("Zwei"), 2);
        reg.WriteBool(QStringLiteral("Eins"), true);
        reg.WriteDate(QStringLiteral("Tag"), QDateTime(QDate(2024, 5, 6), QTime(13, 0)));
        // The server storage takes only 1 as true; the registry any number but 0.
        EXPECT_FALSE(reg.ReadBool(QStringLiteral("Zwei"), true));
        EXPECT_TRUE(reg.ReadBool(QStringLiteral("Eins"), false));
        EXPECT_TRUE(reg.ReadBool(QStringLiteral("Fehlt"), true));
        // The server storage loses the time: 13:00 comes back as midnight, whereas the registry
        // storage above kept it to the second.
        EXPECT_EQ(reg.ReadDate(QStringLiteral("Tag"), {}), QDateTime(QDate(2024, 5, 6), QTime(0, 0)));
        EXPECT_TRUE(reg.ValueExists(QStringLiteral("Zwei")));
        EXPECT_TRUE(reg.DeleteValue(QStringLiteral("Zwei")));
        EXPECT_FALSE(reg.ValueExists(QStringLiteral("Zwei")));
    });
    // A storage opened for reading goes to the registry files directly, so the result is checked
    // without the server.
    TZeRegistry direct(HKEY_LOCAL_MACHINE, false);
    ASSERT_TRUE(direct.OpenKey(QStringLiteral("SOFTWARE\\Brevant"), false));
    EXPECT_TRUE(direct.ReadBool(QStringLiteral("Eins"), false));
    EXPECT_TRUE(QFile::exists(userMachineFile()));
}

TEST_F(RegistryTest, ServerRefusesTargetsTheUserMayNotWrite)
{
    // Mode 0555 bars writing for everyone but root, which is why the calls run as an ordinary
    // user.
    const QString locked = dir.filePath(QStringLiteral("programm"));
    QDir().mkpath(locked);
    ::chmod(QFile::encodeName(locked).constData(), 0555);
    const QString source = dir.filePath(QStringLiteral("quelle.txt"));
    writeBytes(source, "neu");
    ::chmod(QFile::encodeName(source).constData(), 0644);
    const QString open = dir.filePath(QStringLiteral("offen"));
    QDir().mkpath(open);
    ::chmod(QFile::encodeName(open).constData(), 0777);

    test::runAsOrdinaryUser([&] {
        const AdminServerRef server = CreateInProcessAdminServer();
        // The ending of the target picks the method: ziel.txt is copied, while neu/ordner is
        // unpacked into a folder whose parent does not exist either. The archive a.zip is never
        // created, yet the error has to name the target.
        for (const QString& target : {locked + QStringLiteral("/ziel.txt"), locked + QStringLiteral("/neu/ordner")}) {
            try {
                if (target.endsWith(QLatin1String("ordner")))
                    server->ExtractZipToFolder(dir.filePath(QStringLiteral("a.zip")), target);
                else
                    server->CopyFile(source, target, 0);
                // Records the failure without leaving the loop, so the second target is tried as
                // well.
                ADD_FAILURE() << "no error for " << target.toStdString();
            } catch (const EZeError& e) {
                EXPECT_TRUE(e.message().contains(target)) << e.message().toStdString();
            }
        }
        const QString target = open + QStringLiteral("/ziel.txt");
        // The last argument 1 forbids replacing a file. An existing target then gives false, not
        // an exception, while 0 overwrites it.
        EXPECT_TRUE(server->CopyFile(source, target, 1));
        EXPECT_FALSE(server->CopyFile(source, target, 1)) << "fail-if-exists";
        EXPECT_TRUE(server->CopyFile(source, target, 0));
        EXPECT_EQ(readBytes(target), QByteArray("neu"));

        const QString zip = open + QStringLiteral("/dienst.zip");
        // The archive holds the file without its folders, so it is unpacked directly into dienst.
        ZipFiles(zip, {source}, 0, false, QString());
        server->ExtractZipToFolder(zip, open + QStringLiteral("/dienst"));
        EXPECT_EQ(readBytes(open + QStringLiteral("/dienst/quelle.txt")), QByteArray("neu"));
    });
    ::chmod(QFile::encodeName(locked).constData(), 0755);
}

}  // namespace
}  // namespace zv
