#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "foundation/settings/ini_file.h"
#include "foundation/ui/backstage_view.h"
#include "foundation/ui/bar_manager.h"
#include "foundation/ui/ribbon.h"

namespace zv {
namespace {

// A window "FormTest" with a ribbon: tabs Start and Hilfe, the contextual tabs Kontakt and
// Aufgabe, and on Start the groups "Start-Suchen" (ActFind, ActOpen) and "Start-Verwenden" (ActUse).
struct RibbonWindow {
    RibbonWindow()
    {
        window.setObjectName(QStringLiteral("FormTest"));
        ribbon = new TRibbon(&window);
        ribbon->setObjectName(QStringLiteral("Ribbon"));
        window.setMenuWidget(ribbon);
        start = ribbon->AddTab(QStringLiteral("RibbonTabStart"), QStringLiteral("Start"));
        help = ribbon->AddTab(QStringLiteral("RibbonTabHelp"), QStringLiteral("Hilfe"));
        contact = ribbon->AddTab(QStringLiteral("RibbonTabContact"), QStringLiteral("Kontakt"), true);
        todo = ribbon->AddTab(QStringLiteral("RibbonTabTodo"), QStringLiteral("Aufgabe"), true);
        find = group(QStringLiteral("Start-Suchen"), {QStringLiteral("ActFind"), QStringLiteral("ActOpen")});
        use = group(QStringLiteral("Start-Verwenden"), {QStringLiteral("ActUse")});
        manager = new TBarManager(&window);
        manager->CaptureDesign();
    }

    QToolBar* group(const QString& name, const QStringList& items)
    {
        auto* bar = new QToolBar(name.section(QLatin1Char('-'), 1));
        bar->setObjectName(name);
        for (const QString& item : items) {
            auto* action = new QAction(item.mid(3), &window);
            action->setObjectName(item);
            bar->addAction(action);
        }
        start->AddGroup(bar);
        return bar;
    }

    QMainWindow window;
    TRibbon* ribbon = nullptr;
    TRibbonTab* start = nullptr;
    TRibbonTab* help = nullptr;
    TRibbonTab* contact = nullptr;
    TRibbonTab* todo = nullptr;
    QToolBar* find = nullptr;
    QToolBar* use = nullptr;
    TBarManager* manager = nullptr;
};

TEST(RibbonTest, ContextualTabsShowOnlyInTheirContext)
{
    RibbonWindow w;
    EXPECT_EQ(w.ribbon->Tabs(), (QList<TRibbonTab*>{w.start, w.help, w.contact, w.todo}));
    EXPECT_EQ(w.ribbon->Tab(QStringLiteral("RibbonTabTodo")), w.todo);
    EXPECT_EQ(w.ribbon->Tab(QStringLiteral("RibbonTabCAD")), nullptr);
    EXPECT_EQ(w.todo->Caption(), QStringLiteral("Aufgabe"));
    EXPECT_TRUE(w.todo->Contextual());
    EXPECT_FALSE(w.help->Contextual());
    EXPECT_TRUE(w.ribbon->IsTabShown(w.start));
    EXPECT_FALSE(w.ribbon->IsTabShown(w.contact));
    EXPECT_FALSE(w.ribbon->IsTabShown(w.todo));
    EXPECT_EQ(w.ribbon->ActiveTab(), w.start);

    // A hidden tab cannot be activated.
    w.ribbon->SetActiveTab(w.todo);
    EXPECT_EQ(w.ribbon->ActiveTab(), w.start);

    w.ribbon->SetContextualTabVisible(w.todo, true);
    w.ribbon->SetContextualTabVisible(w.contact, true);
    w.ribbon->SetActiveTab(w.todo);
    EXPECT_EQ(w.ribbon->ActiveTab(), w.todo);

    // Hiding the active tab leaves a shown one active.
    w.ribbon->HideContextualTabs();
    EXPECT_FALSE(w.ribbon->IsTabShown(w.contact));
    EXPECT_FALSE(w.ribbon->IsTabShown(w.todo));
    EXPECT_TRUE(w.ribbon->IsTabShown(w.start));
    EXPECT_TRUE(w.ribbon->IsTabShown(w.help));
    ASSERT_NE(w.ribbon->ActiveTab(), nullptr);
    EXPECT_FALSE(w.ribbon->ActiveTab()->Contextual());
}

TEST(RibbonTest, SearchBoxListsMatchingCommandsUpToDropDownCount)
{
    QWidget owner;
    QList<QAction*> actions;
    const auto add = [&](const QString& caption) {
        actions << new QAction(caption, &owner);
        return actions.last();
    };
    add(QStringLiteral("&Öffnen"));
    add(QStringLiteral("Dokument öffnen..."));
    add(QStringLiteral("Speichern"));
    add(QStringLiteral("Öffnen (versteckt)"))->setVisible(false);
    add(QString())->setSeparator(true);
    auto* openWith = new QMenu(QStringLiteral("Öffnen &mit"), &owner);
    actions << openWith->menuAction();
    actions << actions.first();  // listed twice by the source, shown once

    struct Case {
        QString text;
        int dropDownCount;
        QString removedByOwner;  // caption OnPopulate takes off the menu
        QStringList shown;
    };
    const Case cases[] = {
        {QStringLiteral("öffnen"), 8, {}, {"&Öffnen", "Dokument öffnen...", "Öffnen &mit"}},
        {QStringLiteral(" ÖFFNEN "), 2, {}, {"&Öffnen", "Dokument öffnen..."}},
        // The owner's filter works on every match, the count cuts what remains.
        {QStringLiteral("öffnen"), 2, QStringLiteral("&Öffnen"), {"Dokument öffnen...", "Öffnen &mit"}},
        {QStringLiteral("Öffnen m"), 8, {}, {"Öffnen &mit"}},
        {QStringLiteral("Drucken"), 8, {}, {}},
        {QString(), 8, {}, {}},
    };

    TRibbonSearchBox box;
    box.SetActions([&actions] { return actions; });
    QStringList populated;
    QString removed;
    box.OnPopulate = [&](QMenu* results, const QString& text) {
        populated << text;
        for (QAction* entry : results->actions())
            if (entry->text() == removed)
                results->removeAction(entry);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " / " + std::to_string(c.dropDownCount));
        populated.clear();
        removed = c.removedByOwner;
        box.SetDropDownCount(c.dropDownCount);
        box.Search(c.text);
        QStringList shown;
        for (const QAction* entry : box.ResultMenu()->actions())
            shown << entry->text();
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(populated, c.text.trimmed().isEmpty() ? QStringList() : QStringList{c.text.trimmed()});
    }

