// F11: full screen on the monitor the window is on, at that monitor's current video mode, and
// back to the window's previous size and place. The settings' width, height and fullscreen choose
// how the game starts, and the size a game started in full screen comes back to.
#pragma once

struct GLFWwindow;
struct GLFWmonitor;

// The monitor that holds the largest part of the window's area; the primary monitor when none
// overlaps it.
GLFWmonitor* monitorOfWindow(GLFWwindow* window);

// Called when the game's window has opened: forgets the place of an earlier window (a game started
// again in the same process) and sets the size a window opened in full screen comes back at,
// centred on its monitor: `windowedWidth` x `windowedHeight`, the settings' size, since such a
// window never had a windowed size of its own.
void startWindowMode(int windowedWidth, int windowedHeight);

// Switches `window` between full screen and a window. Going full screen, the window's size and
// place are kept to come back to.
void toggleFullScreen(GLFWwindow* window);
