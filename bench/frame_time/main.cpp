// Frame-time harness: the shipped level rendered along a fixed camera route, the way the game
// draws a frame (frustum update, per-frame uniforms, platform animation, ambient pass, light pass,
// key pass), in an 800 x 800 window with 4x multisampling.
//
// The route is flown twice: once with the light pass and once without it (the baseline), so the
// cost of the stencil shadow volumes shows on its own. Reported per run: median and 99th
// percentile of the frame time (wall clock from the start of a frame to the end of its GPU work:
// each frame ends with glFinish so frames do not overlap), the time of each pass both from
// GL_TIME_ELAPSED queries and as wall clock up to a glFinish after the pass, and the light and
// mesh counters. The second figure is there because Mesa's llvmpipe defers rasterisation past
// the end of a timer query, so its GPU timer figures miss most of the work; on a hardware driver
// the two agree closely.
//
// Usage (from anywhere; it changes to the repository root):
//   bench_frame_time [frames per run, default 240] [--ppm PREFIX]
// With --ppm, the lit run also writes PREFIX_<k>.ppm at each waypoint k of the route.
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "framework/shader.h"
#include "lighting/frustum.h"
#include "lighting/point_light.h"
#include "physics/camera.h"
#include "physics/obstacle_context.h"
#include "physics/physics_world.h"
#include "scene/dynamic_model.h"
#include "scene/model.h"
#include "shadows/light_pass.h"
#include "shadows/shadow_programs.h"
#include "tests/support/look_at_camera.h"

