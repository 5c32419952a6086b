// A bounding-box tree over a shadow caster's triangles, built once at load: answers whether a
// capsule (a segment swept by a ball) may touch any triangle. The light pass asks it whether the
// eye could stand in a caster's shadow: a point lies in a caster's shadow volume exactly when its
// segment to the light crosses one of the caster's triangles, so when no triangle comes near the
// segment from the light to the eye (widened by a ball holding the near plane), the volume cannot
// hold the eye.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

class CasterTree {
public:
    CasterTree() = default;
    // The triangles are `indices` (three a triangle) into `positions`.
    CasterTree(const std::vector<glm::vec3>& positions, const std::vector<std::uint32_t>& indices);

    bool empty() const { return nodes.empty(); }
    // Conservative: false only when no triangle comes within `radius` of the segment a -> b
    // (boxes are compared, not the triangles themselves).
    bool mayTouchCapsule(const glm::vec3& a, const glm::vec3& b, float radius) const;

private:
    struct Node {
        glm::vec3 min, max;
        // A leaf holds boxes [first, first + count); an inner node has count 0 and its children
        // at `first` and `first + 1`.
        std::uint32_t first = 0, count = 0;
    };
    struct Box {
        glm::vec3 min, max;
    };
    void build(std::uint32_t index, std::uint32_t begin, std::uint32_t end);

    std::vector<Node> nodes;
    std::vector<Box> boxes;  // one per triangle, ordered by the tree
};
