// The game's frame as its stages, in the order updateFrame runs them, with the one record of what
// the frame measured and decided passed from stage to stage:
//
//   1. read input      the pause (app/input/window_pause.h), the gamepad (app/input/gamepad.h),
//                      the window's framebuffer size;
//   2. advance clock   the run clock, the frame-time average, the fixed-step clock's steps;
//   3. simulate        mouse look, the fixed steps (physics, player, platforms, then
//                      afterEachStep: the eye's record), the camera at the eye, the listener;
//   4. choose level    the drawing costs measured so far, a framebuffer size change, the
//                      dynamic resolution's level;
//   5. draw            the drawn camera, the frustum and the flames' steps from the latest state
//                      and the blend factor; the scene target, the scene passes
//                      (app/render/frame_passes.h), the flames, the present, the HUD; the frame's
//                      drawing cost is timed around this stage and nowhere else;
//   6. after the frame the screenshot F12 asked for.
//
// The simulation holds the latest state; the game's rules (zones, E, the run clock) and the HUD
// read it. The picture stands between the last two steps, by the fraction of a step left in the
// fixed-step clock (app/fixed_step.h): the eye, the platforms and the flames are drawn that far
// from their state after the previous step towards the latest, while the view turns with the
// mouse at once. Paused, stages 3 and the steps of 2 are skipped but the frame is still drawn, so
// a window resized while paused shows the same view at its new shape.
#pragma once

#include <glm/vec2.hpp>

#include "app/fixed_step.h"
#include "app/input/gamepad.h"
#include "app/input/window_pause.h"
#include "app/render/dynamic_resolution.h"

class Camera;
class KeyState;
struct Game;

// What one frame measured and decided, filled in stage by stage.
struct FrameRecord {
    double frameSeconds = 0.0;      // the previous frame's measured length (0 in the first)
    PauseFrame pause;               // read input
    PadFrame pad;                   // read input
    glm::ivec2 framebuffer{0, 0};   // read input: the window's framebuffer size (0x0 minimised)
    double simulatedSeconds = 0.0;  // advance clock: the part of the frame the game plays
    int steps = 0;                  // advance clock: the fixed steps this frame runs
    float alpha = 0.0f;             // advance clock: the picture's place between two steps
    RenderLevel level;              // choose level: what the scene is drawn at
};

// One frame of the game, between polling events and swapping buffers, with the keys and cursor
// of the game's window. `frameSeconds` is the measured duration of the previous frame (0 in the
// first frame).
void updateFrame(Game& game, double frameSeconds);
// The same with the keys and cursor read from `input`.
void updateFrame(Game& game, double frameSeconds, const KeyState& input);

// Stages 2 (the fixed-step clock only) and 3 for a frame `frameSeconds` long, without the pause,
// the pad or drawing: tests and the simulation benchmark drive the game's simulation through it.
// Returns the record with the steps taken and the blend factor.
FrameRecord simulateFrame(Game& game, double frameSeconds, const KeyState& input);
// The draw stage's preparation, also for tests and the benchmark: the drawn camera
// (physics/player.h) from the latest state and `frame.alpha`, the frustum from it, the flames'
// frustum test and their `frame.steps` steps. Returns the drawn camera.
const Camera& prepareView(const Game& game, const FrameRecord& frame);
