#include "foundation/platform/automation.h"

#include <alsa/asoundlib.h>
#include <sndfile.h>

#include <vector>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QSet>
#include <QScrollBar>
#include <QWidget>

#include "foundation/platform/shell_ops.h"
#include "foundation/ui_seams.h"
#include "foundation/platform/x11_session.h"

namespace zv {

namespace {

constexpr qsizetype kConfirmTextLimit = 10000;
constexpr int kMaxProcesses = 1024;
constexpr qsizetype kWindowTextLimit = 63;

// Key symbols of the virtual keys (X11 keysym values).
struct VirtualKey {
    int vk;
    quint32 keysym;
};

constexpr VirtualKey kVirtualKeys[] = {
    {0x08, 0xff08},  // BackSpace
    {0x09, 0xff09},  // Tab
    {0x0C, 0xff0b},  // Clear
    {0x0D, 0xff0d},  // Return
    {0x10, 0xffe1},  // Shift_L
    {0x11, 0xffe3},  // Control_L
    {0x12, 0xffe9},  // Alt_L
    {0x13, 0xff13},  // Pause
    {0x14, 0xffe5},  // Caps_Lock
    {0x1B, 0xff1b},  // Escape
    {0x20, 0x0020},  // space
    {0x21, 0xff55},  // Prior
    {0x22, 0xff56},  // Next
    {0x23, 0xff57},  // End
    {0x24, 0xff50},  // Home
    {0x25, 0xff51},  // Left
    {0x26, 0xff52},  // Up
    {0x27, 0xff53},  // Right
    {0x28, 0xff54},  // Down
    {0x2C, 0xff61},  // Print
    {0x2D, 0xff63},  // Insert
    {0x2E, 0xffff},  // Delete
    {0x5B, 0xffeb},  // Super_L
    {0x5C, 0xffec},  // Super_R
    {0x5D, 0xff67},  // Menu
    {0x6A, 0xffaa},  // KP_Multiply
    {0x6B, 0xffab},  // KP_Add
    {0x6C, 0xffac},  // KP_Separator
    {0x6D, 0xffad},  // KP_Subtract
    {0x6E, 0xffae},  // KP_Decimal
    {0x6F, 0xffaf},  // KP_Divide
    {0x90, 0xff7f},  // Num_Lock
    {0x91, 0xff14},  // Scroll_Lock
    {0xA0, 0xffe1},  // Shift_L
    {0xA1, 0xffe2},  // Shift_R
    {0xA2, 0xffe3},  // Control_L
    {0xA3, 0xffe4},  // Control_R
    {0xA4, 0xffe9},  // Alt_L
    {0xA5, 0xffea},  // Alt_R
    {0xBA, 0x003b},  // semicolon
    {0xBB, 0x003d},  // equal
    {0xBC, 0x002c},  // comma
    {0xBD, 0x002d},  // minus
    {0xBE, 0x002e},  // period
    {0xBF, 0x002f},  // slash
    {0xC0, 0x0060},  // grave
    {0xDB, 0x005b},  // bracketleft
    {0xDC, 0x005c},  // backslash
    {0xDD, 0x005d},  // bracketright
    {0xDE, 0x0027},  // apostrophe
};

// The key symbol of a virtual key; 0 for a key without one.
quint32 keysymOfVirtualKey(int vk, bool extended)
{
    vk &= 0xFF;
    if (extended) {
        if (vk == VK_RETURN)
            return 0xff8d;  // KP_Enter
        if (vk == VK_CONTROL)
            return 0xffe4;  // Control_R
        if (vk == VK_MENU)
            return 0xffea;  // Alt_R
    }
    if ((vk >= '0' && vk <= '9'))
        return quint32(vk);
    if (vk >= 'A' && vk <= 'Z')
        return quint32(vk - 'A' + 'a');  // the key, not the capital letter
    if (vk >= 0x60 && vk <= 0x69)
        return 0xffb0 + quint32(vk - 0x60);  // KP_0 .. KP_9
    if (vk >= 0x70 && vk <= 0x87)
        return 0xffbe + quint32(vk - 0x70);  // F1 .. F24
    for (const VirtualKey& key : kVirtualKeys) {
        if (key.vk == vk)
            return key.keysym;
    }
    return 0;
}

// The key symbol that types a character: Latin-1 characters are their own symbol, others
// carry the Unicode flag.
quint32 keysymOfCharacter(char16_t code)
{
    if (code == u'\n' || code == u'\r')
        return 0xff0d;
    if (code == u'\t')
        return 0xff09;
    if ((code >= 0x20 && code <= 0x7e) || (code >= 0xa0 && code <= 0xff))
        return code;
    return 0x01000000u | code;
}

QString baseName(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

QString programOfProcess(qint64 pid)
{
    QString target = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    if (target.endsWith(QLatin1String(" (deleted)")))
        target.chop(10);
    return target;
}

QWidget* mainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(widget))
            return widget;
    }
    return nullptr;
}

