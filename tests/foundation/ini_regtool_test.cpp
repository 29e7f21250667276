// Units: registry_routines (registry tool), shell_registration (desktop registration).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "foundation/settings/ini_file.h"
#include "foundation/settings/registry_routines.h"
#include "foundation/platform/shell_registration.h"
#include "ini_test_util.h"

namespace zv {
namespace {

using test::readBytes;
using test::writeBytes;

// Case is ignored, and the short names are accepted with or without the K. Whatever is not
// recognised, the empty name included, becomes HKCU. HKU is such a case: HKEY_USERS is known by
// its long name, but this short form falls back to HKCU.
TEST(RegToolTest, RootKeyFromName)
{
    const struct {
        const char* name;
        HKEY root;
    } cases[] = {
        {"hklm", HKEY_LOCAL_MACHINE},           {"HLM", HKEY_LOCAL_MACHINE},
        {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE}, {"hkcr", HKEY_CLASSES_ROOT},
        {"HCR", HKEY_CLASSES_ROOT},             {"HKEY_USERS", HKEY_USERS},
        {"hkey_dyn_data", HKEY_DYN_DATA},       {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
        {"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA},
        {"HKEY_CURRENT_USER", HKEY_CURRENT_USER}, {"HKCU", HKEY_CURRENT_USER},
        {"", HKEY_CURRENT_USER},                {"HKU", HKEY_CURRENT_USER},
    };
    // The name is added to the message because a failed EXPECT does not end the loop, and the
    // message has to tell which row was wrong.
    for (const auto& c : cases)
        EXPECT_EQ(RootKeyFromName(QString::fromLatin1(c.name)), c.root) << c.name;
}

class RegToolRegistryTest : public ::testing::Test {
protected:
    // Must come first, since both environment variables take their paths from it. No folders are
    // made here: home and etc are mere paths at the start, so the routines have to cope with a
    // registry that has no files yet.
    QTemporaryDir dir;
    test::ScopedEnv configHome{"XDG_CONFIG_HOME", dir.filePath(QStringLiteral("home"))};
    test::ScopedEnv configDirs{"XDG_CONFIG_DIRS", dir.filePath(QStringLiteral("etc"))};
};

TEST_F(RegToolRegistryTest, OneCallReadsAndWrites)
{
    const QString key = QStringLiteral("SOFTWARE\\Brevant\\Zevara Ixa\\Settings");
    // Nothing has been written so far, so neither the key nor the value exists and the default
    // comes back.
    EXPECT_EQ(RegistryReadString(HKEY_LOCAL_MACHINE, key, QStringLiteral("P"), QStringLiteral("def")),
              QStringLiteral("def"));
    EXPECT_TRUE(RegistryWriteString(HKEY_LOCAL_MACHINE, key, QStringLiteral("P"), QStringLiteral("/srv/zv")));
    // The value is text that is no number, which the conversions below depend on.
    EXPECT_TRUE(RegistryWriteString(HKEY_LOCAL_MACHINE, key + QStringLiteral("\\Sub"), QStringLiteral("N"),
                                    QStringLiteral("x12")));
    EXPECT_EQ(RegistryReadString(HKEY_LOCAL_MACHINE, key, QStringLiteral("P"), {}), QStringLiteral("/srv/zv"));
    // A second routine reads what the first one wrote, so both must look in the same place.
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, key, QStringLiteral("P"), {}), QStringLiteral("/srv/zv"));
    // The same path under another root is another key, so the HKLM value does not show through and
    // the default is returned.
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, key, QStringLiteral("P"), QStringLiteral("u")), QStringLiteral("u"));
    // x12 cannot be converted to a number, so the default 7 comes back and not 0.
    EXPECT_EQ(RegReadInteger(HKEY_LOCAL_MACHINE, key + QStringLiteral("\\Sub"), QStringLiteral("N"), 7), 7);

