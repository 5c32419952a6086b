// A whole run of the shipped level with the real files, the real capsule controller and the real
// platform animation: from the spawn to the key zone, where E takes the key, and on to the door
// zone, where E escapes. The player moves by its own input only (held keys and the mouse cursor;
// no teleport after the spawn), at fixed 1/60 s steps in the game's frame order: physics step,
// player update, platform animation; E is the game's own interaction.
// The script waits for each platform at its stop, rides it, and takes the required jumps with a
// full charge, as a player holding the space bar would.
#include <GL/glew.h>  // before GLFW
#include <GLFW/glfw3.h>

#include <cmath>
#include <set>
#include <sstream>

#include "app/game_state.h"
#include "app/hud.h"
#include "shipped_level.h"

namespace {

using Flag = ControllerCollisionFlag;
constexpr float dt = 1.0f / 60.0f;

struct ScriptedKeys : KeyState {
    bool isKeyDown(int key) const override { return down.count(key) != 0; }
    glm::ivec2 cursorPosition() const override { return {0, 0}; }
    std::set<int> down;
};

class Climb : public leveltest::ShippedLevel {
protected:
    // One game frame in the game's order.
    void frame() {
        world.stepPhysics(dt);
        updatePlayer(keys, cursorX, 300, dt);
        platforms->animate(dt);
        ++frames;
        noteRide();
    }

    glm::dvec3 centre() const { return player.controller->getPosition(); }
    double foot() const { return centre().y - 2.55; }
    bool standing() const { return (player.collisionFlags & Flag::eCOLLISION_DOWN) != 0; }
    PlayerCamera& cam() { return static_cast<PlayerCamera&>(*player.camera); }
    float clock() const { return platforms->animationClock; }

    std::string where() const {
        std::ostringstream text;
        const glm::dvec3 c = centre();
        text << "frame " << frames << " centre (" << c.x << ", " << c.y << ", " << c.z << ") clock "
             << platforms->animationClock;
        return text.str();
    }

    // Turns the view towards (dx, dz) by moving the cursor: the player camera turns by
    // sensitivity radians per pixel; yaw 0 looks along -z, yaw pi/2 along +x.
    void face(double dx, double dz) {
        const double wanted = std::atan2(dx, -dz);
        double turn = wanted - cam().yaw;
        while (turn > M_PI) turn -= 2 * M_PI;
        while (turn < -M_PI) turn += 2 * M_PI;
        cursorX += static_cast<int>(std::lround(turn / cam().sensitivity));
    }

    // Walks to (x, z) at walking speed, slowing down near the end; false if it takes too long
    // or the player falls (unless a drop is meant).
    bool walkTo(double x, double z, bool dropAllowed = false, double tolerance = 0.12) {
        const double startFoot = foot();
        for (int i = 0; i < 1200; ++i) {
            const glm::dvec3 c = centre();
            const double dx = x - c.x, dz = z - c.z;
            const double distance = std::hypot(dx, dz);
            if (distance < tolerance) {
                keys.down.clear();
                frame();
                return true;
            }
            face(dx, dz);
            keys.down = {GLFW_KEY_W};
            if (distance < 1.5) keys.down.insert(GLFW_KEY_LEFT_CONTROL);
            frame();
            if (!dropAllowed && foot() < startFoot - 1.0 && standing()) {
                keys.down.clear();
                return false;
            }
        }
        keys.down.clear();
        return false;
    }

    // Stands still until the platform clock enters [from, to].
    bool waitForClock(float from, float to) {
        keys.down.clear();
        for (int i = 0; i < 2 * 17 * 60; ++i) {
            if (clock() >= from && clock() <= to) return true;
            frame();
        }
        return false;
    }

    // A full-charge jump towards (dx, dz): hold space until it launches by itself, then wait for
    // the landing.
    bool jump(double dx, double dz) {
        keys.down.clear();
        face(dx, dz);
        frame();
        keys.down = {GLFW_KEY_SPACE};
        for (int i = 0; i < 60 && !cam().inJump; ++i) frame();
        keys.down.clear();
        if (!cam().inJump) return false;
        for (int i = 0; i < 600; ++i) {
            frame();
            if (standing()) {
                frame();
                return true;
            }
        }
        return false;
    }

    // Standing on a platform whose node stands beneath the capsule: that platform is ridden.
    void noteRide() {
        if (!standing()) return;
        const glm::dvec3 c = centre();
        for (const auto& [name, node] : platforms->animatedNodes) {
            if (node->name.empty()) continue;  // collision child nodes
            const glm::vec3 p(node->modelMatrix[3]);
            if (std::abs(c.x - p.x) < 2.0 && std::abs(c.z - p.z) < 2.0 &&
                std::abs(foot() - (p.y + 0.25)) < 0.15) {
                ridden.insert(name);
            }
        }
    }

