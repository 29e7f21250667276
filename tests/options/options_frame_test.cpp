/*
 * Checks how the options frame ties its buttons to the main window's actions and where its link
 * labels lead. The first test calls ProtectActions repeatedly, changing one action's visibility in
 * between, and reads the outcome from the buttons and from the names the action handlers record.
 * The second compares label texts with and without a support address, then sends links through a
 * replaced help opener. Both install a temporary configuration before they build a frame.
 */
#include <gtest/gtest.h>

#include <QCommandLinkButton>
#include <QLabel>

#include "forms/ze_action.h"
#include "foundation/addresses.h"
#include "foundation/ze_error.h"
#include "options/options_frame.h"
#include "options_test_support.h"

namespace zv {
namespace {

const char* const kActionNames[] = {"ActOptionsChoiceLists", "ActOptionsApplication", "ActOptionsAssist",
                                    "ActAdminPreferences", "ActAdminLogin"};

// The main window's five actions, each counting its runs.
struct FiveActions {
    // Each action carries its name both as caption and as object name, so a button's text shows
    // which action it took it from. The handlers capture this, so the object must stay where it
    // was built.
    FiveActions()
    {
        for (const char* name : kActionNames) {
            auto* action = new TZeAction(QString::fromLatin1(name), &owner);
            action->setObjectName(QLatin1String(name));
            action->SetHandler([this, name] { runs << QLatin1String(name); });
            list << action;
        }
    }
    TZeAction* named(const char* name) const
    {
        for (TZeAction* action : list)
            if (action->objectName() == QLatin1String(name))
                return action;
        return nullptr;
    }
    // Parent of the actions and so the one that deletes them; list holds plain pointers without
    // ownership.
    QObject owner;
    QList<TZeAction*> list;
    QStringList runs;
};

TEST(OptionsFrame, HiddenActionLocksItsButtonUntilTheProtectionIsLifted)
{
    test::RunConfiguration run;
    TOptionsFrame frame;
    FiveActions actions;
    actions.named("ActOptionsAssist")->setVisible(false);
    frame.ProtectActions(actions.list);

    EXPECT_FALSE(frame.BtnAssist->isEnabled());
    // Locked means disabled but still in place. isVisible would be false here anyway, because the
    // frame is not shown.
    EXPECT_FALSE(frame.BtnAssist->isHidden());
    EXPECT_EQ(frame.BtnAssist->text(), "A&ssistent...");
    EXPECT_EQ(frame.BtnAssist->description(), "Diese Funktion wurde vom Administrator gesperrt.");
    // Qt ignores click on a disabled button, so the check of runs below finds no entry for the
    // assistant.
    frame.BtnAssist->click();
    // The other buttons are bound: captions from their actions, clicks run them.
    EXPECT_EQ(frame.BtnOptAppl->text(), "ActOptionsApplication");
    frame.BtnOptAppl->click();
    EXPECT_EQ(actions.runs, QStringList{"ActOptionsApplication"});
    EXPECT_EQ(frame.BtnAdminLogin->description(), "Als Programm-Administrator anmelden");

    actions.named("ActOptionsAssist")->setVisible(true);
    frame.ProtectActions(actions.list);
    EXPECT_TRUE(frame.BtnAssist->isEnabled());
    EXPECT_NE(frame.BtnAssist->description(), "Diese Funktion wurde vom Administrator gesperrt.");
    frame.BtnAssist->click();
    EXPECT_EQ(actions.runs, (QStringList{"ActOptionsApplication", "ActOptionsAssist"}));

    // Hidden again: the old binding is gone, a click runs nothing twice.
    actions.named("ActOptionsAssist")->setVisible(false);
    frame.ProtectActions(actions.list);
    frame.BtnAssist->click();
    // An empty list takes the action away even from a button that worked before: it is locked and
    // the count stays at two.
    frame.ProtectActions({});
    frame.BtnOptAppl->click();
    EXPECT_EQ(actions.runs.size(), 2);
    EXPECT_FALSE(frame.BtnOptAppl->isEnabled());
}

TEST(OptionsFrame, LinksOpenTheirOwnHelpAndSupportSearch)
{
    test::RunConfiguration run;
    run.config.MakerSupportSearchUrl = "https://support.example/suche";
    TOptionsFrame frame;
    const struct {
        QLabel* label;
        // The closing quote ends the number, so 22 cannot match a longer topic such as 221.
        const char* help;
        const char* support;
    } cases[] = {
        {frame.LinkLabelOptAppl, "helpcontext:1100\"", "suche?zeaction=ActOptionsApplication#searchresult"},
        {frame.LinkLabelPreferences, "helpcontext:22\"", "suche?zeaction=ActAdminPreferences#Ansicht"},
        {frame.LinkLabelChoiceLists, "helpcontext:1904\"", "suche?zeaction=ActOptionsChoiceLists#searchresult"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.label->text().contains(QLatin1String(c.help))) << c.label->text().toStdString();
        EXPECT_TRUE(c.label->text().contains(QLatin1String(c.support))) << c.label->text().toStdString();
    }

    // Without a support address the labels offer the help link alone.
    run.config.MakerSupportSearchUrl.clear();
    TOptionsFrame without;
    for (QLabel* label : {without.LinkLabelOptAppl, without.LinkLabelAdminLogin}) {
        EXPECT_FALSE(label->text().contains("Support-Recherche")) << label->text().toStdString();
        EXPECT_TRUE(label->text().contains("Lokale Hilfe"));
    }

    QList<int> opened;
    const HelpContextOpener previous = InstallHelpContextOpener([&opened](int context) {
        opened << context;
        return true;
    });
    TOptionsFrame::HelpAndSupportLinkClick("helpcontext:1100");
    EXPECT_THROW(TOptionsFrame::HelpAndSupportLinkClick("helpcontext:elf"), EZeError);
    // Put back before opened goes out of scope, because the opener refers to it. The single entry
    // below shows that the malformed link threw without opening a topic.
    InstallHelpContextOpener(previous);
    EXPECT_EQ(opened, QList<int>{1100});
}

}  // namespace
}  // namespace zv
