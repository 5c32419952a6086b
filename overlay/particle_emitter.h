// One torch flame: a fixed pool of particles that spawn on a small square around the emitter,
// rise, redden and fade, drawn as camera-facing textured quads in one instanced draw with additive
// blending.
//
// The simulation runs in fixed steps (`update`): spawn, then age and move the particles of the
// simulated slots, whose number falls with the emitter's distance from the camera (all 1500 at
// the camera, 72 at distance 100), so far torches cost little. Drawing (`draw`) packs the live
// particles of those slots into the emitter's instance arrays, streams them to the GPU by
// orphaning the buffer and refilling it, and sorts the whole pool farthest first, which sets the
// order of the next draw's instances.
#pragma once

#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <vector>

#include "framework/gl_name.h"
#include "framework/shader.h"

struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 previousPosition{0.0f};  // before the latest step moved it
    glm::vec3 velocity{0.0f};          // world units per second
    glm::vec4 colour{0.0f};            // red, green, blue, alpha on a 0–255 scale
    float size = 0.0f;                 // scales the quad in the particle program
    float life = -1.0f;                // seconds left; negative marks a free slot
    float cameraDistance = -1.0f;      // at the last update; -1 when not drawn; the sort key
};

class ParticleEmitter {
public:
    static constexpr std::uint32_t maxParticles = 1500;

    // Loads its own copy of the flame texture "assets/textures/Vorn/wood_texture.dds" (left empty
    // when the file cannot be read), creates the buffers and vertex array and spawns the first 24
    // particles. Needs a current context. Leaves texture unit 50 active with the flame bound and
    // the emitter's vertex array bound.
    ParticleEmitter(std::shared_ptr<Shader> shader, const glm::vec3& position);
    // Deletes the emitter's GL objects, so it must go while the context is current.
    ~ParticleEmitter() = default;
    ParticleEmitter(const ParticleEmitter&) = delete;
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;

    // Starts min(24, 1500 × dt) particles in free slots (slot 0 is overwritten when none is free).
    void spawn(float dt);

    // One simulation step `dt` long for a camera at `cameraPosition`: spawns, then ages and moves
    // the particles of the simulated slots; a particle whose life ends here is freed.
    void update(float dt, const glm::vec3& cameraPosition);
    // Draws the live particles of the slots the last update simulated, each `alpha` of the way
    // from its position before the latest step to its position after it (1: where it is), then
    // sorts the pool.
    // Enables the depth test with GL_LESS, makes the particle program current, binds the flame on
    // unit 50 (left active) and leaves the vertex array and texture bound, blending disabled with
    // the function (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA).
    void draw(const glm::mat4& view, const glm::mat4& viewProjection, float alpha = 1.0f);
    // update, then draw.
    void updateAndDraw(float dt, const glm::vec3& cameraPosition, const glm::mat4& view,
                       const glm::mat4& viewProjection);

    // Slots aged and drawn for a camera at `distance`: ceil(1500 / (0.001 d² + 0.1 d + 1)).
    static std::uint32_t simulatedSlots(float distance);

    glm::vec3 position{0.0f};
    std::uint32_t capacity = maxParticles;
    std::uint32_t simulated = 0;     // slots the last update aged and the next draw draws
    std::shared_ptr<Shader> shader;  // the particle program
    std::array<Particle, maxParticles> particles{};
    std::int32_t lastUsed = 0;  // slot of the last successful free-slot search
    // Owned GL objects, in creation order.
    GlTexture texture;
    GlBuffer quadBuffer;    // 4 corners of a triangle strip
    GlBuffer centreBuffer;  // per instance: centre x, y, z and size
    GlBuffer colourBuffer;  // per instance: 4 bytes of colour
    GlVertexArray vertexArray;

private:
    // The per-instance data of one draw, built on the processor before upload; kept between
    // draws so a frame allocates nothing once every slot has been drawn.
    std::vector<glm::vec4> instanceCentres;
    std::vector<std::array<GLubyte, 4>> instanceColours;

    std::int32_t findFreeSlot();
};
