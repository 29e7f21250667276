#include "foundation/form_environment.h"

#include <utility>

namespace zv {

namespace {

FormEnvironmentProvider& environmentProvider()
{
    static FormEnvironmentProvider provider;
    return provider;
}

FormScriptEventHook& scriptHook()
{
    static FormScriptEventHook hook;
    return hook;
}

}  // namespace

FormEnvironmentProvider InstallFormEnvironmentProvider(FormEnvironmentProvider provider)
{
    return std::exchange(environmentProvider(), std::move(provider));
}

std::optional<TFormEnvironment> CurrentFormEnvironment()
{
    const auto& provider = environmentProvider();
    return provider ? provider() : std::nullopt;
}

FormScriptEventHook InstallFormScriptEventHook(FormScriptEventHook hook)
{
    return std::exchange(scriptHook(), std::move(hook));
}

bool CallFormEventScript(const TFormEnvironment& env, const QString& eventName, const QVariantList& args)
{
    const auto& hook = scriptHook();
    if (!env.allowEventScripting || !hook)
        return true;
    return hook(eventName, args);
}

}  // namespace zv
