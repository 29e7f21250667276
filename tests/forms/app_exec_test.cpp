#include <gtest/gtest.h>

#include <csignal>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include "forms/app_exec.h"

namespace zv {
namespace {

// A temporary folder with a program "Mein Programm/zeige" (a script) that writes its working
// folder and then each argument on a line of its own to "aufruf.txt".
class AppExecTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(dir.filePath(QStringLiteral("Mein Programm")));
        QDir().mkpath(dir.filePath(QStringLiteral("Arbeit")));
        program = writeScript(QStringLiteral("Mein Programm/zeige"),
                              "#!/bin/sh\npwd > \"" + record().toUtf8() +
                                  "\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"" + record().toUtf8() +
                                  "\"; done\n");
    }

    QString writeScript(const QString& name, const QByteArray& text, bool executable = true)
    {
        const QString file = dir.filePath(name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFile::ExeOwner);
        return file;
    }

    QString record() const { return dir.filePath(QStringLiteral("aufruf.txt")); }

    // The lines the program wrote: its folder, then its arguments.
    QStringList recorded() const
    {
        QFile f(record());
        if (!f.open(QIODevice::ReadOnly))
            return {QStringLiteral("<nicht gestartet>")};
        QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        lines.removeLast();
        return lines;
    }

    QTemporaryDir dir;
    QString program;
};

TEST_F(AppExecTest, DefaultsSettersAndClear)
{
    TAppExec runner;
    EXPECT_EQ(runner.ErrNo(), -1);
    EXPECT_EQ(runner.Mode(), 1);
    EXPECT_TRUE(runner.ChangeDir());
    EXPECT_FALSE(runner.Wait());
    EXPECT_TRUE(runner.ExeParams().isEmpty());

    const struct {
        TWindowState state;
        int mode;
    } states[] = {{TWindowState::wsMaximized, 3}, {TWindowState::wsMinimized, 2}, {TWindowState::wsNormal, 1}};
    for (const auto& s : states) {
        runner.SetWindowState(s.state);
        EXPECT_EQ(runner.Mode(), s.mode);
    }

    const struct {
        const char* path;
        const char* stored;
    } paths[] = {{"/opt/programme/", "/opt/programme"}, {"/opt/programme", "/opt/programme"}, {"/", "/"}, {"", ""}};
    for (const auto& p : paths) {
        runner.SetExePath(QString::fromUtf8(p.path));
        EXPECT_EQ(runner.ExePath(), QString::fromUtf8(p.stored)) << p.path;
    }

    runner.SetExeName(QStringLiteral("x"));
    runner.SetExePath(QStringLiteral("/tmp"));
    runner.SetExeParams({QStringLiteral("-a")});
    runner.Clear();
    EXPECT_EQ(runner.ExeName(), QString());
    EXPECT_EQ(runner.ExePath(), QString());
    EXPECT_TRUE(runner.ExeParams().isEmpty());
    EXPECT_EQ(runner.ErrNo(), -1);
}

// Unquoted entries with blanks give several arguments, quoted ones one, and an argument added as
// it stands reaches the program unchanged; no shell sees any of it.
TEST_F(AppExecTest, ArgumentsReachTheProgramAsBuilt)
{
    TAppExec runner;
    runner.SetExeName(program);
    runner.SetWait(true);
    runner.SetExeParams({QStringLiteral("-a b"), QStringLiteral("\"c d\""), QStringLiteral("$(touch x);")});
    runner.AddExeArgument(QStringLiteral("Datei mit \"Blank\".pdf"));
    runner.Execute();
    EXPECT_EQ(runner.ErrNo(), 0);
    EXPECT_EQ(recorded().mid(1), (QStringList{"-a", "b", "c d", "$(touch", "x);", "Datei mit \"Blank\".pdf"}));
    EXPECT_EQ(runner.ExeParams(), (QStringList{"-a b", "\"c d\"", "$(touch x);", "Datei mit \"Blank\".pdf"}));
    EXPECT_GT(runner.ProcessInfo().processId, 0);
}

TEST_F(AppExecTest, WorkingFolderIsTheProgramsOnly)
{
    const QString ownFolder = QDir::currentPath();
    TAppExec runner;
    runner.SetExeName(program);
    runner.SetWait(true);
    runner.SetExePath(dir.filePath(QStringLiteral("Arbeit/")));
    runner.Execute();
    EXPECT_EQ(recorded().value(0), QFileInfo(dir.filePath(QStringLiteral("Arbeit"))).canonicalFilePath());
    EXPECT_EQ(QDir::currentPath(), ownFolder);

    QFile::remove(record());
    runner.SetChangeDir(false);
    runner.Execute();
    EXPECT_EQ(recorded().value(0), ownFolder) << "without ChangeDir the program starts where this one is";
}

