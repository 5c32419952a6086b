// The frame loop's wall clock and the frame's measured length.
#include "app/frame_clock.h"

#include <GLFW/glfw3.h>

#include "app/play/game_state.h"

namespace {

ClockSource clockSource = nullptr;

}  // namespace

void setClockSource(ClockSource source) {
    clockSource = source;
}

double clockNow() {
    return clockSource != nullptr ? clockSource() : glfwGetTime();
}

double markFrameEnd(GameState& state) {
    // One reading serves both fields, so no time is lost between consecutive frames.
    const double now = clockNow();
    state.deltaTime = now - state.frameTime;
    state.frameTime = now;
    return state.deltaTime;
}

void skipIdleTime(GameState& state) {
    const double now = clockNow();
    // Must precede the frameTime update. With startTime 5, frameTime 20 and now 50 they become 35
    // and 50, still 15 apart.
    state.startTime += now - state.frameTime;
    state.frameTime = now;
}
