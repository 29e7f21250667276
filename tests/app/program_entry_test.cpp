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
#include "forms/form_db_edit_scan.h"
#include "forms/form_db_edit_scan_frames.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui/image_lists.h"
#include "foundation/ui_seams.h"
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

// The delete dialog made at start-up is the one the program reaches while it runs; it is freed
// at the end.
TEST(ProgramEntry, TheDeleteDialogIsKeptForTheRun)
{
    struct Dialog : TFormDeleteFileDlg {
        explicit Dialog(bool& freedFlag) : freed(freedFlag) {}
        ~Dialog() override { freed = true; }
        int Execute(const QString&, const QString&, TZeMainDatasource, bool, bool, const QPixmap*) override
        {
            return mrNo;
        }
        int Execute(int, TZeMainDatasource, bool, bool) override { return mrNo; }
        bool UseTrash() const override { return true; }
        bool DeleteFiles() const override { return false; }
        bool& freed;
    };
    bool freed = false;
    TFormDeleteFileDlg* made = nullptr;
    RecordedRun run;
    run.factories.deleteFileDlg = [&](TFormZeMain*) -> std::unique_ptr<TFormDeleteFileDlg> {
        auto dialog = std::make_unique<Dialog>(freed);
        made = dialog.get();
        return dialog;
    };
    TFormDeleteFileDlg* reached = nullptr;
    bool freedDuringTheRun = true;
    RunProgramModules(run.factories, [&] {
        reached = FormDeleteFileDlg();
        freedDuringTheRun = freed;
        return 0;
    });
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(reached, made);
    EXPECT_FALSE(freedDuringTheRun);
    EXPECT_TRUE(freed);
    EXPECT_EQ(FormDeleteFileDlg(), nullptr);
}

// The program's properties dialog is made with its page list and scanner frame on the scan
// page: their factories are in place before the dialog places its frames.
TEST(ProgramEntry, PropertiesDialogGetsTheScanningFrames)
{
    QTemporaryDir dir;
    const test::ScopedEnv configHome("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")));
    TConfiguration config;
    config.CommonFilesPath = dir.path() + u'/';
    TConfiguration* previousConfig = SetConfiguration(&config);
    const TScanFrameFactories previous = ScanFrameFactories();
    ScanFrameFactories() = {};
    test::ScriptedSeams ui;
    std::unique_ptr<TFormDBEdit> form = ProgramModuleFactories().formDBEdit(nullptr);
    ASSERT_TRUE(form);
    EXPECT_NE(ScanPageList(*form), nullptr);
    form.reset();
    ScanFrameFactories() = previous;
    SetConfiguration(previousConfig);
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

// The program itself, started as scripts/run.sh starts it, on a fresh machine: HOME, the XDG
// folders and the temporary folder in the test's folder, nothing made beforehand. Error boxes go
// to a file (/WriteErrorsToFile=), since a box offscreen would wait for ever: new documents'
// default values hold macros ("{Doc:CreateDate}") that need the macro language.
class ProgramProcess : public ::testing::Test {
protected:
    ProgramProcess()
    {
        QDir().mkpath(dir.filePath(QStringLiteral("tmp")));
        QDir().mkpath(dir.filePath(QStringLiteral("run")));
        QFile::setPermissions(dir.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("TMPDIR"), dir.filePath(QStringLiteral("tmp")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral(".cache")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral(".local/share")));
        env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
        program.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/../../app/zevara"));
    }

