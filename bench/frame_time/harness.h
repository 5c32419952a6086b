// The frame harness's common ground: its window and the game started on it, the clocks, the
// player placed at a view, the two kinds of frame every report is made of (the scene passes
// along the route, the game's whole frame), the window's pictures and how close two come, and
// the switch lists and tables the reports share.
#pragma once

struct Game;

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "app/render/dynamic_resolution.h"
#include "app/render/render_switches.h"
#include "bench/frame_time/frame_route.h"
#include "physics/key_state.h"

// The game the harness started, carried by its window (the context current on its thread).
Game& benchGame();

// The window's size (--size); 800 x 800 as the game ships.
extern glm::ivec2 windowSize;
using Clock = std::chrono::steady_clock;
// The shipped picture: full size, 4x multisampling.
inline constexpr RenderLevel fullLevel{1.0f, 4};

// Fixes the game's scene target at `level` (dynamic resolution off) and sizes the target for it
// now, when the level changes, so a row's timed frames never reallocate it.
void fixLevel(const RenderLevel& level);

double msSince(Clock::time_point start);

// CPU time of every thread of the process (the rasteriser's threads included), in ms. On a
// machine shared with other work the wall clock also holds the time other processes ran; the
// CPU time is the frame's own work.
double processCpuMs();

// The route of the level playing: its description's views.
const std::vector<Waypoint>& frameRoute();

// The point of the level's route at t in 0 … 1 (routePointAt).
Waypoint frameRouteAt(float t);

// The frame of the route at which waypoint k is passed.
int waypointFrame(size_t k, int frames);

class NoKeys : public KeyState {
public:
    bool isKeyDown(int) const override { return false; }
    glm::ivec2 cursorPosition() const override { return {0, 0}; }
};

double percentile(std::vector<double> values, double p);

// The window's back buffer as RGB rows, bottom row first (copied into a plain RGB framebuffer
// before it is read).
std::vector<unsigned char> windowPixels();

void writePpm(const std::string& path);
// The whole game frame at the spawn and at the key (a few steps from it on the door's side,
// looking at it), each after a second of frames there so the flames burn, written to
// `prefix`_spawn.ppm and `prefix`_key.ppm.
void writeLevelPictures(GLFWwindow* window, const std::string& prefix);

// Peak signal-to-noise ratio of `a` against `b` over every channel, in dB (99 when equal).
double psnr(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b);

struct Run {
    std::vector<double> frameMs;
    std::vector<double> cpuMs;
    double drawnLights = 0, culledLights = 0, drawnMeshes = 0, culledMeshes = 0;
    double portalLights = 0, portalMeshes = 0;  // left out by the portal culling
    std::int32_t mostDrawn = 0;
    double median() const { return percentile(frameMs, 0.5); }
    double p99() const { return percentile(frameMs, 0.99); }
    double cpuMedian() const { return percentile(cpuMs, 0.5); }
    double cpuP99() const { return percentile(cpuMs, 0.99); }
};

// One frame of the scene passes at route point `at` with the game's current switches, in the
// scene target at `level`, presented to the window.
void routeFrame(GLFWwindow* window, const Waypoint& at, const RenderLevel& level, Run& run,
                const std::string& ppmPath);

// The view from the level's spawn point along its facing, slightly down: the same place in every
// report's spawn rows, wherever the player has been moved since.
Waypoint spawnView();

// Aims the player's camera from its eye at `target` (yaw about world y, pitch about the camera's
// x axis; yaw 0 looks along -z).
void aimPlayer(const glm::vec3& eye, const glm::vec3& target);

// One whole frame of the game as the game loop runs it (events, simulation with the measured
// length of the previous frame, passes, particles, HUD, swap), up to a glFinish after the swap.
// With `at`, the player is carried there first.
void wholeFrame(GLFWwindow* window, const Waypoint* at, Run& run);

struct Row {
    std::string name;
    Run run;
};

// Wall clock and CPU time side by side; ratios to the all-on lit route for both.
void printTable(const std::vector<Row>& rows, const Run& reference);

// The comma-separated items of a command-line word.
std::vector<std::string> commaList(const char* word);

// Every switch on but the named ones (names as in the table).
RenderSwitches onBut(const std::vector<std::string>& names);

// The names of the switches the game has on that `switches` has off, comma-separated.
std::string namesOff(const RenderSwitches& switches);

// The game process on the harness's window, swapping without waiting for the display; nullptr
// after a failed start-up, whose lines then go to standard error.
GLFWwindow* startHarness();

// The scene from `at` at `level`, presented into the window as the game presents it (no flames,
// no HUD); the window's pixels.
std::vector<unsigned char> sceneAt(const Waypoint& at, const RenderLevel& level);

// How close the picture at `level` comes to the full picture, from `at`: PSNR in dB.
double psnrAgainstFull(const Waypoint& at, const RenderLevel& level);
