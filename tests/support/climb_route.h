// The route through the shipped level, from the hall floor below the spawn up the tower to the key
// zone and on to the heavy door, played the way a player plays it: held keys and the mouse cursor
// only, in frames run by the caller (of any length), with no teleport. The route waits for each
// platform at its stop, rides it, and takes the required jumps with a full charge, as a player
// holding the space bar would. Its patience is measured in seconds of play, and the closer it has
// to stop at a spot, the slower it walks there: a player at a low frame rate can only stop where a
// frame's walk ends. Header only: it needs the game library, which only the whole-game
// test folders link.
#pragma once

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/play/game_flow.h"
#include "support/vault_zones.h"
#include "level/route_walk.h"
#include "physics/camera.h"
#include "physics/collision_flags.h"
#include "physics/player.h"
#include "scene/dynamic_model.h"
#include "support/scripted_input.h"

namespace test {

class ClimbRoute {
public:
    // `frame` runs one game frame (physics steps, player update with `keys`, platform animation,
    // in the game's order) for the player of the process-wide `player` and returns its length in
    // seconds; `platforms` is the level's moving platforms model that frame animates.
    ClimbRoute(std::function<double()> frame, const DynamicModel& platforms)
        : runFrame(std::move(frame)), platforms(platforms) {
        keys.cursor = {400, 300};  // mid-window; the first frame only samples it
    }

    // From the spawn: the fall onto the hall floor, then liftHall, the jump onto E2, ferryWest,
    // the jump onto E4, liftNorth, the jumps onto the gallery and the key ledge, and into the key
    // zone. Ends standing in the key zone.
    ::testing::AssertionResult toKeyZone() {
        return run({
            {"lands on the hall floor", [&] { return land(4.0) && footNear(0.0, 0.01); }},
            // liftHall: wait beside its recess, board at the start of its stop, ride up to E1.
            {"walks beside the hall lift", [&] { return walkTo(0.0, 1.0); }},
            {"waits for the hall lift", [&] { return waitForClock(2.0f, 20.0f); }},
            {"boards the hall lift", [&] { return walkTo(0.0, -2.0, false, 1.5); }},
            {"rides the hall lift up", [&] { return waitForClock(92.0f, 120.0f); }},
            {"stands on the lift at the top", [&] { return footNear(15.05); }},
            {"steps onto E1", [&] { return walkTo(-3.0, -9.5) && footNear(15.0); }},
            // The west wall stops the full charge above E2.
            {"walks to the jump onto E2", [&] { return walkTo(-4.8, -9.5); }},
            {"jumps onto E2", [&] { return jump(-1.0, 0.0) && footNear(19.0); }},
            // ferryWest along the west wall across the chasm to E3.
            {"walks to the west ferry", [&] { return walkTo(-12.5, -15.3); }},
            {"waits for the west ferry", [&] { return waitForClock(2.0f, 15.0f); }},
            {"boards the west ferry", [&] { return walkTo(-12.5, -18.3, false, 1.5); }},
            {"rides the west ferry across", [&] { return waitForClock(92.0f, 112.0f); }},
            {"steps onto E3", [&] { return walkTo(-12.5, -40.0) && footNear(19.0); }},
            // The face of E5 stops the full charge above E4.
            {"walks to the jump onto E4", [&] { return walkTo(-9.3, -41.0); }},
            {"jumps onto E4", [&] { return jump(1.0, 0.0) && footNear(23.0); }},
            // liftNorth up to E5.
            {"walks beside the north lift", [&] { return walkTo(0.0, -44.9); }},
            {"waits for the north lift", [&] { return waitForClock(2.0f, 30.0f); }},
            {"boards the north lift", [&] { return walkTo(0.0, -47.9, false, 1.5); }},
            {"rides the north lift up", [&] { return waitForClock(102.0f, 122.0f); }},
            {"stands on the lift at the top", [&] { return footNear(37.05); }},
            {"steps onto E5", [&] { return walkTo(5.0, -47.9) && footNear(37.0); }},
            // East onto the gallery E6, then north onto the key ledge.
            {"walks to the jump onto the gallery", [&] { return walkTo(8.8, -33.0); }},
            {"jumps onto the gallery", [&] { return jump(1.0, 0.0) && footNear(42.0); }},
            {"walks to the jump onto the key ledge", [&] { return walkTo(18.0, -35.8); }},
            {"jumps onto the key ledge", [&] { return jump(0.0, -1.0) && footNear(45.0); }},
            {"walks beside the pedestal", [&] { return walkTo(16.0, -44.0); }},
            {"stands in the key zone",
             [&] { return keyZone.contains(player.camera->getPosition()); }},
        });
    }

    // From the key zone: down onto the gallery, across on ferryGallery to the balcony, through the
    // upper corridor to the heavy door. Ends standing in the door zone.
    ::testing::AssertionResult toDoorZone() {
        return run({
            {"drops off the key ledge onto the gallery",
             [&] { return walkTo(22.0, -38.0, true) && footNear(42.0); }},
            {"walks to the gallery ferry", [&] { return walkTo(20.0, -18.5); }},
            {"waits for the gallery ferry", [&] { return waitForClock(2.0f, 25.0f); }},
            {"boards the gallery ferry", [&] { return walkTo(20.0, -15.7, false, 1.5); }},
            {"rides the gallery ferry across", [&] { return waitForClock(92.0f, 112.0f); }},
            {"steps onto the balcony", [&] { return walkTo(20.0, 2.0) && footNear(42.0); }},
            {"walks through the upper corridor", [&] { return walkTo(19.0, 40.0); }},
            {"walks to the heavy door", [&] { return walkTo(0.0, 44.0); }},
            {"stands in the door zone",
             [&] { return doorZone.contains(player.camera->getPosition()); }},
        });
    }

