#pragma once

#include <any>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace zv::test {

// Saves every registered install point (foundation/install_points.h) before each test and,
// after it, fails the test for each point that is not back to its saved state, naming the
// point, and puts that point back so that later tests start as this one did. test_main
// installs it for every test program.
class InstallPointGuard : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& test) override;
    void OnTestEnd(const ::testing::TestInfo& test) override;

private:
    struct Saved {
        std::any state;
        std::string fingerprint;
    };
    std::vector<Saved> m_saved;
};

// Saves the named install points and puts them back when it goes: for a test whose code under
// test installs them itself (start-up, InstallConfigurationProviders). An unknown name fails the
// test.
class RestoreInstallPoints {
public:
    explicit RestoreInstallPoints(std::initializer_list<const char*> names);
    ~RestoreInstallPoints();
    RestoreInstallPoints(const RestoreInstallPoints&) = delete;
    RestoreInstallPoints& operator=(const RestoreInstallPoints&) = delete;

private:
    std::vector<std::pair<size_t, std::any>> m_saved;  // index in the registry, state
};

// Runs `action` inside a guard's test start and end and returns the failures the guard reported
// (checks of the guard and of the folders' tables).
std::vector<std::string> InstallPointGuardFailures(const std::function<void()>& action);

// One point left changed on purpose: `leak` changes it, `isBack` tells that the behaviour from
// before is back.
struct InstallPointLeak {
    const char* point;
    std::function<void()> leak;
    std::function<bool()> isBack;
};

// For each leak: the guard reports exactly that point, by name, and puts it back.
void ExpectGuardNamesAndRestores(const std::vector<InstallPointLeak>& leaks);

// Checks that every registered point reads twice alike and that restoring what it saved leaves
// it as it was.
void ExpectInstallPointsRoundTrip();

}  // namespace zv::test
