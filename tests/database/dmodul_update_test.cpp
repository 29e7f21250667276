// Units: dmodul_update (language check, update service addresses, update check, welcome page)
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUrl>

#include "database/ado_recordset.h"
#include "database/dmodul.h"
#include "database/dmodul_demo.h"
#include "database/dmodul_update.h"
#include "foundation/addresses.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/accounts.h"
#include "foundation/res_text.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/settings/program_folders.h"
#include "foundation/settings/registry.h"
#include "foundation/settings/registry_routines.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "tests/database/dmodul_support.h"
#include "tests/support/error_message.h"
#include "tests/support/local_http_server.h"

namespace zv {
namespace {

// Drops the rights that let root pass file permissions, on this thread, for its lifetime; without
// root there is nothing to drop.
class WithoutFileRights {
public:
    WithoutFileRights()
    {
        // For an ordinary user m_dropped stays false and the destructor then changes nothing.
        if (::geteuid() != 0)
            return;
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            throw std::runtime_error("capget failed");
        // Just the effective set is cleared. The permitted set keeps the three rights, which is
        // what lets the destructor raise them again.
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        // The sets are split into words of 32 bits. CAP_FOWNER is 3, so it falls in word 3 / 32 =
        // 0 and clears bit 3, mask 0x8; the other two clear bits 1 and 2 of the same word.
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        if (::syscall(SYS_capset, &m_header, reduced) != 0)
            throw std::runtime_error("capset failed");
        // Set only once capset has succeeded, so the destructor restores nothing that was not
        // changed.
        m_dropped = true;
    }
    ~WithoutFileRights()
    {
        if (m_dropped)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    // A copy would restore the rights when it ends, while the original still counts on their
    // absence.
    WithoutFileRights(const WithoutFileRights&) = delete;
    WithoutFileRights& operator=(const WithoutFileRights&) = delete;

private:
    // Version 3 of the interface describes 64 capabilities in two data elements, hence the arrays
    // of two. The process id 0 stands for the calling thread.
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_dropped = false;
};

// A program folder of its own (with a process identity of version 23.0.0.1 pointing there), a
// work folder with a blank in its name, a configuration whose update host is the given one, and
// the German texts back at the end.
class DModulUpdate : public ::testing::Test {
protected:
    // Everything global that is replaced here is kept in a member, so that TearDown can put it
    // back for the tests that follow.
    void SetUp() override
    {
        m_identity = ProcessIdentity();
        TProcessIdentity identity = m_identity;
        identity.ProgramPath = env.programFolder;
        identity.ProgramVersionNumbers = {23, 0, 0, 1};
        identity.ProgramVersion = QStringLiteral("23.0.0.1");
        SetProcessIdentity(identity);
        // The blank is deliberate: the folder is handed to the updater as an argument and must
        // arrive as one.
        WorkFolder = env.dir.filePath(QStringLiteral("work folder")) + u'/';
        QDir().mkpath(WorkFolder);
        // The global now points at a member of the fixture, so it has to be put back before the
        // fixture is destroyed.
        m_previousConfig = SetConfiguration(&config);
        // The lambda reads windowRuns when it is called, so a test may change the answer after
        // SetUp. It holds this, so it must not stay installed beyond the fixture.
        m_previousActivator = InstallProgramWindowActivator([this](const QString& program) {
            activated << program;
            return windowRuns;
        });
    }
    // This also runs when an ASSERT has left the test early, which is why the language texts and
    // the developer switch are reset here and not in the tests that change them.
    void TearDown() override
    {
        InstallProgramWindowActivator(m_previousActivator);
        SetConfiguration(m_previousConfig);
        SetProcessIdentity(m_identity);
        SetLanguageTexts({});
        DevActive = false;
    }

