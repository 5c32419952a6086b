// Framework start-up and shut-down on a real context: the two checks, the default program (drawn
// and read back), the built-in mesh's buffers, and the shader table.
#include "framework/framework.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "framework/shader_table.h"
#include "support/gl_context.h"

using ::testing::IsEmpty;

namespace {

// Starts at -1 so that a query that writes nothing is not mistaken for 0, which means no current
// program.
GLint currentProgram() {
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return program;
}

// Leaves the target unbound. The element array binding is part of the bound vertex array, so
// calling this for GL_ELEMENT_ARRAY_BUFFER while a mesh's vertex array is bound would strip that
// mesh of its index buffer.
GLint bufferSize(GLenum target, GLuint buffer) {
    GLint size = 0;
    glBindBuffer(target, buffer);
    glGetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
    glBindBuffer(target, 0);
    return size;
}

// Call it after InitFramework and before ShutdownFramework. The ASSERT returns from this helper
// only, so the calling test carries on after a failure. The sizes fit together: 6144 bytes over
// 512 vertices is 12 bytes each, and 6912 bytes hold 1728 32-bit indices.
void expectBuiltInMeshUploaded() {
    ASSERT_TRUE(glIsVertexArray(builtInMesh.vertexArray));
    EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER, builtInMesh.vertexBuffer), 6144);
    GLint bound = -1;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    EXPECT_EQ(bound, 0);

    glBindVertexArray(builtInMesh.vertexArray);
    GLint enabled = 0, elementBuffer = 0;
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
    EXPECT_EQ(enabled, GL_TRUE);
    EXPECT_EQ(GLuint(elementBuffer), builtInMesh.indexBuffer);
    std::vector<std::uint32_t> indices(BuiltInMesh::indexCount);
    // Reads through the binding stored in the vertex array. The byte count is fixed, so indexCount
    // must be at least 1728 for the vector to hold it all.
    glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, 6912, indices.data());
    // Has to come before the last bufferSize call, which would otherwise clear the mesh's own
    // index buffer binding.
    glBindVertexArray(0);
    EXPECT_LT(*std::max_element(indices.begin(), indices.end()), 512u);
    EXPECT_EQ(bufferSize(GL_ELEMENT_ARRAY_BUFFER, builtInMesh.indexBuffer), 6912);
}

// Needs a thread with no current context, so no GlContext may be alive here.
TEST(InitFramework, WithoutAContextReportsAndFails) {
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(InitFramework());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "No context available. Exiting.\n");
}

TEST(InitFramework, MakesTheDefaultProgramCurrentAndShutdownReleasesEverything) {
    test::GlContext gl(32, 32);
    ASSERT_TRUE(gl.ok());
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(InitFramework());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    ASSERT_NE(defaultProgram, nullptr);
    EXPECT_EQ(GLuint(currentProgram()), defaultProgram->handle);
    expectBuiltInMeshUploaded();

    // A near quad (z = +0.5) drawn after a far one (z = -0.5) with depth test GL_LESS: the
    // default program negates z, so the first quad ends up in front and keeps its colour.
    const float quads[] = {-1, -1, -0.5f, 1, -1, -0.5f, 1, 1, -0.5f, -1, 1, -0.5f};
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quads, quads, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);  // red by default, at depth +0.5 after negation
    const test::Rgba red = gl.pixel(16, 16);
    EXPECT_EQ(red.r, 255);
    EXPECT_EQ(red.g, 0);

    defaultProgram->setUniform("fragColor", glm::vec3(0, 1, 0));
    const float near[] = {-1, -1, 0.5f, 1, -1, 0.5f, 1, 1, 0.5f, -1, 1, 0.5f};
    // The attribute pointer set earlier refers to the buffer object, so new contents in the same
    // buffer are drawn without setting it again.
    glBufferData(GL_ARRAY_BUFFER, sizeof near, near, GL_STATIC_DRAW);
    // With the default depth range the red quad lies at window depth 0.75 and this one at 0.25, so
    // GL_LESS lets it through. Without the negation the two would swap, this quad would fail the
    // test and the pixel would stay red.
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);  // z +0.5 becomes -0.5: nearer, so it wins
    const test::Rgba green = gl.pixel(16, 16);
    EXPECT_EQ(green.r, 0);
    EXPECT_EQ(green.g, 255);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);

    // Copied before the shut-down, which resets the names in builtInMesh to 0; the driver could
    // not be asked about the old objects afterwards.
    const GLuint vertexBuffer = builtInMesh.vertexBuffer;
    const GLuint indexBuffer = builtInMesh.indexBuffer;
    const GLuint vertexArray = builtInMesh.vertexArray;
    ShutdownFramework();
    EXPECT_EQ(currentProgram(), 0);
    EXPECT_EQ(defaultProgram, nullptr);
    EXPECT_FALSE(glIsBuffer(vertexBuffer));
    EXPECT_FALSE(glIsBuffer(indexBuffer));
    EXPECT_FALSE(glIsVertexArray(vertexArray));
    EXPECT_EQ(builtInMesh.vertexArray.get(), 0u) << "the names stay behind after the shut-down";
    EXPECT_THAT(gl.debugMessages, IsEmpty());
}

// InitFramework makes its default program only when none is current. Here defaultProgram therefore
// stays null, and ShutdownFramework has to cope with that.
TEST(InitFramework, KeepsAProgramAlreadyCurrentButStillUploadsTheMesh) {
    test::GlContext gl;
    ASSERT_TRUE(gl.ok());
    // Declared after the context so that it is destroyed first, while its program can still be
    // deleted.
    std::unique_ptr<Shader> mine = Shader::fromText(defaultVertexText, defaultFragmentText);
    mine->use();
    ASSERT_TRUE(InitFramework());
    EXPECT_EQ(GLuint(currentProgram()), mine->handle);
    EXPECT_EQ(defaultProgram, nullptr);
    expectBuiltInMeshUploaded();
    ShutdownFramework();
    EXPECT_THAT(gl.debugMessages, IsEmpty());
}

TEST(ShaderTable, HoldsTenProgramsThatCompileAndLink) {
    test::GlContext gl;
    ASSERT_TRUE(gl.ok());
    std::vector<std::string> names;
    for (const auto& entry : shaderTable) names.push_back(entry.first);
    // ElementsAre checks the number of entries and their order as well as the names, so a new
    // program must be added here at its place in the table's iteration order.
    EXPECT_THAT(names,
                ::testing::ElementsAre("color", "cookTorrance", "environmentMap", "phongGouraud",
                                       "phongGouraudBonus", "phongPhong", "phongPhongBonus",
                                       "specularMap", "texture", "textureBonus"));
    for (const auto& [name, pair] : shaderTable) {
        SCOPED_TRACE(name);
        const GLuint program = glCreateProgram();
        // The pairs hold pointers to the table's strings, so the texts are not copied.
        for (auto [stage, text] : {std::pair{GL_VERTEX_SHADER, &pair.vertex},
                                   std::pair{GL_FRAGMENT_SHADER, &pair.fragment}}) {
            const GLuint shader = glCreateShader(stage);
            const char* source = text->c_str();
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            GLint ok = GL_FALSE;
            glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
            char log[1024] = "";
            glGetShaderInfoLog(shader, sizeof log, nullptr, log);
            EXPECT_EQ(ok, GL_TRUE) << log << "\n" << *text;
            glAttachShader(program, shader);
            // An attached shader is only marked for deletion; it stays usable for the link and
            // goes when the program is deleted.
            glDeleteShader(shader);
        }
        glLinkProgram(program);
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);
        glDeleteProgram(program);
    }
}

}  // namespace
