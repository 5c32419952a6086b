// One move of the game's capsule controller (radius 0.2, height 4.5) walking across a
// 20,000-triangle static floor among a few box obstacles, the way the player moves every frame.
// Goal: at most 30 µs median per move.
#include <benchmark/benchmark.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <vector>

#include "physics/character_controller.h"
#include "physics/physics_world.h"

namespace {

// A 100 × 100-tile floor at height 1 over 40 × 40 units (20,000 triangles).
void addTiledFloor(PhysicsWorld& world) {
    // Vertices go down row by row along x, n + 1 = 101 to a row along z, so the vertex at (i, j)
    // has index i * 101 + j. The index arithmetic below depends on that order.
    std::vector<glm::vec3> positions;
    std::vector<std::uint32_t> indices;
    const int n = 100;
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j)
            positions.emplace_back(-20.0f + 0.4f * i, 1.0f, -20.0f + 0.4f * j);
    }
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            // The four corners of one tile: b is one step along z from a, d one step along x, c
            // both. For i = 0, j = 0 they are 0, 1, 102 and 101.
            const std::uint32_t a = i * (n + 1) + j, b = a + 1, c = a + n + 2, d = a + n + 1;
            // Both triangles wind so that their normal points up, towards the walker.
            indices.insert(indices.end(), {a, b, c, a, c, d});
        }
    }
    world.addStaticMesh(world.cookTriangleMesh(positions, indices));
}

struct Scene {
    Scene() {
        world.initPhysics();
        addTiledFloor(world);
        obstacles = world.controllerManager->createObstacleContext();
        for (int i = 0; i < 4; ++i) {
            BoxObstacle box;
            // The boxes stand at x = -12, -4, 4 and 12, each covering z from 4 to 8 and y from
            // 1.25 to 1.75.
            box.position = {-12.0 + 8.0 * i, 1.5, 6.0};
            box.halfExtents = {2.0f, 0.25f, 2.0f};
            obstacles->addObstacle(box);
        }
        CapsuleControllerDesc desc;
        // The centre sits above the floor by half the height, the radius and the contact offset:
        // 2.25 + 0.2 + 0.1 = 2.55. setPosition in walk repeats this start.
        desc.position = {-15.0, 1.0 + 2.55, 0.0};
        desc.radius = 0.2f;
        desc.height = 4.5f;
        desc.contactOffset = 0.1f;
        desc.stepOffset = 0.0f;
        desc.slopeLimit = std::cos(0.0872665f);
        desc.climbingMode = CapsuleClimbingMode::eCONSTRAINED;
        desc.nonWalkableMode = ControllerNonWalkableMode::ePREVENT_CLIMBING_AND_FORCE_SLIDING;
        controller = world.controllerManager->createController(desc);
    }
    PhysicsWorld world;
    ObstacleContext* obstacles = nullptr;
    CharacterController* controller = nullptr;
};

void walk(benchmark::State& state, glm::vec3 move) {
    // Built before the loop, so cooking the floor is not part of the measured time.
    Scene scene;
    const float dt = 1.0f / 60.0f;
    for (auto _ : state) {
        const ControllerCollisionFlags flags =
            scene.controller->move(move, 0.001f, dt, scene.obstacles);
        benchmark::DoNotOptimize(flags);
        // The floor ends at x = 20, so the walker is carried back to the start before it can run
        // off. A crossing takes about 129 moves of 0.233, in which z drifts up to about 6.4, in
        // among the boxes. The standing run never gets here.
        if (scene.controller->getPosition().x > 15.0) {
            state.PauseTiming();
            scene.controller->setPosition({-15.0, 1.0 + 2.55, 0.0});
            state.ResumeTiming();
        }
    }
}

void BM_ControllerStanding(benchmark::State& state) {
    walk(state, {0.0f, -14.0f / 60.0f, 0.0f});
}
void BM_ControllerWalking(benchmark::State& state) {
    walk(state, {14.0f / 60.0f, -14.0f / 60.0f, 0.05f});
}

BENCHMARK(BM_ControllerStanding)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ControllerWalking)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
