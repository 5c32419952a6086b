#include "physics/character_controller.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

// How a move works (the numbers match the character controller the game was tuned with):
//
// - A pass sweeps the raw capsule along its vector, lengthened by the contact offset ("skin"),
//   stops the skin short of the first hit along the motion and turns the rest of the vector into
//   the part tangent to the hit normal. It repeats up to its iteration limit and stops early when
//   the remaining vector turns against the pass's own direction, which keeps the capsule from
//   shaking in concave corners. Which hits count is the sweep's business (capsule_sweep.h).
// - A move runs an up pass, a side pass and a down pass. The down pass records the triangle or
//   obstacle stood on; the side pass records the wall met. A steep triangle under the feet (or,
//   in constrained climbing, a steep wall met above the feet) makes the surface non-walkable: the
//   move is then redone as a "walk experiment" with the horizontal input dropped, where the down
//   pass may slide along the slope.
// - A capsule that starts a pass inside static geometry is pushed out along the combined contact
//   normals (grown by the skin) instead of moving. Box obstacles never push: a capsule inside a
//   box walks out of it freely.

namespace {

constexpr int passIterations = 10;
constexpr int recoveryIterations = 4;

bool almostZero(const glm::dvec3& v) {
    return std::abs(v.x) <= 1e-6 && std::abs(v.y) <= 1e-6 && std::abs(v.z) <= 1e-6;
}

glm::dvec3 obstacleToWorld(const BoxObstacle& box, const glm::dvec3& local) {
    return box.position + glm::dvec3(glm::dquat(box.rotation) * local);
}

glm::dvec3 worldToObstacle(const BoxObstacle& box, const glm::dvec3& world) {
    return glm::inverse(glm::dquat(box.rotation)) * (world - box.position);
}

bool steep(const glm::vec3& normal, float slopeLimit) {
    const float up = normal.y;
    return up >= 0.0f && up < slopeLimit;
}

}  // namespace

bool CapsuleControllerDesc::isValid() const {
    return radius > 0.0f && height > 0.0f && contactOffset > 0.0f && stepOffset >= 0.0f &&
           slopeLimit >= 0.0f && std::isfinite(position.x) && std::isfinite(position.y) &&
           std::isfinite(position.z);
}

// Everything one move gathers on its way.
struct CharacterController::MoveState {
    const ObstacleContext* obstacles = nullptr;
    bool standingOnMoving = false;
    bool walkExperiment = false;
    bool nonWalkable = false;

    // Per pass; the down pass fills these.
    bool downTriangleValid = false;
    glm::vec3 downNormal{0.0f};
    float downTriangleTop = 0.0f;
    ObstacleHandle touchedObstacle = invalidObstacleHandle;
    bool touchedStatic = false;
    glm::dvec3 touchWorld{0.0};
    glm::dvec3 touchLocal{0.0};

    // The side and sensor passes fill these.
    bool sideTriangleValid = false;
    glm::vec3 sideNormal{0.0f};

    double contactHeight = 0.0;  // height of the last hit point
};

CharacterController::CharacterController(btCollisionWorld& world, const CapsuleControllerDesc& desc)
    : desc(desc),
      centre(desc.position),
      queries(world, desc.radius, desc.height, desc.contactOffset) {}

bool CharacterController::setPosition(const glm::dvec3& position) {
    centre = position;
    return true;
}

float CharacterController::staticPenetration() const {
    float deepest = 0.0f;
    for (const StaticContact& c : queries.skinContacts(centre)) {
        deepest = std::min(deepest, c.distance);
    }
    return deepest;
}

// Pushes the capsule, grown by the skin, out of the static geometry it penetrates: per object,
// the contacts' separations are combined per axis (the largest push each way, averaged when they
// disagree), and the whole is repeated a few times. The capsule ends about the skin away.
bool CharacterController::recoverFromOverlap() {
    bool moved = false;
    for (int iteration = 0; iteration < recoveryIterations; ++iteration) {
        const std::vector<StaticContact> found = queries.skinContacts(centre);
        if (found.empty()) break;
        std::vector<const btCollisionObject*> objects;
        for (const StaticContact& c : found) {
            if (std::find(objects.begin(), objects.end(), c.object) == objects.end()) {
                objects.push_back(c.object);
            }
        }
        for (const btCollisionObject* object : objects) {
            const std::vector<StaticContact> pair = queries.skinContacts(centre, *object);
            if (pair.empty()) continue;
            glm::dvec3 low(0.0), high(0.0);
            for (const StaticContact& c : pair) {
                const glm::dvec3 push = glm::dvec3(c.normal) * static_cast<double>(c.distance);
                low = glm::min(low, push);
                high = glm::max(high, push);
            }
            glm::dvec3 separation;
            for (int axis = 0; axis < 3; ++axis) {
                if (low[axis] == 0.0) low[axis] = high[axis];
                if (high[axis] == 0.0) high[axis] = low[axis];
                separation[axis] = (low[axis] + high[axis]) * 0.5;
            }
            centre -= separation;
            moved = true;
        }
    }
    return moved;
}