    QString choice() const
    {
        // The fallback text tells a choice that was never stored from any stored one.
        return RegistryReadString(HKEY_CURRENT_USER, QLatin1String(kLanguageChoiceKey), LanguageProgramFile(),
                                  QStringLiteral("<keine>"));
    }
    QString updater() const { return env.programFolder + QStringLiteral("webupdate.exe"); }
    // An updater that writes its arguments, one a line, to "args.txt" beside itself.
    void writeRecordingUpdater()
    {
        // The arguments go to a ".part" file that is then renamed. The waiting side only looks
        // whether args.txt exists, and the rename makes it appear complete instead of half
        // written. One line for each argument shows whether a path with blanks was split.
        const QString script = QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"%1.part\" && mv \"%1.part\" \"%1\"\n")
                                   .arg(env.programFolder + QStringLiteral("args.txt"));
        test::ModuleEnvironment::writeFile(updater(), script.toUtf8());
        // Without the execute right the script could not be started.
        QFile::setPermissions(updater(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The updater is a process of its own and may still be running when the check has returned, so
    // this polls every 20 ms for at most 10 seconds. An args.txt left from an earlier run would
    // end the wait at once, so remove it first.
    QStringList updaterArguments()
    {
        const QString file = env.programFolder + QStringLiteral("args.txt");
        QDeadlineTimer deadline(10000);
        while (!QFileInfo::exists(file) && !deadline.hasExpired())
            QThread::msleep(20);
        return QString::fromUtf8(test::ModuleEnvironment::readFile(file)).split(u'\n', Qt::SkipEmptyParts);
    }

    // Declared first, so the environment is destroyed last, after the members that the tests fill
    // with paths inside it.
    test::ModuleEnvironment env;
    TConfiguration config;
    QStringList activated;
    // What the installed activator answers: true makes the check behave as if the updater's window
    // was already open and had been raised.
    bool windowRuns = false;

private:
    TProcessIdentity m_identity;
    TConfiguration* m_previousConfig = nullptr;
    TProgramWindowActivator m_previousActivator;
};

// The rows fix the meaning of the error numbers: 1 for a file that cannot be read or whose marker
// is missing or differs, 2 for a language code that is not two letters long, 3 for another program
// version. Only 3 names the file in the message.
TEST_F(DModulUpdate, LanguageCheck)
{
    // The carriage return between the two sentences and the line feed after them are part of the
    // expected text, which is compared character by character.
    const QString incompatible = QStringLiteral(
        "Inkompatible Sprachdatei! Bitte neu starten.\rIncompatible language file! Please relaunch.\n");
    struct Case {
        const char* label;
        const char* code;         // the choice; null: none
        const char* fileContent;  // null: no language file
        int error;                // 0: accepted
        bool namesFile;
        const char* languageExt;  // afterwards, when accepted
    };
    // The row without a choice has to stay first: nothing in the loop removes the registry value
    // that the later rows store.
    const Case cases[] = {
        {"German texts are never checked", nullptr, nullptr, 0, false, "DEU"},
        {"marker differs", "EN",
         "rsLanguageExt=ENU\nrsLanguageCode2=EN\nrsResourceValidate=anders\nProgramVersion=23.0.0.1\n", 1, false,
         nullptr},
        {"file cannot be read", "FR", nullptr, 1, false, nullptr},
        // A text the file lacks falls back to the German one: neither may let the file pass.
        {"marker missing", "EN", "rsLanguageExt=ENU\nrsLanguageCode2=EN\nProgramVersion=23.0.0.1\n", 1, false,
         nullptr},
        {"no rsLanguageExt is still checked", "EN",
         "rsLanguageCode2=EN\nrsResourceValidate=untResStrResourceValidate\nProgramVersion=22.0.0.1\n", 3, true,
         nullptr},
        {"code of three letters", "EN",
         "rsLanguageExt=ENU\nrsLanguageCode2=ENG\nrsResourceValidate=untResStrResourceValidate\n"
         "ProgramVersion=23.0.0.1\n",
         2, false, nullptr},
        {"another program version", "EN",
         "rsLanguageExt=ENU\nrsLanguageCode2=EN\nrsResourceValidate=untResStrResourceValidate\n"
         "ProgramVersion=22.0.0.1\n",
         3, true, nullptr},
        {"matching file loads", "EN",
         "rsLanguageExt=ENU\nrsLanguageCode2=EN\nrsResourceValidate=untResStrResourceValidate\n"
         "ProgramVersion=23.0.0.1\n",
         0, false, "ENU"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetLanguageTexts({});
        // This is the English file in every row. The "FR" row chooses a language for which the
        // test never writes a file, and that makes it unreadable.
        const QString languageFile = LanguageFileName(QStringLiteral("EN"));
        // A file left by the row before would turn a row without content into one with a file.
        QFile::remove(languageFile);
        if (c.fileContent)
            test::ModuleEnvironment::writeFile(languageFile, c.fileContent);
        if (c.code) {
            ASSERT_TRUE(RegistryWriteString(HKEY_CURRENT_USER, QLatin1String(kLanguageChoiceKey),
                                            LanguageProgramFile(), QLatin1String(c.code)));
        }
        // The dialogs pile up over all rows, so each row is judged by the growth of the list and
        // not by its size.
        const size_t before = env.ui.dialogs().size();
        LoadChosenLanguage();
        if (c.error == 0) {
            // An accepted language must pass without any dialog, and the texts loaded before must
            // be the ones in effect.
            EXPECT_NO_THROW(ValidateLanguageResources());
            EXPECT_EQ(env.ui.dialogs().size(), before);
            EXPECT_EQ(LoadResString(rsLanguageExt), QLatin1String(c.languageExt));
            continue;
        }
        // The answer is queued before the call because the dialog is shown inside the validation.
        env.ui.answer(mrOk);
        EXPECT_THROW(ValidateLanguageResources(), EProgramTerminated);
        ASSERT_EQ(env.ui.dialogs().size(), before + 1);
        const TaskDialogRequest& shown = env.ui.dialogs().back();
        // For the code of three letters the text ends in "relaunch.", an empty line and "Error 2".
        // For another version the file name takes the place of the empty line, followed by "Error
        // 3".
        EXPECT_EQ(shown.text, incompatible + (c.namesFile ? languageFile : QString()) + QStringLiteral("\nError ") +
                                  QString::number(c.error));
        EXPECT_EQ(shown.type, TMsgDlgType::mtError);
        EXPECT_EQ(shown.buttons, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        // A refused file also overwrites the stored choice, so the next row has to store its own
        // code again.
        EXPECT_EQ(choice(), QStringLiteral("EXE"));
    }
}

TEST_F(DModulUpdate, WebupdateAddresses)
{
    config.MakerUpdateHost = QStringLiteral("update.example.org");
    TProcessIdentity identity = ProcessIdentity();
    identity.ProgramVersionNumbers = {11, 2, 0, 0};
    SetProcessIdentity(identity);
    EXPECT_EQ(GetWebupdateURL(false), QStringLiteral("https://update.example.org/ixa/"));
    EXPECT_EQ(GetWebupdateURL(true), QStringLiteral("https://update.example.org/ixa/11.0/"));
}

TEST_F(DModulUpdate, WelcomePageOnlyWithAnAddress)
{
    QList<QUrl> opened;
    // Recording the address and returning true keeps the test from opening a browser.
    const DesktopUrlOpener previous = InstallDesktopUrlOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    // The configuration has no welcome address yet, so this call must open nothing and must not
    // fall back to another page.
    OpenWelcomeWebsite(true);
    EXPECT_TRUE(opened.isEmpty());
    config.MakerWelcomePageUrl = QStringLiteral("https://www.example.org/willkommen");
    OpenWelcomeWebsite(true);
    OpenWelcomeWebsite(false);
    // Restored before the ASSERT, because the installed lambda refers to the local list.
    InstallDesktopUrlOpener(previous);
    ASSERT_EQ(opened.size(), 2);
    // Both calls share the address and the query; the argument true only appends the page
    // parameter to them.
    const QString base = config.MakerWelcomePageUrl + BuildWebUpdateQuery();
    EXPECT_EQ(opened[0], QUrl(base + QStringLiteral("&Page=welcome")));
    EXPECT_EQ(opened[1], QUrl(base));
}

// The update check against a loopback HTTPS server whose version file has no Version: the
// existing updater stays, webupdate.ini holds every key in order, and the updater gets the work
// folder (with its blanks and double quotes) and "0" as two arguments.
TEST_F(DModulUpdate, UpdateCheckWritesExchangeFileAndStartsUpdater)
{
    // Replaces the fixture's folder with one that also has double quotes in its name, the harder
    // case for passing it on as a single argument. It has to exist before files are written to it.
    WorkFolder = env.dir.filePath(QStringLiteral("work \"folder\"")) + u'/';
    QDir().mkpath(WorkFolder);
    test::LocalHttpServer server(test::LocalHttpServer::Tls::On);
    // The address is given but no version, so there is nothing to compare and the updater must not
    // be fetched, although the next route would serve it.
    server.route("/ixa/webupdate/webupdateversion.ini", 200,
                 "[webupdate.exe]\r\nDownloadURL=" + server.url(QStringLiteral("/webupdate.exe")).toUtf8() + "\r\n");
    server.route("/webupdate.exe", 200, "#!/bin/sh\necho fremd\n");
    config.MakerUpdateHost = QUrl(server.url({})).authority();
    config.CommonFilesPath = env.commonFiles;
    writeRecordingUpdater();
    const QByteArray updaterBefore = test::ModuleEnvironment::readFile(updater());
    // A leftover exchange file with a section of its own. The last check of the test requires that
    // this section is gone, so the file is written anew and not merged.
    test::ModuleEnvironment::writeFile(WorkFolder + QStringLiteral("webupdate.ini"), "[Alt]\r\nWert=1\r\n");
    env.ui.answer(mrOk);  // the internet connection

    ClientSoftwareUpdate();

    // Waiting for the arguments comes first: they prove that the updater was really started with
    // the folder in one piece.
    EXPECT_EQ(updaterArguments(), (QStringList{WorkFolder, QStringLiteral("0")}));
    // The updater's window was asked for, and since windowRuns is false the check carried on and
    // started the program.
    EXPECT_EQ(activated, QStringList{updater()});
    // The only request is the one for the version file; the served updater was left alone.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(env.ui.dialogs().size(), 1u);
    EXPECT_EQ(env.ui.dialogs()[0].title, QStringLiteral("Internetverbindung"));
    EXPECT_EQ(test::ModuleEnvironment::readFile(updater()), updaterBefore);
    // The downloaded version file is a temporary one and must be removed once it has been read.
    EXPECT_FALSE(QFileInfo::exists(WorkFolder + QStringLiteral("webupdateversion.ini")));

    const TMemIniFile ini(WorkFolder + QStringLiteral("webupdate.ini"));
    EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("Update"), QStringLiteral("Variables"),
                                               QStringLiteral("Strings")}));
    // The lists are compared in order, so a key that is added, dropped or moved fails here. The
    // version is the one that SetUp put into the process identity.
    EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("Update")),
              (QStringList{QStringLiteral("TmpPath=") + WorkFolder, QStringLiteral("ZeVersion=23.0.0.1"),
                           QStringLiteral("ZeBit=64"), QStringLiteral("ShowStartPage=0"), QStringLiteral("UseHTTPS=1")}));
    EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("Variables")),
              (QStringList{QStringLiteral("rsLanguageExt=DEU"), QStringLiteral("ProgramPath=") + env.programFolder,
                           QStringLiteral("ExeName=") + LanguageProgramFile(),
                           QStringLiteral("CommonFilesPath=") + env.commonFiles}));
    const QStringList strings = ini.ReadSection(QStringLiteral("Strings"));
    // The count together with the first, the sixth and the last key pins the list and its order
    // without repeating every name.
    ASSERT_EQ(strings.size(), 33);
    EXPECT_EQ(strings.first(), QStringLiteral("rsSoftwareUpdate"));
    EXPECT_EQ(strings[5], QStringLiteral("rsmsgCancel"));
    EXPECT_EQ(strings.last(), QStringLiteral("rserrOverwriteFile_CloseFileIfOpened"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Strings"), QStringLiteral("rserrFileNotFound"), {}),
              QStringLiteral("Die Datei \"%s\" wurde nicht gefunden."));
    // The "#13" is expected as literal text and not as a line break, so the value stays on one
    // line of the file. The "%s" is passed on unfilled as well.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Strings"), QStringLiteral("rswupdWelcome"), {}),
              QStringLiteral("Stellen Sie bitte sicher, dass eine Internet-Verbindung besteht.#13Stellen Sie sicher, "
                             "dass Sie Schreibrechte im Programmverzeichnis besitzen. Melden Sie sich ggf. als "
                             "Windows-Administrator an.#13Klicken Sie anschließend auf \"%s\", um mit der "
                             "Updateprüfung zu beginnen..."));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Strings"), QStringLiteral("rserrOverwriteFile_CloseFileIfOpened"), {}),
              QStringLiteral("\"%s\" konnte nicht überschrieben werden. Schließen Sie bitte die Datei, falls sie noch "
                             "geöffnet ist."));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Alt")));
}