// Changing window flags hides a shown window; it comes back without taking the focus.
void setWindowFlagKeepShown(QWidget* window, Qt::WindowType flag, bool on)
{
    const bool visible = window->isVisible();
    const bool noActivate = window->testAttribute(Qt::WA_ShowWithoutActivating);
    window->setWindowFlag(flag, on);
    if (visible) {
        window->setAttribute(Qt::WA_ShowWithoutActivating, true);
        window->show();
        window->setAttribute(Qt::WA_ShowWithoutActivating, noActivate);
    }
}

int mouseButtonOf(QChar letter)
{
    switch (letter.toUpper().unicode()) {
    case u'L':
    case u'D':
        return 1;
    case u'M':
        return 2;
    case u'R':
        return 3;
    default:
        return 0;
    }
}

void silenceAlsa(const char*, int, const char*, int, const char*, ...)
{
}

}  // namespace

// ---------------------------------------------------------------- the program's own windows

QImage CaptureScreenWithCursor()
{
    if (!x11::Available())
        return {};
    return x11::CaptureScreen();
}

void EnableSystemMenuClose(QWidget* window, bool enable)
{
    if (window)
        setWindowFlagKeepShown(window, Qt::WindowCloseButtonHint, enable);
}

void SetFormStayOnTop(QWidget* form, bool onTop)
{
    QWidget* window = form ? form->window() : mainWindow();
    if (window && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop)
        setWindowFlagKeepShown(window, Qt::WindowStaysOnTopHint, onTop);
}

bool GetWindowNormalPosition(QWidget* window, QRect& rect)
{
    if (!window)
        return false;
    rect = window->normalGeometry();
    if (!rect.isValid())
        rect = window->geometry();
    return true;
}

bool HasVScrollBar(QWidget* window)
{
    const auto* area = qobject_cast<QAbstractScrollArea*>(window);
    return area && area->verticalScrollBar()->isVisibleTo(area);
}

QString ConfirmMessageText(const QString& text)
{
    if (text.size() <= kConfirmTextLimit)
        return text;
    return text.left(kConfirmTextLimit) + QLatin1String(" ...");
}

bool ConfirmMessageBox(const QString& caption, const QString& text)
{
    return MessageDlgTitled(nullptr, caption, ConfirmMessageText(text), TMsgDlgType::mtConfirmation,
                            TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel})
           == mrOk;
}

// ---------------------------------------------------------------- programs and processes

TWindowHandle FindWindowByExeName(const QString& programFile)
{
    const QString name = baseName(programFile);
    if (name.isEmpty() || !x11::Available())
        return 0;
    for (const quint64 window : x11::TopLevelWindows()) {
        if (!x11::IsShown(window))
            continue;
        const qint64 pid = x11::ProcessOf(window);
        if (pid > 0 && baseName(programOfProcess(pid)).compare(name, Qt::CaseInsensitive) == 0)
            return window;
    }
    return 0;
}

