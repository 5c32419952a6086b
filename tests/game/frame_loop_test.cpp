// The game's own frame loop (app/application.h) on the started game's window, with the frame
// clock under the test's control: the length it measures for each frame must reach the next
// frame's update, and through it the fixed-step clock and the physics world.
#include <GL/glew.h>  // before GLFW
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/application.h"
#include "app/fixed_step.h"
#include "app/frame_clock.h"
#include "app/game.h"
#include "app/input/window_pause.h"
#include "app/play/game_state.h"
#include "physics/physics_world.h"
#include "support/game_runner.h"

namespace {

// What the simulation had taken in by the time the clock was read.
struct Taken {
    std::uint64_t steps = 0;
    double accumulator = 0.0;
};

// A clock that stands still within a frame: every read gives the first reading of the script
// after the end of the last frame (the frame clock's `frameTime`), so a frame's reads agree and
// the clock moves on when the frame ends. Each read notes what the simulation had taken in, and
// the last reading asks the window to close.
struct ScriptedClock {
    static inline std::vector<double> readings;
    static inline std::vector<Taken> taken;  // per reading, at its last read
    static inline GLFWwindow* window = nullptr;

    static double read() {
        size_t i = 0;
        while (i + 1 < readings.size() && readings[i] <= gameState.frameTime) ++i;
        taken[i] = {physicsWorld.stepCount, test::runningGame().simulation.accumulator};
        if (i + 1 == readings.size()) glfwSetWindowShouldClose(window, GLFW_TRUE);
        return readings[i];
    }
};

class FrameLoop : public test::InProcessGameSuite {
protected:
    void TearDown() override {
        test::runningGame().clock.source = nullptr;
        glfwSetWindowSizeCallback(gl->window, nullptr);
        glfwSetWindowSize(gl->window, size, size);
        windowFocusCallback(gl->window, GLFW_TRUE);
        test::runningGame().pause = WindowPause();
        InProcessGameSuite::TearDown();
    }
};

// A clock that stands still except while the loop waits for events: the window's size event,
// which the paused loop's wait delivers, moves it on by `away` seconds and gives the focus back,
// as a player coming back during the wait. A few reads later the window is asked to close (and
// after many, should the event never come, so that the test fails instead of hanging).
struct IdleClock {
    static constexpr double away = 5.0;
    static inline double now = 0.0;
    static inline int readsLeft = 0;
    static inline int reads = 0;
    static inline bool cameBack = false;
    static inline GLFWwindow* window = nullptr;

    static double read() {
        ++reads;
        if ((cameBack && --readsLeft == 0) || reads > 400) {
            glfwSetWindowShouldClose(window, GLFW_TRUE);
        }
        return now;
    }
    static void comeBack(GLFWwindow* w, int, int) {
        now += away;
        cameBack = true;
        readsLeft = 10;
        windowFocusCallback(w, GLFW_TRUE);
    }
};

// Catches: the loop handing the update a length other than the one the clock measured for the
// previous frame (none, a stale one, the frame's own, one read back from elsewhere), a first
// frame that is not 0, and a world that does not step exactly once per fixed step it is given.
TEST_F(FrameLoop, EachFrameUpdatesWithTheLengthMeasuredForThePreviousOne) {
    const std::vector<double> lengths = {0.030, 0.050, 0.0125, 0.100, 0.040, 0.070};
    ScriptedClock::readings = {50.0};
    for (double length : lengths) {
        ScriptedClock::readings.push_back(ScriptedClock::readings.back() + length);
    }
    ScriptedClock::taken.assign(ScriptedClock::readings.size(), Taken{});
    ScriptedClock::window = gl->window;
    gameState.frameTime = 0.0;
    test::runningGame().simulation.accumulator = 0.0;
    test::runningGame().clock.source = ScriptedClock::read;

    runFrameLoop(gl->window);

    EXPECT_EQ(gameState.frameTime, ScriptedClock::readings.back()) << "frames left unrun";
    const double step = test::runningGame().simulation.stepLength;
    const auto& taken = ScriptedClock::taken;
    // Reading 0 starts the clock; reading k ends frame k, whose update had the length of k - 1.
    for (size_t k = 1; k < taken.size(); ++k) {
        const double handed = k == 1 ? 0.0 : lengths[k - 2];
        const double received = double(taken[k].steps - taken[k - 1].steps) * step +
                                taken[k].accumulator - taken[k - 1].accumulator;
        EXPECT_NEAR(received, handed, 1e-9) << "frame " << k;
    }
    EXPECT_EQ(physicsWorld.stepAccumulator, 0.0f) << "the world kept a backlog of its own";
}

// Catches a paused loop whose wait for events lands in the next frame's length: the time away
// then reaches the simulation (up to a second of steps) and the run clock.
TEST_F(FrameLoop, TheWaitOfThePausedLoopIsNeitherSimulatedNorCounted) {
    IdleClock::now = 70.0;
    IdleClock::reads = 0;
    IdleClock::cameBack = false;
    IdleClock::window = gl->window;
    test::runningGame().clock.source = IdleClock::read;
    gameState.frameTime = IdleClock::now;
    gameState.startTime = IdleClock::now - 12.0;
    windowFocusCallback(gl->window, GLFW_FALSE);
    test::InProcessGame::frame(0.0);  // a paused frame before the loop
    glfwSetWindowSizeCallback(gl->window, IdleClock::comeBack);
    glfwSetWindowSize(gl->window, size + 8, size);  // its event arrives in the loop's wait
    const std::uint64_t steps = physicsWorld.stepCount;

    runFrameLoop(gl->window);

    ASSERT_TRUE(IdleClock::cameBack) << "the size event never arrived";
    EXPECT_EQ(physicsWorld.stepCount, steps) << "the time away was simulated";
    EXPECT_EQ(gameState.frameTime - gameState.startTime, 12.0) << "the time away was counted";
    EXPECT_EQ(gameState.deltaTime, 0.0);
}

}  // namespace
