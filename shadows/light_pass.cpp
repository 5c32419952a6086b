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
//   - sphere stencil: after the volumes, a closed mesh enclosing the sphere is counted with the
//     same depth-fail operations. A closed volume adds exactly 1 where the visible surface lies
//     inside it and 0 elsewhere, wherever the eye is, so (8-bit, wrapping) the count is 1 inside
//     the sphere and outside every volume, 2 or more (or 0 after 255 volumes, as before) inside
//     the sphere and in shadow, and whatever the volumes left outside the mesh, where the light
//     adds nothing. The lit meshes are drawn where the count is 1: outside the mesh the count is
//     mostly 0, and without multisampling llvmpipe skips the shading of blocks that fail the
//     stencil test;
//
// Measured and left out, because neither paid on the software rasteriser: discarding in the lit
// programs the fragments a light cannot brighten (llvmpipe shades them anyway), and an occlusion
// query per light after the ambient pass with conditional rendering (with GL_QUERY_NO_WAIT the
// results are hardly ever back in time, and the queries cost more than the lights they skip).
#include "shadows/light_pass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <utility>

#include "framework/colour_buffer.h"
#include "lighting/frustum.h"
#include "lighting/point_light.h"
#include "shadows/shadow_programs.h"

std::int32_t drawnLights = 0;
std::int32_t culledLights = 0;
std::unique_ptr<LightSphereMesh> lightSphereMesh;

namespace {

// The lit programs fade every light to zero at this distance (their own "lightRadius"), whatever
// the light's culling radius: the bound of all it can add.
constexpr float lightReach = lightRadius;

void setVolumeState() {
    glDisable(GL_BLEND);
    glDrawBuffer(GL_NONE);
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_CLAMP);
    glDisable(GL_CULL_FACE);
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    glStencilOpSeparate(GL_BACK, GL_KEEP, GL_INCR_WRAP, GL_KEEP);
    glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_DECR_WRAP, GL_KEEP);
    glStencilMask(0xFFFFFFFF);
}

