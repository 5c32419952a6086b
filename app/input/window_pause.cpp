// The pause while the window is left: focus and minimise callbacks, held keys held back.
#include "app/input/window_pause.h"

#include <GLFW/glfw3.h>

namespace {

// Every key the simulation reads while it is held.
const int heldKeys[] = {GLFW_KEY_W,     GLFW_KEY_A, GLFW_KEY_S,          GLFW_KEY_D,
                        GLFW_KEY_SPACE, GLFW_KEY_C, GLFW_KEY_LEFT_SHIFT, GLFW_KEY_LEFT_CONTROL};

}  // namespace

WindowPause windowPause;

PauseFrame WindowPause::beginFrame(const KeyState& keys) {
    PauseFrame frame;
    frame.paused = paused();
    frame.pausing = frame.paused && !wasPaused;
    frame.resuming = !frame.paused && wasPaused;
    wasPaused = frame.paused;
    if (frame.pausing) {
        for (int key : heldKeys) {
            if (keys.isKeyDown(key)) heldBack.insert(key);
        }
    }
    for (auto key = heldBack.begin(); key != heldBack.end();) {
        key = keys.isKeyDown(*key) ? std::next(key) : heldBack.erase(key);
    }
    return frame;
}

void windowFocusCallback(GLFWwindow*, int focused) {
    windowPause.focused = focused == GLFW_TRUE;
}

void windowIconifyCallback(GLFWwindow*, int iconified) {
    windowPause.iconified = iconified == GLFW_TRUE;
}
