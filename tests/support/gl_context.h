// A real OpenGL 4.3 core debug context in a hidden GLFW window for tests that draw. Under Xvfb
// this is Mesa's llvmpipe. Pixels are read back after resolving multisampling into a
// single-sample framebuffer, because reading the multisampled default framebuffer directly
// returns un-antialiased samples on llvmpipe.
#pragma once

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace test {

struct Rgba {
    std::uint8_t r, g, b, a;
};

class GlContext {
public:
    // Creates the window and context, makes it current and loads the entry points. Fails the
    // calling test (through ADD_FAILURE) when no context can be made.
    explicit GlContext(int width = 64, int height = 64, int samples = 4);
    // Takes over the window of a started game process (app/game_process.h), nullptr when the
    // start-up failed: collects its debug output from now on; the window and GLFW stay the game
    // process's to end.
    GlContext(GLFWwindow* gameWindow, int width, int height);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    bool ok() const { return window != nullptr; }
    GLFWwindow* window = nullptr;
    int width;
    int height;

    // Every pixel of the back buffer, bottom row first, after a multisample resolve.
    std::vector<Rgba> readPixels() const;
    Rgba pixel(int x, int y) const;
    // Messages the driver's debug output reported while this context was current.
    std::vector<std::string> debugMessages;

private:
    bool ownsWindow = true;
};

}  // namespace test
