/*
 * Restores a form's bounds and window state from its INI file and writes them back, with helpers
 * that carry a form size from one pixel density to another. LoadFormSettings and SaveFormSettings
 * both start from the current form environment and return an empty name without one; they share
 * the file name, the section names and the resizable test, so that what one writes the other can
 * read. Questions to the windowing system go through one set of answers that InstallFormPlatform
 * replaces. Loading runs between two event scripts, the first of which can call it off.
 */
#include "foundation/ui/form_settings.h"

#include <utility>

#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QVariant>
#include <QWidget>

#include "foundation/ui/bar_manager.h"
#include "foundation/form_environment.h"
#include "foundation/settings/ini_file.h"
#include "foundation/ui/menu_layout.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

// A restored height at or below this is no real window: such bounds are not applied.
constexpr int kMinRestoredHeight = 79;
// A window whose left edge lies this close to the desktop's width is moved back into view.
constexpr int kRightMargin = 40;
constexpr int kMovedBackLeft = 50;
constexpr int kWindowStateMaximized = 2;

// Returns a reference to one static object, so that InstallFormPlatform replaces the answers in
// place and the helpers below see the change on their next call.
TFormPlatform& platformAnswers()
{
    static TFormPlatform answers;
    return answers;
}

Qt::KeyboardModifiers heldKeys()
{
    const auto& ask = platformAnswers().keyboardModifiers;
    return ask ? ask() : QGuiApplication::queryKeyboardModifiers();
}

bool windowsPlaceThemselves()
{
    const auto& ask = platformAnswers().windowsPlaceThemselves;
    return ask ? ask() : !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QRect desktopRect()
{
    const auto& ask = platformAnswers().desktop;
    if (ask)
        return ask();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualGeometry() : QRect();
}

// Only forms with a sizeable border keep their bounds; fixed dialogs always open as designed.
bool isResizable(const QWidget* form)
{
    if (form->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint))
        return false;
    if (form->layout() && form->layout()->sizeConstraint() == QLayout::SetFixedSize)
        return false;
    // Qt expresses a fixed size as equal minimum and maximum sizes, so such a form counts as fixed
    // although neither a flag nor its layout says so.
    return form->minimumSize() != form->maximumSize();
}

// On a computer named PC1 the bounds go to [Form@PC1]; the window state in [Form] is shared by the
// user's computers.
QString computerSection(const TFormEnvironment& env)
{
    return QStringLiteral("Form@") + env.computerName;
}

const QString kFormSection = QStringLiteral("Form");

QVariantList eventArgs(QWidget* form, const QString& fileName)
{
    return {QVariant::fromValue<QObject*>(form), fileName};
}

int formPPI(const QWidget* form)
{
    return form->logicalDpiY();
}

}  // namespace

TFormPlatform InstallFormPlatform(TFormPlatform platform)
{
    return std::exchange(platformAnswers(), std::move(platform));
}

QString GetFormSettingsFileName(const QWidget* form)
{
    const auto env = CurrentFormEnvironment();
    if (!env)
        return {};
    return env->userSettingsPath + TBarManager::FormName(form) + QStringLiteral(".ini");
}

void PrepareForm(QWidget*) {}

QString LoadFormSettings(QWidget* form)
{
    const auto env = CurrentFormEnvironment();
    if (!env)
        return {};
    QString fileName;
    try {
        fileName = GetFormSettingsFileName(form);
        // A script result of false ends the load here: neither the stored values nor the
        // bar-manager settings are applied, and AfterLoadFormSettings is not called.
        if (!CallFormEventScript(*env, QStringLiteral("OnLoadFormSettings"), eventArgs(form, fileName)))
            return fileName;
        if (isResizable(form) && QFileInfo::exists(fileName)) {
            TMemIniFile ini(fileName);
            const QString section = computerSection(*env);
            const bool placeable = windowsPlaceThemselves();
            const Qt::KeyboardModifiers held = heldKeys();
            // Holding Shift and Ctrl together skips the stored bounds; the desktop checks and the
            // maximised state below still apply.
            if (!(held.testFlag(Qt::ShiftModifier) && held.testFlag(Qt::ControlModifier))) {
                const QRect now = form->geometry();
                // The height is read first because it decides whether the stored bounds count at
                // all: 79 leaves the form as designed, 80 lets them be applied. A missing key
                // falls back to the form's current value.
                const int height = ini.ReadInteger(section, QStringLiteral("Height"), now.height());
                if (height > kMinRestoredHeight) {
                    const int left = ini.ReadInteger(section, QStringLiteral("Left"), now.x());
                    const int top = ini.ReadInteger(section, QStringLiteral("Top"), now.y());
                    const int width = ini.ReadInteger(section, QStringLiteral("Width"), now.width());
                    if (placeable)
                        form->setGeometry(left, top, width, height);
                    else
                        form->resize(width, height);
                }
            }
            const QRect desktop = desktopRect();
            if (placeable && form->x() < desktop.left())
                form->move(desktop.left(), form->y());
            // The bounds are set before maximising, so that the form has its stored size to return
            // to when the user restores it.
            if (ini.ReadInteger(kFormSection, QStringLiteral("WindowState"), 0) == kWindowStateMaximized)
                form->setWindowState(form->windowState() | Qt::WindowMaximized);
            // With a desktop 1920 wide, a form at x = 1881 moves to 50 and one at 1880 stays.
            if (placeable && form->x() > desktop.width() - kRightMargin)
                form->move(kMovedBackLeft, form->y());
        }
        if (auto* manager = form->findChild<TBarManager*>())
            ApplyBarManagerSettings(*manager);
    } catch (const EZeError& e) {
        WriteErrorLog(TBarManager::FormName(form) + QStringLiteral(".LoadUserSettings: ") + e.message());
    } catch (const std::exception& e) {
        WriteErrorLog(TBarManager::FormName(form) + QStringLiteral(".LoadUserSettings: ") + QString::fromUtf8(e.what()));
    }
    // Runs after a logged failure too. It stands outside the try, so an exception from this script
    // goes to the caller, where LoadFormSettingsSafe swallows it.
    CallFormEventScript(*env, QStringLiteral("AfterLoadFormSettings"), eventArgs(form, fileName));
    return fileName;
}

