// Adjacency build in three steps named after their messages: addNeigbor records the faces of
// every edge, getNeigbor finds the face across each edge, getOppositeIndex finds that face's
// corner off the edge. Both lookup structures are ordered trees, so the build is O(F log F).
#include "shadows/adjacency.h"

#include <array>
#include <cstdint>
#include <iostream>
#include <map>

namespace {

// Positions ordered by x, then y, then z, compared as floats: -0.0 and +0.0 are equal here, so
// vertices on either side of a zero coordinate weld.
struct PositionLess {
    bool operator()(const glm::vec3& a, const glm::vec3& b) const {
        if (a.x < b.x) return true;
        if (b.x < a.x) return false;
        if (a.y < b.y) return true;
        if (b.y < a.y) return false;
        return a.z < b.z;
    }
};

// The two welded indices of an edge, smaller first, packed so that the ordering of the key is
// by the first index, then the second.
using EdgeKey = std::uint64_t;

EdgeKey edgeKey(std::uint32_t a, std::uint32_t b) {
    if (b < a) std::swap(a, b);
    return (static_cast<EdgeKey>(a) << 32) | b;
}

// The faces on an edge; -1 marks an empty slot.
struct EdgeFaces {
    std::int32_t first = -1;
    std::int32_t second = -1;
};

using Face = std::array<std::uint32_t, 3>;

// Records `face` on the edge and returns the edge's entry (map nodes stay where they are, so the
// second pass can use the entry without another lookup).
EdgeFaces* addNeigbor(std::map<EdgeKey, EdgeFaces>& edges, EdgeKey key, std::int32_t face) {
    EdgeFaces& faces = edges[key];
    if (faces.first == -1) {
        faces.first = face;
    } else if (faces.second == -1) {
        faces.second = face;
    } else {
        std::cout << "addNeigbor failed: Edge already has two." << std::endl;
    }
    return &faces;
}

bool failInput(const char* reason) {
    std::cout << "buildAdjacency failed: " << reason << std::endl;
    return false;
}

}  // namespace

AdjacencyResult buildAdjacency(const std::vector<glm::vec3>& positions,
                               const std::vector<std::uint32_t>& indices) {
    AdjacencyResult result;
    if (indices.size() % 3 != 0) {
        failInput("the index count is not a multiple of three.");
        return result;
    }
    for (std::uint32_t index : indices) {
        if (index >= positions.size()) {
            failInput("a face refers to a vertex that does not exist.");
            return result;
        }
    }

    const std::size_t faceCount = indices.size() / 3;
    std::map<glm::vec3, std::uint32_t, PositionLess> weldMap;
    std::vector<Face> faces;
    faces.reserve(faceCount);
    std::map<EdgeKey, EdgeFaces> edges;
    std::vector<const EdgeFaces*> faceEdges;  // edge entries of face f at 3f, 3f + 1, 3f + 2
    faceEdges.reserve(indices.size());
    // A vertex welds to the same index at every corner that uses it, so the weld map is asked
    // once per vertex.
    constexpr std::uint32_t notWelded = UINT32_MAX;
    std::vector<std::uint32_t> weldedIndex(positions.size(), notWelded);

    for (std::size_t f = 0; f < faceCount; ++f) {
        Face welded;
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t index = indices[3 * f + c];
            if (weldedIndex[index] == notWelded) {
                weldedIndex[index] = weldMap.emplace(positions[index], index).first->second;
            }
            welded[c] = weldedIndex[index];
        }
        faces.push_back(welded);
        const auto face = static_cast<std::int32_t>(f);
        faceEdges.push_back(addNeigbor(edges, edgeKey(welded[0], welded[1]), face));
        faceEdges.push_back(addNeigbor(edges, edgeKey(welded[1], welded[2]), face));
        faceEdges.push_back(addNeigbor(edges, edgeKey(welded[2], welded[0]), face));
    }

    std::vector<std::uint32_t>& output = result.indices;
    output.reserve(faceCount * 6);
    std::uint32_t previousOpposite = 0;
    for (std::size_t f = 0; f < faceCount; ++f) {
        const Face& w = faces[f];
        const auto face = static_cast<std::int32_t>(f);
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t a = w[c];
            const std::uint32_t b = w[(c + 1) % 3];

            // getNeigbor: the face on the other side of edge (a, b).
            const EdgeFaces& onEdge = *faceEdges[3 * f + c];
            std::int32_t neighbour;
            if (onEdge.first == face) {
                neighbour = onEdge.second;
            } else if (onEdge.second == face) {
                neighbour = onEdge.first;
            } else {
                // This face was the third on the edge and was not recorded there.
                std::cout << "getNeigbor failed: Could not find a neighbour." << std::endl;
                neighbour = 0;
            }
            if (neighbour == -1) {
                std::cout << "getNeigbor failed: Edge was missing one or two neighbouring faces."
                          << std::endl;
                output.clear();
                return result;
            }

            output.push_back(a);

            // getOppositeIndex: the neighbour's first corner that is on neither end of the edge.
            const Face& other = faces[static_cast<std::size_t>(neighbour)];
            bool found = false;
            for (std::uint32_t corner : other) {
                if (corner != a && corner != b) {
                    previousOpposite = corner;
                    found = true;
                    break;
                }
            }
            if (!found) {
                std::cout << "getOppositeIndex failed: Could not find an index different from edge "
                             "in the same face."
                          << std::endl;
            }
            output.push_back(previousOpposite);
        }
    }
    result.success = true;
    return result;
}

AdjacencyResult buildSilhouette(const std::string& meshName,
                                const std::vector<glm::vec3>& positions,
                                const std::vector<std::uint32_t>& indices) {
    std::cout << "Load Sillhouette: " << meshName << std::endl;
    AdjacencyResult result = buildAdjacency(positions, indices);
    if (!result.success) {
        std::cout << "Failed calculation of Sillhouette: " << meshName << std::endl;
    }
    return result;
}
