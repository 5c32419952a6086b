// Mesh: geometry extraction from Assimp, upload into one buffer per attribute, the silhouette
// (adjacency) upload and the material draw.
#include "scene/mesh.h"

#include <assimp/mesh.h>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "shadows/adjacency.h"

Mesh::Mesh(const glm::mat4& modelMatrix) : modelMatrix(modelMatrix) {}

namespace {

// Rotation and scale of `m` applied to p; the translation column is left out.
glm::vec3 turn(const glm::mat4& m, const aiVector3D& p) {
    return glm::vec3(m[0]) * p.x + glm::vec3(m[1]) * p.y + glm::vec3(m[2]) * p.z;
}

}  // namespace

// Stores positions untransformed, because modelMatrix is applied when drawing, while the bounds
// are measured on turned and scaled copies.
MeshGeometry Mesh::extractGeometry(const aiMesh& subMesh, const glm::mat4& transform) {
    MeshGeometry geometry;
    const unsigned vertexCount = subMesh.mNumVertices;
    geometry.positions.reserve(vertexCount);
    geometry.indices.reserve(std::size_t(subMesh.mNumFaces) * 3);

    if (vertexCount > 0) {
        // Starting from the first vertex keeps the origin out of the box; the zero defaults would
        // stretch it there for a mesh lying off to one side. Without vertices the bounds keep
        // their earlier values.
        boundsMin = boundsMax = turn(transform, subMesh.mVertices[0]);
    }
    for (unsigned i = 0; i < vertexCount; ++i) {
        const aiVector3D& p = subMesh.mVertices[i];
        geometry.positions.emplace_back(p.x, p.y, p.z);
        const glm::vec3 turned = turn(transform, p);
        boundsMin = glm::min(boundsMin, turned);
        boundsMax = glm::max(boundsMax, turned);
    }
    boundsCentre = (boundsMin + boundsMax) * 0.5f;
    // Half the box diagonal: corners (-1, -2, -2) and (1, 2, 2) give centre 0 and radius 3.
    boundsRadius = glm::length(boundsMax - boundsCentre);

    for (unsigned f = 0; f < subMesh.mNumFaces; ++f) {
        const aiFace& face = subMesh.mFaces[f];
        // The insert below reads three indices, so a smaller face would be read past its end.
        if (face.mNumIndices < 3) {
            continue;
        }
        geometry.indices.insert(geometry.indices.end(), face.mIndices, face.mIndices + 3);
    }
    indexCount = static_cast<std::int32_t>(geometry.indices.size());

    const bool hasUvs = subMesh.HasTextureCoords(0);
    geometry.normals.reserve(vertexCount);
    geometry.uvs.reserve(vertexCount);
    for (unsigned i = 0; i < vertexCount; ++i) {
        // Missing normals or texture coordinates are filled with zeros so that each attribute
        // array has one entry per vertex; the index list addresses all of them with the same
        // index.
        if (subMesh.mNormals != nullptr) {
            const aiVector3D& n = subMesh.mNormals[i];
            geometry.normals.emplace_back(n.x, n.y, n.z);
        } else {
            geometry.normals.emplace_back(0.0f);
        }
        if (hasUvs) {
            const aiVector3D& uv = subMesh.mTextureCoords[0][i];
            geometry.uvs.emplace_back(uv.x, uv.y);
        } else {
            geometry.uvs.emplace_back(0.0f);
        }
    }
    return geometry;
}

namespace {

// Needs the target vertex array bound: the attribute pointer records the buffer currently bound to
// GL_ARRAY_BUFFER in it. Stride 0 means tightly packed floats.
GlBuffer makeAttributeBuffer(GLuint location, GLint components, const void* data,
                             std::size_t bytes) {
    GlBuffer buffer = GlBuffer::create();
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), data, GL_STATIC_DRAW);
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, 0, nullptr);
    return buffer;
}

// The element buffer binding is part of the vertex array's state, so this too must run while that
// array is bound.
GlBuffer makeIndexBuffer(const std::vector<std::uint32_t>& indices) {
    GlBuffer buffer = GlBuffer::create();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    return buffer;
}

}  // namespace

