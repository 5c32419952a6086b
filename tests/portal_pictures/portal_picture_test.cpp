// The portal culling leaves the picture as it is: the shipped game, started in this process on a
// real OpenGL context (Mesa under Xvfb, 4x multisampling), is handed the culling data of the
// shipped level as loadLevel reads it, and draws each view with every switch on, once with the
// portal culling off and once with it on; the two pictures are compared pixel by pixel.
//
// Tolerances as for the frame's other switches (tests/frame_pictures): at least 99.9% of the
// pixels within 2 levels in every channel and none more than 16 apart. A light, a mesh or a
// shadow the portals dropped wrongly, or a rectangle too small, moves thousands of pixels by far
// more. The views: the level's own (the frame harness's route), eyes in each portal and half a
// unit to either side of it looking through it both ways and along it, and an eye looking away
// from a portal at a floor that a caster beyond the portal shadows, with the caster's area out of
// sight.
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/files/settings.h"
#include "app/game.h"
#include "app/game_process.h"
#include "app/render/frame_passes.h"
#include "app/render/game_scene.h"
#include "app/render/portal_culling.h"
#include "framework/framework.h"
#include "level/level.h"
#include "lighting/frustum.h"
#include "lighting/point_light.h"
#include "physics/look_at_camera.h"
#include "physics/physics_world.h"
#include "shadows/light_pass.h"
#include "support/gl_context.h"
#include "support/pictures.h"

namespace {

constexpr int viewSize = 400;

using test::compare;
using test::Comparison;

// The first thing of the level's collision on the segment a -> b.
std::optional<glm::vec3> firstHit(const glm::vec3& a, const glm::vec3& b) {
    const btVector3 from(a.x, a.y, a.z), to(b.x, b.y, b.z);
    btCollisionWorld::ClosestRayResultCallback hit(from, to);
    physicsWorld.collisionWorld->rayTest(from, to, hit);
    if (!hit.hasHit()) return std::nullopt;
    return glm::vec3(hit.m_hitPointWorld.x(), hit.m_hitPointWorld.y(), hit.m_hitPointWorld.z());
}

std::string shown(const glm::vec3& p) {
    std::ostringstream text;
    text << p.x << " " << p.y << " " << p.z;
    return text.str();
}

class PortalPicture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        started = test::startGameOnContext(context, viewSize);
        std::ostringstream log;
        level = loadLevel("assets/scenes/dungeon/level.ini", log);
        if (!level) std::cerr << log.str();
        if (started && level) {
            world = new PortalWorld(level->description, level->areas);
            (*gameOf(context->window).scene->passes).setPortalWorld(world);
        }
    }
    static void TearDownTestSuite() {
        if (context != nullptr && gameIn(context->window) != nullptr) {
            gameOf(context->window).scene->passes->setPortalWorld(nullptr);
        }
        test::shutDownGameOnContext(context, started);
        delete world;
        world = nullptr;
    }

    void SetUp() override { ASSERT_TRUE(context && context->ok() && started && world); }

    struct Picture {
        std::vector<test::Rgba> pixels;
        int drawnLights = 0, culledLights = 0, portalLights = 0;
        PortalCounters portals;
    };

    Picture draw(const LookAtCamera& camera, bool portalCulling) {
        (*gameOf(context->window).scene->passes).switches = RenderSwitches::allOn();
        (*gameOf(context->window).scene->passes).switches.portalCulling = portalCulling;
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        frustum.update(camera);
        gameOf(context->window).scene->draw(camera);
        return {context->readPixels(), drawnLights, culledLights, portalCulledLights,
                gameOf(context->window).scene->passes->portalCounters};
    }

    // Both ways; the culling ran, the lights add up, the pictures agree. Returns the picture
    // with the culling.
    Picture offAgainstOn(const LookAtCamera& camera) {
        const Picture off = draw(camera, false);
        const Picture on = draw(camera, true);
        EXPECT_FALSE(off.portals.active);
        EXPECT_TRUE(on.portals.active) << "the eye stands in an area: the culling runs";
        EXPECT_EQ(off.portalLights, 0);
        EXPECT_EQ(on.drawnLights + on.portalLights, off.drawnLights);
        EXPECT_EQ(on.culledLights, off.culledLights);
        const auto lit = std::count_if(off.pixels.begin(), off.pixels.end(), [](test::Rgba p) {
            return std::max({p.r, p.g, p.b}) > 24;
        });
        EXPECT_GT(lit, viewSize * viewSize / 50) << "the view shows the level";
        const Comparison c = compare(off.pixels, on.pixels);
        EXPECT_GE(c.within2, 0.999) << "largest difference " << c.largest;
        EXPECT_EQ(c.over16, 0) << "largest difference " << c.largest;
        return on;
    }

    const LevelDescription& description() const { return level->description; }

    static test::GlContext* context;
    static bool started;
    static std::optional<Level> level;
    static PortalWorld* world;
};

