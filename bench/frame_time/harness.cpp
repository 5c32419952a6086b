/*
 * Runs the game on a benchmark window and times its frames in two forms: routeFrame drives the
 * scene passes through a camera of its own, while wholeFrame moves the player and runs the game's
 * update. Both append wall and CPU milliseconds to a Run, together with light counts that drawing
 * leaves in globals, and both end in glFinish so that the time includes the GPU's work. The game
 * is reached through the window of the current GL context, so startHarness has to succeed before a
 * frame is drawn. Pictures come from the back buffer and are therefore read after presenting and
 * before the swap.
 */
#include "bench/frame_time/harness.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

#include "app/game.h"
#include "app/game_process.h"
#include "app/input/window_pause.h"
#include "app/render/frame_passes.h"
#include "app/render/game_level.h"
#include "app/render/game_scene.h"
#include "app/render/portal_culling.h"
#include "level/level.h"
#include "lighting/frustum.h"
#include "physics/look_at_camera.h"
#include "overlay/text_renderer.h"
#include "physics/player.h"
#include "shadows/light_pass.h"

glm::ivec2 windowSize{800, 800};

void fixLevel(const RenderLevel& level) {
    if (benchGame().scene->renderLevel() == level) return;
    // Starting from the game's own configuration keeps the fields not set here, such as the target
    // frame rate, as they are.
    DynamicResolution::Config config = benchGame().scene->resolutionConfig;
    config.enabled = false;
    config.maxScale = level.scale;
    config.maxSamples = level.samples;
    config.fxaa = level.fxaa;
    benchGame().scene->restartResolution(config);
    benchGame().scene->beginTarget(level);
    // The new buffers are first written by that clear: the driver's allocation and the memory's
    // first touch happen here, not in the row's timed frame.
    glFinish();
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1.0e6;
}

const std::vector<Waypoint>& frameRoute() {
    return benchGame().scene->level->description().views;
}

Waypoint frameRouteAt(float t) {
    return routePointAt(frameRoute(), t);
}

// Turns the even spacing of routePointAt round: with 5 views and 101 frames, waypoint 2 falls on
// frame 2 * 100 / 4 = 50. The route needs at least two views, or the divisor is zero.
int waypointFrame(size_t k, int frames) {
    return int(std::lround(double(k) * (frames - 1) / double(frameRoute().size() - 1)));
}

// Sorts its own copy and takes the nearest rank without interpolating, so the result is a value
// that was really measured. For 10 values, p = 0.5 gives 4.5 + 0.5, index 5, and p = 0.99 gives
// 8.91 + 0.5, index 9, the largest. No values give 0.
double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

std::vector<unsigned char> windowPixels() {
    GLuint fbo = 0, colour = 0;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, windowSize.x, windowSize.y);
    // Only the draw side is rebound, so the blit takes its source from the framebuffer the caller
    // left bound for reading.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glBlitFramebuffer(0, 0, windowSize.x, windowSize.y, 0, 0, windowSize.x, windowSize.y,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    std::vector<unsigned char> pixels(size_t(windowSize.x) * windowSize.y * 3);
    // Rows must be packed without padding to fit the vector. At a width of 638 a row is 1914
    // bytes, which the default alignment of 4 would stretch to 1916, writing past the end.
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
    // GL returns the bottom row first and PPM stores the top row first, so the rows are written in
    // reverse.
    for (int y = windowSize.y - 1; y >= 0; --y) {
        out.write(reinterpret_cast<const char*>(&pixels[size_t(y) * windowSize.x * 3]),
                  windowSize.x * 3);
    }
}

// The length of `a` drives the loop, so `b` must be at least as long. If every byte differs by 1,
// the mean square is 1 and the result is 10 * log10(65025), about 48.1 dB. Two empty pictures
// count as equal.
double psnr(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    double squares = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = double(a[i]) - double(b[i]);
        squares += d * d;
    }
    const double mean = squares / double(std::max<size_t>(a.size(), 1));
    return mean > 0.0 ? 10.0 * std::log10(255.0 * 255.0 / mean) : 99.0;
}

