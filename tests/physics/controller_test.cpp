// The capsule controller against real Bullet geometry: standing, walking across seams, walls,
// slopes, ceilings, riding box obstacles, fast falls and recovery from overlaps. Each case runs
// with a large reference capsule (radius 0.5, height 1, slope limit 45°) and with the game's own
// (radius 0.2, height 4.5, slope limit 5°, moved down 14/60 per frame as the player does).
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/rotate_vector.hpp>

#include "geometry.h"
#include "physics/character_controller.h"
#include "physics/physics_world.h"

namespace {

using Flag = ControllerCollisionFlag;
constexpr float skin = 0.1f;

struct CapsuleCase {
    const char* name;
    float radius;
    float height;
    float slopeDegrees;
    float minDistance;
    float fall;             // downward move of every frame while standing
    float steepDegrees;     // a ramp it may not climb
    float walkableDegrees;  // a ramp it climbs
    bool climbsBoxStep;     // a box obstacle 0.6 radius high, walked into at 0.1 per frame
    double halfHeight() const { return radius + height * 0.5; }
    double rest() const { return halfHeight() + skin; }  // centre above the ground when standing
};

const CapsuleCase referenceCapsule{"reference", 0.5f,  1.0f,  45.0f, 1e-4f,
                                   0.05f,       60.0f, 30.0f, true};
const CapsuleCase gameCapsule{"game", 0.2f, 4.5f, 5.0f, 1e-3f, 14.0f / 60.0f, 10.0f, 3.0f, false};

class ObstacleBehavior : public ControllerBehaviorCallback {
public:
    explicit ObstacleBehavior(ControllerBehaviorFlags flags) : flags(flags) {}
    ControllerBehaviorFlags getBehaviorFlags(const btCollisionObject&) override { return 0; }
    ControllerBehaviorFlags getBehaviorFlags(const CharacterController&) override { return 0; }
    ControllerBehaviorFlags getBehaviorFlags(const BoxObstacle&) override { return flags; }
    ControllerBehaviorFlags flags;
};

class ControllerTest : public ::testing::TestWithParam<CapsuleCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.initPhysics());
        obstacles = world.controllerManager->createObstacleContext();
    }

    void addMesh(const test::MeshData& mesh) {
        ASSERT_TRUE(world.addStaticMesh(world.cookTriangleMesh(mesh.positions, mesh.indices)));
    }

    CharacterController& capsule(glm::dvec3 position,
                                 ControllerBehaviorCallback* callback = &ride) {
        const CapsuleCase& c = GetParam();
        CapsuleControllerDesc desc;
        desc.position = position;
        desc.radius = c.radius;
        desc.height = c.height;
        desc.contactOffset = skin;
        desc.stepOffset = 0.0f;
        desc.slopeLimit = std::cos(glm::radians(c.slopeDegrees));
        desc.climbingMode = CapsuleClimbingMode::eCONSTRAINED;
        desc.nonWalkableMode = ControllerNonWalkableMode::ePREVENT_CLIMBING_AND_FORCE_SLIDING;
        desc.behaviorCallback = callback;
        CharacterController* controller = world.controllerManager->createController(desc);
        EXPECT_NE(controller, nullptr);
        return *controller;
    }

    ControllerCollisionFlags step(CharacterController& controller, glm::vec3 move) {
        return controller.move(move, GetParam().minDistance, 1.0f / 60.0f, obstacles);
    }

    // Moves down until standing; fails the test when it never lands.
    void settle(CharacterController& controller) {
        for (int i = 0; i < 100; ++i) {
            if (step(controller, {0, -GetParam().fall, 0}) & Flag::eCOLLISION_DOWN) return;
        }
        ADD_FAILURE() << "the capsule never landed";
    }

    PhysicsWorld world;
    ObstacleContext* obstacles = nullptr;
    static inline ObstacleBehavior ride{ControllerBehaviorFlag::eCCT_CAN_RIDE_ON_OBJECT |
                                        ControllerBehaviorFlag::eCCT_SLIDE};
};

