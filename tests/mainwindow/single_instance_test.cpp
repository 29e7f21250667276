// Covers mainwindow/shell/single_instance: texts of the same user arrive, another user's are
// refused, bytes that are not UTF-8 arrive replaced, and the socket stays the running instance's.

#include <gtest/gtest.h>

#include <unistd.h>

#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>

#include "mainwindow/shell/single_instance.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

class SingleInstance : public ::testing::Test {
protected:
    // Waits until the server handed on `count` texts.
    bool waitForTexts(qsizetype count) { return QTest::qWaitFor([&] { return texts.size() >= count; }, 3000); }

    QTemporaryDir dir;
    test::ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.path()};
    test::ScriptedSeams ui;
    QStringList texts;
    TCopyDataServer server{[this](const QString& text) { texts << text; }};
};

TEST_F(SingleInstance, TextsOfTheSameUserArriveAsSent)
{
    ASSERT_EQ(CopyDataSocketName(), dir.filePath(QStringLiteral("zevara.socket")));
    ASSERT_TRUE(server.Listen());
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFileInfo(CopyDataSocketName()).permissions() & others, QFile::Permissions());

    QString error;
    ASSERT_TRUE(SendCopyData(QStringLiteral("{Doc:Open}|Müller & Söhne"), error)) << qPrintable(error);
    ASSERT_TRUE(waitForTexts(1));
    EXPECT_EQ(texts.at(0), QStringLiteral("{Doc:Open}|Müller & Söhne"));

    // Bytes that are not UTF-8 arrive with replacement characters.
    QLocalSocket raw;
    raw.connectToServer(CopyDataSocketName());
    ASSERT_TRUE(raw.waitForConnected(1000));
    raw.write(QByteArray("A\xff\xfe" "B"));
    raw.flush();
    raw.disconnectFromServer();
    ASSERT_TRUE(waitForTexts(2));
    EXPECT_EQ(texts.at(1), QStringLiteral("A\uFFFD\uFFFDB"));

    // A second instance leaves the socket to the first.
    TCopyDataServer second([](const QString&) {});
    EXPECT_FALSE(second.Listen());
    ASSERT_TRUE(SendCopyData(QStringLiteral("noch da"), error));
    ASSERT_TRUE(waitForTexts(3));
    EXPECT_TRUE(ui.errorLogLines().isEmpty());
}

TEST_F(SingleInstance, APeerOfAnotherUserIsRefusedAndItsTextNeverRuns)
{
    ASSERT_TRUE(server.Listen());
    const TPeerUidReader previous = InstallPeerUidReader([](qintptr) { return std::optional<uid_t>(::getuid() + 1); });
    QString error;
    EXPECT_TRUE(SendCopyData(QStringLiteral("{Shell:rm}"), error));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ui.errorLogLines().isEmpty(); }, 3000));
    QTest::qWait(50);
    EXPECT_TRUE(texts.isEmpty());
    EXPECT_EQ(ui.errorLogLines().size(), 1);
    InstallPeerUidReader(previous);
}

TEST_F(SingleInstance, SendingWithoutARunningInstanceFailsWithAGermanMessage)
{
    QString error;
    EXPECT_FALSE(SendCopyData(QStringLiteral("{Doc:Open}"), error));
    EXPECT_EQ(error, QStringLiteral("Zevara läuft nicht: der Text \"{Doc:Open}\" konnte nicht übergeben werden."));
}

}  // namespace
}  // namespace zv
