// Shader and ExtendedShader on a real context: building, the failure messages and whether they end
// the process, the uniform setters read back from the driver, and the location caches counted by
// wrapping GLEW's glGetUniformLocation entry point.
#include "framework/shader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <glm/gtc/type_ptr.hpp>
#include <vector>

#include "framework/framework.h"
#include "support/child_case.h"
#include "support/gl_context.h"
#include "support/process.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Writes no output besides gl_Position, which is why unmatched.frag, with its extra input, can't
// link against it.
const char* const plainVert = R"(#version 430 core
layout(location = 0) in vec3 position;
void main() { gl_Position = vec4(position, 1.0); }
)";

// Reads no input, so it links behind a vertex stage as well as behind a geometry stage.
const char* const plainFrag = R"(#version 430 core
out vec4 color;
void main() { color = vec4(1.0); }
)";

// Every setter's type, a struct array for the member setter, and a matrix pinned at location 0.
const char* const uniformsVert = R"(#version 430 core
layout(location = 0) in vec3 position;
layout(location = 0) uniform mat4 modelMatrix;
uniform mat4 viewProjMatrix;
uniform float scale;
uniform int mode;
uniform uint count;
uniform vec3 tint;
struct PointLight { vec3 position; vec3 color; };
uniform PointLight pointLights[11];
out vec3 shade;
void main() {
    shade = tint * scale * float(mode) * float(count) + pointLights[0].position
          + pointLights[10].position + pointLights[10].color;
    gl_Position = viewProjMatrix * modelMatrix * vec4(position, 1.0);
}
)";

// Passing shade on to the color keeps the uniforms that feed it in the vertex stage active, so
// their locations can be queried.
const char* const uniformsFrag = R"(#version 430 core
in vec3 shade;
out vec4 color;
void main() { color = vec4(shade, 1.0); }
)";

// Hands each triangle through unchanged, reading only the built-in position, so it fits between
// volume.vert and plain.frag without any matching of named outputs.
const char* const volumeGeom = R"(#version 430 core
layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;
void main() {
    for (int i = 0; i < 3; ++i) { gl_Position = gl_in[i].gl_Position; EmitVertex(); }
    EndPrimitive();
}
)";

// Both matrices are used, so both stay active. The pinned location 0 is a valid one; only -1 means
// that a name was not found.
const char* const volumeVert = R"(#version 430 core
layout(location = 0) in vec3 position;
layout(location = 0) uniform mat4 modelMatrix;
uniform mat4 viewProjMatrix;
void main() { gl_Position = viewProjMatrix * modelMatrix * vec4(position, 1.0); }
)";

// Writes the shader files every case here uses into assets/shader/ of a fresh directory.
void writeShaderFiles(const test::TempDir& dir) {
    // Pairs of file name and text. The tests pass the bare names, and the folder is put in front
    // when writing.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"plain.vert", plainVert},
        {"plain.frag", plainFrag},
        {"uniforms.vert", uniformsVert},
        {"uniforms.frag", uniformsFrag},
        {"volume.vert", volumeVert},
        {"volume.geom", volumeGeom},
        {"broken.vert", "#version 430 core\nvoid main() { undeclared = 1; }\n"},
        // Reads an input the vertex stage never writes: compiles, but does not link.
        {"unmatched.frag",
         "#version 430 core\nin vec3 neverWritten;\nout vec4 color;\n"
         "void main() { color = vec4(neverWritten, 1.0); }\n"},
    };
    for (const auto& [name, text] : files) dir.write("assets/shader/" + name, text);
}

