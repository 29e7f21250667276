// The program's reaction to the end of the session (SIGTERM): each case runs in a child process,
// since the signal handlers and the ended event loops stay with the process.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include "app/session_end.h"

namespace zv {
namespace {

// Raises SIGTERM once the event loop runs; a loop that ignores it ends the child with code 2.
void terminateSoon()
{
    QuitOnSessionEnd();
    QTimer::singleShot(50, [] { ::raise(SIGTERM); });
    QTimer::singleShot(10000, [] { std::_Exit(2); });
}

TEST(SessionEndDeathTest, SigtermDuringAStartUpDialogEndsItAndEveryLaterOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            terminateSoon();
            QDialog waiting;
            waiting.exec();
            QDialog later;
            const int laterResult = later.exec();
            std::_Exit(SessionEndRequested() && laterResult == QDialog::Rejected ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SessionEndDeathTest, SigtermEndsTheMainLoop)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            terminateSoon();
            const int result = QApplication::exec();
            std::_Exit(SessionEndRequested() && result == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zv
