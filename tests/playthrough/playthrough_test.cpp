// Whole runs of the assembled game in this process, from the spawn up the tower to the key,
// through the door to the end screen and back: the real start-up over the shipped assets on a
// real window and context (Mesa under Xvfb), frames through the game's own frame update with
// scripted keys and cursor (tests/support/climb_route.h), and the game's own key callback for E,
// F2 and F8. What the player sees is read back from the framebuffer.
//
// The same run is played at frame intervals from 1/4 s to 1/144 s and with uneven frames: the
// fixed-step simulation makes it the same game at every rate. A frame on the software rasterizer
// costs a good part of a second, so on the climb only a frame every few seconds of play is
// drawn; the other frames run the game's simulation alone (mouse look, physics, player,
// platforms, flames), which is what every frame does before drawing.
#include <GL/glew.h>  // before GLFW
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/files/file_jobs.h"
#include "app/frame_clock.h"
#include "app/game.h"
#include "app/key_commands.h"
#include "app/play/game_flow.h"
#include "app/play/game_state.h"
#include "app/play/ghost_file.h"
#include "app/play/ghost_race.h"
#include "app/play/hud.h"
#include "app/play/records.h"
#include "app/render/game_level.h"
#include "app/render/game_scene.h"
#include "level/dungeon.h"
#include "lighting/frustum.h"
#include "physics/collision_flags.h"
#include "physics/physics_world.h"
#include "physics/player.h"
#include "support/climb_route.h"
#include "support/game_runner.h"
#include "support/process.h"
#include "support/two_room_level.h"
#include "support/vault_zones.h"

namespace {

// The running game's race.
Race& race() {
    return test::runningGame().race;
}

constexpr double centreAboveFoot = 2.55;  // capsule half height plus radius plus contact offset
constexpr double stepLength = 1.0 / 60.0;

// The frame lengths of one row: a fixed interval, or a repeating pattern.
struct Rate {
    const char* name;
    std::vector<double> pattern;
};

const std::vector<Rate> rates = {
    {"4 fps", {1.0 / 4}},
    {"8 fps", {1.0 / 8}},
    {"15 fps", {1.0 / 15}},
    {"30 fps", {1.0 / 30}},
    {"60 fps", {1.0 / 60}},
    {"144 fps", {1.0 / 144}},
    {"uneven", {1.0 / 100, 1.0 / 7}},
};

// Frame lengths in the rate's pattern, one after another.
class FrameLengths {
public:
    explicit FrameLengths(const Rate& rate) : pattern(rate.pattern) {}
    double next() { return pattern[index++ % pattern.size()]; }

private:
    std::vector<double> pattern;
    size_t index = 0;
};

// Keys held by the script, which also notes the capsule's height each time a simulation step
// reads them: the player step reads the keys before it moves, so the heights of every step are
// seen, not only those at the ends of frames.
class SamplingKeys : public test::ScriptedKeys {
public:
    bool isKeyDown(int key) const override {
        if (player.controller != nullptr) {
            highest = std::max(highest, player.controller->getPosition().y);
        }
        return ScriptedKeys::isKeyDown(key);
    }
    mutable double highest = -1e9;
};

// Holds the frame loop's clock at its present reading while it lives.
class FrozenClock {
public:
    FrozenClock() {
        reading = test::runningGame().clock.now();
        test::runningGame().clock.source = [] { return reading; };
    }
    ~FrozenClock() { test::runningGame().clock.source = nullptr; }
    FrozenClock(const FrozenClock&) = delete;
    FrozenClock& operator=(const FrozenClock&) = delete;

private:
    static inline double reading = 0.0;
};

class Playthrough : public test::InProcessGameSuite {
protected:
    // Back to the start of a run at rest: the capsule at the spawn, nothing held, the jump at
    // rest, the platforms and the simulation clock at zero.
    static void freshRun() {
        gameState = GameState();
        gameState.frameTime = test::runningGame().clock.now();
        test::runningGame().simulation.accumulator = 0.0;
        player.controller->setPosition(player.spawnPosition);
        player.collisionFlags = 0;
        auto& camera = static_cast<PlayerCamera&>(*player.camera);
        camera.verticalSpeed = -1.0f;
        camera.jumpPower = PlayerCamera::restingJumpPower;
        camera.jumpForward = PlayerCamera::restingJumpForward;
        camera.inJump = camera.chargingJump = false;
        DynamicModel& platforms = *test::runningGame().scene->level->platforms;
        platforms.animationClock = 0.0f;
        platforms.animate(0.0f);
    }

