#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <QAction>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>

#include "foundation/ui/bar_manager.h"
#include "foundation/form_environment.h"
#include "foundation/ui/form_settings.h"
#include "foundation/settings/ini_file.h"
#include "foundation/ui/menu_layout.h"
#include "tests/foundation/ini_test_util.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

// A main window with `barCount` tool bars ("Bar0", ...; each with its own item and Bar0 with
// two more) and a menu "MenuFile" holding two of the items.
struct TestWindow {
    explicit TestWindow(const QString& name, int barCount = 2)
    {
        window.setObjectName(name);
        for (int i = 0; i < barCount; ++i) {
            QToolBar* bar = window.addToolBar(QStringLiteral("Leiste %1").arg(i));
            bar->setObjectName(QStringLiteral("Bar%1").arg(i));
            bar->addAction(item(QStringLiteral("Act%1").arg(i)));
            bars << bar;
        }
        bars[0]->addSeparator();
        bars[0]->addAction(item(QStringLiteral("ActOpen")));
        menu = window.menuBar()->addMenu(QStringLiteral("&Datei"));
        menu->setObjectName(QStringLiteral("MenuFile"));
        menu->addAction(window.findChild<QAction*>(QStringLiteral("ActOpen")));
        menu->addAction(window.findChild<QAction*>(QStringLiteral("Act1")));
        manager = new TBarManager(&window);
        manager->CaptureDesign();
    }

    QAction* item(const QString& name)
    {
        auto* a = new QAction(name + QStringLiteral(" Text"), &window);
        a->setObjectName(name);
        return a;
    }

    QMainWindow window;
    QList<QToolBar*> bars;
    QMenu* menu = nullptr;
    TBarManager* manager = nullptr;
};

class MenuLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.userSettingsPath = dir.path() + QLatin1Char('/');
        env.computerName = QStringLiteral("PC1");
        env.programFolder = dir.filePath(QStringLiteral("programm/"));
        m_prevEnv = InstallFormEnvironmentProvider([this] { return std::optional<TFormEnvironment>(env); });
        MenuSettingsLoadFailed = false;
    }
    void TearDown() override
    {
        InstallFormEnvironmentProvider(m_prevEnv);
        InstallFormScriptEventHook({});
        MenuSettingsLoadFailed = false;
        SetLanguageTexts({});
    }

    QString layoutFile(const QString& form) const { return dir.filePath(form + QStringLiteral(".dxb")); }

    test::ScriptedSeams ui;
    QTemporaryDir dir;
    TFormEnvironment env;

private:
    FormEnvironmentProvider m_prevEnv;
};

TEST_F(MenuLayoutTest, LayoutRoundTripKeepsItemsAndVisibility)
{
    {
        TestWindow w(QStringLiteral("FormTest"));
        w.bars[0]->removeAction(w.bars[0]->actions().first());
        w.bars[0]->addAction(w.window.findChild<QAction*>(QStringLiteral("Act0")));
        w.bars[1]->hide();
        w.menu->setTitle(QStringLiteral("Eigene"));
        EXPECT_EQ(SaveMenuSettings(*w.manager, true), layoutFile(QStringLiteral("FormTest")));
        EXPECT_FALSE(QFile::exists(layoutFile(QStringLiteral("FormTest"))));  // nothing changed yet
        w.manager->SetModified(true);
        EXPECT_EQ(SaveMenuSettings(*w.manager, true), layoutFile(QStringLiteral("FormTest")));
    }
    TMemIniFile saved(layoutFile(QStringLiteral("FormTest")));
    EXPECT_EQ(saved.ReadString(QStringLiteral("Zevara Ixa"), QStringLiteral("Language"), {}), QStringLiteral("DEU"));
    EXPECT_TRUE(saved.ReadString(QStringLiteral("Zevara Ixa"), QStringLiteral("Version"), {}).startsWith(QStringLiteral("23.")));

    TestWindow w(QStringLiteral("FormTest"));
    LoadMenuSettings(*w.manager);
    EXPECT_EQ(TBarManager::ItemNames(w.bars[0]), (QStringList{QStringLiteral("-"), QStringLiteral("ActOpen"), QStringLiteral("Act0")}));
    EXPECT_TRUE(w.bars[1]->isHidden());
    EXPECT_EQ(w.menu->title(), QStringLiteral("Eigene"));
    EXPECT_EQ(TBarManager::ItemNames(w.menu), (QStringList{QStringLiteral("ActOpen"), QStringLiteral("Act1")}));

    ResetAllBars(*w.manager, true);
    EXPECT_EQ(TBarManager::ItemNames(w.bars[0]), (QStringList{QStringLiteral("Act0"), QStringLiteral("-"), QStringLiteral("ActOpen")}));
    EXPECT_FALSE(w.bars[1]->isHidden());
    EXPECT_EQ(w.menu->title(), QStringLiteral("&Datei"));
}

