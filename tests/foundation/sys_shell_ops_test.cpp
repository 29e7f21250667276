// Units: shell_ops (opening, starting, files, locks, paths, folders), addresses (classification).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include "foundation/addresses.h"
#include "foundation/platform/file_printing.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/ze_error.h"
#include "tests/foundation/ini_test_util.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

QByteArray readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& file, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QString fileList(const QStringList& files)
{
    return files.join(QChar(0));
}

// A temporary folder with helpers for the file operations.
class SysShellFilesTest : public ::testing::Test {
protected:
    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    QString make(const QString& relative, const QByteArray& content)
    {
        writeFile(path(relative), content);
        return path(relative);
    }

    QTemporaryDir m_dir;
    test::ScriptedSeams m_ui;
};

TEST_F(SysShellFilesTest, CopyFileKeepsContentAndTimeAndRefusesToOverwriteWhenAsked)
{
    const QString source = make(QStringLiteral("a.pdf"), "neu");
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    {
        QFile f(source);
        f.open(QIODevice::ReadWrite);
        f.setFileTime(old, QFileDevice::FileModificationTime);
    }
    const QString target = make(QStringLiteral("b.pdf"), "alt");

    EXPECT_FALSE(CopyFileShowError(source, target, false, false));
    EXPECT_EQ(readAll(target), "alt");
    EXPECT_TRUE(LastSystemErrorMessage().contains(target)) << LastSystemErrorMessage().toStdString();

    EXPECT_TRUE(CopyFileShowError(source, target, true, false));
    EXPECT_EQ(readAll(target), "neu");
    EXPECT_EQ(QFileInfo(target).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
    // Nothing of the temporary copy is left beside the target.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// A target that appears while the copy is running is kept as well: the copy reads a pipe
// whose writer makes the target after the copy has looked for it and before it ends.
TEST_F(SysShellFilesTest, CopyWithoutOverwriteKeepsATargetThatAppearsMeanwhile)
{
    const QString pipe = path(QStringLiteral("quelle"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString target = path(QStringLiteral("ziel.pdf"));
    std::thread writer([&] {
        int fd = -1;
        for (int i = 0; i < 500 && fd < 0; ++i) {
            fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
            if (fd < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        writeFile(target, "fremd");
        if (fd >= 0) {
            EXPECT_EQ(::write(fd, "neu", 3), 3);
            ::close(fd);
        }
    });
    EXPECT_FALSE(CopyFileShowError(pipe, target, false, false));
    writer.join();
    EXPECT_EQ(readAll(target), "fremd");
    EXPECT_EQ(LastSystemErrorCode(), EEXIST);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ziel.pdf")})
        << "no temporary copy is left";
}

TEST_F(SysShellFilesTest, FailuresShownNameTheFile)
{
    const QString missing = path(QStringLiteral("fehlt.pdf"));
    m_ui.answer(mrOk);
    EXPECT_FALSE(CopyFileShowError(missing, path(QStringLiteral("x.pdf")), true, true));
    ASSERT_EQ(m_ui.dialogs().size(), 1u);
    EXPECT_TRUE(m_ui.dialogs()[0].text.contains(missing)) << m_ui.dialogs()[0].text.toStdString();
    EXPECT_EQ(LastSystemErrorCode(), ENOENT);

    const QString a = make(QStringLiteral("a.pdf"), "a");
    const QString b = make(QStringLiteral("b.pdf"), "b");
    m_ui.answer(mrOk);
    EXPECT_FALSE(MoveFileShowError(a, b, true, false));
    ASSERT_EQ(m_ui.dialogs().size(), 2u);
    EXPECT_TRUE(m_ui.dialogs()[1].text.contains(b));
    EXPECT_EQ(readAll(a), "a");
    EXPECT_TRUE(MoveFileShowError(a, path(QStringLiteral("c.pdf")), false, false));
    EXPECT_FALSE(QFile::exists(a));
}

TEST_F(SysShellFilesTest, ShellCopyFileWithTheSourcesNameCopiesIntoTheFolder)
{
    const QString source = make(QStringLiteral("temp/a.pdf"), "inhalt");
    EXPECT_TRUE(ShellCopyFile(source, path(QStringLiteral("archiv/neu/a.pdf")), false, false));
    EXPECT_EQ(readAll(path(QStringLiteral("archiv/neu/a.pdf"))), "inhalt");
    ASSERT_EQ(m_ui.progressWindows().size(), 1u);
    EXPECT_EQ(m_ui.progressWindows()[0]->request.topText, QStringLiteral("Dokumentdatei kopieren"));

    // Another name is the target file itself; an existing folder receives the file.
    EXPECT_TRUE(ShellCopyFile(source, path(QStringLiteral("archiv/b.pdf")), false, false));
    EXPECT_EQ(readAll(path(QStringLiteral("archiv/b.pdf"))), "inhalt");
    EXPECT_TRUE(ShellCopyFile(source, path(QStringLiteral("archiv")), false, false));
    EXPECT_EQ(readAll(path(QStringLiteral("archiv/a.pdf"))), "inhalt");

    EXPECT_FALSE(ShellCopyFile(path(QStringLiteral("fehlt.pdf")), path(QStringLiteral("archiv")), false, false));
    EXPECT_TRUE(m_ui.dialogs().empty());
}

// A single file replaces an existing target only after Yes; No leaves the target alone and,
// since the file is then not where it was meant to go, fails like Cancel.
TEST_F(SysShellFilesTest, ShellCopyAndMoveFileAskBeforeReplacing)
{
    const QString target = make(QStringLiteral("ziel/a.pdf"), "alt");
    struct Case {
        bool move;
        int answer;
        bool result;
        const char* content;
    };
    const Case cases[] = {{false, mrNo, false, "alt"}, {false, mrCancel, false, "alt"},
                          {false, mrYes, true, "neu"},  {true, mrNo, false, "alt"},
                          {true, mrCancel, false, "alt"}, {true, mrYes, true, "neu"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.move ? "move " : "copy ") << c.answer);
        writeFile(target, "alt");
        const QString source = make(QStringLiteral("a.pdf"), "neu");
        m_ui.answer(c.answer);
        const bool result =
            c.move ? ShellMoveFile(source, target, true, true, false) : ShellCopyFile(source, target, true, true);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(readAll(target), c.content);
        EXPECT_EQ(QFileInfo::exists(source), !(c.move && c.result)) << "the source stays unless moved";
    }
    ASSERT_EQ(m_ui.dialogs().size(), 6u);
    EXPECT_TRUE(m_ui.dialogs()[0].text.contains(target));
    // Without asking, the target is replaced silently.
    writeFile(target, "alt");
    EXPECT_TRUE(ShellCopyFile(make(QStringLiteral("a.pdf"), "neu"), target, false, true));
    EXPECT_EQ(readAll(target), "neu");
    EXPECT_EQ(m_ui.dialogs().size(), 6u);
}

TEST_F(SysShellFilesTest, ShellCopyFilesCopiesAListWithFoldersIntoANewFolder)
{
    const QString a = make(QStringLiteral("a.pdf"), "a");
    make(QStringLiteral("mappe/innen.txt"), "innen");
    EXPECT_TRUE(ShellCopyFiles(fileList({a, path(QStringLiteral("mappe"))}) + QChar(0),
                               path(QStringLiteral("ziel/tief"))));
    EXPECT_EQ(readAll(path(QStringLiteral("ziel/tief/a.pdf"))), "a");
    EXPECT_EQ(readAll(path(QStringLiteral("ziel/tief/mappe/innen.txt"))), "innen");
    EXPECT_EQ(m_ui.progressWindows().at(0)->request.topText, QStringLiteral("Dokumentdateien kopieren"));
}

// Each file goes to its own target name, folders made on the way; a taken target or a missing
// source fails that pair only (shown, the rest copied, no question), a cancel stops the batch.
TEST_F(SysShellFilesTest, ShellCopyFilePairsCopiesEachFileToItsTarget)
{
    const QString a = make(QStringLiteral("quelle/a.pdf"), "a");
    const QString b = make(QStringLiteral("quelle/b.pdf"), "b");
    const QString taken = make(QStringLiteral("ziel/belegt.pdf"), "alt");
    EXPECT_TRUE(ShellCopyFilePairs({{a, path(QStringLiteral("ziel/x/1-a.pdf"))}, {b, path(QStringLiteral("ziel/2-b.pdf"))}}));
    EXPECT_EQ(readAll(path(QStringLiteral("ziel/x/1-a.pdf"))), "a");
    EXPECT_EQ(readAll(path(QStringLiteral("ziel/2-b.pdf"))), "b");
    ASSERT_EQ(m_ui.progressWindows().size(), 1u);
    EXPECT_EQ(m_ui.progressWindows().at(0)->request.topText, QStringLiteral("Dokumentdateien kopieren"));
    EXPECT_EQ(m_ui.progressWindows().at(0)->maximum, 2);
    EXPECT_TRUE(m_ui.progressWindows().at(0)->request.showCancelButton);
    EXPECT_TRUE(m_ui.dialogs().empty());

    m_ui.answer(mrOk);
    m_ui.answer(mrOk);
    EXPECT_FALSE(ShellCopyFilePairs({{a, taken},
                                     {path(QStringLiteral("quelle/fehlt.pdf")), path(QStringLiteral("ziel/f.pdf"))},
                                     {b, path(QStringLiteral("ziel/y/3-b.pdf"))}}));
    EXPECT_EQ(readAll(taken), "alt");
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("ziel/f.pdf"))));
    EXPECT_EQ(readAll(path(QStringLiteral("ziel/y/3-b.pdf"))), "b");
    ASSERT_EQ(m_ui.dialogs().size(), 2u);
    EXPECT_TRUE(m_ui.dialogs().at(0).text.contains(taken));
    EXPECT_TRUE(m_ui.dialogs().at(1).text.contains(QStringLiteral("fehlt.pdf")));

    m_ui.cancelProgressAtCheck(2);
    EXPECT_FALSE(ShellCopyFilePairs({{a, path(QStringLiteral("abbruch/a.pdf"))}, {b, path(QStringLiteral("abbruch/b.pdf"))}}));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("abbruch/a.pdf"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("abbruch/b.pdf"))));
}