    static void release(int key) { keyCallback(gl->window, key, 0, GLFW_RELEASE, 0); }
    static bool standing() {
        return (player.collisionFlags & ControllerCollisionFlag::eCOLLISION_DOWN) != 0;
    }
    static glm::dvec3 centre() { return player.controller->getPosition(); }
};

// The platforms' positions (their named nodes), in name order.
std::vector<glm::vec3> platformPositions() {
    std::vector<glm::vec3> positions;
    for (const auto& [name, node] : test::runningGame().scene->level->platforms->animatedNodes) {
        if (!node->name.empty()) positions.emplace_back(node->modelMatrix[3]);
    }
    return positions;
}

// Frames of the simulation alone, with `keys`, until `done` holds; false after `seconds`.
template <class Done>
bool simulateUntil(FrameLengths& lengths, const KeyState& keys, double seconds, Done&& done) {
    for (double t = 0.0; t < seconds;) {
        const double length = lengths.next();
        simulateFrame(test::runningGame(), length, keys);
        t += length;
        if (done()) return true;
    }
    return false;
}

// Where a full-charge jump from the hall floor goes: its highest capsule centre, seen at every
// step, and where it lands.
struct JumpFlight {
    double apex = 0.0;
    glm::dvec3 landing{0.0};
};

JumpFlight fullJump(const Rate& rate) {
    FrameLengths lengths(rate);
    SamplingKeys keys;
    keys.cursor = {400, 300};
    const auto standing = [] {
        return (player.collisionFlags & ControllerCollisionFlag::eCOLLISION_DOWN) != 0;
    };
    auto& camera = static_cast<PlayerCamera&>(*player.camera);
    JumpFlight flight;
    EXPECT_TRUE(simulateUntil(lengths, keys, 4.0, standing)) << "never landed";
    keys.highest = -1e9;  // the floor is below every height of the flight
    keys.down = {GLFW_KEY_SPACE};
    EXPECT_TRUE(simulateUntil(lengths, keys, 1.0, [&] { return camera.inJump; }))
        << "the charge never launched";
    keys.down.clear();
    EXPECT_TRUE(simulateUntil(lengths, keys, 10.0, standing)) << "never came down";
    flight.apex = keys.highest;
    flight.landing = player.controller->getPosition();
    return flight;
}

// Whole runs at one rate.
class RunAtRate : public Playthrough {
protected:
    // Frames of `rate` from here on, on the route of the level playing.
    void startAt(const Rate& rate) {
        lengths = std::make_unique<FrameLengths>(rate);
        route = std::make_unique<test::ClimbRoute>([this] { return climbFrame(); },
                                                   *test::runningGame().scene->level->platforms,
                                                   test::runningGame().scene->level->level);
    }

    // One frame as the window's loop runs it (without polling and the buffer swap), with the
    // route's keys and cursor; returns its length.
    double frame() {
        const double length = lengths->next();
        test::InProcessGame::frame(length, route->keys);
        test::runningGame().clock.markFrameEnd(gameState);
        return length;
    }

    // A frame on the climb: drawn once every few seconds of play, otherwise only simulated.
    double climbFrame() {
        if (route->seconds() < nextDraw) {
            const double length = lengths->next();
            simulateFrame(test::runningGame(), length, route->keys);
            test::runningGame().clock.markFrameEnd(gameState);
            return length;
        }
        nextDraw += drawEvery;
        return frame();
    }