// Drift across triangle seams, a lost DOWN flag or a stray SIDES hit on a flat floor.
TEST_P(ControllerTest, FlatGroundKeepsDownAtSteadyHeightAcrossSeams) {
    const CapsuleCase& c = GetParam();
    test::MeshData floor;
    floor.tiledFloor(3.0f, -10.0f, -20.0f, 30.0f, 20.0f, 100);  // 20,000 triangles
    addMesh(floor);
    struct Ground {
        const char* name;
        double y;
        double z;
    };
    for (const Ground& ground : {Ground{"plane", 0.0, -40.0}, Ground{"mesh", 3.0, 0.0}}) {
        SCOPED_TRACE(ground.name);
        CharacterController& controller = capsule({-5.0, ground.y + c.rest() + 0.5, ground.z});
        settle(controller);
        for (int frame = 0; frame < 200; ++frame) {
            const double x = controller.getPosition().x;
            const ControllerCollisionFlags flags = step(controller, {0.1f, -c.fall, 0.0f});
            ASSERT_EQ(flags, Flag::eCOLLISION_DOWN) << "frame " << frame;
            ASSERT_NEAR(controller.getPosition().y, ground.y + c.rest(), 1e-3) << frame;
            ASSERT_NEAR(controller.getPosition().x - x, 0.1, 1e-4) << frame;
            ASSERT_NEAR(controller.getPosition().z, ground.z, 1e-4) << frame;
        }
    }
}

// Passing through walls, losing speed along them, or being pushed back by the skin.
TEST_P(ControllerTest, WallStopsAndSlidesTheCapsule) {
    const CapsuleCase& c = GetParam();
    test::MeshData wall;
    wall.box({5, 0, -50}, {6, 10, 50});
    addMesh(wall);
    CharacterController& controller = capsule({3.0, c.rest(), 0.0});
    settle(controller);
    const double stop = 5.0 - c.radius - skin * std::cos(glm::radians(45.0));
    ControllerCollisionFlags flags = 0;
    for (int frame = 0; frame < 60; ++frame) {
        const double z = controller.getPosition().z;
        flags = step(controller, {0.1f, -c.fall, 0.1f});
        ASSERT_LE(controller.getPosition().x, stop + 1e-3) << frame;
        if (frame >= 40) {
            EXPECT_NEAR(controller.getPosition().z - z, 0.1, 1e-3) << frame;
        }
    }
    EXPECT_EQ(flags, Flag::eCOLLISION_SIDES | Flag::eCOLLISION_DOWN);
    EXPECT_NEAR(controller.getPosition().x, stop, 1e-3);
    EXPECT_NEAR(controller.getPosition().y, c.rest(), 1e-3);
}

