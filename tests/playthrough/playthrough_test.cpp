// One run of the assembled game in this process, from the spawn up the tower to the key, through
// the door to the end screen and back: the real start-up over the shipped assets on a real window
// and context (Mesa under Xvfb), frames at fixed 1/60 s steps through the game's own frame update
// with scripted keys and cursor (tests/support/climb_route.h), and the game's own key callback
// for E, F2 and F8. What the player sees is read back from the framebuffer.
//
// A frame on the software rasterizer costs a good part of a second, so on the climb only every
// second of play is drawn; the other frames run the game's simulation alone (physics, player,
// platforms), which is what every frame does before drawing.
#include <GL/glew.h>  // before GLFW
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/game.h"
#include "app/game_flow.h"
#include "app/game_state.h"
#include "app/key_commands.h"
#include "lighting/frustum.h"
#include "physics/collision_flags.h"
#include "physics/player.h"
#include "support/climb_route.h"
#include "support/gl_context.h"
#include "support/in_process_game.h"

namespace {

constexpr float step = 1.0f / 60.0f;
constexpr double centreAboveFoot = 2.55;  // capsule half height plus radius plus contact offset

class Playthrough : public test::InProcessGameSuite {
protected:
    static void SetUpTestSuite() {
        InProcessGameSuite::SetUpTestSuite();
        if (game->started) route = new test::ClimbRoute(climbFrame, *gameScene().movingPlatforms);
    }
    static void TearDownTestSuite() {
        delete route;
        route = nullptr;
        InProcessGameSuite::TearDownTestSuite();
    }

    // One frame as the window's loop runs it (without polling and the buffer swap), at a fixed
    // step, with the route's keys and cursor.
    static void frame() {
        test::InProcessGame::frame(gameState.deltaTime, route->keys);
        advanceClock();
    }

    // A frame on the climb: drawn once per second of play, otherwise only simulated.
    static void climbFrame() {
        if (++climbFrames % 60 == 0) {
            frame();
            return;
        }
        simulateFrame(gameState.deltaTime, route->keys);
        advanceClock();
    }

    static void advanceClock() {
        gameState.deltaTime = step;
        gameState.frameTime = static_cast<float>(glfwGetTime());
    }

    static void release(int key) { keyCallback(gl->window, key, 0, GLFW_RELEASE, 0); }

    static bool standing() {
        return (player.collisionFlags & ControllerCollisionFlag::eCOLLISION_DOWN) != 0;
    }
    static glm::dvec3 centre() { return player.controller->getPosition(); }

    // Frames until the capsule stands on something; false if it never does.
    static bool land(int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            frame();
            if (standing()) return true;
        }
        return false;
    }

    // Puts the capsule just above a floor at height `foot` and lets it land there.
    static bool standAt(double x, double foot, double z) {
        player.controller->setPosition(glm::dvec3(x, foot + centreAboveFoot + 0.05, z));
        return land(60) && std::abs(centre().y - centreAboveFoot - foot) < 0.1;
    }

    // Pixels of the end screen's title colour (0.9, 0.9, 0.3) in the band where its baseline
    // lies.
    static int titlePixels() {
        const auto pixels = gl->readPixels();
        const int baseline = static_cast<int>(size / 1.8f);
        int count = 0;
        for (int y = baseline - 2; y < baseline + 20; ++y) {
            for (int x = 0; x < size; ++x) {
                const test::Rgba& p = pixels[size_t(y) * size + size_t(x)];
                if (p.r > 190 && p.g > 190 && p.b < 120 && std::abs(p.r - p.g) < 30) ++count;
            }
        }
        return count;
    }

    static inline test::ClimbRoute* route = nullptr;
    static inline int climbFrames = 0;
};