bool CharacterController::overlapsStatic(const glm::dvec3& at, const glm::vec3& dir) const {
    for (const StaticContact& c : queries.contacts(at)) {
        if (!c.face.valid || glm::dot(c.face.normal, dir) <= 0.0f) return true;
    }
    return false;
}

SweepHit CharacterController::sweep(const MoveState& state, const glm::dvec3& from,
                                    const glm::dvec3& dir, float length) const {
    std::vector<const btCollisionObject*> ignored;
    for (;;) {
        const SweepHit hit = queries.sweep(from, dir, length, state.obstacles, ignored);
        // A box the capsule is already inside neither blocks nor pushes.
        if (hit.valid && hit.kind == CollisionObjectKind::obstacle && hit.distance == 0.0f) {
            ignored.push_back(hit.object);
            continue;
        }
        return hit;
    }
}

void CharacterController::recordContact(MoveState& state, const SweepHit& hit,
                                        PassKind kind) const {
    if (hit.kind == CollisionObjectKind::obstacle) {
        if (kind == PassKind::down) {
            state.touchedObstacle = hit.obstacle;
            state.touchWorld = glm::dvec3(hit.point);
            if (const BoxObstacle* box = state.obstacles->getObstacle(hit.obstacle)) {
                state.touchLocal = worldToObstacle(*box, state.touchWorld);
            }
        }
    } else if (hit.face.valid) {
        if (kind == PassKind::down) {
            state.downTriangleValid = true;
            state.downNormal = hit.face.normal;
            state.downTriangleTop = hit.face.highest;
            state.touchedStatic = true;
        } else if (kind == PassKind::side || kind == PassKind::sensor) {
            state.sideTriangleValid = true;
            state.sideNormal = hit.face.normal;
        }
    }
    state.contactHeight = hit.point.y;
}

ControllerBehaviorFlags CharacterController::behaviorOf(const MoveState& state,
                                                        const SweepHit& hit) const {
    if (desc.behaviorCallback == nullptr) return 0;
    if (hit.kind != CollisionObjectKind::obstacle) {
        return desc.behaviorCallback->getBehaviorFlags(*hit.object);
    }
    const BoxObstacle* box = state.obstacles->getObstacle(hit.obstacle);
    return box != nullptr ? desc.behaviorCallback->getBehaviorFlags(*box) : 0;
}

glm::dvec3 CharacterController::slide(const MoveState& state, const glm::dvec3& dir,
                                      const glm::vec3& hitNormal, bool normalizeResponse) const {
    glm::dvec3 normal(hitNormal);
    if (state.walkExperiment &&
        desc.nonWalkableMode == ControllerNonWalkableMode::ePREVENT_CLIMBING) {
        normal.y = 0.0;
        const double l = glm::length(normal);
        if (l > 0.0) normal /= l;
    }
    glm::dvec3 tangent = dir - normal * glm::dot(dir, normal);
    if (normalizeResponse) {
        const double l = glm::length(tangent);
        if (l > 0.0) tangent /= l;
    }
    return tangent;
}

