// F11: full screen on the monitor the window is on, at that monitor's current video mode, and
// back to the window's previous size and place. The settings' width, height and fullscreen only
// choose how the game starts.
#pragma once

struct GLFWwindow;
struct GLFWmonitor;

// The monitor that holds the largest part of the window's area; the primary monitor when none
// overlaps it.
GLFWmonitor* monitorOfWindow(GLFWwindow* window);

// Switches `window` between full screen and a window. A game started in full screen comes back
// to a `windowedWidth` x `windowedHeight` window centred on its monitor.
void toggleFullScreen(GLFWwindow* window, int windowedWidth, int windowedHeight);