    // Frames until the capsule stands on something, for at most `seconds` of play.
    bool land(double seconds = 1.0) {
        for (double t = 0.0; t < seconds;) {
            t += frame();
            if (standing()) return true;
        }
        return false;
    }

    // Puts the capsule just above a floor at height `foot` and lets it land there.
    bool standAt(double x, double foot, double z) {
        player.controller->setPosition(glm::dvec3(x, foot + centreAboveFoot + 0.05, z));
        return land() && std::abs(centre().y - centreAboveFoot - foot) < 0.1;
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

    static constexpr double drawEvery = 4.0;  // seconds of play between drawn climb frames
    std::unique_ptr<FrameLengths> lengths;
    std::unique_ptr<test::ClimbRoute> route;
    double nextDraw = 0.0;
};

// One whole run at the rate of the test's parameter.
class PlaythroughAtRate : public RunAtRate, public ::testing::WithParamInterface<Rate> {
protected:
    void SetUp() override {
        RunAtRate::SetUp();
        if (HasFatalFailure()) return;  // the game did not start: nothing below exists
        startAt(GetParam());
    }
};

// Catches: a start-up or frame that loses the player (no floor, wrong spawn), a frame update that
// breaks the climb at some frame rate (input, controller, platforms out of step), E not reaching
// the game flow or acting on a press, the door opening without the key, the end screen missing or
// the player still moving behind it, F2 leaving the key taken, the player away from the spawn,
// the key undrawn or the timer running on from the old run.
TEST_P(PlaythroughAtRate, SpawnClimbKeyDoorEndScreenAndRestart) {
    freshRun();

    // Spawn: the capsule falls onto the hall floor below the start position.
    ASSERT_TRUE(land(4.0)) << "never landed after the spawn";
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

    // Down and across to the heavy door, having ridden every platform on the way, in order.
    ASSERT_TRUE(route->toDoorZone());
    EXPECT_EQ(route->ridden(),
              (std::vector<std::string>{"liftHall", "ferryWest", "liftNorth", "ferryGallery"}));

    // The door with the key: escaped, and the end screen replaces the HUD.
    frame();
    const int titleBefore = titlePixels();
    release(GLFW_KEY_E);
    ASSERT_TRUE(gameState.escaped);
    // Culling off, the frustum's (F8) and the portals': the drawn-mesh count no longer depends
    // on the view.
    release(GLFW_KEY_F8);
    RenderSwitches& switches = test::runningGame().scene->passes->switches;
    switches.portalCulling = false;
    frame();
    const int titleAfter = titlePixels();
    EXPECT_GT(titleAfter, titleBefore + 40) << "no YOU ESCAPED on the end screen";
    const std::int32_t drawnWithoutKey = frustum.drawnCount;

    // Behind the end screen the player stays put and E does nothing. From here the wall clock
    // stands still (the frames keep their lengths): the new run's timer counts from the last
    // frame on the end screen, and drawing that frame on a busy machine can take seconds.
    const FrozenClock frozen;
    const glm::vec3 cameraAtDoor = player.camera->getPosition();
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(player.camera->getPosition(), cameraAtDoor);
    release(GLFW_KEY_E);
    EXPECT_TRUE(gameState.escaped);
    EXPECT_TRUE(gameState.keyTaken);

    // F2: a new run from the spawn with the key in its place. The frame after it is too short
    // for a simulation step, so the camera shows the spawn's eye exactly.
    release(GLFW_KEY_F2);
    EXPECT_FALSE(gameState.escaped);
    EXPECT_FALSE(gameState.keyTaken);
    EXPECT_EQ(centre(), player.spawnPosition);
    test::InProcessGame::frame(0.0, route->keys);
    test::runningGame().clock.markFrameEnd(gameState);
    const glm::dvec3 eye = glm::dvec3(player.camera->getPosition());
    const glm::dvec3 spawnEye = player.spawnPosition + player.eyeOffset;
    EXPECT_NEAR(glm::distance(eye, spawnEye), 0.0, 1e-3);
    EXPECT_EQ(gameState.minutes, 0);
    EXPECT_EQ(gameState.seconds, 0);
    EXPECT_LT(titlePixels(), titleBefore + 10) << "the end screen is still shown";
    ASSERT_EQ(test::runningGame().scene->level->keyList.size(), 1u);
    EXPECT_EQ(
        frustum.drawnCount - drawnWithoutKey,
        static_cast<std::int32_t>(test::runningGame().scene->level->keyList[0]->meshes.size()))
        << "the key is not drawn again";
    switches.portalCulling = true;
    EXPECT_TRUE(gl->debugMessages.empty()) << gl->debugMessages.front();
}

INSTANTIATE_TEST_SUITE_P(Rates, PlaythroughAtRate, ::testing::ValuesIn(rates),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// Two whole runs racing: the first is recorded and kept with its time, the second races its
// ghost.
class PlaythroughRace : public PlaythroughAtRate {
protected:
    // A fresh run from the spawn, keeping the best time and the race's best run.
    void freshRace() {
        const std::optional<std::int64_t> best = gameState.bestTime;
        freshRun();
        gameState.bestTime = best;
        race().ghost.startRun();
        route = std::make_unique<test::ClimbRoute>([this] { return climbFrame(); },
                                                   *test::runningGame().scene->level->platforms,
                                                   test::runningGame().scene->level->level);
        nextDraw = 0.0;
    }

    // Up to the key, E, down to the door, E: the run's split line at the key (read in the frame
    // the key was taken) and its recording's key step.
    std::string winRun() {
        EXPECT_TRUE(land(4.0)) << "never landed after the spawn";
        EXPECT_TRUE(route->toKeyZone());
        release(GLFW_KEY_E);
        EXPECT_TRUE(gameState.keyTaken);
        const std::optional<SplitNotice> notice = race().ghost.notice(gameState.frameTime);
        EXPECT_TRUE(route->toDoorZone());
        frame();
        release(GLFW_KEY_E);
        EXPECT_TRUE(gameState.escaped);
        return notice ? notice->text : "no split line";
    }
};

// Catches: a run not recorded from its first step or not kept with its time, a ghost that does
// not follow the best run step by step (its place against the recording, blended like the drawn
// camera), a split line missing or against the wrong run, an end table without both runs.
TEST_P(PlaythroughRace, TheSecondRunRacesTheFirstRunsGhost) {
    test::TempDir dir;
    race().bestTimePath = dir.file("umbravault/records.ini");
    race().bestRunGhostPath = dir.file("umbravault/best-run.ghost");
    race().levelHash = 7;
    race().ghost = GhostRace();
    gameState.bestTime.reset();
    freshRace();
    const std::string firstSplit = winRun();
    ASSERT_TRUE(gameState.newBest);
    ASSERT_NE(race().ghost.best(), nullptr);
    const GhostRun first = *race().ghost.best();
    EXPECT_EQ(first.samples.size(), first.doorStep);
    EXPECT_EQ(firstSplit, "Key " + splitTimeText(first.keyStep, stepLength)) << "no best to race";
    // The first sample is the player after the run's first step: at the spawn's eye.
    const glm::vec3 spawnEye(player.spawnPosition + player.eyeOffset);
    EXPECT_LT(glm::distance(first.samples.front().eye, spawnEye), 0.5f);
    test::runningGame().files.finish();
    EXPECT_EQ(readBestTime(race().bestTimePath), gameState.bestTime);
    const std::optional<GhostRun> kept =
        readGhost(race().bestRunGhostPath, race().levelHash, stepLength, gameState.bestTime);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->samples, first.samples);

    // The second run: the ghost stands where the first run's recording puts it, at the same
    // step, between the samples by the frame's blend. Both runs fall from the spawn onto the
    // floor alike, so until the landing the ghost is where the player is drawn; then the first
    // run walked on while this one waits, and sets off later.
    release(GLFW_KEY_F2);
    freshRace();
    bool landed = false;
    for (int i = 0; i < 60; ++i) {
        frame();
        const std::uint32_t n = race().ghost.stepsTaken();
        ASSERT_GE(n, 1u);
        ASSERT_LT(n, first.samples.size());
        const float alpha = test::runningGame().simulation.alpha();
        const std::optional<GhostPose> pose = race().ghost.pose(alpha);
        ASSERT_TRUE(pose.has_value());
        const glm::vec3 expected =
            glm::mix(first.samples[n < 2 ? 0 : n - 2].eye, first.samples[n - 1].eye, alpha);
        EXPECT_LT(glm::distance(pose->eye, expected), 1e-4f) << "step " << n;
        if (!landed) {
            EXPECT_LT(glm::distance(pose->eye, player.drawnCamera.getPosition()), 1e-3f)
                << "step " << n;
        }
        landed = landed || standing();
    }
    EXPECT_TRUE(landed);
    const std::string secondSplit = winRun();
    const std::uint32_t secondKey = race().ghost.recording().keyStep;
    EXPECT_EQ(secondSplit, "Key " + splitTimeText(secondKey, stepLength) + "  " +
                               splitDifferenceText(secondKey, first.keyStep, stepLength));

    const std::vector<SplitRow> table = race().ghost.table();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].best, splitTimeText(first.keyStep, stepLength));
    EXPECT_EQ(table[0].thisRun, splitTimeText(secondKey, stepLength));
    EXPECT_EQ(table[1].best, splitTimeText(first.doorStep, stepLength));
    EXPECT_EQ(table[1].thisRun, splitTimeText(race().ghost.recording().doorStep, stepLength));
    test::runningGame().files.finish();
    race().bestTimePath.clear();
    race().bestRunGhostPath.clear();
    EXPECT_TRUE(gl->debugMessages.empty()) << gl->debugMessages.front();
}