TWindowHandle FindWindowByProcessId(qint64 processId)
{
    if (processId <= 0 || !x11::Available())
        return 0;
    for (const quint64 window : x11::TopLevelWindows()) {
        if (x11::ProcessOf(window) == processId)
            return window;
    }
    return 0;
}

int CountWindowsOfClass(const QString& className)
{
    if (!x11::Available())
        return 0;
    int count = 0;
    for (const quint64 window : x11::TopLevelWindows()) {
        const QStringList names = x11::ClassOf(window);
        const bool matches = std::any_of(names.cbegin(), names.cend(), [&](const QString& name) {
            return name.compare(className, Qt::CaseInsensitive) == 0;
        });
        if (matches)
            ++count;
    }
    return count;
}

int CountProgramInstances(const QString& programFile)
{
    const QString name = baseName(programFile);
    if (name.isEmpty() || !x11::Available())
        return 0;
    QSet<qint64> processes;
    for (const quint64 window : x11::TopLevelWindows()) {
        const qint64 pid = x11::ProcessOf(window);
        if (pid > 0 && !processes.contains(pid)
            && baseName(programOfProcess(pid)).compare(name, Qt::CaseInsensitive) == 0)
            processes.insert(pid);
    }
    return int(processes.size());
}

bool ActivateProgramWindow(const QString& programFile)
{
    const TWindowHandle window = FindWindowByExeName(programFile);
    if (!window)
        return false;
    x11::Activate(window);
    return true;
}

void ActivateOrOpenProgram(const QString& programOrDocument)
{
    if (programOrDocument.isEmpty() || ActivateProgramWindow(programOrDocument))
        return;
    ShellExecuteShowError(QStringLiteral("open"), programOrDocument, {}, SW_SHOW, true);
}

void ListProcessFiles(QStringList& target)
{
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    int examined = 0;
    for (const QString& entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        if (++examined > kMaxProcesses)
            break;
        const QString program = programOfProcess(pid);
        if (!program.isEmpty())
            target.append(program);
    }
}

bool IsProgramRunning(const QString& programFile)
{
    const QString name = baseName(programFile);
    if (name.isEmpty())
        return false;
    QStringList programs;
    ListProcessFiles(programs);
    return std::any_of(programs.cbegin(), programs.cend(), [&](const QString& program) {
        return baseName(program).compare(name, Qt::CaseInsensitive) == 0;
    });
}

TWindowHandle FindChildWindowOfProcess(qint64 processId, const QString& className,
                                       const QString& windowText)
{
    if (processId <= 0 || !x11::Available())
        return 0;
    const QString wantedClass = className.left(kWindowTextLimit);
    const QString wantedText = windowText.left(kWindowTextLimit);
    const QList<quint64> topLevel = x11::TopLevelWindows();
    const auto first = std::find_if(topLevel.cbegin(), topLevel.cend(),
                                    [&](quint64 window) { return x11::ProcessOf(window) == processId; });
    // Only the process's first top-level window is searched.
    if (first == topLevel.cend() || !x11::Exists(*first))
        return 0;
    for (const quint64 child : x11::Descendants(*first)) {
        const QStringList names = x11::ClassOf(child);
        const QString childClass = names.size() > 1 ? names[1].left(kWindowTextLimit) : QString();
        if (childClass == wantedClass && x11::TitleOf(child).left(kWindowTextLimit) == wantedText)
            return child;
    }
    return 0;
}

// ---------------------------------------------------------------- keyboard, mouse, sound

bool PostKeyToWindow(TWindowHandle window, const QString& programFile, int virtualKey)
{
    if (!window)
        window = FindWindowByExeName(programFile);
    if (!window || !x11::Available())
        return false;
    if (const quint32 keysym = keysymOfVirtualKey(virtualKey, false))
        x11::SendKey(window, keysym);
    return true;
}

