// The program: the data folder, the settings, the game process and the frame loop.
#include "app/application.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <iostream>
#include <string>

#include "app/files/data_path.h"
#include "app/files/settings.h"
#include "app/frame_clock.h"
#include "app/game.h"
#include "app/game_process.h"
#include "app/input/window_pause.h"
#include "app/play/game_state.h"
#include "framework/console_wait.h"

void runFrameLoop(GLFWwindow* window) {
    gameState.frameTime = clockNow();
    gameState.deltaTime = 0.0;
    double frameSeconds = 0.0;
    while (!glfwWindowShouldClose(window)) {
        glDepthMask(GL_TRUE);  // a pass may have left depth writes off; the clear needs them
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        // Away from the window, the loop waits for its events instead of spinning (the menu keeps
        // the frames going, for the pad and the picture).
        if (windowPause.away()) {
            glfwWaitEventsTimeout(0.1);
        } else {
            glfwPollEvents();
        }
        updateFrame(frameSeconds);
        frameSeconds = markFrameEnd(gameState);
        glfwSwapBuffers(window);
        frameSwapped();
    }
}

void setFixedGlState() {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glEnable(GL_STENCIL_TEST);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDepthFunc(GL_LEQUAL);
}

int runApplication() {
    std::string noData;
    if (!enterDataFolder(noData)) {
        std::cout << "ERROR: " << noData << std::endl;
        waitForKeyPress();
        return 1;
    }
    const Settings settings = loadSettings(settingsPath);

    GLFWwindow* window = startGameProcess(settings, gameWindowOptions(settings));
    if (window == nullptr) {
        waitForKeyPress();
        return 1;
    }
    runFrameLoop(window);
    shutdownGameProcess();
    return 0;
}