    ScriptedKeys keys;
    int cursorX = 400;
    int frames = 0;
    std::set<std::string> ridden;
};

TEST_F(Climb, FromTheSpawnTakesTheKeyAndEscapesThroughTheDoor) {
    gameState = GameState{};
    // The first frame only records the cursor; then fall onto the hall floor.
    for (int i = 0; i < 90; ++i) frame();
    ASSERT_TRUE(standing()) << where();
    ASSERT_NEAR(foot(), 0.0, 0.01) << where();

    // liftHall: wait beside its recess, board at the start of its stop, ride up to E1 (y 15).
    ASSERT_TRUE(walkTo(0.0, 1.0)) << where();
    ASSERT_TRUE(waitForClock(2.0f, 20.0f)) << where();
    ASSERT_TRUE(walkTo(0.0, -2.0)) << where();
    ASSERT_TRUE(waitForClock(92.0f, 120.0f)) << where();
    ASSERT_NEAR(foot(), 15.05, 0.1) << where();
    ASSERT_TRUE(walkTo(-3.0, -9.5)) << where();
    ASSERT_NEAR(foot(), 15.0, 0.1) << where();

    // Jump west onto E2 (y 19): the west wall stops the full charge above the ledge.
    ASSERT_TRUE(walkTo(-4.8, -9.5)) << where();
    ASSERT_TRUE(jump(-1.0, 0.0)) << where();
    ASSERT_NEAR(foot(), 19.0, 0.1) << where();

    // ferryWest along the west wall across the chasm to E3.
    ASSERT_TRUE(walkTo(-12.5, -15.3)) << where();
    ASSERT_TRUE(waitForClock(2.0f, 15.0f)) << where();
    ASSERT_TRUE(walkTo(-12.5, -18.3)) << where();
    ASSERT_TRUE(waitForClock(92.0f, 112.0f)) << where();
    ASSERT_TRUE(walkTo(-12.5, -40.0)) << where();
    ASSERT_NEAR(foot(), 19.0, 0.1) << where();

    // Jump east onto E4 (y 23): the face of E5 stops the full charge.
    ASSERT_TRUE(walkTo(-9.3, -41.0)) << where();
    ASSERT_TRUE(jump(1.0, 0.0)) << where();
    ASSERT_NEAR(foot(), 23.0, 0.1) << where();

    // liftNorth up to E5 (y 37).
    ASSERT_TRUE(walkTo(0.0, -44.9)) << where();
    ASSERT_TRUE(waitForClock(2.0f, 30.0f)) << where();
    ASSERT_TRUE(walkTo(0.0, -47.9)) << where();
    ASSERT_TRUE(waitForClock(102.0f, 122.0f)) << where();
    ASSERT_NEAR(foot(), 37.05, 0.1) << where();
    ASSERT_TRUE(walkTo(5.0, -47.9)) << where();
    ASSERT_NEAR(foot(), 37.0, 0.1) << where();

    // Jump east onto the gallery E6 (y 42), then north onto the key ledge (y 45).
    ASSERT_TRUE(walkTo(8.8, -33.0)) << where();
    ASSERT_TRUE(jump(1.0, 0.0)) << where();
    ASSERT_NEAR(foot(), 42.0, 0.1) << where();
    ASSERT_TRUE(walkTo(18.0, -35.8)) << where();
    ASSERT_TRUE(jump(0.0, -1.0)) << where();
    ASSERT_NEAR(foot(), 45.0, 0.1) << where();

    // Into the key zone, beside the pedestal, and E takes the key.
    ASSERT_TRUE(walkTo(16.0, -44.0)) << where();
    ASSERT_TRUE(keyZone.contains(player.camera->getPosition())) << where();
    interact(player.camera->getPosition());
    ASSERT_TRUE(gameState.keyTaken);

    // Back down onto E6 and across on ferryGallery to the balcony.
    ASSERT_TRUE(walkTo(22.0, -38.0, true)) << where();  // off the key ledge, 3 down
    ASSERT_NEAR(foot(), 42.0, 0.1) << where();
    ASSERT_TRUE(walkTo(20.0, -18.5)) << where();
    ASSERT_TRUE(waitForClock(2.0f, 25.0f)) << where();
    ASSERT_TRUE(walkTo(20.0, -15.7)) << where();
    ASSERT_TRUE(waitForClock(92.0f, 112.0f)) << where();
    ASSERT_TRUE(walkTo(20.0, 2.0)) << where();
    ASSERT_NEAR(foot(), 42.0, 0.1) << where();

    // Through the upper corridor to the heavy door.
    ASSERT_TRUE(walkTo(19.0, 40.0)) << where();
    ASSERT_TRUE(walkTo(0.0, 44.0)) << where();
    ASSERT_TRUE(doorZone.contains(player.camera->getPosition())) << where();
    interact(player.camera->getPosition());
    EXPECT_TRUE(gameState.escaped);

    EXPECT_EQ(ridden,
              (std::set<std::string>{"liftHall", "ferryWest", "liftNorth", "ferryGallery"}));
}

}  // namespace
