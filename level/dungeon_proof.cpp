// The route player of the proof. Its walking follows the scripted playthrough's rules: face the
// spot by moving the cursor, walk at full speed and creep (the creep key) for the last stretch so
// a ledge's edge is never overrun, board a platform at full speed over its lip, wait for the
// platform clock, and jump with a full charge as a player holding the space bar would.
#include "level/dungeon_proof.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <sstream>

#include "level/route_walk.h"
#include "physics/camera.h"
#include "physics/collision_flags.h"
#include "physics/obstacle_context.h"
#include "physics/physics_world.h"
#include "physics/player.h"
#include "physics/player_sound.h"

namespace {

constexpr float stepLength = 1.0f / 60.0f;
constexpr double footToCentre = 2.55;  // radius, half the height between the spheres, contact
constexpr float clockSpeed = 10.0f;    // key times per second
// A full loop of 170 key times lasts 17 seconds at clockSpeed.
constexpr float clockEnd = 170.0f;     // the loop, back to 0 past it

class ProofKeys : public KeyState {
public:
    bool isKeyDown(int key) const override { return down.count(key) != 0; }
    glm::ivec2 cursorPosition() const override { return cursor; }
    std::set<int> down;
    glm::ivec2 cursor{400, 300};
};

class SilentSounds : public PlayerSoundOutput {
public:
    void setSoundVolume(float) override {}
    void playOnce(const std::string&) override {}
    bool isCurrentlyPlaying(const std::string&) override { return false; }
};

// Plays one run by feeding keys and cursor positions to the real player code, one frame() at a
// time. The helpers set the keys, then run frames until a condition holds or their time is up.
// start() must come first, since it creates the camera, the controller and the platform handles
// that the rest dereference.
class RoutePlayer {
public:
    RoutePlayer(const LevelDescription& description, const LevelGeometry& geometry)
        : description(description), geometry(geometry) {}

    // Stops at the first step that fails, keeping the samples gathered so far. An empty failure
    // text goes with a finished run, and steps listed after the escape are not played.
    ProofRun play() {
        if (!start()) return run;
        for (const RouteStep& step : description.route) {
            if (!playStep(step)) {
                keys.down.clear();
                std::ostringstream text;
                const glm::dvec3 c = centre();
                text << "the player never completes '" << step.text << "' (step " << steps
                     << ", centre " << c.x << " " << c.y << " " << c.z << ", platform clock "
                     << clock << ")";
                run.failure = text.str();
                return run;
            }
            if (run.finished) break;
        }
        if (!run.finished) run.failure = "the route ends before the door";
        return run;
    }

    // The start clock is set before the world is built, and animate(0) then moves the platforms
    // there, because start() places them at key time 0. The direction is taken from where the
    // player settled, not from the spawn; toward holds x and z, so its y is a z coordinate. A
    // default landing comes back if the setup or the settling fails.
    JumpLanding jumpOnce(float startClock, const glm::vec2& toward) {
        JumpLanding landing;
        clock = startClock;
        if (!start()) return landing;
        animate(0.0f);
        if (!land(4.0)) return landing;
        const glm::dvec3 from = centre();
        landing.landed = jump(toward.x - from.x, toward.y - from.z);
        landing.centre = glm::vec3(centre());
        landing.foot = float(foot());
        return landing;
    }

private:
    // The route's movement steps call the walk, land, jump and wait below.
    template <typename Mover>
    friend std::optional<bool>(::playMovementStep)(Mover& mover, const RouteStep& step);

    bool start() {
        if (!world.initPhysics()) {
            run.failure = "the collision world does not start";
            return false;
        }
        const TriangleMeshGeometry mesh =
            world.cookTriangleMesh(geometry.collisionPositions, geometry.collisionIndices);
        if (!world.addStaticMesh(mesh)) {
            run.failure = "the collision does not cook";
            return false;
        }
        camera = std::make_unique<PlayerCamera>(0.1f, 100.0f, description.spawn, 1.0471976f, 1.0f,
                                                1.5f / 1000.0f, silent);
        camera->yaw = description.yaw;
        camera->pitch = description.pitch;
        player.soundOutput = &silent;
        if (!createPlayer(player, world, *camera)) {
            run.failure = "the player cannot be made";
            return false;
        }
        // Obstacles belong to the player's obstacle context, so they can only be added once the
        // player exists. Handles are pushed in the order of geometry.platforms, and animate()
        // pairs the two by index.
        for (const LevelPlatform& platform : geometry.platforms) {
            BoxObstacle box;
            box.position = glm::dvec3(platform.centreAt(0.0f));
            box.halfExtents = platform.halfExtents;
            handles.push_back(player.obstacleContext->addObstacle(box));
        }
        return true;
    }

