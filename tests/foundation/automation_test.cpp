#include <gtest/gtest.h>

#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "foundation/addresses.h"
#include "foundation/platform/automation.h"
#include "tests/support/scripted_seams.h"

// X11 last: its macros must not reach the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zv {
namespace {

// Sets an environment variable for one scope and restores it afterwards.
class EnvScope {
public:
    EnvScope(const char* name, const QByteArray& value) : m_name(name), m_previous(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvScope()
    {
        if (m_had)
            qputenv(m_name, m_previous);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    QByteArray m_previous;
    bool m_had;
};

// Runs first in this program, so that its failure is the run's first one.
TEST(SysAutomationNoDisplayTest, WithoutADisplayEverythingFailsWithOneLogLine)
{
    test::ScriptedSeams ui;
    EnvScope display("DISPLAY", QByteArray());
    EnvScope wayland("WAYLAND_DISPLAY", QByteArray());
    EXPECT_EQ(FindWindowByProcessId(::getpid()), 0u);
    EXPECT_EQ(FindWindowByExeName(QCoreApplication::applicationFilePath()), 0u);
    EXPECT_EQ(CountWindowsOfClass(QStringLiteral("x")), 0);
    EXPECT_EQ(CountProgramInstances(QCoreApplication::applicationFilePath()), 0);
    EXPECT_TRUE(CaptureScreenWithCursor().isNull());
    EXPECT_FALSE(PostKeysToWindow(0, QCoreApplication::applicationFilePath(), QStringLiteral("a")));
    SendMouseClick(0, QStringLiteral("L"), QPoint(-1, -1));
    ASSERT_EQ(ui.errorLogLines().size(), 1);
    EXPECT_TRUE(ui.errorLogLines().first().contains(QStringLiteral("keine X11-Anzeige")));
    EnvScope waylandSession("WAYLAND_DISPLAY", "wayland-0");
    EXPECT_EQ(CountWindowsOfClass(QStringLiteral("x")), 0);
    EXPECT_EQ(ui.errorLogLines().size(), 1);
}

TEST(SysProcessTest, ListsRunningProgramsWithoutADisplay)
{
    QStringList programs;
    ListProcessFiles(programs);
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    EXPECT_TRUE(programs.contains(self));
    EXPECT_LE(programs.size(), 1024);

    const QString name = QFileInfo(self).fileName();
    EXPECT_TRUE(IsProgramRunning(QStringLiteral("C:\\Tools\\") + name.toUpper()));
    EXPECT_TRUE(IsProgramRunning(self));
    EXPECT_FALSE(IsProgramRunning(QStringLiteral("zv-laeuft-nicht")));
    EXPECT_FALSE(IsProgramRunning(QString()));
}

TEST(SysOwnWindowTest, ConfirmationCutsLongTexts)
{
    EXPECT_EQ(ConfirmMessageText(QString(12000, QLatin1Char('x'))), QString(10000, QLatin1Char('x')) + QStringLiteral(" ..."));
    EXPECT_EQ(ConfirmMessageText(QString(10000, QLatin1Char('x'))), QString(10000, QLatin1Char('x')));

    test::ScriptedSeams ui;
    ui.answer(mrOk);
    EXPECT_TRUE(ConfirmMessageBox(QStringLiteral("Titel"), QStringLiteral("Weiter?")));
    ui.answer(mrCancel);
    EXPECT_FALSE(ConfirmMessageBox(QStringLiteral("Titel"), QStringLiteral("Weiter?")));
    ASSERT_EQ(ui.dialogs().size(), 2u);
    EXPECT_EQ(ui.dialogs()[0].buttons, (TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}));
    EXPECT_EQ(ui.dialogs()[0].type, TMsgDlgType::mtConfirmation);
}

TEST(SysOwnWindowTest, WindowFlagsAndGeometry)
{
    QListWidget list;
    list.resize(200, 100);
    for (int i = 0; i < 100; ++i)
        list.addItem(QStringLiteral("Zeile %1").arg(i));
    list.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(HasVScrollBar(&list));
    list.clear();
    QCoreApplication::processEvents();
    EXPECT_FALSE(HasVScrollBar(&list));
    EXPECT_FALSE(HasVScrollBar(nullptr));

    SetFormStayOnTop(&list, true);
    EXPECT_TRUE(list.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(list.isVisible());
    SetFormStayOnTop(&list, false);
    EXPECT_FALSE(list.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EnableSystemMenuClose(&list, false);
    EXPECT_FALSE(list.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(list.isVisible());

    QRect rect;
    EXPECT_TRUE(GetWindowNormalPosition(&list, rect));
    EXPECT_EQ(rect.size(), QSize(200, 100));
    EXPECT_FALSE(GetWindowNormalPosition(nullptr, rect));
}

TEST(SysSoundTest, PlaysDecodableFilesOnly)
{
    QTemporaryDir dir;
    EXPECT_FALSE(PlaySoundFile(dir.filePath(QStringLiteral("fehlt.wav")), QStringLiteral("null")));
    const QString noise = dir.filePath(QStringLiteral("kein-ton.wav"));
    {
        QFile f(noise);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF-nonsense");
    }
    EXPECT_FALSE(PlaySoundFile(noise, QStringLiteral("null")));

    // A tenth of a second of silence, 8 kHz mono 16 bit.
    const QString wav = dir.filePath(QStringLiteral("stille.wav"));
    QByteArray data;
    const auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    const auto le16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
    const QByteArray samples(1600, '\0');
    data += "RIFF" + le32(36 + quint32(samples.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(1)
            + le32(8000) + le32(16000) + le16(2) + le16(16) + "data" + le32(quint32(samples.size())) + samples;
    {
        QFile f(wav);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    EXPECT_TRUE(PlaySoundFile(wav, QStringLiteral("null")));
    EXPECT_FALSE(PlaySoundFile(wav, QStringLiteral("zv-kein-geraet")));
}

// A private X server with windows made by the test itself, owned by this process.
class SysAutomationXvfbTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new QProcess;
        server->start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                               QStringLiteral("0"), QStringLiteral("320x240x24"), QStringLiteral("-nolisten"),
                                               QStringLiteral("tcp")});
        if (!server->waitForStarted(10000))
            return;
        QElapsedTimer timer;
        timer.start();
        while (!server->canReadLine() && timer.elapsed() < 15000)
            server->waitForReadyRead(200);
        displayName = ":" + server->readLine().trimmed();
    }

    static void TearDownTestSuite()
    {
        if (server) {
            server->kill();
            server->waitForFinished();
        }
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE(displayName, ":") << "Xvfb did not start";
        m_env = std::make_unique<EnvScope>("DISPLAY", displayName);
        m_display = XOpenDisplay(displayName.constData());
        ASSERT_NE(m_display, nullptr);
    }

    void TearDown() override
    {
        if (m_display)
            XCloseDisplay(m_display);
    }

    Window makeWindow(Window parent, const char* className, const char* title, bool map)
    {
        Window window = XCreateSimpleWindow(m_display, parent, 0, 0, 100, 100, 0, 0, 0);
        XClassHint hint{const_cast<char*>("zvtest"), const_cast<char*>(className)};
        XSetClassHint(m_display, window, &hint);
        XStoreName(m_display, window, title);
        if (parent == DefaultRootWindow(m_display)) {
            const unsigned long pid = static_cast<unsigned long>(::getpid());
            XChangeProperty(m_display, window, XInternAtom(m_display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
        }
        XSelectInput(m_display, window, KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask);
        if (map)
            XMapWindow(m_display, window);
        XSync(m_display, False);
        return window;
    }

    // The events that reach the window within a short time.
    std::vector<XEvent> eventsOf(Window window)
    {
        std::vector<XEvent> events;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 500) {
            XSync(m_display, False);
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.xany.window == window)
                    events.push_back(event);
            }
            QThread::msleep(20);
        }
        return events;
    }

    // The text the key presses among the events type.
    static QString typed(std::vector<XEvent>& events)
    {
        QString text;
        for (XEvent& event : events) {
            if (event.type != KeyPress)
                continue;
            char buffer[8] = {};
            KeySym symbol = 0;
            const int length = XLookupString(&event.xkey, buffer, sizeof buffer, &symbol, nullptr);
            text += QString::fromLatin1(buffer, length);
        }
        return text;
    }

    static inline QProcess* server = nullptr;
    static inline QByteArray displayName;
    std::unique_ptr<EnvScope> m_env;
    Display* m_display = nullptr;
};

TEST_F(SysAutomationXvfbTest, WindowSearchesByProcessProgramAndClass)
{
    const Window root = DefaultRootWindow(m_display);
    const Window shown = makeWindow(root, "ZvKlasse", "Sichtbar", true);
    const Window hidden = makeWindow(root, "ZvKlasse", "Versteckt", false);
    const Window underHidden = makeWindow(hidden, "Edit", "Feld 1", true);
    makeWindow(shown, "Static", "Unter A", true);

    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_EQ(FindWindowByProcessId(::getpid()), hidden);  // topmost, visible or not
    EXPECT_EQ(FindWindowByExeName(QStringLiteral("C:\\Tools\\") + program.toUpper()), shown);
    EXPECT_EQ(FindWindowByExeName(QStringLiteral("zv-laeuft-nicht")), 0u);
    EXPECT_EQ(CountWindowsOfClass(QStringLiteral("zvklasse")), 2);
    EXPECT_EQ(CountWindowsOfClass(QStringLiteral("Edit")), 0);

    // Instances are processes, not windows: this one has two top-level windows, and a window of
    // another program (the display server's process) is not counted.
    const Window foreign = makeWindow(root, "ZvKlasse", "Fremd", true);
    const unsigned long serverPid = static_cast<unsigned long>(server->processId());
    XChangeProperty(m_display, foreign, XInternAtom(m_display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&serverPid), 1);
    XSync(m_display, False);
    EXPECT_EQ(CountProgramInstances(QStringLiteral("/anderswo/") + program.toUpper()), 1);
    EXPECT_EQ(CountProgramInstances(QStringLiteral("zv-laeuft-nicht")), 0);

    EXPECT_EQ(FindChildWindowOfProcess(::getpid(), QStringLiteral("Edit"), QStringLiteral("Feld 1")), underHidden);
    EXPECT_EQ(FindChildWindowOfProcess(::getpid(), QStringLiteral("edit"), QStringLiteral("Feld 1")), 0u);
    // Only the first top-level window of the process is searched.
    EXPECT_EQ(FindChildWindowOfProcess(::getpid(), QStringLiteral("Static"), QStringLiteral("Unter A")), 0u);
}

TEST_F(SysAutomationXvfbTest, KeysAndClicksPostedToAWindow)
{
    const Window window = makeWindow(DefaultRootWindow(m_display), "ZvKlasse", "Ziel", true);
    EXPECT_TRUE(PostKeysToWindow(window, QString(), QStringLiteral("aB1")));
    std::vector<XEvent> keys = eventsOf(window);
    EXPECT_EQ(typed(keys), QStringLiteral("aB1"));
    EXPECT_TRUE(PostKeysToWindow(window, QString(), QString()));
    EXPECT_FALSE(PostKeysToWindow(0, QStringLiteral("zv-laeuft-nicht"), QStringLiteral("a")));
    EXPECT_TRUE(PostKeyToWindow(window, QString(), VK_RETURN));
    std::vector<XEvent> enter = eventsOf(window);
    ASSERT_EQ(enter.size(), 2u);
    EXPECT_EQ(XLookupKeysym(&enter[0].xkey, 0), static_cast<KeySym>(XK_Return));

    SendMouseClick(window, QStringLiteral("l"), QPoint(10, 20));
    SendMouseClick(window, QStringLiteral("x"), QPoint(10, 20));
    std::vector<XEvent> clicks = eventsOf(window);
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].type, ButtonPress);
    EXPECT_EQ(clicks[0].xbutton.button, 1u);
    EXPECT_EQ(QPoint(clicks[0].xbutton.x, clicks[0].xbutton.y), QPoint(10, 20));
    EXPECT_EQ(clicks[1].type, ButtonRelease);

