// Start-up and shut-down of a process that runs the game: window, context, framework, game.
#include "app/game_process.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <iostream>
#include <memory>
#include <string>

#include "app/files/settings.h"
#include "app/game.h"
#include "app/input/window_mode.h"
#include "app/input/window_pause.h"
#include "app/key_commands.h"
#include "app/menu/game_menu.h"
#include "framework/debug_output.h"
#include "framework/framework.h"

namespace {

void glfwErrorCallback(int code, const char* description) {
    std::cout << "GLFW error " << code << ": " << description << std::endl;
}

GLFWwindow* startupFailure(const std::string& reason) {
    std::cout << "ERROR: " << reason << std::endl;
    return nullptr;
}

void setWindowHints(const WindowOptions& window) {
    // Another window of the process (a test's) may have left hints behind.
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_DEBUG_CONTEXT, GLFW_TRUE);
    glfwWindowHint(GLFW_REFRESH_RATE, window.refreshRate);
    glfwWindowHint(GLFW_RESIZABLE, window.resizable ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_SAMPLES, window.samples);
    glfwWindowHint(GLFW_VISIBLE, window.visible ? GLFW_TRUE : GLFW_FALSE);
}

}  // namespace

void setFixedGlState() {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glEnable(GL_STENCIL_TEST);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDepthFunc(GL_LEQUAL);
}

WindowOptions gameWindowOptions(const Settings& settings) {
    WindowOptions window;
    window.width = settings.width;
    window.height = settings.height;
    window.fullScreen = settings.fullscreen;
    window.refreshRate = settings.refresh_rate;
    window.resizable = true;
    return window;
}

GLFWwindow* startGameProcess(const Settings& settings, const WindowOptions& options) {
    glfwSetErrorCallback(glfwErrorCallback);
    if (!glfwInit()) {
        glfwTerminate();
        return startupFailure("Failed to init GLFW");
    }

    setWindowHints(options);
    GLFWmonitor* monitor = options.fullScreen ? glfwGetPrimaryMonitor() : nullptr;
    GLFWwindow* window =
        glfwCreateWindow(options.width, options.height, options.title, monitor, nullptr);
    if (!window) {
        glfwTerminate();
        return startupFailure("Failed to create window");
    }

    glfwMakeContextCurrent(window);
    applySwapInterval(settings, glfwSwapInterval);
    glewExperimental = GL_TRUE;
    const GLenum glewStatus = glewInit();
    if (glewStatus != GLEW_OK) {
        glfwTerminate();
        return startupFailure(std::string("Failed to init GLEW: ") +
                              reinterpret_cast<const char*>(glewGetErrorString(glewStatus)));
    }
    // GLEW probes the extension string the pre-3.0 way, which a core context answers with
    // GL_INVALID_ENUM; clear it so that no later glGetError sees it.
    glGetError();

    if (glDebugMessageCallback) {
        glDebugMessageCallback(DebugMessageCallback, nullptr);
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    }

    if (!InitFramework()) {
        glfwTerminate();
        return startupFailure("Failed to init framework");
    }

    glfwSetKeyCallback(window, keyCallback);
    glfwSetCursorPosCallback(window, [](GLFWwindow* w, double, double) {
        if (Game* game = gameIn(w)) game->menu.cursorMoved(w);
    });
    // A click counts as the focus, as a key press does (app/input/window_pause.h).
    glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int button, int action, int) {
        gameOf(w).pause.inputReached(action);
        gameOf(w).menu.mouseButton(w, button, action);
    });
    glfwSetScrollCallback(window, [](GLFWwindow* w, double, double dy) {
        if (Game* game = gameIn(w)) game->menu.scrolled(w, dy);
    });
    glfwSetWindowFocusCallback(window, windowFocusCallback);
    glfwSetWindowIconifyCallback(window, windowIconifyCallback);
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    // Raw motion skips the desktop's pointer acceleration, so the aim does not bend.
    if (glfwRawMouseMotionSupported()) glfwSetInputMode(window, GLFW_RAW_MOUSE_MOTION, GLFW_TRUE);
    setFixedGlState();

    if (!startGame(window, settings)) {
        // The framework's objects would otherwise be deleted at process exit, without a context.
        ShutdownFramework();
        glfwTerminate();
        return nullptr;
    }
    gameOf(window).windowMode = WindowMode(options.width, options.height);
    // A window that opens behind another one gets no focus event until it is clicked: it starts
    // paused as if it had lost the focus. (No event is read before this, so none is missed.)
    windowFocusCallback(window, glfwGetWindowAttrib(window, GLFW_FOCUSED));
    return window;
}

void shutdownGameProcess(GLFWwindow* window) {
    const std::unique_ptr<Game> game = takeGame(window);
    if (game) shutdownGameScene(*game);
    // A screenshot or record still queued (the scene's last ones too) is written before the end.
    if (game) game->files.finish();
    ShutdownFramework();
    shutdownGamePhysics();
    glfwTerminate();
    if (game) shutdownGameCamera(*game);
}
