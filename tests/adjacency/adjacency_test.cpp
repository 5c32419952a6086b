// Adjacency build: welding of split vertices, the triangles-with-adjacency order, closedness and
// the console lines of each failure.
#include "shadows/adjacency.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

struct Geometry {
    std::vector<glm::vec3> positions;
    std::vector<std::uint32_t> indices;
};

// Appends an axis-aligned cube whose 24 vertices are split per side, as an importer delivers a
// cube with flat normals; triangles wound counter-clockwise seen from outside.
void addSplitCube(Geometry& g, glm::vec3 minCorner, float size) {
    const glm::vec3 centre = minCorner + glm::vec3(size / 2);
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.0f, 1.0f}) {
            glm::vec3 n(0), u(0), v(0);
            n[axis] = sign;
            u[(axis + 1) % 3] = 1;
            v = glm::cross(n, u);
            const glm::vec3 faceCentre = centre + n * (size / 2);
            const auto base = static_cast<std::uint32_t>(g.positions.size());
            for (glm::vec2 corner :
                 {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
                g.positions.push_back(faceCentre + (corner.x * u + corner.y * v) * (size / 2));
            }
            for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) g.indices.push_back(base + i);
        }
    }
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

struct Captured {
    AdjacencyResult result;
    std::vector<std::string> output;
};

Captured build(const Geometry& g) {
    testing::internal::CaptureStdout();
    AdjacencyResult result = buildAdjacency(g.positions, g.indices);
    return {result, lines(testing::internal::GetCapturedStdout())};
}

// Checks what a closed, consistently wound surface must give: each output triangle keeps its
// face's corners (by position) and winding, and each opposite vertex closes, with the edge
// reversed, one of the surface's own triangles.
void expectValidAdjacency(const Geometry& g, const std::vector<std::uint32_t>& out) {
    ASSERT_EQ(out.size(), g.indices.size() * 2);
    std::set<std::vector<std::uint32_t>> triangles;  // every rotation of every welded triangle
    for (std::size_t f = 0; f < out.size() / 6; ++f) {
        const std::uint32_t w[3] = {out[6 * f], out[6 * f + 2], out[6 * f + 4]};
        for (int r = 0; r < 3; ++r) triangles.insert({w[r], w[(r + 1) % 3], w[(r + 2) % 3]});
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(g.positions[w[c]], g.positions[g.indices[3 * f + c]]) << "face " << f;
        }
    }
    for (std::size_t f = 0; f < out.size() / 6; ++f) {
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t a = out[6 * f + 2 * c];
            const std::uint32_t opposite = out[6 * f + 2 * c + 1];
            const std::uint32_t b = out[6 * f + (2 * c + 2) % 6];
            EXPECT_TRUE(triangles.count({b, a, opposite}))
                << "face " << f << " edge " << c << ": (" << b << ", " << a << ", " << opposite
                << ") is not a triangle of the surface";
        }
    }
}

std::set<std::uint32_t> distinct(const std::vector<std::uint32_t>& v) {
    return {v.begin(), v.end()};
}

TEST(Adjacency, SplitNormalCubeWeldsToEightCornersAndGivesSeventyTwoIndices) {
    Geometry cube;
    addSplitCube(cube, glm::vec3(-1), 2);
    const Captured c = build(cube);
    ASSERT_TRUE(c.result.success);
    EXPECT_THAT(c.output, IsEmpty());
    EXPECT_EQ(c.result.indices.size(), 72u);
    EXPECT_EQ(distinct(c.result.indices).size(), 8u);
    expectValidAdjacency(cube, c.result.indices);
}

TEST(Adjacency, TetrahedronGivesTheExactAdjacencyOrderWithFirstSeenIndices) {
    // Each face has its own three vertices; welding maps each corner to the first vertex seen
    // at that position: A = 0, C = 1, B = 2, D = 5.
    const glm::vec3 A(0, 0, 0), B(1, 0, 0), C(0, 1, 0), D(0, 0, 1);
    Geometry g;
    g.positions = {A, C, B, A, B, D, B, C, D, C, A, D};
    g.indices = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const Captured c = build(g);
    ASSERT_TRUE(c.result.success);
    // Per face: w0, opposite(w0,w1), w1, opposite(w1,w2), w2, opposite(w2,w0).
    EXPECT_THAT(c.result.indices, ElementsAreArray<std::uint32_t>({
                                      0, 5, 1, 5, 2, 5,  // A C B, every neighbour's corner is D
                                      0, 1, 2, 1, 5, 1,  // A B D: opposite C
                                      2, 0, 1, 0, 5, 0,  // B C D: opposite A
                                      1, 2, 0, 2, 5, 2,  // C A D: opposite B
                                  }));
}

