// The capsule's sweep, contact and ray queries: Bullet result callbacks that filter and pick hits
// for the character controller.
#include "physics/capsule_sweep.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <glm/geometric.hpp>

namespace {

constexpr float sameDistance = 1e-3f;      // hits closer than this are ties
constexpr float overlapTolerance = 1e-4f;  // contact distances below -this are overlaps

btVector3 toBullet(const glm::dvec3& v) {
    return {static_cast<btScalar>(v.x), static_cast<btScalar>(v.y), static_cast<btScalar>(v.z)};
}

glm::vec3 fromBullet(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

btTransform placedAt(const glm::dvec3& centre) {
    return btTransform(btQuaternion::getIdentity(), toBullet(centre));
}

// Depends on each object's user index holding its kind. User index 2 carries an obstacle's handle,
// and the user pointer a mesh's CookedTriangleMesh or an obstacle's context.
CollisionObjectKind kindOf(const btCollisionObject* object) {
    return static_cast<CollisionObjectKind>(object->getUserIndex());
}

// The face is invalid for an obstacle, for an index outside the mesh and for a triangle whose
// stored normal is zero. The offset is the plane's distance from the origin along the normal,
// which the skim test in SweepCallback relies on.
Face faceOf(const btCollisionObject* object, int triangleIndex) {
    switch (kindOf(object)) {
        case CollisionObjectKind::groundPlane:
            // The plane counts as triangles at height 0.
            return {true, {0.0f, 1.0f, 0.0f}, 0.0f, 0.0f};
        case CollisionObjectKind::staticMesh: {
            const auto* mesh = static_cast<const CookedTriangleMesh*>(object->getUserPointer());
            if (mesh == nullptr || triangleIndex < 0 ||
                static_cast<std::size_t>(triangleIndex) >= mesh->triangleCount()) {
                return {};
            }
            const glm::vec3& n = mesh->faceNormals[triangleIndex];
            if (n == glm::vec3(0.0f)) return {};
            return {true, n, mesh->planeOffsets[triangleIndex], mesh->highestCorner[triangleIndex]};
        }
        default:
            return {};
    }
}

// Keeps the nearest blocking hit of one sweep; among near ties the one facing the motion most
// squarely wins. Hits need not arrive in order of distance, so each is compared with the best so
// far. The ignored list is held by reference and must outlive the callback.
class SweepCallback : public btCollisionWorld::ConvexResultCallback {
public:
    SweepCallback(const glm::vec3& dir, float length, const glm::vec3& segmentA,
                  const glm::vec3& segmentB, float radius, const ObstacleContext* obstacles,
                  const std::vector<const btCollisionObject*>& ignored)
        : dir(dir),
          length(length),
          segmentA(segmentA),
          segmentB(segmentB),
          radius(radius),
          obstacles(obstacles),
          ignored(ignored) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ConvexResultCallback::needsCollision(proxy)) return false;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const CollisionObjectKind kind = kindOf(object);
        if (kind == CollisionObjectKind::obstacle) {
            // A null context switches obstacles off; otherwise just that context's own obstacles
            // block, less the ignored ones.
            return obstacles != nullptr && object->getUserPointer() == obstacles &&
                   std::find(ignored.begin(), ignored.end(), object) == ignored.end();
        }
        return isStatic(kind);
    }

