/*
 * Measures the game while dynamic resolution chooses the level, and then the cost of screenshots
 * at a fixed level. reportHeldRuns starts one run per floor and variant; reportHeld prints each
 * run's table from the stops that holdAlongRoute collects, and the level held at the spawn in the
 * first run is returned. Frames are timed from swap to swap without glFinish, and each length
 * feeds the next simulation step. The runs share the game's switches and resolution state, so
 * every run sets both before measuring, and reportHeldRuns turns the switches back on at the end.
 */
#include "bench/frame_time/held.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/files/file_jobs.h"
#include "app/files/screenshot.h"
#include "app/game.h"
#include "app/play/game_state.h"
#include "app/render/frame_passes.h"
#include "app/render/game_scene.h"
#include "bench/frame_time/harness.h"
#include "lighting/frustum.h"
#include "shadows/light_pass.h"

namespace {

// The held game's configuration: dynamic resolution on, at the floor asked for (0: the game's).
DynamicResolution::Config heldConfig(float floorShare) {
    DynamicResolution::Config config = benchGame().scene->resolutionConfig;
    config.enabled = true;
    if (floorShare > 0.0f) config.floorShare = floorShare;
    return config;
}

// The held runs at the spawn and each waypoint, one table; returns the level held at the spawn.
RenderLevel reportHeld(GLFWwindow* window, double settle, double measure, float floorShare = 0.0f,
                       const RenderSwitches& switches = RenderSwitches::allOn()) {
    const DynamicResolution::Config config = heldConfig(floorShare);
    const std::string switchedOff = namesOff(switches);
    std::printf(
        "\ndynamic resolution on, window %dx%d, holding %.0f frames a second (budget %.1f ms), "
        "floor %.0f%% of the largest scale, edge smoothing %s%s%s, timed by %s:\n",
        windowSize.x, windowSize.y, config.targetFps, 1000.0 / config.targetFps,
        config.floorShare * 100.0, switches.post.fxaa ? "on" : "off",
        switchedOff.empty() ? "" : ", off: ", switchedOff.c_str(),
        benchGame().scene->costTimer.usesTimerQueries() ? "GL timer queries" : "the CPU clock");
    std::printf(
        "| where | median ms | p95 ms | held level | changes | PSNR against full |\n"
        "|---|---|---|---|---|---|\n");
    std::vector<double> all;
    // Rows are printed from the callback as each place ends, so a long run shows its progress.
    const std::vector<HeldStop> stops =
        holdAlongRoute(window, settle, measure, floorShare, switches, true, [](const HeldStop& s) {
            std::printf("| %s | %.1f | %.1f | %s | %d | %.1f dB |\n", s.where.c_str(), s.median(),
                        s.p95(), s.levelText.c_str(), s.changes, s.psnr);
            std::fflush(stdout);
        });
    // Pools the frames rather than averaging the places' medians. Places are measured for equal
    // time, so fast ones weigh more: 4 seconds give 200 frames at 20 ms but 100 at 40 ms.
    for (const HeldStop& stop : stops)
        all.insert(all.end(), stop.frameMs.begin(), stop.frameMs.end());
    std::printf("| all | %.1f | %.1f | | | |\n", percentile(all, 0.5), percentile(all, 0.95));
    return stops.front().level;
}

// While it lives, the game's screenshots go into a fresh temporary folder and their console
// lines stay out of the report; at its end the file worker has finished and the folder is gone.
class ScratchPictures {
public:
    // Members are initialised in the order they are declared, so savedLines already exists when
    // std::cout is pointed at it. The process id in the folder's name keeps runs going on at the
    // same time apart.
    ScratchPictures()
        : folder(std::filesystem::temp_directory_path() /
                 ("umbra-frame-time-" + std::to_string(getpid()))),
          standardOutput(std::cout.rdbuf(savedLines.rdbuf())) {
        // An empty optional records that the variable was not set, so the destructor can remove it
        // instead of setting it to an empty value.
        if (const char* old = std::getenv("XDG_PICTURES_DIR")) previous = old;
        setenv("XDG_PICTURES_DIR", folder.c_str(), 1);
    }
    ~ScratchPictures() {
        // The worker may still be writing a picture or printing its line, so it has to finish
        // before the stream is restored and the folder deleted.
        benchGame().files.finish();
        std::cout.rdbuf(standardOutput);
        std::error_code ignored;
        // The error_code form reports a failure without throwing, which a destructor must not do.
        std::filesystem::remove_all(folder, ignored);
        if (previous) {
            setenv("XDG_PICTURES_DIR", previous->c_str(), 1);
        } else {
            unsetenv("XDG_PICTURES_DIR");
        }
    }
    // A copy would restore the stream and the environment a second time.
    ScratchPictures(const ScratchPictures&) = delete;
    ScratchPictures& operator=(const ScratchPictures&) = delete;

private:
    std::filesystem::path folder;
    std::optional<std::string> previous;
    std::ostringstream savedLines;
    std::streambuf* standardOutput;
};

// How a frame takes its screenshot: not at all, through the game's own F12 (the window copied in
// the frame, the PNG written on the file worker), or read back, encoded and written inside the
// frame.
enum ScreenshotWay { noScreenshot, offTheFrame, inTheFrame };

// Frame lengths in ms per way: the frames that asked, and the frames after them.
struct ScreenshotTimes {
    // Indexed by the values of ScreenshotWay, 0 to 2; a new way needs a larger array here and a
    // name in the same position in printScreenshotTimes.
    std::array<std::vector<double>, 3> asking, following;
};

void printScreenshotTimes(const ScreenshotTimes& times, double budget) {
    std::printf(
        "| screenshot | asking frame median ms | asking frame worst ms | frames after: median ms "
        "| frames after: worst ms | over budget |\n|---|---|---|---|---|---|\n");
    const char* names[] = {"none", "F12 (copied in the frame, written on the file worker)",
                           "read back, encoded and written inside the frame"};
    // Counts frames strictly longer than the budget; one that meets it exactly is within it.
    const auto over = [budget](const std::vector<double>& frames) {
        return std::count_if(frames.begin(), frames.end(),
                             [budget](double ms) { return ms > budget; });
    };
    for (ScreenshotWay way : {noScreenshot, offTheFrame, inTheFrame}) {
        const std::vector<double>& asking = times.asking[way];
        const std::vector<double>& following = times.following[way];
        // A percentile of 1.0 picks the last sorted value, the worst frame. The last column joins
        // the asking frames and those after them.
        std::printf("| %s | %.1f | %.1f | %.1f | %.1f | %ld of %zu |\n", names[way],
                    percentile(asking, 0.5), percentile(asking, 1.0), percentile(following, 0.5),
                    percentile(following, 1.0), long(over(asking) + over(following)),
                    asking.size() + following.size());
    }
    std::fflush(stdout);
}

}  // namespace

