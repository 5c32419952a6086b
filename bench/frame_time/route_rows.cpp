/*
 * Builds the lists of benchmark settings, runs them and prints what they measured. A list goes
 * from one of the row builders to runRows, which fills each setting's run in place, and then to
 * the reports. The reports find certain rows by their position, so the order in which harnessRows
 * appends is part of the contract. Switches, level and player position belong to the one running
 * game; runRows sets the switches and level anew for each row and returns all three to the full
 * picture at the spawn.
 */
#include "bench/frame_time/route_rows.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

#include "app/game.h"
#include "app/play/game_state.h"
#include "app/play/ghost_race.h"
#include "app/render/frame_passes.h"
#include "app/render/game_scene.h"
#include "lighting/frustum.h"
#include "physics/look_at_camera.h"
#include "physics/player.h"

namespace {

// The picture file of route frame `i`, when a waypoint is passed in it and the row writes them.
std::string ppmPathAt(const BenchSetting& setting, int i, int frames) {
    // Stays empty in warm-up frames, where `i` is negative, and in rows without a prefix. If two
    // waypoints fall on the same frame, as can happen in a very short run, the later one gives the
    // name.
    std::string ppm;
    if (i >= 0 && !setting.ppm.empty()) {
        for (size_t k = 0; k < frameRoute().size(); ++k) {
            if (waypointFrame(k, frames) == i) ppm = setting.ppm + "_" + std::to_string(k) + ".ppm";
        }
    }
    return ppm;
}

// The passes one by one along the route: wall clock from a glFinish before the frame to a
// glFinish after each pass.
std::array<std::vector<double>, 4> timePasses(GLFWwindow* window, int frames) {
    LookAtCamera camera;
    std::array<std::vector<double>, 4> passes;
    for (int i = 0; i < frames; ++i) {
        // The first frame lies at 0 and the last at exactly 1: with 120 frames, frame 119 gives
        // 119 / 119. A single frame would divide by zero, so it stays at the start.
        const Waypoint at = frameRouteAt(frames > 1 ? float(i) / float(frames - 1) : 0.0f);
        camera.aim(at.eye, at.target);
        frustum.update(camera);
        benchGame().scene->beginTarget(fullLevel);
        // Finishes the work of beginTarget first, which would otherwise be charged to the first
        // pass.
        glFinish();
        auto start = Clock::now();
        benchGame().scene->draw(camera, [&](FramePasses::Pass pass) {
            glFinish();
            // The pass's enum value is the index, so the values must stay within 0 to 3 and agree
            // with the names in reportPasses. The clock restarts after the value is stored, which
            // leaves the bookkeeping out of the next pass.
            passes[size_t(pass)].push_back(msSince(start));
            start = Clock::now();
        });
        benchGame().scene->presentTarget();
        glfwSwapBuffers(window);
        glFinish();
    }
    return passes;
}

}  // namespace

// The visible ghost comes first and the hidden one second; the ghost-only report relies on this
// when it takes the second row as its reference.
std::vector<BenchSetting> ghostRows() {
    const RenderSwitches on = RenderSwitches::allOn();
    return {{"whole game frame at the spawn: the ghost in view",
             on,
             true,
             Kind::spawn,
             "",
             {},
             fullLevel,
             true},
            {"whole game frame at the spawn: the ghost hidden (G)",
             on,
             true,
             Kind::spawn,
             "",
             {},
             fullLevel,
             false}};
}

void raceAGhostAtTheSpawn(GhostRace& race) {
    GhostRun run;
    const Waypoint spawn = spawnView();
    glm::vec3 ahead = spawn.target - spawn.eye;
    // Dropping the height keeps the ghost level with the eye, three units ahead, even when the
    // view tilts. The spawn view must have some horizontal direction, as a zero vector cannot be
    // normalised.
    ahead.y = 0.0f;
    run.samples = {{spawn.eye + 3.0f * glm::normalize(ahead), 0.4f, 0.0f, true}};
    run.keyStep = run.doorStep = 1;
    race.setBest(std::make_shared<const GhostRun>(run));
    race.startRun();
}

