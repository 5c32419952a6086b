// Box obstacles: moving shapes that block and carry the character controller without being part
// of the static level. The moving platforms keep one box each here and move it with their
// animation every frame; each box is a collision object of the world, tagged with its context and
// handle, so the controller's sweeps find it. Boxes are visited in handle order.
#pragma once

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <map>
#include <memory>

class btBoxShape;
class btCollisionObject;
class btCollisionWorld;

struct BoxObstacle {
    glm::dvec3 position{0.0};                    // centre of the box
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // identity
    glm::vec3 halfExtents{0.0f};
    void* userData = nullptr;
};

using ObstacleHandle = std::uint32_t;
constexpr ObstacleHandle invalidObstacleHandle = 0xffffffffu;

class ObstacleContext {
public:
    explicit ObstacleContext(btCollisionWorld& world);
    ~ObstacleContext();
    ObstacleContext(const ObstacleContext&) = delete;
    ObstacleContext& operator=(const ObstacleContext&) = delete;

    // Adds a box and returns its handle, never `invalidObstacleHandle`.
    ObstacleHandle addObstacle(const BoxObstacle& box);
    // Replaces the box of a handle (position, rotation, extents). False for an unknown handle.
    bool updateObstacle(ObstacleHandle handle, const BoxObstacle& box);
    bool removeObstacle(ObstacleHandle handle);
    // The box as last added or updated; null for an unknown handle.
    const BoxObstacle* getObstacle(ObstacleHandle handle) const;
    std::size_t getNbObstacles() const { return entries.size(); }

private:
    struct Entry;
    void place(Entry& entry);

    btCollisionWorld& world;
    std::map<ObstacleHandle, std::unique_ptr<Entry>> entries;
    ObstacleHandle nextHandle = 0;
};
