// A game folder for the model tests: a temporary directory that becomes the working directory,
// with the FBX fixtures under assets/, small DXT1 textures where the loaders look for them, two
// flat-colour programs standing in for the texture and cel programs, and a real GL context.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/shader.h"
#include "support/gl_context.h"
#include "support/process.h"

namespace scenetest {

using test::readFile;

// A 4 x 4 DXT1 file of one opaque colour (RGB 5:6:5).
inline std::string solidDds(std::uint16_t colour) {
    std::string bytes(128, '\0');
    auto put32 = [&](size_t offset, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
    };
    bytes.replace(0, 4, "DDS ");
    put32(4, 124);
    put32(12, 4);  // height
    put32(16, 4);  // width
    put32(20, 8);  // top-level size
    put32(76, 32);
    bytes.replace(84, 4, "DXT1");
    std::string block(8, '\0');
    block[0] = block[2] = char(colour & 0xFF);
    block[1] = block[3] = char(colour >> 8);
    return bytes + block;
}

// Shows the mesh's flat base colour, placed by "modelMatrix" and seen from above: world x and z
// in -10..10 fill the clip square.
inline const char* topViewVertex = R"(#version 430 core
layout(location = 0) in vec3 position;
uniform mat4 modelMatrix;
void main() {
    vec4 world = modelMatrix * vec4(position, 1.0);
    gl_Position = vec4(world.x / 10.0, world.z / 10.0, 0.0, 1.0);
})";
inline const char* baseColourFragment = R"(#version 430 core
uniform vec3 baseColorDiffuse;
out vec4 colour;
void main() { colour = vec4(baseColorDiffuse, 1.0); })";

// A shadow-volume stand-in: passes each triangle of a triangles-with-adjacency primitive on, so
// a primitives-generated query counts the caster triangles drawn.
inline const char* volumeVertex = R"(#version 430 core
layout(location = 0) in vec3 position;
uniform mat4 modelMatrix;
void main() { gl_Position = modelMatrix * vec4(position, 1.0); })";
inline const char* volumeGeometry = R"(#version 430 core
layout(triangles_adjacency) in;
layout(triangle_strip, max_vertices = 3) out;
void main() {
    gl_Position = gl_in[0].gl_Position; EmitVertex();
    gl_Position = gl_in[2].gl_Position; EmitVertex();
    gl_Position = gl_in[4].gl_Position; EmitVertex();
    EndPrimitive();
})";
inline const char* volumeFragment = R"(#version 430 core
void main() {})";

class SceneFiles : public ::testing::Test {
protected:
    // One context for the whole suite: every X connection opened is one more chance for the
    // display to refuse it.
    static void SetUpTestSuite() { context = new test::GlContext(); }
    static void TearDownTestSuite() {
        delete context;
        context = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(gl.ok());
        gl.debugMessages.clear();
        for (const char* name : {"three_meshes", "names", "textures", "platforms", "bad_tracks"}) {
            dir.write(std::string("assets/") + name + ".fbx",
                      readFile(std::string(UMBRA_SOURCE_DIR) + "/tests/fixtures/" + name + ".fbx"));
        }
        dir.write("assets/textures/black_base.dds", solidDds(0x0000));
        for (const char* name : {"a.dds", "b.dds", "s.dds"}) {
            dir.write(std::string("assets/textures/dungeon/") + name, solidDds(0xF800));
        }
        dir.write("assets/shader/volume.vert", volumeVertex);
        dir.write("assets/shader/volume.geom", volumeGeometry);
        dir.write("assets/shader/volume.frag", volumeFragment);
        cwd = std::make_unique<test::ScopedCwd>(dir.path());
        flat = std::shared_ptr<Shader>(Shader::fromText(topViewVertex, baseColourFragment));
        otherFlat = std::shared_ptr<Shader>(Shader::fromText(topViewVertex, baseColourFragment));
        shaders = {flat, otherFlat};
    }

    static inline test::GlContext* context = nullptr;
    test::GlContext& gl = *context;
    test::TempDir dir;
    std::unique_ptr<test::ScopedCwd> cwd;
    std::shared_ptr<Shader> flat;       // stands in for the texture program (element 0)
    std::shared_ptr<Shader> otherFlat;  // stands in for the cel program (element 1)
    std::vector<std::shared_ptr<Shader>> shaders;
};

using test::countOf;

}  // namespace scenetest