// With N switches, the lit rows take indices 0 (all on), 1 to N (one off each) and N + 1 (all
// off); the baseline block starts at N + 2. reportRows and reportCounters index by this, so new
// rows belong after these two blocks.
std::vector<BenchSetting> harnessRows(const std::string& ppmPrefix) {
    std::vector<BenchSetting> settingsList;
    const std::string ppmOn = ppmPrefix.empty() ? "" : ppmPrefix + "_on";
    const std::string ppmOff = ppmPrefix.empty() ? "" : ppmPrefix + "_off";
    for (const bool lit : {true, false}) {
        const std::string run = lit ? "route, lit: " : "route, baseline: ";
        const std::string all = lit ? "route, lit: " : "route, baseline (no light pass): ";
        settingsList.push_back({all + "every switch on",
                                RenderSwitches::allOn(),
                                lit,
                                Kind::route,
                                lit ? ppmOn : "",
                                {}});
        for (const RenderSwitches::Entry& entry : RenderSwitches::entries()) {
            settingsList.push_back(
                {run + entry.name + " off", onBut({entry.name}), lit, Kind::route, "", {}});
        }
        settingsList.push_back({all + "every switch off",
                                RenderSwitches::allOff(),
                                lit,
                                Kind::route,
                                lit ? ppmOff : "",
                                {}});
    }
    // The same switches timed three ways: comparing the passes alone with the whole frame at the
    // spawn shows what the rest of the frame costs.
    for (bool on : {true, false}) {
        const RenderSwitches switches = on ? RenderSwitches::allOn() : RenderSwitches::allOff();
        const std::string which = on ? "on" : "off";
        settingsList.push_back({"scene passes alone at the spawn: every switch " + which,
                                switches,
                                true,
                                Kind::spawnScene,
                                "",
                                {}});
        settingsList.push_back({"whole game frame at the spawn: every switch " + which,
                                switches,
                                true,
                                Kind::spawn,
                                "",
                                {}});
        settingsList.push_back({"whole game frame along the route: every switch " + which,
                                switches,
                                true,
                                Kind::wholeRoute,
                                "",
                                {}});
    }
    const std::pair<RenderLevel, const char*> otherLevels[] = {{{1.0f, 0}, "800x800 no MSAA"},
                                                               {{0.5f, 4}, "400x400 4x MSAA"},
                                                               {{0.5f, 0}, "400x400 no MSAA"},
                                                               {{0.5f, 0, true}, "400x400 FXAA"}};
    for (const BenchSetting& ghost : ghostRows()) settingsList.push_back(ghost);
    for (const auto& [level, name] : otherLevels) {
        const std::string at = std::string(" at ") + name;
        const RenderSwitches on = RenderSwitches::allOn();
        settingsList.push_back({"route, lit" + at, on, true, Kind::route, "", {}, level});
        settingsList.push_back({"route, baseline" + at, on, false, Kind::route, "", {}, level});
        settingsList.push_back(
            {"whole game frame at the spawn" + at, on, true, Kind::spawn, "", {}, level});
    }
    return settingsList;
}

// The settings come in pairs, every switch on and then the named ones off, at each scale. The
// first row is the one main uses as the reference of the table.
std::vector<BenchSetting> wholeRows(const std::vector<std::string>& without) {
    const RenderSwitches off = onBut(without);
    const std::string names = namesOff(off);
    std::vector<BenchSetting> rows;
    for (const float scale : {0.75f, 0.57f, 0.35f}) {
        const RenderLevel level{scale, 0};
        // Only for the row's name; the conversion to integers cuts fractions off. An 800 x 800
        // window at 0.75 reads 600x600.
        const glm::ivec2 size = glm::ivec2(glm::vec2(windowSize) * scale);
        const std::string at = " at " + std::to_string(size.x) + "x" + std::to_string(size.y);
        for (const bool on : {true, false}) {
            const RenderSwitches& switches = on ? RenderSwitches::allOn() : off;
            const std::string which = on ? ": every switch on" : ": " + names + " off";
            rows.push_back({"whole game frame at the spawn" + at + which,
                            switches,
                            true,
                            Kind::spawn,
                            "",
                            {},
                            level});
            rows.push_back({"route, lit" + at + which, switches, true, Kind::route, "", {}, level});
        }
    }
    return rows;
}

