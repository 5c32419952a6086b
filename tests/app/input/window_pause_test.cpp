// The pause's state machine as the window's callbacks drive it, with scripted keys.
#include "app/input/window_pause.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <vector>

#include "physics/player.h"
#include "support/scripted_input.h"

namespace {

// Catches: a pause missed on minimise or focus loss, a resume reported twice or not at all, a key
// held over the pause walking on afterwards, a key pressed again after the pause held back, a menu
// that pauses otherwise than leaving the window or ends a pause the window still holds.
TEST(WindowPause, FocusMinimiseAndMenuDriveThePauseAndHeldKeysAreLetGo) {
    WindowPause pause;
    test::ScriptedKeys keys;
    const UnpausedKeys seen(keys, pause);
    struct Frame {
        const char* what;
        int focus;    // -1: no callback
        int iconify;  // -1: no callback
        int menu;     // -1: no change
        std::set<int> held;
        PauseFrame expected;
        bool wSeen;
    };
    const Frame frames[] = {
        {"playing, W held", -1, -1, -1, {GLFW_KEY_W}, {false, false, false}, true},
        {"focus lost with W held", 0, -1, -1, {GLFW_KEY_W}, {true, true, false}, false},
        {"still away", -1, -1, -1, {GLFW_KEY_W}, {true, false, false}, false},
        {"back, W still down in the script", 1, -1, -1, {GLFW_KEY_W}, {false, false, true}, false},
        {"W up", -1, -1, -1, {}, {false, false, false}, false},
        {"W pressed again walks", -1, -1, -1, {GLFW_KEY_W}, {false, false, false}, true},
        {"minimised", -1, 1, -1, {}, {true, true, false}, false},
        {"minimised and unfocused", 0, -1, -1, {}, {true, false, false}, false},
        {"restored, still unfocused", -1, 0, -1, {}, {true, false, false}, false},
        {"focused", 1, -1, -1, {GLFW_KEY_W}, {false, false, true}, true},
        {"menu opened with W held", -1, -1, 1, {GLFW_KEY_W}, {true, true, false}, false},
        {"menu open, focus lost", 0, -1, -1, {}, {true, false, false}, false},
        {"menu closed away from the window", -1, -1, 0, {}, {true, false, false}, false},
        {"focus back", 1, -1, -1, {}, {false, false, true}, false},
        {"menu opened and closed again", -1, -1, 1, {}, {true, true, false}, false},
        {"menu closed", -1, -1, 0, {GLFW_KEY_W}, {false, false, true}, true},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.what);
        if (f.focus >= 0) pause.focused = f.focus == GLFW_TRUE;
        if (f.iconify >= 0) pause.iconified = f.iconify == GLFW_TRUE;
        if (f.menu >= 0) pause.menuOpen = f.menu == 1;
        keys.down = f.held;
        const PauseFrame frame = pause.beginFrame(keys);
        EXPECT_EQ(frame.paused, f.expected.paused);
        EXPECT_EQ(frame.pausing, f.expected.pausing);
        EXPECT_EQ(frame.resuming, f.expected.resuming);
        EXPECT_EQ(seen.isKeyDown(GLFW_KEY_W), f.wSeen);
    }
}

// Catches: a game that missed its focus event paused for good although its keys and clicks reach
// it, and the releases GLFW sends as the focus goes taken for the player coming back.
TEST(WindowPause, APressThatReachesTheWindowIsTheFocus) {
    struct Case {
        const char* what;
        bool iconified;
        std::vector<int> actions;  // the events reaching the unfocused window, in order
        PauseFrame expected;       // the next frame's
    };
    const Case cases[] = {
        {"nothing reaches it", false, {}, {true, false, false}},
        {"a release alone", false, {GLFW_RELEASE}, {true, false, false}},
        {"a press", false, {GLFW_PRESS}, {false, false, true}},
        {"a press and its release", false, {GLFW_PRESS, GLFW_RELEASE}, {false, false, true}},
        {"a repeat", false, {GLFW_REPEAT}, {false, false, true}},
        {"minimised, a press still leaves it paused", true, {GLFW_PRESS}, {true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowPause pause;
        test::ScriptedKeys keys;
        pause.focused = false;
        pause.iconified = c.iconified;
        pause.beginFrame(keys);
        for (int action : c.actions) pause.inputReached(action);
        const PauseFrame frame = pause.beginFrame(keys);
        EXPECT_EQ(frame.paused, c.expected.paused);
        EXPECT_EQ(frame.pausing, c.expected.pausing);
        EXPECT_EQ(frame.resuming, c.expected.resuming);
    }
    // The focus lost while playing: GLFW's releases of the held keys do not end the pause.
    WindowPause left;
    left.focused = false;
    left.inputReached(GLFW_RELEASE);
    EXPECT_TRUE(left.away());
}

// Catches: the keys held back over a pause taken from the original controls instead of the
// bindings, so a rebound walking key held when the window is left walks on when it comes back.
TEST(WindowPause, TheBoundKeysAreHeldBack) {
    WindowPause pause;
    player.keyBindings.set(Action::forward, GLFW_KEY_UP);
    player.keyBindings.set(Action::jump, GLFW_KEY_J);
    test::ScriptedKeys keys;
    const UnpausedKeys seen(keys, pause);
    keys.down = {GLFW_KEY_UP, GLFW_KEY_J, GLFW_KEY_C};
    pause.focused = false;
    pause.beginFrame(keys);
    pause.focused = true;
    pause.beginFrame(keys);
    for (int key : {GLFW_KEY_UP, GLFW_KEY_J, GLFW_KEY_C}) {
        EXPECT_FALSE(seen.isKeyDown(key)) << key;
    }
    player.keyBindings = KeyBindings{};
}

}  // namespace
