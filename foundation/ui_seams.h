#pragma once

// Seams through which logic code shows messages, asks questions, asks for a password or a line
// of text, lets the user pick a string, drives a progress window, beeps, and reports errors — without knowing about
// widgets. Each seam has a headless default (the default answer and a line in the error log)
// until the start-up code installs the real dialogs; tests install the scripted doubles of
// tests/support/scripted_seams.h.
//
// Thread rule: the dialog, input-box, pick-a-string and progress seams run on the main thread
// only. Beep, WriteErrorLog, WriteErrorLogFmt, WriteStartLog, ShowErrorMessage with deferred = true
// and InputPassword (which asks nobody off the main thread) may run on any thread.

#include <functional>
#include <memory>
#include <optional>

#include <QString>
#include <QStringList>

#include "foundation/enum_set.h"
#include "foundation/res_text.h"
#include "foundation/text_helpers.h"

class QWidget;

namespace zv {

// True on the thread of the application object, where the dialog seams run; false on every
// other thread and while there is no application object.
bool IsMainThread();

// ---------------------------------------------------------------- waiting for the user

// Called on the main thread right before a dialog, question, password or input box or list
// choice waits for the user, also when the headless default answers: work that holds something
// others wait for (the import's open batch transaction) lets go of it first.
using BeforeUserWaitHandler = std::function<void()>;

// Installs the handler and returns the previous one; an empty handler calls nothing.
BeforeUserWaitHandler InstallBeforeUserWait(BeforeUserWaitHandler handler);

// Calls the installed handler; nothing off the main thread. What the handler raises passes on
// to the caller of the dialog, which then does not show.
void NotifyBeforeUserWait();

// ---------------------------------------------------------------- work done ahead on a worker

// While it lives, the error-log lines its thread writes to the error log (not those to a named
// file) are kept here instead of written, and a question that would ask the user on the main
// thread (a password) marks the work as abandoned. For work done ahead on a worker whose result
// the main thread takes later: it writes the kept lines then, or does the work again itself when
// the work was abandoned. Scopes do not nest; a thread has at most one.
class TWorkAheadScope {
public:
    TWorkAheadScope();
    ~TWorkAheadScope();
    TWorkAheadScope(const TWorkAheadScope&) = delete;
    TWorkAheadScope& operator=(const TWorkAheadScope&) = delete;

    const QStringList& LogLines() const { return m_logLines; }
    void KeepLogLine(const QString& text) { m_logLines << text; }
    // Marks the work as one that only the main thread can do as it should.
    void Abandon() { m_abandoned = true; }
    bool Abandoned() const { return m_abandoned; }

    // The scope of the current thread, or null.
    static TWorkAheadScope* Current();

private:
    QStringList m_logLines;
    bool m_abandoned = false;
};

// ---------------------------------------------------------------- message dialogs

// Kind of a message; decides the window caption and the icon.
enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons, in the order in which a dialog shows them.
enum class TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose };
using TMsgDlgButtons = EnumSet<TMsgDlgBtn>;

// Modal results of the dialogs. The help button's -1 keeps a dialog open and is never a result.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrAbort = 3;
inline constexpr int mrRetry = 4;
inline constexpr int mrIgnore = 5;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;
inline constexpr int mrClose = 8;
inline constexpr int mrAll = 12;
inline constexpr int mrNoToAll = 13;
inline constexpr int mrYesToAll = 14;
inline constexpr int mrHelp = -1;

// The modal result a button closes its dialog with (mbHelp: mrHelp).
int ModalResultOf(TMsgDlgBtn button);

// Everything a task message dialog shows. Empty texts are left out of the dialog.
struct TaskDialogRequest {
    QWidget* owner = nullptr;          // null: the active window
    QString title;                     // main instruction
    QString text;                      // content; may hold <a href="..."> links
    QString expandedText;              // shown by the expand button
    QString footerText;
    TMsgDlgType type = TMsgDlgType::mtInformation;
    TMsgDlgButtons buttons{TMsgDlgBtn::mbOK};
    QStringList customCaptions;        // the k-th caption for the k-th button shown
    TMsgDlgBtn defaultButton = TMsgDlgBtn::mbOK;
    int helpContext = 0;               // 0: none
    QString expandButtonCaption;       // empty: the standard caption
    // A message the user can switch off: its name (empty for an ordinary dialog), whether the
    // choice outlives the run, and the text of the "don't show again" box.
    QString dialogName;
    bool persistent = false;
    QString verificationText;
};

// What the user did.
struct TaskDialogAnswer {
    int modalResult = mrNone;
    bool verificationChecked = false;  // the "don't show again" box was ticked
};

using TaskDialogHandler = std::function<TaskDialogAnswer(const TaskDialogRequest&)>;

