// Light loading through the real Assimp importer on small FBX files written by
// tools/make_light_fixtures.py, and the uniform upload read back from real programs.
#include "lighting/point_light.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "support/gl_context.h"
#include "support/process.h"

namespace {

using testing::HasSubstr;
using testing::StartsWith;

// Runs loadLights on a committed fixture from an assets/ tree of its own, so the path handed to
// loadLights is relative to "assets/" as in the game.
class LightFiles : public testing::Test {
protected:
    // lightSet is shared by the whole process, so it is emptied before and after each test;
    // otherwise lights left by one test would shift the counts and indices that the next one
    // asserts.
    void SetUp() override { lightSet = LightSet{}; }
    void TearDown() override { lightSet = LightSet{}; }

    // Copies the fixture into the test's scratch tree and loads it from there. A failed ASSERT
    // leaves just this function, not the test, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
    // to avoid indexing an empty lightSet.
    void load(const std::string& fixture) {
        // The source path is built from UMBRA_SOURCE_DIR and read before the working directory
        // changes; binary mode keeps the file's bytes as they are.
        std::ifstream in(std::string(UMBRA_SOURCE_DIR) + "/tests/fixtures/" + fixture,
                         std::ios::binary);
        ASSERT_TRUE(in.good()) << fixture;
        std::ostringstream bytes;
        bytes << in.rdbuf();
        dir.write("assets/scenes/" + fixture, bytes.str());
        // Must come after the fixture is written and before loadLights, which resolves its path
        // against the working directory.
        test::ScopedCwd cwd(dir.path());
        loadLights("scenes/" + fixture);
    }

