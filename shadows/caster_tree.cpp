// The caster tree: median splits along the longest axis of the triangles' centres, a few
// triangles a leaf; queried by a slab test of the segment against boxes grown by the radius.
#include "shadows/caster_tree.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::uint32_t leafSize = 4;

// Does the segment a -> b meet the box [min, max]?
bool segmentMeetsBox(const glm::vec3& a, const glm::vec3& b, const glm::vec3& min,
                     const glm::vec3& max) {
    // Points on the segment are a + t * d with t from 0 to 1, and each axis narrows [t0, t1] to
    // the part inside its slab. Going from x = 0 to 10 against a slab from 2 to 4 leaves [0.2,
    // 0.4].
    const glm::vec3 d = b - a;
    float t0 = 0.0f, t1 = 1.0f;
    for (int i = 0; i < 3; ++i) {
        // A segment parallel to the slab would divide by zero; it is either inside for its whole
        // length or misses the box.
        if (d[i] == 0.0f) {
            if (a[i] < min[i] || a[i] > max[i]) return false;
            continue;
        }
        float ta = (min[i] - a[i]) / d[i], tb = (max[i] - a[i]) / d[i];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

}  // namespace

CasterTree::CasterTree(const std::vector<glm::vec3>& positions,
                       const std::vector<std::uint32_t>& indices) {
    // An incomplete last triangle is ignored, and an index past the positions throws
    // std::out_of_range.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const glm::vec3& p0 = positions.at(indices[i]);
        const glm::vec3& p1 = positions.at(indices[i + 1]);
        const glm::vec3& p2 = positions.at(indices[i + 2]);
        boxes.push_back({glm::min(p0, glm::min(p1, p2)), glm::max(p0, glm::max(p1, p2))});
    }
    if (boxes.empty()) return;
    nodes.resize(1);
    build(0, 0, std::uint32_t(boxes.size()));
}

// Fills node `index` with boxes [begin, end) and builds its children.
void CasterTree::build(std::uint32_t index, std::uint32_t begin, std::uint32_t end) {
    // The range must hold at least one box. Splitting only above leafSize ensures this: five boxes
    // become two and three.
    glm::vec3 low(boxes[begin].min), high(boxes[begin].max);
    for (std::uint32_t i = begin; i < end; ++i) {
        low = glm::min(low, boxes[i].min);
        high = glm::max(high, boxes[i].max);
    }
    nodes[index].min = low;
    nodes[index].max = high;
    if (end - begin <= leafSize) {
        nodes[index].first = begin;
        nodes[index].count = end - begin;
        return;
    }
    const glm::vec3 size = high - low;
    const int axis = size.x >= size.y && size.x >= size.z ? 0 : (size.y >= size.z ? 1 : 2);
    const std::uint32_t middle = begin + (end - begin) / 2;
    std::nth_element(boxes.begin() + begin, boxes.begin() + middle, boxes.begin() + end,
                     [axis](const Box& a, const Box& b) {
                         // The sum is twice the centre, which sorts the same as the centre itself.
                         return a.min[axis] + a.max[axis] < b.min[axis] + b.max[axis];
                     });
    const std::uint32_t children = std::uint32_t(nodes.size());
    nodes[index].first = children;
    nodes[index].count = 0;
    // Both children are added before either is built, so they stay adjacent and one index finds
    // the pair. Growing the vector can move its nodes, hence the access by index throughout.
    nodes.resize(nodes.size() + 2);
    build(children, begin, middle);
    build(children + 1, middle, end);
}

// True means only that a triangle may be near: boxes stand in for triangles, and a grown box keeps
// square corners. A box from 0 to 1 grown by 1 contains (1.9, 1.9, 1), about 1.27 away from it.
bool CasterTree::mayTouchCapsule(const glm::vec3& a, const glm::vec3& b, float radius) const {
    if (nodes.empty()) return false;
    const glm::vec3 grow(radius);
    std::vector<std::uint32_t> stack = {0};
    while (!stack.empty()) {
        const Node& node = nodes[stack.back()];
        stack.pop_back();
        if (!segmentMeetsBox(a, b, node.min - grow, node.max + grow)) continue;
        // A count of zero marks an inner node, since a leaf holds at least one box.
        if (node.count == 0) {
            stack.push_back(node.first);
            stack.push_back(node.first + 1);
            continue;
        }
        for (std::uint32_t i = node.first; i < node.first + node.count; ++i) {
            if (segmentMeetsBox(a, b, boxes[i].min - grow, boxes[i].max + grow)) return true;
        }
    }
    return false;
}