// A newer updater on the server never replaces the one beside the program: an https download is
// fetched and deleted, an http one is not even fetched; without an updater the check ends.
TEST_F(DModulUpdate, DownloadedUpdaterNeverCounts)
{
    test::LocalHttpServer server(test::LocalHttpServer::Tls::On);
    config.MakerUpdateHost = QUrl(server.url({})).authority();
    server.route("/webupdate.exe", 200, "#!/bin/sh\necho fremd\n");
    // "%1" takes the path. The same sentence is expected for two files below: the download in the
    // work folder and the updater beside the program.
    const QString notFound = QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.");
    const QString downloaded = WorkFolder + QStringLiteral("webupdate.exe");
    struct Case {
        const char* label;
        QString downloadUrl;
        bool updaterPresent;
        // Two requests are the version file and the updater itself; one is the version file alone.
        int requests;
    };
    const Case cases[] = {
        {"https download with an updater", server.url(QStringLiteral("/webupdate.exe")), true, 2},
        {"http download without an updater", QStringLiteral("http://127.0.0.1:1/webupdate.exe"), false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The files of the row before are removed, since an old args.txt would be taken for the
        // arguments of this run and an old exchange file would fail the check that none was
        // written.
        QFile::remove(updater());
        QFile::remove(WorkFolder + QStringLiteral("webupdate.ini"));
        QFile::remove(env.programFolder + QStringLiteral("args.txt"));
        if (c.updaterPresent)
            writeRecordingUpdater();
        server.route("/ixa/webupdate/webupdateversion.ini", 200,
                     "[webupdate.exe]\r\nVersion=99.0.0.0\r\nDownloadURL=" + c.downloadUrl.toUtf8() + "\r\n");
        const size_t requestsBefore = server.requests().size();
        const size_t dialogsBefore = env.ui.dialogs().size();
        env.ui.answer(mrOk);  // the internet connection
        env.ui.answer(mrOk);  // the file-not-found notice
        if (c.updaterPresent) {
            // Developer mode turns the updater's second argument from "0" into "1". The switch
            // stays on until TearDown.
            DevActive = true;
            ClientSoftwareUpdate();
            EXPECT_EQ(updaterArguments().value(1), QStringLiteral("1"));  // developer mode
        } else {
            // Without an updater beside the program the check ends in an exception that names that
            // path, before the exchange file is written.
            EXPECT_EQ(test::errorOf([] { ClientSoftwareUpdate(); }), notFound.arg(updater()));
            EXPECT_FALSE(QFileInfo::exists(WorkFolder + QStringLiteral("webupdate.ini")));
        }
        // The server counts over both rows, so the difference belongs to this row.
        EXPECT_EQ(server.requests().size() - requestsBefore, size_t(c.requests));
        EXPECT_FALSE(QFileInfo::exists(downloaded));
        ASSERT_EQ(env.ui.dialogs().size() - dialogsBefore, 2u);
        // The last dialog names the copy in the work folder in both rows, also when it was fetched
        // and then deleted again.
        EXPECT_EQ(env.ui.dialogs().back().text, notFound.arg(downloaded));
    }
}

// A version file the server does not have and an update host that is not set fail alike.
TEST_F(DModulUpdate, FailedVersionDownloadWritesAndStartsNothing)
{
    test::LocalHttpServer server(test::LocalHttpServer::Tls::On);
    // The address is expected as the last item of the causes listed in the error message.
    config.MakerDownloadHelpUrl = QStringLiteral("https://www.example.org/hilfe/download");
    writeRecordingUpdater();
    // The server has no route for the version file, which gives the first row its 404. In the
    // second row the empty host leaves no server to ask, and the code must still appear in the
    // same message.
    const struct {
        const char* label;
        QString host;
        const char* code;
    } cases[] = {
        {"not on the server", QUrl(server.url({})).authority(), "404"},
        {"no update host", QString(), "-2146697208"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        config.MakerUpdateHost = c.host;
        env.ui.answer(mrOk);
        const QString message = test::errorOf([] { ClientSoftwareUpdate(); });
        // The message starts with the code, the full address and the name of the failed step,
        // followed by an empty line. The address is built with the host of the current row, so the
        // comparison holds for both.
        EXPECT_TRUE(message.startsWith(QStringLiteral("Download-Fehler (%1) ").arg(QLatin1String(c.code)) +
                                       GetWebupdateURL(false) +
                                       QStringLiteral("webupdate/webupdateversion.ini (DownloadWebupdateVersionIni)\n\n")))
            << message.toStdString();
        EXPECT_TRUE(message.endsWith(QStringLiteral(
            "Mögliche Ursachen:\n- Ein neues Update wird gerade eingespielt\n- Ihr Rechner ist nicht mit dem Internet "
            "verbunden\n- Falsche Proxy-Einstellungen\n- Siehe https://www.example.org/hilfe/download")))
            << message.toStdString();
        // The failure has to come before the exchange file is written, so that no updater can work
        // from a half-finished state.
        EXPECT_FALSE(QFileInfo::exists(WorkFolder + QStringLiteral("webupdate.ini")));
        EXPECT_FALSE(QFileInfo::exists(env.programFolder + QStringLiteral("args.txt")));
    }
    // Counted over both rows: the first one reached the server, the second one asked nobody.
    EXPECT_EQ(server.requests().size(), 1);
}

// An old webupdate.ini that cannot be deleted (the work folder turns read-only after the version
// download, the file itself stays writable) is neither merged into a new one nor is the updater
// started: the error names the file and gives the access-rights hint.
TEST_F(DModulUpdate, OldExchangeFileThatCannotBeDeletedStartsNothing)
{
    test::LocalHttpServer server(test::LocalHttpServer::Tls::On);
    // The newer version with an http address leads to the file-not-found notice without a
    // download. That notice is the moment at which the handler below changes the rights.
    server.route("/ixa/webupdate/webupdateversion.ini", 200,
                 "[webupdate.exe]\r\nVersion=99.0.0.0\r\nDownloadURL=http://127.0.0.1:1/webupdate.exe\r\n");
    config.MakerUpdateHost = QUrl(server.url({})).authority();
    writeRecordingUpdater();
    const QString updateIni = WorkFolder + QStringLiteral("webupdate.ini");
    const QByteArray old = "[Alt]\r\nWert=1\r\n";
    test::ModuleEnvironment::writeFile(updateIni, old);
    // Remembered while the folder is still writable, to be put back after the check.
    const QFile::Permissions folderPermissions = QFile::permissions(WorkFolder);
    // The updater's file-not-found notice comes after the version download and before the
    // exchange file is written.
    std::optional<WithoutFileRights> ordinaryRights;
    // Declared ahead of the installation because the lambda captures it by reference; the
    // assignment then fills it with the handler that was replaced. Each request is passed on to
    // that one, so queued answers and the record of dialogs keep working.
    TaskDialogHandler scripted;
    scripted = InstallTaskDialogHandler([&](const TaskDialogRequest& request) {
        // The second condition lets the rights change just once, even if a later dialog mentions
        // the updater again.
        if (request.text.contains(QLatin1String(kUpdaterFileName)) && !ordinaryRights) {
            // Read and execute rights on the folder still allow opening the files in it but not
            // removing or adding any. For root this has an effect only together with the dropped
            // rights on the next line.
            QFile::setPermissions(WorkFolder, QFile::ReadOwner | QFile::ExeOwner);
            ordinaryRights.emplace();
        }
        return scripted(request);
    });
    env.ui.answer(mrOk);  // the internet connection
    env.ui.answer(mrOk);  // the file-not-found notice
    env.ui.answer(mrOk);  // the error
    // Here the error arrives as the third dialog and the call returns normally, unlike the missing
    // updater and the failed version download, which throw.
    ClientSoftwareUpdate();
    // The rights, the handler and the folder's permissions are all restored before the first
    // ASSERT. The handler refers to local objects, and a folder left read-only could not be
    // cleaned up.
    ordinaryRights.reset();
    InstallTaskDialogHandler(scripted);
    QFile::setPermissions(WorkFolder, folderPermissions);

    // The old file must be untouched to the byte: not emptied, not extended with the new sections.
    EXPECT_EQ(test::ModuleEnvironment::readFile(updateIni), old);
    ASSERT_EQ(env.ui.dialogs().size(), 3u);
    const QString shown = env.ui.dialogs().back().text;
    EXPECT_TRUE(shown.contains(updateIni)) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("\nVermutlich besitzen Sie nicht die erforderlichen Zugriffsrechte.")))
        << shown.toStdString();
    QThread::msleep(200);  // time in which a started updater would have written its arguments
    EXPECT_FALSE(QFileInfo::exists(env.programFolder + QStringLiteral("args.txt")));
}

