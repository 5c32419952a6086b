// The fixed-step clock of the frame update and the double-precision frame clock.
#include "app/fixed_step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "app/frame_clock.h"
#include "app/game_state.h"

namespace {

constexpr double step = 1.0 / 60.0;

// Catches: a frame's time lost or counted twice, catch-up beyond the cap (a stall spiralling
// into ever longer frames), a backlog kept past the cap, and a bad measurement stepping the game.
TEST(FixedStep, RunsTheWholeStepsAFrameHoldsUpToOneSecond) {
    struct Case {
        const char* name;
        std::vector<double> frames;
        std::vector<int> steps;  // per frame
        double left;             // in the accumulator afterwards, in steps
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"one step a frame", {step, step, step}, {1, 1, 1}, 0.0},
        {"first frame of length 0", {0.0, step}, {0, 1}, 0.0},
        {"short frames gather", {step / 2.5, step / 2.5, step / 2.5}, {0, 0, 1}, 0.2},
        {"a quarter second", {0.25, 0.25}, {15, 15}, 0.0},
        {"uneven", {0.01, 1.0 / 7}, {0, 9}, 0.171428571},
        {"a stall is capped", {5.0, step}, {60, 1}, 0.0},
        {"past the cap a fraction stays", {5.0 + step / 2}, {60}, 0.5},
        {"negative or not finite counts as 0", {-1.0, std::nan(""), inf, step}, {0, 0, 0, 1}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedStep clock(step, 60);
        for (size_t i = 0; i < c.frames.size(); ++i) {
            EXPECT_EQ(clock.take(c.frames[i]), c.steps[i]) << "frame " << i;
        }
        EXPECT_NEAR(clock.accumulator / step, c.left, 1e-6);
    }
}

double fakeNow = 0.0;
double fakeClock() {
    return fakeNow;
}

// Catches a frame clock in single precision: at 100 hours a float second counter moves in
// steps of 7.8 ms, so a 1/60 s frame would come out as 15.6 ms or 23.4 ms.
TEST(FrameClock, FrameLengthsStayExactAfterAHundredHours) {
    setClockSource(fakeClock);
    GameState state;
    fakeNow = 360000.0;
    markFrameEnd(state);
    EXPECT_EQ(state.frameTime, 360000.0);
    for (int frame = 0; frame < 3; ++frame) {
        fakeNow += 1.0 / 60.0;
        markFrameEnd(state);
        EXPECT_NEAR(state.deltaTime, 1.0 / 60.0, 1e-6);
    }
    setClockSource(nullptr);
}

}  // namespace
