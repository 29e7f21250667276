#include "capture/automation/automation_object.h"

#include "tests/support/error_message.h"
#include "tests/support/fake_automation.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(AutomationObject, ThisSystemRefusesEveryProgramByTheCallersName)
{
    EXPECT_EQ(test::errorOf([] { CreateAutomationObject(QStringLiteral("AcroExch.App"), QStringLiteral("Acrobat")); }),
              "Acrobat ist auf diesem System nicht verfügbar.");
    EXPECT_EQ(test::errorOf([] {
                  CreateAutomationObject(QStringLiteral("Outlook.Application"), QStringLiteral("Outlook"));
              }),
              "Outlook ist auf diesem System nicht verfügbar.");
}

TEST(AutomationObject, InstalledFactoryMakesObjectsAndObjectsTravelInValues)
{
    auto fake = std::make_shared<test::FakeAutomationObject>(QStringLiteral("app"));
    test::ScopedAutomationFactory scope([fake](const QString& id) -> TAutomationObject {
        return id == QLatin1String("Some.Application") ? fake : nullptr;
    });
    TAutomationObject made = CreateAutomationObject(QStringLiteral("Some.Application"), QStringLiteral("Some"));
    EXPECT_EQ(made, fake);
    EXPECT_EQ(test::errorOf([] { CreateAutomationObject(QStringLiteral("Other.Application"), QStringLiteral("Other")); }),
              "Other ist auf diesem System nicht verfügbar.");

    QVariant value = AutomationVariant(made);
    EXPECT_EQ(AutomationObjectOf(value), fake);
    EXPECT_EQ(AutomationObjectOf(QVariant(QStringLiteral("text"))), nullptr);
    EXPECT_EQ(AutomationObjectOf(QVariant()), nullptr);
    EXPECT_EQ(test::errorOf([] { RequireAutomationObject(QVariant(5), QStringLiteral("Items")); }),
              "Items: Das Ergebnis ist kein Automatisierungsobjekt.");

    fake->Set(QStringLiteral("Left"), 10);
    fake->OnValue(QStringLiteral("Count"), 3);
    EXPECT_EQ(fake->Get(QStringLiteral("left")).toInt(), 10);
    EXPECT_EQ(fake->Call(QStringLiteral("Count")).toInt(), 3);
    EXPECT_EQ(fake->log(), (QStringList{"set app.Left(10)", "get app.left()", "call app.Count()"}));
}

}  // namespace
}  // namespace zv