    void animate(float deltaTime) {
        clock += deltaTime * clockSpeed;
        // The overshoot is dropped, not carried over: 169.9 plus a frame gives about 170.07, which
        // becomes exactly 0.
        if (clock > clockEnd) clock = 0.0f;
        for (std::size_t i = 0; i < geometry.platforms.size(); ++i) {
            BoxObstacle box = *player.obstacleContext->getObstacle(handles[i]);
            box.position = glm::dvec3(geometry.platforms[i].centreAt(clock));
            player.obstacleContext->updateObstacle(handles[i], box);
        }
    }

    // The view turns before the player moves, so a face() made just before takes effect in this
    // frame. Platforms move last, and the sample is taken after them. One sample is pushed per
    // step, so steps equals the number of samples.
    void frame() {
        world.stepPhysics(stepLength);
        turnPlayerView(player, keys.cursor.x, keys.cursor.y);
        stepPlayer(player, keys, stepLength);
        animate(stepLength);
        ++steps;
        run.samples.push_back({camera->getPosition(), camera->yaw, camera->pitch, keyTaken});
        noteRide();
    }

    // Runs frames while more() is true. Returns true once it turns false, which may be before any
    // frame has run, and false when time runs out. The float stepLength lies slightly above 1/60
    // and the division truncates, so 20 seconds gives 1199 frames.
    template <class More>
    bool within(double seconds, More&& more) {
        const int end = steps + int(seconds / stepLength);
        while (steps < end) {
            if (!more()) return true;
            frame();
        }
        return !more();
    }

    glm::dvec3 centre() const { return player.controller->getPosition(); }
    double foot() const { return centre().y - footToCentre; }
    bool standing() const {
        return (player.collisionFlags & ControllerCollisionFlag::eCOLLISION_DOWN) != 0;
    }
    bool footNear(double height, double tolerance = 0.1) const {
        return std::abs(foot() - height) < tolerance;
    }

    // Yaw 0 looks along -z and a positive yaw turns towards +x, hence atan2(dx, -dz). Wrapping
    // picks the short way round: from yaw 3.0 to -3.0 the raw turn of -6.0 becomes about +0.28.
    // The cursor only accumulates the move, so a second call before the next frame would add the
    // same turn again.
    void face(double dx, double dz) {
        const double wanted = std::atan2(dx, -dz);
        double turn = wanted - camera->yaw;
        while (turn > M_PI) turn -= 2 * M_PI;
        while (turn < -M_PI) turn += 2 * M_PI;
        keys.cursor.x += int(std::lround(turn / camera->sensitivity));
    }

    // At least one frame must run before standing() counts, since the collision flags are those of
    // the last move.
    bool land(double seconds) {
        keys.down.clear();
        const int start = steps;
        return within(seconds, [&] { return steps - start < 1 || !standing(); });
    }

    // Success is judged by arrived, not by the result of within(), whose last check may itself set
    // arrived. A timeout leaves it false.
    bool walkTo(double x, double z, bool dropAllowed = false, double overrun = 0.0) {
        const double startFoot = foot();
        bool fell = false, arrived = false;
        within(20.0, [&] {
            const RouteWalkStep step = routeWalkStep(centre(), x, z, stepLength, overrun);
            // Standing more than 1 below the starting foot height means the player fell off. This
            // is checked before arrival, so reaching the right x and z on a lower floor does not
            // pass.
            if (!dropAllowed && foot() < startFoot - 1.0 && standing()) {
                fell = true;
                return false;
            }
            if (step.arrived) {
                arrived = true;
                return false;
            }
            face(step.dx, step.dz);
            // Replaces the whole set, so a creep key held in the last frame is released unless
            // this step asks for it again.
            keys.down = {player.keyBindings.key(Action::forward)};
            if (step.creep) keys.down.insert(player.keyBindings.key(Action::creep));
            return true;
        });
        keys.down.clear();
        if (!arrived || fell) return false;
        // One frame with the keys up, so the next step starts from a player who has been moved
        // without them.
        frame();
        return true;
    }

