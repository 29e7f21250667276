#pragma once

// Every window remembers its position, size and state per user, and its bounds per computer:
// one INI file per form in the user settings folder, read when the form is created and written
// when it is destroyed.
//
//   [Form@<computer>]  Left, Top, Width, Height   bounds of the restored (not maximised) window
//   [Form]             WindowState (0 normal, 2 maximised), StayOnTop
//
// Under Wayland a window cannot place itself: only its size and maximised state are restored,
// and saving keeps the stored position.
//
// Thread rule: main thread only.

#include <functional>

#include <QRect>
#include <QString>

class QWidget;

namespace zv {

// A form size with the pixels per inch it was measured at.
struct TStoredFormSize {
    qint32 Width = 0;
    qint32 Height = 0;
    qint32 PPI = 0;
};

// What the form settings ask of the windowing system; tests install their own answers.
struct TFormPlatform {
    std::function<Qt::KeyboardModifiers()> keyboardModifiers;  // the keys held down right now
    std::function<bool()> windowsPlaceThemselves;              // false under Wayland
    std::function<QRect()> desktop;                            // the whole virtual desktop
};

// Installs the platform answers and returns the previous ones; an empty member keeps the real
// answer for it.
TFormPlatform InstallFormPlatform(TFormPlatform platform);

// The user settings folder + the form's name + ".ini"; empty without a configuration.
QString GetFormSettingsFileName(const QWidget* form);

// Called first when a form is created; nothing to do yet.
void PrepareForm(QWidget* form);

// Restores the form from its file and applies the bar-manager settings. Returns the file
// name; empty without a configuration. Failures are written to the error log.
QString LoadFormSettings(QWidget* form);

// LoadFormSettings with every exception swallowed; this is what forms call.
void LoadFormSettingsSafe(QWidget* form);

// Writes the form's bounds and state. Returns the file name; empty without a configuration or
// when saving failed (the failure is shown by the central error routine).
QString SaveFormSettings(QWidget* form);

// The form's current width, height and pixels per inch.
TStoredFormSize StoreFormSize(const QWidget* form);

// `value` measured at storedPPI, scaled to currentPPI (rounded to the nearest integer).
int ScaleByPPI(int value, int currentPPI, int storedPPI);

// True when the size, scaled to the form's pixels per inch, differs from the form's size.
bool FormSizeDiffers(const QWidget* form, const TStoredFormSize& size);

// Sets the form to the scaled size; nothing unless width, height and PPI are all at least 1.
void RestoreFormSize(QWidget* form, const TStoredFormSize& size);

}  // namespace zv