// Counts the driver's uniform-location queries by swapping GLEW's function pointer.
class UniformLookupSpy {
public:
    // Must be built after the context, because GLEW fills in the pointer when it is initialised.
    // The swap covers the whole process, so the test's own glGetUniformLocation calls are recorded
    // too. Only one spy may live at a time, since there is a single active pointer.
    UniformLookupSpy() {
        real = __glewGetUniformLocation;
        active = this;
        __glewGetUniformLocation = &UniformLookupSpy::counting;
    }
    ~UniformLookupSpy() {
        // Puts the driver's entry point back, so later lookups don't reach a spy that no longer
        // exists.
        __glewGetUniformLocation = real;
        active = nullptr;
    }
    // One entry per query, in call order, with repeats kept; a cache that asks twice therefore
    // shows up as a duplicate.
    std::vector<std::string> names;

private:
    // A plain C function pointer can't carry an object, so this is static, uses GL's calling
    // convention and finds its spy through active.
    static GLint GLAPIENTRY counting(GLuint program, const GLchar* name) {
        // The name is copied into a string, as the caller's buffer may be gone by the time the
        // test looks at it.
        active->names.push_back(name);
        return active->real(program, name);
    }
    static inline UniformLookupSpy* active = nullptr;
    PFNGLGETUNIFORMLOCATIONPROC real = nullptr;
};

class ShaderTest : public ::testing::Test {
protected:
    ShaderTest() { writeShaderFiles(dir); }
    test::TempDir dir;
    test::ScopedCwd cwd{dir.path()};
    test::GlContext gl;
};

TEST_F(ShaderTest, SettersReachTheProgramAndMissingNamesAreSkipped) {
    auto shader = std::make_shared<Shader>("uniforms.vert", "uniforms.frag");
    ASSERT_NE(shader->handle, 0u);
    shader->use();

    // Sixteen different values, given column by column, so a transposed upload can't compare
    // equal.
    const glm::mat4 matrix = glm::mat4(glm::vec4(1, 2, 3, 4), glm::vec4(5, 6, 7, 8),
                                       glm::vec4(9, 10, 11, 12), glm::vec4(13, 14, 15, 16));
    // The argument's type picks the overload, so the suffixes matter: 7u is unsigned and -3 is
    // signed. GL rejects a setter whose type doesn't match the uniform, and that error would
    // surface in debugMessages.
    shader->setUniform("scale", 2.5f);
    shader->setUniform("mode", -3);
    shader->setUniform("count", 7u);
    shader->setUniform("tint", glm::vec3(0.25f, 0.5f, 0.75f));
    shader->setUniform("viewProjMatrix", matrix);
    // No stage declares these two names. Setting them must raise no GL error, which the last check
    // of this test confirms.
    shader->setUniform("notDeclared", 1.0f);
    shader->setUniform("notDeclaredEither", glm::vec3(1.0f));

    const GLuint p = shader->handle;
    GLfloat f = 0;
    glGetUniformfv(p, glGetUniformLocation(p, "scale"), &f);
    EXPECT_EQ(f, 2.5f);
    GLint i = 0;
    glGetUniformiv(p, glGetUniformLocation(p, "mode"), &i);
    EXPECT_EQ(i, -3);
    GLuint u = 0;
    glGetUniformuiv(p, glGetUniformLocation(p, "count"), &u);
    EXPECT_EQ(u, 7u);
    GLfloat v[3] = {};
    glGetUniformfv(p, glGetUniformLocation(p, "tint"), v);
    EXPECT_THAT(v, ElementsAre(0.25f, 0.5f, 0.75f));
    glm::mat4 readBack(0.0f);
    glGetUniformfv(p, glGetUniformLocation(p, "viewProjMatrix"), glm::value_ptr(readBack));
    EXPECT_EQ(readBack, matrix);  // column-major, not transposed

    EXPECT_EQ(shader->getUniformLocation("notDeclared"), -1);
    EXPECT_THAT(gl.debugMessages, ::testing::IsEmpty());
}

