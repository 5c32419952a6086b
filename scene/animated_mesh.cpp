// Key-frame interpolation and the per-frame pose of one animated node.
#include "scene/animated_mesh.h"

#include <cmath>
#include <iostream>
#include <sstream>

#include "physics/collision_mesh.h"

AnimatedMesh::AnimatedMesh() : Mesh(glm::mat4(1.0f)) {}

namespace {

// The key segment for time t, starting the search at the cursor (reset to 0 when the clock went
// back before it): the first segment whose end lies after t; when none does, the cursor's own
// segment, so a time past the last key extrapolates along it. Returns the segment start and
// stores it in the cursor.
template <typename Key>
std::uint32_t findSegment(const std::vector<Key>& keys, std::uint32_t& cursor, float t) {
    // Indexing at the cursor needs a list that is not empty; localTransform calls this with two or
    // more keys only.
    if (t < keys[cursor].time) {
        cursor = 0;
    }
    // Resuming at the cursor keeps the search short while the clock runs forward. With key times
    // 0, 10, 20, cursor 0 and t = 12, the end at 10 is passed and 20 > 12 gives segment 1. At t =
    // 25 no end lies after t, so the cursor stays at 1. The result always has a key after it,
    // which callers read as g + 1.
    for (std::uint32_t g = cursor; g + 1 < keys.size(); ++g) {
        if (keys[g + 1].time > t) {
            cursor = g;
            return g;
        }
    }
    return cursor;
}

template <typename Key>
float segmentFraction(const std::vector<Key>& keys, std::uint32_t g, float t) {
    // Not clamped: for keys at 0 and 10, t = 15 gives 1.5, which extrapolates. Two equal times
    // would divide by zero, so keyFault reports them while loading.
    return (t - keys[g].time) / (keys[g + 1].time - keys[g].time);
}

// Takes q as w, x, y, z and fills the matrix column by column, as glm stores it. The result is a
// pure rotation only for a quaternion of unit length.
glm::mat4 rotationMatrix(const glm::vec4& q) {
    const float w = q[0], x = q[1], y = q[2], z = q[3];
    return glm::mat4(1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y), 0,  //
                     2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x), 0,  //
                     2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y), 0,  //
                     0, 0, 0, 1);
}

bool isFinite(const glm::mat4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return false;
    return true;
}

