// The physics world's stepping rule, mesh cooking, and the collision builders checked with real
// Bullet ray queries.
#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <optional>

#include "geometry.h"
#include "physics/character_controller.h"
#include "physics/collision_mesh.h"
#include "physics/physics_world.h"

namespace {

// The first point a vertical or horizontal ray meets in the world, if any.
std::optional<glm::vec3> rayHit(PhysicsWorld& world, glm::vec3 from, glm::vec3 to) {
    const btVector3 a(from.x, from.y, from.z), b(to.x, to.y, to.z);
    btCollisionWorld::ClosestRayResultCallback ray(a, b);
    world.collisionWorld->rayTest(a, b, ray);
    if (!ray.hasHit()) return std::nullopt;
    return glm::vec3(ray.m_hitPointWorld.x(), ray.m_hitPointWorld.y(), ray.m_hitPointWorld.z());
}

// One step per call at most; the rest of the frame time waits as a backlog.
TEST(PhysicsWorldTest, StepsAtMostOncePerFrame) {
    struct Case {
        const char* name;
        std::vector<float> frames;
        std::vector<int> stepsAfter;
        float backlog;
    };
    const float step = 1.0f / 60.0f;
    const Case cases[] = {
        {"first frame", {0.0f}, {0}, 0.0f},
        {"exactly one step", {step}, {1}, 0.0f},
        {"a 0.05 s frame, then fast frames",
         {0.05f, 0.001f, 0.001f, 0.001f},
         {1, 2, 3, 3},
         0.05f + 0.003f - 3 * step},
        {"half-speed at 30 fps", {1 / 30.0f, 1 / 30.0f}, {1, 2}, 2 / 30.0f - 2 * step},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world;
        ASSERT_TRUE(world.initPhysics());
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            world.stepPhysics(c.frames[i]);
            EXPECT_EQ(world.stepCount, static_cast<std::uint64_t>(c.stepsAfter[i])) << i;
        }
        EXPECT_NEAR(world.stepAccumulator, c.backlog, 1e-6f);
    }
}

TEST(PhysicsWorldTest, GroundPlaneIsSolidAndReleaseIsClean) {
    PhysicsWorld world;
    ASSERT_TRUE(world.initPhysics());
    EXPECT_TRUE(world.errorMessage.empty());
    const auto hit = rayHit(world, {3, 5, -2}, {3, -5, -2});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->y, 0.0f, 1e-5f);
    world.releasePhysics();
    EXPECT_FALSE(world.initialised());
    world.releasePhysics();  // a second release does nothing
}

TEST(PhysicsWorldTest, UncookableMeshesYieldNoMesh) {
    PhysicsWorld world;
    ASSERT_TRUE(world.initPhysics());
    const std::vector<glm::vec3> square = {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}};
    struct Case {
        const char* name;
        std::vector<glm::vec3> positions;
        std::vector<std::uint32_t> indices;
    };
    const Case cases[] = {
        {"empty", {}, {}},
        {"no whole triangle", square, {0, 1}},
        {"index beyond the positions", square, {0, 1, 7}},
        {"all without area", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TriangleMeshGeometry geometry = world.cookTriangleMesh(c.positions, c.indices);
        EXPECT_FALSE(geometry.hasMesh());
        EXPECT_FALSE(world.addStaticMesh(geometry));
    }
    const TriangleMeshGeometry good = world.cookTriangleMesh(square, {0, 1, 2, 0, 2, 3, 0, 0, 1});
    ASSERT_TRUE(good.hasMesh());
    EXPECT_EQ(good.triangleMesh->triangleCount(), 2u);  // the flat one is dropped
}

