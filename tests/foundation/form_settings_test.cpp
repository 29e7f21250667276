#include <gtest/gtest.h>

#include <optional>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include "foundation/form_environment.h"
#include "foundation/ui/form_settings.h"
#include "foundation/settings/ini_file.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

// A user settings folder in a temporary folder, a fixed desktop and no keys held; everything
// restored afterwards.
class FormSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.userSettingsPath = dir.path() + QLatin1Char('/');
        env.computerName = QStringLiteral("PC1");
        m_prevEnv = InstallFormEnvironmentProvider([this] { return std::optional<TFormEnvironment>(env); });
        m_prevPlatform = InstallFormPlatform({[this] { return held; }, [this] { return placeable; },
                                              [] { return QRect(0, 0, 1920, 1080); }});
        form.setObjectName(QStringLiteral("FormTest"));
        form.setGeometry(10, 20, 300, 200);
    }
    void TearDown() override
    {
        InstallFormEnvironmentProvider(m_prevEnv);
        InstallFormPlatform(m_prevPlatform);
        InstallFormScriptEventHook({});
    }

    QString settingsFile() const { return dir.filePath(QStringLiteral("FormTest.ini")); }

    void store(int left, int top, int width, int height, int windowState, const QString& computer = QStringLiteral("PC1"))
    {
        TMemIniFile ini(settingsFile());
        const QString section = QStringLiteral("Form@") + computer;
        ini.WriteInteger(section, QStringLiteral("Left"), left);
        ini.WriteInteger(section, QStringLiteral("Top"), top);
        ini.WriteInteger(section, QStringLiteral("Width"), width);
        ini.WriteInteger(section, QStringLiteral("Height"), height);
        ini.WriteInteger(QStringLiteral("Form"), QStringLiteral("WindowState"), windowState);
        ini.UpdateFile();
    }

    test::ScriptedSeams ui;
    QTemporaryDir dir;
    TFormEnvironment env;
    Qt::KeyboardModifiers held = Qt::NoModifier;
    bool placeable = true;
    QWidget form;

private:
    FormEnvironmentProvider m_prevEnv;
    TFormPlatform m_prevPlatform;
};

TEST_F(FormSettingsTest, BoundsRoundTripPerComputerInOneFile)
{
    form.setGeometry(100, 120, 500, 400);
    EXPECT_EQ(SaveFormSettings(&form), settingsFile());
    env.computerName = QStringLiteral("PC2");
    form.setGeometry(300, 320, 640, 480);
    SaveFormSettings(&form);

    TMemIniFile ini(settingsFile());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Form@PC1"), QStringLiteral("Width"), 0), 500);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Form@PC2"), QStringLiteral("Width"), 0), 640);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Form"), QStringLiteral("WindowState"), {}), QStringLiteral("0"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Form"), QStringLiteral("StayOnTop"), {}), QStringLiteral("0"));

    env.computerName = QStringLiteral("PC1");
    QWidget again;
    again.setObjectName(QStringLiteral("FormTest"));
    EXPECT_EQ(LoadFormSettings(&again), settingsFile());
    EXPECT_EQ(again.geometry(), QRect(100, 120, 500, 400));
}

TEST_F(FormSettingsTest, RestoreRules)
{
    struct Case {
        const char* what;
        QRect stored;
        int windowState;
        bool shiftCtrl;
        bool placeable;
        QRect expected;
        bool maximized;
    } cases[] = {
        {"plain", {40, 50, 600, 500}, 0, false, true, {40, 50, 600, 500}, false},
        {"height 50 ignores all bounds", {40, 50, 600, 50}, 0, false, true, {10, 20, 300, 200}, false},
        {"height 80 applies", {40, 50, 600, 80}, 0, false, true, {40, 50, 600, 80}, false},
        {"left of the desktop", {-300, 50, 600, 500}, 0, false, true, {0, 50, 600, 500}, false},
        {"beyond the desktop's width", {1881, 50, 600, 500}, 0, false, true, {50, 50, 600, 500}, false},
        {"at the desktop's width minus 40", {1880, 50, 600, 500}, 0, false, true, {1880, 50, 600, 500}, false},
        {"Shift and Ctrl keep the design but maximise", {40, 50, 600, 500}, 2, true, true, {10, 20, 300, 200}, true},
        {"maximised", {40, 50, 600, 500}, 2, false, true, {40, 50, 600, 500}, true},
        {"without placing: size and state only", {1900, 50, 600, 500}, 2, false, false, {10, 20, 600, 500}, true},
    };
    for (const Case& c : cases) {
        store(c.stored.x(), c.stored.y(), c.stored.width(), c.stored.height(), c.windowState);
        held = c.shiftCtrl ? (Qt::ShiftModifier | Qt::ControlModifier) : Qt::NoModifier;
        placeable = c.placeable;
        QWidget w;
        w.setObjectName(QStringLiteral("FormTest"));
        w.setGeometry(10, 20, 300, 200);
        LoadFormSettings(&w);
        EXPECT_EQ(w.geometry(), c.expected) << c.what;
        EXPECT_EQ(w.windowState().testFlag(Qt::WindowMaximized), c.maximized) << c.what;
    }
}

