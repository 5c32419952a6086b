// The capsule's query layer against real Bullet geometry: what a sweep reports and which hits it
// keeps, the contacts of an overlapping capsule, and the obstacle found under the capsule.
#include "physics/capsule_sweep.h"

#include <gtest/gtest.h>

#include "geometry.h"
#include "physics/character_controller.h"

namespace {

constexpr float radius = 0.5f;
constexpr float height = 1.0f;
constexpr float skin = 0.1f;

class CapsuleSweepTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.initPhysics());
        obstacles = world.controllerManager->createObstacleContext();
        other = world.controllerManager->createObstacleContext();
        test::MeshData mesh;
        mesh.tiledFloor(1.0f, -10.0f, -10.0f, 10.0f, 10.0f, 4);  // above the ground plane
        mesh.quad({3, 0, -5}, {3, 5, -5}, {3, 5, 5}, {3, 0, 5}, {-1, 0, 0});  // wall facing -x
        ASSERT_TRUE(world.addStaticMesh(world.cookTriangleMesh(mesh.positions, mesh.indices)));
    }

    PhysicsWorld world;
    ObstacleContext* obstacles = nullptr;
    ObstacleContext* other = nullptr;
    const std::vector<const btCollisionObject*> none;
};

// Catches: a distance not scaled by the sweep length, a normal facing away from the capsule, the
// back of a triangle blocking, a skim along the floor counted as a hit, a tie of floor and wall
// broken towards the wall.
TEST_F(CapsuleSweepTest, SweepKeepsTheHitTheControllerNeeds) {
    const double rest = 1.0 + radius + height * 0.5;  // centre of a capsule touching the floor
    struct Case {
        const char* name;
        glm::dvec3 from;
        glm::dvec3 dir;
        float length;
        bool hits;
        float distance;    // when it hits
        glm::vec3 normal;  // face normal of the hit, when it hits
    };
    const Case cases[] = {
        {"down onto the floor", {0, rest + 2.0, 0}, {0, -1, 0}, 4.0f, true, 2.0f, {0, 1, 0}},
        {"into the wall", {0, rest + 0.5, 0}, {1, 0, 0}, 5.0f, true, 2.5f, {-1, 0, 0}},
        {"from behind the wall", {6, rest + 0.5, 0}, {-1, 0, 0}, 4.0f, false, 0, {}},
        {"along the floor, touching it", {0, rest, 0}, {0, 0, 1}, 5.0f, false, 0, {}},
        // Floor and wall are met together; the floor faces the steep motion more.
        {"down into the corner",
         {2.0, rest + 1.0, 0},
         glm::normalize(glm::dvec3(1, -2, 0)),
         3.0f,
         true,
         1.118f,
         {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CapsuleSweep capsule(*world.collisionWorld, radius, height, skin);
        const SweepHit hit = capsule.sweep(c.from, c.dir, c.length, obstacles, none);
        ASSERT_EQ(hit.valid, c.hits);
        if (!c.hits) continue;
        EXPECT_TRUE(isStatic(hit.kind));
        EXPECT_EQ(hit.face.normal, c.normal);
        EXPECT_LT(glm::dot(hit.normal, glm::vec3(c.dir)), 0.0f);
        EXPECT_NEAR(hit.distance, c.distance, 2e-3f);
    }
}

TEST_F(CapsuleSweepTest, BoxesCountForTheirOwnContextOnlyAndCanBeIgnored) {
    BoxObstacle box;
    box.position = {0.0, 3.0, 0.0};
    box.halfExtents = {1.0f, 0.5f, 1.0f};
    const ObstacleHandle handle = obstacles->addObstacle(box);
    const CapsuleSweep capsule(*world.collisionWorld, radius, height, skin);
    const glm::dvec3 above(0.0, 6.0, 0.0);  // capsule bottom at 5, box top at 3.5

    const SweepHit own = capsule.sweep(above, {0, -1, 0}, 4.0f, obstacles, none);
    ASSERT_TRUE(own.valid);
    EXPECT_EQ(own.kind, CollisionObjectKind::obstacle);
    EXPECT_EQ(own.obstacle, handle);
    EXPECT_NEAR(own.distance, 1.5f, 2e-3f);

    const SweepHit foreign = capsule.sweep(above, {0, -1, 0}, 5.0f, other, none);
    ASSERT_TRUE(foreign.valid);
    EXPECT_TRUE(isStatic(foreign.kind)) << "the floor, through the other context's box";

    const std::vector<const btCollisionObject*> ignored = {own.object};
    EXPECT_TRUE(isStatic(capsule.sweep(above, {0, -1, 0}, 5.0f, obstacles, ignored).kind));

    const ObstacleTouch under = capsule.obstacleOnRay(above, {0.0, 2.0, 0.0}, *obstacles);
    EXPECT_EQ(under.obstacle, handle);
    EXPECT_NEAR(under.point.y, 3.5, 1e-4);
    EXPECT_EQ(capsule.obstacleOnRay(above, {0.0, 2.0, 0.0}, *other).obstacle,
              invalidObstacleHandle);
    EXPECT_EQ(capsule.obstacleOnRay(above, {0.0, 4.0, 0.0}, *obstacles).obstacle,
              invalidObstacleHandle)
        << "a ray that ends above the box";
}

// Catches: contacts reported for a capsule that only comes close, a skin capsule no larger than
// the raw one, a normal pointing into the floor, a pair test that reports other objects.
TEST_F(CapsuleSweepTest, ContactsReportOnlyPenetration) {
    const CapsuleSweep capsule(*world.collisionWorld, radius, height, skin);
    const double touching = 1.0 + radius + height * 0.5;
    const auto at = [](double y) { return glm::dvec3(-2.5, y, -2.5); };  // inside one floor tile
    EXPECT_TRUE(capsule.contacts(at(touching + 0.01)).empty());
    const std::vector<StaticContact> skinOnly = capsule.skinContacts(at(touching + 0.05));
    ASSERT_FALSE(skinOnly.empty());
    for (const StaticContact& c : skinOnly) {
        EXPECT_NEAR(c.distance, -0.05f, 2e-3f);
        EXPECT_NEAR(c.normal.y, 1.0f, 1e-3f);
        EXPECT_TRUE(c.face.valid);
    }
    const std::vector<StaticContact> sunk = capsule.contacts(at(touching - 0.2));
    ASSERT_FALSE(sunk.empty());
    EXPECT_NEAR(sunk.front().distance, -0.2f, 2e-3f);

    const btCollisionObject& floor = *sunk.front().object;
    const std::vector<StaticContact> pair = capsule.skinContacts(at(touching - 0.2), floor);
    ASSERT_FALSE(pair.empty());
    for (const StaticContact& c : pair) EXPECT_EQ(c.object, &floor);
}

}  // namespace