namespace {

constexpr int windowSize = 800;

// The camera of the route: placed and aimed directly, with the game's lens.
using RouteCamera = test::LookAtCamera;

// Eye and look-at points along the player's way: spawn hall, tower floor, the climb, the key
// ledge, the balcony and corridor, the door room.
struct Waypoint {
    glm::vec3 eye;
    glm::vec3 target;
};
const std::array<Waypoint, 7> route = {{
    {{0.0f, 7.3f, 30.0f}, {0.0f, 5.0f, 4.0f}},
    {{0.0f, 7.0f, 10.0f}, {0.0f, 9.0f, -20.0f}},
    {{5.0f, 6.0f, -20.0f}, {-15.0f, 10.0f, -28.0f}},
    {{-10.0f, 24.0f, -20.0f}, {-12.0f, 21.0f, -45.0f}},
    {{18.0f, 47.0f, -25.0f}, {17.0f, 46.0f, -46.0f}},
    {{19.0f, 47.0f, 0.0f}, {19.0f, 46.0f, 30.0f}},
    {{0.0f, 47.0f, 38.0f}, {0.0f, 46.0f, 48.0f}},
}};

Waypoint routeAt(float t) {  // t in 0 … 1 over the whole route
    const float position = std::clamp(t, 0.0f, 1.0f) * float(route.size() - 1);
    const size_t i = std::min(size_t(position), route.size() - 2);
    const float f = position - float(i);
    return {glm::mix(route[i].eye, route[i + 1].eye, f),
            glm::mix(route[i].target, route[i + 1].target, f)};
}

enum Pass { ambientPass, lightPass, keyPass, passCount };
const char* passNames[passCount] = {"ambient", "light", "key"};

struct FrameRecord {
    double frameMs = 0.0;
    std::array<double, passCount> finishedMs{};  // wall clock of each pass up to glFinish
    std::array<GLuint, passCount> queries{};
    std::int32_t drawnLights = 0, culledLights = 0, drawnMeshes = 0, culledMeshes = 0;
};

struct Programs {
    std::shared_ptr<Shader> texture, cel, ambient;
};

struct Level {
    std::vector<Model> sceneList;
    std::vector<Model> keyList;
    DynamicModel* platforms = nullptr;
};

void drawAmbient(Shader& ambient, std::vector<Model>& models) {
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDrawBuffer(GL_BACK);
    for (Model& model : models) model.drawWithShader(ambient);
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

void writePpm(const std::string& path) {
    // Resolve the multisampled back buffer before reading it.
    GLuint fbo = 0, colour = 0;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, windowSize, windowSize);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glBlitFramebuffer(0, 0, windowSize, windowSize, 0, 0, windowSize, windowSize,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    std::vector<unsigned char> pixels(size_t(windowSize) * windowSize * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, windowSize, windowSize, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &colour);
    glDeleteFramebuffers(1, &fbo);

    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << windowSize << " " << windowSize << "\n255\n";
    for (int y = windowSize - 1; y >= 0; --y) {
        out.write(reinterpret_cast<const char*>(&pixels[size_t(y) * windowSize * 3]),
                  windowSize * 3);
    }
    std::cout << "wrote " << path << std::endl;
}

// Flies the route once and returns one record per frame.
std::vector<FrameRecord> flyRoute(GLFWwindow* window, const Programs& programs,
                                  const std::vector<std::shared_ptr<Shader>>& shaderList,
                                  Level& level, int frames, bool withLightPass,
                                  const std::string& ppmPath) {
    RouteCamera camera;
    camera.aim(route[0].eye, route[0].target);
    frustum = Frustum(camera);

    std::vector<FrameRecord> records(static_cast<size_t>(frames));
    for (FrameRecord& record : records) glGenQueries(passCount, record.queries.data());

    for (int i = 0; i < frames; ++i) {
        FrameRecord& record = records[size_t(i)];
        const auto start = std::chrono::steady_clock::now();

        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glfwPollEvents();

        const Waypoint at = routeAt(frames > 1 ? float(i) / float(frames - 1) : 0.0f);
        camera.aim(at.eye, at.target);
        frustum.update(camera);

        const glm::mat4 viewProj = camera.getViewProjection();
        for (const auto& program : {programs.texture, programs.cel}) {
            program->use();
            program->setUniform("viewProjMatrix", viewProj);
            program->setUniform("camera_world", camera.getPosition());
        }
        programs.ambient->use();
        programs.ambient->setUniform("viewProjMatrix", viewProj);
        programs.ambient->setUniform("camera_world", camera.getPosition());
        setLightArrayUniforms(lightSet.glowLights, programs.ambient);
        shadowVolumeShader->use();
        shadowVolumeShader->setUniform("viewProjMatrix", viewProj);

        if (level.platforms) level.platforms->animate(1.0f / 60.0f);

        const auto timed = [&](Pass pass, const auto& draw) {
            glFinish();
            const auto passStart = std::chrono::steady_clock::now();
            glBeginQuery(GL_TIME_ELAPSED, record.queries[pass]);
            draw();
            glEndQuery(GL_TIME_ELAPSED);
            glFinish();
            record.finishedMs[pass] = std::chrono::duration<double, std::milli>(
                                          std::chrono::steady_clock::now() - passStart)
                                          .count();
        };
        timed(ambientPass, [&] { drawAmbient(*programs.ambient, level.sceneList); });
        timed(lightPass, [&] {
            if (withLightPass) {
                drawLightPass(shaderList, level.sceneList);
                record.drawnLights = drawnLights;
                record.culledLights = culledLights;
            }
        });
        timed(keyPass, [&] { drawAmbient(*programs.ambient, level.keyList); });

        record.drawnMeshes = frustum.drawnCount;
        record.culledMeshes = frustum.culledCount;
        if (!ppmPath.empty()) {
            // A picture at every waypoint the route passes in this frame.
            for (size_t k = 0; k < route.size(); ++k) {
                const int at = int(std::lround(double(k) * (frames - 1) / (route.size() - 1)));
                if (at == i && (k == 0 || at != int(std::lround(double(k - 1) * (frames - 1) /
                                                                (route.size() - 1))))) {
                    writePpm(ppmPath + "_" + std::to_string(k) + ".ppm");
                }
            }
        }

        glfwSwapBuffers(window);
        glFinish();
        record.frameMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
    }
    return records;
}

void report(const char* title, const std::vector<FrameRecord>& records) {
    std::vector<double> frame;
    std::array<std::vector<double>, passCount> passes, finished;
    double drawn = 0, culled = 0, meshes = 0, culledMeshes = 0;
    std::int32_t mostDrawn = 0;
    for (const FrameRecord& record : records) {
        frame.push_back(record.frameMs);
        for (int p = 0; p < passCount; ++p) {
            GLuint64 ns = 0;
            glGetQueryObjectui64v(record.queries[size_t(p)], GL_QUERY_RESULT, &ns);
            passes[size_t(p)].push_back(double(ns) / 1.0e6);
            finished[size_t(p)].push_back(record.finishedMs[size_t(p)]);
        }
        drawn += record.drawnLights;
        culled += record.culledLights;
        meshes += record.drawnMeshes;
        culledMeshes += record.culledMeshes;
        mostDrawn = std::max(mostDrawn, record.drawnLights);
    }
    const double n = double(std::max<size_t>(records.size(), 1));
    std::printf("%s (%zu frames)\n", title, records.size());
    std::printf("  frame time      median %8.2f ms   p99 %8.2f ms\n", percentile(frame, 0.5),
                percentile(frame, 0.99));
    for (int p = 0; p < passCount; ++p) {
        std::printf(
            "  %-8s pass   median %8.2f ms   p99 %8.2f ms  GPU timer;  median %8.2f ms   "
            "p99 %8.2f ms  to glFinish\n",
            passNames[p], percentile(passes[size_t(p)], 0.5), percentile(passes[size_t(p)], 0.99),
            percentile(finished[size_t(p)], 0.5), percentile(finished[size_t(p)], 0.99));
    }
    std::printf("  lights per frame: drawn %.2f (at most %d), culled %.2f\n", drawn / n, mostDrawn,
                culled / n);
    std::printf("  frustum tests per frame: passed %.1f, culled %.1f\n", meshes / n,
                culledMeshes / n);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 240;
    std::string ppmPath;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--ppm") == 0 && i + 1 < argc) {
            ppmPath = std::filesystem::absolute(argv[++i]).string();
        } else {
            frames = std::max(1, std::atoi(argv[i]));
        }
    }
    std::filesystem::current_path(UMBRA_SOURCE_DIR);