TEST_F(SysShellFilesTest, ShellMoveFileRenamesOrMoves)
{
    struct Case {
        const char* source;
        const char* target;
        bool isFolder;
    };
    const Case cases[] = {
        {"a/eins.pdf", "a/zwei.pdf", false},        // rename within the folder
        {"a/drei.pdf", "b/drei.pdf", false},        // move, same name
        {"a/vier.pdf", "c/neu/fuenf.pdf", false},   // move and rename, folder created
        {"ordner/", "anderswo/ordner2/", true},      // a folder with trailing delimiters
    };
    for (const Case& c : cases) {
        const QString source = QString::fromUtf8(c.source);
        if (c.isFolder)
            make(source + QStringLiteral("inhalt.txt"), "x");
        else
            make(source, "x");
        EXPECT_TRUE(ShellMoveFile(path(source), path(QString::fromUtf8(c.target)), false, false, c.isFolder))
            << c.source;
        EXPECT_FALSE(QFileInfo::exists(path(source))) << c.source;
        EXPECT_TRUE(QFileInfo::exists(path(QString::fromUtf8(c.target)))) << c.target;
    }
    EXPECT_EQ(readAll(path(QStringLiteral("anderswo/ordner2/inhalt.txt"))), "x");
    EXPECT_FALSE(ShellMoveFile(path(QStringLiteral("fehlt.pdf")), path(QStringLiteral("b/x.pdf")), false, false, false));
    EXPECT_EQ(m_ui.progressWindows().at(0)->request.topText, QStringLiteral("Dokumentdatei verschieben"));
}