template <int N>
bool isFinite(const glm::vec<N, float>& v) {
    for (int i = 0; i < N; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// The member pointer picks the value field, so one check serves both key types. It stops at the
// first fault found and returns an empty string when there is none.
template <typename Key, typename Value>
std::string trackFault(const std::vector<Key>& keys, const char* kind, Value Key::*value) {
    std::ostringstream fault;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (!std::isfinite(keys[k].time) || !isFinite(keys[k].*value)) {
            fault << kind << " key " << k << " is not finite";
            return fault.str();
        }
        if (k > 0 && keys[k].time == keys[k - 1].time) {
            fault << kind << " keys " << k - 1 << " and " << k << " share the time "
                  << keys[k].time;
            return fault.str();
        }
    }
    return {};
}

// Quarter turns about x (+y to +z) and about z (+x to +y), exact.
const glm::mat4 quarterTurnX(1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1);
const glm::mat4 quarterTurnZ(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

}  // namespace

glm::mat4 AnimatedMesh::localTransform(float t) {
    glm::mat4 local = nodeTransform;
    if (positionKeys.size() >= 2) {
        const std::uint32_t g = findSegment(positionKeys, positionCursor, t);
        const float f = segmentFraction(positionKeys, g, t);
        const glm::vec3 p =
            positionKeys[g].position * (1.0f - f) + positionKeys[g + 1].position * f;
        // Only the translation column is replaced; the file's rotation and scale stay.
        local[3] = glm::vec4(p, 1.0f);
    }
    if (rotationKeys.size() >= 2) {
        const std::uint32_t g = findSegment(rotationKeys, rotationCursor, t);
        const float f = segmentFraction(rotationKeys, g, t);
        const glm::vec4 q0 = rotationKeys[g].rotation;
        glm::vec4 q1 = rotationKeys[(g + 1) % rotationKeys.size()].rotation;
        float d = glm::dot(q0, q1);
        // q and -q are the same rotation, so a negative dot product is flipped to blend along the
        // shorter arc.
        if (d < 0.0f) {
            q1 = -q1;
            d = -d;
        }
        float s0, s1;
        // The spherical weights divide by sin(theta), which nears zero for almost equal rotations.
        // At or below a difference of 0.0001, an angle of about 0.014 radians, linear weights are
        // used instead. That branch also takes a d rounded slightly above 1, for which acos would
        // return NaN.
        if (1.0f - d > 0.0001f) {
            const double theta = std::acos(double(d));
            s0 = float(std::sin((1.0f - f) * theta) / std::sin(theta));
            s1 = float(std::sin(f * theta) / std::sin(theta));
        } else {
            s0 = 1.0f - f;
            s1 = f;
        }
        const glm::vec4 q = s0 * q0 + s1 * q1;
        const glm::mat4 m = rotationMatrix(q) * quarterTurnX * quarterTurnZ;
        // Transposing a rotation reverses it. Multiplied from the left, it turns the node's
        // translation as well as its axes.
        local = glm::transpose(m) * local;
    }
    return local;
}

std::string AnimatedMesh::keyFault() const {
    const std::string position = trackFault(positionKeys, "position", &PositionKey::position);
    // Rotation keys are examined only when the position keys have no fault, so one reason is
    // reported per call.
    return position.empty() ? trackFault(rotationKeys, "rotation", &RotationKey::rotation)
                            : position;
}

void AnimatedMesh::refuseAnimation(const std::string& reason) {
    std::cerr << "Animation of node \"" << nodeName << "\" in " << fileName
              << " refused: " << reason << "; the node keeps its file transformation" << std::endl;
    // With both lists empty, localTransform returns nodeTransform unchanged. The cursors go back
    // to 0 so that they never point into keys that are gone.
    positionKeys.clear();
    rotationKeys.clear();
    positionCursor = rotationCursor = 0;
}

void AnimatedMesh::update(const glm::mat4& parentMatrix, float time) {
    glm::mat4 world = parentMatrix * localTransform(time);
    // A node without a usable key list is left alone, since refusing it would not change its pose.
    // Refusing empties the lists, so this branch does not repeat its message on later frames.
    if (!isFinite(world) && (positionKeys.size() >= 2 || rotationKeys.size() >= 2)) {
        std::ostringstream reason;
        reason << "the pose at time " << time << " is not finite";
        refuseAnimation(reason.str());
        world = parentMatrix * localTransform(time);
    }
    modelMatrix = world;
    if (obstacle) {
        // The stored box serves as a template: the copy takes the new world translation, while its
        // other values stay as registered and the handle stays the same.
        BoxObstacle moved = *obstacle;
        moved.position = glm::dvec3(glm::vec3(world[3]));
        obstacleContext->updateObstacle(obstacleHandle, moved);
    }
    // Children come last because they build on this node's final world matrix, including one
    // recomputed after a refusal.
    for (const std::shared_ptr<AnimatedMesh>& child : children) {
        child->update(world, time);
    }
}

BoundingBox AnimatedMesh::getBoundingBox() const {
    // The stored bounds already include the rotation and scale from loading, so only the
    // translation is added: a minimum x of -2 on a node at x = 10 becomes 8.
    const glm::vec3 t(modelMatrix[3]);
    return {boundsMin + t, boundsMax + t};
}

void AnimatedMesh::buildObstacle(ObstacleContext& context) {
    // Needs the bounds set by extractGeometry. The leading :: selects the free function, as the
    // plain name would find this method.
    const BuiltObstacle built = ::buildObstacle(boundsMax, boundsCentre, context);
    obstacleHandle = built.handle;
    obstacle = std::make_unique<BoxObstacle>(built.box);
    obstacleContext = &context;
}

void AnimatedMesh::releaseObstacle() {
    // Clearing both the box and the context pointer makes a second call do nothing.
    if (obstacleContext != nullptr && obstacle) obstacleContext->removeObstacle(obstacleHandle);
    obstacle.reset();
    obstacleContext = nullptr;
}
