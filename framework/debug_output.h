// Turns each message of the driver's OpenGL debug output into one console line, so that OpenGL
// errors anywhere in the game show up without explicit glGetError checks. Registered with
// synchronous output at start-up, the callback runs inside the GL call that caused the message.
// Source and type accept both the standard values and the AMD debug-output categories.
#pragma once

#include <GL/glew.h>

#include <string>

// "OpenGL Error: <message> [Source = <word>, Type = <word>, Severity = <word>, ID = <id>]".
// Every message gets the "OpenGL Error: " prefix, whatever its type and severity.
std::string FormatDebugMessage(GLenum source, GLenum type, GLuint id, GLenum severity,
                               const char* message);

// Prints FormatDebugMessage on standard output, except for ids 131185 and 131218 (buffer
// placement and shader recompilation notes some drivers repeat constantly). `length` and
// `userParam` are ignored; the message is read up to its terminating zero.
void GLAPIENTRY DebugMessageCallback(GLenum source, GLenum type, GLuint id, GLenum severity,
                                     GLsizei length, const GLchar* message, const void* userParam);
