// The game's window as a player handles it, in this process: resized (the view, its aspect ratio
// and the HUD follow the framebuffer), minimised and restored, and left (the pause, through the
// window's focus callback).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "app/files/file_jobs.h"
#include "app/files/screenshot.h"
#include "app/frame_clock.h"
#include "app/game.h"
#include "app/input/gamepad.h"
#include "app/input/window_pause.h"
#include "app/key_commands.h"
#include "app/menu/game_menu.h"
#include "app/play/game_state.h"
#include "app/play/goal_hint.h"
#include "app/render/game_scene.h"
#include "lighting/frustum.h"
#include "overlay/text_renderer.h"
#include "physics/player.h"
#include "support/game_runner.h"
#include "support/scripted_input.h"

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // bottom row first
    const std::uint8_t* at(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

std::optional<std::string> noPad(GLFWgamepadstate&) {
    return std::nullopt;
}

// A pad whose left stick is pushed all the way forward.
std::optional<std::string> stickForward(GLFWgamepadstate& state) {
    state = {};
    state.axes[GLFW_GAMEPAD_AXIS_LEFT_Y] = -1.0f;
    return "test pad";
}

class GameWindow : public test::InProcessGameSuite {
protected:
    void TearDown() override {
        glfwSetWindowSize(gl->window, size, size);
        windowFocusCallback(gl->window, GLFW_TRUE);
        windowIconifyCallback(gl->window, GLFW_FALSE);
        test::runningGame().pause = WindowPause();
        test::runningGame().clock.source = nullptr;
        test::runningGame().gamepadSource = noPad;
        InProcessGameSuite::TearDown();
    }

    // The window resized to w x h, then a frame into a buffer first cleared to magenta, so a
    // pixel the frame did not draw keeps that colour.
    static Picture frameAt(int w, int h) {
        glfwSetWindowSize(gl->window, w, h);
        // The driver takes the window's new size at the buffer swap, as in the window's loop.
        glfwSwapBuffers(gl->window);
        int fw = 0, fh = 0;
        glfwGetFramebufferSize(gl->window, &fw, &fh);
        EXPECT_EQ(fw, w);
        EXPECT_EQ(fh, h);
        glViewport(0, 0, fw, fh);
        glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        updateFrame(test::runningGame(), 0.0);
        return {fw, fh, readWindowPixels(fw, fh)};
    }

    static bool magenta(const std::uint8_t* p) { return p[0] == 255 && p[1] == 0 && p[2] == 255; }

    static void quietHud() {
        textRenderer.showHelp = false;
        gameState.showTimer = false;
        gameState.showJumpPower = false;
        // The first run's goal line has had its time.
        gameState.startTime = gameState.frameTime - GoalHint::longestSeconds;
    }
};

// Catches F12 releases that reach the game within one frame (a script, or a frame that takes
// long) saving that one frame more than once, and F12 in each of several frames saving fewer
// pictures than frames.
TEST_F(GameWindow, F12SavesEachFrameItIsReleasedInOnce) {
    const std::string folder = screenshotFolder();
    const auto pictures = [&folder] {
        std::error_code ignored;
        size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
            count += entry.path().extension() == ".png";
        }
        return count;
    };
    const size_t before = pictures();
    const auto f12 = [] { keyCallback(gl->window, GLFW_KEY_F12, 0, GLFW_RELEASE, 0); };
    ::testing::internal::CaptureStdout();
    for (int i = 0; i < 5; ++i) f12();
    test::InProcessGame::frame(1.0 / 60.0);
    test::runningGame().scene->screenshots.finish(test::runningGame().files);
    test::runningGame().files.finish();
    const size_t oneFrame = pictures() - before;
    for (int i = 0; i < 2; ++i) {
        f12();
        test::InProcessGame::frame(1.0 / 60.0);
    }
    test::runningGame().scene->screenshots.finish(test::runningGame().files);
    test::runningGame().files.finish();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(oneFrame, 1u) << printed;
    EXPECT_EQ(pictures() - before, 3u) << printed;
    EXPECT_EQ(test::countOf(printed, "Screenshot saved to '"), 3) << printed;
}

