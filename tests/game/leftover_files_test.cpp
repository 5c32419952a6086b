// The real executable over the temporary files games killed while writing left beside the
// player's files: the start removes them, and only them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/files/replace_file.h"
#include "support/game_runner.h"
#include "support/process.h"

namespace {

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Catches leftovers never removed (150 kills left 24 of them, 54 MB), the clean-up missing one
// of the game's folders, and it taking a file another running game is writing or a file that
// is not the game's.
TEST(GameFiles, TheStartRemovesTheLeftoversOfKilledGamesAndNothingElse) {
    test::GameDirectory dir;
    const std::string data = dir.file("data/umbravault"), config = dir.file("config/umbravault"),
                      pictures = dir.file("pictures/umbravault");
    dir.write("data/umbravault/records.ini.new-AbC123", "[best]\ntime_ms = 1\n");
    dir.write("data/umbravault/best-run.ghost.new-Xy12Zw", "UVGH");
    dir.write("data/umbravault/notes.txt.new-AbC123", "the player's");
    dir.write("config/umbravault/settings.ini.new-Q1w2E3", "[window]\n");
    dir.write("pictures/umbravault/umbravault-2020-01-01_00-00-00.png.new-Pq9R8s", "\x89PNG");
    dir.write("pictures/umbravault/holiday.png.new-Pq9R8s", "the player's");
    StagedFile writing;  // another game, about to rename its record
    ASSERT_EQ(writing.stage(data + "/records.ini", "[best]\ntime_ms = 2\n"), "");
    const std::string busy = std::filesystem::path(writing.temporaryPath()).filename().string();

    // The clean-up is the file worker's first job, and the exit waits for the worker.
    test::GameScript script;
    script.nextFrame().key("Escape");
    const test::ChildResult result =
        test::runGame(dir,
                      {"XDG_DATA_HOME=" + dir.file("data"), "XDG_CONFIG_HOME=" + dir.file("config"),
                       "XDG_PICTURES_DIR=" + dir.file("pictures"), "ALSOFT_DRIVERS=null"},
                      std::chrono::seconds(120), script);
    EXPECT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitStatus, 0) << result.output;

    std::vector<std::string> kept = {"notes.txt.new-AbC123", busy};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(namesIn(data), kept);
    EXPECT_TRUE(std::filesystem::is_empty(config));
    EXPECT_EQ(namesIn(pictures), std::vector<std::string>{"holiday.png.new-Pq9R8s"});
    EXPECT_EQ(writing.commit(), "");
}

}  // namespace
