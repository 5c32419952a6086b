// Loading of the animated node tree and its key frames, and the clock of the frame update.
#include "scene/dynamic_model.h"

#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <glm/gtc/quaternion.hpp>
#include <iostream>

#include "framework/scene_import.h"
#include "scene/node_matrix.h"

DynamicModel::DynamicModel(std::string fileName, glm::vec3 position,
                           std::vector<std::shared_ptr<Shader>> shaders,
                           PhysicsWorld& /*physicsWorld*/, ObstacleContext& obstacleContext,
                           Frustum& frustum, ModelPlace place)
    : Model(std::move(fileName), position, std::move(shaders), frustum, std::move(place)),
      obstacleContext(obstacleContext) {
    // No PreTransformVertices: the node tree and its transformations must survive.
    const aiScene* scene = importSceneBelow(this->place.scenesRoot, this->fileName,
                                            aiProcessPreset_TargetRealtime_MaxQuality);
    if (scene == nullptr) return;
    // The root node itself is not animated: its transformation and meshes are ignored.
    const aiNode& root = *scene->mRootNode;
    for (unsigned i = 0; i < root.mNumChildren; ++i) {
        rootNodes.push_back(visitNode(*root.mChildren[i], *scene, modelMatrix));
    }
    for (unsigned a = 0; a < scene->mNumAnimations; ++a) {
        const aiAnimation& animation = *scene->mAnimations[a];
        // The file's own duration and tick rate are not used: the level's key times run from 0
        // to 170 at 10 per second.
        animationDuration = 170.0f;
        animationSpeed = 10.0f;
        for (unsigned c = 0; c < animation.mNumChannels; ++c) {
            const aiNodeAnim& channel = *animation.mChannels[c];
            const auto found = animatedNodes.find(channel.mNodeName.C_Str());
            if (found == animatedNodes.end()) {
                continue;
            }
            AnimatedMesh& node = *found->second;
            for (unsigned k = 0; k < channel.mNumPositionKeys; ++k) {
                const aiVectorKey& key = channel.mPositionKeys[k];
                node.positionKeys.push_back(
                    {float(key.mTime), glm::vec3(key.mValue.x, key.mValue.y, key.mValue.z)});
            }
            for (unsigned k = 0; k < channel.mNumRotationKeys; ++k) {
                const aiQuatKey& key = channel.mRotationKeys[k];
                node.rotationKeys.push_back(
                    {float(key.mTime),
                     glm::vec4(key.mValue.w, key.mValue.x, key.mValue.y, key.mValue.z)});
            }
        }
    }
    aiReleaseImport(scene);
    for (const auto& [nodeName, node] : animatedNodes) {
        const std::string fault = node->keyFault();
        if (!fault.empty()) {
            node->refuseAnimation(fault);
        }
    }
    for (const std::shared_ptr<Mesh>& mesh : meshes) latestPoses.push_back(mesh->modelMatrix);
    previousPoses = latestPoses;
}

// The platforms' boxes leave the obstacle context with the model: a level released whole takes
// its platforms' collision along.
DynamicModel::~DynamicModel() {
    for (const auto& [name, node] : animatedNodes) node->releaseObstacle();
}

std::shared_ptr<AnimatedMesh> DynamicModel::visitNode(const aiNode& node, const aiScene& scene,
                                                      const glm::mat4& parentMatrix) {
    auto animated = std::make_shared<AnimatedMesh>();
    animated->nodeTransform = toMat4(node.mTransformation);
    animated->nodeName = node.mName.C_Str();
    animated->fileName = fileName;
    const glm::mat4 world = parentMatrix * animated->nodeTransform;
    for (unsigned i = 0; i < node.mNumMeshes; ++i) {
        const aiMesh& subMesh = *scene.mMeshes[node.mMeshes[i]];
        if (i == 0) {
            loadMesh(animated, subMesh, scene, world);
            continue;
        }
        // A node holds one sub-mesh; each further one gets a child node without a
        // transformation of its own, so it follows the node exactly.
        auto extra = std::make_shared<AnimatedMesh>();
        extra->nodeName = animated->nodeName;
        extra->fileName = fileName;
        loadMesh(extra, subMesh, scene, world);
        animated->children.push_back(std::move(extra));
    }
    for (unsigned i = 0; i < node.mNumChildren; ++i) {
        animated->children.push_back(visitNode(*node.mChildren[i], scene, world));
    }
    animatedNodes[node.mName.C_Str()] = animated;
    return animated;
}

