// The original controls and the look-up from a key to its action.
#include "physics/action_keys.h"

#include <GLFW/glfw3.h>

std::array<int, actionCount> defaultActionKeys() {
    return {GLFW_KEY_W,     GLFW_KEY_S,          GLFW_KEY_A,
            GLFW_KEY_D,     GLFW_KEY_LEFT_SHIFT, GLFW_KEY_LEFT_CONTROL,
            GLFW_KEY_SPACE, GLFW_KEY_E};
}

const int freeRoamDownKey = GLFW_KEY_C;

std::optional<Action> KeyBindings::actionOf(int glfwKey) const {
    for (Action action : allActions) {
        if (key(action) == glfwKey) return action;
    }
    return std::nullopt;
}
