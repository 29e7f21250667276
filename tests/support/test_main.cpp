#include <gtest/gtest.h>

#include <QApplication>

// Widgets are tested offscreen; logic tests only need the event loop and the application names.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zevara"));
    QApplication::setOrganizationName(QStringLiteral("Brevant"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