TEST_F(ShaderTest, DriverIsAskedOncePerNameHitOrMiss) {
    Shader shader("uniforms.vert", "uniforms.frag");
    shader.use();
    // Created after the program is built, so only lookups made by the setters below are counted.
    UniformLookupSpy spy;
    for (int frame = 0; frame < 3; ++frame) {
        shader.setUniform("scale", 1.0f);
        shader.setUniform("notDeclared", 1.0f);
        shader.setUniform("modelMatrix", glm::mat4(1.0f));  // at location 0: still cached
    }
    // Nine setter calls lead to three queries. The matcher checks number and order, so both a
    // repeated and a forgotten lookup fail.
    EXPECT_THAT(spy.names, ElementsAre("scale", "notDeclared", "modelMatrix"));
}

TEST_F(ShaderTest, ArrayMemberNamesUsePlainDecimalIndices) {
    Shader shader("uniforms.vert", "uniforms.frag");
    shader.use();
    UniformLookupSpy spy;
    shader.setUniform("pointLights", 0u, "position", glm::vec3(1, 2, 3));
    // Index 10 shows that a two-digit index is written out in full, giving pointLights[10].color.
    shader.setUniform("pointLights", 10u, "color", glm::vec3(4, 5, 6));
    // Checked before the read-back below, whose own location query would add another name to the
    // list.
    EXPECT_THAT(spy.names, ElementsAre("pointLights[0].position", "pointLights[10].color"));

    GLfloat v[3] = {};
    glGetUniformfv(shader.handle, glGetUniformLocation(shader.handle, "pointLights[10].color"), v);
    EXPECT_THAT(v, ElementsAre(4.0f, 5.0f, 6.0f));
}

TEST_F(ShaderTest, DestructionLeavesNoProgramCurrentAndDeletesIt) {
    // Copied out of the inner scope, since the Shader is gone when its program is examined.
    GLuint handle = 0;
    {
        Shader shader("plain.vert", "plain.frag");
        // Deleting the current program only marks it, and glIsProgram would stay true. The test
        // therefore makes it current on purpose: both checks pass only if destruction also
        // releases it.
        shader.use();
        handle = shader.handle;
    }
    // Starts at -1 so that the 0 expected below must have come from the driver.
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
    EXPECT_FALSE(glIsProgram(handle));
}

// Catches: the shadow-volume program and its stage shader objects left behind, to be deleted
// by nobody or after the context is gone.
TEST_F(ShaderTest, ExtendedShaderDeletesItsProgramAndStagesWithIt) {
    GLuint program = 0;
    std::vector<GLuint> stages;
    {
        ExtendedShader shader("volume.vert", "volume.geom", "plain.frag");
        program = shader.handle;
        // The stage names are saved while the object lives; only the GL names are needed after it
        // is destroyed.
        for (const auto& [file, stage] : shader.stageShaders) stages.push_back(stage);
        ASSERT_TRUE(glIsProgram(program));
        ASSERT_EQ(stages.size(), 3u);
        // Checks that the stages exist beforehand, so that the checks after the scope prove a
        // deletion and not merely a name that was never valid.
        for (GLuint stage : stages) ASSERT_TRUE(glIsShader(stage));
    }
    EXPECT_FALSE(glIsProgram(program));
    // A deleted stage that is still attached lingers until its program goes, so this holds only
    // when both the stages and the program are released.
    for (GLuint stage : stages) EXPECT_FALSE(glIsShader(stage));
}

// Catches: a location cache that takes location 0 for "not looked up yet" (asking the driver
// again on every call) or that forgets misses.
TEST_F(ShaderTest, ExtendedShaderAsksOncePerNameAndSetsLocationZero) {
    ExtendedShader shader("volume.vert", "volume.geom", "plain.frag");
    // Confirms the premise of the test, that this name really sits at location 0. It comes before
    // the spy so the query isn't recorded.
    ASSERT_EQ(glGetUniformLocation(shader.handle, "modelMatrix"), 0);
    shader.use();
    UniformLookupSpy spy;
    const glm::mat4 first(2.0f);
    const glm::mat4 second = glm::mat4(glm::vec4(1, 2, 3, 4), glm::vec4(5, 6, 7, 8),
                                       glm::vec4(9, 10, 11, 12), glm::vec4(13, 14, 15, 16));
    shader.setUniform("modelMatrix", first);
    // The second call must skip the lookup but still upload; the read-back below expects this
    // matrix, not the first.
    shader.setUniform("modelMatrix", second);
    shader.setUniform("viewProjMatrix", first);
    shader.setUniform("viewProjMatrix", first);
    shader.setUniform("absent", first);
    shader.setUniform("absent", first);
    EXPECT_THAT(spy.names, ElementsAre("modelMatrix", "viewProjMatrix", "absent"));

    glm::mat4 readBack(0.0f);
    // Location 0 is passed directly, which the assertion at the top made sure of.
    glGetUniformfv(shader.handle, 0, glm::value_ptr(readBack));
    EXPECT_EQ(readBack, second);
    EXPECT_THAT(gl.debugMessages, ::testing::IsEmpty());
}

