// The gamepad, through GLFW's gamepad API and its built-in standard mappings: the left stick
// walks, the right stick looks, the south button (A) charges and releases a jump as the jump key
// does, the west button (X) interacts as the interact key does, Start opens and closes the menu as
// F10 does and Back shows or hides the help as H does. In the menu the d-pad and the left stick
// move as the arrow keys do, A chooses as Enter does and B goes back as Backspace does. Keyboard
// and mouse keep working alongside.
//
// The pad's state is read once a frame into a `PadFrame`, a plain value, and applied through the
// same seam as the keyboard (`PadKeys`), so every simulation step of the frame sees it like held
// keys. Both sticks have a radial dead zone: inside it a stick counts as centred, beyond it the
// deflection is rescaled to run from 0 at its edge to 1 at the rim, so the direction is kept
// and there is no jump in speed at the edge. The right stick turns the view like mouse motion at
// `lookPixelsPerSecond` at full deflection, so the mouse sensitivity and invert_y apply to it.
// Buttons act on release, once, as the keys do; a pad that goes away mid-press fires nothing.
#pragma once

// Only GLFW's own declarations: the OpenGL ones come from GLEW, wherever this is included.
#ifndef GLFW_INCLUDE_NONE
#define GLFW_INCLUDE_NONE
#endif
#include <GLFW/glfw3.h>

#include <optional>
#include <string>
#include <vector>

#include "physics/key_state.h"

inline constexpr float stickDeadZone = 0.2f;
inline constexpr double lookPixelsPerSecond = 1000.0;
inline constexpr float stickMenuThreshold = 0.5f;

// What a pad contributes to one frame.
struct PadFrame {
    std::optional<glm::vec2> walk;  // left stick past its dead zone: x right, y back (as S)
    glm::ivec2 look{0, 0};          // the right stick's cursor-like offset, summed since start
    bool jump = false;              // A held
    std::vector<int> releasedKeys;  // GLFW key codes of the commands released this frame
    // The menu's keys this frame: arrows as the d-pad is pressed or the left stick pushed past
    // half way, Enter and Backspace as A and B are released (a chosen Resume then leaves no A
    // held to charge a jump).
    std::vector<int> menuKeys;
};

// A stick's deflection past the radial dead zone, rescaled to 0..1 along its own direction; none
// inside the dead zone.
std::optional<glm::vec2> pastDeadZone(float x, float y);

class Gamepad {
public:
    // One frame: `state` is the pad's state now, nullptr when no pad is present; `seconds` the
    // frame's length for the look turn. `paused`: the pad is present but the game does not play,
    // so its sticks and buttons do nothing and a button let go meanwhile fires nothing after.
    PadFrame read(const GLFWgamepadstate* state, double seconds, bool paused = false);

    bool connected = false;  // a pad was present at the last read

private:
    GLFWgamepadstate previous{};
    glm::dvec2 look{0.0};
};

// The first joystick GLFW knows as a gamepad, read into `state`; its name, or nullopt when none
// is present. Needs glfwInit.
std::optional<std::string> readGlfwGamepad(GLFWgamepadstate& state);

// Where the frame update reads the pad: readGlfwGamepad, or a source of a test's own (the same
// contract), so tests neither read whatever pad the machine has nor need one.
using GamepadSource = std::optional<std::string> (*)(GLFWgamepadstate& state);

// The keyboard and mouse of `keys` with a pad's frame laid over them: the jump key is also held by
// A, the cursor moves by the right stick as well, the left stick replaces the walking keys.
class PadKeys : public KeyState {
public:
    PadKeys(const KeyState& keys, const PadFrame& pad) : keys(keys), pad(pad) {}
    bool isKeyDown(int glfwKey) const override;
    glm::ivec2 cursorPosition() const override;
    std::optional<glm::vec2> walkDirection() const override;

private:
    const KeyState& keys;
    const PadFrame& pad;
};