void LoadFormSettingsSafe(QWidget* form)
{
    try {
        LoadFormSettings(form);
    } catch (...) {
        // A form opens as designed when its settings cannot be restored.
    }
}

QString SaveFormSettings(QWidget* form)
{
    const auto env = CurrentFormEnvironment();
    if (!env)
        return {};
    try {
        const QString fileName = GetFormSettingsFileName(form);
        const Qt::WindowStates state = form->windowState();
        // A minimised or fixed form writes nothing and the file keeps its earlier values; the name
        // is still returned, because this is no failure.
        if (state.testFlag(Qt::WindowMinimized) || !isResizable(form))
            return fileName;
        const bool maximized = state.testFlag(Qt::WindowMaximized);
        QRect bounds = form->geometry();
        // While maximised, geometry() is the enlarged area and normalGeometry() the size to return
        // to. Storing the former would lose the user's normal window size.
        if (maximized && form->normalGeometry().isValid())
            bounds = form->normalGeometry();
        TMemIniFile ini(fileName);
        const QString section = computerSection(*env);
        // Where windows cannot place themselves their position is unknown: the stored one stays.
        if (windowsPlaceThemselves()) {
            ini.WriteInteger(section, QStringLiteral("Left"), bounds.left());
            ini.WriteInteger(section, QStringLiteral("Top"), bounds.top());
        }
        ini.WriteInteger(section, QStringLiteral("Width"), bounds.width());
        ini.WriteInteger(section, QStringLiteral("Height"), bounds.height());
        ini.WriteInteger(kFormSection, QStringLiteral("WindowState"), maximized ? kWindowStateMaximized : 0);
        ini.WriteBool(kFormSection, QStringLiteral("StayOnTop"), form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        ini.UpdateFile();
        return fileName;
    } catch (const EZeError& e) {
        ShowErrorMessage(e.message());
        return {};
    }
}

TStoredFormSize StoreFormSize(const QWidget* form)
{
    return {form->width(), form->height(), formPPI(form)};
}

// Multiplies in 64 bits so that the product cannot overflow. 100 at 96 PPI becomes (14400 + 48) /
// 96 = 150 at 144 PPI; 5 becomes 768 / 96 = 8, from 7.5, and -5 becomes -8. A storedPPI of 0 means
// no known density and returns the value unscaled.
int ScaleByPPI(int value, int currentPPI, int storedPPI)
{
    if (storedPPI == 0)
        return value;
    const qint64 product = qint64(value) * currentPPI;
    // Rounds half away from zero, as the sizes are.
    const qint64 half = storedPPI / 2;
    return int(product >= 0 ? (product + half) / storedPPI : (product - half) / storedPPI);
}

bool FormSizeDiffers(const QWidget* form, const TStoredFormSize& size)
{
    const int ppi = formPPI(form);
    return ScaleByPPI(size.Width, ppi, size.PPI) != form->width()
           || ScaleByPPI(size.Height, ppi, size.PPI) != form->height();
}

void RestoreFormSize(QWidget* form, const TStoredFormSize& size)
{
    if (size.Width < 1 || size.Height < 1 || size.PPI < 1)
        return;
    const int ppi = formPPI(form);
    const int width = ScaleByPPI(size.Width, ppi, size.PPI);
    const int height = ScaleByPPI(size.Height, ppi, size.PPI);
    if (width != form->width() || height != form->height())
        form->resize(width, height);
}

}  // namespace zv
