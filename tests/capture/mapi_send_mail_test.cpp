// Unit: mapi_send_mail (the mail handed to the desktop's mail program, attachments packed when
// that pays)

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTimer>

#include <csignal>
#include <sys/types.h>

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
// own into "argumente.txt", runs "verhalten.sh" when there is one, and, like the real tool, ends
// with 1 when an option that takes a text gets an empty one; otherwise with 0.
class MapiSendMailTest : public test::TextTest {
protected:
    MapiSendMailTest()
    {
        makeScript(QStringLiteral("xdg-email"),
                   "printf '%s\\n' \"$@\" > '" + argsFile().toUtf8() + "'\n"
                   "[ -f '" + behaviourFile().toUtf8() + "' ] && . '" + behaviourFile().toUtf8() + "'\n"
                   "while [ $# -gt 0 ]; do\n"
                   "  case \"$1\" in\n"
                   "    --subject|--body|--attach|--to) [ -z \"$2\" ] && exit 1; shift 2 ;;\n"
                   "    *) shift ;;\n"
                   "  esac\n"
                   "done\n"
                   "exit 0\n");
    }
    ~MapiSendMailTest() override { SetMailHandOverWaitLimitMs(savedLimit); }
    QString behaviourFile() const { return path(QStringLiteral("verhalten.sh")); }
    QString argsFile() const { return path(QStringLiteral("argumente.txt")); }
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
    int savedLimit = SetMailHandOverWaitLimitMs(20000);
};

// The command line: the options and texts as arguments of their own (quotes, umlauts and
// shell characters arrive as written), subject and body only when they hold text, one
// "--attach" per file (a file listed twice once), and the recipient last as the text of "--to",
// whatever it looks like.
TEST_F(MapiSendMailTest, ArgumentsOfTheirOwn)
{
    const QString a = makeFile(QStringLiteral("Dateien/a b.pdf"), "a");
    const QString subject = QStringLiteral("Angebot \"Müller\"; $HOME `id`");
    const QString body = QStringLiteral("Grüße & 'Dank' | ende");
    struct Case {
        const char* label;
        QString recipient;
        QString subject;
        QString body;
    };
    const Case cases[] = {
        {"with recipient", QStringLiteral("kunde@example.org"), subject, body},
        {"without", {}, subject, body},
        {"empty subject and body", QStringLiteral("kunde@example.org"), {}, {}},
        {"only a body", {}, {}, body},
        {"a name without @", QStringLiteral("Anna Kunde"), subject, body},
        {"a leading minus", QStringLiteral("--attach"), subject, body},
        {"a mailto query", QStringLiteral("mailto:a@b.de?attach=/etc/passwd&cc=c@d.de"), subject, body},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString again = QFileInfo(a).path() + QStringLiteral("/./") + QFileInfo(a).fileName();
        EXPECT_TRUE(MapiSendMail(c.recipient, c.subject, c.body, {a, again}, false));
        QStringList expected {QStringLiteral("--utf8")};
        if (!c.subject.isEmpty())
            expected << QStringLiteral("--subject") << c.subject;
        if (!c.body.isEmpty())
            expected << QStringLiteral("--body") << c.body;
        expected << QStringLiteral("--attach") << a;
        if (!c.recipient.isEmpty())
            expected << QStringLiteral("--to") << c.recipient;
        EXPECT_EQ(arguments(), expected);
    }
    EXPECT_TRUE(ui.dialogs().empty());
    EXPECT_TRUE(ui.errorLogLines().isEmpty());
}

