// Torch particles: the particle pool rules (spawn counts, free-slot search, simulated slots by
// distance, ageing) checked on real emitters with real buffers and draws under Xvfb; instance
// counts read back through a primitives query; culling through the real frustum; torch sounds on
// a real OpenAL device (the null backend); and a rendered frame read back.
#include "overlay/torch_particles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "physics/camera.h"
#include "physics/player.h"
#include "support/gl_context.h"
#include "support/process.h"

namespace {

// Sound needs a device that exists on every machine: OpenAL Soft's null backend mixes into
// nothing. Set before the first sound call opens the device.
const bool nullAudioDevice = [] { return setenv("ALSOFT_DRIVERS", "null", 1) == 0; }();

// An 8 x 8 DXT1 image of opaque white: four blocks with colour 0 = white, every index 0.
std::string flameTextureFixture() {
    std::string header(128, '\0');
    const auto put = [&](size_t offset, std::uint32_t value) {
        std::memcpy(&header[offset], &value, 4);
    };
    std::memcpy(&header[0], "DDS ", 4);
    put(4, 124);                                 // header size
    put(8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000);  // caps, height, width, pixel format, linear size
    put(12, 8);                                  // height
    put(16, 8);                                  // width
    put(20, 32);                                 // linear size: 4 blocks of 8 bytes
    put(76, 32);                                 // pixel format size
    put(80, 0x4);                                // FourCC present
    std::memcpy(&header[84], "DXT1", 4);
    std::string blocks;
    for (int i = 0; i < 4; ++i) blocks += std::string("\xFF\xFF\x00\x00\x00\x00\x00\x00", 8);
    return header + blocks;
}

// A short mono 16-bit PCM WAV of a quiet tone.
std::string torchSoundFixture() {
    const std::uint32_t rate = 22050, frames = rate / 5;
    std::string wav = "RIFF....WAVEfmt ";
    const auto u32 = [&](std::uint32_t v) { wav.append(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](std::uint16_t v) { wav.append(reinterpret_cast<const char*>(&v), 2); };
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    wav += "data";
    u32(frames * 2);
    for (std::uint32_t i = 0; i < frames; ++i) u16(static_cast<std::uint16_t>((i % 50) * 100));
    const std::uint32_t riffSize = static_cast<std::uint32_t>(wav.size() - 8);
    std::memcpy(&wav[4], &riffSize, 4);
    return wav;
}

PointLight lightAt(const glm::vec3& position) {
    PointLight light;
    light.position = position;
    return light;
}

int liveCount(const ParticleEmitter& emitter) {
    return static_cast<int>(std::count_if(emitter.particles.begin(), emitter.particles.end(),
                                          [](const Particle& p) { return p.life >= 0.0f; }));
}

// Live particles as (x, y, z, life), in a fixed order, to compare pools whatever the sort did.
std::vector<std::tuple<float, float, float, float>> liveState(const ParticleEmitter& emitter) {
    std::vector<std::tuple<float, float, float, float>> state;
    for (const Particle& p : emitter.particles) {
        if (p.life >= 0.0f) state.emplace_back(p.position.x, p.position.y, p.position.z, p.life);
    }
    std::sort(state.begin(), state.end());
    return state;
}

class TorchParticlesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(nullAudioDevice);
        ASSERT_TRUE(gl.ok());
        program = std::make_shared<Shader>("particle.vert", "particle.frag");
        assets.write("assets/textures/Vorn/wood_texture.dds", flameTextureFixture());
        assets.write("assets/audio/Torch.wav", torchSoundFixture());
    }

    std::unique_ptr<ParticleEmitter> makeEmitter(const glm::vec3& position) {
        test::ScopedCwd cwd(assets.path());
        return std::make_unique<ParticleEmitter>(program, position);
    }

    TorchParticles makeTorches(const std::vector<PointLight>& shadowLights,
                               const std::vector<PointLight>& glowLights, const std::string& dir) {
        test::ScopedCwd cwd(dir);
        return TorchParticles(program, {}, shadowLights, glowLights, frustum);
    }

