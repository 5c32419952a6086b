// The fixed-step clock of the frame update and the double-precision frame clock.
#include "app/fixed_step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "app/frame_clock.h"
#include "app/play/game_state.h"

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

// Catches: a blend fraction that is not the accumulator's share of a step or leaves 0 … 1, and a
// drawn moment that stands still or goes back in a frame without a step: where the frames are
// drawn (the steps taken plus the fraction, in seconds) moves on by each frame's length exactly.
// And frames of a step's length, read by a clock off by up to 0.15 ms, that take 0 and 2 steps
// by turns when the accumulator starts half a step in.
TEST(FixedStep, TheDrawnMomentMovesOnByEachFrameLength) {
    struct Case {
        const char* name;
        double rate;    // frames a second
        double jitter;  // the clock's error at each frame's end, at most, in seconds
        double phase;   // the accumulator at the start, in steps
        bool oneStepEach;
    };
    const Case cases[] = {
        {"144 Hz", 144.0, 0.0, 0.5, false},
        {"60 Hz at a step's boundary, lengths off by up to 0.3 ms", 60.0, 0.00015, 0.0, false},
        {"60 Hz, lengths off by up to 0.3 ms", 60.0, 0.00015, 0.5, true},
        {"59.94 Hz, lengths off by up to 0.3 ms", 59.94, 0.00015, 0.5, false},
        {"45 Hz", 45.0, 0.0001, 0.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(3);
        std::uniform_real_distribution<double> offset(-c.jitter, c.jitter);
        FixedStep clock(step, 60);
        clock.accumulator = c.phase * step;
        double drawn = clock.alpha() * step;
        long steps = 0;
        double previousEnd = 0.0;
        for (int frame = 1; frame <= 1200; ++frame) {
            const double end = frame / c.rate + offset(random);
            const double length = end - previousEnd;
            previousEnd = end;
            const int taken = clock.take(length);
            steps += taken;
            if (c.oneStepEach) {
                ASSERT_EQ(taken, 1) << "frame " << frame;
            }
            const float alpha = clock.alpha();
            ASSERT_GE(alpha, 0.0f);
            ASSERT_LE(alpha, 1.0f);
            const double now = (double(steps) + alpha) * step;
            ASSERT_NEAR(now - drawn, length, 1e-6) << "frame " << frame;
            drawn = now;
        }
    }
}

double fakeNow = 0.0;
double fakeClock() {
    return fakeNow;
}

// Catches a frame clock in single precision: at 100 hours a float second counter moves in
// steps of 7.8 ms, so a 1/60 s frame would come out as 15.6 ms or 23.4 ms.
TEST(FrameClock, FrameLengthsStayExactAfterAHundredHours) {
    const FrameClock clock{fakeClock};
    GameState state;
    fakeNow = 360000.0;
    clock.markFrameEnd(state);
    EXPECT_EQ(state.frameTime, 360000.0);
    for (int frame = 0; frame < 3; ++frame) {
        fakeNow += 1.0 / 60.0;
        clock.markFrameEnd(state);
        EXPECT_NEAR(state.deltaTime, 1.0 / 60.0, 1e-6);
    }
}

}  // namespace
