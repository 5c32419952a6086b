// Finding the data folder: installed layouts, build trees and nothing at all, on scratch folder
// trees; and the real executable started where there is no data.
#include "app/files/data_path.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/game_runner.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;

TEST(DataPath, InstalledDataWinsThenTheWorkingDirectory) {
    test::TempDir dir;
    const std::string installed = dir.file("opt/game/share/umbravault");
    dir.write("opt/game/bin/umbravault", "");
    dir.write("opt/game/share/umbravault/assets/settings.ini", "");
    dir.write("build/umbravault", "");
    dir.write("home/assets/settings.ini", "");      // a stray data folder in the player's home
    dir.write("notafolder/assets", "a file only");  // not a data folder
    fs::create_directories(dir.file("empty"));

    struct Case {
        const char* what;
        std::string executable;
        std::string workingDirectory;
        std::string root;
        std::vector<std::string> looked;
    };
    const std::vector<Case> cases = {
        {"installed: the data beside the executable, the stray folder ignored",
         dir.file("opt/game/bin/umbravault"),
         dir.file("home"),
         installed,
         {installed + "/assets"}},
        {"installed, started from an empty folder",
         dir.file("opt/game/bin/umbravault"),
         dir.file("empty"),
         installed,
         {installed + "/assets"}},
        {"build tree: assets/ of the working directory",
         dir.file("build/umbravault"),
         dir.file("home"),
         dir.file("home"),
         {dir.file("share/umbravault/assets"), dir.file("home/assets")}},
        {"nothing anywhere: both places named",
         dir.file("build/umbravault"),
         dir.file("empty"),
         "",
         {dir.file("share/umbravault/assets"), dir.file("empty/assets")}},
        {"a file named assets is no data folder",
         dir.file("build/umbravault"),
         dir.file("notafolder"),
         "",
         {dir.file("share/umbravault/assets"), dir.file("notafolder/assets")}},
        {"executable unknown: the working directory only",
         "",
         dir.file("home"),
         dir.file("home"),
         {dir.file("home/assets")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DataLocation location = locateData(c.executable, c.workingDirectory);
        EXPECT_EQ(location.root, c.root);
        EXPECT_EQ(location.looked, c.looked);
    }
}

// Catches a game that starts without data (every load failing) instead of stopping at once, and
// a failure that waits for a key press with no terminal to give one.
TEST(DataPath, TheGameWithoutDataNamesEveryPlaceAndEndsWithStatusOne) {
    const test::GameDirectory dir(test::GameDirectory::Assets::none);
    // DISPLAY empty: nothing may get as far as a window.
    const test::ChildResult result = test::runGame(dir, {"DISPLAY="}, std::chrono::seconds(20));
    const std::string beside =
        (fs::path(UMBRA_GAME_EXECUTABLE).parent_path() / installedDataFromExecutable / "assets")
            .lexically_normal()
            .string();
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.output, "ERROR: Failed to find the game data. Looked for '" + beside +
                                 "' and '" + dir.file("assets") +
                                 "'.\nPress Enter to continue...\n");
}

}  // namespace
