// Reach and counting method of the shadow volumes (see volume_plan.h).
//
// A caster's volume is the set of points L + (q - L) t, q in the caster, t >= 1 (L the light).
// All of it lies in the cone from L round the caster's sphere (centre c, radius r, at distance d),
// and its points lie at least d - r from L.
#include "shadows/volume_plan.h"

#include <algorithm>
#include <cmath>

VolumeView volumeView(const glm::mat4& projection, const glm::vec3& eye) {
    VolumeView result;
    result.eye = eye;
    // The near distance and the tangents of the half angles, from a perspective projection with
    // clip depth -1 … 1: the near rectangle's corners lie this far from the eye.
    const float near = projection[3][2] / (projection[2][2] - 1.0f);
    const float tx = 1.0f / projection[0][0], ty = 1.0f / projection[1][1];
    result.eyeRadius = std::abs(near) * std::sqrt(1.0f + tx * tx + ty * ty);
    return result;
}

float reachScaleFor(const CasterSphere& caster, const glm::vec3& light, float reach) {
    const float nearest = glm::distance(caster.centre, light) - caster.radius;
    // Close to the light the factor would be huge: the far end may as well lie at infinity.
    if (nearest <= reach * 1.0e-3f) return 0.0f;
    return std::min(1.0f, nearest / reach);
}

bool volumeMayHoldEye(const CasterSphere& caster, const glm::vec3& light, const VolumeView& view) {
    const glm::vec3 axis = caster.centre - light;
    const float d = glm::length(axis);
    const float r = caster.radius + view.eyeRadius;
    if (d <= r) return true;
    const glm::vec3 toEye = view.eye - light;
    const float e = glm::length(toEye);
    // Nearer the light than the caster's nearest point: the volume starts behind the eye.
    if (e < d - r) return false;
    const float cosine = std::clamp(glm::dot(axis, toEye) / (d * e), -1.0f, 1.0f);
    const float spread = std::asin(r / d) + std::asin(std::min(1.0f, view.eyeRadius / e));
    return std::acos(cosine) <= spread;
}

bool volumeMayHoldEye(const CasterShape& caster, const glm::vec3& light, const VolumeView& view) {
    if (!volumeMayHoldEye(caster.sphere, light, view)) return false;
    if (!caster.tree) return true;
    // A point lies in the volume exactly when its segment to the light crosses a triangle facing
    // away from the light; every segment from the light into the eye's sphere lies in the capsule
    // round the segment to the eye. The test runs on the stored positions.
    const glm::mat4 toStored = glm::inverse(caster.placement);
    const glm::mat3 m(caster.placement);
    const float shrink = std::min({glm::length(m[0]), glm::length(m[1]), glm::length(m[2])});
    if (shrink <= 0.0f) return true;
    return caster.tree->mayTouchCapsule(glm::vec3(toStored * glm::vec4(light, 1.0f)),
                                        glm::vec3(toStored * glm::vec4(view.eye, 1.0f)),
                                        view.eyeRadius / shrink);
}

VolumePlan planVolume(const CasterShape& caster, const glm::vec3& light, float reach,
                      const VolumeView& view, const LightPassSwitches& switches) {
    VolumePlan plan;
    if (switches.volumeReach) plan.reachScale = reachScaleFor(caster.sphere, light, reach);
    if (switches.depthPassVolumes && !volumeMayHoldEye(caster, light, view)) {
        plan.depthPass = true;
        // A segment between two points within reach stays within reach, and every point of a
        // finite far end lies at least `reach` from the light: seen from within reach, the far
        // end never stands between the eye and a surface the light can brighten.
        plan.farCap =
            plan.reachScale > 0.0f && glm::distance(view.eye, light) + view.eyeRadius >= reach;
    }
    return plan;
}
