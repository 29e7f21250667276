/*
 * Checks the error log, message boxes, input and progress windows and exception texts without
 * showing a real window. A ScriptedSeams object stands in for the user: answers are queued on it,
 * then the call under test runs, then the recorded requests, beeps and log lines are compared.
 * Handlers, providers and the command line are state shared by the whole process, so a test that
 * swaps one keeps the previous value and puts it back. Some tests empty the handlers on purpose to
 * reach the replies given when no dialog can be shown.
 */
#include <gtest/gtest.h>

#include <thread>

#include <QFile>
#include <QTemporaryDir>

#include "foundation/settings/cfg_params.h"
#include "foundation/exceptions.h"
#include "foundation/ui_seams.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

QByteArray readAll(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE leaves this helper alone, not the calling test, and it needs a void function. The
// QFile destructor closes the file, so the bytes are written out when the helper returns.
void writeAll(const QString& fileName, const QByteArray& bytes)
{
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Sets a command line for one test and removes it afterwards.
class CommandLine {
public:
    // Registers the address of the member, not of the argument, so the object must stay in place
    // for as long as the switches are to be seen. m_params is declared first and is complete
    // before its address is handed out.
    explicit CommandLine(const QStringList& args) : m_params(args) { m_previous = SetCfgParams(&m_params); }
    // Puts back what was registered before, so two of these objects must be destroyed in the
    // reverse order of their creation; block scope does that.
    ~CommandLine() { SetCfgParams(m_previous); }

private:
    TCfgParams m_params;
    TCfgParams* m_previous = nullptr;
};

TEST(ErrorLogTest, NewLogStartsWithUtf8MarkAndExistingLogsKeepTheirEncoding)
{
    test::ScriptedSeams ui;
    QTemporaryDir dir;
    const QString utf8 = dir.filePath(QStringLiteral("neu.log"));
    WriteErrorLog(QStringLiteral("Größe"), utf8);
    WriteErrorLog(QStringLiteral("zwei"), utf8);
    // The literal is split before the e because a hex escape takes in every hex digit that
    // follows, and the e would become part of the number. C3 B6 is ö and C3 9F is ß.
    EXPECT_EQ(readAll(utf8), QByteArray("\xEF\xBB\xBF[Test]: Gr\xC3\xB6\xC3\x9F" "e\r\n[Test]: zwei\r\n"));

    const QString utf16 = dir.filePath(QStringLiteral("utf16.log"));
    // A file holding nothing but the little-endian mark already counts as UTF-16, so the line is
    // appended in that encoding.
    writeAll(utf16, QByteArray("\xFF\xFE", 2));
    WriteErrorLog(QStringLiteral("ü"), utf16);
    QByteArray expected("\xFF\xFE", 2);
    // Low byte first: ü is U+00FC and becomes FC 00, the closing line feed 0A 00. The mark is not
    // repeated.
    for (QChar c : QStringLiteral("[Test]: ü\r\n"))
        expected += char(c.unicode() & 0xFF), expected += char(c.unicode() >> 8);
    EXPECT_EQ(readAll(utf16), expected);

    const QString ansi = dir.filePath(QStringLiteral("ansi.log"));
    // Without a mark, an existing file is continued in the Windows code page, where € is the
    // single byte 80 and ü is FC.
    writeAll(ansi, "alt\r\n");
    WriteErrorLog(QStringLiteral("€ü"), ansi);
    EXPECT_EQ(readAll(ansi), QByteArray("alt\r\n[Test]: \x80\xFC\r\n"));
}

TEST(ErrorLogTest, FailuresAreSwallowedAndNoLogMeansNothing)
{
    test::ScriptedSeams ui;
    WriteErrorLog(QStringLiteral("x"), QStringLiteral("/nonexistent-folder/sub/fehler.log"));
    EXPECT_EQ(ui.beeps(), 1);  // a failure only beeps
    // An empty provider means there is no log file at all. That is not a failure, hence the beep
    // count stays at 1 below. The provider is put back before the log is read.
    const auto previous = InstallErrorLogFileNameProvider({});
    WriteErrorLog(QStringLiteral("nirgends"));
    InstallErrorLogFileNameProvider(previous);
    EXPECT_TRUE(ui.errorLogLines().isEmpty());
    EXPECT_EQ(ui.beeps(), 1);
}

TEST(ErrorLogTest, AppendsFromManyThreadsNeverInterleave)
{
    test::ScriptedSeams ui;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            // The long tail of 200 characters makes a torn or mixed line visible: it would no
            // longer both start with Faden and end in the full run of x.
            for (int i = 0; i < 50; ++i)
                WriteErrorLogFmt(QStringLiteral("Faden %d Zeile %d %s"), {t, i, QString(200, QChar(u'x'))});
        });
    }
    // Reading the log must wait for the last writer: 4 threads with 50 lines give 200 lines.
    for (auto& th : threads)
        th.join();
    const QStringList lines = ui.errorLogLines();
    ASSERT_EQ(lines.size(), 200);
    for (const QString& line : lines)
        EXPECT_TRUE(line.startsWith(QStringLiteral("Faden ")) && line.endsWith(QString(200, QChar(u'x')))) << line.toStdString();
}

