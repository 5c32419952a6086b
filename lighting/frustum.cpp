/*
 * Turns a camera into six inward-facing planes and rejects a volume once it lies behind one of
 * them. The constructor fixes the sizes of the near and far rectangles, and `update` places the
 * planes by combining the far sizes with the camera's current axes and position. The tests read
 * only the planes, so `update` has to run before the first test of a frame. A volume outside the
 * frustum near an edge may lie behind no single plane and still pass.
 */
#include "lighting/frustum.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

Frustum frustum;

Frustum::Frustum(const CameraView& camera)
    : nearDistance(camera.nearPlane), farDistance(camera.farPlane) {
    // Half of a fixed 60° vertical view angle, whatever the camera's fov.
    const float halfAngleTangent = std::tan(0.5235988f);
    nearHalfHeight = nearDistance * halfAngleTangent;
    nearHalfWidth = nearHalfHeight * camera.aspect;
    // With a far distance of 100 and an aspect of 1.5, the far rectangle gets a half-height of
    // about 57.7 and a half-width of about 86.6.
    farHalfHeight = farDistance * halfAngleTangent;
    farHalfWidth = farHalfHeight * camera.aspect;
}

void Frustum::update(const CameraView& camera) {
    drawnCount = 0;
    culledCount = 0;

    const glm::mat4& v = camera.view;
    const glm::vec3& e = camera.position;
    // The rows of the view rotation are the camera's axes in world space.
    const glm::vec3 x = glm::normalize(glm::vec3(v[0][0], v[1][0], v[2][0]));  // right
    const glm::vec3 y = glm::normalize(glm::vec3(v[0][1], v[1][1], v[2][1]));  // up
    const glm::vec3 z = glm::normalize(glm::vec3(v[0][2], v[1][2], v[2][2]));  // backwards

    const glm::vec3 nearCentre = e - z * nearDistance;
    const glm::vec3 farCentre = e - z * farDistance;
    const glm::vec3 farLeft = farCentre - x * farHalfWidth;
    const glm::vec3 farRight = farCentre + x * farHalfWidth;
    const glm::vec3 farTop = farCentre + y * farHalfHeight;
    const glm::vec3 farBottom = farCentre - y * farHalfHeight;

    // Each side plane contains the eye and one edge direction of the far rectangle; the cross
    // products are ordered so that the normals point inwards.
    planes[0].normal = -z;
    planes[0].point = nearCentre;
    planes[1].normal = z;
    planes[1].point = farCentre;
    // The edge direction is perpendicular to the unit vector y, so the product has unit length
    // without another normalisation. For a left edge at 45° the normal is 0.707 right and 0.707
    // forwards.
    planes[2].normal = glm::cross(glm::normalize(farLeft - e), y);
    planes[2].point = farLeft;
    planes[3].normal = glm::cross(y, glm::normalize(farRight - e));
    planes[3].point = farRight;
    planes[4].normal = glm::cross(glm::normalize(farTop - e), x);
    planes[4].point = farTop;
    planes[5].normal = glm::cross(x, glm::normalize(farBottom - e));
    planes[5].point = farBottom;
}

bool Frustum::isSphereVisible(const glm::vec3& centre, float radius) {
    if (!touchesSphere(centre, radius)) {
        ++culledCount;
        return false;
    }
    ++drawnCount;
    return true;
}

bool Frustum::touchesSphere(const glm::vec3& centre, float radius) const {
    if (!enabled) return true;
    for (const Plane& plane : planes) {
        // This is the signed distance from the plane, positive inside, and comparable with the
        // radius only because the normals have unit length. With radius 2, a distance of -2 passes
        // and -2.5 fails.
        const float s = glm::dot(plane.normal, centre) - glm::dot(plane.normal, plane.point);
        if (s < -radius) return false;
    }
    return true;
}

bool Frustum::isBoxVisible(const glm::vec3& minCorner, const glm::vec3& maxCorner) {
    if (enabled) {
        for (const Plane& plane : planes) {
            // If even this corner is not inside the plane, no other corner can be. A normal of
            // (0.7, 0, -0.7) selects the maximum x, maximum y and minimum z.
            const glm::vec3 farthest(plane.normal.x >= 0.0f ? maxCorner.x : minCorner.x,
                                     plane.normal.y >= 0.0f ? maxCorner.y : minCorner.y,
                                     plane.normal.z >= 0.0f ? maxCorner.z : minCorner.z);
            const float s = glm::dot(plane.normal, farthest) - glm::dot(plane.normal, plane.point);
            if (s <= 0.0f) {
                ++culledCount;
                return false;
            }
        }
    }
    ++drawnCount;
    return true;
}
