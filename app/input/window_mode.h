// F11: full screen on the monitor the window is on, at that monitor's current video mode, and
// back to the window's previous size and place. The settings' width, height and fullscreen choose
// how the game starts, and the size a game started in full screen comes back to.
#pragma once

struct GLFWwindow;
struct GLFWmonitor;

// The monitor that holds the largest part of the window's area; the primary monitor when none
// overlaps it.
GLFWmonitor* monitorOfWindow(GLFWwindow* window);

// The full-screen switch of one game's window, made when the window has opened (a game started
// again in the same process makes a new one, with no place of an earlier window).
class WindowMode {
public:
    WindowMode() = default;
    // A window opened in full screen comes back at `windowedWidth` x `windowedHeight` (the
    // settings' size, since such a window never had a windowed size of its own), centred on its
    // monitor.
    WindowMode(int windowedWidth, int windowedHeight)
        : startWidth(windowedWidth), startHeight(windowedHeight) {}

    // Switches `window` between full screen and a window. Going full screen, the window's size
    // and place are kept to come back to.
    void toggleFullScreen(GLFWwindow* window);

private:
    // Where the window was before it went full screen.
    struct WindowedPlace {
        bool known = false;
        int x = 0, y = 0, width = 0, height = 0;
    };
    WindowedPlace windowed;
    int startWidth = 800, startHeight = 800;
};
