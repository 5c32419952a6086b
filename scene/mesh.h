// One drawable piece of a scene: the GPU buffers of one imported sub-mesh, the matrix that places
// it, its bounding box for culling and light-range tests, its material values and the program that
// shades it. A mesh that casts shadows also holds a second vertex array whose index buffer lists
// triangles with adjacency, drawn only by the shadow-volume pass.
//
// Meshes are made only by the model loaders and are always held by std::shared_ptr: copies of a
// model share them, so the animation of a mesh's matrix is seen through every copy. A mesh owns
// its buffers and vertex arrays, created once while loading and deleted with the mesh; its
// textures belong to its model's texture cache, shared with the mesh so they last as long as any
// mesh that draws them.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "framework/gl_name.h"
#include "framework/shader.h"
#include "shadows/caster_tree.h"

struct aiMesh;

struct BoundingBox {
    glm::vec3 min;
    glm::vec3 max;
};

// CPU copy of one sub-mesh, alive only while its model loads.
struct MeshGeometry {
    std::vector<glm::vec3> positions;    // as imported, not transformed
    std::vector<std::uint32_t> indices;  // three per triangle
    std::vector<glm::vec3> normals;      // as imported
    std::vector<glm::vec2> uvs;          // channel 0 (u, v), or (0, 0) without channel 0
};

class Mesh {
public:
    explicit Mesh(const glm::mat4& modelMatrix);
    virtual ~Mesh() = default;

    // Copies the sub-mesh's vertices, normals, channel-0 texture coordinates and triangles, sets
    // `indexCount` and the bounds. The bounds are taken in the frame of `transform`'s rotation and
    // scale only: its translation is not applied (getBoundingBox adds it where it matters).
    // Faces with fewer than three corners (points, lines) are skipped; of larger faces the first
    // three corners are taken. Import triangulation delivers triangles only.
    MeshGeometry extractGeometry(const aiMesh& subMesh, const glm::mat4& transform);
    // Creates the surface vertex array: positions, normals and uvs at attributes 0, 1 and 2,
    // each in its own buffer, and the index buffer. Leaves vertex array 0 and no element buffer
    // bound.
    void uploadGeometry(const MeshGeometry& geometry);
    // Builds the triangles-with-adjacency index list of a shadow caster and uploads it with a
    // second vertex array (positions only). Writes "Load Sillhouette: " + name and, for an open
    // surface, "Failed calculation of Sillhouette: " + name; such a mesh casts no shadow.
    void loadSilhouette(const std::string& name, const MeshGeometry& geometry);

    // The units the material's textures are bound on. Fixed, not the textures' names: names keep
    // growing through a session (the driver does not hand freed names out again, and each level
    // played and each change of the scene target's size takes new ones), while the units end at
    // GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS.
    static constexpr int diffuseTextureUnit = 0;
    static constexpr int specularTextureUnit = 1;

    // Draws the surface with `shader` (made current here) and the mesh's material. Leaves the
    // mesh's vertex array bound and the specular texture's unit selected.
    void draw();
    // The same with `program`, which the caller has made current: sets "modelMatrix" and the
    // material (textures bound on their units), then draws. The one material binding
    // of every mesh draw.
    void drawWithShader(Shader& program);

    // Bounds as stored; an animated mesh adds the translation of its current matrix.
    virtual BoundingBox getBoundingBox() const;

    GlVertexArray vertexArray;
    GlBuffer positionBuffer;
    GlBuffer normalBuffer;
    GlBuffer uvBuffer;
    GlBuffer indexBuffer;
    GlVertexArray adjacencyVertexArray;
    GlBuffer adjacencyIndexBuffer;
    GlBuffer adjacencyPositionBuffer;
    glm::mat4 modelMatrix;
    std::int32_t indexCount = 0;
    std::int32_t adjacencyIndexCount = 0;
    glm::vec3 boundsMin{0.0f};
    glm::vec3 boundsMax{0.0f};
    glm::vec3 boundsCentre{0.0f};
    float boundsRadius = 0.0f;
    // No texture (name 0) samples black.
    std::shared_ptr<const GlTexture> diffuseTexture;
    std::shared_ptr<const GlTexture> specularTexture;
    glm::vec3 baseColorDiffuse{0.0f};
    glm::vec3 materialCoefficients{0.0f};  // ambient, diffuse, specular weights
    // The ambient weight before the brightness setting multiplied it into materialCoefficients.x,
    // so a new brightness applies to a loaded mesh.
    float ambientWeight = 0.0f;
    float specularAlpha = 0.0f;
    std::shared_ptr<Shader> shader;
    bool castsShadow = false;
    // A sphere round the adjacency buffer's positions as stored (before `modelMatrix`), for the
    // light pass's volume decisions; set with the adjacency buffer.
    glm::vec3 volumeCentre{0.0f};
    float volumeRadius = 0.0f;
    // The caster's triangles (stored positions), for the light pass's test whether the eye may
    // stand in its shadow.
    CasterTree volumeTree;

    // Draws the shadow volume of this caster with `program`, which the caller has made current:
    // sets "modelMatrix" and draws the adjacency buffer. Leaves its vertex array bound.
    void drawShadowVolume(ExtendedShader& program);
};