// Each frame is run for every setting before the next frame begins, so heat or clock changes
// during the run reach all rows alike. The price is that the whole state has to be set again for
// every row.
void runRows(GLFWwindow* window, std::vector<BenchSetting>& settingsList, int frames) {
    FramePasses& passes = (*benchGame().scene->passes);
    const Waypoint spawn = spawnView();
    // A tenth of the run, but at least two frames: 120 frames get 12, and 10 frames get 2.
    const int warmUp = std::max(2, frames / 10);
    for (int i = -warmUp; i < frames; ++i) {
        // Warm-up frames all stand at the start of the route.
        const int frame = std::max(i, 0);
        const Waypoint at = frameRouteAt(frames > 1 ? float(frame) / float(frames - 1) : 0.0f);
        for (BenchSetting& setting : settingsList) {
            passes.switches = setting.switches;
            passes.lightPass = setting.lightPass;
            gameState.showGhost = setting.ghost;
            // Assigning the switches does not carry out the texture switch, so it is applied
            // separately after each change.
            benchGame().scene->applyTextureSwitch();
            fixLevel(setting.level);
            Run scratch;
            // Warm-up results go into a throwaway run that lasts for this one frame.
            Run& run = i < 0 ? scratch : setting.run;
            const std::string ppm = ppmPathAt(setting, i, frames);
            switch (setting.kind) {
                case Kind::route:
                    routeFrame(window, at, setting.level, run, ppm);
                    break;
                case Kind::spawnScene:
                    aimPlayer(spawn.eye, spawn.target);
                    routeFrame(window, spawn, setting.level, run, "");
                    break;
                case Kind::spawn:
                    // Repeated every frame, because a row that carries the player along the route
                    // may have run just before.
                    aimPlayer(spawn.eye, spawn.target);
                    wholeFrame(window, nullptr, run);
                    break;
                case Kind::wholeRoute:
                    wholeFrame(window, &at, run);
                    break;
            }
        }
    }
    // Leaves the game as the later reports expect it: player at the spawn, light pass and every
    // switch on, full level.
    aimPlayer(spawn.eye, spawn.target);
    passes.lightPass = true;
    passes.switches = RenderSwitches::allOn();
    benchGame().scene->applyTextureSwitch();
    fixLevel(fullLevel);
}

// Takes the list harnessRows built, after runRows has filled it; a list from another builder would
// put other rows at these indices.
void reportRows(const std::vector<BenchSetting>& settingsList) {
    std::vector<Row> rows;
    for (const BenchSetting& setting : settingsList) rows.push_back({setting.name, setting.run});
    const Run& allOn = settingsList[0].run;
    // The first baseline row, past the lit block of N + 2 rows: with 5 switches that is index 7.
    // Both rows have every switch on, so their ratio isolates the light pass: 12 ms over 8 ms
    // prints 1.50.
    const Run& baseline = settingsList[RenderSwitches::entries().size() + 2].run;
    std::printf("\n");
    printTable(rows, allOn);
    std::printf("\nlit / baseline (every switch on): %.2f wall clock, %.2f CPU time\n",
                allOn.median() / baseline.median(), allOn.cpuMedian() / baseline.cpuMedian());
}

void reportPasses(GLFWwindow* window, int frames) {
    FramePasses& passes = (*benchGame().scene->passes);
    // In the order of the pass enum's values, by which timePasses files its times.
    const char* passNames[] = {"uniforms", "ambient", "light", "key"};
    for (bool on : {true, false}) {
        passes.switches = on ? RenderSwitches::allOn() : RenderSwitches::allOff();
        benchGame().scene->applyTextureSwitch();
        const auto timed = timePasses(window, frames);
        std::printf("\npasses to glFinish, every switch %s:\n", on ? "on" : "off");
        for (size_t p = 0; p < timed.size(); ++p) {
            std::printf("  %-14s median %7.1f ms   p99 %7.1f ms\n", passNames[p],
                        percentile(timed[p], 0.5), percentile(timed[p], 0.99));
        }
    }
    passes.switches = RenderSwitches::allOn();
    benchGame().scene->applyTextureSwitch();
}

void reportCounters(const std::vector<BenchSetting>& settingsList) {
    const Run& allOn = settingsList[0].run;
    // The last row of the lit block, index 6 with 5 switches.
    const Run& allOff = settingsList[RenderSwitches::entries().size() + 1].run;
    for (const auto& [name, run] :
         {std::pair{"every switch on", allOn}, std::pair{"every switch off", allOff}}) {
        // The counters are sums over the recorded frames, so 300 lights over 120 frames print as
        // 2.50. The lower bound of 1 avoids dividing by zero for a run without frames; `mostDrawn`
        // is a peak and is printed undivided.
        const double n = double(std::max<size_t>(run.frameMs.size(), 1));
        std::printf(
            "\nroute, %s: lights drawn %.2f a frame (at most %d), culled %.2f, by the portals "
            "%.2f; frustum tests passed %.1f, culled %.1f, meshes left out by the portals %.1f a "
            "frame\n",
            name, run.drawnLights / n, run.mostDrawn, run.culledLights / n, run.portalLights / n,
            run.drawnMeshes / n, run.culledMeshes / n, run.portalMeshes / n);
    }
    std::fflush(stdout);
}
