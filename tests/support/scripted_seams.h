#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "foundation/ui_seams.h"

namespace zv::test {

// What one progress window went through.
struct ProgressRecord {
    ProgressWindowRequest request;
    std::vector<int> positions;   // every position set, in order
    int maximum = 0;              // the last maximum set
    QStringList topLabels;        // every top text set, in order
    QStringList bottomLabels;     // every bottom text set, in order
    QStringList captions;         // every window title set, in order
    int cancelChecks = 0;         // calls of CheckUserCancel
    int height = 80;              // the height the window reports
    std::vector<std::pair<int, int>> moves;  // (dx, dy) of every MoveBy, in order
    bool shown = false;           // Show was called
    bool cancelEnabled = true;    // the cancel button's state as last set
    bool closed = false;
};

// Installs scripted doubles for every seam of foundation/ui_seams.h for the lifetime of the
// object and restores the previous handlers afterwards. Use one per test:
//
//   zv::test::ScriptedSeams ui;
//   ui.answer(zv::mrYes);                 // the next dialog answers "yes"
//   ... code under test ...
//   EXPECT_EQ(ui.dialogs().at(0).text, "...");
//
// A dialog, password prompt, input box or pick-a-string without a queued answer fails the test (it was not
// expected) and gets the headless answer, unless allowUnscripted() was called. The error log
// goes to a temporary file with the fixed stamp "[Test]".
class ScriptedSeams {
public:
    ScriptedSeams();
    ~ScriptedSeams();
    ScriptedSeams(const ScriptedSeams&) = delete;
    ScriptedSeams& operator=(const ScriptedSeams&) = delete;

    // Unscripted dialogs, prompts and choices get the headless answer instead of failing.
    void allowUnscripted(bool allow = true) { m_allowUnscripted = allow; }

    // Queues the answer of the next message dialog.
    void answer(int modalResult, bool verificationChecked = false);
    // Every dialog request seen, in order.
    const std::vector<TaskDialogRequest>& dialogs() const { return m_dialogs; }

    // Queues the next password entered (empty: cancelled).
    void answerPassword(const QString& password);
    // The password entered at every prompt with nothing queued, for as long as the object lives
    // (empty: no standing answer).
    void answerEveryPassword(const QString& password) { m_standingPassword = password; }
    // (caption, prompt) of every password prompt seen.
    const std::vector<std::pair<QString, QString>>& passwordPrompts() const { return m_passwordPrompts; }

    // Queues the next input-box answer: the text confirmed, or nothing for cancel.
    void answerInput(const std::optional<QString>& text);
    // (caption, prompt, start text) of every input box seen.
    struct InputRequest {
        QString caption;
        QString prompt;
        QString text;
    };
    const std::vector<InputRequest>& inputRequests() const { return m_inputRequests; }

    // Queues the next pick-a-string answer.
    void answerSelect(const SelectStringAnswer& answer);
    const std::vector<SelectStringRequest>& selectRequests() const { return m_selectRequests; }

    // Every progress window created from now on reports a cancel from its n-th CheckUserCancel
    // on (1 = the first); 0 never cancels.
    void cancelProgressAtCheck(int n) { m_cancelAtCheck = n; }
    const std::vector<std::shared_ptr<ProgressRecord>>& progressWindows() const { return m_progress; }

    // Beeps heard, from any thread.
    int beeps() const { return m_beeps; }

    // Deferred messages received; processes pending events first, since they arrive queued.
    QStringList deferredMessages();

    // The error log file and its lines without the "[Test]: " stamp.
    QString errorLogFileName() const;
    QStringList errorLogLines() const;

private:
    bool m_allowUnscripted = false;
    std::deque<TaskDialogAnswer> m_answers;
    std::vector<TaskDialogRequest> m_dialogs;
    std::deque<QString> m_passwords;
    QString m_standingPassword;
    std::vector<std::pair<QString, QString>> m_passwordPrompts;
    std::deque<std::optional<QString>> m_inputAnswers;
    std::vector<InputRequest> m_inputRequests;
    std::deque<SelectStringAnswer> m_selectAnswers;
    std::vector<SelectStringRequest> m_selectRequests;
    int m_cancelAtCheck = 0;
    std::vector<std::shared_ptr<ProgressRecord>> m_progress;
    QStringList m_deferred;
    std::atomic<int> m_beeps = 0;
    QTemporaryDir m_dir;

    TaskDialogHandler m_prevDialog;
    PasswordHandler m_prevPassword;
    InputBoxHandler m_prevInput;
    SelectStringHandler m_prevSelect;
    ProgressWindowFactory m_prevProgress;
    DeferredMessageReceiver m_prevDeferred;
    ErrorLogFileNameProvider m_prevErrorLog;
    LogStampProvider m_prevStamp;
    BeepHandler m_prevBeep;
};

}  // namespace zv::test
