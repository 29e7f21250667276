#include "tests/support/scripted_seams.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

namespace zv::test {

namespace {

class ScriptedProgressWindow : public BasicProgressWindow {
public:
    ScriptedProgressWindow(std::shared_ptr<ProgressRecord> record, int cancelAtCheck)
        : m_record(std::move(record)), m_cancelAtCheck(cancelAtCheck)
    {
    }

    void SetPosition(int position) override
    {
        BasicProgressWindow::SetPosition(position);
        m_record->positions.push_back(position);
    }
    void SetMaximum(int maximum) override
    {
        BasicProgressWindow::SetMaximum(maximum);
        m_record->maximum = maximum;
    }
    void SetLabelTop(const QString& text) override
    {
        BasicProgressWindow::SetLabelTop(text);
        m_record->topLabels << text;
    }
    void SetLabelBottom(const QString& text) override
    {
        BasicProgressWindow::SetLabelBottom(text);
        m_record->bottomLabels << text;
    }
    void SetLabelBottomMinimize(const QString& fileName) override { SetLabelBottom(fileName); }
    void Show() override
    {
        BasicProgressWindow::Show();
        m_record->shown = true;
    }
    void MoveBy(int dx, int dy) override { m_record->moves.emplace_back(dx, dy); }
    int Height() const override { return m_record->height; }
    void SetCaption(const QString& text) override
    {
        BasicProgressWindow::SetCaption(text);
        m_record->captions << text;
    }
    void Close() override
    {
        BasicProgressWindow::Close();
        m_record->closed = true;
    }
    void SetCancelEnabled(bool enabled) override
    {
        BasicProgressWindow::SetCancelEnabled(enabled);
        m_record->cancelEnabled = enabled;
    }
    bool CheckUserCancel() override
    {
        ++m_record->cancelChecks;
        return m_cancelAtCheck > 0 && m_record->cancelChecks >= m_cancelAtCheck;
    }

private:
    std::shared_ptr<ProgressRecord> m_record;
    int m_cancelAtCheck;
};

}  // namespace

ScriptedSeams::ScriptedSeams()
{
    m_prevDialog = InstallTaskDialogHandler([this](const TaskDialogRequest& request) {
        m_dialogs.push_back(request);
        if (m_answers.empty()) {
            if (!m_allowUnscripted)
                ADD_FAILURE() << "unexpected dialog: " << request.title.toStdString() << " / "
                              << request.text.toStdString();
            return TaskDialogAnswer{DefaultModalResult(request), false};
        }
        const TaskDialogAnswer answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    });
    m_prevPassword = InstallPasswordHandler([this](const QString& caption, const QString& prompt) {
        m_passwordPrompts.emplace_back(caption, prompt);
        if (m_passwords.empty()) {
            if (!m_standingPassword.isEmpty())
                return m_standingPassword;
            if (!m_allowUnscripted)
                ADD_FAILURE() << "unexpected password prompt: " << prompt.toStdString();
            return QString();
        }
        const QString password = m_passwords.front();
        m_passwords.pop_front();
        return password;
    });
    m_prevInput = InstallInputBoxHandler([this](const QString& caption, const QString& prompt, const QString& text) {
        m_inputRequests.push_back({caption, prompt, text});
        if (m_inputAnswers.empty()) {
            if (!m_allowUnscripted)
                ADD_FAILURE() << "unexpected input box: " << prompt.toStdString();
            return std::optional<QString>();
        }
        const std::optional<QString> answer = m_inputAnswers.front();
        m_inputAnswers.pop_front();
        return answer;
    });
    m_prevSelect = InstallSelectStringHandler([this](const SelectStringRequest& request) {
        m_selectRequests.push_back(request);
        if (m_selectAnswers.empty()) {
            if (!m_allowUnscripted)
                ADD_FAILURE() << "unexpected pick-a-string dialog: " << request.title.toStdString();
            return SelectStringAnswer{};
        }
        const SelectStringAnswer answer = m_selectAnswers.front();
        m_selectAnswers.pop_front();
        return answer;
    });
    m_prevProgress = InstallProgressWindowFactory([this](const ProgressWindowRequest& request) {
        auto record = std::make_shared<ProgressRecord>();
        record->request = request;
        m_progress.push_back(record);
        auto window = std::make_unique<ScriptedProgressWindow>(record, m_cancelAtCheck);
        window->SetMaximum(request.maximum);
        if (!request.topText.isEmpty())
            window->SetLabelTop(request.topText);
        if (!request.bottomText.isEmpty())
            window->SetLabelBottom(request.bottomText);
        window->SetCancelButtonVisible(request.showCancelButton);
        if (request.showNow)
            window->Show();
        return std::unique_ptr<IProgressWindow>(std::move(window));
    });
    m_prevDeferred = InstallDeferredMessageReceiver([this](const QString& text) { m_deferred << text; });
    const QString logName = errorLogFileName();
    m_prevErrorLog = InstallErrorLogFileNameProvider([logName] { return logName; });
    m_prevStamp = InstallLogStampProvider([] { return QStringLiteral("[Test]"); });
    m_prevBeep = InstallBeepHandler([this] { ++m_beeps; });
}

ScriptedSeams::~ScriptedSeams()
{
    // Deliver what is still queued to this double, not to the next test's.
    QCoreApplication::processEvents();
    InstallTaskDialogHandler(std::move(m_prevDialog));
    InstallPasswordHandler(std::move(m_prevPassword));
    InstallInputBoxHandler(std::move(m_prevInput));
    InstallSelectStringHandler(std::move(m_prevSelect));
    InstallProgressWindowFactory(std::move(m_prevProgress));
    InstallDeferredMessageReceiver(std::move(m_prevDeferred));
    InstallErrorLogFileNameProvider(std::move(m_prevErrorLog));
    InstallLogStampProvider(std::move(m_prevStamp));
    InstallBeepHandler(std::move(m_prevBeep));
}

void ScriptedSeams::answer(int modalResult, bool verificationChecked)
{
    m_answers.push_back({modalResult, verificationChecked});
}

void ScriptedSeams::answerPassword(const QString& password)
{
    m_passwords.push_back(password);
}

void ScriptedSeams::answerInput(const std::optional<QString>& text)
{
    m_inputAnswers.push_back(text);
}

void ScriptedSeams::answerSelect(const SelectStringAnswer& answer)
{
    m_selectAnswers.push_back(answer);
}

QStringList ScriptedSeams::deferredMessages()
{
    QCoreApplication::processEvents();
    return m_deferred;
}

QString ScriptedSeams::errorLogFileName() const
{
    return m_dir.filePath(QStringLiteral("Error.log"));
}

QStringList ScriptedSeams::errorLogLines() const
{
    QFile file(errorLogFileName());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines;
    const QString stamp = QStringLiteral("[Test]: ");
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        lines << (line.startsWith(stamp) ? line.mid(stamp.size()) : line);
    return lines;
}

}  // namespace zv::test
