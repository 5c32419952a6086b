// A level's static collision in a collision world of its own, built as the game builds it (cooked
// triangle meshes and the ground plane at y = 0), and the questions the level's checks and rules
// ask of it with the player's capsule: rays, whether a point is inside a solid, whether the
// capsule fits, where a sweep meets a wall and where the floor under it is.
#pragma once

#include <glm/vec3.hpp>
#include <memory>
#include <optional>

#include "level/level_geometry.h"
#include "physics/physics_world.h"

class CapsuleSweep;

// The player's capsule (physics/player.cpp): radius 0.2, 4.5 between the sphere centres, resting
// 0.1 above the floor; the eye 2.25 above the centre.
namespace levelcapsule {
constexpr float radius = 0.2f;
constexpr float height = 4.5f;
constexpr float contactOffset = 0.1f;
constexpr float footToCentre = radius + height / 2 + contactOffset;  // 2.55
constexpr float centreToEye = 2.25f;
}  // namespace levelcapsule

class CollisionProbe {
public:
    explicit CollisionProbe(const LevelGeometry& geometry);
    ~CollisionProbe();
    CollisionProbe(const CollisionProbe&) = delete;
    CollisionProbe& operator=(const CollisionProbe&) = delete;

    // Whether the world started and the collision cooked; no query is asked otherwise.
    bool worldStarts() const { return started; }
    bool collisionCooks() const { return cooked; }

    // The first static surface on the segment, if any: where, and its normal as the file winds it.
    bool ray(const glm::vec3& from, const glm::vec3& to, glm::vec3* point = nullptr,
             glm::vec3* normal = nullptr) const;
    // Inside a solid, by the vote of three rays: every surface whose back a ray meets is a solid
    // left, every front a solid entered. Below y = 0 is inside the ground.
    bool insideSolid(const glm::vec3& p) const;
    // The capsule centred at `centre` touches nothing and stands in no solid.
    bool fits(const glm::vec3& centre) const;
    // The capsule swept from `from` to `to`: where it first meets a solid, if it does.
    bool sweepMeets(const glm::vec3& from, const glm::vec3& to, glm::vec3& where) const;
    // The floor under the capsule centred at `centre`, within `depth` below its resting height:
    // the height its feet would stand at.
    std::optional<float> floorUnder(const glm::vec3& centre, float depth) const;

private:
    int depthAlong(const glm::vec3& p, const glm::vec3& d) const;

    PhysicsWorld world;
    std::unique_ptr<CapsuleSweep> capsule;
    bool started = false;
    bool cooked = false;
};