test::GlContext* PortalPicture::context = nullptr;
bool PortalPicture::started = false;
std::optional<Level> PortalPicture::level;
PortalWorld* PortalPicture::world = nullptr;

// Catches a light, mesh or caster dropped that shows in view, a rectangle cut too small, and a
// culling that never culls (then it would test nothing).
TEST_F(PortalPicture, TheLevelsViewsAreTheSameWithTheCullingOffAndOn) {
    int lightsCulled = 0, meshesCulled = 0;
    for (size_t k = 0; k < description().views.size(); ++k) {
        SCOPED_TRACE("view " + std::to_string(k + 1));
        const LevelView& view = description().views[k];
        const Picture on = offAgainstOn(LookAtCamera(view.eye, view.target));
        lightsCulled += on.portalLights;
        meshesCulled += on.portals.culledMeshes;
        EXPECT_LT(on.portals.areasSeen, on.portals.areas) << "no view of the vault sees it all";
    }
    EXPECT_GT(lightsCulled, 0);
    EXPECT_GT(meshesCulled, 0);
}

// The eye in each portal's plane and half a unit to either side, looking through it both ways and
// along it: where the portal crosses the near plane and the rectangles cannot be trusted.
TEST_F(PortalPicture, EyesInAndBesidePortals) {
    for (const LevelPortal& portal : description().portals) {
        const LevelBox& r = portal.rectangle;
        glm::vec3 eye = 0.5f * (r.min + r.max);
        if (portal.axis != 1) eye.y = std::min(r.min.y + 4.8f, r.max.y - 0.5f);
        glm::vec3 normal(0.0f), along(0.0f);
        normal[portal.axis] = 1.0f;
        along[portal.axis == 0 ? 2 : 0] = 1.0f;
        for (const float side : {-0.5f, 0.0f, 0.5f}) {
            for (const glm::vec3& look : {normal, -normal, along}) {
                SCOPED_TRACE(portal.name + ", " + std::to_string(side) +
                             " off its plane, looking " + shown(look));
                const glm::vec3 at = eye + normal * side;
                offAgainstOn(LookAtCamera(at, at + look * 10.0f + glm::vec3(0.0f, -2.0f, 0.0f)));
            }
        }
    }
}