TEST_F(MenuLayoutTest, RefusedNewerAndUnreadableFiles)
{
    const QString file = layoutFile(QStringLiteral("FormTest"));
    const QByteArray hideBar1 = "[FormTest.BarManager.Bar1]\r\nVisible=0\r\n";

    // Without the program's own section the file is moved aside and the design stays.
    test::writeBytes(file, hideBar1);
    {
        TestWindow w(QStringLiteral("FormTest"));
        LoadMenuSettings(*w.manager);
        EXPECT_FALSE(w.bars[1]->isHidden());
    }
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("FormTest_DE-SIK.dxb"))));

    // A newer major version is neither loaded nor moved.
    test::writeBytes(file, "[Zevara Ixa]\r\nLanguage=DEU\r\nVersion=99.0.0.1\r\n" + hideBar1);
    {
        TestWindow w(QStringLiteral("FormTest"));
        LoadMenuSettings(*w.manager);
        EXPECT_FALSE(w.bars[1]->isHidden());
    }
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_FALSE(MenuSettingsLoadFailed);

    // A version that is no number is a read error: moved to "-invalid", shown once, and no
    // layout is saved for the rest of the run.
    test::writeBytes(file, "[Zevara Ixa]\r\nLanguage=DEU\r\nVersion=x.1\r\n" + hideBar1);
    ui.answer(mrOk);
    TestWindow w(QStringLiteral("FormTest"));
    LoadMenuSettings(*w.manager);
    EXPECT_FALSE(w.bars[1]->isHidden());
    EXPECT_TRUE(QFile::exists(file + QStringLiteral("-invalid")));
    EXPECT_TRUE(MenuSettingsLoadFailed);
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_TRUE(ui.dialogs()[0].text.startsWith(QStringLiteral("Fehler beim Lesen der Datei \"%1\". Starten Sie das "
                                                               "Programm bitte neu.\n")
                                                    .arg(file)));

    w.manager->SetModified(true);
    EXPECT_EQ(SaveMenuSettings(*w.manager, true), file);
    EXPECT_EQ(SaveMenuSettings(*w.manager, false), file);
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(MenuLayoutTest, InvalidWindowStateIsAReadError)
{
    const QString file = layoutFile(QStringLiteral("FormTest"));
    test::writeBytes(file, "[Zevara Ixa]\r\nLanguage=DEU\r\nVersion=23.0\r\n[FormTest.BarManager]\r\nMainWindowState=AAAA\r\n");
    ui.answer(mrOk);
    TestWindow w(QStringLiteral("FormTest"));
    LoadMenuSettings(*w.manager);
    EXPECT_TRUE(MenuSettingsLoadFailed);
    EXPECT_TRUE(QFile::exists(file + QStringLiteral("-invalid")));
}