TEST_F(SysShellFilesTest, DeleteWithoutAskingOrErrorsShowsNothing)
{
    const QString a = make(QStringLiteral("a.pdf"), "a");
    make(QStringLiteral("mappe/b.pdf"), "b");
    EXPECT_TRUE(ShellDeleteFiles(fileList({a, path(QStringLiteral("mappe/"))}), false, false, false));
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("mappe"))));
    EXPECT_TRUE(m_ui.dialogs().empty());
    EXPECT_TRUE(m_ui.progressWindows().empty());

    EXPECT_FALSE(ShellDeleteFiles(a, false, false, false));
    const QString c = make(QStringLiteral("c.pdf"), "c");
    EXPECT_FALSE(ShellDeleteFolder(path(QStringLiteral("leer/")), false, false, false));
    m_ui.answer(mrNo);
    EXPECT_TRUE(ShellDeleteFiles(c, true, false, true));  // declining is no failure
    EXPECT_TRUE(QFileInfo::exists(c));
    m_ui.answer(mrYes);
    EXPECT_TRUE(ShellDeleteFiles(c, true, false, true));
    EXPECT_FALSE(QFileInfo::exists(c));
    EXPECT_EQ(m_ui.progressWindows().at(0)->request.topText, QStringLiteral("Dateien löschen"));
}

