// The animated scene file (the moving platforms): unlike a StaticModel it keeps the file's node
// tree, one AnimatedMesh per node below the root, with the key frames of every animation channel
// on the node it names. One clock drives all nodes: the frame update advances it and poses the
// root nodes, and every node passes its world matrix on to its children. Visible nodes are in the
// model's mesh list like any other mesh (so every pass and every Model copy sees them move);
// "Collision" nodes carry box obstacles in the player's obstacle context.
//
// The nodes' matrices hold the latest animation step; the model remembers the visible nodes'
// poses after the last two steps, so a frame can be drawn between them (showBlendedPoses) and put
// back (showLatestPoses). The obstacles always follow the latest step.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "physics/obstacle_context.h"
#include "scene/animated_mesh.h"
#include "scene/model.h"

class DynamicModel : public Model {
public:
    // Imports place.scenesRoot + fileName keeping its node tree, its textures from
    // place.texturesFolder. The physics world is not used; collision nodes add their boxes to
    // `obstacleContext`, which must outlive the model and loses them with it. An
    // import failure writes one line on standard error and leaves the model empty. A node whose
    // keys cannot be interpolated (AnimatedMesh::keyFault) is refused with one line on standard
    // error and stands at its file transformation; the other nodes animate.
    DynamicModel(std::string fileName, glm::vec3 position,
                 std::vector<std::shared_ptr<Shader>> shaders, PhysicsWorld& physicsWorld,
                 ObstacleContext& obstacleContext, Frustum& frustum, ModelPlace place);
    ~DynamicModel() override;

    // The frame update's animation step: for each root node in order, advance the clock by
    // deltaTime x animationSpeed (wrapping to exactly 0 once it passes animationDuration), then
    // pose that root node at the new clock. With n root nodes the clock moves n steps per frame.
    // A call that advances no time, or one after the clock was set from outside, poses the
    // nodes where they then stand with nothing to blend from.
    void animate(float deltaTime);
    // Every visible node `alpha` of the way from its pose after the previous animation step to
    // its pose after the latest one: 0 is the previous pose and 1 the latest, exactly; between
    // them the translation and scale move straight and the rotation turns at an even rate.
    void showBlendedPoses(float alpha);
    // Every visible node back at its pose after the latest step.
    void showLatestPoses();

    float animationClock = 0.0f;     // key-time units
    float animationSpeed = 0.0f;     // key-time units per second: 10 once the file animates
    float animationDuration = 0.0f;  // 170 once the file animates
    std::map<std::string, std::shared_ptr<AnimatedMesh>> animatedNodes;
    std::vector<std::shared_ptr<AnimatedMesh>> rootNodes;
    // Per mesh of the model's mesh list, its matrix after the previous and the latest step.
    std::vector<glm::mat4> previousPoses;
    std::vector<glm::mat4> latestPoses;

private:
    std::shared_ptr<AnimatedMesh> visitNode(const aiNode& node, const aiScene& scene,
                                            const glm::mat4& parentMatrix);
    // Writes "Load Dynamic mesh: " + name; a "Collision" sub-mesh becomes the node's box
    // obstacle, any other a visible mesh with its material and, unless named "Plane" or
    // "no_shadow", its shadow silhouette.
    void loadMesh(const std::shared_ptr<AnimatedMesh>& node, const aiMesh& subMesh,
                  const aiScene& scene, const glm::mat4& world);

    ObstacleContext& obstacleContext;
    float steppedClock = 0.0f;  // the clock as the latest animate left it
};