TEST(Adjacency, TwoCubesTouchingAtACornerShareOneWeldedIndexAndSucceed) {
    Geometry g;
    addSplitCube(g, glm::vec3(0), 1);
    addSplitCube(g, glm::vec3(1), 1);
    const Captured c = build(g);
    ASSERT_TRUE(c.result.success);
    EXPECT_THAT(c.output, IsEmpty());
    EXPECT_EQ(c.result.indices.size(), 144u);
    EXPECT_EQ(distinct(c.result.indices).size(), 15u);
    expectValidAdjacency(g, c.result.indices);
}

TEST(Adjacency, NegativeZeroWeldsWithPositiveZero) {
    // A split cube centred on the origin would not show it: give every side its own copy and
    // write the zero coordinates of one side's corners as -0.0.
    Geometry g;
    addSplitCube(g, glm::vec3(0), 1);
    int negated = 0;
    for (std::size_t i = 0; i < 4; ++i) {  // the first side (-x) lies in the plane x = 0
        for (int k = 0; k < 3; ++k) {
            if (g.positions[i][k] == 0.0f) {
                g.positions[i][k] = -0.0f;
                ++negated;
            }
        }
    }
    ASSERT_GT(negated, 4);
    const Captured c = build(g);
    ASSERT_TRUE(c.result.success) << testing::PrintToString(c.output);
    EXPECT_EQ(distinct(c.result.indices).size(), 8u);
}

TEST(Adjacency, OpenQuadFailsWithBothLinesAndNoIndices) {
    Geometry quad;
    quad.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    quad.indices = {0, 1, 2, 0, 2, 3};
    testing::internal::CaptureStdout();
    const AdjacencyResult result = buildSilhouette("Floor_quad", quad.positions, quad.indices);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Load Sillhouette: Floor_quad\n"
              "getNeigbor failed: Edge was missing one or two neighbouring faces.\n"
              "Failed calculation of Sillhouette: Floor_quad\n");
    EXPECT_FALSE(result.success);
    EXPECT_THAT(result.indices, IsEmpty());
}

TEST(Adjacency, ClosedMeshThroughBuildSilhouetteWritesOnlyTheLoadLine) {
    Geometry cube;
    addSplitCube(cube, glm::vec3(0), 1);
    testing::internal::CaptureStdout();
    const AdjacencyResult result = buildSilhouette("Pillar", cube.positions, cube.indices);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Load Sillhouette: Pillar\n");
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.indices.size(), 72u);
}

// Surfaces that are not simple closed manifolds, with the lines each produces, in order.
TEST(Adjacency, NonManifoldAndMalformedInputReportEachProblem) {
    const std::string third = "addNeigbor failed: Edge already has two.";
    const std::string noNeighbour = "getNeigbor failed: Could not find a neighbour.";
    const std::string open = "getNeigbor failed: Edge was missing one or two neighbouring faces.";
    const std::string noOpposite =
        "getOppositeIndex failed: Could not find an index different from edge in the same face.";

    const glm::vec3 A(0, 0, 0), B(1, 0, 0), C(0, 1, 0), D(0, 0, 1), E(0, -1, 0), F(0, 0, -1);
    struct Case {
        const char* fault;
        Geometry geometry;
        bool success;
        std::vector<std::string> output;
    };
    const std::vector<Case> cases = {
        // Two closed solids sharing the edge A-B: that edge has four faces. The two faces not
        // recorded on it fall back to face 0 as neighbour; the build still completes.
        {"edge shared by two solids",
         {{A, B, C, D, E, F},
          {0, 2, 1, 0, 1, 3, 1, 2, 3, 2, 0, 3, 0, 1, 4, 0, 5, 1, 1, 5, 4, 4, 5, 0}},
         true,
         {third, third, noNeighbour, noNeighbour}},
        // A fin on a closed tetrahedron: a third face on A-B, then an open edge.
        {"fin on a closed solid",
         {{A, B, C, D, E}, {0, 2, 1, 0, 1, 3, 1, 2, 3, 2, 0, 3, 0, 1, 4}},
         false,
         {third, noNeighbour, open}},
        // A degenerate face across A-B has no corner off the edge.
        {"degenerate neighbour", {{A, B, C}, {0, 1, 2, 1, 0, 0}}, false, {third, noOpposite, open}},
        {"index past the last vertex",
         {{A, B, C}, {0, 1, 3}},
         false,
         {"buildAdjacency failed: a face refers to a vertex that does not exist."}},
        {"index count not a multiple of three",
         {{A, B, C}, {0, 1, 2, 0}},
         false,
         {"buildAdjacency failed: the index count is not a multiple of three."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const Captured built = build(c.geometry);
        EXPECT_EQ(built.result.success, c.success);
        EXPECT_EQ(built.output, c.output);
        if (c.success) {
            EXPECT_EQ(built.result.indices.size(), c.geometry.indices.size() * 2);
        } else {
            EXPECT_THAT(built.result.indices, IsEmpty());
        }
    }
}

}  // namespace