// Catches: a viewport, scissor or HUD left at the start size (undrawn corners, a cut timer), a
// stretched view (the aspect ratio not following), GL errors on resize or minimise.
TEST_F(GameWindow, AResizedWindowIsFilledWithTheSameViewAndTheHud) {
    quietHud();
    updateFrame(test::runningGame(), 0.0);  // the first cursor sample
    const Picture square = frameAt(size, size);
    for (const glm::ivec2 wh : {glm::ivec2(2 * size, size), glm::ivec2(size / 2, size)}) {
        SCOPED_TRACE(std::to_string(wh.x) + "x" + std::to_string(wh.y));
        const Picture resized = frameAt(wh.x, wh.y);
        ASSERT_EQ(resized.rgb.size(), size_t(wh.x) * wh.y * 3);
        for (const glm::ivec2 corner : {glm::ivec2(0, 0), glm::ivec2(wh.x - 1, 0),
                                        glm::ivec2(0, wh.y - 1), glm::ivec2(wh.x - 1, wh.y - 1)}) {
            EXPECT_FALSE(magenta(resized.at(corner.x, corner.y)))
                << "corner " << corner.x << "," << corner.y << " not drawn";
        }
        // Same height, same vertical field of view: the overlap of the two pictures about their
        // centres shows the same scene at the same scale.
        const int w = std::min(wh.x, size), x0 = (wh.x - w) / 2, s0 = (size - w) / 2;
        long difference = 0;
        int far = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* a = resized.at(x0 + x, y);
                const std::uint8_t* b = square.at(s0 + x, y);
                const int d =
                    std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
                difference += d;
                far += d > 48;
            }
        }
        EXPECT_LT(double(difference) / (w * size), 3.0) << "mean difference";
        EXPECT_LT(far, w * size / 100) << "pixels far apart";
    }

    // The right-aligned timer lies whole inside a narrow window's top right corner: as many of
    // its near-white glyph pixels as in the square window, where it has room (the same height
    // gives the same glyph size); the wall behind it is far darker.
    const auto timerPixels = [](const Picture& p) {
        int count = 0;
        for (int y = p.height * 7 / 8; y < p.height; ++y) {
            for (int x = p.width / 2; x < p.width; ++x) {
                const std::uint8_t* c = p.at(x, y);
                count += std::min({c[0], c[1], c[2]}) > 170;
            }
        }
        return count;
    };
    EXPECT_EQ(timerPixels(frameAt(size / 2, size)), 0) << "near-white pixels without the timer";
    gameState.showTimer = true;
    const int whole = timerPixels(frameAt(size, size));
    const int narrow = timerPixels(frameAt(size / 2, size));
    EXPECT_GT(whole, 50);
    EXPECT_NEAR(narrow, whole, whole / 10) << "the timer cut at the right edge";

    // Minimised (the iconify callback, as a window manager would send it) and restored.
    windowIconifyCallback(gl->window, GLFW_TRUE);
    updateFrame(test::runningGame(), 0.5);
    updateFrame(test::runningGame(), 0.5);
    windowIconifyCallback(gl->window, GLFW_FALSE);
    const Picture restored = frameAt(size, size);
    EXPECT_FALSE(magenta(restored.at(0, 0)));
    EXPECT_FALSE(magenta(restored.at(size - 1, size - 1)));
    EXPECT_TRUE(gl->debugMessages.empty()) << gl->debugMessages.front();
}

double clockReading = 0.0;

