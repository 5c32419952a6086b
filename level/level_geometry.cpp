// Reads a level's scene files for its checks: the static files with their node transformations
// baked in, as StaticModel does; the platform file with its node tree and the key frames of its
// animation channels, as DynamicModel does; the lights as loadLights places them.
#include "level/level_geometry.h"

#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <ostream>

#include "framework/scene_import.h"
#include "scene/node_matrix.h"

namespace {

// The reason alone; readLevelGeometryBelow adds the level's path when it catches this. The unnamed
// namespace keeps it apart from the type of the same name in level_description.cpp.
struct Refusal {
    std::string reason;
};

// The material's name decides, not the mesh's, and it must match exactly, case included. If the
// material has no name the string stays empty and the mesh counts as visible.
bool isCollision(const aiScene& scene, const aiMesh& mesh) {
    aiString name;
    aiGetMaterialString(scene.mMaterials[mesh.mMaterialIndex], AI_MATKEY_NAME, &name);
    return std::string(name.C_Str()) == "Collision";
}

glm::vec3 transformed(const glm::mat4& m, const aiVector3D& p) {
    return glm::vec3(m * glm::vec4(p.x, p.y, p.z, 1.0f));
}

// Moves the vertices first and bounds them afterwards, so the box is right for a turned mesh too.
// The first vertex seeds both corners; starting from the zero box would stretch it to the origin.
// A mesh without vertices gives the zero box.
LevelBox boundsOf(const aiMesh& mesh, const glm::mat4& m) {
    LevelBox box;
    for (unsigned i = 0; i < mesh.mNumVertices; ++i) {
        const glm::vec3 p = transformed(m, mesh.mVertices[i]);
        box.min = i == 0 ? p : glm::min(box.min, p);
        box.max = i == 0 ? p : glm::max(box.max, p);
    }
    return box;
}

// `first` tells an unset box from one that really lies at the origin. It belongs to the caller and
// is cleared here, so one flag serves a whole run of calls on the same box.
void grow(LevelBox& box, const LevelBox& other, bool& first) {
    box.min = first ? other.min : glm::min(box.min, other.min);
    box.max = first ? other.max : glm::max(box.max, other.max);
    first = false;
}

// The mesh's triangles as indices from `base`; a face that is no triangle over its vertices is
// left out.
void appendTriangles(const aiMesh& mesh, std::uint32_t base, std::vector<std::uint32_t>& indices) {
    // `base` is where the mesh's vertices start in the shared position list: with base 8, the face
    // 0 1 2 is stored as 8 9 10.
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        // Points and lines have fewer than three corners. Longer polygons have been split by the
        // import preset, which triangulates.
        if (face.mNumIndices < 3) continue;
        bool inside = true;
        for (int k = 0; k < 3; ++k) inside = inside && face.mIndices[k] < mesh.mNumVertices;
        if (!inside) continue;
        for (int k = 0; k < 3; ++k) indices.push_back(base + face.mIndices[k]);
    }
}

// root + name must be a file.
void requireFile(const std::string& root, const std::string& key, const std::string& name) {
    // With an error_code the filesystem calls report failure as false instead of throwing, so an
    // unreadable folder also ends in a Refusal. `root` is joined to the name as it stands and must
    // end in a slash.
    std::error_code error;
    const std::string what = "the scene file '" + name + "' ([files] " + key + ")";
    if (!std::filesystem::exists(root + name, error)) throw Refusal{what + " does not exist"};
    if (!std::filesystem::is_regular_file(root + name, error)) {
        throw Refusal{what + " is not a file"};
    }
}

const aiScene* import(const std::string& root, const std::string& key, const std::string& name,
                      unsigned flags) {
    // Checked before importing so that a missing file and a file Assimp cannot load get different
    // reasons.
    requireFile(root, key, name);
    const aiScene* scene = importSceneBelow(root, name, flags);
    if (scene == nullptr) {
        throw Refusal{"the scene file '" + name + "' ([files] " + key + ") does not load"};
    }
    // The caller owns the scene and must pass it to aiReleaseImport.
    return scene;
}

