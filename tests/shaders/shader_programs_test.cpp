// Every GLSL program shipped under assets/shader/ compiles and links on a real OpenGL 4.3 core
// context, and offers the inputs the game feeds it: its active vertex attributes sit at the
// locations (with the types) the vertex arrays provide, and the uniforms the game sets exist with
// the types its setters use. A misspelt uniform name would otherwise be skipped silently at run
// time, and a wrongly typed one (an int where the game uploads an unsigned int) would only raise
// a GL error per draw.
//
// Programs are compiled here directly rather than through Shader, because a Shader that fails
// ends the process; the test reports the compiler log instead.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/gl_context.h"
#include "support/process.h"

namespace fs = std::filesystem;

namespace {

struct ProgramSpec {
    std::string name;                        // file stem below assets/shader/
    bool geometryStage;                      // has a .geom file
    std::map<GLint, GLenum> attributes;      // location -> type the vertex arrays provide
    std::map<std::string, GLenum> uniforms;  // name -> type of the uniform the game sets
    std::string vertexStem = "";             // a vertex file shared with others; empty: name
    std::string vertexFile() const { return (vertexStem.empty() ? name : vertexStem) + ".vert"; }
    std::string fileOf(const std::string& extension) const {
        return extension == ".vert" ? vertexFile() : name + extension;
    }
};

const std::vector<ProgramSpec>& programs() {
    static const std::map<std::string, GLenum> light = {
        {"pointLight.position", GL_FLOAT_VEC3},
        {"pointLight.color", GL_FLOAT_VEC3},
        {"pointLight.attenuation", GL_FLOAT_VEC3},
    };
    auto with = [](std::map<std::string, GLenum> a, const std::map<std::string, GLenum>& b) {
        a.insert(b.begin(), b.end());
        return a;
    };
    const std::map<GLint, GLenum> meshAttributes = {
        {0, GL_FLOAT_VEC3}, {1, GL_FLOAT_VEC3}, {2, GL_FLOAT_VEC2}};
    static const std::vector<ProgramSpec> specs = {
        {"texture", false, meshAttributes,
         with({{"viewProjMatrix", GL_FLOAT_MAT4},
               {"camera_world", GL_FLOAT_VEC3},
               {"modelMatrix", GL_FLOAT_MAT4},
               {"diffuseTexture", GL_SAMPLER_2D},
               {"specularTexture", GL_SAMPLER_2D},
               {"materialCoefficients", GL_FLOAT_VEC3},
               {"specularAlpha", GL_FLOAT}},
              light)},
        {"cel", false, meshAttributes,
         with({{"viewProjMatrix", GL_FLOAT_MAT4},
               {"camera_world", GL_FLOAT_VEC3},
               {"modelMatrix", GL_FLOAT_MAT4},
               {"baseColorDiffuse", GL_FLOAT_VEC3},
               {"materialCoefficients", GL_FLOAT_VEC3},
               {"specularAlpha", GL_FLOAT}},
              light)},
        {"ambient",
         false,
         meshAttributes,
         {{"viewProjMatrix", GL_FLOAT_MAT4},
          {"modelMatrix", GL_FLOAT_MAT4},
          {"diffuseTexture", GL_SAMPLER_2D},
          {"baseColorDiffuse", GL_FLOAT_VEC3},
          {"materialCoefficients", GL_FLOAT_VEC3},
          {"pointLights[0].position", GL_FLOAT_VEC3},
          {"pointLights[0].color", GL_FLOAT_VEC3},
          {"pointLights[0].attenuation", GL_FLOAT_VEC3},
          {"point_lights_NR", GL_UNSIGNED_INT}}},
        {"shadow_volume",
         true,
         {{0, GL_FLOAT_VEC3}},
         {{"viewProjMatrix", GL_FLOAT_MAT4},
          {"modelMatrix", GL_FLOAT_MAT4},
          {"lightPos", GL_FLOAT_VEC3}}},
        {"particle",
         false,
         {{0, GL_FLOAT_VEC3}, {1, GL_FLOAT_VEC4}, {2, GL_FLOAT_VEC4}},
         {{"Particle_Texture", GL_SAMPLER_2D},
          {"CameraRight_worldspace", GL_FLOAT_VEC3},
          {"CameraUp_worldspace", GL_FLOAT_VEC3},
          {"viewProjMatrix", GL_FLOAT_MAT4}}},
        {"HUD",
         false,
         {{0, GL_FLOAT_VEC4}},
         {{"projection", GL_FLOAT_MAT4},
          {"offset", GL_FLOAT_VEC2},
          {"textColor", GL_FLOAT_VEC3},
          {"textOpacity", GL_FLOAT}}},
        {"ghost",
         false,
         {{0, GL_FLOAT_VEC3}, {1, GL_FLOAT_VEC3}, {2, GL_FLOAT}},
         {{"viewProjMatrix", GL_FLOAT_MAT4},
          {"model", GL_FLOAT_MAT4},
          {"showKey", GL_FLOAT},
          {"opacity", GL_FLOAT}}},
        {"menu_panel",
         false,
         {{0, GL_FLOAT_VEC2}},
         {{"projection", GL_FLOAT_MAT4}, {"colour", GL_FLOAT_VEC3}, {"alpha", GL_FLOAT}}},
        // Filters of the finished picture: a triangle over the viewport, no vertex arrays.
        {"fxaa", false, {}, {{"source", GL_SAMPLER_2D}, {"texelSize", GL_FLOAT_VEC2}}, "screen"},
        {"sharpen", false, {}, {{"source", GL_SAMPLER_2D}}, "screen"},
    };
    return specs;
}

fs::path shaderDir() {
    return fs::path(UMBRA_SOURCE_DIR) / "assets" / "shader";
}

using test::readFile;

// Compiles one stage; on failure returns 0 and the compiler log.
GLuint compile(GLenum type, const fs::path& path, std::string& log) {
    if (!fs::exists(path)) {
        log = "missing file " + path.string();
        return 0;
    }
    const std::string source = readFile(path);
    const char* text = source.c_str();
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string buffer(size_t(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, buffer.data());
    log = path.filename().string() + ": " + buffer;
    glDeleteShader(shader);
    return 0;
}

// Compiles and links the program's stages; 0 and the log on failure.
GLuint build(const ProgramSpec& spec, std::string& log) {
    std::vector<std::pair<GLenum, std::string>> stages = {{GL_VERTEX_SHADER, ".vert"}};
    if (spec.geometryStage) stages.push_back({GL_GEOMETRY_SHADER, ".geom"});
    stages.push_back({GL_FRAGMENT_SHADER, ".frag"});

    const GLuint program = glCreateProgram();
    std::vector<GLuint> shaders;
    for (const auto& [type, extension] : stages) {
        const GLuint shader = compile(type, shaderDir() / spec.fileOf(extension), log);
        if (shader == 0) break;
        shaders.push_back(shader);
        glAttachShader(program, shader);
    }
    GLint ok = GL_FALSE;
    if (shaders.size() == stages.size()) {
        glLinkProgram(program);
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE) {
            GLint length = 0;
            glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
            std::string buffer(size_t(std::max(length, 1)), '\0');
            glGetProgramInfoLog(program, length, nullptr, buffer.data());
            log = "link: " + buffer;
        }
    }
    for (GLuint shader : shaders) glDeleteShader(shader);
    if (ok != GL_TRUE) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

TEST(ShaderPrograms, EveryShippedProgramBuildsAndTakesTheGamesInputs) {
    test::GlContext gl;
    ASSERT_TRUE(gl.ok());

    for (const ProgramSpec& spec : programs()) {
        SCOPED_TRACE(spec.name);
        std::string log;
        const GLuint program = build(spec, log);
        ASSERT_NE(program, 0u) << log;

        GLint count = 0;
        glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
        std::set<GLint> active;
        for (GLint i = 0; i < count; ++i) {
            char name[256];
            GLint size = 0;
            GLenum type = 0;
            glGetActiveAttrib(program, GLuint(i), sizeof name, nullptr, &size, &type, name);
            // Built-in inputs (gl_VertexID) come from the draw call, not from a vertex array.
            if (std::string(name).rfind("gl_", 0) == 0) continue;
            const GLint location = glGetAttribLocation(program, name);
            active.insert(location);
            const auto expected = spec.attributes.find(location);
            if (expected == spec.attributes.end()) {
                ADD_FAILURE() << "attribute " << name << " at location " << location
                              << " is fed by no vertex array";
            } else {
                EXPECT_EQ(type, expected->second) << "attribute " << name;
            }
        }
        if (!spec.attributes.empty()) {
            EXPECT_TRUE(active.count(0)) << "nothing reads the positions at location 0";
        }

        for (const auto& [name, type] : spec.uniforms) {
            const GLint location = glGetUniformLocation(program, name.c_str());
            EXPECT_NE(location, -1) << "uniform " << name << " is missing (or unused)";
            if (location == -1) continue;
            const GLchar* names[] = {name.c_str()};
            GLuint index = GL_INVALID_INDEX;
            glGetUniformIndices(program, 1, names, &index);
            ASSERT_NE(index, GL_INVALID_INDEX);
            GLint actualType = 0;
            glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_TYPE, &actualType);
            EXPECT_EQ(GLenum(actualType), type) << "uniform " << name;
        }
        glDeleteProgram(program);
    }
    EXPECT_TRUE(gl.debugMessages.empty()) << gl.debugMessages.front();
}

TEST(ShaderPrograms, EveryFileUnderTheShaderFolderBelongsToAProgram) {
    std::set<std::string> known;
    for (const ProgramSpec& spec : programs()) {
        known.insert(spec.vertexFile());
        known.insert(spec.name + ".frag");
        if (spec.geometryStage) known.insert(spec.name + ".geom");
    }
    for (const auto& entry : fs::directory_iterator(shaderDir())) {
        EXPECT_TRUE(known.count(entry.path().filename().string()))
            << entry.path().filename() << " is shipped but never built by the game";
    }
}

}  // namespace
