// The game's frame, stage by stage, each stage reading and filling the frame's record.
#include "app/frame_stages.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <glm/gtc/matrix_transform.hpp>
#include <iostream>
#include <optional>
#include <string>

#include "app/files/screenshot.h"
#include "app/frame_clock.h"
#include "app/frame_time_average.h"
#include "app/game.h"
#include "app/key_commands.h"
#include "app/menu/game_menu.h"
#include "app/play/game_flow.h"
#include "app/play/game_state.h"
#include "app/play/ghost_race.h"
#include "app/play/hud.h"
#include "app/render/game_scene.h"
#include "app/render/ghost_figure.h"
#include "lighting/frustum.h"
#include "overlay/text_renderer.h"
#include "overlay/torch_particles.h"
#include "physics/key_state.h"
#include "physics/physics_world.h"
#include "physics/player.h"
#include "shadows/light_pass.h"
#include "sound/sound_engine.h"

namespace {

// The pad's frame, with one line when a pad comes or goes. While paused the pad's buttons count
// as let go, so a button released away from the game does nothing.
PadFrame readGamepad(Game& game, double frameSeconds, bool paused) {
    Gamepad& gamepad = game.gamepad;
    GLFWgamepadstate state{};
    const std::optional<std::string> name = game.gamepadSource(state);
    if (name.has_value() != gamepad.connected) {
        std::cout << (name ? "Gamepad connected: " + *name : "Gamepad disconnected") << std::endl;
    }
    return gamepad.read(name ? &state : nullptr, frameSeconds, paused);
}

// Takes the cursor for mouse look. Capturing puts the pointer in the middle of the window, but
// GLFW goes on reporting where the pointer was (outside the window, perhaps) until it reads the
// pointer's entry at the next poll, and that jump would read as a turn of hundreds of pixels. Its
// position is therefore set to the middle too: the sample taken next is where the cursor stays.
void captureCursor(GLFWwindow* window) {
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    int width = 0, height = 0;
    glfwGetWindowSize(window, &width, &height);
    glfwSetCursorPos(window, width / 2.0, height / 2.0);
}

// Leaving the game frees the cursor and drops a jump being charged (its release would otherwise
// read as the key let go, and fire); coming back captures the cursor and looks on from a fresh
// sample, which only sets the reference.
void followPause(const PauseFrame& pause, GLFWwindow* window) {
    if (pause.pausing) {
        glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
        player.camera->dropJumpCharge();
    }
    if (pause.resuming) {
        captureCursor(window);
        player.camera->dropCursorSample();
    }
}

// Stage 1: the pause, the pad (its buttons' releases run as key commands) and the window's size.
void readInput(Game& game, FrameRecord& frame, const KeyState& input) {
    GameScene& scene = *game.scene;
    frame.pause = game.pause.beginFrame(input);
    followPause(frame.pause, scene.window);
    // The menu is read from the pad while it pauses the game; only away from the window do the
    // pad's buttons count as let go.
    frame.pad = readGamepad(game, frame.frameSeconds, game.pause.away());
    padKeysToCallback(scene.window, frame.pad);
    frame.framebuffer = scene.framebufferSize();
}

// The fixed steps the frame's played time holds, and where the picture stands between two.
void takeSteps(Game& game, FrameRecord& frame) {
    FixedStep& simulation = game.simulation;
    frame.steps = frame.pause.paused ? 0 : simulation.take(frame.simulatedSeconds);
    frame.alpha = simulation.alpha();
}

// Stage 2. Away from the game nothing steps and the run clock stands; the frame coming back
// drops the time away instead of catching up.
void advanceClock(Game& game, FrameRecord& frame) {
    const bool away = frame.pause.paused || frame.pause.resuming;
    if (away) gameState.startTime += frame.frameSeconds;
    updateRunClock(gameState, game.clock.now());
    game.frameTimes.add(frame.frameSeconds);
    frame.simulatedSeconds = away ? 0.0 : frame.frameSeconds;
    takeSteps(game, frame);
}

// The place for work that follows every fixed step: the eye's record, and the run's recording
// for the ghost while the run is played.
void afterEachStep(GhostRace& race, bool playing) {
    recordEyeStep();
    if (!playing) return;
    const Camera& camera = *player.camera;
    race.recordStep({player.latestEye, camera.yaw, camera.pitch, gameState.keyTaken});
}

// Stage 3: mouse look once a frame (not once escaped), the fixed steps, the camera at the eye
// and the listener with it.
void simulate(Game& game, const FrameRecord& frame, const KeyState& input) {
    GameScene& scene = *game.scene;
    const auto step = static_cast<float>(game.simulation.stepLength);
    const bool playing = !gameState.escaped;

    if (playing) {
        // Behind the end screen nobody read the cursor: a new run looks on from a fresh sample.
        if (game.cursorUnread) player.camera->dropCursorSample();
        const glm::ivec2 cursor = input.cursorPosition();
        turnPlayerView(cursor.x, cursor.y);
    }
    game.cursorUnread = !playing;

    for (int i = 0; i < frame.steps; ++i) {
        physicsWorld.stepPhysics(step);
        if (playing) stepPlayer(input, step);
        scene.level->platforms->animate(step);
        afterEachStep(game.race.ghost, playing);
    }
    // The turned view shows even in a frame too short for a step.
    if (playing) placeCameraAtEye();

    const Camera& camera = *player.camera;
    torchSoundEngine.setListenerPosition(camera.getPosition(), listenerDirection(camera.getView()),
                                         glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
}

// The active camera's aspect ratio follows the framebuffer, so a resized window is not stretched,
// and the frustum's shape with it, so the sides of a wider window are not culled away.
void fitViewToFramebuffer(glm::ivec2 size) {
    if (size.x <= 0 || size.y <= 0) return;
    Camera& camera = *player.camera;
    const float aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
    if (camera.aspect == aspect) return;
    camera.aspect = aspect;
    camera.projection = cameraProjection(camera.fov, aspect, camera.nearPlane, camera.farPlane);
    const bool culling = frustum.enabled;
    frustum = Frustum(camera);
    frustum.enabled = culling;
}

// Stage 4: the costs measured so far (those of frames drawn at another framebuffer size say
// nothing about this one), a size change, and the level the scene is drawn at.
void chooseRenderLevel(GameScene& scene, FrameRecord& frame) {
    const glm::ivec2 size = frame.framebuffer;
    if (size.x > 0 && size.y > 0 && size != scene.resolutionSize) {
        if (scene.resolutionSize.x > 0 && scene.resolutionSize.y > 0) {
            scene.resolution.resize(double(size.x) * size.y /
                                    (double(scene.resolutionSize.x) * scene.resolutionSize.y));
        }
        scene.resolutionSize = size;
    }
    for (const FrameCostTimer::Cost& cost : scene.costTimer.collect()) {
        if (cost.window != scene.resolutionSize) continue;
        scene.resolution.addFrame(cost.level, cost.seconds, frame.frameSeconds);
    }
    frame.level = scene.resolution.level();
}

// The HUD's projection covers the window; set again only when the window's size changed.
void fitHudToWindow(GameScene& scene, glm::ivec2 window) {
    if (window == scene.hudSize) return;
    scene.hudSize = window;
    scene.hudShader->use();
    scene.hudShader->setUniform("projection",
                                glm::ortho(0.0f, static_cast<float>(window.x), 0.0f,
                                           static_cast<float>(window.y), -1.0f, 1.0f));
}

// The overlay at the window's own size, from the latest state of the active camera.
void drawOverlay(Game& game, const FrameRecord& frame) {
    GameScene& scene = *game.scene;
    const glm::ivec2 window = frame.framebuffer;
    textRenderer.useAtlas = scene.passes->switches.hudAtlas;
    fitHudToWindow(scene, window);
    HudInput hud;
    hud.width = window.x;
    hud.height = window.y;
    hud.paused = game.pause.away() && !game.menu.isOpen();
    if (gameState.showCullingInfo) {
        const glm::ivec2 drawn = scene.target.drawnSize(window);
        hud.renderLevel =
            renderLevelText(drawn.x, drawn.y, scene.target.samples(),
                            float(drawn.x) / float(window.x), scene.postChoice(frame.level).fxaa);
    }
    hud.cameraPosition = player.camera->getPosition();
    hud.jumpPower = player.camera->getJumpPower();
    hud.drawnMeshes = frustum.drawnCount;
    hud.culledMeshes = frustum.culledCount;
    hud.drawnLights = drawnLights;
    hud.culledLights = culledLights;
    hud.portals = scene.passes->portalCounters;
    hud.frameTime = game.frameTimes.average();
    showRace(game.race, gameState, hud);
    hud.notice = game.commandNotices.current(gameState.frameTime);
    // A level on its way says so where the commands answer, until it plays.
    if (!hud.notice && !game.levels.line().empty()) hud.notice = CommandNotice{game.levels.line()};
    hud.zones = game.zones;
    hud.showGoal = scene.goalHint.shows(
        hud.cameraPosition, gameState.frameTime - gameState.startTime, !gameState.escaped);
    drawHud(hud, gameState);
}

// Stage 5, timed as the frame's drawing cost: the view, the scene into the scene target with the
// platforms posed between their last two steps (their latest poses put back afterwards), the
// flames, the present, the overlay. A minimised window has no pixels to draw.
void draw(Game& game, const FrameRecord& frame) {
    const glm::ivec2 window = frame.framebuffer;
    if (window.x <= 0 || window.y <= 0) return;
    GameScene& scene = *game.scene;
    const Camera& camera = prepareView(game, frame);
    scene.costTimer.begin(frame.level, window);
    scene.beginTarget(frame.level, window);
    scene.level->platforms->showBlendedPoses(frame.alpha);
    scene.draw(camera);
    drawGhost(scene.ghostFigure.get(), game.race.ghost, camera, frame.alpha);
    torchParticles.drawParticles(camera, frame.alpha);
    scene.level->platforms->showLatestPoses();
    scene.presentTarget(frame.level, window);
    drawOverlay(game, frame);
    game.menu.draw(window);
    scene.costTimer.end();
}

// Stage 6: the screenshot of the frame just drawn, and the answer for each one the file worker
// has written since (shown from the next frame).
void afterFrame(Game& game, const FrameRecord& frame) {
    GameScene& scene = *game.scene;
    scene.screenshots.frameDrawn(gameState.screenshotRequested, frame.framebuffer, game.files);
    gameState.screenshotRequested = false;
    for (const ScreenshotOutcome& outcome : scene.screenshots.takeOutcomes()) {
        game.commandNotices.show(outcome.saved ? "Screenshot saved: " + outcome.file
                                               : "Screenshot not saved: " + outcome.why,
                                 !outcome.saved, gameState.frameTime);
    }
}

}  // namespace

void updateFrame(Game& game, double frameSeconds) {
    updateFrame(game, frameSeconds, GlfwKeyState(game.scene->window));
}

void updateFrame(Game& game, double frameSeconds, const KeyState& input) {
    game.levels.update(game);
    FrameRecord frame;
    frame.frameSeconds = frameSeconds;
    readInput(game, frame, input);
    const UnpausedKeys unpaused(input, game.pause);
    const PadKeys keys(unpaused, frame.pad);
    advanceClock(game, frame);
    if (!frame.pause.paused) simulate(game, frame, keys);
    chooseRenderLevel(*game.scene, frame);
    draw(game, frame);
    afterFrame(game, frame);
}

FrameRecord simulateFrame(Game& game, double frameSeconds, const KeyState& input) {
    FrameRecord frame;
    frame.frameSeconds = frameSeconds;
    frame.simulatedSeconds = frameSeconds;
    takeSteps(game, frame);
    simulate(game, frame, input);
    return frame;
}

const Camera& prepareView(const Game& game, const FrameRecord& frame) {
    // Also while paused: a window resized away from the game is drawn at its new shape.
    fitViewToFramebuffer(frame.framebuffer);
    const Camera& camera = placeDrawnCamera(frame.alpha);
    frustum.update(camera);
    torchParticles.cull();
    const auto step = static_cast<float>(game.simulation.stepLength);
    const glm::vec3 eye = player.camera->getPosition();
    for (int i = 0; i < frame.steps; ++i) torchParticles.update(step, eye);
    return camera;
}
