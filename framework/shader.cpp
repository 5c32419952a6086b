#include "framework/shader.h"

#include <glm/gtc/type_ptr.hpp>
#include <iostream>
#include <vector>

#include "framework/console_wait.h"
#include "io/read_limits.h"
#include "io/readable_file.h"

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

// What a failed build prints and does: the one thing the two classes set differently.
enum class ShaderFailure {
    stops,      // Shader: the failure's line (and the log), then the process stops
    carriesOn,  // ExtendedShader: the failure's line (and the log); the stage or program is 0
};

struct BuildRules {
    ShaderFailure failure;
    bool sourceIsText;    // the names are the GLSL texts themselves
    bool appendNewlines;  // compile the file's lines each followed by a newline, not its bytes
};

bool stops(const BuildRules& rules) {
    return rules.failure == ShaderFailure::stops;
}

// The source of one stage; false when its file cannot be read.
bool readSource(const std::string& name, const BuildRules& rules, std::string& source) {
    if (rules.sourceIsText) {
        source = name;
        return true;
    }
    std::optional<std::string> text =
        readFileBytes(shaderDirectory + name, readLimit::shaderSource);
    if (!text) return false;
    source = std::move(*text);
    // Line by line: the last line, too, ends in a newline.
    if (rules.appendNewlines && !source.empty() && source.back() != '\n') source += '\n';
    return true;
}

// Puts `defines` after the #version line, which must stay the source's first.
void insertDefines(std::string& source, const std::string& defines) {
    if (defines.empty()) return;
    const size_t lineEnd = source.rfind("#version", 0) == 0 ? source.find('\n') : std::string::npos;
    if (lineEnd == std::string::npos) {
        source.insert(0, defines);
    } else {
        source.insert(lineEnd + 1, defines);
    }
}

// Compiles one stage. Returns the shader object, or 0 after a reported failure that carries on.
GLuint compileStage(GLenum stageType, const std::string& name, const BuildRules& rules,
                    const std::string& defines = {}) {
    std::string source;
    if (!readSource(name, rules, source)) {
        if (stops(rules)) {
            std::cout << "Couldn't open shader file: " << shaderDirectory << name << std::endl;
            stopProcess();
        }
        // An empty source: the driver's complaint about it is reported below.
        std::cout << "file could not be opened!" << std::endl;
    }

    insertDefines(source, defines);

    const GLuint shader = glCreateShader(stageType);
    if (shader == 0 && stops(rules)) {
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
    std::cout << (stops(rules) ? "Failed to compile shader: " + name : "Failed to compile")
              << std::endl;
    std::cout << log << std::endl;
    glDeleteShader(shader);
    if (stops(rules)) stopProcess();
    return 0;
}

// Links the stages (a 0 among them is attached as it is; the driver reports that through the
// debug output) and detaches them again. Returns the program, or 0 after a reported failure that
// carries on; the program is deleted then, and `failedName` keeps its name.
GLuint linkStages(const std::vector<GLuint>& stages, const BuildRules& rules, GLuint& failedName) {
    const GLuint program = glCreateProgram();
    for (GLuint stage : stages) glAttachShader(program, stage);
    glLinkProgram(program);

    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE) {
        for (GLuint stage : stages) glDetachShader(program, stage);
        return program;
    }

    const std::string log = programInfoLog(program);
    if (stops(rules)) {
        std::cout << "Failed to link shader program:" << std::endl;
        std::cout << log << std::endl;
    } else {
        std::cout << "Error loading shader program :" << log << std::endl;
    }
    glDeleteProgram(program);
    for (GLuint stage : stages) glDeleteShader(stage);
    if (stops(rules)) stopProcess();
    failedName = program;
    return 0;
}

void setMatrix(GLint location, const glm::mat4& value) {
    if (location != -1) glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(value));
}

void setVector(GLint location, const glm::vec3& value) {
    if (location != -1) glUniform3f(location, value.x, value.y, value.z);
}

}  // namespace

