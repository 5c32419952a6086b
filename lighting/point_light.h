// The level's lights. They come from a scene file of light sources read once at start-up: point
// lights whose node name contains "glow" only brighten the ambient pass (an array uniform on the
// ambient program, no shadows); every other point light is drawn one by one in the stencil
// shadow-volume light pass and casts shadows. Directional lights are kept in a third list that
// nothing in the game reads.
//
// Two ways hand lights to programs: `setLightUniforms` sets the single "pointLight" struct on a
// list of programs (the light pass), `setLightArrayUniforms` the "pointLights" array and
// "point_lights_NR" on one program (the ambient pass, every frame).
#pragma once

#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

#include "framework/shader.h"

// Attenuation coefficients of the two kinds of point light.
inline const glm::vec3 shadowLightAttenuation{2.0f, 0.5f, 0.2f};
inline const glm::vec3 glowLightAttenuation{0.0f, 0.1f, 0.1f};
inline constexpr float lightRadius = 23.0f;  // culling sphere of every point light

struct PointLight {
    bool enabled = true;
    bool castsShadow = false;     // true in the shadow list, false for glow lights
    glm::vec3 colour{0.0f};       // the source's diffuse colour / 30
    glm::vec3 position{0.0f};     // world position
    glm::vec3 attenuation{0.0f};  // three coefficients the shaders use
    float radius = lightRadius;
};

struct DirectionalLight {
    bool enabled = true;
    glm::vec3 direction{0.0f};  // as stored in the file, not normalised
    glm::vec3 colour{0.0f};     // the diffuse colour scaled to unit length
};

struct LightSet {
    std::vector<DirectionalLight> directionalLights;
    std::vector<PointLight> shadowLights;  // node name without "glow"
    std::vector<PointLight> glowLights;    // node name containing "glow" (case-sensitive)
};

// Filled by loadLights when a level is loaded, read-only while it is played, emptied when it is
// released.
extern LightSet lightSet;

// Imports "assets/" + path and appends its light sources to `lightSet`, in file order. A point
// light is placed by its own node's transformation only (not combined with its parents'), so
// lights belong directly under the scene root. A point light without a node of its name and
// lights of other kinds (spot, area) are skipped. A file that cannot be imported prints
// "Could not load file <path>: <importer error>" on standard error and adds nothing.
void loadLights(const std::string& path);
// The same for a scene file below `scenesRoot` (a folder path ending in '/').
void loadLightsBelow(const std::string& scenesRoot, const std::string& path);

// Makes each program of the list current in turn and sets "pointLight.position",
// "pointLight.color" and "pointLight.attenuation" from the light. The colour gets a tint that
// grows along the list: the k-th program (from 1) receives (r, g + 0.2k, b + 0.3k). The caller's
// light is not changed. Uniforms a program lacks are skipped.
void setLightUniforms(PointLight light, const std::vector<std::shared_ptr<Shader>>& programs);

// Makes the program current and sets, for every light i, "pointLights[i].position", ".color"
// (untinted) and ".attenuation", then "point_lights_NR" to the number of lights (unsigned).
void setLightArrayUniforms(const std::vector<PointLight>& lights,
                           const std::shared_ptr<Shader>& program);
