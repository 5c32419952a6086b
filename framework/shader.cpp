#include "framework/shader.h"

#include <fstream>
#include <glm/gtc/type_ptr.hpp>
#include <iostream>
#include <iterator>
#include <vector>

#include "framework/console_wait.h"

namespace {

const std::string shaderDirectory = "assets/shader/";

// The info log of a shader or program, read through that kind's two queries; the buffer holds at
// least the terminating zero.
std::string infoLog(GLuint object, PFNGLGETSHADERIVPROC getParameter,
                    PFNGLGETSHADERINFOLOGPROC getLog) {
    GLint length = 0;
    getParameter(object, GL_INFO_LOG_LENGTH, &length);
    std::vector<GLchar> log(static_cast<size_t>(length > 0 ? length : 1), '\0');
    getLog(object, static_cast<GLsizei>(log.size()), nullptr, log.data());
    return log.data();
}

std::string shaderInfoLog(GLuint shader) {
    return infoLog(shader, glGetShaderiv, glGetShaderInfoLog);
}

std::string programInfoLog(GLuint program) {
    return infoLog(program, glGetProgramiv, glGetProgramInfoLog);
}

}  // namespace

Shader::Shader(std::string vertexFile, std::string fragmentFile)
    : Shader(std::move(vertexFile), std::move(fragmentFile), false) {}

Shader::Shader(std::string vertexSource, std::string fragmentSource, bool sourceIsText)
    : vertexFile(std::move(vertexSource)),
      fragmentFile(std::move(fragmentSource)),
      sourceIsText(sourceIsText) {
    build();
}

std::unique_ptr<Shader> Shader::fromText(std::string vertexText, std::string fragmentText) {
    return std::unique_ptr<Shader>(
        new Shader(std::move(vertexText), std::move(fragmentText), true));
}

Shader::~Shader() {
    glUseProgram(0);
}

GLuint Shader::compileStage(GLenum stageType, const std::string& name) const {
    std::string source;
    if (sourceIsText) {
        source = name;
    } else {
        const std::string path = shaderDirectory + name;
        std::ifstream file(path);
        if (!file.good()) {
            std::cout << "Couldn't open shader file: " << path << std::endl;
            stopProcess();
        }
        // Every character as it is in the file: no newline is added at the end.
        source.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    const GLuint shader = glCreateShader(stageType);
    if (shader == 0) {
        std::cout << "Failed to create " << stageType << std::endl;
        stopProcess();
    }
    const GLchar* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);

    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE && glIsShader(shader)) return shader;

    const std::string log = shaderInfoLog(shader);
    std::cout << "Failed to compile shader: " << name << std::endl;
    std::cout << log << std::endl;
    glDeleteShader(shader);
    stopProcess();
}

void Shader::build() {
    const GLuint vertex = compileStage(GL_VERTEX_SHADER, vertexFile);
    const GLuint fragment = compileStage(GL_FRAGMENT_SHADER, fragmentFile);

    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);

    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE) {
        glDetachShader(program, vertex);
        glDetachShader(program, fragment);
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        handle = GlProgram::adopt(program);
        return;
    }

    const std::string log = programInfoLog(program);
    std::cout << "Failed to link shader program:" << std::endl;
    std::cout << log << std::endl;
    glDeleteProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    stopProcess();
}

GLint Shader::getUniformLocation(const std::string& name) {
    const auto found = locationCache.find(name);
    if (found != locationCache.end()) return found->second;
    const GLint location = glGetUniformLocation(handle, name.c_str());
    locationCache.emplace(name, location);
    return location;
}

void Shader::setUniform(const std::string& name, int value) {
    const GLint location = getUniformLocation(name);
    if (location != -1) glUniform1i(location, value);
}

void Shader::setUniform(const std::string& name, unsigned int value) {
    const GLint location = getUniformLocation(name);
    if (location != -1) glUniform1ui(location, value);
}

void Shader::setUniform(const std::string& name, float value) {
    const GLint location = getUniformLocation(name);
    if (location != -1) glUniform1f(location, value);
}

void Shader::setUniform(const std::string& name, const glm::vec3& value) {
    const GLint location = getUniformLocation(name);
    if (location != -1) glUniform3f(location, value.x, value.y, value.z);
}

void Shader::setUniform(const std::string& name, const glm::mat4& value) {
    const GLint location = getUniformLocation(name);
    if (location != -1) glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(value));
}

void Shader::setUniform(const std::string& arrayName, unsigned int index, const std::string& member,
                        const glm::vec3& value) {
    setUniform(arrayName + "[" + std::to_string(index) + "]." + member, value);
}

namespace {

// One stage of an ExtendedShader. A missing file is reported and compiled as an empty source; a
// compile error is reported and gives 0. Neither stops the build.
GLuint CompileStageFile(GLenum stageType, const std::string& fileName) {
    std::string source;
    std::ifstream file(shaderDirectory + fileName);
    if (!file.is_open()) {
        std::cout << "file could not be opened!" << std::endl;
    } else {
        // Line by line, each followed by a newline, so the text ends with one even when the
        // file does not.
        std::string line;
        while (std::getline(file, line)) source += line + "\n";
        file.close();
    }

    const GLuint shader = glCreateShader(stageType);
    const GLchar* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);

    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_FALSE) {
        const std::string log = shaderInfoLog(shader);
        std::cout << "Failed to compile" << std::endl;
        std::cout << log << std::endl;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

ExtendedShader::ExtendedShader(std::string vertexFile, std::string geometryFile,
                               std::string fragmentFile)
    : vertexFile(std::move(vertexFile)),
      geometryFile(std::move(geometryFile)),
      fragmentFile(std::move(fragmentFile)) {
    stageShaders[this->vertexFile] =
        GlShaderObject::adopt(CompileStageFile(GL_VERTEX_SHADER, this->vertexFile));
    stageShaders[this->geometryFile] =
        GlShaderObject::adopt(CompileStageFile(GL_GEOMETRY_SHADER, this->geometryFile));
    stageShaders[this->fragmentFile] =
        GlShaderObject::adopt(CompileStageFile(GL_FRAGMENT_SHADER, this->fragmentFile));

    handle = GlProgram::create();
    const GLuint stages[] = {stageShaders[this->vertexFile], stageShaders[this->geometryFile],
                             stageShaders[this->fragmentFile]};
    // A stage that failed to compile is 0 and is attached as it is; the driver reports that
    // through the debug output.
    for (GLuint stage : stages) glAttachShader(handle, stage);
    glLinkProgram(handle);

    GLint linked = GL_FALSE;
    glGetProgramiv(handle, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE) {
        for (GLuint stage : stages) glDetachShader(handle, stage);
        return;
    }

    const std::string log = programInfoLog(handle);
    std::cout << "Error loading shader program :" << log << std::endl;
    for (const std::string* file : {&this->vertexFile, &this->geometryFile, &this->fragmentFile})
        stageShaders[*file].reset();
    // The deleted program's name stays, owned by nobody, for `use`, which the driver refuses.
    const GLuint failed = handle;
    handle.reset();
    handle = GlProgram::wrap(failed);
}

void ExtendedShader::setUniform(const std::string& name, const glm::mat4& value) {
    GLint& location = locationCache[name];
    if (location == 0) location = glGetUniformLocation(handle, name.c_str());
    if (location != -1) glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(value));
}
