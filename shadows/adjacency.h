// Edge adjacency for stencil shadow volumes. Every shadow-casting mesh gets, once at load time, a
// second index buffer in which each triangle is followed by its three neighbours
// (GL_TRIANGLES_ADJACENCY, six indices per triangle), so that the shadow-volume geometry shader
// can find the silhouette edges for any light on the GPU. This file builds that index list on the
// CPU from plain arrays; the upload is the mesh's (Mesh::loadSilhouette).
//
// Vertices that share a position are welded first (they are usually split only by normals or
// texture coordinates), so neighbours are found across such seams. A surface takes part only if
// it is closed: every edge must have exactly two faces.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

// Outcome of an adjacency build. On success `indices` holds six welded vertex indices per face:
// w0, opposite(w0,w1), w1, opposite(w1,w2), w2, opposite(w2,w0) — the vertex order of
// GL_TRIANGLES_ADJACENCY with each face's own winding kept. On failure `indices` is empty.
struct AdjacencyResult {
    bool success = false;
    std::vector<std::uint32_t> indices;
};

// Builds the triangles-with-adjacency index list of one sub-mesh.
//   positions: the untransformed vertex positions, one per vertex (MeshGeometry::positions).
//   indices:   three vertex indices per triangle, in face order (MeshGeometry::indices).
// The returned indices refer to the same vertex array `positions` (welded vertices are
// represented by the first vertex seen at their position), so the adjacency draw can use the
// mesh's own positions unchanged.
//
// Problems are reported as single lines on standard output:
//   "addNeigbor failed: Edge already has two."            an edge with a third face (build goes on)
//   "getNeigbor failed: Could not find a neighbour."      face 0 stands in as the neighbour
//   "getNeigbor failed: Edge was missing one or two neighbouring faces."   open edge: fails
//   "getOppositeIndex failed: Could not find an index different from edge in the same face."
// Input that does not describe triangles over `positions` (an index count that is not a multiple
// of three, or an index past the last vertex) is rejected with one line starting
// "buildAdjacency failed: " and fails the build.
AdjacencyResult buildAdjacency(const std::vector<glm::vec3>& positions,
                               const std::vector<std::uint32_t>& indices);

// The console side of loading a silhouette, for Mesh::loadSilhouette: writes
// "Load Sillhouette: " + meshName, runs buildAdjacency and, when it fails, writes
// "Failed calculation of Sillhouette: " + meshName. The caller uploads `indices` on success and
// leaves the mesh without a shadow (castsShadow false, nothing uploaded) on failure.
AdjacencyResult buildSilhouette(const std::string& meshName,
                                const std::vector<glm::vec3>& positions,
                                const std::vector<std::uint32_t>& indices);
