// The query layer under the character controller: one capsule swept through the collision world,
// its contacts with static geometry, and the ray that finds the obstacle under it. Bullet answers
// the queries; the filters here make them behave the way the controller's feel was tuned for.
//
// - Sweeps are single-sided, and hits on triangles the capsule only skims along are dropped:
//   Bullet's conservative advancement reports anything within a millimetre as a hit, which would
//   otherwise catch the capsule on the seams of a flat floor. Among hits within a millimetre of
//   each other the one facing the motion most is kept, so an edge returns the floor and not the
//   wall. Box obstacles count only when they belong to the given obstacle context.
// - Contacts are those with static geometry deeper than a small tolerance; contacts near the seam
//   of two coplanar triangles get their face normal back from the mesh's internal-edge map.
#pragma once

#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "physics/obstacle_context.h"
#include "physics/physics_world.h"

class btCapsuleShape;
class btCollisionObject;
class btCollisionWorld;

// True for the level's static shapes: collision meshes and the ground plane.
bool isStatic(CollisionObjectKind kind);

// The plane of the static triangle a query met.
struct Face {
    bool valid = false;
    glm::vec3 normal{0.0f};
    float offset = 0.0f;   // normal · any corner
    float highest = 0.0f;  // largest y of the corners
};

struct SweepHit {
    bool valid = false;
    float distance = 0.0f;
    glm::vec3 normal{0.0f};  // contact normal, towards the capsule
    glm::vec3 point{0.0f};
    const btCollisionObject* object = nullptr;
    CollisionObjectKind kind = CollisionObjectKind::none;
    ObstacleHandle obstacle = invalidObstacleHandle;
    Face face;  // static hits only
};

// A contact of the capsule with static geometry, deeper than the overlap tolerance.
struct StaticContact {
    const btCollisionObject* object;
    glm::vec3 normal;  // from the geometry towards the capsule
    float distance;    // negative
    Face face;
};

// The obstacle a ray met, and where.
struct ObstacleTouch {
    ObstacleHandle obstacle = invalidObstacleHandle;
    glm::dvec3 point{0.0};
};

// The queries of one upright capsule: the raw capsule (radius, height between the end spheres'
// centres) for sweeps, and the same capsule grown by the contact offset ("skin") for push-out.
class CapsuleSweep {
public:
    CapsuleSweep(btCollisionWorld& world, float radius, float height, float contactOffset);
    ~CapsuleSweep();
    CapsuleSweep(const CapsuleSweep&) = delete;
    CapsuleSweep& operator=(const CapsuleSweep&) = delete;

    // The first hit of the raw capsule moved from `from` along the unit vector `dir` for
    // `length`: static shapes, and the boxes of `obstacles` (may be null) except `ignored`.
    SweepHit sweep(const glm::dvec3& from, const glm::dvec3& dir, float length,
                   const ObstacleContext* obstacles,
                   const std::vector<const btCollisionObject*>& ignored) const;
    // Contacts of the raw capsule centred at `centre` with every static shape.
    std::vector<StaticContact> contacts(const glm::dvec3& centre) const;
    // Contacts of the skin capsule centred at `centre` with every static shape.
    std::vector<StaticContact> skinContacts(const glm::dvec3& centre) const;
    // Contacts of the skin capsule centred at `centre` with one static shape.
    std::vector<StaticContact> skinContacts(const glm::dvec3& centre,
                                            const btCollisionObject& object) const;
    // The closest box of `obstacles` on the segment from `from` to `to`; no obstacle when none.
    ObstacleTouch obstacleOnRay(const glm::dvec3& from, const glm::dvec3& to,
                                const ObstacleContext& obstacles) const;

private:
    // Contacts of `shape` centred at `centre` with every static shape, or with `only`.
    std::vector<StaticContact> staticContacts(btCapsuleShape& shape, const glm::dvec3& centre,
                                              const btCollisionObject* only) const;

    btCollisionWorld& world;
    float radius;
    float halfSegment;
    std::unique_ptr<btCapsuleShape> capsule;      // the raw capsule, swept
    std::unique_ptr<btCapsuleShape> skinCapsule;  // grown by the contact offset, for push-out
    std::unique_ptr<btCollisionObject> probe;     // carries either shape for contact queries
};