TEST(ErrorLogTest, StartLogOnlyWithItsSwitch)
{
    test::ScriptedSeams ui;
    QTemporaryDir dir;
    const QString startLog = dir.filePath(QStringLiteral("start.log"));
    {
        CommandLine none({});
        WriteStartLog(QStringLiteral("TConfiguration.Create (neu)..."));
        EXPECT_FALSE(QFile::exists(startLog));
    }
    CommandLine withLog({QStringLiteral("/startlog=") + startLog});
    WriteStartLog(QStringLiteral("TConfiguration.Create (neu)..."));
    EXPECT_TRUE(readAll(startLog).endsWith("[Test]: TConfiguration.Create (neu)...\r\n"));
}

TEST(ErrorMessageTest, ShowsTheDialogWithFooterAndHelpOnlyForAHelpContext)
{
    test::ScriptedSeams ui;
    // The provider is put back before the first ASSERT, because a failing ASSERT leaves the test
    // at once and would skip the restore.
    const auto previousFooter = InstallErrorFooterProvider([] { return QStringLiteral("Bitte den Administrator fragen."); });
    ui.answer(mrOk);
    ui.answer(mrOk);
    ShowErrorMessage(QStringLiteral("Zeile 1\r\nZeile 2"), QStringLiteral("Titel"));
    // A help context other than 0 adds the Help button beside OK. The first call leaves it at its
    // default and gets OK alone.
    ShowErrorMessage(QStringLiteral("Mit Hilfe"), {}, 263, false, TMsgDlgType::mtWarning);
    InstallErrorFooterProvider(previousFooter);

    ASSERT_EQ(ui.dialogs().size(), 2u);
    const TaskDialogRequest& first = ui.dialogs()[0];
    EXPECT_EQ(first.title, QStringLiteral("Titel"));
    EXPECT_EQ(first.text, QStringLiteral("Zeile 1\r\nZeile 2"));
    EXPECT_EQ(first.footerText, QStringLiteral("Bitte den Administrator fragen."));
    EXPECT_EQ(first.type, TMsgDlgType::mtError);
    EXPECT_EQ(first.buttons, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    EXPECT_EQ(first.defaultButton, TMsgDlgBtn::mbOK);
    const TaskDialogRequest& second = ui.dialogs()[1];
    EXPECT_EQ(second.buttons, (TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}));
    EXPECT_EQ(second.helpContext, 263);
    EXPECT_EQ(second.type, TMsgDlgType::mtWarning);

    // The error log gets the continuation line indented.
    EXPECT_EQ(ui.errorLogLines(), (QStringList{QStringLiteral("Zeile 1"), QStringLiteral("    Zeile 2"),
                                               QStringLiteral("Mit Hilfe")}));
}

TEST(ErrorMessageTest, RedirectedMessagesGoToTheFileUnindentedAndShowNoDialog)
{
    test::ScriptedSeams ui;
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("umgeleitet.txt"));
    CommandLine cl({QStringLiteral("/WriteErrorsToFile=") + target});
    ShowErrorMessage(QStringLiteral("eins\r\nzwei"));
    EXPECT_TRUE(ui.dialogs().empty());
    EXPECT_EQ(ui.beeps(), 1);
    // The target keeps the message as given, with its own line break, whereas the error log
    // indents the second line by four spaces.
    EXPECT_TRUE(readAll(target).endsWith("[Test]: eins\r\nzwei\r\n"));
    EXPECT_EQ(ui.errorLogLines(), (QStringList{QStringLiteral("eins"), QStringLiteral("    zwei")}));
}