CharacterController::PassResult CharacterController::pass(MoveState& state,
                                                          const glm::dvec3& displacement,
                                                          int maxIterations, PassKind kind,
                                                          float minDistance,
                                                          bool normalizeResponse) {
    PassResult result;
    state.downTriangleValid = false;
    state.touchedObstacle = invalidObstacleHandle;
    state.touchedStatic = false;
    if (displacement == glm::dvec3(0.0)) return result;

    const double skin = desc.contactOffset;
    glm::dvec3 current = centre;
    glm::dvec3 target = centre + displacement;
    const auto pushOut = [&] {
        centre = current;
        recoverFromOverlap();
        ++result.hits;
        return result;
    };

    for (int iteration = 0; iteration < maxIterations; ++iteration) {
        const glm::dvec3 remaining = target - current;
        const double length = glm::length(remaining);
        if (length <= minDistance) break;
        const glm::dvec3 dir = remaining / length;
        // Never move against the pass's own direction (no shaking in corners).
        if (glm::dot(dir, displacement) <= 0.0) break;
        result.moved = true;
        const glm::vec3 dirF(dir);

        if (iteration == 0 && overlapRecovery && overlapsStatic(current, dirF)) return pushOut();

        const SweepHit hit = sweep(state, current, dir, static_cast<float>(length + skin));
        if (!hit.valid) {
            current = target;
            break;
        }
        if (hit.distance == 0.0f && isStatic(hit.kind) && overlapRecovery &&
            overlapsStatic(current, dirF)) {
            return pushOut();
        }

        recordContact(state, hit, kind);
        const ControllerBehaviorFlags behavior = behaviorOf(state, hit);
        // Sliding objects get more iterations, so the capsule can slide off their edges.
        if (kind == PassKind::down && (behavior & ControllerBehaviorFlag::eCCT_SLIDE) &&
            result.hits == 0) {
            maxIterations += 9;
        }
        ++result.hits;

        if (hit.distance > skin) current += dir * (static_cast<double>(hit.distance) - skin);
        target = current +
                 slide(state, dir, hit.normal, normalizeResponse) * glm::length(target - current);
    }
    centre = current;
    return result;
}

ControllerCollisionFlags CharacterController::moveCharacter(MoveState& state,
                                                            const glm::dvec3& displacement,
                                                            float minDistance) {
    state.nonWalkable = false;
    const glm::dvec3 original = centre;
    const double up = displacement.y;
    const bool slopeActive = desc.slopeLimit > 0.0f;
    const bool constrained = desc.climbingMode == CapsuleClimbingMode::eCONSTRAINED;
    double stepOffset = desc.stepOffset;
    if (up > 0.0 && !state.standingOnMoving) stepOffset = 0.0;

    glm::dvec3 upVector(0.0, up > 0.0 ? up : 0.0, 0.0);
    glm::dvec3 downVector(0.0, up <= 0.0 ? up : 0.0, 0.0);
    const glm::dvec3 side(displacement.x, 0.0, displacement.z);
    const bool sideZero = !state.standingOnMoving && almostZero(side);
    if (!sideZero) upVector.y += stepOffset;
    const double originalBottom = centre.y - (desc.radius + desc.height * 0.5);

    ControllerCollisionFlags flags = 0;

    // Up. The walk experiment bans every upward motion, so nothing climbs a slope through it.
    if (!state.walkExperiment) {
        const int iterations = almostZero(side) ? passIterations : 1;
        if (pass(state, upVector, iterations, PassKind::up, minDistance, false).hit()) {
            flags |= ControllerCollisionFlag::eCOLLISION_UP;
            // Never undo more of the step than was climbed.
            stepOffset = std::min(stepOffset, centre.y - original.y);
        }
    }

    // Side.
    state.sideTriangleValid = false;
    if (pass(state, side, passIterations, PassKind::side, minDistance, false).hit()) {
        flags |= ControllerCollisionFlag::eCOLLISION_SIDES;
    }
    if (slopeActive && constrained && !state.sideTriangleValid) {
        // A short step may stop before the wall; look one radius ahead to find it anyway.
        const double length = glm::length(side);
        if (length > 0.0 && length < desc.radius) {
            const glm::dvec3 saved = centre;
            pass(state, side / length * static_cast<double>(desc.radius), 1, PassKind::sensor,
                 minDistance, false);
            centre = saved;
        }
    }

    // Down.
    if (!sideZero) downVector.y -= stepOffset;
    const bool forceSliding =
        desc.nonWalkableMode == ControllerNonWalkableMode::ePREVENT_CLIMBING_AND_FORCE_SLIDING;
    const int downIterations = state.walkExperiment && forceSliding ? passIterations : 1;
    const PassResult down =
        pass(state, downVector, downIterations, PassKind::down, minDistance, false);
    // Only what the down pass stands on exempts the capsule from the slope tests: an obstacle
    // merely met sideways leaves a steep static surface under the feet non-walkable.
    const bool onObstacle = state.touchedObstacle != invalidObstacleHandle;
    if (down.hit()) {
        if (up <= 0.0) flags |= ControllerCollisionFlag::eCOLLISION_DOWN;
        if (slopeActive && !onObstacle && constrained && state.sideTriangleValid &&
            steep(state.sideNormal, desc.slopeLimit) &&
            state.contactHeight > originalBottom + stepOffset) {
            state.nonWalkable = true;
            if (!state.walkExperiment) return flags;
        }
    }

    // A steep triangle under the feet that reaches above them.
    if (slopeActive && !onObstacle && state.downTriangleValid && up <= 0.0 &&
        state.downTriangleTop - originalBottom > stepOffset &&
        steep(state.downNormal, desc.slopeLimit)) {
        state.nonWalkable = true;
        if (!state.walkExperiment) return flags;
        // Take back any height gained and keep sliding down.
        const double recover = std::max(0.0, centre.y - original.y) + std::abs(up);
        const float recoverMinDistance =
            recover < minDistance ? static_cast<float>(recover / passIterations) : minDistance;
        pass(state, glm::dvec3(0.0, -recover, 0.0), passIterations, PassKind::up,
             recoverMinDistance, true);
    }
    return flags;
}