    // Instances drawn by `draw`: each is a four-vertex strip, two triangles.
    template <class Draw>
    GLuint instancesDrawn(Draw&& draw) {
        GLuint query = 0, primitives = 0;
        glGenQueries(1, &query);
        glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        draw();
        glEndQuery(GL_PRIMITIVES_GENERATED);
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
        glDeleteQueries(1, &query);
        return primitives / 2;
    }

    // The flames' share of one game frame with one simulation step `dt` long: the frustum test,
    // the step, the drawing.
    static void torchFrame(TorchParticles& torches, const Camera& camera, float dt) {
        torches.cull();
        torches.update(dt, camera.getPosition());
        torches.drawParticles(camera);
    }

    // A camera at `position` looking along -z with a 60° view.
    static PlayerCamera cameraAt(const glm::vec3& position) {
        return PlayerCamera(0.1f, 100.0f, position, 1.0471976f, 1.0f, 0.001f, player.sounds());
    }

    GLuint updateAndDraw(ParticleEmitter& emitter, float dt, const Camera& camera) {
        return instancesDrawn([&] {
            emitter.updateAndDraw(dt, camera.getPosition(), camera.getView(),
                                  camera.getViewProjection());
        });
    }

    test::GlContext gl{128, 128};
    std::shared_ptr<Shader> program;
    test::TempDir assets;
};

}  // namespace

// Catches: an emitter's texture, buffers or vertex array left behind when it goes (the
// shut-down empties the process-wide torches while the context is current).
TEST_F(TorchParticlesTest, AnEmitterDeletesItsGlObjectsWithItself) {
    auto emitter = makeEmitter(glm::vec3(0.0f));
    const GLuint texture = emitter->texture, vertexArray = emitter->vertexArray;
    const std::vector<GLuint> buffers{emitter->quadBuffer, emitter->centreBuffer,
                                      emitter->colourBuffer};
    ASSERT_TRUE(glIsTexture(texture));
    ASSERT_TRUE(glIsVertexArray(vertexArray));
    for (GLuint buffer : buffers) ASSERT_TRUE(glIsBuffer(buffer));

    emitter.reset();
    EXPECT_FALSE(glIsTexture(texture));
    EXPECT_FALSE(glIsVertexArray(vertexArray));
    for (GLuint buffer : buffers) EXPECT_FALSE(glIsBuffer(buffer));
    EXPECT_TRUE(gl.debugMessages.empty());
}

TEST_F(TorchParticlesTest, ConstructionSpawnsTheFirstFlameOnASquareAroundTheEmitter) {
    const glm::vec3 origin(4.0f, 2.0f, -7.0f);
    const auto emitter = makeEmitter(origin);
    EXPECT_EQ(liveCount(*emitter), 24);
    EXPECT_EQ(emitter->lastUsed, 23);
    for (int i = 0; i < 24; ++i) {
        const Particle& p = emitter->particles[i];
        SCOPED_TRACE("slot " + std::to_string(i));
        const glm::vec3 offset = p.position - origin;
        EXPECT_EQ(offset.y, 0.0f);
        EXPECT_GE(offset.x, -0.125f);
        EXPECT_LE(offset.x, 0.124f);
        EXPECT_GE(offset.z, -0.125f);
        EXPECT_LE(offset.z, 0.124f);
        const float d = glm::length(offset);
        EXPECT_FLOAT_EQ(p.colour.a, 255.0f - 2.0f * d);
        EXPECT_EQ(glm::vec3(p.colour), glm::vec3(201.0f, 60.0f, 32.0f));
        EXPECT_FLOAT_EQ(p.velocity.y, (1.8f - 4.0f * d) * 1.5f);
        EXPECT_EQ(p.velocity.x, 0.0f);
        EXPECT_EQ(p.size, 10.0f);
        EXPECT_FLOAT_EQ(p.life, 0.4f);
        EXPECT_EQ(p.cameraDistance, -1.0f);
    }
    GLint texture = 0, width = 0, format = 0;
    glActiveTexture(GL_TEXTURE0 + 50);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(GLuint(texture), emitter->texture) << "the flame waits on unit 50";
    EXPECT_EQ(width, 8);
    EXPECT_EQ(format, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT);
    EXPECT_TRUE(gl.debugMessages.empty());
}

