// F11: full screen on the window's monitor and back.
#include "app/input/window_mode.h"

#include <GLFW/glfw3.h>

#include <algorithm>

// Finds the monitor that shows most of a window, and switches the window between full screen there
// and its windowed rectangle. Going full screen stores that rectangle and leaving reads it back;
// if none was stored, the start size is centred on the monitor.
GLFWmonitor* monitorOfWindow(GLFWwindow* window) {
    int wx = 0, wy = 0, ww = 0, wh = 0;
    glfwGetWindowPos(window, &wx, &wy);
    glfwGetWindowSize(window, &ww, &wh);
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    GLFWmonitor* best = glfwGetPrimaryMonitor();
    long bestArea = 0;
    for (int i = 0; i < count; ++i) {
        const GLFWvidmode* mode = glfwGetVideoMode(monitors[i]);
        if (mode == nullptr) continue;
        int mx = 0, my = 0;
        glfwGetMonitorPos(monitors[i], &mx, &my);
        // The overlap along one axis, 0 when they miss: a window 800 wide at x 1800 covers 120 of
        // a 1920-wide monitor at 0 and 680 of its right-hand neighbour.
        const long w = std::max(0, std::min(wx + ww, mx + mode->width) - std::max(wx, mx));
        const long h = std::max(0, std::min(wy + wh, my + mode->height) - std::max(wy, my));
        if (w * h > bestArea) {
            bestArea = w * h;
            best = monitors[i];
        }
    }
    return best;
}

void WindowMode::toggleFullScreen(GLFWwindow* window) {
    if (GLFWmonitor* monitor = glfwGetWindowMonitor(window)) {
        if (!windowed.known) {
            const GLFWvidmode* mode = glfwGetVideoMode(monitor);
            int mx = 0, my = 0;
            glfwGetMonitorPos(monitor, &mx, &my);
            // A start width of 800 on a 1920-wide monitor leaves 560 on each side; a larger one
            // starts at the monitor's edge.
            windowed = {true, mx + std::max(0, (mode ? mode->width : 0) - startWidth) / 2,
                        my + std::max(0, (mode ? mode->height : 0) - startHeight) / 2, startWidth,
                        startHeight};
        }
        glfwSetWindowMonitor(window, nullptr, windowed.x, windowed.y, windowed.width,
                             windowed.height, GLFW_DONT_CARE);
        return;
    }
    GLFWmonitor* monitor = monitorOfWindow(window);
    const GLFWvidmode* mode = glfwGetVideoMode(monitor);
    if (mode == nullptr) return;
    // Stored before the switch, as GLFW reports the full-screen rectangle afterwards.
    windowed.known = true;
    glfwGetWindowPos(window, &windowed.x, &windowed.y);
    glfwGetWindowSize(window, &windowed.width, &windowed.height);
    glfwSetWindowMonitor(window, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
}
