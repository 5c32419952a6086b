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
    Game& game = gameOf(window);
    gameState.frameTime = game.clock.now();
    gameState.deltaTime = 0.0;
    double frameSeconds = 0.0;
    while (!glfwWindowShouldClose(window)) {
        // Away from the window, the loop waits for its events instead of spinning (the menu keeps
        // the frames going, for the pad and the picture); the wait belongs to no frame, so it is
        // neither simulated nor counted on the run clock.
        if (game.pause.away()) {
            glfwWaitEventsTimeout(pausedWaitSeconds);
            game.clock.skipIdleTime(gameState);
        } else {
            glfwPollEvents();
        }
        updateFrame(game, frameSeconds);
        frameSeconds = game.clock.markFrameEnd(gameState);
        glfwSwapBuffers(window);
    }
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
    shutdownGameProcess(window);
    return 0;
}