TEST(ErrorMessageTest, AFailedRedirectFallsBackToTheErrorLog)
{
    test::ScriptedSeams ui;
    CommandLine cl({QStringLiteral("/WriteErrorsToFile=/nonexistent-folder/x.txt")});
    ShowErrorMessage(QStringLiteral("Meldung"));
    EXPECT_TRUE(ui.dialogs().empty());
    // Three lines: the ordinary log entry, then the notice naming the switch that failed, then the
    // message a second time.
    EXPECT_EQ(ui.errorLogLines(), (QStringList{QStringLiteral("Meldung"),
                                               QStringLiteral("Parameter \"/WriteErrorsToFile\" fehlgeschlagen für Meldung:"),
                                               QStringLiteral("Meldung")}));
}

TEST(ErrorMessageTest, EventLogRedirectShowsNoDialog)
{
    test::ScriptedSeams ui;
    CommandLine cl({QStringLiteral("/WriteErrorsToFile=eventlog")});
    ShowErrorMessage(QStringLiteral("ins Systemprotokoll"));
    EXPECT_TRUE(ui.dialogs().empty());
    EXPECT_EQ(ui.errorLogLines(), QStringList{QStringLiteral("ins Systemprotokoll")});
}

TEST(ErrorMessageTest, DeferredMessagesReachTheReceiverOnTheMainThreadWithTheirMarkers)
{
    test::ScriptedSeams ui;
    std::thread worker([] {
        // The fourth argument defers the message: the worker gets no dialog, and the text is
        // handed to a receiver instead.
        ShowErrorMessage(QStringLiteral("Achtung"), QStringLiteral("Import"), 0, true, TMsgDlgType::mtWarning);
        ShowErrorMessage(QStringLiteral("Fehler"), {}, 0, true, TMsgDlgType::mtError);
        ShowErrorMessageFmt(QStringLiteral("%d Dateien"), {3}, {}, 0, true, TMsgDlgType::mtInformation);
    });
    worker.join();
    EXPECT_TRUE(ui.dialogs().empty());
    // Title and icon travel as markers in the text. A warning gets {icon:2}, information {icon:1},
    // an error no icon marker, and the title marker appears only where a title was given. The
    // format is filled in as well: %d with 3 gives 3 Dateien.
    EXPECT_EQ(ui.deferredMessages(), (QStringList{QStringLiteral("{icon:2}{title:Import}Achtung"),
                                                  QStringLiteral("Fehler"), QStringLiteral("{icon:1}3 Dateien")}));
    EXPECT_EQ(ui.errorLogLines().size(), 3);
}

TEST(UiSeamsTest, HeadlessDefaultsAnswerWithTheDefaultAndLogALine)
{
    test::ScriptedSeams ui;  // for the error log only
    // Empty handlers switch off what the scripted object would answer, so the built-in replies
    // show. The three old ones are kept for the restore.
    const auto dialog = InstallTaskDialogHandler({});
    const auto password = InstallPasswordHandler({});
    const auto select = InstallSelectStringHandler({});

    const TMsgDlgButtons yesNo{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo};
    EXPECT_EQ(MessageDlgText(nullptr, QStringLiteral("Löschen?"), TMsgDlgType::mtConfirmation, yesNo, 0, TMsgDlgBtn::mbNo), mrNo);
    // A default button outside the set: the first button that is not help.
    EXPECT_EQ(MessageDlgTitled(nullptr, QStringLiteral("T"), QStringLiteral("x"), TMsgDlgType::mtWarning,
                               {TMsgDlgBtn::mbHelp, TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbIgnore}, 0, TMsgDlgBtn::mbYes),
              mrRetry);
    EXPECT_EQ(InputPassword(QStringLiteral("Administrator"), QStringLiteral("Passwort eingeben:")), QString());
    // The text beta matches the entry Beta without regard to case and is rewritten in the list's
    // spelling, yet the result is false because nobody confirmed a choice.
    QString choice = QStringLiteral("beta");
    EXPECT_FALSE(SelectStringFromList({QStringLiteral("Alpha"), QStringLiteral("Beta")}, QStringLiteral("Wahl"), choice, true, false));
    EXPECT_EQ(choice, QStringLiteral("Beta"));
    EXPECT_EQ(SelectStringForSearch({QStringLiteral("a")}), -1);

    InstallTaskDialogHandler(dialog);
    InstallPasswordHandler(password);
    InstallSelectStringHandler(select);
    const QStringList log = ui.errorLogLines();
    ASSERT_EQ(log.size(), 5);
    EXPECT_EQ(log[0], QStringLiteral("Meldung ohne Dialog beantwortet mit 7: Löschen?"));
}

