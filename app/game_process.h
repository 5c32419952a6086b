// The start-up and shut-down of a process that runs the game: the window with its OpenGL 4.3 core
// debug context, the framework, the fixed GL state and the game's own start-up; and the reverse,
// with every GL object deleted while the context is current, before GLFW ends. The game, the
// benchmarks, the frame harness and the test runner all start and end the game through this pair,
// each with its own window options.
#pragma once

struct GLFWwindow;
struct Settings;

// The window a process opens for the game. The game opens it from its settings; a benchmark or
// a test opens a hidden one of its own size.
struct WindowOptions {
    int width = 800;
    int height = 600;
    int samples = 0;  // multisampling of the window's framebuffer (the scene target has its own)
    bool visible = true;  // hidden windows still draw into their back buffer
    bool resizable = false;
    bool fullScreen = false;  // on the primary monitor
    int refreshRate = -1;     // full screen only; -1: the monitor's own
    const char* title = "Umbravault";
};

// The game's window: the settings' size, full-screen switch and refresh rate; resizable.
WindowOptions gameWindowOptions(const Settings& settings);

// Opens the window, makes its context current, applies the settings' swap interval, loads the
// GL entry points, routes debug output, starts the framework, takes the keyboard, the cursor (raw
// motion where offered) and the focus (paused from the start when the window opens without it) and
// minimise events (app/input/window_pause.h), gives F11 the window's size to come back to from a
// full-screen start (app/input/window_mode.h), sets the fixed GL state and starts the game.
// Returns the window, or nullptr after a failure: it has then printed its "ERROR: <reason>" line
// (the game's start-up prints its own), released what it had started and ended GLFW.
GLFWwindow* startGameProcess(const Settings& settings, const WindowOptions& window);

// The state every pass starts from (black clear colour; stencil test, depth test with
// GL_LEQUAL and back-face culling on); passes change what they need and say what they leave.
void setFixedGlState();

// The shut-down of the game process that started `window`, in this order: the game's scene
// objects, the file jobs still queued (app/files/file_jobs.h), the framework, the physics world,
// GLFW (and the window with it), the start-up camera, and the game itself.
void shutdownGameProcess(GLFWwindow* window);