INSTANTIATE_TEST_SUITE_P(Rates, PlaythroughRace, ::testing::Values(Rate{"30 fps", {1.0 / 30}}),
                         [](const auto&) { return std::string("30_fps"); });

// A level folder other than the vault, played in the running game from its own description's
// route: loaded by the game's own loaders and checks, played through playLevel (its models,
// collision, platforms, lights and records replacing the vault's), and the vault played again
// afterwards, whatever the test did.
class PlaythroughOfALevelFolder : public RunAtRate {
protected:
    void TearDown() override {
        route.reset();  // it holds the level's platforms
        if (test::runningGame().scene->level->description().name != vaultLevelName) playVault();
        race().bestTimePath.clear();
        race().bestRunGhostPath.clear();
        RunAtRate::TearDown();
    }

    static void playVault() {
        std::ostringstream log;
        std::optional<test::LevelFolder> vault = test::vaultLevelFolder(log);
        ASSERT_TRUE(vault) << log.str();
        playLevel(test::runningGame(), std::move(vault->level), std::move(vault->place),
                  std::nullopt);
    }

    // Plays `folder` in the running game, from a fresh run at its spawn with its own records,
    // and its route from its description, in frames of `rate`.
    void play(test::LevelFolder folder, const Rate& rate) {
        route.reset();
        playLevel(test::runningGame(), std::move(folder.level), std::move(folder.place),
                  std::nullopt);
        const std::optional<std::int64_t> best = gameState.bestTime;
        freshRun();
        gameState.bestTime = best;
        gameState.startTime = gameState.frameTime;
        race().ghost.startRun();
        startAt(rate);
        nextDraw = 0.0;
    }

