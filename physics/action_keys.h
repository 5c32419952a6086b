// The player's actions and the key each one is bound to. The bindings in force are the player's
// (physics/player.h); the cameras read the held actions through them, so a rebound key walks at
// once.
// (The GLFW header stays out of this one: it brings gl.h, which must not come before GLEW's.)
#pragma once

#include <array>
#include <optional>

enum class Action { forward, back, left, right, run, creep, jump, interact };
inline constexpr int actionCount = 8;
inline constexpr std::array<Action, actionCount> allActions{
    Action::forward, Action::back,  Action::left, Action::right,
    Action::run,     Action::creep, Action::jump, Action::interact};

// The game's original controls as GLFW key codes in the order of `Action`: W, S, A, D,
// Left Shift, Left Control, Space, E.
std::array<int, actionCount> defaultActionKeys();

struct KeyBindings {
    // GLFW key codes in the order of `Action`.
    std::array<int, actionCount> keys = defaultActionKeys();

    int key(Action action) const { return keys[static_cast<int>(action)]; }
    void set(Action action, int glfwKey) { keys[static_cast<int>(action)] = glfwKey; }
    // The action bound to `glfwKey`; the first in `Action` order when several share it.
    std::optional<Action> actionOf(int glfwKey) const;
    bool operator==(const KeyBindings& other) const { return keys == other.keys; }
    bool operator!=(const KeyBindings& other) const { return keys != other.keys; }
};

// The key the free-roam camera flies down on (C), no action's by default; up is the jump key.
extern const int freeRoamDownKey;
