// Model loading: the Assimp import, the node walk, the per-model texture cache and the material
// table, and the draw operations of the scene passes.
#include "scene/model.h"

#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <glm/gtc/matrix_transform.hpp>
#include <iostream>

#include "framework/brightness.h"
#include "framework/scene_import.h"
#include "framework/texture.h"
#include "physics/collision_mesh.h"
#include "scene/node_matrix.h"

namespace {

// The texture of the given slot: none without one; otherwise the cached texture of the same
// path, or a new one read from `folder` + path and cached.
std::shared_ptr<const GlTexture> loadMaterialTexture(std::vector<TextureCacheEntry>& textureCache,
                                                     const std::string& folder,
                                                     const aiMaterial& material,
                                                     aiTextureType type) {
    if (aiGetMaterialTextureCount(&material, type) == 0) {
        return nullptr;
    }
    aiString path;
    aiGetMaterialTexture(&material, type, 0, &path);
    const std::string key(path.C_Str(), path.length);
    // The key leaves out `folder`, so one cache serves one textures folder. Diffuse and specular
    // lookups share it, so a path named in both slots yields a single GL texture.
    for (const TextureCacheEntry& entry : textureCache) {
        if (entry.path == key) {
            return entry.texture;
        }
    }
    auto texture = std::make_shared<GlTexture>(GlTexture::create());
    glBindTexture(GL_TEXTURE_2D, *texture);
    // A file that cannot be read still gets its (empty) texture: the mesh counts as textured.
    uploadDDS(ReadDDS((folder + key).c_str()));
    glBindTexture(GL_TEXTURE_2D, 0);
    // Cached even when the read failed, so later meshes with the same path reuse the empty texture
    // instead of trying the file again.
    textureCache.push_back({texture, key});
    return texture;
}

}  // namespace

bool isShadowlessName(const std::string& name) {
    return name.find("Plane") != std::string::npos || name.find("no_shadow") != std::string::npos;
}

bool isInLightRange(const Mesh& mesh, const PointLight& light) {
    // Column 3 of the matrix is its translation; rotation and scale are not applied to the centre.
    // With a light radius of 23 and a bounds radius of 2, a mesh is in range up to a distance of
    // exactly 25.
    const glm::vec3 centre = mesh.boundsCentre + glm::vec3(mesh.modelMatrix[3]);
    return glm::distance(centre, light.position) <= light.radius + mesh.boundsRadius;
}

Model::Model(std::string fileName, glm::vec3 position, std::vector<std::shared_ptr<Shader>> shaders,
             Frustum& frustum, ModelPlace place)
    : modelMatrix(glm::translate(glm::mat4(1.0f), position)),
      position(position),
      shaders(std::move(shaders)),
      fileName(std::move(fileName)),
      frustum(frustum),
      place(std::move(place)) {
    // Filled through a local pointer because `defaultTexture` points to a const texture. The GL
    // calls need a current context, so a model can only be constructed once one exists.
    auto texture = std::make_shared<GlTexture>(GlTexture::create());
    glBindTexture(GL_TEXTURE_2D, *texture);
    DDSUpload topLevelOnly;
    topLevelOnly.mipmapped = false;
    uploadDDS(ReadDDS("assets/textures/black_base.dds"), topLevelOnly);
    glBindTexture(GL_TEXTURE_2D, 0);
    defaultTexture = std::move(texture);
}

void Model::applyMaterial(Mesh& mesh, const aiMaterial& material, ModelKind kind) {
    mesh.diffuseTexture =
        loadMaterialTexture(textureCache, place.texturesFolder, material, aiTextureType_DIFFUSE);
    mesh.specularTexture =
        loadMaterialTexture(textureCache, place.texturesFolder, material, aiTextureType_SPECULAR);
    const bool dynamic = kind == ModelKind::dynamicModel;
    // Tested before the default texture is put in, since afterwards `diffuseTexture` is set in
    // both cases and could no longer tell them apart. The specular texture may stay null either
    // way.
    if (mesh.diffuseTexture) {
        mesh.baseColorDiffuse = glm::vec3(0.0f);
        mesh.ambientWeight = 0.3f;
        // x is the ambient share with the brightness already multiplied in: a weight of 0.3 at
        // brightness 2 gives 0.6. The bare weight stays in `ambientWeight` for applyBrightness.
        mesh.materialCoefficients =
            glm::vec3(mesh.ambientWeight * brightness, 0.8f, dynamic ? 0.3f : 0.1f);
        // at() throws std::out_of_range when the list is too short, here or for element 1 below.
        mesh.shader = shaders.at(0);
    } else {
        mesh.diffuseTexture = defaultTexture;
        aiColor4D colour(0.0f, 0.0f, 0.0f, 0.0f);
        if (aiGetMaterialColor(&material, AI_MATKEY_COLOR_DIFFUSE, &colour) == AI_SUCCESS) {
            mesh.baseColorDiffuse = glm::vec3(colour.r, colour.g, colour.b);
        } else {
            mesh.baseColorDiffuse = glm::vec3(0.0f);
        }
        mesh.ambientWeight = dynamic ? 0.3f : 0.5f;
        mesh.materialCoefficients = glm::vec3(mesh.ambientWeight * brightness, 0.8f, 0.5f);
        mesh.shader = shaders.at(1);
    }
    float shininess = 0.0f;
    // The null count asks for a single float. Without a shininess entry the mesh keeps the
    // `specularAlpha` it already had.
    if (aiGetMaterialFloatArray(&material, AI_MATKEY_SHININESS, &shininess, nullptr) ==
        AI_SUCCESS) {
        mesh.specularAlpha = shininess;
    }
}

