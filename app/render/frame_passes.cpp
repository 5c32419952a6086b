// The scene passes of one frame, in order.
#include "app/render/frame_passes.h"

#include <GL/glew.h>

#include <algorithm>
#include <glm/geometric.hpp>
#include <iostream>
#include <utility>

#include "framework/colour_buffer.h"
#include "physics/camera.h"
#include "shadows/light_pass.h"
#include "shadows/shadow_programs.h"

// setFrameUniforms dereferences textureShader and celShader unchecked, so both must be loaded
// before the first frame. ambientShader is needed as well wherever no per-count program stands in
// for it.
std::shared_ptr<Shader> textureShader;
std::shared_ptr<Shader> celShader;
std::shared_ptr<Shader> ambientShader;
std::shared_ptr<Shader> particleShader;

void setCameraUniforms(Shader& program, const Camera& camera) {
    program.use();
    program.setUniform("viewProjMatrix", camera.getViewProjection());
    program.setUniform("camera_world", camera.getPosition());
}

void setAmbientUniforms(const std::shared_ptr<Shader>& program, const Camera& camera,
                        std::vector<PointLight> lights) {
    setCameraUniforms(*program, camera);
    setLightArrayUniforms(lights, program);
}

void setShadowVolumeUniforms(ExtendedShader& program, const Camera& camera) {
    program.use();
    program.setUniform("viewProjMatrix", camera.getViewProjection());
}

// Reads the shared frustum as it stands, so that must already match the camera being drawn. With
// the culling off every glow is returned.
std::vector<PointLight> glowLightsInView(bool glowCulling) {
    if (!glowCulling) return lightSet.glowLights;
    std::vector<PointLight> seen;
    for (const PointLight& glow : lightSet.glowLights) {
        // The ambient program fades every glow to zero at the light radius, whatever the
        // light's own culling radius says.
        if (frustum.touchesSphere(glow.position, lightRadius)) seen.push_back(glow);
    }
    return seen;
}

void setFrameUniforms(const Camera& camera, bool glowCulling) {
    setFrameUniforms(camera, ambientShader, glowLightsInView(glowCulling));
}

// `ambient` has to be the program the ambient pass then draws with: the glows are set on that one
// alone, and another would draw with stale lights and camera.
void setFrameUniforms(const Camera& camera, const std::shared_ptr<Shader>& ambient,
                      std::vector<PointLight> glows) {
    setCameraUniforms(*textureShader, camera);
    setCameraUniforms(*celShader, camera);
    setAmbientUniforms(ambient, camera, std::move(glows));
    // Without a shadow-volume program the light pass draws no volumes, so nothing needs it.
    if (shadowVolumeShader) setShadowVolumeUniforms(*shadowVolumeShader, camera);
}

namespace {

// Set again for each ambient draw, not once a frame, because drawScene draws the key after the
// light pass.
void setAmbientState() {
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    // (ONE, ZERO) replaces whatever the colour buffer held: the ambient pass is the base colour.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDrawBuffer(colourBuffer());
}

}  // namespace

void drawAmbientPass(const ModelList& models) {
    drawAmbientPass(models, *ambientShader);
}

void drawAmbientPass(const ModelList& models, Shader& program) {
    setAmbientState();
    for (Model* model : models) model->drawWithShader(program);
}

void FramePasses::applyTextureSwitch(const ModelList& sceneList, const ModelList& keyList) {
    // Called every frame: only a change of the switch touches the textures (or builds the list).
    if (switches.textures.uncompressed == textureFormats.uncompressed()) return;
    textureFormats.set(switches.textures.uncompressed, {&sceneList, &keyList});
}

// ambientOrder holds plain Mesh pointers into the level's models, which own the meshes, so it must
// not outlive them.
void FramePasses::forgetLevelTextures() {
    textureFormats = TextureFormats();
    ambientOrder.clear();
}

// Expects drawScene to have settled frameCulling. The portals choose first, then the frustum, and
// culledGlows counts what both removed: of 10 glows, if the portals pass 6 and the frustum 4 of
// those, it is 6.
void FramePasses::setUniforms(const Camera& camera) {
    std::vector<PointLight> seen;
    if (frameCulling == nullptr) {
        seen = glowLightsInView(switches.glowCulling);
    } else {
        for (const PointLight& glow : frameCulling->seenGlows(lightSet.glowLights)) {
            if (!switches.glowCulling || frustum.touchesSphere(glow.position, lightRadius)) {
                seen.push_back(glow);
            }
        }
        portalCounters.culledGlows = std::int32_t(lightSet.glowLights.size() - seen.size());
    }
    // Chosen before the list is moved away on the next line. Null makes ambientProgram fall back
    // to ambientShader.
    frameAmbient = switches.glowLoopPerCount ? glowPrograms.forCount(seen.size()) : nullptr;
    setFrameUniforms(camera, ambientProgram(), std::move(seen));
}