// A torch in one area lights, through a portal, the floor of the next, and something of the
// torch's area (hit by the level's collision on the way) throws its shadow there; the eye stands
// in the next area looking at that floor, away from the portal, so the torch's area is out of
// sight and its meshes are not drawn. The shadow must still be cast.
TEST_F(PortalPicture, ShadowThroughAPortalFromAnAreaOutOfSight) {
    PortalCulling culling;
    std::ostringstream log;
    ASSERT_TRUE(culling.bind(world, gameOf(context->window).scene->level->sceneList,
                             gameOf(context->window).scene->level->keyList, lightSet, log))
        << log.str();
    const std::vector<LevelArea>& areas = description().areas;
    const auto areaAt = [&](const glm::vec3& p) {
        for (size_t a = 0; a < areas.size(); ++a) {
            for (const LevelBox& b : areas[a].boxes) {
                if (b.containsClosed(p)) return int(a);
            }
        }
        return -1;
    };
    int found = 0;
    for (size_t i = 0; i < lightSet.shadowLights.size() && found < 2; ++i) {
        const glm::vec3 light = lightSet.shadowLights[i].position;
        const int home = areaAt(light);
        for (const LevelPortal& portal : description().portals) {
            if (found >= 2) break;
            if (portal.areas[0] != home && portal.areas[1] != home) continue;
            const int next = portal.areas[0] == home ? portal.areas[1] : portal.areas[0];
            const int a = portal.axis;
            const LevelBox& r = portal.rectangle;
            // Rays from the torch through a grid over the portal's opening.
            for (float u = 0.25f; u < 1.0f && found < 2; u += 0.125f) {
                for (float v = 0.25f; v < 1.0f && found < 2; v += 0.125f) {
                    glm::vec3 crossing = r.min;
                    crossing[(a + 1) % 3] = glm::mix(r.min[(a + 1) % 3], r.max[(a + 1) % 3], u);
                    crossing[(a + 2) % 3] = glm::mix(r.min[(a + 2) % 3], r.max[(a + 2) % 3], v);
                    const glm::vec3 dir = glm::normalize(crossing - light);
                    const glm::vec3 far = light + dir * 22.0f;
                    // Blocked on the torch's side, half a unit or more before the portal...
                    const std::optional<glm::vec3> caster = firstHit(light, crossing);
                    if (!caster || glm::distance(*caster, crossing) < 0.5f) continue;
                    // ... and, unblocked, it would light a surface of the next area.
                    const std::optional<glm::vec3> shadowed = firstHit(crossing + dir * 0.01f, far);
                    if (!shadowed || areaAt(*shadowed - dir * 0.05f) != next) continue;
                    const float run = glm::distance(crossing, *shadowed);
                    if (run < 3.0f) continue;
                    // The eye on the way from the portal to that surface, a little aside,
                    // looking at it: the portal behind.
                    const glm::vec3 aside =
                        glm::normalize(glm::cross(dir, glm::vec3(0.0f, 1.0f, 0.0f)));
                    const glm::vec3 eye = crossing + dir * (0.4f * run) + aside * 0.7f;
                    if (areaAt(eye) != next || firstHit(eye, *shadowed - dir * 0.05f)) continue;
                    const LookAtCamera camera(eye, *shadowed);
                    if (!culling.flow(eye, camera.getViewProjection(),
                                      {0, 0, viewSize, viewSize}) ||
                        culling.view().visible[size_t(home)]) {
                        continue;
                    }
                    glm::ivec4 rect(0, 0, viewSize, viewSize);
                    if (!culling.lightSeen(i, rect)) continue;
                    ++found;
                    SCOPED_TRACE("torch at " + shown(light) + ", eye at " + shown(eye) +
                                 ", shadowed at " + shown(*shadowed) + " from " + shown(*caster));
                    offAgainstOn(camera);
                }
            }
        }
    }
    EXPECT_GE(found, 1) << "no torch shadows the next area's floor through a portal";
}

// A level whose meshes do not match the lists (one mesh fewer) is drawn without the culling,
// with one line; the right level turns it back on.
TEST_F(PortalPicture, AMismatchedLevelTurnsTheCullingOff) {
    LevelAreaAssignment fewer = level->areas;
    fewer.meshAreas.pop_back();
    const PortalWorld wrong(level->description, fewer);
    (*gameOf(context->window).scene->passes).setPortalWorld(&wrong);
    const LevelView& view = description().views.front();
    ::testing::internal::CaptureStderr();
    draw(LookAtCamera(view.eye, view.target), true);
    draw(LookAtCamera(view.eye, view.target), true);
    const std::string lines = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(gameOf(context->window).scene->passes->portalCounters.active);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
    EXPECT_NE(lines.find("Portal culling is off for this level"), std::string::npos) << lines;
    (*gameOf(context->window).scene->passes).setPortalWorld(world);
    draw(LookAtCamera(view.eye, view.target), true);
    EXPECT_TRUE(gameOf(context->window).scene->passes->portalCounters.active);
}

}  // namespace
