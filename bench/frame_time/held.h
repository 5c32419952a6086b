// The game as it ships, dynamic resolution holding the frame rate, at the spawn and each
// waypoint; and F12 in such frames.
#pragma once

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "app/render/dynamic_resolution.h"
#include "bench/frame_time/arguments.h"

// F12 in the game's whole frame as the game loop runs it (no glFinish, timed from swap to swap),
// at the spawn, at `level` (fixed; the one held there): `shots` times each way, the
// ways taking turns, each followed by `after` frames without one. Reported per way: the frame
// that asked and the frames after it, median, worst, and how many went over the frame budget of
// `target_fps`.
void reportScreenshots(GLFWwindow* window, const RenderLevel& level, int shots, int after);

// The held game at the game's floor and at each floor asked for, each also with the edge
// smoothing or other switches off when asked. Returns the level the first run held at the spawn.
RenderLevel reportHeldRuns(GLFWwindow* window, const Arguments& arguments);
