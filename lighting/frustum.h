// View-frustum culling: decides whether a sphere or an axis-aligned box in world space can be
// seen by the active camera, so that meshes, shadow lights and torch emitters outside the view
// are skipped. The six planes are built geometrically from the camera's axes and the frustum's
// own half-sizes (not extracted from the projection matrix), once per frame in `update`.
//
// The shape is fixed at construction with a 60° vertical view angle and the start-up camera's
// near and far distances and aspect; it does not follow the camera's `fov`. Every test is
// counted in `drawnCount` or `culledCount` (shown on the heads-up display), and `enabled`
// (F8) switches culling off: then every test passes and counts as drawn.
#pragma once

#include <array>
#include <cstdint>
#include <glm/vec3.hpp>
#include <string>

#include "physics/camera_view.h"

struct Plane {
    glm::vec3 normal{0.0f};  // unit length, pointing into the frustum
    glm::vec3 point{0.0f};   // a point on the plane
    std::string label;       // always empty
};

class Frustum {
public:
    // An unshaped frustum for the process-wide object before start-up assigns the real one.
    Frustum() = default;
    // Takes near and far distances and the aspect from the start-up camera; they are never
    // recomputed.
    explicit Frustum(const CameraView& camera);

    // Rebuilds the planes from the camera's view matrix and position and zeroes both counters.
    // Called once per frame with the active camera, before anything is drawn.
    void update(const CameraView& camera);

    // True unless the sphere lies wholly outside one plane; a sphere that just touches a plane
    // from outside passes. Counted.
    bool isSphereVisible(const glm::vec3& centre, float radius);
    // True unless the box's corner farthest along some plane's normal lies outside or exactly on
    // that plane. Counted.
    bool isBoxVisible(const glm::vec3& minCorner, const glm::vec3& maxCorner);
    // The sphere test without counting, for passes that only narrow their work (glow lights,
    // occlusion queries) and must not change what the counters show.
    bool touchesSphere(const glm::vec3& centre, float radius) const;

    std::array<Plane, 6> planes{};  // near, far, left, right, top, bottom
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
    float nearHalfWidth = 0.0f;   // not used by the tests
    float nearHalfHeight = 0.0f;  // not used by the tests
    float farHalfWidth = 0.0f;
    float farHalfHeight = 0.0f;
    bool enabled = true;
    std::int32_t drawnCount = 0;   // tests passed since the last update
    std::int32_t culledCount = 0;  // tests failed since the last update
};

// The process-wide frustum; the game start-up assigns it from the start-up camera.
extern Frustum frustum;