    test::TempDir dir;
};

// Compares with an absolute tolerance per component, so a failure shows which axis is off. The
// failure is reported at a line in here, which is why loops set a SCOPED_TRACE first.
void expectVec3Near(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST_F(LightFiles, PointLightsAreSortedByGlowInTheNodeNameCaseSensitively) {
    ASSERT_NO_FATAL_FAILURE(load("lights_kinds.fbx"));
    // File order: torch_glow, sun (directional), torch_Glow, spot_lamp (spot), glowworm_cave,
    // hall_lamp, new_moon (directional, black).
    ASSERT_EQ(lightSet.glowLights.size(), 2u);
    // The sizes are asserted, not just expected, because the table below takes references to
    // elements 0 and 1 of both lists.
    ASSERT_EQ(lightSet.shadowLights.size(), 2u);
    ASSERT_EQ(lightSet.directionalLights.size(), 2u);

    struct Expected {
        const char* name;
        // Refers to the element inside lightSet rather than a copy, so the lists must not grow or
        // be cleared while the table is in use.
        const PointLight& light;
        glm::vec3 position;
        glm::vec3 colour;
        bool castsShadow;
    };
    const Expected expected[] = {
        {"torch_glow", lightSet.glowLights[0], {1, 2, 3}, {1.0f, 0.5f, 0.0f}, false},
        {"glowworm_cave", lightSet.glowLights[1], {0, 1, -8}, {0.0f, 0.3f, 0.6f}, false},
        {"torch_Glow", lightSet.shadowLights[0], {-4, 5, 6}, {0.3f, 0.6f, 0.9f}, true},
        {"hall_lamp", lightSet.shadowLights[1], {10, 4, -2}, {0.9f, 0.9f, 0.6f}, true},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        expectVec3Near(e.light.position, e.position);
        expectVec3Near(e.light.colour, e.colour);  // the file's (30, 15, 0) arrives / 30
        EXPECT_EQ(e.light.castsShadow, e.castsShadow);
        // Exact comparison, unlike position and colour: each group of lights has one fixed
        // attenuation, chosen by whether the light casts a shadow.
        EXPECT_EQ(e.light.attenuation,
                  e.castsShadow ? glm::vec3(2.0f, 0.5f, 0.2f) : glm::vec3(0.0f, 0.1f, 0.1f));
        EXPECT_TRUE(e.light.enabled);
        EXPECT_EQ(e.light.radius, 23.0f);
    }

    // The directional light keeps the importer's direction and a unit-length colour: the file's
    // (6, 12, 12) / 100, normalised.
    const DirectionalLight& sun = lightSet.directionalLights[0];
    EXPECT_TRUE(sun.enabled);
    expectVec3Near(sun.direction, {0, -1, 0});
    // (0.06, 0.12, 0.12) has length 0.18, and dividing by it gives (1/3, 2/3, 2/3).
    expectVec3Near(sun.colour, glm::vec3(1.0f, 2.0f, 2.0f) / 3.0f);
    // A black light has no unit-length colour; it stays black instead of becoming NaN.
    EXPECT_EQ(lightSet.directionalLights[1].colour, glm::vec3(0.0f));
}

// Pins that parent transformations are not combined into a light's position. If they were, the
// parent's move, turn and scale would carry balcony_lamp away from (1, 2, 3).
TEST_F(LightFiles, ParentedLightIsPlacedByItsOwnNodeTransformationOnly) {
    ASSERT_NO_FATAL_FAILURE(load("lights_parented.fbx"));
    ASSERT_EQ(lightSet.shadowLights.size(), 2u);
    // balcony_lamp sits at (1, 2, 3) below a parent moved to (10, 5, -3), turned and scaled.
    expectVec3Near(lightSet.shadowLights[0].position, {1, 2, 3});
    expectVec3Near(lightSet.shadowLights[1].position, {0, 3, -4});
}

TEST_F(LightFiles, MissingFileIsReportedOnStandardErrorAndAddsNothing) {
    // A light already present shows that a failed load keeps what the set held: the count must
    // still be 1 afterwards, neither 0 nor 2.
    lightSet.glowLights.push_back(PointLight{});
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    {
        // Nothing was written to the scratch directory in this test, so the path cannot exist
        // there.
        test::ScopedCwd cwd(dir.path());
        loadLights("scenes/dungeon/lights.fbx");
    }
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, StartsWith("Could not load file scenes/dungeon/lights.fbx: "));
    // The string compared against is the prefix plus the newline with nothing between, so being
    // strictly longer means that some error text was printed.
    EXPECT_GT(err.size(), std::string("Could not load file scenes/dungeon/lights.fbx: \n").size())
        << "the importer's error text is missing";
    EXPECT_EQ(err.back(), '\n');
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(lightSet.glowLights.size(), 1u);
    EXPECT_TRUE(lightSet.shadowLights.empty());
    EXPECT_TRUE(lightSet.directionalLights.empty());
}

// --- uniform upload, read back from real programs -------------------------------------------

const char* vertexText = R"(#version 430 core
layout(location = 0) in vec3 position;
void main() { gl_Position = vec4(position, 1.0); }
)";

// The output sums all three members to keep each of them active; a uniform that does not affect
// the output may be dropped by the linker and then has no location to read back.
const char* singleLightText = R"(#version 430 core
struct PointLight { vec3 position; vec3 color; vec3 attenuation; };
uniform PointLight pointLight;
out vec4 fragColor;
void main() { fragColor = vec4(pointLight.position + pointLight.color + pointLight.attenuation, 1.0); }
)";

// Lacks "pointLight.attenuation": setting it must be skipped without an OpenGL error.
const char* noAttenuationText = R"(#version 430 core
struct PointLight { vec3 position; vec3 color; vec3 attenuation; };
uniform PointLight pointLight;
out vec4 fragColor;
void main() { fragColor = vec4(pointLight.position + pointLight.color, 1.0); }
)";

// Sums the colours of the first point_lights_NR lights: what the frame shows depends on the count.
const char* ambientText = R"(#version 430 core
struct PointLight { vec3 position; vec3 color; vec3 attenuation; };
uniform PointLight pointLights[8];
uniform uint point_lights_NR;
out vec4 fragColor;
void main() {
    vec3 sum = vec3(0.0);
    for (uint i = 0u; i < point_lights_NR; ++i) {
        sum += pointLights[i].color + 0.0 * (pointLights[i].position + pointLights[i].attenuation);
    }
    fragColor = vec4(sum, 1.0);
}
)";

