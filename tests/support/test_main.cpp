// The main of every test program. Before any test runs, the program gets a settings folder of its
// own: XDG_CONFIG_HOME and XDG_DATA_HOME point into a fresh temporary folder, removed at the end,
// so neither the tests nor the games they start read the settings of whoever runs them, whether
// under ctest or started directly. A child case (support/child_case.h) keeps the folder its
// parent gave it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "support/process.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::optional<test::TempDir> settings;
    std::optional<test::ScopedEnv> config, data;
    if (std::getenv("UMBRA_CHILD_CASE") == nullptr) {
        settings.emplace();
        config.emplace("XDG_CONFIG_HOME", settings->file("config").c_str());
        data.emplace("XDG_DATA_HOME", settings->file("data").c_str());
    }
    return RUN_ALL_TESTS();
}
