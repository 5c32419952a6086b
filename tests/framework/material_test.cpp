// Materials upload their constants and texture to the program they carry, on a real context.
#include "framework/material.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/gl_context.h"
#include "support/process.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Takes nothing but a position, so it links with either fragment text below and adds no uniforms
// of its own.
const char* const vertexText = R"(#version 430 core
layout(location = 0) in vec3 position;
void main() { gl_Position = vec4(position, 1.0); }
)";

// All three uniforms feed the output color. The linker may drop a uniform that contributes
// nothing, and its location would then read as -1.
const char* const litFragment = R"(#version 430 core
uniform vec3 materialCoefficients;
uniform float specularAlpha;
uniform sampler2D diffuseTexture;
out vec4 color;
void main() {
    color = texture(diffuseTexture, vec2(0.5)) * vec4(materialCoefficients, specularAlpha);
}
)";

const char* const noExponentFragment = R"(#version 430 core
uniform vec3 materialCoefficients;
out vec4 color;
void main() { color = vec4(materialCoefficients, 1.0); }
)";

// A valid 4x4 DXT1 texture file (one opaque red block).
std::string redDds() {
    // Four bytes of magic plus a 124-byte header; fields not set below stay zero.
    std::string bytes(128, '\0');
    // Stores the low byte first whatever the host's byte order: 124 becomes 7C 00 00 00.
    auto put32 = [&](size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    bytes.replace(0, 4, "DDS ");
    put32(4, 124);
    put32(12, 4);
    put32(16, 4);
    put32(20, 8);
    bytes.replace(84, 4, "DXT1");
    // The length is passed explicitly because the literal starts with a NUL; without it the
    // appended string would be empty. The file comes to 128 + 8 = 136 bytes.
    return bytes + std::string("\x00\xF8\x00\x00\x00\x00\x00\x00", 8);
}

class MaterialTest : public ::testing::Test {
protected:
    MaterialTest() {
        dir.write("assets/shader/material.vert", vertexText);
        dir.write("assets/shader/lit.frag", litFragment);
        dir.write("assets/shader/no_exponent.frag", noExponentFragment);
        dir.write("assets/textures/red.dds", redDds());
    }
    std::vector<float> uniformValues(const Shader& shader, const char* name, int count) {
        // The driver writes as many floats as the uniform's type has, so count must be at least
        // that: 3 for a vec3, 1 for a float.
        std::vector<float> values(count);
        glGetUniformfv(shader.handle, glGetUniformLocation(shader.handle, name), values.data());
        return values;
    }
    GLint sampler(const Shader& shader) {
        // Starts at -1 so that a failed query can't pass for unit 0.
        GLint unit = -1;
        glGetUniformiv(shader.handle, glGetUniformLocation(shader.handle, "diffuseTexture"), &unit);
        return unit;
    }
    GLuint boundOnUnit0() {
        // The binding query reports the active unit only, so unit 0 is selected first, and it
        // stays active afterwards.
        glActiveTexture(GL_TEXTURE0);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        return GLuint(bound);
    }

    // Members are built in this order and before the constructor body, and destroyed in reverse.
    // Shaders and textures local to a test die earlier still, while the context exists.
    test::TempDir dir;
    test::ScopedCwd cwd{dir.path()};
    test::GlContext gl;
};

TEST_F(MaterialTest, CoefficientsAndExponentReachTheProgram) {
    auto shader = std::make_shared<Shader>("material.vert", "lit.frag");
    shader->use();
    Material material(shader, glm::vec3(0.1f, 0.7f, 0.2f), 32.0f);
    material.setUniforms();
    EXPECT_THAT(uniformValues(*shader, "materialCoefficients", 3), ElementsAre(0.1f, 0.7f, 0.2f));
    EXPECT_THAT(uniformValues(*shader, "specularAlpha", 1), ElementsAre(32.0f));
    EXPECT_THAT(gl.debugMessages, IsEmpty());
}

TEST_F(MaterialTest, AProgramWithoutTheExponentStillGetsTheCoefficients) {
    auto shader = std::make_shared<Shader>("material.vert", "no_exponent.frag");
    shader->use();
    Material material(shader, glm::vec3(0.3f, 0.4f, 0.5f), 8.0f);
    ::testing::internal::CaptureStdout();
    material.setUniforms();
    // The lookup of specularAlpha misses in this program, and the miss must not print anything.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_THAT(uniformValues(*shader, "materialCoefficients", 3), ElementsAre(0.3f, 0.4f, 0.5f));
    EXPECT_THAT(gl.debugMessages, IsEmpty());
}

TEST_F(MaterialTest, TextureMaterialBindsOnUnitZeroAndPointsTheSamplerThere) {
    auto shader = std::make_shared<Shader>("material.vert", "lit.frag");
    shader->use();
    struct Case {
        const char* file;
        bool loads;
    };
    for (const Case& c : {Case{"red.dds", true}, Case{"missing.dds", false}}) {
        SCOPED_TRACE(c.file);
        GLuint other = 0;
        glGenTextures(1, &other);
        glActiveTexture(GL_TEXTURE0);
        // A known texture on unit 0 shows whether the material replaced the binding or left it
        // alone.
        glBindTexture(GL_TEXTURE_2D, other);
        // With unit 3 active, a material that binds without selecting unit 0 would be caught.
        glActiveTexture(GL_TEXTURE3);
        // A sampler starts out at 0 after linking, so it is moved to 5 first; otherwise the check
        // for 0 below would pass even if the material never set it.
        glUniform1i(glGetUniformLocation(shader->handle, "diffuseTexture"), 5);

        auto texture = std::make_shared<Texture>(c.file);
        ASSERT_EQ(texture->valid, c.loads);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, other);  // loading bound the new texture; undo that
        glActiveTexture(GL_TEXTURE3);

        TextureMaterial material(shader, glm::vec3(0.1f, 0.7f, 0.2f), 4.0f, texture);
        material.setUniforms();
        // A texture that failed to load must leave the earlier binding in place, yet the sampler
        // and the exponent are still set.
        EXPECT_EQ(boundOnUnit0(), c.loads ? texture->handle : other);
        EXPECT_EQ(sampler(*shader), 0);
        EXPECT_THAT(uniformValues(*shader, "specularAlpha", 1), ElementsAre(4.0f));
        glDeleteTextures(1, &other);
    }
    EXPECT_THAT(gl.debugMessages, IsEmpty());
}

// Runs without a context: the check comes before any use of the program or the driver.
TEST(TextureMaterial, WithoutATextureIsRejected) {
    // The statement runs in a child process, and the text is matched against what that child
    // writes to standard error.
    EXPECT_DEATH(TextureMaterial(nullptr, glm::vec3(1.0f), 1.0f, nullptr),
                 "TextureMaterial constructed without a texture");
}

}  // namespace
