// The caster tree answers as the plain test of every triangle's box would, and a segment that
// crosses a triangle is always reported.
#include "shadows/caster_tree.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Clips a segment against a box enlarged by a radius, then uses a linear scan of that test over
// the triangles' bounds as the expected answer for a tree built from the same positions and
// indices. The enlarged box keeps square corners, so with grow 0.5 a point 0.5 out on all three
// axes, about 0.87 from the corner, still counts as touching. A second pass needs no such model:
// it sends segments straight through the triangles themselves.
bool segmentMeetsGrownBox(glm::vec3 a, glm::vec3 b, glm::vec3 min, glm::vec3 max, float grow) {
    min -= glm::vec3(grow);
    max += glm::vec3(grow);
    float t0 = 0.0f, t1 = 1.0f;
    for (int i = 0; i < 3; ++i) {
        const float d = b[i] - a[i];
        // A segment parallel to this slab would divide by zero below, so it is decided by position
        // alone.
        if (d == 0.0f) {
            if (a[i] < min[i] || a[i] > max[i]) return false;
            continue;
        }
        const float ta = (min[i] - a[i]) / d, tb = (max[i] - a[i]) / d;
        // Sorting ta and tb handles either direction: going from 2 to -2 through 0..1 gives ta 0.5
        // and tb 0.25, so the span is 0.25 to 0.5.
        t0 = std::max(t0, std::min(ta, tb));
        t1 = std::min(t1, std::max(ta, tb));
    }
    return t0 <= t1;
}

TEST(CasterTree, AgreesWithEveryTrianglesBoxAndFindsCrossedTriangles) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f), small(-0.8f, 0.8f);
    std::vector<glm::vec3> positions;
    std::vector<std::uint32_t> indices;
    for (std::uint32_t t = 0; t < 300; ++t) {
        const glm::vec3 centre(coordinate(random), coordinate(random), coordinate(random));
        for (int corner = 0; corner < 3; ++corner) {
            indices.push_back(std::uint32_t(positions.size()));
            positions.push_back(centre + glm::vec3(small(random), small(random), small(random)));
        }
    }
    const CasterTree tree(positions, indices);
    int touched = 0, missed = 0;
    for (int query = 0; query < 2000; ++query) {
        const glm::vec3 a(coordinate(random), coordinate(random), coordinate(random));
        const glm::vec3 b =
            a + 0.3f * glm::vec3(coordinate(random), coordinate(random), coordinate(random));
        // Even queries test a bare segment, odd ones a thick one.
        const float radius = query % 2 == 0 ? 0.0f : 0.5f;
        bool expected = false;
        for (size_t i = 0; i < indices.size(); i += 3) {
            const glm::vec3 &p0 = positions[indices[i]], &p1 = positions[indices[i + 1]],
                            &p2 = positions[indices[i + 2]];
            expected = expected || segmentMeetsGrownBox(a, b, glm::min(p0, glm::min(p1, p2)),
                                                        glm::max(p0, glm::max(p1, p2)), radius);
        }
        ASSERT_EQ(tree.mayTouchCapsule(a, b, radius), expected) << "query " << query;
        (expected ? touched : missed) += 1;
    }
    // Guards against a lopsided sample, where a tree giving one constant answer could pass.
    EXPECT_GT(touched, 200);
    EXPECT_GT(missed, 200);

    // Through the middle of each triangle, crosswise.
    for (size_t i = 0; i < indices.size(); i += 3) {
        const glm::vec3 p0 = positions[indices[i]], p1 = positions[indices[i + 1]],
                        p2 = positions[indices[i + 2]];
        const glm::vec3 middle = (p0 + p1 + p2) / 3.0f;
        const glm::vec3 normal = glm::normalize(glm::cross(p1 - p0, p2 - p0));
        EXPECT_TRUE(tree.mayTouchCapsule(middle - normal, middle + normal, 0.0f)) << i / 3;
    }
    EXPECT_FALSE(CasterTree().mayTouchCapsule({0, 0, 0}, {1, 1, 1}, 1.0f)) << "no triangles";
}

}  // namespace
