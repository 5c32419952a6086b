// The wall clock of the frame loop, in double-precision seconds: GLFW's clock in the game, a
// clock of the test's own through the seam. Seconds since start-up in a float would quantise
// frame times to 3.9 ms after about nine hours; a double keeps microseconds for years.
#pragma once

struct GameState;

// A function that reads a clock in seconds.
using ClockSource = double (*)();

// The frame loop's clock: GLFW's, or the source a test sets.
struct FrameClock {
    ClockSource source = nullptr;  // nullptr: GLFW's clock

    // The present reading.
    double now() const;

    // Ends a frame at the clock's present reading: returns its length since the previous end,
    // which the frame loop hands to the next frame, and records the length in `deltaTime` and
    // the reading in `frameTime` (the run timer reads the latter).
    double markFrameEnd(GameState& state) const;

    // Leaves the time from the end of the last frame to the clock's present reading out of the
    // next frame's length and out of the run clock (`frameTime` and `startTime` move on by it):
    // the loop spent it waiting for events while the game was paused.
    void skipIdleTime(GameState& state) const;
};