TEST_F(AppExecTest, AFolderThatCannotBeUsedStartsNothing)
{
    const QString notAFolder = writeScript(QStringLiteral("datei"), "x", false);
    for (const QString& path : {dir.filePath(QStringLiteral("fehlt")), notAFolder}) {
        TAppExec runner;
        runner.SetExeName(program);
        runner.SetExePath(path);
        try {
            runner.Execute();
            ADD_FAILURE() << "no EAppExecChDir for " << path.toStdString();
        } catch (const EAppExecChDir& error) {
            EXPECT_TRUE(error.message().startsWith(QStringLiteral("Der Ordner \"%1\" kann nicht").arg(path)))
                << error.message().toStdString();
        }
        EXPECT_EQ(runner.ErrNo(), -1);
        EXPECT_FALSE(QFileInfo::exists(record()));
    }
}

TEST_F(AppExecTest, StartFailuresGiveTheTablesNumbersAndTexts)
{
    const QString notExecutable = writeScript(QStringLiteral("nur_lesbar"), "#!/bin/sh\n", false);
    const QString missingFolder = dir.filePath(QStringLiteral("fehlt/zeige"));
    const struct {
        QString program;
        int errNo;
        QString text;
    } cases[] = {
        {QStringLiteral("zv-kein-solches-programm"), 2,
         QStringLiteral("Anwendung nicht vorhanden: zv-kein-solches-programm")},
        {dir.filePath(QStringLiteral("Mein Programm/fehlt")), 2,
         QStringLiteral("Anwendung nicht vorhanden: ") + dir.filePath(QStringLiteral("Mein Programm/fehlt"))},
        {missingFolder, 3, QStringLiteral("Verzeichnis der Anwendung nicht vorhanden: ") + missingFolder},
        {notExecutable, 5,
         QStringLiteral("Es wurde versucht auf nicht verbundene Anwendung zuzugreifen oder Netzwerkrechte nicht "
                        "ausreichend")},
        {QString(), 2, QStringLiteral("Anwendung nicht vorhanden: ")},
    };
    for (const auto& c : cases) {
        TAppExec runner;
        runner.SetExeName(c.program);
        try {
            runner.Execute();
            ADD_FAILURE() << "started: " << c.program.toStdString();
        } catch (const EAppExecWinExec& error) {
            EXPECT_EQ(error.message(), c.text);
        }
        EXPECT_EQ(runner.ErrNo(), c.errNo) << c.program.toStdString();
    }
}

TEST_F(AppExecTest, WithoutWaitErrNoKeepsItsValue)
{
    TAppExec runner;
    runner.SetExeName(program);
    runner.Execute();
    EXPECT_EQ(runner.ErrNo(), -1);
    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo::exists(record()) && timer.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_TRUE(QFileInfo::exists(record())) << "the program ran";
}

// A program that outlives the wait limit is ended, together with the program it started; one
// that ends in time is waited for as before.
TEST_F(AppExecTest, WaitTimeoutEndsAProgramThatHangs)
{
    const QString hanging = writeScript(QStringLiteral("haengt"), "#!/bin/sh\nsleep 600 &\necho $! > \"" +
                                                                       dir.filePath(QStringLiteral("kind")).toUtf8() +
                                                                       "\"\nwait\n");
    TAppExec runner;
    runner.SetExeName(hanging);
    runner.SetWait(true);
    runner.SetWaitTimeout(300);
    runner.Execute();
    EXPECT_TRUE(runner.TimedOut());
    EXPECT_EQ(runner.ErrNo(), 0);
    QFile child(dir.filePath(QStringLiteral("kind")));
    ASSERT_TRUE(child.open(QIODevice::ReadOnly));
    const QByteArray childPid = child.readAll().trimmed();
    ASSERT_FALSE(childPid.isEmpty());
    // The child is gone or only waits to be collected by whoever adopted it (the signal may
    // take a moment to reach it).
    const QString statFile = QStringLiteral("/proc/") + QString::fromLatin1(childPid) + QStringLiteral("/stat");
    const auto childEnded = [&statFile] {
        QFile status(statFile);
        return !status.open(QIODevice::ReadOnly) || status.readAll().contains(") Z ");
    };
    QElapsedTimer timer;
    timer.start();
    while (!childEnded() && timer.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_TRUE(childEnded()) << "the started program's child still runs";

    runner.SetExeName(program);
    runner.Execute();
    EXPECT_FALSE(runner.TimedOut());
    EXPECT_EQ(recorded().size(), 1) << "the quick program ran to its end";
}

// The standard output goes to the named file, replacing what it held; a waited run reports the
// exit status, an ended one -1.
TEST_F(AppExecTest, OutputFileAndExitCode)
{
    const QString output = dir.filePath(QStringLiteral("ausgabe.txt"));
    const struct {
        QByteArray body;
        int wait;  // the wait limit
        int exitCode;
        QByteArray output;
    } cases[] = {
        {"echo 'Zeile eins'\necho Zeile zwei\n", -1, 0, "Zeile eins\nZeile zwei\n"},
        {"echo Fehler\nexit 3\n", -1, 3, "Fehler\n"},
        {"sleep 600\n", 200, -1, ""},
    };
    for (const auto& c : cases) {
        QFile old(output);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("alter, längerer Inhalt der Datei\n");
        old.close();
        TAppExec runner;
        runner.SetExeName(writeScript(QStringLiteral("schreibt"), "#!/bin/sh\n" + c.body));
        runner.SetWait(true);
        runner.SetWaitTimeout(c.wait);
        runner.SetOutputFile(output);
        runner.Execute();
        EXPECT_EQ(runner.ExitCode(), c.exitCode) << c.body.constData();
        QFile written(output);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), c.output);
    }
}

