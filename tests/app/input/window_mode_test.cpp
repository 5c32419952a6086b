// F11 on real GLFW windows under the X server: the size and place the window leaves full screen
// at, after a full-screen start and after a windowed one, through the game's key callback.
#include "app/input/window_mode.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/game.h"
#include "app/key_commands.h"

namespace {

struct Place {
    int x, y, width, height;
    bool fullScreen;
};

bool operator==(const Place& a, const Place& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height &&
           a.fullScreen == b.fullScreen;
}

void PrintTo(const Place& p, std::ostream* os) {
    *os << (p.fullScreen ? "full screen " : "window ") << p.width << "x" << p.height << " at "
        << p.x << "," << p.y;
}

// A window without a GL context (F11 needs none), opened as the game opens its own: in full
// screen on the primary monitor or as a window. It takes no focus, so that a game window of
// another test on the same X server keeps its own.
class TestWindow {
public:
    TestWindow(int width, int height, bool fullScreen) {
        for (int attempt = 0; attempt < 5 && !initialised; ++attempt) {
            initialised = glfwInit() == GLFW_TRUE;
            if (!initialised) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        if (!initialised) return;
        glfwDefaultWindowHints();
        glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
        glfwWindowHint(GLFW_FOCUSED, GLFW_FALSE);
        glfwWindowHint(GLFW_FOCUS_ON_SHOW, GLFW_FALSE);
        glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
        window = glfwCreateWindow(width, height, "window mode test",
                                  fullScreen ? glfwGetPrimaryMonitor() : nullptr, nullptr);
        // The key callback finds its game, with the pause, through the window.
        if (window) glfwSetWindowUserPointer(window, &running);
    }
    ~TestWindow() {
        if (window) glfwDestroyWindow(window);
        if (initialised) glfwTerminate();
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    Place place() const {
        glfwPollEvents();
        Place p{};
        glfwGetWindowPos(window, &p.x, &p.y);
        glfwGetWindowSize(window, &p.width, &p.height);
        p.fullScreen = glfwGetWindowMonitor(window) != nullptr;
        return p;
    }
    void pressF11() const { keyCallback(window, GLFW_KEY_F11, 0, GLFW_RELEASE, 0); }

    bool initialised = false;
    GLFWwindow* window = nullptr;
    Game running;
};

// The primary monitor's whole area, as a full-screen window covers it.
Place monitorArea() {
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = glfwGetVideoMode(monitor);
    Place p{0, 0, mode->width, mode->height, true};
    glfwGetMonitorPos(monitor, &p.x, &p.y);
    return p;
}

// Catches: a game started in full screen coming back from F11 as large as the monitor (its
// full-screen size taken for the windowed one) or off the monitor's centre; a window coming back
// at the settings' size instead of where the player last had it; an earlier game's windowed
// place surviving into a new start in the same process.
TEST(WindowMode, F11ComesBackToTheSettingsSizeFromAFullScreenStartAndToTheLastWindowOtherwise) {
    const int settingsWidth = 640, settingsHeight = 480;
    {
        TestWindow game(settingsWidth, settingsHeight, true);
        ASSERT_TRUE(game.window) << "no window on the X server";
        game.running.windowMode = WindowMode(settingsWidth, settingsHeight);
        const Place monitor = monitorArea();
        ASSERT_GT(monitor.width, settingsWidth) << "the test needs a monitor above the settings";
        ASSERT_EQ(game.place(), monitor);

        game.pressF11();
        const Place centred{monitor.x + (monitor.width - settingsWidth) / 2,
                            monitor.y + (monitor.height - settingsHeight) / 2, settingsWidth,
                            settingsHeight, false};
        EXPECT_EQ(game.place(), centred);

        // The player moves and resizes the window; full screen and back keeps that.
        glfwSetWindowPos(game.window, monitor.x + 30, monitor.y + 40);
        glfwSetWindowSize(game.window, 500, 300);
        const Place moved{monitor.x + 30, monitor.y + 40, 500, 300, false};
        ASSERT_EQ(game.place(), moved);
        game.pressF11();
        EXPECT_EQ(game.place(), monitor);
        game.pressF11();
        EXPECT_EQ(game.place(), moved);
    }
    {
        // A new start in the same process: a window opened as a window goes back to its own size
        // and place, not to the first game's.
        TestWindow game(320, 200, false);
        ASSERT_TRUE(game.window);
        game.running.windowMode = WindowMode(320, 200);
        glfwSetWindowPos(game.window, 70, 90);
        const Place window{70, 90, 320, 200, false};
        ASSERT_EQ(game.place(), window);
        game.pressF11();
        EXPECT_EQ(game.place(), monitorArea());
        game.pressF11();
        EXPECT_EQ(game.place(), window);
    }
    {
        // Full screen again after that game: the way back is this start's settings, centred.
        TestWindow game(400, 300, true);
        ASSERT_TRUE(game.window);
        game.running.windowMode = WindowMode(400, 300);
        const Place monitor = monitorArea();
        game.pressF11();
        const Place centred{monitor.x + (monitor.width - 400) / 2,
                            monitor.y + (monitor.height - 300) / 2, 400, 300, false};
        EXPECT_EQ(game.place(), centred);
    }
}

}  // namespace
