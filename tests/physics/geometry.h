// Small collision fixtures for the physics tests: quads, boxes, tiled floors and ramps, as plain
// position and index arrays with outward-facing triangles.
#pragma once

#include <cmath>
#include <cstdint>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec3.hpp>
#include <vector>

namespace test {

struct MeshData {
    std::vector<glm::vec3> positions;
    std::vector<std::uint32_t> indices;

    // Two triangles a-b-c and a-c-d, wound so their normals point along `outward`.
    void quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 outward) {
        if (glm::dot(glm::cross(b - a, c - a), outward) < 0.0f) std::swap(b, d);
        const auto base = static_cast<std::uint32_t>(positions.size());
        positions.insert(positions.end(), {a, b, c, d});
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }

    // A closed box between two corners.
    void box(glm::vec3 lo, glm::vec3 hi) {
        const glm::vec3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z},
                                {lo.x, hi.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z},
                                {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
        quad(p[0], p[1], p[2], p[3], {0, 0, -1});
        quad(p[4], p[5], p[6], p[7], {0, 0, 1});
        quad(p[0], p[4], p[7], p[3], {-1, 0, 0});
        quad(p[1], p[5], p[6], p[2], {1, 0, 0});
        quad(p[0], p[1], p[5], p[4], {0, -1, 0});
        quad(p[3], p[2], p[6], p[7], {0, 1, 0});
    }

    // A flat floor at height y from (x0, z0) to (x1, z1) made of n × n tiles (2 n² triangles),
    // so the capsule crosses many seams.
    void tiledFloor(float y, float x0, float z0, float x1, float z1, int n) {
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                const float ax = x0 + (x1 - x0) * i / n, bx = x0 + (x1 - x0) * (i + 1) / n;
                const float az = z0 + (z1 - z0) * j / n, bz = z0 + (z1 - z0) * (j + 1) / n;
                quad({ax, y, az}, {ax, y, bz}, {bx, y, bz}, {bx, y, az}, {0, 1, 0});
            }
        }
    }

    // A ramp rising towards +x from the line x = x0, y = 0, at `degrees`, `length` long along the
    // slope, spanning z in -width … width.
    void ramp(float x0, float degrees, float length, float width) {
        const float a = glm::radians(degrees);
        const float x1 = x0 + length * std::cos(a), y1 = length * std::sin(a);
        quad({x0, 0, -width}, {x0, 0, width}, {x1, y1, width}, {x1, y1, -width},
             {-std::sin(a), std::cos(a), 0});
    }
};

}  // namespace test
