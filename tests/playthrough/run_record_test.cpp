// One run, one clock, in the assembled game: frames through the game's own frame update on a
// frame clock of the test's own, keys through the game's own key callback. What the timer times,
// the record kept on the disk, the split table and the ghost recording must describe the same
// run, across an F2 during play and after the menu's Restart run.
#include <GL/glew.h>  // before GLFW
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/files/file_jobs.h"
#include "app/frame_clock.h"
#include "app/game.h"
#include "app/input/window_pause.h"
#include "app/key_commands.h"
#include "app/menu/game_menu.h"
#include "app/play/game_flow.h"
#include "app/play/game_state.h"
#include "app/play/ghost_file.h"
#include "app/play/ghost_race.h"
#include "app/play/records.h"
#include "physics/collision_flags.h"
#include "physics/player.h"
#include "support/game_runner.h"
#include "support/scripted_input.h"
#include "support/vault_zones.h"

namespace {

// The running game's race.
Race& race() {
    return test::runningGame().race;
}

constexpr double frameLength = 1.0 / 30.0;  // two simulation steps a frame
constexpr double centreAboveFoot = 2.55;    // capsule half height plus radius plus contact offset

// The frame loop's clock, moved on by the frames the test runs.
double scriptedNow = 5000.0;
double scriptedClock() {
    return scriptedNow;
}

class RunRecord : public test::InProcessGameSuite {
protected:
    void SetUp() override {
        InProcessGameSuite::SetUp();
        if (HasFatalFailure()) return;
        test::runningGame().clock.source = scriptedClock;
        race().bestTimePath = dir.file("umbravault/records.ini");
        race().bestRunGhostPath = dir.file("umbravault/best-run.ghost");
        race().levelHash = 5;
        // A run from its very start: the clock, the race and the simulation at zero, the capsule
        // at the spawn.
        gameState = GameState();
        gameState.startTime = gameState.frameTime = scriptedNow;
        test::runningGame().simulation.accumulator = 0.0;
        player.controller->setPosition(player.spawnPosition);
        race().ghost = GhostRace();
        race().ghost.startRun();
        keys.cursor = {200, 200};
    }
    void TearDown() override {
        if (test::runningGame().menu.isOpen()) test::runningGame().menu.toggle();
        test::runningGame().pause = WindowPause();
        test::runningGame().files.finish();
        race().bestTimePath.clear();
        race().bestRunGhostPath.clear();
        test::runningGame().clock.source = nullptr;
        InProcessGameSuite::TearDown();
    }