    // Typing searches; choosing a result runs the command itself and clears the box.
    box.SetDropDownCount(8);
    QTest::keyClicks(&box, QStringLiteral("speich"));
    ASSERT_EQ(box.ResultMenu()->actions().size(), 1);
    EXPECT_EQ(box.ResultMenu()->actions().first(), actions[2]);
    int saved = 0;
    QObject::connect(actions[2], &QAction::triggered, [&saved] { ++saved; });
    box.ResultMenu()->actions().first()->trigger();
    EXPECT_EQ(saved, 1);
    EXPECT_TRUE(box.text().isEmpty());

    // While the result menu holds the keyboard, typing still edits the search.
    box.show();
    QTest::keyClicks(&box, QStringLiteral("ffnen"));
    ASSERT_TRUE(box.ResultMenu()->isVisible());
    EXPECT_EQ(box.ResultMenu()->actions().size(), 3);
    QTest::keyClicks(box.ResultMenu(), QStringLiteral(" m"));
    EXPECT_EQ(box.text(), QStringLiteral("ffnen m"));
    EXPECT_EQ(box.ResultMenu()->actions().size(), 1);
    QTest::keyClick(box.ResultMenu(), Qt::Key_Backspace);
    QTest::keyClick(box.ResultMenu(), Qt::Key_Backspace);
    EXPECT_EQ(box.ResultMenu()->actions().size(), 3);
    box.clear();
    box.Search(box.text());
    EXPECT_FALSE(box.ResultMenu()->isVisible());

