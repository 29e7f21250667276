#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

// The few X11 calls of the automation routines, kept apart so that no X11 header reaches
// the rest of the program. Main thread only.
namespace zv::x11 {

// Whether an X11 display can be used: not under Wayland, and $DISPLAY opens. The connection
// is kept and reopened when $DISPLAY changes. The first failure of a run writes one
// error-log line.
bool Available();

// Whether the named X11 display opens (tried and closed again at once; nothing is kept or
// logged). For deciding, before any application object exists, whether a window can be shown.
bool DisplayOpens(const QByteArray& name);

// Top-level client windows, topmost first (the window manager's stacking list, else the
// root window's children).
QList<quint64> TopLevelWindows();

// Mapped and viewable, or minimised by the window manager.
bool IsShown(quint64 window);
bool IsMinimised(quint64 window);

// _NET_WM_PID of the window; 0 when it has none.
qint64 ProcessOf(quint64 window);

// WM_CLASS as (instance name, class name); empty when it has none.
QStringList ClassOf(quint64 window);

// _NET_WM_NAME, else WM_NAME.
QString TitleOf(quint64 window);

// Every descendant window, depth first, topmost child first.
QList<quint64> Descendants(quint64 window);

// Whether the window still exists.
bool Exists(quint64 window);

// Maps a minimised window again, raises it and asks the window manager to activate it.
void Activate(quint64 window);

// Asks the window manager to take back the window's demand for attention (its flashing
// task-bar entry).
void ClearDemandsAttention(quint64 window);

// Sends a key press and release of the key symbol to the window (as an event, not through
// the keyboard); false when the keyboard has no key for it.
bool SendKey(quint64 window, quint32 keysym);

// Presses or releases the key of the key symbol through the keyboard input, without
// modifiers.
void FakeKey(quint32 keysym, bool press);

// Types the character through the keyboard input with the modifiers it needs.
void TypeCharacter(QChar character);

// Sends button press and release events to the window at the point, clicks times.
void SendButton(quint64 window, int button, const QPoint& point, int clicks);

// Presses and releases a mouse button through the system at the cursor position.
void FakeButton(int button);

// The whole screen with the cursor drawn in; a null image on failure.
QImage CaptureScreen();

}  // namespace zv::x11