// The input box hands caption, prompt and start text to the handler; a confirmed text replaces
// the value, a cancel (and the headless default) leaves it as it was.
TEST(UiSeamsTest, InputBoxReplacesTheTextOnlyWhenConfirmed)
{
    const QString caption = QStringLiteral("Entwickler");
    const QString prompt = QStringLiteral("WHERE");
    const QString start = QStringLiteral("docid=1");
    {
        test::ScriptedSeams ui;
        // Three replies in order: a new text, a cancel and a confirmed empty text. The first goes
        // to InputQuery, the other two to InputBox.
        ui.answerInput(QStringLiteral("docid=2"));
        ui.answerInput(std::nullopt);
        ui.answerInput(QString());
        QString value = start;
        EXPECT_TRUE(InputQuery(caption, prompt, value));
        EXPECT_EQ(value, QStringLiteral("docid=2"));
        EXPECT_EQ(InputBox(caption, prompt, start), start);
        EXPECT_EQ(InputBox(caption, prompt, start), QString()) << "an emptied field is an answer";
        ASSERT_EQ(ui.inputRequests().size(), 3u);
        EXPECT_EQ(ui.inputRequests()[0].caption, caption);
        EXPECT_EQ(ui.inputRequests()[0].prompt, prompt);
        // The request still holds docid=1, although value has been overwritten with docid=2 since:
        // it keeps the text from the time of the call.
        EXPECT_EQ(ui.inputRequests()[0].text, start);
    }
    test::ScriptedSeams ui;  // for the error log only
    const auto previous = InstallInputBoxHandler({});
    QString value = start;
    EXPECT_FALSE(InputQuery(caption, prompt, value));
    EXPECT_EQ(value, start);
    EXPECT_EQ(InputBox(caption, prompt, start), start);
    InstallInputBoxHandler(previous);
    EXPECT_EQ(ui.errorLogLines(), QStringList(2, QStringLiteral("Eingabe ohne Dialog abgebrochen: WHERE")));
}

TEST(UiSeamsTest, MessageRoutinesPassEveryArgument)
{
    test::ScriptedSeams ui;
    ui.answer(mrYes);
    const int result = ShowTaskMessageDlg(nullptr, QStringLiteral("Speichern?"), QStringLiteral("Änderungen speichern?"),
                                          QStringLiteral("Details"), QStringLiteral("Fuß"), TMsgDlgType::mtConfirmation,
                                          {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel},
                                          {QStringLiteral("&Speichern"), QStringLiteral("&Nicht speichern")},
                                          TMsgDlgBtn::mbYes, 4002, QStringLiteral("Fehler"));
    EXPECT_EQ(result, mrYes);
    ASSERT_EQ(ui.dialogs().size(), 1u);
    const TaskDialogRequest& r = ui.dialogs()[0];
    EXPECT_EQ(r.expandedText, QStringLiteral("Details"));
    EXPECT_EQ(r.footerText, QStringLiteral("Fuß"));
    EXPECT_EQ(r.customCaptions.size(), 2);
    EXPECT_EQ(r.helpContext, 4002);
    EXPECT_EQ(r.expandButtonCaption, QStringLiteral("Fehler"));

    TaskDialogRequest switchable;
    switchable.text = QStringLiteral("Hinweis");
    switchable.dialogName = QStringLiteral("TArchiveDB.MoveDocumentFile-FileNotFound");
    switchable.persistent = true;
    ui.answer(mrOk, true);
    const TaskDialogAnswer answer = ShowTaskDialog(switchable);
    EXPECT_TRUE(answer.verificationChecked);
    EXPECT_EQ(ui.dialogs().back().dialogName, switchable.dialogName);
}

TEST(UiSeamsTest, ListFileChoicesAndPasswordAnswers)
{
    test::ScriptedSeams ui;
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("liste.txt"));
    // FC without a mark is ü in the Windows code page, so the list must arrive as Müller and not
    // as broken UTF-8.
    writeAll(list, "M\xFC" "ller\r\nMaier\r\n");
    ui.answerSelect({true, QStringLiteral("Maier"), -1, {}});
    QString sel;
    EXPECT_TRUE(SelectStringFromList(list, QStringLiteral("Name"), sel, false, false));
    EXPECT_EQ(sel, QStringLiteral("Maier"));
    EXPECT_EQ(ui.selectRequests().at(0).strings, (QStringList{QStringLiteral("Müller"), QStringLiteral("Maier")}));

    ui.answerSelect({false, QString(), -1, {}});
    // A missing list file raises no error: the choice is still offered, with an empty list.
    SelectStringFromList(dir.filePath(QStringLiteral("fehlt.txt")), QStringLiteral("Name"), sel, true, false);
    EXPECT_TRUE(ui.selectRequests().at(1).strings.isEmpty());

    ui.answerPassword(QStringLiteral("geheim"));
    EXPECT_EQ(InputPassword(QStringLiteral("Administrator"), QStringLiteral("Passwort eingeben:")), QStringLiteral("geheim"));
}

