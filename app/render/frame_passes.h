// The scene passes of one frame, in order (FramePasses::drawScene):
//   1. per-frame uniforms of the texture, cel, ambient and shadow-volume programs;
//   2. ambient pass over the level: fills the depth buffer and replaces the colour buffer with
//      the ambient shading (glow lights included);
//   3. light pass (shadows/light_pass.h): each visible shadow light added outside its stencil
//      shadow volumes, relying on the depth of step 2;
//   4. the key, while it has not been taken, with ambient shading only: it is drawn after the
//      light pass, so it is neither lit by the shadow lights nor shadowed.
// With a level's culling data (setPortalWorld) and the portal culling switch on, each pass leaves
// out what the portals show cannot be seen (app/render/portal_culling.h).
// The torch particles and the text overlay follow in the frame's draw stage (app/frame_stages.h).
// The game, the frame harness and the tests all draw through one FramePasses object.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/play/portal_counters.h"
#include "app/render/glow_programs.h"
#include "app/render/portal_culling.h"
#include "app/render/render_switches.h"
#include "app/render/texture_format.h"
#include "framework/shader.h"
#include "lighting/point_light.h"
#include "scene/model.h"

class Camera;
struct LightPassProbe;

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

// The light set's glow lights for the ambient program, in list order: with `glowCulling` only
// those whose sphere meets the process-wide frustum.
std::vector<PointLight> glowLightsInView(bool glowCulling);

// The per-frame uniforms of the four scene programs for the active camera, in pass order:
// texture, cel, ambient (with the glow lights), shadow volume. With `glowCulling` only the glow
// lights whose sphere meets the process-wide frustum go to the ambient program, in list order.
void setFrameUniforms(const Camera& camera, bool glowCulling = false);
// The same with the ambient program and its glow lights chosen by the caller.
void setFrameUniforms(const Camera& camera, const std::shared_ptr<Shader>& ambient,
                      std::vector<PointLight> glows);

// Draws each model of the list, in order, with the ambient program (`program`, or the
// process-wide one). Leaves depth writes on, depth function GL_LEQUAL, blending on with
// (GL_ONE, GL_ZERO) and draw buffer colourBuffer() (GL_BACK in the window).
void drawAmbientPass(const ModelList& models);
void drawAmbientPass(const ModelList& models, Shader& program);

// The frame's scene passes and the one owner of their render state: the optimisation switches
// and what the passes keep between frames (the textures' form, the ambient pass's draw order).
// It refers to the process-wide programs above and in shadows/shadow_programs.h, the frustum,
// the light set and the light counters where they are. Hold one per OpenGL context; destroy it
// while the context is current.
class FramePasses {
public:
    enum class Pass { uniforms, ambient, lights, key };
    // Called after each pass (the harness times the passes with it).
    using PassDone = std::function<void(Pass)>;

    RenderSwitches switches;
    // What the portal culling left out in the last drawScene, for the F7 panel.
    PortalCounters portalCounters;
    // False leaves the light pass out: the ambient picture alone, the
    // harness's baseline. The game always draws it.
    bool lightPass = true;
    // The frame harness's hook into the light pass (not owned); none in the game.
    LightPassProbe* lightProbe = nullptr;

    // Brings the models' textures into the form the switches ask for, when that changed (the
    // scene does it itself; the harness calls it ahead to keep the conversion out of a timing).
    void applyTextureSwitch(const ModelList& sceneList, const ModelList& keyList);
    // The per-frame uniforms (setFrameUniforms), the glow lights the frustum and the portals
    // show to the ambient program; with the glow loop switch, to its variant for their number.
    void setUniforms(const Camera& camera);
    // The ambient program setUniforms chose for this frame's ambient passes.
    const std::shared_ptr<Shader>& ambientProgram() const;
    // The ambient pass (drawAmbientPass); with the front-to-back switch the visible meshes of
    // every model drawn nearest `eye` first (by the distance to the centre of each mesh's box;
    // equal distances keep the models' order), so the depth test turns away more of the hidden
    // fragments before they are shaded; with the frame's portal culling, the meshes in no area
    // in sight left out.
    void drawAmbient(const ModelList& models, const glm::vec3& eye);
    void drawLights(const std::vector<std::shared_ptr<Shader>>& shaderList,
                    const ModelList& sceneList, const Camera& camera);

    // The level's models are about to go: the textures the switch changed are forgotten with
    // them, and the next level's are brought into the switch's form at its first frame.
    void forgetLevelTextures();

    // The culling data of the level the lists show (not owned; it must outlive its use here),
    // or none: every frame is then drawn without portal culling. The passes tie it to the lists
    // at the next drawScene, and draw without it, with one line on standard error, when the
    // level's meshes or lights do not match the lists.
    void setPortalWorld(const PortalWorld* world) { portalWorld = world; }
    const PortalWorld* portalWorldSet() const { return portalWorld; }

    // The whole scene of a frame, the passes in the order at the top of this file, after
    // applyTextureSwitch; with the portal culling when a world is set and the switch is on.
    void drawScene(const Camera& camera, const std::vector<std::shared_ptr<Shader>>& shaderList,
                   const ModelList& sceneList, const ModelList& keyList, bool keyTaken,
                   const PassDone& passDone = {});

private:
    TextureFormats textureFormats;
    const PortalWorld* portalWorld = nullptr;
    PortalCulling portalCulling;
    // Set by drawScene for its passes when the portal culling runs in this frame.
    const PortalCulling* frameCulling = nullptr;
    // The front-to-back ambient pass's draw order: scratch space kept between frames.
    std::vector<std::pair<float, Mesh*>> ambientOrder;
    // The ambient program per glow count, and the variant the last setUniforms chose (empty:
    // the process-wide program; never holds that one, which goes at the game's shut-down).
    GlowPrograms glowPrograms;
    std::shared_ptr<Shader> frameAmbient;
};
