#include "tests/support/install_point_guard.h"

#include <algorithm>

#include <gtest/gtest-spi.h>

#include "foundation/install_points.h"

namespace zv::test {

void InstallPointGuard::OnTestStart(const ::testing::TestInfo&)
{
    m_saved.clear();
    for (const TInstallPoint& point : InstallPoints())
        m_saved.push_back({point.save(), point.fingerprint()});
}

void InstallPointGuard::OnTestEnd(const ::testing::TestInfo&)
{
    // Points registered during the test have no saved state to compare with.
    const TInstallPointTable& points = InstallPoints();
    for (size_t i = 0; i < m_saved.size() && i < points.size(); ++i) {
        const TInstallPoint& point = points[i];
        const std::string now = point.fingerprint();
        if (now == m_saved[i].fingerprint)
            continue;
        ADD_FAILURE() << "Install point \"" << point.name << "\" was not restored by the test (before: \""
                      << m_saved[i].fingerprint << "\", after: \"" << now << "\")";
        point.restore(m_saved[i].state);
    }
    m_saved.clear();
}

RestoreInstallPoints::RestoreInstallPoints(std::initializer_list<const char*> names)
{
    const TInstallPointTable& points = InstallPoints();
    for (const char* name : names) {
        const auto point = std::find_if(points.begin(), points.end(),
                                        [name](const TInstallPoint& p) { return p.name == name; });
        if (point == points.end()) {
            ADD_FAILURE() << "no install point \"" << name << '"';
            continue;
        }
        m_saved.emplace_back(size_t(point - points.begin()), point->save());
    }
}

RestoreInstallPoints::~RestoreInstallPoints()
{
    for (const auto& [index, state] : m_saved)
        InstallPoints()[index].restore(state);
}

std::vector<std::string> InstallPointGuardFailures(const std::function<void()>& action)
{
    const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
    InstallPointGuard guard;
    guard.OnTestStart(test);
    action();
    ::testing::TestPartResultArray results;
    {
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        guard.OnTestEnd(test);
    }
    std::vector<std::string> failures;
    for (int i = 0; i < results.size(); ++i)
        failures.emplace_back(results.GetTestPartResult(i).message());
    return failures;
}

void ExpectGuardNamesAndRestores(const std::vector<InstallPointLeak>& leaks)
{
    for (const InstallPointLeak& c : leaks) {
        SCOPED_TRACE(c.point);
        const std::vector<std::string> failures = InstallPointGuardFailures(c.leak);
        ASSERT_EQ(failures.size(), 1U);
        EXPECT_NE(failures[0].find('"' + std::string(c.point) + '"'), std::string::npos) << failures[0];
        EXPECT_TRUE(c.isBack());
    }
}

void ExpectInstallPointsRoundTrip()
{
    for (const TInstallPoint& point : InstallPoints()) {
        SCOPED_TRACE(point.name);
        const std::string before = point.fingerprint();
        EXPECT_EQ(point.fingerprint(), before) << "reading the point changed it";
        point.restore(point.save());
        EXPECT_EQ(point.fingerprint(), before) << "restoring the saved state changed it";
    }
}

}  // namespace zv::test
