// Builders of the level's collision geometry, over plain arrays so the scene loader can call them
// without the physics module knowing its mesh types.
//
// - A static "Collision" sub-mesh becomes a static, query-only triangle mesh of the physics world,
//   cooked in world space (the node matrix, translation included, is applied to every position)
//   and placed at the identity pose.
// - A "Collision" sub-mesh of a moving platform becomes a box obstacle. Its centre and half
//   extents come from the sub-mesh's bounds, which the scene computes with the node's rotation and
//   scale but without its translation; the box is registered there, and the scene's per-frame
//   update then moves it to the node's translation with `ObstacleContext::updateObstacle`. The box
//   keeps its rotation (identity) and half extents for good.
#pragma once

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "physics/obstacle_context.h"

class PhysicsWorld;

// Prints "Load collision mesh: " + name, transforms `positions` by `nodeMatrix`, cooks them with
// `indices` (three per triangle) and adds the mesh to `world` as a static query-only object.
// Returns false, silently, when the mesh could not be cooked (empty, without area, or with an
// index beyond the positions) and nothing was added.
bool buildStaticCollisionMesh(const std::string& name, const std::vector<glm::vec3>& positions,
                              const std::vector<std::uint32_t>& indices,
                              const glm::mat4& nodeMatrix, PhysicsWorld& world);

struct BuiltObstacle {
    BoxObstacle box;  // as registered: store it and copy it for every update
    ObstacleHandle handle = invalidObstacleHandle;
};

// Makes the box of a platform's collision sub-mesh from its bounds and adds it to `context`:
// centre `boundsCentre` (converted to double), half extents |boundsMax - boundsCentre| per axis,
// identity rotation.
BuiltObstacle buildObstacle(const glm::vec3& boundsMax, const glm::vec3& boundsCentre,
                            ObstacleContext& context);
