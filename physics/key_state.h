// Thin seam between the player and the window: held keys and the cursor. The game reads them from
// its GLFW window; tests script them, so movement can be driven without a window.
#pragma once

#include <glm/vec2.hpp>
#include <optional>

#include "physics/action_keys.h"

struct GLFWwindow;

class KeyState {
public:
    virtual ~KeyState() = default;
    // True while the key (a GLFW key code) is pressed.
    virtual bool isKeyDown(int glfwKey) const = 0;
    // The cursor position in window coordinates, truncated to whole pixels.
    virtual glm::ivec2 cursorPosition() const = 0;
    // A walking direction that replaces the four walking keys while set (a gamepad's stick): x to
    // the right, y backwards as S walks, length up to 1. None for a keyboard.
    virtual std::optional<glm::vec2> walkDirection() const { return std::nullopt; }
};

// True while the key `bindings` binds to `action` is held.
inline bool isActionDown(const KeyState& keys, const KeyBindings& bindings, Action action) {
    return keys.isKeyDown(bindings.key(action));
}

// Key and cursor state of a GLFW window.
class GlfwKeyState : public KeyState {
public:
    explicit GlfwKeyState(GLFWwindow* window) : window(window) {}
    bool isKeyDown(int glfwKey) const override;
    glm::ivec2 cursorPosition() const override;

private:
    GLFWwindow* window;
};