TEST_F(TorchParticlesTest, SpawnStartsAtMost24ParticlesPerCall) {
    const auto emitter = makeEmitter(glm::vec3(0.0f));
    const struct {
        float dt;
        int expected;
    } cases[] = {{0.0f, 0}, {1.0f / 60.0f, 24}, {0.01f, 15}, {0.001f, 1}, {0.5f, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE("dt " + std::to_string(c.dt));
        for (Particle& p : emitter->particles) p.life = -1.0f;
        emitter->spawn(c.dt);
        EXPECT_EQ(liveCount(*emitter), c.expected);
    }
}

TEST_F(TorchParticlesTest, FreeSlotSearchWrapsAroundThenOverwritesSlotZero) {
    const auto emitter = makeEmitter(glm::vec3(0.0f));
    for (Particle& p : emitter->particles) p.life = 0.3f;
    emitter->particles[3].life = -1.0f;
    emitter->particles[1400].life = -1.0f;
    emitter->lastUsed = 5;
    const struct {
        const char* fault;
        int slot;      // the slot the new particle must take
        int lastUsed;  // afterwards
        int live;      // afterwards
    } steps[] = {
        {"the search starts at the last slot used", 1400, 1400, 1499},
        {"then wraps around to the slots before it", 3, 3, 1500},
        {"with no free slot, slot 0 is overwritten and the mark stays", 0, 3, 1500},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.fault);
        emitter->spawn(0.001f);  // one particle
        EXPECT_FLOAT_EQ(emitter->particles[step.slot].life, 0.4f);
        EXPECT_EQ(emitter->lastUsed, step.lastUsed);
        EXPECT_EQ(liveCount(*emitter), step.live);
    }
}

TEST_F(TorchParticlesTest, SimulatedSlotsFallWithCameraDistance) {
    const auto emitter = makeEmitter(glm::vec3(0.0f));
    const struct {
        float distance;
        GLuint simulated;
    } cases[] = {{0, 1500}, {1, 1363}, {5, 984}, {10, 715}, {20, 442}, {50, 177}, {100, 72}};
    for (const auto& c : cases) {
        SCOPED_TRACE("distance " + std::to_string(c.distance));
        EXPECT_EQ(ParticleEmitter::simulatedSlots(c.distance), c.simulated);
        // Every slot live: exactly the simulated ones age and are drawn.
        for (Particle& p : emitter->particles) p.life = 0.3f;
        const PlayerCamera camera = cameraAt(glm::vec3(0.0f, 0.0f, c.distance));
        EXPECT_EQ(updateAndDraw(*emitter, 0.001f, camera), c.simulated);
        const auto aged = std::count_if(emitter->particles.begin(), emitter->particles.end(),
                                        [](const Particle& p) { return p.life != 0.3f; });
        EXPECT_EQ(GLuint(aged), c.simulated);
    }
    EXPECT_TRUE(gl.debugMessages.empty());
}

TEST_F(TorchParticlesTest, ZeroTimeStepDrawsTheFlameWithoutChangingIt) {
    const auto emitter = makeEmitter(glm::vec3(0.0f));
    const auto before = liveState(*emitter);
    const PlayerCamera camera = cameraAt(glm::vec3(0.0f, 0.0f, 2.0f));
    EXPECT_EQ(updateAndDraw(*emitter, 0.0f, camera), 24u);
    EXPECT_EQ(liveState(*emitter), before);
}

