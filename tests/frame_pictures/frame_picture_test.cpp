// The frame's optimisations leave the picture as it is: the shipped game, started in this
// process on a real OpenGL context (Mesa under Xvfb, 800 x 800, 4x multisampling), draws the same
// view with every switch off (the reference) and with every switch on, and the two pictures are
// compared pixel by pixel after resolving the multisampled image.
//
// Tolerances: at least 99.9% of the pixels within 2 levels in every channel and none more than 16
// apart. Skipping work that adds nothing changes no pixel, and the plain textures hold the very
// texels the driver decodes from the compressed ones; what may still move a pixel by a level is
// the rounding of a shorter glow sum or of the rasteriser's own texture decoding. A lost or extra
// light, a stale stencil or a rectangle too small moves thousands of pixels by far more than 16.
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/files/settings.h"
#include "app/game.h"
#include "app/game_process.h"
#include "app/render/frame_passes.h"
#include "app/render/game_level.h"
#include "app/render/game_scene.h"
#include "framework/framework.h"
#include "lighting/frustum.h"
#include "lighting/point_light.h"
#include "physics/look_at_camera.h"
#include "physics/physics_world.h"
#include "shadows/light_pass.h"
#include "support/gl_context.h"
#include "support/pictures.h"

namespace {

constexpr int viewSize = 800;

using test::compare;
using test::Comparison;

// Whether the segment a -> b hits any collision geometry of the level.
bool blocked(const glm::vec3& a, const glm::vec3& b) {
    const btVector3 from(a.x, a.y, a.z), to(b.x, b.y, b.z);
    btCollisionWorld::ClosestRayResultCallback hit(from, to);
    physicsWorld.collisionWorld->rayTest(from, to, hit);
    return hit.hasHit();
}

class FramePicture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { started = test::startGameOnContext(context, viewSize); }
    static void TearDownTestSuite() { test::shutDownGameOnContext(context, started); }

    void SetUp() override { ASSERT_TRUE(context && context->ok() && started); }

    struct Picture {
        std::vector<test::Rgba> pixels;
        int drawnLights = 0;
        int culledLights = 0;
        int portalCulledLights = 0;
    };

    Picture draw(const LookAtCamera& camera, const RenderSwitches& switches) {
        (*gameOf(context->window).scene->passes).switches = switches;
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        frustum.update(camera);
        gameOf(context->window).scene->draw(camera);
        return {context->readPixels(), drawnLights, culledLights, portalCulledLights};
    }

    // The same view through the game's scene target at full size with 4x multisampling, read
    // back (resolved) from the target itself: the window of this test is multisampled, and a
    // blit cannot draw into a multisampled framebuffer.
    std::vector<test::Rgba> drawThroughTarget(const LookAtCamera& camera) {
        (*gameOf(context->window).scene->passes).switches = RenderSwitches::allOn();
        gameOf(context->window).scene->beginTarget({1.0f, 4});
        frustum.update(camera);
        gameOf(context->window).scene->draw(camera);
        std::vector<test::Rgba> pixels = context->readPixels();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, viewSize, viewSize);
        return pixels;
    }

    // Draws the view both ways, compares, and checks that both count the same lights: those the
    // portals leave out are counted apart from the drawn ones.
    Comparison offAgainstOn(const LookAtCamera& camera) {
        const Picture off = draw(camera, RenderSwitches::allOff());
        const Picture on = draw(camera, RenderSwitches::allOn());
        EXPECT_EQ(off.portalCulledLights, 0);
        EXPECT_EQ(on.drawnLights + on.portalCulledLights, off.drawnLights)
            << "a light the switches skip still counts";
        EXPECT_EQ(on.culledLights, off.culledLights);
        const Comparison c = compare(off.pixels, on.pixels);
        EXPECT_GE(c.within2, 0.999) << "largest difference " << c.largest;
        EXPECT_EQ(c.over16, 0) << "largest difference " << c.largest;
        return c;
    }

    // The views of the level played: the frame harness's route.
    static const std::vector<LevelView>& route() {
        return gameOf(context->window).scene->level->description().views;
    }

    static test::GlContext* context;
    static bool started;
};

test::GlContext* FramePicture::context = nullptr;
bool FramePicture::started = false;

TEST_F(FramePicture, RouteWaypointsAreTheSameWithEverySwitchOffAndOn) {
    for (size_t k = 0; k < route().size(); ++k) {
        SCOPED_TRACE("waypoint " + std::to_string(k));
        const LookAtCamera camera(route()[k].eye, route()[k].target);
        offAgainstOn(camera);
    }
}

