// One node of an animated scene file (the moving platforms): a Mesh that remembers its own file
// transformation and the key frames the file's animations give for it, and recomputes its world
// matrix every frame from its parent's. A node whose sub-mesh has the material "Collision" is not
// drawn; it carries a box obstacle of the player's obstacle context that follows the node, so the
// platform blocks and carries the player.
//
// The interpolation is the game's own: linear positions without clamping (a clock past the last
// key of the current segment extrapolates along it), and, for nodes with two or more rotation
// keys, a spherical blend whose matrix is turned by two fixed quarter turns and transposed before
// it is applied. The level files animate translation only, which leaves each platform a single
// rotation key and its file rotation.
//
// Key lists that cannot be interpolated are refused, and the node keeps its file transformation:
// a key time or value that is not finite, two consecutive keys at the same time (a segment of
// zero length, which the interpolation would divide by), and keys that pose the node somewhere
// not finite (found by the update, e.g. far extrapolation of a very short segment). So no
// non-finite matrix reaches a draw or the node's obstacle.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "physics/obstacle_context.h"
#include "scene/mesh.h"

struct PositionKey {
    float time;
    glm::vec3 position;
};

struct RotationKey {
    float time;
    glm::vec4 rotation;  // w, x, y, z
};

class AnimatedMesh : public Mesh {
public:
    AnimatedMesh();

    // Poses this node for the animation time `time` below the parent matrix: recomputes
    // `modelMatrix`, moves the obstacle to the new world position, then updates the children.
    // A pose that is not finite refuses the node's keys and poses it with its file
    // transformation instead.
    void update(const glm::mat4& parentMatrix, float time);
    // The node's own transformation at `time`: `nodeTransform` with its translation replaced by
    // the interpolated position (two or more position keys), then, with two or more rotation
    // keys, turned by the interpolated rotation. Moves the cursors.
    glm::mat4 localTransform(float time);

    // Why the key lists cannot be interpolated ("position key 3 is not finite", "rotation keys 0
    // and 1 share the time 2"), or an empty string when they can.
    std::string keyFault() const;
    // Drops both key lists, so the node keeps its file transformation, and writes one line on
    // standard error naming the file, the node and `reason`.
    void refuseAnimation(const std::string& reason);

    // Bounds moved by the translation of the current matrix.
    BoundingBox getBoundingBox() const override;

    // Registers the box around this node's extracted bounds (centre without the matrix's
    // translation, half extents of the turned and scaled box) with `context`.
    void buildObstacle(ObstacleContext& context);
    // Takes the box out of its context again; nothing for a node without one.
    void releaseObstacle();

    std::vector<std::shared_ptr<AnimatedMesh>> children;
    std::vector<PositionKey> positionKeys;
    std::vector<RotationKey> rotationKeys;
    std::uint32_t positionCursor = 0;
    std::uint32_t rotationCursor = 0;
    std::unique_ptr<BoxObstacle> obstacle;  // the box as registered; none for most nodes
    ObstacleContext* obstacleContext = nullptr;
    ObstacleHandle obstacleHandle = 0;
    std::string name;  // of the visible sub-mesh
    glm::mat4 nodeTransform{1.0f};
    std::string nodeName;  // of the file's node, for messages
    std::string fileName;  // of the scene file below "assets/", for messages
};