    // Waits for the clock to lie in [from, to], for up to two loops of 17 seconds. From clock 50,
    // a window of 40 to 45 takes about 16 seconds: 12 to the wrap and 4 more. The window must not
    // run across the wrap: with from above to, no clock value satisfies it.
    bool waitForClock(float from, float to) {
        keys.down.clear();
        return within(34.0, [&] { return clock < from || clock > to; });
    }

    bool jump(double dx, double dz) {
        keys.down.clear();
        face(dx, dz);
        // A frame without keys turns the view to the new heading before the charge begins.
        frame();
        keys.down = {player.keyBindings.key(Action::jump)};
        // The key is held until the camera reports the jump, not for a fixed time; a jump that has
        // not begun within the second fails the step.
        within(1.0, [&] { return !camera->inJump; });
        keys.down.clear();
        if (!camera->inJump) return false;
        if (!within(10.0, [&] { return !standing(); })) return false;
        frame();
        return true;
    }

    // Records a platform the first time the player stands on it, so ridden lists names once, in
    // boarding order. The player's centre must be over the platform. The 0.15 leaves room for the
    // platform having moved after the player in this frame.
    void noteRide() {
        if (!standing()) return;
        const glm::dvec3 c = centre();
        for (std::size_t i = 0; i < geometry.platforms.size(); ++i) {
            const LevelPlatform& platform = geometry.platforms[i];
            const glm::vec3 p = platform.centreAt(clock);
            if (std::abs(c.x - p.x) < platform.halfExtents.x &&
                std::abs(c.z - p.z) < platform.halfExtents.z &&
                std::abs(foot() - (p.y + platform.halfExtents.y)) < 0.15 &&
                std::find(run.ridden.begin(), run.ridden.end(), platform.name) ==
                    run.ridden.end()) {
                run.ridden.push_back(platform.name);
            }
        }
    }

    // Taking the key and escaping run no frames: they only test where the camera, not the body's
    // centre, is at that moment.
    bool playStep(const RouteStep& step) {
        if (const std::optional<bool> moved = playMovementStep(*this, step)) return *moved;
        switch (step.kind) {
            case RouteStep::Kind::take:
                if (!description.keyZone.containsStrictly(camera->getPosition())) return false;
                keyTaken = true;
                // The index of the first sample that shows the key as taken: after 300 frames,
                // samples 0 to 299 were pushed without it and sample 300 will carry it.
                run.keyStep = std::uint32_t(steps);
                return true;
            case RouteStep::Kind::escape:
                if (!keyTaken || !description.doorZone.containsStrictly(camera->getPosition())) {
                    return false;
                }
                run.doorStep = std::uint32_t(steps);
                run.finished = true;
                return true;
            default:  // the movement steps, played above
                return false;
        }
    }

    // Held by reference, so both must outlive the player.
    const LevelDescription& description;
    const LevelGeometry& geometry;
    SilentSounds silent;  // the proof's own: the game's sound output is the frame thread's
    // Members are destroyed in reverse order, so the player goes before the camera and the world
    // it was created with.
    PhysicsWorld world;
    std::unique_ptr<PlayerCamera> camera;
    Player player;
    std::vector<ObstacleHandle> handles;
    ProofKeys keys;
    float clock = 0.0f;
    int steps = 0;
    bool keyTaken = false;
    ProofRun run;
};

}  // namespace

ProofRun proveRoute(const LevelDescription& description, const LevelGeometry& geometry) {
    RoutePlayer player(description, geometry);
    return player.play();
}

JumpLanding proveJump(const LevelGeometry& geometry, const glm::vec3& centre, float clock,
                      const glm::vec2& toward) {
    // Only the spawn is set, since no route is played and jump() turns the view itself. Declared
    // before the player, which keeps a reference to it.
    LevelDescription alone;
    alone.spawn = centre;
    RoutePlayer player(alone, geometry);
    return player.jumpOnce(clock, toward);
}