// Needs a current OpenGL context, so tests create their GlContext first. Two calls with the same
// text give two separate programs, each with its own uniform values.
std::shared_ptr<Shader> program(const char* fragmentText) {
    return std::shared_ptr<Shader>(Shader::fromText(vertexText, fragmentText));
}

glm::vec3 uniformVec3(const Shader& shader, const std::string& name) {
    const GLint location = glGetUniformLocation(shader.handle, name.c_str());
    EXPECT_NE(location, -1) << name;
    // The sentinel stays in place when the uniform is missing, so the caller's comparison fails as
    // well as the location check.
    glm::vec3 v(-99.0f);
    if (location != -1) glGetUniformfv(shader.handle, location, &v.x);
    return v;
}

GLuint uniformUint(const Shader& shader, const std::string& name) {
    // A nonzero start value: if the name has no location, OpenGL raises an error and writes
    // nothing, so a missing uniform cannot pass for a count of 0.
    GLuint value = 12345;
    glGetUniformuiv(shader.handle, glGetUniformLocation(shader.handle, name.c_str()), &value);
    return value;
}

PointLight makeLight(glm::vec3 colour, glm::vec3 position, glm::vec3 attenuation) {
    PointLight light;
    light.colour = colour;
    light.position = position;
    light.attenuation = attenuation;
    return light;
}

TEST(LightUniforms, EachProgramOfTheListGetsAGrowingTintAndTheLightStaysUnchanged) {
    test::GlContext gl;
    ASSERT_TRUE(gl.ok());
    auto texture = program(singleLightText);
    auto cel = program(singleLightText);
    auto third = program(noAttenuationText);
    const PointLight light = makeLight({1.0f, 0.5f, 0.0f}, {3, 4, 5}, {2.0f, 0.5f, 0.2f});

    setLightUniforms(light, {texture, cel, third});

    // Program number k in the list, counted from 1, gets the colour plus k times (0, 0.2, 0.3).
    // For the third, 0.5 + 0.6 = 1.1 and 0 + 0.9 = 0.9, so the result is not clamped to 1.
    expectVec3Near(uniformVec3(*texture, "pointLight.color"), {1.0f, 0.7f, 0.3f});
    expectVec3Near(uniformVec3(*cel, "pointLight.color"), {1.0f, 0.9f, 0.6f});
    expectVec3Near(uniformVec3(*third, "pointLight.color"), {1.0f, 1.1f, 0.9f});
    for (const auto* shader : {texture.get(), cel.get(), third.get()}) {
        expectVec3Near(uniformVec3(*shader, "pointLight.position"), {3, 4, 5});
    }
    // Attenuation is read from the first two programs; the third has no such active uniform, and
    // uniformVec3 would report it as missing.
    expectVec3Near(uniformVec3(*texture, "pointLight.attenuation"), {2.0f, 0.5f, 0.2f});
    expectVec3Near(uniformVec3(*cel, "pointLight.attenuation"), {2.0f, 0.5f, 0.2f});
    expectVec3Near(light.colour, {1.0f, 0.5f, 0.0f});

    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), third->handle) << "each program is made current";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(gl.debugMessages.empty()) << testing::PrintToString(gl.debugMessages);
}