bool PostKeysToWindow(TWindowHandle window, const QString& programFile, const QString& text)
{
    if (!window)
        window = FindWindowByExeName(programFile);
    if (!window || !x11::Available())
        return false;
    for (const QChar character : text)
        x11::SendKey(window, keysymOfCharacter(character.unicode()));
    return true;
}

void SendKeyStroke(int keyCode, bool isVirtualKey)
{
    if (!x11::Available())
        return;
    const quint32 keysym = isVirtualKey ? keysymOfVirtualKey(keyCode, false)
                                        : keysymOfCharacter(char16_t(keyCode));
    if (!keysym)
        return;
    x11::FakeKey(keysym, true);
    x11::FakeKey(keysym, false);
}

void SendCharStroke(QChar character)
{
    if (x11::Available())
        x11::TypeCharacter(character);
}

void SendKeyWithShift(int virtualKey, TShiftState modifiers, bool extendedKey)
{
    const quint32 keysym = keysymOfVirtualKey(virtualKey, extendedKey);
    if (!keysym || !x11::Available())
        return;
    struct Modifier {
        TShiftStateFlag flag;
        int vk;
    };
    static constexpr Modifier kPressOrder[] = {{TShiftStateFlag::Ctrl, VK_CONTROL},
                                               {TShiftStateFlag::Shift, VK_SHIFT},
                                               {TShiftStateFlag::Alt, VK_MENU}};
    for (const Modifier& modifier : kPressOrder) {
        if (modifiers.testFlag(modifier.flag))
            x11::FakeKey(keysymOfVirtualKey(modifier.vk, false), true);
    }
    x11::FakeKey(keysym, true);
    x11::FakeKey(keysym, false);
    for (auto it = std::crbegin(kPressOrder); it != std::crend(kPressOrder); ++it) {
        if (modifiers.testFlag(it->flag))
            x11::FakeKey(keysymOfVirtualKey(it->vk, false), false);
    }
}

void SendMouseClick(TWindowHandle window, const QString& kind, const QPoint& point)
{
    if (kind.size() != 1)
        return;
    const QChar letter = kind.at(0).toUpper();
    const int button = mouseButtonOf(letter);
    if (button == 0 || !x11::Available())
        return;
    const bool hasPoint = point != QPoint(-1, -1);
    if (letter == QLatin1Char('D')) {
        if (window)
            x11::SendButton(window, button, point, 2);
        return;
    }
    if (hasPoint) {
        if (window)
            x11::SendButton(window, button, point, 1);
        return;
    }
    x11::FakeButton(button);
}

bool PlaySoundFile(const QString& soundFile, const QString& device)
{
    if (!QFileInfo(soundFile).isFile())
        return false;
    SF_INFO info{};
    SNDFILE* sound = sf_open(QFile::encodeName(soundFile).constData(), SFM_READ, &info);
    if (!sound)
        return false;
    snd_lib_error_set_handler(silenceAlsa);
    snd_pcm_t* pcm = nullptr;
    bool played = false;
    if (info.channels > 0 && info.samplerate > 0
        && snd_pcm_open(&pcm, device.toUtf8().constData(), SND_PCM_STREAM_PLAYBACK, 0) == 0) {
        played = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,
                                    unsigned(info.channels), unsigned(info.samplerate), 1,
                                    500000)
                 == 0;
        std::vector<short> frames(size_t(4096) * size_t(info.channels));
        while (played) {
            const sf_count_t count = sf_readf_short(sound, frames.data(), 4096);
            if (count <= 0)
                break;
            sf_count_t done = 0;
            while (done < count) {
                snd_pcm_sframes_t written =
                    snd_pcm_writei(pcm, frames.data() + done * info.channels, snd_pcm_uframes_t(count - done));
                if (written < 0)
                    written = snd_pcm_recover(pcm, int(written), 1);
                if (written < 0) {
                    played = false;
                    break;
                }
                done += written;
            }
        }
        if (played)
            snd_pcm_drain(pcm);
        snd_pcm_close(pcm);
    }
    sf_close(sound);
    return played;
}

}  // namespace zv
