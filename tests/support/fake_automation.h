#pragma once

// A scripted automation object for tests: members answer through functions the test sets, every
// access is recorded in order, and properties without an answer keep what was set.

#include "capture/automation/automation_object.h"

#include <QMap>
#include <QStringList>
#include <functional>
#include <memory>

namespace zv::test {

class FakeAutomationObject : public IAutomationObject {
public:
    using Answer = std::function<QVariant(const QVariantList& args)>;

    explicit FakeAutomationObject(QString name = {}) : m_name(std::move(name)) { }

    // The answer of a property read or a method call (one table for both).
    void On(const QString& member, Answer answer) { m_answers[member.toLower()] = std::move(answer); }
    void OnValue(const QString& member, const QVariant& value)
    {
        On(member, [value](const QVariantList&) { return value; });
    }

    QVariant Get(const QString& member, const QVariantList& args = {}) override
    {
        record(QStringLiteral("get"), member, args);
        return answer(member, args);
    }
    void Set(const QString& member, const QVariant& value) override
    {
        record(QStringLiteral("set"), member, {value});
        m_properties[member.toLower()] = value;
    }
    QVariant Call(const QString& member, const QVariantList& args = {}) override
    {
        record(QStringLiteral("call"), member, args);
        return answer(member, args);
    }

    // "get Name(args)", "set Name(value)", "call Name(arg, arg)", each prefixed by the object's
    // name and a dot when it has one.
    const QStringList& log() const { return m_log; }
    QVariant property(const QString& member) const { return m_properties.value(member.toLower()); }

private:
    QVariant answer(const QString& member, const QVariantList& args)
    {
        auto it = m_answers.constFind(member.toLower());
        if (it != m_answers.constEnd())
            return (*it)(args);
        return m_properties.value(member.toLower());
    }
    void record(const QString& kind, const QString& member, const QVariantList& args)
    {
        QStringList texts;
        for (const QVariant& arg : args)
            texts << (AutomationObjectOf(arg) ? QStringLiteral("<object>") : arg.toString());
        m_log << kind + QLatin1Char(' ') + (m_name.isEmpty() ? QString() : m_name + QLatin1Char('.')) + member +
                     QLatin1Char('(') + texts.join(QStringLiteral(", ")) + QLatin1Char(')');
    }

    QString m_name;
    QMap<QString, Answer> m_answers;
    QMap<QString, QVariant> m_properties;
    QStringList m_log;
};

// Installs a factory for the scope's lifetime and puts the one before back; a factory that gives
// null for an id refuses it as this system does.
class ScopedAutomationFactory {
public:
    explicit ScopedAutomationFactory(std::function<TAutomationObject(const QString& programId)> make)
        : m_previous(InstallAutomationFactory(std::move(make)))
    {
    }
    ~ScopedAutomationFactory() { InstallAutomationFactory(std::move(m_previous)); }
    ScopedAutomationFactory(const ScopedAutomationFactory&) = delete;
    ScopedAutomationFactory& operator=(const ScopedAutomationFactory&) = delete;

private:
    TAutomationFactory m_previous;
};

}  // namespace zv::test
