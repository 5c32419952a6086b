// The game's pause, for any of its reasons: the window left (focus lost or minimised, from
// GLFW's callbacks) or a menu open over the game (menuOpen). Paused, the game stops
// stepping, the run timer stops (the time away is not counted), the keys held at that moment
// count as released until they really are, and the cursor is freed. When the window is back the
// game plays on from a fresh cursor sample, and the frame that resumes takes no steps for the
// time away. The frame asks it once at its start what to do; every reason pauses the same way.
#pragma once

#include <set>

#include "physics/key_state.h"

struct GLFWwindow;

// What a frame must do about the pause.
struct PauseFrame {
    bool paused = false;    // no steps, no look, the timer stands
    bool pausing = false;   // the first paused frame: free the cursor
    bool resuming = false;  // the first frame back: capture the cursor, drop the time away
};

class WindowPause {
public:
    bool focused = true;
    bool iconified = false;
    bool menuOpen = false;

    // A key or mouse button event the window received (GLFW_PRESS, GLFW_REPEAT or GLFW_RELEASE).
    // A press or a repeat means the player is at the window: it counts as the focus, as a window
    // may never get its focus event (full screen on an X server without a window manager, or an
    // event lost). A release does not: GLFW sends the held keys' releases as the focus goes.
    void inputReached(int action);
    // The window is left: the pad counts as absent and keys are not read.
    bool away() const { return !focused || iconified; }
    bool paused() const { return away() || menuOpen; }

    // Once a frame, before anything reads input: the frame's pause and its change since the last
    // frame. Pausing, every game key `keys` holds is held back; a held-back key is let go once
    // `keys` shows it released.
    PauseFrame beginFrame(const KeyState& keys);
    bool isHeldBack(int glfwKey) const { return heldBack.count(glfwKey) != 0; }

private:
    bool wasPaused = false;
    std::set<int> heldBack;
};

// `keys` with the keys a pause holds back released.
class UnpausedKeys : public KeyState {
public:
    UnpausedKeys(const KeyState& keys, const WindowPause& pause) : keys(keys), pause(pause) {}
    bool isKeyDown(int glfwKey) const override {
        return !pause.isHeldBack(glfwKey) && keys.isKeyDown(glfwKey);
    }
    glm::ivec2 cursorPosition() const override { return keys.cursorPosition(); }
    std::optional<glm::vec2> walkDirection() const override { return keys.walkDirection(); }

private:
    const KeyState& keys;
    const WindowPause& pause;
};