// Catches: steps taken while the window is away (the player or the platforms moving, the run
// timer counting the time away), a catch-up of the time away on return, a key held when the focus
// went still walking afterwards, a view jump from the cursor moved while away.
TEST_F(GameWindow, LeavingTheWindowPausesAndComingBackPlaysOnWithoutCatchingUp) {
    test::runningGame().clock.source = [] { return clockReading; };
    clockReading = 100.0;
    gameState.startTime = 100.0;
    gameState.frameTime = 100.0;
    test::ScriptedKeys keys;
    keys.cursor = {200, 200};
    // The window loop's order: the frame with the previous frame's length, then its end.
    const auto frame = [&](double seconds) {
        clockReading += seconds;
        test::InProcessGame::frame(gameState.deltaTime, keys);
        test::runningGame().clock.markFrameEnd(gameState);
    };
    for (int i = 0; i < 120; ++i) frame(1.0 / 60.0);  // land at the spawn
    keys.down = {GLFW_KEY_W};
    for (int i = 0; i < 5; ++i) frame(1.0 / 60.0);  // walking when the focus goes

    windowFocusCallback(gl->window, GLFW_FALSE);
    frame(1.0 / 60.0);
    const glm::dvec3 away = player.controller->getPosition();
    const float platforms = test::runningGame().scene->level->platforms->animationClock;
    const GameState before = gameState;
    const float yaw = player.camera->yaw;
    for (double seconds : {0.5, 0.016, 40.0, 0.1, 3.0}) {
        keys.cursor += glm::ivec2(37, -11);  // the mouse wanders over other windows
        frame(seconds);
        EXPECT_EQ(player.controller->getPosition(), away);
        EXPECT_EQ(test::runningGame().scene->level->platforms->animationClock, platforms);
        EXPECT_EQ(gameState.minutes, before.minutes);
        EXPECT_EQ(gameState.seconds, before.seconds);
    }
    EXPECT_EQ(player.camera->yaw, yaw);

    windowFocusCallback(gl->window, GLFW_TRUE);
    frame(1.0 / 60.0);  // the frame back: no steps for the time away
    EXPECT_EQ(test::runningGame().scene->level->platforms->animationClock, platforms);
    EXPECT_EQ(player.camera->yaw, yaw) << "the view jumped by the cursor's wandering";
    for (int i = 0; i < 30; ++i) frame(1.0 / 60.0);  // W is still down in the script
    const glm::dvec3 after = player.controller->getPosition();
    EXPECT_NEAR(after.x, away.x, 1e-3);
    EXPECT_NEAR(after.z, away.z, 1e-3) << "the key held at the focus loss walked on";
    EXPECT_NE(test::runningGame().scene->level->platforms->animationClock, platforms);
    EXPECT_LE(gameState.minutes * 60 + gameState.seconds, before.minutes * 60 + before.seconds + 1)
        << "the time away was counted";

    keys.down.clear();
    frame(1.0 / 60.0);
    keys.down = {GLFW_KEY_W};
    for (int i = 0; i < 10; ++i) frame(1.0 / 60.0);
    EXPECT_GT(glm::distance(glm::dvec2(player.controller->getPosition().x,
                                       player.controller->getPosition().z),
                            glm::dvec2(after.x, after.z)),
              0.5)
        << "W pressed again does not walk";
    EXPECT_TRUE(gl->debugMessages.empty()) << gl->debugMessages.front();
}

// Catches a game that assumes the focus at start: a window opened behind another one (here the
// hidden test window, which never has it) must start paused.
TEST_F(GameWindow, AWindowThatOpensWithoutTheFocusStartsPaused) {
    EXPECT_TRUE(game->startedPaused);
}

