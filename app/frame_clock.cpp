// The frame loop's wall clock and the frame's measured length.
#include "app/frame_clock.h"

#include <GLFW/glfw3.h>

#include "app/play/game_state.h"

double FrameClock::now() const {
    return source != nullptr ? source() : glfwGetTime();
}

// The length needs the old `frameTime`, so it is subtracted before being overwritten.
double FrameClock::markFrameEnd(GameState& state) const {
    const double reading = now();
    state.deltaTime = reading - state.frameTime;
    state.frameTime = reading;
    return state.deltaTime;
}

// Both move by the same amount, so `frameTime - startTime` holds: 10 - 4 read at 15 becomes 15 -
// 9.
void FrameClock::skipIdleTime(GameState& state) const {
    const double reading = now();
    state.startTime += reading - state.frameTime;
    state.frameTime = reading;
}