// The node matrix is applied to the positions: the mesh lands one unit lower, at the identity.
TEST(CollisionMeshTest, StaticMeshIsCookedInWorldSpace) {
    PhysicsWorld world;
    ASSERT_TRUE(world.initPhysics());
    test::MeshData quad;
    quad.quad({-1, 3, -1}, {-1, 3, 1}, {1, 3, 1}, {1, 3, -1}, {0, 1, 0});
    const glm::mat4 node = glm::translate(glm::mat4(1.0f), {0.0f, -1.0f, 0.0f});
    testing::internal::CaptureStdout();
    EXPECT_TRUE(buildStaticCollisionMesh("Floor", quad.positions, quad.indices, node, world));
    EXPECT_FALSE(buildStaticCollisionMesh("Broken", {}, {}, node, world));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Load collision mesh: Floor\nLoad collision mesh: Broken\n");
    const auto hit = rayHit(world, {0.5f, 10, 0.5f}, {0.5f, 0.5f, 0.5f});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->y, 2.0f, 1e-5f);
    EXPECT_FALSE(rayHit(world, {1.5f, 10, 0.5f}, {1.5f, 0.5f, 0.5f}));
}

// A platform's box: extents from the bounds, first at the untranslated centre, then where the
// node is after its update; a box turned at load keeps the turned extents.
TEST(CollisionMeshTest, ObstacleBoxFollowsTheNodeWithItsLoadExtents) {
    PhysicsWorld world;
    ASSERT_TRUE(world.initPhysics());
    ObstacleContext& context = *world.controllerManager->createObstacleContext();

    // Bounds as the scene computes them: rotation and scale of the node, no translation.
    const auto bounds = [](glm::vec3 size, float turnDegrees) {
        const glm::mat4 turn =
            glm::rotate(glm::mat4(1.0f), glm::radians(turnDegrees), glm::vec3(0, 1, 0));
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 corner((i & 1 ? 0.5f : -0.5f) * size.x, (i & 2 ? 0.5f : -0.5f) * size.y,
                                   (i & 4 ? 0.5f : -0.5f) * size.z);
            const glm::vec3 p(turn * glm::vec4(corner, 1.0f));
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        return std::pair{hi, (lo + hi) * 0.5f};
    };

    const auto [flatMax, flatCentre] = bounds({4.0f, 0.5f, 4.0f}, 0.0f);
    BuiltObstacle flat = buildObstacle(flatMax, flatCentre, context);
    ASSERT_NE(flat.handle, invalidObstacleHandle);
    EXPECT_EQ(flat.box.halfExtents, glm::vec3(2.0f, 0.25f, 2.0f));
    EXPECT_EQ(context.getObstacle(flat.handle)->position, glm::dvec3(0.0));
    auto top = rayHit(world, {1.5f, 5, 1.5f}, {1.5f, 0.1f, 1.5f});
    ASSERT_TRUE(top);
    EXPECT_NEAR(top->y, 0.25f, 1e-5f);

    BoxObstacle moved = flat.box;
    moved.position = glm::dvec3(10.0, 2.0, 0.0);
    ASSERT_TRUE(context.updateObstacle(flat.handle, moved));
    EXPECT_EQ(context.getObstacle(flat.handle)->position, glm::dvec3(10.0, 2.0, 0.0));
    top = rayHit(world, {11.5f, 5, 1.5f}, {11.5f, 0.1f, 1.5f});
    ASSERT_TRUE(top);
    EXPECT_NEAR(top->y, 2.25f, 1e-5f);
    EXPECT_FALSE(rayHit(world, {1.5f, 5, 1.5f}, {1.5f, 0.1f, 1.5f}));

    // 4 × 0.5 × 2 turned by 90° about y at load: 2 wide along x, 4 along z.
    const auto [turnedMax, turnedCentre] = bounds({4.0f, 0.5f, 2.0f}, 90.0f);
    BuiltObstacle turned = buildObstacle(turnedMax, turnedCentre, context);
    EXPECT_NEAR(turned.box.halfExtents.x, 1.0f, 1e-5f);
    EXPECT_NEAR(turned.box.halfExtents.y, 0.25f, 1e-5f);
    EXPECT_NEAR(turned.box.halfExtents.z, 2.0f, 1e-5f);
    EXPECT_EQ(turned.box.rotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    moved = turned.box;
    moved.position = glm::dvec3(-10.0, 0.0, 0.0);
    context.updateObstacle(turned.handle, moved);
    EXPECT_TRUE(rayHit(world, {-10.0f, 5, 1.8f}, {-10.0f, 0.1f, 1.8f}));
    EXPECT_FALSE(rayHit(world, {-8.8f, 5, 0.0f}, {-8.8f, 0.1f, 0.0f}));
}

}  // namespace
