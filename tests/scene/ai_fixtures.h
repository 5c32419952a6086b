// Small Assimp sub-meshes built in memory for the mesh tests, so each case shows its own data.
#pragma once

#include <assimp/mesh.h>

#include <glm/glm.hpp>
#include <memory>
#include <vector>

namespace scenetest {

// A sub-mesh with the given vertices and faces (each face a list of corner indices); with
// `withUvs` the uvs are (x, y) of each vertex, otherwise the mesh has no texture channel.
inline std::unique_ptr<aiMesh> makeSubMesh(const std::vector<glm::vec3>& vertices,
                                           const std::vector<std::vector<unsigned>>& faces,
                                           bool withUvs) {
    auto mesh = std::make_unique<aiMesh>();
    mesh->mName = "fixture";
    mesh->mNumVertices = static_cast<unsigned>(vertices.size());
    mesh->mVertices = new aiVector3D[vertices.size()];
    mesh->mNormals = new aiVector3D[vertices.size()];
    if (withUvs) {
        mesh->mTextureCoords[0] = new aiVector3D[vertices.size()];
        mesh->mNumUVComponents[0] = 2;
    }
    for (size_t i = 0; i < vertices.size(); ++i) {
        const glm::vec3& v = vertices[i];
        mesh->mVertices[i] = aiVector3D(v.x, v.y, v.z);
        mesh->mNormals[i] = aiVector3D(0.0f, 0.0f, 1.0f);
        if (withUvs) mesh->mTextureCoords[0][i] = aiVector3D(v.x, v.y, 0.5f);
    }
    mesh->mNumFaces = static_cast<unsigned>(faces.size());
    mesh->mFaces = new aiFace[faces.size()];
    for (size_t f = 0; f < faces.size(); ++f) {
        mesh->mFaces[f].mNumIndices = static_cast<unsigned>(faces[f].size());
        mesh->mFaces[f].mIndices = new unsigned[faces[f].size()];
        for (size_t k = 0; k < faces[f].size(); ++k) mesh->mFaces[f].mIndices[k] = faces[f][k];
    }
    return mesh;
}

// The eight corners of the cube from (-1,-1,-1) to (1,1,1) as two triangles (enough for bounds).
inline std::unique_ptr<aiMesh> makeUnitCorners() {
    std::vector<glm::vec3> corners;
    for (int i = 0; i < 8; ++i) {
        corners.emplace_back(i & 4 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 1 ? 1.0f : -1.0f);
    }
    return makeSubMesh(corners, {{0, 1, 2}, {5, 6, 7}}, true);
}

}  // namespace scenetest
