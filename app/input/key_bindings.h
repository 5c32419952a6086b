// Key rebinding: the names of keys and actions as the settings file, the menu and the help screen
// show them, the command keys no action may take, and rebinding one action in the menu.
//
// The bindings themselves (`Action`, `KeyBindings`) live with the player in
// physics/action_keys.h, and the bindings in force are the player's (`player.keyBindings`), as the
// cameras read them there.
#pragma once

#include <optional>
#include <string>

#include "physics/action_keys.h"

// The action's key in the [controls] section: "forward", "back", ... "interact".
const char* actionSettingKey(Action action);
// The action as a menu row and the help screen name it: "Walk forward", ... "Interact".
const char* actionLabel(Action action);

// The key's name as the settings file and the screen show it: "W", "Left Shift", "Space", "F1",
// "Keypad 5", ...; empty for a code no key has (GLFW_KEY_UNKNOWN among them).
std::string keyName(int glfwKey);
// The key of a name keyName gives, in any letter case; nullopt for any other text.
std::optional<int> keyFromName(const std::string& name);

// The keys of the game's own commands (F, G, H, P, Q, T, M, Escape, F1, F2, F7, F8, F10, F11,
// F12), which no action may take.
bool isCommandKey(int glfwKey);

// What `rebind` did.
struct Rebinding {
    // False when the key is a command key or has no name (it could not be saved): nothing changed.
    bool accepted = false;
    // The action that held the key before and now has the rebound action's old key.
    std::optional<Action> swapped;
};

// Binds `action` to `glfwKey` in `bindings`; another action holding that key takes the old key
// of `action` in exchange, so no two actions ever share a key.
Rebinding rebind(KeyBindings& bindings, Action action, int glfwKey);

// One line for the menu page saying what `rebind` did, for example
//   "Jump: Left Alt"
//   "Jump: W (Walk forward took Space)"
//   "F is a command key: Jump stays Space"
std::string rebindingLine(Action action, int glfwKey, const Rebinding& result,
                          const KeyBindings& bindings);
