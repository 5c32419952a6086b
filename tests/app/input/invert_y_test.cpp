// invert_y: the same cursor movement tilts the view the other way, in both kinds of camera, and
// the setting reaches the game's camera from the player's settings file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/files/settings.h"
#include "physics/camera.h"
#include "physics/player.h"
#include "support/game_runner.h"
#include "support/process.h"

namespace {

// With this value the 30 by 40 movement below turns the camera by 0.045 in yaw and 0.06 in pitch.
constexpr float sensitivity = 0.0015f;

struct Turn {
    float yaw, pitch;
};

// After a first sample, the turn of moving the cursor 30 right and 40 down.
Turn turnOfMovingRightAndDown(Camera& camera) {
    // This call only sets the position the next one is measured from; the angles are read after
    // it, so whatever it does to them stays out of the result.
    camera.processMouse(100, 100, 0.0f);
    const Turn before{camera.yaw, camera.pitch};
    // The two distances differ, so yaw and pitch taken from the wrong axis would fail the checks.
    camera.processMouse(130, 140, 0.0f);
    return {camera.yaw - before.yaw, camera.pitch - before.pitch};
}

TEST(InvertY, FlipsOnlyThePitchOfTheSameCursorMovement) {
    using Make = std::unique_ptr<Camera> (*)(bool invertY);
    // Each maker is a plain function pointer, so its lambda can capture nothing: it reaches
    // sensitivity and player as globals and gets invertY as its argument.
    struct Case {
        const char* what;
        Make make;
    };
    const std::vector<Case> cases = {
        {"the start-up player camera",
         [](bool invertY) -> std::unique_ptr<Camera> {
             auto camera =
                 std::make_unique<PlayerCamera>(0.1f, 100.0f, glm::vec3(0.0f, 6.0f, 20.0f), 1.0f,
                                                1.0f, sensitivity, player.sounds());
             camera->invertY = invertY;
             return camera;
         }},
        {"a free-roam camera made from it (F1)",
         [](bool invertY) -> std::unique_ptr<Camera> {
             PlayerCamera from(0.1f, 100.0f, glm::vec3(0.0f, 6.0f, 20.0f), 1.0f, 1.0f, sensitivity,
                               player.sounds());
             from.invertY = invertY;
             return std::make_unique<FreeRoamCamera>(from);
         }},
        {"a player camera made from that (F1 again)",
         [](bool invertY) -> std::unique_ptr<Camera> {
             PlayerCamera first(0.1f, 100.0f, glm::vec3(0.0f, 6.0f, 20.0f), 1.0f, 1.0f, sensitivity,
                                player.sounds());
             // The setting goes on the first camera alone, so the last one can have it only if
             // both conversions carry it over.
             first.invertY = invertY;
             const FreeRoamCamera roam(first);
             return std::make_unique<PlayerCamera>(roam);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cameras are new for each case, so no angle or cursor position is left from an
        // earlier one.
        const std::unique_ptr<Camera> plain = c.make(false);
        const std::unique_ptr<Camera> inverted = c.make(true);
        const Turn normal = turnOfMovingRightAndDown(*plain);
        const Turn flipped = turnOfMovingRightAndDown(*inverted);
        // Positive pitch is down here: 40 * 0.0015 = 0.06, and -0.06 when inverted.
        EXPECT_FLOAT_EQ(normal.pitch, 40.0f * sensitivity) << "down tilts down";
        EXPECT_FLOAT_EQ(flipped.pitch, -40.0f * sensitivity) << "down tilts up";
        EXPECT_FLOAT_EQ(normal.yaw, 30.0f * sensitivity);
        EXPECT_FLOAT_EQ(flipped.yaw, normal.yaw) << "turning left and right stays as it is";
    }
}

// Catches a setting that is read but never given to the start-up camera, or lost on F1.
TEST(InvertY, ThePlayersFileReachesTheGamesCamera) {
    test::TempDir config;
    config.write("umbravault/settings.ini", "[controls]\ninvert_y = true\n");
    // The lambda keeps configHome alive just while the settings load, and still lets the result be
    // const.
    const Settings settings = [&] {
        const test::ScopedEnv configHome("XDG_CONFIG_HOME", config.path().c_str());
        return loadSettings();
    }();
    // Stops here if the file was not read, so a later failure points to the way from the settings
    // to the camera.
    ASSERT_TRUE(settings.invert_y);

    const test::InProcessGame game(64, settings);
    ASSERT_TRUE(game.gl.ok());
    ASSERT_TRUE(game.started) << game.startupOutput;

    player.camera->processMouse(200, 200, 0.0f);
    // Only y changes, by 40 down; the check compares with zero, so it counts on a start-up pitch
    // that this tilt can bring below zero.
    player.camera->processMouse(200, 240, 0.0f);
    const float afterDown = player.camera->pitch;
    EXPECT_LT(afterDown, 0.0f) << "moving down tilted the view down";
    toggleCamera();
    // The new camera gets a single sample, so the pitch drops below afterDown only if the toggle
    // also keeps the last cursor position, 240, and the old pitch.
    player.camera->processMouse(200, 280, 0.0f);
    EXPECT_LT(player.camera->pitch, afterDown) << "the free-roam camera lost the setting";
}

}  // namespace
