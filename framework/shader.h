// GLSL program wrappers. Every draw goes through one of these: `Shader` (vertex + fragment) for the
// texture, cel, ambient, particle and HUD programs and the framework's default program;
// `ExtendedShader` (vertex + geometry + fragment) for the shadow-volume program. Sources are read
// from "assets/shader/". Both build through the same steps (read, compile each stage, link) and
// cache uniform locations by name the same way (`UniformLocations`, misses included), so the many
// per-draw updates cost a hash lookup rather than a driver query.
//
// What a failed build does is the one thing the two classes set differently: a
// `Shader` that cannot be built prints why and stops the process (after the console wait), since
// nothing can be drawn without it; the shadow-volume program prints why and leaves an unusable
// program so that start-up goes on and the game runs without shadows. Setters never make the
// program current: callers call `use` first.
//
// Both are created once at start-up and held through std::shared_ptr by everything that draws;
// each owns its program, which goes with the last reference (at shut-down, while the context is
// current).
#pragma once

#include <GL/glew.h>

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <unordered_map>

#include "framework/gl_name.h"

// Uniform locations of one program by name, asking the driver only the first time a name is
// seen (misses included: a name the program lacks is cached as -1).
class UniformLocations {
public:
    GLint find(GLuint program, const std::string& name);

private:
    std::unordered_map<std::string, GLint> cache;
};

class Shader {
public:
    // Builds the program from "assets/shader/" + each file name. Returns only with a working
    // program; a missing file, a compile or a link error ends the process with status 1.
    Shader(std::string vertexFile, std::string fragmentFile);
    // Builds the program from the two GLSL texts themselves (the framework's default program).
    static std::unique_ptr<Shader> fromText(std::string vertexText, std::string fragmentText);
    // As the file constructor, with `fragmentDefines` (lines such as "#define GLOW_COUNT 3u\n")
    // placed after the fragment file's #version line: a variant of one program fixed at compile
    // time (the ambient program per glow count, app/render/glow_programs.h).
    static std::unique_ptr<Shader> withDefines(std::string vertexFile, std::string fragmentFile,
                                               std::string fragmentDefines);
    // Makes program 0 current and deletes the program.
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    void use() const { glUseProgram(handle); }

    // Location of a uniform, cached (`UniformLocations`).
    GLint getUniformLocation(const std::string& name) { return locations.find(handle, name); }

    // Each setter skips silently when the program has no uniform of that name.
    void setUniform(const std::string& name, int value);
    void setUniform(const std::string& name, unsigned int value);
    void setUniform(const std::string& name, float value);
    void setUniform(const std::string& name, const glm::vec3& value);
    void setUniform(const std::string& name, const glm::mat4& value);
    // Member of a uniform array of structs: ("pointLights", 2, "color") sets pointLights[2].color.
    void setUniform(const std::string& arrayName, unsigned int index, const std::string& member,
                    const glm::vec3& value);

    GlProgram handle;          // the linked program, owned; read-only for callers
    std::string vertexFile;    // vertex file name below "assets/shader/", or the GLSL text
    std::string fragmentFile;  // fragment file name, or the GLSL text
    bool sourceIsText = false;
    std::string fragmentDefines;  // the lines withDefines placed in the fragment source

private:
    Shader(std::string vertexSource, std::string fragmentSource, bool sourceIsText,
           std::string fragmentDefines = {});

    UniformLocations locations;
};

class ExtendedShader {
public:
    // Builds the program from the three files below "assets/shader/". Always returns; on a
    // missing file, compile or link error the problem is printed and the program may not work.
    ExtendedShader(std::string vertexFile, std::string geometryFile, std::string fragmentFile);
    // Deletes the program and the stage shader objects.
    ~ExtendedShader() = default;
    ExtendedShader(const ExtendedShader&) = delete;
    ExtendedShader& operator=(const ExtendedShader&) = delete;

    void use() const { glUseProgram(handle); }

    // As `Shader`'s setters: cached locations, a name the program lacks skipped silently.
    void setUniform(const std::string& name, int value);
    void setUniform(const std::string& name, float value);
    void setUniform(const std::string& name, const glm::vec3& value);
    void setUniform(const std::string& name, const glm::mat4& value);

    // The program, owned; after a failed link it names the deleted program and owns nothing.
    GlProgram handle;
    std::string vertexFile;
    std::string geometryFile;
    std::string fragmentFile;
    // Stage file name -> shader object, owned; 0 for a stage that failed to compile, and for
    // every stage after a failed link.
    std::unordered_map<std::string, GlShaderObject> stageShaders;

private:
    UniformLocations locations;
};