const QByteArray kTodoTab22 =
    "[Zevara Ixa]\r\nLanguage=DEU\r\nVersion=22.1.0.5\r\n"
    "[FormZeMain.BarManager.FormZeMain_Ribbon.Tab8]\r\nGroupCount=3\r\n"
    "[FormZeMain.BarManager.FormZeMain_Ribbon.Tab8.Group2]\r\nCaption=Aufgaben\r\n";

TEST_F(MenuLayoutTest, MainWindowLayoutOfVersion22GainsTheTaskGroups)
{
    struct Case {
        const char* what;
        QByteArray text;
        bool refused;
    } cases[] = {
        {"three groups", kTodoTab22, false},
        {"four groups", QByteArray(kTodoTab22).replace("GroupCount=3", "GroupCount=4"), true},
        {"group 3 present", kTodoTab22 + "[FormZeMain.BarManager.FormZeMain_Ribbon.Tab8.Group3]\r\nCaption=x\r\n", true},
        {"group 2 missing", "[Zevara Ixa]\r\nVersion=22.0\r\n[FormZeMain.BarManager.FormZeMain_Ribbon.Tab8]\r\nGroupCount=3\r\n", true},
        {"no version", "[Zevara Ixa]\r\nLanguage=DEU\r\n", true},
    };
    const QString file = dir.filePath(QStringLiteral("FormZeMain.dxb"));
    for (const Case& c : cases) {
        test::writeBytes(file, c.text);
        TMemIniFile ini(file);
        bool refused = false;
        PrepareMenuSettingsFile(ini, QStringLiteral("FormZeMain.dxb"), refused);
        EXPECT_EQ(refused, c.refused) << c.what;
    }

    test::writeBytes(file, kTodoTab22);
    TMemIniFile ini(file);
    bool refused = true;
    EXPECT_EQ(PrepareMenuSettingsFile(ini, QStringLiteral("FormZeMain.dxb"), refused), 22);
    EXPECT_FALSE(refused);
    TMemIniFile migrated(file);
    const QString tab = QStringLiteral("FormZeMain.BarManager.FormZeMain_Ribbon.Tab8");
    EXPECT_EQ(migrated.ReadInteger(tab, QStringLiteral("GroupCount"), 0), 6);
    EXPECT_EQ(migrated.ReadString(tab + QStringLiteral(".Group3"), QStringLiteral("Caption"), {}), QStringLiteral("Navigieren"));
    EXPECT_EQ(migrated.ReadString(tab + QStringLiteral(".Group4"), QStringLiteral("ToolBar"), {}),
              QStringLiteral("ToolbarTodoArrange"));
    EXPECT_EQ(migrated.ReadString(tab + QStringLiteral(".Group5"), QStringLiteral("ToolBarVisible"), {}), QStringLiteral("1"));

    // Another window's old layout needs no migration.
    test::writeBytes(file, "[Zevara Ixa]\r\nLanguage=DEU\r\nVersion=20.0\r\n");
    TMemIniFile other(file);
    PrepareMenuSettingsFile(other, QStringLiteral("FormOther.dxb"), refused);
    EXPECT_FALSE(refused);
}

TEST_F(MenuLayoutTest, MainWindowLayoutOfVersion20ResetsTwoBarsAndIsWrittenBack)
{
    QByteArray text = QByteArray(kTodoTab22).replace("Version=22.1.0.5", "Version=20.3");
    for (int i = 0; i < 12; ++i)
        text += "[FormZeMain.BarManager.Bar" + QByteArray::number(i) + "]\r\nVisible=0\r\n";
    const QString file = layoutFile(QStringLiteral("FormZeMain"));
    test::writeBytes(file, text);

    TestWindow w(QStringLiteral("FormZeMain"), 12);
    LoadMenuSettings(*w.manager);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(w.bars[i]->isHidden(), i != 1 && i != 11) << i;
    EXPECT_EQ(MenuSettingsFileName, file);
    TMemIniFile written(file);
    EXPECT_TRUE(written.ReadString(QStringLiteral("Zevara Ixa"), QStringLiteral("Version"), {}).startsWith(QStringLiteral("23.")));
    EXPECT_EQ(written.ReadString(QStringLiteral("FormZeMain.BarManager.Bar1"), QStringLiteral("Visible"), {}), QStringLiteral("1"));
}

