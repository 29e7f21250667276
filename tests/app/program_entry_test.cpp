// Covers app/program_entry: the program's own initialisation, the order of the start-up
// modules, a module that cannot be made, the database login dialog, and the program itself
// starting offscreen and ending on SIGTERM.

#include <gtest/gtest.h>

#include <csignal>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "app/program_entry.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dmodul.h"
#include "forms/form_db_edit.h"
#include "foundation/ui/image_lists.h"
#include "foundation/ze_error.h"
#include "mainwindow/shell/form_ze_main.h"
#include "mainwindow/shell/main_hooks.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

const QString kInitializationText = QStringLiteral(
    "Fehler beim Initialisieren.\r\nVermutlich besitzen Sie nicht die erforderlichen Zugriffsrechte. Melden Sie "
    "sich bitte mit dem Windows-Konto \"Administrator\" an und starten Sie den Zevara mindestens einmal.\r\n\r\n"
    "InitializationProbably you do not have the necessary access rights. Please log in as Windows "
    "Administrator.");

TEST(ProgramEntry, InitializationFailureReportsItsText)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    for (const bool blocked : {false, true}) {
        test::ScopedEnv config("XDG_CONFIG_HOME",
                               blocked ? blocker.fileName() + QStringLiteral("/config") : dir.filePath("config"));
        test::ScopedEnv cache("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")));
        QStringList reports;
        EXPECT_EQ(InitializeProgram([&](const QString& text, const QString& reason) { reports << text << reason; }),
                  !blocked);
        if (blocked) {
            ASSERT_EQ(reports.size(), 2);
            EXPECT_EQ(reports.at(0), kInitializationText);
            // The reason names the folder that could not be made.
            EXPECT_TRUE(reports.at(1).startsWith(QStringLiteral("Verzeichnis \"") + blocker.fileName()))
                << reports.at(1).toStdString();
        } else {
            EXPECT_EQ(reports, QStringList{});
        }
        if (!blocked) {
            EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("config/Brevant/Zevara"))).isDir());
            EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("cache"))).isDir());
        }
    }
}

// Factories that record what they make and free; a module named in `failing` raises.
struct RecordedRun {
    QStringList events;
    TProgramModuleFactories factories;
    int loops = 0;

    explicit RecordedRun(const QString& failing = {})
    {
        const auto step = [this, failing](const QString& name) {
            events << name;
            if (name == failing)
                throw EZeError(name + QStringLiteral(" konnte nicht erstellt werden."));
        };
        factories.images = [step] {
            step(QStringLiteral("TDModImages"));
            return std::unique_ptr<TDModImages>();
        };
        factories.dataModule = [step] {
            step(QStringLiteral("TDModul"));
            return std::unique_ptr<TDModul>();
        };
        factories.mainForm = [step] {
            step(QStringLiteral("TFormZeMain"));
            return std::unique_ptr<TFormZeMain>();
        };
        factories.formDBEdit = [step](TFormZeMain*) {
            step(QStringLiteral("TFormDBEdit"));
            return std::unique_ptr<TFormDBEdit>();
        };
        factories.deleteFileDlg = [step](TFormZeMain*) {
            step(QStringLiteral("TFormDeleteFileDlg"));
            return std::unique_ptr<TFormDeleteFileDlg>();
        };
    }

    int run()
    {
        return RunProgramModules(factories, [this] {
            ++loops;
            events << QStringLiteral("loop");
            return 7;
        });
    }
};

TEST(ProgramEntry, ModulesInOrderThenTheLoop)
{
    RecordedRun run;
    EXPECT_EQ(run.run(), 7);
    EXPECT_EQ(run.events, (QStringList{"TDModImages", "TDModul", "TFormZeMain", "TFormDBEdit", "TFormDeleteFileDlg",
                                       "loop"}));
}

// A module that cannot be made (the main window's creation raising, as the data module's may)
// is shown through the central error routine; the program ends with 1 and no message loop.
TEST(ProgramEntry, AFailingModuleEndsTheProgram)
{
    for (const char* failing : {"TDModul", "TFormZeMain"}) {
        test::ScriptedSeams ui;
        ui.allowUnscripted();
        RecordedRun run(QString::fromLatin1(failing));
        EXPECT_EQ(run.run(), 1);
        EXPECT_EQ(run.loops, 0);
        EXPECT_EQ(run.events.last(), QString::fromLatin1(failing));
        ASSERT_EQ(ui.dialogs().size(), 1u);
        EXPECT_EQ(ui.dialogs().at(0).text, QString::fromLatin1(failing) + QStringLiteral(" konnte nicht erstellt werden."));
    }
}

// The delete dialog comes from the installed factory; without one there is none.
TEST(ProgramEntry, DeleteDialogThroughItsFactory)
{
    EXPECT_EQ(ProgramModuleFactories().deleteFileDlg(nullptr), nullptr);
    int made = 0;
    const TFormDeleteFileDlgFactory previous = InstallFormDeleteFileDlgFactory([&made](QWidget*) {
        ++made;
        return std::unique_ptr<TFormDeleteFileDlg>();
    });
    ProgramModuleFactories().deleteFileDlg(nullptr);
    InstallFormDeleteFileDlgFactory(previous);
    EXPECT_EQ(made, 1);
}

