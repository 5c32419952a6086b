// Names of keys and actions, the command keys and rebinding with a swap.
#include "app/input/key_bindings.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

// Turns key codes and actions into text and back, and moves an action to another key without
// leaving two actions on one. Action texts come from a fixed table indexed by the enum's value.
// Key names come from one list that both directions of lookup search, so a name written out reads
// back to the same code. Rebinding uses that list to turn down keys without a name. The line for
// the player is worded from the bindings as they stand, so it has to be made after the rebinding
// has run.
struct ActionNames {
    const char* settingKey;
    const char* label;
};
// The rows must stand in the order of the Action values, because the lookups below index with the
// enum cast to int. A row out of place gives an action another one's texts, and a missing row
// leaves null pointers.
const ActionNames actionNames[actionCount] = {{"forward", "Walk forward"},
                                              {"back", "Walk back"},
                                              {"left", "Step left"},
                                              {"right", "Step right"},
                                              {"run", "Run"},
                                              {"creep", "Creep"},
                                              {"jump", "Jump"},
                                              {"interact", "Interact"}};

struct NamedKey {
    int key;
    std::string name;
};

// Every key GLFW has a code for, by the name the player sees. Letters, digits and function keys
// are named by their label; the rest spelled out, so the file reads without a key chart.
std::vector<NamedKey> makeNamedKeys() {
    std::vector<NamedKey> named;
    for (int key = GLFW_KEY_A; key <= GLFW_KEY_Z; ++key) {
        // GLFW numbers the letters without gaps, so the distance from A carries over to the
        // character: GLFW_KEY_C is 2 past A and gives "C". The digits below work the same way.
        named.push_back({key, std::string(1, char('A' + (key - GLFW_KEY_A)))});
    }
    for (int key = GLFW_KEY_0; key <= GLFW_KEY_9; ++key) {
        named.push_back({key, std::string(1, char('0' + (key - GLFW_KEY_0)))});
    }
    for (int key = GLFW_KEY_F1; key <= GLFW_KEY_F25; ++key) {
        // F1 has offset 0, hence the + 1; F25 has offset 24 and gives "F25".
        named.push_back({key, "F" + std::to_string(key - GLFW_KEY_F1 + 1)});
    }
    for (int key = GLFW_KEY_KP_0; key <= GLFW_KEY_KP_9; ++key) {
        // The prefix keeps these names apart from the digit row: "5" finds only the key above the
        // letters, "Keypad 5" only the one on the pad.
        named.push_back({key, "Keypad " + std::to_string(key - GLFW_KEY_KP_0)});
    }
    const NamedKey others[] = {
        {GLFW_KEY_SPACE, "Space"},
        {GLFW_KEY_APOSTROPHE, "Apostrophe"},
        {GLFW_KEY_COMMA, "Comma"},
        {GLFW_KEY_MINUS, "Minus"},
        {GLFW_KEY_PERIOD, "Period"},
        {GLFW_KEY_SLASH, "Slash"},
        {GLFW_KEY_SEMICOLON, "Semicolon"},
        {GLFW_KEY_EQUAL, "Equal"},
        {GLFW_KEY_LEFT_BRACKET, "Left Bracket"},
        {GLFW_KEY_BACKSLASH, "Backslash"},
        {GLFW_KEY_RIGHT_BRACKET, "Right Bracket"},
        {GLFW_KEY_GRAVE_ACCENT, "Grave Accent"},
        {GLFW_KEY_WORLD_1, "World 1"},
        {GLFW_KEY_WORLD_2, "World 2"},
        {GLFW_KEY_ESCAPE, "Escape"},
        {GLFW_KEY_ENTER, "Enter"},
        {GLFW_KEY_TAB, "Tab"},
        {GLFW_KEY_BACKSPACE, "Backspace"},
        {GLFW_KEY_INSERT, "Insert"},
        {GLFW_KEY_DELETE, "Delete"},
        {GLFW_KEY_RIGHT, "Right Arrow"},
        {GLFW_KEY_LEFT, "Left Arrow"},
        {GLFW_KEY_DOWN, "Down Arrow"},
        {GLFW_KEY_UP, "Up Arrow"},
        {GLFW_KEY_PAGE_UP, "Page Up"},
        {GLFW_KEY_PAGE_DOWN, "Page Down"},
        {GLFW_KEY_HOME, "Home"},
        {GLFW_KEY_END, "End"},
        {GLFW_KEY_CAPS_LOCK, "Caps Lock"},
        {GLFW_KEY_SCROLL_LOCK, "Scroll Lock"},
        {GLFW_KEY_NUM_LOCK, "Num Lock"},
        {GLFW_KEY_PRINT_SCREEN, "Print Screen"},
        {GLFW_KEY_PAUSE, "Pause"},
        {GLFW_KEY_KP_DECIMAL, "Keypad Decimal"},
        {GLFW_KEY_KP_DIVIDE, "Keypad Divide"},
        {GLFW_KEY_KP_MULTIPLY, "Keypad Multiply"},
        {GLFW_KEY_KP_SUBTRACT, "Keypad Subtract"},
        {GLFW_KEY_KP_ADD, "Keypad Add"},
        {GLFW_KEY_KP_ENTER, "Keypad Enter"},
        {GLFW_KEY_KP_EQUAL, "Keypad Equal"},
        {GLFW_KEY_LEFT_SHIFT, "Left Shift"},
        {GLFW_KEY_LEFT_CONTROL, "Left Control"},
        {GLFW_KEY_LEFT_ALT, "Left Alt"},
        {GLFW_KEY_LEFT_SUPER, "Left Super"},
        {GLFW_KEY_RIGHT_SHIFT, "Right Shift"},
        {GLFW_KEY_RIGHT_CONTROL, "Right Control"},
        {GLFW_KEY_RIGHT_ALT, "Right Alt"},
        {GLFW_KEY_RIGHT_SUPER, "Right Super"},
        {GLFW_KEY_MENU, "Menu"},
    };
    named.insert(named.end(), std::begin(others), std::end(others));
    return named;
}