TEST_F(ShaderTest, ExtendedShaderVectorSetterReachesTheProgram) {
    // A geometry stage that uses lightPos in the emitted position, so the uniform stays active in
    // the linked program.
    dir.write("assets/shader/light.geom", R"(#version 430 core
layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;
uniform vec3 lightPos;
void main() {
    for (int i = 0; i < 3; ++i) {
        gl_Position = gl_in[i].gl_Position + vec4(lightPos, 0.0);
        EmitVertex();
    }
    EndPrimitive();
}
)");
    ExtendedShader shader("volume.vert", "light.geom", "plain.frag");
    shader.use();
    UniformLookupSpy spy;
    shader.setUniform("lightPos", glm::vec3(1.0f, 2.0f, 3.0f));
    // Different values from the first call, so a setter that uploads only on the first lookup
    // would be caught.
    shader.setUniform("lightPos", glm::vec3(-4.0f, 5.5f, 6.0f));
    shader.setUniform("absent", glm::vec3(1.0f));
    // Compared before the query below adds a second lightPos to the list.
    EXPECT_THAT(spy.names, ElementsAre("lightPos", "absent"));

    GLfloat v[3] = {};
    glGetUniformfv(shader.handle, glGetUniformLocation(shader.handle, "lightPos"), v);
    EXPECT_THAT(v, ElementsAre(-4.0f, 5.5f, 6.0f));
    EXPECT_THAT(gl.debugMessages, ::testing::IsEmpty());
}

TEST_F(ShaderTest, ExtendedShaderReportsProblemsAndCarriesOn) {
    struct Case {
        const char* what;
        const char* vertex;
        const char* geometry;
        const char* fragment;
        std::vector<const char*> lines;  // expected in the output, in this order
        bool links;
    };
    // A geometry stage that can't be read is reported but still expected to end in a linked
    // program, since volume.vert and plain.frag are complete without one. A broken vertex stage or
    // an unmatched input leaves no linked program.
    const std::vector<Case> cases = {
        {"all stages good", "volume.vert", "volume.geom", "plain.frag", {}, true},
        {"missing geometry file: empty source",
         "volume.vert",
         "missing.geom",
         "plain.frag",
         {"file could not be opened!\n", "Failed to compile\n"},
         true},
        {"a folder where the geometry file should be: as a missing file",
         "volume.vert",
         "folder.geom",
         "plain.frag",
         {"file could not be opened!\n", "Failed to compile\n"},
         true},
        {"compile error",
         "broken.vert",
         "volume.geom",
         "plain.frag",
         {"Failed to compile\n"},
         false},
        {"link error",
         "volume.vert",
         "volume.geom",
         "unmatched.frag",
         {"Error loading shader program :"},
         false},
    };
    // Writing a file beneath folder.geom makes that name a directory, so opening it as a shader
    // file has to fail.
    dir.write("assets/shader/folder.geom/inside.txt", "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::testing::internal::CaptureStdout();
        ExtendedShader shader(c.vertex, c.geometry, c.fragment);
        const std::string output = ::testing::internal::GetCapturedStdout();
        // Each search starts at the previous match, which enforces the order. After a miss the
        // position stays put, so the remaining lines are still looked for and reported.
        size_t from = 0;
        for (const char* line : c.lines) {
            const size_t at = output.find(line, from);
            EXPECT_NE(at, std::string::npos) << "missing '" << line << "' in:\n" << output;
            if (at != std::string::npos) from = at;
        }
        // No expected lines means complete silence, not just the absence of known messages.
        if (c.lines.empty()) {
            EXPECT_EQ(output, "");
        }
        // Stays GL_FALSE when the handle is not a program; asking for the link status of such a
        // handle would be a GL error.
        GLint linked = GL_FALSE;
        if (glIsProgram(shader.handle)) glGetProgramiv(shader.handle, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked == GL_TRUE, c.links);
        // Holds for the failing cases too: three stage entries are kept whatever went wrong.
        EXPECT_EQ(shader.stageShaders.size(), 3u);
    }
}

