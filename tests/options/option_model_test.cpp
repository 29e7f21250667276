/*
 * Checks that a TOptionModel reports a control nobody has set as false, visible and enabled, and
 * returns an integer stored under a control name.
 */
#include <gtest/gtest.h>

#include "options/option_model.h"

namespace zv {
namespace {

TEST(OptionModel, UnsetControlsReadEmptyVisibleAndEnabled)
{
    TOptionModel model;
    EXPECT_FALSE(model.Bool(QStringLiteral("CBSpellCheck")));
    EXPECT_TRUE(model.Visible(QStringLiteral("CBSpellCheck")));
    EXPECT_TRUE(model.Enabled(QStringLiteral("CBSpellCheck")));
    model.SetInt(QStringLiteral("CoboxStoreGridMode"), 2);
    EXPECT_EQ(model.Int(QStringLiteral("CoboxStoreGridMode")), 2);
}

}  // namespace
}  // namespace zv
