#pragma once

// Late-bound automation of outside programs: an object made by its program id ("Outlook.Application",
// "AcroExch.PDDoc", ...) whose members are read, written and called by name with QVariant
// arguments. A member's result may itself be an object (QVariant holding a TAutomationObject).
//
// The programs this drives are Windows programs. This system has none of them, so its factory
// refuses every program id with "<Programm> ist auf diesem System nicht verfügbar."; tests install
// a factory of their own.
//
// Thread rule: an object is used on the thread that made it; the factory is installed on the main
// thread between runs.

#include "foundation/res_text.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <utility>

namespace zv {

ZV_RESTEXT(rsAutomationNotAvailable, "%s ist auf diesem System nicht verfügbar.");

class IAutomationObject {
public:
    virtual ~IAutomationObject() = default;

    // A property; an indexed property (a collection's item) takes its index as argument.
    virtual QVariant Get(const QString& member, const QVariantList& args = {}) = 0;
    virtual void Set(const QString& member, const QVariant& value) = 0;
    // A method; its result is invalid when it has none.
    virtual QVariant Call(const QString& member, const QVariantList& args = {}) = 0;
};

using TAutomationObject = std::shared_ptr<IAutomationObject>;

// A value holding the object, as members return objects.
QVariant AutomationVariant(const TAutomationObject& object);
// The object a value holds; null when it holds none (an empty result, a plain value).
TAutomationObject AutomationObjectOf(const QVariant& value);
// As AutomationObjectOf, but a value that holds no object raises EZeError "<member>: Das Ergebnis
// ist kein Automatisierungsobjekt.", as a call on an empty object fails.
TAutomationObject RequireAutomationObject(const QVariant& value, const QString& member);

// Makes the object for a program id; null or empty when the program is not there.
using TAutomationFactory = std::function<TAutomationObject(const QString& programId)>;

// Installs the factory and returns the one before; empty: this system's, which has no programs.
TAutomationFactory InstallAutomationFactory(TAutomationFactory factory);

// The object for `programId`. Raises EZeError "<programName> ist auf diesem System nicht verfügbar."
// when no object can be made.
TAutomationObject CreateAutomationObject(const QString& programId, const QString& programName);

}  // namespace zv

Q_DECLARE_METATYPE(zv::TAutomationObject)
