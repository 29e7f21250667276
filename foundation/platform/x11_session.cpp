#include "foundation/platform/x11_session.h"

#include <algorithm>
#include <atomic>

#include <QPainter>

#include "foundation/res_text.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

// X11 last: its macros (None, Bool, Status, ...) must not reach the headers above.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
extern "C" {
#include <xdo.h>
}

namespace zv::x11 {

ZV_RESTEXT(rsNoX11, "Fenster- und Eingabefunktionen sind nicht verfügbar: %s.");
ZV_RESTEXT(rsNoX11Wayland, "Wayland-Sitzung ohne X11-Zugriff");
ZV_RESTEXT(rsNoX11Display, "keine X11-Anzeige");

namespace {

struct Connection {
    QByteArray name;
    Display* display = nullptr;
    xdo_t* xdo = nullptr;
};

Connection& connection()
{
    static Connection instance;
    return instance;
}

// A window that vanished between two calls must not end the program.
int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

void logUnavailableOnce(const ResText& reason)
{
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true))
        WriteErrorLog(SafeFormat(LoadResString(rsNoX11), {LoadResString(reason)}));
}

Display* display()
{
    return connection().display;
}

Window rootWindow()
{
    return DefaultRootWindow(display());
}

Atom atom(const char* name)
{
    return XInternAtom(display(), name, False);
}

// The items of a window property of 32-bit format (windows, cardinals, atoms).
QList<unsigned long> longProperty(Window window, const char* name, Atom type)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    QList<unsigned long> values;
    if (XGetWindowProperty(display(), window, atom(name), 0, 65536, False, type, &actualType,
                           &format, &count, &remaining, &data) == Success
        && data && format == 32) {
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        values.reserve(qsizetype(count));
        for (unsigned long i = 0; i < count; ++i)
            values.append(items[i]);
    }
    if (data)
        XFree(data);
    return values;
}

QList<quint64> childrenTopmostFirst(Window window)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    QList<quint64> result;
    if (XQueryTree(display(), window, &root, &parent, &children, &count) && children) {
        for (unsigned int i = count; i > 0; --i)
            result.append(children[i - 1]);
    }
    if (children)
        XFree(children);
    return result;
}

KeyCode keycodeOf(quint32 keysym)
{
    return XKeysymToKeycode(display(), KeySym(keysym));
}

}  // namespace

bool Available()
{
    if (qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        logUnavailableOnce(rsNoX11Wayland);
        return false;
    }
    const QByteArray name = qgetenv("DISPLAY");
    Connection& c = connection();
    if (c.display && c.name == name)
        return true;
    if (c.xdo)
        xdo_free(c.xdo);
    if (c.display)
        XCloseDisplay(c.display);
    c = Connection{};
    if (name.isEmpty() || !(c.display = XOpenDisplay(name.constData()))) {
        logUnavailableOnce(rsNoX11Display);
        return false;
    }
    c.name = name;
    XSetErrorHandler(ignoreErrors);
    c.xdo = xdo_new_with_opened_display(c.display, name.constData(), 0);
    if (c.xdo)
        c.xdo->quiet = 1;
    return true;
}

bool DisplayOpens(const QByteArray& name)
{
    if (name.isEmpty())
        return false;
    Display* opened = XOpenDisplay(name.constData());
    if (!opened)
        return false;
    XCloseDisplay(opened);
    return true;
}

QList<quint64> TopLevelWindows()
{
    const QList<unsigned long> stacking =
        longProperty(rootWindow(), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    if (stacking.isEmpty())
        return childrenTopmostFirst(rootWindow());
    QList<quint64> result;
    for (auto it = stacking.crbegin(); it != stacking.crend(); ++it)
        result.append(*it);
    return result;
}

bool IsMinimised(quint64 window)
{
    const Atom wmState = atom("WM_STATE");
    const QList<unsigned long> state = longProperty(Window(window), "WM_STATE", wmState);
    if (!state.isEmpty() && state.first() == IconicState)
        return true;
    return longProperty(Window(window), "_NET_WM_STATE", XA_ATOM).contains(atom("_NET_WM_STATE_HIDDEN"));
}

bool IsShown(quint64 window)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display(), Window(window), &attributes))
        return false;
    return attributes.map_state == IsViewable || IsMinimised(window);
}

