#pragma once

#include <QFlags>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;

namespace zv {

// A window of any program: an X11 window id; 0 is none. Window searches, key and mouse input
// and screenshots need an X11 display: under Wayland or without a display they give their
// failure result (0, false, a null image) and the error log gets one line per run.
using TWindowHandle = quint64;

// Modifier keys of SendKeyWithShift.
enum class TShiftStateFlag { Shift = 1, Alt = 2, Ctrl = 4 };
Q_DECLARE_FLAGS(TShiftState, TShiftStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShiftState)

// Virtual key codes of the macro language that have a name here.
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_F1 = 0x70;

// ---------------------------------------------------------------- the program's own windows

// A copy of the whole screen with the mouse cursor drawn at its position less its hot spot;
// a null image when there is no X11 display.
QImage CaptureScreenWithCursor();

// Enables or greys out the window's close button.
void EnableSystemMenuClose(QWidget* window, bool enable);

// Keeps the form (null: the main window) above other windows or not, without moving or
// activating it.
void SetFormStayOnTop(QWidget* form, bool onTop);

// The window's restored (not minimised, not maximised) geometry; false for no window.
bool GetWindowNormalPosition(QWidget* window, QRect& rect);

// True when the window is a scroll area showing its vertical scroll bar.
bool HasVScrollBar(QWidget* window);

// Asks with OK and Cancel; the text is cut to its first 10,000 characters followed by " ...".
// True for OK.
bool ConfirmMessageBox(const QString& caption, const QString& text);

// The text ConfirmMessageBox shows.
QString ConfirmMessageText(const QString& text);

// ---------------------------------------------------------------- programs and processes

// The first visible (or minimised) top-level window, topmost first, whose process runs a
// program file of the same name (without folder, compared without case).
TWindowHandle FindWindowByExeName(const QString& programFile);

// The first top-level window, visible or not, of the process.
TWindowHandle FindWindowByProcessId(qint64 processId);

// The number of top-level windows of the window class (its class or instance name, ASCII
// letters compared without case).
int CountWindowsOfClass(const QString& className);

// The number of processes with a top-level window, visible or not, that run a program file of
// the same name (without folder, compared without case): the instances of that program on this
// desktop. 0 without an X11 display.
int CountProgramInstances(const QString& programFile);

// Restores the window FindWindowByExeName finds when it is minimised, else raises it; false
// when there is no such window.
bool ActivateProgramWindow(const QString& programFile);

// Nothing for an empty name. When ActivateProgramWindow finds no window, the file is opened as
// ShellExecuteShowError's "open" does.
void ActivateOrOpenProgram(const QString& programOrDocument);

// Adds the program file of every running process that can be read (up to 1,024 processes).
// Needs no display.
void ListProcessFiles(QStringList& target);

// True when a running process's program file has the same name (without folder, compared
// without case).
bool IsProgramRunning(const QString& programFile);

// The first descendant window of the process's first top-level window whose class name and
// title equal the texts (both cut to 63 characters, compared exactly); 0 when none does.
TWindowHandle FindChildWindowOfProcess(qint64 processId, const QString& className,
                                       const QString& windowText);

// ---------------------------------------------------------------- keyboard, mouse, sound

// Sends a key press and release of the virtual key to the window, or when none is given to
// FindWindowByExeName of the program file; false when there is no window.
bool PostKeyToWindow(TWindowHandle window, const QString& programFile, int virtualKey);

// Sends each character of the text as the key press and release that types it; true when a
// window was found, also for an empty text.
bool PostKeysToWindow(TWindowHandle window, const QString& programFile, const QString& text);

// Presses and releases one key through the system's keyboard input: a virtual key (low 8
// bits), or the key that types the character with that code, without its modifiers.
void SendKeyStroke(int keyCode, bool isVirtualKey);

// Types the character, pressing the modifier keys the keyboard layout needs for it.
void SendCharStroke(QChar character);

// Presses the modifiers in the order Ctrl, Shift, Alt, presses and releases the key (the
// right-hand or keypad key when extended), then releases the modifiers in the order Alt,
// Shift, Ctrl.
void SendKeyWithShift(int virtualKey, TShiftState modifiers, bool extendedKey);

// A click of the kind letter ("L", "M", "R"; "D" a left double click): with a point (not
// (-1, -1)) sent to the window at that point, "D" always; without a point through the system
// at the cursor position. Any other letter does nothing.
void SendMouseClick(TWindowHandle window, const QString& kind, const QPoint& point);

// Plays a sound file (WAV, FLAC, Ogg) to the end on the ALSA device; true when played, false
// for a missing file or when it cannot be played. Tests pass the device "null".
bool PlaySoundFile(const QString& soundFile, const QString& device = QStringLiteral("default"));

}  // namespace zv