// Each switch on its own, the others off: no switch leans on another to keep the picture (the
// spawn hall, where most casters and lights are, the climb, where the eye is near torches, and
// the key ledge, where a caster's silhouette meets its own dark side in view).
TEST_F(FramePicture, EachSwitchAloneKeepsThePicture) {
    for (const size_t k : {size_t(0), size_t(2), size_t(3)}) {
        const LookAtCamera camera(route()[k].eye, route()[k].target);
        const Picture off = draw(camera, RenderSwitches::allOff());
        for (const RenderSwitches::Entry& entry : RenderSwitches::entries()) {
            SCOPED_TRACE("waypoint " + std::to_string(k) + ", " + entry.name);
            RenderSwitches alone = RenderSwitches::allOff();
            entry.of(alone) = true;
            const Comparison c = compare(off.pixels, draw(camera, alone).pixels);
            EXPECT_GE(c.within2, 0.999) << "largest difference " << c.largest;
            EXPECT_EQ(c.over16, 0) << "largest difference " << c.largest;
        }
    }
}

// The ambient pass drawn nearest first lets the depth test turn hidden fragments away: counted
// with a samples-passed query around that pass alone, it never passes more fragments than the
// models' own order at any waypoint, and fewer over the route. Catches: a sort the wrong way
// round (farthest first passes more than the file order), a sort by a key that does not follow
// the eye, or the switch not reaching the pass.
TEST_F(FramePicture, FrontToBackPassesFewerAmbientFragments) {
    GLuint query = 0;
    glGenQueries(1, &query);
    const auto ambientSamples = [&](const LookAtCamera& camera, bool frontToBack) {
        (*gameOf(context->window).scene->passes).switches = RenderSwitches::allOn();
        (*gameOf(context->window).scene->passes).switches.frontToBack = frontToBack;
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        frustum.update(camera);
        gameOf(context->window).scene->draw(camera, [&](FramePasses::Pass pass) {
            if (pass == FramePasses::Pass::uniforms) glBeginQuery(GL_SAMPLES_PASSED, query);
            if (pass == FramePasses::Pass::ambient) glEndQuery(GL_SAMPLES_PASSED);
        });
        GLuint samples = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
        return double(samples);
    };
    double sorted = 0.0, listed = 0.0;
    for (size_t k = 0; k < route().size(); ++k) {
        SCOPED_TRACE("waypoint " + std::to_string(k));
        const LookAtCamera camera(route()[k].eye, route()[k].target);
        const double near = ambientSamples(camera, true);
        const double inOrder = ambientSamples(camera, false);
        EXPECT_LE(near, inOrder);
        sorted += near;
        listed += inOrder;
    }
    EXPECT_LT(sorted, 0.95 * listed);
    glDeleteQueries(1, &query);
    (*gameOf(context->window).scene->passes).switches = RenderSwitches::allOn();
}

// The scene target at full size with 4x multisampling draws what the window's own multisampled
// framebuffer did. Mesa draws into a window's framebuffer upside down and flips it when shown,
// so the samples along an antialiased edge fall at mirrored places and edge pixels may differ;
// everything else is the same. Tolerance: at least 99.5% of the pixels within 2 levels in every
// channel (measured: 99.74% at worst), at most 0.05% of them (320) more than 16 apart (measured:
// 141 at worst, all on polygon edges). A flipped, shifted or stretched picture, or a light
// lost, moves tens of thousands of pixels.
TEST_F(FramePicture, TheSceneTargetAtFullSizeDrawsWhatTheWindowDid) {
    for (size_t k = 0; k < route().size(); ++k) {
        SCOPED_TRACE("waypoint " + std::to_string(k));
        const LookAtCamera camera(route()[k].eye, route()[k].target);
        const Picture direct = draw(camera, RenderSwitches::allOn());
        const std::vector<test::Rgba> target = drawThroughTarget(camera);
        EXPECT_EQ(gameOf(context->window).scene->target.size(), glm::ivec2(viewSize));
        EXPECT_EQ(gameOf(context->window).scene->target.samples(), 4);
        const Comparison c = compare(direct.pixels, target);
        EXPECT_GE(c.within2, 0.995) << "largest difference " << c.largest;
        EXPECT_LE(c.over16, viewSize * viewSize / 2000) << "largest difference " << c.largest;
    }
}

// The eye behind a small caster as seen from a torch: inside that caster's shadow volume, where
// depth-fail counting must still give the right stencil and the scissor rectangle is the whole
// window (the eye is inside the light's sphere). Looks past the caster towards the light.
TEST_F(FramePicture, EyeInsideAShadowVolume) {
    bool found = false;
    for (const PointLight& light : lightSet.shadowLights) {
        for (const Model* model : gameOf(context->window).scene->level->sceneList) {
            for (const std::shared_ptr<Mesh>& mesh : model->meshes) {
                if (!mesh->castsShadow || mesh->boundsRadius > 3.0f) continue;
                const glm::vec3 centre = mesh->boundsCentre + glm::vec3(mesh->modelMatrix[3]);
                const float distance = glm::distance(centre, light.position);
                if (distance < 2.0f || distance > 10.0f) continue;
                const glm::vec3 away = glm::normalize(centre - light.position);
                const glm::vec3 eye = centre + away * (mesh->boundsRadius + 0.6f);
                // Solid between the eye and the caster's centre and between the light and it:
                // the caster stands between the eye and the light.
                if (!blocked(eye, centre) || !blocked(light.position, centre)) continue;
                if (blocked(eye, eye + glm::vec3(0.0f, -0.1f, 0.0f))) continue;
                found = true;
                SCOPED_TRACE("light at " + std::to_string(light.position.x) + ", " +
                             std::to_string(light.position.y) + ", " +
                             std::to_string(light.position.z));
                const glm::vec3 side = glm::normalize(glm::cross(away, glm::vec3(0, 1, 0)));
                const LookAtCamera camera(eye, centre + side * 2.0f + glm::vec3(0, -1.5f, 0));
                offAgainstOn(camera);
                break;
            }
            if (found) break;
        }
        if (found) break;
    }
    EXPECT_TRUE(found) << "no caster of the level stands between a torch and a free eye";
}