TEST(LightUniforms, ArrayUploadSetsEveryLightUntintedAndTheCount) {
    test::GlContext gl(8, 8);
    ASSERT_TRUE(gl.ok());
    auto ambient = program(ambientText);
    std::vector<PointLight> lights;
    for (int i = 0; i < 3; ++i) {
        const float f = static_cast<float>(i);
        // Positions differ from light to light, so values uploaded to the wrong element are
        // noticed.
        lights.push_back(makeLight({0.1f * f, 0.2f, 0.05f}, {f, 2 * f, -f}, {0.0f, 0.1f, 0.1f}));
    }
    // Raises the red sum to 1.0 + 0.1 + 0.2 = 1.3, above what a pixel can hold, while green adds
    // up to 0.9 and blue to 0.1.
    lights[0].colour = {1.0f, 0.5f, 0.0f};

    setLightArrayUniforms(lights, ambient);

    for (unsigned int i = 0; i < lights.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string element = "pointLights[" + std::to_string(i) + "].";
        expectVec3Near(uniformVec3(*ambient, element + "position"), lights[i].position);
        expectVec3Near(uniformVec3(*ambient, element + "color"), lights[i].colour);
        expectVec3Near(uniformVec3(*ambient, element + "attenuation"), lights[i].attenuation);
    }
    EXPECT_EQ(uniformUint(*ambient, "point_lights_NR"), 3u);

    // Drawn with the uploaded count: the sum of the three colours, (1.3, 0.9, 0.1), clamped.
    GLuint vertexArray = 0, buffer = 0;
    glGenVertexArrays(1, &vertexArray);
    // The core profile needs a bound vertex array both to record the attribute setup and to draw.
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // One triangle that covers the whole window: its long edge runs from (3, -1) to (-1, 3) and
    // passes through the corner (1, 1).
    const float triangle[] = {-1, -1, 0, 3, -1, 0, -1, 3, 0};
    glBufferData(GL_ARRAY_BUFFER, sizeof(triangle), triangle, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    // No program is selected here; the draw relies on setLightArrayUniforms having left ambient
    // current.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    const test::Rgba pixel = gl.pixel(4, 4);
    EXPECT_EQ(pixel.r, 255);
    // 0.9 * 255 is 229.5 and 0.1 * 255 is 25.5, both halfway between two values, so rounding
    // either way is accepted.
    EXPECT_NEAR(pixel.g, 230, 1);
    EXPECT_NEAR(pixel.b, 26, 1);
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vertexArray);
    EXPECT_TRUE(gl.debugMessages.empty()) << testing::PrintToString(gl.debugMessages);
}

TEST(LightUniforms, NoLightsSetsTheCountToZeroAndTouchesNoElement) {
    test::GlContext gl;
    ASSERT_TRUE(gl.ok());
    auto ambient = program(ambientText);
    ambient->use();
    // Uniforms start at 0 after linking, so a nonzero count is set first to prove that the upload
    // really writes 0. The values 7, 8, 9 reveal in the same way any write to element 0. glUniform
    // calls act on the current program, hence use() before them.
    glUniform1ui(glGetUniformLocation(ambient->handle, "point_lights_NR"), 5u);
    glUniform3f(glGetUniformLocation(ambient->handle, "pointLights[0].color"), 7, 8, 9);

    setLightArrayUniforms({}, ambient);

    EXPECT_EQ(uniformUint(*ambient, "point_lights_NR"), 0u);
    expectVec3Near(uniformVec3(*ambient, "pointLights[0].color"), {7, 8, 9});
}

TEST_F(LightFiles, LoadedColourReachesTheProgramsTintedOrPlain) {
    // Loading comes before the OpenGL context is created, so this also shows that loadLights works
    // without one.
    ASSERT_NO_FATAL_FAILURE(load("lights_kinds.fbx"));
    ASSERT_FALSE(lightSet.glowLights.empty());
    test::GlContext gl;
    ASSERT_TRUE(gl.ok());
    auto texture = program(singleLightText);
    auto cel = program(singleLightText);
    auto ambient = program(ambientText);
    const PointLight torch = lightSet.glowLights[0];  // (30, 15, 0) in the file

    setLightUniforms(torch, {texture, cel});
    // The same light through both paths: the list of programs tints even its first entry, giving
    // (1.0, 0.7, 0.3), while the array upload passes on (1.0, 0.5, 0.0) as loaded.
    setLightArrayUniforms(lightSet.glowLights, ambient);

    expectVec3Near(uniformVec3(*texture, "pointLight.color"), {1.0f, 0.7f, 0.3f});
    expectVec3Near(uniformVec3(*cel, "pointLight.color"), {1.0f, 0.9f, 0.6f});
    expectVec3Near(uniformVec3(*ambient, "pointLights[0].color"), {1.0f, 0.5f, 0.0f});
    expectVec3Near(lightSet.glowLights[0].colour, {1.0f, 0.5f, 0.0f});
}

}  // namespace