// Driven into concave corners (square, a 45° wedge and a 135° bend) the capsule comes to rest
// instead of shaking between the walls. In the bend the slide off the second wall turns back
// against the move; a pass that follows it leaves the corner and comes back every frame.
TEST_P(ControllerTest, ConcaveCornersStopTheCapsuleWithoutJitter) {
    const CapsuleCase& c = GetParam();
    test::MeshData walls;
    walls.box({5, 0, -50}, {6, 10, 50});
    walls.box({-50, 0, 5}, {5, 10, 6});
    // The wedge: apex line at (-20, y, 0), both walls reaching towards -z.
    const float s = std::sqrt(0.5f);
    walls.quad({-20, 0, 0}, {-20, 10, 0}, {-20, 10, -30}, {-20, 0, -30}, {-1, 0, 0});
    walls.quad({-20, 0, 0}, {-20, 10, 0}, {-20 - 30 * s, 10, -30 * s}, {-20 - 30 * s, 0, -30 * s},
               {s, 0, -s});
    // The bend: apex line at (40, y, -20), one wall along -z, the other turned 135° from it.
    walls.quad({40, 0, -50}, {40, 10, -50}, {40, 10, -20}, {40, 0, -20}, {-1, 0, 0});
    walls.quad({40, 0, -20}, {40, 10, -20}, {40 - 30 * s, 10, -20 + 30 * s},
               {40 - 30 * s, 0, -20 + 30 * s}, {-s, 0, -s});
    addMesh(walls);
    struct Corner {
        const char* name;
        glm::dvec3 start;
        glm::vec3 move;
    };
    for (const Corner& corner : {Corner{"square", {0.0, 0.0, 0.0}, {0.1f, 0.0f, 0.13f}},
                                 Corner{"wedge", {-22.0, 0.0, -8.0}, {0.02f, 0.0f, 0.1f}},
                                 Corner{"bend", {36.0, 0.0, -24.0}, {0.1f, 0.0f, 0.04f}}}) {
        SCOPED_TRACE(corner.name);
        CharacterController& controller = capsule(corner.start + glm::dvec3(0.0, c.rest(), 0.0));
        settle(controller);
        const glm::vec3 move = corner.move + glm::vec3(0.0f, -c.fall, 0.0f);
        for (int frame = 0; frame < 150; ++frame) step(controller, move);
        const glm::dvec3 rest = controller.getPosition();
        for (int frame = 0; frame < 20; ++frame) {
            step(controller, move);
            ASSERT_LT(glm::length(controller.getPosition() - rest), 1e-4) << frame;
        }
    }
}

// A capsule whose side touches a wall's plane exactly, falling and then walking along it: a
// sweep parallel to a triangle from in front of it must not count as a hit (Bullet reports one
// at zero gap), or the capsule stands in mid-air, is pushed off the wall or reports SIDES.
TEST_P(ControllerTest, CapsuleTouchingAWallMovesAlongItAsInTheOpen) {
    const CapsuleCase& c = GetParam();
    test::MeshData wall;
    wall.box({5, 0, -50}, {6, 10, 50});
    addMesh(wall);
    const double x = 5.0 - c.radius;
    CharacterController& controller = capsule({x, 6.0, 0.0});
    ControllerCollisionFlags flags = 0;
    for (int frame = 0; frame < 100 && !(flags & Flag::eCOLLISION_DOWN); ++frame) {
        flags = step(controller, {0, -c.fall, 0});
        ASSERT_EQ(controller.getPosition().x, x) << frame;
    }
    ASSERT_EQ(flags, Flag::eCOLLISION_DOWN);
    EXPECT_NEAR(controller.getPosition().y, c.rest(), 1e-3) << "stood on the ground";
    for (int frame = 0; frame < 60; ++frame) {
        const double z = controller.getPosition().z;
        ASSERT_EQ(step(controller, {0.0f, -c.fall, 0.1f}), Flag::eCOLLISION_DOWN) << frame;
        ASSERT_NEAR(controller.getPosition().z - z, 0.1, 1e-4) << frame;
        ASSERT_EQ(controller.getPosition().x, x) << frame;
    }
}