std::vector<HeldStop> holdAlongRoute(GLFWwindow* window, double settle, double measure,
                                     float floorShare, const RenderSwitches& switches, bool psnr,
                                     const std::function<void(const HeldStop&)>& done) {
    static const NoKeys keys;
    // As the game ships unless a comparison turns some off.
    (*benchGame().scene->passes).switches = switches;
    // Called after the switches are assigned, since assigning them alone does not run this step.
    benchGame().scene->applyTextureSwitch();
    benchGame().scene->restartResolution(heldConfig(floorShare));
    // The spawn goes first: reportHeld reads the front stop as the spawn's level, and the waypoint
    // names below are shifted by one for it.
    std::vector<Waypoint> places = {spawnView()};
    places.insert(places.end(), frameRoute().begin(), frameRoute().end());
    double previous = 1.0 / 60.0;
    std::vector<HeldStop> stops;
    for (size_t k = 0; k < places.size(); ++k) {
        HeldStop stop;
        stop.where = k == 0 ? "spawn" : "waypoint " + std::to_string(k - 1);
        aimPlayer(places[k].eye, places[k].target);
        RenderLevel level = benchGame().scene->renderLevel();
        // The first place also takes in the restart of the resolution control, so it waits twice
        // as long. With settle 3 and measure 4, the spawn runs for 10 seconds and drops the first
        // 6, and each waypoint runs for 7 and drops 3.
        const double wait = k == 0 ? 2.0 * settle : settle;
        for (double elapsed = 0.0; elapsed < wait + measure;) {
            const auto start = Clock::now();
            glfwPollEvents();
            // Repeated in every frame, because the simulation in updateFrame could otherwise carry
            // the player away from the view being measured.
            aimPlayer(places[k].eye, places[k].target);
            updateFrame(benchGame(), previous, keys);
            glfwSwapBuffers(window);
            previous = msSince(start) / 1000.0;
            elapsed += previous;
            if (elapsed > wait) {
                stop.frameMs.push_back(previous * 1000.0);
                // Adds 1 when this frame ended at another level than the one before. `level` is
                // also updated while settling, so a change made before the measured span is not
                // counted.
                stop.changes += benchGame().scene->renderLevel() != level;
                stop.lights += drawnLights;
                stop.portalLights += portalCulledLights;
                stop.meshes += frustum.drawnCount;
                stop.portalMeshes += benchGame().scene->passes->portalCounters.culledMeshes;
            }
            level = benchGame().scene->renderLevel();
        }
        // If no frame was measured, the divisor is 1 and the sums stay 0 instead of becoming NaN.
        const double n = double(std::max<size_t>(stop.frameMs.size(), 1));
        stop.lights /= n;
        stop.portalLights /= n;
        stop.meshes /= n;
        stop.portalMeshes /= n;
        stop.level = level;
        const glm::ivec2 size = benchGame().scene->target.size();
        // Edge smoothing is named only if both the held level asks for it and the switch allows
        // it, as a comparison run may have it off.
        stop.levelText =
            renderLevelText(size.x, size.y, benchGame().scene->target.samples(), level.scale,
                            level.fxaa && (*benchGame().scene->passes).switches.post.fxaa);
        // Comes after the timed loop, so the two extra pictures do not enter this place's frame
        // times. It leaves the target at the held level for the next place.
        if (psnr) stop.psnr = psnrAgainstFull(places[k], level);
        if (done) done(stop);
        stops.push_back(std::move(stop));
    }
    return stops;
}

