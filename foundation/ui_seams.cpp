/*
 * Routes every request to the user (message dialogs, passwords, input boxes, string pickers,
 * progress windows, beeps) and the error log through replaceable handlers kept in one
 * mutex-guarded table. The convenience functions fill a request and pass it to one central call
 * per kind, which runs the installed handler or, with an empty slot, falls back to an answer or
 * object that needs no window. Headless answers to dialogs are written to the error log, so an
 * unattended run leaves a trace. ShowErrorMessage ties the parts together: it logs first, then
 * redirects, queues for the main thread or opens a dialog. Log lines written inside a
 * TWorkAheadScope are handed to that scope instead of the error log file.
 */
#include "foundation/ui_seams.h"

#include <sys/file.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include <QApplication>
#include <QFile>
#include <QMetaObject>
#include <QThread>

#include "foundation/settings/cfg_params.h"
#include "foundation/date_text.h"
#include "foundation/files/text_encoding.h"

namespace zv {

namespace {

// The numbers before the colons pick the argument: 0 is the modal result, 1 the message text.
// headlessTaskDialog must pass its arguments in that order.
ZV_RESTEXT(rsHeadlessDialog, "Meldung ohne Dialog beantwortet mit %0:d: %1:s");
ZV_RESTEXT(rsHeadlessPassword, "Passwortabfrage ohne Dialog abgebrochen: %s");
ZV_RESTEXT(rsHeadlessInput, "Eingabe ohne Dialog abgebrochen: %s");
ZV_RESTEXT(rsHeadlessSelect, "Auswahl ohne Dialog abgebrochen: %s");
ZV_RESTEXT(rsRedirectFailed, "Parameter \"/WriteErrorsToFile\" fehlgeschlagen für Meldung:");
ZV_RESTEXT(rsSearchResult, "Suchergebnis");

// Every installed handler sits behind one mutex; callers copy the handler out and call the copy,
// so a handler may itself call into the seams.
std::mutex& seamMutex()
{
    static std::mutex m;
    return m;
}

// One slot per replaceable behaviour. An empty slot is a normal state that selects the fallback at
// the place of use, so installing an empty handler restores that fallback.
struct Seams {
    TaskDialogHandler taskDialog;
    PasswordHandler password;
    InputBoxHandler inputBox;
    SelectStringHandler selectString;
    ProgressWindowFactory progress;
    DeferredMessageReceiver deferred;
    ErrorLogFileNameProvider errorLogName;
    LogStampProvider stamp;
    ErrorFooterProvider footer;
    BeepHandler beep;
    BeforeUserWaitHandler beforeUserWait;
};

// Built on first use, so a handler can be installed even while other static objects are still
// being constructed. Call it only with seamMutex() held; exchangeSeam and currentSeam do so.
Seams& seams()
{
    static Seams s;
    return s;
}

// Shared body of the Install functions: the member pointer selects the slot and the old handler is
// returned, so that a caller can put it back later. As the old handler leaves by return value,
// what it captured is not destroyed under the lock.
template <typename F>
F exchangeSeam(F Seams::*slot, F value)
{
    std::lock_guard lock(seamMutex());
    F previous = std::move(seams().*slot);
    seams().*slot = std::move(value);
    return previous;
}

template <typename F>
F currentSeam(F Seams::*slot)
{
    // The returned copy is made before the guard is released, so a concurrent exchangeSeam cannot
    // replace the handler halfway through the copy.
    std::lock_guard lock(seamMutex());
    return seams().*slot;
}

QString logStamp()
{
    const LogStampProvider provider = currentSeam(&Seams::stamp);
    // Until the configuration installs the full stamp with user and computer, a plain one.
    return provider ? provider() : u'[' + DateTimeToText(QDateTime::currentDateTime()) + u']';
}

// One lock for every log append of the process, so that lines never interleave.
std::mutex& logMutex()
{
    static std::mutex m;
    return m;
}

// Holds an exclusive advisory lock on an open file until destroyed, so that appends of other
// processes (another instance on the same common files folder) wait for ours.
class FileLock {
public:
    // A negative descriptor, or a lock that cannot be had, leaves locked() false; the caller has
    // to check it before writing.
    explicit FileLock(int fd) : m_fd(fd), m_locked(fd >= 0 && lockRetrying(fd)) {}
    ~FileLock()
    {
        if (m_locked)
            flock(m_fd, LOCK_UN);
    }
    // A copy would unlock the same descriptor a second time, and the first of the two to be
    // destroyed would end the protection early.
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool locked() const { return m_locked; }

private:
    // Blocks until the lock is free. A signal can interrupt the wait with EINTR, which is no
    // failure, so the call is repeated; any other error ends the loop and yields false.
    static bool lockRetrying(int fd)
    {
        int rc;
        do
            rc = flock(fd, LOCK_EX);
        while (rc != 0 && errno == EINTR);
        return rc == 0;
    }
    int m_fd;
    bool m_locked;
};

// Appends one stamped line; false when the file could not be written. A file that is empty
// once locked is new: it starts with the UTF-8 byte-order mark.
bool appendLogLine(const QString& fileName, const QString& text)
{
    // The stamp is fetched before logMutex is taken, because an installed stamp provider is
    // foreign code: if it wrote to the log itself while the mutex was held, the thread would block
    // on itself.
    const QString line = logStamp() + QStringLiteral(": ") + text + QStringLiteral("\r\n");
    std::lock_guard lock(logMutex());
    QFile file(fileName);
    // ReadWrite creates a missing file and keeps the content of an existing one, and it allows the
    // byte-order mark to be read back. WriteOnly alone would truncate the log.
    if (!file.open(QIODevice::ReadWrite))
        return false;
    // Declared after the QFile, so it is destroyed first and unlocks while the descriptor is still
    // open.
    const FileLock fileLock(file.handle());
    if (!fileLock.locked())
        return false;
    QByteArray bytes;
    // The size is tested only under the lock. Tested earlier, two processes could both find the
    // file empty and both write a byte-order mark.
    if (file.size() == 0) {
        bytes = QByteArray("\xEF\xBB\xBF") + line.toUtf8();
    } else {
        // An existing log is appended in the encoding its mark announces, Windows-1252 without one.
        const QByteArray head = file.read(4);
        bytes = EncodeText(line, EncodingByMark(head).value_or(TTextEncoding::Ansi));
        // Reading the head moved the position to at most 4, so without this seek the new line
        // would overwrite the start of the log.
        if (!file.seek(file.size()))
            return false;
    }
    // The flush must happen here, before the lock is released: QFile buffers writes, and bytes
    // left in the buffer would reach the file only after another process may have appended. A
    // short write counts as failure.
    return file.write(bytes) == bytes.size() && file.flush();
}

QString errorLogFileName()
{
    const ErrorLogFileNameProvider provider = currentSeam(&Seams::errorLogName);
    return provider ? provider() : QString();
}

void writeSystemLog(const QString& text)
{
    // openlog runs once per process, whichever thread logs first. The name is a string literal
    // because syslog may keep the pointer instead of copying the text.
    static std::once_flag opened;
    std::call_once(opened, [] { openlog("Zevara", LOG_PID, LOG_USER); });
    // The text is passed as an argument and not as the format, so a percent sign in a message is
    // printed as it stands.
    syslog(LOG_ERR, "%s", text.toUtf8().constData());
}

// Every line break followed by four blanks, so that continuation lines stand indented.
QString indentContinuationLines(const QString& text)
{
    QString normalised = text;
    // CRLF pairs are reduced first; otherwise the lone CR step would turn each pair into two
    // breaks. "a\r\nb\rc" becomes "a\nb\nc" and finally "a\r\n    b\r\n    c".
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(u'\r', u'\n');
    normalised.replace(QLatin1String("\n"), QLatin1String("\r\n    "));
    return normalised;
}

// Answers as if the default button had been pressed and logs both the answer and the message. An
// empty title is left out together with its " - " separator.
TaskDialogAnswer headlessTaskDialog(const TaskDialogRequest& request)
{
    TaskDialogAnswer answer;
    answer.modalResult = DefaultModalResult(request);
    const QString shown = request.title.isEmpty() ? request.text : request.title + QStringLiteral(" - ") + request.text;
    WriteErrorLogFmt(LoadResString(rsHeadlessDialog), {answer.modalResult, shown});
    return answer;
}

// Stands in for the picker. In Text mode the first entry equal to the preselected text, ignoring
// case, becomes the selection: with {"Rot", "Blau"} and "blau" the answer holds "Blau" and
// position 1. Without a match, and in the other modes, the answer keeps its default values.
SelectStringAnswer headlessSelectString(const SelectStringRequest& request)
{
    WriteErrorLogFmt(LoadResString(rsHeadlessSelect), {request.title});
    SelectStringAnswer answer;
    if (request.mode == SelectStringRequest::Mode::Text) {
        for (int i = 0; i < request.strings.size(); ++i) {
            if (request.strings.at(i).compare(request.preselected, Qt::CaseInsensitive) == 0) {
                // The entry is returned in the list's spelling and trimmed, although the
                // comparison used it untrimmed; an entry with surrounding blanks matches only a
                // preselection that has them too.
                answer.selection = request.strings.at(i).trimmed();
                answer.positions = {i};
                break;
            }
        }
    }
    return answer;
}

// Each thread has its own pointer, so a scope opened on a worker does not divert the log lines of
// other threads.
thread_local TWorkAheadScope* t_workAheadScope = nullptr;

// Every picker function ends here, so the notice before the wait and the choice between handler
// and headless answer are made in one place.
SelectStringAnswer runSelectString(const SelectStringRequest& request)
{
    NotifyBeforeUserWait();
    const SelectStringHandler handler = currentSeam(&Seams::selectString);
    return handler ? handler(request) : headlessSelectString(request);
}

}  // namespace

// False as long as no application object exists. Callers that must tell "no application" from
// "worker thread" test the instance themselves, as InputPassword does.
bool IsMainThread()
{
    const auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

BeforeUserWaitHandler InstallBeforeUserWait(BeforeUserWaitHandler handler)
{
    return exchangeSeam(&Seams::beforeUserWait, std::move(handler));
}

// Called before a request may block on the user. On other threads it does nothing, so the
// installed handler runs on the main thread only.
void NotifyBeforeUserWait()
{
    if (!IsMainThread())
        return;
    if (const BeforeUserWaitHandler handler = currentSeam(&Seams::beforeUserWait))
        handler();
}

// The scope registers itself for the constructing thread and must be destroyed on that same
// thread: elsewhere the destructor would clear another thread's pointer and leave this one
// dangling.
TWorkAheadScope::TWorkAheadScope()
{
    t_workAheadScope = this;
}

TWorkAheadScope::~TWorkAheadScope()
{
    t_workAheadScope = nullptr;
}

TWorkAheadScope* TWorkAheadScope::Current()
{
    return t_workAheadScope;
}

// An installed handler replaces the sound completely and runs on the calling thread. Without one,
// Qt beeps only on the main thread of a QApplication; a process with a plain QCoreApplication
// stays silent.
void Beep()
{
    if (const BeepHandler handler = currentSeam(&Seams::beep)) {
        handler();
        return;
    }
    if (IsMainThread() && qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();
}

BeepHandler InstallBeepHandler(BeepHandler handler)
{
    return exchangeSeam(&Seams::beep, std::move(handler));
}

// ---------------------------------------------------------------- message dialogs

int ModalResultOf(TMsgDlgBtn button)
{
    switch (button) {
    case TMsgDlgBtn::mbYes:
        return mrYes;
    case TMsgDlgBtn::mbNo:
        return mrNo;
    case TMsgDlgBtn::mbOK:
        return mrOk;
    case TMsgDlgBtn::mbCancel:
        return mrCancel;
    case TMsgDlgBtn::mbAbort:
        return mrAbort;
    case TMsgDlgBtn::mbRetry:
        return mrRetry;
    case TMsgDlgBtn::mbIgnore:
        return mrIgnore;
    case TMsgDlgBtn::mbAll:
        return mrAll;
    case TMsgDlgBtn::mbNoToAll:
        return mrNoToAll;
    case TMsgDlgBtn::mbYesToAll:
        return mrYesToAll;
    case TMsgDlgBtn::mbHelp:
        return mrHelp;
    case TMsgDlgBtn::mbClose:
        return mrClose;
    }
    // Reached only by a value outside the cases above, since each of them returns.
    return mrNone;
}

// Picks the answer for a dialog nobody sees: the default button if it is among the offered ones,
// else the first offered button. Help is skipped in both steps because it does not answer the
// question; if nothing else is offered, the result is mrCancel.
int DefaultModalResult(const TaskDialogRequest& request)
{
    if (request.defaultButton != TMsgDlgBtn::mbHelp && request.buttons.contains(request.defaultButton))
        return ModalResultOf(request.defaultButton);
    for (TMsgDlgBtn button : request.buttons) {
        if (button != TMsgDlgBtn::mbHelp)
            return ModalResultOf(button);
    }
    return mrCancel;
}

TaskDialogAnswer ShowTaskDialog(const TaskDialogRequest& request)
{
    NotifyBeforeUserWait();
    const TaskDialogHandler handler = currentSeam(&Seams::taskDialog);
    return handler ? handler(request) : headlessTaskDialog(request);
}

// The message functions below delegate to this one, which packs the parameters into a request and
// reduces the answer to its modal result. Callers that need the rest of the answer use
// ShowTaskDialog.
int ShowTaskMessageDlg(QWidget* owner, const QString& title, const QString& text, const QString& expandedText,
                       const QString& footerText, TMsgDlgType type, TMsgDlgButtons buttons,
                       const QStringList& customCaptions, TMsgDlgBtn defaultButton, int helpContext,
                       const QString& expandButtonCaption)
{
    TaskDialogRequest request;
    request.owner = owner;
    request.title = title;
    request.text = text;
    request.expandedText = expandedText;
    request.footerText = footerText;
    request.type = type;
    request.buttons = buttons;
    request.customCaptions = customCaptions;
    request.defaultButton = defaultButton;
    request.helpContext = helpContext;
    request.expandButtonCaption = expandButtonCaption;
    return ShowTaskDialog(request).modalResult;
}

int MessageDlgText(QWidget* owner, const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext,
                   TMsgDlgBtn defaultButton)
{
    return ShowTaskMessageDlg(owner, {}, text, {}, {}, type, buttons, {}, defaultButton, helpContext);
}

int MessageDlgTitled(QWidget* owner, const QString& title, const QString& text, TMsgDlgType type,
                     TMsgDlgButtons buttons, int helpContext, TMsgDlgBtn defaultButton)
{
    return ShowTaskMessageDlg(owner, title, text, {}, {}, type, buttons, {}, defaultButton, helpContext);
}

int MessageDlgFull(QWidget* owner, const QString& title, const QString& text, const QString& expandedText,
                   const QString& footerText, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                   int helpContext, const QString& expandButtonCaption)
{
    return ShowTaskMessageDlg(owner, title, text, expandedText, footerText, type, buttons, {}, defaultButton,
                              helpContext, expandButtonCaption);
}

TaskDialogHandler InstallTaskDialogHandler(TaskDialogHandler handler)
{
    return exchangeSeam(&Seams::taskDialog, std::move(handler));
}

// ---------------------------------------------------------------- password input

QString InputPassword(const QString& caption, const QString& prompt)
{
    // A worker (unpacking an archive for the OCR task, say) must never open a dialog: it gets
    // the headless answer, so that whatever needs the password is treated as unreadable.
    const bool offMainThread = QCoreApplication::instance() && !IsMainThread();
    // The scope found here is the worker's own, as the pointer is per thread; a worker without a
    // scope just gets the headless answer.
    if (offMainThread) {
        // The main thread would have asked: work done ahead must be done there again.
        if (TWorkAheadScope* scope = TWorkAheadScope::Current())
            scope->Abandon();
    } else {
        NotifyBeforeUserWait();
    }
    // Off the main thread the installed handler is deliberately passed over with an empty one,
    // which leads to the log line and the empty result below. Without an application object the
    // handler is still used.
    const PasswordHandler handler = offMainThread ? PasswordHandler() : currentSeam(&Seams::password);
    if (handler)
        return handler(caption, prompt);
    WriteErrorLogFmt(LoadResString(rsHeadlessPassword), {prompt});
    return {};
}

PasswordHandler InstallPasswordHandler(PasswordHandler handler)
{
    return exchangeSeam(&Seams::password, std::move(handler));
}

// ---------------------------------------------------------------- input box

bool InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    NotifyBeforeUserWait();
    const InputBoxHandler handler = currentSeam(&Seams::inputBox);
    if (!handler) {
        WriteErrorLogFmt(LoadResString(rsHeadlessInput), {prompt});
        return false;
    }
    const std::optional<QString> answer = handler(caption, prompt, value);
    if (!answer)
        return false;
    value = *answer;
    return true;
}

QString InputBox(const QString& caption, const QString& prompt, const QString& text)
{
    QString value = text;
    // The result flag can be dropped here: after a cancel, value still holds the text passed in,
    // and that is what the caller gets back.
    InputQuery(caption, prompt, value);
    return value;
}

InputBoxHandler InstallInputBoxHandler(InputBoxHandler handler)
{
    return exchangeSeam(&Seams::inputBox, std::move(handler));
}

// ---------------------------------------------------------------- pick a string

bool SelectStringFromList(const QStringList& strings, const QString& title, QString& selStr, bool allowFreeEdit,
                          bool multiSelect)
{
    SelectStringRequest request;
    request.mode = SelectStringRequest::Mode::Text;
    request.strings = strings;
    request.title = title;
    request.preselected = selStr;
    request.allowFreeEdit = allowFreeEdit;
    request.multiSelect = multiSelect;
    const SelectStringAnswer answer = runSelectString(request);
    // Assigned whatever answer.ok says. A caller that needs its former text after a false result
    // has to keep a copy.
    selStr = answer.selection;
    return answer.ok;
}

bool SelectPositionsFromList(const QStringList& strings, const QString& title, QList<int>& positions)
{
    SelectStringRequest request;
    request.mode = SelectStringRequest::Mode::Text;
    request.strings = strings;
    request.title = title;
    request.multiSelect = true;
    const SelectStringAnswer answer = runSelectString(request);
    positions = answer.positions;
    return answer.ok;
}

// Reads the choices from a text file, one per line. If the file cannot be opened the list stays
// empty and the picker is asked all the same.
bool SelectStringFromList(const QString& listFileName, const QString& title, QString& selStr, bool allowFreeEdit,
                          bool multiSelect)
{
    QStringList lines;
    QFile file(listFileName);
    if (file.open(QIODevice::ReadOnly)) {
        QString text = DecodeTextFile(file.readAll());
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(u'\r', u'\n');
        // Only the break that ends the last line is dropped, so it adds no empty entry: "a\nb\n"
        // gives two entries, while "a\n\n" gives "a" and an empty one.
        if (text.endsWith(u'\n'))
            text.chop(1);
        // Splitting an empty text would yield a list with one empty entry, not an empty list.
        if (!text.isEmpty())
            lines = text.split(u'\n');
    }
    return SelectStringFromList(lines, title, selStr, allowFreeEdit, multiSelect);
}

int SelectStringFromList(const QStringList& strings, const QString& title)
{
    SelectStringRequest request;
    request.mode = SelectStringRequest::Mode::Index;
    request.strings = strings;
    request.title = title;
    return runSelectString(request).index;
}

int SelectStringForSearch(const QStringList& strings)
{
    SelectStringRequest request;
    request.mode = SelectStringRequest::Mode::Search;
    request.strings = strings;
    request.title = LoadResString(rsSearchResult);
    return runSelectString(request).index;
}

SelectStringHandler InstallSelectStringHandler(SelectStringHandler handler)
{
    return exchangeSeam(&Seams::selectString, std::move(handler));
}

// ---------------------------------------------------------------- progress

bool IProgressWindow::OnAbArchiveProgressEvent(int percent)
{
    SetLabelBottom(QString::number(percent) + u'%');
    return CheckUserCancel();
}

void BasicProgressWindow::SetNormalProgress(int position, int maximum)
{
    m_marquee = false;
    SetMaximum(maximum);
    SetPosition(position);
}

void BasicProgressWindow::SetMarqueeProgress()
{
    // The position restarts at 0 and the maximum becomes 100, so the earlier range is lost;
    // SetNormalProgress has to be given both values again.
    m_marquee = true;
    SetPosition(0);
    SetMaximum(100);
}

// Resets labels, caption and cancel button so that a window shown again does not start with old
// texts. Position, maximum and the marquee flag keep their values.
void BasicProgressWindow::Close()
{
    m_visible = false;
    m_labelTop.clear();
    m_labelBottom.clear();
    m_caption.clear();
    m_cancelButton = false;
}

// An installed factory gets the whole request and must apply all of it, including showNow.
// Otherwise a BasicProgressWindow is set up here, and it is shown last, once its texts are in
// place.
std::unique_ptr<IProgressWindow> CreateProgressWindow(const QString& topText, const QString& bottomText, int maximum,
                                                      bool showCancelButton, bool showNow, QWidget* popupParent)
{
    ProgressWindowRequest request{topText, bottomText, maximum, showCancelButton, showNow, popupParent};
    const ProgressWindowFactory factory = currentSeam(&Seams::progress);
    if (factory)
        return factory(request);
    auto window = std::make_unique<BasicProgressWindow>();
    window->SetMaximum(maximum);
    window->SetLabelTop(topText);
    window->SetLabelBottom(bottomText);
    window->SetCancelButtonVisible(showCancelButton);
    if (showNow)
        window->Show();
    return window;
}

// A null window is allowed, so callers need not check whether progress is displayed. Empty texts
// leave the present labels alone, and with showCount the count takes the bottom label even if
// bottomText is given.
void UpdateFormProgress(IProgressWindow* window, int position, bool showCount, const QString& topText,
                        const QString& bottomText)
{
    if (!window)
        return;
    window->SetPosition(position);
    if (!topText.isEmpty())
        window->SetLabelTop(topText);
    if (showCount)
        window->SetLabelBottom(SafeFormat(LoadResString(rsProgressCount), {position, window->Maximum()}));
    else if (!bottomText.isEmpty())
        window->SetLabelBottom(bottomText);
}

ProgressWindowFactory InstallProgressWindowFactory(ProgressWindowFactory factory)
{
    return exchangeSeam(&Seams::progress, std::move(factory));
}

// ---------------------------------------------------------------- error log and error routine

void WriteErrorLog(const QString& text, const QString& fileName)
{
    // Only lines for the default log are diverted to the scope; a line with an explicit file name
    // is written at once, even during work done ahead.
    if (TWorkAheadScope* scope = t_workAheadScope; scope && fileName.isEmpty()) {
        scope->KeepLogLine(text);
        return;
    }
    const QString target = fileName.isEmpty() ? errorLogFileName() : fileName;
    if (target.isEmpty())
        return;
    // A failed write is signalled by a beep only. Reporting it through ShowErrorMessage would lead
    // straight back to this function.
    if (!appendLogLine(target, text))
        Beep();
}

void WriteErrorLogFmt(const QString& pattern, const FormatArgs& args)
{
    WriteErrorLog(SafeFormat(pattern, args));
}

void WriteStartLog(const QString& text)
{
    const TCfgParams* params = CfgParams();
    // The check for an empty name matters: WriteErrorLog takes an empty name as the default error
    // log, so start messages would end up there.
    if (params && !params->StartLogFile.isEmpty())
        WriteErrorLog(text, params->StartLogFile);
}

// Packs title and kind into the text as leading marks, because the deferred receiver takes a
// single string. The icon is prepended last and so stands first: a warning titled "Import" becomes
// "{icon:2}{title:Import}" plus the text. Errors and custom messages carry no icon mark.
QString DeferredMessageText(const QString& text, const QString& title, TMsgDlgType type)
{
    QString marked = text;
    if (!title.isEmpty())
        marked.prepend(QStringLiteral("{title:") + title + u'}');
    switch (type) {
    case TMsgDlgType::mtWarning:
        marked.prepend(QStringLiteral("{icon:2}"));
        break;
    case TMsgDlgType::mtInformation:
    case TMsgDlgType::mtConfirmation:
        marked.prepend(QStringLiteral("{icon:1}"));
        break;
    case TMsgDlgType::mtError:
    case TMsgDlgType::mtCustom:
        break;
    }
    return marked;
}

// The message is logged before anything else, so it is recorded even if no dialog can follow. A
// configured redirect then takes precedence over both deferring and showing.
void ShowErrorMessage(const QString& text, const QString& title, int helpContext, bool deferred, TMsgDlgType type)
{
    WriteErrorLog(indentContinuationLines(text));

    const TCfgParams* params = CfgParams();
    const QString redirect = params ? params->WriteErrorsToFile : QString();
    if (!redirect.isEmpty()) {
        Beep();
        if (redirect.compare(QLatin1String("EventLog"), Qt::CaseInsensitive) == 0) {
            writeSystemLog(text);
            return;
        }
        // If the redirect file cannot be written, the message goes to the error log again under a
        // heading that names the failed parameter.
        if (!appendLogLine(redirect, text))
            WriteErrorLog(LoadResString(rsRedirectFailed) + QStringLiteral("\r\n") + text);
        return;
    }

    if (deferred || !IsMainThread()) {
        auto* app = QCoreApplication::instance();
        if (!app)
            return;
        const QString marked = DeferredMessageText(text, title, type);
        // Queued even when called on the main thread, so a deferred message arrives only once
        // control is back in the event loop. The text is captured by value because the caller's
        // strings may be gone by then, and the receiver is looked up on delivery, so one installed
        // in the meantime still gets the message.
        QMetaObject::invokeMethod(
            app,
            [marked] {
                const DeferredMessageReceiver receiver = currentSeam(&Seams::deferred);
                if (receiver)
                    receiver(marked);
            },
            Qt::QueuedConnection);
        return;
    }

    // A help button appears only with a usable help context: 0 gives OK alone, 5 gives OK and
    // Help.
    const TMsgDlgButtons buttons = helpContext < 1 ? TMsgDlgButtons{TMsgDlgBtn::mbOK}
                                                   : TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp};
    MessageDlgFull(nullptr, title, text, {}, ErrorFooterText(), type, buttons, TMsgDlgBtn::mbOK, helpContext);
}

void ShowErrorMessageFmt(const QString& pattern, const FormatArgs& args, const QString& title, int helpContext,
                         bool deferred, TMsgDlgType type)
{
    ShowErrorMessage(SafeFormat(pattern, args), title, helpContext, deferred, type);
}

DeferredMessageReceiver InstallDeferredMessageReceiver(DeferredMessageReceiver receiver)
{
    return exchangeSeam(&Seams::deferred, std::move(receiver));
}

ErrorLogFileNameProvider InstallErrorLogFileNameProvider(ErrorLogFileNameProvider provider)
{
    return exchangeSeam(&Seams::errorLogName, std::move(provider));
}

LogStampProvider InstallLogStampProvider(LogStampProvider provider)
{
    return exchangeSeam(&Seams::stamp, std::move(provider));
}

ErrorFooterProvider InstallErrorFooterProvider(ErrorFooterProvider provider)
{
    return exchangeSeam(&Seams::footer, std::move(provider));
}

QString ErrorFooterText()
{
    const ErrorFooterProvider footer = currentSeam(&Seams::footer);
    return footer ? footer() : QString();
}

}  // namespace zv
