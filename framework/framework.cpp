/*
 * Prepares a fallback shader program and a lattice mesh in the current OpenGL context, both held
 * in globals. InitFramework checks the context and GLEW first, installs the program only if none
 * is in use, then computes the mesh on the CPU and uploads it. ShutdownFramework resets the same
 * globals explicitly instead of leaving them to static destruction, so it should run while the
 * context is still current.
 */
#include "framework/framework.h"

#include <GLFW/glfw3.h>

#include <array>
#include <cstdint>
#include <iostream>

std::unique_ptr<Shader> defaultProgram;
BuiltInMesh builtInMesh;

// Negating z puts larger z nearer the viewer: z = 1 lands at -1, the near plane.
const char* const defaultVertexText =
    "#version 330 core\n"
    "layout(location = 0) in vec3 position;\n"
    "void main() {\n"
    "\tgl_Position = vec4(position.xy, -position.z, 1);\n"
    "}";

const char* const defaultFragmentText =
    "#version 330 core \n"
    "uniform vec3 fragColor = vec3(1, 0, 0); \n"
    "out vec4 color; \n"
    "void main() {  \n"
    "\tcolor = vec4(fragColor, 1); \n"
    "}";

namespace {

constexpr int latticeSide = 8;

std::array<float, BuiltInMesh::positionCount * 3> latticePositions() {
    std::array<float, BuiltInMesh::positionCount * 3> positions{};
    size_t i = 0;
    for (int y = 0; y < latticeSide; ++y)
        for (int z = 0; z < latticeSide; ++z)
            for (int x = 0; x < latticeSide; ++x) {
                // Multiplying by 2.0f first keeps the division in floating point: x = 0 gives -1
                // and x = 7 gives 1, in steps of 2/7.
                positions[i++] = -1.0f + 2.0f * x / (latticeSide - 1);
                positions[i++] = -1.0f + 2.0f * y / (latticeSide - 1);
                positions[i++] = -1.0f + 2.0f * z / (latticeSide - 1);
            }
    return positions;
}

// Each of the eight horizontal layers carries a sheet of 6 x 6 quads (two triangles each, wound
// counter-clockwise seen from above) over its first seven rows and columns: 8 x 36 x 6 indices.
std::array<std::uint32_t, BuiltInMesh::indexCount> latticeIndices() {
    std::array<std::uint32_t, BuiltInMesh::indexCount> indices{};
    size_t i = 0;
    // Must match the y, z, x loop order of latticePositions: at(1, 2, 3) is (2 * 8 + 3) * 8 + 1 =
    // 153.
    auto at = [](int x, int y, int z) {
        return std::uint32_t((y * latticeSide + z) * latticeSide + x);
    };
    for (int y = 0; y < latticeSide; ++y)
        for (int z = 0; z < 6; ++z)
            for (int x = 0; x < 6; ++x) {
                const std::uint32_t a = at(x, y, z), b = at(x + 1, y, z);
                const std::uint32_t c = at(x + 1, y, z + 1), d = at(x, y, z + 1);
                for (std::uint32_t index : {a, d, c, a, c, b}) indices[i++] = index;
            }
    return indices;
}

void uploadBuiltInMesh() {
    const auto positions = latticePositions();
    const auto indices = latticeIndices();
    builtInMesh.vertexArray = GlVertexArray::create();
    glBindVertexArray(builtInMesh.vertexArray);
    builtInMesh.vertexBuffer = GlBuffer::create();
    glBindBuffer(GL_ARRAY_BUFFER, builtInMesh.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof positions, positions.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    builtInMesh.indexBuffer = GlBuffer::create();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, builtInMesh.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices.data(), GL_STATIC_DRAW);
    // The vertex array is unbound first, because clearing the index buffer binding while it is
    // bound would detach the buffer from it.
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

}  // namespace

bool InitFramework() {
    if (glfwGetCurrentContext() == nullptr) {
        std::cout << "No context available. Exiting." << std::endl;
        return false;
    }
    // This flag reads false until glewInit has run, so that call must come earlier.
    if (!GLEW_VERSION_3_0) {
        std::cout << "GLEW not available. Exiting." << std::endl;
        return false;
    }

    GLint currentProgram = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &currentProgram);
    // A program the caller already made current stays in use, and defaultProgram is then left
    // unset.
    if (currentProgram == 0) {
        defaultProgram = Shader::fromText(defaultVertexText, defaultFragmentText);
        defaultProgram->use();
    }

    uploadBuiltInMesh();
    return true;
}

void ShutdownFramework() {
    builtInMesh.vertexBuffer.reset();
    builtInMesh.indexBuffer.reset();
    builtInMesh.vertexArray.reset();
    defaultProgram.reset();
}
