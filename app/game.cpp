// The game's start-up, its frame update and its shut-down.
#include "app/game.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <glm/gtc/matrix_transform.hpp>
#include <iostream>
#include <optional>
#include <string>

#include "app/files/screenshot.h"
#include "app/files/settings.h"
#include "app/frame_clock.h"
#include "app/frame_time_average.h"
#include "app/game_scene.h"
#include "app/input/gamepad.h"
#include "app/input/key_commands.h"
#include "app/input/window_pause.h"
#include "app/play/game_flow.h"
#include "app/play/game_state.h"
#include "app/play/hud.h"
#include "app/play/records.h"
#include "app/render/frame_passes.h"
#include "lighting/frustum.h"
#include "lighting/point_light.h"
#include "overlay/text_renderer.h"
#include "overlay/torch_particles.h"
#include "physics/key_state.h"
#include "physics/physics_world.h"
#include "physics/player.h"
#include "shadows/light_pass.h"
#include "shadows/shadow_programs.h"
#include "sound/sound_engine.h"
#include "sound/sound_volumes.h"

namespace {

GameScene scene;
FrameTimeAverage frameTimes;  // for the culling panel

const glm::vec3 startupCameraPosition{0.0f, 6.0f, 20.0f};
constexpr float musicVolume = 0.3f;

// The scene target and its dynamic resolution, from the graphics settings and what the driver
// offers: antialiasing beyond the driver's largest sample count is capped with a line.
void startSceneTarget(const Settings& settings) {
    int samples = settings.antialiasing > 1 ? settings.antialiasing : 0;
    const int driverMax = SceneTarget::maxSamples();
    if (samples > driverMax) {
        const int capped = driverMax > 1 ? driverMax : 0;
        std::cout << "ERROR: [graphics] antialiasing = " << samples
                  << " is more than the graphics driver offers (" << driverMax << "). Using "
                  << capped << " instead." << std::endl;
        samples = capped;
    }
    DynamicResolution::Config config;
    config.enabled = settings.dynamic_resolution;
    config.targetFps = settings.target_fps;
    config.maxScale = settings.render_scale;
    config.maxSamples = samples;
    config.samplesOffered = SceneTarget::samplesOffered();
    config.fxaa = settings.antialiasing != 0;
    scene.resolutionConfig = config;
    scene.post = std::make_unique<PostPasses>();
    scene.resolution = DynamicResolution(config);
    // A software rasteriser (Mesa's llvmpipe, softpipe) rasterises when the frame is flushed,
    // after a timer query has ended, so its queries time the recording of the commands only;
    // there the CPU clock up to the end of the swap is the drawing's cost.
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string name = renderer != nullptr ? renderer : "";
    const bool software =
        name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos;
    scene.costTimer = FrameCostTimer(!software);
}

Gamepad gamepad;
bool padPresent = false;

// The pad's frame, with one line when a pad comes or goes. While paused the pad counts as
// absent, so a button let go away from the game does nothing.
PadFrame readGamepad(double frameSeconds, bool paused) {
    GLFWgamepadstate state{};
    const std::optional<std::string> name = readGlfwGamepad(state);
    if (name.has_value() != padPresent) {
        padPresent = name.has_value();
        std::cout << (padPresent ? "Gamepad connected: " + *name : "Gamepad disconnected")
                  << std::endl;
    }
    return gamepad.read(name && !paused ? &state : nullptr, frameSeconds);
}

// Leaving the window frees the cursor; coming back captures it and looks on from a fresh sample.
void followPause(const PauseFrame& pause) {
    if (pause.pausing) glfwSetInputMode(scene.window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
    if (pause.resuming) {
        glfwSetInputMode(scene.window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
        player.camera->dropCursorSample();
    }
}

glm::ivec2 framebufferSize() {
    glm::ivec2 size(0);
    glfwGetFramebufferSize(scene.window, &size.x, &size.y);
    return size;
}

// The active camera's aspect ratio follows the framebuffer, so a resized window is not stretched.
void fitCameraToFramebuffer(glm::ivec2 size) {
    if (size.x <= 0 || size.y <= 0) return;
    Camera& camera = *player.camera;
    const float aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
    if (camera.aspect == aspect) return;
    camera.aspect = aspect;
    camera.projection = cameraProjection(camera.fov, aspect, camera.nearPlane, camera.farPlane);
}

// The scene target at `level` for a window framebuffer of `window`, bound and cleared.
void beginTarget(const RenderLevel& level, glm::ivec2 window) {
    scene.target.prepare({scaledSide(window.x, level.scale), scaledSide(window.y, level.scale)},
                         level.samples);
    scene.target.begin(window);
}

// What the presentation of a frame drawn at `level` does beyond the copy, as the switches allow.
PostPasses::Choice postChoice(const RenderLevel& level) {
    const RenderSwitches& switches = scene.passes->switches;
    return {level.fxaa && switches.fxaa, switches.sharpenUpscale};
}

// The HUD's projection covers the window; set again only when the window's size changed.
void fitHudToWindow(glm::ivec2 window) {
    if (window == scene.hudSize) return;
    scene.hudSize = window;
    scene.hudShader->use();
    scene.hudShader->setUniform("projection",
                                glm::ortho(0.0f, static_cast<float>(window.x), 0.0f,
                                           static_cast<float>(window.y), -1.0f, 1.0f));
}

}  // namespace

const GameScene& gameScene() {
    return scene;
}

bool startGame(GLFWwindow* window, const Settings& settings) {
    scene.window = window;
    scene.settings = settings;

    if (!physicsWorld.initPhysics()) {
        std::cout << "ERROR: " << physicsWorld.errorMessage << std::endl;
        return false;
    }

    scene.startupCamera = std::make_unique<PlayerCamera>(
        settings.near, settings.far, startupCameraPosition, settings.fov,
        static_cast<float>(settings.width) / static_cast<float>(settings.height),
        settings.sensitivity / 1000.0f);
    scene.startupCamera->invertY = settings.invert_y;
    bestTimePath = recordsPath();
    gameState.bestTime = readBestTime(bestTimePath);
    playerVolumes = {settings.master_volume, settings.music_volume, settings.effects_volume, false};
    applySoundVolumes(playerVolumes);
    createPlayer(physicsWorld, *scene.startupCamera);
    frustum = Frustum(*scene.startupCamera);

    musicSoundEngine.play2D("assets/audio/Music.mp3", true);
    musicSoundEngine.setSoundVolume(musicVolume);

    textureShader = std::make_shared<Shader>("texture.vert", "texture.frag");
    celShader = std::make_shared<Shader>("cel.vert", "cel.frag");
    ambientShader = std::make_shared<Shader>("ambient.vert", "ambient.frag");
    shadowVolumeShader = std::make_shared<ExtendedShader>(
        "shadow_volume.vert", "shadow_volume.geom", "shadow_volume.frag");
    particleShader = std::make_shared<Shader>("particle.vert", "particle.frag");
    scene.hudShader = std::make_shared<Shader>("HUD.vert", "HUD.frag");

    scene.shaderList = {textureShader, celShader};
    scene.passes = std::make_unique<FramePasses>();

    loadLights("scenes/dungeon/lights.fbx");

    const glm::vec3 origin(0.0f);
    scene.dungeonMain = std::make_unique<StaticModel>("scenes/dungeon/dungeonMain.fbx", origin,
                                                      scene.shaderList, physicsWorld, frustum);
    scene.dungeonSide = std::make_unique<StaticModel>("scenes/dungeon/dungeonSide.fbx", origin,
                                                      scene.shaderList, physicsWorld, frustum);
    scene.key = std::make_unique<StaticModel>("items/key.fbx", origin, scene.shaderList,
                                              physicsWorld, frustum);
    scene.movingPlatforms = std::make_unique<DynamicModel>("scenes/dungeon/movingPlatforms.fbx",
                                                           origin, scene.shaderList, physicsWorld,
                                                           *player.obstacleContext, frustum);

    scene.sceneList =
        std::vector<Model>{*scene.dungeonMain, *scene.dungeonSide, *scene.movingPlatforms};
    scene.keyList = std::vector<Model>{*scene.key};

    torchParticles = TorchParticles(particleShader, lightSet.directionalLights,
                                    lightSet.shadowLights, lightSet.glowLights, frustum);
    textRenderer = TextRenderer(scene.hudShader);

    startSceneTarget(settings);

    scene.simulation = FixedStep(simulationStepLength, maxStepsPerFrame);
    // Half a step in: frames as long as a step, give or take the display clock's jitter, then
    // take one step each instead of 0 and 2 by turns, as they would at a whole step's boundary.
    scene.simulation.accumulator = simulationStepLength / 2.0;
    scene.cursorUnread = false;
    gameState.startTime = clockNow();
    gameState.minutes = 0;
    gameState.seconds = 0;
    return true;
}

FramePasses& gamePasses() {
    return *scene.passes;
}

void applyGameTextureSwitch() {
    scene.passes->applyTextureSwitch(scene.sceneList, scene.keyList);
}

FixedStep& simulationClock() {
    return scene.simulation;
}

void updateFrame(double frameSeconds) {
    updateFrame(frameSeconds, GlfwKeyState(scene.window));
}

void updateFrame(double frameSeconds, const KeyState& input) {
    // Away from the window nothing steps and the run timer stands; the frame coming back drops
    // the time away instead of catching up.
    const PauseFrame pause = windowPause.beginFrame(input);
    followPause(pause);
    const PadFrame pad = readGamepad(frameSeconds, pause.paused);
    for (int key : pad.releasedKeys) keyCallback(scene.window, key, 0, GLFW_RELEASE, 0);
    const UnpausedKeys unpaused(input, windowPause);
    const PadKeys keys(unpaused, pad);
    if (pause.paused || pause.resuming) gameState.startTime += frameSeconds;
    scene.framebuffer = framebufferSize();
    fitCameraToFramebuffer(scene.framebuffer);
    if (!pause.paused) simulateFrame(pause.resuming ? 0.0 : frameSeconds, keys);
    updateRunClock(gameState, clockNow());
    frameTimes.add(frameSeconds);
    for (const FrameCostTimer::Cost& cost : scene.costTimer.collect()) {
        scene.resolution.addFrame(cost.level, cost.seconds, frameSeconds);
    }
    drawFrame();
    if (gameState.screenshotRequested) {
        gameState.screenshotRequested = false;
        saveScreenshot(scene.framebuffer.x, scene.framebuffer.y);
    }
}

void frameSwapped() {
    scene.costTimer.swapped();
}

void simulateFrame(double frameSeconds, const KeyState& input) {
    const int steps = scene.simulation.take(frameSeconds);
    const auto step = static_cast<float>(scene.simulation.stepLength);
    const bool playing = !gameState.escaped;

    if (playing) {
        // Behind the end screen nobody read the cursor: a new run looks on from a fresh sample.
        if (scene.cursorUnread) player.camera->dropCursorSample();
        const glm::ivec2 cursor = input.cursorPosition();
        turnPlayerView(cursor.x, cursor.y);
    }
    scene.cursorUnread = !playing;

    for (int i = 0; i < steps; ++i) {
        physicsWorld.stepPhysics(step);
        if (playing) stepPlayer(input, step);
        scene.movingPlatforms->animate(step);
        recordEyeStep();
    }
    // The turned view shows even in a frame too short for a step.
    if (playing) placeCameraAtEye();

    // The picture's frustum: the eye between the last two steps, the view turned as it is now.
    frustum.update(placeDrawnCamera(scene.simulation.alpha()));
    Camera& camera = *player.camera;
    torchParticles.cull();
    for (int i = 0; i < steps; ++i) torchParticles.update(step, camera.getPosition());

    torchSoundEngine.setListenerPosition(camera.getPosition(), listenerDirection(camera.getView()),
                                         glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
}

void drawGameScene(const Camera& camera, const FramePasses::PassDone& passDone) {
    scene.passes->drawScene(camera, scene.shaderList, scene.sceneList, scene.keyList,
                            gameState.keyTaken, passDone);
}

glm::ivec2 beginSceneTarget(const RenderLevel& level) {
    const glm::ivec2 window = framebufferSize();
    beginTarget(level, window);
    return window;
}

RenderLevel gameRenderLevel() {
    return scene.resolution.level();
}

DynamicResolution::Config gameResolutionConfig() {
    return scene.resolutionConfig;
}

void restartGameResolution(const DynamicResolution::Config& config) {
    scene.resolution = DynamicResolution(config);
    scene.costTimer.collect();  // costs measured at the old levels
}

void presentSceneTarget() {
    presentSceneTarget(scene.resolution.level());
}

void presentSceneTarget(const RenderLevel& level) {
    scene.post->present(scene.target, framebufferSize(), postChoice(level));
}

void drawFrame() {
    // A minimised window has no pixels to draw.
    const glm::ivec2 window = scene.framebuffer;
    if (window.x <= 0 || window.y <= 0) return;

    const RenderLevel level = scene.resolution.level();
    scene.costTimer.begin(level);
    beginTarget(level, window);
    const Camera& camera = player.drawnCamera;
    const float alpha = scene.simulation.alpha();
    scene.movingPlatforms->showBlendedPoses(alpha);
    drawGameScene(camera);
    torchParticles.drawParticles(camera, alpha);
    scene.movingPlatforms->showLatestPoses();
    const PostPasses::Choice post = postChoice(level);
    scene.post->present(scene.target, window, post);

    textRenderer.useAtlas = scene.passes->switches.hudAtlas;
    fitHudToWindow(window);
    HudInput hud;
    hud.width = window.x;
    hud.height = window.y;
    hud.paused = windowPause.paused();
    if (gameState.showCullingInfo) {
        const glm::ivec2 drawn = scene.target.drawnSize(window);
        hud.renderLevel = renderLevelText(drawn.x, drawn.y, scene.target.samples(),
                                          float(drawn.x) / float(window.x), post.fxaa);
    }
    hud.cameraPosition = player.camera->getPosition();
    hud.jumpPower = player.camera->getJumpPower();
    hud.drawnMeshes = frustum.drawnCount;
    hud.culledMeshes = frustum.culledCount;
    hud.drawnLights = drawnLights;
    hud.culledLights = culledLights;
    hud.frameTime = frameTimes.average();
    drawHud(hud, gameState);
    scene.costTimer.end();
}

void shutdownGameScene() {
    // Every GL object the start-up made goes here, newest first, while the context is current.
    // The process-wide objects are left empty, so none of them makes a GL call at process exit.
    textRenderer = TextRenderer();
    torchParticles = TorchParticles();
    scene.keyList.clear();
    scene.sceneList.clear();
    scene.movingPlatforms.reset();
    scene.key.reset();
    scene.dungeonSide.reset();
    scene.dungeonMain.reset();
    scene.shaderList.clear();
    scene.hudShader.reset();
    // The passes keep the compressed texture levels while the textures are plain.
    scene.passes.reset();
    scene.hudSize = {0, 0};
    scene.costTimer = FrameCostTimer();
    scene.target.release();
    scene.post.reset();
    particleShader.reset();
    shadowVolumeShader.reset();
    ambientShader.reset();
    celShader.reset();
    textureShader.reset();
}

void shutdownGamePhysics() {
    physicsWorld.releasePhysics();
}

void shutdownGameCamera() {
    scene.startupCamera.reset();
}
