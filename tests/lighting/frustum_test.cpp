// Frustum culling against a real player camera: the boundaries of the sphere and box tests on
// every plane, the counters, the on/off switch and the fixed 60° shape.
#include "lighting/frustum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "physics/camera.h"
#include "physics/player.h"

namespace {

constexpr float nearPlane = 0.5f;
constexpr float farPlane = 100.0f;
constexpr float aspect = 1.5f;
constexpr float sixtyDegrees = 1.0471976f;

std::unique_ptr<PlayerCamera> makeCamera(glm::vec3 position, float yaw = 0.0f, float pitch = 0.0f,
                                         float fov = sixtyDegrees) {
    auto camera = std::make_unique<PlayerCamera>(nearPlane, farPlane, position, fov, aspect, 0.001f,
                                                 player.sounds());
    camera->yaw = yaw;
    camera->pitch = pitch;
    camera->setPosition(position.x, position.y, position.z);
    return camera;
}

// A frustum for a camera at the origin looking along -z, x right, y up.
Frustum originFrustum() {
    auto camera = makeCamera(glm::vec3(0.0f));
    Frustum f(*camera);
    f.update(*camera);
    return f;
}

// Where a side plane of the origin camera crosses the lateral axis at depth d, moved outwards by
// `beyond` measured along the plane's normal. The side planes pass through the eye and the edges
// of the far rectangle (half-size s = far * tan 30°, times the aspect for the width).
float lateralOffset(float halfSize, float depth, float beyond) {
    const float length = std::sqrt(farPlane * farPlane + halfSize * halfSize);
    return (halfSize * depth + beyond * length) / farPlane;
}

struct Side {
    const char* name;
    glm::vec3 outwards;  // lateral axis pointing out through this side
    float halfSize;
};

const float farHalfHeight = farPlane * 0.57735027f;
const Side sides[] = {{"left", {-1, 0, 0}, farHalfHeight* aspect},
                      {"right", {1, 0, 0}, farHalfHeight* aspect},
                      {"top", {0, 1, 0}, farHalfHeight},
                      {"bottom", {0, -1, 0}, farHalfHeight}};

TEST(Frustum, SphereTouchingTheNearOrFarPlaneFromOutsidePassesAndFartherIsCulled) {
    Frustum f = originFrustum();
    // The near plane is z = -0.5, the far plane z = -100; a unit sphere touches them from
    // outside at z = 0.5 and z = -101. These values are exact in floating point.
    EXPECT_TRUE(f.isSphereVisible({0, 0, 0.5f}, 1.0f));
    EXPECT_FALSE(f.isSphereVisible({0, 0, 0.51f}, 1.0f));
    EXPECT_TRUE(f.isSphereVisible({0, 0, -101.0f}, 1.0f));
    EXPECT_FALSE(f.isSphereVisible({0, 0, -101.01f}, 1.0f));
    // Behind the camera by more than the radius, and beyond the far distance.
    EXPECT_FALSE(f.isSphereVisible({0, 0, 3.0f}, 2.0f));
    EXPECT_FALSE(f.isSphereVisible({0, 0, -110.0f}, 5.0f));
    EXPECT_TRUE(f.isSphereVisible({0, 0, -50.0f}, 0.0f));
}

TEST(Frustum, SphereJustOutsideEachSidePlaneTouchesOrIsCulled) {
    Frustum f = originFrustum();
    const float radius = 2.0f, depth = 40.0f, margin = 0.01f;
    for (const Side& side : sides) {
        SCOPED_TRACE(side.name);
        const glm::vec3 axisPoint(0, 0, -depth);
        const glm::vec3 touching =
            axisPoint + side.outwards * lateralOffset(side.halfSize, depth, radius - margin);
        const glm::vec3 beyond =
            axisPoint + side.outwards * lateralOffset(side.halfSize, depth, radius + margin);
        EXPECT_TRUE(f.isSphereVisible(touching, radius));
        EXPECT_FALSE(f.isSphereVisible(beyond, radius));
    }
}

TEST(Frustum, BoxWhoseFarthestCornerLiesOnAPlaneIsCulled) {
    Frustum f = originFrustum();
    // Exactly on the near plane (z = -0.5) and on the far plane (z = -100): culled, while a
    // sphere of radius 0 at the same place passes.
    EXPECT_FALSE(f.isBoxVisible({-1, -1, -0.5f}, {1, 1, 0.0f}));
    EXPECT_TRUE(f.isBoxVisible({-1, -1, -0.5001f}, {1, 1, 0.0f}));
    EXPECT_TRUE(f.isSphereVisible({0, 0, -0.5f}, 0.0f));
    EXPECT_FALSE(f.isBoxVisible({-1, -1, -120.0f}, {1, 1, -100.0f}));
    EXPECT_TRUE(f.isBoxVisible({-1, -1, -120.0f}, {1, 1, -99.99f}));

    // Side planes: a box reaching out from beyond the plane, whose innermost deepest corner lies
    // just inside or just outside it.
    const float depth = 40.0f, margin = 0.01f;
    for (const Side& side : sides) {
        SCOPED_TRACE(side.name);
        for (float beyond : {-margin, margin}) {
            const glm::vec3 corner = glm::vec3(0, 0, -depth) +
                                     side.outwards * lateralOffset(side.halfSize, depth, beyond);
            const glm::vec3 far = corner + side.outwards * 10.0f + glm::vec3(0, 0, 1.0f);
            EXPECT_EQ(f.isBoxVisible(glm::min(corner, far), glm::max(corner, far)), beyond < 0)
                << "corner " << beyond << " outside the plane";
        }
    }
}

TEST(Frustum, PlanesFollowTheCameraPositionAndOrientation) {
    // Yaw a quarter turn: the camera at (10, 2, -5) looks along +x.
    auto camera = makeCamera({10, 2, -5}, 1.5707964f);
    Frustum f(*camera);
    f.update(*camera);
    EXPECT_TRUE(f.isSphereVisible({60, 2, -5}, 1.0f));
    EXPECT_FALSE(f.isSphereVisible({-40, 2, -5}, 1.0f));
    EXPECT_FALSE(f.isSphereVisible({10, 2, -55}, 1.0f));  // where the unturned camera looked
    EXPECT_TRUE(f.isBoxVisible({30, 0, -6}, {31, 1, -4}));

    // Pitched down by 1.2 rad: a point well below the eye is in view, one straight ahead is not.
    camera->pitch = 1.2f;
    camera->setPosition(10, 2, -5);
    f.update(*camera);
    EXPECT_TRUE(f.isSphereVisible({10 + 20 * std::cos(1.2f), 2 - 20 * std::sin(1.2f), -5}, 0.5f));
    EXPECT_FALSE(f.isSphereVisible({60, 2, -5}, 1.0f));
}

TEST(Frustum, CountersCountEveryTestOnceAndRestartAtUpdate) {
    auto camera = makeCamera(glm::vec3(0.0f));
    Frustum f(*camera);
    f.drawnCount = 7;
    f.culledCount = 9;
    f.update(*camera);
    EXPECT_EQ(f.drawnCount, 0);
    EXPECT_EQ(f.culledCount, 0);

    struct Step {
        bool visible;
        bool isBox;
        glm::vec3 a;
        glm::vec3 b;  // box maximum; x holds the sphere radius
    };
    const Step steps[] = {
        {true, false, {0, 0, -10}, {1, 0, 0}},    {false, false, {0, 0, 10}, {1, 0, 0}},
        {true, true, {-1, -1, -11}, {1, 1, -9}},  {false, true, {-1, -1, 9}, {1, 1, 11}},
        {false, true, {50, -1, -3}, {52, 1, -1}}, {true, false, {0, 0, -99}, {1, 0, 0}},
    };
    int drawn = 0, culled = 0;
    for (const Step& s : steps) {
        const bool result = s.isBox ? f.isBoxVisible(s.a, s.b) : f.isSphereVisible(s.a, s.b.x);
        EXPECT_EQ(result, s.visible);
        (result ? drawn : culled) += 1;
        EXPECT_EQ(f.drawnCount, drawn);
        EXPECT_EQ(f.culledCount, culled);
    }
    f.update(*camera);
    EXPECT_EQ(f.drawnCount, 0);
    EXPECT_EQ(f.culledCount, 0);
}

TEST(Frustum, SwitchedOffEveryTestPassesAndCountsAsDrawn) {
    Frustum f = originFrustum();
    f.enabled = false;
    EXPECT_TRUE(f.isSphereVisible({0, 0, 50}, 1.0f));
    EXPECT_TRUE(f.isBoxVisible({-1, -1, 9}, {1, 1, 11}));
    EXPECT_TRUE(f.isSphereVisible({0, 0, -10}, 1.0f));
    EXPECT_EQ(f.drawnCount, 3);
    EXPECT_EQ(f.culledCount, 0);
    f.enabled = true;
    EXPECT_FALSE(f.isSphereVisible({0, 0, 50}, 1.0f));
    EXPECT_EQ(f.culledCount, 1);
}

TEST(Frustum, ShapeIsFixedAtSixtyDegreesWhateverTheCameraFov) {
    // A point 40° above the view axis is on screen for a 90° camera but outside the fixed
    // 60° frustum, which stays the same for both cameras; 25° is inside for both.
    const float depth = 20.0f;
    const glm::vec3 at40(0, depth * std::tan(0.6981317f), -depth);
    const glm::vec3 at25(0, depth * std::tan(0.4363323f), -depth);
    for (float fov : {sixtyDegrees, 1.5707964f}) {
        SCOPED_TRACE(fov);
        auto camera = makeCamera(glm::vec3(0.0f), 0.0f, 0.0f, fov);
        Frustum f(*camera);
        f.update(*camera);
        EXPECT_NEAR(f.farHalfHeight, farPlane * 0.57735027f, 1e-3f);
        EXPECT_NEAR(f.farHalfWidth, f.farHalfHeight * aspect, 1e-3f);
        EXPECT_NEAR(f.nearHalfHeight, nearPlane * 0.57735027f, 1e-6f);
        EXPECT_NEAR(f.nearHalfWidth, f.nearHalfHeight * aspect, 1e-6f);
        EXPECT_FALSE(f.isSphereVisible(at40, 0.1f));
        EXPECT_TRUE(f.isSphereVisible(at25, 0.1f));
    }
}

}  // namespace