TEST_F(FormSettingsTest, FixedDialogAndMinimisedFormStoreNothing)
{
    QDialog fixed;
    fixed.setObjectName(QStringLiteral("FormTest"));
    fixed.setFixedSize(200, 100);
    EXPECT_EQ(SaveFormSettings(&fixed), settingsFile());
    EXPECT_FALSE(QFile::exists(settingsFile()));
    store(40, 50, 600, 500, 2);
    LoadFormSettings(&fixed);
    EXPECT_EQ(fixed.size(), QSize(200, 100));
    EXPECT_FALSE(fixed.windowState().testFlag(Qt::WindowMaximized));

    QFile::remove(settingsFile());
    form.setWindowState(Qt::WindowMinimized);
    SaveFormSettings(&form);
    EXPECT_FALSE(QFile::exists(settingsFile()));
}

TEST_F(FormSettingsTest, MaximisedFormStoresItsNormalBounds)
{
    form.show();
    form.setGeometry(100, 120, 500, 400);
    QApplication::processEvents();
    form.showMaximized();
    QApplication::processEvents();
    SaveFormSettings(&form);
    TMemIniFile ini(settingsFile());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Form"), QStringLiteral("WindowState"), -1), 2);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Form@PC1"), QStringLiteral("Width"), 0), 500);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Form@PC1"), QStringLiteral("Height"), 0), 400);
}

TEST_F(FormSettingsTest, WithoutPlacingTheStoredPositionStays)
{
    store(40, 50, 600, 500, 0);
    placeable = false;
    form.resize(700, 550);
    SaveFormSettings(&form);
    TMemIniFile ini(settingsFile());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Form@PC1"), QStringLiteral("Left"), 0), 40);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Form@PC1"), QStringLiteral("Top"), 0), 50);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Form@PC1"), QStringLiteral("Width"), 0), 700);
}

TEST_F(FormSettingsTest, ScriptEventsMayVetoLoading)
{
    store(40, 50, 600, 500, 2);
    env.allowEventScripting = true;
    QStringList events;
    bool cancel = true;
    InstallFormScriptEventHook([&](const QString& name, const QVariantList& args) {
        events << name + QLatin1Char(':') + args.value(1).toString();
        return !(cancel && name == QLatin1String("OnLoadFormSettings"));
    });
    LoadFormSettings(&form);
    EXPECT_EQ(form.geometry(), QRect(10, 20, 300, 200));
    EXPECT_FALSE(form.windowState().testFlag(Qt::WindowMaximized));
    EXPECT_EQ(events, QStringList{QStringLiteral("OnLoadFormSettings:") + settingsFile()});

    events.clear();
    cancel = false;
    LoadFormSettings(&form);
    EXPECT_EQ(form.geometry(), QRect(40, 50, 600, 500));
    EXPECT_EQ(events, (QStringList{QStringLiteral("OnLoadFormSettings:") + settingsFile(),
                                   QStringLiteral("AfterLoadFormSettings:") + settingsFile()}));

    // A failing script is logged under the form's name; the after-event still comes.
    events.clear();
    InstallFormScriptEventHook([&](const QString& name, const QVariantList&) -> bool {
        events << name;
        if (name == QLatin1String("OnLoadFormSettings"))
            throw EZeError(QStringLiteral("Skriptfehler"));
        return true;
    });
    LoadFormSettingsSafe(&form);
    EXPECT_EQ(ui.errorLogLines(), QStringList{QStringLiteral("FormTest.LoadUserSettings: Skriptfehler")});
    EXPECT_EQ(events, (QStringList{QStringLiteral("OnLoadFormSettings"), QStringLiteral("AfterLoadFormSettings")}));
}

TEST_F(FormSettingsTest, NoConfigurationAndSaveFailures)
{
    InstallFormEnvironmentProvider({});
    EXPECT_TRUE(SaveFormSettings(&form).isEmpty());
    EXPECT_TRUE(LoadFormSettings(&form).isEmpty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    env.userSettingsPath = dir.filePath(QStringLiteral("fehlt/"));
    InstallFormEnvironmentProvider([this] { return std::optional<TFormEnvironment>(env); });
    ui.answer(mrOk);
    EXPECT_TRUE(SaveFormSettings(&form).isEmpty());
    ASSERT_EQ(ui.dialogs().size(), 1u);
}

TEST(FormSizeTest, SizesScaleWithTheScreenResolution)
{
    EXPECT_EQ(ScaleByPPI(400, 144, 96), 600);
    EXPECT_EQ(ScaleByPPI(401, 144, 96), 602);  // 601.5 rounds up
    EXPECT_EQ(ScaleByPPI(300, 96, 144), 200);

    QWidget form;
    form.resize(600, 450);
    const TStoredFormSize here = StoreFormSize(&form);
    EXPECT_EQ(here.Width, 600);
    EXPECT_FALSE(FormSizeDiffers(&form, here));
    // The same size measured at two thirds of this resolution is 1.5 times smaller in pixels.
    const TStoredFormSize lowRes{400, 300, here.PPI * 2 / 3};
    if (here.PPI % 3 == 0) {
        EXPECT_FALSE(FormSizeDiffers(&form, lowRes));
    }
    EXPECT_TRUE(FormSizeDiffers(&form, {400, 300, here.PPI}));

    RestoreFormSize(&form, {800, 500, 0});
    EXPECT_EQ(form.size(), QSize(600, 450));
    RestoreFormSize(&form, {800, 500, here.PPI});
    EXPECT_EQ(form.size(), QSize(800, 500));
}

}  // namespace
}  // namespace zv
