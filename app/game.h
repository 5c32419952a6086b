// The game inside the window skeleton: its start-up after the fixed OpenGL state, its work in
// every frame, and its shut-down in three groups that the skeleton calls at fixed points between
// the framework shut-down and the end of GLFW. Everything runs on the main thread with the
// window's context current.
//
// Start-up order: physics world, start-up camera, player, frustum, music, the six programs, the
// shader list, the lights, the level models, the model lists, the torch particles, the text
// renderer, the HUD projection, the run clock. Frame order: mouse look; the fixed steps (physics
// step, player step, platform animation); frustum, the flames' steps, the sound listener; then
// the drawing: per-frame uniforms, the scene passes (app/frame.h), the torch particles, the text
// overlay (app/hud.h).
#pragma once

#include <memory>
#include <vector>

#include "app/fixed_step.h"
#include "app/frame.h"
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
    std::unique_ptr<FramePasses> passes;              // the scene passes and their switches
    std::unique_ptr<StaticModel> dungeonMain;
    std::unique_ptr<StaticModel> dungeonSide;
    std::unique_ptr<StaticModel> key;
    std::unique_ptr<DynamicModel> movingPlatforms;
    std::vector<Model> sceneList;
    std::vector<Model> keyList;
    FixedStep simulation{1.0 / 60.0, 60};
    bool cursorUnread = false;  // the cursor went unread (end screen) since the last mouse look
};

// The running game's objects, for reading (tests, tools); empty before startGame.
const GameScene& gameScene();

// Builds the game: physics world, cameras, player, programs, lights, models, particles, text.
// Returns false after printing its own "ERROR: " line when a step the game cannot do without
// fails; the caller then waits for a key press and exits with status 1. `window` stays alive
// until shutdownGameCamera has run.
bool startGame(GLFWwindow* window, const Settings& settings);

// One frame of the game, between polling events and swapping buffers, with the keys and cursor
// of the game's window. `frameSeconds` is the measured duration of the previous frame (0 in the
// first frame); it feeds the fixed-step simulation.
void updateFrame(double frameSeconds);
// The same with the keys and cursor read from `input`: simulateFrame, the run clock and the
// frame-time average, then drawFrame.
void updateFrame(double frameSeconds, const KeyState& input);
// The frame's simulation. Once a frame: mouse look with the whole cursor movement (not once
// escaped). Then as many fixed steps of `stepLength` as the frame's time holds (at most
// `maxStepsPerFrame`): physics step, player step (held keys; skipped once escaped), platform
// animation. Then once a frame: the camera at the eye, the frustum, the flames' frustum test
// and their steps, the sound listener at the active camera.
void simulateFrame(double frameSeconds, const KeyState& input);
// The frame's drawing for the active camera, from the latest state: per-frame uniforms, the
// scene passes, the torch particles, the text overlay.
void drawFrame();
// The scene passes of the running game (level, lights, key) seen from `camera`: the part of
// drawFrame before the particles. The frame harness also draws them from cameras of its own.
void drawGameScene(const Camera& camera, const FramePasses::PassDone& passDone = {});

// The running game's scene passes (their switches), for the frame harness and tests; only
// after startGame.
FramePasses& gamePasses();
// Applies the texture switch of the game's passes to the level now instead of in the next frame.
void applyGameTextureSwitch();

// The simulation's fixed step (the physics world's step, 1/60 s) and the cap of steps in one
// frame: at most one second of game time per frame, so a stalled frame slows the game down.
inline constexpr int maxStepsPerFrame = 60;
// The fixed-step clock of the running game (its accumulator), for tests.
FixedStep& simulationClock();

// Shut-down, called in this order by the skeleton:
// the scene objects, in the reverse order of their creation: the text renderer and the torch
// particles (both left empty), the model lists, the models, the shader list, the HUD program and
// the five process-wide scene programs (left null); with them every GL object of the game,
void shutdownGameScene();
// then, after the framework shut-down, the physics world,
void shutdownGamePhysics();
// then, after GLFW has terminated, the start-up camera.
void shutdownGameCamera();
