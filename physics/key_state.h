// Thin seam between the player and the window: held keys and the cursor. The game reads them from
// its GLFW window; tests script them, so movement can be driven without a window.
#pragma once

#include <glm/vec2.hpp>

struct GLFWwindow;

class KeyState {
public:
    virtual ~KeyState() = default;
    // True while the key (a GLFW key code) is pressed.
    virtual bool isKeyDown(int glfwKey) const = 0;
    // The cursor position in window coordinates, truncated to whole pixels.
    virtual glm::ivec2 cursorPosition() const = 0;
};

// Key and cursor state of a GLFW window.
class GlfwKeyState : public KeyState {
public:
    explicit GlfwKeyState(GLFWwindow* window) : window(window) {}
    bool isKeyDown(int glfwKey) const override;
    glm::ivec2 cursorPosition() const override;

private:
    GLFWwindow* window;
};
