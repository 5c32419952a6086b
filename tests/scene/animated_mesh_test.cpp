// Animated meshes: the key interpolation as the game defines it (unclamped positions, cursors,
// the rotation path with its quarter turns and transposition), bounds that follow the matrix, and
// the DynamicModel built from a real animated FBX file with box obstacles in a real Bullet world,
// and key lists that cannot be interpolated refused so that nothing non-finite is posed.
#include "scene/animated_mesh.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>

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

bool allFinite(const glm::mat4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return false;
    return true;
}

const float notANumber = std::numeric_limits<float>::quiet_NaN();
const float infinity = std::numeric_limits<float>::infinity();

}  // namespace

// Catches: a zero-length segment or a non-finite key let through (the interpolation divides by
// the segment's length: 0/0 or x/0), a fault found in one track blamed on the other, and
// well-formed lists (one key, falling times across two animations, equal values) refused.
TEST(AnimatedMeshKeys, FaultsOfTheKeyLists) {
    const glm::vec4 identity(1, 0, 0, 0);
    struct Case {
        const char* what;
        std::vector<PositionKey> positions;
        std::vector<RotationKey> rotations;
        const char* fault;  // empty: usable
    };
    const Case cases[] = {
        {"rising times", {{0, {0, 0, 0}}, {10, {0, 1, 0}}}, {{0, identity}, {5, identity}}, ""},
        {"a single key of each", {{3, {1, 2, 3}}}, {{3, identity}}, ""},
        {"a second animation starting over", {{0, {}}, {170, {}}, {0, {}}, {170, {}}}, {}, ""},
        {"same value twice at different times", {{0, {1, 1, 1}}, {1, {1, 1, 1}}}, {}, ""},
        {"zero-length first segment",
         {{5, {0, 0, 0}}, {5, {0, 1, 0}}, {10, {0, 2, 0}}},
         {},
         "position keys 0 and 1 share the time 5"},
        {"only two keys at one time",
         {},
         {{2, identity}, {2, identity}},
         "rotation keys 0 and 1 share the time 2"},
        {"NaN time", {{0, {}}, {notANumber, {}}}, {}, "position key 1 is not finite"},
        {"infinite position", {{0, {0, infinity, 0}}, {1, {}}}, {}, "position key 0 is not finite"},
        {"NaN in a single, unused key",
         {{0, {notANumber, 0, 0}}},
         {},
         "position key 0 is not finite"},
        {"NaN quaternion component",
         {{0, {}}, {1, {}}},
         {{0, identity}, {1, {1, 0, notANumber, 0}}},
         "rotation key 1 is not finite"},
        {"infinite rotation time",
         {},
         {{-infinity, identity}, {0, identity}},
         "rotation key 0 is not finite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnimatedMesh node;
        node.positionKeys = c.positions;
        node.rotationKeys = c.rotations;
        EXPECT_EQ(node.keyFault(), c.fault);
    }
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
                                              frustum,
                                              ModelPlace{"assets/", "assets/textures/dungeon/"});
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

// Catches: a drawn pose off the last two steps at either end (0 must be the pose after the
// previous step, 1 the latest, exactly), a blend that moves the obstacles (collision stays with
// the latest step), poses left blended after drawing, a re-pose without time or after the clock
// was set blended from a stale pose, and a turn or scale blended off its arc.
TEST_F(DynamicModelTest, DrawnPosesBlendTheLastTwoStepsAndLeaveTheObstacles) {
    auto model = load("platforms.fbx");
    Mesh& liftBody = *model->meshes[0];
    const AnimatedMesh& liftCollision = *model->animatedNodes.at("LiftCollision");
    model->animate(0.1f);  // Lift posed at clock 1
    const glm::mat4 previous = liftBody.modelMatrix;
    model->animate(0.1f);  // at clock 4
    const glm::mat4 latest = liftBody.modelMatrix;
    ASSERT_NE(previous, latest);
    const glm::dvec3 obstacle = obstacleAt(liftCollision);

    const struct {
        float alpha;
        float rise;  // of the lift body from its previous pose
    } cases[] = {{0.0f, 0.0f}, {0.25f, 0.75f}, {0.5f, 1.5f}, {1.0f, 3.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alpha);
        model->showBlendedPoses(c.alpha);
        if (c.alpha == 0.0f) {
            EXPECT_EQ(liftBody.modelMatrix, previous);
        }
        if (c.alpha == 1.0f) {
            EXPECT_EQ(liftBody.modelMatrix, latest);
        }
        expectVec(glm::vec3(liftBody.modelMatrix[3]),
                  glm::vec3(previous[3]) + glm::vec3(0, c.rise, 0));
        EXPECT_EQ(glm::mat3(liftBody.modelMatrix), glm::mat3(latest));
        expectDvec(obstacleAt(liftCollision), obstacle);
    }
    model->showLatestPoses();
    EXPECT_EQ(liftBody.modelMatrix, latest);

    model->animate(0.0f);  // a re-pose without time: nothing to blend from
    model->showBlendedPoses(0.0f);
    EXPECT_EQ(liftBody.modelMatrix, model->latestPoses[0]);
    model->animationClock = 100.0f;  // set from outside, as a restart does
    model->animate(0.1f);
    model->showBlendedPoses(0.0f);
    EXPECT_EQ(liftBody.modelMatrix, model->latestPoses[0]);

    // A quarter turn about y with the scale doubling, blended half way: an eighth of a turn at
    // one and a half times the size, the translation half way.
    model->previousPoses[0] = glm::translate(glm::mat4(1.0f), glm::vec3(0, 2, 0));
    model->latestPoses[0] = glm::scale(
        glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(4, 2, 0)), 1.5707964f, {0, 1, 0}),
        glm::vec3(2.0f));
    model->showBlendedPoses(0.5f);
    const glm::mat4 expected = glm::scale(
        glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(2, 2, 0)), 0.7853982f, {0, 1, 0}),
        glm::vec3(1.5f));
    for (int c = 0; c < 4; ++c)
        expectVec(glm::vec3(liftBody.modelMatrix[c]), glm::vec3(expected[c]));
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

