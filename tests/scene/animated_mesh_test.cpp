// Animated meshes: the key interpolation as the game defines it (unclamped positions, cursors,
// the rotation path with its quarter turns and transposition), bounds that follow the matrix, and
// the DynamicModel built from a real animated FBX file with box obstacles in a real Bullet world.
#include "scene/animated_mesh.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "ai_fixtures.h"
#include "physics/physics_world.h"
#include "scene/dynamic_model.h"
#include "scene_files.h"

using scenetest::countOf;
using testing::HasSubstr;

namespace {

void expectVec(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void expectMat(const glm::mat4& actual, const glm::mat4& expected) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(actual[c][r], expected[c][r], 1e-5f) << c << r;
}

glm::vec4 wxyz(const glm::quat& q) {
    return {q.w, q.x, q.y, q.z};
}

// What the game does with an interpolated rotation q: turn it by a quarter turn about x, then
// one about z, and apply the transpose (built here from glm, independently of the loader).
glm::mat4 gameRotation(const glm::quat& q) {
    const glm::mat4 quarterX = glm::rotate(glm::mat4(1.0f), glm::half_pi<float>(), {1, 0, 0});
    const glm::mat4 quarterZ = glm::rotate(glm::mat4(1.0f), glm::half_pi<float>(), {0, 0, 1});
    return glm::transpose(glm::mat4_cast(q) * quarterX * quarterZ);
}

const glm::quat quarterTurnY = glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 1, 0));

}  // namespace

TEST(AnimatedMeshKeys, PositionsFollowTheCursorSegmentWithoutClamping) {
    AnimatedMesh node;
    node.positionKeys = {{0.0f, {0, 0, 0}}, {10.0f, {1, 0, 0}}, {20.0f, {5, 0, 0}}};
    // Times in the order they are asked, on one node, so the cursor carries over.
    struct Step {
        const char* fault;
        float time;
        float x;
        std::uint32_t cursor;
    };
    const Step steps[] = {
        {"t = 25 from cursor 0: no key after t, the 0-1 segment extrapolates (f = 2.5)", 25.0f,
         2.5f, 0},
        {"midpoint of the 0-1 segment", 5.0f, 0.5f, 0},
        {"second segment found from the cursor", 15.0f, 3.0f, 1},
        {"past the last key the cursor's segment extrapolates", 25.0f, 7.0f, 1},
        {"clock went back before the cursor's key: search restarts at 0", 5.0f, 0.5f, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.fault);
        const glm::mat4 local = node.localTransform(s.time);
        expectVec(glm::vec3(local[3]), {s.x, 0, 0});
        EXPECT_EQ(node.positionCursor, s.cursor);
    }
}