void Model::applyBrightness(float factor) {
    for (const std::shared_ptr<Mesh>& mesh : meshes) {
        // Computed from the stored weight, not from the current x, so repeated calls do not
        // compound: 0.3 with factor 2 gives 0.6, and a following factor 1 gives 0.3 again.
        mesh->materialCoefficients.x = mesh->ambientWeight * factor;
    }
}

bool Model::inView(const Mesh& mesh) {
    const BoundingBox box = mesh.getBoundingBox();
    return frustum.isBoxVisible(box.min, box.max);
}

void Model::drawVisible() {
    for (const std::shared_ptr<Mesh>& mesh : meshes) {
        if (inView(*mesh)) mesh->draw();
    }
    glBindVertexArray(0);
    // Leaves unit 0 active, so later code that binds a texture without choosing a unit does not
    // hit another one.
    glActiveTexture(GL_TEXTURE0);
}

void Model::drawLitBy(PointLight light) {
    for (const std::shared_ptr<Mesh>& mesh : meshes) {
        // The frustum is asked first, so its counters take in every mesh, whether or not the light
        // reaches it.
        if (inView(*mesh) && isInLightRange(*mesh, light)) mesh->draw();
    }
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
}

void Model::drawWithShader(Shader& shader) {
    shader.use();
    for (const std::shared_ptr<Mesh>& mesh : meshes) {
        if (inView(*mesh)) mesh->drawWithShader(shader);
    }
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
}

void Model::drawShadowVolumes(ExtendedShader& shader, PointLight light) {
    shader.use();
    std::vector<Mesh*> casters;
    addShadowCasters(light, casters);
    for (Mesh* mesh : casters) mesh->drawShadowVolume(shader);
    glBindVertexArray(0);
}

// Appends without clearing, so a caller can gather the casters of several models in one list. The
// pointers do not own the meshes and hold only while a model keeps them.
void Model::addShadowCasters(const PointLight& light, std::vector<Mesh*>& casters) const {
    for (const std::shared_ptr<Mesh>& mesh : meshes) {
        if (mesh->castsShadow && isInLightRange(*mesh, light)) casters.push_back(mesh.get());
    }
}

StaticModel::StaticModel(std::string fileName, glm::vec3 position,
                         std::vector<std::shared_ptr<Shader>> shaders, PhysicsWorld& physicsWorld,
                         Frustum& frustum, ModelPlace place)
    : Model(std::move(fileName), position, std::move(shaders), frustum, std::move(place)) {
    // `this->` is needed: the parameters of the same names were moved from when the base was
    // built.
    const aiScene* scene = importSceneBelow(
        this->place.scenesRoot, this->fileName,
        aiProcessPreset_TargetRealtime_MaxQuality | aiProcess_PreTransformVertices);
    if (scene == nullptr) return;
    visitNode(*scene->mRootNode, *scene, physicsWorld, modelMatrix);
    // Must follow the walk, whose node, mesh and material references all point into the scene.
    aiReleaseImport(scene);
}

void StaticModel::visitNode(const aiNode& node, const aiScene& scene, PhysicsWorld& physicsWorld,
                            const glm::mat4& parentMatrix) {
    // Parent on the left, so the node's own transformation acts first: under a parent moved by 10
    // in x, a node scaling by 2 takes x = 1 to 12, not 22.
    const glm::mat4 matrix = parentMatrix * toMat4(node.mTransformation);
    for (unsigned i = 0; i < node.mNumMeshes; ++i) {
        // A node stores indices into the scene's mesh array, so a mesh named by two nodes is
        // loaded twice, each time with that node's matrix. Called during construction, this runs
        // StaticModel's own loadMesh even if a derived class overrides it.
        loadMesh(*scene.mMeshes[node.mMeshes[i]], scene, physicsWorld, matrix);
    }
    for (unsigned i = 0; i < node.mNumChildren; ++i) {
        visitNode(*node.mChildren[i], scene, physicsWorld, matrix);
    }
}

void StaticModel::loadMesh(const aiMesh& subMesh, const aiScene& scene, PhysicsWorld& physicsWorld,
                           const glm::mat4& matrix) {
    const std::string name(subMesh.mName.C_Str());
    std::cout << "Load mesh: " << name << std::endl;
    auto mesh = std::make_shared<Mesh>(matrix);
    // Extracted before the material is looked at, because the collision and the visible path both
    // need the positions and indices.
    const MeshGeometry geometry = mesh->extractGeometry(subMesh, matrix);

    const aiMaterial& material = *scene.mMaterials[subMesh.mMaterialIndex];
    aiString materialName;
    aiGetMaterialString(&material, AI_MATKEY_NAME, &materialName);
    if (std::string(materialName.C_Str()) == "Collision") {
        buildStaticCollisionMesh(name, geometry.positions, geometry.indices, matrix, physicsWorld);
        // The mesh was never added to `meshes`, so it is dropped here and no pass draws it.
        return;
    }

    mesh->uploadGeometry(geometry);
    if (!isShadowlessName(name)) {
        mesh->loadSilhouette(name, geometry);
    }
    applyMaterial(*mesh, material, ModelKind::staticModel);
    meshes.push_back(std::move(mesh));
}