TEST_F(SysShellFilesTest, DeleteToTheTrash)
{
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", path(QStringLiteral("data")).toLocal8Bit());
    const QString file = make(QStringLiteral("data/dokument.pdf"), "x");
    const bool deleted = ShellDeleteFiles(file, false, true, false);
    if (previous.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", previous);
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(readAll(path(QStringLiteral("data/Trash/files/dokument.pdf"))), "x");
}

// A data home that does not exist leaves the trash without a folder: the file stays where it
// was (not in a folder "files" below the working directory) and the deletion fails.
TEST_F(SysShellFilesTest, NoTrashFolderKeepsTheFile)
{
    const QString file = make(QStringLiteral("ablage/dokument.pdf"), "x");
    const QString workDir = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(path(QString())));
    bool deleted = true;
    {
        test::ScopedEnv dataHome{"XDG_DATA_HOME", path(QStringLiteral("fehlt/data"))};
        deleted = ShellDeleteFiles(file, false, true, false);
    }
    QDir::setCurrent(workDir);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(readAll(file), "x");
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("files/dokument.pdf"))));
}

TEST(SysShellClipboardTest, FileListGoesToTheClipboardAsUris)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("vorher"));
    CopyFileListToClipboard(QString());
    EXPECT_EQ(clipboard->text(), QStringLiteral("vorher"));

    CopyFileListToClipboard(fileList({QStringLiteral("/tmp/a b.pdf"), QStringLiteral("/tmp/c.pdf")}) + QChar(0) + QChar(0));
    const QMimeData* data = clipboard->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->urls(), (QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/a b.pdf")),
                                         QUrl::fromLocalFile(QStringLiteral("/tmp/c.pdf"))}));
    EXPECT_EQ(data->data(QStringLiteral("x-special/gnome-copied-files")),
              QByteArray("copy\nfile:///tmp/a%20b.pdf\nfile:///tmp/c.pdf"));
}

TEST(SysStartTest, ProgramCommandLineQuotesAPathWithBlanks)
{
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"/opt/Mein Programm/x", "-a", "\"/opt/Mein Programm/x\" -a"},
        {"\"/opt/Mein Programm/x\"", "-a", "\"/opt/Mein Programm/x\" -a"},
        {"/usr/bin/x", "", "/usr/bin/x"},
    };
    for (const auto& [program, parameters, expected] : cases)
        EXPECT_EQ(ProgramCommandLine(QString::fromUtf8(program), QString::fromUtf8(parameters)),
                  QString::fromUtf8(expected));
}

TEST(SysStartTest, CommandLineIsSplitAndStartedWithoutAShell)
{
    QTemporaryDir dir;
    const QString odd = dir.filePath(QStringLiteral("a b; touch x"));
    StartProgram(QStringLiteral("touch"), QLatin1Char('"') + odd + QLatin1Char('"'), SW_HIDE, true);
    EXPECT_TRUE(QFileInfo::exists(odd));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);

    try {
        StartProcess(QStringLiteral("zv-no-such-program -x"), SW_SHOW, false);
        FAIL() << "a missing program must raise";
    } catch (const EZeError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Fehler 2 beim Ausführen von \"zv-no-such-program -x\"."));
    }
    const TProcessInformation started = StartProcess(QStringLiteral("true"), SW_SHOW, false);
    EXPECT_GT(started.processId, 0);
}

TEST(SysStartTest, ArgumentsFollowTheDoubleQuoteRuleAndKeepMacroTokensWhole)
{
    struct Case {
        const char* text;
        bool keepTokens;
        QStringList expected;
    };
    const Case cases[] = {
        {"a  b\tc", false, {"a", "b", "c"}},
        {"\"Mein Ordner/x.pdf\" -p", false, {"Mein Ordner/x.pdf", "-p"}},
        {"ein\"zwei drei\"vier", false, {"einzwei dreivier"}},
        {"\"\"\"zitiert\"\"\"", false, {"\"zitiert\""}},
        {"\"\" x", false, {"x"}},
        {"{recordcount:doc,WHERE docid > 100} -n", false, {"{recordcount:doc,WHERE", "docid", ">", "100}", "-n"}},
        {"{recordcount:doc,WHERE docid > 100} -n", true, {"{recordcount:doc,WHERE docid > 100}", "-n"}},
        {"-f={Doc:Name} {If:{a b},\"c d\"}x", true, {"-f={Doc:Name}", "{If:{a b},\"c d\"}x"}},
        {"\"{a b}\" {c", true, {"{a b}", "{c"}},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(SplitCommandArguments(text, c.keepTokens), c.expected) << c.text;
        if (!c.keepTokens) {
            EXPECT_EQ(SplitCommandArguments(text, false), QProcess::splitCommand(text)) << c.text;
        }
    }
    // The parts keep quoted empties and tell which parts were quoted.
    const QList<TCommandPart> parts = SplitCommandParts(QStringLiteral("\"\" {a b} \"{c}\" d"), true);
    ASSERT_EQ(parts.size(), 4);
    EXPECT_TRUE(parts[0].text.isEmpty() && parts[0].quoted);
    EXPECT_TRUE(parts[1].text == "{a b}" && !parts[1].quoted);
    EXPECT_TRUE(parts[2].text == "{c}" && parts[2].quoted);
    EXPECT_TRUE(parts[3].text == "d" && !parts[3].quoted);
}

