// The main of every test program. Before any test runs, the program gets a home of its own:
// HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_PICTURES_DIR point into a fresh temporary folder,
// removed at the end, so neither the tests nor the games they start read the settings or write
// the records and screenshots of whoever runs them, whether under ctest or started directly. A
// child case (support/child_case.h) keeps the folder its parent gave it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "support/process.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::optional<test::TempDir> settings;
    std::optional<test::ScopedEnv> home, config, data, pictures;
    if (std::getenv("UMBRA_CHILD_CASE") == nullptr) {
        settings.emplace();
        std::filesystem::create_directories(settings->file("home"));
        home.emplace("HOME", settings->file("home").c_str());
        config.emplace("XDG_CONFIG_HOME", settings->file("config").c_str());
        data.emplace("XDG_DATA_HOME", settings->file("data").c_str());
        pictures.emplace("XDG_PICTURES_DIR", settings->file("pictures").c_str());
    }
    return RUN_ALL_TESTS();
}