TEST_F(MenuLayoutTest, CaptionsOfAnotherLanguageAreRemoved)
{
    const QString file = layoutFile(QStringLiteral("FormTest"));
    test::writeBytes(file,
                "[Zevara Ixa]\r\nLanguage=ENU\r\nVersion=23.0\r\n"
                "[FormTest.BarManager.Bar0]\r\nName=Bar0\r\nCaption=Bar zero\r\n"
                "[FormTest.BarManager.Bar0.ItemLink0]\r\nCaption=Link text\r\n"
                "[FormTest.BarManager.Tab1]\r\nName=RibbonTab1\r\nCaption=My tab\r\n"
                "[FormTest.BarManager.Tab2]\r\nName=RibbonTabAdmin\r\nCaption=Admin\r\n"
                "[FormTest.BarManager.Bar5]\r\nToolBar=BarManagerBar2\r\nCaption=My bar\r\n");
    TestWindow w(QStringLiteral("FormTest"));
    LoadMenuSettings(*w.manager);
    EXPECT_EQ(w.bars[0]->windowTitle(), QStringLiteral("Leiste 0"));

    TMemIniFile ini(file);
    const auto caption = [&](const char* section) {
        return ini.ValueExists(QString::fromLatin1(section), QStringLiteral("Caption"));
    };
    EXPECT_FALSE(caption("FormTest.BarManager.Bar0"));
    EXPECT_TRUE(caption("FormTest.BarManager.Bar0.ItemLink0"));
    EXPECT_TRUE(caption("FormTest.BarManager.Tab1"));
    EXPECT_FALSE(caption("FormTest.BarManager.Tab2"));
    EXPECT_TRUE(caption("FormTest.BarManager.Bar5"));
}

TEST_F(MenuLayoutTest, AuditorModeAndScriptEvents)
{
    env.auditorMode = true;
    QDir().mkpath(env.programFolder);
    const QString audit = env.programFolder + QStringLiteral("AuditMenu.dxb");
    test::writeBytes(audit, "[Zevara Ixa]\r\nLanguage=DEU\r\nVersion=23.0\r\n[FormZeMain.BarManager.Bar0]\r\nVisible=0\r\n");
    test::writeBytes(layoutFile(QStringLiteral("FormZeMain")), "[Zevara Ixa]\r\nLanguage=DEU\r\nVersion=23.0\r\n");

    env.allowEventScripting = true;
    QStringList events;
    bool cancel = true;
    InstallFormScriptEventHook([&](const QString& name, const QVariantList& args) {
        events << name + QLatin1Char(':') + args.value(2).toString();
        return !cancel;
    });
    TestWindow w(QStringLiteral("FormZeMain"));
    LoadMenuSettings(*w.manager);
    EXPECT_FALSE(w.bars[0]->isHidden());
    EXPECT_EQ(events, QStringList{QStringLiteral("OnLoadMenuSettings:") + audit});

    cancel = false;
    events.clear();
    LoadMenuSettings(*w.manager);
    EXPECT_TRUE(w.bars[0]->isHidden());
    EXPECT_EQ(events, (QStringList{QStringLiteral("OnLoadMenuSettings:") + audit, QStringLiteral("AfterLoadMenuSettings:") + audit}));
    EXPECT_EQ(MenuSettingsFileName, audit);
}

TEST_F(MenuLayoutTest, NothingWrittenWithoutConfigurationOrFolder)
{
    TestWindow w(QStringLiteral("FormTest"));
    env.userSettingsPath = dir.filePath(QStringLiteral("fehlt/"));
    EXPECT_TRUE(SaveMenuSettings(*w.manager, false).isEmpty());
    InstallFormEnvironmentProvider({});
    EXPECT_TRUE(SaveMenuSettings(*w.manager, false).isEmpty());
    EXPECT_TRUE(GetMenuSettingsFileName(*w.manager).isEmpty());
    EXPECT_FALSE(LoadMenuSettings(*w.manager));
}

