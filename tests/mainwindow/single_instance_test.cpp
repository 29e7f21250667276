// Covers mainwindow/shell/single_instance: texts of the same user arrive, another user's are
// refused, bytes that are not UTF-8 arrive replaced, the socket stays the running instance's, and
// no socket is made or used outside a private runtime folder.

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/ze_error.h"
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

    // A second instance leaves the socket to the first; its probe, which sends nothing, runs
    // nothing there.
    TCopyDataServer second([](const QString&) {});
    EXPECT_FALSE(second.Listen());
    ASSERT_TRUE(SendCopyData(QStringLiteral("noch da"), error));
    ASSERT_TRUE(waitForTexts(3));
    QTest::qWait(50);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("{Doc:Open}|Müller & Söhne"), QStringLiteral("A\uFFFD\uFFFDB"),
                                  QStringLiteral("noch da")}));
    EXPECT_TRUE(ui.errorLogLines().isEmpty());
}

// What the receiver raises (a failing macro line) is shown through the central error routine
// and does not unwind through the socket; the next text is taken as before.
TEST_F(SingleInstance, AFailingReceiverIsReportedAndTheServerGoesOn)
{
    bool fail = true;
    TCopyDataServer failing([&](const QString& text) {
        if (fail)
            throw EZeError(QStringLiteral("Makrozeile fehlerhaft: ") + text);
        texts << text;
    });
    ASSERT_TRUE(failing.Listen());
    ui.answer(mrOk);
    QString error;
    ASSERT_TRUE(SendCopyData(QStringLiteral("{Kaputt}"), error));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ui.dialogs().empty(); }, 3000));
    EXPECT_EQ(ui.dialogs().at(0).text, QStringLiteral("Makrozeile fehlerhaft: {Kaputt}"));
    fail = false;
    ASSERT_TRUE(SendCopyData(QStringLiteral("weiter"), error));
    ASSERT_TRUE(waitForTexts(1));
    EXPECT_EQ(texts, QStringList{QStringLiteral("weiter")});
    EXPECT_EQ(ui.dialogs().size(), 1u);
}

// Both ends read the other's user id through the same reader: the server refuses a client of
// another user, and a sender hands nothing to a server of another user.
TEST_F(SingleInstance, APeerOfAnotherUserIsRefusedAndItsTextNeverRuns)
{
    ASSERT_TRUE(server.Listen());
    const TPeerUidReader previous = InstallPeerUidReader([](qintptr) { return std::optional<uid_t>(::getuid() + 1); });
    QLocalSocket raw;
    raw.connectToServer(CopyDataSocketName());
    ASSERT_TRUE(raw.waitForConnected(1000));
    raw.write("{Shell:rm}");
    raw.flush();
    raw.disconnectFromServer();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ui.errorLogLines().isEmpty(); }, 3000));
    QTest::qWait(50);
    EXPECT_TRUE(texts.isEmpty());
    EXPECT_EQ(ui.errorLogLines().size(), 1);

    QString error;
    EXPECT_FALSE(SendCopyData(QStringLiteral("{Shell:rm}"), error));
    EXPECT_EQ(error, QStringLiteral("Der Text konnte nicht an Zevara übergeben werden: Die Gegenstelle gehört einem "
                                    "anderen Benutzer (uid %1).")
                         .arg(::getuid() + 1));
    QTest::qWait(50);
    EXPECT_TRUE(texts.isEmpty());
    InstallPeerUidReader(previous);
}

TEST(CopyDataSocketPath, OnlyInAPrivateFolderOfTheUser)
{
    QTemporaryDir dir;
    const QString own = dir.filePath(QStringLiteral("own"));
    const QString open = dir.filePath(QStringLiteral("open"));
    const QString foreign = dir.filePath(QStringLiteral("foreign"));
    const QString link = dir.filePath(QStringLiteral("link"));
    for (const QString& folder : {own, open, foreign})
        ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0700), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0755), 0);
    const bool canChown = ::chown(QFile::encodeName(foreign).constData(), 65534, 65534) == 0;
    ASSERT_TRUE(QFile::link(own, link));

    const QString unsafe = QStringLiteral("Der Laufzeitordner \"%1\" ist kein eigener Ordner des Benutzers, der nur ihm "
                                          "zugänglich ist (Modus 0700).");
    const QString missing = QStringLiteral("Der Laufzeitordner des Benutzers (XDG_RUNTIME_DIR) fehlt oder ist kein "
                                           "absoluter Pfad.");
    struct Case {
        QString folder;
        QString path;
        QString reason;
    };
    const Case cases[] = {
        {own, own + QStringLiteral("/zevara.socket"), {}},
        {own + u'/', own + QStringLiteral("/zevara.socket"), {}},
        {{}, {}, missing},
        {QStringLiteral("run/user"), {}, missing},
        {open, {}, unsafe.arg(open)},
        {link, {}, unsafe.arg(link)},
        {link + u'/', {}, unsafe.arg(link)},
        {dir.filePath(QStringLiteral("none")), {}, unsafe.arg(dir.filePath(QStringLiteral("none")))},
        {foreign, canChown ? QString() : foreign + QStringLiteral("/zevara.socket"), canChown ? unsafe.arg(foreign) : QString()},
    };
    for (const Case& c : cases) {
        QString reason;
        EXPECT_EQ(CopyDataSocketPath(c.folder, &reason), c.path) << qPrintable(c.folder);
        EXPECT_EQ(reason, c.reason) << qPrintable(c.folder);
    }
}

// Without a runtime folder Qt falls back to "runtime-<user>" in the temporary folder; when
// another user made that one first, there is no socket at all, never one in the working folder.
TEST(CopyDataSocketPath, AForeignFallbackFolderMeansNoSocket)
{
    QTemporaryDir temp;
    const passwd* account = ::getpwuid(::geteuid());
    ASSERT_NE(account, nullptr);
    const QString fallback = temp.filePath(QStringLiteral("runtime-") + QString::fromLocal8Bit(account->pw_name));
    ASSERT_EQ(::mkdir(QFile::encodeName(fallback).constData(), 0700), 0);
    if (::chown(QFile::encodeName(fallback).constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "needs to hand a folder to another user";
    test::ScopedEnv runtime("XDG_RUNTIME_DIR", QString());
    test::ScopedEnv tmp("TMPDIR", temp.path());
    test::ScriptedSeams ui;

    QString reason;
    EXPECT_EQ(CopyDataSocketName(&reason), QString());
    EXPECT_FALSE(reason.isEmpty());
    TCopyDataServer server([](const QString&) {});
    EXPECT_FALSE(server.Listen());
    ASSERT_EQ(ui.errorLogLines().size(), 1);
    EXPECT_TRUE(ui.errorLogLines().at(0).contains(reason)) << qPrintable(ui.errorLogLines().at(0));
    QString error;
    EXPECT_FALSE(SendCopyData(QStringLiteral("{Doc:Open}"), error));
    EXPECT_EQ(error, QStringLiteral("Der Text konnte nicht an Zevara übergeben werden: ") + reason);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("zevara.socket")));
    EXPECT_FALSE(QFileInfo::exists(QDir::tempPath() + QStringLiteral("/zevara.socket")));
}

TEST_F(SingleInstance, SendingWithoutARunningInstanceFailsWithAGermanMessage)
{
    QString error;
    EXPECT_FALSE(SendCopyData(QStringLiteral("{Doc:Open}"), error));
    EXPECT_EQ(error, QStringLiteral("Zevara läuft nicht: der Text \"{Doc:Open}\" konnte nicht übergeben werden."));
}

}  // namespace
}  // namespace zv
