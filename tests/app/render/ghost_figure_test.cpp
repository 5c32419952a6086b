// The ghost as drawn on a real context with the shipped program: translucent over the scene, the
// key only once the best run had it, out of view not drawn, and gone with G.
#include "app/render/ghost_figure.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "app/key_commands.h"
#include "app/play/game_state.h"
#include "lighting/frustum.h"
#include "physics/look_at_camera.h"
#include "support/gl_context.h"

namespace {

const glm::vec3 background{0.8f, 0.1f, 0.1f};
std::unique_ptr<GhostFigure> figure;
// The race the figure is drawn from.
GhostRace race;

// The race's best run: a ghost standing at the origin, facing -z, the key carried or not.
void raceAGhostAtTheOrigin(bool keyCarried) {
    GhostRun run;
    run.samples.assign(2, GhostSample{{0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, keyCarried});
    run.keyStep = 1;
    run.doorStep = 2;
    race.setBest(std::make_shared<const GhostRun>(run));
    race.startRun();
}

test::Rgba drawnAt(const test::GlContext& gl, const LookAtCamera& camera, int x, int y,
                   bool* drew = nullptr) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, gl.width, gl.height);
    glClearColor(background.r, background.g, background.b, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    frustum = Frustum(camera);
    frustum.update(camera);
    const bool drawn = drawGhost(figure.get(), race, camera, 1.0f);
    if (drew != nullptr) *drew = drawn;
    return gl.pixel(x, y);
}

int level(float v) {
    return int(v * 255.0f + 0.5f);
}

void expectNear(const test::Rgba& p, const glm::vec3& c, int tolerance) {
    EXPECT_NEAR(p.r, level(c.r), tolerance);
    EXPECT_NEAR(p.g, level(c.g), tolerance);
    EXPECT_NEAR(p.b, level(c.b), tolerance);
}

// Catches: an opaque ghost (the scene hidden behind it), an invisible one, a key drawn before the
// best run took it or missing after, a ghost drawn out of view, G not hiding it, a ghost that
// turns face culling back on while the player has it off.
TEST(GhostPicture, TranslucentOverTheSceneWithItsKeyAndGoneWithG) {
    test::GlContext gl(64, 64);
    ASSERT_TRUE(gl.ok());
    figure = std::make_unique<GhostFigure>();
    gameState.showGhost = true;
    // At the waist, 1.5 behind the ghost: the torso fills the middle columns; the key in the
    // right hand points away, its far end showing between the hand and the hips.
    const LookAtCamera camera({0.0f, -1.8f, 1.5f}, {0.0f, -1.8f, 0.0f});
    const glm::vec4 keyEnd = camera.getViewProjection() * glm::vec4(0.64f, -2.37f, -0.5f, 1.0f);
    const int keyX = int((keyEnd.x / keyEnd.w * 0.5f + 0.5f) * 64.0f);
    const int keyY = int((keyEnd.y / keyEnd.w * 0.5f + 0.5f) * 64.0f);

    raceAGhostAtTheOrigin(false);
    bool drew = false;
    // Facing the camera the torso's normal is about level: shade 0.8 of the pale blue, at 0.45.
    const glm::vec3 body = glm::vec3(0.55f, 0.75f, 1.0f) * 0.8f;
    const float a = GhostFigure::opacity;
    expectNear(drawnAt(gl, camera, 32, 32, &drew), body * a + background * (1.0f - a), 10);
    EXPECT_TRUE(drew);
    expectNear(drawnAt(gl, camera, 2, 32), background, 2);
    expectNear(drawnAt(gl, camera, keyX, keyY), background, 2);

    raceAGhostAtTheOrigin(true);
    const test::Rgba key = drawnAt(gl, camera, keyX, keyY);
    EXPECT_GT(key.g, level(background.g) + 40) << "no golden key";
    EXPECT_GT(key.g, key.b + 20);

    const LookAtCamera away({0.0f, -1.8f, 5.0f}, {0.0f, -1.8f, 10.0f});
    drawnAt(gl, away, 32, 32, &drew);
    EXPECT_FALSE(drew) << "drawn behind the camera";

    keyCallback(nullptr, GLFW_KEY_G, 0, GLFW_RELEASE, 0);
    EXPECT_FALSE(gameState.showGhost);
    expectNear(drawnAt(gl, camera, 32, 32, &drew), background, 2);
    EXPECT_FALSE(drew);
    keyCallback(nullptr, GLFW_KEY_G, 0, GLFW_RELEASE, 0);
    EXPECT_TRUE(gameState.showGhost);
    EXPECT_NE(drawnAt(gl, camera, 32, 32).g, level(background.g));

    // The figure culls its own back faces (they would double its opacity) and leaves face
    // culling as the player chose it (F).
    for (const bool faceCulling : {false, true}) {
        SCOPED_TRACE(faceCulling ? "culling on" : "culling off");
        if (faceCulling) {
            glEnable(GL_CULL_FACE);
        } else {
            glDisable(GL_CULL_FACE);
        }
        drawnAt(gl, camera, 32, 32, &drew);
        EXPECT_TRUE(drew);
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE) == GL_TRUE, faceCulling);
    }

    figure.reset();
    race = GhostRace();
    EXPECT_TRUE(gl.debugMessages.empty()) << gl.debugMessages.front();
}

