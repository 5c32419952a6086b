// Key names, command keys and rebinding with a swap, on the real tables the settings file, the
// menu and the help screen use.
#include "app/input/key_bindings.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

std::string withCase(std::string text, int (*change)(int)) {
    for (char& c : text) c = char(change(static_cast<unsigned char>(c)));
    return text;
}

// Catches: a name that reads back as another key or not at all (a saved binding lost at the next
// start), two keys sharing a name, a letter case the reader does not accept.
TEST(KeyNames, EveryNamedKeyReadsBackFromItsNameInAnyCase) {
    std::map<std::string, int> seen;
    for (int key = GLFW_KEY_UNKNOWN; key <= GLFW_KEY_LAST + 1; ++key) {
        const std::string name = keyName(key);
        if (name.empty()) continue;
        SCOPED_TRACE(name);
        EXPECT_EQ(keyFromName(name), key);
        EXPECT_EQ(keyFromName(withCase(name, std::tolower)), key);
        EXPECT_EQ(keyFromName(withCase(name, std::toupper)), key);
        EXPECT_TRUE(seen.emplace(withCase(name, std::tolower), key).second)
            << "also the name of " << seen[withCase(name, std::tolower)];
    }
    // Every key a keyboard has: letters, digits, function keys, keypad, modifiers.
    EXPECT_EQ(seen.size(), 26u + 10u + 25u + 17u + 8u + 33u + 1u);
}

// Catches: spellings that differ from what the README and the shipped file show.
TEST(KeyNames, TheNamesAPlayerReadsAndTextsThatAreNoKey) {
    const std::vector<std::pair<int, std::string>> named = {
        {GLFW_KEY_W, "W"},
        {GLFW_KEY_0, "0"},
        {GLFW_KEY_SPACE, "Space"},
        {GLFW_KEY_LEFT_SHIFT, "Left Shift"},
        {GLFW_KEY_LEFT_CONTROL, "Left Control"},
        {GLFW_KEY_RIGHT_ALT, "Right Alt"},
        {GLFW_KEY_F1, "F1"},
        {GLFW_KEY_F25, "F25"},
        {GLFW_KEY_KP_5, "Keypad 5"},
        {GLFW_KEY_KP_ENTER, "Keypad Enter"},
        {GLFW_KEY_UP, "Up Arrow"},
        {GLFW_KEY_PAGE_DOWN, "Page Down"},
        {GLFW_KEY_GRAVE_ACCENT, "Grave Accent"},
    };
    for (const auto& [key, name] : named) EXPECT_EQ(keyName(key), name);
    for (const char* text : {"", " ", "Shift", "LeftShift", "Left  Shift", " W", "WW", "F26",
                             "Keypad", "65", "Key 65", "Spacebar"}) {
        EXPECT_EQ(keyFromName(text), std::nullopt) << "'" << text << "'";
    }
    EXPECT_EQ(keyName(GLFW_KEY_UNKNOWN), "");
    EXPECT_EQ(keyName(GLFW_KEY_LAST + 1), "");
}

// Catches: a command key an action can take (its release would run both, as G once did), a key
// refused that no command has.
TEST(KeyNames, TheCommandKeysAreExactlyTheGamesCommands) {
    const std::set<int> commands = {GLFW_KEY_F,   GLFW_KEY_G,   GLFW_KEY_H,  GLFW_KEY_P,
                                    GLFW_KEY_Q,   GLFW_KEY_T,   GLFW_KEY_M,  GLFW_KEY_ESCAPE,
                                    GLFW_KEY_F1,  GLFW_KEY_F2,  GLFW_KEY_F7, GLFW_KEY_F8,
                                    GLFW_KEY_F10, GLFW_KEY_F11, GLFW_KEY_F12};
    for (int key = GLFW_KEY_UNKNOWN; key <= GLFW_KEY_LAST + 1; ++key) {
        EXPECT_EQ(isCommandKey(key), commands.count(key) != 0) << key << " " << keyName(key);
    }
    // Every default binding is free.
    for (Action action : allActions) {
        EXPECT_FALSE(isCommandKey(KeyBindings{}.key(action))) << actionSettingKey(action);
    }
}

TEST(KeyBindings, TheDefaultsAreTheOriginalControlsUnderTheirSettingNames) {
    const KeyBindings defaults;
    const std::vector<std::tuple<Action, const char*, std::string>> expected = {
        {Action::forward, "forward", "W"},  {Action::back, "back", "S"},
        {Action::left, "left", "A"},        {Action::right, "right", "D"},
        {Action::run, "run", "Left Shift"}, {Action::creep, "creep", "Left Control"},
        {Action::jump, "jump", "Space"},    {Action::interact, "interact", "E"},
    };
    for (const auto& [action, settingKey, key] : expected) {
        EXPECT_STREQ(actionSettingKey(action), settingKey);
        EXPECT_EQ(keyName(defaults.key(action)), key) << settingKey;
        EXPECT_EQ(defaults.actionOf(defaults.key(action)), action) << settingKey;
    }
    EXPECT_EQ(defaults.actionOf(GLFW_KEY_C), std::nullopt);
}

// Catches: two actions left on one key, a swap that loses the old key, a command key taken, a
// key without a name bound (it could not be saved), a line that misreports what happened.
TEST(KeyBindings, RebindingSwapsWithTheHolderAndRefusesCommandKeys) {
    struct Case {
        Action action;
        int key;
        bool accepted;
        std::optional<Action> swapped;
        std::vector<std::pair<Action, int>> after;  // bindings that differ from the defaults
        std::string line;
    };
    const std::vector<Case> cases = {
        {Action::forward,
         GLFW_KEY_UP,
         true,
         std::nullopt,
         {{Action::forward, GLFW_KEY_UP}},
         "Walk forward: Up Arrow"},
        {Action::jump,
         GLFW_KEY_W,
         true,
         Action::forward,
         {{Action::jump, GLFW_KEY_W}, {Action::forward, GLFW_KEY_SPACE}},
         "Jump: W (Walk forward took Space)"},
        {Action::back, GLFW_KEY_S, true, std::nullopt, {}, "Walk back: S"},
        {Action::interact,
         GLFW_KEY_F,
         false,
         std::nullopt,
         {},
         "F is a command key: Interact stays E"},
        {Action::jump,
         GLFW_KEY_ESCAPE,
         false,
         std::nullopt,
         {},
         "Escape is a command key: Jump stays Space"},
        {Action::jump, GLFW_KEY_G, false, std::nullopt, {}, "G is a command key: Jump stays Space"},
        {Action::run,
         GLFW_KEY_F10,
         false,
         std::nullopt,
         {},
         "F10 is a command key: Run stays Left Shift"},
        {Action::creep,
         GLFW_KEY_UNKNOWN,
         false,
         std::nullopt,
         {},
         "That key has no name: Creep stays Left Control"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        KeyBindings bindings;
        const Rebinding result = rebind(bindings, c.action, c.key);
        EXPECT_EQ(result.accepted, c.accepted);
        EXPECT_EQ(result.swapped, c.swapped);
        KeyBindings expected;
        for (const auto& [action, key] : c.after) expected.set(action, key);
        EXPECT_EQ(bindings.keys, expected.keys);
        EXPECT_EQ(rebindingLine(c.action, c.key, result, bindings), c.line);
    }
}

}  // namespace
