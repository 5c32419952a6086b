/*
 * Simulates a flame as a fixed pool of short-lived particles and draws them as camera-facing quads
 * in one instanced call. Each update spawns into free slots, then ages and moves the particles in
 * the first `simulated` slots, a number that shrinks with the camera's distance. Drawing copies
 * the live ones into two instance buffers and then sorts the pool, which sets the slot order for
 * the next update and draw. Update therefore has to run before draw, as `updateAndDraw` does, and
 * a GL context must be current throughout.
 */
#include "overlay/particle_emitter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <glm/geometric.hpp>

#include "framework/texture.h"

namespace {

constexpr const char* flameTexturePath = "assets/textures/Vorn/wood_texture.dds";
constexpr GLint flameTextureUnit = 50;
constexpr float spawnLife = 0.4f;
constexpr float spawnSize = 10.0f;
constexpr float maxSpawnFraction = 0.016f;  // of the capacity per call: 24 of 1500

// A triangle strip.
constexpr float quadCorners[] = {-0.03f, -0.03f, 0.0f, 0.03f, -0.03f, 0.0f,
                                 -0.03f, 0.03f,  0.0f, 0.03f, 0.03f,  0.0f};

void loadFlameTexture(GLuint texture) {
    glBindTexture(GL_TEXTURE_2D, texture);
    DDSUpload flame;
    flame.format = GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;  // the flame is always a DXT1 image
    flame.uploadEmpty = false;
    uploadDDS(ReadDDS(flameTexturePath), flame);
}

}  // namespace

// The vertex array is left without attributes here, since each draw sets them. Texture unit 50
// stays active afterwards. The closing spawn asks for a tenth of the capacity but is held to the
// per-call limit, so the flame starts with 24 particles.
ParticleEmitter::ParticleEmitter(std::shared_ptr<Shader> shader, const glm::vec3& position)
    : position(position), shader(std::move(shader)) {
    texture = GlTexture::create();
    loadFlameTexture(texture);
    glActiveTexture(GL_TEXTURE0 + flameTextureUnit);
    glBindTexture(GL_TEXTURE_2D, texture);

    quadBuffer = GlBuffer::create();
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quadCorners), quadCorners, GL_STATIC_DRAW);
    centreBuffer = GlBuffer::create();
    glBindBuffer(GL_ARRAY_BUFFER, centreBuffer);
    // Storage only, sized for a full pool: a vec4 of position and size per particle here, four
    // colour bytes per particle in the next buffer.
    glBufferData(GL_ARRAY_BUFFER, capacity * sizeof(glm::vec4), nullptr, GL_STREAM_DRAW);
    colourBuffer = GlBuffer::create();
    glBindBuffer(GL_ARRAY_BUFFER, colourBuffer);
    glBufferData(GL_ARRAY_BUFFER, capacity * 4, nullptr, GL_STREAM_DRAW);

    vertexArray = GlVertexArray::create();
    glBindVertexArray(vertexArray);

    spawn(0.1f);
}

// The divisor is 1 at distance 0, 2.1 at 10 and 21 at 100, so an emitter 10 units away runs a
// little under half of its slots. Rounding up keeps at least one slot running at large distances.
std::uint32_t ParticleEmitter::simulatedSlots(float distance) {
    const float divisor = distance * distance * 0.001f + (distance * 0.1f + 1.0f);
    return static_cast<std::uint32_t>(std::ceil(static_cast<float>(maxParticles) / divisor));
}

// Searches from the last slot handed out to the end, then wraps around to the start. With
// `lastUsed` at 5 it looks at 5 and up, then at 0 to 4. The caller must give the slot a positive
// life at once, or the next call returns the same one. The sort in `draw` moves particles between
// slots, so `lastUsed` is only a starting hint.
std::int32_t ParticleEmitter::findFreeSlot() {
    const auto count = static_cast<std::int32_t>(capacity);
    for (std::int32_t i = lastUsed; i < count; ++i) {
        if (particles[i].life < 0.0f) return lastUsed = i;
    }
    for (std::int32_t i = 0; i < lastUsed; ++i) {
        if (particles[i].life < 0.0f) return lastUsed = i;
    }
    // Every slot is taken: slot 0 is overwritten.
    return 0;
}

void ParticleEmitter::spawn(float dt) {
    const float slots = static_cast<float>(capacity);
    // Both limits truncate. With 1500 slots a step of 0.005 s asks for 7.5 and spawns 7, while
    // steps of 0.016 s and longer stay at 24.
    const int count =
        std::min(static_cast<int>(slots * maxSpawnFraction), static_cast<int>(slots * dt));
    for (int n = 0; n < count; ++n) {
        Particle& p = particles[findFreeSlot()];
        p.life = spawnLife;
        // Two draws in this order: x, then z.
        const int r1 = std::rand() % 250;
        const int r2 = std::rand() % 250;
        // Offsets run from -0.125 to 0.124 on x and z, so particles start on a small flat square
        // at the emitter's height.
        p.position = position + glm::vec3(static_cast<float>(r1 - 125) / 1000.0f, 0.0f,
                                          static_cast<float>(r2 - 125) / 1000.0f);
        // Both positions start equal, so a particle drawn before its first move does not smear in
        // from its slot's previous owner.
        p.previousPosition = p.position;
        // Particles near the centre start more opaque and rise faster.
        const float d = glm::length(p.position - position);
        p.colour = glm::vec4(201.0f, 60.0f, 32.0f, 255.0f - 2.0f * d);
        p.size = spawnSize;
        // The rise is 2.7 units per second at the centre and about 1.64 at the corners of the
        // square, where d is about 0.177.
        p.velocity = glm::vec3(0.0f, (1.8f - 4.0f * d) * 1.5f, 0.0f);
    }
}

