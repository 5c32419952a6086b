// Stencil shadow-volume light pass (depth-fail counting, "Carmack's reverse").
//
// Per light: with colour and depth writes off, the shadow volumes of every caster in range are
// rasterised with face culling off against the ambient pass's depth buffer. Where a volume face
// lies BEHIND the visible surface (depth test fails), a back face increments the stencil and a
// front face decrements it (wrapping), so a pixel ends non-zero exactly when its surface lies
// inside a volume. Counting only the faces behind the surface keeps the result right when the eye
// itself stands inside a volume; depth clamping keeps the volume parts at infinity from being
// clipped by the far plane. Then the lit meshes are drawn additively (ONE, ONE) with depth
// function LEQUAL and depth writes off, only where the stencil is 0.
//
// A light adds nothing beyond the distance at which the lit programs fade it to zero (the light
// radius of 23 units), which is what the optional narrowing relies on:
//   - scissor: only the window rectangle of the light's sphere is cleared, counted and shaded.
//     The stencil outside it is left stale, and nothing there reads it;
//   - volumes to the reach: each volume ends, closed, beyond the reach instead of at infinity;
//   - depth-pass volumes: a volume that cannot hold the eye counts the faces in front of the
//     surface instead, and needs no far cap the eye's rays cannot cross (volume_plan.h).
//
// Measured and left out, because none paid on the software rasteriser: discarding in the lit
// programs the fragments a light cannot brighten (llvmpipe shades them anyway); an occlusion
// query per light after the ambient pass with conditional rendering (with GL_QUERY_NO_WAIT the
// results are hardly ever back in time, and the queries cost more than the lights they skip);
// and counting a closed mesh round the light's sphere into the stencil after the volumes, to
// shade only where the count is 1 (with multisampling llvmpipe shades the failing fragments
// anyway; without, little of a light's rectangle in the dungeon's rooms lies beyond its reach).
#include "shadows/light_pass.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "framework/colour_buffer.h"
#include "lighting/frustum.h"
#include "lighting/point_light.h"
#include "shadows/shadow_programs.h"
#include "shadows/volume_plan.h"

std::int32_t drawnLights = 0;
std::int32_t culledLights = 0;
std::int32_t portalCulledLights = 0;

namespace {

// The lit programs fade every light to zero at this distance (their own "lightRadius"), whatever
// the light's culling radius: the bound of all it can add.
constexpr float lightReach = lightRadius;

void stageDone(LightPassProbe* probe, LightStage stage) {
    if (probe && probe->stageDone) probe->stageDone(stage);
}

// Depth-fail: the volume faces behind the surface count (back +1, front -1). Depth-pass: the
// faces in front of it (front +1, back -1). For a closed volume either gives 1 where the surface
// lies inside it, depth-pass only while the eye is outside; the two add up in one stencil.
void setVolumeState(bool depthPass) {
    glDisable(GL_BLEND);
    glDrawBuffer(GL_NONE);
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_CLAMP);
    glDisable(GL_CULL_FACE);
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    if (depthPass) {
        glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_INCR_WRAP);
        glStencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_DECR_WRAP);
    } else {
        glStencilOpSeparate(GL_BACK, GL_KEEP, GL_INCR_WRAP, GL_KEEP);
        glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_DECR_WRAP, GL_KEEP);
    }
    glStencilMask(0xFFFFFFFF);
}

// The caster as the plans see it: the stored sphere placed by its matrix, and its tree.
CasterShape casterShape(const Mesh& mesh) {
    const glm::mat3 m(mesh.modelMatrix);
    const float scale = std::max({glm::length(m[0]), glm::length(m[1]), glm::length(m[2])});
    return {{glm::vec3(mesh.modelMatrix * glm::vec4(mesh.volumeCentre, 1.0f)),
             mesh.volumeRadius * scale},
            mesh.volumeTree.empty() ? nullptr : &mesh.volumeTree,
            mesh.modelMatrix};
}

struct PlannedVolume {
    Mesh* mesh;
    VolumePlan plan;
};

