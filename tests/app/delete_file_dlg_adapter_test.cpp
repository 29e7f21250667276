// Covers app/delete_file_dlg_adapter: what the main window passes reaches the dialog, and the
// dialog belongs to the adapter alone.

#include "app/delete_file_dlg_adapter.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "foundation/ui_seams.h"
#include "output/forms/form_delete_file_dlg.h"

namespace zv {
namespace {

TEST(DeleteFileDlgAdapter, PassesTheSourceAndOwnsTheDialogAlone)
{
    auto owner = std::make_unique<QWidget>();
    owner->show();
    TDeleteFileDlgAdapter adapter(owner.get());
    TFormDeleteFileDialog& form = adapter.Form();
    EXPECT_EQ(form.parent(), nullptr);
    const auto answerNo = [&form] { QTimer::singleShot(0, &form, [&form] { form.BtnNo->click(); }); };

    answerNo();
    EXPECT_EQ(adapter.Execute(QStringLiteral("Brief"), QString(), zedsArch, true, true, nullptr), mrNo);
    EXPECT_EQ(form.Source(), zedsArch);
    ASSERT_NE(form.windowHandle(), nullptr);
    EXPECT_EQ(form.windowHandle()->transientParent(), owner->windowHandle());

    // The main window going first leaves the dialog to the adapter, which still asks with it.
    owner.reset();
    answerNo();
    EXPECT_EQ(adapter.Execute(2, zedsTrash, false, true), mrNo);
    EXPECT_EQ(form.Source(), zedsTrash);
    EXPECT_FALSE(adapter.UseTrash());
}

}  // namespace
}  // namespace zv
