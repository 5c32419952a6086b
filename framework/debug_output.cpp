/*
 * Turns the numeric codes of an OpenGL debug message into words and prints the result as one line.
 * DebugMessageCallback drops two message ids, then passes the rest to FormatDebugMessage, which
 * looks up source, type and severity in three independent switches. A code that a switch does not
 * list becomes "Unknown" rather than an error, so a new driver value still gets printed. Nothing
 * is stored between messages.
 */
#include "framework/debug_output.h"

#include <iostream>

namespace {

// The AMD_debug_output categories, which some drivers pass in place of a source or type.
constexpr GLenum categoryApiErrorAmd = 0x9149;
constexpr GLenum categoryWindowSystemAmd = 0x914A;
constexpr GLenum categoryDeprecationAmd = 0x914B;
constexpr GLenum categoryUndefinedBehaviorAmd = 0x914C;
constexpr GLenum categoryPerformanceAmd = 0x914D;
constexpr GLenum categoryShaderCompilerAmd = 0x914E;
constexpr GLenum categoryApplicationAmd = 0x914F;
constexpr GLenum categoryOtherAmd = 0x9150;

const char* sourceWord(GLenum source) {
    switch (source) {
        case GL_DEBUG_SOURCE_API:
        case categoryApiErrorAmd:
            return "API";
        case GL_DEBUG_SOURCE_WINDOW_SYSTEM:
        case categoryWindowSystemAmd:
            return "Window System";
        case GL_DEBUG_SOURCE_SHADER_COMPILER:
        case categoryShaderCompilerAmd:
            return "Shader Compiler";
        case GL_DEBUG_SOURCE_THIRD_PARTY:
            return "Third Party";
        case GL_DEBUG_SOURCE_APPLICATION:
        case categoryApplicationAmd:
            return "Application";
        case GL_DEBUG_SOURCE_OTHER:
        case categoryOtherAmd:
            return "Other";
        default:
            return "Unknown";
    }
}

// An AMD category is matched here only where it describes a type. For example, 0x914D reads
// "Performance" as a type but "Unknown" as a source, while 0x9150 reads "Other" in both lookups.
const char* typeWord(GLenum type) {
    switch (type) {
        case GL_DEBUG_TYPE_ERROR:
            return "Error";
        case GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR:
        case categoryDeprecationAmd:
            return "Deprecated Behavior";
        case GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR:
        case categoryUndefinedBehaviorAmd:
            return "Undefined Behavior";
        case GL_DEBUG_TYPE_PORTABILITY:
            return "Portability";
        case GL_DEBUG_TYPE_PERFORMANCE:
        case categoryPerformanceAmd:
            return "Performance";
        case GL_DEBUG_TYPE_OTHER:
        case categoryOtherAmd:
            return "Other";
        default:
            return "Unknown";
    }
}

// Notifications have no word of their own and read "Unknown".
const char* severityWord(GLenum severity) {
    switch (severity) {
        case GL_DEBUG_SEVERITY_HIGH:
            return "High";
        case GL_DEBUG_SEVERITY_MEDIUM:
            return "Medium";
        case GL_DEBUG_SEVERITY_LOW:
            return "Low";
        default:
            return "Unknown";
    }
}

}  // namespace

// The message must be a non-null, zero-terminated string, since it is appended without a length.
// Message "slow" with id 7, API source, performance type and medium severity gives "OpenGL Error:
// slow [Source = API, Type = Performance, Severity = Medium, ID = 7]".
std::string FormatDebugMessage(GLenum source, GLenum type, GLuint id, GLenum severity,
                               const char* message) {
    return std::string("OpenGL Error: ") + message + " [Source = " + sourceWord(source) +
           ", Type = " + typeWord(type) + ", Severity = " + severityWord(severity) +
           ", ID = " + std::to_string(id) + "]";
}

void GLAPIENTRY DebugMessageCallback(GLenum source, GLenum type, GLuint id, GLenum severity,
                                     GLsizei length, const GLchar* message, const void* userParam) {
    // Tested before formatting, so a message that is dropped builds no strings.
    if (id == 131185 || id == 131218) return;
    // std::endl flushes each line, so it is already written if the process dies soon afterwards.
    std::cout << FormatDebugMessage(source, type, id, severity, message) << std::endl;
}