void Mesh::uploadGeometry(const MeshGeometry& geometry) {
    vertexArray = GlVertexArray::create();
    glBindVertexArray(vertexArray);
    positionBuffer = makeAttributeBuffer(0, 3, geometry.positions.data(),
                                         geometry.positions.size() * sizeof(glm::vec3));
    normalBuffer = makeAttributeBuffer(1, 3, geometry.normals.data(),
                                       geometry.normals.size() * sizeof(glm::vec3));
    uvBuffer =
        makeAttributeBuffer(2, 2, geometry.uvs.data(), geometry.uvs.size() * sizeof(glm::vec2));
    indexBuffer = makeIndexBuffer(geometry.indices);
    // The vertex array is unbound first; clearing the element buffer while it was still bound
    // would remove the index buffer from it.
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void Mesh::loadSilhouette(const std::string& name, const MeshGeometry& geometry) {
    castsShadow = true;
    const AdjacencyResult adjacency = buildSilhouette(name, geometry.positions, geometry.indices);
    // An open surface leaves here before any buffer is created, with castsShadow back at false.
    if (!adjacency.success) {
        castsShadow = false;
        return;
    }
    adjacencyIndexCount = static_cast<std::int32_t>(adjacency.indices.size());
    // Infinite starting values let the first vertex set both corners. This box is in stored
    // positions, unlike boundsMin and boundsMax, which are turned and scaled.
    glm::vec3 low(INFINITY), high(-INFINITY);
    for (const glm::vec3& p : geometry.positions) {
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    volumeCentre = (low + high) * 0.5f;
    volumeRadius = 0.0f;
    for (const glm::vec3& p : geometry.positions) {
        // Measuring to the farthest vertex instead of the box corner gives a tighter sphere: for
        // points at distance 1 along plus and minus x and y, the radius is 1, not 1.41.
        volumeRadius = std::max(volumeRadius, glm::distance(p, volumeCentre));
    }
    // The tree takes the plain triangle list, three indices each, not the adjacency list.
    volumeTree = CasterTree(geometry.positions, geometry.indices);
    adjacencyVertexArray = GlVertexArray::create();
    glBindVertexArray(adjacencyVertexArray);
    adjacencyPositionBuffer = makeAttributeBuffer(0, 3, geometry.positions.data(),
                                                  geometry.positions.size() * sizeof(glm::vec3));
    adjacencyIndexBuffer = makeIndexBuffer(adjacency.indices);
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void Mesh::drawShadowVolume(ExtendedShader& program) {
    program.setUniform("modelMatrix", modelMatrix);
    glBindVertexArray(adjacencyVertexArray);
    // The count is in indices, six per triangle with adjacency, so 12 triangles need 72.
    glDrawElements(GL_TRIANGLES_ADJACENCY, adjacencyIndexCount, GL_UNSIGNED_INT, nullptr);
}

void Mesh::draw() {
    // The program must be current before drawWithShader sets its uniforms and draws.
    shader->use();
    drawWithShader(*shader);
}

namespace {

// Name 0 unbinds the unit, so a mesh without a texture does not sample the one left by the
// previous draw.
GLuint nameOf(const std::shared_ptr<const GlTexture>& texture) {
    return texture ? texture->get() : 0;
}

}  // namespace

void Mesh::drawWithShader(Shader& program) {
    program.setUniform("modelMatrix", modelMatrix);
    // The unit is selected before the bind because glBindTexture acts on the active unit. The
    // sampler uniform receives the unit number, not the texture name.
    glActiveTexture(GL_TEXTURE0 + diffuseTextureUnit);
    program.setUniform("diffuseTexture", diffuseTextureUnit);
    glBindTexture(GL_TEXTURE_2D, nameOf(diffuseTexture));
    program.setUniform("baseColorDiffuse", baseColorDiffuse);
    glActiveTexture(GL_TEXTURE0 + specularTextureUnit);
    program.setUniform("specularTexture", specularTextureUnit);
    glBindTexture(GL_TEXTURE_2D, nameOf(specularTexture));
    program.setUniform("materialCoefficients", materialCoefficients);
    program.setUniform("specularAlpha", specularAlpha);
    // The vertex array brings the attributes and the index buffer along, so the null pointer below
    // means offset 0 in that buffer.
    glBindVertexArray(vertexArray);
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
}

BoundingBox Mesh::getBoundingBox() const {
    return {boundsMin, boundsMax};
}
