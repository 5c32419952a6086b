// The game inside the window skeleton: its start-up after the fixed OpenGL state, its work in
// every frame, and its shut-down in three groups that the skeleton calls at fixed points between
// the framework shut-down and the end of GLFW. Everything runs on the main thread with the
// window's context current.
//
// Start-up order: physics world, the level's description and checks, start-up camera at its
// spawn, player, frustum, music, the six programs, the shader list, the level (its lights,
// models, model lists, torch particles), the text renderer, the scene target and its dynamic
// resolution, the run clock. The frame update, as its stages, is in app/frame_stages.h.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/files/file_jobs.h"
#include "app/fixed_step.h"
#include "app/frame_clock.h"
#include "app/frame_stages.h"
#include "app/frame_time_average.h"
#include "app/input/gamepad.h"
#include "app/input/window_mode.h"
#include "app/input/window_pause.h"
#include "app/level_switch.h"
#include "app/menu/game_menu.h"
#include "app/play/command_notices.h"
#include "app/play/game_flow.h"

struct GLFWwindow;
struct GameScene;
class GameLevel;
struct Level;
struct ModelPlace;
struct LevelDescription;
struct GhostRun;
struct LevelIdentity;
struct Settings;

// What the running game owns besides the design's process-wide objects, built by startGame and
// carried by its window (its user pointer), so the frame stages and the window's callbacks reach
// it from the window, and a test sets its seams on the game it started instead of on globals.
struct Game {
    // The fixed-step clock starts half a step in: frames as long as a step, give or take the
    // display clock's jitter, then take one step each instead of 0 and 2 by turns, as they would
    // at a whole step's boundary.
    Game();
    ~Game();

    // The file worker writing the player's files off the frame: first, so it goes last and
    // writes what the rest posted on its way out.
    FileJobs files;
    // The window, the programs, the passes, the scene target and the level played (held by
    // pointer, so the game's header needs no GL header).
    std::unique_ptr<GameScene> scene;
    FixedStep simulation{simulationStepLength, maxStepsPerFrame};
    // The cursor went unread (the end screen) since the last mouse look.
    bool cursorUnread = false;
    Gamepad gamepad;
    // Where the frame update reads the pad: GLFW's joysticks, or a test's own source.
    GamepadSource gamepadSource = readGlfwGamepad;
    FrameClock clock;
    FrameTimeAverage frameTimes;  // for the culling panel
    // The pause, fed by the window's focus and minimise callbacks below, its key and mouse button
    // callbacks (inputReached) and the menu.
    WindowPause pause;
    // F11's way back from full screen, set by the game process once the window has opened.
    WindowMode windowMode;
    // The pause menu, started with the game; the window's key, cursor, button and wheel
    // callbacks reach it here.
    GameMenu menu;
    // The answers to F12 and M on the HUD.
    CommandNotices commandNotices;
    // The run's race against the best run, and where its records go.
    Race race;
    // Where E takes the key and opens the door in the level played.
    LevelZones zones;
    // The level asked for on the Play page or in the settings, on its way.
    LevelSwitch levels;
};

// The game `window` carries: valid from startGame until takeGame.
Game& gameOf(GLFWwindow* window);
// The same, or nullptr for no window or a window that carries no game.
Game* gameIn(GLFWwindow* window);

// The window's focus and minimise callbacks: the pause of the game the window carries.
void windowFocusCallback(GLFWwindow* window, int focused);
void windowIconifyCallback(GLFWwindow* window, int iconified);

// The level `scene` plays, as its ghosts know it: the hash of its scene files, and for the
// shipped vault the hash the same files had as FBX text before they were written in binary, so a
// ghost recorded then stays the level's.
LevelIdentity levelIdentity(const GameLevel& level);

// Builds the game: physics world, cameras, player, programs, the level, text. The window then
// carries the game (gameOf). Returns false after printing its own "ERROR: " line when a step the
// game cannot do without fails; the caller then waits for a key press and exits with status 1.
// `window` stays alive until shutdownGameCamera has run.
bool startGame(GLFWwindow* window, const Settings& settings);

// The shipped level named `name`, read and checked. One whose scene files fail its checks is
// still played as far as its files go, after its line, as every broken file of the game is; one
// whose description cannot be read cannot be placed: nothing, after its lines.
std::optional<Level> shippedLevel(const std::string& name);
// Where the files of a level whose scene files lie below `scenesRoot` are: its textures in the
// game's assets, in the folder its description names.
ModelPlace levelPlace(const std::string& scenesRoot, const LevelDescription& description);

// Releases the level `game` plays and plays `level` instead, its files lying as `place` says:
// the player at its spawn facing its way, a new run, its best time and ghost, or the `proof`'s
// run to race while the player has no best run there.
void playLevel(Game& game, Level level, ModelPlace place, const std::optional<GhostRun>& proof);

// The game out of `window`, which carries none afterwards; null when it carried none.
std::unique_ptr<Game> takeGame(GLFWwindow* window);

// Shut-down, called in this order by the skeleton:
// the scene objects, in the reverse order of their creation: the text renderer (left empty),
// the level (its models, collision, lights and torch particles), the shader list, the HUD
// program and the five process-wide scene programs (left null); with them every GL object of
// the game,
void shutdownGameScene(Game& game);
// then, after the framework shut-down, the physics world,
void shutdownGamePhysics();
// then, after GLFW has terminated, the start-up camera.
void shutdownGameCamera(Game& game);
