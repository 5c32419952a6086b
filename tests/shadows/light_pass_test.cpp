// The stencil shadow-volume light pass on a real GL context (Mesa under Xvfb) with the shipped
// texture, cel, ambient and shadow-volume programs and real FBX scenes loaded by StaticModel.
//
// Each check renders a frame the way the game does (per-frame uniforms, ambient pass, light
// pass) and compares it with the ambient pass alone: the difference is the light the pass added.
// Which floor points must be shadowed or lit is worked out independently on the CPU by casting
// segments from the floor point to the light against the casters' boxes; points close to a shadow
// edge or hidden behind a box are left out.
#include "shadows/light_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lighting/frustum.h"
#include "lighting/point_light.h"
#include "physics/camera.h"
#include "physics/look_at_camera.h"
#include "physics/physics_world.h"
#include "shadows/shadow_programs.h"
#include "support/gl_context.h"
#include "support/process.h"

namespace fs = std::filesystem;

namespace {

constexpr int viewSize = 160;
// Floor points whose segment to the light passes within this distance of a caster's surface are
// too near a shadow edge to call either way.
constexpr float shadowMargin = 0.1f;

// A camera fixed at a place and looking at a point; the frustum's shape needs a 60° view.
using FixedCamera = LookAtCamera;

struct Box {
    glm::vec3 min, max;
    Box grown(float by) const { return {min - glm::vec3(by), max + glm::vec3(by)}; }
};

// Slab test: does the segment a -> b touch the box?
bool segmentHitsBox(glm::vec3 a, glm::vec3 b, const Box& box) {
    const glm::vec3 d = b - a;
    float t0 = 0.0f, t1 = 1.0f;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-9f) {
            if (a[i] < box.min[i] || a[i] > box.max[i]) return false;
            continue;
        }
        float ta = (box.min[i] - a[i]) / d[i], tb = (box.max[i] - a[i]) / d[i];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

bool anyHit(glm::vec3 a, glm::vec3 b, const std::vector<Box>& boxes, float grow) {
    for (const Box& box : boxes) {
        if (segmentHitsBox(a, b, box.grown(grow))) return true;
    }
    return false;
}

PointLight shadowLight(glm::vec3 position, glm::vec3 colour = glm::vec3(1.0f)) {
    PointLight light;
    light.castsShadow = true;
    light.position = position;
    light.colour = colour;
    light.attenuation = shadowLightAttenuation;
    light.radius = lightRadius;
    return light;
}

// A 4 x 4 DXT1 file of one opaque RGB 5:6:5 colour.
std::string solidDxt1(std::uint16_t colour) {
    std::string bytes(128 + 8, '\0');
    auto put32 = [&](size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    bytes.replace(0, 4, "DDS ");
    put32(4, 124);
    put32(8, 0x1007 | 0x80000);  // caps, height, width, pixel format, linear size
    put32(12, 4);
    put32(16, 4);
    put32(20, 8);
    put32(76, 32);
    put32(80, 0x4);  // four-cc
    bytes.replace(84, 4, "DXT1");
    bytes[128] = char(colour & 0xFF);
    bytes[129] = char(colour >> 8);
    return bytes;
}

struct Frame {
    std::vector<test::Rgba> pixels;
    std::int32_t drawn = -1;
    std::int32_t culled = -1;
};

// Light the pass added at a pixel: the larger channel difference to the ambient-only frame.
int gainAt(const Frame& lit, const Frame& ambient, int x, int y) {
    const test::Rgba a = lit.pixels[size_t(y) * viewSize + x];
    const test::Rgba b = ambient.pixels[size_t(y) * viewSize + x];
    return std::max({int(a.r) - int(b.r), int(a.g) - int(b.g), int(a.b) - int(b.b)});
}

// Every case runs on the reference path (every switch off) and with every switch on.
class LightPassTest : public ::testing::TestWithParam<bool> {
protected:
    // One window for the whole suite: every extra display connection is one more chance for a
    // busy X server to refuse it.
    static void SetUpTestSuite() { context = new test::GlContext(viewSize, viewSize); }
    static void TearDownTestSuite() {
        delete context;
        context = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(context && context->ok());
        context->debugMessages.clear();
        GLint stencilBits = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL,
                                              GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencilBits);
        ASSERT_GE(stencilBits, 8);

        // A game folder: the shipped programs, the fixture scenes and solid textures.
        const fs::path source(UMBRA_SOURCE_DIR);
        fs::create_directories(fs::path(dir.path()) / "assets/shader");
        for (const auto& entry : fs::directory_iterator(source / "assets/shader")) {
            fs::copy_file(entry.path(),
                          fs::path(dir.path()) / "assets/shader" / entry.path().filename());
        }
        for (const char* name : {"shadow_box.fbx", "shadow_plane.fbx", "shadow_pair.fbx"}) {
            fs::copy_file(source / "tests/fixtures" / name, fs::path(dir.path()) / "assets" / name);
        }
        dir.write("assets/textures/black_base.dds", solidDxt1(0x0000));
        dir.write("assets/textures/dungeon/floor.dds", solidDxt1((26 << 11) | (52 << 5) | 26));
        cwd.emplace(dir.path());

        texture = std::make_shared<Shader>("texture.vert", "texture.frag");
        cel = std::make_shared<Shader>("cel.vert", "cel.frag");
        ambient = std::make_shared<Shader>("ambient.vert", "ambient.frag");
        shadowVolumeShader = std::make_shared<ExtendedShader>(
            "shadow_volume.vert", "shadow_volume.geom", "shadow_volume.frag");
        shaders = {texture, cel};
        switches = GetParam() ? LightPassSwitches{} : LightPassSwitches::allOff();
        ASSERT_TRUE(world.initPhysics()) << world.errorMessage;
        frustum.enabled = true;
    }

    void TearDown() override {
        scene.clear();
        model.reset();
        shadowVolumeShader.reset();
        lightSet.shadowLights.clear();
        world.releasePhysics();
    }

    void load(const std::string& file) {
        scene.clear();
        model = std::make_unique<StaticModel>(file, glm::vec3(0.0f), shaders, world, frustum,
                                              ModelPlace{"assets/", "assets/textures/dungeon/"});
        scene.push_back(model.get());
    }

    // One frame as the game draws it, with the face culling the player chose (F); the light pass
    // only when asked.
    Frame render(const FixedCamera& camera, std::vector<PointLight> lights, bool lightPass,
                 bool faceCulling = true) {
        frustum = Frustum(camera);
        frustum.update(camera);
        lightSet.shadowLights = std::move(lights);

        glEnable(GL_DEPTH_TEST);
        if (faceCulling) {
            glEnable(GL_CULL_FACE);
        } else {
            glDisable(GL_CULL_FACE);
        }
        glDepthMask(GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

        const glm::mat4 viewProj = camera.getViewProjection();
        for (const auto& program : {texture, cel, ambient}) {
            program->use();
            program->setUniform("viewProjMatrix", viewProj);
            program->setUniform("camera_world", camera.getPosition());
        }
        setLightArrayUniforms({}, ambient);
        shadowVolumeShader->use();
        shadowVolumeShader->setUniform("viewProjMatrix", viewProj);

        glDepthFunc(GL_LEQUAL);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ZERO);
        glDrawBuffer(GL_BACK);
        for (Model* listed : scene) listed->drawWithShader(*ambient);

        Frame frame;
        if (lightPass) {
            drawLightPass(shaders, scene, camera, switches);
            frame.drawn = drawnLights;
            frame.culled = culledLights;
        }
        frame.pixels = gl.readPixels();
        return frame;
    }

    // Window pixel of a world point, or nothing when it is off screen or too near the border.
    static std::optional<glm::ivec2> pixelOf(const FixedCamera& camera, glm::vec3 p) {
        const glm::vec4 clip = camera.getViewProjection() * glm::vec4(p, 1.0f);
        if (clip.w <= 0.0f) return std::nullopt;
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        const glm::ivec2 px(int((ndc.x * 0.5f + 0.5f) * viewSize),
                            int((ndc.y * 0.5f + 0.5f) * viewSize));
        if (px.x < 3 || px.y < 3 || px.x >= viewSize - 3 || px.y >= viewSize - 3) {
            return std::nullopt;
        }
        return px;
    }

    struct Tally {
        int shadowed = 0;
        int lit = 0;
        int inTwoVolumes = 0;  // shadowed by two casters at once
    };

    // Every visible floor point of a grid must get no light from `light` where `casters` shadow
    // it and clearly some where they do not. `blockers` hide floor points from the eye.
    Tally checkFloor(const FixedCamera& camera, const Frame& withLight, const Frame& ambientOnly,
                     glm::vec3 light, const std::vector<Box>& casters,
                     const std::vector<Box>& blockers, float extent = 11.0f) {
        Tally tally;
        for (float x = -extent; x <= extent; x += 0.25f) {
            for (float z = -extent; z <= extent; z += 0.25f) {
                const glm::vec3 p(x, 0.0f, z);
                const auto px = pixelOf(camera, p);
                if (!px || anyHit(camera.getPosition(), p, blockers, 0.3f)) continue;
                if (glm::distance(p, light) > 12.0f) continue;  // keep the light clearly visible
                const int gain = gainAt(withLight, ambientOnly, px->x, px->y);
                int blocking = 0;
                for (const Box& box : casters) {
                    if (segmentHitsBox(p, light, box.grown(-shadowMargin))) ++blocking;
                }
                if (blocking > 0) {
                    ++tally.shadowed;
                    if (blocking > 1) ++tally.inTwoVolumes;
                    EXPECT_LE(gain, 2) << "shadowed floor point (" << x << ", " << z
                                       << ") received light at pixel " << px->x << "," << px->y;
                } else if (!anyHit(p, light, casters, shadowMargin)) {
                    ++tally.lit;
                    EXPECT_GE(gain, 8) << "unshadowed floor point (" << x << ", " << z
                                       << ") got no light at pixel " << px->x << "," << px->y;
                }
            }
        }
        return tally;
    }

    static test::GlContext* context;
    test::GlContext& gl = *context;
    test::TempDir dir;
    std::optional<test::ScopedCwd> cwd;
    std::shared_ptr<Shader> texture, cel, ambient;
    std::vector<std::shared_ptr<Shader>> shaders;
    PhysicsWorld world;
    std::unique_ptr<StaticModel> model;
    ModelList scene;
    LightPassSwitches switches;
};

test::GlContext* LightPassTest::context = nullptr;

INSTANTIATE_TEST_SUITE_P(Switches, LightPassTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "AllOn" : "AllOff";
                         });