// Climbing slopes steeper than the limit, not sliding off them, or refusing gentle ones.
TEST_P(ControllerTest, SteepRampIsNotClimbedAndSlidesTheCapsuleDown) {
    const CapsuleCase& c = GetParam();
    test::MeshData ramps;
    ramps.ramp(2.0f, c.steepDegrees, 20.0f, 5.0f);
    addMesh(ramps);

    CharacterController& walker = capsule({0.0, c.rest(), 0.0});
    settle(walker);
    for (int frame = 0; frame < 100; ++frame) {
        step(walker, {0.1f, -c.fall, 0.0f});
        ASSERT_LE(walker.getPosition().y, c.rest() + 1e-3) << frame;
        ASSERT_LT(walker.getPosition().x, 2.0 + c.radius) << frame;
    }

    // On the ramp, halfway up: the bottom sphere just above the surface. It slides alone, and
    // also while pushing sideways against a box obstacle beside it: only an obstacle stood on
    // exempts the capsule from the slope test.
    const double a = glm::radians(static_cast<double>(c.steepDegrees));
    const glm::dvec3 normal(-std::sin(a), std::cos(a), 0.0);
    const glm::dvec3 surface(2.0 + 10.0 * std::cos(a), 10.0 * std::sin(a), 0.0);
    const glm::dvec3 sphere = surface + normal * (c.radius + skin + 0.01);
    for (const bool againstBox : {false, true}) {
        SCOPED_TRACE(againstBox ? "pushing against a box" : "alone");
        if (againstBox) {
            BoxObstacle box;
            box.position = {10.0, 5.0, c.radius + skin + 1.05};
            box.halfExtents = {20.0f, 10.0f, 1.0f};
            obstacles->addObstacle(box);
        }
        CharacterController& slider = capsule(sphere + glm::dvec3(0.0, c.height * 0.5, 0.0));
        settle(slider);
        for (int frame = 0; frame < 20; ++frame) {
            const double y = slider.getPosition().y;
            const ControllerCollisionFlags flags =
                step(slider, {0.0f, -c.fall, againstBox ? 0.1f : 0.0f});
            ASSERT_TRUE(flags & Flag::eCOLLISION_DOWN) << frame;
            ASSERT_LT(slider.getPosition().y, y - 1e-4) << frame;
        }
    }
}

TEST_P(ControllerTest, WalkableRampIsClimbed) {
    const CapsuleCase& c = GetParam();
    test::MeshData ramp;
    ramp.ramp(2.0f, c.walkableDegrees, 40.0f, 5.0f);
    addMesh(ramp);
    CharacterController& controller = capsule({0.0, c.rest(), 0.0});
    settle(controller);
    for (int frame = 0; frame < 100; ++frame) step(controller, {0.1f, -c.fall, 0.0f});
    const double x = controller.getPosition().x;
    const double y = controller.getPosition().y;
    // Slower than on the flat (the slope takes part of the step), but always up the ramp.
    EXPECT_GT(x, 7.0);
    EXPECT_GT(y - c.halfHeight(),
              (x - 2.0 - 2.0 * c.radius) * std::tan(glm::radians(c.walkableDegrees)));
}

// Walking up an almost flat tiled slope and over its crest onto the plateau: the capsule must not
// catch on the seams or the crest (no SIDES, no lost motion).
TEST_P(ControllerTest, NearlyFlatTiledSlopeIsWalkedWithoutCatchingOnSeams) {
    const CapsuleCase& c = GetParam();
    test::MeshData slope;
    slope.tiledFloor(0.0f, 2.0f, -10.0f, 42.0f, 10.0f, 80);
    const float rise = std::tan(glm::radians(0.3f));
    for (glm::vec3& p : slope.positions) p.y = (std::min(p.x, 22.0f) - 2.0f) * rise;
    addMesh(slope);
    CharacterController& controller = capsule({0.0, c.rest(), 0.3});
    settle(controller);
    for (int frame = 0; frame < 200; ++frame) {
        const double x = controller.getPosition().x;
        const ControllerCollisionFlags flags = step(controller, {0.1f, -c.fall, 0.0f});
        ASSERT_EQ(flags & Flag::eCOLLISION_SIDES, 0) << frame;
        ASSERT_TRUE(flags & Flag::eCOLLISION_DOWN) << frame;
        ASSERT_NEAR(controller.getPosition().x - x, 0.1, 1e-3) << frame;
    }
}

