// The collision probe: one collision world per level, the capsule's queries in it.
#include "level/collision_probe.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>

#include <glm/glm.hpp>

#include "physics/capsule_sweep.h"

namespace {

btVector3 bt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}

}  // namespace

CollisionProbe::CollisionProbe(const LevelGeometry& geometry) {
    started = world.initPhysics();
    if (!started) return;
    const TriangleMeshGeometry mesh =
        world.cookTriangleMesh(geometry.collisionPositions, geometry.collisionIndices);
    cooked = world.addStaticMesh(mesh);
    capsule = std::make_unique<CapsuleSweep>(*world.collisionWorld, levelcapsule::radius,
                                             levelcapsule::height, levelcapsule::contactOffset);
}

CollisionProbe::~CollisionProbe() = default;

bool CollisionProbe::ray(const glm::vec3& from, const glm::vec3& to, glm::vec3* point,
                         glm::vec3* normal) const {
    btCollisionWorld::ClosestRayResultCallback hit(bt(from), bt(to));
    hit.m_flags |= btTriangleRaycastCallback::kF_KeepUnflippedNormal;
    world.collisionWorld->rayTest(bt(from), bt(to), hit);
    if (!hit.hasHit()) return false;
    if (point) *point = {hit.m_hitPointWorld.x(), hit.m_hitPointWorld.y(), hit.m_hitPointWorld.z()};
    if (normal) {
        *normal = {hit.m_hitNormalWorld.x(), hit.m_hitNormalWorld.y(), hit.m_hitNormalWorld.z()};
        // The ground plane's own triangles face down; the plane is solid below y = 0.
        if (hit.m_collisionObject != nullptr &&
            hit.m_collisionObject->getUserIndex() == int(CollisionObjectKind::groundPlane)) {
            *normal = {0.0f, 1.0f, 0.0f};
        }
    }
    return true;
}

// How many solids hold `p`, counted along a ray to far outside the level. Every surface on the
// ray counts, so solids that overlap or share a face count right. The ground plane is left out:
// it holds what lies below y = 0.
int CollisionProbe::depthAlong(const glm::vec3& p, const glm::vec3& d) const {
    const btVector3 from = bt(p), to = bt(p + d * 10000.0f);
    btCollisionWorld::AllHitsRayResultCallback hits(from, to);
    hits.m_flags |= btTriangleRaycastCallback::kF_KeepUnflippedNormal;
    world.collisionWorld->rayTest(from, to, hits);
    int depth = 0;
    for (int i = 0; i < hits.m_collisionObjects.size(); ++i) {
        if (hits.m_collisionObjects[i]->getUserIndex() == int(CollisionObjectKind::groundPlane)) {
            continue;
        }
        depth += hits.m_hitNormalWorld[i].dot(bt(d)) > 0.0f ? 1 : -1;
    }
    return depth;
}

// Three rays in directions that no box edge or face of a level runs along, so none grazes an
// edge where two triangles meet.
bool CollisionProbe::insideSolid(const glm::vec3& p) const {
    if (p.y < 0.0f) return true;
    static const glm::vec3 directions[] = {glm::normalize(glm::vec3(0.5773f, 0.6137f, 0.5386f)),
                                           glm::normalize(glm::vec3(-0.7071f, -0.3183f, 0.6314f)),
                                           glm::normalize(glm::vec3(0.2718f, -0.8414f, -0.4669f))};
    int inside = 0;
    for (const glm::vec3& d : directions) inside += depthAlong(p, d) > 0 ? 1 : 0;
    return inside >= 2;
}

bool CollisionProbe::fits(const glm::vec3& centre) const {
    return capsule->contacts(glm::dvec3(centre)).empty() && !insideSolid(centre);
}

bool CollisionProbe::sweepMeets(const glm::vec3& from, const glm::vec3& to,
                                glm::vec3& where) const {
    const glm::vec3 d = to - from;
    const float length = glm::length(d);
    if (length < 1e-4f) return false;
    const SweepHit hit =
        capsule->sweep(glm::dvec3(from), glm::dvec3(d / length), length, nullptr, {});
    if (!hit.valid) return false;
    where = hit.point;
    return true;
}

std::optional<float> CollisionProbe::floorUnder(const glm::vec3& centre, float depth) const {
    using namespace levelcapsule;
    const float length = depth + contactOffset;
    const SweepHit hit =
        capsule->sweep(glm::dvec3(centre), glm::dvec3(0.0, -1.0, 0.0), length, nullptr, {});
    if (!hit.valid) return std::nullopt;
    return centre.y - hit.distance - (footToCentre - contactOffset);
}