    // The platforms stood on so far, by node name, in the order first stood on.
    const std::vector<std::string>& ridden() const { return riddenPlatforms; }
    int frameCount() const { return frames; }
    double seconds() const { return elapsed; }
    ScriptedKeys keys;

private:
    struct Step {
        const char* what;
        std::function<bool()> done;
    };

    ::testing::AssertionResult run(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            if (!step.done()) {
                keys.down.clear();
                return ::testing::AssertionFailure()
                       << "the player never " << step.what << " (" << where() << ")";
            }
        }
        return ::testing::AssertionSuccess();
    }

    void frame() {
        const double length = runFrame();
        longestFrame = std::max(longestFrame, length);
        elapsed += length;
        ++frames;

        noteRide();
    }

    // Runs frames while `more` holds, for at most `seconds` of play; false when time ran out.
    template <class More>
    bool within(double seconds, More&& more) {
        const double end = elapsed + seconds;
        while (elapsed < end) {
            if (!more()) return true;
            frame();
        }
        return !more();
    }

    static glm::dvec3 centre() { return player.controller->getPosition(); }
    static double foot() { return centre().y - 2.55; }  // half height, radius, contact offset
    static bool standing() {
        return (player.collisionFlags & ControllerCollisionFlag::eCOLLISION_DOWN) != 0;
    }
    static PlayerCamera& camera() { return static_cast<PlayerCamera&>(*player.camera); }
    float clock() const { return platforms.animationClock; }
    static bool footNear(double height, double tolerance = 0.1) {
        return std::abs(foot() - height) < tolerance;
    }

    std::string where() const {
        std::ostringstream text;
        const glm::dvec3 c = centre();
        text << "frame " << frames << ", centre (" << c.x << ", " << c.y << ", " << c.z
             << "), platform clock " << clock() << ", " << elapsed << " s of play";
        return text.str();
    }

    // Frames with nothing held until the capsule stands on something; the first step's time
    // passes first, since a frame shorter than a step moves nothing.
    bool land(double seconds) {
        keys.down.clear();
        const double start = elapsed;
        return within(seconds, [&] { return elapsed - start < stepLength || !standing(); });
    }

    // Turns the view towards (dx, dz) by moving the cursor: the player camera turns by
    // sensitivity radians per pixel; yaw 0 looks along -z, yaw pi/2 along +x.
    void face(double dx, double dz) {
        const double wanted = std::atan2(dx, -dz);
        double turn = wanted - camera().yaw;
        while (turn > M_PI) turn -= 2 * M_PI;
        while (turn < -M_PI) turn += 2 * M_PI;
        keys.cursor.x += static_cast<int>(std::lround(turn / camera().sensitivity));
    }

    // Walks to (x, z) as a route's walk does (level/route_walk.h); false if it takes too long or
    // the player falls (unless a drop is meant).
    bool walkTo(double x, double z, bool dropAllowed = false, double overrun = 0.0) {
        const double startFoot = foot();
        bool fell = false;
        bool arrived = false;
        within(20.0, [&] {
            const RouteWalkStep step = routeWalkStep(centre(), x, z, longestFrame, overrun);
            if (!dropAllowed && foot() < startFoot - 1.0 && standing()) {
                fell = true;
                return false;
            }
            if (step.arrived) {
                arrived = true;
                return false;
            }
            face(step.dx, step.dz);
            keys.down = {GLFW_KEY_W};
            if (step.creep) keys.down.insert(GLFW_KEY_LEFT_CONTROL);
            return true;
        });
        keys.down.clear();
        if (!arrived || fell) return false;
        frame();
        return true;
    }

    // Stands still until the platform clock enters [from, to].
    bool waitForClock(float from, float to) {
        keys.down.clear();
        return within(34.0, [&] { return clock() < from || clock() > to; });
    }

    // A full-charge jump towards (dx, dz): hold space until it launches by itself, then wait for
    // the landing.
    bool jump(double dx, double dz) {
        keys.down.clear();
        face(dx, dz);
        frame();
        keys.down = {GLFW_KEY_SPACE};
        within(1.0, [&] { return !camera().inJump; });
        keys.down.clear();
        if (!camera().inJump) return false;
        if (!within(10.0, [&] { return !standing(); })) return false;
        frame();
        return true;
    }

    // Standing on a platform whose node lies beneath the capsule: that platform is ridden.
    void noteRide() {
        if (!standing()) return;
        const glm::dvec3 c = centre();
        for (const auto& [name, node] : platforms.animatedNodes) {
            if (node->name.empty()) continue;  // collision child nodes
            const glm::vec3 p(node->modelMatrix[3]);
            if (std::abs(c.x - p.x) < 2.0 && std::abs(c.z - p.z) < 2.0 &&
                std::abs(foot() - (p.y + 0.25)) < 0.15) {
                if (std::find(riddenPlatforms.begin(), riddenPlatforms.end(), name) ==
                    riddenPlatforms.end()) {
                    riddenPlatforms.push_back(name);
                }
            }
        }
    }

    // The simulation step.
    static constexpr double stepLength = 1.0 / 60.0;

    std::function<double()> runFrame;
    const DynamicModel& platforms;
    int frames = 0;
    double elapsed = 0.0;       // seconds of play so far
    double longestFrame = 0.0;  // the longest frame so far
    std::vector<std::string> riddenPlatforms;
};

}  // namespace test