    SendMouseClick(window, QStringLiteral("D"), QPoint(-1, -1));
    std::vector<XEvent> doubleClick = eventsOf(window);
    EXPECT_EQ(doubleClick.size(), 4u);
}

TEST_F(SysAutomationXvfbTest, KeyStrokesThroughTheKeyboard)
{
    const Window window = makeWindow(DefaultRootWindow(m_display), "ZvKlasse", "Fokus", true);
    XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
    XSync(m_display, False);

    SendKeyStroke('a', false);
    SendKeyStroke('A', false);  // the A key, without Shift
    SendKeyWithShift('B', TShiftStateFlag::Shift, false);
    SendCharStroke(QLatin1Char('C'));
    SendKeyStroke(VK_SPACE, true);
    std::vector<XEvent> events = eventsOf(window);
    EXPECT_EQ(typed(events), QStringLiteral("aaBC "));
}

TEST_F(SysAutomationXvfbTest, ActivateRestoresAMinimisedWindowOrOpensTheFile)
{
    const Window window = makeWindow(DefaultRootWindow(m_display), "ZvKlasse", "Minimiert", false);
    const Atom wmState = XInternAtom(m_display, "WM_STATE", False);
    const unsigned long iconic[2] = {IconicState, 0};
    XChangeProperty(m_display, window, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(iconic), 2);
    XSync(m_display, False);

    ActivateOrOpenProgram(QCoreApplication::applicationFilePath());
    XSync(m_display, False);
    XWindowAttributes attributes{};
    XGetWindowAttributes(m_display, window, &attributes);
    EXPECT_EQ(attributes.map_state, IsViewable);

    QList<QUrl> opened;
    const DesktopUrlOpener previous = InstallDesktopUrlOpener([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    QTemporaryDir dir;
    const QString document = dir.filePath(QStringLiteral("brief.odt"));
    QFile(document).open(QIODevice::WriteOnly);
    ActivateOrOpenProgram(document);
    ActivateOrOpenProgram(QString());
    InstallDesktopUrlOpener(previous);
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(document)});
}

TEST_F(SysAutomationXvfbTest, ScreenshotHasTheScreensSize)
{
    makeWindow(DefaultRootWindow(m_display), "ZvKlasse", "Bild", true);
    const QImage screen = CaptureScreenWithCursor();
    EXPECT_EQ(screen.size(), QSize(320, 240));
}

}  // namespace
}  // namespace zv
