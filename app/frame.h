// The scene passes of one frame, in order:
//   1. per-frame uniforms of the texture, cel, ambient and shadow-volume programs;
//   2. ambient pass over the level: fills the depth buffer and replaces the colour buffer with
//      the ambient shading (glow lights included);
//   3. light pass (shadows/light_pass.h): each visible shadow light added outside its stencil
//      shadow volumes, relying on the depth of step 2;
//   4. the key, while it has not been taken, with ambient shading only: it is drawn after the
//      light pass, so it is neither lit by the shadow lights nor shadowed.
// The torch particles and the text overlay follow in the frame update (app/game.cpp).
#pragma once

#include <memory>
#include <vector>

#include "framework/shader.h"
#include "lighting/point_light.h"
#include "physics/camera.h"
#include "scene/model.h"

// The process-wide scene programs, built once by the game start-up; empty before it. The fifth,
// the shadow-volume program, lives with the light pass (shadows/shadow_programs.h).
extern std::shared_ptr<Shader> textureShader;
extern std::shared_ptr<Shader> celShader;
extern std::shared_ptr<Shader> ambientShader;
extern std::shared_ptr<Shader> particleShader;

// Makes the program current and sets "viewProjMatrix" and "camera_world" from the camera.
void setCameraUniforms(Shader& program, const Camera& camera);
// setCameraUniforms, then the light list as the program's "pointLights" array and
// "point_lights_NR" count.
void setAmbientUniforms(const std::shared_ptr<Shader>& program, const Camera& camera,
                        std::vector<PointLight> lights);
// Makes the program current and sets only "viewProjMatrix".
void setShadowVolumeUniforms(ExtendedShader& program, const Camera& camera);

// The direction a camera with this view matrix looks along, in world space: the vector the view
// maps to -z, i.e. minus the third row of its rotation. The sound listener faces this way.
glm::vec3 listenerDirection(const glm::mat4& view);

// The per-frame uniforms of the four scene programs for the active camera, in pass order:
// texture, cel, ambient (with the glow lights), shadow volume.
void setFrameUniforms(const Camera& camera);

// Draws each model of the list, in order, with the ambient program. Leaves depth writes on,
// depth function GL_LEQUAL, blending on with (GL_ONE, GL_ZERO) and draw buffer GL_BACK.
void drawAmbientPass(std::vector<Model>& models);

// Ambient pass over the scene list, light pass, then the key list's ambient pass unless the key
// has been taken. Leaves the stencil test off and depth writes on; blending is off when the key
// was not drawn and as drawAmbientPass leaves it when it was.
void drawScenePasses(const std::vector<std::shared_ptr<Shader>>& shaderList,
                     std::vector<Model>& sceneList, std::vector<Model>& keyList, bool keyTaken);
