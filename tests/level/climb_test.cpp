// A whole run of the shipped level with the real files, the real capsule controller and the real
// platform animation: from the spawn to the key zone, where E takes the key, and on to the door
// zone, where E escapes. The player moves by its own input only (tests/support/climb_route.h),
// at fixed 1/60 s steps in the game's frame order without the drawing: physics step, player
// update, platform animation; E is the game's own interaction.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/files/file_jobs.h"
#include "app/play/game_flow.h"
#include "app/play/game_state.h"
#include "level/level.h"
#include "shipped_level.h"
#include "support/climb_route.h"
#include "support/vault_zones.h"

namespace {

// The worker the records of the runs played here go to.
FileJobs files;

constexpr float dt = 1.0f / 60.0f;

class Climb : public leveltest::ShippedLevel {
protected:
    double frame() {
        world.stepPhysics(dt);
        const glm::ivec2 cursor = route->keys.cursorPosition();
        updatePlayer(route->keys, cursor.x, cursor.y, dt);
        platforms->animate(dt);
        return dt;
    }

    void SetUp() override {
        ShippedLevel::SetUp();
        std::ostringstream log;
        level = loadLevel("assets/scenes/dungeon/level.ini", log);
        ASSERT_TRUE(level) << log.str();
        route = std::make_unique<test::ClimbRoute>([this] { return frame(); }, *platforms, *level);
    }

    std::optional<Level> level;
    std::unique_ptr<test::ClimbRoute> route;
};

TEST_F(Climb, FromTheSpawnTakesTheKeyAndEscapesThroughTheDoor) {
    gameState = GameState{};
    Race race;
    ASSERT_TRUE(route->toKeyZone());
    interact(player.camera->getPosition(), vaultZones, race, files);
    ASSERT_TRUE(gameState.keyTaken);

    ASSERT_TRUE(route->toDoorZone());
    interact(player.camera->getPosition(), vaultZones, race, files);
    EXPECT_TRUE(gameState.escaped);

    EXPECT_EQ(route->ridden(),
              (std::vector<std::string>{"liftHall", "ferryWest", "liftNorth", "ferryGallery"}));
}

}  // namespace
