// A kinematic capsule character controller on Bullet's sweep and contact queries. It moves the
// capsule the way the game's feel was tuned for: a move is split into an up pass, a side pass
// and a down pass; each pass sweeps the capsule, stops `contactOffset` short of what it hits and
// slides along it, up to a few times. Surfaces steeper than the slope limit cannot be climbed
// and, in the force-sliding mode, make the capsule slide down. A capsule standing on a box
// obstacle is carried by the obstacle's motion; a capsule found inside static geometry is pushed
// out. Positions are the capsule's centre, in double precision; y is up.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "physics/capsule_sweep.h"
#include "physics/collision_flags.h"
#include "physics/obstacle_context.h"

class btCollisionObject;
class btCollisionWorld;
class CharacterController;

struct ControllerBehaviorFlag {
    enum Enum : std::uint8_t {
        eCCT_CAN_RIDE_ON_OBJECT = 1,  // standing on it carries the capsule sideways too
        eCCT_SLIDE = 2,               // the capsule slides off its edges instead of clinging
    };
};
using ControllerBehaviorFlags = std::uint8_t;

// Tells a controller how to treat what it touches.
class ControllerBehaviorCallback {
public:
    virtual ~ControllerBehaviorCallback() = default;
    // A static shape of the level (collision mesh or ground plane).
    virtual ControllerBehaviorFlags getBehaviorFlags(const btCollisionObject& shape) = 0;
    // Another controller (controllers do not collide with one another here; kept so a callback
    // answers for every kind of object).
    virtual ControllerBehaviorFlags getBehaviorFlags(const CharacterController& controller) = 0;
    virtual ControllerBehaviorFlags getBehaviorFlags(const BoxObstacle& obstacle) = 0;
};

enum class ControllerNonWalkableMode {
    ePREVENT_CLIMBING,                    // steep slopes cannot be climbed
    ePREVENT_CLIMBING_AND_FORCE_SLIDING,  // ... and the capsule slides down them
};

enum class CapsuleClimbingMode {
    eEASY,         // no extra check against walls met by the side pass
    eCONSTRAINED,  // a steep surface met sideways above the feet also counts as non-walkable
};

struct CapsuleControllerDesc {
    glm::dvec3 position{0.0};    // centre of the capsule
    float slopeLimit = 0.707f;   // cosine of the steepest walkable slope; 0 turns the test off
    float contactOffset = 0.1f;  // skin kept between the capsule and everything it touches
    float stepOffset = 0.5f;     // height of steps climbed without a jump
    float scaleCoeff = 0.8f;
    float density = 10.0f;
    float volumeGrowth = 1.5f;
    float invisibleWallHeight = 0.0f;
    float maxJumpHeight = 0.0f;
    ControllerNonWalkableMode nonWalkableMode = ControllerNonWalkableMode::ePREVENT_CLIMBING;
    CapsuleClimbingMode climbingMode = CapsuleClimbingMode::eEASY;
    ControllerBehaviorCallback* behaviorCallback = nullptr;  // not owned
    float radius = 0.0f;
    float height = 0.0f;  // distance between the centres of the two end spheres

    bool isValid() const;
};

class CharacterController {
public:
    CharacterController(btCollisionWorld& world, const CapsuleControllerDesc& desc);
    CharacterController(const CharacterController&) = delete;
    CharacterController& operator=(const CharacterController&) = delete;

    // Moves the capsule by `displacement`, sliding along what it meets, together with the boxes
    // of `obstacles` (may be null). Moves no longer than `minDistance` are not swept. Returns
    // which sides touched something during this move.
    ControllerCollisionFlags move(const glm::vec3& displacement, float minDistance,
                                  float elapsedTime, const ObstacleContext* obstacles);

    // Teleports the centre: no sweep, no push-out. The obstacle stood on stays remembered.
    bool setPosition(const glm::dvec3& position);
    glm::dvec3 getPosition() const { return centre; }

    const CapsuleControllerDesc& getDesc() const { return desc; }
    void setOverlapRecovery(bool enabled) { overlapRecovery = enabled; }

    // The capsule's penetration of static geometry at the current position, with the capsule
    // grown by the contact offset: the deepest contact distance (negative while overlapping), or
    // 0 when nothing penetrates. For checks and tests.
    float staticPenetration() const;

private:
    struct PassResult {
        bool moved = false;
        int hits = 0;
        bool hit() const { return moved && hits > 0; }
    };
    enum class PassKind { up, side, sensor, down };
    struct MoveState;

    // One pass: sweeps, records what it met and slides along it, up to `maxIterations` times.
    PassResult pass(MoveState& state, const glm::dvec3& displacement, int maxIterations,
                    PassKind kind, float minDistance, bool normalizeResponse);
    ControllerCollisionFlags moveCharacter(MoveState& state, const glm::dvec3& displacement,
                                           float minDistance);
    // Whether the raw capsule at `at` overlaps static geometry that motion along `dir` does not
    // leave.
    bool overlapsStatic(const glm::dvec3& at, const glm::vec3& dir) const;
    // The first hit along `dir`, past the boxes the capsule is already inside.
    SweepHit sweep(const MoveState& state, const glm::dvec3& from, const glm::dvec3& dir,
                   float length) const;
    // Notes in `state` what a pass of `kind` stood on or met.
    void recordContact(MoveState& state, const SweepHit& hit, PassKind kind) const;
    ControllerBehaviorFlags behaviorOf(const MoveState& state, const SweepHit& hit) const;
    // The direction left of `dir` after meeting a surface of normal `hitNormal`.
    glm::dvec3 slide(const MoveState& state, const glm::dvec3& dir, const glm::vec3& hitNormal,
                     bool normalizeResponse) const;
    bool recoverFromOverlap();

    CapsuleControllerDesc desc;
    glm::dvec3 centre;
    bool overlapRecovery = true;
    CapsuleSweep queries;  // the capsule's sweeps and contacts in the world

    // What the last move stood on, for riding in the next one.
    const ObstacleContext* touchedContext = nullptr;
    ObstacleHandle touchedObstacle = invalidObstacleHandle;
    bool touchedStatic = false;
    glm::dvec3 touchWorld{0.0};  // contact point in the world when it was touched
    glm::dvec3 touchLocal{0.0};  // the same point in the obstacle's frame
};

// Makes and owns the controllers and obstacle contexts of one collision world.
class ControllerManager {
public:
    explicit ControllerManager(btCollisionWorld& world);
    ~ControllerManager();

    // Null when the descriptor is not valid (radius or height not positive, negative offsets).
    CharacterController* createController(const CapsuleControllerDesc& desc);
    ObstacleContext* createObstacleContext();
    // Turns the push-out of static geometry on or off for every controller, now and later.
    void setOverlapRecoveryModule(bool enabled);
    // Releases every controller.
    void purgeControllers();
    // Releases every controller and obstacle context.
    void release();

private:
    btCollisionWorld& world;
    bool overlapRecovery = true;
    std::vector<std::unique_ptr<CharacterController>> controllers;
    std::vector<std::unique_ptr<ObstacleContext>> obstacleContexts;
};
