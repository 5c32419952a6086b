/*
 * Polls GLFW for held keys and the cursor; without a window no key is down and the cursor is (0,
 * 0).
 */
#include "physics/key_state.h"

#include <GLFW/glfw3.h>

bool GlfwKeyState::isKeyDown(int glfwKey) const {
    return window != nullptr && glfwGetKey(window, glfwKey) == GLFW_PRESS;
}

glm::ivec2 GlfwKeyState::cursorPosition() const {
    double x = 0.0;
    double y = 0.0;
    if (window != nullptr) glfwGetCursorPos(window, &x, &y);
    return {static_cast<int>(x), static_cast<int>(y)};
}
