// Framework start-up and shut-down. `InitFramework` runs once right after the OpenGL entry points
// are loaded: it checks for a current context of at least OpenGL 3.0, makes a default program
// current when none is, and uploads the built-in lattice mesh. `ShutdownFramework` releases them
// before the context goes.
#pragma once

#include <GL/glew.h>

#include <memory>

#include "framework/gl_name.h"
#include "framework/shader.h"

// A fixed indexed mesh kept on the GPU for the whole run: an 8 x 8 x 8 lattice of positions in
// [-1, 1]^3 and eight horizontal sheets of triangles over it. Nothing in the game draws it.
struct BuiltInMesh {
    static constexpr int positionCount = 512;
    static constexpr int indexCount = 1728;
    GlVertexArray vertexArray;
    GlBuffer vertexBuffer;
    GlBuffer indexBuffer;
};

// Built from the two built-in GLSL texts when no program was current at start-up: positions with
// z negated, coloured by the uniform "fragColor" (red unless set). Null otherwise.
extern std::unique_ptr<Shader> defaultProgram;
extern BuiltInMesh builtInMesh;

// The built-in GLSL texts of the default program.
extern const char* const defaultVertexText;
extern const char* const defaultFragmentText;

// True when the framework is ready. Without a current context prints "No context available.
// Exiting.", without OpenGL 3.0 "GLEW not available. Exiting."; both return false and leave the
// decision to stop to the caller. A default program that fails to build ends the process.
bool InitFramework();

// Deletes the built-in mesh's buffers and vertex array and destroys the default program (which
// leaves no program current).
void ShutdownFramework();