TEST(AnimatedMeshKeys, RotationPathTable) {
    const glm::quat half = glm::angleAxis(glm::quarter_pi<float>(), glm::vec3(0, 1, 0));
    struct Case {
        const char* fault;
        std::vector<RotationKey> keys;
        glm::mat4 expected;  // the local transform of a node with identity nodeTransform at t=5
    };
    const Case cases[] = {
        {"equal keys: d = 1, the linear branch returns the key",
         {{0.0f, wxyz(quarterTurnY)}, {10.0f, wxyz(quarterTurnY)}},
         gameRotation(quarterTurnY)},
        {"q and -q: negated to d = 1, the result is q",
         {{0.0f, wxyz(quarterTurnY)}, {10.0f, -wxyz(quarterTurnY)}},
         gameRotation(quarterTurnY)},
        {"spherical midpoint of identity and a quarter turn is an eighth turn",
         {{0.0f, wxyz(glm::quat(1, 0, 0, 0))}, {10.0f, wxyz(quarterTurnY)}},
         gameRotation(half)},
        {"a single rotation key: no rotation applied at all",
         {{0.0f, wxyz(quarterTurnY)}},
         glm::mat4(1.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        AnimatedMesh node;
        node.rotationKeys = c.keys;
        expectMat(node.localTransform(5.0f), c.expected);
    }
}

TEST(AnimatedMeshKeys, TranslationReplacesTheNodesOwnAndRotationStaysOnTheRight) {
    const glm::mat4 turned =
        glm::rotate(glm::translate(glm::mat4(1.0f), {9, 9, 9}), glm::half_pi<float>(), {0, 1, 0});
    AnimatedMesh node;
    node.nodeTransform = turned;
    node.positionKeys = {{0.0f, {0, 0, 0}}, {10.0f, {4, 2, 0}}};
    node.rotationKeys = {{0.0f, wxyz(quarterTurnY)}};  // one key, as the level files give
    glm::mat4 expected = turned;
    expected[3] = glm::vec4(2, 1, 0, 1);
    expectMat(node.localTransform(5.0f), expected);

    // With two rotation keys the interpolated position is turned by the transposed rotation.
    node.rotationKeys.push_back({10.0f, wxyz(quarterTurnY)});
    node.positionCursor = node.rotationCursor = 0;
    expectMat(node.localTransform(5.0f), gameRotation(quarterTurnY) * expected);
}

TEST(AnimatedMeshBounds, AddTheTranslationOfTheCurrentMatrix) {
    auto cube = scenetest::makeUnitCorners();
    AnimatedMesh node;
    node.extractGeometry(*cube, glm::mat4(1.0f));
    node.positionKeys = {{0.0f, {5, 0, 0}}, {10.0f, {5, 0, 0}}};
    node.update(glm::mat4(1.0f), 0.0f);
    const BoundingBox box = node.getBoundingBox();
    expectVec(box.min, {4, -1, -1});
    expectVec(box.max, {6, 1, 1});
    expectVec(node.boundsMin, {-1, -1, -1});  // the stored bounds stay as extracted
    const Mesh& asMesh = node;
    expectVec(asMesh.getBoundingBox().max, {6, 1, 1});  // virtual through the base
}

namespace {

class DynamicModelTest : public scenetest::SceneFiles {
protected:
    void SetUp() override {
        SceneFiles::SetUp();
        ASSERT_TRUE(world.initPhysics()) << world.errorMessage;
        obstacles = std::make_unique<ObstacleContext>(*world.collisionWorld);
        frustum.enabled = false;
    }
    std::unique_ptr<DynamicModel> load(const std::string& file) {
        return std::make_unique<DynamicModel>(file, glm::vec3(0.0f), shaders, world, *obstacles,
                                              frustum);
    }
    glm::dvec3 obstacleAt(const AnimatedMesh& node) const {
        const BoxObstacle* box = obstacles->getObstacle(node.obstacleHandle);
        EXPECT_NE(box, nullptr);
        return box ? box->position : glm::dvec3(-999.0);
    }
    PhysicsWorld world;
    std::unique_ptr<ObstacleContext> obstacles;
    Frustum frustum;
};

void expectDvec(const glm::dvec3& actual, const glm::dvec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5);
    EXPECT_NEAR(actual.y, expected.y, 1e-5);
    EXPECT_NEAR(actual.z, expected.z, 1e-5);
}

}  // namespace

TEST_F(DynamicModelTest, LoadsTheNodeTreeKeysAndObstacles) {
    testing::internal::CaptureStdout();
    auto model = load("platforms.fbx");
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(countOf(out, "Load Dynamic mesh: "), 4) << out;
    EXPECT_THAT(out, HasSubstr("Load Dynamic mesh: LiftBody\nLoad Sillhouette: LiftBody\n"));
    EXPECT_THAT(out, HasSubstr("Load Dynamic mesh: LiftCollision\nLoad Dynamic mesh: "));
    EXPECT_EQ(countOf(out, "Load mesh: "), 0);
    EXPECT_EQ(model->animationSpeed, 10.0f);
    EXPECT_EQ(model->animationDuration, 170.0f);

    ASSERT_EQ(model->rootNodes.size(), 3u);
    EXPECT_EQ(model->rootNodes[0], model->animatedNodes.at("Lift"));
    EXPECT_EQ(model->rootNodes[1], model->animatedNodes.at("Slider"));
    EXPECT_EQ(model->rootNodes[2], model->animatedNodes.at("Ledge"));
    EXPECT_EQ(model->animatedNodes.size(), 6u);
    const AnimatedMesh& lift = *model->animatedNodes.at("Lift");
    ASSERT_EQ(lift.positionKeys.size(), 2u);
    EXPECT_EQ(lift.positionKeys[1].time, 10.0f);
    expectVec(lift.positionKeys[1].position, {0, 10, 0});
    EXPECT_EQ(lift.rotationKeys.size(), 1u);  // translation-only platforms keep one rotation key

    // Visible nodes are the model's meshes, with the dynamic column of the material table.
    ASSERT_EQ(model->meshes.size(), 2u);
    EXPECT_EQ(model->meshes[0], model->animatedNodes.at("LiftBody"));
    EXPECT_EQ(model->animatedNodes.at("LiftBody")->name, "LiftBody");
    expectVec(model->meshes[0]->materialCoefficients, {0.3f, 0.8f, 0.5f});
    EXPECT_TRUE(model->meshes[0]->castsShadow);

    // The 4 x 0.5 x 4 ledge box under its node at (10, 2, 0): registered at its untranslated
    // centre, moved to the node by the first update.
    const AnimatedMesh& ledge = *model->animatedNodes.at("Ledge");
    ASSERT_NE(ledge.obstacle, nullptr);
    EXPECT_EQ(ledge.vertexArray, 0u);  // never uploaded
    expectVec(obstacles->getObstacle(ledge.obstacleHandle)->halfExtents, {2, 0.25f, 2});
    expectDvec(obstacleAt(ledge), {0, 0, 0});
    model->animate(0.0f);
    expectDvec(obstacleAt(ledge), {10, 2, 0});
    EXPECT_EQ(obstacles->getNbObstacles(), 2u);
}

TEST_F(DynamicModelTest, EachRootNodeSeesTheNextClockValueAndChildrenFollow) {
    auto model = load("platforms.fbx");
    const Model copy = *model;  // what the frame loop's scene list holds

    model->animate(0.1f);  // three root nodes: the clock moves 1.0 before each of them
    EXPECT_FLOAT_EQ(model->animationClock, 3.0f);
    const AnimatedMesh& lift = *model->animatedNodes.at("Lift");
    const AnimatedMesh& slider = *model->animatedNodes.at("Slider");
    expectVec(glm::vec3(lift.modelMatrix[3]), {0, 1, 0});    // posed at 1.0
    expectVec(glm::vec3(slider.modelMatrix[3]), {2, 0, 0});  // posed at 2.0
    // A collision node one unit along x under the moving lift drags its box along.
    expectDvec(obstacleAt(*model->animatedNodes.at("LiftCollision")), {1, 1, 0});
    // Copies share the animated meshes, and their bounds follow the matrix.
    EXPECT_EQ(copy.meshes[0], model->meshes[0]);
    expectVec(copy.meshes[0]->getBoundingBox().min, {-1, 0.75f, -1});

    // Exactly 170 does not wrap; past it the clock restarts at exactly 0.
    model->animationClock = 169.5f;
    model->animate(0.05f);  // 170.0 for Lift, 170.5 -> 0 for Slider, 0.5 for Ledge
    EXPECT_EQ(model->animationClock, 0.5f);
    expectVec(glm::vec3(lift.modelMatrix[3]), {0, 170, 0});  // extrapolated along 0-10
    expectVec(glm::vec3(slider.modelMatrix[3]), {0, 0, 0});
}

TEST_F(DynamicModelTest, FileWithoutAnimationStandsStill) {
    testing::internal::CaptureStdout();
    auto model = load("three_meshes.fbx");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(model->animationSpeed, 0.0f);
    EXPECT_EQ(model->animationDuration, 0.0f);
    model->animate(1.0f);
    EXPECT_EQ(model->animationClock, 0.0f);
    const AnimatedMesh& slab = *model->animatedNodes.at("FloorCollision");
    expectVec(glm::vec3(slab.modelMatrix[3]), {20, 3, 0});
    expectDvec(obstacleAt(slab), {20, 3, 0});
    EXPECT_EQ(model->meshes.size(), 2u);
}