void readStatic(const std::string& root, const std::string& key, const std::string& name,
                LevelGeometry& geometry) {
    // aiProcess_PreTransformVertices folds the node transformations into the vertices. The walk
    // below still multiplies by whatever matrices the nodes keep, so positions come out in the
    // scene's space.
    const aiScene* scene =
        import(root, key, name,
               aiProcessPreset_TargetRealtime_MaxQuality | aiProcess_PreTransformVertices);
    // A std::function, because the lambda has to call itself for the children. It captures by
    // reference, which is fine as it runs only within this call.
    std::function<void(const aiNode&, const glm::mat4&)> visit = [&](const aiNode& node,
                                                                     const glm::mat4& parent) {
        const glm::mat4 matrix = parent * toMat4(node.mTransformation);
        for (unsigned i = 0; i < node.mNumMeshes; ++i) {
            const aiMesh& mesh = *scene->mMeshes[node.mMeshes[i]];
            // Visible meshes become separate LevelMesh entries with indices from 0; collision
            // meshes are pooled into one position list and one index list across the files read.
            if (!isCollision(*scene, mesh)) {
                if (mesh.mNumVertices > 0) {
                    LevelMesh visible{name, mesh.mName.C_Str(), boundsOf(mesh, matrix), {}, {}};
                    for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
                        visible.positions.push_back(transformed(matrix, mesh.mVertices[v]));
                    }
                    appendTriangles(mesh, 0, visible.indices);
                    geometry.meshes.push_back(std::move(visible));
                }
                continue;
            }
            // Taken before the vertices are appended: after a first mesh of 8 vertices the second
            // gets base 8. Taken later, it would point past the mesh's own vertices.
            const auto base = std::uint32_t(geometry.collisionPositions.size());
            for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
                geometry.collisionPositions.push_back(transformed(matrix, mesh.mVertices[v]));
            }
            appendTriangles(mesh, base, geometry.collisionIndices);
        }
        for (unsigned i = 0; i < node.mNumChildren; ++i) visit(*node.mChildren[i], matrix);
    };
    visit(*scene->mRootNode, glm::mat4(1.0f));
    // Released last, since the walk reads nodes and meshes that belong to the scene.
    aiReleaseImport(scene);
}

void readLights(const std::string& root, const std::string& name, LevelGeometry& geometry) {
    const aiScene* scene = import(root, "lights", name, aiProcessPreset_TargetRealtime_MaxQuality);
    for (unsigned i = 0; i < scene->mNumLights; ++i) {
        const aiLight& light = *scene->mLights[i];
        if (light.mType != aiLightSource_POINT) continue;
        // Assimp ties a light to its node by name, and the node holds the placement. A light whose
        // node is not found is passed over without a refusal.
        const aiNode* node = scene->mRootNode->FindNode(light.mName);
        if (node == nullptr) continue;
        const std::string nodeName(node->mName.C_Str());
        const aiVector3D p = node->mTransformation * light.mPosition;
        // The last value is true when the node's name contains "glow" anywhere, in lower case.
        geometry.lights.push_back(
            {nodeName, glm::vec3(p.x, p.y, p.z), nodeName.find("glow") != std::string::npos});
    }
    aiReleaseImport(scene);
}

// The platforms: every node with two or more position keys whose own sub-mesh or a child's is a
// "Collision" box. The box's centre follows the collision node's world translation.
void readPlatforms(const std::string& root, const std::string& name, LevelGeometry& geometry) {
    // Imported without aiProcess_PreTransformVertices, which would remove the animations and
    // flatten the node tree that this function needs.
    const aiScene* scene =
        import(root, "platforms", name, aiProcessPreset_TargetRealtime_MaxQuality);
    // Channels by node name. If several animations move the same node, the last one read is kept.
    std::map<std::string, const aiNodeAnim*> channels;
    for (unsigned a = 0; a < scene->mNumAnimations; ++a) {
        const aiAnimation& animation = *scene->mAnimations[a];
        for (unsigned c = 0; c < animation.mNumChannels; ++c) {
            channels[animation.mChannels[c]->mNodeName.C_Str()] = animation.mChannels[c];
        }
    }
    std::function<void(const aiNode&, const glm::mat4&)> visit = [&](const aiNode& node,
                                                                     const glm::mat4& parent) {
        const glm::mat4 local = toMat4(node.mTransformation);
        const auto channel = channels.find(node.mName.C_Str());
        // A node with a single position key stands still and is no platform, but its children are
        // still visited below.
        if (channel != channels.end() && channel->second->mNumPositionKeys >= 2) {
            LevelPlatform platform;
            platform.name = node.mName.C_Str();
            // The collision sub-mesh: on the node itself or on a child that follows it.
            const aiMesh* box = nullptr;
            // Stays the identity when the collision mesh sits on the node itself; otherwise it is
            // set together with `box` to the child's own transformation.
            glm::mat4 boxLocal(1.0f);
            const aiMesh* visible = nullptr;
            for (unsigned i = 0; i < node.mNumMeshes; ++i) {
                const aiMesh* mesh = scene->mMeshes[node.mMeshes[i]];
                (isCollision(*scene, *mesh) ? box : visible) = mesh;
            }
            // Children are searched only if the node has no collision mesh of its own, and the
            // search ends with the first child that has one.
            for (unsigned c = 0; c < node.mNumChildren && box == nullptr; ++c) {
                const aiNode& child = *node.mChildren[c];
                for (unsigned i = 0; i < child.mNumMeshes; ++i) {
                    const aiMesh* mesh = scene->mMeshes[child.mMeshes[i]];
                    if (isCollision(*scene, *mesh)) {
                        box = mesh;
                        boxLocal = toMat4(child.mTransformation);
                    }
                }
            }
            if (box != nullptr) {
                const aiNodeAnim& keys = *channel->second;
                bool first = true;
                for (unsigned k = 0; k < keys.mNumPositionKeys; ++k) {
                    const aiVectorKey& key = keys.mPositionKeys[k];
                    glm::mat4 pose = local;
                    // The key replaces the translation column, while the turn and scale of the
                    // node's rest pose stay. Rotation and scaling keys are not read.
                    pose[3] = glm::vec4(key.mValue.x, key.mValue.y, key.mValue.z, 1.0f);
                    const glm::mat4 world = parent * pose;
                    const glm::mat4 boxWorld = world * boxLocal;
                    // half extents turned and scaled, translation left out, as the game does
                    glm::mat4 turn = boxWorld;
                    turn[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
                    // Clearing the translation leaves only turn and scale, which no position key
                    // changes, so each key yields the same half extents.
                    const LevelBox local = boundsOf(*box, turn);
                    platform.halfExtents = (local.max - local.min) * 0.5f;
                    platform.times.push_back(float(key.mTime));
                    platform.positions.push_back(glm::vec3(boxWorld[3]));
                    const glm::vec3 centre(boxWorld[3]);
                    // Grows over the box at each key. With half height 0.25 and centres at y 0 and
                    // 4, swept runs from -0.25 to 4.25. Motion between keys is straight, so it
                    // stays inside as well.
                    grow(platform.swept,
                         {centre - platform.halfExtents, centre + platform.halfExtents}, first);
                    if (visible != nullptr) grow(platform.swept, boundsOf(*visible, world), first);
                }
                // Times must rise strictly, because centreAt divides by the difference between
                // neighbours; two equal times would divide by zero.
                bool rising = true;
                for (std::size_t k = 1; k < platform.times.size(); ++k) {
                    rising = rising && platform.times[k] > platform.times[k - 1];
                }
                if (!rising) {
                    // The handler that catches the Refusal has no pointer to the scene, so it is
                    // released before the throw.
                    aiReleaseImport(scene);
                    throw Refusal{"the platform " + platform.name + " in '" + name +
                                  "' has key times that do not rise"};
                }
                geometry.platforms.push_back(platform);
            }
        }
        for (unsigned i = 0; i < node.mNumChildren; ++i) {
            // Children are visited in the node's rest pose, not in a keyed one.
            visit(*node.mChildren[i], parent * local);
        }
    };
    visit(*scene->mRootNode, glm::mat4(1.0f));
    aiReleaseImport(scene);
}

}  // namespace