TEST(SysStartTest, SpawnedProgramGetsItsArgumentsAndWorkingFolderAsTheyStand)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Ordner mit Blank"));
    QDir().mkpath(folder);
    const QString record = dir.filePath(QStringLiteral("aufruf.txt"));
    const QString ownFolder = QDir::currentPath();
    TProcessInformation info;
    EXPECT_EQ(SpawnProgram({QStringLiteral("sh"), QStringLiteral("-c"),
                            QStringLiteral("pwd > \"$0\"; printf '%s\\n' \"$@\" >> \"$0\""), record,
                            QStringLiteral("a b"), QStringLiteral("\"; rm -rf x")},
                           folder, true, info),
              0);
    EXPECT_GT(info.processId, 0);
    EXPECT_EQ(readAll(record), (QFileInfo(folder).canonicalFilePath() + QStringLiteral("\na b\n\"; rm -rf x\n")).toUtf8());
    EXPECT_EQ(QDir::currentPath(), ownFolder) << "this process keeps its folder";

    EXPECT_EQ(SpawnProgram({QStringLiteral("zv-no-such-program")}, QString(), false, info), ENOENT);
    EXPECT_EQ(SpawnProgram({}, QString(), false, info), ENOENT);
}

// Opening goes to the desktop through a recorder; programs are started for real.
class SysShellOpenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = InstallDesktopUrlOpener([this](const QUrl& url) {
            m_opened.append(url);
            return true;
        });
    }
    void TearDown() override { InstallDesktopUrlOpener(m_previous); }

    QString script(const QString& name, bool executable)
    {
        const QString file = m_dir.filePath(name);
        writeFile(file, "#!/bin/sh\ntouch \"$1\"\n");
        if (executable)
            QFile::setPermissions(file, QFile::permissions(file) | QFile::ExeOwner);
        return file;
    }

    QTemporaryDir m_dir;
    test::ScriptedSeams m_ui;
    QList<QUrl> m_opened;
    DesktopUrlOpener m_previous;
};

TEST_F(SysShellOpenTest, OpenVerbStartsProgramsAndHandsEverythingElseToTheDesktop)
{
    const QString marker = m_dir.filePath(QStringLiteral("gestartet"));
    EXPECT_TRUE(ShellExecuteShowError(QStringLiteral("open"), script(QStringLiteral("run.sh"), true), marker, SW_SHOW, true));
    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo::exists(marker) && timer.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_TRUE(QFileInfo::exists(marker));
    EXPECT_TRUE(m_opened.isEmpty());

    const QString document = script(QStringLiteral("notiz.sh"), false);
    EXPECT_TRUE(ShellExecuteShowError(QString(), document, QString(), SW_SHOW, true));
    EXPECT_TRUE(ShellExecuteShowError(QStringLiteral("open"), QStringLiteral("https://example.org/x"), QString(), SW_SHOW, true));
    EXPECT_EQ(m_opened, (QList<QUrl>{QUrl::fromLocalFile(document), QUrl(QStringLiteral("https://example.org/x"))}));
    EXPECT_TRUE(m_ui.dialogs().empty());
}

TEST_F(SysShellOpenTest, ShellOpenNeverStartsAProgram)
{
    const QString program = script(QStringLiteral("run.sh"), true);
    EXPECT_TRUE(ShellOpenFile(program, true));
    EXPECT_TRUE(ShellOpenDefault(m_dir.path()));
    EXPECT_EQ(m_opened, (QList<QUrl>{QUrl::fromLocalFile(program), QUrl::fromLocalFile(m_dir.path())}));
}

