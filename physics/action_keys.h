// The player's actions and the key each one is bound to. The cameras read the held actions
// through `keyBindings`, the process-wide bindings in force, so a rebound key walks at once.
#pragma once

#include <GLFW/glfw3.h>

#include <array>
#include <optional>

enum class Action { forward, back, left, right, run, creep, jump, interact };
inline constexpr int actionCount = 8;
inline constexpr std::array<Action, actionCount> allActions{
    Action::forward, Action::back,  Action::left, Action::right,
    Action::run,     Action::creep, Action::jump, Action::interact};

struct KeyBindings {
    // GLFW key codes in the order of `Action`; the defaults are the game's original controls.
    std::array<int, actionCount> keys{GLFW_KEY_W,     GLFW_KEY_S,          GLFW_KEY_A,
                                      GLFW_KEY_D,     GLFW_KEY_LEFT_SHIFT, GLFW_KEY_LEFT_CONTROL,
                                      GLFW_KEY_SPACE, GLFW_KEY_E};

    int key(Action action) const { return keys[static_cast<int>(action)]; }
    void set(Action action, int glfwKey) { keys[static_cast<int>(action)] = glfwKey; }
    // The action bound to `glfwKey`; the first in `Action` order when several share it.
    std::optional<Action> actionOf(int glfwKey) const;
    bool operator==(const KeyBindings& other) const { return keys == other.keys; }
    bool operator!=(const KeyBindings& other) const { return keys != other.keys; }
};

// The free-roam camera flies down on this key, which is no action's: up is the jump key.
inline constexpr int freeRoamDownKey = GLFW_KEY_C;

// The bindings in force: set from the settings at start-up and by the menu's rebinding.
extern KeyBindings keyBindings;