// Ledges: a step higher than the skin needs a jump; one lower than the skin is walked onto.
TEST_P(ControllerTest, LedgesAboveTheSkinBlockAndBelowItAreSteppedOnto) {
    const CapsuleCase& c = GetParam();
    struct Ledge {
        float height;
        bool climbed;
    };
    float z = 0.0f;
    for (const Ledge& ledge : {Ledge{0.3f, false}, Ledge{0.05f, true}}) {
        SCOPED_TRACE(ledge.height);
        test::MeshData block;
        block.box({3, 0, z - 2}, {10, ledge.height, z + 2});
        addMesh(block);
        CharacterController& controller = capsule({0.0, c.rest(), z});
        settle(controller);
        bool sideHit = false;
        for (int frame = 0; frame < 60; ++frame) {
            sideHit |= (step(controller, {0.1f, -c.fall, 0.0f}) & Flag::eCOLLISION_SIDES) != 0;
        }
        if (ledge.climbed) {
            // The ledge is inside the skin: the capsule glides onto it at its old height.
            EXPECT_FALSE(sideHit);
            EXPECT_GT(controller.getPosition().x, 5.0);
            EXPECT_NEAR(controller.getPosition().y, c.rest(), 1e-3);
            EXPECT_EQ(step(controller, {0.0f, -c.fall, 0.0f}), Flag::eCOLLISION_DOWN);
        } else {
            EXPECT_TRUE(sideHit);
            EXPECT_LT(controller.getPosition().x, 3.0);
            EXPECT_NEAR(controller.getPosition().y, c.rest(), 1e-3);
        }
        z += 10.0f;
    }
}

// A box obstacle has no triangle faces, so the slope and constrained-climbing tests that stop a
// static step never apply to the same step as a box; whether the capsule gets onto it depends on
// its size and speed. Pinned as observed: the reference capsule slides up onto it, the game's is
// held in front of it.
TEST_P(ControllerTest, BoxObstacleStepOutcomeIsPinned) {
    const CapsuleCase& c = GetParam();
    const float height = 0.6f * c.radius;
    for (const bool asObstacle : {false, true}) {
        SCOPED_TRACE(asObstacle ? "box obstacle" : "static");
        const float z = asObstacle ? 10.0f : 0.0f;
        if (asObstacle) {
            BoxObstacle box;
            box.position = {6.5, height * 0.5, z};
            box.halfExtents = {3.5f, height * 0.5f, 2.0f};
            obstacles->addObstacle(box);
        } else {
            test::MeshData block;
            block.box({3, 0, z - 2}, {10, height, z + 2});
            addMesh(block);
        }
        CharacterController& controller = capsule({0.0, c.rest(), z});
        for (int frame = 0; frame < 80; ++frame) step(controller, {0.1f, -c.fall, 0.0f});
        const bool onTop = controller.getPosition().y - c.halfHeight() > height;
        EXPECT_EQ(onTop, asObstacle && c.climbsBoxStep);
        if (!onTop) {
            EXPECT_LT(controller.getPosition().x, 3.0);
        }
    }
}

// A head against a ceiling must report UP, stop the skin short and never report DOWN.
TEST_P(ControllerTest, CeilingSetsTheUpFlag) {
    const CapsuleCase& c = GetParam();
    const float top = static_cast<float>(c.rest() + c.halfHeight());
    test::MeshData slab;
    slab.box({-5, top + 0.3f, -5}, {5, top + 1.0f, 5});
    addMesh(slab);
    CharacterController& controller = capsule({0.0, c.rest(), 0.0});
    settle(controller);
    EXPECT_EQ(step(controller, {0.0f, 0.5f, 0.0f}), Flag::eCOLLISION_UP);
    EXPECT_NEAR(controller.getPosition().y + c.halfHeight(), top + 0.3 - skin, 1e-3);
}