    // Returning m_closestHitFraction unchanged drops a hit and leaves the search range as it was.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                             bool normalInWorldSpace) override {
        const btCollisionObject* object = result.m_hitCollisionObject;
        SweepHit hit;
        hit.valid = true;
        hit.object = object;
        hit.kind = kindOf(object);
        hit.distance = result.m_hitFraction * length;
        hit.normal = fromBullet(normalInWorldSpace ? result.m_hitNormalLocal
                                                   : object->getWorldTransform().getBasis() *
                                                         result.m_hitNormalLocal);
        // Taken over without a transform: Bullet gives this point in world space for a sweep,
        // despite its name.
        hit.point = fromBullet(result.m_hitPointLocal);
        if (hit.kind == CollisionObjectKind::obstacle) {
            hit.obstacle = static_cast<ObstacleHandle>(object->getUserIndex2());
        } else {
            const int triangle =
                result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
            hit.face = faceOf(object, triangle);
            if (!hit.face.valid) return m_closestHitFraction;
            const float facing = glm::dot(hit.face.normal, dir);
            // Single-sided: the back of a triangle never blocks.
            if (facing > 0.0f) return m_closestHitFraction;
            // Moving along a triangle's plane from above it: a skim reported by the sweep's
            // tolerance, not a hit.
            if (facing > -1e-4f) {
                // Gap between the capsule's surface at the start and the plane. On a floor at
                // height 0 with radius 0.5, a lower segment end at 0.5 gives 0 and the skim is
                // dropped; at 0.49 it gives -0.01, an overlap, and the hit stays.
                const float above = std::min(glm::dot(hit.face.normal, segmentA),
                                             glm::dot(hit.face.normal, segmentB)) -
                                    hit.face.offset - radius;
                if (above > -1e-3f) return m_closestHitFraction;
            }
        }
        // With the best at 0.5, a hit at 0.498 wins outright, while one at 0.4995 or 0.5005 wins
        // only if it opposes the motion more.
        if (!best.valid || hit.distance < best.distance - sameDistance) {
            best = hit;
        } else if (hit.distance <= best.distance + sameDistance && facing(hit) < facing(best)) {
            best = hit;
        }
        // The limit stays a little past the best hit so that Bullet still reports ties: distance
        // 0.5 in a sweep of 2 gives 0.501 / 2 = 0.2505. The length is a divisor and must be above
        // zero.
        m_closestHitFraction = std::min(1.0f, (best.distance + sameDistance) / length);
        return m_closestHitFraction;
    }

    SweepHit best;

private:
    // For a unit direction, -1 is head-on. The face normal comes first because the reported normal
    // can tilt at a triangle's edge; obstacles have no face and use the reported one.
    float facing(const SweepHit& hit) const {
        return glm::dot(hit.face.valid ? hit.face.normal : hit.normal, dir);
    }

    glm::vec3 dir;
    float length;
    glm::vec3 segmentA;
    glm::vec3 segmentB;
    float radius;
    const ObstacleContext* obstacles;
    const std::vector<const btCollisionObject*>& ignored;
};

// Collects the static surfaces that the probe overlaps, each with a normal pointing from the
// surface towards the probe.
class StaticContactCallback : public btCollisionWorld::ContactResultCallback {
public:
    explicit StaticContactCallback(const btCollisionObject* probe) : probe(probe) {
        m_collisionFilterGroup = btBroadphaseProxy::DefaultFilter;
        m_collisionFilterMask = staticCollisionGroup;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ContactResultCallback::needsCollision(proxy)) return false;
        return isStatic(kindOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)));
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0,
                             int part0, int index0, const btCollisionObjectWrapper* wrap1,
                             int part1, int index1) override {
        // The probe may be either object of the pair. Bullet's normal points from the second
        // object to the first, so it is negated below when the probe comes second.
        const bool probeFirst = wrap0->getCollisionObject() == probe;
        const btCollisionObjectWrapper* other = probeFirst ? wrap1 : wrap0;
        const btCollisionObjectWrapper* self = probeFirst ? wrap0 : wrap1;
        const int part = probeFirst ? part1 : part0;
        const int index = probeFirst ? index1 : index0;
        const btCollisionObject* object = other->getCollisionObject();
        if (kindOf(object) == CollisionObjectKind::staticMesh) {
            // Contacts near a seam of two coplanar triangles come back with tilted normals;
            // the edge map turns them back into the face normal.
            btAdjustInternalEdgeContacts(point, other, self, part, index);
        }
        const float distance = point.getDistance();
        // Negative distance is depth: -0.01 is kept, -0.00005 counts as mere touching. A contact
        // is kept even when its face is invalid, unlike a sweep hit on static geometry.
        if (distance >= -overlapTolerance) return 0;
        glm::vec3 normal = fromBullet(point.m_normalWorldOnB);
        if (!probeFirst) normal = -normal;
        contacts.push_back({object, normal, distance, faceOf(object, index)});
        return 0;
    }

    std::vector<StaticContact> contacts;

private:
    const btCollisionObject* probe;
};

