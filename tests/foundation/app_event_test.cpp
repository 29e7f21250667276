// Unit: app_event (posting codes and values to the main window).
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include <QCoreApplication>
#include <QWidget>

#include "foundation/platform/app_event.h"
#include "foundation/ui/install_dialogs.h"
#include "tests/support/app_event_recorder.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

using Post = test::AppEventRecorder::Post;

TEST(AppEventTest, PostsFromAnyThreadArriveInOrderWithTheirValues)
{
    test::AppEventRecorder recorder;
    PostAppEvent(kAppMsgFtiProgressMax, 2000);
    std::thread worker([] {
        PostAppEvent(kAppMsgFtiProgressPos, 15);
        PostAppEvent(kAppMsgSysTaskCount, 3);
    });
    worker.join();
    PostAppEvent(kAppMsgFtiProgressPos, 0);
    const std::vector<Post> expected{{1134, 2000}, {1135, 15}, {1144, 3}, {1135, 0}};
    EXPECT_EQ(recorder.posts(), expected);
}

TEST(AppEventTest, PostsWithoutATargetAreDropped)
{
    const std::vector<Post> none;
    {
        test::AppEventRecorder recorder;
        ASSERT_EQ(AppEventTarget(), &recorder);
    }
    EXPECT_EQ(AppEventTarget(), nullptr);
    PostAppEvent(kAppMsgFtiProgressMax, 1);  // nobody to receive it, and nothing fails

    // A target destroyed without being taken out drops the posts as well.
    auto gone = std::make_unique<QObject>();
    QObject* previous = SetAppEventTarget(gone.get());
    gone.reset();
    EXPECT_EQ(AppEventTarget(), nullptr);
    PostAppEvent(kAppMsgFtiProgressMax, 2);
    SetAppEventTarget(previous);

    test::AppEventRecorder later;
    EXPECT_EQ(later.posts(), none);  // nothing of the dropped posts reaches a later target
}

TEST(AppEventTest, TheMainWindowOfTheDialogHandlersIsTheTarget)
{
    test::ScriptedSeams ui;
    QObject* previous = AppEventTarget();
    {
        QWidget window;
        InstallDialogHandlers(&window);
        EXPECT_EQ(AppEventTarget(), &window);
    }
    SetAppEventTarget(previous);
}

}  // namespace
}  // namespace zv