// Catches a draw that ages, moves or spawns: a frame too short for a simulation step draws the
// flame of the last step unchanged.
TEST_F(TorchParticlesTest, DrawingWithoutAStepDrawsTheSameFlameAgain) {
    const auto emitter = makeEmitter(glm::vec3(0.0f));
    const PlayerCamera camera = cameraAt(glm::vec3(0.0f, 0.0f, 2.0f));
    EXPECT_EQ(updateAndDraw(*emitter, 1.0f / 60.0f, camera), 48u);
    const auto before = liveState(*emitter);
    const GLuint drawn =
        instancesDrawn([&] { emitter->draw(camera.getView(), camera.getViewProjection()); });
    EXPECT_EQ(drawn, 48u);
    EXPECT_EQ(liveState(*emitter), before);
}

// Catches flames drawn from the latest step only (they shake on a display faster than the
// steps), blended from anything but each particle's position before the latest step, or off at
// either end: the centres a draw uploads, for blend fractions across a step.
TEST_F(TorchParticlesTest, ADrawStandsEachParticleBetweenItsLastTwoSteps) {
    const auto emitter = makeEmitter(glm::vec3(0.0f));
    const PlayerCamera camera = cameraAt(glm::vec3(0.0f, 0.0f, 2.0f));
    const float dt = 1.0f / 60.0f;
    for (int i = 0; i < 3; ++i) emitter->update(dt, camera.getPosition());
    for (const float alpha : {0.0f, 0.4f, 1.0f}) {
        SCOPED_TRACE(alpha);
        // Every live particle of the simulated slots moved by its velocity in the latest step.
        std::vector<std::tuple<float, float, float>> expected;
        for (std::uint32_t i = 0; i < emitter->simulated; ++i) {
            const Particle& p = emitter->particles[i];
            if (p.life <= 0.0f) continue;
            const glm::vec3 c = p.position - p.velocity * dt * (1.0f - alpha);
            expected.emplace_back(c.x, c.y, c.z);
        }
        ASSERT_GT(expected.size(), 24u);
        const GLuint drawn = instancesDrawn(
            [&] { emitter->draw(camera.getView(), camera.getViewProjection(), alpha); });
        ASSERT_EQ(drawn, expected.size());
        std::vector<glm::vec4> centres(drawn);
        glBindBuffer(GL_ARRAY_BUFFER, emitter->centreBuffer);
        glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(drawn * sizeof(glm::vec4)),
                           centres.data());
        std::vector<std::tuple<float, float, float>> uploaded;
        for (const glm::vec4& c : centres) uploaded.emplace_back(c.x, c.y, c.z);
        std::sort(expected.begin(), expected.end());
        std::sort(uploaded.begin(), uploaded.end());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(std::get<0>(uploaded[i]), std::get<0>(expected[i])) << i;
            EXPECT_NEAR(std::get<1>(uploaded[i]), std::get<1>(expected[i]), 1e-5f) << i;
            EXPECT_EQ(std::get<2>(uploaded[i]), std::get<2>(expected[i])) << i;
        }
    }
    EXPECT_TRUE(gl.debugMessages.empty());
}

TEST_F(TorchParticlesTest, ParticleEndingThisUpdateIsFreedAndNotDrawn) {
    const auto emitter = makeEmitter(glm::vec3(0.0f));
    for (int i = 0; i < 24; ++i) emitter->particles[i].life = 0.005f;
    const PlayerCamera camera = cameraAt(glm::vec3(0.0f, 0.0f, 2.0f));
    // 15 new particles join the 24 that end now; only the 15 live ones are instances of this
    // draw (an ended particle has no data of this step to show).
    EXPECT_EQ(updateAndDraw(*emitter, 0.01f, camera), 15u);
    EXPECT_EQ(liveCount(*emitter), 15);
    // Sorted farthest first: the 15 live ones lead, every ended or free slot follows at -1.
    for (int i = 0; i < 1500; ++i) {
        const Particle& p = emitter->particles[i];
        ASSERT_EQ(p.cameraDistance >= 0.0f, i < 15) << "slot " << i;
        if (i > 0) {
            ASSERT_GE(emitter->particles[i - 1].cameraDistance, p.cameraDistance);
        }
    }
    EXPECT_EQ(updateAndDraw(*emitter, 0.01f, camera), 30u) << "ended particles are free again";
}