// The result the headless default gives: the default button's result when the set holds it,
// else the first button's (help aside), else mrCancel.
int DefaultModalResult(const TaskDialogRequest& request);

// Shows a task message dialog through the installed handler and returns the full answer.
TaskDialogAnswer ShowTaskDialog(const TaskDialogRequest& request);

// Shows a message; returns the modal result of the button pressed (2 for Esc where allowed).
int ShowTaskMessageDlg(QWidget* owner, const QString& title, const QString& text, const QString& expandedText,
                       const QString& footerText, TMsgDlgType type, TMsgDlgButtons buttons,
                       const QStringList& customCaptions, TMsgDlgBtn defaultButton, int helpContext,
                       const QString& expandButtonCaption = {});

// ShowTaskMessageDlg with text only (no title, expanded text, footer or custom captions).
int MessageDlgText(QWidget* owner, const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                   int helpContext = 0, TMsgDlgBtn defaultButton = TMsgDlgBtn::mbOK);

// ShowTaskMessageDlg with title and text.
int MessageDlgTitled(QWidget* owner, const QString& title, const QString& text, TMsgDlgType type,
                     TMsgDlgButtons buttons, int helpContext = 0, TMsgDlgBtn defaultButton = TMsgDlgBtn::mbOK);

// ShowTaskMessageDlg with every text but the custom captions; note the default button comes
// before the help context here.
int MessageDlgFull(QWidget* owner, const QString& title, const QString& text, const QString& expandedText,
                   const QString& footerText, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                   int helpContext, const QString& expandButtonCaption = {});

// Installs the dialog handler and returns the previous one; an empty handler restores the
// headless default.
TaskDialogHandler InstallTaskDialogHandler(TaskDialogHandler handler);

// ---------------------------------------------------------------- password input

// Returns the password entered, or an empty text when the user cancelled.
using PasswordHandler = std::function<QString(const QString& caption, const QString& prompt)>;

// Asks for a password (window caption, prompt above the field). Empty: cancelled. The password
// is never logged. Any thread: off the main thread nobody is asked, and the answer is that of the
// headless default.
QString InputPassword(const QString& caption, const QString& prompt);

// Installs the password handler, returns the previous one; empty restores the headless default
// (answers empty, as cancelled).
PasswordHandler InstallPasswordHandler(PasswordHandler handler);

// ---------------------------------------------------------------- input box

// Offers a text for editing: returns the edited text, or nothing when the user cancelled.
using InputBoxHandler =
    std::function<std::optional<QString>(const QString& caption, const QString& prompt, const QString& text)>;

// Asks for one line of text (window caption, prompt above the field, the field starting with
// `value`). True with `value` replaced when the user confirmed; false with `value` unchanged when
// cancelled.
bool InputQuery(const QString& caption, const QString& prompt, QString& value);

// InputQuery that returns the edited text, or the start text when cancelled.
QString InputBox(const QString& caption, const QString& prompt, const QString& text);

// Installs the input-box handler, returns the previous one; empty restores the headless default
// (cancelled, so the text stays as it was, and a line in the error log).
InputBoxHandler InstallInputBoxHandler(InputBoxHandler handler);

// ---------------------------------------------------------------- pick a string

struct SelectStringRequest {
    enum class Mode {
        Text,    // choose a text (one or several, optionally typed freely); answer in `selection`
        Index,   // choose one item; answer in `index`
        Search,  // like Index, captioned "Suchergebnis" with a search button
    };
    Mode mode = Mode::Text;
    QStringList strings;
    QString title;
    QString preselected;         // Text mode: item to preselect, compared without case
    bool allowFreeEdit = false;  // Text mode: show the free-text field
    bool multiSelect = false;    // Text mode: allow several items
};

struct SelectStringAnswer {
    bool ok = false;    // closed with OK
    // Text mode, whichever button closed the dialog: the chosen item; with multiSelect the chosen
    // items in list order separated by "\n" (the free text last), trimmed.
    QString selection;
    int index = -1;     // Index and Search mode: the chosen item's index, -1 for none or cancel
    // Text mode, whichever button closed the dialog: the positions in `strings` of the chosen
    // items, in the order of `selection` (the free text has none).
    QList<int> positions;
};

using SelectStringHandler = std::function<SelectStringAnswer(const SelectStringRequest&)>;

// Lets the user choose from `strings`; `selStr` is the preselection on entry and the choice on
// return (also when cancelled). Returns true when closed with OK.
bool SelectStringFromList(const QStringList& strings, const QString& title, QString& selStr, bool allowFreeEdit,
                          bool multiSelect);

// Lets the user choose several items; `positions` gets the positions in `strings` of the chosen
// items, in the order the list shows them (also when cancelled). Returns true when closed with OK.
bool SelectPositionsFromList(const QStringList& strings, const QString& title, QList<int>& positions);