void reportScreenshots(GLFWwindow* window, const RenderLevel& level, int shots, int after) {
    static const NoKeys keys;
    const ScratchPictures pictures;
    const Waypoint spawn = spawnView();
    double previous = 1.0 / 60.0;
    const auto frame = [&](ScreenshotWay way) {
        const auto start = Clock::now();
        glfwPollEvents();
        aimPlayer(spawn.eye, spawn.target);
        // Assigned in every frame, so a frame of another way also clears the request.
        gameState.screenshotRequested = way == offTheFrame;
        updateFrame(benchGame(), previous, keys);
        // Runs after the frame is drawn and before the swap, while the picture is still in the
        // back buffer, so reading, encoding and writing all count towards this frame.
        if (way == inTheFrame) {
            const glm::ivec2 size = benchGame().scene->resolutionSize;
            writeScreenshot(screenshotFolder(), screenshotName(std::time(nullptr)), size.x, size.y,
                            readWindowPixels(size.x, size.y));
        }
        glfwSwapBuffers(window);
        previous = msSince(start) / 1000.0;
        return previous * 1000.0;
    };

    const double budget = 1000.0 / benchGame().scene->resolutionConfig.targetFps;
    fixLevel(level);
    // One second of frames, summed from their own lengths, lets the fixed level settle; these
    // times are dropped.
    for (double settled = 0.0; settled < 1.0;) settled += frame(noScreenshot) / 1000.0;
    ScreenshotTimes times;
    for (int s = 0; s < shots; ++s) {
        // Taking turns spreads a slow drift of the machine over all three ways instead of charging
        // it to the last one.
        for (ScreenshotWay way : {noScreenshot, offTheFrame, inTheFrame}) {
            times.asking[way].push_back(frame(way));
            // With 5 shots and 10 frames after each, every way collects 5 asking and 50 following
            // frames, 55 in its last column.
            for (int i = 0; i < after; ++i) times.following[way].push_back(frame(noScreenshot));
        }
    }

    const glm::ivec2 framebuffer = benchGame().scene->resolutionSize;
    std::printf(
        "\nF12 at the spawn, %s, budget %.1f ms; %d screenshots each way, the ways taking "
        "turns, %d frames after each:\n",
        renderLevelText(scaledSide(framebuffer.x, level.scale),
                        scaledSide(framebuffer.y, level.scale), level.samples, level.scale)
            .c_str(),
        budget, shots, after);
    printScreenshotTimes(times, budget);
}

RenderLevel reportHeldRuns(GLFWwindow* window, const Arguments& arguments) {
    // The leading 0 stands for the game's own floor, so at least one run takes place and atSpawn
    // is set when it is read at the end.
    std::vector<float> floors = {0.0f};
    floors.insert(floors.end(), arguments.floors.begin(), arguments.floors.end());
    std::optional<RenderLevel> atSpawn;
    for (float floor : floors) {
        // Settles for 3 seconds and measures for 4 at each place, so a route of 6 waypoints takes
        // about 10 + 6 * 7 = 52 seconds per run, plus the picture comparisons. Each variant below
        // adds another such run.
        const RenderLevel held = reportHeld(window, 3.0, 4.0, floor);
        // Later floors do not replace it: the level returned belongs to the game's own floor with
        // all switches on.
        if (!atSpawn) atSpawn = held;
        if (arguments.compareFxaa) {
            RenderSwitches noFxaa = RenderSwitches::allOn();
            noFxaa.post.fxaa = false;
            reportHeld(window, 3.0, 4.0, floor, noFxaa);
        }
        if (!arguments.heldWithout.empty()) {
            reportHeld(window, 3.0, 4.0, floor, onBut(arguments.heldWithout));
        }
    }
    (*benchGame().scene->passes).switches = RenderSwitches::allOn();
    benchGame().scene->applyTextureSwitch();
    return *atSpawn;
}
