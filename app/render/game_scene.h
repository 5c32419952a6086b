// The running game's scene objects (app/game.h builds and releases them) and the drawing each
// frame does with them, for the frame's stages, the menu, the frame harness and tests that read
// them or draw the game's scene from cameras of their own.
#pragma once

#include <memory>
#include <vector>

#include "app/files/screenshot.h"
#include "app/files/settings.h"
#include "app/play/goal_hint.h"
#include "app/render/dynamic_resolution.h"
#include "app/render/frame_cost_timer.h"
#include "app/render/frame_passes.h"
#include "app/render/ghost_figure.h"
#include "app/render/post_passes.h"
#include "app/render/scene_target.h"
#include "physics/camera.h"
#include "scene/dynamic_model.h"
#include "scene/model.h"

struct GLFWwindow;

// What the game start-up builds for the program entry and releases at shut-down. The scene list
// refers to dungeonMain, dungeonSide and movingPlatforms, the key list to the key, so the
// platforms' animation shows through the scene list.
struct GameScene {
    GLFWwindow* window = nullptr;
    Settings settings;
    std::unique_ptr<PlayerCamera> startupCamera;
    std::shared_ptr<Shader> hudShader;
    std::vector<std::shared_ptr<Shader>> shaderList;  // texture program, cel program
    std::unique_ptr<FramePasses> passes;              // the scene passes and their switches
    std::unique_ptr<GhostFigure> ghostFigure;         // the best run's ghost
    std::unique_ptr<StaticModel> dungeonMain;
    std::unique_ptr<StaticModel> dungeonSide;
    std::unique_ptr<StaticModel> key;
    std::unique_ptr<DynamicModel> movingPlatforms;
    ModelList sceneList;
    ModelList keyList;
    // Where the scene passes and the flames draw, at the size and samples the dynamic
    // resolution chooses from what the frames cost.
    SceneTarget target;
    // From the scene target to the window: edge smoothing and the sharpening upscale.
    std::unique_ptr<PostPasses> post;
    // The HUD projection was last set for `hudSize`; the dynamic resolution measures frames at
    // `resolutionSize`.
    glm::ivec2 hudSize{0, 0};
    glm::ivec2 resolutionSize{0, 0};
    DynamicResolution::Config resolutionConfig;
    DynamicResolution resolution{resolutionConfig};
    FrameCostTimer costTimer;
    Screenshots screenshots;  // F12's copies of the window on their way to the file worker
    GoalHint goalHint;        // the goal line of the level's first run
};

// The dynamic resolution the graphics settings ask for on this driver (its sample counts, and
// antialiasing beyond the largest of them capped to it): the start-up's and the menu's.
DynamicResolution::Config resolutionConfig(const Settings& settings);
// The game window's framebuffer size in pixels (0 x 0 minimised or before startGame).
glm::ivec2 gameFramebufferSize();

// The running game's objects, for reading (tests, tools); empty before startGame.
const GameScene& gameScene();
// The same for the frame's stages (app/frame_stages.cpp), which change them.
GameScene& mutableGameScene();

// The scene passes of the running game (level, lights, key) seen from `camera`: the part of
// the draw stage before the particles. The frame harness also draws them from cameras of its own.
void drawGameScene(const Camera& camera, const FramePasses::PassDone& passDone = {});

// The game's scene target at `level` for the window's current framebuffer size, bound for
// drawing and cleared (app/render/scene_target.h); returns the window's framebuffer size. The frame
// harness and the picture tests draw the scene between this and presentSceneTarget.
glm::ivec2 beginSceneTarget(const RenderLevel& level);
// The same for a window framebuffer of `window`.
void beginSceneTarget(const RenderLevel& level, glm::ivec2 window);
// The scene target's picture into the window's framebuffer, which is left bound, with the edge
// smoothing and sharpening the game's level (or `level`) and switches ask for.
void presentSceneTarget();
void presentSceneTarget(const RenderLevel& level);
// The same into a window framebuffer of `window`.
void presentSceneTarget(const RenderLevel& level, glm::ivec2 window);
// What the presentation of a frame drawn at `level` does beyond the copy, as the switches allow.
PostPasses::Choice postChoice(const RenderLevel& level);
// The level the game's dynamic resolution draws at now.
RenderLevel gameRenderLevel();
// The dynamic resolution the game started with (from the graphics settings and the driver), and
// a new one in its place (the frame harness fixes levels and switches the controller on).
DynamicResolution::Config gameResolutionConfig();
void restartGameResolution(const DynamicResolution::Config& config);

// The running game's scene passes (their switches), for the frame harness and tests; only
// after startGame.
FramePasses& gamePasses();
// Applies the texture switch of the game's passes to the level now instead of in the next frame.
void applyGameTextureSwitch();
