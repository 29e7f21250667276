#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "foundation/ui/form_password.h"
#include "foundation/ui_seams.h"

namespace zv {
namespace {

TEST(FormPasswordTest, CaptionsMaskedFieldAndEscape)
{
    TFormPassword form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Administrator"));
    EXPECT_EQ(form.LabelPW->text(), QStringLiteral("&Passwort eingeben:"));
    EXPECT_EQ(form.EditPW->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(form.BtnOK->isDefault());
    form.EditPW->setText(QStringLiteral("alt"));
    form.show();
    EXPECT_TRUE(form.EditPW->text().isEmpty());  // every showing starts empty
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), mrCancel);
}

TEST(FormPasswordTest, PromptReturnsTheEntryOnlyForOk)
{
    struct Case {
        bool ok;
        QString expected;
    };
    for (const Case& c : {Case{true, QStringLiteral("geheim")}, Case{false, QString()}}) {
        QTimer::singleShot(0, [ok = c.ok] {
            auto* form = qobject_cast<TFormPassword*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->windowTitle(), QStringLiteral("Archiv"));
            EXPECT_EQ(form->LabelPW->text(), QStringLiteral("Kennwort des Archivs:"));
            QTest::keyClicks(form->EditPW, QStringLiteral("geheim"));
            (ok ? form->BtnOK : form->BtnCancel)->click();
        });
        EXPECT_EQ(ExecPasswordDialog(QStringLiteral("Archiv"), QStringLiteral("Kennwort des Archivs:")), c.expected);
    }
}

}  // namespace
}  // namespace zv