    if (!glfwInit()) {
        std::cerr << "ERROR: no display (run under xvfb-run)" << std::endl;
        return 1;
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    glfwWindowHint(GLFW_SAMPLES, 4);
    GLFWwindow* window = glfwCreateWindow(windowSize, windowSize, "frame time", nullptr, nullptr);
    if (!window) {
        std::cerr << "ERROR: could not open an OpenGL 4.3 window" << std::endl;
        glfwTerminate();
        return 1;
    }
    glfwMakeContextCurrent(window);
    glfwSwapInterval(0);
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) {
        std::cerr << "ERROR: glewInit failed" << std::endl;
        return 1;
    }
    glGetError();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);

    {
        PhysicsWorld world;
        if (!world.initPhysics()) {
            std::cerr << "ERROR: " << world.errorMessage << std::endl;
            return 1;
        }
        ObstacleContext obstacles(*world.collisionWorld);

        Programs programs;
        programs.texture = std::make_shared<Shader>("texture.vert", "texture.frag");
        programs.cel = std::make_shared<Shader>("cel.vert", "cel.frag");
        programs.ambient = std::make_shared<Shader>("ambient.vert", "ambient.frag");
        shadowVolumeShader = std::make_shared<ExtendedShader>(
            "shadow_volume.vert", "shadow_volume.geom", "shadow_volume.frag");
        const std::vector<std::shared_ptr<Shader>> shaderList = {programs.texture, programs.cel};

        // The loaders print a line per mesh; keep the report readable.
        std::cout.setstate(std::ios::failbit);
        loadLights("scenes/dungeon/lights.fbx");
        StaticModel dungeonMain("scenes/dungeon/dungeonMain.fbx", glm::vec3(0.0f), shaderList,
                                world, frustum);
        StaticModel dungeonSide("scenes/dungeon/dungeonSide.fbx", glm::vec3(0.0f), shaderList,
                                world, frustum);
        StaticModel key("items/key.fbx", glm::vec3(0.0f), shaderList, world, frustum);
        DynamicModel platforms("scenes/dungeon/movingPlatforms.fbx", glm::vec3(0.0f), shaderList,
                               world, obstacles, frustum);
        std::cout.clear();

        Level level;
        level.sceneList.push_back(dungeonMain);
        level.sceneList.push_back(dungeonSide);
        level.sceneList.push_back(platforms);
        level.keyList.push_back(key);
        level.platforms = &platforms;
        std::printf(
            "level: %zu + %zu + %zu meshes, %zu shadow lights, %zu glow lights, %dx%d 4x "
            "MSAA, %s\n",
            dungeonMain.meshes.size(), dungeonSide.meshes.size(), platforms.meshes.size(),
            lightSet.shadowLights.size(), lightSet.glowLights.size(), windowSize, windowSize,
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

        // One untimed frame warms up shader compilation and texture residency.
        flyRoute(window, programs, shaderList, level, 1, true, "");
        const auto lit = flyRoute(window, programs, shaderList, level, frames, true, ppmPath);
        report("with light pass", lit);
        const auto baseline = flyRoute(window, programs, shaderList, level, frames, false, "");
        report("baseline: light pass off", baseline);

        shadowVolumeShader.reset();
    }
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
