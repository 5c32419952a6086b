// Fuzz target of the game's walk over imported scenes: every input is written as an FBX file and
// loaded the way the game start-up loads its scene files: as a StaticModel (node transformations
// baked in, "Collision" sub-meshes cooked into the physics world), as a DynamicModel (node tree,
// key frames, "Collision" nodes as box obstacles), then animated for a few frames, and as the
// light scene (loadLights). The models upload to a real OpenGL context, a hidden window created
// once; each input gets a fresh physics world, and everything an input created (GL objects, the
// process-wide lights) is released after it, so inputs do not add up.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "framework/shader.h"
#include "lighting/frustum.h"
#include "lighting/point_light.h"
#include "physics/obstacle_context.h"
#include "physics/physics_world.h"
#include "scene/dynamic_model.h"
#include "scene/model.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz_scene set-up failed: %s\n", what);
    std::abort();
}

void writeFile(const std::string& path, const void* bytes, std::size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) fail(path.c_str());
    if (size > 0) std::fwrite(bytes, 1, size, file);
    std::fclose(file);
}

// A 4 x 4 DXT1 texture of one colour.
std::string solidDds() {
    std::string bytes(128 + 8, '\0');
    auto put32 = [&](std::size_t offset, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
    };
    bytes.replace(0, 4, "DDS ");
    put32(4, 124);
    put32(12, 4);
    put32(16, 4);
    put32(20, 8);
    put32(76, 32);
    bytes.replace(84, 4, "DXT1");
    bytes[128] = bytes[130] = char(0xE0);
    return bytes;
}

const char* const vertexText = R"(#version 430 core
layout(location = 0) in vec3 position;
uniform mat4 modelMatrix;
void main() { gl_Position = modelMatrix * vec4(position, 1.0); })";
const char* const fragmentText = R"(#version 430 core
uniform vec3 baseColorDiffuse;
out vec4 colour;
void main() { colour = vec4(baseColorDiffuse, 1.0); })";

// The game folder: a scratch working directory with the default texture and the texture names
// the seed scenes use, and the hidden window whose context the models upload to.
struct Game {
    Game() {
        char pattern[] = "/tmp/umbra-fuzz-scene-XXXXXX";
        if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) fail("scratch directory");
        for (const char* dir : {"assets", "assets/textures", "assets/textures/dungeon"}) {
            if (mkdir(dir, 0755) != 0) fail(dir);
        }
        const std::string texture = solidDds();
        writeFile("assets/textures/black_base.dds", texture.data(), texture.size());
        for (const char* name : {"a.dds", "b.dds", "s.dds"}) {
            writeFile(std::string("assets/textures/dungeon/") + name, texture.data(),
                      texture.size());
        }

        if (!glfwInit()) fail("glfwInit (is there a display?)");
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        window = glfwCreateWindow(16, 16, "fuzz_scene", nullptr, nullptr);
        if (window == nullptr) fail("an OpenGL 4.3 core window");
        glfwMakeContextCurrent(window);
        glewExperimental = GL_TRUE;
        if (glewInit() != GLEW_OK) fail("glewInit");
        glGetError();

        shaders = {std::shared_ptr<Shader>(Shader::fromText(vertexText, fragmentText)),
                   std::shared_ptr<Shader>(Shader::fromText(vertexText, fragmentText))};
    }

    GLFWwindow* window = nullptr;
    std::vector<std::shared_ptr<Shader>> shaders;
    Frustum frustum;
};

Game& game() {
    static Game instance;
    return instance;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    game();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Game& g = game();
    writeFile("assets/fuzz.fbx", data, size);

    PhysicsWorld world;
    if (!world.initPhysics()) fail(world.errorMessage.c_str());
    {
        // Its GL objects go with it at the end of the block.
        StaticModel level("fuzz.fbx", glm::vec3(0.0f), g.shaders, world, g.frustum,
                          ModelPlace{"assets/", "assets/textures/dungeon/"});
    }
    {
        ObstacleContext obstacles(*world.collisionWorld);
        DynamicModel platforms("fuzz.fbx", glm::vec3(0.0f, -1.0f, 2.0f), g.shaders, world,
                               obstacles, g.frustum,
                               ModelPlace{"assets/", "assets/textures/dungeon/"});
        // Frames of uneven length, one long enough to wrap the clock.
        for (float deltaTime : {0.0f, 1.0f / 60.0f, 0.5f, 20.0f, 1.0f / 30.0f}) {
            platforms.animate(deltaTime);
        }
    }
    loadLights("fuzz.fbx");
    lightSet = LightSet();
    world.releasePhysics();
    return 0;
}
