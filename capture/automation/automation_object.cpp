#include "capture/automation/automation_object.h"

#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

ZV_RESTEXT(rsAutomationNoObject, "%s: Das Ergebnis ist kein Automatisierungsobjekt.");

TAutomationFactory& factory()
{
    static TAutomationFactory f;
    return f;
}

}  // namespace

QVariant AutomationVariant(const TAutomationObject& object)
{
    return QVariant::fromValue(object);
}

TAutomationObject AutomationObjectOf(const QVariant& value)
{
    if (!value.canConvert<TAutomationObject>() || value.metaType() != QMetaType::fromType<TAutomationObject>())
        return {};
    return value.value<TAutomationObject>();
}

TAutomationObject RequireAutomationObject(const QVariant& value, const QString& member)
{
    TAutomationObject object = AutomationObjectOf(value);
    if (!object)
        throw EZeError(SafeFormat(LoadResString(rsAutomationNoObject), {member}));
    return object;
}

TAutomationFactory InstallAutomationFactory(TAutomationFactory f)
{
    return std::exchange(factory(), std::move(f));
}

TAutomationObject CreateAutomationObject(const QString& programId, const QString& programName)
{
    TAutomationObject object;
    if (factory())
        object = factory()(programId);
    if (!object)
        throw EZeError(SafeFormat(LoadResString(rsAutomationNotAvailable), {programName}));
    return object;
}

}  // namespace zv
