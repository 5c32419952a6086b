// The game as it ships, dynamic resolution holding the frame rate, at the spawn and each
// waypoint; and F12 in such frames.
#pragma once

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <functional>
#include <string>
#include <vector>

#include "app/render/dynamic_resolution.h"
#include "app/render/render_switches.h"
#include "bench/frame_time/arguments.h"
#include "bench/frame_time/harness.h"

// One place of a held run: the frames' lengths once settled, the level held at the end, and
// what the view drew there (per frame: shadow lights drawn, meshes that passed the frustum, and
// the lights and meshes the portal culling left out).
struct HeldStop {
    std::string where;  // "spawn", "waypoint 0", ...
    std::vector<double> frameMs;
    int changes = 0;  // frames measured in which the level changed
    RenderLevel level;
    std::string levelText;  // "render: 638x638 no MSAA (80%)"
    double lights = 0, meshes = 0, portalLights = 0, portalMeshes = 0;
    double psnr = 0;  // of the held picture against the full one, when asked
    double median() const { return percentile(frameMs, 0.5); }
    double p95() const { return percentile(frameMs, 0.95); }
};

// The game as it ships (the switches given, dynamic resolution on at `floorShare` of the largest
// scale, 0 for the game's floor): the player stands at the level's spawn view and then at each
// waypoint of its route, `settle` seconds to let the level settle (twice that at the start) and
// `measure` seconds measured, frames as the game loop runs them, timed from swap to swap. With
// `psnr`, each place's held picture against the full picture; `done` hears each place as it
// ends.
std::vector<HeldStop> holdAlongRoute(GLFWwindow* window, double settle, double measure,
                                     float floorShare, const RenderSwitches& switches, bool psnr,
                                     const std::function<void(const HeldStop&)>& done = {});

// F12 in the game's whole frame as the game loop runs it (no glFinish, timed from swap to swap),
// at the spawn, at `level` (fixed; the one held there): `shots` times each way, the
// ways taking turns, each followed by `after` frames without one. Reported per way: the frame
// that asked and the frames after it, median, worst, and how many went over the frame budget of
// `target_fps`.
void reportScreenshots(GLFWwindow* window, const RenderLevel& level, int shots, int after);

// The held game at the game's floor and at each floor asked for, each also with the edge
// smoothing or other switches off when asked. Returns the level the first run held at the spawn.
RenderLevel reportHeldRuns(GLFWwindow* window, const Arguments& arguments);
