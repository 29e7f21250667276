#pragma once

// What the form settings and the menu layouts take from the configuration and the script host.
// Both install their part at start-up; until then the routines behave as without a
// configuration (nothing read, nothing written) and raise no script events.
//
// Thread rule: main thread only.

#include <functional>
#include <optional>

#include <QString>
#include <QVariantList>

namespace zv {

// The configuration values the form and layout routines use.
struct TFormEnvironment {
    QString userSettingsPath;      // the user settings folder, with trailing "/"
    QString computerName;          // names the per-computer section of form settings
    bool allowEventScripting = false;
    bool menuCustomizing = true;   // users may rearrange bars and menus
    QString languageIniFile;       // texts that override bar items; empty for none
    bool auditorMode = false;      // the main window loads the program folder's audit layout
    QString programFolder;         // with trailing "/"
};

// Gives the environment, or nothing while there is no configuration.
using FormEnvironmentProvider = std::function<std::optional<TFormEnvironment>()>;

// Installs the provider and returns the previous one; empty: no configuration.
FormEnvironmentProvider InstallFormEnvironmentProvider(FormEnvironmentProvider provider);

// The current environment, or nothing without a configuration.
std::optional<TFormEnvironment> CurrentFormEnvironment();

// Raises an event script (the event's name, then its arguments: the form as QObject*, file
// names, ...). Returns false when the script cancelled.
using FormScriptEventHook = std::function<bool(const QString& eventName, const QVariantList& args)>;

// Installs the script host's hook and returns the previous one; empty: no scripts.
FormScriptEventHook InstallFormScriptEventHook(FormScriptEventHook hook);

// Raises the event through the hook when event scripting is allowed and a hook is installed;
// true (go on) otherwise.
bool CallFormEventScript(const TFormEnvironment& env, const QString& eventName, const QVariantList& args);

}  // namespace zv