// The volumes of the casters in range of `light`: each planned (volume_plan.h), the depth-pass
// ones drawn first, then the depth-fail ones, each group in its counting state. `casters` and
// `planned` are scratch lists kept between lights.
void drawVolumes(ExtendedShader& program, const ModelList& sceneList, const PointLight& light,
                 const VolumeView& view, const LightPassSwitches& switches,
                 std::vector<Mesh*>& casters, std::vector<PlannedVolume>& planned,
                 LightPassProbe* probe, const LightCulling* culling, std::size_t index) {
    casters.clear();
    for (const Model* model : sceneList) model->addShadowCasters(light, casters);
    if (culling) {
        casters.erase(
            std::remove_if(casters.begin(), casters.end(),
                           [&](const Mesh* mesh) { return !culling->mayCast(index, *mesh); }),
            casters.end());
    }
    planned.clear();
    for (Mesh* mesh : casters) {
        const VolumePlan plan =
            planVolume(casterShape(*mesh), light.position, lightReach, view, switches);
        planned.push_back({mesh, plan});
    }
    std::stable_partition(planned.begin(), planned.end(),
                          [](const PlannedVolume& v) { return v.plan.depthPass; });
    if (probe) {
        probe->casters += int(casters.size());
        for (const PlannedVolume& volume : planned) {
            probe->depthPassCasters += volume.plan.depthPass;
            probe->depthPassFarCaps += volume.plan.depthPass && volume.plan.farCap;
        }
    }
    program.use();
    program.setUniform("eyePosition", view.eye);
    // The program keeps its uniforms between lights and frames: start from values no plan has.
    float scale = -1.0f;
    int skipFar = -1, depthPass = -1;
    for (const PlannedVolume& volume : planned) {
        const VolumePlan& plan = volume.plan;
        if (int(plan.depthPass) != depthPass) {
            depthPass = int(plan.depthPass);
            setVolumeState(plan.depthPass);
            program.setUniform("depthPass", depthPass);
        }
        if (plan.reachScale != scale) {
            scale = plan.reachScale;
            program.setUniform("reachScale", scale);
        }
        if (int(!plan.farCap) != skipFar) {
            skipFar = int(!plan.farCap);
            program.setUniform("skipFarCap", skipFar);
        }
        volume.mesh->drawShadowVolume(program);
    }
    glBindVertexArray(0);
}

// The lit meshes are culled as the ambient pass culled them (the player's choice, F), so every
// face the ambient pass showed can take the light.
void setLightingState(bool faceCulling) {
    if (faceCulling) {
        glEnable(GL_CULL_FACE);
    } else {
        glDisable(GL_CULL_FACE);
    }
    glDisable(GL_DEPTH_CLAMP);
    glEnable(GL_BLEND);
    glDrawBuffer(colourBuffer());
    glDepthFunc(GL_LEQUAL);
    glStencilFunc(GL_EQUAL, 0, 0xFF);
    glStencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

// The angles (from the view axis, in one plane through it) that a circle of radius `r` round
// (`across`, `depth`) covers, as the projection's tangents; depth counts forward from the eye.
// Returns false when the circle lies wholly behind the eye.
// Model::drawLitBy with the culling's word on each mesh asked first.
void drawLitMeshes(Model& model, const PointLight& light, const LightCulling& culling,
                   std::size_t index) {
    for (const std::shared_ptr<Mesh>& mesh : model.meshes) {
        if (culling.mayLight(index, *mesh) && model.inView(*mesh) && isInLightRange(*mesh, light)) {
            mesh->draw();
        }
    }
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
}

bool tangentRange(float across, float depth, float r, float& low, float& high) {
    const float halfPi = glm::half_pi<float>();
    const float d = std::sqrt(across * across + depth * depth);
    if (d <= r) {  // the eye's axis line passes through the circle: every angle
        low = -INFINITY;
        high = INFINITY;
        return true;
    }
    const float centre = std::atan2(across, depth);
    const float spread = std::asin(r / d);
    const float a = centre - spread, b = centre + spread;
    if (a >= halfPi || b <= -halfPi) return false;
    low = a <= -halfPi ? -INFINITY : std::tan(a);
    high = b >= halfPi ? INFINITY : std::tan(b);
    return true;
}

}  // namespace