TEST_F(SysShellOpenTest, RefusedTargetsAndVerbsFailWithAMessage)
{
    const QString missing = m_dir.filePath(QStringLiteral("fehlt.pdf"));
    struct Case {
        const char* verb;
        QString file;
        const char* message;
    };
    const Case cases[] = {
        {"open", missing, "Die Datei \"%1\" wurde nicht gefunden."},
        {"", QStringLiteral("javascript:alert(1)"), "\"%1\" kann nicht geöffnet werden."},
        {"runas", script(QStringLiteral("setup.sh"), true), "Das Programm \"%1\" müsste mit Administratorrechten"},
        {"print", missing, "Der Befehl \"print\" ist für \"%1\" nicht verfügbar."},
        {"open", QStringLiteral("zv-no-such-program"), "Die Datei \"%1\" wurde nicht gefunden."},
    };
    for (const Case& c : cases) {
        m_ui.answer(mrOk);
        EXPECT_FALSE(ShellExecuteShowError(QString::fromUtf8(c.verb), c.file, QString(), SW_SHOW, true)) << c.verb;
        ASSERT_FALSE(m_ui.dialogs().empty());
        EXPECT_TRUE(m_ui.dialogs().back().text.contains(QString::fromUtf8(c.message).arg(c.file)))
            << m_ui.dialogs().back().text.toStdString();
    }
    EXPECT_TRUE(m_opened.isEmpty());
    // A refused address leaves one line in the error log; quiet calls show nothing.
    const qsizetype dialogs = m_ui.dialogs().size();
    EXPECT_FALSE(ShellOpenFile(QStringLiteral("ftp://example.org/a"), false));
    EXPECT_EQ(m_ui.dialogs().size(), size_t(dialogs));
    EXPECT_TRUE(m_ui.errorLogLines().last().contains(QStringLiteral("ftp://example.org/a")));
}

TEST(SysPrintTest, PrintableKindsByContentAndName)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray content;
        const char* mimeType;
    };
    const Case cases[] = {
        {"a.pdf", "%PDF-1.4\n", "application/pdf"},
        {"ohne_endung", "%PDF-1.4\n", "application/pdf"},
        {"b.ps", "%!PS-Adobe-3.0\n", "application/postscript"},
        {"c.txt", "Hallo\n", "text/plain"},
        {"d.csv", "a;b\n", "text/plain"},
        {"d.log", "Start\n", "text/plain"},
        {"text_ohne_endung", "Hallo\n", "text/plain"},
        {"i.html", "<html><body>x</body></html>\n", ""},
        {"j.rtf", "{\\rtf1 x}\n", ""},
        {"k.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n", ""},
        {"l.xml", "<?xml version=\"1.0\"?><a/>\n", ""},
        {"m.eml", "From: a@b.de\nSubject: x\n\nText\n", ""},
        {"e.png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "image/png"},
        {"f.jpg", QByteArray("\xff\xd8\xff\xe0\0\x10JFIF", 10), "image/jpeg"},
        {"g.zip", QByteArray("PK\x03\x04\x14\0\0\0", 8), ""},
        {"h.odt", QByteArray("PK\x03\x04\x14\0\0\0", 8), ""},
    };
    for (const Case& c : cases) {
        const QString file = dir.filePath(QString::fromUtf8(c.name));
        writeFile(file, c.content);
        EXPECT_EQ(PrintableMimeType(file), QString::fromUtf8(c.mimeType)) << c.name;
    }
}

