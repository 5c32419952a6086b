// A level's route (its description's [route], docs/level-format.md), played the way a player
// plays it: held keys and the mouse cursor only, in frames run by the caller (of any length),
// with no teleport. The route waits for each platform at its stop, rides it, and takes the
// required jumps with a full charge, as a player holding the space bar would. Its patience is
// measured in seconds of play, and the closer it has to stop at a spot, the slower it walks there
// (level/route_walk.h, the walk the proof of a generated dungeon takes too): a player at a low
// frame rate can only stop where a frame's walk ends. Each step ends where the proof's does
// (level/dungeon_proof.cpp): on the floor it names, in the zone it names. Header only: it needs
// the game library, which only the whole-game test folders link.
#pragma once

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "level/level.h"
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
    // seconds; `platforms` is the level's moving platforms model that frame animates. The route,
    // the zones and the platforms' names are `level`'s, which must outlive the route.
    ClimbRoute(std::function<double()> frame, const DynamicModel& platforms, const Level& level)
        : runFrame(std::move(frame)),
          platforms(platforms),
          description(level.description),
          geometry(level.geometry) {
        keys.cursor = {400, 300};  // mid-window; the first frame only samples it
    }

    // From the spawn: the steps before `take`. Ends standing in the key zone.
    ::testing::AssertionResult toKeyZone() {
        const auto take = findStep(RouteStep::Kind::take, 0);
        if (take == route().size())
            return ::testing::AssertionFailure() << "the route takes no key";
        const ::testing::AssertionResult walked = run(0, take);
        if (!walked) return walked;
        next = take + 1;
        return inZone(description.keyZone, "key");
    }

    // From the key zone: the steps after `take` and before `escape`. Ends standing in the door
    // zone.
    ::testing::AssertionResult toDoorZone() {
        const auto escape = findStep(RouteStep::Kind::escape, next);
        if (escape == route().size()) {
            return ::testing::AssertionFailure() << "the route has no escape after the key";
        }
        const ::testing::AssertionResult walked = run(next, escape);
        if (!walked) return walked;
        next = escape + 1;
        return inZone(description.doorZone, "door");
    }

    // The platforms the route rides, by node name, in the order of its ride steps.
    std::vector<std::string> platformsOfRides() const {
        std::vector<std::string> names;
        for (const RouteStep& step : route()) {
            if (step.kind == RouteStep::Kind::ride) names.push_back(step.platform);
        }
        return names;
    }

    // The platforms stood on so far, by node name, in the order first stood on.
    const std::vector<std::string>& ridden() const { return riddenPlatforms; }
    int frameCount() const { return frames; }
    double seconds() const { return elapsed; }
    ScriptedKeys keys;

private:
    // The route's movement steps call the walk, land, jump and wait below.
    template <typename Mover>
    friend std::optional<bool>(::playMovementStep)(Mover& mover, const RouteStep& step);

    const std::vector<RouteStep>& route() const { return description.route; }

    std::size_t findStep(RouteStep::Kind kind, std::size_t from) const {
        for (std::size_t i = from; i < route().size(); ++i) {
            if (route()[i].kind == kind) return i;
        }
        return route().size();
    }

    ::testing::AssertionResult inZone(const LevelBox& zone, const char* name) const {
        if (zone.containsStrictly(player.camera->getPosition())) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "the player never stands in the " << name << " zone (" << where() << ")";
    }

    // Steps [first, end) of the route, each in turn.
    ::testing::AssertionResult run(std::size_t first, std::size_t end) {
        for (std::size_t i = first; i < end; ++i) {
            const RouteStep& step = route()[i];
            if (!play(step)) {
                keys.down.clear();
                return ::testing::AssertionFailure()
                       << "the player never completes step " << i + 1 << " '" << step.text << "' ("
                       << where() << ")";
            }
        }
        return ::testing::AssertionSuccess();
    }

    bool play(const RouteStep& step) {
        // E is the caller's, between toKeyZone and toDoorZone.
        return playMovementStep(*this, step).value_or(false);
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
        for (const LevelPlatform& platform : geometry.platforms) {
            const std::string& name = platform.name;
            const auto node = platforms.animatedNodes.find(name);
            if (node == platforms.animatedNodes.end()) continue;
            const glm::vec3 p(node->second->modelMatrix[3]);
            const glm::vec3 half = platform.halfExtents;
            if (std::abs(c.x - p.x) < half.x && std::abs(c.z - p.z) < half.z &&
                std::abs(foot() - (p.y + half.y)) < 0.15) {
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
    const LevelDescription& description;
    const LevelGeometry& geometry;
    std::size_t next = 0;  // the route's step after the last one played
    int frames = 0;
    double elapsed = 0.0;       // seconds of play so far
    double longestFrame = 0.0;  // the longest frame so far
    std::vector<std::string> riddenPlatforms;
};

}  // namespace test
