// What the level library reads of the shipped scene files without a GL context is what the game's
// own loaders load from them: the visible meshes with their bounds in the models' order, the static
// collision triangles the physics world holds, the lights, and the platforms' boxes wherever the
// animation clock stands.
#include "level/level_geometry.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <sstream>

#include "level/level_description.h"
#include "shipped_level.h"

namespace {

using leveltest::ShippedLevel;

// Holds the vault read twice: the base class loads it with the game's loaders, and this SetUp then
// reads the same files with the level library, so each test can compare the two.
class LevelGeometryOfTheVault : public ShippedLevel {
protected:
    void SetUp() override {
        ShippedLevel::SetUp();
        std::ostringstream log;
        description = readLevelDescription("assets/scenes/dungeon/level.ini", log);
        // A fatal failure in SetUp keeps the test body from running, so the tests can dereference
        // both optionals unchecked.
        ASSERT_TRUE(description) << log.str();
        ::testing::internal::CaptureStdout();
        geometry = readLevelGeometry(*description, log);
        ::testing::internal::GetCapturedStdout();
        // Asserted only after the capture is closed; a failure before that would leave stdout
        // captured for later tests.
        ASSERT_TRUE(geometry) << log.str();
    }

    std::optional<LevelDescription> description;
    std::optional<LevelGeometry> geometry;
};

TEST_F(LevelGeometryOfTheVault, MeshesAreTheModelsMeshesWithTheirBounds) {
    std::vector<const Mesh*> loaded;
    // The order main, side, key is part of what is tested, since the meshes are then paired by
    // index.
    for (const StaticModel* model : {main.get(), side.get(), key.get()}) {
        for (const auto& mesh : model->meshes) loaded.push_back(mesh.get());
    }
    ASSERT_EQ(geometry->meshes.size(), loaded.size());
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        const BoundingBox box = loaded[i]->getBoundingBox();
        EXPECT_EQ(geometry->meshes[i].bounds.min, box.min) << geometry->meshes[i].name;
        EXPECT_EQ(geometry->meshes[i].bounds.max, box.max) << geometry->meshes[i].name;
    }
}

TEST_F(LevelGeometryOfTheVault, CollisionIsWhatThePhysicsWorldHolds) {
    std::size_t triangles = 0;
    const btCollisionObjectArray& objects = world.collisionWorld->getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        // The world also holds objects that are not level meshes. The filter must come before the
        // cast, which takes the user pointer for a cooked mesh.
        if (objects[i]->getUserIndex() != int(CollisionObjectKind::staticMesh)) continue;
        triangles +=
            static_cast<const CookedTriangleMesh*>(objects[i]->getUserPointer())->triangleCount();
    }
    // Without this, two empty readings would agree as 0 and 0.
    EXPECT_GT(triangles, 0u);
    EXPECT_EQ(geometry->collisionIndices.size(), 3 * triangles);
}

TEST_F(LevelGeometryOfTheVault, LightsAreTheLoadedLights) {
    std::vector<glm::vec3> shadow, glow;
    // Splitting keeps the order within each kind, so the index pairing below also checks order.
    for (const LevelLight& light : geometry->lights) {
        (light.glow ? glow : shadow).push_back(light.position);
    }
    ASSERT_EQ(shadow.size(), lightSet.shadowLights.size());
    ASSERT_EQ(glow.size(), lightSet.glowLights.size());
    for (std::size_t i = 0; i < shadow.size(); ++i) {
        EXPECT_EQ(shadow[i], lightSet.shadowLights[i].position);
    }
    for (std::size_t i = 0; i < glow.size(); ++i) {
        EXPECT_EQ(glow[i], lightSet.glowLights[i].position);
    }
}

// The game moves each platform's box obstacle to its collision node's world translation.
TEST_F(LevelGeometryOfTheVault, PlatformsStandWhereTheAnimationPutsThem) {
    ASSERT_EQ(geometry->platforms.size(), 4u);
    for (float clock : {0.0f, 20.0f, 45.0f, 92.0f, 125.0f, 160.0f}) {
        platforms->animationClock = clock;
        // A step of zero places the nodes at the clock just set without moving it on.
        platforms->animate(0.0f);
        for (const LevelPlatform& platform : geometry->platforms) {
            const auto node = platforms->animatedNodes.find(platform.name + "_collision");
            ASSERT_NE(node, platforms->animatedNodes.end()) << platform.name;
            // The fourth column of the matrix is the node's world translation.
            const glm::vec3 placed(node->second->modelMatrix[3]);
            const glm::vec3 read = platform.centreAt(clock);
            // Positions between keys are interpolated, so they may differ by rounding; the box
            // sizes below must match exactly.
            EXPECT_NEAR(glm::distance(placed, read), 0.0f, 1e-4f)
                << platform.name << " at " << clock;
            ASSERT_TRUE(node->second->obstacle);
            EXPECT_EQ(glm::vec3(node->second->obstacle->halfExtents), platform.halfExtents);
        }
    }
}

}  // namespace