    // The route from the spawn through the key to the door, E at each zone through the game's
    // own key callback, every platform of its rides ridden in order.
    void climbToTheEnd() {
        ASSERT_TRUE(land(4.0)) << "never landed after the spawn";
        ASSERT_TRUE(route->toKeyZone());
        release(GLFW_KEY_E);
        ASSERT_TRUE(gameState.keyTaken);
        ASSERT_TRUE(route->toDoorZone());
        frame();
        release(GLFW_KEY_E);
        ASSERT_TRUE(gameState.escaped);
        EXPECT_EQ(route->ridden(), route->platformsOfRides());
        EXPECT_FALSE(route->platformsOfRides().empty());
        test::runningGame().files.finish();
    }
};

// The level folders the climb is given: the two rooms made here, a dungeon the generator made
// from a seed, and, when UMBRA_PLAYTHROUGH_LEVEL names one (a folder holding level.ini, its
// files named below the folder's parent), a designer's own.
struct FolderCase {
    const char* name;
    std::function<std::optional<test::LevelFolder>(const test::TempDir&, std::ostream&)> make;
};

std::vector<FolderCase> folderCases() {
    std::vector<FolderCase> cases = {
        {"two_rooms",
         [](const test::TempDir& dir, std::ostream& log) -> std::optional<test::LevelFolder> {
             if (!test::writeTwoRoomLevel(dir.path() + "/", "two_rooms")) return std::nullopt;
             return test::loadLevelFolder(dir.path() + "/", "two_rooms", log);
         }},
        {"dungeon_17",
         [](const test::TempDir& dir, std::ostream& log) -> std::optional<test::LevelFolder> {
             const std::string root = dir.path() + "/";
             if (!buildDungeon(17, DungeonBuildPlace{root, "dungeon_17", "assets/", {}, nullptr},
                               log)) {
                 return std::nullopt;
             }
             return test::loadLevelFolder(root, "dungeon_17", log);
         }},
    };
    if (const char* given = std::getenv("UMBRA_PLAYTHROUGH_LEVEL")) {
        cases.push_back({"given", [given](const test::TempDir&, std::ostream& log) {
                             const std::filesystem::path folder =
                                 std::filesystem::absolute(given).lexically_normal();
                             return test::loadLevelFolder(folder.parent_path().string() + "/",
                                                          folder.filename().string(), log);
                         }});
    }
    return cases;
}

