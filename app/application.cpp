#include "app/application.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <iostream>
#include <string>

#include "app/data_path.h"
#include "app/frame_clock.h"
#include "app/game.h"
#include "app/game_state.h"
#include "app/key_commands.h"
#include "app/settings.h"
#include "framework/console_wait.h"
#include "framework/debug_output.h"
#include "framework/framework.h"

namespace {

void glfwErrorCallback(int code, const char* description) {
    std::cout << "GLFW error " << code << ": " << description << std::endl;
}

int startupFailure(const std::string& reason) {
    std::cout << "ERROR: " << reason << std::endl;
    waitForKeyPress();
    return 1;
}

void setWindowHints(const Settings& settings) {
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_DEBUG_CONTEXT, GLFW_TRUE);
    glfwWindowHint(GLFW_REFRESH_RATE, settings.refresh_rate);  // full screen only
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    glfwWindowHint(GLFW_SAMPLES, 4);
}

void runFrameLoop(GLFWwindow* window) {
    while (!glfwWindowShouldClose(window)) {
        glDepthMask(GL_TRUE);  // a pass may have left depth writes off; the clear needs them
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glfwPollEvents();
        updateFrame(gameState.deltaTime);
        markFrameEnd(gameState);
        glfwSwapBuffers(window);
    }
}

}  // namespace

void setFixedGlState() {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glEnable(GL_STENCIL_TEST);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDepthFunc(GL_LEQUAL);
}

int runApplication() {
    std::string noData;
    if (!enterDataFolder(noData)) return startupFailure(noData);
    const Settings settings = loadSettings(settingsPath);

    glfwSetErrorCallback(glfwErrorCallback);
    if (!glfwInit()) {
        glfwTerminate();
        return startupFailure("Failed to init GLFW");
    }

    setWindowHints(settings);
    GLFWmonitor* monitor = settings.fullscreen ? glfwGetPrimaryMonitor() : nullptr;
    GLFWwindow* window =
        glfwCreateWindow(settings.width, settings.height, "Umbravault", monitor, nullptr);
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
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    setFixedGlState();

    if (!startGame(window, settings)) {
        // The framework's objects would otherwise be deleted at process exit, without a context.
        ShutdownFramework();
        glfwTerminate();
        waitForKeyPress();
        return 1;
    }

    gameState.frameTime = clockNow();
    gameState.deltaTime = 0.0;
    runFrameLoop(window);

    shutdownGameScene();
    ShutdownFramework();
    shutdownGamePhysics();
    glfwTerminate();
    shutdownGameCamera();
    return 0;
}
