// The stencil shadow-volume light pass: after the ambient pass has laid down depth and the
// ambient colour, every shadow-casting point light in view is added, one at a time, with hard
// shadows (depth-fail stencil counting; see light_pass.cpp).
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/shader.h"
#include "physics/camera_view.h"
#include "scene/model.h"
#include "shadows/light_switches.h"

// Lights drawn, lights skipped by the frustum and lights skipped by the portal culling in the
// last pass; reset at the start of every pass. Shown by the heads-up display ("drawn lights: ",
// "culled lights: "). A light counts as drawn when its sphere passes the frustum test and the
// portal culling (when there is one) keeps it, whatever its scissor rectangle then holds; the
// three always add up to the number of shadow lights.
extern std::int32_t drawnLights;
extern std::int32_t culledLights;
extern std::int32_t portalCulledLights;

// A profile's hook into the pass (the frame harness times the stages of each light with it):
// `stageDone` is called after each stage of each drawn light, and with `discardVolumeFill` the
// volumes go through the vertex and geometry stages with the rasteriser discarding what they
// emit, so their geometry cost shows apart from their fill. The game draws without one.
enum class LightStage { stencilClear, volumes, litMeshes };
struct LightPassProbe {
    std::function<void(LightStage)> stageDone;
    bool discardVolumeFill = false;
    // Added up over the lights: casters in range, those drawn depth-pass, and of those the ones
    // drawn with their far cap.
    int casters = 0, depthPassCasters = 0, depthPassFarCaps = 0;
};

// What the portal culling (app/render/portal_culling.h) lets the pass skip in this frame: lights
// whose reach holds no area in sight, the part of a light's rectangle no such area is seen
// through, meshes in no area in sight, and casters that cannot shadow what the light lights
// there. `light` is an index into lightSet.shadowLights. Without one the pass draws every light
// the frustum keeps, as it always has.
class LightCulling {
public:
    virtual ~LightCulling() = default;
    // Whether the light is drawn at all; if so, `rect` (x, y, width, height) is cut to what the
    // light's areas in sight are seen through.
    virtual bool lightSeen(std::size_t light, glm::ivec4& rect) const = 0;
    // Whether the mesh may show the light's light (it is drawn lit where the frustum and the
    // light's range also allow).
    virtual bool mayLight(std::size_t light, const Mesh& mesh) const = 0;
    // Whether the caster's volume may shadow anything in sight that the light lights.
    virtual bool mayCast(std::size_t light, const Mesh& mesh) const = 0;
};

// The window rectangle (x, y, width, height, in pixels of `viewport`) that holds everything of
// a sphere the camera can see; the whole viewport when the eye is inside the sphere or the
// sphere reaches behind the eye's side planes. Exact for the symmetric perspective projection
// every camera uses, widened by one pixel on each side.
glm::ivec4 sphereScissor(const glm::mat4& view, const glm::mat4& projection,
                         const glm::ivec4& viewport, const glm::vec3& centre, float radius);

// Adds every light of `lightSet.shadowLights` that the process-wide frustum can see, in order:
// per light the stencil is cleared, the volumes of the casters in range are counted into it with
// `shadowVolumeShader` (shadow_programs.h), and the meshes in range and in view are drawn
// additively with their own program wherever the count is zero (`Model::drawLitBy`). `shaderList`
// (texture program, cel program) receives the light's uniforms. Relies on the depth buffer of the
// ambient pass. With `switches.lightScissor` the work per light is narrowed to the scissor
// rectangle of the sphere the lit programs' light reaches (23 units round it).
//
// OpenGL state afterwards: stencil test off, depth writes on, blending off, blend equation
// GL_FUNC_ADD with factors (GL_ONE, GL_ONE), scissor test off, face culling as the pass found it
// (the volumes are drawn without it, the lit meshes with the player's choice, F). If at least
// one light was drawn, also: depth clamping off, draw buffer colourBuffer()
// (GL_BACK in the window), depth function GL_LEQUAL, stencil function (GL_EQUAL, 0, 0xFF), stencil
// operations all GL_KEEP, stencil write mask all ones; if none was drawn, those stay as they were.
// Vertex array 0 is bound and GL_TEXTURE0 selected after any model was drawn; the current program
// is whichever drew last. A `probe` is told of each stage and counts the casters. With `culling`
// the scissor test is on for every light (its rectangle cut to the culling's), and the lights,
// lit meshes and casters it rules out are left out.
void drawLightPass(const std::vector<std::shared_ptr<Shader>>& shaderList,
                   const ModelList& sceneList, const CameraView& camera,
                   const LightPassSwitches& switches, LightPassProbe* probe = nullptr,
                   const LightCulling* culling = nullptr);
