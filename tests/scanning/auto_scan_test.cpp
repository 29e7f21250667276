#include "foundation/form_environment.h"
#include "foundation/settings/ini_file.h"
#include "foundation/ze_error.h"
#include "scanning/frames/auto_scan.h"
#include "scanning/frames/auto_scan_options.h"
#include "tests/support/scripted_seams.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(AutoScanOptions, IntervalRule)
{
    struct Case {
        const char* text;
        char separator;
        int ms;
        const char* normalised;
        bool usable;
    };
    const Case cases[] = {
        { "2,5", ',', 2500, "2,5", true },
        { "2.5", ',', 2500, "2,5", true },
        { "2,5", '.', 2500, "2.5", true },
        { "1", ',', 1000, "1", true },
        { "0,5", ',', 4000, "0,5", false },
        { "0", ',', 4000, "0", false },
        { "abc", ',', 4000, "abc", false },
        { "", ',', 4000, "", false },
        { "0,9994", ',', 4000, "0,9994", false },
        { "0,9995", ',', 1000, "0,9995", true },
    };
    for (const Case& c : cases) {
        QString text = QString::fromUtf8(c.text);
        bool usable = !c.usable;
        EXPECT_EQ(ScanIntervalFromText(text, QChar(c.separator), &usable), c.ms) << c.text;
        EXPECT_EQ(text, QString::fromUtf8(c.normalised)) << c.text;
        EXPECT_EQ(usable, c.usable) << c.text;
    }
    EXPECT_EQ(ScanIntervalText(3000, u','), "3,0");
    EXPECT_EQ(ScanIntervalText(2500, u'.'), "2.5");
}

class AutoScanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_previous = InstallFormEnvironmentProvider([this] {
            TFormEnvironment env;
            env.userSettingsPath = m_dir.path() + u'/';
            return std::optional<TFormEnvironment>(env);
        });
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        InstallFormEnvironmentProvider(m_previous);
    }
    QString iniName() const { return m_dir.filePath(QStringLiteral("FormAutoScan.ini")); }

    QTemporaryDir m_dir;
    test::ScriptedSeams ui;

private:
    FormEnvironmentProvider m_previous;
};

// The stored interval shows with the user's separator; the box's values are stored on the end.
TEST_F(AutoScanTest, SettingsAreReadAndStored)
{
    {
        TFormAutoScan form;
        EXPECT_EQ(form.EditInterval->text(), "4,0");
        EXPECT_TRUE(form.CBBeepAfterScan->isChecked());
        EXPECT_EQ(form.LabelInfo->text(),
            "Beim produktiven Scannen wird automatisch im angegebenen Interval gescannt. "
            "Klicken Sie für weitere Hilfe bitte auf \"Hilfe\".");
    }
    WriteAutoScanOptions(iniName(), { 3000, false });
    {
        TFormAutoScan form;
        EXPECT_EQ(form.EditInterval->text(), "3,0");
        EXPECT_FALSE(form.CBBeepAfterScan->isChecked());
        form.EditInterval->setText(QStringLiteral("2.5"));
        form.CBBeepAfterScan->setChecked(true);
    }
    const TAutoScanOptions stored = ReadAutoScanOptions(iniName());
    EXPECT_EQ(stored.ScanInterval, 2500);
    EXPECT_TRUE(stored.BeepAfterScan);
}

// The button starts the timer at the box's interval and locks the options; any key stops.
TEST_F(AutoScanTest, StartAndStop)
{
    TFormAutoScan form;
    form.EditInterval->setText(QStringLiteral("2.5"));
    form.BtnScan->click();
    EXPECT_TRUE(form.TimerScan->isActive());
    EXPECT_EQ(form.TimerScan->interval(), 2500);
    EXPECT_EQ(form.EditInterval->text(), "2,5");
    EXPECT_FALSE(form.EditInterval->isEnabled());
    EXPECT_FALSE(form.CBBeepAfterScan->isEnabled());

    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(form.BtnScan, &key);
    EXPECT_FALSE(form.TimerScan->isActive());
    EXPECT_FALSE(form.BtnScan->isChecked());
    EXPECT_TRUE(form.EditInterval->isEnabled());

    form.BtnScan->click();
    form.BtnScan->click();
    EXPECT_FALSE(form.TimerScan->isActive());
    form.BtnScan->click();
    form.BtnClose->click();
    EXPECT_FALSE(form.TimerScan->isActive());
}

// Each showing makes the next capture the first again; the beep follows the box.
TEST_F(AutoScanTest, FirstScanFlagAndBeep)
{
    TFormAutoScan form;
    std::vector<bool> firsts;
    form.OnScan = [&](QObject* sender, bool first) {
        EXPECT_EQ(sender, &form);
        firsts.push_back(first);
    };
    form.show();
    form.DoScan();
    form.DoScan();
    EXPECT_EQ(ui.beeps(), 2);
    form.hide();
    form.CBBeepAfterScan->setChecked(false);
    form.show();
    form.DoScan();
    EXPECT_EQ(firsts, (std::vector<bool> { true, false, true }));
    EXPECT_EQ(ui.beeps(), 2);
    form.hide();
}

// A failed capture is shown, gives no beep, and the next capture is still passed as the first.
TEST_F(AutoScanTest, FailedCaptureIsNoFirstCapture)
{
    TFormAutoScan form;
    std::vector<bool> firsts;
    form.OnScan = [&](QObject*, bool first) {
        firsts.push_back(first);
        if (firsts.size() == 1)
            throw EZeError(QStringLiteral("Die JPeg-Qualität ist keine Zahl"));
    };
    form.show();
    ui.answer(mrOk);
    form.DoScan();
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs().at(0).text, "Die JPeg-Qualität ist keine Zahl");
    EXPECT_EQ(ui.beeps(), 0);
    form.DoScan();
    form.DoScan();
    EXPECT_EQ(firsts, (std::vector<bool> { true, true, false }));
    EXPECT_EQ(ui.beeps(), 2);
    form.hide();
}

TEST_F(AutoScanTest, UnusableIntervalIsReportedOnLeavingTheBox)
{
    TFormAutoScan form;
    for (const char* text : { "abc", "0,5" }) {
        form.EditInterval->setText(QString::fromUtf8(text));
        ui.answer(mrOk);
        form.EditIntervalExit();
        EXPECT_EQ(form.EditInterval->text(), "4,0") << text;
    }
    ASSERT_EQ(ui.dialogs().size(), 2u);
    EXPECT_EQ(ui.dialogs().at(0).text, "Ungültiges Scanintervall.");
    EXPECT_EQ(ui.dialogs().at(0).type, TMsgDlgType::mtWarning);

    form.EditInterval->setText(QStringLiteral("7.25"));
    form.EditIntervalExit();
    EXPECT_EQ(form.EditInterval->text(), "7,25");
    EXPECT_EQ(ui.dialogs().size(), 2u);
}

} // namespace
} // namespace zv
