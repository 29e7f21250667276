/*
 * Gives macro tests objects that change process-wide state in their constructor and undo it in
 * their destructor: the registered commands, the current configuration or the event-script caller.
 * The last two put back what was active when they were created, so overlapping objects must end in
 * reverse order, as local variables do. Copying is deleted because a copy's destructor would undo
 * the same change a second time.
 */
#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "database/module_hooks.h"
#include "foundation/settings/configuration.h"
#include "scripting/macro/interpreter_commands.h"
#include "scripting/macro/macro_interpreter.h"

namespace zv::test {

// Adds command rows for the lifetime of the object (and the interpreter's own), removes them
// afterwards.
class ScopedMacroCommands {
public:
    explicit ScopedMacroCommands(std::vector<zeapi::TMacroCommand> rows)
    {
        // The names of these commands are not put into m_names, so the destructor unregisters the
        // rows passed in and nothing else.
        zeapi::RegisterInterpreterCommands();
        for (const zeapi::TMacroCommand& row : rows)
            m_names << row.Name;
        zeapi::RegisterMacroCommands(rows);
    }
    ~ScopedMacroCommands() { zeapi::UnregisterMacroCommands(m_names); }
    ScopedMacroCommands(const ScopedMacroCommands&) = delete;
    ScopedMacroCommands& operator=(const ScopedMacroCommands&) = delete;

private:
    QStringList m_names;
};

// A configuration with the macro switches set, the run's one while the object lives.
class ScopedMacroConfiguration {
public:
    explicit ScopedMacroConfiguration(bool allowDangerous, bool allowEventScripting = false,
                                      const QString& commonFilesPath = {})
        : m_config(std::make_unique<TConfiguration>())
    {
        m_config->AllowDangerousZeAPI = allowDangerous;
        m_config->AllowEventScripting = allowEventScripting;
        // An empty path keeps the configuration's own default.
        if (!commonFilesPath.isEmpty())
            m_config->CommonFilesPath = commonFilesPath;
        m_previous = SetConfiguration(m_config.get());
    }
    // The destructor's body runs before m_config is destroyed, so the current configuration does
    // not point to a freed object.
    ~ScopedMacroConfiguration() { SetConfiguration(m_previous); }
    ScopedMacroConfiguration(const ScopedMacroConfiguration&) = delete;
    ScopedMacroConfiguration& operator=(const ScopedMacroConfiguration&) = delete;

private:
    std::unique_ptr<TConfiguration> m_config;
    TConfiguration* m_previous = nullptr;
};

// A recording event-script caller while the object lives; `answer` decides each result.
class RecordingEventScripts {
public:
    struct Call {
        QString event;
        QVariantList params;
        QStringList paramListAtCall;  // the live list's items when the hook was called
    };
    using Answer = std::function<TEventScriptResult(const QString& event, const QVariantList& params)>;

    explicit RecordingEventScripts(Answer answer = {})
        : m_answer(std::move(answer))
    {
        // The lambda holds `this`, so the object has to stay in place while it is installed.
        m_previous = InstallEventScriptCaller([this](const QString& event, const QVariantList& params) {
            Call call{event, params, {}};
            // The third parameter is optional, and value() yields null when it holds another type.
            // The list is copied because its owner may change it after the call.
            if (params.size() > 2)
                if (auto* list = params.at(2).value<QStringList*>())
                    call.paramListAtCall = *list;
            // Recorded before the answer is made, so `answer` already finds the current call in
            // `calls`.
            calls.push_back(call);
            return m_answer ? m_answer(event, params) : TEventScriptResult{true, {}, 0, false};
        });
    }
    ~RecordingEventScripts() { InstallEventScriptCaller(std::move(m_previous)); }
    RecordingEventScripts(const RecordingEventScripts&) = delete;
    RecordingEventScripts& operator=(const RecordingEventScripts&) = delete;

    std::vector<Call> calls;

private:
    Answer m_answer;
    TEventScriptCaller m_previous;
};

}  // namespace zv::test