    // Starts the program offscreen with the report of its window and waits for that line; empty
    // when the program ended or did not report within a minute.
    QByteArray startAndWaitForReport(const QStringList& arguments = {})
    {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ZEVARA_REPORT_SHOWN"), QStringLiteral("1"));
        program.setProcessEnvironment(env);
        program.setArguments(QStringList{QStringLiteral("/WriteErrorsToFile=") + dir.filePath(QStringLiteral("errors.txt"))}
                             + arguments);
        program.start();
        if (!program.waitForStarted())
            return {};
        QElapsedTimer waited;
        waited.start();
        QByteArray err;
        for (;;) {
            const qsizetype at = err.indexOf("shown: ");
            if (at >= 0 && err.indexOf('\n', at) > at)
                return err.mid(at, err.indexOf('\n', at) - at);
            if (waited.elapsed() > 60000 || program.state() != QProcess::Running)
                return {};
            program.waitForReadyRead(100);
            err += program.readAllStandardError();
        }
    }
    // Ends the program with SIGTERM; false when it did not end normally with 0.
    bool terminate()
    {
        ::kill(pid_t(program.processId()), SIGTERM);
        return program.waitForFinished(20000) && program.exitStatus() == QProcess::NormalExit &&
               program.exitCode() == 0;
    }
    QString common(const QString& relative = {}) const
    {
        return dir.filePath(QStringLiteral("Documents/Zevara Ixa/Gemeinsame Dateien/") + relative);
    }

    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QProcess program;
};

// The documents of an SQLite archive; -1 when it cannot be read.
int archiveDocumentCount(const QString& fileName)
{
    try {
        TFDConnection connection;
        connection.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        connection.Params().SetValue(QStringLiteral("Database"), fileName);
        connection.Open();
        const int count = connection.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM document")).toInt();
        connection.Close();
        return count;
    } catch (const std::exception&) {
        return -1;
    }
}

// The rows of the demonstration definition in the program folder.
int demoDefinitionRows()
{
    QFile file(QCoreApplication::applicationDirPath() + QStringLiteral("/../../app/Examples/Import_DEU.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return int(file.readAll().count("<z:row"));
}

TEST_F(ProgramProcess, FreshMachineFirstRunThenTheSameArchiveAgain)
{
    const QString startLog = dir.filePath(QStringLiteral("start.log"));
    const int demoRows = demoDefinitionRows();
    ASSERT_GT(demoRows, 0);
    const QString archive = common(QStringLiteral("Archive/Archiv.zesl"));
    const QByteArray expected = "window=1 startPanel=0 workArea=1 archive=" + archive.toLocal8Bit() +
                                " documents=" + QByteArray::number(demoRows);

    const QByteArray first = startAndWaitForReport({QStringLiteral("/startlog=") + startLog});
    EXPECT_TRUE(first.endsWith(expected)) << first.constData() << "\n" << program.readAllStandardError().constData();
    for (const char* beside : {"Archive/appl.aplsl", "Archive/Kontakte.crmsl"})
        EXPECT_TRUE(QFileInfo::exists(common(QLatin1String(beside)))) << beside;
    QFile log(startLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("FirstRun..."));
    EXPECT_TRUE(terminate()) << program.readAllStandardError().constData();
    // No error box came up (they go to errors.txt), and the documents are in the archive itself.
    const auto errorBoxes = [this] {
        QFile errors(dir.filePath(QStringLiteral("errors.txt")));
        return errors.open(QIODevice::ReadOnly) ? errors.readAll() : QByteArray();
    };
    EXPECT_EQ(errorBoxes(), QByteArray());
    EXPECT_EQ(archiveDocumentCount(archive), demoRows);

    // The second start is no first run: the same archive, the same documents.
    QFile::remove(startLog);
    const QByteArray second = startAndWaitForReport({QStringLiteral("/startlog=") + startLog});
    EXPECT_TRUE(second.endsWith(expected)) << second.constData();
    log.close();
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray secondLog = log.readAll();
    EXPECT_FALSE(secondLog.contains("FirstRun...")) << secondLog.constData();
    EXPECT_TRUE(secondLog.contains("open archive...")) << secondLog.constData();
    EXPECT_TRUE(terminate()) << program.readAllStandardError().constData();
    EXPECT_EQ(errorBoxes(), QByteArray());
    EXPECT_EQ(archiveDocumentCount(archive), demoRows);
}

TEST_F(ProgramProcess, SendHandsTheExitRequestToTheRunningInstance)
{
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

    // Sent once start-up has ended.
    ASSERT_FALSE(startAndWaitForReport().isEmpty()) << program.readAllStandardError().constData();
    ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("run/zevara.socket"))));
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
