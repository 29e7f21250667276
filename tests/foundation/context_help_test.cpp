#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QHelpEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/addresses.h"
#include "foundation/ui/context_help.h"

namespace zv {
namespace {

class ContextHelpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = InstallHelpContextOpener([this](int context) {
            m_opened.push_back(context);
            return true;
        });
        m_box = new QWidget(&m_form);
        m_check = new QCheckBox(QStringLiteral("&Prüfen"), m_box);
        m_edit = new QLineEdit(m_box);
        auto* layout = new QVBoxLayout(m_box);
        layout->addWidget(m_check);
        layout->addWidget(m_edit);
        SetHelpContext(&m_form, 100);
        SetHelpContext(m_box, 200);
        SetHelpContext(m_check, 300);
        InstallContextHelp(&m_form);
    }
    void TearDown() override { InstallHelpContextOpener(m_previous); }

    // A click on the control in help mode.
    bool helpClick(QWidget* control)
    {
        QHelpEvent event(QEvent::WhatsThis, QPoint(1, 1), control->mapToGlobal(QPoint(1, 1)));
        return QApplication::sendEvent(control, &event) && event.isAccepted();
    }

    HelpContextOpener m_previous;
    std::vector<int> m_opened;
    QDialog m_form;
    QWidget* m_box = nullptr;
    QCheckBox* m_check = nullptr;
    QLineEdit* m_edit = nullptr;
};

TEST_F(ContextHelpTest, ControlsWithoutContextUseTheNearestParents)
{
    EXPECT_TRUE(m_form.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    EXPECT_EQ(HelpContextOf(m_check), 300);
    EXPECT_EQ(HelpContextOf(m_edit), 200);
    SetHelpContext(m_box, 0);
    EXPECT_EQ(HelpContextOf(m_edit), 100);
    QWidget alone;
    EXPECT_EQ(HelpContextOf(&alone), 0);
    EXPECT_EQ(HelpContextOf(nullptr), 0);
}

TEST_F(ContextHelpTest, HelpModeClickAndF1OpenTheControlsContext)
{
    EXPECT_TRUE(helpClick(m_check));
    EXPECT_TRUE(helpClick(m_edit));
    m_form.show();
    m_form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_form));
    m_edit->setFocus();
    QTest::keyClick(m_edit, Qt::Key_F1);
    m_check->setFocus();
    QTest::keyClick(m_check, Qt::Key_F1);
    EXPECT_EQ(m_opened, (std::vector<int>{300, 200, 200, 300}));
}

// A tool button without a context of its own has its item's.
TEST_F(ContextHelpTest, ToolButtonsUseTheirItemsContext)
{
    QAction item(QStringLiteral("Fett"));
    SetHelpContext(&item, 6035);
    EXPECT_EQ(HelpContextOf(&item), 6035);
    QToolButton button(m_box);
    button.setDefaultAction(&item);
    EXPECT_EQ(HelpContextOf(&button), 6035);
    SetHelpContext(&item, 0);
    EXPECT_EQ(HelpContextOf(&button), 200);
    EXPECT_EQ(HelpContextOf(nullptr), 0);
}

TEST_F(ContextHelpTest, NothingOpensWithoutAContext)
{
    SetHelpContext(&m_form, 0);
    SetHelpContext(m_box, 0);
    EXPECT_FALSE(helpClick(m_edit));
    m_form.show();
    m_form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_form));
    m_edit->setFocus();
    QTest::keyClick(m_edit, Qt::Key_F1);
    EXPECT_TRUE(m_opened.empty());
}

}  // namespace
}  // namespace zv
