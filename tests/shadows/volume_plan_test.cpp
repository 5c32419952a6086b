// The shadow volumes' per-caster decisions: how far a volume is extruded and which are counted
// depth-pass. The depth-pass decision must be conservative: a volume that may hold the eye or the
// near plane is never counted depth-pass. Checked against points sampled from the volumes
// themselves, and on hand-made cases.
#include "shadows/volume_plan.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <random>

namespace {

constexpr float reach = 23.0f;

VolumeView viewFrom(glm::vec3 eye, float nearPlane = 0.1f) {
    return volumeView(glm::perspective(1.0471976f, 1.25f, nearPlane, 200.0f), eye);
}

TEST(VolumeView, TheEyeSphereHoldsTheNearRectangle) {
    for (const float nearPlane : {0.1f, 0.5f, 2.0f}) {
        const float tx = std::tan(0.5235988f) * 1.25f, ty = std::tan(0.5235988f);
        EXPECT_NEAR(viewFrom({1.0f, 2.0f, 3.0f}, nearPlane).eyeRadius,
                    nearPlane * std::sqrt(1.0f + tx * tx + ty * ty), 1e-3f * nearPlane);
    }
}

TEST(VolumePlan, HandMadeCases) {
    const VolumeView view = viewFrom({0.0f, 0.0f, 0.0f});
    struct Case {
        const char* what;
        CasterSphere caster;
        glm::vec3 light;
        bool mayHoldEye;
        float reachScale;
    };
    const Case cases[] = {
        {"lit from beside", {{0, 0, -10}, 1}, {6, 0, -10}, false, 5.0f / 23.0f},
        {"shadow thrown away from the eye", {{0, 0, 8}, 1}, {0, 0, 4}, false, 3.0f / 23.0f},
        {"shadow thrown at the eye", {{0, 0, 5}, 1}, {0, 0, 10}, true, 4.0f / 23.0f},
        {"beside, shadow thrown sideways", {{30, 0, 5}, 1}, {25, 0, 5}, false, 4.0f / 23.0f},
        {"between the light and the eye", {{0, 0, -3}, 1}, {0, 0, -8}, true, 4.0f / 23.0f},
        {"the light inside the caster's sphere", {{0, 0, -10}, 2}, {0, 1, -10}, true, 0.0f},
        {"far from the light", {{0, 0, -30}, 1}, {0, 0, -2}, false, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(volumeMayHoldEye(c.caster, c.light, view), c.mayHoldEye);
        EXPECT_NEAR(reachScaleFor(c.caster, c.light, reach), c.reachScale, 1e-5f);
    }
}

TEST(VolumePlan, EverySwitchOffIsTheReferenceAndTheFarCapStaysWhereItCanBeCrossed) {
    const CasterSphere caster{{0.0f, 0.0f, -10.0f}, 1.0f};
    const glm::vec3 light(6.0f, 0.0f, -10.0f);
    const VolumeView near = viewFrom({0.0f, 0.0f, 0.0f});
    const VolumeView far = viewFrom({0.0f, 0.0f, 30.0f});

    const VolumePlan off = planVolume({caster}, light, reach, near, LightPassSwitches::allOff());
    EXPECT_EQ(off.reachScale, 0.0f);
    EXPECT_FALSE(off.depthPass);
    EXPECT_TRUE(off.farCap);

    LightPassSwitches finite = LightPassSwitches{};
    finite.volumeReach = true;
    const VolumePlan withinReach = planVolume({caster}, light, reach, near, finite);
    EXPECT_TRUE(withinReach.depthPass);
    EXPECT_FALSE(withinReach.farCap);
    const VolumePlan beyondReach = planVolume({caster}, light, reach, far, finite);
    EXPECT_TRUE(beyondReach.depthPass);
    EXPECT_TRUE(beyondReach.farCap) << "seen from beyond the reach a finite far cap can be crossed";
    LightPassSwitches infinite = LightPassSwitches{};
    infinite.volumeReach = false;
    EXPECT_FALSE(planVolume({caster}, light, reach, far, infinite).farCap)
        << "a far cap at infinity is never crossed";
}

// Random casters, lights and eyes; points sampled from each volume. A sampled point within the
// eye's sphere means depth-pass is not allowed.
TEST(VolumePlan, DepthPassOnlyWhereNoPointSampledFromTheVolumeIsNearTheEye) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const auto inBall = [&](float radius) {
        glm::vec3 p;
        do {
            p = glm::vec3(unit(random), unit(random), unit(random));
        } while (glm::dot(p, p) > 1.0f);
        return p * radius;
    };
    int depthPass = 0, checked = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        const glm::vec3 eye = inBall(4.0f);
        // Near planes up to 1.6 away give eye spheres that volumes sampled here can reach.
        const VolumeView view = viewFrom(eye, 0.1f + 1.5f * std::abs(unit(random)));
        const glm::vec3 light = inBall(20.0f);
        const CasterSphere caster{light + inBall(12.0f), 0.2f + 3.0f * std::abs(unit(random))};
        if (volumeMayHoldEye(caster, light, view)) continue;
        ++depthPass;
        for (int s = 0; s < 300; ++s) {
            const glm::vec3 q = caster.centre + inBall(caster.radius);
            const float t = 1.0f + 40.0f * std::abs(unit(random)) * std::abs(unit(random));
            ++checked;
            ASSERT_GT(glm::distance(light + (q - light) * t, eye), view.eyeRadius)
                << "trial " << trial << ": depth-pass for a volume round the eye";
        }
    }
    // The sampling must have reached the decision often.
    EXPECT_GT(depthPass, 300);
}

// A wall much larger than its distance to the light: its sphere holds the light, so only its
// triangles can tell whether the eye stands in its shadow.
TEST(VolumePlan, TheTrianglesDecideForACasterWhoseSphereHoldsTheLight) {
    // A closed slab 40 x 40, 0.5 thick, in the plane z = 0 … -0.5; the light 1 in front of it.
    std::vector<glm::vec3> positions;
    for (float z : {0.0f, -0.5f}) {
        for (float y : {-20.0f, 20.0f}) {
            for (float x : {-20.0f, 20.0f}) positions.push_back({x, y, z});
        }
    }
    const std::vector<std::uint32_t> indices = {0, 1, 3, 0, 3, 2, 4, 7, 5, 4, 6, 7,
                                                0, 4, 5, 0, 5, 1, 2, 3, 7, 2, 7, 6,
                                                0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    const CasterTree tree(positions, indices);
    const glm::mat4 placement = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -10.0f));
    const CasterShape wall{{{0.0f, 0.0f, -10.25f}, 28.3f}, &tree, placement};
    const glm::vec3 light(0.0f, 0.0f, -9.0f);
    struct Case {
        const char* what;
        glm::vec3 eye;
        bool mayHold;
    };
    const Case cases[] = {
        {"on the light's side", {3.0f, 1.0f, -2.0f}, false},
        {"behind the wall", {3.0f, 1.0f, -14.0f}, true},
        {"just in front of the wall, the near plane touching it", {3.0f, 1.0f, -9.95f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const VolumeView view = viewFrom(c.eye);
        EXPECT_TRUE(volumeMayHoldEye(wall.sphere, light, view)) << "the sphere alone cannot say";
        EXPECT_EQ(volumeMayHoldEye(wall, light, view), c.mayHold);
    }
}

}  // namespace