TEST(ProgramEntry, DatabaseLoginAsksForTheDatabasesPassword)
{
    test::ScriptedSeams ui;
    TFDConnection connection;
    connection.Params().SetValue(QStringLiteral("Database"), QStringLiteral("/daten/Archiv/Rechnungen.zeen"));
    QString user = QStringLiteral("maria");
    QString password;
    ui.answerPassword(QStringLiteral("geheim"));
    EXPECT_TRUE(AskConnectionLogin(connection, user, password));
    EXPECT_EQ(password, QStringLiteral("geheim"));
    EXPECT_EQ(user, QStringLiteral("maria"));
    ui.answerPassword(QString());
    EXPECT_FALSE(AskConnectionLogin(connection, user, password));
    ASSERT_EQ(ui.passwordPrompts().size(), 2u);
    EXPECT_EQ(ui.passwordPrompts().at(0),
              std::make_pair(QStringLiteral("Datenbank-Anmeldung"), QStringLiteral("Kennwort für \"Rechnungen.zeen\":")));
}

TEST(ProgramEntry, SendCommandOnlyWithItsArgument)
{
    QString message;
    EXPECT_EQ(RunSendCommand({QStringLiteral("/startlog=x.log")}, message), std::nullopt);
    EXPECT_EQ(RunSendCommand({QStringLiteral("--send")}, message), 2);
    EXPECT_EQ(message, QStringLiteral("Aufruf: zevara --send \"<Text>\""));
}

// The program itself: offscreen it creates its window, and SIGTERM ends it cleanly; where its
// folders cannot be made and no display can be opened, it tells why on stderr and ends with 1.
class ProgramProcess : public ::testing::Test {
protected:
    ProgramProcess()
    {
        QDir().mkpath(dir.filePath(QStringLiteral("Documents/Zevara Ixa/Gemeinsame Dateien")));
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral(".cache")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral(".local/share")));
        env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
        program.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/../../app/zevara"));
    }

    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QProcess program;
};

TEST_F(ProgramProcess, StartsOffscreenAndEndsOnSigterm)
{
    const QString startLog = dir.filePath(QStringLiteral("start.log"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZEVARA_REPORT_SHOWN"), QStringLiteral("1"));
    program.setProcessEnvironment(env);
    program.setArguments({QStringLiteral("/startlog=") + startLog});
    program.start();
    ASSERT_TRUE(program.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    QByteArray log;
    while (!log.contains("...TFormZeMain.FormCreate") && waited.elapsed() < 30000 &&
           program.state() == QProcess::Running) {
        QThread::msleep(100);
        QFile file(startLog);
        if (file.open(QIODevice::ReadOnly))
            log = file.readAll();
    }
    ASSERT_TRUE(log.contains("...TFormZeMain.FormCreate")) << log.constData();
    // The window is up, on its start panel, with the work area hidden.
    QByteArray err;
    const auto reported = [&err] {
        const qsizetype at = err.indexOf("shown: ");
        return at >= 0 && err.indexOf('\n', at) > at;
    };
    while (!reported() && waited.elapsed() < 30000 && program.state() == QProcess::Running) {
        program.waitForReadyRead(100);
        err += program.readAllStandardError();
    }
    EXPECT_TRUE(err.contains("shown: Zevara window=1 startPanel=1 workArea=0\n")) << err.constData();
    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << (err + program.readAllStandardError()).constData();
}

TEST_F(ProgramProcess, SendHandsTheExitRequestToTheRunningInstance)
{
    QDir().mkpath(dir.filePath(QStringLiteral("run")));
    QFile::setPermissions(dir.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const auto send = [this](const QString& text, QString* errors) {
        QProcess sender;
        sender.setProcessEnvironment(env);
        sender.start(program.program(), {QStringLiteral("--send"), text});
        EXPECT_TRUE(sender.waitForFinished(20000));
        *errors = QString::fromLocal8Bit(sender.readAllStandardError());
        return sender.exitCode();
    };

    QString errors;
    EXPECT_EQ(send(QStringLiteral("{ZeAPI:ActFileExit}"), &errors), 1);
    EXPECT_TRUE(errors.contains(QStringLiteral("Zevara läuft nicht"))) << qPrintable(errors);

    program.setProcessEnvironment(env);
    program.start();
    ASSERT_TRUE(program.waitForStarted());
    const QString socket = dir.filePath(QStringLiteral("run/zevara.socket"));
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(socket) && waited.elapsed() < 30000 && program.state() == QProcess::Running)
        QThread::msleep(100);
    ASSERT_TRUE(QFile::exists(socket)) << program.readAllStandardError().constData();
    QThread::msleep(300);
    EXPECT_EQ(send(QStringLiteral("{zeapi:actfileexit}"), &errors), 0) << qPrintable(errors);
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().constData();
}

// Without a display, offscreen, and with a display that cannot be reached, the failure goes to
// stderr with its reason, and the program ends at once with 1 (no box waiting unseen, no abort
// by the application object).
TEST_F(ProgramProcess, InitializationFailureWithoutWindowGoesToStderr)
{
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), blocker.fileName() + QStringLiteral("/config"));
    const struct {
        const char* platform;
        const char* display;
    } cases[] = {{nullptr, nullptr}, {"offscreen", nullptr}, {"minimal", ":0"}, {nullptr, ":4711"}, {"xcb", ":4711"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.platform ? c.platform : "-") + " " + (c.display ? c.display : "-"));
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
            env.remove(QString::fromLatin1(name));
        if (c.platform)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(c.platform));
        if (c.display)
            env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(c.display));
        program.setProcessEnvironment(env);
        program.start();
        const bool finished = program.waitForFinished(5000);
        if (!finished) {
            program.kill();
            program.waitForFinished();
        }
        ASSERT_TRUE(finished);
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_TRUE(err.startsWith(kInitializationText + QStringLiteral("\nVerzeichnis \"") + blocker.fileName()))
            << err.toStdString();
    }
}

}  // namespace
}  // namespace zv
