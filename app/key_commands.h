// The game's discrete keyboard commands, all acting when their key is released. Registered as the
// window's GLFW key callback; runs on the main thread inside glfwPollEvents. Continuous input
// (walking, looking, charging a jump) is read by the player update instead.
#pragma once

#include <glm/vec3.hpp>
#include <string>

struct GLFWwindow;
struct PadFrame;

// GLFW key callback. F10 and, while the menu is open, every key but Escape, F11 and F12 go to the
// menu (app/menu/game_menu.h). Otherwise it ignores everything but releases; scancode and mods
// are not used. Holding a key does nothing and one release runs exactly one command:
//   E        (the key interact is bound to, app/input/key_bindings.h) interact at the active
//            camera's position (take the key, open the door)
//   F        face culling off / on
//   G        the best run's ghost hidden / shown
//   H        help screen off / on
//   P        jump-power line off / on
//   Q        wireframe on / off (every pass, the text included)
//   T        timer line off / on, and the active camera's position printed as positionLine
//   Escape   set the window's close flag: the frame loop ends after the current frame
//   F1       switch between the player camera and the free-roam camera
//   F2       restart the run from the spawn position
//   F7       culling counters off / on
//   F8       frustum culling off / on
//   F10      the menu open / closed (the game paused while it is open)
//   F11      full screen on the window's monitor / back to the window (app/input/window_mode.h)
//   F12      a screenshot of this frame once it is drawn (app/files/screenshot.h); releases
//            within one frame ask for that one picture once
//   M        every sound muted / back at the player's volumes
// Every other key is ignored, and so is every release while the window is unfocused: GLFW
// releases the held keys when the focus goes, and that must not run their commands. A press
// that reaches the window counts as its focus (app/input/window_pause.h), so a window that
// missed its focus event plays from the first key.
void keyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);

// The pad's commands through the key callback as the keys they stand for: its released buttons
// as key releases, and while the menu is open its menu keys as key presses (only B's while a key
// row waits for a keyboard key).
void padKeysToCallback(GLFWwindow* window, const PadFrame& pad);

// "vec3(x, y, z)" with each coordinate widened to double and printed with six decimals.
std::string positionLine(const glm::vec3& position);