const Box caster{{-1.0f, 2.0f, -1.0f}, {1.0f, 4.0f, 1.0f}};  // the box of shadow_box.fbx
const glm::vec3 overhead(0.0f, 6.0f, 0.0f);

TEST_P(LightPassTest, BoxShadowsTheFloorWhereItBlocksTheLightAndOnlyThere) {
    load("shadow_box.fbx");
    ASSERT_EQ(scene[0]->meshes.size(), 2u);

    struct Case {
        const char* view;  // the fault each view catches
        FixedCamera camera;
    };
    const Case cases[] = {
        {"eye outside every volume, looking down at the floor and box",
         FixedCamera({0.0f, 12.0f, 14.0f}, {0.0f, 0.0f, 0.0f})},
        {"eye inside the box's volume (under it): depth-fail counting must still be right",
         FixedCamera({0.0f, 1.2f, 0.4f}, {2.5f, 0.0f, 1.0f})},
        {"eye behind the box on the other side of the light",
         FixedCamera({-9.0f, 7.0f, -9.0f}, {2.0f, 0.0f, 2.0f})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        const Frame ambientOnly = render(c.camera, {shadowLight(overhead)}, false);
        const Frame lit = render(c.camera, {shadowLight(overhead)}, true);
        EXPECT_EQ(lit.drawn, 1);
        EXPECT_EQ(lit.culled, 0);
        const Tally tally = checkFloor(c.camera, lit, ambientOnly, overhead, {caster}, {caster});
        EXPECT_GT(tally.shadowed, 5);
        EXPECT_GT(tally.lit, 5);
        // The caster's own top faces the light: its volume must not swallow it.
        if (c.camera.getPosition().y > caster.max.y) {
            const auto top = pixelOf(c.camera, {0.3f, caster.max.y, 0.3f});
            ASSERT_TRUE(top);
            EXPECT_GE(gainAt(lit, ambientOnly, top->x, top->y), 8) << "the caster's top is dark";
        }
    }
    EXPECT_TRUE(gl.debugMessages.empty()) << gl.debugMessages.front();
}

TEST_P(LightPassTest, FloorInsideTheVolumesOfTwoCastersStaysDark) {
    // Two boxes one above the other: where both shadows fall the stencil counts 2, not 0.
    load("shadow_pair.fbx");
    const Box low{{-0.8f, 1.2f, -0.8f}, {0.8f, 2.8f, 0.8f}};
    const Box high{{0.3f, 3.4f, -0.2f}, {1.5f, 4.6f, 1.0f}};
    const glm::vec3 light(1.0f, 7.0f, 0.4f);
    const FixedCamera camera({6.0f, 2.5f, 6.0f}, {0.0f, 0.0f, 0.0f});

    const Frame ambientOnly = render(camera, {shadowLight(light)}, false);
    const Frame lit = render(camera, {shadowLight(light)}, true);
    const Tally tally = checkFloor(camera, lit, ambientOnly, light, {low, high}, {low, high});
    EXPECT_GT(tally.inTwoVolumes, 10);
    EXPECT_GT(tally.lit, 5);
}

TEST_P(LightPassTest, MeshOutOfALightsRangeGetsNoLightAndCastsNoVolume) {
    load("shadow_box.fbx");
    const FixedCamera camera({0.0f, 12.0f, 14.0f}, {0.0f, 0.0f, 0.0f});
    // A light sphere of radius 1 at (0, 6, 0): the box (centre 3 below, bounds radius 1.73) is
    // out of range by 0.27; the floor slab (bounds radius 17) is in range.
    PointLight small = shadowLight(overhead);
    small.radius = 1.0f;

    const Frame ambientOnly = render(camera, {small}, false);
    const Frame lit = render(camera, {small}, true);
    EXPECT_EQ(lit.drawn, 1);
    const Tally tally = checkFloor(camera, lit, ambientOnly, overhead, {}, {caster});
    EXPECT_EQ(tally.shadowed, 0);
    EXPECT_GT(tally.lit, 100) << "the out-of-range box must not shadow the floor";
    const auto top = pixelOf(camera, {0.3f, caster.max.y, 0.3f});
    ASSERT_TRUE(top);
    EXPECT_LE(gainAt(lit, ambientOnly, top->x, top->y), 0) << "the out-of-range box was lit";
}

TEST_P(LightPassTest, CasterOutsideTheViewStillShadowsTheVisibleFloor) {
    load("shadow_box.fbx");
    // Hanging just below the box and looking straight down: the box is above the eye.
    const FixedCamera camera({3.0f, 1.8f, 0.0f}, {3.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f});
    frustum = Frustum(camera);
    frustum.update(camera);
    ASSERT_FALSE(frustum.isBoxVisible(caster.min, caster.max));

    const Frame ambientOnly = render(camera, {shadowLight(overhead)}, false);
    const Frame lit = render(camera, {shadowLight(overhead)}, true);
    const Tally tally = checkFloor(camera, lit, ambientOnly, overhead, {caster}, {});
    EXPECT_GT(tally.shadowed, 5);
    EXPECT_GT(tally.lit, 5);
}

TEST_P(LightPassTest, TwoLightsAddAndEachIsShadowedOnItsOwn) {
    load("shadow_box.fbx");
    const FixedCamera camera({0.0f, 12.0f, 14.0f}, {0.0f, 0.0f, 0.0f});
    const glm::vec3 left(-3.0f, 6.0f, 0.0f), right(3.0f, 6.0f, 0.0f);
    const PointLight dim = shadowLight(left, glm::vec3(0.5f)),
                     dimRight = shadowLight(right, glm::vec3(0.5f));

    const Frame ambientOnly = render(camera, {}, false);
    const Frame onlyLeft = render(camera, {dim}, true);
    const Frame onlyRight = render(camera, {dimRight}, true);
    const Frame both = render(camera, {dim, dimRight}, true);
    EXPECT_EQ(both.drawn, 2);

    int leftShadowLitByRight = 0, compared = 0;
    for (float x = -8.0f; x <= 8.0f; x += 0.5f) {
        for (float z = -8.0f; z <= 8.0f; z += 0.5f) {
            const glm::vec3 p(x, 0.0f, z);
            const auto px = pixelOf(camera, p);
            if (!px || anyHit(camera.getPosition(), p, {caster}, 0.3f)) continue;
            const int a = gainAt(onlyLeft, ambientOnly, px->x, px->y);
            const int b = gainAt(onlyRight, ambientOnly, px->x, px->y);
            const int ab = gainAt(both, ambientOnly, px->x, px->y);
            const test::Rgba top = both.pixels[size_t(px->y) * viewSize + px->x];
            if (std::max({top.r, top.g, top.b}) >= 250) continue;  // saturated: no sum to see
            ++compared;
            EXPECT_NEAR(ab, a + b, 3) << "at (" << x << ", " << z << ")";
            if (anyHit(p, left, {caster}, -shadowMargin) &&
                !anyHit(p, right, {caster}, shadowMargin)) {
                ++leftShadowLitByRight;
                EXPECT_LE(a, 2);
                EXPECT_GE(ab, 4) << "the stencil of the first light leaked into the second";
            }
        }
    }
    EXPECT_GT(compared, 100);
    EXPECT_GT(leftShadowLitByRight, 3);
}

TEST_P(LightPassTest, LightOutsideTheViewIsCountedCulledAndAddsNothing) {
    load("shadow_box.fbx");
    const FixedCamera camera({0.0f, 12.0f, 14.0f}, {0.0f, 0.0f, 0.0f});
    // Far behind the eye: its sphere is wholly behind the near plane, though it would reach the
    // floor's bounding box.
    const PointLight behind = shadowLight({0.0f, 6.0f, 45.0f}, glm::vec3(3.0f));

    const Frame ambientOnly = render(camera, {}, false);
    const Frame culledOnly = render(camera, {behind}, true);
    EXPECT_EQ(culledOnly.drawn, 0);
    EXPECT_EQ(culledOnly.culled, 1);
    EXPECT_TRUE(0 == std::memcmp(culledOnly.pixels.data(), ambientOnly.pixels.data(),
                                 culledOnly.pixels.size() * sizeof(test::Rgba)))
        << "a culled light changed the picture";

    const Frame visibleOnly = render(camera, {shadowLight(overhead)}, true);
    const Frame mixed = render(camera, {behind, shadowLight(overhead), behind}, true);
    EXPECT_EQ(mixed.drawn, 1);
    EXPECT_EQ(mixed.culled, 2);
    EXPECT_TRUE(0 == std::memcmp(mixed.pixels.data(), visibleOnly.pixels.data(),
                                 mixed.pixels.size() * sizeof(test::Rgba)));
}

TEST_P(LightPassTest, PlaneNamedMeshIsLitButCastsNoShadow) {
    load("shadow_plane.fbx");
    ASSERT_EQ(scene[0]->meshes.size(), 3u);
    const Box shelf{{-5.0f, 2.8f, -1.0f}, {-3.0f, 3.2f, 1.0f}};
    const Box shelfPlane{{3.0f, 2.8f, -1.0f}, {5.0f, 3.2f, 1.0f}};
    const glm::vec3 light(0.0f, 7.0f, 0.0f);
    const FixedCamera camera({0.0f, 14.0f, 12.0f}, {0.0f, 0.0f, 0.0f});

    const Frame ambientOnly = render(camera, {shadowLight(light)}, false);
    const Frame lit = render(camera, {shadowLight(light)}, true);
    // Only "Shelf" counts as a caster; floor points behind "ShelfPlane" must be lit.
    const Tally tally = checkFloor(camera, lit, ambientOnly, light, {shelf}, {shelf, shelfPlane});
    EXPECT_GT(tally.shadowed, 5);
    int behindShelfPlane = 0;
    for (float x = 5.0f; x <= 9.0f; x += 0.5f) {
        const glm::vec3 p(x, 0.0f, 0.0f);
        if (anyHit(p, light, {shelfPlane}, -shadowMargin) && pixelOf(camera, p)) ++behindShelfPlane;
    }
    EXPECT_GT(behindShelfPlane, 3) << "the view must show where ShelfPlane would throw a shadow";

    // The shelf's own top is lit too.
    const auto top = pixelOf(camera, {4.0f, 3.2f, 0.0f});
    ASSERT_TRUE(top);
    EXPECT_GE(gainAt(lit, ambientOnly, top->x, top->y), 8);
}

// Catches a light pass that turns face culling back on for the lit meshes while the player has
// turned it off: the ambient pass shows a surface from behind, the light must reach it too. The
// eye stands inside the floor slab, so everything it sees is the inside of the slab.
TEST_P(LightPassTest, WithFaceCullingOffTheBackFacesTheAmbientPassShowsAreLit) {
    load("shadow_box.fbx");
    const FixedCamera camera({6.0f, -0.5f, 6.0f}, {6.0f, 3.0f, 4.0f});
    struct Case {
        bool faceCulling;
        int litPixels;  // at least (or, culling on, at most) this many pixels gain light
    };
    const Case cases[] = {{false, viewSize * viewSize / 4}, {true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faceCulling ? "culling on" : "culling off");
        const Frame ambientOnly = render(camera, {shadowLight(overhead)}, false, c.faceCulling);
        const Frame lit = render(camera, {shadowLight(overhead)}, true, c.faceCulling);
        EXPECT_EQ(lit.drawn, 1);
        int litPixels = 0;
        for (int y = 0; y < viewSize; ++y) {
            for (int x = 0; x < viewSize; ++x) litPixels += gainAt(lit, ambientOnly, x, y) >= 8;
        }
        if (c.faceCulling) {
            EXPECT_EQ(litPixels, 0) << "culled faces were lit";
        } else {
            EXPECT_GE(litPixels, c.litPixels) << "the slab's top seen from below got no light";
        }
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE) == GL_TRUE, c.faceCulling)
            << "the light pass changed the player's face culling";
    }
    EXPECT_TRUE(gl.debugMessages.empty()) << gl.debugMessages.front();
}