// A torch just behind a wall, looked at through the wall: its sphere is in view (it counts as
// drawn) while the light itself is hidden, and its scissor rectangle must still hold everything
// it lights on this side; nothing may change.
TEST_F(FramePicture, LightJustBehindAWall) {
    bool found = false;
    for (const PointLight& light : lightSet.shadowLights) {
        for (const glm::vec3 direction :
             {glm::vec3(1, 0, 0), glm::vec3(-1, 0, 0), glm::vec3(0, 0, 1), glm::vec3(0, 0, -1)}) {
            const glm::vec3 from = light.position;
            const glm::vec3 to = from + direction * 4.0f;
            const btVector3 a(from.x, from.y, from.z), b(to.x, to.y, to.z);
            btCollisionWorld::ClosestRayResultCallback hit(a, b);
            physicsWorld.collisionWorld->rayTest(a, b, hit);
            if (!hit.hasHit()) continue;
            const glm::vec3 wall(hit.m_hitPointWorld.x(), hit.m_hitPointWorld.y(),
                                 hit.m_hitPointWorld.z());
            const glm::vec3 eye = wall + direction * 6.0f;
            // A free eye on the far side: the wall is the only thing between it and the light.
            if (blocked(eye, wall + direction * 1.0f)) continue;
            found = true;
            SCOPED_TRACE("light at " + std::to_string(light.position.x) + ", " +
                         std::to_string(light.position.y) + ", " +
                         std::to_string(light.position.z));
            const LookAtCamera camera(eye, light.position);
            const Picture on = draw(camera, RenderSwitches::allOn());
            EXPECT_GE(on.drawnLights, 1) << "the hidden light is in view, so it counts as drawn";
            offAgainstOn(camera);
            break;
        }
        if (found) break;
    }
    EXPECT_TRUE(found) << "no torch of the level hangs within 4 units of a wall";
}

// Catches: a conversion that leaves the textures compressed (the picture test would then pass
// without testing it), loses mipmap levels or texels, or cannot restore the loaded blocks.
TEST_F(FramePicture, TexturesSwitchBetweenCompressedAndPlainKeepingEveryLevel) {
    const GLuint texture = gameOf(context->window)
                               .scene->level->sceneList.front()
                               ->textureCache.front()
                               .texture->get();
    const auto levels = [&] {
        struct Level {
            GLint compressed = 0, width = 0;
            std::vector<unsigned char> rgba, blocks;
        };
        std::vector<Level> result;
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        for (GLint level = 0;; ++level) {
            Level l;
            GLint height = 0, size = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &l.width);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
            if (l.width == 0) break;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_COMPRESSED, &l.compressed);
            l.rgba.resize(size_t(l.width) * size_t(height) * 4);
            glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, l.rgba.data());
            if (l.compressed) {
                glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_COMPRESSED_IMAGE_SIZE,
                                         &size);
                l.blocks.resize(size_t(size));
                glGetCompressedTexImage(GL_TEXTURE_2D, level, l.blocks.data());
            }
            result.push_back(std::move(l));
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        return result;
    };

    const LookAtCamera camera(route()[0].eye, route()[0].target);
    draw(camera, RenderSwitches::allOff());
    const auto loaded = levels();
    ASSERT_GT(loaded.size(), 1u) << "a mipmapped texture";
    ASSERT_TRUE(loaded[0].compressed) << "the level's textures load compressed";

    draw(camera, RenderSwitches::allOn());
    const auto plain = levels();
    ASSERT_EQ(plain.size(), loaded.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_FALSE(plain[i].compressed) << "level " << i;
        EXPECT_EQ(plain[i].width, loaded[i].width) << "level " << i;
        EXPECT_TRUE(plain[i].rgba == loaded[i].rgba) << "texels of level " << i;
    }

    draw(camera, RenderSwitches::allOff());
    const auto restored = levels();
    ASSERT_EQ(restored.size(), loaded.size());
    for (size_t i = 0; i < restored.size(); ++i) {
        EXPECT_TRUE(restored[i].compressed) << "level " << i;
        EXPECT_TRUE(restored[i].blocks == loaded[i].blocks) << "blocks of level " << i;
    }
}

}  // namespace
