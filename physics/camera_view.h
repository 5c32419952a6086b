// What the renderer reads of a camera: its matrices, its eye and its lens. `Camera` is one, so
// the frustum, the light pass and the particles take a camera without knowing its kinds, its
// mouse look or its movement.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

struct CameraView {
    glm::mat4 view{1.0f};        // world to camera
    glm::mat4 projection{1.0f};  // perspective, clip depth -1 … 1
    glm::vec3 position{0.0f};    // eye position in the world
    float aspect = 1.0f;
    float nearPlane = 0.1f;
    float farPlane = 100.0f;

    glm::mat4 viewProjection() const { return projection * view; }
};
