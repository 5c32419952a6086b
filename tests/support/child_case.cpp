/*
 * Lets the test binary act as its own child: runChildCase passes a case name through the
 * environment, and SetUp in the child looks it up and exits with its result.
 */
#include "support/child_case.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

namespace test {

namespace {

// Built on first call, so registrations from other files' static initialisers work in whatever
// order they run.
std::map<std::string, std::function<int()>>& cases() {
    static std::map<std::string, std::function<int()>> registered;
    return registered;
}

class ChildCaseEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        const char* name = std::getenv("UMBRA_CHILD_CASE");
        if (!name) return;
        const auto found = cases().find(name);
        // Returning here instead would run the whole test suite inside the child.
        if (found == cases().end()) std::_Exit(99);
        std::exit(found->second());
    }
};

const auto* environment = ::testing::AddGlobalTestEnvironment(new ChildCaseEnvironment);

}  // namespace

bool registerChildCase(const std::string& name, std::function<int()> body) {
    // A second case under the same name replaces the first.
    cases()[name] = std::move(body);
    return true;
}

ChildResult runChildCase(const std::string& name, const std::string& workingDirectory,
                         const std::vector<std::string>& environment,
                         std::chrono::seconds timeout) {
    ChildOptions options;
    options.workingDirectory = workingDirectory;
    options.environment = environment;
    options.environment.push_back("UMBRA_CHILD_CASE=" + name);
    options.timeout = timeout;
    return runChild({std::filesystem::read_symlink("/proc/self/exe").string()}, options);
}

}  // namespace test
