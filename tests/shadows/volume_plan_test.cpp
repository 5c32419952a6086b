// The shadow volumes' per-caster decisions: which casters can be skipped, how far a volume is
// extruded and which are counted depth-pass. Each decision must be conservative: a volume whose
// shadow (within the light's reach) can show is never dropped, and a volume that may hold the eye
// or the near plane is never counted depth-pass. Checked against points sampled from the volumes
// themselves, and on hand-made cases.
#include "shadows/volume_plan.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <random>

namespace {

constexpr float reach = 23.0f;

VolumeView viewFrom(glm::vec3 eye, glm::vec3 target, float nearPlane = 0.1f) {
    const glm::mat4 view = glm::lookAt(eye, target, glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::mat4 projection = glm::perspective(1.0471976f, 1.25f, nearPlane, 200.0f);
    return volumeView(view, projection, eye);
}

bool inside(const VolumeView& view, glm::vec3 p) {
    for (const glm::vec4& plane : view.planes) {
        if (glm::dot(glm::vec3(plane), p) + plane.w < 0.0f) return false;
    }
    return true;
}

TEST(VolumeView, PlanesHoldWhatTheProjectionShowsAndTheEyeSphereHoldsTheNearRectangle) {
    const glm::vec3 eye(1.0f, 2.0f, 3.0f);
    const VolumeView view = viewFrom(eye, eye + glm::vec3(0.0f, 0.0f, -1.0f), 0.5f);
    struct Case {
        glm::vec3 offset;
        bool seen;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, -5.0f}, true},  {{0.0f, 0.0f, -0.4f}, false},  // before the near plane
        {{0.0f, 0.0f, 5.0f}, false},  {{2.8f, 0.0f, -5.0f}, true},   // tan 30 * 1.25 * 5 = 3.6
        {{3.8f, 0.0f, -5.0f}, false}, {{0.0f, 2.7f, -5.0f}, true},   // tan 30 * 5 = 2.89
        {{0.0f, 3.0f, -5.0f}, false}, {{0.0f, 0.0f, -199.0f}, true}, {{0.0f, 0.0f, -201.0f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(inside(view, eye + c.offset), c.seen) << c.offset.x << " " << c.offset.z;
    }
    const float tx = std::tan(0.5235988f) * 1.25f, ty = std::tan(0.5235988f);
    EXPECT_NEAR(view.eyeRadius, 0.5f * std::sqrt(1.0f + tx * tx + ty * ty), 1e-3f);
}

TEST(VolumePlan, HandMadeCases) {
    // The eye at the origin looking down -z.
    const VolumeView view = viewFrom({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f});
    struct Case {
        const char* what;
        CasterSphere caster;
        glm::vec3 light;
        bool meetsView, mayHoldEye;
        float reachScale;
    };
    const Case cases[] = {
        {"in front, lit from beside", {{0, 0, -10}, 1}, {6, 0, -10}, true, false, 5.0f / 23.0f},
        {"behind the eye, shadow thrown away from the view",
         {{0, 0, 8}, 1},
         {0, 0, 4},
         false,
         false,
         3.0f / 23.0f},
        {"behind the eye, shadow thrown into the view",
         {{0, 0, 5}, 1},
         {0, 0, 10},
         true,
         true,
         4.0f / 23.0f},
        {"beside and behind, shadow thrown sideways",
         {{30, 0, 5}, 1},
         {25, 0, 5},
         false,
         false,
         4.0f / 23.0f},
        {"between the light and the eye", {{0, 0, -3}, 1}, {0, 0, -8}, true, true, 4.0f / 23.0f},
        {"the light inside the caster's sphere", {{0, 0, -10}, 2}, {0, 1, -10}, true, true, 0.0f},
        {"far from the light", {{0, 0, -30}, 1}, {0, 0, -2}, true, false, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(volumeMeetsView(c.caster, c.light, reach, view), c.meetsView);
        EXPECT_EQ(volumeMayHoldEye(c.caster, c.light, view), c.mayHoldEye);
        EXPECT_NEAR(reachScaleFor(c.caster, c.light, reach), c.reachScale, 1e-5f);
    }
}

TEST(VolumePlan, EverySwitchOffIsTheReferenceAndTheFarCapStaysWhereItCanBeCrossed) {
    const CasterSphere caster{{0.0f, 0.0f, -10.0f}, 1.0f};
    const glm::vec3 light(6.0f, 0.0f, -10.0f);
    const VolumeView near = viewFrom({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f});
    const VolumeView far = viewFrom({0.0f, 0.0f, 30.0f}, {0.0f, 0.0f, -1.0f});

    const VolumePlan off = planVolume({caster}, light, reach, near, RenderSwitches::allOff());
    EXPECT_TRUE(off.draw);
    EXPECT_EQ(off.reachScale, 0.0f);
    EXPECT_FALSE(off.depthPass);
    EXPECT_TRUE(off.farCap);

    const VolumePlan withinReach =
        planVolume({caster}, light, reach, near, RenderSwitches::allOn());
    EXPECT_TRUE(withinReach.depthPass);
    EXPECT_FALSE(withinReach.farCap);
    const VolumePlan beyondReach = planVolume({caster}, light, reach, far, RenderSwitches::allOn());
    EXPECT_TRUE(beyondReach.depthPass);
    EXPECT_TRUE(beyondReach.farCap) << "seen from beyond the reach a finite far cap can be crossed";
    RenderSwitches infinite = RenderSwitches::allOn();
    infinite.volumeReach = false;
    EXPECT_FALSE(planVolume({caster}, light, reach, far, infinite).farCap)
        << "a far cap at infinity is never crossed";
}

// Random casters, lights and eyes; points sampled from each volume's part within reach (and from
// the whole volume for the eye test). A sampled point in view means the caster must not be
// culled; a sampled point within the eye's sphere means depth-pass is not allowed.
TEST(VolumePlan, DecisionsAreConservativeForPointsSampledFromTheVolumes) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const auto inBall = [&](float radius) {
        glm::vec3 p;
        do {
            p = glm::vec3(unit(random), unit(random), unit(random));
        } while (glm::dot(p, p) > 1.0f);
        return p * radius;
    };
    int culled = 0, depthPass = 0, checkedView = 0, checkedEye = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        const glm::vec3 eye = inBall(4.0f);
        // Near planes up to 1.6 away give eye spheres that volumes sampled here can reach.
        const VolumeView view = viewFrom(eye, eye + inBall(1.0f) + glm::vec3(0.0f, 0.0f, -0.2f),
                                         0.1f + 1.5f * std::abs(unit(random)));
        const glm::vec3 light = inBall(20.0f);
        const CasterSphere caster{light + inBall(12.0f), 0.2f + 3.0f * std::abs(unit(random))};
        const bool meets = volumeMeetsView(caster, light, reach, view);
        const bool mayHold = volumeMayHoldEye(caster, light, view);
        culled += !meets;
        depthPass += !mayHold;
        for (int s = 0; s < 300 && (!meets || !mayHold); ++s) {
            const glm::vec3 q = caster.centre + inBall(caster.radius);
            const float t = 1.0f + 40.0f * std::abs(unit(random)) * std::abs(unit(random));
            const glm::vec3 p = light + (q - light) * t;
            if (!meets && glm::distance(p, light) < reach) {
                ++checkedView;
                ASSERT_FALSE(inside(view, p)) << "trial " << trial << ": a culled shadow shows";
            }
            if (!mayHold) {
                ++checkedEye;
                ASSERT_GT(glm::distance(p, eye), view.eyeRadius)
                    << "trial " << trial << ": depth-pass for a volume round the eye";
            }
        }
    }
    // The sampling must have reached both decisions often.
    EXPECT_GT(culled, 100);
    EXPECT_GT(depthPass, 300);
    EXPECT_GT(checkedView, 10000);
    EXPECT_GT(checkedEye, 10000);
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
        const VolumeView view = viewFrom(c.eye, c.eye + glm::vec3(1.0f, 0.0f, 0.0f));
        EXPECT_TRUE(volumeMayHoldEye(wall.sphere, light, view)) << "the sphere alone cannot say";
        EXPECT_EQ(volumeMayHoldEye(wall, light, view), c.mayHold);
    }
}

}  // namespace