const std::vector<NamedKey>& namedKeys() {
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid and later lookups do not build the list again.
    static const std::vector<NamedKey> named = makeNamedKeys();
    return named;
}

std::string lowerCase(std::string text) {
    // std::tolower is undefined for negative values other than EOF, and a plain char above 127 can
    // be negative, so the cast to unsigned char must stay.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

const char* actionSettingKey(Action action) {
    return actionNames[static_cast<int>(action)].settingKey;
}

const char* actionLabel(Action action) {
    return actionNames[static_cast<int>(action)].label;
}

// The empty result doubles as the test for an unknown key: rebind and rebindingLine both rely on
// it, so no entry in the list may have an empty name.
std::string keyName(int glfwKey) {
    for (const NamedKey& named : namedKeys()) {
        if (named.key == glfwKey) return named.name;
    }
    return "";
}

std::optional<int> keyFromName(const std::string& name) {
    // Both sides are lowered, so "left shift" finds "Left Shift". Spaces are not trimmed, and
    // empty text matches nothing.
    const std::string wanted = lowerCase(name);
    for (const NamedKey& named : namedKeys()) {
        if (lowerCase(named.name) == wanted) return named.key;
    }
    return std::nullopt;
}

bool isCommandKey(int glfwKey) {
    // Keep this in step with the keys keyCallback handles. It tests the interact key before its
    // own commands, so a command key missing here could be bound to interact and its command would
    // no longer run.
    static const int commandKeys[] = {GLFW_KEY_F,   GLFW_KEY_G,   GLFW_KEY_H,  GLFW_KEY_P,
                                      GLFW_KEY_Q,   GLFW_KEY_T,   GLFW_KEY_M,  GLFW_KEY_ESCAPE,
                                      GLFW_KEY_F1,  GLFW_KEY_F2,  GLFW_KEY_F7, GLFW_KEY_F8,
                                      GLFW_KEY_F10, GLFW_KEY_F11, GLFW_KEY_F12};
    return std::find(std::begin(commandKeys), std::end(commandKeys), glfwKey) !=
           std::end(commandKeys);
}

Rebinding rebind(KeyBindings& bindings, Action action, int glfwKey) {
    if (isCommandKey(glfwKey) || keyName(glfwKey).empty()) return {};
    Rebinding result{true, std::nullopt};
    const std::optional<Action> holder = bindings.actionOf(glfwKey);
    // Binding an action to the key it already has is accepted and reports no swap.
    if (holder && *holder != action) {
        // The holder must get the old key before the action's own key is overwritten below. With
        // Jump on Space and Walk forward on W, moving Jump to W first gives Walk forward Space,
        // then Jump W.
        bindings.set(*holder, bindings.key(action));
        result.swapped = holder;
    }
    bindings.set(action, glfwKey);
    return result;
}

std::string rebindingLine(Action action, int glfwKey, const Rebinding& result,
                          const KeyBindings& bindings) {
    const std::string label = actionLabel(action);
    // After an accepted rebinding this is the new key; after a refused one it is the key the
    // action kept.
    const std::string bound = keyName(bindings.key(action));
    if (!result.accepted) {
        const std::string key = keyName(glfwKey);
        const std::string why = key.empty() ? "That key has no name" : key + " is a command key";
        return why + ": " + label + " stays " + bound;
    }
    std::string line = label + ": " + bound;
    if (result.swapped) {
        line += std::string(" (") + actionLabel(*result.swapped) + " took " +
                keyName(bindings.key(*result.swapped)) + ")";
    }
    return line;
}
