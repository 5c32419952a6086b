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
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/files/file_jobs.h"
#include "app/files/screenshot.h"
#include "app/game.h"
#include "app/game_process.h"
#include "app/game_scene.h"
#include "app/input/window_pause.h"
#include "app/play/game_state.h"
#include "app/play/ghost_race.h"
#include "app/play/hud.h"
#include "app/render/frame_passes.h"
#include "bench/frame_time/frame_route.h"
#include "lighting/frustum.h"
#include "lighting/point_light.h"
#include "overlay/torch_particles.h"
#include "physics/key_state.h"
#include "physics/look_at_camera.h"
#include "physics/player.h"
#include "shadows/light_pass.h"

namespace {

// The window's size (--size); 800 x 800 as the game ships.
glm::ivec2 windowSize{800, 800};
using Clock = std::chrono::steady_clock;
// The shipped picture: full size, 4x multisampling.
constexpr RenderLevel fullLevel{1.0f, 4};

// Fixes the game's scene target at `level` (dynamic resolution off) and sizes the target for it
// now, when the level changes, so a row's timed frames never reallocate it.
void fixLevel(const RenderLevel& level) {
    if (gameRenderLevel() == level) return;
    DynamicResolution::Config config = gameResolutionConfig();
    config.enabled = false;
    config.maxScale = level.scale;
    config.maxSamples = level.samples;
    config.fxaa = level.fxaa;
    restartGameResolution(config);
    beginSceneTarget(level);
    // The new buffers are first written by that clear: the driver's allocation and the memory's
    // first touch happen here, not in the row's timed frame.
    glFinish();
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time of every thread of the process (the rasteriser's threads included), in ms. On a
// machine shared with other work the wall clock also holds the time other processes ran; the
// CPU time is the frame's own work.
double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1.0e6;
}

// The frame of the route at which waypoint k is passed.
int waypointFrame(size_t k, int frames) {
    return int(std::lround(double(k) * (frames - 1) / double(frameRoute.size() - 1)));
}

class NoKeys : public KeyState {
public:
    bool isKeyDown(int) const override { return false; }
    glm::ivec2 cursorPosition() const override { return {0, 0}; }
};

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

// The window's back buffer as RGB rows, bottom row first (copied into a plain RGB framebuffer
// before it is read).
std::vector<unsigned char> windowPixels() {
    GLuint fbo = 0, colour = 0;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, windowSize.x, windowSize.y);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glBlitFramebuffer(0, 0, windowSize.x, windowSize.y, 0, 0, windowSize.x, windowSize.y,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    std::vector<unsigned char> pixels(size_t(windowSize.x) * windowSize.y * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, windowSize.x, windowSize.y, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &colour);
    glDeleteFramebuffers(1, &fbo);
    return pixels;
}

void writePpm(const std::string& path) {
    const std::vector<unsigned char> pixels = windowPixels();
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << windowSize.x << " " << windowSize.y << "\n255\n";
    for (int y = windowSize.y - 1; y >= 0; --y) {
        out.write(reinterpret_cast<const char*>(&pixels[size_t(y) * windowSize.x * 3]),
                  windowSize.x * 3);
    }
}

// Peak signal-to-noise ratio of `a` against `b` over every channel, in dB (99 when equal).
double psnr(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    double squares = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = double(a[i]) - double(b[i]);
        squares += d * d;
    }
    const double mean = squares / double(std::max<size_t>(a.size(), 1));
    return mean > 0.0 ? 10.0 * std::log10(255.0 * 255.0 / mean) : 99.0;
}

struct Run {
    std::vector<double> frameMs;
    std::vector<double> cpuMs;
    double drawnLights = 0, culledLights = 0, drawnMeshes = 0, culledMeshes = 0;
    std::int32_t mostDrawn = 0;
    double median() const { return percentile(frameMs, 0.5); }
    double p99() const { return percentile(frameMs, 0.99); }
    double cpuMedian() const { return percentile(cpuMs, 0.5); }
    double cpuP99() const { return percentile(cpuMs, 0.99); }
};

// One frame of the scene passes at route point `at` with the game's current switches, in the
// scene target at `level`, presented to the window.
void routeFrame(GLFWwindow* window, const Waypoint& at, const RenderLevel& level, Run& run,
                const std::string& ppmPath) {
    LookAtCamera camera;
    const auto start = Clock::now();
    const double cpuStart = processCpuMs();
    glfwPollEvents();
    camera.aim(at.eye, at.target);
    frustum.update(camera);
    beginSceneTarget(level);
    drawGameScene(camera);
    presentSceneTarget();
    run.drawnLights += drawnLights;
    run.culledLights += culledLights;
    run.mostDrawn = std::max(run.mostDrawn, drawnLights);
    run.drawnMeshes += frustum.drawnCount;
    run.culledMeshes += frustum.culledCount;
    if (!ppmPath.empty()) writePpm(ppmPath);
    glfwSwapBuffers(window);
    glFinish();
    run.frameMs.push_back(msSince(start));
    run.cpuMs.push_back(processCpuMs() - cpuStart);
}

// The passes one by one along the route: wall clock from a glFinish before the frame to a
// glFinish after each pass.
std::array<std::vector<double>, 4> timePasses(GLFWwindow* window, int frames) {
    LookAtCamera camera;
    std::array<std::vector<double>, 4> passes;
    for (int i = 0; i < frames; ++i) {
        const Waypoint at = frameRouteAt(frames > 1 ? float(i) / float(frames - 1) : 0.0f);
        camera.aim(at.eye, at.target);
        frustum.update(camera);
        beginSceneTarget(fullLevel);
        glFinish();
        auto start = Clock::now();
        drawGameScene(camera, [&](FramePasses::Pass pass) {
            glFinish();
            passes[size_t(pass)].push_back(msSince(start));
            start = Clock::now();
        });
        presentSceneTarget();
        glfwSwapBuffers(window);
        glFinish();
    }
    return passes;
}

// Aims the player's camera from its eye at `target` (yaw about world y, pitch about the camera's
// x axis; yaw 0 looks along -z).
// The view from where the player starts, slightly down: taken once, before anything moves the
// player, so every report's spawn rows show the same place.
Waypoint spawnView() {
    static const Waypoint view = {player.camera->getPosition(),
                                  player.camera->getPosition() + glm::vec3(0.0f, -0.2f, -1.0f)};
    return view;
}

void aimPlayer(const glm::vec3& eye, const glm::vec3& target) {
    const glm::vec3 d = glm::normalize(target - eye);
    Camera& camera = *player.camera;
    float best = -2.0f;
    float bestYaw = 0.0f, bestPitch = 0.0f;
    for (float yawSign : {1.0f, -1.0f}) {
        for (float pitchSign : {1.0f, -1.0f}) {
            camera.yaw = yawSign * std::atan2(-d.x, -d.z);
            camera.pitch = pitchSign * std::asin(std::clamp(d.y, -1.0f, 1.0f));
            camera.setPosition(eye.x, eye.y, eye.z);
            const float match = glm::dot(listenerDirection(camera.getView()), d);
            if (match > best) {
                best = match;
                bestYaw = camera.yaw;
                bestPitch = camera.pitch;
            }
        }
    }
    camera.yaw = bestYaw;
    camera.pitch = bestPitch;
    player.controller->setPosition(glm::dvec3(eye) - player.eyeOffset);
    camera.setPosition(eye.x, eye.y, eye.z);
}

// One whole frame of the game as the game loop runs it (events, simulation with the measured
// length of the previous frame, passes, particles, HUD, swap), up to a glFinish after the swap.
// With `at`, the player is carried there first.
void wholeFrame(GLFWwindow* window, const Waypoint* at, Run& run) {
    static const NoKeys keys;
    if (at) aimPlayer(at->eye, at->target);
    const double previous = run.frameMs.empty() ? 1.0 / 60.0 : run.frameMs.back() / 1000.0;
    const auto start = Clock::now();
    const double cpuStart = processCpuMs();
    glfwPollEvents();
    updateFrame(previous, keys);
    glfwSwapBuffers(window);
    glFinish();
    run.frameMs.push_back(msSince(start));
    run.cpuMs.push_back(processCpuMs() - cpuStart);
    run.drawnLights += drawnLights;
    run.mostDrawn = std::max(run.mostDrawn, drawnLights);
}

struct Row {
    std::string name;
    Run run;
};

// Wall clock and CPU time side by side; ratios to the all-on lit route for both.
void printTable(const std::vector<Row>& rows, const Run& reference) {
    std::printf(
        "| run | median ms | p99 ms | median / all on | CPU median ms | CPU p99 ms | CPU median / "
        "all on |\n|---|---|---|---|---|---|---|\n");
    for (const Row& row : rows) {
        std::printf("| %s | %.1f | %.1f | %.2f | %.1f | %.1f | %.2f |\n", row.name.c_str(),
                    row.run.median(), row.run.p99(), row.run.median() / reference.median(),
                    row.run.cpuMedian(), row.run.cpuP99(),
                    row.run.cpuMedian() / reference.cpuMedian());
    }
    std::fflush(stdout);
}

// The comma-separated items of a command-line word.
std::vector<std::string> commaList(const char* word) {
    std::vector<std::string> items;
    std::stringstream list(word);
    for (std::string item; std::getline(list, item, ',');) items.push_back(item);
    return items;
}

// Every switch on but the named ones (names as in the table).
RenderSwitches onBut(const std::vector<std::string>& names) {
    RenderSwitches switches = RenderSwitches::allOn();
    for (const RenderSwitches::Entry& entry : RenderSwitches::entries()) {
        if (std::find(names.begin(), names.end(), entry.name) != names.end()) {
            switches.*entry.flag = false;
        }
    }
    return switches;
}

// The names of the switches the game has on that `switches` has off, comma-separated.
std::string namesOff(const RenderSwitches& switches) {
    std::string names;
    for (const RenderSwitches::Entry& entry : RenderSwitches::entries()) {
        if (RenderSwitches::allOn().*entry.flag && !(switches.*entry.flag)) {
            names += std::string(names.empty() ? "" : ", ") + entry.name;
        }
    }
    return names;
}

// What the command line asks for.
struct Arguments {
    int frames = 120;
    std::string ppmPrefix;
    bool heldOnly = false;    // --held: only the game as it ships, with dynamic resolution
    bool ghostOnly = false;   // --ghost: only the whole frame with and without the ghost
    bool stagesOnly = false;  // --stages: only the frame's stages one by one
    std::vector<std::string> stagesWithout;          // the switches of --stages's third setting
    std::vector<float> stagesScales = {1.0f, 0.5f};  // --scales: the levels --stages draws at
    bool stagesAtSpawn = false;  // --at-spawn: --stages at the spawn view, not along the route
    bool postOnly = false;       // --post: only the presentation passes
    std::vector<float> floors;   // --floor: the held game again at each of these floors
    bool compareFxaa = false;    // --fxaa-off: each held run again with the edge smoothing off
    std::vector<std::string> heldWithout;   // --held-without: each held run again without these
    std::vector<std::string> wholeWithout;  // --whole-without: only wholeRows, without these
    bool psnrOnly = false;                  // --psnr: only the fixed levels' PSNR table
};

Arguments parseArguments(int argc, char** argv) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--held") == 0) {
            arguments.heldOnly = true;
        } else if (std::strcmp(argv[i], "--ghost") == 0) {
            arguments.ghostOnly = true;
        } else if (std::strcmp(argv[i], "--stages") == 0) {
            arguments.stagesOnly = true;
            if (i + 1 < argc && argv[i + 1][0] != '-' && std::atoi(argv[i + 1]) == 0) {
                arguments.stagesWithout = commaList(argv[++i]);
            }
        } else if (std::strcmp(argv[i], "--scales") == 0 && i + 1 < argc) {
            arguments.stagesScales.clear();
            for (const std::string& scale : commaList(argv[++i])) {
                arguments.stagesScales.push_back(
                    std::clamp(float(std::atof(scale.c_str())), 0.1f, 1.0f));
            }
        } else if (std::strcmp(argv[i], "--at-spawn") == 0) {
            arguments.stagesAtSpawn = true;
        } else if (std::strcmp(argv[i], "--psnr") == 0) {
            arguments.psnrOnly = true;
        } else if (std::strcmp(argv[i], "--held-without") == 0 && i + 1 < argc) {
            arguments.heldWithout = commaList(argv[++i]);
        } else if (std::strcmp(argv[i], "--whole-without") == 0 && i + 1 < argc) {
            arguments.wholeWithout = commaList(argv[++i]);
        } else if (std::strcmp(argv[i], "--fxaa-off") == 0) {
            arguments.compareFxaa = true;
        } else if (std::strcmp(argv[i], "--post") == 0) {
            arguments.postOnly = true;
        } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &windowSize.x, &windowSize.y) != 2) {
                windowSize = {800, 800};
            }
            windowSize = glm::max(windowSize, glm::ivec2(64));
        } else if (std::strcmp(argv[i], "--floor") == 0 && i + 1 < argc) {
            arguments.floors.push_back(std::clamp(float(std::atof(argv[++i])), 0.1f, 1.0f));
        } else if (std::strcmp(argv[i], "--ppm") == 0 && i + 1 < argc) {
            arguments.ppmPrefix = std::filesystem::absolute(argv[++i]).string();
        } else {
            arguments.frames = std::max(2, std::atoi(argv[i]));
        }
    }
    return arguments;
}