TEST_F(TorchParticlesTest, EmittersOutsideTheViewAreNeitherAgedNorDrawn) {
    const PlayerCamera camera = cameraAt(glm::vec3(0.0f));
    frustum = Frustum(camera);
    // The shadow light ahead of the camera comes first, the glow light behind it second.
    TorchParticles torches =
        makeTorches({lightAt({0.0f, 0.0f, -5.0f})}, {lightAt({0.0f, 0.0f, 10.0f})}, assets.path());
    ASSERT_EQ(torches.emitters.size(), 2u);
    EXPECT_EQ(torches.emitters[1].centre, glm::vec3(0.0f, 0.0f, 10.0f));
    EXPECT_EQ(torches.emitters[1].radius, 3.0f);
    const ParticleEmitter& ahead = *torches.emitters[0].emitter;
    const ParticleEmitter& behind = *torches.emitters[1].emitter;
    const auto behindBefore = liveState(behind);

    for (int frame = 0; frame < 3; ++frame) {
        frustum.update(camera);
        EXPECT_EQ(instancesDrawn([&] { torchFrame(torches, camera, 1.0f / 60.0f); }),
                  24u * (frame + 2))
            << "only the torch ahead draws, 24 more particles each frame";
        EXPECT_EQ(frustum.drawnCount, 1);
        EXPECT_EQ(frustum.culledCount, 1);
    }
    EXPECT_EQ(liveCount(ahead), 96);
    EXPECT_EQ(liveState(behind), behindBefore) << "the culled flame is frozen";

    // Culling off (F8): the frozen flame carries on from where it stopped.
    frustum.enabled = false;
    frustum.update(camera);
    EXPECT_EQ(instancesDrawn([&] { torchFrame(torches, camera, 1.0f / 60.0f); }), 120u + 48u);
    EXPECT_EQ(frustum.drawnCount, 2);
    EXPECT_EQ(liveCount(behind), 48);
    frustum = Frustum();
    EXPECT_TRUE(gl.debugMessages.empty());
}

TEST_F(TorchParticlesTest, EveryTorchPlaysItsCrackleWithMinimumDistanceTwo) {
    const std::vector<PointLight> shadowLights = {lightAt({1, 2, 3}), lightAt({-4, 5, 6})};
    const std::vector<PointLight> glowLights = {lightAt({7, 8, -9})};
    TorchParticles torches = makeTorches(shadowLights, glowLights, assets.path());
    ASSERT_EQ(torches.sounds.size(), 3u);
    ASSERT_EQ(torches.emitters.size(), 3u);
    const glm::vec3 expected[] = {{1, 2, 3}, {-4, 5, 6}, {7, 8, -9}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("torch " + std::to_string(i));
        ASSERT_NE(torches.sounds[i], nullptr);
        EXPECT_EQ(torches.sounds[i]->getFileName(), "assets/audio/Torch.wav");
        EXPECT_EQ(torches.sounds[i]->getPosition(), expected[i]);
        EXPECT_EQ(torches.sounds[i]->getMinDistance(), 2.0f);
        EXPECT_FALSE(torches.sounds[i]->isFinished()) << "looped for the whole run";
        EXPECT_EQ(torches.emitters[i].centre, expected[i]);
        EXPECT_EQ(torches.emitters[i].emitter->position, expected[i]);
    }
    torchSoundEngine.stopAllSounds();

    // A level without point lights has no torches and draws nothing.
    TorchParticles none = makeTorches({}, {}, assets.path());
    EXPECT_TRUE(none.emitters.empty());
    EXPECT_TRUE(none.sounds.empty());
    const PlayerCamera camera = cameraAt(glm::vec3(0.0f));
    frustum = Frustum(camera);
    frustum.update(camera);
    EXPECT_EQ(instancesDrawn([&] { torchFrame(none, camera, 0.1f); }), 0u);
    EXPECT_EQ(frustum.drawnCount + frustum.culledCount, 0);
    frustum = Frustum();
}

