#include <gtest/gtest.h>

#include <QApplication>

#include "tests/support/install_point_guard.h"

// Widgets are tested offscreen; logic tests only need the event loop and the application names.
// Every test must leave the install points as it found them.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zevara"));
    QApplication::setOrganizationName(QStringLiteral("Brevant"));
    ::testing::InitGoogleTest(&argc, argv);
    // Appended after the result printer, whose end-of-test report runs after ours, so that a
    // test failed for a point it left changed is reported as failed.
    ::testing::UnitTest::GetInstance()->listeners().Append(new zv::test::InstallPointGuard);
    return RUN_ALL_TESTS();
}