// Riding: a lift, a ferry, a descent and a turning platform carry a standing capsule.
TEST_P(ControllerTest, StandingCapsuleRidesAMovingBox) {
    const CapsuleCase& c = GetParam();
    BoxObstacle box;
    box.position = {0.0, 5.0, 0.0};
    box.halfExtents = {2.0f, 0.5f, 2.0f};
    const ObstacleHandle handle = obstacles->addObstacle(box);
    CharacterController& controller = capsule({1.0, 5.5 + c.rest() + 0.3, 0.5});
    settle(controller);
    ASSERT_NEAR(controller.getPosition().y, 5.5 + c.rest(), 1e-3);

    struct Phase {
        const char* name;
        glm::dvec3 shift;
        float turnDegrees;
    };
    for (const Phase& phase :
         {Phase{"lift and ferry", {0.05, 0.02, 0.0}, 0.0f},
          Phase{"descent", {0.0, -0.02, 0.0}, 0.0f}, Phase{"turn", {0.0, 0.0, 0.0}, 1.0f}}) {
        SCOPED_TRACE(phase.name);
        for (int frame = 0; frame < 30; ++frame) {
            const glm::dquat turn = glm::angleAxis(
                glm::radians(static_cast<double>(phase.turnDegrees)), glm::dvec3(0, 1, 0));
            const glm::dvec3 before = controller.getPosition();
            const glm::dvec3 expected = box.position + phase.shift + turn * (before - box.position);
            box.position += phase.shift;
            box.rotation = glm::quat(turn) * box.rotation;
            ASSERT_TRUE(obstacles->updateObstacle(handle, box));
            const ControllerCollisionFlags flags = step(controller, {0, -c.fall, 0});
            ASSERT_TRUE(flags & Flag::eCOLLISION_DOWN) << frame;
            ASSERT_LT(glm::length(controller.getPosition() - expected), 1e-3) << frame;
        }
    }
}

// Without the ride flag only the vertical motion of the box is followed.
TEST_P(ControllerTest, BoxWithoutRideFlagCarriesOnlyVertically) {
    const CapsuleCase& c = GetParam();
    ObstacleBehavior slideOnly(ControllerBehaviorFlag::eCCT_SLIDE);
    BoxObstacle box;
    box.position = {0.0, 5.0, 0.0};
    box.halfExtents = {2.0f, 0.5f, 2.0f};
    const ObstacleHandle handle = obstacles->addObstacle(box);
    CharacterController& controller = capsule({0.0, 5.5 + c.rest(), 0.0}, &slideOnly);
    settle(controller);
    for (int frame = 0; frame < 20; ++frame) {
        box.position += glm::dvec3(0.05, 0.02, 0.0);
        obstacles->updateObstacle(handle, box);
        step(controller, {0, -c.fall, 0});
    }
    EXPECT_NEAR(controller.getPosition().x, 0.0, 1e-4);
    EXPECT_NEAR(controller.getPosition().y, box.position.y + 0.5 + c.rest(), 1e-3);
}

// The slide flag lets a capsule whose centre is past the edge of a box slide off it.
TEST_P(ControllerTest, SlideFlagLetsTheCapsuleSlideOffAnEdge) {
    const CapsuleCase& c = GetParam();
    BoxObstacle box;
    box.position = {0.0, 5.0, 0.0};
    box.halfExtents = {2.0f, 0.5f, 2.0f};
    obstacles->addObstacle(box);
    CharacterController& controller =
        capsule({2.0 + c.radius * 0.5, 5.5 + c.halfHeight() + 0.05, 0.0});
    for (int frame = 0; frame < 60; ++frame) step(controller, {0, -c.fall, 0});
    EXPECT_GT(controller.getPosition().x, 2.0 + c.radius * 0.5);
    EXPECT_LT(controller.getPosition().y, 5.5);
}

