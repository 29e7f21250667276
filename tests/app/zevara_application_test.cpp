// The event-loop guard of ZevaraApplication: exceptions thrown from slots are reported through
// the central error routine, and the program lives on. The probe program beside this one runs
// the slots, since the guard needs its own application object.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

namespace zv {
namespace {

TEST(ZevaraApplicationTest, ExceptionsFromSlotsAreReportedAndTheLoopRunsOn)
{
    QProcess probe;
    probe.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zv_event_guard_probe"), {});
    ASSERT_TRUE(probe.waitForFinished(20000)) << "probe did not end";
    const QString output = QString::fromUtf8(probe.readAllStandardOutput());
    ASSERT_EQ(probe.exitStatus(), QProcess::NormalExit) << qPrintable(QString::fromUtf8(probe.readAllStandardError()));
    EXPECT_EQ(probe.exitCode(), 0) << qPrintable(output);
    // EAbort and EProgramTerminated show nothing.
    EXPECT_EQ(output, QStringLiteral("Meldung: Die Akte ist gesperrt.\n"
                                     "Meldung: Speicher voll\n"
                                     "Meldung: Aus dem Signal.\n"
                                     "weiter\n"));
}

// With the window's handler installed: what leaves a handler on the main thread goes to it (EAbort
// silent); on a worker thread it goes the deferred way of the central error routine; something
// that is no std::exception is logged and beeps, and the loop runs on.
TEST(ZevaraApplicationTest, TheWindowsHandlerOnTheMainThreadOnly)
{
    QProcess probe;
    probe.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zv_event_guard_probe"),
                {QStringLiteral("handler")});
    ASSERT_TRUE(probe.waitForFinished(20000)) << "probe did not end";
    const QString output = QString::fromUtf8(probe.readAllStandardOutput());
    ASSERT_EQ(probe.exitStatus(), QProcess::NormalExit) << qPrintable(QString::fromUtf8(probe.readAllStandardError()));
    EXPECT_EQ(probe.exitCode(), 0) << qPrintable(output);
    EXPECT_EQ(output.toStdString(), "Handler: Im Hauptfaden.\n"
                                    "Piep\n"
                                    "Später: Im Arbeitsfaden.\n"
                                    "Log: [P]: Unbekannte Ausnahme in der Ereignisverarbeitung\n"
                                    "Log: [P]: Im Arbeitsfaden.\n"
                                    "weiter\n");
}

}  // namespace
}  // namespace zv