glm::ivec4 sphereScissor(const glm::mat4& view, const glm::mat4& projection,
                         const glm::ivec4& viewport, const glm::vec3& centre, float radius) {
    const glm::vec3 c = glm::vec3(view * glm::vec4(centre, 1.0f));
    if (glm::length(c) <= radius) return viewport;
    const float depth = -c.z;
    float xLow, xHigh, yLow, yHigh;
    if (!tangentRange(c.x, depth, radius, xLow, xHigh) ||
        !tangentRange(c.y, depth, radius, yLow, yHigh)) {
        return {viewport.x, viewport.y, 0, 0};
    }
    const auto toPixels = [](float tangentLow, float tangentHigh, float scale, int origin, int size,
                             int& from, int& to) {
        const float ndcLow = std::clamp(tangentLow * scale, -1.0f, 1.0f);
        const float ndcHigh = std::clamp(tangentHigh * scale, -1.0f, 1.0f);
        from = std::max(origin, int(std::floor(origin + (ndcLow * 0.5f + 0.5f) * size)) - 1);
        to = std::min(origin + size, int(std::ceil(origin + (ndcHigh * 0.5f + 0.5f) * size)) + 1);
    };
    int x0, x1, y0, y1;
    toPixels(xLow, xHigh, projection[0][0], viewport.x, viewport.z, x0, x1);
    toPixels(yLow, yHigh, projection[1][1], viewport.y, viewport.w, y0, y1);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void drawLightPass(const std::vector<std::shared_ptr<Shader>>& shaderList,
                   const ModelList& sceneList, const CameraView& camera,
                   const LightPassSwitches& switches, LightPassProbe* probe,
                   const LightCulling* culling) {
    culledLights = 0;
    drawnLights = 0;
    portalCulledLights = 0;
    // The volumes need culling off; the player's choice comes back for the lit meshes and after.
    const bool faceCulling = glIsEnabled(GL_CULL_FACE) == GL_TRUE;

    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_ONE, GL_ONE);
    glDepthMask(GL_FALSE);
    glEnable(GL_STENCIL_TEST);

    glm::ivec4 viewport;
    glGetIntegerv(GL_VIEWPORT, &viewport.x);
    const glm::mat4& view = camera.view;
    const bool scissor = switches.lightScissor || culling;
    if (scissor) glEnable(GL_SCISSOR_TEST);

    const VolumeView volumes = volumeView(camera.projection, camera.position);
    std::vector<Mesh*> casters;
    std::vector<PlannedVolume> planned;

    const std::vector<PointLight> lights = lightSet.shadowLights;
    for (std::size_t i = 0; i < lights.size(); ++i) {
        const PointLight& light = lights[i];
        if (!frustum.isSphereVisible(light.position, light.radius)) {
            ++culledLights;
            continue;
        }
        glm::ivec4 rect = viewport;
        if (switches.lightScissor) {
            rect = sphereScissor(view, camera.projection, viewport, light.position, lightReach);
        }
        if (culling && !culling->lightSeen(i, rect)) {
            ++portalCulledLights;
            continue;
        }
        ++drawnLights;
        // An empty rectangle (nothing of the sphere on screen, possible with culling off) still
        // goes through the light's draws, so the frustum's counters stay as without the scissor;
        // the rasteriser drops everything at once.
        if (scissor) glScissor(rect.x, rect.y, rect.z, rect.w);
        setLightUniforms(light, shaderList);
        if (shadowVolumeShader) {
            shadowVolumeShader->use();
            shadowVolumeShader->setUniform("lightPos", light.position);
        }

        glClear(GL_STENCIL_BUFFER_BIT);
        stageDone(probe, LightStage::stencilClear);
        setVolumeState(false);
        const bool discard = probe && probe->discardVolumeFill;
        if (discard) glEnable(GL_RASTERIZER_DISCARD);
        if (shadowVolumeShader) {
            drawVolumes(*shadowVolumeShader, sceneList, light, volumes, switches, casters, planned,
                        probe, culling, i);
        }
        if (discard) glDisable(GL_RASTERIZER_DISCARD);
        stageDone(probe, LightStage::volumes);

        setLightingState(faceCulling);
        for (Model* model : sceneList) {
            if (culling) {
                drawLitMeshes(*model, light, *culling, i);
            } else {
                model->drawLitBy(light);
            }
        }
        stageDone(probe, LightStage::litMeshes);
    }

    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}