// Catches a game that trusts only focus events: one that never got the focus event (full screen
// on an X server without a window manager, or the event lost) showed "Paused" and dropped every
// key, F10 and F11 among them, although they reached its window. The input goes through the
// callbacks the start-up registered on the window, as GLFW calls them.
TEST_F(GameWindow, AKeyOrAClickIsTheFocusOfAWindowThatMissedItsFocusEvent) {
    const GLFWkeyfun keyEvent = glfwSetKeyCallback(gl->window, nullptr);
    glfwSetKeyCallback(gl->window, keyEvent);
    const GLFWmousebuttonfun buttonEvent = glfwSetMouseButtonCallback(gl->window, nullptr);
    glfwSetMouseButtonCallback(gl->window, buttonEvent);
    ASSERT_NE(keyEvent, nullptr);
    ASSERT_NE(buttonEvent, nullptr);
    const auto key = [&](int glfwKey) {
        keyEvent(gl->window, glfwKey, 0, GLFW_PRESS, 0);
        keyEvent(gl->window, glfwKey, 0, GLFW_RELEASE, 0);
    };
    struct Case {
        const char* what;
        std::function<void()> input;
        bool away;      // after the input
        bool menuOpen;  // after the input
    };
    const Case cases[] = {
        {"F10 opens the menu", [&] { key(GLFW_KEY_F10); }, false, true},
        {"H hides the help", [&] { key(GLFW_KEY_H); }, false, false},
        {"a click",
         [&] {
             buttonEvent(gl->window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
             buttonEvent(gl->window, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
         },
         false, false},
        {"a key without a command", [&] { key(GLFW_KEY_X); }, false, false},
        // GLFW's releases of the held keys as the focus goes are no player at the window.
        {"a release alone", [&] { keyEvent(gl->window, GLFW_KEY_W, 0, GLFW_RELEASE, 0); }, true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        textRenderer.showHelp = true;
        windowFocusCallback(gl->window, GLFW_FALSE);  // no focus event comes back
        test::InProcessGame::frame(1.0 / 60.0);
        ASSERT_TRUE(test::runningGame().pause.away());
        c.input();
        const float platforms = test::runningGame().scene->level->platforms->animationClock;
        test::InProcessGame::frame(1.0 / 60.0);
        test::InProcessGame::frame(1.0 / 60.0);
        EXPECT_EQ(test::runningGame().pause.away(), c.away);
        EXPECT_EQ(test::runningGame().menu.isOpen(), c.menuOpen);
        EXPECT_EQ(textRenderer.showHelp, std::string(c.what) != "H hides the help");
        // Playing: the platforms move on (the menu pauses the game itself).
        EXPECT_EQ(test::runningGame().scene->level->platforms->animationClock != platforms,
                  !c.away && !c.menuOpen);
        if (test::runningGame().menu.isOpen()) key(GLFW_KEY_F10);
        EXPECT_FALSE(test::runningGame().menu.isOpen());
    }
    EXPECT_TRUE(gl->debugMessages.empty()) << gl->debugMessages.front();
}

// Catches a stretched picture after a resize away from the game (a tiling window manager
// re-tiling an unfocused game): the drawn camera and the frustum must follow the framebuffer in
// the paused frames, not only once the simulation runs again.
TEST_F(GameWindow, AWindowResizedWhilePausedIsDrawnAtItsNewShape) {
    quietHud();
    updateFrame(test::runningGame(), 0.0);
    windowFocusCallback(gl->window, GLFW_FALSE);
    updateFrame(test::runningGame(), 0.0);
    for (const glm::ivec2 wh : {glm::ivec2(2 * size, size), glm::ivec2(size / 2, size)}) {
        SCOPED_TRACE(std::to_string(wh.x) + "x" + std::to_string(wh.y));
        frameAt(wh.x, wh.y);
        const float aspect = float(wh.x) / float(wh.y);
        EXPECT_FLOAT_EQ(player.drawnCamera.aspect, aspect);
        EXPECT_EQ(player.drawnCamera.projection, player.camera->projection);
        EXPECT_NEAR(frustum.farHalfWidth / frustum.farHalfHeight, aspect, 1e-4f)
            << "the frustum culls for the old shape";
    }
    EXPECT_TRUE(gl->debugMessages.empty()) << gl->debugMessages.front();
}

// Catches a jump that fires on return when Space was held as the window lost the focus and let
// go away from it: the charge is dropped as the game pauses.
TEST_F(GameWindow, AJumpChargingWhenTheGamePausesDoesNotFireOnReturn) {
    test::ScriptedKeys keys;
    keys.cursor = {200, 200};
    const auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) test::InProcessGame::frame(1.0 / 60.0, keys);
    };
    frames(120);  // land at the spawn
    const double ground = player.controller->getPosition().y;
    keys.down = {GLFW_KEY_SPACE};
    frames(10);
    const auto& camera = static_cast<const PlayerCamera&>(*player.camera);
    ASSERT_TRUE(camera.chargingJump);

    windowFocusCallback(gl->window, GLFW_FALSE);
    frames(1);
    keys.down.clear();  // Space let go over another window
    frames(2);
    windowFocusCallback(gl->window, GLFW_TRUE);
    double highest = ground;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        highest = std::max(highest, player.controller->getPosition().y);
    }
    EXPECT_FALSE(camera.inJump);
    EXPECT_LT(highest - ground, 0.05) << "the charge launched on return";
    EXPECT_FLOAT_EQ(camera.jumpPower, PlayerCamera::restingJumpPower);
}