TEST_F(MenuLayoutTest, SettingsAppliedToBars)
{
    const QString languageIni = dir.filePath(QStringLiteral("Texte.ini"));
    test::writeBytes(languageIni, "[FormTest.BarManager.ActOpen]\r\nCaption=Open\r\nHint=Open a file|Opens a file from disk\r\nShortCut=Ctrl+O\r\n"
                             "[FormTest.BarManager.MenuFile]\r\nCaption=&File\r\n");
    env.languageIniFile = languageIni;
    env.menuCustomizing = false;
    TestWindow w(QStringLiteral("FormTest"));
    QAction* open = w.manager->FindItem(QStringLiteral("ActOpen"));
    SetApplicationHintSettings(true, true);

    EXPECT_EQ(open->text(), QStringLiteral("Open"));
    EXPECT_EQ(open->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(open->toolTip(), QStringLiteral("Open a file (Ctrl+O)"));
    EXPECT_EQ(w.menu->title(), QStringLiteral("&File"));
    for (QToolBar* bar : w.bars) {
        EXPECT_FALSE(bar->isMovable());
        EXPECT_FALSE(bar->isFloatable());
        EXPECT_EQ(bar->allowedAreas(), Qt::NoToolBarArea);
    }

    SetBarItemDescriptionsFromHints(*w.manager);
    EXPECT_EQ(open->statusTip(), QStringLiteral("Opens a file from disk"));

    env.menuCustomizing = true;
    SetApplicationHintSettings(true, false);
    EXPECT_EQ(open->toolTip(), QStringLiteral("Open a file"));
    EXPECT_TRUE(w.bars[0]->isMovable());
    EXPECT_EQ(w.bars[0]->allowedAreas(), Qt::AllToolBarAreas);

    // Loading a form's settings applies them as well.
    env.menuCustomizing = false;
    LoadFormSettings(&w.window);
    EXPECT_FALSE(w.bars[0]->isMovable());
}

TEST_F(MenuLayoutTest, SkinNamesAndColourSchemes)
{
    EXPECT_EQ(SkinDisplayName(QStringLiteral("WXI")), QStringLiteral("Windows 11"));
    EXPECT_EQ(SkinDisplayName(QStringLiteral("TheBezier|Leaf Rustle")), QStringLiteral("Vektor-Stil Laub"));
    EXPECT_EQ(SkinDisplayName(QStringLiteral("Unbekannt")), QStringLiteral("Unbekannt"));
    EXPECT_EQ(SkinNameFromDisplayName(QStringLiteral("Office 2019 Weiß")), QStringLiteral("Office2019White"));
    EXPECT_EQ(SkinNameFromDisplayName(QStringLiteral("Lichtpause")), QStringLiteral("Whiteprint"));

    SetLanguageTexts({{QStringLiteral("rsLanguageExt"), QStringLiteral("ENU")}});
    EXPECT_EQ(SkinDisplayName(QStringLiteral("WXI")), QStringLiteral("WXI"));
    EXPECT_EQ(SkinNameFromDisplayName(QStringLiteral("Windows 11")), QStringLiteral("Windows 11"));

    struct Case {
        const char* style;
        const char* scheme;
    } cases[] = {
        {"", "LightGray"},
        {"Native", "LightGray"},
        {"/home/u/Mein.SKINRES", "UserSkin"},
        {"TheBezier|Leaf Rustle", "TheBezier"},
        {"WXI", "WXI"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RibbonColorSchemeName(QString::fromUtf8(c.style)), QString::fromUtf8(c.scheme)) << c.style;
}

}  // namespace
}  // namespace zv