    // The variable is filled beforehand to show whether a call touches it. If the key is missing,
    // the result is false and the old text stays. If the key exists but the value does not, the
    // result is true and the text is emptied. True therefore means that the key could be opened,
    // not that the value was found.
    QString value = QStringLiteral("alt");
    EXPECT_FALSE(RegTryReadString(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Fehlt"), QStringLiteral("P"), value));
    EXPECT_EQ(value, QStringLiteral("alt"));
    EXPECT_TRUE(RegTryReadString(HKEY_LOCAL_MACHINE, key, QStringLiteral("Fehlt"), value));
    EXPECT_EQ(value, QString());

    TRegistry reg(KEY_READ);
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKeyReadOnly(key + QStringLiteral("\\Sub")));
    // The defaults 3 and true differ from 0 and false, so a failed conversion cannot pass for a
    // default.
    EXPECT_EQ(RegValueAsInteger(reg, QStringLiteral("N"), 3), 3);
    EXPECT_TRUE(RegValueAsBool(reg, QStringLiteral("N"), true));
    EXPECT_EQ(RegValueAsString(reg, QStringLiteral("N"), {}), QStringLiteral("x12"));

    // Nothing was written to Brevant itself; it exists as the parent of the keys below it.
    EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Brevant")));
    // Takes the subkeys along, Sub included. A second call finds nothing and returns false.
    EXPECT_TRUE(RegDeleteKeyTree(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Brevant")));
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, key + QStringLiteral("\\Sub")));
    EXPECT_FALSE(RegDeleteKeyTree(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Brevant")));

    const QString ini = dir.filePath(QStringLiteral("Terminalserver.ini"));
    EXPECT_TRUE(RegistryWriteString(HKEY_CURRENT_USER, key, QStringLiteral("P"), QStringLiteral("ini"), ini));
    EXPECT_EQ(RegistryReadString(HKEY_CURRENT_USER, key, QStringLiteral("P"), {}, ini), QStringLiteral("ini"));
    EXPECT_EQ(TMemIniFile(ini).ReadString(QStringLiteral("HKCU\\") + key, QStringLiteral("P"), {}), QStringLiteral("ini"));
}

TEST(RegToolTest, CountIniSectionsWithValue)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("profile.ini"));
    // Five sections: A and B differ just in the case of the value, C lacks Mode, D has it empty
    // and E has another value.
    writeBytes(file, "[A]\nMode=Aus\n[B]\nMode=aus\n[C]\nAnders=1\n[D]\nMode=\n[E]\nMode=An\n");
    // Names and values are compared without regard to case, so A and B count.
    EXPECT_EQ(CountIniSectionsWithValue(file, QStringLiteral("mode"), QStringLiteral("AUS")), 2);
    // An empty search text matches an empty value as well as a missing one, here D and C.
    EXPECT_EQ(CountIniSectionsWithValue(file, QStringLiteral("Mode"), QString()), 2);
    // No section has this value, so it counts as empty in all five. A missing file has no sections
    // and gives 0.
    EXPECT_EQ(CountIniSectionsWithValue(file, QStringLiteral("Fehlt"), QString()), 5);
    EXPECT_EQ(CountIniSectionsWithValue(dir.filePath(QStringLiteral("fehlt.ini")), QStringLiteral("Mode"), QString()), 0);
}

TEST(ShellRegistrationTest, AutostartEntry)
{
    QTemporaryDir dir;
    test::ScopedEnv configHome("XDG_CONFIG_HOME", dir.path());
    const QString file = dir.filePath(QStringLiteral("autostart/ZevaraPro.desktop"));
    // The command holds three hard cases: a program path with a space in quotes, a percent sign
    // and a backslash.
    const QString command = QStringLiteral("\"/opt/Zevara Pro/zevara\" /minimized 100% a\\b");

    EXPECT_FALSE(IsAutostartProgram(command));
    EXPECT_FALSE(SetAutostart(command, false)) << "nothing to delete";
    ASSERT_TRUE(SetAutostart(command, true));
    // In an Exec line a percent sign starts a field code and is therefore doubled. The argument
    // with the backslash is put in quotes, and the backslash is escaped twice, for the quoting and
    // for the file format: one becomes two, then four, written as eight in this literal.
    EXPECT_EQ(readBytes(file), QByteArray("[Desktop Entry]\nType=Application\nName=ZevaraPro\n"
                                          "Exec=\"/opt/Zevara Pro/zevara\" /minimized 100%% \"a\\\\\\\\b\"\n"));
    EXPECT_TRUE(IsAutostartProgram(command));
    // The comparison goes by the separate arguments, so additional spaces and other quoting make
    // no difference. The case of the path and missing arguments do, as the next two checks show.
    EXPECT_TRUE(IsAutostartProgram(QStringLiteral("\"/opt/Zevara Pro/zevara\"  /minimized \"100%\" \"a\\b\"")));
    EXPECT_FALSE(IsAutostartProgram(QStringLiteral("\"/opt/zevara pro/zevara\" /minimized 100% a\\b")));
    EXPECT_FALSE(IsAutostartProgram(QStringLiteral("\"/opt/Zevara Pro/zevara\"")));
    // Switching off deletes the file itself and does not merely mark the entry as disabled.
    EXPECT_TRUE(SetAutostart(command, false));
    EXPECT_FALSE(QFile::exists(file));
}

TEST(ShellRegistrationTest, NewFileTemplates)
{
    QTemporaryDir dir;
    // The settings get a folder of their own, so that user-dirs.dirs does not lie among the
    // templates.
    QTemporaryDir configHome;
    test::ScopedEnv configEnv("XDG_CONFIG_HOME", configHome.path());
    writeBytes(configHome.filePath(QStringLiteral("user-dirs.dirs")),
               "XDG_TEMPLATES_DIR=\"" + QFile::encodeName(dir.path()) + "\"\n");
    // An empty template is reported as NullFile without a path, one with content as FileName with
    // its path. The two bytes in Brief.docx are there just to make it non-empty.
    writeBytes(dir.filePath(QStringLiteral("Leere Datei.txt")), "");
    writeBytes(dir.filePath(QStringLiteral("Brief.docx")), "PK");
    // The upper-case row shows that case is ignored, and the .doc row that a .docx template also
    // serves the older extension. Without a template both results must be empty.
    const struct {
        const char* extension;
        bool found;
        const char* kind;
        QString value;
    } cases[] = {
        {".txt", true, "NullFile", {}},
        {".TXT", true, "NullFile", {}},
        {".doc", true, "FileName", dir.filePath(QStringLiteral("Brief.docx"))},
        {".xls", false, "", {}},
        {".pdf", false, "", {}},
    };
    for (const auto& c : cases) {
        // Filled beforehand, so that the rows without a template prove that both results are
        // cleared and not left alone.
        QString kind = QStringLiteral("alt");
        QString value = QStringLiteral("alt");
        EXPECT_EQ(GetShellNewTemplate(QString::fromLatin1(c.extension), kind, value), c.found) << c.extension;
        EXPECT_EQ(kind, QString::fromLatin1(c.kind)) << c.extension;
        EXPECT_EQ(value, c.value) << c.extension;
    }

    // A templates folder turned off by pointing it at the home folder holds no templates.
    test::ScopedEnv homeEnv("HOME", dir.path());
    // HOME now names the folder that still holds the templates, so the empty answer comes from the
    // rule and not from a lack of files. The slash at the end must not hide that both paths are
    // the same. The change takes effect at once, so the settings are read anew and not kept from
    // the calls above.
    writeBytes(configHome.filePath(QStringLiteral("user-dirs.dirs")), "XDG_TEMPLATES_DIR=\"$HOME/\"\n");
    QString kind, value;
    EXPECT_FALSE(GetShellNewTemplate(QStringLiteral(".txt"), kind, value));
    EXPECT_TRUE(ShellNewTemplateFolder().isEmpty());
}

// The desktop's MIME and application databases are read by GIO once per process, from the
// folders the environment names at that moment; the registration is therefore checked in a
// fresh test process with folders of its own.
TEST(ShellRegistrationTest, RegistersTheDatabaseTypesWithTheDesktop)
{
    QTemporaryDir dir;
    QProcess child;
    // The child inherits the rest of the environment; just the folders that decide where types and
    // programs are looked up are replaced.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    // This folder is never created, so the types and programs installed on the machine cannot
    // influence the result.
    env.insert(QStringLiteral("XDG_DATA_DIRS"), dir.filePath(QStringLiteral("system")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    // Tells the child where to work. The folder belongs to this test and has to last until the
    // child has ended.
    env.insert(QStringLiteral("ZV_TEST_FOLDER"), dir.path());
    child.setProcessEnvironment(env);
    // Both output channels are joined, so the messages below show all that the child wrote.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The test program starts itself. The DISABLED_ prefix keeps the other test out of ordinary
    // runs, so the filter alone is not enough and the second argument is needed too.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ShellRegistrationFresh.DISABLED_Run"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    // Up to 120 seconds, given in milliseconds; the ASSERT stops here if the child is not finished
    // by then.
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code is not enough: gtest also returns 0 if the filter matches no test, for
    // instance after a renaming. The line of the summary proves that one really ran.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// Run by the test above in its own process.
TEST(ShellRegistrationFresh, DISABLED_Run)
{
    const QString folder = qEnvironmentVariable("ZV_TEST_FOLDER");
    // Stops a run without the variable before paths such as /data are built from an empty folder
    // name.
    ASSERT_FALSE(folder.isEmpty());
    const QString data = folder + QStringLiteral("/data");
    // The space in the name is intended: it makes the quotes in the Exec line necessary.
    const QString programFolder = folder + QStringLiteral("/Zevara Programm");
    const QString program = programFolder + QStringLiteral("/zevara");

    // Without the program file: the types, but no program to open them.
    ASSERT_TRUE(RegisterDatabaseFileTypes(program, QStringLiteral("Zevara")));
    const QByteArray xml = readBytes(data + QStringLiteral("/mime/packages/zevara.xml"));
    EXPECT_TRUE(xml.contains("<mime-type type=\"application/x-zevara.sqlite.archive\">\n"
                             "        <comment>Zevara SQLite Archiv</comment>\n"
                             "        <icon name=\"zevara-ixadb\"/>\n"
                             "        <glob pattern=\"*.zesl\"/>"))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains("<comment>Zevara CRM Safe</comment>"));
    // Being a subclass of text/plain lets programs for plain text open the type as well.
    EXPECT_TRUE(xml.contains("<mime-type type=\"application/x-zevara.cs.appldb\">\n"
                             "        <comment>Zevara SQL Anwendungsdatenbank</comment>\n"
                             "        <sub-class-of type=\"text/plain\"/>\n"
                             "        <glob pattern=\"*.aplcs\"/>"))
        << xml.toStdString();
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("/applications/zevara.desktop")));
    // globs2 comes from rebuilding the MIME database, not from writing the package file, so this
    // shows that the rebuild took place. A weight stands before the type in that file, which is
    // why just part of the line is compared.
    EXPECT_TRUE(readBytes(data + QStringLiteral("/mime/globs2")).contains("application/x-zevara.cs.archive:*.zecs"));

    // With the program file: its Desktop Entry opens the types that have an open command.
    ASSERT_TRUE(QDir().mkpath(programFolder));
    writeBytes(program, "#!/bin/sh\n");
    // The file has to be executable as well as present, because GIO passes over Desktop Entries
    // whose program it cannot find and run.
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/applications")));
    // A second program for comparison. Its command true exists on practically every system, so GIO
    // accepts the entry.
    writeBytes(data + QStringLiteral("/applications/texteditor.desktop"),
               "[Desktop Entry]\nType=Application\nName=Texteditor\nExec=true --neu %U\nMimeType=text/plain;\n");
    // Registering again over the files of the first call must work and now adds the Desktop Entry.
    ASSERT_TRUE(RegisterDatabaseFileTypes(program, QStringLiteral("Zevara")));
    const QByteArray entry = readBytes(data + QStringLiteral("/applications/zevara.desktop"));
    EXPECT_TRUE(entry.contains("\nExec=\"" + QFile::encodeName(program) + "\" %f\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("MimeType=application/x-zevara.pro.archive;")) << entry.toStdString();
    // The types ending in appldb are registered but have no open command, so the entry must not
    // claim them.
    EXPECT_FALSE(entry.contains("appldb"));

    QStringList names, commands;
    GetOpenWithPrograms(QStringLiteral(".zesl"), names, commands);
    EXPECT_EQ(names, QStringList{QStringLiteral("Zevara")});
    // The two-argument form replaces both places in one pass and gives the quoted program path
    // followed by "%1". The %f of the Desktop Entry thus comes back as a quoted %1.
    EXPECT_EQ(commands, QStringList{QStringLiteral("\"%1\" \"%2\"").arg(program, QStringLiteral("%1"))});

    // Access files are text: the text editor is offered beside the program.
    GetOpenWithPrograms(QStringLiteral(".crmcs"), names, commands);
    EXPECT_TRUE(names.contains(QStringLiteral("Zevara")));
    // The %U of the text editor is turned into the same quoted %1, and its option --neu is kept.
    EXPECT_TRUE(commands.contains(QStringLiteral("true --neu \"%1\""))) << commands.join(u'|').toStdString();

    // Both lists still hold the programs of the previous call, so this also shows that they are
    // cleared if nothing can open the type.
    GetOpenWithPrograms(QStringLiteral(".aplsl"), names, commands);
    EXPECT_TRUE(names.isEmpty());
}

}  // namespace
}  // namespace zv
