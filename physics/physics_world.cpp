/*
 * Builds and tears down the Bullet collision world and fills it with static triangle geometry.
 * Each object that initPhysics creates takes pointers or references to earlier ones, so
 * releasePhysics empties the world first and then frees those objects in the opposite direction.
 * Level geometry passes through cookTriangleMesh, which filters the triangles, then the
 * CookedTriangleMesh constructor, which builds the Bullet shape and the per-triangle data, and
 * finally addStaticMesh, which registers the result. Bullet keeps raw pointers throughout, so an
 * object must leave the world before its memory goes.
 */
#include "physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <glm/geometric.hpp>
#include <new>

#include "physics/character_controller.h"

PhysicsWorld physicsWorld;

// Expects indices that are already in range, since nothing here checks them. The Bullet objects
// below point into `vertices` and `triangleIndices`, so neither vector may be resized or
// reassigned afterwards.
CookedTriangleMesh::CookedTriangleMesh(std::vector<glm::vec3> positions,
                                       std::vector<std::int32_t> indices)
    : vertices(std::move(positions)), triangleIndices(std::move(indices)) {
    const std::size_t count = triangleIndices.size() / 3;
    faceNormals.resize(count);
    planeOffsets.resize(count);
    highestCorner.resize(count);
    for (std::size_t t = 0; t < count; ++t) {
        const glm::vec3& a = vertices[triangleIndices[3 * t]];
        const glm::vec3& b = vertices[triangleIndices[3 * t + 1]];
        const glm::vec3& c = vertices[triangleIndices[3 * t + 2]];
        // The winding decides which way the normal points. For a = (0,3,0), b = (0,3,1), c =
        // (1,3,0) the edges are (0,0,1) and (1,0,0), their cross product is (0,1,0), and the plane
        // offset becomes 3.
        const glm::vec3 cross = glm::cross(b - a, c - a);
        const float length = glm::length(cross);
        // Avoids dividing by zero when the mesh is constructed directly. Triangles that come from
        // cookTriangleMesh have a cross product longer than 1e-10 and do not reach the zero
        // branch.
        faceNormals[t] = length > 1e-12f ? cross / length : glm::vec3(0.0f);
        planeOffsets[t] = glm::dot(faceNormals[t], a);
        highestCorner[t] = std::max({a.y, b.y, c.y});
    }
    // Bullet reads the positions in place, as three btScalar per vertex at a stride of one
    // glm::vec3. That requires btScalar to be float.
    vertexArray = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(count), triangleIndices.data(), 3 * static_cast<int>(sizeof(std::int32_t)),
        static_cast<int>(vertices.size()), reinterpret_cast<btScalar*>(vertices.data()),
        static_cast<int>(sizeof(glm::vec3)));
    meshShape = std::make_unique<btBvhTriangleMeshShape>(vertexArray.get(), true, true);
    edgeInfo = std::make_unique<btTriangleInfoMap>();
    // Attaches the map to the shape, which keeps only a pointer to it, so `edgeInfo` has to live
    // as long as `meshShape`.
    btGenerateInternalEdgeInfo(meshShape.get(), edgeInfo.get());
}

CookedTriangleMesh::~CookedTriangleMesh() = default;

// Ties a world object to the mesh whose shape it uses. `mesh` is declared first, so it is
// destroyed last and the object's shape pointer stays valid until the object is gone.
struct PhysicsWorld::StaticObject {
    std::shared_ptr<CookedTriangleMesh> mesh;
    btCollisionObject object;
};

PhysicsWorld::PhysicsWorld() = default;

PhysicsWorld::~PhysicsWorld() {
    releasePhysics();
}

bool PhysicsWorld::initPhysics() {
    // Bullet reports failure to create its objects only by running out of memory; each step is
    // named so the player learns which one failed.
    const auto step = [this](const char* failure, auto&& create) {
        // Only std::bad_alloc becomes a false return with a message; another exception would leave
        // initPhysics.
        try {
            create();
            return true;
        } catch (const std::bad_alloc&) {
            errorMessage = failure;
            return false;
        }
    };
    if (!step("btDefaultCollisionConfiguration failed!", [this] {
            collisionConfiguration = std::make_unique<btDefaultCollisionConfiguration>();
        })) {
        // A failed step leaves the earlier objects in place. releasePhysics copes with such a
        // half-built world, because it tests the pointers before using them.
        return false;
    }
    if (!step("btCollisionDispatcher failed!", [this] {
            dispatcher = std::make_unique<btCollisionDispatcher>(collisionConfiguration.get());
        })) {
        return false;
    }
    if (!step("btDbvtBroadphase failed!",
              [this] { broadphase = std::make_unique<btDbvtBroadphase>(); })) {
        return false;
    }
    if (!step("btCollisionWorld failed!", [this] {
            collisionWorld = std::make_unique<btCollisionWorld>(dispatcher.get(), broadphase.get(),
                                                                collisionConfiguration.get());
        })) {
        return false;
    }
    if (!step("ControllerManager failed!", [this] {
            controllerManager = std::make_unique<ControllerManager>(*collisionWorld);
        })) {
        return false;
    }
    controllerManager->setOverlapRecoveryModule(true);

    // The ground plane y = 0, normal up, solid for the capsule like every other static shape.
    if (!step("Ground plane failed!", [this] {
            groundShape = std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0);
            groundObject = std::make_unique<btCollisionObject>();
        })) {
        return false;
    }
    groundObject->setCollisionShape(groundShape.get());
    groundObject->setUserIndex(static_cast<int>(CollisionObjectKind::groundPlane));
    collisionWorld->addCollisionObject(groundObject.get(), staticCollisionGroup,
                                       btBroadphaseProxy::AllFilter);
    return true;
}