    // One frame as the window's loop runs it, then the clock on by the frame's length.
    void frame() {
        test::InProcessGame::frame(frameLength, keys);
        scriptedNow += frameLength;
        test::runningGame().clock.markFrameEnd(gameState);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    static void press(int key) {
        keyCallback(gl->window, key, 0, GLFW_PRESS, 0);
        keyCallback(gl->window, key, 0, GLFW_RELEASE, 0);
    }
    // Puts the capsule just above a floor at height `foot` and lets it land there.
    ::testing::AssertionResult standAt(double x, double foot, double z) {
        player.controller->setPosition(glm::dvec3(x, foot + centreAboveFoot + 0.05, z));
        for (int i = 0; i < 30; ++i) {
            frame();
            if ((player.collisionFlags & ControllerCollisionFlag::eCOLLISION_DOWN) != 0) {
                return ::testing::AssertionSuccess();
            }
        }
        return ::testing::AssertionFailure() << "never landed at " << x << ", " << z;
    }
    // The key ledge beside the pedestal, and E there.
    void takeKey() {
        ASSERT_TRUE(standAt(16.0, 45.0, -44.0));
        ASSERT_TRUE(keyZone.contains(player.camera->getPosition()));
        press(GLFW_KEY_E);
        ASSERT_TRUE(gameState.keyTaken);
    }
    // The floor before the heavy door, and E there.
    void escape() {
        ASSERT_TRUE(standAt(0.0, 42.0, 44.0));
        ASSERT_TRUE(doorZone.contains(player.camera->getPosition()));
        press(GLFW_KEY_E);
        ASSERT_TRUE(gameState.escaped);
        test::runningGame().files.finish();
    }
    // The run's time as the timer times it, in whole milliseconds.
    static std::int64_t timerMilliseconds(double runStart) {
        return std::llround((gameState.frameTime - runStart) * 1000.0);
    }
    // What was kept on the disk of the run just finished, checked against the timer and the
    // race: the record is the timer's time, and the ghost holds every step of the run.
    void expectKeptAsTimed(double runStart) {
        const std::int64_t ms = timerMilliseconds(runStart);
        EXPECT_EQ(gameState.bestTime, ms);
        EXPECT_EQ(readBestTime(race().bestTimePath), ms);
        const std::optional<GhostRun> ghost = readGhost(race().bestRunGhostPath, race().levelHash,
                                                        race().ghost.recording().stepLength, ms);
        ASSERT_TRUE(ghost.has_value());
        EXPECT_EQ(ghost->samples, race().ghost.recording().samples);
        EXPECT_EQ(ghost->doorStep, race().ghost.stepsTaken());
        EXPECT_EQ(ghost->samples.size(), ghost->doorStep);
        const double recorded = double(ghost->samples.size()) * ghost->stepLength;
        EXPECT_NEAR(recorded, double(ms) / 1000.0, ghost->stepLength + 1e-3)
            << "the ghost covers another stretch than the timer";
        const std::vector<SplitRow> table = race().ghost.table();
        EXPECT_EQ(table[0].thisRun, splitTimeText(ghost->keyStep, ghost->stepLength));
        EXPECT_EQ(table[1].thisRun, splitTimeText(ghost->doorStep, ghost->stepLength));
    }

    test::TempDir dir;
    test::ScriptedKeys keys;
};

// Catches the ghost recording and the splits starting again at an F2 during play while the
// timer goes on: the record then says one run and the ghost and the door split another.
TEST_F(RunRecord, AnF2DuringPlayKeepsTheRecordTheSplitsAndTheGhostOnTheTimersRun) {
    const double runStart = gameState.startTime;
    frames(45);
    takeKey();
    frames(15);
    press(GLFW_KEY_F2);
    ASSERT_FALSE(gameState.keyTaken) << "the key goes back to its place";
    ASSERT_EQ(player.controller->getPosition(), player.spawnPosition);
    const std::uint32_t stepsAtF2 = race().ghost.stepsTaken();
    ASSERT_EQ(race().ghost.recording().samples.size(), stepsAtF2);
    frames(30);
    // The step after the F2 finds the player at the spawn, in the same recording.
    const GhostSample& afterF2 = race().ghost.recording().samples.at(stepsAtF2);
    const glm::vec3 spawnEye(player.spawnPosition + player.eyeOffset);
    EXPECT_LT(glm::distance(afterF2.eye, spawnEye), 1.0f);
    EXPECT_FALSE(afterF2.keyCarried);

    takeKey();
    const std::uint32_t keyStep = race().ghost.recording().keyStep;
    EXPECT_GT(keyStep, stepsAtF2) << "the key split of the take the door is opened with";
    frames(10);
    escape();
    ASSERT_TRUE(gameState.newBest);
    EXPECT_GT(timerMilliseconds(runStart), 3000) << "the run is timed from its start";
    expectKeptAsTimed(runStart);
    EXPECT_EQ(race().ghost.recording().keyStep, keyStep);
}

// Catches the menu's Restart run keeping the clock of the run it ends, or its recording or its
// splits: the next record, splits and ghost count from the restart.
TEST_F(RunRecord, TheMenusRestartRunStartsTheClockTheSplitsAndTheRecordingAgain) {
    frames(60);
    takeKey();
    frames(30);
    ASSERT_GE(gameState.seconds, 2);
    press(GLFW_KEY_F10);  // the menu, on Resume
    frame();              // a frame with the menu over the paused game
    press(GLFW_KEY_DOWN);
    press(GLFW_KEY_ENTER);  // Restart run: it asks first
    ASSERT_TRUE(test::runningGame().menu.isOpen());
    press(GLFW_KEY_ENTER);  // yes
    ASSERT_FALSE(test::runningGame().menu.isOpen());
    EXPECT_EQ(player.controller->getPosition(), player.spawnPosition);
    EXPECT_FALSE(gameState.keyTaken);
    EXPECT_EQ(gameState.minutes, 0);
    EXPECT_EQ(gameState.seconds, 0);
    EXPECT_EQ(race().ghost.stepsTaken(), 0u);
    EXPECT_TRUE(race().ghost.recording().samples.empty());
    EXPECT_EQ(race().ghost.table()[0].thisRun, "-");

    frame();  // the frame coming back from the menu: no step, the clock stands
    const double runStart = gameState.startTime;
    EXPECT_EQ(gameState.minutes, 0);
    EXPECT_EQ(gameState.seconds, 0);
    frames(20);
    takeKey();
    frames(10);
    escape();
    ASSERT_TRUE(gameState.newBest);
    EXPECT_LT(gameState.bestTime.value_or(0), 2500) << "the run is timed from the restart";
    expectKeptAsTimed(runStart);
}

}  // namespace
