/*
 * Turns sub-mesh arrays into collision geometry: positions go through the node matrix into the
 * world's cooking and static list, while bounds become a box in an obstacle context.
 */
#include "physics/collision_mesh.h"

#include <glm/common.hpp>
#include <glm/vec4.hpp>
#include <iostream>

#include "physics/physics_world.h"

bool buildStaticCollisionMesh(const std::string& name, const std::vector<glm::vec3>& positions,
                              const std::vector<std::uint32_t>& indices,
                              const glm::mat4& nodeMatrix, PhysicsWorld& world) {
    std::cout << "Load collision mesh: " << name << std::endl;
    std::vector<glm::vec3> worldPositions;
    worldPositions.reserve(positions.size());
    for (const glm::vec3& p : positions) {
        worldPositions.emplace_back(nodeMatrix * glm::vec4(p, 1.0f));
    }
    // A failed cook gives a geometry without a mesh, which addStaticMesh refuses, so that failure
    // also ends in false here.
    return world.addStaticMesh(world.cookTriangleMesh(worldPositions, indices));
}

BuiltObstacle buildObstacle(const glm::vec3& boundsMax, const glm::vec3& boundsCentre,
                            ObstacleContext& context) {
    BuiltObstacle built;
    built.box.position = glm::dvec3(boundsCentre);
    // Maximum (3, 2, 1) and centre (1, 1, 0) give half extents (2, 1, 1).
    built.box.halfExtents = glm::abs(boundsMax - boundsCentre);
    built.handle = context.addObstacle(built.box);
    return built;
}
