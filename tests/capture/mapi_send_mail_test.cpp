// Unit: mapi_send_mail (the mail handed to the desktop's mail program, attachments packed when
// that pays)

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include "capture/mail/mail_files.h"
#include "capture/mail/mapi_send_mail.h"
#include "foundation/files/zip_archive.h"
#include "foundation/settings/program_folders.h"
#include "foundation/ze_error.h"
#include "tests/capture/text_support.h"
#include "tests/support/error_message.h"
#include "tests/support/scoped_env.h"

namespace zv {
namespace {

// A fake xdg-email first on the search path: it writes every argument it gets on a line of its
// own into "argumente.txt" and ends with the code in "code.txt" (0 without it).
class MapiSendMailTest : public test::TextTest {
protected:
    MapiSendMailTest()
    {
        makeScript(QStringLiteral("xdg-email"),
                   "printf '%s\\n' \"$@\" > '" + argsFile().toUtf8() + "'\n"
                   "[ -f '" + codeFile().toUtf8() + "' ] && exit $(cat '" + codeFile().toUtf8() + "')\n"
                   "exit 0\n");
    }
    QString argsFile() const { return path(QStringLiteral("argumente.txt")); }
    QString codeFile() const { return path(QStringLiteral("code.txt")); }
    // The arguments of the last call; empty when the fake was not called.
    QStringList arguments() const
    {
        QFile file(argsFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        lines.removeLast();
        return lines;
    }
    // The attachments of the last call.
    QStringList attached() const
    {
        QStringList files;
        const QStringList args = arguments();
        for (qsizetype i = 0; i + 1 < args.size(); ++i)
            if (args[i] == QLatin1String("--attach"))
                files << args[i + 1];
        return files;
    }
    // A file of the size; random bytes pack to about their size, zeros to almost nothing.
    QString sizedFile(const QString& name, int size, bool random)
    {
        QByteArray bytes(size, '\0');
        if (random) {
            QRandomGenerator generator(quint32(size) + quint32(name.size()));
            for (char& byte : bytes)
                byte = char(generator.generate() & 0xff);
        }
        return makeFile(QStringLiteral("Dateien/") + name, bytes);
    }
    QString zipArchive() const { return GetProcessTempDir(false) + QStringLiteral("SendMail/Dokumente.zip"); }
    static QStringList zipEntries(const QString& archive)
    {
        QStringList names;
        ExtractMailAttachments(archive, QString(), QString(), false, &names);
        names.sort();
        return names;
    }

    test::ScopedEnv searchPath {"PATH", programFolder() + u':' + qEnvironmentVariable("PATH")};
};

// The command line: the options and texts as arguments of their own (quotes, umlauts and
// shell characters arrive as written), one "--attach" per file, the recipient last and only
// when given.
TEST_F(MapiSendMailTest, ArgumentsOfTheirOwn)
{
    const QString a = makeFile(QStringLiteral("Dateien/a b.pdf"), "a");
    const QString subject = QStringLiteral("Angebot \"Müller\"; $HOME `id`");
    const QString body = QStringLiteral("Grüße & 'Dank' | ende");
    struct Case {
        const char* label;
        QString recipient;
    };
    for (const Case& c : {Case {"with recipient", QStringLiteral("kunde@example.org")}, Case {"without", {}}}) {
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(MapiSendMail(c.recipient, subject, body, {a}, false));
        QStringList expected {QStringLiteral("--utf8"), QStringLiteral("--subject"), subject, QStringLiteral("--body"),
                              body, QStringLiteral("--attach"), a};
        if (!c.recipient.isEmpty())
            expected << c.recipient;
        EXPECT_EQ(arguments(), expected);
    }
    EXPECT_TRUE(ui.dialogs().empty());
    EXPECT_TRUE(ui.errorLogLines().isEmpty());
}

// The zip rule: only above 200000 bytes of existing files, and the archive alone only when it is
// at most 90 % of them; otherwise the files go singly.
TEST_F(MapiSendMailTest, PackingRule)
{
    struct Case {
        const char* label;
        int size;
        bool secondRandom;
        bool zip;
        bool packed;
    };
    const Case cases[] = {
        {"300000 bytes packing to about half", 150000, false, true, true},
        {"300000 bytes packing to more than 90 %", 150000, true, true, false},
        {"200000 bytes are never packed", 100000, false, true, false},
        {"without zip", 150000, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QDir(GetProcessTempDir(false) + QStringLiteral("SendMail")).removeRecursively();
        const QString first = sizedFile(QStringLiteral("eins.bin"), c.size, true);
        const QString second = sizedFile(QStringLiteral("zwei.bin"), c.size, c.secondRandom);
        EXPECT_TRUE(MapiSendMail(QString(), QStringLiteral("Betreff"), QString(), {first, second}, c.zip));
        if (c.packed) {
            EXPECT_EQ(attached(), QStringList {zipArchive()});
            EXPECT_EQ(zipEntries(zipArchive()), (QStringList {QStringLiteral("eins.bin"), QStringLiteral("zwei.bin")}));
        } else {
            EXPECT_EQ(attached(), (QStringList {first, second}));
        }
        // Small files make no archive at all.
        if (c.size * 2 <= 200000 || !c.zip) {
            EXPECT_FALSE(QFileInfo::exists(zipArchive()));
        }
    }
}

// An archive left by an earlier mail is replaced, not added to; names that clash keep their
// folders in the archive.
TEST_F(MapiSendMailTest, EarlierArchiveReplaced)
{
    const QString old = makeFile(QStringLiteral("alt.txt"), "alt");
    QDir().mkpath(QFileInfo(zipArchive()).absolutePath());
    ZipFiles(zipArchive(), {old}, 0, false, QString());
    const QString first = sizedFile(QStringLiteral("a/brief.bin"), 150000, false);
    const QString second = sizedFile(QStringLiteral("b/brief.bin"), 150000, false);
    EXPECT_TRUE(MapiSendMail(QString(), QString(), QString(), {first, second}, true));
    EXPECT_EQ(attached(), QStringList {zipArchive()});
    const QStringList entries = zipEntries(zipArchive());
    ASSERT_EQ(entries.size(), 2) << entries.join(u' ').toStdString();
    EXPECT_TRUE(entries[0].endsWith(QLatin1String("a/brief.bin"))) << entries[0].toStdString();
    EXPECT_TRUE(entries[1].endsWith(QLatin1String("b/brief.bin"))) << entries[1].toStdString();
}

// A missing file is warned of once with OK and skipped, packed or not; the mail is still
// offered.
TEST_F(MapiSendMailTest, MissingFileWarnedAndSkipped)
{
    const QString missing = path(QStringLiteral("Dateien/fehlt.pdf"));
    for (const bool large : {false, true}) {
        SCOPED_TRACE(large ? "packed" : "single");
        const QString first = sizedFile(QStringLiteral("eins.bin"), large ? 150000 : 10, false);
        const QString second = sizedFile(QStringLiteral("zwei.bin"), large ? 150000 : 10, false);
        const size_t before = ui.dialogs().size();
        ui.answer(mrOk);
        EXPECT_TRUE(MapiSendMail(QString(), QString(), QString(), {first, missing, second}, true));
        ASSERT_EQ(ui.dialogs().size(), before + 1);
        const TaskDialogRequest& warning = ui.dialogs().back();
        EXPECT_EQ(warning.text, QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(missing));
        EXPECT_EQ(warning.type, TMsgDlgType::mtWarning);
        EXPECT_EQ(warning.buttons, TMsgDlgButtons {TMsgDlgBtn::mbOK});
        EXPECT_EQ(attached(), large ? QStringList {zipArchive()} : (QStringList {first, second}));
        if (large) {
            EXPECT_EQ(zipEntries(zipArchive()), (QStringList {QStringLiteral("eins.bin"), QStringLiteral("zwei.bin")}));
        }
    }
}

// A mail program that is missing or fails gives false and one error-log line; an error while
// packing reaches the caller and no mail is offered.
TEST_F(MapiSendMailTest, Failures)
{
    const QString file = makeFile(QStringLiteral("Dateien/a.pdf"), "a");
    {
        SCOPED_TRACE("failing");
        makeFile(QStringLiteral("code.txt"), "3");
        EXPECT_FALSE(MapiSendMail(QString(), QString(), QString(), {file}, false));
        EXPECT_EQ(ui.errorLogLines(),
                  QStringList {QStringLiteral("Die E-Mail konnte nicht an das E-Mail-Programm übergeben werden "
                                              "(xdg-email: Rückgabewert 3).")});
        QFile::remove(codeFile());
    }
    {
        SCOPED_TRACE("missing");
        const test::ScopedEnv emptyPath("PATH", path(QStringLiteral("leer")));
        EXPECT_FALSE(MapiSendMail(QString(), QString(), QString(), {file}, false));
        const QStringList lines = ui.errorLogLines();
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Die E-Mail konnte nicht an das E-Mail-Programm übergeben "
                                                       "werden (xdg-email: ")))
            << lines[1].toStdString();
    }
    {
        SCOPED_TRACE("packing fails");
        QFile::remove(argsFile());
        QDir().mkpath(GetProcessTempDir(true));
        QDir(GetProcessTempDir(false) + QStringLiteral("SendMail")).removeRecursively();
        QFile blocker(GetProcessTempDir(false) + QStringLiteral("SendMail"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString first = sizedFile(QStringLiteral("eins.bin"), 150000, false);
        const QString second = sizedFile(QStringLiteral("zwei.bin"), 150000, false);
        EXPECT_THROW(MapiSendMail(QString(), QString(), QString(), {first, second}, true), EZeError);
        EXPECT_FALSE(QFileInfo::exists(argsFile()));
    }
}

}  // namespace
}  // namespace zv