TEST_F(SysShellOpenTest, DocumentVerbsOpenOnTheDesktopPrintThroughTheSpoolerAndRefuseTheRest)
{
    struct Job {
        QString file;
        QString mimeType;
        QString title;
    };
    std::vector<Job> jobs;
    QString spoolerAnswer;
    const TFilePrinter previous = InstallFilePrinter([&](const QString& file, const QString& mimeType, const QString& title) {
        jobs.push_back({file, mimeType, title});
        return spoolerAnswer;
    });
    const QString pdf = m_dir.filePath(QStringLiteral("Brief an Meier.pdf"));
    writeFile(pdf, "%PDF-1.4\n");
    const QString program = script(QStringLiteral("run.sh"), true);
    const QString archive = m_dir.filePath(QStringLiteral("paket.zip"));
    writeFile(archive, QByteArray("PK\x03\x04\x14\0\0\0", 8));

    EXPECT_TRUE(ShellRunDocumentVerb(QString(), program, true));
    EXPECT_TRUE(ShellRunDocumentVerb(QStringLiteral("Open"), pdf, true));
    EXPECT_EQ(m_opened, (QList<QUrl>{QUrl::fromLocalFile(program), QUrl::fromLocalFile(pdf)}))
        << "a program is opened as a document, never started";
    EXPECT_TRUE(ShellRunDocumentVerb(QStringLiteral("print"), pdf, true));
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].file, pdf);
    EXPECT_EQ(jobs[0].mimeType, QStringLiteral("application/pdf"));
    EXPECT_EQ(jobs[0].title, QStringLiteral("Brief an Meier.pdf"));
    EXPECT_TRUE(m_ui.dialogs().empty());

    spoolerAnswer = QStringLiteral("Es ist kein Standarddrucker eingerichtet.");
    const struct {
        const char* verb;
        QString file;
        QString message;
    } failures[] = {
        {"print", pdf, QStringLiteral("\"%1\": Es ist kein Standarddrucker eingerichtet.").arg(pdf)},
        {"print", archive, QStringLiteral("Der Befehl \"print\" ist für \"%1\" nicht verfügbar.").arg(archive)},
        {"print", m_dir.filePath(QStringLiteral("fehlt.pdf")),
         QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(m_dir.filePath(QStringLiteral("fehlt.pdf")))},
        {"edit", pdf, QStringLiteral("Der Befehl \"edit\" ist für \"%1\" nicht verfügbar.").arg(pdf)},
        {"properties", pdf, QStringLiteral("Der Befehl \"properties\" ist für \"%1\" nicht verfügbar.").arg(pdf)},
    };
    for (const auto& f : failures) {
        m_ui.answer(mrOk);
        EXPECT_FALSE(ShellRunDocumentVerb(QString::fromUtf8(f.verb), f.file, true)) << f.verb;
        ASSERT_FALSE(m_ui.dialogs().empty());
        EXPECT_EQ(m_ui.dialogs().back().text, f.message);
        EXPECT_EQ(m_ui.errorLogLines().last(), f.message);
    }
    EXPECT_EQ(jobs.size(), 2u) << "only the printable file reached the spooler";
    InstallFilePrinter(previous);
}

TEST_F(SysShellOpenTest, PropertiesOfAMissingFile)
{
    const QString missing = m_dir.filePath(QStringLiteral("fehlt.pdf"));
    m_ui.answer(mrOk);
    EXPECT_FALSE(ShowFileProperties(missing));
    ASSERT_EQ(m_ui.dialogs().size(), 1u);
    EXPECT_EQ(m_ui.dialogs()[0].text, QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(missing));
}

TEST(SysAddressTest, AddressesAreClassifiedInOnePlace)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a b.pdf"));
    writeFile(file, "x");
    struct Case {
        QString address;
        TAddressKind kind;
    };
    const Case cases[] = {
        {QStringLiteral("https://example.org/a"), TAddressKind::Web},
        {QStringLiteral("HTTP://example.org"), TAddressKind::Web},
        {QStringLiteral("mailto:info@example.org"), TAddressKind::Mail},
        {QStringLiteral("helpcontext:1234"), TAddressKind::HelpContext},
        {QStringLiteral("helpcontext:abc"), TAddressKind::Refused},
        {file, TAddressKind::LocalFile},
        {QUrl::fromLocalFile(file).toString(), TAddressKind::LocalFile},
        {dir.path(), TAddressKind::LocalFile},
        {dir.filePath(QStringLiteral("fehlt.pdf")), TAddressKind::Refused},
        {QStringLiteral("file://server/share/a.pdf"), TAddressKind::Refused},
        {QStringLiteral("javascript:alert(1)"), TAddressKind::Refused},
        {QStringLiteral("smb://server/a.pdf"), TAddressKind::Refused},
        {QString(), TAddressKind::Refused},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyAddress(c.address), c.kind) << c.address.toStdString();
    int context = 0;
    ClassifyAddress(QStringLiteral("helpcontext: 77"), nullptr, &context);
    EXPECT_EQ(context, 77);
}

