// Scene models: one FBX scene file turned into a list of GPU meshes with textures and material
// values, drawn by the scene passes.
//
// The level designer's intent is read from names: a sub-mesh whose material is named exactly
// "Collision" becomes physics geometry instead of a visible mesh, and a sub-mesh whose name
// contains "Plane" or "no_shadow" is drawn but casts no shadow volume.
//
// `Model` is the base (placement, meshes, textures, the draw operations); the frame's passes draw
// through lists that refer to the models (ModelList). Models are copyable, and copies share their
// meshes, so a copy of an animated model shows the animation done on the original. `StaticModel`
// loads fixed level geometry with every node transformation baked into the vertices; its collision
// sub-meshes become static query-only physics objects. `DynamicModel` (dynamic_model.h) keeps the
// node tree for animation.
#pragma once

#include <GL/glew.h>

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "framework/shader.h"
#include "lighting/frustum.h"
#include "lighting/point_light.h"
#include "scene/mesh.h"

struct aiMaterial;
struct aiMesh;
struct aiNode;
struct aiScene;
class PhysicsWorld;

struct TextureCacheEntry {
    std::shared_ptr<const GlTexture> texture;  // shared with the meshes that use it
    std::string path;                          // exactly as stored in the scene's material
};

// Range test of a mesh against a light: the sphere around the mesh's bounds centre (moved by the
// translation of its matrix) touches the light's culling sphere. Equality counts as in range.
bool isInLightRange(const Mesh& mesh, const PointLight& light);

// Where a model's scene file and its materials' textures lie, each a folder path ending in '/':
// a shipped level's files lie below "assets/", a generated level's in the cache, and the
// textures folder is the one its level description names.
struct ModelPlace {
    std::string scenesRoot;
    std::string texturesFolder;
};

class Model {
public:
    // Places the model at `position` and loads its own copy of the default texture
    // "assets/textures/black_base.dds". `shaders` needs two programs: element 0 shades textured
    // meshes, element 1 untextured ones. The frustum is referenced, not owned.
    Model(std::string fileName, glm::vec3 position, std::vector<std::shared_ptr<Shader>> shaders,
          Frustum& frustum, ModelPlace place);
    virtual ~Model() = default;
    Model(const Model&) = default;

    // Whether the frustum's box test accepts the mesh (one of this model's) at its current place;
    // the test counts in the frustum's culling counters, so ask once a mesh and pass.
    bool inView(const Mesh& mesh);
    // Draws every mesh the frustum's box test accepts with the mesh's own program.
    virtual void drawVisible();
    // As drawVisible, but only the meshes in range of the light.
    virtual void drawLitBy(PointLight light);
    // Draws every mesh the frustum's box test accepts with `shader` (made current here) and the
    // mesh's own material values: the ambient pass.
    virtual void drawWithShader(Shader& shader);
    // Draws the adjacency buffers of every shadow caster in range of the light with the
    // shadow-volume program (made current here). No frustum test: a caster out of view can still
    // throw its shadow into view.
    virtual void drawShadowVolumes(ExtendedShader& shader, PointLight light);
    // The shadow casters in range of the light, in mesh order: what drawShadowVolumes draws.
    void addShadowCasters(const PointLight& light, std::vector<Mesh*>& casters) const;
    // Every mesh's ambient weight multiplied by `factor` anew (copies share the meshes).
    void applyBrightness(float factor);

    glm::mat4 modelMatrix;
    glm::vec3 position;
    // Created before the textures of the meshes; what the copies of a model share.
    std::shared_ptr<const GlTexture> defaultTexture;
    std::vector<TextureCacheEntry> textureCache;
    std::vector<std::shared_ptr<Mesh>> meshes;
    std::vector<std::shared_ptr<Shader>> shaders;
    std::string fileName;  // relative to place.scenesRoot
    Frustum& frustum;
    ModelPlace place;

protected:
    // Which material table column a loader uses.
    enum class ModelKind { staticModel, dynamicModel };

    // The diffuse and specular textures, base colour, coefficients, program and specular
    // exponent of a freshly loaded visible mesh, from its scene material.
    void applyMaterial(Mesh& mesh, const aiMaterial& material, ModelKind kind);
};

class StaticModel : public Model {
public:
    // Imports place.scenesRoot + fileName with every node transformation baked into the vertices
    // and loads every sub-mesh, its textures from place.texturesFolder. An import failure writes
    // one line on standard error and leaves the model empty.
    StaticModel(std::string fileName, glm::vec3 position,
                std::vector<std::shared_ptr<Shader>> shaders, PhysicsWorld& physicsWorld,
                Frustum& frustum, ModelPlace place);

    // Writes "Load mesh: " + name; a "Collision" sub-mesh goes to the physics world, any other
    // becomes a visible mesh with its material and, unless named "Plane"/"no_shadow", its
    // shadow silhouette.
    virtual void loadMesh(const aiMesh& subMesh, const aiScene& scene, PhysicsWorld& physicsWorld,
                          const glm::mat4& matrix);

private:
    void visitNode(const aiNode& node, const aiScene& scene, PhysicsWorld& physicsWorld,
                   const glm::mat4& parentMatrix);
};

// A list of models the passes draw, in order: the models themselves, owned elsewhere (the game's
// scene), so every pass sees each model whole and the animation done on it.
using ModelList = std::vector<Model*>;

// True for names that keep a visible mesh from casting a shadow ("Plane", "no_shadow",
// case-sensitive, anywhere in the name).
bool isShadowlessName(const std::string& name);