qint64 ProcessOf(quint64 window)
{
    const QList<unsigned long> pid = longProperty(Window(window), "_NET_WM_PID", XA_CARDINAL);
    return pid.isEmpty() ? 0 : qint64(pid.first());
}

QStringList ClassOf(quint64 window)
{
    XClassHint hint{};
    if (!XGetClassHint(display(), Window(window), &hint))
        return {};
    const QStringList names{QString::fromLocal8Bit(hint.res_name), QString::fromLocal8Bit(hint.res_class)};
    XFree(hint.res_name);
    XFree(hint.res_class);
    return names;
}

QString TitleOf(quint64 window)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    QString title;
    if (XGetWindowProperty(display(), Window(window), atom("_NET_WM_NAME"), 0, 65536, False,
                           atom("UTF8_STRING"), &actualType, &format, &count, &remaining, &data)
            == Success
        && data && format == 8)
        title = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(count));
    if (data)
        XFree(data);
    if (!title.isEmpty())
        return title;
    char* name = nullptr;
    if (XFetchName(display(), Window(window), &name) && name) {
        title = QString::fromLocal8Bit(name);
        XFree(name);
    }
    return title;
}

QList<quint64> Descendants(quint64 window)
{
    QList<quint64> result;
    for (const quint64 child : childrenTopmostFirst(Window(window))) {
        result.append(child);
        result.append(Descendants(child));
    }
    return result;
}

bool Exists(quint64 window)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display(), Window(window), &attributes) != 0;
}

