// Frame-time harness: the game itself (its start-up, level, programs and scene passes) in an
// 800 x 800 window, the scene drawn into the game's scene target (at 800 x 800 with 4x
// multisampling unless a row says otherwise), timed in four ways in one run:
//   1. the scene passes along a fixed camera route, once per switch setting: every switch on,
//      every switch off, and each switch off alone with the others on; each also without the
//      light pass (the baseline). Every frame ends with glFinish, so frames do not overlap;
//   2. the passes one by one (wall clock up to a glFinish after each pass), every switch on and
//      every switch off;
//   3. the game's whole frame (simulation, passes, particles, HUD, buffer swap) at the spawn
//      and with the player carried along the route, every switch on and every switch off, and
//      the scene passes alone from the spawn view, so a cost outside the passes shows; the lit
//      route, its baseline and the whole frame at the spawn also at the scene target's other
//      fixed levels (800 x 800 without multisampling, 400 x 400 with 4x and without);
//   4. the presentation passes alone (scene target to window: the plain copy, the edge
//      smoothing, the sharpening upscale, both), each timed to glFinish over a drawn spawn view;
//   5. after the table, the game as it ships: the whole frame as the game loop runs it (no
//      glFinish), with dynamic resolution holding 30 frames a second, the player standing at
//      each waypoint in turn; per waypoint the frame time once settled, the level it held and
//      the PSNR of the held picture (no HUD, no flames) against the full picture (full size,
//      4x multisampling) of the same view; then F12 in those frames at the spawn: the frame that
//      asks and the frames after it, against frames without a screenshot and with the picture
//      written inside the frame.
// Reported: median and 99th percentile of the frame time, and the ratio of each median to the
// all-on one, as one table; then the light and mesh counters. Mesa's llvmpipe defers
// rasterisation past the end of a timer query, so wall clock up to glFinish is the measure.
//
// Usage (from anywhere; it changes to the repository root):
//   bench_frame_time [frames per run, default 120] [--ppm PREFIX] [--held] [--ghost]
//                    [--stages [SWITCH,SWITCH...]] [--post] [--size WxH] [--floor SHARE]...
//                    [--fxaa-off] [--held-without SWITCH[,SWITCH...]] [--psnr]
//                    [--whole-without SWITCH[,SWITCH...]] [--scales S,S...] [--at-spawn]
// With --ppm, the all-on and all-off route runs also write PREFIX_<on|off>_<k>.ppm at each
// waypoint k. With --held, only the game as it ships and F12 (5. above); with --post, only 4.
// The whole frame at the spawn is also timed with the best run's ghost standing in view and
// hidden (G); with --ghost, only those two rows. With --stages, only the stages of the frame one
// by one (reportStages), every switch on, every switch off and, when switch names follow
// (comma-separated, as in the table), every switch on but those (and, of several, each alone).
// --size opens the window at W x H (1280x1024: the full screen of the test screen). Each --floor
// runs 5. once more with dynamic resolution's floor at that share of the largest scale;
// --fxaa-off runs each of them again with the edge smoothing switched off; --held-without
// NAMES with those switches off (comma-separated, as in the table). --whole-without NAMES: only
// the whole frame at the spawn and the lit route at the held levels, with every switch on and
// with those off (wholeRows). --psnr: only the PSNR
// of fixed levels with the picture passes on and off against the full picture at the waypoints.
// --pictures PREFIX: only the whole game frame (flames and HUD, the help hidden) at the spawn and
// at the key, written to PREFIX_spawn.ppm and PREFIX_key.ppm: the pictures a level is looked at
// by.
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "app/game.h"
#include "app/game_process.h"
#include "app/render/game_level.h"
#include "app/render/game_scene.h"
#include "bench/frame_time/arguments.h"
#include "bench/frame_time/dungeon_report.h"
#include "bench/frame_time/harness.h"
#include "bench/frame_time/held.h"
#include "bench/frame_time/levels.h"
#include "bench/frame_time/picture.h"
#include "bench/frame_time/route_rows.h"
#include "bench/frame_time/stages.h"
#include "lighting/point_light.h"