// The same with the lines of a text file as choices (none when the file does not exist).
bool SelectStringFromList(const QString& listFileName, const QString& title, QString& selStr,
                          bool allowFreeEdit, bool multiSelect);

// Lets the user choose one item; returns its index, or -1 for none or cancel.
int SelectStringFromList(const QStringList& strings, const QString& title);

// Lets the user choose one search result; returns its index, or -1.
int SelectStringForSearch(const QStringList& strings);

// Installs the pick-a-string handler, returns the previous one; empty restores the headless
// default (cancel: the preselected item as it stands in the list, else empty; index -1).
SelectStringHandler InstallSelectStringHandler(SelectStringHandler handler);

// ---------------------------------------------------------------- progress

ZV_RESTEXT(rsProgressCount, "%0:d von %1:d");

// A progress window driven from the main thread between the steps of a long operation. Setting
// the position lets the window process pending events, so its cancel button works; the
// operation polls CheckUserCancel and stops when it returns true.
class IProgressWindow {
public:
    virtual ~IProgressWindow() = default;

    virtual int Maximum() const = 0;
    virtual void SetMaximum(int maximum) = 0;
    virtual int Position() const = 0;
    virtual void SetPosition(int position) = 0;
    // Position += by.
    void Step(int by = 1) { SetPosition(Position() + by); }

    // Normal bar with position and maximum.
    virtual void SetNormalProgress(int position, int maximum) = 0;
    // Busy bar without a measurable position.
    virtual void SetMarqueeProgress() = 0;
    // Text above / below the bar (made visible).
    virtual void SetLabelTop(const QString& text) = 0;
    virtual void SetLabelBottom(const QString& text) = 0;
    // A file name below the bar, shortened to fit.
    virtual void SetLabelBottomMinimize(const QString& fileName) = 0;
    virtual QString LabelTop() const = 0;
    virtual QString LabelBottom() const = 0;
    // The window's title; empty keeps the standard one.
    virtual void SetCaption(const QString& text) = 0;
    virtual QString Caption() const = 0;
    virtual void Show() = 0;
    // Moves the window dx pixels to the right and dy pixels down.
    virtual void MoveBy(int dx, int dy) = 0;
    // The window's height with its frame, in pixels.
    virtual int Height() const = 0;
    // Hides the window and empties its labels; it may be shown again.
    virtual void Close() = 0;
    // Processes pending events, then tells whether the user confirmed cancelling.
    virtual bool CheckUserCancel() = 0;
    // Enables or disables the cancel button, when the window has one; a window without the
    // means to do so ignores it.
    virtual void SetCancelEnabled(bool enabled) { (void)enabled; }

    // Progress of the ZIP routines: the bottom text becomes "<percent>%"; returns true (abort)
    // when the user cancelled.
    bool OnAbArchiveProgressEvent(int percent);
};

// The headless progress window: keeps its state, shows nothing and never reports a cancel.
// Real windows and test doubles may build on it.
class BasicProgressWindow : public IProgressWindow {
public:
    int Maximum() const override { return m_maximum; }
    void SetMaximum(int maximum) override { m_maximum = maximum; }
    int Position() const override { return m_position; }
    void SetPosition(int position) override { m_position = position; }
    void SetNormalProgress(int position, int maximum) override;
    void SetMarqueeProgress() override;
    void SetLabelTop(const QString& text) override { m_labelTop = text; }
    void SetLabelBottom(const QString& text) override { m_labelBottom = text; }
    void SetLabelBottomMinimize(const QString& fileName) override { m_labelBottom = fileName; }
    QString LabelTop() const override { return m_labelTop; }
    QString LabelBottom() const override { return m_labelBottom; }
    void SetCaption(const QString& text) override { m_caption = text; }
    QString Caption() const override { return m_caption; }
    void Show() override { m_visible = true; }
    // Nothing shows, so nothing moves; the height is 0.
    void MoveBy(int, int) override {}
    int Height() const override { return 0; }
    void Close() override;
    bool CheckUserCancel() override { return false; }
    void SetCancelEnabled(bool enabled) override { m_cancelEnabled = enabled; }

    bool IsVisible() const { return m_visible; }
    bool IsMarquee() const { return m_marquee; }
    bool CancelButtonVisible() const { return m_cancelButton; }
    void SetCancelButtonVisible(bool visible) { m_cancelButton = visible; }
    bool CancelEnabled() const { return m_cancelEnabled; }

private:
    int m_maximum = 100;
    int m_position = 0;
    bool m_marquee = false;
    bool m_visible = false;
    bool m_cancelButton = false;
    bool m_cancelEnabled = true;
    QString m_labelTop;
    QString m_labelBottom;
    QString m_caption;
};

