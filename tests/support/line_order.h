#pragma once

#include <gtest/gtest.h>

#include <QStringList>

namespace zv::test {

// Whether `expected` appears in `lines` in this order (other lines may lie between); the
// failure names the first line missing and shows all lines.
::testing::AssertionResult LinesInOrder(const QStringList& lines, const QStringList& expected);

}  // namespace zv::test
