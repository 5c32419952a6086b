// The ghost's runner and key mesh, and its one translucent draw.
#include "app/render/ghost_figure.h"

#include <cmath>
#include <cstddef>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <initializer_list>
#include <vector>

#include "app/play/game_state.h"
#include "lighting/frustum.h"
#include "physics/camera.h"

namespace {

// Position, normal, and 1 for the key's vertices (0 for the runner's).
struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    float keyPart;
};

// Both parts of the figure are appended to one of these, with indices counted from its first
// vertex, so a single draw call covers them.
struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<GLuint> indices;
};

// One ring of a body part turned about a vertical axis: its height below the eye and its half
// width across (x) and half depth (z); a ring of no width is the part's top or bottom point.
struct Ring {
    float y;
    float halfWidth;
    float halfDepth;
};

// A closed body part turned about the vertical axis through (x, z): elliptic rings from the top
// down, joined by quads, with normals averaged from the faces around each vertex so the part
// shades round.
void addPart(Mesh& mesh, float x, float z, std::initializer_list<Ring> rings) {
    constexpr int segments = 16;
    const auto first = static_cast<GLuint>(mesh.vertices.size());
    std::vector<GLuint> ringStart;
    for (const Ring& ring : rings) {
        ringStart.push_back(static_cast<GLuint>(mesh.vertices.size()));
        const int count = ring.halfWidth > 0.0f ? segments : 1;
        for (int s = 0; s < count; ++s) {
            const float angle = glm::two_pi<float>() * float(s) / float(segments);
            mesh.vertices.push_back({{x + ring.halfWidth * std::sin(angle), ring.y,
                                      z + ring.halfDepth * std::cos(angle)},
                                     glm::vec3(0.0f),
                                     0.0f});
        }
    }
    const auto firstIndex = mesh.indices.size();
    const auto vertexOf = [&](std::size_t ring, int s) {
        const bool point =
            (ring + 1 < ringStart.size() ? ringStart[ring + 1] : GLuint(mesh.vertices.size())) -
                ringStart[ring] ==
            1;
        return ringStart[ring] + (point ? 0u : GLuint(s % segments));
    };
    for (std::size_t r = 0; r + 1 < ringStart.size(); ++r) {
        for (int s = 0; s < segments; ++s) {
            const GLuint a = vertexOf(r, s), b = vertexOf(r + 1, s);
            const GLuint c = vertexOf(r, s + 1), d = vertexOf(r + 1, s + 1);
            // Counter-clockwise seen from outside; a pole's quads are triangles.
            if (a != c) mesh.indices.insert(mesh.indices.end(), {a, b, c});
            if (b != d) mesh.indices.insert(mesh.indices.end(), {c, b, d});
        }
    }
    for (std::size_t i = firstIndex; i + 2 < mesh.indices.size(); i += 3) {
        Vertex* corner[3] = {&mesh.vertices[mesh.indices[i]], &mesh.vertices[mesh.indices[i + 1]],
                             &mesh.vertices[mesh.indices[i + 2]]};
        const glm::vec3 face = glm::cross(corner[1]->position - corner[0]->position,
                                          corner[2]->position - corner[0]->position);
        for (Vertex* v : corner) v->normal += face;
    }
    for (std::size_t i = first; i < mesh.vertices.size(); ++i) {
        mesh.vertices[i].normal = glm::normalize(mesh.vertices[i].normal);
    }
}

// The runner, eye at the origin, facing -z: a head about the eye, a neck, a torso broad at the
// shoulders and narrow at the waist, arms hanging beside it and two legs down to the capsule's
// bottom, all inside the sphere the frustum test uses.
void addRunner(Mesh& mesh) {
    addPart(mesh, 0.0f, 0.0f,
            {{0.29f, 0.0f, 0.0f},
             {0.25f, 0.14f, 0.15f},
             {0.14f, 0.24f, 0.26f},
             {0.0f, 0.27f, 0.29f},
             {-0.14f, 0.24f, 0.26f},
             {-0.25f, 0.14f, 0.15f},
             {-0.3f, 0.0f, 0.0f}});
    addPart(
        mesh, 0.0f, 0.0f,
        {{-0.2f, 0.0f, 0.0f}, {-0.22f, 0.11f, 0.11f}, {-0.55f, 0.12f, 0.12f}, {-0.6f, 0.0f, 0.0f}});
    addPart(mesh, 0.0f, 0.0f,
            {{-0.5f, 0.0f, 0.0f},
             {-0.53f, 0.3f, 0.14f},
             {-0.62f, 0.5f, 0.2f},
             {-0.78f, 0.56f, 0.22f},
             {-1.2f, 0.48f, 0.22f},
             {-1.8f, 0.37f, 0.19f},
             {-2.2f, 0.4f, 0.2f},
             {-2.4f, 0.3f, 0.15f},
             {-2.45f, 0.0f, 0.0f}});
    for (const float side : {-1.0f, 1.0f}) {
        addPart(mesh, side * 0.64f, 0.0f,
                {{-0.66f, 0.0f, 0.0f},
                 {-0.72f, 0.1f, 0.1f},
                 {-0.85f, 0.13f, 0.13f},
                 {-1.5f, 0.11f, 0.11f},
                 {-2.25f, 0.1f, 0.1f},
                 {-2.4f, 0.06f, 0.06f},
                 {-2.45f, 0.0f, 0.0f}});
        addPart(mesh, side * 0.21f, 0.0f,
                {{-2.15f, 0.0f, 0.0f},
                 {-2.25f, 0.15f, 0.16f},
                 {-3.4f, 0.13f, 0.14f},
                 {-4.5f, 0.1f, 0.11f},
                 {-4.65f, 0.07f, 0.09f},
                 {-4.7f, 0.0f, 0.0f}});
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
            // Taking v from n keeps u cross v equal to n on all six faces: when the sign flips n,
            // v flips too, and the corners stay counter-clockwise seen from outside.
            const glm::vec3 v = glm::cross(n, u);
            // Each face gets four vertices of its own, because a corner shared between faces could
            // hold only one normal.
            const auto first = static_cast<GLuint>(mesh.vertices.size());
            for (const glm::vec2 corner :
                 {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
                // The product is per component: n picks the face's plane, u and v the corner in
                // it. For the key's +x face, corner (-1, -1) is (0.26, -1.40, -0.14) + (0.04,
                // -0.05, -0.16) = (0.30, -1.45, -0.30).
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
    addRunner(mesh);
    // The key in the right hand, pointing ahead of the figure (which faces -z).
    addKeyBox(mesh, {0.6f, -2.42f, -0.55f}, {0.68f, -2.32f, -0.04f});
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

bool drawGhost(GhostFigure* figure, const GhostRace& race, const Camera& camera, float alpha) {
    if (figure == nullptr || !gameState.showGhost) return false;
    const std::optional<GhostPose> pose = race.pose(alpha);
    return pose && figure->draw(camera, *pose, frustum);
}