class PlaythroughOfEachLevelFolder
    : public PlaythroughOfALevelFolder,
      public ::testing::WithParamInterface<std::tuple<FolderCase, Rate>> {};

// Catches a route player that knows one level: the climb of any level folder from its own
// description (its spawn, its platforms' names and clocks, its zones), at a low and a common
// frame rate, ends on its end screen.
TEST_P(PlaythroughOfEachLevelFolder, ClimbsItsRouteToTheEnd) {
    test::TempDir dir;
    std::ostringstream log;
    std::optional<test::LevelFolder> folder = std::get<0>(GetParam()).make(dir, log);
    ASSERT_TRUE(folder) << log.str();
    play(std::move(*folder), std::get<1>(GetParam()));
    climbToTheEnd();
    EXPECT_TRUE(gl->debugMessages.empty()) << gl->debugMessages.front();
}

INSTANTIATE_TEST_SUITE_P(Folders, PlaythroughOfEachLevelFolder,
                         ::testing::Combine(::testing::ValuesIn(folderCases()),
                                            ::testing::Values(Rate{"8 fps", {1.0 / 8}},
                                                              Rate{"60 fps", {1.0 / 60}})),
                         [](const auto& info) {
                             std::string name = std::string(std::get<0>(info.param).name) + "_" +
                                                std::get<1>(info.param).name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// Catches records of one level written over another's: the vault's best time and ghost, as a
// player has them, stay as they are while the two rooms are played to the end, whose best time
// gets a section of its own and whose ghost a file of its own; back on the vault, its record and
// ghost are raced again.
TEST_F(PlaythroughOfALevelFolder, ASecondLevelKeepsItsOwnBestTimeAndGhost) {
    test::TempDir data;
    const test::ScopedEnv dataHome("XDG_DATA_HOME", data.path().c_str());
    const LevelIdentity vault = levelIdentity(*test::runningGame().scene->level);
    GhostRun vaultRun;
    vaultRun.timeMs = 654321;
    for (int i = 0; i < 3; ++i) {
        vaultRun.samples.push_back({glm::vec3(0.0f, 7.0f, 20.0f - float(i)), 0.0f, 0.0f, i > 0});
    }
    vaultRun.keyStep = 1;
    vaultRun.doorStep = 3;
    const std::string vaultGhost = encodeGhost(vaultRun, vault.hash);
    data.write("umbravault/records.ini", "[best]\ntime_ms = 654321\n");
    data.write("umbravault/best-run.ghost", vaultGhost);
    ASSERT_EQ(recordsPath(), data.file("umbravault/records.ini"));
    ASSERT_EQ(ghostPath(), data.file("umbravault/best-run.ghost"));

    test::TempDir levels;
    const std::string root = levels.path() + "/";
    ASSERT_TRUE(test::writeTwoRoomLevel(root, "two_rooms"));
    std::ostringstream log;
    std::optional<test::LevelFolder> folder = test::loadLevelFolder(root, "two_rooms", log);
    ASSERT_TRUE(folder) << log.str();
    const std::uint64_t hash = levelHash(levelSceneFiles(folder->level.description, root));
    ASSERT_NE(hash, vault.hash);
    play(std::move(*folder), Rate{"30 fps", {1.0 / 30}});
    ASSERT_EQ(test::runningGame().scene->level->description().name, test::twoRoomName);
    EXPECT_EQ(race().levelHash, hash);
    EXPECT_FALSE(gameState.bestTime.has_value()) << "the vault's best time on another level";
    EXPECT_EQ(race().ghost.best(), nullptr) << "the vault's ghost on another level";

    climbToTheEnd();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(gameState.newBest);
    ASSERT_TRUE(gameState.bestTime.has_value());
    const LevelRecordKey key = race().recordKey();
    EXPECT_EQ(key.name, test::twoRoomName);
    EXPECT_EQ(readBestTime(recordsPath(), key), gameState.bestTime);
    EXPECT_EQ(readBestTime(recordsPath()), 654321) << "the vault's record changed";
    EXPECT_EQ(test::readFile(ghostPath()), vaultGhost) << "the vault's ghost changed";
    const std::string ownGhost = ghostPathFor(key);
    EXPECT_NE(ownGhost, ghostPath());
    const std::optional<GhostRun> kept =
        readGhost(ownGhost, LevelIdentity(hash), stepLength, gameState.bestTime);
    ASSERT_TRUE(kept.has_value());
    ASSERT_NE(race().ghost.best(), nullptr);
    EXPECT_EQ(kept->samples, race().ghost.best()->samples);
    const std::string records = test::readFile(recordsPath());
    EXPECT_NE(records.find("name = two_rooms"), std::string::npos) << records;
    EXPECT_NE(records.find("title = Two Rooms"), std::string::npos) << records;

    // Back on the vault: its own record and ghost again.
    route.reset();
    playVault();
    EXPECT_EQ(levelIdentity(*test::runningGame().scene->level).hash, vault.hash);
    EXPECT_EQ(gameState.bestTime, 654321);
    ASSERT_NE(race().ghost.best(), nullptr);
    EXPECT_EQ(race().ghost.best()->samples, vaultRun.samples);
    EXPECT_TRUE(gl->debugMessages.empty()) << gl->debugMessages.front();
}

// Catches a simulation that still follows the frame's length: after the same 600 steps the
// platforms stand in the same places at every rate, and a full-charge jump rises as high and
// lands as far at every rate.
TEST_F(Playthrough, PlatformsAndAFullJumpAreTheSameAtEveryRate) {
    const Rate reference{"60 fps", {stepLength}};
    std::map<std::uint64_t, std::vector<glm::vec3>> atStep;
    freshRun();
    test::ScriptedKeys nothing;
    nothing.cursor = {400, 300};
    const std::uint64_t start = physicsWorld.stepCount;
    for (int i = 0; i < 700; ++i) {
        simulateFrame(test::runningGame(), stepLength, nothing);
        atStep[physicsWorld.stepCount - start] = platformPositions();
    }
    freshRun();
    const JumpFlight referenceJump = fullJump(reference);

    for (const Rate& rate : rates) {
        SCOPED_TRACE(rate.name);
        freshRun();
        FrameLengths lengths(rate);
        const std::uint64_t first = physicsWorld.stepCount;
        while (physicsWorld.stepCount - first < 600)
            simulateFrame(test::runningGame(), lengths.next(), nothing);
        const std::uint64_t steps = physicsWorld.stepCount - first;
        ASSERT_EQ(atStep.count(steps), 1u) << steps << " steps";
        const std::vector<glm::vec3> positions = platformPositions();
        ASSERT_EQ(positions.size(), atStep[steps].size());
        for (size_t i = 0; i < positions.size(); ++i) {
            EXPECT_LT(glm::distance(positions[i], atStep[steps][i]), 1e-4f) << "platform " << i;
        }

        freshRun();
        const JumpFlight jump = fullJump(rate);
        EXPECT_NEAR(jump.apex, referenceJump.apex, 0.05);
        EXPECT_LT(glm::distance(jump.landing, referenceJump.landing), 0.05);
    }
}

// Catches a key command tied to the simulation steps: a release acts once, in a frame with no
// step, one step or fifteen; and the space bar's release launches one jump whatever the number
// of steps of the frame that sees it.
TEST_F(Playthrough, ReleasesActOnceWhateverTheStepsOfTheirFrame) {
    test::RecordingSounds sounds;
    for (const int steps : {0, 1, 15}) {
        SCOPED_TRACE(std::to_string(steps) + " steps");
        freshRun();
        test::ScriptedKeys keys;
        keys.cursor = {400, 300};
        for (int i = 0; i < 240; ++i) simulateFrame(test::runningGame(), stepLength, keys);
        ASSERT_TRUE(standing());

        const bool timerShown = gameState.showTimer;
        ::testing::internal::CaptureStdout();
        release(GLFW_KEY_T);
        updateFrame(test::runningGame(), steps * stepLength, keys);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(gameState.showTimer, timerShown);
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
        release(GLFW_KEY_T);

        keys.down = {GLFW_KEY_SPACE};
        for (int i = 0; i < 10; ++i) simulateFrame(test::runningGame(), stepLength, keys);
        keys.down.clear();
        sounds.played.clear();
        simulateFrame(test::runningGame(), steps * stepLength, keys);
        simulateFrame(test::runningGame(), stepLength, keys);
        EXPECT_EQ(sounds.count("assets/audio/Jump.wav"), 1);
        EXPECT_TRUE(static_cast<PlayerCamera&>(*player.camera).inJump);
        for (int i = 0; i < 600 && !standing(); ++i)
            simulateFrame(test::runningGame(), stepLength, keys);
    }
}

// Catches a view that jumps when play resumes: the cursor moves unread behind the end screen,
// and a new run (F2) looks on from a fresh sample; the same for F1 before the first sample.
TEST_F(Playthrough, PlayResumesFromAFreshCursorSample) {
    freshRun();
    test::ScriptedKeys keys;
    keys.cursor = {400, 300};
    simulateFrame(test::runningGame(), stepLength, keys);
    const float yaw = player.camera->yaw;

    gameState.escaped = true;
    for (int i = 0; i < 3; ++i) {
        keys.cursor.x += 200;
        simulateFrame(test::runningGame(), stepLength, keys);
    }
    release(GLFW_KEY_F2);
    simulateFrame(test::runningGame(), stepLength, keys);
    EXPECT_EQ(player.camera->yaw, yaw) << "the view turned by the movement behind the end screen";
    keys.cursor.x += 10;
    simulateFrame(test::runningGame(), stepLength, keys);
    EXPECT_FLOAT_EQ(player.camera->yaw, yaw + 10 * player.camera->sensitivity);

    // F1 before the player camera has seen the cursor: the free camera starts from its own
    // first sample.
    player.camera->dropCursorSample();
    release(GLFW_KEY_F1);
    keys.cursor = {900, 700};
    simulateFrame(test::runningGame(), 0.0, keys);
    EXPECT_FLOAT_EQ(player.camera->yaw, yaw + 10 * player.camera->sensitivity);
}

}  // namespace