// The test window shown away from the screen's edges and given the X server's focus, so that GLFW
// captures and frees the real pointer as in the game; false when the server gives no focus.
bool showFocused(GLFWwindow* window) {
    glfwSetWindowPos(window, 400, 300);
    glfwShowWindow(window);
    glfwFocusWindow(window);
    for (int i = 0; i < 200 && glfwGetWindowAttrib(window, GLFW_FOCUSED) == GLFW_FALSE; ++i) {
        glfwPollEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return glfwGetWindowAttrib(window, GLFW_FOCUSED) == GLFW_TRUE;
}

// Catches the view turning when the game takes the cursor back with the pointer elsewhere: GLFW
// reports the pointer's free position until it has read the pointer's entry into the window, so a
// reference taken at the capture saw a movement of hundreds of pixels one frame later.
TEST_F(GameWindow, TakingTheCursorBackTurnsNothing) {
    if (!showFocused(gl->window)) {
        glfwHideWindow(gl->window);
        GTEST_SKIP() << "the X server gives the window no focus";
    }
    struct Case {
        const char* what;
        bool menu;  // the menu opened and closed, else the focus lost and back
        glm::ivec2 pointer;
    };
    const Case cases[] = {
        {"menu, pointer right of and below the window", true, {size + 300, size + 250}},
        {"menu, pointer left of and above the window", true, {-250, -120}},
        {"menu, pointer inside off the centre", true, {size / 5, size * 4 / 5}},
        {"focus, pointer below the window", false, {size / 2, size + 300}},
        {"focus, pointer inside off the centre", false, {size - 30, 40}},
    };
    const auto frames = [](int count) {
        for (int i = 0; i < count; ++i) {
            glfwPollEvents();
            test::InProcessGame::frame(1.0 / 60.0);
        }
    };
    frames(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float yaw = player.camera->yaw;
        const float pitch = player.camera->pitch;
        if (c.menu) {
            test::runningGame().menu.toggle();
        } else {
            windowFocusCallback(gl->window, GLFW_FALSE);
        }
        frames(2);  // the cursor freed
        ASSERT_EQ(glfwGetInputMode(gl->window, GLFW_CURSOR), GLFW_CURSOR_NORMAL);
        glfwSetCursorPos(gl->window, c.pointer.x, c.pointer.y);
        frames(2);
        if (c.menu) {
            test::runningGame().menu.toggle();
        } else {
            windowFocusCallback(gl->window, GLFW_TRUE);
        }
        frames(10);  // taken back
        ASSERT_EQ(glfwGetInputMode(gl->window, GLFW_CURSOR), GLFW_CURSOR_DISABLED);
        EXPECT_EQ(player.camera->yaw, yaw);
        EXPECT_EQ(player.camera->pitch, pitch);
    }
    glfwHideWindow(gl->window);
    glfwPollEvents();
}

// Catches a free-roam camera that ignores the left stick, and a frame update that reads the pad
// anywhere but through its source.
TEST_F(GameWindow, TheLeftStickFliesTheFreeRoamCamera) {
    toggleCamera();
    test::ScriptedKeys keys;
    keys.cursor = {200, 200};
    test::InProcessGame::frame(1.0 / 60.0, keys);
    const glm::vec3 before = player.camera->getPosition();
    const glm::vec3 ahead = player.camera->toWorldDirection(0.0f, 0.0f, -1.0f) -
                            player.camera->toWorldDirection(0.0f, 0.0f, 0.0f);
    test::runningGame().gamepadSource = stickForward;
    for (int i = 0; i < 30; ++i) test::InProcessGame::frame(1.0 / 60.0, keys);
    const glm::vec3 moved = player.camera->getPosition() - before;
    EXPECT_GT(glm::dot(moved, glm::normalize(ahead)), 1.0f) << "the stick did not fly ahead";
}

}  // namespace
