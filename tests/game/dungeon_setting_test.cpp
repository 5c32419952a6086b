// The executable started with a dungeon in its settings: the dungeon plays once its proof has
// finished, from its own spawn (tests/game/level_switch_test.cpp shows the vault playing
// meanwhile).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "level/level_description.h"
#include "support/game_runner.h"
#include "support/process.h"

namespace {

// Catches: a seed in the settings never played, played before its proof was done, or placed at
// another spawn than its description's.
TEST(RealGameDungeon, TheSettingsSeedPlaysOnceProven) {
    test::GameDirectory dir;
    dir.writeSettings("[window]\nwidth = 320\nheight = 320\n[game]\nlevel = 424242\n");
    const test::TempDir cache;

    test::GameScript script;
    auto before = std::make_shared<size_t>(0);
    script.then([before](const std::string& output) {
        if (output.find("Dungeon 424242 is proven") == std::string::npos) return false;
        *before = test::positionLines(output).size();
        return true;
    });
    // Standing in the dungeon: two positions in a row at the same height after the proof.
    script.untilPosition([before](const std::vector<glm::vec3>& p) {
        const size_t n = p.size();
        return n >= *before + 2 && std::abs(p[n - 1].y - p[n - 2].y) < 0.01f;
    });
    script.key("Escape");

    const test::ChildResult result =
        test::runGame(dir, {"ALSOFT_DRIVERS=null", "XDG_CACHE_HOME=" + cache.path()},
                      std::chrono::seconds(400), script);
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitStatus, 0) << result.output;
    EXPECT_EQ(test::countOf(result.output, "Dungeon 424242 is proven (1 candidate tried)."), 1)
        << result.output;

    std::ostringstream log;
    const std::optional<LevelDescription> dungeon =
        readLevelDescription(cache.file("umbravault/levels/424242/level.ini"), log);
    ASSERT_TRUE(dungeon) << log.str();
    const auto positions = test::positionLines(result.output);
    ASSERT_GT(positions.size(), *before);
    EXPECT_NEAR(positions.back().x, dungeon->spawn.x, 1e-3f);
    EXPECT_NEAR(positions.back().z, dungeon->spawn.z, 1e-3f);
}

}  // namespace
