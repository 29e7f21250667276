#pragma once

// The rules of the protected commands page, without widgets: which commands the lists show and
// under which category, the lock-out guards, the lines the lists are stored as, the clipboard
// text of a visibility and the information text of a command.
//
// Thread rule: main thread only.

#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

#include "options/options_main_window.h"

namespace zv {

class TZeAction;

// The marker a visibility on the clipboard starts with.
inline constexpr char kSecureSettingClipboardMarker[] = "{Zevara by Brevant: SECURITYSETTING}";

// One row of a command list.
struct TProtectedCommandRow {
    QString category;
    QString caption;     // the bar item's caption without accelerator marks
    TZeAction* action = nullptr;
    QString visibility;  // display form
};

// The rows for the bar items in their order: only items with a command, each command once; the
// category is the item's category name when its index is valid (0 to 255 and within the list),
// otherwise "andere"; the visibility is the value stored under the command's name in
// `protectedActions` (name=token lines) in display form.
QList<TProtectedCommandRow> ProtectedCommandRows(const QList<TOptionsBarItem>& items, const QStringList& categories,
                                                 const QStringList& protectedActions);

// The lines a list is stored as, from (command name, visibility in display form) pairs in their
// order: name=token; a visibility for everyone leaves no line.
QStringList ProtectedActionLines(const QList<std::pair<QString, QString>>& rows);

// What the lock-out guards find for a command's new visibility (display form).
enum class TAdminLockout {
    None,
    LoginAdminOnly,    // the login command only for the administrator: refused, back to everyone
    PreferencesLocked  // the settings command no longer admits the current user: warned, kept
};
// `allowsUser` tells whether a stored token admits the current user.
TAdminLockout CheckAdminLockoutRule(const QString& commandName, const QString& visibility,
                                    const std::function<bool(const QString& token)>& allowsUser);

// The clipboard text of a visibility; whether a clipboard text holds one; the visibility in it.
QString SecureSettingClipboardText(const QString& visibility);
bool IsSecureSettingClipboardText(const QString& text);
QString SecureSettingFromClipboardText(const QString& text);

// The information text of a command: menu, caption and the long part of its hint (without
// accelerator marks), then its visibility.
QString ProtectedCommandInfoText(const QString& category, const QString& caption, const QString& hint,
                                 const QString& visibility);

}  // namespace zv
