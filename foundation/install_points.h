#pragma once

// Install points: the process-wide hooks, seams and globals that start-up sets and that tests
// replace for a while. Each folder lists its own in one table here or in its own
// install_points.h; the declarations stay in their own units. A test harness saves every
// registered point before a test and names each one the test did not put back.
//
// Foundation's points: the seams of ui_seams.h (task dialog, password, pick-a-string, progress
// window, deferred messages, error-log name, log stamp, error footer, beep), the main window's event
// target and exception handler, the folder dialog, the printer set-up, the file printer, the
// desktop URL and help-context openers, the form environment and the forms' script hook, the form platform, the service manager, the admin-server
// factory, the thread lists' pause, the default and the macro pass phrase, the admin.ini file of
// the PDF owner password, the run's signature location, the language texts, the process identity, the hint switches, the
// running configuration, the command-line object, the file security, the image module, the SQL quote character, the registry's developer mode, and the
// module variables RegistryRoot (with its keys), WorkFolder, AdminActive, DevActive,
// DatabaseFileFilter and ExitStep with its watcher.
//
// Thread rule: main thread only, while no worker reads the points (between tests).

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QString>

namespace zv {

// One install point.
struct TInstallPoint {
    std::string name;
    // A copy of the current state.
    std::function<std::any()> save;
    // Puts a state from `save` back.
    std::function<void(const std::any& saved)> restore;
    // A picture of the current state: equal before and after exactly when the state is back,
    // as far as it can be told (a function is told by its type and, for a plain function, its
    // address). Secrets appear only as a digest.
    std::function<std::string()> fingerprint;
};

using TInstallPointTable = std::vector<TInstallPoint>;

// Foundation's table.
TInstallPointTable FoundationInstallPoints();

// Adds a folder's table to the registry; a folder already registered is skipped. Foundation's
// table is always registered.
void RegisterInstallPoints(const std::string& folder, TInstallPointTable (*table)());

// Every registered point, foundation's first.
const TInstallPointTable& InstallPoints();

// ---------------------------------------------------------------- fingerprints

std::string PointerFingerprint(const void* pointer);
std::string TextFingerprint(const QString& text);
// A digest of the text, so that a pass phrase never shows in a test's output.
std::string SecretFingerprint(const QString& text);

// Empty for an empty function; else the target's type, and for a plain function its address.
template <typename R, typename... A>
std::string FunctionFingerprint(const std::function<R(A...)>& function)
{
    if (!function)
        return {};
    std::string text = function.target_type().name();
    if (const auto* plain = function.template target<R (*)(A...)>())
        text += '@' + std::to_string(reinterpret_cast<std::uintptr_t>(*plain));
    return text;
}

// ---------------------------------------------------------------- building a table

// A point read by `get` and written by `set`.
template <typename T, typename Get, typename Set, typename Fingerprint>
TInstallPoint MakeInstallPoint(std::string name, Get get, Set set, Fingerprint fingerprintOf)
{
    return {std::move(name), [get] { return std::any(T(get())); },
            [set](const std::any& saved) { set(std::any_cast<const T&>(saved)); },
            [get, fingerprintOf] { return fingerprintOf(T(get())); }};
}

// A point set by an install function that returns the previous value: it is read by
// installing an empty value and putting the one returned straight back.
template <typename T, typename Install, typename Fingerprint>
TInstallPoint ExchangedInstallPoint(std::string name, Install install, Fingerprint fingerprintOf)
{
    auto get = [install] {
        T current = install(T{});
        install(current);
        return current;
    };
    return MakeInstallPoint<T>(std::move(name), get, [install](const T& value) { install(value); }, fingerprintOf);
}

// The same for a std::function hook.
template <typename F>
TInstallPoint FunctionInstallPoint(std::string name, F (*install)(F))
{
    return ExchangedInstallPoint<F>(std::move(name), install, [](const F& f) { return FunctionFingerprint(f); });
}

// A "run's object" pointer with its getter and its setter that returns the previous one.
template <typename T>
TInstallPoint PointerInstallPoint(std::string name, T* (*get)(), T* (*set)(T*))
{
    return MakeInstallPoint<T*>(std::move(name), get, set, [](T* p) { return PointerFingerprint(p); });
}

// A program-wide object that its setter owns. A saved pointer is never taken back: one that a
// test replaced has been freed. Putting back none frees the object a test left; putting back
// another changes nothing, and the guard names the point.
template <typename T>
TInstallPoint OwnedObjectInstallPoint(std::string name, T* (*get)(), void (*set)(std::unique_ptr<T>))
{
    return MakeInstallPoint<T*>(
        std::move(name), get,
        [set](T* object) {
            if (!object)
                set(nullptr);
        },
        [](T* object) { return PointerFingerprint(object); });
}

// A module variable.
template <typename T, typename Fingerprint>
TInstallPoint VariableInstallPoint(std::string name, T& variable, Fingerprint fingerprintOf)
{
    return MakeInstallPoint<T>(
        std::move(name), [&variable] { return variable; }, [&variable](const T& value) { variable = value; },
        fingerprintOf);
}

}  // namespace zv
