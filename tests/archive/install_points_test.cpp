// Covers archive/install_points, archive/operation_undo and archive/systask_thread, and
// registers the archive's table for every test of this program.

#include <gtest/gtest.h>

#include <memory>

#include "archive/install_points.h"
#include "archive/archive_db.h"
#include "archive/operation_undo.h"
#include "archive/systask_thread.h"
#include "database/dataaccess/fd_connection.h"
#include "tests/support/install_point_guard.h"

namespace zv {
namespace {

// Before main, so that the guard of test_main watches the archive's points from the first test.
const bool kArchivePointsRegistered = (RegisterArchiveInstallPoints(), true);

// Keeps the address of the connection it was made with, so that a test can check identity. It does
// not own the connection, which must outlive the list.
class RecordingUndoList : public TOperationUndoList {
public:
    explicit RecordingUndoList(TFDConnection& connection) : connection(&connection) {}
    TFDConnection* connection;
};

TEST(ArchiveInstallPoints, RegisteredAndRoundTrip)
{
    ASSERT_TRUE(kArchivePointsRegistered);
    test::ExpectInstallPointsRoundTrip();
    // Each entry names a point, installs a substitute and then tells whether the default is back.
    test::ExpectGuardNamesAndRestores({
        {"OperationUndoListFactory",
         [] {
             InstallOperationUndoListFactory(
                 [](TFDConnection& c) { return std::make_unique<RecordingUndoList>(c); });
         },
         [] {
             TFDConnection connection;
             return CreateOperationUndoList(connection) == nullptr;
         }},
        {"SysTaskThreadFactory",
         [] { InstallSysTaskThreadFactory([](TArchiveDB&) { return std::unique_ptr<TSysTaskThread>(); }); },
         [] {
             TArchiveDB archive;
             // The substitute returns an empty pointer, so a null thread alone would not show
             // whether it is still installed. Installing an empty factory hands out the current
             // one, which is put back at once and tested for emptiness.
             const TSysTaskThreadFactory current = InstallSysTaskThreadFactory({});
             InstallSysTaskThreadFactory(current);
             return !current && CreateSysTaskThread(archive) == nullptr;
         }},
    });
}

TEST(OperationUndoListFactory, NoListUntilInstalledThenOnTheGivenConnection)
{
    TFDConnection connection;
    EXPECT_EQ(CreateOperationUndoList(connection), nullptr);
    const TOperationUndoListFactory previous = InstallOperationUndoListFactory(
        [](TFDConnection& c) { return std::make_unique<RecordingUndoList>(c); });
    const std::unique_ptr<TOperationUndoList> list = CreateOperationUndoList(connection);
    // The earlier factory is put back before the assertions, so a failing one cannot leave the
    // recording factory to later tests.
    InstallOperationUndoListFactory(previous);
    ASSERT_NE(list, nullptr);
    // The cast is valid because the factory installed above made this list. Comparing addresses
    // proves that the connection was passed on by reference, not copied.
    EXPECT_EQ(static_cast<RecordingUndoList&>(*list).connection, &connection);
}

}  // namespace
}  // namespace zv