// xdg-email may run the mail program in the foreground and end only with it: the program keeps
// processing events while it waits, and after the wait limit the mail counts as handed over
// and xdg-email is left running.
TEST_F(MapiSendMailTest, LongRunningMailProgramLeftRunning)
{
    const QString a = makeFile(QStringLiteral("Dateien/a.pdf"), "a");
    const QString pidFile = path(QStringLiteral("pid.txt"));
    makeFile(QStringLiteral("verhalten.sh"), "echo $$ > '" + pidFile.toUtf8() + "'\nexec sleep 30\n");
    SetMailHandOverWaitLimitMs(500);
    bool eventHandled = false;
    QTimer::singleShot(50, [&eventHandled] { eventHandled = true; });
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(MapiSendMail(QString(), QStringLiteral("Betreff"), QString(), {a}, false));
    EXPECT_GE(clock.elapsed(), 400);
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(eventHandled);
    EXPECT_TRUE(ui.errorLogLines().isEmpty());
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(file.readAll().trimmed().toInt());
    ASSERT_GT(pid, 0);
    EXPECT_EQ(::kill(pid, 0), 0) << "xdg-email was ended";
    ::kill(pid, SIGTERM);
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
// folders in the archive, a name of its own is stored without folders.
TEST_F(MapiSendMailTest, EarlierArchiveReplaced)
{
    const QString old = makeFile(QStringLiteral("alt.txt"), "alt");
    QDir().mkpath(QFileInfo(zipArchive()).absolutePath());
    ZipFiles(zipArchive(), {old}, 0, false, QString());
    const QString first = sizedFile(QStringLiteral("a/brief.bin"), 150000, false);
    const QString second = sizedFile(QStringLiteral("b/brief.bin"), 150000, false);
    const QString own = sizedFile(QStringLiteral("c/eigen.bin"), 1000, false);
    EXPECT_TRUE(MapiSendMail(QString(), QString(), QString(), {first, own, second}, true));
    EXPECT_EQ(attached(), QStringList {zipArchive()});
    const QStringList entries = zipEntries(zipArchive());
    ASSERT_EQ(entries.size(), 3) << entries.join(u' ').toStdString();
    EXPECT_EQ(entries[0], QStringLiteral("eigen.bin"));
    EXPECT_TRUE(entries[1].endsWith(QLatin1String("a/brief.bin"))) << entries[1].toStdString();
    EXPECT_TRUE(entries[2].endsWith(QLatin1String("b/brief.bin"))) << entries[2].toStdString();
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
        makeFile(QStringLiteral("verhalten.sh"), "exit 3\n");
        EXPECT_FALSE(MapiSendMail(QString(), QString(), QString(), {file}, false));
        makeFile(QStringLiteral("verhalten.sh"), "kill -9 $$\n");
        EXPECT_FALSE(MapiSendMail(QString(), QString(), QString(), {file}, false));
        EXPECT_EQ(ui.errorLogLines(),
                  (QStringList {QStringLiteral("Die E-Mail konnte nicht an das E-Mail-Programm übergeben werden "
                                               "(xdg-email: Rückgabewert 3)."),
                                QStringLiteral("Die E-Mail konnte nicht an das E-Mail-Programm übergeben werden "
                                               "(xdg-email: ohne Rückgabewert beendet).")}));
        QFile::remove(behaviourFile());
    }
    {
        SCOPED_TRACE("missing");
        const test::ScopedEnv emptyPath("PATH", path(QStringLiteral("leer")));
        EXPECT_FALSE(MapiSendMail(QString(), QString(), QString(), {file}, false));
        const QStringList lines = ui.errorLogLines();
        ASSERT_EQ(lines.size(), 3);
        EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Die E-Mail konnte nicht an das E-Mail-Programm übergeben "
                                                       "werden (xdg-email: ")))
            << lines[2].toStdString();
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
        const QString error = test::errorOf([&] { MapiSendMail(QString(), QString(), QString(), {first, second}, true); });
        EXPECT_TRUE(error.startsWith(QStringLiteral("Verzeichnis \"%1SendMail/\" konnte nicht erstellt werden.\n")
                                         .arg(GetProcessTempDir(false))))
            << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(argsFile()));
    }
}

}  // namespace
}  // namespace zv
