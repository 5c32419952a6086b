// The gamepad through the input seam: GLFWgamepadstate values -> the pad's frame -> the real
// player camera's movement, jump and look, compared with the keys and the mouse that do the same.
#include "app/input/gamepad.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "physics/camera.h"
#include "physics/player.h"
#include "support/scripted_input.h"

namespace {

GLFWgamepadstate pad(float lx = 0.0f, float ly = 0.0f, std::initializer_list<int> held = {},
                     float rx = 0.0f, float ry = 0.0f) {
    GLFWgamepadstate state{};
    state.axes[GLFW_GAMEPAD_AXIS_LEFT_X] = lx;
    state.axes[GLFW_GAMEPAD_AXIS_LEFT_Y] = ly;
    state.axes[GLFW_GAMEPAD_AXIS_RIGHT_X] = rx;
    state.axes[GLFW_GAMEPAD_AXIS_RIGHT_Y] = ry;
    for (int button : held) state.buttons[button] = GLFW_PRESS;
    return state;
}

PlayerCamera restingCamera() {
    PlayerCamera camera(0.1f, 100.0f, {0.0f, 6.0f, 20.0f}, 1.0f, 1.0f, 1.5f / 1000.0f,
                        player.sounds());
    camera.yaw = 0.7f;  // not along an axis, so a swapped or unturned direction shows
    camera.setPosition(0.0f, 6.0f, 20.0f);
    return camera;
}

// One standing step of a resting camera with `keys` held.
glm::vec3 step(const KeyState& keys, PlayerCamera* after = nullptr) {
    PlayerCamera camera = restingCamera();
    const glm::vec3 moved =
        camera.computeMovement(keys, player.keyBindings, player.sounds(),
                               ControllerCollisionFlag::eCOLLISION_DOWN, 1.0f / 60.0f);
    if (after != nullptr) *after = camera;
    return moved;
}

// Catches: a stick that walks another way than the key it stands for (axes swapped, y not
// flipped, the view's turn not applied), a dead zone that lets drift walk or steals the keys,
// A not charging a jump as Space does, a stick that does not replace the keys.
TEST(Gamepad, SticksAndButtonsMoveAsTheirKeysDo) {
    test::RecordingSounds sounds;
    struct Case {
        const char* what;
        GLFWgamepadstate state;
        std::set<int> keysHeld;  // what the keyboard holds beside the pad
        std::set<int> sameAs;    // keys alone that give the same step
    };
    const Case cases[] = {
        {"left stick up walks as W", pad(0.0f, -1.0f), {}, {GLFW_KEY_W}},
        {"left stick right walks as D", pad(1.0f, 0.0f), {}, {GLFW_KEY_D}},
        {"left stick down walks as S", pad(0.0f, 1.0f), {}, {GLFW_KEY_S}},
        {"left stick left walks as A", pad(-1.0f, 0.0f), {}, {GLFW_KEY_A}},
        {"drift inside the dead zone stands", pad(0.15f, -0.1f), {}, {}},
        {"inside the dead zone the keys still walk", pad(0.1f, 0.1f), {GLFW_KEY_W}, {GLFW_KEY_W}},
        {"the stick replaces the keys", pad(0.0f, -1.0f), {GLFW_KEY_S}, {GLFW_KEY_W}},
        {"Shift runs with the stick",
         pad(1.0f, 0.0f),
         {GLFW_KEY_LEFT_SHIFT},
         {GLFW_KEY_D, GLFW_KEY_LEFT_SHIFT}},
        {"A charges a jump as Space",
         pad(0.0f, 0.0f, {GLFW_GAMEPAD_BUTTON_A}),
         {},
         {GLFW_KEY_SPACE}},
        {"X, Start and Back walk nowhere",
         pad(0.0f, 0.0f,
             {GLFW_GAMEPAD_BUTTON_X, GLFW_GAMEPAD_BUTTON_START, GLFW_GAMEPAD_BUTTON_BACK}),
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Gamepad gamepad;
        const PadFrame frame = gamepad.read(&c.state, 1.0f / 60.0f);
        test::ScriptedKeys keyboard;
        keyboard.down = c.keysHeld;
        PlayerCamera withPad = restingCamera(), withKeys = restingCamera();
        const glm::vec3 padStep = step(PadKeys(keyboard, frame), &withPad);
        test::ScriptedKeys keys;
        keys.down = c.sameAs;
        const glm::vec3 keyStep = step(keys, &withKeys);
        EXPECT_NEAR(glm::distance(padStep, keyStep), 0.0f, 1e-6f);
        EXPECT_EQ(withPad.chargingJump, withKeys.chargingJump);
        EXPECT_FLOAT_EQ(withPad.jumpPower, withKeys.jumpPower);
    }
}

// Catches: the pad's jump and interact tied to Space and E instead of the keys those actions are
// bound to (A would charge nothing, X would release a key that no longer interacts).
TEST(Gamepad, AAndXFollowTheJumpAndInteractBindings) {
    test::RecordingSounds sounds;
    player.keyBindings.set(Action::jump, GLFW_KEY_J);
    player.keyBindings.set(Action::interact, GLFW_KEY_K);
    Gamepad gamepad;
    const GLFWgamepadstate a = pad(0.0f, 0.0f, {GLFW_GAMEPAD_BUTTON_A});
    const PadFrame held = gamepad.read(&a, 1.0f / 60.0f);
    test::ScriptedKeys keyboard;
    const PadKeys keys(keyboard, held);
    EXPECT_TRUE(keys.isKeyDown(GLFW_KEY_J));
    EXPECT_FALSE(keys.isKeyDown(GLFW_KEY_SPACE));
    PlayerCamera camera = restingCamera();
    step(keys, &camera);
    EXPECT_TRUE(camera.chargingJump);

    const GLFWgamepadstate x = pad(0.0f, 0.0f, {GLFW_GAMEPAD_BUTTON_X});
    const GLFWgamepadstate none = pad();
    gamepad.read(&x, 1.0f / 60.0f);
    EXPECT_EQ(gamepad.read(&none, 1.0f / 60.0f).releasedKeys, std::vector<int>{GLFW_KEY_K});
    player.keyBindings = KeyBindings{};
}

// Catches: a dead zone that is square (a diagonal nudge walks), a jump in speed at its edge,
// deflection past the rim walking faster than a key.
TEST(Gamepad, TheDeadZoneIsRadialAndTheSpeedRisesFromItsEdge) {
    EXPECT_EQ(pastDeadZone(0.14f, 0.14f), std::nullopt) << "0.198 from the centre";
    EXPECT_EQ(pastDeadZone(0.0f, 0.0f), std::nullopt);
    const auto edge = pastDeadZone(0.0f, -0.21f);
    ASSERT_TRUE(edge);
    EXPECT_LT(glm::length(*edge), 0.02f);
    const auto half = pastDeadZone(0.6f, 0.0f);
    ASSERT_TRUE(half);
    EXPECT_NEAR(half->x, 0.5f, 1e-6f);
    const auto rim = pastDeadZone(1.0f, 1.0f);
    ASSERT_TRUE(rim);
    EXPECT_NEAR(glm::length(*rim), 1.0f, 1e-6f);
    EXPECT_NEAR(rim->x, rim->y, 1e-6f);
}

// Catches: a button acting on press or every frame it is held, the wrong command, a command fired
// by a pad that went away mid-press, a pad not picked up again after reconnecting, a button let
// go while the game is paused firing afterwards, a present pad counted as gone while paused.
TEST(Gamepad, ButtonsActOnReleaseAndPadsComeAndGo) {
    Gamepad gamepad;
    const GLFWgamepadstate none = pad();
    const GLFWgamepadstate x = pad(0, 0, {GLFW_GAMEPAD_BUTTON_X});
    const GLFWgamepadstate start = pad(0, 0, {GLFW_GAMEPAD_BUTTON_START});
    const GLFWgamepadstate back = pad(0, 0, {GLFW_GAMEPAD_BUTTON_BACK});
    const GLFWgamepadstate a = pad(0, 0, {GLFW_GAMEPAD_BUTTON_A});
    struct Frame {
        const GLFWgamepadstate* state;  // nullptr: no pad
        std::vector<int> released;
        bool connected;
        bool paused = false;
    };
    const Frame frames[] = {
        {nullptr, {}, false},
        {&x, {}, true},  // connected with X held: nothing until it is let go
        {&x, {}, true},
        {&none, {GLFW_KEY_E}, true},
        {&start, {}, true},
        {&none, {GLFW_KEY_F10}, true},
        {&back, {}, true},
        {&none, {GLFW_KEY_H}, true},
        {&a, {}, true},  // A is held like Space, not a command
        {&none, {}, true},
        {&start, {}, true},
        {nullptr, {}, false},  // unplugged mid-press
        {&none, {}, true},     // plugged in again: no stale release
        {&back, {}, true},
        {&none, {GLFW_KEY_H}, true},
        {&x, {}, true},
        {&x, {}, true, true},     // paused with X held
        {&none, {}, true, true},  // let go while paused
        {&none, {}, true},
        {&a, {}, true, true},  // held while paused: no jump
    };
    int index = 0;
    for (const Frame& f : frames) {
        SCOPED_TRACE(index++);
        const PadFrame frame = gamepad.read(f.state, 1.0 / 60.0, f.paused);
        EXPECT_EQ(frame.releasedKeys, f.released);
        EXPECT_EQ(gamepad.connected, f.connected);
        if (f.state == nullptr || f.paused) {
            EXPECT_EQ(frame.walk, std::nullopt);
            EXPECT_FALSE(frame.jump);
        }
    }
}

// Catches: a look that depends on the frame rate, ignores the sensitivity or invert_y (it must
// reach the camera as mouse motion does), or turns inside the dead zone.
TEST(Gamepad, TheRightStickTurnsAtARatePerSecondLikeTheMouse) {
    const auto yawAfter = [](const std::vector<double>& frames, float rx, float ry, bool invert,
                             float& pitch) {
        test::RecordingSounds sounds;
        PlayerCamera camera = restingCamera();
        camera.invertY = invert;
        test::ScriptedKeys keyboard;
        keyboard.cursor = {300, 200};
        Gamepad gamepad;
        const GLFWgamepadstate state = pad(0, 0, {}, rx, ry);
        for (double seconds : frames) {
            const PadFrame frame = gamepad.read(&state, seconds);
            const glm::ivec2 cursor = PadKeys(keyboard, frame).cursorPosition();
            camera.processMouse(cursor.x, cursor.y, 0.0f);
        }
        pitch = camera.pitch;
        return camera.yaw;
    };
    float pitch = 0.0f, invertedPitch = 0.0f, ignored = 0.0f;
    const double rate = lookPixelsPerSecond * 1.5 / 1000.0;  // radians per second at full tilt
    const float sixty = yawAfter(std::vector<double>(31, 1.0 / 60.0), 1.0f, 0.0f, false, ignored);
    const float eight = yawAfter({0.0, 0.125, 0.125, 0.125, 0.125}, 1.0f, 0.0f, false, ignored);
    EXPECT_NEAR(std::abs(sixty - 0.7f), rate * 0.5, 0.01) << "half a second at 60 frames a second";
    EXPECT_NEAR(std::abs(eight - 0.7f), rate * 0.5, 0.01) << "half a second at 8 frames a second";
    EXPECT_FLOAT_EQ(yawAfter({0.0, 0.5}, 0.15f, 0.0f, false, ignored), 0.7f) << "dead zone";
    yawAfter({0.0, 0.25}, 0.0f, 1.0f, false, pitch);
    yawAfter({0.0, 0.25}, 0.0f, 1.0f, true, invertedPitch);
    EXPECT_NE(pitch, 0.0f);
    EXPECT_FLOAT_EQ(invertedPitch, -pitch) << "invert_y";
}

}  // namespace
