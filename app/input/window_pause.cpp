// The pause while the window is left: focus and minimise callbacks, a key or click as the focus,
// held keys held back.
#include "app/input/window_pause.h"

#include <GLFW/glfw3.h>

#include "physics/player.h"

PauseFrame WindowPause::beginFrame(const KeyState& keys) {
    PauseFrame frame;
    frame.paused = paused();
    frame.pausing = frame.paused && !wasPaused;
    frame.resuming = !frame.paused && wasPaused;
    wasPaused = frame.paused;
    if (frame.pausing) {
        // Every key the simulation reads while it is held, as bound now.
        for (Action action : allActions) {
            if (isActionDown(keys, player.keyBindings, action)) {
                heldBack.insert(player.keyBindings.key(action));
            }
        }
        if (keys.isKeyDown(freeRoamDownKey)) heldBack.insert(freeRoamDownKey);
    }
    for (auto key = heldBack.begin(); key != heldBack.end();) {
        key = keys.isKeyDown(*key) ? std::next(key) : heldBack.erase(key);
    }
    return frame;
}

void WindowPause::inputReached(int action) {
    if (action == GLFW_PRESS || action == GLFW_REPEAT) focused = true;
}