GLint UniformLocations::find(GLuint program, const std::string& name) {
    const auto found = cache.find(name);
    if (found != cache.end()) return found->second;
    const GLint location = glGetUniformLocation(program, name.c_str());
    cache.emplace(name, location);
    return location;
}

Shader::Shader(std::string vertexFile, std::string fragmentFile)
    : Shader(std::move(vertexFile), std::move(fragmentFile), false) {}

Shader::Shader(std::string vertexSource, std::string fragmentSource, bool sourceIsText,
               std::string fragmentDefines)
    : vertexFile(std::move(vertexSource)),
      fragmentFile(std::move(fragmentSource)),
      sourceIsText(sourceIsText),
      fragmentDefines(std::move(fragmentDefines)) {
    const BuildRules rules{ShaderFailure::stops, sourceIsText, false};
    const GlShaderObject vertex =
        GlShaderObject::adopt(compileStage(GL_VERTEX_SHADER, vertexFile, rules));
    const GlShaderObject fragment = GlShaderObject::adopt(
        compileStage(GL_FRAGMENT_SHADER, fragmentFile, rules, this->fragmentDefines));
    GLuint failed = 0;
    handle = GlProgram::adopt(linkStages({vertex, fragment}, rules, failed));
}

std::unique_ptr<Shader> Shader::fromText(std::string vertexText, std::string fragmentText) {
    return std::unique_ptr<Shader>(
        new Shader(std::move(vertexText), std::move(fragmentText), true));
}

std::unique_ptr<Shader> Shader::withDefines(std::string vertexFile, std::string fragmentFile,
                                            std::string fragmentDefines) {
    return std::unique_ptr<Shader>(new Shader(std::move(vertexFile), std::move(fragmentFile), false,
                                              std::move(fragmentDefines)));
}

Shader::~Shader() {
    glUseProgram(0);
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
    setVector(getUniformLocation(name), value);
}

void Shader::setUniform(const std::string& name, const glm::mat4& value) {
    setMatrix(getUniformLocation(name), value);
}

void Shader::setUniform(const std::string& arrayName, unsigned int index, const std::string& member,
                        const glm::vec3& value) {
    setUniform(arrayName + "[" + std::to_string(index) + "]." + member, value);
}

ExtendedShader::ExtendedShader(std::string vertexFile, std::string geometryFile,
                               std::string fragmentFile)
    : vertexFile(std::move(vertexFile)),
      geometryFile(std::move(geometryFile)),
      fragmentFile(std::move(fragmentFile)) {
    const BuildRules rules{ShaderFailure::carriesOn, false, true};
    const std::pair<GLenum, const std::string*> order[] = {
        {GL_VERTEX_SHADER, &this->vertexFile},
        {GL_GEOMETRY_SHADER, &this->geometryFile},
        {GL_FRAGMENT_SHADER, &this->fragmentFile}};
    std::vector<GLuint> stages;
    for (const auto& [type, file] : order) {
        stageShaders[*file] = GlShaderObject::adopt(compileStage(type, *file, rules));
        stages.push_back(stageShaders[*file]);
    }
    GLuint failed = 0;
    const GLuint program = linkStages(stages, rules, failed);
    if (program != 0) {
        handle = GlProgram::adopt(program);
        return;
    }
    // The link deleted the stages; the deleted program's name stays, owned by nobody, for `use`,
    // which the driver refuses.
    for (auto& [file, stage] : stageShaders) stage.release();
    handle = GlProgram::wrap(failed);
}

void ExtendedShader::setUniform(const std::string& name, int value) {
    const GLint location = locations.find(handle, name);
    if (location != -1) glUniform1i(location, value);
}

void ExtendedShader::setUniform(const std::string& name, float value) {
    const GLint location = locations.find(handle, name);
    if (location != -1) glUniform1f(location, value);
}

void ExtendedShader::setUniform(const std::string& name, const glm::vec3& value) {
    setVector(locations.find(handle, name), value);
}

void ExtendedShader::setUniform(const std::string& name, const glm::mat4& value) {
    setMatrix(locations.find(handle, name), value);
}
