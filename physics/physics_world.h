// The one collision world of the game, on Bullet's collision library. It holds the level's
// static collision meshes, a ground plane at y = 0, the moving platforms' box obstacles and the
// controller manager of the player's capsule. Nothing in it is simulated: the world has zero
// gravity and no dynamic bodies, and the capsule moves kinematically through sweep and contact
// queries (character_controller.h). The world steps at a fixed `stepLength` (1/60 s) by the rule
// of `stepPhysics`: the time it is given gathers in `stepAccumulator`, and a call takes at most
// one step. The game's fixed-step clock (app/fixed_step.h) decides how many steps a frame runs
// and hands the world one `stepLength` for each, so every call from the game takes exactly one
// step and leaves the accumulator at 0: the backlog of a slow frame waits in that clock.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

class btBroadphaseInterface;
class btBvhTriangleMeshShape;
class btCollisionDispatcher;
class btCollisionObject;
class btCollisionShape;
class btCollisionWorld;
class btDefaultCollisionConfiguration;
class btTriangleIndexVertexArray;
struct btTriangleInfoMap;
class ControllerManager;

// What a collision object of the world is; stored in its user index.
enum class CollisionObjectKind : int { none = 0, staticMesh = 1, groundPlane = 2, obstacle = 3 };

// Broadphase groups: static level geometry and the box obstacles, so queries can pick either.
constexpr int staticCollisionGroup = 2;     // Bullet's StaticFilter
constexpr int obstacleCollisionGroup = 64;  // first group free for the application

// A triangle mesh cooked for queries: a quantized BVH over the triangles, the internal-edge map
// that keeps contacts on a flat surface from catching on triangle seams, and per-triangle data
// the character controller needs (the face normal of each triangle, its plane offset and the
// height of its highest corner), all in world space.
class CookedTriangleMesh {
public:
    CookedTriangleMesh(std::vector<glm::vec3> positions, std::vector<std::int32_t> indices);
    ~CookedTriangleMesh();
    CookedTriangleMesh(const CookedTriangleMesh&) = delete;
    CookedTriangleMesh& operator=(const CookedTriangleMesh&) = delete;

    btBvhTriangleMeshShape* shape() const { return meshShape.get(); }
    std::size_t triangleCount() const { return faceNormals.size(); }

    std::vector<glm::vec3> faceNormals;  // unit length; zero for a degenerate triangle
    std::vector<float> planeOffsets;     // faceNormal · (any corner)
    std::vector<float> highestCorner;    // largest y of the three corners

private:
    std::vector<glm::vec3> vertices;
    std::vector<std::int32_t> triangleIndices;
    std::unique_ptr<btTriangleIndexVertexArray> vertexArray;
    std::unique_ptr<btBvhTriangleMeshShape> meshShape;
    std::unique_ptr<btTriangleInfoMap> edgeInfo;
};

// Result of cooking: the mesh with unit scale, or no mesh when the input could not be cooked.
struct TriangleMeshGeometry {
    std::shared_ptr<CookedTriangleMesh> triangleMesh;
    bool hasMesh() const { return triangleMesh != nullptr; }
};

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Creates the collision configuration, dispatcher, broadphase, the collision world, the
    // controller manager and the ground plane, in that order. On failure returns false with
    // `errorMessage` naming the failed step ("... failed!").
    bool initPhysics();
    // Adds deltaTime to the accumulator and takes one fixed step when a whole step has gathered;
    // at most one step per call, whatever the backlog.
    void stepPhysics(float deltaTime);
    // Releases the controllers, every collision object and the world. Safe to call twice.
    void releasePhysics();

    // Cooks a triangle mesh (three 32-bit indices per triangle; a trailing partial triangle is
    // ignored). An empty mesh, one whose triangles all have no area, or one with an index beyond
    // the positions yields no mesh.
    TriangleMeshGeometry cookTriangleMesh(const std::vector<glm::vec3>& positions,
                                          const std::vector<std::uint32_t>& indices);
    // Adds a static, query-only object with the cooked mesh at the identity pose. Returns false
    // (and adds nothing) when the geometry has no mesh or the world is not initialised.
    bool addStaticMesh(const TriangleMeshGeometry& geometry);
    // Takes every object addStaticMesh added out of the world (the ground plane stays): a level
    // released whole takes its collision along.
    void removeStaticMeshes();
    std::size_t staticMeshCount() const { return staticObjects.size(); }

    bool initialised() const { return collisionWorld != nullptr; }

    std::unique_ptr<btDefaultCollisionConfiguration> collisionConfiguration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btCollisionWorld> collisionWorld;
    std::unique_ptr<ControllerManager> controllerManager;

    float stepAccumulator = 0.0f;     // time given to stepPhysics not yet stepped, seconds
    float stepLength = 1.0f / 60.0f;  // fixed step, seconds
    std::uint64_t stepCount = 0;      // steps taken since start-up
    std::string errorMessage;         // why initPhysics failed

private:
    struct StaticObject;
    std::unique_ptr<btCollisionShape> groundShape;
    std::unique_ptr<btCollisionObject> groundObject;
    std::vector<std::unique_ptr<StaticObject>> staticObjects;
};

extern PhysicsWorld physicsWorld;
