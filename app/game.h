// The game inside the window skeleton: its start-up after the fixed OpenGL state, its work in
// every frame, and its shut-down in three groups that the skeleton calls at fixed points between
// the framework shut-down and the end of GLFW. Everything runs on the main thread with the
// window's context current.
//
// Start-up order: physics world, start-up camera, player, frustum, music, the six programs, the
// shader list, the lights, the level models, the model lists, the torch particles, the text
// renderer, the HUD projection, the run clock. Frame order: physics step, player update (skipped
// once escaped), frustum, platform animation, the sound listener; then the drawing: per-frame
// uniforms, the scene passes (app/frame.h), the torch particles, the text overlay (app/hud.h).
#pragma once

#include <memory>
#include <vector>

#include "app/settings.h"
#include "framework/shader.h"
#include "physics/camera.h"
#include "scene/dynamic_model.h"
#include "scene/model.h"

struct GLFWwindow;
class KeyState;

// What the game start-up builds for the program entry and releases at shut-down. The scene list
// holds copies of dungeonMain, dungeonSide and movingPlatforms, the key list one copy of the key;
// copies share their meshes, so the platforms' animation shows through the scene list.
struct GameScene {
    GLFWwindow* window = nullptr;
    Settings settings;
    std::unique_ptr<PlayerCamera> startupCamera;
    std::shared_ptr<Shader> hudShader;
    std::vector<std::shared_ptr<Shader>> shaderList;  // texture program, cel program
    std::unique_ptr<StaticModel> dungeonMain;
    std::unique_ptr<StaticModel> dungeonSide;
    std::unique_ptr<StaticModel> key;
    std::unique_ptr<DynamicModel> movingPlatforms;
    std::vector<Model> sceneList;
    std::vector<Model> keyList;
};

// The running game's objects, for reading (tests, tools); empty before startGame.
const GameScene& gameScene();

// Builds the game: physics world, cameras, player, programs, lights, models, particles, text.
// Returns false after printing its own "ERROR: " line when a step the game cannot do without
// fails; the caller then waits for a key press and exits with status 1. `window` stays alive
// until shutdownGameCamera has run.
bool startGame(GLFWwindow* window, const Settings& settings);

// One frame of the game, between polling events and swapping buffers, with the keys and cursor
// of the game's window. `deltaTime` is the duration of the previous frame in seconds (0 in the
// first frame).
void updateFrame(float deltaTime);
// The same with the keys and cursor read from `input`: simulateFrame, then drawFrame.
void updateFrame(float deltaTime, const KeyState& input);
// The frame's simulation: physics step, player update (skipped once escaped), frustum, platform
// animation, sound listener at the active camera.
void simulateFrame(float deltaTime, const KeyState& input);
// The frame's drawing for the active camera: per-frame uniforms, the scene passes, the torch
// particles (which also advance by `deltaTime`), the text overlay.
void drawFrame(float deltaTime);

// Shut-down, called in this order by the skeleton:
// the scene objects (particles, model lists, models, shader list, HUD program),
void shutdownGameScene();
// then, after the framework shut-down, the physics world,
void shutdownGamePhysics();
// then, after GLFW has terminated, the start-up camera.
void shutdownGameCamera();