// Finds the first key at or after `time` and blends from the one before it. With times 0, 2 and 6,
// time 3 stops at k = 2 and f = (3 - 2) / (6 - 2) = 0.25. Times outside the keys are held at the
// first or last position; nothing repeats.
glm::vec3 LevelPlatform::centreAt(float time) const {
    // Must come first, as front() on an empty vector is undefined.
    if (positions.empty()) return glm::vec3(0.0f);
    if (time <= times.front()) return positions.front();
    for (std::size_t k = 1; k < times.size(); ++k) {
        if (time <= times[k]) {
            const float f = (time - times[k - 1]) / (times[k] - times[k - 1]);
            return glm::mix(positions[k - 1], positions[k], f);
        }
    }
    return positions.back();
}

std::optional<LevelGeometry> readLevelGeometry(const LevelDescription& description,
                                               std::ostream& log) {
    // A path relative to the working directory. The closing slash is needed, since file names are
    // appended directly.
    return readLevelGeometryBelow("assets/", description, log);
}

std::optional<LevelGeometry> readLevelGeometryBelow(const std::string& root,
                                                    const LevelDescription& description,
                                                    std::ostream& log) {
    return readLevelGeometryBelow(root, root, description, log);
}

// Does the work for the two shorter forms; this one lets the textures folder lie below a different
// root from the scene files.
std::optional<LevelGeometry> readLevelGeometryBelow(const std::string& root,
                                                    const std::string& texturesRoot,
                                                    const LevelDescription& description,
                                                    std::ostream& log) {
    try {
        std::error_code error;
        if (!std::filesystem::is_directory(texturesRoot + description.textures, error)) {
            throw Refusal{"the textures folder '" + description.textures + "' does not exist"};
        }
        LevelGeometry geometry;
        readStatic(root, "main", description.files.main, geometry);
        readStatic(root, "side", description.files.side, geometry);
        // Tested after main and side but before the key file, which goes through readStatic too: a
        // collision mesh in the key's file must not stand in for the level's floor and walls.
        if (geometry.collisionIndices.empty()) {
            throw Refusal{"'" + description.files.main + "' and '" + description.files.side +
                          "' hold no \"Collision\" mesh"};
        }
        readStatic(root, "key", description.files.key, geometry);
        readPlatforms(root, description.files.platforms, geometry);
        readLights(root, description.files.lights, geometry);
        return geometry;
    } catch (const Refusal& refusal) {
        // Uses the description's path, so the line names the level rather than the scene file; the
        // reason names the file. Geometry gathered before the refusal is dropped.
        log << levelRefusal(description.path, refusal.reason) << std::endl;
        return std::nullopt;
    }
}
