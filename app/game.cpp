// The game's start-up and shut-down; the scene objects they build are in app/render/game_scene.h.
#include "app/game.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/files/file_jobs.h"
#include "app/files/replace_file.h"
#include "app/files/screenshot.h"
#include "app/files/settings.h"
#include "app/frame_clock.h"
#include "app/menu/game_menu.h"
#include "app/menu/menu_drawing.h"
#include "app/play/game_flow.h"
#include "app/play/game_state.h"
#include "app/play/ghost_file.h"
#include "app/play/ghost_race.h"
#include "app/play/records.h"
#include "app/render/frame_passes.h"
#include "app/render/game_scene.h"
#include "lighting/frustum.h"
#include "lighting/point_light.h"
#include "overlay/text_renderer.h"
#include "overlay/torch_particles.h"
#include "physics/physics_world.h"
#include "physics/player.h"
#include "shadows/shadow_programs.h"
#include "sound/sound_engine.h"
#include "sound/sound_volumes.h"

namespace {

const glm::vec3 startupCameraPosition{0.0f, 6.0f, 20.0f};
constexpr float musicVolume = 0.3f;

// The scene target and its dynamic resolution, from the graphics settings and what the driver
// offers: antialiasing beyond the driver's largest sample count is capped with a line.
void startSceneTarget(GameScene& scene, const Settings& settings) {
    const DynamicResolution::Config config = resolutionConfig(settings);
    const int samples = antialiasingSamples(settings.antialiasing);
    if (samples > config.maxSamples) {
        std::cout << "ERROR: [graphics] antialiasing = " << samples
                  << " is more than the graphics driver offers (" << SceneTarget::maxSamples()
                  << "). Using " << config.maxSamples << " instead." << std::endl;
    }
    scene.resolutionConfig = config;
    scene.post = std::make_unique<PostPasses>();
    scene.resolution = DynamicResolution(config);
    // A software rasteriser (Mesa's llvmpipe, softpipe) rasterises when the frame is flushed,
    // after a timer query has ended, so its queries time the recording of the commands only;
    // there the CPU clock up to the finished drawing is its cost.
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string name = renderer != nullptr ? renderer : "";
    const bool software =
        name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos;
    scene.costTimer = FrameCostTimer(!software);
}

// A game killed between writing a file and renaming it into place left the temporary file
// beside it: the file worker removes those no running game is writing before it writes anything
// itself (app/files/replace_file.h says how it knows).
void removeLeftoverFiles() {
    fileJobs.post([records = recordsPath(), ghost = ghostPath(), settings = userSettingsPath()] {
        for (const std::string& path : {records, ghost, settings}) {
            if (!path.empty()) removeStaleStagedFilesOf(path);
        }
        removeStaleScreenshotFiles();
    });
}

// The best time and the best run's ghost from the player's files, and the first run's race.
void startRace(Race& race, const Settings& settings) {
    race.bestTimePath = recordsPath();
    gameState.bestTime = readBestTime(race.bestTimePath);
    race.bestRunGhostPath = ghostPath();
    const LevelIdentity level = levelIdentity();
    race.levelHash = level.hash;
    std::optional<GhostRun> best =
        readGhost(race.bestRunGhostPath, level, simulationStepLength, gameState.bestTime);
    race.ghost.setBest(best ? std::make_shared<const GhostRun>(std::move(*best)) : nullptr);
    race.ghost.startRun();
    gameState.showGhost = settings.ghost;
}

}  // namespace

Game& gameOf(GLFWwindow* window) {
    return *static_cast<Game*>(glfwGetWindowUserPointer(window));
}

Game* gameIn(GLFWwindow* window) {
    return window != nullptr ? static_cast<Game*>(glfwGetWindowUserPointer(window)) : nullptr;
}

void windowFocusCallback(GLFWwindow* window, int focused) {
    gameOf(window).pause.focused = focused == GLFW_TRUE;
}

void windowIconifyCallback(GLFWwindow* window, int iconified) {
    gameOf(window).pause.iconified = iconified == GLFW_TRUE;
}

const std::vector<std::string>& levelSceneFiles() {
    static const std::vector<std::string> files = {
        "assets/scenes/dungeon/dungeonMain.fbx", "assets/scenes/dungeon/dungeonSide.fbx",
        "assets/scenes/dungeon/movingPlatforms.fbx", "assets/scenes/dungeon/lights.fbx",
        "assets/items/key.fbx"};
    return files;
}

LevelIdentity levelIdentity() {
    // levelHash of the same five files, by the same names, as `tools/level/generate.py --ascii`
    // writes them: the FBX text the game shipped until its scene files became binary FBX.
    constexpr std::uint64_t asciiFilesHash = 0xc738'6d07'0d66'99a0ull;
    return LevelIdentity(levelHash(levelSceneFiles()), {asciiFilesHash});
}

bool startGame(GLFWwindow* window, const Settings& settings) {
    GameScene& scene = mutableGameScene();
    scene.window = window;
    scene.settings = settings;

    if (!physicsWorld.initPhysics()) {
        std::cout << "ERROR: " << physicsWorld.errorMessage << std::endl;
        return false;
    }
    // The window holds the game until shutdownGameScene takes it back.
    auto* game = new Game();
    glfwSetWindowUserPointer(window, game);

    scene.startupCamera = std::make_unique<PlayerCamera>(
        settings.near, settings.far, startupCameraPosition, settings.fov,
        static_cast<float>(settings.width) / static_cast<float>(settings.height),
        cameraSensitivity(settings.sensitivity), player.sounds());
    scene.startupCamera->invertY = settings.invert_y;
    removeLeftoverFiles();
    startRace(game->race, settings);
    gameState.soundVolumes = {settings.master_volume, settings.music_volume,
                              settings.effects_volume, false};
    applySoundVolumes(gameState.soundVolumes);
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
    scene.ghostFigure = std::make_unique<GhostFigure>();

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

    scene.sceneList = {scene.dungeonMain.get(), scene.dungeonSide.get(),
                       scene.movingPlatforms.get()};
    scene.keyList = {scene.key.get()};

    torchParticles = TorchParticles(particleShader, lightSet.directionalLights,
                                    lightSet.shadowLights, lightSet.glowLights, frustum);
    textRenderer = TextRenderer(scene.hudShader);

    startSceneTarget(scene, settings);
    game->menu.painter = std::make_unique<MenuPainter>(true);
    game->menu.start(settings, glfwGetWindowMonitor(window) != nullptr,
                     SceneTarget::samplesOffered(), game->pause, game->windowMode, game->race);

    scene.resolutionSize = {0, 0};
    gameState.startTime = game->clock.now();
    gameState.minutes = 0;
    gameState.seconds = 0;
    return true;
}

void shutdownGameScene() {
    GameScene& scene = mutableGameScene();
    if (scene.window != nullptr) {
        std::unique_ptr<Game> game(static_cast<Game*>(glfwGetWindowUserPointer(scene.window)));
        glfwSetWindowUserPointer(scene.window, nullptr);
    }
    // Every GL object the start-up made goes here, newest first, while the context is current.
    // The process-wide objects are left empty, so none of them makes a GL call at process exit.
    scene.screenshots.finish();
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
    scene.ghostFigure.reset();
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
    mutableGameScene().startupCamera.reset();
}
