#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "foundation/ui/form_input_box.h"

namespace zv {
namespace {

// The dialog shows caption, prompt and start text; OK gives the edited text, Esc nothing.
TEST(FormInputBoxTest, ReturnsTheEditedTextOnlyForOk)
{
    struct Case {
        bool ok;
        std::optional<QString> expected;
    };
    for (const Case& c : {Case{true, QStringLiteral("docid=1 OR docid=2")}, Case{false, std::nullopt}}) {
        QTimer::singleShot(0, [ok = c.ok] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Entwickler"));
            EXPECT_EQ(dialog->labelText(), QStringLiteral("WHERE"));
            EXPECT_EQ(dialog->textValue(), QStringLiteral("docid=1"));
            auto* edit = dialog->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            edit->end(false);
            QTest::keyClicks(edit, QStringLiteral(" OR docid=2"));
            QTest::keyClick(dialog, ok ? Qt::Key_Return : Qt::Key_Escape);
        });
        EXPECT_EQ(ExecInputBox(QStringLiteral("Entwickler"), QStringLiteral("WHERE"), QStringLiteral("docid=1")),
                  c.expected);
    }
}

}  // namespace
}  // namespace zv
