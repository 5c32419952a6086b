// The game's start-up and shut-down; the scene objects they build are in app/render/game_scene.h.
#include "app/game.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/files/file_jobs.h"
#include "app/files/replace_file.h"
#include "app/files/screenshot.h"
#include "app/files/settings.h"
#include "app/files/xdg_dirs.h"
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
#include "level/shipped_levels.h"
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
void removeLeftoverFiles(FileJobs& files) {
    files.post([records = recordsPath(), ghost = ghostPath(), settings = userSettingsPath()] {
        for (const std::string& path : {records, settings}) {
            if (!path.empty()) removeStaleStagedFilesOf(path);
        }
        // Every level's ghost lies beside the vault's.
        if (!ghost.empty()) removeStaleStagedFiles(folderOf(ghost), isGhostFileName);
        removeStaleScreenshotFiles();
    });
}

// The best time and the best run's ghost of `level` from the player's files, or the proof's
// run where the player has none there yet.
void startRace(Game& game, const GameLevel& level, const std::optional<GhostRun>& proof) {
    const LevelDescription& description = level.description();
    startLevelRace(game.race, gameState, levelIdentity(level), description.name, description.title,
                   proof, simulationStepLength, game.files);
}

// The player at the level's spawn, facing its way, as F2 puts it back there.
void placePlayerAtSpawn(const LevelDescription& description) {
    player.spawnPosition = glm::dvec3(description.spawn);
    resetPlayer();
    if (Camera* camera = player.camera) {
        camera->yaw = description.yaw;
        camera->pitch = description.pitch;
    }
}

}  // namespace

std::optional<Level> shippedLevel(const std::string& name) {
    const std::optional<std::string> path = findShippedLevel("assets/", name, std::cout);
    if (!path) return std::nullopt;
    if (std::optional<Level> level = loadLevel(*path, std::cout)) return level;
    std::ostringstream refusedAgain;  // its line is out already
    std::optional<LevelDescription> description = readLevelDescription(*path, refusedAgain);
    if (!description) return std::nullopt;
    return Level{std::move(*description), {}, {}};
}

ModelPlace levelPlace(const std::string& scenesRoot, const LevelDescription& description) {
    return {scenesRoot, "assets/" + description.textures + "/"};
}

Game::Game()
    : scene(std::make_unique<GameScene>()), levels(xdgBaseDir("XDG_CACHE_HOME", ".cache")) {
    simulation.accumulator = simulationStepLength / 2.0;
}

Game::~Game() = default;

Game& gameOf(GLFWwindow* window) {
    return *static_cast<Game*>(glfwGetWindowUserPointer(window));
}

Game* gameIn(GLFWwindow* window) {
    return window != nullptr ? static_cast<Game*>(glfwGetWindowUserPointer(window)) : nullptr;
}

std::unique_ptr<Game> takeGame(GLFWwindow* window) {
    std::unique_ptr<Game> game(gameIn(window));
    if (game) glfwSetWindowUserPointer(window, nullptr);
    return game;
}

void windowFocusCallback(GLFWwindow* window, int focused) {
    gameOf(window).pause.focused = focused == GLFW_TRUE;
}

void windowIconifyCallback(GLFWwindow* window, int iconified) {
    gameOf(window).pause.iconified = iconified == GLFW_TRUE;
}

LevelIdentity levelIdentity(const GameLevel& level) {
    const std::uint64_t hash = levelHash(level.sceneFiles());
    if (level.description().name != vaultLevelName) return LevelIdentity(hash);
    // levelHash of the vault's five files, by the same names, as `tools/level/generate.py
    // --ascii` writes them: the FBX text the game shipped until its scene files became binary.
    constexpr std::uint64_t asciiFilesHash = 0xc738'6d07'0d66'99a0ull;
    return LevelIdentity(hash, {asciiFilesHash});
}

void playLevel(Game& game, Level level, ModelPlace place, const std::optional<GhostRun>& proof) {
    GameScene& scene = *game.scene;
    // The old level goes whole before the new one takes its place: its textures, buffers,
    // collision, lights and flames.
    if (scene.passes) {
        scene.passes->forgetLevelTextures();
        scene.passes->setPortalWorld(nullptr);
    }
    scene.level.reset();
    placePlayerAtSpawn(level.description);
    scene.level = std::make_unique<GameLevel>(std::move(level), std::move(place), scene.shaderList);
    game.zones = scene.level->zones();
    if (scene.passes) scene.passes->setPortalWorld(scene.level->portals.get());
    startRace(game, *scene.level, proof);
    newRun(game.race);
    scene.goalHint = GoalHint();
}

bool startGame(GLFWwindow* window, const Settings& settings) {
    if (!physicsWorld.initPhysics()) {
        std::cout << "ERROR: " << physicsWorld.errorMessage << std::endl;
        return false;
    }
    std::optional<Level> level = shippedLevel(vaultLevelName);
    if (!level) return false;
    const LevelDescription& description = level->description;

    // The window holds the game until takeGame takes it back.
    auto* game = new Game();
    glfwSetWindowUserPointer(window, game);
    GameScene& scene = *game->scene;
    scene.window = window;
    scene.settings = settings;

    scene.startupCamera = std::make_unique<PlayerCamera>(
        settings.near, settings.far, description.spawn, settings.fov,
        static_cast<float>(settings.width) / static_cast<float>(settings.height),
        cameraSensitivity(settings.sensitivity), player.sounds());
    scene.startupCamera->invertY = settings.invert_y;
    removeLeftoverFiles(game->files);
    gameState.showGhost = settings.ghost;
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

    const ModelPlace place = levelPlace("assets/", description);
    playLevel(*game, std::move(*level), place, std::nullopt);

    textRenderer = TextRenderer(scene.hudShader);

    startSceneTarget(scene, settings);
    game->menu.painter = std::make_unique<MenuPainter>(true);
    game->menu.start(settings, glfwGetWindowMonitor(window) != nullptr,
                     SceneTarget::samplesOffered(), game->pause, game->windowMode, game->race,
                     scene);
    // A dungeon the settings ask for is built while the vault plays.
    game->levels.started(*game, LevelChoice::vault());
    game->levels.request(settings.level);

    scene.resolutionSize = {0, 0};
    gameState.startTime = game->clock.now();
    gameState.minutes = 0;
    gameState.seconds = 0;
    return true;
}

void shutdownGameScene(Game& game) {
    GameScene& scene = *game.scene;
    // Every GL object the start-up made goes here, newest first, while the context is current.
    // The process-wide objects are left empty, so none of them makes a GL call at process exit.
    game.menu.painter.reset();
    scene.screenshots.finish(game.files);
    textRenderer = TextRenderer();
    scene.level.reset();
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

void shutdownGameCamera(Game& game) {
    game.scene->startupCamera.reset();
}