// The figure seen whole from the front, window row by row: the runs of drawn pixels in a row.
std::vector<std::pair<int, int>> runsOfRow(const std::vector<test::Rgba>& pixels, int width,
                                           int row) {
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < width; ++x) {
        const test::Rgba& p = pixels[size_t(row) * size_t(width) + size_t(x)];
        const bool drawn = p.b > level(background.b) + 40;
        if (!drawn) continue;
        if (!runs.empty() && runs.back().second == x) {
            runs.back().second = x + 1;
        } else {
            runs.emplace_back(x, x + 1);
        }
    }
    return runs;
}

// Catches the ghost drawn as a pole (a capsule as wide at the head as at the shoulders, with no
// legs apart): from the front, a head, a narrower neck under it, shoulders far wider than the
// head, and below the hips two legs with the scene between them.
TEST(GhostPicture, AFigureWithAHeadShouldersAndTwoLegs) {
    const int w = 96, h = 192;
    test::GlContext gl(w, h, 0);
    ASSERT_TRUE(gl.ok());
    figure = std::make_unique<GhostFigure>();
    gameState.showGhost = true;
    raceAGhostAtTheOrigin(false);
    // The whole figure, eye 0 to feet -4.7, in the window: 6 in front of its middle.
    LookAtCamera camera({0.0f, -2.25f, 9.0f}, {0.0f, -2.25f, 0.0f});
    camera.aspect = float(w) / float(h);
    camera.projection =
        cameraProjection(camera.fov, camera.aspect, camera.nearPlane, camera.farPlane);
    drawnAt(gl, camera, 0, 0);
    const std::vector<test::Rgba> pixels = gl.readPixels();
    // The window row of a height on the figure.
    const auto rowAt = [&](float y) {
        const glm::vec4 clip = camera.getViewProjection() * glm::vec4(0.0f, y, 0.0f, 1.0f);
        return int((clip.y / clip.w * 0.5f + 0.5f) * float(h));
    };
    const auto widthAt = [&](float y) {
        int drawn = 0;
        for (const auto& [from, to] : runsOfRow(pixels, w, rowAt(y))) drawn += to - from;
        return drawn;
    };
    const int head = widthAt(0.0f), neck = widthAt(-0.4f), shoulders = widthAt(-0.8f);
    EXPECT_GT(head, 6);
    EXPECT_LT(neck, head) << "a neck under the head";
    EXPECT_GT(shoulders, 2 * head) << "shoulders far wider than the head";
    EXPECT_EQ(runsOfRow(pixels, w, rowAt(-1.6f)).size(), 3u) << "arms apart from the body";
    EXPECT_EQ(runsOfRow(pixels, w, rowAt(-3.5f)).size(), 2u) << "two legs";
    EXPECT_EQ(widthAt(0.5f), 0) << "nothing above the head";
    EXPECT_GT(widthAt(-4.6f), 0) << "feet where the capsule ends";
    EXPECT_EQ(widthAt(-4.85f), 0);
    figure.reset();
    race = GhostRace();
    EXPECT_TRUE(gl.debugMessages.empty()) << gl.debugMessages.front();
}

}  // namespace
