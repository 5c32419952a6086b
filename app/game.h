// The game inside the window skeleton: its start-up after the fixed OpenGL state, its work in
// every frame, and its shut-down in three groups that the skeleton calls at fixed points between
// the framework shut-down and the end of GLFW. Everything runs on the main thread with the
// window's context current.
//
// Start-up order: physics world, start-up camera, player, frustum, music, the six programs, the
// shader list, the lights, the level models, the model lists, the torch particles, the text
// renderer, the scene target and its dynamic resolution, the run clock. Frame order: the
// window's pause (app/input/window_pause.h) and the gamepad (app/input/gamepad.h); the camera's
// aspect ratio from the framebuffer; mouse look; the fixed steps (physics step, player step,
// platform animation, the eye's record, the run's recording for the ghost); the drawn camera, the
// frustum, the flames' steps, the sound listener; then the drawing: the scene passes
// (app/render/frame_passes.h), the best run's ghost (app/render/ghost_figure.h) and the torch
// particles into the scene target, presented to the window, then the text overlay (app/play/hud.h)
// at the framebuffer's size; then a screenshot when F12 asked for one.
//
// The simulation holds the latest state, and the game's rules (zones, E, the run clock) and the
// overlay read it. The picture stands between the last two steps, by the fraction of a step left
// in the fixed-step clock (app/fixed_step.h): the eye (of either camera), the platforms and the
// flames are drawn that far from their state after the previous step towards the latest, while
// the view turns with the mouse at once. The key does not move and needs no blend.
#pragma once

#include <string>
#include <vector>

struct GLFWwindow;
struct Settings;
class FixedStep;
class KeyState;

// The scene files the level is made of, below the working directory: their hash tells a ghost
// recorded on another level (app/play/ghost_file.h).
const std::vector<std::string>& levelSceneFiles();

// Builds the game: physics world, cameras, player, programs, lights, models, particles, text.
// Returns false after printing its own "ERROR: " line when a step the game cannot do without
// fails; the caller then waits for a key press and exits with status 1. `window` stays alive
// until shutdownGameCamera has run.
bool startGame(GLFWwindow* window, const Settings& settings);

// One frame of the game, between polling events and swapping buffers, with the keys and cursor
// of the game's window. `frameSeconds` is the measured duration of the previous frame (0 in the
// first frame); it feeds the fixed-step simulation.
void updateFrame(double frameSeconds);
// The same with the keys and cursor read from `input`: the pause and the pad, simulateFrame
// (skipped while paused; the frame that resumes takes no steps and neither counts towards the run
// clock), the run clock and the frame-time average, drawFrame, and the F12 screenshot.
void updateFrame(double frameSeconds, const KeyState& input);
// The frame's simulation. Once a frame: mouse look with the whole cursor movement (not once
// escaped). Then as many fixed steps of `simulationStepLength` as the frame's time holds (at most
// `maxStepsPerFrame`): physics step, player step (held keys; skipped once escaped), platform
// animation, the eye's record, the run's recording (while playing). Then once a frame: the camera
// at the eye, the drawn camera (physics/player.h) and the frustum from it, the flames' frustum
// test and their steps, the sound listener at the active camera.
void simulateFrame(double frameSeconds, const KeyState& input);
// The frame's drawing from the drawn camera, at the window's framebuffer size as the frame update
// read it at its start (nothing while it is 0x0, minimised): the scene passes, with the platforms
// posed between their last two steps (their latest poses put back afterwards), and the torch
// particles between their last two steps, into the scene target at the size and samples the dynamic
// resolution chose, presented to the window; then the text overlay at the window's own size with
// the active camera's latest position and jump power. Before it, the frame update hands the drawing
// costs measured so far to the dynamic resolution.
void drawFrame();
// After the buffer swap: the frame's drawing cost ends here where the driver has no timer queries.
void frameSwapped();
// The simulation's fixed step, in the precision of the frame clock, so frames of a step's length
// take one step each; the physics world and the player are handed it as a float, which is the
// world's own step exactly. And the cap of steps in one frame: at most one second of game time
// per frame, so a stalled frame slows the game down.
inline constexpr double simulationStepLength = 1.0 / 60.0;
inline constexpr int maxStepsPerFrame = 60;
// The fixed-step clock of the running game (its accumulator), for tests.
FixedStep& simulationClock();

// Shut-down, called in this order by the skeleton:
// the scene objects, in the reverse order of their creation: the text renderer and the torch
// particles (both left empty), the model lists, the models, the shader list, the HUD program and
// the five process-wide scene programs (left null); with them every GL object of the game,
void shutdownGameScene();
// then, after the framework shut-down, the physics world,
void shutdownGamePhysics();
// then, after GLFW has terminated, the start-up camera.
void shutdownGameCamera();
