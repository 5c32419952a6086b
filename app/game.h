// The game inside the window skeleton: its start-up after the fixed OpenGL state, its work in
// every frame, and its shut-down in three groups that the skeleton calls at fixed points between
// the framework shut-down and the end of GLFW. Everything runs on the main thread with the
// window's context current.
#pragma once

#include "app/settings.h"

struct GLFWwindow;

// Builds the game: physics world, cameras, player, programs, lights, models, particles, text.
// Returns false after printing its own "ERROR: " line when a step the game cannot do without
// fails; the caller then waits for a key press and exits with status 1. `window` and `settings`
// stay alive until shutdownGameCamera has run.
bool startGame(GLFWwindow* window, const Settings& settings);

// One frame of the game, between polling events and swapping buffers. `deltaTime` is the
// duration of the previous frame in seconds (0 in the first frame).
void updateFrame(float deltaTime);

// Shut-down, called in this order by the skeleton:
// the scene objects (particles, model lists, models, shader list, HUD program),
void shutdownGameScene();
// then, after the framework shut-down, the physics world,
void shutdownGamePhysics();
// then, after GLFW has terminated, the start-up camera.
void shutdownGameCamera();
