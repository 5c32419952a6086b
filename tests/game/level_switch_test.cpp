// Changing the level in the started game through its level switch, frame by frame: a dungeon
// built and proven beside the frames while the vault plays on, then played with its proof as the
// ghost to race and its name on the HUD; the vault back after one frame of its loading line; and
// a dungeon that cannot be kept costing one line while the level playing stays.
#include "app/level_switch.h"

#include <GL/glew.h>  // before GLFW
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>

#include "app/files/settings.h"
#include "app/game.h"
#include "app/play/game_state.h"
#include "app/render/game_scene.h"
#include "physics/player.h"
#include "support/game_runner.h"
#include "support/process.h"

namespace {

class LevelSwitchInGame : public test::InProcessGameSuite {
protected:
    static Game& game() { return test::runningGame(); }
    static const LevelDescription& playing() { return game().scene->level->description(); }
    // Frames until the level switch has nothing on its way, at most `limit`.
    static int framesUntilSettled(int limit) {
        int frames = 0;
        while (!game().levels.line().empty() && frames < limit) {
            test::InProcessGame::frame(1.0 / 60.0);
            ++frames;
        }
        return frames;
    }
};

// Catches: a build that holds the frame up or shows no line, a dungeon played before its proof,
// a dungeon played without its spawn, title or proof ghost, the vault loaded before its line was
// drawn, a request for the level playing loading it again.
TEST_F(LevelSwitchInGame, PlaysADungeonOnceProvenAndTheVaultAfterItsLine) {
    const test::TempDir cache;
    game().levels.keepDungeonsIn(cache.path());
    ASSERT_EQ(playing().name, "vault");

    game().levels.request(LevelChoice::ofSeed(424242));
    test::InProcessGame::frame(1.0 / 60.0);
    EXPECT_EQ(game().levels.line().rfind("Building dungeon 424242", 0), 0u) << game().levels.line();
    EXPECT_EQ(playing().name, "vault") << "the vault plays while the dungeon is built";

    ASSERT_LT(framesUntilSettled(5000), 5000) << "the build never ended";
    ASSERT_EQ(playing().name, "dungeon_424242");
    EXPECT_EQ(game().race.levelTitle, "Dungeon 424242");
    EXPECT_EQ(player.spawnPosition, glm::dvec3(playing().spawn));
    EXPECT_TRUE(game().race.ghost.racingProof()) << "no best run here: the proof is raced";
    EXPECT_EQ(game().levels.playing(), LevelChoice::ofSeed(424242));
    EXPECT_FALSE(gameState.keyTaken);
    for (int i = 0; i < 3; ++i) test::InProcessGame::frame(1.0 / 60.0);

    game().levels.request(LevelChoice::ofSeed(424242));
    EXPECT_TRUE(game().levels.line().empty()) << "the level playing is not loaded again";

    game().levels.request(LevelChoice::vault());
    EXPECT_EQ(game().levels.line(), "Loading The Vault...");
    test::InProcessGame::frame(1.0 / 60.0);
    EXPECT_EQ(playing().name, "dungeon_424242") << "loaded before a frame showed the line";
    test::InProcessGame::frame(1.0 / 60.0);
    EXPECT_EQ(playing().name, "vault");
    EXPECT_TRUE(game().levels.line().empty());
    EXPECT_EQ(player.spawnPosition, glm::dvec3(playing().spawn));
}

// Catches: a cache that cannot be written ending the game, leaving the line up, or taking the
// level playing with it.
TEST_F(LevelSwitchInGame, ADungeonThatCannotBeKeptCostsOneLine) {
    const test::TempDir blocked;
    blocked.write("cache", "a file where the cache folder would go");
    game().levels.keepDungeonsIn(blocked.file("cache"));
    ::testing::internal::CaptureStdout();
    game().levels.request(LevelChoice::ofSeed(7));
    const int frames = framesUntilSettled(5000);
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_LT(frames, 5000);
    EXPECT_EQ(playing().name, "vault");
    EXPECT_NE(out.find("7"), std::string::npos) << out;
    EXPECT_EQ(test::countOf(out, "\n"), 1) << out;
    EXPECT_EQ(game().levels.playing(), LevelChoice::vault());
}

}  // namespace