namespace {

// The reports the command line asks for, of the level playing.
void report(GLFWwindow* window, const Arguments& arguments) {
    std::printf(
        "%s: %zu shadow lights, %zu glow lights, window %dx%d, scene target 4x MSAA unless a row "
        "says otherwise, %s, %d frames a run\n",
        playedLevelName().c_str(), lightSet.shadowLights.size(), lightSet.glowLights.size(),
        windowSize.x, windowSize.y, reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
        arguments.frames);

    if (arguments.stagesOnly) {
        reportStages(window, arguments.frames, arguments.stagesWithout, arguments.stagesScales,
                     arguments.stagesAtSpawn);
        return;
    }
    if (arguments.psnrOnly) {
        reportPicturePsnr();
        return;
    }
    if (!arguments.picturesPrefix.empty()) {
        writeLevelPictures(window, arguments.picturesPrefix);
        return;
    }
    if (arguments.postOnly) {
        reportPostPasses(window, arguments.frames);
        return;
    }
    if (arguments.heldOnly) {
        reportScreenshots(window, reportHeldRuns(window, arguments), 10, 3);
        return;
    }
    raceAGhostAtTheSpawn(gameOf(window).race.ghost);
    if (!arguments.wholeWithout.empty()) {
        std::vector<BenchSetting> rows = wholeRows(arguments.wholeWithout);
        runRows(window, rows, arguments.frames);
        std::printf("\n");
        std::vector<Row> table;
        for (const BenchSetting& row : rows) table.push_back({row.name, row.run});
        printTable(table, rows[0].run);
        return;
    }
    if (arguments.ghostOnly) {
        std::vector<BenchSetting> rows = ghostRows();
        runRows(window, rows, arguments.frames);
        std::printf("\n");
        printTable({{rows[0].name, rows[0].run}, {rows[1].name, rows[1].run}}, rows[1].run);
        return;
    }
    std::vector<BenchSetting> rows = harnessRows(arguments.ppmPrefix);
    runRows(window, rows, arguments.frames);
    reportRows(rows);
    reportPasses(window, arguments.frames);
    reportCounters(rows);
    reportPostPasses(window, arguments.frames);
    reportScreenshots(window, reportHeldRuns(window, arguments), 10, 3);
}

// Seconds settled and measured at each place of the dungeon report: shorter than the held
// runs' 3 and 4, so twenty dungeons of up to twelve waypoints take minutes, not an hour.
constexpr double dungeonSettle = 2.0, dungeonMeasure = 2.5;

// The reports of the shipped level named, or of each seed's dungeon; or the dungeon report.
// False when a level could not be played.
bool run(GLFWwindow* window, const Arguments& arguments, const ScratchHome& home) {
    if (arguments.level != benchGame().scene->level->description().name &&
        !playShippedLevel(arguments.level)) {
        return false;
    }
    if (arguments.dungeonReport) {
        std::vector<std::uint64_t> seeds = arguments.seeds;
        if (seeds.empty()) {
            for (std::uint64_t seed = 1; seed <= 20; ++seed) seeds.push_back(seed);
        }
        reportDungeons(window, seeds, home.cacheHome(), dungeonSettle, dungeonMeasure);
        return true;
    }
    if (arguments.seeds.empty()) {
        report(window, arguments);
        return true;
    }
    bool played = true;
    for (std::size_t i = 0; i < arguments.seeds.size(); ++i) {
        const std::optional<PlayedDungeon> dungeon =
            playDungeon(arguments.seeds[i], home.cacheHome());
        if (!dungeon) {
            played = false;
            continue;
        }
        std::printf("%s%d rooms, candidate %d, built in %.1f s\n", i == 0 ? "" : "\n",
                    dungeon->rooms, dungeon->candidates, dungeon->buildSeconds);
        report(window, arguments);
    }
    return played;
}

}  // namespace

int main(int argc, char** argv) {
    const Arguments arguments = parseArguments(argc, argv);
    if (!arguments.valid) return 2;
    const ScratchHome home;  // outlives the game, whose file worker writes into it
    if (home.cacheHome().empty()) return 1;
    GLFWwindow* window = startHarness();
    if (window == nullptr) return 1;
    const bool played = run(window, arguments, home);
    shutdownGameProcess(window);
    return played ? 0 : 1;
}