// Finds the closest obstacle of one context; statics are masked out, so a wall in between does not
// stop the ray.
class ObstacleRayCallback : public btCollisionWorld::ClosestRayResultCallback {
public:
    ObstacleRayCallback(const btVector3& from, const btVector3& to,
                        const ObstacleContext* obstacles)
        : ClosestRayResultCallback(from, to), obstacles(obstacles) {
        m_collisionFilterMask = obstacleCollisionGroup;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return kindOf(object) == CollisionObjectKind::obstacle &&
               object->getUserPointer() == obstacles;
    }

private:
    const ObstacleContext* obstacles;
};

}  // namespace

bool isStatic(CollisionObjectKind kind) {
    return kind == CollisionObjectKind::staticMesh || kind == CollisionObjectKind::groundPlane;
}

// Bullet's capsule height is the distance between the two cap centres: radius 0.5 and height 1
// stand 2 tall. The skin capsule keeps that segment and grows just the radius, so it reaches
// contactOffset further out on all sides.
CapsuleSweep::CapsuleSweep(btCollisionWorld& world, float radius, float height, float contactOffset)
    : world(world),
      radius(radius),
      halfSegment(height * 0.5f),
      capsule(std::make_unique<btCapsuleShape>(radius, height)),
      skinCapsule(std::make_unique<btCapsuleShape>(radius + contactOffset, height)),
      probe(std::make_unique<btCollisionObject>()) {
    probe->setCollisionShape(skinCapsule.get());
}

CapsuleSweep::~CapsuleSweep() = default;

// The direction must have unit length for hit distances to be world units. The end point is worked
// out in double before it is narrowed for Bullet. With nothing hit, the untouched default SweepHit
// comes back.
SweepHit CapsuleSweep::sweep(const glm::dvec3& from, const glm::dvec3& dir, float length,
                             const ObstacleContext* obstacles,
                             const std::vector<const btCollisionObject*>& ignored) const {
    const glm::vec3 start(from);
    const glm::vec3 segmentA = start + glm::vec3(0.0f, halfSegment, 0.0f);
    const glm::vec3 segmentB = start - glm::vec3(0.0f, halfSegment, 0.0f);
    SweepCallback callback(glm::vec3(dir), length, segmentA, segmentB, radius, obstacles, ignored);
    world.convexSweepTest(capsule.get(), placedAt(from),
                          placedAt(from + dir * static_cast<double>(length)), callback);
    return callback.best;
}

std::vector<StaticContact> CapsuleSweep::contacts(const glm::dvec3& centre) const {
    return staticContacts(*capsule, centre, nullptr);
}

// Distances are measured from the enlarged surface: with an offset of 0.1, a wall 0.04 from the
// real capsule reads -0.06.
std::vector<StaticContact> CapsuleSweep::skinContacts(const glm::dvec3& centre) const {
    return staticContacts(*skinCapsule, centre, nullptr);
}

std::vector<StaticContact> CapsuleSweep::skinContacts(const glm::dvec3& centre,
                                                      const btCollisionObject& object) const {
    return staticContacts(*skinCapsule, centre, &object);
}

std::vector<StaticContact> CapsuleSweep::staticContacts(btCapsuleShape& shape,
                                                        const glm::dvec3& centre,
                                                        const btCollisionObject* only) const {
    // The contact queries share one probe, so its shape and place are set anew each time. Although
    // the method is const, two such queries on one CapsuleSweep must not run at once.
    probe->setCollisionShape(&shape);
    probe->setWorldTransform(placedAt(centre));
    StaticContactCallback callback(probe.get());
    if (only != nullptr) {
        world.contactPairTest(probe.get(), const_cast<btCollisionObject*>(only), callback);
    } else {
        world.contactTest(probe.get(), callback);
    }
    // The vector is a member of a local object, so without the move it would be copied.
    return std::move(callback.contacts);
}

ObstacleTouch CapsuleSweep::obstacleOnRay(const glm::dvec3& from, const glm::dvec3& to,
                                          const ObstacleContext& obstacles) const {
    const btVector3 start = toBullet(from);
    const btVector3 end = toBullet(to);
    ObstacleRayCallback callback(start, end, &obstacles);
    world.rayTest(start, end, callback);
    if (!callback.hasHit()) return {};
    return {static_cast<ObstacleHandle>(callback.m_collisionObject->getUserIndex2()),
            glm::dvec3(fromBullet(callback.m_hitPointWorld))};
}
