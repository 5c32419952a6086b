// The game inside the window skeleton: its start-up after the fixed OpenGL state, its work in
// every frame, and its shut-down in three groups that the skeleton calls at fixed points between
// the framework shut-down and the end of GLFW. Everything runs on the main thread with the
// window's context current.
//
// Start-up order: physics world, start-up camera, player, frustum, music, the six programs, the
// shader list, the lights, the level models, the model lists, the torch particles, the text
// renderer, the scene target and its dynamic resolution, the run clock. The frame update, as its
// stages, is in app/frame_stages.h.
#pragma once

#include <string>
#include <vector>

#include "app/frame_stages.h"

struct GLFWwindow;
struct LevelIdentity;
struct Settings;

// The scene files the level is made of, below the working directory: their hash tells a ghost
// recorded on another level (app/play/ghost_file.h).
const std::vector<std::string>& levelSceneFiles();

// The level as its ghosts know it: the hash of its scene files, and the hash the same files had
// as FBX text before they were written in binary, so a ghost recorded then stays the level's.
LevelIdentity levelIdentity();

// Builds the game: physics world, cameras, player, programs, lights, models, particles, text.
// Returns false after printing its own "ERROR: " line when a step the game cannot do without
// fails; the caller then waits for a key press and exits with status 1. `window` stays alive
// until shutdownGameCamera has run.
bool startGame(GLFWwindow* window, const Settings& settings);

// Shut-down, called in this order by the skeleton:
// the scene objects, in the reverse order of their creation: the text renderer and the torch
// particles (both left empty), the model lists, the models, the shader list, the HUD program and
// the five process-wide scene programs (left null); with them every GL object of the game,
void shutdownGameScene();
// then, after the framework shut-down, the physics world,
void shutdownGamePhysics();
// then, after GLFW has terminated, the start-up camera.
void shutdownGameCamera();