// When the activator reports an open window the check ends there, before the connection notice and
// before any request.
TEST_F(DModulUpdate, RunningUpdaterIsOnlyRaised)
{
    test::LocalHttpServer server(test::LocalHttpServer::Tls::On);
    config.MakerUpdateHost = QUrl(server.url({})).authority();
    windowRuns = true;
    ClientSoftwareUpdate();
    EXPECT_EQ(activated, QStringList{updater()});
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(env.ui.dialogs().empty());
}

// While the archive cannot close, the check shows the busy notice without a cancel choice and
// asks the update service nothing.
TEST_F(DModulUpdate, BusyArchiveStopsTheCheck)
{
    test::LocalHttpServer server(test::LocalHttpServer::Tls::On);
    config.MakerUpdateHost = QUrl(server.url({})).authority();
    // Passing true provides the archive whose state can then be set to busy.
    const std::unique_ptr<TDModul> module = env.create(true);
    env.archive()->canClose = false;
    // The check has no parameters, so the module is made known globally for the duration of the
    // call.
    TDModul* previous = SetDModul(module.get());
    // Creating the module has installed a configuration of its own, so the fixture's one, with the
    // update host, has to be set again.
    SetConfiguration(&config);
    env.ui.answer(mrOk);
    ClientSoftwareUpdate();
    SetDModul(previous);
    EXPECT_TRUE(server.requests().isEmpty());
    ASSERT_EQ(env.ui.dialogs().size(), 1u);
    EXPECT_FALSE(env.ui.dialogs()[0].buttons.contains(TMsgDlgBtn::mbIgnore));
    EXPECT_EQ(env.ui.dialogs()[0].helpContext, 4509);  // the full-text busy notice
}