// The game process on the harness's window, swapping without waiting for the display; nullptr
// after a failed start-up, whose lines then go to standard error.
GLFWwindow* startHarness() {
    std::filesystem::current_path(UMBRA_SOURCE_DIR);
    Settings settings;
    settings.width = windowSize.x;
    settings.height = windowSize.y;
    settings.vsync = false;
    settings.dynamic_resolution = false;
    WindowOptions options;
    options.width = windowSize.x;
    options.height = windowSize.y;
    options.title = "frame time";
    // The loaders print a line per mesh; keep the report readable.
    std::ostringstream startupLines;
    std::streambuf* const standardOutput = std::cout.rdbuf(startupLines.rdbuf());
    GLFWwindow* window = startGameProcess(settings, options);
    std::cout.rdbuf(standardOutput);
    if (window == nullptr) std::cerr << startupLines.str() << std::flush;
    // The harness plays its window whether or not the desktop gave it the focus at the start.
    if (window != nullptr) windowFocusCallback(window, GLFW_TRUE);
    return window;
}

// Every setting is timed in the same frames, one after the other: whatever else the machine
// does then weighs on all of them alike.
enum class Kind { route, spawnScene, spawn, wholeRoute };
struct Setting {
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
std::vector<Setting> ghostRows() {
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

// A best run standing 3 ahead of the spawn's eye with the key, for the ghost rows: raced from
// now, it stays at its one sample.
void raceAGhostAtTheSpawn() {
    GhostRun run;
    run.samples = {{player.camera->getPosition() + glm::vec3(0.0f, 0.0f, -3.0f), 0.4f, 0.0f, true}};
    run.keyStep = run.doorStep = 1;
    ghostRace.setBest(std::make_shared<const GhostRun>(run));
    ghostRace.startRun();
}

// The rows of the table, in order: the route lit and without the light pass (the baseline), each
// with every switch on, each switch off alone and every switch off; then, with every switch on
// and with every switch off, the scene passes alone at the spawn and the whole game frame at the
// spawn and along the route. The lit all-on and all-off route runs write pictures under
// `ppmPrefix` when it is not empty.
std::vector<Setting> harnessRows(const std::string& ppmPrefix) {
    std::vector<Setting> settingsList;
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
    for (const Setting& ghost : ghostRows()) settingsList.push_back(ghost);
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

// The whole game frame at the spawn and the lit route at the levels dynamic resolution holds
// (75%, 57% and 35% of the window, no multisampling), with every switch on and with the named
// ones off, the two taking turns frame by frame: what a switch does to the frame as the game
// runs it, where the stage profile's glFinish after every stage would hide it.
std::vector<Setting> wholeRows(const std::vector<std::string>& without) {
    const RenderSwitches off = onBut(without);
    const std::string names = namesOff(off);
    std::vector<Setting> rows;
    for (const float scale : {0.75f, 0.57f, 0.35f}) {
        const RenderLevel level{scale, 0};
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

// The picture file of route frame `i`, when a waypoint is passed in it and the row writes them.
std::string ppmPathAt(const Setting& setting, int i, int frames) {
    std::string ppm;
    if (i >= 0 && !setting.ppm.empty()) {
        for (size_t k = 0; k < frameRoute.size(); ++k) {
            if (waypointFrame(k, frames) == i) ppm = setting.ppm + "_" + std::to_string(k) + ".ppm";
        }
    }
    return ppm;
}

// Times every row in `frames` frames after a warm-up, the rows taking turns frame by frame; the
// player is back at the spawn view and the light pass on afterwards.
void runRows(GLFWwindow* window, std::vector<Setting>& settingsList, int frames) {
    FramePasses& passes = gamePasses();
    const Waypoint spawn = spawnView();
    const int warmUp = std::max(2, frames / 10);
    for (int i = -warmUp; i < frames; ++i) {
        const int frame = std::max(i, 0);
        const Waypoint at = frameRouteAt(frames > 1 ? float(frame) / float(frames - 1) : 0.0f);
        for (Setting& setting : settingsList) {
            passes.switches = setting.switches;
            passes.lightPass = setting.lightPass;
            gameState.showGhost = setting.ghost;
            applyGameTextureSwitch();
            fixLevel(setting.level);
            Run scratch;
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
                    aimPlayer(spawn.eye, spawn.target);
                    wholeFrame(window, nullptr, run);
                    break;
                case Kind::wholeRoute:
                    wholeFrame(window, &at, run);
                    break;
            }
        }
    }
    aimPlayer(spawn.eye, spawn.target);
    passes.lightPass = true;
    passes.switches = RenderSwitches::allOn();
    applyGameTextureSwitch();
    fixLevel(fullLevel);
}

// The scene from `at` at `level`, presented into the window as the game presents it (no flames,
// no HUD); the window's pixels.
std::vector<unsigned char> sceneAt(const Waypoint& at, const RenderLevel& level) {
    LookAtCamera camera;
    camera.aim(at.eye, at.target);
    frustum.update(camera);
    beginSceneTarget(level);
    drawGameScene(camera);
    presentSceneTarget(level);
    return windowPixels();
}

// How close the picture at `level` comes to the full picture, from `at`: PSNR in dB.
double psnrAgainstFull(const Waypoint& at, const RenderLevel& level) {
    const std::vector<unsigned char> held = sceneAt(at, level);
    const std::vector<unsigned char> full = sceneAt(at, fullLevel);
    // Back at the held level, so the next frame does not pay for the reallocation.
    beginSceneTarget(level);
    glFinish();
    return psnr(held, full);
}

// The game as it ships, dynamic resolution on: the player stands at the spawn and then at each
// waypoint, `settle` seconds to let the level settle (twice that at the start) and `measure`
// seconds measured. Frames as the game loop runs them, timed from swap to swap.
RenderLevel reportHeld(GLFWwindow* window, double settle, double measure, float floorShare = 0.0f,
                       const RenderSwitches& switches = RenderSwitches::allOn()) {
    static const NoKeys keys;
    gamePasses().switches = switches;  // as the game ships unless a comparison turns some off
    const bool fxaa = switches.fxaa;
    const std::string switchedOff = namesOff(switches);
    applyGameTextureSwitch();
    DynamicResolution::Config config = gameResolutionConfig();
    config.enabled = true;
    if (floorShare > 0.0f) config.floorShare = floorShare;
    restartGameResolution(config);
    std::printf(
        "\ndynamic resolution on, window %dx%d, holding %.0f frames a second (budget %.1f ms), "
        "floor %.0f%% of the largest scale, edge smoothing %s%s%s, timed by %s:\n",
        windowSize.x, windowSize.y, config.targetFps, 1000.0 / config.targetFps,
        config.floorShare * 100.0, fxaa ? "on" : "off",
        switchedOff.empty() ? "" : ", off: ", switchedOff.c_str(),
        gameScene().costTimer.usesTimerQueries() ? "GL timer queries" : "the CPU clock");
    std::printf(
        "| where | median ms | p95 ms | held level | changes | PSNR against full |\n"
        "|---|---|---|---|---|---|\n");
    std::vector<Waypoint> stops = {spawnView()};
    stops.insert(stops.end(), frameRoute.begin(), frameRoute.end());
    double previous = 1.0 / 60.0;
    std::vector<double> all;
    RenderLevel atSpawn = gameRenderLevel();
    for (size_t k = 0; k < stops.size(); ++k) {
        aimPlayer(stops[k].eye, stops[k].target);
        std::vector<double> held;
        int changes = 0;
        RenderLevel level = gameRenderLevel();
        const double wait = k == 0 ? 2.0 * settle : settle;
        for (double elapsed = 0.0; elapsed < wait + measure;) {
            const auto start = Clock::now();
            glfwPollEvents();
            aimPlayer(stops[k].eye, stops[k].target);
            updateFrame(previous, keys);
            glfwSwapBuffers(window);
            previous = msSince(start) / 1000.0;
            elapsed += previous;
            if (elapsed > wait) {
                held.push_back(previous * 1000.0);
                changes += gameRenderLevel() != level;
            }
            level = gameRenderLevel();
        }
        all.insert(all.end(), held.begin(), held.end());
        if (k == 0) atSpawn = level;
        const glm::ivec2 size = gameScene().target.size();
        const double closeness = psnrAgainstFull(stops[k], level);
        std::printf("| %s | %.1f | %.1f | %s | %d | %.1f dB |\n",
                    k == 0 ? "spawn" : ("waypoint " + std::to_string(k - 1)).c_str(),
                    percentile(held, 0.5), percentile(held, 0.95),
                    renderLevelText(size.x, size.y, gameScene().target.samples(), level.scale,
                                    level.fxaa && gamePasses().switches.fxaa)
                        .c_str(),
                    changes, closeness);
        std::fflush(stdout);
    }
    std::printf("| all | %.1f | %.1f | | | |\n", percentile(all, 0.5), percentile(all, 0.95));
    return atSpawn;
}

// The presentation passes alone: the spawn view drawn once into the scene target at each level,
// then presented `frames` times with each choice of the picture passes, each presentation timed
// from a glFinish to a glFinish. The choices take turns frame by frame.
void reportPostPasses(GLFWwindow* window, int frames) {
    struct Presentation {
        const char* name;
        RenderLevel level;
        bool sharpen;
        std::vector<double> ms;
    };
    const float half = 0.5f;
    std::vector<Presentation> rows = {
        {"full size, plain copy", {1.0f, 0, false}, true, {}},
        {"full size, FXAA", {1.0f, 0, true}, true, {}},
        {"full size 4x MSAA, resolve", {1.0f, 4, false}, true, {}},
        {"half size, linear upscale", {half, 0, false}, false, {}},
        {"half size, sharpening upscale", {half, 0, false}, true, {}},
        {"half size, FXAA + linear upscale", {half, 0, true}, false, {}},
        {"half size, FXAA + sharpening upscale", {half, 0, true}, true, {}},
    };
    FramePasses& passes = gamePasses();
    const Waypoint spawn = spawnView();
    for (int i = -2; i < frames; ++i) {
        for (Presentation& row : rows) {
            passes.switches = RenderSwitches::allOn();
            passes.switches.sharpenUpscale = row.sharpen;
            fixLevel(row.level);
            LookAtCamera camera;
            camera.aim(spawn.eye, spawn.target);
            frustum.update(camera);
            beginSceneTarget(row.level);
            drawGameScene(camera);
            glFinish();
            const auto start = Clock::now();
            presentSceneTarget(row.level);
            glFinish();
            if (i >= 0) row.ms.push_back(msSince(start));
            glfwSwapBuffers(window);
        }
    }
    std::printf("\npresentation passes alone, window %dx%d, spawn view:\n", windowSize.x,
                windowSize.y);
    std::printf("| presentation | median ms | p99 ms |\n|---|---|---|\n");
    for (const Presentation& row : rows) {
        std::printf("| %s | %.2f | %.2f |\n", row.name, percentile(row.ms, 0.5),
                    percentile(row.ms, 0.99));
    }
    std::fflush(stdout);
    passes.switches = RenderSwitches::allOn();
    fixLevel(fullLevel);
}

// While it lives, the game's screenshots go into a fresh temporary folder and their console
// lines stay out of the report; at its end the file worker has finished and the folder is gone.
class ScratchPictures {
public:
    ScratchPictures()
        : folder(std::filesystem::temp_directory_path() /
                 ("umbra-frame-time-" + std::to_string(getpid()))),
          standardOutput(std::cout.rdbuf(savedLines.rdbuf())) {
        if (const char* old = std::getenv("XDG_PICTURES_DIR")) previous = old;
        setenv("XDG_PICTURES_DIR", folder.c_str(), 1);
    }
    ~ScratchPictures() {
        fileJobs.finish();
        std::cout.rdbuf(standardOutput);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        if (previous) {
            setenv("XDG_PICTURES_DIR", previous->c_str(), 1);
        } else {
            unsetenv("XDG_PICTURES_DIR");
        }
    }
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
    std::array<std::vector<double>, 3> asking, following;
};

void printScreenshotTimes(const ScreenshotTimes& times, double budget) {
    std::printf(
        "| screenshot | asking frame median ms | asking frame worst ms | frames after: median ms "
        "| frames after: worst ms | over budget |\n|---|---|---|---|---|---|\n");
    const char* names[] = {"none", "F12 (copied in the frame, written on the file worker)",
                           "read back, encoded and written inside the frame"};
    const auto over = [budget](const std::vector<double>& frames) {
        return std::count_if(frames.begin(), frames.end(),
                             [budget](double ms) { return ms > budget; });
    };
    for (ScreenshotWay way : {noScreenshot, offTheFrame, inTheFrame}) {
        const std::vector<double>& asking = times.asking[way];
        const std::vector<double>& following = times.following[way];
        std::printf("| %s | %.1f | %.1f | %.1f | %.1f | %ld of %zu |\n", names[way],
                    percentile(asking, 0.5), percentile(asking, 1.0), percentile(following, 0.5),
                    percentile(following, 1.0), long(over(asking) + over(following)),
                    asking.size() + following.size());
    }
    std::fflush(stdout);
}

// F12 in the game's whole frame as the game loop runs it (no glFinish, timed from swap to swap),
// at the spawn, at `level` (fixed; the one held there): `shots` times each way, the
// ways taking turns, each followed by `after` frames without one. Reported per way: the frame
// that asked and the frames after it, median, worst, and how many went over the frame budget of
// `target_fps`.
void reportScreenshots(GLFWwindow* window, const RenderLevel& level, int shots, int after) {
    static const NoKeys keys;
    const ScratchPictures pictures;
    const Waypoint spawn = spawnView();
    double previous = 1.0 / 60.0;
    const auto frame = [&](ScreenshotWay way) {
        const auto start = Clock::now();
        glfwPollEvents();
        aimPlayer(spawn.eye, spawn.target);
        gameState.screenshotRequested = way == offTheFrame;
        updateFrame(previous, keys);
        if (way == inTheFrame) {
            const glm::ivec2 size = gameScene().resolutionSize;
            writeScreenshot(screenshotFolder(), screenshotName(std::time(nullptr)), size.x, size.y,
                            readWindowPixels(size.x, size.y));
        }
        glfwSwapBuffers(window);
        previous = msSince(start) / 1000.0;
        return previous * 1000.0;
    };

    const double budget = 1000.0 / gameResolutionConfig().targetFps;
    fixLevel(level);
    for (double settled = 0.0; settled < 1.0;) settled += frame(noScreenshot) / 1000.0;
    ScreenshotTimes times;
    for (int s = 0; s < shots; ++s) {
        for (ScreenshotWay way : {noScreenshot, offTheFrame, inTheFrame}) {
            times.asking[way].push_back(frame(way));
            for (int i = 0; i < after; ++i) times.following[way].push_back(frame(noScreenshot));
        }
    }

    const glm::ivec2 framebuffer = gameScene().resolutionSize;
    std::printf(
        "\nF12 at the spawn, %s, budget %.1f ms; %d screenshots each way, the ways taking "
        "turns, %d frames after each:\n",
        renderLevelText(scaledSide(framebuffer.x, level.scale),
                        scaledSide(framebuffer.y, level.scale), level.samples, level.scale)
            .c_str(),
        budget, shots, after);
    printScreenshotTimes(times, budget);
}

// The table of every row and the lit route's ratio to its baseline.
void reportRows(const std::vector<Setting>& settingsList) {
    std::vector<Row> rows;
    for (const Setting& setting : settingsList) rows.push_back({setting.name, setting.run});
    const Run& allOn = settingsList[0].run;
    const Run& baseline = settingsList[RenderSwitches::entries().size() + 2].run;
    std::printf("\n");
    printTable(rows, allOn);
    std::printf("\nlit / baseline (every switch on): %.2f wall clock, %.2f CPU time\n",
                allOn.median() / baseline.median(), allOn.cpuMedian() / baseline.cpuMedian());
}

// The passes one by one, timed along the route with every switch on and with every switch off.
void reportPasses(GLFWwindow* window, int frames) {
    FramePasses& passes = gamePasses();
    const char* passNames[] = {"uniforms", "ambient", "light", "key"};
    for (bool on : {true, false}) {
        passes.switches = on ? RenderSwitches::allOn() : RenderSwitches::allOff();
        applyGameTextureSwitch();
        const auto timed = timePasses(window, frames);
        std::printf("\npasses to glFinish, every switch %s:\n", on ? "on" : "off");
        for (size_t p = 0; p < timed.size(); ++p) {
            std::printf("  %-14s median %7.1f ms   p99 %7.1f ms\n", passNames[p],
                        percentile(timed[p], 0.5), percentile(timed[p], 0.99));
        }
    }
    passes.switches = RenderSwitches::allOn();
    applyGameTextureSwitch();
}

// The light and mesh counters of the lit route with every switch on and every switch off.
void reportCounters(const std::vector<Setting>& settingsList) {
    const Run& allOn = settingsList[0].run;
    const Run& allOff = settingsList[RenderSwitches::entries().size() + 1].run;
    for (const auto& [name, run] :
         {std::pair{"every switch on", allOn}, std::pair{"every switch off", allOff}}) {
        const double n = double(std::max<size_t>(run.frameMs.size(), 1));
        std::printf(
            "\nroute, %s: lights drawn %.2f a frame (at most %d), culled %.2f; frustum "
            "tests passed %.1f, culled %.1f a frame\n",
            name, run.drawnLights / n, run.mostDrawn, run.culledLights / n, run.drawnMeshes / n,
            run.culledMeshes / n);
    }
    std::fflush(stdout);
}

// The stages of one frame, in drawing order, as reportStages times them. The light pass's
// stages are summed over the frame's lights; the volumes' geometry stage is timed in frames of
// its own, with the rasteriser discarding the volumes, and their fill is the rest.
enum Stage {
    stageUniforms,
    stageAmbient,
    stageStencilClear,
    stageVolumeGeometry,
    stageVolumes,
    stageLitMeshes,
    stageLightRest,
    stageKey,
    stageParticles,
    stagePresent,
    stageHud,
    stageSwap,
    stageCount
};
const char* const stageNames[stageCount] = {"uniforms",
                                            "ambient",
                                            "stencil clears",
                                            "volumes: geometry stage only",
                                            "volumes",
                                            "lit meshes",
                                            "light pass: rest",
                                            "key",
                                            "particles",
                                            "present (upscale)",
                                            "HUD",
                                            "buffer swap"};

// Wall clock and CPU time (every thread of the process) of each stage over the frames.
struct StageTimes {
    std::array<std::vector<double>, stageCount> wall, cpu;
    // The light pass's caster counts (LightPassProbe) summed over the frames, and the frames.
    double casters = 0, depthPassCasters = 0, depthPassFarCaps = 0;
    int frames = 0;
};

// One route frame of the whole drawing, at `level`, each stage timed from a glFinish to a
// glFinish; with `geometryOnly` the volumes' fill is discarded and only their time is kept.
void stageFrame(GLFWwindow* window, const Waypoint& at, const RenderLevel& level, bool geometryOnly,
                StageTimes& times) {
    LookAtCamera camera;
    camera.aim(at.eye, at.target);
    frustum.update(camera);
    torchParticles.cull();
    // The flames burn as in the game: a step of the simulation per frame (not timed).
    torchParticles.update(1.0f / 60.0f, camera.position);
    const glm::ivec2 framebuffer = beginSceneTarget(level);
    std::array<double, stageCount> frame{}, frameCpu{};
    glFinish();
    auto start = Clock::now();
    double cpuStart = processCpuMs();
    const auto lap = [&](Stage stage) {
        glFinish();
        frame[stage] += msSince(start);
        frameCpu[stage] += processCpuMs() - cpuStart;
        start = Clock::now();
        cpuStart = processCpuMs();
    };
    LightPassProbe probe;
    probe.discardVolumeFill = geometryOnly;
    probe.stageDone = [&](LightStage stage) {
        lap(stage == LightStage::stencilClear ? stageStencilClear
            : stage == LightStage::volumes    ? (geometryOnly ? stageVolumeGeometry : stageVolumes)
                                              : stageLitMeshes);
    };
    lightPassProbe = &probe;
    drawGameScene(camera, [&](FramePasses::Pass pass) {
        const Stage stages[] = {stageUniforms, stageAmbient, stageLightRest, stageKey};
        lap(stages[size_t(pass)]);
    });
    lightPassProbe = nullptr;
    if (!geometryOnly) {
        times.casters += probe.casters;
        times.depthPassCasters += probe.depthPassCasters;
        times.depthPassFarCaps += probe.depthPassFarCaps;
        ++times.frames;
    }
    torchParticles.drawParticles(camera);
    lap(stageParticles);
    presentSceneTarget();
    lap(stagePresent);
    HudInput hud;
    hud.width = framebuffer.x;
    hud.height = framebuffer.y;
    hud.cameraPosition = camera.position;
    hud.drawnMeshes = frustum.drawnCount;
    hud.culledMeshes = frustum.culledCount;
    hud.drawnLights = drawnLights;
    hud.culledLights = culledLights;
    drawHud(hud, gameState);
    lap(stageHud);
    glfwSwapBuffers(window);
    lap(stageSwap);
    for (int s = 0; s < stageCount; ++s) {
        if (geometryOnly == (s == stageVolumeGeometry)) {
            times.wall[size_t(s)].push_back(frame[size_t(s)]);
            times.cpu[size_t(s)].push_back(frameCpu[size_t(s)]);
        }
    }
}

// The frame's stages one by one along the route at 800 x 800 and 400 x 400 without
// multisampling, every switch on, every switch off and, with names in `without`, every switch on
// but those and, of several, every switch on but each of them; the settings take turns frame by
// frame. Medians per stage as one table.
void reportStages(GLFWwindow* window, int frames, const std::vector<std::string>& without,
                  const std::vector<float>& scales, bool atSpawn) {
    struct Column {
        std::string name;
        RenderLevel level;
        RenderSwitches switches;
        StageTimes times;
    };
    std::vector<Column> columns;
    for (const float scale : scales) {
        const RenderLevel level{scale, 0};
        const glm::ivec2 size = glm::max(glm::ivec2(glm::vec2(windowSize) * scale), glm::ivec2(1));
        const std::string at = std::to_string(size.x) + "x" + std::to_string(size.y) + " ";
        columns.push_back({at + "on", level, RenderSwitches::allOn(), {}});
        if (without.size() > 1) {
            for (const std::string& name : without) {
                columns.push_back({at + name + " off", level, onBut({name}), {}});
            }
        }
        if (!without.empty()) columns.push_back({at + "on but listed", level, onBut(without), {}});
        columns.push_back({at + "off", level, RenderSwitches::allOff(), {}});
    }
    FramePasses& passes = gamePasses();
    const int warmUp = std::max(2, frames / 10);
    for (int i = -warmUp; i < frames; ++i) {
        const Waypoint at =
            atSpawn ? spawnView()
                    : frameRouteAt(frames > 1 ? float(std::max(i, 0)) / float(frames - 1) : 0.0f);
        for (Column& column : columns) {
            passes.switches = column.switches;
            applyGameTextureSwitch();
            fixLevel(column.level);
            for (bool geometryOnly : {false, true}) {
                StageTimes scratch;
                stageFrame(window, at, column.level, geometryOnly, i < 0 ? scratch : column.times);
            }
        }
    }
    passes.switches = RenderSwitches::allOn();
    applyGameTextureSwitch();
    fixLevel(fullLevel);

    for (const bool cpu : {false, true}) {
        std::printf(
            "\nstages of the frame to glFinish, medians %s, %s (ms), no MSAA:\n"
            "| stage |",
            atSpawn ? "at the spawn view" : "along the route",
            cpu ? "CPU time of the process" : "wall clock");
        for (const Column& column : columns) std::printf(" %s |", column.name.c_str());
        std::printf("\n|---|");
        for (size_t c = 0; c < columns.size(); ++c) std::printf("---|");
        std::printf("\n");
        const auto median = [&](const Column& column, int s) {
            return percentile((cpu ? column.times.cpu : column.times.wall)[size_t(s)], 0.5);
        };
        for (int s = 0; s < stageCount; ++s) {
            std::printf("| %s |", stageNames[s]);
            for (const Column& column : columns) std::printf(" %.2f |", median(column, s));
            std::printf("\n");
        }
        std::printf("| sum of medians |");
        for (const Column& column : columns) {
            double sum = 0.0;
            for (int s = 0; s < stageCount; ++s) {
                if (s != stageVolumeGeometry) sum += median(column, s);
            }
            std::printf(" %.2f |", sum);
        }
        std::printf("\n");
    }
    std::printf(
        "\nshadow volumes a frame (casters in range of a drawn light, summed over the "
        "lights):\n| setting | in range | depth-pass | depth-pass with far cap |\n"
        "|---|---|---|---|\n");
    for (const Column& column : columns) {
        const double n = std::max(1, column.times.frames);
        std::printf("| %s | %.1f | %.1f | %.1f |\n", column.name.c_str(), column.times.casters / n,
                    column.times.depthPassCasters / n, column.times.depthPassFarCaps / n);
    }
    std::fflush(stdout);
}

// PSNR against the full picture at the waypoints, at fixed levels, with the picture passes on
// and off: what each pass does to the picture, apart from what it costs.
void reportPicturePsnr() {
    struct Variant {
        const char* name;
        RenderLevel level;
        bool sharpen;
    };
    const Variant variants[] = {
        {"full size, no MSAA", {1.0f, 0, false}, false},
        {"full size, FXAA", {1.0f, 0, true}, false},
        {"3/4 size, linear", {0.75f, 0, false}, false},
        {"3/4 size, sharpened", {0.75f, 0, false}, true},
        {"3/4 size, FXAA + sharpened", {0.75f, 0, true}, true},
        {"half size, linear", {0.5f, 0, false}, false},
        {"half size, sharpened", {0.5f, 0, false}, true},
        {"half size, FXAA + linear", {0.5f, 0, true}, false},
        {"half size, FXAA + sharpened", {0.5f, 0, true}, true},
    };
    std::printf("\nPSNR against the full picture (4x MSAA), window %dx%d, dB:\n| level |",
                windowSize.x, windowSize.y);
    for (size_t k = 0; k < frameRoute.size(); ++k) std::printf(" waypoint %zu |", k);
    std::printf(" mean |\n|---|");
    for (size_t k = 0; k <= frameRoute.size(); ++k) std::printf("---|");
    std::printf("\n");
    for (const Variant& variant : variants) {
        gamePasses().switches = RenderSwitches::allOn();
        gamePasses().switches.sharpenUpscale = variant.sharpen;
        std::printf("| %s |", variant.name);
        double sum = 0.0;
        for (const Waypoint& at : frameRoute) {
            const double value = psnrAgainstFull(at, variant.level);
            sum += value;
            std::printf(" %.2f |", value);
        }
        std::printf(" %.2f |\n", sum / double(frameRoute.size()));
        std::fflush(stdout);
    }
    gamePasses().switches = RenderSwitches::allOn();
}

// The held game at the game's floor and at each floor asked for, each also with the edge
// smoothing or other switches off when asked. Returns the level the first run held at the spawn.
RenderLevel reportHeldRuns(GLFWwindow* window, const Arguments& arguments) {
    std::vector<float> floors = {0.0f};
    floors.insert(floors.end(), arguments.floors.begin(), arguments.floors.end());
    std::optional<RenderLevel> atSpawn;
    for (float floor : floors) {
        const RenderLevel held = reportHeld(window, 3.0, 4.0, floor);
        if (!atSpawn) atSpawn = held;
        if (arguments.compareFxaa) {
            RenderSwitches noFxaa = RenderSwitches::allOn();
            noFxaa.fxaa = false;
            reportHeld(window, 3.0, 4.0, floor, noFxaa);
        }
        if (!arguments.heldWithout.empty()) {
            reportHeld(window, 3.0, 4.0, floor, onBut(arguments.heldWithout));
        }
    }
    gamePasses().switches = RenderSwitches::allOn();
    applyGameTextureSwitch();
    return *atSpawn;
}

}  // namespace

int main(int argc, char** argv) {
    const Arguments arguments = parseArguments(argc, argv);
    GLFWwindow* window = startHarness();
    if (window == nullptr) return 1;
    spawnView();  // taken while the player still stands there

    std::printf(
        "%zu shadow lights, %zu glow lights, window %dx%d, scene target 4x MSAA unless a row says "
        "otherwise, %s, %d frames a run\n",
        lightSet.shadowLights.size(), lightSet.glowLights.size(), windowSize.x, windowSize.y,
        reinterpret_cast<const char*>(glGetString(GL_RENDERER)), arguments.frames);

    if (arguments.stagesOnly) {
        reportStages(window, arguments.frames, arguments.stagesWithout, arguments.stagesScales,
                     arguments.stagesAtSpawn);
        shutdownGameProcess();
        return 0;
    }
    if (arguments.psnrOnly) {
        reportPicturePsnr();
        shutdownGameProcess();
        return 0;
    }
    if (arguments.postOnly) {
        reportPostPasses(window, arguments.frames);
        shutdownGameProcess();
        return 0;
    }
    if (arguments.heldOnly) {
        reportScreenshots(window, reportHeldRuns(window, arguments), 10, 3);
        shutdownGameProcess();
        return 0;
    }
    raceAGhostAtTheSpawn();
    if (!arguments.wholeWithout.empty()) {
        std::vector<Setting> rows = wholeRows(arguments.wholeWithout);
        runRows(window, rows, arguments.frames);
        std::printf("\n");
        std::vector<Row> table;
        for (const Setting& row : rows) table.push_back({row.name, row.run});
        printTable(table, rows[0].run);
        shutdownGameProcess();
        return 0;
    }
    if (arguments.ghostOnly) {
        std::vector<Setting> rows = ghostRows();
        runRows(window, rows, arguments.frames);
        std::printf("\n");
        printTable({{rows[0].name, rows[0].run}, {rows[1].name, rows[1].run}}, rows[1].run);
        shutdownGameProcess();
        return 0;
    }
    std::vector<Setting> rows = harnessRows(arguments.ppmPrefix);
    runRows(window, rows, arguments.frames);
    reportRows(rows);
    reportPasses(window, arguments.frames);
    reportCounters(rows);
    reportPostPasses(window, arguments.frames);
    reportScreenshots(window, reportHeldRuns(window, arguments), 10, 3);

    shutdownGameProcess();
    return 0;
}
