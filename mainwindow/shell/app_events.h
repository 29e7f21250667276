#pragma once

// The application-wide handlers of the main window: the event filter that stands for the
// message hook (posted TZeAppEvents, hiding the hint popup on input, the wheel for the control
// under the pointer, application command keys, released keys of the grids, the status tips),
// the idle timer and the table of application commands. It installs the window as the
// handler of what leaves an event handler (InstallApplicationExceptionHandler).
//
// Thread rule: main thread only.

#include <exception>

#include <QList>
#include <QObject>
#include <QString>

class QAbstractItemView;
class QTimer;
class QWidget;

namespace zv {

class TZeAppEvent;

// What the handlers need of the main window that owns them.
class IMainAppEventsOwner {
public:
    virtual QWidget* AppEventsWindow() = 0;
    virtual QWidget* AppEventsProgressBar() = 0;
    // The grids that take the grid keys and the wheel in steps: the document and contact grids.
    virtual QList<QAbstractItemView*> AppEventsGrids() = 0;
    virtual bool HandleAppEvent(const TZeAppEvent& event) = 0;
    virtual bool AppCommand(int qtKey) = 0;
    virtual void ApplicationException(const std::exception& e) = 0;
    virtual void ApplicationIdle() = 0;
    virtual void AppOnActivate() = 0;
    virtual void ApplicationHint() = 0;
    virtual void SetWindowsEndSession(bool on) = 0;
    virtual void HideHintPopupOnInput() = 0;
    virtual void ThreadProgressBarMouseEnter() = 0;
    virtual void KeyUpExtended(QObject* sender, int key, Qt::KeyboardModifiers modifiers) = 0;
    virtual void KeyUpExtendedTvEdit(QAbstractItemView* view, int key, Qt::KeyboardModifiers modifiers) = 0;

protected:
    ~IMainAppEventsOwner() = default;
};

// One application command: a Qt key (or Qt::Key_Back / Key_Forward for the mouse's back and
// forward buttons) and the actions it runs in order, each only when it is enabled. A row
// without actions runs the refresh key (F5) of the window's focused control.
struct TAppCommandDef {
    int qtKey;
    const char* first;
    const char* second;
};

// The row of a key; null when the key is no application command (Qt::Key_Print among them).
const TAppCommandDef* AppCommandOf(int qtKey);

// Which part of a grid a widget is.
enum class TGridPart { None, View, ViewArea, CellEditor };
struct TGridHit {
    QAbstractItemView* grid = nullptr;
    TGridPart part = TGridPart::None;
};
// Where `object` lies in one of `grids`: the grid itself, its view area, or a cell editor (a
// widget inside the view area); part None (and no grid) anywhere else.
TGridHit GridPartOf(const QObject* object, const QList<QAbstractItemView*>& grids);

// The number of scroll steps of a wheel delta (|delta| div 40).
int WheelScrollSteps(int delta);

// The text of an error-log line for what left an event handler: CR LF as a blank, and
// " (on exit <step>)" while the program shuts down (exitStep > 0).
QString ApplicationExceptionLogText(const QString& message, int exitStep);

// The application's current hint: the status tip of the control under the pointer, as last
// announced.
QString ApplicationHintText();

// True once the application quits (its loop ended or it is being destroyed).
bool ApplicationTerminating();

// The main window's application-wide handlers, owned by the window. While it lives it filters
// every event of the application and runs the window's idle work on a timer.
class TMainAppEvents : public QObject {
    Q_OBJECT
public:
    explicit TMainAppEvents(IMainAppEventsOwner& window);
    ~TMainAppEvents() override;

    // Lets activation and status tips reach the window's handlers.
    void SetActivateAndHintHandlers(bool on) { m_activateAndHint = on; }

    // The interval of the idle work in ms.
    static constexpr int kIdleInterval = 250;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool wheel(QObject* watched, QEvent* event);
    bool keyReleased(QObject* watched, QEvent* event);

    IMainAppEventsOwner& m_window;
    QTimer* m_idleTimer;
    bool m_activateAndHint = false;
    bool m_inWheel = false;
};

}  // namespace zv
