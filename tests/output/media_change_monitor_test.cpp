/*
 * Checks MediumInsertedByEvent against a table of udev events: action, node and media property go
 * in with the watched node, and an optional bool comes out.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "output/disc/media_change_monitor.h"

namespace zv {
namespace {

// Only a change of the watched node counts; a medium is in when udev says "1".
TEST(MediaChangeMonitorTest, EventsOfTheWatchedNode)
{
    struct Case {
        const char* action;
        const char* node;
        const char* media;
        const char* watched;
        std::optional<bool> inserted;
    };
    // nullopt is not the same as false: false reports a change that leaves the watched node
    // without a medium, nullopt an event to ignore, such as a change of /dev/sr1 while /dev/sr0 is
    // watched.
    const std::vector<Case> cases = {
        {"change", "/dev/sr0", "1", "/dev/sr0", true},
        {"change", "/dev/sr0", "", "/dev/sr0", false},
        {"change", "/dev/sr0", "0", "/dev/sr0", false},
        {"change", "/dev/sr1", "1", "/dev/sr0", std::nullopt},
        {"add", "/dev/sr0", "1", "/dev/sr0", std::nullopt},
        {"remove", "/dev/sr0", "", "/dev/sr0", std::nullopt},
        {"change", "/dev/sr0", "1", "", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MediumInsertedByEvent(QString::fromLatin1(c.action), QString::fromLatin1(c.node),
                                        QString::fromLatin1(c.media), QString::fromLatin1(c.watched)),
                  c.inserted)
            << c.action << ' ' << c.node << ' ' << c.media << ' ' << c.watched;
}

}  // namespace
}  // namespace zv
