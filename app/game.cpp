#include "app/game.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <glm/gtc/matrix_transform.hpp>
#include <iostream>

#include "app/frame.h"
#include "app/frame_clock.h"
#include "app/frame_time_average.h"
#include "app/game_flow.h"
#include "app/game_scene.h"
#include "app/game_state.h"
#include "app/hud.h"
#include "app/settings.h"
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

namespace {

GameScene scene;
FrameTimeAverage frameTimes;  // for the culling panel

const glm::vec3 startupCameraPosition{0.0f, 6.0f, 20.0f};
constexpr float musicVolume = 0.3f;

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

    scene.hudShader->use();
    scene.hudShader->setUniform("projection",
                                glm::ortho(0.0f, static_cast<float>(settings.width), 0.0f,
                                           static_cast<float>(settings.height), -1.0f, 1.0f));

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
    simulateFrame(frameSeconds, input);
    updateRunClock(gameState, clockNow());
    frameTimes.add(frameSeconds);
    drawFrame();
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

void drawFrame() {
    const Camera& camera = player.drawnCamera;
    const float alpha = scene.simulation.alpha();
    scene.movingPlatforms->showBlendedPoses(alpha);
    drawGameScene(camera);

    torchParticles.drawParticles(camera, alpha);
    scene.movingPlatforms->showLatestPoses();
    textRenderer.useAtlas = scene.passes->switches.hudAtlas;

    HudInput hud;
    hud.width = scene.settings.width;
    hud.height = scene.settings.height;
    hud.cameraPosition = player.camera->getPosition();
    hud.jumpPower = player.camera->getJumpPower();
    hud.drawnMeshes = frustum.drawnCount;
    hud.culledMeshes = frustum.culledCount;
    hud.drawnLights = drawnLights;
    hud.culledLights = culledLights;
    hud.frameTime = frameTimes.average();
    drawHud(hud, gameState);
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