// Catches: a pose that overflows (keys 1e-30 apart extrapolated to the clock's 170, or a huge
// quaternion squared) reaching the model matrix and the obstacle, and a refused node that is
// reported again every frame.
TEST_F(DynamicModelTest, NonFinitePoseFallsBackToTheFileTransformation) {
    auto cube = scenetest::makeUnitCorners();
    const glm::mat4 file = glm::translate(glm::mat4(1.0f), {3, 4, 5});
    struct Case {
        const char* what;
        std::vector<PositionKey> positions;
        std::vector<RotationKey> rotations;
    };
    const Case cases[] = {
        {"far extrapolation of a very short segment",
         {{0.0f, {0, 0, 0}}, {1e-30f, {1e10f, 0, 0}}},
         {}},
        {"huge quaternion", {}, {{0.0f, {0, 1e25f, 0, 0}}, {10.0f, {0, 1e25f, 1, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnimatedMesh node;
        node.nodeName = "Runner";
        node.fileName = "scenes/test.fbx";
        node.nodeTransform = file;
        node.extractGeometry(*cube, glm::mat4(1.0f));
        node.buildObstacle(*obstacles);
        node.positionKeys = c.positions;
        node.rotationKeys = c.rotations;
        ASSERT_TRUE(node.keyFault().empty());  // nothing to see in the keys themselves

        testing::internal::CaptureStderr();
        node.update(glm::mat4(1.0f), 170.0f);
        node.update(glm::mat4(1.0f), 170.0f);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err,
                  "Animation of node \"Runner\" in scenes/test.fbx refused: the pose at time 170 "
                  "is not finite; the node keeps its file transformation\n");
        EXPECT_TRUE(allFinite(node.modelMatrix));
        EXPECT_EQ(node.modelMatrix, file);
        const BoxObstacle* box = obstacles->getObstacle(node.obstacleHandle);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->position, glm::dvec3(3, 4, 5));
    }
}

// Catches: a refused node still animated (NaN matrix and obstacle from the zero-length segment or
// the infinite key), the refusal without the file and node named or written more than once, the
// node not kept at its file transformation (its collision child's box with it), and the good
// node beside them refused too.
TEST_F(DynamicModelTest, RefusesTracksThatCannotBeInterpolated) {
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    auto model = load("bad_tracks.fbx");
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    // Which key of Runaway's track is infinite is the importer's business (it resamples the three
    // axis curves); the line names the file, the node and the fault.
    EXPECT_THAT(err,
                testing::MatchesRegex(
                    "Animation of node \"Runaway\" in bad_tracks\\.fbx refused: position key "
                    "[01] is not finite; the node keeps its file transformation\n"
                    "Animation of node \"Stutter\" in bad_tracks\\.fbx refused: position "
                    "keys 0 and 1 share the time 3; the node keeps its file transformation\n"));

    const AnimatedMesh& mover = *model->animatedNodes.at("Mover");
    const AnimatedMesh& stutter = *model->animatedNodes.at("Stutter");
    const AnimatedMesh& runaway = *model->animatedNodes.at("Runaway");
    EXPECT_EQ(mover.positionKeys.size(), 2u);
    EXPECT_TRUE(stutter.positionKeys.empty() && stutter.rotationKeys.empty());
    EXPECT_TRUE(runaway.positionKeys.empty() && runaway.rotationKeys.empty());

    // Frames from clock 0 on: the zero-length segment at 3 would divide by zero before it.
    testing::internal::CaptureStderr();
    for (int frame = 0; frame < 20; ++frame) {
        model->animate(0.1f);  // three root nodes: the clock moves 3.0 per frame
        for (const auto& [name, node] : model->animatedNodes) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(allFinite(node->modelMatrix)) << "frame " << frame;
        }
        expectVec(glm::vec3(stutter.modelMatrix[3]), {5, 0, 0});
        expectVec(glm::vec3(runaway.modelMatrix[3]), {-5, 0, 0});
        expectDvec(obstacleAt(*model->animatedNodes.at("StutterCollision")), {5, 0, 0});
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // refused once, at load
    // The good node went on: posed at clock 58 (the last frame's first step), extrapolated.
    expectVec(glm::vec3(mover.modelMatrix[3]), {0, 58, 0});
}
