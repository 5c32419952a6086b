// The stencil shadow-volume light pass: after the ambient pass has laid down depth and the
// ambient colour, every shadow-casting point light in view is added, one at a time, with hard
// shadows (depth-fail stencil counting; see light_pass.cpp).
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/gl_name.h"
#include "framework/shader.h"
#include "physics/camera_view.h"
#include "scene/model.h"
#include "shadows/render_switches.h"

// Lights drawn and lights skipped by the frustum in the last pass; reset at the start of every
// pass. Shown by the heads-up display ("drawn lights: ", "culled lights: "). A light counts as
// drawn when its sphere passes the frustum test, whatever its scissor rectangle then holds; the
// two always add up to the number of shadow lights.
extern std::int32_t drawnLights;
extern std::int32_t culledLights;

// A closed convex mesh round a sphere, every face outside it, counted into the stencil per light
// with the shadow volumes' depth-fail operations (switch `lightSphereStencil`). Drawn with a
// program of existing stages: "texture.vert" places it, "shadow_volume.frag" writes nothing.
// Needs a current context and the shader folder; owns its GL objects, which go with it.
class LightSphereMesh {
public:
    LightSphereMesh();
    // Rasterises the mesh scaled to enclose the sphere of `radius` round `centre`, with
    // whatever stencil, depth and colour state is set. Leaves vertex array 0 bound and its
    // program current.
    void draw(const glm::mat4& viewProjection, const glm::vec3& centre, float radius);

private:
    std::unique_ptr<Shader> program;
    GlVertexArray vertexArray;
    GlBuffer vertexBuffer;
    GlBuffer indexBuffer;
    GLsizei indexCount = 0;
};

// The mesh the light pass counts with `lightSphereStencil`; built by the game start-up and
// released at shut-down. While it is empty the pass draws as with the switch off.
extern std::unique_ptr<LightSphereMesh> lightSphereMesh;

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
// rectangle of the sphere the lit programs' light reaches (23 units round it). With
// `switches.lightSphereStencil` (and `lightSphereMesh` built) `lightSphereMesh` is counted into
// the stencil after the volumes, so the count is 1 where the visible surface lies within that
// sphere and outside every volume, and the meshes are drawn where it is 1.
//
// OpenGL state afterwards: stencil test off, depth writes on, blending off, blend equation
// GL_FUNC_ADD with factors (GL_ONE, GL_ONE), scissor test off. If at least
// one light was drawn, also: face culling on, depth clamping off, draw buffer colourBuffer()
// (GL_BACK in the window), depth function GL_LEQUAL, stencil function (GL_EQUAL, 0, 0xFF), stencil
// operations all GL_KEEP, stencil write mask all ones; if none was drawn, those stay as they were.
// Vertex array 0 is bound and GL_TEXTURE0 selected after any model was drawn; the current program
// is whichever drew last.
void drawLightPass(const std::vector<std::shared_ptr<Shader>>& shaderList,
                   std::vector<Model>& sceneList, const CameraView& camera,
                   const RenderSwitches& switches);
