// The running game's scene objects and the drawing each frame does with them: the scene passes,
// the scene target around them and its presentation into the window.
#include "app/render/game_scene.h"

#include <GLFW/glfw3.h>

#include "app/play/game_state.h"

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

glm::ivec2 GameScene::framebufferSize() const {
    glm::ivec2 size(0);
    if (window != nullptr) glfwGetFramebufferSize(window, &size.x, &size.y);
    return size;
}

void GameScene::applyTextureSwitch() {
    passes->applyTextureSwitch(level->sceneList, level->keyList);
}

void GameScene::draw(const Camera& camera, const FramePasses::PassDone& passDone) {
    passes->drawScene(camera, shaderList, level->sceneList, level->keyList, gameState.keyTaken,
                      passDone);
}

glm::ivec2 GameScene::beginTarget(const RenderLevel& at) {
    const glm::ivec2 windowSize = framebufferSize();
    beginTarget(at, windowSize);
    return windowSize;
}

void GameScene::beginTarget(const RenderLevel& at, glm::ivec2 windowSize) {
    target.prepare({scaledSide(windowSize.x, at.scale), scaledSide(windowSize.y, at.scale)},
                   at.samples);
    target.begin(windowSize);
}

RenderLevel GameScene::renderLevel() const {
    return resolution.level();
}

void GameScene::restartResolution(const DynamicResolution::Config& config) {
    resolutionConfig = config;
    resolution = DynamicResolution(config);
    costTimer.collect();  // costs measured at the old levels
}

PostPasses::Choice GameScene::postChoice(const RenderLevel& at) const {
    return PostPasses::choice(at.fxaa, passes->switches.post);
}

void GameScene::presentTarget() {
    presentTarget(resolution.level());
}

void GameScene::presentTarget(const RenderLevel& at) {
    presentTarget(at, framebufferSize());
}

void GameScene::presentTarget(const RenderLevel& at, glm::ivec2 windowSize) {
    post->present(target, windowSize, postChoice(at));
}