// Coming down with its centre past the edge of a static block (but within its radius), the
// capsule rests on the edge: where the top and the side of the block are hit at the same
// distance, the top is the hit, so the side's steep face does not make it slide off.
TEST_P(ControllerTest, CapsuleComingDownOnAStaticEdgeRestsOnIt) {
    const CapsuleCase& c = GetParam();
    test::MeshData block;
    block.box({-5, 0, -5}, {5, 2, 5});
    addMesh(block);
    for (const double past : {0.75, 0.95}) {
        SCOPED_TRACE(past);
        CharacterController& controller =
            capsule({5.0 + past * c.radius, 2.0 + c.halfHeight() + 0.5, 0.3});
        settle(controller);
        for (int frame = 0; frame < 20; ++frame) {
            ASSERT_TRUE(step(controller, {0, -c.fall, 0}) & Flag::eCOLLISION_DOWN) << frame;
        }
        EXPECT_GT(controller.getPosition().y - c.height * 0.5, 2.0) << "sphere above the top";
        EXPECT_NEAR(controller.getPosition().x, 5.0 + past * c.radius, 1e-4);
    }
}

// A fall of 2 units per frame must land on a floor 0.01 thick, static or obstacle.
TEST_P(ControllerTest, FastFallLandsOnAThinFloor) {
    const CapsuleCase& c = GetParam();
    for (const bool asObstacle : {false, true}) {
        SCOPED_TRACE(asObstacle ? "box obstacle" : "static mesh");
        const double x = asObstacle ? 20.0 : 0.0;
        if (asObstacle) {
            BoxObstacle box;
            box.position = {x, 9.995, 0.0};
            box.halfExtents = {3.0f, 0.005f, 3.0f};
            obstacles->addObstacle(box);
        } else {
            test::MeshData floor;
            floor.box({-3, 9.99f, -3}, {3, 10, 3});
            addMesh(floor);
        }
        CharacterController& controller = capsule({x, 20.0 + c.halfHeight(), 0.0});
        bool landed = false;
        for (int frame = 0; frame < 20 && !landed; ++frame) {
            landed = (step(controller, {0, -2, 0}) & Flag::eCOLLISION_DOWN) != 0;
            ASSERT_GE(controller.getPosition().y, 10.0 + c.rest() - 1e-3) << frame;
        }
        EXPECT_TRUE(landed);
        EXPECT_NEAR(controller.getPosition().y, 10.0 + c.rest(), 1e-3);
    }
}

// Sweeps are single-sided: falling onto the back of a quad that faces down, the capsule passes
// through it and lands on the ground below.
TEST_P(ControllerTest, BackFacesDoNotBlock) {
    const CapsuleCase& c = GetParam();
    test::MeshData ceiling;
    ceiling.quad({-5, 3, -5}, {5, 3, -5}, {5, 3, 5}, {-5, 3, 5}, {0, -1, 0});
    addMesh(ceiling);
    CharacterController& controller = capsule({0.0, 3.5 + c.halfHeight(), 0.0});
    settle(controller);
    EXPECT_NEAR(controller.getPosition().y, c.rest(), 1e-3);
}

// A capsule put partly inside static geometry is pushed straight out to rest on it, also on a
// tiled floor where the contacts come from several triangles meeting under it (no sideways
// drift from the seams). A sideways first move is recovered too (instead of the move): sweeps
// along a surface the capsule is already inside may report nothing, so every pass checks first.
TEST_P(ControllerTest, OverlapWithStaticGeometryIsRecovered) {
    const CapsuleCase& c = GetParam();
    test::MeshData block;
    block.box({-5, 0, -5}, {5, 2, 5});
    block.tiledFloor(2.0f, 20.0f, -5.0f, 30.0f, 5.0f, 10);
    addMesh(block);
    struct Move {
        const char* name;
        glm::vec3 move;
        ControllerCollisionFlags flags;
    };
    for (const double x : {0.0, 25.0}) {
        for (const Move& first : {Move{"down", {0.0f, -0.05f, 0.0f}, Flag::eCOLLISION_DOWN},
                                  Move{"sideways", {0.1f, 0.0f, 0.0f}, Flag::eCOLLISION_SIDES}}) {
            SCOPED_TRACE(std::to_string(x) + " " + first.name);
            CharacterController& controller = capsule({x, 2.0 + c.halfHeight() - 0.2, 0.0});
            EXPECT_LT(controller.staticPenetration(), -0.1f);
            EXPECT_EQ(step(controller, first.move), first.flags);
            EXPECT_NEAR(controller.getPosition().y, 2.0 + c.rest(), 1e-3);
            EXPECT_NEAR(controller.getPosition().x, x, 1e-4);
            EXPECT_NEAR(controller.getPosition().z, 0.0, 1e-4);
            EXPECT_GE(controller.staticPenetration(), -1e-4f);
        }
    }
}