void routeFrame(GLFWwindow* window, const Waypoint& at, const RenderLevel& level, Run& run,
                const std::string& ppmPath) {
    LookAtCamera camera;
    const auto start = Clock::now();
    const double cpuStart = processCpuMs();
    glfwPollEvents();
    camera.aim(at.eye, at.target);
    // The mesh counts read below come from this shared frustum, so it has to follow the camera
    // before the scene is drawn.
    frustum.update(camera);
    benchGame().scene->beginTarget(level);
    benchGame().scene->draw(camera);
    benchGame().scene->presentTarget();
    // The counters are summed over the run's frames, so a reader divides by the number of frames
    // for a mean; mostDrawn alone keeps a maximum.
    run.drawnLights += drawnLights;
    run.culledLights += culledLights;
    run.portalLights += portalCulledLights;
    run.portalMeshes += benchGame().scene->passes->portalCounters.culledMeshes;
    run.mostDrawn = std::max(run.mostDrawn, drawnLights);
    run.drawnMeshes += frustum.drawnCount;
    run.culledMeshes += frustum.culledCount;
    // The back buffer is undefined after a swap, so the picture is taken first. This lies inside
    // the timed span: a frame given a path also carries the cost of reading and writing the file.
    if (!ppmPath.empty()) writePpm(ppmPath);
    glfwSwapBuffers(window);
    glFinish();
    run.frameMs.push_back(msSince(start));
    run.cpuMs.push_back(processCpuMs() - cpuStart);
}

Game& benchGame() {
    return gameOf(glfwGetCurrentContext());
}

Waypoint spawnView() {
    const LevelDescription& level = benchGame().scene->level->description();
    // Yaw 0 looks along -z, as the player's camera turns.
    const glm::vec3 facing(-std::sin(level.yaw) * std::cos(level.pitch), std::sin(level.pitch),
                           -std::cos(level.yaw) * std::cos(level.pitch));
    // With yaw and pitch 0 the facing is (0, 0, -1) and the look-at point lies 0.2 lower, so the
    // view tilts down by about 11 degrees.
    return {level.spawn, level.spawn + facing + glm::vec3(0.0f, -0.2f, 0.0f)};
}

