// The running game's scene objects (app/game.h builds and releases them; the game owns them) and
// the drawing each frame does with them, for the frame's stages, the menu, the frame harness and
// tests that read them or draw the game's scene from cameras of their own.
#pragma once

#include <memory>
#include <vector>

#include "app/files/screenshot.h"
#include "app/files/settings.h"
#include "app/play/goal_hint.h"
#include "app/render/dynamic_resolution.h"
#include "app/render/frame_cost_timer.h"
#include "app/render/frame_passes.h"
#include "app/render/game_level.h"
#include "app/render/ghost_figure.h"
#include "app/render/post_passes.h"
#include "app/render/scene_target.h"
#include "physics/camera.h"
#include "scene/dynamic_model.h"
#include "scene/model.h"

struct GLFWwindow;

// What the game start-up builds for the program entry and releases at shut-down, and the level
// being played, which a change of level replaces whole.
struct GameScene {
    GLFWwindow* window = nullptr;
    Settings settings;
    std::unique_ptr<PlayerCamera> startupCamera;
    std::shared_ptr<Shader> hudShader;
    std::vector<std::shared_ptr<Shader>> shaderList;  // texture program, cel program
    std::unique_ptr<FramePasses> passes;              // the scene passes and their switches
    std::unique_ptr<GhostFigure> ghostFigure;         // the best run's ghost
    std::unique_ptr<GameLevel> level;                 // the level played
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

    // The window's framebuffer size in pixels (0 x 0 minimised or before startGame).
    glm::ivec2 framebufferSize() const;

    // The scene passes (level, lights, key) seen from `camera`: the part of the draw stage
    // before the particles. The frame harness also draws them from cameras of its own.
    void draw(const Camera& camera, const FramePasses::PassDone& passDone = {});

    // The scene target at `at` for the window's current framebuffer size, bound for drawing
    // and cleared (app/render/scene_target.h); returns the window's framebuffer size. The frame
    // harness and the picture tests draw the scene between this and presentTarget.
    glm::ivec2 beginTarget(const RenderLevel& at);
    // The same for a window framebuffer of `window`.
    void beginTarget(const RenderLevel& at, glm::ivec2 window);
    // The scene target's picture into the window's framebuffer, which is left bound, with the
    // edge smoothing and sharpening the dynamic resolution's level (or `at`) and the switches
    // ask for.
    void presentTarget();
    void presentTarget(const RenderLevel& at);
    // The same into a window framebuffer of `window`.
    void presentTarget(const RenderLevel& at, glm::ivec2 window);
    // What the presentation of a frame drawn at `at` does beyond the copy, as the switches
    // allow.
    PostPasses::Choice postChoice(const RenderLevel& at) const;
    // The level the dynamic resolution draws at now.
    RenderLevel renderLevel() const;
    // A new dynamic resolution in place of the one the game started with (from the graphics
    // settings and the driver): the menu's graphics page, and the frame harness, which fixes
    // levels and switches the controller on.
    void restartResolution(const DynamicResolution::Config& config);
    // Applies the texture switch of the passes to the level now instead of in the next frame.
    void applyTextureSwitch();
};

// The dynamic resolution the graphics settings ask for on this driver (its sample counts, and
// antialiasing beyond the largest of them capped to it): the start-up's and the menu's.
DynamicResolution::Config resolutionConfig(const Settings& settings);