TEST(SysFileLockTest, OpenOrLockedByAnotherProcess)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.pdf"));
    writeFile(file, "x");
    EXPECT_FALSE(IsFileLocked(dir.filePath(QStringLiteral("fehlt.pdf")), false));
    QFile own(file);
    ASSERT_TRUE(own.open(QIODevice::ReadWrite));
    EXPECT_FALSE(IsFileLocked(file, true));  // this process's own handles do not count

    for (const QStringList& holder : {QStringList{QStringLiteral("tail"), QStringLiteral("-f"), file},
                                      QStringList{QStringLiteral("flock"), QStringLiteral("--no-fork"), file, QStringLiteral("sleep"), QStringLiteral("30")}}) {
        QProcess other;
        other.start(holder.first(), holder.mid(1));
        ASSERT_TRUE(other.waitForStarted()) << holder.first().toStdString();
        QElapsedTimer timer;
        timer.start();
        bool locked = false;
        while (!(locked = IsFileLocked(file, false)) && timer.elapsed() < 10000)
            QThread::msleep(20);
        EXPECT_TRUE(locked) << holder.first().toStdString();
        other.kill();
        other.waitForFinished();
        EXPECT_FALSE(IsFileLocked(file, false)) << holder.first().toStdString();
    }
}

TEST(SysPathsTest, UrlsEnvironmentAndTemporaryNames)
{
    EXPECT_EQ(FilePathToUrl(QStringLiteral("/tmp/a b.pdf")), QStringLiteral("file:///tmp/a%20b.pdf"));
    for (const char* bad : {"", "file:///tmp/a.pdf", "https://example.org"}) {
        EXPECT_THROW(FilePathToUrl(QString::fromUtf8(bad)), EZeError) << bad;
        if (*bad) {
            EXPECT_TRUE(IsUrlPath(QString::fromUtf8(bad))) << bad;
        }
    }
    EXPECT_FALSE(IsUrlPath(QStringLiteral("/tmp/a.pdf")));
    EXPECT_FALSE(IsUrlPath(QStringLiteral("C:\\a.pdf")));

    qputenv("ZV_SYS_TEST_VAR", "wert");
    EXPECT_EQ(ExpandEnvText(QStringLiteral("%ZV_SYS_TEST_VAR%/x/%ZV_SYS_UNSET_VAR%/100%")),
              QStringLiteral("wert/x/%ZV_SYS_UNSET_VAR%/100%"));
    qunsetenv("ZV_SYS_TEST_VAR");

    const QString temp = CreateTempFileName();
    EXPECT_TRUE(QFileInfo(temp).fileName().startsWith(QLatin1Char('~')));
    EXPECT_EQ(QFileInfo(temp).size(), 0);
    EXPECT_TRUE(temp.startsWith(GetTempDir()));
    QFile::remove(temp);

    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"))
                    .match(NewGuidText(false)).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(NewGuidText(true)).hasMatch());
    EXPECT_EQ(GetPathDriveType(QStringLiteral("relativ/a.pdf")), DRIVE_NO_ROOT_DIR);
    EXPECT_TRUE(GetSpecialFolder(CSIDL_PERSONAL).endsWith(QLatin1Char('/')));
    EXPECT_TRUE(GetSpecialFolder(0x7fff).isEmpty());
}

// The templates folder is the one the desktop names in ~/.config/user-dirs.dirs (German
// desktops: ~/Vorlagen); an environment variable of that name, which desktops do not set, does
// not count.
TEST(SysPathsTest, TemplatesFolderAsTheDesktopDefinesIt)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    test::ScopedEnv homeEnv("HOME", home.path());
    test::ScopedEnv configHome("XDG_CONFIG_HOME", home.path() + QStringLiteral("/.config"));
    test::ScopedEnv stray("XDG_TEMPLATES_DIR", home.path() + QStringLiteral("/Falsch"));
    QDir().mkpath(home.path() + QStringLiteral("/.config"));
    const QString userDirs = home.path() + QStringLiteral("/.config/user-dirs.dirs");
    struct Case {
        const char* userDirs;  // nullptr: no file
        QString folder;
    };
    const Case cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_TEMPLATES_DIR=\"$HOME/Vorlagen\"\n",
         home.path() + QStringLiteral("/Vorlagen/")},
        {"XDG_TEMPLATES_DIR=\"/srv/vorlagen\"\n", QStringLiteral("/srv/vorlagen/")},
        {nullptr, home.path() + QStringLiteral("/Templates/")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userDirs ? c.userDirs : "no user-dirs.dirs");
        QFile::remove(userDirs);
        if (c.userDirs)
            test::writeBytes(userDirs, c.userDirs);
        EXPECT_EQ(GetSpecialFolder(CSIDL_TEMPLATES).toStdString(), c.folder.toStdString());
    }
}

}  // namespace
}  // namespace zv