void setLightingState(GLint litCount) {
    glEnable(GL_CULL_FACE);
    glDisable(GL_DEPTH_CLAMP);
    glEnable(GL_BLEND);
    glDrawBuffer(colourBuffer());
    glDepthFunc(GL_LEQUAL);
    glStencilFunc(GL_EQUAL, litCount, 0xFF);
    glStencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

// The angles (from the view axis, in one plane through it) that a circle of radius `r` round
// (`across`, `depth`) covers, as the projection's tangents; depth counts forward from the eye.
// Returns false when the circle lies wholly behind the eye.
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

// An icosahedron split once (80 faces) round the unit sphere, wound counter-clockwise seen from
// outside and scaled so that every face plane lies at least `margin` from the centre. The margin
// keeps a sample just outside the mesh, whose pixel centre may lie a little nearer the light,
// where the light adds next to nothing.
void buildSphereMesh(float margin, std::vector<glm::vec3>& positions,
                     std::vector<std::uint16_t>& indices) {
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    positions = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                 {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (glm::vec3& p : positions) p = glm::normalize(p);
    std::vector<std::array<std::uint16_t, 3>> faces = {
        {0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
        {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
        {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};

    std::map<std::pair<std::uint16_t, std::uint16_t>, std::uint16_t> midpoints;
    const auto midpoint = [&](std::uint16_t a, std::uint16_t b) {
        const auto key = std::minmax(a, b);
        const auto found = midpoints.find(key);
        if (found != midpoints.end()) return found->second;
        positions.push_back(glm::normalize(positions[a] + positions[b]));
        const auto index = std::uint16_t(positions.size() - 1);
        midpoints.emplace(key, index);
        return index;
    };
    std::vector<std::array<std::uint16_t, 3>> split;
    for (const auto& f : faces) {
        const std::uint16_t ab = midpoint(f[0], f[1]), bc = midpoint(f[1], f[2]),
                            ca = midpoint(f[2], f[0]);
        split.push_back({f[0], ab, ca});
        split.push_back({f[1], bc, ab});
        split.push_back({f[2], ca, bc});
        split.push_back({ab, bc, ca});
    }

    float inner = 1.0f;
    indices.clear();
    for (auto f : split) {
        const glm::vec3 a = positions[f[0]], b = positions[f[1]], c = positions[f[2]];
        glm::vec3 normal = glm::normalize(glm::cross(b - a, c - a));
        if (glm::dot(normal, a) < 0.0f) {
            std::swap(f[1], f[2]);
            normal = -normal;
        }
        inner = std::min(inner, glm::dot(normal, a));
        indices.insert(indices.end(), f.begin(), f.end());
    }
    for (glm::vec3& p : positions) p *= margin / inner;
}

}  // namespace

LightSphereMesh::LightSphereMesh()
    : program(std::make_unique<Shader>("texture.vert", "shadow_volume.frag")),
      vertexArray(GlVertexArray::create()),
      vertexBuffer(GlBuffer::create()),
      indexBuffer(GlBuffer::create()) {
    std::vector<glm::vec3> positions;
    std::vector<std::uint16_t> indices;
    buildSphereMesh(1.01f, positions, indices);
    indexCount = GLsizei(indices.size());

    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(positions.size() * sizeof(glm::vec3)),
                 positions.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(std::uint16_t)),
                 indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void LightSphereMesh::draw(const glm::mat4& viewProjection, const glm::vec3& centre, float radius) {
    program->use();
    program->setUniform("viewProjMatrix", viewProjection);
    program->setUniform("modelMatrix",
                        glm::scale(glm::translate(glm::mat4(1.0f), centre), glm::vec3(radius)));
    glBindVertexArray(vertexArray);
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr);
    glBindVertexArray(0);
}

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
                   std::vector<Model>& sceneList, const CameraView& camera,
                   const RenderSwitches& switches) {
    culledLights = 0;
    drawnLights = 0;

    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_ONE, GL_ONE);
    glDepthMask(GL_FALSE);
    glEnable(GL_STENCIL_TEST);

    glm::ivec4 viewport;
    glGetIntegerv(GL_VIEWPORT, &viewport.x);
    const glm::mat4& view = camera.view;
    if (switches.lightScissor) glEnable(GL_SCISSOR_TEST);
    const bool sphereStencil = switches.lightSphereStencil && lightSphereMesh;
    const glm::mat4 viewProjection = camera.viewProjection();

    const std::vector<PointLight> lights = lightSet.shadowLights;
    for (std::size_t i = 0; i < lights.size(); ++i) {
        const PointLight& light = lights[i];
        if (!frustum.isSphereVisible(light.position, light.radius)) {
            ++culledLights;
            continue;
        }
        ++drawnLights;
        glm::ivec4 rect = viewport;
        if (switches.lightScissor) {
            rect = sphereScissor(view, camera.projection, viewport, light.position, lightReach);
            // An empty rectangle (nothing of the sphere on screen, possible with culling off)
            // still goes through the light's draws, so the frustum's counters stay as without
            // the scissor; the rasteriser drops everything at once.
            glScissor(rect.x, rect.y, rect.z, rect.w);
        }
        setLightUniforms(light, shaderList);
        if (shadowVolumeShader) {
            shadowVolumeShader->use();
            shadowVolumeShader->setUniform("lightPos", light.position);
        }

        glClear(GL_STENCIL_BUFFER_BIT);
        setVolumeState();
        if (shadowVolumeShader) {
            for (Model& model : sceneList) {
                model.drawShadowVolumes(*shadowVolumeShader, light);
            }
        }

        if (sphereStencil) lightSphereMesh->draw(viewProjection, light.position, lightReach);

        setLightingState(sphereStencil ? 1 : 0);
        for (Model& model : sceneList) {
            model.drawLitBy(light);
        }
    }
    if (sphereStencil && drawnLights > 0) glStencilFunc(GL_EQUAL, 0, 0xFF);

    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}
