// The harness's table: settings (switches, light pass on or off, level, which frame) timed in
// the same frames, taking turns, and the reports made of them.
#pragma once

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <string>
#include <vector>

#include "bench/frame_time/harness.h"

// Which frame a setting times: the scene passes along the route or from the spawn view alone,
// or the game's whole frame at the spawn or carried along the route.
enum class Kind { route, spawnScene, spawn, wholeRoute };

// A row of the table. Every setting is timed in the same frames, one after the other: whatever
// else the machine does then weighs on all of them alike.
struct BenchSetting {
    std::string name;
    RenderSwitches switches;
    bool lightPass = true;
    Kind kind = Kind::route;
    std::string ppm;
    Run run;
    RenderLevel level = fullLevel;
    bool ghost = false;  // the best run's ghost shown (G), standing in view at the spawn
};

// The whole frame at the spawn with the best run's ghost in view and with it hidden (G), every
// switch on.
std::vector<BenchSetting> ghostRows();

// A best run standing 3 ahead of the spawn's eye with the key, for the ghost rows: raced from
// now by `race` (the game's), it stays at its one sample.
class GhostRace;
void raceAGhostAtTheSpawn(GhostRace& race);

// The rows of the table, in order: the route lit and without the light pass (the baseline), each
// with every switch on, each switch off alone and every switch off; then, with every switch on
// and with every switch off, the scene passes alone at the spawn and the whole game frame at the
// spawn and along the route. The lit all-on and all-off route runs write pictures under
// `ppmPrefix` when it is not empty.
std::vector<BenchSetting> harnessRows(const std::string& ppmPrefix);

// The whole game frame at the spawn and the lit route at the levels dynamic resolution holds
// (75%, 57% and 35% of the window, no multisampling), with every switch on and with the named
// ones off, the two taking turns frame by frame: what a switch does to the frame as the game
// runs it, where the stage profile's glFinish after every stage would hide it.
std::vector<BenchSetting> wholeRows(const std::vector<std::string>& without);

// Times every row in `frames` frames after a warm-up, the rows taking turns frame by frame; the
// player is back at the spawn view and the light pass on afterwards.
void runRows(GLFWwindow* window, std::vector<BenchSetting>& settingsList, int frames);

// The table of every row and the lit route's ratio to its baseline.
void reportRows(const std::vector<BenchSetting>& settingsList);

// The passes one by one, timed along the route with every switch on and with every switch off.
void reportPasses(GLFWwindow* window, int frames);

// The light and mesh counters of the lit route with every switch on and every switch off.
void reportCounters(const std::vector<BenchSetting>& settingsList);
