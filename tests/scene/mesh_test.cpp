// Mesh: geometry extraction and bounds from real Assimp sub-meshes, and a real draw under Xvfb
// read back from the framebuffer.
#include "scene/mesh.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "ai_fixtures.h"
#include "support/gl_context.h"

using scenetest::makeSubMesh;
using scenetest::makeUnitCorners;

namespace {

void expectVec(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

const glm::mat4 identity(1.0f);

}  // namespace

TEST(MeshBounds, RotationAndScaleCountTranslationDoesNot) {
    // A 2 x 4 x 6 box, so a turn shows up as swapped extents.
    auto box = makeSubMesh({{-1, -2, -3}, {1, 2, 3}, {1, -2, 3}}, {{0, 1, 2}}, false);
    struct Case {
        const char* fault;
        glm::mat4 matrix;
        glm::vec3 min, max;
    };
    const Case cases[] = {
        {"translation must not move the stored box",
         glm::translate(identity, glm::vec3(5, 0, 0)),
         {-1, -2, -3},
         {1, 2, 3}},
        {"a 90 degree turn about y swaps x and z",
         glm::rotate(identity, glm::radians(90.0f), glm::vec3(0, 1, 0)),
         {-3, -2, -1},
         {3, 2, 1}},
        {"scale applies",
         glm::scale(identity, glm::vec3(2, 1, 0.5f)),
         {-2, -2, -1.5f},
         {2, 2, 1.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        Mesh mesh(c.matrix);
        mesh.extractGeometry(*box, c.matrix);
        expectVec(mesh.boundsMin, c.min);
        expectVec(mesh.boundsMax, c.max);
        expectVec(mesh.boundsCentre, (c.min + c.max) * 0.5f);
        EXPECT_NEAR(mesh.boundsRadius, glm::length(c.max - c.min) * 0.5f, 1e-5f);
        const BoundingBox box = mesh.getBoundingBox();
        expectVec(box.min, c.min);
        expectVec(box.max, c.max);
    }
}

TEST(MeshGeometryExtraction, CopiesVerticesUntransformedAndThreeIndicesPerTriangle) {
    auto corners = makeUnitCorners();
    const glm::mat4 matrix = glm::scale(identity, glm::vec3(3.0f));
    Mesh mesh(matrix);
    const MeshGeometry geometry = mesh.extractGeometry(*corners, matrix);
    ASSERT_EQ(geometry.positions.size(), 8u);
    expectVec(geometry.positions[7], {1, 1, 1});  // the bounds are scaled, the copy is not
    expectVec(mesh.boundsMax, {3, 3, 3});
    EXPECT_EQ(geometry.indices, (std::vector<std::uint32_t>{0, 1, 2, 5, 6, 7}));
    EXPECT_EQ(mesh.indexCount, 6);
    ASSERT_EQ(geometry.uvs.size(), 8u);
    EXPECT_EQ(geometry.uvs[7], glm::vec2(1, 1));
    ASSERT_EQ(geometry.normals.size(), 8u);
    EXPECT_EQ(geometry.normals[3], glm::vec3(0, 0, 1));
}

TEST(MeshGeometryExtraction, WithoutUvChannelEveryUvIsZero) {
    auto triangle = makeSubMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, false);
    Mesh mesh(identity);
    const MeshGeometry geometry = mesh.extractGeometry(*triangle, identity);
    EXPECT_EQ(geometry.uvs, (std::vector<glm::vec2>(3, glm::vec2(0.0f))));
}

TEST(MeshGeometryExtraction, PointAndLineFacesAreSkippedNotOverread) {
    auto mixed = makeSubMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0}, {0, 1}, {0, 1, 2}}, false);
    Mesh mesh(identity);
    const MeshGeometry geometry = mesh.extractGeometry(*mixed, identity);
    EXPECT_EQ(geometry.indices, (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(mesh.indexCount, 3);
}

namespace {

const char* vertexText = R"(#version 430 core
layout(location = 0) in vec3 position;
layout(location = 2) in vec2 uv;
uniform mat4 modelMatrix;
out vec2 texCoord;
void main() {
    texCoord = uv;
    gl_Position = modelMatrix * vec4(position, 1.0);
})";

// Shows the diffuse texture plus the flat base colour, so both the sampler unit and the
// uniform are visible in the picture.
const char* fragmentText = R"(#version 430 core
in vec2 texCoord;
uniform sampler2D diffuseTexture;
uniform vec3 baseColorDiffuse;
out vec4 colour;
void main() {
    colour = vec4(texture(diffuseTexture, texCoord).rgb + baseColorDiffuse, 1.0);
})";

GLuint makeSolidTexture(unsigned char r, unsigned char g, unsigned char b) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const unsigned char texel[4] = {r, g, b, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

}  // namespace

// The diffuse texture's name lies past the last texture unit the driver has, as the names of a
// level played after others in one session do: it still draws, on the material's own unit.
TEST(MeshDraw, DrawsAtItsMatrixWithATextureNamedPastTheLastUnitAndBaseColour) {
    test::GlContext gl;
    ASSERT_TRUE(gl.ok());
    auto shader = std::shared_ptr<Shader>(Shader::fromText(vertexText, fragmentText));
    GLint units = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    std::vector<GLuint> spare(size_t(units) + 1);
    glGenTextures(GLsizei(spare.size()), spare.data());
    const GLuint red = makeSolidTexture(255, 0, 0);
    ASSERT_GE(red, GLuint(units));

    // A quad over the whole clip square, moved right by half the screen.
    auto quad =
        makeSubMesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {{0, 1, 2}, {0, 2, 3}}, true);
    const glm::mat4 matrix = glm::translate(identity, glm::vec3(1.0f, 0.0f, 0.0f));
    Mesh mesh(matrix);
    const MeshGeometry geometry = mesh.extractGeometry(*quad, matrix);
    mesh.uploadGeometry(geometry);
    mesh.shader = shader;
    // The test keeps the texture; the mesh only wraps it.
    mesh.diffuseTexture = std::make_shared<const GlTexture>(GlTexture::wrap(red));
    mesh.specularTexture = nullptr;
    mesh.baseColorDiffuse = glm::vec3(0.0f, 0.0f, 1.0f);

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    mesh.draw();

    const test::Rgba inside = gl.pixel(48, 32);
    EXPECT_EQ(inside.r, 255);
    EXPECT_EQ(inside.g, 0);
    EXPECT_EQ(inside.b, 255);
    const test::Rgba outside = gl.pixel(16, 32);
    EXPECT_EQ(outside.r, 0);
    EXPECT_EQ(outside.b, 0);

    // The specular slot (no texture) went to its own unit and left the diffuse unit alone.
    GLint bound = 0;
    glActiveTexture(GL_TEXTURE0 + Mesh::diffuseTextureUnit);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), red);
    EXPECT_TRUE(gl.debugMessages.empty()) << gl.debugMessages.front();
    glDeleteTextures(GLsizei(spare.size()), spare.data());
}
