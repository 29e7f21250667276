/*
 * Drives the macro monitor, a window that collects log lines with a time stamp, by opening it,
 * logging to it and reading the lines back through monitorLines(). The monitor, its ending flag
 * and the log line hook are shared by the whole process, so the fixture resets the first two after
 * a test and the hook test guards its own install points. Lines logged on the main thread can be
 * read at once. Lines from a worker thread show up after the main thread has processed its events,
 * so those tests wait for the worker first and then call processEvents().
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QThread>
#include <QTime>

#include "database/module_hooks.h"
#include "foundation/ui/info_form.h"
#include "scripting/macro/macro_install.h"
#include "scripting/macro/macro_interpreter.h"
#include "scripting/macro/macro_monitor.h"
#include "tests/scripting/macro_support.h"
#include "tests/support/install_point_guard.h"
#include "tests/support/scripted_seams.h"

namespace zv::zeapi {
namespace {

// Without a monitor this gives an empty list, so a size check fails as a normal expectation
// instead of dereferencing null.
QStringList monitorLines()
{
    return MacroMonitor() ? MacroMonitor()->Lines() : QStringList();
}

class MacroMonitorLog : public ::testing::Test {
protected:
    // Runs even when an ASSERT left the test early, so an ending flag or an open monitor does not
    // leak into the next test.
    void TearDown() override
    {
        SetMacroMonitorEnding(false);
        FreeMacroMonitor();
    }
};

TEST_F(MacroMonitorLog, WritesNothingWithoutAMonitor)
{
    AddInfoLogLine(QStringLiteral("ungesehen"));
    EXPECT_EQ(MacroMonitor(), nullptr);
    EXPECT_FALSE(MacroMonitorActive());
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w->windowTitle() == QLatin1String("Makro-Monitor"));
}

TEST_F(MacroMonitorLog, CollectsLinesWhileOpenOrHiddenButNotWhileEnding)
{
    ShowMacroMonitor();
    TInfoForm* monitor = MacroMonitor();
    ASSERT_NE(monitor, nullptr);
    EXPECT_TRUE(monitor->isVisible());
    EXPECT_EQ(monitor->windowTitle(), QStringLiteral("Makro-Monitor"));

    // The German long time format, without a time zone.
    const QLocale previous;
    // The default locale belongs to the process, so it is switched just around the logged line and
    // put back before the checks, which may leave the test.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The clock may tick over during the call: with 11:59:59 before and 12:00:00 after, either
    // stamp is right.
    const QTime before = QTime::currentTime();
    AddInfoLogLine(QStringLiteral("erste"));
    const QTime after = QTime::currentTime();
    QLocale::setDefault(previous);
    ASSERT_EQ(monitorLines().size(), 1);
    const QString line = monitorLines().at(0);
    EXPECT_TRUE(line == before.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" erste")
                || line == after.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" erste"))
        << line.toStdString();

    monitor->hide();
    AddInfoLogLine(QStringLiteral("verborgen"));
    ShowMacroMonitor();
    EXPECT_EQ(MacroMonitor(), monitor);  // made once
    EXPECT_EQ(monitorLines().size(), 2);
    EXPECT_TRUE(monitorLines().at(1).endsWith(QStringLiteral(" verborgen")));

    // Once the ending flag is set a line is dropped even though the monitor still exists, so the
    // count stays at 2.
    SetMacroMonitorEnding(true);
    AddInfoLogLine(QStringLiteral("beim Beenden"));
    EXPECT_EQ(monitorLines().size(), 2);
}

TEST_F(MacroMonitorLog, LowerFoldersReachTheMonitorExactlyWhileItWritesLines)
{
    test::RestoreInstallPoints restore({"MacroLineExpander", "MacroLinesPreparer", "InfoLogLineHook"});
    InstallMacroInterpreter();
    // The lower folders' call stops at its own test while the monitor would write nothing.
    EXPECT_FALSE(zv::InfoLogLineWanted());
    ShowMacroMonitor();
    EXPECT_TRUE(zv::InfoLogLineWanted());
    zv::AddInfoLogLine(QStringLiteral("vom Import"));
    QThread* worker = QThread::create([] { zv::AddInfoLogLine(QStringLiteral("vom Scannen")); });
    worker->start();
    ASSERT_TRUE(worker->wait(10000));
    delete worker;
    // The worker's line is still queued when wait() returns. Without this step it would land after
    // " verborgen" and the order checked below would not hold.
    QCoreApplication::processEvents();
    MacroMonitor()->hide();
    EXPECT_TRUE(zv::InfoLogLineWanted());  // a hidden monitor still collects
    zv::AddInfoLogLine(QStringLiteral("verborgen"));
    ASSERT_EQ(monitorLines().size(), 3);
    EXPECT_TRUE(monitorLines().at(0).endsWith(QStringLiteral(" vom Import")));
    EXPECT_TRUE(monitorLines().at(1).endsWith(QStringLiteral(" vom Scannen")));
    EXPECT_TRUE(monitorLines().at(2).endsWith(QStringLiteral(" verborgen")));

    SetMacroMonitorEnding(true);
    EXPECT_FALSE(zv::InfoLogLineWanted());
    SetMacroMonitorEnding(false);
    EXPECT_TRUE(zv::InfoLogLineWanted());
    FreeMacroMonitor();
    EXPECT_FALSE(zv::InfoLogLineWanted());

    // Another hook gets every line without a monitor; the interpreter's, put back, is gated again
    // and follows the monitor opened in between.
    QStringList other;
    // Installing returns the hook that was active, kept here to be put back below. The lambda
    // refers to the local `other`, so it must be replaced before the test ends.
    const TInfoLogLineHook interpreter = InstallInfoLogLineHook([&other](const QString& text) { other << text; });
    zv::AddInfoLogLine(QStringLiteral("ohne Monitor"));
    EXPECT_EQ(other, QStringList{QStringLiteral("ohne Monitor")});
    ShowMacroMonitor();
    InstallInfoLogLineHook(interpreter);
    EXPECT_TRUE(zv::InfoLogLineWanted());
    FreeMacroMonitor();
    EXPECT_FALSE(zv::InfoLogLineWanted());
}

TEST_F(MacroMonitorLog, TokensOfALineAreTraced)
{
    test::ScriptedSeams ui;
    // The command returns its parameter unchanged, so the trace shows the order of evaluation:
    // {v:a} gives "a", and the outer token is then traced as {v:ab}.
    test::ScopedMacroCommands commands({{QStringLiteral("v"), [](TMacroToken& t) { t.Result = t.ParamText; }}});
    ShowMacroMonitor();
    EXPECT_EQ(ExecuteZeMacroLine(QStringLiteral("{v:{v:a}b}{exit}")), QString());
    QStringList texts;
    for (const QString& line : monitorLines())
        texts << line.section(u' ', 1);
    EXPECT_EQ(texts, (QStringList{"{v:a}...", "{v:ab}...", "{exit}...", "Exit: Makro wird beendet"}));
    // The flag is global, so it is cleared for macros that later tests run.
    MacroAborted = false;
}

TEST_F(MacroMonitorLog, WorkerLinesArriveInOrderWithTheirCallTimes)
{
    ShowMacroMonitor();
    constexpr int kLines = 200;
    QStringList expectedFirst;
    QTime callTime;
    // The lambda writes callTime through a reference to this stack frame, so the thread has to be
    // waited for before the value is read.
    QThread* worker = QThread::create([&] {
        callTime = QTime::currentTime();
        for (int i = 0; i < kLines; ++i)
            AddInfoLogLine(QStringLiteral("Zeile %1").arg(i));
    });
    worker->start();
    ASSERT_TRUE(worker->wait(10000));
    delete worker;
    EXPECT_TRUE(monitorLines().isEmpty());  // nothing before the main thread's queue runs

    // Handled a while later: the lines keep the time of their call.
    QThread::msleep(1100);
    QCoreApplication::processEvents();
    const QStringList lines = monitorLines();
    ASSERT_EQ(lines.size(), kLines);
    for (int i = 0; i < kLines; ++i)
        EXPECT_TRUE(lines.at(i).endsWith(QStringLiteral(" Zeile %1").arg(i))) << lines.at(i).toStdString();
    const QString first = lines.at(0);
    // Cuts the message off the end: "12:00:05 Zeile 0" leaves "12:00:05".
    const QString stamp = first.left(first.size() - QStringLiteral(" Zeile 0").size());
    // With an empty text the line ends in the separating blank, which chopped(1) removes to leave
    // the bare stamp.
    const QString now = MacroLogLine(QString(), QTime::currentTime()).chopped(1);
    // The pause of 1100 ms is longer than the stamp's resolution of a second, so a line stamped on
    // arrival would equal `now` or nearly so, and one stamped at its call cannot.
    EXPECT_NE(stamp, now);
    // callTime is read just before the first line is logged, so the second may change in between;
    // one second later is accepted too.
    EXPECT_TRUE(stamp == MacroLogLine(QString(), callTime).chopped(1)
                || stamp == MacroLogLine(QString(), callTime.addSecs(1)).chopped(1))
        << stamp.toStdString();
}

}  // namespace
}  // namespace zv::zeapi
