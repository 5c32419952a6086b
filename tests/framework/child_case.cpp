/*
 * Registration fills a map from name to function during static initialisation. The global
 * environment's SetUp then looks up the name from UMBRA_CHILD_CASE and leaves the process before a
 * test starts, with status 99 if nobody registered that name. runChildCase starts the same
 * executable with that variable set and hands back what runChild reports.
 */
#include "child_case.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

namespace test {

namespace {

// A function-local static is built on first use, so a registration made by another source file's
// static initialiser finds the map ready whatever the initialisation order.
std::map<std::string, std::function<void()>>& cases() {
    static std::map<std::string, std::function<void()>> registered;
    return registered;
}

class ChildCaseEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        const char* name = std::getenv("UMBRA_CHILD_CASE");
        if (!name) return;
        const auto found = cases().find(name);
        if (found == cases().end()) std::_Exit(99);
        found->second();
        std::exit(0);  // the case returned instead of ending the process
    }
};

const auto* environment = ::testing::AddGlobalTestEnvironment(new ChildCaseEnvironment);

}  // namespace

bool registerChildCase(const std::string& name, std::function<void()> body) {
    cases()[name] = std::move(body);
    return true;
}

ChildResult runChildCase(const std::string& name, const std::string& workingDirectory) {
    ChildOptions options;
    options.workingDirectory = workingDirectory;
    options.environment = {"UMBRA_CHILD_CASE=" + name};
    options.timeout = std::chrono::seconds(30);
    return runChild({std::filesystem::read_symlink("/proc/self/exe").string()}, options);
}

}  // namespace test