// A program whose end cannot be waited for (SIGCHLD ignored here, so the system collects it)
// reports no exit status, never that of a success: with and without a wait limit.
TEST_F(AppExecTest, AnEndThatCannotBeWaitedForGivesNoExitCode)
{
    const QString quits = writeScript(QStringLiteral("endet"), "#!/bin/sh\nexit 0\n");
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous = {};
    ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &previous), 0);
    for (const int limit : {-1, 10000}) {
        TAppExec runner;
        runner.SetExeName(quits);
        runner.SetWait(true);
        runner.SetWaitTimeout(limit);
        runner.Execute();
        EXPECT_FALSE(runner.TimedOut()) << limit;
        EXPECT_EQ(runner.ExitCode(), -1) << limit;
    }
    ::sigaction(SIGCHLD, &previous, nullptr);
}

// The variables set for the program replace this program's of the same names for it alone; a
// variable set twice has the later value; the others pass unchanged.
TEST_F(AppExecTest, EnvironmentValuesReachTheProgramOnly)
{
    qputenv("ZV_RUNNER_ALT", "eigener Wert");
    qputenv("ZV_RUNNER_BLEIBT", "unverändert");
    const QString shows = writeScript(QStringLiteral("zeigt"),
                                      "#!/bin/sh\nprintf '%s\\n' \"$ZV_RUNNER_ALT\" \"$ZV_RUNNER_NEU\" "
                                      "\"$ZV_RUNNER_BLEIBT\" > \"" + record().toUtf8() + "\"\n");
    TAppExec runner;
    runner.SetExeName(shows);
    runner.SetWait(true);
    runner.SetEnvironmentValue(QStringLiteral("ZV_RUNNER_ALT"), QStringLiteral("erst"));
    runner.SetEnvironmentValue(QStringLiteral("ZV_RUNNER_NEU"), QStringLiteral("mit = und Blank"));
    runner.SetEnvironmentValue(QStringLiteral("ZV_RUNNER_ALT"), QStringLiteral("für das Programm"));
    runner.Execute();
    EXPECT_EQ(recorded(), (QStringList{"für das Programm", "mit = und Blank", "unverändert"}));
    EXPECT_EQ(runner.Environment(), (QStringList{"ZV_RUNNER_ALT=für das Programm", "ZV_RUNNER_NEU=mit = und Blank"}));
    EXPECT_EQ(qgetenv("ZV_RUNNER_ALT"), QByteArray("eigener Wert"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("ZV_RUNNER_NEU"));
    runner.Clear();
    EXPECT_TRUE(runner.Environment().isEmpty());
    qunsetenv("ZV_RUNNER_ALT");
    qunsetenv("ZV_RUNNER_BLEIBT");
}

TEST(AppExecErrorTexts, ByNumber)
{
    const struct {
        int errNo;
        const char* text;
    } cases[] = {
        {-1, "No execution"},
        {0, "Ungenügender Speicher, Anwendung defekt oder nicht vorhanden"},
        {3, "Verzeichnis der Anwendung nicht vorhanden: /opt/x"},
        {13, "Anwendung ist eine MS-DOS 4.0-Anwendung"},
        {21, "Application requires 32-bit extensions"},
        {7, ""},
        {32, "kein Fehler"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppExecErrorText(c.errNo, QStringLiteral("/opt/x")), QString::fromUtf8(c.text)) << c.errNo;
}

}  // namespace
}  // namespace zv