// Records the source texts handed to the compiler by swapping GLEW's glShaderSource pointer.
class ShaderSourceSpy {
public:
    // Same swap as in UniformLookupSpy, with the same conditions: the context comes first, and one
    // spy at a time.
    ShaderSourceSpy() {
        real = __glewShaderSource;
        active = this;
        __glewShaderSource = &ShaderSourceSpy::recording;
    }
    ~ShaderSourceSpy() {
        __glewShaderSource = real;
        active = nullptr;
    }
    std::vector<std::string> sources;

private:
    // Has the exact signature and calling convention of the GL entry point, so it can take its
    // place in the pointer.
    static void GLAPIENTRY recording(GLuint shader, GLsizei count, const GLchar* const* strings,
                                     const GLint* lengths) {
        std::string text;
        // GL accepts a source in several pieces, which are joined here. With no lengths array each
        // piece ends at its NUL; otherwise the given length decides.
        for (GLsizei i = 0; i < count; ++i)
            text += lengths ? std::string(strings[i], lengths[i]) : std::string(strings[i]);
        active->sources.push_back(text);
        // The source still goes to the driver, so compiling works as usual while it is recorded.
        active->real(shader, count, strings, lengths);
    }
    static inline ShaderSourceSpy* active = nullptr;
    PFNGLSHADERSOURCEPROC real = nullptr;
};

TEST_F(ShaderTest, AFileWithoutFinalNewline) {
    // One line ends in CR LF, one in LF and the last in nothing, so a reader that alters line ends
    // shows a difference.
    const std::string text =
        "#version 430 core\r\nout vec4 color;\nvoid main() { color = vec4(1.0); }";
    dir.write("assets/shader/no_newline.frag", text);
    ShaderSourceSpy spy;
    {
        // A Shader compiles exactly the file's characters.
        Shader shader("plain.vert", "no_newline.frag");
        // The vertex text comes first and the fragment text second. The assertion also guards the
        // indexing that follows.
        ASSERT_EQ(spy.sources.size(), 2u);
        EXPECT_EQ(spy.sources[1], text);
    }
    // Starts the list afresh, so the indices below count only the sources of the ExtendedShader.
    spy.sources.clear();
    // An ExtendedShader compiles the lines, each followed by a newline, the last included.
    ExtendedShader shader("volume.vert", "volume.geom", "no_newline.frag");
    ASSERT_EQ(spy.sources.size(), 3u);
    // The carriage return survives, because only the newline splits the lines, and the last line
    // gains a newline it didn't have.
    EXPECT_EQ(spy.sources[2],
              "#version 430 core\r\nout vec4 color;\nvoid main() { color = vec4(1.0); }\n");
    // This text already ends in a newline and comes through unchanged, so no extra empty line is
    // added.
    EXPECT_EQ(spy.sources[1], volumeGeom);
}