struct GlState {
    GLboolean stencilTest, depthMask, blend, cullFace, depthClamp;
    GLint blendEquation, blendSrc, blendDst, drawBuffer, depthFunc;
    GLint stencilFunc, stencilRef, stencilValueMask, stencilWriteMask;
    GLint stencilFail, stencilDepthFail, stencilPass;
    GLint backStencilFail, backStencilDepthFail, backStencilPass;
};

GlState readState() {
    GlState s{};
    s.stencilTest = glIsEnabled(GL_STENCIL_TEST);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthMask);
    s.blend = glIsEnabled(GL_BLEND);
    s.cullFace = glIsEnabled(GL_CULL_FACE);
    s.depthClamp = glIsEnabled(GL_DEPTH_CLAMP);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &s.blendEquation);
    glGetIntegerv(GL_BLEND_SRC_RGB, &s.blendSrc);
    glGetIntegerv(GL_BLEND_DST_RGB, &s.blendDst);
    glGetIntegerv(GL_DRAW_BUFFER, &s.drawBuffer);
    glGetIntegerv(GL_DEPTH_FUNC, &s.depthFunc);
    glGetIntegerv(GL_STENCIL_FUNC, &s.stencilFunc);
    glGetIntegerv(GL_STENCIL_REF, &s.stencilRef);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &s.stencilValueMask);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &s.stencilWriteMask);
    glGetIntegerv(GL_STENCIL_FAIL, &s.stencilFail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &s.stencilDepthFail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &s.stencilPass);
    glGetIntegerv(GL_STENCIL_BACK_FAIL, &s.backStencilFail);
    glGetIntegerv(GL_STENCIL_BACK_PASS_DEPTH_FAIL, &s.backStencilDepthFail);
    glGetIntegerv(GL_STENCIL_BACK_PASS_DEPTH_PASS, &s.backStencilPass);
    return s;
}

