// A check that fails on any OpenGL call the game makes without a current context, for a test
// binary that runs the game. Every GL entry point the game calls is wrapped: those GLEW loads
// (glUseProgram, glDeleteBuffers, ...) by swapping GLEW's function pointer right after
// `glewInit`, the OpenGL 1.1 ones libGL exports directly (glDeleteTextures, glClear, ...) at link
// time (`--wrap`, set up by tests/CMakeLists.txt from the table in gl_call_guard.cpp). While the
// guard is on, a wrapped call with no current context (glfwGetCurrentContext() is null, as after
// the window is destroyed or GLFW has terminated) is not passed to the driver; it prints
// "GL call without a current context: <name>" on standard error instead. The guard keeps only
// plain counters, so it still works in the destructors that run at process exit.
#pragma once

#include <string>
#include <vector>

namespace test {

// Turns the guard on for the rest of the process. Before this, wrapped calls pass straight on.
void enableGlCallGuard();

// Asks the window loop to close after `frames` frames: the `frames`+1st glfwWindowShouldClose
// sets the window's close flag first (0: never). `beforeLastFrame`, when given, runs in the
// glfwWindowShouldClose before the last frame.
void closeWindowAfterFrames(int frames, void (*beforeLastFrame)() = nullptr);

struct GlCallCounts {
    long loaded = 0;          // GLEW-loaded entry points called with a context
    long core = 0;            // OpenGL 1.1 entry points called with a context
    long withoutContext = 0;  // calls refused and reported
};
GlCallCounts glCallCounts();

// The names of every guarded entry point.
std::vector<std::string> guardedEntryPoints();

}  // namespace test
