// How each shadow caster's volume is drawn for one light: how far it is extruded (to the light's
// reach or to infinity) and how it is counted (depth-pass where its volume cannot hold the eye,
// depth-fail where it might). Pure geometry, no OpenGL: the light pass draws what
// this decides.
#pragma once

#include <glm/glm.hpp>

#include "shadows/caster_tree.h"
#include "shadows/light_switches.h"

// A sphere holding everything of a caster, in world space.
struct CasterSphere {
    glm::vec3 centre{0.0f};
    float radius = 0.0f;
};

// A caster as the plans see it: its sphere and, where it has one, the tree of its triangles with
// the matrix that places the tree's positions in the world.
struct CasterShape {
    CasterSphere sphere;
    const CasterTree* tree = nullptr;
    glm::mat4 placement{1.0f};
};

// What the volume decisions need of the camera: the eye and a sphere round it that holds the near
// plane's rectangle.
struct VolumeView {
    glm::vec3 eye{0.0f};
    float eyeRadius = 0.0f;
};
VolumeView volumeView(const glm::mat4& projection, const glm::vec3& eye);

struct VolumePlan {
    // 0: the volume reaches infinity. Otherwise the reciprocal of the factor by which the caster
    // is scaled about the light to make the volume's far end: every point of that end lies at
    // least `reach` from the light (the shadow-volume program's "reachScale").
    float reachScale = 0.0f;
    // Counted depth-pass instead of depth-fail. The near cap stays where it faces the eye: where it
    // ties in depth with the caster's own surface, depth-pass with it counts exactly as
    // depth-fail does; the rest of it lies behind the caster's front and never passes.
    bool depthPass = false;
    // The far cap is needed: always with depth-fail; with depth-pass only when the volume ends
    // within sight of the eye, i.e. it is finite and the eye lies outside the light's reach.
    bool farCap = true;
};

// The plan of one caster for a light at `light` whose light ends at `reach`. With every switch
// off: to infinity, depth-fail with both caps (the reference path).
VolumePlan planVolume(const CasterShape& caster, const glm::vec3& light, float reach,
                      const VolumeView& view, const LightPassSwitches& switches);

// The parts of planVolume, for tests. The factor's reciprocal that takes the caster's nearest
// point to `reach` from the light (0 when the light lies within the caster's sphere);
float reachScaleFor(const CasterSphere& caster, const glm::vec3& light, float reach);
// whether the caster's volume (to infinity) might hold a point within the eye's sphere: the
// sphere's cone first, then (with a tree) whether a triangle comes near the segment from the
// light to the eye, widened by the eye's sphere.
bool volumeMayHoldEye(const CasterSphere& caster, const glm::vec3& light, const VolumeView& view);
bool volumeMayHoldEye(const CasterShape& caster, const glm::vec3& light, const VolumeView& view);
