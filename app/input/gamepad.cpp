// The gamepad: sticks and buttons turned into walking, looking and key presses.
#include "app/input/gamepad.h"

#include <cmath>
#include <glm/glm.hpp>

#include "physics/player.h"

namespace {

struct ButtonKey {
    int button;
    int key;
};

// Stands in the table for the key interact is bound to when the button is released.
constexpr int interactKey = GLFW_KEY_UNKNOWN;

const ButtonKey buttonKeys[] = {
    {GLFW_GAMEPAD_BUTTON_X, interactKey},
    {GLFW_GAMEPAD_BUTTON_START, GLFW_KEY_F10},
    {GLFW_GAMEPAD_BUTTON_BACK, GLFW_KEY_H},
};

const ButtonKey menuReleaseKeys[] = {
    {GLFW_GAMEPAD_BUTTON_A, GLFW_KEY_ENTER},
    {GLFW_GAMEPAD_BUTTON_B, GLFW_KEY_BACKSPACE},
};

const ButtonKey menuPressKeys[] = {
    {GLFW_GAMEPAD_BUTTON_DPAD_UP, GLFW_KEY_UP},
    {GLFW_GAMEPAD_BUTTON_DPAD_DOWN, GLFW_KEY_DOWN},
    {GLFW_GAMEPAD_BUTTON_DPAD_LEFT, GLFW_KEY_LEFT},
    {GLFW_GAMEPAD_BUTTON_DPAD_RIGHT, GLFW_KEY_RIGHT},
};

// True only in the frame where the button goes up. After `previous` is cleared no button counts as
// held, so letting go then reports nothing.
bool released(const GLFWgamepadstate& before, const GLFWgamepadstate& now, int button) {
    return before.buttons[button] == GLFW_PRESS && now.buttons[button] != GLFW_PRESS;
}

// The stick's direction as an arrow key past the menu threshold along its stronger axis; 0 when
// nearer the centre. Stick y grows downwards.
int stickArrow(const GLFWgamepadstate& state) {
    const float x = state.axes[GLFW_GAMEPAD_AXIS_LEFT_X];
    const float y = state.axes[GLFW_GAMEPAD_AXIS_LEFT_Y];
    if (std::abs(x) < stickMenuThreshold && std::abs(y) < stickMenuThreshold) return 0;
    // A tie goes to the vertical axis: a stick at (0.8, 0.8), if past the threshold, gives down.
    if (std::abs(y) >= std::abs(x)) return y < 0.0f ? GLFW_KEY_UP : GLFW_KEY_DOWN;
    return x < 0.0f ? GLFW_KEY_LEFT : GLFW_KEY_RIGHT;
}

}  // namespace

// Rescales what lies beyond the dead zone to run from 0 to 1, keeping the direction, so movement
// starts gently at the edge. With a dead zone of 0.2, a push of length 0.6 would come out as 0.4 /
// 0.8 = 0.5.
std::optional<glm::vec2> pastDeadZone(float x, float y) {
    const glm::vec2 stick(x, y);
    const float length = glm::length(stick);
    // Written as a negation so that a NaN length is rejected too.
    if (!(length > stickDeadZone)) return std::nullopt;
    // The cap matters in the corners, where (1, 1) has length 1.41.
    const float past = glm::min((length - stickDeadZone) / (1.0f - stickDeadZone), 1.0f);
    return stick / length * past;
}

PadFrame Gamepad::read(const GLFWgamepadstate* state, double seconds, bool paused) {
    PadFrame frame;
    connected = state != nullptr;
    if (state == nullptr || paused) {
        // A button held into a pause yields no release afterwards, but a D-pad direction still
        // held on the first read after it counts as a new press.
        previous = {};
        // The total is still reported, so the view does not jump when the pad pauses or
        // disconnects.
        frame.look = glm::ivec2(glm::floor(look));
        return frame;
    }
    frame.walk =
        pastDeadZone(state->axes[GLFW_GAMEPAD_AXIS_LEFT_X], state->axes[GLFW_GAMEPAD_AXIS_LEFT_Y]);
    if (const auto turn = pastDeadZone(state->axes[GLFW_GAMEPAD_AXIS_RIGHT_X],
                                       state->axes[GLFW_GAMEPAD_AXIS_RIGHT_Y])) {
        // `look` is a running total that keeps its fractions: at 0.4 pixels a frame from 0, the
        // floored value reads 0, 0, 1.
        if (seconds > 0.0) look += glm::dvec2(*turn) * lookPixelsPerSecond * seconds;
    }
    frame.look = glm::ivec2(glm::floor(look));
    frame.jump = state->buttons[GLFW_GAMEPAD_BUTTON_A] == GLFW_PRESS;
    for (const ButtonKey& b : buttonKeys) {
        if (released(previous, *state, b.button)) {
            frame.releasedKeys.push_back(
                b.key == interactKey ? player.keyBindings.key(Action::interact) : b.key);
        }
    }
    for (const ButtonKey& b : menuPressKeys) {
        if (previous.buttons[b.button] != GLFW_PRESS && state->buttons[b.button] == GLFW_PRESS) {
            frame.menuKeys.push_back(b.key);
        }
    }
    // Once per push: the stick must come back inside the threshold before it moves again.
    const int arrow = stickArrow(*state);
    // Swinging straight from up to right also counts as a new push, since the arrows differ.
    if (arrow != 0 && arrow != stickArrow(previous)) frame.menuKeys.push_back(arrow);
    for (const ButtonKey& b : menuReleaseKeys) {
        if (released(previous, *state, b.button)) frame.menuKeys.push_back(b.key);
    }
    // Stored last, because the comparisons above need the preceding frame's state.
    previous = *state;
    return frame;
}

// Takes the first joystick with a gamepad mapping whose state can be read. An empty name still
// means a pad was found; nullopt means none.
std::optional<std::string> readGlfwGamepad(GLFWgamepadstate& state) {
    for (int joystick = GLFW_JOYSTICK_1; joystick <= GLFW_JOYSTICK_LAST; ++joystick) {
        if (glfwJoystickIsGamepad(joystick) && glfwGetGamepadState(joystick, &state)) {
            const char* name = glfwGetGamepadName(joystick);
            return name != nullptr ? name : "";
        }
    }
    return std::nullopt;
}

bool PadKeys::isKeyDown(int glfwKey) const {
    return keys.isKeyDown(glfwKey) || (glfwKey == player.keyBindings.key(Action::jump) && pad.jump);
}

// Adding the pad's running total lets turning show up as cursor movement between frames.
glm::ivec2 PadKeys::cursorPosition() const {
    return keys.cursorPosition() + pad.look;
}

// The stick replaces the keys instead of adding to them; inside its dead zone the keys decide.
std::optional<glm::vec2> PadKeys::walkDirection() const {
    return pad.walk ? pad.walk : keys.walkDirection();
}