// Each stopping failure of a Shader, run in a child: the message, then the console prompt,
// status 1, and no hang although standard input is open (it is not a terminal).
int makeContextAnd(const std::function<void()>& body) {
    // The context outlives the body. Status 0 is returned only if the body comes back, so a status
    // of 1 has to come from the failing Shader itself.
    test::GlContext gl;
    body();
    return 0;
}
// The registered name is the string that runChildCase is given below. The Shader is a temporary,
// destroyed as soon as it is built.
REGISTER_CHILD_CASE(missingVertexFile,
                    [] { return makeContextAnd([] { Shader("missing.vert", "plain.frag"); }); });
REGISTER_CHILD_CASE(folderVertexFile,
                    [] { return makeContextAnd([] { Shader("folder.vert", "plain.frag"); }); });
REGISTER_CHILD_CASE(compileError,
                    [] { return makeContextAnd([] { Shader("broken.vert", "plain.frag"); }); });
REGISTER_CHILD_CASE(linkError,
                    [] { return makeContextAnd([] { Shader("plain.vert", "unmatched.frag"); }); });
// No file is involved here. The message for this case carries the source text itself, which is why
// its expectation spans two lines.
REGISTER_CHILD_CASE(textCompileError, [] {
    return makeContextAnd(
        [] { Shader::fromText("#version 330 core\nbroken text", defaultFragmentText); });
});
// The counterpart to the failures: it shows that the child setup itself exits with 0.
REGISTER_CHILD_CASE(validProgram,
                    [] { return makeContextAnd([] { Shader("plain.vert", "plain.frag"); }); });

// A plain TEST without the fixture: the parent needs no context, because each child creates its
// own.
TEST(ShaderStop, FailuresPrintThenEndTheProcessWithStatusOne) {
    test::TempDir dir;
    writeShaderFiles(dir);
    dir.write("assets/shader/folder.vert/inside.txt", "");
    struct Case {
        const char* name;
        std::vector<std::string> lines;  // expected, each a whole line, in this order
    };
    const std::vector<Case> cases = {
        {"missingVertexFile", {"Couldn't open shader file: assets/shader/missing.vert"}},
        {"folderVertexFile", {"Couldn't open shader file: assets/shader/folder.vert"}},
        {"compileError", {"Failed to compile shader: broken.vert"}},
        {"linkError", {"Failed to link shader program:"}},
        {"textCompileError", {"Failed to compile shader: #version 330 core", "broken text"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::ChildResult result = test::runChildCase(c.name, dir.path());
        // A child stuck at the prompt would show up here as a timeout.
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitStatus, 1) << result.output;
        size_t from = 0;
        for (const std::string& line : c.lines) {
            // The added newline makes sure the expected text runs to the end of its line, so a
            // longer message with the same beginning doesn't match.
            const size_t at = result.output.find(line + "\n", from);
            ASSERT_NE(at, std::string::npos) << result.output;
            // Moves past the newline, so after the last expected line this is the exact start of
            // whatever follows the message.
            from = at + line.size() + 1;
        }
        // The driver's log sits between the message and the prompt (for a missing file there is
        // no log: the prompt follows at once).
        const size_t prompt = result.output.find("Press Enter to continue...\n", from);
        ASSERT_NE(prompt, std::string::npos) << result.output;
        // Converted to std::string to compare the characters; comparing the two pointers would say
        // nothing about the text.
        if (std::string(c.name) == "missingVertexFile" ||
            std::string(c.name) == "folderVertexFile") {
            EXPECT_EQ(prompt, from);
        } else {
            // The text between message and prompt must hold the driver's complaint, so an empty
            // log fails as well.
            EXPECT_THAT(result.output.substr(from, prompt - from), HasSubstr("error"));
        }
    }
}

TEST(ShaderStop, AWorkingProgramDoesNotStopTheProcess) {
    test::TempDir dir;
    writeShaderFiles(dir);
    const test::ChildResult result = test::runChildCase("validProgram", dir.path());
    EXPECT_EQ(result.exitStatus, 0) << result.output;
    // A clean exit status alone would not reveal a prompt that was printed and then passed.
    EXPECT_THAT(result.output, Not(HasSubstr("Press Enter")));
}

}  // namespace
