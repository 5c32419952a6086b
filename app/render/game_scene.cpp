// The running game's scene objects and the drawing each frame does with them: the scene passes,
// the scene target around them and its presentation into the window.
#include "app/render/game_scene.h"

#include <GLFW/glfw3.h>

#include "app/play/game_state.h"

namespace {

GameScene scene;

}  // namespace

const GameScene& gameScene() {
    return scene;
}

GameScene& mutableGameScene() {
    return scene;
}

DynamicResolution::Config resolutionConfig(const Settings& settings) {
    DynamicResolution::Config config;
    config.enabled = settings.dynamic_resolution;
    config.targetFps = settings.target_fps;
    config.maxScale = settings.render_scale;
    const int driverMax = SceneTarget::maxSamples();
    const int samples = antialiasingSamples(settings.antialiasing);
    config.maxSamples = samples > driverMax ? (driverMax > 1 ? driverMax : 0) : samples;
    config.samplesOffered = SceneTarget::samplesOffered();
    // The smoothing rung only where the player asked for it: measured against the full picture it
    // softened texture detail more than it smoothed edges, and cost what a smaller scale saves
    // (docs/resolution.md), so a machine that gives up samples goes straight to the scale.
    config.fxaa = settings.antialiasing == Antialiasing::fxaa;
    return config;
}

glm::ivec2 gameFramebufferSize() {
    glm::ivec2 size(0);
    if (scene.window != nullptr) glfwGetFramebufferSize(scene.window, &size.x, &size.y);
    return size;
}

FramePasses& gamePasses() {
    return *scene.passes;
}

void applyGameTextureSwitch() {
    scene.passes->applyTextureSwitch(scene.sceneList, scene.keyList);
}

void drawGameScene(const Camera& camera, const FramePasses::PassDone& passDone) {
    scene.passes->drawScene(camera, scene.shaderList, scene.sceneList, scene.keyList,
                            gameState.keyTaken, passDone);
}

glm::ivec2 beginSceneTarget(const RenderLevel& level) {
    const glm::ivec2 window = gameFramebufferSize();
    beginSceneTarget(level, window);
    return window;
}

void beginSceneTarget(const RenderLevel& level, glm::ivec2 window) {
    scene.target.prepare({scaledSide(window.x, level.scale), scaledSide(window.y, level.scale)},
                         level.samples);
    scene.target.begin(window);
}

RenderLevel gameRenderLevel() {
    return scene.resolution.level();
}

DynamicResolution::Config gameResolutionConfig() {
    return scene.resolutionConfig;
}

void restartGameResolution(const DynamicResolution::Config& config) {
    scene.resolutionConfig = config;
    scene.resolution = DynamicResolution(config);
    scene.costTimer.collect();  // costs measured at the old levels
}

PostPasses::Choice postChoice(const RenderLevel& level) {
    return PostPasses::choice(level.fxaa, scene.passes->switches.post);
}

void presentSceneTarget() {
    presentSceneTarget(scene.resolution.level());
}

void presentSceneTarget(const RenderLevel& level) {
    presentSceneTarget(level, gameFramebufferSize());
}

void presentSceneTarget(const RenderLevel& level, glm::ivec2 window) {
    scene.post->present(scene.target, window, postChoice(level));
}
