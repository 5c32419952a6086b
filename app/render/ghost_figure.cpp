// The ghost's capsule and key mesh, and its one translucent draw.
#include "app/render/ghost_figure.h"

#include <cmath>
#include <cstddef>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "app/play/game_state.h"
#include "lighting/frustum.h"
#include "physics/camera.h"

namespace {

// Position, normal, and 1 for the key's vertices (0 for the capsule's).
struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    float keyPart;
};

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<GLuint> indices;
};

// A capsule about the y axis, its centre `centreY` below the origin (the eye): the two
// hemispheres' rings, the upper ones raised and the lower ones lowered by `halfHeight`, so the
// band between the two equators is the upright part.
void addCapsule(Mesh& mesh, float radius, float halfHeight, float centreY) {
    constexpr int segments = 16;
    constexpr int ringsPerHalf = 5;
    const auto first = static_cast<GLuint>(mesh.vertices.size());
    int rings = 0;
    for (int half = 0; half < 2; ++half) {
        for (int i = 0; i <= ringsPerHalf; ++i) {
            const int fromTop = half * ringsPerHalf + i;
            const float latitude =
                glm::half_pi<float>() - glm::pi<float>() * float(fromTop) / float(2 * ringsPerHalf);
            const float lift = half == 0 ? halfHeight : -halfHeight;
            for (int s = 0; s <= segments; ++s) {
                const float longitude = glm::two_pi<float>() * float(s) / float(segments);
                const glm::vec3 normal(std::cos(latitude) * std::sin(longitude), std::sin(latitude),
                                       std::cos(latitude) * std::cos(longitude));
                mesh.vertices.push_back(
                    {normal * radius + glm::vec3(0.0f, centreY + lift, 0.0f), normal, 0.0f});
            }
            ++rings;
        }
    }
    const GLuint row = segments + 1;
    for (int r = 0; r + 1 < rings; ++r) {
        for (GLuint s = 0; s < GLuint(segments); ++s) {
            const GLuint a = first + GLuint(r) * row + s;
            const GLuint b = a + row;
            // Counter-clockwise seen from outside.
            mesh.indices.insert(mesh.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
}

// A box from `low` to `high` with a face normal per side.
void addKeyBox(Mesh& mesh, const glm::vec3& low, const glm::vec3& high) {
    const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const glm::vec3 centre = (low + high) * 0.5f;
    const glm::vec3 half = (high - low) * 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        for (const float sign : {1.0f, -1.0f}) {
            const glm::vec3 n = axes[axis] * sign;
            const glm::vec3 u = axes[(axis + 1) % 3];
            const glm::vec3 v = glm::cross(n, u);
            const auto first = static_cast<GLuint>(mesh.vertices.size());
            for (const glm::vec2 corner :
                 {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
                const glm::vec3 p = centre + half * (n + u * corner.x + v * corner.y);
                mesh.vertices.push_back({p, n, 1.0f});
            }
            mesh.indices.insert(mesh.indices.end(),
                                {first, first + 1, first + 2, first, first + 2, first + 3});
        }
    }
}

}  // namespace

GhostFigure::GhostFigure()
    : program(std::make_shared<Shader>("ghost.vert", "ghost.frag")),
      vertexArray(GlVertexArray::create()),
      vertices(GlBuffer::create()),
      indices(GlBuffer::create()) {
    Mesh mesh;
    addCapsule(mesh, radius, halfHeight, -eyeAboveCentre);
    // The key at the right hand, a little ahead of the figure (which faces -z).
    addKeyBox(mesh, {0.22f, -1.45f, -0.30f}, {0.30f, -1.35f, 0.02f});
    indexCount = static_cast<GLsizei>(mesh.indices.size());

    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertices);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.vertices.size() * sizeof(Vertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(GLuint)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, keyPart)));
    glBindVertexArray(0);
}

bool GhostFigure::draw(const Camera& camera, const GhostPose& pose, const Frustum& frustum) {
    // A sphere about the capsule's centre holds the whole figure, the key included.
    const glm::vec3 centre = pose.eye - glm::vec3(0.0f, eyeAboveCentre, 0.0f);
    if (!frustum.touchesSphere(centre, halfHeight + radius + 0.1f)) return false;

    const glm::mat4 model = glm::rotate(glm::translate(glm::mat4(1.0f), pose.eye), -pose.yaw,
                                        glm::vec3(0.0f, 1.0f, 0.0f));
    program->use();
    program->setUniform("viewProjMatrix", camera.getViewProjection());
    program->setUniform("model", model);
    program->setUniform("showKey", pose.keyCarried ? 1.0f : 0.0f);
    program->setUniform("opacity", opacity);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_STENCIL_TEST);
    // The back faces would double the figure's opacity where they show through its front: culled
    // here whatever the player chose (F), which comes back afterwards.
    const bool faceCulling = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(vertexArray);
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    if (!faceCulling) glDisable(GL_CULL_FACE);
    return true;
}

bool drawGhost(GhostFigure* figure, const Camera& camera, float alpha) {
    if (figure == nullptr || !gameState.showGhost) return false;
    const std::optional<GhostPose> pose = ghostRace.pose(alpha);
    return pose && figure->draw(camera, *pose, frustum);
}