// Creating the data module with the check installed loads the chosen language file and refuses
// one of another version: the creation fails silently after the message.
TEST_F(DModulUpdate, ModuleCreationRunsTheCheck)
{
    // Installing an empty validator is the way to get hold of the current one, so that it can be
    // put back after the check has taken its place.
    const TLanguageResourceValidator previous = InstallLanguageResourceValidator({});
    InstallLanguageResourceCheck();
    test::ModuleEnvironment::writeFile(LanguageFileName(QStringLiteral("EN")),
                                       "rsLanguageExt=ENU\nrsLanguageCode2=EN\nrsResourceValidate=untResStrResourceValidate\n"
                                       "ProgramVersion=22.0.0.1\n");
    ASSERT_TRUE(RegistryWriteString(HKEY_CURRENT_USER, QLatin1String(kLanguageChoiceKey), LanguageProgramFile(),
                                    QStringLiteral("EN")));
    env.ui.answer(mrOk);
    // The exception has to pass through the creation unchanged. Just one dialog is expected below,
    // so the failure is not reported a second time.
    EXPECT_THROW(env.create(), EProgramTerminated);
    InstallLanguageResourceValidator(previous);
    ASSERT_EQ(env.ui.dialogs().size(), 1u);
    EXPECT_TRUE(env.ui.dialogs()[0].text.endsWith(LanguageFileName(QStringLiteral("EN")) + QStringLiteral("\nError 3")));
    EXPECT_EQ(choice(), QStringLiteral("EXE"));
}