// Off the main thread no password is asked for, whatever handler is installed (a dialog there
// would end the program): the answer is "cancelled", with the headless line in the error log.
TEST(UiSeamsTest, NoPasswordIsAskedForOffTheMainThread)
{
    test::ScriptedSeams ui;
    // The handler is ready to answer every time, so an empty result shows that it was not asked.
    ui.answerEveryPassword(QStringLiteral("geheim"));
    QString answer = QStringLiteral("unverändert");
    std::thread worker([&answer] { answer = InputPassword(QStringLiteral("Entschlüsseln"), QStringLiteral("Archiv")); });
    worker.join();
    EXPECT_EQ(answer, QString());
    EXPECT_TRUE(ui.passwordPrompts().empty());
    EXPECT_EQ(ui.errorLogLines(), QStringList{QStringLiteral("Passwortabfrage ohne Dialog abgebrochen: Archiv")});
}

TEST(ProgressTest, UpdateShowsCountsAndCancelIsPolled)
{
    test::ScriptedSeams ui;
    // The cancel arrives at the third check. The loop below therefore makes two steps, from
    // position 4 to 5 and 6, and then the third check ends it.
    ui.cancelProgressAtCheck(3);
    auto window = CreateProgressWindow(QStringLiteral("Import"), {}, 10, true, true);
    UpdateFormProgress(window.get(), 3, true);
    EXPECT_EQ(window->LabelBottom(), QStringLiteral("3 von 10"));
    UpdateFormProgress(window.get(), 4, false, QStringLiteral("Neu oben"), QStringLiteral("unten"));
    EXPECT_EQ(window->LabelTop(), QStringLiteral("Neu oben"));
    EXPECT_EQ(window->LabelBottom(), QStringLiteral("unten"));
    UpdateFormProgress(nullptr, 1, true);

    int steps = 0;
    while (!window->CheckUserCancel())
        window->Step(), ++steps;
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(window->Position(), 6);
    // Changes the label alone: 50 does not turn up among the recorded positions below.
    EXPECT_TRUE(window->OnAbArchiveProgressEvent(50));
    EXPECT_EQ(window->LabelBottom(), QStringLiteral("50%"));

    const auto& record = *ui.progressWindows().at(0);
    EXPECT_TRUE(record.request.showCancelButton);
    EXPECT_EQ(record.positions, (std::vector<int>{3, 4, 5, 6}));
}

TEST(ProgressTest, HeadlessWindowKeepsStateAndNeverCancels)
{
    auto window = CreateProgressWindow({}, QStringLiteral("unten"), 5, false, false);
    EXPECT_EQ(window->Maximum(), 5);
    EXPECT_EQ(window->LabelBottom(), QStringLiteral("unten"));
    window->SetMarqueeProgress();
    EXPECT_EQ(window->Maximum(), 100);
    window->SetNormalProgress(2, 8);
    EXPECT_EQ(window->Position(), 2);
    EXPECT_FALSE(window->CheckUserCancel());
}

TEST(ExceptionsTest, MessagesAndFields)
{
    EXPECT_EQ(EDocumentNotFound(42).message(), QStringLiteral("Das Dokument mit Schlüsselnummer 42 wurde nicht gefunden."));
    EXPECT_EQ(EUserCancel().message(), QStringLiteral("Abbruch durch Benutzer"));
    // The arguments after the null are the shown message, the original message and the support
    // address, read back below in that order.
    const EDBDriverMissing missing(nullptr, QStringLiteral("Treiber fehlt"), QStringLiteral("libfb.so"), QStringLiteral("https://x"));
    EXPECT_EQ(missing.message(), QStringLiteral("Treiber fehlt"));
    EXPECT_EQ(missing.OriErrorMessage(), QStringLiteral("libfb.so"));
    EXPECT_EQ(missing.SupportURL(), QStringLiteral("https://x"));
    try {
        throw EUserCancel();
    } catch (const EZeError& e) {
        EXPECT_STREQ(e.what(), "Abbruch durch Benutzer");
    }
}

}  // namespace
}  // namespace zv