ControllerCollisionFlags CharacterController::move(const glm::vec3& displacement, float minDistance,
                                                   float elapsedTime,
                                                   const ObstacleContext* obstacles) {
    MoveState state;
    state.obstacles = obstacles;
    glm::dvec3 disp(displacement);
    const double halfHeight = desc.radius + desc.height * 0.5;

    // Riding: follow the motion of the obstacle stood on in the last move.
    if (obstacles != nullptr && touchedObstacle == invalidObstacleHandle && !touchedStatic) {
        const ObstacleTouch below =
            queries.obstacleOnRay(centre, centre - glm::dvec3(0.0, halfHeight, 0.0), *obstacles);
        if (below.obstacle != invalidObstacleHandle) {
            touchedContext = obstacles;
            touchedObstacle = below.obstacle;
            touchWorld = below.point;
            if (const BoxObstacle* box = obstacles->getObstacle(touchedObstacle)) {
                touchLocal = worldToObstacle(*box, touchWorld);
            }
        }
    }
    const BoxObstacle* ridden = nullptr;
    if (obstacles != nullptr && touchedContext == obstacles &&
        touchedObstacle != invalidObstacleHandle) {
        ridden = obstacles->getObstacle(touchedObstacle);
    }
    if (ridden != nullptr) {
        const glm::dvec3 delta = obstacleToWorld(*ridden, touchLocal) - touchWorld;
        if (!almostZero(delta)) state.standingOnMoving = true;
        const ControllerBehaviorFlags behavior =
            desc.behaviorCallback != nullptr ? desc.behaviorCallback->getBehaviorFlags(*ridden) : 0;
        const glm::dvec3 vertical(0.0, delta.y, 0.0);
        // Rising is applied directly: sweeping it would push the capsule into the platform.
        if (delta.y > 0.0) {
            centre += vertical;
        } else {
            disp += vertical;
        }
        if (behavior & ControllerBehaviorFlag::eCCT_CAN_RIDE_ON_OBJECT) {
            disp += glm::dvec3(delta.x, 0.0, delta.z);
        }
    }

    const glm::dvec3 backup = centre;
    ControllerCollisionFlags flags = moveCharacter(state, disp, minDistance);
    if (state.nonWalkable) {
        centre = backup;
        state.walkExperiment = true;
        const bool forceSliding =
            desc.nonWalkableMode == ControllerNonWalkableMode::ePREVENT_CLIMBING_AND_FORCE_SLIDING;
        flags =
            moveCharacter(state, forceSliding ? glm::dvec3(0.0, disp.y, 0.0) : disp, minDistance);
    }

    touchedContext = state.touchedObstacle != invalidObstacleHandle ? obstacles : nullptr;
    touchedObstacle = state.touchedObstacle;
    touchedStatic = state.touchedStatic;
    touchWorld = state.touchWorld;
    touchLocal = state.touchLocal;
    return flags;
}

ControllerManager::ControllerManager(btCollisionWorld& world) : world(world) {}

ControllerManager::~ControllerManager() {
    release();
}

CharacterController* ControllerManager::createController(const CapsuleControllerDesc& desc) {
    if (!desc.isValid()) return nullptr;
    controllers.push_back(std::make_unique<CharacterController>(world, desc));
    controllers.back()->setOverlapRecovery(overlapRecovery);
    return controllers.back().get();
}

ObstacleContext* ControllerManager::createObstacleContext() {
    obstacleContexts.push_back(std::make_unique<ObstacleContext>(world));
    return obstacleContexts.back().get();
}

void ControllerManager::setOverlapRecoveryModule(bool enabled) {
    overlapRecovery = enabled;
    for (auto& controller : controllers) controller->setOverlapRecovery(enabled);
}

void ControllerManager::purgeControllers() {
    controllers.clear();
}

void ControllerManager::release() {
    controllers.clear();
    obstacleContexts.clear();
}
