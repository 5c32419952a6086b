// The process-wide key bindings and the reverse look-up from a key to its action.
#include "physics/action_keys.h"

KeyBindings keyBindings;

std::optional<Action> KeyBindings::actionOf(int glfwKey) const {
    for (Action action : allActions) {
        if (key(action) == glfwKey) return action;
    }
    return std::nullopt;
}
