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
        taken[i] = {physicsWorld.stepCount, simulationClock().accumulator};
        if (i + 1 == readings.size()) glfwSetWindowShouldClose(window, GLFW_TRUE);
        return readings[i];
    }
};

class FrameLoop : public test::InProcessGameSuite {
protected:
    void TearDown() override {
        setClockSource(nullptr);
        InProcessGameSuite::TearDown();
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
    simulationClock().accumulator = 0.0;
    setClockSource(ScriptedClock::read);

    runFrameLoop(gl->window);

    EXPECT_EQ(gameState.frameTime, ScriptedClock::readings.back()) << "frames left unrun";
    const double step = simulationClock().stepLength;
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

}  // namespace
