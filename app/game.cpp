#include "app/game.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

// The game's start-up, frame and shut-down steps are added here as the subsystems land; until
// then the skeleton runs an empty frame (a cleared window).

bool startGame(GLFWwindow* window, const Settings& settings) {
    return true;
}

void updateFrame(float deltaTime) {}

void shutdownGameScene() {}

void shutdownGamePhysics() {}

void shutdownGameCamera() {}