void DynamicModel::loadMesh(const std::shared_ptr<AnimatedMesh>& shared, const aiMesh& subMesh,
                            const aiScene& scene, const glm::mat4& world) {
    AnimatedMesh& node = *shared;
    const std::string name(subMesh.mName.C_Str());
    std::cout << "Load Dynamic mesh: " << name << std::endl;
    node.modelMatrix = world;
    const MeshGeometry geometry = node.extractGeometry(subMesh, world);

    const aiMaterial& material = *scene.mMaterials[subMesh.mMaterialIndex];
    aiString materialName;
    aiGetMaterialString(&material, AI_MATKEY_NAME, &materialName);
    if (std::string(materialName.C_Str()) == "Collision") {
        node.buildObstacle(obstacleContext);
        return;
    }

    node.uploadGeometry(geometry);
    node.name = name;
    if (!isShadowlessName(name)) {
        node.loadSilhouette(name, geometry);
    }
    applyMaterial(node, material, ModelKind::dynamicModel);
    // Shared with the tree, so the mesh list sees every pose the animation gives the node.
    meshes.push_back(shared);
}

namespace {

// `from` and `to` blended at t within 0 … 1: translation and the columns' lengths (scale) straight,
// the rotation by a spherical blend. Both ends and an unturned, unscaled node come out exact.
glm::mat4 blendPose(const glm::mat4& from, const glm::mat4& to, float t) {
    if (t <= 0.0f) return from;
    if (t >= 1.0f) return to;
    glm::mat4 blended = to;
    const glm::vec3 a(from[3]), b(to[3]);
    blended[3] = glm::vec4(a + (b - a) * t, 1.0f);
    if (glm::mat3(from) == glm::mat3(to)) return blended;
    const glm::vec3 scaleFrom(glm::length(glm::vec3(from[0])), glm::length(glm::vec3(from[1])),
                              glm::length(glm::vec3(from[2])));
    const glm::vec3 scaleTo(glm::length(glm::vec3(to[0])), glm::length(glm::vec3(to[1])),
                            glm::length(glm::vec3(to[2])));
    const glm::mat3 turnFrom(glm::vec3(from[0]) / scaleFrom.x, glm::vec3(from[1]) / scaleFrom.y,
                             glm::vec3(from[2]) / scaleFrom.z);
    const glm::mat3 turnTo(glm::vec3(to[0]) / scaleTo.x, glm::vec3(to[1]) / scaleTo.y,
                           glm::vec3(to[2]) / scaleTo.z);
    const glm::mat3 turn =
        glm::mat3_cast(glm::slerp(glm::quat_cast(turnFrom), glm::quat_cast(turnTo), t));
    const glm::vec3 scale = scaleFrom + (scaleTo - scaleFrom) * t;
    for (int c = 0; c < 3; ++c) blended[c] = glm::vec4(turn[c] * scale[c], 0.0f);
    return blended;
}

}  // namespace

void DynamicModel::animate(float deltaTime) {
    const bool fresh = deltaTime <= 0.0f || animationClock != steppedClock;
    for (const std::shared_ptr<AnimatedMesh>& root : rootNodes) {
        animationClock += deltaTime * animationSpeed;
        if (animationClock > animationDuration) {
            animationClock = 0.0f;
        }
        root->update(modelMatrix, animationClock);
    }
    steppedClock = animationClock;
    for (std::size_t i = 0; i < meshes.size() && i < latestPoses.size(); ++i) {
        previousPoses[i] = fresh ? meshes[i]->modelMatrix : latestPoses[i];
        latestPoses[i] = meshes[i]->modelMatrix;
    }
}

void DynamicModel::showBlendedPoses(float alpha) {
    for (std::size_t i = 0; i < meshes.size() && i < latestPoses.size(); ++i) {
        meshes[i]->modelMatrix = blendPose(previousPoses[i], latestPoses[i], alpha);
    }
}

void DynamicModel::showLatestPoses() {
    for (std::size_t i = 0; i < meshes.size() && i < latestPoses.size(); ++i) {
        meshes[i]->modelMatrix = latestPoses[i];
    }
}