void ParticleEmitter::update(float dt, const glm::vec3& cameraPosition) {
    simulated = std::min(capacity, simulatedSlots(glm::length(position - cameraPosition)));
    // Spawning comes before ageing, so new particles in the simulated slots already lose `dt` of
    // life and move in this same call.
    spawn(dt);
    for (std::uint32_t i = 0; i < simulated; ++i) {
        Particle& p = particles[i];
        if (p.life <= 0.0f) continue;
        p.life -= dt;
        if (p.life > 0.0f) {
            p.velocity.y += -0.65f * dt * 0.5f;
            p.previousPosition = p.position;
            p.position += p.velocity * dt;
            // Over a life of 0.4 s alpha loses at most about 140 and red gains at most 24, so
            // alpha stays above 114 and red below 225. Both therefore fit the byte that `draw`
            // casts them to; a longer life or faster rates must keep that true.
            p.colour.a -= 350.5f * dt;
            p.colour.r += 60.0f * dt;
            p.cameraDistance = glm::length(p.position - cameraPosition);
        } else {
            // Real distances are never negative, so -1 puts the dead particle behind the live ones
            // in the sort.
            p.cameraDistance = -1.0f;
        }
    }
}

// `alpha` blends between the last two simulated positions: 0.25 draws a quarter of the way from
// the previous one, and 1 or more draws the current one. On return blending is off, while depth
// testing, the vertex array, the program and texture unit 50 are left set.
void ParticleEmitter::draw(const glm::mat4& view, const glm::mat4& viewProjection, float alpha) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glBindVertexArray(vertexArray);

    // The live particles of the simulated slots, in the order the last draw sorted them.
    instanceCentres.resize(simulated);
    instanceColours.resize(simulated);
    GLsizei count = 0;
    for (std::uint32_t i = 0; i < simulated; ++i) {
        const Particle& p = particles[i];
        if (p.life <= 0.0f) continue;
        const glm::vec3 drawn =
            alpha >= 1.0f ? p.position
                          : p.previousPosition + (p.position - p.previousPosition) * alpha;
        instanceCentres[count] = glm::vec4(drawn, p.size);
        for (int c = 0; c < 4; ++c) {
            instanceColours[count][c] = static_cast<GLubyte>(static_cast<int>(p.colour[c]));
        }
        ++count;
    }

    // Farthest first, so the next draw goes back to front; free slots sink to the end.
    std::sort(
        particles.begin(), particles.begin() + capacity,
        [](const Particle& a, const Particle& b) { return a.cameraDistance > b.cameraDistance; });

    glBindBuffer(GL_ARRAY_BUFFER, centreBuffer);
    // Allocating the storage anew lets the driver keep the old contents for a draw still in flight
    // instead of waiting for it. Only the `count` live entries are then uploaded.
    glBufferData(GL_ARRAY_BUFFER, capacity * sizeof(glm::vec4), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, count * sizeof(glm::vec4), instanceCentres.data());
    glBindBuffer(GL_ARRAY_BUFFER, colourBuffer);
    glBufferData(GL_ARRAY_BUFFER, capacity * 4, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, count * 4, instanceColours.data());

    glEnable(GL_BLEND);
    // Additive blending: overlapping particles brighten each other, weighted by their alpha.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);

    shader->use();
    glActiveTexture(GL_TEXTURE0 + flameTextureUnit);
    glBindTexture(GL_TEXTURE_2D, texture);
    shader->setUniform("Particle_Texture", flameTextureUnit);
    // The negated first and second rows of the view rotation: the quad turns by half a circle
    // in its own plane, which keeps its winding.
    shader->setUniform("CameraRight_worldspace", -glm::vec3(view[0][0], view[1][0], view[2][0]));
    shader->setUniform("CameraUp_worldspace", -glm::vec3(view[0][1], view[1][1], view[2][1]));
    shader->setUniform("viewProjMatrix", viewProjection);

    glEnableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(1);
    glBindBuffer(GL_ARRAY_BUFFER, centreBuffer);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(2);
    glBindBuffer(GL_ARRAY_BUFFER, colourBuffer);
    // Normalised, so the shader reads bytes 0 to 255 as 0.0 to 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, nullptr);
    // The corners advance per vertex, while centre and colour advance once per instance, so the
    // four corners of a quad share one particle.
    glVertexAttribDivisor(0, 0);
    glVertexAttribDivisor(1, 1);
    glVertexAttribDivisor(2, 1);

    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, count);

    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
    glDisableVertexAttribArray(2);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
}

void ParticleEmitter::updateAndDraw(float dt, const glm::vec3& cameraPosition,
                                    const glm::mat4& view, const glm::mat4& viewProjection) {
    update(dt, cameraPosition);
    draw(view, viewProjection);
}
