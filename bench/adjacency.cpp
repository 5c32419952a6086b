// Adjacency build speed on a closed mesh of 100,000 triangles whose vertices are split along
// texture seams, as imported level geometry is. Goal: at least one million triangles per second
// (reported as items per second).
#include "shadows/adjacency.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct Torus {
    std::vector<glm::vec3> positions;
    std::vector<std::uint32_t> indices;
};

// A closed torus of 2 * rings * sides triangles. The grid has one more row and column than the
// surface needs: the extra vertices repeat the first row and column exactly (a texture seam),
// so welding has real work to do.
Torus makeTorus(int rings, int sides) {
    Torus t;
    const float pi2 = 6.28318531f;
    for (int i = 0; i <= rings; ++i) {
        for (int j = 0; j <= sides; ++j) {
            const float u = pi2 * static_cast<float>(i % rings) / static_cast<float>(rings);
            const float v = pi2 * static_cast<float>(j % sides) / static_cast<float>(sides);
            const float r = 3.0f + std::cos(v);
            t.positions.emplace_back(r * std::cos(u), std::sin(v), r * std::sin(u));
        }
    }
    const auto at = [sides](int i, int j) {
        return static_cast<std::uint32_t>(i * (sides + 1) + j);
    };
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < sides; ++j) {
            t.indices.insert(t.indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1)});
            t.indices.insert(t.indices.end(), {at(i, j), at(i + 1, j + 1), at(i + 1, j)});
        }
    }
    return t;
}

void BM_BuildAdjacency100kTriangles(benchmark::State& state) {
    const Torus torus = makeTorus(250, 200);
    const auto triangles = static_cast<std::int64_t>(torus.indices.size() / 3);
    for (auto _ : state) {
        AdjacencyResult result = buildAdjacency(torus.positions, torus.indices);
        if (!result.success) {
            state.SkipWithError("the torus is not closed");
            break;
        }
        benchmark::DoNotOptimize(result.indices.data());
    }
    state.SetItemsProcessed(state.iterations() * triangles);
}
BENCHMARK(BM_BuildAdjacency100kTriangles)->Unit(benchmark::kMillisecond);

}  // namespace