void Activate(quint64 window)
{
    if (IsMinimised(window))
        XMapRaised(display(), Window(window));
    else
        XRaiseWindow(display(), Window(window));
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(window);
    event.xclient.message_type = atom("_NET_ACTIVE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // a request of an application
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display(), rootWindow(), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XFlush(display());
}

void ClearDemandsAttention(quint64 window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(window);
    event.xclient.message_type = atom("_NET_WM_STATE");
    event.xclient.format = 32;
    event.xclient.data.l[0] = 0;  // remove the state
    event.xclient.data.l[1] = long(atom("_NET_WM_STATE_DEMANDS_ATTENTION"));
    event.xclient.data.l[3] = 1;  // a request of an application
    XSendEvent(display(), rootWindow(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display());
}

bool SendKey(quint64 window, quint32 keysym)
{
    const KeyCode code = keycodeOf(keysym);
    if (code == 0)
        return false;
    // A character on the key's second level (a capital) needs Shift in the event's state.
    unsigned int state = 0;
    if (XkbKeycodeToKeysym(display(), code, 0, 0) != KeySym(keysym)
        && XkbKeycodeToKeysym(display(), code, 0, 1) == KeySym(keysym))
        state = ShiftMask;
    XKeyEvent event{};
    event.display = display();
    event.window = Window(window);
    event.root = rootWindow();
    event.time = CurrentTime;
    event.x = event.y = event.x_root = event.y_root = 1;
    event.same_screen = True;
    event.keycode = code;
    event.state = state;
    event.type = KeyPress;
    XSendEvent(display(), Window(window), True, KeyPressMask, reinterpret_cast<XEvent*>(&event));
    event.type = KeyRelease;
    XSendEvent(display(), Window(window), True, KeyReleaseMask, reinterpret_cast<XEvent*>(&event));
    XFlush(display());
    return true;
}

void FakeKey(quint32 keysym, bool press)
{
    Connection& c = connection();
    const KeyCode code = keycodeOf(keysym);
    if (!c.xdo || code == 0)
        return;
    charcodemap_t key{};
    key.code = code;
    key.symbol = KeySym(keysym);
    xdo_send_keysequence_window_list_do(c.xdo, CURRENTWINDOW, &key, 1, press ? True : False,
                                        nullptr, 0);
    XFlush(display());
}

void TypeCharacter(QChar character)
{
    Connection& c = connection();
    if (!c.xdo)
        return;
    const QByteArray text = QString(character).toUtf8();
    xdo_enter_text_window(c.xdo, CURRENTWINDOW, text.constData(), 0);
    XFlush(display());
}

void SendButton(quint64 window, int button, const QPoint& point, int clicks)
{
    XButtonEvent event{};
    event.display = display();
    event.window = Window(window);
    event.root = rootWindow();
    event.time = CurrentTime;
    event.x = point.x();
    event.y = point.y();
    Window child = 0;
    XTranslateCoordinates(display(), Window(window), rootWindow(), point.x(), point.y(),
                          &event.x_root, &event.y_root, &child);
    event.same_screen = True;
    event.button = unsigned(button);
    for (int i = 0; i < clicks; ++i) {
        event.type = ButtonPress;
        event.state = 0;
        XSendEvent(display(), Window(window), True, ButtonPressMask, reinterpret_cast<XEvent*>(&event));
        event.type = ButtonRelease;
        event.state = Button1Mask << (button - 1);
        XSendEvent(display(), Window(window), True, ButtonReleaseMask, reinterpret_cast<XEvent*>(&event));
    }
    XFlush(display());
}

void FakeButton(int button)
{
    Connection& c = connection();
    if (!c.xdo)
        return;
    xdo_mouse_down(c.xdo, CURRENTWINDOW, button);
    xdo_mouse_up(c.xdo, CURRENTWINDOW, button);
    XFlush(display());
}

QImage CaptureScreen()
{
    const int screen = DefaultScreen(display());
    const int width = DisplayWidth(display(), screen);
    const int height = DisplayHeight(display(), screen);
    XImage* image = XGetImage(display(), rootWindow(), 0, 0, unsigned(width), unsigned(height),
                              AllPlanes, ZPixmap);
    if (!image)
        return {};
    QImage result;
    if (image->bits_per_pixel == 32) {
        result = QImage(reinterpret_cast<const uchar*>(image->data), width, height,
                        image->bytes_per_line, QImage::Format_RGB32)
                     .copy();
    } else {
        result = QImage(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                const auto channel = [&](unsigned long mask) {
                    if (mask == 0)
                        return 0;
                    const int shift = __builtin_ctzl(mask);
                    const unsigned long max = mask >> shift;
                    return int(((pixel & mask) >> shift) * 255 / max);
                };
                result.setPixel(x, y, qRgb(channel(image->red_mask), channel(image->green_mask),
                                           channel(image->blue_mask)));
            }
        }
    }
    XDestroyImage(image);

    int eventBase = 0;
    int errorBase = 0;
    if (!XFixesQueryExtension(display(), &eventBase, &errorBase))
        return result;
    XFixesCursorImage* cursor = XFixesGetCursorImage(display());
    if (!cursor)
        return result;
    if (cursor->width > 0 && cursor->height > 0) {
        // The cursor's pixels come as longs holding premultiplied ARGB in their low 32 bits.
        QImage shape(cursor->width, cursor->height, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < cursor->height; ++y) {
            auto* line = reinterpret_cast<quint32*>(shape.scanLine(y));
            for (int x = 0; x < cursor->width; ++x)
                line[x] = quint32(cursor->pixels[y * cursor->width + x]);
        }
        QPainter painter(&result);
        painter.drawImage(QPoint(cursor->x - cursor->xhot, cursor->y - cursor->yhot), shape);
    }
    XFree(cursor);
    return result;
}

}  // namespace zv::x11