    EXPECT_EQ(box.objectName(), QStringLiteral("MTabAreaSearch"));
    EXPECT_EQ(box.placeholderText(), QStringLiteral("Befehle suchen"));
}

TEST(RibbonTest, BackstagePagesHideAndShow)
{
    RibbonWindow w;
    w.window.resize(640, 480);
    w.window.show();
    TBackstageView* backstage = w.ribbon->Backstage();
    QWidget* recent = backstage->AddPage(QStringLiteral("BackstageTabRecent"), QStringLiteral("Zuletzt verwendet"));
    backstage->AddPage(QStringLiteral("BackstageTabDatabase"), QStringLiteral("Datenbank"));
    backstage->AddPage(QStringLiteral("BackstageTabHelp"), QStringLiteral("Hilfe"));
    EXPECT_EQ(recent->objectName(), QStringLiteral("BackstageTabRecent"));
    EXPECT_EQ(backstage->Page(QStringLiteral("BackstageTabRecent")), recent);
    EXPECT_EQ(backstage->Page(QStringLiteral("BackstageTabMobile")), nullptr);
    EXPECT_EQ(backstage->CurrentPage(), QStringLiteral("BackstageTabRecent"));

    backstage->SetPageVisible(QStringLiteral("BackstageTabRecent"), false);
    EXPECT_FALSE(backstage->IsPageVisible(QStringLiteral("BackstageTabRecent")));
    EXPECT_TRUE(backstage->IsPageVisible(QStringLiteral("BackstageTabDatabase")));
    EXPECT_EQ(backstage->CurrentPage(), QStringLiteral("BackstageTabDatabase"));
    backstage->ShowPage(QStringLiteral("BackstageTabRecent"));
    EXPECT_EQ(backstage->CurrentPage(), QStringLiteral("BackstageTabDatabase"));
    backstage->ShowPage(QStringLiteral("BackstageTabHelp"));
    EXPECT_EQ(backstage->CurrentPage(), QStringLiteral("BackstageTabHelp"));
    backstage->SetPageVisible(QStringLiteral("BackstageTabDatabase"), false);
    backstage->SetPageVisible(QStringLiteral("BackstageTabHelp"), false);
    EXPECT_EQ(backstage->CurrentPage(), QString());
    backstage->SetPageVisible(QStringLiteral("BackstageTabRecent"), true);
    EXPECT_EQ(backstage->CurrentPage(), QStringLiteral("BackstageTabRecent"));

    // Opened over the whole window; Escape closes it.
    EXPECT_FALSE(w.ribbon->IsBackstageShown());
    w.ribbon->ApplicationButton()->click();
    EXPECT_TRUE(w.ribbon->IsBackstageShown());
    EXPECT_EQ(backstage->geometry(), w.window.rect());
    QTest::keyClick(backstage, Qt::Key_Escape);
    EXPECT_FALSE(w.ribbon->IsBackstageShown());
}

TEST(RibbonTest, BarManagerSavesAndLoadsRibbonGroups)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("FormTest.dxb"));
    {
        RibbonWindow w;
        QStringList bars;
        for (const QWidget* bar : w.manager->Bars())
            bars << bar->objectName();
        EXPECT_EQ(bars, (QStringList{"Toolbar_QuickAccess_Ribbon", "ToolbarTabArea", "ToolbarTabAreaSearch",
                                     "Start-Suchen", "Start-Verwenden"}));
        EXPECT_EQ(w.start->Groups(), (QList<QToolBar*>{w.find, w.use}));

        // The user hiding a group changes the layout; showing the window does not.
        w.window.show();
        EXPECT_FALSE(w.manager->Modified());
        w.use->toggleViewAction()->trigger();
        EXPECT_TRUE(w.use->isHidden());
        EXPECT_TRUE(w.manager->Modified());
        QAction* findItem = w.find->actions().first();
        w.find->removeAction(findItem);
        w.find->addAction(findItem);
        TMemIniFile ini(file);
        w.manager->SaveLayout(ini);
        ini.UpdateFile();
    }
    RibbonWindow w;
    w.window.show();
    EXPECT_FALSE(w.use->isHidden());
    TMemIniFile ini(file);
    w.manager->LoadLayout(ini, true);
    EXPECT_EQ(TBarManager::ItemNames(w.find), (QStringList{"ActOpen", "ActFind"}));
    EXPECT_TRUE(w.use->isHidden());
    EXPECT_TRUE(w.find->isVisible());
    // A hidden group takes its caption with it.
    EXPECT_FALSE(w.use->parentWidget()->isVisible());
    // The search box is an item of its bar and survives the bar's layout.
    EXPECT_EQ(TBarManager::ItemNames(w.ribbon->TabAreaSearchToolBar()), QStringList{"MTabAreaSearch"});
    QCoreApplication::processEvents();  // the bar lays its widgets out when asked to
    EXPECT_TRUE(w.ribbon->SearchBox()->isVisible());

    w.manager->ResetAllBars(false);
    EXPECT_EQ(TBarManager::ItemNames(w.find), (QStringList{"ActFind", "ActOpen"}));
    EXPECT_FALSE(w.use->isHidden());
    EXPECT_TRUE(w.use->parentWidget()->isVisible());
}

}  // namespace
}  // namespace zv