struct ProgressWindowRequest {
    QString topText;
    QString bottomText;
    int maximum = 100;
    bool showCancelButton = false;
    bool showNow = true;
    QWidget* popupParent = nullptr;
};

using ProgressWindowFactory = std::function<std::unique_ptr<IProgressWindow>(const ProgressWindowRequest&)>;

// Makes a progress window: maximum set, each label shown only when its text is not empty, the
// cancel button as asked, shown at once when asked. The caller owns it.
std::unique_ptr<IProgressWindow> CreateProgressWindow(const QString& topText, const QString& bottomText,
                                                      int maximum, bool showCancelButton, bool showNow,
                                                      QWidget* popupParent = nullptr);

// Nothing for no window; otherwise sets the position, replaces the top text when not empty, and
// the bottom text with "<position> von <maximum>" when showCount, else when not empty.
void UpdateFormProgress(IProgressWindow* window, int position, bool showCount, const QString& topText = {},
                        const QString& bottomText = {});

// Installs the progress-window factory, returns the previous one; empty restores the headless
// default (a window that only keeps its state and never reports a cancel).
ProgressWindowFactory InstallProgressWindowFactory(ProgressWindowFactory factory);

// ---------------------------------------------------------------- error log and error routine

// The warning sound, through the installed beep handler; without one the system's sound, which
// sounds only on the main thread and with a window system. May be called on any thread.
void Beep();

// Sounds the warning; called on whichever thread beeps.
using BeepHandler = std::function<void()>;

// Installs the beep handler and returns the previous one; an empty handler restores the default.
BeepHandler InstallBeepHandler(BeepHandler handler);

// Appends "<stamp>: <text>" and CR LF to `fileName`, or to the error log when it is empty
// (nothing when there is no error log yet). A new file is UTF-8 with byte-order mark; an existing
// one is appended in the encoding its byte-order mark announces (none: Windows-1252). Appends
// from several threads or processes never interleave. Never fails: a failure only beeps.
void WriteErrorLog(const QString& text, const QString& fileName = {});

// SafeFormat of pattern and args to the error log.
void WriteErrorLogFmt(const QString& pattern, const FormatArgs& args);

// Appends a start-up trace line to the command line's "/startlog=" file; nothing without it.
void WriteStartLog(const QString& text);

// The central error routine. Always writes the text to the error log (continuation lines
// indented by four blanks). With "/WriteErrorsToFile=" on the command line it writes the text
// there, or to the system log for "EventLog", and shows nothing. Otherwise, when deferred or
// called off the main thread, it hands the text, led by "{icon:n}" and "{title:...}" markers, to the deferred-message
// receiver on the main thread. Otherwise (main thread) it shows the message dialog with the
// administrator's extra text as footer and OK, plus Help when helpContext is 1 or more.
void ShowErrorMessage(const QString& text, const QString& title = {}, int helpContext = 0, bool deferred = false,
                      TMsgDlgType type = TMsgDlgType::mtError);

// SafeFormat of pattern and args, then ShowErrorMessage.
void ShowErrorMessageFmt(const QString& pattern, const FormatArgs& args, const QString& title = {},
                         int helpContext = 0, bool deferred = false, TMsgDlgType type = TMsgDlgType::mtError);

// The marked text ShowErrorMessage hands to the receiver: "{icon:2}" for a warning, "{icon:1}"
// for information and confirmation, none for error and custom; then "{title:<title>}" when the
// title is not empty; then the text.
QString DeferredMessageText(const QString& text, const QString& title, TMsgDlgType type);

// Receives deferred messages on the main thread (the main window shows them as a balloon).
using DeferredMessageReceiver = std::function<void(const QString& markedText)>;

// Installs the receiver, returns the previous one; empty: deferred messages reach the error log
// only.
DeferredMessageReceiver InstallDeferredMessageReceiver(DeferredMessageReceiver receiver);

// Where the error log lies (the configuration installs it); empty result: no error log yet.
using ErrorLogFileNameProvider = std::function<QString()>;
ErrorLogFileNameProvider InstallErrorLogFileNameProvider(ErrorLogFileNameProvider provider);

// The bracketed stamp that heads each log line; the default is "[<date> <time>]", and the
// configuration installs "[<date> <time> <user> an <computer>, ZE <version>]" at start-up.
using LogStampProvider = std::function<QString()>;
LogStampProvider InstallLogStampProvider(LogStampProvider provider);

// The administrator's extra error text shown as footer of error dialogs (the configuration
// installs it); the default gives empty.
using ErrorFooterProvider = std::function<QString()>;
ErrorFooterProvider InstallErrorFooterProvider(ErrorFooterProvider provider);

// The administrator's extra error text from the installed provider (empty without one).
QString ErrorFooterText();

}  // namespace zv
