/*
 * Keeps boxes as Bullet collision objects in a world it refers to but does not own. Adding and
 * updating both go through place, which sets shape and pose; adding then registers the object,
 * updating refreshes its bounds. The world holds raw pointers to the objects, so each must leave
 * it before its entry is freed.
 */
#include "physics/obstacle_context.h"

#include <btBulletCollisionCommon.h>

#include "physics/physics_world.h"

// Held by unique_ptr, so the object's address, which the world keeps, stays the same while the map
// changes.
struct ObstacleContext::Entry {
    BoxObstacle box;
    std::unique_ptr<btBoxShape> shape;
    btCollisionObject object;
};

ObstacleContext::ObstacleContext(btCollisionWorld& world) : world(world) {}

// The world must still exist here, because the remaining objects are taken out of it before the
// map frees them.
ObstacleContext::~ObstacleContext() {
    for (auto& [handle, entry] : entries) world.removeCollisionObject(&entry->object);
}

void ObstacleContext::place(Entry& entry) {
    const BoxObstacle& box = entry.box;
    const btVector3 halfExtents(box.halfExtents.x, box.halfExtents.y, box.halfExtents.z);
    if (!entry.shape || entry.shape->getHalfExtentsWithoutMargin() != halfExtents) {
        auto shape = std::make_unique<btBoxShape>(halfExtents);
        // The default margin would round the box's edges and corners.
        shape->setMargin(0.0f);
        // The object gets the new shape before the assignment below frees the old one, so it is
        // not left pointing at a freed shape.
        entry.object.setCollisionShape(shape.get());
        entry.shape = std::move(shape);
    }
    const btQuaternion rotation(box.rotation.x, box.rotation.y, box.rotation.z, box.rotation.w);
    const btVector3 position(static_cast<btScalar>(box.position.x),
                             static_cast<btScalar>(box.position.y),
                             static_cast<btScalar>(box.position.z));
    entry.object.setWorldTransform(btTransform(rotation, position));
}

ObstacleHandle ObstacleContext::addObstacle(const BoxObstacle& box) {
    if (nextHandle == invalidObstacleHandle) return invalidObstacleHandle;
    // Handles count up from 0 and are not reused after a removal, so an old handle finds nothing.
    const ObstacleHandle handle = nextHandle++;
    auto entry = std::make_unique<Entry>();
    entry->box = box;
    // Shape and pose must be set before addCollisionObject, which computes the broadphase bounds
    // from them.
    place(*entry);
    entry->object.setUserIndex(static_cast<int>(CollisionObjectKind::obstacle));
    entry->object.setUserIndex2(static_cast<int>(handle));
    entry->object.setUserPointer(this);
    world.addCollisionObject(&entry->object, obstacleCollisionGroup, btBroadphaseProxy::AllFilter);
    entries.emplace(handle, std::move(entry));
    return handle;
}

bool ObstacleContext::updateObstacle(ObstacleHandle handle, const BoxObstacle& box) {
    const auto found = entries.find(handle);
    if (found == entries.end()) return false;
    Entry& entry = *found->second;
    entry.box = box;
    place(entry);
    // Sweeps go through the broadphase, which would miss the box at its new place otherwise.
    world.updateSingleAabb(&entry.object);
    return true;
}

bool ObstacleContext::removeObstacle(ObstacleHandle handle) {
    const auto found = entries.find(handle);
    if (found == entries.end()) return false;
    world.removeCollisionObject(&found->second->object);
    entries.erase(found);
    return true;
}

const BoxObstacle* ObstacleContext::getObstacle(ObstacleHandle handle) const {
    const auto found = entries.find(handle);
    return found == entries.end() ? nullptr : &found->second->box;
}
