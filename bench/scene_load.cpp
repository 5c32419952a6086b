// Start-up cost of one level file: a StaticModel loaded from a generated FBX file of about 50,000
// triangles in ten material groups of closed boxes, the last group "Collision" geometry. Covers
// the Assimp import with the game's flags, geometry extraction, the GPU upload, the adjacency
// build of every shadow caster and the cooking of the collision mesh. Reported as triangles per
// second. Needs a display (run under xvfb-run) and python3 for the generator.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "framework/shader.h"
#include "lighting/frustum.h"
#include "physics/physics_world.h"
#include "scene/model.h"

namespace {

const char* vertexText = R"(#version 430 core
layout(location = 0) in vec3 position;
uniform mat4 modelMatrix;
void main() { gl_Position = modelMatrix * vec4(position, 1.0); })";
const char* fragmentText = R"(#version 430 core
uniform vec3 baseColorDiffuse;
out vec4 colour;
void main() { colour = vec4(baseColorDiffuse, 1.0); })";

void BM_LoadStaticModel50kTriangles(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::temp_directory_path() / ("umbra_scene_load_" + std::to_string(getpid()));
    fs::create_directories(folder / "assets");
    const std::string generate = std::string("python3 '") + UMBRA_SOURCE_DIR +
                                 "/tools/make_fixtures.py' --dense 50000 '" +
                                 (folder / "assets" / "dense.fbx").string() + "'";
    if (std::system(generate.c_str()) != 0) {
        state.SkipWithError("could not generate the FBX file");
        return;
    }
    const fs::path previous = fs::current_path();
    fs::current_path(folder);

    if (!glfwInit()) {
        state.SkipWithError("no display");
        return;
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(64, 64, "bench", nullptr, nullptr);
    if (window == nullptr) {
        glfwTerminate();
        state.SkipWithError("no OpenGL 4.3 context");
        return;
    }
    glfwMakeContextCurrent(window);
    glewExperimental = GL_TRUE;
    glewInit();
    {
        std::shared_ptr<Shader> shader(Shader::fromText(vertexText, fragmentText));
        const std::vector<std::shared_ptr<Shader>> shaders{shader, shader};
        Frustum frustum;
        // The generator makes whole boxes of 12 triangles.
        const std::int64_t fileTriangles = 50000 / 12 * 12;
        // The loader's console lines would swamp the report.
        std::ostringstream discard;
        std::streambuf* console = std::cout.rdbuf(discard.rdbuf());
        for (auto _ : state) {
            state.PauseTiming();
            PhysicsWorld world;
            world.initPhysics();
            discard.str("");
            state.ResumeTiming();
            StaticModel model("dense.fbx", glm::vec3(0.0f), shaders, world, frustum,
                              ModelPlace{"assets/", "assets/textures/dungeon/"});
            glFinish();
            state.PauseTiming();
            if (model.meshes.size() != 9) {
                state.SkipWithError("the generated file did not load as nine visible meshes");
            }
            state.ResumeTiming();
        }
        std::cout.rdbuf(console);
        state.SetItemsProcessed(state.iterations() * fileTriangles);
    }
    glfwDestroyWindow(window);
    glfwTerminate();
    fs::current_path(previous);
    fs::remove_all(folder);
}
BENCHMARK(BM_LoadStaticModel50kTriangles)->Unit(benchmark::kMillisecond);

}  // namespace
