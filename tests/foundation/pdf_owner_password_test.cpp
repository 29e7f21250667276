// Unit: pdf_owner_password (and TCustomIniFile::WriteStringIfEmpty under it)

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "foundation/files/ciphers.h"
#include "foundation/settings/ini_file.h"
#include "foundation/settings/pdf_owner_password.h"
#include "tests/foundation/ini_test_util.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

class PdfOwnerPasswordTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // The stored value of admin.ini's key; empty when it is missing.
    QString stored(const QString& adminIni) const
    {
        return TMemIniFile(adminIni).ReadString(kPdfOwnerPasswordSection, kPdfOwnerPasswordKey, QString());
    }

    QTemporaryDir dir;
    test::ScriptedSeams ui;
};

// The first request writes a new GUID, enciphered behind the cipher's marker, next to what the file
// held; every later one, and another computer reading the same value, gets the same password, which is
// neither the stored text nor its clear source. Another installation gets another password.
TEST_F(PdfOwnerPasswordTest, GeneratedOnceAndSharedByTheInstallation)
{
    const QString adminIni = path("admin.ini");
    test::writeBytes(adminIni, "[Secure]\r\nAdminPass=\r\n");
    const std::optional<QByteArray> first = ReadOrCreatePdfOwnerPassword(adminIni);
    ASSERT_TRUE(first);
    const QString value = stored(adminIni);
    ASSERT_TRUE(value.startsWith(QStringLiteral("ENC:"))) << value.toStdString();
    const QString source = DecipherMarkedSetting(value, adminIni, QString());
    EXPECT_EQ(source.size(), 38);
    EXPECT_TRUE(source.startsWith(u'{') && source.endsWith(u'}'));
    EXPECT_EQ(source, source.toUpper());
    EXPECT_EQ(first->size(), 38);
    EXPECT_NE(*first, source.toLatin1());
    EXPECT_FALSE(QString::fromLatin1(*first).contains(source.mid(1, 8)));
    EXPECT_TRUE(TMemIniFile(adminIni).ValueExists(QStringLiteral("Secure"), QStringLiteral("AdminPass")));

    EXPECT_EQ(ReadOrCreatePdfOwnerPassword(adminIni), first);
    EXPECT_EQ(stored(adminIni), value);
    const QString otherComputer = path("kopie.ini");
    ASSERT_TRUE(QFile::copy(adminIni, otherComputer));
    EXPECT_EQ(ReadOrCreatePdfOwnerPassword(otherComputer), first);

    const std::optional<QByteArray> otherInstallation = ReadOrCreatePdfOwnerPassword(path("andere.ini"));
    ASSERT_TRUE(otherInstallation);
    EXPECT_NE(otherInstallation, first);
    EXPECT_TRUE(ui.errorLogLines().isEmpty());
}

// Writers that find the key missing at the same moment (threads here, programs on other computers
// alike) leave one value in the file, and all of them get the password of that value.
TEST_F(PdfOwnerPasswordTest, WritersAtOnceLeaveOneValue)
{
    constexpr int kWriters = 4;
    for (int round = 0; round < 5; ++round) {
        const QString adminIni = dir.filePath(QStringLiteral("admin%1.ini").arg(round));
        std::atomic<int> ready = 0;
        std::vector<std::optional<QByteArray>> passwords(kWriters);
        std::vector<std::thread> writers;
        for (int k = 0; k < kWriters; ++k) {
            writers.emplace_back([&, k] {
                ++ready;
                while (ready < kWriters)
                    std::this_thread::yield();
                passwords[size_t(k)] = ReadOrCreatePdfOwnerPassword(adminIni);
            });
        }
        for (std::thread& writer : writers)
            writer.join();
        for (const std::optional<QByteArray>& password : passwords) {
            ASSERT_TRUE(password);
            EXPECT_EQ(password, passwords.front());
        }
        EXPECT_EQ(TMemIniFile(adminIni).ReadSection(QStringLiteral("Secure")), QStringList{kPdfOwnerPasswordKey});
        EXPECT_EQ(ReadOrCreatePdfOwnerPassword(adminIni), passwords.front());
    }
}

// An admin.ini that cannot be written (the file and its folder read-only) gives no password, to
// every request, and one error-log line naming the file in the run; the file stays as it was; so does a value that does not decipher, whose line names the key. Without a
// file the run has no password either. Nothing is held after a failure: once the file can be
// written, the next request succeeds.
TEST_F(PdfOwnerPasswordTest, NoPasswordWhereNoneCanBeKept)
{
    // Read-only, in a read-only common files folder.
    const QString folder = path("Gemeinsam");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString readOnly = folder + QStringLiteral("/admin.ini");
    const QByteArray before = "[Secure]\r\nAllowEventScripting=1\r\n";
    test::writeBytes(readOnly, before);
    const auto readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(readOnly, readable));
    ASSERT_TRUE(QFile::setPermissions(folder, readable | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
    const QString savedFile = InstallPdfOwnerPasswordFile(readOnly);
    test::runWithFilePermissions([] {
        EXPECT_FALSE(PdfOwnerPassword());
        EXPECT_FALSE(PdfOwnerPassword());
    });
    EXPECT_EQ(test::readBytes(readOnly), before);
    ASSERT_EQ(ui.errorLogLines().size(), 1);
    EXPECT_TRUE(ui.errorLogLines().front().contains(readOnly)) << ui.errorLogLines().front().toStdString();

    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_TRUE(PdfOwnerPassword());
    InstallPdfOwnerPasswordFile(savedFile);

    const QString damaged = path("damaged.ini");
    test::writeBytes(damaged, "[Secure]\r\nPdfOwnerPassword=ENC:QUJD\r\n");
    EXPECT_FALSE(ReadOrCreatePdfOwnerPassword(damaged));
    EXPECT_EQ(stored(damaged), QStringLiteral("ENC:QUJD"));
    ASSERT_EQ(ui.errorLogLines().size(), 2);
    EXPECT_TRUE(ui.errorLogLines().back().contains(damaged));
    EXPECT_TRUE(ui.errorLogLines().back().contains(QStringLiteral("PdfOwnerPassword")));

    EXPECT_FALSE(ReadOrCreatePdfOwnerPassword(QString()));
    EXPECT_EQ(ui.errorLogLines().size(), 3);
}

// The run holds the password of the file it was told; another file is another installation.
TEST_F(PdfOwnerPasswordTest, RunPasswordFollowsItsFile)
{
    const QString savedFile = InstallPdfOwnerPasswordFile(path("eins.ini"));
    const std::optional<QByteArray> first = PdfOwnerPassword();
    ASSERT_TRUE(first);
    // Held: a changed file does not change the run's password until the run names a file again.
    QFile::remove(path("eins.ini"));
    EXPECT_EQ(PdfOwnerPassword(), first);
    InstallPdfOwnerPasswordFile(path("zwei.ini"));
    const std::optional<QByteArray> second = PdfOwnerPassword();
    EXPECT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(PdfOwnerPasswordFile(), path("zwei.ini"));
    InstallPdfOwnerPasswordFile(savedFile);
}

}  // namespace
}  // namespace zv
