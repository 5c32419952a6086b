// The assembled game started in this process over the shipped assets, on a real window and
// context (Mesa under Xvfb), for whole-game tests. Header only: it needs the whole game library,
// which only the whole-game test folders link.
#pragma once

#include <GL/glew.h>  // before GLFW
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/application.h"
#include "app/game.h"
#include "app/settings.h"
#include "physics/key_state.h"
#include "support/gl_context.h"

namespace test {

class InProcessGame {
public:
    // Runs the game's start-up on a size x size window; music and torches play into OpenAL Soft's
    // silent device. What start-up printed is kept in `startupOutput`.
    explicit InProcessGame(int size) : gl(size, size) {
        setenv("ALSOFT_DRIVERS", "null", 1);
        if (!gl.ok()) return;
        setFixedGlState();
        Settings settings;
        settings.width = size;
        settings.height = size;
        ::testing::internal::CaptureStdout();
        started = startGame(gl.window, settings);
        startupOutput = ::testing::internal::GetCapturedStdout();
    }

    // Shut-down in the entry's order, while the context still exists.
    ~InProcessGame() {
        if (!started) return;
        shutdownGameScene();
        shutdownGamePhysics();
        shutdownGameCamera();
    }

    InProcessGame(const InProcessGame&) = delete;
    InProcessGame& operator=(const InProcessGame&) = delete;

    // One frame as the window's loop runs it, without polling and the buffer swap, with the
    // window's keys and cursor.
    static void frame(double deltaTime) {
        clearBuffers();
        updateFrame(deltaTime);
    }
    // The same with the keys and cursor of `input`.
    static void frame(double deltaTime, const KeyState& input) {
        clearBuffers();
        updateFrame(deltaTime, input);
    }

    GlContext gl;
    bool started = false;
    std::string startupOutput;

private:
    // What the window's loop does before each frame.
    static void clearBuffers() {
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
};

// A test suite that shares one started game on a 400 x 400 window: started before the suite's
// first test, shut down after its last. A test fails at once when the start-up failed.
class InProcessGameSuite : public ::testing::Test {
protected:
    static constexpr int size = 400;

    static void SetUpTestSuite() {
        game = new InProcessGame(size);
        gl = &game->gl;
    }
    static void TearDownTestSuite() {
        delete game;
        game = nullptr;
        gl = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(game->started) << game->startupOutput; }

    static inline InProcessGame* game = nullptr;
    static inline GlContext* gl = nullptr;
};

}  // namespace test