TEST_P(LightPassTest, LeavesTheDocumentedStateWithAndWithoutADrawnLight) {
    load("shadow_box.fbx");
    const FixedCamera camera({0.0f, 12.0f, 14.0f}, {0.0f, 0.0f, 0.0f});
    const PointLight behind = shadowLight({0.0f, 6.0f, 45.0f});

    // State a previous pass could have left, and the face culling the player chose.
    auto disturb = [](bool faceCulling) {
        if (faceCulling) {
            glEnable(GL_CULL_FACE);
        } else {
            glDisable(GL_CULL_FACE);
        }
        glEnable(GL_DEPTH_CLAMP);
        glDepthFunc(GL_GREATER);
        glStencilFunc(GL_NOTEQUAL, 3, 0x0F);
        glStencilOp(GL_REPLACE, GL_INVERT, GL_INCR);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBlendEquation(GL_FUNC_SUBTRACT);
        glEnable(GL_BLEND);
        glEnable(GL_STENCIL_TEST);
        glDepthMask(GL_FALSE);
    };

    struct Case {
        const char* what;
        std::vector<PointLight> lights;
        bool drawn;
        bool faceCulling;  // the player's choice (F), which the pass must leave as it was
    };
    const Case cases[] = {
        {"one light drawn, culling off", {behind, shadowLight(overhead)}, true, false},
        {"one light drawn, culling on", {behind, shadowLight(overhead)}, true, true},
        {"no light drawn, culling off", {behind}, false, false},
        {"no light drawn, culling on", {behind}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        render(camera, {}, false);
        frustum.update(camera);
        lightSet.shadowLights = c.lights;
        disturb(c.faceCulling);
        drawLightPass(shaders, scene, camera, switches);
        const GlState s = readState();
        EXPECT_EQ(bool(s.cullFace), c.faceCulling) << "the player's face culling changed";

        EXPECT_FALSE(s.stencilTest);
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "the light's rectangle must not stay on";
        EXPECT_TRUE(s.depthMask);
        EXPECT_FALSE(s.blend);
        EXPECT_EQ(s.blendEquation, GL_FUNC_ADD);
        EXPECT_EQ(s.blendSrc, GL_ONE);
        EXPECT_EQ(s.blendDst, GL_ONE);
        if (c.drawn) {
            EXPECT_FALSE(s.depthClamp);
            EXPECT_EQ(s.drawBuffer, GL_BACK);
            EXPECT_EQ(s.depthFunc, GL_LEQUAL);
            EXPECT_EQ(s.stencilFunc, GL_EQUAL);
            EXPECT_EQ(s.stencilRef, 0);
            EXPECT_EQ(s.stencilValueMask & 0xFF, 0xFF);
            EXPECT_EQ(s.stencilWriteMask & 0xFF, 0xFF);
            for (GLint op : {s.stencilFail, s.stencilDepthFail, s.stencilPass, s.backStencilFail,
                             s.backStencilDepthFail, s.backStencilPass}) {
                EXPECT_EQ(op, GL_KEEP);
            }
        } else {
            EXPECT_TRUE(s.depthClamp);
            EXPECT_EQ(s.depthFunc, GL_GREATER);
            EXPECT_EQ(s.stencilFunc, GL_NOTEQUAL);
            EXPECT_EQ(s.stencilRef, 3);
            EXPECT_EQ(s.stencilFail, GL_REPLACE);
            EXPECT_EQ(s.stencilDepthFail, GL_INVERT);
        }
    }
    EXPECT_TRUE(gl.debugMessages.empty()) << gl.debugMessages.front();
}

}  // namespace