// Catches: a start-up or frame that loses the player (no floor, wrong spawn), a frame update that
// breaks the climb (input, controller, platforms out of order), E not reaching the game flow or
// acting on a press, the door opening without the key, the end screen missing or the player still
// moving behind it, F2 leaving the key taken, the player away from the spawn, the key undrawn or
// the timer running on from the old run.
TEST_F(Playthrough, SpawnClimbKeyDoorEndScreenAndRestart) {
    gameState = GameState();
    gameState.frameTime = static_cast<float>(glfwGetTime());

    // Spawn: the capsule falls onto the hall floor below the start position.
    frame();  // the first frame: deltaTime 0, the cursor only sampled
    ASSERT_TRUE(land(240)) << "never landed after the spawn";
    EXPECT_NEAR(centre().x, player.spawnPosition.x, 1e-3);
    EXPECT_NEAR(centre().z, player.spawnPosition.z, 1e-3);
    EXPECT_NEAR(centre().y - centreAboveFoot, 0.0, 0.05) << "not on the hall floor";
    EXPECT_FALSE(keyZone.contains(player.camera->getPosition()));

    // The door is locked without the key (the one teleport of the run), and F2 brings the
    // player back to the spawn.
    ASSERT_TRUE(standAt(0.0, 42.0, 44.0));
    ASSERT_TRUE(doorZone.contains(player.camera->getPosition()));
    release(GLFW_KEY_E);
    EXPECT_FALSE(gameState.escaped);
    release(GLFW_KEY_F2);
    EXPECT_EQ(centre(), player.spawnPosition);

    // Up the tower to the key: a press alone does nothing, the release takes it.
    ASSERT_TRUE(route->toKeyZone());
    keyCallback(gl->window, GLFW_KEY_E, 0, GLFW_PRESS, 0);
    EXPECT_FALSE(gameState.keyTaken);
    release(GLFW_KEY_E);
    EXPECT_TRUE(gameState.keyTaken);
    frame();

    // Down and across to the heavy door, having ridden every platform on the way.
    ASSERT_TRUE(route->toDoorZone());
    EXPECT_EQ(route->ridden(),
              (std::set<std::string>{"liftHall", "ferryWest", "liftNorth", "ferryGallery"}));

    // The door with the key: escaped, and the end screen replaces the HUD.
    frame();
    const int titleBefore = titlePixels();
    release(GLFW_KEY_E);
    ASSERT_TRUE(gameState.escaped);
    release(
        GLFW_KEY_F8);  // frustum culling off: the drawn-mesh count no longer depends on the view
    frame();
    const int titleAfter = titlePixels();
    EXPECT_GT(titleAfter, titleBefore + 40) << "no YOU ESCAPED on the end screen";
    const std::int32_t drawnWithoutKey = frustum.drawnCount;

    // Behind the end screen the player stays put and E does nothing.
    const glm::vec3 cameraAtDoor = player.camera->getPosition();
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(player.camera->getPosition(), cameraAtDoor);
    release(GLFW_KEY_E);
    EXPECT_TRUE(gameState.escaped);
    EXPECT_TRUE(gameState.keyTaken);

    // F2: a new run from the spawn with the key in its place.
    release(GLFW_KEY_F2);
    EXPECT_FALSE(gameState.escaped);
    EXPECT_FALSE(gameState.keyTaken);
    EXPECT_EQ(centre(), player.spawnPosition);
    frame();
    // The camera at the spawn's eye, the capsule a frame's fall (at most 0.25) below it.
    const glm::dvec3 eye = glm::dvec3(player.camera->getPosition());
    const glm::dvec3 spawnEye = player.spawnPosition + player.eyeOffset;
    EXPECT_NEAR(eye.x, spawnEye.x, 1e-3);
    EXPECT_NEAR(eye.z, spawnEye.z, 1e-3);
    EXPECT_NEAR(eye.y, spawnEye.y - 0.125, 0.125);
    EXPECT_EQ(gameState.minutes, 0);
    EXPECT_EQ(gameState.seconds, 0);
    EXPECT_LT(titlePixels(), titleBefore + 10) << "the end screen is still shown";
    ASSERT_EQ(gameScene().keyList.size(), 1u);
    EXPECT_EQ(frustum.drawnCount - drawnWithoutKey,
              static_cast<std::int32_t>(gameScene().keyList[0].meshes.size()))
        << "the key is not drawn again";
    EXPECT_TRUE(gl->debugMessages.empty()) << gl->debugMessages.front();

    release(GLFW_KEY_F8);
}

}  // namespace