const std::shared_ptr<Shader>& FramePasses::ambientProgram() const {
    return frameAmbient ? frameAmbient : ambientShader;
}

// Needs setUniforms first, which picks the program and fills its uniforms. With neither portals
// nor sorting the models draw themselves; otherwise the meshes are gathered into one flat list, so
// that sorting can cross model boundaries.
void FramePasses::drawAmbient(const ModelList& models, const glm::vec3& eye) {
    Shader& program = *ambientProgram();
    if (frameCulling == nullptr && !switches.frontToBack) {
        drawAmbientPass(models, program);
        return;
    }
    setAmbientState();
    ambientOrder.clear();
    for (Model* model : models) {
        for (const std::shared_ptr<Mesh>& mesh : model->meshes) {
            // The meshes in no area in sight are left out before the frustum is asked (its
            // counters count what the portals let through).
            if (frameCulling != nullptr && !frameCulling->meshSeen(*mesh)) continue;
            if (!model->inView(*mesh)) continue;
            float key = 0.0f;
            if (switches.frontToBack) {
                // The box's centre, not its nearest point: a mesh round the eye (a room's shell)
                // is mostly behind what stands in the room, and its nearest point would put it
                // first.
                const BoundingBox box = mesh->getBoundingBox();
                // For a room from (0,0,0) to (10,4,10) and the eye at (1,2,5), the centre is
                // (5,2,5) and the key 4, so a chest whose centre is 2 away is drawn before the
                // walls.
                key = glm::distance(eye, 0.5f * (box.min + box.max));
            }
            ambientOrder.emplace_back(key, mesh.get());
        }
    }
    if (switches.frontToBack) {
        // Stable, so meshes at equal distance keep their list order: under GL_LEQUAL the later of
        // two surfaces at the same depth wins, and that choice should not vary.
        std::stable_sort(ambientOrder.begin(), ambientOrder.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    program.use();
    for (const auto& [distance, mesh] : ambientOrder) mesh->drawWithShader(program);
    // Leaves no mesh's vertex array bound for later buffer calls to alter, and makes unit 0 the
    // one later texture binds reach.
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
}

void FramePasses::drawLights(const std::vector<std::shared_ptr<Shader>>& shaderList,
                             const ModelList& sceneList, const Camera& camera) {
    drawLightPass(shaderList, sceneList, camera, switches.light, lightProbe, frameCulling);
}

// `passDone` is called for all four passes in order, even when the lights or the key were skipped,
// so a caller can rely on the full sequence.
void FramePasses::drawScene(const Camera& camera,
                            const std::vector<std::shared_ptr<Shader>>& shaderList,
                            const ModelList& sceneList, const ModelList& keyList, bool keyTaken,
                            const PassDone& passDone) {
    const auto done = [&](Pass pass) {
        if (passDone) passDone(pass);
    };
    applyTextureSwitch(sceneList, keyList);
    portalCounters = PortalCounters{};
    // If any condition here or the flow below fails, frameCulling stays null and the frame is
    // drawn without portals. That relies on it being null on entry, which the reset at the end
    // ensures.
    if (portalWorld != nullptr && switches.portalCulling &&
        portalCulling.bind(portalWorld, sceneList, keyList, lightSet, std::cerr)) {
        glm::ivec4 viewport;
        // Fills all four components from the address of the first: x, y, width, height. The caller
        // must have set the viewport for this target already.
        glGetIntegerv(GL_VIEWPORT, &viewport.x);
        if (portalCulling.flow(camera.getPosition(), camera.getViewProjection(), viewport)) {
            frameCulling = &portalCulling;
        }
    }
    setUniforms(camera);
    done(Pass::uniforms);
    drawAmbient(sceneList, camera.getPosition());
    done(Pass::ambient);
    if (lightPass) drawLights(shaderList, sceneList, camera);
    done(Pass::lights);
    // Drawn after the lights with a replacing blend, so the key's pixels show its ambient colour
    // alone.
    if (!keyTaken) drawAmbient(keyList, camera.getPosition());
    done(Pass::key);
    // Read only after the key is drawn, so that culledMeshes takes in both lists. Without a light
    // pass this frame, portalCulledLights would not describe it, hence the 0.
    if (frameCulling != nullptr) {
        portalCounters.active = true;
        portalCounters.areasSeen = frameCulling->view().seen();
        portalCounters.areas = std::int32_t(portalWorld->areas().size());
        portalCounters.culledMeshes = frameCulling->culledMeshes();
        portalCounters.culledLights = lightPass ? portalCulledLights : 0;
    }
    frameCulling = nullptr;
}
