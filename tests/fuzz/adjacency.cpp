// Fuzz target of the adjacency build over arbitrary triangle lists: a handful of positions drawn
// from a small alphabet (so that vertices weld, edges are shared by two, three or more faces, and
// signed zeros, infinities and NaNs turn up) and any index list over them, including indices past
// the last vertex and counts that are not a multiple of three. Beyond the sanitizers' checks the
// result must keep the promise of adjacency.h: empty on failure; on success six indices per face,
// all within the vertex array, each face's own corners at the even places, welded to a vertex of
// the same position (where no NaN makes "the same position" meaningless).
#include "shadows/adjacency.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <vector>

#include "tests/fuzz/fuzz_input.h"

namespace {

void check(bool condition, const char* what) {
    fuzz::expect(condition, "buildAdjacency", what);
}

float coordinate(FuzzedDataProvider& input) {
    static const float alphabet[] = {0.0f,
                                     -0.0f,
                                     1.0f,
                                     -1.0f,
                                     0.5f,
                                     2.0f,
                                     1e-30f,
                                     1e30f,
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::quiet_NaN(),
                                     std::numeric_limits<float>::denorm_min()};
    return input.PickValueInArray(alphabet);
}

// The weld's notion of one position: neither orders before the other.
bool samePlace(const glm::vec3& a, const glm::vec3& b) {
    auto less = [](const glm::vec3& p, const glm::vec3& q) {
        if (p.x < q.x) return true;
        if (q.x < p.x) return false;
        if (p.y < q.y) return true;
        if (q.y < p.y) return false;
        return p.z < q.z;
    };
    return !less(a, b) && !less(b, a);
}

// The build's problem lines would flood the fuzzer's output; they are not what is checked.
struct QuietConsole {
    QuietConsole() { std::cout.setstate(std::ios::badbit); }
};
const QuietConsole quiet;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::size_t vertexCount = input.ConsumeIntegralInRange<std::size_t>(0, 48);
    std::vector<glm::vec3> positions;
    for (std::size_t i = 0; i < vertexCount; ++i) {
        const float x = coordinate(input);
        const float y = coordinate(input);
        const float z = coordinate(input);
        positions.emplace_back(x, y, z);
    }
    // One index past the last vertex is reachable, so the range check is exercised too.
    std::vector<std::uint32_t> indices;
    while (input.remaining_bytes() > 0) {
        indices.push_back(input.ConsumeIntegral<std::uint8_t>() % (vertexCount + 1));
    }

    const AdjacencyResult result = buildAdjacency(positions, indices);
    if (!result.success) {
        check(result.indices.empty(), "a failed build returned indices");
        return 0;
    }
    check(indices.size() % 3 == 0, "a partial face was accepted");
    check(result.indices.size() == 2 * indices.size(), "not six indices per face");
    for (std::uint32_t index : result.indices) {
        check(index < positions.size(), "an index past the last vertex");
    }
    // A NaN coordinate makes the position order inconsistent, so such corners may weld anywhere;
    // the order of every other corner is sound and must weld to the same place.
    auto hasNaN = [](const glm::vec3& p) {
        return std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z);
    };
    for (std::size_t corner = 0; corner < indices.size(); ++corner) {
        if (hasNaN(positions[indices[corner]]) || hasNaN(positions[result.indices[2 * corner]])) {
            continue;
        }
        check(samePlace(positions[result.indices[2 * corner]], positions[indices[corner]]),
              "a face corner moved to another position");
    }
    return 0;
}