// The sample definitions in the table viewer: nothing without a viewer, nothing saved when the
// user keeps them unsaved, a tilde backup and the changed file when saved.
TEST_F(DModulUpdate, DemoDefinitionsShownAndSaved)
{
    const QString definition = env.programFolder + QStringLiteral("Examples/Import_DEU.xml");
    QDir().mkpath(env.programFolder + QStringLiteral("Examples"));
    env.ui.answer(mrOk);
    // The file does not exist yet: the user gets a notice with its path and no exception.
    ShowDemoDefinitions();
    ASSERT_EQ(env.ui.dialogs().size(), 1u);
    EXPECT_EQ(env.ui.dialogs()[0].text, QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(definition));

    TAdoRecordset original;
    original.columns = {TAdoColumn{QStringLiteral("docno")}};
    original.rows = {{QStringLiteral("Bsp 1")}};
    WriteAdoRecordset(original, definition);
    const QByteArray before = test::ModuleEnvironment::readFile(definition);
    // Without a viewer nothing may happen, not even a question; the dialog count at the end would
    // show one.
    ShowDemoDefinitions();  // no viewer installed
    QStringList captions;
    // Each call writes another value, numbered after the caption has been added: "Bsp 2" in the
    // first call, "Bsp 3" in the second, "Bsp 4" in the third. The value in the file therefore
    // tells which call was saved last. The return value true is followed by the question whether
    // to save.
    const TRecordsetViewer previous = InstallRecordsetViewer([&captions](TAdoRecordset& data, const QString& caption) {
        captions << caption;
        data.rows[0][0] = QStringLiteral("Bsp %1").arg(captions.size() + 1);
        return true;
    });
    env.ui.answer(mrNo);
    ShowDemoDefinitions();
    EXPECT_EQ(test::ModuleEnvironment::readFile(definition), before);
    env.ui.answer(mrYes);
    ShowDemoDefinitions();
    const QByteArray saved = test::ModuleEnvironment::readFile(definition);
    // A backup that cannot be made (a folder holds its name) leaves the file as it stands.
    QFile::rename(TildeBackupName(definition), TildeBackupName(definition) + QStringLiteral(".alt"));
    // The folder has the backup's name and is not empty, so it cannot simply be replaced. The real
    // backup was moved aside first so that it can still be compared below.
    QDir().mkpath(TildeBackupName(definition) + QStringLiteral("/belegt"));
    env.ui.answer(mrYes);
    ShowDemoDefinitions();
    InstallRecordsetViewer(previous);
    // The user chose to save, yet the file keeps the state of the second call: without a backup it
    // is not overwritten.
    EXPECT_EQ(test::ModuleEnvironment::readFile(definition), saved);

    EXPECT_EQ(captions, (QStringList{definition, definition, definition}));
    // One notice about the missing file and three questions about saving. Index 2 is therefore the
    // question of the second viewer call, the one answered with yes and carried out.
    ASSERT_EQ(env.ui.dialogs().size(), 4u);
    const TaskDialogRequest& question = env.ui.dialogs()[2];
    EXPECT_EQ(question.title, QStringLiteral("Speichern?"));
    EXPECT_EQ(question.text, QStringLiteral("Änderungen in \"%1\" speichern?").arg(definition));
    EXPECT_EQ(question.customCaptions, (QStringList{QStringLiteral("&Speichern"), QStringLiteral("&Nicht speichern")}));
    // The backup holds the bytes from before the first save, not the changed data.
    EXPECT_EQ(test::ModuleEnvironment::readFile(TildeBackupName(definition) + QStringLiteral(".alt")), before);
    // "Bsp 3" comes from the second viewer call. "Bsp 2" was declined and "Bsp 4" failed for lack
    // of a backup.
    EXPECT_EQ(ReadAdoRecordset(definition).rows, (QList<QList<QVariant>>{{QStringLiteral("Bsp 3")}}));
}

}  // namespace
}  // namespace zv