// Finds the angles by trial: each of the four sign combinations of yaw and pitch is set on the
// real camera, and the one whose view direction has the largest dot product with the wanted
// direction is kept. `eye` and `target` must differ, or the direction cannot be normalised.
void aimPlayer(const glm::vec3& eye, const glm::vec3& target) {
    const glm::vec3 d = glm::normalize(target - eye);
    Camera& camera = *player.camera;
    // Lower than a dot product of unit vectors can be, so the first combination is accepted; on a
    // tie the earlier one stays.
    float best = -2.0f;
    float bestYaw = 0.0f, bestPitch = 0.0f;
    for (float yawSign : {1.0f, -1.0f}) {
        for (float pitchSign : {1.0f, -1.0f}) {
            camera.yaw = yawSign * std::atan2(-d.x, -d.z);
            // Rounding can leave a normalised component slightly above 1, for which asin would
            // return NaN.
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
    // The body moves along with the camera, placed so that its eye offset ends at `eye`; otherwise
    // the next simulation step would start from the old place.
    player.controller->setPosition(glm::dvec3(eye) - player.eyeOffset);
    camera.setPosition(eye.x, eye.y, eye.z);
}

void wholeFrame(GLFWwindow* window, const Waypoint* at, Run& run) {
    static const NoKeys keys;
    if (at) aimPlayer(at->eye, at->target);
    // The simulation advances by the length of the run's previous frame, converted to seconds; an
    // empty run starts with a sixtieth. Moving the player comes before the clock starts and is not
    // counted.
    const double previous = run.frameMs.empty() ? 1.0 / 60.0 : run.frameMs.back() / 1000.0;
    const auto start = Clock::now();
    const double cpuStart = processCpuMs();
    glfwPollEvents();
    updateFrame(benchGame(), previous, keys);
    glfwSwapBuffers(window);
    glFinish();
    run.frameMs.push_back(msSince(start));
    run.cpuMs.push_back(processCpuMs() - cpuStart);
    run.drawnLights += drawnLights;
    run.mostDrawn = std::max(run.mostDrawn, drawnLights);
}

void writeLevelPictures(GLFWwindow* window, const std::string& prefix) {
    const GameLevel& played = *benchGame().scene->level;
    const LevelDescription& level = played.description();
    const glm::vec3 zone = 0.5f * (level.keyZone.min + level.keyZone.max);
    const glm::vec3 door = 0.5f * (level.doorZone.min + level.doorZone.max);
    // The key as its file models it (the meshes of the key file), else the zone's middle.
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (const LevelMesh& mesh : played.level.geometry.meshes) {
        if (mesh.file != level.files.key) continue;
        lo = glm::min(lo, mesh.bounds.min);
        hi = glm::max(hi, mesh.bounds.max);
    }
    // The box starts inverted, so lo.x <= hi.x holds only if a mesh of the key file was found.
    const glm::vec3 key = lo.x <= hi.x ? 0.5f * (lo + hi) : zone;
    // From the door's side of the key, a few steps back and a little above: the key on its
    // ledge in view, the room behind it.
    glm::vec3 back = door - key;
    back.y = 0.0f;
    // If the door lies straight above or below the key, nothing is left after flattening and
    // normalising would fail, so +z is used.
    back = glm::length(back) > 1e-3f ? glm::normalize(back) : glm::vec3(0.0f, 0.0f, 1.0f);
    const Waypoint atKey{key + 4.0f * back + glm::vec3(0.0f, 1.5f, 0.0f), key};
    textRenderer.showHelp = false;
    const std::pair<const char*, Waypoint> places[] = {{"spawn", spawnView()}, {"key", atKey}};
    for (const auto& [name, at] : places) {
        Run run;
        for (int i = 0; i < 30; ++i) wholeFrame(window, &at, run);
        // The simulation may have moved the player during the frames before, so the view is set
        // again for the frame that is kept.
        aimPlayer(at.eye, at.target);
        glfwPollEvents();
        updateFrame(benchGame(), 1.0 / 30.0, NoKeys());
        writePpm(prefix + "_" + name + ".ppm");
        glfwSwapBuffers(window);
    }
}

// The reference's medians are the divisors, so it must hold measured frames.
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

std::vector<std::string> commaList(const char* word) {
    std::vector<std::string> items;
    std::stringstream list(word);
    // An empty item between two commas is kept, while an empty word gives no items and a trailing
    // comma adds none.
    for (std::string item; std::getline(list, item, ',');) items.push_back(item);
    return items;
}

RenderSwitches onBut(const std::vector<std::string>& names) {
    RenderSwitches switches = RenderSwitches::allOn();
    for (const RenderSwitches::Entry& entry : RenderSwitches::entries()) {
        // A name that matches no entry has no effect and raises no error.
        if (std::find(names.begin(), names.end(), entry.name) != names.end()) {
            entry.of(switches) = false;
        }
    }
    return switches;
}

std::string namesOff(const RenderSwitches& switches) {
    std::string names;
    for (const RenderSwitches::Entry& entry : RenderSwitches::entries()) {
        // A switch that allOn() itself leaves off is not listed, so the result holds just the
        // differences from it.
        if (entry.of(RenderSwitches::allOn()) && !(entry.of(switches))) {
            names += std::string(names.empty() ? "" : ", ") + entry.name;
        }
    }
    return names;
}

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
    // The buffer is local to this function, so std::cout must get its own back before the return.
    std::streambuf* const standardOutput = std::cout.rdbuf(startupLines.rdbuf());
    GLFWwindow* window = startGameProcess(settings, options);
    std::cout.rdbuf(standardOutput);
    if (window == nullptr) std::cerr << startupLines.str() << std::flush;
    // The harness plays its window whether or not the desktop gave it the focus at the start.
    if (window != nullptr) windowFocusCallback(window, GLFW_TRUE);
    return window;
}

std::vector<unsigned char> sceneAt(const Waypoint& at, const RenderLevel& level) {
    LookAtCamera camera;
    camera.aim(at.eye, at.target);
    frustum.update(camera);
    benchGame().scene->beginTarget(level);
    benchGame().scene->draw(camera);
    benchGame().scene->presentTarget(level);
    return windowPixels();
}

// No simulation step runs between the two pictures, so both show the same moment from the same
// place.
double psnrAgainstFull(const Waypoint& at, const RenderLevel& level) {
    const std::vector<unsigned char> held = sceneAt(at, level);
    const std::vector<unsigned char> full = sceneAt(at, fullLevel);
    // Back at the held level, so the next frame does not pay for the reallocation.
    benchGame().scene->beginTarget(level);
    glFinish();
    return psnr(held, full);
}