// A rising platform never pushes the capsule into itself: the rise is applied directly.
TEST_P(ControllerTest, RisingPlatformNeverSinksIntoTheCapsule) {
    const CapsuleCase& c = GetParam();
    BoxObstacle box;
    box.position = {0.0, 1.0, 0.0};
    box.halfExtents = {2.0f, 0.5f, 2.0f};
    const ObstacleHandle handle = obstacles->addObstacle(box);
    CharacterController& controller = capsule({0.0, 1.5 + c.rest(), 0.0});
    settle(controller);
    for (int frame = 0; frame < 50; ++frame) {
        box.position.y += 0.1;
        obstacles->updateObstacle(handle, box);
        ASSERT_TRUE(step(controller, {0, -c.fall, 0}) & Flag::eCOLLISION_DOWN) << frame;
        ASSERT_GE(controller.getPosition().y - c.halfHeight(), box.position.y + 0.5 - 1e-4);
    }
}

// A box moved into an idle capsule neither pushes it nor traps it: the capsule walks out of it
// backwards, sideways or straight through it, unhindered and without SIDES.
TEST_P(ControllerTest, ObstacleMovedIntoTheCapsuleIsIgnored) {
    const CapsuleCase& c = GetParam();
    struct Way {
        const char* name;
        glm::vec3 walk;
    };
    double z = 0.0;
    for (const Way& way :
         {Way{"backwards", {-0.1f, 0.0f, 0.0f}}, Way{"sideways", {0.0f, 0.0f, 0.1f}},
          Way{"through", {0.1f, 0.0f, 0.0f}}}) {
        SCOPED_TRACE(way.name);
        CharacterController& controller = capsule({0.0, c.rest(), z});
        settle(controller);
        BoxObstacle box;
        box.position = {3.0, 1.0, z};
        box.halfExtents = {1.0f, 1.0f, 1.0f};
        const ObstacleHandle handle = obstacles->addObstacle(box);
        box.position.x = 0.5;
        obstacles->updateObstacle(handle, box);
        step(controller, {0, -c.fall, 0});
        EXPECT_NEAR(controller.getPosition().x, 0.0, 1e-6);
        for (int frame = 0; frame < 30; ++frame) {
            ASSERT_EQ(step(controller, way.walk + glm::vec3(0.0f, -c.fall, 0.0f)),
                      Flag::eCOLLISION_DOWN)
                << frame;
        }
        const glm::dvec3 expected = glm::dvec3(0.0, c.rest(), z) + 30.0 * glm::dvec3(way.walk);
        EXPECT_LT(glm::length(controller.getPosition() - expected), 1e-3);
        z += 20.0;
    }
}

TEST_P(ControllerTest, TinyAndUpwardMovesNeverReportDown) {
    const CapsuleCase& c = GetParam();
    CharacterController& controller = capsule({0.0, c.rest(), 0.0});
    settle(controller);
    EXPECT_EQ(step(controller, {0, -c.minDistance * 0.5f, 0}), 0);
    EXPECT_EQ(step(controller, {0.1f, 0.2f, 0.0f}) & Flag::eCOLLISION_DOWN, 0);
}

INSTANTIATE_TEST_SUITE_P(Capsules, ControllerTest, ::testing::Values(referenceCapsule, gameCapsule),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