void PhysicsWorld::stepPhysics(float deltaTime) {
    stepAccumulator += deltaTime;
    if (stepAccumulator < stepLength) return;
    stepAccumulator -= stepLength;
    // The world simulates no bodies: a step refreshes the broadphase bounds of everything that
    // was moved since the last one.
    if (collisionWorld) collisionWorld->updateAabbs();
    // Counts the step even while no collision world exists.
    ++stepCount;
}

void PhysicsWorld::releasePhysics() {
    // The controllers go first because their manager was built on a reference to the collision
    // world.
    if (controllerManager) {
        controllerManager->purgeControllers();
        controllerManager->release();
        controllerManager.reset();
    }
    if (collisionWorld) {
        // Both the world and its objects must still exist here: removal uses the object, and the
        // world's destructor would otherwise visit objects already freed.
        for (auto& s : staticObjects) collisionWorld->removeCollisionObject(&s->object);
        if (groundObject) collisionWorld->removeCollisionObject(groundObject.get());
    }
    staticObjects.clear();
    groundObject.reset();
    groundShape.reset();
    // The world is freed before the broadphase and dispatcher it uses, and the configuration last,
    // since the dispatcher was built from it. A second call finds null pointers and an empty list
    // and changes nothing.
    collisionWorld.reset();
    broadphase.reset();
    dispatcher.reset();
    collisionConfiguration.reset();
}

TriangleMeshGeometry PhysicsWorld::cookTriangleMesh(const std::vector<glm::vec3>& positions,
                                                    const std::vector<std::uint32_t>& indices) {
    const std::size_t count = indices.size() / 3;
    if (count == 0 || positions.empty()) return {};
    std::vector<std::int32_t> kept;
    kept.reserve(count * 3);
    for (std::size_t t = 0; t < count; ++t) {
        const std::uint32_t i0 = indices[3 * t], i1 = indices[3 * t + 1], i2 = indices[3 * t + 2];
        // One bad index rejects the whole mesh, even when earlier triangles were good; a triangle
        // without area is merely dropped.
        if (i0 >= positions.size() || i1 >= positions.size() || i2 >= positions.size()) return {};
        const glm::vec3 cross =
            glm::cross(positions[i1] - positions[i0], positions[i2] - positions[i0]);
        // Triangles without area can never be stood on or walked into; they only disturb the
        // BVH and the internal-edge map.
        if (glm::dot(cross, cross) <= 1e-20f) continue;
        // Dropping a triangle shifts the numbers of those after it: if triangle 1 of 0, 1, 2 goes,
        // the old triangle 2 becomes 1. Triangle numbers in the cooked mesh therefore follow this
        // list, not the caller's.
        kept.insert(kept.end(), {static_cast<std::int32_t>(i0), static_cast<std::int32_t>(i1),
                                 static_cast<std::int32_t>(i2)});
    }
    if (kept.empty()) return {};
    // All positions are copied, including unused ones, so the kept indices need no renumbering.
    return {std::make_shared<CookedTriangleMesh>(positions, std::move(kept))};
}

void PhysicsWorld::removeStaticMeshes() {
    if (collisionWorld) {
        for (auto& s : staticObjects) collisionWorld->removeCollisionObject(&s->object);
    }
    // Frees each mesh unless a TriangleMeshGeometry elsewhere still shares it.
    staticObjects.clear();
}

bool PhysicsWorld::addStaticMesh(const TriangleMeshGeometry& geometry) {
    if (!geometry.hasMesh() || !collisionWorld) return false;
    auto s = std::make_unique<StaticObject>();
    s->mesh = geometry.triangleMesh;
    s->object.setCollisionShape(s->mesh->shape());
    s->object.setUserIndex(static_cast<int>(CollisionObjectKind::staticMesh));
    // Lets whoever finds this object in a query reach the face normals and corner heights. The
    // pointer owns nothing; `s->mesh` keeps its target alive.
    s->object.setUserPointer(s->mesh.get());
    collisionWorld->addCollisionObject(&s->object, staticCollisionGroup,
                                       btBroadphaseProxy::AllFilter);
    // The world remembers the object's address, so each object has its own heap allocation and
    // stays put when the vector grows.
    staticObjects.push_back(std::move(s));
    return true;
}