// The sound layer keeps each decoded file for the rest of the process, keyed by its path, so once
// any test has played the torch fixture a later missing file would still play. This case therefore
// runs again in a fresh process of this test program.
TEST_F(TorchParticlesTest, TorchesWithoutTheirSoundFileBurnSilently) {
    if (std::getenv("UMBRA_OVERLAY_FRESH_PROCESS") == nullptr) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        test::ChildOptions options;
        options.environment = {"UMBRA_OVERLAY_FRESH_PROCESS=1"};
        const auto child =
            test::runChild({"/proc/self/exe", std::string("--gtest_filter=") +
                                                  info->test_suite_name() + "." + info->name()},
                           options);
        EXPECT_EQ(child.exitStatus, 0) << child.output;
        EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
        return;
    }
    test::TempDir noSound;
    noSound.write("assets/textures/Vorn/wood_texture.dds", flameTextureFixture());
    TorchParticles torches = makeTorches({lightAt({1, 2, 3}), lightAt({-4, 5, 6})},
                                         {lightAt({7, 8, -9})}, noSound.path());
    ASSERT_EQ(torches.sounds.size(), 3u);
    for (const auto& sound : torches.sounds) EXPECT_EQ(sound, nullptr);
    ASSERT_EQ(torches.emitters.size(), 3u);
    const PlayerCamera camera = cameraAt(glm::vec3(0.0f, 0.0f, 20.0f));
    frustum = Frustum(camera);
    frustum.update(camera);
    EXPECT_EQ(instancesDrawn([&] { torchFrame(torches, camera, 0.0f); }), 3u * 24u);
    frustum = Frustum();
    EXPECT_TRUE(gl.debugMessages.empty());
}

TEST_F(TorchParticlesTest, RenderedFrameShowsTheFlameRisingAboveTheTorch) {
    // 60° view at 3 units: the 128-pixel window spans about 3.46 units, 37 pixels per unit.
    const PlayerCamera camera = cameraAt(glm::vec3(0.0f, 0.0f, 3.0f));
    frustum = Frustum(camera);
    TorchParticles torches = makeTorches({lightAt({0.0f, -0.5f, 0.0f})}, {}, assets.path());
    glClearColor(0, 0, 0, 1);
    for (int frame = 0; frame < 30; ++frame) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        frustum.update(camera);
        torchFrame(torches, camera, 1.0f / 60.0f);
    }
    const auto pixels = gl.readPixels();
    const float pixelsPerUnit = 64.0f / std::tan(0.5235988f) / 3.0f;
    const auto lit = [&](int x, int y) {
        const test::Rgba p = pixels[y * 128 + x];
        return p.r + p.g + p.b > 0;
    };
    // The flame's extent in the column through the torch, in world units from the torch.
    int lowest = 128, highest = -1;
    for (int y = 0; y < 128; ++y) {
        if (lit(64, y)) lowest = std::min(lowest, y), highest = std::max(highest, y);
    }
    const float torchY = 64.0f - 0.5f * pixelsPerUnit;
    EXPECT_GT((highest - torchY) / pixelsPerUnit, 1.0f) << "the flame rises about a unit";
    EXPECT_LT((torchY - lowest) / pixelsPerUnit, 0.4f) << "and reaches only a quad below";
    for (int y = lowest; y <= highest; ++y) {
        const test::Rgba p = pixels[y * 128 + 64];
        EXPECT_TRUE(p.r >= p.g && p.g >= p.b) << "flame colours run red to white, row " << y;
    }
    // Nothing beside it.
    for (int y = 0; y < 128; ++y) {
        EXPECT_FALSE(lit(20, y));
        EXPECT_FALSE(lit(108, y));
    }

    // What the pass leaves behind.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint value = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &value);
    EXPECT_EQ(value, GL_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_DST_RGB, &value);
    EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LESS);
    for (GLuint attribute = 0; attribute < 3; ++attribute) {
        glGetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &value);
        EXPECT_EQ(value, GL_FALSE) << "attribute " << attribute;
    }
    glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    EXPECT_EQ(value, GL_TEXTURE0 + 50);
    frustum = Frustum();
    EXPECT_TRUE(gl.debugMessages.empty());
}
